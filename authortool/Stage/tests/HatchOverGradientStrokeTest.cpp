// The selection over a gradient or bitmap stroke of a turned, scaled
// drawing object, the whole object selected, a part of its stroke hatched
// or the stroke lifted from the drawing and highlighted: drawn in an
// editing view through the live stage as the renderer draws it, at 100 and
// 200 %.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace hatch_over_styled_stroke {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::DrawBothWays;
using livestagetest::ExampleOnView;
using livestagetest::Outliers;

// With KESTO_HATCH_DUMP naming a folder, `bits` written there as
// <name>-<kind>.raw (raw 32-bit rows).
void Dump(const std::string& name, CBitBuffer& bits, const char* kind)
{
    const char* dump = std::getenv("KESTO_HATCH_DUMP");
    if (!dump)
        return;
    const std::string path = std::string(dump) + "/" + name + "-" + kind + ".raw";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        for (int32_t y = 0; y < bits.height(); ++y)
            std::fwrite(bits.Row(y), 4, static_cast<size_t>(bits.width()), f);
        std::fclose(f);
    }
}

// Black through blue to white across ±1,600 twips, turned a little.
SHAPE_FILL Gradient()
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillLinearGradient;
    fill.matrix = MATRIX{6554, 1311, -1311, 6554, 2003, 1997};
    fill.gradCount = 3;
    fill.posArray[0] = 0;
    fill.posArray[1] = 128;
    fill.posArray[2] = 255;
    fill.colorArray[0].all = 0xFF000000u;
    fill.colorArray[1].all = 0xFF3080F0u;
    fill.colorArray[2].all = 0xFFFFFFFFu;
    return fill;
}

// A square of 2,600 twips about (2000, 2000) outlined by a 300-twip
// line of `paint`, no fill, placed by `placed` in the first frame of the
// view's top layer.
CPicShape* AddOutlined(OnStageView& view, const MATRIX& placed, const SHAPE_FILL& paint)
{
    CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
    if (!key)
        return nullptr;
    auto* shape = new CPicShape(false);
    key->AddChild(shape, CPicObj::kLast);
    shape->matrix = placed;
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = 300;
    l.fill = paint;
    const std::uint16_t line = ShapeFindLine(&shape->shape, &l);
    for (const CURVE& side : {mergetest::LineTw(700, 700, 3300, 700), mergetest::LineTw(3300, 700, 3300, 3300),
                              mergetest::LineTw(3300, 3300, 700, 3300), mergetest::LineTw(700, 3300, 700, 700)}) {
        EXPECT_EQ(mergetest::MergeCurve(&shape->shape, side, line, 0, 0), 0);
    }
    SRECT changed;
    ShapeCalcUpdate(&shape->shape, &changed);
    return shape;
}

// Marks the stroke's edges that lie left of the shape's middle selected
// (entering the object may have put its matrix into its edges).
void SelectLeftPart(CPicShape* shape)
{
    std::int64_t sum = 0, count = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        sum += std::int64_t{e->curve.anchor1.x} + e->curve.anchor2.x;
        count += 2;
    }
    const std::int64_t middle = count ? sum / count : 0;
    QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        if (e->line != 0 && e->curve.anchor1.x <= middle && e->curve.anchor2.x <= middle)
            e->line |= styleSelectBit;
    ShapeDropSelectionAnswer(&shape->shape);
}

// Clears the selected bit of every edge of the shape.
void ClearSelection(CPicShape* shape)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        e->line &= static_cast<std::uint16_t>(~styleSelectBit);
    ShapeDropSelectionAnswer(&shape->shape);
}

// What is selected of the outlined object.
enum class Selected { kObject, kPart, kLifted };

// The whole object selected, the left part of its stroke with the object
// entered (its matrix put into its edges and its style's), or the object
// a floater (the stroke lifted from the drawing as a transform lifts it,
// keeping its placement) selected, its stroke highlighted in its own
// style under that placement; under a turned and scaled placement: at 100
// and 200 % the stage's pixels are the renderer's within 2 a channel but
// for 0.1 % of them, and the selection shows (the object's outline, the
// part's hatch, the lifted stroke's highlight).
TEST(HatchOverGradientStroke, TheSelectionOverATurnedScaledGradientOrBitmapStrokeIsTheRenderers)
{
    livestagetest::SelectionsOnStage on;
    // An 8 × 8 bitmap item, each pixel its own colour, for the bitmap line;
    // it outlives every shape whose style names it.
    CMediaBits item;
    ASSERT_TRUE(item.bitmap.Create(SBitmapCore::format32, 8, 8, nullptr));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<std::uint32_t*>(item.bitmap.bits + y * item.bitmap.rowBytes)[x] =
                0xFF000000u | static_cast<std::uint32_t>(x * 32) << 16 | static_cast<std::uint32_t>(y * 32) << 8 |
                static_cast<std::uint32_t>(((x + y) & 1) * 255);
    item.compressionKind = CMediaBits::kLossless;
    SHAPE_FILL bitmap{};
    bitmap.style = SHAPE_FILL::fillBitmap;
    bitmap.matrix = MATRIX{50 << 16, 0, 0, 50 << 16, 1800, 1800};
    bitmap.media = &item;
    bitmap.bits = &item.bitmap;
    const struct {
        const char* what;
        SHAPE_FILL paint;
    } paints[] = {{"a gradient line", Gradient()}, {"a bitmap line", bitmap}};
    const struct {
        const char* what;
        MATRIX placed;
    } placements[] = {
        {"turned 37 degrees, scaled 0.73", MATRIX{38206, 28790, -28790, 38206, 2811, 1457}},
        {"turned -11 degrees, scaled 1.37", MATRIX{88131, -17131, 17131, 88131, 1297, 1491}},
    };
    for (const auto& paint : paints) {
        SCOPED_TRACE(paint.what);
        for (const auto& p : placements) {
            SCOPED_TRACE(p.what);
            for (const Selected kind : {Selected::kObject, Selected::kPart, Selected::kLifted}) {
                const bool whole = kind == Selected::kObject;
                SCOPED_TRACE(whole                      ? "the object selected"
                             : kind == Selected::kPart ? "the stroke's left part selected"
                                                       : "the stroke lifted and selected");
                // A page of its own each time: no selection left from before.
                ExampleOnView<OnStageView> inView("Shapes");
                ASSERT_TRUE(inView.example.opened);
                OnStageView& view = inView.view;
                CPicShape* shape = AddOutlined(view, p.placed, paint.paint);
                ASSERT_TRUE(shape);
                if (kind == Selected::kLifted)
                    shape->SetFloater(true);
                for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                    SCOPED_TRACE(zoom);
                    view.Zoom(zoom, nullptr);
                    if (kind == Selected::kPart) {
                        // Entered as a double click enters it.
                        view.EditGroup(shape, true);
                        ASSERT_TRUE(view.InGroup());
                    }
                    view.DeselectAll();
                    CBitBuffer unselected;
                    EXPECT_LE(DrawBothWays(view, unselected), 0.001);
                    const char* kindName = whole ? "whole" : kind == Selected::kPart ? "part" : "lifted";
                    const std::string name = std::string(paint.paint.style == SHAPE_FILL::fillBitmap ? "bitmap-" : "") +
                                             kindName + "-" + std::to_string(zoom);
                    Dump(name, unselected, "unselected");
                    if (whole) {
                        view.SelectAll(true, false, false, nullptr, false);
                    } else if (kind == Selected::kLifted) {
                        shape->Select(true, true);
                        ASSERT_TRUE(shape->IsSelected());
                    } else {
                        SelectLeftPart(shape);
                        ASSERT_TRUE(ShapeHasSelection(&shape->shape));
                    }
                    const bool onStage = view.DrawsOnStage();
                    CBitBuffer staged;
                    const double outliers = DrawBothWays(view, staged);
                    std::printf("%s, %s, %s, %d %%: on stage %d, %.4f %% outliers, %.4f %% apart from unselected\n",
                                paint.what, p.what, kindName, zoom * 100 / 3277, onStage,
                                outliers * 100, Outliers(staged, unselected, 0) * 100);
                    Dump(name, staged, "selected");
                    EXPECT_TRUE(onStage);
                    EXPECT_LE(outliers, 0.001);
                    EXPECT_GT(Outliers(staged, unselected, 0), 0.0005) << "the selection shows";
                    view.DeselectAll();
                    if (kind == Selected::kPart) {
                        ClearSelection(shape);
                        view.ExitGroup(true, true);
                    }
                }
                shape->Orphan();
                for (std::uint16_t i = 0; i < shape->shape.nLines; ++i)
                    shape->shape.lines[i].fill = SHAPE_FILL{};
                delete shape;
            }
        }
    }
}

} // namespace hatch_over_styled_stroke
