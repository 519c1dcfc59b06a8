// The sides of a rectangle the stage core reports through the player
// manager's host table (top, left, bottom, right): a view of another width
// than height is told the whole of its buffer, neither its sides swapped nor
// cut to a square, and a part of it off the corner where it lies.
#include <gtest/gtest.h>

#include <cstdint>

#include "LiveStage/LiveStage.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "TestMovie/PlayerManager.h"
#include "playerengine/QXAbi.h"
#include "playerengine/BitBuffer.h"

namespace invalidrectorder {

TEST(InvalidRectOrder, AWideOrTallBufferPaintedByTheCoreIsInvalidatedWhole)
{
    const struct {
        int32_t width, height;
    } buffers[] = {{160, 90}, {90, 160}, {300, 20}};
    for (const auto& b : buffers) {
        SCOPED_TRACE(testing::Message() << b.width << " x " << b.height);
        livestagetest::StageWithAShape s;
        ASSERT_TRUE(s.player.IsMovieLoaded());
        s.player.SetActiveView(&s.view);
        CBitBuffer bits;
        ASSERT_TRUE(bits.CreateBits(b.width, b.height));
        // The bitmap taken in is painted at the play step that takes it in,
        // and reported first.
        s.view.invalidated.clear();
        s.player.SetViewAndBitmap(&s.view, &bits);
        s.player.QXP_DoPlay();
        ASSERT_FALSE(s.view.invalidated.empty()) << "the core reports what it painted";
        const StageDeviceRect r = s.view.invalidated.front();
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.width, b.width);
        EXPECT_EQ(r.height, b.height);
        s.player.SetViewAndBitmap(&s.view, nullptr);
    }
}

TEST(InvalidRectOrder, APartReportedThroughTheHostTableReachesTheViewWhereItLies)
{
    livestagetest::StageWithAShape s;
    ASSERT_TRUE(s.player.IsMovieLoaded());
    s.player.SetActiveView(&s.view);
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(200, 120));
    s.player.SetViewAndBitmap(&s.view, &bits);
    s.player.QXP_DoPlay();
    const auto invalidate = QXSlotAs<qxa::InvalidateRect>(s.manager.GetHostFunctions().entries[kQXA_InvalidateRect]);
    ASSERT_NE(invalidate, nullptr);
    const struct {
        const char* what;
        int32_t top, left, bottom, right;
        StageDeviceRect shown;
    } parts[] = {
        {"wide", 10, 30, 40, 130, {30, 10, 100, 30}},
        {"tall", 5, 2, 105, 22, {2, 5, 20, 100}},
        {"in the far corner", 100, 150, 120, 200, {150, 100, 50, 20}},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.what);
        s.view.invalidated.clear();
        EXPECT_EQ(invalidate(s.player.GetPlayer(), p.top, p.left, p.bottom, p.right), kQXNoError);
        ASSERT_EQ(s.view.invalidated.size(), 1u);
        const StageDeviceRect r = s.view.invalidated.front();
        EXPECT_EQ(r.x, p.shown.x);
        EXPECT_EQ(r.y, p.shown.y);
        EXPECT_EQ(r.width, p.shown.width);
        EXPECT_EQ(r.height, p.shown.height);
    }
    s.player.SetViewAndBitmap(&s.view, nullptr);
}

} // namespace invalidrectorder
