// The classic text element of the document folder: the field's attributes,
// its runs of characters with their attributes, filters and persistent
// data; and the reading side the folder's reader calls per element.
#include <algorithm>
#include <cmath>
#include <string>

#include "Geometry/GraphicEffectList.h"
#include "mivrel/Collections.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicTextXKS.h"
#include "ObjectStore/PicText_p.h"
#include "ObjectStore/TextStyle_p.h"
#include "XKS/XKSAttributeRecords.h"
#include "XKS/XKSConversions.h"
#include "XKS/XKSHandler.h"
#include "wadrel/QELTError.h"

using namespace pictext_detail;

namespace {

// Property numbers handed to the handler through Property(). Each startProperty must be matched by
// an endProperty with the same number, and they nest: the runs property encloses, for each run, a
// characters property followed by an attributes property.
constexpr int kPropertyRunCharacters = 4;
constexpr int kPropertyFilters = 15;
constexpr int kPropertyRunAttributes = 39;
constexpr int kPropertyRuns = 40;

wadr::CXKSPropertyType Property(int id)
{
    return static_cast<wadr::CXKSPropertyType>(id);
}

// Run alignment in the folder's numbering: 0 left, 1 centre, 2 right,
// 3 justify.
wadr::CWDTextAlign FolderAlignment(int alignment)
{
    // The style's own codes differ from the folder's in one pair: 1 and 2 trade places, so a
    // style's 1 is written as 2 (right) and its 2 as 1 (centre). Any other value than 1, 2 or 3 is
    // written as left.
    switch (alignment) {
    case 1:
        return wadr::CWDTextAlign(2);
    case 2:
        return wadr::CWDTextAlign(1);
    case 3:
        return wadr::CWDTextAlign(3);
    default:
        return wadr::CWDTextAlign(0);
    }
}

// Points (as read) to twips, truncated toward zero and held in 16 bits.
int16_t PointsToTwips16(double points)
{
    // Twenty twips to the point: 12.34 points give 246.8, kept as 246, and -0.99 gives -19.8, kept
    // as -19.
    const double twips = std::trunc(points * 20.0);
    // Only NaN differs from itself. It has to be caught here because clamp would let it through
    // and converting it to an integer is undefined. Infinities need no such test, since clamp
    // brings them to a limit.
    if (!(twips == twips))
        return 0;
    // Clamped while still a double, so 2000 points (40000 twips) become 32767 instead of an
    // out-of-range conversion.
    return static_cast<int16_t>(std::clamp(twips, -32768.0, 32767.0));
}

CString Cut(const CString& text, int length)
{
    return text.GetLength() > length ? text.Left(length) : text;
}

} // namespace

// ---------------------------------------------------------------------------
// Writing

void CPicText::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile*, int)
{
    WriteXKSText(handler);
}

// Writes the whole element in a fixed order: start tag by text type, matrix, transformation point,
// runs, filters, persistent data, end tag. A failure thrown at any step leaves the rest unwritten
// and comes back as false; a null handler gives false before anything is written.
bool CPicText::WriteXKSText(wadr::IXKSHandler* handler)
{
    if (!handler)
        return false;
    try {
        std::string name;
        if (CanHaveInstanceName())
            name = GetInstanceName().ToUtf8();
        wadr::CXKAccessAttribGroup access;
        CAccessibleInfo::WriteXKS(&access);

        const bool editable = IsEditable();
        const bool selectable = (editFlags & kNotSelectable) == 0;
        const bool html = (editFlags & kRenderAsHTML) != 0;
        const bool border = (editFlags & kBorder) != 0;
        const std::string variableName = variable.ToUtf8();
        const std::string id = stringId.ToUtf8();

        // The frame is made valid on a copy, so saving does not alter frameRect itself.
        SRECT frame = frameRect;
        MakeFrameRectValid(frame);
        wadr::CXKSDOMTextAbstract text;
        text.m_top = wadr::CKSReal(frame.ymin / 20.0);
        text.m_left = wadr::CKSReal(frame.xmin / 20.0);
        // Twips to pixels, 20 to one: xmin 40 and xmax 2040 give left 2 and width 100. The
        // subtraction is done in double so that edges far apart cannot overflow an integer.
        text.m_width = wadr::CKSReal((double(frame.xmax) - frame.xmin) / 20.0);
        text.m_height = wadr::CKSReal((double(frame.ymax) - frame.ymin) / 20.0);
        text.m_autoExpand = autoExpand;
        // The rendering mode belongs to the field but is stored per style, so the first
        // character's style speaks for all the text. A field without characters has no such style
        // and falls back on the flags and zeros.
        const CTextStyle* first = nGlyphs > 0 ? &StyleOf(0) : nullptr;
        // Precedence matters: a style's anti-alias mode wins over the device fonts flag, which
        // wins over aliased text. Style mode 2 is written as 4 and any other nonzero mode as 3;
        // with none of these the value stays 2. ReadXKS2 turns the same numbers back into style
        // fields.
        int mode = 2;
        if (first && first->antiAlias.mode != 0)
            mode = first->antiAlias.mode == 2 ? 4 : 3;
        else if (editFlags & kDeviceFonts)
            mode = 0;
        else if (first && first->aliasText)
            mode = 1;
        text.m_fontRenderingMode = mode;
        text.m_antiAliasSharpness = wadr::CKSReal(first ? first->antiAlias.sharpness : 0.0);
        text.m_antiAliasThickness = wadr::CKSReal(first ? first->antiAlias.thickness : 0.0);
        // The strings behind name and id are locals of this block because c_str() points into
        // them; they have to live until the start call below has used the structure.
        text.m_element.m_name = name.c_str();
        WriteXKSFlags(text.m_element);
        text.m_stringId = id.c_str();
        text.m_flag = (editFlags & kEmbedSubset) != 0;

        // Taken once and used again at the end, so that the end tag is chosen by the same value as
        // the start tag.
        const int type = GetTextType();
        const auto lineType = wadr::CXKSDynamicOrInputTextAttrsLineType(GetLineType());
        if (type == textInput)
            CheckXKSResult(handler->startDOMInputText(text, access, maxLength, ScrollingMode(), border,
                                                      variableName.c_str(), html, lineType));
        else if (type == textDynamic)
            CheckXKSResult(handler->startDOMDynamicText(text, access, selectable, ScrollingMode(), border,
                                                        variableName.c_str(), html, lineType));
        else
            CheckXKSResult(handler->startDOMStaticText(
                text, access, wadr::CXKSDOMStaticTextOrientation(GetTextOrientation()),
                (editFlags & kSelectableStatic) != 0));
        (void)editable;

        CheckXKSResult(WriteXKSMatrix(handler));
        CheckXKSResult(WriteXKSTransformationPoint(handler));
        CheckXKSResult(WriteXKSTextRuns(handler));

        // A copy to the clipboard of a motion tween's target takes the
        // tween's filters at the playhead.
        const CObList* filters = GetFilters();
        // Stays null unless this is a clipboard copy of a motion object and the lookup succeeds;
        // only then does the tween's list replace the element's own. A replacement that is null or
        // empty means no filters are written, not a return to the element's own.
        CObList* tweenFilters = nullptr;
        if (g_writingClipboardCopy && BelongsToMotionObject() &&
            GetMotionObjGraphicEffectsList(tweenFilters, 0, true))
            filters = tweenFilters;
        if (filters && !filters->IsEmpty()) {
            CheckXKSResult(handler->startProperty(Property(kPropertyFilters)));
            for (POSITION pos = filters->GetHeadPosition(); pos;) {
                // Null entries in the list are skipped. An effect that cannot be written throws,
                // and the catch below turns that into a failed save of the whole element.
                auto* effect = static_cast<CGraphicEffect*>(filters->GetNext(pos));
                if (effect && !WriteXKSGraphicEffect(handler, effect))
                    throw 1;
            }
            CheckXKSResult(handler->endProperty(Property(kPropertyFilters)));
        }
        if (m_persistentData && !m_persistentData->WriteXKS(handler))
            throw 1;

        if (type == textInput)
            CheckXKSResult(handler->endDOMInputText());
        else if (type == textDynamic)
            CheckXKSResult(handler->endDOMDynamicText());
        else
            CheckXKSResult(handler->endDOMStaticText());
        // Cleared only once the end tag has gone through, so a failed write leaves the mark as it
        // was.
        convertedFromRichText = 0;
    } catch (...) {
        return false;
    }
    return true;
}

// Writes the characters as runs, each with its full set of attributes. Text that holds only its
// final carriage return still gets the runs property, with nothing in it. The value returned is
// the result of the last handler call.
xqelt::QELTError* CPicText::WriteXKSTextRuns(wadr::IXKSHandler* handler)
{
    xqelt::QELTError* last = handler->startProperty(Property(kPropertyRuns));
    CheckXKSResult(last);
    // Runs of equal style index; the final carriage return is not written.
    const int end = std::max(0, nGlyphs - 1);
    int i = 0;
    while (i < end) {
        // A run is a stretch of neighbours sharing a style index. Indices 0 0 1 1 0 before the
        // final return give three runs, [0,2), [2,4) and [4,5): the later 0 is not joined to the
        // first. Styles are compared by index, not by content.
        const int index = glyphs[size_t(i)].styleIndex;
        int j = i + 1;
        while (j < end && glyphs[size_t(j)].styleIndex == index)
            ++j;
        // The run's UTF-16 units are gathered before conversion, so a surrogate pair inside the
        // run is converted to UTF-8 as one character.
        std::u16string units;
        units.reserve(size_t(j - i));
        for (int k = i; k < j; ++k)
            units.push_back(char16_t(glyphs[size_t(k)].ch));
        const std::string chars = CString(units.c_str()).ToUtf8();
        const CTextStyle& style = styles[size_t(index)];
        // With no font key the bold and italic flags hold 0 after reading, so what was asked for
        // is written from the requested flags. With a key, the flags written are those the style
        // adds to its face.
        const bool installed = style.fontKey != 0;
        const std::string face = style.GetFontName().ToUtf8();
        const std::string target = style.target.ToUtf8();
        const std::string url = style.url.ToUtf8();
        wadr::CKSColor colour;
        wadr::CKSReal alpha;
        ConvertSRGBtoXKSColor(style.color, colour, alpha);

        CheckXKSResult(last = handler->startDOMTextRun());
        CheckXKSResult(last = handler->startProperty(Property(kPropertyRunCharacters)));
        CheckXKSResult(last = handler->appendText(chars.c_str(), -1));
        CheckXKSResult(last = handler->endProperty(Property(kPropertyRunCharacters)));
        CheckXKSResult(last = handler->startProperty(Property(kPropertyRunAttributes)));
        // Lengths go from twips back to points, so a size of 240 is written as 12. A character
        // position above 2 is written as 0.
        CheckXKSResult(last = handler->addDOMTextAttrs(
                           style.aliasText != 0, FolderAlignment(style.alignment), style.autoKern != 0,
                           (installed ? style.bold : style.requestedBold) != 0,
                           wadr::CXKDOMTextCharPosition(style.characterPosition > 2 ? 0 : style.characterPosition),
                           face.c_str(), colour, alpha, wadr::CKSReal(style.indent / 20.0),
                           (installed ? style.italic : style.requestedItalic) != 0,
                           wadr::CKSReal(style.leftMargin / 20.0), wadr::CKSReal(style.letterSpacing / 20.0),
                           wadr::CKSReal(style.lineSpacing / 20.0), wadr::CKSReal(style.rightMargin / 20.0),
                           wadr::CKSReal(style.size / 20.0), style.bitmapSize, target.c_str(), url.c_str(),
                           style.rotation != 0, style.legacyLineSpacing != 0));
        CheckXKSResult(last = handler->endProperty(Property(kPropertyRunAttributes)));
        CheckXKSResult(last = handler->endDOMTextRun());
        i = j;
    }
    CheckXKSResult(last = handler->endProperty(Property(kPropertyRuns)));
    return last;
}

// ---------------------------------------------------------------------------
// Reading

void CPicText::SetFrameFromXKS(const wadr::CXKSDOMTextAbstract& text)
{
    // The edges are formed in pixels and converted each on its own.
    const double left = text.m_left.toDouble(), top = text.m_top.toDouble();
    // Right and bottom are converted from the sum of position and size, so the rounding of the
    // left or top edge is not added to that of the width or height.
    SRECT r;
    r.xmin = XKSUtilities::PixelToTwipsRounded(left);
    r.ymin = XKSUtilities::PixelToTwipsRounded(top);
    r.xmax = XKSUtilities::PixelToTwipsRounded(left + text.m_width.toDouble());
    r.ymax = XKSUtilities::PixelToTwipsRounded(top + text.m_height.toDouble());
    MakeStoredFrameRectValid(r);
    frameRect = r;
    // Taken from the frame after it was made valid, 40 twips (two pixels) wider on each side.
    // SRECT lists both x edges before both y edges.
    visibleBounds = SRECT{r.xmin - 40, r.xmax + 40, r.ymin - 40, r.ymax + 40};
    // The range is wide enough to cover the text whatever its length, since a new frame concerns
    // all of it.
    InvalChars(0, 0xffff);
}

bool CPicText::ReadXKSStaticText(const wadr::CXKSDOMTextAbstract& text, int, const wadr::CXKAccessAttribGroup& access,
                                 bool selectable)
{
    // Assigned, not added to, so flags from before are dropped. It must therefore run before
    // ReadXKS2, which may add kDeviceFonts. The frame is not read here; ReadXKS3 sets it.
    editFlags = (text.m_flag ? kEmbedSubset : 0u) | (text.m_fontRenderingMode == 0 ? kDeviceFonts : 0u) |
                (selectable ? kSelectableStatic : 0u);
    // A missing or empty name leaves instanceName as it is; the string id below is treated the
    // same way.
    if (text.m_element.m_name && *text.m_element.m_name && CanHaveInstanceName())
        instanceName = CString::FromUtf8(text.m_element.m_name);
    ReadXKSFlags(text.m_element);
    CAccessibleInfo::ReadXKS(&access);
    autoExpand = text.m_autoExpand;
    if (text.m_stringId && *text.m_stringId)
        stringId = CString::FromUtf8(text.m_stringId);
    return true;
}

bool CPicText::ReadXKSDynamicText(const wadr::CXKSDOMTextAbstract& text, bool selectable, bool scrollable,
                                  bool border, const char* variableName, bool renderAsHTML, int lineType,
                                  const wadr::CXKAccessAttribGroup& access)
{
    // Dynamic text is an editable field that is also read-only; input text lacks kReadOnly.
    // Selection is kept as its negative, so a selectable field sets no bit. The flags must be
    // assigned before the common part, which only adds to them.
    editFlags = kEditable | kReadOnly | (text.m_flag ? kEmbedSubset : 0u) | (selectable ? 0u : kNotSelectable);
    ReadXKSFlags(text.m_element);
    ReadXKSCommonToInputAndDynamicText(text, scrollable, border, variableName, renderAsHTML, lineType);
    CAccessibleInfo::ReadXKS(&access);
    return true;
}

bool CPicText::ReadXKSInputText(const wadr::CXKSDOMTextAbstract& text, unsigned maxCharacters, bool scrollable,
                                bool border, const char* variableName, bool renderAsHTML, int lineType,
                                const wadr::CXKAccessAttribGroup& access)
{
    editFlags = kEditable | (text.m_flag ? kEmbedSubset : 0u);
    // Limited before narrowing to 16 bits: 70000 becomes 65535, where a bare cast would give 4464.
    maxLength = static_cast<uint16_t>(std::min<unsigned>(maxCharacters, 0xFFFF));
    ReadXKSFlags(text.m_element);
    ReadXKSCommonToInputAndDynamicText(text, scrollable, border, variableName, renderAsHTML, lineType);
    CAccessibleInfo::ReadXKS(&access);
    return true;
}

void CPicText::ReadXKSCommonToInputAndDynamicText(const wadr::CXKSDOMTextAbstract& text, bool scrollable,
                                                  bool border, const char*, bool renderAsHTML, int lineType)
{
    if (text.m_element.m_name && *text.m_element.m_name && CanHaveInstanceName())
        instanceName = CString::FromUtf8(text.m_element.m_name);
    if (border)
        editFlags |= kBorder;
    if (renderAsHTML)
        editFlags |= kRenderAsHTML;
    // 3 is a password field, 2 several lines without wrapping, 1 several lines with word wrap. Any
    // other value adds no flag.
    if (lineType == 3)
        editFlags |= kPassword;
    else if (lineType == 2)
        editFlags |= kMultiline;
    else if (lineType == 1)
        editFlags |= kMultiline | kWordWrap;
    // The parameter hides the member of the same name, hence this->.
    this->scrollable = scrollable ? 1 : 0;
    autoExpand = text.m_autoExpand;
    if (text.m_stringId && *text.m_stringId)
        stringId = CString::FromUtf8(text.m_stringId);
    // Editable fields keep no variable binding.
    SetFrameFromXKS(text);
}

// Turns the runs read for the element into styled characters. One working style is carried through
// the loop, so a run without attributes takes those of the run before it, or the defaults if it is
// the first. The editable flags must be set already, as IsEditable decides whether orientation
// applies.
bool CPicText::ReadXKS2(std::vector<TextRunItem>& runs, const wadr::CXKSDOMTextAbstract& text, int orientation)
{
    CTextStyle working;
    const bool isStatic = !IsEditable();
    for (TextRunItem& run : runs) {
        const TextRunAttributes& a = run.attributes;
        if (run.hasAttributes) {
            const bool installed = working.StyleSetFont(a.face) || working.fontKey != 0;
            // Kept whether or not the font is found; WriteXKSTextRuns falls back on these two when
            // the style has no font key.
            working.requestedBold = a.bold ? 1 : 0;
            working.requestedItalic = a.italic ? 1 : 0;
            if (installed) {
                // A face that is itself bold or italic takes the flag from
                // the face, not as a faux style.
                CTextStyle family = working;
                // Cleared on the copy first, so that a flag found set after the font lookup comes
                // from the face and not from an earlier run.
                family.bold = 0;
                family.italic = 0;
                textstyle_detail::Fonts()->GetBoldItalicIntoStyle(family);
                // Bold asked of a regular face gives 1; asked of a face that is already bold it
                // gives 0, so the weight is not applied twice.
                working.bold = a.bold && !family.bold ? 1 : 0;
                working.italic = a.italic && !family.italic ? 1 : 0;
            } else {
                // A face that is not installed keeps what was asked for,
                // so that the next save writes it again.
                working.bold = 0;
                working.italic = 0;
            }
            const wadr::CKSReal alpha(a.fillAlpha);
            ConvertXKSColortoSRGB(a.fillColor, working.color, &alpha);
            // Clamped before narrowing to 8 bits, where 256 would turn into 0 and -1 into 255.
            working.characterPosition = static_cast<uint8_t>(std::clamp(a.characterPosition, 0, 2));
            working.alignment = static_cast<uint8_t>(std::clamp(a.alignment, 0, 3));
            working.autoKern = a.autoKern ? 1 : 0;
            working.aliasText = a.aliasText ? 1 : 0;
            working.legacyLineSpacing = a.legacyLineSpacing ? 1 : 0;
            working.rotation = a.rotation ? 1 : 0;
            working.bitmapSize = static_cast<int16_t>(std::clamp(a.smallTextSize, -32768, 32767));
            working.indent = PointsToTwips16(a.indent);
            working.leftMargin = PointsToTwips16(a.leftMargin);
            working.letterSpacing = PointsToTwips16(a.letterSpacing);
            working.lineSpacing = PointsToTwips16(a.lineSpacing);
            working.rightMargin = PointsToTwips16(a.rightMargin);
            // Sizes cannot be negative, so anything below zero becomes 0; 12 points become 240
            // twips.
            working.size = static_cast<uint16_t>(std::clamp<int>(PointsToTwips16(a.size), 0, 32767));
            working.target = Cut(a.target, 63);
            working.url = Cut(a.url, 1023);
        }
        // The field's mode is applied to each run, after its attributes, so for modes 0 to 4 it
        // overrides the run's own aliasText. Modes 3 and 4 become style modes 1 and 2, the reverse
        // of WriteXKSText. Another value leaves what the working style holds.
        switch (text.m_fontRenderingMode) {
        case 0:
            working.aliasText = 0;
            working.antiAlias.mode = 0;
            // Device fonts are a flag of the whole field, not of the style, so the writer finds
            // them in editFlags.
            editFlags |= kDeviceFonts;
            break;
        case 1:
            working.aliasText = 1;
            working.antiAlias.mode = 0;
            break;
        case 2:
            working.aliasText = 0;
            working.antiAlias.mode = 0;
            break;
        case 3:
            working.aliasText = 0;
            working.antiAlias.mode = 1;
            break;
        case 4:
            working.aliasText = 0;
            working.antiAlias.mode = 2;
            break;
        default:
            break;
        }
        working.antiAlias.sharpness = text.m_antiAliasSharpness.toFloat();
        working.antiAlias.thickness = text.m_antiAliasThickness.toFloat();
        if (isStatic) {
            // Orientation 1 gives (1, not reversed), 2 gives (1, reversed), and anything else (0,
            // not reversed). Editable text keeps the style's defaults.
            working.orientation = orientation == 1 || orientation == 2 ? 1 : 0;
            working.flowReversed = orientation == 2 ? 1 : 0;
        }
        // An empty run inserts nothing and looks up no style, but its attributes stay in the
        // working style for a following run that has none.
        const int count = run.characters.GetLength();
        if (count > 0)
            InsertValidWideChars(run.characters.GetString(), count, FindStyle(&working));
    }
    // Done once after the loop, when all characters and their styles are in place.
    DoApplyFontChains();
    DoApplyTextTypeStyle(nullptr, 0);
    return true;
}

// Sets the frame apart from the attributes, which static text needs because ReadXKSStaticText
// leaves it out.
bool CPicText::ReadXKS3(const wadr::CXKSDOMTextAbstract& text)
{
    SetFrameFromXKS(text);
    return true;
}

void CPicText::SetPersistentData(CPersistentData* data)
{
    // The element owns its data. Resetting to the pointer already held would delete the object and
    // keep a dangling pointer, so that case returns early. A different pointer replaces and frees
    // the old data, and null just frees it; the caller must not delete what it passed.
    if (data == m_persistentData.get())
        return;
    m_persistentData.reset(data);
}
