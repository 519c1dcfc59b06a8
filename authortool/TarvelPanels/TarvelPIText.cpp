// The classic text model: the settings record read from the edited text or
// the selected texts (mixed flags where they disagree), the defaults of new
// text from the preferences, and each change written back as one undoable
// step, the text tool and the preferences kept in step.
#include "TarvelPanels/TarvelPIText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "TarvelPanels/CustAASettingIlskDialog.h"
#include "Dodidov/VArovezu.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "FontManagement/FontManager.h"
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/FontMap.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "JavaScript/Interp/JSObjText.h"
#include "JavaScript/Utility/JSPropertyNames.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Localizer.h"
#include "Utility/Units.h"
#include "mivrel/Exceptions.h"

namespace tarvel {

using kestoprocore::KSPreferences;

namespace {

// These section names and the key strings used with them tie the writers to InitToDefaultSettings:
// a value saved by StoreDefaultSettings or ApplyLength is found again only under the same section
// and key.
constexpr const char16_t* kParagraphPanel = u"TextParagraphPanel";
constexpr const char16_t* kOptionsPanel = u"TextOptionsPanel";
// Joined to the style mask by ApplyPointSize, ApplyCharSpace and ApplyLength when the call is
// live, so the view gets it in the mask beside the attribute bit.
constexpr uint32_t kLiveBit = 0x2000000;
constexpr uint32_t kUniformAll = 0x1FFF7FFF;
constexpr int kNewStep = 256;

// An edit of the model as one new step; with nothing edited or selected it
// only concerns new text: no transaction, the document stays unchanged.
template <class Edit>
void ModelStep(bool record, CDocumentPage* page, const TransactionDescriptor& descriptor, Edit&& edit)
{
    // The callers pass HasTargets() here, so the same edit runs either inside an undo step or
    // bare. The edit must therefore not count on an open transaction.
    if (record) {
        TryAsUndoStep(page, descriptor, edit, kNewStep);
        return;
    }
    // Failures end here, so the caller carries on with its closing work, such as storing the
    // defaults and RestoreActiveText. A CException arrives by pointer and has to be deleted by
    // whoever catches it.
    try {
        edit();
    } catch (CException* e) {
        delete e;
    } catch (...) {
    }
}

CTextTool* TextTool()
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    return tools ? tools->Text() : nullptr;
}

// Without a tool manager or text tool this does nothing, so callers need no check of their own.
void ToolFlag(uint32_t flag, bool on)
{
    if (CTextTool* tool = TextTool())
        tool->SetEditTextFlag(flag, on);
}

// One slot shared by all models, created with the default dialog on first use. It is returned by
// reference because SetCustomAntiAliasDialog assigns to it; an empty function may be stored, which
// is why OnAntiAlias tests it before the call.
PITextModel::CustomAntiAliasDialog& CustomDialog()
{
    static PITextModel::CustomAntiAliasDialog dialog = [](CSketchView* view, PITextModel& model) {
        dialogs::DoCustAASettingIlskDialog(view, &model);
    };
    return dialog;
}

// The index goes to the table lookup as it is, so callers limit it first: OnTextType to 0 to 2,
// OnLineType to 0 to 3.
CString ValueName(const char16_t* const* table, int index)
{
    CString name;
    JSUtility::StringArray_IndexToString(table, index, name);
    return name;
}

// Cuts toward zero, then limits to the 16-bit range: 12.9 gives 12, -12.9 gives -12, 40000 gives
// 32767. A NaN would pass through the clamp and make the cast undefined, so ApplyCharSpace and
// ApplyLength refuse non-finite values before they call this.
int16_t ToShort(double twips)
{
    return static_cast<int16_t>(std::clamp(std::trunc(twips), -32768.0, 32767.0));
}

// The classic texts of the selection, in the view's order.
std::vector<CPicText*> SelectedTexts(CSketchView& view)
{
    // Objects that are not classic text are skipped, so the result may be empty although something
    // is selected. The order matters to InitSettingsFromCurrentSelection, which takes the first
    // text as the reference for all comparisons.
    std::vector<CPicText*> texts;
    for (CPicObj* object : view.GetSelectedStageObjects())
        if (object->IsPicText())
            if (auto* text = dynamic_cast<CPicText*>(object))
                texts.push_back(text);
    return texts;
}

// Accepts a null view, so callers can pass on whatever view they have. An active text of another
// kind counts as no edited text.
CPicText* EditedText(CSketchView* view)
{
    CPicObj* edited = view ? view->ActiveText() : nullptr;
    return edited && edited->IsPicText() ? dynamic_cast<CPicText*>(edited) : nullptr;
}

// The tri-state of one flag bit.
int Bit(uint32_t flags, uint32_t bit) { return (flags & bit) ? 1 : 0; }

} // namespace

// What the walk over the selection found to differ.
struct MixedState {
    // Each member starts as "agrees" and is only ever raised, never lowered, during one read. The
    // on/off edit flags such as readOnly are not kept here: they carry their own mixed state as -1
    // in the model. Finish turns this record into the model's mixed members and blank values.
    bool size = false, bold = false, italic = false, autoKern = false, letterSpacing = false, charPos = false,
         color = false, orientation = false, flow = false, rotation = false, leftMargin = false, rightMargin = false,
         indent = false, lineSpacing = false, alignment = false, antiAlias = false, link = false, target = false,
         maxLength = false, font = false, fontStyle = false;
};

PITextModel::PITextModel()
{
    antiAliasParms = VArovezuParms(1, 0, 0);
    // OnAntiAlias opens the custom dialog only when more than a second has passed since this time,
    // so a choice of 4 within the first second of the model's life opens nothing.
    lastCustomAntiAliasTime = std::chrono::steady_clock::now();
    InitToDefaultSettings();
}

void PITextModel::SetCustomAntiAliasDialog(CustomAntiAliasDialog dialog) { CustomDialog() = std::move(dialog); }

// Counts UTF-16 units, not characters. A negative count is taken as 0. With a limit of 2, the text
// A D83D DE00 has 3 units and the second is a high surrogate, so the limit drops to 1 and only A
// is left.
CString PITextModel::Truncated(const CString& text, int count)
{
    if (count < 0)
        count = 0;
    if (text.GetLength() <= count)
        return text;
    const std::u16string& s = text.Str();
    // A high surrogate left last would lose its partner.
    if (count > 0 && s[static_cast<size_t>(count) - 1] >= 0xD800 && s[static_cast<size_t>(count) - 1] <= 0xDBFF)
        --count;
    return CString(s.substr(0, static_cast<size_t>(count)).c_str());
}

// Without a manager or document the answer is 10, which lies above the limit tested in
// SetLimitLink and OnTextLink, so the short link limit then does not apply.
int PITextModel::TargetPlayerVersion() const
{
    CSketchDoc* doc = GetManager() ? GetDocument() : nullptr;
    return doc ? doc->GetPlayerVersion() : 10;
}

// Used for links read from a text: for player 7 and below the model holds at most 127 units, the
// same limit OnTextLink uses when it writes to the text.
void PITextModel::SetLimitLink(const CString& url)
{
    link = TargetPlayerVersion() <= 7 ? Truncated(url, 127) : url;
}

// Called before a change, with RestoreActiveText after it, so that the text being edited stays
// active while the change is applied. With no text being edited, or with keepActiveText already
// set, both calls leave the view alone.
void PITextModel::PreserveActiveText()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!keepActiveText && EditedText(view))
        view->SetKeepActiveText(true);
}

// Tests the same conditions as PreserveActiveText, so keepActiveText must not change between the
// two calls, or the view's flag would be left as the first call set it.
void PITextModel::RestoreActiveText()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!keepActiveText && EditedText(view))
        view->SetKeepActiveText(false);
}

// ---------------------------------------------------------------------------
// Defaults

void PITextModel::InitToDefaultSettings()
{
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    // The fallback is worked out first because it serves twice: as the default for a missing
    // preference, and as the replacement when the stored font cannot be found.
    const CString times = fonts ? fonts->GetPSName(CString(u"Times New Roman"), false, false, false)
                                : CString(u"Times New Roman");
    fontName = KSPreferences::GetProfileString(kTextFontPanelSection, u"Font Name", times.Str().c_str());
    FRFontRef font = fonts ? fonts->LookupFont(fontName) : FRFontRef();
    // A stored font name may not resolve on this machine. Name, technology and display name are
    // then replaced together, so that they keep describing one font.
    if (font) {
        fonts->GetFontName(font, kFRNameFamily, fontDisplayName, kFRScriptPreference);
        fontTechnology = KSPreferences::GetProfileInt(kTextFontPanelSection, u"FontTechnology", 1);
    } else {
        fontName = times;
        fontTechnology = 1;
        fontDisplayName = u"Times New Roman";
    }
    fontStyle = KSPreferences::GetProfileString(kTextFontPanelSection, u"Font Style", u"Regular");
    // New text keeps the text tool's own colour: the fill of shapes (white
    // at first) would make white text on the white page.
    pointSize = KSPreferences::GetProfileInt(kTextFontPanelSection, u"Point Size", 12);
    // This preference is multiplied by 20 to get twips: a stored 3 becomes 60. The margins, the
    // indent and the line spacing below are stored in twips already and are read without scaling.
    letterSpacing = ToShort(KSPreferences::GetProfileInt(kTextFontPanelSection, u"Char Space", 0) * 20.0);
    autoKern = KSPreferences::GetProfileInt(kTextFontPanelSection, u"Auto Kern", 1) != 0;
    bold = KSPreferences::GetProfileInt(kTextFontPanelSection, u"Bold", 0) != 0;
    italic = KSPreferences::GetProfileInt(kTextFontPanelSection, u"Italic", 0) != 0;
    link = KSPreferences::GetProfileString(kTextFontPanelSection, u"Link", u"");
    target = KSPreferences::GetProfileString(kTextFontPanelSection, u"Target", u"");
    charPosition = KSPreferences::GetProfileInt(kTextFontPanelSection, u"Char Pos", 0);
    alignment = KSPreferences::GetProfileInt(kParagraphPanel, u"Alignment", 0);
    readOnly = KSPreferences::GetProfileInt(kOptionsPanel, u"Read Only", 0);
    const int type = KSPreferences::GetProfileInt(kOptionsPanel, u"Text Type", 0);
    // The comparison has to come before the assignment below. An equal type leaves textTypeChanged
    // as it was; it is not cleared here.
    if (type != textType)
        textTypeChanged = true;
    textType = type;
    multiline = KSPreferences::GetProfileInt(kOptionsPanel, u"Multiline", 0);
    password = KSPreferences::GetProfileInt(kOptionsPanel, u"Password", 0);
    lineType = KSPreferences::GetProfileInt(kOptionsPanel, u"Line Type", 0);
    editable = KSPreferences::GetProfileInt(kOptionsPanel, u"Editable", 0);
    wordWrap = KSPreferences::GetProfileInt(kOptionsPanel, u"Word Wrap", 0);
    border = KSPreferences::GetProfileInt(kOptionsPanel, u"Border", 0);
    // New text follows a selectability that was chosen (or read from a
    // text); before that the tool keeps its own, so that new static text is
    // not made selectable (and published as a field) unasked.
    const int storedSelectable = KSPreferences::GetProfileInt(kOptionsPanel, u"Selectable", -1);
    // The -1 default tells "never stored" from a stored 0. StoreDefaultSettings also writes -1 for
    // a mixed state, which is thus read as "not chosen": selectable becomes 1 and the tool's flags
    // are not touched.
    selectable = storedSelectable < 0 ? 1 : (storedSelectable != 0 ? 1 : 0);
    disableSelect = selectable ? 0 : 1;
    if (storedSelectable >= 0) {
        // Both bits are set because static text and fields look at different ones: a field is
        // selectable unless kNotSelectable is set, static text only if kSelectableStatic is set.
        ToolFlag(CPicText::kNotSelectable, disableSelect != 0);
        ToolFlag(CPicText::kSelectableStatic, disableSelect == 0);
    }
    html = KSPreferences::GetProfileInt(kOptionsPanel, u"HTML", 0);
    useDeviceFonts = KSPreferences::GetProfileInt(kOptionsPanel, u"Use Device Fonts", 0);
    maxLength = KSPreferences::GetProfileInt(kOptionsPanel, u"Max Length", 0);
    orientation = KSPreferences::GetProfileInt(kParagraphPanel, u"Text Orientation", 0);
    flow = KSPreferences::GetProfileInt(kParagraphPanel, u"Text Flow", 0);
    rotation = KSPreferences::GetProfileInt(kParagraphPanel, u"Text Rotation", 0);
    smallText = KSPreferences::GetProfileInt(kTextFontPanelSection, u"Small Text", 0) != 0;
    antiAliasParms.SetDefault();
    showTextMenuPreview = KSPreferences::GetProfileBool(u"Application", u"ShowTextMenuPreview", true);
    leftMargin = KSPreferences::GetProfileInt(kParagraphPanel, u"Left Margin", 0);
    indent = KSPreferences::GetProfileInt(kParagraphPanel, u"Indent", 0);
    rightMargin = KSPreferences::GetProfileInt(kParagraphPanel, u"Right Margin", 0);
    // The default of 40 twips is 2 points, by the factor of 20 that SetLinespacing uses.
    lineSpacing = KSPreferences::GetProfileInt(kParagraphPanel, u"Line Spacing", 40);
    // The colour is not among the preferences read here, so it is marked unknown until a text
    // supplies one.
    fillColorKnown = false;
    keepActiveText = false;
    hasEmbeddedChars = false;
    onlyDeviceFonts = false;
}

// Saves the option values under the keys that InitToDefaultSettings reads. ReadOne calls it too,
// so the options of a text that was merely selected become the defaults for new text.
void PITextModel::StoreDefaultSettings()
{
    const struct {
        const char16_t* key;
        int value;
    } rows[] = {
        {u"Read Only", readOnly}, {u"Text Type", textType}, {u"Multiline", multiline}, {u"Password", password},
        {u"Line Type", lineType}, {u"Editable", editable},  {u"Word Wrap", wordWrap},  {u"Border", border},
        {u"Selectable", selectable}, {u"HTML", html},       {u"Use Device Fonts", useDeviceFonts},
        {u"Max Length", maxLength},
    };
    // Any negative value is written as -1, the one mark for "mixed".
    for (const auto& row : rows)
        KSPreferences::WriteProfileInt(kOptionsPanel, row.key, row.value < 0 ? -1 : row.value);
}

// Works out the two list choices from the single flags; OnLineType and FlagsFromTextType go the
// other way. Multiline is tested before password, and a mixed wordWrap counts as wrapped. For
// example, multiline 1 with wordWrap 0 gives 2, multiline 0 with password 1 gives 3, and multiline
// -1 with password 0 gives -1.
void PITextModel::DeriveTypes()
{
    if (multiline >= 1)
        lineType = wordWrap != 0 ? 1 : 2;
    else if (password >= 1)
        lineType = 3;
    else if (multiline == 0 && password == 0)
        lineType = 0;
    else
        lineType = -1;
    // Only three pairs of editable and readOnly have a type: 0/0 is 0, 1/1 is 1 and 1/0 is 2.
    // Anything else, a mixed -1 included, stays at -1.
    int type = -1;
    if (editable == 1 && readOnly == 1)
        type = 1;
    else if (editable == 1 && readOnly == 0)
        type = 2;
    else if (editable == 0 && readOnly == 0)
        type = 0;
    if (type != textType)
        textTypeChanged = true;
    textType = type;
}

// The reverse of the second half of DeriveTypes. An unknown type makes both flags mixed, from
// which DeriveTypes would give -1 again.
void PITextModel::FlagsFromTextType()
{
    switch (textType) {
    case 0:
        editable = 0;
        readOnly = 0;
        break;
    case 1:
        editable = 1;
        readOnly = 1;
        break;
    case 2:
        editable = 1;
        readOnly = 0;
        break;
    default:
        editable = -1;
        readOnly = -1;
        break;
    }
}

// ---------------------------------------------------------------------------
// Reading

void PITextModel::ReadOne(CPicText& text, bool selectionOnly)
{
    CTextStyle style;
    // The mask says which members of style hold a value for the whole range read. An attribute
    // whose bit is absent is treated as mixed below, and its value in style is not used for the
    // model.
    const uint32_t mask = text.GetStyle(&style, selectionOnly);
    MixedState mixed;
    alignment = (mask & CTextStyle::kAlignment) ? style.alignment : -1;
    mixed.alignment = !(mask & CTextStyle::kAlignment);
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
    if (mask & CTextStyle::kFamilyName) {
        fontName = style.GetFontName();
        CString family, styleName;
        if (fonts)
            fonts->GetMenuNamesFromStyle(&style, family, styleName);
        // The menu name may be missing, either without a font manager or because it returned
        // nothing. The font's own name is shown then rather than an empty field.
        fontDisplayName = family.IsEmpty() ? fontName : family;
        if (!(mask & CTextStyle::kStyleName)) {
            mixed.fontStyle = true;
        } else {
            fontStyle = styleName;
            CString substitute;
            uint32_t key = 0;
            // With a font key of 0 the font map is asked for a substitute, and the style name is
            // taken from the substitute's key. fontName still keeps the name stored in the text,
            // so the text's own font is not replaced in the record.
            if (style.StyleGetFontKey() == 0 && CFontMap::GetInstance() &&
                CFontMap::GetInstance()->GetMappedFont(fontName, substitute, key) && fonts)
                fontStyle = fonts->GetStyleName(key);
        }
    } else {
        mixed.font = true;
        mixed.fontStyle = true;
    }
    // A missing bit leaves the model's field at its earlier value. Finish blanks some of these
    // fields afterwards; for the others, such as the size and the margins, only the mixed member
    // tells that the number is not valid.
    auto take = [&](uint32_t bit, bool& mixedFlag, auto apply) {
        if (mask & bit)
            apply();
        else
            mixedFlag = true;
    };
    // Sizes are stored in twips and divided as a double to keep fractions: 250 gives 12.5.
    take(CTextStyle::kSize, mixed.size, [&] { pointSize = style.size / 20.0; });
    take(CTextStyle::kBold, mixed.bold, [&] { bold = style.bold != 0; });
    take(CTextStyle::kItalic, mixed.italic, [&] { italic = style.italic != 0; });
    take(CTextStyle::kKerning, mixed.autoKern, [&] { autoKern = style.autoKern != 0; });
    take(CTextStyle::kLetterSpacing, mixed.letterSpacing, [&] { letterSpacing = style.letterSpacing; });
    take(CTextStyle::kCharacterPosition, mixed.charPos, [&] { charPosition = style.characterPosition; });
    take(CTextStyle::kColor, mixed.color, [&] {
        fillColor = style.color.all;
        fillColorKnown = true;
    });
    take(CTextStyle::kOrientation, mixed.orientation, [&] { orientation = style.orientation; });
    take(CTextStyle::kFlow, mixed.flow, [&] { flow = style.flowReversed; });
    take(CTextStyle::kRotation, mixed.rotation, [&] { rotation = style.rotation; });
    take(CTextStyle::kLeftMargin, mixed.leftMargin, [&] { leftMargin = style.leftMargin; });
    take(CTextStyle::kRightMargin, mixed.rightMargin, [&] { rightMargin = style.rightMargin; });
    take(CTextStyle::kIndent, mixed.indent, [&] { indent = style.indent; });
    take(CTextStyle::kLineSpacing, mixed.lineSpacing, [&] { lineSpacing = style.lineSpacing; });
    take(CTextStyle::kURL, mixed.link, [&] { SetLimitLink(style.url); });
    take(CTextStyle::kTarget, mixed.target, [&] { target = style.target; });
    // The two attributes make up one choice in the panel, so both must be uniform or the whole
    // choice is mixed.
    if ((mask & CTextStyle::kAliasText) && (mask & CTextStyle::kAntiAlias)) {
        smallText = style.aliasText != 0;
        antiAliasParms = style.antiAlias;
        KSPreferences::WriteProfileInt(kTextFontPanelSection, u"Small Text", smallText ? 1 : 0);
    } else {
        mixed.antiAlias = true;
    }
    // The text tool takes over the style, so text created next looks like the text just read.
    if (CTextTool* tool = TextTool())
        tool->ApplyTextStyle(&style, kUniformAll, true);
    const uint32_t flags = text.editFlags;
    readOnly = Bit(flags, CPicText::kReadOnly);
    password = Bit(flags, CPicText::kPassword);
    multiline = Bit(flags, CPicText::kMultiline);
    editable = Bit(flags, CPicText::kEditable);
    wordWrap = Bit(flags, CPicText::kWordWrap);
    html = Bit(flags, CPicText::kRenderAsHTML);
    border = Bit(flags, CPicText::kBorder);
    useDeviceFonts = Bit(flags, CPicText::kDeviceFonts);
    // Selectability is held in two bits with opposite senses, and the kind of text decides which
    // one counts. For a field kNotSelectable set gives selectable 0; for static text
    // kSelectableStatic set gives selectable 1. The two model members are kept as opposites.
    if (editable != 0) {
        disableSelect = Bit(flags, CPicText::kNotSelectable);
        selectable = disableSelect ? 0 : 1;
    } else {
        selectable = Bit(flags, CPicText::kSelectableStatic);
        disableSelect = selectable ? 0 : 1;
    }
    maxLength = text.maxLength;
    hasMaxLength = maxLength != 0;
    // The loop ends at kDeviceFonts, so a flag with a higher value is not carried over to the
    // tool. A new flag that the tool should follow has to lie below that bound, or the bound has
    // to move.
    if (CTextTool* tool = TextTool()) {
        // The tool's flag word follows the text's, bit by bit.
        for (uint32_t bit = 1; bit <= CPicText::kDeviceFonts; bit <<= 1)
            tool->SetEditTextFlag(bit, (flags & bit) != 0);
        tool->SetFieldText(editable != 0);
    }
    hasEmbeddedChars = text.HasEmbeddedChars();
    // Keeps a true value found earlier, which is why InitSettingsFromCurrentSelection clears it
    // before each read.
    onlyDeviceFonts = onlyDeviceFonts || text.ContainsOnlyGenericFonts();
    // Finish has to come first: it calls DeriveTypes, which sets the textType and lineType that
    // StoreDefaultSettings then writes.
    Finish(mixed);
    StoreDefaultSettings();
}

// Compares the reference text with one other text and adds what differs to mixed. The caller runs
// it once for each remaining text with the same mixed record, so a difference found early outlasts
// later pairs that agree.
void PITextModel::ComparePair(CPicText& reference, const CTextStyle& a, uint32_t ma, CPicText& other,
                              MixedState& mixed)
{
    CTextStyle b;
    const uint32_t mb = other.GetStyle(&b, false);
    // An attribute agrees only if both texts are uniform in it and the values match. With sizes
    // 240, 280 and 240 the first pair marks the size as mixed, and the second pair returns at once
    // without setting it back to 12 points.
    auto agree = [&](uint32_t bit, bool& mixedFlag, bool equal, auto apply) {
        if (mixedFlag)
            return;
        if (!(ma & bit) || !(mb & bit) || !equal)
            mixedFlag = true;
        else
            apply();
    };
    agree(CTextStyle::kLeftMargin, mixed.leftMargin, a.leftMargin == b.leftMargin, [&] { leftMargin = a.leftMargin; });
    agree(CTextStyle::kRightMargin, mixed.rightMargin, a.rightMargin == b.rightMargin,
          [&] { rightMargin = a.rightMargin; });
    agree(CTextStyle::kIndent, mixed.indent, a.indent == b.indent, [&] { indent = a.indent; });
    agree(CTextStyle::kLineSpacing, mixed.lineSpacing, a.lineSpacing == b.lineSpacing,
          [&] { lineSpacing = a.lineSpacing; });
    agree(CTextStyle::kAlignment, mixed.alignment, a.alignment == b.alignment, [&] { alignment = a.alignment; });
    agree(CTextStyle::kSize, mixed.size, a.size == b.size, [&] { pointSize = a.size / 20.0; });
    agree(CTextStyle::kBold, mixed.bold, a.bold == b.bold, [&] { bold = a.bold != 0; });
    agree(CTextStyle::kItalic, mixed.italic, a.italic == b.italic, [&] { italic = a.italic != 0; });
    agree(CTextStyle::kKerning, mixed.autoKern, a.autoKern == b.autoKern, [&] { autoKern = a.autoKern != 0; });
    agree(CTextStyle::kLetterSpacing, mixed.letterSpacing, a.letterSpacing == b.letterSpacing,
          [&] { letterSpacing = a.letterSpacing; });
    agree(CTextStyle::kCharacterPosition, mixed.charPos, a.characterPosition == b.characterPosition,
          [&] { charPosition = a.characterPosition; });
    agree(CTextStyle::kOrientation, mixed.orientation, a.orientation == b.orientation,
          [&] { orientation = a.orientation; });
    agree(CTextStyle::kFlow, mixed.flow, a.flowReversed == b.flowReversed, [&] { flow = a.flowReversed; });
    agree(CTextStyle::kRotation, mixed.rotation, a.rotation == b.rotation, [&] { rotation = a.rotation; });
    // Only the low 24 bits count, so 0xFF112233 and 0x80112233 pass as the same colour. The top
    // byte shown is then that of the text compared last.
    const bool sameColour = (a.color.all & 0xFFFFFF) == (b.color.all & 0xFFFFFF);
    agree(CTextStyle::kColor, mixed.color, sameColour, [&] {
        fillColor = b.color.all;
        fillColorKnown = true;
    });
    if (!mixed.antiAlias) {
        const uint32_t aa = CTextStyle::kAliasText | CTextStyle::kAntiAlias;
        // Of the anti-alias parameters only the mode is compared. When it matches, the whole
        // record is taken from the other text, so its remaining values are those of the last text
        // that agreed.
        if ((ma & aa) && (mb & aa) && a.aliasText == b.aliasText && a.antiAlias.mode == b.antiAlias.mode) {
            smallText = b.aliasText != 0;
            KSPreferences::WriteProfileInt(kTextFontPanelSection, u"Small Text", smallText ? 1 : 0);
            antiAliasParms = b.antiAlias;
        } else {
            mixed.antiAlias = true;
        }
    }
    agree(CTextStyle::kURL, mixed.link, a.url == b.url, [&] { SetLimitLink(a.url); });
    agree(CTextStyle::kTarget, mixed.target, a.target == b.target, [&] { target = a.target; });
    // The length limit belongs to the text object and not to its style, so no mask bit is
    // involved, only the two numbers.
    if (!mixed.maxLength) {
        if (reference.maxLength == other.maxLength)
            maxLength = reference.maxLength;
        else
            mixed.maxLength = true;
    }
    if (!mixed.font) {
        FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance();
        // Fonts are compared by family, not by key. Two faces of one family therefore still show a
        // common font name, and only the style is marked mixed below. Without a font manager the
        // plain font names are compared instead.
        const CString fa = fonts ? fonts->GetFamilyName(a.StyleGetFontKey()) : a.GetFontName();
        const CString fb = fonts ? fonts->GetFamilyName(b.StyleGetFontKey()) : b.GetFontName();
        if ((ma & CTextStyle::kFont) && (mb & CTextStyle::kFont) && fa == fb) {
            fontName = a.GetFontName();
            fontDisplayName = fa.IsEmpty() ? fontName : fa;
            if (a.StyleGetFontKey() == b.StyleGetFontKey() && !mixed.fontStyle) {
                if (fonts)
                    fontStyle = fonts->GetStyleName(a.StyleGetFontKey());
            } else {
                mixed.fontStyle = true;
            }
        } else {
            mixed.font = true;
            mixed.fontStyle = true;
        }
    }
    const uint32_t fa = reference.editFlags, fb = other.editFlags;
    // Tri-state by flag: 0 or 1 while all texts agree, -1 from the first difference on. With the
    // bits 1, 0 and 1 the first pair gives -1 and the second pair leaves it there.
    auto flag = [&](int& field, uint32_t bit) {
        if (field == -1)
            return;
        field = Bit(fa, bit) == Bit(fb, bit) ? Bit(fa, bit) : -1;
    };
    flag(readOnly, CPicText::kReadOnly);
    flag(password, CPicText::kPassword);
    flag(multiline, CPicText::kMultiline);
    flag(editable, CPicText::kEditable);
    flag(wordWrap, CPicText::kWordWrap);
    flag(html, CPicText::kRenderAsHTML);
    flag(border, CPicText::kBorder);
    flag(useDeviceFonts, CPicText::kDeviceFonts);
    // Must come after the flags above, since it depends on the editable value just worked out. A
    // mixed editable of -1 is not 0, so it is judged by the field bit.
    const uint32_t selectBit = editable != 0 ? CPicText::kNotSelectable : CPicText::kSelectableStatic;
    // A selectable of -1 from an earlier pair is kept, as with the other tri-states. The caller
    // must therefore start it at some other value.
    if (selectable == -1 || Bit(fa, selectBit) != Bit(fb, selectBit)) {
        selectable = -1;
        disableSelect = -1;
        mixedSelectable = true;
    } else if (editable != 0) {
        disableSelect = Bit(fa, selectBit);
        selectable = disableSelect ? 0 : 1;
    } else {
        selectable = Bit(fa, selectBit);
        disableSelect = selectable ? 0 : 1;
    }
}

// Puts a neutral value in place of each mixed one: -1 for the choices, an empty text for the
// names, false for bold and italic. Size, spacing, margins and the length limit keep their last
// number and are marked only by their mixed member, so a reader has to test that member first.
void PITextModel::Finish(const MixedState& mixed)
{
    mixedPointSize = mixed.size;
    if (mixed.alignment) {
        mixedAlignment = true;
        alignment = -1;
    }
    if (mixed.font) {
        fontName.Empty();
        fontDisplayName.Empty();
        mixedFontName = true;
    }
    if (mixed.fontStyle) {
        fontStyle.Empty();
        mixedFontStyle = true;
    }
    if (mixed.link) {
        link.Empty();
        mixedLink = true;
    }
    if (mixed.target) {
        target.Empty();
        mixedTarget = true;
    }
    if (mixed.bold)
        bold = false;
    if (mixed.italic)
        italic = false;
    mixedAutoKern = mixed.autoKern;
    mixedLetterSpacing = mixed.letterSpacing;
    if (mixed.charPos) {
        charPosition = -1;
        mixedCharPosition = true;
    }
    if (mixed.color) {
        fillColor = 0xFF000000;
        // The colour set above is only a placeholder; fillColorKnown says whether fillColor came
        // from a text.
        fillColorKnown = false;
        mixedColor = true;
    }
    mixedMaxLength = mixed.maxLength;
    if (mixed.orientation) {
        orientation = -1;
        mixedOrientation = true;
    }
    if (mixed.flow) {
        flow = -1;
        mixedFlow = true;
    }
    if (mixed.rotation) {
        rotation = -1;
        mixedRotation = true;
    }
    mixedAntiAlias = mixed.antiAlias;
    mixedLeftMargin = mixed.leftMargin;
    mixedRightMargin = mixed.rightMargin;
    mixedIndent = mixed.indent;
    mixedLineSpacing = mixed.lineSpacing;
    hasMaxLength = maxLength != 0;
    // Last, because it reads the flags in their final state, with -1 where the texts differ.
    DeriveTypes();
}

void PITextModel::InitSettingsFromCurrentSelection()
{
    // Everything is cleared first because Finish raises several of these members without ever
    // lowering them; a mark left from an earlier selection would stay on.
    mixedAntiAlias = mixedPointSize = mixedLetterSpacing = mixedLink = mixedTarget = mixedFontName = false;
    mixedMaxLength = mixedAutoKern = mixedCharPosition = mixedAlignment = mixedSelectable = mixedColor = false;
    mixedLeftMargin = mixedRightMargin = mixedIndent = mixedLineSpacing = false;
    mixedOrientation = mixedFlow = mixedRotation = mixedFontStyle = false;
    keepActiveText = false;
    hasEmbeddedChars = false;
    onlyDeviceFonts = false;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (view) {
        // The text being edited goes before the selected objects, and it is read with
        // selectionOnly true, so the style comes from the part selected inside it rather than from
        // the whole text.
        if (CPicText* edited = EditedText(view)) {
            ReadOne(*edited, true);
            return;
        }
        const std::vector<CPicText*> texts = SelectedTexts(*view);
        for (CPicText* text : texts) {
            hasEmbeddedChars = text->HasEmbeddedChars();
            if (text->ContainsOnlyGenericFonts())
                onlyDeviceFonts = true;
        }
        if (texts.size() == 1) {
            ReadOne(*texts.front(), false);
            return;
        }
        if (texts.size() > 1) {
            MixedState mixed;
            // The reference's flags start every tri-state.
            const uint32_t flags = texts.front()->editFlags;
            readOnly = Bit(flags, CPicText::kReadOnly);
            password = Bit(flags, CPicText::kPassword);
            multiline = Bit(flags, CPicText::kMultiline);
            editable = Bit(flags, CPicText::kEditable);
            wordWrap = Bit(flags, CPicText::kWordWrap);
            html = Bit(flags, CPicText::kRenderAsHTML);
            border = Bit(flags, CPicText::kBorder);
            useDeviceFonts = Bit(flags, CPicText::kDeviceFonts);
            // Any value but -1 will do here: with at least two texts ComparePair runs and sets
            // selectable from their flags, while -1 would be taken as already mixed.
            selectable = 0;
            // The reference's style is read once for the whole walk.
            CTextStyle reference;
            const uint32_t referenceMask = texts.front()->GetStyle(&reference, false);
            for (size_t i = 1; i < texts.size(); ++i)
                ComparePair(*texts.front(), reference, referenceMask, *texts[i], mixed);
            // Unlike ReadOne, no StoreDefaultSettings follows, so the -1 marks of a mixed
            // selection are not written to the option defaults at this point.
            Finish(mixed);
            return;
        }
    }
    // Nothing to read: the defaults and the text tool's style.
    InitToDefaultSettings();
    // The link and target read from the preferences are dropped again, so new text starts without
    // either.
    link.Empty();
    target.Empty();
    // The types are worked out again from the single flags, so these decide and not the stored
    // Text Type and Line Type.
    DeriveTypes();
    // Where the text tool has a style, it overrides what the preferences gave.
    if (CTextTool* tool = TextTool()) {
        const CTextStyle& style = tool->GetTextStyle();
        orientation = style.orientation;
        pointSize = style.size / 20.0;
        alignment = style.alignment;
        CString family, styleName;
        if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance())
            fonts->GetMenuNamesFromStyle(&style, family, styleName);
        // With no family name found, display name, style and font name all stay as the preferences
        // set them, which keeps the three consistent.
        if (!family.IsEmpty()) {
            fontDisplayName = family;
            fontStyle = styleName;
            fontName = style.GetFontName();
        }
    }
    // Only without a text tool does the colour come from the current fill; fillColorKnown stays
    // false in both cases.
    if (CTextTool* tool = TextTool()) {
        fillColor = tool->GetTextStyle().color.all;
    } else {
        TarvelColorDef fill(nubraui::drawbot::ColorRGBA{}, false);
        theColorManager.GetFillColor(&fill);
        fillColor = fill.GetRGB().all;
    }
}

// ---------------------------------------------------------------------------
// Changes

void PITextModel::ApplyStyle(CTextStyle& style, int mask, bool live, bool keepTyping)
{
    // The active view is preferred and the manager's view is the substitute. Without either the
    // style goes nowhere, though the callers have already changed the model.
    CSketchView* view = ::GetActiveSketchView();
    if (!view && GetManager())
        view = GetSketchView();
    if (!view)
        return;
    if (keepTyping)
        PreserveActiveText();
    // Exceptions are swallowed here so that RestoreActiveText below is reached in every case and
    // the view's keep-active flag is not left set.
    try {
        // A preview is used for the steps of a live drag; FinishLiveDrag calls again with live
        // false so that the final value goes through ApplyStyle.
        if (live) {
            view->ApplyStylePreview(style, mask);
        } else {
            view->ApplyStyle(style, mask);
        }
        view->UpdateTextSel(1);
    } catch (CException* e) {
        delete e;
    } catch (...) {
    }
    if (keepTyping)
        RestoreActiveText();
}

// Sets the flag on the view's texts and on the text tool. The tool is reached even without a view,
// so that new text follows the choice. The model's own field is not changed here; callers do that.
void PITextModel::SetEditTextFlag(int flag, bool on)
{
    if (CSketchView* view = GetManager() ? GetSketchView() : nullptr)
        view->SetEditTextFlag(flag, on);
    ToolFlag(static_cast<uint32_t>(flag), on);
}

void PITextModel::SetCharPosNormal()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return;
    // The pattern of all style changes in this class: fill a style with defaults, set one or two
    // members, and let the mask name just those. A bit too many in the mask would write default
    // values over attributes of the text.
    CTextStyle style;
    style.SetDefault(true);
    style.characterPosition = 0;
    view->ApplyStyleAll(style, CTextStyle::kCharacterPosition);
}

// Used when a text becomes type 2. The link is emptied in the model as well as in the text, so
// that the panel does not go on showing it.
void PITextModel::SetURLOff()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return;
    link.Empty();
    target.Empty();
    CTextStyle style;
    style.SetDefault(true);
    style.url.Empty();
    view->ApplyStyleAll(style, CTextStyle::kURL);
}

void PITextModel::OnOrientation()
{
    CSketchView* view = ::GetActiveSketchView();
    if (!view && GetManager())
        view = GetSketchView();
    if (!view)
        return;
    PreserveActiveText();
    CTextStyle style;
    style.SetDefault(true);
    // A mixed orientation or flow is -1, which as an unsigned byte would turn into 255; it is
    // written as 0 instead.
    style.orientation = static_cast<uint8_t>(std::max(0, orientation));
    style.flowReversed = static_cast<uint8_t>(std::max(0, flow));
    view->ApplyStyleAll(style, CTextStyle::kOrientation | CTextStyle::kFlow);
    RestoreActiveText();
    view->InvalidateDocRect(nullptr, false, false);
}

void PITextModel::OnBorder(bool on)
{
    PreserveActiveText();
    border = on ? 1 : 0;
    SetEditTextFlag(CPicText::kBorder, on);
    // border has to be set before this call, since the defaults are written from the model's
    // fields and not from the flag.
    StoreDefaultSettings();
    RestoreActiveText();
}

void PITextModel::OnHTML(bool on)
{
    PreserveActiveText();
    html = on ? 1 : 0;
    SetEditTextFlag(CPicText::kRenderAsHTML, on);
    StoreDefaultSettings();
    RestoreActiveText();
}

// Despite the name, on means that the text can be selected: on gives disableSelect 0 and
// selectable 1.
void PITextModel::OnDisableSelect(bool on)
{
    PreserveActiveText();
    disableSelect = on ? 0 : 1;
    selectable = on ? 1 : 0;
    // The same choice of bit as in ReadOne. If the other bit were set, the next read of the text
    // would not show the change.
    if (editable != 0)
        SetEditTextFlag(CPicText::kNotSelectable, disableSelect != 0);
    else
        SetEditTextFlag(CPicText::kSelectableStatic, selectable != 0);
    StoreDefaultSettings();
    RestoreActiveText();
}

void PITextModel::OnTextType(int type)
{
    PreserveActiveText();
    textTypeChanged = true;
    textType = type;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    // A type outside 0 to 2, such as -1 for mixed, changes no text and has no name in the table.
    // Only the model and the stored defaults take it.
    if (page && type >= 0 && type <= 2) {
        TransactionDescriptor descriptor(kEditTextProperty);
        descriptor.SetArguments(2, text_getPropertyName(1), ValueName(JSObjText::text_textTypeStringArray, type));
        // Brings editable and readOnly into line with the new type before the step changes the
        // text.
        FlagsFromTextType();
        // Run for types 1 and 2 only: a field is put back to orientation 0. The flow is kept, but
        // a mixed -1 is stored as 0 because the preference needs a definite value. OnOrientation
        // then applies both to the texts.
        auto resetOrientation = [&] {
            orientation = 0;
            KSPreferences::WriteProfileInt(kParagraphPanel, u"Text Orientation", 0);
            KSPreferences::WriteProfileInt(kParagraphPanel, u"Text Flow", flow < 0 ? 0 : flow);
            OnOrientation();
        };
        // The limit is held in the model, the texts and the tool, and all three are cleared
        // together. Types 0 and 1 use this; type 2 keeps its limit.
        auto noLimit = [&] {
            maxLength = 0;
            view->SetMaxLength(0);
            if (CTextTool* tool = TextTool())
                tool->SetMaxLength(0);
        };
        // All the flag and style changes below share one step, so a single undo brings back the
        // former type with its orientation, limit and link.
        ModelStep(HasTargets(), page, descriptor, [&] {
            switch (type) {
            case 0:
                SetEditTextFlag(CPicText::kEditable, false);
                SetEditTextFlag(CPicText::kReadOnly, false);
                // For static text the user's choice moves to kSelectableStatic, while
                // kNotSelectable is set whatever the choice was.
                SetEditTextFlag(CPicText::kNotSelectable, true);
                SetEditTextFlag(CPicText::kSelectableStatic, disableSelect == 0);
                SetEditTextFlag(CPicText::kRenderAsHTML, false);
                SetEditTextFlag(CPicText::kPassword, false);
                if (CTextTool* tool = TextTool())
                    tool->SetFieldText(false);
                noLimit();
                break;
            case 1:
                resetOrientation();
                SetEditTextFlag(CPicText::kEditable, true);
                SetEditTextFlag(CPicText::kReadOnly, true);
                // Here the choice moves back to the field's bit: disableSelect 1 sets
                // kNotSelectable, and the static bit is cleared.
                SetEditTextFlag(CPicText::kNotSelectable, disableSelect == 1);
                SetEditTextFlag(CPicText::kSelectableStatic, false);
                SetEditTextFlag(CPicText::kPassword, false);
                if (CTextTool* tool = TextTool())
                    tool->SetFieldText(true);
                noLimit();
                SetCharPosNormal();
                break;
            default:
                resetOrientation();
                SetEditTextFlag(CPicText::kEditable, true);
                SetEditTextFlag(CPicText::kReadOnly, false);
                // Type 2 is made selectable whatever was chosen before; disableSelect is not
                // consulted.
                SetEditTextFlag(CPicText::kNotSelectable, false);
                SetEditTextFlag(CPicText::kSelectableStatic, false);
                if (CTextTool* tool = TextTool())
                    tool->SetFieldText(true);
                SetCharPosNormal();
                SetURLOff();
                break;
            }
        });
        // The type and its flags are set once more after the step, because StoreDefaultSettings
        // below saves them from the model.
        textType = type;
        FlagsFromTextType();
        if (CPicText* edited = EditedText(view))
            edited->Invalidate(1);
        view->InvalidateDocRect(nullptr, false, false);
    }
    StoreDefaultSettings();
    RestoreActiveText();
}

void PITextModel::OnLineType(int type)
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    // Without a page even the model's lineType stays unchanged, unlike OnTextType, which still
    // records its choice.
    if (!page)
        return;
    lineType = type;
    PreserveActiveText();
    switch (type) {
    case 0:
        multiline = 0;
        password = 0;
        break;
    case 3:
        multiline = 0;
        password = 1;
        break;
    case 1:
    case 2:
        multiline = 1;
        password = 0;
        break;
    default:
        multiline = -1;
        password = -1;
        break;
    }
    // Keeps the index within the names used for the history. Other values only mark multiline and
    // password as mixed.
    if (type >= 0 && type <= 3) {
        TransactionDescriptor descriptor(kEditTextProperty);
        descriptor.SetArguments(2, text_getPropertyName(7), ValueName(JSObjText::text_lineTypeStringArray, type));
        ModelStep(HasTargets(), page, descriptor, [&] {
            SetEditTextFlag(CPicText::kPassword, type == 3);
            SetEditTextFlag(CPicText::kMultiline, type == 1 || type == 2);
            const int wrap = type == 1 ? 1 : 0;
            // Only type 1 wraps, and the flag is written only on a change. Going from type 1 to 2
            // clears it; a mixed wordWrap of -1 differs from both 0 and 1, so it is settled for
            // all texts.
            if (wrap != wordWrap) {
                wordWrap = wrap;
                SetEditTextFlag(CPicText::kWordWrap, wrap != 0);
            }
        });
    }
    RestoreActiveText();
    StoreDefaultSettings();
}

void PITextModel::ApplyFontStyle(CTextStyle& style, bool live, int mask)
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    // Static text, or a font that is not generic, needs the style alone. A mixed textType of -1
    // goes on to the longer path, as types 1 and 2 do.
    if (textType == 0 || !style.IsGenericFont() || !view) {
        ApplyStyle(style, mask, live, true);
        return;
    }
    CDocumentPage* page = view->GetPage();
    if (!page)
        return;
    TransactionDescriptor descriptor(kEditApplyFont);
    descriptor.SetArguments(1, style.GetFontName());
    // A generic font in a field is used as a device font, so the embedding settings are emptied in
    // the same step as the font. One undo then restores font, flag and character ranges together.
    ModelStep(HasTargets(), page, descriptor, [&] {
        ApplyStyle(style, mask, live, true);
        SetEditTextFlag(CPicText::kDeviceFonts, true);
        view->SetIncludedChars(CString());
        view->SetUniGlyphRanges(CString(), false);
        SetEditTextFlag(CPicText::kEmbedSubset, false);
    });
}

// Decides whether a change is recorded as an undo step or concerns new text alone.
bool PITextModel::HasTargets() const
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    return view && (EditedText(view) || !SelectedTexts(*view).empty());
}

bool PITextModel::CheckPlayerVersion() const { return VArovezu::DodidovEnabledForCurrentPlayer(); }

void PITextModel::OnAntiAlias(int choice)
{
    antiAliasApplied = false;
    int mode = 0;
    // Only the choices 0 to 4 can lead to a change. Choice 3 without a suitable player and choice
    // 4 withdraw this below; the model is still read again at the end.
    bool apply = choice >= 0 && choice <= 4;
    switch (choice) {
    case 0:
        useDeviceFonts = 1;
        smallText = false;
        break;
    case 1:
        useDeviceFonts = 0;
        antiAliasApplied = true;
        smallText = true;
        break;
    case 2:
        useDeviceFonts = 0;
        antiAliasApplied = true;
        smallText = false;
        break;
    case 3:
        if (!CheckPlayerVersion()) {
            apply = false;
            break;
        }
        useDeviceFonts = 0;
        antiAliasApplied = true;
        smallText = false;
        mode = 1;
        break;
    case 4:
        apply = false;
        if (!CheckPlayerVersion())
            break;
        // The time is taken after the dialog call returns, so a repeated choice within a second of
        // that does not open it again. antiAliasApplied is set even when the dialog was held back.
        if (std::chrono::steady_clock::now() - lastCustomAntiAliasTime > std::chrono::seconds(1)) {
            if (CustomDialog())
                CustomDialog()(GetManager() ? GetSketchView() : nullptr, *this);
            lastCustomAntiAliasTime = std::chrono::steady_clock::now();
        }
        antiAliasApplied = true;
        break;
    default:
        break;
    }
    if (apply) {
        KSPreferences::WriteProfileInt(kOptionsPanel, u"Use Device Fonts", choice == 0 ? 1 : 0);
        KSPreferences::WriteProfileInt(kTextFontPanelSection, u"Small Text", smallText ? 1 : 0);
        KSPreferences::WriteProfileInt(kTextFontPanelSection, u"Anti-Aliasing Mode", mode);
        CSketchView* view = GetManager() ? GetSketchView() : nullptr;
        if (CDocumentPage* page = view ? view->GetPage() : nullptr) {
            CTextStyle style;
            style.SetDefault(true);
            style.aliasText = smallText ? 1 : 0;
            style.antiAlias.mode = static_cast<uint8_t>(mode);
            antiAliasParms.mode = static_cast<uint8_t>(mode);
            // Entry 0 of the names stands for device fonts, so the modes of the style start at 1:
            // a mode of 2 from GetAntiAliasMode uses entry 3.
            const int name = useDeviceFonts ? 0 : style.GetAntiAliasMode() + 1;
            TransactionDescriptor descriptor(kEditRenderingMode);
            descriptor.SetArguments(1, ValueName(JSObjText::text_fontRenderingModeStringArray, name));
            ModelStep(HasTargets(), page, descriptor, [&] {
                ApplyStyle(style, CTextStyle::kAliasText | CTextStyle::kAntiAlias, false, true);
                SetEditTextFlag(CPicText::kDeviceFonts, useDeviceFonts != 0);
                // As in ApplyFontStyle, a field drawn with device fonts gets its embedded
                // characters and ranges emptied. Static text is left out.
                if (textType != 0 && useDeviceFonts) {
                    view->SetIncludedChars(CString());
                    view->SetUniGlyphRanges(CString(), false);
                    SetEditTextFlag(CPicText::kEmbedSubset, false);
                }
            });
        }
    }
    // Reads the record anew whatever the choice led to, so a refused choice does not stay visible
    // in the model.
    InitSettingsFromCurrentSelection();
}

void PITextModel::OnInstanceNameChange(const CString& name)
{
    // The model takes the name even without a page; the step below then simply does not happen.
    SetInstanceName(name);
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    TransactionDescriptor descriptor(kEditInstanceName);
    descriptor.SetArguments(1, name);
    TryAsUndoStep(page, descriptor, [&] {
        if (CPicObj* object = GetSelectedObj())
            if (auto* text = dynamic_cast<CPicText*>(object))
                text->SetInstanceName(name);
    }, kNewStep);
}

void PITextModel::ApplyInstanceNameChanges(const CString& name)
{
    // With none or several objects selected the given name is not used, and the panel shows the
    // localized placeholder instead. A single screen object leaves both the name and the model as
    // they are.
    if (SelectionCount() == 1) {
        CPicObj* object = GetSelectedObj();
        if (object && !object->IsScreenObj())
            OnInstanceNameChange(name);
        return;
    }
    SetInstanceName(CString(LoadLocalizedText("$$$/private/IDS_NO_DESCRIPTION=---").c_str()));
}

// ----- Style operations

void PITextModel::OnAlignment()
{
    CTextStyle style;
    style.SetDefault(true);
    // Limits the value to 0 to 3. A mixed alignment of -1 is therefore applied as 0.
    style.alignment = static_cast<uint8_t>(std::clamp(alignment, 0, 3));
    ApplyStyle(style, CTextStyle::kAlignment, false, true);
}

void PITextModel::OnRotation(bool on)
{
    rotation = on ? 1 : 0;
    CTextStyle style;
    style.SetDefault(true);
    style.rotation = on ? 1 : 0;
    ApplyStyle(style, CTextStyle::kRotation, false, true);
}

void PITextModel::OnSubscript(bool on)
{
    // Subscript is 2 and superscript 1 in the same field, so each replaces the other, and
    // switching either off returns to 0.
    charPosition = on ? 2 : 0;
    CTextStyle style;
    style.SetDefault(true);
    style.characterPosition = static_cast<uint8_t>(charPosition);
    ApplyStyle(style, CTextStyle::kCharacterPosition, false, true);
}

void PITextModel::OnSuperscript(bool on)
{
    charPosition = on ? 1 : 0;
    CTextStyle style;
    style.SetDefault(true);
    style.characterPosition = static_cast<uint8_t>(charPosition);
    ApplyStyle(style, CTextStyle::kCharacterPosition, false, true);
}

void PITextModel::OnAutoKern(bool on)
{
    autoKern = on;
    KSPreferences::WriteProfileInt(kTextFontPanelSection, u"Auto Kern", on ? 1 : 0);
    CTextStyle style;
    style.SetDefault(true);
    style.autoKern = on ? 1 : 0;
    ApplyStyle(style, CTextStyle::kKerning, false, true);
}

// The model keeps the size as given while the text gets whole twips: 12.34 points is 246.8, cut to
// 246. Negative sizes become 0, and the 16-bit field ends at 65535 twips, or 3276.75 points. A
// non-finite size is refused before anything changes.
bool PITextModel::ApplyPointSize(double points, bool live, bool keepTyping)
{
    if (!std::isfinite(points))
        return false;
    pointSize = points;
    CTextStyle style;
    style.SetDefault(true);
    style.size = static_cast<uint16_t>(std::clamp(std::trunc(points * 20), 0.0, 65535.0));
    ApplyStyle(style, static_cast<int>(CTextStyle::kSize | (live ? kLiveBit : 0)), live, keepTyping);
    return true;
}

// Takes twips and not points, so no factor is applied here. The model keeps the limited 16-bit
// value, the same one the text gets.
bool PITextModel::ApplyCharSpace(double twips, bool live, bool keepTyping)
{
    if (!std::isfinite(twips))
        return false;
    letterSpacing = ToShort(twips);
    CTextStyle style;
    style.SetDefault(true);
    style.letterSpacing = letterSpacing;
    ApplyStyle(style, static_cast<int>(CTextStyle::kLetterSpacing | (live ? kLiveBit : 0)), live, keepTyping);
    return true;
}

// Shared by line spacing, indent and both margins. The value times the unit's factor is cut to 16
// bits, so a line spacing of 3 points with factor 20 gives 60. That one number goes to the model
// field, the style member and the preference, so field, member, mask and key must all name the
// same attribute.
bool PITextModel::ApplyLength(double value, double twipsPerUnit, int& field, int mask, bool live, const char16_t* key,
                              int16_t CTextStyle::*member)
{
    if (!std::isfinite(value))
        return false;
    field = ToShort(value * twipsPerUnit);
    CTextStyle style;
    style.SetDefault(true);
    style.*member = static_cast<int16_t>(field);
    ApplyStyle(style, static_cast<int>(static_cast<uint32_t>(mask) | (live ? kLiveBit : 0)), live, true);
    KSPreferences::WriteProfileInt(kParagraphPanel, key, field);
    return true;
}

bool PITextModel::SetLinespacing(double points, bool live)
{
    // Line spacing is always given in points, so the factor is fixed at 20; indent and margins
    // follow the ruler unit of the document.
    return ApplyLength(points, 20, lineSpacing, CTextStyle::kLineSpacing, live, u"Line Spacing",
                       &CTextStyle::lineSpacing);
}

bool PITextModel::SetIndentation(double value, bool live)
{
    return ApplyLength(value, TwipsPerUnit(RulerUnitCode()), indent, CTextStyle::kIndent, live, u"Indent",
                       &CTextStyle::indent);
}

bool PITextModel::SetLeftMargin(double value, bool live)
{
    return ApplyLength(value, TwipsPerUnit(RulerUnitCode()), leftMargin, CTextStyle::kLeftMargin, live,
                       u"Left Margin", &CTextStyle::leftMargin);
}

bool PITextModel::SetRightMargin(double value, bool live)
{
    return ApplyLength(value, TwipsPerUnit(RulerUnitCode()), rightMargin, CTextStyle::kRightMargin, live,
                       u"Right Margin", &CTextStyle::rightMargin);
}

void PITextModel::OnTarget(const CString& value)
{
    target = value;
    mixedTarget = false;
    KSPreferences::WriteProfileString(kTextFontPanelSection, u"Target", value.Str().c_str());
    CTextStyle style;
    style.SetDefault(true);
    // The text gets at most 63 units of the target, while the model and the preference keep the
    // full value.
    style.target = Truncated(value, 63);
    ApplyStyle(style, CTextStyle::kTarget, false, true);
}

void PITextModel::OnTextLink(const CString& url)
{
    link = url;
    CTextStyle style;
    style.SetDefault(true);
    // The model keeps the whole link; the text gets 127 units below player 8 and 1023 from there
    // on.
    style.url = Truncated(url, TargetPlayerVersion() < 8 ? 127 : 1023);
    ApplyStyle(style, CTextStyle::kURL, false, true);
}

// Without a view or document the code is 0, and TwipsPerUnit still turns that into a factor, so
// the length setters work without a document.
int PITextModel::RulerUnitCode() const
{
    CSketchView* view = ::GetActiveSketchView();
    if (!view && GetManager())
        view = GetSketchView();
    CSketchDoc* document = view ? view->GetDocument() : nullptr;
    return document ? StageOf(*document).GetRulerUnits() : 0;
}

int PITextModel::TwipsPerUnit(int unitCode) { return UnitFactor(unitCode); }

// ----- Live drags

CDocumentPage* PITextModel::LivePage() const
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    return view ? view->GetPage() : nullptr;
}

// Called for each movement of a drag. The caller sets desiredEditType, and desiredTextAttr for
// text attributes, beforehand. The first call opens a transaction that stays open until
// FinishLiveDrag, so all the steps of the drag are undone together.
void PITextModel::DoLiveDrag(double value)
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page || !std::isfinite(value))
        return;
    if (!liveDragActive) {
        liveDragActive = true;
        // Asked once at the start of the drag. If the view refuses, the later calls change nothing
        // and the text takes only the final value in FinishLiveDrag.
        liveDragEnabled = view->CanDoHotTextLiveDragForTextPI();
        ks::Cursor::SuppressBusy();
        m_cursorSuppressed = true;
        // Remembered so that the transaction is closed on the page that opened it, even if the
        // view shows another one by then.
        m_livePage = page;
        page->BeginTransaction(kNewStep, TransactionDescriptor(desiredEditType));
        view->ClearMarked();
    }
    if (!liveDragEnabled)
        return;
    // The unit of value depends on the attribute: twips for letter spacing, ruler units for indent
    // and margins, points for line spacing and font size.
    if (desiredEditType == kEditTextAttribute) {
        switch (desiredTextAttr) {
        case kAttrLetterSpacing:
            ApplyCharSpace(value, true, true);
            break;
        case kAttrIndent:
            SetIndentation(value, true);
            break;
        case kAttrLeftMargin:
            SetLeftMargin(value, true);
            break;
        case kAttrRightMargin:
            SetRightMargin(value, true);
            break;
        case kAttrLineSpacing:
            SetLinespacing(value, true);
            break;
        default:
            break;
        }
    } else if (desiredEditType == kEditFontSize) {
        ApplyPointSize(value, true, true);
    }
    // Content and stage are brought up to date at each step, so the change shows while the drag is
    // still going on.
    if (CPicPage* content = page->GetContent())
        content->CalcUpdate(nullptr);
    if (IStagePlayer* player = view->GetStagePlayer(false))
        player->ForceRefresh(false);
}

void PITextModel::FinishLiveDrag(double value)
{
    // A call without a running drag does nothing, so ending twice cannot close the transaction a
    // second time.
    if (!liveDragActive)
        return;
    liveDragActive = false;
    liveDragEnabled = true;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    // The final value is applied only if the view still shows the page of the drag and the number
    // is finite. Otherwise no final change is made, but the clean-up below still runs.
    if (view && view->GetPage() == m_livePage && std::isfinite(value)) {
        if (desiredEditType == kEditTextAttribute) {
            switch (desiredTextAttr) {
            case kAttrLetterSpacing:
                ApplyCharSpace(value, false, true);
                break;
            case kAttrIndent:
                SetIndentation(value, false);
                break;
            case kAttrLeftMargin:
                SetLeftMargin(value, false);
                break;
            case kAttrRightMargin:
                SetRightMargin(value, false);
                break;
            case kAttrLineSpacing:
                SetLinespacing(value, false);
                break;
            default:
                break;
            }
        } else if (desiredEditType == kEditFontSize) {
            ApplyPointSize(value, false, true);
        }
    }
    // Independent of the test above: a transaction left open would take in the edits that follow.
    if (m_livePage)
        m_livePage->EndTransaction(-1);
    m_livePage = nullptr;
    // Must come after the final value is applied, as it sets desiredEditType back to 1 and the
    // choice above depends on that member.
    EndDesiredDescriptor();
    // Matches the SuppressBusy of the first drag step; the member makes sure it is undone once.
    if (m_cursorSuppressed)
        ks::Cursor::RestoreBusy();
    m_cursorSuppressed = false;
}

// The transaction began with a descriptor that had only its type, as the final value was not known
// yet. This fills in the arguments from the model once the drag is over. A desiredEditType of 1
// means that no drag edit is pending.
void PITextModel::EndDesiredDescriptor()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (desiredEditType != 1 && doc) {
        if (auto* step = const_cast<TransactionDescriptor*>(doc->GetNextRepeatDescriptorForType(desiredEditType))) {
            if (desiredEditType == kEditTextAttribute) {
                const CString name = desiredTextAttr < 0 ? CString() : textAttrs_getPropertyName(desiredTextAttr);
                int twips = 0;
                switch (desiredTextAttr) {
                case kAttrLetterSpacing:
                    twips = letterSpacing;
                    break;
                case kAttrIndent:
                    twips = indent;
                    break;
                case kAttrLeftMargin:
                    twips = leftMargin;
                    break;
                case kAttrRightMargin:
                    twips = rightMargin;
                    break;
                case kAttrLineSpacing:
                    twips = lineSpacing;
                    break;
                default:
                    break;
                }
                // Takes the twips the model now holds, which are already cut and limited, so the
                // arguments match what was applied.
                step->SetArguments(2, name, twips);
            } else if (desiredEditType == kEditFontSize) {
                // Converted to twips as in ApplyPointSize: 12.5 points is given as 250.
                step->SetArguments(1, static_cast<int>(std::trunc(pointSize * 20)));
            }
        }
        // The history shows the final value.
        ksadocmodel::messaging::GetTransactionDescriptorUpdatedMessageBroadcaster().BroadcastMessage({});
    }
    // Done even without a document or descriptor, so the type of this drag is not carried over to
    // the next one.
    desiredEditType = 1;
}

} // namespace tarvel
