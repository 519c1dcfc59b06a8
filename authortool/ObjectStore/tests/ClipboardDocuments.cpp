#include "ClipboardDocuments.h"

#include <algorithm>
#include <cstring>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "RecordBytes.h"

namespace clipboardtest {

using recordtest::Bytes;

DocumentLog g_log;

namespace {

void PutInt(Bytes& bytes, int32_t value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + 4);
}

int32_t TakeInt(const char*& p, const char* end)
{
    int32_t value = 0;
    if (end - p < 4)
        return -1;
    std::memcpy(&value, p, 4);
    p += 4;
    return value;
}

} // namespace

// Header: the rows taken (from the top), then the frame range (first, count;
// count 0 for whole layers), then the page's record.
bool WriteForTest(CSketchDoc* doc, const std::vector<CPicLayer*>& layers, const CFrameSelection* selection,
    const char*& data, uint64_t& length)
{
    ++g_log.writes;
    if (layers.empty())
        return false;
    CPicPage* page = layers.front()->Page();
    Bytes bytes;
    PutInt(bytes, static_cast<int32_t>(layers.size()));
    for (CPicLayer* layer : layers) {
        int index = 0;
        for (CPicObj* row = page->GetLastChild(); row && row != layer; row = row->GetPrev())
            ++index;
        PutInt(bytes, index);
    }
    PutInt(bytes, selection ? selection->firstFrame : 0);
    PutInt(bytes, selection ? std::max(selection->frameCount, 1) : 0);
    const Bytes record = recordtest::Store(130, [&](CArchive& ar) { ar.WriteObject(page); }, doc);
    bytes.insert(bytes.end(), record.begin(), record.end());
    char* out = new char[bytes.size()];
    std::memcpy(out, bytes.data(), bytes.size());
    data = out;
    length = bytes.size();
    return true;
}

bool ReadForTest(int fileType, CSketchDoc* into, const char* data, uint64_t length)
{
    ++g_log.reads;
    if (fileType != kClipboardInMemoryPackage)
        return false;
    const char* p = data;
    const char* end = data + length;
    const int count = TakeInt(p, end);
    if (count <= 0)
        return false;
    std::vector<int> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(TakeInt(p, end));
    const int first = TakeInt(p, end);
    const int frames = TakeInt(p, end);
    CPicPage* page = nullptr;
    if (recordtest::Load(Bytes(p, end), [&](CArchive& ar) { ar >> page; }, into) != 0 || !page)
        return false;
    CPicObj::FreeLostList(false);

    std::vector<CPicLayer*> all;
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev())
        all.push_back(row->GetCPicLayerPtr());
    std::vector<CPicLayer*> kept;
    for (int index : rows)
        if (index >= 0 && index < static_cast<int>(all.size()))
            kept.push_back(all[index]);
    kept.resize(kept.size() - std::min<size_t>(kept.size(), g_log.dropLayers));
    g_log.dropLayers = 0;
    for (CPicLayer* layer : all)
        if (std::find(kept.begin(), kept.end(), layer) == kept.end()) {
            layer->Detach();
            layer->DetachChildren();
        }
    for (CPicLayer* layer : all)
        if (std::find(kept.begin(), kept.end(), layer) == kept.end()) {
            layer->Orphan();
            delete layer;
        }
    if (frames > 0)
        for (CPicLayer* layer : kept) {
            CPicFrame* from = layer->FindFrame(first);
            CPicFrame* to = layer->FindFrame(first + frames - 1);
            bool inside = false;
            for (CPicObj* child = layer->GetFirstChild(); child;) {
                CPicObj* next = child->GetNext();
                inside = inside || child == from;
                if (!inside) {
                    child->Orphan();
                    delete child;
                }
                if (child == to)
                    inside = false;
                child = next;
            }
        }
    auto* scene = new CDocumentPage(into);
    into->SetFirstPage(scene);
    scene->SetContent(page);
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

bool WritePageForTest(CSketchDoc* doc, CDocumentPage* page, const char*& data, uint64_t& length)
{
    std::vector<CPicLayer*> layers;
    for (CPicObj* row = page->GetContent()->GetLastChild(); row; row = row->GetPrev())
        layers.push_back(row->GetCPicLayerPtr());
    return WriteForTest(doc, layers, nullptr, data, length);
}

void Install()
{
    g_log = DocumentLog();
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
