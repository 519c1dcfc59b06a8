/*
 * Checks the property sheet and the reader of its model text. Values pass through two stages: set,
 * or the reader, leaves them pending, and update applies them, so each test updates before it
 * reads cells. Good text is compared cell by cell with its type, and damaged text by the source,
 * line and message of the error.
 */
#include "nubraardwynilsk/Corvane.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace corvane;

namespace {

// Cells keep the order in which they were first set, so "b" stands before "a". In the second round
// "b" gets the value it already has and is not reported, while "a" goes from 2 to 3, which gives
// the monitor b, a, a.
TEST(SheetTest, UpdateAppliesPendingCellsInOrderAndTellsOnlyChanges)
{
    sheet_t sheet;
    std::vector<std::string> heard;
    sheet.monitor([&](const name_t& cell, const any_regular_t&) { heard.push_back(cell.str()); });
    sheet.set("b", true);
    sheet.set("a", 2.0);
    EXPECT_FALSE(sheet.has("a")) << "nothing applies before update";
    sheet.update();
    ASSERT_EQ(sheet.cells().size(), 2u);
    EXPECT_EQ(sheet.cells()[0].first, name_t("b"));
    EXPECT_EQ(sheet.get("a").to_number(), 2.0);
    sheet.set("b", true);
    sheet.set("a", 3.0);
    sheet.update();
    EXPECT_EQ(heard, (std::vector<std::string>{"b", "a", "a"}));
    EXPECT_TRUE(sheet.get("missing").is_empty());
}

TEST(ArdwynTest, ReadsCellsOfEveryKind)
{
    std::istringstream in("// the dialog's cells\nsheet prompt {\n  is_expanded : false;\n  count: -2.5;\n"
                          "  name : \"Layer \\\"1\\\"\";\n  on: true; // trailing\n}\n");
    sheet_ptr sheet = nubraardwynilsk::ParseArdwynScript(in, nullptr, "property model description");
    sheet->update();
    ASSERT_EQ(sheet->cells().size(), 4u);
    EXPECT_TRUE(sheet->get("is_expanded").is_bool());
    EXPECT_FALSE(sheet->get("is_expanded").to_bool());
    EXPECT_EQ(sheet->get("count").to_number(), -2.5);
    EXPECT_EQ(sheet->get("name").to_string(), "Layer \"1\"");
    EXPECT_TRUE(sheet->get("on").to_bool());
}

TEST(ArdwynTest, DamagedTextsGiveTheSourceAndLineAndSetNothing)
{
    const struct {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"", 1, "expected 'sheet'"},
        {"sheet s {\n a : maybe;\n}", 2, "unknown value 'maybe'"},
        {"sheet s {\n a : 1;\n a : 2;\n}", 3, "given twice"},
        {"sheet s {\n a : \"open\n}", 2, "unterminated string"},
        {"sheet s {\n a : 1\n}", 3, "expected ';'"},
        {"sheet s {\n a : 1;\n", 3, "expected '}'"},
        {"sheet s { }\n extra", 2, "text after the sheet"},
        {"sheet s {\n a : \"\xff\";\n}", 2, "not UTF-8"},
        {"sheet s {\n a : \"\\q\";\n}", 2, "unknown escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto sheet = std::make_shared<sheet_t>();
        std::istringstream in(c.text);
        try {
            nubraardwynilsk::ParseArdwynScript(in, sheet, "model.pmod");
            ADD_FAILURE() << "no error";
        } catch (const parse_error& error) {
            EXPECT_EQ(error.line(), c.line);
            EXPECT_EQ(error.source(), "model.pmod");
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
        // Cells set before the error would still be pending and unseen, so the update is needed to
        // prove that none were left behind.
        sheet->update();
        EXPECT_TRUE(sheet->cells().empty());
    }
}

} // namespace
