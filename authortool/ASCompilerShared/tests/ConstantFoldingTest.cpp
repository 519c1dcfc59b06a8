// Constant folding, seen in the pushes of the code it leaves: operators,
// the constants of Math, Number and Key, the Math functions, the string
// built-ins, loops and ifs on constants, and handlers of named events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsOptimizer.h"
#include "AscTestSupport.h"
#include "CodeGenTestSupport.h"
#include "revozodod/NumberText.h"

namespace constant_folding_test {

using codegentest::Host;

// Bytes come out lowest first, each with a blank after it: Hex(0x0102, 2) is "02 01 ". The
// trailing blank lets pieces be joined as they are, and byte has room for two digits, the blank
// and the terminator.
std::string Hex(unsigned long long value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X ", static_cast<unsigned>((value >> (8 * i)) & 0xFF));
        out += byte;
    }
    return out;
}

// The push items of values, as the generator writes them from player 5.
std::string Int(int value)
{
    // The cast keeps the bit pattern of negative values, so -1 becomes "07 FF FF FF FF ".
    return "07 " + Hex(static_cast<unsigned>(value), 4);
}

// The high 32 bits go first, but each half is written lowest byte first: 3.5 is 0x400C000000000000
// and becomes "06 00 00 0C 40 00 00 00 00 ".
std::string Dbl(double value)
{
    unsigned long long bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return "06 " + Hex(bits >> 32, 4) + Hex(bits & 0xFFFFFFFFu, 4);
}

// The text ends in a zero byte and has no length: "a1" becomes "00 61 31 00 ".
std::string Str(const std::string& text)
{
    std::string out = "00 ";
    for (unsigned char c : text)
        out += Hex(c, 1);
    return out + "00 ";
}

const std::string kTrue = "05 01 ", kFalse = "05 00 ", kUndefined = "03 ";

// What `x = <expression>;` pushes as the value, or the whole block when
// the value is not one push item after "x".
std::string ValueOf(int player, const std::u16string& expression)
{
    // A warning also fails the expectation below, so ValueOf suits expressions that compile
    // without any report.
    Host host(player);
    const std::string bytes = host.Compile(u"x = " + expression + u";");
    EXPECT_TRUE(host.reports.empty()) << (host.messages.empty() ? "" : host.messages[0]);
    const std::string head = "00 78 00 ";
    const size_t at = bytes.find(head);
    // The name x has to sit right after the opening push header "96 nn nn ", which is nine
    // characters, and the block has to end in the assignment and End. 23 is 9 + 9 + 5, the least
    // that keeps the length below from wrapping around.
    if (at != 9 || bytes.size() < 23 || bytes.substr(bytes.size() - 5) != "1D 00")
        return bytes;
    // For x = 9 the block is "96 08 00 00 78 00 07 09 00 00 00 1D 00" and this returns "07 09 00
    // 00 00 ", with the trailing blank that Int(9) has as well.
    return bytes.substr(at + head.size(), bytes.size() - 5 - at - head.size());
}

TEST(ConstantFolding, OperatorsOnConstants)
{
    // The value is built with the helpers above, so a row checks the kind of push item as well as
    // the number. A whole result that fits a signed 32-bit integer is mostly pushed as one, even
    // from "2.5" * 2, while 1 << 31 is 2147483648 and needs a double.
    struct Row {
        int player;
        const char16_t* expression;
        std::string value;
    };
    const double kPi = std::acos(-1.0);
    // Some rows hang on the player: "017" - 1 is 14 from player 6, which reads octal 15, and 16 in
    // player 5, which reads 17. substring counts from 1, takes 0 as 1, and its third argument is a
    // length. chr drops the fraction, and 65601, which is 65536 + 65, wraps round to "A". && and
    // || yield an operand, but "and" yields a Boolean.
    for (const Row& r : std::vector<Row>{
             {6, u"(1 + 2) * 3", Int(9)},
             {6, u"true + 1", Int(2)},
             {6, u"\"a\" + 1", Str("a1")},
             {6, u"7 / 2", Dbl(3.5)},
             {6, u"-7 % 2", Int(-1)},
             {6, u"1 / 0", Dbl(std::numeric_limits<double>::infinity())},
             {5, u"1 < Number.NaN", kUndefined},
             {6, u"\"abc\" < \"abd\"", kTrue},
             {5, u"\"10\" lt \"9\"", kTrue},
             {6, u"\"b\" == \"b\"", kTrue},
             {6, u"\"1\" == 1", kTrue},
             {6, u"0 && 5", Dbl(0)},
             {6, u"2 && 5", Int(5)},
             {6, u"0 || 5", Int(5)},
             {6, u"Number.NaN && 5", Int(5)},
             {6, u"1 and 0", kFalse},
             {6, u"!0", kTrue},
             {6, u"-1 & -1", Dbl(4294967295.0)},
             {6, u"-8 >> 1", Int(2147483644)},
             {6, u"-8 >>> 1", Int(2147483644)},
             {6, u"~0", Int(-1)},
             {6, u"~(-1)", Dbl(-4294967296.0)},
             {6, u"1 << 31", Dbl(2147483648.0)},
             {6, u"4294967295 << 4", Dbl(68719476720.0)},
             {6, u"int(2.9)", Int(2)},
             {6, u"int(-2.9)", Int(-2)},
             {6, u"int(Number.NaN)", Int(-2147483648)},
             {6, u"Math.PI", Dbl(kPi)},
             {6, u"math.PI", Dbl(kPi)},
             {6, u"Math.max(1, 2, 3)", Int(2)},
             {6, u"Math.round(-2.5)", Int(-2)},
             {6, u"Math.pow(2, 10)", Int(1024)},
             {6, u"Number.MAX_VALUE", Dbl(std::numeric_limits<double>::max())},
             {6, u"Key.LEFT", Int(37)},
             {6, u"length(\"hello\")", Int(5)},
             {6, u"ord(\"A\")", Int(65)},
             {6, u"chr(65.9)", Str("A")},
             {6, u"chr(65601)", Str("A")},
             {6, u"substring(\"hello\", 2, 3)", Str("ell")},
             {6, u"substring(\"hello\", 0, 2)", Str("he")},
             {6, u"substring(\"hello\", 9, 2)", Str("")},
             {6, u"substring(\"hello\", 2)", Str("ello")},
             {6, u"newline + \"x\"", Str("\rx")},
             {6, u"\"0x1F\" + 1", Str("0x1F1")},
             {6, u"\"0x1F\" * 1", Int(31)},
             {6, u"\"017\" - 1", Int(14)},
             {5, u"\"017\" - 1", Int(16)},
             {6, u"\"2.5\" * 2", Int(5)},
         }) {
        SCOPED_TRACE(testing::Message() << "player " << r.player << ": " << CString(r.expression).ToUtf8());
        EXPECT_EQ(ValueOf(r.player, r.expression), r.value);
    }
}

TEST(ConstantFolding, WhatStaysAsWritten)
{
    // Each keeps its operator, call or member access: the value ends in an
    // action, not in a pushed item.
    for (const char16_t* expression :
         {u"Math.pi", u"Math.sin()", u"mblength(\"hello\")", u"\"{a}\" + 1", u"null + 1", u"undefined == 0",
          u"y + 1", u"\"abc\" * 2", u"\"abc\" && 1", u"Math.foo(1)"}) {
        SCOPED_TRACE(CString(expression).ToUtf8());
        const std::string value = ValueOf(6, expression);
        ASSERT_GE(value.size(), 3u);
        const std::string last = value.substr(value.size() - 3, 2);
        // Code that is left to run shows as a further push after the first or as an action byte at
        // the end. A folded string ends in its 00 terminator and a folded Boolean in 00 or 01.
        EXPECT_TRUE(value.find(" 96 ") != std::string::npos || (last != "00" && last != "01")) << value;
    }
    // Below player 5 a comparison with NaN is false, and "+" adds numbers.
    Host old(4);
    // The false is pushed as the string "0" (30 00), and in a push of its own instead of sharing
    // one with x.
    EXPECT_EQ(old.Compile(u"x = 1 < Number.NaN;"), "96 03 00 00 78 00 96 03 00 00 30 00 1D 00");
    // not not y is y, even when y is no constant.
    Host host(6);
    // 1C fetches y and the assignment follows at once, so neither negation leaves an action
    // behind.
    EXPECT_EQ(host.Compile(u"x = not not y;"), "96 06 00 00 78 00 00 79 00 1C 1D 00");
}

TEST(ConstantFolding, LoopsAndIfsOnConstants)
{
    // 00 alone is a block with nothing but its End action; 06 is play and 07 is stop, so "06 00"
    // shows both which branch was kept and that the test is gone.
    const struct {
        const char16_t* text;
        const char* bytes;
    } cases[] = {
        {u"while (false) { stop(); }", "00"},
        {u"if (0) stop();", "00"},
        {u"if (Number.NaN) play(); else stop();", "06 00"},
        {u"if (1) { play(); }", "06 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        Host host(7);
        EXPECT_EQ(host.Compile(c.text), c.bytes);
    }
    Host loop(6);
    const std::string onTrue = loop.Compile(u"while (true) { stop(); }");
    // 99 02 00 opens a jump with its two-byte offset, the one that leads back to the start of the
    // loop. It would be missing if the loop had been dropped or unrolled into a single stop.
    EXPECT_NE(onTrue.find("99 02 00"), std::string::npos) << "the loop stays: " << onTrue;
    const std::string onNaN = loop.Compile(u"while (Number.NaN) { stop(); }");
    EXPECT_NE(onNaN.find("99 02 00"), std::string::npos) << "NaN holds: " << onNaN;
}

// A host whose player supplies Number.MIN_VALUE and MAX_VALUE.
class LimitsHost : public Host {
public:
    LimitsHost() : Host(8) {}
    // Everything but this one feature is still answered by Host, so the test differs from the
    // others in nothing else.
    int GetFeatureSupport(const char16_t* feature) override
    {
        return std::u16string(feature) == u"runtimeNumberMinMax" ? 1 : Host::GetFeatureSupport(feature);
    }
};

TEST(ConstantFolding, APlayerWithItsOwnLimitsKeepsThem)
{
    LimitsHost host;
    const std::string bytes = host.Compile(u"x = Number.MAX_VALUE; y = Number.POSITIVE_INFINITY;");
    // The bytes spell MAX_VALUE and its terminator. The name has to stay in the code for the
    // player to look up, while POSITIVE_INFINITY is not covered by the feature and still folds to
    // a double.
    EXPECT_NE(bytes.find("4D 41 58 5F 56 41 4C 55 45 00"), std::string::npos) << "MAX_VALUE fetched: " << bytes;
    EXPECT_NE(bytes.find(Dbl(std::numeric_limits<double>::infinity())), std::string::npos) << bytes;
}

TEST(ConstantFolding, ANamedEventBecomesALoadHandler)
{
    Host host(7, kActionClipEvents, 0, 2);
    const std::string bytes = host.Compile(u"on (click) { stop(); }");
    // Warnings are accepted here, errors are not.
    for (size_t i = 0; i < host.reports.size(); ++i)
        EXPECT_TRUE(host.warningFlags[i]) << host.messages[i];
    // The header's event flags: load only; the record's flags: load.
    EXPECT_EQ(bytes.substr(0, 18), "00 00 01 00 00 00 ") << bytes;
    // Each byte takes three characters, so the 18 above cover six bytes and these 12 the next
    // four.
    EXPECT_EQ(bytes.substr(18, 12), "01 00 00 00 ") << bytes;
    // function __f_click(eventObj) { stop(); } and its registration.
    EXPECT_NE(bytes.find(Str("__f_click").substr(3)), std::string::npos) << bytes;
    // substr(3) cuts off the "00 " item type. The names in a function header are bare terminated
    // strings and no push items, so the full Str would not match there.
    EXPECT_NE(bytes.find(Str("eventObj").substr(3)), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(Str("addEventListener").substr(3)), std::string::npos) << bytes;
}

TEST(ConstantFolding, TheDecimalTextOfNumbers)
{
    // The text a number takes where it meets a string.
    const struct {
        // No exponent is written, even for 1e21, and minus zero loses its sign. One third stops
        // after fifteen decimals, while the sixteen digits of 9007199254740992 stay whole.
        double value;
        const char* text;
    } cases[] = {{0.1, "0.1"},
                 {1e21, "1000000000000000000000"},
                 {-0.0, "0"},
                 {1.0 / 3.0, "0.333333333333333"},
                 {9007199254740992.0, "9007199254740992"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CString(revozodod::utility::NumberToString(c.value, 0, 15, 0, 31).c_str()).ToUtf8(), c.text);
        // The optimizer's constant has to carry the same text as the direct conversion above, as
        // this is what a folded concatenation would join.
        AsOptimizer::Constant constant(NewAsNumber(c.value), 6);
        EXPECT_EQ(constant.text.ToUtf8(), c.text);
    }
    EXPECT_TRUE(IsEmptyString(new AsString(CString())));
    EXPECT_FALSE(IsEmptyString(new AsString(CString(u"a"))));
    EXPECT_FALSE(IsEmptyString(nullptr));
}

}  // namespace constant_folding_test
