// Functions and their registers: the choice of the definition form, the
// register allocation and its preload flags, hoisting, var and return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsCodeGen.h"
#include "AscTestSupport.h"
#include "CodeGenTestSupport.h"

namespace codegen_functions_test {

using codegentest::Host;

TEST(CodeGenFunctions, DefineFunction2KeepsUsedParametersInRegisters)
{
    Host host(7);
    EXPECT_EQ(host.Compile(u"function f(a, b) { return a; }"),
              "8E 0F 00 66 00 02 00 02 2A 00 01 61 00 00 62 00 06 00 96 02 00 04 01 3E 00")
        << "a in register 1, b in none; this, arguments and super suppressed";
    EXPECT_TRUE(host.reports.empty());
}

TEST(CodeGenFunctions, ThisIsPreloadedBeforeTheLocals)
{
    Host host(7);
    const std::string bytes = host.Compile(u"function g() { for (var i = 0; i < 2; i++) { this.x = this.y; } }");
    EXPECT_TRUE(host.reports.empty());
    EXPECT_EQ(bytes.substr(9, 20), "67 00 00 00 03 29 00") << "this preloaded (0x0001), arguments and super suppressed";
    EXPECT_NE(bytes.find("96 09 00 06 00 00 00 00 00 00 00 00 87 01 00 02 17"), std::string::npos) << "i = 0 into register 2: " << bytes;
}

TEST(CodeGenFunctions, NoRegistersWithWithOrBelowPlayerSix)
{
    Host host(7);
    EXPECT_EQ(host.Compile(u"function h(a) { with (a) { } }"),
              "9B 08 00 68 00 01 00 61 00 0C 00 96 03 00 00 61 00 1C 94 02 00 00 00 00");
    Host old(5);
    EXPECT_EQ(old.Compile(u"function f(a, b) { return a; }"),
              "9B 0A 00 66 00 02 00 61 00 62 00 08 00 96 03 00 00 61 00 1C 3E 00");
}

TEST(CodeGenFunctions, PlayerSixSavesTheRegistersItUses)
{
    Host host(6);
    const std::string bytes = host.Compile(u"function k(n) { var t = 0; for (var i = 0; i < n; i++) { t += i; } return t; }");
    EXPECT_TRUE(host.reports.empty());
    ASSERT_EQ(bytes.substr(0, 2), "9B") << bytes;
    // The registers are pushed on entry, the parameter loaded by name, and
    // the value parked in register 0 while they are restored.
    EXPECT_NE(bytes.find("96 06 00 04 01 04 02 04 03"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("87 01 00 00 17 87 01 00 03 17 87 01 00 02 17 87 01 00 01 17 96 02 00 04 00 3E"),
              std::string::npos)
        << bytes;
}

TEST(CodeGenFunctions, VarAndReturnAtScriptLevel)
{
    Host host(6);
    EXPECT_EQ(host.Compile(u"var a = 1; var b;"), "96 08 00 00 61 00 07 01 00 00 00 3C 96 03 00 00 62 00 41 00");
    // Player 5 hoists the named functions of the whole script to its start.
    Host five(5);
    const std::string bytes = five.Compile(u"stop(); if (a) { function f() { } }");
    EXPECT_EQ(bytes.substr(0, 2), "9B") << bytes;
}

TEST(CodeGenFunctions, EvalAndDebugDataKeepNamesOutOfRegisters)
{
    // eval can reach any name, and the debugger shows locals by name: both
    // get ActionDefineFunction with named parameters.
    Host evaluating(7);
    const std::string bytes = evaluating.Compile(u"function f(a) { return eval(\"a\"); }");
    EXPECT_EQ(bytes.substr(0, 2), "9B") << bytes;
    EXPECT_TRUE(evaluating.reports.empty());

    AsActionsContainerInfo info;
    info.debug = true;
    Host debugging(7, kActionFrame, 0, 1, &info);
    const std::string debugged = debugging.Compile(u"function f(a, b) { return a; }");
    EXPECT_EQ(debugged.substr(0, 2), "9B") << debugged;
    EXPECT_NE(debugged.find("96 03 00 00 61 00 1C 3E"), std::string::npos) << "a fetched by name: " << debugged;
    EXPECT_TRUE(debugging.reports.empty());
    Host plain(7);
    EXPECT_EQ(plain.Compile(u"function f(a, b) { return a; }").substr(0, 2), "8E");
}

TEST(CodeGenFunctions, WithInsideAFunctionAndNestedFunctions)
{
    Host host(7);
    // with in a function keeps the whole function out of registers; an
    // inner function literal is written inside the outer body.
    const std::string bytes = host.Compile(u"function f(o) { var g = function (n) { return n; }; with (o) { g(1); } }");
    EXPECT_TRUE(host.reports.empty());
    // After the pool ("g", "o"): the outer definition, then the inner one.
    ASSERT_EQ(bytes.substr(27, 2), "9B") << bytes;
    EXPECT_NE(bytes.find(" 8E ", 27), std::string::npos) << "the inner function has registers of its own: " << bytes;
    EXPECT_NE(bytes.find(" 94 "), std::string::npos) << bytes;
}

TEST(CodeGenFunctions, PlayerFourWritesNoFunctions)
{
    // The parse refuses functions, var and return below player 5: the
    // block keeps only its End action.
    for (const char16_t* text : {u"function f() {}", u"var x = 1;", u"f = function () { return 1; };",
                                 u"function f() { return 1; } f();"}) {
        SCOPED_TRACE(CString(text).ToUtf8());
        Host host(4);
        EXPECT_EQ(host.Compile(text), "00");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], "This statement needs player version 5 or later.");
        EXPECT_FALSE(host.warningFlags[0]);
        EXPECT_TRUE(host.ErrorsExist());
    }
}

}  // namespace codegen_functions_test
