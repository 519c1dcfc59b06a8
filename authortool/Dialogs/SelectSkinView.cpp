/*
 * Drives the skin controls and the live preview, for the chooser dialog here and for other hosts
 * that pass their dialog in. DoInitControls finds the controls, starts the preview player, fills
 * the list and shows the model's choice; DoConnectControls then routes changes back to the model.
 * UpdateControls is the centre: it reads the popup and sets the URL field, colour controls and
 * preview to match. A skin loads in its own time, so for a skin file a timer polls the player for
 * the skin's size and colour support. The popup's rows and the model's lists share their indexes.
 */
#include "Dialogs/SelectSkinView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "orrin/Timers.h"
#include "revozodod/NumberText.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// A static inside the function is built at first use, so the maker can be set from any other
// start-up code. It is empty until then, and a view made without it has no player.
SkinPreviewPlayerMaker& PlayerMaker()
{
    static SkinPreviewPlayerMaker maker;
    return maker;
}

// Each view's polling timer has an id of its own.
int NextTimerId()
{
    // Counting starts at 1, which leaves 0 in m_timerId to mean that no timer has been made.
    static int last = 0;
    return ++last;
}

constexpr std::uint32_t kPollingMs = 250;

// The skin list follows the document's target player under this feature.
constexpr const char* kSkinFeature = "$$$/Dialog/Titles/Skin=Skin:";

// A view's left edge in the coordinates of its topmost parent.
float LeftInRoot(const UI_View& view)
{
    // Frames are relative to the parent, so the offsets add up: a view at 10 in a parent at 30, in
    // a root at 0, lies at 40.
    float x = view.GetFrame().x;
    for (const UI_View* parent = view.GetParentView(); parent; parent = parent->GetParentView())
        x += parent->GetFrame().x;
    return x;
}

// Moves a view so that its left edge lies at `x` of its topmost parent's
// coordinates.
void MoveLeftTo(UI_View& view, float x)
{
    RectF frame = view.GetFrame();
    // Shifts by the distance still missing. A view at 10 in its parent and 40 in the root, to be
    // moved to 100, gets 10 + 60 = 70.
    frame.x += x - LeftInRoot(view);
    view.SetFrame(frame);
}

} // namespace

void SetSkinPreviewPlayerMaker(SkinPreviewPlayerMaker maker)
{
    PlayerMaker() = std::move(maker);
}

SelectSkinView::SelectSkinView(model::SelectSkinIlskDialogModel* model) : m_skinModel(model) {}

SelectSkinView::~SelectSkinView()
{
    // The field gives up the focus while the model pointer is still set, so a change reported at
    // that moment can reach the model. The timer goes next, so no tick arrives after the pointer
    // is cleared.
    if (m_url && m_url->UI_HasKeyboardFocus())
        m_url->UI_LoseKeyboardFocus();
    m_timer.reset();
    m_skinModel = nullptr;
}

void SelectSkinView::DoInitControls(TarvelIlskDialog& host)
{
    m_preview = host.GetNode<UI_View>("UI_PREVIEW");
    m_sizeText = host.GetNode<UI_StaticText>("UI_WIDTH_HEIGHT");
    m_popup = host.GetNode<UI_Popup>("UI_POPUP_SKIN");
    m_colorText = host.GetNode<UI_View>("UI_COLOR_TEXT");
    m_swatch = host.GetNode<UI_ColorSwatchButton>("UI_SKIN_COLOR");
    m_url = host.GetNode<UI_TextEdit>("UI_EDIT_URL");
    m_urlLabel = host.GetNode<UI_StaticText>("UI_EDIT_URL_label");
    if (m_preview && PlayerMaker())
        m_player = PlayerMaker()(*m_preview);
    if (m_player)
        m_player->LoadResourceMovie(kLoaderMovie);
    // Must come before InitializeControls, which relies on the selected index and the custom
    // position that building the list sets.
    PopulateCombo();
    if (auto* popup = dynamic_cast<UI_Popup_Kesto*>(m_popup.get())) {
        popup->m_document = m_playerDocument;
        popup->SetupUIEnabler(kSkinFeature, 8, 1);
    }
    AdjustTextPos();
    AlignColorControls();
    InitializeControls();
}

void SelectSkinView::AlignColorControls()
{
    if (!m_swatch || !m_colorText || !m_url || !m_popup)
        return;
    // Lays the row out from the right edge of the URL field. With that field at 100 and 300 wide,
    // a swatch 20 wide goes to 380, a label 60 wide to 318, and a list starting at 100 becomes 318
    // - 10 - 100 = 208 wide.
    const float fieldRight = LeftInRoot(*m_url) + m_url->GetFrame().width;
    const float swatchX = fieldRight - m_swatch->GetFrame().width;
    MoveLeftTo(*m_swatch, swatchX);
    const float labelX = swatchX - m_colorText->GetFrame().width - 2;
    MoveLeftTo(*m_colorText, labelX);
    RectF list = m_popup->GetFrame();
    // Never negative, even when the label would start left of the list.
    list.width = std::max(0.0f, labelX - 10 - LeftInRoot(*m_popup));
    m_popup->SetFrame(list);
    // The cover of a list the target player does not support goes with it.
    if (auto* popup = dynamic_cast<UI_Popup_Kesto*>(m_popup.get()))
        if (UI_OverlaySubView_Kesto* overlay = popup->GetOverlay())
            overlay->SetFrame(list);
}

void SelectSkinView::DoConnectControls()
{
    if (m_popup)
        m_popup->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSkinPopupChanged(); });
    if (m_url)
        m_url->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnEditURLChanged(); });
    if (m_swatch)
        m_swatch->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnColorSwatchChanged(); });
}

void SelectSkinView::PopulateCombo()
{
    if (!m_skinModel)
        return;
    // Done even without a popup, since the model's indexes are needed either way.
    m_skinModel->BuildSkinList();
    if (!m_popup)
        return;
    utils::PopupItems items;
    // One row for each name, in the same order and with the separator included, so a popup index
    // can be used in the model's lists unchanged.
    for (const CString& name : m_skinModel->m_skinNames)
        utils::AddPopupItem(items, name);
    utils::InitializePopup(*m_popup, items);
}

void SelectSkinView::AdjustTextPos()
{
    auto text = std::dynamic_pointer_cast<UI_StaticText>(m_sizeText);
    if (!text || !m_preview)
        return;
    const RectF preview = m_preview->GetFrame();
    RectF frame = text->GetFrame();
    // The frame takes the text's own width and is then centred: for a preview at 20 and 200 wide,
    // a text 120 wide goes to 20 + 80 / 2 = 60.
    frame.width = text->GetPreferredSize().width;
    frame.x = preview.x + (preview.width - frame.width) / 2;
    text->SetFrame(frame);
}

void SelectSkinView::InitializeControls()
{
    if (!m_skinModel)
        return;
    model::SelectSkinIlskDialogModel& m = *m_skinModel;
    if (m_url)
        utils::SetStringValue(*m_url, CString());
    if (m.m_scriptVersion < 3) {
        ShowColorControls(false);
    } else {
        CString hex = m.m_skinColor;
        // strtoul would stop at the "#" and give 0. Without it, "336699" is read as 0x336699; an
        // empty text gives black.
        hex.TrimLeft(u'#');
        // The swatch's popup offers the alpha field for these skins.
        if (auto* swatch = dynamic_cast<KestoColorSwatchButton*>(m_swatch.get()))
            swatch->SetSwatchOptions(swatch->GetSwatchOptions() & ~unsigned{KestoColorSwatchButton::kSwatchNoAlpha});
        if (m_swatch) {
            utils::SetColorValue(*m_swatch, static_cast<uint32_t>(std::strtoul(hex.ToUtf8().c_str(), nullptr, 16)));
            // The swatch carries the alpha too, so that a new colour keeps it.
            double alpha = 1;
            if (!revozodod::utility::StringToNumber(m.m_skinAlpha.Str(), alpha, revozodod::utility::kAllowBlanks) ||
                !std::isfinite(alpha))
                alpha = 1;
            // The colour is read back after it was set, so that only its alpha changes.
            nubraui::drawbot::ColorRGBA color = m_swatch->GetColor();
            color.alpha = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
            m_swatch->SetColor(color);
        }
        CallSetColorFunctionAS3();
    }
    // BuildSkinList has chosen the entry of the skin path.
    if (m.m_skinPath.IsEmpty()) {
        // The popup is not set here; UpdateControls moves a popup without a selection to None.
        m.m_selectedIndex = 0;
        m.m_customUrlEdited = false;
        m.m_colorEnabled = false;
    } else {
        if (m.m_selectedIndex == m.m_customIndex) {
            // The path matched no listed skin, so the custom URL is shown. Marking it as edited
            // makes UpdateControls keep this text instead of blanking the field.
            if (m_url)
                utils::SetStringValue(*m_url, m.m_customUrl);
            m.m_customUrlEdited = true;
            m.m_colorEnabled = false;
        } else {
            m.m_customUrlEdited = false;
        }
        // Has to precede UpdateControls, which goes by the popup's index.
        if (m_popup)
            utils::SetPopupIndex(*m_popup, m.m_selectedIndex);
    }
    UpdateControls();
}

// Handles three cases by the popup's index: None, the custom entry and a skin file. Only the last
// one starts polling; the first two return early.
void SelectSkinView::UpdateControls()
{
    if (!m_skinModel)
        return;
    model::SelectSkinIlskDialogModel& m = *m_skinModel;
    if (auto* popup = dynamic_cast<UI_Popup_Kesto*>(m_popup.get()))
        popup->UpdateDisabledState();
    // The popup is asked first; the model's index serves only when the layout has no popup.
    int v = m_popup ? utils::GetPopupIndex(*m_popup) : m.m_selectedIndex;
    const bool script3 = m.m_scriptVersion >= 3;
    if (v <= 0) {
        if (v < 0 && m_popup)
            utils::SetPopupIndex(*m_popup, 0);
        EnableURL(false);
        if (m_url)
            utils::SetStringValue(*m_url, CString());
        m.m_colorEnabled = false;
        EnableColorControls(false);
        if (script3) {
            CallLoadFunctionAS3(CString());
        } else {
            // This player takes the skin from a variable, so the variable is set before "loadIt"
            // is called. The empty value stands for no skin.
            SetVariable(m_player.get(), CString(u"skin"), CString());
            CallFunction(m_player.get(), CString(u"loadIt"));
        }
        SetSizeText(CString());
        return;
    }
    if (v == m.m_customIndex) {
        EnableURL(true);
        if (m_url) {
            // The field starts blank the first time the entry is chosen and shows the earlier URL
            // when the user comes back to it.
            utils::SetStringValue(*m_url, m.m_customUrlEdited ? m.m_customUrl : CString());
            m_url->UI_GainKeyboardFocus(3);
            m_url->SetSelection(0, static_cast<int>(m_url->GetText().size()));
        }
        m.m_colorEnabled = false;
        EnableColorControls(false);
        // A custom skin is not played here: the preview hides the skin.
        if (script3)
            CallHideFunctionAS3();
        else
            CallFunction(m_player.get(), CString(u"hideIt"));
        SetSizeText(CString());
        return;
    }
    EnableURL(false);
    if (m_url)
        utils::SetStringValue(*m_url, CString());
    const CString url =
        v < static_cast<int>(m.m_skinUrls.size()) ? m.m_skinUrls[static_cast<size_t>(v)] : CString();
    if (script3) {
        // Provisional: the colour controls are on while the skin loads, and OnTimerNotify replaces
        // this with the skin's own answer.
        m.m_colorEnabled = true;
        CallLoadFunctionAS3(url);
        EnableColorControls(true);
    } else {
        SetVariable(m_player.get(), CString(u"skin"), url);
        CallFunction(m_player.get(), CString(u"loadIt"));
        ShowColorControls(false);
    }
    // Clears the size of the previous skin until the new one has reported its own.
    SetSizeText(CString());
    m.m_dimensionTries = 0;
    // The timer and its id are made once and used again for later skins; Start below begins a new
    // round with the tries back at 0.
    if (m.m_timerId == 0) {
        m.m_timerId = NextTimerId();
        const int id = m.m_timerId;
        m_timer = std::make_unique<orrin::uisupport::Timer>([this, id] { OnTimerNotify(id); });
    }
    if (m_timer)
        m_timer->Start(kPollingMs);
}

void SelectSkinView::OnSkinPopupChanged()
{
    if (!m_skinModel || !m_popup)
        return;
    model::SelectSkinIlskDialogModel& m = *m_skinModel;
    const int selection = utils::GetPopupIndex(*m_popup);
    // Choosing the current entry again does nothing, which keeps a running poll and the typed URL
    // as they are.
    if (selection == m.m_selectedIndex)
        return;
    if (selection == m.m_separatorIndex) {
        // The separator is no choice, so the popup goes back to the entry it showed before.
        utils::SetPopupIndex(*m_popup, m.m_selectedIndex);
        return;
    }
    // Stopped before the switch, so a tick meant for the old skin cannot fill in the new one's
    // size. UpdateControls starts it again for a skin file.
    StopPolling();
    m.m_selectedIndex = selection;
    // This also stores the labels of None and the custom entry. They do not reach the caller,
    // because ValidateAndApply replaces the path with the result of GetSkinPath.
    if (selection >= 0 && selection < static_cast<int>(m.m_skinNames.size()))
        m.m_skinPath = m.m_skinNames[static_cast<size_t>(selection)];
    // An enabled URL field means the custom entry was the choice until now. Its text is saved here
    // because UpdateControls is about to clear or rewrite the field.
    if (m_url && m_url->IsEnabled()) {
        utils::GetStringValue(*m_url, m.m_customUrl);
        m.m_customUrlEdited = true;
    }
    UpdateControls();
}

void SelectSkinView::OnEditURLChanged()
{
    if (m_skinModel && m_url)
        utils::GetStringValue(*m_url, m_skinModel->m_customUrl);
}

void SelectSkinView::OnColorSwatchChanged()
{
    if (!m_skinModel || !m_swatch)
        return;
    const float alpha = std::clamp(m_swatch->GetColor().alpha, 0.0f, 1.0f);
    // The alpha goes into the top byte, as SetColorFromSwatch expects: 0.5 * 255 = 127.5 rounds to
    // 128, or 0x80.
    m_skinModel->SetColorFromSwatch(static_cast<uint32_t>(std::lround(alpha * 255)) << 24 |
                                    utils::GetColorValue(*m_swatch));
    CallSetColorFunctionAS3();
    // Moves the keyboard focus from the swatch to the view that holds it.
    if (UI_View* parent = m_swatch->GetParentView())
        parent->UI_GainKeyboardFocus(3);
}

bool SelectSkinView::OnTimerNotify(int timerId)
{
    // Ignores a tick when no timer id has been given out or when the id belongs to another timer.
    if (!m_skinModel || m_skinModel->m_timerId == 0 || timerId != m_skinModel->m_timerId)
        return false;
    model::SelectSkinIlskDialogModel& m = *m_skinModel;
    int width = 0, height = 0;
    // Four failed tries, counted 0 to 3, wait for the next tick. The fifth tick, about 1.25
    // seconds after the start, goes on even without an answer; sizes still at 0 then read as no
    // minimum.
    if (!CallGetDimensionsFunctionAS3(m_player.get(), &width, &height) && m.m_dimensionTries <= 3) {
        ++m.m_dimensionTries;
        return true;
    }
    StopPolling();
    SetSizeText(model::SkinSizeText(width, height));
    // Asked only now, as the skin has had time to load; it settles the value that UpdateControls
    // assumed.
    m.m_colorEnabled = CallGetColorMeFunctionAS3();
    EnableColorControls(m.m_colorEnabled);
    // The new text has another width, so it is centred again.
    AdjustTextPos();
    return true;
}

void SelectSkinView::CallLoadFunctionAS3(const CString& url)
{
    CallVoidFunctionAS3(m_player.get(), LoadRequest(url));
}

void SelectSkinView::CallHideFunctionAS3()
{
    CallVoidFunctionAS3(m_player.get(), HideRequest());
}

void SelectSkinView::CallSetColorFunctionAS3()
{
    if (m_skinModel)
        CallVoidFunctionAS3(m_player.get(), SetColorRequest(m_skinModel->m_skinColor, m_skinModel->m_skinAlpha));
}

bool SelectSkinView::CallGetColorMeFunctionAS3()
{
    return CallBooleanFunctionAS3(m_player.get(), GetColorMeRequest());
}

bool SelectSkinView::IsPolling() const
{
    return m_timer && m_timer->IsRunning();
}

void SelectSkinView::StopPolling()
{
    // The timer is stopped but kept, so that UpdateControls can start it again under the same id.
    if (m_timer)
        m_timer->Stop();
}

void SelectSkinView::ShowColorControls(bool shown)
{
    // The swatch is cast to the common view pointer so that it and its label fit in one list; a
    // control missing from the layout is skipped.
    for (const UI_ViewP& view : {static_cast<UI_ViewP>(m_swatch), m_colorText})
        if (view)
            utils::ShowCtrl(*view, shown);
}

void SelectSkinView::EnableColorControls(bool enabled)
{
    for (const UI_ViewP& view : {static_cast<UI_ViewP>(m_swatch), m_colorText})
        if (view)
            utils::EnableCtrl(*view, enabled);
}

void SelectSkinView::EnableURL(bool enabled)
{
    for (const UI_ViewP& view : {static_cast<UI_ViewP>(m_url), m_urlLabel})
        if (view)
            utils::EnableCtrl(*view, enabled);
}

void SelectSkinView::SetSizeText(const CString& text)
{
    if (auto label = std::dynamic_pointer_cast<UI_StaticText>(m_sizeText))
        utils::SetStringValue(*label, text);
}

// ----- The chooser dialog

SelectSkinIlskDialog::SelectSkinIlskDialog(model::SelectSkinIlskDialogModel* model)
    : TarvelIlskDialog(model), SelectSkinView(model)
{
}

SelectSkinIlskDialog::~SelectSkinIlskDialog() = default;

void SelectSkinIlskDialog::InitControls()
{
    DoInitControls(*this);
}

void SelectSkinIlskDialog::ConnectControls()
{
    DoConnectControls();
}

void SelectSkinIlskDialog::ChangeInitialSize()
{
    // The layout has placed the controls again since they were built.
    AdjustTextPos();
    AlignColorControls();
}

void SelectSkinIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    // Ties the layout's element names to the factories that build them. Both popup names give the
    // Kesto popup, the type that the view's casts look for when it updates the disabled state and
    // the cover.
    map["placeholder"] = custom_controls::KestoPlaceholderAdapterFactory;
    map["swatch"] = custom_controls::SwatchAdapterFactory;
    map["popup"] = custom_controls::UI_Popup_KestoAdapterFactory;
    // The skin list: the version-governed popup.
    map["kesto_popup"] = custom_controls::UI_Popup_KestoAdapterFactory;
}

int DoSelectSkinIlskDialog(SelectSkin& choice)
{
    auto model = std::make_unique<model::SelectSkinIlskDialogModel>(&choice);
    auto dialog = std::make_unique<SelectSkinIlskDialog>(model.get());
    dialog->Launch(u"SelectSkinIlskDialog", u"", nullptr);
    // Read while the dialog still exists. The dialog is then destroyed before the model, because
    // its view keeps a plain pointer to the model.
    const int response = dialog->GetResponse();
    dialog.reset();
    model.reset();
    // Every response other than an accepted OK is reported as 2.
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
