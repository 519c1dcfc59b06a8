// The stage core's rich text engine on its own: flows read from markup
// through the text-flow reader (inheritance, paragraphs, breaks, links,
// damaged input), written back and read again, edited across paragraphs,
// indices both ways, font strings, properties and the classic description.
#include <gtest/gtest.h>

#include "Stage/core/StageCoreVeldspar.h"

namespace {

using namespace stagecore::veldspar;

// Reads markup that a test needs to be good. A refused read is recorded with EXPECT, which doesn't
// end the test, so a flow still comes back and the caller runs on with it. Tests that go on to use
// fixed positions therefore assert the text first. The markup goes into the message because one
// helper serves many tests.
Flow Read(const std::string& markup)
{
    Flow flow;
    std::string error;
    EXPECT_TRUE(ReadMarkup(markup, flow, &error)) << error << " for " << markup;
    return flow;
}

// Finds a character's style in two steps: styleOf holds one number per character, and that number
// picks an entry in the flow's shared styles. Neither index is checked here, so the position has
// to lie inside the text. The result refers into the flow, so it mustn't outlive the flow or be
// kept across an edit.
const Style& StyleOf(const Flow& flow, int at)
{
    return flow.styles[static_cast<std::size_t>(flow.styleOf[static_cast<std::size_t>(at)])];
}

// One flow mixes the cases that matter for inheritance: values set on the root, a leaf that
// overrides one of them, a break inside a paragraph, a tab and a link. The size inside
// linkNormalFormat is there to show that a format element adds no characters to the text.
TEST(StageCoreVeldspar, AFlowsLeavesInheritWhatTheyLeaveAtTheirInitialValues)
{
    const Flow flow = Read(R"(<TextFlow fontFamily="Fixture Sans" fontSize="18" color="#FF0000">)"
                           R"(<p paragraphCode3="2"><span leafCode1="1">He</span>llo</p>)"
                           R"(<p><span fontSize="9" leafCode2="1">W</span><br/>x<tab/>y)"
                           R"(<a href="http://e.example/" target="_top">z</a></p>)"
                           R"(<linkNormalFormat><TextLayoutFormat fontSize="40"/></linkNormalFormat></TextFlow>)");
    // The positions used below count from this text: W is 6, the break after it 7, x 8, the tab 9,
    // y 10 and z 11. ASSERT ends the test here, since with another text the checks would look at
    // the wrong characters or past the end.
    ASSERT_EQ(flow.text, u"Hello\rW\rx\tyz");
    // Paragraph ends and tabs have a style entry too, so the two lengths match exactly and one
    // index serves both.
    ASSERT_EQ(flow.styleOf.size(), flow.text.size());
    // Three entries for two p elements: the br ends a paragraph just as a closing p does, and both
    // halves of the split p get their own alignment.
    EXPECT_EQ(flow.align, (std::vector<int>{2, 0, 0}));
    const Style& bold = StyleOf(flow, 0);
    EXPECT_EQ(bold.family, "Fixture Sans");
    EXPECT_EQ(bold.size, 18);
    EXPECT_TRUE(bold.bold);
    EXPECT_EQ(bold.color, 0xFF0000u);
    // Position 2 is the first l, just after the span around "He". It shows that bold ends with its
    // leaf.
    EXPECT_FALSE(StyleOf(flow, 2).bold);
    EXPECT_EQ(StyleOf(flow, 6).size, 9);
    EXPECT_TRUE(StyleOf(flow, 6).italic);
    // The leaf gives its own size, 9, but no family, so the family still comes from the root. Each
    // value is inherited by itself, not the style as a whole.
    EXPECT_EQ(StyleOf(flow, 6).family, "Fixture Sans");
    EXPECT_EQ(StyleOf(flow, 11).url, "http://e.example/");
    EXPECT_EQ(StyleOf(flow, 11).target, "_top");
    // y stands directly before the link, so a link that reached one character too far to the left
    // would show here.
    EXPECT_TRUE(StyleOf(flow, 10).url.empty());

    // Written and read again: the same flow.
    const Flow again = Read(WriteMarkup(flow));
    EXPECT_EQ(again.text, flow.text);
    EXPECT_EQ(again.align, flow.align);
    // Styles are compared by value, character by character, and not by their numbers in styleOf.
    // The flow read back may number its styles differently and still be the same flow.
    for (int i = 0; i < flow.Length(); ++i) {
        EXPECT_TRUE(StyleOf(again, i) == StyleOf(flow, i)) << "character " << i;
    }
}

// A refused read has to leave a definite state: false returned, the text emptied and a message
// set. The inputs are an empty string, a wrong root, an element left open, plain text and a second
// root after the first.
TEST(StageCoreVeldspar, MarkupThatIsNoFlowIsRefused)
{
    const char* const bad[] = {"", "<flow><p>Hello</p></flow>", "<TextFlow><p>open", "not markup at all",
                               "<TextFlow><p>a</p></TextFlow><TextFlow/>"};
    for (const char* markup : bad) {
        Flow flow;
        // Put in beforehand so that the check for an empty text proves the read cleared it. A
        // fresh flow would pass that check without the reader doing anything.
        flow.text = u"old";
        std::string error;
        EXPECT_FALSE(ReadMarkup(markup, flow, &error)) << markup;
        EXPECT_TRUE(flow.text.empty()) << markup;
        EXPECT_FALSE(error.empty()) << markup;
    }
    // Nesting past the reader's bound stops the read.
    std::string deep = "<TextFlow>";
    for (int i = 0; i < 300; ++i)
        deep += "<span>";
    Flow flow;
    // Called without the error string, which callers may leave out.
    EXPECT_FALSE(ReadMarkup(deep, flow));
}

// Checks the two conversions against each other. A raw index counts every character, paragraph
// ends included; a paragraph position starts again at 0 after each of them. An empty middle
// paragraph is included because it has just one position, and that lies between two paragraph
// ends.
TEST(StageCoreVeldspar, RawIndicesAndParagraphPositionsAgree)
{
    const Flow flow = Read("<TextFlow><p>ab</p><p></p><p>cde</p></TextFlow>");
    ASSERT_EQ(flow.text, u"ab\r\rcde");
    struct Case {
        int paragraph, index, raw;
    };
    // The paragraphs start at raw 0, 3 and 4, and the raw index is that start plus the index: {2,
    // 3} gives 4 + 3 = 7, the end of the text. An index equal to the paragraph's length is valid,
    // as in {0, 2}, but one more, {0, 3}, would cross the paragraph end and gives -1 instead of
    // running into the next paragraph.
    const Case cases[] = {{0, 0, 0}, {0, 2, 2}, {1, 0, 3}, {2, 0, 4}, {2, 3, 7}, {0, 3, -1}, {3, 0, -1}, {-1, 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(RawIndex(flow, c.paragraph, c.index), c.raw) << c.paragraph << "," << c.index;
        // The way back is tried for the valid cases alone, as -1 stands for no position.
        if (c.raw >= 0) {
            int paragraph = 0, index = 0;
            ASSERT_TRUE(ParagraphAndIndex(flow, c.raw, paragraph, index));
            EXPECT_EQ(paragraph, c.paragraph);
            EXPECT_EQ(index, c.index);
        }
    }
    int paragraph = 0, index = 0;
    // The text has 7 characters, so 7 is the last valid raw index and 8 the first that isn't. On
    // failure both results are set to -1, overwriting the zeros given here.
    EXPECT_FALSE(ParagraphAndIndex(flow, 8, paragraph, index));
    EXPECT_EQ(paragraph, -1);
    EXPECT_EQ(index, -1);
}

// One flow goes through a chain of edits, each starting from the text the last one left, so the
// order of the steps matters. The text, the styles, the alignments and the selection have to stay
// in step throughout.
TEST(StageCoreVeldspar, ReplacementsKeepStylesAndParagraphs)
{
    Flow flow = Read(R"(<TextFlow><p paragraphCode3="2"><span leafCode1="1">Hello</span> World</p></TextFlow>)");
    // Typed text takes the style before it; a line end splits the
    // paragraph, which both halves keep the alignment of.
    Replace(flow, 5, 0, u"!\r\nNew");
    // The carriage return and line feed typed together become a single paragraph end, not two.
    EXPECT_EQ(flow.text, u"Hello!\rNew World");
    EXPECT_EQ(flow.align, (std::vector<int>{2, 2}));
    EXPECT_TRUE(StyleOf(flow, 5).bold);
    // Position 9 is the w of "New", which lies past the new paragraph end and is still bold: the
    // whole insertion takes the style found before it, not just its first line. Position 11, the W
    // of "World", keeps its plain style.
    EXPECT_TRUE(StyleOf(flow, 9).bold);
    EXPECT_FALSE(StyleOf(flow, 11).bold);
    // The selection collapses to the end of what was inserted: 5 plus the five characters stored
    // (the exclamation mark, the paragraph end and "New") is 10.
    EXPECT_EQ(flow.selStart, 10);
    EXPECT_EQ(flow.selEnd, 10);
    // Deleting across the paragraph end joins the paragraphs.
    Replace(flow, 5, 5, u"");
    EXPECT_EQ(flow.text, u"Hello World");
    // Joining has to drop one alignment as well, or the list would have more entries than the text
    // has paragraphs.
    EXPECT_EQ(flow.align, (std::vector<int>{2}));
    // Ranges past the text are held to it.
    Replace(flow, 8, 100, u"ld?");
    // From 8 just three characters are left, so the count of 100 is cut to 3: "Hello Wo" stays and
    // "ld?" follows it.
    EXPECT_EQ(flow.text, u"Hello Wold?");
    Replace(flow, -4, 2, u"J");
    // The start of -4 becomes 0 and the count of 2 then runs from there, so "He" is replaced.
    // Counted from -4, the range would have ended before the text and removed nothing.
    EXPECT_EQ(flow.text, u"Jllo Wold?");
    EXPECT_EQ(flow.styleOf.size(), flow.text.size());
}

// Follows one flow of two differently styled runs through the font string, the property list,
// changes to a selection and the description. The description at the end shows the changes made on
// the way.
TEST(StageCoreVeldspar, FontStringsPropertiesAndTheClassicDescription)
{
    Flow flow = Read(R"(<TextFlow fontFamily="Times"><p><span fontFamily="Serif" leafCode1="1">Hello</span>)"
                     R"(<span leafCode2="1" color="#00FF00">Wor&amp;ld</span></p><p>x</p></TextFlow>)");
    // Each entry is start, end, family, bold, italic and size, with the end not included. The
    // escaped ampersand is one character of the text, so the second run is 6 long and ends at 5 +
    // 6 = 11.
    EXPECT_EQ(FontString(flow, 0, 11), "0,5,Serif,1,0,12;5,11,Times,0,1,12");
    // Runs are cut to the range asked for, and the positions still count from the start of the
    // flow, not of the range.
    EXPECT_EQ(FontString(flow, 3, 7), "3,5,Serif,1,0,12;5,7,Times,0,1,12");
    // A range whose end lies before its start gives an empty string; the two aren't swapped.
    EXPECT_EQ(FontString(flow, 7, 3), "");

    // An empty selection inside the second run: the properties reported are those of the text
    // around it.
    flow.selStart = flow.selEnd = 7;
    EXPECT_NE(Properties(flow).find("char/fontFamily\tTimes\n"), std::string::npos) << Properties(flow);
    EXPECT_NE(Properties(flow).find("char/fontStyle\titalic\n"), std::string::npos);
    flow.selStart = 0;
    flow.selEnd = 5;
    EXPECT_TRUE(SetProperty(flow, "char/fontSize", "24"));
    // The selection covers characters, but a paragraph property goes to the whole paragraph it
    // touches and leaves the next one alone, as the alignments show further down.
    EXPECT_TRUE(SetProperty(flow, "par/textAlign", "center"));
    EXPECT_FALSE(SetProperty(flow, "char/fontSize", "huge"));
    EXPECT_FALSE(SetProperty(flow, "char/unknown", "1"));
    EXPECT_EQ(StyleOf(flow, 4).size, 24);
    // Position 5 is the selection's end, which isn't part of it, so its size is still 12.
    EXPECT_EQ(StyleOf(flow, 5).size, 12);
    // Setting "center" stores 2, the same number the markup gave in the tests above.
    EXPECT_EQ(flow.align, (std::vector<int>{2, 0}));

    const std::string description = ClassicDescription(flow, 10, 20, 100, 50);
    // Compared as a whole, so attribute order counts too. Each paragraph has a textRuns element of
    // its own, and leading is 1.2 times the size: 28.8 for 24 and 14.4 for 12. Bold and italic are
    // written where they are set and left out otherwise, and the ampersand is escaped again.
    EXPECT_EQ(description,
              "<DOMStaticText left=\"10\" top=\"20\" width=\"100\" height=\"50\"><textRuns>"
              "<DOMTextRun><characters>Hello</characters><textAttrs><DOMTextAttrs alignment=\"center\" autoKern=\"true\" "
              "bold=\"true\" face=\"Serif\" fillColor=\"#000000\" leading=\"28.8\" size=\"24\"/></textAttrs></DOMTextRun>"
              "<DOMTextRun><characters>Wor&amp;ld</characters><textAttrs><DOMTextAttrs alignment=\"center\" "
              "autoKern=\"true\" italic=\"true\" face=\"Times\" fillColor=\"#00FF00\" leading=\"14.4\" size=\"12\"/></textAttrs>"
              "</DOMTextRun></textRuns><textRuns><DOMTextRun><characters>x</characters><textAttrs><DOMTextAttrs "
              "alignment=\"left\" autoKern=\"true\" face=\"Times\" fillColor=\"#000000\" leading=\"14.4\" size=\"12\"/></textAttrs>"
              "</DOMTextRun></textRuns></DOMStaticText>");
    // A flow whose one paragraph is empty has no run to describe, so the result is an empty string
    // and not an empty element.
    EXPECT_EQ(ClassicDescription(Read("<TextFlow><p></p></TextFlow>"), 0, 0, 10, 10), "");
}

// A graphic takes up one character, U+FFFC, in the text, and that character's style points to its
// entry in inlines. Edits and removals have to keep the character, the entry and the selection in
// agreement.
TEST(StageCoreVeldspar, InlineGraphicsStayInTheFlowThroughEditsAndLeaveWithTheirObject)
{
    Flow flow = Read(R"(<TextFlow><p>a<img source="3" widthKind="1" width="40" height="50%"/>b</p>)"
                     R"(<p><img source="7"/>c</p></TextFlow>)");
    ASSERT_EQ(flow.text, u"a\uFFFCb\r\uFFFCc");
    ASSERT_EQ(flow.inlines.size(), 2u);
    EXPECT_EQ(flow.inlines[0].source, "3");
    EXPECT_EQ(flow.inlines[0].widthKind, 1);
    EXPECT_EQ(flow.inlines[0].width, 40);
    EXPECT_TRUE(flow.inlines[0].heightPercent);

    // Typed after a graphic, text is text; written and read back, the
    // graphics are where they were.
    Replace(flow, 2, 0, u"x");
    // Typed text takes the style before it, and here that is the style of a graphic. The link to
    // the graphic has to be left behind, or the x would count as a second copy of it.
    EXPECT_EQ(StyleOf(flow, 2).inlineIndex, -1);
    const std::string markup = WriteMarkup(flow);
    EXPECT_NE(markup.find(R"(<img source="3" widthKind="1" width="40" height="50%"/>)"), std::string::npos) << markup;
    const Flow back = Read(markup);
    EXPECT_EQ(back.text, u"a\uFFFCxb\r\uFFFCc");
    ASSERT_EQ(back.inlines.size(), 2u);
    EXPECT_EQ(back.inlines[1].source, "7");

    // A classic text has no graphics: the description and the font string
    // leave them out.
    const std::string description = ClassicDescription(flow, 0, 0, 100, 50);
    // These bytes are U+FFFC in UTF-8, the encoding of the description; the flow's own text is
    // UTF-16.
    EXPECT_EQ(description.find("\xEF\xBF\xBC"), std::string::npos) << description;
    EXPECT_NE(description.find("<characters>a</characters>"), std::string::npos) << description;
    // The x and the b share a style and stand side by side, so they make one run, while the
    // graphic left out before them still parts them from the a.
    EXPECT_NE(description.find("<characters>xb</characters>"), std::string::npos) << description;
    // The graphic at 1 is skipped but its position isn't closed up: the second entry starts at 2,
    // so the numbers remain raw indices into the flow.
    EXPECT_EQ(FontString(flow, 0, 4), "0,1,Arial,0,0,12;2,4,Arial,0,0,12");

    // The object's graphics leave; an object the flow does not show changes
    // nothing.
    flow.selStart = flow.selEnd = 6;
    EXPECT_TRUE(RemoveInlineGraphic(flow, "3"));
    EXPECT_EQ(flow.text, u"axb\r\uFFFCc");
    // The graphic stood at 1, before the selection at 6, so the selection moves back by one and
    // still lies in front of the same character, the c.
    EXPECT_EQ(flow.selStart, 5);
    EXPECT_FALSE(RemoveInlineGraphic(flow, "9"));
    EXPECT_EQ(flow.text, u"axb\r\uFFFCc");
}

// The last argument of ClassicDescription decides whether placeholders are written. Both forms are
// made from the same flow, so the difference comes from that argument alone.
TEST(StageCoreVeldspar, TheStagesLayoutKeepsEachInlineGraphicInItsPlaceAndListsItsSize)
{
    const Flow flow = Read(R"(<TextFlow><p>a<img source="3" width="40" height="50%"/>b</p>)"
                           R"(<p><img source="7"/>c</p></TextFlow>)");
    // The stage's description holds a placeholder in each graphic's place,
    // in a run of its own; the conversion's holds none.
    const std::string placed = ClassicDescription(flow, 0, 0, 100, 50, true);
    EXPECT_NE(placed.find("<characters>a</characters>"), std::string::npos) << placed;
    EXPECT_NE(placed.find("<characters>\xEF\xBF\xBC</characters>"), std::string::npos) << placed;
    EXPECT_NE(placed.find("<characters>b</characters>"), std::string::npos) << placed;
    std::size_t count = 0;
    // Counts the placeholders over the whole description, so that one written twice, or missing
    // for the second graphic, shows up. The search goes on one byte past the last match, or it
    // would find the same one for ever.
    for (std::size_t at = placed.find("\xEF\xBF\xBC"); at != std::string::npos; at = placed.find("\xEF\xBF\xBC", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ClassicDescription(flow, 0, 0, 100, 50).find("\xEF\xBF\xBC"), std::string::npos);
    // The graphics in text order with the sizes the markup gives.
    EXPECT_EQ(InlineGraphics(flow), "3\t40\t50%\n7\t0\t0\n");
    EXPECT_EQ(InlineGraphics(Read("<TextFlow><p>plain</p></TextFlow>")), "");
}

// The value a property line reports, or "(none)".
std::string Reported(const Flow& flow, const std::string& name)
{
    const std::string text = Properties(flow);
    // The tab belongs to the key so that a name can't match a longer one that begins the same way.
    const std::string key = name + "\t";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        // A search backwards from position 0 can match at the line's start and nowhere else, so a
        // name inside another line's value isn't taken for the property.
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size());
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return "(none)";
}

// Takes each property through the same round: its initial value, a set, the report, the markup
// written and read again, and the report once more. Each case starts from a fresh flow, so no
// setting carries over to the next.
TEST(StageCoreVeldspar, EveryPropertyOfTheRichSectionsIsReportedSetAndKeptInTheMarkup)
{
    struct Case {
        const char* name;
        const char* initial;   // what a plain flow reports
        const char* value;     // set on "World"
        const char* reported;  // what is reported after
    };
    // A property appears more than once where it takes several forms, such as a number, a
    // percentage and a word. Character colours are reported in one form whatever was given, so
    // 0xff becomes #0000FF, while the colours under sc/ come back as they were set.
    // char/fontStyleWeight can be set but is never reported, hence "(none)" on both sides.
    const Case cases[] = {
        {"char/textAlpha", "1", "0.5", "0.5"},
        {"char/lineHeight", "120%", "18", "18"},
        {"char/lineHeight", "120%", "150%", "150%"},
        {"char/trackingRight", "0", "5%", "5%"},
        {"char/trackingRight", "0", "-2", "-2"},
        {"char/baselineShift", "0", "superscript", "superscript"},
        {"char/baselineShift", "0", "subscript", "subscript"},
        {"char/baselineShift", "0", "-30%", "-30%"},
        {"char/baselineShift", "0", "4", "4"},
        {"char/textDecoration", "none", "underline", "underline"},
        {"char/lineThrough", "false", "true", "true"},
        {"char/kerning", "auto", "off", "off"},
        {"char/kerning", "auto", "on", "on"},
        {"char/textRotation", "auto", "rotate270", "rotate270"},
        {"char/typographicCase", "default", "capsToSmallCaps", "capsToSmallCaps"},
        {"char/digitCase", "default", "oldStyle", "oldStyle"},
        {"char/digitWidth", "default", "tabular", "tabular"},
        {"char/dominantBaseline", "auto", "ideographicCenter", "ideographicCenter"},
        {"char/alignmentBaseline", "useDominantBaseline", "descent", "descent"},
        {"char/ligatureLevel", "common", "exotic", "exotic"},
        {"char/breakOpportunity", "auto", "none", "none"},
        {"char/locale", "en", "ja", "ja"},
        {"char/backgroundColor", "transparent", "0xff8000", "#FF8000"},
        {"char/backgroundAlpha", "1", "0.25", "0.25"},
        {"char/color", "#000000", "0xff", "#0000FF"},
        {"char/fontStyleWeight", "(none)", "Serif|italic|bold", "(none)"},
        {"tcy/tcy", "false", "true", "true"},
        {"link/url", "", "http://e.example/", "http://e.example/"},
        {"link/target", "", "_blank", "_blank"},
        {"par/textAlignLast", "start", "center", "center"},
        {"par/textIndent", "0", "-12.5", "-12.5"},
        {"par/paragraphStartIndent", "0", "7", "7"},
        {"par/paragraphEndIndent", "0", "8", "8"},
        {"par/paragraphSpaceBefore", "0", "3", "3"},
        {"par/paragraphSpaceAfter", "0", "4.5", "4.5"},
        {"par/direction", "ltr", "rtl", "rtl"},
        {"par/textJustify", "interWord", "distribute", "distribute"},
        {"par/justificationRule", "auto", "eastAsian", "eastAsian"},
        {"par/justificationStyle", "auto", "pushOutOnly", "pushOutOnly"},
        {"par/leadingModel", "auto", "ascentDescentUp", "ascentDescentUp"},
        {"cont/columnCount", "1", "3", "3"},
        {"cont/columnCount", "1", "auto", "auto"},
        {"cont/columnGap", "20", "12", "12"},
        {"cont/verticalAlign", "top", "bottom", "bottom"},
        {"cont/paddingLeft", "0", "2", "2"},
        {"cont/paddingRight", "0", "3", "3"},
        {"cont/paddingTop", "0", "4", "4"},
        {"cont/paddingBottom", "0", "5", "5"},
        {"cont/firstBaselineOffset", "auto", "ascent", "ascent"},
        {"cont/firstBaselineOffset", "auto", "14", "14"},
        {"flow/blockProgression", "tb", "rl", "rl"},
        {"flow/lineBreak", "toFit", "explicit", "explicit"},
        {"flow/direction", "ltr", "rtl", "rtl"},
        {"flow/locale", "en", "fr-FR", "fr-FR"},
        {"sc/editPolicy", "readSelect", "readOnly", "readOnly"},
        {"sc/antiAliasType", "advanced", "normal", "normal"},
        {"sc/embedFonts", "true", "false", "false"},
        {"sc/paddingLock", "false", "true", "true"},
        {"sc/borderWidth", "0", "2", "2"},
        {"sc/borderColor", "none", "0xff0000", "0xff0000"},
        {"sc/backgroundColor", "none", "0xffffff", "0xffffff"},
        {"sc/multiline", "true", "false", "false"},
        {"sc/displayAsPassword", "false", "true", "true"},
        {"sc/maxChars", "0", "40", "40"},
    };
    const std::string markup = "<TextFlow><p>Hello</p><p>World</p></TextFlow>";
    for (const Case& c : cases) {
        Flow flow = Read(markup);
        // The text is "Hello", a paragraph end at 5 and "World" from 6 to 11, so 8 is an insertion
        // point inside the second paragraph.
        flow.selStart = flow.selEnd = 8;
        EXPECT_EQ(Reported(flow, c.name), c.initial) << c.name;
        flow.selStart = 6;
        flow.selEnd = 11;
        ASSERT_TRUE(SetProperty(flow, c.name, c.value)) << c.name << " " << c.value;
        EXPECT_EQ(Reported(flow, c.name), c.reported) << c.name << " " << c.value;
        // Saved as markup and read again: the same, and the first paragraph
        // (for character and paragraph properties) as it was.
        const std::string written = WriteMarkup(flow);
        Flow again = Read(written);
        again.selStart = 6;
        again.selEnd = 11;
        EXPECT_EQ(Reported(again, c.name), c.reported) << c.name << " " << c.value << " in " << written;
        again.selStart = again.selEnd = 2;
        // Four characters are enough to tell these domains apart; the shorter names par and tcy
        // bring their slash along. Properties of cont, flow and sc belong to the flow as a whole,
        // so the first paragraph reports the new value as well and the check doesn't apply to
        // them.
        const std::string domain = std::string(c.name).substr(0, 4);
        if (domain == "char" || domain == "par/" || domain == "link" || domain == "tcy/") {
            EXPECT_EQ(Reported(again, c.name), c.initial) << c.name << " " << c.value << " in " << written;
        }
        // Writing what was read gives the same markup character for character. The selection has
        // been moved to 2 by now, so this also shows that it isn't part of the markup.
        EXPECT_EQ(WriteMarkup(again), written) << c.name;
    }
    // Family, style and weight at once.
    Flow flow = Read(markup);
    ASSERT_TRUE(SetProperty(flow, "char/fontStyleWeight", "Serif|italic|bold"));
    EXPECT_EQ(Reported(flow, "char/fontFamily"), "Serif");
    EXPECT_EQ(Reported(flow, "char/fontStyle"), "italic");
    EXPECT_EQ(Reported(flow, "char/fontWeight"), "bold");
    // A character property set at an insertion point changes the whole
    // text (the step the panel records for it is needed): no insertion
    // point is reported, for which the panel would record none.
    flow.selStart = flow.selEnd = 3;
    EXPECT_EQ(Reported(flow, "ro/isInsertionPoint"), "(none)");
}

// A refused value has to return false and leave no trace, not even a part of it applied. The list
// covers wrong words, values out of range, units and signs that aren't accepted, incomplete
// combinations and unknown names.
TEST(StageCoreVeldspar, PropertyValuesThatAreNoneOfTheirFormsChangeNothing)
{
    // Some limits differ between related properties: a space before of -3 is refused here, while a
    // text indent of -12.5 is accepted in the test above. "Serif|italic" lacks its third part and
    // is refused as a whole, so the family isn't set either.
    const std::pair<const char*, const char*> bad[] = {
        {"char/textAlpha", "2"},           {"char/textAlpha", "half"},     {"char/lineHeight", "-1"},
        {"char/lineHeight", "12pt"},       {"char/trackingRight", "5%%"}, {"char/baselineShift", "high"},
        {"char/kerning", "maybe"},         {"char/lineThrough", "yes"},    {"char/color", "#GG0000"},
        {"char/color", "-5"},              {"char/fontWeight", "heavy"},   {"char/fontStyleWeight", "Serif|italic"},
        {"char/locale", ""},               {"par/textIndent", "nan"},      {"par/paragraphSpaceBefore", "-3"},
        {"par/direction", "up"},           {"cont/columnCount", "0"},      {"cont/paddingLeft", "1e9"},
        {"cont/firstBaselineOffset", "x"}, {"flow/blockProgression", "lr"}, {"cont/unknown", "1"},
        {"sc/unknown", "1"},               {"nodomain", "1"},
    };
    const Flow original = Read(R"(<TextFlow><p>Hello</p></TextFlow>)");
    for (const auto& [name, value] : bad) {
        // A fresh copy for each case, so a change that slipped through in one can't hide in or
        // spoil the next.
        Flow flow = original;
        EXPECT_FALSE(SetProperty(flow, name, value)) << name << " " << value;
        EXPECT_EQ(WriteMarkup(flow), WriteMarkup(original)) << name << " " << value;
    }
}

// Sets one property of each kind and follows them into the description: character values on the
// run, indents on the paragraph's runs and paddings on the element's box.
TEST(StageCoreVeldspar, SpacingIndentsShiftsAndPaddingsReachTheClassicDescription)
{
    Flow flow = Read("<TextFlow><p>ab</p><p>cd</p></TextFlow>");
    flow.selStart = 0;
    // Just the a is selected. Character properties stay on it, while the paragraph properties set
    // below go to the whole first paragraph.
    flow.selEnd = 1;
    ASSERT_TRUE(SetProperty(flow, "char/trackingRight", "50%"));
    ASSERT_TRUE(SetProperty(flow, "char/baselineShift", "superscript"));
    ASSERT_TRUE(SetProperty(flow, "char/kerning", "off"));
    ASSERT_TRUE(SetProperty(flow, "par/textIndent", "6"));
    ASSERT_TRUE(SetProperty(flow, "par/paragraphStartIndent", "7"));
    ASSERT_TRUE(SetProperty(flow, "par/paragraphEndIndent", "8"));
    ASSERT_TRUE(SetProperty(flow, "cont/paddingLeft", "10"));
    ASSERT_TRUE(SetProperty(flow, "cont/paddingTop", "5"));
    ASSERT_TRUE(SetProperty(flow, "cont/paddingRight", "20"));
    ASSERT_TRUE(SetProperty(flow, "cont/paddingBottom", "200"));
    const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
    // The paddings come off the box: left and top move it to 10 and 5, and the width is 100 - 10 -
    // 20 = 70. The height would be 50 - 5 - 200 = -155 and is held at 0.
    EXPECT_EQ(d.substr(0, d.find('>') + 1), R"(<DOMStaticText left="10" top="5" width="70" height="0">)");
    // The first run: 12 pt at 50 % is 6 px more after each character.
    EXPECT_NE(d.find(R"(<characters>a</characters><textAttrs><DOMTextAttrs alignment="left" autoKern="false" )"
                     R"(characterPosition="superscript" face="Arial" fillColor="#000000" indent="6" leading="14.4" )"
                     R"(leftMargin="7" letterSpacing="6" rightMargin="8" size="12"/>)"),
              std::string::npos)
        << d;
    // The second paragraph keeps none of it.
    EXPECT_NE(d.find(R"(<characters>cd</characters><textAttrs><DOMTextAttrs alignment="left" autoKern="true" face="Arial" )"
                     R"(fillColor="#000000" leading="14.4" size="12"/>)"),
              std::string::npos)
        << d;
}

// What only the stage draws travels in the description beside the classic
// attributes: underline, strike-through and highlight on the runs, a
// baseline shift in points (a percentage of the size made points), the
// vertical alignment and a first baseline given in points (or as the line
// height) on the element; their initial values add nothing.
TEST(StageCoreVeldspar, DecorationsShiftsAndTheBoxsPlacementReachTheClassicDescription)
{
    struct Case {
        const char* name;
        const char* value;
        const char* expected;  // in the description; empty: nothing of it
    };
    // A percentage shift is taken of the size, so -50% of 12 is -6, and lineHeight becomes 12 ×
    // 1.2 = 14.4. Superscript is expected to add nothing here because it goes out as
    // characterPosition, which isn't among the words checked.
    const Case cases[] = {
        {"char/textDecoration", "underline", R"( underline="true")"},
        {"char/textDecoration", "none", ""},
        {"char/lineThrough", "true", R"( lineThrough="true")"},
        {"char/backgroundColor", "#FFFF00", R"( highlightColor="#FFFF00")"},
        {"char/backgroundColor", "transparent", ""},
        {"char/baselineShift", "3", R"( baselineShift="3")"},
        {"char/baselineShift", "-50%", R"( baselineShift="-6")"},
        {"char/baselineShift", "superscript", ""},
        {"cont/verticalAlign", "middle", R"( verticalAlign="middle")"},
        {"cont/verticalAlign", "bottom", R"( verticalAlign="bottom")"},
        {"cont/verticalAlign", "justify", R"( verticalAlign="justify")"},
        {"cont/verticalAlign", "top", ""},
        {"cont/firstBaselineOffset", "30", R"( firstBaselineOffset="30")"},
        {"cont/firstBaselineOffset", "auto", ""},
        {"cont/firstBaselineOffset", "ascent", ""},
        {"cont/firstBaselineOffset", "lineHeight", R"( firstBaselineOffset="14.4")"},
    };
    // When a case expects nothing, none of these may appear, so a property that wrongly turned up
    // under another's name is caught too.
    const char* const words[] = {"underline",     "lineThrough",   "highlightColor",
                                 "baselineShift", "verticalAlign", "firstBaselineOffset"};
    for (const Case& c : cases) {
        Flow flow = Read("<TextFlow><p>ab</p></TextFlow>");
        flow.selStart = 0;
        flow.selEnd = 2;
        ASSERT_TRUE(SetProperty(flow, c.name, c.value)) << c.name << " " << c.value;
        const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
        if (*c.expected) {
            EXPECT_NE(d.find(c.expected), std::string::npos) << c.name << " " << c.value << "\n" << d;
        } else {
            for (const char* word : words) {
                // The space before the word and the sign after it make this match a whole
                // attribute name, not a part of a longer one or the same word in the text.
                EXPECT_EQ(d.find(std::string(" ") + word + "="), std::string::npos) << c.name << " " << c.value << "\n" << d;
            }
        }
    }

    // The room between two paragraphs, on the runs of the first: its space
    // after and the second's space before; none on the last paragraph.
    Flow flow = Read("<TextFlow><p>ab</p><p>cd</p></TextFlow>");
    // An insertion point is enough for paragraph properties: they go to the paragraph it stands
    // in. 0 lies in the first paragraph and 4, used further down, in the second.
    flow.selStart = flow.selEnd = 0;
    ASSERT_TRUE(SetProperty(flow, "par/paragraphSpaceAfter", "6"));
    ASSERT_TRUE(SetProperty(flow, "par/paragraphSpaceBefore", "9"));
    flow.selStart = flow.selEnd = 4;
    ASSERT_TRUE(SetProperty(flow, "par/paragraphSpaceBefore", "4"));
    ASSERT_TRUE(SetProperty(flow, "par/paragraphSpaceAfter", "30"));
    const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
    // 6 after the first paragraph plus 4 before the second gives 10. The 9 before the first and
    // the 30 after the last have no neighbour to be kept from and don't appear.
    EXPECT_NE(d.find(R"(size="12" paragraphSpacing="10"/></textAttrs></DOMTextRun></textRuns><textRuns>)"), std::string::npos)
        << d;
    EXPECT_EQ(d.find("paragraphSpacing", d.find("<characters>cd")), std::string::npos) << d;
}

// Start and end are relative to the direction of the text, left and right aren't. The cases
// combine progression, direction, alignment and indents to check how the first kind is turned into
// the second.
TEST(StageCoreVeldspar, ProgressionAndDirectionGiveTheDescriptionsOrientationAlignmentAndIndents)
{
    struct Case {
        // Applied in the order given, to a flow of two paragraphs with the insertion point in the
        // first.
        std::vector<std::pair<const char*, const char*>> set;
        bool vertical;
        const char* alignment;   // of the first paragraph's runs
        const char* leftMargin;  // empty: none
        const char* rightMargin;
    };
    const Case cases[] = {
        {{}, false, "left", "", ""},
        {{{"flow/blockProgression", "rl"}}, true, "left", "", ""},
        {{{"flow/blockProgression", "tb"}}, false, "left", "", ""},
        // Right to left: the start of a line is its far end, the start
        // indent at the right (the bottom of a column).
        {{{"flow/direction", "rtl"}}, false, "right", "", ""},
        {{{"par/direction", "rtl"}}, false, "right", "", ""},
        {{{"par/direction", "rtl"}, {"par/textAlign", "end"}}, false, "left", "", ""},
        {{{"par/direction", "rtl"}, {"par/textAlign", "center"}}, false, "center", "", ""},
        {{{"par/direction", "rtl"}, {"par/paragraphStartIndent", "7"}}, false, "right", "", "7"},
        {{{"par/paragraphStartIndent", "7"}, {"par/paragraphEndIndent", "3"}}, false, "left", "7", "3"},
        {{{"flow/direction", "rtl"}, {"par/paragraphStartIndent", "7"}, {"par/paragraphEndIndent", "3"}},
         false, "right", "3", "7"},
        {{{"flow/blockProgression", "rl"}, {"flow/direction", "rtl"}}, true, "right", "", ""},
    };
    for (const Case& c : cases) {
        Flow flow = Read("<TextFlow><p>ab</p><p>cd</p></TextFlow>");
        flow.selStart = flow.selEnd = 0;
        std::string trace;
        for (const auto& [name, value] : c.set) {
            ASSERT_TRUE(SetProperty(flow, name, value)) << name << " " << value;
            trace += std::string(name) + "=" + value + " ";
        }
        const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
        SCOPED_TRACE(trace + "\n" + d);
        EXPECT_EQ(d.find(R"( orientation="vertical right to left")") != std::string::npos, c.vertical);
        const std::size_t first = d.find("<characters>ab");
        ASSERT_NE(first, std::string::npos);
        // Cut down to the first paragraph's run, from its text to the end of the element. The
        // attributes come after the characters, so they are inside the cut, and those of the
        // second paragraph, which the par/ settings don't reach, are outside it.
        const std::string run = d.substr(first, d.find("</DOMTextRun>", first) - first);
        EXPECT_NE(run.find(std::string(R"( alignment=")") + c.alignment + "\""), std::string::npos);
        // An empty value means the attribute must be missing altogether; one written as 0 would
        // fail.
        auto margin = [&](const char* name, const char* value) {
            if (*value) {
                EXPECT_NE(run.find(std::string(" ") + name + "=\"" + value + "\""), std::string::npos) << name;
            } else {
                EXPECT_EQ(run.find(std::string(" ") + name + "="), std::string::npos) << name;
            }
        };
        margin("leftMargin", c.leftMargin);
        margin("rightMargin", c.rightMargin);
        // Rows of a right-to-left paragraph are ordered from the right.
        bool rtl = false;
        // Either direction property counts, the flow's or the paragraph's, so the name is searched
        // for the word they share.
        for (const auto& [name, value] : c.set)
            rtl = rtl || (std::string(value) == "rtl" && std::string(name).find("direction") != std::string::npos);
        // In columns the attribute is left out even when the direction is right to left, as in the
        // last case, where the alignment alone shows it.
        EXPECT_EQ(run.find(R"( direction="rtl")") != std::string::npos, rtl && !c.vertical);
    }
}

// Two attributes carry a rotation: rotation for classic text's sideways run and glyphTurn for the
// quarter turns the glyphs make.
TEST(StageCoreVeldspar, ARunsRotationStandsItsGlyphsInRowsAndColumns)
{
    struct Case {
        const char* progression;
        const char* rotation;
        bool sideways;          // classic text's sideways run
        const char* glyphTurn;  // empty: none
    };
    // In rows glyphTurn is the angle divided by 90: rotate270 gives 3. In columns it is one more,
    // counted round after 3: rotate90 gives 1 + 1 = 2 and rotate270 gives 3 + 1 = 4, which is 0. A
    // turn of 0 is written as no attribute, and auto adds none in either progression.
    const Case cases[] = {
        {"tb", "auto", false, ""},       {"tb", "rotate0", false, ""},    {"tb", "rotate90", false, "1"},
        {"tb", "rotate180", false, "2"}, {"tb", "rotate270", false, "3"},
        // In columns upright is a quarter turn back from the column.
        {"rl", "auto", true, ""},        {"rl", "rotate0", true, "1"},    {"rl", "rotate90", false, "2"},
        {"rl", "rotate180", true, "3"},  {"rl", "rotate270", false, ""},
    };
    for (const Case& c : cases) {
        Flow flow = Read("<TextFlow><p>ab</p></TextFlow>");
        flow.selStart = 0;
        flow.selEnd = 2;
        ASSERT_TRUE(SetProperty(flow, "flow/blockProgression", c.progression));
        ASSERT_TRUE(SetProperty(flow, "char/textRotation", c.rotation));
        const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
        SCOPED_TRACE(std::string(c.progression) + " " + c.rotation + "\n" + d);
        EXPECT_EQ(d.find(R"( rotation="true")") != std::string::npos, c.sideways);
        if (*c.glyphTurn) {
            EXPECT_NE(d.find(std::string(R"( glyphTurn=")") + c.glyphTurn + "\""), std::string::npos);
        } else {
            EXPECT_EQ(d.find(" glyphTurn="), std::string::npos);
        }
    }
}

// Marks the two digits of "ab12" and looks at the run that holds them. In columns the mark
// replaces the sideways setting; without it the digits lie sideways like the rest, and in rows it
// leaves no trace in the description.
TEST(StageCoreVeldspar, HorizontalInVerticalRunsStandAcrossTheirColumns)
{
    struct Case {
        const char* progression;
        const char* tcy;
        bool across;
        bool sideways;
    };
    const Case cases[] = {
        {"rl", "true", true, false},
        {"rl", "false", false, true},
        {"tb", "true", false, false},
    };
    for (const Case& c : cases) {
        Flow flow = Read("<TextFlow><p>ab12</p></TextFlow>");
        flow.selStart = 2;
        flow.selEnd = 4;
        ASSERT_TRUE(SetProperty(flow, "flow/blockProgression", c.progression));
        ASSERT_TRUE(SetProperty(flow, "tcy/tcy", c.tcy));
        const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
        SCOPED_TRACE(std::string(c.progression) + " " + c.tcy + "\n" + d);
        // The run holding the digits (alone when they stand across).
        const std::size_t end = d.find("12</characters>");
        ASSERT_NE(end, std::string::npos);
        // Searches back from the digits to the start of their run. This works whether they have a
        // run to themselves or share one with "ab", which depends on the case.
        const std::size_t digits = d.rfind("<characters>", end);
        const std::string run = d.substr(digits, d.find("</DOMTextRun>", digits) - digits);
        EXPECT_EQ(run.find(R"( horizontalInColumn="true")") != std::string::npos, c.across);
        EXPECT_EQ(run.find(R"( rotation="true")") != std::string::npos, c.sideways);
        // The run before keeps its own rotation.
        const std::string before = d.substr(0, digits);
        EXPECT_EQ(before.find(" horizontalInColumn="), std::string::npos);
    }
}

} // namespace
