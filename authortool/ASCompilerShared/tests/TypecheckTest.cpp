// The type checker: declared types of variables, assignments, arguments
// and returns; members against their classes (static and instance,
// private, sealed and dynamic classes); and the rewrites of names inside
// classes (implicit this, static paths, accessor calls, statement
// functions of movie clips). Class files are checked as their own compile
// and as the classes a script loads.
#include <gtest/gtest.h>

#include "AsParseTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace typecheck_test {

using asctest::MemoryPackages;
using asctest::ParseContext;
using asctest::Text;
using Reports = std::vector<std::string>;

// Classes the cases use beside the intrinsic ones.
void AddClasses(MemoryPackages& packages)
{
    // Has one member for each rule under test: a public and a private field, a static field and a
    // static method, and a constructor that wants a String, so new Shape(5) is a wrong argument.
    packages.Add(u"Shape", u"class Shape { var name:String; static var count:Number = 0; private var secret:Number;\n"
                           u" function Shape(n:String) {} function area():Number { return 0; }\n"
                           u" static function make():Shape { return null; } }");
    // Not dynamic, so an unknown member is an error here, while the class Open below accepts any.
    packages.Add(u"Sealed", u"class Sealed { var known:Number; }");
    packages.Add(u"Open", u"dynamic class Open { }");
    // The property width exists only as a getter and setter pair, which lets the rewrite tests see
    // accesses turned into calls.
    packages.Add(u"Box", u"class Box { private var w:Number; function get width():Number { return w; }\n"
                         u" function set width(v:Number):Void { w = v; } }");
    packages.Add(u"IDraw", u"interface IDraw { function draw(n:Number):Void; }");
    // The class may construct itself in create, but the private constructor refuses new from any
    // other class.
    packages.Add(u"Hidden", u"class Hidden { private function Hidden() {} static function create() { return new Hidden(); } }");
}

// The tree of a class file and the context that holds it (and, while it
// lives, the compiler's shared file table).
struct ParsedClass {
    std::unique_ptr<ParseContext> context;
    // Belongs to the context, so it may be used only while that context lives.
    AsNode* tree = nullptr;
};

// A class file compiled and checked on its own (not an archive build); its
// tree is kept in `parsed` when given.
Reports CheckClassFile(const char16_t* name, const char16_t* text, ParsedClass* parsed = nullptr)
{
    // Lives only for this call. A context handed back through `parsed` is therefore good for
    // reading its tree, not for parsing again with this package manager.
    MemoryPackages packages;
    AddClasses(packages);
    ParsedClass own;
    // Without a caller's holder the tree and its context die on return; the reports are returned
    // by value and outlast them.
    ParsedClass& out = parsed ? *parsed : own;
    out.context = std::make_unique<ParseContext>();
    out.context->SetPackageManager(&packages);
    out.context->SetCurrentFileName(MemoryPackages::PathOf(CString(name)));
    out.context->SetClassName(CString(name));
    // The last argument is the ActionScript version; type checking applies to version 2.
    out.tree = out.context->Parse(text, kActionClassFile, 7, 2);
    return out.context->Reports();
}

struct Case {
    const char16_t* text;
    Reports reports;
};

void CheckClasses(const std::vector<Case>& cases)
{
    asctest::UseArgumentCatalogue();
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        // The file is always checked under the name C, so every text in the tables has to declare
        // a class C.
        EXPECT_EQ(CheckClassFile(u"C", c.text), c.reports);
    }
}

TEST(Typecheck, DeclarationsAssignmentsAndReturns)
{
    // An empty body of a Number function gives 1127, but one return inside an if is enough to
    // avoid it: that case reports only the undeclared a. Field initialisers may use other fields,
    // as in n + 1, while calling a method from one gives 1191.
    CheckClasses({
        {u"class C { function f() {\n var x:Number = \"s\"; } }", {"1105@2:Number|String"}},
        {u"class C { function f() {\n var o:Object = new Shape(\"a\"); var s:Shape = null; } }", {}},
        {u"class C { function f() {\n var s:Shape = new Object(); } }", {"1105@2:Shape|Object"}},
        {u"class C { function f() { var n:Number;\n n = \"s\"; } }", {"1105@2:Number|String"}},
        {u"class C { function f() { var n:Number;\n n = 5; var b:Boolean = n > 1; } }", {}},
        {u"class C {\n function f():Number { } }", {"1127@2"}},
        {u"class C {\n function f():Number { return \"s\"; } }", {"1126@2"}},
        {u"class C {\n function f():Void { return 1; } }", {"1129@2"}},
        {u"class C {\n function f():Number { if (a) return 1; } }", {"1103@2:a"}},
        {u"intrinsic class C {\n function f():Number; }", {}},
        {u"class C { function f() {\n var d:IDraw = new Shape(\"a\"); } }", {"1105@2:IDraw|Shape"}},
        {u"class C implements IDraw { function draw(n:Number):Void {}\n function f() { var d:IDraw = new C(); } }", {}},
        {u"class C { var n:Number = 1;\n var m:Number = f(); function f():Number { return 1; } }", {"1191@2"}},
        {u"class C { var n:Number = 1; var m:Number = n + 1; var a:Array = [1, \"b\"]; }", {}},
        {u"class C { static var n:Number = 1;\n static var m:Number = n + 1; }", {}},
        {u"class C { function f() {\n var q:Missing; } }", {"1142@2:Missing"}},
    });
}

TEST(Typecheck, CallsAndArguments)
{
    // Only the arguments that are there have their types checked: g(1) and g(1, "a", 3) both pass
    // for a function of two parameters. A conversion such as Shape(o) is stricter and gives 1000
    // for two arguments.
    CheckClasses({
        {u"class C { function f() {\n var s:Shape = new Shape(5); } }", {"1101@2"}},
        {u"class C { function f() {\n var s:Shape = Shape(o); } }", {"1103@2:o"}},
        {u"class C { function f(o) {\n var s:Shape = Shape(o, o); } }", {"1000@2"}},
        {u"class C { function f(o) {\n var s:Shape = Shape(o); var d = Date(o); } }", {}},
        {u"class C extends Shape { function C() {\n super(5); } }", {"1147@2"}},
        {u"class C extends Shape { function C() { super(\"a\"); } }", {}},
        {u"class C { function f() {\n var h = new Hidden(); } }", {"1106@2"}},
        {u"class C { var n:Number; function f() {\n n(); } }", {"1104@2:this.n"}},
        {u"class C { function g(a:Number, b:String) {} function f() { g(1); g(1, \"a\", 3); } }", {}},
        {u"class C { function g(a:Number) {} function f() {\n g(\"a\"); } }", {"1101@2"}},
    });
}

TEST(Typecheck, MembersStaticsAndPrivates)
{
    // The code depends on how a member is reached. An instance field used in a static method is
    // 1144 by its bare name, 1175 through this and 1178 in a static initialiser. On a sealed class
    // an unknown member is 1103 when assigned and 1135 when called; on a dynamic class neither is
    // reported.
    CheckClasses({
        {u"class C { var x:Number; static function f() {\n x = 1; } }", {"1144@2"}},
        {u"class C { var x:Number; static function f() {\n this.x = 1; } }", {"1175@2:this"}},
        {u"class C { var x:Number; static var y = 1;\n static var z = x; }", {"1178@2"}},
        {u"class C { function f(s:Shape) {\n s.secret = 1; } }", {"1106@2:secret"}},
        {u"class C { function f(s:Shape) {\n s.count = 1; } }", {"1158@2"}},
        {u"class C { function f() {\n Shape.name = \"a\"; } }", {"1146@2"}},
        {u"class C { function f() { Shape.count = 1; var m:Shape = Shape.make(); } }", {}},
        {u"class C { function f(s:Sealed) {\n s.unknown = 1; } }", {"1103@2:unknown"}},
        {u"class C { function f(s:Sealed) {\n s.unknown(); } }", {"1135@2:unknown"}},
        {u"class C { function f(s:Open) { s.unknown = 1; s.other(); } }", {}},
        {u"class C { function f() {\n undeclared = 1; } }", {"1103@2:undeclared"}},
        {u"dynamic class C { function f() { undeclared = 1; } }", {}},
        {u"class C { function f() { var a:Object = _level0; var b:Object = _global; var c:MovieClip = _root; } }", {}},
    });
}

TEST(Typecheck, InterfacesAreImplemented)
{
    CheckClasses({
        {u"class C implements IDraw {\n}", {"1119@1:draw|IDraw"}},
        {u"class C implements IDraw {\n function draw(n:String):Void {} }", {"1122@2"}},
        {u"class C implements IDraw {\n var draw; }", {"1120@2"}},
        {u"class C implements IDraw { public function draw(n:Number):Void {} }", {}},
        {u"class C extends Shape implements IDraw { function draw(n:Number):Void {} }", {}},
    });
}

// The statement list of a checked class's first method.
std::string MethodBody(AsNode* tree, int method)
{
    // Failures come back as text rather than null, so that the comparison in the test prints what
    // went wrong.
    auto* list = dynamic_cast<AsList*>(tree);
    if (!list)
        return "no tree";
    AsPackageNode* node = nullptr;
    // The condition on node stops the loop at the first class or interface in the file.
    for (int i = 0; i < list->GetCount() && !node; ++i)
        node = dynamic_cast<AsPackageNode*>(list->GetElement(i));
    if (!node)
        return "no class";
    // Counts functions only and from 0. In a class with a field x before its function f, method 0
    // is still f.
    int seen = 0;
    for (int i = 0; i < node->GetBody()->GetCount(); ++i)
        if (auto* function = dynamic_cast<AsFunction*>(node->GetBody()->GetElement(i)))
            if (seen++ == method)
                return Text(function->GetBody());
    return "no method";
}

TEST(Typecheck, RewritesInsideClasses)
{
    asctest::UseArgumentCatalogue();
    // A local variable hides a field of the same name and stays bare. An inherited static is
    // reached through the class that declares it, hence Shape.count and not C.count. Reading
    // b.width becomes a getter call as an argument or a typed initialiser, but stays as written
    // when assigned to the untyped w. A bare play() becomes this.play() only in an instance method
    // of a movie clip class.
    const struct {
        const char16_t* text;
        int method;
        const char* body;
    } cases[] = {
        {u"class C { var x:Number; function f() { x = 1; } }", 0, "{=(this.x,1)}"},
        {u"class C { static var s:Number; function f() { s = 1; } }", 0, "{=(C.s,1)}"},
        {u"class C { var x:Number; function f() { var x:Number; x = 1; } }", 0, "{var x:Number,=(x,1)}"},
        {u"class C extends Shape { function f() { count = 1; name = \"a\"; } }", 0,
         "{=(Shape.count,1),=(this.name,\"a\")}"},
        {u"class C { function f(b:Box) { b.width = 5; } }", 0, "{b.__set__width(5)}"},
        {u"class C { function f(b:Box) { trace(b.width); } }", 0, "{Trace(b.__get__width())}"},
        {u"class C { function f(b:Box) { var w:Number = b.width; } }", 0, "{var w:Number=b.__get__width()}"},
        {u"class C { function f(b:Box) { var w; w = b.width; } }", 0, "{var w,=(w,b.width)}"},
        {u"class C extends MovieClip { function f() { play(); gotoAndPlay(5); } }", 0,
         "{this.play(),this.gotoAndPlay(5)}"},
        {u"class C { function f() { play(); } }", 0, "{Play}"},
        {u"class C extends MovieClip { static function f() { play(); } }", 0, "{Play}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        // Declared outside the check so that the tree is still alive when the method body is
        // printed.
        ParsedClass parsed;
        // Has to come before the body is compared, because this call is what fills in `parsed`.
        EXPECT_EQ(CheckClassFile(u"C", c.text, &parsed), Reports{});
        EXPECT_EQ(MethodBody(parsed.tree, c.method), c.body);
    }
}

TEST(Typecheck, ClassLevelInitialisersGoThroughThePrototype)
{
    asctest::UseArgumentCatalogue();
    ParsedClass parsed;
    // The initialiser of b names a method, and there is no instance at class level to take it
    // from, so the path has to lead through the prototype.
    EXPECT_EQ(CheckClassFile(u"C", u"class C { var a:Number; var b:Function = f; function f() {} }", &parsed),
              Reports{});
    auto* list = dynamic_cast<AsList*>(parsed.tree);
    ASSERT_NE(list, nullptr);
    auto* node = dynamic_cast<AsClass*>(list->GetElement(0));
    ASSERT_NE(node, nullptr);
    // Fields and methods share one body list in source order: a is element 0 and b is element 1.
    EXPECT_EQ(Text(node->GetBody()->GetElement(1)), "var b:Function=C.prototype.f");
}

TEST(Typecheck, ClassesThatAScriptLoadsAreCheckedWithIt)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    AddClasses(packages);
    packages.Add(u"Bad", u"class Bad {\n function f():Number { } }");
    ParseContext context;
    context.SetPackageManager(&packages);
    context.Parse(u"var s:Shape = new Shape(\"a\");\nvar b:Bad;\nvar n:Number = s.area();", kActionFrame, 7, 2);
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.Reports()[0], "1127@2");
    EXPECT_EQ(CString(context.reports[0].GetFile()), CString(u"Bad.as")) << "the class's own file";
    EXPECT_EQ(CString(context.reports[0].GetSourceLine()), CString(u" function f():Number { } }"));
    EXPECT_TRUE(packages.LookupPackage(CString(u"Shape"))->GetFlags() & AsPackage::kTypechecked);
    EXPECT_TRUE(packages.failedChecks.count(CString(u"Bad")));
    EXPECT_TRUE(packages.cleaned.count(CString(u"Bad")));
    EXPECT_FALSE(packages.failedChecks.count(CString(u"Shape")));
    // This context never had a file name. Checking a loaded class has to put its own name in place
    // for the reports and return to the empty one afterwards.
    EXPECT_EQ(context.GetCurrentFileName(), CString()) << "restored";

    // A cycle of runtime dependencies: one report without a line.
    packages.cycle = CString(u"A\nB");
    ParseContext cyclic;
    cyclic.SetPackageManager(&packages);
    cyclic.Parse(u"var s:Shape;", kActionFrame, 7, 2);
    EXPECT_EQ(cyclic.Reports(), Reports{"1179@0:\nA\nB"});
    EXPECT_TRUE(packages.cleaned.count(CString(u"A")) && packages.cleaned.count(CString(u"B")));
}

TEST(Typecheck, ScriptsOutsideClasses)
{
    asctest::UseArgumentCatalogue();
    // Outside a class an undeclared name may be assigned and read without a report, unlike in a
    // class that is not dynamic. Declared types, built-in function arguments and missing returns
    // are checked as they are in classes.
    const struct {
        const char16_t* text;
        Reports reports;
    } cases[] = {
        {u"var n:Number = \"s\";", {"1105@1:Number|String"}},
        {u"var s:String = escape(\"a\");", {}},
        {u"var b:Boolean = isNaN(\"a\");", {"1101@1"}},
        {u"var s:Shape = new Shape(\"a\"); s.unknown = 1;", {"1103@1:unknown"}},
        {u"var m:Number = Math.floor(Math.PI);", {}},
        {u"function f():Number { }", {"1127@1"}},
        {u"undeclared = 1; var x = undeclared;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        // New packages for each case, because a class remembers in its flags that it has been
        // checked, and that would carry over from one script to the next.
        MemoryPackages packages;
        AddClasses(packages);
        ParseContext context;
        context.SetPackageManager(&packages);
        context.Parse(c.text, kActionFrame, 7, 2);
        EXPECT_EQ(context.Reports(), c.reports);
    }
}

TEST(Typecheck, ActionScript1AndArchiveBuildsAreNotChecked)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    // The first run is ActionScript 1 with ordinary flags; the second is ActionScript 2 with the
    // archive flag added.
    for (const auto& [as, flags] : {std::pair{1, 1u}, std::pair{2, 1u | kAsParseArchive}}) {
        ParseContext context;
        context.SetPackageManager(&packages);
        context.Parse(u"var n = \"s\"; n.unknown();", kActionFrame, 7, as, flags);
        EXPECT_TRUE(context.reports.empty());
        // Says something only for the ActionScript 1 run, where the mode must be off. In the other
        // run the second operand is false, so the mode is left open.
        EXPECT_FALSE(context.GetParser()->IsTypecheckMode() && as == 1);
    }
}

TEST(Typecheck, SuperclassAndInterfaceWalksEndOnLoops)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    // The two classes extend each other, and so do the two interfaces below, so a walk up the
    // parents that kept no watch would never finish.
    packages.Add(u"A", u"class A extends B { }");
    packages.Add(u"B", u"class B extends A { }");
    packages.Add(u"I", u"interface I extends J { function f(); }");
    packages.Add(u"J", u"interface J extends I { function g(); }");
    ParseContext context;
    context.SetPackageManager(&packages);
    // Neither A nor B has a member called missing, so the search goes from A to B and arrives at A
    // again.
    context.Parse(u"var a:A = new B(); a.missing = 1; var i:I; var c:Shape = a;", kActionFrame, 7, 2);
    // Whatever the reports, the walks end.
    ParseContext other;
    other.SetPackageManager(&packages);
    other.SetCurrentFileName(CString(u"C.as"));
    // Here the loops are met from a class file: C inherits from the looping classes and must
    // implement interfaces whose parents lead back to themselves.
    other.Parse(u"class C extends A implements I { function f() {} }", kActionClassFile, 7, 2);
    // Nothing is compared; the test fails by hanging or crashing before it gets here.
    SUCCEED();
}

} // namespace typecheck_test
