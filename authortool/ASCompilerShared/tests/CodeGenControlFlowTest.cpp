// The code generator's control flow: branches and their fix-ups, loops
// with break and continue, for-in with its drain loop, with, switch,
// try/catch/finally, throw and the goto forms, against hand-made bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsCodeGen.h"
#include "AscTestSupport.h"
#include "AsParseTestSupport.h"
#include "CodeGenTestSupport.h"

namespace codegen_control_test {

// The host answers the frames of labels and the starts of scenes.
class Host : public codegentest::Host {
public:
    using codegentest::Host::Host;
    int ResolveFrame(const char16_t*) override { return 7; }
    // The result acts as the base that a frame number is added to, less one because frames count
    // from 0 in the bytes: frame 3 of scene "s" gives 20 + 3 - 1 = 22, the 16 hex expected in
    // GotoForms.
    int ResolveScene(const char16_t* name) override { return name ? 20 : 0; }
};

// Repeats the shared helper so that the Host above, with its scene answers, does the compiling.
// Call it with a braced list: a named vector of codegentest::Case would also find
// codegentest::CheckCases by argument-dependent lookup, and the call would be ambiguous.
void CheckCases(const std::vector<codegentest::Case>& cases)
{
    for (const codegentest::Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host(c.player);
        EXPECT_EQ(host.Compile(c.text), c.bytes);
        EXPECT_EQ(host.reports, std::vector<int>{}) << (host.messages.empty() ? "" : host.messages[0]);
        EXPECT_EQ(host.warnings, std::vector<int>{});
    }
}

TEST(CodeGenControlFlow, IfAndLoops)
{
    // Branch distances are signed 16-bit values, low byte first, counted from the end of the
    // branch record. In the last case the test's 9D record ends at byte 13 and skips 10 bytes to
    // the End at 23; continue ends at 18 and goes back 18 to byte 0. The first while loop goes
    // back 36 from 43 to byte 7, just past the constant pool.
    CheckCases({
        {"an empty if", 6, u"if (a) { }", "96 03 00 00 61 00 1C 12 9D 02 00 00 00 00"},
        {"if and else", 6, u"if (a) stop(); else play();",
         "96 03 00 00 61 00 1C 12 9D 02 00 06 00 07 99 02 00 01 00 06 00"},
        {"a while loop jumps back to its condition", 6, u"while (i < 3) i++;",
         "88 04 00 01 00 69 00 96 02 00 08 00 1C 96 05 00 07 03 00 00 00 48 12 9D 02 00 0F 00 "
         "96 04 00 08 00 08 00 1C 50 1D 99 02 00 DC FF 00"},
        {"a for loop without a condition has no test; break lands after the jump back", 6, u"for (;;) { break; }",
         "99 02 00 05 00 99 02 00 F6 FF 00"},
        {"continue in a do-while lands on the condition", 6, u"do { continue; } while (a);",
         "99 02 00 00 00 96 03 00 00 61 00 1C 9D 02 00 EF FF 00"},
        {"continue in a while jumps back at once", 6, u"while (a) { continue; }",
         "96 03 00 00 61 00 1C 12 9D 02 00 0A 00 99 02 00 EE FF 99 02 00 E9 FF 00"},
    });
}

TEST(CodeGenControlFlow, ForInDrainsOnlyAfterABreak)
{
    // Action 55 leaves the names on the stack above a null, and each pass takes one through
    // register 0 until it meets the null. In the second case break jumps from 36 to 41, where the
    // drain pops names until the null. The normal exit jumps from 22 to 52, past the drain,
    // because its null is already gone.
    CheckCases({
        {"no break, no drain loop", 6, u"for (k in o) { }",
         "96 03 00 00 6F 00 1C 55 87 01 00 00 96 01 00 02 49 9D 02 00 0E 00 96 05 00 00 6B 00 04 00 1D "
         "99 02 00 E4 FF 00"},
        {"a break drains the names left", 6, u"for (k in o) { break; }",
         "96 03 00 00 6F 00 1C 55 87 01 00 00 96 01 00 02 49 9D 02 00 1E 00 96 05 00 00 6B 00 04 00 1D "
         "99 02 00 05 00 99 02 00 DF FF 96 01 00 02 49 12 9D 02 00 F5 FF 00"},
    });
}

TEST(CodeGenControlFlow, SwitchByPlayerVersion)
{
    // All tests come first, then the bodies in source order, which is what makes falling through
    // work. The first test uses the value still on the stack after the store; later ones push
    // register 0 again.
    CheckCases({
        {"at 6 through register 0, falling through to the break", 6,
         u"switch (x) { case 1: stop(); case 2: play(); break; default: stop(); }",
         "96 03 00 00 78 00 1C 87 01 00 00 96 05 00 07 01 00 00 00 66 9D 02 00 15 00 "
         "96 07 00 04 00 07 02 00 00 00 66 9D 02 00 06 00 99 02 00 07 00 07 06 99 02 00 01 00 07 00"},
        {"at 4 with one case the value is tested directly", 4, u"switch (x) { case 1: stop(); default: play(); }",
         "96 03 00 00 78 00 1C 96 03 00 00 31 00 0E 9D 02 00 05 00 99 02 00 01 00 07 06 00"},
    });
    // Two cases at 4 keep the value in a root variable.
    Host host(4);
    const std::string bytes = host.Compile(u"switch (x) { case 1: stop(); case 2: play(); }");
    // Hex text takes three characters a byte, so 48 characters are 16 bytes: 10 to push the
    // variable's name and 6 to push "x".
    EXPECT_EQ(bytes.substr(0, 48), "96 07 00 00 2F 3A 24 58 33 00 96 03 00 00 78 00 ");
    EXPECT_NE(bytes.find("2F 3A 24 58 33 00 1C 96 03 00 00 32 00 0E"), std::string::npos) << bytes;
}

TEST(CodeGenControlFlow, TryCatchFinallyAndThrow)
{
    // The try size in the first case is 6, one byte for stop and five for the jump; the catch size
    // is 1, for play.
    CheckCases({
        {"try and catch at 7: the jump over the catch block counts in the try size", 7,
         u"try { stop(); } catch (e) { play(); }", "8F 09 00 01 06 00 01 00 00 00 65 00 07 99 02 00 01 00 06 00"},
        {"a finally block", 7, u"try { stop(); } finally { play(); }", "8F 08 00 02 01 00 00 00 01 00 00 07 06 00"},
        {"throw", 7, u"throw 1;", "96 05 00 07 01 00 00 00 2A 00"},
    });
}

TEST(CodeGenControlFlow, GotoForms)
{
    CheckCases({
        {"a label", 6, u"gotoAndPlay(\"lbl\");", "8C 04 00 6C 62 6C 00 06 00"},
        {"a frame number, resolved by the host", 6, u"gotoAndStop(5);", "81 02 00 04 00 00"},
        {"a frame of a scene", 6, u"gotoAndStop(\"s\", 3);", "81 02 00 16 00 00"},
        {"a computed frame", 6, u"gotoAndPlay(f);", "96 03 00 00 66 00 1C 9F 01 00 01 00"},
        {"next and previous frames", 6, u"nextFrame(); prevFrame();", "04 05 00"},
    });
}

TEST(CodeGenControlFlow, ABranchBeyondSixteenBitsIsAnError)
{
    // Each assignment takes 20009 bytes, so the if must skip 40018, more than the 32767 a signed
    // 16-bit distance can hold. Two strings are used so that each still fits a push record of its
    // own.
    const std::u16string body = u"x = \"" + std::u16string(20000, u'a') + u"\"; y = \"" + std::u16string(20000, u'b') + u"\";";
    Host host(6);
    const std::string bytes = host.Compile(u"if (a) { " + body + u" }");
    // Stops the test here on a mismatch, since the lines below index the first entry of the lists.
    ASSERT_EQ(host.reports, std::vector<int>{1203});
    EXPECT_FALSE(host.warningFlags[0]);
    const std::string& message = host.messages[0];
    // 11 is where the distance field of the if starts, three bytes into the record at byte 8.
    // 40031 is where the block would end: 13 bytes up to the end of the if, plus 40018.
    EXPECT_NE(message.find("11"), std::string::npos) << message;
    EXPECT_NE(message.find("40031"), std::string::npos) << message;
    EXPECT_LT(bytes.size(), 100u) << "the block is not written";
}

TEST(CodeGenControlFlow, TypedCatchClausesTestTheThrownValue)
{
    auto compile = [](const std::u16string& text) {
        Host host(7, kActionFrame, 0, 2);
        asctest::MemoryPackages packages;
        host.SetPackageManager(&packages);
        std::string bytes = host.Compile(text);
        // Warnings are let through here, unlike in CheckCases; only an error fails the test.
        for (size_t i = 0; i < host.reports.size(); ++i)
            EXPECT_TRUE(host.warningFlags[i]) << host.messages[i];
        return bytes;
    };
    // The value in register 0; a typed clause casts it and passes a null
    // result on to the next clause; an untyped one takes everything.
    const std::string tryPart = "8F 08 00 05 06 00 3B 00 00 00 00 07 99 02 00 3B 00 ";
    // The cast result is duplicated, one copy for the null test and one to become the value of e.
    // On null the if skips 14 bytes to the 17 that drops the spare copy; otherwise 4D puts the
    // name under the value for 3C to define the local.
    const std::string typedClause = "96 07 00 00 45 72 72 6F 72 00 1C 96 02 00 04 00 2B 4C 96 01 00 02 49 9D 02 00 0E "
                                    "00 96 03 00 00 65 00 4D 3C 06 99 02 00 ";
    // The typed clause is 42 bytes and the untyped one 17, together 59, the 3B of the catch size.
    // The typed clause's closing jump therefore skips 11 hex, or 17.
    EXPECT_EQ(compile(u"try { stop(); } catch (e:Error) { play(); } catch (f) { nextFrame(); }"),
              tryPart + typedClause + "11 00 17 96 05 00 04 00 00 66 00 4D 3C 04 99 02 00 00 00 00");
    // With no clause for everything, what no clause takes is thrown on.
    EXPECT_EQ(compile(u"try { stop(); } catch (e:Error) { play(); }"),
              "8F 08 00 05 06 00 31 00 00 00 00 07 99 02 00 31 00 " + typedClause + "07 00 17 96 02 00 04 00 2A 00");
}

}  // namespace codegen_control_test
