// Tree links, ownership, owner queries and walks of CPicObj.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ObjectStore/PicObjVector.h"
#include "TestDocument.h"
#include "mivrel/Collections.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace {

// Checks the object tree with small named probe nodes, whose order under a parent is compared as a
// string of names. A parent owns its children, so nodes made with new are deleted by a test only
// when it detaches them or is testing deletion itself. The first test runs a table of insertions;
// the later ones cover removal, owner lookups through a small document, walks that ask every child
// or stop early, the pointer vector and the class records.
struct AddStep
{
    const char* name;
    // As the table below uses them, 0 appends, 1 puts the child in front, 2 puts it after the
    // sibling and 3 before it.
    int position;
    const char* sibling;  // name of an earlier child, or null
};

struct AddCase
{
    const char* label;
    std::vector<AddStep> steps;
    // Child names from first to last, with one space between them.
    const char* order;
};

// Found by GoogleTest through argument-dependent lookup; without it a failure would print the
// struct as raw bytes.
void PrintTo(const AddCase& c, std::ostream* os)
{
    *os << c.label;
}

class AddChildOrder : public ::testing::TestWithParam<AddCase>
{
};

TEST_P(AddChildOrder, GivesTheOrderAndLinks)
{
    const AddCase& c = GetParam();
    Probe parent("parent", nullptr, false);
    std::map<std::string, Probe*> made;
    for (const AddStep& step : c.steps) {
        auto* child = new Probe(step.name, nullptr, false);
        // Names must be unique within a case, since a later step finds its sibling by name; at()
        // throws if that sibling was not added before.
        made[step.name] = child;
        parent.AddChild(child, step.position, step.sibling ? made.at(step.sibling) : nullptr);
    }
    EXPECT_EQ(ChildOrder(&parent), c.order);
}

// In AllFour, A is appended, B goes in front (B A), C goes after B (B C A) and D before B, which
// gives D B C A. The label becomes part of the test name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Positions, AddChildOrder,
    ::testing::Values(
        AddCase{"FirstIntoEmpty", {{"A", CPicObj::kFirst, nullptr}}, "A"},
        AddCase{"LastIntoEmpty", {{"A", CPicObj::kLast, nullptr}}, "A"},
        AddCase{"AfterTheLast", {{"A", 0, nullptr}, {"B", 0, nullptr}, {"C", 2, "B"}}, "A B C"},
        AddCase{"AfterInTheMiddle", {{"A", 0, nullptr}, {"B", 0, nullptr}, {"C", 2, "A"}}, "A C B"},
        AddCase{"BeforeTheFirst", {{"A", 0, nullptr}, {"B", 3, "A"}}, "B A"},
        AddCase{"BeforeInTheMiddle", {{"A", 0, nullptr}, {"B", 0, nullptr}, {"C", 3, "B"}}, "A C B"},
        AddCase{"FirstOfMany", {{"A", 0, nullptr}, {"B", 0, nullptr}, {"C", 1, nullptr}}, "C A B"},
        AddCase{"AllFour", {{"A", 0, nullptr}, {"B", 1, nullptr}, {"C", 2, "B"}, {"D", 3, "B"}}, "D B C A"}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return info.param.label; });

TEST(TreeTest, DeletingANodeDeletesItsDescendantsAndRelinksItsSiblings)
{
    // Each probe given this counter adds one to it when it is destroyed.
    int deletions = 0;
    Probe parent("parent", nullptr, false);
    auto* a = new Probe("A", &deletions, false);
    auto* b = new Probe("B", &deletions, false);
    auto* c = new Probe("C", &deletions, false);
    parent.AddChild(a);
    parent.AddChild(b);
    parent.AddChild(c);
    auto* inner = new Probe("inner", &deletions, false);
    b->AddChild(inner);
    inner->AddChild(new Probe("deep", &deletions, false));

    int unlinked = 0;
    struct Counter : orrin::messaging::Listener<const CPicObj::UnlinkPicObjMessage&>
    {
        int* count;
        void ListenToMessage(const CPicObj::UnlinkPicObjMessage&) override { ++*count; }
    } counter;
    counter.count = &unlinked;
    // Listens to B alone, so the count of 1 below says nothing of the nodes beneath it.
    counter.ListenTo(b->GetUnlinkBroadcaster());

    delete b;
    // B, inner and deep: deleting a node takes its whole subtree along.
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(unlinked, 1);
    EXPECT_EQ(ChildOrder(&parent), "A C");

    delete a;  // the first child
    EXPECT_EQ(ChildOrder(&parent), "C");
    delete c;  // the only child
    EXPECT_EQ(ChildOrder(&parent), "");
    // The three from B's subtree, then A and C.
    EXPECT_EQ(deletions, 5);
}

TEST(TreeTest, OrphanDetachesFromAnyPlace)
{
    Probe parent("parent", nullptr, false);
    Probe* p[3];
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        p[i] = new Probe(names[i], nullptr, false);
        parent.AddChild(p[i]);
    }
    // Takes the middle child, then the first, then the only one left, so each case of relinking is
    // met once.
    p[1]->Orphan();
    EXPECT_TRUE(IsDetached(p[1]));
    EXPECT_EQ(ChildOrder(&parent), "A C");
    p[0]->Orphan();
    EXPECT_EQ(ChildOrder(&parent), "C");
    p[2]->Orphan();
    EXPECT_EQ(ChildOrder(&parent), "");
    p[2]->Orphan();  // detached already: nothing
    EXPECT_TRUE(IsDetached(p[2]));
    // Detached nodes have no parent to delete them, so the test does it.
    for (Probe* probe : p)
        delete probe;
}

TEST(TreeTest, AddingAnAttachedObjectMovesIt)
{
    Probe first("first", nullptr, false);
    Probe second("second", nullptr, false);
    auto* a = new Probe("A", nullptr, false);
    first.AddChild(a);
    // Adding takes the node out of its old parent first. Otherwise both parents would hold it and
    // both would delete it.
    second.AddChild(a);
    EXPECT_EQ(ChildOrder(&first), "");
    EXPECT_EQ(ChildOrder(&second), "A");
}

TEST(TreeTest, OwnerQueries)
{
    TestDocument t;
    RecordingStagePlayer player;
    t.doc.SetStagePlayer(&player);
    // A value other than 1, the answer an object without a document gives below, so the two cases
    // can be told apart.
    t.doc.SetTabOrderMode(7);
    auto* a = new Probe("A", nullptr, false);
    t.keyframe->AddChild(a);

    // Starts from each depth of the tree, as the lookup has to climb a different number of parents
    // each time.
    for (const CPicObj* o : std::vector<const CPicObj*>{t.page, t.layer, t.keyframe, a}) {
        EXPECT_EQ(o->OwnerPage(), &t.docPage);
        EXPECT_EQ(o->OwnerDoc(), &t.doc);
        EXPECT_EQ(o->GetStagePlayer(), &player);
        EXPECT_EQ(o->OwnerLayer(), nullptr);  // no layer class among the nodes
    }
    EXPECT_EQ(a->IsTabOrderOn(), 7);
    EXPECT_EQ(a->GetFrameFromPicObj(), nullptr);

    Probe loose("loose", nullptr, false);
    EXPECT_EQ(loose.OwnerPage(), nullptr);
    EXPECT_EQ(loose.OwnerDoc(), nullptr);
    EXPECT_EQ(loose.GetStagePlayer(), nullptr);
    EXPECT_EQ(loose.IsTabOrderOn(), 1);

    // A page without an owner is no document.
    CPicPage orphanPage;
    EXPECT_EQ(orphanPage.OwnerDoc(), nullptr);
    // The player was declared after the document and is destroyed first, so the document must let
    // go of it here.
    t.doc.SetStagePlayer(nullptr);
}

TEST(TreeTest, ObjectsInTreeArePreOrder)
{
    Probe root("root", nullptr, false);
    auto* a = new Probe("A", nullptr, false);
    auto* b = new Probe("B", nullptr, false);
    root.AddChild(a);
    root.AddChild(b);
    a->AddChild(new Probe("A1", nullptr, false));
    a->AddChild(new Probe("A2", nullptr, false));
    b->AddChild(new Probe("B1", nullptr, false));

    // Holds plain pointers; the nodes still belong to root.
    CObArray objects;
    EXPECT_TRUE(root.GetObjectsInTree(&objects));
    std::string names;
    for (int i = 0; i < objects.GetSize(); ++i)
        names += dynamic_cast<Probe*>(objects.GetAt(i))->Name() + " ";
    // The starting node comes first, and each child is followed by its own subtree before the next
    // sibling.
    EXPECT_EQ(names, "root A A1 A2 B B1 ");
}

// A probe that notes its name each time it is asked and returns a fixed answer, so a test sees
// which children were reached and in what order.
class Warner : public Probe
{
public:
    Warner(std::string name, bool answer, std::vector<std::string>* asked)
        : Probe(std::move(name), nullptr, false), m_answer(answer), m_asked(asked)
    {
    }
    bool GetSerializeWarning(int version, CStringArray& warnings) override
    {
        m_asked->push_back(Name());
        return m_answer;
    }
    bool CheckCycle(CDocumentPage* page) override
    {
        m_asked->push_back(Name());
        return m_answer;
    }

private:
    bool m_answer;
    // Shared by all warners of a test and not owned, so it must outlive them.
    std::vector<std::string>* m_asked;
};

TEST(TreeTest, SerializeWarningAsksEveryChildAndCycleStopsAtTheFirstTrue)
{
    std::vector<std::string> asked;
    Probe root("root", nullptr, false);
    root.AddChild(new Warner("A", false, &asked));
    root.AddChild(new Warner("B", true, &asked));
    root.AddChild(new Warner("C", false, &asked));
    CStringArray warnings;
    // B's true makes the result true, yet C is still asked, so every child has the chance to add
    // its own warnings.
    EXPECT_TRUE(root.GetSerializeWarning(8, warnings));
    EXPECT_EQ(asked, (std::vector<std::string>{"A", "B", "C"}));

    asked.clear();
    EXPECT_TRUE(root.CheckCycle(nullptr));
    EXPECT_EQ(asked, (std::vector<std::string>{"C", "B"}));  // last to first
}

TEST(TreeTest, VectorOfPicObj)
{
    // The probes live on the stack, so the vector can only refer to them and must not delete them.
    Probe a("a", nullptr, false), b("b", nullptr, false), c("c", nullptr, false);
    TVectorOfPicObj v;
    v.Add(&a);
    v.Add(nullptr);
    v.Add(&b);
    v.Add(&a);  // present already
    EXPECT_EQ(v, (std::vector<CPicObj*>{&a, &b}));
    // The fast version skips null but does not look for duplicates, so a second entry for a
    // appears.
    v.AddFast(&a);
    v.AddFast(nullptr);
    EXPECT_EQ(v, (std::vector<CPicObj*>{&a, &b, &a}));
    v.Add(&c);
    // Turns a b a c into b a c.
    v.Remove(&a);  // the first occurrence only, order kept
    EXPECT_EQ(v, (std::vector<CPicObj*>{&b, &a, &c}));
    v.Remove(nullptr);
    EXPECT_TRUE(v.Contains(&c));
    v.Remove(&c);
    EXPECT_FALSE(v.Contains(&c));
}

TEST(TreeTest, NewObjectDefaults)
{
    Probe o("o", nullptr, false);
    EXPECT_FALSE(o.HasCenter());
    EXPECT_EQ(o.GetStateBits(), 0);
    EXPECT_EQ(o.GetStagePlayerId(), -1);
    EXPECT_TRUE(o.GetUpdate().IsRangeEmpty());
    EXPECT_TRUE(o.GetUpdate().IsEmpty());
    EXPECT_EQ(o.GetPIID(), 21);
    EXPECT_TRUE(o.IsPicObj());
    EXPECT_FALSE(o.IsPicPage());
    MATRIX m;
    EXPECT_EQ(o.GetMatrix(&m), 0);
    EXPECT_TRUE(MatrixIsIdentity(&m));
    EXPECT_EQ(o.BreakApartTest(), 0);
}

TEST(TreeTest, ClassRecords)
{
    // The registered name is the class name with its length in front: CPicObj has 7 letters and
    // CPicPage 8.
    EXPECT_STREQ(RUNTIME_CLASS(CPicObj)->m_lpszRegisteredName, "7CPicObj");
    EXPECT_EQ(RUNTIME_CLASS(CPicObj)->GetSchemaNumber(), 1);
    EXPECT_EQ(RUNTIME_CLASS(CPicObj)->m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_STREQ(RUNTIME_CLASS(CPicPage)->m_lpszRegisteredName, "8CPicPage");
    CObject* made = RUNTIME_CLASS(CPicObj)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CPicObj)));
    // The object comes from the heap and belongs to the caller.
    delete made;
}

} // namespace

namespace {

TEST(TreeTest, DeletedContentPageLeavesItsOwnerAndTheLiveStage)
{
    CSketchDoc doc;
    RecordingStagePlayerManager& stage = RecordStage(doc);
    CDocumentPage docPage(&doc);
    auto* page = new CPicPage;
    // Owner and content are linked in both directions by hand, so deleting the page has to clear
    // the link held on the other side.
    page->SetOwner(&docPage);
    docPage.SetContent(page);
    auto* child = new Probe("child", nullptr, false);
    page->AddChild(child);
    // Deleted directly and not through its owner, which would otherwise keep a pointer to a page
    // that is gone.
    delete page;
    EXPECT_EQ(docPage.GetContent(), nullptr);
    const auto& deleted = stage.m_deleted;
    // Only addresses are compared; neither object exists any more.
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), static_cast<CPicObj*>(page)), deleted.end());
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), static_cast<CPicObj*>(child)), deleted.end());
}

} // namespace
