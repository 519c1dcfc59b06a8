// The envelope record of an object: clearing it by kind, its proxy points and
// its shape, and its copy in the shape object's undo item.
#include "ObjectStore/PicEnvelope.h"

#include <gtest/gtest.h>

#include <string>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeUndo.h"
#include "PicShapeFixtures.h"
#include "TestDocument.h"

namespace pic_envelope_tests {

using picshapetest::AddStrokes;
using picshapetest::EdgeStarts;

// 25 proxy points numbered from `base`.
struct ProxyPoints
{
    explicit ProxyPoints(SCOORD base)
    {
        for (int i = 0; i < PicEnvelope::kMaxProxyPoints; ++i)
            points[i] = SPOINT{base + i, -base - i};
    }
    SPOINT points[PicEnvelope::kMaxProxyPoints];
};

// The first `count` points of the envelope equal `expected`'s.
void ExpectPoints(const PicEnvelope* envelope, const ProxyPoints& expected, int count)
{
    ASSERT_NE(envelope, nullptr);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(envelope->proxyPoints[i].x, expected.points[i].x);
        EXPECT_EQ(envelope->proxyPoints[i].y, expected.points[i].y);
    }
}

// A shape object that counts the announcements of shape changes.
class CountingShape : public CPicShape
{
public:
    CountingShape() : CPicShape(false) {}
    void ShapeChanged() override
    {
        ++changes;
        CPicShape::ShapeChanged();
    }
    int changes = 0;
};

// A drawing object: a group of drawing objects while it keeps no other
// members than floating shapes.
void MakeDrawingObject(CPicShape& object)
{
    object.SetObjectBits(CPicShape::kDrawingObject);
}

TEST(PicEnvelopeTest, ClearingRemovesOnlyTheKindAskedFor)
{
    struct Case
    {
        bool twentyFive;
        int mode;
        bool removed;
    };
    const Case cases[] = {
        {false, 1, true}, {true, 1, false},  // mode 1: only 4 points
        {false, 0, false}, {true, 0, true},  // mode 0: only 25 points
        {false, 2, true}, {true, 2, true},   // mode 2: any
    };
    const ProxyPoints points(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.twentyFive ? " of 25 points" : " of 4 points"));
        CountingShape object;
        object.SetProxyEnvelopePoints(const_cast<SPOINT*>(points.points), c.twentyFive);
        object.ClearEnvelope(c.mode);
        EXPECT_EQ(object.GetEnvelope() == nullptr, c.removed);
        // The change is announced only when an envelope goes.
        EXPECT_EQ(object.changes, c.removed ? 1 : 0);
    }
    CountingShape none;
    none.ClearEnvelope(2);
    EXPECT_EQ(none.changes, 0);
}

TEST(PicEnvelopeTest, ProxyPointsCopyFourOrTwentyFiveAndKeepTheFirstMode)
{
    const ProxyPoints first(10), second(500);
    CPicShape object(false);
    EXPECT_EQ(object.GetEnvelope(), nullptr);

    object.SetProxyEnvelopePoints(const_cast<SPOINT*>(first.points), true);
    ASSERT_NE(object.GetEnvelope(), nullptr);
    EXPECT_TRUE(object.GetEnvelope()->HasTwentyFivePoints());
    ExpectPoints(object.GetEnvelope(), first, 25);

    // Four points replace only the first four; the record keeps its mode.
    object.SetProxyEnvelopePoints(const_cast<SPOINT*>(second.points), false);
    EXPECT_TRUE(object.GetEnvelope()->HasTwentyFivePoints());
    ExpectPoints(object.GetEnvelope(), second, 4);
    EXPECT_EQ(object.GetEnvelope()->proxyPoints[4].x, first.points[4].x);

    CPicShape fourPoints(false);
    fourPoints.SetProxyEnvelopePoints(const_cast<SPOINT*>(first.points), false);
    EXPECT_EQ(fourPoints.GetEnvelope()->ProxyPointCount(), 4);
    EXPECT_EQ(fourPoints.GetEnvelope()->proxyPoints[4].x, 0) << "points past the fourth are not copied";
}

TEST(PicEnvelopeTest, EnvelopeShapeOnlyForAGroupOfDrawingObjects)
{
    struct Case
    {
        const char* name;
        bool drawingObject;
        bool floating;
        int childKind;   // 0 none, 1 a floating shape, 2 a shape that is not floating
        bool taken;
    };
    const Case cases[] = {
        {"drawing object", true, false, 0, true},
        {"drawing object with a floating member", true, false, 1, true},
        {"drawing object with a fixed member", true, false, 2, false},
        {"floating drawing object", true, true, 0, false},
        {"plain shape", false, false, 0, false},
    };
    SHAPE given;
    ShapeInit(&given, nullptr);
    AddStrokes(&given, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicShape object(false);
        if (c.drawingObject)
            MakeDrawingObject(object);
        object.SetFloater(c.floating);
        if (c.childKind != 0) {
            auto* child = new CPicShape(false);
            child->SetFloater(c.childKind == 1);
            object.AddChild(child);
        }
        object.SetEnvelopeShape(&given, false);
        ASSERT_EQ(object.GetEnvelope() != nullptr, c.taken);
        if (c.taken) {
            EXPECT_FALSE(object.GetEnvelope()->HasTwentyFivePoints());
            EXPECT_EQ(EdgeStarts(&object.GetEnvelope()->shape), EdgeStarts(&given));
        }
    }
    EXPECT_EQ(given.nEdges, 3) << "the given shape is only read";
}

TEST(PicEnvelopeTest, EnvelopeShapeReplacesTheEdgesAndKeepsThePoints)
{
    const ProxyPoints points(7);
    CPicShape object(false);
    MakeDrawingObject(object);
    object.SetProxyEnvelopePoints(const_cast<SPOINT*>(points.points), true);
    SHAPE big, small;
    ShapeInit(&big, nullptr);
    ShapeInit(&small, nullptr);
    AddStrokes(&big, 4);
    AddStrokes(&small, 1, 5120);

    object.SetEnvelopeShape(&big, false);
    object.SetEnvelopeShape(&small, false);
    EXPECT_EQ(EdgeStarts(&object.GetEnvelope()->shape), EdgeStarts(&small));
    EXPECT_TRUE(object.GetEnvelope()->HasTwentyFivePoints());
    ExpectPoints(object.GetEnvelope(), points, 25);
}

class PicEnvelopeUndoTest : public ::testing::Test
{
protected:
    // A drawing object on the keyframe, created in a step of its own.
    void SetUp() override
    {
        t.Begin();
        object = new CPicShape(true);
        MakeDrawingObject(*object);
        t.keyframe->AddChild(object);
        t.End();
        ShapeInit(&shapeA, nullptr);
        ShapeInit(&shapeB, nullptr);
        AddStrokes(&shapeA, 2);
        AddStrokes(&shapeB, 3, 5120);
    }

    // Gives the object an envelope in the open transaction as the envelope
    // tool does: the object records itself, then the envelope changes.
    void SetEnvelope(const ProxyPoints& points, SHAPE* envelopeShape, bool twentyFive)
    {
        object->SaveUndo();
        object->ClearEnvelope(2);
        object->SetProxyEnvelopePoints(const_cast<SPOINT*>(points.points), twentyFive);
        object->SetEnvelopeShape(envelopeShape, twentyFive);
    }

    void ExpectEnvelope(const ProxyPoints& points, SHAPE* envelopeShape, bool twentyFive)
    {
        const PicEnvelope* envelope = object->GetEnvelope();
        ASSERT_NE(envelope, nullptr);
        EXPECT_EQ(envelope->HasTwentyFivePoints(), twentyFive);
        ExpectPoints(envelope, points, twentyFive ? 25 : 4);
        EXPECT_EQ(EdgeStarts(&const_cast<PicEnvelope*>(envelope)->shape), EdgeStarts(envelopeShape));
    }

    TestDocument t;
    CPicShape* object = nullptr;
    SHAPE shapeA;
    SHAPE shapeB;
    const ProxyPoints pointsA{100};
    const ProxyPoints pointsB{900};
};

TEST_F(PicEnvelopeUndoTest, AnEnvelopeChangedInATransactionComesBackOnUndoAndTheNewOneOnRedo)
{
    t.Begin();
    SetEnvelope(pointsA, &shapeA, false);
    t.End();
    t.Begin();
    SetEnvelope(pointsB, &shapeB, true);
    // The item holds a copy, not the record that was replaced.
    CPicShapeUndoItem* item = nullptr;
    for (CUndoItem* i = CUndoTransaction::theUndo->m_items; i; i = i->m_next)
        if (auto* shapeItem = dynamic_cast<CPicShapeUndoItem*>(i))
            item = shapeItem;
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetSavedEnvelope(), nullptr);
    EXPECT_NE(item->GetSavedEnvelope(), object->GetEnvelope());
    t.End();
    ExpectEnvelope(pointsB, &shapeB, true);

    t.Undo();
    ExpectEnvelope(pointsA, &shapeA, false);
    t.Redo();
    ExpectEnvelope(pointsB, &shapeB, true);
    t.Undo();
    ExpectEnvelope(pointsA, &shapeA, false);
}

TEST_F(PicEnvelopeUndoTest, AnItemWithoutAnEnvelopeRemovesOneAddedAfterIt)
{
    t.Begin();
    AddStrokes(&object->shape, 1);   // records the object, with no envelope
    object->SetProxyEnvelopePoints(const_cast<SPOINT*>(pointsA.points), false);
    object->SetEnvelopeShape(&shapeA, false);
    t.End();
    ExpectEnvelope(pointsA, &shapeA, false);

    t.Undo();
    EXPECT_EQ(object->GetEnvelope(), nullptr);
    EXPECT_EQ(object->shape.nEdges, 0);
    t.Redo();
    ExpectEnvelope(pointsA, &shapeA, false);
    EXPECT_EQ(object->shape.nEdges, 1);
}

} // namespace pic_envelope_tests
