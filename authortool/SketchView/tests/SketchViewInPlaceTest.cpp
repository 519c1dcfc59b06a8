// A symbol edited in place: the scene around it is faded and drawn under
// it, its space maps to the root page through the instance; and what the
// view hears from the document model.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "SketchViewFixture.h"
#include "ObjectStore/PicSymbol.h"
#include "StageView/InPlaceObj.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace {

using namespace sketchviewtest;

struct InPlacePages {
    StageDocument d;
    CDocumentPage symbol{&d.doc};
    CPicPage* symbolContent = new CPicPage;
    CPicSymbol* instance = new CPicSymbol(false);
    InPlacePages()
    {
        symbol.SetContent(symbolContent);
        symbol.SetSymbolNumber(1);
        CPicLayer* sceneLayer = d.AddLayer({1});
        AddFilledRect(sceneLayer->FindFrame(0), SRECT{0, 1000, 0, 1000}, kRed);
        sceneLayer->FindFrame(0)->AddChild(instance);
        auto* layer = new CPicLayer;
        symbolContent->AddChild(layer, CPicObj::kLast);
        AddFilledRect(layer->Create(), SRECT{0, 200, 0, 200}, 0xFF00FF00u);
        MATRIX placed{fixed1, 0, 0, fixed1, 2000, 3000};
        instance->SetMatrix(&placed);
    }
    ~InPlacePages() { symbol.FreeContents(); }
    // The instance's level on the view's stack.
    void Enter(TestSketchView& view)
    {
        auto* level = new CInPlaceObj(&view, d.content, instance, 0);
        view.PushInPlaceStack(&level);
    }
};

TEST(SketchViewInPlace, SceneAroundFadesUnlessFullQuality)
{
    InPlacePages p;
    TestSketchView view;
    view.SetPage(&p.d.scene);
    view.ShowPageInPlace(&p.symbol);
    p.Enter(view);
    EXPECT_TRUE(view.InSymbolInPlaceOnPage());
    MATRIX toRoot;
    view.SymbolToRoot(&toRoot);
    EXPECT_EQ(toRoot.tx, 2000);
    EXPECT_EQ(toRoot.ty, 3000);
    struct Case {
        int drawMode;
        int16_t sceneRed;
    } cases[] = {{3, 128}, {4, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawMode);
        p.d.doc.SetDrawMode(c.drawMode);
        RecordingDraw draw;
        view.DrawPageObj(&draw);
        ASSERT_EQ(draw.shapes.size(), 2u);
        EXPECT_EQ(draw.shapes[0].shape, &p.d.content->GetFirstChild()->GetCPicLayerPtr()->FindFrame(0)->shape);
        EXPECT_EQ(draw.shapes[0].cx.ra, c.sceneRed);
        if (c.sceneRed != 256) {
            EXPECT_EQ(draw.shapes[0].editable, nullptr);
        }
        // The symbol's own frame at full colour, selectable, in root space.
        EXPECT_EQ(draw.shapes[1].cx.flags, 0);
        EXPECT_NE(draw.shapes[1].editable, nullptr);
        EXPECT_EQ(draw.viewMatrix.tx, 2000);
        EXPECT_EQ(draw.editMatrix.ty, 3000);
    }
    view.ClearInPlaceStack();
    EXPECT_FALSE(view.InSymbolInPlaceOnPage());
}

TEST(SketchViewInPlace, ModelMessagesAndThePlayer)
{
    StageDocument d;
    d.AddLayer({1});
    TestSketchView view;
    view.SetPage(&d.scene);
    namespace msg = ksadocmodel::messaging;
    msg::GetViewDraw3DBoundMessageBroadcaster().BroadcastMessage(msg::ViewDraw3DBoundMessage{true});
    EXPECT_TRUE(view.GetRefreshFlag());
    msg::GetDocumentPlayerChangedMessageBroadcaster().BroadcastMessage(msg::DocumentPlayerChanged{});
    EXPECT_FALSE(view.GetRefreshFlag());
    view.ValidateBufferRect();
    msg::GetExportInvisibleLayersUpdatedMessageBroadcaster().BroadcastMessage(
        msg::ExportInvisibleLayersUpdatedMessage{&d.doc, true});
    EXPECT_EQ(view.GetInvalidRect().xmax, 8000);

    // Without the stage movie file no player is made; a given one is kept
    // and lets go of the buffer when it is freed.
    CSketchView::CheckStageSWF();
    EXPECT_FALSE(CSketchView::StageSWFExists());
    EXPECT_EQ(view.GetStagePlayer(true), nullptr);
    RecordingStagePlayer player;
    view.SetStagePlayer(&player);
    EXPECT_EQ(view.GetStagePlayer(true), &player);
    ASSERT_TRUE(view.UpdateBuffer());
    player.m_bitmap = &view.Bits();
    player.m_view = &view;
    view.FreeBuffer();
    EXPECT_EQ(player.GetBitmap(), nullptr);
    EXPECT_FALSE(view.Bits().BitsValid());
    view.SetStagePlayer(nullptr);
}

} // namespace
