/*
 * Turns the panel's record into twelve sections of controls and carries the user's changes back to
 * it. The container view registers the sections in slot order, reads a layout for each, and runs
 * CreateModel, InitControls and ConnectControls on it in that order. A control's message then goes
 * to a model's setter or to the panel and its engine, and ShowRecord writes the record into the
 * controls again. A flag on the panel marks that writing, so that the handlers do not take it for
 * the user's work. The container also stacks the visible sections and fits the palette around
 * them.
 */
#include "FindReplace/panel/FindReplaceSections.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "FindReplace/panel/FindReplacePanel.h"
#include "FontManagement/FontManager.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"
#include "revozodod/PropList.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace kestoauth {

namespace {

using nubraui::controls::UI_ControlChangedMessage;
using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::ui::PointF;
using nubraui::ui::RectF;
using Slots = FindReplaceSectionContainer;

// The list's columns: location, matched items, type and the empty last one
// that takes the width left.
constexpr uint32_t kLocationColumn = 0;
// The column numbers index the tree's columns and the cell texts of each row alike. DrawCell,
// ShowRows and the saved widths depend on them, so a new column has to be added in all of these
// places and in the count of four in InitControls.
constexpr uint32_t kMatchedColumn = 1;
constexpr uint32_t kTypeColumn = 2;
constexpr uint32_t kFillerColumn = 3;
constexpr float kDefaultColumnWidth = 80;
constexpr float kExtraInfoFontSize = 10;

// The control of an id in a section's layout, null when the layout has
// none of that kind.
template <class T> std::shared_ptr<T> Control(const nubraui::ui::UI_NodeBuilder& builder, const std::string& id)
{
    // A node of another class gives null just as a missing one does, so callers test the result.
    // The pointer shares ownership of the node, which keeps the control alive after the builder in
    // LoadSection, a local variable, is gone.
    return std::dynamic_pointer_cast<T>(builder.GetNodeForID(id));
}

// A check box counts as on for any value but 0; a missing one as off.
bool Checked(const std::shared_ptr<nubraui::controls::UI_Checkbox>& box)
{
    return box && box->GetValue() != 0;
}

void ShowCheck(const std::shared_ptr<nubraui::controls::UI_Checkbox>& box, bool on)
{
    if (box)
        box->SetValue(on ? 1 : 0);
}

// While the panel shows its record, the controls' change messages are its own.
class ShowingScope {
public:
    // The former value of the flag is kept because scopes nest: RefreshFontList opens one and
    // calls FillStyleList, which opens another. When the inner one ends the flag must still be
    // true for the rest of the outer one. A null panel makes the scope do nothing.
    explicit ShowingScope(FindReplacePanel* panel) : m_panel(panel), m_was(panel && panel->IsShowing())
    {
        if (m_panel)
            m_panel->Showing() = true;
    }
    ~ShowingScope()
    {
        // Restoring in the destructor also covers early returns and exceptions. A flag left at
        // true would silence the handlers that test Showing.
        if (m_panel)
            m_panel->Showing() = m_was;
    }
    // A copy would put the old value back a second time, at the end of its own life, so copies are
    // forbidden.
    ShowingScope(const ShowingScope&) = delete;
    ShowingScope& operator=(const ShowingScope&) = delete;

private:
    FindReplacePanel* m_panel;
    bool m_was;
};

// Writes the disabled state of the first `count` items, then the chosen value. Callers hold a
// ShowingScope around it, so a change message sent by SetValue does not come back as the user's
// choice. `count` must match the items the record describes, 8 for the search types and 4 for the
// contexts.
void ShowPopupRecord(nubraui::controls::UI_Popup& popup, const FindReplacePopupModel& model, int count)
{
    for (int item = 0; item < count; ++item)
        popup.DisableItem(static_cast<size_t>(item), model.IsItemDisabled(item));
    popup.SetValue(model.GetValue());
}

// 0xAARRGGBB of a swatch's colour, and back.
uint32_t ColorWord(const nubraui::drawbot::ColorRGBA& color)
{
    // Clamping comes before scaling so that a component outside 0 to 1 cannot spill into the
    // neighbouring byte. For example 0.5 gives 127.5, rounded to 128 (0x80), while 1.3 gives 255.
    const auto byte = [](float component) {
        return static_cast<uint32_t>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
    };
    return byte(color.alpha) << 24 | byte(color.red) << 16 | byte(color.green) << 8 | byte(color.blue);
}

nubraui::drawbot::ColorRGBA SwatchColor(const SRGB& color)
{
    // A byte survives the way to a float and back: 128 becomes about 0.50196, and ColorWord makes
    // 128 of it again. The comparison in FindReplaceColorHeader::ShowRecord relies on this to find
    // a swatch already up to date.
    return {color.rgb.red / 255.0f, color.rgb.green / 255.0f, color.rgb.blue / 255.0f, color.rgb.alpha / 255.0f};
}

// A size in whole points, halves rounded up (2.5 gives 3, -2.5 gives -2).
double WholePoints(double value)
{
    // NaN would pass through floor and then differ from any stored size, even from itself, so
    // values that are not finite become 0 here.
    if (!std::isfinite(value))
        return 0;
    return std::floor(value + 0.5);
}

// The shown text of a popup, or the empty text when it has none.
CString ShownText(const tarvel::KestoPreviewPopup* popup)
{
    return popup ? CString(popup->GetValueString()) : CString();
}

// The item whose text is exactly `text` selected, else the first item.
void ShowItem(tarvel::KestoPreviewPopup& popup, const std::u16string& text)
{
    // A text that is not in the list gives a negative index and falls back to item 0. In the
    // family lists that is the entry for any font or for keeping the same one. An empty popup is
    // left as it is.
    const int at = popup.FindStringExact(text);
    if (popup.GetCount() > 0)
        popup.SetValue(at >= 0 ? at : 0);
}

// An interaction with a popup's field (Return, focus leaving, Escape)
// ended with nothing typed in it; a choice from the menu never does.
bool FieldLeftEmpty(const tarvel::KestoPreviewPopup& popup, int changeKind)
{
    // The text is read through the base class UI_Popup by a qualified call, so it is what that
    // class reports for the field and not what a derived popup may give in its place.
    return (changeKind == nubraui::controls::kChangeCommitted || changeKind == nubraui::controls::kChangeCancelled) &&
           popup.nubraui::controls::UI_Popup::GetValueString().empty();
}

} // namespace

// Only the low byte of the stored number counts: 1 and 257 read as open, 0 and 256 as closed.
// `byDefault` is handed over as 1 or 0 for the case that nothing is stored.
bool FindReplaceStoredOpen(const char16_t* name, bool byDefault)
{
    return (kestoprocore::KSPreferences::GetProfileInt(kFindReplacePrefSection, name, byDefault ? 1 : 0) & 0xFF) != 0;
}

// ----- The section base

FindReplaceSection::FindReplaceSection(const char16_t* name, const char* titleKey)
    : tarvel::InspectorSection(name, titleKey == nullptr), m_name(name), m_titleKey(titleKey)
{
    // Closed, a section hides its content (the controls are widgets of
    // their own, which the section's edge would not clip) and shrinks to
    // its head.
    SetKeepContent(false);
}

FindReplaceSection::~FindReplaceSection() = default;

// LoadSection passes this function to the builder, which asks it for the controls a layout names
// by their own type. The class made here matters later, since Control casts the node to the class
// a section wants and gives null when it does not fit. A name that matches no branch returns null.
nubraui::controls::UI_ViewP FindReplaceSection::InstantiateCustomControl(const std::u16string& typeName)
{
    if (typeName == u"KestoFontNamePreviewPopup")
        return std::make_shared<tarvel::KestoFontNamePreviewPopup>(260, 1000);
    if (typeName == u"KestoFontStylePreviewPopup")
        return std::make_shared<tarvel::KestoFontStylePreviewPopup>(260, 1000);
    if (typeName == u"KestoColorSwatchButton")
        return std::make_shared<tarvel::KestoColorSwatchButton>(0);
    // The find and replace texts of the text search take several lines.
    if (typeName == u"KestoMultiTextEdit")
        return std::make_shared<nubraui::controls::UI_TextEdit>(nubraui::controls::UI_TextEdit::kMultiLine);
    if (typeName == u"UI_StaticImage_Kesto")
        return std::make_shared<tarvel::UI_StaticImage_Kesto>();
    // The application's look of the builder's own kinds, and the list of
    // matches.
    if (typeName == u"UI_Popup_Kesto")
        return std::make_shared<tarvel::UI_Popup_Kesto>();
    if (typeName == u"UI_TextButton_Kesto")
        return std::make_shared<tarvel::UI_TextButton_Kesto>();
    if (typeName == u"UI_Checkbox_Kesto")
        return std::make_shared<tarvel::UI_Checkbox_Kesto>();
    if (typeName == u"UI_NumberEdit_Kesto")
        return std::make_shared<tarvel::UI_NumberEdit_Kesto>();
    if (typeName == u"FindReplaceResultTree")
        return std::make_shared<FindReplaceResultTree>();
    return nullptr;
}

// May run again: the earlier label is taken out first, so the section never holds two. The label
// is a child of the section itself and not of its content view, so hiding the content of a closed
// section does not hide the label.
void FindReplaceSection::InitExtraInfoCtrl()
{
    if (m_extraInfoLabel)
        RemoveChild(m_extraInfoLabel.get());
    m_extraInfoLabel = std::make_shared<nubraui::controls::UI_StaticText>(u"");
    m_extraInfoLabel->SetFontSize(kExtraInfoFontSize);
    m_extraInfoLabel->SetTextAlignment(nubraui::controls::UI_StaticText::kAlignRight);
    m_extraInfoLabel->SetVisible(true);
    AppendChild(m_extraInfoLabel);
    ReLocateInfoLabel();
}

// Does nothing for a section that never called InitExtraInfoCtrl. The label is placed again after
// the text is set because its width is measured from the text.
void FindReplaceSection::SetExtraInfo(const CString& text)
{
    if (!m_extraInfoLabel)
        return;
    if (m_extraInfoLabel->GetText() != text.GetString())
        m_extraInfoLabel->SetText(text.GetString());
    ReLocateInfoLabel();
    m_extraInfoLabel->UI_UpdateNow();
    UI_UpdateNow();
}

CString FindReplaceSection::GetExtraInfo() const
{
    return m_extraInfoLabel ? CString(m_extraInfoLabel->GetText()) : CString();
}

void FindReplaceSection::ReLocateInfoLabel()
{
    if (!m_extraInfoLabel)
        return;
    // In the head, 2 pixels from its right edge.
    const float width = std::ceil(nubraui::controls::MeasureText(m_extraInfoLabel->GetText(), kExtraInfoFontSize).width);
    // The measured width is rounded up so the last letter is not cut. In a section 300 wide a text
    // of 57.3 gives a label 58 wide at x 240, ending at 298. A text wider than the section gets a
    // negative x, so it is its beginning that lies outside and the right end stays put.
    const RectF placed{GetFrame().width - width - 2, 0, width, GetHeaderHeight()};
    const RectF frame = m_extraInfoLabel->GetFrame();
    if (placed.x != frame.x || placed.width != frame.width || placed.height != frame.height || placed.y != frame.y)
        m_extraInfoLabel->SetFrame(placed);
}

void FindReplaceSection::UI_SizeChanged()
{
    tarvel::InspectorSection::UI_SizeChanged();
    // The layout's controls take the content's size: wider with the panel,
    // taller for a stretched list.
    if (const auto& content = GetContentView()) {
        // Read after the base class has handled the new size, so that the children follow the
        // content's present frame.
        const RectF frame = content->GetFrame();
        for (const nubraui::controls::UI_ViewP& child : content->GetChildren()) {
            // A child keeps its position and takes only the size. One that already has it is
            // skipped, so repeated calls with the same size set no frames.
            const RectF now = child->GetFrame();
            if (now.width != frame.width || now.height != frame.height)
                child->SetFrame({now.x, now.y, frame.width, frame.height});
        }
    }
    ReLocateInfoLabel();
}

// Needs the panel to be set, unlike Engine and Showing, which accept a section without one.
// RegisterSections sets it before LoadSection calls CreateModel, which relies on it.
FindReplaceSectionContainer& FindReplaceSection::Record() const
{
    return m_panel->GetSections();
}

FindReplaceManager* FindReplaceSection::Engine() const
{
    return m_panel ? m_panel->GetEngine() : nullptr;
}

// False without a panel. Handlers that go on to use the panel therefore test GetPanel as well.
bool FindReplaceSection::Showing() const
{
    return m_panel && m_panel->IsShowing();
}

// ----- Search type and context

void FindReplaceSearchType::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap&)
{
    m_popup = Control<nubraui::controls::UI_Popup>(builder, "UI_SEARCHTYPE");
    // The record is shown before ConnectControls attaches the handler, so the first values cannot
    // be taken for a choice.
    ShowRecord();
}

void FindReplaceSearchType::ConnectControls()
{
    // The choice goes to the panel rather than straight into the record, because a new type
    // concerns more than this popup: the container's ShowRecord later compares the record's type
    // with the one shown and swaps the header and options sections.
    if (m_popup)
        m_popup->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (!Showing() && GetPanel())
                GetPanel()->ChooseSearchType(GetValue());
        });
}

void FindReplaceSearchType::ShowRecord()
{
    if (m_popup && GetPanel()) {
        ShowingScope showing(GetPanel());
        ShowPopupRecord(*m_popup, Record().searchType, 8);
    }
}

void FindReplaceSearchType::SetValue(int index)
{
    if (m_popup)
        m_popup->SetValue(index);
}

int FindReplaceSearchType::GetValue() const
{
    // Gives -1 when the layout has no popup, a value outside the types 0 to 7.
    return m_popup ? static_cast<int>(m_popup->GetValue()) : -1;
}

void FindReplaceSearchType::DisableItem(int index, bool disable)
{
    if (m_popup)
        m_popup->DisableItem(static_cast<size_t>(index), disable);
}

void FindReplaceSearchContext::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap&)
{
    m_popup = Control<nubraui::controls::UI_Popup>(builder, "UI_SEARCHCONTEXT");
    ShowRecord();
}

void FindReplaceSearchContext::ConnectControls()
{
    if (m_popup)
        m_popup->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // The popup is used without a test because the handler exists only where the popup
            // does. The flag is tested first, so showing the record does not send the context back
            // to the panel.
            if (!Showing() && GetPanel())
                GetPanel()->ChooseSearchContext(static_cast<int>(m_popup->GetValue()));
        });
}

void FindReplaceSearchContext::ShowRecord()
{
    if (m_popup && GetPanel()) {
        ShowingScope showing(GetPanel());
        ShowPopupRecord(*m_popup, Record().searchContext, 4);
    }
}

void FindReplaceSearchContext::SetValue(int index)
{
    if (m_popup)
        m_popup->SetValue(index);
}

void FindReplaceSearchContext::DisableItem(int index, bool disable)
{
    if (m_popup)
        m_popup->DisableItem(static_cast<size_t>(index), disable);
}

// ----- The code and text headers

void FindReplaceCodeHeader::CreateModel()
{
    // Points into the panel's record and owns nothing, so the section must not be used after the
    // panel is gone. It has to be set before InitControls, which takes the histories through it.
    m_model = &Record().codeHeader;
}

void FindReplaceCodeHeader::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap&)
{
    m_find = Control<nubraui::controls::UI_Popup>(builder, "UI_CODE_FIND");
    m_replace = Control<nubraui::controls::UI_Popup>(builder, "UI_CODE_REPLACE");
    // The code popups take typed text.
    for (const auto& popup : {m_find, m_replace})
        if (popup)
            popup->SetPopupType(1);
    // The code texts of an earlier panel come back: both recorded, each
    // popup then showing its history's newest entry.
    if (m_model)
        m_model->TakeHistories();
    ShowRecord();
}

void FindReplaceCodeHeader::ConnectControls()
{
    if (m_find)
        m_find->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnFindCodeChanged(); });
    if (m_replace)
        m_replace->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnReplaceCodeChanged(); });
}

// Typing in a code popup, or choosing a recent string, is a change of the
// model's string when the text differs.
void FindReplaceCodeHeader::OnFindCodeChanged()
{
    // The popup needs no test, since ConnectControls attaches this handler to an existing popup.
    // The model is written only when the text differs, so a message that brings the text it
    // already holds causes no further change.
    if (!Showing() && m_model && m_model->FindString() != CString(m_find->GetValueString()))
        m_model->SetFindString(CString(m_find->GetValueString()));
}

void FindReplaceCodeHeader::OnReplaceCodeChanged()
{
    if (!Showing() && m_model && m_model->m_replaceString != CString(m_replace->GetValueString()))
        m_model->SetReplaceString(CString(m_replace->GetValueString()));
}

void FindReplaceCodeHeader::ShowRecord()
{
    if (!m_model)
        return;
    ShowingScope showing(GetPanel());
    const auto show = [](nubraui::controls::UI_Popup& popup, const std::vector<CString>& history, const CString& text) {
        std::vector<std::u16string> items;
        for (const CString& entry : history)
            items.push_back(entry.GetString());
        // The list is rebuilt as a whole when any entry or the order differs, and left untouched
        // otherwise, so showing the record after an unrelated action does not disturb it.
        if (popup.GetItems() != items) {
            popup.RemoveAllItems();
            for (const std::u16string& item : items)
                popup.AddItem(item);
        }
        // Compared last, after the items may have been replaced, so that whatever the rebuilding
        // left in the field ends as the model's text. A field that already shows the text is not
        // written, which leaves it alone while the user types in it.
        if (CString(popup.GetValueString()) != text)
            popup.SetValueString(text.GetString());
    };
    if (m_find)
        show(*m_find, m_model->m_findHistoryList, m_model->FindString());
    if (m_replace) {
        show(*m_replace, m_model->m_replaceHistoryList, m_model->m_replaceString);
        if (m_replace->IsEnabled() != m_model->m_replaceEnabled)
            m_replace->SetEnabled(m_model->m_replaceEnabled);
    }
}

void FindReplaceTextHeader::CreateModel()
{
    m_model = &Record().textHeader;
}

// Only finds the two fields. Their texts arrive with the container's first ShowRecord, as no
// histories have to be taken here.
void FindReplaceTextHeader::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap&)
{
    m_find = Control<nubraui::controls::UI_TextEdit>(builder, "UI_TEXT_FINDTEXT");
    m_replace = Control<nubraui::controls::UI_TextEdit>(builder, "UI_TEXT_REPLACETEXT");
}

void FindReplaceTextHeader::ConnectControls()
{
    if (m_find)
        m_find->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnFindTextChanged(); });
    if (m_replace)
        m_replace->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnReplaceTextChanged(); });
}

void FindReplaceTextHeader::OnFindTextChanged()
{
    if (!Showing() && m_model && m_find && m_model->FindString() != CString(m_find->GetText()))
        m_model->SetFindString(CString(m_find->GetText()));
}

void FindReplaceTextHeader::OnReplaceTextChanged()
{
    if (!Showing() && m_model && m_replace && m_model->m_replaceText != CString(m_replace->GetText()))
        m_model->SetReplaceText(CString(m_replace->GetText()));
}

void FindReplaceTextHeader::ShowRecord()
{
    if (!m_model)
        return;
    ShowingScope showing(GetPanel());
    // Both fields are written only on a difference. Each change the user types can lead to showing
    // the record again, and setting the same text anew would interfere with the typing.
    if (m_find && CString(m_find->GetText()) != m_model->FindString())
        m_find->SetText(m_model->FindString().GetString());
    if (m_replace && CString(m_replace->GetText()) != m_model->m_replaceText)
        m_replace->SetText(m_model->m_replaceText.GetString());
    if (m_replace && m_replace->IsEnabled() != m_model->m_replaceEnabled)
        m_replace->SetEnabled(m_model->m_replaceEnabled);
}

// ----- The font header

FindReplaceFontHeaderController::~FindReplaceFontHeaderController()
{
    // The broadcaster must not reach a controller that no longer exists, so the connection ends
    // here even if the header was never told that it was hidden.
    StopListening();
}

void FindReplaceFontHeaderController::ListenToFonts(bool listen)
{
    // NotifyVisibility may report the same state several times. This test keeps the controller
    // registered once at most and makes a second call with the same value harmless.
    if (listen == m_listening)
        return;
    if (listen)
        ListenTo(ksadocmodel::messaging::GetFontsChangedMessageBroadcaster());
    else
        StopListeningTo(ksadocmodel::messaging::GetFontsChangedMessageBroadcaster());
    m_listening = listen;
}

void FindReplaceFontHeaderController::ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage&)
{
    // Installed or removed fonts: listed again at once when the header
    // shows, else when it next shows.
    m_fontsDirty = true;
    if (m_header->IsVisible()) {
        // The flag set above makes this unforced call fill the lists. ShowModels follows because
        // the refresh may have written another font into the model through TakeFontChoice, and the
        // other sections then have to show the result.
        RefreshFontList(false);
        if (FindReplacePanel* panel = m_header->GetPanel())
            panel->ShowModels();
    }
}

// Fills both family lists and both style lists anew while trying to keep what was chosen, then
// hands the result to the model. An early return leaves the stale mark set, so a call made before
// the font manager or the popups exist is made good by a later one. `force` fills the lists even
// when they are not stale.
void FindReplaceFontHeaderController::RefreshFontList(bool force)
{
    FindReplaceFontHeader& header = *m_header;
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if ((!force && !m_fontsDirty) || !fonts || !header.HasAllPopups())
        return;
    m_showPreview = kestoprocore::KSPreferences::GetProfileBool(u"Application", u"ShowTextMenuPreview", true);
    kestopro::Application* app = kestopro::Application::Get();
    CSketchDoc* document = app ? app->GetActiveSketchDoc() : nullptr;
    // The entries that are no fonts take ids from the reserved base: the base itself for any font,
    // the base plus 1 for keeping the same font and, in FillStyleList, the base plus 2 for any
    // style. With a base of 1000 these are 1000, 1001 and 1002.
    const uint32_t reserved = fonts->GetReservedIdBase();
    ShowingScope showing(header.GetPanel());
    for (const bool replace : {false, true}) {
        tarvel::KestoFontNamePreviewPopup& popup = *header.GetFamilyPopup(replace);
        // Text and id are read before ResetContent empties the popup. The text finds the family
        // again in the new list, and the id serves when the name itself has changed.
        CString shown = ShownText(&popup);
        const int selected = popup.GetCurSel();
        const uint32_t selectedId = selected >= 0 ? popup.GetItemData(selected) : 0;
        popup.ResetContent();
        if (replace)
            popup.AddString(CString(LoadLocalizedText("$$$/GlobalFindReplaceFont/Label/KeepSame=Keep same")),
                            reserved + 1);
        else
            popup.AddString(CString(LoadLocalizedText("$$$/GlobalFindReplaceFont/Label/AnyFont=Any font")), reserved);
        // The separator takes index 1, so the families start at 2. Item 0 stays the entry for any
        // font or for keeping the same one, which TakeFontChoice relies on when it sets its flags.
        popup.AddString(CString(tarvel::KestoPreviewPopup::kSeparator), 0);
        fontpopups::PopulateFamiliesTarvel(*fonts, document, popup, true, true);
        popup.SetShowPreview(m_showPreview);
        // A missing font the document renamed is listed under its new name.
        CString renamed;
        if (popup.FindStringExact(shown.GetString()) < 0 && selectedId && fonts->IsMissingFont(selectedId) &&
            fonts->GetMenuNameForMissingFont(shown, renamed))
            shown = renamed;
        // A family that is gone from the list falls back to item 0. The index now selected is
        // remembered below, because the old number may mean another family in the new list.
        ShowItem(popup, shown.GetString());
        if (popup.GetCurSel() >= 0)
            m_fontIndex[replace ? 1 : 0] = popup.GetCurSel();
        // The extra entries above the fonts are plain rows.
        popup.ResizeExtraListItem(0);
        popup.ResizeExtraListItem(1);
        // The styles belong to the selected family, so they are filled after the family has been
        // restored.
        FillStyleList(replace);
        header.GetStylePopup(false)->SetShowPreview(m_showPreview);
        header.GetStylePopup(true)->SetShowPreview(m_showPreview);
    }
    // Each style popup shows the style last chosen on its side again.
    for (const bool replace : {false, true}) {
        tarvel::KestoFontStylePreviewPopup& style = *header.GetStylePopup(replace);
        // FillStyleList has matched the style by its name; the remembered index goes over that
        // match. An index past the end is ignored: with 4 remembered and only 3 items in the new
        // list, the item FillStyleList chose stays.
        const int last = m_styleIndex[replace ? 1 : 0];
        if (last >= 0 && last < style.GetCount())
            style.SetValue(last);
    }
    m_fontsDirty = false;
    // The ids behind the same names may differ after the refill, so the model takes them again.
    // This is a direct call, so the showing flag, which only the control handlers test, does not
    // hold it back.
    header.TakeFontChoice();
}

// Lists the styles of the family selected on one side and keeps the style shown if the new family
// has one of the same name. It needs the family's selection to be settled first. The find side can
// carry two extra entries at the top, the replace side has none, and TakeFontChoice counts on this
// difference.
void FindReplaceFontHeaderController::FillStyleList(bool replace)
{
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    tarvel::KestoPreviewPopup* family = m_header->GetFamilyPopup(replace);
    tarvel::KestoFontStylePreviewPopup* style = m_header->GetStylePopup(replace);
    if (!fonts || !family || !style)
        return;
    ShowingScope showing(m_header->GetPanel());
    // Read before the list is emptied. After a change of family, Bold stays Bold if the new family
    // has it; otherwise ShowItem selects the first item.
    const CString previous = ShownText(style);
    style->ChangeToOwnerDraw(false);
    style->ResetContent();
    // The find side offers any style of a family with two or more.
    if (!replace) {
        style->AddString(CString(LoadLocalizedText("$$$/GlobalFindReplaceFont/Label/AnyStyle=Any style")),
                         fonts->GetReservedIdBase() + 2);
        style->AddString(CString(tarvel::KestoPreviewPopup::kSeparator), 0);
    }
    fontpopups::AddStyleNames(*fonts, *family, *style, false);
    // The count includes the two extra entries. A family with one style has 3 items, loses both
    // extras and keeps 1; with two styles it has 4 and keeps them all. Item 1 goes before item 0,
    // since removing 0 first would move the separator to 0 and the second call would hit a style.
    if (!replace && style->GetCount() <= 3) {
        style->RemoveItem(1);
        style->RemoveItem(0);
    } else if (!replace) {
        style->ResizeExtraListItem(0);
        style->ResizeExtraListItem(1);
    }
    style->ChangeToOwnerDraw(true);
    ShowItem(*style, previous.GetString());
    // With one style or none there is nothing to choose, so the popup is disabled. On the find
    // side TakeFontChoice then takes the id of the family entry instead.
    style->SetEnabled(style->GetCount() > 1);
}

// Settles the family first, then lists its styles, remembers the style shown and finally passes
// everything to the model. A later step uses what an earlier one left in the popups, so the order
// matters.
void FindReplaceFontHeaderController::OnFontNameChanged(bool replace)
{
    tarvel::KestoPreviewPopup* family = m_header->GetFamilyPopup(replace);
    if (!family)
        return;
    // A reference into the remembered selections, where 0 is the find side and 1 the replace side.
    // Writing `last` below changes the stored index.
    int& last = m_fontIndex[replace ? 1 : 0];
    {
        ShowingScope showing(m_header->GetPanel());
        // With nothing selected, a text that names an entry exactly
        // selects it; a field left empty shows the last family chosen
        // again.
        const std::u16string typed = family->nubraui::controls::UI_Popup::GetValueString();
        if (family->GetCurSel() < 0 && !typed.empty()) {
            const int exact = family->FindStringExact(typed);
            if (exact >= 0)
                family->SetValue(exact);
        }
        if (family->GetCurSel() < 0 || ShownText(family).IsEmpty()) {
            // A remembered index is used only if it still lies within the list, which may have
            // become shorter since. Otherwise the first entry is taken, and an empty list is left
            // without a selection.
            if (last >= 0 && last < family->GetCount())
                family->SetValue(last);
            else if (family->GetCount() > 0)
                family->SetValue(0);
        } else {
            last = family->GetCurSel();
        }
    }
    FillStyleList(replace);
    // The style shown for the family is the one a field left empty gives
    // back.
    if (const tarvel::KestoPreviewPopup* style = m_header->GetStylePopup(replace))
        m_styleIndex[replace ? 1 : 0] = std::max(0, style->GetCurSel());
    m_header->TakeFontChoice();
}

// Nothing depends on the style within the popups, so no list is filled here. The chosen index is
// remembered for a field that is later left empty, with 0 standing for no selection.
void FindReplaceFontHeaderController::StyleChosen(bool replace)
{
    if (tarvel::KestoPreviewPopup* style = m_header->GetStylePopup(replace))
        m_styleIndex[replace ? 1 : 0] = std::max(0, style->GetCurSel());
    m_header->TakeFontChoice();
}

void FindReplaceFontHeaderController::FontNameControlChangedInteractively(bool replace, int changeKind)
{
    tarvel::KestoPreviewPopup* popup = m_header->GetFamilyPopup(replace);
    if (!popup)
        return;
    // Typing completes an entry in the field (type-ahead) and Escape gives
    // back the entry the interaction started from; only an interaction
    // ended on another family lists its styles and changes the search.
    const int phase = popup->InteractionPhase(changeKind);
    const bool emptied = FieldLeftEmpty(*popup, changeKind);
    // For an emptied field the test stops before PreviewChangedInteractively, so no family change
    // is made of it. The last family is put back below instead, without OnFontNameChanged, and the
    // style list stays as it was.
    if (!emptied && popup->PreviewChangedInteractively(phase)) {
        OnFontNameChanged(replace);
    } else if (emptied) {
        // A field left empty shows the last family chosen again.
        const int last = m_fontIndex[replace ? 1 : 0];
        ShowingScope showing(m_header->GetPanel());
        if (last >= 0 && last < popup->GetCount())
            popup->SetValue(last);
    } else if (phase >= 2 && popup->GetCurSel() < 0 &&
               popup->FindStringExact(popup->nubraui::controls::UI_Popup::GetValueString()) >= 0) {
        // The exact name of an entry typed with nothing selected settles
        // on that entry.
        OnFontNameChanged(replace);
    }
    if (phase >= 2)
        popup->PreviewChangedInteractively(0);
}

// Differs from the family's handler in that the model follows every step: while the user types,
// the style completed so far is already searched for. The remembered index moves only when
// StyleChosen runs, so the intermediate steps do not replace the style that an emptied field gives
// back.
void FindReplaceFontHeaderController::StyleNameControlChangedInteractively(bool replace, int changeKind)
{
    tarvel::KestoPreviewPopup* popup = m_header->GetStylePopup(replace);
    if (!popup)
        return;
    const int phase = popup->InteractionPhase(changeKind);
    const bool emptied = FieldLeftEmpty(*popup, changeKind);
    if (!emptied && popup->PreviewChangedInteractively(phase)) {
        StyleChosen(replace);
    } else {
        const int last = m_styleIndex[replace ? 1 : 0];
        // The old style is put back before TakeFontChoice reads the popup below. In the other
        // order the model would take the selection of the emptied field.
        if (emptied && last >= 0 && last < popup->GetCount()) {
            ShowingScope showing(m_header->GetPanel());
            popup->SetValue(last);
        }
        // The style searched for follows every step.
        m_header->TakeFontChoice();
    }
    if (phase >= 2)
        popup->PreviewChangedInteractively(0);
}

FindReplaceFontHeader::~FindReplaceFontHeader() = default;

void FindReplaceFontHeader::CreateModel()
{
    m_model = &Record().fontHeader;
}

void FindReplaceFontHeader::InitControls(nubraui::ui::UI_NodeBuilder& builder,
                                         const nubraui::ui::UI_ControlIdMap& controls)
{
    using nubraui::controls::UI_Checkbox;
    m_findFont = Control<tarvel::KestoFontNamePreviewPopup>(builder, "UI_FontNamePopup_FIND");
    m_findStyle = Control<tarvel::KestoFontStylePreviewPopup>(builder, "UI_FontStylePopup_FIND");
    m_replaceFont = Control<tarvel::KestoFontNamePreviewPopup>(builder, "UI_FontNamePopup_REPLACE");
    m_replaceStyle = Control<tarvel::KestoFontStylePreviewPopup>(builder, "UI_FontStylePopup_REPLACE");
    m_findSize = Control<UI_Checkbox>(builder, "UI_FIND_SIZE");
    m_replaceSize = Control<UI_Checkbox>(builder, "UI_REPLACE_SIZE");
    // The order is smallest size searched, largest size searched, size written. UpdateControls,
    // OnSizeValueChanged and the field numbers given to the handlers use the same three positions.
    const char* const sizes[] = {"UI_FIND_MINSIZE", "UI_FIND_MAXSIZE", "UI_REPLACE_SIZE_TO"};
    for (int i = 0; i < 3; ++i)
        m_sizeFields[i] = Control<nubraui::controls::UI_NumberEdit>(builder, sizes[i]);
    // The family and style popups take typed text; the find side edits
    // stage text fonts the way the text inspector's menus do.
    for (tarvel::KestoPreviewPopup* popup : std::initializer_list<tarvel::KestoPreviewPopup*>{
             m_findFont.get(), m_findStyle.get(), m_replaceFont.get(), m_replaceStyle.get()})
        if (popup)
            popup->SetPopupType(1);
    if (m_findFont)
        m_findFont->SetStageTextMenu(true);
    if (m_findStyle)
        m_findStyle->SetStageTextMenu(true);
    // The small and the large letter beside the sizes searched.
    const char* const images[2][2] = {{"UI_IMAGE_MINSIZE", "TextMinSize"}, {"UI_IMAGE_MAXSIZE", "TextMaxSize"}};
    // The lookup comes first, so an image is set up only where the layout has it. The other entry
    // stays null, and UpdateControls skips it.
    for (int side = 0; side < 2; ++side)
        if (Control<tarvel::UI_StaticImage_Kesto>(builder, images[side][0]))
            m_sizeImages[side] = tarvel::utils::InitStaticImageKesto(builder, controls, images[side][0],
                                                                     images[side][1], kestopro::kIconMd);
    for (const auto& field : m_sizeFields)
        if (field)
            field->SetDecimalPlaces(0);
    // Made once and kept if InitControls runs again. It must exist before ConnectControls, whose
    // popup handlers call it without a test.
    if (!m_controller)
        m_controller = std::make_unique<FindReplaceFontHeaderController>(this);
    UpdateControls();
}

void FindReplaceFontHeader::ConnectControls()
{
    // The handlers capture the side by value, so one pair of functions serves the find and the
    // replace popups. A message pointer that is null is passed on as change kind 0.
    for (const bool replace : {false, true}) {
        if (tarvel::KestoPreviewPopup* family = GetFamilyPopup(replace))
            family->NotifyWhenChanged([this, replace](UI_ControlChangedMessage* message) {
                if (!Showing())
                    m_controller->FontNameControlChangedInteractively(replace, message ? message->kind : 0);
            });
        if (tarvel::KestoPreviewPopup* style = GetStylePopup(replace))
            style->NotifyWhenChanged([this, replace](UI_ControlChangedMessage* message) {
                if (!Showing())
                    m_controller->StyleNameControlChangedInteractively(replace, message ? message->kind : 0);
            });
    }
    if (m_findSize)
        m_findSize->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (!Showing())
                OnFindSizeChanged();
        });
    if (m_replaceSize)
        m_replaceSize->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (!Showing())
                OnReplaceSizeChanged();
        });
    for (int field = 0; field < 3; ++field)
        if (m_sizeFields[field])
            m_sizeFields[field]->NotifyWhenChanged([this, field](UI_ControlChangedMessage*) {
                if (!Showing())
                    OnSizeValueChanged(field);
            });
}

void FindReplaceFontHeader::NotifyVisibility(bool visible)
{
    if (m_controller)
        m_controller->ListenToFonts(visible);
}

void FindReplaceFontHeader::UpdateFontMenu()
{
    if (m_controller)
        m_controller->RefreshFontList(false);
}

// Writes the size boxes, size fields and letter images from the model, without touching the font
// lists. Values that already agree are not set again. It runs after each change of a size, so a
// field also gets back what the model made of the input.
void FindReplaceFontHeader::UpdateControls()
{
    if (!m_model)
        return;
    ShowingScope showing(GetPanel());
    const FindReplaceFontHeaderModel& model = *m_model;
    ShowCheck(m_findSize, model.m_findSizeOn);
    ShowCheck(m_replaceSize, model.m_replaceSizeOn);
    const double values[3] = {model.m_findMinSize, model.m_findMaxSize, model.m_replaceSize};
    for (int i = 0; i < 3; ++i)
        if (m_sizeFields[i]) {
            if (m_sizeFields[i]->GetNumber() != values[i])
                m_sizeFields[i]->SetNumber(values[i]);
            // Fields 0 and 1 belong to the sizes searched and show with the find side's box; field
            // 2 shows with the replace side's box. The two letters follow the find side.
            const bool visible = i < 2 ? model.m_findSizeOn : model.m_replaceSizeOn;
            if (m_sizeFields[i]->IsVisible() != visible)
                m_sizeFields[i]->SetVisible(visible);
        }
    for (const auto& image : m_sizeImages)
        if (image && image->IsVisible() != model.m_findSizeOn)
            image->SetVisible(model.m_findSizeOn);
}

void FindReplaceFontHeader::ShowRecord()
{
    if (!m_model || !IsVisible())
        return;
    // The lists are filled again when the engine asks for it (the search
    // type became font, or the panel showed with it) and they are stale.
    if (m_model->GetFontMenuUpdates() != m_fontMenuRequests) {
        // The model's number of requests is noted here, so one request is answered once.
        // UpdateFontMenu still does nothing when the lists are not stale, which makes a request
        // cheap. A header that is hidden leaves above without noting it, and the request waits
        // until the header shows.
        m_fontMenuRequests = m_model->GetFontMenuUpdates();
        UpdateFontMenu();
    }
    UpdateControls();
    // Fonts are replaced only in the documents searched one at a time.
    if (m_replaceFont && m_replaceFont->IsEnabled() != m_model->m_replaceEnabled) {
        ShowingScope showing(GetPanel());
        m_replaceFont->SetEnabled(m_model->m_replaceEnabled);
    }
}

void FindReplaceFontHeader::OnFindSizeChanged()
{
    // The box is written to the model before UpdateControls reads the model. In the other order
    // the box would be set back to its old state and the click would be lost.
    TakeFontChoice();
    UpdateControls();
}

void FindReplaceFontHeader::OnReplaceSizeChanged()
{
    TakeFontChoice();
    UpdateControls();
}

void FindReplaceFontHeader::OnSizeValueChanged(int field)
{
    if (!m_model)
        return;
    FindReplaceFontHeaderModel& model = *m_model;
    // Starts from the model, so a field missing from the layout keeps its stored size. The fields
    // that exist are all read again and rounded, whichever of them changed.
    double values[3] = {model.m_findMinSize, model.m_findMaxSize, model.m_replaceSize};
    for (int i = 0; i < 3; ++i)
        if (m_sizeFields[i])
            values[i] = WholePoints(m_sizeFields[i]->GetNumber());
    // A range is never inverted: the size typed gives way to the other end.
    if (values[0] > values[1]) {
        if (field == 0)
            values[0] = values[1];
        else if (field == 1)
            values[1] = values[0];
    }
    if (values[0] != model.m_findMinSize || values[1] != model.m_findMaxSize || values[2] != model.m_replaceSize)
        model.SetSizes(values[0], values[1], values[2]);
    // Runs even when the model did not change, because the field may still show what was typed:
    // 12.4 is stored as 12 and appears as 12 again, and a size held at the other end of the range
    // appears at that end.
    UpdateControls();
}

// Reads the four popups and two boxes into the model, calling a setter only where something
// differs. It changes no control, so it can be called from a handler as well as inside a refresh.
// It needs all four popups, since they are used below without a test.
void FindReplaceFontHeader::TakeFontChoice()
{
    if (!m_model || !HasAllPopups())
        return;
    FindReplaceFontHeaderModel& model = *m_model;
    const auto selected = [](const tarvel::KestoPreviewPopup& popup) { return std::max(0, popup.GetCurSel()); };
    // "Any style" looks for the family's first style.
    uint32_t findKey = 0;
    // A list longer than 3 starts with the entry for any style and the separator. For any style,
    // separator, Regular, Bold, a selection of 0 therefore takes the key of item 2, Regular, and a
    // selection of 3 that of Bold. A disabled popup belongs to a family with at most one style,
    // and the family's own id is taken.
    if (m_findStyle->GetCount() > 0 && m_findStyle->IsEnabled()) {
        const int at = selected(*m_findStyle);
        findKey = m_findStyle->GetItemData(at == 0 && m_findStyle->GetCount() > 3 ? 2 : at);
    } else {
        findKey = m_findFont->GetItemData(selected(*m_findFont));
    }
    const CString family = ShownText(m_findFont.get()), styleName = ShownText(m_findStyle.get());
    if (model.SearchFontKey() != findKey || model.SearchFontName() != family || model.SearchFontStyle() != styleName)
        model.SetSearchFont(findKey, family, styleName);
    // The replace side has no extra entries in its style list, so the index needs no correction.
    // Without styles the id of the family entry is used.
    const uint32_t replaceKey = m_replaceStyle->GetCount() > 0 ? m_replaceStyle->GetItemData(selected(*m_replaceStyle))
                                                               : m_replaceFont->GetItemData(selected(*m_replaceFont));
    if (model.ReplaceFontKey() != replaceKey)
        model.SetReplaceFontKey(replaceKey);
    // Item 0 of the family list stands for any font, so a search by font is on from item 2
    // upwards. The style needs the count as well: in a short list item 0 is a real style and there
    // is no choice to make.
    const bool findFont = selected(*m_findFont) != 0;
    const bool findStyle = m_findStyle->GetCount() > 3 && selected(*m_findStyle) != 0;
    const bool findSize = Checked(m_findSize), replaceSize = Checked(m_replaceSize);
    const bool replaceFont = selected(*m_replaceFont) != 0;
    const bool replaceStyle = selected(*m_replaceStyle) != 0;
    if (model.m_findFontOn != findFont || model.m_findStyleOn != findStyle || model.m_findSizeOn != findSize ||
        model.m_replaceFontOn != replaceFont || model.m_replaceSizeOn != replaceSize ||
        model.m_replaceStyleOn != replaceStyle) {
        // SetFlags takes the other five flags and not this one. It is written first, so that the
        // model holds all six by the time SetFlags has run.
        model.m_replaceStyleOn = replaceStyle;
        model.SetFlags(findFont, findStyle, findSize, replaceFont, replaceSize);
    }
}

// ----- The colour and library item headers

void FindReplaceColorHeader::CreateModel()
{
    m_model = &Record().colorHeader;
}

void FindReplaceColorHeader::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap&)
{
    // Looked up by the base class, so a plain swatch button works too. The option below applies
    // only to buttons that turn out to be the application's own kind.
    m_find = Control<nubraui::controls::UI_ColorSwatchButton>(builder, "UI_ColorSwatch_FIND");
    m_replace = Control<nubraui::controls::UI_ColorSwatchButton>(builder, "UI_ColorSwatch_REPLACE");
    // Their colour popups offer the solid colours alone.
    for (const auto& swatch : {m_find, m_replace})
        if (auto* kesto = dynamic_cast<tarvel::KestoColorSwatchButton*>(swatch.get()))
            kesto->SetOptionFlags(tarvel::KestoColorSwatchButton::kSwatchSolidsOnly);
}

void FindReplaceColorHeader::ConnectControls()
{
    for (const bool replace : {false, true})
        if (const auto& swatch = replace ? m_replace : m_find)
            swatch->NotifyWhenChanged([this, replace](UI_ControlChangedMessage*) {
                if (!Showing())
                    ColorChanged(replace);
            });
    // Both colours start red.
    if (m_model) {
        // The words are laid out as ColorWord makes them, so this is full alpha and full red with
        // no green or blue.
        m_model->SetFindColor(0xFFFF0000);
        m_model->SetReplaceColor(0xFFFF0000);
    }
    // The handlers are already attached at this point. ShowRecord sets the flag while it colours
    // the swatches, so ColorChanged does not answer to the starting colours.
    ShowRecord();
}

void FindReplaceColorHeader::ColorChanged(bool replace)
{
    const auto& swatch = replace ? m_replace : m_find;
    if (!swatch || !m_model)
        return;
    const uint32_t word = ColorWord(swatch->GetColor());
    if (replace)
        m_model->SetReplaceColor(word);
    else
        m_model->SetFindColor(word);
}

void FindReplaceColorHeader::ShowRecord()
{
    if (!m_model)
        return;
    ShowingScope showing(GetPanel());
    // Compared as words and not as floats, so that two colours which round to the same bytes count
    // as equal and the swatch is not set again.
    if (m_find && ColorWord(m_find->GetColor()) != m_model->m_findColor.all)
        m_find->SetColor(SwatchColor(m_model->m_findColor));
    if (m_replace && ColorWord(m_replace->GetColor()) != m_model->m_replaceColor.all)
        m_replace->SetColor(SwatchColor(m_model->m_replaceColor));
}

void FindReplaceSymbolHeader::CreateModel()
{
    m_model = &Record().libraryHeader;
}

void FindReplaceSymbolHeader::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap&)
{
    m_find = Control<nubraui::controls::UI_Popup>(builder, "UI_POPUP_FIND");
    m_replace = Control<nubraui::controls::UI_Popup>(builder, "UI_POPUP_REPLACE");
    // Lists of names to choose from.
    for (const auto& popup : {m_find, m_replace})
        if (popup)
            popup->SetPopupType(2);
}

void FindReplaceSymbolHeader::ConnectControls()
{
    // The handler holds the popup as a plain pointer. A shared pointer stored in the popup's own
    // handler would make the popup own itself, and it would never be freed.
    for (const bool replace : {false, true})
        if (const std::shared_ptr<nubraui::controls::UI_Popup>& popup = replace ? m_replace : m_find)
            popup->NotifyWhenChanged([this, replace, popup = popup.get()](UI_ControlChangedMessage*) {
                if (!Showing())
                    ObjectChanged(replace, static_cast<int>(popup->GetValue()));
            });
}

void FindReplaceSymbolHeader::ObjectChanged(bool replace, int index)
{
    // The index refers to the model's names, which ShowRecord lists in the same order. A negative
    // value or one past the end, as can occur with an empty list, chooses nothing.
    if (!m_model || index < 0 || static_cast<size_t>(index) >= m_model->GetNames().size())
        return;
    const CString& name = m_model->GetNames()[static_cast<size_t>(index)];
    if (replace)
        m_model->SelectReplaceName(name);
    else
        m_model->SelectSearchName(name);
}

void FindReplaceSymbolHeader::ShowRecord()
{
    if (!m_model || !m_find || !m_replace)
        return;
    ShowingScope showing(GetPanel());
    std::vector<std::u16string> names;
    for (const CString& name : m_model->GetNames())
        names.push_back(name.GetString());
    for (const bool replace : {false, true}) {
        nubraui::controls::UI_Popup& popup = replace ? *m_replace : *m_find;
        // Both popups list the same names. They are refilled only when the names or their order
        // have changed.
        if (popup.GetItems() != names) {
            popup.RemoveAllItems();
            for (const std::u16string& name : names)
                popup.AddItem(name);
        }
        const CString& shownName = replace ? m_model->SelectedReplaceName() : m_model->SelectedSearchName();
        const auto at = std::find(names.begin(), names.end(), std::u16string(shownName.GetString()));
        // A chosen name that is no longer among the names leaves the popup without a value instead
        // of showing a wrong one. SetValueKnown ends that state before a real index is set. Of two
        // equal names the first is shown.
        if (at == names.end()) {
            popup.SetValueUnknown();
        } else {
            popup.SetValueKnown();
            popup.SetValue(static_cast<double>(at - names.begin()));
        }
        // The replace side also follows the engine (no replacing across
        // every open document).
        popup.SetEnabled(!names.empty() && (!replace || m_model->m_replaceEnabled));
    }
}

void FindReplaceSymbolHeader::UI_SizeChanged()
{
    FindReplaceSubSection::UI_SizeChanged();
    const float width = GetContentView() ? GetContentView()->GetFrame().width : GetFrame().width;
    for (const auto& popup : {m_find, m_replace})
        if (popup) {
            RectF frame = popup->GetFrame();
            // Leaves 8 free at the right edge: in a content 286 wide a popup at x 80 becomes 198
            // wide. Below x plus 8 the width stays at 0 and does not turn negative.
            const float wide = std::max(0.0f, width - frame.x - 8);
            if (frame.width != wide) {
                frame.width = wide;
                popup->SetFrame(frame);
            }
        }
}

// ----- The options

void FindReplaceOptionsSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap&)
{
    // A box missing from the layout is still entered, as null, so the positions match the ids. The
    // options classes address their boxes by these positions, and clearing first keeps them right
    // if this runs again.
    m_boxes.clear();
    for (const char* id : m_ids)
        m_boxes.push_back(Control<nubraui::controls::UI_Checkbox>(builder, id));
}

void FindReplaceOptionsSection::ConnectControls()
{
    for (const auto& box : m_boxes)
        if (box)
            box->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
                if (!Showing())
                    OnCheckChanged();
            });
    // The boxes as the model has them (all off for code, the sources on
    // for text and colour).
    ShowRecord();
}

nubraui::controls::UI_Checkbox* FindReplaceOptionsSection::GetBox(int index) const
{
    // Null stands both for an index outside the list and for a box the layout lacks. Checked then
    // reports off, and ShowCheck does nothing.
    return index >= 0 && static_cast<size_t>(index) < m_boxes.size() ? m_boxes[static_cast<size_t>(index)].get()
                                                                     : nullptr;
}

bool FindReplaceOptionsSection::Checked(int index) const
{
    const nubraui::controls::UI_Checkbox* box = GetBox(index);
    return box && box->GetValue() != 0;
}

void FindReplaceOptionsSection::ShowCheck(int index, bool on)
{
    if (nubraui::controls::UI_Checkbox* box = GetBox(index)) {
        ShowingScope showing(GetPanel());
        box->SetValue(on ? 1 : 0);
    }
}

void FindReplaceCodeOptions::CreateModel()
{
    m_model = &Record().codeOptions;
}

void FindReplaceCodeOptions::OnCheckChanged()
{
    // Every click is a change of the options, even back to where they were.
    if (m_model)
        m_model->SetOptions(Checked(0), Checked(1), Checked(2));
}

void FindReplaceCodeOptions::ShowRecord()
{
    if (!m_model)
        return;
    ShowCheck(0, m_model->m_wholeWord);
    ShowCheck(1, m_model->m_matchCase);
    ShowCheck(2, m_model->m_useWildcard);
}

void FindReplaceTextOptions::CreateModel()
{
    m_model = &Record().textOptions;
}

// Boxes 0 to 2 are the match options and 3 and 4 the places searched. One handler serves the five
// boxes, so a click passes on both groups, including the one that did not change.
void FindReplaceTextOptions::OnCheckChanged()
{
    if (!m_model)
        return;
    m_model->SetOptions(Checked(0), Checked(1), Checked(2));
    m_model->SetScope(Checked(3), Checked(4));
}

void FindReplaceTextOptions::ShowRecord()
{
    if (!m_model)
        return;
    ShowCheck(0, m_model->m_wholeWord);
    ShowCheck(1, m_model->m_matchCase);
    ShowCheck(2, m_model->m_useWildcard);
    ShowCheck(3, m_model->m_textFieldContents);
    ShowCheck(4, m_model->m_framesLayersParameters);
}

void FindReplaceColorOptions::CreateModel()
{
    m_model = &Record().colorOptions;
}

void FindReplaceColorOptions::OnCheckChanged()
{
    if (m_model)
        m_model->SetScope(Checked(0), Checked(1), Checked(2));
}

void FindReplaceColorOptions::ShowRecord()
{
    if (!m_model)
        return;
    ShowCheck(0, m_model->m_searchText);
    ShowCheck(1, m_model->m_searchStrokes);
    ShowCheck(2, m_model->m_searchFills);
}

// ----- The list of matches

FindReplaceResultTree::FindReplaceResultTree() : UI_MultiColumnTree_Kesto(0, 18.0f) {}

void FindReplaceResultTree::SetDrawGridLines(bool horizontal, bool vertical)
{
    m_gridRows = horizontal;
    m_gridColumns = vertical;
    Redraw();
}

// The rows are drawn first so that the lines lie on top of them. Without either kind of line
// nothing more is done.
void FindReplaceResultTree::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    UI_MultiColumnTree_Kesto::UI_Draw(drawbot);
    if (!m_gridRows && !m_gridColumns)
        return;
    const RectF viewed = GetViewedContentRectF();
    const auto line = nubraui::ui::GetColor(nubraui::ui::kGridLineColor);
    const float width = std::max(GetContentRect().width, viewed.width);
    for (UI_MultiColumnTreeRow* row : GetOpenedRows()) {
        const RectF cell = row->GetCellRect(0);
        // Skips rows above the visible part, and the next test ends the loop at the first row
        // below it, which depends on rows running from top to bottom. With rows 18 high and a view
        // from 100 to 150, a row at 72 is skipped, one at 90 gets its line and one at 150 stops
        // the loop.
        if (cell.y + GetRowHeight() < viewed.y)
            continue;
        if (cell.y >= viewed.y + viewed.height)
            break;
        // The line lies in the pixel just under the row: at 18.5 for a row at 0 that is 18 high.
        // RowIndexAt counts this pixel to the same row.
        if (m_gridRows)
            drawbot.StrokeLine(0, cell.y + GetRowHeight() + 0.5f, width, cell.y + GetRowHeight() + 0.5f, line, 1);
        // The last column gets no line at its right edge. The test adds 1 to the column instead of
        // subtracting 1 from the count, which is unsigned and would wrap round with no columns.
        if (m_gridColumns)
            for (uint32_t column = 0; column + 1 < GetNumberOfColumns(); ++column) {
                const RectF c = row->GetCellRect(column);
                drawbot.StrokeLine(c.x + c.width - 0.5f, cell.y, c.x + c.width - 0.5f, cell.y + GetRowHeight() + 1,
                                   line, 1);
            }
    }
}

void FindReplaceResultTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, uint32_t column,
                                     const RectF& rect)
{
    // The tree knows its section only from ConnectControls until the section is destroyed. Outside
    // that time the cells stay without text.
    if (m_section && m_section->GetController())
        m_section->GetController()->OnResultTreeDrawCellOfRow(drawbot, row, column, rect);
}

void FindReplaceResultTree::NotifyOfRowDoubleClicked(UI_MultiColumnTreeRow* row, PointF, uint8_t, int)
{
    if (row && m_section && m_section->GetController())
        m_section->GetController()->OnResultTreeRowDoubleClicked(RowToIndex(row));
}

// Finds the row by a plain search from the top; the first row that contains `y` wins. Each row
// covers its height and the pixel of its grid line, so a row at 0 that is 18 high takes 0 up to
// but not including 19. Below the last row the result is -1.
int FindReplaceResultTree::RowIndexAt(float y) const
{
    const std::vector<UI_MultiColumnTreeRow*>& rows = GetOpenedRows();
    for (size_t index = 0; index < rows.size(); ++index) {
        const RectF cell = rows[index]->GetCellRect(0);
        if (y >= cell.y && y < cell.y + GetRowHeight() + 1)
            return static_cast<int>(index);
    }
    return -1;
}

// A single click counts on release, and only over the row where the button went down. The press
// notes the row as an index and not as a pointer, because ShowRows may replace the row objects in
// between. A second click, another button or a context menu click notes -1.
bool FindReplaceResultTree::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    using nubraui::ui::MouseEvent;
    const int at = RowIndexAt(mouse.GetPosition().y);
    if (mouse.GetAction() == MouseEvent::kPress) {
        const bool single = mouse.IsButton(1) && mouse.GetClickCount() < 2 && !mouse.IsContextMenuClick();
        m_pressedRow = single ? at : -1;
        // A press below the rows takes the keyboard focus and ends here. The base class does not
        // see it, so its handling cannot change the selection.
        if (at < 0 && !mouse.IsContextMenuClick()) {
            UI_GainKeyboardFocus(2);
            return true;
        }
    } else if (mouse.GetAction() == MouseEvent::kRelease) {
        // The noted row is cleared as it is read, so a release without a press of its own does not
        // count as a click. The base class handles the release before the click is reported.
        const int pressed = std::exchange(m_pressedRow, -1);
        const bool handled = UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, mouse);
        if (pressed >= 0 && pressed == at && m_section && m_section->GetController())
            m_section->GetController()->OnResultTreeRowSingleClickDown(at);
        return handled;
    }
    return UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, mouse);
}

void FindReplaceSearchResultController::ConnectControls()
{
    FindReplaceResultTree* tree = m_section->GetTree();
    if (!tree)
        return;
    // The tree needs its section to draw cells and to report clicks, and the callback needs this
    // controller. Both belong to the section, whose destructor takes itself out of the tree again.
    tree->SetSection(m_section);
    tree->SetSelectionChangedCallback([this] { OnRowSelectionChanged(); });
}

void FindReplaceSearchResultController::OnResultTreeDrawCellOfRow(nubraui::drawbot::Drawbot& drawbot,
                                                                  UI_MultiColumnTreeRow& row, uint32_t column,
                                                                  const RectF& rect)
{
    if (column == kFillerColumn)
        return;
    RectF cell = rect;
    if (column == kLocationColumn) {
        // The location starts at x 5 whatever the cell's indentation.
        cell.width = rect.x + rect.width - 5;
        // The right edge stays where it was: x 20 with width 140 becomes x 5 with width 155, and
        // both end at 160.
        cell.x = 5;
    }
    m_section->GetTree()->DrawCellString(drawbot, cell, row.GetCellText(column));
}

void FindReplaceSearchResultController::OnResultTreeRowSingleClickDown(int row)
{
    m_section->GoToRow(row, false);
}

void FindReplaceSearchResultController::OnResultTreeRowDoubleClicked(int row)
{
    m_section->GoToRow(row, true);
}

void FindReplaceSearchResultController::OnRowSelectionChanged()
{
    FindReplaceResultTree* tree = m_section->GetTree();
    // ShowRows selects a row through the same tree, and that must not be taken for a choice by the
    // user, or the engine would be sent to the match again while the panel is only showing it.
    if (!tree || m_section->Showing())
        return;
    const std::vector<UI_MultiColumnTreeRow*> selected = tree->GetSelectedRows();
    // An empty selection is passed on as -1, which GoToRow ignores.
    m_section->GoToRow(selected.empty() ? -1 : tree->RowToIndex(selected.front()), false);
}

void FindReplaceSearchResultController::RemoveAllRows()
{
    FindReplaceResultTree* tree = m_section->GetTree();
    if (!tree)
        return;
    tree->RemoveAllRows();
    // An empty list scrolls over a content as wide as the tree, 10 high.
    if (nubraui::ui::UI_ScrollView* scroll = tree->UI_GetScrollViewAncestor())
        scroll->SetContentSize({tree->UI_GetLocalRectF().width, 10});
    tree->Redraw();
}

// Brings the tree in line with the record. The rows are compared cell by cell first and rebuilt
// only on a difference, so clicking through matches leaves the list and its scroll position alone.
// Selection is handled afterwards in either case, since it can change while the rows stay the
// same.
void FindReplaceSearchResultController::ShowRows()
{
    FindReplaceResultTree* tree = m_section->GetTree();
    FindReplacePanel* panel = m_section->GetPanel();
    if (!tree || !panel)
        return;
    ShowingScope showing(panel);
    const FindReplaceSearchResult& results = panel->GetSections().results;
    const int count = results.GetRowCount();
    // Starts with the counts, so the loop asks the tree for no row it lacks. The loop stops at the
    // first row that differs.
    bool same = static_cast<int>(tree->CountRows(false)) == count;
    for (int index = 0; same && index < count; ++index) {
        const FindReplaceSearchResult::Row& model = results.GetRow(index);
        const UI_MultiColumnTreeRow* row = tree->GetRow(static_cast<size_t>(index));
        same = row && CString(row->GetCellText(kLocationColumn)) == model.location &&
               CString(row->GetCellText(kMatchedColumn)) == model.context &&
               CString(row->GetCellText(kTypeColumn)) == model.type;
    }
    if (!same) {
        if (count == 0) {
            RemoveAllRows();
        } else {
            tree->RemoveAllRows();
            for (int index = 0; index < count; ++index) {
                const FindReplaceSearchResult::Row& model = results.GetRow(index);
                auto row = std::make_shared<UI_MultiColumnTreeRow>();
                row->SetCellText(kLocationColumn, model.location.GetString());
                row->SetCellText(kMatchedColumn, model.context.GetString());
                row->SetCellText(kTypeColumn, model.type.GetString());
                tree->AppendRow(std::move(row));
            }
            // Laid out once for the whole batch.
            tree->LayoutRows();
        }
    }
    const int selected = results.GetSelectedRowIndex();
    // Looked up after a possible rebuild, because rows fetched earlier may no longer be in the
    // tree.
    UI_MultiColumnTreeRow* row = selected >= 0 ? tree->GetRow(static_cast<size_t>(selected)) : nullptr;
    if (row) {
        if (!row->IsSelected())
            tree->SelectRow(row, true, true);
        // The list scrolls only when the record names the selected row as the one to be visible. A
        // plain refresh therefore leaves the user's scroll position as it is.
        if (results.GetVisibleRow() == selected)
            tree->RevealRow(row);
    } else {
        tree->DeselectAllRows(false);
    }
}

FindReplaceSearchResultSection::FindReplaceSearchResultSection()
    : FindReplaceSection(u"frSearchResult", "$$$/FindReplace/Section/Name/Result=RESULT")
{
}

FindReplaceSearchResultSection::~FindReplaceSearchResultSection()
{
    // The tree is also held by the layout's views and may live on for a while. Without this its
    // drawing and click handlers would use a section that is gone.
    if (m_tree)
        m_tree->SetSection(nullptr);
}

void FindReplaceSearchResultSection::InitControls(nubraui::ui::UI_NodeBuilder& builder,
                                                  const nubraui::ui::UI_ControlIdMap&)
{
    // The engine's status shows in the head.
    InitExtraInfoCtrl();
    // The label in the head was made before this, so the status can be shown even when the layout
    // has no list.
    m_tree = Control<FindReplaceResultTree>(builder, "UI_MultiColumnTree");
    if (!m_tree)
        return;
    FindReplaceResultTree& tree = *m_tree;
    // One match at a time: Shift and Command presses select the row alone.
    tree.SetSupportMultipleSelections(false);
    tree.SetDrawGridLines(true, false);
    tree.SetWantsKeyboardFocus(true);
    // The columns stay where they are.
    tree.SetAllowColumnMovingByUser(false, true);
    nubraui::controls::UI_MultiColumnTreeHeaderRow* header = tree.GetHeaderRow() ? tree.GetHeaderRow()
                                                                                 : tree.CreateHeaderRow();
    // Adds only what is missing, so a tree that already has columns ends with at least the four
    // that the constants name.
    while (tree.GetNumberOfColumns() < 4)
        tree.AddColumn(kDefaultColumnWidth);
    if (header) {
        header->SetAllowUserColumnMove(false);
        header->SetColumnTitle(header->GetColumnAt(kLocationColumn),
                               LoadLocalizedText("$$$/KESTO/FindReplaceResult/Location=Location"));
        header->SetColumnTitle(header->GetColumnAt(kMatchedColumn),
                               LoadLocalizedText("$$$/KESTO/FindReplaceResult/MatchedItems=Matched Items"));
        header->SetColumnTitle(header->GetColumnAt(kTypeColumn),
                               LoadLocalizedText("$$$/KESTO/FindReplaceResult/Type=Type"));
        // The titles show above the rows; the rows keep the engine's order,
        // so no column shows a sort direction.
        header->SetSortColumn(0);
        header->SetShown(true);
    }
    // Half the width for the location, the rest but 22 for the matched text.
    const float width = tree.UI_GetLocalRectF().width;
    // A tree 285 wide gives the location 143, rounded up from 142.5, and the matched text 120. The
    // lower limit of 0 matters while the tree is narrower than these parts need. The type column
    // keeps the default width.
    const float location = std::ceil(width * 0.5f);
    tree.SetColumnWidth(kLocationColumn, location);
    tree.SetColumnWidth(kMatchedColumn, std::max(0.0f, width - location - 22));
    tree.SetAutoResizableColumns({kFillerColumn});
}

void FindReplaceSearchResultSection::ConnectControls()
{
    m_controller = std::make_unique<FindReplaceSearchResultController>(this);
    m_controller->ConnectControls();
}

void FindReplaceSearchResultSection::ShowRecord()
{
    if (m_controller)
        m_controller->ShowRows();
    // The status is read from the record after the rows are shown, and it is written even when
    // there is no list to fill.
    SetExtraInfo(Record().GetExtraInfo(Slots::kResults));
}

void FindReplaceSearchResultSection::ForceLayout()
{
    if (m_controller)
        m_controller->ShowRows();
}

void FindReplaceSearchResultSection::UI_SizeChanged()
{
    // The base class sizes only the direct children of the content. The tree's own frame is set
    // here, so that the list fills the section even if the layout places it deeper.
    FindReplaceSection::UI_SizeChanged();
    if (m_tree && GetContentView()) {
        const RectF content = GetContentView()->GetFrame();
        const RectF frame = m_tree->GetFrame();
        const RectF fill{0, 0, content.width, content.height};
        if (frame.x != fill.x || frame.y != fill.y || frame.width != fill.width || frame.height != fill.height)
            m_tree->SetFrame(fill);
    }
}

void FindReplaceSearchResultSection::GoToRow(int row, bool edit)
{
    FindReplacePanel* panel = GetPanel();
    if (!panel || row < 0 || row >= Record().results.GetRowCount())
        return;
    // The engine's two click methods take no row, so the record has to carry it before either is
    // called. ShowModels comes last, since the engine may have changed the record in answering.
    Record().results.SetSelectedRowIndex(row);
    if (FindReplaceManager* engine = Engine()) {
        if (edit)
            engine->OnLocationDoubleClick();
        else
            engine->OnLocationClick();
    }
    panel->ShowModels();
}

void FindReplaceSearchResultSection::SaveColumnWidths(revozodod::proplist::PropList* state) const
{
    if (!state || !m_tree)
        return;
    // The widths are stored as doubles under one key for each of the first three columns. The
    // filler column is left out because it takes whatever width remains.
    state->SetValue(kLocationColumnWidth, static_cast<double>(m_tree->GetColumnWidth(kLocationColumn)));
    state->SetValue(kMatchColumnWidth, static_cast<double>(m_tree->GetColumnWidth(kMatchedColumn)));
    state->SetValue(kTypeColumnWidth, static_cast<double>(m_tree->GetColumnWidth(kTypeColumn)));
}

void FindReplaceSearchResultSection::LoadColumnWidths(const revozodod::proplist::PropList* state)
{
    if (!state || !m_tree)
        return;
    const std::pair<const char*, uint32_t> columns[] = {
        {kLocationColumnWidth, kLocationColumn}, {kMatchColumnWidth, kMatchedColumn}, {kTypeColumnWidth, kTypeColumn}};
    for (const auto& [key, column] : columns) {
        double width = 0;
        // A missing, negative or non-finite value leaves the column at its present width. A width
        // of 0 is accepted.
        if (state->GetValue(key, width) && std::isfinite(width) && width >= 0)
            m_tree->SetColumnWidth(column, static_cast<float>(width));
    }
    // The cells and the title row take the widths.
    m_tree->LayoutRows();
}

// ----- The button bar

FindReplaceButtonBarSection::FindReplaceButtonBarSection() : FindReplaceSection(u"frButtonBar", nullptr)
{
    // The timer's id must be unique because UI_DoTimerNotify tells timers apart by it. Without a
    // node manager the member keeps its initial value.
    if (nubraui::ui::UI_NodeManager* nodes = nubraui::ui::UI_NodeManager::Get(false))
        m_timerId = nodes->GetUniqueTimerID();
}

FindReplaceButtonBarSection::~FindReplaceButtonBarSection()
{
    // The timer runs only during a lock, so only then is there one to remove. Left running, it
    // would notify a section that no longer exists.
    if (m_locked)
        UI_RemoveTimer(m_timerId);
}

void FindReplaceButtonBarSection::InitControls(nubraui::ui::UI_NodeBuilder& builder,
                                               const nubraui::ui::UI_ControlIdMap&)
{
    // The position in this list is the button's number everywhere else: 0 find, 1 find all, 2
    // replace, 3 replace all. The operations in ConnectControls must keep the same order.
    const char* const ids[] = {"UI_FIND", "UI_FINDALL", "UI_REPLACE", "UI_REPLACEALL"};
    for (int i = 0; i < 4; ++i)
        m_buttons[i] = Control<nubraui::controls::UI_TextButton>(builder, ids[i]);
}

void FindReplaceButtonBarSection::ConnectControls()
{
    void (FindReplaceManager::*const operations[])() = {&FindReplaceManager::DoFindNext, &FindReplaceManager::DoFindAll,
                                                        &FindReplaceManager::DoReplace,
                                                        &FindReplaceManager::DoReplaceAll};
    for (int i = 0; i < 4; ++i)
        if (m_buttons[i])
            m_buttons[i]->NotifyWhenChanged(
                [this, operation = operations[i]](UI_ControlChangedMessage*) { RunLocked(operation); });
}

// Runs one engine operation with the four buttons disabled, shows the result and starts the timer
// that ends the lock. The lock outlasts the operation by that interval, so a click that arrives
// directly after a long search is dropped as well.
void FindReplaceButtonBarSection::RunLocked(void (FindReplaceManager::*operation)())
{
    FindReplaceManager* engine = Engine();
    // A click while locked finds every button disabled: nothing runs.
    if (!engine || m_locked)
        return;
    // The steps below use each of the four buttons without a test, so the lock is taken only when
    // all are there.
    const bool buttons = std::all_of(std::begin(m_buttons), std::end(m_buttons), [](const auto& b) { return b; });
    // Without its buttons there is nothing to lock.
    if (!buttons) {
        (engine->*operation)();
        GetPanel()->ShowModels();
        return;
    }
    // Noted before ShowRecord disables the buttons; afterwards the states before the click could
    // no longer be read from them.
    for (int i = 0; i < 4; ++i)
        m_savedEnabled[i] = m_buttons[i]->IsEnabled();
    m_locked = true;
    ShowRecord();
    // An exception leaves the buttons disabled until the engine's next
    // enabling decision (ShowModels) sets them.
    try {
        (engine->*operation)();
    } catch (...) {
        // The timer has not been started yet, so nothing else would end the lock, and later clicks
        // would be refused. The exception then goes on to the caller.
        m_locked = false;
        throw;
    }
    // Still locked here: the record's new button states are in place, but ShowRecord keeps the
    // buttons disabled until the timer fires.
    GetPanel()->ShowModels();
    UI_InstallTimer(0.1, m_timerId);
}

bool FindReplaceButtonBarSection::UI_DoTimerNotify(int id)
{
    if (id != m_timerId)
        return FindReplaceSection::UI_DoTimerNotify(id);
    // Removing the timer at its first call makes it fire once for each lock.
    UI_RemoveTimer(m_timerId);
    m_locked = false;
    for (int i = 0; i < 4; ++i)
        if (m_buttons[i])
            m_buttons[i]->SetEnabled(m_savedEnabled[i]);
    return true;
}

void FindReplaceButtonBarSection::EnableFindButton(bool enable)
{
    if (m_buttons[0])
        m_buttons[0]->SetEnabled(enable);
}

void FindReplaceButtonBarSection::EnableFindAllButton(bool enable)
{
    if (m_buttons[1])
        m_buttons[1]->SetEnabled(enable);
}

void FindReplaceButtonBarSection::EnableReplaceButton(bool enable)
{
    if (m_buttons[2])
        m_buttons[2]->SetEnabled(enable);
}

void FindReplaceButtonBarSection::EnableReplaceAllButton(bool enable)
{
    if (m_buttons[3])
        m_buttons[3]->SetEnabled(enable);
}

void FindReplaceButtonBarSection::ShowRecord()
{
    if (!GetPanel())
        return;
    const FindReplaceButtonBar& states = Record().buttons;
    // The lock goes over the record. A state the engine turns on during an operation does not
    // enable a button before the lock ends.
    EnableFindButton(!m_locked && states.find);
    EnableFindAllButton(!m_locked && states.findAll);
    EnableReplaceButton(!m_locked && states.replace);
    EnableReplaceAllButton(!m_locked && states.replaceAll);
}

// ----- The container

FindReplaceSectionContainerView::FindReplaceSectionContainerView(FindReplacePanel* panel, LayoutReader reader)
    : m_panel(panel), m_reader(std::move(reader))
{
    // A reader given by the caller is used as it is, which lets the sections be built without the
    // application's resources. The default one gives no text when there is no resource manager,
    // and LoadSection treats that as a missing layout.
    if (!m_reader)
        m_reader = [](const std::u16string& name) -> std::optional<std::string> {
            const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
            return resources ? resources->GetText(revozodod::utility::UTF16to8(name), "xml") : std::nullopt;
        };
    // Both function objects are shared by the sections hooked up later. This one runs on the
    // change itself and stores the new state; the second runs when the change has finished and
    // lays the stack out again.
    m_changed = std::make_shared<tarvel::ui::SectionView::OpenStateCallback>(
        [this](tarvel::ui::SectionView* section, bool opened, bool) { OnSectionOpenStateChanged(section, opened); });
    m_finished = std::make_shared<tarvel::ui::SectionView::OpenStateCallback>(
        [this](tarvel::ui::SectionView* section, bool opened, bool) {
            OnSectionOpenStateChangeFinished(section, opened);
        });
}

FindReplaceSectionContainerView::~FindReplaceSectionContainerView()
{
    // Sections may be held elsewhere and outlive the container, and they still hold these function
    // objects. Emptying the shared functions removes the captured pointer to this view from all of
    // them at once.
    if (m_changed)
        *m_changed = nullptr;
    if (m_finished)
        *m_finished = nullptr;
    m_currentOptions.reset();
    m_currentHeader.reset();
    m_toggledSection.reset();
    m_sectionList.clear();
}

void FindReplaceSectionContainerView::RegisterSections()
{
    // The position in the list is the slot number that SlotOf, GetSection and the constants of the
    // record use: 0 search type, 1 to 5 headers, 6 context with the OPTIONS head, 7 to 9 options,
    // 10 results, 11 buttons. It is also the order from top to bottom, so inserting a section
    // changes the numbering of those after it.
    m_sectionList.clear();
    m_sectionList.push_back(std::make_shared<FindReplaceSearchType>());
    m_sectionList.push_back(std::make_shared<FindReplaceCodeHeader>());
    m_sectionList.push_back(std::make_shared<FindReplaceTextHeader>());
    m_sectionList.push_back(std::make_shared<FindReplaceFontHeader>());
    m_sectionList.push_back(std::make_shared<FindReplaceColorHeader>());
    m_sectionList.push_back(std::make_shared<FindReplaceSymbolHeader>());
    m_sectionList.push_back(std::make_shared<FindReplaceSearchContext>());
    m_sectionList.push_back(std::make_shared<FindReplaceCodeOptions>());
    m_sectionList.push_back(std::make_shared<FindReplaceTextOptions>());
    m_sectionList.push_back(std::make_shared<FindReplaceColorOptions>());
    m_sectionList.push_back(std::make_shared<FindReplaceSearchResultSection>());
    m_sectionList.push_back(std::make_shared<FindReplaceButtonBarSection>());
    for (const auto& section : m_sectionList) {
        section->BuildChildren();
        // Set for the whole list before LoadSections, because CreateModel reaches the record
        // through the panel.
        section->SetPanel(m_panel);
    }
}

void FindReplaceSectionContainerView::LoadSections()
{
    for (const auto& section : m_sectionList)
        LoadSection(*section);
}

// Builds one section from its layout text and connects it to its model. A missing layout or an
// error while building is written to the trace and leaves the section without content, while the
// steps that follow still run, so the section has its model and counts in the stack. The result
// says whether there is content.
bool FindReplaceSectionContainerView::LoadSection(FindReplaceSection& section)
{
    const std::optional<std::string> layout = m_reader(section.GetName());
    const std::string name = revozodod::utility::UTF16to8(section.GetName());
    nubraui::ui::UI_ControlIdMap controls;
    // With no layout the builder gets an empty text, so that InitControls below still has a
    // builder to ask.
    nubraui::ui::UI_NodeBuilder builder(layout.value_or(std::string()), name);
    nubraui::controls::UI_ViewP content;
    if (layout) {
        try {
            content = builder.Build(nullptr, controls, &FindReplaceSection::InstantiateCustomControl);
        } catch (const revozodod::Exception& error) {
            kestoprocore::trace::TraceHost::Get().AppendLine(
                revozodod::utility::UTF8to16(name + ": " + error.what()));
        }
    } else {
        kestoprocore::trace::TraceHost::Get().AppendLine(revozodod::utility::UTF8to16(name + ": no layout"));
    }
    section.SetLabel(section.GetTitleKey() ? LoadLocalizedText(section.GetTitleKey()) : std::u16string());
    const RectF local = content ? content->UI_GetLocalRectF() : RectF{};
    section.SetContentSize({local.width, local.height});
    // Kept apart from the content size, which changes when the list is stretched. RebuildLayout
    // uses this one as the list's smallest height.
    section.SetOriginalContentSize({local.width, local.height});
    // Closed, a section with a head is its head alone.
    section.SetAnimatedCollapsedSize({local.width, 0});
    // The order is fixed: InitControls of some sections already shows the model, and
    // ConnectControls attaches handlers to the controls InitControls found.
    section.CreateModel();
    section.InitControls(builder, controls);
    section.ConnectControls();
    if (content) {
        // Leaves an edge of 1 on each side. A content of 286 by 100 under a head of 20 gives a
        // section of 288 by 122 with the content at x 1, y 21.
        section.SetFrame({0, 0, local.width + 2, local.height + 2 + section.GetHeaderHeight()});
        if (section.GetContentView()) {
            section.GetContentView()->SetFrame({1, section.GetHeaderHeight() + 1, local.width, local.height});
            section.GetContentView()->AppendChild(content);
        }
    }
    section.SetBuilt(content != nullptr);
    return content != nullptr;
}

bool FindReplaceSectionContainerView::AllSectionsBuilt() const
{
    // An empty list must not pass for complete, which all_of alone would report.
    return !m_sectionList.empty() &&
           std::all_of(m_sectionList.begin(), m_sectionList.end(), [](const auto& s) { return s->IsBuilt(); });
}

void FindReplaceSectionContainerView::CreateControlsContainer()
{
    // The sections in their order.
    if (m_hooked)
        return;
    for (const auto& section : m_sectionList)
        AddSectionIntoContainer(section);
    // A second call would add each section again and attach its callbacks twice.
    // DestroyControlsContainer clears the mark.
    m_hooked = true;
}

void FindReplaceSectionContainerView::AddSectionIntoContainer(const std::shared_ptr<FindReplaceSection>& section)
{
    AppendChild(section);
    // The headers and options that depend on the search type start hidden.
    // UpdateCurrentSubSections shows the ones that fit; the rest of the sections are visible from
    // the start.
    section->SetVisible(dynamic_cast<FindReplaceSubSection*>(section.get()) == nullptr);
    HookupInspectorSection(section);
}

void FindReplaceSectionContainerView::HookupInspectorSection(const std::shared_ptr<FindReplaceSection>& section)
{
    // Restoring the stored state stores nothing (the callbacks come after).
    const bool open = FindReplaceStoredOpen(section->GetName(), section->GetDefaultIsOpen());
    section->SetOpened(open);
    // (A section starts closed, so closing it again hides nothing.)
    if (section->GetContentView())
        section->GetContentView()->SetVisible(open);
    // The record takes the restored state too. Otherwise ShowRecord would find it different from
    // the section's and open or close the section again.
    const int slot = SlotOf(section.get());
    if (m_panel && slot >= 0)
        m_panel->GetSections().OpenSection(slot, open);
    section->NotifyWhenOpenStateChanged(m_changed);
    section->NotifyWhenOpenStateChangeFinished(m_finished);
}

// Drops the sections altogether, not just from the view. RegisterSections and LoadSections have to
// run again before CreateControlsContainer has anything to add.
void FindReplaceSectionContainerView::DestroyControlsContainer()
{
    for (const auto& section : m_sectionList)
        RemoveChild(section.get());
    m_currentOptions.reset();
    m_currentHeader.reset();
    m_toggledSection.reset();
    m_sectionList.clear();
    m_hooked = false;
}

std::shared_ptr<FindReplaceSection> FindReplaceSectionContainerView::GetSection(int slot) const
{
    // A slot outside the list throws and does not give null, so callers that may run without
    // sections test the list first, as UpdateCurrentSubSections does.
    if (slot < 0 || static_cast<size_t>(slot) >= m_sectionList.size())
        throw std::out_of_range("FindReplaceSectionContainerView::GetSection");
    return m_sectionList[static_cast<size_t>(slot)];
}

FindReplaceModelBase* FindReplaceSectionContainerView::GetModel(int slot) const
{
    return GetSection(slot)->GetModel();
}

// Compares addresses, so a section that is not in the list, or null, gives -1. The open state
// handlers use this to ignore it.
int FindReplaceSectionContainerView::SlotOf(const tarvel::ui::SectionView* section) const
{
    for (size_t slot = 0; slot < m_sectionList.size(); ++slot)
        if (m_sectionList[slot].get() == section)
            return static_cast<int>(slot);
    return -1;
}

void FindReplaceSectionContainerView::OnSectionOpenStateChanged(tarvel::ui::SectionView* section, bool opened)
{
    const int slot = SlotOf(section);
    if (slot < 0)
        return;
    // Stored under the section's name as 1 or 0, which is what HookupInspectorSection reads back.
    // The record is changed in the same step, so the next ShowRecord agrees with the click and
    // does not undo it.
    kestoprocore::KSPreferences::WriteProfileInt(kFindReplacePrefSection, m_sectionList[slot]->GetName(),
                                                 opened ? 1 : 0);
    if (m_panel)
        m_panel->GetSections().OpenSection(slot, opened);
}

void FindReplaceSectionContainerView::OnSectionOpenStateChangeFinished(tarvel::ui::SectionView* section, bool)
{
    const int slot = SlotOf(section);
    if (slot < 0)
        return;
    // Tells the layout which section caused it, since a floating palette is treated differently
    // when a section was opened. It has to be set before RebuildLayout, which clears it.
    m_toggledSection = m_sectionList[static_cast<size_t>(slot)];
    RebuildLayout(false);
    if (m_panel)
        m_panel->ShowModels();
}

void FindReplaceSectionContainerView::OpenSection(int slot, bool open)
{
    const std::shared_ptr<FindReplaceSection> section = GetSection(slot);
    // Returning on an equal state ends the exchange between record and section: once both agree,
    // no further layout is started.
    if (section->GetOpened() == open)
        return;
    section->SetOpened(open);
    m_toggledSection = section;
    RebuildLayout(false);
}

// Hides the header and options shown so far, takes the pair for the new type and lays the stack
// out again. The old pair is hidden first even if the new type uses it too, because it is shown
// again a few lines below.
void FindReplaceSectionContainerView::UpdateCurrentSubSections(int searchType)
{
    if (m_currentHeader)
        m_currentHeader->SetVisible(false);
    if (m_currentOptions)
        m_currentOptions->SetVisible(false);
    m_currentHeader.reset();
    m_currentOptions.reset();
    m_shownSearchType = searchType;
    // A value of -1 means the type has no such section. The member then stays null and nothing is
    // shown in that place.
    int header = -1, options = -1;
    FindReplaceSectionContainer::SubSectionsOf(searchType, header, options);
    if (!m_sectionList.empty()) {
        if (header >= 0)
            m_currentHeader = GetSection(header);
        if (options >= 0)
            m_currentOptions = GetSection(options);
    }
    if (m_currentHeader)
        m_currentHeader->SetVisible(true);
    if (m_currentOptions)
        m_currentOptions->SetVisible(true);
    RebuildLayout(false);
}

void FindReplaceSectionContainerView::NotifyVisibility(bool visible)
{
    for (const auto& section : m_sectionList)
        section->NotifyVisibility(visible);
}

void FindReplaceSectionContainerView::UI_SizeChanged()
{
    nubraui::controls::UI_View::UI_SizeChanged();
    // The size has already been changed from outside, so only the sections are fitted to it.
    // Asking for a new palette size at this point would work against the user's resizing.
    RebuildLayout(true);
}

// Stacks the visible sections and then works in one of two ways. With `adjustPanel` false the
// sections have changed, so the palette is fitted to the stack, and the function calls itself once
// with true. With true the palette's size is given, so the button bar goes to the bottom edge and
// the open result list takes the room between. It does nothing without an area, without a panel or
// before the twelve sections exist.
void FindReplaceSectionContainerView::RebuildLayout(bool adjustPanel)
{
    const RectF bounds = UI_GetLocalRectF();
    if (bounds.width <= 0 || bounds.height <= 0 || m_sectionList.size() != Slots::kSectionCount || !m_panel)
        return;
    const bool floating = m_panel->IsFloating();
    // The width: the container's, or the widest section's.
    float width = bounds.width;
    // The sections share one width, so a section wider than the container makes the others as
    // wide. Hidden ones are not asked.
    for (const auto& section : m_sectionList)
        if (section->IsVisible()) {
            section->Layout();
            width = std::max(width, section->GetLaidOutSize().x);
        }
    const std::shared_ptr<FindReplaceSection>& options = m_sectionList[Slots::kSearchContext];
    // The options for the search type belong under the OPTIONS head and follow its open state.
    // This is settled before the stacking, because a hidden section takes no height.
    if (m_currentOptions && m_currentOptions->IsVisible() != options->GetOpened())
        m_currentOptions->SetVisible(options->GetOpened());
    FindReplaceSection& result = *m_sectionList[Slots::kResults];
    // A docked list starts from its layout height at each stacking.
    if (!floating && result.GetOpened())
        result.SetContentSize(result.GetOriginalContentSize());
    // Top to bottom: an open section is its head and content, a closed one
    // its head.
    float y = 0;
    for (const auto& section : m_sectionList) {
        if (!section->IsVisible())
            continue;
        const float height = section->GetOpened() ? section->GetSizeForContentSize(section->CalcContentSize()).y
                                                  : section->GetLaidOutSize().y;
        section->SetFrame({0, y, width, height});
        y += height;
    }
    // As an example for the height below: in a stack of 500 whose list is 200 high now and 120 in
    // its layout, the least height is 420. With the list closed it is the whole stack.
    const float stack = y;
    // The least height counts the list at its layout height.
    const float minimum = stack - (result.GetOpened() ? result.CalcContentSize().y - result.GetOriginalContentSize().y
                                                      : 0);
    PELLOWWidgetRef palette = m_panel->GetHostWidget();
    if (adjustPanel) {
        // Done once, at the first fitting after the host widget exists. Later changes of the least
        // height go through the other branch. The four sizes are set together, so they are all
        // read first, and nothing is changed if one cannot be read.
        if (!m_minSizeSet && m_panel->IsCreated() && palette) {
            PELLOWSize least;
            PELLOWSize size, preferred, most;
            if (PELLOWPaletteGetMinimumSize(palette, &least) == kPellowOK && least.height != minimum &&
                PELLOWPaletteGetSize(palette, &size) == kPellowOK &&
                PELLOWPaletteGetPreferredSize(palette, &preferred) == kPellowOK &&
                PELLOWPaletteGetMaximumSize(palette, &most) == kPellowOK) {
                least.height = minimum;
                PELLOWPaletteChangeSizes(palette, least, preferred, size, most);
            }
            m_minSizeSet = true;
        }
        // The bar on the bottom edge, the open list stretched between,
        // never below its layout height.
        FindReplaceSection& bar = *m_sectionList[Slots::kButtonBar];
        RectF barFrame = bar.GetFrame();
        // The room between the bar's bottom edge and the container's. If the container is 600 high
        // and the bar ends at 540, the bar moves down by 60 and the list grows by 60. In a
        // container that is too short the value is negative, and the bar moves up.
        const float delta = bounds.y + bounds.height - (barFrame.y + barFrame.height);
        barFrame.y += delta;
        bar.SetFrame(barFrame);
        RectF resultFrame = result.GetFrame();
        const float stretched = resultFrame.height + delta;
        if (result.GetOpened() && result.IsVisible() &&
            stretched > result.GetSizeForContentSize(result.GetOriginalContentSize()).y) {
            resultFrame.height = stretched;
            result.SetFrame(resultFrame);
            // A floating list keeps the stretched height as its content size, so the next stacking
            // starts from it and finds no room left over. A docked one is set back to its layout
            // height at each stacking, so nothing is kept for it.
            if (floating) {
                const PointF content = result.CalcContentSize();
                result.SetContentSize({content.x, content.y + delta});
            }
        }
    } else {
        // Above 0 when the stack does not fit: 560 in a container of 500 gives 60, and a palette
        // that follows grows by 60. Below 0 there is room left, and the palette may shrink by that
        // much. No growth value means that the sizes are not touched.
        const float overflow = stack - bounds.height;
        const bool opened = m_toggledSection && m_toggledSection->GetOpened();
        const std::optional<float> growth = FindReplacePaletteGrowth(floating, opened, overflow);
        PELLOWSize least, size, preferred, most;
        if (palette && growth &&
            PELLOWPaletteGetMinimumSize(palette, &least) == kPellowOK &&
            PELLOWPaletteGetSize(palette, &size) == kPellowOK &&
            PELLOWPaletteGetUnconstrainedPreferredSize(palette, &preferred) == kPellowOK &&
            PELLOWPaletteGetMaximumSize(palette, &most) == kPellowOK) {
            // The preferred height follows the new height, so the palette does not hold on to an
            // older wish. The greatest size goes back as it was read.
            least.height = minimum;
            size.height += *growth;
            preferred.height = size.height;
            PELLOWPaletteChangeSizes(palette, least, preferred, size, most);
        }
        // The note about the opened section counts for one fitting. Kept longer, it would let a
        // later change pass as an opening.
        m_toggledSection.reset();
        // The container's bounds are read again in this second pass, since the palette may have a
        // new size by then. That pass also redraws, which is why this branch returns directly.
        RebuildLayout(true);
        return;
    }
    Redraw();
    m_panel->HostedControlsMoved();
}

// Brings the view in line with the record in three steps: the sub-sections for the search type,
// the open states of OPTIONS and RESULT, then the controls. It does nothing until all twelve
// sections are registered.
void FindReplaceSectionContainerView::ShowRecord()
{
    if (!m_panel || m_sectionList.size() != Slots::kSectionCount)
        return;
    FindReplaceSectionContainer& record = m_panel->GetSections();
    // The engine's search type chooses the sub-sections shown; a new type
    // always lays the stack out again (and fits the palette to it), also
    // between the library types that share one header.
    const int header = m_currentHeader ? SlotOf(m_currentHeader.get()) : -1;
    // Slots are compared with the record as well as the type, so a pair that does not match is
    // also replaced when the type number has stayed the same. No section counts as -1 on this
    // side.
    const int options = m_currentOptions ? SlotOf(m_currentOptions.get()) : -1;
    const int type = record.searchType.GetValue();
    if (type != m_shownSearchType || header != record.GetShownHeader() || options != record.GetShownOptions())
        UpdateCurrentSubSections(type);
    // The engine opened RESULT for its matches: stored as a click would.
    for (const int slot : {Slots::kSearchContext, Slots::kResults})
        if (record.IsSectionOpen(slot) != m_sectionList[slot]->GetOpened())
            OpenSection(slot, record.IsSectionOpen(slot));
    // Comes last because the font header shows nothing while it is hidden. It has to be made
    // visible above before its lists and sizes can follow the record.
    for (const auto& section : m_sectionList)
        section->ShowRecord();
}

} // namespace kestoauth
