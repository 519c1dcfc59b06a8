#include "Dialogs/SwapLibraryItemModels.h"
#include "Dialogs/SketchControllerSwap.h"

#include "AppFramework/SketchDocLibrary.h"
#include "SketchView/SketchView.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/DocPageReference.h"
#include "Library/LibraryFolder.h"
#include "Utility/Localizer.h"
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
#include "Preferences/KSPreferences.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/ui/ContextMenuPresenter.h"

#include <algorithm>
#include <filesystem>

namespace tarvel::model {

namespace {

constexpr int kEditSwapSymbol = 47;
constexpr int kEditSwapMultipleSymbols = 48;
constexpr int kEditImport = 273;
// The kinds are single bits and can be combined: symbols with folders give 3, media with folders
// 5. kLibraryAll has all three bits set and one more.
constexpr int kLibraryFolders = 1;
constexpr int kLibrarySymbols = 2;
constexpr int kLibraryMedia = 4;
constexpr int kLibraryAll = 15;

CString NameOf(const CLibraryItem* item)
{
    CString name;
    item->GetNameForLibrary(name);
    return name;
}

} // namespace

// A pending copy never counts as a folder, whatever its source item says; a row without an item
// does not either.
bool SwapCandidate::IsFolder() const
{
    return item && !pendingCopy && item->CanBeParent();
}

// A pending copy holds the same item pointer as its source, so it is passed over: the instance
// shows the source, not the copy. Null when nothing is current or the current item has no row, for
// example because it lies in the trash.
SwapCandidate* SwapLibraryItemModel::CurrentRow() const
{
    for (const auto& row : m_candidates)
        if (m_current && row->item == m_current && !row->pendingCopy)
            return row.get();
    return nullptr;
}

TVectorOfLibraryItems SwapLibraryItemModel::TreeItems() const
{
    TVectorOfLibraryItems items;
    for (const auto& row : m_candidates)
        if (row->shown)
            items.push_back(row->shown);
    return items;
}

// The way back from the tree to the model. It compares the shown pointer, not the item, because a
// symbol and its pending copies share one item but each have their own shown object.
SwapCandidate* SwapLibraryItemModel::RowShowing(const CLibraryItem* item) const
{
    for (const auto& row : m_candidates)
        if (item && row->shown == item)
            return row.get();
    return nullptr;
}

// Folders are shown through a copy and pages through a reference object, both owned by
// m_shownItems; other items are shown directly and stay the library's. The cast to CLibraryFolder
// relies on CanBeParent being true for folders only. Rows are allocated singly, so the returned
// pointer survives later additions.
SwapCandidate* SwapLibraryItemModel::AddCandidate(CLibraryItem* item, const CString& name, bool pendingCopy)
{
    m_candidates.push_back(std::make_unique<SwapCandidate>(item, name, pendingCopy));
    SwapCandidate* row = m_candidates.back().get();
    if (row->IsFolder()) {
        m_shownItems.push_back(std::make_unique<CLibraryFolder>(*static_cast<CLibraryFolder*>(item)));
        row->shown = m_shownItems.back().get();
    } else if (auto* page = dynamic_cast<CDocumentPage*>(item)) {
        // Only a pending copy hands over a name, since the page behind it still bears the source's
        // name.
        m_shownItems.push_back(std::make_unique<CDocPageReference>(page, pendingCopy, pendingCopy ? name : CString()));
        row->shown = m_shownItems.back().get();
    } else {
        row->shown = item;
    }
    return row;
}

// The first match in list order wins; items in different folders may share a name.
SwapCandidate* SwapLibraryItemModel::RowNamed(const CString& name) const
{
    for (const auto& row : m_candidates)
        if (row->name == name)
            return row.get();
    return nullptr;
}

// The filter judges only items that cannot be parents: folders stay in the list even when nothing
// in them qualifies. The constructors must set m_current before calling this, because the last
// step looks up its row as the first choice.
void SwapLibraryItemModel::FillCandidates(int kinds, const std::function<bool(CLibraryItem*)>& keep)
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    if (!doc)
        return;
    std::vector<CLibraryItem*> list;
    LibraryOf(*doc).BuildSortedLibraryItemList(list, kinds | kLibraryFolders);
    for (CLibraryItem* item : list) {
        if (CSketchDocLibrary::IsInTrash(item) || !(item->CanBeParent() || keep(item)))
            continue;
        AddCandidate(item, NameOf(item), false);
    }
    m_chosen = CurrentRow();
}

// The first instance alone decides which symbol counts as current, even when the others show
// different ones. An empty list or a null first entry leaves no current symbol, but the candidates
// are still listed.
SwapSymbolModel::SwapSymbolModel(CSketchView* view, std::vector<CPicObj*> instances)
    : SwapLibraryItemModel(view), m_instances(std::move(instances))
{
    CPicSymbol* first = m_instances.empty() || !m_instances.front() ? nullptr : m_instances.front()->GetCPicSymbolPtr();
    m_current = first ? first->GetLibraryPage() : nullptr;
    FillCandidates(kLibrarySymbols, [](CLibraryItem* item) { return dynamic_cast<CDocumentPage*>(item) != nullptr; });
}

// Copies nothing yet: it adds a row with the source's item and the new name and chooses it, so
// abandoning the dialog leaves no copy to remove. Duplicating a pending copy gives another copy of
// the same source, as both rows hold the same item. False when no symbol is chosen, the prompt
// yields no name or the name is taken.
bool SwapSymbolModel::DuplicateChosen()
{
    const SwapCandidate* chosen = Chosen();
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    if (!chosen || chosen->IsFolder() || !doc)
        return false;
    CLibraryItem* source = chosen->item;
    std::vector<CLibraryItem*> list;
    LibraryOf(*doc).BuildLibraryItemList(list, kLibraryAll);
    TVectorOfLibraryItems items;
    items.assign(list.begin(), list.end());
    CString name;
    items.GenerateNameForDupe(source, name, false);
    name = CSketchView::PromptSymbolName(items, source->GetParentID(), name);
    if (name.IsEmpty())
        return false;
    // The copy goes into the source's folder, where no other item may have
    // its name, a copy still to be made included.
    const TLibraryItemID folder = source->GetParentID();
    bool taken = LibraryOf(*doc).LibraryGetHandle(name, kLibraryAll, &folder) != nullptr;
    // Pending copies are not in the library yet, so they are compared here. Case does not count:
    // with "Star" pending in the same folder, "star" is refused.
    for (const auto& candidate : m_candidates)
        taken = taken || (candidate->pendingCopy && candidate->item->GetParentID() == folder &&
                          candidate->name.CompareNoCase(name) == 0);
    if (taken) {
        nubraui::ui::UI_Beep();
        return false;
    }
    Choose(AddCandidate(source, name, true));
    return true;
}

// An existing symbol is swapped directly. For a pending copy the check comes first, so that a
// refusal leaves no duplicate behind; then copying and swapping run inside one undo step and are
// undone together. A chosen folder is refused, because its item is no page.
bool SwapSymbolModel::ValidateAndApply()
{
    const SwapCandidate* chosen = Chosen();
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    auto* symbol = chosen ? dynamic_cast<CDocumentPage*>(chosen->item) : nullptr;
    if (!m_view || !m_view->GetDocument() || !page || !symbol)
        return false;
    if (!chosen->pendingCopy)
        return sketch_controller::SwapSymbolInstance(m_view, this);
    // A copy is judged as its source: refused where the source would be.
    if (!sketch_controller::SubstitutionIsSafe(m_view, this))
        return false;
    // With three instances the step is the multiple one and carries no name; with one it is the
    // single one, with the copy's name as its argument.
    TransactionDescriptor descriptor(m_instances.size() > 1 ? kEditSwapMultipleSymbols : kEditSwapSymbol);
    if (m_instances.size() <= 1)
        descriptor.SetArguments(1, chosen->name);
    bool swapped = false;
    // The copy must exist before the swap can point instances at it. The lambda writes swapped by
    // reference, so the result is that of the swap alone.
    RunAsUndoStep(page, descriptor, [&] {
        sketch_controller::DuplicateSymbols(this);
        swapped = sketch_controller::SwapSymbolInstance(m_view, this);
    });
    return swapped;
}

SwapBitmapModel::SwapBitmapModel(CSketchView* view, std::vector<CPicObj*> instances)
    : SwapLibraryItemModel(view), m_instances(std::move(instances))
{
    CPicObj* first = m_instances.empty() ? nullptr : m_instances.front();
    m_current = first && first->IsPicBitmap() ? static_cast<CPicBitmap*>(first)->GetHeldBits() : nullptr;
    // The media kind covers more than bitmaps, so the class test picks them out; the video model
    // narrows the same kind to its own class.
    FillCandidates(kLibraryMedia, [](CLibraryItem* item) { return dynamic_cast<CMediaBits*>(item) != nullptr; });
}

bool SwapBitmapModel::ValidateAndApply()
{
    const SwapCandidate* chosen = Chosen();
    if (!chosen || !m_view) {
        nubraui::ui::UI_Beep();
        return false;
    }
    sketch_controller::SwapBitmapInstance(m_view, this);
    return true;
}

// The import is carried out immediately as its own undo step and does not depend on a later
// ValidateAndApply. True means the new item has a row and is the chosen one.
bool SwapBitmapModel::ImportBitmap()
{
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    if (!doc || !page)
        return false;
    // The toolkit's name filters part their patterns with blanks.
    auto filter = [](const char* key, const char16_t* extension) {
        std::u16string text = LoadLocalizedText(key);
        // The default JPEG text thus ends in "(*.jpg *.jpeg)". The All Formats entry is written
        // with blanks already and skips this helper.
        std::replace(text.begin(), text.end(), u';', u' ');
        return nubraui::dialogs::FileFilter{text, extension};
    };
    nubraui::dialogs::FileDialogRequest request;
    request.title = LoadLocalizedText("$$$/IDS_IMPORT_BITMAPTITLE=Import Bitmap");
    request.filters = {
        filter("$$$/IDS_IMPORT_FORMAT_JPG=JPEG Image (*.jpg;*.jpeg)", u"jpg"),
        filter("$$$/IDS_IMPORT_FORMAT_GIF=GIF Image (*.gif)", u"gif"),
        filter("$$$/IDS_IMPORT_FORMAT_PNG=PNG Image (*.png)", u"png"),
        {LoadLocalizedText("$$$/IDS_IMPORT_FORMAT_ALL=All Formats") + u" (*.jpg *.jpeg *.gif *.png)", u"jpg"},
        filter("$$$/IDS_IMPORT_FORMAT_STAR=All Files (*.*)", u""),
    };
    // The dialog starts where the last import was taken from, with its filter.
    using kestoprocore::KSPreferences;
    request.filterIndex = KSPreferences::GetProfileInt(u"Import", u"Import Image Format", 3);
    const CString folder = KSPreferences::GetProfileString(u"Import", u"Import Dir", u"");
    // With an error code, is_directory answers false instead of throwing when the remembered
    // folder is gone or unreadable; the request then keeps its default start folder.
    std::error_code error;
    if (!folder.IsEmpty() && std::filesystem::is_directory(std::filesystem::path(folder.ToUtf8()), error))
        request.initialFolder = folder.Str();
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileOpenDialog(request);
    if (!result.chosen || result.paths.empty() || result.paths.front().empty())
        return false;
    const std::u16string& path = result.paths.front();
    // "/home/pics/a.png" gives the folder "/home/pics" and the name "a.png". Folder and filter are
    // remembered before the import runs, so they are kept even if it fails.
    const size_t slash = path.find_last_of(u'/');
    if (slash != std::u16string::npos)
        KSPreferences::WriteProfileString(u"Import", u"Import Dir", path.substr(0, slash).c_str());
    KSPreferences::WriteProfileInt(u"Import", u"Import Image Format", result.filterIndex);
    const CString name(slash == std::u16string::npos ? path : path.substr(slash + 1));
    CMediaBits* imported = nullptr;
    RunAsUndoStep(page, TransactionDescriptor(kEditImport),
                  [&] { imported = m_view->ImportImageFile(CString(path), name); });
    if (!imported)
        return false;
    Choose(AddCandidate(imported, NameOf(imported), false));
    return true;
}

SwapVideoStreamModel::SwapVideoStreamModel(CSketchView* view, CPicVideoStream* video)
    : SwapLibraryItemModel(view), m_video(video)
{
    m_current = video ? video->MediaVideoStream() : nullptr;
    FillCandidates(kLibraryMedia, [](CLibraryItem* item) { return dynamic_cast<CMediaVideoStream*>(item) != nullptr; });
}

bool SwapVideoStreamModel::ValidateAndApply()
{
    const SwapCandidate* chosen = Chosen();
    if (!chosen || !m_view) {
        nubraui::ui::UI_Beep();
        return false;
    }
    sketch_controller::SwapVideoStreamInstance(m_view, this);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void SwapLibraryItemDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::LibraryTreeAdapterFactory;
    map["image"] = custom_controls::PreviewAdapterFactory;
}

// The nodes are fetched before the tree is filled, since both closing calls use them. Each may be
// missing and is tested before use; if the tree node is of another class, m_tree is null and
// InitializeTree does nothing.
void SwapLibraryItemDialog::InitControls()
{
    m_duplicate = GetNode<UI_TextButton>("UI_DUPLICATE");
    if (m_duplicate)
        m_duplicate->SetVisible(!m_hideDuplicate);
    m_browse = GetNode<UI_TextButton>("UI_BROWSE");
    if (m_browse)
        m_browse->SetVisible(m_showBrowse);
    m_preview = GetNode<custom_controls::LibraryItemPreviewView>("UI_PREVIEW");
    m_treeView = GetNode<UI_View>("UI_TREE");
    m_tree = dynamic_cast<controls::DialogLibraryTreeView*>(m_treeView.get());
    if (m_treeView)
        m_treeView->UI_GainKeyboardFocus();
    InitializeTree(m_model->Chosen());
    UpdateSelection(m_model->Chosen());
}

// Hands the tree the complete list again, which is how rows added by Duplicate and Browse get in.
// The dot and the selection are separate: after a duplication the dot stays on the current symbol
// while the copy is selected.
void SwapLibraryItemDialog::InitializeTree(model::SwapCandidate* select)
{
    if (!m_tree)
        return;
    m_tree->ShowLibraryItems(this, m_model->TreeItems());
    // The dot marks what the instance shows now.
    if (model::SwapCandidate* current = m_model->CurrentRow())
        m_tree->SetSavedSelectionItem(current->shown);
    if (select)
        m_tree->SelectAndRevealLibraryItem(select->shown);
}

// For a folder or no row the preview keeps its last item and Duplicate is disabled. A pending copy
// is previewed through its source, as it has no page of its own yet.
void SwapLibraryItemDialog::UpdateSelection(model::SwapCandidate* row)
{
    m_model->Choose(row);
    const bool item = row && !row->IsFolder();
    if (m_preview && item)
        m_preview->PreviewThis(row->item);
    if (m_duplicate && !m_hideDuplicate)
        m_duplicate->SetEnabled(item);
}

void SwapLibraryItemDialog::HandleSingleClick(CLibraryItem* item)
{
    UpdateSelection(m_model->RowShowing(item));
}

// A folder only folds or unfolds and leaves the choice alone. Otherwise the row is chosen before
// the close is triggered, so that the model already holds it.
void SwapLibraryItemDialog::HandleDoubleClick(CLibraryItem* item)
{
    model::SwapCandidate* row = m_model->RowShowing(item);
    if (row && row->IsFolder()) {
        if (m_tree)
            m_tree->ToggleLibraryItemExpand(item);
        return;
    }
    UpdateSelection(row);
    TriggerCloseCallback();
}

void SwapLibraryItemDialog::ConnectControls()
{
    if (m_duplicate)
        m_duplicate->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnDupeButton(); });
    if (m_browse)
        m_browse->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnBrowseButton(); });
}

// The tree is refilled before the selection is updated, because it does not know the new row's
// shown object yet.
void SwapLibraryItemDialog::OnDupeButton()
{
    if (!m_model->DuplicateChosen())
        return;
    InitializeTree(m_model->Chosen());
    UpdateSelection(m_model->Chosen());
}

// A successful import counts as the user's decision: the new bitmap is chosen and the dialog
// closes, as after a double click on it.
void SwapLibraryItemDialog::OnBrowseButton()
{
    if (!m_model->ImportBitmap())
        return;
    InitializeTree(m_model->Chosen());
    UpdateSelection(m_model->Chosen());
    TriggerCloseCallback();
}

namespace {

// Returns 1 when the dialog was accepted, 2 when it closed any other way and 0 when it could not
// be launched. The dialog is destroyed before this returns, so the caller's model on the stack
// outlives it.
int RunSwapDialog(model::SwapLibraryItemModel& model, bool hideDuplicate, bool showBrowse, const char* titleKey)
{
    auto dialog = std::make_unique<SwapLibraryItemDialog>(&model, hideDuplicate, showBrowse);
    dialog->Launch(u"SwapLibraryItem", u"", titleKey);
    if (dialog->GetResponse() == 1)
        return 1;
    return dialog->GetLaunchError().empty() ? 2 : 0;
}

} // namespace

// The caller decides whether Duplicate is offered; the bitmap and video dialogs hide it, and only
// the bitmap one shows Browse.
int DoSwapSymbolIlskDialog(CSketchView* view, const std::vector<CPicObj*>& instances, bool hideDuplicate)
{
    model::SwapSymbolModel model(view, instances);
    return RunSwapDialog(model, hideDuplicate, false, nullptr);
}

int DoSwapBitmapIlskDialog(CSketchView* view, const std::vector<CPicObj*>& instances)
{
    model::SwapBitmapModel model(view, instances);
    const int answer = RunSwapDialog(model, true, true, "$$$/IDS_SWAP_BITMAP_TITLE=Swap Bitmap");
    // Browse may have imported a file: the instance is selected again.
    if (CPicObj* first = instances.empty() ? nullptr : instances.front())
        first->Select(true, false);
    return answer;
}

int DoSwapVideoStreamIlskDialog(CSketchView* view, CPicVideoStream* video)
{
    model::SwapVideoStreamModel model(view, video);
    return RunSwapDialog(model, true, false, "$$$/IDS_SWAP_VIDEO_TITLE=Swap Video");
}

} // namespace tarvel::dialogs
