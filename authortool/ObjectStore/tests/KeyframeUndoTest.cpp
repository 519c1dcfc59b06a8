// Undo of keyframe settings (sound, label, eases, duration), of shape
// hints and of connections.
#include <gtest/gtest.h>

#include "ObjectStore/Connection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MorphHint.h"
#include "TimelineFixture.h"
#include "mivrel/Collections.h"
#include "TestDocument.h"

namespace keyframe_undo_tests {

// The layer must already hold a keyframe, as AddLayer with a non-empty duration list gives it.
CPicFrame* FirstFrame(CPicLayer* layer)
{
    return layer->GetFirstChild()->GetCPicFramePtr();
}

TEST(KeyframeUndoTest, UndoingADurationChangeLeavesLabelSoundAndEases)
{
    TimelineDocument t;
    CMediaSound& sound = AddTestSound(t.doc, 5);
    CPicLayer* layer = t.AddLayer({4});
    CPicFrame* frame = FirstFrame(layer);
    // The settings get a Begin/End group of their own, apart from the duration change below, so
    // the single Undo takes back only the step from 4 to 9 frames.
    t.Begin();
    frame->SetKeyMode(0x4601);
    frame->SetLabel(CString(u"go"), CPicFrame::kLabelName);
    frame->SetSound(&sound);
    CustomEase ease;
    ease.AppendPoint(EasePointOf(0, 0, 0, 0, 1, 0));
    frame->SetCustomEase(1, ease);
    frame->SetHasCustomEase(true);
    t.End();
    // A count of 1 here makes the same check after Undo meaningful: restoring the frame must
    // neither drop its use of the sound nor count it twice.
    ASSERT_EQ(sound.useCount, 1);

    t.Begin();
    frame->SetDuration(9);
    t.End();
    t.scene.Undo();
    EXPECT_EQ(frame->GetDuration(), 4);
    EXPECT_EQ(frame->GetLabel(), CString(u"go"));
    EXPECT_EQ(frame->GetSound(), &sound);
    EXPECT_EQ(sound.useCount, 1);
    EXPECT_TRUE(frame->HasCustomEase());
    // ASSERT stops the test on a null ease, which the next line would dereference.
    ASSERT_NE(frame->GetCustomEase(1), nullptr);
    EXPECT_EQ(*frame->GetCustomEase(1), ease);
    t.scene.Redo();
    EXPECT_EQ(frame->GetDuration(), 9);
}

TEST(KeyframeUndoTest, ASoundlessSnapshotRemovesASoundAddedSince)
{
    TimelineDocument t;
    CMediaSound& sound = AddTestSound(t.doc, 5);
    CPicFrame* frame = FirstFrame(t.AddLayer({3}));
    // Sound and loop count share one group, so one Undo removes both and one Redo restores both;
    // the use count goes 1, 0, 1.
    t.Begin();
    frame->SetSound(&sound);
    frame->SetSoundLoops(4);
    t.End();
    EXPECT_TRUE(frame->HasSound());
    t.scene.Undo();
    EXPECT_FALSE(frame->HasSound());
    EXPECT_EQ(sound.useCount, 0);
    t.scene.Redo();
    EXPECT_EQ(frame->GetSound(), &sound);
    EXPECT_EQ(frame->GetSoundLoops(), 4);
    EXPECT_EQ(sound.useCount, 1);
}

TEST(KeyframeUndoTest, HintsComeBackInOrder)
{
    TimelineDocument t;
    CPicFrame* frame = FirstFrame(t.AddLayer({3}));
    for (int i = 0; i < 3; ++i) {
        auto* hint = new CMorphHintItem;
        // Points (0, 0), (1, 1) and (2, 2) tell the hints apart, so x = 2 at the tail after Undo
        // shows that the order was kept.
        hint->startPoint = {i, i};
        frame->AddHint(hint);
    }
    t.Begin();
    // The hints are saved while all three are still on the frame; after DeleteHints the list is
    // empty.
    frame->SaveHintUndo();
    frame->DeleteHints();
    t.End();
    EXPECT_EQ(frame->GetHints()->GetCount(), 0);
    t.scene.Undo();
    ASSERT_EQ(frame->GetHints()->GetCount(), 3);
    EXPECT_EQ(static_cast<CMorphHintItem*>(frame->GetHints()->GetTail())->startPoint.x, 2);
}

// An object that starts and accepts links.
class LinkNode : public CPicObj
{
public:
    LinkNode() : CPicObj(false)
    {
        m_initiator = new ConnectionInitiator(this);
        // One object serves both roles, so links leave and arrive through the same end.
        m_acceptor = m_initiator;
    }
    ~LinkNode() override
    {
        // Both members point to one object, so it is deleted once; both are cleared because the
        // base destructor still runs after this body.
        delete m_initiator;
        m_acceptor = nullptr;
        m_initiator = nullptr;
    }
    ConnectionInitiator* Links() const { return m_initiator; }
};

TEST(KeyframeUndoTest, ConnectionsUndoAndRedo)
{
    TimelineDocument t;
    CPicFrame* frame = FirstFrame(t.AddLayer({3}));
    auto* a = new LinkNode;
    auto* b = new LinkNode;
    auto* c = new LinkNode;
    frame->AddChild(a, CPicObj::kLast);
    frame->AddChild(b, CPicObj::kLast);
    frame->AddChild(c, CPicObj::kLast);
    t.Begin();
    ASSERT_EQ(a->Links()->AddConnection(b->Links(), 1), 1);
    ASSERT_EQ(a->Links()->AddConnection(c->Links(), 2), 1);
    t.End();
    // One item per end that changed: a, b and c each once.
    EXPECT_EQ(ItemCount(t.doc.GetCurrentUndo()), 3);
    t.scene.Undo();
    EXPECT_TRUE(a->Links()->Connections().empty());
    EXPECT_TRUE(b->Links()->Connections().empty());
    EXPECT_TRUE(b->Links()->IncomingConnections().empty());
    t.scene.Redo();
    // The far end holds the link under a paired kind: 1 from a reads as 0 from b, and 2 from a
    // reads as 3 from c.
    EXPECT_TRUE(a->Links()->HasConnectionTo(b->Links(), 1));
    EXPECT_TRUE(b->Links()->HasConnectionTo(a->Links(), 0));
    EXPECT_TRUE(c->Links()->HasConnectionTo(a->Links(), 3));

    // A to C with kind 1 replaces B: B keeps no link to A.
    t.Begin();
    ASSERT_EQ(a->Links()->AddConnection(c->Links(), 1), 1);
    t.End();
    EXPECT_FALSE(b->Links()->HasConnectionTo(a->Links(), 0));
    EXPECT_TRUE(b->Links()->IncomingConnections().empty());
    EXPECT_TRUE(c->Links()->HasConnectionTo(a->Links(), 0));
    // The remaining links are dropped while all three nodes still exist, before the document goes
    // out of scope.
    a->Links()->RemoveConnections(nullptr, -1);
    c->Links()->RemoveConnections(nullptr, -1);
}

} // namespace keyframe_undo_tests
