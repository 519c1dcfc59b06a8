// The classic text sections of the Properties panel: the header (type,
// instance name, orientation), the character section with its font menus,
// the paragraph section and the link and character limit options; each
// fills its controls from the text model and hands every change to it.
#include <algorithm>
#include <cmath>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "Alerts/Alerts.h"
#include "History/Undo.h"
#include "Alerts/OptionalDialog.h"
#include "Dodidov/VArovezu.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "FontManagement/FontManager.h"
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/FontMap.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "Dialogs/FontEmbeddingIlskDialog.h"
#include "TarvelPanels/PIDocumentModel.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPIText.h"
#include "Utility/Localizer.h"
#include "Utility/Units.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using kestoprocore::KSPreferences;

using namespace nubraui;
using controls::UI_ControlChangedMessage;

namespace {

// These strings name the feature a control needs and are passed to SetFeatureName together with a
// minimum player version. ShowHideItems chooses among the three by text type and by device or
// outline font.
constexpr const char* kDynamicKerning = "$$$/private/IDS_UIFEATURE_DYNAMIC_TEXT_KERNING=dynamic_text_kerning";
constexpr const char* kStaticDeviceFont =
    "$$$/private/IDS_UIFEATURE_STATICTXT_DVCFNT=static_text_charwidth_deviceFont";
constexpr const char* kStaticOutlineFont =
    "$$$/private/IDS_UIFEATURE_STATICTXT_NODVCFNT=static_text_charwidth_nondeviceFont";

// May return null when the layout has no control of that id and type. The sections and controllers
// test their pointers before use, so such a control is simply left out of the panel.
template <class T> std::shared_ptr<T> Find(nubraui::ui::UI_NodeBuilder& builder, const char* id)
{
    return builder.GetTypedControlForID<T>(id);
}

// Looks a picture button up and gives it its icon and click behaviour in one step. Null is passed
// through, so the caller still has to allow for a missing button.
std::shared_ptr<UI_PictureButton_Kesto> FindPicture(nubraui::ui::UI_NodeBuilder& builder, const char* id, const char* icon,
                                                   kestopro::IconSize size, bool toggle)
{
    auto button = Find<UI_PictureButton_Kesto>(builder, id);
    if (button) {
        button->SetPictureButtonImage(icon, size);
        // A toggle must stay down after the click, because its handler reads the new state through
        // Down. Passing toggle as true therefore switches the spring off.
        button->SetSpringLoaded(!toggle);
    }
    return button;
}

// Registers a handler that does not care what kind of change took place; the message is dropped
// and the handler runs for each notification. Controls that must tell typing from a finished
// change register their own callback instead.
void Bind(const std::shared_ptr<controls::UI_InteractiveControlView>& control, std::function<void()> handler)
{
    if (control)
        control->NotifyWhenChanged([handler = std::move(handler)](UI_ControlChangedMessage*) { handler(); });
}

// A missing button counts as up, so handlers can pass the result straight to the model.
bool Down(const std::shared_ptr<UI_PictureButton_Kesto>& button) { return button && button->IsDown(); }

// A number field's precision, range and whether its unit label shows.
void SetUpNumber(const std::shared_ptr<UI_HotTextNumber_Kesto>& field, int decimals, double minimum, double maximum,
                 bool unit)
{
    if (!field)
        return;
    // The flags are replaced as a whole, not added to: without the unit label they become 0.
    field->SetFormatFlags(unit ? static_cast<unsigned>(controls::UI_HotTextNumber::kFormatShowUnit) : 0u);
    field->SetDecimalPlaces(decimals);
    field->SetMinimum(minimum);
    field->SetMaximum(maximum);
}

// A popup shown as mixed before shows a value again.
template <class Popup> void ShowIndex(Popup& popup, int index)
{
    popup.SetValueKnown();
    PISectionController::SetPopupIndex(popup, index);
}

// Shows a model value on a toggle button, where both the mixed flag and a negative value mean that
// the selection disagrees or the value is not known. A comparison such as charPosition == 2
// arrives here as 1 or 0 and shows as down or up.
void ShowTriState(const std::shared_ptr<UI_PictureButton_Kesto>& button, int value, bool mixed)
{
    if (!button)
        return;
    if (mixed || value < 0)
        PISectionController::SetValueUnknown(*button);
    else
        PISectionController::SetValue(*button, value);
}

constexpr const char* kEmbedWarningTitle = "$$$/FontEmbed/Warning=Font Embedding Warning";

// True when the user asked for the embedding dialog; a warning the user
// switched off never answers so.
bool AskEmbedding()
{
    // The title constant is also the key under which the switched-off state is looked up, so the
    // check and the dialog must go on using the same string.
    if (TarvelWarningDialog::GetDontShowMeAgainState(kEmbedWarningTitle))
        return false;
    TarvelWarningDialog dialog(kEmbedWarningTitle,
                               "$$$/FontEmbed/Warning/Message=The anti-alias method you selected requires embedded "
                               "fonts.^nClick ^QEmbed...^Q to to bring up the Font Embedding dialog to specify the "
                               "fonts and characters to embed.",
                               "$$$/FontEmbed/Warning/Embed=Embed...", "$$$/FontEmbed/Warning/Later=Not now", 0x418,
                               false, false, false, nullptr, false);
    // Only the result 1 counts as a request to embed; every other way of closing the dialog reads
    // as not now.
    return dialog.DoModal() == 1;
}

// Holds the warning hook in a function-local static, created on first use and returned by
// reference so that SetEmbeddingHooks can replace it. It belongs to the process, not to one
// controller, so a replacement is seen by each font controller.
PITextFontController::EmbeddingWarning& Warning()
{
    static PITextFontController::EmbeddingWarning warning = AskEmbedding;
    return warning;
}

// The counterpart of Warning for the embedding dialog, with the same process-wide lifetime. The
// default opens the dialog on the given view with the given font name.
PITextFontController::EmbeddingDialog& Embedding()
{
    static PITextFontController::EmbeddingDialog dialog = [](CSketchView* view, const CString& fontName) {
        dialogs::DoFontEmbeddingIlskDialog(view, &fontName, kNoParentID);
    };
    return dialog;
}

// A font menu entry that starts with an opening parenthesis stands for a missing font. The empty
// test comes first, so the first character is read only when there is one.
bool IsMissingEntry(const CString& name) { return !name.IsEmpty() && name.Str()[0] == u'('; }

// Gives the PostScript name of the fallback face for storing in the preferences. Without a font
// manager the plain family name is used, so the result is never empty on that path.
CString TimesPSName()
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    return fonts ? fonts->GetPSName(CString(u"Times New Roman"), false, false, false) : CString(u"Times New Roman");
}

} // namespace

// ---------------------------------------------------------------------------
// Header

PITextHeaderSection::~PITextHeaderSection() = default;

void PITextHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    proxyButton = FindPicture(builder, "UI_PROXY", "Text", kestopro::kIconMd, false);
    typePopup = Find<UI_Popup_Kesto>(builder, "UI_TEXT_TYPE");
    if (typePopup)
        typePopup->SetShouldUseCustomDrawnMenu(true);
    nameField = Find<UI_AutoGhostTextEdit_Kesto>(builder, "UI_INSTANCE_NAME");
    orientationPopup = Find<KestoPicturePopup>(builder, "UI_ORIENTATION");
    if (orientationPopup) {
        orientationPopup->Init();
        // The order of the icons fixes the popup's indexes: 0 horizontal, 1 vertical, 2 vertical
        // from the left. PutSettingsToUI and OrientationControlChanged rely on exactly this order.
        for (const char* icon : {"OrientHorizontal", "OrientVertical", "OrientVerticalLeft"})
            orientationPopup->AddImage(icon, kestopro::kIconSm);
    }
    selectionTypeText = Find<controls::UI_StaticText>(builder, "UI_SELECTION_TYPE");
}

PITextHeaderController::PITextHeaderController(PITextHeaderSection* section)
    : PISectionController(section, 0), m_type(section->typePopup), m_name(section->nameField),
      m_orientation(section->orientationPopup)
{
}

void PITextHeaderController::ConnectControls()
{
    Bind(m_type, [this] { TextTypeControlChanged(); });
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage* m) {
            // Only a committed edit is checked and applied; notifications sent while the user is
            // still typing, and null messages, are ignored.
            if (m && m->kind == controls::kChangeCommitted)
                InstanceNameEditChanged();
        });
    Bind(m_orientation, [this] { OrientationControlChanged(); });
}

void PITextHeaderController::UpdateInspector()
{
    if (!m_model)
        return;
    PutSettingsToUI();
    SyncInfo();
    m_model->FlagsFromTextType();
    // The orientation can be chosen only for static text, type 0. Types 1 and 2 are dynamic and
    // input text.
    EnableCtrl(m_orientation.get(), m_model->textType == 0);
}

void PITextHeaderController::PutSettingsToUI()
{
    m_model->FlagsFromTextType();
    if (m_type)
        ShowIndex(*m_type, m_model->textType);
    if (!m_orientation)
        return;
    // The popup folds two model values into one index: orientation 0 is index 0, orientation 1
    // with flow 1 is index 1, and orientation 1 with another flow is index 2. If either value
    // differs within the selection, no entry is shown. OrientationControlChanged does the reverse
    // mapping.
    if (m_model->mixedOrientation || m_model->mixedFlow)
        SetValueUnknown(*m_orientation);
    else
        ShowIndex(*m_orientation, m_model->orientation == 0 ? 0 : (m_model->flow == 1 ? 1 : 2));
}

// Shows the name field only when exactly one object is selected and that object can carry an
// instance name. In every other case the field is hidden and the name is empty.
void PITextHeaderController::SyncInfo()
{
    CString name;
    bool show = false;
    // The selection is asked for only when the model has a manager. The same test stands before
    // the calls to GetDocument and GetSketchView in the rest of the panel and should be kept with
    // them.
    if (m_model->GetManager() && m_model->SelectionCount() == 1)
        if (CPicObj* object = m_model->GetSelectedObj(); object && object->CanHaveInstanceName()) {
            object->GetPIInstanceName(name);
            show = true;
        }
    ShowCtrl(m_name.get(), show);
    // The model is given the empty name as well, so the name of an earlier selection does not stay
    // behind once nothing suitable is selected.
    m_model->SetInstanceName(name);
    if (m_name)
        SetStringValue(*m_name, name);
}

void PITextHeaderController::TextTypeControlChanged()
{
    if (!m_model || !m_type)
        return;
    // The picked item has to be read first, because PutSettingsToUI writes the model's present
    // type back into the popup. Read after that call, the index would be the old type and the pick
    // would be lost.
    const int item = GetPopupIndex(*m_type);
    PutSettingsToUI();
    m_model->OnTextType(item);
    // The instance name follows the type at once (a dynamic or input text
    // has one), not only when the panel is next brought up to date.
    SyncInfo();
}

void PITextHeaderController::InstanceNameEditChanged()
{
    if (!m_model || !m_name)
        return;
    const CString text(m_name->GetText());
    // The name reaches the selected object only if the check accepts it; the field is passed along
    // so that the check can work on the control itself.
    if (OnInstanceNameEditDone(text, m_model, m_name.get(), CString()))
        m_model->ApplyInstanceNameChanges(text);
}

// Turns the popup index back into orientation and flow, stores both as preferences and only then
// lets the model apply them. Choosing horizontal leaves the flow as it was, so an earlier vertical
// flow is kept in the model and stored again.
void PITextHeaderController::OrientationControlChanged()
{
    if (!m_model || !m_orientation)
        return;
    switch (GetPopupIndex(*m_orientation)) {
    case 0:
        m_model->orientation = 0;
        break;
    case 1:
        m_model->orientation = 1;
        m_model->flow = 1;
        break;
    case 2:
        m_model->orientation = 1;
        m_model->flow = 0;
        break;
    // An index outside the three entries, such as that of a popup without a selection, changes
    // neither the model nor the preferences.
    default:
        return;
    }
    KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Text Orientation", m_model->orientation == 1 ? 1 : 0);
    // A negative flow stands for no known value and must not reach the preferences, so it is
    // stored as 0.
    KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Text Flow", std::max(0, m_model->flow));
    m_model->OnOrientation();
}

// ---------------------------------------------------------------------------
// Character

PITextFontSection::~PITextFontSection() = default;

void PITextFontSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    colorSwatch = Find<KestoColorSwatchButton>(builder, "UI_COLOR");
    if (colorSwatch)
        colorSwatch->SetOptionFlags(8);
    subscriptButton = FindPicture(builder, "UI_SUBSCRIPT", "TextSubscript", kestopro::kIconSm, true);
    superscriptButton = FindPicture(builder, "UI_SUPERSCRIPT", "TextSuperscript", kestopro::kIconSm, true);
    autoKernBox = Find<UI_Checkbox_Kesto>(builder, "UI_AUTO_KERN");
    if (autoKernBox) {
        autoKernBox->SetControlSubView(autoKernBox.get(), nullptr);
        autoKernBox->SetFeatureName("");
        // m_minPlayerVersion is a plain field, so setting it does nothing by itself;
        // UpdateDisabledState has to follow. This is only a starting value, since ShowHideItems
        // sets the version again by text type.
        autoKernBox->m_minPlayerVersion = 8;
        autoKernBox->UpdateDisabledState();
    }
    antiAliasPopup = Find<UI_Popup_Kesto>(builder, "UI_ANTI_ALIAS");
    if (antiAliasPopup)
        antiAliasPopup->SetShouldUseCustomDrawnMenu(true);
    sizeField = Find<UI_HotTextNumber_Kesto>(builder, "UI_POINT_SIZE");
    // One decimal, from 1 to 2500 points. The upper limit can change when typing begins, see
    // PointSizeControlChanged.
    SetUpNumber(sizeField, 1, 1, 2500, false);
    familyPopup = Find<KestoFontNamePreviewPopup>(builder, "UI_FONT_FAMILY");
    stylePopup = Find<KestoFontStylePreviewPopup>(builder, "UI_FONT_STYLE");
    // The two popups have different types, so they are cast to their common base to share one
    // loop. A null pointer stays null through the cast and is caught by the test.
    for (KestoPreviewPopup* popup :
         {static_cast<KestoPreviewPopup*>(familyPopup.get()), static_cast<KestoPreviewPopup*>(stylePopup.get())})
        if (popup) {
            popup->SetPopupType(1);
            popup->SetStageTextMenu(true);
        }
    embedButton = Find<UI_TextButton_Kesto>(builder, "UI_EMBED");
    letterSpacingField = Find<UI_HotTextNumber_Kesto>(builder, "UI_CHAR_SPACE");
    // The range of 60 points either way is the same limit as the 1200 twips that OnCharSpace
    // checks, at 20 twips to the point. Change the two together.
    SetUpNumber(letterSpacingField, 1, -60, 60, false);
    if (letterSpacingField) {
        letterSpacingField->SetControlSubView(letterSpacingField.get(), nullptr);
        letterSpacingField->SetFeatureName(kDynamicKerning);
        letterSpacingField->m_minPlayerVersion = 8;
        letterSpacingField->UpdateDisabledState();
    }
    htmlButton = FindPicture(builder, "UI_HTML", "HTML", kestopro::kIconSm, true);
    borderButton = FindPicture(builder, "UI_SHOW_BORDER", "TextBorder", kestopro::kIconSm, true);
    selectableButton = FindPicture(builder, "UI_TEXT_SEL", "SelectableText", kestopro::kIconSm, true);
    rotationButton = FindPicture(builder, "UI_ROTATION", "RotateCW", kestopro::kIconSm, true);
}

PITextFontController::PITextFontController(PITextFontSection* section)
    : PISectionController(section, 0), m_section(section)
{
    // The controller listens to both font broadcasts for its whole life. The destructor must take
    // it off both again, or a later broadcast would reach a destroyed object.
    orrin::messaging::Listener<const kestopro::messaging::TextPIFontMenuUpdatedMessage&>::ListenTo(
        kestopro::messaging::GetTextPIFontMenuUpdatedMessageBroadcaster());
    orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&>::ListenTo(
        ksadocmodel::messaging::GetFontsChangedMessageBroadcaster());
}

PITextFontController::~PITextFontController()
{
    orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&>::StopListeningTo(
        ksadocmodel::messaging::GetFontsChangedMessageBroadcaster());
    orrin::messaging::Listener<const kestopro::messaging::TextPIFontMenuUpdatedMessage&>::StopListeningTo(
        kestopro::messaging::GetTextPIFontMenuUpdatedMessageBroadcaster());
}

// Replaces both hooks for the whole process. An empty function is allowed: the callers test for it
// and then skip the warning or the dialog.
void PITextFontController::SetEmbeddingHooks(EmbeddingWarning warning, EmbeddingDialog dialog)
{
    Warning() = std::move(warning);
    Embedding() = std::move(dialog);
}

void PITextFontController::ConnectControls()
{
    // The reference is good only for this call. The handlers run later, so they capture this and
    // reach the controls through m_section instead.
    PITextFontSection& s = *m_section;
    if (s.autoKernBox)
        s.autoKernBox->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // Only the value 1 counts as checked, so a box in a mixed state would be handed on as
            // off.
            if (m_model && m_section->autoKernBox)
                m_model->OnAutoKern(m_section->autoKernBox->GetValue() == 1);
        });
    Bind(s.subscriptButton, [this] {
        if (m_model)
            m_model->OnSubscript(Down(m_section->subscriptButton));
    });
    Bind(s.superscriptButton, [this] {
        if (m_model)
            m_model->OnSuperscript(Down(m_section->superscriptButton));
    });
    if (s.antiAliasPopup)
        s.antiAliasPopup->NotifyWhenChanged([this](UI_ControlChangedMessage* m) {
            // A choice from the menu is the whole interaction.
            pendingAntiAliasChoice = GetPopupIndex(*m_section->antiAliasPopup);
            AntiAliasControlChanged(m ? 2 : 2);
        });
    if (s.sizeField)
        s.sizeField->NotifyWhenChangedInteractively(
            [this](const UI_InteractiveControlChangedMessage& m) { PointSizeControlChanged(m); });
    Bind(s.embedButton, [this] { OnCharacterOptions(); });
    if (s.letterSpacingField)
        s.letterSpacingField->NotifyWhenChangedInteractively(
            [this](const UI_InteractiveControlChangedMessage& m) { CharSpaceControlChanged(m); });
    if (s.colorSwatch) {
        Bind(s.colorSwatch, [this] { ColorControlChanged(false); });
        // Changes made while the colour is still being picked come through this shared function,
        // and the finished choice through the handler bound above. Both end in
        // ColorControlChanged, which is told by its argument which of the two it has.
        m_liveColor = std::make_shared<std::function<void()>>([this] { ColorControlChanged(true); });
        s.colorSwatch->InstallNotifyLiveColorChangedFunction(m_liveColor);
    }
    Bind(s.htmlButton, [this] {
        if (!m_model)
            return;
        m_model->OnHTML(Down(m_section->htmlButton));
        ShowHideItems();
    });
    Bind(s.borderButton, [this] {
        if (m_model)
            m_model->OnBorder(Down(m_section->borderButton));
    });
    Bind(s.selectableButton, [this] {
        if (m_model)
            m_model->OnDisableSelect(Down(m_section->selectableButton));
    });
    if (s.familyPopup)
        s.familyPopup->NotifyWhenChanged([this](UI_ControlChangedMessage* m) {
            // Without a message the change is treated as a finished selection. The last argument
            // tells FontMenuChanged whether the family or the style menu changed.
            FontMenuChanged(*m_section->familyPopup, m ? m->kind : controls::kChangeSelection, true);
        });
    if (s.stylePopup)
        s.stylePopup->NotifyWhenChanged([this](UI_ControlChangedMessage* m) {
            FontMenuChanged(*m_section->stylePopup, m ? m->kind : controls::kChangeSelection, false);
        });
    Bind(s.rotationButton, [this] {
        if (m_model)
            m_model->OnRotation(Down(m_section->rotationButton));
    });
    // Makes the first UpdateInspector fill the font menus even when no font broadcast has marked
    // them stale.
    fontListRefreshForced = true;
}

void PITextFontController::UpdateInspector()
{
    if (!m_model)
        return;
    // Another document lists its own shared fonts.
    CSketchDoc* document = m_model->GetManager() ? m_model->GetDocument() : nullptr;
    // m_listedDocument is recorded by RefreshFontList when it really fills the menu. A refresh
    // that gives up early leaves it unchanged, so the next update tries again.
    if (document != m_listedDocument)
        fontListRefreshForced = true;
    // The menus must be filled before the steps below, because the family and style names are
    // looked up among the menu entries. With a stale list a valid style would not be found and the
    // first entry would be taken.
    if (fontListStale || fontListRefreshForced)
        RefreshFontList(fontListRefreshForced);
    ValidateFontName();
    PutSettingsToUI();
    ShowHideItems();
}

// Copies the model into the controls. The order matters in the middle part: the family name comes
// first, since the anti-alias choice reads the family popup and the style is searched in the list
// built for that family.
void PITextFontController::PutSettingsToUI()
{
    PITextFontSection& s = *m_section;
    PITextModel& m = *m_model;
    ShowTriState(s.selectableButton, m.selectable, m.mixedSelectable);
    // A negative border or HTML value is raised to 0, so these two buttons show it as up and not
    // as mixed.
    ShowTriState(s.borderButton, std::max(0, m.border), false);
    ShowTriState(s.htmlButton, std::max(0, m.html), false);
    if (s.autoKernBox) {
        if (m.mixedAutoKern)
            SetValueUnknown(*s.autoKernBox);
        else
            CheckCtrl(*s.autoKernBox, m.autoKern);
    }
    if (s.sizeField) {
        if (m.mixedPointSize)
            SetValueUnknown(*s.sizeField);
        else
            SetNumberValue(s.sizeField.get(), m.pointSize);
    }
    if (s.letterSpacingField) {
        if (m.mixedLetterSpacing)
            SetValueUnknown(*s.letterSpacingField);
        else
            SetNumberValue(s.letterSpacingField.get(), m.letterSpacing / 20.0);
    }
    if (m.mixedFontName) {
        if (s.familyPopup)
            SetValueUnknown(*s.familyPopup);
        if (s.stylePopup) {
            // Several families have no common list of styles, so the list is emptied. SetStyleName
            // further down enables the popup only for more than one entry, so it stays disabled
            // even if the styles agree.
            s.stylePopup->ResetContent();
            s.stylePopup->SetEnabled(false);
        }
    } else {
        CString family = m.fontDisplayName;
        // A trailing asterisk marks a shared font. If the font map has a substitute for one that
        // does not exist, the font manager supplies the text for the missing font and the menu
        // shows that; an empty text keeps the original name.
        if (!family.IsEmpty() && family.Str().back() == u'*')
            if (CFontMap* map = CFontMap::GetInstance()) {
                CString substitute;
                uint32_t key = 0;
                if (map->GetMappedFontIfNotExistingSymbol(family, substitute, key, m.GetManager() ? m.GetDocument() : nullptr))
                    if (FontaroFontManager* fonts = FontaroFontManager::GetInstance()) {
                        CString text;
                        fonts->PrepareMissingFont(family, key, text);
                        if (!text.IsEmpty())
                            family = text;
                    }
            }
        SetFontNameControl(family);
    }
    SetAntiAliasControl(m.mixedAntiAlias);
    if (s.stylePopup) {
        if (m.mixedFontStyle)
            SetValueUnknown(*s.stylePopup);
        else
            SetStyleName(m.fontStyle);
    }
    // Position 1 is superscript and 2 is subscript, so at most one button is down. For a mixed
    // selection both are shown as unknown.
    if (m.mixedCharPosition) {
        ShowTriState(s.subscriptButton, -1, true);
        ShowTriState(s.superscriptButton, -1, true);
    } else {
        ShowTriState(s.subscriptButton, m.charPosition == 2, false);
        ShowTriState(s.superscriptButton, m.charPosition == 1, false);
    }
    if (s.colorSwatch) {
        if (m.mixedColor) {
            s.colorSwatch->SetValueUnknown();
        } else {
            // The colour is packed as alpha, red, green, blue from the highest byte down, and each
            // byte is scaled to the range 0 to 1. For example 0xFFFF8000 gives red 1.0, green
            // about 0.502, blue 0 and alpha 1.0.
            const uint32_t c = m.fillColor;
            s.colorSwatch->SetColor(drawbot::ColorRGBA{((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                                                      (c & 0xFF) / 255.0f, ((c >> 24) & 0xFF) / 255.0f});
        }
    }
    ShowTriState(s.rotationButton, m.rotation, m.mixedRotation);
}

// Derives the anti-alias index from several model values and records it in antiAliasChoice, even
// when the popup is missing. Later code depends on the record: the size limit for typing and the
// embedding warning both read it.
void PITextFontController::SetAntiAliasControl(bool mixed)
{
    PITextModel& m = *m_model;
    int index = 0;
    if (mixed) {
        if (m_section->antiAliasPopup)
            SetValueUnknown(*m_section->antiAliasPopup);
        // The value -1 marks a mixed selection, so it matches none of the indexes that other
        // methods compare with.
        m.antiAliasChoice = -1;
        return;
    }
    // The first match wins. A device font gives 0. A mode other than 0 gives 3 for mode 1 and 4
    // otherwise, but only if the current player supports it. The rest fall to 0 for device fonts,
    // 1 for small text and 2 for ordinary smoothing. So mode 2 shows as 4, or as 0, 1 or 2 when
    // the player lacks support.
    if (DeviceFontSelected())
        index = 0;
    else if (m.antiAliasParms.mode != 0 && VArovezu::DodidovEnabledForCurrentPlayer())
        index = m.antiAliasParms.mode == 1 ? 3 : 4;
    else
        index = m.useDeviceFonts > 0 ? 0 : (m.smallText ? 1 : 2);
    if (m_section->antiAliasPopup)
        ShowIndex(*m_section->antiAliasPopup, index);
    m.antiAliasChoice = index;
}

// Enables and shows controls by text type, orientation and font. It should run after
// PutSettingsToUI, because it reads the family popup and overrules some of what was just shown
// there.
void PITextFontController::ShowHideItems()
{
    PITextFontSection& s = *m_section;
    PITextModel& m = *m_model;
    // Text counts as device text if the family popup shows a generic font or the model's flag is
    // positive. A negative flag, for a mixed selection, does not count.
    const bool device = DeviceFontSelected() || m.useDeviceFonts > 0;
    const int type = m.textType;
    // Subscript and superscript: static text that is not selectable (or is
    // vertical), without a link, in an outline font.
    bool positions = m.editable == 0;
    if (positions) {
        // A mixed value never helps to enable the buttons: mixed selectability, orientation or
        // link each fail their test.
        const bool notSelectable = !m.mixedSelectable && m.selectable == 0;
        const bool vertical = !m.mixedOrientation && m.orientation == 1;
        positions = (notSelectable || vertical) && !m.mixedLink && m.link.IsEmpty() && !device;
    }
    EnableCtrl(s.subscriptButton.get(), positions);
    EnableCtrl(s.superscriptButton.get(), positions);
    if (s.letterSpacingField) {
        // Letter spacing needs player version 8 for dynamic and input text and for static text in
        // a device font. Static text in an outline font needs only version 1.
        if (type != 0) {
            s.letterSpacingField->SetFeatureName(kDynamicKerning);
            s.letterSpacingField->m_minPlayerVersion = 8;
        } else if (device) {
            s.letterSpacingField->SetFeatureName(kStaticDeviceFont);
            s.letterSpacingField->m_minPlayerVersion = 8;
        } else {
            s.letterSpacingField->SetFeatureName(kStaticOutlineFont);
            s.letterSpacingField->m_minPlayerVersion = 1;
        }
        s.letterSpacingField->UpdateDisabledState();
    }
    m.FlagsFromTextType();
    ShowCtrl(s.rotationButton.get(), m.orientation != 0);
    EnableCtrl(s.antiAliasPopup.get(), !m.onlyDeviceFonts);
    // When only device fonts are possible there is nothing to choose, so the popup is blanked as
    // well as disabled. This replaces the index that SetAntiAliasControl has just shown.
    if (m.onlyDeviceFonts && s.antiAliasPopup)
        SetValueUnknown(*s.antiAliasPopup);
    if (s.autoKernBox) {
        s.autoKernBox->SetFeatureName(kDynamicKerning);
        if (device) {
            // Device text cannot be kerned here, so the flag is cleared in the model as well as in
            // the box. Merely showing such a selection therefore changes the model's value.
            m.autoKern = false;
            CheckCtrl(*s.autoKernBox, false);
            EnableCtrl(s.autoKernBox.get(), false);
        } else {
            EnableCtrl(s.autoKernBox.get(), true);
            if (type == 0)
                s.autoKernBox->SetFeatureName("");
        }
    }
    // HTML and border apply to dynamic and input text. Selectability applies to static and dynamic
    // text, and then only while the text is not vertical.
    EnableCtrl(s.htmlButton.get(), type == 1 || type == 2);
    EnableCtrl(s.borderButton.get(), type == 1 || type == 2);
    EnableCtrl(s.selectableButton.get(), m.orientation != 1 && (type == 0 || type == 1));
    if (s.autoKernBox) {
        // Static text needs only version 1 for auto kerning, the other types version 8. The
        // feature name was set above, so one call now brings the disabled state in line with both.
        s.autoKernBox->m_minPlayerVersion = type == 0 ? 1 : 8;
        s.autoKernBox->UpdateDisabledState();
    }
    if (s.letterSpacingField)
        s.letterSpacingField->UpdateDisabledState();
}

// Sets the size in points and returns whether it was handed to the model. A size that is not
// finite, such as the number of a mixed field, is refused before anything is touched.
bool PITextFontController::OnPointSize(double points, bool live, bool keepTyping)
{
    if (!m_model || !std::isfinite(points))
        return false;
    // The small tolerance lets a size that is whole except for rounding pass: 12.000001 counts as
    // 12, while 12.5 brings up the message.
    if (m_model->smallText && std::fabs(points - std::trunc(points)) > 0.00001) {
        try {
            ShowMessageBox(LoadLocalizedText("$$$/IDS_ALIAS_TEXT_WARN1=Aliased text does not support fractional "
                                             "text heights.  Please change the text height and try again."));
        } catch (CException* e) {
            // Nothing applied: the model reads the size the text has.
            delete e;
            m_model->InitSettingsFromCurrentSelection();
            return false;
        } catch (CException& e) {
            m_model->InitSettingsFromCurrentSelection();
            return false;
        }
    }
    m_model->pointSize = points;
    m_model->ApplyPointSize(points, live, keepTyping);
    // The preference holds whole points only, so 10.5 is remembered as 10. The model receives the
    // exact size.
    KSPreferences::WriteProfileInt(kTextFontPanelSection, u"Point Size", static_cast<int>(std::trunc(points)));
    return true;
}

// Converts points to twips, checks the limit and applies the result. False means that nothing was
// stored or applied.
bool PITextFontController::OnCharSpace(double points, bool live, bool keepTyping)
{
    if (!m_model || !std::isfinite(points))
        return false;
    // The fraction of a twip is cut off towards zero, so 1.27 points become 25 twips. The check
    // comes after the cut, and exactly 60 points, 1200 twips, is still accepted.
    const double twips = std::trunc(points * 20);
    if (twips < -1200 || twips > 1200) {
        ShowMessageBox(LoadLocalizedText("$$$/IDS_INVALID_CHAR_SPACE=Select a letter spacing value greater than -60 "
                                         "points and less than 60 points."));
        return false;
    }
    // The preference is stored in whole points: 25 twips are 1.25 points and are kept as 1.
    KSPreferences::WriteProfileInt(kTextFontPanelSection, u"Char Space", static_cast<int>(std::trunc(twips / 20)));
    m_model->ApplyCharSpace(twips, live, keepTyping);
    return true;
}

// Follows one interaction from begin to end. Begin fixes the limits and the starting value,
// continue previews, and end applies a changed size and closes the step. Scrubbing the number and
// typing in the field follow different rules throughout.
void PITextFontController::PointSizeControlChanged(const UI_InteractiveControlChangedMessage& message)
{
    auto& field = m_section->sizeField;
    if (!m_model || !field)
        return;
    const double value = GetNumberValue(field.get());
    switch (message.GetChangeMessage()) {
    case UI_HotTextNumber_Kesto::kPhaseBegin:
        if (field->IsEditingInPlace()) {
            // Typing allows up to 1000 points for anti-alias choice 1 and 2500 for the others. The
            // field's own maximum is set as well, so it accepts the same range.
            sizeDragMax = m_model->antiAliasChoice == 1 ? 1000 : 2500;
            sizeDragMin = 0;
            field->SetMaximum(sizeDragMax);
        } else {
            // Scrubbing is held to the usual sizes from 8 to 96 points; larger or smaller ones
            // have to be typed.
            sizeDragMax = 96;
            sizeDragMin = 8;
        }
        dragStartValue = value;
        return;
    case UI_HotTextNumber_Kesto::kPhaseContinue: {
        double v = value;
        if (!field->IsEditingInPlace()) {
            v = std::clamp(v, sizeDragMin, sizeDragMax);
            // The limited value is written back so that the field shows what will be applied: a
            // drag to 120 stays at 96.
            if (v != value)
                SetNumberValue(field.get(), v);
        } else {
            v = std::min(v, sizeDragMax);
        }
        // The model is told which kind of change is under way before DoLiveDrag is called. The -1
        // says that the size is not one of the text attributes.
        m_model->desiredEditType = PITextModel::kEditFontSize;
        m_model->desiredTextAttr = -1;
        if (std::isfinite(v))
            m_model->pointSize = v;
        // Only scrubbing is previewed on the stage. While the user types, half-entered numbers
        // merely update the model's size.
        if (!field->IsEditingInPlace())
            m_model->DoLiveDrag(v);
        return;
    }
    case UI_HotTextNumber_Kesto::kPhaseEnd: {
        double v = field->IsEditingInPlace() ? std::min(value, sizeDragMax) : std::clamp(value, sizeDragMin, sizeDragMax);
        // An interaction that ends where it began applies nothing and makes no new step. A value
        // that is not finite also gets in here, but OnPointSize refuses it.
        if (v != dragStartValue || !std::isfinite(v) || !std::isfinite(dragStartValue)) {
            dragStartValue = v;
            OnPointSize(v, false, true);
        }
        // The live step is closed whether or not a size was applied, since scrubbing may have
        // opened one.
        m_model->FinishLiveDrag(v);
        return;
    }
    default:
        // A drag given up (Escape) still closes its step.
        m_model->FinishLiveDrag(dragStartValue);
        return;
    }
}

// The same sequence as for the point size, except that the field works in points while the model
// and the live drag take twips. Hence the factor of 20 at each hand-over.
void PITextFontController::CharSpaceControlChanged(const UI_InteractiveControlChangedMessage& message)
{
    auto& field = m_section->letterSpacingField;
    if (!m_model || !field)
        return;
    const double value = GetNumberValue(field.get());
    switch (message.GetChangeMessage()) {
    case UI_HotTextNumber_Kesto::kPhaseBegin:
        dragStartValue = value;
        return;
    case UI_HotTextNumber_Kesto::kPhaseContinue: {
        CTextStyle style;
        style.SetDefault(true);
        std::unique_ptr<TransactionDescriptor> d(
            TransactionDescriptor::GetApplyStyleDescriptor(TextStyleValues{}, CTextStyle::kLetterSpacing));
        m_model->desiredEditType = d ? d->GetEditType() : PITextModel::kEditTextAttribute;
        m_model->desiredTextAttr = PITextModel::kAttrLetterSpacing;
        // The limit of 1200 twips also keeps the number well within the 16 bits it is stored in. A
        // value beyond it, or one that is not finite, leaves the model and the preview as they
        // were.
        if (std::isfinite(value) && std::fabs(value * 20) <= 1200)
            m_model->letterSpacing = static_cast<int16_t>(std::trunc(value * 20));
        if (!field->IsEditingInPlace() && std::fabs(value * 20) <= 1200)
            m_model->DoLiveDrag(value * 20);
        return;
    }
    case UI_HotTextNumber_Kesto::kPhaseEnd:
        // The new spacing is applied only if it differs from the starting value. OnCharSpace makes
        // its own range check and may still refuse it.
        if (value != dragStartValue) {
            dragStartValue = value;
            OnCharSpace(value, false, true);
        }
        // The closing value is held to the permitted range, so the live step never ends on a
        // spacing that OnCharSpace would have refused.
        m_model->FinishLiveDrag(std::clamp(value * 20, -1200.0, 1200.0));
        return;
    default:
        m_model->FinishLiveDrag(dragStartValue * 20);
        return;
    }
}

void PITextFontController::AntiAliasControlChanged(int kind)
{
    // Kinds below 2 belong to an interaction that is still going on; only a finished choice is
    // applied.
    if (!m_model || kind < 2)
        return;
    // The old choice has to be kept before the new one is applied, because the test for the
    // warning needs to know where the change started.
    const int before = m_model->antiAliasChoice;
    m_model->OnAntiAlias(pendingAntiAliasChoice);
    m_model->FlagsFromTextType();
    // The embedding question arises only for dynamic or input text that leaves device fonts,
    // choice 0, for another method, and only if the model did apply the choice.
    if (m_model->textType != 0 && m_model->antiAliasApplied && before == 0)
        if (Warning() && Warning()())
            OnCharacterOptions();
    // Brings the popup in line with what the model accepted, which need not be the entry that was
    // picked.
    PutSettingsToUI();
}

void PITextFontController::ColorControlChanged(bool live)
{
    auto& swatch = m_section->colorSwatch;
    if (!m_model || !swatch)
        return;
    const TarvelColorDef colour = swatch->GetColorDef();
    CColorManager& colours = theColorManager;
    // The colour becomes the fill colour; a stage view in a window applies
    // it to the selected text at once, as a step (or its colour preview)
    // of its own. Only when none did is the colour applied here, so that a
    // choice is always one step.
    CSketchDoc* doc = ::GetActiveSketchView() ? ::GetActiveSketchView()->GetDocument()
                                                : (m_model->GetManager() ? m_model->GetDocument() : nullptr);
    // Takes a fingerprint of the undo list: the current step and the kind of edit it describes.
    // Comparing it before and after SetFillColor tells whether a stage view has already applied
    // the colour.
    const auto head = [doc] {
        CUndoTransaction* step = doc ? doc->GetCurrentUndo() : nullptr;
        return std::pair<CUndoTransaction*, int>(step, step ? step->m_descriptor.GetEditType() : -1);
    };
    const auto before = head();
    const bool wasLive = colours.m_liveColorChange;
    // The colour manager has to know during the call whether this is a live change. The former
    // state is put back at once, so the flag does not leak into later colour changes.
    colours.m_liveColorChange = (live);
    colours.SetFillColor(false, colour, false);
    colours.m_liveColorChange = (wasLive);
    const auto after = head();
    // During a live change the preview step may simply be reused, which leaves the fingerprint the
    // same. A current step of the preview kind therefore counts as applied too.
    const bool applied =
        after != before || (live && after.first && after.second == PIDocumentModel::kEditPreviewColor);
    CTextStyle style;
    style.SetDefault(true);
    style.color = colour.GetRGB();
    // Alpha is forced to full, so the text colour kept in the model is opaque whatever the swatch
    // held.
    style.color.rgb.alpha = 0xFF;
    m_model->fillColor = style.color.all;
    // Applying the style after a view has already done so would make a second step for one choice.
    if (!applied)
        m_model->ApplyStyle(style, CTextStyle::kColor, live, true);
}

void PITextFontController::OnCharacterOptions()
{
    // The active view comes first and the model's own view is the fallback. With neither view, or
    // with an empty hook, nothing is opened.
    CSketchView* view = ::GetActiveSketchView();
    if (!view && m_model && m_model->GetManager())
        view = m_model->GetSketchView();
    if (view && Embedding())
        Embedding()(view, m_model ? m_model->fontName : CString());
}

// ----- Font menus

void PITextFontController::FontSetChanged()
{
    // Only marks the menus as out of date; they are refilled on the next UpdateInspector. Several
    // font changes in a row thus cost one refill.
    fontListStale = true;
    if (!m_model)
        return;
    // The preview setting is read again here, on by default, and passed to both menus without
    // waiting for the refill.
    m_model->showTextMenuPreview = KSPreferences::GetProfileBool(u"Application", u"ShowTextMenuPreview", true);
    for (KestoPreviewPopup* popup : {static_cast<KestoPreviewPopup*>(m_section->familyPopup.get()),
                                     static_cast<KestoPreviewPopup*>(m_section->stylePopup.get())})
        if (popup)
            popup->SetShowPreview(m_model->showTextMenuPreview);
}

// Rebuilds the family menu for the current document and then the style menu for the chosen family,
// keeping the earlier choices wherever the new lists still contain them.
void PITextFontController::RefreshFontList(bool force)
{
    auto& family = m_section->familyPopup;
    auto& style = m_section->stylePopup;
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    // Giving up early clears the stale mark but leaves fontListRefreshForced set, so a forced
    // refresh that could not be done is tried again on the next update.
    if (!(force || fontListStale) || !family || !style || !fonts || !m_model) {
        fontListStale = false;
        return;
    }
    fontListRefreshForced = false;
    CString show = m_model->fontDisplayName;
    const int selected = family->GetCurSel();
    // The menu id has to be fetched before ResetContent throws the entries away; it is needed
    // below to recognise a missing font.
    const uint32_t selectedId = selected >= 0 ? family->GetMenuId(selected) : 0;
    family->ResetContent();
    CSketchDoc* document = m_model->GetManager() ? m_model->GetDocument() : nullptr;
    m_listedDocument = document;
    fontpopups::PopulateFamiliesTarvel(*fonts, document, *family, true, true);
    if (!m_model->mixedFontName) {
        if (family->FindStringExact(show.Str()) < 0) {
            CString renamed;
            // If the name is gone because the font is missing, the entry may now be listed under
            // another text, and that name is taken over into the model. Failing that, the first
            // entry is shown while the model keeps its name.
            if (selectedId && fonts->IsMissingFont(selectedId) &&
                fonts->GetMenuNameForMissingFont(show, renamed) && family->FindStringExact(renamed.Str()) >= 0) {
                show = renamed;
                m_model->fontDisplayName = renamed;
            } else if (family->GetCount() > 0) {
                show = CString(family->GetItemValueString(0).c_str());
            }
        }
        family->SetValueString(show.Str(), true);
    }
    CString previous;
    // The style text is saved before AddStyleNames replaces the list, because an old index would
    // mean nothing in the new one.
    GetStringValue(*style, previous);
    family->ChangeToOwnerDraw(true);
    fontpopups::AddStyleNames(*fonts, *family, *style, true);
    style->ChangeToOwnerDraw(true);
    // The former style is kept if the new list has it. Otherwise the first style is chosen, or the
    // popup is left blank when the list is empty.
    const int at = style->FindStringExact(previous.Str());
    if (at >= 0)
        style->SetValue(at);
    else if (style->GetCount() > 0)
        style->SetValue(0);
    else
        style->SetValueString(u"", true);
    // A single style leaves nothing to choose, so the popup is enabled only from two entries up.
    style->SetEnabled(style->GetCount() > 1);
    family->SetShowPreview(m_model->showTextMenuPreview);
    style->SetShowPreview(m_model->showTextMenuPreview);
    fontListStale = false;
}

// Replaces the name of a shared font that the document no longer has. Names without a trailing
// asterisk are not checked, nor is anything done without a document.
void PITextFontController::ValidateFontName()
{
    if (!m_model)
        return;
    const CString& name = m_model->fontName;
    if (name.IsEmpty() || name.Str().back() != u'*')
        return;
    CSketchDoc* document = m_model->GetManager() ? m_model->GetDocument() : nullptr;
    if (!document)
        return;
    const CString shared = name.Left(name.GetLength() - 1);
    // The font is looked for both with and without the asterisk, among the live elements and among
    // the trashed ones. One hit is enough to keep the name, so a font that is only in the trash
    // still counts as present.
    if (!CFontElem::FindFontElem(document, name) && !CFontElem::FindFontElem(document, shared) &&
        !CFontElem::FindTrashedFontElem(document, name) && !CFontElem::FindTrashedFontElem(document, shared)) {
        m_model->fontTechnology = 1;
        SetFontName(CString(u"Times New Roman"));
    }
}

// Takes the bare font name out of a menu entry in parentheses, with or without padding spaces.
// From "( Foo )" the start moves to 2 and the end from 6 to 5, which leaves "Foo"; "(Foo)" gives
// the same through 1 and 4. Without a closing parenthesis the rest of the text is used.
CString PITextFontController::MissingFontName(const CString& entry)
{
    const std::u16string& s = entry.Str();
    const size_t close = s.find(u')');
    size_t from = 1;
    size_t to = close == std::u16string::npos ? s.size() : close;
    if (s.size() > 1 && s[1] == u' ') {
        from = 2;
        if (to > from && close != std::u16string::npos)
            --to;
    }
    // Keeps the length from going negative on odd input, and the limits in the next step do the
    // same for the start. An empty entry gives an empty name.
    if (to < from)
        to = from;
    return CString(s.substr(std::min(from, s.size()), to - std::min(from, s.size())).c_str());
}

// Sets the name that is displayed, in the model and in the popup, and ends a mixed state. The
// model's fontName is not changed here; GetFontData derives that one from the menus.
void PITextFontController::SetFontName(const CString& name)
{
    m_model->fontDisplayName = name;
    m_model->mixedFontName = false;
    if (m_section->familyPopup) {
        m_section->familyPopup->SetValueKnown();
        m_section->familyPopup->SetValueString(name.Str(), true);
    }
    // A missing font is not remembered as the preferred one; the fallback face is stored in its
    // place.
    if (IsMissingEntry(name)) {
        KSPreferences::WriteProfileString(kTextFontPanelSection, u"Font Name", TimesPSName().Str().c_str());
        KSPreferences::WriteProfileInt(kTextFontPanelSection, u"FontTechnology", 1);
    } else {
        KSPreferences::WriteProfileString(kTextFontPanelSection, u"Font Name", m_model->fontName.Str().c_str());
        KSPreferences::WriteProfileInt(kTextFontPanelSection, u"FontTechnology", 0x40000000);
    }
}

// Shows a family name if it differs from the one shown, then rebuilds the style list for it. The
// rebuild happens even for the same name, so the style step that follows finds a current list.
void PITextFontController::SetFontNameControl(const CString& name)
{
    auto& family = m_section->familyPopup;
    auto& style = m_section->stylePopup;
    if (!family)
        return;
    std::u16string shown = family->GetValueString(), wanted = name.Str();
    // Only the letters A to Z are folded, so names that differ just in ASCII case count as equal.
    // Other characters have to match exactly.
    auto lower = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        return s;
    };
    if (lower(shown) != lower(wanted))
        SetFontName(name);
    if (FontaroFontManager* fonts = FontaroFontManager::GetInstance(); fonts && style) {
        fontpopups::AddStyleNames(*fonts, *family, *style, true);
        style->ChangeToOwnerDraw(true);
    }
}

void PITextFontController::SetStyleName(const CString& name)
{
    auto& style = m_section->stylePopup;
    if (!style || !m_model)
        return;
    m_model->mixedFontStyle = false;
    style->SetValueKnown();
    style->SetEnabled(style->GetCount() > 1);
    int at = style->FindStringExact(name.Str());
    // A style that the family does not have falls back to the first entry, but only where there is
    // a choice. With one entry or none the popup keeps its present text.
    if (at < 0 && style->GetCount() > 1)
        at = 0;
    if (at >= 0)
        style->SetValue(at);
    // The preference gets what the popup now shows and not the name that was asked for, so a
    // fallback is remembered as such.
    const CString chosen(style->GetValueString().c_str());
    KSPreferences::WriteProfileString(kTextFontPanelSection, u"Font Style", chosen.Str().c_str());
    SetStringValue(*style, chosen);
}

// Tells whether the family popup shows a generic device font. It is more than a question: with an
// empty or dashed family it also dashes out and disables the style popup.
bool PITextFontController::DeviceFontSelected()
{
    auto& family = m_section->familyPopup;
    if (!family)
        return false;
    const std::u16string text = family->GetValueString();
    if ((text.empty() || text == u"---") && m_section->stylePopup) {
        m_section->stylePopup->SetValueString(u"---", true);
        m_section->stylePopup->SetEnabled(false);
    }
    return IsGenericFontName(CString(text.c_str()));
}

// Turns the choices in the two menus into a text style. On the way it updates the model's font and
// style names and stores the preferences, so call it only when a choice is to be applied.
void PITextFontController::GetFontData(CTextStyle& style)
{
    style.SetDefault(true);
    auto& family = m_section->familyPopup;
    auto& stylePopup = m_section->stylePopup;
    FontaroFontManager* fonts = FontaroFontManager::GetInstance();
    if (!family || !fonts)
        return;
    // A style popup whose text was set without selecting an entry has no index, so the text is
    // searched in the list instead.
    int styleIndex = stylePopup ? stylePopup->GetCurSel() : -1;
    if (styleIndex < 0 && stylePopup)
        styleIndex = stylePopup->FindStringExact(stylePopup->GetValueString());
    const int familyIndex = family->GetCurSel();
    FRFontRef font;
    if (familyIndex >= 0) {
        // The first style entry, index 0, uses the id of the family itself; from index 1 on, the
        // style entry's own id names the font. With no usable style the family id serves as well.
        const uint32_t id = styleIndex >= 1 && stylePopup ? stylePopup->GetMenuId(styleIndex)
                                                          : family->GetMenuId(familyIndex);
        m_model->fontName = fonts->GetPSName(id);
        font = fonts->GetFontStyleRefFromMenuID(id);
    } else {
        // Text that matches no menu entry is looked up by name. The model's fontName is not
        // changed on this path.
        font = fonts->LookupFont(CString(family->GetValueString().c_str()));
    }
    if (font) {
        style.fontTechnology = fonts->GetFontTechnology(font);
        fonts->GetFontFamilyAndCharSet(font, style.fontFamily, style.charSet);
        fonts->GetFontName(font, kFRNameStyle, m_model->fontStyle, kFRScriptPreference);
    } else {
        // Without a font the three fields are zeroed, so the style does not carry values from
        // elsewhere, and the model's style name stays as it was.
        style.fontTechnology = 0;
        style.fontFamily = 0;
        style.charSet = 0;
    }
    CString store = m_model->fontName;
    // For a missing font the model and the style keep its real name without the parentheses, so
    // the text does not lose it. The preference gets the fallback face.
    if (IsMissingEntry(m_model->fontName)) {
        m_model->fontName = MissingFontName(m_model->fontName);
        store = TimesPSName();
    }
    style.StyleSetFont(m_model->fontName);
    KSPreferences::WriteProfileString(kTextFontPanelSection, u"Font Name", store.Str().c_str());
    KSPreferences::WriteProfileInt(kTextFontPanelSection, u"FontTechnology", style.fontTechnology);
    KSPreferences::WriteProfileString(kTextFontPanelSection, u"Font Style", m_model->fontStyle.Str().c_str());
}

// Applies a new family: settles the entry, refills the styles for it, then builds the style from
// the menus and hands it to the model. The order is fixed, because GetFontData reads both popups.
void PITextFontController::OnFontName(int listValue)
{
    auto& family = m_section->familyPopup;
    auto& stylePopup = m_section->stylePopup;
    if (!family || !m_model)
        return;
    // A list value of -1 means that the text was not picked from the list. If it matches an entry
    // exactly, that entry is selected so that its menu id can be used.
    if (listValue == -1) {
        const int at = family->FindStringExact(family->GetValueString());
        if (at >= 0)
            family->SetValue(at);
    }
    const std::u16string text = family->GetValueString();
    // An emptied field is not a choice, so the family shown before is put back and nothing is
    // applied.
    if (text.empty()) {
        SetFontName(m_model->fontDisplayName);
        return;
    }
    m_model->fontDisplayName = CString(text.c_str());
    m_model->mixedFontName = false;
    family->SetValueString(text, true);
    // The wanted style is noted before the list is rebuilt. The popup's text is used only if the
    // old list offered a choice and had a selection; otherwise the model's style name is.
    CString keep = m_model->fontStyle;
    if (stylePopup && stylePopup->GetCount() >= 2 && stylePopup->GetCurSel() >= 0 &&
        !stylePopup->GetValueString().empty())
        keep = CString(stylePopup->GetValueString().c_str());
    if (FontaroFontManager* fonts = FontaroFontManager::GetInstance(); fonts && stylePopup) {
        fontpopups::AddStyleNames(*fonts, *family, *stylePopup, true);
        stylePopup->ChangeToOwnerDraw(true);
        stylePopup->SetEnabled(stylePopup->GetCount() > 1);
        const int at = stylePopup->FindStringExact(keep.Str());
        // If the new family lacks the noted style, its first style is taken. With an empty list
        // the popup just shows the model's style name.
        if (at >= 0)
            stylePopup->SetValue(at);
        else if (stylePopup->GetCount() == 0)
            SetStringValue(*stylePopup, m_model->fontStyle);
        else
            stylePopup->SetValue(0);
    }
    CTextStyle style;
    GetFontData(style);
    const bool device = IsGenericFontName(CString(text.c_str()));
    m_model->ApplyFontStyle(style, false, device ? static_cast<int>(CTextStyle::kFont) : static_cast<int>(0x80000002u));
}

void PITextFontController::OnStyleName()
{
    CTextStyle style;
    GetFontData(style);
    // The model is told whether a style pick was already pending before this one, so the old flag
    // is read before it is set.
    const bool previous = m_model->stylePickPending;
    m_model->stylePickPending = true;
    m_model->ApplyFontStyle(style, previous, CTextStyle::kFont);
}

// Handles one phase of the family menu. The popup decides whether the phase leads to a change, and
// only then is the font applied.
void PITextFontController::FontNameControlChangedInteractively(int kind)
{
    auto& family = m_section->familyPopup;
    if (!m_model || !family)
        return;
    const bool kept = m_model->keepActiveText;
    const int listValue = family->GetValue();
    // In all phases except 2 the model is told to keep the active text while the font is applied.
    if (kind != 2)
        m_model->keepActiveText = true;
    try {
        if (family->PreviewChangedInteractively(kind))
            OnFontName(listValue);
    } catch (...) {
        m_model->keepActiveText = kept;
        throw;
    }
    m_model->keepActiveText = kept;
}

void PITextFontController::FontMenuChanged(KestoPreviewPopup& popup, int changeKind, bool family)
{
    const int phase = popup.InteractionPhase(changeKind);
    if (family)
        FontNameControlChangedInteractively(phase);
    else
        StyleNameControlChangedInteractively(phase);
    // From phase 2 on the interaction is over, so the popup is also given phase 0; the result of
    // that call is not used.
    if (phase >= 2)
        popup.PreviewChangedInteractively(0);
}

void PITextFontController::StyleNameControlChangedInteractively(int kind)
{
    auto& style = m_section->stylePopup;
    if (!m_model || !style)
        return;
    const bool kept = m_model->keepActiveText;
    if (kind != 2)
        m_model->keepActiveText = true;
    try {
        if (style->PreviewChangedInteractively(kind)) {
            OnStyleName();
            // The pick is complete once it has been applied, so the flag is cleared and the model
            // reads the selection again. The panel then shows the font the text really has.
            m_model->stylePickPending = false;
            m_model->InitSettingsFromCurrentSelection();
        }
    } catch (...) {
        m_model->keepActiveText = kept;
        throw;
    }
    m_model->keepActiveText = kept;
}

// ---------------------------------------------------------------------------
// Paragraph

unsigned UnitLabelCode(int unitCode)
{
    // Maps a ruler unit code to an index into the label table of GetUnitString: 2 is points, 3
    // centimeters, 4 millimeters and 5 pixels. Every other code falls back to inches, index 0.
    switch (unitCode) {
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return 0;
    }
}

void PITextFormatController::GetUnitString(unsigned labelCode, CString& out)
{
    static const char* const keys[] = {"$$$/ID_UNIT_INCHES=^Q;inch;in;inches", "$$$/ID_UNIT_POINTS=pt;point;points;pts",
                                       "$$$/ID_UNIT_CENTIMETERS=cm;centimeter", "$$$/ID_UNIT_MILLIMETERS=mm;millimeter",
                                       "$$$/IDS_UNIT_PIXELS=px;pixel;px;pixels"};
    // A code outside the table gives an empty label.
    if (labelCode >= std::size(keys)) {
        out.Empty();
        return;
    }
    std::u16string text = LoadLocalizedText(keys[labelCode]);
    // The localized text lists several spellings separated by semicolons, and only the first is
    // shown: "cm;centimeter" becomes "cm".
    const size_t cut = text.find(u';');
    if (cut != std::u16string::npos)
        text.resize(cut);
    // "^Q" stands for the quotation mark.
    for (size_t at = text.find(u"^Q"); at != std::u16string::npos; at = text.find(u"^Q"))
        text.replace(at, 2, u"\"");
    out = CString(text.c_str());
}

PITextFormatSection::~PITextFormatSection() = default;

void PITextFormatSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    const char* ids[] = {"UI_ALIGN_LEFT", "UI_ALIGN_CENTER", "UI_ALIGN_RIGHT", "UI_ALIGN_JUSTIFY"};
    for (int i = 0; i < 4; ++i) {
        alignButtons[i] = Find<UI_PictureButton_Kesto>(builder, ids[i]);
        // The button of the current alignment has to stay down, so the spring is switched off. The
        // icons are set later by UpdateAlignControls, because they depend on the orientation.
        if (alignButtons[i])
            alignButtons[i]->SetSpringLoaded(false);
    }
    lineTypePopup = Find<UI_Popup_Kesto>(builder, "UI_LINE_TYPE");
    indentIcon = FindPicture(builder, "UI_INDENTATION_ICON", "TextLineSpacing", kestopro::kIconSm, false);
    lineSpacingIcon = FindPicture(builder, "UI_LINE_SPACING_ICON", "Indent", kestopro::kIconMd, false);
    leftMarginIcon = FindPicture(builder, "UI_LEFT_MARGIN_ICON", "TextLeftIndent", kestopro::kIconMd, false);
    rightMarginIcon = FindPicture(builder, "UI_RIGHT_MARGIN_ICON", "TextRightIndent", kestopro::kIconMd, false);
    indentField = Find<UI_HotTextNumber_Kesto>(builder, "UI_INDENTATION");
    lineSpacingField = Find<UI_HotTextNumber_Kesto>(builder, "UI_LINE_SPACING");
    leftMarginField = Find<UI_HotTextNumber_Kesto>(builder, "UI_LEFT_MARGIN");
    rightMarginField = Find<UI_HotTextNumber_Kesto>(builder, "UI_RIGHT_MARGIN");
    for (const auto& field : {indentField, leftMarginField, rightMarginField})
        SetUpNumber(field, 2, -1000, 1000, true);
    // Line spacing is always given in points with a fixed label. The other three fields follow the
    // document's ruler unit and get their label in PutSettingsToUI.
    SetUpNumber(lineSpacingField, 1, -360, 720, true);
    if (lineSpacingField)
        lineSpacingField->SetUnitLabel(u" pt");
}

PITextFormatController::PITextFormatController(PITextFormatSection* section)
    : PISectionController(section, 0), m_section(section)
{
}

void PITextFormatController::ConnectControls()
{
    PITextFormatSection& s = *m_section;
    // The buttons stand in the order left, center, right, justify, but the model's codes for these
    // are 0, 2, 1, 3. SetAlignment holds the reverse mapping and must be changed along with this
    // one.
    const int codes[] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i)
        Bind(s.alignButtons[i], [this, code = codes[i]] { AlignmentControlChanged(code); });
    Bind(s.lineTypePopup, [this] { LineTypeControlChanged(); });
    const struct {
        std::shared_ptr<UI_HotTextNumber_Kesto> field;
        int attribute;
    } numbers[] = {{s.lineSpacingField, PITextModel::kAttrLineSpacing},
                   {s.indentField, PITextModel::kAttrIndent},
                   {s.leftMarginField, PITextModel::kAttrLeftMargin},
                   {s.rightMarginField, PITextModel::kAttrRightMargin}};
    for (const auto& n : numbers)
        if (n.field) {
            // The handler is stored in the field itself, so it captures a plain pointer. A shared
            // pointer would make the field own itself and it would never be freed.
            UI_HotTextNumber_Kesto* raw = n.field.get();
            n.field->NotifyWhenChangedInteractively([this, raw, attribute = n.attribute](
                                                        const UI_InteractiveControlChangedMessage& m) {
                NumberControlChanged(attribute, *raw, m.GetChangeMessage());
            });
        }
}

void PITextFormatController::UpdateInspector()
{
    if (!m_model)
        return;
    PutSettingsToUI();
    ShowHideItems();
}

void PITextFormatController::PutSettingsToUI()
{
    PITextFormatSection& s = *m_section;
    PITextModel& m = *m_model;
    // The line type decides the multiline and password flags: 0 is a single line, 1 and 2 are
    // multiline, 3 is a password and -1 is mixed. Showing the settings therefore also brings these
    // two flags into step.
    switch (m.lineType) {
    case 0:
        m.multiline = 0;
        m.password = 0;
        break;
    case 1:
    case 2:
        m.multiline = 1;
        m.password = 0;
        break;
    case 3:
        m.multiline = 0;
        m.password = 1;
        break;
    case -1:
        m.multiline = -1;
        m.password = -1;
        break;
    default:
        break;
    }
    if (s.lineTypePopup)
        ShowIndex(*s.lineTypePopup, m.lineType);
    if (m.mixedAlignment) {
        for (auto& button : s.alignButtons)
            if (button)
                SetValueUnknown(*button);
    } else {
        SetAlignment(m.alignment);
    }
    // The margins and the indent are kept in twips and divided by the size of the ruler unit. Line
    // spacing is always divided by 20, since it is shown in points.
    const double unit = PITextModel::TwipsPerUnit(m.RulerUnitCode());
    const struct {
        UI_HotTextNumber_Kesto* field;
        bool mixed;
        double value;
    } numbers[] = {{s.lineSpacingField.get(), m.mixedLineSpacing, m.lineSpacing / 20.0},
                   {s.indentField.get(), m.mixedIndent, m.indent / unit},
                   {s.leftMarginField.get(), m.mixedLeftMargin, m.leftMargin / unit},
                   {s.rightMarginField.get(), m.mixedRightMargin, m.rightMargin / unit}};
    for (const auto& n : numbers) {
        // A field that is being scrubbed or typed in is left alone; otherwise an update during the
        // interaction would overwrite the user's number.
        if (!n.field || n.field->IsBeingScrubbed() || n.field->IsEditingInPlace())
            continue;
        if (n.mixed)
            SetValueUnknown(*n.field);
        else
            SetNumberValue(n.field, n.value);
    }
    CString label;
    GetUnitString(UnitLabelCode(m.RulerUnitCode()), label);
    // The inch mark follows the number directly, while every other label is set off by a space.
    const std::u16string shown = label.Str() == u"\"" ? label.Str() : u" " + label.Str();
    for (UI_HotTextNumber_Kesto* field : {s.leftMarginField.get(), s.rightMarginField.get(), s.indentField.get()})
        if (field && field->GetUnitLabel() != shown)
            field->SetUnitLabel(shown);
}

void PITextFormatController::ShowHideItems()
{
    PITextFormatSection& s = *m_section;
    PITextModel& m = *m_model;
    m.FlagsFromTextType();
    EnableCtrl(s.lineTypePopup.get(), m.textType != 0);
    bool fixPassword = false;
    if (s.lineTypePopup) {
        auto& popup = *s.lineTypePopup;
        // The password entry, index 3, belongs to input text only. It is removed for dynamic text
        // and added again for input text; the count test keeps either step from being done twice.
        // Static text leaves the menu as it is, since the popup is disabled.
        if (m.textType == 1) {
            if (popup.GetItems().size() >= 4)
                popup.RemoveItemAt(3);
            fixPassword = true;
        } else if (m.textType == 2) {
            if (popup.GetItems().size() < 4)
                popup.AddItem(LoadLocalizedText("$$$/IDS_TEXT_PASSWORD=Password"));
        } else if (m.textType == 0) {
            fixPassword = true;
        }
    }
    if (fixPassword) {
        m.multiline = m.lineType == 1 || m.lineType == 2 ? 1 : 0;
        m.password = m.lineType == 3 ? 1 : 0;
        // Text that is not input text cannot be a password, so line type 3 becomes a single line.
        // The model's flags are corrected here even if the user touched nothing.
        if (m.lineType == 3) {
            m.password = 0;
            m.lineType = 0;
        }
    }
    UpdateAlignControls();
}

void PITextFormatController::SetAlignment(int alignment)
{
    PITextFormatSection& s = *m_section;
    // All four buttons are raised first, so that at most one is down afterwards. The spring is off
    // and they would not come up by themselves.
    for (auto& button : s.alignButtons)
        if (button)
            SetValue(*button, 0);
    // With -1 all buttons stay up, and neither the model nor the preference changes.
    if (alignment == -1)
        return;
    m_model->alignment = alignment;
    KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Alignment", alignment);
    // Buttons: left, center, right, justify; codes 0 left, 1 right, 2 center, 3 justify.
    const int button = alignment == 0 ? 0 : alignment == 1 ? 2 : alignment == 2 ? 1 : alignment == 3 ? 3 : -1;
    // A code outside 0 to 3 is stored but presses no button.
    if (button >= 0 && s.alignButtons[button])
        SetValue(*s.alignButtons[button], 1);
}

// Vertical text is aligned from top to bottom, so the same buttons take other icons and tips: left
// becomes top and right becomes bottom. The alignment codes behind them stay the same.
void PITextFormatController::UpdateAlignControls()
{
    PITextFormatSection& s = *m_section;
    const bool vertical = m_model->orientation != 0;
    const struct {
        const char* horizontal;
        const char* horizontalTip;
        const char* vertical;
        const char* verticalTip;
    } rows[] = {
        {"TextAlignLeft", "$$$/IDS_PI_TEXT_ALIGNLEFT=Align left", "VertTextAlignTop", "$$$/IDS_PI_TEXT_ALIGNTOP=Align Top"},
        {"TextAlignCenter", "$$$/IDS_PI_TEXT_ALIGNCENTER=Align center", "VertTextAlignCenter",
         "$$$/IDS_PI_TEXT_ALIGNMIDDLE=Align Middle"},
        {"TextAlignRight", "$$$/IDS_PI_TEXT_ALIGNRIGHT=Align right", "VertTextAlignBottom",
         "$$$/IDS_PI_TEXT_ALIGNBOTTOM=Align Bottom"},
        {"TextJustifyLastLeft", nullptr, "VertTextJustifyLastTop", nullptr},
    };
    for (int i = 0; i < 4; ++i) {
        auto& button = s.alignButtons[i];
        if (!button)
            continue;
        button->SetPictureButtonImage(vertical ? rows[i].vertical : rows[i].horizontal, kestopro::kIconSm);
        // The justify button has no tip in this table, so whatever tip it has is kept.
        if (const char* tip = vertical ? rows[i].verticalTip : rows[i].horizontalTip)
            button->SetToolTip(LoadLocalizedText(tip), 400);
    }
}

void PITextFormatController::AlignmentControlChanged(int alignment)
{
    if (!m_model)
        return;
    // SetAlignment puts the code into the model, from which OnAlignment then applies it, so the
    // two calls cannot change places.
    SetAlignment(alignment);
    m_model->OnAlignment();
}

void PITextFormatController::LineTypeControlChanged()
{
    if (!m_model || !m_section->lineTypePopup)
        return;
    m_model->OnLineType(GetPopupIndex(*m_section->lineTypePopup));
    // The new line type can change the flags that belong to the text type, so they are settled
    // again at once.
    ShowHideItems();
}

// Serves the four number fields; the attribute tells the model which one is meant. The number is
// passed on in the unit the field shows and is not converted to twips here.
void PITextFormatController::NumberControlChanged(int attribute, UI_HotTextNumber_Kesto& field, int phase)
{
    if (!m_model)
        return;
    const double value = GetNumberValue(&field);
    switch (phase) {
    case UI_HotTextNumber_Kesto::kPhaseContinue:
        m_model->desiredEditType = PITextModel::kEditTextAttribute;
        m_model->desiredTextAttr = attribute;
        if (!field.IsEditingInPlace())
            m_model->DoLiveDrag(value);
        return;
    case UI_HotTextNumber_Kesto::kPhaseEnd:
        // Typing sends nothing to the text while it goes on, so the typed number has to be applied
        // here before the step is closed. A scrub has already been applied by its continue phase.
        if (field.IsEditingInPlace())
            m_model->DoLiveDrag(value);
        m_model->FinishLiveDrag(value);
        return;
    case UI_HotTextNumber_Kesto::kPhaseCancel:
        // A drag given up closes its step with the value it shows.
        m_model->FinishLiveDrag(value);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Options

PITextLinkageSection::~PITextLinkageSection() = default;

void PITextLinkageSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    targetPopup = Find<controls::UI_Popup>(builder, "UI_URL_TARGET");
    if (targetPopup)
        targetPopup->SetPopupType(1);
    urlField = Find<controls::UI_TextEdit>(builder, "UI_URL");
    linkLabel = Find<controls::UI_StaticText>(builder, "UI_LINK_LABEL");
    targetLabel = Find<controls::UI_StaticText>(builder, "UI_TARGET_LABEL");
    maxCharsField = Find<UI_HotTextNumber_Kesto>(builder, "UI_MAX_CHARS");
    // Whole numbers only, up to the largest 16-bit count; MaxCharsChanged holds the value to the
    // same range.
    SetUpNumber(maxCharsField, 0, 0, 65535, false);
    maxCharsLabel = Find<controls::UI_StaticText>(builder, "UI_MAX_CHARS_LABEL");
}

PITextLinkageController::PITextLinkageController(PITextLinkageSection* section)
    : PISectionController(section, 0), m_section(section)
{
}

void PITextLinkageController::ConnectControls()
{
    PITextLinkageSection& s = *m_section;
    if (s.targetPopup)
        s.targetPopup->NotifyWhenChanged([this](UI_ControlChangedMessage* m) {
            // Notifications sent while an edit is still open are skipped. A change without a
            // message is taken as finished.
            if (!m || m->kind != controls::kChangeEditing)
                URLTargetControlChanged();
        });
    if (s.urlField)
        s.urlField->NotifyWhenChanged([this](UI_ControlChangedMessage* m) {
            if (!m || m->kind != controls::kChangeEditing)
                URLControlChanged();
        });
    if (s.maxCharsField)
        s.maxCharsField->NotifyWhenChangedInteractively([this](const UI_InteractiveControlChangedMessage& m) {
            // The limit is applied once, when the interaction ends, and not for each step of a
            // scrub.
            if (m.GetChangeMessage() == UI_HotTextNumber_Kesto::kPhaseEnd)
                MaxCharsChanged();
        });
}

void PITextLinkageController::UpdateInspector()
{
    if (!m_model)
        return;
    PutSettingsToUI();
    ShowHideItems();
}

void PITextLinkageController::PutSettingsToUI()
{
    PITextLinkageSection& s = *m_section;
    PITextModel& m = *m_model;
    if (s.maxCharsField) {
        if (m.mixedMaxLength)
            SetValueUnknown(*s.maxCharsField);
        else
            SetNumberValue(s.maxCharsField.get(), m.maxLength);
    }
    if (s.urlField) {
        if (m.mixedLink)
            SetValueUnknown(*s.urlField);
        else
            SetStringValue(*s.urlField, m.link);
    }
    if (s.targetPopup) {
        if (m.mixedTarget) {
            SetValueUnknown(*s.targetPopup);
        } else {
            s.targetPopup->SetValueKnown();
            SetStringValue(*s.targetPopup, m.target);
        }
    }
}

// Shows the link controls for static and dynamic text and the character limit for input text.
// Besides the controls it also changes the model, by clearing a link that input text cannot have.
void PITextLinkageController::ShowHideItems()
{
    PITextLinkageSection& s = *m_section;
    PITextModel& m = *m_model;
    m.FlagsFromTextType();
    const bool input = m.textType == 2;
    const bool staticOrDynamic = m.textType == 0 || m.textType == 1;
    ShowCtrl(s.linkLabel.get(), !input);
    ShowCtrl(s.urlField.get(), !input);
    // Vertical text cannot have a link either, but there the field stays visible and is only
    // disabled.
    const bool urlEnabled = staticOrDynamic && m.orientation != 1;
    EnableCtrl(s.urlField.get(), urlEnabled);
    if (input)
        m.link.Empty();
    ShowCtrl(s.targetPopup.get(), !input);
    ShowCtrl(s.targetLabel.get(), !input);
    // The target depends on the link field, so EnableTargetControl decides from what that field
    // now shows. PutSettingsToUI must have filled the field before.
    if (urlEnabled)
        EnableTargetControl();
    else
        EnableCtrl(s.targetPopup.get(), false);
    ShowCtrl(s.maxCharsField.get(), input);
    ShowCtrl(s.maxCharsLabel.get(), input);
    // The section is resized only after a change of text type. The flag is cleared with it, so
    // ordinary updates do not lay the panel out again.
    if (m.textTypeChanged) {
        m_section->ResizeToVisibleControls();
        m.textTypeChanged = false;
    }
}

void PITextLinkageController::EnableTargetControl()
{
    PITextLinkageSection& s = *m_section;
    CString url;
    if (s.urlField)
        GetStringValue(*s.urlField, url);
    // A target without a link has no meaning, so an empty link field also clears the model's
    // target.
    if (url.IsEmpty())
        m_model->target.Empty();
    EnableCtrl(s.targetPopup.get(), !url.IsEmpty());
}

void PITextLinkageController::URLTargetControlChanged()
{
    if (!m_model || !m_section->targetPopup)
        return;
    CString text;
    GetStringValue(*m_section->targetPopup, text);
    // The model gets the target first. If the link field is empty, the next call clears it again
    // and disables the popup.
    m_model->OnTarget(text);
    EnableTargetControl();
}

void PITextLinkageController::URLControlChanged()
{
    if (!m_model || !m_section->urlField)
        return;
    CString text;
    GetStringValue(*m_section->urlField, text);
    m_model->OnTextLink(text);
}

void PITextLinkageController::MaxCharsChanged()
{
    if (!m_model || !m_section->maxCharsField)
        return;
    const double value = GetNumberValue(m_section->maxCharsField.get());
    if (!std::isfinite(value))
        return;
    // Held to the 16-bit count of the texts and the tool (none below 0).
    const int count = static_cast<int>(std::clamp(std::trunc(value), 0.0, 65535.0));
    // The text being edited is set aside before the limit changes and brought back afterwards.
    // Both calls belong together, so do not return early between them.
    m_model->PreserveActiveText();
    // The limit goes to the view and, below, to the text tool as well. Either may be absent, and
    // the other still receives the count.
    if (CSketchView* view = m_model->GetManager() ? m_model->GetSketchView() : nullptr)
        view->SetMaxLength(count);
    if (CKestoToolManager* tools = CKestoToolManager::GetInstance(); tools && tools->Text())
        tools->Text()->SetMaxLength(static_cast<uint16_t>(count));
    m_model->RestoreActiveText();
}

} // namespace tarvel
