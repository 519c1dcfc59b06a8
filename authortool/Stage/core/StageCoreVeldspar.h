// Rich text on the stage core: the layout engine's side of the rich text
// preview ("ks.text.PreviewManager"). One preview object answers for every
// container of the player: each call names its container first (the
// container's host object), and the preview keeps a state for each
// container named; from that host it reads the container's markup (a text
// flow, read through the document folder library's text-flow reader) and
// answers the questions about its text: the text and its length, raw
// indices and paragraph positions, the selection, replacements and
// deletions (each a step of the stage's undo, by generation), the fonts of
// a range, the properties, and the container's text described as one
// classic text element of the folder format. The runs of that description are the runs the stage lays the
// container out in, so the stage and a conversion to classic text agree.
//
// What the engine reads of a flow: of each leaf the font family and size,
// the weight ("leafCode1" 1: bold) and the slant ("leafCode2" 1: italic),
// the colour and its opacity, the line height, the tracking, the baseline
// shift, the language, the highlight, the strike-through ("leafFlag") and
// the attributes that are words (kerning, underline, rotation, case, digit
// case and width, baselines, breaks, ligatures, horizontal-in-vertical),
// each a code of the leaf; links (their address and target); of each
// paragraph its alignment ("paragraphCode3": 0 start, 1 end, 2 centre,
// 3 justify), indents and spaces and the paragraph attributes that are
// words; of the flow the container's paddings, columns, vertical alignment
// and first baseline, the flow's progression, line breaks, direction and
// language, and the text object's own settings (attributes "object...");
// and inline graphics (kept and written back; a classic description has
// no place for them and leaves them out, the one the stage lays itself out
// with keeps their places). A leaf inherits what it leaves
// at its initial value (or names with it) from the element around it.
// Breaks end paragraphs; tabs are tab characters.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace stagecore {

struct Class;
class ClassTable;

namespace veldspar {

// How many characters a flow holds at most; longer text is cut.
constexpr std::size_t kMaxFlowCharacters = 1u << 20;

struct Style {
    std::string family = "Arial";
    double size = 12;
    bool bold = false;
    bool italic = false;
    std::uint32_t color = 0;   // 0xRRGGBB
    double lineHeight = 120;
    bool lineHeightPercent = true;
    std::string url, target;
    // An inline graphic's placeholder (U+FFFC): its index in the flow's
    // list of inline graphics; -1 for text.
    int inlineIndex = -1;
    // The opacity of the characters, 0 to 1.
    double alpha = 1;
    // Letter spacing after each character: points, or a percentage of the
    // size.
    double tracking = 0;
    bool trackingPercent = false;
    // The shift of the baseline: a number in points (`shiftCode` 0), a
    // percentage of the size (`shiftCode` kShiftPercent), superscript (1)
    // or subscript (2).
    int shiftCode = 0;
    double shift = 0;
    std::string locale = "en";
    // The highlight behind the characters, unless transparent.
    bool highlight = false;
    std::uint32_t highlightColor = 0;
    double highlightAlpha = 1;
    bool lineThrough = false;
    // The character attributes that are words: each the index of its value
    // in its list of words (see kCharacterCodes in the engine).
    std::vector<int> codes = DefaultCharacterCodes();
    bool operator==(const Style& o) const
    {
        return family == o.family && size == o.size && bold == o.bold && italic == o.italic && color == o.color &&
               lineHeight == o.lineHeight && lineHeightPercent == o.lineHeightPercent && url == o.url &&
               target == o.target && inlineIndex == o.inlineIndex && alpha == o.alpha && tracking == o.tracking &&
               trackingPercent == o.trackingPercent && shiftCode == o.shiftCode && shift == o.shift &&
               locale == o.locale && highlight == o.highlight && highlightColor == o.highlightColor &&
               highlightAlpha == o.highlightAlpha && lineThrough == o.lineThrough && codes == o.codes;
    }
    static std::vector<int> DefaultCharacterCodes();
    // The line height in points.
    double Leading() const { return lineHeightPercent ? size * lineHeight / 100.0 : lineHeight; }
};

// An inline graphic of a flow as its markup gives it: the number of the
// container's inline object it shows (the source) and its size.
struct InlineGraphic {
    std::string source;
    int widthKind = 0, heightKind = 0;
    double width = 0, height = 0;
    bool widthPercent = false, heightPercent = false;
};

// The shift code that stands for a percentage of the size.
constexpr int kShiftPercent = 0x3FFFFFFF;

// The attributes of a paragraph besides its alignment: indents and spaces
// in points, and the attributes that are words (see kParagraphCodes).
struct ParagraphFormat {
    double textIndent = 0, startIndent = 0, endIndent = 0, spaceBefore = 0, spaceAfter = 0;
    std::vector<int> codes = DefaultParagraphCodes();
    bool operator==(const ParagraphFormat& o) const
    {
        return textIndent == o.textIndent && startIndent == o.startIndent && endIndent == o.endIndent &&
               spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter && codes == o.codes;
    }
    static std::vector<int> DefaultParagraphCodes();
};

// The attributes of the container and of the flow as a whole: paddings,
// columns and the first baseline in points, the attributes that are words
// (see kContainerCodes), the flow's language, and the text object's own
// settings ("sc/..."), kept by name.
struct ContainerFormat {
    double paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    double columnGap = 20, firstBaselineOffset = 0;
    int columnCount = 1;   // 0: as many as fit ("auto")
    double columnWidth = 0;   // 0: the box's width shared out ("auto")
    std::vector<int> codes = DefaultContainerCodes();
    std::string locale = "en";
    std::vector<std::pair<std::string, std::string>> object;
    bool operator==(const ContainerFormat& o) const
    {
        return paddingLeft == o.paddingLeft && paddingRight == o.paddingRight && paddingTop == o.paddingTop &&
               paddingBottom == o.paddingBottom && columnGap == o.columnGap &&
               firstBaselineOffset == o.firstBaselineOffset && columnCount == o.columnCount && codes == o.codes &&
               locale == o.locale && object == o.object && columnWidth == o.columnWidth;
    }
    static std::vector<int> DefaultContainerCodes();
};

// A flow as the engine keeps it: the text with paragraphs ended by U+000D
// and an inline graphic as U+FFFC, a style per character (an index into
// the table), and an alignment per paragraph (one more than there are
// paragraph ends).
struct Flow {
    std::u16string text;
    std::vector<int> styleOf;
    std::vector<Style> styles;
    std::vector<InlineGraphic> inlines;
    std::vector<int> align{0};
    // The other attributes of each paragraph, alongside `align`.
    std::vector<ParagraphFormat> paragraphs{ParagraphFormat{}};
    ContainerFormat container;
    int selStart = 0, selEnd = 0;

    int Length() const { return static_cast<int>(text.size()); }
    int ParagraphCount() const { return static_cast<int>(align.size()); }
    // The style a character typed at `at` takes.
    const Style& StyleAt(int at) const;
    // The attributes of paragraph `number` (the defaults past the last).
    const ParagraphFormat& ParagraphAt(int number) const;
};

// Reads a text flow's markup. False (with the reader's message) when the
// markup is no text flow or damaged; `out` is then empty.
bool ReadMarkup(const std::string& markup, Flow& out, std::string* error = nullptr);
// The flow as markup the reader reads back to the same flow.
std::string WriteMarkup(const Flow& flow);

// The raw index of a paragraph position (-1 outside the flow), and back.
int RawIndex(const Flow& flow, int paragraph, int index);
bool ParagraphAndIndex(const Flow& flow, int raw, int& paragraph, int& index);
// Replaces `length` characters from `start` (both held to the text) with
// `with`, whose line ends become paragraph ends; the new characters take
// the style of the one before them.
void Replace(Flow& flow, int start, int length, const std::u16string& with);
// Removes every inline graphic that shows the inline object `source`;
// false when the flow has none.
bool RemoveInlineGraphic(Flow& flow, const std::string& source);
// "start,end,font,bold,italic,size" for each run that meets the range,
// items separated by ";".
std::string FontString(const Flow& flow, int start, int end);
// The properties of the style at the selection, a "name\tvalue" a line.
std::string Properties(const Flow& flow);
// One property set on the selection (the whole text without one); false
// for a name the engine does not know or a value it cannot take.
bool SetProperty(Flow& flow, const std::string& name, const std::string& value);
// The flow laid out in a box (pixels) as one classic static text element;
// empty for a flow without text. With `inlinePlaces` (the stage's own
// layout) each inline graphic keeps its place in the runs as U+FFFC (the
// stage's layout sizes and draws it there), and a flow without text gives
// the element without runs, its box's settings for the text that flows
// into it from the containers before; without, the graphics are left out.
std::string ClassicDescription(const Flow& flow, double x, double y, double width, double height,
                               bool inlinePlaces = false);
// The columns a box `width` points wide holds: their number (at least one)
// and the width of each, the gap between them set apart.
struct Columns {
    int count = 1;
    double width = 0;
};
Columns ColumnsIn(const ContainerFormat& container, double width);
// The inline graphics of a flow in text order, a line each: the source,
// the width and the height as the markup gives them ("40", "50%", "0" for
// automatic), separated by tabs.
std::string InlineGraphics(const Flow& flow);
// The text object's settings: editable ("sc/editPolicy" readWrite), shown
// as a password, a point text (which grows with its text and does not
// wrap).
bool IsEditableFlow(const Flow& flow);
bool IsPasswordFlow(const Flow& flow);
bool IsPointTextFlow(const Flow& flow);
// What typing `with` over `length` characters from `start` puts in: its
// line ends as paragraph ends, none in a text of one line
// ("sc/multiline" false), and no more than a largest number of characters
// ("sc/maxChars", 0 for none) leaves room for.
std::u16string TypedText(const Flow& flow, int start, int length, std::u16string_view with);

} // namespace veldspar

// The preview class, and the root's undo of rich text edits.
void AddVeldsparClasses(ClassTable& table, Class& root);

} // namespace stagecore
