// The expression parser: precedence and associativity, operator codes,
// literals and initialisers, calls and member access, the expression
// functions, assignment targets, version gates, reports and recovery.
#include <gtest/gtest.h>

#include "AsParseTestSupport.h"

#include <string>
#include <vector>

namespace expressions_test {

using asctest::ParseContext;
using Reports = std::vector<std::string>;

struct Case {
    const char16_t* text;
    int player;
    const char* tree;
    Reports reports;
};

// Parses every row in a ParseContext of its own, so the reports of one row cannot show up in the
// next. An empty report list is a check too: the text must parse without a report.
void Check(const std::vector<Case>& cases)
{
    asctest::UseArgumentCatalogue();
    for (const Case& c : cases) {
        // The rows share the two checks below, so the source text in the trace is what tells which
        // row failed.
        SCOPED_TRACE(CString(c.text).ToUtf8());
        ParseContext context;
        EXPECT_EQ(context.First(c.text, kActionFrame, c.player), c.tree);
        EXPECT_EQ(context.Reports(), c.reports);
    }
}

// The tree text puts the operator before its operands, which makes the grouping visible: "a - b -
// c" leans left as -(-(a,b),c), while "x = y = 1" leans right. In the row from "||" to "*" each
// operator binds tighter than the one before it, so the tree nests to the right all the way down.
// Word operators keep codes of their own: "or" does not turn into "||", nor "eq" into "==".
TEST(ParserExpressions, PrecedenceAndAssociativity)
{
    Check({
        {u"x = y = 1;", 6, "=(x,=(y,1))", {}},
        {u"a - b - c;", 6, "-(-(a,b),c)", {}},
        {u"a + b * c - d / e % f;", 6, "-(+(a,*(b,c)),%(/(d,e),f))", {}},
        {u"a || b && c | d ^ e & f == g < h << i + j * k;", 6,
         "||(a,&&(b,|(c,^(d,&(e,==(f,<(g,<<(h,+(i,*(j,k))))))))))", {}},
        {u"a * b + c * d < e;", 6, "<(+(*(a,b),*(c,d)),e)", {}},
        {u"a or b and not c;", 6, "or(a,and(b,not(c)))", {}},
        {u"a eq b add c;", 6, "eq(a,add(b,c))", {}},
        {u"a <> b ne c === d !== e;", 6, "!==(===(ne(<>(a,b),c),d),e)", {}},
        {u"a lt b gt c le d ge e;", 6, "ge(le(gt(lt(a,b),c),d),e)", {}},
        {u"a >> b >>> c;", 6, ">>>(>>(a,b),c)", {}},
        {u"x = a ? b : c ? d : e;", 6, "=(x,?:(a,b,?:(c,d,e)))", {}},
        {u"x += y -= 2;", 6, "+=(x,-=(y,2))", {}},
        {u"x <<= 1, y >>>= 2, z ^= 3;", 6, ",(,(<<=(x,1),>>>=(y,2)),^=(z,3))", {}},
        {u"- - !~x;", 6, "neg(neg(!(~(x))))", {}},
        {u"typeof void +x;", 6, "typeof(void(pos(x)))", {}},
        {u"++x; ", 6, "++x(x)", {}},
        {u"x++;", 6, "x++(x)", {}},
        {u"(a) = 1;", 6, "=((a),1)", {}},
        {u"a instanceof B;", 6, "instanceof(a,B)", {}},
    });
}

// Literals print as they were written (0x1F, 017, TRUE), so a parser that normalised them would
// fail here. "new A" without brackets has null for its argument list, and the entries of an object
// initialiser print as name=value.
TEST(ParserExpressions, LiteralsNamesAndInitialisers)
{
    Check({
        {u"x = [1, \"a\", [2]];", 6, "=(x,[]({1,\"a\",[]({2})}))", {}},
        {u"x = [];", 6, "=(x,[]({}))", {}},
        {u"x = {};", 6, "=(x,{}({}))", {}},
        {u"x = {a: 1, b: c + 1};", 6, "=(x,{}({a=1,b=+(c,1)}))", {}},
        {u"x = [true, false, null, undefined, newline];", 6, "=(x,[]({true,false,null,undefined,newline}))", {}},
        {u"TRUE;", 6, "TRUE", {}},
        {u"x = 0x1F + 017 + 1.5e2;", 6, "=(x,+(+(0x1F,017),1.5e2))", {}},
        {u"new A;", 6, "new A(null)", {}},
        {u"new A(1).b;", 6, "new A(1).b", {}},
        {u"new a.b.C(x);", 6, "new a.b.C(x)", {}},
        {u"f(a)(b)[c].d;", 6, "f(a)(b)[c].d", {}},
        {u"a.b[c].d;", 6, "a.b[c].d", {}},
        {u"x = function () { return 1; };", 6, "=(x,function (){return(1)})", {}},
    });
}

// A call with usable arguments becomes a node of its own, with defaults filled in: substring(s, 1)
// gets the length -1, and the last operand is 0 for substring and 1 for mbsubstring. Property
// names turn into numbers, _x into 0 and _xmouse into 20. Wrong arguments drop the whole value,
// leaving "=(x)", whereas a version report leaves the tree complete.
TEST(ParserExpressions, ExpressionFunctions)
{
    Check({
        {u"x = substring(s, 1);", 6, "=(x,substring(s,1,-1,0))", {}},
        {u"x = mbsubstring(s, 1, 2);", 6, "=(x,substring(s,1,2,1))", {}},
        {u"x = INT(y);", 6, "=(x,int(y))", {}},
        {u"x = random(5) + getTimer() + getVersion();", 6, "=(x,+(+(random(5),getTimer()),getVersion()))", {}},
        {u"x = Number(s) + String(n);", 6, "=(x,+(Number(s),String(n)))", {}},
        {u"x = eval(\"v\") + get(\"w\");", 6, "=(x,+(eval(\"v\"),get(\"w\")))", {}},
        {u"x = getProperty(clip, _x);", 6, "=(x,prop(clip,0))", {}},
        {u"x = length(s) + ord(c) + chr(n) + mblength(s);", 6,
         "=(x,+(+(+(K8(s),K9(c)),K10(n)),K8(s)))", {}},
        {u"x = targetPath(clip);", 6, "=(x,targetPath(clip))", {}},
        {u"x = int();", 6, "=(x)", {"1036@1:int|1"}},
        {u"x = substring(s);", 6, "=(x)", {"1023@1:substring|2|3"}},
        {u"x = getProperty(clip, foo);", 6, "=(x)", {"1037@1"}},
        {u"x = getProperty(clip, _xmouse);", 4, "=(x,prop(clip,20))", {"1017@1"}},
        {u"x = targetPath(clip);", 4, "=(x,targetPath(clip))", {"1018@1"}},
    });
}

// A construct the player version lacks is reported, yet its tree is built in full, so parsing goes
// on as usual. The first two rows are the counterpart: at version 4 the calls on Math and Number
// pass, while a plain foo() gets 1017.
TEST(ParserExpressions, VersionGates)
{
    Check({
        {u"Math.floor(x);", 4, "Math.floor(x)", {}},
        {u"Number.isNaN(x);", 4, "Number.isNaN(x)", {}},
        {u"foo();", 4, "foo()", {"1017@1"}},
        {u"x = null;", 4, "=(x,null)", {"1018@1"}},
        {u"x = a & b;", 4, "=(x,&(a,b))", {"1018@1"}},
        {u"x = a instanceof B;", 5, "=(x,instanceof(a,B))", {"1060@1"}},
        {u"x <<= 1;", 4, "<<=(x,1)", {"1018@1"}},
        {u"x = [1];", 4, "=(x,[]({1}))", {"1018@1"}},
        {u"delete x;", 4, "K40(x)", {"1018@1"}},
        {u"x = 1;", 3, "=(x,1)", {"1020@1"}},
    });
}

// A wrong target is reported as 1025 and the assignment is still built around it. The eval rows
// differ in the version alone: version 5 accepts eval("v") as a target and version 6 refuses it. A
// bare _x is a valid target and becomes property 0 with an empty clip operand.
TEST(ParserExpressions, AssignmentTargets)
{
    Check({
        {u"1 = 2;", 6, "=(1,2)", {"1025@1"}},
        {u"f() = 2;", 6, "=(f(),2)", {"1025@1"}},
        {u"eval(\"v\") = 1;", 5, "=(eval(\"v\"),1)", {}},
        {u"eval(\"v\") = 1;", 6, "=(eval(\"v\"),1)", {"1025@1"}},
        {u"++1;", 6, "++x(1)", {"1025@1"}},
        {u"a.b[c] = d;", 6, "=(a.b[c],d)", {}},
        {u"_x = 5;", 6, "=(prop(,0),5)", {}},
    });
}

TEST(ParserExpressions, SyntaxErrorsAndRecovery)
{
    Check({
        {u"a + ;", 6, "+(a)", {"1004@1:+"}},
        {u"-;", 6, "neg()", {"1029@1:;"}},
        {u"!;", 6, "!()", {"1004@1:!"}},
        {u"a *", 6, "*(a)", {"1004@1:*"}},
        // The pending operator names the missing operand, also inside
        // brackets; a declaration's value has none.
        {u"var a = [1,,2];", 6, "var a=[]({1})", {"1029@1:,"}},
        {u"x = [1,,2];", 6, "=(x,[]({1}))", {"1004@1:="}},
        {u"x = {\"a\": 1};", 6, "=(x,{}({}))", {"1007@1"}},
        {u"f(a b);", 6, "f(a)", {"1034@1:)|,"}},
        {u"x = [1, 2 3];", 6, "=(x,[]({1,2}))", {"1034@1:]|,"}},
        {u"a.(5);", 6, "a(5)", {"1049@1"}},
        {u"a.\"b\";", 6, "a", {"1049@1"}},
        {u"x = (1;", 6, "=(x,(1))", {"1033@1:)"}},
        {u"x = [1,\n2", 6, "=(x,[]({1,2}))", {"1031@1:]", "1004@2:="}},
        {u"a = ;\nb = 2;", 6, "=(a)", {"1004@1:="}},
    });
}

// If the line break were ignored, "++" would attach to "a" and "b" would be left over. Here "a"
// ends at the break without any report, and "++" becomes the prefix operator of "b".
TEST(ParserExpressions, APostfixOperatorOnANewLineStartsTheNextStatement)
{
    ParseContext context;
    auto* list = dynamic_cast<AsList*>(context.Parse(u"a\n++b"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(asctest::Text(list->GetElement(0)), "a");
    EXPECT_EQ(asctest::Text(list->GetElement(1)), "++x(b)");
    EXPECT_TRUE(context.reports.empty());
}

// The limit of 500 shows as the argument of report 1305. The accepted texts stay below it with 400
// and 200 levels, the refused ones exceed it many times over, so the test does not pin the exact
// edge.
TEST(ParserExpressions, OperatorChainsAndNestingAreBounded)
{
    asctest::UseArgumentCatalogue();
    // A long chain and deep groups within the bound parse.
    std::u16string chain = u"x = 1";
    // Additions group to the left, so 400 of them make a tree about 400 levels deep although the
    // text has no brackets.
    for (int i = 0; i < 400; ++i)
        chain += u" + 1";
    std::u16string groups = u"x = " + std::u16string(200, u'(') + u"1" + std::u16string(200, u')');
    for (const std::u16string& text : {chain, groups}) {
        ParseContext context;
        auto* list = dynamic_cast<AsList*>(context.Parse(text.c_str()));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), 1);
        EXPECT_TRUE(context.reports.empty());
    }
    // Beyond it: one report of our own, and the rest of the text unread.
    const std::u16string deep[] = {
        u"x = " + std::u16string(100000, u'(') + u"1",
        u"x = " + std::u16string(100000, u'-') + u"1; y = 1 z",
        u"x = 1" + [] {
            // This text has no brackets either; only the length of the chain exceeds the limit, so
            // counting open brackets would not be enough.
            std::u16string more;
            for (int i = 0; i < 5000; ++i)
                more += u" * 2";
            return more;
        }(),
        std::u16string(100000, u'{'),
        [] {
            // Nesting through statements. The text is complete and well formed, which leaves its
            // depth as the one thing to report.
            std::u16string nested;
            for (int i = 0; i < 20000; ++i)
                nested += u"if (a) ";
            return nested + u"x = 1;";
        }(),
        [] {
            std::u16string calls;
            for (int i = 0; i < 20000; ++i)
                calls += u"f(";
            return calls;
        }(),
        u"x = a" + [] {
            // Each round adds three postfix steps: a member, an index and a call.
            std::u16string members;
            for (int i = 0; i < 20000; ++i)
                members += u".b[1](2)";
            return members;
        }(),
        [] {
            // Function bodies lead from expressions back into statements, so the depth has to be
            // counted across both.
            std::u16string functions;
            for (int i = 0; i < 20000; ++i)
                functions += u"x = function () { ";
            return functions;
        }(),
    };
    for (const std::u16string& text : deep) {
        // The texts run to 100,000 characters and more, so the trace shows the first 30.
        SCOPED_TRACE(CString(text.substr(0, 30)).ToUtf8());
        ParseContext context;
        context.Parse(text.c_str());
        // Must stop the test here on failure, because the next lines read reports[0].
        ASSERT_FALSE(context.reports.empty());
        EXPECT_EQ(context.reports[0].GetID(), AsParse::kNestingTooDeep);
        EXPECT_EQ(context.Reports()[0], "1305@1:500");
        // The unclosed brackets could bring a report for every level if parsing went on; one
        // report beside the limit's own is tolerated.
        EXPECT_LE(context.reports.size(), 2u) << "nothing more is read";
    }
}

} // namespace expressions_test
