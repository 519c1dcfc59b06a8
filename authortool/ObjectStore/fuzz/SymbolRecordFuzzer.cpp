// Reads symbol instance records and script records from untrusted bytes.
// The first byte picks the reader: 0 an object (a symbol instance, with
// whatever children the record holds) through the archive's object read in
// a document with three symbols, then asks it for bounds, frames, hit tests
// and next changes; 1 a keyframe's script record; 2 an old action list; 3
// the one old action record of the oldest keyframes. Damaged data must end
// in the archive exception, never in a crash, and must leave nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

namespace {

CSketchDoc* MakeDocument()
{
    ObjectStoreClassInit();
    // Made once and kept for the whole run.
    CSketchDoc* doc = MakeHeldDocument().release();
    HeldModel(*doc)->SetKeepPagesLoaded(true);
    CDocumentPage* previous = nullptr;
    for (uint32_t id = 1; id <= 3; ++id) {
        auto* page = new CDocumentPage(HeldModel(*doc));
        page->SetSymbolNumber(id);
        auto* timeline = new CPicPage;
        page->SetContent(timeline);
        auto* layer = new CPicLayer;
        timeline->AddChild(layer, CPicObj::kLast);
        for (uint32_t k = 0; k < id; ++k)
            layer->Create()->SetDuration(static_cast<int>(k + 1));
        page->SetNextPage(previous);
        if (previous)
            previous->SetPrevPage(page);
        previous = page;
    }
    HeldModel(*doc)->SetFirstSymbol(previous);
    return doc;
}

void Exercise(CPicObj* object)
{
    CPicBounds bounds;
    object->GetBounds(&bounds, false, true);
    CPicBounds window;
    window.m_windowFirst = -3;
    window.m_windowLast = 7;
    object->GetBounds(&window, true, true);
    CPicBounds raw;
    object->GetRawBounds(&raw);
    for (int f : {0, 1, 5, 40000, -40000})
        (void)object->CalcFrameNum(f);
    (void)object->NextChange(0);
    (void)object->NextChange(3);
    CPicHitTest probe;
    probe.tolerance = 10;
    (void)object->HitTest(&probe);
    CDraw draw;
    object->Draw(&draw);
    SnapRecord snap;
    object->Snap(&snap);
}

} // namespace

KESTO_FUZZ_TARGET(kesto_ObjectStore_symbol_fuzzer)(const uint8_t* data, size_t size)
{
    static CSketchDoc* doc = MakeDocument();
    if (size < 1)
        return 0;
    const int mode = data[0] & 3;
    std::vector<uint8_t> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), bytes.size());
    CObject* read = nullptr;
    {
        CArchive ar(&file, CArchive::load);
        ar.SetDocument(HeldModel(*doc)->GetArchiveDocument());
        CFrameActionContainer frame;
        CActionContainer clip;
        try {
            switch (mode) {
            case 0:
                read = ar.ReadObject(RUNTIME_CLASS(CPicObj));
                break;
            case 1:
                frame.SerializeActions(ar);
                clip.SerializeActions(ar);
                break;
            case 2:
                frame.SerializePicActions(ar);
                break;
            default:
                frame.SerializeOldAction(ar);
                break;
            }
        } catch (CArchiveException&) {
            read = nullptr;
        } catch (CMemoryException&) {
            read = nullptr;
        }
        (void)frame.GetActionText();
        int count = 0;
        std::unique_ptr<int[]> lines(frame.GetBreakpoints(count));
    }
    if (auto* object = static_cast<CPicObj*>(read))
        Exercise(object);
    // Everything the reader made, the object read included, is on the lost
    // list until someone takes it.
    CPicObj::FreeLostList(true);
    for (CDocumentPage* page = HeldModel(*doc)->GetFirstSymbol(); page; page = page->GetNextPage())
        if (page->GetFirstInstance())
            std::abort();
    return 0;
}
