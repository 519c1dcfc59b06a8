// The parts every stage element writes into the document folder: its matrix
// and its transformation point.
#include "ObjectStore/PicObj.h"

#include "XKSRecorder.h"

#include <gtest/gtest.h>

namespace pic_obj_xks_tests {

using xkstest::Trace;
using xkstest::XKSRecorder;

// A stage object with a matrix of its own, for the matrix and point parts.
class XKSPlaced : public CPicObj
{
public:
    XKSPlaced() : CPicObj(false) {}
    // Hands out the placement field, so a test positions the object by assigning that field before
    // it calls a writer.
    int GetMatrix(MATRIX* m) override
    {
        *m = placement;
        return 0;
    }
    MATRIX placement{fixed1, 0, 0, fixed1, 0, 0};
};

TEST(PicObjXKSTest, MatrixPartIsLeftOutForTheIdentity)
{
    XKSPlaced object;
    XKSRecorder rec;
    EXPECT_EQ(object.WriteXKSMatrix(&rec), nullptr);
    EXPECT_TRUE(rec.calls.empty());

    // The first four entries are written as fractions of fixed1, the last two in pixels of 20
    // twips: -30 / 20 = -1.5 and 4010 / 20 = 200.5.
    object.placement = MATRIX{fixed1 / 2, fixed1 / 4, -fixed1, 3 * fixed1, -30, 4010};
    EXPECT_EQ(object.WriteXKSMatrix(&rec), nullptr);
    EXPECT_EQ(rec.calls, (Trace{"startProperty 21", "addMatrix 0.5 0.25 -1 3 -1.5 200.5", "endProperty 21"}));
}

TEST(PicObjXKSTest, TransformationPointIsWrittenInTheElementSpaceInPixels)
{
    struct Case {
        const char* what;
        MATRIX m;
        SPOINT center;
        const char* point;
    };
    // The centre is given in the parent's space and is taken back through the inverse matrix. The
    // quarter turn maps (x, y) to (-y, x), so (40, 200) comes from (200, -40) twips, which is 10
    // and -2 pixels.
    const Case cases[] = {
        {"identity", {fixed1, 0, 0, fixed1, 0, 0}, {301, -41}, "addPoint 15.05 -2.05"},
        // (301 - 100) / 2 = 100.5 rounds away from zero to 101 twips.
        {"scale and offset", {2 * fixed1, 0, 0, 2 * fixed1, 100, 0}, {301, -41}, "addPoint 5.05 -1.05"},
        {"quarter turn", {0, fixed1, -fixed1, 0, 0, 0}, {40, 200}, "addPoint 10 -2"},
        {"singular: the point itself", {0, 0, 0, 0, 500, 500}, {301, -41}, "addPoint 15.05 -2.05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XKSPlaced object;
        object.placement = c.m;
        XKSRecorder rec;
        EXPECT_EQ(object.WriteXKSTransformationPoint(&rec), nullptr);
        EXPECT_TRUE(rec.calls.empty()) << "nothing while the point is unset";
        object.SetCenter(&c.center);
        EXPECT_EQ(object.WriteXKSTransformationPoint(&rec), nullptr);
        EXPECT_EQ(rec.calls, (Trace{"startProperty 43", c.point, "endProperty 43"}));
    }
}

TEST(PicObjXKSTest, PartsAnswerTheLastRecord)
{
    XKSPlaced object;
    // One pixel of offset makes the matrix differ from the identity; otherwise nothing would be
    // written and addMatrix could not fail.
    object.placement.tx = 20;
    XKSRecorder rec;
    rec.failOn = "addMatrix";
    rec.error.m_severity = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(object.WriteXKSMatrix(&rec), &rec.error);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "XKS Writer - Non-Fatal Error - boom\n\n");
    // Three calls mean that endProperty still goes out after addMatrix has failed, so the property
    // is not left open.
    EXPECT_EQ(rec.calls.size(), 3u);
}

} // namespace pic_obj_xks_tests
