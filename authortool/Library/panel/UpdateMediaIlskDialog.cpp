/*
 * Shows a modal list of library items and brings the checked ones up to date from their source
 * files. Rows and list entries are tied only by position: the rows stand for the entries that have
 * an item, in list order, and every loop here counts them the same way. The update button copies
 * the checks into the entries, then the update works from the entries and writes each outcome back
 * to its row's state. A replaced symbol leaves other entries pointing at the old page, so the
 * entries are looked up again by identifier after each symbol and once more at the end.
 */
#include "Library/panel/UpdateMediaIlskDialog.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocViewWrapper.h"
#include "AppFramework/SymbolUpdate.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItemSourceInfo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "SketchView/SketchView.h"
#include "Utility/CStringZ.h"
#include "Utility/PathUtilities.h"
#include "nubraui/controls/Controls.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

UpdateMediaIlskDialogModel::~UpdateMediaIlskDialogModel()
{
    // The tree holds these same pointers, so it must have let go of them by now; the dialog's
    // destructor empties it for that reason.
    for (MediaConstItem* row : rows)
        delete row;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using model::MediaConstItem;
using namespace nubraui::controls;

namespace {

CString NameOf(CLibraryItem* item)
{
    // The getter fills an output string; the item must not be null, which callers check on the
    // entry first.
    CString name;
    item->GetNameForLibrary(name);
    return name;
}

CString SourceOf(CLibraryItem* item)
{
    CString path;
    item->GetSourceFilePath(path);
    return path;
}

bool InTrash(const CLibraryItem* item) { return item->GetParentID() == kTrashFolderID; }

// The list's entries from head to tail (a null pointer is no entry).
std::vector<std::reference_wrapper<CUpdateListObj>> Entries(CUpdateList& list)
{
    // References, not copies: what a loop sets on an entry lands in the caller's list. GetNext
    // also moves the position on, so a null entry is passed over without stalling the walk.
    std::vector<std::reference_wrapper<CUpdateListObj>> entries;
    for (POSITION at = list.GetHeadPosition(); at;)
        if (CUpdateListObj* entry = list.GetNext(at))
            entries.emplace_back(*entry);
    return entries;
}

} // namespace

const char* UpdateMediaItemTreeController::IconName(uint32_t state)
{
    // Any value outside the three named states, kNotToUpdate among them, shows the unchecked box.
    switch (state) {
    case MediaConstItem::kToUpdate: return "CheckboxOn";
    case MediaConstItem::kUpdated: return "Checkmark";
    case MediaConstItem::kFailed: return "Questionmark";
    default: return "CheckboxOff";
    }
}

nubraui::drawbot::BufferImageP UpdateMediaItemTreeController::GetPngForTreeItem(controls::ItemTreeNode* item,
                                                                                 unsigned column)
{
    auto* row = dynamic_cast<MediaConstItem*>(item);
    // A node of another type, or any column but the first, gets no icon.
    if (!row || column != 0)
        return nullptr;
    return controls::GetTreeIcon(IconName(row->state));
}

UpdateMediaIlskDialog::~UpdateMediaIlskDialog()
{
    // The rows go before the items they show; the tree forgets the
    // controller, which goes with the dialog.
    if (m_tree) {
        // The callback captures this dialog and the tree is shared, so it is cleared first; a tree
        // that lives longer then has nothing to call back into.
        m_tree->SetRowPressedCallback(nullptr);
        m_tree->EmptyTree();
        m_tree->InitTree(nullptr, true, false, false, false, false, 0);
    }
}

void UpdateMediaIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::TreeAdapterFactory;
}

void UpdateMediaIlskDialog::InitControls()
{
    m_status = GetNode<UI_StaticText>("UI_STATUS_TEXT");
    m_ok = GetNode<UI_View>("UI_OK");
    m_update = GetNode<UI_View>("UI_UPDATE_BUTTON");
    m_tree = GetNode<controls::ItemTree>("UI_ITEM_TREE");
    if (!m_tree)
        return;
    // The tree gets a raw pointer; the dialog keeps the controller alive until its destructor
    // hands the tree a null one.
    m_controller = std::make_unique<UpdateMediaItemTreeController>(this);
    m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
    m_tree->SetNumberOfColumns(2);
    m_tree->SetColumnWidth(0, 140);
    m_tree->SetColumnWidth(1, 280);
    m_tree->SetRowPressedCallback(
        [this](controls::ItemTreeNode* row, uint32_t column) { OnRowSingleClickDown(row, column); });
    if (UI_MultiColumnTreeHeaderRow* header = m_tree->CreateHeaderRow()) {
        // The list keeps the order it was given: no sort direction in the titles.
        header->ShowSortIndicator(false);
        CStringZ title;
        title.LoadString("$$$/IDS_UPDATEPATH=Label");
        header->SetColumnTitle(header->GetColumnAt(0), title.Str());
        title.LoadString("$$$/IDS_UPDATELABEL=Path");
        header->SetColumnTitle(header->GetColumnAt(1), title.Str());
    }
    // Comes last because it fills the columns set up above and writes to the status text. Without
    // a tree it is not reached, so there are no rows and the update button then finds nothing
    // checked.
    InitMediaList();
}

void UpdateMediaIlskDialog::ConnectControls()
{
    // The cast gives null when the layout has no such node or it is not an interactive control;
    // the button is then left without a handler.
    if (auto* button = dynamic_cast<UI_InteractiveControlView*>(m_update.get()))
        button->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnUpdateMediaButton(); });
}

void UpdateMediaIlskDialog::ShowStatus()
{
    if (m_status)
        utils::SetStringValue(*m_status, m_model->statusText);
}

void UpdateMediaIlskDialog::InitMediaList()
{
    if (!m_model->list)
        return;
    int entries = 0;
    for (const CUpdateListObj& entry : Entries(*m_model->list)) {
        ++entries;
        // The row belongs to the model from here on and starts checked or unchecked as the entry's
        // flag says.
        if (entry.item)
            m_model->rows.push_back(new MediaConstItem(NameOf(entry.item), SourceOf(entry.item),
                                                       entry.update ? MediaConstItem::kToUpdate
                                                                    : MediaConstItem::kNotToUpdate));
    }
    AddItemsToTree(m_model->rows);
    CStringZ status;
    // The first number is the count of rows, the second that of all entries: five entries, one of
    // them without an item, read as 4 of 5.
    status.ReplaceInString("$$$/UpdateMedia/Label/Status/NeedUpdate=@0 of @1 items need to be updated.",
                           static_cast<int>(m_model->rows.size()), entries);
    m_model->statusText = status;
    ShowStatus();
}

void UpdateMediaIlskDialog::AddItemsToTree(const std::vector<MediaConstItem*>& rows)
{
    if (!m_tree)
        return;
    m_tree->EmptyTree();
    // The path column is at least 420 wide and grows to the longest path plus 20: a path measuring
    // 500 gives 520, one measuring 300 leaves 420. This replaces the width set when the tree was
    // created.
    float width = 420;
    for (MediaConstItem* row : rows) {
        m_tree->AddOneItem(row, nullptr);
        width = std::max(width, m_tree->MeasureCellString(nullptr, row->path.Str()) + 20);
    }
    m_tree->SetColumnWidth(1, width);
    m_tree->SortTree();
}

void UpdateMediaIlskDialog::OnRowSingleClickDown(controls::ItemTreeNode* node, uint32_t column)
{
    auto* row = dynamic_cast<MediaConstItem*>(node);
    if (!row || column != 0)
        return;
    // An updated row takes two presses to be checked again: the first makes it kNotToUpdate, the
    // second kToUpdate. kFailed matches neither branch.
    if (row->state == MediaConstItem::kToUpdate || row->state == MediaConstItem::kUpdated)
        row->state = MediaConstItem::kNotToUpdate;
    else if (row->state == MediaConstItem::kNotToUpdate)
        row->state = MediaConstItem::kToUpdate;
    if (m_tree)
        m_tree->Redraw();
}

void UpdateMediaIlskDialog::OnUpdateMediaButton()
{
    if (!m_model->list)
        return;
    // Rows are made for the entries with an item, in list order.
    size_t row = 0;
    for (CUpdateListObj& entry : Entries(*m_model->list)) {
        if (!entry.item) {
            entry.update = false;
            continue;
        }
        // Only kToUpdate counts as checked, so a second press of the button passes over rows
        // already updated or failed. An entry beyond the last row counts as unchecked.
        entry.update = row < m_model->rows.size() && m_model->rows[row]->state == MediaConstItem::kToUpdate;
        ++row;
    }
    UpdateMedia();
    if (m_tree)
        m_tree->Redraw();
}

void UpdateMediaIlskDialog::UpdateMedia()
{
    // A model without a document takes the active view's and keeps it, since RebuildItemList reads
    // the document from the model too.
    if (!m_model->GetDocument())
        if (kestopro::Application* app = kestopro::Application::Get())
            if (CSketchView* view = app->GetActiveSketchView())
                m_model->SetDocument(view->GetDocument());
    CSketchDoc* doc = m_model->GetDocument();
    if (!doc || !m_model->list)
        return;
    const CString base = doc->GetPathName();
    int attempted = 0;
    int updated = 0;
    std::unique_ptr<CSketchDocViewWrapper> source;
    CString sourcePath;
    // Leaves both the wrapper and its path empty, so the next symbol opens its source anew; with
    // nothing open it changes nothing that matters.
    const auto closeSource = [&] {
        if (source)
            source->closeTempDoc();
        source.reset();
        sourcePath = CString();
    };
    // What each item became in this run (null: it failed), by the item and
    // by what it became: an item listed again is not brought up to date a
    // second time (a symbol's replaced page would be replaced again, its
    // content once more kept in the trash), its row shares the outcome.
    std::map<const CLibraryItem*, CLibraryItem*> outcome;
    size_t rowIndex = 0;
    for (CUpdateListObj& entry : Entries(*m_model->list)) {
        if (!entry.item)
            continue;
        MediaConstItem* row = rowIndex < m_model->rows.size() ? m_model->rows[rowIndex] : nullptr;
        // Must advance before any later continue, or the following entries would write to the
        // wrong rows. With entries A, one without an item, and B, A has row 0 and B row 1.
        ++rowIndex;
        if (!entry.update)
            continue;
        if (const auto done = outcome.find(entry.item); done != outcome.end()) {
            // A repeat still counts: one bitmap listed twice and read once successfully reports 2
            // of 2.
            ++attempted;
            if (done->second) {
                entry.item = done->second;
                ++updated;
            }
            if (row)
                row->state = done->second ? MediaConstItem::kUpdated : MediaConstItem::kFailed;
            continue;
        }
        if (auto* symbol = entry.item->IsLibraryDocumentPage() ? dynamic_cast<CDocumentPage*>(entry.item) : nullptr) {
            CString full;
            CreateFullPath(&full, base, SourceOf(symbol));
            // Symbols from one source document open it once.
            if (!source || !(sourcePath == full)) {
                closeSource();
                source = std::make_unique<CSketchDocViewWrapper>(full, 1, false);
                // A wrapper without a document is dropped at once, so a non-null source below
                // means an open document. The path stays empty after a failure, and the next
                // symbol from that file tries to open it again.
                if (source->GetDocument())
                    sourcePath = full;
                else
                    closeSource();
            }
            CDocumentPage* made = source ? UpdateSymbolFromDoc(source->GetDocument(), symbol) : nullptr;
            outcome[symbol] = made;
            // Later entries may still hold the old page or may already have been pointed at the
            // new one by the rebuild below, so both are keys to the same outcome.
            if (made)
                outcome[made] = made;
            RebuildItemList(false);
            if (made) {
                // Set here as well because the rebuild leaves an entry alone when its item is in
                // the trash or when two symbols share its source.
                entry.item = made;
                if (row)
                    row->state = MediaConstItem::kUpdated;
                ++updated;
            } else if (row) {
                row->state = MediaConstItem::kFailed;
            }
            ++attempted;
        } else if (auto* media = entry.item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(entry.item) : nullptr) {
            // Other media (video) is neither read again nor counted; its
            // library still hears of it, as of every media row.
            if (media->IsMediaBits() || media->IsMediaSound()) {
                // Media is read into the same element, so the entry keeps its pointer and only the
                // row's texts need renewing. A bitmap read well, a sound that fails and a video,
                // all checked, report 1 of 2, and the video's row stays checked.
                const bool read = CSketchView::UpdateLibraryMediaFromSource(media, base);
                outcome[media] = read ? media : nullptr;
                if (read) {
                    if (row) {
                        row->name = NameOf(media);
                        row->path = SourceOf(media);
                        row->state = MediaConstItem::kUpdated;
                    }
                    ++updated;
                } else if (row) {
                    row->state = MediaConstItem::kFailed;
                }
                ++attempted;
            }
            if (CLibraryController* controller = LibraryOf(*doc).GetLibraryController())
                controller->ItemChanged(media, true, false);
        }
    }
    // Row texts of replaced symbols are renewed only in this last pass; the passes inside the loop
    // just repoint entries.
    RebuildItemList(true);
    closeSource();
    if (updated)
        DocumentOf(*doc).SetModifiedFlag(true);
    CStringZ status;
    status.ReplaceInString("$$$/UpdateMedia/Label/Status/Updated=@0 of @1  items updated.", updated, attempted);
    m_model->statusText = status;
    ShowStatus();
}

void UpdateMediaIlskDialog::RebuildItemList(bool refreshTexts)
{
    CSketchDoc* doc = m_model->GetDocument();
    if (!doc || !m_model->list)
        return;
    size_t rowIndex = 0;
    for (CUpdateListObj& entry : Entries(*m_model->list)) {
        if (!entry.item)
            continue;
        MediaConstItem* row = rowIndex < m_model->rows.size() ? m_model->rows[rowIndex] : nullptr;
        ++rowIndex;
        if (InTrash(entry.item))
            continue;
        CLibraryItem* found = nullptr;
        int symbols = 0;
        // The walk goes on past the first match because a second one changes the result. Symbols
        // match by the identifier in their linkage's source info, media by their own, and media is
        // searched only when no symbol matched.
        for (CDocumentPage* symbol = doc->GetFirstSymbol(); symbol; symbol = symbol->GetNextPage()) {
            if (InTrash(symbol))
                continue;
            const CLinkageProps* linkage = symbol->GetLinkageProps();
            if (linkage && linkage->GetSourceInfo() && linkage->GetSourceInfo()->GetID() == entry.id) {
                if (!found)
                    found = symbol;
                ++symbols;
            }
        }
        // Two symbols of one source: which one the entry meant is unknown,
        // so it is left as it is; the later entries are still looked up.
        if (symbols > 1)
            continue;
        if (!found)
            for (CMediaElem* media = MediaDocument::GetFirstMedia(doc); media && !found; media = media->nextMedia)
                if (!InTrash(media) && media->GetID() == entry.id)
                    found = media;
        // With no match the entry keeps its item and the row its texts.
        if (!found)
            continue;
        entry.item = found;
        if (refreshTexts && row) {
            row->name = NameOf(found);
            row->path = SourceOf(found);
        }
    }
}

void DoUpdateMediaIlskDialog(CSketchDoc* doc, CUpdateList* list, CString& status)
{
    auto model = std::make_unique<model::UpdateMediaIlskDialogModel>(doc, list, status);
    model->Initialize();
    auto dialog = std::make_unique<UpdateMediaIlskDialog>(model.get());
    dialog->Launch(u"UpdateMedia", u"", nullptr);
    // The dialog goes before the model: its destructor empties the tree, which still holds rows
    // that the model deletes.
    dialog.reset();
    model.reset();
}

} // namespace tarvel::dialogs
