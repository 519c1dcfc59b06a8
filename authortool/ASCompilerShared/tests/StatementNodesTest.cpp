// Statement nodes: switch and case placement and iteration, the movie-clip
// method view of player statements, records written, read and written
// again byte for byte, and the older records the readers accept.
#include <gtest/gtest.h>

#include "AscTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AsSymbols.h"

namespace {

using asctest::Held;
using asctest::ReadRecord;
using asctest::RecordBytes;
using asctest::WriteRecord;

// The returned node is new, and callers pass it straight to a parent, so this file releases only
// what a getter or iterator hands back. The quote is 0 when a sample doesn't care about it; the
// round-trip samples also use ' and ", so that the stored quote takes part in the byte comparison.
AsString* Text(const char16_t* text, char16_t quote = 0)
{
    return new AsString(CString(text), quote);
}

AsNumber* Num(double value)
{
    // The node carries both the value and its spelling. %g keeps the spelling short, so 5 becomes
    // "5" and 1.5 becomes "1.5", but it stops at six significant digits; a longer sample value
    // would get a text that no longer matches it.
    CString text;
    text.Format(u"%g", value);
    return new AsNumber(value, text);
}

// An empty initializer gives a list with no entries, not a null pointer. The samples rely on that
// difference: ListOf({}) is a body that is present but empty, while nullptr is an absent slot.
AsList* ListOf(std::initializer_list<AsNode*> nodes)
{
    auto* list = new AsList;
    for (AsNode* node : nodes)
        list->Append(node);
    return list;
}

CString TextOf(AsNode* node)
{
    // A null pointer fails the cast just like a node of another class, so a missing child shows up
    // as a failed comparison against "(not a string)" and not as a crash. The node isn't released
    // here; a caller that was handed a reference still has to release it.
    auto* text = dynamic_cast<AsString*>(node);
    return text ? text->GetString() : CString(u"(not a string)");
}

// Builds a switch whose statements arrive in source order with their line numbers, then looks at
// it through the indexed children, the case iteration, the written record and the list for the
// type checker. These views order the same seven parts differently, and the test pins each order.
TEST(StatementNodes, SwitchPlacesStatementsUnderTheNearestLabel)
{
    Held<AsSwitch> sw(new AsSwitch(Text(u"v")));
    // Two statements come before any label, so no case can take them. Both are kept apart as
    // strays, and the line of the first one, 4 and not 5, is what GetFirstStrayLine reports.
    sw->AddStatement(Text(u"stray"), 4);
    sw->AddStatement(Text(u"stray2"), 5);
    sw->AddStatement(new AsCase(Num(1)), 6);
    sw->AddStatement(Text(u"one"), 7);
    // The pointers to both default labels are kept so that the lookup below can be checked by
    // identity; by content alone an empty default would be harder to tell from the other one.
    auto* firstDefault = new AsCase(nullptr);
    sw->AddStatement(firstDefault, 8);
    sw->AddStatement(Text(u"d1"), 9);
    sw->AddStatement(new AsCase(Num(2)), 10);
    sw->AddStatement(Text(u"two"), 11);
    auto* secondDefault = new AsCase(nullptr);
    sw->AddStatement(secondDefault, 12);
    // The test sets the default count itself. The value has to come back from the record as 2.
    sw->SetDefaultCount(2);
    // A null statement adds nothing: the last default stays empty in the walk below, and the
    // counts remain at four cases and two strays.
    sw->AddStatement(nullptr, 13);

    EXPECT_EQ(sw->GetFirstStrayLine(), 4u);
    EXPECT_EQ(sw->GetCaseCount(), 4);
    EXPECT_EQ(sw->GetPreCaseCount(), 2);
    // Seven is the switch value, four cases and two strays. By index the value is child 0, the
    // cases are 1 to 4 and the strays 5 and 6, so child 5 is the first stray and child 7 is past
    // the end.
    EXPECT_EQ(sw->GetNumChild(), 7);
    EXPECT_EQ(TextOf(sw->GetChild(5)), CString(u"stray"));
    EXPECT_EQ(sw->GetChild(7), nullptr);
    // GetDefaultCase hands out a reference, which is released once the comparisons are done.
    // GetChild does not, so the results of GetChild in this test are left alone.
    AsCase* defaultCase = sw->GetDefaultCase();
    EXPECT_EQ(defaultCase, secondDefault) << "the last default label";
    EXPECT_NE(defaultCase, firstDefault);
    defaultCase->Release();
    // The code generator's walk never meets the stray statements.
    std::vector<std::string> walk;
    // Iteration keeps its cursor inside the node, so it is rewound before the walk. The inner loop
    // does the same for each label, whose cursor is separate from that of the switch. Labels and
    // statements both arrive with a reference, to be released after use.
    sw->ResetCases();
    while (AsCase* label = sw->GetNextCase()) {
        walk.push_back(label->IsDefault() ? "default" : "case");
        label->ResetStatements();
        while (AsNode* statement = label->GetNextStatement()) {
            walk.push_back(TextOf(statement).ToUtf8());
            statement->Release();
        }
        label->Release();
    }
    // Labels come in source order with their own statements behind them: "one" after the first
    // case, "d1" after the first default, "two" after the second case. The final default has
    // nothing after it.
    EXPECT_EQ(walk, (std::vector<std::string>{"case", "one", "default", "d1", "case", "two", "default"}));

    // The record keeps every place and the default count; the default case
    // reads back as a node of its own, equal to the one in the list.
    const std::string bytes = WriteRecord(sw.get());
    Held<AsNode> read(ReadRecord(bytes));
    auto* back = dynamic_cast<AsSwitch*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDefaultCount(), 2);
    EXPECT_EQ(back->GetFirstStrayLine(), 4u);
    EXPECT_EQ(back->GetCaseCount(), 4);
    EXPECT_EQ(back->GetPreCaseCount(), 2);
    EXPECT_EQ(WriteRecord(back), bytes);
    AsCase* readDefault = back->GetDefaultCase();
    // Child 4 is the last of the four cases, the second default. The pointers differ because the
    // default was read as a separate node, so a change made to one after loading would not show in
    // the other; the equal records prove only that their contents match.
    EXPECT_NE(readDefault, back->GetChild(4));
    EXPECT_EQ(WriteRecord(readDefault), WriteRecord(back->GetChild(4)));
    readDefault->Release();

    // The type checker's view: value, stray statements, then the cases.
    FArray<AsNode*> children;
    // This order differs from GetChild: the strays follow the value at 1 and 2, and the cases
    // start at 3. An index taken from one view must not be used in the other.
    sw->GetChildren(children);
    ASSERT_EQ(children.GetCount(), 7);
    EXPECT_EQ(TextOf(children[1]), CString(u"stray"));
    EXPECT_EQ(children[3]->GetType(), kAsNodeCase);
    // GetChildren adds a reference for the caller to each entry, so the array has to be released
    // entry by entry.
    for (int i = 0; i < children.GetCount(); ++i)
        children[i]->Release();

    // Setting children: a case slot takes only a case.
    sw->SetChild(1, Text(u"not a case"));
    EXPECT_EQ(sw->GetChild(1), nullptr);
    sw->SetChild(99, Text(u"nowhere"));
    EXPECT_EQ(sw->GetCaseCount(), 4);
}

TEST(StatementNodes, CaseIterationStopsAtAnEmptiedEntry)
{
    Held<AsCase> label(new AsCase(Num(3)));
    label->AddStatement(Text(u"a"));
    label->AddStatement(Text(u"b"));
    label->AddStatement(Text(u"c"));
    // Child 0 is the case value, so the statements start at 1 and index 2 is "b". Setting it to
    // null leaves a gap in the middle; "c" does not move up.
    label->SetChild(2, nullptr);
    label->ResetStatements();
    AsNode* first = label->GetNextStatement();
    EXPECT_EQ(TextOf(first), CString(u"a"));
    first->Release();
    // A null from GetNextStatement can mean a gap as well as the end. The cursor still moves past
    // the gap, which is why the next call returns "c", but a loop that stops at the first null
    // never sees what follows it.
    EXPECT_EQ(label->GetNextStatement(), nullptr) << "the emptied entry";
    AsNode* third = label->GetNextStatement();
    EXPECT_EQ(TextOf(third), CString(u"c"));
    third->Release();
    EXPECT_EQ(label->GetNextStatement(), nullptr);
    // With a value and three statement slots the valid indices are 0 to 3. Both -1 and 4 answer
    // null.
    EXPECT_EQ(label->GetChild(-1), nullptr);
    EXPECT_EQ(label->GetChild(4), nullptr);

    FArray<AsNode*> children;
    label->GetChildren(children);
    // The two children are the value 3 and "a". "c" lies behind the gap and is left out, although
    // GetNextStatement can still reach it with another call.
    EXPECT_EQ(children.GetCount(), 2) << "the value and the statements up to the gap";
    for (int i = 0; i < children.GetCount(); ++i)
        children[i]->Release();

    // A switch without any label keeps every statement apart.
    Held<AsSwitch> bare(new AsSwitch(Text(u"v")));
    bare->AddStatement(Text(u"x"), 2);
    EXPECT_EQ(bare->GetCaseCount(), 0);
    EXPECT_EQ(bare->GetPreCaseCount(), 1);
    EXPECT_EQ(bare->GetDefaultCase(), nullptr);
}

// Checks how statements such as startDrag answer when seen as a method call on a movie clip:
// GetStatementType gives the function id, or -1 where there is none, and GetParameterList gives
// the arguments, or null where the call takes none.
TEST(StatementNodes, PlayerStatementsAsMovieClipMethods)
{
    // gotoAndStop(5) answers gotoAndStop's function id with the frame.
    Held<AsGoto> gotoStop(new AsGoto(AsGoto::kGotoAndStop, Num(5), nullptr));
    EXPECT_EQ(gotoStop->GetStatementType(), 0);
    {
        // The parameter list is returned with a reference of its own, so it goes into a Held. The
        // frame in it is the statement's argument, here 5.
        Held<AsList> list(gotoStop->GetParameterList());
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_EQ(dynamic_cast<AsNumber*>(list->GetElement(0))->GetValue(), 5);
    }
    // Each row gives a kind, the function id expected for it and whether a parameter list comes
    // back. The two scene kinds have no function id, and neither has 9, a kind that takes the same
    // path to -1.
    const struct {
        int kind;
        int type;
        bool list;
    } gotos[] = {{AsGoto::kGotoAndPlay, 1, true}, {AsGoto::kPrevFrame, 2, false}, {AsGoto::kNextFrame, 3, false},
                 {AsGoto::kPrevScene, -1, false}, {AsGoto::kNextScene, -1, false}, {9, -1, false}};
    for (const auto& g : gotos) {
        // The frame is null in every row, yet gotoAndPlay still returns a list. Whether there is a
        // list depends on the kind, not on whether a frame was given.
        Held<AsGoto> node(new AsGoto(g.kind, nullptr, nullptr));
        EXPECT_EQ(node->GetStatementType(), g.type) << g.kind;
        Held<AsList> list(node->GetParameterList());
        EXPECT_EQ(list.get() != nullptr, g.list) << g.kind;
    }

    // No bounds are given, so the drag is not constrained, but their four slots still count: the
    // target and four bounds make five children. The lock flag is a plain value and not a child.
    Held<AsStartDrag> locked(new AsStartDrag(Text(u"t"), true));
    EXPECT_EQ(locked->GetStatementType(), 12);
    EXPECT_FALSE(locked->IsConstrained());
    EXPECT_EQ(locked->GetNumChild(), 5);
    {
        // The target is not among the arguments, since it is the clip the method would be called
        // on. Without bounds that leaves one entry, the lock flag turned into a constant node.
        Held<AsList> list(locked->GetParameterList());
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_EQ(dynamic_cast<AsConstant*>(list->GetElement(0))->GetKind(), AsConstant::kTrue);
    }
    Held<AsStartDrag> bounded(new AsStartDrag(Text(u"t"), false, Num(0), Num(1), Num(2), Num(3)));
    EXPECT_TRUE(bounded->IsConstrained());
    {
        Held<AsList> list(bounded->GetParameterList());
        // With bounds the list has five entries, the flag first and then the four numbers in
        // constructor order, so entry 4 is the last bound, 3. The flag is written out as false,
        // not dropped, which keeps the positions fixed.
        ASSERT_EQ(list->GetCount(), 5);
        EXPECT_EQ(dynamic_cast<AsConstant*>(list->GetElement(0))->GetKind(), AsConstant::kFalse);
        EXPECT_EQ(dynamic_cast<AsNumber*>(list->GetElement(4))->GetValue(), 3);
    }
    Held<AsCloneSprite> clone(new AsCloneSprite(Text(u"t"), nullptr, Num(1)));
    EXPECT_EQ(clone->GetStatementType(), 14);
    {
        Held<AsList> list(clone->GetParameterList());
        // The missing name keeps its place as a null entry, so the list still has three. Code that
        // walks a parameter list has to expect null entries.
        ASSERT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->GetElement(1), nullptr);
    }
    Held<AsRemoveSprite> remove(new AsRemoveSprite(Text(u"t")));
    EXPECT_EQ(remove->GetStatementType(), 15);
    // A statement can have a function id and still no list: 15 here, with null for the arguments.
    // Trace below is the opposite case, a statement without any matching method, which answers -1.
    EXPECT_EQ(remove->GetParameterList(), nullptr);
    Held<AsTrace> trace(new AsTrace(Text(u"m")));
    EXPECT_EQ(trace->GetStatementType(), -1);
}

// One node of every class that a record reads back, with children.
std::vector<std::function<AsNode*()>> EveryNode()
{
    return {
        [] { return new AsOper(kAsOpConditional, Text(u"c"), Num(1), Num(2)); },
        [] { return Num(1.5); },
        [] { return new AsGroup(Num(1)); },
        [] { return Text(u"text", u'\''); },
        [] { return new AsProperty(Text(u"_root"), 7, true); },
        [] { return new AsVariable(Text(u"v"), 48); },
        [] { return new AsArrayReference(Text(u"o"), Text(u"m"), AsArrayReference::kBracket); },
        [] { return new AsSubstring(Text(u"s"), Num(1), nullptr, true); },
        [] { return new AsStringLength(Text(u"s"), true); },
        [] { return new AsCharToAscii(Text(u"s"), false); },
        [] { return new AsAsciiToChar(Num(65), true); },
        [] { return ListOf({Num(1), Text(u"two")}); },
        [] { return new AsSetVariable(Text(u"n"), Num(1), true); },
        [] { return new AsGoto(AsGoto::kGotoAndPlay, Num(3), Text(u"Scene 2")); },
        [] { return new AsSetProperty(Text(u"t"), 6, Num(50)); },
        [] { return new AsWhile(Text(u"c"), ListOf({new AsBreak})); },
        [] { return new AsDoWhile(Text(u"c"), ListOf({new AsContinue})); },
        [] { return new AsFor(Text(u"i"), Text(u"c"), nullptr, ListOf({})); },
        [] { return new AsForIn(Text(u"k"), Text(u"o"), ListOf({}), true); },
        [] { return new AsToggleQuality; },
        [] { return new AsStopSounds; },
        [] { return new AsPlay; },
        [] { return new AsStop; },
        [] { return new AsIf(Text(u"c"), new AsEmpty, nullptr, new AsComment(CString(u"c"), true)); },
        [] { return new AsStartDrag(Text(u"t"), true, Num(0), Num(0), Num(9), Num(9)); },
        [] { return new AsStopDrag; },
        [] { return new AsCloneSprite(Text(u"t"), Text(u"n"), Num(2)); },
        [] { return new AsRemoveSprite(Text(u"t")); },
        [] { return new AsTrace(Text(u"hi", u'"')); },
        [] { return new AsIfFrameLoaded(Num(5), nullptr, ListOf({new AsPlay})); },
        [] { return new AsTellTarget(Text(u"t"), ListOf({new AsStop})); },
        [] { return new AsFSCommand(Text(u"quit"), Text(u"")); },
        [] { return new AsOnMouseEvent(AsOnMouseEvent::kPress | AsOnMouseEvent::kKeyPress, 13, ListOf({})); },
        [] { return new AsGetURL(Text(u"u"), Text(u"_self"), kAsMethodGet); },
        [] { return new AsLoadMovie(Text(u"u"), Num(1), kAsMethodPost, true, true, ListOf({Num(1)})); },
        [] { return new AsUnloadMovie(Num(2), true); },
        [] { return new AsConstant(AsConstant::kUndefined); },
        [] { return new AsPrint(AsPrint::kBitmap, Num(0), AsPrint::kMax, true); },
        [] { return new AsOnClipEvent(AsOnClipEvent::kData, ListOf({})); },
        [] { return new AsComment(CString(u"note"), false); },
        [] { return new AsDelete(Text(u"x")); },
        [] {
            // The function is the fullest sample: name, parameters, body, attributes, metadata, a
            // return type known by name while its id is still unknown, and a scope with one
            // property. Its record therefore contains a scope record inside a node record.
            auto* function = new AsFunction(Text(u"f"), ListOf({Text(u"a")}), ListOf({new AsReturn(Num(1))}),
                                            new AsAttributes, ListOf({Text(u"Inspectable")}));
            function->SetReturnType(kAsTypeUnknown, CString(u"Number"));
            auto* scope = new AsScope;
            scope->AddProperty(CString(u"a"), new AsLocalVar(Text(u"a"), nullptr, nullptr, nullptr));
            function->SetScope(scope);
            return function;
        },
        [] { return new AsReturn(nullptr); },
        [] { return new AsCall(Text(u"label")); },
        [] { return new AsInclude(Text(u"x.as")); },
        [] { return new AsDeclareVars(ListOf({new AsLocalVar(Text(u"x"), Num(1), nullptr, nullptr)})); },
        [] { return new AsLocalVar(Text(u"x"), Num(1), new AsAttributes, nullptr); },
        [] { return new AsCallFunction(Text(u"f"), ListOf({Num(1)}), true); },
        [] { return new AsBreak; },
        [] { return new AsEmpty; },
        [] { return new AsWith(Text(u"o"), ListOf({})); },
        [] { return new AsContinue; },
        [] {
            // Contains a stray statement, a case with a body and an empty default, so each kind of
            // entry a switch can store is in the record.
            auto* sw = new AsSwitch(Text(u"v"));
            sw->AddStatement(Text(u"stray"), 3);
            sw->AddStatement(new AsCase(Num(1)), 4);
            sw->AddStatement(new AsBreak, 5);
            sw->AddStatement(new AsCase(nullptr), 6);
            return sw;
        },
        [] {
            auto* label = new AsCase(Num(1));
            label->AddStatement(new AsBreak);
            return label;
        },
        [] { return new AsInitClip(3); },
        [] { return new AsEndClip; },
        [] { return new AsClass(CString(u"a.B"), Text(u"a.B"), Text(u"C"), ListOf({Text(u"I")}), ListOf({}),
                                nullptr); },
        [] {
            auto* attributes = new AsAttributes;
            attributes->AddAttribute(AsAttributes::kPublic | AsAttributes::kStatic);
            return attributes;
        },
        [] { return new AsInterface(CString(u"a.I"), Text(u"a.I"), Text(u"a.J"), ListOf({})); },
        [] { return new AsTryCatch(ListOf({}), ListOf({new AsCatch(Text(u"e"), ListOf({}))}), ListOf({})); },
        [] { return new AsThrow(Text(u"e")); },
        [] { return new AsStrict; },
        [] { return new AsCatch(Text(u"e"), ListOf({})); },
        [] { return new AsFSCommand2(ListOf({Text(u"FullScreen")})); },
    };
}

// Guards the record format as a whole: a sample is written, read and written again, and both byte
// strings must be equal. That catches a field that is written but not read back even when the test
// has no getter for it.
TEST(StatementNodes, EveryNodeWrittenReadAndWrittenAgainIsTheSame)
{
    // One entry per node type id from 0 to 64. The ids index this vector directly, so a new node
    // type needs the size and the loop bound below raised together with its sample.
    std::vector<bool> seen(65, false);
    for (const auto& make : EveryNode()) {
        Held<AsNode> node(make());
        // Line, module id and position flag belong to the part common to all nodes. They get
        // values that differ from one another, so a reader that mixed them up or skipped one would
        // change the second record.
        node->SetLine(12);
        node->SetModuleId(3);
        node->SetPositionFlag(true);
        SCOPED_TRACE(node->GetType());
        seen[static_cast<size_t>(node->GetType())] = true;
        const std::string bytes = WriteRecord(node.get());
        // Starting at -1 shows that ReadRecord really set the value; 0 then means that the reader
        // used the record up exactly. Reading too little would misplace whatever follows the node
        // in a larger record.
        int rest = -1;
        Held<AsNode> read(ReadRecord(bytes, &rest));
        ASSERT_NE(read.get(), nullptr);
        EXPECT_EQ(rest, 0);
        EXPECT_EQ(read->GetType(), node->GetType());
        EXPECT_EQ(read->GetLine(), 12);
        EXPECT_EQ(WriteRecord(read.get()), bytes);
    }
    // Fails for any id without a sample, so a node class cannot be added to the range without
    // being tested. Import is the one exception.
    for (int id = 0; id < 65; ++id)
        EXPECT_TRUE(seen[static_cast<size_t>(id)] || id == kAsNodeImport) << "no sample of " << id;
}

TEST(StatementNodes, SlotsOfConstructedAndReadNodes)
{
    Held<AsIf> branch(new AsIf(Text(u"c"), new AsPlay, nullptr));
    // A constructed if has three slots even when the else part is null, whereas the one read back
    // has two because the absent else gets no slot. Code that works on both must not expect child
    // 2 to exist; the then-statement is child 1 either way.
    EXPECT_EQ(branch->GetNumChild(), 3);
    Held<AsNode> read(ReadRecord(WriteRecord(branch.get())));
    EXPECT_EQ(read->GetNumChild(), 2);
    EXPECT_EQ(read->GetChild(1)->GetType(), kAsNodePlay) << "the then-statement in both";
    EXPECT_EQ(branch->GetChild(1)->GetType(), kAsNodePlay);

    // The loop head's parts are marked.
    auto* init = Text(u"i");
    auto* step = Text(u"s");
    Held<AsFor> loop(new AsFor(init, nullptr, step, nullptr));
    EXPECT_EQ(init->GetStatementMark(), AsNode::kForInitialiser);
    EXPECT_EQ(step->GetStatementMark(), AsNode::kForIncrement);

    // The comments of an if are held, neither children nor stored.
    auto* comment = new AsComment(CString(u"why"), false);
    Held<AsIf> commented(new AsIf(Text(u"c"), new AsPlay, nullptr, nullptr, comment, nullptr));
    // A count of 1 means the if is the sole holder of the comment. Its record equals that of the
    // if above, which has the same condition and then-statement and no comment, so the comment
    // left no trace in the bytes.
    EXPECT_EQ(comment->GetReferenceCount(), 1);
    EXPECT_EQ(commented->GetConditionComment(), comment);
    EXPECT_EQ(WriteRecord(commented.get()), WriteRecord(branch.get()));
}

TEST(StatementNodes, OlderRecords)
{
    // try/catch of version 0: one catch variable and block.
    const std::string empty = RecordBytes().Child(kAsNodeEmpty).Framing().bytes;
    // Written by hand because the current writer no longer produces this version. After the
    // version byte come the try block, the catch variable, the catch block and an absent finally.
    // The temporary Held keeps the variable's node alive while its bytes are taken.
    const std::string tryZero = RecordBytes()
                                    .Child(kAsNodeTryCatch)
                                    .Framing()
                                    .Byte(0)
                                    .Raw(empty)
                                    .Raw(WriteRecord(Held<AsNode>(Text(u"e")).get()))
                                    .Raw(empty)
                                    .Absent()
                                    .bytes;
    int rest = -1;
    Held<AsNode> read(ReadRecord(tryZero, &rest));
    auto* tryCatch = dynamic_cast<AsTryCatch*>(read.get());
    ASSERT_NE(tryCatch, nullptr);
    EXPECT_EQ(rest, 0);
    // The absent finally part gets no slot, which leaves two children. The single variable and
    // block of the old layout now sit in one catch node inside a list, so later code sees the same
    // shape as for a current record.
    EXPECT_EQ(tryCatch->GetNumChild(), 2) << "the try block and the catch list";
    AsList* catches = tryCatch->GetCatchList();
    ASSERT_NE(catches, nullptr);
    ASSERT_EQ(catches->GetCount(), 1);
    auto* one = dynamic_cast<AsCatch*>(catches->GetElement(0));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(TextOf(one->GetVariable()), CString(u"e"));
    EXPECT_EQ(one->GetBlock()->GetType(), kAsNodeEmpty);
    // The variable has one holder, the catch node. If the try node also kept the reference it had
    // while reading, the count would be 2 and the node would outlive the tree.
    EXPECT_EQ(one->GetVariable()->GetReferenceCount(), 1);
    const std::string again = WriteRecord(tryCatch);
    // The version byte follows 5 bytes that introduce the child and 23 bytes of framing, so it is
    // byte 28. An old record is thus upgraded by reading and writing it, and reading the result
    // once more changes nothing further.
    EXPECT_EQ(again[5 + 23], 1) << "written as version 1";
    Held<AsNode> current(ReadRecord(again));
    EXPECT_EQ(WriteRecord(current.get()), again);

    // A call of version 0 has no cast flag.
    const std::string callZero = RecordBytes()
                                     .Child(kAsNodeCallFunction)
                                     .Framing()
                                     .Byte(0)
                                     .Int(1)
                                     .Raw(WriteRecord(Held<AsNode>(Text(u"f")).get()))
                                     .Absent()
                                     .bytes;
    Held<AsNode> call(ReadRecord(callZero, &rest));
    auto* callNode = dynamic_cast<AsCallFunction*>(call.get());
    ASSERT_NE(callNode, nullptr);
    EXPECT_EQ(rest, 0);
    EXPECT_TRUE(callNode->IsNew());
    EXPECT_FALSE(callNode->IsCast());

    // A case record that names something other than a case in a case
    // slot of a switch: the entry is dropped.
    const std::string odd = RecordBytes()
                                .Child(kAsNodeSwitch)
                                .Framing()
                                .Byte(0)
                                .Int(0)
                                .Int(0)
                                .Int(0)
                                .Int(0)
                                .Absent()
                                .Raw(empty)
                                .Int(1)
                                .Raw(empty)
                                .Int(0)
                                .bytes;
    Held<AsNode> oddSwitch(ReadRecord(odd, &rest));
    auto* sw = dynamic_cast<AsSwitch*>(oddSwitch.get());
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(rest, 0);
    EXPECT_EQ(sw->GetCaseCount(), 0);
    EXPECT_EQ(sw->GetDefaultCase(), nullptr);
}

} // namespace
