// What the script editor asks of statements: their parameters and copies,
// equality, validation with the script message table's texts, marked
// listings, lines taken back after editing and implied braces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ActionsPanel/UIActionRecords.h"
#include "ASCompilerShared/ActionScriptScan.h"
#include "ASCompilerShared/AsMsgsInternal.h"
#include "ActionsPanel/tests/ActionListTestSupport.h"
#include "XMLParser/LibXML2ParseHandler.h"

using namespace actiontest;

namespace {

// Messages read "E" and their number, fields their name. Number 1004 is
// defined twice, 1005 without a text and 0 without a number.
constexpr char16_t kMessages[] = uR"(<?xml version="1.0" encoding="UTF-8"?>
<catalogue>
  <errors>
    <error id="1004" text="first %1"/>
    <error id="1004" text="second"/>
    <error id="1005"/>
    <error text="without a number"/>
    <group>
      <error id="1017" text="E1017"/><error id="1018" text="E1018"/><error id="1019" text="E1019"/>
      <error id="1020" text="E1020"/><error id="1059" text="E1059"/><error id="1061" text="E1061"/>
      <error id="1062" text="E1062"/><error id="1063" text="E1063"/><error id="1068" text="E1068"/>
      <error id="1070" text="E1070"/><error id="1071" text="E1071"/><error id="1150" text="E1150"/>
      <error id="1167" text="E1167"/><error id="1168" text="E1168"/><error id="1169" text="E1169"/>
      <error id="1170" text="E1170"/><error id="1171" text="E1171"/><error id="1172" text="E1172"/>
      <error id="1173" text="E1173"/><error id="1174" text="E1174"/>
    </group>
  </errors>
  <field id="101" text="Object"/>
  <field id="109" text="URL"/>
  <field id="111" text="Target"/>
  <field id="116" text="Frame"/>
</catalogue>)";

// Expected texts such as "E1019" in the cases come from kMessages. A number that the catalogue
// does not define would show up as "Unknown error ID #..." instead, so a check that reports a new
// number needs its own entry there first.
class UIActionEditingTest : public ::testing::Test
{
protected:
    // The message table is read once per case (the first catalogue of a
    // case stays for the case).
    void SetUp() override
    {
        // The parser factory is set up before the messages are loaded, because the catalogue is
        // handed over as XML text.
        kestopro::InitParserFactory();
        AsMsgsInternal::LoadMessages(kMessages);
    }
};

// The second constructor argument is the expression mark. With 1 the text is listed as it stands,
// so x appears as x without quotes.
UIActionParam ExprParam(const char16_t* text)
{
    return UIActionParam(text, 1);
}

// With the mark at 0 the text is a string literal, and the listing puts quotes around it: s
// appears as "s".
UIActionParam LiteralParam(const char16_t* text)
{
    return UIActionParam(text, 0);
}

// Returns a recipe instead of a statement, so a row can be built more than once; the equality case
// calls the same recipe twice to get two separate objects. The caller owns what the recipe
// returns. T has to be named at the call, since a lambda passed as fill gives the compiler nothing
// to deduce it from.
template <class T>
std::function<UIAction*()> Make(std::function<void(T&)> fill = [](T&) {})
{
    // fill is captured by value because the recipe is stored in a table and runs long after Make
    // has returned.
    return [fill]() {
        T* action = new T;
        fill(*action);
        return static_cast<UIAction*>(action);
    };
}

// The ids come in GetParam order, so comparing the vectors checks the order of the parameters as
// well as which ones exist. A statement without parameters gives an empty vector.
std::vector<int> FieldIds(const UIAction& action)
{
    std::vector<int> ids;
    for (int i = 0; i < action.GetParamCount(); ++i)
        ids.push_back(action.GetParam(i).m_fieldId);
    return ids;
}

// Collects the check results in GetParam order. In these cases a new parameter has state 1, a
// passed check leaves 0 and a failed one can leave 2.
std::vector<int> States(const UIAction& action)
{
    std::vector<int> states;
    for (int i = 0; i < action.GetParamCount(); ++i)
        states.push_back(action.GetParam(i).m_state);
    return states;
}

}  // namespace

TEST_F(UIActionEditingTest, MessageTableKeepsTheFirstTextAndFallsBack)
{
    CString text;
    EXPECT_TRUE(AsMsgsInternal::GetErrorMessage(1004, text));
    EXPECT_EQ(U8(text), "first %1");
    // Number 1005 is in the catalogue but has no text, and it counts as undefined. The call
    // returns false and still fills the string with the fallback, so a caller that ignores the
    // result has something to show.
    EXPECT_FALSE(AsMsgsInternal::GetErrorMessage(1005, text));
    EXPECT_EQ(U8(text), "Unknown error ID #1005");
    // An entry without an id is filed under number 0.
    EXPECT_EQ(U8(AsMsgsInternal::GetErrorMessage(0)), "without a number");
    EXPECT_FALSE(AsMsgsInternal::GetErrorMessage(7, text));
    // The number in the fallback is padded to four digits, so 7 becomes 0007. The next check shows
    // that a longer number, 12345, is written in full.
    EXPECT_EQ(U8(text), "Unknown error ID #0007");
    EXPECT_EQ(U8(CActionScriptMessage::GetErrorMessage(12345)), "Unknown error ID #12345");
    EXPECT_EQ(U8(CActionScriptMessage::GetFieldText(111)), "Target");
    // Fields have a fallback of their own, with different wording from the one for errors.
    EXPECT_FALSE(AsMsgsInternal::GetFieldText(999, text));
    EXPECT_EQ(U8(text), "Unknown field ID #999");

    // The table is read once: a later file or text changes nothing.
    AsMsgsInternal::LoadMessages(u"<e><error id=\"1004\" text=\"other\"/><error id=\"7\" text=\"seven\"/></e>");
    AsMsgsInternal::SetErrorFilePath(CString(u"/nonexistent/ActionScriptErrors.xml"));
    EXPECT_EQ(U8(AsMsgsInternal::GetErrorMessage(1004)), "first %1");
    // The later catalogue does define 7, yet the fallback is still returned: additions are ignored
    // just like the changed text of 1004.
    EXPECT_EQ(U8(AsMsgsInternal::GetErrorMessage(7)), "Unknown error ID #0007");
}

// IsValidIdentifier judges a single name by its spelling, while IsNameList takes names joined by
// dots and also refuses reserved words. The two can therefore disagree in either direction.
TEST_F(UIActionEditingTest, IdentifiersAndDottedNames)
{
    struct Case
    {
        const char16_t* text;
        bool identifier;
        bool dotted;
    };
    // "if" is spelled like an identifier but is reserved, so it is true for the first check and
    // false for the second; "a.class" fails for the same reason. Blanks around a dot are allowed,
    // as in "a . b", but an empty part ("a..b", "a."), a wildcard or two names with no dot between
    // them are not. Letters outside ASCII count as letters.
    const Case cases[] = {
        {u"a", true, true},          {u"_x1", true, true},       {u"$y", true, true},
        {u"a.b.c", false, true},     {u"a . b", false, true},    {u"1a", false, false},
        {u"", false, false},         {u"if", true, false},      {u"a.class", false, false},
        {u"a..b", false, false},     {u"a.*", false, false},     {u"a.", false, false},
        {u"a b", false, false},      {u"\u00e9t\u00e9", true, true}, {u"\u0436\u0443\u043a", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(CString(c.text)));
        EXPECT_EQ(CActionScriptScan::IsValidIdentifier(c.text), c.identifier);
        EXPECT_EQ(CActionScriptScan::IsNameList(CString(c.text)), c.dotted);
    }
    // The second argument gives the separators. With ".," the text "I, J.K" splits into I, J and
    // K, all good names. A semicolon is not among the separators, so "I;" fails.
    EXPECT_TRUE(CActionScriptScan::IsNameList(CString(u"I, J.K"), u".,"));
    EXPECT_FALSE(CActionScriptScan::IsNameList(CString(u"I;"), u".,"));
}

TEST_F(UIActionEditingTest, ParametersBelongToTheirStatementAndItsCopies)
{
    struct Case
    {
        const char* name;
        std::function<UIAction*()> make;
        // Field ids in parameter order. They choose the field name that is put in front of some
        // messages, so a wrong id would show the wrong label.
        std::vector<int> fields;
    };
    // The two UIActionCase rows differ only in the constructor flag: false gives one condition
    // parameter and true gives none.
    const Case cases[] = {
        {"goto", Make<UIActionGoto>(), {116, 102}},
        {"load movie", Make<UIActionLoadMovie>(), {109, 111}},
        {"load variables", Make<UIActionLoadVariables>(), {109, 111}},
        {"duplicate clip", Make<UIActionCloneSprite>(), {111, 125, 119}},
        {"var", Make<UIActionVar>(), {105}},
        {"case", [] { return static_cast<UIAction*>(new UIActionCase(false)); }, {115}},
        {"default", [] { return static_cast<UIAction*>(new UIActionCase(true)); }, {}},
        {"initclip", Make<UIActionInitClip>(), {130}},
        {"method", Make<UIActionMethod>(), {101, 131, 113}},
        {"call function", Make<UIActionCallXMLFunction>(), {101, 132, 113}},
        {"import", Make<UIActionImport>(), {135}},
        {"catch", Make<UIActionCatch>(), {129}},
        {"throw", Make<UIActionThrow>(), {108}},
        {"comment", Make<UIActionComment>(), {103}},
        {"play", Make<UIActionPlay>(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<UIAction> action(c.make());
        EXPECT_EQ(FieldIds(*action), c.fields);
        for (int i = 0; i < action->GetParamCount(); ++i) {
            // The owner pointer has to be the address of this very statement, because a parameter
            // reports its errors through it.
            EXPECT_EQ(action->GetParam(i).m_owner, action.get());
            EXPECT_EQ(action->GetParam(i).m_state, 1);
        }
        // From here on the fields get values that a new statement would not plausibly have, so a
        // copy that skipped one of them cannot pass by accident.
        action->m_errorText = CString(u"old error");
        action->m_formattedText = CString(u"line");
        action->m_textBefore = CString(u"before");
        action->m_textAfter = CString(u"after");
        action->m_reserved = 9;
        action->m_impliedBrace = 1;
        action->m_breakpoint = 1;
        if (action->GetParamCount() > 0) {
            action->GetParam(0).m_value = CString(u"v");
            // 2 differs from the starting state 1. If Clone built fresh parameters without copying
            // their states, the comparison of states below would fail.
            action->GetParam(0).m_state = 2;
        }

        std::unique_ptr<UIAction> copy(action->Clone());
        const UIAction& copied = *copy;
        const UIAction& original = *action;
        // typeid on a reference to a polymorphic object gives the dynamic type, so a Clone
        // inherited from a base class, which would create the wrong kind, is caught here.
        EXPECT_EQ(typeid(copied), typeid(original));
        EXPECT_EQ(FieldIds(*copy), c.fields);
        EXPECT_EQ(States(*copy), States(*action));
        for (int i = 0; i < copy->GetParamCount(); ++i) {
            // A memberwise copy would leave the owner pointing at the source. The copy has to
            // direct its parameters to itself, and the address check that follows makes sure that
            // the parameters are not shared.
            EXPECT_EQ(copy->GetParam(i).m_owner, copy.get());
            EXPECT_NE(&copy->GetParam(i), &action->GetParam(i));
            EXPECT_EQ(U8(copy->GetParam(i).m_value), U8(action->GetParam(i).m_value));
        }
        // The error text belongs to the last validation of the source and is left behind, unlike
        // the formatted text, the texts around the statement and the flags checked next.
        EXPECT_TRUE(copy->m_errorText.IsEmpty());
        EXPECT_EQ(U8(copy->m_formattedText), "line");
        EXPECT_EQ(U8(copy->m_textBefore), "before");
        EXPECT_EQ(U8(copy->m_textAfter), "after");
        EXPECT_EQ(copy->m_reserved, 9);
        EXPECT_EQ(copy->m_impliedBrace, 1);
        EXPECT_EQ(copy->m_breakpoint, 1);
        EXPECT_EQ(U8(copy->GetActionText(0)), U8(action->GetActionText(0)));
        // A message of the copy goes to the copy.
        if (copy->GetParamCount() > 0) {
            // Validate on a parameter writes into the error text of its owner. With a stale owner
            // pointer the copy's text would stay empty and "old error" in the source would be
            // overwritten, and the next two checks look for exactly that.
            copy->GetParam(0).Validate(1);
            EXPECT_FALSE(copy->m_errorText.IsEmpty());
            EXPECT_EQ(U8(action->m_errorText), "old error");
        }
    }
}

TEST_F(UIActionEditingTest, ClonesOfEveryKindEqualTheirSource)
{
    UIActionFactory& factory = UIActionFactory::GetInstance();
    // The prototypes are fetched from the factory, so it is initialised before the loop asks for
    // them.
    factory.Initialize();
    for (int type = 0; type < UIActionFactory::kSlots; ++type) {
        // The slot number is the type number, and slots without a statement give null and are
        // skipped. The prototype is just borrowed from the factory; the clone is what this case
        // has to delete.
        const UIAction* prototype = factory.GetPrototype(type);
        if (!prototype)
            continue;
        SCOPED_TRACE(type);
        std::unique_ptr<UIAction> copy(prototype->Clone());
        EXPECT_EQ(copy->GetActionType(), type);
        // IsEqual runs on the left-hand object, so both directions are tried. A class that
        // compared fewer fields than its counterpart could otherwise pass one way only.
        EXPECT_TRUE(copy->IsEqual(prototype));
        EXPECT_TRUE(prototype->IsEqual(copy.get()));
        EXPECT_EQ(U8(copy->GetActionText(0)), U8(prototype->GetActionText(0)));
    }
}

TEST_F(UIActionEditingTest, CopiesKeepWhatTheirKindCopies)
{
    // A new load movie addresses a level. Its location is set as a literal here, but the copy
    // comes back with the expression mark set and lists box without quotes.
    UIActionLoadMovie level;
    level.m_location = LiteralParam(u"box");
    std::unique_ptr<UIAction> levelCopy(level.Clone());
    EXPECT_EQ(Text(*levelCopy), "loadMovieNum(\"\", box);");
    EXPECT_EQ(static_cast<UIActionLoadMovie&>(*levelCopy).m_location.m_isExpression, 1);
    UIActionUnloadMovie target;
    // With target type 1 the location names a clip instead of a level, and the literal stays a
    // literal: the copy prints "box" in quotes.
    target.m_targetType = 1;
    target.m_location = LiteralParam(u"box");
    std::unique_ptr<UIAction> targetCopy(target.Clone());
    EXPECT_EQ(Text(*targetCopy), "unloadMovie(\"box\");");

    UIActionInclude include;
    include.m_hashForm = 0;
    include.m_path.m_value = CString(u"lib.txt");
    // The temporary unique_ptr lives until the end of the full expression, so the clone is still
    // there while its text is made and is deleted afterwards.
    EXPECT_EQ(Text(*std::unique_ptr<UIAction>(include.Clone())), "include \"lib.txt\"");

    // The constructor flag has to survive the copy. A Clone that went back to the ordinary case
    // form would have a condition parameter, and the count would be 1 instead of 0.
    UIActionCase label(true);
    std::unique_ptr<UIAction> labelCopy(label.Clone());
    EXPECT_EQ(labelCopy->GetActionType(), 56);
    EXPECT_EQ(labelCopy->GetParamCount(), 0);

    UIActionMethod method;
    // The return type is a plain string and not a parameter, so copying the parameters alone would
    // lose it.
    method.m_returnType = CString(u"T");
    EXPECT_EQ(U8(static_cast<UIActionMethod&>(*std::unique_ptr<UIAction>(method.Clone())).m_returnType), "T");

    UIActionVar var;
    var.m_customAttr = CString(u"[Inspectable]\n");
    var.m_isConst = 1;
    std::unique_ptr<UIAction> varCopy(var.Clone());
    EXPECT_EQ(Text(*varCopy), Text(var));

    // Reading or setting the object of a call names the field; a copy
    // starts again from the object field.
    UIActionCallXMLFunction call;
    // Setting the object by attribute name moves the field id to 132, even with an empty value,
    // while SetObject moves it to 131. The id thus depends on which call came last.
    call.SetAttribute(CString(u"object"), CString());
    EXPECT_EQ(call.m_object.m_fieldId, 132);
    call.SetObject(CString(u"o"));
    EXPECT_EQ(call.m_object.m_fieldId, 131);
    std::unique_ptr<UIAction> callCopy(call.Clone());
    EXPECT_EQ(static_cast<UIActionCallXMLFunction&>(*callCopy).m_object.m_fieldId, 101);
    EXPECT_EQ(U8(static_cast<UIActionCallXMLFunction&>(*callCopy).m_object.m_value), "o");
    // The call is stored as one class and read back as another, so the two have to agree on the
    // stored layout. Load is expected to give -1; with any other result ASSERT_EQ ends the case
    // before the field id is looked at.
    const Bytes stored = Store(8, [&](CArchive& ar) { call.Serialize(ar); });
    UIActionCallFunctionNoXML read;
    ASSERT_EQ(Load(stored, [&](CArchive& ar) { read.Serialize(ar); }), -1);
    EXPECT_EQ(read.m_object.m_fieldId, 131);
}

TEST_F(UIActionEditingTest, EqualityComparesTheFieldsOfTheFirstTwoGroups)
{
    struct Case
    {
        const char* name;
        std::function<UIAction*()> make;
        // The change function casts down without a check, so the class it names has to be the one
        // the same row creates.
        std::function<void(UIAction&)> change;
    };
    // Some rows change nothing but a mark or flag. In "call frame mark" both frames hold 5 and
    // differ only in m_isExpression, so comparing values alone would wrongly call them equal.
    const Case cases[] = {
        {"if condition", Make<UIActionIf>([](auto& a) { a.SetCondition(CString(u"a")); }),
         [](UIAction& a) { static_cast<UIActionIf&>(a).SetCondition(CString(u"b")); }},
        {"if comment", Make<UIActionIf>(), [](UIAction& a) { static_cast<UIActionIf&>(a).SetComment(CString(u"c")); }},
        {"end if comment", Make<UIActionEndIf>(),
         [](UIAction& a) { static_cast<UIActionEndIf&>(a).SetComment(CString(u"c")); }},
        {"call frame mark", Make<UIActionCall>([](auto& a) { a.SetFrame(CString(u"5")); }),
         [](UIAction& a) { static_cast<UIActionCall&>(a).m_frame.m_isExpression = 1; }},
        {"property number", Make<UIActionSetProperty>(),
         [](UIAction& a) { static_cast<UIActionSetProperty&>(a).m_property = 2; }},
        {"set variable quote", Make<UIActionSetVariable>(),
         [](UIAction& a) { static_cast<UIActionSetVariable&>(a).m_quote = u'\''; }},
        {"function attributes", Make<UIActionFunction>(),
         [](UIAction& a) { static_cast<UIActionFunction&>(a).m_attributes = 4; }},
        {"function without body", Make<UIActionFunction>(),
         [](UIAction& a) { static_cast<UIActionFunction&>(a).m_noBody = true; }},
        {"evaluate", Make<UIActionEvaluate>(),
         [](UIAction& a) { static_cast<UIActionEvaluate&>(a).m_expression.m_value = CString(u"x"); }},
        {"break label", Make<UIActionBreak>(),
         [](UIAction& a) { static_cast<UIActionBreak&>(a).m_label.m_value = CString(u"outer"); }},
        {"swap depths", Make<UIActionSwapDepths>(),
         [](UIAction& a) { static_cast<UIActionSwapDepths&>(a).m_second.m_value = CString(u"2"); }},
        {"get URL method", Make<UIActionGetURL>(), [](UIAction& a) { static_cast<UIActionGetURL&>(a).m_method = 1; }},
        {"fscommand arguments", Make<UIActionFSCommand>(),
         [](UIAction& a) { static_cast<UIActionFSCommand&>(a).m_arguments.m_value = CString(u"x"); }},
        {"else if", Make<UIActionElseIf>(),
         [](UIAction& a) { static_cast<UIActionElseIf&>(a).SetCondition(CString(u"x")); }},
        {"while without body", Make<UIActionLoop>(), [](UIAction& a) { static_cast<UIActionLoop&>(a).m_noBody = true; }},
        {"drag lock", Make<UIActionStartDrag>(), [](UIAction& a) { static_cast<UIActionStartDrag&>(a).m_lock = 1; }},
        {"drag bottom", Make<UIActionStartDrag>(),
         [](UIAction& a) { static_cast<UIActionStartDrag&>(a).m_bottom.m_value = CString(u"9"); }},
        {"trace mark", Make<UIActionTrace>(),
         [](UIAction& a) { static_cast<UIActionTrace&>(a).m_message.m_isExpression = 1; }},
        {"multiline comment", Make<UIActionComment>(),
         [](UIAction& a) { static_cast<UIActionComment&>(a).m_multiline = 1; }},
        {"return", Make<UIActionReturn>(), [](UIAction& a) { static_cast<UIActionReturn&>(a).SetValue(CString(u"1")); }},
        {"end do while", Make<UIActionEndDoWhile>(),
         [](UIAction& a) { static_cast<UIActionEndDoWhile&>(a).SetCondition(CString(u"x")); }},
        {"for step", Make<UIActionFor>(), [](UIAction& a) { static_cast<UIActionFor&>(a).SetPostExpr(CString(u"i++")); }},
        {"for in object", Make<UIActionForIn>(),
         [](UIAction& a) { static_cast<UIActionForIn&>(a).SetVariable(CString(u"o")); }},
        {"for each in iterator", Make<UIActionForEachIn>(),
         [](UIAction& a) { static_cast<UIActionForEachIn&>(a).SetIterator(CString(u"k")); }},
        {"goto frame", Make<UIActionGoto>(), [](UIAction& a) { static_cast<UIActionGoto&>(a).m_frame.m_value = CString(u"2"); }},
        {"implied brace", Make<UIActionEndLoop>(), [](UIAction& a) { a.SetImpliedBrace(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<UIAction> a(c.make());
        // Two objects from one recipe start out equal but share nothing, so changing b cannot
        // alter a.
        std::unique_ptr<UIAction> b(c.make());
        // States and texts of the line are not compared.
        for (int i = 0; i < b->GetParamCount(); ++i)
            b->GetParam(i).m_state = 0;
        b->m_textAfter = CString(u"// note");
        EXPECT_TRUE(a->IsEqual(b.get()));
        // The equality check before this line proves that the difference found afterwards comes
        // from this one change.
        c.change(*b);
        EXPECT_FALSE(a->IsEqual(b.get()));
        EXPECT_FALSE(b->IsEqual(a.get()));
        // A null argument has to give false and must not be dereferenced.
        EXPECT_FALSE(a->IsEqual(nullptr));
    }
    // Kinds built on one another are different classes.
    UIActionBreak plainBreak;
    UIActionLabel label;
    // The two loops have the same kind of content and differ by class, so IsEqual has to compare
    // the class before it looks at fields.
    UIActionForIn forIn;
    UIActionForEachIn forEach;
    UIActionIf anIf;
    UIActionCondComp condComp;
    EXPECT_FALSE(plainBreak.IsEqual(&label));
    EXPECT_FALSE(forIn.IsEqual(&forEach));
    EXPECT_FALSE(anIf.IsEqual(&condComp));
}

TEST_F(UIActionEditingTest, CommentsLoopsAndFunctionsTakeTheirFlagsByName)
{
    UIActionComment comment;
    comment.SetComment(CString(u" note "));
    comment.SetAttribute(CString(u"multiline"), CString(u"true"));
    EXPECT_EQ(Text(comment), "/* note */");
    // The value is compared with case: "TRUE" does not count as true and switches the flag back
    // off.
    comment.SetAttribute(CString(u"multiline"), CString(u"TRUE"));
    EXPECT_EQ(Text(comment), "// note ");
    UIActionLoop loop;
    loop.SetAttribute(CString(u"hasNoBody"), CString(u"true"));
    // Block type 2 stands for a loop without a body, and 0 for one that opens a block.
    EXPECT_EQ(loop.GetBlockType(), 2);
    // Attribute names are matched with case too. "HasNoBody" is not recognised, so the type stays
    // 2 until the exact name arrives two lines further down.
    loop.SetAttribute(CString(u"HasNoBody"), CString(u"false"));
    EXPECT_EQ(loop.GetBlockType(), 2);
    loop.SetAttribute(CString(u"hasNoBody"), CString(u"false"));
    EXPECT_EQ(loop.GetBlockType(), 0);
    UIActionFunction function;
    function.SetAttribute(CString(u"hasNoBody"), CString(u"true"));
    EXPECT_EQ(function.GetBlockType(), 2);
}

TEST_F(UIActionEditingTest, ValidationWritesMessagesAndParameterStates)
{
    struct Case
    {
        const char* name;
        std::function<UIAction*()> make;
        // The return value, the text and the states are kept apart because they do not follow from
        // one another. An import without a path returns true and still writes E1173, and initclip
        // 12 returns false although its parameter has state 0.
        bool valid;
        const char* error;
        std::vector<int> states;  // empty: not checked
    };
    // A text such as "URL: E1020" is the field name, a colon and the message; URL is the text of
    // field 109 in the catalogue. In the state lists 1 is also what a new parameter starts with,
    // so a 1 alone does not prove that a check ran.
    const Case cases[] = {
        // Loading and printing.
        {"new load movie", Make<UIActionLoadMovie>(), true, "", {0, 0}},
        {"load movie from an expression", Make<UIActionLoadMovie>([](auto& a) { a.m_url = ExprParam(u"u"); }), false,
         "URL: E1020", {2, 0}},
        {"load movie into a target", Make<UIActionLoadMovie>([](auto& a) { a.SetTargetType(1); }), false, "E1019",
         {0, 2}},
        {"load movie sending variables", Make<UIActionLoadMovie>([](auto& a) { a.m_method = 1; }), false, "E1019",
         {0, 0}},
        {"load variables", Make<UIActionLoadVariables>(), false, "E1019", {1, 1}},
        {"print", Make<UIActionPrint>(), false, "E1019", {1}},
        {"unload a level", Make<UIActionUnloadMovie>(), true, "", {0}},
        {"unload a target", Make<UIActionUnloadMovie>([](auto& a) { a.m_targetType = 1; }), false, "E1019", {2}},
        // Target and event blocks.
        {"tellTarget literal", Make<UIActionTellTarget>(), true, "", {0}},
        {"tellTarget expression", Make<UIActionTellTarget>([](auto& a) { a.m_target = ExprParam(u"t"); }), false,
         "Target: E1020", {2}},
        {"with", Make<UIActionWith>(), false, "E1017", {}},
        {"ifFrameLoaded number", Make<UIActionIfFrameLoaded>([](auto& a) { a.m_frame.m_value = CString(u"5"); }),
         false, "E1068", {1, 1}},
        {"ifFrameLoaded empty number", Make<UIActionIfFrameLoaded>([](auto& a) { a.m_frame.m_value = CString(); }),
         false, "E1063", {1, 1}},
        {"ifFrameLoaded label", Make<UIActionIfFrameLoaded>([](auto& a) { a.SetFrameType(1); }), true, "", {0, 1}},
        {"ifFrameLoaded expression", Make<UIActionIfFrameLoaded>([](auto& a) { a.SetFrameType(2); }), false,
         "Frame: E1020", {2, 1}},
        {"on release keeps the text", Make<UIActionOnMouseEvent>([](auto& a) { a.m_errorText = CString(u"kept"); }),
         true, "kept", {}},
        {"on keyPress", Make<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0x182; }), false, "E1019", {}},
        {"on event text", Make<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0x102; }), false, "E1059", {}},
        {"onClipEvent", Make<UIActionOnSpriteEvent>(), false, "E1017", {}},
        {"end on", Make<UIActionEndOnMouseEvent>(), true, "", {}},
        // Declarations and clip calls.
        {"var", Make<UIActionVar>(), false, "E1018", {2}},
        {"duplicateMovieClip", Make<UIActionCloneSprite>(), false, "E1019", {1, 1, 1}},
        {"removeMovieClip", Make<UIActionRemoveSprite>(), false, "E1019", {}},
        {"delete", Make<UIActionDelete>(), false, "E1017", {}},
        {"strict", Make<UIActionStrict>(), true, "", {}},
        {"include", Make<UIActionInclude>(), true, "", {}},
        // Switch and clip initialisation.
        {"switch", Make<UIActionSwitch>(), false, "E1019", {}},
        {"case", Make<UIActionCase>(), false, "E1019", {}},
        {"end switch", Make<UIActionEndSwitch>(), true, "", {}},
        {"initclip 12", Make<UIActionInitClip>([](auto& a) { a.m_order.m_value = CString(u"12"); }), false, "E1059",
         {0}},
        {"initclip 1a", Make<UIActionInitClip>([](auto& a) { a.m_order.m_value = CString(u"1a"); }), false, "E1059",
         {1}},
        {"endinitclip", Make<UIActionEndClip>(), false, "E1059", {}},
        // Method calls.
        {"invoke without object", Make<UIActionInvoke>([](auto& a) { a.m_methodString = CString(u".open(x)"); }),
         false, "E1017", {1, 0}},
        {"invoke on an object",
         Make<UIActionInvoke>([](auto& a) {
             // The method string is the same as in the row without an object. Filling the object
             // and the arguments moves the states from {1, 0} to {2, 2}, while the message stays
             // E1017.
             a.m_methodString = CString(u".open(x)");
             a.m_object.m_value = CString(u"w");
             a.m_arguments.m_value = CString(u"1");
         }),
         false, "E1017", {2, 2}},
        {"method with a name", Make<UIActionMethod>([](auto& a) { a.m_methodName.m_value = CString(u"open"); }),
         false, "E1017", {1, 0, 0}},
        {"method with a reserved name", Make<UIActionMethod>([](auto& a) { a.m_methodName.m_value = CString(u"if"); }),
         false, "E1017", {1, 1, 0}},
        {"generic call", Make<UIActionCallFunctionNoXML>([](auto& a) { a.m_function.m_value = CString(u"f"); }),
         false, "E1017", {0, 0, 0}},
        {"call of f", Make<UIActionCallXMLFunction>([](auto& a) { a.m_function.m_value = CString(u"f"); }), true, "",
         {0, 0, 0}},
        {"call of .f without object",
         Make<UIActionCallXMLFunction>([](auto& a) { a.m_function.m_value = CString(u".f"); }), false, "E1062",
         {1, 0, 0}},
        {"call of 2f", Make<UIActionCallXMLFunction>([](auto& a) { a.m_function.m_value = CString(u"2f"); }), false,
         "E1071", {0, 1, 0}},
        {"call without function", Make<UIActionCallXMLFunction>(), false, "E1070", {0, 1, 0}},
        {"call on an object",
         Make<UIActionCallXMLFunction>([](auto& a) {
             // The name .f needs something in front of its dot. Without an object that gives
             // E1062; with one the check gets past this point and reports E1061 instead.
             a.SetObject(CString(u"o"));
             a.m_function.m_value = CString(u".f");
             a.m_arguments = LiteralParam(u"s");
         }),
         false, "E1061", {2, 0, 0}},
        // Declarations of classes and packages.
        {"class without name", Make<UIActionClass>(), false, "E1167", {}},
        {"class a.b", Make<UIActionClass>([](auto& a) { a.m_name = CString(u"a.b"); }), true, "", {}},
        {"class a..b", Make<UIActionClass>([](auto& a) { a.m_name = CString(u"a..b"); }), false, "E1168", {}},
        {"class named class", Make<UIActionClass>([](auto& a) { a.m_name = CString(u"class"); }), false, "E1168", {}},
        {"class extends x y",
         Make<UIActionClass>([](auto& a) {
             // The name is valid, so the message can only come from the base class: "x y" has a
             // blank and no dot between its names.
             a.m_name = CString(u"A");
             a.m_extends = CString(u"x y");
         }),
         false, "E1170", {}},
        {"class implements a list",
         Make<UIActionClass>([](auto& a) {
             // Unlike extends, implements takes several names separated by commas, each of which
             // may be dotted.
             a.m_name = CString(u"A");
             a.m_implements = CString(u"I, J.K");
         }),
         true, "", {}},
        {"last failing check speaks",
         Make<UIActionClass>([](auto& a) {
             // Both fields are bad. The name alone would give E1168, but the check of implements
             // runs later and replaces that text with E1169.
             a.m_name = CString(u"1A");
             a.m_implements = CString(u"I;");
         }),
         false, "E1169", {}},
        {"interface without name", Make<UIActionInterface>(), false, "E1172", {}},
        {"interface bad name", Make<UIActionInterface>([](auto& a) { a.m_name = CString(u"a b"); }), false, "E1169",
         {}},
        {"interface bad base",
         Make<UIActionInterface>([](auto& a) {
             // A valid name leads the check on to the base, where 2 is not a name and gives E1171.
             a.m_name = CString(u"I");
             a.m_extends = CString(u"2");
         }),
         false, "E1171", {}},
        {"package", Make<UIActionPackageDefinition>([](auto& a) { a.m_name = CString(u"com.x"); }), true, "", {}},
        {"namespace without name", Make<UIActionNamespaceDefinition>(), false, "E1167", {}},
        {"config namespace keeps the text",
         Make<UIActionConfigNamespaceDefinition>([](auto& a) { a.m_errorText = CString(u"kept"); }), false, "kept", {}},
        {"import without path", Make<UIActionImport>(), true, "E1173", {}},
        {"import a.b", Make<UIActionImport>([](auto& a) { a.m_path.m_value = CString(u"a.b"); }), true, "", {}},
        {"import a wildcard", Make<UIActionImport>([](auto& a) { a.m_path.m_value = CString(u"a.b.*"); }), false,
         "E1174", {}},
        // Exception handling.
        {"try", Make<UIActionTry>(), false, "E1150", {}},
        {"catch", Make<UIActionCatch>([](auto& a) { a.SetVariable(CString(u"e:Error")); }), false, "E1150", {}},
        {"finally", Make<UIActionFinally>(), false, "E1150", {}},
        {"throw", Make<UIActionThrow>(), false, "E1150", {}},
        {"end catch", Make<UIActionEndCatch>([](auto& a) { a.m_errorText = CString(u"old"); }), true, "", {}},
        // The first groups have nothing to report.
        {"trace", Make<UIActionTrace>(), true, "", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<UIAction> action(c.make());
        // Validate has to run before the two checks below, which read what it leaves in the
        // statement. Its text is not cleared by every kind: an on statement keeps "kept", while an
        // end catch empties "old".
        EXPECT_EQ(action->Validate(), c.valid);
        EXPECT_EQ(U8(action->m_errorText), c.error);
        // Rows with an empty list include statements that do have parameters, such as the import
        // and throw rows, so an empty list must not be compared with the states.
        if (!c.states.empty()) {
            EXPECT_EQ(States(*action), c.states);
        }
    }
}

TEST_F(UIActionEditingTest, MarkedListingsShowParameterStates)
{
    UIActionTrace trace;
    // A new parameter has state 1, and with format 1 its value is wrapped in \x07 characters. The
    // next line asks for format 0x10 and gets the same text without marks.
    EXPECT_EQ(U8(trace.GetActionText(1)), "trace(\x07\"\"\x07);");
    EXPECT_EQ(U8(trace.GetActionText(0x10)), "trace(\"\");");
    // Validating the parameter itself brings its state to 0, and the marks disappear. Validating a
    // whole trace statement leaves the state at 1, as the validation table shows.
    trace.m_message.Validate(0);
    EXPECT_EQ(U8(trace.GetActionText(1)), "trace(\"\");");
    // The value brings mark characters of its own, \x07 in front and \x08 behind. The listing is
    // expected to have \x08 on both sides, for state 0 as well as for state 2.
    trace.m_message = ExprParam(u"\x07x\x08");
    trace.m_message.m_state = 0;
    EXPECT_EQ(U8(trace.GetActionText(1)), "trace(\x08x\x08);");
    trace.m_message.m_state = 2;
    EXPECT_EQ(U8(trace.GetActionText(1)), "trace(\x08x\x08);");

    // A failed check shows in the line of the statement.
    UIActionIfFrameLoaded loaded;
    loaded.Validate();
    // The literal is split after \x07 because a hex escape takes in all hex digits that follow:
    // "\x071" would be read as one character. The same goes for "\x07" "abc" below, since a, b and
    // c are hex digits.
    EXPECT_EQ(U8(loaded.GetActionText(1)), "ifFrameLoaded (\x07" "1\x07) {");

    // Error and warning marks by format code; nested pairs count as one.
    EXPECT_EQ(U8(trace.FormatStr(1, u"%<a%<b%>c%>|%[w%]")), "\x07" "abc\x07|\x08w\x08");
    EXPECT_EQ(U8(trace.FormatStr(0, u"%<a%<b%>c%>|%[w%]")), "abc|w");
    UIActionParam literal(u"s", 0);
    literal.m_state = 0;
    // %T takes its text from the parameter passed along. This one is a literal with state 0, so it
    // is quoted but not marked.
    EXPECT_EQ(U8(trace.FormatStr(1, u"%T", &literal)), "\"s\"");
}

TEST_F(UIActionEditingTest, EditedLinesComeBackIntoTheirFields)
{
    struct Case
    {
        const char* name;
        std::function<UIAction*()> make;
        const char16_t* line;
        // With force the line is read back in any case. Without it the line is read only if
        // UpdateFromFormattedActionTextRequired finds a need, which the second table checks
        // directly.
        bool force;
        std::function<CString(const UIAction&)> field;
        const char* expected;
    };
    // These readers cast without a check, so a row has to pair the reader with the class that its
    // recipe creates.
    auto var = [](const UIAction& a) { return static_cast<const UIActionVar&>(a).m_variables.m_value; };
    auto target = [](const UIAction& a) { return static_cast<const UIActionDelete&>(a).m_target.m_value; };
    auto object = [](const UIAction& a) { return static_cast<const UIActionWith&>(a).m_object.m_value; };
    auto condition = [](const UIAction& a) { return static_cast<const UIActionSwitch&>(a).m_condition.m_value; };
    auto label = [](const UIAction& a) { return static_cast<const UIActionCase&>(a).m_condition.m_value; };
    auto arguments = [](const UIAction& a) {
        return static_cast<const UIActionCallXMLFunction&>(a).m_arguments.m_value;
    };
    auto trace = [](const UIAction& a) { return static_cast<const UIActionTrace&>(a).m_message.m_value; };
    // Gives a function that puts the text into a parameter. Rows that expect nothing to be taken
    // start from "old", so an untouched field can be told from an emptied one.
    auto old = [](const char16_t* text) {
        return [text](UIActionParam& p) { p.m_value = CString(text); };
    };
    auto oldVar = Make<UIActionVar>([old](auto& a) { old(u"old")(a.m_variables); });
    auto call = Make<UIActionCallXMLFunction>([](auto& a) {
        a.m_function.m_value = CString(u"f");
        a.m_arguments.m_value = CString(u"old");
    });
    // Without force, a bracket beyond the statement's own makes the difference: "with (a(b)) {" is
    // taken and "with (obj) {" is not. A field that differs from the line in blanks alone keeps
    // its spelling, as x=5 does. A switch condition keeps its blanks while a case label is
    // trimmed. A call line is taken only if it still calls the stored function f.
    const Case cases[] = {
        {"private var", oldVar, u"private var x = 5;", true, var, "x = 5"},
        {"no whole word in constant", oldVar, u"var x = constant;", true, var, "x = constant"},
        {"var without semicolon", oldVar, u"var x = 5", true, var, "x = 5"},
        {"var without need", oldVar, u"var x = 5;", false, var, "old"},
        {"var with a call", oldVar, u"var x = f(5);", false, var, "x = f(5)"},
        {"var differing in blanks only", Make<UIActionVar>([](auto& a) { a.m_variables.m_value = CString(u"x=5"); }),
         u"var x = 5;", true, var, "x=5"},
        {"delete", Make<UIActionDelete>(), u"delete a.b;", true, target, "a.b"},
        {"delete without semicolon", Make<UIActionDelete>(), u"delete a.b", true, target, "a.b"},
        {"with a call", Make<UIActionWith>(), u"with (a(b)) {", false, object, "a(b)"},
        {"with without need", Make<UIActionWith>([old](auto& a) { old(u"old")(a.m_object); }), u"with (obj) {",
         false, object, "old"},
        {"with forced", Make<UIActionWith>(), u"with (obj) {", true, object, "obj"},
        {"switch keeps blanks", Make<UIActionSwitch>(), u"switch ( y ) {", true, condition, " y "},
        {"switch with a call", Make<UIActionSwitch>(), u"switch (a(b)) {", false, condition, "a(b)"},
        {"case is trimmed", Make<UIActionCase>(), u"case  x  :", true, label, "x"},
        {"call arguments", call, u"o.f(a, (b));", true, arguments, "a, (b)"},
        {"call arguments with a call", call, u"o.f(a, (b));", false, arguments, "a, (b)"},
        {"call arguments without need", call, u"o.f(a);", false, arguments, "old"},
        {"call without its function", call, u"o.g(a);", true, arguments, "old"},
        {"other statements take nothing", Make<UIActionTrace>([old](auto& a) { old(u"old")(a.m_message); }),
         u"trace(new);", true, trace, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<UIAction> action(c.make());
        // The edited line is handed over in m_formattedText, so it has to be set before the
        // update.
        action->m_formattedText = CString(c.line);
        action->UpdateFromFormattedActionText(c.force);
        EXPECT_EQ(U8(c.field(*action)), c.expected);
    }

    struct Required
    {
        const char16_t* text;
        // The search begins at this offset, which lets a statement skip its own keyword or
        // brackets.
        int start;
        bool required;
    };
    // In "f(x) = 5" offset 4 is the blank after the closing bracket, so the brackets are passed
    // and nothing is required. The start of a comment counts like a bracket. A negative offset
    // does not stop the bracket at the beginning from being found, and an empty text requires
    // nothing.
    const Required required[] = {
        {u"var x = 5;", 3, false}, {u"var x = f(5);", 3, true},  {u"f(x) = 5", 4, false},
        {u"x /* c */", 0, true},   {u"(x", -2, true},           {u"", 0, false},
    };
    for (const Required& r : required) {
        EXPECT_EQ(UIAction::UpdateFromFormattedActionTextRequired(CString(r.text), r.start), r.required)
            << U8(CString(r.text));
    }
}

TEST_F(UIActionEditingTest, ImpliedBracesFollowTheFormattedText)
{
    struct Step
    {
        int type;
        const char16_t* text;
        // Often the opposite of the expected value, so a MarkIfImpliedBrace that did nothing would
        // fail.
        int before;  // the flag before marking
    };
    struct Case
    {
        const char* name;
        std::vector<Step> list;
        int marked;  // the statement marked, after all before it were marked
        int expected;
    };
    // An end if goes by the block it closes: after "if (a)" its brace is implied, after "if (a) {"
    // it is not. With an else in between, the nearest beginning is the else and not the if. An end
    // without a matching if gets 0. Other ends look at their own text, where a written brace gives
    // 0 and an empty line gives 1.
    const Case cases[] = {
        {"end if follows an implied if", {{15, u"if (a)", 0}, {27, u"trace(1);", 0}, {18, u"", 0}}, 2, 1},
        {"end if follows a braced if", {{15, u"if (a) {", 0}, {18, u"", 1}}, 1, 0},
        {"an else comes first", {{15, u"if (a)", 0}, {16, u"else", 0}, {18, u"", 1}}, 2, 0},
        {"end if without an if", {{27, u"", 0}, {18, u"", 1}}, 1, 0},
        {"a written brace", {{21, u"}", 0}}, 0, 0},
        {"another end", {{21, u"", 0}}, 0, 1},
        {"conditional end", {{84, u"x", 0}, {85, u"", 0}}, 1, 1},
        {"else after a brace", {{16, u"} else {", 1}}, 0, 0},
        {"else on its own", {{16, u"else {", 0}}, 0, 1},
        {"beginning with a brace", {{20, u"while (x) {", 1}}, 0, 1},
        {"beginning without", {{20, u"while (x)", 0}}, 0, 1},
        {"plain statement", {{27, u"trace(1)", 1}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIActionList list;
        for (const Step& step : c.list) {
            // NewAction hands out a raw pointer that goes into the list, and DestroyActions at the
            // end of the round releases it. EXPECT_EQ does not leave the loop on a failure, so the
            // release is still reached.
            UIAction* action = UIActionFactory::GetInstance().NewAction(step.type);
            action->m_formattedText = CString(step.text);
            action->m_impliedBrace = step.before;
            list.Add(action);
        }
        // Marking runs from front to back, so an end if meets its if with the flag already brought
        // up to date.
        for (int i = 0; i < c.marked; ++i)
            list.GetAt(i)->MarkIfImpliedBrace(&list, i);
        list.GetAt(c.marked)->MarkIfImpliedBrace(&list, c.marked);
        EXPECT_EQ(list.GetAt(c.marked)->m_impliedBrace, c.expected);
        list.DestroyActions();
    }

    UIActionEndWith end;
    // An end can be selected as long as there is something to see. The implied flag with an empty
    // line hides it, and giving it the text } makes it selectable again even though nothing has
    // reset the flag.
    EXPECT_TRUE(end.IsSelectable());
    end.SetImpliedBrace();
    EXPECT_FALSE(end.IsSelectable());
    end.m_formattedText = CString(u"}");
    EXPECT_TRUE(end.IsSelectable());

    CString message(u"kept");
    // An end statement has no syntax of its own to check: even "}}" gives 0, and the message
    // passed in is left as it was.
    EXPECT_EQ(end.CheckSyntax(CString(u"}}"), 0, message, 0), 0);
    EXPECT_EQ(U8(message), "kept");
    // These are the answers of a statement that is not offered for insertion: no shortcut, tool
    // tip, description or sample text. The sample is a null pointer and not an empty string, so
    // callers have to test for it.
    EXPECT_EQ(end.GetInsertable(), 0);
    EXPECT_EQ(end.GetShortcutKey(), 0);
    EXPECT_EQ(end.GetToolTipResID(), 0);
    EXPECT_EQ(end.GetDescriptionResID(), 0);
    EXPECT_EQ(end.GetSampleText(), nullptr);
    EXPECT_FALSE(end.CommentsMisplaced());
}
