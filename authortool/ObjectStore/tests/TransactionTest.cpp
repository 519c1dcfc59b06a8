// Page transactions: one undo list and one redo list per document, merging
// of repeated edits, empty edits vanishing, nesting, aborts, transactions of
// two pages, and the page's own undo record.
#include <gtest/gtest.h>

#include "TimelineFixture.h"
#include "AppFramework/SketchDoc.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Exceptions.h"

namespace transaction_tests {

// Drives page transactions on one small document: a test opens a step, edits the shared layer,
// closes the step, then checks the undo and redo counts or steps back and looks at the layer. The
// static theUndo points to the open step and theCurrentPage to the page that records into it, so a
// begin without its end would leak into what follows. Aborts undo the open step and report through
// alerts, whose texts the fixture collects.
class TransactionTest : public ::testing::Test
{
protected:
    // The layer is made outside any step, so each test starts with an empty undo list.
    TransactionTest() { layer = t.AddLayer({3}, u"layer"); }

    // Declared before the document, so it is there for the document's whole life.
    RecordingAlerts alerts;
    TimelineDocument t;
    CPicLayer* layer;
};

TEST_F(TransactionTest, RepeatedMergeableEditsBecomeOneStep)
{
    // Both edits carry edit type 40, so only the transaction type decides whether they merge. The
    // two types that merge have the lowest bit set, and 0x100 does not.
    const struct
    {
        int type;
        int steps;
    } cases[] = {{0x101, 1}, {0x100, 2}, {0x105, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Drops the steps of the case before. The undo at its end leaves a redo step, which would
        // also keep the next edits from merging.
        t.doc.FreeTransactions(0);
        // With no step open this rename is not recorded; it only sets the name that a full undo
        // must bring back.
        layer->SetName(u"start", false);
        t.Begin(c.type, 40);
        layer->SetName(u"one", false);
        t.End();
        t.Begin(c.type, 40);
        layer->SetName(u"two", false);
        t.End();
        EXPECT_EQ(t.UndoCount(), c.steps);
        t.scene.Undo();
        // A merged step keeps the state from before its first edit, so one undo goes back to
        // "start". Two separate steps go back only to "one".
        EXPECT_EQ(layer->GetName(), CString(c.steps == 1 ? u"start" : u"one"));
    }
}

TEST_F(TransactionTest, DifferentEditTypesAndRedoStopMerging)
{
    t.Begin(0x101, 40);
    layer->SetName(u"one", false);
    t.End();
    // Same transaction type as before, but edit type 41 instead of 40, which is enough to start a
    // new step.
    t.Begin(0x101, 41);
    layer->SetName(u"two", false);
    t.End();
    EXPECT_EQ(t.UndoCount(), 2);

    t.scene.Undo();
    EXPECT_EQ(t.RedoCount(), 1);
    // While a redo step exists the next edit does not merge into the head.
    t.Begin(0x101, 40);
    layer->SetName(u"three", false);
    t.End();
    // The undo left one step and this edit adds a second; a merge would have left one. Recording
    // it also empties the redo list.
    EXPECT_EQ(t.UndoCount(), 2);
    EXPECT_EQ(t.RedoCount(), 0);
}

TEST_F(TransactionTest, SelectionChangeSealsTheStepBeforeIt)
{
    t.Begin(0x101, 40);
    layer->SetName(u"one", false);
    t.End();
    t.Begin(0x100, edittype::kSelectionChange);
    // Gives the step something to record, since an empty one would vanish and seal nothing.
    layer->SetLocked(true, true);
    t.End();
    t.Begin(0x101, 40);
    layer->SetName(u"two", false);
    t.End();
    EXPECT_EQ(t.UndoCount(), 3);
}

TEST_F(TransactionTest, EmptyEditVanishesUnlessAPhantomEditLiesBelow)
{
    t.Begin();
    t.End();
    EXPECT_EQ(t.UndoCount(), 0);

    t.Begin(0x100, edittype::kEditInPlace);   // a phantom step
    layer->SetLocked(true, true);
    t.End();
    EXPECT_EQ(t.UndoCount(), 1);
    t.Begin();
    t.End();
    // The empty step is kept this time, because the step below it is a phantom one.
    EXPECT_EQ(t.UndoCount(), 2);
}

TEST_F(TransactionTest, AnEmptyEditLeavesTheDocumentAsItWas)
{
    // A step that records nothing (a colour chosen with nothing selected)
    // leaves an unmodified document unmodified, also when nested.
    t.doc.SetModifiedFlag(false);
    // The scene has a modified flag of its own beside the document's, so both are cleared and both
    // are checked.
    t.scene.SetModified(false);
    t.Begin();
    t.Begin();
    t.End();
    t.End();
    EXPECT_EQ(t.UndoCount(), 0);
    EXPECT_FALSE(t.doc.IsModified());
    EXPECT_FALSE(t.scene.IsModified());

    // A modified document stays modified.
    t.doc.SetModifiedFlag(true);
    t.Begin();
    t.End();
    EXPECT_TRUE(t.doc.IsModified());

    // A step that changes something marks it, as before.
    t.doc.SetModifiedFlag(false);
    t.Begin();
    layer->SetName(u"renamed", false);
    t.End();
    EXPECT_EQ(t.UndoCount(), 1);
    EXPECT_TRUE(t.doc.IsModified());
    EXPECT_TRUE(t.scene.IsModified());
}

TEST_F(TransactionTest, NestedBeginJoinsTheOpenTransaction)
{
    const int outer = t.scene.BeginTransaction(0x100, TransactionDescriptor(edittype::kUndefined));
    EXPECT_GT(outer, 0);
    const int inner = t.scene.BeginTransaction(0x100, TransactionDescriptor(edittype::kUndefined));
    // A nested begin opens no step of its own. It returns the number of the open one and raises
    // the depth.
    EXPECT_EQ(inner, outer);
    EXPECT_EQ(t.scene.GetTransactionDepth(), 2);
    layer->SetName(u"nested", false);
    t.scene.EndTransaction();
    // The inner end only lowers the depth from 2 to 1, so the step stays open and the colour
    // change below still goes into it.
    EXPECT_NE(CUndoTransaction::theUndo, nullptr);
    layer->SetLayerColor(0xFF0000FF);
    t.scene.EndTransaction();
    EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
    EXPECT_EQ(t.UndoCount(), 1);
    EXPECT_EQ(t.scene.GetTransactionCount(), 1);

    // One undo takes back both the edit made at depth 2 and the one made at depth 1.
    t.scene.Undo();
    EXPECT_EQ(layer->GetName(), CString(u"layer"));
    EXPECT_EQ(layer->GetLayerColor(), 0xFFFF0000u);
}

TEST_F(TransactionTest, TypeThreeRecordsNothing)
{
    // The answer -1 says that no step was opened, yet the begin is still paired with an end.
    EXPECT_EQ(t.scene.BeginTransaction(CDocumentPage::kTransNothing, TransactionDescriptor()), -1);
    EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
    layer->SetName(u"unrecorded", false);
    t.scene.EndTransaction();
    EXPECT_EQ(t.UndoCount(), 0);
    EXPECT_EQ(t.scene.GetTransactionDepth(), 0);
}

TEST_F(TransactionTest, AbortInsideANestedTransactionRollsBackAtTheOuterLevel)
{
    t.Begin();
    layer->SetName(u"doomed", false);
    auto* added = new CPicLayer;
    t.content->AddChild(added);
    bool passedOut = false;
    // Declared outside both levels, so the pointer passed on by the inner abort is still good in
    // the outer handler.
    CMemoryException failure;
    try {
        t.Begin();
        // At depth 2 the abort does not return: it throws the exception on, so that the outer
        // level can do the rollback.
        t.scene.AbortTransaction(&failure);
    } catch (CException* e) {
        EXPECT_EQ(e, &failure);
        passedOut = true;
        t.scene.AbortTransaction(e);
    }
    EXPECT_TRUE(passedOut);
    EXPECT_EQ(t.scene.GetTransactionDepth(), 0);
    EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
    EXPECT_EQ(layer->GetName(), CString(u"layer"));
    // The layer added inside the step is taken out again, which leaves the fixture's own.
    EXPECT_EQ(t.content->GetNumLayers(), 1);
    EXPECT_EQ(t.UndoCount(), 0);
    // Only the outer abort reports, so two aborts give one alert.
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"not enough memory"), std::u16string::npos);
    t.doc.FreeTransactions(0);
}

// Thrown by value and caught by reference at the inner level, the exception
// goes on as itself: a pointer to it would not outlive the inner handler.
TEST_F(TransactionTest, AnExceptionThrownByValueLeavesANestedAbortAsItself)
{
    t.Begin();
    layer->SetName(u"doomed", false);
    bool passedOut = false;
    try {
        t.Begin();
        try {
            throw CMemoryException();
        } catch (CException& e) {
            t.scene.AbortTransaction(&e);
        }
        // Reached only if the nested abort returns instead of throwing.
        ADD_FAILURE() << "the inner abort returned";
    } catch (CException*) {
        ADD_FAILURE() << "passed on as a pointer to an exception that has ended";
        // Closes the outer step on this path too, so the checks below do not run with a step still
        // open.
        t.scene.AbortTransaction(nullptr);
    } catch (CException& e) {
        // The cast succeeds only if the object kept its full type on the way out and was not
        // sliced to its base.
        EXPECT_NE(dynamic_cast<CMemoryException*>(&e), nullptr);
        passedOut = true;
        t.scene.AbortTransaction(&e);
    }
    EXPECT_TRUE(passedOut);
    EXPECT_EQ(t.scene.GetTransactionDepth(), 0);
    EXPECT_EQ(layer->GetName(), CString(u"layer"));
    EXPECT_EQ(t.UndoCount(), 0);
    t.doc.FreeTransactions(0);
}

TEST_F(TransactionTest, AbortWithAnUnknownErrorSaysSo)
{
    t.Begin();
    layer->SetName(u"doomed", false);
    CUserException error;
    // At the outermost level the abort rolls back and returns, so no handler is needed here.
    t.scene.AbortTransaction(&error);
    EXPECT_EQ(layer->GetName(), CString(u"layer"));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"unknown error"), std::u16string::npos);
}

TEST_F(TransactionTest, SecondPageSuspendsAndResumesTheFirst)
{
    CDocumentPage symbol(&t.doc);
    symbol.SetSymbolNumber(1);
    symbol.SetContent(new CPicPage);
    auto* other = new CPicLayer;
    symbol.GetContent()->AddChild(other);

    t.Begin(0x100, 40);
    layer->SetName(u"scene edit", false);
    // Beginning on a second page while the scene's step is open puts that step aside and makes the
    // symbol the current page.
    symbol.BeginTransaction(0x100, TransactionDescriptor(41));
    EXPECT_EQ(CUndoTransaction::theCurrentPage, &symbol);
    other->SetName(u"symbol edit", false);
    // Both steps now count as document edits.
    ASSERT_EQ(t.UndoCount(), 2);
    EXPECT_EQ(t.doc.GetCurrentUndo()->m_descriptor.GetEditType(), edittype::kModifyDocument);
    EXPECT_EQ(t.doc.GetCurrentUndo()->m_older->m_descriptor.GetEditType(), edittype::kModifyDocument);
    symbol.EndTransaction();

    // The scene's transaction runs again with its own descriptor.
    EXPECT_EQ(CUndoTransaction::theCurrentPage, &t.scene);
    ASSERT_NE(CUndoTransaction::theUndo, nullptr);
    EXPECT_EQ(CUndoTransaction::theUndo->m_descriptor.GetEditType(), 40);
    layer->SetLayerColor(0xFF00FF00);
    t.End();
    EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
    EXPECT_EQ(t.scene.GetTransactionDepth(), 0);
    // The scene's edit is split in two around the symbol's, so the list holds the scene's name,
    // the symbol's name and the scene's colour.
    EXPECT_EQ(t.UndoCount(), 3);

    t.scene.Undo();
    EXPECT_EQ(layer->GetLayerColor(), 0xFFFF0000u);
    // The list belongs to the document, so an undo called on the scene also takes back the
    // symbol's step.
    t.scene.Undo();
    EXPECT_EQ(other->GetName(), CString(u""));
    t.scene.Undo();
    EXPECT_EQ(layer->GetName(), CString(u"layer"));
    // Empties the history while the symbol page, a local of this test, still exists.
    t.doc.FreeTransactions(0);
}

TEST_F(TransactionTest, PageUndoRecordSwapsTheSymbolTypeBack)
{
    t.Begin();
    // Has to come before the change, as it stores the type the page has now. Undo and redo then
    // swap the stored type with the current one.
    t.scene.SaveUndo();
    t.scene.SetSymbolType(CDocumentPage::kMovieClip);
    t.End();
    t.scene.Undo();
    EXPECT_EQ(t.scene.GetSymbolType(), CDocumentPage::kGraphic);
    t.scene.Redo();
    EXPECT_EQ(t.scene.GetSymbolType(), CDocumentPage::kMovieClip);
}

TEST_F(TransactionTest, PageUndoRecordRestoresSceneOrderAndEditContext)
{
    struct ContextListener : orrin::messaging::Listener<const ksadocmodel::messaging::UndoChangeEditContextMessage&>
    {
        void ListenToMessage(const ksadocmodel::messaging::UndoChangeEditContextMessage& m) override
        {
            kinds.push_back(static_cast<int>(m.contextKind));
        }
        std::vector<int> kinds;
    } listener;
    listener.ListenTo(ksadocmodel::messaging::GetUndoChangeEditContextMessageBroadcaster());

    CDocumentPage second(&t.doc);
    t.scene.SetNextPage(&second);
    second.SetPrevPage(&t.scene);
    t.Begin();
    // Stores the page order before the move, together with context kind 2.
    t.scene.SaveUndoContext(&second, nullptr, 2);
    // Move the scene behind the second one.
    t.scene.Orphan();
    second.SetNextPage(&t.scene);
    t.scene.SetPrevPage(&second);
    t.End();
    EXPECT_EQ(t.doc.GetFirstPage(), &second);

    t.scene.Undo();
    EXPECT_EQ(t.doc.GetFirstPage(), &t.scene);
    EXPECT_EQ(t.scene.GetNextPage(), &second);
    EXPECT_EQ(second.GetNextPage(), nullptr);
    t.scene.Redo();
    // Kind 2 arrives first and its inverse 4 second. Kinds 10 and 11 also form a pair, while 12
    // has no inverse and gives 0.
    EXPECT_EQ(listener.kinds, (std::vector<int>{2, 4}));
    EXPECT_EQ(CDocumentPage::InverseContextKind(10), 11);
    EXPECT_EQ(CDocumentPage::InverseContextKind(12), 0);
    // Unlinks both pages, because the second is destroyed before the fixture's scene, which would
    // otherwise still point to it.
    t.scene.Orphan();
    second.Orphan();
}

TEST_F(TransactionTest, ModificationTimeFollowsUndoAndRedo)
{
    t.scene.SetModDateForLibrary(1000);
    t.Begin();
    layer->SetName(u"edit", false);
    t.End();
    // The edit stamps the current time, which is far later than the 1000 set above. Undo brings
    // the old time back from the stack.
    EXPECT_GT(t.scene.GetModDateForLibrary().GetTime(), 1000);
    t.scene.Undo();
    EXPECT_EQ(t.scene.GetModDateForLibrary().GetTime(), 1000);
    t.scene.Redo();
    EXPECT_GT(t.scene.GetModDateForLibrary().GetTime(), 1000);
}

TEST_F(TransactionTest, UndoWithAnEmptyTimeStackKeepsTheTime)
{
    // A step recorded as a redo pushes no time, so undoing it finds the
    // stack empty.
    t.scene.SetModDateForLibrary(2000);
    t.Begin(CDocumentPage::kTransRedo, 40);
    layer->SetName(u"again", false);
    t.End();
    EXPECT_EQ(t.scene.GetModDateForLibrary().GetTime(), 2000);
    t.scene.Undo();
    EXPECT_EQ(layer->GetName(), CString(u"layer"));
    EXPECT_EQ(t.scene.GetModDateForLibrary().GetTime(), 2000);
}

TEST_F(TransactionTest, UndoLimitTrimsTheHistory)
{
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"Undo Items", 2);
    for (const char16_t* name : {u"a", u"b", u"c", u"d"}) {
        t.Begin();
        layer->SetName(name, false);
        t.End();
    }
    // The preference is not part of the fixture, so it is set back for the tests that follow.
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"Undo Items", 100);
    // With a limit of 2, the fourth edit finds a, b and c, drops a, and then adds itself: b, c, d.
    EXPECT_EQ(t.UndoCount(), 3);  // the limit, then the new step
}

} // namespace transaction_tests
