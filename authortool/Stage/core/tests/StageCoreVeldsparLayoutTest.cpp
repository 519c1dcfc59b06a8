// The rich text engine's layout settings that the stage draws: the columns
// of a container, as its description for the stage's layout carries them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Stage/core/StageCoreVeldspar.h"

namespace veldsparlayouttest {

using namespace stagecore::veldspar;

Flow Read(const std::string& markup)
{
    Flow flow;
    std::string error;
    EXPECT_TRUE(ReadMarkup(markup, flow, &error)) << error << " for " << markup;
    return flow;
}

// The opening tag of a description.
std::string Element(const std::string& description)
{
    return description.substr(0, description.find('>') + 1);
}

TEST(StageCoreVeldsparLayout, ColumnsShareTheBoxAndReachTheDescription)
{
    struct Case {
        const char* count;  // cont/columnCount
        const char* width;  // cont/columnWidth
        const char* gap;    // cont/columnGap
        double box;         // the box's width, points
        int columns;
        double each;
    };
    const Case cases[] = {
        {"1", "auto", "20", 300, 1, 300},
        {"3", "auto", "20", 300, 3, 260.0 / 3},
        {"2", "auto", "0", 300, 2, 150},
        // A width asks for as many as fit, the room left shared out.
        {"auto", "90", "20", 300, 2, 140},
        {"auto", "60", "20", 300, 4, 60},
        {"auto", "400", "20", 300, 1, 300},
        // Both: no more than the number, no more than fit.
        {"3", "60", "20", 300, 3, 260.0 / 3},
        {"5", "90", "20", 300, 2, 140},
        // A gap that leaves no room: fewer columns.
        {"4", "auto", "300", 300, 1, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " " + c.width + " " + c.gap);
        Flow flow = Read("<TextFlow><p>Hello</p></TextFlow>");
        ASSERT_TRUE(SetProperty(flow, "cont/columnCount", c.count));
        ASSERT_TRUE(SetProperty(flow, "cont/columnWidth", c.width));
        ASSERT_TRUE(SetProperty(flow, "cont/columnGap", c.gap));
        const Columns columns = ColumnsIn(flow.container, c.box);
        EXPECT_EQ(columns.count, c.columns);
        EXPECT_NEAR(columns.width, c.each, 1e-9);
        // The description keeps the box's width and names the columns
        // when there are more than one.
        const std::string element = Element(ClassicDescription(flow, 0, 0, c.box, 100));
        EXPECT_NE(element.find("width=\"" + std::to_string(int(c.box)) + "\""), std::string::npos) << element;
        if (c.columns > 1) {
            EXPECT_NE(element.find("columnCount=\"" + std::to_string(c.columns) + "\" columnGap=\"" + c.gap + "\""),
                      std::string::npos)
                << element;
        } else {
            EXPECT_EQ(element.find("column"), std::string::npos) << element;
        }
    }
    // The paddings take their room first: a 300-point box fits four
    // columns of 60, less 100 points of paddings two.
    Flow flow = Read("<TextFlow paddingLeft=\"50\" paddingRight=\"50\" flowCode8=\"0\"><p>Hello</p></TextFlow>");
    ASSERT_TRUE(SetProperty(flow, "cont/columnWidth", "60"));
    EXPECT_EQ(ColumnsIn(flow.container, 300).count, 4);
    EXPECT_NE(Element(ClassicDescription(flow, 0, 0, 300, 100)).find("columnCount=\"2\""), std::string::npos);
}

// Vertical lines run down the box: its columns share out its height (less
// the top and bottom paddings), not its width.
TEST(StageCoreVeldsparLayout, AVerticalFlowsColumnsShareTheBoxsHeight)
{
    struct Case {
        const char* progression;
        const char* count;
        const char* width;
        double boxWidth, boxHeight;
        int columns;
    };
    const Case cases[] = {
        {"rl", "auto", "60", 100, 300, 3},  // 280 points high: three of 60 and two gaps of 20
        {"tb", "auto", "60", 100, 300, 1},
        {"rl", "auto", "60", 300, 100, 1},
        {"tb", "auto", "60", 300, 100, 4},
        {"rl", "3", "auto", 100, 300, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.progression) + " " + c.count + " " + c.width);
        Flow flow = Read("<TextFlow paddingTop=\"10\" paddingBottom=\"10\"><p>Hello</p></TextFlow>");
        ASSERT_TRUE(SetProperty(flow, "flow/blockProgression", c.progression));
        ASSERT_TRUE(SetProperty(flow, "cont/columnCount", c.count));
        ASSERT_TRUE(SetProperty(flow, "cont/columnWidth", c.width));
        const std::string element = Element(ClassicDescription(flow, 0, 0, c.boxWidth, c.boxHeight));
        if (c.columns > 1) {
            EXPECT_NE(element.find("columnCount=\"" + std::to_string(c.columns) + "\""), std::string::npos) << element;
        } else {
            EXPECT_EQ(element.find("column"), std::string::npos) << element;
        }
    }
}

// A box's columns of rows follow the flow's direction: from its right edge
// when the flow runs right to left. A paragraph's direction and vertical
// text (whose columns run one below the other) leave them as they are.
TEST(StageCoreVeldsparLayout, TheColumnsOfRowsRunRightToLeftWithTheFlowsDirection)
{
    struct Case {
        const char* progression;
        const char* flowDirection;
        const char* paragraphDirection;
        const char* count;
        bool fromRight;
    };
    const Case cases[] = {
        {"tb", "rtl", "ltr", "2", true},  {"tb", "rtl", "rtl", "3", true}, {"tb", "ltr", "rtl", "2", false},
        {"tb", "ltr", "ltr", "2", false}, {"rl", "rtl", "ltr", "2", false},
        {"tb", "rtl", "ltr", "1", false},  // one column has no order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.progression) + " " + c.flowDirection + " " + c.paragraphDirection + " " + c.count);
        Flow flow = Read("<TextFlow><p>Hello</p></TextFlow>");
        ASSERT_TRUE(SetProperty(flow, "flow/blockProgression", c.progression));
        ASSERT_TRUE(SetProperty(flow, "flow/direction", c.flowDirection));
        ASSERT_TRUE(SetProperty(flow, "par/direction", c.paragraphDirection));
        ASSERT_TRUE(SetProperty(flow, "cont/columnCount", c.count));
        const std::string element = Element(ClassicDescription(flow, 0, 0, 300, 300));
        EXPECT_EQ(element.find("columnDirection=\"right to left\"") != std::string::npos, c.fromRight) << element;
    }
}

TEST(StageCoreVeldsparLayout, AColumnWidthIsReportedKeptInTheMarkupAndRefusedOutsideItsRange)
{
    Flow flow = Read("<TextFlow><p>Hello</p></TextFlow>");
    EXPECT_NE(Properties(flow).find("cont/columnWidth\tauto\n"), std::string::npos);
    ASSERT_TRUE(SetProperty(flow, "cont/columnWidth", "80"));
    EXPECT_NE(Properties(flow).find("cont/columnWidth\t80\n"), std::string::npos);
    const std::string written = WriteMarkup(flow);
    EXPECT_NE(written.find("columnWidth=\"80\""), std::string::npos) << written;
    const Flow again = Read(written);
    EXPECT_EQ(again.container.columnWidth, 80);
    EXPECT_EQ(WriteMarkup(again), written);
    for (const char* bad : {"0", "-4", "wide", "20000"}) {
        Flow kept = again;
        EXPECT_FALSE(SetProperty(kept, "cont/columnWidth", bad)) << bad;
        EXPECT_EQ(WriteMarkup(kept), written) << bad;
    }
    ASSERT_TRUE(SetProperty(flow, "cont/columnWidth", "auto"));
    EXPECT_EQ(WriteMarkup(flow).find("columnWidth"), std::string::npos);
}

TEST(StageCoreVeldsparLayout, AJustifiedParagraphsLastLineAndLetterSpreadingReachTheDescription)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> set;
        const char* lastLine;  // the attribute's value; empty: none
        bool letters;
    };
    const Case cases[] = {
        {{{"par/textAlign", "justify"}}, "", false},
        {{{"par/textAlign", "justify"}, {"par/textAlignLast", "end"}}, "end", false},
        {{{"par/textAlign", "justify"}, {"par/textAlignLast", "center"}}, "center", false},
        {{{"par/textAlign", "justify"}, {"par/textAlignLast", "justify"}}, "justify", false},
        {{{"par/textAlign", "justify"}, {"par/textJustify", "distribute"}}, "", true},
        {{{"par/textAlign", "justify"}, {"par/justificationRule", "eastAsian"}}, "", true},
        {{{"par/textAlign", "justify"}, {"char/locale", "zh-CN"}}, "", true},
        {{{"par/textAlign", "justify"}, {"char/locale", "ja"}, {"par/justificationRule", "space"}}, "", false},
        // Only a justified paragraph has them.
        {{{"par/textAlign", "left"}, {"par/textAlignLast", "end"}, {"par/textJustify", "distribute"}}, "", false},
    };
    for (const Case& c : cases) {
        Flow flow = Read("<TextFlow><p>ab cd</p></TextFlow>");
        flow.selStart = 0;
        flow.selEnd = 5;
        std::string what;
        for (const auto& [name, value] : c.set) {
            ASSERT_TRUE(SetProperty(flow, name, value)) << name << " " << value;
            what += std::string(name) + "=" + value + " ";
        }
        const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
        if (*c.lastLine) {
            EXPECT_NE(d.find(std::string(" textAlignLast=\"") + c.lastLine + "\""), std::string::npos) << what << d;
        } else {
            EXPECT_EQ(d.find("textAlignLast"), std::string::npos) << what << d;
        }
        EXPECT_EQ(d.find(" justifyLetters=\"true\"") != std::string::npos, c.letters) << what << d;
    }
}

// The runs of a description: each one's characters and size.
std::vector<std::pair<std::string, std::string>> Runs(const std::string& description)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t at = description.find("<characters>"); at != std::string::npos;
         at = description.find("<characters>", at + 1)) {
        const std::size_t from = at + 12, to = description.find("</characters>", from);
        const std::size_t size = description.find(" size=\"", to) + 7;
        out.emplace_back(description.substr(from, to - from),
                         description.substr(size, description.find('"', size) - size));
    }
    return out;
}

// The runs of the paragraph `text` at 10 points in the language `locale`,
// cased by `value`.
void CasedRuns(const std::string& text, const char* locale, const char* value,
               std::vector<std::pair<std::string, std::string>>& runs)
{
    Flow flow = Read("<TextFlow fontSize=\"10\"><p>" + text + "</p></TextFlow>");
    ASSERT_TRUE(SetProperty(flow, "char/locale", locale));
    ASSERT_TRUE(SetProperty(flow, "char/typographicCase", value));
    runs = Runs(ClassicDescription(flow, 0, 0, 100, 50));
}

TEST(StageCoreVeldsparLayout, ACaseShowsTheCharactersInItsCaseOrAsSmallCapitals)
{
    using R = std::vector<std::pair<std::string, std::string>>;
    const std::pair<const char*, R> cases[] = {
        {"default", R{{"Hello World 1", "10"}}},
        {"uppercase", R{{"HELLO WORLD 1", "10"}}},
        {"lowercase", R{{"hello world 1", "10"}}},
        // Small capitals: the capital at 70 % of the size.
        {"capsToSmallCaps", R{{"H", "7"}, {"ello ", "10"}, {"W", "7"}, {"orld 1", "10"}}},
        {"lowercaseToSmallCaps", R{{"H", "10"}, {"ELLO", "7"}, {" W", "10"}, {"ORLD", "7"}, {" 1", "10"}}},
    };
    for (const auto& [value, runs] : cases) {
        Flow flow = Read("<TextFlow fontSize=\"10\"><p>Hello World 1</p></TextFlow>");
        ASSERT_TRUE(SetProperty(flow, "char/typographicCase", value)) << value;
        const std::string description = ClassicDescription(flow, 0, 0, 100, 50);
        EXPECT_EQ(Runs(description), runs) << value;
        // The flow's own text is as typed.
        EXPECT_EQ(flow.text, u"Hello World 1");
        // The runs of small capitals name the size they were made from.
        std::size_t small = 0;
        for (std::size_t at = description.find("smallCapitalsOf=\"10\""); at != std::string::npos;
             at = description.find("smallCapitalsOf=\"10\"", at + 1))
            ++small;
        EXPECT_EQ(small, std::string(value).find("SmallCaps") != std::string::npos ? 2u : 0u) << value;
    }
    // Beyond ASCII, one character for each.
    Flow flow = Read("<TextFlow fontSize=\"10\"><p>\xC3\xA9t\xC3\xA9</p></TextFlow>");
    ASSERT_TRUE(SetProperty(flow, "char/typographicCase", "uppercase"));
    EXPECT_EQ(Runs(ClassicDescription(flow, 0, 0, 100, 50)), (R{{"\xC3\x89T\xC3\x89", "10"}}));
}

// Turkish and Azerbaijani case the dotted and the dotless i apart; other
// languages, and a language code merely beginning with "tr", do not.
TEST(StageCoreVeldsparLayout, TheCaseOfADottedOrDotlessIFollowsTheRunsLanguage)
{
    using R = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* locale;
        const char* value;
        const char* shown;
    };
    // "Iri" and a dotless i, a dotted capital I.
    const char* const text = "Iri \xC4\xB1\xC4\xB0";
    const Case cases[] = {
        {"tr", "uppercase", "IR\xC4\xB0 I\xC4\xB0"},
        {"tr-TR", "lowercase", "\xC4\xB1ri \xC4\xB1i"},
        {"az", "uppercase", "IR\xC4\xB0 I\xC4\xB0"},
        {"en", "uppercase", "IRI I\xC4\xB0"},
        {"trv", "uppercase", "IRI I\xC4\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.value);
        R runs;
        ASSERT_NO_FATAL_FAILURE(CasedRuns(text, c.locale, c.value, runs));
        EXPECT_EQ(runs, (R{{c.shown, "10"}}));
    }
    // Small capitals of Turkish small letters: the dotted capital, smaller.
    R runs;
    ASSERT_NO_FATAL_FAILURE(CasedRuns("Ti", "tr", "lowercaseToSmallCaps", runs));
    EXPECT_EQ(runs, (R{{"T", "10"}, {"\xC4\xB0", "7"}}));
}

// Upper and lower case by the full mappings of the run's language: a
// mapping may give more or fewer characters than it replaces (German sharp
// s, ligatures, Lithuanian dots, the dotted capital I), and the rest of the
// run is cased all the same; the flow's own text stays as typed.
TEST(StageCoreVeldsparLayout, TheCaseOfARunFollowsItsLanguagesOwnMappings)
{
    using R = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* locale;
        const char* value;
        const char* text;
        R shown;
    };
    const Case cases[] = {
        // Greek capitals lose their accents; elsewhere the accented capital.
        {"el", "uppercase", "\xCE\xAC\xCE\xBB\xCF\x86\xCE\xB1", {{"\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91", "10"}}},
        {"el-GR", "uppercase", "\xCE\xAD\xCE\xBD\xCE\xB1", {{"\xCE\x95\xCE\x9D\xCE\x91", "10"}}},
        {"en", "uppercase", "\xCE\xAC\xCE\xBB\xCF\x86\xCE\xB1", {{"\xCE\x86\xCE\x9B\xCE\xA6\xCE\x91", "10"}}},
        // A capital sigma at a word's end is the final small sigma.
        {"el", "lowercase", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\xA3\xCE\x91",
         {{"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 \xCF\x83\xCE\xB1", "10"}}},
        // The sharp s takes two capitals, a ligature its letters.
        {"de", "uppercase", "stra\xC3\x9F" "e", {{"STRASSE", "10"}}},
        {"en", "uppercase", "\xEF\xAC\x81x", {{"FIX", "10"}}},
        {"en", "uppercase", "\xC5\x89", {{"\xCA\xBCN", "10"}}},
        // Lithuanian adds the dot of an i under an accent, and drops it
        // over a capital.
        {"lt", "lowercase", "\xC3\x8C", {{"i\xCC\x87\xCC\x80", "10"}}},
        {"lt", "uppercase", "i\xCC\x87", {{"I", "10"}}},
        // The dotted capital I keeps its dot over a small i, but in Turkish.
        {"en", "lowercase", "\xC4\xB0z", {{"i\xCC\x87z", "10"}}},
        {"tr", "lowercase", "\xC4\xB0z", {{"iz", "10"}}},
        // Dutch capitals as elsewhere.
        {"nl", "uppercase", "ijs", {{"IJS", "10"}}},
        // Small capitals of Greek small letters: the capitals without
        // accents; of a sharp s: two small capitals.
        {"el", "lowercaseToSmallCaps", "\xCE\x9A\xCE\xAC", {{"\xCE\x9A", "10"}, {"\xCE\x91", "7"}}},
        {"de", "lowercaseToSmallCaps", "Fu\xC3\x9F", {{"F", "10"}, {"USS", "7"}}},
        {"de", "capsToSmallCaps", "Fu\xC3\x9F", {{"F", "7"}, {"u\xC3\x9F", "10"}}},
        // A mark goes with its letter.
        {"en", "lowercaseToSmallCaps", "A\xCC\x81" "b", {{"A\xCC\x81", "10"}, {"B", "7"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.value + " " + c.text);
        R runs;
        ASSERT_NO_FATAL_FAILURE(CasedRuns(c.text, c.locale, c.value, runs));
        EXPECT_EQ(runs, c.shown);
    }
}

// Each run of its own style is cased in its place: the sharp s of a green
// run takes its two capitals in that run, and the runs after it keep
// their styles; a password shows an asterisk of the run's size for each
// of its own characters.
TEST(StageCoreVeldsparLayout, ACaseThatChangesTheLengthKeepsEachRunsStyle)
{
    Flow flow = Read("<TextFlow fontSize=\"10\"><p>a<span color=\"#00FF00\">\xC3\x9F</span>b</p></TextFlow>");
    ASSERT_TRUE(SetProperty(flow, "char/locale", "de"));
    ASSERT_TRUE(SetProperty(flow, "char/typographicCase", "uppercase"));
    const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
    EXPECT_EQ(Runs(d), (std::vector<std::pair<std::string, std::string>>{{"A", "10"}, {"SS", "10"}, {"B", "10"}}));
    const std::size_t ss = d.find("<characters>SS</characters>");
    ASSERT_NE(ss, std::string::npos) << d;
    const std::size_t green = d.find("fillColor=\"#00FF00\"");
    EXPECT_GT(green, ss) << d;
    EXPECT_LT(green, d.find("<characters>B</characters>")) << d;
    EXPECT_EQ(d.find("fillColor=\"#00FF00\"", green + 1), std::string::npos) << d;
    // A run is cased within the letters around it: a capital sigma of its
    // own style at a word's end is the final small sigma, one inside a
    // word the other small sigma.
    Flow greek = Read("<TextFlow fontSize=\"10\"><p>\xCE\x9F\xCE\x94\xCE\x9F<span color=\"#00FF00\">\xCE\xA3</span> "
                      "<span color=\"#00FF00\">\xCE\xA3</span>\xCE\x91</p></TextFlow>");
    ASSERT_TRUE(SetProperty(greek, "char/locale", "el"));
    ASSERT_TRUE(SetProperty(greek, "char/typographicCase", "lowercase"));
    EXPECT_EQ(Runs(ClassicDescription(greek, 0, 0, 100, 50)),
              (std::vector<std::pair<std::string, std::string>>{{"\xCE\xBF\xCE\xB4\xCE\xBF", "10"},
                                                                {"\xCF\x82", "10"},
                                                                {" ", "10"},
                                                                {"\xCF\x83", "10"},
                                                                {"\xCE\xB1", "10"}}));
    EXPECT_EQ(flow.text, u"a\u00DFb");

    ASSERT_TRUE(SetProperty(flow, "sc/displayAsPassword", "true"));
    EXPECT_EQ(Runs(ClassicDescription(flow, 0, 0, 100, 50)),
              (std::vector<std::pair<std::string, std::string>>{{"*", "10"}, {"*", "10"}, {"*", "10"}}));
    // Nor do its asterisks tell small letters by their size.
    ASSERT_TRUE(SetProperty(flow, "char/typographicCase", "lowercaseToSmallCaps"));
    EXPECT_EQ(Runs(ClassicDescription(flow, 0, 0, 100, 50)),
              (std::vector<std::pair<std::string, std::string>>{{"*", "10"}, {"*", "10"}, {"*", "10"}}));
}

TEST(StageCoreVeldsparLayout, BreakOpportunitiesAndExplicitLineBreaksReachTheDescription)
{
    const std::pair<std::vector<std::pair<const char*, const char*>>, const char*> cases[] = {
        {{}, ""},
        {{{"char/breakOpportunity", "all"}}, "all"},
        {{{"char/breakOpportunity", "any"}}, "any"},
        {{{"char/breakOpportunity", "none"}}, "none"},
        {{{"char/breakOpportunity", "auto"}}, ""},
        // Explicit line breaks: no line ends but at paragraph ends.
        {{{"flow/lineBreak", "explicit"}, {"char/breakOpportunity", "any"}}, "explicit"},
        {{{"flow/lineBreak", "toFit"}}, ""},
    };
    for (const auto& [set, expected] : cases) {
        Flow flow = Read("<TextFlow><p>ab cd</p></TextFlow>");
        flow.selStart = 0;
        flow.selEnd = 5;
        for (const auto& [name, value] : set) {
            ASSERT_TRUE(SetProperty(flow, name, value)) << name << " " << value;
        }
        const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
        if (*expected) {
            EXPECT_NE(d.find(std::string(" breakOpportunity=\"") + expected + "\""), std::string::npos) << d;
        } else {
            EXPECT_EQ(d.find("breakOpportunity"), std::string::npos) << d;
        }
    }
}

TEST(StageCoreVeldsparLayout, TheBaselinesARunStandsOnReachTheDescription)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> set;  // on "cd"
        const char* own;   // its dominant baseline; empty: neither named
        const char* line;  // the line's it stands on
    };
    const Case cases[] = {
        {{}, "", ""},
        {{{"char/dominantBaseline", "roman"}, {"char/alignmentBaseline", "roman"}}, "", ""},
        {{{"char/dominantBaseline", "ascent"}}, "ascent", "roman"},
        {{{"char/alignmentBaseline", "ideographicTop"}}, "roman", "ideographicTop"},
        {{{"char/dominantBaseline", "descent"}, {"char/alignmentBaseline", "ideographicBottom"}}, "descent",
         "ideographicBottom"},
        // Automatically the ideographic centre in Japanese or Chinese; the
        // line's the paragraph's ("ab" stays roman).
        {{{"char/locale", "ja"}}, "ideographicCenter", "roman"},
        {{{"char/locale", "zh-TW"}, {"char/alignmentBaseline", "ideographicCenter"}}, "ideographicCenter",
         "ideographicCenter"},
    };
    for (const Case& c : cases) {
        Flow flow = Read("<TextFlow><p>ab<span fontSize=\"20\">cd</span></p></TextFlow>");
        flow.selStart = 2;
        flow.selEnd = 4;
        for (const auto& [name, value] : c.set) {
            ASSERT_TRUE(SetProperty(flow, name, value)) << name << " " << value;
        }
        const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
        const std::string ab = d.substr(0, d.find("<characters>cd"));
        EXPECT_EQ(ab.find("Baseline"), std::string::npos) << d;
        if (*c.own) {
            EXPECT_NE(d.find(std::string(" dominantBaseline=\"") + c.own + "\" alignmentBaseline=\"" + c.line + "\""),
                      std::string::npos)
                << d;
        } else {
            EXPECT_EQ(d.find("Baseline"), std::string::npos) << d;
        }
    }
    // A Japanese paragraph's lines stand on the ideographic centre.
    Flow flow = Read("<TextFlow locale=\"ja\"><p>ab</p></TextFlow>");
    EXPECT_NE(ClassicDescription(flow, 0, 0, 100, 50)
                  .find(" dominantBaseline=\"ideographicCenter\" alignmentBaseline=\"ideographicCenter\""),
              std::string::npos);
}

TEST(StageCoreVeldsparLayout, TheJustificationStyleOfEastAsianTextReachesTheDescription)
{
    struct Case {
        const char* locale;
        const char* rule;
        const char* style;
        const char* kinsoku;  // empty: none
    };
    const Case cases[] = {
        {"ja", "auto", "auto", "pushIn"},
        {"ja", "auto", "pushInKinsoku", "pushIn"},
        {"ja", "auto", "prioritizeLeastAdjustment", "least"},
        {"ja", "auto", "pushOutOnly", ""},
        {"ja", "space", "pushInKinsoku", ""},
        {"en", "auto", "pushInKinsoku", ""},
        {"en", "eastAsian", "auto", "pushIn"},
    };
    for (const Case& c : cases) {
        Flow flow = Read("<TextFlow><p>ab</p></TextFlow>");
        flow.selStart = 0;
        flow.selEnd = 2;
        ASSERT_TRUE(SetProperty(flow, "char/locale", c.locale));
        ASSERT_TRUE(SetProperty(flow, "par/justificationRule", c.rule));
        ASSERT_TRUE(SetProperty(flow, "par/justificationStyle", c.style));
        const std::string d = ClassicDescription(flow, 0, 0, 100, 50);
        if (*c.kinsoku) {
            EXPECT_NE(d.find(std::string(" kinsoku=\"") + c.kinsoku + "\""), std::string::npos) << d;
        } else {
            EXPECT_EQ(d.find("kinsoku"), std::string::npos) << d;
        }
    }
}

TEST(StageCoreVeldsparLayout, TheTextObjectsSettingsReachTheStagesLayoutAndTheConversion)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> settings;
        std::vector<std::string> stage;       // in the stage's element
        std::vector<std::string> conversion;  // in the conversion's element
        const char* stageName;
        const char* conversionName;
    };
    const Case cases[] = {
        // A flow that sets nothing describes what it always did.
        {{}, {}, {}, "<DOMStaticText", "<DOMStaticText"},
        {{{"sc/backgroundColor", "0x00ff00"}},
         {" backgroundColor=\"#00FF00\"", " backgroundAlpha=\"1\""}, {}, "<DOMStaticText", "<DOMStaticText"},
        {{{"sc/backgroundColor", "#102030"}, {"sc/backgroundAlpha", "0.5"}},
         {" backgroundColor=\"#102030\"", " backgroundAlpha=\"0.5\""}, {}, "<DOMStaticText", "<DOMStaticText"},
        // A border needs a width and a colour.
        {{{"sc/borderWidth", "3"}, {"sc/borderColor", "0xff0000"}, {"sc/borderAlpha", "0.25"}},
         {" borderWidth=\"3\"", " borderColor=\"#FF0000\"", " borderAlpha=\"0.25\""}, {}, "<DOMStaticText",
         "<DOMStaticText"},
        {{{"sc/borderWidth", "3"}}, {}, {}, "<DOMStaticText", "<DOMStaticText"},
        {{{"sc/borderColor", "0xff0000"}}, {}, {}, "<DOMStaticText", "<DOMStaticText"},
        // An editable text converts to an input text of its line type.
        {{{"sc/editPolicy", "readWrite"}}, {}, {" lineType=\"multiline\""}, "<DOMStaticText", "<DOMInputText"},
        {{{"sc/editPolicy", "readWrite"}, {"flow/lineBreak", "explicit"}},
         {" breakOpportunity"}, {" lineType=\"multiline no wrap\""}, "<DOMStaticText", "<DOMInputText"},
        {{{"sc/editPolicy", "readWrite"}, {"sc/multiline", "false"}, {"sc/maxChars", "12"},
          {"sc/borderWidth", "1"}, {"sc/borderColor", "0x0"}},
         {}, {" maxChars=\"12\"", " border=\"true\""}, "<DOMStaticText", "<DOMInputText"},
        {{{"sc/editPolicy", "readOnly"}, {"sc/maxChars", "12"}}, {}, {}, "<DOMStaticText", "<DOMStaticText"},
        {{{"sc/displayAsPassword", "true"}}, {}, {" lineType=\"password\""}, "<DOMStaticText", "<DOMInputText"},
        // Fonts not embedded are the system's; the standard anti-aliasing.
        {{{"sc/embedFonts", "false"}}, {}, {" fontRenderingMode=\"device\""}, "<DOMStaticText", "<DOMStaticText"},
        {{{"sc/antiAliasType", "normal"}}, {}, {" fontRenderingMode=\"standard\""}, "<DOMStaticText",
         "<DOMStaticText"},
        {{{"sc/isPointText", "true"}}, {" pointText=\"true\""}, {}, "<DOMStaticText", "<DOMStaticText"},
    };
    const char* const stageOnly[] = {"backgroundColor=", "borderWidth=", "pointText="};
    const char* const conversionOnly[] = {"lineType=", "maxChars=", "border=", "fontRenderingMode="};
    for (const Case& c : cases) {
        Flow flow = Read("<TextFlow><p>Hello</p></TextFlow>");
        std::string trace;
        for (const auto& [name, value] : c.settings) {
            ASSERT_TRUE(SetProperty(flow, name, value)) << name;
            trace += std::string(name) + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        const std::string stage = ClassicDescription(flow, 0, 0, 200, 100, true);
        const std::string conversion = ClassicDescription(flow, 0, 0, 200, 100, false);
        EXPECT_EQ(stage.rfind(c.stageName, 0), 0u) << stage;
        EXPECT_EQ(conversion.rfind(c.conversionName, 0), 0u) << conversion;
        EXPECT_NE(conversion.find(std::string("</") + (c.conversionName + 1) + ">"), std::string::npos);
        for (const std::string& part : c.stage) {
            EXPECT_NE(stage.find(part), std::string::npos) << part << " in " << stage;
        }
        for (const std::string& part : c.conversion) {
            EXPECT_NE(Element(conversion).find(part), std::string::npos) << part << " in " << conversion;
        }
        for (const char* part : stageOnly) {
            EXPECT_EQ(Element(conversion).find(std::string(" ") + part), std::string::npos) << conversion;
        }
        for (const char* part : conversionOnly) {
            EXPECT_EQ(Element(stage).find(std::string(" ") + part), std::string::npos) << stage;
        }
        if (c.settings.empty()) {
            EXPECT_EQ(Element(stage), Element(ClassicDescription(Read("<TextFlow><p>x</p></TextFlow>"), 0, 0, 200,
                                                                 100, true)));
        }
    }
}

TEST(StageCoreVeldsparLayout, APasswordShowsItsCharactersAsAsterisksAndAPointTextDoesNotWrap)
{
    Flow flow = Read("<TextFlow><p>Hi you</p><p>ok</p></TextFlow>");
    ASSERT_TRUE(SetProperty(flow, "sc/displayAsPassword", "true"));
    EXPECT_TRUE(IsPasswordFlow(flow));
    for (bool stage : {true, false}) {
        const std::string d = ClassicDescription(flow, 0, 0, 200, 100, stage);
        EXPECT_NE(d.find("<characters>******</characters>"), std::string::npos) << d;
        EXPECT_NE(d.find("<characters>**</characters>"), std::string::npos) << d;
        EXPECT_EQ(d.find("Hi you"), std::string::npos) << d;
    }
    // The flow keeps its characters.
    EXPECT_EQ(flow.text, u"Hi you\rok");
    Flow point = Read("<TextFlow><p>a long line</p></TextFlow>");
    EXPECT_FALSE(IsPointTextFlow(point));
    ASSERT_TRUE(SetProperty(point, "sc/isPointText", "true"));
    EXPECT_TRUE(IsPointTextFlow(point));
    EXPECT_NE(ClassicDescription(point, 0, 0, 20, 100, true).find("breakOpportunity=\"explicit\""),
              std::string::npos);
    Flow editable = Read("<TextFlow><p>a</p></TextFlow>");
    EXPECT_FALSE(IsEditableFlow(editable));
    ASSERT_TRUE(SetProperty(editable, "sc/editPolicy", "readWrite"));
    EXPECT_TRUE(IsEditableFlow(editable));
}

TEST(StageCoreVeldsparLayout, TypingStopsAtTheLargestNumberOfCharactersAndAOneLineTextTakesNoParagraphEnds)
{
    struct Case {
        const char* maxChars;
        const char* multiline;
        int start, length;
        std::u16string typed, put;
    };
    const Case cases[] = {
        {"0", "true", 5, 0, u"abc", u"abc"},
        {"0", "true", 5, 0, u"a\r\nb\nc", u"a\rb\rc"},
        {"8", "true", 5, 0, u"abcdef", u"abc"},
        {"5", "true", 5, 0, u"abc", u""},
        // What is replaced gives its room.
        {"5", "true", 2, 3, u"LLOxyz", u"LLO"},
        {"6", "true", 0, 5, u"a\r\nbcdefgh", u"a\rbcde"},
        // A text already past the number takes nothing, and loses nothing.
        {"3", "true", 5, 0, u"abc", u""},
        {"3", "true", 0, 2, u"", u""},
        {"0", "false", 5, 0, u"a\r\nb\rc\nd", u"abcd"},
        {"4", "false", 0, 5, u"a\rbcdef", u"abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.maxChars) + " " + c.multiline + " " + std::to_string(c.start));
        Flow flow = Read("<TextFlow><p>Hello</p></TextFlow>");
        ASSERT_TRUE(SetProperty(flow, "sc/maxChars", c.maxChars));
        ASSERT_TRUE(SetProperty(flow, "sc/multiline", c.multiline));
        EXPECT_EQ(TypedText(flow, c.start, c.length, c.typed), c.put);
    }
}

} // namespace veldsparlayouttest
