// Modify > Combine Objects on the stage: Intersect, Punch and Crop of the
// selected drawing objects, each one undoable step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Shape.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

constexpr uint32_t kCombineGreen = 0xFF00FF00u, kCombineBlue = 0xFF0000FFu;

struct CombineScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CombineScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
    }
    // A selected drawing object of one colour, in front of the others.
    CPicShape* Box(const SRECT& r, uint32_t colour)
    {
        auto* box = new CPicShape(false);
        frame->AddChild(box, CPicObj::kLast);
        AddFilledRect(box, r, colour);
        box->SetObjectBits(CPicShape::kDrawingObject);
        box->Select(true, true);
        return box;
    }
    // The fill colour under a point, 0 for none.
    uint32_t FillAt(SPOINT twips)
    {
        CSketchViewTarget target;
        target.point = twips;
        view.FindTarget(&target);
        if (!target.contour || !target.shape || !(target.contour->fill & styleIndexMask))
            return 0;
        SHAPE_FILL fill{};
        ShapeGetFill(target.shape, target.contour->fill & styleIndexMask, &fill);
        return fill.color.all;
    }
    int Objects()
    {
        int n = 0;
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            ++n;
        return n;
    }
    std::vector<int> Steps()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        d.doc.GetUndoDescriptors(undo, redo, out);
        std::vector<int> types;
        for (const TransactionDescriptor& t : undo)
            types.push_back(t.GetEditType());
        return types;
    }
};

// Punch of three overlapping drawing objects: the top one goes and its area
// is cut out of the two below, in one "Punch" step that Undo takes back.
TEST(SketchViewCombine, PunchRemovesTheTopObjectAndCutsItFromTheOthers)
{
    CombineScene s;
    s.Box(SRECT{0, 2000, 0, 2000}, kRed);
    s.Box(SRECT{1000, 3000, 0, 2000}, kCombineGreen);
    s.Box(SRECT{1500, 2500, 500, 1500}, kCombineBlue);
    s.view.OnPunchShapes();
    EXPECT_EQ(s.Steps(), std::vector<int>{290});
    EXPECT_EQ(s.Objects(), 2);
    EXPECT_EQ(s.FillAt(SPOINT{1800, 1000}), 0u);
    EXPECT_EQ(s.FillAt(SPOINT{2300, 1000}), 0u);
    EXPECT_EQ(s.FillAt(SPOINT{500, 1000}), kRed);
    EXPECT_EQ(s.FillAt(SPOINT{2800, 1000}), kCombineGreen);
    EXPECT_EQ(s.FillAt(SPOINT{1800, 200}), kCombineGreen);
    for (CPicObj* o = s.frame->GetFirstChild(); o; o = o->GetNext())
        EXPECT_TRUE(o->IsSelected());
    s.d.doc.Undo();
    EXPECT_EQ(s.Objects(), 3);
    EXPECT_EQ(s.FillAt(SPOINT{1800, 1000}), kCombineBlue);
}

// Intersect keeps only the part every object covers, in the top object's
// place; disjoint objects leave nothing.
TEST(SketchViewCombine, IntersectKeepsTheCommonPartOrNothing)
{
    {
        CombineScene s;
        s.Box(SRECT{0, 2000, 0, 2000}, kRed);
        s.Box(SRECT{1000, 3000, 0, 2000}, kCombineGreen);
        s.view.OnIntersectShapes();
        EXPECT_EQ(s.Steps(), std::vector<int>{289});
        EXPECT_EQ(s.Objects(), 1);
        EXPECT_NE(s.FillAt(SPOINT{1500, 1000}), 0u);
        EXPECT_EQ(s.FillAt(SPOINT{500, 1000}), 0u);
        EXPECT_EQ(s.FillAt(SPOINT{2500, 1000}), 0u);
    }
    {
        CombineScene s;
        s.Box(SRECT{0, 1000, 0, 1000}, kRed);
        s.Box(SRECT{3000, 4000, 0, 1000}, kCombineGreen);
        s.view.OnIntersectShapes();
        EXPECT_EQ(s.Objects(), 0);
        EXPECT_EQ(s.Steps(), std::vector<int>{289});
        s.d.doc.Undo();
        EXPECT_EQ(s.Objects(), 2);
    }
}

// Crop keeps of each lower object the part under the top one.
TEST(SketchViewCombine, CropKeepsThePartsUnderTheTopObject)
{
    CombineScene s;
    s.Box(SRECT{0, 2000, 0, 2000}, kRed);
    s.Box(SRECT{1500, 3500, 500, 1500}, kCombineBlue);
    s.view.OnCropShapes();
    EXPECT_EQ(s.Steps(), std::vector<int>{291});
    EXPECT_EQ(s.Objects(), 1);
    EXPECT_EQ(s.FillAt(SPOINT{1800, 1000}), kRed);
    EXPECT_EQ(s.FillAt(SPOINT{500, 1000}), 0u);
    EXPECT_EQ(s.FillAt(SPOINT{3000, 1000}), 0u);
}

// Other selected objects are deselected and kept; fewer than two drawing
// objects do nothing and record no step.
TEST(SketchViewCombine, OtherObjectsAreDeselectedAndKept)
{
    CombineScene s;
    auto* text = new CPicText(false);
    s.frame->AddChild(text, CPicObj::kLast);
    text->SetText(CString(u"kept"));
    text->Select(true, true);
    s.Box(SRECT{0, 2000, 0, 2000}, kRed);
    s.view.OnPunchShapes();
    EXPECT_TRUE(s.Steps().empty());
    s.Box(SRECT{1000, 3000, 0, 2000}, kCombineGreen);
    s.view.OnPunchShapes();
    EXPECT_EQ(s.Steps(), std::vector<int>{290});
    EXPECT_EQ(text->GetParent(), s.frame);
    EXPECT_FALSE(text->IsSelected());
    EXPECT_EQ(s.Objects(), 2);
}

} // namespace
