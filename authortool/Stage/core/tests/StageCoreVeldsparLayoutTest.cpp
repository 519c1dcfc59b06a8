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
        for (const auto& [name, value] : set)
            ASSERT_TRUE(SetProperty(flow, name, value)) << name << " " << value;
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
        for (const auto& [name, value] : c.set)
            ASSERT_TRUE(SetProperty(flow, name, value)) << name << " " << value;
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

} // namespace veldsparlayouttest
