// A selected group or drawing object of the edited keyframe shows its box;
// loose art, an object of another frame and an unselected one show none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace {

bool ShapeHighlightDrawn(CPicShape* object, CPicObj* editable)
{
    symboltest::LogDraw draw;
    draw.editableFrame = editable;
    object->Draw(&draw);
    return std::count(draw.log.begin(), draw.log.end(), std::string("highlight")) == 1;
}

TEST(PicShapeHighlight, ASelectedGroupOfTheEditedFrameShowsItsBox)
{
    CPicFrame frame;
    CPicFrame other;
    auto* group = new CPicShape(false);
    frame.AddChild(group, CPicObj::kLast);
    auto* member = new CPicShape(false);
    group->AddChild(member, CPicObj::kLast);
    picshapetest::AddFilledRect(member, SRECT{0, 1000, 0, 1000}, 0xffff0000u);
    EXPECT_FALSE(ShapeHighlightDrawn(group, &frame));
    group->Select(true, false);
    EXPECT_TRUE(ShapeHighlightDrawn(group, &frame));
    EXPECT_FALSE(ShapeHighlightDrawn(group, &other));
    EXPECT_FALSE(ShapeHighlightDrawn(group, nullptr));
    group->SetFloater(true);
    EXPECT_FALSE(ShapeHighlightDrawn(group, &frame));
}

} // namespace
