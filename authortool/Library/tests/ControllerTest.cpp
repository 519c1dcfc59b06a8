// The library controller's index after every edit: moves between folders,
// renames, deletion and duplication with undo and redo, selection.
#include <gtest/gtest.h>

#include "History/Undo.h"
#include "Library/LibraryXKS.h"
#include "XKS/XKSAttributeRecords.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicObj.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "Library/LibraryDocumentState.h"
#include "LibraryTestSupport.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "AppFramework/SketchDocModel.h"

namespace {

// A fresh fixture is built for each test, so the index and the undo count start without anything
// from the tests before it. Tests that need a document of their own in a loop or a plain TEST
// build a LibraryDoc locally instead.
class ControllerTest : public ::testing::Test
{
protected:
    // After an edit the tests name to ExpectIndexed the items that should still be indexed. An
    // item in the trash is left out of that list although its object still exists.
    LibraryDoc t;
};

// An item's path follows from its parents. Once b is put inside a, x answers A/B/x although
// nothing was called on x itself.
TEST_F(ControllerTest, MovingBetweenFoldersKeepsIdentifiers)
{
    CLibraryFolder* a = t.AddFolder("A");
    CLibraryFolder* b = t.AddFolder("B");
    TestItem* x = t.AddItem("x", a);
    const TLibraryItemID id = x->GetID();
    EXPECT_EQ(t.PathOf(x), "A/x");

    x->SetParentID(b->GetID());
    EXPECT_EQ(x->GetID(), id);
    EXPECT_EQ(t.PathOf(x), "B/x");
    // The former path has to stop resolving, or a look-up by path would hand out an item from a
    // place it has left.
    EXPECT_EQ(t.controller.GetLibraryItemFromPath(CString(u"A/x")), nullptr);
    t.ExpectIndexed({a, b, x});

    // A folder moved into another keeps its identifier and its content.
    b->SetParentID(a->GetID());
    EXPECT_EQ(t.PathOf(x), "A/B/x");
    EXPECT_EQ(x->GetID(), id);
    // The direct parent of x is b, so this holds only if the parent chain is walked upwards and
    // not just its first link compared.
    EXPECT_TRUE(t.controller.GetItems().IsAParent(x, a));
    t.ExpectIndexed({a, b, x});
}

// Children refer to their folder by identifier. When a rename replaces that identifier, the parent
// identifier of each direct child has to change with it, or the children would point at a folder
// that can't be found. The children's own identifiers stay as they are.
TEST_F(ControllerTest, RenamingAFolderGivesItANewIdentityItsChildrenFollow)
{
    CLibraryFolder* a = t.AddFolder("A");
    CLibraryFolder* inner = t.AddFolder("Inner", a);
    TestItem* x = t.AddItem("x", a);
    const TLibraryItemID old = a->GetID();
    const TLibraryItemID innerId = inner->GetID();

    a->SetLibraryItemName(CString(u"A"));  // the same name: nothing
    EXPECT_EQ(a->GetID(), old);

    a->SetLibraryItemName(CString(u"a"));  // exact comparison: a rename
    EXPECT_NE(a->GetID(), old);
    EXPECT_EQ(x->GetParentID(), a->GetID());
    EXPECT_EQ(inner->GetParentID(), a->GetID());
    EXPECT_EQ(inner->GetID(), innerId);
    EXPECT_EQ(t.PathOf(x), "a/x");
    t.ExpectIndexed({a, inner, x});
    // The old directory goes at the next save, the new one does not.
    const auto& queue = GetLibraryDocumentState(ModelOf(&t.doc))->xksFoldersToDelete;
    // One entry is expected from the two calls above. Setting the same name queued nothing, and
    // the subfolder Inner gets no entry of its own.
    EXPECT_EQ(queue, std::vector<CString>{CString(u"A")});
}

TEST_F(ControllerTest, DeleteAndUndoRestoreTheIndex)
{
    CLibraryFolder* f = t.AddFolder("F");
    TestItem* x = t.AddItem("x", f);
    TestItem* y = t.AddItem("y");
    // The linkage is set so that the undo further down can be seen to bring back an exported
    // item's identifier along with its place.
    x->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
    x->GetLinkageProps()->SetIdentifier(CString(u"XId"));
    const TLibraryItemID xid = x->GetID();

    y->Delete();  // opens its own transaction
    // Deleting moves the item under the trash identifier and leaves the object alive. That is why
    // y can still be asked for its parent here, and why undo can put the same object back.
    EXPECT_EQ(y->GetParentID(), kTrashFolderID);
    EXPECT_EQ(t.UndoCount(), 1);
    t.ExpectIndexed({f, x});

    t.Undo();
    EXPECT_EQ(y->GetParentID(), kNoParentID);
    t.ExpectIndexed({f, x, y});
    t.Redo();
    t.ExpectIndexed({f, x});
    // The second undo runs on a step that redo has made, so this checks the replaced step as well
    // as the first one.
    t.Undo();
    t.ExpectIndexed({f, x, y});

    // Deleting a folder through the controller takes its content along, in
    // one step that undo brings back whole.
    t.Begin();
    EXPECT_TRUE(t.controller.DeleteItem(CString(u"F")));
    t.End();
    t.ExpectIndexed({y});
    // The content of a deleted folder goes to the trash itself; x doesn't stay a child of the
    // deleted F. Undo therefore has to restore the parent of x as well as that of the folder.
    EXPECT_EQ(x->GetParentID(), kTrashFolderID);
    EXPECT_TRUE(GetLibraryDocumentState(ModelOf(&t.doc))->folders.empty());
    t.Undo();
    t.ExpectIndexed({y, f, x});
    EXPECT_EQ(x->GetParentID(), f->GetID());
    EXPECT_EQ(x->GetID(), xid);
    EXPECT_EQ(Utf8(x->Linkage().GetIdentifier()), "XId");
    // The document's folder list is kept beside the controller's index, so undo must refill both.
    EXPECT_EQ(GetLibraryDocumentState(ModelOf(&t.doc))->folders.size(), 1u);
    EXPECT_EQ(t.PathOf(x), "F/x");
    t.Redo();
    t.ExpectIndexed({y});
    t.Undo();
    t.ExpectIndexed({y, f, x});
}

TEST_F(ControllerTest, DeleteSelectedItemsDeletesFoldersOutermostFirstAfterTheirContent)
{
    CLibraryFolder* outer = t.AddFolder("Outer");
    CLibraryFolder* inner = t.AddFolder("Inner", outer);
    TestItem* deep = t.AddItem("deep", inner);
    TestItem* loose = t.AddItem("loose");
    TestItem* kept = t.AddItem("kept");
    outer->Select(true);
    loose->Select(true);

    TVectorOfLibraryItems inclusive;
    // With true, the content of selected folders is counted in. Two items are selected, Outer and
    // loose, and four come out, because Outer brings Inner and deep. The unselected item kept
    // stays out.
    t.controller.ExtractSelection(inclusive, true);
    // Leaf folders first, then the other items.
    EXPECT_EQ(inclusive, (TVectorOfLibraryItems(inner) |= TVectorOfLibraryItems(outer) |=
                             TVectorOfLibraryItems(loose) |= TVectorOfLibraryItems(deep)));

    int invalidations = 0;
    bool lastResync = false;
    // Counts the invalidation messages and remembers the resync flag of the latest one. It writes
    // through pointers to two locals declared before it, which therefore outlive it.
    struct Counter : orrin::messaging::Listener<InvalidateItemListMessage const&>
    {
        int* count;
        bool* last;
        void ListenToMessage(InvalidateItemListMessage const& m) override
        {
            ++*count;
            *last = m.resyncNow;
        }
    } counter;
    counter.count = &invalidations;
    counter.last = &lastResync;
    counter.ListenTo(t.controller.m_itemListBroadcaster);

    EXPECT_TRUE(t.controller.DeleteSelectedItems(true, true));
    EXPECT_EQ(invalidations, 1);  // none while deleting, one at the end
    EXPECT_FALSE(lastResync);
    EXPECT_EQ(t.UndoCount(), 1);
    t.ExpectIndexed({kept});
    // Four items are deleted here, which is below the thirty at which this flag turns false. The
    // single entry also shows that deep was deleted once, though it was reached only through its
    // folders.
    EXPECT_EQ(deep->m_deleteInstancesArgs, std::vector<bool>{true});

    t.Undo();
    t.ExpectIndexed({kept, outer, inner, deep, loose});
    EXPECT_EQ(t.PathOf(deep), "Outer/Inner/deep");
    // The selection is part of what the step restores.
    EXPECT_TRUE(outer->IsSelected());
    t.Redo();
    t.ExpectIndexed({kept});

    // Without keeping undo the history goes, and the items in the trash are
    // handed to the document, which destroys them as it frees the history.
    t.Undo();
    kept->Select(false);
    // The undo above selected Outer and loose again. Without clearing that, the next deletion
    // would take the folders and deep along with loose.
    t.controller.SelectAll(false);
    loose->Select(true);
    EXPECT_TRUE(t.controller.DeleteSelectedItems(true, false));
    EXPECT_EQ(t.UndoCount(), 0);
    // After the deletion that kept undo this flag was false; when the history is dropped the list
    // is told to resync at once.
    EXPECT_TRUE(lastResync);
    EXPECT_TRUE(GetLibraryDocumentState(ModelOf(&t.doc))->awaitingDestruction.empty());
    // TestItem counts the calls of Destroy, and the count can still be read afterwards.
    EXPECT_EQ(loose->m_destroyed, 1);
    // The list was emptied by the first pass, so a second call finds nothing and the count must
    // stay at one.
    DestroyAwaitingLibraryItems(ModelOf(&t.doc));
    EXPECT_EQ(loose->m_destroyed, 1);
}

// Thirty is the first count at which the items are told to keep their instances. The loop makes i0
// to i29, exactly that many; with the four items of the test above the flag was true. The items
// leave the index either way.
TEST_F(ControllerTest, DeletingThirtyItemsOrMoreKeepsInstances)
{
    std::vector<TestItem*> items;
    for (int i = 0; i < 30; ++i)
        items.push_back(t.AddItem(("i" + std::to_string(i)).c_str()));
    t.controller.SelectAll(true);
    EXPECT_TRUE(t.controller.DeleteSelectedItems(true, true));
    EXPECT_EQ(items[0]->m_deleteInstancesArgs, std::vector<bool>{false});
    t.ExpectIndexed({});
}

// Answers every question with a fixed button and keeps the texts.
class AnsweringAlerts : public kestoprocore::alerts::AlertHandler
{
public:
    // Installs itself as the master alert handler for its lifetime and keeps the handler it
    // replaces. The destructor puts that one back, so nested objects must end in the reverse order
    // of their making, as locals do.
    explicit AnsweringAlerts(int answer) : m_answer(answer)
    {
        m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this);
    }
    ~AnsweringAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }

    std::vector<std::string> texts;

protected:
    // No box is opened. The caller gets the fixed button number at once, whatever the title and
    // the flags are.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        // Kept as UTF-8 so that the tests can compare with ordinary string literals.
        texts.push_back(CString(text.c_str()).ToUtf8());
        return m_answer;
    }

private:
    int m_answer;
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

TEST_F(ControllerTest, ManyItemsAskBeforeDeletingAndThenDropTheHistory)
{
    // The first row answers 7, which means no. If thirty items did raise a question, the items
    // would stay and the row would fail on the deletion as well as on the number of texts.
    struct Case
    {
        int count;
        int answer;
        bool asked;
        bool deleted;
    } cases[] = {
        {30, 7, false, true},   // thirty: no question
        {31, 6, true, true},    // yes
        {31, 7, true, false},   // no
        {31, 2, true, false},   // cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " answer " + std::to_string(c.answer));
        // A document of its own for each row, so that the undo counts below start from zero.
        LibraryDoc d;
        for (int i = 0; i < c.count - 1; ++i)  // and "before": count items
            d.AddItem(("i" + std::to_string(i)).c_str());
        d.Begin();
        // Recorded in a transaction so that one step exists before the deletion. The undo counts
        // at the end build on it: 2 when the deletion adds its own step, 1 when the answer stops
        // it, 0 when yes clears the history.
        d.AddItem("before")->SaveUndo(0);
        d.End();
        d.controller.SelectAll(true);
        AnsweringAlerts alerts(c.answer);
        // The result tells whether the deletion went ahead, so both no and cancel give false.
        EXPECT_EQ(d.controller.DeleteSelectedItems(false, true), c.deleted);
        EXPECT_EQ(alerts.texts.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(alerts.texts[0],
                "Do you really want to delete " + std::to_string(c.count)
                    + " items?\nYou cannot undo this action and your current undo history will be cleared.");
        }
        EXPECT_EQ(d.controller.GetItems().empty(), c.deleted);
        // Yes to the question drops the history, the deletion's step with it.
        EXPECT_EQ(d.UndoCount(), c.asked ? (c.deleted ? 0 : 1) : 2);
    }
}

TEST_F(ControllerTest, TakenNamesAreReportedWhenAsked)
{
    t.AddItem("Clip");
    AnsweringAlerts alerts(1);
    CString name(u"clip");
    // Names that differ only in case collide: clip is refused because Clip exists at the same
    // level. The true asks for the box that says so.
    EXPECT_FALSE(TVectorOfLibraryItems::NameIsUniqueAmongSiblings(name, kNoParentID, t.controller.GetItems(), true, nullptr));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("clip"), std::string::npos);
    EXPECT_NE(alerts.texts[0].find("is already taken. Please use a different name."), std::string::npos);
    CString value(u"x");
    // Linkage identifiers collide without regard to case too, so x is refused below because X is
    // in use.
    t.controller.GetItems()[0]->GetLinkageProps()->SetIdentifier(CString(u"X"));
    EXPECT_FALSE(TVectorOfLibraryItems::LinkageIDIsOK(value, t.controller.GetItems(), true, nullptr, false));
    EXPECT_EQ(alerts.texts.back(), "You must specify a unique identifier to export or import this symbol.");
}

CLibraryItem* DuplicateForTest(CLibraryItem* page, const CString& name);
// The duplicator is a plain function pointer and carries no context, so it reaches the test's
// document through this global. It has to be set before DuplicateItem is called.
LibraryDoc* g_duplicateDoc = nullptr;

// Stands in for the duplication of a symbol: it adds an item with the given name beside the
// original. The name is used exactly as it arrives, so the paths checked in the test show what the
// controller chose.
CLibraryItem* DuplicateForTest(CLibraryItem* page, const CString& name)
{
    LibraryDoc& t = *g_duplicateDoc;
    CLibraryItem* parent = t.controller.FindByID(page->GetParentID());
    TestItem* copy = t.AddItem(name.ToUtf8().c_str(), parent, true);
    // Records the new item in the transaction that the test has open around DuplicateItem. Undoing
    // that transaction is what sends the copy to the trash.
    copy->SaveUndo(1);
    return copy;
}

TEST_F(ControllerTest, DuplicateNamesTheCopyAndUndoesAndRedoes)
{
    g_duplicateDoc = &t;
    SetSymbolDuplicator(&DuplicateForTest);
    CLibraryFolder* f = t.AddFolder("F");
    TestItem* symbol = t.AddItem("Symbol 1", f, true);
    TestItem* plain = t.AddItem("Sound");

    EXPECT_EQ(t.controller.DuplicateItem(plain), nullptr);  // only symbols
    t.Begin();
    CLibraryItem* copy = t.controller.DuplicateItem(symbol);
    t.End();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(t.PathOf(copy), "F/Symbol 1 copy");
    EXPECT_NE(copy->GetID(), symbol->GetID());
    t.ExpectIndexed({f, symbol, plain, copy});

    t.Undo();
    // Undoing a creation trashes the copy instead of destroying it, so the pointer stays usable
    // and redo brings back the same object.
    EXPECT_EQ(copy->GetParentID(), kTrashFolderID);
    t.ExpectIndexed({f, symbol, plain});
    t.Redo();
    EXPECT_EQ(copy->GetParentID(), f->GetID());
    t.ExpectIndexed({f, symbol, plain, copy});
    EXPECT_EQ(t.controller.GetLibraryItemFromPath(CString(u"F/Symbol 1 copy")), copy);

    t.Begin();
    CLibraryItem* second = t.controller.DuplicateItem(symbol);
    t.End();
    // The first copy is in the folder again after the redo, so its name is taken and the next one
    // is numbered from 2.
    EXPECT_EQ(t.PathOf(second), "F/Symbol 1 copy 2");
    // Both settings are global, while t ends with this test. Left in place, a later duplication
    // would work on a document that is gone.
    SetSymbolDuplicator(nullptr);
    g_duplicateDoc = nullptr;
}

TEST_F(ControllerTest, SelectionAndLookUps)
{
    CLibraryFolder* f = t.AddFolder("F");
    TestItem* x = t.AddItem("x", f);
    TestItem* y = t.AddItem("y");
    TLibraryItemID parent;
    // The result is false when there is no single answer: here nothing is selected, and below x
    // and y are selected under different parents. In that second case the output is set to
    // kNoParentID.
    EXPECT_FALSE(t.controller.GetCurSelParentFolderID(parent));
    x->Select(true);
    EXPECT_TRUE(t.controller.GetCurSelParentFolderID(parent));
    EXPECT_EQ(parent, f->GetID());
    // An empty path stands for the selected item, provided there is just one. With x and y both
    // selected the same call gives null.
    EXPECT_EQ(t.controller.GetLibraryItemFromPath(CString()), x);
    y->Select(true);
    EXPECT_FALSE(t.controller.GetCurSelParentFolderID(parent));
    EXPECT_EQ(parent, kNoParentID);
    EXPECT_EQ(t.controller.GetLibraryItemFromPath(CString()), nullptr);

    t.controller.SelectAll(false);
    EXPECT_TRUE(t.controller.Select(CString(u"F"), true));
    // A path that names no item gives false and leaves the selection alone; F is still selected in
    // the next check.
    EXPECT_FALSE(t.controller.Select(CString(u"G"), true));
    EXPECT_TRUE(t.controller.GetCurSelParentFolderID(parent));
    EXPECT_EQ(parent, f->GetID());  // a folder stands for itself

    // Selection changes through the list record undo.
    t.Begin();
    // Selecting by list replaces the selection: y goes on and F goes off, and one undo reverses
    // both.
    t.controller.Select(TVectorOfLibraryItems(y));
    t.End();
    EXPECT_TRUE(y->IsSelected());
    EXPECT_FALSE(f->IsSelected());
    t.Undo();
    EXPECT_FALSE(y->IsSelected());
    EXPECT_TRUE(f->IsSelected());

    CString kind;
    EXPECT_EQ(t.controller.GetItemType(CString(u"F"), kind), 5);
    EXPECT_EQ(Utf8(kind), "folder");
    // A path without an item gives 0 and also sets the text, so nothing of the earlier answer is
    // left in kind.
    EXPECT_EQ(t.controller.GetItemType(CString(u"missing"), kind), 0);
    EXPECT_EQ(Utf8(kind), "undefined");
    EXPECT_TRUE(t.controller.ItemExists(CString(u"F/x")));

    // Adding twice is harmless; a mixed-case key finds nothing.
    t.controller.Add(x);
    t.ExpectIndexed({f, x, y});
    // Find hands its candidates to a qualifier, which picks one or refuses them all. This one
    // takes the first, so a null result means there was no candidate.
    struct Any : CLibraryController::LibraryItemQualifier
    {
        CLibraryItem* qualify(std::vector<CLibraryItem*>::const_iterator first,
            std::vector<CLibraryItem*>::const_iterator last) override
        {
            return first != last ? *first : nullptr;
        }
    } any;
    EXPECT_EQ(t.controller.Find(CString(u"X"), any), nullptr);
    EXPECT_EQ(t.controller.Find(CString(u"x"), any), x);
    EXPECT_EQ(t.controller.Find(CString(), any), nullptr);
}

// One function both writes and reads the list, depending on the archive. Three folders exist, but
// the one in the trash isn't written, so two arrive. Their identifiers and order survive, which
// lets B find its parent A in the other document.
TEST_F(ControllerTest, FolderListMovesBetweenDocuments)
{
    CLibraryFolder* a = t.AddFolder("A");
    CLibraryFolder* b = t.AddFolder("B", a);
    CLibraryFolder* gone = t.AddFolder("Gone");
    gone->SetParentIDDirect(kTrashFolderID);
    const auto bytes = StoreThrough(&t.doc, [&](CArchive& ar) { t.controller.SerializeFolders(ar); });

    LibraryDoc other;
    LoadThrough(&other.doc, bytes, [&](CArchive& ar) { other.controller.SerializeFolders(ar); });
    const TVectorOfLibraryItems& read = other.controller.GetItems();
    ASSERT_EQ(read.size(), 2u);
    // The read creates these folders, so the test enters them in the helper's list of owned items.
    for (CLibraryItem* folder : read)
        other.owned.emplace_back(folder);
    EXPECT_EQ(read[0]->GetID(), a->GetID());
    EXPECT_EQ(read[1]->GetID(), b->GetID());
    EXPECT_EQ(read[1]->GetDocument(), &other.doc);
    EXPECT_EQ(other.PathOf(read[1]), "A/B");
    other.ExpectIndexed({read[0], read[1]});

    // A damaged list keeps the folders read before the damage.
    LibraryDoc third;
    auto cut = bytes;
    // Cutting three bytes off the end damages the last folder, B, and leaves the record of A
    // whole. The read has to throw, yet A must already be in both the index and the document's
    // folder list.
    cut.resize(cut.size() - 3);
    EXPECT_THROW(LoadThrough(&third.doc, cut, [&](CArchive& ar) { third.controller.SerializeFolders(ar); }),
        CArchiveException);
    ASSERT_EQ(third.controller.GetItems().size(), 1u);
    third.owned.emplace_back(third.controller.GetItems()[0]);
    EXPECT_EQ(GetLibraryDocumentState(ModelOf(&third.doc))->folders.size(), 1u);
}

// A folder that reports its own destruction. The counter lives outside the object because Destroy
// deletes the object, and a member would be gone before the test could read it.
struct DestroyCount : CLibraryFolder
{
    explicit DestroyCount(int* count) : CLibraryFolder(CString(u"d")), m_count(count) {}
    void Destroy() override
    {
        ++*m_count;
        delete this;
    }
    int* m_count;
};

TEST_F(ControllerTest, DeleteAllFoldersDestroysEachOnce)
{
    int destroyed = 0;
    for (int i = 0; i < 3; ++i) {
        auto* folder = new DestroyCount(&destroyed);
        folder->SetDocument(ModelOf(&t.doc));
        // The folder is entered by hand in both places that track folders, the document's list and
        // the controller's index. DeleteAllFolders has to clear both.
        GetLibraryDocumentState(ModelOf(&t.doc))->folders.push_back(folder);
        t.controller.Add(folder);
    }
    TestItem* x = t.AddItem("x");
    t.controller.DeleteAllFolders();
    // Each folder stood in two lists but must be destroyed once. A second Destroy would run on
    // memory already freed.
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(GetLibraryDocumentState(ModelOf(&t.doc))->folders.empty());
    t.ExpectIndexed({x});
}

// The saved list is what the selection becomes again. Restoring doesn't add to the current
// selection, so y, selected in between, is switched off.
TEST_F(ControllerTest, SavedSelectionComesBack)
{
    TestItem* x = t.AddItem("x");
    TestItem* y = t.AddItem("y");
    x->Select(true);
    TVectorOfLibraryItems saved;
    t.controller.SaveAndClearSelectedLibraryItems(saved);
    EXPECT_EQ(saved, TVectorOfLibraryItems(x));
    EXPECT_FALSE(t.controller.HasSelection());
    y->Select(true);
    t.controller.RestoreSelectedLibraryItems(saved);
    EXPECT_TRUE(x->IsSelected());
    EXPECT_FALSE(y->IsSelected());
}

// The folder item's XKS values and the LIBRARY directory kept in step.
struct Recorder : libxks::IXKSHandler, libxks::CXKSFile
{
    std::vector<std::string> calls;
    // Paths are held with their closing slash, as in A/, because findFolderItem compares the whole
    // text.
    std::vector<std::string> existing;
    // The mocked calls return pointers to these errors, so they are members and live as long as
    // the recorder. By its severity the first is printed and writing goes on, while the second is
    // printed and thrown.
    libxks::XKSError warning{1, "careful"};
    libxks::XKSError fatal{3, "broken"};
    bool failMove = false;

    // Turns the record into one line of text, so that a single comparison covers the path, the
    // identifier, the open state and the two optional marks.
    libxks::XKSError* startDOMFolderItem(const wadr::CXKSDOMItem& item, bool expanded) override
    {
        calls.push_back(std::string("folder ") + item.m_path + " " + item.m_text1
            + (expanded ? " open" : " closed") + (item.m_flag4 ? " first" : "")
            + (item.m_text2 ? " id" : ""));
        return nullptr;
    }
    libxks::XKSError* endDOMFolderItem() override
    {
        calls.push_back("end");
        return nullptr;
    }
    libxks::XKSError* addFolder(const char* path) override
    {
        // A directory that was added counts as existing from then on, so a later write by the same
        // recorder can find it.
        calls.push_back(std::string("add ") + path);
        existing.push_back(path);
        return nullptr;
    }
    // A missing directory isn't an error: the answer is given through found, and the returned
    // error stays null.
    libxks::XKSError* findFolderItem(const char* path, bool* found) override
    {
        *found = std::find(existing.begin(), existing.end(), path) != existing.end();
        return nullptr;
    }
    libxks::XKSError* moveFolder(const char* from, const char* to) override
    {
        calls.push_back(std::string("move ") + from + " " + to);
        existing.push_back(to);
        // Even a move that works returns the warning, so each move in these tests also runs the
        // warning path.
        return failMove ? &fatal : &warning;
    }
};

TEST_F(ControllerTest, FolderWritesItsItemAndMovesItsDirectory)
{
    CLibraryFolder* a = t.AddFolder("A");
    CLibraryFolder* inner = t.AddFolder("A", a);
    TestItem* x = t.AddItem("x", inner);
    // Folder and subfolder share the name A on purpose. Renaming the outer one to B must turn
    // A/A/x into B/A/x; replacing each A would give B/B/x.
    x->SetSavedXksLibraryPath(CString(u"A/A/x"));
    a->SetExpanded(1);
    GetLibraryDocumentState(ModelOf(&t.doc))->xksFormInStep = true;
    Recorder r;

    // Nothing is saved for the folder yet, so its directory is added and the path A is remembered.
    // One call writes one folder: the subfolder produces no entries.
    EXPECT_TRUE(a->WriteXKS(&r, &r));
    const std::string id = Utf8(a->GetID().ToString(true));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"folder A " + id + " open first", "end", "add A/"}));
    EXPECT_EQ(Utf8(a->GetSavedXksLibraryPath()), "A");

    // Unchanged: nothing happens to the file.
    r.calls.clear();
    EXPECT_TRUE(a->WriteXKS(&r, &r));
    // These are the folder item and its end. The item is written each time, but the directory call
    // drops out because the saved path equals the current one.
    EXPECT_EQ(r.calls.size(), 2u);

    // Renamed: the directory moves and only the leading part of the saved
    // paths inside changes.
    a->SetLibraryItemName(CString(u"B"));
    r.calls.clear();
    // The warning goes to standard output, so capturing has to begin before the write.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(a->WriteXKS(&r, &r));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "XKS Writer - Warning - careful\n\n");
    // The directory calls take the paths with a closing slash, while the saved path checked below
    // has none.
    EXPECT_EQ(r.calls.back(), "move A/ B/");
    EXPECT_EQ(Utf8(x->GetSavedXksLibraryPath()), "B/A/x");
    EXPECT_EQ(Utf8(a->GetSavedXksLibraryPath()), "B");

    // A document not in step adds the directory afresh.
    GetLibraryDocumentState(ModelOf(&t.doc))->xksFormInStep = false;
    r.calls.clear();
    EXPECT_TRUE(a->WriteXKS(&r, &r));
    EXPECT_EQ(r.calls.back(), "add B/");
}

TEST_F(ControllerTest, FolderDirectoryMovesNeverLeaveTheLibrary)
{
    CLibraryFolder* a = t.AddFolder("B");
    TestItem* x = t.AddItem("x", a);
    // The item still carries the path of an older name of its folder, so that the move further
    // down has something to rewrite.
    x->SetSavedXksLibraryPath(CString(u"A/x"));
    GetLibraryDocumentState(ModelOf(&t.doc))->xksFormInStep = true;
    Recorder r;
    r.existing = {"B/"};

    // A saved path read from a document that would climb out is not kept.
    for (const char* hostile : {"../../etc", "A/../..", "/abs", "A//B", "A\\..\\x", ".", "A/./B"}) {
        SCOPED_TRACE(hostile);
        wadr::CXKSDOMItem record;
        record.m_path = hostile;
        // A refused path leaves the saved path empty instead of raising an error. The second
        // argument becomes the expanded state, as the accepted record below shows.
        a->ReadXKS(record, false);
        EXPECT_EQ(Utf8(a->GetSavedXksLibraryPath()), "");
    }
    wadr::CXKSDOMItem good;
    good.m_path = "A";
    a->ReadXKS(good, true);
    EXPECT_EQ(Utf8(a->GetSavedXksLibraryPath()), "A");
    EXPECT_EQ(a->IsExpanded(), 1);

    // Both the old and the new directory are reported as existing, and the writer still asks for
    // the move from A to B.
    r.existing = {"B/", "A/"};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(a->WriteXKS(&r, &r));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "XKS Writer - Warning - careful\n\n");
    EXPECT_EQ(r.calls.back(), "move A/ B/");
    EXPECT_EQ(Utf8(a->GetSavedXksLibraryPath()), "B");
    EXPECT_EQ(Utf8(x->GetSavedXksLibraryPath()), "B/x");

    // A folder named like a climb is written as a name, never as a climb.
    a->SetLibraryItemName(CString(u".."));
    r.calls.clear();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(a->WriteXKS(&r, &r));
    testing::internal::GetCapturedStdout();
    // The second dot is written as a character reference. The name stays recognisable but no
    // longer means the parent directory.
    EXPECT_EQ(r.calls.back(), "move B/ .&#46;/");

    // An error of severity 3 is printed and thrown.
    r.failMove = true;
    // The rename is needed to bring about another move, which now returns the error of severity 3.
    a->SetLibraryItemName(CString(u"C"));
    testing::internal::CaptureStdout();
    // What is thrown is the pointer to the recorder's own member, so whoever catches it must not
    // delete it.
    EXPECT_THROW(a->WriteXKS(&r, &r), libxks::XKSError*);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "XKS Writer - Error - broken\n\n");
}

}  // namespace

namespace {

// Tells whether a path, cut at its slashes, has a part that is empty, a single dot or a double
// dot. A/B gives false; A/../B, A//B, /A, A/ and the empty text give true. A backslash isn't
// treated as a separator.
bool HasClimbingName(const std::string& path)
{
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == ".." || part == "." || part.empty())
            return true;
        if (slash == std::string::npos)
            return false;
        // After a closing slash this equals the length of the path. substr allows that start and
        // gives an empty part, so the loop ends with true.
        start = slash + 1;
    }
}

TEST(LibraryPathSafetyTest, NamesFromDocumentsNeverClimbOutOfTheLibrary)
{
    LibraryDoc t;
    // Folder names as a damaged or hostile document may carry them.
    CLibraryItem* parent = nullptr;
    // Each folder goes inside the one before, so the fourth path holds all four names and a name
    // left unsafe anywhere in the chain would show.
    for (const char* name : {"..", "../../etc", ".", "a\\..\\b"}) {
        SCOPED_TRACE(name);
        CLibraryFolder* folder = t.AddFolder(name, parent);
        CString path;
        folder->GetXksLibraryPath(path);
        EXPECT_FALSE(HasClimbingName(Utf8(path))) << Utf8(path);
        parent = folder;
    }
    // A path longer than one file name may be is made safe name by name.
    CLibraryItem* deep = nullptr;
    // Unconverted, 150 names of two characters with 149 slashes between them come to 449
    // characters. The length check below shows that the path isn't cut down to the size of one
    // file name.
    for (int i = 0; i < 150; ++i)
        deep = t.AddFolder("..", deep);
    CString longPath;
    deep->GetXksLibraryPath(longPath);
    EXPECT_GT(longPath.GetLength(), 249);
    EXPECT_FALSE(HasClimbingName(Utf8(longPath)));

    // Saved paths read from a document are kept only when they are safe.
    TestItem* x = t.AddItem("x");
    for (const char* href : {"../x", "a/../../x", "/etc/x", "a//x", "a\\x", "", "a/./x"}) {
        SCOPED_TRACE(href);
        // A good value is set first, so an empty result proves that the refused path cleared it. A
        // refused path must not leave the earlier one standing.
        x->SetSavedXksLibraryPathAsHref("keep/me");
        x->SetSavedXksLibraryPathAsHref(href);
        EXPECT_EQ(Utf8(x->GetSavedXksLibraryPath()), "");
    }
    // A space is no reason to refuse a path, and it comes back unchanged.
    x->SetSavedXksLibraryPathAsHref("Folder/x y");
    EXPECT_EQ(Utf8(x->GetSavedXksLibraryPath()), "Folder/x y");

    // Directories queued for deletion are handed out as safe file paths.
    DeleteXKSFolderOnNextSave(ModelOf(&t.doc), true, CString(u"../.."));
    DeleteXKSFolderOnNextSave(ModelOf(&t.doc), true, CString(u"A/B"));
    // The conversion to file paths takes place here, not when a path is queued. Both entries come
    // out in their order: the climbing one is made harmless and not dropped, and A/B needs no
    // change.
    const std::vector<CString> doomed = XKSFolderPathsToDelete(ModelOf(&t.doc));
    ASSERT_EQ(doomed.size(), 2u);
    EXPECT_FALSE(HasClimbingName(Utf8(doomed[0])));
    EXPECT_EQ(Utf8(doomed[1]), "A/B");
}

}  // namespace

namespace {

struct ClipboardLog
{
    std::vector<std::string> written;
    // Shows whether a transaction was open while the bytes were made. A cut is expected to copy
    // first and open its step only for the deletion.
    bool undoOpenWhileWriting = false;
    std::string format;
    std::vector<uint8_t> sent;
};
// The clipboard services are plain functions without a context, so they find the log here. It must
// be set before the services are used.
ClipboardLog* g_clipboard = nullptr;

// Writes one byte for each item, the length of its name, which makes the bytes sent easy to
// predict: F and x give 1 and 1.
bool WriteClipboardForTest(CDocumentModel*, const TVectorOfLibraryItems& items, std::vector<uint8_t>& bytes)
{
    g_clipboard->undoOpenWhileWriting = CUndoTransaction::theUndo != nullptr;
    for (CLibraryItem* item : items) {
        CString name;
        item->GetNameForLibrary(name);
        g_clipboard->written.push_back(Utf8(name));
        bytes.push_back(static_cast<uint8_t>(name.GetLength()));
    }
    return true;
}

void SendForTest(const CString& format, const std::vector<uint8_t>& bytes)
{
    g_clipboard->format = Utf8(format);
    g_clipboard->sent = bytes;
}

TEST(LibraryClipboardTest, CutCopiesThenDeletesAsOneStep)
{
    LibraryDoc t;
    ClipboardLog log;
    g_clipboard = &log;
    SetLibraryClipboardServices({&WriteClipboardForTest, &SendForTest});
    CLibraryFolder* f = t.AddFolder("F");
    TestItem* x = t.AddItem("x", f);
    TestItem* y = t.AddItem("yy");

    EXPECT_FALSE(t.controller.CutSelectedItems());  // nothing selected
    EXPECT_FALSE(t.controller.CopySelectedItems());
    f->Select(true);
    EXPECT_TRUE(t.controller.CutSelectedItems());
    // Only F was selected. The copy takes its content along, with the folder ahead of what is in
    // it.
    EXPECT_EQ(log.written, (std::vector<std::string>{"F", "x"}));
    EXPECT_FALSE(log.undoOpenWhileWriting);
    EXPECT_EQ(log.format, "Kesto11Picture");
    EXPECT_EQ(log.sent, (std::vector<uint8_t>{1, 1}));
    t.ExpectIndexed({y});
    // Two items were deleted, but the cut leaves a single step, so one undo brings both back.
    EXPECT_EQ(t.UndoCount(), 1);
    t.Undo();
    t.ExpectIndexed({f, x, y});

    y->Select(true);
    // The undo of the cut selected F again. Without this the copy would hold F and x besides yy.
    f->Select(false);
    log.written.clear();
    EXPECT_TRUE(t.controller.CopySelectedItems());
    EXPECT_EQ(log.written, std::vector<std::string>{"yy"});
    t.ExpectIndexed({f, x, y});

    // Empty services mean there is nothing to write with, so copying fails even though yy is still
    // selected. This also detaches the global services from the log, which ends with the test.
    SetLibraryClipboardServices({});
    EXPECT_FALSE(t.controller.CopySelectedItems());
    g_clipboard = nullptr;
}

}  // namespace

namespace {

TEST(LibraryDocumentStateTest, AControllerOutlivingItsDocumentsStateMakesNoNewState)
{
    // The library state is part of its document: it goes with the document,
    // and a controller that outlives the document neither reaches nor
    // remakes it.
    CLibraryController controller;
    HeldDocument doc = MakeHeldDocument();
    // Kept so that the state can be asked for under the same document after the document has gone.
    CSketchDoc* address = doc.get();
    controller.SetDocument(ModelOf(address));
    // A null entry serves as a mark. If the list is empty after the state is forgotten, a new
    // state was made and the old one wasn't kept.
    GetLibraryDocumentState(ModelOf(address))->folders.push_back(nullptr);
    ForgetLibraryDocument(ModelOf(address));
    EXPECT_TRUE(GetLibraryDocumentState(ModelOf(address))->folders.empty());
    // Forgetting the state of a living document doesn't cut it off from its controller: the new
    // state finds the same one.
    EXPECT_EQ(GetLibraryController(ModelOf(address)), &controller);
    doc.reset();
    // Asked before the call below because this one never makes a state. In the other order, a
    // state made by mistake could not be told from one left behind.
    EXPECT_EQ(FindLibraryDocumentState(ModelOf(address)), nullptr);
    EXPECT_EQ(GetLibraryDocumentState(ModelOf(address)), nullptr);
}

// A stage object that uses one library item (or none).
class UsingObject : public CPicObj
{
public:
    explicit UsingObject(CLibraryItem* item) : CPicObj(false), m_item(item) {}
    CLibraryItem* FindInLibrary() override { return m_item; }

private:
    CLibraryItem* m_item;
};

TEST_F(ControllerTest, SelectAndRevealNamesTheItemAnObjectUses)
{
    TestItem* x = t.AddItem("x");
    struct Recorder : orrin::messaging::Listener<SelectAndRevealItemInLibraryMessage const&>
    {
        // Only the item is kept from each message, so the list shows both how many were sent and
        // for what.
        void ListenToMessage(SelectAndRevealItemInLibraryMessage const& m) override { items.push_back(m.item); }
        std::vector<CLibraryItem*> items;
    } listener;
    std::vector<CLibraryItem*>& revealed = listener.items;
    listener.ListenTo(t.controller.m_revealBroadcaster);

    UsingObject uses(x);
    UsingObject usesNothing(nullptr);
    EXPECT_EQ(t.controller.FindInLibrary(nullptr), nullptr);
    EXPECT_EQ(t.controller.FindInLibrary(&uses), x);
    // Neither a null object nor one that uses no item may send a message. A listener therefore
    // gets a real item here, not a null one.
    t.controller.SelectAndRevealInLibrary(nullptr);
    t.controller.SelectAndRevealInLibrary(&usesNothing);
    EXPECT_TRUE(revealed.empty());
    t.controller.SelectAndRevealInLibrary(&uses);
    EXPECT_EQ(revealed, std::vector<CLibraryItem*>{x});
}

TEST_F(ControllerTest, LibraryEditsAreRecordedOnTheDocumentsUndoContext)
{
    CDocumentPage scene(ModelOf(&t.doc));
    // The deletion below opens its own transaction, which needs a page to belong to. With none
    // open it takes the document's first page, so one is set here.
    PagesOf(t.doc).SetFirstPage(&scene);
    TestItem* y = t.AddItem("y");
    y->Delete();
    ASSERT_NE(HistoryOf(t.doc).GetCurrentUndo(), nullptr);
    EXPECT_EQ(HistoryOf(t.doc).GetCurrentUndo()->GetPage(), &scene);  // no transaction was open: the first scene
    // The step refers to scene, a local that ends before t does. The history and the first page
    // both have to let go of it first.
    t.DropHistory();
    PagesOf(t.doc).SetFirstPage(nullptr);
}

TEST(LibraryItemTest, EarliestValidModificationDateIsMidnightOfTheSeventhOfMay1999)
{
    const CTime& earliest = CLibraryItem::s_EarliestValidModDate;
    EXPECT_EQ(earliest.GetYear(), 1999);
    // Months count from one, so 5 is May.
    EXPECT_EQ(earliest.GetMonth(), 5);
    EXPECT_EQ(earliest.GetDay(), 7);
    EXPECT_EQ(earliest.GetHour(), 0);
    EXPECT_EQ(earliest.GetMinute(), 0);
    EXPECT_EQ(earliest.GetSecond(), 0);
    EXPECT_EQ(earliest, CTime(1999, 5, 7, 0, 0, 0));
}

}  // namespace

// The number is one more than the largest in use under the given parent, and gaps aren't filled.
// At the top level 1 and 7 are taken, which gives 8 and not 2. The 9 lies inside Parent and counts
// only there, giving 10.
TEST_F(ControllerTest, UniqueFolderNamesCountPastTheLargestInUseUnderTheParent)
{
    CLibraryFolder* parent = t.AddFolder("Parent");
    CString name;
    CLibraryController::GenerateUniqueFolderName(name, kNoParentID, t.controller.GetItems());
    EXPECT_EQ(Utf8(name), "untitled folder 1");
    t.AddFolder("untitled folder 1");
    t.AddFolder("untitled folder 7");
    t.AddFolder("untitled folder 9", parent);
    CLibraryController::GenerateUniqueFolderName(name, kNoParentID, t.controller.GetItems());
    EXPECT_EQ(Utf8(name), "untitled folder 8");
    CLibraryController::GenerateUniqueFolderName(name, parent->GetID(), t.controller.GetItems());
    EXPECT_EQ(Utf8(name), "untitled folder 10");
}

namespace {

TEST(LibraryPathsTest, ExtraSlashesAreDropped)
{
    // Slashes at either end go, and a run between two names shrinks to one. A path of nothing but
    // slashes becomes empty.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/a//b///c/", u"a/b/c"}, {u"//a///b//", u"a/b"}, {u"///", u""}, {u"abc", u"abc"}, {u"a/b", u"a/b"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(CString(path).ToUtf8());
        CString text(path);
        // Works on the text in place, so the copy is compared and not a result.
        CLibraryController::StripExtraSlashes(text);
        EXPECT_EQ(text.Str(), std::u16string(expected));
    }
}

TEST_F(ControllerTest, FontsAndVideosAreMadeAlongTheirPathsAsOneStepEach)
{
    // Refused names raise a box, which this answers, so the test runs on without a user.
    AnsweringAlerts alerts(1);
    // Without a name: the next free default name at the top level.
    CString none;
    CFontElem* first = t.controller.MakeFont(none, true);
    ASSERT_NE(first, nullptr);
    CFontElem* second = t.controller.MakeFont(none, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(t.PathOf(first), "Font 1");
    EXPECT_EQ(t.PathOf(second), "Font 2");
    EXPECT_EQ(t.UndoCount(), 2);

    // Missing folders are made (a step each), found the second time.
    CString serif(u"/type//faces/Serif");
    // The doubled and the leading slash are ignored. The last part names the font, and the folders
    // type and faces are made on the way.
    CFontElem* inFolder = t.controller.MakeFont(serif, true);
    ASSERT_NE(inFolder, nullptr);
    EXPECT_EQ(t.PathOf(inFolder), "type/faces/Serif");
    const size_t folders = GetLibraryDocumentState(ModelOf(&t.doc))->folders.size();
    EXPECT_EQ(folders, 2u);
    CString mono(u"type/FACES/Mono");
    CFontElem* beside = t.controller.MakeFont(mono, true);
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(t.PathOf(beside), "type/faces/Mono") << "the last folder matches without regard to case";
    EXPECT_EQ(GetLibraryDocumentState(ModelOf(&t.doc))->folders.size(), folders);

    // A taken name is refused with the box, and nothing is made.
    CString taken(u"Font 1");
    const size_t items = t.controller.GetItems().size();
    EXPECT_EQ(t.controller.MakeFont(taken, true), nullptr);
    EXPECT_EQ(t.controller.GetItems().size(), items);
    ASSERT_FALSE(alerts.texts.empty());
    EXPECT_NE(alerts.texts.back().find("is already taken"), std::string::npos);

    // A video: a valid name without `create` makes nothing; with it, one
    // step, undone as one.
    CString intro(u"type/Intro");
    // With create false the name is only tried. Null is the result even for a name that is free,
    // and the item count shows that nothing was added.
    EXPECT_EQ(t.controller.MakeVideo(intro, false, true), nullptr);
    EXPECT_EQ(t.controller.GetItems().size(), items);
    const int steps = t.UndoCount();
    CMediaVideoStream* video = t.controller.MakeVideo(intro, true, true);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(t.PathOf(video), "type/Intro");
    // The folder type exists already, so the video is the only thing recorded. A folder made on
    // the way would have added a step of its own.
    EXPECT_EQ(t.UndoCount(), steps + 1);
    CString folderName(u"type/");
    EXPECT_EQ(t.controller.MakeVideo(folderName, true, true), nullptr) << "\"type/\" names the folder type";
    CString unnamed;
    CMediaVideoStream* numbered = t.controller.MakeVideo(unnamed, true, true);
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(t.PathOf(numbered), "Video 1");
    // The first undo takes back Video 1 and the second type/Intro. That works only if the refused
    // call for the folder's name left no step between them.
    t.Undo();
    t.Undo();
    EXPECT_FALSE(t.controller.GetItems().Contains(video));
}

} // namespace

namespace {

// A library step's edit type is its kind; the step that takes its place on
// undo and on redo keeps it, while a stage step's replacements stay plain
// undo and redo steps.
TEST_F(ControllerTest, ALibraryStepKeepsItsKindThroughUndoAndRedo)
{
    const int createFolder = CLibraryController::kEditCreateFolder;
    ASSERT_TRUE(t.controller.MakeFolder(CString(u"F")));
    ASSERT_EQ(HistoryOf(t.doc).GetCurrentUndo()->m_kind, createFolder);
    // Undo and redo each put a new step in place of the one they use up. The second round
    // therefore starts from a replaced step and shows that the kind is passed on again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        t.Undo();
        ASSERT_TRUE(HistoryOf(t.doc).GetCurrentRedo());
        EXPECT_EQ(HistoryOf(t.doc).GetCurrentRedo()->m_kind, createFolder);
        t.Redo();
        EXPECT_EQ(HistoryOf(t.doc).GetCurrentUndo()->m_kind, createFolder);
    }
    {
        // The counterpart is a step on a page of the document. It goes through the same undo and
        // redo but doesn't keep its kind.
        TransactionBlock block(PagesOf(t.doc).GetFirstPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(186));
        // Puts the page's state into the open transaction, so that there is a step to undo.
        PagesOf(t.doc).GetFirstPage()->SaveUndo();
        block.EndTransaction();
    }
    ASSERT_EQ(HistoryOf(t.doc).GetCurrentUndo()->m_kind, CDocumentPage::kTransEdit);
    t.Undo();
    // A replaced stage step is named after the action that made it: the one waiting for redo
    // carries the undo kind, and the one waiting for undo carries the redo kind.
    EXPECT_EQ(HistoryOf(t.doc).GetCurrentRedo()->m_kind, CDocumentPage::kTransUndo);
    t.Redo();
    EXPECT_EQ(HistoryOf(t.doc).GetCurrentUndo()->m_kind, CDocumentPage::kTransRedo);
}

} // namespace
