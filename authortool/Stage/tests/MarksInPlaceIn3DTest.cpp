// The marks of a clip placed in 3D, selected inside a moved clip edited in
// place: its centre point and registration cross stand where the clip is
// drawn, projected in the root's space through the edited clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/NewClipTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace marksinplacein3d {

using View = livestagetest::SizedView<>;

using newcliptest::NewClip;

// Effects' example with only a new layer "Placed" shown, holding an outer
// clip's instance scaled 1.5 and moved, which holds an instance of an inner
// clip (a blue 120 by 80 px rectangle) at 150, 100 px. The view edits the
// outer clip in place, nothing selected.
struct ClipInAClipEditedInPlace {
    ClipInAClipEditedInPlace()
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame *innerKey = nullptr, *outerKey = nullptr;
        CDocumentPage* inner = NewClip(view, innerKey);
        CDocumentPage* outerClip = NewClip(view, outerKey);
        if (!inner || !outerClip || !layer->FindFrame(0))
            return;
        picshapetest::AddFilledRect(innerKey, SRECT{0, 2400, 0, 1600}, 0xff2040c0u);
        clip = new CPicSymbol(false);
        outerKey->AddChild(clip, CPicObj::kLast);
        clip->Attach(inner);
        MATRIX at = picshapetest::Translation(3000, 2000);
        clip->SetMatrix(&at);
        outer = new CPicSymbol(false);
        layer->FindFrame(0)->AddChild(outer, CPicObj::kLast);
        outer->Attach(outerClip);
        MATRIX placed{fixed1 * 3 / 2, 0, 0, fixed1 * 3 / 2, -40 * 20, 30 * 20};
        outer->SetMatrix(&placed);
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        view.EditSymbolInPlace(outer);
        view.DeselectAll();
        ready = view.InSymbolInPlace();
    }
    ~ClipInAClipEditedInPlace()
    {
        if (ready) {
            inView.view.DeselectAll();
            inView.view.ExitSymbolInPlace();
        }
    }
    ClipInAClipEditedInPlace(const ClipInAClipEditedInPlace&) = delete;
    ClipInAClipEditedInPlace& operator=(const ClipInAClipEditedInPlace&) = delete;
    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicSymbol* clip = nullptr;
    CPicSymbol* outer = nullptr;
    bool ready = false;
};

struct Spot {
    double x = 0, y = 0;
    long pixels = 0;
};

// The mean place of the pixels of `bits` for which `is(x, y, r, g, b)`.
template <class Is>
Spot Where(CBitBuffer& bits, Is&& is)
{
    Spot s;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t c = bits.Row(y)[x];
            if (is(x, y, int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF))) {
                s.x += x, s.y += y;
                ++s.pixels;
            }
        }
    if (s.pixels) {
        s.x /= double(s.pixels), s.y /= double(s.pixels);
    }
    return s;
}

bool Blue(int r, int g, int b)
{
    return b > 150 && r < 100 && g < 130;
}

// The drawn rectangle's corners (pixels): its origin's first (the least
// x + y), then round it, and where its diagonals cross (its middle on the
// plane, seen in perspective).
struct Quad {
    Spot corner[4];
    Spot middle;
};

Quad QuadOf(CBitBuffer& bits)
{
    Quad q;
    double best[4] = {1e9, -1e9, -1e9, 1e9};  // x + y min, x - y max, x + y max, x - y min
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t c = bits.Row(y)[x];
            if (!Blue(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)))
                continue;
            const double sum = x + y, diff = x - y;
            const bool better[4] = {sum < best[0], diff > best[1], sum > best[2], diff < best[3]};
            const double value[4] = {sum, diff, sum, diff};
            for (int k = 0; k < 4; ++k)
                if (better[k]) {
                    best[k] = value[k];
                    q.corner[k] = Spot{x + 0.5, y + 0.5, 1};
                }
        }
    // Where corner 0 to 2 crosses corner 1 to 3.
    const Spot &a = q.corner[0], &b = q.corner[2], &c = q.corner[1], &d = q.corner[3];
    const double den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
    if (den != 0) {
        const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
        q.middle = Spot{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 1};
    }
    return q;
}

// A clip placed in 3D (turned about y or about x, pushed back), its 3D
// centre at the middle of its plane, selected in a moved and scaled clip
// edited in place: on the stage and in the renderer's drawing, its
// registration cross stands at the drawn corner of its origin, and its
// centre point (the renderer's round mark, the stage's start of the 3D
// axes) where the drawn rectangle's diagonals cross, both within 3 px (the
// corners read from the ink to a pixel or two):
// projected in the root's space through the edited clip, as the clip is,
// not as if the edited clip were the root (10 to 20 px off).
TEST(MarksInPlaceIn3D, TheMarksOfAClipPlacedIn3DInAClipEditedInPlaceStandWhereItIsDrawn)
{
    livestagetest::SelectionsOnStage on;
    const struct {
        const char* what;
        int axis;
        float turn;  // radians
    } rows[] = {{"turned about y", 1, 0.6f}, {"turned about x", 0, -0.5f}, {"turned about both", 1, -0.45f}};
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ClipInAClipEditedInPlace scene;
        ASSERT_TRUE(scene.ready);
        Matrix3D m;
        m.preRotateAboutAxis(row.axis, row.turn);
        if (row.axis == 1 && row.turn < 0)
            m.preRotateAboutAxis(0, 0.4f);
        m.m[14] = 30 * 20;
        scene.clip->SetMatrix3D(m, false);
        // Its 3D centre at the middle of its plane.
        Matrix3D placed;
        scene.clip->GetAdjustedMatrix3D(&placed, true);
        float cx, cy, cz;
        placed.apply(1200.0f, 800.0f, 0.0f, &cx, &cy, &cz);
        scene.clip->SetCenter3D(SPOINT3D{static_cast<SCOORD>(std::lround(cx)), static_cast<SCOORD>(std::lround(cy)),
                                         static_cast<SCOORD>(std::lround(cz))},
                                false);
        scene.clip->Invalidate(CPicObj::kInvalidateSelf);
        View& view = scene.inView.view;
        CBitBuffer plainStaged, plainDrawn, staged, drawn;
        livestagetest::DrawBothWaysInto(view, plainStaged, plainDrawn);
        scene.clip->Select(true, false);
        livestagetest::DrawBothWaysInto(view, staged, drawn);
        for (const auto& [shown, unselected, who] : {std::tuple{&staged, &plainStaged, "the stage"},
                                                     std::tuple{&drawn, &plainDrawn, "the renderer"}}) {
            SCOPED_TRACE(who);
            CBitBuffer* const bits = shown;
            CBitBuffer* const plain = unselected;
            const Quad q = QuadOf(*plain);
            ASSERT_GT(q.middle.pixels, 0) << "the rectangle is drawn";
            const std::vector<bool> feedback = livestagetest::Differences(*bits, *plain);
            const auto marked = [&](int32_t x, int32_t y) {
                return feedback[static_cast<std::size_t>(y) * static_cast<std::size_t>(bits->width()) +
                                static_cast<std::size_t>(x)];
            };
            const auto near = [](int32_t x, int32_t y, const Spot& s, double by) {
                return std::abs(x + 0.5 - s.x) <= by && std::abs(y + 0.5 - s.y) <= by;
            };
            // The cross: the feedback's black near the origin's corner.
            const Spot cross = Where(*bits, [&](int32_t x, int32_t y, int r, int g, int b) {
                return marked(x, y) && r < 80 && g < 80 && b < 80 && near(x, y, q.corner[0], 25);
            });
            ASSERT_GT(cross.pixels, 4) << "the cross is drawn near the origin's corner";
            EXPECT_NEAR(cross.x, q.corner[0].x, 3) << "the cross stands at the origin's drawn corner";
            EXPECT_NEAR(cross.y, q.corner[0].y, 3);
            Spot centre;
            if (bits == &staged) {
                // Where the x axis (red) and the y axis (green) start.
                const Spot red = Where(*bits, [&](int32_t x, int32_t y, int r, int g, int b) {
                    return marked(x, y) && r > 180 && g < 120 && b < 120;
                });
                const Spot green = Where(*bits, [&](int32_t x, int32_t y, int r, int g, int b) {
                    return marked(x, y) && g > 180 && r < 120 && b < 120;
                });
                ASSERT_GT(red.pixels, 4) << "the stage draws the 3D axes";
                ASSERT_GT(green.pixels, 4);
                centre = Spot{green.x, red.y, 1};
            } else {
                // The round mark: feedback off the rectangle's blue near the middle.
                centre = Where(*bits, [&](int32_t x, int32_t y, int r, int g, int b) {
                    return marked(x, y) && !Blue(r, g, b) && near(x, y, q.middle, 15);
                });
                ASSERT_GT(centre.pixels, 4) << "the renderer draws the centre point near the middle";
            }
            EXPECT_NEAR(centre.x, q.middle.x, 3) << "the centre point stands where the drawn diagonals cross";
            EXPECT_NEAR(centre.y, q.middle.y, 3);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6);
}

} // namespace marksinplacein3d
