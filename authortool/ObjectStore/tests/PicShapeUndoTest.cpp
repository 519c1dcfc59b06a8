// The shape object's undo item: recorded once per transaction, never without
// one, and undoing and redoing edits of the edges and of the matrix.
#include "ObjectStore/PicShapeUndo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "PicShapeFixtures.h"
#include "TestDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace {

using picshapetest::AddStrokes;
using picshapetest::EdgeStarts;
using picshapetest::Translation;

// Walks the transaction's linked items and counts those of the shape's own type, so items recorded
// by other objects do not disturb the result. A null transaction counts as 0, which lets callers
// pass theUndo whether or not one is open.
int ShapeItems(const CUndoTransaction* transaction)
{
    int n = 0;
    for (CUndoItem* item = transaction ? transaction->m_items : nullptr; item; item = item->m_next)
        if (dynamic_cast<CPicShapeUndoItem*>(item))
            ++n;
    return n;
}

bool Contains(const std::vector<CPicObj*>& list, const CPicObj* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

class PicShapeUndoTest : public ::testing::Test
{
protected:
    // A shape object on the keyframe, created in a step of its own.
    void SetUp() override
    {
        // This step counts: each test of the fixture starts with an UndoCount of 1. Edits made
        // later are steps of their own, so undoing them leaves the object in place.
        t.Begin();
        object = new CPicShape(true);
        t.keyframe->AddChild(object);
        t.End();
    }

    // One step that adds strokes to the object (see AddStrokes).
    void StrokeStep(int count, SCOORD x = 0)
    {
        t.Begin();
        AddStrokes(&object->shape, count, x);
        t.End();
    }

    TestDocument t;
    // Added to the keyframe in SetUp and never deleted by the fixture.
    CPicShape* object = nullptr;
};

// The first change of a transaction saves the shape and sets undoSaved; the transform, the
// explicit SaveUndo and the selection that follow find it set and add no item. If the flag
// outlived the transaction, the next step would record nothing and could not be undone, which the
// second half checks.
TEST_F(PicShapeUndoTest, OneItemPerTransactionHoweverManyChanges)
{
    t.Begin();
    AddStrokes(&object->shape, 2);
    MATRIX moved = Translation(10, 0);
    object->Transform(&moved);
    object->SaveUndo();
    ShapeSelectAll(&object->shape, 1);
    EXPECT_EQ(ShapeItems(CUndoTransaction::theUndo), 1);
    EXPECT_TRUE(object->undoSaved);
    t.End();
    EXPECT_FALSE(object->undoSaved);   // the update pass ends the edit

    t.Begin();
    AddStrokes(&object->shape, 1, 5120);
    EXPECT_EQ(ShapeItems(CUndoTransaction::theUndo), 1);
    t.End();
    // The creation step and the two edits: 1 + 1 + 1.
    EXPECT_EQ(t.UndoCount(), 3);
}

TEST_F(PicShapeUndoTest, NothingIsRecordedWithoutATransactionOrWhileUndoIsDisabled)
{
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "undo disabled" : "no transaction");
        if (disabled) {
            t.Begin();
            // The flag is static, so it has to be put back before the test ends or later tests
            // would record nothing either.
            CUndoTransaction::m_undoDisabled = true;
        }
        object->SaveUndo();
        AddStrokes(&object->shape, 1);
        EXPECT_FALSE(object->undoSaved);
        EXPECT_EQ(object->shape.undo, nullptr);
        if (disabled) {
            EXPECT_EQ(ShapeItems(CUndoTransaction::theUndo), 0);
            CUndoTransaction::m_undoDisabled = false;
            t.End();
        }
    }
    // The transaction run with undo disabled stays empty and adds no step, so the creation step is
    // still the one there is. The edits themselves went through: one stroke per pass gives 2
    // edges.
    EXPECT_EQ(t.UndoCount(), 1);
    EXPECT_EQ(object->shape.nEdges, 2);
}

// The two steps give three states: 0 edges, 2 edges and 3 edges. Undo walks 3, 2, 0 and redo 0, 2,
// 3; each move has to leave behind what the opposite move needs, which is why the whole walk is
// made twice.
TEST_F(PicShapeUndoTest, EdgeEditsUndoAndRedoStepByStep)
{
    using P = std::pair<SCOORD, SCOORD>;
    StrokeStep(2);
    StrokeStep(1, 5120);
    const std::vector<P> all{{0, 0}, {0, 1280}, {5120, 0}};
    const std::vector<P> first{{0, 0}, {0, 1280}};
    EXPECT_EQ(EdgeStarts(&object->shape), all);

    t.Undo();
    EXPECT_EQ(EdgeStarts(&object->shape), first);
    t.Undo();
    EXPECT_EQ(object->shape.nEdges, 0);
    t.Redo();
    EXPECT_EQ(EdgeStarts(&object->shape), first);
    t.Redo();
    EXPECT_EQ(EdgeStarts(&object->shape), all);
    // A second round gives the same states.
    t.Undo();
    t.Undo();
    EXPECT_EQ(object->shape.nEdges, 0);
    t.Redo();
    t.Redo();
    EXPECT_EQ(EdgeStarts(&object->shape), all);
}

TEST_F(PicShapeUndoTest, MatrixAndEdgesComeBackTogether)
{
    StrokeStep(1);
    t.Begin();
    MATRIX moved = Translation(30, -20);
    object->Transform(&moved);
    AddStrokes(&object->shape, 1, 5120);
    t.End();

    t.Undo();
    EXPECT_TRUE(MatrixIsIdentity(&object->matrix));
    EXPECT_EQ(object->shape.nEdges, 1);
    // Bounds cached for the moved shape no longer fit the restored matrix and edges, so undo has
    // to mark them stale.
    EXPECT_FALSE(object->boundsValid);
    t.Redo();
    EXPECT_TRUE(MatrixEqual(&object->matrix, &moved));
    EXPECT_EQ(object->shape.nEdges, 2);
}

TEST_F(PicShapeUndoTest, AnItemWithTheCurrentMatrixRestoresOnlyTheEdges)
{
    MATRIX placed = Translation(7, 9);
    // Set with no transaction open, so no undo step holds the change back to the identity. The
    // stroke step saves the object with this matrix already in place, and undoing it must not move
    // the object.
    object->SetMatrix(&placed);
    StrokeStep(2);

    t.Undo();
    EXPECT_TRUE(MatrixEqual(&object->matrix, &placed));
    EXPECT_EQ(object->shape.nEdges, 0);
    t.Redo();
    EXPECT_TRUE(MatrixEqual(&object->matrix, &placed));
    EXPECT_EQ(object->shape.nEdges, 2);
}

TEST_F(PicShapeUndoTest, AnAbortedEditPutsTheEdgesBack)
{
    using P = std::pair<SCOORD, SCOORD>;
    StrokeStep(1);
    t.Begin();
    AddStrokes(&object->shape, 2, 5120);
    // Cutting an edge in two changes one of the edges saved before.
    AddStrokes(&object->shape, 1, -2560 + 1280, -1280);
    // The vertical edge at x = 1280 runs from y = -1280 to 1280 and so passes y = 0, the height at
    // which the first step's stroke starts.
    picshapetest::AddStrokeEdge(&object->shape, SPOINT{1280, -1280}, SPOINT{1280, 1280});
    EXPECT_GT(object->shape.nEdges, 4);
    t.Abort();
    // One start point means that the cut edge is whole again, not left as two pieces.
    EXPECT_EQ(EdgeStarts(&object->shape), (std::vector<P>{{0, 0}}));
    // The creation step and the first stroke; the aborted transaction leaves no step.
    EXPECT_EQ(t.UndoCount(), 2);
}

// Loading replaces the shape's data, so this checks that a loaded object still reports its edits
// to the undo. After the new stroke it has 2 edges, and undoing takes it back to the 1 that came
// from the archive.
TEST_F(PicShapeUndoTest, ARestoredObjectStillRecordsItsEdits)
{
    StrokeStep(1);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object->Serialize(ar);
        ar.Close();
    }
    CMemFile in(const_cast<uint8_t*>(file.GetData()), file.GetLength());
    CArchive ar(&in, CArchive::load);
    t.Begin();
    auto* back = new CPicShape(true);
    back->Serialize(ar);
    t.keyframe->AddChild(back);
    t.End();

    t.Begin();
    AddStrokes(&back->shape, 1, 5120);
    EXPECT_EQ(ShapeItems(CUndoTransaction::theUndo), 1);
    t.End();
    t.Undo();
    EXPECT_EQ(back->shape.nEdges, 1);
}

TEST_F(PicShapeUndoTest, TransformKeepsTheLiveStageFlagsAndQueuesTheNewMatrix)
{
    for (bool transformUpdates : {true, false}) {
        SCOPED_TRACE(transformUpdates);
        RecordingStagePlayerManager& stage = RecordStage(t.doc);
        // The lists keep what earlier calls reported. Without clearing them, the second pass would
        // find the object that the first pass queued.
        stage.m_changed.clear();
        stage.m_transformed.clear();
        CPicObj::sTransformUpdatesZuzorArod = transformUpdates;
        MATRIX moved = Translation(1, 2);
        t.Begin();
        object->Transform(&moved);
        t.End();
        // Transform must leave both static flags as the caller set them, because they steer the
        // reports of all objects, not just this one.
        EXPECT_TRUE(CPicObj::sInvalidateUpdatesZuzorArod);
        EXPECT_EQ(CPicObj::sTransformUpdatesZuzorArod, transformUpdates);
        // Its edges stand where its matrix puts them: the live stage builds
        // it again, unless the caller holds the stage's reports back.
        EXPECT_EQ(Contains(stage.m_changed, object), transformUpdates);
        EXPECT_EQ(Contains(stage.m_transformed, object), transformUpdates);
        // Static, so put back for the tests that follow.
        CPicObj::sTransformUpdatesZuzorArod = true;
    }
    // Both passes moved the object by (1, 2). Holding the reports back does not hold back the
    // matrix change itself.
    MATRIX twice = Translation(2, 4);
    EXPECT_TRUE(MatrixEqual(&object->matrix, &twice));
}

// With the scale applied first, a point x goes to 2x and then to 2x + 100, so tx stays 100.
// Applied after the translation, the same scale would give 2(x + 100), and tx would be 200.
TEST_F(PicShapeUndoTest, PreTransformAppliesTheMatrixFirst)
{
    MATRIX placed = Translation(100, 0);
    object->SetMatrix(&placed);
    MATRIX scale;
    MatrixIdentity(&scale);
    scale.a = 2 * fixed1;
    t.Begin();
    object->PreTransform(&scale);
    t.End();
    // Scaling before the translation leaves the translation alone.
    EXPECT_EQ(object->matrix.a, 2 * fixed1);
    EXPECT_EQ(object->matrix.tx, 100);
    t.Undo();
    EXPECT_TRUE(MatrixEqual(&object->matrix, &placed));
}

// A keyframe carries edges in a shape of its own, and these must be recorded like those of a shape
// object. Whether the frame is blank has to follow the edges through undo and redo: blank with 0
// edges, not blank with 2.
TEST(PicShapeFrameTest, AKeyframesOwnShapeUndoesAndRedoes)
{
    TestDocument t;
    t.Begin();
    auto* frame = new CPicFrame;
    t.layer->AddChild(frame);
    t.End();
    EXPECT_TRUE(frame->IsBlankKeyFrame());

    t.Begin();
    AddStrokes(&frame->shape, 2);
    EXPECT_EQ(ShapeItems(CUndoTransaction::theUndo), 1);
    t.End();
    EXPECT_FALSE(frame->IsBlankKeyFrame());

    t.Undo();
    EXPECT_EQ(frame->shape.nEdges, 0);
    EXPECT_TRUE(frame->IsBlankKeyFrame());
    t.Redo();
    EXPECT_EQ(frame->shape.nEdges, 2);
    EXPECT_FALSE(frame->IsBlankKeyFrame());
}

} // namespace

namespace {

// A shape that says whether it is a motion path and whether its path edits
// are being recorded, and counts its change notifications.
class PathShape : public CPicShape
{
public:
    PathShape(bool motionPath, bool recording) : CPicShape(false), m_motionPath(motionPath), m_recording(recording) {}
    bool IsMotionObjectPath() override { return m_motionPath; }
    bool IsRecordingPathEdits() override { return m_recording; }
    void ShapeChanged() override
    {
        ++changes;
        // The base call has to stay, as the test below expects undo items from these objects as
        // well as a count.
        CPicShape::ShapeChanged();
    }
    int changes = 0;

private:
    bool m_motionPath;
    bool m_recording;
};

// The recording question matters for motion paths alone: the plain shape answers false and still
// gets its item. A motion path that is moved along with something else answers false too and gets
// none.
TEST(PicShapeRecordingTest, MotionPathsRecordOnlyWhileTheirEditsAreRecorded)
{
    struct Case
    {
        const char* name;
        bool motionPath;
        bool recording;
        int items;
    };
    const Case cases[] = {
        {"plain shape", false, false, 1},
        {"motion path edited directly", true, true, 1},
        {"motion path moved along", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument t;
        auto* path = new PathShape(c.motionPath, c.recording);
        t.keyframe->AddChild(path);
        t.Begin();
        AddStrokes(&path->shape, 2);
        EXPECT_EQ(path->changes, 1);   // through the shape's hook, once per edit
        EXPECT_EQ(ShapeItems(CUndoTransaction::theUndo), c.items);
        t.End();
    }
}

TEST(PicShapeRecordingTest, AChangedShapeIsQueuedForTheLiveStageUnlessHeldBack)
{
    for (bool queue : {true, false}) {
        SCOPED_TRACE(queue);
        TestDocument t;
        auto* object = new CPicShape(false);
        t.keyframe->AddChild(object);
        RecordStage(t.doc).m_changed.clear();
        CPicObj::sInvalidateUpdatesZuzorArod = queue;
        t.Begin();
        AddStrokes(&object->shape, 1);
        t.End();
        // Put back after End, so that the whole step, its closing included, runs with the flag as
        // the case sets it.
        CPicObj::sInvalidateUpdatesZuzorArod = true;
        EXPECT_EQ(Contains(RecordStage(t.doc).m_changed, object), queue);
    }
}

// There is one current transaction, theUndo, for all documents. The shape has to compare its own
// document with that of the transaction; otherwise an edit in one document would land among the
// undo steps of another.
TEST(PicShapeRecordingTest, AnotherDocumentsTransactionRecordsNothing)
{
    TestDocument mine;
    TestDocument other;
    auto* object = new CPicShape(false);
    mine.keyframe->AddChild(object);
    other.Begin();
    AddStrokes(&object->shape, 1);
    EXPECT_EQ(ShapeItems(CUndoTransaction::theUndo), 0);
    EXPECT_EQ(object->shape.undo, nullptr);
    other.End();
}

TEST(PicShapeRecordingTest, ADestroyedShapeLeavesTheLiveStageOnce)
{
    TestDocument t;
    auto* object = new CPicShape(false);
    t.keyframe->AddChild(object);
    std::vector<CPicObj*>& deleted = RecordStage(t.doc).m_deleted;
    // Drops earlier reports, so that the count below covers this deletion alone.
    deleted.clear();
    // Deleted while still a child of the keyframe, which lives on until the test ends.
    delete object;
    // Exactly 1: no report would leave a dead object on the stage, and two would remove it twice.
    // The search compares addresses and does not touch the object.
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), object), 1);
}

} // namespace
