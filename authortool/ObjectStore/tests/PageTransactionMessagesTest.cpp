// What a page transaction tells others: the document's page-change notice at
// the end and at the roll-back of an outermost transaction, the selection
// messages naming the page, the live stage player's undo and redo runs, and
// usage changes of symbols to the library.
#include <gtest/gtest.h>

#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "Library/LibraryDocumentState.h"
#include "TimelineFixture.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Exceptions.h"

namespace page_transaction_messages_tests {

namespace msg = ksadocmodel::messaging;

struct PageChanges : orrin::messaging::Listener<const DocumentPageChangedMessage&>
{
    void ListenToMessage(const DocumentPageChangedMessage& m) override { pages.push_back(m.page); }
    std::vector<CDocumentPage*> pages;
};

struct Selections : orrin::messaging::Listener<const msg::SelectionChangedMessage&>,
                    orrin::messaging::Listener<const msg::SelectionDirtyMessage&>
{
    void ListenToMessage(const msg::SelectionChangedMessage& m) override
    {
        log.push_back(m.page == expected && !m.frameSelection ? "changed" : "changed?");
    }
    void ListenToMessage(const msg::SelectionDirtyMessage& m) override
    {
        log.push_back(m.page == expected ? "dirty" : "dirty?");
    }
    CDocumentPage* expected = nullptr;
    std::vector<std::string> log;
};

struct ItemChanges : orrin::messaging::Listener<LibraryItemChangedMessage const&>
{
    void ListenToMessage(LibraryItemChangedMessage const& m) override
    {
        log.push_back(std::string(m.contentChanged ? "content" : "usage") + (m.renamedOrRedefined ? "+" : ""));
    }
    std::vector<std::string> log;
};

// Notes the player's undo-redo depth while a step is applied.
struct DepthProbe : orrin::messaging::Listener<msg::PreApplyUndoRedoMessage&>
{
    void ListenToMessage(msg::PreApplyUndoRedoMessage&) override { depths.push_back(player->m_undoRedoDepth); }
    RecordingStagePlayer* player = nullptr;
    std::vector<int> depths;
};

class PageTransactionMessagesTest : public ::testing::Test
{
protected:
    PageTransactionMessagesTest()
    {
        layer = t.AddLayer({3}, u"layer");
        changes.ListenTo(t.doc.GetPageChangedBroadcaster());
    }

    RecordingAlerts alerts;
    TimelineDocument t;
    CPicLayer* layer;
    PageChanges changes;
};

TEST_F(PageTransactionMessagesTest, OnlyTheOutermostEndTellsTheDocumentThePageChanged)
{
    t.Begin();
    t.Begin();
    layer->SetName(u"inner", false);
    t.End();
    EXPECT_TRUE(changes.pages.empty());
    t.End();
    EXPECT_EQ(changes.pages, std::vector<CDocumentPage*>{&t.scene});

    // A transaction that records nothing still ends with the notice.
    t.scene.BeginTransaction(CDocumentPage::kTransNothing, TransactionDescriptor());
    t.scene.EndTransaction();
    EXPECT_EQ(changes.pages.size(), 2u);
}

TEST_F(PageTransactionMessagesTest, TheRollBackOfTheOutermostLevelTellsTheDocumentToo)
{
    t.Begin();
    layer->SetName(u"doomed", false);
    CMemoryException failure;
    try {
        t.Begin();
        t.scene.AbortTransaction(&failure);
    } catch (CException* e) {
        EXPECT_TRUE(changes.pages.empty());  // the nested level only passes it on
        t.scene.AbortTransaction(e);
    }
    EXPECT_EQ(changes.pages, std::vector<CDocumentPage*>{&t.scene});
    EXPECT_EQ(layer->GetName(), CString(u"layer"));

    // Also when no level was open.
    t.scene.AbortTransaction(nullptr);
    EXPECT_EQ(changes.pages.size(), 2u);
}

TEST_F(PageTransactionMessagesTest, SelectionMessagesNameThePage)
{
    Selections selections;
    selections.expected = &t.scene;
    msg::GetSelectionChangedMessageBroadcaster().AddListener(selections);
    msg::GetSelectionDirtyMessageBroadcaster().AddListener(selections);
    t.Begin();
    t.scene.SetSelectionChangedNotificationState();
    t.End();
    t.Begin();
    t.End();
    EXPECT_EQ(selections.log, (std::vector<std::string>{"changed", "dirty", "dirty"}));
}

TEST_F(PageTransactionMessagesTest, TheLiveStagePlayerHearsOfEachUndoAndRedoRun)
{
    RecordingStagePlayer player;
    t.doc.SetStagePlayer(&player);
    DepthProbe probe;
    probe.player = &player;
    probe.ListenTo(msg::GetPreApplyUndoRedoMessageBroadcaster());

    t.Begin();
    layer->SetName(u"edited", false);
    t.End();
    t.scene.Undo();
    t.scene.Redo();
    EXPECT_EQ(probe.depths, (std::vector<int>{1, 1}));  // told while the step is applied
    EXPECT_EQ(player.m_undoRedoDepth, 0);
    EXPECT_EQ(player.m_undoRedoRefreshes, 2);

    // Redoing a phantom step leaves the player alone.
    t.Begin(CDocumentPage::kTransEdit, edittype::kEditInPlace);
    layer->SetLocked(true, true);
    t.End();
    t.scene.Undo();
    EXPECT_EQ(player.m_undoRedoRefreshes, 3);
    t.scene.Redo();
    EXPECT_EQ(player.m_undoRedoRefreshes, 3);
    EXPECT_EQ(probe.depths.back(), 0);
    t.doc.SetStagePlayer(nullptr);
}

TEST_F(PageTransactionMessagesTest, SymbolEditsReportUsageAndContentChangesToTheLibrary)
{
    CLibraryController controller;
    GetLibraryDocumentState(&t.doc)->controller = &controller;
    ItemChanges items;
    items.ListenTo(controller.m_itemChangedBroadcaster);
    t.scene.SetSymbolNumber(1);

    t.Begin(CDocumentPage::kTransEdit, edittype::kModifyDocument);  // modifies the document
    layer->SetName(u"edited", false);
    t.End();
    // The new modification time, then the end of the edit.
    EXPECT_EQ(items.log, (std::vector<std::string>{"usage", "content"}));

    items.log.clear();
    t.Begin(CDocumentPage::kTransEdit, edittype::kSelectionChange);  // no new time
    layer->SetName(u"again", false);
    t.End();
    EXPECT_EQ(items.log, std::vector<std::string>{"content"});

    items.log.clear();
    t.scene.Undo();
    t.scene.Redo();
    // Each run is a transaction of its own (edit types Undo and Redo) and then
    // a usage change for the modification time it restores.
    EXPECT_EQ(items.log, (std::vector<std::string>{"content", "usage", "content", "usage"}));
    ForgetLibraryDocument(&t.doc);
}

} // namespace page_transaction_messages_tests
