// Statement lists from syntax trees: expression text, the statement step,
// old expression modernisation and the oldest action records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

#include "ASCompiler/AuthASCompiler.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsParse.h"
#include "ASCompilerShared/AscAutoFormat.h"
#include "ActionsPanel/ConvertUIAction.h"
#include "ActionsPanel/PicActionConverter.h"
#include "ActionsPanel/UIActionRecords.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicSymbol.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"
#include "Utility/TraceHost.h"

namespace converttest {

// Most cases make no document, which would install the script parser.
[[maybe_unused]] const bool kScriptParserInstalled = (InstallScriptParser(), true);

std::string Utf8(const CString& text)
{
    return text.ToUtf8();
}

// The tree of a script (mode 1) or an expression (mode 3), for player 8
// and ActionScript 2.
AsNode* Parse(const char16_t* text, unsigned mode)
{
    CAuthASCompiler compiler(8, nullptr, kActionFrame, mode, 2, nullptr);
    CString source(text);
    AsNode* root = nullptr;
    // A text that does not parse is reported with the id and message of each compiler report, but
    // the failure is not fatal: the function still returns `root`, which may be null. That is why
    // the callers test it before Release. A tree that is returned is the caller's to release.
    if (!compiler.ParseString(kActionFrame, source, mode | kAsParseTypecheckOff, &root, 8, 2)) {
        std::string ids;
        for (int i = 0; i < compiler.GetReportCount(); ++i)
            ids += " " + std::to_string(compiler.GetReport(i).GetID()) + ":" + Utf8(CString(compiler.GetReport(i).GetMessage()));
        ADD_FAILURE() << "does not parse: " << Utf8(source) << ids;
    }
    return root;
}

// The two results of DoneExpression. `isExpression` is false when the source was one string
// literal, whose quotes are then stripped from `text`.
struct Printed {
    std::string text;
    bool isExpression;
};

// An expression finished as a parameter.
Printed Expression(const char16_t* text)
{
    // The order matters: `inParameter` is set before the walk, GenerateNode gathers the text in
    // `exprText`, and DoneExpression turns that into `paramText` and `isExpression`. The tree can
    // be released before the result is built, because the text belongs to the converter.
    AsNode* root = Parse(text, 3);
    ConvertUIAction converter;
    converter.inParameter = true;
    converter.GenerateNode(root);
    converter.DoneExpression();
    if (root)
        root->Release();
    return {Utf8(converter.paramText), converter.isExpression};
}

// The records of a script; the caller destroys them.
struct Records {
    // Owned by this struct once TakeStatements has handed the pointers over; the destructor
    // deletes them. A copy of the struct would delete the same records twice, which is why Script
    // returns it through a unique_ptr.
    std::vector<UIAction*> list;
    size_t capacity = 0;
    ~Records()
    {
        for (UIAction* a : list)
            delete a;
    }
    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (UIAction* a : list)
            types.push_back(a->GetActionType());
        return types;
    }
    // Null for an index past the end as well as for a record of another class, so a case either
    // checks the pointer or checks the types first.
    template <class T>
    T* At(size_t i) const
    {
        return i < list.size() ? dynamic_cast<T*>(list[i]) : nullptr;
    }
};

std::unique_ptr<Records> Script(const char16_t* text)
{
    auto records = std::make_unique<Records>();
    AsNode* root = Parse(text, 1);
    ConvertUIAction converter;
    converter.GenerateNode(root);
    // Read while the converter still holds its records, before TakeStatements hands them over.
    records->capacity = converter.GetCapacity();
    records->list = converter.TakeStatements();
    if (root)
        root->Release();
    return records;
}

// Collects the Output panel's lines.
class OutputLines : public kestoprocore::trace::TraceHandler
{
public:
    // Installing returns the handler that was active, and the destructor puts it back. Objects of
    // this class therefore have to end in the reverse order of their making, as locals do.
    OutputLines() { m_previous = kestoprocore::trace::InstallMasterTraceHandler(this); }
    ~OutputLines() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    // Pieces are joined exactly as they arrive, with nothing put between them, so a line break
    // found in `text_` was written by the reporting code.
    void HandleAppendString(const std::u16string& text) override { text_ += text; }
    std::u16string text_;

private:
    kestoprocore::trace::TraceHandler* m_previous = nullptr;
};

// A document being read, for the conversion reports.
class ReadingDocument
{
public:
    // The old pointer is saved before the static one is replaced. The destructor body restores it
    // before `doc` is destroyed, so the static pointer does not outlive the document, and a second
    // object can be nested inside the first.
    ReadingDocument() : m_previous(CDocumentModel::s_ReadPageDoc) { CDocumentModel::s_ReadPageDoc = &doc; }
    ~ReadingDocument() { CDocumentModel::s_ReadPageDoc = m_previous; }
    CSketchDoc doc;

private:
    CDocumentModel* m_previous;
};

TEST(ConvertActionBase, ExpressionTextKeepsTheAuthorsGroupsAndFixedSpacing)
{
    // The spacing belongs to the operator and not to the source: "x <> y" loses its blanks while
    // "a == b" has them. A lone "abc" comes out bare and is no expression, but in "a" + "b" the
    // quotes stay, since without them the strings would read as variables.
    const struct {
        const char16_t* source;
        const char* text;
        bool isExpression;
    } cases[] = {
        {u"a+b*(c-d)", "a+b*(c-d)", true},
        {u"a == b", "a == b", true},
        {u"a and b", "a and b", true},
        {u"-x", "-x", true},
        {u"-(a+b)", "-(a+b)", true},
        {u"typeof a", "typeof a", true},
        {u"a instanceof B", "a instanceof B", true},
        {u"\"abc\"", "abc", false},
        {u"\"a\\tb\"", "a\tb", false},
        {u"\"a\" + \"b\"", "\"a\"+\"b\"", true},
        {u"\"say \\\"hi\\\"\" + x", "\"say \\\"hi\\\"\"+x", true},
        {u"{a:1, b:2}", "{a:1, b:2}", true},
        {u"[1, 2, 3]", "[1, 2, 3]", true},
        {u"c ? a : b", "c ? a : b", true},
        {u"o.name", "o.name", true},
        {u"o[\"name\"]", "o[\"name\"]", true},
        {u"i++", "i++", true},
        {u"x <> y", "x<>y", true},
        {u"new Foo(1, 2)", "new Foo(1, 2)", true},
        {u"Number(a)", "Number(a)", true},
        {u"getTimer()", "getTimer()", true},
        {u"substring(s, 1, 2)", "substring(s, 1, 2)", true},
        {u"true", "true", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(CString(c.source)));
        const Printed printed = Expression(c.source);
        EXPECT_EQ(printed.text, c.text);
        EXPECT_EQ(printed.isExpression, c.isExpression);
    }
    // Inside the automatic formatter strings keep what was written.
    AscAutoFormat formatting;
    // The formatter lock is taken after the loop, so the table above runs without it.
    EXPECT_EQ(Expression(u"\"a\\\"b\" + x").text, "\"a\\\"b\"+x");
}

TEST(ConvertActionBase, APropertyOfAStringTargetPrintsAsAPath)
{
    // Built by hand: the parser gives a path property of a string target.
    auto* target = new AsString(CString(u"/mc"), u'"');
    // Property 0 prints as "_x" and is joined to the string target with a colon: "/mc" gives
    // "/mc:_x", with no quotes around the path.
    auto* property = new AsProperty(target, 0, false);
    // Gives the test a reference of its own, which the Release at the end drops. The tree stays
    // valid while the converter walks it.
    property->AddRef();
    ConvertUIAction converter;
    converter.GenerateNode(property);
    EXPECT_EQ(Utf8(converter.exprText), "/mc:_x");
    property->Release();

    // Without a target the property name stands alone, with no colon in front.
    auto* bare = new AsProperty(nullptr, 13, false);
    bare->AddRef();
    ConvertUIAction other;
    other.GenerateNode(bare);
    EXPECT_EQ(Utf8(other.exprText), "_name");
    bare->Release();

    // A prefix minus on an operator node (no group) gets parentheses.
    auto* sum = new AsOper(kAsOpAdd, new AsString(CString(u"a")), new AsNumber(1, CString(u"1")), nullptr);
    auto* negated = new AsOper(kAsOpNegate, sum, nullptr, nullptr);
    negated->AddRef();
    ConvertUIAction minus;
    minus.GenerateNode(negated);
    EXPECT_EQ(Utf8(minus.exprText), "-(\"a\"+1)");
    negated->Release();

    // A single quote alone is not stripped.
    ConvertUIAction quote;
    // With one character, the first and the last quote are the same one, so stripping a pair would
    // take away more than there is.
    quote.exprText = CString(u"'");
    quote.DoneExpression();
    EXPECT_EQ(Utf8(quote.paramText), "'");
}

TEST(ConvertUIAction, StatementsBecomeTheirRecords)
{
    {
        auto r = Script(u"play();");
        EXPECT_EQ(r->Types(), (std::vector<int>{1}));
    }
    {
        // A call on the right of an assignment stays text inside the value. It does not become a
        // go-to record of its own.
        auto r = Script(u"x = gotoAndPlay(5);");
        ASSERT_EQ(r->Types(), (std::vector<int>{24}));
        EXPECT_EQ(Utf8(r->At<UIActionSetVariable>(0)->m_value.m_value), "gotoAndPlay(5)");
    }
    {
        auto r = Script(u"x = 5;");
        auto* set = r->At<UIActionSetVariable>(0);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(Utf8(set->m_name.m_value), "x");
        EXPECT_EQ(Utf8(set->m_value.m_value), "5");
        // 5 counts as an expression, while the string "abc" in the next case is stored without
        // quotes and with 0 here.
        EXPECT_EQ(set->m_value.m_isExpression, 1);
    }
    {
        auto r = Script(u"x = \"abc\"; y = 'abc';");
        auto* dq = r->At<UIActionSetVariable>(0);
        auto* sq = r->At<UIActionSetVariable>(1);
        ASSERT_TRUE(dq && sq);
        EXPECT_EQ(Utf8(dq->m_value.m_value), "abc");
        EXPECT_EQ(dq->m_value.m_isExpression, 0);
        // The value no longer shows which quotes were written, so the record keeps the kind
        // separately.
        EXPECT_EQ(dq->m_quote, u'"');
        EXPECT_EQ(sq->m_quote, u'\'');
    }
    {
        auto r = Script(u"a.b = function (p:Number):Void { trace(p); };");
        // An assigned function opens with 60 and closes with 61, its body lying between them. The
        // target a.b is split into object and method name.
        ASSERT_EQ(r->Types(), (std::vector<int>{60, 27, 61}));
        auto* method = r->At<UIActionMethod>(0);
        EXPECT_EQ(Utf8(method->m_object.m_value), "a");
        EXPECT_EQ(Utf8(method->m_methodName.m_value), "b");
        EXPECT_EQ(Utf8(method->m_parameters.m_value), "p:Number");
        EXPECT_EQ(Utf8(method->m_returnType), "Void");
    }
    {
        auto r = Script(u"foo(1, 2); new Foo(); i++;");
        // A plain call gets a record with separate name and arguments, and its object is empty
        // because nothing stands before a dot. The `new` and the increment have no record of their
        // own kind and are kept as evaluated text.
        ASSERT_EQ(r->Types(), (std::vector<int>{62, 41, 41}));
        auto* call = r->At<UIActionCallXMLFunction>(0);
        EXPECT_TRUE(call->m_object.m_value.IsEmpty());
        EXPECT_EQ(Utf8(call->m_function.m_value), "foo");
        EXPECT_EQ(Utf8(call->m_arguments.m_value), "1, 2");
        EXPECT_EQ(Utf8(r->At<UIActionEvaluate>(1)->m_expression.m_value), "new Foo()");
        EXPECT_EQ(Utf8(r->At<UIActionEvaluate>(2)->m_expression.m_value), "i++");
    }
    {
        auto r = Script(u"if (a) { play(); } else if (\"b\") { stop(); } else { nextFrame(); }");
        // The whole chain has one end, 18, after the last branch; 17 and 16 each begin a new
        // branch without closing the one before.
        EXPECT_EQ(r->Types(), (std::vector<int>{15, 1, 17, 2, 16, 0, 18}));
        // A string used as a condition keeps its quotes, unlike the value of an assignment.
        EXPECT_EQ(Utf8(r->At<UIActionElseIf>(2)->m_condition.m_value), "\"b\"");
    }
    {
        auto r = Script(u"for (var i = 0; i < 10; i++) { trace(i); }");
        // One opening record carries all three parts of the loop head as text, so the list holds
        // just the opening, the body and the end.
        ASSERT_EQ(r->Types(), (std::vector<int>{44, 27, 45}));
        auto* loop = r->At<UIActionFor>(0);
        EXPECT_EQ(Utf8(loop->m_init.m_value), "var i = 0");
        EXPECT_EQ(Utf8(loop->m_condition.m_value), "i<10");
        EXPECT_EQ(Utf8(loop->m_post.m_value), "i++");
    }
    {
        // The comment leaves no record, but the empty statement does: an evaluation with empty
        // text.
        auto r = Script(u"// a comment\n;");
        ASSERT_EQ(r->Types(), (std::vector<int>{41}));
        EXPECT_TRUE(r->At<UIActionEvaluate>(0)->m_expression.m_value.IsEmpty());
    }
    {
        // Labels have no end record. The records keep the source order, so the default label, 56,
        // stays ahead of the second case, and one 54 closes the switch.
        auto r = Script(u"switch (k) { case 1: play(); break; default: stop(); case 2: nextFrame(); }");
        EXPECT_EQ(r->Types(), (std::vector<int>{53, 55, 1, 46, 56, 2, 55, 0, 54}));
    }
    {
        auto r = Script(u"gotoAndStop(\"Scene 2\", \"intro\"); gotoAndPlay(n); prevScene();");
        ASSERT_EQ(r->Types(), (std::vector<int>{0, 0, 0}));
        auto* label = r->At<UIActionGoto>(0);
        EXPECT_EQ(Utf8(label->m_scene.m_value), "Scene 2");
        // The frame type tells how the target was given: 1 for the quoted label, 2 for the
        // variable n and 6 for prevScene.
        EXPECT_EQ(label->m_frameType, 1);
        EXPECT_EQ(label->m_play, 0);
        EXPECT_EQ(r->At<UIActionGoto>(1)->m_frameType, 2);
        EXPECT_EQ(r->At<UIActionGoto>(2)->m_frameType, 6);
    }
}

TEST(ConvertUIAction, TheRecordArrayGrowsBySixtyFive)
{
    // 66 statements are the fewest that do not fit the first block of 65, so the capacity must
    // have grown exactly once, to 130. A single statement already takes a full block.
    std::u16string text;
    for (int i = 0; i < 66; ++i)
        text += u"play();\n";
    auto r = Script(text.c_str());
    EXPECT_EQ(r->list.size(), 66u);
    EXPECT_EQ(r->capacity, 130u);
    auto one = Script(u"play();");
    EXPECT_EQ(one->capacity, 65u);
}

TEST(ConvertUIAction, ADeepTreeIsCutShortWithoutOverflow)
{
    // A chain of groups far deeper than the walk goes, built by hand.
    AsNode* node = new AsString(CString(u"x"));
    for (int i = 0; i < 100000; ++i)
        node = new AsGroup(node);
    // Both conversions below walk this same tree, so the test holds a reference until they are
    // done.
    node->AddRef();
    ConvertUIAction converter;
    converter.GenerateNode(node);
    EXPECT_TRUE(converter.TooDeep());
    bool tooDeep = false;
    // ConvertF4Tree gives up on such a tree: it returns null and sets the flag, instead of handing
    // back a partial list.
    EXPECT_EQ(CPicActionConverter::ConvertF4Tree(node, tooDeep), nullptr);
    EXPECT_TRUE(tooDeep);
    node->Release();
}

TEST(PicActionConverter, OldExpressionsAreModernised)
{
    ReadingDocument reading;
    OutputLines output;
    // "a=b" first gets its equals sign doubled and then Number() around both names; a literal such
    // as 5 is left unwrapped. "andy" shows that keywords match as whole words. The ampersand
    // inside quotes stays, and "//" is split so that it does not begin a comment.
    const struct {
        const char16_t* source;
        const char* text;
    } cases[] = {
        {u"a=b", "Number(a) == Number(b)"},
        {u"x=5", "Number(x) == 5"},
        {u"a<=b", "Number(a)<=Number(b)"},
        {u"A AND B", "A and B"},
        {u"andy", "andy"},
        {u"x + TRUE", "Number(x)+Number(TRUE)"},
        {u"\"x&y\" & z", "\"x&y\" add z"},
        {u"a//b", "a/ /b"},
        {u"a <> b", "Number(a)<>Number(b)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(CString(c.source)));
        EXPECT_EQ(Utf8(CPicActionConverter::ConvertExpr(CString(c.source), true)), c.text);
    }
    // With false as second argument the text comes back unchanged.
    EXPECT_EQ(Utf8(CPicActionConverter::ConvertExpr(CString(u"a=b"), false)), "a=b");

    // Each kind once per document, each after the heading.
    const std::string shown = Utf8(CString(output.text_.c_str()));
    // Counts the places where `what` begins, moving on by one character after each hit.
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = shown.find(what); at != std::string::npos; at = shown.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("'=' was converted to '=='"), 1u);
    EXPECT_EQ(count("was converted to Number(x) op Number(y)"), 1u);
    EXPECT_EQ(count("Mixed case keywords"), 1u);
    EXPECT_EQ(count("'&' was converted to 'add'"), 1u);
    // Four kinds were reported, so the heading appears four times. Rows that repeat a kind, such
    // as "x=5" after "a=b", add nothing.
    EXPECT_EQ(count("Automatic conversion performed"), 4u);
    EXPECT_NE(shown.find("\n* The old equality operator"), std::string::npos) << shown;

    // A second document reports again.
    ReadingDocument second;
    CPicActionConverter::ConvertExpr(CString(u"a=b"), true);
    // The collected text spans both documents, so the two hits expected below are one report from
    // each.
    const std::string again = Utf8(CString(output.text_.c_str()));
    size_t n = 0;
    for (size_t at = again.find("'=' was converted"); at != std::string::npos; at = again.find("'=' was converted", at + 1))
        ++n;
    EXPECT_EQ(n, 2u);
}

TEST(PicActionConverter, TextPasses)
{
    // The passes that ConvertExpr combines, each called alone on text that need not parse.
    bool changed = false;
    EXPECT_EQ(Utf8(CPicActionConverter::FixKeywordCase(CString(u"A AND B"), changed)), "A and B");
    EXPECT_TRUE(changed);
    EXPECT_EQ(Utf8(CPicActionConverter::FixKeywordCase(CString(u"x OR TRUE"), changed)), "x or TRUE");
    EXPECT_EQ(Utf8(CPicActionConverter::FixKeywordCase(CString(u"\"AND x\" and y"), changed)), "\"AND x\" and y");
    // The flag was true from the first call, so the pass must also write false when it changes
    // nothing. Quoted words and words already in lower case do not count as changes.
    EXPECT_FALSE(changed);
    EXPECT_EQ(Utf8(CPicActionConverter::FixKeywordCase(CString(u"NOT(a)"), changed)), "not(a)");
    // Each equals sign is doubled on its own, without regard to its neighbours, so "==" becomes
    // four signs and "!=" becomes "!==".
    EXPECT_EQ(Utf8(CPicActionConverter::FixEqualsEquals(CString(u"a==b"))), "a====b");
    EXPECT_EQ(Utf8(CPicActionConverter::FixEqualsEquals(CString(u"a!=b"))), "a!==b");
    // The escaped quote does not end the string, so both signs inside it stay single and just the
    // last one is doubled.
    EXPECT_EQ(Utf8(CPicActionConverter::FixEqualsEquals(CString(u"\"a=b\\\"=\" = c"))), "\"a=b\\\"=\" == c");
    // Splitting the slashes does reach into strings, unlike the doubling of the equals sign.
    EXPECT_EQ(Utf8(CPicActionConverter::FixEqualsEquals(CString(u"\"//\""))), "\"/ /\"");
    EXPECT_EQ(Utf8(CPicActionConverter::FixStringAdd(CString(u"a&b"))), "a add b");
    EXPECT_EQ(Utf8(CPicActionConverter::FixStringAdd(CString(u"&b"))), " add b");
}

CPicAction Action(int type)
{
    CPicAction a;
    a.m_type = type;
    return a;
}

// Converts old records and renders the result at once. The conversion must return 1 even for an
// empty vector, and the records are destroyed after their text has been taken.
std::string Source(const TVectorOfPicActions& actions)
{
    UIActionList list;
    EXPECT_EQ(CPicActionConverter::ConvertPicActions(actions, &list), 1);
    const std::string text = Utf8(list.ToSource(0, 0));
    list.DestroyActions();
    return text;
}

TEST(PicActionConverter, OldestRecordsByType)
{
    ReadingDocument reading;
    OutputLines output;
    {
        CPicAction go = Action(10);
        // Frame number 0 leaves the frame text empty, while 5, further down, renders as
        // gotoAndPlay(5).
        go.m_frameNumber = 0;
        UIActionList list;
        CPicActionConverter::ConvertPicAction(&go, &list);
        ASSERT_EQ(list.GetCount(), 1);
        auto* record = dynamic_cast<UIActionGoto*>(list.GetAt(0));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_play, 1);
        EXPECT_EQ(record->m_frameType, 0);
        EXPECT_TRUE(record->m_frame.m_value.IsEmpty());
        list.DestroyActions();
    }
    // The method name is compared by exact case: "POST" gives 2 and "GET" gives 1, but "post"
    // falls to 0.
    for (auto [method, expected] : {std::pair{u"POST", 2}, std::pair{u"post", 0}, std::pair{u"GET", 1}}) {
        CPicAction url = Action(9);
        url.m_method = CString(method);
        UIActionList list;
        CPicActionConverter::ConvertPicAction(&url, &list);
        EXPECT_EQ(dynamic_cast<UIActionGetURL*>(list.GetAt(0))->m_method, expected);
        list.DestroyActions();
    }
    {
        CPicAction colon = Action(29);
        colon.m_variableName = CString(u":score");
        colon.m_command = CString(u"5");
        CPicAction keyword = Action(29);
        keyword.m_variableName = CString(u"and");
        UIActionList list;
        // The same record goes in twice, so that the check below can show its report is written
        // once per document.
        CPicActionConverter::ConvertPicActions({colon, colon, keyword}, &list);
        ASSERT_EQ(list.GetCount(), 3);
        auto* first = dynamic_cast<UIActionSetVariable*>(list.GetAt(0));
        EXPECT_EQ(Utf8(first->m_name.m_value), "score");
        auto* quoted = dynamic_cast<UIActionSetVariable*>(list.GetAt(2));
        // "and" cannot stand as a bare variable name, so it is put in quotes and marked as an
        // expression.
        EXPECT_EQ(Utf8(quoted->m_name.m_value), "\"and\"");
        EXPECT_EQ(quoted->m_name.m_isExpression, 1);
        list.DestroyActions();
        const std::string shown = Utf8(CString(output.text_.c_str()));
        // Equal first and last positions mean at most one hit. They would also be equal if the
        // text were missing, which the next line rules out.
        EXPECT_EQ(shown.find("Leading ':' was stripped"), shown.rfind("Leading ':' was stripped"));
        EXPECT_NE(shown.find("Leading ':' was stripped"), std::string::npos);
    }
    {
        CPicAction drag = Action(34);
        drag.m_ints12[2] = 1;  // constrained, but not a start
        // Four records go in and three statements come out, so one of them leaves no text.
        EXPECT_EQ(Source({Action(1), Action(27), drag, Action(2)}), "play();\nstopDrag();\nstop();");
    }
    EXPECT_EQ(Source({}), "");
    {
        CPicAction go = Action(10);
        go.m_frameNumber = 5;
        EXPECT_EQ(Source({go}), "gotoAndPlay(5);");
    }
}

TEST(PicActionConverter, AButtonsOldActionWaitsInsideADefaultMouseHandler)
{
    // A schema-2 button record: one go-to-and-play of frame 3 that waits 5
    // frames.
    CPicAction go = Action(10);
    go.m_frameNumber = 3;
    go.m_waitFrames = 5;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        go.Serialize(ar);
        ar.Close();
    }
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());

    CPicSymbol button(false);
    button.SetBehavior(1);
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    button.Actions().SerializeOldAction(ar);
    // The wait becomes a condition on the frame to be reached: frame 3 plus 5 frames gives
    // ifFrameLoaded (8). The button adds the release handler around it, which moves the block in
    // by one tab.
    EXPECT_EQ(Utf8(button.Actions().GetActionText()),
              "on (release) {\n\tifFrameLoaded (8) {\n\t\tgotoAndPlay(3);\n\t}\n}");

    // A frame's actions stand alone.
    CFrameActionContainer frame;
    // The first archive has used up its file, so the frame reads the same bytes through a new file
    // and archive.
    CMemFile again(bytes.data(), bytes.size());
    CArchive frameArchive(&again, CArchive::load);
    frame.SerializeOldAction(frameArchive);
    EXPECT_EQ(Utf8(frame.GetActionText()), "ifFrameLoaded (8) {\n\tgotoAndPlay(3);\n}\n");
}

// The script a button reads from a schema-2 record holding `action`.
std::string ButtonTextOf(const CPicAction& action)
{
    CPicAction one = action;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        one.Serialize(ar);
        ar.Close();
    }
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
    CPicSymbol button(false);
    button.SetBehavior(1);
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    button.Actions().SerializeOldAction(ar);
    return Utf8(button.Actions().GetActionText());
}

// One old action cannot hold a block and its end: a button's handler closes
// what the action opens and drops an end or else that has no block.
TEST(PicActionConverter, AButtonsOneActionOpeningOrEndingABlockStillReadsAsAWholeHandler)
{
    struct Case {
        int type;
        const char* text;
    };
    // Type 14 opens a tellTarget block, which has to be closed inside the handler. The other six
    // types leave an empty handler that is still complete.
    const std::vector<Case> cases = {
        {14, "on (release) {\n\ttellTarget (\"\") {\n\t}\n}"},
        {15, "on (release) {\n}"},
        {19, "on (release) {\n}"},
        {21, "on (release) {\n}"},
        {23, "on (release) {\n}"},
        {24, "on (release) {\n}"},
        {26, "on (release) {\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ButtonTextOf(Action(c.type)), c.text);
    }
    // The openers of the other blocks each get their own end.
    for (int type : {18, 22, 25}) {
        SCOPED_TRACE(type);
        const std::string text = ButtonTextOf(Action(type));
        // Equal counts alone would also accept braces in a wrong order, so the next line checks
        // the end as well.
        EXPECT_EQ(std::count(text.begin(), text.end(), '{'), std::count(text.begin(), text.end(), '}')) << text;
        // The searched text is four characters long: tab, brace, line break, brace. Found at size
        // minus four, it is the very end, so the inner block closes one level in, just before the
        // handler.
        EXPECT_EQ(text.rfind("\t}\n}"), text.size() - 4) << text;
    }
}

} // namespace converttest

namespace converttest {

// Writes the seed inputs of fuzz_old_actions into the folder named by
// KESTO_SEED_DIR.
TEST(PicActionConverter, DISABLED_WriteOldActionSeeds)
{
    // The DISABLED_ prefix keeps this out of normal runs; it has to be asked for. The folder must
    // exist already, since opening a file for writing does not create one, and seeds with the same
    // names are replaced.
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    auto write = [&](const std::string& name, bool single, const TVectorOfPicActions& actions) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            // A count goes in front for the list form alone; a single record is stored bare, as
            // SerializeOldAction reads it.
            if (!single)
                ar << static_cast<int32_t>(actions.size());
            for (CPicAction a : actions)
                a.Serialize(ar);
            ar.Close();
        }
        std::FILE* out = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        // A fatal check inside a lambda leaves just the lambda, so the other seed is still tried.
        ASSERT_NE(out, nullptr);
        // The fuzz target takes the lowest bit of the first byte as the form and reads the records
        // from the second byte on, so this byte must come first and match `single`.
        const uint8_t form = single ? 1 : 0;
        std::fwrite(&form, 1, 1, out);
        std::fwrite(file.GetData(), 1, file.GetLength(), out);
        std::fclose(out);
    };
    CPicAction go = Action(10);
    go.m_frameNumber = 5;
    go.m_waitFrames = 3;
    CPicAction set = Action(29);
    // One record for several conversions: the leading colon of the name, and "=" and "&" in the
    // value.
    set.m_variableName = CString(u":score");
    set.m_command = CString(u"a=b & c");
    set.m_ints7[0] = 1;
    CPicAction url = Action(9);
    url.m_url = CString(u"page.html");
    url.m_method = CString(u"POST");
    CPicAction drag = Action(34);
    drag.m_ints12[1] = 1;
    drag.m_ints12[2] = 1;
    drag.m_command = CString(u"0");
    CPicAction mouse = Action(20);
    mouse.m_ints12[4] = 1;
    mouse.m_ints12[11] = 1;
    mouse.m_unsigned = 65;
    CPicAction load = Action(17);
    load.m_layerNumber = CString(u"2");
    write("go-to-waiting.bin", true, {go});
    // Nine records of different types, so this file holds the count 9 ahead of them.
    write("list-of-kinds.bin", false, {Action(1), set, url, drag, mouse, Action(21), load, Action(22), Action(24)});
}

} // namespace converttest
