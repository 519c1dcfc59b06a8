// The fill transform tool driven through the stage node on a drawn
// rectangle whose fill is made a gradient (or a bitmap fill): the click that
// edits it, each handle's drag as one step, Shift and snapping of the
// rotation, the bounds of widths and skews, the focal point, double clicks
// and the Command key.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/FillTransformTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"
#include "playerengine/Bitmap.h"

namespace {

using tooltest::ToolScriptStage;

constexpr int kFtStep = 160;

// The box of the test rectangle, twips.
constexpr SRECT kFtBox{1000, 3000, 1000, 2000};

std::string FtTw(int64_t x, int64_t y) { return std::to_string(x) + "," + std::to_string(y) + "tw"; }
std::string FtTw(SPOINT p) { return FtTw(p.x, p.y); }

SPOINT FtMap(const MATRIX& m, SPOINT p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

class FillTransformScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        CColorManager& colours = theColorManager;
        colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
        colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
        // At 200 % a device pixel is 10 twips.
        s.Run("zoom 200; snap off; tool rect; down 1000,1000tw; move 2000,1500tw; up 3000,2000tw");
    }
    void TearDown() override { s.Run("tool arrow"); }

    // The rectangle's fill becomes `fill` (its matrix maps the gradient
    // square onto the box unless given); then the tool edits it.
    void UseFill(uint8_t style, int16_t focal = 0)
    {
        SHAPE* shape = &s.Frame()->shape;
        SHAPE_FILL fill{};
        fill.style = style;
        fill.focalPoint = focal;
        fill.gradCount = 2;
        fill.posArray[0] = 0;
        fill.posArray[1] = 255;
        fill.colorArray[0].all = 0xFF0000FFu;
        fill.colorArray[1].all = 0xFFFFFFFFu;
        if (style & SHAPE_FILL::fillBitmapBit)
            fill.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
        else
            fill.matrix = MATRIX{(2000 << 16) / 32768, 0, 0, (1000 << 16) / 32768, 2000, 1500};
        SHAPE_FILL red{};
        red.color.all = 0xFFFF0000u;
        const uint16_t redIndex = ShapeFindFill(shape, &red);
        ASSERT_NE(redIndex, 0);
        index = ShapeFindFill(shape, &fill);
        ShapeChangeFill(shape, redIndex, index);
        s.Run("tool fillXform");
        Reedit();
        ASSERT_EQ(s.View()->GetEditFillShape(), s.Frame());
        ASSERT_EQ(s.View()->GetMode(), 3);
        s.View()->UpdateHandles();
    }
    // A click on the fill edits it (again, after an Undo).
    void Reedit()
    {
        s.Run("click 2400,1300tw");
        s.View()->UpdateHandles();
    }
    SHAPE_FILL Edited()
    {
        SHAPE_FILL fill{};
        s.View()->GetEditFill(&s.Frame()->shape, &fill);
        return fill;
    }
    // A point of the fill's handle box (the view's numbering) on the page.
    SPOINT BoxPoint(int index)
    {
        return FtMap(Edited().matrix, CSketchView::HandlePoint(s.View()->GetFillHandleBox(), index));
    }
    size_t Steps() { return s.UndoTypes().size(); }

    ToolScriptStage s;
    uint16_t index = 0;
};

TEST_F(FillTransformScript, AClickEditsTheGradientAndOneOnASolidFillEndsIt)
{
    UseFill(SHAPE_FILL::fillLinearGradient);
    EXPECT_EQ(Edited().style, SHAPE_FILL::fillLinearGradient);
    // A solid fill elsewhere: a second rectangle.
    s.Run("tool rect; down 4000,1000tw; up 5000,2000tw; tool fillXform; click 4500,1500tw");
    EXPECT_EQ(s.View()->GetEditFillShape(), nullptr);
    EXPECT_EQ(s.View()->GetMode(), 3);
    EXPECT_EQ(s.View()->CountSelectedObjects(), 0);
}

TEST_F(FillTransformScript, TheCentreMovesTheFillByExactlyTheDrag)
{
    UseFill(SHAPE_FILL::fillLinearGradient);
    const MATRIX before = Edited().matrix;
    const size_t steps = Steps();
    s.Run("down 2000,1500tw; move 2040,1520tw; move 2100,1550tw; up 2100,1550tw");
    const MATRIX after = Edited().matrix;
    EXPECT_EQ(after.tx - before.tx, 100);
    EXPECT_EQ(after.ty - before.ty, 50);
    EXPECT_EQ(after.a, before.a);
    EXPECT_EQ(Steps(), steps + 1) << s.History();
    EXPECT_EQ(s.UndoTypes().back(), kFtStep);
    s.Doc()->Undo();
    SHAPE_FILL undone{};
    ShapeGetFill(&s.Frame()->shape, index, &undone);
    EXPECT_EQ(undone.matrix.tx, before.tx);
    s.Doc()->Redo();
    // Saved and read back in both formats.
    for (bool package : {false, true}) {
        const ToolScriptStage::Reopened r = s.SaveAndReopen(package);
        EXPECT_EQ(r.read, r.saved);
    }
}

TEST_F(FillTransformScript, ADragThatEndsWhereItStartedRecordsNothing)
{
    UseFill(SHAPE_FILL::fillLinearGradient);
    const MATRIX before = Edited().matrix;
    const size_t steps = Steps();
    s.Run("down 2000,1500tw; move 2300,1600tw; move 2000,1500tw; up 2000,1500tw");
    EXPECT_EQ(Steps(), steps) << s.History();
    EXPECT_EQ(Edited().matrix.tx, before.tx);
    // A drag away from every handle makes no gesture.
    s.Run("down 1200,1900tw; move 1500,1900tw; up 1600,1900tw");
    EXPECT_EQ(Steps(), steps) << s.History();
}

TEST_F(FillTransformScript, TheWidthHandleNeverLeavesLessThanFortyTwipsOnItsSide)
{
    UseFill(SHAPE_FILL::fillLinearGradient);
    const SPOINT handle = BoxPoint(5);
    ASSERT_EQ(handle.x, 3000);
    struct Case {
        SPOINT to;
        int32_t rightEdge;   // where (16384, 0) of the fill lands
    };
    for (const Case& c : {Case{{2500, 1500}, 2500}, Case{{2000, 1500}, 2040}, Case{{1990, 1500}, 2040},
                          Case{{500, 1500}, 3500}}) {
        SCOPED_TRACE(c.to.x);
        s.Run("down " + FtTw(handle) + "; move " + FtTw(handle.x - 30, handle.y) + "; move " + FtTw(c.to) +
              "; up " + FtTw(c.to));
        const SPOINT edge = FtMap(Edited().matrix, SPOINT{16384, 0});
        EXPECT_NEAR(edge.x, c.rightEdge, 2);
        EXPECT_EQ(s.UndoTypes().back(), kFtStep);
        s.Doc()->Undo();
        Reedit();
    }
}

TEST_F(FillTransformScript, ShiftTurnsInStepsOf45DegreesAndSnappingCatches15DegreeMarks)
{
    UseFill(SHAPE_FILL::fillLinearGradient);
    const SPOINT handle = BoxPoint(2);
    const SPOINT centre{2000, 1500};
    const double r = std::hypot(handle.x - centre.x, handle.y - centre.y);
    const double a0 = std::atan2(handle.y - centre.y, handle.x - centre.x);
    auto at = [&](double degrees) {
        const double a = a0 + degrees * M_PI / 180;
        return SPOINT{SCOORD(std::lround(centre.x + r * std::cos(a))), SCOORD(std::lround(centre.y + r * std::sin(a)))};
    };
    struct Case {
        const char* snap;
        const char* mods;
        double degrees;
        double expected;
    };
    const Case cases[] = {
        {"off", " shift", 30, 45}, {"off", " shift", 70, 90}, {"off", " shift", 100, 90},
        {"on", "", 17, 15}, {"on", "", 37, 37}, {"off", "", 17, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.snap) + c.mods + std::to_string(c.degrees));
        s.Run(std::string("snap ") + c.snap);
        const SPOINT to = at(c.degrees);
        s.Run("down " + FtTw(handle) + c.mods + "; move " + FtTw(at(c.degrees / 2)) + c.mods + "; move " + FtTw(to) +
              c.mods + "; up " + FtTw(to) + c.mods);
        const MATRIX m = Edited().matrix;
        const double angle = std::atan2(double(m.b), double(m.a)) * 180 / M_PI;
        EXPECT_NEAR(angle, c.expected, 0.6);
        ASSERT_EQ(s.UndoTypes().back(), kFtStep);
        s.Doc()->Undo();
        Reedit();
    }
    s.Run("snap off");
}

TEST_F(FillTransformScript, TheFocalPointFollowsTheSquareFromMinusToPlus255)
{
    UseFill(SHAPE_FILL::fillRadialGradient);
    // The focal handle sits at the centre, hit from above the axis.
    struct Case {
        int32_t x;
        int expected;
    };
    for (const Case& c : {Case{3000, 255}, Case{6000, 255}, Case{1000, -255}, Case{2500, 127}}) {
        SCOPED_TRACE(c.x);
        s.Run("down 2000,1490tw; move 2100,1480tw; move " + FtTw(c.x, 1480) + "; up " + FtTw(c.x, 1480));
        EXPECT_EQ(Edited().focalPoint, c.expected);
        s.Doc()->Undo();
        Reedit();
        EXPECT_EQ(Edited().focalPoint, 0);
    }
    // A double click on the focal handle centres it again.
    s.Run("down 2000,1490tw; move 2100,1480tw; move 2600,1480tw; up 2600,1480tw");
    ASSERT_NE(Edited().focalPoint, 0);
    const SPOINT focal = FtMap(Edited().matrix, SPOINT{int32_t(16384 * Edited().focalPoint / 255), -2000});
    s.Run("dbl " + FtTw(focal));
    EXPECT_EQ(Edited().focalPoint, 0);
    EXPECT_EQ(s.UndoTypes().back(), kFtStep);
}

TEST_F(FillTransformScript, BitmapCornersKeepTheAspectSidesMirrorAndSkewsStop)
{
    UseFill(SHAPE_FILL::fillBitmap);
    const SRECT box = s.View()->GetFillHandleBox();
    ASSERT_FALSE(RectIsEmpty(&box));
    struct Case {
        const char* name;
        int handle;      // the view's box point the drag starts on
        SPOINT by;       // the drag
        bool aspect;     // the x and y scale stay equal
        bool mirrorX;
        bool clampB;     // the vertical skew term is at its bound
    };
    const Case cases[] = {
        {"corner", 0, {-500, -200}, true, false, false},
        {"left side across", 7, {3000, 0}, false, true, false},
        {"right side skews", 5, {0, 90000}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SPOINT from = BoxPoint(c.handle);
        const SPOINT to{from.x + c.by.x, from.y + c.by.y};
        s.Run("down " + FtTw(from) + "; move " + FtTw(from.x + c.by.x / 4, from.y + c.by.y / 4) + "; move " +
              FtTw(to) + "; up " + FtTw(to));
        ASSERT_EQ(s.UndoTypes().back(), kFtStep) << s.History();
        const MATRIX m = Edited().matrix;
        if (c.aspect) {
            EXPECT_EQ(m.a, m.d);
            EXPECT_NE(m.a, fixed1);
        }
        if (c.mirrorX) {
            EXPECT_LT(m.a, 0);
            EXPECT_EQ(m.d, fixed1);
        }
        if (c.clampB) {
            EXPECT_EQ(std::abs(m.b), filltransform::kMaxSkew);
            EXPECT_EQ(m.c, 0);
        }
        s.Doc()->Undo();
        Reedit();
    }
}

TEST_F(FillTransformScript, CommandWithAKeyTurnsToFreeTransform)
{
    UseFill(SHAPE_FILL::fillLinearGradient);
    s.Run("key 0 cmd");
    EXPECT_EQ(s.View()->GetMode(), 7);
}

TEST(FillTransformTerms, RatiosRoundToNearestAndSaturate)
{
    struct Case {
        int64_t d, h;
        int32_t expected;
    };
    const Case cases[] = {
        {1, 2, 0x8000}, {-3, 2, 0x18000}, {1, 3, 21845}, {2, 3, 43691}, {5, 0, 0x7FFFFFFF},
        {int64_t(1) << 40, 1, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.d) + "/" + std::to_string(c.h));
        EXPECT_EQ(filltransform::RoundedRatio(c.d, c.h), c.expected);
    }
}

} // namespace

namespace {

// The rectangle's strokes take a gradient: a click on one edits the stroke,
// and a double click on the centre fits the gradient to the strokes' bounds.
TEST_F(FillTransformScript, ADoubleClickOnAGradientStrokesCentreFitsItToTheStrokes)
{
    SHAPE* shape = &s.Frame()->shape;
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.gradCount = 2;
    gradient.posArray[1] = 255;
    gradient.colorArray[0].all = 0xFF00FF00u;
    gradient.colorArray[1].all = 0xFF0000FFu;
    gradient.matrix = MATRIX{4000, 0, 0, 2000, 1500, 1200};
    ASSERT_GT(shape->nLines, 0);
    for (uint16_t i = 0; i < shape->nLines; ++i)
        shape->lines[i].fill = gradient;
    s.Run("tool fillXform; click 2000,1000tw");
    ASSERT_EQ(s.View()->GetEditFillShape(), s.Frame());
    EXPECT_NE(s.View()->GetEditLineIndex(), 0);
    EXPECT_TRUE(theColorManager.TargetIsStroke());
    s.View()->UpdateHandles();
    const SPOINT centre = BoxPoint(8);
    const size_t steps = Steps();
    s.Run("dbl " + FtTw(centre));
    const MATRIX m = Edited().matrix;
    EXPECT_EQ(m.a, 4000);
    EXPECT_EQ(m.d, 2000);
    EXPECT_EQ(m.tx, 2000);
    EXPECT_EQ(m.ty, 1500);
    EXPECT_EQ(Steps(), steps + 1) << s.History();
    EXPECT_EQ(s.UndoTypes().back(), kFtStep);
}

TEST_F(FillTransformScript, TheCursorShowsWhereAClickEditsAFill)
{
    UseFill(SHAPE_FILL::fillLinearGradient);
    struct Case {
        const char* at;
        unsigned cursor;
    };
    for (const Case& c : {Case{"2000,1500tw", filltransform::kCursorCrossArrow},
                          Case{"1300,1800tw", filltransform::kCursorSelectGradient},
                          Case{"6000,5000tw", filltransform::kCursorDirectSelect}}) {
        SCOPED_TRACE(c.at);
        s.Run(std::string("move ") + c.at);
        EXPECT_EQ(s.Cursor(), c.cursor);
    }
}

} // namespace

namespace {

TEST_F(FillTransformScript, ChosenWithAGradientSelectedTheToolEditsIt)
{
    UseFill(SHAPE_FILL::fillRadialGradient);
    s.Run("tool arrow; click 6000,5000tw");
    EXPECT_EQ(s.View()->GetEditFillShape(), nullptr);
    s.Run("click 2400,1300tw");
    ASSERT_TRUE(s.View()->HasSelection(CSketchView::kSelShapeOrFloater, false));
    s.Run("tool fillXform");
    EXPECT_EQ(s.View()->GetEditFillShape(), s.Frame());
    EXPECT_EQ(s.View()->GetMode(), 3);
    EXPECT_EQ(Edited().style, SHAPE_FILL::fillRadialGradient);
    EXPECT_TRUE(theColorManager.TargetIsFill());
    // Nothing with a gradient selected: nothing is edited and nothing stays
    // selected.
    s.Run("tool arrow; click 6000,5000tw; tool fillXform");
    EXPECT_EQ(s.View()->GetEditFillShape(), nullptr);
    EXPECT_EQ(s.View()->CountSelectedObjects(), 0);
}

} // namespace

namespace {

// A drawing object scaled twice: a page drag of the centre moves the fill by
// half as much in the object's own coordinates.
TEST(FillTransformObjects, TheObjectsOwnMatrixMapsTheDrag)
{
    ToolScriptStage s;
    CKestoToolManager::GetInstance()->useObjectDrawingModel = true;
    s.Run("zoom 200; snap off; tool rect; down 1000,1000tw; move 2000,1500tw; up 3000,2000tw");
    CKestoToolManager::GetInstance()->useObjectDrawingModel = false;
    CPicObj* object = s.Frame()->GetFirstChild();
    ASSERT_NE(object, nullptr);
    CPicShape* drawing = object->GetCPicShapePtr();
    ASSERT_NE(drawing, nullptr);
    MATRIX twice{2 * fixed1, 0, 0, 2 * fixed1, 0, 0};
    object->SetMatrix(&twice);
    SHAPE* shape = &drawing->shape;
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.gradCount = 2;
    gradient.posArray[1] = 255;
    gradient.colorArray[1].all = 0xFFFFFFFFu;
    gradient.matrix = MATRIX{4000, 0, 0, 2000, 2000, 1500};
    for (uint16_t i = 0; i < shape->nFills; ++i)
        shape->fills[i] = gradient;
    s.Run("tool fillXform; click 4800,2600tw");
    ASSERT_EQ(s.View()->GetEditFillShape(), drawing);
    s.View()->UpdateHandles();
    s.Run("down 4000,3000tw; move 4040,3020tw; move 4100,3050tw; up 4100,3050tw");
    SHAPE_FILL after{};
    s.View()->GetEditFill(shape, &after);
    EXPECT_EQ(after.matrix.tx, 2050);
    EXPECT_EQ(after.matrix.ty, 1525);
    s.Run("tool arrow");
}

} // namespace

namespace {

// A gradient or bitmap fill moved, turned and scaled away from the box: a
// double click on its centre places it on the rectangle again, as one step
// that Undo takes back.
TEST_F(FillTransformScript, ADoubleClickOnTheCentreFitsTheFillToTheShapeAgain)
{
    static SBitmap ftBitmap;   // 50 x 20 pixels
    ftBitmap.width = 50;
    ftBitmap.height = 20;
    // A gradient's own square spans 32768 units, a bitmap's its pixels.
    const MATRIX gradientAway{3000, 1500, -1500, 3000, 2600, 1800};
    const MATRIX bitmapAway{25 * fixed1, 5 * fixed1, -5 * fixed1, 25 * fixed1, 1200, 1100};
    struct Case {
        const char* name;
        uint8_t style;
        MATRIX away, fitted;
    } cases[] = {
        // Axis-aligned across the box (2000 x 1000 twips).
        {"linear", SHAPE_FILL::fillLinearGradient, gradientAway, {4000, 0, 0, 2000, 2000, 1500}},
        // Around the middle, reaching the corners (1118 twips away).
        {"radial", SHAPE_FILL::fillRadialGradient, gradientAway, {4472, 0, 0, 4472, 2000, 1500}},
        // Natural size (20 twips a pixel), centred on the box.
        {"bitmap", SHAPE_FILL::fillBitmap, bitmapAway, {20 * fixed1, 0, 0, 20 * fixed1, 1500, 1300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MATRIX& away = c.away;
        UseFill(c.style);
        SHAPE* shape = &s.Frame()->shape;
        ASSERT_GT(index, 0);
        shape->fills[index - 1].matrix = away;
        if (c.style & SHAPE_FILL::fillBitmapBit)
            shape->fills[index - 1].bits = &ftBitmap;
        Reedit();
        const MATRIX before = Edited().matrix;
        ASSERT_TRUE(MatrixEqual(&before, &away));
        const size_t steps = Steps();
        s.Run("dbl " + FtTw(BoxPoint(8)));
        const MATRIX m = Edited().matrix;
        EXPECT_TRUE(MatrixEqual(&m, &c.fitted))
            << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.tx << " " << m.ty;
        EXPECT_EQ(Steps(), steps + 1) << s.History();
        EXPECT_EQ(s.UndoTypes().back(), kFtStep);
        s.Doc()->Undo();
        Reedit();
        const MATRIX undone = Edited().matrix;
        EXPECT_TRUE(MatrixEqual(&undone, &away));
        // The face red again for the next case.
        s.Run("tool arrow");
        SHAPE_FILL red{};
        red.color.all = 0xFFFF0000u;
        ShapeChangeFill(shape, index, ShapeFindFill(shape, &red));
        s.Doc()->FreeTransactions(0);
    }
    // The edited fill became the current fill; the bitmap goes with the test.
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
}

} // namespace

namespace {

// With the live stage the player shows the fill as it is dragged and the
// document changes once, at the release, as one step; a cancelled drag
// leaves the document alone and ends the player's preview.
TEST_F(FillTransformScript, WithTheLiveStageThePlayerPreviewsAndTheReleaseCommitsOnce)
{
    UseFill(SHAPE_FILL::fillLinearGradient);
    RecordingStagePlayer live;
    s.View()->SetStagePlayer(&live);
    struct FtUnset {
        CSketchView* view;
        ~FtUnset() { view->SetStagePlayer(nullptr); }
    } unset{s.View()};
    const MATRIX before = Edited().matrix;
    const size_t steps = Steps();
    s.Run("down 2000,1500tw; move 2040,1520tw; move 2100,1550tw");
    EXPECT_TRUE(live.m_inFillDrag);
    EXPECT_EQ(live.m_fillDragObject, s.Frame());
    EXPECT_EQ(live.m_fillDragFill, index);
    ASSERT_FALSE(live.m_fillDragUpdates.empty());
    EXPECT_EQ(live.m_fillDragUpdates.back().matrix.tx - before.tx, 100);
    // Nothing of the drag is in the document yet.
    EXPECT_EQ(Edited().matrix.tx, before.tx);
    EXPECT_EQ(Steps(), steps) << s.History();
    s.Run("up 2100,1550tw");
    EXPECT_FALSE(live.m_inFillDrag);
    EXPECT_EQ(live.m_fillDragEnds, 1);
    EXPECT_EQ(Edited().matrix.tx - before.tx, 100);
    EXPECT_EQ(Edited().matrix.ty - before.ty, 50);
    ASSERT_EQ(Steps(), steps + 1) << s.History();
    EXPECT_EQ(s.UndoTypes().back(), kFtStep);
    s.Doc()->Undo();
    Reedit();
    EXPECT_EQ(Edited().matrix.tx, before.tx);

    const size_t kept = Steps();
    s.Run("down 2000,1500tw; move 2040,1520tw; move 2100,1550tw; cancel");
    EXPECT_FALSE(live.m_inFillDrag);
    EXPECT_EQ(live.m_fillDragEnds, 2);
    EXPECT_EQ(Edited().matrix.tx, before.tx);
    EXPECT_EQ(Steps(), kept) << s.History();
}

} // namespace
