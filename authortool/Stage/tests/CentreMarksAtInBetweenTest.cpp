// The marks of a clip at a 3D motion tween's in-between: its centre point
// and its 3D axes stand where the in-between carries its transformation
// point, not where the keyframe has it, and the keyframe keeps its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCore.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace centremarks {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;
using livestagetest::KeyOn;
using livestagetest::ViewsOnStage;

// `local` (twips, the clip's own space) placed by `flat`, then by the 3D
// matrix `m`, and drawn towards the vanishing point by focal / (focal +
// depth), the field of view spanning the stage's width.
SPOINT ProjectedByHand(CSketchDoc& doc, const SPOINT& local, const MATRIX& flat, const Matrix3D& m, SCOORD depth = 0)
{
    const double width = (doc.PaperBounds().xmax - doc.PaperBounds().xmin) / 20.0;
    const double focal = width / 2 / std::tan(doc.GetViewAngle3D() * M_PI / 360);
    const double vx = doc.GetVanishingPoint().x / 20.0, vy = doc.GetVanishingPoint().y / 20.0;
    const double fx = local.x * (flat.a / 65536.0) + local.y * (flat.c / 65536.0) + flat.tx;
    const double fy = local.x * (flat.b / 65536.0) + local.y * (flat.d / 65536.0) + flat.ty;
    const double fz = depth;
    const double X = (fx * m.m[0] + fy * m.m[4] + fz * m.m[8] + m.m[12]) / 20;
    const double Y = (fx * m.m[1] + fy * m.m[5] + fz * m.m[9] + m.m[13]) / 20;
    const double Z = (fx * m.m[2] + fy * m.m[6] + fz * m.m[10] + m.m[14]) / 20;
    const double s = focal / (focal + Z);
    return SPOINT{static_cast<SCOORD>(std::lround((vx + (X - vx) * s) * 20)),
                  static_cast<SCOORD>(std::lround((vy + (Y - vy) * s) * 20))};
}

double PixelsApart(const SPOINT& a, const SPOINT& b)
{
    return std::hypot(a.x - b.x, a.y - b.y) / 20.0;
}

// Motion's box in its motion tween made 3D, given a transformation point
// off its middle, turned towards the span's end about y or about x. At the
// keyframe and at in-betweens, while the frame lends the key its placement
// there (as the renderer draws it and the stage frames it), the centre
// point, the origin of the 3D axes (and the 3D Rotation tool's rings,
// worked out by the view at the playhead) are that point carried by the
// in-between's placement and projected, worked out by hand; afterwards the
// clip has its own centres back.
TEST(CentreMarksAtInBetween, TheCentrePointAndThe3DAxesStandWhereTheInBetweenCarriesTheTransformationPoint)
{
    const struct {
        const char* what;
        double x, y;
    } turns[] = {{"turned 60 degrees about y", 0, 60}, {"turned 70 degrees about x", 70, 0}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.what);
        ViewsOnStage on;
        ExampleOnView<OnStageView> inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        CSketchDoc& doc = inView.example.doc;
        view.DeselectAll();
        CPicFrame* span = nullptr;
        auto* box = static_cast<CPicSymbol*>(KeyOn(view.PageObj(), "Box", &span));
        ASSERT_TRUE(box && box->IsPicSymbol() && span);
        ASSERT_TRUE(livestagetest::TurnedIn3D(span, turn.x, turn.y, 0));
        ThreeDInstance* threeD = box->GetThreeDInstance();
        ASSERT_TRUE(threeD);

        // The transformation point, in the clip's own space: off its middle
        // by (15, -10) px, so that a mark left at the frame's middle shows.
        const SRECT contents = livestagetest::ContentsOf(box);
        SPOINT middle;
        RectGetPoint(&contents, 8, &middle);
        const SPOINT local{middle.x + 300, middle.y - 200};
        box->SetXformCenter(&local);
        const SPOINT3D local3D{local.x, local.y, 0};
        threeD->SetXformCenter3D(&local3D);
        ASSERT_TRUE(box->BelongsTo3DMotionObject());
        const SPOINT keyCentre = box->GetStoredCenter();
        const SPOINT3D keyCentre3D = threeD->GetStoredCenter3D();

        for (const int frame : {0, 3, 5, 8}) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            view.SetActiveFrame(frame);
            CBitBuffer drawn;
            livestagetest::DrawBothWays(view, drawn);
            CBetweenInfo* record = nullptr;
            const bool between = span->InBetween(frame - span->FrameNum(), record) && record &&
                                 span->InBetween3D(box, *record);
            EXPECT_EQ(between, frame > 0) << "an in-between in 3D";
            // Placed in 3D as it is drawn: its flat matrix (the 3D matrix of a
            // motion tween's target carries the rest), the in-between's flat
            // matrix after it, then the 3D matrix.
            const MATRIX own = threeD->Get2DMatrix();
            SPOINT byHand;
            if (between) {
                MATRIX flat;
                MatrixConcat(&own, &record->m_matrix, &flat);
                byHand = ProjectedByHand(doc, local, flat, record->m_matrix3D);
            } else {
                Matrix3D key;
                box->GetMatrix3D(&key);
                byHand = ProjectedByHand(doc, local, own, key);
            }
            SPOINT centre{}, axes[4]{};
            int axisPoints = 0;
            {
                const CPicFrame::KeyPlacedInBetween inside(span, box, between ? record : nullptr);
                EXPECT_EQ(inside.placed, between);
                box->GetCenter(&centre);
                axisPoints = threeD->Get3DTranslationAxisPts(axes);
            }
            // The 3D Rotation tool's rings, worked out by the view at the
            // playhead (outside any lent placement).
            CKestoToolManager* tools = CKestoToolManager::GetInstance();
            box->Select(true, true);
            tools->SetTool(tools->ThreeDRotation(), 0, 0, 0);
            SPOINT rings[19]{};
            const int ringPoints = view.Get3DRotationPts(threeD, rings, nullptr);
            tools->SetTool(tools->Gesture(), 0, 0, 0);
            view.DeselectAll();
            std::printf("%s, frame %d: by hand (%.2f, %.2f) px, centre point (%.2f, %.2f), 3D axes from (%.2f, %.2f), "
                        "rings round (%.2f, %.2f)\n",
                        turn.what, frame, byHand.x / 20.0, byHand.y / 20.0, centre.x / 20.0, centre.y / 20.0,
                        axes[0].x / 20.0, axes[0].y / 20.0, rings[0].x / 20.0, rings[0].y / 20.0);
            ASSERT_EQ(ringPoints, 17);
            EXPECT_LE(PixelsApart(rings[0], byHand), 0.5) << "the 3D Rotation tool's rings are round the carried point";
            EXPECT_LE(PixelsApart(centre, byHand), 0.5) << "the centre point stands at the carried point";
            // The keyframe stands upright (no 3D matrix, no 3D axes).
            if (between) {
                ASSERT_EQ(axisPoints, 4);
                EXPECT_GT(PixelsApart(byHand, keyCentre), 5.0) << "the in-between carries the point away";
            }
            if (axisPoints == 4) {
                EXPECT_LE(PixelsApart(axes[0], byHand), 0.5) << "the 3D axes start at the carried point";
            }
            EXPECT_EQ(box->GetStoredCenter(), keyCentre) << "the keyframe keeps its centre";
            const SPOINT3D kept = threeD->GetStoredCenter3D();
            EXPECT_TRUE(kept.x == keyCentre3D.x && kept.y == keyCentre3D.y && kept.z == keyCentre3D.z)
                << "the keyframe keeps its 3D centre";
        }
    }
}

// A 3D transformation point in depth, in front of the box or behind it:
// at the keyframe and at in-betweens the 3D axes and the 3D Rotation tool's
// rings stand where the point, depth and all, is placed by the in-between
// and projected, worked out by hand; the depth moves them visibly off where
// the point without it would stand, and the keyframe keeps its 3D centre.
TEST(CentreMarksAtInBetween, ATransformationPointInDepthIsCarriedWithItsDepth)
{
    const struct {
        const char* what;
        double x, y;
        SCOORD depth;
    } rows[] = {{"turned about y, the point 100 px behind", 0, 60, 2000},
                {"turned about y, the point 60 px in front", 0, 60, -1200},
                {"turned about x, the point 100 px behind", 70, 0, 2000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ViewsOnStage on;
        ExampleOnView<OnStageView> inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        CSketchDoc& doc = inView.example.doc;
        view.DeselectAll();
        CPicFrame* span = nullptr;
        auto* box = static_cast<CPicSymbol*>(KeyOn(view.PageObj(), "Box", &span));
        ASSERT_TRUE(box && box->IsPicSymbol() && span);
        ASSERT_TRUE(livestagetest::TurnedIn3D(span, row.x, row.y, 0));
        ThreeDInstance* threeD = box->GetThreeDInstance();
        ASSERT_TRUE(threeD);
        const SRECT contents = livestagetest::ContentsOf(box);
        SPOINT local;
        RectGetPoint(&contents, 8, &local);
        const SPOINT3D local3D{local.x, local.y, row.depth};
        threeD->SetXformCenter3D(&local3D);
        const SPOINT3D keyCentre3D = threeD->GetStoredCenter3D();
        EXPECT_EQ(keyCentre3D.z, row.depth) << "stored in depth";

        for (const int frame : {0, 5, 8}) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            view.SetActiveFrame(frame);
            CBitBuffer drawn;
            livestagetest::DrawBothWays(view, drawn);
            CBetweenInfo* record = nullptr;
            const bool between = span->InBetween(frame - span->FrameNum(), record) && record &&
                                 span->InBetween3D(box, *record);
            EXPECT_EQ(between, frame > 0) << "an in-between in 3D";
            const MATRIX own = threeD->Get2DMatrix();
            MATRIX flat = own;
            Matrix3D placement;
            if (between) {
                MatrixConcat(&own, &record->m_matrix, &flat);
                placement = record->m_matrix3D;
            } else {
                box->GetMatrix3D(&placement);
            }
            const SPOINT byHand = ProjectedByHand(doc, local, flat, placement, row.depth);
            const SPOINT flatByHand = ProjectedByHand(doc, local, flat, placement, 0);
            SPOINT axes[4]{};
            int axisPoints = 0;
            {
                const CPicFrame::KeyPlacedInBetween inside(span, box, between ? record : nullptr);
                axisPoints = threeD->Get3DTranslationAxisPts(axes);
            }
            CKestoToolManager* tools = CKestoToolManager::GetInstance();
            box->Select(true, true);
            tools->SetTool(tools->ThreeDRotation(), 0, 0, 0);
            SPOINT rings[19]{};
            const int ringPoints = view.Get3DRotationPts(threeD, rings, nullptr);
            tools->SetTool(tools->Gesture(), 0, 0, 0);
            view.DeselectAll();
            std::printf("%s, frame %d: by hand (%.2f, %.2f) px (without the depth (%.2f, %.2f)), 3D axes from "
                        "(%.2f, %.2f), rings round (%.2f, %.2f)\n",
                        row.what, frame, byHand.x / 20.0, byHand.y / 20.0, flatByHand.x / 20.0, flatByHand.y / 20.0,
                        axes[0].x / 20.0, axes[0].y / 20.0, rings[0].x / 20.0, rings[0].y / 20.0);
            ASSERT_EQ(ringPoints, 17);
            EXPECT_LE(PixelsApart(rings[0], byHand), 0.5) << "the rings are round the point in depth";
            if (between) {
                EXPECT_GT(PixelsApart(byHand, flatByHand), 5.0) << "the depth counts";
                ASSERT_EQ(axisPoints, 4);
            }
            if (axisPoints == 4) {
                EXPECT_LE(PixelsApart(axes[0], byHand), 0.5) << "the 3D axes start at the point in depth";
            }
            const SPOINT3D kept = threeD->GetStoredCenter3D();
            EXPECT_TRUE(kept.x == keyCentre3D.x && kept.y == keyCentre3D.y && kept.z == keyCentre3D.z)
                << "the keyframe keeps its 3D centre";
        }
    }
}

} // namespace centremarks
