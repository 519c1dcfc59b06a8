// The statement parser: statements and their trees, automatic semicolons,
// the rules of each kind of script, attributes and metadata, "var" and
// "for" with types, positions for the debugger, and "switch", "try",
// "with" and the built-in statement functions.
#include <gtest/gtest.h>

#include "AsParseTestSupport.h"

#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsCodeGen.h"

namespace statements_test {

using asctest::ParseContext;
using asctest::Text;
using Reports = std::vector<std::string>;

// Unlike a row that looks at the first statement alone, this one gives the tree of the whole list,
// hence the outer braces in each expected text. The type selects the kind of script, and "as" is
// handed to Parse after the player version. Rows with "as" 2 also expect "1202@0", because Check
// sets no package manager.
struct Case {
    const char16_t* text;
    ACTIONTYPE type;
    int player;
    int as;
    const char* tree;  // the whole statement list
    Reports reports;
};

// Since the whole list is compared, a row also shows what recovery did with the statements after
// an error: whether they were kept, dropped or turned into an empty ";".
void Check(const std::vector<Case>& cases)
{
    asctest::UseArgumentCatalogue();
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        EXPECT_EQ(Text(context.Parse(c.text, c.type, c.player, c.as)), c.tree);
        EXPECT_EQ(context.Reports(), c.reports);
    }
}

constexpr ACTIONTYPE kFrame = kActionFrame;

// A line break or a closing brace ends a statement silently. Two statements on one line give
// report 1000, but both are still built. A break straight after "return" ends it, so "return\nx"
// becomes return(null) and a separate x. "throw e;" leaves its semicolon to be read as an empty
// statement, which is the ";" after K60. ifFrameLoaded puts the frame first in its node, and null
// for the scene when it has one argument.
TEST(ParserStatements, StatementsAndAutomaticSemicolons)
{
    Check({
        {u"x = 1\ny = 2", kFrame, 6, 1, "{=(x,1),=(y,2)}", {}},
        {u"x = 1 y = 2", kFrame, 6, 1, "{=(x,1),=(y,2)}", {"1000@1"}},
        {u"if (a) { x = 1 }", kFrame, 6, 1, "{K23(a,{=(x,1)})}", {}},
        {u"if (a) x = 1; else y = 2;", kFrame, 6, 1, "{K23(a,=(x,1),=(y,2))}", {}},
        {u"while (a) b();", kFrame, 6, 1, "{K15(a,b())}", {}},
        {u"do b(); while (a);", kFrame, 6, 1, "{K16(a,b())}", {}},
        {u"do b(); (a);", kFrame, 6, 1, "{K16(a,b())}", {"1033@1:while"}},
        {u"for (;;) ;", kFrame, 6, 1, "{K17(null,null,null,;)}", {}},
        {u"for (i = 0; i < 3; i++) f(i);", kFrame, 6, 1, "{K17(=(i,0),<(i,3),x++(i),f(i))}", {}},
        {u"for (var i = 0, j; i < j; ) ;", kFrame, 6, 1, "{K17(var i=0,j,<(i,j),null,;)}", {}},
        {u"for (k in o) trace(k);", kFrame, 6, 1, "{K18(k,o,Trace(k))}", {}},
        {u"function f() { return\nx }", kFrame, 6, 1, "{function f(){return(null),x}}", {}},
        {u"function f() { return }", kFrame, 6, 1, "{function f(){return(null)}}", {}},
        {u"throw e;", kFrame, 7, 1, "{K60(e),;}", {}},
        {u"else x = 1;", kFrame, 6, 1, "{=(x,1)}", {"1013@1"}},
        {u"break; continue;", kFrame, 6, 1, "{K48,K51}", {}},
        {u"var a, b = 1, c;", kFrame, 6, 1, "{var a,b=1,c}", {}},
        {u"tellTarget (\"/a\") { stop(); }", kFrame, 6, 1, "{K30(\"/a\",{Stop})}", {}},
        {u"ifFrameLoaded (\"Scene 1\", 10) play();", kFrame, 6, 1, "{K29(10,\"Scene 1\",Play)}", {}},
        {u"ifFrameLoaded (5) play();", kFrame, 6, 1, "{K29(5,null,Play)}", {}},
        {u"tellTarget (\"/a\") { ifFrameLoaded (5) play(); }", kFrame, 6, 1, "{K30(\"/a\",{K29(5,null,Play)})}",
         {"1016@1"}},
        {u"#strict\n;", kFrame, 6, 1, "{K61,;}", {}},
        // A statement that cannot be built ends the script there.
        {u"x = 1;\n)\ny = 2 z", kFrame, 6, 1, "{=(x,1)}", {"1029@2:)"}},
        {u"{\nx = 1;\n", kFrame, 6, 1, "{{=(x,1)}}", {"1030@1", "1000@3"}},
    });
}

// As with expressions, a version report does not cost the statement its tree. Which id appears
// depends on the construct: 1019 for "if" at version 3, 1150 for "throw" at version 6, 1017 for
// the others.
TEST(ParserStatements, VersionGates)
{
    Check({
        {u"if (a) ;", kFrame, 3, 1, "{K23(a,;)}", {"1019@1"}},
        {u"var a;", kFrame, 4, 1, "{var a}", {"1017@1"}},
        {u"throw e;", kFrame, 6, 1, "{K60(e),;}", {"1150@1"}},
        {u"function f() {}", kFrame, 4, 1, "{function f(){}}", {"1017@1"}},
        {u"for (k in o) ;", kFrame, 4, 1, "{K18(k,o,;)}", {"1017@1"}},
    });
}

TEST(ParserStatements, TheRulesOfEachKindOfScript)
{
    Check({
        {u"play();", kActionButton, 6, 1, "{Play}", {"1015@1:on"}},
        {u"on (press) { play(); }", kActionButton, 6, 1, "{K32({Play})}", {}},
        {u"\nstop();", kActionClipEvents, 5, 1, "{Stop}", {"1015@2:onClipEvent"}},
        {u"stop();", kActionClipEvents, 6, 1, "{Stop}", {"1015@1:on/onClipEvent"}},
        {u"on (press) {} onClipEvent (load) {}", kActionClipEvents, 6, 1, "{K32({}),K38({})}", {}},
        {u"on (press) {}", kActionClipEvents, 5, 1, "{K32({})}", {"1027@1"}},
        {u"onClipEvent (load) {}", kFrame, 6, 1, "{K38({})}", {"1028@1"}},
        {u"on (press) { on (release) {} }", kActionButton, 6, 1, "{K32({K32({})})}", {"1024@1:on"}},
        {u"x = 1;", kActionClassFile, 7, 2, "{=(x,1)}", {"1202@0", "1140@1"}},
        {u"// a comment\n;", kActionButton, 6, 1, "{;}", {"1015@2:on"}},
    });
}

// An attribute that does not fit is reported and its declaration kept. An unclosed "[" costs only
// its own line: parsing resumes with "x = 1" on the next one.
TEST(ParserStatements, AttributesAndMetadata)
{
    Check({
        {u"private var x;", kFrame, 7, 2, "{var x}", {"1202@0", "1128@1"}},
        {u"[Inspectable] function f() {}", kFrame, 7, 2, "{function f(){}}", {"1202@0"}},
        {u"[Inspectable\nx = 1;", kFrame, 7, 2, "{=(x,1)}", {"1202@0", "1164@1"}},
        {u"[Inspectable]", kFrame, 5, 1, "{}", {"1060@1"}},
    });
}

// One context parses twice, so whatever the first parse leaves behind could reach the second.
TEST(ParserStatements, MetadataLeftPendingDoesNotReachTheNextParse)
{
    asctest::UseArgumentCatalogue();
    ParseContext context;
    // Metadata with no declaration after it, then a class of the next parse.
    context.Parse(u"[Left]", kActionFrame, 7, 2);
    // If "Left" were still pending, it would be attached to C together with "Own" and the count
    // checked below would be 2.
    auto* list = dynamic_cast<AsList*>(context.Parse(u"[Own]\nclass C { }", kActionClassFile, 7, 2));
    ASSERT_NE(list, nullptr);
    auto* cls = dynamic_cast<AsClass*>(list->GetElement(0));
    ASSERT_NE(cls, nullptr);
    ASSERT_NE(cls->GetBracketedAttributes(), nullptr);
    ASSERT_EQ(cls->GetBracketedAttributes()->GetCount(), 1);
    EXPECT_EQ(asctest::Text(cls->GetBracketedAttributes()->GetElement(0)), "Own");
}

// The plain "for (var i in o)" checks that the loop records the declaration in its head. The table
// then looks the variable up in the global scope, because the type is kept with the declaration.
TEST(ParserStatements, ForStatementsAndTypes)
{
    asctest::UseArgumentCatalogue();
    {
        ParseContext context;
        auto* list = dynamic_cast<AsList*>(context.Parse(u"for (var i in o) ;"));
        ASSERT_NE(list, nullptr);
        auto* loop = dynamic_cast<AsForIn*>(list->GetElement(0));
        ASSERT_NE(loop, nullptr);
        EXPECT_TRUE(loop->IsDeclared());
        EXPECT_TRUE(context.reports.empty());
    }
    // With a package manager set, the rows do not get the "1202@0" that other tests here expect
    // when parsing with "as" 2. It is declared before the contexts that are given its address, so
    // it outlives them.
    asctest::MemoryPackages packages;
    const struct {
        const char16_t* text;
        Reports reports;
        const char16_t* name;
        const char* type;
    } cases[] = {
        {u"for (var i:Number in o) ;", {"1199@1"}, u"i", "Number"},
        {u"for (var i:String in o) ;", {}, u"i", "String"},
        {u"for (var i:Number = 0; i < 3; i++) ;", {}, u"i", "Number"},
        {u"var v:Void;", {"1156@1"}, u"v", "Void"},
        {u"var v:Number = 1, w;", {}, u"w", ""},
        {u"var v:a.;", {"1131@1"}, u"v", ""},
    };
    // A type that is reported as unsuitable still stays on the variable: "i" keeps Number and "v"
    // keeps Void. In "var v:Number = 1, w" the type belongs to v alone, and w has an empty one. An
    // unfinished path such as "a." also leaves the type empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        context.SetPackageManager(&packages);
        auto* list = dynamic_cast<AsList*>(context.Parse(c.text, kFrame, 7, 2));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(context.Reports(), c.reports);
        // The declaration typed, as written in the head or after "var".
        AsNode* declaration =
            context.GetParser()->GetSymbolTable()->GetGlobalScope()->LookupProperty(CString(c.name));
        ASSERT_NE(declaration, nullptr);
        EXPECT_EQ(declaration->GetTypeName().ToUtf8(), c.type);
    }
}

// Three variables come from one "var" statement, so the first and the last (indexes 0 and 2) are
// compared to see what is shared and what is handed over once.
TEST(ParserStatements, DeclarationsShareTheAttributesAndTakeTheMetadataOnce)
{
    asctest::UseArgumentCatalogue();
    ParseContext context;
    auto* list = dynamic_cast<AsList*>(
        context.Parse(u"class C { [A] [B] static var a, b = 1, c; public private var x; }", kActionClassFile, 7, 2));
    ASSERT_NE(list, nullptr);
    auto* node = dynamic_cast<AsClass*>(list->GetElement(0));
    ASSERT_NE(node, nullptr);
    auto* vars = dynamic_cast<AsDeclareVars*>(node->GetBody()->GetElement(0));
    ASSERT_NE(vars, nullptr);
    ASSERT_EQ(vars->GetVariables()->GetCount(), 3);
    auto* a = dynamic_cast<AsLocalVar*>(vars->GetVariables()->GetElement(0));
    auto* c = dynamic_cast<AsLocalVar*>(vars->GetVariables()->GetElement(2));
    ASSERT_TRUE(a && c);
    // Compares pointers, not contents: the variables refer to the same attributes object, so a
    // change made through one would show in the others.
    EXPECT_EQ(a->GetAttributes(), c->GetAttributes());
    ASSERT_NE(a->GetAttributes(), nullptr);
    EXPECT_EQ(a->GetAttributes()->GetBits(), AsAttributes::kStatic);
    EXPECT_EQ(Text(a->GetBracketedAttributes()), "{A,B}");
    // The later variable has an empty list and not a null one, so callers can ask for its count
    // directly.
    EXPECT_EQ(c->GetBracketedAttributes()->GetCount(), 0);
    EXPECT_EQ(context.Reports(), (Reports{"1202@0", "1095@1"}));
}

TEST(ParserStatements, StatementsCarryTheirPositions)
{
    ParseContext context;
    auto* list = dynamic_cast<AsList*>(context.Parse(u"x = 1;\n\nif (a)\n  f(b);"));
    ASSERT_NE(list, nullptr);
    AsNode* assignment = list->GetElement(0);
    AsNode* condition = list->GetElement(1);
    EXPECT_EQ(assignment->GetLine(), 1);
    EXPECT_TRUE(assignment->HasPosition());
    EXPECT_EQ(assignment->GetStatementMark(), AsNode::kStatement);
    EXPECT_EQ(assignment->GetChild(0)->GetLine(), 1) << "the statement's line goes down to its operands";
    EXPECT_EQ(assignment->GetModuleId(), 1) << "the stream's module";
    EXPECT_EQ(condition->GetLine(), 3);
    AsNode* call = condition->GetChild(1);
    EXPECT_EQ(call->GetLine(), 4) << "an inner statement keeps its own line";
    EXPECT_TRUE(call->HasPosition());
    // HasPosition tells a statement from a part of one: operands receive a line number, but the
    // condition "a" has no position of its own, unlike the call in the body.
    EXPECT_FALSE(condition->GetChild(0)->HasPosition());
}

// K53 holds the case value and then its statements, with null as the value for "default".
// Statements before the first case are reported and moved behind the cases. K59 holds the body,
// the catch list (null when there is just a "finally") and the finally block. A surplus "catch" is
// reported but kept, a surplus "finally" is dropped. Inside "with", _x stays a plain name and
// play() a plain call, while trace still becomes its own node.
TEST(ParserStatements, SwitchTryAndWith)
{
    Check({
        {u"switch (x) { case 1: a(); break; default: b(); }", kFrame, 6, 1, "{K52(x,K53(1,a(),K48),K53(null,b()))}",
         {}},
        {u"switch (x) { }", kFrame, 6, 1, "{K52(x)}", {"1057@1"}},
        {u"switch (x) {\n a();\n case 1: b(); }", kFrame, 6, 1, "{K52(x,K53(1,b()),a())}", {"1056@2"}},
        {u"switch (x) { case 1: \ndefault: \ndefault: }", kFrame, 6, 1, "{K52(x,K53(1),K53,K53)}", {"1090@3"}},
        {u"switch (x) a();", kFrame, 6, 1, "{;,a()}", {"1033@1:{"}},
        {u"case 1: a();", kFrame, 6, 1, "{}", {"1053@1"}},
        {u"switch (x) { case 1 a(); }", kFrame, 6, 1, "{K52(x),a()}", {"1054@1"}},
        {u"try { } catch (e) { } finally { }", kFrame, 7, 1, "{K59({},{K63(e,{})},{})}", {}},
        {u"try { }", kFrame, 7, 1, "{K59({})}", {"1033@1:catch/finally"}},
        {u"try { }\ncatch (e) { }\ncatch (e) { }", kFrame, 7, 1, "{K59({},{K63(e,{}),K63(e,{})})}", {"1152@3"}},
        {u"try { } catch (e.x) { }", kFrame, 7, 1, "{K59({},{K63(e.x,{})})}", {"1007@1"}},
        {u"try { } finally { }\nfinally { }\nx = 1;", kFrame, 7, 1, "{K59({},null,{}),=(x,1)}", {"1152@2"}},
        {u"try { } catch (e) { }", kFrame, 6, 1, "{K59({},{K63(e,{})})}", {"1150@1"}},
        {u"catch (e) { }", kFrame, 6, 1, "{;}", {"1150@1"}},
        {u"catch (e) { } x = 1;", kFrame, 7, 1, "{;,=(x,1)}", {"1152@1"}},
        {u"with (o) { _x = 1; play(); trace(x); }", kFrame, 6, 1, "{K50(o,{=(_x,1),play(),Trace(x)})}", {}},
        {u"with (o) ;", kFrame, 4, 1, "{K50(o,;)}", {"1017@1"}},
    });
}

// Typed clauses may follow one another, and an untyped one may close the row. After an untyped
// clause no other can be reached, so the first text gets 1152 for "f".
TEST(ParserStatements, TypedCatchClauses)
{
    asctest::UseArgumentCatalogue();
    asctest::MemoryPackages packages;
    const struct {
        const char16_t* text;
        Reports reports;
    } cases[] = {
        {u"try { } catch (e) { } catch (f:Error) { }", {"1152@1"}},
        {u"try { } catch (e:Error) { } catch (f:Error) { } catch (g) { }", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        context.SetPackageManager(&packages);
        context.Parse(c.text, kFrame, 7, 2);
        EXPECT_EQ(context.Reports(), c.reports);
    }
    // A fresh context, so that the symbol table looked at below holds names from this parse alone.
    ParseContext context;
    context.SetPackageManager(&packages);
    context.Parse(u"try { } catch (e:Error) { }", kFrame, 7, 2);
    AsNode* declared = context.GetParser()->GetSymbolTable()->GetGlobalScope()->LookupProperty(CString(u"e"));
    ASSERT_NE(declared, nullptr) << "the catch variable is declared";
    EXPECT_EQ(declared->GetTypeName(), CString(u"Error"));
}

// Arguments that fit turn the call into a node of its own; arguments that do not are reported and
// the call stays an ordinary one, as play(1) does. Operands can change order: gotoAndPlay("Scene
// 2", 5) becomes Goto0(5,"Scene 2"), and a frame alone gets null for the scene. startDrag takes
// one, two or six arguments in these rows' terms of success or failure: three give 1021, and six
// pass with four limits. A version report keeps the node for setProperty, but stopDrag at version
// 3 falls back to a call.
TEST(ParserStatements, StatementFunctions)
{
    Check({
        {u"gotoAndPlay(\"Scene 2\", 5); gotoAndStop(3); nextFrame(); prevScene();", kFrame, 6, 1,
         "{Goto0(5,\"Scene 2\"),Goto1(3,null),Goto3(null,null),Goto4(null,null)}", {}},
        {u"gotoAndPlay(s, 5);", kFrame, 6, 1, "{gotoAndPlay(s,5)}", {"1046@1"}},
        {u"play(1);", kFrame, 6, 1, "{play(1)}", {"1036@1:play|0"}},
        {u"getURL();", kFrame, 6, 1, "{getURL()}", {"1023@1:getURL|1|3"}},
        {u"startDrag(c, true, 1);", kFrame, 6, 1, "{startDrag(c,true,1)}", {"1021@1"}},
        {u"startDrag(c, 1, 0, 0, 9, 9); stopDrag();", kFrame, 6, 1, "{K24(c,0,0,9,9),K25}", {}},
        {u"startDrag(c, x);", kFrame, 6, 1, "{startDrag(c,x)}", {"1022@1"}},
        {u"print(c, \"BMAX\"); printAsBitmapNum(1, \"bframe\");", kFrame, 6, 1, "{K37(c),K37(1)}", {}},
        {u"print(c, \"bsome\");", kFrame, 6, 1, "{print(c,\"bsome\")}", {"1048@1"}},
        {u"getURL(u, \"_blank\", \"POST\");", kFrame, 6, 1, "{K33(u,\"_blank\")}", {}},
        {u"getURL(u, w, \"put\");", kFrame, 6, 1, "{getURL(u,w,\"put\")}", {"1047@1"}},
        {u"loadMovieNum(\"a.swf\", 1); unloadMovie(c);", kFrame, 6, 1, "{K34(\"a.swf\",1,{\"a.swf\",1}),K35(c)}", {}},
        {u"setProperty(c, _quality, 1);", kFrame, 4, 1, "{K14(c,1)}", {"1017@1"}},
        {u"setProperty(c, foo, 1);", kFrame, 6, 1, "{setProperty(c,foo,1)}", {"1037@1"}},
        {u"fscommand(\"quit\"); trace(x); set(n, 1); call(5);", kFrame, 6, 1,
         "{K31(\"quit\",),Trace(x),K12(n,1),K43(5)}", {}},
        {u"duplicateMovieClip(c, \"d\", 1); removeMovieClip(d);", kFrame, 6, 1, "{K26(c,\"d\",1),K27(d)}", {}},
        {u"fscommand2(\"Quit\");", kFrame, 7, 1, "{fscommand2(\"Quit\")}", {"1205@1"}},
        {u"toggleHighQuality(); stopAllSounds();", kFrame, 6, 1, "{K19,K20}", {}},
        {u"with (o) { play(); trace(x); }", kFrame, 6, 1, "{K50(o,{play(),Trace(x)})}", {}},
        {u"stopDrag();", kFrame, 3, 1, "{stopDrag()}", {"1184@1"}},
    });
}

// A host that grants or refuses the features.
class FeatureHost : public ActionScriptCompiler {
public:
    // The answer is fixed for the life of the host, so each answer under test needs a host of its
    // own.
    explicit FeatureHost(int answer) : ActionScriptCompiler(7, nullptr, kActionFrame, 0, 1), m_answer(answer) {}
    // Ignores the name it is asked about, so one answer applies to all features.
    int GetFeatureSupport(const char16_t*) override { return m_answer; }
    // Keeps the id and not the pointer, so the list does not depend on how long the error object
    // lives.
    void ReportError(AsError* error) override { reports.push_back(error->GetID()); }
    std::vector<int> reports;

private:
    int m_answer;
};

// The answer 1 turns both features on and 0 turns both off. With 2 they differ: kDrag is on and
// kFSCommand2 is off, which agrees with fscommand2 being refused at version 7 when no host is
// asked.
TEST(ParserStatements, TheHostGrantsFeatures)
{
    for (const int answer : {0, 1, 2}) {
        SCOPED_TRACE(answer);
        FeatureHost host(answer);
        // The fscommand2 call comes first, so its report, if there is one, is the first in the
        // list. The handler after it is out of place in a frame script and brings 1027.
        host.CompileScript(u"fscommand2(\"Quit\");\non (releaseOutside) {}", kEncodingUTF16, false);
        AsParse* parser = host.GetCodeGen()->GetParser();
        EXPECT_EQ(parser->IsFeatureSupported(AsParse::kFSCommand2), answer == 1);
        EXPECT_EQ(parser->IsFeatureSupported(AsParse::kDrag), answer != 0);
        // An unknown feature number is refused even when the host answers 1.
        EXPECT_FALSE(parser->IsFeatureSupported(42));
        // Only the granted case pins the full list, which proves that fscommand2 itself caused no
        // report. In the other cases just the first entry is checked.
        if (answer == 1)
            EXPECT_EQ(host.reports, (std::vector<int>{1027})) << "the handler belongs to buttons";
        else
            EXPECT_EQ(host.reports.front(), 1205);
    }
}

} // namespace statements_test
