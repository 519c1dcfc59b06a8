// The connection fix-up: chains closed around removed members, links kept
// or recorded for copies, save lists, the outermost tracker and undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/PicObjVector.h"
#include "TimelineEditFixture.h"
#include "TimelineFixture.h"

namespace connectionfixuptest {

// Gives the tests a fresh document with a single layer and its first keyframe. A test builds a
// chain there, runs the fix-up on some members, and compares the text from Links() with the links
// it expects.
class ConnectionFixupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layer = t.AddLayer({10}, u"Layer 1");
        frame = layer->FindFrame(0);
    }

    // A chain of `n` linked objects on the keyframe: each links to the next
    // with kind 1, which links back with kind 0.
    std::vector<LinkedObject*> Chain(int n)
    {
        std::vector<LinkedObject*> chain;
        for (int i = 0; i < n; ++i) {
            chain.push_back(new LinkedObject(std::to_string(i + 1).c_str()));
            frame->AddChild(chain.back());
        }
        // One call makes both directions of a link, so the loop stops one short of the end: 3
        // objects take 2 calls and give "1>2 2<1 2>3 3<2".
        for (int i = 0; i + 1 < n; ++i)
            EXPECT_EQ(chain[i]->Links()->AddConnection(chain[i + 1]->Links(), 1), 1);
        return chain;
    }

    // "1>2 2<1" style: every link of every object on the keyframe.
    std::string Links()
    {
        std::string out;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            // The cast is not checked, so the keyframe may hold nothing but LinkedObjects while
            // Links() runs.
            auto* object = dynamic_cast<LinkedObject*>(child);
            for (const auto& link : object->Links()->Connections()) {
                auto* target = dynamic_cast<LinkedObject*>(link.acceptor->GetOwner());
                if (!out.empty())
                    out += ' ';
                // The text follows the order of the children and, within one child, the order of
                // its links, so a comparison also checks the order in which links are stored. A
                // kind other than 0 or 1 shows as "~".
                out += object->m_name + (link.kind == 1 ? ">" : link.kind == 0 ? "<" : "~") + target->m_name;
            }
        }
        return out;
    }

    // Declared before the document, so it is constructed first and destroyed after the document
    // has gone.
    TestClassScope classes;
    TimelineDocument t;
    CPicLayer* layer = nullptr;
    CPicFrame* frame = nullptr;
};

TEST_F(ConnectionFixupTest, RemovedMembersOfAChainAreBridged)
{
    struct Case
    {
        int length;
        std::vector<int> removed;  // 0-based
        std::string links;
    };
    // A gap with a neighbour on both sides is closed by one new link, however many members it
    // spans. Removing an end leaves nothing to join, so its link just goes. In the last case
    // members 2 and 4 go, and 3 is joined to both 1 and 5.
    const Case cases[] = {
        {3, {1}, "1>3 3<1"},
        {4, {1, 2}, "1>4 4<1"},
        {3, {0}, "2>3 3<2"},
        {3, {2}, "1>2 2<1"},
        {5, {1, 3}, "1>3 3>5 3<1 5<3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The cases share one keyframe, so what the previous case left is deleted first; otherwise
        // its objects would show up in Links().
        while (CPicObj* child = frame->GetFirstChild())
            delete child;
        std::vector<LinkedObject*> chain = Chain(c.length);
        t.Begin();
        TVectorOfPicObj group;
        for (int i : c.removed)
            group.Add(chain[i]);
        {
            // The tracker has its own scope so that it ends before the members are cleared: the
            // fix-up works while they are still on the keyframe and linked to their neighbours.
            ChangedConnectionTracker tracker;
            tracker.m_commit = true;
            ConnectionInitiator::FixConnections(&group, &tracker);
        }
        for (CPicObj* object : group)
            object->Clear();
        t.End();
        EXPECT_EQ(Links(), c.links);
        t.doc.FreeTransactions(0);
    }
}

TEST_F(ConnectionFixupTest, UndoGivesBackTheChain)
{
    std::vector<LinkedObject*> chain = Chain(4);
    const std::string before = DumpDocument(&t.doc, t.content);
    // The fix-up and both Clear calls share one transaction, so the single Undo below has to bring
    // back the objects and their links together.
    t.Begin();
    TVectorOfPicObj group;
    group.Add(chain[1]);
    group.Add(chain[2]);
    {
        ChangedConnectionTracker tracker;
        tracker.m_commit = true;
        ConnectionInitiator::FixConnections(&group, &tracker);
    }
    chain[1]->Clear();
    chain[2]->Clear();
    t.End();
    // Taken after End(), so Redo is compared with the finished edit. The dump covers the document,
    // not just the links, which are checked separately.
    const std::string after = DumpDocument(&t.doc, t.content);
    EXPECT_EQ(Links(), "1>4 4<1");
    t.scene.Undo();
    EXPECT_EQ(DumpDocument(&t.doc, t.content), before);
    t.scene.Redo();
    EXPECT_EQ(DumpDocument(&t.doc, t.content), after);
}

TEST_F(ConnectionFixupTest, AKeptOutsideLinkIsRegisteredForTheCopy)
{
    std::vector<LinkedObject*> chain = Chain(2);
    CPicPage* previous = CPicPage::s_currentlySerializingPicPage;
    // The fix-up takes no page argument; the page whose map receives the kept link is named
    // through this static, which is put back right after the fix-up.
    CPicPage::s_currentlySerializingPicPage = t.content;
    TVectorOfPicObj group;
    group.Add(chain[0]);
    {
        ChangedConnectionTracker tracker;
        tracker.m_commit = true;
        // Object 2 is outside the group, so committing would normally cut its link with object 1.
        // This option keeps the link and registers the outside end under its UID.
        tracker.m_keepExternalPage = true;
        ConnectionInitiator::FixConnections(&group, &tracker);
    }
    CPicPage::s_currentlySerializingPicPage = previous;
    EXPECT_EQ(Links(), "1>2 2<1");
    const CPicPage::UIDMap* ids = t.content->GetUIDMap();
    ASSERT_TRUE(ids);
    auto it = ids->find(chain[1]->Links()->GetUID());
    ASSERT_NE(it, ids->end());
    EXPECT_EQ(it->second.flags, 1);
    EXPECT_EQ(it->second.acceptor, chain[1]->Links());
    // Both directions of the pair stay: the link out and the link back in.
    EXPECT_EQ(t.content->CountPendingXns(), 2);
    t.content->CleanupSerializeXnInfo();

    // With the link's requirement at the layer, only the layer option keeps
    // it; committing without it removes the link.
    chain[0]->Links()->requirement = 1;
    {
        ChangedConnectionTracker tracker;
        tracker.m_commit = true;
        tracker.m_keepExternalPage = true;
        ConnectionInitiator::FixConnections(&group, &tracker);
    }
    // Both directions go together: removing 1>2 also takes 2<1 off the object outside the group.
    EXPECT_EQ(Links(), "");
}

TEST_F(ConnectionFixupTest, WithoutOptionsOnlyTheSaveListsChange)
{
    std::vector<LinkedObject*> chain = Chain(3);
    const std::string live = Links();
    TVectorOfPicObj group;
    group.Add(chain[0]);
    group.Add(chain[1]);
    {
        ChangedConnectionTracker tracker;
        ConnectionInitiator::FixConnections(&group, &tracker);
        // The live links stay as they were. Object 2 has 2<1 and 2>3, and its save list holds just
        // 2<1 because 3 is outside the group. The one link of object 1 stays inside, so it gets no
        // save list.
        EXPECT_EQ(Links(), live);
        // The member that linked out saves only the link inside the group.
        const auto* saved = chain[1]->Links()->GetSerializeXns();
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), 1u);
        EXPECT_EQ((*saved)[0].acceptor, chain[0]->Links());
        EXPECT_EQ(chain[0]->Links()->GetSerializeXns(), nullptr);
        EXPECT_EQ(tracker.m_initiators.count(chain[1]->Links()), 1u);
    }
    // Save lists last as long as the tracker, so a save that relies on them has to happen before
    // it ends.
    EXPECT_EQ(chain[1]->Links()->GetSerializeXns(), nullptr);
    EXPECT_EQ(Links(), live);
}

TEST_F(ConnectionFixupTest, OnlyTheOutermostTrackerFixes)
{
    std::vector<LinkedObject*> chain = Chain(3);
    TVectorOfPicObj group;
    group.Add(chain[1]);
    // Being created first makes this the outermost tracker, and it stays so after the inner one
    // ends.
    ChangedConnectionTracker outer;
    {
        ChangedConnectionTracker inner;
        inner.m_commit = true;
        EXPECT_FALSE(inner.IsOutermost());
        // Has no effect although commit is set, because the inner tracker is not the outermost.
        // Had it run, removing the middle member would have given "1>3 3<1".
        ConnectionInitiator::FixConnections(&group, &inner);
        EXPECT_TRUE(inner.m_initiators.empty());
    }
    EXPECT_EQ(Links(), "1>2 2<1 2>3 3<2");
    EXPECT_TRUE(outer.IsOutermost());
}

TEST_F(ConnectionFixupTest, FollowUpsRunOnceWithTheirFlags)
{
    std::vector<LinkedObject*> chain = Chain(3);
    {
        // An empty group only runs the follow-ups already recorded.
        ChangedConnectionTracker tracker;
        tracker.Record(chain[0]->Links(), true);
        // Recording the same object again with false does not take back the earlier true: its
        // follow-up still receives 1.
        tracker.Record(chain[0]->Links(), false);
        TVectorOfPicObj none;
        ConnectionInitiator::FixConnections(&none, &tracker);
        // The second run must not repeat the follow-up, so the flag list below has one entry after
        // two records and two runs.
        ConnectionInitiator::FixConnections(&none, &tracker);
        EXPECT_EQ(chain[0]->Links()->customFixFlags, (std::vector<unsigned char>{1}));
        EXPECT_EQ(tracker.m_initiators[chain[0]->Links()], 3);
    }
    chain[0]->Links()->customFixFlags.clear();
    {
        ChangedConnectionTracker tracker;
        tracker.m_commit = true;
        // Follow-ups still run with this option but receive 0. Both neighbours of the removed
        // middle member get one.
        tracker.m_customFixOff = true;
        TVectorOfPicObj group;
        group.Add(chain[1]);
        ConnectionInitiator::FixConnections(&group, &tracker);
        EXPECT_EQ(chain[0]->Links()->customFixFlags, (std::vector<unsigned char>{0}));
        EXPECT_EQ(chain[2]->Links()->customFixFlags, (std::vector<unsigned char>{0}));
    }
}

TEST_F(ConnectionFixupTest, SnapshotsComeBackWhenTheTrackerEnds)
{
    std::vector<LinkedObject*> chain = Chain(3);
    const std::string before = Links();
    auto* extra = new LinkedObject("x");
    frame->AddChild(extra);
    {
        // Commit stays off, so the saved states are put back when the tracker goes out of scope.
        ChangedConnectionTracker tracker;
        tracker.SaveUndo(chain[0]->Links());
        tracker.SaveUndo(extra->Links());
        // Saving object 1 also saves the objects reached through its links, so the chain gives 3
        // states and the unlinked extra object a fourth. That is why the change to object 3 below
        // is undone although it was never saved by name.
        EXPECT_EQ(tracker.m_savedStates.size(), 4u);
        chain[2]->Links()->AddConnection(extra->Links(), 1);
        chain[0]->Links()->RemoveConnections(nullptr, -1);
    }
    // The text was taken before the extra object was added; the two still compare equal because an
    // object without links adds nothing to it.
    EXPECT_EQ(Links(), before);
}

// Two keyframes' copies of a text flow export alike when every link finds
// a link of the same kind to a target that exports as the same thing, the
// links back included; the memo answers a pair under either order.
TEST_F(ConnectionFixupTest, FlowsExportAlikeWhenEveryLinkMatches)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> first, second;  // names along each flow; links of kind 1 and back
        bool alike;
    };
    // The second case differs in the name of a linked target, the third in the number of links:
    // "b" has no counterpart, so the first objects differ although both are named "a".
    for (const Case& c : {Case{"the same flow", {"a", "b", "c"}, {"a", "b", "c"}, true},
                          Case{"another middle", {"a", "b", "c"}, {"a", "x", "c"}, false},
                          Case{"no link on the other side", {"a", "b"}, {"a"}, false},
                          Case{"a single link", {"a", "b"}, {"a", "b"}, true}}) {
        SCOPED_TRACE(c.name);
        auto flow = [&](const std::vector<std::string>& names) {
            std::vector<LinkedObject*> objects;
            for (const std::string& name : names) {
                objects.push_back(new LinkedObject(name.c_str()));
                frame->AddChild(objects.back());
            }
            for (size_t i = 0; i + 1 < objects.size(); ++i)
                EXPECT_EQ(objects[i]->Links()->AddConnection(objects[i + 1]->Links(), 1), 1);
            return objects;
        };
        const std::vector<LinkedObject*> one = flow(c.first);
        const std::vector<LinkedObject*> two = flow(c.second);
        int asked = 0;
        // Counts its calls, so the test can tell an answer found in the memo from a fresh
        // comparison.
        const ConnectionInitiator::TargetsAlike sameName = [&](ConnectionAcceptor* a, ConnectionAcceptor* b) {
            ++asked;
            return static_cast<LinkedObject*>(a->GetOwner())->m_name ==
                   static_cast<LinkedObject*>(b->GetOwner())->m_name;
        };
        ConnectionInitiator::MatchMemo memo;
        ConnectionInitiator::MatchDesc* desc = nullptr;
        EXPECT_EQ(one[0]->Links()->XnsEqualForExport(two[0]->Links(), memo, sameName, &desc), c.alike);
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->result, c.alike ? 1 : 0);
        // Links run both ways, so comparing one pair leads back to it through its neighbour. A
        // result of -1 means undecided, and none may remain once the outer call has returned.
        for (const auto& [pair, record] : memo)
            EXPECT_NE(record.result, -1) << "a pair is left undecided";
        // Asked again, in the other order, the memo answers.
        const int before = asked;
        // Negative results must be remembered as well, since this also runs for the cases that are
        // not alike.
        EXPECT_EQ(two[0]->Links()->XnsEqualForExport(one[0]->Links(), memo, sameName), c.alike);
        EXPECT_EQ(asked, before);
        for (LinkedObject* object : one)
            object->Links()->RemoveConnections(nullptr, -1);
        for (LinkedObject* object : two)
            object->Links()->RemoveConnections(nullptr, -1);
        while (CPicObj* child = frame->GetFirstChild()) {
            // Taking the child off the keyframe moves the loop on to the next one and leaves the
            // test to delete it, so the next case starts on an empty keyframe.
            child->Orphan();
            delete child;
        }
    }
}

}  // namespace connectionfixuptest
