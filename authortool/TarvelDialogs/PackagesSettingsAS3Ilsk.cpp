/*
 * Runs the ActionScript 3.0 settings dialog, from the menu command through its tabs to saving the
 * publish settings. Three pages, for source paths, library paths and configuration constants,
 * share one model: their trees show rows that the model owns, and their handlers change the model,
 * refill the tree and then refresh the buttons. InitControls has to come before ConnectControls,
 * because it creates the pages. The library page also carries the open state of its entries across
 * each rebuild. On closing, the pages go first, then the dialog, then the model, since each holds
 * plain pointers to the next.
 */
#include "TarvelDialogs/PackagesSettingsAS3Ilsk.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "ASCompiler/PlayerClasses.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/OwnControlAdapter.h"
#include "Publish/PubSwfProperties.h"
#include "Dialogs/CreateClassDialog.h"
#include "TarvelDialogs/LibraryPathItemIlskDialog.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "minizip/ZipArchive.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "Application/Application.h"
#include "Application/CommandBinding.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;
using model::LibPathItem;
using model::SourcePathItem;

namespace {

// The text after the equals sign is the default path. It stands in whenever the user leaves the
// preloader path empty.
constexpr char kDefaultPreloaderKey[] =
    "$$$/private/PublishPropererties/SWF/AS3/DefaultRSLLoaderSWFPath=$(AppConfig)/ActionScript 3.0/rsls/"
    "loader_animation.swf";
constexpr int kFocusReason = 2;

// Builds the number field for the export frame. The limits of one billion either way lie inside
// the range of int32_t, to which OnFrameEdit converts the number.
nubraardwynilsk::ClientWidgetAdapterP NumberFactory(const corvane::dictionary_t& parameters,
                                                    const nubraardwynilsk::WidgetNode& node,
                                                    const nubraardwynilsk::FactoryToken&)
{
    auto field = std::make_shared<UI_HotTextNumber>(0);
    field->SetNodeID(node.name);
    field->SetMinimum(-1e9);
    field->SetMaximum(1e9);
    return std::make_shared<custom_controls::ViewAdapter>(field, parameters);
}

// A control missing from the dialog arrives as null and is skipped, so the pages can update their
// buttons without testing each one.
void Enable(UI_View* control, bool on)
{
    if (control)
        utils::EnableCtrl(*control, on);
}

void SetImage(const std::shared_ptr<UI_PictureButton>& button, int type)
{
    // Just the Kesto kind of button can take these images; any other kind, or a null button, is
    // left as it is.
    if (auto* kesto = dynamic_cast<tarvel::UI_PictureButton_Kesto*>(button.get()))
        kesto->SetPictureButtonImage(model::GetImageName(type), kestopro::kIconMd);
}

void WantFocus(std::initializer_list<UI_View*> controls)
{
    for (UI_View* control : controls)
        if (control)
            control->SetWantsKeyboardFocus(true);
}

// The change message itself is dropped, so handlers take no argument and read the new value from
// the control. A missing control is simply not connected.
template <class Control>
void Connect(const std::shared_ptr<Control>& control, std::function<void()> handler)
{
    if (control)
        control->NotifyWhenChanged([handler = std::move(handler)](UI_ControlChangedMessage*) { handler(); });
}

// Gives -1 both for no row and for a row that is not in the list. Rows are compared by address and
// not read, so the result tells safely whether a remembered selection is still listed.
template <class Row>
int IndexOf(const std::vector<Row*>& list, const Row* row)
{
    auto it = std::find(list.begin(), list.end(), row);
    return row && it != list.end() ? static_cast<int>(it - list.begin()) : -1;
}

void FocusTree(const std::shared_ptr<controls::ItemTree>& tree)
{
    if (tree)
        tree->UI_GainKeyboardFocus(kFocusReason);
}

// Folder choice inside the dialog: its window is disabled meanwhile, and
// gets the focus back afterwards.
bool ChooseFolder(PackagesSettingsAS3Ilsk* dialog, const char* promptKey, const CString& start, CString& chosen)
{
    UI_DialogP window = dialog ? dialog->GetParentDialog() : nullptr;
    if (window)
        window->SetEnabled(false);
    // The outcome is kept in a variable so that the window is enabled again after a cancelled
    // choice too.
    const bool ok = utils::BrowseForFolder(window.get(), "$$$/IDS_PKG_PATH_TITILE=Browse For Folder", promptKey, start,
                                           chosen);
    if (window) {
        window->SetEnabled(true);
        window->UI_GainKeyboardFocus(kFocusReason);
    }
    return ok;
}

CString Localised(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

// Tells the rows that stand for a whole library path entry from the detail rows below them.
// Deleting, moving and replacing a path work on such entry rows; null is none.
bool IsEntryRow(const LibPathItem* row)
{
    return row && (row->mType == model::kAS3ItemFolder || row->mType == model::kAS3ItemSWC ||
                   row->mType == model::kAS3ItemXVE);
}

} // namespace

// A replaceable text measure shared by all pages. It is empty until someone sets it, and then
// takes precedence over the tree's own measuring.
CellMeasure& AS3SettingsCellMeasure()
{
    static CellMeasure measure;
    return measure;
}

float MeasureAS3Cell(controls::ItemTree* tree, const std::u16string& text)
{
    if (AS3SettingsCellMeasure())
        return AS3SettingsCellMeasure()(text);
    // Without a tree the width is 0, so the callers' minimum column widths take effect.
    return tree ? tree->MeasureCellString(nullptr, text) : 0.0f;
}

// Looks at the first bytes of library.swf inside the SWC, which is a zip archive. A movie that
// begins with "ZWS" is LZMA-compressed; other movies begin with "FWS" or "CWS" and pass at the
// first letter.
ChosenSWC CheckChosenSWC(const CString& path)
{
    CZipFile zip;
    // A file that does not open as a zip archive is accepted here, as are an archive without
    // library.swf and an empty movie. This check singles out one kind of movie and does not prove
    // that a file is a usable SWC.
    if (!zip.Open(path))
        return ChosenSWC::kAccepted;
    std::string head;
    // The signature's bytes; nothing more is inflated.
    if (!zip.UnzipPrefix(CString(u"library.swf"), kChosenSWCSignatureBytes, head) || head.empty() || head[0] != 'Z')
        return ChosenSWC::kAccepted;
    // By now the first byte is a Z, so anything but the full "ZWS" is taken for damage; a movie
    // cut off after "ZW" is one such case.
    return head == "ZWS" ? ChosenSWC::kLZMACompressed : ChosenSWC::kDamaged;
}

// Returns true when the file must not be used, after telling the user why. An accepted file gives
// false without a message.
bool RefuseChosenSWC(const CString& path)
{
    switch (CheckChosenSWC(path)) {
    case ChosenSWC::kAccepted:
        return false;
    case ChosenSWC::kLZMACompressed:
        SketchUtilities::DisplayMessageBox(
            "$$$/LZMA_SWC_DISALLOWED=The selected SWC is LZMA-compressed, which is not allowed.", 0, false);
        return true;
    case ChosenSWC::kDamaged:
        SketchUtilities::DisplayMessageBox("$$$/DAMAGED_SWC_DISALLOWED=The selected SWC is damaged: its movie "
                                           "cannot be read.",
                                           0, false);
        return true;
    }
    // The named results have returned above; this refuses any other value and gives the function a
    // result on every path.
    return true;
}

// For "/lib/ui/Button.swc" the folder is "/lib/ui", the name "Button" and the extension "swc".
// Each output may be null when it is not wanted. Without a slash the folder is empty, and without
// a dot the extension is empty.
void SplitLongPath(const CString& path, CString* folder, CString* name, CString* extension)
{
    const std::u16string& text = path.Str();
    const size_t slash = text.find_last_of(u"/\\");
    // The file part is copied before any output is written, because a caller may pass the same
    // string as path and folder; OnLibPathOpenFolderBtn does.
    const std::u16string file = slash == std::u16string::npos ? text : text.substr(slash + 1);
    if (folder)
        *folder = slash == std::u16string::npos ? CString() : CString(text.substr(0, slash).c_str());
    // The dot is looked for in the file part alone, so a dot in a folder name does not count. The
    // last one decides: "a.b.swc" has the name "a.b".
    const size_t dot = file.find_last_of(u'.');
    if (name)
        *name = CString((dot == std::u16string::npos ? file : file.substr(0, dot)).c_str());
    if (extension)
        *extension = dot == std::u16string::npos ? CString() : CString(file.substr(dot + 1).c_str());
}

// ---------------------------------------------------------------------------
// Source path tab

PackagesSettingsPropPage::PackagesSettingsPropPage(model::PackagesSettingsAS3IlskModel* model,
                                                   PackagesSettingsAS3Ilsk* dialog)
    : m_model(model), m_dialog(dialog)
{
}

// The tree can outlive the page, while the controller dies with it. The tree is therefore emptied
// and given a null controller here, so that it calls neither the controller nor the page
// afterwards.
PackagesSettingsPropPage::~PackagesSettingsPropPage()
{
    if (m_tree) {
        m_tree->EmptyTree();
        m_tree->InitTree(nullptr, true, true, false, false, false, 0);
    }
}

void PackagesSettingsPropPage::InitControls()
{
    m_plus = m_dialog->GetNode<UI_PictureButton>("UI_SP_PLUS");
    m_minus = m_dialog->GetNode<UI_PictureButton>("UI_SP_MINUS");
    m_folder = m_dialog->GetNode<UI_PictureButton>("UI_SP_LIBFODER");
    m_up = m_dialog->GetNode<UI_PictureButton>("UI_SP_UP");
    m_down = m_dialog->GetNode<UI_PictureButton>("UI_SP_DOWN");
    m_tree = m_dialog->GetNode<controls::ItemTree>("UI_ITEM_TREE");
    WantFocus({m_plus.get(), m_minus.get(), m_folder.get(), m_up.get(), m_down.get()});
    SetImage(m_folder, model::kAS3ItemFolder);
    SetImage(m_up, model::kAS3ItemUp);
    SetImage(m_down, model::kAS3ItemDown);
    if (m_model && m_tree) {
        // Created before InitTree, which takes it as a plain pointer; the page keeps the
        // ownership.
        m_controller = std::make_unique<SourcePathTreeController>(this);
        m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
        m_controller->m_iconName = u"FolderOpen";
        m_tree->SetSupportInlineEdit(true);
        m_tree->SetWantsKeyboardFocus(true);
        // The list is rebuilt from the stored entries, so rows left from before are deleted. The
        // selection is cleared with them, since it may point to one of those rows.
        for (SourcePathItem* row : m_model->m_sourcePathList)
            delete row;
        m_model->m_sourcePathList.clear();
        m_model->m_selSourcePathItem = nullptr;
        m_model->AddSourcePathEntries();
        PopulateSrcPathTree();
    }
    UpdateButtons();
}

void PackagesSettingsPropPage::ConnectControls()
{
    Connect(m_plus, [this] { OnSourcePathAddBtn(); });
    Connect(m_minus, [this] { OnSourcePathMinusBtn(); });
    Connect(m_folder, [this] { OnSourcePathOpenFolderBtn(); });
    Connect(m_up, [this] { OnSourcePathUpBtn(); });
    Connect(m_down, [this] { OnSourcePathDownBtn(); });
}

// Needs both the tree and the model, which its caller has tested. The column is as wide as the
// widest text plus 40, and at least 350: a text 400 wide gives 440, one 200 wide leaves 350.
void PackagesSettingsPropPage::AddSourcePathTreeItems(const std::vector<SourcePathItem*>& entries)
{
    float width = 350;
    for (SourcePathItem* entry : entries) {
        m_tree->AddOneItem(entry, nullptr);
        width = std::max(width, MeasureAS3Cell(m_tree.get(), entry->mLabel.Str()) + 40);
    }
    m_model->m_sourcePathColumnWidth = width;
}

// The rows are never sorted: the tree sorts a list without a header by
// name, and the entries must show in the stored order that up and down
// change.
void PackagesSettingsPropPage::PopulateSrcPathTree()
{
    if (!m_model || !m_tree)
        return;
    // Emptying first prevents a row from appearing twice. The selection lives in the model, so it
    // is shown again once the tree is refilled.
    m_tree->EmptyTree();
    AddSourcePathTreeItems(m_model->m_sourcePathList);
    m_tree->SetColumnWidth(0, m_model->m_sourcePathColumnWidth);
    if (m_model->m_selSourcePathItem)
        m_tree->SelectAndRevealRow(m_model->m_selSourcePathItem);
}

// Works on the position of the selected entry. With three entries and the first selected, minus
// and down are on and up is off; with no selection the position is -1 and all three are off.
void PackagesSettingsPropPage::UpdateButtons()
{
    if (!m_model)
        return;
    const auto& list = m_model->m_sourcePathList;
    const int index = IndexOf(list, m_model->m_selSourcePathItem);
    Enable(m_minus.get(), index >= 0 && !list.empty());
    Enable(m_up.get(), index > 0);
    Enable(m_down.get(), index >= 0 && index + 1 < static_cast<int>(list.size()));
}

void PackagesSettingsPropPage::HandleSingleClick(controls::ItemTreeNode* node)
{
    // A null node keeps the earlier selection, and a node of another class clears it.
    if (node && m_model)
        m_model->m_selSourcePathItem = dynamic_cast<SourcePathItem*>(node);
    UpdateButtons();
}

void PackagesSettingsPropPage::HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned)
{
    if (!node || !m_model || !m_model->m_selSourcePathItem)
        return;
    // The text goes to the selected entry and not to the node. OnSourcePathAddBtn therefore
    // selects its new entry before it opens the editor.
    m_model->m_selSourcePathItem->mLabel = text;
    PopulateSrcPathTree();
    if (auto* row = dynamic_cast<SourcePathItem*>(node))
        m_model->m_selSourcePathItem = row;
    UpdateButtons();
}

void PackagesSettingsPropPage::OnSourcePathAddBtn()
{
    if (!m_model)
        return;
    m_model->AddSourcePathItem(CString());
    // The new entry is taken from the end of the list, so AddSourcePathItem has to append.
    SourcePathItem* added = m_model->m_sourcePathList.back();
    if (!m_tree) {
        m_model->m_selSourcePathItem = added;
        UpdateButtons();
        return;
    }
    m_tree->AddOneItem(added, nullptr);
    // One row is added without refilling the tree, but the width is worked out over the whole
    // list, since it must still fit the longest of the older entries.
    float width = 350;
    for (SourcePathItem* entry : m_model->m_sourcePathList)
        width = std::max(width, MeasureAS3Cell(m_tree.get(), entry->mLabel.Str()) + 40);
    m_model->m_sourcePathColumnWidth = width;
    m_tree->SetColumnWidth(0, width);
    m_tree->SelectAndRevealRow(added);
    m_model->m_selSourcePathItem = added;
    UpdateButtons();
    // Comes last: by now the entry is in the tree, revealed and selected, which the editor and
    // HandleEditItem rely on.
    m_tree->EditItem(m_tree->GetRow(added), 0, false);
}

void PackagesSettingsPropPage::OnSourcePathMinusBtn()
{
    // The model removes the selected entry and reports whether it did. If not, tree, focus and
    // buttons stay as they are.
    if (!m_model || !m_model->DeleteSourcePathItem())
        return;
    PopulateSrcPathTree();
    FocusTree(m_tree);
    UpdateButtons();
}

void PackagesSettingsPropPage::OnSourcePathOpenFolderBtn()
{
    if (!m_model)
        return;
    const CString start = m_model->m_selSourcePathItem ? m_model->m_selSourcePathItem->mLabel : CString();
    CString chosen;
    if (ChooseFolder(m_dialog,
                     "$$$/IDS_PKG_PATH_LOAD=Select the path that contains the class definition .as files you wish to "
                     "import:",
                     start, chosen)) {
        // With an entry selected the chosen folder replaces its path; without one the folder
        // becomes a new entry, which is then selected. A cancelled choice changes nothing but
        // still returns the focus to the tree.
        if (m_model->m_selSourcePathItem) {
            m_model->m_selSourcePathItem->mLabel = chosen;
        } else {
            m_model->AddSourcePathItem(chosen);
            m_model->m_selSourcePathItem = m_model->m_sourcePathList.back();
        }
        PopulateSrcPathTree();
        UpdateButtons();
    }
    FocusTree(m_tree);
}

void PackagesSettingsPropPage::OnSourcePathUpBtn()
{
    if (!m_model)
        return;
    auto& list = m_model->m_sourcePathList;
    const int index = IndexOf(list, m_model->m_selSourcePathItem);
    // This covers both no selection, -1, and the first entry, 0, which has nothing above it to
    // change places with.
    if (index <= 0)
        return;
    // The pointers change places and the rows themselves stay put in memory, so the selection
    // still points to the moved entry and the buttons follow its new position.
    std::swap(list[index], list[index - 1]);
    PopulateSrcPathTree();
    UpdateButtons();
    FocusTree(m_tree);
}

void PackagesSettingsPropPage::OnSourcePathDownBtn()
{
    if (!m_model)
        return;
    auto& list = m_model->m_sourcePathList;
    const int index = IndexOf(list, m_model->m_selSourcePathItem);
    // The last entry has no neighbour below. This test also keeps the swap inside the list when
    // the selection is gone or the list is empty.
    if (index < 0 || index + 1 >= static_cast<int>(list.size()))
        return;
    std::swap(list[index], list[index + 1]);
    PopulateSrcPathTree();
    UpdateButtons();
    if (m_tree)
        m_tree->SelectAndRevealRow(m_model->m_selSourcePathItem);
    FocusTree(m_tree);
}

// ---------------------------------------------------------------------------
// Library path tab

LibPathPropPage::ItemDialogRunner& LibPathPropPage::GetItemDialogRunner()
{
    // Empty until set. When it holds a function, OnLibPathOption calls that in place of the item
    // dialog.
    static ItemDialogRunner runner;
    return runner;
}

LibPathPropPage::LibPathPropPage(model::PackagesSettingsAS3IlskModel* model, PackagesSettingsAS3Ilsk* dialog)
    : m_model(model), m_dialog(dialog)
{
}

LibPathPropPage::~LibPathPropPage()
{
    // As on the source path tab, the tree must let go of the rows and of the controller, which
    // belongs to this page and is destroyed with it.
    if (m_tree) {
        m_tree->EmptyTree();
        m_tree->InitTree(nullptr, true, true, false, false, false, 0);
    }
}

void LibPathPropPage::InitControls()
{
    m_info = m_dialog->GetNode<UI_PictureButton>("UI_LP_INFO");
    m_add = m_dialog->GetNode<UI_PictureButton>("UI_LP_ADD");
    m_minus = m_dialog->GetNode<UI_PictureButton>("UI_LP_MINUS");
    m_swc = m_dialog->GetNode<UI_PictureButton>("UI_LP_SWC");
    m_xve = m_dialog->GetNode<UI_PictureButton>("UI_LP_XVE");
    m_folder = m_dialog->GetNode<UI_PictureButton>("UI_LP_FOLDER");
    m_up = m_dialog->GetNode<UI_PictureButton>("UI_LP_UP");
    m_down = m_dialog->GetNode<UI_PictureButton>("UI_LP_DOWN");
    m_browse = m_dialog->GetNode<UI_PictureButton>("UI_LP_BROWSER");
    m_defaultLinkage = m_dialog->GetNode<UI_Popup>("UI_LP_DEFAULT");
    m_preMethod = m_dialog->GetNode<UI_Popup>("UI_LP_PREMETHOD");
    m_preSwf = m_dialog->GetNode<UI_TextEdit>("UI_LP_PRESWF");
    m_tree = m_dialog->GetNode<controls::ItemTree>("UI_ITEM_TREE1");
    WantFocus({m_info.get(), m_add.get(), m_minus.get(), m_swc.get(), m_xve.get(), m_folder.get(), m_up.get(),
               m_down.get(), m_browse.get()});
    SetImage(m_info, model::kAS3ItemInfo);
    SetImage(m_swc, model::kAS3ItemSWC);
    SetImage(m_xve, model::kAS3ItemXVE);
    SetImage(m_folder, model::kAS3ItemFolder);
    SetImage(m_up, model::kAS3ItemUp);
    SetImage(m_down, model::kAS3ItemDown);
    SetImage(m_browse, model::kAS3ItemBrowseFolder);
    if (m_tree && m_model) {
        m_controller = std::make_unique<LibPathTreeController>(this, m_tree.get());
        m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
        // The model first builds its rows from the library path entries, and the tree then shows
        // those same rows. The column width is known once they have been measured, so it is set
        // after that.
        m_model->AddLibPathEntries();
        AddLibPathTreeItems(m_model->m_libPathList);
        m_tree->SetColumnWidth(0, m_model->m_libPathColumnWidth);
        m_tree->CloseAllRows();
    }
    if (m_model) {
        // The popup's index is the stored value itself, here and for the preloader method, so the
        // order of the popup's items must match the stored numbers.
        if (m_defaultLinkage)
            utils::SetPopupIndex(*m_defaultLinkage, m_model->m_defaultLibraryLinkage);
        if (m_preMethod)
            utils::SetPopupIndex(*m_preMethod, m_model->m_rslPreloaderMethod);
        SetPreloaderField(m_model->m_rslPreloaderSWF);
    }
    UpdateControlState();
    // Follows the filling of the field above, since it may empty and disable that field again,
    // depending on the linkage and method just loaded.
    UpdateRSLSetState();
}

void LibPathPropPage::ConnectControls()
{
    Connect(m_info, [this] { OnLibPathInfoBtn(); });
    Connect(m_add, [this] { OnLibPathAddBtn(); });
    Connect(m_minus, [this] { OnLibPathMinusBtn(); });
    Connect(m_swc, [this] { OnLibPathOpenSwcBtn(); });
    Connect(m_xve, [this] { OnLibPathOpenXveBtn(); });
    Connect(m_folder, [this] { OnLibPathOpenFolderBtn(); });
    Connect(m_up, [this] { OnLibPathUpBtn(); });
    Connect(m_down, [this] { OnLibPathDownBtn(); });
    Connect(m_defaultLinkage, [this] { OnDefaultLinkageChanged(); });
    Connect(m_preMethod, [this] { OnPreloaderMethodChanged(); });
    Connect(m_preSwf, [this] { OnPreloaderSwfChanged(); });
    Connect(m_browse, [this] { OnBrowserBtn(); });
}

// Adds the rows below their parents, so in the list an entry has to stand before its detail rows.
void LibPathPropPage::AddLibPathTreeItems(const std::vector<LibPathItem*>& rows)
{
    float width = 330;
    for (LibPathItem* row : rows) {
        if (m_tree)
            m_tree->AddOneItem(row, row->mParent);
        const bool shallow = row->mType == model::kAS3ItemFolder || row->mType == model::kAS3ItemSWC;
        // The extra width is larger for the other row types: a detail text 300 wide asks for a
        // column of 400, a folder of the same width for 360. The column is at least 330 wide.
        const float indent = shallow ? 60 : 100;
        width = std::max(width, MeasureAS3Cell(m_tree.get(), row->mLabel.Str()) + indent);
    }
    m_model->m_libPathColumnWidth = width;
}

// Unsorted too: the entries' order is the library path's.
void LibPathPropPage::PopulateLibPathTree()
{
    // The model's rows are rebuilt from its entries before the tree is refilled. Callers put
    // GetOpenRowStatus before this and SetOpenRowStatus after it, because the refilled tree no
    // longer knows which entries were open.
    if (m_model) {
        m_model->AddLibPathEntries();
        if (m_tree) {
            m_tree->EmptyTree();
            AddLibPathTreeItems(m_model->m_libPathList);
            m_tree->SetColumnWidth(0, m_model->m_libPathColumnWidth);
            FocusTree(m_tree);
            if (m_model->m_selLibPathItem)
                m_tree->SelectAndRevealRow(m_model->m_selLibPathItem);
        }
    }
    UpdateControlState();
}

// Records one flag for each entry, in list order, and none for detail rows. With the rows A, a1,
// a2, B there are two flags, so a flag's index is the entry's number and not its row in the list.
void LibPathPropPage::GetOpenRowStatus()
{
    if (!m_model || !m_tree)
        return;
    m_model->m_libPathOpenRows.clear();
    for (LibPathItem* row : m_model->m_libPathList)
        if (!row->mParent)
            m_model->m_libPathOpenRows.push_back(m_tree->IsRowOpen(m_tree->GetRow(row)));
}

void LibPathPropPage::SetOpenRowStatus()
{
    if (!m_model || !m_tree)
        return;
    // Rows are added closed: open those whose flag says so, close the rest.
    for (size_t i = 0; i < m_model->m_libPathOpenRows.size(); ++i) {
        // Top-level rows were added in list order, so the row with this number belongs to the flag
        // with the same number. More flags than rows end the loop early.
        controls::ItemTree::Row* row = m_tree->GetTopLevelRow(static_cast<unsigned>(i));
        if (!row)
            break;
        if (m_model->m_libPathOpenRows[i])
            m_tree->OpenRow(row);
        else
            m_tree->CloseRow(row);
    }
}

// Decides from the selected row which buttons can act. It has to run after each change of the
// selection or of the order of entries.
void LibPathPropPage::UpdateControlState()
{
    if (!m_model)
        return;
    const LibPathItem* selected = m_model->m_selLibPathItem;
    const bool entry = IsEntryRow(selected);
    const int type = selected ? selected->mType : 0;
    // The types are compared as numbers, so every type from XVE through Error switches the button
    // off. A new row type falls inside or outside this span by its value.
    Enable(m_info.get(), selected && (type < model::kAS3ItemXVE || type > model::kAS3ItemError));
    Enable(m_minus.get(), entry && !m_model->m_libPathList.empty());
    // The three choosers work with no selection, when they add an entry, and with an entry
    // selected, when they replace its path. A detail row offers neither.
    const bool choose = !selected || entry;
    Enable(m_swc.get(), choose);
    Enable(m_xve.get(), choose);
    Enable(m_folder.get(), choose);
    // Detail rows are passed over when looking for neighbours. With the rows A, a1, B, b1 and B
    // selected, A clears first and no entry follows, so up is on and down is off.
    bool first = true, last = true;
    if (entry) {
        for (const LibPathItem* row : m_model->m_libPathList) {
            if (row->mParent)
                continue;
            if (row == selected)
                break;
            first = false;
        }
        // The scan starts just behind the selected row. A selection that is not listed gives -1,
        // and the scan then begins at 0.
        const int index = IndexOf(m_model->m_libPathList, selected);
        for (size_t i = static_cast<size_t>(index) + 1; i < m_model->m_libPathList.size(); ++i)
            if (!m_model->m_libPathList[i]->mParent) {
                last = false;
                break;
            }
    }
    Enable(m_up.get(), entry && !first);
    Enable(m_down.get(), entry && !last);
}

void LibPathPropPage::UpdateRSLSetState()
{
    if (!m_model)
        return;
    // The method counts just with linkage index 0, and the preloader path needs index 0 in both
    // popups.
    Enable(m_preMethod.get(), m_model->m_defaultLibraryLinkage == 0);
    EnablePreloaderSwf(m_model->m_defaultLibraryLinkage == 0 && m_model->m_rslPreloaderMethod == 0);
}

void LibPathPropPage::SetPreloaderField(const CString& text)
{
    if (!m_preSwf)
        return;
    // While this is set, OnPreloaderSwfChanged ignores the change. Without it, emptying the
    // disabled field would look like the user clearing the path, and the default would overwrite
    // the path kept in the model.
    m_settingField = true;
    utils::SetStringValue(*m_preSwf, text);
    m_settingField = false;
}

void LibPathPropPage::EnablePreloaderSwf(bool enable)
{
    Enable(m_preSwf.get(), enable);
    Enable(m_browse.get(), enable);
    if (!m_model)
        return;
    if (enable) {
        // The field is emptied while disabled; the model keeps the path the
        // user chose, which comes back (the default only when it is empty).
        if (m_model->m_rslPreloaderSWF.IsEmpty())
            m_model->m_rslPreloaderSWF = Localised(kDefaultPreloaderKey);
        SetPreloaderField(m_model->m_rslPreloaderSWF);
    } else {
        SetPreloaderField(CString());
    }
}

void LibPathPropPage::UpdateSelection(controls::ItemTreeNode* node)
{
    if (node && m_model)
        m_model->m_selLibPathItem = dynamic_cast<LibPathItem*>(node);
}

void LibPathPropPage::HandleSingleClick(controls::ItemTreeNode* node)
{
    if (!node)
        return;
    UpdateSelection(node);
    UpdateControlState();
}

// Entry rows are edited in place, while most detail rows open the options of their entry. The
// extension ID, supported target and error rows do nothing beyond being selected.
void LibPathPropPage::HandleDoubleClick(controls::ItemTreeNode* node, unsigned)
{
    if (!node || !m_model)
        return;
    UpdateSelection(node);
    UpdateControlState();
    auto* row = dynamic_cast<LibPathItem*>(node);
    if (!row)
        return;
    switch (row->mType) {
    case model::kAS3ItemSWC:
    case model::kAS3ItemXVE:
        // The editor starts from the label, so the label is first set to the entry's stored path,
        // which is the text to be edited.
        if (row->mLibPathInfo)
            row->mLabel = row->mLibPathInfo->swcPath;
        [[fallthrough]];
    case model::kAS3ItemFolder:
        if (m_tree) {
            // Editing in place is switched on for this one call alone. The tree starts without it,
            // so it is opened by a double click or the add button and not by a plain click.
            m_tree->SetSupportInlineEdit(true);
            m_tree->EditItem(m_tree->GetRow(row), 0, false);
            m_tree->SetSupportInlineEdit(false);
        }
        break;
    case model::kAS3ItemExtensionID:
    case model::kAS3ItemSupportedTarget:
    case model::kAS3ItemError: break;
    default: OnLibPathOption(); break;
    }
}

void LibPathPropPage::HandleEditItem(controls::ItemTreeNode*, const CString& text, unsigned)
{
    // The node is not used: the edited row was already made the selection when the editor was
    // opened. The open state is read first, while the old rows are still in the tree.
    GetOpenRowStatus();
    if (m_model)
        m_model->SetEntry(0, text);
    PopulateLibPathTree();
    SetOpenRowStatus();
}

void LibPathPropPage::OnLibPathOption()
{
    if (!m_model || !m_model->m_selLibPathItem)
        return;
    LibraryPathInfo* entry = m_model->m_selLibPathItem->mLibPathInfo;
    const int linkType = LibraryPathInfo::GetDefaultLinkTypeForPublishProfileValue(m_model->m_defaultLibraryLinkage);
    // The entry is edited in place by the dialog, or by the runner when one is set. The result
    // says whether anything changed, and without a change the tree need not be rebuilt.
    const bool changed = GetItemDialogRunner() ? GetItemDialogRunner()(entry, linkType)
                                               : DoLibraryPathItemIlskDialog(entry, linkType);
    if (changed) {
        GetOpenRowStatus();
        PopulateLibPathTree();
        SetOpenRowStatus();
    }
    FocusTree(m_tree);
}

void LibPathPropPage::OnLibPathAddBtn()
{
    if (!m_model)
        return;
    GetOpenRowStatus();
    m_model->AddEntry(CString());
    // The flags were read before the entry existed, so the new entry gets its own here, closed.
    // The number of flags then matches the number of entries again.
    m_model->m_libPathOpenRows.push_back(false);
    // The new entry's own row (its detail rows follow it).
    LibPathItem* added = nullptr;
    // Searches from the end for a row without a parent. The last such row is the new entry,
    // provided that AddEntry appends.
    for (auto it = m_model->m_libPathList.rbegin(); it != m_model->m_libPathList.rend(); ++it)
        if (!(*it)->mParent) {
            added = *it;
            break;
        }
    m_model->m_selLibPathItem = added;
    PopulateLibPathTree();
    SetOpenRowStatus();
    if (m_tree && added) {
        m_tree->SelectAndRevealRow(added);
        m_tree->SetSupportInlineEdit(true);
        m_tree->EditItem(m_tree->GetRow(added), 0, false);
        m_tree->SetSupportInlineEdit(false);
    }
}

void LibPathPropPage::OnLibPathMinusBtn()
{
    if (!m_model)
        return;
    const int index = IndexOf(m_model->m_libPathList, m_model->m_selLibPathItem);
    // Detail rows cannot be deleted on their own.
    if (index < 0 || !IsEntryRow(m_model->m_selLibPathItem))
        return;
    GetOpenRowStatus();
    // Turns the row's index into the entry's number. With the rows A, a1, B, b1, the entry B has
    // index 2 and number 1, so the second flag is erased. If that flag stayed, the entries behind
    // it would each take over the state of the one before.
    int entryIndex = 0;
    for (int i = 0; i < index; ++i)
        if (!m_model->m_libPathList[static_cast<size_t>(i)]->mParent)
            ++entryIndex;
    if (entryIndex < static_cast<int>(m_model->m_libPathOpenRows.size()))
        m_model->m_libPathOpenRows.erase(m_model->m_libPathOpenRows.begin() + entryIndex);
    // The model is given the index in the row list, not the entry's number worked out above.
    m_model->DeleteEntry(index);
    PopulateLibPathTree();
    SetOpenRowStatus();
    FocusTree(m_tree);
    UpdateControlState();
}

// Puts a chosen path into the selected entry or, without one, into a new entry that becomes the
// selection. The caller must have tested the model and read the open state already, because a new
// entry adds its flag to that list.
void LibPathPropPage::TakeChosenPath(const CString& path)
{
    if (IsEntryRow(m_model->m_selLibPathItem)) {
        m_model->SetEntry(0, path);
    } else {
        // The new entry's own row is expected where the list ended before; its detail rows come
        // behind it. The size test covers the case that nothing was added.
        const size_t before = m_model->m_libPathList.size();
        m_model->AddEntry(path);
        if (m_model->m_libPathList.size() > before)
            m_model->m_selLibPathItem = m_model->m_libPathList[before];
        m_model->m_libPathOpenRows.push_back(false);
    }
}

void LibPathPropPage::ChooseFile(bool swc)
{
    if (!m_model)
        return;
    CString folder;
    // The file dialog opens in the folder of the selected entry. For a new entry the folder stays
    // empty.
    if (IsEntryRow(m_model->m_selLibPathItem) && m_model->m_selLibPathItem->mLibPathInfo)
        SplitLongPath(m_model->m_selLibPathItem->mLibPathInfo->swcPath, &folder, nullptr, nullptr);
    nubraui::dialogs::FileDialogRequest request;
    request.title = Localised(swc ? "$$$/IDS_AS_SWC_TARGETPATH_TIP=Browse to SWC file"
                                  : "$$$/IDS_AS_XVE_TARGETPATH_TIP=Browse to a Native Extension (XVE) file")
                        .Str();
    request.filters.push_back({Localised(swc ? "$$$/IDS_FILETYPE_SWC=Kesto Component (*.swc)"
                                             : "$$$/IDS_FILETYPE_XVE=Vaylo Native Extension (*.xve)")
                                   .Str(),
                               Localised(swc ? "$$$/private/SELECT55/IDS_FILEEXT_SWC=swc"
                                             : "$$$/private/SELECT55/IDS_FILEEXT_XVE=xve")
                                   .Str()});
    request.initialFolder = folder.Str();
    GetOpenRowStatus();
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileOpenDialog(request);
    if (result.chosen && !result.paths.empty()) {
        const CString path(result.paths.front().c_str());
        // The movie check concerns SWC files; a native extension is taken as it is. A refused file
        // leaves the entries unchanged, and the user has been told the reason.
        if (!swc || !RefuseChosenSWC(path))
            TakeChosenPath(path);
    }
    // Runs after a cancelled or refused choice as well, so the open state read before the dialog
    // is put back in every case.
    PopulateLibPathTree();
    SetOpenRowStatus();
    if (UI_DialogP window = m_dialog->GetParentDialog())
        window->UI_GainKeyboardFocus(kFocusReason);
    FocusTree(m_tree);
}

void LibPathPropPage::OnLibPathOpenSwcBtn()
{
    ChooseFile(true);
}

void LibPathPropPage::OnLibPathOpenXveBtn()
{
    ChooseFile(false);
}

void LibPathPropPage::OnLibPathOpenFolderBtn()
{
    if (!m_model)
        return;
    CString start;
    LibPathItem* selected = m_model->m_selLibPathItem;
    if (selected && selected->mLibPathInfo) {
        // The stored path is the starting point. It may be relative or hold a macro, and the
        // folder dialog needs a real place, so it is resolved before use.
        start = selected->mLibPathInfo->swcPath;
        if (!start.IsEmpty() && start.GetAt(0) != u'/') {
            // Relative and macro paths start from the document's file.
            kestopro::Application* app = kestopro::Application::Get();
            CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
            const CString base = view && view->GetDocument() ? view->GetDocument()->GetPathName() : CString();
            start = SketchUtilities::ResolveConfigPath(start, base);
        }
        // A file entry starts the choice in the folder that contains the file, a folder entry in
        // the folder itself.
        if (!selected->mLibPathInfo->isFolder)
            SplitLongPath(start, &start, nullptr, nullptr);
    }
    CString chosen;
    if (ChooseFolder(m_dialog,
                     "$$$/IDS_LIB_PATH_FOLDER_CHOOSE=Select the path that contains the SWC files you wish to import:",
                     start, chosen)) {
        GetOpenRowStatus();
        TakeChosenPath(chosen);
        PopulateLibPathTree();
        SetOpenRowStatus();
    }
    FocusTree(m_tree);
}

void LibPathPropPage::OnLibPathUpBtn()
{
    if (!m_model || !IsEntryRow(m_model->m_selLibPathItem))
        return;
    GetOpenRowStatus();
    // Counts the entries up to and including the selected one, which gives its number among the
    // flags, starting at 0.
    int entryIndex = -1;
    for (LibPathItem* row : m_model->m_libPathList) {
        if (!row->mParent)
            ++entryIndex;
        if (row == m_model->m_selLibPathItem)
            break;
    }
    auto& open = m_model->m_libPathOpenRows;
    // The flags must make the same move as the entries. If A is open, B is closed and B moves up,
    // the flags 1, 0 become 0, 1, and A is still open in its new place. The first entry has no
    // neighbour above, so its flag stays.
    if (entryIndex > 0 && entryIndex < static_cast<int>(open.size())) {
        const bool moved = open[static_cast<size_t>(entryIndex)];
        open[static_cast<size_t>(entryIndex)] = open[static_cast<size_t>(entryIndex) - 1];
        open[static_cast<size_t>(entryIndex) - 1] = moved;
    }
    m_model->MoveUpEntry();
    PopulateLibPathTree();
    SetOpenRowStatus();
    UpdateControlState();
    FocusTree(m_tree);
}

void LibPathPropPage::OnLibPathDownBtn()
{
    if (!m_model || !IsEntryRow(m_model->m_selLibPathItem))
        return;
    GetOpenRowStatus();
    int entryIndex = -1;
    for (LibPathItem* row : m_model->m_libPathList) {
        if (!row->mParent)
            ++entryIndex;
        if (row == m_model->m_selLibPathItem)
            break;
    }
    auto& open = m_model->m_libPathOpenRows;
    // The mirror of the move up: the flag changes places with the next one, and the last entry's
    // flag stays. MoveDownEntry must move the entry itself by one place for both to agree.
    if (entryIndex >= 0 && entryIndex + 1 < static_cast<int>(open.size())) {
        const bool moved = open[static_cast<size_t>(entryIndex)];
        open[static_cast<size_t>(entryIndex)] = open[static_cast<size_t>(entryIndex) + 1];
        open[static_cast<size_t>(entryIndex) + 1] = moved;
    }
    m_model->MoveDownEntry();
    PopulateLibPathTree();
    SetOpenRowStatus();
    if (m_tree && m_model->m_selLibPathItem)
        m_tree->SelectAndRevealRow(m_model->m_selLibPathItem);
    UpdateControlState();
    FocusTree(m_tree);
}

void LibPathPropPage::OnDefaultLinkageChanged()
{
    if (!m_model || !m_defaultLinkage)
        return;
    m_model->m_defaultLibraryLinkage = utils::GetPopupIndex(*m_defaultLinkage);
    const int linkType = LibraryPathInfo::GetDefaultLinkTypeForPublishProfileValue(m_model->m_defaultLibraryLinkage);
    // Entries that follow the default take over the new link type; those with a linkage of their
    // own keep it. The tree is rebuilt afterwards because its rows are made from these entries.
    for (LibraryPathInfo* entry = m_model->m_libPathInfo; entry; entry = entry->next)
        if (entry->usesDefaultLinkage && entry->linkType != linkType)
            entry->linkType = linkType;
    GetOpenRowStatus();
    PopulateLibPathTree();
    SetOpenRowStatus();
    // The linkage also decides whether the preloader controls can be used.
    UpdateRSLSetState();
}

void LibPathPropPage::OnPreloaderMethodChanged()
{
    if (!m_model || !m_preMethod)
        return;
    m_model->m_rslPreloaderMethod = utils::GetPopupIndex(*m_preMethod);
    // The linkage need not be tested again: UpdateRSLSetState enables the method popup for linkage
    // index 0 alone, so a choice in it implies that linkage.
    EnablePreloaderSwf(m_model->m_rslPreloaderMethod == 0);
}

void LibPathPropPage::OnPreloaderSwfChanged()
{
    if (!m_model || !m_preSwf || m_settingField)
        return;
    CString text;
    utils::GetStringValue(*m_preSwf, text);
    // A cleared field falls back to the default path, in the field as well as in the model.
    // SetPreloaderField keeps this from calling the handler a second time.
    if (text.IsEmpty()) {
        text = Localised(kDefaultPreloaderKey);
        SetPreloaderField(text);
    }
    m_model->m_rslPreloaderSWF = text;
}

void LibPathPropPage::OnBrowserBtn()
{
    if (!m_model)
        return;
    CString current, folder;
    if (m_preSwf)
        utils::GetStringValue(*m_preSwf, current);
    SplitLongPath(current, &folder, nullptr, nullptr);
    nubraui::dialogs::FileDialogRequest request;
    request.title = Localised("$$$/IDS_PRELOADER_RSL_TARGETPATH_TIP=Browse to preloader SWF file").Str();
    request.filters.push_back({Localised("$$$/IDS_FILETYPE_SWF_MAC=Kesto Player (*.swf)").Str(), u"swf"});
    request.initialFolder = folder.Str();
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileOpenDialog(request);
    if (result.chosen && !result.paths.empty()) {
        const CString path(result.paths.front().c_str());
        // The field is set without triggering its change handler, so the model has to be given the
        // path separately.
        SetPreloaderField(path);
        m_model->m_rslPreloaderSWF = path;
    }
    if (UI_DialogP window = m_dialog->GetParentDialog())
        window->UI_GainKeyboardFocus(kFocusReason);
    if (m_browse)
        m_browse->UI_GainKeyboardFocus(kFocusReason);
}

// ---------------------------------------------------------------------------
// Configuration constants tab

ConfigConstPropPage::ConfigConstPropPage(model::PackagesSettingsAS3IlskModel* model, PackagesSettingsAS3Ilsk* dialog)
    : m_model(model), m_dialog(dialog)
{
}

ConfigConstPropPage::~ConfigConstPropPage()
{
    // The controller is owned by this page, so the tree must drop it, and the rows, before the
    // page goes.
    if (m_tree) {
        m_tree->EmptyTree();
        m_tree->InitTree(nullptr, true, true, false, false, false, 0);
    }
}

void ConfigConstPropPage::InitControls()
{
    m_tree = m_dialog->GetNode<controls::ItemTree>("UI_ITEM_TREE2");
    m_plus = m_dialog->GetNode<UI_PictureButton>("UI_CC_PLUS");
    m_minus = m_dialog->GetNode<UI_PictureButton>("UI_CC_MINUS");
    WantFocus({m_plus.get(), m_minus.get()});
    // Without the tree there is nothing to fill, and the constants are not loaded into the model's
    // list either.
    if (!m_tree)
        return;
    m_controller = std::make_unique<controls::ItemTreeController>(this);
    m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
    m_tree->SetSupportInlineEdit(true);
    // Column 0 is the name and column 1 the value; HandleEditItem receives the same numbers.
    m_tree->SetNumberOfColumns(2);
    m_tree->SetColumnWidth(0, 180);
    m_tree->SetColumnWidth(1, 160);
    if (UI_MultiColumnTreeHeaderRow* header = m_tree->CreateHeaderRow()) {
        header->SetColumnTitle(header->GetColumnAt(0),
                               Localised("$$$/ConfigConstItem/HeaderColumn/Name/title=Name").Str());
        header->SetColumnTitle(header->GetColumnAt(1),
                               Localised("$$$/ConfigConstItem/HeaderColumn/Value/title=Value").Str());
        // No sort column: no indicator, and the rows keep the list's order.
        header->SetSortColumn(0);
    }
    if (m_model) {
        m_model->AddConfigConstEntries();
        PopulateConfigConstTree();
    }
    UpdateControls();
}

void ConfigConstPropPage::ConnectControls()
{
    Connect(m_plus, [this] { OnConfigConstAddBtn(); });
    Connect(m_minus, [this] { OnConfigConstMinusBtn(); });
}

void ConfigConstPropPage::PopulateConfigConstTree()
{
    if (!m_model || !m_tree)
        return;
    // The tree is refilled from the list after every change, so the list alone decides which rows
    // exist. The selection is kept in the model and shown again at the end.
    m_tree->EmptyTree();
    for (model::ConfigConstItem* row : m_model->m_configConstList)
        m_tree->AddOneItem(row, nullptr);
    m_tree->SortTree();
    FocusTree(m_tree);
    if (m_model->m_selConfigConstItem)
        m_tree->SelectAndRevealRow(m_model->m_selConfigConstItem);
}

void ConfigConstPropPage::UpdateControls()
{
    if (!m_model)
        return;
    Enable(m_minus.get(), m_model->m_selConfigConstItem && !m_model->m_configConstList.empty());
    if (m_tree && m_model->m_selConfigConstItem)
        m_tree->SelectAndRevealRow(m_model->m_selConfigConstItem);
}

void ConfigConstPropPage::HandleSingleClick(controls::ItemTreeNode* node)
{
    if (!node || !m_model)
        return;
    m_model->m_selConfigConstItem = dynamic_cast<model::ConfigConstItem*>(node);
    UpdateControls();
}

void ConfigConstPropPage::HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned column)
{
    if (!m_model)
        return;
    // Both branches below act on the model's selection, so the edited row is made the selection
    // first.
    if (node)
        m_model->m_selConfigConstItem = dynamic_cast<model::ConfigConstItem*>(node);
    if (column == 1) {
        if (m_model->m_selConfigConstItem)
            m_model->m_selConfigConstItem->mValue = text;
    } else if (column == 0) {
        // A name goes through the model instead of being written straight to the row, as a value
        // is.
        m_model->ModifyConfigConstName(text);
    }
    PopulateConfigConstTree();
    UpdateControls();
}

void ConfigConstPropPage::OnConfigConstAddBtn()
{
    if (!m_model)
        return;
    m_model->AddConfigConstItem(CString(), CString());
    // If the model has a selection after the call, that row is shown and edited; otherwise the
    // last one is. The choice is stored before the test for the tree, so it holds without a tree
    // too.
    model::ConfigConstItem* shown =
        m_model->m_selConfigConstItem ? m_model->m_selConfigConstItem : m_model->m_configConstList.back();
    m_model->m_selConfigConstItem = shown;
    if (!m_tree) {
        UpdateControls();
        return;
    }
    m_tree->EmptyTree();
    for (model::ConfigConstItem* row : m_model->m_configConstList)
        m_tree->AddOneItem(row, nullptr);
    m_tree->SortTree();
    m_tree->SelectAndRevealRow(shown);
    UpdateControls();
    // Opens the editor on the name. This comes last, as the row must be in the tree and selected
    // for the edit to reach it.
    m_tree->EditItem(m_tree->GetRow(shown), 0, false);
}

void ConfigConstPropPage::OnConfigConstMinusBtn()
{
    // The model deletes the selected constant. When it reports that there was none to delete, the
    // tree is not rebuilt.
    if (!m_model || !m_model->DeleteConfigConstItem())
        return;
    PopulateConfigConstTree();
    UpdateControls();
}

// ---------------------------------------------------------------------------
// The dialog

PackagesSettingsAS3Ilsk::PackagesSettingsAS3Ilsk(model::PackagesSettingsAS3IlskModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
}

PackagesSettingsAS3Ilsk::~PackagesSettingsAS3Ilsk()
{
    // The pages first: their trees forget the model's rows.
    m_sourcePathPage.reset();
    m_libPathPage.reset();
    m_configConstPage.reset();
}

// Ties control type names to the functions that build them: the trees come from the placeholder
// type and the export frame field from the number type. As a free function it can fill a map
// without a dialog object.
void AddAS3SettingsControlFactories(CustomControlMap& map)
{
    map["picture_button"] = custom_controls::SmallPictureButtonFactory;
    map["placeholder"] = custom_controls::TreeAdapterFactory;
    map["hot_number"] = NumberFactory;
}

void PackagesSettingsAS3Ilsk::InitCustomControlMap(CustomControlMap& map)
{
    AddAS3SettingsControlFactories(map);
}

void PackagesSettingsAS3Ilsk::InitControls()
{
    TabGroupManager::InitControls();
    m_documentClassEdit = GetNode<UI_TextEdit>("ID_As3Settings_DocclassSettings");
    m_exportFrameEdit = GetNode<UI_HotTextNumber>("ID_As3Settings_As3Expframe");
    m_strictCheck = GetNode<UI_Checkbox>("ID_As3Settings_As3Strict");
    m_warningsCheck = GetNode<UI_Checkbox>("ID_As3Settings_As3Coach");
    m_autoDeclareCheck = GetNode<UI_Checkbox>("ID_As3Settings_As3AutodeclareCheck");
    m_dialectPopup = GetNode<UI_Popup>("ID_As3Settings_As3Dialect");
    m_checkDefinitionButton = GetNode<UI_PictureButton>("ID_As3Settings_As3DefcheckBtn");
    m_editDefinitionButton = GetNode<UI_PictureButton>("ID_As3Settings_As3DefeditBtn");
    WantFocus({m_checkDefinitionButton.get(), m_editDefinitionButton.get()});
    if (auto* check = dynamic_cast<tarvel::UI_PictureButton_Kesto*>(m_checkDefinitionButton.get()))
        check->SetPictureButtonImage(model::GetImageName(model::kAS3ItemCheck), kestopro::kIconSm);
    if (auto* edit = dynamic_cast<tarvel::UI_PictureButton_Kesto*>(m_editDefinitionButton.get()))
        edit->SetPictureButtonImage(model::GetImageName(model::kAS3ItemEdit), kestopro::kIconSm);

    // Each page is created and filled here at once. ConnectControls uses the three pages without
    // testing them, so it must not run before this.
    m_sourcePathPage = std::make_unique<PackagesSettingsPropPage>(m_model, this);
    m_sourcePathPage->InitControls();
    m_libPathPage = std::make_unique<LibPathPropPage>(m_model, this);
    m_libPathPage->InitControls();
    m_configConstPage = std::make_unique<ConfigConstPropPage>(m_model, this);
    m_configConstPage->InitControls();

    if (m_tabContainer) {
        // The tab shown first is the one the model holds, and HandleTabClicked records each later
        // switch there.
        m_tabContainer->SetCurrentTab(m_model->m_activeTab);
        m_tabContainer->SetFocusedTabView(m_model->m_activeTab);
    }
    // Fills the fields from the model. From then on the handlers copy each change back, so the
    // buttons can work from the model without reading the fields again.
    if (m_documentClassEdit)
        utils::SetStringValue(*m_documentClassEdit, m_model->m_documentClass);
    if (m_exportFrameEdit)
        m_exportFrameEdit->SetNumber(m_model->m_exportFrame);
    if (m_strictCheck)
        utils::CheckCtrl(*m_strictCheck, m_model->m_strictMode);
    if (m_warningsCheck)
        utils::CheckCtrl(*m_warningsCheck, m_model->m_warningsMode);
    if (m_autoDeclareCheck)
        utils::CheckCtrl(*m_autoDeclareCheck, m_model->m_autoDeclare);
    if (m_dialectPopup)
        utils::SetPopupIndex(*m_dialectPopup, m_model->m_dialect);
}

void PackagesSettingsAS3Ilsk::ConnectControls()
{
    TabGroupManager::ConnectControls();
    Connect(m_documentClassEdit, [this] { OnDocumentClassEdit(); });
    Connect(m_checkDefinitionButton, [this] { OnCheckDefinition(); });
    Connect(m_editDefinitionButton, [this] { OnEditDefinition(); });
    Connect(m_exportFrameEdit, [this] { OnFrameEdit(); });
    Connect(m_strictCheck, [this] { OnStrictModeChecked(); });
    Connect(m_warningsCheck, [this] { OnWarningModeChecked(); });
    Connect(m_autoDeclareCheck, [this] { OnAutoDeclareChecked(); });
    Connect(m_dialectPopup, [this] { OnDialectSelected(); });
    m_sourcePathPage->ConnectControls();
    m_libPathPage->ConnectControls();
    m_configConstPage->ConnectControls();
}

void PackagesSettingsAS3Ilsk::OnDocumentClassEdit()
{
    if (m_documentClassEdit)
        utils::GetStringValue(*m_documentClassEdit, m_model->m_documentClass);
}

void PackagesSettingsAS3Ilsk::OnFrameEdit()
{
    // The fraction is cut off toward zero, so 2.9 becomes frame 2.
    if (m_exportFrameEdit)
        m_model->m_exportFrame = static_cast<int32_t>(std::trunc(m_exportFrameEdit->GetNumber()));
}

void PackagesSettingsAS3Ilsk::OnStrictModeChecked()
{
    m_model->m_strictMode = m_strictCheck && m_strictCheck->GetValue() != 0;
}

void PackagesSettingsAS3Ilsk::OnWarningModeChecked()
{
    m_model->m_warningsMode = m_warningsCheck && m_warningsCheck->GetValue() != 0;
}

void PackagesSettingsAS3Ilsk::OnAutoDeclareChecked()
{
    m_model->m_autoDeclare = m_autoDeclareCheck && m_autoDeclareCheck->GetValue() != 0;
}

void PackagesSettingsAS3Ilsk::OnDialectSelected()
{
    if (m_dialectPopup)
        m_model->m_dialect = utils::GetPopupIndex(*m_dialectPopup);
}

// Brings the user back to a class name that needs correcting. The whole text is selected, so
// typing replaces it.
void PackagesSettingsAS3Ilsk::FocusClassField()
{
    if (!m_documentClassEdit)
        return;
    m_documentClassEdit->UI_GainKeyboardFocus(kFocusReason);
    m_documentClassEdit->SetSelection(0, static_cast<int>(m_documentClassEdit->GetText().size()));
}

void PackagesSettingsAS3Ilsk::OnCheckDefinition()
{
    // The form of the name is checked before any search, and a name that fails puts the user back
    // into the field.
    if (!m_model->ValidateClassIdentifier()) {
        FocusClassField();
        return;
    }
    CString className = m_model->m_documentClass, location;
    bool inSWC = false;
    const bool found = m_model->FindClassDefinition(className, location, inSWC, true);
    // A class without a known location is treated like one that was not found.
    if (!found || location.IsEmpty()) {
        FocusClassField();
        return;
    }
    // No message is shown here for a class that comes from a SWC; the text below names a place
    // where the definition was found.
    if (inSWC)
        return;
    CStringZ text;
    text.ReplaceInString("$$$/IDS_AS3_CLASSFOUND_S55=The definition for this class was found at @0.", location);
    // Found is good news: an information, not a warning.
    SketchUtilities::DisplayMessageBox(text.GetString(), alertstyle::kIconInformation, false);
}

void PackagesSettingsAS3Ilsk::OnEditDefinition()
{
    if (!m_model->ValidateClassIdentifier()) {
        FocusClassField();
        return;
    }
    // An empty class name means that a new class is to be made; a filled one means that its
    // definition is to be opened. The flag decides the arguments below and whether a name is taken
    // back.
    const bool creating = m_model->m_documentClass.IsEmpty();
    CString created;
    const int result = DoCreateClassIlskDialog(m_model->GetDocument(), false, !creating,
                                               m_model->m_documentClass.GetString(),
                                               playerclasses::ToRuntime(CString(u"kesto.display.MovieClip")).GetString(),
                                               creating ? &created : nullptr, false);
    // The field and the model change just when a class was really created. A result of -1 or an
    // empty name leaves both as they were, and so does opening an existing class.
    if (creating && !created.IsEmpty() && result != -1) {
        m_model->m_documentClass = created;
        if (m_documentClassEdit)
            utils::SetStringValue(*m_documentClassEdit, created);
    }
}

bool PackagesSettingsAS3Ilsk::HandleTabClicked(UI_TabContainerP, unsigned long index)
{
    m_model->m_activeTab = static_cast<uint8_t>(index);
    return true;
}

void PackagesSettingsAS3Ilsk::HandleOkButton(bool applied)
{
    // When OK was refused because of the class name, the user is taken to that field. The flag is
    // then cleared, so a later refusal for another reason does not send the user there again.
    if (!applied && m_model->m_classNameRejected) {
        FocusClassField();
        m_model->m_classNameRejected = false;
    }
}

// Each call moves the focus on, so the last field that exists keeps it. That is the document
// class; the export frame and the preloader path serve if it is missing.
void PackagesSettingsAS3Ilsk::ChangeInitialFocus()
{
    if (m_libPathPage && m_libPathPage->GetPreloaderSwfField())
        m_libPathPage->GetPreloaderSwfField()->UI_GainKeyboardFocus(kFocusReason);
    if (m_exportFrameEdit)
        m_exportFrameEdit->UI_GainKeyboardFocus(kFocusReason);
    if (m_documentClassEdit)
        m_documentClassEdit->UI_GainKeyboardFocus(kFocusReason);
}

int DoPackagesSettingsAS3Ilsk(CPubSwfProperties* properties, CSketchDoc* document)
{
    auto model = std::make_unique<model::PackagesSettingsAS3IlskModel>(properties, document);
    auto dialog = std::make_unique<PackagesSettingsAS3Ilsk>(model.get());
    dialog->Launch(u"AS3Settings", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog and its pages hold plain pointers to the model and its rows, so the dialog has to
    // be destroyed first.
    dialog.reset();
    model.reset();
    // The response 1 is passed on, and every other way of closing the dialog is reported as 2.
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs

// ---------------------------------------------------------------------------
// File > ActionScript Settings...

namespace tarvel::dialogs {

namespace {

// Gives null when there is no application, no active view or no document in it. Its callers pass
// that on to functions that accept null.
CSketchDoc* ActiveDrawing()
{
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    return view ? view->GetDocument() : nullptr;
}

bool IsActionScript3(CSketchDoc* document)
{
    if (!document)
        return false;
    // The version is read by loading the publish settings into a temporary object, which is
    // dropped without being saved. This happens each time the command's state is asked for.
    CPubSwfProperties properties;
    properties.Init(document);
    properties.Load();
    return properties.actionScriptVersion == 3;
}

} // namespace

// Returns true when the settings were accepted and saved. It gives false without opening the
// dialog if there is no document or its publish settings are not for ActionScript 3.0.
bool RunActionScriptSettingsCommand(CSketchDoc* document)
{
    if (!IsActionScript3(document))
        return false;
    // The document needs a publish profile before its settings are loaded for editing and saved
    // again, so this comes first.
    document->EnsurePublishProfile();
    CPubSwfProperties properties;
    properties.Init(document);
    properties.Load();
    if (DoPackagesSettingsAS3Ilsk(&properties, document) != 1)
        return false;
    // The settings are written after OK alone; otherwise the loaded copy is dropped and the
    // document's profile keeps its values.
    properties.Save();
    // Sent after saving, so that whoever reads the class paths in response finds the new ones.
    kestoauth::CodeModelManager::NotifyClassPathChanged(document);
    return true;
}

void InstallActionScriptSettingsDialogs(kestopro::Application& app)
{
    kestopro::BindCommandWhenKnown(
        app, "File.ActionScriptSettings",
        [](std::int32_t) {
            // The outcome is not passed on: the handler reports true even when the dialog was
            // cancelled or could not open.
            RunActionScriptSettingsCommand(ActiveDrawing());
            return true;
        },
        [](orrin::uisupport::EnablementParms& parms) {
            // The menu item is enabled by the same test that the command repeats when it runs, so
            // the two agree on which documents qualify.
            parms.enabled = IsActionScript3(ActiveDrawing());
            return true;
        });
}

} // namespace tarvel::dialogs
