// The syntax tree's node model and expression nodes: reference counts and
// links, child slots, records (framing, versions, damaged input), the node
// factory, the type passes and the movie-clip method view.
#include <gtest/gtest.h>

#include "AscTestSupport.h"

#include <string>
#include <vector>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AsSymbols.h"

namespace {

using asctest::Held;
using asctest::Hex;
using asctest::ReadRecord;
using asctest::RecordBytes;
using asctest::WriteRecord;

// Counts its destruction.
struct CountedNode : AsNode {
    // The counter is held by reference, so it must be declared before every node that counts into
    // it and outlive them all.
    explicit CountedNode(int& gone) : gone(gone) {}
    ~CountedNode() override { ++gone; }
    int GetType() const override { return kAsNodeEmpty; }
    int& gone;
};

// The one-argument constructor leaves the quote at 0, which makes a name rather than a quoted
// literal. The node comes back with count 0, so the caller has to link it into a tree or hold it.
AsString* StringNode(const char16_t* text)
{
    return new AsString(CString(text));
}

TEST(SyntaxTree, CountsStartAtZeroAndLinksHoldReferences)
{
    int gone = 0;
    // Both nodes start with count 0 and belong to nobody until something links them or adds a
    // reference.
    auto* child = new CountedNode(gone);
    auto* shared = new CountedNode(gone);
    {
        Held<AsGroup> group(new AsGroup(child));
        EXPECT_EQ(child->GetReferenceCount(), 1) << "the parent's";
        // This reference is the test's own. With the definition and original links it makes 3, and
        // it keeps the node alive after the group is gone, so that its count can still be read.
        shared->AddRef();
        group->SetDefinition(shared);
        group->SetOriginal(shared);
        EXPECT_EQ(shared->GetReferenceCount(), 3);
        // The current link again changes nothing.
        group->SetDefinition(shared);
        group->SetOriginal(shared);
        // The sharpest of the three repeats: the group holds the child's only reference, so a
        // setter that released the old link before adding the new one would destroy the child
        // here.
        group->SetChild(0, child);
        EXPECT_EQ(shared->GetReferenceCount(), 3);
        EXPECT_EQ(child->GetReferenceCount(), 1);
        // Outside the slots: nothing, and no node.
        group->SetChild(1, shared);
        // A refused index must not take a reference either, which is why the count is compared
        // with 3 again below.
        group->SetChild(-1, shared);
        EXPECT_EQ(group->GetChild(1), nullptr);
        EXPECT_EQ(group->GetChild(-1), nullptr);
        EXPECT_EQ(shared->GetReferenceCount(), 3);
    }
    EXPECT_EQ(gone, 1) << "the child went with its parent; the shared node is held";
    // The dying group gave back two links, 3 - 2 = 1, and left the test's reference alone.
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    shared->Release();
    EXPECT_EQ(gone, 2);

    // A list on the stack is never counted, so no release can try to delete it. SetChild past the
    // end is ignored and does not grow the list.
    AsList list;
    EXPECT_EQ(list.GetElement(0), nullptr);
    EXPECT_EQ(list.GetChild(5), nullptr);
    list.SetChild(3, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(SyntaxTree, ConstructedNodesHaveEverySlotReadNodesThePresentOnes)
{
    // Negation has one operand. The two null operands still take up slots, so the constructed node
    // reports 3 children.
    Held<AsOper> negate(new AsOper(kAsOpNegate, new AsNumber(2, CString(u"2")), nullptr, nullptr));
    EXPECT_EQ(negate->GetNumChild(), 3);
    EXPECT_EQ(negate->GetChild(1), nullptr);
    EXPECT_EQ(negate->GetChild(2), nullptr);
    Held<AsNode> read(ReadRecord(WriteRecord(negate.get())));
    ASSERT_NE(read.get(), nullptr);
    // After reading, the child count covers just the operand that was in the record. Code that
    // walks an operator must therefore ask for a slot and accept null, not rely on three being
    // there.
    EXPECT_EQ(read->GetNumChild(), 1);
    EXPECT_EQ(read->GetChild(0)->GetType(), kAsNodeNumber);
    EXPECT_EQ(dynamic_cast<AsOper*>(read.get())->GetOperator(), kAsOpNegate);
    // The three-slot node and the one-slot node give the same bytes, so the difference in shape
    // never reaches a record and repeated saving is stable.
    EXPECT_EQ(WriteRecord(read.get()), WriteRecord(negate.get())) << "absent children write as absent";

    // A list keeps an empty entry; its record drops it.
    Held<AsList> list(new AsList);
    list->Append(StringNode(u"a"));
    list->Append(nullptr);
    list->Append(StringNode(u"b"));
    EXPECT_EQ(list->GetCount(), 3);
    Held<AsNode> back(ReadRecord(WriteRecord(list.get())));
    // The entries a, null, b come back as a, b, so b moves from index 2 to index 1. An index into
    // a list does not survive a round trip if there are empty entries before it.
    ASSERT_EQ(back->GetNumChild(), 2);
    EXPECT_EQ(dynamic_cast<AsString*>(back->GetChild(1))->GetString(), CString(u"b"));
    // Positions outside the list are clamped: 99 appends and -4 inserts at the front. The list
    // becomes start, a, null, b, end, which puts the last entry at index 4.
    list->InsertChild(99, StringNode(u"end"));
    list->InsertChild(-4, StringNode(u"start"));
    EXPECT_EQ(dynamic_cast<AsString*>(list->GetElement(0))->GetString(), CString(u"start"));
    EXPECT_EQ(dynamic_cast<AsString*>(list->GetElement(4))->GetString(), CString(u"end"));
}

TEST(SyntaxTree, TheFramingAndAStringRecordByteForByte)
{
    Held<AsString> literal(new AsString(CString(u"hi"), u'"'));
    literal->SetLine(3);
    literal->SetPositionFlag(true);
    literal->SetStatementMark(AsNode::kStatement);
    const std::string bytes = WriteRecord(literal.get());
    // Integers are little-endian, and a text is its length followed by 16-bit units. The length
    // includes the terminating zero: "String" has 07 and "hi" has 03. The quote is stored as a
    // text of its own behind a presence byte, here length 02 with the unit 22.
    EXPECT_EQ(Hex(bytes), "01 03 00 00 00 "                       // present, AsString
                          "01 03 00 00 00 01 00 00 00 00 00 00 00 03 00 00 00 "  // framing
                          "07 00 00 00 53 00 74 00 72 00 69 00 6E 00 67 00 00 00 "  // "String"
                          "00 03 00 00 00 68 00 69 00 00 00 01 00 00 00 00 "   // version, "hi", no narrow text
                          "01 02 00 00 00 22 00 00 00");                      // quoted by '"'
    Held<AsNode> read(ReadRecord(bytes));
    auto* text = dynamic_cast<AsString*>(read.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetQuote(), u'"');
    EXPECT_EQ(text->GetLine(), 3);
    EXPECT_TRUE(text->HasPosition());
    EXPECT_EQ(text->GetStatementMark(), AsNode::kStatement);
    EXPECT_EQ(text->GetTypeName(), CString(u"String"));
    EXPECT_EQ(text->GetTypeId(), kAsTypeUnknown) << "ids wait for LoadTypeIDs";

    // A name (quote 0) writes presence byte 0 and reads back with quote 0.
    Held<AsString> name(StringNode(u"n"));
    const std::string nameBytes = WriteRecord(name.get());
    // The quote is the last thing in a string record, so without one the final byte is its
    // presence byte.
    EXPECT_EQ(Hex(nameBytes.substr(nameBytes.size() - 1)), "00");
    Held<AsNode> nameBack(ReadRecord(nameBytes));
    EXPECT_EQ(dynamic_cast<AsString*>(nameBack.get())->GetQuote(), 0);

    // Any nonzero position word reads as 1.
    const std::string flagged = RecordBytes().Child(kAsNodeEmpty).Byte(1).Int(0).Int(7).Int(0).Int(0).Text(u"").bytes;
    Held<AsNode> empty(ReadRecord(flagged));
    EXPECT_TRUE(empty->HasPosition());
}

TEST(SyntaxTree, AVersionZeroFramingCarriesTheDefinition)
{
    // The second argument of Framing is the version. With version 0, the record of the definition
    // follows the framing directly, and here it is a complete string node with its own framing.
    const std::string bytes = RecordBytes()
                                  .Child(kAsNodeEmpty)
                                  .Framing(u"", 0)
                                  .Child(kAsNodeString)
                                  .Framing(u"String")
                                  .Byte(0)
                                  .Text(u"declared")
                                  .Narrow("")
                                  .Byte(0)
                                  .bytes;
    // Starting at -1 keeps an untouched variable from passing as the expected 0, which shows that
    // the reader consumed the definition too.
    int rest = -1;
    Held<AsNode> node(ReadRecord(bytes, &rest));
    ASSERT_NE(node.get(), nullptr);
    EXPECT_EQ(rest, 0);
    auto* definition = dynamic_cast<AsString*>(node->GetDefinition());
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetString(), CString(u"declared"));
    // The single reference is the node's definition link; the reader has kept none for itself.
    EXPECT_EQ(definition->GetReferenceCount(), 1);
    EXPECT_EQ(node->GetNumChild(), 0) << "the definition is no child";
    // Written again it is version 1, without the definition.
    EXPECT_EQ(WriteRecord(node.get()), RecordBytes().Child(kAsNodeEmpty).Framing().bytes);
}

TEST(SyntaxTree, DamagedRecordsAreRefusedWhole)
{
    // Each record is sound up to one fault, so a refusal can be traced to that fault. The first
    // two put it inside a group whose own framing is fine.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an import child", RecordBytes().Child(kAsNodeGroup).Framing().Byte(0).Child(kAsNodeImport).bytes},
        {"a type id above 64", RecordBytes().Child(kAsNodeGroup).Framing().Byte(0).Child(65).bytes},
        {"a negative type id", RecordBytes().Child(-1).bytes},
        {"a count beyond the bytes", RecordBytes().Child(kAsNodeList).Framing().Byte(0).Int(1000000).bytes},
        {"a negative count", RecordBytes().Child(kAsNodeList).Framing().Byte(0).Int(-1).bytes},
        {"cut in the framing", RecordBytes().Child(kAsNodeEmpty).Byte(1).Int(0).bytes},
        {"a text longer than the bytes", RecordBytes().Child(kAsNodeEmpty).Byte(1).Int(0).Int(0).Int(0).Int(0).Int(99).bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is null even where the outer group could be read: a bad child fails the whole
        // read instead of leaving a partial tree.
        EXPECT_EQ(ReadRecord(c.bytes), nullptr);
    }
    // 62 lies inside the range 0 to 64 and is the import id that the loop below skips; the others
    // lie outside the range.
    for (int id : {62, 65, -1, 1000})
        EXPECT_EQ(GetNewNode(id), nullptr) << id;
    for (int id = 0; id <= 64; ++id) {
        if (id == kAsNodeImport)
            continue;
        Held<AsNode> node(GetNewNode(id));
        EXPECT_EQ(node->GetType(), id);
        // Held adds the one reference seen here.
        EXPECT_EQ(node->GetReferenceCount(), 1) << "made with count 0";
        // Switch and case nodes have one slot from the start, even before anything is read into
        // them. Every other type begins with no children.
        EXPECT_EQ(node->GetNumChild(), id == kAsNodeSwitch || id == kAsNodeCase ? 1 : 0);
        EXPECT_EQ(node->GetTypeId(), kAsTypeUnknown);
        EXPECT_EQ(node->IsFunction(), id == kAsNodeFunction);
    }
}

// Nested groups `depth` deep around a number.
AsNode* Nest(int depth)
{
    // The number sits at the bottom and each pass wraps one more group around it, so depth d gives
    // d + 1 nodes. The outermost group is returned with count 0.
    AsNode* node = new AsNumber(1, CString(u"1"));
    for (int i = 0; i < depth; ++i)
        node = new AsGroup(node);
    return node;
}

TEST(SyntaxTree, NestingIsBoundedInRecordsAndUnboundedInWalks)
{
    {
        // With the number inside, this is exactly kMaxNesting nodes, the deepest tree that may be
        // written and read.
        Held<AsNode> fits(Nest(AscArchive::kMaxNesting - 1));
        Held<AsNode> back(ReadRecord(WriteRecord(fits.get())));
        EXPECT_NE(back.get(), nullptr);
    }
    // One group more than the tree that fits, so kMaxNesting + 1 nodes.
    Held<AsNode> deep(Nest(AscArchive::kMaxNesting));
    {
        // The archive is used directly because the test needs its failure state, not the bytes.
        AscArchive out(AscArchive::store);
        AsNode* node = deep.get();
        AsNode::SerializeChild(out, &node);
        EXPECT_TRUE(out.Failed()) << "too deep to write";
    }
    // Read: a hand-made record one level too deep.
    RecordBytes tooDeep;
    // The loop includes its upper bound, so it opens kMaxNesting + 1 groups. Each header is
    // followed at once by its child, and no closing bytes are needed.
    for (int i = 0; i <= AscArchive::kMaxNesting; ++i)
        tooDeep.Child(kAsNodeGroup).Framing().Byte(0);
    // The innermost group gets an absent child, which completes the record and leaves the depth as
    // its only fault.
    tooDeep.Absent();
    EXPECT_EQ(ReadRecord(tooDeep.bytes), nullptr);

    // A hundred thousand levels: the walks and the destruction need no deep stack.
    AsTypeTable types;
    Held<AsNode> huge(Nest(100000));
    // The order matters for the last check: this pass turns the name Number into an id, and the
    // next one goes from ids back to names.
    huge->LoadTypeIDs(&types, nullptr, nullptr);
    huge->StoreTypeNamesAS(&types);
    huge->FreeDefinitions();
    AsNode* innermost = huge.get();
    // The test descends with a loop for the same reason: recursion over 100000 levels could
    // exhaust the stack.
    while (innermost->GetNumChild() > 0)
        innermost = innermost->GetChild(0);
    EXPECT_EQ(innermost->GetTypeId(), kAsTypeNumber) << "the name Number gave its id";
}

TEST(SyntaxTree, TypePassesBetweenIdsAndNames)
{
    AsTypeTable types;
    const int point = types.RegisterType(CString(u"geom.Point"));
    Held<AsList> list(new AsList);
    auto* known = new AsVariable(StringNode(u"p"), AsVariable::kPlain);
    // The id is given without a name, so the name checked below can only have come from the table.
    known->SetType(point, CString());
    auto* unknown = new AsVariable(StringNode(u"q"), AsVariable::kPlain);
    list->Append(known);
    list->Append(unknown);
    list->Append(known);  // reachable twice
    list->StoreTypeNamesAS(&types);
    EXPECT_EQ(known->GetTypeName(), CString(u"geom.Point"));
    EXPECT_TRUE(unknown->GetTypeName().IsEmpty()) << "id 1 keeps its name";

    Held<AsNode> read(ReadRecord(WriteRecord(list.get())));
    ASSERT_EQ(read->GetNumChild(), 3);
    EXPECT_EQ(read->GetChild(0)->GetTypeId(), kAsTypeUnknown);
    AsTypeTable other;
    // Registering another class first moves geom.Point to a later place in this table than in the
    // first one. A match with otherPoint then shows that the id was looked up by name and not
    // carried over.
    other.RegisterType(CString(u"x.Y"));
    const int otherPoint = other.RegisterType(CString(u"geom.Point"));
    read->LoadTypeIDs(&other, nullptr, nullptr);
    EXPECT_EQ(read->GetChild(0)->GetTypeId(), otherPoint);
    EXPECT_EQ(read->GetChild(0)->GetPassFlags(), 0u) << "cleared after the walk";
    AsTypeTable empty;
    // A name the table does not know resets the id to unknown; the id found in the previous pass
    // must not linger, as it belongs to another table.
    read->LoadTypeIDs(&empty, nullptr, nullptr);
    EXPECT_EQ(read->GetChild(0)->GetTypeId(), kAsTypeUnknown);

    // A simple name resolves through the import table.
    Held<AsNode> simple(StringNode(u"s"));
    simple->SetType(kAsTypeUnknown, CString(u"Point"));
    AsImportTable imports;
    imports.InsertFullName(CString(u"geom.Point"));
    // The import table turns Point into geom.Point for the lookup, while the node keeps the short
    // name it was written with.
    simple->LoadTypeIDs(&other, nullptr, &imports);
    EXPECT_EQ(simple->GetTypeId(), otherPoint);
    EXPECT_EQ(simple->GetTypeName(), CString(u"Point"));
    // Built-in ids are kept.
    Held<AsNode> number(new AsNumber(1, CString(u"1")));
    // The name deliberately contradicts the id. The table does know geom.Point, so a lookup would
    // change the id; it stays Number because built-in ids are not looked up again.
    number->SetType(kAsTypeNumber, CString(u"geom.Point"));
    number->LoadTypeIDs(&other, nullptr, nullptr);
    EXPECT_EQ(number->GetTypeId(), kAsTypeNumber);

    // A cycle ends the walk.
    Held<AsList> cycle(new AsList);
    // The list now holds a reference to itself, which makes its count 2 with the one from Held.
    cycle->Append(cycle.get());
    cycle->LoadTypeIDs(&types, nullptr, nullptr);
    cycle->FreeDefinitions();
    // Emptying the slot drops the list's reference to itself. Without this the count could never
    // reach 0 and the list would leak.
    cycle->SetChild(0, nullptr);
    EXPECT_EQ(cycle->GetReferenceCount(), 1);
}

TEST(SyntaxTree, FreeDefinitionsDropsEveryLinkOfTheTree)
{
    int gone = 0;
    // The two definition links below are its only references, so it is destroyed exactly when both
    // have been dropped.
    auto* declaration = new CountedNode(gone);
    Held<AsList> tree(new AsList);
    auto* use = new AsVariable(StringNode(u"x"), AsVariable::kPlain);
    // The variable sits two levels below the root, so the pass has to descend as well as clear the
    // root's own link.
    tree->Append(new AsGroup(use));
    use->SetDefinition(declaration);
    tree->SetDefinition(declaration);
    tree->FreeDefinitions();
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(use->GetDefinition(), nullptr);
}

TEST(SyntaxTree, OperatorTypes)
{
    const int n = kAsTypeNumber;
    const int s = kAsTypeString;
    const int b = kAsTypeBoolean;
    const int u = kAsTypeUnknown;
    const struct {
        int op;
        // For all three operands, kAsTypeUnknown means that the operand is missing.
        int left;
        int right;
        int third;
        // The type expected after the check. 42 marks the rows whose operator is not handled and
        // whose earlier type must therefore stay.
        int type;
    } cases[] = {
        {kAsOpAdd, s, n, u, s},          {kAsOpAdd, n, s, u, s},          {kAsOpAdd, n, n, u, n},
        {kAsOpAdd, b, n, u, u},          {kAsOpAddAssign, n, s, u, s},    {kAsOpInternal1, n, n, u, n},
        {kAsOpSubtract, s, s, u, n},     {kAsOpNegate, s, u, u, n},       {kAsOpLess, n, n, u, b},
        {kAsOpLogicalAnd, s, s, u, s},   {kAsOpLogicalOr, s, n, u, u},    {kAsOpToString, n, u, u, s},
        {kAsOpStringAdd, n, n, u, s},    {kAsOpConditional, b, s, s, s},  {kAsOpConditional, b, s, n, u},
        {kAsOpAssign, n, s, u, s},       {kAsOpComma, s, b, u, b},        {kAsOpArrayLiteral, u, u, u, 10},
        {kAsOpObjectLiteral, u, u, u, 9}, {kAsOpTypeof, n, u, u, s},      {kAsOpVoid, n, u, u, 3},
        {kAsOpInstanceof, u, u, u, b},   {kAsOpShiftRightUnsigned, s, s, u, n}, {kAsOpGetTimer, u, u, u, n},
        {kAsOpInternal71, n, n, u, 42},  {72, n, n, u, 42},               {-3, n, n, u, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // Builds an operand with nothing but a type id, so a row tests the operator's rule alone
        // and not how real operands get their types.
        auto operand = [](int type) -> AsNode* {
            if (type == kAsTypeUnknown)
                return nullptr;
            auto* node = new AsEmpty;
            node->SetTypeId(type);
            return node;
        };
        Held<AsOper> oper(new AsOper(c.op, operand(c.left), operand(c.right), operand(c.third)));
        // A value that no handled row expects, so a type that was computed can be told from one
        // that was left alone.
        oper->SetTypeId(42);
        oper->Typecheck();
        EXPECT_EQ(oper->GetTypeId(), c.type);
    }
    Held<AsGroup> group(new AsGroup(new AsNumber(1, CString(u"1"))));
    // The id is set by hand because construction gives a number only its type name. The group then
    // takes over the type of its inner node.
    group->GetInner()->SetTypeId(kAsTypeNumber);
    group->Typecheck();
    EXPECT_EQ(group->GetTypeId(), kAsTypeNumber);
}

TEST(SyntaxTree, TypeNamesOfConstructedNodes)
{
    const struct {
        const char* what;
        // The nodes are made with count 0 while the table is built; Held in the loop takes each
        // one and destroys it at the end of its pass.
        AsNode* node;
        const char* typeName;
    } cases[] = {
        {"number", new AsNumber(1, CString(u"1")), "Number"},
        {"string", StringNode(u"x"), "String"},
        {"true", new AsConstant(AsConstant::kTrue), "Boolean"},
        {"newline", new AsConstant(AsConstant::kNewline), "String"},
        {"null", new AsConstant(AsConstant::kNull), ""},
        {"_visible", new AsProperty(nullptr, 7, false), "Boolean"},
        {"_x", new AsProperty(nullptr, 0, false), "Number"},
        {"_name", new AsProperty(nullptr, 13, false), "String"},
        {"property 22", new AsProperty(nullptr, 22, true), ""},
        {"substring", new AsSubstring(nullptr, nullptr, nullptr, false), "String"},
        {"length", new AsStringLength(nullptr, true), "Number"},
        {"ord", new AsCharToAscii(nullptr, false), "Number"},
        {"chr", new AsAsciiToChar(nullptr, false), ""},
        {"delete", new AsDelete(nullptr), "Boolean"},
        {"function", new AsFunction(nullptr, nullptr, nullptr, nullptr, nullptr), "Function"},
        {"group", new AsGroup(nullptr), ""},
    };
    for (const auto& c : cases) {
        Held<AsNode> node(c.node);
        EXPECT_EQ(node->GetTypeName().ToUtf8(), c.typeName) << c.what;
        // Construction sets at most the name. The id stays unknown until LoadTypeIDs has looked
        // the name up in a table.
        EXPECT_EQ(node->GetTypeId(), kAsTypeUnknown) << c.what;
    }
    Held<AsString> text(new AsString(CString(u"abc")));
    // This first call is needed: it creates the narrow form that the new text must then
    // invalidate. Otherwise the second call would still answer "abc".
    EXPECT_EQ(text->GetStringA(), "abc");
    text->SetString(CString(u"de"));
    EXPECT_EQ(text->GetStringA(), "de") << "a new text forgets the old form";
}

TEST(SyntaxTree, MovieClipMethodsOfExpressionStatements)
{
    {
        Held<AsGetURL> bare(new AsGetURL(nullptr, nullptr, kAsMethodNone));
        EXPECT_EQ(bare->GetStatementType(), 25);
        // getURL builds a new list for each request, so the caller has to hold it. A missing URL
        // still gives one entry, which is null.
        Held<AsList> list(bare->GetParameterList());
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_EQ(list->GetElement(0), nullptr);
    }
    {
        Held<AsGetURL> post(new AsGetURL(StringNode(u"u"), StringNode(u"_blank"), kAsMethodPost));
        Held<AsList> list(post->GetParameterList());
        ASSERT_EQ(list->GetCount(), 3);
        // The method is passed as a plain variable whose name is POST with quote 0, not as a
        // quoted string literal.
        auto* method = dynamic_cast<AsVariable*>(list->GetElement(2));
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(method->GetKind(), AsVariable::kPlain);
        auto* name = dynamic_cast<AsString*>(method->GetName());
        EXPECT_EQ(name->GetString(), CString(u"POST"));
        EXPECT_EQ(name->GetQuote(), 0);
        // One reference is the node's and one the list's, so the count is 2 only while the list is
        // held.
        EXPECT_EQ(post->GetURL()->GetReferenceCount(), 2) << "the list holds its entries";
    }
    const struct {
        AsNode* node;
        // -1 stands for a node that has no movie-clip method form. The same class can go either
        // way depending on its flags, as the loadMovie and unloadMovie rows show.
        int type;
    } statements[] = {
        {new AsLoadMovie(nullptr, nullptr, 0, false, false, nullptr), 26},
        {new AsLoadMovie(nullptr, nullptr, 0, true, false, nullptr), 28},
        {new AsLoadMovie(nullptr, nullptr, 0, true, true, nullptr), -1},
        {new AsUnloadMovie(nullptr, false), 30},
        {new AsUnloadMovie(nullptr, true), -1},
        {new AsPlay, 8},
        {new AsStop, 9},
        {new AsStopDrag, 13},
        {new AsStopSounds, -1},
        {new AsOper(kAsOpAdd, nullptr, nullptr, nullptr), -1},
    };
    for (const auto& s : statements) {
        Held<AsNode> node(s.node);
        EXPECT_EQ(node->GetStatementType(), s.type) << node->GetType();
        // Reads as an implication: any node other than a getURL must have no parameter list. None
        // of these rows was given arguments.
        EXPECT_EQ(node->GetType() == kAsNodeGetURL || node->GetParameterList() == nullptr, true);
    }
    auto* arguments = new AsList;
    Held<AsLoadMovie> load(new AsLoadMovie(StringNode(u"u"), nullptr, 0, false, false, arguments));
    // Unlike getURL, loadMovie hands out the very list it owns. A caller that wants to keep it
    // beyond the node must add a reference.
    EXPECT_EQ(load->GetParameterList(), arguments);
    EXPECT_EQ(arguments->GetReferenceCount(), 1) << "no reference for the caller";
}

TEST(SyntaxTree, OlderRecordsOfExpressionNodes)
{
    // loadMovie of version 0 has no arguments.
    const std::string bytes = RecordBytes()
                                  .Child(kAsNodeLoadMovie)
                                  .Framing()
                                  .Byte(0)
                                  .Int(kAsMethodGet)
                                  .Int(0)
                                  .Int(5)
                                  .Child(kAsNodeString)
                                  .Framing(u"String")
                                  .Byte(0)
                                  .Text(u"a.swf")
                                  .Narrow("")
                                  .Byte(0)
                                  .Absent()
                                  .bytes;
    int rest = -1;
    Held<AsNode> node(ReadRecord(bytes, &rest));
    auto* load = dynamic_cast<AsLoadMovie*>(node.get());
    ASSERT_NE(load, nullptr);
    // No bytes are left over, so the reader did not look for the arguments that version 0 lacks.
    EXPECT_EQ(rest, 0);
    EXPECT_EQ(load->GetArguments(), nullptr);
    EXPECT_TRUE(load->IsNumbered()) << "a nonzero flag word";
    EXPECT_EQ(load->GetMethod(), kAsMethodGet);
    // Only the URL is present; the absent second child leaves no slot behind.
    EXPECT_EQ(load->GetNumChild(), 1);
}

} // namespace
