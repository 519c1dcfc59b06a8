// The suite "fonts" against fonts and range tables that make its checks
// fail: each failure names the check as the suite's own text, the font or
// the explanation after it, and the routine that made the check; the other
// cases still pass.
#include <gtest/gtest.h>

#include "FontManagement/tests/FontTestSupport.h"
#include "SWFExport/EmbedRanges.h"
#include "UnitTests/FontsTest.h"
#include "revozodod/UTF.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each of the five cases gave: "" for a pass, else its failure text.
std::vector<std::string> RunTheSuite(std::vector<std::string>& names)
{
    // The cast is to a reference, so a CreateTest result that is not a suite throws std::bad_cast
    // here and no null pointer is used.
    std::unique_ptr<nubraunittesting::Test> made(KestoUnitTests::FontsTest::CreateTest());
    auto& suite = dynamic_cast<nubraunittesting::TestSuite&>(*made);
    nubraunittesting::TestContext context;
    std::vector<std::string> results;
    // One context serves the five cases, and a failing case does not stop the later ones. Each
    // turn adds one name and one result, so names[i] and results[i] belong to the same case. Only
    // a TestFailure becomes a result; another exception leaves the function and fails the whole
    // test.
    for (size_t i = 0; i < suite.GetTestCount(); ++i) {
        nubraunittesting::Test& test = suite.GetTest(i);
        names.push_back(revozodod::utility::UTF16to8(test.GetName()));
        try {
            test.Run(context);
            results.emplace_back();
        } catch (const nubraunittesting::TestFailure& failure) {
            results.push_back(revozodod::utility::UTF16to8(failure.Message()));
        }
    }
    return results;
}

// A table of groups: an id and whether it has a range.
std::string Table(const std::vector<std::pair<const char*, bool>>& groups)
{
    // An empty list still gives a well-formed document, a root element without groups, which
    // differs from having no table file. The pair {"2", false} gives the element glyphRange with
    // the id 2 and nothing inside it.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fontEmbeddingTable>\n";
    for (const auto& [id, ranged] : groups) {
        xml += std::string("<glyphRange name=\"Group ") + id + " \" id=\"" + id + "\">";
        // Each ranged group gets the same a to z range, 9999 included, since the rows of the test
        // differ only in which groups exist and whether they have a range.
        if (ranged)
            xml += "<range min=\"0x0061\" max=\"0x007A\"/>";
        xml += "</glyphRange>\n";
    }
    return xml + "</fontEmbeddingTable>\n";
}

TEST(FontsSuite, EachCheckFailsWithItsTextTheFontAndItsRoutine)
{
    using fontaro::testing::Join;
    // The index counts from 0 in the order of the suite's cases, so 4 is FontEmbedding. The order
    // is asserted before the index is used.
    struct Failure {
        size_t failing;    // the case that fails
        const char* text;  // its failure's text up to the file
        const char* routine;
    };
    // A case of the suite that the row's failures do not name must pass. The blank serif, for
    // example, lists the cases 2 and 3, so 0, 1 and 4 have to give an empty text.
    struct Case {
        const char* what;
        std::vector<std::string> fonts;
        std::string table;  // the user's range table; empty: none
        std::vector<Failure> failures;
    };
    const std::vector<std::string> standard = fonttest::StandardFonts();
    // Starts from the fonts the suite passes with and brings in one file that spoils one answer,
    // so a failure can be put down to that file.
    const auto with = [&](const char* file) { return Join({standard, {file}}); };
    const Case cases[] = {
        {"no font at all: no device font either",
         {},
         "",
         {{0, "expFound == fontRef.IsValid() : _sans", "LookupOneFontTest"}}},
        {"a font under the made-up name",
         with("FontsSuiteMadeUp.ttf"),
         "",
         {{0, "expFound == fontRef.IsValid() : Abcd123-ABC123", "LookupOneFontTest"}}},
        {"the sans of another family",
         with("FontsSuiteSans.ttf"),
         "",
         {{1, "swfFontName == expName", "GetSWFFontDescTestOneFont"}}},
        {"a bold sans that is regular",
         with("FontsSuiteSansBold.ttf"),
         "",
         {{1, "bold == expBold", "GetSWFFontDescTestOneFont"}}},
        {"an italic sans that is upright",
         with("FontsSuiteSansItalic.ttf"),
         "",
         {{1, "italic == expItalic", "GetSWFFontDescTestOneFont"}}},
        {"the serif of another family, without a character to show",
         with("FontsSuiteBlank.ttf"),
         "",
         {{2, "fontName == expectedName", "CompareFontName"},
          {3, "sampleBuf[0]!=0 : Times-Roman -- no sample string", "MenuSampleStringsTest"}}},
        {"no range group",
         standard,
         Table({}),
         {{4, "entry != NULL : UniGlyphEmbedManager did not create table", "FontEmbeddingTest"}}},
        {"a group without ranges",
         standard,
         Table({{"9999", true}, {"2", false}}),
         {{4, "range != NULL : UniGlyphEmbedManager entry has no ranges", "FontEmbeddingTest"}}},
        {"no group All",
         standard,
         Table({{"2", true}}),
         {{4, "entry != NULL : UniGlyphEmbedManager is missing range 9999 (All)", "FontEmbeddingTest"}}},
        {"no group of the lowercase letters",
         standard,
         Table({{"9999", true}}),
         {{4, "entry != NULL : UniGlyphEmbedManager is missing range 2 (Lowercase [a..z])", "FontEmbeddingTest"}}},
        {"a group of the made-up id",
         standard,
         Table({{"9999", true}, {"2", true}, {"30ABCD", true}}),
         {{4, "entry == NULL : UniGlyphEmbedManager should NOT find range 30ABCD", "FontEmbeddingTest"}}},
    };
    const fs::path table(UniGlyphEmbedManager::TablePath().ToUtf8());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fonttest::ManagedFonts fonts(c.fonts);
        // The skip returns from the whole test and not just from this row, so the rows after it do
        // not run either.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        std::error_code ec;
        // The error_code form does not throw when there is no file to remove. A row whose table is
        // empty then runs without a user table, whatever was there before.
        fs::remove(table, ec);
        if (!c.table.empty())
            std::ofstream(table, std::ios::binary) << c.table;
        // The shared instance goes after the table is in place and before the suite runs;
        // otherwise the suite could be answered from a table that an earlier row or test had
        // loaded.
        UniGlyphEmbedManager::DeleteInstance();
        std::vector<std::string> names;
        const std::vector<std::string> results = RunTheSuite(names);
        // Guards the indexes in the rows: with a case added, removed or moved, the failures would
        // be looked for at the wrong place.
        ASSERT_EQ(names, (std::vector<std::string>{"LookupFont", "GetSWFFontDesc", "GetFontName", "MenuSampleStrings",
                                                   "FontEmbedding"}));
        for (size_t i = 0; i < results.size(); ++i) {
            SCOPED_TRACE(names[i]);
            // Stays null when the row names no failure for this case, and a null here means the
            // case has to pass.
            const Failure* expected = nullptr;
            for (const Failure& f : c.failures)
                if (f.failing == i)
                    expected = &f;
            const std::string& text = results[i];
            if (!expected) {
                EXPECT_EQ(text, "");
                continue;
            }
            // Searching backwards from position 0 can match only at the start, so this tests a
            // prefix. Adding "; file: " fixes where the check's text ends: "expFound ==
            // fontRef.IsValid() : _sans" would not match a longer font name.
            EXPECT_EQ(text.rfind(std::string(expected->text) + "; file: ", 0), 0u) << text;
            const std::string routine = std::string("; function: ") + expected->routine;
            // The routine must be the last thing in the text. The size is compared first because
            // the subtraction is unsigned and would wrap round for a text shorter than the
            // routine.
            EXPECT_TRUE(text.size() > routine.size() && text.compare(text.size() - routine.size(), routine.size(),
                                                                     routine) == 0)
                << text;
        }
        // File and instance both go, so neither the next row nor a later test in the same process
        // meets this row's table.
        fs::remove(table, ec);
        UniGlyphEmbedManager::DeleteInstance();
    }
}

} // namespace
