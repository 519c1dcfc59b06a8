#include "Dialogs/CustomControlAdapters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

#include "Dialogs/DialogLibraryTree.h"
#include "Dialogs/ItemTree.h"
#include "Dialogs/OwnControlAdapter.h"
#include "Library/LibraryItem.h"
#include "Dialogs/TarvelWizardDialog.h"
#include "Dialogs/PrefsItemTree.h"
#include "Dialogs/FontEmbeddingTree.h"
#include "Dialogs/UserPropertyParameterTree.h"
#include "revozodod/UTF.h"
#include "AppResources/Icons.h"
#include "ui/UI_TarvelControls_Kesto/AnchorModeButtonGroup.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"
#include "ui/UI_TarvelControls_Kesto/KeypressEventEdit.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"
#include "ui/UI_TarvelControls_Kesto/BezierCurveEditor.h"
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/UI_TarvelControls_Kesto/RegistrationControl.h"

namespace tarvel::custom_controls {

using corvane::dictionary_t;
using corvane::name_t;
using nubraardwynilsk::ClientWidgetAdapterP;
using nubraardwynilsk::FactoryToken;
using nubraardwynilsk::WidgetNode;
using nubraui::controls::MeasureText;
using nubraui::controls::SizeF;

namespace {

constexpr float kToolTipWidth = 400;

// A number truncated toward zero into an int (out-of-range values end at
// the int's limits, NaN gives the default).
int TruncatedInt(double value, int fallback)
{
    if (std::isnan(value))
        return fallback;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

std::u16string Localized(std::u16string text)
{
    nubraardwynilsk::LocalizeString(text);
    return text;
}

// The width and height of the picture a PNG holds (0 by 0 for other data).
SizeF PictureSize(const nubraui::controls::UI_PictureP& picture)
{
    if (!picture || !picture->bytes || picture->bytes->size() < 24)
        return {};
    const std::vector<uint8_t>& b = *picture->bytes;
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), b.begin()))
        return {};
    auto be32 = [&b](size_t at) {
        return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
               static_cast<uint32_t>(b[at + 2]) << 8 | static_cast<uint32_t>(b[at + 3]);
    };
    return {static_cast<float>(std::min<uint32_t>(be32(16), 4096)),
            static_cast<float>(std::min<uint32_t>(be32(20), 4096))};
}

// Allocates the adapter; answers it when it made its control, else null.
template <class Adapter>
ClientWidgetAdapterP WhenMade(const dictionary_t& parameters, const WidgetNode& node, const FactoryToken& token)
{
    auto adapter = std::make_shared<Adapter>(parameters, node, token);
    if (!adapter->GetContainer())
        return nullptr;
    return adapter;
}

} // namespace

double NumberParameter(const dictionary_t& parameters, const char* name, double fallback)
{
    auto it = parameters.find(name_t(name));
    return it != parameters.end() && it->second.is_number() ? it->second.to_number() : fallback;
}

std::string StringParameter(const dictionary_t& parameters, const char* name, const std::string& fallback)
{
    auto it = parameters.find(name_t(name));
    return it != parameters.end() && it->second.is_string() ? it->second.to_string() : fallback;
}

bool BoolParameter(const dictionary_t& parameters, const char* name, bool fallback)
{
    auto it = parameters.find(name_t(name));
    return it != parameters.end() && it->second.is_bool() ? it->second.to_bool() : fallback;
}

// ----- Roots

UI_KestoAdapterRoot::UI_KestoAdapterRoot(std::string name, const FactoryToken& token, UI_ViewP control,
                                         bool counted)
    : m_name(std::move(name)), m_token(token), m_plain(control)
{
    if (counted)
        m_counted = std::move(control);
}

UI_KestoAdapterRoot::~UI_KestoAdapterRoot() = default;

void UI_KestoAdapterRoot::Show()
{
    if (UI_ViewP control = GetContainer())
        control->SetVisible(true);
}

UI_ViewP UI_KestoAdapterRoot::GetContainer() const
{
    return m_counted ? m_counted : m_plain.lock();
}

// ----- The common part

UI_KestoWidgetAdapter::UI_KestoWidgetAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                             const FactoryToken& token)
    : m_parameters(parameters),
      m_token(token),
      m_identifier(revozodod::utility::UTF8to16(node.name)),
      m_label(revozodod::utility::UTF8to16(StringParameter(parameters, "label", ""))),
      m_toolTip(revozodod::utility::UTF8to16(StringParameter(parameters, "tooltip", ""))),
      m_wantsFocus(BoolParameter(parameters, "focusable", true))
{
}

UI_KestoWidgetAdapter::~UI_KestoWidgetAdapter() = default;

bool UI_KestoWidgetAdapter::IdentifierIs(const char* text) const
{
    return m_identifier == revozodod::utility::UTF8to16(text);
}

bool UI_KestoWidgetAdapter::IdentifierBegins(const char* text) const
{
    return m_identifier.starts_with(revozodod::utility::UTF8to16(text));
}

void UI_KestoWidgetAdapter::SizeFromParameters(int defaultWidth, int defaultHeight)
{
    m_preferredWidth = static_cast<float>(TruncatedInt(NumberParameter(m_parameters, "width", defaultWidth), defaultWidth));
    m_preferredHeight =
        static_cast<float>(TruncatedInt(NumberParameter(m_parameters, "height", defaultHeight), defaultHeight));
}

void UI_KestoWidgetAdapter::Finish(const UI_ViewP& control, bool tooltip, bool focus)
{
    if (tooltip && !m_toolTip.empty())
        control->SetToolTip(Localized(m_toolTip), kToolTipWidth);
    control->SetNodeID(revozodod::utility::UTF16to8(m_identifier));
    if (focus)
        control->SetWantsKeyboardFocus(m_wantsFocus);
    control->SetVisible(true);
}

// ----- Text field

UI_TextEdit_KestoAdapter::UI_TextEdit_KestoAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                                   const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    SizeFromParameters(200, 18);
    std::shared_ptr<nubraui::controls::UI_TextEdit> field;
    if (IdentifierIs("UI_KEYPRESS_EVENT_EDIT")) {
        field = std::make_shared<KeypressEventEdit>();
    } else if (IdentifierBegins("UI_TextEdit_Kesto") || IdentifierIs("UI_IDENTIFIER") || IdentifierIs("UI_CLASS") ||
               IdentifierIs("UI_BASECLASS") || IdentifierIs("UI_INPUT_IDENTIFIER") ||
               IdentifierIs("UI_INPUT_SYMBOL")) {
        field = std::make_shared<UI_TextEdit_Kesto>();
    } else {
        return;
    }
    // Room for "characters" capital O's and "lines" lines in the field's
    // font; sizing only ever grows the size the layout gives. A count of 0
    // (or below) sizes nothing.
    const int lines = TruncatedInt(NumberParameter(parameters, "lines", 1), 1);
    const int characters = std::min(TruncatedInt(NumberParameter(parameters, "characters", 10), 10), 4096);
    if (characters > 0) {
        const float fontSize = field->GetFontSize();
        const float textWidth = std::ceil(MeasureText(std::u16string(static_cast<size_t>(characters), u'O'), fontSize).width);
        if (textWidth > m_preferredWidth)
            m_preferredWidth = textWidth;
        const float lineHeight = std::ceil(MeasureText(u"O", fontSize).height);
        const float height = static_cast<float>(lines) * lineHeight;
        if (height > m_preferredHeight)
            m_preferredHeight = std::ceil(height);
    }
    field->SetFrame({0, 0, m_preferredWidth, m_preferredHeight});
    Finish(field, true, true);
    SetRoot(std::make_unique<UI_TextEdit_KestoRoot>("kesto_text_edit", token, field, false));
}

ClientWidgetAdapterP UI_TextEdit_KestoAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                                     const FactoryToken& token)
{
    return WhenMade<UI_TextEdit_KestoAdapter>(parameters, node, token);
}

// ----- Check box

UI_Checkbox_KestoAdapter::UI_Checkbox_KestoAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                                   const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    m_preferredWidth = 15;
    m_preferredHeight = 15;
    bool known = IdentifierBegins("UI_Checkbox_Kesto");
    for (const char* id : {"UI_CB_EXPORT_ACTIONSCRIPT", "UI_CB_EXPORT_FRAME_1", "UI_CB_EXPORT_SHARING",
                           "UI_CB_IMPORT_SHARING", "UI_CHECKBOX_BUNDLE", "UI_CHECKBOX_EXPORT", "UI_ENABLE_SLICE",
                           "ID_PropertiesSound_Use8kSampleRate", "ID_SoundSettings_Use8kSampleRate"})
        known = known || IdentifierIs(id);
    if (!known)
        return;
    auto box = std::make_shared<UI_Checkbox_Kesto>();
    // Checked only for exactly "checked".
    box->SetValue(StringParameter(parameters, "state", "unchecked") == "checked" ? 1 : 0);
    // The box draws its own label.
    m_label = Localized(m_label);
    box->SetText(m_label);
    box->SetFrame({0, 0, m_preferredWidth, m_preferredHeight});
    Finish(box, true, true);
    m_checkbox = box;
    SetRoot(std::make_unique<UI_Checkbox_KestoRoot>("kesto_checkbox", token, box, false));
}

SizeF UI_Checkbox_KestoAdapter::Measure()
{
    UI_ViewP box = m_checkbox.lock();
    const float fontSize = box ? box->GetFontSize() : 13;
    const float height = box ? box->GetFrame().height : m_preferredHeight;
    // The label, 4 pixels of gap and the 14-pixel box.
    const float textWidth = MeasureText(Localized(m_label), fontSize).width;
    const float width = m_preferredWidth > textWidth + 4 + 14 ? m_preferredWidth : std::ceil(textWidth + 4 + 14);
    return {std::ceil(width), std::ceil(height)};
}

ClientWidgetAdapterP UI_Checkbox_KestoAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                                     const FactoryToken& token)
{
    return WhenMade<UI_Checkbox_KestoAdapter>(parameters, node, token);
}

// ----- Popup

UI_Popup_KestoAdapter::UI_Popup_KestoAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                             const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    m_preferredWidth = 20;
    m_preferredHeight = 21;
    if (!IdentifierBegins("UI_Popup_Kesto") && !IdentifierIs("UI_POPUP_SKIN"))
        return;
    auto popup = std::make_shared<UI_Popup_Kesto>();
    popup->SetFrame({0, 0, 20, 21});
    Finish(popup, true, true);
    m_popup = popup;
    SetRoot(std::make_unique<UI_Popup_KestoRoot>("kesto_popup", token, popup, false));
}

SizeF UI_Popup_KestoAdapter::Measure()
{
    UI_ViewP popup = m_popup.lock();
    if (!popup)
        return {m_preferredWidth, m_preferredHeight};
    const nubraui::controls::RectF rect = popup->GetFrame();
    const float textWidth = MeasureText(Localized(m_label), popup->GetFontSize()).width;
    // The popup's items set its width when they need more than its frame.
    const float width = std::max(std::ceil(rect.width), popup->GetPreferredSize().width);
    return {std::floor(width + textWidth), std::ceil(rect.height)};
}

ClientWidgetAdapterP UI_Popup_KestoAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                                  const FactoryToken& token)
{
    return WhenMade<UI_Popup_KestoAdapter>(parameters, node, token);
}

// ----- Menu picture button

UI_MenuPictureButtonAdapter::UI_MenuPictureButtonAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                                         const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    SizeFromParameters(20, 21);
    if (IdentifierIs("IDC_CUSTOM_ICON_SELECT")) {
        m_preferredWidth = 46;
        m_preferredHeight = 24;
    } else if (!IdentifierIs("UI_PICTURE_POPUP")) {
        return;
    }
    auto popup = std::make_shared<KestoPicturePopup>();
    popup->SetFrame({0, 0, m_preferredWidth, m_preferredHeight});
    // Layout parameters carry no arrays, so the popup starts without items;
    // the dialog adds them.
    popup->SetValue(0);
    popup->Init();
    Finish(popup, true, true);
    SetRoot(std::make_unique<UI_MenuPictureButtonRoot>("kesto_menuPopup", token, popup, true));
}

ClientWidgetAdapterP MenuPictureButtonAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                                     const FactoryToken& token)
{
    return WhenMade<UI_MenuPictureButtonAdapter>(parameters, node, token);
}

// ----- Swatch

UI_KestoSwatchAdapter::UI_KestoSwatchAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                             const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    m_preferredWidth = 20;
    m_preferredHeight = 16;
    auto swatch = std::make_shared<KestoColorSwatchButton>(0);
    // Solid colours only, without the alpha field.
    swatch->SetSwatchOptions(KestoColorSwatchButton::kSwatchSolidsOnly | KestoColorSwatchButton::kSwatchNoAlpha);
    Finish(swatch, false, false);
    SetRoot(std::make_unique<UI_KestoSwatchRoot>("kesto_swatch", token, swatch, true));
}

ClientWidgetAdapterP SwatchAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                          const FactoryToken& token)
{
    return std::make_shared<UI_KestoSwatchAdapter>(parameters, node, token);
}

// ----- Font menus

UI_FontMenuAdapter::UI_FontMenuAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                       const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    m_preferredWidth = 200;
    m_preferredHeight = 20;
    UI_ViewP menu;
    if (IdentifierIs("UI_COMBO_FAMILY") || IdentifierIs("UI_POPUP_TEXT_DEFAULT") || IdentifierIs("UI_POPUP_AS_FONT"))
        menu = std::make_shared<KestoFontNamePreviewPopup>(260, 1000);
    else if (IdentifierIs("UI_COMBO_STYLE") || IdentifierIs("UI_POPUP_AS_STYLE") || IdentifierIs("UI_COMBO_TEXT_STYLE"))
        menu = std::make_shared<KestoFontStylePreviewPopup>(260, 1000);
    else
        return;
    Finish(menu, false, true);
    SetRoot(std::make_unique<UI_FontMenuRoot>("kesto_preview_popup", token, menu, false));
}

ClientWidgetAdapterP FontMenuAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                            const FactoryToken& token)
{
    return WhenMade<UI_FontMenuAdapter>(parameters, node, token);
}

// ----- Radio button

UI_RadioButton_KestoAdapter::UI_RadioButton_KestoAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                                         const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    const double fontSize = NumberParameter(parameters, "font_size", 0);
    const bool checked = StringParameter(parameters, "state", "unchecked") == "checked";
    if (!IdentifierBegins("UI_KESTORADIO") && !IdentifierIs("UI_RADIO_EMBEDDED") && !IdentifierIs("UI_RADIO_VIDEO"))
        return;
    auto radio = std::make_shared<UI_RadioButton_Kesto>();
    m_label = Localized(m_label);
    radio->SetValue(checked ? 1 : 0);
    radio->SetText(m_label);
    if (fontSize > 0 && std::isfinite(fontSize))
        radio->SetFontSize(static_cast<float>(fontSize));
    Finish(radio, true, true);
    m_radio = radio;
    SetRoot(std::make_unique<UI_RadioButton_KestoRoot>("kesto_radio_button", token, radio, true));
}

SizeF UI_RadioButton_KestoAdapter::Measure()
{
    if (!m_radio)
        return {};
    const SizeF size = m_radio->GetPreferredSize();
    return {std::ceil(size.width), std::ceil(size.height)};
}

ClientWidgetAdapterP RadioButtonAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                               const FactoryToken& token)
{
    return WhenMade<UI_RadioButton_KestoAdapter>(parameters, node, token);
}

// ----- Registration point

UI_RegistrationControl_KestoAdapter::UI_RegistrationControl_KestoAdapter(const dictionary_t& parameters,
                                                                         const WidgetNode& node,
                                                                         const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    m_preferredWidth = 24;
    m_preferredHeight = 24;
    auto grid = std::make_shared<UI_RegistrationControl_Kesto>();
    Finish(grid, true, false);
    SetRoot(std::make_unique<UI_RegistrationControl_KestoRoot>("kesto_grid_control", token, grid, true));
}

ClientWidgetAdapterP UI_RegistrationControl_KestoAdapterFactory(const dictionary_t& parameters,
                                                                const WidgetNode& node, const FactoryToken& token)
{
    return std::make_shared<UI_RegistrationControl_KestoAdapter>(parameters, node, token);
}

// ----- Anchor mode buttons

UI_AnchorModeButtonGroupAdapter::UI_AnchorModeButtonGroupAdapter(const dictionary_t& parameters,
                                                                 const WidgetNode& node, const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    SizeFromParameters(80, 80);
    auto group = std::make_shared<AnchorModeButtonGroup>();
    group->SetFrame({0, 0, m_preferredWidth, m_preferredHeight});
    Finish(group, false, false);
    SetRoot(std::make_unique<UI_AnchorModeButtonGroupRoot>("AnchorModeButtonGroup", token, group, true));
}

ClientWidgetAdapterP AnchorModeButtonGroupAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                                         const FactoryToken& token)
{
    return std::make_shared<UI_AnchorModeButtonGroupAdapter>(parameters, node, token);
}

// ----- Library tree

UI_LibraryTreeAdapter::UI_LibraryTreeAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                             const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    SizeFromParameters(200, 200);
    std::shared_ptr<tarvel::controls::DialogLibraryTreeView> tree = tarvel::controls::DialogLibraryTreeView::Make();
    UI_ViewP view = tree ? tree->GetTreeView() : nullptr;
    if (!view)
        return;
    // The focus flag before the tree is shown.
    Finish(view, false, true);
    SetRoot(std::make_unique<UI_KestoTreeRoot>("kesto_libray_tree", token, view, false));
}

ClientWidgetAdapterP LibraryTreeAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                               const FactoryToken& token)
{
    return WhenMade<UI_LibraryTreeAdapter>(parameters, node, token);
}

// ----- Trees

UI_KestoTreeAdapter::UI_KestoTreeAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                         const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    SizeFromParameters(200, 200);
    static constexpr const char* kItemTrees[] = {
        "UI_ITEM_TREE",        "UI_NEW_TYPES_TREE", "UI_SELECT_LANG_TREE", "UI_ACTIVE_LANG_TREE",
        "UI_TEMPLATE_TYPES_TREE", "UI_TEMPLATES_TREE", "UI_URLS_TREE",     "UI_TARGET_TREE",
        "UI_SCHEMA_TREE",      "UI_ITEM_TREE1",     "UI_ITEM_TREE2",       "UI_SHORTCUT_TREE"};
    UI_ViewP tree;
    if (IdentifierIs("UI_TREE_FONTS"))
        tree = std::make_shared<dialogs::FontEmbeddingTree>();
    else if (IdentifierIs("UI_PREFS_TREE"))
        tree = std::make_shared<dialogs::PrefsItemTree>();
    else if (IdentifierIs("UI_UPP_ITEM_TREE"))
        tree = std::make_shared<controls::UserPropertyParameterTree>();
    else if (std::any_of(std::begin(kItemTrees), std::end(kItemTrees), [this](const char* id) { return IdentifierIs(id); }))
        tree = std::make_shared<controls::ItemTree>();
    else
        return;
    Finish(tree, false, true);
    SetRoot(std::make_unique<UI_KestoTreeRoot>("kesto_tree", token, tree, false));
}

ClientWidgetAdapterP TreeAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                        const FactoryToken& token)
{
    return WhenMade<UI_KestoTreeAdapter>(parameters, node, token);
}

// ----- Placeholders

namespace {

PlayerPreviewMaker& PlaceholderPlayerPreviewMaker()
{
    static PlayerPreviewMaker maker;
    return maker;
}

} // namespace

void SetPlaceholderPlayerPreviewMaker(PlayerPreviewMaker maker)
{
    PlaceholderPlayerPreviewMaker() = std::move(maker);
}

UI_KestoPlaceholderAdapter::UI_KestoPlaceholderAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                                       const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    SizeFromParameters(200, 200);
    UI_ViewP control;
    const char* rootName = nullptr;
    if (IdentifierIs("UI_BEZIERCURVE")) {
        control = std::make_shared<BezierCurveEditor>();
        rootName = "kesto_bezier_curve";
    } else if (IdentifierIs("UI_TEMPLATE_PREVIEW")) {
        control = std::make_shared<TemplatePreview>();
        rootName = "kesto_template_preview";
    } else if (IdentifierIs("UI_LINESTYLE_PREVIEW")) {
        control = std::make_shared<UI_LineStylePreview_Kesto>();
        rootName = "kesto_LineStyle_preview";
    } else if (IdentifierIs("UI_ENVELOPEEDITOR")) {
        control = std::make_shared<EnvelopeEditor>();
        rootName = "kesto_envelope_editor";
    } else if (IdentifierIs("UI_ITEM_TREE") || IdentifierIs("UI_ITEM_TREE1") || IdentifierIs("UI_ITEM_TREE2")) {
        control = std::make_shared<controls::ItemTree>();
        rootName = "kesto_tree";
    } else if (IdentifierIs("UI_UPP_ITEM_TREE")) {
        control = std::make_shared<controls::UserPropertyParameterTree>();
        rootName = "kesto_params_tree";
    } else if (IdentifierIs("UI_WIZARD_PAGE_TITLE")) {
        auto title = std::make_shared<TarvelWizardPageTitle>();
        title->SetTitle(CString());
        control = title;
        rootName = "kesto_wizard_page_title";
    } else if (IdentifierIs("UI_PREVIEW")) {
        if (const PlayerPreviewMaker& maker = PlaceholderPlayerPreviewMaker())
            control = maker();
        rootName = "kesto_player_preview";
    }
    if (!control)
        return;
    // The root comes with the control, before the engine inserts it.
    SetRoot(std::make_unique<UI_KestoPlaceholderRoot>(rootName, token, control, true));
    Finish(control, false, false);
}

ClientWidgetAdapterP KestoPlaceholderAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                                    const FactoryToken& token)
{
    return WhenMade<UI_KestoPlaceholderAdapter>(parameters, node, token);
}

// ----- Library item preview

namespace {

ItemPreviewDrawer& PreviewDrawer()
{
    static ItemPreviewDrawer drawer;
    return drawer;
}

} // namespace

ItemPreviewDrawer SetItemPreviewDrawer(ItemPreviewDrawer drawer)
{
    std::swap(PreviewDrawer(), drawer);
    return drawer;
}

void LibraryItemPreviewView::PreviewThis(CLibraryItem* item)
{
    m_item = item;
    UI_Invalidate();
}

void LibraryItemPreviewView::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const auto frame = GetFrame();
    const nubraui::drawbot::RectT<float> pane{0, 0, frame.width, frame.height};
    drawbot.FillRect(pane, {1, 1, 1, 1});
    const ItemPreviewDrawer& drawer = PreviewDrawer();
    if (m_item && !(drawer && drawer(m_item, drawbot, pane))) {
        CString name;
        m_item->GetNameForLibrary(name);
        const float width = MeasureText(name.Str(), 11).width;
        drawbot.DrawText(name.Str().c_str(), std::max(4.0f, (frame.width - width) / 2), frame.height / 2 + 4, 11,
                         {0.3f, 0.3f, 0.3f, 1});
    }
    drawbot.StrokeRect(pane, {0.6f, 0.6f, 0.6f, 1}, 1);
}

UI_KestoPreviewAdapter::UI_KestoPreviewAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                               const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    SizeFromParameters(100, 100);
    auto preview = std::make_shared<LibraryItemPreviewView>();
    Finish(preview, false, false);
    SetRoot(std::make_unique<UI_KestoPreviewRoot>("kesto_preview", token, preview, true));
}

ClientWidgetAdapterP PreviewAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                           const FactoryToken& token)
{
    return WhenMade<UI_KestoPreviewAdapter>(parameters, node, token);
}

// ----- List box

UI_KestoListBoxAdapter::UI_KestoListBoxAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                               const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    SizeFromParameters(200, 200);
    const bool horizontal = StringParameter(parameters, "orientation", "vertical") == "horizontal";
    const bool checkboxes = BoolParameter(parameters, "useCheckboxes", false);
    const bool wrap = BoolParameter(parameters, "wrap_items", false);
    if (!IdentifierIs("UI_KESTO_LISTBOX"))
        return;
    auto list = std::make_shared<UI_KestoListBox>(horizontal, checkboxes, wrap);
    Finish(list, false, false);
    list->Init();
    SetRoot(std::make_unique<UI_KestoListBoxRoot>("kesto_listbox", token, list, false));
}

ClientWidgetAdapterP KestoListBoxAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                                const FactoryToken& token)
{
    return WhenMade<UI_KestoListBoxAdapter>(parameters, node, token);
}

// ----- Sub-view containers

UI_SubviewContainerAdapter::UI_SubviewContainerAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                                       const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
    SizeFromParameters(10, 10);
    UI_ViewP container;
    if (IdentifierIs("UI_SUBVIEW_CONTAINER"))
        container = std::make_shared<nubraardwynilsk::UI_IlskSubViewContainer>();
    else if (IdentifierIs("UI_MULTI_SUBVIEW_CONTAINER"))
        container = std::make_shared<nubraardwynilsk::UI_IlskMultiSubViewContainer>();
    else
        return;
    Finish(container, false, false);
    SetRoot(std::make_unique<UI_SubviewContainerRoot>("kesto_SubviewContainer", token, container, true));
}

SizeF UI_SubviewContainerAdapter::Measure()
{
    // The pages the dialog has put in so far set the least size, so that
    // the largest of them is never cut.
    SizeF size = UI_KestoWidgetAdapter::Measure();
    if (UI_ViewP container = GetContainer()) {
        const SizeF needed = container->GetPreferredSize();
        size.width = std::max(size.width, needed.width);
        size.height = std::max(size.height, needed.height);
    }
    return size;
}

ClientWidgetAdapterP SubviewContainerAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                                    const FactoryToken& token)
{
    return WhenMade<UI_SubviewContainerAdapter>(parameters, node, token);
}

// ----- Picture buttons

UI_PictureButton_KestoAdapter::UI_PictureButton_KestoAdapter(const dictionary_t& parameters, const WidgetNode& node,
                                                             const FactoryToken& token)
    : UI_KestoWidgetAdapter(parameters, node, token)
{
}

bool UI_PictureButton_KestoAdapter::IsImageButton() const
{
    return m_parameters.count(name_t("image")) != 0;
}

std::shared_ptr<UI_PictureButton_Kesto> UI_PictureButton_KestoAdapter::CreatePictureButton()
{
    return std::make_shared<UI_PictureButton_Kesto>();
}

std::shared_ptr<UI_PictureButton_Kesto> UI_PictureButtonEnabler_KestoAdapter::CreatePictureButton()
{
    return std::make_shared<UI_PictureButtonEnabler_Kesto>();
}

void UI_PictureButton_KestoAdapter::CreateAndInitializeButton()
{
    m_button = CreatePictureButton();
    // The layout's "image" is the light interface's (or the one name the
    // icon files share); under the dark interface (icon brightness 0) the
    // button takes "dark_image" where the layout gives one.
    const bool dark = kestopro::IconOptions().GetBrightness() == 0;
    std::string image = dark ? StringParameter(m_parameters, "dark_image", "") : std::string();
    if (image.empty())
        image = StringParameter(m_parameters, "image", "");
    m_button->SetPictureButtonImage(image, kestopro::kIconNone);
    Finish(m_button, true, false);
    SetRoot(std::make_unique<UI_PictureButton_KestoRoot>("kesto_pic_button", m_token, m_button, true));
}

SizeF UI_PictureButton_KestoAdapter::Measure()
{
    if (!m_button)
        return {};
    const SizeF image = PictureSize(m_button->GetCurrentPicture());
    return {std::ceil(image.width + 8), std::ceil(image.height + 8)};
}

namespace {

template <class Adapter>
ClientWidgetAdapterP PictureButton(const dictionary_t& parameters, const WidgetNode& node, const FactoryToken& token)
{
    auto adapter = std::make_shared<Adapter>(parameters, node, token);
    if (!adapter->IsImageButton())
        return nullptr;
    adapter->CreateAndInitializeButton();
    return adapter->GetNUBRAIlskRoot() ? adapter : nullptr;
}

} // namespace

ClientWidgetAdapterP PictureButtonAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                                 const FactoryToken& token)
{
    return PictureButton<UI_PictureButton_KestoAdapter>(parameters, node, token);
}

ClientWidgetAdapterP SmallPictureButtonFactory(const dictionary_t& parameters, const WidgetNode& node,
                                               const FactoryToken&)
{
    auto button = std::make_shared<UI_PictureButton_Kesto>();
    button->SetNodeID(node.name);
    auto image = parameters.find(corvane::name_t("image"));
    if (image != parameters.end())
        button->SetPictureButtonImage(image->second.to_string(), kestopro::kIconSm);
    return std::make_shared<ViewAdapter>(button, parameters);
}

ClientWidgetAdapterP PictureButtonEnablerAdapterFactory(const dictionary_t& parameters, const WidgetNode& node,
                                                        const FactoryToken& token)
{
    return PictureButton<UI_PictureButtonEnabler_KestoAdapter>(parameters, node, token);
}

} // namespace tarvel::custom_controls

namespace tarvel::controls {

namespace {

DialogLibraryTreeView::Maker& TreeMaker()
{
    static DialogLibraryTreeView::Maker maker;
    return maker;
}

} // namespace

void DialogLibraryTreeView::SetMaker(Maker maker)
{
    TreeMaker() = std::move(maker);
}

std::shared_ptr<DialogLibraryTreeView> DialogLibraryTreeView::Make()
{
    return TreeMaker() ? TreeMaker()() : nullptr;
}

} // namespace tarvel::controls
