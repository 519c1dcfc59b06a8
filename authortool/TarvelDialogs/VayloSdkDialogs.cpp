/*
 * Runs two dialogs, one that manages a list of SDK folders and one that asks for a single SDK
 * path. In the first, the model holds one item per record of the shared VayloSdkManager, and the
 * dialog sorts those items into tree rows and passes clicks back to the model. An added SDK enters
 * the manager at once, while a removed one is only noted until OK, so DoVayloSdkManageIlskDialog
 * reloads the manager's list before the run and again after a cancel. The second loads a path from
 * the preferences, keeps OK disabled while it is empty and stores it on OK.
 */
#include "TarvelDialogs/VayloSdkDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/OwnControlAdapter.h"
#include "Preferences/KSPreferences.h"
#include "Publish/VayloSdkManager.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/XmlParsing.h"
#include "SketchView/SketchView.h"
#include "Application/Application.h"
#include "Application/CommandBinding.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kActionsInspector = u"ActionsInspector";
constexpr const char16_t* kPlyxSdkPath = u"Plyx SDK Path";

} // namespace

// Compares addresses, not versions. A null m_selected matches no item and gives -1, which
// RemoveVayloSdk relies on to stop before it reads the selection.
int VayloSdkManageIlskDialogModel::IndexOfSelected() const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == m_selected)
            return static_cast<int>(i);
    return -1;
}

// Starts again from the manager's records, so removals noted in m_removed are forgotten here. The
// old items are destroyed by the clear, which is why m_selected is reset before anything can read
// it.
void VayloSdkManageIlskDialogModel::AddVayloSdkItems()
{
    m_items.clear();
    m_selected = nullptr;
    m_removed.clear();
    for (const auto& record : m_manager.GetRecords())
        m_items.push_back(std::make_unique<VayloSdkItem>(record->version, record->path, record->builtIn));
    if (!m_items.empty())
        m_selected = m_items.front().get();
}

bool VayloSdkManageIlskDialogModel::AddNewVayloSdk(const CString& version, const CString& path)
{
    // An SDK removed in this run and added again keeps its place in the
    // manager's list, with the new folder.
    const auto removed = std::find(m_removed.begin(), m_removed.end(), version);
    // A version in m_removed still has its record in the manager, because RemoveVayloSdk leaves
    // the manager alone. Going through AddOneSdk would meet that record as a duplicate, so the
    // note is dropped and the record's path is changed instead.
    if (removed != m_removed.end()) {
        m_removed.erase(removed);
        for (const auto& record : m_manager.GetRecords())
            if (record->version == version)
                record->path = path;
    } else if (!m_manager.AddOneSdk(version, path)) {
        return false;
    }
    // Reached by both ways of adding. The new item goes to the end of m_items whatever its version
    // is; PopulateTree does the sorting for display.
    m_items.push_back(std::make_unique<VayloSdkItem>(version, path, false));
    m_selected = m_items.back().get();
    return true;
}

// Changes the model's list and m_removed but not the manager, so a cancel has no removed record to
// bring back. The caller must fill the tree again afterwards, since the item behind one of its
// rows is destroyed here.
bool VayloSdkManageIlskDialogModel::RemoveVayloSdk()
{
    const int index = IndexOfSelected();
    if (index < 0 || m_selected->m_builtIn)
        return false;
    // The version is copied before the erase, which destroys the item that m_selected points to.
    m_removed.push_back(m_selected->m_version);
    m_items.erase(m_items.begin() + index);
    // The selection stays at the same index, or moves to the new last item. With three items,
    // removing index 2 leaves two and selects min(2, 1) = 1; removing index 0 selects the item
    // that moved up into 0. The index counts in m_items order, which can differ from the order of
    // the rows.
    if (m_items.empty())
        m_selected = nullptr;
    else
        m_selected = m_items[std::min<size_t>(static_cast<size_t>(index), m_items.size() - 1)].get();
    return true;
}

// Removes the noted versions from the manager first, so the saved list no longer holds them, and
// applies the SDKs only after the save has succeeded. m_document may be null when no drawing is
// open; it is handed on as it is.
bool VayloSdkManageIlskDialogModel::ValidateAndApply()
{
    // What the manager keeps of a removed SDK goes only now: Cancel keeps it.
    for (const CString& version : m_removed)
        m_manager.RemoveOneSdk(version);
    // Cleared before the save, so that a second OK after a refused save does not remove the same
    // versions again, and adding one of them again goes through AddOneSdk.
    m_removed.clear();
    if (!m_manager.SaveVayloSdks())
        return false;
    m_manager.ApplyNewSdks(m_document);
    return true;
}

PlyxSDKWarningIlskDialogModel::PlyxSDKWarningIlskDialogModel(const CString& featureText, const CString& pathListName,
                                                             const CString& pathListUpdateName,
                                                             const CString& pathsToAdd)
    : m_featureText(featureText), m_pathListName(pathListName), m_pathsToAdd(pathsToAdd),
      m_pathListUpdateName(pathListUpdateName)
{
    // The texts must be set by now, because Initialize builds the warning from them. Called from a
    // constructor, the virtual call runs this class's own version.
    Initialize();
}

void PlyxSDKWarningIlskDialogModel::Initialize()
{
    // The default is worked out first and passed as the value to use when the preference has no
    // entry.
    const CString fallback = SketchUtilities::GetDefaultPlyxSDKPath();
    m_sdkPath = kestoprocore::KSPreferences::GetProfileString(kActionsInspector, kPlyxSdkPath, fallback.Str().c_str());
    InitWarnDescription();
}

// Puts m_featureText in place of @0 and m_pathListName in place of @1. The result is a finished
// text, so a later change to either field needs another call before the dialog shows it.
void PlyxSDKWarningIlskDialogModel::InitWarnDescription()
{
    CStringZ text;
    text.ReplaceInString("$$$/IDS_PLYX_SDK_WARNING_DIALOG_FORMAT=You have used a feature that requires the Plyx "
                         "SDK:^n^n@0^nPlease set the Plyx SDK path if necessary and add it to the @1 for this file. "
                         "The Plyx SDK folder contains the bin, frameworks, lib and other folders.",
                         m_featureText, m_pathListName);
    m_warnDescription = text;
}

bool PlyxSDKWarningIlskDialogModel::ValidateAndApply()
{
    kestoprocore::KSPreferences::WriteProfileString(kActionsInspector, kPlyxSdkPath, m_sdkPath.Str().c_str());
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// Returns a reference to one static value, so SetVersionToolLimit can assign through it and the
// new limit holds for later tool runs of every dialog in the process.
std::chrono::milliseconds& VersionToolLimit()
{
    static std::chrono::milliseconds limit = std::chrono::seconds(30);
    return limit;
}

void Show(const char* key)
{
    SketchUtilities::DisplayMessageBox(key, 0, false);
}

// The digits of a version part without its leading zeros ("0" stays).
std::u16string Significant(const std::u16string& part)
{
    const size_t first = part.find_first_not_of(u'0');
    return first == std::u16string::npos ? std::u16string(u"0") : part.substr(first);
}

// Splits at the dots and drops empty parts, so "3..6" and "3.6." both give "3" and "6". The loop
// ends because start moves past the text's end after the last part; empty text gives no parts.
std::vector<std::u16string> VersionParts(const std::u16string& text)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'.', start);
        if (end == std::u16string::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Takes off exactly one character, the line end that GetSdkVersionViaVDT leaves on the tool's
// output. Empty text is returned as it is, so Left is not called with -1.
CString WithoutLineEnd(const CString& text)
{
    return text.IsEmpty() ? text : text.Left(text.GetLength() - 1);
}

} // namespace

void VayloSdkManageIlskDialog::SetVersionToolLimit(std::chrono::milliseconds limit)
{
    VersionToolLimit() = limit;
}

// Runs the Java program of the manager's JVM on lib/vdt.jar in the SDK folder and appends what it
// prints. Since it appends, callers pass an empty string when they want the version alone.
void VayloSdkManageIlskDialog::GetSdkVersionViaVDT(const CString& sdkFolder, CString& version)
{
    // Output still held in this process's buffers is written out before the tool is started.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const std::string program = (VayloSdkManager::GetJVMPath() + u"/bin/java").ToUtf8();
    // Each argument as one word, no command interpreter: the folder's
    // quotes, blanks and "$" reach the tool as they are.
    CString folder = sdkFolder;
    // Trailing slashes go, so "/sdk/" leads to "/sdk/lib/vdt.jar" with single slashes. The length
    // test keeps a lone "/" from becoming empty.
    while (folder.GetLength() > 1 && folder.Right(1) == CString(u"/"))
        folder = folder.Left(folder.GetLength() - 1);
    const std::vector<std::string> arguments{"-jar", (folder + u"/lib/vdt.jar").ToUtf8(), "-version"};
    const std::string output = RunForOutput(program, arguments, VersionToolLimit());
    std::u16string text;
    // Each byte becomes one character of the same value. The step through unsigned char matters
    // where char is signed: byte 0xE9 becomes U+00E9, and without it would be extended to U+FFE9.
    for (const char byte : output)
        text += static_cast<char16_t>(static_cast<unsigned char>(byte));
    version += CString(text);
}

// Compares digit strings without converting them to integers, so a very long part cannot overflow.
// For "3.10" against "3.9" the first parts are equal, then "10" is longer than "9" and the result
// is 1. "3.06" and "3.6" give 0. Parts are expected to be digits; OnAddSDKButton checks the new
// version with IsWellFormedVersion first.
int VayloSdkManageIlskDialog::CompareSdkVersion(const CString& a, const CString& b)
{
    if (a.Str() == b.Str())
        return 0;
    const std::vector<std::u16string> left = VersionParts(a.Str());
    const std::vector<std::u16string> right = VersionParts(b.Str());
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        const std::u16string x = Significant(left[i]);
        const std::u16string y = Significant(right[i]);
        if (x.size() != y.size())
            return x.size() > y.size() ? 1 : -1;
        if (x != y)
            return x > y ? 1 : -1;
    }
    // All shared parts are equal here, so the version with more parts counts as newer: "3.6.0"
    // against "3.6" gives 1.
    if (left.size() != right.size())
        return left.size() > right.size() ? 1 : -1;
    return 0;
}

// Accepts "3.6" and "10.0.1"; refuses "3", ".6", "3.", "3..6" and "3.6b". Empty text is tested
// first because front and back need at least one character.
bool VayloSdkManageIlskDialog::IsWellFormedVersion(const CString& version)
{
    const std::u16string text = version.Str();
    if (text.empty() || text.front() == u'.' || text.back() == u'.' || text.find(u"..") != std::u16string::npos ||
        text.find(u'.') == std::u16string::npos)
        return false;
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
}

// The manager's list must be loaded before this runs, as the built-in folder's name comes from it.
// If the tool gives no version, m_minimumVersion stays empty; it then has no parts, so
// CompareSdkVersion ranks it below any well-formed version and OnAddSDKButton lets such a version
// pass.
VayloSdkManageIlskDialog::VayloSdkManageIlskDialog(model::VayloSdkManageIlskDialogModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
    VayloSdkManager& manager = m_model->m_manager;
    CString version;
    GetSdkVersionViaVDT(manager.GetInstallFolder() + u"/" + manager.GetBuiltinFolderName(), version);
    version = WithoutLineEnd(version);
    if (!version.IsEmpty())
        m_model->m_minimumVersion = version;
}

// The tree is shared and may outlive this object, while m_controller goes with it and the rows
// point at the model's items. The tree is therefore emptied and given a null controller here, and
// the model must still exist at this point.
VayloSdkManageIlskDialog::~VayloSdkManageIlskDialog()
{
    if (m_tree) {
        m_tree->EmptyTree();
        m_tree->InitTree(nullptr, true, false, false, false, false, 0);
    }
}

void VayloSdkManageIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["picture_button"] = custom_controls::SmallPictureButtonFactory;
    map["placeholder"] = custom_controls::TreeAdapterFactory;
}

void VayloSdkManageIlskDialog::InitControls()
{
    m_add = GetNode<UI_PictureButton>("UI_ADD");
    m_remove = GetNode<UI_PictureButton>("UI_REMOVE");
    for (UI_View* button : {static_cast<UI_View*>(m_add.get()), static_cast<UI_View*>(m_remove.get())})
        if (button)
            button->SetWantsKeyboardFocus(true);
    m_tree = GetNode<controls::ItemTree>("UI_ITEM_TREE");
    if (m_tree) {
        // The controller is created before InitTree, which gets a bare pointer; m_controller keeps
        // it alive for as long as the dialog uses the tree.
        m_controller = std::make_unique<controls::ItemTreeController>(this);
        m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
        m_tree->SetNumberOfColumns(2);
        m_tree->SetColumnWidth(0, 80);
        m_tree->SetColumnWidth(1, 320);
        if (UI_MultiColumnTreeHeaderRow* header = m_tree->CreateHeaderRow()) {
            CStringZ title;
            title.LoadString("$$$/ManageVayloSdk/HeaderColumn/Version=Version");
            header->SetColumnTitle(header->GetColumnAt(0), title.Str());
            title.LoadString("$$$/ManageVayloSdk/HeaderColumn/Path=Path");
            header->SetColumnTitle(header->GetColumnAt(1), title.Str());
        }
    }
    // The items are made before the tree is filled, because PopulateTree reads m_items and
    // m_selected.
    m_model->AddVayloSdkItems();
    PopulateTree();
}

void VayloSdkManageIlskDialog::ConnectControls()
{
    if (m_add)
        m_add->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnAddSDKButton(); });
    if (m_remove)
        m_remove->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnRemoveSDKButton(); });
}

// Builds all rows anew from the model and then shows its selection again, so it is called after
// each change to m_items. The sort works on a separate list of pointers and leaves m_items in its
// own order. As text, "3.10" comes before "3.9".
void VayloSdkManageIlskDialog::PopulateTree()
{
    if (m_tree) {
        m_tree->EmptyTree();
        // Rows in the order of their versions' text, letter case ignored
        // (the header shows no sort mark).
        std::vector<model::VayloSdkItem*> rows;
        for (const auto& item : m_model->m_items)
            rows.push_back(item.get());
        std::stable_sort(rows.begin(), rows.end(), [](const model::VayloSdkItem* a, const model::VayloSdkItem* b) {
            return a->m_version.CompareNoCase(b->m_version.Str().c_str()) < 0;
        });
        for (model::VayloSdkItem* item : rows)
            m_tree->AddOneItem(item, nullptr);
        if (m_model->m_selected)
            m_tree->SelectAndRevealRow(m_model->m_selected);
    }
    UpdateButtons();
}

void VayloSdkManageIlskDialog::UpdateButtons()
{
    // Only an added SDK can be removed.
    if (m_remove)
        utils::EnableCtrl(*m_remove, m_model->m_selected && !m_model->m_selected->m_builtIn);
}

// A null node keeps the old selection. A node of another type turns the selection into null
// through the cast, and UpdateButtons then disables Remove.
void VayloSdkManageIlskDialog::HandleSingleClick(controls::ItemTreeNode* node)
{
    if (!node)
        return;
    m_model->m_selected = dynamic_cast<model::VayloSdkItem*>(node);
    UpdateButtons();
}

// The counterpart of the SetEnabled(false) in OnAddSDKButton. Each way out of that method after
// the disabling must come through here, or the dialog would stay disabled.
void VayloSdkManageIlskDialog::Refocus()
{
    UI_DialogP window = GetParentDialog();
    if (window) {
        window->SetEnabled(true);
        window->UI_GainKeyboardFocus(3);
    }
    if (m_tree)
        m_tree->UI_GainKeyboardFocus(3);
}

// Checks the chosen folder from cheap to costly: the description file must exist, then the tool
// must report a version, then the XML must parse and the version be well formed, and last the
// version must be above the minimum. A failure before the final step shows a message and leaves
// the model unchanged.
void VayloSdkManageIlskDialog::OnAddSDKButton()
{
    UI_DialogP window = GetParentDialog();
    if (window)
        window->SetEnabled(false);
    CString folder;
    if (!utils::BrowseForFolder(window.get(), "",
                                "$$$/IDS_SELECT_SDK_PATH=Select the root folder that contains the Corvane Vaylo SDK "
                                "you want to add:",
                                CString(), folder)) {
        Refocus();
        return;
    }
    constexpr const char* kNoSdk = "$$$/IDS_SDK_PATH_ERROR=The selected folder does not contain a valid Corvane Vaylo SDK.";
    constexpr const char* kInvalid = "$$$/IDS_SDKINFO_ERROR_INVALID=The target version of Corvane Vaylo SDK contains "
                                     "invalid data. Replace the SDK with a new copy.";
    const CString description = folder + u"vaylosdk.xml";
    std::error_code error;
    // A folder without the description file is refused before its tool runs.
    if (!std::filesystem::is_regular_file(std::filesystem::path(description.ToUtf8()), error)) {
        Show(kNoSdk);
        Refocus();
        return;
    }
    CString version;
    GetSdkVersionViaVDT(folder, version);
    version = WithoutLineEnd(version);
    if (version.IsEmpty()) {
        Show(kNoSdk);
        Refocus();
        return;
    }
    VayloSdkInfoXMLHandler info(&m_model->m_manager);
    // The version names the SDK's record and folder: digits and dots only,
    // with a major and a minor part at least.
    if (!xmlparser::ParseXMLFile(description.Str(), info) || !IsWellFormedVersion(version)) {
        Show(kInvalid);
        Refocus();
        return;
    }
    // An equal version is refused too. With a minimum of 3.6.0, version 3.6 is refused because it
    // has fewer parts, and 3.10 is accepted because 10 is above 6.
    if (CompareSdkVersion(m_model->m_minimumVersion, version) >= 0) {
        CStringZ message;
        message.ReplaceInString("$$$/IDS_SDKINFO_ERROR_LOWVER=The version of the target Corvane Vaylo SDK is @0. "
                                "Only SDK higher than version @1 may be added.",
                                version, m_model->m_minimumVersion);
        SketchUtilities::DisplayMessageBox(message.GetString(), 0, false);
        Refocus();
        return;
    }
    if (folder.GetLength() > 0 && folder.Right(1) == CString(u"\\"))
        folder = folder.Left(folder.GetLength() - 1);
    if (m_model->AddNewVayloSdk(version, folder))
        PopulateTree();
    Refocus();
}

void VayloSdkManageIlskDialog::OnRemoveSDKButton()
{
    if (!m_model->RemoveVayloSdk())
        return;
    PopulateTree();
    UpdateButtons();
}

void PlyxSDKWarningIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["picture_button"] = custom_controls::SmallPictureButtonFactory;
    map["static_image"] = custom_controls::StaticImageFactory;
}

// OK must be looked up before InitOKButton runs, since that method sets its caption, state and
// width and returns at once without it.
void PlyxSDKWarningIlskDialog::InitControls()
{
    m_description = GetNode<UI_StaticText>("IDS_PLYX_SDK_WARNING_DIALOG_FORMAT");
    if (m_description) {
        m_description->SetMultiLine(true);
        utils::SetStringValue(*m_description, m_model->m_warnDescription);
    }
    m_path = GetNode<UI_TextEdit>("UI_PLYXSDK_EDIT");
    if (m_path) {
        utils::SetStringValue(*m_path, m_model->m_sdkPath);
        m_path->SetWantsKeyboardFocus(true);
    }
    m_ok = GetNode<UI_TextButton>("UI_OK");
    m_cancel = GetNode<UI_TextButton>("UI_CANCEL");
    for (UI_TextButton* button : {m_ok.get(), m_cancel.get()})
        if (button)
            button->SetWantsKeyboardFocus(true);
    if (m_ok)
        m_ok->UI_GainKeyboardFocus(3);
    InitOKButton();
    m_browse = GetNode<UI_PictureButton>("UI_PLYXSDK_BROWSE_BTN");
    if (m_browse) {
        m_browse->SetWantsKeyboardFocus(true);
        CStringZ tip;
        tip.LoadString("$$$/IDS_PLYX_SDK_BROWSE_TOOLTIP=Browse to Plyx SDK Path");
        m_browse->SetToolTip(tip.Str(), 400);
    }
    m_icon = GetNode<UI_StaticImage>("UI_WARNING_ICON");
    if (m_icon) {
        m_icon->SetFrame({13, 13, 32, 32});
        m_icon->SetImageSupplyFunction(
            [](UI_PictureSupplyMessage* message) { SupplyIcon(message, "Alert", kestopro::kIconSm, false); });
    }
    if (auto scratch = GetNode<UI_TextEdit>("UI_EDIT_tmp"))
        scratch->SetVisible(false);
}

void PlyxSDKWarningIlskDialog::InitOKButton()
{
    if (!m_ok)
        return;
    CStringZ caption;
    caption.ReplaceInString("$$$/IDS_PLYX_SDK_BTN_UPDATE_S55=Update @0", m_model->m_pathListUpdateName);
    m_ok->SetText(caption.Str());
    // The enabled state depends on m_sdkPath, which the model has loaded in its constructor.
    UpdateOK();
    // The caption's width, the right edge where the layout put it.
    const RectF frame = m_ok->GetFrame();
    const float width = std::ceil(m_ok->GetPreferredSize().width);
    // For a frame at x 200 with width 100 and a preferred width of 130.2, the width becomes 131
    // and x becomes 169, so the right edge stays at 300.
    m_ok->SetFrame({frame.x + frame.width - width, frame.y, width, frame.height});
    CStringZ tip;
    tip.ReplaceInString("$$$/IDS_PLYX_SDK_ADD_TO_LIBRARY_PATH_TOOLTIP_FORMAT=Add '@0' to KSA @1", m_model->m_pathsToAdd,
                        m_model->m_pathListUpdateName);
    m_ok->SetToolTip(tip.Str(), 400);
}

void PlyxSDKWarningIlskDialog::UpdateOK()
{
    if (m_ok)
        m_ok->SetEnabled(!m_model->m_sdkPath.IsEmpty());
}

void PlyxSDKWarningIlskDialog::ConnectControls()
{
    if (m_path)
        m_path->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnPlyxSDKPathEdit(); });
    if (m_browse)
        m_browse->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnPlyxSDKFolderButton(); });
}

// m_path needs no test here: ConnectControls ties this handler to that field only when it exists.
void PlyxSDKWarningIlskDialog::OnPlyxSDKPathEdit()
{
    utils::GetStringValue(*m_path, m_model->m_sdkPath);
    UpdateOK();
}

// Disables the dialog while the folder chooser is open and enables it again on both outcomes. A
// cancelled choice leaves the path alone.
void PlyxSDKWarningIlskDialog::OnPlyxSDKFolderButton()
{
    const CString start = m_model->m_sdkPath;
    UI_DialogP window = GetParentDialog();
    if (window)
        window->SetEnabled(false);
    CString chosen;
    if (utils::BrowseForFolder(window.get(), "", "$$$/IDS_PLYXSDK_PATH_LOAD=Select the path to the Plyx SDK.", start,
                               chosen) &&
        m_path) {
        // The folder goes into the field and is read back from it, so the model holds the text the
        // field shows, just as after typing.
        utils::SetStringValue(*m_path, chosen);
        utils::GetStringValue(*m_path, m_model->m_sdkPath);
        UpdateOK();
    }
    if (window) {
        window->SetEnabled(true);
        window->UI_GainKeyboardFocus(3);
    }
    if (m_browse)
        m_browse->UI_GainKeyboardFocus(3);
}

void PlyxSDKWarningIlskDialog::HandleOkButton(bool validated)
{
    if (!validated && m_path)
        m_path->UI_GainKeyboardFocus(3);
}

// Without a manager argument the application's own instance is used. The list is loaded before the
// dialog is built, because the dialog's constructor asks the manager for the built-in SDK.
void DoVayloSdkManageIlskDialog(CSketchDoc* document, VayloSdkManager* manager)
{
    VayloSdkManager& sdks = manager ? *manager : *VayloSdkManager::GetInstance();
    auto model = std::make_unique<model::VayloSdkManageIlskDialogModel>(document, sdks);
    // Changes of an earlier run that were not confirmed are gone.
    sdks.LoadSdkList();
    auto dialog = std::make_unique<VayloSdkManageIlskDialog>(model.get());
    dialog->Launch(u"VayloSdkManage", u"", nullptr);
    const bool confirmed = dialog->GetResponse() == 1;
    // The dialog goes before the model: its destructor empties a tree whose rows are the model's
    // items.
    dialog.reset();
    model.reset();
    // Cancel: the manager's list as saved.
    if (!confirmed)
        sdks.LoadSdkList();
}

// The command's function keeps a reference to the application, so the application must outlive the
// binding. With no active view the dialog runs with a null document.
void InstallVayloSdkManageDialog(kestopro::Application& app)
{
    kestopro::BindCommandWhenKnown(
        app, "Help.MultipleVayloSdk",
        [&app](std::int32_t) {
            CSketchView* view = app.GetActiveSketchView();
            DoVayloSdkManageIlskDialog(view ? view->GetDocument() : nullptr);
            return true;
        },
        [](orrin::uisupport::EnablementParms& parms) {
            parms.enabled = true;
            return true;
        });
}

// Any response other than 1 is returned as 2, so callers have just two values to handle.
int DoPlyxSDKWarningIlskDialog(const CString& featureText, const CString& pathListName,
                               const CString& pathListUpdateName, const CString& pathsToAdd)
{
    auto model =
        std::make_unique<model::PlyxSDKWarningIlskDialogModel>(featureText, pathListName, pathListUpdateName, pathsToAdd);
    auto dialog = std::make_unique<PlyxSDKWarningIlskDialog>(model.get());
    dialog->Launch(u"PlyxSDKWarning", u"", nullptr);
    const int response = dialog->GetResponse();
    dialog.reset();
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
