// A selected floater (parts lifted from a drawing) shows its strokes
// highlighted where its parent is the frame the view edits: in the page's
// keyframe, inside a drawing object entered, or once a drawing object it
// was is broken apart into one; not inside a drawing object the view does
// not edit, nor in a locked layer. Drawn through the live stage as the
// renderer draws it, at 100 and 200 %.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "SketchView/SketchView.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace floater_highlight {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::DrawBothWays;
using livestagetest::ExampleOnView;
using livestagetest::Outliers;

// Black through `colour` to white across ±1,600 twips, turned a little.
SHAPE_FILL Gradient(std::uint32_t colour)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillLinearGradient;
    fill.matrix = MATRIX{6554, 1311, -1311, 6554, 2003, 1997};
    fill.gradCount = 3;
    fill.posArray[0] = 0;
    fill.posArray[1] = 128;
    fill.posArray[2] = 255;
    fill.colorArray[0].all = 0xFF000000u;
    fill.colorArray[1].all = colour;
    fill.colorArray[2].all = 0xFFFFFFFFu;
    return fill;
}

// A square of 2,600 twips outlined by a 300-twip gradient line through
// `colour`, its corner at (700, 700) of its own space, placed `at` under
// `parent`.
CPicShape* AddOutlined(CPicObj* parent, SCOORD at, std::uint32_t colour)
{
    auto* shape = new CPicShape(false);
    parent->AddChild(shape, CPicObj::kLast);
    shape->matrix = MATRIX{fixed1, 0, 0, fixed1, at, at};
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = 300;
    l.fill = Gradient(colour);
    const std::uint16_t line = ShapeFindLine(&shape->shape, &l);
    for (const CURVE& side : {mergetest::LineTw(700, 700, 3300, 700), mergetest::LineTw(3300, 700, 3300, 3300),
                              mergetest::LineTw(3300, 3300, 700, 3300), mergetest::LineTw(700, 3300, 700, 700)}) {
        EXPECT_EQ(mergetest::MergeCurve(&shape->shape, side, line, 0, 0), 0);
    }
    SRECT changed;
    ShapeCalcUpdate(&shape->shape, &changed);
    return shape;
}

// Where the floater lies, and how it came to be one.
enum class Place { kKeyframe, kInObject, kInEnteredObject, kLockedLayer, kBrokenApart };

TEST(FloaterHighlightOnStage, AFloaterIsHighlightedWhereItsParentIsTheFrameEditedAsTheRendererShowsIt)
{
    livestagetest::SelectionsOnStage on;
    const struct {
        const char* what;
        Place place;
        bool highlighted;   // the renderer shows its strokes highlighted
    } cases[] = {
        {"lifted in the page's keyframe", Place::kKeyframe, true},
        {"lifted inside a drawing object not entered", Place::kInObject, false},
        {"lifted inside the drawing object entered", Place::kInEnteredObject, true},
        {"lifted in a locked layer", Place::kLockedLayer, false},
        {"a drawing object drawn, then made a floater", Place::kBrokenApart, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            ExampleOnView<OnStageView> inView("Shapes");
            ASSERT_TRUE(inView.example.opened);
            OnStageView& view = inView.view;
            view.Zoom(zoom, nullptr);
            auto* layer = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild());
            CPicFrame* key = layer ? layer->FindFrame(0) : nullptr;
            ASSERT_TRUE(key);
            view.DeselectAll();
            CPicShape* object = nullptr;
            CPicShape* floater = nullptr;
            if (c.place == Place::kInObject || c.place == Place::kInEnteredObject) {
                object = AddOutlined(key, 400, 0xFF20A040u);
                floater = AddOutlined(object, 900, 0xFF2060C0u);
            } else {
                floater = AddOutlined(key, 1000, 0xFF2060C0u);
            }
            CBitBuffer unselected;
            if (c.place == Place::kBrokenApart) {
                // Drawn on the stage as a drawing object first.
                EXPECT_LE(DrawBothWays(view, unselected), 0.001);
                EXPECT_TRUE(view.DrawsOnStage());
            }
            floater->SetFloater(true);
            if (c.place == Place::kInEnteredObject) {
                view.EditGroup(object, true);
                ASSERT_TRUE(view.InGroup());
            }
            if (c.place == Place::kLockedLayer)
                layer->SetLocked(true, false);
            EXPECT_LE(DrawBothWays(view, unselected), 0.001) << "unselected";
            floater->Select(true, true);
            ASSERT_TRUE(floater->IsSelected());
            CBitBuffer staged;
            const double outliers = DrawBothWays(view, staged);
            const double shown = Outliers(staged, unselected, 0);
            std::printf("%s, %d %%: on stage %d, %.4f %% outliers, %.4f %% apart from unselected\n", c.what,
                        zoom * 100 / 3277, view.DrawsOnStage(), outliers * 100, shown * 100);
            EXPECT_TRUE(view.DrawsOnStage());
            EXPECT_LE(outliers, 0.001) << "the stage draws it as the renderer does";
            EXPECT_EQ(shown > 0.0005, c.highlighted) << "the renderer's highlight shows or not";
            floater->Select(false, false);
            if (view.InGroup())
                view.ExitGroup(true, true);
            layer->SetLocked(false, false);
        }
    }
}

} // namespace floater_highlight
