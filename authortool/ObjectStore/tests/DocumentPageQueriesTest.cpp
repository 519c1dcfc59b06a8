// A document page's content queries (the default layer, whether imported
// content needs a wrapper symbol) and its messages to the library and views.
#include <gtest/gtest.h>

#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "Library/LibraryDocumentState.h"
#include "ObjectStore/FrameSelection.h"
#include "TimelineFixture.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace document_page_queries_tests {

// A stage object that uses one library item, or none.
class UsingObject : public CPicObj
{
public:
    explicit UsingObject(CLibraryItem* item) : m_item(item) {}
    CLibraryItem* FindInLibrary() override { return m_item; }

private:
    CLibraryItem* m_item;
};

struct ItemChanges : orrin::messaging::Listener<LibraryItemChangedMessage const&>
{
    void ListenToMessage(LibraryItemChangedMessage const& m) override { heard.push_back(m); }
    std::vector<LibraryItemChangedMessage> heard;
};

class PageQueriesTest : public ::testing::Test
{
protected:
    PageQueriesTest()
    {
        GetLibraryDocumentState(&t.doc)->controller = &controller;
        changes.ListenTo(controller.m_itemChangedBroadcaster);
    }
    ~PageQueriesTest() override { ForgetLibraryDocument(&t.doc); }

    // Puts an object using `item` (or none) into the layer's keyframe.
    void Place(CPicLayer* layer, int keyframe, CLibraryItem* item)
    {
        CPicObj* frame = layer->GetFirstChild();
        for (int i = 0; i < keyframe; ++i)
            frame = frame->GetNext();
        frame->AddChild(new UsingObject(item));
    }

    TimelineDocument t;
    CLibraryController controller;
    ItemChanges changes;
    CDocumentPage symbolItem{&t.doc};  // any library item will do
};

TEST_F(PageQueriesTest, DefaultLayerIsTheFirstLayersFirstKeyframe)
{
    EXPECT_EQ(t.scene.DefaultLayer(), nullptr);  // no layer yet
    CPicLayer* bottom = t.AddLayer({2, 3});
    t.AddLayer({5});
    EXPECT_EQ(t.scene.DefaultLayer(), bottom->GetFirstChild());

    CDocumentPage unloaded(&t.doc);
    EXPECT_EQ(unloaded.DefaultLayer(), nullptr);
}

TEST_F(PageQueriesTest, ContainsNonLibraryItems)
{
    CDocumentPage unloaded(&t.doc);
    EXPECT_FALSE(unloaded.ContainsNonLibraryItems());

    CPicLayer* layer = t.AddLayer({2, 3});
    EXPECT_FALSE(t.scene.ContainsNonLibraryItems());  // empty keyframes
    Place(layer, 0, &symbolItem);
    Place(layer, 1, &symbolItem);
    EXPECT_FALSE(t.scene.ContainsNonLibraryItems());  // every object is a library item's
    Place(layer, 1, nullptr);
    EXPECT_TRUE(t.scene.ContainsNonLibraryItems());  // drawn artwork in a later keyframe

    TimelineDocument two;
    GetLibraryDocumentState(&two.doc)->controller = &controller;
    two.AddLayer({1});
    two.AddLayer({1});
    EXPECT_TRUE(two.scene.ContainsNonLibraryItems());  // a second layer, even if empty
    ForgetLibraryDocument(&two.doc);
}

TEST_F(PageQueriesTest, UsageChangesReachTheLibraryForSymbolsOnly)
{
    t.scene.BroadcastUsageChange();
    EXPECT_TRUE(changes.heard.empty());  // a scene is no library item

    t.scene.SetSymbolNumber(3);
    t.scene.BroadcastUsageChange();
    ASSERT_EQ(changes.heard.size(), 1u);
    EXPECT_EQ(changes.heard[0].item, &t.scene);
    EXPECT_FALSE(changes.heard[0].contentChanged);
    EXPECT_FALSE(changes.heard[0].renamedOrRedefined);

    // A new modification date counts as a usage change.
    t.scene.SetModDateForLibrary(CTime(int64_t(5000)));
    EXPECT_EQ(changes.heard.size(), 2u);
    EXPECT_TRUE(t.scene.IsModified());

    // Without a controller nothing is heard and nothing fails.
    CDocumentPage loose;
    loose.SetSymbolNumber(1);
    loose.BroadcastUsageChange();
    EXPECT_EQ(changes.heard.size(), 2u);
}

TEST_F(PageQueriesTest, FrameSelectionChangesNameThePageAndTheList)
{
    struct Selections : orrin::messaging::Listener<const ksadocmodel::messaging::SelectionChangedMessage&>
    {
        void ListenToMessage(const ksadocmodel::messaging::SelectionChangedMessage& m) override
        {
            heard.push_back(m);
        }
        std::vector<ksadocmodel::messaging::SelectionChangedMessage> heard;
    } selections;
    selections.ListenTo(ksadocmodel::messaging::GetSelectionChangedMessageBroadcaster());
    CFrameSelectionList frames;
    t.scene.BroadcastFrameSelectionChanged(&frames);
    ASSERT_EQ(selections.heard.size(), 1u);
    EXPECT_EQ(selections.heard[0].page, &t.scene);
    EXPECT_EQ(selections.heard[0].frameSelection, &frames);
}

TEST_F(PageQueriesTest, UndoContextIsTheOpenTransactionsPageOfThisDocumentElseTheFirstScene)
{
    t.AddLayer({1});
    EXPECT_EQ(t.doc.GetUndoContext(), &t.scene);  // nothing open

    CDocumentPage symbol(&t.doc);
    symbol.SetSymbolNumber(1);
    symbol.SetContent(new CPicPage);
    symbol.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kUndefined));
    EXPECT_EQ(t.doc.GetUndoContext(), &symbol);

    CSketchDoc other;
    EXPECT_EQ(other.GetUndoContext(), nullptr);  // another document's transaction, no scene
    symbol.EndTransaction();
    t.doc.FreeTransactions(0);
    symbol.FreeContents();
    EXPECT_EQ(t.doc.GetUndoContext(), &t.scene);
}

} // namespace document_page_queries_tests
