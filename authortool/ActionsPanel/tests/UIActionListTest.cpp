// The statement kinds and their factory, the archive form of lists with the
// conversion of statements too new for a document, and the source text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "ActionsPanel/UIActionRecords.h"
#include "ActionsPanel/tests/ActionListTestSupport.h"

using namespace actiontest;

namespace {

template <class T>
T* Make(UIActionList& list)
{
    T* action = new T;
    list.Add(action);
    return action;
}

UIAction* MakeKind(UIActionList& list, int type)
{
    UIAction* action = UIActionFactory::GetInstance().NewAction(type);
    list.Add(action);
    return action;
}

UIActionTrace* Trace(UIActionList& list, const char16_t* message)
{
    auto* trace = Make<UIActionTrace>(list);
    trace->m_message = UIActionParam(message, 1);
    return trace;
}

std::vector<int> Types(const UIActionList& list)
{
    std::vector<int> types;
    for (int i = 0; i < list.GetCount(); ++i)
        types.push_back(list.GetAt(i)->GetActionType());
    return types;
}

std::vector<std::string> Texts(const UIActionList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts.push_back(Text(*list.GetAt(i)));
    return texts;
}

std::vector<int> Levels(const UIActionList& list)
{
    std::vector<int> levels;
    for (int i = 0; i < list.GetCount(); ++i)
        levels.push_back(list.NestingLevel(i));
    return levels;
}

Bytes Ints(std::initializer_list<int32_t> values)
{
    return Store(0, [&](CArchive& ar) {
        for (int32_t v : values)
            ar << v;
    });
}

}  // namespace

TEST(UIActionFactoryTest, PrototypesAndKindAnswers)
{
    const bool existed = UIActionFactory::Exists();
    // A list of no statements needs no factory.
    size_t left = 99;
    UIActionList empty;
    EXPECT_EQ(Load(Ints({1, 0}), [&](CArchive& ar) { empty.Serialize(ar); }, &left), -1);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(UIActionFactory::Exists(), existed);

    UIActionFactory& factory = UIActionFactory::GetInstance();
    EXPECT_TRUE(UIActionFactory::Exists());
    EXPECT_EQ(factory.PrototypeCount(), 85);
    EXPECT_EQ(factory.GetPrototype(35), nullptr);
    EXPECT_EQ(factory.GetPrototype(86), nullptr);
    EXPECT_EQ(factory.GetPrototype(-1), nullptr);
    for (int type = 0; type < UIActionFactory::kSlots; ++type) {
        if (type == 35)
            continue;
        SCOPED_TRACE(type);
        const UIAction* prototype = factory.GetPrototype(type);
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(prototype->GetActionType(), type);
        std::unique_ptr<UIAction> made(factory.NewAction(type));
        EXPECT_EQ(made->GetActionType(), type);
        EXPECT_NE(made.get(), prototype);
        // Every kind holds its fields in lists of version 1.
        EXPECT_FALSE(made->NotSerializedInActionListVersion(1));
        // Ten and above take every kind.
        EXPECT_FALSE(made->IsActionIncompatibleWithVersion(10));
        EXPECT_EQ(made->IsActionIncompatibleWithVersion(9), type == 83);
        // Block partners answer each other.
        if (made->GetBlockType() == 0 && type != 84) {
            EXPECT_EQ(factory.GetPrototype(made->GetEndType())->GetBeginType(), type);
        }
    }
    // Case and default share a class; the default's new statement is a default.
    EXPECT_EQ(U8(factory.GetPrototype(55)->GetIdentifierString()), "case");
    EXPECT_EQ(U8(factory.GetPrototype(56)->GetIdentifierString()), "default");
    std::unique_ptr<UIAction> label(factory.NewAction(56));
    EXPECT_TRUE(static_cast<UIActionCase*>(label.get())->m_bIsDefaultCase);
    EXPECT_EQ(Text(*label), "default :");
    // The identifier map keeps the later of two kinds of one identifier.
    EXPECT_EQ(factory.Lookup(CString(u"end if"))->GetActionType(), 85);
    EXPECT_EQ(factory.Lookup(CString(u"conditional compilation"))->GetActionType(), 84);
    EXPECT_EQ(factory.Lookup(CString(u"end onClipEvent"))->GetActionType(), 14);
    // A second initialisation changes nothing.
    const UIAction* before = factory.GetPrototype(27);
    factory.Initialize();
    EXPECT_EQ(factory.GetPrototype(27), before);
    EXPECT_EQ(factory.PrototypeCount(), 85);

    struct Case
    {
        int type;
        const char* localized;
        const char* tag;
        int block;
        bool version0Fields;
        bool incompatibleAt6;
    };
    const Case cases[] = {
        {15, "if", "UIActionIf", 0, true, false},
        {84, "if", "UIActionCondComp", 0, true, false},
        {1, "play", "none", 2, false, false},
        {14, "end onClipEvent", "none", 1, false, false},
        {53, "switch", "UIActionSwitch", 0, true, false},
        {63, "try", "UIActionTry", 0, true, true},
        {66, "end catch", "UIActionEndCatch", 1, false, true},
        {77, "end package definition", "UIActionEndPackageDefinition", 1, true, false},
        {43, "end do while", "UIActionEndDoWhile", 1, true, false},
        {82, "label", "UIActionLabel", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const UIAction& p = *factory.GetPrototype(c.type);
        EXPECT_EQ(U8(p.GetLocalizedIdentifierString()), c.localized);
        EXPECT_EQ(U8(p.GetTagName()), c.tag);
        EXPECT_EQ(p.GetBlockType(), c.block);
        EXPECT_EQ(p.NotSerializedInActionListVersion(0), !c.version0Fields);
        EXPECT_EQ(p.IsActionIncompatibleWithVersion(6), c.incompatibleAt6);
    }
    // The end of a conditional compilation answers the end if's begin type.
    EXPECT_EQ(factory.GetPrototype(85)->GetBeginType(), 15);
    // A loop without a body is a plain statement; its end type stays.
    UIActionLoop loop;
    EXPECT_EQ(loop.GetBlockType(), 0);
    loop.m_noBody = true;
    EXPECT_EQ(loop.GetBlockType(), 2);
    EXPECT_EQ(loop.GetEndType(), 21);
}

TEST(UIActionListTest, ArchiveFormOfPlayAndStop)
{
    // Version 0: the records of play and stop are empty.
    size_t left = 99;
    UIActionList read;
    EXPECT_EQ(Load(Ints({0, 2, 1, 2}), [&](CArchive& ar) { read.Serialize(ar); }, &left), -1);
    EXPECT_EQ(Types(read), (std::vector<int>{1, 2}));
    EXPECT_EQ(left, 0u);

    // Written for 8 (and without a document): version 1, each record is its
    // schema and the source-text block.
    const Bytes expected = Store(0, [](CArchive& ar) {
        ar << int32_t{1} << int32_t{2};
        for (int32_t type : {1, 2})
            ar << type << int32_t{2} << CString() << CString() << CString() << int32_t{-1} << int32_t{0};
    });
    for (int version : {8, 130, 0}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(WriteList(read, version), expected);
    }
    // Written for 6 and 7: version 0 and nothing after the type ids.
    EXPECT_EQ(WriteList(read, 7), Ints({0, 2, 1, 2}));
    EXPECT_EQ(WriteList(read, 6), Ints({0, 2, 1, 2}));

    // The range form writes the chosen statements; a loading archive reads
    // nothing through it.
    const Bytes second = Store(8, [&](CArchive& ar) { EXPECT_EQ(read.Serialize(ar, 1, 1), 1); });
    EXPECT_EQ(Types(*ReadList(second)), (std::vector<int>{2}));
    EXPECT_EQ(Load(second, [&](CArchive& ar) { EXPECT_EQ(read.Serialize(ar, 0, 1), 0); }, &left), -1);
    EXPECT_EQ(left, second.size());
}

TEST(UIActionListTest, ReadingKeepsWhatCameBeforeADamagedRecord)
{
    // Statements read before a failing record stay; the failing one is not
    // added; reading appends after what the list holds.
    UIActionList list;
    Make<UIActionStop>(list);
    const Bytes bytes = Store(0, [](CArchive& ar) {
        ar << int32_t{1} << int32_t{3};
        ar << int32_t{1} << int32_t{2} << CString() << CString() << CString() << int32_t{-1} << int32_t{0};
        ar << int32_t{27} << int32_t{9} << CString(u"x");
    });
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { list.Serialize(ar); }), 3);
    EXPECT_EQ(Types(list), (std::vector<int>{2, 1}));
    // Cut short inside a record.
    UIActionList cut;
    Bytes shorter = bytes;
    shorter.resize(bytes.size() - 3);
    EXPECT_EQ(Load(shorter, [&](CArchive& ar) { cut.Serialize(ar); }), CArchiveException::endOfFile);
    EXPECT_EQ(Types(cut), (std::vector<int>{1}));
    // A count that the bytes cannot hold is refused before any statement.
    UIActionList huge;
    EXPECT_EQ(Load(Ints({1, 0x7fffffff, 1}), [&](CArchive& ar) { huge.Serialize(ar); }), 3);
    EXPECT_EQ(Load(Ints({1, -1, 1}), [&](CArchive& ar) { huge.Serialize(ar); }), 3);
    EXPECT_EQ(huge.GetCount(), 0);
    huge.DestroyActions();
    list.DestroyActions();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(UIActionListTest, WriterConvertsStatementsTooNewForTheDocument)
{
    struct Case
    {
        const char* name;
        int version;
        std::function<void(UIActionList&)> build;
        std::vector<int> types;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"exception blocks for 6", 6,
         [](UIActionList& l) {
             Trace(l, u"a");
             MakeKind(l, 63);
             Trace(l, u"b");
             MakeKind(l, 64);
             static_cast<UIActionCatch*>(MakeKind(l, 65))->m_variable.SetValue(CString(u"e"));
             Trace(l, u"c");
             MakeKind(l, 66);
         },
         {27, 28, 28, 28, 28, 28, 28},
         {"trace(a);", "//try {", "//trace(b);", "//}", "//catch (e) {", "//trace(c);", "//}"}},
        {"invoke for 5", 5,
         [](UIActionList& l) {
             auto* invoke = static_cast<UIActionInvoke*>(MakeKind(l, 59));
             invoke->m_methodString = CString(u".open(x)");
             invoke->m_object.SetValue(CString(u"w"));
             invoke->m_arguments.SetValue(CString(u"1"));
         },
         {41}, {"w.open(1);"}},
        {"switch block for 5, nested blocks too", 5,
         [](UIActionList& l) {
             static_cast<UIActionSwitch*>(MakeKind(l, 53))->m_condition.SetValue(CString(u"x"));
             static_cast<UIActionCase*>(MakeKind(l, 55))->m_condition.SetValue(CString(u"1"));
             static_cast<UIActionIf*>(MakeKind(l, 15))->SetCondition(CString(u"y"));
             MakeKind(l, 18);
             MakeKind(l, 54);
             MakeKind(l, 1);
         },
         {28, 28, 28, 28, 28, 1},
         {"//switch (x) {", "//case 1 :", "//if (y) {", "//}", "//}", "play();"}},
        {"declarations for 7", 7,
         [](UIActionList& l) {
             static_cast<UIActionPackageDefinition*>(MakeKind(l, 76))->m_name = CString(u"a.b");
             static_cast<UIActionClass*>(MakeKind(l, 71))->m_name = CString(u"C");
             MakeKind(l, 72);
             MakeKind(l, 77);
             static_cast<UIActionImport*>(MakeKind(l, 75))->m_path.SetValue(CString(u"a.b.C"));
         },
         {28, 28, 28, 28, 75},
         {"//package a.b{", "//class C {", "//}", "//}", "import a.b.C;"}},
        {"everything stays for 11", 11,
         [](UIActionList& l) {
             MakeKind(l, 63);
             MakeKind(l, 64);
             MakeKind(l, 83);
             MakeKind(l, 59);
         },
         {63, 64, 83, 59}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIActionList list;
        c.build(list);
        int cause = 0;
        auto back = ReadList(WriteList(list, c.version), &cause);
        EXPECT_EQ(cause, -1);
        EXPECT_EQ(Types(*back), c.types);
        if (!c.texts.empty()) {
            EXPECT_EQ(Texts(*back), c.texts);
        }
    }
}

TEST(UIActionListTest, EveryKindAloneReadsBackForEachVersion)
{
    // Alone in a list, each kind is written as itself or as its conversion,
    // and what is read back renders as the original (a comment of it, or an
    // evaluate of its call).
    UIActionFactory& factory = UIActionFactory::GetInstance();
    for (int version : {5, 6, 7, 8, 9, 130}) {
        for (int type = 0; type < UIActionFactory::kSlots; ++type) {
            if (type == 35)
                continue;
            SCOPED_TRACE(::testing::Message() << "version " << version << ", type " << type);
            UIActionList list;
            UIAction& action = *MakeKind(list, type);
            int cause = 0;
            auto back = ReadList(WriteList(list, version), &cause);
            ASSERT_EQ(cause, -1);
            ASSERT_EQ(back->GetCount(), 1);
            const UIAction& read = *back->GetAt(0);
            std::unique_ptr<UIAction> expected(action.IsActionIncompatibleWithVersion(version)
                                                   ? action.ConvertToCompatibleAction(version)
                                                   : factory.NewAction(type));
            EXPECT_EQ(read.GetActionType(), expected->GetActionType());
            EXPECT_EQ(Text(read), Text(*expected));
        }
    }
}

TEST(UIActionListTest, SourceTextAndLevels)
{
    {
        // if / else: 0 1 0 1 0.
        UIActionList list;
        static_cast<UIActionIf*>(MakeKind(list, 15))->SetCondition(CString(u"a"));
        Trace(list, u"x");
        MakeKind(list, 16);
        Trace(list, u"y");
        MakeKind(list, 18);
        EXPECT_EQ(Levels(list), (std::vector<int>{0, 1, 0, 1, 0}));
        EXPECT_EQ(U8(list.ToSource(0, 0)), "if (a) {\n\ttrace(x);\n} else {\n\ttrace(y);\n}");
        // A starting level indents every line.
        EXPECT_EQ(U8(list.ToSource(1, 0)), "\tif (a) {\n\t\ttrace(x);\n\t} else {\n\t\ttrace(y);\n\t}");
    }
    {
        // switch: labels one level in, their statements two.
        UIActionList list;
        static_cast<UIActionSwitch*>(MakeKind(list, 53))->m_condition.SetValue(CString(u"k"));
        static_cast<UIActionCase*>(MakeKind(list, 55))->SetCondition(CString(u" 1 "));
        Trace(list, u"one");
        MakeKind(list, 56);
        Trace(list, u"other");
        MakeKind(list, 54);
        EXPECT_EQ(Levels(list), (std::vector<int>{0, 1, 2, 1, 2, 0}));
        EXPECT_EQ(U8(list.ToSource(0, 0)),
                  "switch (k) {\n\tcase 1 :\n\t\ttrace(one);\n\tdefault :\n\t\ttrace(other);\n}");
        EXPECT_EQ(list.NestingLevel(-1), 0);
    }
    {
        // try, end try, catch, end catch, finally: the closers and the next
        // headers share lines, one blank between.
        UIActionList list;
        MakeKind(list, 63);
        Trace(list, u"a");
        MakeKind(list, 64);
        static_cast<UIActionCatch*>(MakeKind(list, 65))->m_variable.SetValue(CString(u"e:Error"));
        MakeKind(list, 66);
        MakeKind(list, 67);
        MakeKind(list, 68);
        EXPECT_EQ(U8(list.ToSource(0, 0)), "try {\n\ttrace(a);\n} catch (e:Error) {\n} finally {\n}");
    }
    {
        // Tabs stay in a set variable only; a list starting with an end
        // starts below 0 and is not indented.
        UIActionList list;
        MakeKind(list, 21);
        auto* set = Make<UIActionSetVariable>(list);
        set->m_name = UIActionParam(u"s", 0);
        set->m_value = UIActionParam(u"a\tb", 1);
        static_cast<UIActionEvaluate*>(MakeKind(list, 41))->m_expression.SetValue(CString(u"x\t= 1"));
        EXPECT_EQ(list.NestingLevel(0), -1);
        EXPECT_EQ(U8(list.ToSource(0, 0)), "}\ns = a\tb;\nx= 1;");
    }
    {
        // One statement: its text alone, no line feed and no terminating
        // character; a multiline comment loses the tabs after its breaks; a
        // label ends no line; with joining, a trailing comment stays on its
        // statement's line unless a carriage return followed the statement.
        UIActionList list;
        Trace(list, u"a");
        EXPECT_EQ(U8(list.ToSource(0, 0)), "trace(a);");
        auto* note = Make<UIActionComment>(list);
        note->m_text.SetValue(CString(u" x\n\t\ty\r\tz"));
        note->m_multiline = 1;
        static_cast<UIActionLabel*>(MakeKind(list, 82))->m_label.SetValue(CString(u"here"));
        Trace(list, u"b");
        auto* tail = Make<UIActionComment>(list);
        tail->m_text.SetValue(CString(u" end"));
        EXPECT_EQ(U8(list.ToSource(0, 0)), "trace(a);\n/* x\ny\rz*/\nhere:trace(b);\n// end");
        EXPECT_EQ(U8(list.ToSource(0, 1)), "trace(a);/* x\ny\rz*/\nhere:trace(b);// end");
        list.GetAt(0)->m_textAfter = CString(u"\r");
        EXPECT_EQ(U8(list.ToSource(0, 1)), "trace(a);\n/* x\ny\rz*/\nhere:trace(b);// end");
        const CString source = list.ToSource(0, 0);
        EXPECT_NE(source[source.GetLength() - 1], u'\0');
    }
    {
        // Text holding "<#" gives way to the formatted text; "};" and "{"
        // statements move the level like block ends and beginnings.
        UIActionList list;
        static_cast<UIActionEvaluate*>(MakeKind(list, 41))->m_expression.SetValue(CString(u"{"));
        auto* odd = Trace(list, u"<#x#>");
        odd->m_formattedText = CString(u"trace(x);");
        MakeKind(list, 61);
        EXPECT_EQ(Levels(list), (std::vector<int>{0, 1, 0}));
        EXPECT_EQ(U8(list.ToSource(0, 0)), "{\n\ttrace(x);\n};");
    }
    UIActionDiff diff;
    diff.m_buffer = std::malloc(8);
    diff.m_size = 8;
}
