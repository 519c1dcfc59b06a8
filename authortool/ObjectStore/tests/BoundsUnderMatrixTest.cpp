// A symbol's timeline measured under a matrix, as the exporters measure an
// instance's frame: the record's matrix places everything that is added,
// transformation points and a classic tween's in-between frames included.
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicSymbol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/SymbolFixture.h"

using namespace symboltest;

namespace {

std::string Text(const SRECT& r)
{
    return "(" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + "," +
           std::to_string(r.ymax) + ")";
}

// A group holding a filled box, placed by its own matrix.
CPicShape* AddGroup(CPicObj* parent, SRECT box, SCOORD tx, SCOORD ty)
{
    auto* group = new CPicShape(false);
    parent->AddChild(group, CPicObj::kLast);
    picshapetest::AddFilledRect(group, box, 0xff3366ccu);
    MATRIX at{fixed1, 0, 0, fixed1, tx, ty};
    group->SetMatrix(&at);
    return group;
}

CPicFrame* KeyOf(CDocumentPage* page, int index)
{
    auto* frame = static_cast<CPicFrame*>(page->GetContent()->GetFirstChild()->GetFirstChild());
    for (int i = 0; i < index; ++i)
        frame = static_cast<CPicFrame*>(frame->GetNext());
    return frame;
}

// The exporters' measure: strokes and centres in, exact, through `m`, over
// the one frame.
SRECT Measured(CDocumentPage* page, int frame, const MATRIX& m)
{
    CPicBounds bounds;
    bounds.m_includeCenters = true;
    bounds.m_extra = true;
    bounds.m_matrix = m;
    bounds.m_windowFirst = bounds.m_windowLast = frame;
    page->GetContent()->GetBounds(&bounds, false, true);
    return bounds.m_rect;
}

TEST(BoundsUnderMatrix, ATimelineMeasuredThroughAMatrixIsItsOwnBoundsPlacedByIt)
{
    SymbolDocument d;
    const struct
    {
        const char* name;
        int frame;  // the frame measured
        std::function<CDocumentPage*()> build;
    } contents[] = {
        {"a group with its transformation point", 0,
         [&] {
             CDocumentPage* page = d.AddSymbol(1, {1}, {0});
             CPicShape* group = AddGroup(KeyOf(page, 0), SRECT{0, 2000, 0, 1000}, 500, 300);
             const SPOINT pivot{2900, 1700};  // off the box
             group->SetCenter(&pivot);
             return page;
         }},
        {"a group in a group, the inner one with its point", 0,
         [&] {
             CDocumentPage* page = d.AddSymbol(2, {1}, {0});
             CPicShape* outer = AddGroup(KeyOf(page, 0), SRECT{0, 400, 0, 400}, 200, 100);
             CPicShape* inner = AddGroup(outer, SRECT{0, 1000, 0, 600}, 800, 900);
             const SPOINT pivot{-300, 2000};
             inner->SetCenter(&pivot);
             return page;
         }},
        {"a drawing with its transformation point", 0,
         [&] {
             CDocumentPage* page = d.AddSymbol(3, {1}, {0});
             CPicFrame* key = KeyOf(page, 0);
             picshapetest::AddFilledRect(key, SRECT{100, 1500, 200, 900}, 0xff00aa00u);
             CPicShape* drawing = AddGroup(key, SRECT{0, 600, 0, 600}, 1800, 0);
             drawing->SetFloater(true);
             const SPOINT pivot{3000, -400};
             drawing->SetCenter(&pivot);
             return page;
         }},
        {"a classic tween between two groups, half way", 2,
         [&] {
             CDocumentPage* page = d.AddSymbol(4, {4, 1}, {0, 1});
             AddGroup(KeyOf(page, 0), SRECT{0, 1000, 0, 500}, 0, 0);
             AddGroup(KeyOf(page, 1), SRECT{0, 1000, 0, 500}, 4000, 2000);
             KeyOf(page, 0)->SetKeyMode(CPicFrame::kClassicTween);
             return page;
         }},
        {"a motion tween of a clip, half way", 4,
         [&] {
             // The scene's own keyframe: a clip moved by 3000 x 1500 twips
             // over ten frames.
             CPicSymbol* clip = d.Place(d.AddSymbol(7, {1}));
             MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
             clip->SetMatrix(&at);
             d.key->SetDuration(10);
             int last = 0;
             CFrameSelection selection;
             EXPECT_TRUE(d.key->CreateNewMotionObject(nullptr, last, selection));
             d.content->SetCurrentFrame(9);
             MATRIX move{fixed1, 0, 0, fixed1, 3000, 1500};
             d.Begin();
             clip->Transform(&move);
             d.End();
             d.content->SetCurrentFrame(0);
             d.key->CalcMotionObjectBetween(0, -1);
             EXPECT_NE(d.key->GetBetweenInfo(4, 0), nullptr);
             return &d.scene;
         }},
        {"a clip holding a group with its point", 0,
         [&] {
             CDocumentPage* inside = d.AddSymbol(5, {1}, {0});
             CPicShape* group = AddGroup(KeyOf(inside, 0), SRECT{0, 800, 0, 800}, 0, 0);
             const SPOINT pivot{1600, 1600};
             group->SetCenter(&pivot);
             CDocumentPage* page = d.AddSymbol(6, {1}, {0});
             auto* clip = new CPicSymbol(false);
             KeyOf(page, 0)->AddChild(clip, CPicObj::kLast);
             clip->Attach(inside);
             MATRIX at{fixed1, 0, 0, fixed1, 700, 400};
             clip->SetMatrix(&at);
             return page;
         }},
    };
    const struct
    {
        const char* name;
        MATRIX m;
    } placements[] = {
        {"moved", MATRIX{fixed1, 0, 0, fixed1, 6000, -2500}},
        {"doubled and moved", MATRIX{2 * fixed1, 0, 0, 2 * fixed1, -1000, 3000}},
        {"halved across", MATRIX{fixed1 / 2, 0, 0, fixed1, 400, 400}},
        {"flipped", MATRIX{-fixed1, 0, 0, fixed1, 10000, 0}},
    };
    MATRIX identity;
    MatrixIdentity(&identity);
    for (const auto& c : contents) {
        CDocumentPage* page = c.build();
        const SRECT own = Measured(page, c.frame, identity);
        ASSERT_FALSE(RectIsEmpty(&own)) << c.name;
        for (const auto& p : placements) {
            SCOPED_TRACE(std::string(c.name) + ", " + p.name);
            SRECT expected;
            MatrixTransformRect(&p.m, &own, &expected);
            EXPECT_EQ(Text(Measured(page, c.frame, p.m)), Text(expected));
        }
    }
}

} // namespace
