// Tween spans (next change, snapping to a motion guide, extracting frames,
// frame-by-frame conversion) and the tween commands of a page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "TimelineEditFixture.h"
#include "TimelineFixture.h"

namespace tweenedittest {

class TweenEditTest : public ::testing::Test
{
protected:
    static void SetType(CPicFrame* key, int type, int32_t bits = 0)
    {
        key->SetKeyMode((key->GetKeyMode() & ~0xFF) | type | bits);
    }
    static CPicShape* Placed(int strokes, int x, int y, SPOINT center)
    {
        CPicShape* shape = NewDrawing(strokes);
        MATRIX m;
        MatrixIdentity(&m);
        m.tx = x;
        m.ty = y;
        shape->SetMatrix(&m);
        shape->SetCenter(&center);
        return shape;
    }
    // With `pageOnly` the scene's page is compared, not the library: the
    // symbols a classic tween wraps drawing into stay when it is undone.
    void ExpectUndoRedo(const std::function<void()>& edit, bool pageOnly = false)
    {
        auto dump = [&] { return pageOnly ? DumpPage(t.content) : DumpDocument(&t.doc, t.content); };
        const std::string before = dump();
        edit();
        const std::string after = dump();
        EXPECT_NE(before, after);
        t.scene.Undo();
        EXPECT_EQ(dump(), before);
        t.scene.Redo();
        EXPECT_EQ(dump(), after);
    }

    TestClassScope classes;
    TimelineDocument t;
    RecordingAlerts alerts;
};

TEST_F(TweenEditTest, NextChangeOfStaticAndTweenedSpans)
{
    CPicLayer* layer = t.AddLayer({5, 10, 4});
    CPicFrame* span = layer->FindFrame(5);
    struct Case
    {
        int type;
        int n;
        int next;
    };
    const Case cases[] = {
        {0, 5, 15}, {0, 9, 15}, {0, 2, 5}, {0, 15, 16000},
        {1, 5, 6},  {1, 14, 15}, {1, 15, 16000}, {2, 7, 8}, {3, 8, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.n));
        SetType(span, c.type);
        EXPECT_EQ(span->NextChange(c.n), c.next);
    }
    // The layer asks the span at the frame.
    SetType(span, 0);
    EXPECT_EQ(layer->NextChange(7), 15);
}

TEST_F(TweenEditTest, SnappingMovesTheKeyObjectOntoTheGuide)
{
    CPicLayer* layer = t.AddLayer({10}, u"Tweened");
    CPicLayer* guide = t.AddLayer({10}, u"Guide");
    guide->SetGuide(true);
    layer->AttachGuide(guide);
    CPicFrame* key = layer->FindFrame(0);
    SetType(key, 1, CPicFrame::kSnapToGuide);

    struct Case
    {
        const char* name;
        int guideStrokeX;   // a stroke of 50 twips at y = 1000 on the guide (-1: none)
        int pieceOffset;    // a drawing piece holding that stroke, moved down (0: none)
        SPOINT center;
        int32_t keyMode;
        SPOINT moved;       // how far the key object moves
    };
    const Case cases[] = {
        // Straight above the guide point: one difference is zero, and it
        // still snaps.
        {"above", 20, 0, {40, 900}, 1 | CPicFrame::kSnapToGuide, {0, 100}},
        {"beside", 20, 0, {100, 1000}, 1 | CPicFrame::kSnapToGuide, {-30, 0}},
        {"on it", 20, 0, {40, 1000}, 1 | CPicFrame::kSnapToGuide, {0, 0}},
        {"no edge", -1, 0, {40, 900}, 1 | CPicFrame::kSnapToGuide, {0, 0}},
        {"no snap bit", 20, 0, {40, 900}, 1, {0, 0}},
        {"not classic", 20, 0, {40, 900}, 2 | CPicFrame::kSnapToGuide, {0, 0}},
        // The guide's edge lies in a drawing piece moved down by 500.
        {"in a piece", 20, 500, {40, 1300}, 1 | CPicFrame::kSnapToGuide, {0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicFrame* path = guide->FindFrame(0);
        while (CPicObj* child = path->GetFirstChild())
            delete child;
        ShapeFree(&path->shape);
        ShapeInit(&path->shape, nullptr);
        path->ConnectShape();
        if (c.guideStrokeX >= 0) {
            if (c.pieceOffset) {
                CPicShape* piece = Placed(0, 0, c.pieceOffset, SPOINT{0, 0});
                AddStrokes(piece, 1, c.guideStrokeX, 1000);
                path->AddChild(piece);
            } else {
                AddStrokes(path, 1, c.guideStrokeX, 1000);
            }
        }
        while (CPicObj* child = key->GetFirstChild())
            delete child;
        CPicShape* object = Placed(1, 0, 0, c.center);
        key->AddChild(object);
        key->SetKeyMode(c.keyMode);
        key->Resolve();
        EXPECT_EQ(object->matrix.tx, c.moved.x);
        EXPECT_EQ(object->matrix.ty, c.moved.y);
    }
}

TEST_F(TweenEditTest, ExtractingAFrameAndConvertingATween)
{
    CPicLayer* layer = t.AddLayer({4, 3});
    CPicFrame* key = layer->FindFrame(0);
    AddStrokes(key, 2);
    key->AddChild(NewDrawing(1, 100));
    key->AddChild(NewDrawing(3, 500));

    // A static span: the drawing and every object.
    auto shown = std::make_unique<CPicShape>(true);
    key->ExtractFrame(2, shown.get(), nullptr);
    EXPECT_EQ(shown->shape.nEdges, 2);
    EXPECT_EQ(SpansWithObjects(layer), "[0..3]2 [4..6]0");
    int children = 0;
    for (CPicObj* c = shown->GetFirstChild(); c; c = c->GetNext())
        ++children;
    EXPECT_EQ(children, 2);

    // A classic tween: only the first object, as it stands at any frame
    // until in-betweens are computed.
    SetType(key, 1);
    for (int frame : {0, 2}) {
        auto tweened = std::make_unique<CPicShape>(true);
        key->ExtractFrame(frame, tweened.get(), nullptr);
        EXPECT_EQ(tweened->shape.nEdges, 0);
        ASSERT_TRUE(tweened->GetFirstChild());
        EXPECT_EQ(tweened->GetFirstChild(), tweened->GetLastChild());
        EXPECT_EQ(DumpObject(tweened->GetFirstChild()), DumpObject(key->GetFirstChild()));
    }

    // Static and motion spans are not converted; a classic tween becomes a
    // keyframe per frame.
    SetType(layer->FindFrame(4), 0);
    const std::string before = DumpPage(t.content);
    t.Begin();
    layer->FindFrame(4)->ConvertTweenToFrameByFrameAnimation();
    t.End();
    EXPECT_EQ(DumpPage(t.content), before);
    ExpectUndoRedo([&] {
        t.Begin();
        key->ConvertTweenToFrameByFrameAnimation();
        t.End();
    });
    EXPECT_EQ(SpansWithObjects(layer), "[0..0]2 [1..1]1 [2..2]1 [3..3]1 [4..6]0");
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(layer->FindFrame(f)->GetSpanType(), 0);
    EXPECT_EQ(layer->FindFrame(1)->GetKeyMode() & 0x6FF, 0x600);
}

TEST_F(TweenEditTest, ShapeAndClassicTweensOnTheSelectedKeyframes)
{
    CPicLayer* layer = t.AddLayer({3, 3, 3});
    AddStrokes(layer->FindFrame(0), 1);
    layer->FindFrame(3)->AddChild(new CPicSymbol(false));
    AddStrokes(layer->FindFrame(6), 1);
    CFrameSelectionList all;
    all.AddItem(CFrameSelection(layer, 0, 9));

    ExpectUndoRedo([&] { EXPECT_TRUE(t.content->CreateShapeTween(&all)); });
    EXPECT_EQ(layer->FindFrame(0)->GetSpanType(), 2);
    EXPECT_EQ(layer->FindFrame(3)->GetSpanType(), 0);  // an instance on top
    EXPECT_EQ(layer->FindFrame(6)->GetSpanType(), 2);

    // A classic tween of the first keyframe: the keyframe that ends it is
    // prepared but keeps its type.
    CFrameSelectionList first;
    first.AddItem(CFrameSelection(layer, 0, 1));
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Classic Tween Sync On", 1);
    ExpectUndoRedo([&] { EXPECT_TRUE(t.content->CreateMotionTween(&first)); }, true);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Classic Tween Sync On", 0);
    // Type 1, snap and sync; the orient, scale and rotate bits are kept.
    EXPECT_EQ(layer->FindFrame(0)->GetKeyMode() & 0x1FFF, 0x1E01);
    // Frames chosen in the middle of a span tween that span (one step) and
    // no other; the keyframe that ends it keeps its type.
    SetType(layer->FindFrame(0), 0);
    CFrameSelectionList inside;
    inside.AddItem(CFrameSelection(layer, 1, 1));
    ExpectUndoRedo([&] { EXPECT_TRUE(t.content->CreateMotionTween(&inside)); });
    EXPECT_EQ(layer->FindFrame(0)->GetSpanType(), 1);
    EXPECT_EQ(layer->FindFrame(3)->GetSpanType(), 0);
    EXPECT_EQ(layer->FindFrame(6)->GetSpanType(), 2);
    SetType(layer->FindFrame(6), 0);
    CFrameSelectionList middle;
    middle.AddItem(CFrameSelection(layer, 7, 1));
    ExpectUndoRedo([&] { EXPECT_TRUE(t.content->CreateShapeTween(&middle)); });
    EXPECT_EQ(layer->FindFrame(6)->GetSpanType(), 2);
    EXPECT_EQ(layer->FindFrame(3)->GetSpanType(), 0);
    CFrameSelectionList last;
    last.AddItem(CFrameSelection(layer, 6, 1));
    t.content->CreateMotionTween(&last);
    EXPECT_EQ(layer->FindFrame(6)->GetKeyMode() & 0x1FFF, 0x1601);

    // Removing tweens sets sync and snap, also where they were clear.
    SetType(layer->FindFrame(3), 2);
    ExpectUndoRedo([&] { EXPECT_TRUE(t.content->RemoveTween(&all)); });
    for (int f : {0, 3, 6})
        EXPECT_EQ(layer->FindFrame(f)->GetKeyMode() & 0x18FF, 0x1800);

    // Without a document page the tween commands refuse.
    CPicPage loose;
    EXPECT_FALSE(loose.CreateShapeTween(&all));
    EXPECT_FALSE(loose.CreateMotionTween(&all));
}

TEST_F(TweenEditTest, MotionTweenCommandsTellWhatCouldNotBeTweened)
{
    CPicLayer* c = t.AddLayer({5}, u"C");
    CPicLayer* b = t.AddLayer({5}, u"B");
    CPicLayer* g = t.AddLayer({5}, u"G");
    CPicLayer* a = t.AddLayer({5}, u"A");
    g->SetGuide(true);
    b->AttachGuide(g);
    c->AttachGuide(g);
    int frames = 0;
    CFrameSelection span;

    // One keyframe with a frame script: the frame-script message.
    a->FindFrame(0)->Actions().SetActionText(u"stop();");
    CFrameSelectionList one;
    one.AddItem(CFrameSelection(a, 0, 1));
    EXPECT_FALSE(t.content->CreateNewMotionObject(&one, u"Tween", frames, span, nullptr));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"ActionScript exists on the selected frame"), std::u16string::npos);

    // Several layers, two of which cannot hold motion tweens: one message.
    alerts.texts.clear();
    a->FindFrame(0)->Actions().SetActionText(u"");
    CFrameSelectionList several;
    for (CPicLayer* layer : {a, b, c})
        several.AddItem(CFrameSelection(layer, 0, 5));
    EXPECT_FALSE(t.content->ApplyMotionObject(&several, u"<Motion/>", frames, span, nullptr));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"could not be applied to some of the selected frames"), std::u16string::npos);
    EXPECT_EQ(span.layer, nullptr);
}

TEST_F(TweenEditTest, AClassicTweenWrapsLooseDrawingAndObjectsIntoAGraphicSymbol)
{
    CPicLayer* layer = t.AddLayer({4, 4, 4});
    // Loose strokes and a group above them; an instance alone; a keyframe
    // with nothing.
    CPicFrame* mixed = layer->FindFrame(0);
    AddStrokes(mixed, 1, 0, 0);
    mixed->AddChild(NewDrawing(1, 100, 40));
    mixed->Invalidate(CPicObj::kInvalidateSelf);
    CPicBounds content;
    mixed->CPicShape::GetBounds(&content);
    const SRECT where = content.m_rect;
    auto* alone = new CPicSymbol(false);
    layer->FindFrame(4)->AddChild(alone);
    CFrameSelectionList all;
    all.AddItem(CFrameSelection(layer, 0, 12));
    ExpectUndoRedo([&] { EXPECT_TRUE(t.content->CreateMotionTween(&all)); }, true);

    // One graphic symbol, "Tween 1", holds both (the strokes as a drawing
    // object at the bottom); its instance alone is left, where the content
    // was.
    EXPECT_EQ(SpansWithObjects(layer), "[0..3]1 [4..7]1 [8..11]0");
    EXPECT_EQ(mixed->shape.nEdges, 0);
    CPicSymbol* instance = mixed->GetFirstChild()->GetCPicSymbolPtr();
    ASSERT_TRUE(instance);
    CDocumentPage* symbol = instance->GetLibraryPage();
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->GetName().ToUtf8(), "Tween 1");
    EXPECT_EQ(symbol->GetSymbolType(), 0);
    ASSERT_TRUE(symbol->DefaultLayer());
    std::string inside;
    for (CPicObj* o = symbol->DefaultLayer()->GetFirstChild(); o; o = o->GetNext())
        inside += !o->IsPicShape() ? "object " : o->IsFloater() ? "drawing " : "group ";
    EXPECT_EQ(inside, "drawing group ");
    CPicBounds shown;
    instance->GetBounds(&shown);
    EXPECT_NEAR(shown.m_rect.xmin, where.xmin, 2);
    EXPECT_NEAR(shown.m_rect.xmax, where.xmax, 2);
    EXPECT_NEAR(shown.m_rect.ymin, where.ymin, 2);
    EXPECT_NEAR(shown.m_rect.ymax, where.ymax, 2);
    // The instance alone and the empty keyframe tween as they stand.
    EXPECT_EQ(layer->FindFrame(4)->GetFirstChild(), alone);
    for (int f : {0, 4, 8})
        EXPECT_EQ(layer->FindFrame(f)->GetKeyMode() & 0x10FF, 0x1001) << f;

    // Again after undo: the name taken, the next number.
    t.scene.Undo();
    EXPECT_GT(mixed->shape.nEdges, 0);
    EXPECT_TRUE(t.content->CreateMotionTween(&all));
    ASSERT_TRUE(mixed->GetFirstChild()->GetCPicSymbolPtr());
    EXPECT_EQ(mixed->GetFirstChild()->GetCPicSymbolPtr()->GetLibraryPage()->GetName().ToUtf8(), "Tween 2");
}

TEST_F(TweenEditTest, TweenSymbolsTakeTheFirstFreeNumber)
{
    EXPECT_EQ(CPicPage::TweenSymbolName(&t.doc).ToUtf8(), "Tween 1");
    CDocumentPage one(&t.doc);
    one.SetLabel(u"Tween 1");
    CDocumentPage three(&t.doc);
    three.SetLabel(u"Tween 3");
    one.SetNextPage(&three);
    t.doc.SetFirstSymbol(&one);
    EXPECT_EQ(CPicPage::TweenSymbolName(&t.doc).ToUtf8(), "Tween 2");
    one.SetLabel(u"tween 2");
    EXPECT_EQ(CPicPage::TweenSymbolName(&t.doc).ToUtf8(), "Tween 1");
    t.doc.SetFirstSymbol(nullptr);
    one.SetNextPage(nullptr);
}

} // namespace tweenedittest
