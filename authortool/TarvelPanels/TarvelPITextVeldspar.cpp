// Rich text in the Properties panel: the property names, the conversions
// between a classic style and a property map, the rich text model and the
// base of the rich text sections with its locale and behaviour popups.
#include "TarvelPanels/TarvelPITextVeldspar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "FontManagement/FontManagerBase.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Language.h"
#include "Utility/Localizer.h"
#include "Utility/StringUtilities.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

namespace tarvel {

using kestoprocore::KSPreferences;

// ---------------------------------------------------------------------------
// Names

const std::string VELDSPAR_CHAR_DOMAIN = "char";
// The text before the delimiter in a property name is its domain. EditTypeOfProperty turns it into
// the kind of undo step, so "par/textAlign" is recorded as a paragraph edit.
const std::string VELDSPAR_PAR_DOMAIN = "par";
const std::string VELDSPAR_CONTAINER_DOMAIN = "cont";
const std::string VELDSPAR_TEXT_FIELD_DOMAIN = "sc";
const std::string VELDSPAR_LINK_DOMAIN = "link";
const std::string VELDSPAR_TCY_DOMAIN = "tcy";
const std::string VELDSPAR_FLOW_DOMAIN = "flow";

const std::string EDIT_POLICY_PROP = "sc/editPolicy";
const std::string ANTIALIAS_PROP = "sc/antiAliasType";
const std::string BORDER_WIDTH_PROP = "sc/borderWidth";
const std::string FONT_PROP = "char/fontFamily";
const std::string FONT_WEIGHT_PROP = "char/fontWeight";
const std::string FONT_STYLE_PROP = "char/fontStyle";
const std::string FONT_SIZE_PROP = "char/fontSize";
const std::string LEADING_PROP = "char/lineHeight";
const std::string TRACKING_PROP = "char/trackingRight";
const std::string UNDERLINE_PROP = "char/textDecoration";
const std::string STRIKETHROUGH_PROP = "char/lineThrough";
const std::string KERNING_PROP = "char/kerning";
const std::string TEXT_COLOR_PROP = "char/color";
const std::string TEXT_ALPHA_PROP = "char/textAlpha";
const std::string ROTATION_PROP = "char/textRotation";
const std::string CASE_PROP = "char/typographicCase";
const std::string DIGITCASE_PROP = "char/digitCase";
const std::string DIGITWIDTH_PROP = "char/digitWidth";
const std::string DOMINANT_BASELINE_PROP = "char/dominantBaseline";
const std::string ALIGNMENT_BASELINE_PROP = "char/alignmentBaseline";
const std::string LIGATURES_PROP = "char/ligatureLevel";
const std::string BREAK_PROP = "char/breakOpportunity";
const std::string BASELINE_SHIFT_PROP = "char/baselineShift";
const std::string CHAR_LOCALE_PROP = "char/locale";
const std::string LINK_URL_PROP = "link/url";
const std::string LINK_TARGET_PROP = "link/target";
const std::string TCY_PROP = "tcy/tcy";
const std::string PAR_ALIGN_PROP = "par/textAlign";
const std::string PAR_LAST_ALIGN_PROP = "par/textAlignLast";
const std::string PAR_INDENT_PROP = "par/textIndent";
const std::string LEFT_MARGIN_PROP = "par/paragraphStartIndent";
const std::string RIGHT_MARGIN_PROP = "par/paragraphEndIndent";
const std::string SPACE_BEFORE_PROP = "par/paragraphSpaceBefore";
const std::string SPACE_AFTER_PROP = "par/paragraphSpaceAfter";
const std::string PAR_DIRECTION_PROP = "par/direction";
const std::string TEXT_JUSTIFY_PROP = "par/textJustify";
const std::string JUST_RULE_PROP = "par/justificationRule";
const std::string JUST_STYLE_PROP = "par/justificationStyle";
const std::string LEADING_MODEL_PROP = "par/leadingModel";
const std::string NUM_COLUMNS_PROP = "cont/columnCount";
const std::string COLUMN_GAP_PROP = "cont/columnGap";
const std::string CONT_ALIGN_PROP = "cont/verticalAlign";
const std::string PADDING_LEFT_PROP = "cont/paddingLeft";
const std::string PADDING_RIGHT_PROP = "cont/paddingRight";
const std::string PADDING_TOP_PROP = "cont/paddingTop";
const std::string PADDING_BOTTOM_PROP = "cont/paddingBottom";
const std::string FIRST_BASELINE_PROP = "cont/firstBaselineOffset";
const std::string ORIENTATION_PROP = "flow/blockProgression";
const std::string LINE_BREAK_PROP = "flow/lineBreak";
const std::string FLOW_DIRECTION_PROP = "flow/direction";
const std::string FLOW_LOCALE_PROP = "flow/locale";
// A combined name joins single property names with "|". Its value carries one part per name in the
// same order, so the order here is part of the contract with whatever splits the value.
const std::string PAR_ALIGN_AND_LAST_PROP = "par/textAlign|par/textAlignLast";

namespace veldspar {
// This name has no domain part, so EditTypeOfProperty would give kEditUndefined for it. The header
// controller handles it itself and does not pass it on as a text property.
const std::string TEXT_ENGINE_PROP = "textEngine";
const std::string FONT_MULTI_PROP = "char/fontStyleWeight";
const std::string EMBEDFONTS_PROP = "sc/embedFonts";
const std::string PADDING_LOCK_PROP = "sc/paddingLock";
const std::string MULTILINE_PROP = "sc/multiline";
const std::string PASSWORD_PROP = "sc/displayAsPassword";
const std::string MAX_CHARS_PROP = "sc/maxChars";
const std::string POINT_TEXT_PROP = "sc/isPointText";
// The order is family, style, weight, the same order in which UpdatePropertyInASObj reads the
// parts of a FONT_MULTI_PROP value.
const std::string COMBINED_FONT_PROP = "char/fontFamily|char/fontStyle|char/fontWeight";
const std::string COMBINED_TEXT_COLOR_PROP = "char/color|char/textAlpha";
const std::string COMBINED_HILITE_COLOR_PROP = "char/backgroundColor|char/backgroundAlpha";
const std::string COMBINED_BACK_COLOR_PROP = "sc/backgroundColor|sc/backgroundAlpha";
const std::string COMBINED_BORDER_COLOR_PROP = "sc/borderColor|sc/borderAlpha";
const std::string COMBINED_BEHAVIOR_PROP = "flow/lineBreak|sc/multiline|sc/displayAsPassword";
const std::string COMBINED_ANTIALIAS_PROP = "sc/antiAliasType|sc/embedFonts";
const std::string SUPERSCRIPT_PROP = "char/baselineShift#super";
const std::string SUBSCRIPT_PROP = "char/baselineShift#sub";
const std::string ATO_KERNING_PROP = "char/kerning#Asian";
const std::string ATO_ROTATION_PROP = "char/textRotation#Asian";
const std::string TEXT_ENGINE_VELDSPAR = "veldspar";
const std::string TEXT_ENGINE_CLASSIC = "classic";
const std::string FONT_NORMAL = "normal";
const std::string FONT_ITALIC = "italic";
const std::string FONT_BOLD = "bold";
const std::string USE_DEVICE_FONTS_VALUE = "*|false";
// The parts follow COMBINED_BEHAVIOR_PROP: line break, multiline, display as password. Here that
// means explicit breaks, not multiline and not a password. The other behaviour values below are
// read the same way.
const std::string SINGLELINE_VALUE = "explicit|false|false";
const std::string MULTILINE_VALUE = "toFit|true|false";
const std::string MULTILINE_NOWRAP_VALUE = "explicit|true|false";
const std::string PASSWORD_VALUE = "explicit|false|true";
// The "ro" names are facts about the selection that the model reads from the live map. They are
// not in DefaultsTable, so RefreshFromStage does not store them as defaults for new text.
const std::string HAS_MULTI_CONTAINER_PROP = "ro/hasMultiContainer";
const std::string IS_INSERTION_POINT_PROP = "ro/isInsertionPoint";
} // namespace veldspar

namespace {

// WriteDefault and InitDefaultPropertyValue must use the same section and the same keys, or
// defaults saved in one session would not be found when the next model is built.
constexpr const char16_t* kDefaultsSection = u"VeldsparDefaults";

// Returns a temporary string, so a c_str() taken from it is valid only within the full expression
// that makes the call.
std::u16string Key(const std::string& name) { return ToCString(name).Str(); }

// Stores one default for new rich text. The next model built picks it up through
// InitDefaultPropertyValue.
void WriteDefault(const std::string& name, const std::string& value)
{
    KSPreferences::WriteProfileString(kDefaultsSection, Key(name).c_str(), ToCString(value).Str().c_str());
}

// A definite entry of the map, or null.
const PropInfo* Definite(const PropertyMap& map, const std::string& name)
{
    // A missing entry and a mixed one both give null, so callers treat "unknown" and "differs
    // within the selection" alike. The pointer refers into the map and is dead once the map is
    // cleared.
    const auto it = map.find(name);
    return it == map.end() || it->second.mixed ? nullptr : &it->second;
}

// Returns null when there is no tool manager or it has no text tool, so each caller tests the
// result before using it.
CTextTool* TextTool()
{
    // The singleton is asked for only when a tool manager already exists.
    CKestoToolManager* tools = CToolManager::Get() ? CKestoToolManager::GetInstance() : nullptr;
    return tools ? tools->Text() : nullptr;
}

// The tool's style applied (character position aside) and stored.
void ApplyToTool(CTextStyle& style, uint32_t bits)
{
    // The position bit is masked out so that selecting superscript text does not make the tool
    // type superscript from then on.
    if (CTextTool* tool = TextTool())
        tool->ApplyTextStyle(&style, bits & ~uint32_t(CTextStyle::kCharacterPosition), true);
    // The preferences are written even when there is no text tool, so the size, font and alignment
    // are still remembered.
    WriteStyleToPrefs(style, bits);
}

// Gives a style that can be changed freely without touching the tool's own. ApplyToTool has to be
// called for a change to take effect.
CTextStyle ToolStyleCopy()
{
    CTextStyle copy;
    if (CTextTool* tool = TextTool()) {
        copy = tool->GetTextStyle();
    } else {
        // Without a tool the copy starts from the default style, so callers do not have to handle
        // a missing tool.
        copy.SetDefault(true);
    }
    // The copy must not reach the tool's cached document fonts.
    copy.document = nullptr;
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------
// Conversions

void GetVeldsparPropertiesFromStyle(uint32_t attributes, const CTextStyle& style, PropertyMap& map)
{
    // Overwrites the entry and marks it definite. Entries for attributes that were not asked for
    // stay as they were, which lets InitSettingsFromCurrentSelection lay the tool's style over the
    // stored defaults.
    auto put = [&](const std::string& name, const std::string& value) { map[name] = PropInfo{value, false}; };
    if (attributes & CTextStyle::kSize) {
        char buffer[32];
        // The style holds the size in twentieths of a point and the property holds points: 240
        // becomes "12.00" and 250 becomes "12.50".
        std::snprintf(buffer, sizeof buffer, "%.2f", style.size / 20.0);
        put(FONT_SIZE_PROP, buffer);
    }
    if (attributes & CTextStyle::kColor) {
        const SRGB c = style.color;
        // Red, green and blue are packed into one number with red highest: 255, 128, 0 gives
        // 0xFF8000. Opacity is not part of it and goes out as a property of its own.
        put(TEXT_COLOR_PROP, NumberToHexString(unsigned(c.rgb.red) * 65536u + unsigned(c.rgb.green) * 256u +
                                               unsigned(c.rgb.blue)));
        // Opacity goes from 0..255 to 0..1, so 255 becomes 1 and 51 becomes 0.2.
        // GetTextStyleFromProperties needs both the colour and this entry to restore a colour.
        put(TEXT_ALPHA_PROP, NumberToValueString(c.rgb.alpha / 255.0));
    }
    if (attributes & (CTextStyle::kFont | CTextStyle::kBold | CTextStyle::kItalic)) {
        bool bold = false, italic = false;
        if (attributes & CTextStyle::kFont) {
            // A style with a nonzero fontKey yields no family name here, so a family already in
            // the map is left alone.
            const CString name = style.fontKey == 0 ? style.GetFontName() : CString();
            if (style.fontKey == 0 && !name.IsEmpty()) {
                put(FONT_PROP, ToUTF8String(name));
                bold = style.bold != 0;
                italic = style.italic != 0;
            }
        }
        put(FONT_WEIGHT_PROP, bold ? veldspar::FONT_BOLD : veldspar::FONT_NORMAL);
        put(FONT_STYLE_PROP, italic ? veldspar::FONT_ITALIC : veldspar::FONT_NORMAL);
    }
    if (attributes & CTextStyle::kCharacterPosition) {
        // The style's 0, 1 and 2 stand for normal, superscript and subscript. Another value writes
        // nothing and leaves an existing entry in place.
        switch (style.characterPosition) {
        case 0:
            put(BASELINE_SHIFT_PROP, "0");
            break;
        case 1:
            put(BASELINE_SHIFT_PROP, "superscript");
            break;
        case 2:
            put(BASELINE_SHIFT_PROP, "subscript");
            break;
        default:
            break;
        }
    }
    if (attributes & CTextStyle::kAlignment) {
        // The numbers 1, 2 and 3 map to end, center and justify, and anything else falls back to
        // start. GetTextStyleFromProperties holds the reverse mapping, so the two must be changed
        // together.
        const char* align = style.alignment == 3 ? "justify"
                            : style.alignment == 2 ? "center"
                            : style.alignment == 1 ? "end"
                                                   : "start";
        put(PAR_ALIGN_PROP, align);
    }
}

// Fills the style from the definite entries and returns the bits of the attributes it set. Fields
// without a bit keep what the caller put there, so a caller should apply only the attributes named
// in the result.
uint32_t GetTextStyleFromProperties(const PropertyMap& map, CTextStyle& style)
{
    uint32_t bits = 0;
    const PropInfo* color = Definite(map, TEXT_COLOR_PROP);
    const PropInfo* alpha = Definite(map, TEXT_ALPHA_PROP);
    // The style keeps colour and opacity in one value, so neither is taken alone. This is why
    // UpdatePropertyInASObj adds the missing partner when just one of them changes.
    if (color && alpha) {
        const unsigned rgb = ValueStringToUINT(color->value);
        double a = ValueStringToNumber(alpha->value);
        // An opacity outside 0..1 is held to it.
        a = std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 1.0;
        style.color.rgb.red = uint8_t((rgb >> 16) & 0xFF);
        style.color.rgb.green = uint8_t((rgb >> 8) & 0xFF);
        style.color.rgb.blue = uint8_t(rgb & 0xFF);
        // The cast drops the fraction: an opacity of 0.5 gives 127.5 and is stored as 127. The
        // clamp above keeps the product within 0..255, as the 8-bit field requires.
        style.color.rgb.alpha = uint8_t(a * 255);
        bits |= CTextStyle::kColor;
    }
    if (const PropInfo* shift = Definite(map, BASELINE_SHIFT_PROP)) {
        // A value other than the two names, such as "0" or a numeric shift, counts as the normal
        // position, because the style has no field for a free amount here.
        style.characterPosition = shift->value == "subscript" ? 2 : shift->value == "superscript" ? 1 : 0;
        bits |= CTextStyle::kCharacterPosition;
    }
    if (map.find(FONT_PROP) == map.end()) {
        bool fold = false;
        for (const std::string* name : {&FONT_WEIGHT_PROP, &FONT_STYLE_PROP})
            if (Definite(map, *name))
                fold = true;
        if (fold) {
            if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
                fonts->GetBoldItalicIntoStyle(style, false);
            bits |= CTextStyle::kFont;
        }
    }
    if (const PropInfo* size = Definite(map, FONT_SIZE_PROP)) {
        // Points become whole twentieths with the rest cut off: "12.5" gives 250, while "12.34"
        // gives 246.8 and then 246.
        const double twips = std::trunc(ValueStringToNumber(size->value) * 20);
        // Held to the 16-bit field; a size that is no number is left alone.
        if (std::isfinite(twips)) {
            // The clamp has to come before the cast, since converting an out-of-range double to a
            // 16-bit integer is undefined. A size of 4000 points would be 80000 and is held to
            // 65535.
            style.size = uint16_t(std::clamp(twips, 0.0, 65535.0));
            bits |= CTextStyle::kSize;
        }
    }
    if (const PropInfo* align = Definite(map, PAR_ALIGN_PROP)) {
        // A value with no counterpart in the classic style, like a missing match of any kind,
        // becomes 0, which is start.
        style.alignment = align->value == "end" ? 1 : align->value == "center" ? 2 : align->value == "justify" ? 3 : 0;
        bits |= CTextStyle::kAlignment;
    }
    return bits;
}

// Saves the attributes named by the bits for the classic text panels. Size, font name and
// alignment have a place there; other bits, such as colour, are ignored.
void WriteStyleToPrefs(const CTextStyle& style, uint32_t attributes)
{
    if (attributes & CTextStyle::kSize)
        KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", style.size / 20);
    if (attributes & CTextStyle::kFont)
        KSPreferences::WriteProfileString(u"TextFontPanel", u"Font Name", style.GetFontName().Str().c_str());
    if (attributes & CTextStyle::kAlignment)
        KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Alignment", style.alignment);
}

// ---------------------------------------------------------------------------
// The model

namespace {

// Points to the model in use without owning it. Ownership lies first with UnclaimedModel and then
// with whoever calls NewModel. The reference return lets Instance and the destructor change the
// pointer itself.
PITextVeldsparModel*& WorkingModel()
{
    static PITextVeldsparModel* model = nullptr;
    return model;
}

// The working model until an inspector takes it.
std::unique_ptr<PITextVeldsparModel>& UnclaimedModel()
{
    static std::unique_ptr<PITextVeldsparModel> model;
    return model;
}

} // namespace

// Starts on the live map, with the defaults map filled from the preferences. The constructor does
// not register the object as the working model; Instance does that, so a model built directly
// stays apart from the shared one.
PITextVeldsparModel::PITextVeldsparModel()
{
    UseMap(kLiveMap);
    InitToDefaultSettings();
}

PITextVeldsparModel::~PITextVeldsparModel()
{
    // Clears the shared pointer so that Instance builds a new model instead of returning a dead
    // one. The comparison matters because a model that is not the working one must leave the
    // pointer alone.
    if (WorkingModel() == this)
        WorkingModel() = nullptr;
}

// Builds the model on first use, and again after the working one has been destroyed. The result is
// owned elsewhere and must not be deleted by the caller.
PITextVeldsparModel* PITextVeldsparModel::Instance()
{
    if (!WorkingModel()) {
        UnclaimedModel() = std::make_unique<PITextVeldsparModel>();
        WorkingModel() = UnclaimedModel().get();
    }
    return WorkingModel();
}

// Unlike Instance this creates nothing, so the result can be null.
PITextVeldsparModel* PITextVeldsparModel::Existing() { return WorkingModel(); }

// Hands ownership of the working model to the caller, while WorkingModel keeps pointing to it.
// Code calling Instance and the inspector therefore share one object. Once it is claimed, further
// calls return an empty pointer until that model is destroyed.
std::unique_ptr<PIModel> PITextVeldsparModel::NewModel()
{
    Instance();
    return std::move(UnclaimedModel());
}

namespace {

// The live stage lays a container's text out once the container is shown
// there; a view that draws without the live stage has shown it nowhere, so
// the container is brought onto its document's live stage first.
void PrepareOnStage(CPicVeldsparText* text)
{
    if (!text || text->getVeldsparPreviewManager())
        return;
    // Without an owning document or a live player there is no stage to prepare, and the text is
    // left as it is.
    CDocumentModel* doc = text->OwnerModel();
    IStagePlayer* player = doc ? doc->GetStagePlayerManager().GetPlayer(true) : nullptr;
    if (!player)
        return;
    // The player's rich text support is started before the container is prepared on it.
    player->InitializeVeldspar(true);
    text->PrepareForPlayer(player);
}

// Picks the rich texts out of a mixed list, skipping nulls and other objects and keeping the
// order. Each one found is also brought onto the live stage, so the stage calls that use the
// result find its text laid out.
std::vector<CPicVeldsparText*> RichTextsOf(const std::vector<CPicObj*>& objects)
{
    std::vector<CPicVeldsparText*> texts;
    for (CPicObj* object : objects)
        if (object && object->IsPicVeldsparText()) {
            texts.push_back(static_cast<CPicVeldsparText*>(object));
            PrepareOnStage(texts.back());
        }
    return texts;
}

} // namespace

// Builds the three functions through which the model reads and writes text on the stage. They are
// kept behind StageServices so that the model's logic does not depend on the stage directly.
PITextVeldsparModel::StageServices PITextVeldsparModel::LiveStageServices()
{
    StageServices services;
    // The answer is the tab and newline separated text that ApplyFormatDataToPropertyMap parses.
    services.getTextObjectProperties = [](const std::vector<CPicObj*>& objects) {
        return VeldsparDozade::getTextObjectProperties(RichTextsOf(objects));
    };
    // Goes to the one container being edited, whereas setTextObjectProperty below works on whole
    // selected containers. An object that is null or not rich text is ignored.
    services.setEditedTextProperty = [](CPicObj* edited, const CString& name, const CString& value) {
        if (edited && edited->IsPicVeldsparText()) {
            auto* text = static_cast<CPicVeldsparText*>(edited);
            PrepareOnStage(text);
            text->SetTextPropertyValue(name, value);
            // The container keeps the stage's markup in the same step, so
            // that every stored form holds the change.
            text->UpdateDataFromAS();
        }
    };
    services.setTextObjectProperty = [](const CString& name, const CString& value,
                                        const std::vector<CPicObj*>& objects) {
        VeldsparDozade::setTextObjectProperty(name, value, RichTextsOf(objects));
    };
    return services;
}

// One set of functions shared by all models and by the sketch view callbacks. The reference is
// mutable, so a function can be replaced or emptied; the callers in this code test a function
// before calling it.
PITextVeldsparModel::StageServices& PITextVeldsparModel::Services()
{
    static StageServices services = LiveStageServices();
    return services;
}

// Gives the sketch view its access to rich text properties in terms of the classic CTextStyle.
// Until this has run, the view's callbacks are not set by this code.
void InstallRichTextStyleServices()
{
    CSketchView::RichTextStyleServices& view = CSketchView::RichTextStyle();
    view.styleOfTexts = [](const std::vector<CPicObj*>& texts, CTextStyle& style) -> uint32_t {
        // With no reader installed the data is empty, so the map is empty too, the style stays
        // untouched and 0 is returned, meaning that no attribute is known.
        const auto& read = PITextVeldsparModel::Services().getTextObjectProperties;
        const CString data = read ? read(texts) : CString();
        PropertyMap map;
        PITextVeldsparModel::ApplyFormatDataToPropertyMap(data, map);
        return GetTextStyleFromProperties(map, style);
    };
    // The mask selects the attributes to translate, and each resulting property is delivered
    // separately. A mask of kSize alone leads to a single call for the font size.
    view.setTextObjectPropertiesFromStyle = [](const CTextStyle& style, int mask,
                                               const std::vector<CPicObj*>& texts) {
        const auto& deliver = PITextVeldsparModel::Services().setTextObjectProperty;
        if (!deliver || texts.empty())
            return;
        PropertyMap map;
        GetVeldsparPropertiesFromStyle(static_cast<uint32_t>(mask), style, map);
        for (const auto& [name, entry] : map)
            if (!entry.mixed)
                deliver(ToCString(name), ToCString(entry.value), texts);
    };
    // A new container's text starts with the defaults of new rich text.
    view.newTextProperties = [] {
        std::vector<std::pair<CString, CString>> properties;
        // Empty values are left out, so a property without a known default is not forced to an
        // empty string in the new text. Instance builds the model first if there is none yet.
        for (const auto& [name, entry] : PITextVeldsparModel::Instance()->DefaultsMap())
            if (!entry.mixed && !entry.value.empty())
                properties.emplace_back(ToCString(name), ToCString(entry.value));
        return properties;
    };
}

// Lists the properties remembered for new rich text along with their built-in values. Membership
// matters: a changed property that is missing from the defaults map reaches the selected text but
// neither the preferences nor the tool.
const std::vector<std::pair<std::string, std::string>>& PITextVeldsparModel::DefaultsTable()
{
    static const std::vector<std::pair<std::string, std::string>> table = {
        {FONT_PROP, "Times"},
        {FONT_WEIGHT_PROP, "normal"},
        {FONT_STYLE_PROP, "normal"},
        {FONT_SIZE_PROP, "12"},
        {LEADING_PROP, "120%"},
        {TRACKING_PROP, "0%"},
        {ROTATION_PROP, "auto"},
        {PAR_ALIGN_PROP, "start"},
        {PAR_LAST_ALIGN_PROP, "start"},
        {PAR_INDENT_PROP, "0.0"},
        {LEFT_MARGIN_PROP, "0.0"},
        {RIGHT_MARGIN_PROP, "0.0"},
        {SPACE_BEFORE_PROP, "0.0"},
        {SPACE_AFTER_PROP, "0.0"},
        {TEXT_JUSTIFY_PROP, "interWord"},
        {PAR_DIRECTION_PROP, "ltr"},
        {TEXT_COLOR_PROP, "0x0"},
        {TEXT_ALPHA_PROP, "1.0"},
        {ORIENTATION_PROP, "tb"},
        {EDIT_POLICY_PROP, "readSelect"},
        {KERNING_PROP, "auto"},
        {ANTIALIAS_PROP, "advanced"},
        {veldspar::EMBEDFONTS_PROP, "true"},
        {FLOW_LOCALE_PROP, ""},
    };
    return table;
}

// Reads the stored preference, with the fallback as its default, and puts it in the defaults map
// as a definite entry.
void PITextVeldsparModel::InitDefaultPropertyValue(const std::string& name, const std::string& fallback)
{
    const CString value =
        KSPreferences::GetProfileString(kDefaultsSection, Key(name).c_str(), ToCString(fallback).Str().c_str());
    DefaultsMap()[name] = PropInfo{ToUTF8String(value), false};
}

void PITextVeldsparModel::InitToDefaultSettings()
{
    for (const auto& [name, fallback] : DefaultsTable()) {
        // The table's entry for the locale is just a placeholder. The real fallback is the locale
        // reported by LangPicker, which is known only at run time.
        if (name == FLOW_LOCALE_PROP)
            InitDefaultPropertyValue(name, ToUTF8String(LangPicker::GetInstance().GetLocale()));
        else
            InitDefaultPropertyValue(name, fallback);
    }
    // These defaults are static and shared by the icon swappers. They are set to the fixed values
    // here, whatever orientation or direction the preferences hold.
    ASPropIconSwapper::sDefaults[ORIENTATION_PROP] = "tb";
    ASPropIconSwapper::sDefaults[PAR_DIRECTION_PROP] = "ltr";
}

// Returns the rich text being edited in the view, or null if there is no manager, no view, no
// active text, or the active text is of another kind.
CPicObj* PITextVeldsparModel::EditedRichText() const
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CPicObj* active = view ? view->ActiveText() : nullptr;
    return active && active->IsPicVeldsparText() ? active : nullptr;
}

// Other objects in the selection are skipped, so the result can be empty even though
// SelectionCount is not 0.
std::vector<CPicObj*> PITextVeldsparModel::SelectedRichTexts() const
{
    std::vector<CPicObj*> texts;
    if (!GetManager())
        return texts;
    // In the order they were selected.
    for (CPicObj* object : GetManager()->GetSelection().objects)
        if (object && object->IsPicVeldsparText())
            texts.push_back(object);
    return texts;
}

// Chooses what the panel shows, in order of precedence: the text being edited, the text tool's
// settings when nothing is selected, or the selected rich texts. The current map and m_toolMode
// are set together in each case, and other methods rely on that pairing.
void PITextVeldsparModel::InitSettingsFromCurrentSelection()
{
    const StageServices& services = Services();
    // Editing comes first because the edited container may also be part of the selection, and its
    // text range is what the panel must describe.
    if (CPicObj* edited = EditedRichText()) {
        m_toolMode = false;
        UseMap(kLiveMap);
        const CString data = services.getTextObjectProperties ? services.getTextObjectProperties({edited}) : CString();
        RefreshFromStage(data);
        return;
    }
    const bool nothingSelected = !GetManager() || SelectionCount() == 0;
    if (nothingSelected) {
        CTextStyle style = ToolStyleCopy();
        // The tool's size, font, colour and alignment are laid over the defaults map. Defaults the
        // classic style cannot express, such as leading or indents, keep their stored values.
        GetVeldsparPropertiesFromStyle(CTextStyle::kSize | CTextStyle::kFont | CTextStyle::kColor |
                                           CTextStyle::kBold | CTextStyle::kItalic | CTextStyle::kAlignment,
                                       style, DefaultsMap());
        UseMap(kDefaultsMap);
        // Tool mode means that edits change settings for future text, so
        // PIVeldsparSectionController records no undo step for them.
        m_toolMode = true;
        return;
    }
    m_toolMode = false;
    UseMap(kLiveMap);
    const std::vector<CPicObj*> texts = SelectedRichTexts();
    const CString data = services.getTextObjectProperties ? services.getTextObjectProperties(texts) : CString();
    // Without data the live map keeps its contents. Calling RefreshFromStage here would clear it.
    if (!data.IsEmpty())
        RefreshFromStage(data);
}

// Takes the stage's description of the text into the live map, then carries it on to the text
// tool, the defaults map and the preferences. New text thus continues with the look of the text
// last visited. Empty data clears the live map and leaves the rest alone.
void PITextVeldsparModel::RefreshFromStage(const CString& formatData)
{
    UseMap(kLiveMap);
    ApplyFormatDataToPropertyMap(formatData, LiveMap());
    if (formatData.IsEmpty())
        return;
    // A fresh default style is enough, because ApplyToTool receives just the bits of the
    // attributes that the map supplied. The document is cleared for the same reason as in
    // ToolStyleCopy.
    CTextStyle style;
    style.SetDefault(true);
    style.document = nullptr;
    const uint32_t bits = GetTextStyleFromProperties(LiveMap(), style);
    ApplyToTool(style, bits);
    // Looping over the defaults map limits what is saved to known defaults. A property that is
    // missing or mixed keeps its earlier default, so a selection in two sizes does not change the
    // size for new text.
    for (auto& [name, entry] : DefaultsMap()) {
        const PropInfo* live = Definite(LiveMap(), name);
        if (!live)
            continue;
        entry = PropInfo{live->value, false};
        WriteDefault(name, live->value);
    }
}

// Each line holds a name, a tab and a value, and further tabs separate differing values.
// "char/fontSize", tab, "12" gives a definite 12; "par/textAlign", tab, "start", tab, "end" gives
// one mixed entry holding both values. A name that occurs twice keeps its last line.
void PITextVeldsparModel::ApplyFormatDataToPropertyMap(const CString& formatData, PropertyMap& map)
{
    // Clearing first ensures that properties of the previous selection do not survive into the new
    // one.
    map.clear();
    const std::string text = ToUTF8String(formatData);
    size_t from = 0;
    // The bound includes the size itself, so text after the last newline is read too. Data ending
    // in a newline gives one more empty line, which has no tab and is skipped, and then the
    // position passes the size and the loop ends.
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + from, end - from);
        const size_t tab = line.find('\t');
        // A line without a tab or with an empty name is ignored. An empty value is allowed and
        // gives a definite empty entry.
        if (tab != std::string_view::npos && tab > 0) {
            const std::string value(line.substr(tab + 1));
            map[std::string(line.substr(0, tab))] = PropInfo{value, value.find('\t') != std::string::npos};
        }
        from = end + 1;
    }
}

// Applies one changed property in two stages: first to the edited or selected text, then to the
// defaults, the preferences and the text tool.
void PITextVeldsparModel::UpdatePropertyInASObj(const std::string& name, const std::string& value, int)
{
    std::vector<std::string> parts;
    if (name == veldspar::FONT_MULTI_PROP) {
        SplitString(value, ASPROP_PROP_DELIM, parts);
        // Family, style and weight, or nothing at all.
        if (parts.size() < 3)
            return;
    }
    // The text receives what the current map holds, while the defaults below take the value
    // argument. The caller therefore has to have put the new value in the map before this call.
    const std::string current = GetPropertyValues()[name].value;
    // 1. The text.
    if (CPicObj* edited = EditedRichText()) {
        CSketchView* view = GetSketchView();
        view->SetKeepActiveText(true);
        if (Services().setEditedTextProperty)
            Services().setEditedTextProperty(edited, ToCString(name), ToCString(current));
        // An edited text takes precedence, so the rest of the selection is not changed while the
        // user is typing in one container.
        view->SetKeepActiveText(false);
    } else if (GetManager() && SelectionCount() > 0) {
        if (Services().setTextObjectProperty)
            Services().setTextObjectProperty(ToCString(name), ToCString(current), SelectedRichTexts());
    }
    // 2. New text.
    PropertyMap changed;
    // The combined font value is spread over three properties. Times, italic and bold become the
    // family, the style and the weight, each stored under its own name so that it can be read back
    // singly.
    if (name == veldspar::FONT_MULTI_PROP) {
        const std::pair<const std::string*, const std::string*> rows[] = {
            {&FONT_PROP, &parts[0]}, {&FONT_STYLE_PROP, &parts[1]}, {&FONT_WEIGHT_PROP, &parts[2]}};
        for (const auto& [key, part] : rows) {
            DefaultsMap()[*key] = PropInfo{*part, false};
            changed[*key] = PropInfo{*part, false};
            WriteDefault(*key, *part);
        }
    } else if (DefaultsMap().count(name)) {
        // In tool mode the defaults map is the current map, and its entry belongs to the caller
        // just as the live map's entry does otherwise.
        if (!m_toolMode)
            DefaultsMap()[name] = PropInfo{value, false};
        WriteDefault(name, value);
        changed[name] = PropInfo{value, false};
        // A colour and its opacity reach the tool's style only together: the
        // one not changed is the default's, so that a colour changed alone
        // is not lost to the tool's own at the next reading.
        for (const auto& [one, other] : {std::pair{&TEXT_COLOR_PROP, &TEXT_ALPHA_PROP},
                                         std::pair{&TEXT_ALPHA_PROP, &TEXT_COLOR_PROP}})
            if (name == *one && !changed.count(*other))
                if (const PropInfo* kept = Definite(DefaultsMap(), *other))
                    changed[*other] = *kept;
    } else {
        // A property without a default, such as a link address, ends here: it belongs to the text
        // it was set on and is not carried over to new text.
        return;
    }
    KeepToolInStep(changed);
}

// Starts from the tool's present style and applies just the attributes that the changed properties
// yield, so a new size does not disturb the tool's font or colour. A property with no classic
// counterpart, such as an indent, gives no bits.
void PITextVeldsparModel::KeepToolInStep(const PropertyMap& changed)
{
    if (changed.empty())
        return;
    CTextStyle copy = ToolStyleCopy();
    const uint32_t bits = GetTextStyleFromProperties(changed, copy);
    ApplyToTool(copy, bits);
}

bool PITextVeldsparModel::SelectionHasMultiContainerFlow() const
{
    const PropertyMap& map = GetPropertyValues();
    const auto it = map.find(veldspar::HAS_MULTI_CONTAINER_PROP);
    // Mixed counts as yes: if the selected texts differ, at least one of them runs through several
    // containers, and that is enough to restrict the behaviour menu.
    return it != map.end() && (it->second.mixed || it->second.value == "true");
}

// True while a rich text is being edited with a caret and no selected characters. A missing or
// mixed entry counts as no.
bool PITextVeldsparModel::IsInsertionPoint() const
{
    if (!EditedRichText())
        return false;
    const PropInfo* entry = Definite(GetPropertyValues(), veldspar::IS_INSERTION_POINT_PROP);
    return entry && entry->value == "true";
}

// A name is given to one object, either the single selected one or the text being edited.
// Otherwise the model just shows a placeholder and no object is renamed.
void PITextVeldsparModel::ApplyInstanceNameChanges(const CString& name)
{
    if ((GetManager() && SelectionCount() == 1) || EditedRichText()) {
        OnInstanceNameChange(name);
        return;
    }
    SetInstanceName(CString(LoadLocalizedText("$$$/private/IDS_NO_DESCRIPTION=---").c_str()));
}

void PITextVeldsparModel::OnInstanceNameChange(const CString& name)
{
    // The panel's name is updated before the page is looked up, so it changes even when there is
    // no page to record a step on.
    SetInstanceName(name);
    TransactionDescriptor descriptor(46);
    descriptor.SetArguments(1, name);
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    TransactionBlock block(page);
    // The rename runs inside a transaction so that it can be undone as one step.
    block.BeginTransaction(256, descriptor);
    // Library exceptions may arrive as a pointer or as an object, so both forms are caught; either
    // one aborts the step and ends here. Anything else aborts the step as well but is passed on to
    // the caller.
    try {
        if (CPicObj* object = GetSelectedObj())
            object->SetPIInstanceName(name);
    } catch (CException* e) {
        block.AbortTransaction(e);
        return;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        return;
    } catch (...) {
        block.AbortTransaction(nullptr);
        throw;
    }
    block.EndTransaction();
}

// ---------------------------------------------------------------------------
// The section framework

PIVeldsparSectionController::PIVeldsparSectionController(PISection* section, unsigned number,
                                                         const nubraui::ui::UI_ControlIdMap& controls)
    : ASPropertiesUIController(section, number, controls)
{
}

// Accepts only a PITextVeldsparModel. A null model fails the cast too and throws.
void PIVeldsparSectionController::SetModel(PIModel* model)
{
    auto* veldspar = dynamic_cast<PITextVeldsparModel*>(model);
    if (!veldspar) {
        // The old model is dropped before the throw, so a caller that catches the exception is not
        // left with a controller working on the previous model.
        m_model = nullptr;
        throw VeldsparModelError();
    }
    m_model = veldspar;
    ASPropertiesUIController::SetModel(model);
}

void PIVeldsparSectionController::UpdateInspector()
{
    // Rows tied to a property depend on the current selection and are evaluated again at each
    // update. Rows tied to groups alone do not need this.
    if (m_hasPropertyRows)
        UpdateForShowHidePrefChange();
    ASPropertiesUIController::UpdateInspector();
}

nubraui::controls::UI_ViewP PIVeldsparSectionController::RowNode(const std::string& controlId) const
{
    return GetTypedControlForID<nubraui::controls::UI_View>(controlId);
}

// Registers a row whose visibility depends on the language groups. Nothing is shown or hidden
// until UpdateForShowHidePrefChange runs. The empty property name and values mean that no property
// is tested.
void PIVeldsparSectionController::ShowHideNodeByPrefs(const std::string& controlId, bool asianGroup,
                                                      bool rightToLeftGroup, bool invert, bool relayout)
{
    m_rows.emplace_back(RowNode(controlId), asianGroup, rightToLeftGroup, invert, relayout, std::string(),
                        std::string());
}

void PIVeldsparSectionController::ShowHideNodeByProperty(const std::string& controlId,
                                                         const std::string& propertyName, const std::string& values,
                                                         bool relayout)
{
    m_rows.emplace_back(RowNode(controlId), propertyName, values, relayout);
    // This flag makes UpdateInspector re-evaluate the rows and turns off the early return in
    // UpdateForShowHidePrefChange.
    m_hasPropertyRows = true;
}

// Both conditions must hold: the groups decide first, and the property can then hide a row but not
// bring back one that the groups hid.
void PIVeldsparSectionController::ShowHideNodeByPrefsAndProperty(const std::string& controlId, bool asianGroup,
                                                                 bool rightToLeftGroup, bool invert,
                                                                 const std::string& propertyName,
                                                                 const std::string& values, bool relayout)
{
    m_rows.emplace_back(RowNode(controlId), asianGroup, rightToLeftGroup, invert, relayout, propertyName, values);
    m_hasPropertyRows = true;
}

void PIVeldsparSectionController::UpdateForShowHidePrefChange()
{
    // With group rows alone the outcome does not change after the first pass, which sets both
    // flags at its end. Property rows make each call run in full.
    if (!m_hasPropertyRows && m_asianShown && m_rightToLeftShown)
        return;
    bool changed = false;
    for (NodeShowHidePrefSpec& row : m_rows) {
        if (!row.node)
            continue;
        bool show = true;
        if (row.byGroups) {
            // Both groups count as shown, so a row that belongs to either is visible. Invert flips
            // this, which hides a row meant as the alternative to the group's controls.
            show = row.asianGroup || row.rightToLeftGroup;
            if (row.invert)
                show = !show;
        }
        // The property test is skipped, and the row stays shown, when there is no model or the
        // model does not know the property.
        if (show && m_hasPropertyRows && !row.propertyName.empty() && !row.values.empty() && m_model &&
            m_model->HasProperty(row.propertyName)) {
            std::vector<std::string> found, accepted;
            SplitString(m_model->GetPropertyValues().at(row.propertyName).value, ASPROP_VALUE_DELIM, found);
            SplitString(row.values, ASPROP_VALUE_DELIM, accepted);
            // A mixed value can list several values, and each must be accepted. With a, b and c
            // accepted, found values a and b keep the row shown, while a and d hide it.
            show = std::all_of(found.begin(), found.end(), [&](const std::string& v) {
                return std::find(accepted.begin(), accepted.end(), v) != accepted.end();
            });
        }
        nubraui::controls::UI_View* view = row.node.get();
        // Rows already in the right state are skipped. Without this, Relayout would shift the
        // neighbours again on every update.
        if (view->IsVisible() == show)
            continue;
        // Visibility is changed before Relayout, which measures the containers by their visible
        // children.
        view->SetVisible(show);
        changed = true;
        if (row.relayout)
            Relayout(*row.node, show);
    }
    // The section is resized once after all rows are done, and the inspector then rebuilds its
    // stack of sections to match the new height.
    if (changed)
        if (auto* section = dynamic_cast<PISection*>(GetPISection())) {
            const auto& content = section->GetContentView();
            const float height = content ? content->GetFrame().height : 0;
            section->SetOriginalContentSize({section->GetFrame().width, height + 5});
            if (PropertyInspector* inspector = section->GetInspector())
                inspector->ForceCollapseSectionsRebuild();
        }
    m_asianShown = true;
    m_rightToLeftShown = true;
}

// Opens or closes the gap of one row: siblings below it move by its height, and then the enclosing
// containers are fitted again.
void PIVeldsparSectionController::Relayout(nubraui::controls::UI_View& row, bool shown)
{
    nubraui::controls::UI_View* parent = row.GetParentView();
    if (!parent)
        return;
    const auto frame = row.GetFrame();
    const float top = frame.y, height = frame.height;
    // For a row at 40 with height 20, hiding moves siblings from 60 on up by 20, so the next row
    // goes from 60 to 40. Showing moves siblings from 40 on down by 20, which puts that row back
    // at 60.
    const float threshold = shown ? top : top + height;
    const float shift = shown ? height : -height;
    for (const auto& child : parent->GetChildren()) {
        if (child.get() == &row)
            continue;
        auto f = child->GetFrame();
        if (f.y >= threshold) {
            f.y += shift;
            child->SetFrame(f);
        }
    }
    // The containers up to the section's own view take their shown
    // content's height.
    nubraui::controls::UI_View* stop = GetPISection();
    for (nubraui::controls::UI_View* container = parent; container && container != stop;
         container = container->GetParentView()) {
        // The new height is the lowest edge of the visible children, so hidden rows take no space
        // and a container with nothing visible shrinks to 0. Going from the inside out lets each
        // parent measure a child that is already resized.
        float bottom = 0;
        for (const auto& child : container->GetChildren())
            if (child->IsVisible())
                bottom = std::max(bottom, child->GetFrame().y + child->GetFrame().height);
        auto f = container->GetFrame();
        f.height = bottom;
        container->SetFrame(f);
    }
}

// Converts between plain values and percentages of the font size. At 12 points, a plain 18 becomes
// 150% and 150% becomes 18 again. Other pairs of units return the value unchanged.
double PIVeldsparSectionController::ConvertUnit(double value, const UnitSpec& from, const UnitSpec& to,
                                                const std::string&)
{
    if (from.suffix == to.suffix || !m_model)
        return value;
    // A missing or mixed font size gives 0 here, which the check below treats as nothing to
    // measure against. It also keeps the division further down from dividing by zero.
    const PropInfo* size = Definite(m_model->GetPropertyValues(), FONT_SIZE_PROP);
    const double points = size ? ValueStringToNumber(size->value) : 0;
    // Without a positive font size there is nothing to measure against.
    if (!(points > 0) || !std::isfinite(points))
        return value;
    if (from.suffix.empty() && to.suffix == "%")
        return value / points * 100;
    if (from.suffix == "%" && to.suffix.empty())
        return points * value / 100;
    return value;
}

// Chooses the kind of undo step from the domain. For a combined name the first domain counts, so
// "flow/lineBreak|sc/multiline" is a flow edit. A name without a domain, or with an unknown one,
// gives kEditUndefined.
int PIVeldsparSectionController::EditTypeOfProperty(const std::string& name)
{
    const std::string domain = name.substr(0, name.find(ASPROP_DOMAIN_DELIM) == std::string::npos
                                                  ? 0
                                                  : name.find(ASPROP_DOMAIN_DELIM));
    if (domain == VELDSPAR_CHAR_DOMAIN || domain == VELDSPAR_LINK_DOMAIN || domain == VELDSPAR_TCY_DOMAIN)
        return kEditChar;
    if (domain == VELDSPAR_PAR_DOMAIN)
        return kEditPar;
    if (domain == VELDSPAR_CONTAINER_DOMAIN || domain == VELDSPAR_TEXT_FIELD_DOMAIN)
        return kEditContainer;
    if (domain == VELDSPAR_FLOW_DOMAIN)
        return kEditFlow;
    return kEditUndefined;
}

// Applies a value from a control and records it as an undo step where that makes sense.
// Provisional values, sent with commit 0 while a control is still moving, replace one another, so
// values 10, 11 and a final 12 leave one step instead of three.
void PIVeldsparSectionController::SetPropertyValueFromUI(const std::string& name, const std::string& value,
                                                         int commit)
{
    const bool final = commit != 0;
    const size_t slash = name.find(ASPROP_DOMAIN_DELIM);
    const std::string domain = slash == std::string::npos ? std::string() : name.substr(0, slash);
    // No step is recorded in tool mode, where no text changes, nor for a character property at a
    // bare caret, where no characters are selected to change.
    const bool record =
        m_model && !m_model->InToolMode() && !(domain == VELDSPAR_CHAR_DOMAIN && m_model->IsInsertionPoint());
    if (!record) {
        SetPropertyValueFromUIImpl(name, value, commit);
        return;
    }
    const int editType = EditTypeOfProperty(name);
    CSketchView* view = m_model->GetManager() ? m_model->GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    // Without a page and a document there is nowhere to record the step, and the value is not
    // applied.
    if (!page || !doc)
        return;
    IStagePlayer* player = view->GetStagePlayer(false);
    if (m_provisional) {
        // Only the provisional step itself is taken back, never a step made
        // after it.
        CUndoTransaction* last = doc->GetCurrentUndo();
        if (last && m_provisionalStep != 0 && last->m_id == m_provisionalStep) {
            // Stage refresh is off during the undo, so the text does not flash back to its old
            // look between two provisional values.
            if (player)
                player->AllowRefresh(false, false, false);
            SuspendUpdates();
            page->Undo();
            ResumeUpdates();
            if (player)
                player->AllowRefresh(true, false, false);
        }
    }
    m_provisional = !final;
    // The remembered step is forgotten before the new one is made, so its number cannot be matched
    // a second time.
    m_provisionalStep = 0;
    TransactionDescriptor descriptor(editType);
    SuspendUpdates();
    {
        // The inner scope ends the block's lifetime before the document is asked for its current
        // undo step below.
        TransactionBlock block(page);
        block.BeginTransaction(256, descriptor);
        try {
            SetPropertyValueFromUIImpl(name, value, commit);
            // Ending the transaction is inside the try as well, so a failure while closing the
            // step is handled like a failure of the edit.
            block.EndTransaction();
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        } catch (...) {
            // Anything else leaves no open step behind either.
            block.AbortTransaction(nullptr);
            // The rethrow skips the normal ResumeUpdates at the end, so the suspension is lifted
            // here to keep the calls in balance.
            ResumeUpdates();
            throw;
        }
    }
    if (m_provisional)
        if (CUndoTransaction* made = doc->GetCurrentUndo())
            m_provisionalStep = made->m_id;
    ResumeUpdates();
    // The redraw comes after updates have resumed, so the stage is drawn once with the final state
    // of the edit.
    if (player)
        player->RedrawStage();
}

// Does the actual change for both the recorded and the unrecorded path. A change of the combined
// text colour also becomes the application's fill colour.
void PIVeldsparSectionController::SetPropertyValueFromUIImpl(const std::string& name, const std::string& value,
                                                             int commit)
{
    ASPropertiesUIController::SetPropertyValueFromUI(name, value, commit);
    if (name != veldspar::COMBINED_TEXT_COLOR_PROP)
        return;
    std::vector<std::string> parts;
    SplitString(value, ASPROP_PROP_DELIM, parts);
    // A value without both colour and opacity has already gone to the base class but does not
    // touch the fill colour.
    if (parts.size() < 2)
        return;
    const unsigned rgb = ValueStringToUINT(parts[0]);
    double alpha = ValueStringToNumber(parts[1]);
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    SRGB colour;
    // The opacity goes into the top byte above the colour: 0.5 gives 127, or 0x7F, which with
    // 0xFF8000 makes 0x7FFF8000. The mask keeps stray high bits of the colour out of the opacity.
    colour.all = (unsigned(alpha * 255) << 24) | (rgb & 0xFFFFFF);
    TarvelColorDef fill(nubraui::drawbot::ColorRGBA{}, true);
    fill.SetRGB(colour);
    theColorManager.SetFillColor(false, fill, false);
}

// The controller works on this section and its controls, so it is released before the section's
// other members go.
PIVeldsparSection::~PIVeldsparSection() { m_controller.reset(); }

void PIVeldsparSection::InitControls(nubraui::ui::UI_NodeBuilder&, nubraui::ui::UI_ControlIdMap& controls)
{
    // The caller may pass the section's own map, in which case there is nothing to copy.
    if (&controls != &m_controls)
        m_controls = controls;
}

// Needs a controller to have been created; without one it does nothing.
void PIVeldsparSection::ConnectControls()
{
    if (!m_controller)
        return;
    m_controller->ConnectControls();
    // Comes after connecting, so that rows registered while connecting are included in the first
    // visibility pass.
    m_controller->UpdateForShowHidePrefChange();
}

bool PIVeldsparSection::SectionSupportsSelectionType(int type)
{
    if (type == 10 || type == 11)
        return true;
    // The text tool with nothing selected is a case of its own: a section appears for it only if
    // it was set up to, since some settings have no meaning before a text exists.
    return type == kSelectionTypeVeldsparTextTool && m_shownForTextTool;
}

// ---------------------------------------------------------------------------
// The header

PIVeldsparHeaderSection::~PIVeldsparHeaderSection() { m_controller.reset(); }

void PIVeldsparHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder&, nubraui::ui::UI_ControlIdMap& controls)
{
    if (&controls != &m_controls)
        m_controls = controls;
}

void PIVeldsparHeaderSection::CreateController()
{
    // The controller is given the section's control map, so InitControls has to run before this.
    m_controller = std::make_unique<PIVeldsparHeaderController>(this, m_controls);
}

// There is no visibility pass as in PIVeldsparSection, because the header controller registers no
// conditional rows when it connects.
void PIVeldsparHeaderSection::ConnectControls()
{
    if (m_controller)
        m_controller->ConnectControls();
}

// Builds the header's popups and caches the controls that UpdateInspector uses later. Each popup
// gets its values before it is moved into the controller, since the local pointer is empty
// afterwards.
void PIVeldsparHeaderController::ConnectControls()
{
    auto engine = std::make_unique<PopupMenuPropController>(veldspar::TEXT_ENGINE_PROP, this, "UI_TEXT_ENGINE");
    engine->AddValue(ToUTF8String(CString(LoadLocalizedText("$$$/PI/Text/Engine/Veldspar=Veldspar Text").c_str())),
                     veldspar::TEXT_ENGINE_VELDSPAR);
    engine->AddValue(ToUTF8String(CString(LoadLocalizedText("$$$/PI/Text/Engine/Classic=Classic Text").c_str())),
                     veldspar::TEXT_ENGINE_CLASSIC);
    AddPropertyController(std::move(engine));
    auto type = std::make_unique<PopupMenuPropController>(EDIT_POLICY_PROP, this, "UI_TEXT_TYPE");
    type->AddValue(ToUTF8String(CString(LoadLocalizedText("$$$/PI/Text/EditPolicy/ReadOnly=Read Only").c_str())),
                   "readOnly");
    type->AddValue(ToUTF8String(CString(LoadLocalizedText("$$$/PI/Text/EditPolicy/Selectable=Selectable").c_str())),
                   "readSelect");
    type->AddValue(ToUTF8String(CString(LoadLocalizedText("$$$/PI/Text/EditPolicy/Editable=Editable").c_str())),
                   "readWrite");
    AddPropertyController(std::move(type));
    // The value names the direction in which lines stack, not the one in which they run: "tb"
    // stacks lines from top to bottom, which is horizontal text, and "rl" stacks them from right
    // to left, which is vertical text.
    auto orientation = std::make_unique<PicturePopupPropController>(ORIENTATION_PROP, this, "UI_ORIENTATION");
    orientation->AddValue(
        ToUTF8String(CString(LoadLocalizedText("$$$/PI/Text/Flow/Orientation/Horizontal=Horizontal").c_str())), "tb",
        "SP_OrientHorizontal_Sm_N");
    orientation->AddValue(
        ToUTF8String(CString(LoadLocalizedText("$$$/PI/Text/Flow/Orientation/Vertical=Vertical").c_str())), "rl",
        "SP_OrientVertical_Sm_N");
    AddPropertyController(std::move(orientation));
    InitPictureButton("UI_PROXY");
    m_engine = GetTypedControlForID<nubraui::controls::UI_Popup>("UI_TEXT_ENGINE");
    // Only this header shows the engine: the layout is the classic
    // header's too.
    m_engine->SetVisible(true);
    // Resizing follows the SetVisible call so that the engine popup is counted in the section's
    // height.
    if (auto* section = dynamic_cast<PISection*>(GetPISection()))
        section->ResizeToVisibleControls();
    m_name = GetTypedControlForID<UI_AutoGhostTextEdit_Kesto>("UI_INSTANCE_NAME");
    // The handler ignores changes while typing and acts on a committed name, so one rename makes
    // one undo step. It captures this, so the control must not send messages after the controller
    // is gone.
    m_name->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage* m) {
        if (m && m->kind == nubraui::controls::kChangeCommitted)
            InstanceNameEditChanged();
    });
    m_selectionType = GetTypedControlForID<nubraui::controls::UI_StaticText>("UI_SELECTION_TYPE");
}

void PIVeldsparHeaderController::UpdateInspector()
{
    // The base class updates all popups from the model first; the engine popup is then set again,
    // so this order must be kept.
    PIVeldsparSectionController::UpdateInspector();
    // The engine popup always shows rich text.
    if (ASPropUIControllerBase* engine = GetPropertyController(veldspar::TEXT_ENGINE_PROP))
        engine->UpdateControls(PropertyMap{{veldspar::TEXT_ENGINE_PROP, PropInfo{veldspar::TEXT_ENGINE_VELDSPAR}}});
    PITextVeldsparModel* model = GetVeldsparModel();
    // The selection type label is shown in tool mode, when no object is there to be named.
    ShowCtrl(m_selectionType.get(), model && model->InToolMode());
    CString name;
    bool show = false;
    CPicObj* object = nullptr;
    if (model && model->GetManager()) {
        CSketchView* view = model->GetSketchView();
        // A rich text being edited takes precedence over the selection. Otherwise a single
        // selected object is used, and with none or several there is no name to show.
        CPicObj* active = view ? view->ActiveText() : nullptr;
        if (active && active->IsPicVeldsparText())
            object = active;
        else if (model->SelectionCount() == 1)
            object = model->GetSelectedObj();
    }
    if (object && object->CanHaveInstanceName()) {
        object->GetPIInstanceName(name);
        show = true;
    }
    ShowCtrl(m_name.get(), show);
    // The model gets the name even when it is empty, so the name of a previously selected object
    // does not linger.
    if (model)
        model->SetInstanceName(name);
    if (m_name)
        SetStringValue(*m_name, name);
}

void PIVeldsparHeaderController::SetPropertyValueFromUI(const std::string& name, const std::string& value,
                                                        int commit)
{
    // The engine is a setting of the tool rather than a property of the text, so it skips the undo
    // handling and everything else goes the usual way.
    if (name != veldspar::TEXT_ENGINE_PROP) {
        PIVeldsparSectionController::SetPropertyValueFromUI(name, value, commit);
        return;
    }
    // Only a switch to classic text in tool mode has an effect. The tool is told to stop creating
    // rich text, and the preference keeps that choice. Other engine choices are ignored, and the
    // popup returns to rich text at the next update.
    if (value == veldspar::TEXT_ENGINE_CLASSIC && PITextVeldsparModel::Instance()->InToolMode()) {
        if (CTextTool* tool = TextTool())
            tool->SetCreateVeldsparText(false);
        KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Veldspar text", 0);
    }
}

void PIVeldsparHeaderController::InstanceNameEditChanged()
{
    PITextVeldsparModel* model = GetVeldsparModel();
    if (!model || !m_name)
        return;
    const CString text(m_name->GetValue().c_str());
    // The name reaches the object only if the shared edit handling accepts it.
    if (OnInstanceNameEditDone(text, model, m_name.get(), CString()))
        model->ApplyInstanceNameChanges(text);
}

// ---------------------------------------------------------------------------
// Popups

namespace {

struct LocaleItem {
    const char* label;
    const char* value;
};

// The values are the locale tags written to the text, the labels are keys for the localized names.
// The order here does not matter to the menu, as SortItems orders it by the displayed names.
constexpr LocaleItem kLocales[] = {
    {"$$$/PI/Text/Flow/Locale/English=English", "en"},
    {"$$$/PI/Text/Flow/Locale/Arabic=Arabic", "ar"},
    {"$$$/PI/Text/Flow/Locale/Bengali=Bengali", "bn"},
    {"$$$/PI/Text/Flow/Locale/Bulgarian=Bulgarian", "bg"},
    {"$$$/PI/Text/Flow/Locale/Catalan=Catalan", "ca"},
    {"$$$/PI/Text/Flow/Locale/ChineseSimp=Chinese, Simplified", "zh-CN"},
    {"$$$/PI/Text/Flow/Locale/ChineseTrad=Chinese, Traditional", "zh-TW"},
    {"$$$/PI/Text/Flow/Locale/Croatian=Croatian", "hr"},
    {"$$$/PI/Text/Flow/Locale/Czech=Czech", "cs"},
    {"$$$/PI/Text/Flow/Locale/Danish=Danish", "da"},
    {"$$$/PI/Text/Flow/Locale/Dutch=Dutch", "nl"},
    {"$$$/PI/Text/Flow/Locale/Estonian=Estonian", "et"},
    {"$$$/PI/Text/Flow/Locale/Finnish=Finnish", "fi"},
    {"$$$/PI/Text/Flow/Locale/French=French", "fr"},
    {"$$$/PI/Text/Flow/Locale/German=German", "de"},
    {"$$$/PI/Text/Flow/Locale/Greek=Greek", "el"},
    {"$$$/PI/Text/Flow/Locale/Gujarati=Gujarati", "gu"},
    {"$$$/PI/Text/Flow/Locale/Hindi=Hindi", "hi"},
    {"$$$/PI/Text/Flow/Locale/Hebrew=Hebrew", "he"},
    {"$$$/PI/Text/Flow/Locale/Hungarian=Hungarian", "hu"},
    {"$$$/PI/Text/Flow/Locale/Italian=Italian", "it"},
    {"$$$/PI/Text/Flow/Locale/Japanese=Japanese", "ja"},
    {"$$$/PI/Text/Flow/Locale/Korean=Korean", "ko"},
    {"$$$/PI/Text/Flow/Locale/Latvian=Latvian", "lv"},
    {"$$$/PI/Text/Flow/Locale/Lithuanian=Lithuanian", "lt"},
    {"$$$/PI/Text/Flow/Locale/Marathi=Marathi", "mr"},
    {"$$$/PI/Text/Flow/Locale/Norwegian=Norwegian", "no"},
    {"$$$/PI/Text/Flow/Locale/Persian=Persian", "fa"},
    {"$$$/PI/Text/Flow/Locale/Polish=Polish", "pl"},
    {"$$$/PI/Text/Flow/Locale/Portuguese=Portuguese", "pt"},
    {"$$$/PI/Text/Flow/Locale/Punjabi=Punjabi", "pa"},
    {"$$$/PI/Text/Flow/Locale/Romanian=Romanian", "ro"},
    {"$$$/PI/Text/Flow/Locale/Russian=Russian", "ru"},
    {"$$$/PI/Text/Flow/Locale/Slovak=Slovak", "sk"},
    {"$$$/PI/Text/Flow/Locale/Slovenian=Slovenian", "sl"},
    {"$$$/PI/Text/Flow/Locale/Spanish=Spanish", "es"},
    {"$$$/PI/Text/Flow/Locale/Swedish=Swedish", "sv"},
    {"$$$/PI/Text/Flow/Locale/Tamil=Tamil", "ta"},
    {"$$$/PI/Text/Flow/Locale/Telugu=Telugu", "te"},
    {"$$$/PI/Text/Flow/Locale/Thai=Thai", "th"},
    {"$$$/PI/Text/Flow/Locale/Turkish=Turkish", "tr"},
    {"$$$/PI/Text/Flow/Locale/Ukrainian=Ukrainian", "uk"},
    {"$$$/PI/Text/Flow/Locale/Urdu=Urdu", "ur"},
    {"$$$/PI/Text/Flow/Locale/Vietnamese=Vietnamese", "vi"},
};

std::string Localized(const char* key) { return ToUTF8String(CString(LoadLocalizedText(key).c_str())); }

} // namespace

// Compares the displayed names by the rules of the given locale, so the order suits the language
// of the interface and not the tags.
bool LocaleMenuItemComparer::operator()(const MenuItemSpec& a, const MenuItemSpec& b) const
{
    return CStringComparer(m_locale).Compare(ToCString(a.display), ToCString(b.display));
}

LocaleMenuPropController::LocaleMenuPropController(std::string propertyName, ASPropertiesUIController* owner,
                                                   const std::string& popupId)
    : PopupMenuPropController(std::move(propertyName), owner, popupId)
{
    for (const LocaleItem& item : kLocales)
        AddValue(Localized(item.label), item.value);
    // Sorting comes after all values are added, since later additions would not be in order.
    SortItems();
    // Chinese has no plain "zh" entry in the menu, so shortening a tag to its language finds
    // nothing. These entries lead the underscore forms and the bare language to the values that do
    // exist.
    substitutions["zh_CN"] = "zh-CN";
    substitutions["zh_TW"] = "zh-TW";
    substitutions["zh"] = "zh-CN";
}

void LocaleMenuPropController::SortItems()
{
    // The interface language is used here, whereas the default locale of new text comes from
    // GetLocale.
    std::sort(m_items.begin(), m_items.end(), LocaleMenuItemComparer(LangPicker::GetInstance().GetUILocale()));
    // The popup has to be filled again, or it would keep showing the old order.
    m_rebuild = true;
}

// Finds the menu value for a locale in steps: an exact match, then the language part, then the
// table. "fr_CA" becomes "fr", "en-US" becomes "en", and "zh_TW" becomes "zh-TW" through the
// table. A locale that matches nothing is returned unchanged.
std::string LocaleMenuPropController::GetSubstitution(const std::string& value) const
{
    if (HasValue(value))
        return value;
    for (const char* delimiter : {"_", "-"}) {
        const size_t at = value.find(delimiter);
        if (at != std::string::npos && at > 0 && HasValue(value.substr(0, at)))
            return value.substr(0, at);
    }
    const auto it = substitutions.find(value);
    return it == substitutions.end() ? value : it->second;
}

// Each menu entry sets three properties at once, so line breaking, multiline and password display
// cannot be combined in ways the menu does not offer.
BehaviorPropController::BehaviorPropController(ASPropertiesUIController* owner)
    : PopupMenuPropController(veldspar::COMBINED_BEHAVIOR_PROP, owner, "VELDSPAR_LINE_TYPE")
{
    AddValue(Localized("$$$/PI/Text/Flow/Behavior/singleLine=Single line"), veldspar::SINGLELINE_VALUE);
    AddValue(Localized("$$$/PI/Text/Flow/Behavior/multiline=Multiline"), veldspar::MULTILINE_VALUE);
    AddValue(Localized("$$$/PI/Text/Flow/Behavior/multilineNoWrap=Multiline no wrap"),
             veldspar::MULTILINE_NOWRAP_VALUE);
    AddValue(Localized("$$$/PI/Text/Flow/Behavior/password=Password"), veldspar::PASSWORD_VALUE);
}

void BehaviorPropController::UpdateControls(const PropertyMap& map)
{
    // Starts from a full menu each time, so restrictions from the previous selection do not
    // remain.
    EnableAllValues();
    // The password entry is withdrawn unless the text is definitely editable, so a mixed policy
    // withdraws it as well. If the map has no policy, the entry stays.
    if (const auto it = map.find(EDIT_POLICY_PROP); it != map.end() && (it->second.mixed || it->second.value != "readWrite"))
        DisableValue(veldspar::PASSWORD_VALUE);
    // Point text has no fixed width to wrap to, so the wrapping entry is withdrawn. Multiline
    // without wrapping remains available.
    if (const auto it = map.find(veldspar::POINT_TEXT_PROP); it != map.end() && (it->second.mixed || it->second.value == "true"))
        DisableValue(veldspar::MULTILINE_VALUE);
    // A flow through several containers needs more than one line, so the two single-line entries
    // are withdrawn.
    if (PITextVeldsparModel::Instance()->SelectionHasMultiContainerFlow()) {
        DisableValue(veldspar::SINGLELINE_VALUE);
        DisableValue(veldspar::PASSWORD_VALUE);
    }
    // The base class updates the popup last, when the set of available values is settled.
    PopupMenuPropController::UpdateControls(map);
}

// Gives the values still on offer in menu order, leaving out those held in m_hidden.
std::vector<std::string> BehaviorPropController::OfferedValues() const
{
    std::vector<std::string> values;
    for (const MenuItemSpec& item : m_items)
        if (std::find(m_hidden.begin(), m_hidden.end(), item.value) == m_hidden.end())
            values.push_back(item.value);
    return values;
}

} // namespace tarvel
