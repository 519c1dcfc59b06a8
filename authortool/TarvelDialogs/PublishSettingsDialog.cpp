/*
 * Runs the Publish Settings dialog over a model that holds the values, while the page views come
 * from a shared registry and are only borrowed. User actions go from a control's handler to the
 * settings, movie or HTML model, and the handler then copies the model's new state back to the
 * popups, buttons, tree check boxes and page views. The movie model's change bits decide which
 * popups and buttons a partial refresh touches. A tree row leads to its format through its page
 * item, page model and info, and any of these links may be missing. The entry function at the end
 * compares the document's profiles before and after the dialog to set the modified flag.
 */
#include "TarvelDialogs/PublishSettingsDialog.h"

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Dialogs/OwnControlAdapter.h"
#include "nubraui/controls/ColorControls.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "TarvelDialogs/PublishPageView.h"
#include "TarvelDialogs/PublishSettingsController.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "TarvelDialogs/PublishPageHTML.h"
#include "TarvelDialogs/PublishPageImages.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "Utility/CStringZ.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;
using tarvel::controls::ItemTreeNode;

namespace {

// Set just before the dialog is launched and cleared after the modified flag is settled, so a
// second call in between returns 0 and opens nothing.
bool dialogIsOpen = false;

// The label offset and the column width both build on this: labels of optional rows start 14 + 4 =
// 18 further right, and the column grows by 14 + 4 + 8 = 26. Change the spacing of 4 in both
// places together.
constexpr float kCheckBoxWidth = 14;

} // namespace

PublishSettingsDialog::PublishSettingsDialog(model::PublishSettingsModel* model)
    : TarvelMultiViewDialog(model), m_settings(model)
{
}

PublishSettingsDialog::~PublishSettingsDialog()
{
    // The views are detached from their controls but not deleted, because they belong to the
    // registry and are used again by the next dialog. m_settings must not be read in this
    // destructor: DoPublishSettingsDialog destroys the model first.
    for (PublishPageView* view : m_views)
        if (view)
            view->DetachControls();
    m_views.clear();
    if (m_tree) {
        // Both callbacks capture this and reach m_settings through InfoOf, so they come off before
        // the tree is emptied; otherwise a row change while emptying could call back into a dialog
        // being torn down.
        m_tree->SetDrawCellOfRowCallback({});
        m_tree->SetRowVisibilityChangedCallback({});
        m_tree->EmptyTree();
    }
}

void PublishSettingsDialog::InitCustomControlMap(CustomControlMap& map)
{
    // The base fills the map first, so the entry added below wins if the base has one under the
    // same key.
    TarvelMultiViewDialog::InitCustomControlMap(map);
    // The pages' number fields (the movie page's quality and time limit).
    map["hot_number"] = [](const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                           const nubraardwynilsk::FactoryToken&) -> nubraardwynilsk::ClientWidgetAdapterP {
        auto field = std::make_shared<UI_HotTextNumber>();
        field->SetNodeID(node.name);
        return std::make_shared<custom_controls::ViewAdapter>(field, parameters);
    };
}

void PublishSettingsDialog::InitControls()
{
    TarvelMultiViewDialog::InitControls();
    // Any of these nodes may come back null. The code that uses them tests each pointer first, and
    // new code should do the same.
    m_profileMenu = GetNode<UI_Popup>("UI_PICTURE_POPUP");
    m_profiles = GetNode<UI_Popup>("UI_PROFILE_OPTIONS");
    m_players = GetNode<UI_Popup>("UI_PLAYER_OPTIONS");
    m_scriptLabel = GetNode<UI_StaticText>("UI_SCRIPT_OPTIONS_label");
    m_scripts = GetNode<UI_Popup>("UI_SCRIPT_OPTIONS");
    m_playerSettings = GetNode<UI_TextButton>("UI_PLAYER_SETTINGS");
    m_scriptSettings = GetNode<UI_TextButton>("UI_SCRIPT_SETTINGS");
    m_help = GetNode<UI_TextButton>("UI_HELP");
    m_publish = GetNode<UI_TextButton>("UI_PUBLISH");
    m_ok = GetNode<UI_TextButton>("UI_OK");
    m_cancel = GetNode<UI_TextButton>("UI_CANCEL");
    // Return in a field (a page's file name, a size) commits it; it does
    // not close the dialog (the window is the one the layout's nodes lie in).
    if (UI_Dialog* window = EnclosingDialog(m_profiles.get()))
        window->SetTextEditReturnClosesDialog(false);
    if (m_playerSettings)
        m_playerSettings->SetWantsKeyboardFocus(true);
    if (m_scriptSettings)
        m_scriptSettings->SetWantsKeyboardFocus(true);
    // The popups are filled from the model here. UpdateControls(true) also selects the player, but
    // the player list is filled only by PopulatePlayers, which therefore follows and selects the
    // index again.
    InitializeProfileMenu();
    PopulateProfiles();
    EnableControls(true);
    UpdateControls(true);
    PopulatePlayers();
    PopulateScripts();
}

void PublishSettingsDialog::InitializeProfileMenu()
{
    if (!m_profileMenu)
        return;
    // The items are added only once. Their order is a contract with the model: the chosen position
    // goes unchanged to DoProfileMenuItem, and kDelete is used as an item position in
    // EnableControls, so a new command has to be placed to match the model's numbering.
    if (m_profileMenu->GetItems().empty()) {
        for (const char* key : {"$$$/PublishSettings/Profile/Create=Create Profile...",
                                "$$$/PublishSettings/Profile/Duplicate=Duplicate Profile...",
                                "$$$/PublishSettings/Profile/Rename=Rename Profile...",
                                "$$$/PublishSettings/Profile/Import=Import Profile...",
                                "$$$/PublishSettings/Profile/Export=Export Profile...",
                                "$$$/PublishSettings/Profile/Delete=Delete Profile"}) {
            CStringZ text;
            text.LoadString(key);
            m_profileMenu->AddItem(text.Str());
        }
    }
    // With -1 no command stays selected, as the popup serves as a menu and not as a value.
    // OnProfileMenu does the same after each command.
    m_profileMenu->SetValue(-1);
}

void PublishSettingsDialog::PopulateProfiles()
{
    if (!m_settings || !m_profiles)
        return;
    // The old items are cleared before refilling, so repeated calls do not pile up duplicates, and
    // the index is set last because it refers to the new list.
    tarvel::utils::ClearPopup(*m_profiles);
    tarvel::utils::InitializePopup(*m_profiles, m_settings->profileItems);
    tarvel::utils::SetPopupIndex(*m_profiles, m_settings->currentProfileIndex);
}

void PublishSettingsDialog::PopulatePlayers()
{
    model::PublishPageSWFModel* movie = m_settings ? m_settings->GetSWFModel() : nullptr;
    if (!movie || !m_players)
        return;
    tarvel::utils::ClearPopup(*m_players);
    tarvel::utils::InitializePopup(*m_players, movie->m_playerItems);
    tarvel::utils::SetPopupIndex(*m_players, movie->m_currentPlayer);
}

void PublishSettingsDialog::PopulateScripts()
{
    // Without a movie model the popup keeps whatever it shows. Otherwise both the list and the
    // selected index are taken anew, so a caller that refills needs no separate index update.
    model::PublishPageSWFModel* movie = m_settings ? m_settings->GetSWFModel() : nullptr;
    if (!movie || !m_scripts)
        return;
    tarvel::utils::ClearPopup(*m_scripts);
    tarvel::utils::InitializePopup(*m_scripts, movie->m_scriptItems);
    tarvel::utils::SetPopupIndex(*m_scripts, movie->m_currentScript);
}

void PublishSettingsDialog::ConnectControls()
{
    TarvelMultiViewDialog::ConnectControls();
    // Skips controls the layout does not have. The handlers capture this and take no argument;
    // each reads the control's value itself when it runs.
    auto connect = [](auto& control, auto handler) {
        if (control)
            control->NotifyWhenChanged([handler](UI_ControlChangedMessage*) { handler(); });
    };
    connect(m_profileMenu, [this] { OnProfileMenu(); });
    connect(m_profiles, [this] { OnProfileChanged(); });
    connect(m_players, [this] { OnPlayerChanged(); });
    connect(m_scripts, [this] { OnScriptChanged(); });
    connect(m_playerSettings, [this] { OnPlayerSettings(); });
    connect(m_scriptSettings, [this] { OnScriptSettings(); });
    connect(m_help, [this] { OnHelpButton(); });
    connect(m_publish, [this] { OnPublishButton(); });
    // Comes after the base has connected its controls; laying out the rows in there creates the
    // first check boxes.
    CustomizeTree();
}

void PublishSettingsDialog::InitializeTree()
{
    TarvelMultiViewDialog::InitializeTree();
    // Each format row carries a check box in front of its label: the page
    // list is wider by the room the box takes and the text's own inset, so
    // the longest label shows whole.
    if (m_tree)
        m_tree->SetColumnWidth(0, m_tree->GetColumnWidth(0) + kCheckBoxWidth + 4 + 8);
}

void PublishSettingsDialog::CustomizeTree()
{
    if (!m_tree)
        return;
    // Only column 0 is drawn by the dialog, since the label has to leave room for the check box.
    m_tree->SetDrawCellOfRowCallback([this](nubraui::drawbot::Drawbot& drawbot, ItemTreeNode* item, uint32_t column,
                                            const nubraui::controls::RectF& rect) {
        if (column == 0)
            OnDrawCellOfRow(drawbot, item, rect);
    });
    // Check boxes are made lazily, when a row first becomes visible. Rows being hidden are
    // ignored.
    m_tree->SetRowVisibilityChangedCallback([this](nubraui::controls::UI_MultiColumnTreeRow* row, bool shown) {
        if (shown && m_tree)
            OnRowVisibilityChanged(m_tree->GetItemTreeNode(row));
    });
    // The rows already shown are reported now.
    m_tree->LayoutRows();
}

void PublishSettingsDialog::InitializeSubViews()
{
    // The registry fills m_views before code 0 walks it; with an empty list no page would be
    // inserted.
    PublishSettingsMgr::Instance()->FillVectorOfPublishPageViews(m_views);
    IterateOverViews(0);
}

void PublishSettingsDialog::IterateOverViews(unsigned code)
{
    // Null entries are skipped, and an unknown code ends the walk at the first view without
    // touching it.
    for (PublishPageView* view : m_views) {
        if (!view)
            continue;
        switch (code) {
        case 0:
            // The view is inserted before it is initialised with the container. A browse view also
            // gets the formats model, which may be null when there are no settings.
            InsertSubView(view);
            view->Initialize(m_container);
            if (view->IsBrowseView())
                if (auto* browse = dynamic_cast<FileBrowsePageView*>(view))
                    browse->SetFormatsModel(m_settings ? m_settings->GetFormatsModel() : nullptr);
            break;
        case 1:
            if (view->IsBrowseView())
                if (auto* browse = dynamic_cast<FileBrowsePageView*>(view))
                    browse->InitFileName();
            break;
        case 2: view->RefreshControls(true); break;
        default: return;
        }
    }
}

void PublishSettingsDialog::RefreshSelectedSubView()
{
    if (!m_settings)
        return;
    // The selected row's layout name is the key to its view in the registry. The false asks for a
    // partial refresh, in contrast to the full one of code 2 in IterateOverViews.
    CString layout;
    m_settings->GetSelectedLayout(layout);
    if (PublishPageView* view = PublishSettingsMgr::Instance()->GetView(layout))
        view->RefreshControls(false);
}

// Returns null when there are no settings, when the row has no page item or model, or when its
// info is of another type. Callers treat null as a row that is neither optional nor enabled.
model::PublishPageInfo* PublishSettingsDialog::InfoOf(ItemTreeNode* item) const
{
    model::SubViewPageItem* page = m_settings ? m_settings->GetPageItem(item) : nullptr;
    model::SubViewModel* pageModel = page ? page->GetModel() : nullptr;
    return pageModel ? dynamic_cast<model::PublishPageInfo*>(pageModel->GetInfo()) : nullptr;
}

void PublishSettingsDialog::RefreshCheckboxes()
{
    if (!m_tree)
        return;
    model::PublishPageFormatsModel* formats = m_settings ? m_settings->GetFormatsModel() : nullptr;
    // Rows that have no box yet are passed over: AddBoolValueTypeControl reads the current
    // inclusion and enabling when it makes one.
    for (nubraui::controls::UI_MultiColumnTreeRow* opened : m_tree->GetOpenedRows()) {
        ItemTreeNode* row = m_tree->GetItemTreeNode(opened);
        model::PublishPageInfo* info = InfoOf(row);
        if (!info || !info->IsOptional())
            continue;
        if (auto box = m_tree->GetCellCheckBox(row)) {
            // Without a formats model the box shows as not ticked.
            box->SetValue(formats && formats->IsIncluded(info->GetType()) ? 1 : 0);
            box->SetEnabled(info->IsEnabled());
        }
    }
    m_tree->UI_Invalidate();
}

void PublishSettingsDialog::RefreshShownPage()
{
    // False limits both calls to what the movie model marked in its change bits, so this belongs
    // after a change to that model. The page and the check boxes are refreshed regardless of the
    // bits.
    EnableControls(false);
    UpdateControls(false);
    RefreshSelectedSubView();
    RefreshCheckboxes();
}

void PublishSettingsDialog::EnableControls(bool all)
{
    // Keeps the last profile from being deleted: with one profile 1 < 2 disables the command, with
    // two it is available. This is done on each call, whatever the change bits say.
    if (m_profileMenu)
        m_profileMenu->DisableItem(model::PublishSettingsModel::kDelete,
                                   sketch_controller::GetTotalPublishProfiles(m_settings ? m_settings->GetDocument()
                                                                                         : nullptr) < 2);
    model::PublishPageSWFModel* movie = m_settings ? m_settings->GetSWFModel() : nullptr;
    if (!movie)
        return;
    // Each bit guards its own control. With m_enableChanges at 0x6, the script popup, its label
    // and the script settings button are updated, while the player settings button, which waits
    // for 0x400, stays as it is.
    if (all || (movie->m_enableChanges & kScriptPopupEnabling)) {
        if (m_scripts)
            m_scripts->SetEnabled(movie->m_scriptChoiceEnabled);
        if (m_scriptLabel)
            m_scriptLabel->SetEnabled(movie->m_scriptChoiceEnabled);
    }
    if ((all || (movie->m_enableChanges & kScriptSettingsEnabling)) && m_scriptSettings)
        m_scriptSettings->SetEnabled(movie->m_scriptSettingsEnabled);
    if ((all || (movie->m_enableChanges & kPlayerSettingsEnabling)) && m_playerSettings) {
        // A target without settings hides the button as well as disabling it.
        m_playerSettings->SetEnabled(movie->m_playerSettingsAvailable);
        m_playerSettings->SetVisible(movie->m_playerSettingsAvailable);
    }
    if (all) {
        EnableButtons();
        if (m_tree)
            m_tree->SetEnabled(true);
    }
}

void PublishSettingsDialog::EnableButtons()
{
    // Publish and OK both need at least one included format; missing settings or a missing formats
    // model count as none. Call this after anything that can change the inclusion.
    const bool any = m_settings && m_settings->GetFormatsModel() && m_settings->GetFormatsModel()->SelectionExists();
    if (m_publish)
        m_publish->SetEnabled(any);
    if (m_ok)
        m_ok->SetEnabled(any);
}

void PublishSettingsDialog::UpdateControls(bool all)
{
    model::PublishPageSWFModel* movie = m_settings ? m_settings->GetSWFModel() : nullptr;
    if (!movie)
        return;
    // With m_valueChanges at 0x4001 only the two selected indexes are set. Bit 0x2 refills the
    // script list, which selects the script again and so also covers an index that was valid only
    // in the new list.
    if ((all || (movie->m_valueChanges & kScriptIndexChanged)) && m_scripts)
        tarvel::utils::SetPopupIndex(*m_scripts, movie->m_currentScript);
    if (all || (movie->m_valueChanges & kScriptListChanged))
        PopulateScripts();
    if ((all || (movie->m_valueChanges & kPlayerIndexChanged)) && m_players)
        tarvel::utils::SetPopupIndex(*m_players, movie->m_currentPlayer);
}

void PublishSettingsDialog::OnDrawCellOfRow(nubraui::drawbot::Drawbot& drawbot, ItemTreeNode* item,
                                            const nubraui::controls::RectF& rect)
{
    // A row without info draws an empty, disabled label.
    model::PublishPageInfo* info = InfoOf(item);
    const std::u16string text = info ? info->m_label.Str() : std::u16string();
    const bool optional = info && info->IsOptional();
    const bool enabled = info && info->IsEnabled();
    nubraui::controls::RectF cell = rect;
    if (optional) {
        // The cell is narrowed by as much as it is shifted, so its right edge stays put: x 10 and
        // width 100 become x 28 and width 82.
        cell.x += kCheckBoxWidth + 4;
        cell.width -= kCheckBoxWidth + 4;
    }
    if (enabled)
        m_tree->DrawCellString(drawbot, cell, text);
    else
        m_tree->DrawDisabledCellString(drawbot, cell, text);
}

void PublishSettingsDialog::OnRowVisibilityChanged(ItemTreeNode* item)
{
    model::PublishPageInfo* info = InfoOf(item);
    // The test for an existing box keeps a row that is hidden and shown again from getting a
    // second one.
    if (m_tree && m_tree->IsRowVisible(item) && info && info->IsOptional() && !m_tree->GetCellCheckBox(item))
        AddBoolValueTypeControl(item);
}

void PublishSettingsDialog::AddBoolValueTypeControl(ItemTreeNode* item)
{
    auto box = std::make_shared<UI_Checkbox>();
    // The handler captures the plain pointer, because a shared one would make the box own itself
    // through its own callback and never be freed. The row is looked up when the box changes, so
    // no tree node pointer is kept.
    UI_Checkbox* raw = box.get();
    box->NotifyWhenChanged([this, raw](UI_ControlChangedMessage*) {
        HandleTreeCheckboxChanged(raw, m_tree ? m_tree->GetItemNodeFromCheckBox(raw) : nullptr);
    });
    model::PublishPageInfo* info = InfoOf(item);
    model::PublishPageFormatsModel* formats = m_settings ? m_settings->GetFormatsModel() : nullptr;
    if (info && formats) {
        box->SetValue(formats->IsIncluded(info->GetType()) ? 1 : 0);
        box->SetEnabled(info->IsEnabled());
    }
    box->SetWantsKeyboardFocus(true);
    m_tree->SetCellCheckBox(item, box);
}

// Reached from the mouse through the box's notification and from the space key through
// HandleKeyboardEvent. The box already has its new value on entry, and may be set back here before
// the formats model learns of it.
void PublishSettingsDialog::HandleTreeCheckboxChanged(UI_Checkbox* box, ItemTreeNode* item)
{
    if (!box || !item || !m_settings)
        return;
    model::PublishPageInfo* info = InfoOf(item);
    const int type = info ? info->GetType() : 0;
    if (type == 0) {
        model::PublishPageSWFModel* movie = m_settings->GetSWFModel();
        // For example, clearing this box while the player's name contains "iPhone" ticks it again,
        // and the code below then goes on as if the user had ticked it.
        const CString name = movie ? movie->m_currentPlayerName : CString();
        // Such targets always need the movie.
        if (name.Find(u"Vaylo") >= 0 || name.Find(u"iPhone") >= 0)
            box->SetValue(1);
    }
    bool checked = box->GetValue() == 1;
    if (checked) {
        // Ticking a format also selects its page, but only if the model accepts the change. On
        // refusal the box is cleared and the format is recorded as not included.
        if (m_settings->ValidateSelection(item)) {
            ActivateSelection(item, true);
        } else {
            box->SetValue(0);
            checked = false;
        }
    }
    // When SetIncluded answers true all opened rows are refreshed, not just this one, so boxes of
    // other formats follow the model too.
    if (model::PublishPageFormatsModel* formats = m_settings->GetFormatsModel())
        if (formats->SetIncluded(type, checked))
            RefreshCheckboxes();
    EnableButtons();
    if (m_tree)
        m_tree->UI_Invalidate();
}

bool PublishSettingsDialog::IsRowEnabled(ItemTreeNode* item) const
{
    model::SubViewPageItem* page = item && m_settings ? m_settings->GetPageItem(item) : nullptr;
    model::SubViewModel* pageModel = page ? page->GetModel() : nullptr;
    model::PublishPageInfo* info = InfoOf(item);
    // Headers are never enabled in this sense, so the arrow keys pass over them.
    return pageModel && info && info->IsEnabled() && !pageModel->IsHeader();
}

ItemTreeNode* PublishSettingsDialog::GetNextRowEnabled(int16_t key, ItemTreeNode* item) const
{
    if (!m_tree)
        return nullptr;
    // Walks opened rows until one can be selected. Going down from a row followed by a disabled
    // format, a header and an enabled format, it tries the first two and returns the third. At
    // either end of the tree, or for another key, it returns null.
    for (ItemTreeNode* candidate = item;;) {
        if (key == nubraui::ui::kKeyUp)
            candidate = m_tree->GetPreviousOpenedRow(candidate);
        else if (key == nubraui::ui::kKeyDown)
            candidate = m_tree->GetNextOpenedRow(candidate);
        else
            return nullptr;
        if (!candidate)
            return nullptr;
        if (IsRowEnabled(candidate))
            return candidate;
    }
}

bool PublishSettingsDialog::HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& key)
{
    if (key.GetAction() != nubraui::ui::KeyboardEvent::kPress || !m_tree)
        return false;
    // Any modifier leaves the key to other handling, so only plain arrows and space act on the
    // tree.
    if (key.GetModifiers() != 0)
        return false;
    ItemTreeNode* selected = m_tree->GetSingleSelectedItem();
    const int16_t code = key.GetKeyCode();
    if (code == nubraui::ui::kKeyUp || code == nubraui::ui::kKeyDown) {
        ItemTreeNode* next = GetNextRowEnabled(code, selected);
        // With no selectable row in that direction the selection stays and the key counts as not
        // handled.
        if (!next)
            return false;
        m_tree->SelectRow(m_tree->GetRow(next), true, true);
        return true;
    }
    if (code == nubraui::ui::kKeySpace) {
        model::PublishPageInfo* info = InfoOf(selected);
        if (info && info->IsOptional())
            if (auto box = m_tree->GetCellCheckBox(selected)) {
                // A disabled box ignores the key. Otherwise the value is flipped first, because
                // the handler called next reads the new value from the box.
                if (box->IsEnabled()) {
                    box->SetValue(box->GetValue() == 1 ? 0 : 1);
                    HandleTreeCheckboxChanged(box.get(), selected);
                }
            }
    }
    return false;
}

void PublishSettingsDialog::FocusShownPage()
{
    if (!m_settings)
        return;
    CString layout;
    m_settings->GetSelectedLayout(layout);
    SetInitialFocusinSubView(layout);
}

void PublishSettingsDialog::UpdateSelection(ItemTreeNode* item)
{
    model::SubViewPageItem* page = m_settings ? m_settings->GetPageItem(item) : nullptr;
    model::SubViewModel* pageModel = page ? page->GetModel() : nullptr;
    model::PublishPageInfo* info = InfoOf(item);
    // Rows that are missing a page, disabled or headers cannot be selected; the tree goes back to
    // the previous selection and the shown page stays.
    if (!pageModel || !info || !info->IsEnabled()) {
        ResetPreviousSelection();
        return;
    }
    if (pageModel->IsHeader()) {
        ResetPreviousSelection();
        return;
    }
    // The model may refuse to leave the present page. The selection is then put back and the focus
    // returns to the shown page.
    if (m_settings->ValidateSelection(item)) {
        ActivateSelection(item, false);
        return;
    }
    ResetPreviousSelection();
    FocusShownPage();
}

void PublishSettingsDialog::HandleOkButton(bool applied)
{
    // Acts only when the values were not applied, to bring the user back to the page shown.
    if (!applied)
        FocusShownPage();
}

void PublishSettingsDialog::HandleCancelButton()
{
    // Asks the models to revert. Profile changes that remain even so are noticed by the comparison
    // in DoPublishSettingsDialog.
    if (m_settings)
        m_settings->IterateOverModels(model::PublishSettingsModel::kRevert);
}

void PublishSettingsDialog::ChangeInitialFocus()
{
    FocusShownPage();
}

void PublishSettingsDialog::OnProfileMenu()
{
    if (!m_settings || !m_profileMenu)
        return;
    const int index = static_cast<int>(m_profileMenu->GetValue());
    // False means there is nothing to refresh, and only the menu's selection is cleared.
    if (m_settings->DoProfileMenuItem(index)) {
        PopulateProfiles();
        RefreshShownPage();
        IterateOverViews(2);
        // Has to come before the player index is read below: it puts the model's current player
        // into the popup. Without it, the popup could still hold the previous profile's player and
        // pass that on to the movie model.
        UpdateControls(true);
        if (model::PublishPageSWFModel* movie = m_settings->GetSWFModel()) {
            movie->CurrentPlayerChanged(m_players ? static_cast<int>(m_players->GetValue()) : movie->m_currentPlayer);
            RefreshShownPage();
        }
        if (model::PublishPageHTMLModel* html = m_settings->GetHTMLModel()) {
            // The HTML model is given no index, so it is told after the movie model has taken the
            // player, and its views are refreshed after that.
            html->CurrentPlayerChanged();
            IterateOverViews(2);
        }
        IterateOverViews(1);
        EnableButtons();
    }
    m_profileMenu->SetValue(-1);
}

void PublishSettingsDialog::OnProfileChanged()
{
    if (!m_settings || !m_profiles)
        return;
    // The model switches first and everything shown is then read from it again; the file names and
    // the two buttons depend on the new profile as well.
    m_settings->CurrentProfileChanged(static_cast<int>(m_profiles->GetValue()));
    RefreshShownPage();
    IterateOverViews(2);
    IterateOverViews(1);
    EnableButtons();
}

void PublishSettingsDialog::OnPlayerChanged()
{
    if (!m_settings)
        return;
    // The order matters: the movie model takes the new index, the controls follow its change bits,
    // and then the HTML model reacts to the player.
    if (model::PublishPageSWFModel* movie = m_settings->GetSWFModel()) {
        movie->CurrentPlayerChanged(m_players ? static_cast<int>(m_players->GetValue()) : 0);
        RefreshShownPage();
    }
    if (model::PublishPageHTMLModel* html = m_settings->GetHTMLModel()) {
        html->CurrentPlayerChanged();
        IterateOverViews(2);
    }
}

void PublishSettingsDialog::OnScriptChanged()
{
    if (!m_settings)
        return;
    if (model::PublishPageSWFModel* movie = m_settings->GetSWFModel()) {
        // Choosing a script version concerns the movie model alone, so the HTML model is not told.
        movie->CurrentScriptChanged(m_scripts ? static_cast<int>(m_scripts->GetValue()) : 0);
        RefreshShownPage();
    }
}

void PublishSettingsDialog::OnPlayerSettings()
{
    if (!m_settings)
        return;
    // The file names are shown again only when the call reports true. The focus goes back to the
    // button in either case.
    if (m_settings->HandlePlayerSettings())
        IterateOverViews(1);
    if (m_playerSettings)
        m_playerSettings->UI_GainKeyboardFocus(3);
}

void PublishSettingsDialog::OnScriptSettings()
{
    if (!m_settings)
        return;
    if (model::PublishPageSWFModel* movie = m_settings->GetSWFModel())
        movie->DoScriptSettings();
    if (m_scriptSettings)
        m_scriptSettings->UI_GainKeyboardFocus(3);
}

void PublishSettingsDialog::OnHelpButton()
{
    if (m_settings)
        m_settings->HandleHelp();
}

void PublishSettingsDialog::OnPublishButton()
{
    if (!m_settings)
        return;
    // As with the player settings, true means the file names have to be read again from the model.
    if (m_settings->HandlePublish())
        IterateOverViews(1);
    if (m_publish)
        m_publish->UI_GainKeyboardFocus(3);
}

bool IsPublishSettingsDialogOpen()
{
    return dialogIsOpen;
}

int DoPublishSettingsDialog(CSketchView* view)
{
    if (!view || dialogIsOpen)
        return 0;
    CSketchDoc* document = view->GetDocument();
    const bool wasModified = document && document->IsModified();
    // The profiles as they were, to tell whether the dialog changed them.
    CString before;
    // Taken before the model and dialog are built, so that changes made while they are set up
    // count as well.
    if (document)
        CPublishProfile::GetXMLStringForLoadedProfiles(document, before);
    auto model = std::make_unique<model::PublishSettingsModel>(view);
    auto dialog = std::make_unique<PublishSettingsDialog>(model.get());
    dialogIsOpen = true;
    dialog->Launch(u"PublishSettings", u"", nullptr);
    // The response is read straight after Launch, which relies on Launch returning once the dialog
    // is closed.
    const int response = dialog->GetResponse();
    // Profiles changed by OK, by a profile command or switch, or by
    // Publish mark the document modified, so closing it asks; when Cancel
    // left them as they were, a document unmodified before stays so.
    if (document) {
        CString after;
        CPublishProfile::GetXMLStringForLoadedProfiles(document, after);
        // Changed profiles mark the document even after Cancel. If they are the same, Cancel
        // clears the flag for a document that was unmodified before, while OK leaves the flag as
        // it stands.
        if (after != before)
            document->SetModifiedFlag(true, true);
        else if (response == 0 && !wasModified)
            document->SetModifiedFlag(false, true);
    }
    dialogIsOpen = false;
    model.reset();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
