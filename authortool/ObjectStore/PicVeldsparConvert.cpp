// Rich text to classic text: the document walk, the unlinking of flows, the
// reading of the live stage's classic description and the attributes the
// new text takes from its container.
#include "ObjectStore/PicVeldsparConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "FontManagement/FontManagerBase.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaText_p.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicTextForms.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/TextStyle.h"
#include "Utility/MasterHandlers.h"
#include "Utility/XmlParsing.h"
#include "XKS/XKSConversions.h"
#include "XKS/XKSValueRecords.h"

namespace veldspar2classic {

const char* const kConvertedMessage =
    "$$$/IDS_ALL_VELDSPAR_HAS_BEEN_CONVERTED=This document contained Veldspar Text which is no longer supported "
    "in this version.  The text has been converted to classic text.";
const char* const kConvertedTransformsMessage =
    "$$$/IDS_ALL_VELDSPAR_HAS_BEEN_CONVERTED_SOME_MTX_HAVE_BEEN_CHANGED=This document contained Veldspar Text "
    "which is no longer supported in this version.  The text has been converted to classic text.  Some "
    "transformations have been removed to preserve text visibility.";
const char* const kDroppedInlineGraphicsMessage =
    "$$$/IDS_VELDSPAR_INLINE_GRAPHICS_REMOVED=Classic text cannot hold graphics in its lines: these inline graphics "
    "have been removed: @0.";

namespace {

// ---------------------------------------------------------------------------
// The description as a small tree

struct Node
{
    std::u16string name;
    xmlparser::Attributes attrs;
    std::u16string text;  // of the first child node, when it is text
    bool textTaken = false;
    std::vector<std::unique_ptr<Node>> children;

    std::u16string Attr(const char16_t* key) const
    {
        auto it = attrs.find(key);
        return it == attrs.end() ? std::u16string() : it->second;
    }
    bool Has(const char16_t* key) const { return attrs.count(key) != 0; }
};

class TreeBuilder : public GenericXMLParseHandler
{
public:
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        // The stack holds the wrapper round the description too, so an
        // element of the description at depth d finds d elements open.
        if (m_stack.size() > static_cast<size_t>(kMaxDepth))
            throw 1;
        auto node = std::make_unique<Node>();
        node->name = name;
        node->attrs = attrs;
        Node* made = node.get();
        if (m_stack.empty()) {
            if (root)
                throw 1;
            root = std::move(node);
        } else {
            Node* parent = m_stack.back();
            parent->textTaken = true;
            parent->children.push_back(std::move(node));
        }
        m_stack.push_back(made);
    }
    void EndElement(const std::u16string&) override
    {
        if (!m_stack.empty()) {
            m_stack.back()->textTaken = true;
            m_stack.pop_back();
        }
    }
    void Characters(const std::u16string& text) override
    {
        if (m_stack.empty() || m_stack.back()->textTaken)
            return;
        // Character data of one text node may arrive in pieces.
        m_stack.back()->text += text;
    }

    std::unique_ptr<Node> root;

private:
    std::vector<Node*> m_stack;
};

double Number(const std::u16string& text)
{
    const std::string narrow(text.begin(), text.end());
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    return std::isfinite(value) ? value : 0.0;
}

int32_t Twips(double pixels)
{
    const double t = std::trunc(pixels * 20.0);
    return static_cast<int32_t>(std::clamp(t, -2.0e9, 2.0e9));
}

int16_t Twips16(double value)
{
    const double t = std::trunc(value * 20.0);
    return static_cast<int16_t>(std::clamp(t, -32768.0, 32767.0));
}

bool True(const std::u16string& text)
{
    return text == u"true";
}

// One run's attributes, with the format's defaults.
struct RunAttributes
{
    bool aliasText = false;
    int alignment = 0;
    bool autoKern = false;
    bool bold = false;
    int characterPosition = 0;
    CString face;
    uint16_t red = 0, green = 0, blue = 0;
    double indent = 0, leftMargin = 0, letterSpacing = 0, leading = 0, rightMargin = 0, size = 12;
    CString target, url;
    bool italic = false;
    bool rotation = false;
    // Quarter turns clockwise each glyph stands at; -1 as the text places it.
    int glyphTurn = -1;
    // In vertical text: upright side by side across the column.
    bool horizontalInColumn = false;
    double alpha = 1;  // of the fill colour, 0 to 1
    bool underline = false, lineThrough = false;
    bool highlight = false;
    uint16_t highlightRed = 0, highlightGreen = 0, highlightBlue = 0;
    double highlightAlpha = 1;
    double baselineShift = 0;  // points, up when positive
    // The room after the run's paragraph, before the next one (points).
    double paragraphSpacing = 0;
    // A justified paragraph's last line (CTextStyle::lastLineAlignment) and
    // whether its room goes between letters.
    int lastLineAlignment = 0;
    bool justifyLetters = false;
    // Where its lines may end (CTextStyle::breakOpportunity).
    uint8_t breakOpportunity = 0;
    // A character that may not begin a line, overflowing (CTextStyle::kinsoku).
    uint8_t kinsoku = 0;
    // Its baseline that stands on the line, and the line's it stands on
    // (0 roman, 1 ascent, 2 descent, 3 to 5 the ideographic top, centre
    // and bottom).
    int dominantBaseline = 0, alignmentBaseline = 0;
    // The font's forms (CTextStyle::ligatureLevel, digitCase, digitWidth):
    // the stage's layout draws the common ligatures unless a run names
    // another level.
    int ligatureLevel = 2;
    int digitCase = 0, digitWidth = 0;
    // Its paragraph runs right to left.
    bool rightToLeft = false;
    // Capitals made small from a run of this size (points; 0: none).
    double smallCapitalsOf = 0;
};

int BaselineWord(const std::u16string& value)
{
    static const char16_t* const kWords[] = {u"roman", u"ascent", u"descent", u"ideographicTop",
                                             u"ideographicCenter", u"ideographicBottom"};
    for (int i = 0; i < 6; ++i)
        if (value == kWords[i])
            return i;
    return 0;
}

// A baseline's height above the roman baseline (pixels) in a font of `size`
// whose ascent and descent are -`top` and `descent` of its size; the
// ideographic em box is the size tall, shared as ascent and descent are.
double BaselineHeight(int baseline, double size, float top, float descent)
{
    const double ascent = -double(top), down = double(descent);
    const double total = ascent + down > 0 ? ascent + down : 1;
    switch (baseline) {
    case 1: return ascent * size;
    case 2: return -down * size;
    case 3: return size * ascent / total;
    case 4: return size * (ascent - down) / total / 2;
    case 5: return -size * down / total;
    default: return 0;
    }
}

uint16_t HexPair(const std::u16string& text, size_t at)
{
    auto digit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return 0;
    };
    return static_cast<uint16_t>(digit(text[at]) * 16 + digit(text[at + 1]));
}

void ReadColor(std::u16string text, RunAttributes& run)
{
    while (text.size() < 6)
        text.insert(text.begin(), u'0');
    const size_t n = text.size();
    run.blue = HexPair(text, n - 2);
    run.green = HexPair(text, n - 4);
    run.red = HexPair(text, n - 6);
}

void ReadAttrs(const Node& node, RunAttributes& run)
{
    for (const auto& [key, value] : node.attrs) {
        if (key == u"aliasText")
            run.aliasText = True(value);
        else if (key == u"alignment")
            run.alignment = value == u"end" || value == u"right" ? 1 : value == u"center" ? 2 : value == u"justify" ? 3 : 0;
        else if (key == u"autoKern")
            run.autoKern = True(value);
        else if (key == u"bold")
            run.bold = True(value);
        else if (key == u"characterPosition")
            run.characterPosition = value == u"subscript" ? 2 : value == u"superscript" ? 1 : 0;
        else if (key == u"face")
            run.face = CString(value);
        else if (key == u"fillColor")
            ReadColor(value, run);
        else if (key == u"fillAlpha")
            run.alpha = std::isfinite(Number(value)) ? std::clamp(Number(value), 0.0, 1.0) : 1.0;
        else if (key == u"indent")
            run.indent = Number(value);
        else if (key == u"italic")
            run.italic = True(value);
        else if (key == u"leftMargin")
            run.leftMargin = Number(value);
        else if (key == u"letterSpacing")
            run.letterSpacing = Number(value);
        else if (key == u"leading")
            run.leading = Number(value);
        else if (key == u"rightMargin")
            run.rightMargin = Number(value);
        else if (key == u"size")
            run.size = Number(value);
        else if (key == u"target")
            run.target = CString(value);
        else if (key == u"url")
            run.url = CString(value);
        else if (key == u"rotation")
            run.rotation = True(value);
        else if (key == u"horizontalInColumn")
            run.horizontalInColumn = True(value);
        else if (key == u"glyphTurn")
            run.glyphTurn = static_cast<int>(std::clamp(Number(value), 0.0, 3.0));
        else if (key == u"underline")
            run.underline = True(value);
        else if (key == u"lineThrough")
            run.lineThrough = True(value);
        else if (key == u"baselineShift")
            run.baselineShift = std::clamp(Number(value), -1000.0, 1000.0);
        else if (key == u"highlightColor") {
            RunAttributes colour;
            ReadColor(value, colour);
            run.highlight = true;
            run.highlightRed = colour.red;
            run.highlightGreen = colour.green;
            run.highlightBlue = colour.blue;
        } else if (key == u"highlightAlpha")
            run.highlightAlpha = std::clamp(Number(value), 0.0, 1.0);
        else if (key == u"paragraphSpacing")
            run.paragraphSpacing = std::clamp(Number(value), -1000.0, 1000.0);
        else if (key == u"textAlignLast")
            run.lastLineAlignment = value == u"start" ? 1 : value == u"end" ? 2 : value == u"center" ? 3 : value == u"justify" ? 4 : 0;
        else if (key == u"justifyLetters")
            run.justifyLetters = True(value);
        else if (key == u"dominantBaseline")
            run.dominantBaseline = BaselineWord(value);
        else if (key == u"alignmentBaseline")
            run.alignmentBaseline = BaselineWord(value);
        else if (key == u"kinsoku")
            run.kinsoku = value == u"pushIn"  ? CTextStyle::kKinsokuPushIn
                          : value == u"least" ? CTextStyle::kKinsokuLeast
                                              : CTextStyle::kKinsokuPushOut;
        else if (key == u"smallCapitalsOf")
            run.smallCapitalsOf = std::isfinite(Number(value)) ? std::clamp(Number(value), 0.0, 96.0) : 0.0;
        else if (key == u"direction")
            run.rightToLeft = value == u"rtl";
        else if (key == u"ligatureLevel")
            run.ligatureLevel = value == u"minimum"    ? 1
                                : value == u"uncommon" ? 3
                                : value == u"exotic"   ? 4
                                                       : 2;
        else if (key == u"digitCase")
            run.digitCase = value == u"lining" ? 1 : value == u"oldStyle" ? 2 : 0;
        else if (key == u"digitWidth")
            run.digitWidth = value == u"proportional" ? 1 : value == u"tabular" ? 2 : 0;
        else if (key == u"breakOpportunity")
            run.breakOpportunity = value == u"all"        ? CTextStyle::kBreakAll
                                   : value == u"any"      ? CTextStyle::kBreakAny
                                   : value == u"none"     ? CTextStyle::kBreakNone
                                   : value == u"explicit" ? CTextStyle::kBreakExplicit
                                                          : CTextStyle::kBreakClassic;
    }
}

// The state of one description's reading.
struct Reading
{
    CPicText* text = nullptr;
    int fontRenderingMode = 3;
    int orientation = 0;  // of the static text read last
    bool lastWasBreak = false;
    bool forStage = false;
    BuildResult placement;
    // The size and the font metrics of the current paragraph's first run,
    // whose baselines its line's are (set: `lineKnown`).
    bool lineKnown = false;
    double lineSize = 12;
    float lineTop = -0.75f, lineDescent = 0.25f;
};

CTextStyle StyleOfRun(Reading& r, const RunAttributes& run)
{
    CTextStyle style;
    style.aliasText = run.aliasText ? 1 : 0;
    style.alignment = static_cast<uint8_t>(run.alignment);
    style.autoKern = run.autoKern ? 1 : 0;
    VeldsparFontReferenceToStyle(run.face, run.bold, run.italic, &style);
    wadr::CKSColor colour(run.red, run.green, run.blue);
    const wadr::CKSReal alpha(run.alpha);
    ConvertXKSColortoSRGB(colour, style.color, run.alpha != 1 ? &alpha : nullptr);
    style.characterPosition = static_cast<uint8_t>(run.characterPosition);
    style.indent = Twips16(run.indent);
    style.leftMargin = Twips16(run.leftMargin);
    style.rightMargin = Twips16(run.rightMargin);
    double size = std::max(0.0, run.size), leading = run.leading, letterSpacing = run.letterSpacing;
    if (size > 96) {
        leading *= 96 / size;
        letterSpacing *= 96 / size;
        size = 96;
    }
    style.size = static_cast<uint16_t>(std::trunc(size * 20.0));
    style.letterSpacing = Twips16(letterSpacing);
    float top = -0.75f, descent = 0.25f, gap = 0.2f;
    if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance(); fonts && style.fontKey)
        fonts->GetHorizontalMetrics(style.fontKey, top, descent, gap);
    const double lineSpacing =
        descent - top > 0 ? leading - (descent - top + gap) * size : leading - 1.2 * size;
    style.lineSpacing = Twips16(lineSpacing);
    style.target = run.target.GetLength() > 63 ? run.target.Left(63) : run.target;
    style.url = run.url.GetLength() > 127 ? run.url.Left(127) : run.url;
    style.rotation = run.rotation ? 1 : 0;
    if (r.forStage) {
        // Drawn only: how the glyphs stand.
        style.glyphTurn = static_cast<uint8_t>(run.glyphTurn < 0 ? 0 : run.glyphTurn + 1);
        style.horizontalInColumn = run.horizontalInColumn ? 1 : 0;
    }
    if (r.forStage) {
        style.decoration = static_cast<uint8_t>((run.underline ? CTextStyle::kUnderline : 0) |
                                                (run.lineThrough ? CTextStyle::kLineThrough : 0));
        if (!r.lineKnown) {
            r.lineKnown = true;
            r.lineSize = size;
            r.lineTop = top;
            r.lineDescent = descent;
        }
        // The run's dominant baseline on the line's alignment baseline.
        const double onLine = run.dominantBaseline || run.alignmentBaseline
                                  ? BaselineHeight(run.alignmentBaseline, r.lineSize, r.lineTop, r.lineDescent) -
                                        BaselineHeight(run.dominantBaseline, size, top, descent)
                                  : 0;
        style.baselineShift = Twips16(run.baselineShift + onLine);
        style.lastLineAlignment = static_cast<uint8_t>(run.lastLineAlignment);
        style.justifyLetters = run.justifyLetters ? 1 : 0;
        style.breakOpportunity = run.breakOpportunity;
        style.kinsoku = run.kinsoku;
        style.ligatureLevel = static_cast<uint8_t>(run.ligatureLevel);
        style.digitCase = static_cast<uint8_t>(run.digitCase);
        style.digitWidth = static_cast<uint8_t>(run.digitWidth);
        style.paragraphDirection = run.rightToLeft ? CTextStyle::kRightToLeft : CTextStyle::kLeftToRight;
        if (run.highlight) {
            style.decoration |= CTextStyle::kHighlight;
            const wadr::CKSColor back(run.highlightRed, run.highlightGreen, run.highlightBlue);
            const wadr::CKSReal backAlpha(run.highlightAlpha);
            ConvertXKSColortoSRGB(back, style.highlightColor, run.highlightAlpha != 1 ? &backAlpha : nullptr);
        }
    }
    switch (r.fontRenderingMode) {
    case 0:
        style.aliasText = 0;
        style.antiAlias.mode = 0;
        r.text->SetEditTextFlags(CPicText::kDeviceFonts, true);
        break;
    case 1:
        style.aliasText = 1;
        style.antiAlias.mode = 0;
        break;
    case 2:
        style.aliasText = 0;
        style.antiAlias.mode = 0;
        break;
    case 4:
        style.aliasText = 0;
        style.antiAlias.mode = 2;
        break;
    default:
        style.aliasText = 0;
        style.antiAlias.mode = 1;
        break;
    }
    if (r.text->GetTextType() == CPicText::textStatic) {
        style.orientation = r.orientation == 0 ? 0 : 1;
        style.flowReversed = r.orientation == 2 ? 1 : 0;
    }
    // Capitals made small: the font's own small capitals at the run's size
    // where it has them (else as the description sizes them).
    if (r.forStage && run.smallCapitalsOf > 0 && run.size <= 96) {
        CTextStyle full = style;
        full.size = static_cast<uint16_t>(std::trunc(run.smallCapitalsOf * 20.0));
        full.smallCapitals = 1;
        full.lineSpacing = Twips16(descent - top > 0 ? run.leading - (descent - top + gap) * run.smallCapitalsOf
                                                     : run.leading - 1.2 * run.smallCapitalsOf);
        if (pictext_forms::TakesForms(full, r.orientation != 0, r.fontRenderingMode == 0) &&
            pictext_forms::HasSmallCapitals(full))
            style = full;
    }
    return style;
}

void Insert(Reading& r, const std::u16string& chars, const CTextStyle& style)
{
    if (chars.empty())
        return;
    const int index = r.text->FindStyle(&style);
    // The classic text holds at most kMaxGlyphs characters; longer runs
    // are cut there.
    const int room = CPicText::kMaxGlyphs - r.text->GetLength();
    if (room <= 0)
        return;
    const int count = std::min<int>(room, static_cast<int>(chars.size()));
    r.text->InsertValidWideChars(chars.c_str(), count, index);
}

// One "DOMTextRun": its characters in its style; false when it is none.
// `spacing`: the room it asks for after its paragraph.
bool ReadRun(Reading& r, const Node& run, CTextStyle& style, double& spacing)
{
    if (run.name != u"DOMTextRun")
        return false;
    RunAttributes attrs;
    std::u16string chars;
    for (const auto& child : run.children) {
        if (child->name == u"characters") {
            chars = child->text;
            chars.erase(std::remove(chars.begin(), chars.end(), u'\u00AD'), chars.end());
        } else if (child->name == u"textAttrs") {
            for (const auto& attr : child->children)
                if (attr->name == u"DOMTextAttrs")
                    ReadAttrs(*attr, attrs);
        }
    }
    style = StyleOfRun(r, attrs);
    spacing = attrs.paragraphSpacing;
    Insert(r, chars, style);
    return true;
}

void ReadChildren(Reading& r, const Node& element)
{
    if (element.children.empty())
        return;
    const Node& first = *element.children.front();
    if (first.name == u"matrix")
        return;  // the matrix's translation is not used
    bool haveStyle = false;
    CTextStyle last;
    double lastSpacing = 0;
    for (const auto& sibling : element.children) {
        if (sibling->name != u"textRuns")
            continue;
        r.lineKnown = false;
        for (const auto& run : sibling->children) {
            CTextStyle style;
            double spacing = 0;
            if (ReadRun(r, *run, style, spacing)) {
                last = style;
                lastSpacing = spacing;
                haveStyle = true;
                r.lastWasBreak = false;
            }
        }
        if (!r.lastWasBreak && haveStyle) {
            // The paragraph's end holds the room between it and the next
            // as more space after its line.
            CTextStyle end = last;
            end.lineSpacing = Twips16(end.lineSpacing / 20.0 + lastSpacing);
            Insert(r, u"\r", end);
            r.lastWasBreak = true;
        }
    }
    if (r.lastWasBreak) {
        int start = 0, end = 0;
        r.text->GetSelection(&start, &end);
        if (start > 0) {
            r.text->SetSelection(start - 1, end);
            r.text->ClearSelection();
        }
    }
}

// The columns of a description: the frame narrows to the first column's,
// the bounds stay the box's. A box's columns share out the length of its
// lines: side by side across rows (from the box's right edge when the flow
// runs right to left), one above the other in vertical text, whose lines
// run down each column from its right edge. A conversion reads them too
// (its frame stays the box's): each box of a chain holds what the stage
// shows in it (`TakeColumnsOverflow` at the first column's frame), and its
// classic text then takes the whole box (`WholeBox`).
void ReadColumns(Reading& r, const Node& element, SRECT& frame)
{
    if (!element.Has(u"columnCount"))
        return;
    const bool vertical = element.Attr(u"orientation") == u"vertical right to left";
    const int columns = static_cast<int>(std::clamp(Number(element.Attr(u"columnCount")), 1.0, 50.0));
    const double gap = std::clamp(Number(element.Attr(u"columnGap")), 0.0, 1000.0);
    const int64_t length = vertical ? int64_t(frame.ymax) - frame.ymin : int64_t(frame.xmax) - frame.xmin;
    const int64_t gapTwips = Twips(gap);
    const int64_t column = (length - (columns - 1) * gapTwips) / columns;
    if (columns < 2 || column <= 0)
        return;
    r.placement.columns = columns;
    r.placement.columnGap = gap;
    r.placement.columnsFromRight = !vertical && element.Attr(u"columnDirection") == u"right to left";
    SRECT first = frame;
    if (vertical)
        first.ymax = static_cast<SCOORD>(frame.ymin + column);
    else if (r.placement.columnsFromRight)
        first.xmin = static_cast<SCOORD>(frame.xmax - column);
    else
        first.xmax = static_cast<SCOORD>(frame.xmin + column);
    r.placement.firstColumn = first;
    if (r.forStage)
        frame = first;
}

// The box's look as the stage's description gives it.
void ReadBoxLook(const Node& element, BuildResult::BoxLook& look)
{
    auto colour = [&](const char16_t* name, std::uint32_t& rgb) {
        RunAttributes read;
        ReadColor(element.Attr(name), read);
        rgb = (std::uint32_t(read.red & 0xFF) << 16) | (std::uint32_t(read.green & 0xFF) << 8) |
              std::uint32_t(read.blue & 0xFF);
    };
    auto alpha = [&](const char16_t* name) {
        const double a = element.Has(name) ? Number(element.Attr(name)) : 1.0;
        return std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 1.0;
    };
    if (element.Has(u"backgroundColor")) {
        look.background = true;
        colour(u"backgroundColor", look.backgroundColor);
        look.backgroundAlpha = alpha(u"backgroundAlpha");
    }
    if (element.Has(u"borderWidth") && element.Has(u"borderColor")) {
        const double width = Number(element.Attr(u"borderWidth"));
        look.borderWidth = std::isfinite(width) ? std::clamp(width, 0.0, 200.0) : 0.0;
        colour(u"borderColor", look.borderColor);
        look.borderAlpha = alpha(u"borderAlpha");
    }
    look.pointText = True(element.Attr(u"pointText"));
}

void ReadTextElement(Reading& r, const Node& element)
{
    int kind = -1;
    if (element.name == u"DOMStaticText")
        kind = CPicText::textStatic;
    else if (element.name == u"DOMDynamicText")
        kind = CPicText::textDynamic;
    else if (element.name == u"DOMInputText")
        kind = CPicText::textInput;
    if (kind < 0)
        return;
    CPicText* text = r.text;
    text->SetTextType(kind);
    if (kind == CPicText::textDynamic)
        text->SetEditTextFlags(CPicText::kNotSelectable, true);

    const double top = Number(element.Attr(u"top")), left = Number(element.Attr(u"left"));
    const double width = Number(element.Attr(u"width")), height = Number(element.Attr(u"height"));
    const std::u16string mode = element.Attr(u"fontRenderingMode");
    if (mode == u"device")
        r.fontRenderingMode = 0;
    else if (mode == u"standard")
        r.fontRenderingMode = 2;
    else if (mode == u"advanced")
        r.fontRenderingMode = 3;
    const int orientation = element.Attr(u"orientation") == u"vertical right to left" ? 2 : 0;
    const std::u16string vertical = element.Attr(u"verticalAlign");
    r.placement.verticalAlign = vertical == u"middle" ? 1 : vertical == u"bottom" ? 2 : vertical == u"justify" ? 3 : 0;
    if (element.Has(u"firstBaselineOffset")) {
        r.placement.hasFirstBaseline = true;
        r.placement.firstBaseline = std::clamp(Number(element.Attr(u"firstBaselineOffset")), -1000.0, 1000.0);
    }
    if (r.forStage) {
        ReadBoxLook(element, r.placement.look);
        r.placement.look.padded = SRECT{Twips(left), Twips(left + width), Twips(top), Twips(top + height)};
    }
    const bool border = True(element.Attr(u"border"));
    const bool selectable = True(element.Attr(u"selectable"));
    const double maxChars = std::clamp(Number(element.Attr(u"maxChars")), 0.0, 65535.0);
    const std::u16string lineType = element.Attr(u"lineType");
    const int line = lineType == u"multiline" ? 1 : lineType == u"multiline no wrap" ? 2 : lineType == u"password" ? 3 : 0;

    SRECT frame;
    frame.xmin = Twips(left);
    frame.ymin = Twips(top);
    frame.xmax = Twips(width - 4) + Twips(left);
    frame.ymax = Twips(height - 4) + Twips(top);
    text->visibleBounds = frame;
    text->drawnBounds = frame;
    ReadColumns(r, element, frame);
    text->frameRect = frame;
    text->SetLineType(line);
    if (kind == CPicText::textStatic) {
        text->SetEditTextFlags(CPicText::kSelectableStatic, selectable);
        r.orientation = orientation;
    } else if (kind == CPicText::textDynamic) {
        text->SetEditTextFlags(CPicText::kNotSelectable, !selectable);
    } else {
        text->SetMaxLength(static_cast<uint16_t>(maxChars));
        text->SetEditTextFlags(CPicText::kBorder, border);
    }
    ReadChildren(r, element);
}

} // namespace

// ---------------------------------------------------------------------------
// Building one classic text

CPicText* buildPicTextFromXML(const CString& description, BuildResult* result, bool forStage)
{
    auto* text = new CPicText(1);
    text->SetFlags(0);
    Reading r;
    r.text = text;
    r.forStage = forStage;
    bool parsed = false;
    if (description.GetLength() <= static_cast<int>(kMaxDescriptionLength)) {
        const std::u16string wrapped = u"<?xml version=\"1.0\"?><nodetreestart>" + description.Str() +
                                       u"</nodetreestart>";
        TreeBuilder builder;
        try {
            parsed = xmlparser::ParseXMLText(wrapped, builder) && builder.root;
        } catch (...) {
            parsed = false;
        }
        if (parsed) {
            // The first text element describes the text; any further ones
            // are passed over.
            for (const auto& child : builder.root->children) {
                if (child->name == u"DOMStaticText" || child->name == u"DOMDynamicText" ||
                    child->name == u"DOMInputText") {
                    ReadTextElement(r, *child);
                    break;
                }
            }
        }
    }
    if (result) {
        *result = r.placement;
        result->parsed = parsed;
        result->orientation = r.orientation;
    }
    return text;
}

// ---------------------------------------------------------------------------
// A flow through linked containers

namespace {

// Characters with their styles, carried from a container whose box they
// do not fit into the next one.
struct Carried
{
    std::u16string chars;
    std::vector<CTextStyle> styles;
};

// The characters of a classic text, without its terminator.
// The box a text is laid out in: composing lets the frame follow the
// text, so the box is put back after each layout.
struct KeptBox {
    SRECT frame, visible, drawn;

    explicit KeptBox(const CPicText& text)
        : frame(text.frameRect), visible(text.visibleBounds), drawn(text.drawnBounds)
    {
    }
    void Restore(CPicText& text) const
    {
        text.frameRect = frame;
        text.visibleBounds = visible;
        text.drawnBounds = drawn;
    }
    // Lays the text out (all of it again when asked) and puts the box back.
    void Compose(CPicText& text, bool again) const
    {
        if (again) {
            text.InvalChars(0, 0xffff);
            text.needCompose = true;
        }
        text.Compose(false);
        Restore(text);
    }
};

int TextLength(CPicText& text)
{
    return std::max(0, text.GetLength() - 1);
}

// Vertical text: takes from the text every column that does not fit in
// `width` (twips across the frame from its right edge for columns from
// right to left, else from its left edge) and answers it.
// Moves the characters from cut to the end into what is carried on, with
// their styles; the paragraph end before the cut goes too.
void CarryFrom(CPicText& text, int cut, int length, Carried& out)
{
    for (int i = cut; i < length; ++i) {
        out.chars.push_back(static_cast<char16_t>(text.glyphs[size_t(i)].ch));
        out.styles.push_back(text.StyleOf(i));
    }
    const int from = cut > 0 && text.glyphs[size_t(cut - 1)].ch == u'\r' ? cut - 1 : cut;
    text.DeleteText(from, length - from);
}

Carried TakeOverflowAcross(CPicText& text, int32_t width)
{
    const KeptBox box(text);
    box.Compose(text, false);
    const SRECT& frame = box.frame;
    const bool reversed = text.IsFlowReversed();
    int cut = -1;
    for (int i = 0; i < text.nLines; ++i) {
        const CTextLine& line = text.lines[size_t(i)];
        const int64_t used = reversed ? int64_t(frame.xmax) - (int64_t(line.x) - line.columnWidth / 2)
                                      : int64_t(line.x) + line.columnWidth / 2 - frame.xmin;
        if (used > width) {
            cut = line.firstChar;
            break;
        }
    }
    Carried out;
    const int length = TextLength(text);
    if (cut < 0 || cut >= length)
        return out;
    CarryFrom(text, cut, length, out);
    return out;
}

// A box justified across its lines: the room they leave is shared out
// between them, each line's space after it (from the largest of its
// styles) growing alike; the text is laid out again in the box. Nothing
// for a single line or no room.
void SpreadRoomOverLines(CPicText& text, int64_t room, const KeptBox& box)
{
    if (text.nLines < 2 || room <= 0)
        return;
    const int64_t extra = room / (text.nLines - 1);
    for (CTextStyle& style : text.styles)
        style.lineSpacing = static_cast<int16_t>(std::clamp<int64_t>(style.lineSpacing + extra, -32768, 32767));
    box.Compose(text, true);
}

// Vertical text: the box's alignment places its columns across it, from
// its right edge where they start: "middle" into the middle of the room
// they leave, "bottom" to its far (left) edge, "justify" sharing the room
// out between them. The first baseline is not moved.
void PlaceAcross(CPicText& text, const BuildResult& how, bool forStage)
{
    // A box of columns places each column by its own lines, once they are
    // laid into the columns (ArrangeColumns).
    if (how.verticalAlign == 0 || how.columns > 1)
        return;
    KeptBox box(text);
    SRECT &frame = box.frame, &visible = box.visible, &drawn = box.drawn;
    // Laid out again: the lines follow the frame.
    auto compose = [&] { box.Compose(text, true); };
    compose();
    if (text.nLines <= 0 || !text.IsFlowReversed())
        return;
    const CTextLine& last = text.lines[size_t(text.nLines - 1)];
    const int64_t room = int64_t(last.x) - last.columnWidth / 2 - frame.xmin;
    if (room <= 0)
        return;
    if (how.verticalAlign == 3)
        return SpreadRoomOverLines(text, room, box);
    const int64_t dx = std::clamp<int64_t>(how.verticalAlign == 1 ? room / 2 : room, 0, 0x1000000);
    for (SRECT* rect : {&frame, &visible, &drawn}) {
        if (rect != &frame && forStage)
            continue;
        rect->xmin = SCOORD(rect->xmin - dx);
        rect->xmax = SCOORD(rect->xmax - dx);
    }
    box.Restore(text);
    compose();
}

// No undo is recorded for the texts laid out here: they are the caller's
// until placed, and the stage's own copies are never placed.
class NoUndoScope
{
public:
    NoUndoScope() : m_saved(CUndoTransaction::m_undoDisabled) { CUndoTransaction::m_undoDisabled = true; }
    ~NoUndoScope() { CUndoTransaction::m_undoDisabled = m_saved; }
    NoUndoScope(const NoUndoScope&) = delete;
    NoUndoScope& operator=(const NoUndoScope&) = delete;

private:
    bool m_saved;
};

// Inserts the carried characters at the start of the text: run by run,
// then a paragraph end before the text's own characters when it has any.
void Prepend(CPicText& text, const Carried& carried)
{
    if (carried.chars.empty())
        return;
    const bool own = TextLength(text) > 0;
    text.SetSelection(0, 0);
    std::size_t at = 0;
    while (at < carried.chars.size()) {
        std::size_t end = at + 1;
        while (end < carried.chars.size() && carried.styles[end].IsExactMatch(&carried.styles[at]))
            ++end;
        CTextStyle style = carried.styles[at];
        const std::u16string run = carried.chars.substr(at, end - at);
        const int room = CPicText::kMaxGlyphs - text.GetLength();
        if (room <= 0)
            return;
        text.InsertValidWideChars(run.c_str(), std::min<int>(room, static_cast<int>(run.size())),
                                  text.FindStyle(&style));
        at = end;
    }
    if (own && carried.chars.back() != u'\r') {
        CTextStyle style = carried.styles.back();
        const char16_t end = u'\r';
        text.InsertValidWideChars(&end, 1, text.FindStyle(&style));
    }
}

// Takes from the text every line that does not fit below `height` (twips
// from the frame's top) and answers it. A paragraph end at the cut stays
// with neither part.
Carried TakeOverflow(CPicText& text, int32_t height)
{
    if (text.IsVertical())
        return TakeOverflowAcross(text, text.frameRect.xmax - text.frameRect.xmin);
    Carried out;
    const int32_t top = text.frameRect.ymin;
    // Measuring lets the frame follow the text; the frame stays the box's.
    const KeptBox box(text);
    box.Compose(text, false);
    int cut = -1;
    for (int i = 0; i < text.nLines; ++i) {
        const CTextLine& line = text.lines[size_t(i)];
        if (int64_t(line.y) + line.descent - top > height) {
            cut = line.firstChar;
            break;
        }
    }
    const int length = TextLength(text);
    if (cut < 0 || cut >= length)
        return out;
    CarryFrom(text, cut, length, out);
    return out;
}

// Where a composed line stands in the order the lines follow each other:
// its near and far edges from the frame's edge they start at, down the
// frame for rows, away from its right edge for vertical columns that run
// right to left (else its left edge).
struct LineSpan
{
    int64_t near, far;
};

LineSpan SpanOf(CPicText& text, int i)
{
    const CTextLine& l = text.lines[size_t(i)];
    const SRECT& frame = text.frameRect;
    if (!text.IsVertical())
        return {int64_t(l.y) - l.ascent - frame.ymin, int64_t(l.y) + l.descent - frame.ymin};
    const int64_t half = l.columnWidth / 2;
    if (text.IsFlowReversed())
        return {int64_t(frame.xmax) - (int64_t(l.x) + half), int64_t(frame.xmax) - (int64_t(l.x) - half)};
    return {int64_t(l.x) - half - frame.xmin, int64_t(l.x) + half - frame.xmin};
}

// The lines of a text laid into `columns` columns of its frame's size,
// each `extent` twips deep from the edge its lines start at (the frame's
// top for rows, its right edge for vertical columns from right to left):
// the first line of each column used, and the first line no column holds
// (-1 when they hold every line; with `keepAll` the last column takes what
// the others cannot). A column's lines stand where the first column's
// begin.
struct ColumnLines
{
    std::vector<int> starts;
    int cut = -1;
};

ColumnLines LinesInColumns(CPicText& text, int64_t extent, int columns, bool keepAll)
{
    ColumnLines out;
    if (text.nLines <= 0)
        return out;
    out.starts.push_back(0);
    int64_t shift = 0;
    auto fits = [&](int i) { return SpanOf(text, i).far - shift <= extent; };
    for (int i = 0; i < text.nLines; ++i) {
        if (fits(i))
            continue;
        if (i != out.starts.back() && static_cast<int>(out.starts.size()) < columns) {
            out.starts.push_back(i);
            shift = SpanOf(text, i).near - SpanOf(text, 0).near;
            if (fits(i))
                continue;
        }
        // Too tall for any column, or past the last.
        if (!keepAll) {
            out.cut = i;
            break;
        }
    }
    return out;
}

// How deep a box's columns are for its lines: its frame's height for rows,
// its width for vertical columns.
int64_t ColumnExtent(CPicText& text, const SRECT& frame)
{
    return text.IsVertical() ? int64_t(frame.xmax) - frame.xmin : int64_t(frame.ymax) - frame.ymin;
}

// Takes from a text laid into columns every line that none of them holds
// and answers it (as TakeOverflow does for one column). `height` is how
// deep the columns of rows are; vertical columns are the frame's width.
Carried TakeColumnsOverflow(CPicText& text, int32_t height, int columns)
{
    Carried out;
    const KeptBox box(text);
    box.Compose(text, false);
    const int64_t extent = text.IsVertical() ? ColumnExtent(text, box.frame) : height;
    const ColumnLines placed = LinesInColumns(text, extent, columns, false);
    const int length = TextLength(text);
    const int cut = placed.cut < 0 ? -1 : text.lines[size_t(placed.cut)].firstChar;
    if (cut < 0 || cut >= length)
        return out;
    CarryFrom(text, cut, length, out);
    return out;
}

// The bounds of a line's characters as the layout gives them, after their
// steps changed.
void RebuildLineBounds(CPicText& text, CTextLine& line)
{
    RectSetEmpty(&line.bounds);
    int64_t pen = line.x;
    const int end = std::min(line.firstChar + line.charCount, text.GetLength());
    for (int i = line.firstChar; i < end; ++i) {
        const CTextChar& g = text.glyphs[size_t(i)];
        if (g.ch != u'\r' && g.ch != u' ') {
            const SRECT box{SCOORD(pen + g.inkLeft), SCOORD(pen + g.inkRight), SCOORD(line.y + g.inkTop),
                            SCOORD(line.y + g.inkBottom)};
            RectUnion(&line.bounds, &box, &line.bounds);
        }
        pen += g.dx;
    }
}

// Shares out the room of the justified paragraphs' lines as their rich
// settings ask: the last line of a paragraph aligned as its
// `lastLineAlignment` says (classic text leaves it at the start), and the
// room of a paragraph with `justifyLetters` between all its letters
// rather than at its spaces alone. Horizontal text only.
void JustifyRichLines(CPicText& text)
{
    if (text.IsVertical())
        return;
    const KeptBox box(text);
    box.Compose(text, false);
    const int length = text.GetLength();
    for (int li = 0; li < text.nLines; ++li) {
        CTextLine& line = text.lines[size_t(li)];
        const int start = line.firstChar, end = std::min(start + line.charCount, length);
        if (end <= start)
            continue;
        int paragraph = start;
        while (paragraph > 0 && text.glyphs[size_t(paragraph - 1)].ch != u'\r')
            --paragraph;
        const CTextStyle& para = text.StyleOf(paragraph);
        if (para.alignment != 3 || (!para.lastLineAlignment && !para.justifyLetters))
            continue;
        const bool last = line.alignment != 3;
        const int how = last ? para.lastLineAlignment : 4;
        if (how <= 1 || (how == 4 && !para.justifyLetters && !last))
            continue;
        int visibleEnd = end;
        while (visibleEnd > start && (text.glyphs[size_t(visibleEnd - 1)].ch == u' ' ||
                                      text.glyphs[size_t(visibleEnd - 1)].ch == u'\r'))
            --visibleEnd;
        // A glyph that stands for several characters (a ligature) takes
        // room after its last character only.
        auto endsGlyph = [&](int i) {
            return i + 1 >= visibleEnd || text.glyphs[size_t(i + 1)].glyph != CTextChar::kPartOfGlyph;
        };
        int64_t used = 0;
        int spaces = 0, others = 0;
        for (int i = start; i < visibleEnd; ++i) {
            CTextChar& g = text.glyphs[size_t(i)];
            g.dx = g.advance;
            used += g.advance;
            if (g.advance > 0 && endsGlyph(i))
                ++(g.ch == u' ' ? spaces : others);
        }
        // A right-to-left paragraph's first line is indented from the right.
        const bool firstLine = start == paragraph;
        const int32_t inset = firstLine && para.paragraphDirection == CTextStyle::kRightToLeft
                                  ? std::max(0, para.rightMargin + para.indent)
                                  : para.rightMargin;
        int32_t right = text.frameRect.xmax - inset;
        right = std::max(right, line.x + 20);
        const int64_t slack = int64_t(right) - line.x - used;
        if (slack <= 0) {
            RebuildLineBounds(text, line);
            continue;
        }
        if (how == 2 || how == 3) {
            line.x = static_cast<int32_t>(line.x + (how == 2 ? slack : slack / 2));
        } else {
            // Between letters: every gap between the visible characters;
            // else at the spaces, as classic text justifies.
            const bool letters = para.justifyLetters || spaces == 0;
            const int gaps = letters ? spaces + others - 1 : spaces;
            if (gaps > 0) {
                const int64_t amount = slack / gaps;
                for (int i = start; i + 1 < visibleEnd; ++i) {
                    CTextChar& g = text.glyphs[size_t(i)];
                    if (g.advance > 0 && endsGlyph(i) && (letters || g.ch == u' '))
                        g.dx = static_cast<int32_t>(g.dx + amount);
                }
            }
        }
        RebuildLineBounds(text, line);
    }
}

// Moves a composed line and the bounds of its characters.
void ShiftLine(CTextLine& line, int64_t dx, int64_t dy)
{
    auto moved = [](int64_t value, int64_t by) {
        return static_cast<int32_t>(std::clamp<int64_t>(value + by, -0x7FFFFFF, 0x7FFFFFF));
    };
    line.x = moved(line.x, dx);
    line.y = moved(line.y, dy);
    if (!RectIsEmpty(&line.bounds)) {
        line.bounds.xmin = moved(line.bounds.xmin, dx);
        line.bounds.xmax = moved(line.bounds.xmax, dx);
        line.bounds.ymin = moved(line.bounds.ymin, dy);
        line.bounds.ymax = moved(line.bounds.ymax, dy);
    }
}

// Moves a line `along` on in the order the lines follow each other (down
// for rows, away from the vertical columns' first edge) and `across` it
// into another column of a box (right for rows, down for vertical text).
void ShiftLineInBox(CPicText& text, CTextLine& line, int64_t along, int64_t across)
{
    if (!text.IsVertical())
        return ShiftLine(line, across, along);
    ShiftLine(line, text.IsFlowReversed() ? -along : along, across);
}

// Moves the lines of a text laid out in its first column's frame into the
// columns the description asks for, each the frame's size and the gap
// apart (side by side for rows, leftwards when they follow each other from
// the box's right edge; one below the other for vertical text);
// the last column keeps what is left. Then each column stands in the box
// as its vertical alignment asks, by the room its own lines leave (a
// column too full for the box stays where its lines start): in the
// middle, at the far edge (the bottom, or the left of vertical columns),
// or with the room shared out between its lines.
void ArrangeColumns(CPicText& text, const BuildResult& how)
{
    if (how.columns < 2)
        return;
    const KeptBox box(text);
    box.Compose(text, false);
    const SRECT& frame = box.frame;
    const bool vertical = text.IsVertical();
    const int64_t extent = ColumnExtent(text, frame);
    const ColumnLines placed = LinesInColumns(text, extent, how.columns, true);
    const int64_t size = vertical ? int64_t(frame.ymax) - frame.ymin : int64_t(frame.xmax) - frame.xmin;
    const int64_t step = (size + Twips(how.columnGap)) * (how.columnsFromRight ? -1 : 1);
    text.linesPlaced = placed.starts.size() > 1;
    for (std::size_t k = 1; k < placed.starts.size(); ++k) {
        const int first = placed.starts[k];
        const int end = k + 1 < placed.starts.size() ? placed.starts[k + 1] : text.nLines;
        const int64_t back = SpanOf(text, 0).near - SpanOf(text, first).near;
        for (int i = first; i < end; ++i)
            ShiftLineInBox(text, text.lines[size_t(i)], back, step * int64_t(k));
    }
    // A first baseline places rows; vertical columns keep their alignment.
    if (how.verticalAlign == 0 || (how.hasFirstBaseline && !vertical))
        return;
    for (std::size_t k = 0; k < placed.starts.size(); ++k) {
        const int first = placed.starts[k];
        const int end = k + 1 < placed.starts.size() ? placed.starts[k + 1] : text.nLines;
        const int64_t room = extent - SpanOf(text, end - 1).far;
        if (room <= 0 || (how.verticalAlign == 3 && end - first < 2))
            continue;
        text.linesPlaced = true;
        for (int i = first; i < end; ++i) {
            const int64_t along = how.verticalAlign == 3 ? room * (i - first) / (end - first - 1)
                                  : how.verticalAlign == 1 ? room / 2
                                                           : room;
            ShiftLineInBox(text, text.lines[size_t(i)], std::min<int64_t>(along, 0x1000000), 0);
        }
    }
}

// How far a first baseline the description gives moves the text's lines
// down (up when negative) from where its frame's top stands them.
int64_t FirstBaselineShift(CPicText& text, const BuildResult& how)
{
    if (!how.hasFirstBaseline || text.IsVertical())
        return 0;
    const KeptBox box(text);
    box.Compose(text, false);
    if (text.nLines <= 0)
        return 0;
    const int64_t dy = int64_t(box.frame.ymin) + Twips(how.firstBaseline) - 40 - text.lines.front().y;
    return std::clamp<int64_t>(dy, -0x1000000, 0x1000000);
}

// Moves the text's lines down in its box (its frame) as its description
// asks: the first baseline to its distance from the box's top (which lies
// the gutter of two pixels above the frame's), else the lines into the
// middle or to the bottom of the room they leave, none when they leave
// none. On the stage the text's bounds stay the box's, which an edited
// container shows.
void PlaceVertically(CPicText& text, const BuildResult& how, bool forStage)
{
    if (text.IsVertical())
        return PlaceAcross(text, how, forStage);
    if (how.verticalAlign == 0 && !how.hasFirstBaseline)
        return;
    // A box of columns places each column by its own lines, once they
    // are laid into the columns (ArrangeColumns).
    if (how.columns > 1 && !how.hasFirstBaseline)
        return;
    KeptBox box(text);
    SRECT &frame = box.frame, &visible = box.visible, &drawn = box.drawn;
    // Laid out again: the lines follow the frame.
    auto compose = [&] { box.Compose(text, true); };
    compose();
    if (text.nLines <= 0)
        return;
    const CTextLine& first = text.lines.front();
    const CTextLine& last = text.lines[size_t(text.nLines - 1)];
    if (how.verticalAlign == 3 && !how.hasFirstBaseline)
        return SpreadRoomOverLines(text, int64_t(frame.ymax) - frame.ymin - (int64_t(last.y) + last.descent - frame.ymin),
                                   box);
    int64_t dy = 0;
    if (how.hasFirstBaseline) {
        dy = int64_t(frame.ymin) + Twips(how.firstBaseline) - 40 - first.y;
    } else {
        const int64_t room = int64_t(frame.ymax) - frame.ymin - (int64_t(last.y) + last.descent - frame.ymin);
        if (room <= 0)
            return;
        dy = how.verticalAlign == 1 ? room / 2 : room;
    }
    dy = std::clamp<int64_t>(dy, -0x1000000, 0x1000000);
    if (dy == 0)
        return;
    for (SRECT* rect : {&frame, &visible, &drawn}) {
        if (rect != &frame && forStage)
            continue;
        rect->ymin = SCOORD(rect->ymin + dy);
        // The columns of a box are as tall as the room the first baseline
        // leaves them in it.
        if (rect != &frame || how.columns < 2)
            rect->ymax = SCOORD(rect->ymax + dy);
        else
            rect->ymax = std::max(rect->ymin, rect->ymax);
    }
    box.Restore(text);
    compose();
}

// A text for a container the stage describes nothing of: the frame its
// box gives, as a description would.
CPicText* EmptyTextFor(CPicVeldsparText* container)
{
    auto* text = new CPicText(1);
    text->SetFlags(0);
    const SRECT& box = container->GetBox();
    // The box less the gutter of two pixels on each side.
    auto inner = [](int32_t low, int32_t high) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t(high) - low - 80, 0, 0x7FFFFFF));
    };
    const int32_t width = inner(box.xmin, box.xmax), height = inner(box.ymin, box.ymax);
    text->frameRect = SRECT{0, width, 0, height};
    text->visibleBounds = text->frameRect;
    text->drawnBounds = text->frameRect;
    return text;
}

// A converted text of a box of columns: classic text has one column, so
// what the box holds is laid out again across the whole box, its frame
// the description's.
void WholeBox(CPicText& text, BuildResult& how)
{
    if (how.columns < 2)
        return;
    how.columns = 1;
    how.columnGap = 0;
    how.columnsFromRight = false;
    KeptBox(text).Compose(text, true);
}

} // namespace

ChainLayout LayOutChain(CPicVeldsparText* container, bool forStage)
{
    return LayOutChain(container, nullptr, forStage);
}

ChainLayout LayOutChain(CPicVeldsparText* container,
                        const std::function<void(CPicVeldsparText*, CPicText&)>& prepare, bool forStage)
{
    ChainLayout out;
    if (!container)
        return out;
    NoUndoScope noUndo;
    container->GetOrderedLinkedContainerList(out.chain);
    if (out.chain.empty())
        out.chain.push_back(container);
    Carried carried;
    std::vector<BuildResult> placements;
    for (std::size_t i = 0; i < out.chain.size(); ++i) {
        CPicVeldsparText* at = out.chain[i];
        StageVeldsparPreview* preview = prepare ? at->getVeldsparPreviewManager() : nullptr;
        const CString description = preview ? preview->getStageLayoutProperties(at->PreviewAtom())
                                            : VeldsparDozade::getVeldsparToClassicObjectProperties(at);
        std::unique_ptr<CPicText> text;
        placements.emplace_back();
        if (!description.IsEmpty()) {
            text.reset(buildPicTextFromXML(description, &placements.back(), forStage));
            // A container that holds no text describes its box alone: it
            // shows only what flows into it.
            if (text && TextLength(*text) == 0 && carried.chars.empty())
                text.reset();
            if (text && prepare)
                prepare(at, *text);
        } else if (!carried.chars.empty()) {
            text.reset(EmptyTextFor(at));
        }
        if (text) {
            Prepend(*text, carried);
            carried = Carried{};
            // The last container keeps what is left: nothing is lost.
            if (i + 1 < out.chain.size()) {
                // A first baseline below the first line's own moves the
                // lines down: the box holds that much less of them.
                const int64_t shift = FirstBaselineShift(*text, placements.back());
                const int32_t height = static_cast<int32_t>(std::clamp<int64_t>(
                    int64_t(text->frameRect.ymax) - text->frameRect.ymin - shift, 0, 0x7FFFFFF));
                const int columns = placements.back().columns;
                // A conversion splits the flow where the stage does.
                const SRECT box = text->frameRect;
                if (columns > 1 && !forStage) {
                    text->frameRect = placements.back().firstColumn;
                    text->InvalChars(0, 0xffff);
                    text->needCompose = true;
                }
                carried = columns > 1 ? TakeColumnsOverflow(*text, height, columns) : TakeOverflow(*text, height);
                text->frameRect = box;
            }
        }
        out.texts.push_back(std::move(text));
        out.looks.push_back(placements.back().look);
    }
    for (std::size_t i = 0; i < out.texts.size(); ++i)
        if (out.texts[i]) {
            if (!forStage)
                WholeBox(*out.texts[i], placements[i]);
            PlaceVertically(*out.texts[i], placements[i], forStage);
            JustifyRichLines(*out.texts[i]);
            ArrangeColumns(*out.texts[i], placements[i]);
        }
    return out;
}

bool copyObjAttributes(CPicVeldsparText* from, CPicText* to)
{
    if (!from || !to)
        return false;
    const CString name = from->GetInstanceName();
    const CString stringId = from->GetStringId();
    OwnedGraphicEffectList filters;
    if (const CObList* list = from->GetFilters(); list && !list->IsEmpty()) {
        filters.reset(new CObList(10));
        CopyGraphicEffectList(filters.get(), list);
    }
    MATRIX m;
    from->GetMatrix(&m);
    SPOINT centre;
    from->GetCenter(&centre);
    if (to->GetTextType() == CPicText::textStatic) {
        to->SetInstanceName(CString());
        to->SetStringId(CString());
    } else {
        to->SetInstanceName(name);
        to->SetStringId(stringId);
    }
    m.tx += 40;
    m.ty += 40;
    bool removed = false;
    if (MatrixIsSkewed(&m, 0.001) || MatrixIsRotated(&m) || MatrixIsFlipped(&m)) {
        bool deviceFonts = (to->editFlags & CPicText::kDeviceFonts) != 0;
        for (int i = 0; !deviceFonts && i < to->GetLength(); ++i)
            deviceFonts = to->StyleOf(i).IsGenericDeviceFont();
        if (deviceFonts) {
            SPOINT scale, angles;
            MatrixDecompose(&m, &scale, &angles);
            m = MATRIX{scale.x, 0, 0, scale.y, m.tx, m.ty};
            removed = true;
        }
    }
    if (from->HasCenter() || from->BelongsToNewAnimationSpan())
        to->SetCenter(&centre);
    to->SetMatrix(&m);
    if (filters)
        to->ChangeGraphicEffectsList(filters.get(), true, true, -1, -1);
    if (to->GetLineType() == 3)
        to->SetText(VeldsparDozade::getTextInFlow(from, false, false));
    return removed;
}

// ---------------------------------------------------------------------------
// Links

void VeldsparBreakLinks(CPicVeldsparText* container, ChangedConnectionTracker* tracker)
{
    if (!container)
        return;
    CPicVeldsparText* next = container->GetConnectedObject(1);
    CPicVeldsparText* prev = container->GetConnectedObject(0);
    std::vector<CPicVeldsparText*> chain;
    if (next || prev)
        container->GetOrderedLinkedContainerList(chain);
    auto record = [&](CPicVeldsparText* text) {
        if (tracker)
            tracker->Record(text, true);
    };
    std::vector<CPicVeldsparText*> seen;
    auto fresh = [&](CPicVeldsparText* text) {
        if (std::find(seen.begin(), seen.end(), text) != seen.end())
            return false;
        seen.push_back(text);
        return true;
    };
    if (next) {
        record(container);
        for (CPicVeldsparText* at = next; at && fresh(at) && seen.size() < CPicVeldsparText::kMaxChain;) {
            CPicVeldsparText* after = at->GetConnectedObject(1);
            at->SetPrevConnection(nullptr);
            record(at);
            at = after;
        }
    }
    seen.clear();
    if (prev) {
        record(container);
        for (CPicVeldsparText* at = prev; at && fresh(at) && seen.size() < CPicVeldsparText::kMaxChain;) {
            CPicVeldsparText* before = at->GetConnectedObject(0);
            at->SetNextConnection(nullptr);
            record(at);
            at = before;
        }
    }
    ConnectionInitiator::FixConnections(nullptr, tracker);
    if (CDocumentModel* doc = container->OwnerModel()) {
        if (IStagePlayer* player = doc->GetStagePlayerManager().GetPlayer(false))
            player->ForceRefresh(false);
        if (!chain.empty())
            if (StageVeldsparPreview* preview = container->getVeldsparPreviewManager())
                preview->propagateContainerProps(container->PreviewAtom(), chain);
    }
}

// ---------------------------------------------------------------------------
// The document

void GetAllVeldsparObjectsInDoc(CDocumentModel* doc, std::vector<CPicVeldsparText*>& out)
{
    if (!doc)
        return;
    const CString* kinds[] = {&CPicVeldsparText::TYPE_NAME};
    for (CDocumentPage* first : {doc->GetFirstPage(), doc->GetFirstSymbol()}) {
        for (CDocumentPage* page = first; page; page = page->GetNextPage()) {
            if (first == doc->GetFirstSymbol() && page->GetParentID() == kTrashFolderID)
                continue;
            page->AddRef();
            std::vector<CPicASObj*> found;
            CPicASObj::FindAllMatchingCPicASObjDescendents(found, page->GetContent(), kinds, 1);
            for (CPicASObj* object : found)
                if (object->IsPicVeldsparText())
                    out.push_back(static_cast<CPicVeldsparText*>(object));
            page->Release();
        }
    }
}

namespace {

// Puts the delete context and the player's keep-all setting back.
class ConversionScope
{
public:
    ConversionScope(CDocumentModel* doc, IStagePlayer* player) : m_player(player), m_context(CPicObj::sDeleteContext)
    {
        CPicObj::sDeleteContext = doc;
        m_player->InitializeVeldspar(true);
        m_keep = m_player->SetKeepAllRenderedCPicASObj(true);
    }
    ~ConversionScope()
    {
        m_player->SetKeepAllRenderedCPicASObj(m_keep);
        CPicObj::sDeleteContext = m_context;
    }
    ConversionScope(const ConversionScope&) = delete;
    ConversionScope& operator=(const ConversionScope&) = delete;

private:
    IStagePlayer* m_player;
    CDocumentModel* m_context;
    bool m_keep = false;
};

} // namespace

namespace {

GiveLiveStageProc gGiveLiveStage = nullptr;

} // namespace

namespace {

// A graphic by the name of its library item, quoted.
std::u16string InlineGraphicName(CPicObj* object)
{
    CLibraryItem* item = nullptr;
    if (object->IsPicSymbol())
        item = static_cast<CPicSymbol*>(object)->GetLibraryPage();
    else if (object->IsPicBitmap())
        item = static_cast<CPicBitmap*>(object)->GetBits();
    CString name;
    if (item)
        item->GetNameForLibrary(name);
    if (name.IsEmpty())
        return LoadLocalizedText("$$$/IDS_VELDSPAR_UNNAMED_INLINE_GRAPHIC=an unnamed graphic");
    return u"\u201C" + name.Str() + u"\u201D";
}

std::u16string DroppedInlineGraphicsText(const std::vector<CPicVeldsparText*>& containers)
{
    std::vector<std::u16string> names;
    for (CPicVeldsparText* container : containers)
        for (CPicObj* child = container->GetFirstChild(); child; child = child->GetNext()) {
            std::u16string name = InlineGraphicName(child);
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    if (names.empty())
        return {};
    std::u16string list;
    for (const std::u16string& name : names)
        list += (list.empty() ? u"" : u", ") + name;
    return mediatext::WithValues(kDroppedInlineGraphicsMessage, {list});
}

}  // namespace

void SetGiveLiveStageProc(GiveLiveStageProc proc)
{
    gGiveLiveStage = proc;
}

int ChangeAllToClassic(CDocumentModel* doc, bool showMessage)
{
    if (!doc)
        return 0;
    std::vector<CPicVeldsparText*> containers;
    GetAllVeldsparObjectsInDoc(doc, containers);
    if (containers.empty())
        return 0;
    IStagePlayer* player = doc->GetStagePlayerManager().GetPlayer(true);
    if (!player && gGiveLiveStage && gGiveLiveStage(doc))
        player = doc->GetStagePlayerManager().GetPlayer(true);
    if (!player)
        return 0;
    ConversionScope scope(doc, player);
    for (CPicVeldsparText* container : containers) {
        player->ForceRenderCPicASObj(container);
        // The container's preview, which its description comes from.
        container->PrepareForPlayer(player);
    }
    // Each container becomes the text its flow placed in it, as the stage
    // shows it: the chains are laid out before their links are cut.
    std::map<CPicVeldsparText*, std::unique_ptr<CPicText>> placed;
    for (CPicVeldsparText* container : containers) {
        if (placed.count(container))
            continue;
        ChainLayout layout = LayOutChain(container, false);
        for (std::size_t i = 0; i < layout.chain.size(); ++i)
            placed[layout.chain[i]] = std::move(layout.texts[i]);
        placed.try_emplace(container);
    }
    {
        auto tracker = std::make_unique<ChangedConnectionTracker>();
        tracker->m_commit = true;
        for (CPicVeldsparText* container : containers)
            VeldsparBreakLinks(container, tracker.get());
        ConnectionInitiator::FixConnections(nullptr, tracker.get());
    }
    player->ForceRefresh(false);

    bool removedTransforms = false;
    int converted = 0;
    // The inline graphics of the containers that become classic text are
    // lost with them; the message names them.
    std::vector<CPicVeldsparText*> taken;
    for (CPicVeldsparText* container : containers)
        if (auto it = placed.find(container); it != placed.end() && it->second)
            taken.push_back(container);
    const std::u16string dropped = DroppedInlineGraphicsText(taken);
    for (CPicVeldsparText* container : containers) {
        CPicObj* parent = container->GetParent();
        // A container the live stage cannot describe (and into which no
        // text flows) stays as it is (its markup is saved again) rather
        // than becoming an empty text.
        auto it = placed.find(container);
        if (it == placed.end() || !it->second)
            continue;
        ++converted;
        CPicText* text = it->second.release();
        removedTransforms = copyObjAttributes(container, text) || removedTransforms;
        if (parent)
            parent->AddChild(text, CPicObj::kAfterSibling, container);
        text->Select(container->IsSelected(), false);
        text->convertedFromRichText = 1;
        if (parent && parent->IsPicFrame()) {
            auto* frame = static_cast<CPicFrame*>(parent);
            if (frame->IsMotionObject()) {
                frame->RecalculateMotionObjectFrames(true);
                frame->UpdateMotionPathFromMotionObject(true, true, 1);
            }
        }
        if (container->GetParent()) {
            container->Orphan();
            container->Clear();
        }
        if (!parent)
            delete text;
        else if (CDocumentPage* page = text->OwnerPage(); page && page->IsSymbol())
            page->SetModified(true);
    }
    if (!converted)
        return 0;
    if (converted == static_cast<int>(containers.size()))
        CFontElem::ClearDF4(doc);
    player->ForceRefresh(false);
    doc->SetModifiedFlag(true, true);
    const char* key = removedTransforms ? kConvertedTransformsMessage : kConvertedMessage;
    if (dropped.empty())
        SketchUtilities::DisplayMessageBox(key, 0, showMessage);
    else
        SketchUtilities::DisplayMessageBox((LoadLocalizedText(key) + u"  " + dropped).c_str(), 0, showMessage);
    return converted;
}

} // namespace veldspar2classic

bool VeldsparFontReferenceToStyle(const CString& face, bool bold, bool italic, CTextStyle* style)
{
    if (!style)
        return false;
    style->bold = 0;
    style->italic = 0;
    FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance();
    if (face.GetLength() > 0 && face[face.GetLength() - 1] == u'*') {
        const uint32_t key = fonts ? fonts->LookupRegisteredFont(face) : 0;
        if (!key)
            return false;
        style->StyleSetFontKey(key);
        return true;
    }
    FRFontRef font;
    if (fonts)
        font = face.GetLength() > 0 && face[0] == u'_' ? fonts->LookupFont(face) : fonts->SWFDeviceFontLookup(face, bold, italic);
    if (font && fonts)
        style->StyleSetFontKey(fonts->GetFontMenuID(font));
    else
        style->StyleSetFont(face);
    return true;
}
