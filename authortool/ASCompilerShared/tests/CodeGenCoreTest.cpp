// The code generator's core: pushes and their merging, numbers, strings and
// the constant pool, operators by player version, loads and stores, and
// target paths, checked against hand-made action bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsCodeGen.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsRecorder.h"
#include "AscTestSupport.h"
#include "CodeGenTestSupport.h"

namespace codegen_core_test {

using codegentest::Case;
using codegentest::CheckCases;
using codegentest::Host;

// The (code, data length) of each action record of a frame block.
std::vector<std::pair<int, int>> Records(const unsigned char* bytes, long long length)
{
    std::vector<std::pair<int, int>> records;
    long long i = 0;
    while (i < length) {
        const int code = bytes[i++];
        int n = 0;
        // A code with its high bit set is followed by a 16-bit data length, low byte first; the
        // codes below 0x80 are a single byte.
        if (code & 0x80) {
            n = bytes[i] | (bytes[i + 1] << 8);
            i += 2 + n;
        }
        records.emplace_back(code, n);
    }
    // A wrong length makes the walk step past the end, so this comparison also catches a damaged
    // record in the middle.
    EXPECT_EQ(i, length) << "the records end exactly at the end";
    return records;
}

TEST(CodeGenCore, StoresAndFetchesOfNames)
{
    // A store needs the name below the value, so x++ pushes the name twice, once for the fetch and
    // once for the store. In y = x++ the stack holds y and the old x while x is fetched again,
    // raised and stored; the last 1D then gives y the old value.
    CheckCases({
        {"a store at 6, no pool", 6, u"x = 1;", "96 08 00 00 78 00 07 01 00 00 00 1D 00"},
        {"an increment: the name twice makes the pool", 6, u"x++;",
         "88 04 00 01 00 78 00 96 04 00 08 00 08 00 1C 50 1D 00"},
        {"a postfix increment as a value fetches the old value first", 6, u"y = x++;",
         "88 06 00 02 00 79 00 78 00 96 04 00 08 00 08 01 1C 96 04 00 08 01 08 01 1C 50 1D 1D 00"},
        {"an inner store keeps its value in register 0", 6, u"a = b = 1;",
         "96 0B 00 00 61 00 00 62 00 07 01 00 00 00 87 01 00 00 1D 96 02 00 04 00 1D 00"},
        {"below 5 an inner store fetches the name again", 4, u"a = b = 1;",
         "96 03 00 00 61 00 96 03 00 00 62 00 96 03 00 00 31 00 1D 96 03 00 00 62 00 1C 1D 00"},
        {"a compound store", 6, u"a += 2;", "88 04 00 01 00 61 00 96 04 00 08 00 08 00 1C 96 05 00 07 02 00 00 00 47 1D 00"},
        {"an expression statement is popped", 6, u"a;", "96 03 00 00 61 00 1C 17 00"},
    });
}

TEST(CodeGenCore, NumbersAndConstantsByPlayerVersion)
{
    // Whole numbers in the signed 32-bit range use type 07, so 2147483648, one above it, becomes a
    // double of type 06. Both zeros are doubles too, and only that form can keep the sign of -0.0.
    // A double has its high word first, each word low byte first: 0.5 is 3FE00000 00000000 and
    // starts 00 00 E0 3F.
    const struct {
        double value;
        const char* bytes;
    } numbers[] = {
        {0.0, "06 00 00 00 00 00 00 00 00"},
        {-0.0, "06 00 00 00 80 00 00 00 00"},
        {3, "07 03 00 00 00"},
        {-2147483648.0, "07 00 00 00 80"},
        {2147483648.0, "06 00 00 E0 41 00 00 00 00"},
        {0.5, "06 00 00 E0 3F 00 00 00 00"},
        {std::numeric_limits<double>::quiet_NaN(), "06 00 00 F8 7F 00 00 00 00"},
        {std::numeric_limits<double>::infinity(), "06 00 00 F0 7F 00 00 00 00"},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.bytes);
        Host host(5);
        AsRecorder* writer = host.GetWriter();
        // PushNumber is called without a script around it, so the writer is emptied and a block
        // begun by hand. The push record then starts at byte 0.
        writer->Clear();
        host.GetActionRecorder()->BeginBlock(false, false);
        host.GetCodeGen()->PushNumber(n.value);
        // Skips the three-byte record header, the code 96 and its length, to leave the type byte
        // and the value.
        EXPECT_EQ(asctest::Hex(writer->GetData() + 3, writer->GetLength() - 3), n.bytes);
    }
    // Below player 5 numbers are strings, each in a record of its own.
    CheckCases({
        {"true at 4", 4, u"x = true;", "96 03 00 00 78 00 96 03 00 00 31 00 1D 00"},
        {"numbers at 4", 4, u"x = 2.5;", "96 03 00 00 78 00 96 05 00 00 32 2E 35 00 1D 00"},
        {"true at 5", 5, u"x = true;", "96 05 00 00 78 00 05 01 1D 00"},
        {"null at 6", 6, u"x = null;", "96 04 00 00 78 00 02 1D 00"},
        {"undefined at 6", 6, u"x = undefined;", "96 04 00 00 78 00 03 1D 00"},
        {"newline", 6, u"x = newline;", "96 06 00 00 78 00 00 0A 00 1D 00"},
    });
    // null and undefined below 5 (which the parser refuses, but stored
    // trees may hold) push nothing and warn.
    Host host(4);
    EXPECT_EQ(host.Compile(u"x = null;"), "00");
    EXPECT_EQ(host.reports, std::vector<int>{1018});
    for (const int kind : {AsConstant::kNull, AsConstant::kUndefined}) {
        // Only Compile empties the lists, and it is not used here; without this the second pass
        // would find the warning of the first as well.
        host.warnings.clear();
        host.GetWriter()->Clear();
        auto* constant = new AsConstant(kind);
        // Holds a reference while the generator works on the node; the Release below gives it up.
        constant->AddRef();
        host.GetCodeGen()->GenerateNode(constant);
        constant->Release();
        EXPECT_EQ(host.GetWriter()->GetLength(), 0);
        EXPECT_EQ(host.warnings, std::vector<int>{8});
    }
}

TEST(CodeGenCore, TheConstantPoolTakesStringsMetTwice)
{
    Host host(6);
    std::u16string text;
    // Runs to 256 inclusive for 257 names, one more than an 8-bit pool index can reach. Each name
    // stands on both sides of its assignment so that it is met twice.
    for (int i = 0; i <= 256; ++i) {
        const std::string name = "v" + std::to_string(i);
        text += std::u16string(name.begin(), name.end()) + u" = " + std::u16string(name.begin(), name.end()) + u";\n";
    }
    const std::string bytes = host.Compile(text);
    ASSERT_TRUE(host.reports.empty());
    // The length 0499 hex is 1177: 2 bytes for the count, then 10 names of 3 bytes, 90 of 4 and
    // 157 of 5, each with its closing zero.
    EXPECT_EQ(bytes.substr(0, 9), "88 99 04 ") << "the pool's data length first";
    EXPECT_EQ(bytes.substr(9, 6), "01 01 ") << "257 strings";
    // Type 09 carries a 16-bit index, so 00 01 is 256. The name is pushed twice, for the store and
    // for the fetch.
    const std::string last = "96 06 00 09 00 01 09 00 01 1C 1D 00";
    EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last) << "the 257th string is const16 256";
    // Strings are pushed inline below player 5, where there is no pool.
    EXPECT_EQ(host.GetCodeGen()->GetConstantPool().GetCount(), 0) << "emptied after the block";
    Host old(4);
    EXPECT_EQ(old.Compile(u"a = a;"), "96 03 00 00 61 00 96 03 00 00 61 00 1C 1D 00");
}

TEST(CodeGenCore, PushesMergeBelowTheRecordLimit)
{
    // Different letters keep the two strings apart, so neither is met twice and both are pushed
    // inline rather than through the pool.
    const std::u16string a(20000, u'a'), b(20000, u'b');
    Host host(6);
    host.Compile(u"x = [\"" + a + u"\", \"" + b + u"\"];");
    ASSERT_TRUE(host.reports.empty());
    const auto records = Records(host.GetOutputBytes(), host.GetOutputLength());
    // x and b share one record, a would pass 0x8000 and begins another,
    // which the count 2 joins.
    ASSERT_EQ(records.size(), 5u);
    // The last element is pushed first, so b follows x: 3 bytes for "x" with its type and closing
    // zero, and 20002 for b. Adding a would make 40007, above 0x8000 (32768).
    EXPECT_EQ(records[0], std::make_pair(0x96, 3 + 20002));
    // The 5 bytes are the type and the 32-bit value of the element count.
    EXPECT_EQ(records[1], std::make_pair(0x96, 20002 + 5));
    EXPECT_EQ(records[2].first, 0x42);
    EXPECT_EQ(records[3].first, 0x1D);
}

TEST(CodeGenCore, OperatorsByPlayerVersion)
{
    // Missing operators are built from others. Modulo at 4 is a - int(a / 2) * 2, and bit not is
    // an exclusive or with 4294967295. Strict equality at 5 compares the typeof results first: if
    // they are equal the if skips 10 bytes to compare registers 1 and 2, otherwise false is pushed
    // and a jump of 8 passes that comparison. The conditional writes its false value first, so the
    // test needs no Not; && keeps a copy of a as the result and drops it only when b is to be
    // evaluated.
    CheckCases({
        {"greater at 5 swaps its operands", 5, u"a > b;", "96 03 00 00 62 00 1C 96 03 00 00 61 00 1C 48 17 00"},
        {"greater at 6", 6, u"a > b;", "96 03 00 00 61 00 1C 96 03 00 00 62 00 1C 67 17 00"},
        {"less or equal at 6", 6, u"a <= 1;", "96 03 00 00 61 00 1C 96 05 00 07 01 00 00 00 67 12 17 00"},
        {"equality at 4", 4, u"a == 1;", "96 03 00 00 61 00 1C 96 03 00 00 31 00 0E 17 00"},
        {"modulo at 4 generates each operand twice", 4, u"a % 2;",
         "96 03 00 00 61 00 1C 96 03 00 00 61 00 1C 96 03 00 00 32 00 0D 18 96 03 00 00 32 00 0C 0B 17 00"},
        {"bit not", 6, u"~x;", "96 03 00 00 78 00 1C 96 09 00 06 FF FF EF 41 00 00 E0 FF 62 17 00"},
        {"an array literal, last element first", 6, u"x = [1, 2];",
         "96 12 00 00 78 00 07 02 00 00 00 07 01 00 00 00 07 02 00 00 00 42 1D 00"},
        {"strict equality at 5 through registers 1 and 2", 5, u"a === b;",
         "96 03 00 00 61 00 1C 87 01 00 01 44 96 03 00 00 62 00 1C 87 01 00 02 44 49 9D 02 00 0A 00 "
         "96 02 00 05 00 99 02 00 08 00 96 04 00 04 01 04 02 49 17 00"},
        {"strict equality at 6", 6, u"a !== 1;", "96 03 00 00 61 00 1C 96 05 00 07 01 00 00 00 66 12 17 00"},
        {"strict equality with a string at 4", 4, u"a === \"s\";",
         "96 03 00 00 61 00 1C 96 03 00 00 73 00 13 17 00"},
        {"logical and at 6", 6, u"a && b;",
         "96 03 00 00 61 00 1C 4C 12 9D 02 00 08 00 17 96 03 00 00 62 00 1C 17 00"},
        {"the conditional", 6, u"a ? 1 : 2;",
         "96 03 00 00 61 00 1C 9D 02 00 0D 00 96 05 00 07 02 00 00 00 99 02 00 08 00 96 05 00 07 01 00 00 00 17 00"},
        {"void", 6, u"void a;", "96 03 00 00 61 00 1C 17 96 01 00 03 17 00"},
        {"getVersion", 6, u"getVersion();", "96 0C 00 00 2F 3A 24 76 65 72 73 69 6F 6E 00 1C 17 00"},
    });
}

TEST(CodeGenCore, TargetPathsBelowPlayerFive)
{
    // Below player 5 the whole path is folded into one string in slash syntax and fetched once. At
    // 6 each step is a separate action, 4E to fetch a member and 4F to store one, with the object
    // pushed before the member's name.
    CheckCases({
        {"_root.a.b at 4 is one path", 4, u"_root.a.b;", "96 06 00 00 2F 61 3A 62 00 1C 17 00"},
        {"_parent.x at 4", 4, u"_parent.x;", "96 06 00 00 2E 2E 3A 78 00 1C 17 00"},
        {"a member at 6 is a member fetch", 6, u"a.b;", "96 03 00 00 61 00 1C 96 03 00 00 62 00 4E 17 00"},
        {"a member store at 6", 6, u"a.b = 1;", "96 03 00 00 61 00 1C 96 08 00 00 62 00 07 01 00 00 00 4F 00"},
    });
}

}  // namespace codegen_core_test
