// The document's perspective changed while a clip placed in 3D is on the
// live stage: the view angle and the vanishing point given to the stage as
// the 3D panel gives them, the document's values set, the motion objects
// worked out anew. The stage and the renderer then draw the clip through
// the new perspective, and its selection bounds follow, at every zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace perspectivechange {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::DrawBothWaysInto;
using livestagetest::ExampleOnView;
using livestagetest::KeyOn;
using livestagetest::ShowOnly;
using livestagetest::SelectionsOnStage;

// The box (twips) the clip's contents land in at `frame` through the
// perspective of view angle `angle` and vanishing point `vanish` (twips),
// worked out by hand: each corner placed by the clip's matrix and its
// in-between's, then by the in-between's 3D matrix, and drawn towards the
// vanishing point by focal / (focal + depth), the view angle spanning the
// stage's width.
bool BoxByHand(CSketchDoc& doc, double angle, SPOINT vanish, CPicFrame* span, CPicSymbol* clip, int frame,
               double box[4])
{
    livestagetest::InBetweenIn3D at;
    if (!livestagetest::PlacedInBetweenIn3D(span, clip, frame, at))
        return false;
    livestagetest::ProjectedByHand(doc, angle, vanish, at.contents, at.flat, *at.m, box);
    return true;
}

// How a step changes the perspective: as the 3D panel commits a change (the
// stage told first, then the document's value set and its motion objects
// worked out anew); in the document alone, the stage left to find it at its
// next drawing; or on the stage alone, as the panel previews a scrubbed
// value, the document left as it was; or the preview given up, the stage
// given the document's perspective back.
enum How { kCommitted, kDocumentAlone, kPreviewed, kGivenUp };

void ChangePerspective(CSketchView& view, CSketchDoc& doc, double angle, SPOINT vanish, How how)
{
    if (how == kPreviewed || how == kGivenUp) {
        IStagePlayer* player = view.GetStagePlayer(false);
        ASSERT_TRUE(player);
        player->SetStageFieldView(how == kPreviewed ? angle : doc.GetViewAngle3D());
        player->SetStageVanishPoint(how == kPreviewed ? vanish : doc.GetVanishingPoint());
        view.InvalidateDocRect(nullptr, false, false);
        return;
    }
    const bool tellStage = how == kCommitted;
    const bool angleChanged = angle != doc.GetViewAngle3D();
    const bool vanishChanged = vanish.x != doc.GetVanishingPoint().x || vanish.y != doc.GetVanishingPoint().y;
    IStagePlayer* player = tellStage ? view.GetStagePlayer(false) : nullptr;
    if (angleChanged) {
        if (player)
            player->SetStageFieldView(angle);
        doc.SetViewAngle3D(angle);
    }
    if (vanishChanged) {
        if (player)
            player->SetStageVanishPoint(vanish);
        doc.SetVanishingPoint(vanish);
    }
    view.ForceRecalcOnAllMotionObjects(true, false);
    view.InvalidateDocRect(nullptr, false, false);
}

struct MotionBoxIn3D {
    MotionBoxIn3D() : inView("Motion"), view(inView.view), doc(inView.example.doc) {}
    // Motion's box, its motion tween made 3D and turned 60 degrees about y
    // towards the span's end.
    bool Prepare()
    {
        if (!inView.example.opened)
            return false;
        view.DeselectAll();
        box = static_cast<CPicSymbol*>(KeyOn(view.PageObj(), "Box", &span));
        if (!box || !box->IsPicSymbol() || !span)
            return false;
        return livestagetest::TurnedIn3D(span, 0, 60, 0) && box->BelongsTo3DMotionObject();
    }
    SelectionsOnStage on;
    ExampleOnView<OnStageView> inView;
    OnStageView& view;
    CSketchDoc& doc;
    CPicFrame* span = nullptr;
    CPicSymbol* box = nullptr;
};

// The box at frame 5 while the view angle and the vanishing point change
// (committed as the 3D panel commits them, set in the document alone, or
// previewed on the stage alone), and the view zooms in and back. After each
// step the stage and the renderer draw the box where the perspective shown
// (the document's, or the one previewed) puts it by hand, and its selection
// bounds there are that box.
TEST(PerspectiveChangeOnStage, AClipPlacedIn3DIsDrawnAndFramedThroughTheDocumentsNewPerspective)
{
    MotionBoxIn3D m;
    ASSERT_TRUE(m.Prepare());
    OnStageView& view = m.view;
    CSketchDoc& doc = m.doc;
    const int frame = 5;
    const double angle0 = doc.GetViewAngle3D();
    const SPOINT vanish0 = doc.GetVanishingPoint();

    const struct {
        const char* what;
        double angle;   // degrees added to the document's first angle
        SPOINT vanish;  // twips added to its first vanishing point
        How how;
        int zoom;       // per cent
    } steps[] = {{"as the document has it", 0, {0, 0}, kCommitted, 100},
                 {"the view angle widened", 50, {0, 0}, kCommitted, 100},
                 {"the vanishing point moved", 50, {-2400, 1200}, kCommitted, 100},
                 {"zoomed in", 50, {-2400, 1200}, kCommitted, 200},
                 {"the view angle narrowed, zoomed in", -25, {-2400, 1200}, kCommitted, 200},
                 {"zoomed back", -25, {-2400, 1200}, kCommitted, 100},
                 {"the document's view angle widened", 40, {-2400, 1200}, kDocumentAlone, 100},
                 {"the document's vanishing point moved", 40, {1600, -800}, kDocumentAlone, 100},
                 {"both in the document, zoomed in", -20, {-1000, -600}, kDocumentAlone, 200},
                 {"both back in the document, zoomed back", 0, {0, 0}, kDocumentAlone, 100},
                 {"a wider view angle previewed", 60, {0, 0}, kPreviewed, 100},
                 {"and another vanishing point", 60, {2000, 1000}, kPreviewed, 100},
                 {"the preview given up", 0, {0, 0}, kGivenUp, 100},
                 {"the view angle widened again", 50, {0, 0}, kCommitted, 100},
                 {"and back", 0, {0, 0}, kCommitted, 100}};
    ShowOnly(view.PageObj(), "");
    CBitBuffer empty100, emptyDrawn100, empty200, emptyDrawn200;
    DrawBothWaysInto(view, empty100, emptyDrawn100);
    view.Zoom(SFIXED{6554}, nullptr);
    DrawBothWaysInto(view, empty200, emptyDrawn200);
    view.Zoom(SFIXED{3277}, nullptr);
    ShowOnly(view.PageObj(), "Box");
    view.SetActiveFrame(frame);
    double first[4] = {0, 0, 0, 0}, farthest = 0;
    int checked = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const double angle = angle0 + step.angle;
        const SPOINT vanish{vanish0.x + step.vanish.x, vanish0.y + step.vanish.y};
        ChangePerspective(view, doc, angle, vanish, step.how);
        view.Zoom(SFIXED{step.zoom == 200 ? 6554 : 3277}, nullptr);
        if (step.how == kPreviewed) {
            EXPECT_NE(doc.GetViewAngle3D(), angle) << "the document keeps its own perspective";
        } else {
            EXPECT_EQ(doc.GetViewAngle3D(), angle);
        }
        double byHand[4];
        ASSERT_TRUE(BoxByHand(doc, angle, vanish, m.span, m.box, frame, byHand)) << "an in-between in 3D";
        if (checked == 0)
            std::copy(byHand, byHand + 4, first);
        for (int i = 0; i < 4; ++i)
            farthest = std::max(farthest, std::abs(byHand[i] - first[i]) / 20);
        // The page (twips) to the view's pixels.
        MATRIX toView;
        view.DocToDevice(&toView, false, false);
        ASSERT_EQ(toView.b, 0);
        ASSERT_EQ(toView.c, 0);
        const double scale = toView.a / 65536.0, ox = toView.tx, oy = toView.ty;
        ASSERT_NEAR(scale, step.zoom / 100.0 / 20.0, 1e-4) << "the view at the step's zoom";
        m.box->Select(false, false);
        CBitBuffer staged, drawn;
        const double apart = DrawBothWaysInto(view, staged, drawn);
        CBitBuffer& empty = step.zoom == 200 ? empty200 : empty100;
        CBitBuffer& emptyDrawn = step.zoom == 200 ? emptyDrawn200 : emptyDrawn100;
        for (auto [drawing, nothing] : {std::pair{&staged, &empty}, {&drawn, &emptyDrawn}}) {
            SCOPED_TRACE(drawing == &staged ? "the stage's drawing" : "the renderer's drawing");
            const livestagetest::BlueInk ink = livestagetest::BlueOver(*drawing, *nothing);
            ASSERT_GT(ink.pixels, 0);
            std::printf("%-40s %s: ink %d %d %d %d px, by hand %.1f %.1f %.1f %.1f px\n", step.what,
                        drawing == &staged ? "stage   " : "renderer", ink.xmin, ink.xmax, ink.ymin, ink.ymax,
                        byHand[0] * scale + ox, byHand[1] * scale + ox, byHand[2] * scale + oy,
                        byHand[3] * scale + oy);
            const double near = 2.0 * step.zoom / 100;
            EXPECT_NEAR(ink.xmin, byHand[0] * scale + ox, near) << "drawn through the perspective shown";
            EXPECT_NEAR(ink.xmax, byHand[1] * scale + ox, near);
            EXPECT_NEAR(ink.ymin, byHand[2] * scale + oy, near);
            EXPECT_NEAR(ink.ymax, byHand[3] * scale + oy, near);
        }
        EXPECT_LE(apart, 0.0002) << "the stage draws the clip as the renderer does";
        CBetweenInfo* record = nullptr;
        m.span->InBetween(frame - m.span->FrameNum(), record);
        SRECT bounds;
        {
            const CPicFrame::KeyPlacedInBetween inside(m.span, m.box, record);
            bool is3D = false;
            m.box->GetSelectionBounds(frame, bounds, is3D);
        }
        for (const auto& [got, wanted] : {std::pair{bounds.xmin, byHand[0]}, {bounds.xmax, byHand[1]},
                                           {bounds.ymin, byHand[2]}, {bounds.ymax, byHand[3]}}) {
            EXPECT_NEAR(got, wanted, 40) << "its selection bounds are where the new perspective puts it";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 15);
    EXPECT_GT(farthest, 8.0) << "the changes move the box's edges by pixels, well beyond the tolerances";
}

// The box's bounds seen in perspective while the stage alone is given
// another perspective (as the 3D panel previews a scrubbed value): the
// cached bounds follow the stage's perspective as bounds worked out afresh
// do, and come back with it.
TEST(PerspectiveChangeOnStage, ABoxsCachedPerspectiveBoundsFollowTheStagesPerspective)
{
    MotionBoxIn3D m;
    ASSERT_TRUE(m.Prepare());
    CPicSymbol* box = m.box;
    Matrix3D m3;
    m3.rotateAxis(1, 0.9f);   // about y
    m3.move(2000, 800, 6000);  // twips
    box->SetMatrix3D(m3, false);
    CBitBuffer staged, drawn;
    DrawBothWaysInto(m.view, staged, drawn);
    IStagePlayer* player = m.view.GetStagePlayer(false);
    ASSERT_TRUE(player);
    const double angle0 = m.doc.GetViewAngle3D();
    const SPOINT vanish0 = m.doc.GetVanishingPoint();
    const struct {
        const char* what;
        double angle;
        SPOINT vanish;
    } perspectives[] = {{"the document's", angle0, vanish0},
                        {"a wider view angle", angle0 + 50, vanish0},
                        {"the vanishing point moved too", angle0 + 50, {vanish0.x - 3000, vanish0.y + 2000}},
                        {"the view angle back", angle0, {vanish0.x - 3000, vanish0.y + 2000}},
                        {"the document's again", angle0, vanish0}};
    SRECT first{};
    double farthest = 0;
    for (const auto& p : perspectives) {
        SCOPED_TRACE(p.what);
        player->SetStageFieldView(p.angle);
        player->SetStageVanishPoint(p.vanish);
        CPicBounds cached, fresh;
        box->GetPerspectiveBounds(&cached, nullptr, nullptr);
        const int computations = box->GetPerspectiveComputations();
        box->GetPerspectiveBounds(&cached, nullptr, nullptr);
        EXPECT_EQ(box->GetPerspectiveComputations(), computations) << "asked again, the cache answers";
        box->ClearPerspectiveCache();
        box->GetPerspectiveBounds(&fresh, nullptr, nullptr);
        EXPECT_EQ(cached.m_rect.xmin, fresh.m_rect.xmin) << "the cache answers as a fresh look does";
        EXPECT_EQ(cached.m_rect.xmax, fresh.m_rect.xmax);
        EXPECT_EQ(cached.m_rect.ymin, fresh.m_rect.ymin);
        EXPECT_EQ(cached.m_rect.ymax, fresh.m_rect.ymax);
        if (&p == &perspectives[0])
            first = fresh.m_rect;
        farthest = std::max({farthest, std::abs(double(fresh.m_rect.xmin - first.xmin)),
                             std::abs(double(fresh.m_rect.ymax - first.ymax))});
        if (&p == &perspectives[4]) {
            EXPECT_EQ(fresh.m_rect.xmin, first.xmin) << "the document's perspective gives the first bounds again";
            EXPECT_EQ(fresh.m_rect.ymax, first.ymax);
        }
    }
    EXPECT_GT(farthest, 200.0) << "the perspectives move the bounds by more than 10 px";
    player->SetStageFieldView(angle0);
    player->SetStageVanishPoint(vanish0);
}

} // namespace perspectivechange
