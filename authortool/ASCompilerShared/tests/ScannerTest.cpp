// The scanner: lines and look-ahead, operators, target paths, numbers,
// literals and escapes, comments, directives with their reports, keywords
// by version, init-clip filtering, includes and the identifier classes.
#include <gtest/gtest.h>

#include "AscTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/AsStream.h"
#include "ASCompilerShared/AscAutoFormat.h"

namespace {

using asctest::ReportingContext;

// A flat copy of one token that can be indexed and compared after the scanner has moved on. The
// line comes from the scanner after the token was read, so it tells where reading stands once
// look-ahead is pushed back, not where the token began.
struct Lexeme {
    int type;
    std::string text;
    double number;
    bool lineBreak;
    int line;
};

// Reads until the end-of-file token and keeps that token as the last element, so lexemes[0] exists
// even for a text with no tokens. Tests that list only the real tokens remove it with pop_back.
// The filtered flag picks GetToken, and clearing it picks GetToken2.
std::vector<Lexeme> ScanAll(AsScan& scan, bool filtered = true)
{
    std::vector<Lexeme> out;
    // The bound stops the loop if the end token never comes. The list then ends without one and a
    // type comparison fails instead of the test hanging.
    for (int n = 0; n < 100000; ++n) {
        AsScan::Token token;
        if (filtered)
            scan.GetToken(token);
        else
            scan.GetToken2(token);
        out.push_back({token.type, token.text.ToUtf8(), token.number, token.lineBreakBefore, scan.GetLineNumber()});
        if (token.type == AsScan::kTokenEndOfFile)
            break;
    }
    return out;
}

// Tokens of a text without a compile context.
std::vector<Lexeme> Bare(const char16_t* text, bool suppressPaths = false)
{
    // With a null context the scanner hands out comments as tokens and takes version-bound words
    // such as package as keywords, so results here differ from those of the same text given to
    // Setup.
    AsScan scan(nullptr);
    // Nothing here deletes the pushed stream. The one place in these tests that deletes a stream
    // first takes it back with PopStream.
    scan.PushStream(new AsStrStream(text, u"t", 0, 0));
    // Must be set before the first token is read, because it changes how a colon is read: "c?a:b"
    // gives three tokens with paths and five without.
    scan.suppressPaths = suppressPaths;
    return ScanAll(scan);
}

// Keeps the end token, so an expected list either closes with kEnd or the caller pops the last
// entry first.
std::vector<int> Types(const std::vector<Lexeme>& lexemes)
{
    std::vector<int> types;
    for (const Lexeme& lexeme : lexemes)
        types.push_back(lexeme.type);
    return types;
}

// Drops the end token but keeps the empty texts that operators carry: "a.b" yields "a", "", "b".
std::vector<std::string> Texts(const std::vector<Lexeme>& lexemes)
{
    std::vector<std::string> texts;
    for (const Lexeme& lexeme : lexemes)
        if (lexeme.type != AsScan::kTokenEndOfFile)
            texts.push_back(lexeme.text);
    return texts;
}

// The tables spell out the remaining types as numbers. A single-character operator has its
// character code, such as 61 for "=", while longer operators, keywords and directives have ids
// from 500 up.
constexpr int kId = AsScan::kTokenIdentifier;
constexpr int kNum = AsScan::kTokenNumber;
constexpr int kEnd = AsScan::kTokenEndOfFile;

TEST(Scanner, LineBreaksCountOnceAndLookAheadKeepsTheLine)
{
    for (const char16_t* text : {u"one\r\ntwo", u"one\rtwo", u"one\ntwo"}) {
        const auto lexemes = Bare(text);
        ASSERT_EQ(lexemes.size(), 3u);
        EXPECT_EQ(lexemes[0].line, 1) << "the line feed after it was read and pushed back";
        EXPECT_EQ(lexemes[1].line, 2);
        EXPECT_FALSE(lexemes[0].lineBreak);
        EXPECT_TRUE(lexemes[1].lineBreak);
        EXPECT_EQ(lexemes[1].text, "two");
    }
    AsScan scan(nullptr);
    EXPECT_EQ(scan.GetLineNumber(), 0) << "no stream";
    // 0xFFFF is the end mark of GetChar, returned both with no stream at all and behind the last
    // character of the bottom stream.
    EXPECT_EQ(scan.GetChar(), 0xFFFF);
    // The 7 is the module number of this stream, which GetModuleNumber reads back through the
    // scanner.
    scan.PushStream(new AsStrStream(u"a\nb", u"t", 7, 0));
    EXPECT_EQ(scan.GetModuleNumber(), 7);
    EXPECT_EQ(scan.GetChar(), 'a');
    EXPECT_EQ(scan.GetChar(), '\n');
    EXPECT_EQ(scan.GetLineNumber(), 2);
    // Pushing back a line feed takes the line count back from 2 to 1. Without that, each
    // look-ahead over a line end would count the line again.
    scan.PushBack('\n');
    EXPECT_EQ(scan.GetLineNumber(), 1);
    // A pushed-back string goes in front of what was pushed back before and keeps its own order,
    // so x and y come out first, then the earlier line feed, then the unread b.
    scan.PushBack(u"xy");
    EXPECT_EQ(scan.GetChar(), 'x');
    EXPECT_EQ(scan.GetChar(), 'y');
    EXPECT_EQ(scan.GetChar(), '\n');
    EXPECT_EQ(scan.GetChar(), 'b');
    EXPECT_EQ(scan.GetChar(), 0xFFFF);
    EXPECT_EQ(scan.GetChar(), 0xFFFF) << "the bottom stream stays at its end";
    EXPECT_EQ(scan.GetStreamCount(), 1);
}

TEST(Scanner, OperatorsMatchTheLongestForm)
{
    // A run of characters that forms no operator falls apart: "=>" gives 61 and 62, and the space
    // in "< >" splits what would otherwise be 510. An opening bracket has its own id, 584, while
    // the closing one keeps its character code, 93.
    const struct {
        const char16_t* text;
        std::vector<int> types;
    } cases[] = {
        {u">>>=", {564}}, {u">>=", {563}},     {u">>>", {561}},      {u">>", {560}},    {u">=", {509}},
        {u"<>", {510}},   {u"<<=", {562}},     {u"<<", {559}},       {u"<=", {508}},    {u"!==", {568}},
        {u"!=", {511}},   {u"===", {567}},     {u"==", {512}},       {u"=>", {61, 62}}, {u"&&", {521}},
        {u"&=", {518}},   {u"||", {522}},      {u"|=", {519}},       {u"^=", {520}},    {u"++", {506}},
        {u"+=", {513}},   {u"--", {507}},      {u"-=", {514}},       {u"*=", {515}},    {u"/=", {516}},
        {u"%=", {517}},   {u"[]", {584, 93}},  {u"?:;", {63, 58, 59}}, {u"!", {33}},    {u"< >", {60, 62}},
        {u"@", {64}},     {u"a/ b", {kId, 47, kId}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        auto types = Types(Bare(c.text));
        // The end token goes, so the table needs to list only the operators.
        types.pop_back();
        EXPECT_EQ(types, c.types);
    }
}

TEST(Scanner, TargetPathsOfActionScriptOne)
{
    // A colon followed by a name joins the run into one identifier, but dots or an inner slash
    // alone do not: "a.b" and "a/b" stay three tokens. In "a:5" the part after the colon is a
    // number, so the text is split there too. Operator tokens have an empty text.
    const struct {
        const char16_t* text;
        std::vector<std::string> texts;
        std::vector<int> types;
    } paths[] = {
        {u"_root.a:b", {"_root.a:b"}, {kId}},
        {u"/a/b:c", {"/a/b:c"}, {kId}},
        {u"../:x", {"../:x"}, {kId}},
        {u"a.b", {"a", "", "b"}, {kId, 46, kId}},
        {u"a/b", {"a", "", "b"}, {kId, 47, kId}},
        {u"c?a:b", {"c", "", "a:b"}, {kId, 63, kId}},
        {u"a:5", {"a", "", "5"}, {kId, 58, kNum}},
        {u"a.b.c.d", {"a", "", "b", "", "c", "", "d"}, {kId, 46, kId, 46, kId, 46, kId}},
    };
    for (const auto& c : paths) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        const auto lexemes = Bare(c.text);
        auto types = Types(lexemes);
        types.pop_back();
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(Texts(lexemes), c.texts);
    }
    // No paths while suppressed, nor in ActionScript 2.
    const std::vector<int> five = {kId, 63, kId, 58, kId, kEnd};
    // With paths suppressed, "c?a:b" reads as a conditional with a separate colon, which makes
    // five types with the end token.
    EXPECT_EQ(Types(Bare(u"c?a:b", true)), five);
    ReportingContext as2;
    // The arguments of Setup are the action type, the player version, the ActionScript version,
    // the parse flags and the source text.
    as2.Setup(kActionFrame, 8, 2, 0, u"c?a:b");
    EXPECT_EQ(Types(ScanAll(*as2.GetScanner())), five);
    ReportingContext as1;
    as1.Setup(kActionFrame, 6, 1, 0, u"c?a:b");
    // In ActionScript 1 the same text yields c, the question mark and the single identifier "a:b",
    // so a conditional written without spaces loses its colon token.
    EXPECT_EQ(Types(ScanAll(*as1.GetScanner())), (std::vector<int>{kId, 63, kId, kEnd}));
}

TEST(Scanner, Numbers)
{
    // Octal digits stop at the first one that does not fit, so "08" becomes the numbers 0 and 8,
    // while "017" is 1*8+7 = 15. Only a small x starts a hex number, which is why "0X1F" splits.
    // Hex values keep their low 32 bits: 0x100000001 gives 1. An exponent without digits stays in
    // the text but leaves the value alone, so "1e" is 1.
    const struct {
        const char16_t* text;
        std::vector<int> types;
        std::vector<double> numbers;
        std::vector<std::string> texts;
    } cases[] = {
        {u"08", {kNum, kNum}, {0, 8}, {"0", "8"}},
        {u"0X1F", {kNum, kId}, {0, 0}, {"0", "X1F"}},
        {u"017", {kNum}, {15}, {"017"}},
        {u"0xFFFFFFFF", {kNum}, {4294967295.0}, {"0xFFFFFFFF"}},
        {u"0x1f", {kNum}, {31}, {"0x1f"}},
        {u"0x100000001", {kNum}, {1}, {"0x100000001"}},
        {u".5", {kNum}, {0.5}, {".5"}},
        {u"5.", {kNum}, {5}, {"5."}},
        {u"1.5e-3", {kNum}, {0.0015}, {"1.5e-3"}},
        {u"2E+2", {kNum}, {200}, {"2E+2"}},
        {u"1e", {kNum}, {1}, {"1e"}},
        {u".", {46}, {0}, {""}},
        {u"0", {kNum}, {0}, {"0"}},
        {u"0.25", {kNum}, {0.25}, {"0.25"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ReportingContext context;
        context.Setup(kActionFrame, 8, 2, 0, c.text);
        auto lexemes = ScanAll(*context.GetScanner());
        lexemes.pop_back();
        ASSERT_EQ(lexemes.size(), c.types.size());
        for (size_t i = 0; i < lexemes.size(); ++i) {
            EXPECT_EQ(lexemes[i].type, c.types[i]);
            // Tokens that are no number must carry 0, as the identifier X1F and the lone dot do in
            // the table.
            EXPECT_DOUBLE_EQ(lexemes[i].number, c.numbers[i]);
            EXPECT_EQ(lexemes[i].text, c.texts[i]);
        }
        // Even the odd forms "08", "0X1F" and "1e" pass without a report.
        EXPECT_TRUE(context.reports.empty());
    }
    ReportingContext context;
    // A hex prefix without digits is reported as 1003, yet it still comes out as a number token
    // with the value 0, so a parser behind it sees an operand.
    context.Setup(kActionFrame, 8, 2, 0, u"0x");
    const auto lexemes = ScanAll(*context.GetScanner());
    EXPECT_EQ(context.Ids(), std::vector<int>{1003});
    EXPECT_EQ(lexemes[0].type, kNum);
    EXPECT_EQ(lexemes[0].number, 0);
    EXPECT_EQ(lexemes[0].text, "0x");
}

TEST(Scanner, StringLiteralsAndTheirEscapes)
{
    const struct {
        const char16_t* raw;
        // A string object rather than a pointer, because the expected text of \0 is one null
        // character, which a pointer comparison would take for an empty text.
        std::u16string text;
    } escapes[] = {
        {u"\\101", u"A"},         {u"\\x41", u"A"},      {u"\\u0041", u"A"},     {u"\\400", u" 0"},
        {u"\\q", u"\\q"},         {u"\\u12", u"u12"},    {u"x\\", u"x\\"},       {u"\\x4", u"x4"},
        {u"\\\"\\'\\\\", u"\"'\\"}, {u"\\b\\f\\n\\r\\t", u"\b\f\n\r\t"},         {u"\\0", std::u16string(1, u'\0')},
        {u"\\x41\\x42\\x", u"ABx"}, {u"\\x00\\x41", u"A"}, {u"\\3777", u"\u00FF7"},
    };
    for (const auto& c : escapes) {
        SCOPED_TRACE(CString(c.raw).ToUtf8());
        EXPECT_EQ(AsScan::UnescapeStringLiteral(c.raw).Str(), c.text);
    }

    // Once C++ has read its own escapes, the script holds 'it\'s' and a double-quoted literal
    // whose first line ends in a backslash. That backslash and the line feed both stay in the
    // token text.
    auto lexemes = Bare(u"'it\\'s' \"a\\\nb\"");
    ASSERT_EQ(lexemes.size(), 3u);
    EXPECT_EQ(lexemes[0].type, AsScan::kTokenString);
    EXPECT_EQ(lexemes[0].text, "it's") << "an escaped quote does not end it";
    EXPECT_EQ(lexemes[1].text, "a\\\nb") << "a backslash before a line break goes on";
    {
        // The mere existence of this object turns unescaping off; nothing is called on it. It has
        // to leave its scope before the checks below, where \x42 must again become a character.
        AscAutoFormat formatting;
        EXPECT_EQ(Bare(u"'\\x41'")[0].text, "\\x41") << "the formatter keeps escapes";
    }

    // Unclosed: 1002 where it began; the token is still a string.
    ReportingContext context;
    context.Setup(kActionFrame, 8, 2, 0, u"\n'abc\nx");
    lexemes = ScanAll(*context.GetScanner());
    EXPECT_EQ(context.Ids(), std::vector<int>{1002});
    EXPECT_EQ(context.reports[0].GetLine(), 2);
    EXPECT_EQ(lexemes[0].type, AsScan::kTokenString);
    EXPECT_EQ(lexemes[0].text, "abc");
    // The literal ends at the line break and scanning goes on behind it, so x is an ordinary token
    // that still knows a line break came before it.
    EXPECT_EQ(lexemes[1].text, "x");
    EXPECT_TRUE(lexemes[1].lineBreak);

    // Character codes.
    lexemes = Bare(u"#'A' #'' #'\\x42'");
    // A quoted character after # is a number token holding its code, 65 for A, and its text keeps
    // the written form. Empty quotes give 0, and an escape is resolved first, so \x42 gives 66.
    EXPECT_EQ(lexemes[0].type, kNum);
    EXPECT_EQ(lexemes[0].number, 65);
    EXPECT_EQ(lexemes[0].text, "#'A'");
    EXPECT_EQ(lexemes[1].number, 0);
    EXPECT_EQ(lexemes[2].number, 66);
}

TEST(Scanner, CommentsAsTokensOrSkipped)
{
    // Without a context comments are tokens; a returned line comment takes
    // its line feed with it.
    auto lexemes = Bare(u"a // note\nb /* x\ny */ c");
    // 502 is a line comment and 503 a block comment. Their texts leave out the comment signs but
    // keep the blanks around the words.
    EXPECT_EQ(Types(lexemes), (std::vector<int>{kId, 502, kId, 503, kId, kEnd}));
    EXPECT_EQ(lexemes[1].text, " note");
    EXPECT_FALSE(lexemes[2].lineBreak);
    EXPECT_EQ(lexemes[3].text, " x\ny ");

    // With one they are skipped: a line break before a line comment's end
    // counts, one before a block comment is forgotten.
    ReportingContext context;
    context.Setup(kActionFrame, 8, 2, 0, u"a // x\nb\n/* y */ c");
    lexemes = ScanAll(*context.GetScanner());
    EXPECT_EQ(Types(lexemes), (std::vector<int>{kId, kId, kId, kEnd}));
    EXPECT_TRUE(lexemes[1].lineBreak);
    // The flag is false although c stands on a later line than b, so lineBreakBefore cannot be
    // replaced by comparing line numbers.
    EXPECT_FALSE(lexemes[2].lineBreak);
    EXPECT_EQ(lexemes[2].line, 3);

    // This flag brings back comment tokens even though there is a context.
    ReportingContext asTokens;
    asTokens.Setup(kActionFrame, 8, 2, kAsParseCommentTokens, u"/* a */");
    EXPECT_EQ(Types(ScanAll(*asTokens.GetScanner())), (std::vector<int>{503, kEnd}));

    ReportingContext unclosed;
    unclosed.Setup(kActionFrame, 8, 2, 0, u"a\n/* never\nclosed");
    EXPECT_EQ(Types(ScanAll(*unclosed.GetScanner())), (std::vector<int>{kId, kEnd}));
    EXPECT_EQ(unclosed.Ids(), std::vector<int>{1026});
    EXPECT_EQ(unclosed.reports[0].GetLine(), 2);
}

TEST(Scanner, DirectiveWordsAndIncludeForms)
{
    // An include needs a blank or line break after the word, a closed path and nothing but blanks
    // behind it. Otherwise 1001 is reported, the 552 token has no text, and scanning resumes
    // behind the character that did not fit: of "// why" one slash is used up, which leaves 47 and
    // an identifier. The path may stand on the next line, and its backslashes are not unescaped.
    // Words that are no directive give 35, the # itself, and then the word.
    const struct {
        const char16_t* text;
        std::vector<int> types;
        std::vector<int> reports;
        // For a well-formed include the first token carries the path, and in the other rows it is
        // empty.
        std::string firstText;
    } cases[] = {
        {u"#include \"a.as\" // why", {552, 47, kId, kEnd}, {1001}, ""},
        {u"#include\"a.as\"", {552, kId, 46, kId, 504, kEnd}, {1001}, ""},
        {u"#include \"a.as\"  \t\nb", {552, kId, kEnd}, {}, "a.as"},
        {u"#include\n  \"x\\y.as\"", {552, kEnd}, {}, "x\\y.as"},
        {u"#include \"a.as", {552, kEnd}, {1001}, ""},
        {u"#foo bar", {35, kId, kId, kEnd}, {}, ""},
        {u"#import x", {35, 579, kId, kEnd}, {1149}, ""},
        {u"#strict\nx", {583, kId, kEnd}, {}, ""},
        {u"# x", {35, kId, kEnd}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ReportingContext context;
        context.Setup(kActionFrame, 8, 2, 0, c.text);
        const auto lexemes = ScanAll(*context.GetScanner());
        EXPECT_EQ(Types(lexemes), c.types);
        EXPECT_EQ(context.Ids(), c.reports);
        EXPECT_EQ(lexemes[0].text, c.firstText);
    }
    ReportingContext strict;
    strict.Setup(kActionFrame, 8, 2, 0, u"#strict");
    ScanAll(*strict.GetScanner());
    // Scanning #strict changes the parse flags of the context as a side effect, so the flag can be
    // tested only after the tokens were read.
    EXPECT_TRUE(strict.GetParseFlags() & kAsParseStrict);
    EXPECT_EQ(Texts(Bare(u"#foo bar")), (std::vector<std::string>{"", "foo", "bar"}));
}

TEST(Scanner, InitClipDirectives)
{
    const unsigned checks = kAsParseInitClipChecks;
    // An init clip action receives only the tokens between the directives and a frame action only
    // those outside them, so "a b c" gives an init clip nothing. The filter also works when the
    // directives are reported, as the rows for player 5 and for missing checks show. In "#initclip
    // 3 xyz" the report 1078 costs one character, so "yz" remains.
    const struct {
        const char* what;
        ACTIONTYPE type;
        int player;
        unsigned flags;
        const char16_t* text;
        std::vector<std::string> texts;
        std::vector<int> reports;
        // The context holds -1 until an #initclip has been read, then the written order, or 0 if
        // none was written.
        int order;
    } cases[] = {
        {"no number", kActionInitClip, 8, checks, u"#initclip\na\n#endinitclip\nb", {"a"}, {}, 0},
        {"order 3", kActionInitClip, 8, checks, u"#initclip 3\na\n#endinitclip", {"a"}, {}, 3},
        {"a word after the order", kActionInitClip, 8, checks, u"#initclip 3 xyz\na\n#endinitclip", {"yz", "a"},
         {1078}, 3},
        {"type 4 without init clip", kActionInitClip, 8, checks, u"a b c", {}, {}, -1},
        {"a frame leaves it out", kActionFrame, 8, checks, u"x\n#initclip\na\n#endinitclip\ny", {"x", "y"}, {}, 0},
        {"nested", kActionInitClip, 8, checks, u"#initclip\n#initclip\na", {"a"}, {1092, 1216}, 0},
        {"no open block", kActionFrame, 8, checks, u"#endinitclip\na", {"a"}, {1091}, -1},
        {"unchecked", kActionFrame, 8, 0, u"#initclip\na\n#endinitclip\nb", {"b"}, {1058, 1058}, 0},
        {"player 5", kActionInitClip, 5, checks, u"#initclip\na\n#endinitclip", {"a"}, {1059, 1059}, 0},
        {"no filtering", kActionFrame, 8, checks | kAsParseNoInitClipFilter, u"#initclip\na\n#endinitclip\nb",
         {"a", "b"}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReportingContext context;
        context.Setup(c.type, c.player, 2, c.flags, c.text);
        const auto lexemes = ScanAll(*context.GetScanner());
        EXPECT_EQ(Texts(lexemes), c.texts);
        EXPECT_EQ(context.Ids(), c.reports);
        EXPECT_EQ(context.initClipOrder, c.order);
    }

    // As tokens, with the order as the number; nothing is filtered.
    ReportingContext tokens;
    tokens.Setup(kActionFrame, 8, 2, kAsParseInitClipTokens, u"#initclip 7\na\n#endinitclip");
    const auto lexemes = ScanAll(*tokens.GetScanner());
    EXPECT_EQ(Types(lexemes), (std::vector<int>{569, kId, 570, kEnd}));
    EXPECT_EQ(lexemes[0].number, 7);
    EXPECT_EQ(tokens.GetScanner()->initClipDepth, 0);

    // Without a context the depth counts and the rest of the line is text.
    AsScan bare(nullptr);
    bare.PushStream(new AsStrStream(u"#initclip 2\na", u"t", 0, 0));
    EXPECT_EQ(Texts(ScanAll(bare)), (std::vector<std::string>{"2", "a"}));
    // One opening without a closing directive leaves the depth at 1.
    EXPECT_EQ(bare.initClipDepth, 1);
}

TEST(Scanner, KeywordsByVersionAndFlags)
{
    // The word "add" is a keyword up to player 7 in these rows and a plain name in 8. Matching is
    // case-sensitive, so "If" is a name. With kAsParseWordOperatorsOnly, "and" and "gt" keep their
    // ids while "if" turns into an identifier.
    const struct {
        const char16_t* word;
        int player;
        int as;
        unsigned flags;
        int type;
    } cases[] = {
        {u"add", 8, 2, 0, kId},          {u"add", 7, 2, 0, 534},     {u"finally", 6, 1, 0, kId},
        {u"finally", 7, 2, 0, 582},      {u"class", 6, 1, 0, kId},   {u"class", 7, 2, 0, 572},
        {u"intrinsic", 6, 1, 0, kId},    {u"instanceof", 6, 1, 0, 571}, {u"package", 8, 2, 0, kId},
        {u"override", 8, 2, 0, kId},     {u"if", 8, 2, kAsParseWordOperatorsOnly, kId},
        {u"and", 8, 2, kAsParseWordOperatorsOnly, 523}, {u"gt", 8, 2, kAsParseWordOperatorsOnly, 540},
        {u"If", 8, 2, 0, kId},           {u"while", 5, 1, 0, 526},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.word).ToUtf8() + " " + std::to_string(c.player));
        ReportingContext context;
        context.Setup(kActionFrame, c.player, c.as, c.flags, c.word);
        const auto lexemes = ScanAll(*context.GetScanner());
        EXPECT_EQ(lexemes[0].type, c.type);
        // A keyword token has an empty text. Its written form comes from GetTokenStr, which the
        // WrittenFormsAndIdentifiers test covers.
        EXPECT_EQ(lexemes[0].text, c.type == kId ? CString(c.word).ToUtf8() : "");
    }
    EXPECT_EQ(Bare(u"package")[0].type, 585) << "without a context every entry is a keyword";
    EXPECT_EQ(Bare(u"add")[0].type, 534);
}

TEST(Scanner, CurlyQuotesAreReportedAndReturned)
{
    ReportingContext context;
    context.Setup(kActionFrame, 8, 2, 0, u"\u201Cword\u201D");
    const auto lexemes = ScanAll(*context.GetScanner());
    // Each curly quote comes back as a token whose type is its own character code, and the word
    // between them is still an identifier.
    EXPECT_EQ(Types(lexemes), (std::vector<int>{0x201C, kId, 0x201D, kEnd}));
    // The second report of the same line is one the context drops.
    EXPECT_EQ(context.Ids(), std::vector<int>{1213});

    ReportingContext twoLines;
    twoLines.Setup(kActionFrame, 8, 2, 0, u"\u201Cword\n\u201D");
    ScanAll(*twoLines.GetScanner());
    EXPECT_EQ(twoLines.Ids(), (std::vector<int>{1213, 1213}));
    // The source line of a report is the text of that line alone, here only the closing quote.
    EXPECT_EQ(CString(twoLines.reports[1].GetSourceLine()), CString(u"\u201D"));

    // A report on every line of a long text names each line.
    std::u16string many;
    for (int i = 0; i < 3000; ++i)
        many += u"x\u201C\r\n";
    ReportingContext manyLines;
    manyLines.Setup(kActionFrame, 8, 2, 0, many.c_str());
    ScanAll(*manyLines.GetScanner());
    // One report per line must survive: repeats are dropped by line, and 3000 reports stay below
    // any limit on their number.
    ASSERT_EQ(manyLines.reports.size(), 3000u);
    EXPECT_EQ(manyLines.reports[2999].GetLine(), 3000);
    EXPECT_EQ(CString(manyLines.reports[2999].GetSourceLine()), CString(u"x\u201C"));
    // Without a context nothing can be reported, and the quote still comes out as a token before
    // the end.
    EXPECT_TRUE(Bare(u"\u201C").size() == 2);
}

TEST(Scanner, WrittenFormsAndIdentifiers)
{
    // Some ids have no written form and give an empty text, among them 552 for an include. Only
    // the low 16 bits of a type count: 0x1003D is cut to 0x3D, which is "=".
    const struct {
        int type;
        const char* text;
    } forms[] = {
        {584, ""}, {93, "]"}, {61, "="}, {525, "if"}, {512, "=="}, {568, "!=="}, {569, "#initclip"},
        {570, "#endinitclip"}, {500, ""}, {501, ""}, {552, ""}, {583, ""}, {585, "package"}, {0x1003D, "="},
    };
    for (const auto& form : forms)
        EXPECT_EQ(AsScan::GetTokenStr(form.type).ToUtf8(), form.text) << form.type;

    // The second argument allows dots inside the name, though not at its start. A null or an empty
    // text is simply no identifier.
    EXPECT_TRUE(AsScan::IsValidIdentifier(u"a.b", 1));
    EXPECT_FALSE(AsScan::IsValidIdentifier(u"a.b", 0));
    EXPECT_FALSE(AsScan::IsValidIdentifier(u".a", 1));
    EXPECT_FALSE(AsScan::IsValidIdentifier(u"", 1));
    EXPECT_FALSE(AsScan::IsValidIdentifier(nullptr, 1));
    EXPECT_FALSE(AsScan::IsValidIdentifier(u"1a", 0));
    EXPECT_TRUE(AsScan::IsValidIdentifier(u"$_a1\u00E9", 0));
    // 0xFFFF is refused inside a name because GetChar uses that same value as its end mark.
    EXPECT_FALSE(AsScan::IsValidIdentifier(u"a\uFFFF", 0));

    // The character database of the identifier classes.
    const struct {
        // A single UTF-16 unit is classified at a time, so a lone surrogate such as 0xD800 is
        // refused. Digits, the combining mark 0x0301 and 0x203F may continue a name but not start
        // one. 0x0220 and 0x0500 are letters in current Unicode yet are refused here, so swapping
        // in a newer character table would change which names scan.
        char16_t c;
        bool start;
        bool part;
    } classes[] = {
        {u'$', true, true},   {u'_', true, true},   {u'1', false, true},  {u'.', false, false},
        {0x0220, false, false}, {0x0500, false, false}, {0x050F, false, false}, {0x03F4, true, true},
        {0x03F5, true, true}, {0x0B83, false, true}, {0x180B, false, false}, {0x180D, false, false},
        {0x17D7, false, false}, {0x4E00, true, true}, {0x0301, false, true}, {0xD800, false, false},
        {0x203F, false, true}, {0x2160, true, true}, {0xFFFF, false, false},
    };
    for (const auto& c : classes) {
        EXPECT_EQ(AsScan::IsIdentifierStart(c.c), c.start) << std::hex << unsigned(c.c);
        EXPECT_EQ(AsScan::IsIdentifierPart(c.c), c.part) << std::hex << unsigned(c.c);
    }
}

TEST(Scanner, TokenLengthsIncludeWhatWasSkipped)
{
    AsScan scan(nullptr);
    scan.PushStream(new AsStrStream(u"  abc\t+= 'x'", u"t", 0, 0));
    AsScan::Token token;
    scan.GetToken(token);
    // Two skipped blanks plus "abc" make 5. The same token object is passed to each call, and the
    // next length of 3, a tab and "+=", shows that lengths do not add up across calls.
    EXPECT_EQ(token.length, 5);
    scan.GetToken(token);
    EXPECT_EQ(token.length, 3);
    scan.GetToken(token);
    // One blank, two quotes and the x. The length counts source characters, so it can be larger
    // than the text, which is only x here.
    EXPECT_EQ(token.length, 4);
    EXPECT_EQ(token.quote, u'\'');

    ReportingContext context;
    context.Setup(kActionFrame, 8, 2, 0, u"/* c */ x");
    context.GetScanner()->GetToken(token);
    // Seven characters of comment, one blank and the x make 9.
    EXPECT_EQ(token.length, 9) << "a skipped comment counts";
}

// Includes read files of the scratch folder as the context resolves them.
TEST(Scanner, IncludesOpenFilesOnTopOfTheScript)
{
    const CString inner = asctest::WriteFile("inner.as", "i1\ni2");
    const std::u16string text = u"a\n#include \"" + inner.Str() + u"\"\nb";
    ReportingContext context;
    // The include flag makes the scanner open the file, and the debug flag makes the context
    // record each script text that the last checks count.
    context.Setup(kActionFrame, 8, 2, kAsParseIncludes | kAsParseDebug, text.c_str());
    // Taken after Setup, so whatever Setup itself records is left out and only the difference is
    // compared.
    const size_t scripts = context.GetScripts().size();
    AsScan& scan = *context.GetScanner();
    std::vector<std::pair<std::string, int>> seen;
    for (int n = 0; n < 20; ++n) {
        AsScan::Token token;
        scan.GetToken(token);
        if (token.type == kEnd)
            break;
        // The text of an include token is the path in the scratch folder, which a fixed word
        // replaces so that the list can be written down.
        seen.emplace_back(token.type == 552 ? "#include" : token.text.ToUtf8(), scan.GetLineNumber());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"a", 1}, {"#include", 1}, {"i1", 1}, {"i2", 2},
                                                               {"b", 3}}));
    EXPECT_TRUE(context.reports.empty());
    ASSERT_EQ(context.GetIncludedFiles().GetCount(), 1);
    EXPECT_EQ(context.GetIncludedFiles()[0], inner);
    EXPECT_EQ(context.GetScripts().size(), scripts + 1) << "the included text is a debug script";
    EXPECT_EQ(scan.GetStreamCount(), 1);

    // The included file's last token ends with the file.
    const CString last = asctest::WriteFile("last.as", "abc");
    const std::u16string joined = u"#include \"" + last.Str() + u"\"\ndef";
    ReportingContext joinedContext;
    joinedContext.Setup(kActionFrame, 8, 2, kAsParseIncludes, joined.c_str());
    EXPECT_EQ(Texts(ScanAll(*joinedContext.GetScanner())), (std::vector<std::string>{last.ToUtf8(), "abc", "def"}));

    // UTF-8 by its marker or its byte-order mark.
    for (const std::string& bytes : {std::string("//!-- UTF8\nq\xC3\xA9"), std::string("\xEF\xBB\xBFq\xC3\xA9")}) {
        const CString file = asctest::WriteFile("utf8.as", bytes);
        const std::u16string source = u"#include \"" + file.Str() + u"\"";
        ReportingContext utf8;
        utf8.Setup(kActionFrame, 8, 2, kAsParseIncludes, source.c_str());
        const auto lexemes = ScanAll(*utf8.GetScanner());
        // Index 0 is the directive. In the first variant the marker line is a line comment and is
        // skipped, so the name is the second token in both.
        EXPECT_EQ(lexemes[1].text, "q\xC3\xA9");
    }

    // Off without the include flag: the directive alone, and no report.
    ReportingContext off;
    off.Setup(kActionFrame, 8, 2, 0, text.c_str());
    EXPECT_EQ(Texts(ScanAll(*off.GetScanner())), (std::vector<std::string>{"a", inner.ToUtf8(), "b"}));
    EXPECT_TRUE(off.reports.empty());
}

TEST(Scanner, RefusedIncludesLeaveTheStackAsItWas)
{
    namespace fs = std::filesystem;
    const fs::path fifo = asctest::Scratch() / "pipe.as";
    // mkfifo fails if the path exists, so a pipe left by an interrupted run is removed first.
    fs::remove(fifo);
    // Opening a pipe to read normally waits for a writer, and none exists here. A plain open in
    // the scanner would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = asctest::Scratch() / "big.as";
    { std::ofstream(big, std::ios::binary).put('x'); }
    // Resizing needs an existing, closed file, hence the single byte written in its own scope
    // above. One byte over the limit is the smallest size that must be refused.
    fs::resize_file(big, static_cast<std::uintmax_t>(AsScan::kMaxIncludeBytes) + 1);
    const struct {
        const char* what;
        std::string path;
        int error;
    } cases[] = {
        {"missing", (asctest::Scratch() / "missing.as").string(), 1043},
        {"a folder", asctest::Scratch().string(), 1043},
        {"a FIFO never blocks", fifo.string(), 1043},
        {"larger than 16 MiB", big.string(), 1043},
        {"a colon", "C:/x.as", 1214},
        {"empty", "", 1043},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string text = u"a\n#include \"" + CString::FromUtf8(c.path).Str() + u"\"\nb";
        ReportingContext context;
        context.Setup(kActionFrame, 8, 2, kAsParseIncludes, text.c_str());
        EXPECT_EQ(Texts(ScanAll(*context.GetScanner())),
                  (std::vector<std::string>{"a", c.path, "b"}));
        EXPECT_EQ(context.Ids(), std::vector<int>{c.error});
        EXPECT_EQ(context.reports[0].GetLine(), 2) << "the directive's line";
        EXPECT_EQ(context.GetIncludedFiles().GetCount(), 0);
    }
    fs::remove(fifo);
    fs::remove(big);

    // A file that includes itself stops at 256 open streams.
    const fs::path self = asctest::Scratch() / "self.as";
    // The temporary stream is closed at the end of this statement, so the whole line is on disk
    // before the scan starts.
    std::ofstream(self) << "#include \"" << self.string() << "\"\n";
    const std::u16string text = u"#include \"" + CString::FromUtf8(self.string()).Str() + u"\"";
    ReportingContext context;
    context.Setup(kActionFrame, 8, 2, kAsParseIncludes, text.c_str());
    const auto lexemes = ScanAll(*context.GetScanner());
    // The script is the first stream and 255 nested copies fill the rest. Each of the 256 streams
    // yields one directive, and only the last of these is refused, which gives the single 1043.
    EXPECT_EQ(lexemes.size(), 257u) << "256 directives and the end";
    EXPECT_EQ(context.Ids(), std::vector<int>{1043});
    // The same path is listed once for each time it was opened; repeats are not merged.
    EXPECT_EQ(context.GetIncludedFiles().GetCount(), 255);
    EXPECT_EQ(context.GetScanner()->GetStreamCount(), 1);
}

TEST(Scanner, StreamsOfTheirOwn)
{
    ReportingContext context;
    context.Setup(kActionFrame, 8, 2, kAsParseDebug, u"x");
    const size_t scripts = context.GetScripts().size();
    AsScan& scan = *context.GetScanner();
    CString text(u"own text");
    AsStrStream* own = AsScan::CreateAsStrStreamFromCString(text, u"own.as", 42, 5);
    // The stream must hold its own copy: changing the string after the call may not alter the
    // words read below.
    text = u"changed";
    // Has to be cleared before PushStream, since pushing is the step that records a stream for
    // debugging.
    own->recordForDebug = false;
    scan.PushStream(own);
    EXPECT_EQ(context.GetScripts().size(), scripts) << "the stream was taken off the debug data";
    AsScan::Token token;
    scan.GetToken2(token);
    EXPECT_EQ(token.text, CString(u"own"));
    EXPECT_EQ(scan.GetModuleNumber(), 42);
    scan.PopStream();
    EXPECT_EQ(scan.GetStreamCount(), 1);
    // PopStream hands the stream back without deleting it, so this test has to.
    delete own;
    // With the recording flag left as created, pushing adds the script under its module number,
    // 43.
    scan.PushStream(AsScan::CreateAsStrStreamFromCString(CString(u"y"), u"y.as", 43, 5));
    EXPECT_EQ(context.GetScripts().size(), scripts + 1);
    EXPECT_EQ(context.GetScripts().at(43)->name, CString(u"y.as"));
}

} // namespace
