// The classic text box among stage objects: transforms and the box they
// resize, motion tween hand-over, bounds, attaching another object to a
// side, positioning, and the filters kept by undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TestDocument.h"
#include "XKS/XKSAttributeRecords.h"

namespace {

// Glyph advances and line heights come from the installed fonts, so the tests compare values read
// from the text itself instead of fixed font numbers.
class PicTextGeometryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        // The fixture's font member is constructed before SetUp runs, so its state can already be
        // asked here. A skip in SetUp also keeps the test body from running.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    // A field of `type` holding `s` in a box 0..4000 x 0..1000.
    static void Make(CPicText& t, int type, const std::u16string& s = u"abc")
    {
        t.SetTextType(type);
        // glyphs[0] is read before anything is inserted, which relies on an empty text already
        // having one glyph whose style the new characters can take.
        t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
        t.frameRect = SRECT{0, 4000, 0, 1000};
        // The visible bounds lie 40 outside the frame on each side. Both rectangles are assigned
        // directly, so they have to be kept in step by hand.
        t.visibleBounds = SRECT{-40, 4040, -40, 1040};
        // Writing the rectangles does not lay anything out. The whole text is marked stale first,
        // so that Compose fills in lines and advances for the new box.
        t.InvalChars(0, 0xffff);
        t.Compose(false);
    }
    static SRECT Placed(CPicText& t)
    {
        // This uses the text's own matrix only. A motion tween's transform is not part of the
        // result, and a turned text gives the upright box around it.
        SRECT r;
        MatrixTransformRect(&t.matrix, &t.visibleBounds, &r);
        return r;
    }
    // A drop shadow on `t`.
    static void AddShadow(CPicText& t)
    {
        CXKSFilterReader filters;
        wadr::CXKSFilterCommon common;
        common.m_strength = wadr::CKSReal(1);
        filters.AddDropShadowFilter(common, wadr::CKSColor(0, 0, 0), wadr::CKSReal(1), wadr::CKSReal(45),
                                    wadr::CKSReal(10), false, false);
        filters.HandTo(&t);
    }

    fonttest::ManagedFonts fonts;
};

TEST_F(PicTextGeometryTest, FreeTransformScalesAnUnrotatedBoxAndTheMatrixOfARotatedOne)
{
    CPicText field;
    Make(field, CPicText::textInput);
    field.autoExpand = true;
    MATRIX at{fixed1, 0, 0, fixed1, 1000, 500};
    field.SetMatrix(&at);
    // Taken before any transform, so the later comparison can tell a narrower box from scaled
    // glyphs.
    const int16_t advance = field.glyphs[0].advance;
    const SRECT before = Placed(field);

    // Half the width about the box's right edge: a narrower box whose
    // right edge stays, glyphs unscaled, no longer flexible.
    MATRIX half{fixed1 / 2, 0, 0, fixed1, before.xmax / 2, 0};
    // The matrix maps x to x/2 + xmax/2, which leaves xmax where it is. With a box at 960..5040,
    // the left edge goes to 480 + 2520 = 3000 and the right to 2520 + 2520 = 5040, so the width
    // falls from 4080 to 2040.
    field.TransformRect(&half);
    field.Compose(false);
    const SRECT after = Placed(field);
    // The scale went into the rectangles, not into the matrix, which is why the glyphs keep their
    // size.
    EXPECT_EQ(field.matrix.a, fixed1);
    EXPECT_NEAR(after.xmax - after.xmin, (before.xmax - before.xmin) / 2, 2);
    EXPECT_NEAR(after.xmax, before.xmax, 2);
    EXPECT_EQ(after.ymin, before.ymin);
    EXPECT_EQ(field.glyphs[0].advance, advance);
    EXPECT_FALSE(field.autoExpand);

    // A box squeezed to nothing keeps 200 twips, and the widest character.
    MATRIX squeeze{fixed1 / 1000, 0, 0, fixed1, 0, 0};
    // This acts on the box already halved above. A thousandth of about 2040 is some 2 twips, so
    // the minimum width decides the result.
    field.TransformRect(&squeeze);
    field.Compose(false);
    EXPECT_GE(field.visibleBounds.xmax - field.visibleBounds.xmin, 200);
    EXPECT_GE(field.frameRect.xmax - field.frameRect.xmin, advance);

    // A rotated box scales through its matrix; a translation moves it.
    CPicText turned;
    Make(turned, CPicText::textInput);
    // A quarter turn: local (x, y) lands at (-y, x), so a horizontal stage scale acts on the local
    // height.
    MATRIX rotation{0, fixed1, -fixed1, 0, 0, 0};
    turned.SetMatrix(&rotation);
    const SRECT frame = turned.frameRect;
    // Applied after the rotation, the scale halves only what feeds the stage's x: c goes from
    // -fixed1 to -fixed1 / 2, b is untouched, and tx becomes 0 / 2 + half.tx.
    turned.TransformRect(&half);
    EXPECT_EQ(turned.frameRect.xmax, frame.xmax);
    EXPECT_EQ(turned.matrix.b, fixed1);
    EXPECT_EQ(turned.matrix.c, -fixed1 / 2) << "the local y runs along the stage's x";
    MATRIX move{fixed1, 0, 0, fixed1, 300, -200};
    turned.TransformRect(&move);
    EXPECT_EQ(turned.matrix.tx, half.tx + 300);
    EXPECT_EQ(turned.matrix.ty, -200);
}

TEST_F(PicTextGeometryTest, TransformsComposeInOrderAndMotionTweensTakeThemInstead)
{
    CPicText t;
    Make(t, CPicText::textStatic);
    MATRIX scale{2 * fixed1, 0, 0, 2 * fixed1, 0, 0}, move{fixed1, 0, 0, fixed1, 100, 0};
    t.Transform(&move);
    // The new transform is applied after the existing matrix, so the offset is scaled too: 100
    // becomes 200.
    t.Transform(&scale);
    EXPECT_EQ(t.matrix.tx, 200) << "moved, then scaled";
    // A pre-transform acts in the text's local space. Its 100 is doubled by the matrix and added
    // to the 200 already there, giving 400.
    t.PreTransform(&move);
    EXPECT_EQ(t.matrix.tx, 400) << "the pre-transform is scaled by the matrix";

    // Stands in for the tween code. Returning true from ApplyTransformToMotionObject tells the
    // text that the transform has been taken, so it leaves its own matrix alone.
    struct Recorder : MotionTransform
    {
        bool ApplyTransformToMotionObject(CPicFrame*, CPicObj* target, MATRIX* m, bool pre) override
        {
            // The offset is copied out of the matrix, so the record does not depend on the
            // caller's matrix after the call.
            taken.push_back({target, m->tx, pre});
            return true;
        }
        // Reports the same shift of 5000 for whatever object is asked about, which makes the
        // tween's share easy to see in bounds and hit tests.
        bool GetAnimationXFormMatrix(CPicObj*, MATRIX* out, unsigned, bool) override
        {
            *out = MATRIX{fixed1, 0, 0, fixed1, 5000, 0};
            return true;
        }
        struct Taken
        {
            CPicObj* target;
            SCOORD tx;
            bool pre;
        };
        std::vector<Taken> taken;
    } recorder;

    TestDocument doc;
    auto* tweened = new CPicText;
    auto* span = new CPicFrame;
    doc.Begin();
    doc.layer->AddChild(span);
    span->AddChild(tweened);
    // Only the low byte of the key mode is replaced; the higher bits are kept.
    span->SetKeyMode((span->GetKeyMode() & ~0xFF) | CPicFrame::kMotionSpan);
    doc.End();
    // The hand-over below depends on the span counting as a motion object, so the test stops here
    // if it does not.
    ASSERT_TRUE(span->IsMotionObject());
    // The handler is shared state outside the document, and the recorder is a local. The earlier
    // handler is kept so that it can be put back before the recorder goes away.
    MotionTransform* previous = SetMotionTransform(&recorder);
    doc.Begin();
    tweened->Transform(&move);
    tweened->PreTransform(&move);
    tweened->TransformRect(&scale);
    doc.End();
    // Still the identity after three transforms: none of them reached the text's matrix,
    // TransformRect included.
    EXPECT_TRUE(MatrixIsIdentity(&tweened->matrix));
    ASSERT_EQ(recorder.taken.size(), 3u);
    EXPECT_EQ(recorder.taken[0].target, tweened);
    EXPECT_FALSE(recorder.taken[0].pre);
    EXPECT_TRUE(recorder.taken[1].pre);
    // Bounds and positions follow the tween's transform.
    CPicBounds bounds;
    tweened->GetBounds(&bounds, false, true);
    EXPECT_EQ(bounds.m_rect.xmin, tweened->visibleBounds.xmin + 5000);
    // The start of the first line as seen on the stage, 5000 to the right of its local place.
    // PointToPos has to take the tween's shift off again to arrive at position 0.
    SPOINT start{tweened->lines[0].x + 5000, tweened->lines[0].y};
    EXPECT_EQ(tweened->PointToPos(&start, nullptr), 0);
    EXPECT_EQ(tweened->BreakApartTest(), 0) << "a tweened text is not broken apart";
    SetMotionTransform(previous);

    // Without a tween implementation the text moves itself.
    doc.Begin();
    tweened->Transform(&move);
    doc.End();
    EXPECT_EQ(tweened->matrix.tx, 100);
}

TEST_F(PicTextGeometryTest, BoundsOfEveryKind)
{
    CPicText t;
    Make(t, CPicText::textInput);
    MATRIX at{fixed1, 0, 0, fixed1, 1000, 2000};
    t.SetMatrix(&at);
    CPicBounds visible;
    t.GetBounds(&visible, false, true);
    const SRECT placed = Placed(t);
    EXPECT_TRUE(RectEqual(&visible.m_rect, &placed));

    CPicBounds exact;
    // With m_extra set, the bounds come from drawnBounds instead of visibleBounds.
    exact.m_extra = true;
    t.GetBounds(&exact, false, true);
    SRECT drawn;
    MatrixTransformRect(&t.matrix, &t.drawnBounds, &drawn);
    EXPECT_TRUE(RectEqual(&exact.m_rect, &drawn));

    CPicBounds scaled;
    // The matrix in the bounds object is applied after the text's own. A left edge at -40 + 1000 =
    // 960 gives 1920; in the other order it would be -80 + 1000 = 920.
    scaled.m_matrix = MATRIX{2 * fixed1, 0, 0, 2 * fixed1, 0, 0};
    t.GetBounds(&scaled, false, true);
    EXPECT_EQ(scaled.m_rect.xmin, 2 * visible.m_rect.xmin);

    CPicBounds raw;
    t.GetRawBounds(&raw);
    EXPECT_TRUE(RectEqual(&raw.m_rect, &t.drawnBounds)) << "raw bounds are the field's own";

    CPicBounds flat;
    t.GetPerspectiveBounds(&flat, nullptr, nullptr);
    EXPECT_TRUE(RectEqual(&flat.m_rect, &visible.m_rect));

    // The shadow is added last because the comparisons above are for a text without effects.
    // Below, the first flag of GetBounds decides whether the shadow counts.
    AddShadow(t);
    CPicBounds plain, withEffects;
    t.GetBounds(&plain, false, true);
    t.GetBounds(&withEffects, true, true);
    EXPECT_TRUE(RectEqual(&plain.m_rect, &visible.m_rect));
    EXPECT_GT(withEffects.m_rect.xmax, plain.m_rect.xmax) << "the shadow reaches right and down";
    EXPECT_GT(withEffects.m_rect.ymax, plain.m_rect.ymax);
}

TEST_F(PicTextGeometryTest, AnotherObjectAttachesToTheNearestSideOfTheBox)
{
    CPicText t;
    Make(t, CPicText::textInput);
    t.frameRect = SRECT{40, 4040, 40, 2040};
    t.visibleBounds = SRECT{0, 4080, 0, 2080};
    t.InvalChars(0, 0xffff);
    // The box r = 0..4080 x 0..2080 (the field keeps that box).
    t.Compose(false);
    const SRECT r = t.visibleBounds;
    const SRECT placed = Placed(t);
    ASSERT_TRUE(RectEqual(&r, &placed));
    CPicBounds other;
    other.m_rect = SRECT{500, 700, 1000, 1300};  // 200 wide, 300 high
    // The side nearest the point decides the result: left and right give orientation 0, top and
    // bottom give 1. The attached object stretches along that side and keeps its thickness, which
    // is its width for orientation 0 and its height for 1. So the 200 x 300 object with
    // orientation 0 becomes 200 wide and 2080 high at the right, but at the top it is turned, 4080
    // wide and 200 high.
    const struct {
        SPOINT point;
        int orientation;
        int outOrientation;
        SRECT expected;
    } cases[] = {
        {{4000, 1040}, 0, 0, {r.xmax, r.xmax + 200, r.ymin - 1, r.ymax - 1}},
        {{80, 1040}, 0, 0, {r.xmin - 200, r.xmin, r.ymin - 1, r.ymax - 1}},
        {{2040, 40}, 0, 1, {r.xmin, r.xmax, r.ymin - 200, r.ymin}},
        {{2040, 2040}, 0, 1, {r.xmin, r.xmax, r.ymax, r.ymax + 200}},
        {{4000, 1040}, 1, 0, {r.xmax, r.xmax + 300, r.ymin, r.ymax + 1}},
        {{80, 1040}, 1, 0, {r.xmin - 300, r.xmin, r.ymin, r.ymax}},
        {{2040, 40}, 1, 1, {r.xmin - 1, r.xmax - 1, r.ymin - 300, r.ymin}},
        {{2040, 2040}, 1, 1, {r.xmin - 1, r.xmax - 1, r.ymax, r.ymax + 300}},
    };
    for (const auto& c : cases) {
        SPOINT point = c.point;
        int orientation = c.orientation;
        MATRIX out{};
        t.GetSnapTransform(true, &point, &orientation, &other, &out);
        SRECT placed;
        // The matrix must also take up the object's own place at 500, 1000, so the whole mapped
        // rectangle is compared, not just its size.
        MatrixTransformRect(&out, &other.m_rect, &placed);
        const std::string what = "point " + std::to_string(c.point.x) + "," + std::to_string(c.point.y) +
                                 " orientation " + std::to_string(c.orientation);
        EXPECT_EQ(orientation, c.outOrientation) << what;
        EXPECT_NEAR(placed.xmin, c.expected.xmin, 1) << what;
        EXPECT_NEAR(placed.xmax, c.expected.xmax, 1) << what;
        EXPECT_NEAR(placed.ymin, c.expected.ymin, 1) << what;
        EXPECT_NEAR(placed.ymax, c.expected.ymax, 1) << what;
    }
    EXPECT_NE(t.scrollable, 0) << "a field something attaches to scrolls";

    CPicText label;
    Make(label, CPicText::textStatic);
    SPOINT point{0, 0};
    int none = -1;
    // The sevens are a marker: any write to the matrix would show.
    MATRIX untouched{7, 7, 7, 7, 7, 7};
    label.GetSnapTransform(false, &point, &none, &other, &untouched);
    EXPECT_EQ(label.scrollable, 0);
    EXPECT_EQ(untouched.tx, 7) << "nothing without apply";
}

TEST_F(PicTextGeometryTest, PositioningAndTheInspectorsQuestions)
{
    CPicText t;
    Make(t, CPicText::textStatic, u"Ag");
    MATRIX turned{0, fixed1, -fixed1, 0, 300, 400};
    t.SetMatrix(&turned);
    t.Compose(false);
    const SRECT f = t.frameRect;
    const CTextLine first = t.lines[0];
    // The flags pick the point of the text that is put on the target. Across, 0 is the left edge,
    // 2 the right and 6 the middle; down, 0 is the top, 8 the bottom of the first line and 24 its
    // baseline.
    const struct {
        int flags;
        SPOINT reference;
    } cases[] = {
        {0, {f.xmin, f.ymin}},
        {2, {f.xmax, f.ymin}},
        {6, {(f.xmin + f.xmax) / 2, f.ymin}},
        {8, {f.xmin, f.ymin + first.ascent + first.descent}},
        {24, {f.xmin, f.ymin + first.ascent}},
    };
    for (const auto& c : cases) {
        SPOINT target{5000, -3000};
        // Each case starts from where the last one left the text, so the move has to be worked out
        // from the current matrix. The frame and line copied above stay valid because only the
        // translation changes.
        t.PositionText(&target, c.flags);
        SPOINT reference = c.reference, mapped;
        MatrixTransformPoint(&t.matrix, &reference, &mapped);
        EXPECT_NEAR(mapped.x, target.x, 1) << c.flags;
        EXPECT_NEAR(mapped.y, target.y, 1) << c.flags;
        EXPECT_EQ(t.matrix.b, fixed1) << "only the translation moves";
    }

    // The inspector names the field through the same undoable setter.
    CPIInspectable& inspected = t;
    inspected.SetPIInstanceName(CString(u"field1"));
    CString name;
    inspected.GetPIInstanceName(name);
    EXPECT_EQ(name, CString(u"field1"));
    EXPECT_EQ(t.GetInstanceName(), CString(u"field1"));
    EXPECT_EQ(inspected.GetPIID(), 4);
}

TEST_F(PicTextGeometryTest, UndoGivesBackTheFilters)
{
    CPicText source;
    AddShadow(source);
    ASSERT_NE(source.GetFilters(), nullptr);
    TestDocument doc;
    auto* t = new CPicText;
    doc.Begin();
    doc.keyframe->AddChild(t);
    doc.End();
    // A separate edit from the one that added the text, so a single Undo takes back the filters
    // and leaves the text in the keyframe.
    doc.Begin();
    t->ChangeGraphicEffectsList(source.GetFilters(), true, true, -1, -1);
    doc.End();
    ASSERT_NE(t->GetFilters(), nullptr);
    doc.Undo();
    EXPECT_EQ(t->GetFilters(), nullptr);
    // Undo must also mark the cached effect image as stale, or the text could still be shown with
    // its old filters.
    EXPECT_TRUE(t->IsEffectBitmapDirty());
    doc.Redo();
    ASSERT_NE(t->GetFilters(), nullptr);
    // The counts are compared, not the pointers, since the text need not hold the same list object
    // as the source.
    EXPECT_EQ(t->GetFilters()->GetCount(), source.GetFilters()->GetCount());
}

// A text moved, flipped, turned or scaled through its matrix has the live
// stage lay it out again at once, not when the selection changes.
TEST_F(PicTextGeometryTest, ATransformHasTheLiveStageLoadTheTextAgain)
{
    struct Case
    {
        const char* name;
        MATRIX m;
        bool pre;  // PreTransform, else Transform
    };
    // The text starts with an identity matrix, so the last case differs from the others in the
    // method it goes through, not in the order of multiplication.
    const Case cases[] = {
        {"flipped across", MATRIX{-fixed1, 0, 0, fixed1, 0, 0}, false},
        {"a quarter turn", MATRIX{0, fixed1, -fixed1, 0, 0, 0}, false},
        {"doubled", MATRIX{2 * fixed1, 0, 0, 2 * fixed1, 0, 0}, false},
        {"moved", MATRIX{fixed1, 0, 0, fixed1, 400, 300}, false},
        {"flipped up from within", MATRIX{fixed1, 0, 0, -fixed1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument doc;
        RecordingStagePlayerManager& stage = RecordStage(doc.doc);
        auto* t = new CPicText;
        Make(*t, CPicText::textStatic);
        doc.keyframe->AddChild(t);
        // An empty edit after the add lets its notices arrive before the lists are cleared.
        // Otherwise they could satisfy the checks below without the transform having reported
        // anything.
        doc.Begin();
        doc.End();
        stage.m_changed.clear();
        stage.m_transformed.clear();
        doc.Begin();
        // A copy, because the cases are const and the transform methods take a pointer to a matrix
        // they may change.
        MATRIX m = c.m;
        if (c.pre) {
            t->PreTransform(&m);
        } else {
            t->Transform(&m, false, false, false);
        }
        doc.End();
        EXPECT_NE(std::find(stage.m_changed.begin(), stage.m_changed.end(), t), stage.m_changed.end())
            << "the live stage loads it again";
        // Both lists must name the text: being reported as transformed does not by itself show
        // that the stage lays it out again.
        EXPECT_NE(std::find(stage.m_transformed.begin(), stage.m_transformed.end(), t), stage.m_transformed.end());
    }
}

} // namespace
