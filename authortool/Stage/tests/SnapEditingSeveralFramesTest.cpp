// The drags' snapping while several frames are edited: a classic tween's
// in-betweens are shown only as onion skins then, and are not snapped to;
// its keyframe, shown and edited as it stands, is.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SNAP.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/SnapNearTestSupport.h"

namespace snapeditingseveralframes {

using View = livestagetest::SizedView<1120, 840>;

using snapneartest::SnappedNear;

using snapneartest::SnappedOnto;

// Tween's ball (its end keyframe 80 px lower, the tween's frames 0 to 19),
// several frames edited (frames 0 to 12, with onion skins shown or not),
// the view at in-between 6 or 12: a point near a corner of the box round
// where the in-between shows the ball does not snap onto it, by the walk or
// over gathered targets; a point near a corner of its keyframe's box does.
TEST(SnapEditingSeveralFrames, AClassicTweensInBetweenIsNotSnappedToButItsKeyframeIs)
{
    livestagetest::SelectionsOnStage on;
    const struct {
        const char* what;
        int mode;
        int frame;
    } rows[] = {{"onion skins shown, at in-between 6", CSketchView::kEditMultiple | CSketchView::kShowBetween, 6},
                {"onion skins shown, at in-between 12", CSketchView::kEditMultiple | CSketchView::kShowBetween, 12},
                {"no onion skins, at in-between 6", CSketchView::kEditMultiple, 6}};
    int asked = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        livestagetest::ExampleOnView<View> inView("Tween");
        ASSERT_TRUE(inView.example.opened);
        View& view = inView.view;
        view.DeselectAll();
        CPicFrame* span = nullptr;
        CPicObj *key = nullptr, *endKey = nullptr;
        ASSERT_TRUE(livestagetest::BallTweenEndLowered(view.PageObj(), 1600, span, key, endKey));
        livestagetest::Retween(span);
        livestagetest::ShowOnly(view.PageObj(), "Ball");
        CPicBounds b;
        b.m_windowFirst = b.m_windowLast = 0;
        key->GetBounds(&b);
        const SRECT atKey = b.m_rect;
        view.SetActiveFrame(r.frame);
        view.SetOnionMode(r.mode);
        view.SetOnionMarkers(0, 12);
        ASSERT_TRUE(view.EditMultiple());
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        CBetweenInfo* record = nullptr;
        ASSERT_TRUE(span->InBetween(r.frame - span->FrameNum(), record) && record);
        SRECT shown;
        MatrixTransformRect(&record->m_matrix, &atKey, &shown);
        ASSERT_GT(std::abs(shown.ymin - atKey.ymin), 400) << "the in-between shows it away from its keyframe";
        for (const bool gathered : {false, true}) {
            SCOPED_TRACE(gathered ? "over gathered targets" : "walking the view");
            const SPOINT between{shown.xmax, shown.ymax};
            EXPECT_FALSE(SnappedOnto(SnappedNear(view, SPOINT{between.x + 40, between.y + 40}, gathered), between))
                << "near the in-between's corner";
            const SPOINT keyed{atKey.xmin, atKey.ymin};
            EXPECT_TRUE(SnappedOnto(SnappedNear(view, SPOINT{keyed.x - 40, keyed.y - 40}, gathered), keyed))
                << "near the keyframe's corner";
            asked += 2;
        }
        view.SetOnionMode(0);
    }
    EXPECT_EQ(asked, 3 * 4);
}

} // namespace snapeditingseveralframes
