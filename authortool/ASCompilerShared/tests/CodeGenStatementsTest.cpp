// The player's built-in statements, calls and inline bytes, against
// hand-made action bytes, and whole blocks through the compiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsCodeGen.h"
#include "AscTestSupport.h"
#include "CodeGenTestSupport.h"

namespace codegen_statements_test {

using codegentest::Case;
using codegentest::Host;

TEST(CodeGenStatements, PlayerStatements)
{
    // Worked values: the depth 1 becomes 16385, 4001 hex; ifFrameLoaded(10) writes frame 9 and a
    // skip count of 1, which counts actions, not bytes; _alpha is property 6, the float 40C00000.
    // In the nested tellTarget the outer target is read with 22 and left on the stack before the
    // inner 8B, so that 20 can set it again after the inner block. Arguments go on the stack last
    // first, followed by their count, then the function's name or the object.
    const Case cases[] = {
        {"duplicateMovieClip adds 16384 to the depth", 6, u"duplicateMovieClip(\"a\", \"b\", 1);",
         "96 0B 00 00 61 00 00 62 00 07 01 40 00 00 24 00"},
        {"fscommand of two literals is a getURL", 6, u"fscommand(\"quit\", \"\");",
         "83 10 00 46 53 43 6F 6D 6D 61 6E 64 3A 71 75 69 74 00 00 00"},
        {"ifFrameLoaded skips its one action", 6, u"ifFrameLoaded(10) { play(); }", "8A 03 00 09 00 01 06 00"},
        {"setProperty writes the property as a float", 6, u"setProperty(\"mc\", _alpha, 50);",
         "96 0E 00 00 6D 63 00 01 00 00 C0 40 07 32 00 00 00 23 00"},
        {"startDrag without bounds", 6, u"startDrag(\"mc\", true);",
         "96 12 00 06 00 00 00 00 00 00 00 00 07 01 00 00 00 00 6D 63 00 27 00"},
        {"a statement inside an expression leaves undefined", 6, u"trace(play());", "06 96 01 00 03 26 00"},
        {"a nested tellTarget returns to the outer target", 6,
         u"tellTarget(\"mc\") { tellTarget(\"sub\") { stop(); } }",
         "8B 03 00 6D 63 00 96 07 00 00 00 07 0B 00 00 00 22 8B 04 00 73 75 62 00 07 8B 01 00 00 20 8B 01 00 00 00"},
        {"delete of a member", 6, u"delete o.p;", "96 03 00 00 6F 00 1C 96 03 00 00 70 00 3A 17 00"},
        {"new with arguments last first", 6, u"new Foo(1, 2);",
         "96 14 00 07 02 00 00 00 07 01 00 00 00 07 02 00 00 00 00 46 6F 6F 00 40 17 00"},
        {"a method call", 6, u"o.m(1);",
         "96 0D 00 07 01 00 00 00 07 01 00 00 00 00 6F 00 1C 96 03 00 00 6D 00 52 17 00"},
        {"inline bytes", 6, u"__bytecode__(\"960500070100000017\");", "96 05 00 07 01 00 00 00 17 00"},
        {"trace and stop at 8", 8, u"trace(\"hello\"); stop();", "96 07 00 00 68 65 6C 6C 6F 00 26 07 00"},
    };
    codegentest::CheckCases(std::vector<Case>(std::begin(cases), std::end(cases)));
}

TEST(CodeGenStatements, InlineBytesMustBeWholeRecords)
{
    Host host(6);
    // The record announces 5 data bytes but only one follows. The error also drops the stop before
    // it, leaving the End action alone.
    EXPECT_EQ(host.Compile(u"stop(); __bytecode__(\"96050007\");"), "00") << "a cut record writes nothing: the block has an error";
    EXPECT_EQ(host.reports, std::vector<int>{1306});
    // The same host can be used again because Compile clears its lists first. The bad pair stands
    // first, so the 17 after it is dropped too, while the statements on both sides are still
    // written, with no report.
    EXPECT_EQ(host.Compile(u"stop(); __bytecode__(\"zz17\"); play();"), "07 06 00") << "decoding stops at a bad pair";
    EXPECT_TRUE(host.reports.empty());
}

TEST(CodeGenStatements, MathCallsBelowPlayerFive)
{
    // Round is x plus "0.5" cut to an integer by 18, with the number pushed as a string as player
    // 4 needs. The warnings arrive through ShowWarning and not as reports, so the code is still
    // written.
    const struct {
        const char16_t* text;
        const char* bytes;
        std::vector<int> warnings;
    } cases[] = {
        {u"Math.round(x);", "96 03 00 00 78 00 1C 96 05 00 00 30 2E 35 00 0A 18 17 00", {}},
        {u"Math.sin(y);", "96 06 00 00 2F 3A 24 58 00 96 03 00 00 79 00 1C 1D 96 02 00 00 00 17 00", {}},
        {u"Math.sin();", "96 02 00 00 00 17 00", {}},
        {u"Math.max(x);", "96 02 00 00 00 17 00", {28}},
        // Folded: the missing second argument is undefined, so NaN.
        {u"Math.max(1);", "96 05 00 00 4E 61 4E 00 17 00", {}},
        {u"Math.foo(1);", "96 02 00 00 00 17 00", {28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        Host host(4);
        EXPECT_EQ(host.Compile(c.text), c.bytes);
        EXPECT_EQ(host.reports, std::vector<int>{});
        EXPECT_EQ(host.warnings, c.warnings);
    }
}

TEST(CodeGenStatements, TraceCanBeLeftOut)
{
    // The flag 0x2000 removes the whole call, argument included, so a script must not rely on side
    // effects inside trace when it is set.
    Host host(6, kActionFrame, 0x2000);
    EXPECT_EQ(host.Compile(u"trace(x); stop();"), "07 00") << "x is not evaluated";
}

TEST(CodeGenStatements, HandlersOfButtonsAndClips)
{
    // A button handler starts with the distance to the next one, 0 for the last, and a 16-bit
    // condition: press is 4, release 8, both 0C. In the two-handler case the first is 2 + 2 + 2 =
    // 6 bytes long, hence 06 00. Left sets 0200, key code 1 in the top seven bits. Clip events
    // start with a zero word and the union of all flags; each event then has its flags, a 32-bit
    // length and its actions, and zero flags end the list. The flags widen from 16 to 32 bits at
    // player 6.
    const struct {
        const char* what;
        int player;
        ACTIONTYPE type;
        const char16_t* text;
        const char* bytes;
    } cases[] = {
        {"a release handler", 8, kActionButton, u"on (release) { gotoAndPlay(2); }", "00 00 08 00 81 02 00 01 00 06 00"},
        {"press and release", 6, kActionButton, u"on (press, release) { stop(); }", "00 00 0C 00 07 00"},
        {"a key press", 6, kActionButton, u"on (keyPress \"<Left>\") { stop(); }", "00 00 00 02 07 00"},
        {"inline bytes first in a handler", 5, kActionButton, u"on (press) { __bytecode__(\"07\"); }",
         "00 00 04 00 07 00"},
        {"inline bytes first in the second handler", 5, kActionButton,
         u"on (release) { stop(); } on (press) { __bytecode__(\"07\"); }", "06 00 08 00 07 00 00 00 04 00 07 00"},
        {"inline bytes after a long action in a handler", 6, kActionButton,
         u"on (press) { gotoAndPlay(2); __bytecode__(\"07\"); }", "00 00 04 00 81 02 00 01 00 06 07 00"},
        {"inline bytes first in a clip event", 6, kActionClipEvents, u"onClipEvent (load) { __bytecode__(\"07\"); }",
         "00 00 01 00 00 00 01 00 00 00 02 00 00 00 07 00 00 00 00 00"},
        {"enterFrame at 5: 16-bit flags", 5, kActionClipEvents, u"onClipEvent (enterFrame) { stop(); }",
         "00 00 02 00 02 00 02 00 00 00 07 00 00 00"},
        {"enterFrame at 6: 32-bit flags", 6, kActionClipEvents, u"onClipEvent (enterFrame) { stop(); }",
         "00 00 02 00 00 00 02 00 00 00 02 00 00 00 07 00 00 00 00 00"},
        {"construct at 7", 7, kActionClipEvents, u"onClipEvent (construct) { stop(); }",
         "00 00 00 00 04 00 00 00 04 00 02 00 00 00 07 00 00 00 00 00"},
        {"press in a clip at 7", 7, kActionClipEvents, u"on (press) { stop(); }",
         "00 00 00 04 00 00 00 04 00 00 02 00 00 00 07 00 00 00 00 00"},
        {"a pool per handler", 6, kActionButton, u"on (release) { a = a; }",
         "00 00 08 00 88 04 00 01 00 61 00 96 04 00 08 00 08 00 1C 1D 00"},
        {"getURL of literals", 6, kActionFrame, u"getURL(\"u\", \"_blank\");", "83 09 00 75 00 5F 62 6C 61 6E 6B 00 00"},
        {"getURL of an expression with POST", 6, kActionFrame, u"getURL(u, \"\", \"POST\");",
         "96 03 00 00 75 00 1C 96 02 00 00 00 9A 01 00 02 00"},
        {"loadMovieNum of a literal", 6, kActionFrame, u"loadMovieNum(\"m.swf\", 1);",
         "83 0E 00 6D 2E 73 77 66 00 5F 6C 65 76 65 6C 31 00 00"},
        {"unloadMovieNum", 6, kActionFrame, u"unloadMovieNum(2);", "83 09 00 00 5F 6C 65 76 65 6C 32 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The block type changes from case to case, which the shared CheckCases cannot express, as
        // it passes only the player version.
        Host host(c.player, c.type);
        EXPECT_EQ(host.Compile(c.text), c.bytes);
        EXPECT_TRUE(host.reports.empty());
        EXPECT_TRUE(host.warnings.empty());
    }
    // The parser refuses an "on" handler in a clip below player 6 (the
    // generator would write nothing after its warning).
    Host host(5, kActionClipEvents);
    // Six zero bytes are an empty event list at player 5: the leading word, the union of flags and
    // the closing flags, 16 bits each.
    EXPECT_EQ(host.Compile(u"on (press) { stop(); }"), "00 00 00 00 00 00");
    EXPECT_EQ(host.reports, std::vector<int>{1027});
    // Errors followed by a warning of an earlier line (the last report):
    // the block is still refused, not written with statements outside any
    // handler.
    Host as2(5, kActionClipEvents, 0, 2);
    // A check that looked only at the last report would see a warning and write the block. The two
    // expectations on warningFlags below make sure that the script really produces this order, an
    // error somewhere and a warning at the end.
    EXPECT_EQ(as2.Compile(u"o\nswitch){c\n"), "00 00 00 00 00 00");
    // Needed before back(), which must not be called on an empty vector.
    ASSERT_FALSE(as2.warningFlags.empty());
    EXPECT_TRUE(as2.warningFlags.back()) << "the last report is a warning";
    EXPECT_NE(std::find(as2.warningFlags.begin(), as2.warningFlags.end(), false), as2.warningFlags.end());
}

}  // namespace codegen_statements_test
