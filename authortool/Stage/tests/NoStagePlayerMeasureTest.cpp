// A clip placed in 3D with no live stage at all (turned off, as the
// console's "disable now" does): nothing projects, the renderer draws the
// clip by the flat part of its 3D matrix after its own, and the clip is
// measured there, so that a change redraws where it was and where it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/RectTestSupport.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PlacedBoxTestSupport.h"
#include "Stage/tests/ThreeDDragTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace nostageplayermeasure {

using View = livestagetest::SizedView<>;

// The rectangle (twips, at 100 % one pixel for 20) round the pixels of
// `bits` that are not white; empty when there are none.
SRECT InkedTwips(CBitBuffer& bits)
{
    SRECT r;
    RectSetEmpty(&r);
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t c = bits.Row(y)[x];
            if ((c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250) {
                const SRECT pixel{x * 20, (x + 1) * 20, y * 20, (y + 1) * 20};
                RectUnion(&r, &pixel, &r);
            }
        }
    return r;
}

// Effects' box clip alone on a new layer at (160, 120) px, with the live
// stage turned off and its players gone.
struct BoxWithoutStage {
    BoxWithoutStage()
    {
        if (!inView.example.opened)
            return;
        CDocumentPage* symbol = nullptr;
        instance = placedboxtest::NewBoxAlone(inView.view, inView.example.doc, symbol);
        if (!instance)
            return;
        MATRIX at{fixed1, 0, 0, fixed1, 160 * 20, 120 * 20};
        instance->SetMatrix(&at);
        inView.example.manager->SetEnabled(false);
        inView.example.manager->ReleaseAllPlayers(false);
        ready = inView.view.GetStagePlayer(false) == nullptr && instance->GetStagePlayer() == nullptr;
    }

    // Placed by `m` as one edit: the view redraws what the edit marks.
    void Place(const Matrix3D& m)
    {
        TransactionBlock block(inView.view.GetPage());
        block.BeginTransaction(0x100, TransactionDescriptor(106));
        instance->Invalidate(CPicObj::kInvalidateSelf);
        instance->SetMatrix3D(m, false);
        instance->Invalidate(CPicObj::kInvalidateSelf);
        block.EndTransaction();
    }

    // The view drawn whole into `into`, and left valid.
    void Whole(CBitBuffer& into)
    {
        inView.view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(inView.view.UpdateBuffer());
        livestagetest::Copy(inView.view.Bits(), into);
    }

    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicSymbol* instance = nullptr;
    bool ready = false;
};

Matrix3D Turned(int axis, float angle, float dx, float dy, float dz)
{
    Matrix3D m;
    if (angle != 0)
        m.preRotateAboutAxis(axis, angle);
    m.m[12] += dx * 20, m.m[13] += dy * 20, m.m[14] += dz * 20;
    return m;
}

// Placed in 3D turned within the screen and moved, turned about y, or moved
// in depth only, the box is measured round what the renderer draws of it
// (within a pixel); moved on by 80 px as one edit, the view redrawn where
// the edit marks is the view drawn whole.
TEST(NoStagePlayerMeasure, AClipPlacedIn3DIsMeasuredWhereTheRendererDrawsIt)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        Matrix3D placed;
    } rows[] = {{"turned 0.5 rad within the screen, moved 60, 40 px", Turned(2, 0.5f, 60, 40, 0)},
                {"turned 0.8 rad about y, moved 30 px down", Turned(1, 0.8f, 0, 30, 0)},
                {"moved 100 px away only", Turned(0, 0, 0, 0, 100)}};
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BoxWithoutStage scene;
        ASSERT_TRUE(scene.ready);
        scene.Place(row.placed);
        ASSERT_TRUE(scene.instance->HasMatrix3D());
        CBitBuffer whole;
        scene.Whole(whole);
        const SRECT drawn = InkedTwips(whole);
        ASSERT_FALSE(RectIsEmpty(&drawn)) << "the renderer draws the box";
        CPicBounds bounds;
        bounds.m_includeCenters = false;
        scene.instance->GetBounds(&bounds, true, true);
        recttest::ExpectNear(bounds.m_rect, drawn, 30);

        Matrix3D on = row.placed;
        on.m[12] += 80 * 20;
        scene.Place(on);
        EXPECT_TRUE(scene.inView.view.UpdateBuffer());
        CBitBuffer part;
        livestagetest::Copy(scene.inView.view.Bits(), part);
        scene.Whole(whole);
        EXPECT_EQ(threeddragtest::Apart(part, whole), 0) << "redrawn where it was and where it went";
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

} // namespace nostageplayermeasure
