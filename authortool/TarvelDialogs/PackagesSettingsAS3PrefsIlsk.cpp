#include "TarvelDialogs/PackagesSettingsAS3PrefsIlsk.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "Preferences/KSPreferences.h"
#include "TarvelDialogs/PackagesSettingsAS3Ilsk.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "revozodod/FileSupport.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

ClassPathSetting::~ClassPathSetting()
{
    Clear();
}

void ClassPathSetting::Clear()
{
    for (PathItem* item : m_items)
        delete item;
    m_items.clear();
}

void ClassPathSetting::AddItems(PathItem::ItemType type)
{
    Clear();
    m_selItem = nullptr;
    if (!m_pathStr)
        return;
    const std::u16string text = m_pathStr->Str();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u';', start);
        if (end == std::u16string::npos)
            end = text.size();
        CString part(text.substr(start, end - start).c_str());
        part.Trim();
        if (!part.IsEmpty())
            m_items.push_back(new PathItem(part, type));
        start = end + 1;
    }
}

bool ClassPathSetting::AddEntry(const CString& path, PathItem::ItemType type)
{
    m_items.push_back(new PathItem(path, type));
    m_selItem = m_items.back();
    return true;
}

int ClassPathSetting::IndexOfSelected() const
{
    auto it = std::find(m_items.begin(), m_items.end(), m_selItem);
    return m_selItem && it != m_items.end() ? static_cast<int>(it - m_items.begin()) : -1;
}

bool ClassPathSetting::DeleteEntry()
{
    const int index = IndexOfSelected();
    if (index < 0)
        return false;
    delete m_items[static_cast<size_t>(index)];
    m_items.erase(m_items.begin() + index);
    m_selItem = m_items.empty() ? nullptr : m_items[std::min<size_t>(static_cast<size_t>(index), m_items.size() - 1)];
    return true;
}

void ClassPathSetting::OnApply()
{
    CString joined;
    for (const PathItem* item : m_items) {
        if (item->mLabel.IsEmpty())
            continue;
        if (!joined.IsEmpty())
            joined += u";";
        joined += item->mLabel;
    }
    if (m_pathStr)
        *m_pathStr = joined;
}

PackagesSettingsAS3PrefsIlskModel::PackagesSettingsAS3PrefsIlskModel(CString& sourcePaths, CString& libraryPaths,
                                                                     CString& externalLibraryPaths, CString& sdkPath)
    : DialogModel(nullptr),
      m_sourcePathSetting(std::make_unique<ClassPathSetting>(&sourcePaths)),
      m_libPathSetting(std::make_unique<ClassPathSetting>(&libraryPaths)),
      m_extLibPathSetting(std::make_unique<ClassPathSetting>(&externalLibraryPaths)),
      m_sdkPath(sdkPath),
      m_sdkPathOut(&sdkPath)
{
}

PackagesSettingsAS3PrefsIlskModel::~PackagesSettingsAS3PrefsIlskModel() = default;

bool PackagesSettingsAS3PrefsIlskModel::ValidateAndApply()
{
    m_sourcePathSetting->OnApply();
    m_libPathSetting->OnApply();
    m_extLibPathSetting->OnApply();
    *m_sdkPathOut = m_sdkPath;
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using model::PathItem;

namespace {

constexpr char16_t kSection[] = u"ActionsInspector";
constexpr char16_t kLastSWCDirectory[] = u"lastSWCDirectory";
constexpr int kFocusReason = 3;

CString Localised(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

void Enable(UI_View* control, bool on)
{
    if (control)
        utils::EnableCtrl(*control, on);
}

} // namespace

PackagesSettingsAS3PrefsIlskDialog::PackagesSettingsAS3PrefsIlskDialog(model::PackagesSettingsAS3PrefsIlskModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
    m_lists[0].setting = model->m_sourcePathSetting.get();
    m_lists[0].type = PathItem::kSourcePath;
    m_lists[1].setting = model->m_libPathSetting.get();
    m_lists[1].type = PathItem::kLibraryPath;
    m_lists[2].setting = model->m_extLibPathSetting.get();
    m_lists[2].type = PathItem::kExternalLibraryPath;
}

PackagesSettingsAS3PrefsIlskDialog::~PackagesSettingsAS3PrefsIlskDialog()
{
    for (List& list : m_lists)
        if (list.tree) {
            list.tree->EmptyTree();
            list.tree->InitTree(nullptr, true, true, false, false, false, 0);
        }
}

void PackagesSettingsAS3PrefsIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    AddAS3SettingsControlFactories(map);
}

void PackagesSettingsAS3PrefsIlskDialog::InitControls()
{
    m_sdkField = GetNode<UI_TextEdit>("UI_PLYXSDK");
    m_sdkBrowse = GetNode<UI_PictureButton>("UI_BROWSER");
    struct Names {
        const char *tree, *add, *minus, *swc, *folder, *up, *down;
    } names[3] = {
        {"UI_ITEM_TREE", "UI_SRC_ADD", "UI_SRC_MINUS", nullptr, "UI_SRC_FOLDER", "UI_SRC_UP", "UI_SRC_DOWN"},
        {"UI_ITEM_TREE1", "UI_LIB_ADD", "UI_LIB_MINUS", "UI_LIB_SWC", "UI_LIB_FOLDER", "UI_LIB_UP", "UI_LIB_DOWN"},
        {"UI_ITEM_TREE2", "UI_EXT_ADD", "UI_EXT_MINUS", "UI_EXT_SWC", "UI_EXT_FOLDER", "UI_EXT_UP", "UI_EXT_DOWN"},
    };
    for (int i = 0; i < 3; ++i) {
        List& list = m_lists[i];
        list.tree = GetNode<controls::ItemTree>(names[i].tree);
        list.add = GetNode<UI_PictureButton>(names[i].add);
        list.minus = GetNode<UI_PictureButton>(names[i].minus);
        if (names[i].swc)
            list.swc = GetNode<UI_PictureButton>(names[i].swc);
        list.folder = GetNode<UI_PictureButton>(names[i].folder);
        list.up = GetNode<UI_PictureButton>(names[i].up);
        list.down = GetNode<UI_PictureButton>(names[i].down);
        for (UI_View* button : std::initializer_list<UI_View*>{list.add.get(), list.minus.get(), list.swc.get(),
                                                              list.folder.get(), list.up.get(), list.down.get()})
            if (button)
                button->SetWantsKeyboardFocus(true);
    }
    if (m_sdkBrowse)
        m_sdkBrowse->SetWantsKeyboardFocus(true);
    if (m_sdkField)
        utils::SetStringValue(*m_sdkField, m_model->m_sdkPath);
    for (List& list : m_lists)
        if (list.tree)
            list.controller = std::make_unique<controls::ItemTreeController>(this);
    for (List& list : m_lists) {
        list.setting->AddItems(list.type);
        if (list.tree) {
            list.tree->InitTree(list.controller.get(), true, false, false, false, false, 0);
            PopulateTree(list);
        }
    }
    for (List& list : m_lists)
        UpdateButtons(list);
}

void PackagesSettingsAS3PrefsIlskDialog::ConnectControls()
{
    auto connect = [](const std::shared_ptr<UI_InteractiveControlView>& control, std::function<void()> handler) {
        if (control)
            control->NotifyWhenChanged([handler = std::move(handler)](UI_ControlChangedMessage*) { handler(); });
    };
    connect(m_sdkField, [this] { OnPlyxSDKEdit(); });
    connect(m_sdkBrowse, [this] { OnPlyxSDKBrowser(); });
    const char* prompts[3] = {
        "$$$/IDS_PKG_PATH_LOAD=Select the path that contains the class definition .as files you wish to import:",
        "$$$/IDS_LIB_PATH_FOLDER_CHOOSE=Select the path that contains the SWC files you wish to import:",
        ("$$$/IDS_EXT_PATH_FOLDER_CHOOSE=Select the path that contains the SWC files you wish use as runtime "
         "shared libraries:")};
    for (int i = 0; i < 3; ++i) {
        List* list = &m_lists[i];
        const char* prompt = prompts[i];
        connect(list->add, [this, list] { OnAdd(*list); });
        connect(list->minus, [this, list] { OnMinus(*list); });
        connect(list->swc, [this, list] { OnBrowseForSWC(*list); });
        connect(list->folder, [this, list, prompt] {
            OnBrowseForFolder(*list, prompt);
            if (list->tree)
                list->tree->UI_GainKeyboardFocus(kFocusReason);
        });
        connect(list->up, [this, list] { OnMove(*list, -1); });
        connect(list->down, [this, list] { OnMove(*list, 1); });
    }
}

void PackagesSettingsAS3PrefsIlskDialog::PopulateTree(List& list)
{
    if (!list.tree)
        return;
    list.tree->EmptyTree();
    float width = 340;
    for (PathItem* item : list.setting->m_items) {
        list.tree->AddOneItem(item, nullptr);
        width = std::max(width, MeasureAS3Cell(list.tree.get(), item->mLabel.Str()) + 10);
    }
    list.columnWidth = width;
    // Not sorted: the list's order is what OK writes and Up and Down change.
    list.tree->SetColumnWidth(0, width);
    if (list.setting->m_selItem)
        list.tree->SelectAndRevealRow(list.setting->m_selItem);
}

void PackagesSettingsAS3PrefsIlskDialog::UpdateButtons(List& list)
{
    const int index = list.setting->IndexOfSelected();
    const int count = static_cast<int>(list.setting->m_items.size());
    Enable(list.minus.get(), index >= 0 && count > 0);
    Enable(list.up.get(), index > 0);
    Enable(list.down.get(), index >= 0 && index + 1 < count);
}

void PackagesSettingsAS3PrefsIlskDialog::OnAdd(List& list)
{
    list.setting->AddEntry(CString(), list.type);
    PopulateTree(list);
    if (list.tree) {
        list.tree->SelectAndRevealRow(list.setting->m_selItem);
        list.tree->SetSupportInlineEdit(true);
        list.tree->EditItem(list.tree->GetRow(list.setting->m_selItem), 0, true);
        list.tree->SetSupportInlineEdit(false);
    }
    UpdateButtons(list);
}

void PackagesSettingsAS3PrefsIlskDialog::OnMinus(List& list)
{
    if (!list.setting->DeleteEntry())
        return;
    PopulateTree(list);
    UpdateButtons(list);
    if (list.tree)
        list.tree->UI_GainKeyboardFocus(kFocusReason);
}

void PackagesSettingsAS3PrefsIlskDialog::OnMove(List& list, int offset)
{
    auto& items = list.setting->m_items;
    const int index = list.setting->IndexOfSelected();
    const int other = index + offset;
    if (index < 0 || other < 0 || other >= static_cast<int>(items.size()))
        return;
    std::swap(items[static_cast<size_t>(index)], items[static_cast<size_t>(other)]);
    PopulateTree(list);
    UpdateButtons(list);
    if (list.tree)
        list.tree->UI_GainKeyboardFocus(kFocusReason);
}

void PackagesSettingsAS3PrefsIlskDialog::OnBrowseForFolder(List& list, const char* promptKey)
{
    const CString start = list.setting->m_selItem ? list.setting->m_selItem->mLabel : CString();
    UI_DialogP window = GetParentDialog();
    if (window)
        window->SetEnabled(false);
    CString chosen;
    if (utils::BrowseForFolder(window.get(), "$$$/IDS_PKG_PATH_TITILE=Browse For Folder", promptKey, start, chosen)) {
        if (list.setting->m_selItem)
            list.setting->m_selItem->mLabel = chosen;
        else
            list.setting->AddEntry(chosen, list.type);
        PopulateTree(list);
        UpdateButtons(list);
    }
    if (window) {
        window->SetEnabled(true);
        window->UI_GainKeyboardFocus(kFocusReason);
    }
    if (list.tree)
        list.tree->UI_GainKeyboardFocus(kFocusReason);
}

void PackagesSettingsAS3PrefsIlskDialog::OnBrowseForSWC(List& list)
{
    const bool hadSelection = list.setting->m_selItem != nullptr;
    CString start;
    if (hadSelection) {
        start = list.setting->m_selItem->mLabel;
        GetPathFromFileName(start);
    }
    nubraui::dialogs::FileDialogRequest request;
    request.title = Localised("$$$/IDS_AS_SWC_TARGETPATH_TIP=Browse to SWC file").Str();
    request.filters.push_back({Localised("$$$/IDS_SWC_FILES=SWC Files (*.swc)").Str(), u"swc"});
    if (start.IsEmpty()) {
        const CString remembered = kestoprocore::KSPreferences::GetProfileString(kSection, kLastSWCDirectory, u"");
        if (!remembered.IsEmpty() && revozodod::filesupport::Dir(remembered.Str()).Exists())
            start = remembered;
    }
    request.initialFolder = start.Str();
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileOpenDialog(request);
    if (result.chosen && !result.paths.empty()) {
        const CString path(result.paths.front().c_str());
        CString folder = path;
        GetPathFromFileName(folder);
        kestoprocore::KSPreferences::WriteProfileString(kSection, kLastSWCDirectory, folder.GetString());
        if (!RefuseChosenSWC(path)) {
            if (hadSelection && list.setting->m_selItem)
                list.setting->m_selItem->mLabel = path;
            else
                list.setting->AddEntry(path, list.type);
        }
    }
    PopulateTree(list);
    UpdateButtons(list);
    if (UI_DialogP window = GetParentDialog())
        window->UI_GainKeyboardFocus(4);
    if (list.tree)
        list.tree->UI_GainKeyboardFocus(4);
}

void PackagesSettingsAS3PrefsIlskDialog::OnPlyxSDKEdit()
{
    if (m_sdkField)
        utils::GetStringValue(*m_sdkField, m_model->m_sdkPath);
}

void PackagesSettingsAS3PrefsIlskDialog::OnPlyxSDKBrowser()
{
    UI_DialogP window = GetParentDialog();
    if (window)
        window->SetEnabled(false);
    CString chosen;
    if (utils::BrowseForFolder(window.get(), "$$$/IDS_PKG_PATH_TITILE=Browse For Folder",
                               "$$$/IDS_PLYX_SDK_BROWSE_INSTRUCTIONS=Select the path to the Plyx SDK.",
                               m_model->m_sdkPath, chosen)) {
        m_model->m_sdkPath = chosen;
        if (m_sdkField)
            utils::SetStringValue(*m_sdkField, chosen);
    }
    if (window) {
        window->SetEnabled(true);
        window->UI_GainKeyboardFocus(kFocusReason);
    }
    if (m_sdkBrowse)
        m_sdkBrowse->UI_GainKeyboardFocus(kFocusReason);
}

PackagesSettingsAS3PrefsIlskDialog::List* PackagesSettingsAS3PrefsIlskDialog::ListOf(controls::ItemTreeNode* node)
{
    auto* item = dynamic_cast<PathItem*>(node);
    if (!item || item->mType < 0 || item->mType > 2)
        return nullptr;
    return &m_lists[item->mType];
}

void PackagesSettingsAS3PrefsIlskDialog::HandleSingleClick(controls::ItemTreeNode* node)
{
    if (List* list = ListOf(node)) {
        list->setting->m_selItem = static_cast<PathItem*>(node);
        UpdateButtons(*list);
    }
}

void PackagesSettingsAS3PrefsIlskDialog::HandleDoubleClick(controls::ItemTreeNode* node, unsigned)
{
    List* list = ListOf(node);
    if (!list)
        return;
    list->setting->m_selItem = static_cast<PathItem*>(node);
    UpdateButtons(*list);
    if (list->tree) {
        list->tree->SetSupportInlineEdit(true);
        list->tree->EditItem(list->tree->GetRow(node), 0, true);
        list->tree->SetSupportInlineEdit(false);
    }
}

void PackagesSettingsAS3PrefsIlskDialog::HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned)
{
    List* list = ListOf(node);
    if (!list)
        return;
    if (list->setting->m_selItem)
        list->setting->m_selItem->mLabel = text;
    UpdateButtons(*list);
}

void DoPackagesSettingsAS3PrefsIlskDialog(CString& sourcePaths, CString& libraryPaths, CString& externalLibraryPaths,
                                          CString& sdkPath)
{
    auto model = std::make_unique<model::PackagesSettingsAS3PrefsIlskModel>(sourcePaths, libraryPaths,
                                                                           externalLibraryPaths, sdkPath);
    auto dialog = std::make_unique<PackagesSettingsAS3PrefsIlskDialog>(model.get());
    dialog->Launch(u"AS3SettingsPrefs", u"", nullptr);
    dialog.reset();
    model.reset();
}

} // namespace tarvel::dialogs
