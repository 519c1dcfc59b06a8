// The handles of an edited gradient or bitmap fill and of shape hints:
// which handle a point hits, the crowded rotation handle, the focal handle
// above the axis only, the first bitmap handle in order, and the centre.
#include <gtest/gtest.h>

#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// A keyframe holding one box (page twips) filled with `style`, whose fill
// matrix maps the gradient square (-16384 to 16384) onto the box.
struct FillHitScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    uint16_t index = 0;
    FillHitScene(SRECT box, uint8_t style, int16_t focal = 0)
    {
        gAssistant.Update();
        layer->SetCurrent();
        AddFilledRect(frame, box, kRed);
        SHAPE_FILL fill{};
        fill.style = style;
        fill.focalPoint = focal;
        if (style & SHAPE_FILL::fillBitmapBit) {
            fill.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
        } else {
            const SFIXED sx = static_cast<SFIXED>((int64_t{box.xmax - box.xmin} << 16) / 32768);
            const SFIXED sy = static_cast<SFIXED>((int64_t{box.ymax - box.ymin} << 16) / 32768);
            fill.matrix = MATRIX{sx, 0, 0, sy, (box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
        }
        index = ShapeFindFill(&frame->shape, &fill);
        SHAPE_FILL red{};
        red.color.all = kRed;
        ShapeChangeFill(&frame->shape, ShapeFindFill(&frame->shape, &red), index);
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        CKestoToolManager::GetInstance()->normalEditFill = true;
        view.EditFill(frame, index, nullptr, nullptr);
        view.SetMode(3);
        view.UpdateHandles();
    }
    ~FillHitScene() { view.SetMode(0); }
};

struct FillHitCase {
    const char* name;
    SPOINT point;
    bool hit;
    int code;
    unsigned cursor;
};

void CheckFillHits(FillHitScene& s, const FillHitCase* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const FillHitCase& c = cases[i];
        SCOPED_TRACE(c.name);
        SPOINT p = c.point;
        EXPECT_EQ(c.hit, s.view.HitHandles(&p, 0));
        if (c.hit) {
            EXPECT_EQ(c.code, s.view.GetHandleHit());
            EXPECT_EQ(c.cursor, s.view.GetHandleCursor());
        }
    }
}

TEST(SketchViewFillHits, LinearGradientHandlesAndTheCrowdedRotation)
{
    {
        SCOPED_TRACE("square");
        FillHitScene s(SRECT{0, 1000, 0, 1000}, SHAPE_FILL::fillLinearGradient);
        ASSERT_FALSE(RectIsEmpty(&s.view.GetHandleRect()));
        const int32_t e = s.view.HitHandleErr();
        const FillHitCase cases[] = {
            {"width", {1000, 500}, true, 1, 15533},
            {"rotation", {1000, 1000}, true, 3, 15553},
            {"centre", {500, 500}, true, 0, 14501},
            {"beyond the rotation by E + 30", {1000, 1000 + e + 30}, false, -1, 0},
        };
        CheckFillHits(s, cases, std::size(cases));
        int code = 7;
        unsigned cursor = 7;
        SPOINT at{0, 0};
        SPOINT p{1000, 500};
        EXPECT_TRUE(s.view.HitLinearGradientHandle(&p, code, cursor, at));
        EXPECT_EQ(1000, at.x);
        EXPECT_EQ(500, at.y);
        // Another kind's test misses and says so.
        EXPECT_FALSE(s.view.HitRadialGradientHandle(&p, code, cursor, at));
        EXPECT_EQ(-1, code);
        EXPECT_EQ(0u, cursor);
    }
    {
        SCOPED_TRACE("thin: width and rotation 10 twips apart");
        FillHitScene s(SRECT{0, 1000, 0, 20}, SHAPE_FILL::fillLinearGradient);
        const int32_t e = s.view.HitHandleErr();
        const FillHitCase cases[] = {
            {"E + 30 below the rotation", {1000, 20 + e + 30}, true, 3, 15553},
            {"E + 50 below the rotation", {1000, 20 + e + 50}, false, -1, 0},
        };
        CheckFillHits(s, cases, std::size(cases));
    }
}

TEST(SketchViewFillHits, RadialFocalHandleOnlyAboveTheAxis)
{
    // Focal value 128: about half way out on the axis (page x 751).
    FillHitScene s(SRECT{0, 1000, 0, 1000}, SHAPE_FILL::fillRadialGradient, 128);
    const FillHitCase cases[] = {
        {"width at 0 degrees", {1000, 500}, true, 1, 15533},
        {"focal, above the axis", {751, 490}, true, 6, 16133},
        {"focal, below the axis", {751, 510}, false, -1, 0},
        {"centre", {500, 500}, true, 0, 14501},
    };
    CheckFillHits(s, cases, std::size(cases));
}

TEST(SketchViewFillHits, BitmapFillTakesTheFirstHandleInOrder)
{
    // A box smaller than the hit distance: several handles lie within it.
    FillHitScene s(SRECT{0, 100, 0, 100}, SHAPE_FILL::fillBitmap);
    const FillHitCase cases[] = {
        // Nearer the top middle (height) than the top left (size).
        {"size before height", {40, 0}, true, 52, 15526},
    };
    CheckFillHits(s, cases, std::size(cases));
}

TEST(SketchViewFillHits, ShapeHintsOfTheKeyframeAtTheActiveFrame)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({10, 5});
    layer->SetCurrent();
    CPicFrame* first = layer->FindFrame(0);
    CPicFrame* second = layer->FindFrame(10);
    AddFilledRect(first, SRECT{0, 1000, 0, 1000}, kRed);
    AddFilledRect(second, SRECT{0, 2000, 0, 1000}, kRed);
    first->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
    first->SetMorphDirty();
    bool limit = false;
    first->AddNewShapeHint(limit);
    TestSketchView view;
    view.SetPage(&d.scene);
    view.Zoom(3277, nullptr);
    view.SetMode(4);
    view.UpdateHandles();
    ASSERT_FALSE(RectIsEmpty(&view.GetHandleRect()));
    SPOINT onHint{500, 500};
    EXPECT_TRUE(view.HitHandles(&onHint, 0));
    EXPECT_EQ(15282u, view.GetHandleCursor());
    SPOINT away{5000, 5000};
    EXPECT_FALSE(view.HitHandles(&away, 0));
    // Inside the span the keyframe does not begin at the active frame.
    view.SetActiveFrame(3);
    EXPECT_EQ(nullptr, view.HintKeyframe());
    view.SetMode(0);
}

} // namespace
