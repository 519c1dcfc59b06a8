// An instance asked, as any object is, to place its display objects again
// (as the live stage asks the objects of a transform drag) places them by
// its own rule: flat by its stage matrix, or in 3D by its placement there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TimelineFixture.h"

namespace instance_display_matrix {

// Counts the recorded calls of one name for one display object. The record keeps growing, so
// callers compare a count from before with one from after.
int CallsNamed(RecordingStagePlayer& player, std::int64_t atom, const std::string& name)
{
    const auto& calls = player.m_scriptCalls[atom];
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.name == name; }));
}

TEST(InstanceDisplayMatrix, AnInstanceAskedAsAnObjectPlacesItsDisplayObjectsByItsOwnRule)
{
    const struct {
        const char* what;
        double turnY;   // degrees about y; 0 leaves the instance flat
    } rows[] = {{"flat", 0}, {"turned 60 degrees about y", 60}, {"turned 180 degrees about y", 180}};
    // Half a turn is included because its sine terms are nearly zero, which leaves a matrix close
    // to a diagonal one; it still has to be placed in 3D.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TimelineDocument t;
        RecordingStagePlayer player;
        CDocumentPage symbol;
        symbol.SetContent(new CPicPage);
        auto* layer = new CPicLayer;
        symbol.GetContent()->AddChild(layer, CPicObj::kLast);
        layer->Create()->AddChild(new CPicShape(false));
        CPicSymbol instance(false);
        instance.SetLibraryPageLink(&symbol);
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = 9001;
        ctx.frame = ctx.firstFrame = ctx.lastFrame = 0;
        ctx.flags = kDrawPass;
        // The first draw makes the display object, so it has to come before the update, which
        // places an existing one.
        StageDisplayObject* d = instance.stageDraw(&ctx);
        ASSERT_NE(d, nullptr);

        // The offsets are in twentieths of a pixel: 300 and 100 become 15 and 5 on the stage.
        MATRIX moved{fixed1, 0, 0, fixed1, 300, 100};
        instance.SetMatrix(&moved);
        Matrix3D turned;
        if (row.turnY != 0) {
            turned.rotateAxis(1, float(row.turnY * 3.14159265358979 / 180));
            instance.SetMatrix3D(turned, false);
        }
        // Counted after the matrices are set, so calls recorded by the draw or the setters do not
        // add to the result.
        const int flatBefore = CallsNamed(player, d->Atom(), "TransformRaw");
        const int threeDBefore = CallsNamed(player, d->Atom(), "Apply3DTransform");
        // Called through the base type, as code that knows only objects would do, so the
        // instance's own rule must be reached from there.
        CPicObj& asObject = instance;
        asObject.UpdateDisplayMatrix(false);
        const int flat = CallsNamed(player, d->Atom(), "TransformRaw") - flatBefore;
        const int threeD = CallsNamed(player, d->Atom(), "Apply3DTransform") - threeDBefore;
        if (row.turnY == 0) {
            EXPECT_EQ(flat, 1);
            EXPECT_EQ(threeD, 0);
            const std::vector<double> m = player.Numbers(player.LastCall(d->Atom(), "TransformRaw"));
            ASSERT_EQ(m.size(), 6u);
            EXPECT_DOUBLE_EQ(m[4], 15) << "x in pixels";
            EXPECT_DOUBLE_EQ(m[5], 5) << "y in pixels";
            continue;
        }
        EXPECT_EQ(flat, 0) << "not placed flat";
        ASSERT_EQ(threeD, 1) << "placed in 3D";
        Matrix3D expected;
        instance.GetAdjustedMatrix3D(&expected, true);
        const std::vector<double> e = player.Numbers(player.LastCall(d->Atom(), "Apply3DTransform"));
        ASSERT_EQ(e.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            // Entries 12 to 14 hold the translation and are divided by 20 into pixels; the others
            // are passed on unscaled. The tolerance allows for float rounding.
            EXPECT_NEAR(e[i], i >= 12 && i <= 14 ? expected.m[i] / 20.0 : expected.m[i], 1e-4);
        }
        // Checked against the angle itself, since the comparison above would also pass if both
        // matrices were unturned: 60 degrees gives 0.5 and 180 gives -1.
        EXPECT_NEAR(e[0], std::cos(row.turnY * 3.14159265358979 / 180), 1e-4) << "turned";
    }
}

} // namespace instance_display_matrix
