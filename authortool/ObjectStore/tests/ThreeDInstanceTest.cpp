/*
 * Checks the 3D state an instance carries (matrix, rotation angles, centre) and the free helpers
 * for boxes, projection, archiving and rotation that work on it. Most tests build a fresh
 * CPicSymbol or Matrix3D, call one operation and compare plain numbers, so they share no state.
 * Projection is driven by a RecordingStagePlayer whose callback stands in for the stage, and
 * archive bytes go through the recordtest helpers. The undo test depends on order: a state is
 * saved, the symbol changed, and the saved item applied later while a listener counts the messages
 * sent.
 */
#include "ObjectStore/ThreeDInstance.h"

#include <gtest/gtest.h>

#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include <array>

namespace {

TEST(ThreeDInstanceTest, SetMatrix3DArrayTakesExactlySixteenValues)
{
    CPicSymbol symbol(false);
    double values[17];
    for (int i = 0; i < 17; ++i)
        values[i] = i + 1;
    // The array holds 17 values so that the count of 17 still describes real memory. A refused
    // count must leave the matrix untouched, here the identity.
    for (int count : {0, 15, 17}) {
        SCOPED_TRACE(count);
        EXPECT_FALSE(symbol.SetMatrix3DArray(values, count));
        EXPECT_TRUE(symbol.GetMatrix3DImpl().isIdentity());
    }
    // The values run from 1 to 16, so the first and last elements show that they are taken in
    // order and without a shift.
    EXPECT_TRUE(symbol.SetMatrix3DArray(values, 16));
    EXPECT_EQ(symbol.GetMatrix3DImpl().m[0], 1.0f);
    EXPECT_EQ(symbol.GetMatrix3DImpl().m[15], 16.0f);
}

TEST(ThreeDInstanceTest, RotationAnglesComeBackIntoRange)
{
    // Whole turns are dropped but the sign is kept: 700 + 25 = 725 gives 5, -725 gives -5, and 10
    // + 1090 = 1100 gives 20 after three turns. Exactly 360 or -360 stays as it is and does not
    // become 0.
    struct Case
    {
        double start, delta, expected;
    } cases[] = {{700, 25, 5}, {0, 360, 360}, {0, -360, -360}, {-700, -25, -5}, {10, 1090, 20}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + c.delta);
        CPicSymbol symbol(false);
        symbol.Set3DRotationAngle(c.start, 0, 0);
        symbol.Add3DRotationAngle(c.delta, 0, 0, false);
        double x, y, z;
        symbol.Get3DRotationAngle(x, y, z);
        EXPECT_EQ(x, c.expected);
    }
}

TEST(ThreeDInstanceTest, Boxes)
{
    SRECT3D box;
    Rect3dSetEmpty(&box);
    SPOINT3D centre;
    // The centre of an empty box must come out as 0, not as something computed from whatever marks
    // the box empty.
    Rect3DCenter(&box, &centre);
    EXPECT_EQ(centre.x, 0);
    const SPOINT3D a{0, 0, 0}, b{5, 5, 5};
    // The first point added to an empty box becomes the whole box, so zmax is 0 until the second
    // point widens it.
    RectUnionPoint3d(&a, &box);
    EXPECT_EQ(box.xmin, 0);
    EXPECT_EQ(box.zmax, 0);
    RectUnionPoint3d(&b, &box);
    Rect3DCenter(&box, &centre);
    // Coordinates are integers: the middle of 0 and 5 is 2.5, which is cut to 2.
    EXPECT_EQ(centre.x, 2);
    EXPECT_EQ(centre.y, 2);
    EXPECT_EQ(centre.z, 2);

    SRECT3D other{-10, -8, 1, 2, 3, 30};
    SRECT3D out;
    Rect3dSetEmpty(&out);
    // The union takes each side from whichever box reaches further: xmin and zmax come from other,
    // xmax from box.
    Rect3DUnion(&box, &other, &out);
    EXPECT_EQ(out.xmin, -10);
    EXPECT_EQ(out.xmax, 5);
    EXPECT_EQ(out.zmax, 30);
}

TEST(ThreeDInstanceTest, NearEqualIgnoresTheLastColumn)
{
    Matrix3D a, b;
    // Elements 3 and 15 belong to the last column, so even a difference of 1 there does not count,
    // while 0.001 in the move along z (element 14) does.
    b.m[15] = 2.0f;
    b.m[3] = 1.0f;
    EXPECT_TRUE(a.nearEqual(b));
    b.m[14] = 0.001f;
    EXPECT_FALSE(a.nearEqual(b));
}

TEST(ThreeDInstanceTest, ProjectionWithoutPlayerAndWithOne)
{
    const SRECT rect{0, 200, 0, 100};
    SRECT out;
    // With no matrix the rectangle passes through unchanged, and the corners pointer may be null.
    ThreeDInstance::Project2DBounds(nullptr, nullptr, &rect, &out, nullptr);
    EXPECT_EQ(out.xmax, 200);

    Matrix3D m;
    m.rotateAxis(1, 0.5f);
    SPOINT corners[4];
    // A turned matrix needs a player to project with; without one the result is a box of zeros,
    // not the flat rectangle.
    ThreeDInstance::Project2DBounds(nullptr, &m, &rect, &out, corners);
    EXPECT_EQ(out.xmin, 0);
    EXPECT_EQ(out.xmax, 0);
    EXPECT_EQ(out.ymax, 0);

    // With a player, corners that leave the plane are projected (pixels in).
    RecordingStagePlayer player;
    // Records each call to the projection, so the test can tell which corners went through the
    // player.
    std::vector<std::array<float, 3>> seen;
    player.m_projection = [&](float x, float y, float z) {
        seen.push_back({x, y, z});
        return SPOINT{static_cast<SCOORD>(x * 10), static_cast<SCOORD>(y * 10)};
    };
    ThreeDInstance::Project2DBounds(&player, &m, &rect, &out, corners);
    EXPECT_EQ(seen.size(), 2u);  // the two corners at x = 0 stay at z = 0
    EXPECT_EQ(corners[0].x, 0);
    EXPECT_EQ(corners[1].y, 100);
}

TEST(ThreeDInstanceTest, ArchiveFormsAreBitForBit)
{
    Matrix3D m;
    m.m[0] = 1.5f;
    m.m[14] = -3.25f;
    // The last coordinate is the lowest 32-bit value, which shows that storing neither clamps it
    // nor changes its sign bit.
    const SPOINT3D p{-1, 2, static_cast<SCOORD>(0x80000000u)};
    const recordtest::Bytes bytes = recordtest::Store(0, [&](CArchive& ar) { ar << p << m; });
    // Three 4-byte coordinates and sixteen 4-byte floats. This is an ASSERT because the slices
    // below step 16 and 20 bytes into the buffer.
    ASSERT_EQ(bytes.size(), 12u + 64u);
    // 1.5f is 0x3FC00000.
    EXPECT_EQ(recordtest::AsHex(recordtest::Bytes(bytes.begin(), bytes.begin() + 16)),
              "ff ff ff ff 02 00 00 00 00 00 00 80 00 00 c0 3f");
    SPOINT3D q;
    Matrix3D n;
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { ar >> q >> n; }), 0);
    EXPECT_EQ(q.x, -1);
    EXPECT_EQ(q.z, p.z);
    EXPECT_EQ(n.m[0], 1.5f);
    EXPECT_EQ(n.m[14], -3.25f);
    // Short data ends in the archive exception.
    EXPECT_NE(recordtest::Load(recordtest::Bytes(bytes.begin(), bytes.begin() + 20), [&](CArchive& ar) { ar >> q >> n; }), 0);
}

TEST(ThreeDInstanceTest, FreeRotationWithoutRadiusRotatesNothing)
{
    Matrix3D m;
    float ax = 7, ay = 7;
    // The first two points coincide, so the radius is 0. The angles start at 7 to prove that they
    // are set to 0 and not merely left alone.
    ThreeDInstance::CalFreeRotationMatrix(SPOINT{5, 5}, SPOINT{5, 5}, SPOINT{50, 80}, m, ax, ay);
    EXPECT_TRUE(m.isIdentity());
    EXPECT_EQ(ax, 0.0f);
    EXPECT_EQ(ay, 0.0f);

    // A drag of twice the radius along x turns half a turn about y.
    ThreeDInstance::CalFreeRotationMatrix(SPOINT{0, 0}, SPOINT{100, 0}, SPOINT{300, 0}, m, ax, ay);
    // The radius is the 100 between the first two points and the drag the 200 from the second to
    // the third. Dragging towards positive x gives a negative angle about y.
    EXPECT_NEAR(ay, -3.1415927f, 1e-5);
    EXPECT_NEAR(ax, 0.0f, 1e-5);
}

TEST(ThreeDInstanceTest, InitialMatrixRotatesAboutTheCentre)
{
    Matrix3D m;
    InitialMatrix3D(m, 10, 20, 30, 0, 0, 90, SPOINT3D{100, 0, 0});
    SPOINT3D out;
    // The centre stays where it is, then everything moves by (10, 20, 30).
    Matrix3DApplyPoint(m, SPOINT3D{100, 0, 0}, out);
    EXPECT_EQ(out.x, 110);
    EXPECT_EQ(out.y, 20);
    EXPECT_EQ(out.z, 30);
    // This point lies 100 to the right of the centre; the quarter turn about z carries it to (100,
    // 100, 0), and the move then gives (110, 120, 30).
    Matrix3DApplyPoint(m, SPOINT3D{200, 0, 0}, out);
    EXPECT_EQ(out.x, 110);
    EXPECT_EQ(out.y, 120);
}

// The transformation point is a point of the instance's own coordinates:
// the 3D centre (on the stage) carried back through the instance's own
// matrix and its 3D one, whichever of them moves it there.
TEST(ThreeDInstanceTest, TheTransformationPointIsInTheInstancesOwnCoordinates)
{
    // In the case moved by both, the two moves add up to 500 + 1500 = 2000 along x, so a centre at
    // 2100 on the stage is 100 in the instance.
    struct Case
    {
        const char* name;
        SCOORD tx, ty;      // the own matrix's move
        float mx, my;       // the 3D matrix's move
        SPOINT3D centre;    // on the stage
        SPOINT3D expected;  // in the instance
    } cases[] = {
        {"moved by its own matrix", 2000, 3000, 0, 0, {2000, 3000, 0}, {0, 0, 0}},
        {"moved by its 3D matrix", 0, 0, 2000, 3000, {2000, 3000, 0}, {0, 0, 0}},
        {"moved by both", 500, 0, 1500, 3000, {2100, 3000, 0}, {100, 0, 0}},
        {"not moved", 0, 0, 0, 0, {40, -60, 20}, {40, -60, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicSymbol symbol(false);
        MATRIX own{fixed1, 0, 0, fixed1, c.tx, c.ty};
        symbol.SetMatrix(&own);
        Matrix3D m;
        m.move(c.mx, c.my, 0.0f);
        symbol.SetMatrix3DImpl(m, false);
        symbol.SetCenter3D(c.centre, false);
        SPOINT3D point;
        symbol.GetXformCenter3D(point);
        EXPECT_EQ(point.x, c.expected.x);
        EXPECT_EQ(point.y, c.expected.y);
        EXPECT_EQ(point.z, c.expected.z);
        // Setting it back puts the 3D centre where it was.
        symbol.SetXformCenter3D(&point);
        SPOINT3D centre;
        symbol.GetCenter3D(centre, false);
        EXPECT_EQ(centre.x, c.centre.x);
        EXPECT_EQ(centre.y, c.centre.y);
        EXPECT_EQ(centre.z, c.centre.z);
    }
}

// Counts the messages heard and ignores what they carry.
struct BoundsMessages : orrin::messaging::Listener<const ksadocmodel::messaging::ViewDraw3DBoundMessage&>
{
    void ListenToMessage(const ksadocmodel::messaging::ViewDraw3DBoundMessage&) override { ++heard; }
    int heard = 0;
};

TEST(ThreeDInstanceTest, UndoOfTheSameStateMarksNothing)
{
    CPicSymbol symbol(false);
    BoundsMessages messages;
    messages.ListenTo(ksadocmodel::messaging::GetViewDraw3DBoundMessageBroadcaster());
    // The item is applied without naming an owner, so it refers back to the symbol it was saved
    // from; the symbol must outlive it.
    ThreeDInstanceUndoItem item;
    symbol.SaveUndoForThreeDInstance(item);
    item.ApplyThreeDInstanceUndoItem();
    EXPECT_EQ(messages.heard, 0);

    // An owner with a 3D matrix is announced even when nothing changed.
    Matrix3D m;
    m.rotateAxis(0, 0.3f);
    symbol.SetMatrix3DImpl(m, false);
    ThreeDInstanceUndoItem same;
    symbol.SaveUndoForThreeDInstance(same);
    same.ApplyThreeDInstanceUndoItem();
    // The count of 1 comes from applying the item alone, so setting the matrix above sent no
    // message.
    EXPECT_EQ(messages.heard, 1);
    // Restoring the identity gives the owner its changed mark.
    symbol.SetChanged(0);
    item.ApplyThreeDInstanceUndoItem();
    EXPECT_TRUE(symbol.GetMatrix3DImpl().isIdentity());
    EXPECT_EQ(symbol.GetChanged(), 1u);
}

} // namespace
