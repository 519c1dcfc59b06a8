// The frame the free transform tool's and the view's handles stand on:
// the selected object's box where its matrix places it.
#include <gtest/gtest.h>

#include "DrawingTools/ObjectTransform.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ToolFixture.h"
#include "playerengine/Geometry.h"

namespace {

using namespace tooltest;

// A rich text container's box may keep a corner of its own, which its
// matrix already places: the handles stand where the box is drawn and
// where its bounds are, whether the place is the matrix's or the box's.
TEST(TransformHandleFrame, AScriptBackedObjectsHandlesStandOnItsBox)
{
    ObjectStoreClassInit();
    struct Case {
        const char* name;
        SRECT box;
        bool placed;   // placed at (3000, 1000) through its matrix
    } cases[] = {
        {"box at the origin, placed", {0, 2000, 0, 600}, true},
        {"box with a corner, placed", {1000, 3000, 400, 1000}, true},
        {"box with a corner, its matrix the identity", {3000, 5000, 1000, 1600}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolFixture f;
        CPicFrame* frame = f.layer->FindFrame(0);
        auto* container = new CPicVeldsparText(&c.box, CString(), false);
        if (c.placed) {
            MATRIX at;
            MatrixIdentity(&at);
            at.tx = 3000;
            at.ty = 1000;
            container->SetMatrix(&at);
        }
        frame->AddChild(container, CPicObj::kLast);
        container->Select(true, false);
        SRECT r;
        MATRIX m;
        SPOINT centre;
        CPicObj* single = nullptr;
        ASSERT_TRUE(TransformHandleFrame(f.view.get(), r, m, centre, single));
        EXPECT_EQ(single, container);
        // The transformation point, none set, is the box's centre.
        SPOINT middle;
        MatrixTransformPoint(&m, &centre, &middle);
        EXPECT_EQ(middle.x, 4000);
        EXPECT_EQ(middle.y, 1300);
        SRECT placed;
        MatrixTransformRect(&m, &r, &placed);
        EXPECT_EQ(placed.xmin, 3000);
        EXPECT_EQ(placed.xmax, 5000);
        EXPECT_EQ(placed.ymin, 1000);
        EXPECT_EQ(placed.ymax, 1600);
        CPicBounds bounds;
        container->GetBounds(&bounds, false, true);
        EXPECT_EQ(bounds.m_rect.xmin, placed.xmin);
        EXPECT_EQ(bounds.m_rect.xmax, placed.xmax);
        EXPECT_EQ(bounds.m_rect.ymin, placed.ymin);
        EXPECT_EQ(bounds.m_rect.ymax, placed.ymax);
        // The view's selection in raw bounds (what distortion, envelopes
        // and scripts take) is the same box.
        SRECT raw;
        f.view->SelectionRawBounds(&raw);
        EXPECT_EQ(raw.xmin, 3000);
        EXPECT_EQ(raw.xmax, 5000);
        EXPECT_EQ(raw.ymin, 1000);
        EXPECT_EQ(raw.ymax, 1600);
        // The view's own handles, in free transform mode at one twip a
        // pixel: the top-left one is hit at the box's top-left corner.
        f.view->SetPixelSize(20);
        f.view->SetMode(7);
        SPOINT corner{3000 + 10, 1000 + 10};
        EXPECT_TRUE(f.view->HitHandles(&corner, 0));
        EXPECT_EQ(f.view->GetHandleHit(), 0);
    }
}

} // namespace
