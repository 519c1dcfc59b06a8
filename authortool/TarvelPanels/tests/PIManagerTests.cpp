// The selection type of the inspected selection (objects, frames and the
// current tool) and the panel's deferred selection request.
#include <gtest/gtest.h>

#include <functional>

#include "SketchView/SketchView.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "AppFramework/SketchDocModel.h"

namespace {

using namespace tarvel;

// A stage view whose frame selection the test fills.
class PiTypeTestView : public CSketchView {
public:
    // The list is handed out by address, so spans added to frames are seen by the next type query
    // without any further call.
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// Supports calling _SetPIType directly: the tests fill the manager's selection by hand and read
// the resulting type, with no panel or message involved.
struct PiTypeFixture : ::testing::Test {
    PiTypeFixture()
    {
        // The tool manager is one shared instance and the active tool can decide the type, so a
        // tool left active by an earlier test has to go before a new instance is made.
        CKestoToolManager::DeleteInstance();
        CKestoToolManager::GetInstance();
        // The selection keeps a plain pointer to the fixture's view. The view is declared before
        // the manager, so it is destroyed after it.
        manager.GetSelection().view = &view;
    }
    ~PiTypeFixture() override
    {
        // The drag test is static and outlives the fixture. Clearing it here also covers a test
        // that stopped early at a failed assertion.
        PIManager::SetFrameDragTest(nullptr);
        CKestoToolManager::DeleteInstance();
    }

    // Returns the type for an object selection. A tool of 0 leaves the current tool as it is and
    // does not switch it off, so a caller that needs no tool must recreate the tool manager first.
    int TypeOf(const std::vector<CPicObj*>& objects, int tool = 0)
    {
        if (tool)
            CKestoToolManager::GetInstance()->ActivateTool(tool);
        manager.GetSelection().objects = objects;
        // With the flag at 0 the object list decides the type; FrameType sets it to 1 so that the
        // frame spans decide.
        manager.GetSelection().frameSelectionFlag = 0;
        // The start value shows up in the result if _SetPIType leaves its out parameter untouched.
        int type = -99;
        manager._SetPIType(&type);
        return type;
    }

    // Makes an instance that is attached to no item. As the cases below show, behaviour 0 reads as
    // a graphic, 1 as a button and 2 as a movie clip.
    static std::unique_ptr<CPicSymbol> Symbol(int behaviour)
    {
        auto symbol = std::make_unique<CPicSymbol>(false);
        symbol->SetBehavior(behaviour);
        return symbol;
    }

    PiTypeTestView view;
    PIManager manager{nullptr};
};

// These ids go straight to ActivateTool. None may be 0, because TypeOf takes 0 to mean that no
// tool is to be activated.
constexpr int kOvalTool = 33323;
constexpr int kRectangleTool = 33325;
constexpr int kBrushTool = 33503;
constexpr int kTextTool = 33513;
constexpr int kOvalPrimitiveTool = 33712;

// Besides the plain one-object types, the table fixes which side wins when a tool and objects
// compete: the Brush tool beats a selected rectangle primitive and the Rectangle tool beats
// selected text.
TEST_F(PiTypeFixture, ObjectsAndToolsGiveTheirSelectionTypes)
{
    auto videoA = std::make_unique<CPicVideoStream>();
    auto videoB = std::make_unique<CPicVideoStream>();
    auto clip = Symbol(2);
    auto button = Symbol(1);
    auto graphic = Symbol(0);
    auto rect = std::make_unique<CPicRect>();
    auto oval = std::make_unique<CPicOval>();
    auto shape = std::make_unique<CPicShape>();
    auto text = std::make_unique<CPicText>(0);
    auto bitmap = std::make_unique<CPicBitmap>();
    // A clip of a movie-clip item marked as a component.
    TimelineDocument documentOfComponent;
    CDocumentPage componentItem(ModelOf(&documentOfComponent.doc));
    componentItem.SetSymbolType(CDocumentPage::kMovieClip);
    // The component mark belongs to the item, not to the instance. component and plainClip are
    // both Symbol(2) and differ only in the item they attach to, yet they give different types.
    componentItem.GetPropertySymbol().m_visibleAsComponent = 1;
    auto component = Symbol(2);
    component->Attach(&componentItem);
    // A plain movie-clip item.
    CDocumentPage clipItem(ModelOf(&documentOfComponent.doc));
    clipItem.SetSymbolType(CDocumentPage::kMovieClip);
    auto plainClip = Symbol(2);
    plainClip->Attach(&clipItem);

    struct Case {
        const char* name;
        std::vector<CPicObj*> objects;
        int tool;
        int type;
    };
    // Several objects do not simply share a type. Two videos are already Mixed, a clip with a
    // button is MixedSymbols, a rectangle primitive with a shape counts as Shape, and a component
    // with a movie clip falls to Mixed, not MixedSymbols.
    const std::vector<Case> cases = {
        {"nothing, no tool type", {}, 0, kSelectionTypeDocument},
        {"nothing, Oval tool", {}, kOvalTool, kSelectionTypeOvalTool},
        {"one video", {videoA.get()}, 0, kSelectionTypeVideo},
        {"two videos", {videoA.get(), videoB.get()}, 0, kSelectionTypeMixed},
        {"movie clip and button", {clip.get(), button.get()}, 0, kSelectionTypeMixedSymbols},
        {"movie clip, graphic and button", {clip.get(), graphic.get(), button.get()}, 0, kSelectionTypeMixedSymbols},
        {"graphic", {graphic.get()}, 0, kSelectionTypeGraphic},
        {"movie clip and shape", {clip.get(), shape.get()}, 0, kSelectionTypeMixed},
        {"rectangle primitive, no tool type", {rect.get()}, 0, kSelectionTypeRectanglePrimitive},
        {"rectangle primitive, Oval Primitive tool", {rect.get()}, kOvalPrimitiveTool, kSelectionTypeOvalPrimitive},
        {"rectangle primitive, Brush tool", {rect.get()}, kBrushTool, kSelectionTypeBrushTool},
        {"oval primitive", {oval.get()}, 0, kSelectionTypeOvalPrimitive},
        {"rectangle primitive and shape", {rect.get(), shape.get()}, 0, kSelectionTypeShape},
        {"classic text, Rectangle tool", {text.get()}, kRectangleTool, kSelectionTypeRectangleTool},
        {"classic text, Text tool", {text.get()}, kTextTool, kSelectionTypeText},
        {"bitmap", {bitmap.get()}, 0, kSelectionTypeBitmap},
        {"component", {component.get()}, 0, kSelectionTypeComponent},
        {"component and movie clip", {component.get(), clip.get()}, 0, kSelectionTypeMixed},
        {"movie clip of a plain item", {plainClip.get()}, 0, kSelectionTypeMovieClip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case because a tool of 0 resets nothing: the Oval tool of the second
        // case would otherwise still be active when the single video is tested.
        CKestoToolManager::DeleteInstance();
        CKestoToolManager::GetInstance();
        EXPECT_EQ(TypeOf(c.objects, c.tool), c.type);
    }
    // Both instances let go of their items while the items still exist.
    component->Attach(nullptr);
    plainClip->Attach(nullptr);
}

// Without a view _SetPIType returns with the caller's value unchanged, so a caller has to
// initialise the variable it passes.
TEST_F(PiTypeFixture, WithoutAViewTheStartingTypeStays)
{
    manager.GetSelection().view = nullptr;
    int type = 0;
    manager._SetPIType(&type);
    EXPECT_EQ(type, 0);
}

// Frame spans over layers built as the timeline keeps them.
struct PiFrameTypeFixture : PiTypeFixture {
    // A layer of one or more keyframe spans: (duration, span type).
    CPicLayer* Layer(const std::vector<std::pair<int, int>>& spans)
    {
        std::vector<int> durations;
        for (const auto& span : spans)
            durations.push_back(span.first);
        // The layer is built from durations alone and the span types are put on afterwards. For
        // {{5, plain}, {5, motion}} this gives keyframes covering frames 0 to 4 and 5 to 9.
        CPicLayer* layer = timeline.AddLayer(durations);
        size_t i = 0;
        // Children and spans advance together, so the n-th child takes the n-th span type. The
        // span type lives in the low byte of the key mode: the mask clears just that byte, so a
        // mode of 0x102 given type 1 becomes 0x101.
        for (CPicObj* child = layer->GetFirstChild(); child && i < spans.size(); child = child->GetNext(), ++i)
            if (CPicFrame* frame = child->GetCPicFramePtr())
                frame->SetKeyMode((frame->GetKeyMode() & ~0xFF) | spans[i].second);
        layer->GetNumFrames();
        return layer;
    }
    // Selects count frames from the zero-based frame first, over the given number of layers
    // starting at top, and returns the type. FrameType(layer, 2, 4, 1) covers frames 2 to 5 of one
    // layer.
    int FrameType(CPicLayer* top, int first, int count, int layers)
    {
        // One test calls this several times; without the reset the spans of earlier calls would
        // take part in the type.
        view.frames.ResetList();
        CFrameSelection span(top, first, count);
        span.layerCount = layers;
        view.frames.AddItem(span);
        manager.GetSelection().frameSelectionFlag = 1;
        int type = -99;
        manager._SetPIType(&type);
        return type;
    }
    TimelineDocument timeline;
};

TEST_F(PiFrameTypeFixture, FrameSpansGiveFrameTweenOrMotionTypes)
{
    constexpr int plain = CPicFrame::kStatic;
    constexpr int classic = CPicFrame::kClassicTween;
    constexpr int motion = CPicFrame::kMotionSpan;
    {
        SCOPED_TRACE("all plain");
        CPicLayer* layer = Layer({{5, plain}, {5, plain}});
        EXPECT_EQ(FrameType(layer, 0, 10, 1), kSelectionTypeFrame);
    }
    {
        SCOPED_TRACE("one motion span");
        // Four frames inside the span are enough: the type comes from the span they lie in, not
        // from selecting it whole.
        CPicLayer* layer = Layer({{10, motion}});
        EXPECT_EQ(FrameType(layer, 2, 4, 1), kSelectionTypeMotionTween);
    }
    {
        SCOPED_TRACE("classic spans");
        // Classic and shape tweens share one selection type, so a selection across both is not
        // treated as mixed.
        CPicLayer* layer = Layer({{5, classic}, {5, CPicFrame::kShapeTween}});
        EXPECT_EQ(FrameType(layer, 0, 10, 1), kSelectionTypeTweenFrame);
    }
    {
        SCOPED_TRACE("plain and motion on one layer");
        // Plain frames next to a motion span on the same layer have no common frame type, and the
        // result falls back to the document type.
        CPicLayer* layer = Layer({{5, plain}, {5, motion}});
        EXPECT_EQ(FrameType(layer, 0, 10, 1), kSelectionTypeDocument);
    }
    {
        SCOPED_TRACE("layers tween, plain, plain");
        // The layer added last is passed as the top one and the span reaches three layers down to
        // this one. A tween on the top layer alone is not enough to make the selection a tween.
        CPicLayer* third = Layer({{10, plain}});
        Layer({{10, plain}});
        CPicLayer* top = Layer({{10, classic}});
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(FrameType(top, 0, 10, 3), kSelectionTypeFrame);
    }
}

TEST_F(PiFrameTypeFixture, DuringAFrameDragTheInspectorTypeStays)
{
    CPicLayer* layer = Layer({{10, CPicFrame::kMotionSpan}});
    // Shape is a type that this frame selection would not give by itself, so getting it back
    // proves that the inspector's current type was held.
    manager.GetOrCreateInspector().SetSelectionType(kSelectionTypeShape);
    PIManager::SetFrameDragTest([] { return true; });
    EXPECT_EQ(FrameType(layer, 0, 3, 1), kSelectionTypeShape);
    // The same selection is asked for again with the drag over, which shows that the type was only
    // held and not lost.
    PIManager::SetFrameDragTest(nullptr);
    EXPECT_EQ(FrameType(layer, 0, 3, 1), kSelectionTypeMotionTween);
}

// Counts the panel's requests for a fresh selection.
struct PiRequestCounter : orrin::messaging::Listener<const RequestRecentSelectionChangeMessage&> {
    void ListenToMessage(const RequestRecentSelectionChangeMessage&) override { ++requests; }
    int requests = 0;
};

TEST(PIPanelRequests, DirtyMessagesCoalesceIntoOneRequest)
{
    auto panel = std::static_pointer_cast<PIPanel>(PIPanel::Make(PIPanel::kID, u"Properties"));
    PiRequestCounter counter;
    // The counter has to listen before the first broadcast, or a request sent too early would go
    // unseen.
    counter.ListenTo(panel->GetRequestBroadcaster());
    EXPECT_EQ(PIManager::sInstance, panel->GetManager());

    // A dirty message, then an immediate refresh: one request at once, no
    // timer left.
    ksadocmodel::messaging::GetSelectionDirtyMessageBroadcaster().BroadcastMessage({});
    // A dirty message only starts the timer. The interval reads positive while the timer runs and
    // negative once it is stopped.
    EXPECT_TRUE(panel->IsSelectionTimerPending());
    EXPECT_GT(panel->UI_GetTimerInterval(PIPanel::kSelectionTimerID), 0);
    EXPECT_EQ(counter.requests, 0);
    // Passing true asks at once and also cancels the pending timer, which would otherwise fire
    // later and ask a second time.
    panel->DirtySelection(true);
    EXPECT_EQ(counter.requests, 1);
    EXPECT_FALSE(panel->IsSelectionTimerPending());
    EXPECT_LT(panel->UI_GetTimerInterval(PIPanel::kSelectionTimerID), 0);

    // Two dirty messages before the timer fires: one request.
    counter.requests = 0;
    ksadocmodel::messaging::GetSelectionDirtyMessageBroadcaster().BroadcastMessage({});
    ksadocmodel::messaging::GetSelectionDirtyMessageBroadcaster().BroadcastMessage({});
    EXPECT_DOUBLE_EQ(panel->UI_GetTimerInterval(PIPanel::kSelectionTimerID), 0.01);
    // The return value tells whether the panel took the tick as its own. The next id has no timer
    // running here, so it is turned down and adds no request.
    EXPECT_TRUE(panel->UI_DoTimerNotify(PIPanel::kSelectionTimerID));
    EXPECT_FALSE(panel->UI_DoTimerNotify(PIPanel::kSelectionTimerID + 1));
    EXPECT_EQ(counter.requests, 1);
    EXPECT_FALSE(panel->IsSelectionTimerPending());

    std::vector<nubraui::ui::PointF> sizes;
    panel->DoGetSnapSizes(sizes);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].x, 256);
    EXPECT_EQ(sizes[0].y, 500);
    EXPECT_EQ(panel->GetID(), 268);
    // Destroying the panel must also clear the static instance, since the manager it points to
    // goes with the panel.
    panel.reset();
    EXPECT_EQ(PIManager::sInstance, nullptr);
}

// A type held while frames are pressed or dragged in the timeline (a
// press that selects frames runs inside the timeline's capture, and a
// release on the pressed cell selects nothing more): the panel watches the
// drag, asking nothing while it runs, and asks once for the selection when
// it is over.
TEST(PIPanelRequests, ATypeHeldDuringAFrameDragIsAskedForOnceTheDragIsOver)
{
    auto panel = std::static_pointer_cast<PIPanel>(PIPanel::Make(PIPanel::kID, u"Properties"));
    PiRequestCounter counter;
    counter.ListenTo(panel->GetRequestBroadcaster());
    PIManager* manager = panel->GetManager();
    manager->GetOrCreateInspector().SetSelectionType(kSelectionTypeDocument);
    // The drag test captures this flag by reference, so flipping it is what ends the drag for the
    // panel.
    bool dragging = true;
    // Clears the static drag test however the test is left. It is declared after dragging and so
    // destroyed before it, which keeps the test function from referring to a dead local.
    struct TestBack {
        ~TestBack() { PIManager::SetFrameDragTest(nullptr); }
    } back;
    PIManager::SetFrameDragTest([&dragging] { return dragging; });
    // While the drag runs the held type comes back even for a null argument. The second call finds
    // the watch already set, so the timer is installed once and not twice.
    EXPECT_EQ(manager->GetFrameSelectionType(nullptr), kSelectionTypeDocument);
    EXPECT_EQ(manager->GetFrameSelectionType(nullptr), kSelectionTypeDocument);
    EXPECT_TRUE(panel->IsWaitingForFrameDrag());
    EXPECT_EQ(panel->UI_GetTimerInstallCount(PIPanel::kFrameDragTimerID), 1) << "one watch";
    // A tick during the drag is handled but keeps the timer running; the first tick after the drag
    // ends sends the request and stops it.
    EXPECT_TRUE(panel->UI_DoTimerNotify(PIPanel::kFrameDragTimerID));
    EXPECT_EQ(counter.requests, 0) << "nothing asked while the drag runs";
    EXPECT_GT(panel->UI_GetTimerInterval(PIPanel::kFrameDragTimerID), 0);
    dragging = false;
    EXPECT_TRUE(panel->UI_DoTimerNotify(PIPanel::kFrameDragTimerID));
    EXPECT_EQ(counter.requests, 1);
    EXPECT_FALSE(panel->IsWaitingForFrameDrag());
    EXPECT_LT(panel->UI_GetTimerInterval(PIPanel::kFrameDragTimerID), 0);
    EXPECT_FALSE(panel->UI_DoTimerNotify(PIPanel::kFrameDragTimerID)) << "no watch: not the panel's timer";
    EXPECT_EQ(counter.requests, 1);
}

} // namespace
