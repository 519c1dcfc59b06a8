// The compile entry points through the compile context: a script, an
// expression, a target, a left-hand value and a parameter list; whether a
// compile is type-checked; the process-wide maps and the per-file reset.
#include <gtest/gtest.h>

#include "AsParseTestSupport.h"

#include <string>
#include <vector>

#include "ASCompilerShared/AscAutoFormat.h"

namespace entry_points_test {

using asctest::MemoryPackages;
using asctest::ReportingContext;
using asctest::Text;

// The tree of a ParseString of the kind, or "rejected", and its reports.
struct Result {
    // The printed tree, kept as text because the nodes are released before the result is returned.
    std::string tree;
    std::vector<int> ids;
};

// The kind picks the entry point: 1 a script, 2 a parameter list, 3 an expression, 4 a target, 5 a
// left-hand value, and 0 hands the text back unparsed. Flags such as kAsParseArchive are or-ed
// into the same number. A null package manager means there is no class path.
Result Compile(const char16_t* text, unsigned kind, int player = 6, int as = 1, AsPackageManager* packages = nullptr)
{
    ReportingContext context;
    context.SetPackageManager(packages);
    // A failed parse leaves this null, which is how "rejected" is told from an empty tree such as
    // {}.
    AsNode* root = nullptr;
    context.ParseString(kActionFrame, text, kind, &root, player, as);
    // The tree must be printed before the release below, which gives up the caller's reference.
    Result result{root ? Text(root) : std::string("rejected"), context.Ids()};
    if (root)
        root->Release();
    return result;
}

TEST(EntryPoints, ExpressionsTargetsAndLeftHandValues)
{
    asctest::UseArgumentCatalogue();
    // The same text is judged by its kind: "a b" gives 1052 as an expression but 1033 as a
    // parameter list. Parameter names are compared exactly, so "a, b, a" is a duplicate (1042)
    // while "a, b, A" passes. The empty list is valid and prints as {}.
    const struct {
        const char16_t* text;
        unsigned kind;
        const char* tree;
        std::vector<int> ids;
    } cases[] = {
        {u"a + b * 2", 3, "+(a,*(b,2))", {}},
        {u"a + b", 3, "+(a,b)", {}},
        {u"a b", 3, "rejected", {1052}},
        {u"_root.clip", 4, "_root.clip", {}},
        {u"a.b[c]", 5, "a.b[c]", {}},
        {u"5", 5, "rejected", {1025}},
        {u"a", 2, "{a}", {}},
        {u"", 2, "{}", {}},
        {u"a, b, a", 2, "rejected", {1042}},
        {u"a, b, A", 2, "{a,b,A}", {}},
        {u"a b", 2, "rejected", {1033}},
        {u"a, 5", 2, "rejected", {1009}},
        {u"x = 1; y = 2;", 1, "{=(x,1),=(y,2)}", {}},
        {u"anything at all", 0, "anything at all", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        const Result result = Compile(c.text, c.kind);
        EXPECT_EQ(result.tree, c.tree);
        EXPECT_EQ(result.ids, c.ids);
    }
}

TEST(EntryPoints, TypedParameterLists)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    ReportingContext context;
    context.SetPackageManager(&packages);
    AsNode* root = nullptr;
    context.ParseString(kActionFrame, u"a:Number, b, c:String", 2, &root, 7, 2);
    ASSERT_NE(root, nullptr);
    // The cast only borrows the tree; the reference is still the one in root, released once below.
    auto* list = dynamic_cast<AsList*>(root);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetElement(0)->GetTypeName(), CString(u"Number"));
    EXPECT_EQ(list->GetElement(2)->GetTypeName(), CString(u"String"));
    root->Release();
    // Void is refused as the type of a parameter.
    EXPECT_EQ(Compile(u"a:Void", 2, 7, 2, &packages).ids, std::vector<int>{1157});
    // Without a class path nothing is looked up, and nothing reported.
    EXPECT_EQ(Compile(u"a:Number", 2, 7, 2).ids, std::vector<int>{});
}

TEST(EntryPoints, WhatIsTypeChecked)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    // A string given to a Number variable: 1105 whenever types are checked, so an empty list of
    // reports means the check was skipped.
    const char16_t* wrong = u"var n:Number = \"s\";";
    EXPECT_EQ(Compile(wrong, 1, 7, 2, &packages).ids, std::vector<int>{1105});
    EXPECT_EQ(Compile(wrong, 1, 7, 1, &packages).ids, std::vector<int>{}) << "ActionScript 1";
    EXPECT_EQ(Compile(wrong, 1 | kAsParseArchive, 7, 2, &packages).ids, std::vector<int>{}) << "an archive build";
    {
        // Formatting lasts as long as this object lives. The braces end it, so that the compiles
        // below are checked again.
        AscAutoFormat formatting;
        EXPECT_EQ(Compile(wrong, 1, 7, 2, &packages).ids, std::vector<int>{}) << "while formatting";
    }
    // An expression is checked too; a parameter list is not.
    EXPECT_EQ(Compile(u"Math.unknown", 3, 7, 2, &packages).ids, std::vector<int>{1103});
    // Without a class path: one warning, no type errors.
    EXPECT_EQ(Compile(wrong, 1, 7, 2).ids, std::vector<int>{1202});
}

TEST(EntryPoints, TheRegisteredClassIsLoaded)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    packages.Add(u"lib.Symbol", u"class lib.Symbol { }");
    ReportingContext context;
    context.SetPackageManager(&packages);
    context.registeredClassPath = CString(u"lib.Symbol");
    AsNode* root = nullptr;
    // The script does not mention lib.Symbol, so only the registered path can cause it to be
    // loaded.
    EXPECT_TRUE(context.ParseString(kActionFrame, u"x = 1;", 1, &root, 7, 2));
    if (root)
        root->Release();
    EXPECT_NE(packages.LookupPackage(CString(u"lib.Symbol")), nullptr);
    context.registeredClassPath = CString(u"lib.Missing");
    context.ParseString(kActionFrame, u"x = 1;", 1, &root, 7, 2);
    if (root)
        root->Release();
    // The list covers both parses of this context. Its single entry comes from the missing class,
    // so the first parse reported nothing.
    EXPECT_EQ(context.Ids(), std::vector<int>{1142});
}

TEST(EntryPoints, ShutdownFreesTheMapsAndTheyRebuild)
{
    EXPECT_EQ(AsParse::LookupConstant(CString(u"null")), 3);
    EXPECT_EQ(Compile(u"play();", 1).tree, "{Play}");
    AsParse::Shutdown();
    // The map is filled again on first use after the shutdown, with all five constants.
    EXPECT_EQ(AsParse::GetConstantMap().size(), 5u);
    EXPECT_EQ(AsParse::LookupConstant(CString(u"undefined")), 4);
    // Constants match by exact case, and -1 means no match.
    EXPECT_EQ(AsParse::LookupConstant(CString(u"TRUE")), -1);
    EXPECT_EQ(Compile(u"play();", 1).tree, "{Play}") << "the statement functions again";
    AsParse::Shutdown();
    // A second shutdown finds nothing left to free and must do no harm.
    AsParse::Shutdown();
}

TEST(EntryPoints, ARecompileForgetsTheImports)
{
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    packages.Add(u"lib.Widget", u"class lib.Widget { }");
    ReportingContext context;
    context.SetPackageManager(&packages);
    AsNode* root = nullptr;
    context.ParseString(kActionFrame, u"import lib.Widget;", 1, &root, 7, 2);
    if (root)
        root->Release();
    CString full;
    EXPECT_TRUE(context.GetParser()->GetImportTable()->LookupSimpleName(CString(u"Widget"), full));
    // This clears both the imports and the names of loaded classes. Were either kept, a name
    // imported by one compile would still resolve in the next without its import.
    context.CleanCompiler();
    EXPECT_FALSE(context.GetParser()->GetImportTable()->LookupSimpleName(CString(u"Widget"), full));
    EXPECT_FALSE(context.GetParser()->GetLoadedClassNames()->LookupFullName(CString(u"lib.Widget")));
}

TEST(EntryPoints, AParseThatFailsLeavesNoCycles)
{
    // Uses linked to declarations through function scopes, with errors:
    // the tree is dropped and every node is freed (the leak checker of the
    // sanitizer builds sees it).
    asctest::UseArgumentCatalogue();
    MemoryPackages packages;
    // The method refers to itself both as a call and as a value, giving two kinds of use that
    // point back at their declaration.
    packages.Add(u"C", u"class C { function f() { f(); var g = f; } }");
    ReportingContext context;
    context.SetPackageManager(&packages);
    AsNode* root = nullptr;
    // The first line parses and links its uses to declarations; the second then fails. Nodes are
    // counted by reference, so a use and a declaration holding each other would never be freed.
    EXPECT_FALSE(context.ParseString(kActionFrame, u"var c:C = new C(); function h() { h(); }\n+;", 1, &root, 7, 2));
    // Nothing is handed out on failure, so the caller has nothing to release.
    EXPECT_EQ(root, nullptr);
}

} // namespace entry_points_test
