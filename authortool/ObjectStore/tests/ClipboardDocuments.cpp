/*
 * Puts a counting layer between the page clipboard and the document binding's real read and write
 * functions. Install() saves the real functions in g_real and registers wrappers that forward to
 * them, so it must run before a copy or paste is tested. The wrappers share g_log, which a test
 * sets before a read and inspects afterwards; page writes are forwarded uncounted.
 */
#include "ClipboardDocuments.h"

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "XKSBinding/XKSClipboardUtilities.h"

namespace clipboardtest {

DocumentLog g_log;

namespace {

ClipboardDocumentServices g_real;

} // namespace

// The documents are the folder-format clipboard documents the document
// binding writes and reads; the log counts them and can change what a read
// gives.
bool WriteForTest(CDocumentModel* doc, const std::vector<CPicLayer*>& layers, const CFrameSelection* selection,
    const char*& data, uint64_t& length)
{
    // Counted before the call, so a failed write or a missing service counts too.
    ++g_log.writes;
    return g_real.writeLayersDocument && g_real.writeLayersDocument(doc, layers, selection, data, length);
}

bool ReadForTest(int fileType, CDocumentModel* into, const char* data, uint64_t length)
{
    ++g_log.reads;
    if (!g_real.readClipboardDocument || !g_real.readClipboardDocument(fileType, into, data, length))
        return false;
    CDocumentPage* first = into->GetFirstPage();
    CPicPage* page = first ? first->GetContent() : nullptr;
    if (page && g_log.dropLayers > 0) {
        // The bottom rows go.
        for (int i = 0; i < g_log.dropLayers; ++i) {
            // The first child is fetched afresh because the previous one has been deleted.
            // Dropping 2 of 3 rows leaves the last one; asking for more rows than exist stops at
            // an empty page.
            CPicObj* row = page->GetFirstChild();
            if (!row)
                break;
            CPicLayer* layer = row->GetCPicLayerPtr();
            if (layer) {
                layer->Detach();
                layer->DetachChildren();
            }
            row->Orphan();
            delete row;
        }
    }
    // One successful read uses up the request; a failed read returns earlier and leaves it
    // standing.
    g_log.dropLayers = 0;
    if (g_log.refusePaste) {
        // A component that needs ActionScript 2: every paste context
        // refuses it.
        auto* component = new CDocumentPage(into);
        component->SetSymbolNumber(1);
        component->GetPropertySymbol().m_minActionScriptVersion = 2;
        into->AddSymbol(component, nullptr, false);
    }
    return true;
}

bool WritePageForTest(CDocumentModel* doc, CDocumentPage* page, const char*& data, uint64_t& length)
{
    return g_real.writePageDocument && g_real.writePageDocument(doc, page, data, length);
}

void Install()
{
    g_log = DocumentLog();
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    // Must come after the binding installs its functions and before the wrappers are set: a later
    // copy would hold the wrappers, which would then call themselves without end.
    g_real = GetClipboardDocumentServices();
    ClipboardDocumentServices services;
    services.writeLayersDocument = &WriteForTest;
    services.readClipboardDocument = &ReadForTest;
    services.writePageDocument = &WritePageForTest;
    SetClipboardDocumentServices(services);
    CPicPage::ClearClipboardData();
    CPicPage::LayerClipboardData().Clear();
}

void Remove()
{
    CPicPage::ClearClipboardData();
    CPicPage::LayerClipboardData().Clear();
    SetClipboardDocumentServices({});
}

} // namespace clipboardtest
