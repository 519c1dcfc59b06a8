// Handlers, functions and declarations: "on" and "onClipEvent" with their
// events and keys, custom events, functions with their scopes, accessors
// and the return of setters; name resolution; classes, interfaces,
// imports, "intrinsic" and the intrinsic top level.
#include <gtest/gtest.h>

#include "AsParseTestSupport.h"

#include <string>
#include <vector>

namespace declarations_test {

using asctest::MemoryPackages;
using asctest::ParseContext;
using asctest::Text;
using Reports = std::vector<std::string>;

// Picks out the statement under test. The parser returns a script as an AsList of its top-level
// statements, so "on (press) {}" gives a list whose element 0 is the handler. A null tree, a root
// that is not a list and an empty list all give null. The callers then cast the result to the node
// type they expect and assert on it, so a failed parse and a node of the wrong type end in the
// same assertion.
AsNode* FirstOf(AsNode* tree)
{
    auto* list = dynamic_cast<AsList*>(tree);
    return list && list->GetCount() > 0 ? list->GetElement(0) : nullptr;
}

// ----- Handlers

TEST(ParserHandlers, ButtonEventsAndKeys)
{
    asctest::UseArgumentCatalogue();
    const struct {
        const char16_t* text;
        // A bit mask with one bit for each event: press is 1 and release is 2, so "press, release"
        // gives 3, and keyPress adds 128. Naming an event twice reports 1041 but leaves its bit
        // set once.
        unsigned events;
        // The key of the last keyPress: a single character gives its character code ("a" is 97),
        // and a name in angle brackets gives a code of its own. It stays 0 without a usable key.
        // "ab" is refused as a key, yet the keyPress bit is still set, while a number in place of
        // the string sets no bit at all.
        int key;
        Reports reports;
    } cases[] = {
        {u"on (press, release) {}", 3, 0, {}},
        {u"on (rollOver, rollOut) {}", 24, 0, {}},
        {u"on (PRESS, dragOver, dragOut, releaseOutside) {}", 1 | 32 | 64 | 4, 0, {}},
        {u"on (press, press) {}", 1, 0, {"1041@1"}},
        {u"on () {}", 0, 0, {"1011@1"}},
        {u"on (5) {}", 0, 0, {"1011@1"}},
        {u"on (keyPress \"<Left>\") {}", 128, 1, {}},
        {u"on (KEYPRESS \"a\", press) {}", 129, 97, {}},
        {u"on (keyPress \"ab\") {}", 128, 0, {"1040@1"}},
        {u"on (keyPress 5) {}", 0, 0, {"1012@1"}},
        {u"on (keyPress \"a\", keyPress \"b\") {}", 128, 98, {"1041@1"}},
        {u"on (hover) {}", 0, 0, {"1039@1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        // The last two arguments are the player version and the ActionScript version. The handler
        // node must exist for the faulty event lists too, because the parser reports the error and
        // still builds the node.
        auto* handler = dynamic_cast<AsOnMouseEvent*>(FirstOf(context.Parse(c.text, kActionButton, 6, 1)));
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->GetEvents(), c.events);
        EXPECT_EQ(handler->GetKeyCode(), c.key);
        EXPECT_EQ(context.Reports(), c.reports);
    }
    // A fresh context, so that reports from the table above cannot mix with this one. Player 3 is
    // one below the first version that accepts key presses.
    ParseContext context;
    context.Parse(u"on (keyPress \"<Left>\") {}", kActionButton, 3, 1);
    EXPECT_EQ(context.Ids(), std::vector<int>{1019}) << "key presses need player 4";
}

TEST(ParserHandlers, CustomEventsOfActionScript2MovieClips)
{
    asctest::UseArgumentCatalogue();
    ParseContext context;
    // An unknown event name is accepted here because two conditions hold: the script belongs to a
    // movie clip and the language is ActionScript 2. The loop further down breaks one condition at
    // a time.
    AsNode* tree = context.Parse(u"on (myEvent) { x = 1; }", kActionClipEvents, 7, 2);
    auto* handler = dynamic_cast<AsOnMouseEvent*>(FirstOf(tree));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetEvents(), 256u);
    EXPECT_EQ(handler->GetEventName(), CString(u"myEvent"));
    // The registration call is built from the event name: the listener's name is "__f_" followed
    // by the event. The handler's own body stays apart from this node and is checked on the next
    // line.
    EXPECT_EQ(Text(handler->GetEventNode()), "this.addEventListener(\"myEvent\",__f_myEvent)");
    EXPECT_EQ(Text(handler->GetBody()), "{=(x,1)}");
    EXPECT_EQ(context.Reports(), Reports{"1202@0"});

    // With 1 the script is a clip's but the language is too old; with 2 the language fits but the
    // script is a button's. Only the last id is compared, since an ActionScript 2 parse without
    // packages can put 1202 in front of it.
    for (int as : {1, 2}) {
        ParseContext other;
        other.Parse(u"on (myEvent) { }", as == 1 ? kActionClipEvents : kActionButton, 7, as);
        EXPECT_EQ(other.Ids().back(), 1039) << "ActionScript 1, or a button";
    }
    // A custom event must stand alone in the parentheses. Followed by a comma and a second event,
    // it is refused like an unknown name, even where custom events are allowed.
    ParseContext unclosed;
    unclosed.Parse(u"on (myEvent, press) { }", kActionClipEvents, 7, 2);
    EXPECT_EQ(unclosed.Ids().back(), 1039);
}

TEST(ParserHandlers, TheEventNodeOfAParsedTreeLivesWithIt)
{
    asctest::UseArgumentCatalogue();
    asctest::ReportingContext context;
    AsNode* root = nullptr;
    // Calls the parser directly and takes the root through the out parameter, so the tree is
    // examined after the parse call has returned. The event node is not part of the script text
    // but built by the parser, so the tree has to keep it alive.
    context.ParseString(kActionClipEvents, u"on (myEvent) { }", 1, &root, 7, 2);
    ASSERT_NE(root, nullptr) << "a warning keeps the tree";
    auto* handler = dynamic_cast<AsOnMouseEvent*>(FirstOf(root));
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->GetEventNode(), nullptr);
    EXPECT_EQ(Text(handler->GetEventNode()), "this.addEventListener(\"myEvent\",__f_myEvent)");
    // The reference from ParseString is given back last: the handler and its event node are
    // reached through the root and must not be used after this.
    root->Release();
}

TEST(ParserHandlers, ClipEvents)
{
    asctest::UseArgumentCatalogue();
    const struct {
        const char16_t* text;
        int player;
        // These values form a separate set from those of button handlers: 256 is "data" here but a
        // custom event there. An unknown or unavailable event leaves 0. "construct" shows the
        // version limit: player 6 reports 1051 and gives 0, player 7 gives 1024. "load" under
        // player 4 reports 1017 but keeps its value.
        unsigned event;
        Reports reports;
    } cases[] = {
        {u"onClipEvent (load) {}", 6, 1, {}},
        {u"onClipEvent (ENTERFRAME) {}", 6, 2, {}},
        {u"onClipEvent (data) {}", 6, 256, {}},
        {u"onClipEvent (initialize) {}", 6, 512, {}},
        {u"onClipEvent (construct) {}", 6, 0, {"1051@1"}},
        {u"onClipEvent (construct) {}", 7, 1024, {}},
        {u"onClipEvent (press) {}", 6, 0, {"1051@1"}},
        {u"onClipEvent (5) {}", 6, 0, {"1007@1"}},
        {u"onClipEvent (load) {}", 4, 1, {"1017@1"}},
        {u"onClipEvent (load) { onClipEvent (load) {} }", 6, 1, {"1024@1:onClipEvent"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        // In the nested case this is the outer handler, which keeps its event although the inner
        // one is reported.
        auto* handler = dynamic_cast<AsOnClipEvent*>(FirstOf(context.Parse(c.text, kActionClipEvents, c.player, 1)));
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->GetEvents(), c.event);
        EXPECT_EQ(context.Reports(), c.reports);
    }
}

// ----- Functions

TEST(ParserFunctions, NamesParametersAndBodies)
{
    asctest::UseArgumentCatalogue();
    const struct {
        const char16_t* text;
        // The tree as Text prints it: a list stands in braces, and an operator comes before its
        // operands, so "x = 1" prints as =(x,1). The faulty cases pin down how parsing goes on
        // after an error. For "f(a b)" the parameters end at a, the function gets an empty body,
        // and the braces that follow become a statement of their own.
        const char* tree;
        Reports reports;
    } cases[] = {
        {u"function f(a, b) { return a; }", "{function f(a,b){return(a)}}", {}},
        {u"function f(a, A) {}", "{function f(a){}}", {"1042@1:A"}},
        {u"x = function f() {};", "{=(x,function (){})}", {"1010@1"}},
        {u"function get() {}", "{function get(){}}", {}},
        {u"function f(a b) {}", "{function f(a){},{}}", {"1034@1:)|,"}},
        {u"function f(1) {}", "{function f(){1},{}}", {"1009@1"}},
        {u"function 1() {}", "{function (){1(),{}}}", {"1008@1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        // A repeated parameter is dropped from the printed list, and names are compared without
        // regard to case: "a, A" leaves just a. The name of a function expression is reported and
        // dropped in the same way.
        EXPECT_EQ(Text(context.Parse(c.text)), c.tree);
        EXPECT_EQ(context.Reports(), c.reports);
    }
}

TEST(ParserFunctions, ActionScript2ScopesAndAccessors)
{
    asctest::UseArgumentCatalogue();
    const struct {
        const char16_t* text;
        // A setter takes one parameter and a getter takes none. A return with a value is reported
        // against the setter itself, not against a function nested inside it, which is why the
        // case with the inner function expects no report.
        Reports reports;
    } cases[] = {
        {u"class C { function set v(a, b) {} }", {"1137@1"}},
        {u"class C { function get v(a) {} }", {"1138@1"}},
        {u"class C { function set v(n) {\n return 1; } }", {"1200@2:v"}},
        {u"class C { function set v(n) { var f = function () { return 1; }; } }", {}},
        {u"class C { function f(a:Void) {} }", {"1157@1"}},
        {u"class C { private function get v() {} }", {"1095@1"}},
        {u"function get v() {}", {"1128@1"}},
        {u"class C { function get v():Number { return 1; } function set v(n:Number):Void {} }", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        MemoryPackages packages;
        ParseContext context;
        context.SetPackageManager(&packages);
        // The file name has to match class C, or the parser would add a report about the path.
        context.SetCurrentFileName(CString(u"C.as"));
        // The first letter of the text selects the kind of script: those beginning with "class"
        // are class files, while "function get v() {}" is parsed as a frame script to show an
        // accessor outside a class.
        context.Parse(c.text, c.text[0] == u'c' ? kActionClassFile : kActionFrame, 7, 2);
        EXPECT_EQ(context.Reports(), c.reports);
    }
}

TEST(ParserFunctions, SettersReturnTheirGetter)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    ParseContext context;
    context.SetPackageManager(&packages);
    context.SetCurrentFileName(CString(u"C.as"));
    auto* node = dynamic_cast<AsClass*>(FirstOf(context.Parse(
        u"class C { var x; function set v(n) { x = n; } static function set w(n) {} }", kActionClassFile, 7, 2)));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(context.reports.empty());
    // Element 0 is the variable x, so the two setters are elements 1 and 2.
    auto* setter = dynamic_cast<AsFunction*>(node->GetBody()->GetElement(1));
    auto* staticSetter = dynamic_cast<AsFunction*>(node->GetBody()->GetElement(2));
    ASSERT_TRUE(setter && staticSetter);
    // The parser appends a return of the getter's value to the setter's body. An instance setter
    // reaches the getter through this, a static one through the class name.
    EXPECT_EQ(Text(setter->GetBody()), "{=(this.x,n),return(this.__get__v())}") << "x is a member";
    EXPECT_EQ(Text(staticSetter->GetBody()), "{return(C.__get__w())}");
    AsScope* scope = context.GetParser()->GetSymbolTable()->GetClassScopeMap()->LookupClassScope(node->GetTypeId());
    ASSERT_NE(scope, nullptr);
    // The class declares no getter, yet the scope holds one under the name "__get__v". Without
    // that entry the call appended to the setter would have nothing to resolve to.
    AsNode* getter = scope->LookupProperty(CString(u"__get__v"));
    ASSERT_NE(getter, nullptr);
    EXPECT_EQ(getter->GetTypeId(), kAsTypeFunction);
    auto* staticGetter = dynamic_cast<AsLocalVar*>(scope->LookupProperty(CString(u"__get__w")));
    ASSERT_NE(staticGetter, nullptr);
    ASSERT_NE(staticGetter->GetAttributes(), nullptr);
    // Compares the whole mask, so the static bit must be there and no other bit with it.
    EXPECT_EQ(staticGetter->GetAttributes()->GetBits(), AsAttributes::kStatic);
    // The setter and a getter of the same name share the member.
    EXPECT_EQ(scope->GetNumProperties(CString(u"v")), 1);
    // The function's own scope: this, arguments and the parameter.
    AsScope* own = setter->GetScope();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->LookupProperty(CString(u"this"))->GetTypeId(), node->GetTypeId());
    // The class extends nothing, so super has the type Object.
    EXPECT_EQ(own->LookupProperty(CString(u"super"))->GetTypeId(), kAsTypeObject);
    EXPECT_EQ(own->LookupProperty(CString(u"arguments"))->GetTypeId(), kAsTypeFunctionArguments);
    EXPECT_NE(own->LookupProperty(CString(u"n")), nullptr);
}

TEST(ParserFunctions, InterfaceMethodsHaveNoBody)
{
    asctest::UseArgumentCatalogue();
    ParseContext context;
    context.SetCurrentFileName(CString(u"I.as"));
    auto* node = dynamic_cast<AsInterface*>(FirstOf(context.Parse(u"interface I { function f() {} }",
                                                                   kActionClassFile, 7, 2)));
    ASSERT_NE(node, nullptr);
    // An interface method ends after its parameter list. The braces are therefore not its body but
    // a second element of the interface's list.
    EXPECT_EQ(Text(node->GetBody()), "{function f(){},{}}") << "the braces parse as a block";
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
    // inside the braces.
    EXPECT_EQ(context.Reports(), (Reports{"1202@0", "1111@1"})) << "the block (1136) on the same line";
}

// ----- Names

TEST(ParserNames, IdentifiersPropertiesAndLevels)
{
    asctest::UseArgumentCatalogue();
    const struct {
        const char16_t* text;
        int player;
        // A built-in property becomes prop(target,index), with an empty target when the script
        // names none: "_x" is prop(,0) and "/clip:_x" is prop(/clip,0). An underscore name that is
        // not a known property stays a plain name. So does "_x" inside a with block, where the
        // name may belong to the object.
        const char* tree;
        Reports reports;
    } cases[] = {
        {u"_x;", 6, "prop(,0)", {}},
        {u"_X;", 6, "prop(,0)", {}},
        {u"/clip:_x;", 6, "prop(/clip,0)", {}},
        {u"clip:speed;", 6, "clip:speed", {}},
        {u"_quality;", 4, "prop(,19)", {"1017@1"}},
        {u"_level3;", 6, "_level3", {}},
        {u"_root;", 6, "_root", {}},
        {u"_Parent;", 6, "_Parent", {}},
        {u"_foo;", 6, "_foo", {}},
        {u"with (o) { _x; }", 6, "K50(o,{_x})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        EXPECT_EQ(context.First(c.text, kActionFrame, c.player), c.tree);
        EXPECT_EQ(context.Reports(), c.reports);
    }
    // Case does not matter, and "_level" counts with or without digits after it.
    for (const char16_t* level : {u"_root", u"_PARENT", u"_level", u"_level0", u"_LEVEL12"})
        EXPECT_TRUE(IsLevelPath(CString(level))) << CString(level).ToUtf8();
    // The whole name must fit: a letter after the digits, a lost underscore or an empty name is
    // refused.
    for (const char16_t* other : {u"_level1a", u"root", u"_levels", u""})
        EXPECT_FALSE(IsLevelPath(CString(other))) << CString(other).ToUtf8();
}

TEST(ParserNames, DottedNamesOfExpressions)
{
    // One context serves all the cases, since reports are not compared here. Each node is used
    // before the next parse starts.
    ParseContext context;
    const struct {
        const char16_t* text;
        // The full dotted name. A subscript joins in like a member, with the quotes of a string
        // removed, so a["b"] gives a.b. A number as subscript, or a call at the start of the
        // chain, leaves the name empty.
        const char* name;
        // The last part alone, asked for by passing true. It can exist where the full name does
        // not: f().x has the leaf x.
        const char* leaf;
        // The leftmost name of a chain written with dots: a.b.c gives a. Subscripts and built-in
        // properties give an empty name.
        const char* variable;
    } cases[] = {
        {u"a.b;", "a.b", "b", "a"},
        {u"a[\"b\"];", "a.b", "\"b\"", ""},
        {u"a[b];", "a.b", "b", ""},
        {u"a.b[1];", "", "", ""},
        {u"a.b.c;", "a.b.c", "c", "a"},
        {u"_x;", "_x", "_x", ""},
        {u"f().x;", "", "x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        AsNode* node = FirstOf(context.Parse(c.text));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(GetFunctionName(node).ToUtf8(), c.name);
        EXPECT_EQ(GetVariableName(node).ToUtf8(), c.variable);
        // A leaf that starts with a quote is left out of the comparison, which concerns the a["b"]
        // case alone.
        if (*c.leaf != '"') {
            EXPECT_EQ(GetFunctionName(node, true).ToUtf8(), c.leaf);
        }
        // The narrow-string variant agrees with GetFunctionName except for built-in property
        // nodes, where it gives an empty name: "_x" is such a node.
        EXPECT_EQ(GetFunctionNameA(node), node->GetType() == kAsNodeProperty ? "" : c.name);
    }
    CString leaf;
    EXPECT_TRUE(GetLeafName(CString(u"a.b.C"), leaf));
    EXPECT_EQ(leaf, CString(u"C"));
    // Without a dot there is no leaf to split off, and the result is false.
    EXPECT_FALSE(GetLeafName(CString(u"C"), leaf));
}

TEST(ParserNames, VariablesAreTypedByTheirDeclarations)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    ParseContext context;
    context.SetPackageManager(&packages);
    auto* list = dynamic_cast<AsList*>(context.Parse(u"var speed:Number;\nspeed;\nother;", kActionFrame, 7, 2));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    // Element 0 is the declaration, and elements 1 and 2 are the two uses.
    AsNode* declared = list->GetElement(1);
    EXPECT_EQ(declared->GetTypeName(), CString(u"Number"));
    // Typed Number, then (after the check) by the checker's own rules.
    AsNode* undeclared = list->GetElement(2);
    EXPECT_EQ(undeclared->GetTypeId(), kAsTypeUnknown) << "resolved to nothing by the checker";
    // An undeclared variable is left untyped without a report, even in ActionScript 2.
    EXPECT_TRUE(context.reports.empty());
}

TEST(ParserNames, ImportedClassesAndStaticPaths)
{
    asctest::UseArgumentCatalogue();
    // The package store is shared by the cases, while each case parses in its own context and must
    // therefore import for itself.
    MemoryPackages packages;
    packages.Add(u"lib.ui.Base", u"class lib.ui.Base { static var inherited:Number = 1; }");
    packages.Add(u"lib.ui.Button",
                 u"class lib.ui.Button extends lib.ui.Base { static var foo:Number = 1; var bar:Number; }");
    const struct {
        const char16_t* text;
        // A static member reached through a short class name is rewritten to the full path of the
        // class that declares it, so Button.inherited becomes lib.ui.Base.inherited. An instance
        // member such as bar is reported instead, and its path stays as written.
        const char* tree;
        Reports reports;
    } cases[] = {
        {u"import lib.ui.Button;\nButton.foo;", "lib.ui.Button.foo", {}},
        {u"import lib.ui.Button;\nButton.inherited;", "lib.ui.Base.inherited", {}},
        {u"import lib.ui.*;\nButton.foo;", "lib.ui.Button.foo", {}},
        {u"import lib.ui.Button;\nButton.bar;", "Button.bar", {"1146@2"}},
        {u"lib.ui.Button.foo;", "lib.ui.Button.foo", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        context.SetPackageManager(&packages);
        auto* list = dynamic_cast<AsList*>(context.Parse(c.text, kActionFrame, 7, 2));
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->GetCount(), 1);
        // The last element is the expression, whether or not the import before it leaves an
        // element in the list.
        EXPECT_EQ(Text(list->GetElement(list->GetCount() - 1)), c.tree);
        EXPECT_EQ(context.Reports(), c.reports);
        CString full;
        // A wildcard import names no class itself, so the table must have learnt Button from the
        // contents of the package.
        if (CString(c.text).Find(u"*") >= 0) {
            EXPECT_TRUE(context.GetParser()->GetImportTable()->LookupSimpleName(CString(u"Button"), full));
            EXPECT_EQ(full, CString(u"lib.ui.Button")) << "the wildcard's class is registered";
        }
    }
}

TEST(ParserNames, ClassNamesInDeclarations)
{
    asctest::UseArgumentCatalogue();
    const struct {
        const char16_t* text;
        Reports reports;
    } cases[] = {
        {u"class a.b.public {}", {"1202@0", "1163@1:public"}},
        {u"class a.b.* {}", {"1202@0", "1049@1"}},
        {u"import a.b.*;", {"1202@0"}},
        {u"class 5 {}", {"1202@0", "1093@1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        context.Parse(c.text, kActionClassFile, 7, 2);
        Reports reports = context.Reports();
        // Compares only as many reports as the case lists and cuts off later ones. The min keeps a
        // list that is too short from being padded with empty strings, so it still fails. A case
        // that lists 1202 alone says nothing about further reports.
        reports.resize(std::min(reports.size(), c.reports.size()));
        EXPECT_EQ(reports, c.reports);
    }
}

// ----- Classes

struct ClassCase {
    // The end of this path must match the package and name of the class: "/src/a/b/Widget.as" fits
    // a.b.Widget, "/other/b/Widget.as" does not.
    const char16_t* file;
    // The class the file is asked to define. Declaring another one reports 1166 with both names.
    const char16_t* expected;
    const char16_t* text;
    Reports reports;
};

// Parses each text as an ActionScript 2 class file and compares the complete list of reports, so
// an extra report fails a case as surely as a lost one. Packages and context are built anew for
// each case, and no class or import carries over to the next.
void CheckClasses(const std::vector<ClassCase>& cases)
{
    asctest::UseArgumentCatalogue();
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        MemoryPackages packages;
        packages.Add(u"p.Shape", u"class p.Shape { function Shape() {} function area():Number { return 0; } }");
        packages.Add(u"p.IDraw", u"interface p.IDraw { function draw():Void; }");
        packages.Add(u"Base", u"class Base { function Base() {} }");
        // Two classes with the same short name in different packages, needed for the cases of
        // conflicting imports.
        packages.Add(u"lib.Widget", u"class lib.Widget { }");
        packages.Add(u"d.Widget", u"class d.Widget { }");
        ParseContext context;
        // Packages, file name and expected class have to be set before Parse, which checks the
        // declaration against them.
        context.SetPackageManager(&packages);
        context.SetCurrentFileName(CString(c.file));
        context.SetClassName(CString(c.expected));
        context.Parse(c.text, kActionClassFile, 7, 2);
        EXPECT_EQ(context.Reports(), c.reports);
    }
}

TEST(ParserClasses, FileNamesAndNames)
{
    CheckClasses({
        {u"/src/a/b/Widget.as", u"a.b.Widget", u"class a.b.Widget {}", {}},
        {u"/other/b/Widget.as", u"a.b.Widget", u"class a.b.Widget {}", {"1196@1:a.b.Widget|a/b/Widget.as"}},
        {u"Widget.as", u"a.b.Widget", u"class a.b.Widget {}", {"1196@1:a.b.Widget|a/b/Widget.as"}},
        {u"Widget.as", u"Gadget", u"class Widget {}", {"1166@1:Widget|Gadget"}},
        {u"C.as", u"C", u"class C {}\nclass D {}", {"1165@2"}},
        {u"C.as", u"C", u"class C {\n class D {} }", {"1145@2"}},
        // The inner class's scope is dropped at its end: its name is taken.
        {u"C.as", u"C", u"dynamic class C {\n dynamic class C {} }", {"1145@2"}},
        {u"C.as", u"C", u"dynamic dynamic class C {}", {"1176@1:dynamic"}},
        {u"C.as", u"C", u"dynamic var x;", {"1177@1"}},
        {u"C.as", u"C", u"class C extends C {}", {"1112@1"}},
        {u"C.as", u"C", u"class C extends {}", {"1094@1"}},
        {u"C.as", u"C", u"class C extends Missing {}", {"1102@1:Missing"}},
        {u"C.as", u"C", u"class C extends p.IDraw {}", {"1115@1"}},
        {u"C.as", u"C", u"class C extends Base, p.Shape {}", {"1133@1"}},
        {u"C.as", u"C", u"class C implements p.Shape {}", {"1118@1"}},
        {u"C.as", u"C", u"class C implements Missing {}", {"1114@1"}},
        {u"C.as", u"C", u"class C implements p.IDraw, p.IDraw { function draw():Void {} }", {"1121@1"}},
        {u"C.as", u"C", u"class C implements 5 {}", {"1117@1"}},
        {u"C.as", u"C", u"class C implements p.IDraw extends Base { function draw():Void {} }", {"1130@1"}},
    });
}

// A getter and a setter may share a name in either order; two getters, or a getter and a variable,
// collide with 1096. A constructor may not be static, declared twice, typed or return a value, and
// super() has to be its first statement. A method whose name differs from the class's only by case
// is reported with both spellings, and a member may not take the name of the package a in which
// its class lives.
TEST(ParserClasses, Members)
{
    CheckClasses({
        {u"C.as", u"C", u"class C {\n function C():Number {} }", {"1155@2"}},
        {u"C.as", u"C", u"class C {\n static function C() {} }", {"1201@2"}},
        {u"C.as", u"C", u"class C { function C() {}\n function C() {} }", {"1153@2"}},
        {u"C.as", u"C", u"class C { function C() {\n return 5; } }", {"1154@2"}},
        {u"C.as", u"C", u"class C extends Base { function C() { var a;\n super(); } }", {"1194@2"}},
        {u"C.as", u"C", u"class C { function c() {} }", {"1198@1:c|C"}},
        {u"C.as", u"C", u"class C { function get v() {} function set v(n) {} }", {}},
        {u"C.as", u"C", u"class C { function set v(n) {} function get v() {} }", {}},
        {u"C.as", u"C", u"class C { function get v() {}\n function get v() {} }", {"1096@2"}},
        {u"C.as", u"C", u"class C { function get v() {}\n var v; }", {"1096@2"}},
        {u"C.as", u"C", u"class C { var a;\n var a; }", {"1096@2"}},
        {u"C.as", u"C", u"class C { x = 1; }", {"1099@1"}},
        {u"a/C.as", u"a.C", u"class a.C { function a() {} }", {"1210@1:a"}},
        {u"a/C.as", u"a.C", u"class a.C { var a; }", {"1211@1:a"}},
        {u"C.as", u"C", u"class C extends Base { function Base() {} }", {"1192@1"}},
    });
}

// An interface accepts plain method signatures but no variables, accessors, or static or private
// methods. Import conflicts are found by short name: lib.Widget and d.Widget collide whether
// imported singly or through two wildcards, and an import may also collide with the class being
// compiled. The report gives the newcomer first. An intrinsic class may leave out method bodies,
// but the attribute is refused on a member or in front of an expression.
TEST(ParserClasses, InterfacesImportsAndIntrinsics)
{
    CheckClasses({
        {u"I.as", u"I", u"interface I { static function f(); }", {"1148@1"}},
        {u"I.as", u"I", u"interface I { function get v(); }", {"1109@1"}},
        {u"I.as", u"I", u"interface I { private function f(); }", {"1148@1"}},
        {u"I.as", u"I", u"interface I { var x; }", {"1107@1"}},
        {u"I.as", u"I", u"interface I { function f(); function f(); }", {"1096@1"}},
        {u"I.as", u"I", u"interface I extends I {}", {"1113@1"}},
        {u"I.as", u"I", u"interface I extends p.Shape {}", {"1116@1"}},
        {u"I.as", u"I", u"interface I implements p.IDraw {}", {"1132@1"}},
        {u"I.as", u"I", u"interface I extends p.IDraw, p.IDraw {}", {"1134@1"}},
        {u"c/Widget.as", u"c.Widget", u"import lib.Widget;", {"1189@1:lib.Widget|c.Widget"}},
        {u"C.as", u"C", u"import lib.Widget;\nimport d.Widget;", {"1190@2:d.Widget|lib.Widget"}},
        {u"C.as", u"C", u"import lib.*;\nimport d.*;", {"1190@2:d.Widget|lib.Widget"}},
        {u"C.as", u"C", u"import missing.Thing;", {"1142@1:missing.Thing"}},
        {u"C.as", u"C", u"import p;", {"1197@1:p"}},
        {u"C.as", u"C", u"class C { import p.Shape; }", {"1188@1"}},
        {u"C.as", u"C", u"intrinsic class C { function f():Number; var x; }", {}},
        {u"C.as", u"C", u"class C { intrinsic function f(); }", {"1177@1"}},
        {u"C.as", u"C", u"intrinsic 5;", {"1177@1"}},
    });
}

TEST(ParserClasses, AnIntrinsicDeclarationAtTopLevelTakesTheAttribute)
{
    asctest::UseArgumentCatalogue();
    ParseContext context;
    auto* function = dynamic_cast<AsFunction*>(FirstOf(context.Parse(u"intrinsic function f();", kActionFrame, 7, 2)));
    ASSERT_NE(function, nullptr);
    ASSERT_NE(function->GetAttributes(), nullptr);
    // The attribute is stored on the function node itself, which stands directly in the top-level
    // list. No other bit may be set.
    EXPECT_EQ(function->GetAttributes()->GetBits(), AsAttributes::kIntrinsic);
    EXPECT_TRUE(function->IsBodyless());
}

TEST(ParserClasses, WithoutTheTopLevelFileTypeCheckingIsOff)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    // Clears the source of the built-in classes while leaving the package manager in place, so
    // this is the case of a top level that cannot be loaded.
    packages.topLevel.Empty();
    ParseContext context;
    context.SetPackageManager(&packages);
    context.SetCurrentFileName(CString(u"C.as"));
    // The text assigns a string to a Number, which would be a type error if checking were on.
    context.Parse(u"class C { function f():Number { var x:Number = \"s\"; } }", kActionClassFile, 7, 2);
    EXPECT_EQ(context.Reports(), Reports{"1202@0"}) << "one warning, no type errors";
    EXPECT_TRUE(context.GetParseFlags() & kAsParseTypecheckOff);
}

TEST(ParserClasses, ClassesRegisterTheirNamesAndScopes)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    ParseContext context;
    context.SetPackageManager(&packages);
    context.SetCurrentFileName(CString(u"a/b/Widget.as"));
    // Neither the superclass nor the interface exists, yet the class must still be built and
    // registered. The two names stand on separate lines, so each gets its own report.
    auto* node = dynamic_cast<AsClass*>(FirstOf(context.Parse(
        u"[Bindable]\ndynamic class a.b.Widget extends p.Missing implements\nq.Missing\n{}", kActionClassFile, 7, 2)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClassName(), CString(u"a.b.Widget"));
    EXPECT_TRUE(node->IsDynamic());
    EXPECT_EQ(Text(node->GetClassRef()), "a.b.Widget");
    EXPECT_EQ(Text(node->GetBracketedAttributes()), "{Bindable}");
    // The class is recorded in several places: with the package manager, among the parser's loaded
    // class names, in the map of class scopes under its type id, and as a property of the global
    // scope.
    EXPECT_TRUE(packages.registered.count(CString(u"a.b.Widget")));
    AsParse* parser = context.GetParser();
    EXPECT_TRUE(parser->GetLoadedClassNames()->LookupFullName(CString(u"a.b.Widget")));
    AsScope* scope = parser->GetSymbolTable()->GetClassScopeMap()->LookupClassScope(node->GetTypeId());
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->GetClassName(), CString(u"a.b.Widget"));
    EXPECT_TRUE(scope->IsDynamic());
    EXPECT_EQ(scope->GetSuperclassName(), CString(u"p.Missing"));
    EXPECT_EQ(scope->GetDependencyOrder(CString(u"p.Missing")), 1) << "the superclass, then the interface";
    EXPECT_TRUE(scope->LookupRuntimeDependency(CString(u"q.Missing")));
    // Compares pointers: the global scope holds the class node itself under its full name.
    EXPECT_EQ(parser->GetSymbolTable()->GetGlobalScope()->LookupProperty(CString(u"a.b.Widget")), node);
    EXPECT_EQ(context.Ids(), (std::vector<int>{1102, 1114}));

    // A plain class name becomes a _global path.
    ParseContext plain;
    // Uses the same package store, which has a.b.Widget registered by now; that must not disturb
    // an unrelated class.
    plain.SetPackageManager(&packages);
    plain.SetCurrentFileName(CString(u"W.as"));
    auto* w = dynamic_cast<AsClass*>(FirstOf(plain.Parse(u"class W {}", kActionClassFile, 7, 2)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Text(w->GetClassRef()), "_global.W");
    EXPECT_TRUE(plain.reports.empty());
}

} // namespace declarations_test

TEST(ParserClasses, TheArgumentsClassCompilesThoughTheTopLevelFunctionsAskForIt)
{
    // Every function declares "arguments", so the top level's functions
    // ask for the arguments class while it is the class being compiled.
    asctest::UseArgumentCatalogue();
    asctest::MemoryPackages packages;
    packages.Add(u"FunctionArguments", u"intrinsic class FunctionArguments { var length:Number; var callee:Function; "
                                       u"function item(index:Number):Object; }");
    // Starts at a value other than 0, so the check below shows that the call really reported
    // success.
    int status = 1;
    AsPackage* package = packages.GetAsPackage(CString(u"FunctionArguments"), status, true);
    EXPECT_EQ(status, 0);
    EXPECT_NE(package, nullptr);
    std::vector<int> codes;
    for (const AsError& report : packages.classReports[CString(u"FunctionArguments")])
        codes.push_back(report.GetID());
    // Comparing the ids with an empty list, rather than checking a count, makes a failure print
    // which reports came up.
    EXPECT_EQ(codes, std::vector<int>{});
}
