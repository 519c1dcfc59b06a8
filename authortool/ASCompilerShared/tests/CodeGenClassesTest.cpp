// Classes and interfaces as prototype code, the registration of a class,
// and the branch relays in front of class members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsCodeGen.h"
#include "ASCompilerShared/AsRecorder.h"
#include "AsParseTestSupport.h"
#include "AscTestSupport.h"
#include "CodeGenTestSupport.h"

namespace codegen_classes_test {

using codegentest::Host;

// A class file compiled against a class path in memory, with no error.
struct ClassCompile {
    explicit ClassCompile(int player) : host(player, kActionClassFile, 0, 2)
    {
        packages.Add(u"Base", u"class Base { function Base() {} function m() {} }");
        packages.Add(u"I", u"interface I { }");
        packages.Add(u"K", u"interface K { }");
        host.SetPackageManager(&packages);
    }
    std::string Compile(const std::u16string& text)
    {
        std::string bytes = host.Compile(text);
        for (size_t i = 0; i < host.reports.size(); ++i)
            EXPECT_TRUE(host.warningFlags[i]) << host.messages[i];
        return bytes;
    }
    // The push of a pooled string ("08 NN") by the block's constant pool.
    static std::string Pooled(const std::string& bytes, const std::string& text)
    {
        std::vector<unsigned char> data;
        for (size_t i = 0; i + 1 < bytes.size(); i += 3)
            data.push_back(static_cast<unsigned char>(std::stoi(bytes.substr(i, 2), nullptr, 16)));
        if (data.size() < 5 || data[0] != 0x88)
            return "no pool";
        size_t at = 5;
        for (int index = 0; index < data[3] + data[4] * 256 && at < data.size(); ++index) {
            std::string s;
            while (at < data.size() && data[at] != 0)
                s.push_back(static_cast<char>(data[at++]));
            ++at;
            if (s == text) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "08 %02X", index);
                return hex;
            }
        }
        return "not pooled";
    }
    asctest::MemoryPackages packages;
    Host host;
};

TEST(CodeGenClasses, PackagedClassWithAnEmptyConstructor)
{
    ClassCompile c(7);
    EXPECT_EQ(c.Compile(u"class a.b.C { function C() {} }"),
              // The pool: _global, a, b, C, prototype, ASSetPropFlags.
              "88 29 00 06 00 5F 67 6C 6F 62 61 6C 00 61 00 62 00 43 00 70 72 6F 74 6F 74 79 70 65 00 41 53 53 65 74 "
              "50 72 6F 70 46 6C 61 67 73 00 "
              // _global.a.b, "C", the constructor, into register 1 and the member.
              "96 02 00 08 00 1C 96 02 00 08 01 4E 96 02 00 08 02 4E 96 02 00 08 03 9B 05 00 00 00 00 00 00 "
              "87 01 00 01 4F "
              // The prototype into register 2.
              "96 04 00 04 01 08 04 4E 87 01 00 02 17 "
              // ASSetPropFlags(_global.a.b.C.prototype, null, 1).
              "96 08 00 07 01 00 00 00 02 08 00 1C 96 02 00 08 01 4E 96 02 00 08 02 4E 96 02 00 08 03 4E 96 02 00 "
              "08 04 4E 96 07 00 07 03 00 00 00 08 05 3D 00");
}

TEST(CodeGenClasses, MembersStaticsAndAccessors)
{
    ClassCompile c(7);
    const std::string bytes = c.Compile(
        u"class C { var x = 1; var y; static var s = 2; static var t; function f() { return 1; }\n"
        u"function get v() { return 1; } function set v(n) {} function get a() { return 2; }\n"
        u"function get B() { return 3; } }");
    auto at = [&](const std::string& part) { return bytes.find(part); };
    const std::string f = ClassCompile::Pooled(bytes, "f"), x = ClassCompile::Pooled(bytes, "x");
    const std::string s = ClassCompile::Pooled(bytes, "s");
    const std::string getV = ClassCompile::Pooled(bytes, "__get__v"), setV = ClassCompile::Pooled(bytes, "__set__v");
    const std::string addProperty = ClassCompile::Pooled(bytes, "addProperty");
    // Methods on the prototype (register 2), statics on the constructor (1).
    EXPECT_NE(at("96 04 00 04 02 " + f + " 9B"), std::string::npos) << bytes;
    EXPECT_NE(at("96 04 00 04 02 " + getV + " 9B"), std::string::npos) << bytes;
    EXPECT_NE(at("96 04 00 04 02 " + setV + " 8E"), std::string::npos) << bytes;
    // Variables with a value after every method; none without one.
    const size_t xAt = at("96 09 00 04 02 " + x + " 07 01 00 00 00 4F");
    const size_t sAt = at("96 09 00 04 01 " + s + " 07 02 00 00 00 4F");
    ASSERT_NE(xAt, std::string::npos) << bytes;
    ASSERT_NE(sAt, std::string::npos) << bytes;
    EXPECT_EQ(ClassCompile::Pooled(bytes, "y"), "not pooled");
    EXPECT_EQ(ClassCompile::Pooled(bytes, "t"), "not pooled");
    EXPECT_GT(xAt, at(setV + " 8E"));
    // One addProperty per name, after the variables, in code-unit order
    // (B before a before v); a getter alone gets an empty setter.
    const std::string call = " 07 03 00 00 00 04 02 " + addProperty + " 52";
    const size_t first = at(ClassCompile::Pooled(bytes, "B") + call);
    const size_t second = at(ClassCompile::Pooled(bytes, "a") + call);
    const size_t third = at("96 04 00 04 02 " + setV + " 4E 96 04 00 04 02 " + getV + " 4E 96 0B 00 "
                            + ClassCompile::Pooled(bytes, "v") + call);
    ASSERT_NE(first, std::string::npos) << bytes;
    EXPECT_GT(first, sAt);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second) << bytes;
    EXPECT_NE(at("9B 05 00 00 00 00 00 00 96 04 00 04 02 " + ClassCompile::Pooled(bytes, "__get__B") + " 4E"),
              std::string::npos)
        << "an empty function for the missing setter: " << bytes;
}

TEST(CodeGenClasses, ConstructorsCallSuperWhenTheyDoNot)
{
    // super() through the preloaded register: 0 arguments, register 1,
    // undefined, ActionCallMethod, its value dropped.
    const std::string superCall = "96 0C 00 06 00 00 00 00 00 00 00 00 04 01 03 52 17";
    struct Row {
        const char16_t* text;
        bool callsSuper;
    };
    for (const Row& row : std::vector<Row>{{u"class D extends Base { function D() { var q = 1; } }", true},
                                           {u"class D extends Base { }", true},
                                           {u"class D extends Base { function D() { super.m(); } }", false},
                                           {u"class D { function D() { } }", false}}) {
        ClassCompile c(7);
        const std::string bytes = c.Compile(row.text);
        SCOPED_TRACE(CString(row.text).ToUtf8());
        EXPECT_EQ(bytes.find(superCall) != std::string::npos, row.callsSuper) << bytes;
    }
    ClassCompile empty(7);
    EXPECT_NE(empty.Compile(u"class E { }").find("9B 05 00 00 00 00 00 00 87 01 00 01 4F"), std::string::npos)
        << "an empty constructor of its own";
}

TEST(CodeGenClasses, InheritanceByPlayerVersion)
{
    ClassCompile seven(7);
    const std::string bytes7 = seven.Compile(u"class D extends Base implements I, K { }");
    const std::string base = ClassCompile::Pooled(bytes7, "Base");
    // _global.D, Base, ActionExtends; then the prototype through register 1.
    EXPECT_NE(bytes7.find(base + " 1C 69 96 04 00 04 01"), std::string::npos) << bytes7;
    // _global.I, _global.K, 2, _global.D, ActionImplementsOp.
    EXPECT_NE(bytes7.find(ClassCompile::Pooled(bytes7, "K") + " 4E 96 07 00 07 02 00 00 00"), std::string::npos)
        << bytes7;
    EXPECT_NE(bytes7.find(" 4E 2C 96"), std::string::npos) << bytes7;

    ClassCompile six(6);
    const std::string bytes6 = six.Compile(u"class D extends Base implements I { }");
    // _global.D, "prototype", new Base(), into register 2 and the member.
    EXPECT_NE(bytes6.find(ClassCompile::Pooled(bytes6, "Base") + " 40 87 01 00 02 4F"), std::string::npos) << bytes6;
    EXPECT_EQ(bytes6.find(" 69 "), std::string::npos) << bytes6;
    EXPECT_EQ(bytes6.find(" 2C "), std::string::npos) << "no interfaces below player 7: " << bytes6;
}

TEST(CodeGenClasses, InterfacesFromPlayerSeven)
{
    ClassCompile seven(7);
    EXPECT_EQ(seven.Compile(u"interface J extends I { function f(); }"),
              "88 0E 00 03 00 5F 67 6C 6F 62 61 6C 00 4A 00 49 00 "
              // _global.J = function () {};
              "96 02 00 08 00 1C 96 02 00 08 01 9B 05 00 00 00 00 00 00 4F "
              // _global.I, 1, _global.J, ActionImplementsOp.
              "96 02 00 08 00 1C 96 02 00 08 02 4E 96 07 00 07 01 00 00 00 08 00 1C 96 02 00 08 01 4E 2C 00");
    ClassCompile six(6);
    EXPECT_EQ(six.Compile(u"interface J extends I { function f(); }"), "00");
}

TEST(CodeGenClasses, RegisteringTheClassComesFirst)
{
    Host host(7, kActionFrame, kAsParseRegisterClass, 2);
    asctest::MemoryPackages packages;
    packages.Add(u"lib.Symbol", u"class lib.Symbol { }");
    host.SetPackageManager(&packages);
    host.GetCodeGen()->registeredClassPath = CString(u"lib.Symbol");
    host.GetCodeGen()->registeredClassName = CString(u"symbol1");
    const std::string bytes = host.Compile(u"stop();");
    EXPECT_TRUE(host.messages.empty() || host.warningFlags[0]) << host.messages[0];
    // lib.Symbol, "symbol1", 2, Object, "registerClass", the call, its
    // value dropped; then stop.
    EXPECT_EQ(bytes,
              "96 0C 00 00 6C 69 62 2E 53 79 6D 62 6F 6C 00 1C 96 16 00 00 73 79 6D 62 6F 6C 31 00 07 02 00 00 00 00 "
              "4F 62 6A 65 63 74 00 1C 96 0F 00 00 72 65 67 69 73 74 65 72 43 6C 61 73 73 00 52 17 07 00");
}

// A generator over a bare recorder, for the relays of pending branches.
struct RelayFixture {
    RelayFixture() : recorder(&writer), gen(nullptr, kActionFrame, 7, &recorder, &debug, nullptr, 0, 2)
    {
        recorder.BeginBlock(false, false);
    }
    AsRecorder writer;
    ActionRecorder recorder;
    AscDebugRecorder debug;
    AsCodeGen gen;
};

TEST(CodeGenClasses, BranchRelaysInFrontOfAMember)
{
    RelayFixture f;
    EXPECT_EQ(f.gen.EnsureBranchLimit(0, nullptr), 0) << "no branch pending";
    // ActionIf with its offset field at 3, then 33,000 bytes of member code.
    f.recorder.BeginAction(0x9D);
    PositionMarker* marker = f.gen.GetMarkers().CreateMarker(f.writer.GetPos());
    f.writer.PutWord(0);
    const int start = f.writer.GetPos();
    for (int i = 0; i < 33000; ++i)
        f.recorder.BeginAction(0x06);  // ActionPlay
    f.gen.AddDebugOffset(0, 1, 0);
    f.gen.AddDebugOffset(0, 2, start);
    f.gen.AddDebugOffset(0, 3, start + 100);
    EXPECT_EQ(f.gen.EnsureBranchLimit(start, nullptr), 1);
    std::vector<int> offsets;
    for (const auto& record : f.gen.GetDebugOffsets())
        offsets.push_back(record->codeOffset);
    EXPECT_EQ(offsets, (std::vector<int>{0, start + 10, start + 110})) << "the member's offsets move by 10";
    EXPECT_EQ(f.writer.GetPos(), start + 33000 + 10);
    const unsigned char* data = f.writer.GetData();
    // The if now lands on the first jump's follower, the second jump.
    EXPECT_EQ(data[3] | data[4] << 8, 5);
    // Jump 1 skips jump 2; jump 2 is the pending branch.
    EXPECT_EQ(std::vector<int>(data + start, data + start + 10),
              (std::vector<int>{0x99, 2, 0, 5, 0, 0x99, 2, 0, 0, 0}));
    EXPECT_EQ(marker->position, start + 8);
    EXPECT_EQ(data[start + 10], 0x06) << "the member's code follows the relay";
    EXPECT_EQ(f.gen.GetReportCount(), 1) << "a member of 0x8000 bytes or more is reported";
    EXPECT_EQ(f.gen.GetLastReport()->GetID(), 1208);
    EXPECT_TRUE(f.gen.GetLastReport()->IsWarning());
}

}  // namespace codegen_classes_test
