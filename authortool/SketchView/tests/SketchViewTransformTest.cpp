// Transforming the selection on the stage view: the rectangle fit's scale,
// the pivot of a turn, the "Reshape" step, the size limit of objects
// exported as bitmaps, the pixel nudge and the snap target under a point.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/standin/StageAlerts.h"
#include "History/TransactionDescriptor.h"
#include "Geometry/FMatrix.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "SketchViewFixture.h"
#include "StageView/InPlaceObj.h"
#include "orrin/Commands.h"

namespace {

using namespace sketchviewtest;

// An object that keeps the matrices it is given and moves its box by them.
class XformProbe : public CPicObj, public GraphicEffectInstance
{
public:
    // The object and its effects part are the same instance, so the base is given this and
    // m_effects points back at it. The capability is what the bitmap export test builds on with
    // SetBitmapMode.
    explicit XformProbe(SRECT box) : GraphicEffectInstance(this), m_box(box)
    {
        m_effects = this;
        AddCapabilities(kSupportsExportAsBitmap);
    }
    // m_effects points at the probe itself. It is cleared before the base destructors run, so that
    // none of them can follow it to an object already being destroyed.
    ~XformProbe() override { m_effects = nullptr; }
    // Grows the caller's rectangle by the box and does not overwrite it, so the bounds of several
    // probes add up to their union.
    void GetBounds(CPicBounds* bounds, bool, bool) override { RectUnion(&bounds->m_rect, &m_box, &bounds->m_rect); }
    void Transform(MATRIX* m, bool, bool, bool) override
    {
        // The undo state is saved before the box moves, since it has to describe the object as it
        // was.
        SaveUndo(0);
        got.push_back(*m);
        // Source and destination are the same rectangle, so the box follows each matrix and a
        // later one starts from the moved box.
        MatrixTransformRect(m, &m_box, &m_box);
    }
    bool CanHaveInstanceName() override { return named; }
    const SRECT& Box() const { return m_box; }

    // One entry for each Transform call, in order. An empty list means the view left the object
    // alone, which several tests check.
    std::vector<MATRIX> got;
    // Cleared by a test to make a probe that cannot be a target.
    bool named = true;

private:
    SRECT m_box;
};

struct XformScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    // Lives as long as the scene and keeps the alerts raised meanwhile in its calls list, where
    // the size limit test reads their text.
    stagealerts::RecordingAlerts alerts;
    XformScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        // The zoom is pixels per twip in 16.16 fixed point: 65536 / 20 = 3276.8, rounded to 3277,
        // is 100 %. One screen pixel is then 20 twips.
        view.Zoom(3277, nullptr);
    }
    // Adds to the scene's own frame unless another one is given. The probe is selected by default,
    // as most tests transform it at once.
    XformProbe* Add(SRECT box, bool selected = true, CPicFrame* into = nullptr)
    {
        auto* probe = new XformProbe(box);
        (into ? into : frame)->AddChild(probe);
        probe->SetSelected(selected);
        return probe;
    }
    // Hands back only the steps that can be undone; the redo list and the extra number are
    // dropped.
    std::vector<TransactionDescriptor> Undo()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        return undo;
    }
};

TEST(SketchViewTransform, RectangleFitScales)
{
    struct Case {
        const char* name;
        SRECT from, to;
        SFIXED a, d;
        int32_t tx, ty;
    };
    // The offset keeps the corner in place after scaling: target corner minus scale times source
    // corner. The first case gives 1000 - 2 * 1000 = -1000, and the pure move gives 200 - 0 = 200.
    // Scales are 16.16 fixed point, so 0x10000 is 1.0.
    const Case cases[] = {
        // Below a pixel the source counts as 20 twips: 2.0, not 4.0.
        {"10 twips to 40", {1000, 1010, 1000, 1010}, {1000, 1040, 1000, 1040}, 0x20000, 0x20000, -1000, -1000},
        {"1000 to 3000 wide, height kept", {0, 1000, 0, 500}, {0, 3000, 0, 500}, 0x30000, 0x10000, 0, 0},
        {"a pure move", {0, 1000, 0, 500}, {200, 1200, -100, 400}, 0x10000, 0x10000, 200, -100},
        // 1000 / 3000 = 0.3333 rounds half up to 0x5555.
        {"a third", {0, 3000, 0, 3000}, {0, 1000, 0, 1000}, 0x5555, 0x5555, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XformScene s;
        XformProbe* probe = s.Add(c.from);
        // The case is const and the call takes plain pointers, so it works on copies.
        SRECT from = c.from, to = c.to;
        s.view.TransformSelection(&from, &to, true, true);
        ASSERT_EQ(1u, probe->got.size());
        EXPECT_EQ(c.a, probe->got[0].a);
        EXPECT_EQ(c.d, probe->got[0].d);
        EXPECT_EQ(c.tx, probe->got[0].tx);
        EXPECT_EQ(c.ty, probe->got[0].ty);
        const auto undo = s.Undo();
        // Asserted because back() on an empty list is undefined.
        ASSERT_FALSE(undo.empty());
        EXPECT_EQ("Reshape", undo.back().GetUndoString().ToUtf8());
    }
}

TEST(SketchViewTransform, TurnsAboutThePivot)
{
    MATRIX turn;
    MatrixIdentity(&turn);
    // The angle is 16.16 degrees: 0x5A is 90, so this is a quarter turn.
    MatrixRotate(&turn, 0x5A0000);
    {
        SCOPED_TRACE("two objects turn about the bounds' centre, whatever their own points");
        XformScene s;
        XformProbe* a = s.Add(SRECT{0, 1000, 0, 1000});
        XformProbe* b = s.Add(SRECT{2000, 3000, 0, 1000});
        // Both objects get a point far from the expected pivot, so a turn about either object's
        // own point would show.
        const SPOINT own{0, 0};
        a->SetCenter(&own);
        b->SetCenter(&own);
        s.view.TransformSelection(&turn, true, false, false, false, true);
        ASSERT_EQ(1u, a->got.size());
        // The joint bounds run from 0 to 3000 across and 0 to 1000 down, which puts the centre at
        // (1500, 500).
        const SPOINT centre{1500, 500};
        SPOINT moved;
        // A quarter turn leaves only its pivot in place, so a point that maps to itself is the
        // pivot.
        MatrixTransformPoint(&a->got[0], &centre, &moved);
        EXPECT_EQ(centre.x, moved.x);
        EXPECT_EQ(centre.y, moved.y);
        EXPECT_EQ(1u, s.Undo().size());
    }
    {
        SCOPED_TRACE("one object turns about its transformation point");
        XformScene s;
        XformProbe* a = s.Add(SRECT{0, 1000, 0, 1000});
        const SPOINT own{100, 200};
        a->SetCenter(&own);
        // The last argument is false here and true in the block above. That is why this turn
        // leaves the history empty and the other one makes a step.
        s.view.TransformSelection(&turn, true, false, false, false, false);
        ASSERT_EQ(1u, a->got.size());
        SPOINT moved;
        MatrixTransformPoint(&a->got[0], &own, &moved);
        EXPECT_EQ(own.x, moved.x);
        EXPECT_EQ(own.y, moved.y);
        EXPECT_TRUE(s.Undo().empty());
    }
    {
        SCOPED_TRACE("one tweened object turns about its place on the tween, not its own point");
        struct TweenAt : MotionTransform {
            CPicObj* target = nullptr;
            bool GetAnimationXFormMatrix(CPicObj* object, MATRIX* out, unsigned, bool) override
            {
                // Answers only for the one object under test; for others it reports that there is
                // no tween matrix.
                if (object != target)
                    return false;
                MatrixIdentity(out);
                out->tx = 700;
                out->ty = -300;
                return true;
            }
        } tween;
        XformScene s;
        XformProbe* a = s.Add(SRECT{0, 1000, 0, 1000});
        const SPOINT own{100, 200};
        a->SetCenter(&own);
        tween.target = a;
        // The hook is global and tween is a local, so the previous one goes back straight after
        // the call. It has to happen before the assertions, because a failing ASSERT leaves the
        // test and would keep a pointer to a dead object installed.
        MotionTransform* previous = SetMotionTransform(&tween);
        s.view.TransformSelection(&turn, true, false, false, false, false);
        SetMotionTransform(previous);
        ASSERT_EQ(1u, a->got.size());
        // The pivot is the offset of the tween's matrix, well away from the object's own point at
        // (100, 200).
        const SPOINT place{700, -300};
        SPOINT moved;
        MatrixTransformPoint(&a->got[0], &place, &moved);
        EXPECT_EQ(place.x, moved.x);
        EXPECT_EQ(place.y, moved.y);
    }
}

TEST(SketchViewTransform, BitmapExportSizeLimit)
{
    struct Case {
        int32_t width;
        bool refused;
    };
    // 80000 twips are exactly 4000 pixels and already too wide, while one twip less is accepted.
    // The limit itself is therefore excluded.
    for (const Case c : {Case{80000, true}, Case{79999, false}}) {
        SCOPED_TRACE(c.width);
        XformScene s;
        XformProbe* probe = s.Add(SRECT{0, 1000, 0, 1000});
        // If the mode did not take, the case would try the limit on an ordinary object, so the
        // test stops here.
        ASSERT_TRUE(probe->SetBitmapMode(2));
        SRECT from{0, 1000, 0, 1000}, to{0, c.width, 0, 1000};
        s.view.TransformSelection(&from, &to, true, true);
        // A refusal comes before the object is touched: it gets no matrix at all, not a reduced
        // one.
        EXPECT_EQ(c.refused, probe->got.empty());
        // Exactly one alert for a refusal and none otherwise. Asserting the count also guards the
        // read of calls[0] below.
        ASSERT_EQ(c.refused ? 1u : 0u, s.alerts.calls.size());
        if (c.refused) {
            EXPECT_NE(std::string::npos, s.alerts.calls[0].find("less than 4000 by 4000 pixels"));
        }
    }
}

TEST(SketchViewTransform, NudgeToWholePixels)
{
    XformScene s;
    XformProbe* off = s.Add(SRECT{1003, 1013, 2000, 2020});   // centre 1008, 2010
    XformProbe* on = s.Add(SRECT{4000, 4040, 4000, 4040});    // centre on the grid
    s.view.NudgeSelectionToPixel(true);
    // In pixels the centre is at 50.4 and 100.5. It goes to 50 and 101, that is 1000 and 2020
    // twips, so the offsets are -8 and +10.
    ASSERT_EQ(1u, off->got.size());
    EXPECT_EQ(-8, off->got[0].tx);
    EXPECT_EQ(10, off->got[0].ty);   // a half pixel goes away from zero
    // Its centre, 4020, is pixel 201 exactly, so it gets no matrix, not even an identity.
    EXPECT_TRUE(on->got.empty());
    EXPECT_EQ(1u, s.Undo().size());
}

TEST(SketchViewTransform, ValidTargetUnderAPoint)
{
    XformScene s;
    CPicLayer* lower = s.d.AddLayer({1});
    CPicFrame* lowerFrame = lower->FindFrame(0);
    XformProbe* selected = s.Add(SRECT{0, 1000, 0, 1000}, true);
    XformProbe* unnamed = s.Add(SRECT{0, 1000, 0, 1000}, false);
    unnamed->named = false;
    XformProbe* target = s.Add(SRECT{0, 1000, 0, 1000}, false, lowerFrame);
    SPOINT inside{500, 500}, outside{5000, 5000};
    // All three probes cover the point. The selected one and the unnamed one are passed over, and
    // the search goes on into the lower layer.
    EXPECT_EQ(target, s.view.GetValidTarget(&inside));
    EXPECT_EQ(nullptr, s.view.GetValidTarget(&outside));
    // Objects of a hidden layer do not count, so nothing is left to find under the point.
    lower->SetHidden(true, false);
    EXPECT_EQ(nullptr, s.view.GetValidTarget(&inside));
    // Being selected was all that kept this probe out; once deselected it is found, with the lower
    // layer still hidden.
    selected->SetSelected(false);
    EXPECT_EQ(selected, s.view.GetValidTarget(&inside));
}

} // namespace

namespace {

// A view whose rendering of the scratch page throws, or counts.
class RenderingView : public TestSketchView
{
public:
    CPicBitmap* RenderPageToBitmap(CSketchDoc* doc, CPicPage* page, const SRECT& bounds) override
    {
        // Counts before it may throw, so renders is the number of attempts and not of finished
        // bitmaps.
        ++renders;
        if (throwOnRender)
            throw std::bad_alloc();
        return TestSketchView::RenderPageToBitmap(doc, page, bounds);
    }
    int renders = 0;
    bool throwOnRender = false;
};

struct BitmapScene {
    StageDocument d;
    // The layer added first lies above the one added next, and each gets a frame for the boxes
    // below.
    CPicLayer* top = d.AddLayer({1});
    CPicLayer* bottom = d.AddLayer({1});
    RenderingView view;
    CPicShape* a = nullptr;
    CPicShape* b = nullptr;
    CPicShape* kept = nullptr;
    BitmapScene()
    {
        top->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        // The two selected boxes lie in different layers and overlap; their union is 0 to 800 both
        // ways. The unselected one shares the top layer with a, to show what a conversion must
        // leave alone.
        a = Box(top, SRECT{0, 400, 0, 400}, true);
        kept = Box(top, SRECT{1000, 1400, 0, 400}, false);
        b = Box(bottom, SRECT{200, 800, 200, 800}, true);
    }
    static CPicShape* Box(CPicLayer* layer, SRECT r, bool selected)
    {
        auto* box = new CPicShape(false);
        layer->FindFrame(0)->AddChild(box);
        AddFilledRect(box, r, kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        box->SetSelected(selected);
        return box;
    }
    // Lists the children in sibling order. Comparing two lists thus checks both that the very same
    // objects are there and that their stacking order is unchanged.
    static std::vector<CPicObj*> Children(CPicLayer* layer)
    {
        std::vector<CPicObj*> out;
        for (CPicObj* c = layer->FindFrame(0)->GetFirstChild(); c; c = c->GetNext())
            out.push_back(c);
        return out;
    }
};

TEST(SketchViewToBitmap, TheBitmapGoesToTheLastObjectsLayer)
{
    BitmapScene s;
    // The selection as the convert command passes it, the bottom layer's
    // object last.
    std::vector<CPicObj*> objects{s.a, s.b};
    // The Library panel hears of the new item.
    struct LibraryHeard : orrin::messaging::Listener<const InvalidateItemListMessage&> {
        int times = 0;
        void ListenToMessage(const InvalidateItemListMessage&) override { ++times; }
    } heard;
    CLibraryController* library = s.view.GetDocument()->GetLibraryController();
    ASSERT_NE(library, nullptr);
    // Listening starts before the conversion, or the message would be missed. The listener is
    // declared after the scene, so it is destroyed before the document with the library it listens
    // to.
    heard.ListenTo(library->m_itemListBroadcaster);
    s.view.ConvertSelectionToBitmap(objects);
    EXPECT_EQ(1, s.view.renders);
    // How often the list is announced is left open; the test only needs one message.
    EXPECT_GE(heard.times, 1);
    // The top layer keeps only the unselected box; the bottom one holds the
    // bitmap alone, selected.
    EXPECT_EQ(std::vector<CPicObj*>{s.kept}, BitmapScene::Children(s.top));
    const auto lower = BitmapScene::Children(s.bottom);
    ASSERT_EQ(1u, lower.size());
    EXPECT_NE(nullptr, dynamic_cast<CPicBitmap*>(lower[0]));
    EXPECT_TRUE(lower[0]->IsSelected());
}

TEST(SketchViewToBitmap, AThrowingRenderPutsEverythingBackAndUndoOn)
{
    BitmapScene s;
    s.view.throwOnRender = true;
    // Taken before the throw, as pointers, so the comparison below wants the original objects back
    // and not equal copies.
    const auto topBefore = BitmapScene::Children(s.top);
    const auto bottomBefore = BitmapScene::Children(s.bottom);
    std::vector<CPicObj*> objects = s.view.GetSelectedStageObjects();
    // The error is passed on to the caller once the state is restored, not swallowed.
    EXPECT_THROW(s.view.ConvertSelectionToBitmap(objects), std::bad_alloc);
    EXPECT_EQ(topBefore, BitmapScene::Children(s.top));
    EXPECT_EQ(bottomBefore, BitmapScene::Children(s.bottom));
    EXPECT_TRUE(s.a->IsSelected());
    EXPECT_TRUE(s.b->IsSelected());
    // The flag is static and shared by all documents, so one left set would also stop recording in
    // the tests that follow.
    EXPECT_FALSE(CUndoTransaction::m_undoDisabled);
    // Undo records again: a Clear is one step.
    s.view.HandleEditClear();
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    s.d.doc.GetUndoDescriptors(undo, redo, out);
    // The failed conversion must leave no step of its own, so the Clear stands alone in the
    // history.
    EXPECT_EQ(1u, undo.size());
}

TEST(SketchViewToBitmap, TheCommandIsOneStepThatUndoes)
{
    BitmapScene s;
    ASSERT_TRUE(s.view.CanConvertSelectionToBitmap());
    const auto topBefore = BitmapScene::Children(s.top);
    const auto bottomBefore = BitmapScene::Children(s.bottom);
    s.view.OnConvertSelectionToBitmap();
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    s.d.doc.GetUndoDescriptors(undo, redo, out);
    // The conversion removes two objects from two layers and adds a bitmap, yet the user sees one
    // step. The assertion also guards back() below.
    ASSERT_EQ(1u, undo.size());
    EXPECT_EQ("Convert to Bitmap", undo.back().GetUndoString().ToUtf8());
    EXPECT_EQ(std::vector<CPicObj*>{s.kept}, BitmapScene::Children(s.top));
    s.view.HandleEditUndo();
    // The undo returns the original objects to their places, not copies.
    EXPECT_EQ(topBefore, BitmapScene::Children(s.top));
    EXPECT_EQ(bottomBefore, BitmapScene::Children(s.bottom));
}

bool IsLibraryItem(CSketchDoc* doc, CMediaElem* item)
{
    // Walks the document's linked list of media and compares addresses, so an equal but separate
    // item does not count.
    for (CMediaElem* m = MediaDocument::GetFirstMedia(doc); m; m = m->nextMedia)
        if (m == item)
            return true;
    return false;
}

TEST(SketchViewToBitmap, TheBitmapCoversTheSelectionAndIsALibraryItem)
{
    BitmapScene s;
    s.view.OnConvertSelectionToBitmap();
    const auto lower = BitmapScene::Children(s.bottom);
    ASSERT_EQ(1u, lower.size());
    auto* bitmap = dynamic_cast<CPicBitmap*>(lower[0]);
    ASSERT_NE(nullptr, bitmap);
    // The union of the two boxes, (0,0)-(800,800), to within a pixel.
    CPicBounds b;
    bitmap->GetBounds(&b);
    // The tolerance of 20 twips is one pixel, since the bitmap's edges fall on whole pixels.
    EXPECT_NEAR(0, b.m_rect.xmin, 20);
    EXPECT_NEAR(0, b.m_rect.ymin, 20);
    EXPECT_NEAR(800, b.m_rect.xmax, 20);
    EXPECT_NEAR(800, b.m_rect.ymax, 20);
    // The object on the stage only refers to its bits, so those have to be in the document's media
    // list too.
    EXPECT_TRUE(IsLibraryItem(&s.d.doc, bitmap->GetBits()));
    s.view.HandleEditUndo();
    const auto restored = BitmapScene::Children(s.bottom);
    // The bitmap is gone from the layer and the box is back as its only child.
    EXPECT_EQ(std::vector<CPicObj*>{s.b}, restored);
}

TEST(SketchViewToBitmap, ObjectsOfTweenedFramesAreDeselectedAndLeftOut)
{
    struct Case {
        int spanType;
        bool converted;
    };
    const Case cases[] = {
        {CPicFrame::kStatic, true},
        {CPicFrame::kClassicTween, false},
        {CPicFrame::kShapeTween, false},
        {CPicFrame::kMotionSpan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spanType);
        BitmapScene s;
        // Set after the scene has selected its boxes, so the object is already selected when its
        // frame becomes a tween.
        s.bottom->FindFrame(0)->SetKeyMode(c.spanType);
        // Holds in each case, because the box in the top layer stays convertible even when the
        // bottom frame is tweened.
        ASSERT_TRUE(s.view.CanConvertSelectionToBitmap());
        s.view.OnConvertSelectionToBitmap();
        const auto upper = BitmapScene::Children(s.top);
        const auto lower = BitmapScene::Children(s.bottom);
        if (c.converted) {
            // Both boxes in one bitmap, in the bottom layer.
            EXPECT_EQ(std::vector<CPicObj*>{s.kept}, upper);
            // Checked before lower[0] is read.
            ASSERT_EQ(1u, lower.size());
            EXPECT_NE(nullptr, dynamic_cast<CPicBitmap*>(lower[0]));
        } else {
            // The tweened box stays, unselected; the other one alone
            // becomes the bitmap, in its own layer.
            EXPECT_EQ(std::vector<CPicObj*>{s.b}, lower);
            // The command drops the box from the selection instead of refusing the whole selection
            // because of it.
            EXPECT_FALSE(s.b->IsSelected());
            ASSERT_EQ(2u, upper.size());
            // The bitmap does not take the place of the box it replaces: it comes after the child
            // that stayed.
            EXPECT_EQ(s.kept, upper[0]);
            EXPECT_NE(nullptr, dynamic_cast<CPicBitmap*>(upper[1]));
        }
    }
}

TEST(SketchViewToBitmap, NothingToConvertIsDisabledAndMakesNoStep)
{
    // Nothing selected; and a selection that lies wholly in a tween.
    for (const bool tweened : {false, true}) {
        SCOPED_TRACE(tweened);
        BitmapScene s;
        // The top box is deselected in both runs. With the tween the bottom box stays selected but
        // cannot be converted; without it nothing is selected.
        s.a->SetSelected(false);
        if (tweened)
            s.bottom->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);
        else
            s.b->SetSelected(false);
        const auto topBefore = BitmapScene::Children(s.top);
        const auto bottomBefore = BitmapScene::Children(s.bottom);
        EXPECT_FALSE(s.view.CanConvertSelectionToBitmap());
        // Called in spite of the closed gate, to show that the command checks for itself.
        s.view.OnConvertSelectionToBitmap();
        EXPECT_EQ(0, s.view.renders);
        EXPECT_EQ(topBefore, BitmapScene::Children(s.top));
        EXPECT_EQ(bottomBefore, BitmapScene::Children(s.bottom));
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        s.d.doc.GetUndoDescriptors(undo, redo, out);
        EXPECT_TRUE(undo.empty());
    }
}

TEST(SketchViewToBitmap, RelativeTabOrderToggles)
{
    BitmapScene s;
    // Starts from mode 0. The first call turns the relative order on as 2; the next turns it off
    // as 1, so it does not go back to 0.
    s.d.doc.SetTabOrderMode(0);
    s.view.OnShowTabOrderRelative();
    EXPECT_EQ(2, s.d.doc.GetTabOrderMode());
    s.view.OnShowTabOrderRelative();
    EXPECT_EQ(1, s.d.doc.GetTabOrderMode());
}

} // namespace

namespace {

TEST(SketchViewNudge, ArrowKeysMoveScreenPixelsOrWholePixels)
{
    struct Case {
        const char* name;
        SFIXED scale;
        bool pixelSnap;
        // The Mac virtual key codes of the arrows: 123 left, 124 right, 125 down, 126 up.
        unsigned key;
        bool shift;
        int32_t tx, ty;
    };
    // A key moves one screen pixel, and Shift makes it ten. At 200 % a pixel is 10 twips; at 50 %
    // it is 40, so Shift gives 400. With pixel snapping the step is a whole document pixel, 20
    // twips, whatever the zoom.
    const Case cases[] = {
        {"Right at 100 %", 3277, false, 124, false, 20, 0},
        {"Shift+Right at 100 %", 3277, false, 124, true, 200, 0},
        {"Up at 200 %", 6554, false, 126, false, 0, -10},
        {"Left at 200 % with pixel snapping", 6554, true, 123, false, -20, 0},
        {"Shift+Down at 50 %", 1638, false, 125, true, 0, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XformScene s;
        // Replaces the 100 % zoom that the scene sets.
        s.view.Zoom(c.scale, nullptr);
        s.d.doc.SetSnapToPixels(c.pixelSnap ? 1 : 0);
        XformProbe* probe = s.Add(SRECT{0, 1000, 0, 1000});
        EXPECT_TRUE(s.view.HandleNavigationKeyDown(c.key, 0, 0, c.shift, false, false));
        ASSERT_EQ(1u, probe->got.size());
        EXPECT_EQ(c.tx, probe->got[0].tx);
        EXPECT_EQ(c.ty, probe->got[0].ty);
        const auto undo = s.Undo();
        ASSERT_EQ(1u, undo.size());
    }
    XformScene s;
    // With Control the arrow is not handled and the caller gets it back, unlike the page keys,
    // which are used up.
    EXPECT_FALSE(s.view.HandleNavigationKeyDown(124, 0, 0, false, true, false));
}

} // namespace

namespace {

TEST(SketchViewNudge, InsideASymbolEditedInPlaceThroughItsInverseMatrix)
{
    StageDocument d;
    // A page built by hand to stand for the symbol's timeline. It is declared after the document
    // and so is destroyed before it.
    CDocumentPage symbol{&d.doc};
    auto* symbolContent = new CPicPage;
    symbol.SetContent(symbolContent);
    symbol.SetSymbolNumber(1);
    CPicLayer* sceneLayer = d.AddLayer({1});
    auto* instance = new CPicSymbol(false);
    sceneLayer->FindFrame(0)->AddChild(instance);
    // The matrix is a, b, c, d, tx, ty: twice the size, moved by (2000, 3000).
    MATRIX doubled{2 * fixed1, 0, 0, 2 * fixed1, 2000, 3000};
    instance->SetMatrix(&doubled);
    // The layer belongs to the symbol's content and not to the scene, so it is put together here
    // step by step. It is made current before the nudge.
    auto* layer = new CPicLayer;
    symbolContent->AddChild(layer, CPicObj::kLast);
    CPicFrame* frame = layer->Create();
    frame->SetDuration(1);
    layer->SetCurrent();
    auto* probe = new XformProbe(SRECT{0, 200, 0, 200});
    frame->AddChild(probe);
    probe->SetSelected(true);

    TestSketchView view;
    view.SetPage(&d.scene);
    view.Zoom(3277, nullptr);
    view.ShowPageInPlace(&symbol);
    // Ties the level to the instance, whose matrix is the one the nudge has to undo.
    auto* level = new CInPlaceObj(&view, d.content, instance, 0);
    view.PushInPlaceStack(&level);
    // One screen pixel (20 twips) is 10 twips inside the doubled symbol.
    view.NudgeSelection(1, 0);
    ASSERT_EQ(1u, probe->got.size());
    // A nudge is a distance and not a point, so only the scale is inverted: 20 / 2 = 10. The
    // instance's offset of 2000 and 3000 must not show up here.
    EXPECT_EQ(10, probe->got[0].tx);
    EXPECT_EQ(0, probe->got[0].ty);
    // The level refers to the view and the instance, so the stack is emptied before the symbol's
    // contents are freed.
    view.ClearInPlaceStack();
    symbol.FreeContents();
    // The history holds the symbol page, which goes before the document.
    d.doc.FreeTransactions(0);
}

} // namespace

namespace {

// Whether a filled face of the object's drawing holds the point (twips).
bool DistortFilledAt(CPicShape* object, SPOINT twips)
{
    // Shapes are stored in finer units than twips, so the point is shifted up before the lookup.
    SPOINT p{twips.x << shapeUnitShift, twips.y << shapeUnitShift};
    SHAPE_CONTOUR* contour = ShapeFindContour(&object->shape, &p);
    // No contour means the point is outside the drawing. A contour whose style index is 0 is an
    // unfilled face, such as a hole; the mask strips the other bits kept in the same field.
    return contour && (contour->fill & styleIndexMask) != 0;
}

TEST(SketchViewTransform, DistortMovesFloatersAndLiftedPartsAsOneStep)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    layer->SetCurrent();
    CPicFrame* frame = layer->FindFrame(0);
    // A selected part of the frame's drawing, a floater, an unselected
    // drawing object.
    AddFilledRect(frame, SRECT{0, 1000, 4000, 5000}, kRed);
    // The middle of the raw square, in shape units. Only the face found there is selected, not the
    // whole drawing.
    SPOINT inside{500 << shapeUnitShift, 4500 << shapeUnitShift};
    ShapeContourSelect(ShapeFindContour(&frame->shape, &inside), 1);
    auto* floater = new CPicShape;
    frame->AddChild(floater);
    AddFilledRect(floater, SRECT{0, 1000, 0, 1000}, kRed);
    floater->SetFloater(true);
    floater->Select(true, true);
    auto* drawing = new CPicShape;
    frame->AddChild(drawing);
    AddFilledRect(drawing, SRECT{2000, 3000, 0, 1000}, kRed);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    for (CPicShape* shape : {static_cast<CPicShape*>(frame), floater, drawing}) {
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
    }
    TestSketchView view;
    view.SetPage(&d.scene);

    // 600 twips to the right, the far side pulled in.
    SPOINT from[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    SPOINT to[4] = {{600, 0}, {1600, 200}, {1600, 800}, {600, 1000}};
    FMATRIX map;
    MapQuadToQuad(from, to, &map);
    view.DistortSelection(&map);

    TransactionDescriptor step;
    ASSERT_TRUE(d.doc.GetNextUndoDescriptor(step));
    EXPECT_EQ(15, step.GetEditType());
    // The right edge now runs from y = 200 to 800. The top edge slopes from (600, 0) to (1600,
    // 200), so at x = 1500 it is at 180: y = 500 is inside and y = 100 above it. The point at x =
    // 300 lies left of the new left edge at 600.
    EXPECT_TRUE(DistortFilledAt(floater, {1500, 500}));
    EXPECT_FALSE(DistortFilledAt(floater, {1500, 100}));   // pulled in at the far side
    EXPECT_FALSE(DistortFilledAt(floater, {300, 500}));
    // The unselected object still fills its old place.
    EXPECT_TRUE(DistortFilledAt(drawing, {2500, 500}));
    // The lifted part went into a floater of its own and moved with it.
    CPicShape* lifted = nullptr;
    // The test has no pointer to the new floater, so it looks for the floating child that is
    // neither of the two it added.
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (child != floater && child != drawing && child->IsFloater())
            lifted = child->GetCPicShapePtr();
    ASSERT_NE(nullptr, lifted);
    // The map's rows meet at (3100, 500). The part's top edge starts at (600, 4000) and is at 3720
    // when x = 800; its bottom edge starts at (600, 5000) and is at 4640. The point at 4500 lies
    // between them.
    EXPECT_TRUE(DistortFilledAt(lifted, {800, 4500}));

    view.HandleEditUndo();
    EXPECT_TRUE(DistortFilledAt(floater, {300, 500}));
    EXPECT_FALSE(DistortFilledAt(floater, {1500, 500}));
}

} // namespace

namespace {

TEST(SketchViewTransform, PageKeysGoToTheFirstPreviousNextAndLastScene)
{
    StageDocument d;
    d.AddLayer({1});
    std::vector<std::unique_ptr<CDocumentPage>> scenes;
    // Each new page goes in after the one before, so the order is d.scene, then scenes 0, 1 and 2.
    CDocumentPage* after = &d.scene;
    for (int i = 0; i < 3; ++i) {
        scenes.push_back(std::make_unique<CDocumentPage>(&d.doc));
        scenes.back()->Create(&d.doc, false);
        d.doc.AddPage(scenes.back().get(), after);
        after = scenes.back().get();
    }
    TestSketchView view;
    view.SetPage(scenes[0].get());
    // The cases build on each other, starting from scenes[0]: page down (121) to 1, page up (116)
    // back to 0, End (119) to 2 and Home (115) to d.scene. Reordering them changes the expected
    // pages.
    struct Case {
        unsigned key;
        CDocumentPage* expected;
    } cases[] = {{121, scenes[1].get()}, {116, scenes[0].get()}, {119, scenes[2].get()}, {115, &d.scene}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // With Control (from the text keys) the key is used up, nothing moves.
        CDocumentPage* before = view.GetPage();
        EXPECT_TRUE(view.HandleNavigationKeyDown(c.key, 0, 0, false, true, false));
        EXPECT_EQ(view.GetPage(), before);
        EXPECT_TRUE(view.HandleNavigationKeyDown(c.key, 0, 0, false, false, false));
        EXPECT_EQ(view.GetPage(), c.expected);
    }
    // The view must not show a page that is about to go. Each added page is then taken out of the
    // document, because the unique_ptrs delete the pages while the document still exists.
    view.SetPage(&d.scene);
    for (auto& scene : scenes)
        scene->Orphan();
}

} // namespace

namespace {

using namespace sketchviewtest;

// A selected clip with 3D placement takes the 3D matrix given beside the
// flat one, turned about the given point shifted by what the placement
// does to its centre on the stage (the live stage's projection, when there
// is a player); without the 3D matrix it takes the flat one.
TEST(SketchViewTransform, ThreeDObjectsTurnAboutTheirProjectedCentre)
{
    MATRIX flat, turn;
    MatrixIdentity(&flat);
    MatrixIdentity(&turn);
    MatrixRotate(&turn, 0x5A0000);
    struct Case {
        const char* name;
        bool player;
        bool given;
        SPOINT pivot;
    };
    // The placement moves the centre (0, 0) to (300, 0, 500); the player
    // shows it 50 twips further right.
    for (const Case& c : {Case{"no player", false, true, SPOINT{700, 1000}},
                          Case{"live stage", true, true, SPOINT{650, 1000}},
                          Case{"no 3D matrix given", false, false, SPOINT{0, 0}}}) {
        SCOPED_TRACE(c.name);
        // Declared before the scene, so the player outlives the view that may point at it.
        RecordingStagePlayer player;
        XformScene s;
        // Depth is ignored: the projection only adds 50 to x, which is enough to tell it from the
        // case without a player.
        player.m_projection = [](float x, float y, float) {
            return SPOINT{static_cast<SCOORD>(x) + 50, static_cast<SCOORD>(y)};
        };
        if (c.player)
            s.view.SetStagePlayer(&player);
        auto* clip = new CPicSymbol(false);
        s.frame->AddChild(clip);
        Matrix3D placement;
        // The pivot is the given point less the centre's shift. Without a player that is 1000 -
        // 300 = 700; with the projection the centre is at 350, which gives 650. Y does not shift.
        placement.move(300, 0, 500);
        clip->SetMatrix3D(placement, false);
        ASSERT_TRUE(clip->HasMatrix3D());
        clip->SetSelected(true);
        SPOINT point{1000, 1000};
        s.view.TransformSelection(&flat, false, false, false, false, true, false, c.given ? &turn : nullptr,
                                  c.given ? &point : nullptr);
        s.view.SetStagePlayer(nullptr);
        MATRIX got;
        clip->GetMatrix(&got);
        // A quarter turn has zeros in a and d, while the flat matrix is the identity and leaves
        // them at 1.0. The two forms are told apart by that.
        EXPECT_EQ(got.a == fixed1 && got.d == fixed1, !c.given);
        if (!c.given)
            continue;
        SPOINT moved;
        MatrixTransformPoint(&got, &c.pivot, &moved);
        EXPECT_EQ(moved.x, c.pivot.x);
        EXPECT_EQ(moved.y, c.pivot.y);
        Matrix3D after;
        clip->GetMatrix3D(&after);
        // The turn goes into the flat matrix; the 3D placement stays as it was set.
        EXPECT_TRUE(after.nearEqual(placement));
    }
}

TEST(SketchViewTransform, AThreeDObjectOfA3DMotionTweenIsNotTransformedAboutItsProjectedCentre)
{
    XformScene s;
    // Version, symbol behaviour and frame length are set before the motion object is made, and the
    // assertions below stop the test if any stage of the setup fails.
    s.d.doc.SetASVersionCache(3);
    auto* clip = new CPicSymbol(false);
    s.frame->AddChild(clip);
    clip->SetBehavior(2);
    s.frame->SetDuration(10);
    int last = 0;
    CFrameSelection selection;
    ASSERT_TRUE(s.frame->CreateNewMotionObject(nullptr, last, selection));
    s.frame->ConvertMotionObject2Dto3D(false);
    Matrix3D placement;
    placement.move(300, 0, 500);
    clip->SetMatrix3D(placement, false);
    ASSERT_TRUE(clip->BelongsTo3DMotionObject());
    clip->SetSelected(true);
    // The projected-centre form of a scale would reach the tween as one.
    MATRIX flat, grow;
    MatrixIdentity(&flat);
    MatrixIdentity(&grow);
    // Doubles the width only, so a scale that reached the tween would read 200 and not 100.
    MatrixScale(&grow, 2 * fixed1, fixed1);
    SPOINT point{1000, 1000};
    s.view.TransformSelection(&flat, false, false, false, false, true, false, &grow, &point);
    double sx = 0, sy = 0;
    s.frame->GetAnimationCore()->GetScale(s.frame->MotionTimeOfFrame(0), sx, sy);
    // The tween keeps its scale in percent, so 100 means unchanged.
    EXPECT_NEAR(sx, 100, 0.01);
}

} // namespace

namespace {

using namespace sketchviewtest;

// The transform panel's values reach an object of a 3D motion tween as
// tween values at the playhead (scale factors multiply, angles add) in one
// "Reshape" step that undoes; its matrix is left alone. An object of a flat
// tween takes the matrix and never the values.
TEST(SketchViewTransform, PanelValuesBecomeTweenValuesOfA3DMotionTween)
{
    struct Case {
        const char* name;
        bool threeD;
        // An empty value is one the panel did not change. It reaches the view as a null pointer,
        // which is different from a given 0 or 1.
        std::optional<double> scaleX, scaleY, rotation, skewX, skewY;
        double sx, sy, rz, kx, ky;  // the tween's values afterwards
    };
    // Scales go in as factors and come out in percent: 2.0 turns 100 into 200, and 0.5 turns it
    // into 50. Angles add to 0. The flat tween gets values too and must ignore them.
    const Case cases[] = {
        {"wider", true, 2.0, {}, {}, {}, {}, 200, 100, 0, 0, 0},
        {"turned", true, {}, {}, 30.0, {}, {}, 100, 100, 30, 0, 0},
        {"flatter and skewed", true, {}, 0.5, {}, 10.0, -5.0, 100, 50, 0, 10, -5},
        {"flat tween", false, 2.0, {}, 30.0, {}, {}, 100, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XformScene s;
        s.d.doc.SetASVersionCache(3);
        auto* clip = new CPicSymbol(false);
        s.frame->AddChild(clip);
        clip->SetBehavior(2);
        s.frame->SetDuration(10);
        int last = 0;
        CFrameSelection selection;
        ASSERT_TRUE(s.frame->CreateNewMotionObject(nullptr, last, selection));
        if (c.threeD)
            s.frame->ConvertMotionObject2Dto3D(false);
        ASSERT_EQ(c.threeD, clip->BelongsTo3DMotionObject());
        clip->SetSelected(true);
        MATRIX before;
        clip->GetMatrix(&before);
        std::optional<double> values[] = {c.scaleX, c.scaleY, c.rotation, c.skewX, c.skewY};
        // Points into the array above, so the array has to live until the call returns.
        auto given = [&](int i) { return values[i] ? &*values[i] : nullptr; };
        MATRIX still;
        // The identity makes sure that whatever changes comes from the values and not from the
        // matrix.
        MatrixIdentity(&still);
        s.view.TransformSelection(&still, false, false, false, false, true, false, nullptr, nullptr, given(0),
                                  given(1), given(2), given(3), given(4));
        ASSERT_EQ(1u, s.Undo().size());
        EXPECT_EQ(15, s.Undo().back().GetEditType());
        auto* motion = s.frame->GetAnimationCore();
        const auto t = s.frame->MotionTimeOfFrame(0);
        double sx = 0, sy = 0;
        motion->GetScale(t, sx, sy);
        EXPECT_NEAR(sx, c.sx, 0.01);
        EXPECT_NEAR(sy, c.sy, 0.01);
        double rx = 0, ry = 0, rz = 0, kx = 0, ky = 0;
        ASSERT_TRUE(s.frame->GetTransformPanelValuesForMotionObject(sx, sy, rx, ry, rz, kx, ky));
        EXPECT_NEAR(rz, c.rz, 0.01);
        EXPECT_NEAR(kx, c.kx, 0.01);
        EXPECT_NEAR(ky, c.ky, 0.01);
        // A flat tween is finished here: its matrix is unchanged because the one given was the
        // identity.
        if (!c.threeD) {
            MATRIX after;
            clip->GetMatrix(&after);
            EXPECT_EQ(before.a, after.a);
            continue;
        }
        s.view.HandleEditUndo();
        // Fetched again, since the undo may have put another motion object in the frame; the
        // pointer from before must not be reused.
        motion = s.frame->GetAnimationCore();
        ASSERT_NE(nullptr, motion);
        motion->GetScale(t, sx, sy);
        EXPECT_NEAR(sx, 100, 0.01);
        EXPECT_NEAR(sy, 100, 0.01);
        s.frame->GetTransformPanelValuesForMotionObject(sx, sy, rx, ry, rz, kx, ky);
        EXPECT_NEAR(rz, 0, 0.01);
        EXPECT_NEAR(kx, 0, 0.01);
    }
}

} // namespace
