// Merging child shapes into a shape object and the conversions between
// groups, drawing objects and floating shapes.
#include "ObjectStore/PicShape.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "ObjectStore/PicFrame.h"
#include "PicShapeFixtures.h"
#include "TestDocument.h"
#include "ksadocmodel/src/BreakApart.h"

namespace pic_shape_merge_tests {

using picshapetest::AddStrokes;
using picshapetest::EdgeStarts;
using picshapetest::SelectedStrokes;
using picshapetest::Translation;

// Lists the direct children in sibling order, without going deeper. The pointers stay owned by the
// tree, so the vector is good only for comparing the list as it stood at the call.
std::vector<CPicObj*> Children(const CPicObj* parent)
{
    std::vector<CPicObj*> out;
    for (CPicObj* c = parent->GetFirstChild(); c; c = c->GetNext())
        out.push_back(c);
    return out;
}

// Floating children of the given sizes, each in its own column so that no
// two shapes touch; whatever path the edges take through the accumulator,
// every one must arrive.
struct MergeSizes
{
    // Shown through SCOPED_TRACE when a case fails.
    const char* name;
    int target;
    // Edge counts in the order the shapes are added; child i gets column i + 1.
    std::vector<int> children;
};

// Checks the outcome, not the path: after the merge the child list is empty, the total is right
// and each column holds its own child's count. The sizes sit on either side of the limits the case
// names speak of (150 and 151 for the target, 35 and 36 for a child), so a change to those limits
// needs new sizes here.
TEST(PicShapeMergeTest, MergeChildrenBringsEveryEdgeHomeWhicheverWayItTakes)
{
    const MergeSizes cases[] = {
        {"150-edge target takes a small shape directly", 150, {5}},
        {"151-edge target starts the accumulator", 151, {5}},
        {"a 36-edge shape flushes the accumulator", 151, {5, 36}},
        {"small shapes share the accumulator", 151, {5, 19, 3}},
        {"a full accumulator is flushed", 151, {19, 35, 35, 35, 35, 35, 4}},
        {"the last shape in the accumulator is flushed at the end", 200, {1, 1}},
    };
    for (const MergeSizes& c : cases) {
        SCOPED_TRACE(c.name);
        CPicShape group(false);
        AddStrokes(&group.shape, c.target);
        for (size_t i = 0; i < c.children.size(); ++i) {
            // Allocated with new and not deleted by the test, because a child belongs to the group
            // once it is added.
            auto* child = new CPicShape(false);
            // 5120 shape units are 20 twips at 256 units a twip. Child 0 therefore stands at x
            // 5120 and child 1 at 10240, clear of the target's own strokes.
            AddStrokes(&child->shape, c.children[i], static_cast<SCOORD>(5120 * (i + 1)));
            child->SetFloater(true);
            group.AddChild(child);
        }
        group.MergeChildren(true);
        EXPECT_EQ(group.GetFirstChild(), nullptr);
        // The sum starts from the target's own count: for target 151 with children 5 and 36 it
        // must be 192.
        EXPECT_EQ(group.shape.nEdges, std::accumulate(c.children.begin(), c.children.end(), c.target));
        const auto starts = EdgeStarts(&group.shape);
        for (size_t i = 0; i < c.children.size(); ++i) {
            const SCOORD x = static_cast<SCOORD>(5120 * (i + 1));
            // The total alone could hide one child's lost edge behind another's duplicate, so the
            // edges are counted per column as well.
            EXPECT_EQ(std::count_if(starts.begin(), starts.end(), [x](const auto& p) { return p.first == x; }),
                      c.children[i]) << "child " << i;
        }
    }
}

// A child's matrix is not nested inside the group's: each matrix moves just the edges of its own
// object. The group's matrix must end as identity, or its edges would be moved a second time when
// drawn.
TEST(PicShapeMergeTest, MergeChildrenBakesBothMatricesIntoTheEdges)
{
    CPicShape group(false);
    AddStrokes(&group.shape, 1);
    MATRIX own = Translation(10, 0);   // twips
    group.SetMatrix(&own);
    auto* child = new CPicShape(false);
    AddStrokes(&child->shape, 1);
    MATRIX moved = Translation(0, 20);
    child->SetMatrix(&moved);
    group.AddChild(child);

    group.MergeChildren(false);
    EXPECT_TRUE(MatrixIsIdentity(&group.matrix));
    using P = std::pair<SCOORD, SCOORD>;
    // The child's stroke goes down 20 twips to (0, 5120) and the group's goes right 10 twips to
    // (2560, 0). Were the matrices combined, the child's would start at (2560, 5120).
    EXPECT_EQ(EdgeStarts(&group.shape), (std::vector<P>{{0, 20 * 256}, {10 * 256, 0}}));
}

// Selection is carried by the child object, not by its edges. Of the 2 + 3 + 4 = 9 merged edges,
// the 3 from the selected child end up selected although their own marks were never set.
TEST(PicShapeMergeTest, MergedEdgesAreSelectedExactlyWhenTheirChildWas)
{
    CPicShape group(false);
    AddStrokes(&group.shape, 2);
    auto* selected = new CPicShape(false);
    AddStrokes(&selected->shape, 3, 5120);
    selected->SetSelected(true);
    auto* unselected = new CPicShape(false);
    AddStrokes(&unselected->shape, 4, 10240);
    ShapeSelectAll(&unselected->shape, 1);   // its edges' own marks do not count
    group.AddChild(selected);
    group.AddChild(unselected);

    group.MergeChildren(false);
    EXPECT_EQ(group.shape.nEdges, 9);
    EXPECT_EQ(SelectedStrokes(&group.shape), 3);
}

// Two passes over one child list. The first takes the floating shape and leaves the rest in order;
// the second takes the fixed shape, giving 1 + 2 = 3 edges, and still passes over the child that
// is no shape.
TEST(PicShapeMergeTest, OnlyShapeChildrenAndWithFloatersOnlyOnlyFloatingOnesAreMerged)
{
    CPicShape group(false);
    auto* floating = new CPicShape(false);
    AddStrokes(&floating->shape, 1);
    floating->SetFloater(true);
    auto* fixed = new CPicShape(false);
    AddStrokes(&fixed->shape, 2, 5120);
    auto* other = new CPicObj(false);
    group.AddChild(floating);
    group.AddChild(fixed);
    group.AddChild(other);

    group.MergeChildren(true);
    EXPECT_EQ(Children(&group), (std::vector<CPicObj*>{fixed, other}));
    EXPECT_EQ(group.shape.nEdges, 1);

    group.MergeChildren(false);
    EXPECT_EQ(Children(&group), (std::vector<CPicObj*>{other}));
    EXPECT_EQ(group.shape.nEdges, 3);
}

// The tree is built in one undo step and merged in a second, so a single Undo takes back the merge
// and leaves the tree standing.
TEST(PicShapeMergeTest, MergeChildrenUndoesToTheMembersAndTheirMatrices)
{
    TestDocument t;
    t.Begin();
    // The tests that undo construct their shapes with true; those that record nothing pass false.
    auto* group = new CPicShape(true);
    AddStrokes(&group->shape, 2);
    t.keyframe->AddChild(group);
    auto* member = new CPicShape(true);
    AddStrokes(&member->shape, 3, 5120);
    MATRIX moved = Translation(0, 40);
    member->SetMatrix(&moved);
    member->SetFloater(true);
    group->AddChild(member);
    t.End();

    t.Begin();
    group->MergeChildren(true);
    t.End();
    EXPECT_EQ(group->GetFirstChild(), nullptr);
    EXPECT_EQ(group->shape.nEdges, 5);

    t.Undo();
    // Compares with the original pointer: undo must bring back the same object, not an equal copy,
    // so the merge may not destroy a member while the step can still be undone.
    EXPECT_EQ(Children(group), (std::vector<CPicObj*>{member}));
    EXPECT_EQ(group->shape.nEdges, 2);
    EXPECT_EQ(member->shape.nEdges, 3);
    EXPECT_TRUE(MatrixEqual(&member->matrix, &moved));
    // The edges must return in the member's own coordinates. A start at y 10240 would mean the 40
    // twips were still baked in while the restored matrix moved them again.
    EXPECT_EQ(EdgeStarts(&member->shape).front(), (std::pair<SCOORD, SCOORD>{5120, 0}));

    t.Redo();
    EXPECT_EQ(group->GetFirstChild(), nullptr);
    EXPECT_EQ(group->shape.nEdges, 5);
    // The member's third stroke lies two rows of 1280 below its first, and its matrix adds 40
    // twips: 10240 + 2560 = 12800.
    EXPECT_EQ(EdgeStarts(&group->shape).back(), (std::pair<SCOORD, SCOORD>{5120, 40 * 256 + 2 * 1280}));
}

// Unlike MergeChildren, this gathers edges into another shape and leaves the members as they were.
// The plain child's 4 edges must not appear in the result.
TEST(PicShapeMergeTest, MergerPicShapeTakesTheDrawingObjectChildrenOnly)
{
    CPicShape source(false);
    AddStrokes(&source.shape, 2);
    MATRIX placed = Translation(100, 100);
    source.SetMatrix(&placed);
    auto* drawing = new CPicShape(false);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    AddStrokes(&drawing->shape, 1, 5120);
    MATRIX down = Translation(0, 50);
    drawing->SetMatrix(&down);
    auto* plain = new CPicShape(false);
    AddStrokes(&plain->shape, 4, 10240);
    source.AddChild(drawing);
    source.AddChild(plain);

    CPicShape into(false);
    source.MergerPicShape(&into);
    // The source's matrix is handed over as a matrix and not baked in, so its 100 twips show up in
    // none of the points expected below.
    EXPECT_TRUE(MatrixEqual(&into.matrix, &placed));
    using P = std::pair<SCOORD, SCOORD>;
    EXPECT_EQ(EdgeStarts(&into.shape), (std::vector<P>{{0, 0}, {0, 1280}, {5120, 50 * 256}}));
    EXPECT_EQ(drawing->shape.nEdges, 1);   // the members keep their edges
    EXPECT_TRUE(MatrixEqual(&drawing->matrix, &down));
}

// Without a matrix the stroke stays at (0, 0). With one, the move goes into the edges, to (-768,
// 1792), and the matrix is reset so that it does not act twice.
TEST(PicShapeMergeTest, NormalizeBakesTheMatrixOnlyWhenThereIsOne)
{
    CPicShape object(false);
    AddStrokes(&object.shape, 1);
    object.Normalize();
    EXPECT_EQ(EdgeStarts(&object.shape).front(), (std::pair<SCOORD, SCOORD>{0, 0}));
    MATRIX moved = Translation(-3, 7);
    object.SetMatrix(&moved);
    object.Normalize();
    EXPECT_TRUE(MatrixIsIdentity(&object.matrix));
    EXPECT_EQ(EdgeStarts(&object.shape).front(), (std::pair<SCOORD, SCOORD>{-3 * 256, 7 * 256}));
}

// Runs with and without a following sibling, since the copy has to be linked in correctly both in
// the middle and at the end of the list.
TEST(PicShapeMergeTest, ConvertToDrawingObjectPlacesACopyRightAfterTheObject)
{
    for (bool last : {false, true}) {
        SCOPED_TRACE(last ? "last child" : "between siblings");
        TestDocument t;
        // Building the tree and converting share one step, which is why a single Undo at the end
        // empties the keyframe.
        t.Begin();
        auto* before = new Probe("A");
        auto* source = new CPicShape(true);
        AddStrokes(&source->shape, 3);
        MATRIX placed = Translation(5, 6);
        source->SetMatrix(&placed);
        source->SetSelected(true);
        t.keyframe->AddChild(before);
        t.keyframe->AddChild(source);
        Probe* after = nullptr;
        if (!last) {
            after = new Probe("B");
            t.keyframe->AddChild(after);
        }
        CPicShape* drawing = source->ConvertToDrawingObject();
        t.End();

        ASSERT_NE(drawing, source);
        EXPECT_EQ(drawing->GetParent(), t.keyframe);
        EXPECT_EQ(source->GetNext(), drawing);
        // For a last child this expects null, as the copy is then the new end of the list.
        EXPECT_EQ(drawing->GetNext(), after);
        EXPECT_EQ(drawing->GetObjectBits(), CPicShape::kDrawingObject);
        EXPECT_FALSE(drawing->IsGroup());
        EXPECT_TRUE(drawing->IsSelected());
        EXPECT_TRUE(MatrixEqual(&drawing->matrix, &placed));
        EXPECT_EQ(EdgeStarts(&drawing->shape), EdgeStarts(&source->shape));
        EXPECT_EQ(source->shape.nEdges, 3);
        EXPECT_EQ(source->GetObjectBits(), 0);

        // The creation is recorded: undoing takes the copy out again.
        t.Undo();
        EXPECT_EQ(t.keyframe->GetFirstChild(), nullptr);
    }
}

TEST(PicShapeMergeTest, ConvertToDrawingObjectOfADetachedObjectStaysDetached)
{
    CPicShape source(false);
    AddStrokes(&source.shape, 2);
    // With no parent there is no list to put the copy in, so it comes back loose and the caller
    // has to delete it.
    CPicShape* drawing = source.ConvertToDrawingObject();
    EXPECT_TRUE(IsDetached(drawing));
    EXPECT_FALSE(drawing->IsSelected());
    EXPECT_EQ(drawing->shape.nEdges, 2);
    delete drawing;
}

// Keeps the pieces in the order they are reported and ignores the other two callbacks. It does not
// own the pointers.
class PieceRecorder : public ksadocmodel::IBreakApartManager
{
public:
    void AddToSymbolList(const ksadocmodel::BreakApartSymbolInfo&) override {}
    void AddToSelectionList(CPicObj* piece) override { pieces.push_back(piece); }
    void ForceRenderCPicASObj(CPicASObj*) override {}
    std::vector<CPicObj*> pieces;
};

TEST(PicShapeMergeTest, BreakApartMovesTheMembersAfterTheGroupInTheirOrder)
{
    TestDocument t;
    t.Begin();
    auto* group = new CPicShape(true);
    AddStrokes(&group->shape, 1);
    // Selected beforehand so that the deselection checked below is a real change.
    group->SetSelected(true);
    auto* next = new Probe("X");
    t.keyframe->AddChild(group);
    t.keyframe->AddChild(next);
    Probe* members[3] = {new Probe("C1"), new Probe("C2"), new Probe("C3")};
    for (Probe* m : members)
        group->AddChild(m);
    t.End();

    t.Begin();
    PieceRecorder manager;
    EXPECT_EQ(group->BreakApart(0, &manager), 1);
    t.End();
    EXPECT_EQ(Children(t.keyframe), (std::vector<CPicObj*>{group, members[0], members[1], members[2], next}));
    EXPECT_EQ(group->GetFirstChild(), nullptr);
    // The group is not removed: it keeps its own edge and stays in the list as a loose floating
    // shape.
    EXPECT_TRUE(group->IsFloater());
    EXPECT_FALSE(group->IsSelected());
    EXPECT_EQ(group->shape.nEdges, 1);
    // Reported from the last member to the first, with the group at the end, while the sibling
    // list keeps C1, C2, C3.
    EXPECT_EQ(manager.pieces, (std::vector<CPicObj*>{members[2], members[1], members[0], group}));

    // A floating shape cannot be broken apart again.
    EXPECT_EQ(group->BreakApart(0, &manager), 0);
    EXPECT_EQ(group->BreakApartTest(), 0);

    t.Undo();
    EXPECT_EQ(Children(t.keyframe), (std::vector<CPicObj*>{group, next}));
    EXPECT_EQ(ChildOrder(group), "C1 C2 C3");
    EXPECT_FALSE(group->IsFloater());
    EXPECT_TRUE(group->IsSelected());
}

// With this first argument the call answers 1 and does nothing else, so it needs neither a manager
// nor an undo step. The child, the floating flag and the sibling list are all checked for being
// untouched.
TEST(PicShapeMergeTest, BreakApartQueryChangesNothing)
{
    TestDocument t;
    auto* group = new CPicShape(false);
    t.keyframe->AddChild(group);
    group->AddChild(new Probe("C"));
    EXPECT_EQ(group->BreakApart(-32000, nullptr), 1);
    EXPECT_EQ(group->BreakApartTest(), 1);
    EXPECT_EQ(ChildOrder(group), "C");
    EXPECT_FALSE(group->IsFloater());
    EXPECT_EQ(t.keyframe->GetFirstChild(), group);
    EXPECT_EQ(group->GetNext(), nullptr);
}

// The pieces would become siblings of the group, and without a parent there is nowhere to put
// them. The call answers 0 before altering anything.
TEST(PicShapeMergeTest, BreakApartWithoutAParentKeepsTheMembers)
{
    CPicShape group(false);
    group.AddChild(new Probe("C", nullptr, false));
    EXPECT_EQ(group.BreakApart(0, nullptr), 0);
    EXPECT_EQ(ChildOrder(&group), "C");
    EXPECT_FALSE(group.IsFloater());
}

// For shapes and primitives the answer is yes unless the object floats and has no child. Drawing
// objects and frames answer no with or without a child.
TEST(PicShapeMergeTest, IsGroupFollowsKindChildrenAndFloating)
{
    struct Case
    {
        const char* name;
        bool frame;
        // Passed to SetObjectBits; 0 is an ordinary shape.
        uint8_t kind;
        bool floating;
        bool child;
        bool group;
    };
    const Case cases[] = {
        {"empty non-floating shape", false, 0, false, false, true},
        {"loose floating shape", false, 0, true, false, false},
        {"floating shape with a member", false, 0, true, true, true},
        {"shape with a member", false, 0, false, true, true},
        {"drawing object", false, CPicShape::kDrawingObject, false, false, false},
        {"drawing object with a lifted piece", false, CPicShape::kDrawingObject, false, true, false},
        {"oval primitive", false, CPicShape::kOvalObject, false, false, true},
        {"floating oval primitive", false, CPicShape::kOvalObject, true, false, false},
        {"rectangle primitive", false, CPicShape::kRectangleObject, false, false, true},
        {"floating rectangle primitive", false, CPicShape::kRectangleObject, true, false, false},
        {"frame", true, 0, false, false, false},
        {"frame with objects", true, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held as a CPicShape so that frames and shapes run through the same checks.
        std::unique_ptr<CPicShape> object(c.frame ? new CPicFrame : new CPicShape(false));
        object->SetObjectBits(c.kind);
        object->SetFloater(c.floating);
        if (c.child)
            object->AddChild(new CPicObj(false));
        EXPECT_EQ(object->IsGroup(), c.group);
    }
}

} // namespace pic_shape_merge_tests
