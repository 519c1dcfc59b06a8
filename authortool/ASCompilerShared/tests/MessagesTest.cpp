// The message table and the identifier checks: the message file, its
// look-ups and fallbacks, built-in object names, the case check and the
// uniqueness check; and the shipped message file against every message the
// compiler reports. Each test runs in a process of its own, so each reads
// the table afresh.
#include <gtest/gtest.h>

#include "AsParseTestSupport.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ASCompilerShared/AsMsgsInternal.h"

namespace messages_test {

namespace fs = std::filesystem;
using asctest::ParseContext;
using Reports = std::vector<std::string>;

std::string U8(const CString& text)
{
    return text.ToUtf8();
}

TEST(Messages, TheFileGivesTextsAndTheFirstEntryStays)
{
    asctest::UseXmlParser();
    // Entries are found at any depth. A missing id counts as 0, and so does 99999999999, which
    // does not fit an int; "no number" comes first and keeps the place. 12.7 is cut to 12, and an
    // element of another name, such as <other>, is passed over.
    AsMsgsInternal::LoadMessages(u"<m><a><error id=\"1004\" text=\"Missing after %1\"/></a>"
                                 u"<error id=\"1004\" text=\"second\"/><error id=\"1005\"/><error text=\"no number\"/>"
                                 u"<error id=\"99999999999\" text=\"too large\"/><error id=\"12.7\" text=\"twelve\"/>"
                                 u"<field id=\"101\" text=\"Object\"/><object id=\"Math\"/><object/>"
                                 u"<other id=\"7\" text=\"ignored\"/></m>");
    CString text;
    EXPECT_TRUE(AsMsgsInternal::GetErrorMessage(1004, text));
    EXPECT_EQ(U8(text), "Missing after %1");
    EXPECT_FALSE(AsMsgsInternal::GetErrorMessage(1005, text)) << "no text, no entry";
    EXPECT_EQ(U8(AsMsgsInternal::GetErrorMessage(0)), "no number") << "the first entry of 0 stays";
    EXPECT_EQ(U8(AsMsgsInternal::GetErrorMessage(12)), "twelve") << "truncated";
    EXPECT_FALSE(AsMsgsInternal::GetErrorMessage(7, text));
    // A miss returns false but still fills the text with a fallback. Error numbers are padded to
    // four digits, so 7 becomes 0007, while 12345 is printed whole.
    EXPECT_EQ(U8(text), "Unknown error ID #0007");
    EXPECT_EQ(U8(AsMsgsInternal::GetErrorMessage(12345)), "Unknown error ID #12345");
    EXPECT_TRUE(AsMsgsInternal::GetFieldText(101, text));
    EXPECT_EQ(U8(text), "Object");
    EXPECT_FALSE(AsMsgsInternal::GetFieldText(999, text));
    EXPECT_EQ(U8(text), "Unknown field ID #999");

    // The table is read once: a later path or text changes nothing.
    AsMsgsInternal::SetErrorFilePath(CString());
    AsMsgsInternal::LoadMessages(u"<m><error id=\"7\" text=\"seven\"/></m>");
    // 7 stays unknown, since the table had already been read when the second text came.
    EXPECT_FALSE(AsMsgsInternal::GetErrorMessage(7, text));
    EXPECT_EQ(U8(AsMsgsInternal::GetErrorMessage(1004)), "Missing after %1");
}

TEST(Messages, ANumberOutsideTheIntRangeCountsAsZero)
{
    asctest::UseXmlParser();
    // 4294967296 is 2 to the 32nd and -3e99 is far below the int range.
    AsMsgsInternal::LoadMessages(u"<m><error id=\"4294967296\" text=\"wrapped\"/><error id=\"-3e99\" text=\"huge\"/></m>");
    EXPECT_EQ(U8(AsMsgsInternal::GetErrorMessage(0)), "wrapped") << "both count as 0; the first stays";
}

TEST(Messages, TheFileReadsNoExternalEntities)
{
    asctest::UseXmlParser();
    const fs::path secret = asctest::Scratch() / "secret.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the parser could open it.
    std::ofstream(secret) << "do not read";
    // The entity x points at the file just written, and entry 3 uses it as its text.
    const std::string external = "<!DOCTYPE m [<!ENTITY x SYSTEM \"file://" + secret.string() +
                                 "\">]><m><error id=\"3\" text=\"&x;\"/><error id=\"4\" text=\"kept\"/></m>";
    AsMsgsInternal::SetErrorFilePath(asctest::WriteFile("errors.xml", external));
    CString text;
    // The result is ignored: the parser may refuse the whole file or drop the entity. Either will
    // do, as long as the file's content does not appear.
    AsMsgsInternal::GetErrorMessage(3, text);
    EXPECT_EQ(U8(text).find("do not read"), std::string::npos);
}

TEST(Messages, EntityExpansionIsBounded)
{
    asctest::UseXmlParser();
    std::string laughs = "<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\">";
    // Each of the eleven letters from b to l stands for eight copies of the one before. With ten
    // characters in a, &l; would grow to 10 * 8^11, about 86 billion characters.
    for (char c = 'b'; c <= 'l'; ++c) {
        const std::string previous(1, char(c - 1));
        laughs += std::string("<!ENTITY ") + c + " \"&" + previous + ";&" + previous + ";&" + previous + ";&" +
                  previous + ";&" + previous + ";&" + previous + ";&" + previous + ";&" + previous + ";\">";
    }
    laughs += "]><m><error id=\"1\" text=\"&l;\"/></m>";
    AsMsgsInternal::SetErrorFilePath(asctest::WriteFile("laughs.xml", laughs));
    CString text;
    AsMsgsInternal::GetErrorMessage(1, text);
    // 1 << 24 is about 16.8 million, far below the full expansion. The short fallback text of a
    // refused file passes as well.
    EXPECT_LT(text.GetLength(), 1 << 24) << "the parse stops before the expansion is done";
}

TEST(Messages, BuiltInObjectNamesAndTheCaseCheck)
{
    asctest::UseArgumentCatalogue();
    CString object;
    // A conflict is a name that equals a built-in one except for its case. The output then holds
    // the proper spelling; an exact match or an unknown name is no conflict.
    EXPECT_TRUE(AsMsgsInternal::CheckIdentifierForConflict(CString(u"math"), object));
    EXPECT_EQ(object, CString(u"Math"));
    EXPECT_TRUE(AsMsgsInternal::CheckIdentifierForConflict(CString(u"MATH"), object));
    EXPECT_FALSE(AsMsgsInternal::CheckIdentifierForConflict(CString(u"Math"), object));
    EXPECT_FALSE(AsMsgsInternal::CheckIdentifierForConflict(CString(u"Other"), object));

    // A report reads number@line:arguments. Each misspelled name is reported once, so the second
    // mATH() is silent, and so is MATH after math. Player 7 or #strict gives 1195 and player 6
    // without it gives 1082. A plain assignment is reported for player 6 only, and not inside a
    // with block.
    const struct {
        const char16_t* text;
        int player;
        Reports reports;
    } cases[] = {
        {u"mATH();\nmATH();\nmovieclip();", 7, {"1195@1:mATH|Math", "1195@3:movieclip|MovieClip"}},
        {u"mATH();\nmATH();", 6, {"1082@1:mATH|Math"}},
        {u"#strict\nmATH();", 6, {"1195@2:mATH|Math"}},
        {u"math.floor(x);", 7, {}},
        {u"math = 1;\nvar MATH = 2;", 6, {"1082@1:math|Math"}},
        {u"math = 1;", 7, {}},
        {u"with (o) { math = 1; }", 6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        context.Parse(c.text, kActionFrame, c.player, 1);
        EXPECT_EQ(context.Reports(), c.reports);
    }
    // No case warnings inside a class declaration.
    ParseContext context;
    context.SetCurrentFileName(CString(u"C.as"));
    context.Parse(u"class C { function f() { mATH(); } }", kActionClassFile, 7, 2);
    // The one report left is the warning about the missing class path, so mATH() in the method
    // added nothing.
    EXPECT_EQ(context.Reports(), Reports{"1202@0"});
}

TEST(Messages, UniqueNames)
{
    // The flag asks for exact case: "a" and "A" are two names here, and one name in the check
    // below.
    AsUniqueCheck exact(true);
    EXPECT_TRUE(exact.Insert(CString(u"a")));
    EXPECT_TRUE(exact.Insert(CString(u"A")));
    EXPECT_FALSE(exact.Insert(CString(u"a")));
    AsUniqueCheck anyCase(false);
    EXPECT_TRUE(anyCase.Insert(CString(u"a")));
    EXPECT_FALSE(anyCase.Insert(CString(u"A")));
}

// ----- The shipped message file

struct Site {
    int id;
    // How many texts the call passes for the placeholders of its message.
    int texts;
    std::string where;
};

// The arguments of the call whose "(" is at `open`, split at the commas of
// its own level.
std::vector<std::string> Arguments(const std::string& source, size_t open)
{
    // For "(1004, f(a, b))" the result is "1004" and " f(a, b)": the inner comma is at depth 2 and
    // does not split.
    std::vector<std::string> arguments;
    std::string current;
    int depth = 0;
    for (size_t i = open; i < source.size(); ++i) {
        const char c = source[i];
        // Quoted text is copied whole, so that a comma or bracket inside it neither splits an
        // argument nor changes the depth. A backslash skips the next character, which keeps an
        // escaped quote from ending the string.
        if (c == '"' || c == '\'') {
            const size_t start = i;
            for (++i; i < source.size() && source[i] != c; ++i)
                if (source[i] == '\\')
                    ++i;
            current += source.substr(start, i - start + 1);
            continue;
        }
        // The opening bracket of the call itself is not copied; deeper ones belong to the argument
        // and are.
        if (c == '(' || c == '[' || c == '{') {
            if (depth++ == 0)
                continue;
        } else if (c == ')' || c == ']' || c == '}') {
            // Closing the call stores the last argument. An empty pair of brackets therefore
            // yields one empty argument, not none.
            if (--depth == 0) {
                arguments.push_back(current);
                return arguments;
            }
        } else if (c == ',' && depth == 1) {
            arguments.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // Reached only when the source ends before the call is closed; the unfinished argument is
    // dropped.
    return arguments;
}

std::string Trim(std::string text)
{
    // isspace is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.erase(text.begin());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// Every report the compiler's sources make: calls of the reporters with
// a message number (or a choice of two) and the texts they pass; and the
// numbers that tables give the reporters.
std::vector<Site> CompilerReports()
{
    std::vector<Site> sites;
    // The pattern also hits declarations and definitions of the reporters. They carry no message
    // number, so they add no site.
    const std::regex call(R"(\b(Error|ErrorAt|Warning|WarningAt|Report|ReportError|ReportWarning)\s*\()");
    // Only numbers from 1000 to 1399 count as messages; a new range of ids has to be added here to
    // be covered.
    const std::regex number(R"(\b(1[0-3]\d\d)\b)");
    for (const auto& entry : fs::recursive_directory_iterator(KESTO_AS_SOURCE_DIR)) {
        const fs::path path = entry.path();
        if (path.extension() != ".cpp" || path.parent_path().filename() == "tests" ||
            path.parent_path().filename() == "fuzz")
            continue;
        std::ifstream in(path);
        const std::string source((std::istreambuf_iterator<char>(in)), {});
        for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1];
            // The match ends with the bracket, so its last character is where the arguments open.
            const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
            const std::vector<std::string> arguments = Arguments(source, open);
            for (size_t k = 0; k < arguments.size(); ++k) {
                std::smatch found;
                const std::string& argument = arguments[k];
                if (!std::regex_search(argument, found, number))
                    continue;
                // The reporters of the compile context take a line after
                // the number; the texts follow.
                size_t first = k + 1;
                // For Report(1104, line, name, nullptr) the number is argument 0 and the texts
                // start at 2. The name counts and the nullptr does not, so the site has one text.
                if (name == "Report" || name == "ReportError" || name == "ReportWarning")
                    first = k + 2;
                int texts = 0;
                for (size_t t = first; t < arguments.size(); ++t)
                    if (Trim(arguments[t]) != "nullptr")
                        ++texts;
                // A choice such as strict ? 1195 : 1082 yields a site for each number, with the
                // same count of texts.
                for (auto n = std::sregex_iterator(argument.begin(), argument.end(), number);
                     n != std::sregex_iterator(); ++n)
                    sites.push_back({std::stoi((*n)[1]), texts, path.filename().string()});
                // The first argument with a number is the message; later ones are texts and must
                // not be read as ids.
                break;
            }
        }
    }
    // The version gates and the features give the reporters their numbers.
    for (int id : {1017, 1018, 1019, 1020, 1059, 1060, 1150, 1151, 1123, 1124})
        sites.push_back({id, 0, "version gates"});
    // These numbers are listed by hand because the scan sees only numbers written inside a call.
    // One added to such a table must be added here too, or its text goes unchecked.
    for (int id : {1181, 1182, 1183, 1184, 1185, 1186, 1187, 1205})
        sites.push_back({id, 0, "features"});
    for (int id : {kAsErrorActionTooLong, kAsErrorConditionTooLong, kAsErrorSkipTooLong, kAsErrorNestedSkip})
        sites.push_back({id, 0, "recorder"});
    sites.push_back({AsParse::kNestingTooDeep, 1, "nesting"});
    // What the code generator reports.
    sites.push_back({1203, 3, "code generator"});
    for (int id : {1206, 1207, 1208})
        sites.push_back({id, 2, "code generator"});
    return sites;
}

// The highest placeholder of a text ("%2" gives 2).
int Placeholders(const std::string& text)
{
    int highest = 0;
    // Stopping one short of the end keeps a "%" in last place from reading past the text. Only %1
    // to %3 count.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '3')
            highest = std::max(highest, text[i + 1] - '0');
    return highest;
}

TEST(Messages, TheShippedFileHasATextForEveryReport)
{
    asctest::UseXmlParser();
    AsMsgsInternal::SetErrorFilePath(CString(KESTO_ACTIONSCRIPT_ERRORS));
    const std::vector<Site> sites = CompilerReports();
    // With a wrong source directory the list would hold only the few entries added by hand, and
    // the loop below would prove next to nothing.
    ASSERT_GT(sites.size(), 150u) << "the sources were read";
    std::map<int, int> texts;
    // One number can be reported from several places with different counts. The largest is kept,
    // so the 0 of a hand-written entry does not hide the texts a real call passes.
    for (const Site& site : sites)
        texts[site.id] = std::max(texts[site.id], site.texts);
    for (const auto& [id, count] : texts) {
        SCOPED_TRACE(id);
        CString text;
        ASSERT_TRUE(AsMsgsInternal::GetErrorMessage(id, text)) << "no text for " << id;
        // The counts must be equal: a higher placeholder would never be filled, and a lower one
        // would lose a text that the call passes.
        EXPECT_EQ(Placeholders(U8(text)), count) << U8(text);
    }
    for (int field = 101; field <= 135; ++field) {
        CString text;
        EXPECT_TRUE(AsMsgsInternal::GetFieldText(field, text)) << field;
    }
    CString object;
    // The built-in object names come from the same file, so this shows that its object entries
    // were read as well.
    EXPECT_TRUE(AsMsgsInternal::CheckIdentifierForConflict(CString(u"movieClip"), object));
    EXPECT_EQ(object, CString(u"MovieClip"));
    // This needs xmllint on the path; without it the command's status is not 0 and the test fails.
    EXPECT_EQ(std::system(("xmllint --noout '" + std::string(KESTO_ACTIONSCRIPT_ERRORS) + "'").c_str()), 0);
}

TEST(Messages, ReportsReadTheShippedTexts)
{
    asctest::UseXmlParser();
    AsMsgsInternal::SetErrorFilePath(CString(KESTO_ACTIONSCRIPT_ERRORS));
    ParseContext context;
    context.Parse(u"x = a + ;");
    ASSERT_EQ(context.reports.size(), 1u);
    // The "+" comes from the source, and the rest from the shipped file, so this covers the way
    // from parse error to finished message.
    EXPECT_EQ(U8(CString(context.reports[0].GetMessage())), "The operator '+' is missing its operand.");
}

// A look-up before the file was known (a stored statement asking a text)
// does not keep the compile's reports from the shipped texts.
TEST(Messages, AFileKnownLateIsStillRead)
{
    asctest::UseXmlParser();
    AsMsgsInternal::SetErrorFilePath(CString());
    CString text;
    // The look-up fails and gives the fallback text, but it must not mark the table as read, or
    // the file named later would be ignored.
    EXPECT_FALSE(AsMsgsInternal::GetErrorMessage(1000, text));
    AsMsgsInternal::SetErrorFilePath(CString(u"/nonexistent/ActionScriptErrors.xml"));
    EXPECT_FALSE(AsMsgsInternal::GetErrorMessage(1000, text)) << "a missing file changes nothing";
    AsMsgsInternal::SetErrorFilePath(CString(KESTO_ACTIONSCRIPT_ERRORS));
    // Neither the early look-up nor the missing file has closed the table, so the first file that
    // exists is read.
    EXPECT_TRUE(AsMsgsInternal::GetErrorMessage(1000, text));
    EXPECT_EQ(U8(text), "Syntax error.");
}

} // namespace messages_test
