/*
 * Turns inverse kinematics animation into plain frames across a document. ChangeAllIKSpansToStatic
 * gathers the scenes and the symbols outside the trash, and ConvertPage loads each one and passes
 * its layers to ConvertIKLayerToStatic, which gives the frames of a pose span their own content
 * and bakes the stored pose matrices into the objects. Whether anything was converted is passed
 * back up and decides if the user gets a message. The armature records in the document's
 * persistent data are removed at the end, on request.
 */
#include "IK/ikSpan2Static.h"

#include <vector>

#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "History/Undo.h"
#include "Utility/MasterHandlers.h"
#include "playerengine/Geometry.h"

namespace ikSpan2Static {

const char* const kConvertedMessage =
    "$$$/IDS_ALL_IK_HAS_BEEN_CONVERTED=This document contained Inverse Kinematics animation which is no longer "
    "supported in this version.  The animation spans have been converted to static frames.";

namespace {

constexpr char16_t kArmatureTag[] = u"DozadeTree";
// "Modify Document", recording no undo.
constexpr int kModifyDocumentEdit = 275;

bool IsArmatureRecord(const CPersistentDataItem* item)
{
    if (!item || item->GetType() != CPersistentDataItem::kString)
        return false;
    const CString& text = static_cast<const CStringPersistentData*>(item)->GetValue();
    return text.Find(kArmatureTag) > 0;
}

// Loads the page for the length of the conversion; false when it cannot be.
class LoadedPage {
public:
    explicit LoadedPage(CDocumentPage* page) : m_page(page)
    {
        m_page->AddRef();
        // Clears the load error, as a page that did not load is recognised by its null content
        // instead.
        CDocumentPage::g_lastAddRefErr = 0;
    }
    ~LoadedPage() { m_page->Release(); }
    LoadedPage(const LoadedPage&) = delete;
    LoadedPage& operator=(const LoadedPage&) = delete;
    CPicPage* Content() const { return m_page->GetContent(); }

private:
    CDocumentPage* m_page;
};

bool ConvertPage(CDocumentPage* page)
{
    LoadedPage loaded(page);
    CPicPage* content = loaded.Content();
    if (!content)
        return false;
    bool converted = false;
    // Declared after the loaded page, so the block is destroyed first, while the page is still
    // held.
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransNothing, TransactionDescriptor(kModifyDocumentEdit));
    for (CPicObj* child = content->GetFirstChild(); child; child = child->GetNext())
        if (CPicLayer* layer = child->GetCPicLayerPtr())
            converted = ConvertIKLayerToStatic(layer) || converted;
    block.EndTransaction();
    return converted;
}

} // namespace

bool PersistentDataContainsIK(const CPersistentData* data)
{
    if (!data)
        return false;
    for (const CPersistentDataItem* item : data->Items())
        if (IsArmatureRecord(item))
            return true;
    return false;
}

// Returns false for null or a layer that is not a pose layer, and true otherwise, even if it holds
// no pose span.
bool ConvertIKLayerToStatic(CPicLayer* layer)
{
    if (!layer || !layer->IsPoseLayer())
        return false;
    layer->GetNumFrames();
    // The spans are collected first because the conversion adds key frames to the list being
    // walked.
    std::vector<CPicFrame*> starts;
    for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
        if (CPicFrame* frame = child->GetCPicFramePtr(); frame && (frame->GetKeyMode() & 0xFF) == CPicFrame::kPose)
            starts.push_back(frame);
    // Climbs to the nearest page above the layer. Without one, no key frames are made, but the
    // spans still become static.
    CPicPage* page = nullptr;
    for (CPicObj* up = layer->GetParent(); up && !page; up = up->GetParent())
        page = up->GetCPicPagePtr();
    for (CPicFrame* start : starts) {
        // Position, length and poses are read before the span is changed. The poses are copied,
        // since the loop below needs them after SetToStatic.
        const int first = start->FrameNum();
        const int duration = start->GetDuration();
        const std::vector<std::vector<MATRIX>> poses = start->PoseMatrices();
        start->SetToStatic();
        // Poses differ from frame to frame, so the span is split into key frames before any matrix
        // is set. A span at 10 with duration 3 covers frames 10, 11 and 12.
        if (page && duration > 0) {
            CFrameSelection selection(layer, first, duration);
            page->MakeNewKeyFrame(&selection, first, false, false);
        }
        for (int k = 0; k < duration; ++k) {
            CPicFrame* frame = layer->FindFrame(first + k);
            if (!frame)
                continue;
            frame->SetConvertedFromPose(1);
            // j pairs the children, in order, with their pose lists, and k picks the matrix for
            // this frame: in a span at 10, frame 12 uses poses[j][2]. It also advances past an IK
            // container, which keeps the following objects matched.
            size_t j = 0;
            for (CPicObj* object = frame->GetFirstChild(); object && j < poses.size(); ++j) {
                // Breaking apart replaces the object; take the next one first.
                CPicObj* next = object->GetNext();
                // A container is broken apart and gets no pose matrix itself. An object with fewer
                // poses than frames keeps its own matrix in the remaining ones.
                if (object->IsIKContainer()) {
                    object->BreakApart(0, nullptr);
                } else if (static_cast<size_t>(k) < poses[j].size()) {
                    SPOINT centre;
                    // Read before the matrix changes and set again afterwards, so that the pose
                    // does not move the transformation centre.
                    object->GetXformCenter(&centre);
                    MATRIX matrix;
                    object->GetMatrix(&matrix);
                    MATRIX posed;
                    // The object's own matrix comes first and the pose second; swapping them would
                    // give another result.
                    MatrixConcat(&matrix, &poses[j][static_cast<size_t>(k)], &posed);
                    object->SetMatrix(&posed);
                    object->SetXformCenter(&centre);
                }
                object = next;
            }
        }
        start->PoseMatrices().clear();
    }
    layer->SetAnimationType(0);
    return true;
}

// Does nothing without a document. The pages are listed before any is converted, so the walk does
// not depend on what conversion does to them.
void ChangeAllIKSpansToStatic(CDocumentModel* doc, bool forceAlert, bool removeArmatureData)
{
    if (!doc)
        return;
    std::vector<CDocumentPage*> scenes;
    for (CDocumentPage* page = doc->GetFirstPage(); page; page = page->GetNextPage())
        scenes.push_back(page);
    std::vector<CDocumentPage*> symbols;
    for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage())
        if (page->GetParentID() != kTrashFolderID)
            symbols.push_back(page);

    auto progress = kestoprocore::ui::GetProgressIndicator("$$$/IDS_OPENING_FILE=Opening", 0);
    // One position for the start, one per page and one for the end. With 3 scenes and 4 symbols
    // the range is 9: it starts at 1, reaches 8 after the pages and is set to 9 last.
    const int count = 2 + static_cast<int>(scenes.size() + symbols.size());
    progress->SetRange(0, count);
    progress->SetStep(1);
    progress->SetPos(1);
    progress->ShowWindowNow();

    bool converted = false;
    for (const auto* pages : {&scenes, &symbols})
        for (CDocumentPage* page : *pages) {
            progress->StepIt();
            // Called before || is evaluated, so a converted page does not stop the ones after it.
            converted = ConvertPage(page) || converted;
        }

    if (removeArmatureData) {
        // Names are gathered first, because removing an item while its list is being walked would
        // upset the loop.
        std::vector<CString> names;
        if (const CPersistentData* data = doc->GetPersistentData())
            for (const CPersistentDataItem* item : data->Items())
                if (IsArmatureRecord(item))
                    names.push_back(item->GetName());
        for (const CString& name : names)
            doc->RemovePersistentDataItem(name);
    }
    progress->SetPos(count);
    // Removing armature records alone shows no message.
    if (converted)
        SketchUtilities::DisplayMessageBox(kConvertedMessage, 0, forceAlert);
}

} // namespace ikSpan2Static
