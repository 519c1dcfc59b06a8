// Undo records of tree edits: every link and state change is recorded before
// it is made, undo and redo swap the saved state back, and a cleared object
// lives exactly as long as the history that holds it.
#include <gtest/gtest.h>

#include "ObjectStore/PicObjUndo.h"
#include "TestDocument.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace undo_tests {

// Pairs a document with a counter whose address the tests hand to their probes, so that detaching
// and deletion can be told apart: a probe taken out of the tree leaves deletions as it was, and a
// destroyed one raises it.
class UndoTest : public ::testing::Test
{
protected:
    TestDocument t;
    int deletions = 0;
};

// In one transaction on an empty keyframe: A last, B first, C after B and
// D before B.
struct FourChildren
{
    Probe* a;
    Probe* b;
    Probe* c;
    Probe* d;
};

// Each kind of insertion position is used once. The order grows from "A" to "B A", then "B C A",
// then "D B C A", so C and D depend on B already being in place. The caller opens the transaction
// and keeps the returned pointers to reach the probes after undo has emptied the keyframe.
FourChildren AddFour(CPicObj* keyframe, int* deletions)
{
    FourChildren f{new Probe("A", deletions), new Probe("B", deletions), new Probe("C", deletions),
        new Probe("D", deletions)};
    keyframe->AddChild(f.a, CPicObj::kLast);
    keyframe->AddChild(f.b, CPicObj::kFirst);
    keyframe->AddChild(f.c, CPicObj::kAfterSibling, f.b);
    keyframe->AddChild(f.d, CPicObj::kBeforeSibling, f.b);
    return f;
}

TEST_F(UndoTest, AddChildInOneTransactionUndoesToEmptyAndRedoes)
{
    t.Begin();
    FourChildren f = AddFour(t.keyframe, &deletions);
    t.End();

    EXPECT_EQ(ChildOrder(t.keyframe), "D B C A");
    EXPECT_EQ(t.keyframe->GetFirstChild(), f.d);
    EXPECT_EQ(t.keyframe->GetLastChild(), f.a);
    EXPECT_EQ(f.b->GetNext(), f.c);
    EXPECT_EQ(f.b->GetPrev(), f.d);
    // Four insertions between Begin and End make one step, so a single Undo empties the keyframe.
    EXPECT_EQ(t.UndoCount(), 1);

    t.Undo();
    EXPECT_EQ(t.keyframe->GetFirstChild(), nullptr);
    EXPECT_EQ(t.keyframe->GetLastChild(), nullptr);
    // The probes can still be read here although the tree no longer holds them, because the
    // history keeps them for redo.
    for (Probe* p : {f.a, f.b, f.c, f.d}) {
        SCOPED_TRACE(p->Name());
        EXPECT_TRUE(IsDetached(p));
    }
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(t.RedoCount(), 1);

    t.Redo();
    EXPECT_EQ(ChildOrder(t.keyframe), "D B C A");
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(t.UndoCount(), 1);
    EXPECT_EQ(t.RedoCount(), 0);

    // A second round trip gives the same states.
    t.Undo();
    EXPECT_EQ(ChildOrder(t.keyframe), "");
    t.Redo();
    EXPECT_EQ(ChildOrder(t.keyframe), "D B C A");

    // The insertions stand as done at this point, so dropping the history must delete none of the
    // four. The next test drops it while they are undone and expects four deletions.
    t.DropHistory();
    EXPECT_EQ(deletions, 0);  // the tree owns them now
}

TEST_F(UndoTest, UndoneCreationIsDeletedOnceWhenTheRedoHistoryGoes)
{
    t.Begin();
    FourChildren f = AddFour(t.keyframe, &deletions);
    t.End();
    t.Undo();
    // Only marks f as used. Its pointers must not be followed once DropHistory has deleted the
    // probes.
    static_cast<void>(f);
    EXPECT_EQ(deletions, 0);
    t.DropHistory();
    EXPECT_EQ(deletions, 4);
}

TEST_F(UndoTest, ClearedObjectLivesUntilTheHistoryIsDropped)
{
    Probe* a = new Probe("A", &deletions, false);
    Probe* b = new Probe("B", &deletions, false);
    Probe* inner = new Probe("inner", &deletions, false);
    // The tree is built outside a transaction, so the only step in the history is the clear that
    // follows.
    t.keyframe->AddChild(a);
    t.keyframe->AddChild(b);
    b->AddChild(inner);

    int cleared = 0;
    // Listens to B alone, so the expected count of 1 says that B announces its clearing once; the
    // clearing of its child is not counted.
    struct Counter : orrin::messaging::Listener<const CPicObj::ObjectClearedMessage&>
    {
        int* count;
        void ListenToMessage(const CPicObj::ObjectClearedMessage&) override { ++*count; }
    } counter;
    counter.count = &cleared;
    counter.ListenTo(b->GetClearedBroadcaster());

    t.Begin();
    b->Clear();
    t.End();

    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(ChildOrder(t.keyframe), "A");
    EXPECT_TRUE(IsDetached(b));
    EXPECT_TRUE(IsDetached(inner));  // children are cleared first
    EXPECT_EQ(deletions, 0);
    // Inside a transaction the history holds the cleared object, so it must not be queued for
    // deletion by the document as well.
    EXPECT_TRUE(t.doc.GetPendingDeletions().empty());

    // Stops listening while B still exists, since the next line deletes B.
    counter.StopListening();
    t.DropHistory();
    EXPECT_EQ(deletions, 2);  // B and its child, each once
    EXPECT_EQ(ChildOrder(t.keyframe), "A");
}

// Who deletes a cleared object depends on which side of the history it stands when that history is
// dropped: after an undo it belongs to the tree and survives, after a redo it belongs to the
// history and goes.
TEST_F(UndoTest, UndoneClearKeepsTheRestoredObject)
{
    Probe* b = new Probe("B", &deletions, false);
    Probe* inner = new Probe("inner", &deletions, false);
    t.keyframe->AddChild(b);
    b->AddChild(inner);

    t.Begin();
    b->Clear();
    t.End();
    t.Undo();
    EXPECT_EQ(ChildOrder(t.keyframe), "B");
    EXPECT_EQ(ChildOrder(b), "inner");

    // The redo step now holds B as cleared again; dropping it deletes
    // nothing that is back in the tree.
    t.DropHistory();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(ChildOrder(t.keyframe), "B");

    // Redo after another clear: B goes, and the history deletes it.
    t.Begin();
    // B and its child are the same objects as before, still valid because the first drop deleted
    // neither.
    b->Clear();
    t.End();
    t.Undo();
    t.Redo();
    EXPECT_EQ(ChildOrder(t.keyframe), "");
    t.DropHistory();
    EXPECT_EQ(deletions, 2);
}

// With no transaction open there is no undo record to hold B, so the document keeps it in its
// pending list. DropHistory empties that list too, and B is deleted only then.
TEST_F(UndoTest, ClearWithoutTransactionDefersToThePendingList)
{
    Probe* b = new Probe("B", &deletions, false);
    t.keyframe->AddChild(b);
    b->Clear();
    EXPECT_TRUE(IsDetached(b));
    EXPECT_TRUE(t.doc.GetPendingDeletions().Contains(b));
    EXPECT_EQ(deletions, 0);
    t.DropHistory();
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(t.doc.GetPendingDeletions().empty());
}

// A root that was never added to a document has neither a history nor a pending list to wait in.
// Clear deletes it with both children, three in all, so root must not be used after the call.
TEST_F(UndoTest, ClearOutsideADocumentDeletesTheTreeAtOnce)
{
    Probe* root = new Probe("root", &deletions, false);
    root->AddChild(new Probe("x", &deletions, false));
    root->AddChild(new Probe("y", &deletions, false));
    root->Clear();
    EXPECT_EQ(deletions, 3);
}

TEST_F(UndoTest, NothingIsRecordedOutsideATransactionOfTheDocument)
{
    Probe* a = new Probe("A", &deletions, false);
    t.keyframe->AddChild(a);  // no transaction
    EXPECT_EQ(t.UndoCount(), 0);

    TestDocument other;
    other.Begin();
    a->Select(true, false);  // belongs to t, not to the open transaction's document
    // The current transaction is reached through a static pointer, so this looks at the one opened
    // by the other document. The selection still takes effect; only the recording is left out.
    EXPECT_TRUE(CUndoTransaction::theUndo->IsEmpty());
    other.End();
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(t.UndoCount(), 0);
}

TEST_F(UndoTest, OrphanOfADetachedObjectRecordsNothing)
{
    // Lives on the stack, so no history may take ownership of it.
    Probe loose("loose", nullptr, false);
    t.Begin();
    loose.Orphan();
    EXPECT_TRUE(CUndoTransaction::theUndo->IsEmpty());
    t.End();
    EXPECT_TRUE(IsDetached(&loose));
}

// The object's own selected bit and the stage's list have to agree after each step. Counting
// entries rather than searching for one also catches a redo that would add the object twice.
TEST_F(UndoTest, SelectionUndoAndRedoTellTheLiveStage)
{
    Probe* a = new Probe("A", &deletions, false);
    t.keyframe->AddChild(a);
    auto& stage = RecordStage(t.doc);

    t.Begin();
    a->Select(true, false);
    t.End();
    EXPECT_TRUE(a->IsSelected());

    t.Undo();
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(std::count(stage.m_selected.begin(), stage.m_selected.end(), a), 0);

    t.Redo();
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(std::count(stage.m_selected.begin(), stage.m_selected.end(), a), 1);
}

TEST_F(UndoTest, QuietSelectionAndLockedObjects)
{
    Probe* a = new Probe("A", &deletions, false);
    t.keyframe->AddChild(a);

    t.Begin();
    a->Select(true, true);  // quiet: the bit only
    EXPECT_TRUE(CUndoTransaction::theUndo->IsEmpty());
    a->Lock(true, true);  // locking a selected object deselects it
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(a->IsLocked());
    t.End();

    // A second transaction, so that unlocking is a step of its own and the two undos below take
    // back the unlock first and the lock second. The refused selection adds nothing to it.
    t.Begin();
    a->Select(true, false);  // a locked object cannot be selected
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(CUndoTransaction::theUndo->IsEmpty());
    a->Lock(false, false);  // unlocking does not reselect
    EXPECT_FALSE(a->IsSelected());
    t.End();

    t.Undo();
    EXPECT_TRUE(a->IsLocked());
    // Undoing the unlock brings back the secondary lock bit together with the lock.
    EXPECT_EQ(a->GetStateBits() & CPicObj::kSecondaryLock, CPicObj::kSecondaryLock);
    t.Undo();
    EXPECT_FALSE(a->IsLocked());
    EXPECT_TRUE(a->IsSelected());  // the state before the lock, set quietly
}

TEST_F(UndoTest, SavingTwiceInOneTransactionEndsInTheFirstState)
{
    Probe* a = new Probe("A", &deletions, false);
    t.keyframe->AddChild(a);
    const SPOINT first{100, 200};
    const SPOINT second{300, 400};
    t.Begin();
    a->SetCenter(&first);
    a->SetCenter(&second);
    t.End();
    t.Undo();
    // Undo has to pass the state between the two calls (100, 200) and end before the first one,
    // where there was no center. Redo has to end on the second value.
    EXPECT_FALSE(a->HasCenter());
    t.Redo();
    EXPECT_EQ(a->GetStoredCenter(), second);
}

// A probe that reports itself as a motion object path and lets the test switch at run time whether
// its edits are recorded.
class MotionPath : public Probe
{
public:
    using Probe::Probe;
    bool IsMotionObjectPath() override { return true; }
    bool IsRecordingPathEdits() override { return recording; }
    bool recording = false;
};

TEST_F(UndoTest, MotionPathRecordsOnlyWhileItsFlagIsSet)
{
    auto* path = new MotionPath("path", &deletions, false);
    t.keyframe->AddChild(path);
    const SPOINT p{10, 10};
    const SPOINT q{20, 20};

    t.Begin();
    path->SetCenter(&p);
    EXPECT_TRUE(CUndoTransaction::theUndo->IsEmpty());
    path->recording = true;
    path->SetCenter(&q);
    EXPECT_FALSE(CUndoTransaction::theUndo->IsEmpty());
    t.End();
    t.Undo();
    // The first center was set while recording was off, so undo knows nothing of it and returns to
    // (10, 10), not to having no center.
    EXPECT_EQ(path->GetStoredCenter(), p);
}

// Abort takes back both the selection and the insertion, and leaves neither an undo nor a redo
// step.
TEST_F(UndoTest, AbortRollsBackWithoutRecording)
{
    Probe* a = new Probe("A", &deletions, false);
    Probe* b = new Probe("B", &deletions, false);
    t.keyframe->AddChild(a);
    t.Begin();
    a->Select(true, false);
    t.keyframe->AddChild(b, CPicObj::kFirst);
    t.Abort();
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(ChildOrder(t.keyframe), "A");
    EXPECT_TRUE(IsDetached(b));
    EXPECT_EQ(t.UndoCount(), 0);
    EXPECT_EQ(t.RedoCount(), 0);
    // After the abort neither the tree nor a history holds B, so the test deletes it. A count of
    // exactly 1 afterwards shows that Abort had not deleted it already.
    delete b;
    EXPECT_EQ(deletions, 1);
}

} // namespace undo_tests
