// The bounds of a script-backed object placed in 3D with a corner at or
// behind the eye: the stage shows nothing of it there, and its corners have
// no place on the stage to bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "AppFramework/SketchDocPlayers.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TestDocument.h"

namespace scriptobjectbehindtheeyetest {

const CString kType(u"Kind");
const CString kStage(u"pkg.Stage");
const CString kRuntime(u"pkg.Runtime");
const CString kPreview(u"pkg.Preview");

constexpr double kFocal = 528.4;  // pixels, that of turnedtest::Perspective528

// The stage's perspective (528.4 px towards (275, 200) px); a point at or
// behind the eye is pushed far out, as the stage pushes it.
SPOINT StagePerspective(float x, float y, float z)
{
    if (kFocal + z > 1e-6)
        return turnedtest::Perspective528(x, y, z);
    constexpr SCOORD far = 0x3FFFFFFF;
    return SPOINT{x < 275 ? -far : far, y < 200 ? -far : far};
}

std::string Text(const SRECT& r)
{
    return std::to_string(r.xmin) + ".." + std::to_string(r.xmax) + " x " + std::to_string(r.ymin) + ".." +
           std::to_string(r.ymax);
}

class ScriptObjectBehindTheEyeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }

    ScriptObjectBehindTheEyeTest()
    {
        player.m_projection = StagePerspective;
        PlayersOf(t.doc).SetStagePlayer(&player);
    }
    ~ScriptObjectBehindTheEyeTest() override { PlayersOf(t.doc).SetStagePlayer(nullptr); }

    TestDocument t;
    RecordingStagePlayer player;
};

// A 100 x 60 px object at (150, 100) px, turned 1.2 rad about y round its
// middle, which is moved onto the vanishing point, and moved in depth so
// that its nearest corner lies 20 pixels or one pixel behind the eye (its
// farthest in front): its bounds, with and without effects, and its
// selection bounds are its box under its own matrix, not corners pushed
// far out. With the nearest corner 400 pixels in front instead, they are
// its projected box.
TEST_F(ScriptObjectBehindTheEyeTest, ACornerBehindTheEyeLeavesTheBoundsToTheBoxUnderItsMatrix)
{
    const SRECT local{0, 2000, 0, 1200};
    auto* object = new CPicASObj(&local, CString(u"state"), false);
    object->Init(&kType, &kStage, &kRuntime, &kPreview, nullptr, 0);
    t.keyframe->AddChild(object);
    const MATRIX flat{fixed1, 0, 0, fixed1, 3000, 2000};
    object->SetMatrix(const_cast<MATRIX*>(&flat));
    const SRECT placed{3000, 5000, 2000, 3200};

    struct Case
    {
        const char* name;
        double nearest;  // the nearest corner's distance in front of the eye, pixels
    } cases[] = {{"a corner 20 px behind the eye", -20}, {"a corner a pixel behind the eye", -1},
                 {"the nearest corner 400 px in front", 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix3D deep;
        deep.preRotateAboutAxis(1, 1.2f);
        const double cx = 4000, cy = 2600;  // the middle, twips
        deep.m[12] = static_cast<float>(5500 - (cx * deep.m[0] + cy * deep.m[4]));
        deep.m[13] = static_cast<float>(4000 - (cx * deep.m[1] + cy * deep.m[5]));
        double nearest = 1e300, farthest = -1e300;
        for (const SPOINT p : {SPOINT{3000, 2000}, SPOINT{5000, 2000}, SPOINT{5000, 3200}, SPOINT{3000, 3200}}) {
            const double z = p.x * deep.m[2] + p.y * deep.m[6];
            nearest = std::min(nearest, z);
            farthest = std::max(farthest, z);
        }
        deep.m[14] = static_cast<float>((c.nearest - kFocal) * 20 - nearest);
        ASSERT_GT((farthest + deep.m[14]) / 20 + kFocal, 0.0) << "its farthest corner lies in front of the eye";
        object->SetMatrix3D(deep, false);
        ASSERT_TRUE(object->HasMatrix3D());

        const SRECT expected = c.nearest < 0 ? placed : turnedtest::ShownCorners(player, deep, local, 3000, 2000);
        CPicBounds bounds;
        bounds.m_includeCenters = false;
        object->GetBounds(&bounds, false, true);
        CPicBounds withEffects;
        withEffects.m_includeCenters = false;
        object->GetBounds(&withEffects, true, true);
        SRECT selection;
        bool found = false;
        object->GetSelectionBounds(0, selection, found);
        for (const auto& [what, got] : {std::pair{"bounds", bounds.m_rect}, {"with effects", withEffects.m_rect},
                                        {"selection bounds", selection}}) {
            SCOPED_TRACE(what);
            EXPECT_NEAR(got.xmin, expected.xmin, 2) << Text(got) << " for " << Text(expected);
            EXPECT_NEAR(got.xmax, expected.xmax, 2) << Text(got) << " for " << Text(expected);
            EXPECT_NEAR(got.ymin, expected.ymin, 2) << Text(got) << " for " << Text(expected);
            EXPECT_NEAR(got.ymax, expected.ymax, 2) << Text(got) << " for " << Text(expected);
        }
        if (c.nearest > 0) {
            // Seen in depth: foreshortened across, not the flat box.
            EXPECT_LT(expected.xmax - expected.xmin, (placed.xmax - placed.xmin) * 9 / 10) << Text(expected);
        }
    }
}

} // namespace scriptobjectbehindtheeyetest
