// Group, Ungroup, Break Apart, the Arrange commands and Align on the
// stage's selection: what each does to the tree, and that each is one undo
// step.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SketchView/DocumentPagePreview.h"
#include "AppFramework/SketchDoc.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeCurveCommands.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// A drawing object holding a filled square.
CPicShape* GroupArrangeSquare(CPicShape* parent, SRECT r, uint8_t kind = CPicShape::kDrawingObject)
{
    // The object is built completely while still detached and joins the parent last, so the
    // parent's child list does not hold a half-built shape. The returned pointer is borrowed: the
    // tests use it for identity checks and do not delete it.
    auto* object = new CPicShape(false);
    object->SetObjectBits(kind);
    picshapetest::AddFilledRect(object, r, 0xff0000ffu);
    ShapeSimplify(&object->shape);
    SRECT changed;
    ShapeCalcUpdate(&object->shape, &changed);
    // Appending puts each new square in front of the earlier ones, so the order of calls to this
    // helper is the stacking order that the tests spell out.
    parent->AddChild(object, CPicObj::kLast);
    return object;
}

std::vector<CPicObj*> GroupArrangeChildren(CPicObj* parent)
{
    // Lists direct children alone, so members of a group do not appear beside the group itself.
    // The result is a snapshot in back-to-front order and must be taken again after each command
    // that changes the tree.
    std::vector<CPicObj*> out;
    for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext())
        out.push_back(child);
    return out;
}

std::string GroupArrangeUndoText(CSketchView& view)
{
    // An empty result stands for "nothing to undo", which lets a test compare with "" to prove
    // that no step was recorded or that one undo used up the whole history.
    CString text;
    return view.CanEditUndo(text) ? text.ToUtf8() : std::string();
}

// One layer whose keyframe holds four squares back to front: a and b side
// by side, c over b, d far away.
struct GroupArrangeScene {
    // Members are initialised in the order they are declared, so the document must come before the
    // layer, frame and squares that are made from it, and the squares must stay in this order to
    // be stacked a, b, c, e. The view is declared last and is therefore destroyed first, while the
    // document still exists.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    // SRECT takes both x bounds and then both y bounds. With y 0 to 1000 for the first three, a
    // meets b just at x = 1000, while b and c share the strip x 1500 to 2000; the Arrange cases
    // depend on that overlap. The far square is the member e, as d is the document.
    CPicShape* a = GroupArrangeSquare(frame, SRECT{0, 1000, 0, 1000});
    CPicShape* b = GroupArrangeSquare(frame, SRECT{1000, 2000, 0, 1000});
    CPicShape* c = GroupArrangeSquare(frame, SRECT{1500, 2500, 0, 1000});
    CPicShape* e = GroupArrangeSquare(frame, SRECT{8000, 9000, 8000, 9000});
    TestSketchView view;
    GroupArrangeScene()
    {
        // With nothing selected, Group is expected to put its empty group in this layer's
        // keyframe, so the layer is made current before any command runs.
        layer->SetCurrent();
        view.SetPage(&d.scene);
    }
    void Choose(std::initializer_list<CPicObj*> objects)
    {
        // Each call adds to the selection instead of replacing it, so all the listed objects end
        // up selected together, along with any that were selected before.
        for (CPicObj* o : objects)
            o->Select(true, true);
    }
};

TEST(SketchViewGroupArrange, GroupPutsTheSelectionInOneGroupWhereTheBackmostStood)
{
    GroupArrangeScene s;
    // The two are not neighbours: c stands between them. Grouping b and e out of a, b, c, e must
    // give a, group, c, so the group takes b's slot and e moves behind c.
    s.Choose({s.b, s.e});
    ASSERT_TRUE(s.view.UpdateGroup());
    s.view.OnGroup();

    std::vector<CPicObj*> top = GroupArrangeChildren(s.frame);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0], s.a);
    auto* group = dynamic_cast<CPicShape*>(top[1]);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsGroup());
    EXPECT_TRUE(group->IsSelected());
    EXPECT_EQ(top[2], s.c);
    // Inside the group the members keep their order, and the selection passes from them to the
    // group.
    EXPECT_EQ(GroupArrangeChildren(group), (std::vector<CPicObj*>{s.b, s.e}));
    EXPECT_FALSE(s.b->IsSelected());

    EXPECT_EQ(GroupArrangeUndoText(s.view), "Undo Group");
    // One undo has to restore the exact order, with e in front of c again, and leave the history
    // empty. Together these show that Group recorded a single step.
    s.view.HandleEditUndo();
    EXPECT_EQ(GroupArrangeChildren(s.frame), (std::vector<CPicObj*>{s.a, s.b, s.c, s.e}));
    EXPECT_EQ(GroupArrangeUndoText(s.view), "");
}

TEST(SketchViewGroupArrange, GroupMakesOneGroupPerLayerAndAnEmptyOneWithNothingSelected)
{
    GroupArrangeScene s;
    CPicLayer* upper = s.d.AddLayer({1});
    CPicShape* other = GroupArrangeSquare(upper->FindFrame(0), SRECT{0, 500, 3000, 3500});
    // The page is set again because the second layer was added after the scene's constructor had
    // already shown the page.
    s.view.SetPage(&s.d.scene);
    s.Choose({s.a, other});
    s.view.OnGroup();
    for (CPicShape* frame : {static_cast<CPicShape*>(s.frame), static_cast<CPicShape*>(upper->FindFrame(0))}) {
        int groups = 0;
        // The condition counts as 1 or 0 in the sum. The shape test comes first so that
        // GetCPicShapePtr is not reached for a child of another kind.
        for (CPicObj* child : GroupArrangeChildren(frame))
            groups += child->IsPicShape() && child->GetCPicShapePtr()->IsGroup() && child->IsSelected();
        EXPECT_EQ(groups, 1);
    }
    EXPECT_EQ(GroupArrangeUndoText(s.view), "Undo Group");

    GroupArrangeScene empty;
    // Group stays available without a selection; it then makes a childless group in the current
    // frame and opens it for editing, which InGroup and GetEditGroup report.
    ASSERT_TRUE(empty.view.UpdateGroup());
    empty.view.OnGroup();
    ASSERT_TRUE(empty.view.InGroup());
    auto* made = dynamic_cast<CPicShape*>(empty.view.GetEditGroup());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), empty.frame);
    EXPECT_EQ(made->GetFirstChild(), nullptr);
}

// Union across two layers: one drawing object, in the last layer that gave
// it a member, holding both squares' edges; an unselected object stays.
TEST(SketchViewGroupArrange, UnionJoinsDrawingObjectsOfTwoLayersIntoOne)
{
    GroupArrangeScene s;
    CPicLayer* upper = s.d.AddLayer({1});
    CPicFrame* upperFrame = upper->FindFrame(0);
    CPicShape* other = GroupArrangeSquare(upperFrame, SRECT{0, 500, 3000, 3500});
    s.view.SetPage(&s.d.scene);
    s.Choose({s.a, other});
    s.view.OnUnionShapes();
    EXPECT_EQ(GroupArrangeUndoText(s.view), "Undo Union");
    int made = 0;
    CPicShape* united = nullptr;
    for (CPicShape* frame : {static_cast<CPicShape*>(s.frame), static_cast<CPicShape*>(upperFrame)})
        for (CPicObj* child : GroupArrangeChildren(frame))
            if (child->IsSelected()) {
                ++made;
                united = child->GetCPicShapePtr();
            }
    // The loop keeps the last selected child it meets, so the pointer identifies the union
    // unambiguously just when the count over both frames is one.
    ASSERT_EQ(made, 1);
    ASSERT_NE(united, nullptr);
    EXPECT_EQ(united->GetObjectBits(), CPicShape::kDrawingObject);
    EXPECT_EQ(united->GetFirstChild(), nullptr);
    // The squares lie apart, one at y 0 to 1000 and the other at y 3000 to 3500, so no edges can
    // merge and at least 4 + 4 = 8 must remain. A lower bound is used so that an edge split in two
    // does not fail the test.
    EXPECT_GE(united->shape.nEdges, 8);
    // The joined objects leave the tree but must stay alive: after the undo the same pointers are
    // expected under their former frames, not copies of them.
    EXPECT_EQ(s.a->GetParent(), nullptr);
    EXPECT_EQ(other->GetParent(), nullptr);
    EXPECT_EQ(s.b->GetParent(), s.frame);
    s.view.HandleEditUndo();
    EXPECT_EQ(s.a->GetParent(), s.frame);
    EXPECT_EQ(other->GetParent(), upperFrame);
}

TEST(SketchViewGroupArrange, UngroupAndBreakApartReleaseTheMembersInPlace)
{
    struct Case {
        const char* name;
        bool breakApart;
    };
    for (const Case& c : {Case{"ungroup", false}, Case{"break apart", true}}) {
        SCOPED_TRACE(c.name);
        GroupArrangeScene s;
        s.Choose({s.b, s.c});
        s.view.OnGroup();
        // Grouping the neighbours b and c leaves a, group, e, so the group is at index 1.
        CPicObj* group = GroupArrangeChildren(s.frame)[1];
        ASSERT_TRUE(s.view.UpdateUngroup());
        ASSERT_TRUE(s.view.OnUpdateObjectBreakApart());
        if (c.breakApart)
            s.view.OnObjectBreakApart();
        else
            s.view.OnUngroup();
        EXPECT_EQ(GroupArrangeUndoText(s.view), c.breakApart ? "Undo Break Apart" : "Undo Ungroup");
        // The old group pointer is compared with the list first and used just if it is found
        // there, because the command may have taken the group out of the tree.
        std::vector<CPicObj*> top = GroupArrangeChildren(s.frame);
        // What is left of the group is loose shape art, no group.
        if (std::find(top.begin(), top.end(), group) != top.end()) {
            EXPECT_TRUE(group->IsFloater());
        }
        // The members come back between a and e, in their order, selected.
        ASSERT_GE(top.size(), 4u);
        EXPECT_EQ(top.front(), s.a);
        EXPECT_EQ(top.back(), s.e);
        // The members are searched for instead of being read at fixed indices, since left-over
        // shape art may stand among the four squares.
        auto b = std::find(top.begin(), top.end(), s.b);
        auto cc = std::find(top.begin(), top.end(), s.c);
        ASSERT_NE(b, top.end());
        ASSERT_NE(cc, top.end());
        EXPECT_LT(b, cc);
        EXPECT_TRUE(s.b->IsSelected());
        EXPECT_TRUE(s.c->IsSelected());
        EXPECT_FALSE(s.a->IsSelected());
        // Undo must bring the group back as one child, giving a, group, e: three entries again.
        s.view.HandleEditUndo();
        EXPECT_EQ(GroupArrangeChildren(s.frame).size(), 3u);
    }
}

TEST(SketchViewGroupArrange, UngroupMakesARectangleObjectADrawingObjectAtItsPlace)
{
    GroupArrangeScene s;
    CPicShape* rectangle = GroupArrangeSquare(s.frame, SRECT{3000, 4000, 0, 1000}, CPicShape::kRectangleObject);
    // Move it between a and b.
    rectangle->Orphan();
    // The list becomes a, rectangle, b, c, e. The replacement is therefore expected at index 1,
    // and the count must stay five.
    s.frame->AddChild(rectangle, CPicObj::kAfterSibling, s.a);
    s.Choose({rectangle});
    ASSERT_TRUE(s.view.UpdateUngroup());
    s.view.OnUngroup();
    std::vector<CPicObj*> top = GroupArrangeChildren(s.frame);
    ASSERT_EQ(top.size(), 5u);
    auto* drawing = dynamic_cast<CPicShape*>(top[1]);
    ASSERT_NE(drawing, nullptr);
    // The conversion yields a new object instead of changing the bits of the old one, so a pointer
    // to the rectangle no longer names what is on the stage.
    EXPECT_NE(drawing, rectangle);
    EXPECT_EQ(drawing->GetObjectBits(), CPicShape::kDrawingObject);
    EXPECT_TRUE(drawing->IsSelected());
    EXPECT_GT(drawing->shape.nEdges, 0);
}

TEST(SketchViewGroupArrange, ArrangeMovesTheSelectionInTheStackingOrder)
{
    struct Case {
        const char* name;
        void (CSketchView::*command)();
        std::vector<char> selected;
        std::string order;  // back to front
    };
    // Sending b, c and e to the back moves them behind a without reordering them: b, c, e, a.
    // Sending c backward takes it past b, the object it overlaps, which gives a, c, b, e.
    const Case cases[] = {
        {"bring to front", &CSketchView::OnMovetofront, {'a', 'b'}, "ceab"},
        {"send to back keeps the order", &CSketchView::OnMovetoback, {'b', 'c', 'e'}, "bcea"},
        // c overlaps b: b steps over it, a stops at the selected b.
        {"bring forward", &CSketchView::OnMoveahead, {'a', 'b'}, "acbe"},
        {"send backward", &CSketchView::OnMovebehind, {'c'}, "acbe"},
        // Nothing meets the selection in front of e.
        {"bring forward at the front", &CSketchView::OnMoveahead, {'e'}, "abce"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupArrangeScene s;
        // Letters other than a, b and c resolve to e, so the table must keep to these four names.
        auto byName = [&](char n) -> CPicObj* { return n == 'a' ? s.a : n == 'b' ? s.b : n == 'c' ? s.c : s.e; };
        for (char n : c.selected)
            byName(n)->Select(true, true);
        ASSERT_TRUE(s.view.CanArrangeSelection());
        (s.view.*c.command)();
        std::string order;
        // Turns the child list back into letters by pointer identity, from back to front; a child
        // that is none of the four squares would add no letter.
        for (CPicObj* child : GroupArrangeChildren(s.frame))
            for (char n : std::string("abce"))
                if (byName(n) == child)
                    order += n;
        EXPECT_EQ(order, c.order);
        // An arrangement that changes nothing leaves no step.
        EXPECT_EQ(GroupArrangeUndoText(s.view), order == "abce" ? "" : "Undo Arrange");
        // Undo is called even where the command recorded nothing, and there it must leave the
        // order alone. In the other cases it has to restore the start order in one go.
        s.view.HandleEditUndo();
        EXPECT_EQ(GroupArrangeChildren(s.frame), (std::vector<CPicObj*>{s.a, s.b, s.c, s.e}));
    }
}

TEST(SketchViewGroupArrange, LockThenUnlockAllSelectsWhatWasLocked)
{
    GroupArrangeScene s;
    EXPECT_FALSE(s.view.CanUnlockall());
    s.Choose({s.a, s.c});
    s.view.OnSpecialLock();
    EXPECT_EQ(GroupArrangeUndoText(s.view), "Undo Lock Objects");
    EXPECT_TRUE(s.a->IsLocked());
    EXPECT_TRUE(s.c->IsLocked());
    EXPECT_FALSE(s.b->IsLocked());
    // Locking also deselects, so the locked objects are not left in the selection for the next
    // command.
    EXPECT_FALSE(s.a->IsSelected());
    ASSERT_TRUE(s.view.CanUnlockall());

    // An unlocked object is selected beforehand to show that Unlock All replaces the selection
    // with the released objects instead of adding them to it.
    s.b->Select(true, true);
    s.view.OnObjectUnlockall();
    EXPECT_EQ(GroupArrangeUndoText(s.view), "Undo Unlock All Objects");
    EXPECT_FALSE(s.a->IsLocked());
    EXPECT_TRUE(s.a->IsSelected());
    EXPECT_TRUE(s.c->IsSelected());
    EXPECT_FALSE(s.b->IsSelected());
    EXPECT_FALSE(s.view.CanUnlockall());
    // The step covers the selection as well as the locks: after the undo, b is selected again.
    s.view.HandleEditUndo();
    EXPECT_TRUE(s.a->IsLocked());
    EXPECT_TRUE(s.b->IsSelected());
}

TEST(SketchViewGroupArrange, ArrangeIsOffForShapeParts)
{
    GroupArrangeScene s;
    EXPECT_FALSE(s.view.CanArrangeSelection());
    // This rectangle goes into the frame's own shape, not into a child object, so it is loose art
    // whose edges can be selected separately.
    picshapetest::AddFilledRect(s.frame, SRECT{0, 500, 5000, 5500}, 0xffff0000u);
    ShapeSelectAll(&s.frame->shape, 1);
    s.Choose({s.a});
    EXPECT_FALSE(s.view.CanArrangeSelection());
    // Square a stays selected throughout. Deselecting the loose edges is the sole change, so it
    // must be their selection that had switched the commands off.
    ShapeSelectAll(&s.frame->shape, 0);
    EXPECT_TRUE(s.view.CanArrangeSelection());
}

// The welcome example with everything selected and grouped, saved and
// opened again: each of its three drawn layers holds one group with the
// drawing inside.
TEST(SketchViewGroupArrange, WelcomeGroupsSurviveSaveAndReopen)
{
    ObjectStoreClassInit();
    namespace fs = std::filesystem;
    // The test saves over the file it opens, so it works on a copy of the example. Removing the
    // folder first clears what an earlier, interrupted run may have left.
    const fs::path folder = fs::temp_directory_path() / "kesto_grouparrange_welcome";
    fs::remove_all(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder, fs::copy_options::recursive);
    const std::string file = (folder / "Welcome.xks").string();
    // Goes down from the page content through layers and frames to their direct children. A group
    // without edges of its own is not counted, so an empty group cannot satisfy the test.
    auto groupsIn = [](CSketchDoc& doc) {
        int groups = 0, frames = 0;
        for (CPicObj* layer = doc.GetFirstPage()->GetContent()->GetFirstChild(); layer; layer = layer->GetNext())
            for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext()) {
                ++frames;
                for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                    if (child->IsPicShape() && child->GetCPicShapePtr()->IsGroup() &&
                        child->GetCPicShapePtr()->HasShapeEdges())
                        ++groups;
            }
        return groups;
    };
    {
        CSketchDoc doc(0);
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file).GetString()));
        ASSERT_EQ(groupsIn(doc), 0);
        {
            // The inner scope ends the view's life before the document is saved and destroyed.
            TestSketchView view;
            view.SetPage(doc.GetFirstPage());
            view.SelectAll(true, false, true, nullptr, false);
            ASSERT_TRUE(view.UpdateGroup());
            view.OnGroup();
        }
        EXPECT_EQ(groupsIn(doc), 3);
        ASSERT_TRUE(doc.OnSaveDocument(CString::FromUtf8(file).GetString()));
        doc.FreeTransactions(0);
    }
    // A second document reads the file afresh, so its count comes from what was saved and not from
    // objects still in memory.
    CSketchDoc again(0);
    ASSERT_TRUE(again.OnOpenDocument(CString::FromUtf8(file).GetString()));
    EXPECT_EQ(groupsIn(again), 3);
    again.FreeTransactions(0);
    fs::remove_all(folder);
}

class GroupArrangePreviewArea : public tarvel::PreviewHost
{
public:
    // A fixed area lets the preview draw without a window. Its 640 by 480 size must agree with the
    // client rectangle used in the test below.
    nubraui::drawbot::RectT<float> GetLocalRect() const override { return {0.0f, 0.0f, 640.0f, 480.0f}; }
};

// Bring to Front on the lower of two overlapping squares: where they
// overlap the drawn pixel turns from the upper square's colour to the
// lower one's.
TEST(SketchViewGroupArrange, BringToFrontChangesTheColourDrawnWhereObjectsOverlap)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    layer->SetCurrent();
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* lower = GroupArrangeSquare(frame, SRECT{0, 2000, 0, 2000});
    // Built by hand because GroupArrangeSquare has a fixed fill colour, and the two squares need
    // different ones.
    auto* upper = new CPicShape(false);
    upper->SetObjectBits(CPicShape::kDrawingObject);
    picshapetest::AddFilledRect(upper, SRECT{1000, 3000, 1000, 3000}, 0xff00ff00u);
    ShapeSimplify(&upper->shape);
    SRECT changed;
    ShapeCalcUpdate(&upper->shape, &changed);
    frame->AddChild(upper, CPicObj::kLast);
    TestSketchView view;
    view.SetPage(&d.scene);

    // The content (0..3000 twips square) is fitted and centred in 640 x 480.
    tarvel::CDocumentPagePreview preview(std::make_shared<GroupArrangePreviewArea>(), CStageView::kFitContent, false);
    preview.SetPage(&d.scene);
    const SRECT client{0, 640, 0, 480};
    auto grab = [&](int x, int y) {
        // Extents come first, then the buffer is marked stale, then it is drawn. Without the
        // invalidation a grab after a command could return the pixels drawn before it.
        preview.UpdateExtents(&client);
        preview.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(preview.UpdateBuffer());
        uint32_t pixel = 0;
        std::memcpy(&pixel, reinterpret_cast<const uint8_t*>(preview.Bits().Row(y)) + x * 4, 4);
        return pixel;
    };
    // Fitting 3000 twips into 480 pixels gives at most 0.16 pixel per twip, centred on twip 1500.
    // At that scale (200, 120) is twip 750 both ways, in the lower square alone, (440, 360) is
    // twip 2250, in the upper alone, and (320, 240) is the middle of their overlap.
    const uint32_t lowerOnly = grab(200, 120);
    const uint32_t upperOnly = grab(440, 360);
    ASSERT_NE(lowerOnly, upperOnly);
    EXPECT_EQ(grab(320, 240), upperOnly);

    lower->Select(true, true);
    ASSERT_TRUE(view.CanArrangeSelection());
    view.OnMovetofront();
    EXPECT_EQ(frame->GetLastChild(), lower);
    EXPECT_EQ(grab(320, 240), lowerOnly);
}

} // namespace

namespace {

// With the curve handles shown, Group takes the loose art whose curves are
// selected (the edges themselves unselected) instead of making an empty
// group.
TEST(SketchViewGroupArrange, GroupTakesTheSelectedCurvesWhileCurveHandlesShow)
{
    for (bool handles : {true, false}) {
        SCOPED_TRACE(handles ? "curve handles" : "no curve handles");
        StageDocument d;
        CPicLayer* layer = d.AddLayer({1});
        CPicFrame* frame = layer->FindFrame(0);
        picshapetest::AddFilledRect(frame, SRECT{0, 1000, 0, 1000}, 0xff0000ffu);
        ShapeSimplify(&frame->shape);
        layer->SetCurrent();
        TestSketchView view;
        view.SetPage(&d.scene);
        // Without this check a shape with no curves would select nothing, and both rounds would go
        // the way of the empty group.
        ASSERT_GT(GetNumBezierCurve(&frame->shape), 0);
        ShapeBezierSelectAll(&frame->shape, 1);
        view.SetDisplayBezierCurveHandles(handles);
        ASSERT_TRUE(view.UpdateGroup());
        view.OnGroup();
        // The frame starts without child objects, its art being loose, so whatever child the loop
        // ends on is the group just made.
        CPicShape* group = nullptr;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            group = child->GetCPicShapePtr();
        ASSERT_NE(group, nullptr);
        // With handles shown the group receives the edges and is not entered. Without them the
        // selected curves do not count, so an empty group is made and opened for editing.
        EXPECT_EQ(group->shape.nEdges > 0, handles);
        EXPECT_EQ(view.InGroup(), !handles);
        view.SetDisplayBezierCurveHandles(false);
    }
}

} // namespace
