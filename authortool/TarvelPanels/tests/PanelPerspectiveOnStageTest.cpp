// The 3D position section's fields typed into (the view angle, the
// vanishing point, the depth) while a clip on a 3D motion tween is on the
// live stage: the stage and the renderer draw the clip where the new
// perspective puts it, and the tween's motion path is laid through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "TarvelPanels/TarvelPISymbolEffects.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "playerengine/BitBuffer.h"

namespace panelperspective {

using namespace tarvel;
using Field = PISymbol3DPositionController::Field;
using OnStageView = livestagetest::SizedView<>;

// Where the document's perspective shows the point (x, y, z) (pixels):
// drawn towards the vanishing point by focal / (focal + z), the view angle
// spanning the stage's width; pixels.
void SeenByHand(CSketchDoc& doc, double x, double y, double z, double& sx, double& sy)
{
    const double width = (doc.PaperBounds().xmax - doc.PaperBounds().xmin) / 20.0;
    const double focal = width / 2 / std::tan(doc.GetViewAngle3D() * M_PI / 360);
    const double vx = doc.GetVanishingPoint().x / 20.0, vy = doc.GetVanishingPoint().y / 20.0;
    const double s = focal / (focal + z);
    sx = vx + (x - vx) * s;
    sy = vy + (y - vy) * s;
}

// Motion opened on the live stage, its box's motion tween made 3D and
// turned 60 degrees about y towards the span's end, the box selected and
// shown in the 3D position section of a panel without a window.
struct PanelOverMotion {
    PanelOverMotion() : inView("Motion"), view(inView.view), doc(inView.example.doc) {}

    // With `tweenIn3D`, the tween made 3D and turned; else it stays flat.
    bool Prepare(bool tweenIn3D = true)
    {
        if (!inView.example.opened)
            return false;
        doc.SetUnitType(5);  // pixels
        view.DeselectAll();
        box = static_cast<CPicSymbol*>(livestagetest::KeyOn(view.PageObj(), "Box", &span));
        if (!box || !box->IsPicSymbol() || !span)
            return false;
        if (tweenIn3D && (!livestagetest::TurnedIn3D(span, 0, 60, 0) || !box->BelongsTo3DMotionObject()))
            return false;
        livestagetest::ShowOnly(view.PageObj(), "");
        livestagetest::DrawBothWaysInto(view, empty, emptyDrawn);
        livestagetest::ShowOnly(view.PageObj(), "Box");
        view.SetActiveFrame(frame);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &doc;
        manager.GetSelection().objects = {box};
        threeD.SetManager(&manager);
        section = PISection::Make<PISymbol3DPositionSection>();
        for (auto& field : section->fields)
            field = std::make_shared<UI_HotTextNumber_Kesto>();
        section->widthField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->heightField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->resetButton = std::make_shared<UI_TextButton_Kesto>();
        section->CreateController();
        section->ConnectControls();
        controller = static_cast<PISymbol3DPositionController*>(section->GetController());
        controller->SetModel(&threeD);
        box->Select(true, false);
        controller->UpdateInspector();
        return true;
    }

    // The value typed into `field` and entered, the box selected.
    void Enter(Field field, double value)
    {
        box->Select(true, false);
        controller->UpdateInspector();
        section->fields[field]->SetNumber(value);
        controller->EditChanged(field, {section->fields[field].get(), 2});
    }
    double Shown(Field field) { return section->fields[field]->GetNumber(); }

    livestagetest::SelectionsOnStage on;
    livestagetest::ExampleOnView<OnStageView> inView;
    OnStageView& view;
    CSketchDoc& doc;
    const int frame = 5;
    CPicFrame* span = nullptr;
    CPicSymbol* box = nullptr;
    CBitBuffer empty, emptyDrawn;
    PIManager manager{nullptr};
    PI3DModel threeD;
    std::shared_ptr<PISymbol3DPositionSection> section;
    PISymbol3DPositionController* controller = nullptr;
};

// Each field entered in turn, each value kept: after each the stage and
// the renderer draw the box at frame 5 where the document's perspective
// puts it by hand, within a pixel, and every anchor of the motion path
// stands where that perspective shows the motion's point in space.
TEST(PanelPerspectiveOnStage, TheFieldsMoveTheClipAndItsMotionPathThroughTheNewPerspective)
{
    PanelOverMotion p;
    ASSERT_TRUE(p.Prepare());
    ASSERT_NE(p.doc.GetStagePlayer(), nullptr) << "the example opened with a live stage";
    const double angle0 = p.Shown(Field::kAngle), vx0 = p.Shown(Field::kVanishX), vy0 = p.Shown(Field::kVanishY);
    const double z0 = p.Shown(Field::kZ);
    ASSERT_NEAR(angle0, p.doc.GetViewAngle3D(), 0.01) << "the section shows the document's perspective";
    ASSERT_NEAR(vx0, p.doc.GetVanishingPoint().x / 20.0, 0.01);
    const struct {
        const char* what;
        Field field;
        double value;  // added to the first value shown
    } steps[] = {{"as the document has it", Field::kAngle, 0},
                 {"moved back in depth", Field::kZ, 300},
                 {"the view angle widened", Field::kAngle, 50},
                 {"the vanishing point moved left", Field::kVanishX, -120},
                 {"and down", Field::kVanishY, 60},
                 {"the view angle narrowed", Field::kAngle, -25},
                 {"the vanishing point back", Field::kVanishX, 0},
                 {"the view angle back", Field::kAngle, 0}};
    double first[4] = {0, 0, 0, 0}, farthest = 0, pathFarthest = 0;
    std::vector<double> lastAnchors;  // x, y of each anchor at the step before
    bool firstStep = true;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const double base = step.field == Field::kAngle     ? angle0
                            : step.field == Field::kVanishX ? vx0
                            : step.field == Field::kVanishY ? vy0
                                                            : z0;
        p.Enter(step.field, base + step.value);
        ASSERT_NEAR(p.Shown(step.field), base + step.value, 0.01);
        if (step.field != Field::kZ) {
            const double docValue = step.field == Field::kAngle     ? p.doc.GetViewAngle3D()
                                    : step.field == Field::kVanishX ? p.doc.GetVanishingPoint().x / 20.0
                                                                    : p.doc.GetVanishingPoint().y / 20.0;
            EXPECT_NEAR(docValue, base + step.value, 0.05) << "the document takes the field's value";
        }

        // Drawn without its selection frame.
        p.box->Select(false, false);
        CBitBuffer staged, drawn;
        const double apart = livestagetest::DrawBothWaysInto(p.view, staged, drawn);
        // A 3D span works out its in-betweens through the live stage: tell
        // a lost or aborted stage apart from a wrong in-between.
        ASSERT_NE(p.doc.GetStagePlayer(), nullptr) << "the document keeps its live stage";
        livestagetest::InBetweenIn3D at;
        ASSERT_TRUE(livestagetest::PlacedInBetweenIn3D(p.span, p.box, p.frame, at));
        double byHand[4];
        livestagetest::ProjectedByHand(p.doc, p.doc.GetViewAngle3D(), p.doc.GetVanishingPoint(), at.contents,
                                       at.flat, *at.m, byHand);
        MATRIX toView;
        p.view.DocToDevice(&toView, false, false);
        const double scale = toView.a / 65536.0, ox = toView.tx, oy = toView.ty;
        const double hand[4] = {byHand[0] * scale + ox, byHand[1] * scale + ox, byHand[2] * scale + oy,
                                byHand[3] * scale + oy};
        if (firstStep)
            std::copy(hand, hand + 4, first);
        for (int i = 0; i < 4; ++i)
            farthest = std::max(farthest, std::abs(hand[i] - first[i]));
        for (auto [drawing, nothing] : {std::pair{&staged, &p.empty}, {&drawn, &p.emptyDrawn}}) {
            SCOPED_TRACE(drawing == &staged ? "the stage's drawing" : "the renderer's drawing");
            const livestagetest::BlueInk ink = livestagetest::BlueOver(*drawing, *nothing);
            ASSERT_GT(ink.pixels, 0);
            std::printf("%-32s %s: ink %d %d %d %d px, by hand %.1f %.1f %.1f %.1f px\n", step.what,
                        drawing == &staged ? "stage   " : "renderer", ink.xmin, ink.xmax, ink.ymin, ink.ymax, hand[0],
                        hand[1], hand[2], hand[3]);
            EXPECT_NEAR(ink.xmin, hand[0], 1.0) << "drawn through the perspective entered";
            EXPECT_NEAR(ink.xmax, hand[1], 1.0);
            EXPECT_NEAR(ink.ymin, hand[2], 1.0);
            EXPECT_NEAR(ink.ymax, hand[3], 1.0);
        }
        EXPECT_LE(apart, 0.0002) << "the stage draws the clip as the renderer does";

        // The motion path: each anchor where the perspective shows the
        // motion's point, moved by the box's 3D centre.
        KestoMotion::CKestoAnimationCore* motion = p.span->GetAnimationCore();
        ASSERT_TRUE(motion);
        std::vector<KestoMotion::Kesto2DPathPoint> path;
        p.span->GetMotionPathPointsInOrder(path);
        const unsigned n = motion->GetTotalPathBezierPoints();
        ASSERT_GE(n, 2u);
        ASSERT_EQ(path.size(), n) << "the path shape holds every point of the motion's path";
        SPOINT3D centre{0, 0, 0};
        p.box->GetThreeDInstance()->GetCenter3D(centre, false);
        std::vector<double> anchors;
        for (unsigned i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            double v[9];
            ASSERT_TRUE(motion->Get3DBezierPointData(i, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
            double sx = 0, sy = 0;
            SeenByHand(p.doc, v[3] + centre.x / 20.0, v[4] + centre.y / 20.0, v[5] + centre.z / 20.0, sx, sy);
            EXPECT_NEAR(path[i].anchorX, sx, 0.1) << "the path's anchor seen through the perspective";
            EXPECT_NEAR(path[i].anchorY, sy, 0.1);
            std::printf("    anchor %u at depth %.1f px: path %.2f %.2f, by hand %.2f %.2f px\n", i, v[5] + centre.z / 20.0,
                        path[i].anchorX, path[i].anchorY, sx, sy);
            anchors.push_back(sx);
            anchors.push_back(sy);
        }
        // How far an anchor moved since the step before (the same points).
        if (anchors.size() == lastAnchors.size())
            for (size_t k = 0; k < anchors.size(); ++k)
                pathFarthest = std::max(pathFarthest, std::abs(anchors[k] - lastAnchors[k]));
        lastAnchors = anchors;
        firstStep = false;
    }
    EXPECT_GT(farthest, 8.0) << "the changes move the box's edges by pixels, well beyond the tolerance";
    EXPECT_GT(pathFarthest, 8.0) << "and an anchor of the path at depth, in one step";
}

// The width and height the section shows of the box on its flat tween,
// placed in 3D by a matrix of its own: 100 px away, a size below the
// stage's; moved so near that it reaches to or behind the eye (the stage
// then draws nothing of it), 0 by 0, not the size of corners pushed out to
// the ends of the stage's coordinates.
TEST(PanelPerspectiveOnStage, TheSizeOfABoxReachingBehindTheEyeIsNothing)
{
    PanelOverMotion p;
    ASSERT_TRUE(p.Prepare(false));
    ASSERT_NE(p.doc.GetStagePlayer(), nullptr) << "the example opened with a live stage";
    const double width = (p.doc.PaperBounds().xmax - p.doc.PaperBounds().xmin) / 20.0;
    const double focal = width / 2 / std::tan(p.doc.GetViewAngle3D() * M_PI / 360);
    const struct {
        const char* what;
        double depth;  // pixels
        bool behind;
    } rows[] = {{"100 px away", 100, false},
                {"its nearest side 20 px behind the eye", -focal - 20, true},
                {"all of it 400 px behind the eye", -focal - 400, true},
                {"back 100 px away", 100, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Matrix3D m;
        m.preRotateAboutAxis(1, 0.3f);
        m.m[14] = static_cast<float>(row.depth * 20);
        livestagetest::PlaceIn3D(p.box, m);
        ASSERT_TRUE(p.box->HasMatrix3D() && p.box->BelongsToNewAnimationSpan());
        p.controller->UpdateInspector();
        const double w = p.section->widthField->GetNumber(), h = p.section->heightField->GetNumber();
        std::printf("%-38s: %.2f x %.2f px\n", row.what, w, h);
        if (row.behind) {
            EXPECT_EQ(w, 0) << "nothing of it shows";
            EXPECT_EQ(h, 0);
        } else {
            EXPECT_GT(w, 10) << "a size of its own";
            EXPECT_LT(w, width);
            EXPECT_GT(h, 10);
            EXPECT_LT(h, width);
        }
    }
}

} // namespace panelperspective
