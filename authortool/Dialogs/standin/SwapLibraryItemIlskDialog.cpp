/*
 * Swaps symbol, bitmap or video instances for another library item picked in a popup. Each model
 * fills its candidate list from the view's document, preselecting the item now in use; the shared
 * dialog shows the names and writes the picked index to m_chosen. ValidateAndApply then has the
 * view do the swap. For symbols the Duplicate button adds a row for a copy that is made only when
 * the swap is applied. The models must outlive the dialog that points to them.
 */
#include "Dialogs/standin/SwapLibraryItemIlskDialog.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentPageDuplicate.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"
#include "nubraui/ui/ContextMenuPresenter.h"

namespace tarvel::model {

namespace {

constexpr int kEditSwapSymbol = 47;
constexpr int kEditSwapMultipleSymbols = 48;
constexpr int kLibrarySymbols = 2;
constexpr int kLibraryMedia = 4;
constexpr int kLibraryAll = 15;

CString LibraryPathOf(const CLibraryItem* item)
{
    CString path;
    item->GetLibraryPath(path);
    return path;
}

// The rows of the document's items that `keep` takes, the one `current`
// chosen.
template <class Keep>
void FillCandidates(SwapLibraryItemModel& model, int kinds, const CLibraryItem* current, Keep keep)
{
    CSketchDoc* doc = model.m_view ? model.m_view->GetDocument() : nullptr;
    if (!doc)
        return;
    std::vector<CLibraryItem*> list;
    doc->BuildSortedLibraryItemList(list, kinds);
    for (CLibraryItem* item : list) {
        if (CSketchDoc::IsInTrash(item) || !keep(item))
            continue;
        // The row about to be added gets the current size as its index, so this runs before
        // push_back. With no match, as for an item in the trash, m_chosen keeps its earlier value.
        if (item == current)
            model.m_chosen = static_cast<int>(model.m_candidates.size());
        model.m_candidates.push_back({item, LibraryPathOf(item), false});
    }
}

} // namespace

// Keeps the order of m_candidates, so a popup position is also a candidate index.
std::vector<CString> SwapLibraryItemModel::Names() const
{
    std::vector<CString> names;
    for (const SwapCandidate& candidate : m_candidates)
        names.push_back(candidate.name);
    return names;
}

// The pointer goes into m_candidates, so it can be relied on only until a row is added; an index
// out of range, such as -1, gives null.
const SwapCandidate* SwapLibraryItemModel::Chosen() const
{
    return m_chosen >= 0 && m_chosen < static_cast<int>(m_candidates.size()) ? &m_candidates[size_t(m_chosen)]
                                                                              : nullptr;
}

SwapSymbolModel::SwapSymbolModel(CSketchView* view, std::vector<CPicObj*> instances)
    : SwapLibraryItemModel(view), m_instances(std::move(instances))
{
    // Only the first instance decides the row chosen at the start; the others may show different
    // symbols.
    CPicSymbol* first = m_instances.empty() || !m_instances.front() ? nullptr : m_instances.front()->GetCPicSymbolPtr();
    FillCandidates(*this, kLibrarySymbols, first ? first->GetLibraryPage() : nullptr,
                   [](CLibraryItem* item) { return dynamic_cast<CDocumentPage*>(item) != nullptr; });
}

// Adds a row that names a copy but makes no copy in the document, so cancelling the dialog leaves
// none behind. A row that is itself a pending copy has the original as its item, so duplicating it
// copies that original again.
bool SwapSymbolModel::DuplicateChosen()
{
    const SwapCandidate* chosen = Chosen();
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    if (!chosen || !doc)
        return false;
    CLibraryItem* source = chosen->item;
    std::vector<CLibraryItem*> list;
    doc->BuildLibraryItemList(list, kLibraryAll);
    TVectorOfLibraryItems items;
    items.assign(list.begin(), list.end());
    CString name;
    items.GenerateNameForDupe(source, name, false);
    name = CSketchView::PromptSymbolName(name);
    if (name.IsEmpty())
        return false;
    // The copy goes into the source's folder, where no other item may have
    // its name, a copy still to be made included.
    const TLibraryItemID folder = source->GetParentID();
    bool taken = doc->LibraryGetHandle(name, kLibraryAll, &folder) != nullptr;
    // Pending copies are not in the library yet, so the lookup above cannot find them. The loop
    // compares them without regard to case, so a pending "Ball" blocks "ball" in the same folder.
    for (const SwapCandidate& candidate : m_candidates)
        taken = taken || (candidate.pendingCopy && candidate.item->GetParentID() == folder &&
                          candidate.name.CompareNoCase(name) == 0);
    if (taken) {
        nubraui::ui::UI_Beep();
        return false;
    }
    m_candidates.push_back({source, name, true});
    // With three rows before, the copy is row 3 and becomes the chosen one.
    m_chosen = static_cast<int>(m_candidates.size()) - 1;
    return true;
}

bool SwapSymbolModel::ValidateAndApply()
{
    const SwapCandidate* chosen = Chosen();
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    auto* symbol = chosen ? dynamic_cast<CDocumentPage*>(chosen->item) : nullptr;
    if (!m_view || !m_view->GetDocument() || !page || !symbol)
        return false;
    // An existing item is swapped in directly; pending copies in other rows are not made.
    if (!chosen->pendingCopy)
        return m_view->SwapSymbolInstances(m_instances, symbol);
    // A copy holds what its source holds, so it is refused where the
    // source would hold the timeline shown.
    if (symbol->GetContent() && symbol->GetContent()->CheckCycle(page))
        return false;
    TransactionDescriptor descriptor(m_instances.size() > 1 ? kEditSwapMultipleSymbols : kEditSwapSymbol);
    if (m_instances.size() <= 1)
        descriptor.SetArguments(1, chosen->name);
    bool swapped = false;
    // The copies and the swap run in one undo step. The loop goes over all pending rows, not just
    // the chosen one.
    RunAsUndoStep(page, descriptor, [&] {
        CDocumentPage* copyChosen = nullptr;
        for (size_t i = 0; i < m_candidates.size(); ++i) {
            SwapCandidate& candidate = m_candidates[i];
            auto* source = candidate.pendingCopy ? dynamic_cast<CDocumentPage*>(candidate.item) : nullptr;
            CDocumentPage* copy = source ? DuplicateSymbol(source, candidate.name) : nullptr;
            if (!copy)
                continue;
            // The folder is set before LibraryPathOf reads the path for the new row.
            copy->SetParentID(source->GetParentID());
            // The row now refers to the finished copy with pendingCopy cleared, so applying again
            // would not duplicate it a second time.
            candidate = {copy, LibraryPathOf(copy), false};
            if (static_cast<int>(i) == m_chosen)
                copyChosen = copy;
        }
        // copyChosen stays null when the chosen copy could not be made, and then nothing is
        // swapped.
        swapped = copyChosen && m_view->SwapSymbolInstances(m_instances, copyChosen);
    });
    return swapped;
}

SwapBitmapModel::SwapBitmapModel(CSketchView* view, std::vector<CPicObj*> instances)
    : SwapLibraryItemModel(view), m_instances(std::move(instances))
{
    CPicObj* first = m_instances.empty() ? nullptr : m_instances.front();
    // The type is checked before the cast; a first instance that is no bitmap gives no current
    // item to match.
    CMediaBits* current = first && first->IsPicBitmap() ? static_cast<CPicBitmap*>(first)->GetHeldBits() : nullptr;
    // The media kind also brings in items that are not bitmaps, and the cast in ValidateAndApply
    // relies on the filter having dropped them.
    FillCandidates(*this, kLibraryMedia, current,
                   [](CLibraryItem* item) { return dynamic_cast<CMediaBits*>(item) != nullptr; });
}

bool SwapBitmapModel::ValidateAndApply()
{
    const SwapCandidate* chosen = Chosen();
    if (!chosen || !m_view) {
        nubraui::ui::UI_Beep();
        return false;
    }
    m_view->SwapBitmapInstances(m_instances, static_cast<CMediaBits*>(chosen->item));
    return true;
}

SwapVideoStreamModel::SwapVideoStreamModel(CSketchView* view, CPicVideoStream* video)
    : SwapLibraryItemModel(view), m_video(video)
{
    FillCandidates(*this, kLibraryMedia, video ? video->MediaVideoStream() : nullptr,
                   [](CLibraryItem* item) { return dynamic_cast<CMediaVideoStream*>(item) != nullptr; });
}

bool SwapVideoStreamModel::ValidateAndApply()
{
    const SwapCandidate* chosen = Chosen();
    if (!chosen || !m_view) {
        nubraui::ui::UI_Beep();
        return false;
    }
    // The static_cast holds because the constructor listed only CMediaVideoStream items.
    m_view->SwapVideoInstance(m_video, static_cast<CMediaVideoStream*>(chosen->item));
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void SwapLibraryItemIlskDialog::InitControls()
{
    m_items = GetNode<UI_Popup>("UI_ITEMS");
    m_duplicate = GetNode<UI_TextButton>("UI_DUPLICATE");
    if (m_duplicate) {
        m_duplicate->SetVisible(m_showDuplicate);
        m_duplicate->SetEnabled(m_model->Chosen() != nullptr);
    }
    FillItems();
}

void SwapLibraryItemIlskDialog::FillItems()
{
    if (!m_items)
        return;
    m_items->RemoveAllItems();
    for (const CString& name : m_model->Names())
        m_items->AddItem(tarvel::CString_to_UTF16String(name));
    // Set after the items are rebuilt; after a duplicate this selects the new row.
    m_items->SetValue(m_model->m_chosen);
}

void SwapLibraryItemIlskDialog::ConnectControls()
{
    if (m_items)
        m_items->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->m_chosen = static_cast<int>(m_items->GetValue());
            if (m_duplicate)
                m_duplicate->SetEnabled(m_model->Chosen() != nullptr);
        });
    if (m_duplicate)
        m_duplicate->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (m_model->DuplicateChosen())
                FillItems();
        });
}

namespace {

int RunSwapDialog(model::SwapLibraryItemModel& model, bool showDuplicate, const char* titleKey)
{
    auto dialog = std::make_unique<SwapLibraryItemIlskDialog>(&model, showDuplicate);
    dialog->Launch(u"SwapLibraryItem", u"", titleKey);
    if (dialog->GetResponse() == 1)
        return 1;
    // 0 tells a dialog that failed to launch from one closed without OK, which gives 2.
    return dialog->GetLaunchError().empty() ? 2 : 0;
}

} // namespace

int DoSwapSymbolIlskDialog(CSketchView* view, const std::vector<CPicObj*>& instances, bool hideDuplicate)
{
    model::SwapSymbolModel model(view, instances);
    return RunSwapDialog(model, !hideDuplicate, nullptr);
}

int DoSwapBitmapIlskDialog(CSketchView* view, const std::vector<CPicObj*>& instances)
{
    model::SwapBitmapModel model(view, instances);
    return RunSwapDialog(model, false, "$$$/IDS_SWAP_BITMAP_TITLE=Swap Bitmap");
}

int DoSwapVideoStreamIlskDialog(CSketchView* view, CPicVideoStream* video)
{
    model::SwapVideoStreamModel model(view, video);
    return RunSwapDialog(model, false, "$$$/IDS_SWAP_VIDEO_TITLE=Swap Video");
}

} // namespace tarvel::dialogs
