// The events the host derives: documentSaved for any saved document,
// timelineChanged when the active view shows another page, mouseMove over
// it, prePublish and
// postPublish around a publish, dpiChanged for an extension panel, the activated
// stage view's documentChanged, and what an edit changed in the active view
// (layerChanged, frameChanged, selectionChanged); and the selected layers
// those comparisons use.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include <memory>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewMessages.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "JavaScript/Interp/PanelMessages.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Utility/MasterHandlers.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/IdleTasks.h"

namespace jstest {
namespace {

// A stage view with a frame selection list of its own, as the
// application's views have.
class ListedView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &list; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList list;
};

class EventWatchTest : public DocumentHostTest {
protected:
    void SetUp() override
    {
        DocumentHostTest::SetUp();
        page = doc->GetFirstPage();
        content = page->GetContent();
        ASSERT_TRUE(content);
        view = std::make_unique<ListedView>();
        view->SetPage(page);
        // Events the script saw, in order.
        Eval(u"var seen = [];\n"
             u"['documentChanged', 'timelineChanged', 'layerChanged', 'frameChanged', 'selectionChanged',"
             u" 'documentSaved'].forEach(function (name) {"
             u" ks.addEventListener(name, function () { seen.push(name); }); });");
    }
    void TearDown() override
    {
        view.reset();
        DocumentHostTest::TearDown();
    }
    CString Seen()
    {
        const CString seen = Eval(u"seen.join(',')");
        Eval(u"seen = []");
        return seen;
    }
    // One edit of the page: `change` runs inside its transaction.
    template <class Change>
    void Edit(Change change, EDIT_TYPE type = edittype::kRunCommand)
    {
        page->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(type));
        page->SaveUndo();
        change();
        page->EndTransaction();
    }
    CPicLayer* AddLayer()
    {
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        layer->Create()->SetDuration(5);
        return layer;
    }

    CDocumentPage* page = nullptr;
    CPicPage* content = nullptr;
    std::unique_ptr<ListedView> view;
};

TEST_F(EventWatchTest, AnActivatedStageViewIsTheActiveOneAndItsDocumentTheActiveDocument)
{
    Host().SketchViewActivated(view.get());
    EXPECT_EQ(Seen(), CString(u"documentChanged,timelineChanged,layerChanged,frameChanged,selectionChanged"));
    EXPECT_EQ(Host().GetActiveSketchView(), view.get());
    EXPECT_EQ(Host().GetActiveDocument(), doc.get());
    Host().SketchViewActivated(view.get());
    EXPECT_EQ(Seen(), CString(u"")) << "the active view again fires nothing";
    // No view any more: the document stays the active one.
    Host().SketchViewActivated(nullptr);
    EXPECT_EQ(Host().GetActiveSketchView(), nullptr);
    EXPECT_EQ(Host().GetActiveDocument(), doc.get());
    Host().SketchViewActivated(view.get());
    Seen();
    view.reset();
    EXPECT_EQ(Host().GetActiveSketchView(), nullptr) << "a view that goes is active no more";
    EXPECT_EQ(Host().GetActiveDocument(), nullptr);
}

TEST_F(EventWatchTest, ASavedDocumentAnotherPageAndTheMouseOverTheActiveViewFireTheirEvents)
{
    ksadocmodel::messaging::GetDocumentSavedMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(Seen(), CString(u"documentSaved"));
    Host().SketchViewActivated(view.get());
    Seen();
    kestopro::messaging::GetNewActivePageBroadcaster().BroadcastMessage({view.get(), page});
    EXPECT_EQ(Seen(), CString(u"timelineChanged"));
    ListedView other;
    kestopro::messaging::GetNewActivePageBroadcaster().BroadcastMessage({&other, page});
    EXPECT_EQ(Seen(), CString(u"")) << "a view that is not the active one";
    // The mouse over the active view, and over another one.
    Eval(u"ks.addEventListener('mouseMove', function () { seen.push('mouseMove'); });");
    kestopro::messaging::GetSketchViewMouseMoveMessageBroadcaster().BroadcastMessage({view.get(), 10, 20});
    kestopro::messaging::GetSketchViewMouseMoveMessageBroadcaster().BroadcastMessage({&other, 10, 20});
    EXPECT_EQ(Seen(), CString(u"mouseMove"));
}

TEST_F(EventWatchTest, APublishFiresPrePublishAtOnceAndPostPublishWhenTheApplicationIsNextIdle)
{
    orrin::uisupport::IdleTaskQueue::Get().Clear();
    Eval(u"['prePublish', 'postPublish'].forEach(function (name) {"
         u" ks.addEventListener(name, function () { seen.push(name); }); });");
    ksacompiler::messaging::GetPreSWFPublishMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(Eval(u"seen.join(',')"), CString(u"prePublish"));
    orrin::uisupport::IdleTaskQueue::Get().RunAll();
    EXPECT_EQ(Seen(), CString(u"prePublish,postPublish"));
}

TEST_F(EventWatchTest, APanelsNewScaleFactorFiresDpiChangedWithThePanelsNameOnly)
{
    auto& panels = kestopro::messaging::GetSWFPanelScaleFactorChangedMessageBroadcaster();
    int stand = 0;
    // The host never looks into the panel.
    auto* panel = reinterpret_cast<pellowhost::PellowPanel*>(&stand);
    panels.BroadcastMessage({panel, 2.0, u"Before"});
    Eval(u"ks.addEventListener('dpiChanged', function (name) { seen.push(name + ':' + arguments.length); });");
    panels.BroadcastMessage({panel, 2.0, u"Code Snippets"});
    panels.BroadcastMessage({nullptr, 1.0, u"Unnamed"});
    EXPECT_EQ(Seen(), CString(u"Code Snippets:1")) << "no listener yet, then a panel, then none named";
}

TEST_F(EventWatchTest, AnEditFiresWhatItChangedInTheActiveView)
{
    CPicLayer* top = AddLayer();
    ASSERT_NE(content->GetCurrentLayer(), top);
    Host().SketchViewActivated(view.get());
    Seen();

    Edit([] {});
    EXPECT_EQ(Seen(), CString(u"")) << "an edit that changes nothing in the view";

    auto* shape = new CPicShape;
    CPicFrame* key = static_cast<CPicFrame*>(content->GetCurrentLayer()->GetFirstChild());
    key->AddChild(shape);
    Edit([&] { shape->Select(true, true); });
    EXPECT_EQ(Seen(), CString(u"selectionChanged"));

    Edit([&] { view->list.AddItem(CFrameSelection(top)); });
    EXPECT_EQ(Seen(), CString(u"layerChanged,frameChanged")) << "a whole layer selected besides the current one";

    // Selecting exactly the current keyframe's span, from nothing, is no
    // frame change; another span is.
    Edit([&] { view->list.ResetList(); });
    Seen();
    CPicLayer* current = content->GetCurrentLayer();
    ASSERT_TRUE(current && current->FindFrame(0));
    const int span = current->FindFrame(0)->GetDuration();
    Edit([&] { view->list.AddItem(CFrameSelection(current, 0, span)); });
    EXPECT_EQ(Seen(), CString(u""));
    Edit([&] { view->list.ResetList(); });
    EXPECT_EQ(Seen(), CString(u""));
    Edit([&] { view->list.AddItem(CFrameSelection(top, 0, 2)); });
    EXPECT_EQ(Seen(), CString(u"frameChanged"));
}

TEST_F(EventWatchTest, AFrameChangeDuringAnEditIsReportedWhenTheEditEnds)
{
    AddLayer()->GetFirstChild();
    Host().SketchViewActivated(view.get());
    Seen();
    auto& views = kestoprocore::scriptevents::GetMasterScriptEventHandler();
    // Playback and the timeline outside an edit: at once.
    views.FireViewEvent(view.get(), u"frameChanged");
    EXPECT_EQ(Seen(), CString(u"frameChanged"));
    views.FireViewEvent(view.get(), u"layerChanged");
    EXPECT_EQ(Seen(), CString(u"layerChanged"));
    // Inside an edit: once, at its end.
    Edit([&] {
        view->SetActiveFrame(3);
        views.FireViewEvent(view.get(), u"frameChanged");
        EXPECT_EQ(Seen(), CString(u""));
    });
    EXPECT_EQ(Seen(), CString(u"frameChanged"));
}

TEST_F(EventWatchTest, SelectedLayersAreTheWholeLayerSelectionsWithTheCurrentLayerOnceInOrder)
{
    // Four layers, 0 the top one.
    while (content->GetNumLayers() < 4)
        AddLayer();
    std::vector<CPicLayer*> layers;
    for (CPicObj* row = content->GetLastChild(); row; row = row->GetPrev())
        layers.push_back(row->GetCPicLayerPtr());
    ASSERT_EQ(layers.size(), 4u);
    const struct {
        int current;                 // -1: none
        std::vector<int> wholes;     // whole-layer selections, in list order
        std::vector<int> spans;      // selections of some frames only
        std::vector<int> expected;
    } cases[] = {
        {2, {}, {}, {2}},
        {2, {0, 3}, {}, {0, 2, 3}},
        {0, {1, 3}, {}, {0, 1, 3}},
        {3, {0, 1}, {}, {0, 1, 3}},
        {1, {1, 2}, {}, {1, 2}},
        {-1, {0, 2}, {}, {0, 2}},
        {2, {}, {0, 3}, {2}},
    };
    for (const auto& c : cases) {
        CFrameSelectionList list;
        for (int i : c.wholes)
            list.AddItem(CFrameSelection(layers[static_cast<size_t>(i)]));
        for (int i : c.spans)
            list.AddItem(CFrameSelection(layers[static_cast<size_t>(i)], 0, 1));
        std::vector<int> out{99};
        JSUtility::GetSelectedLayersArray(out, content, c.current < 0 ? nullptr : layers[static_cast<size_t>(c.current)],
                                          &list);
        EXPECT_EQ(out, c.expected) << "current " << c.current;
    }
    std::vector<int> out{99};
    JSUtility::GetSelectedLayersArray(out, nullptr, layers[0], nullptr);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace jstest
