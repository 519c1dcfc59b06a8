// The extents of the objects an iterator yields.
#include "ObjectStore/PicShapeIter.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestDocument.h"

namespace pic_shape_iter_tests {

// Walks a list of objects and counts its restarts.
class VectorIter : public CPicShapeIter
{
public:
    // The list holds plain pointers that the iterator never deletes, so the objects must outlive
    // it.
    explicit VectorIter(std::vector<CPicObj*> objects) : m_objects(std::move(objects)) {}
    void Reset() override
    {
        ++resets;
        m_next = 0;
    }
    // Past the end it keeps answering null until Reset puts the walk back at the first object.
    CPicObj* Next() override { return m_next < m_objects.size() ? m_objects[m_next++] : nullptr; }

    int resets = 0;

private:
    std::vector<CPicObj*> m_objects;
    size_t m_next = 0;
};

// Takes both minima before both maxima, unlike the member order of a braced SRECT, which is xmin,
// xmax, ymin, ymax.
SRECT Rect(SCOORD xmin, SCOORD ymin, SCOORD xmax, SCOORD ymax)
{
    SRECT r;
    RectSet(xmin, ymin, xmax, ymax, &r);
    return r;
}

TEST(PicShapeIterTest, ExtentsUniteEveryObjectAndTheirCentres)
{
    Probe a("a", nullptr, false), b("b", nullptr, false), centreOnly("c", nullptr, false);
    a.m_ownRect = Rect(0, 0, 100, 50);
    b.m_ownRect = Rect(-20, 10, 40, 300);
    const SPOINT centre{500, -70};
    // The two boxes unite to x -20 to 100 and y 0 to 300. This object has only a centre, which
    // pushes xmax out to 500 and ymin down to -70.
    centreOnly.SetCenter(&centre);

    VectorIter iter({&a, &b, &centreOnly});
    // A walk already under way is started again.
    ASSERT_EQ(iter.Next(), &a);
    SRECT extents;
    iter.GetExtents(&extents);
    EXPECT_EQ(extents.xmin, -20);
    EXPECT_EQ(extents.ymin, -70);
    EXPECT_EQ(extents.xmax, 500);
    EXPECT_EQ(extents.ymax, 300);
    EXPECT_EQ(a.m_boundsCalls, 1);
    EXPECT_EQ(b.m_boundsCalls, 1);
    // ... and left at its start.
    EXPECT_EQ(iter.resets, 2);
    EXPECT_EQ(iter.Next(), &a);
}

TEST(PicShapeIterTest, NothingToWalkGivesAnEmptyRectangle)
{
    Probe empty("e", nullptr, false);
    // Covers an empty list and a list whose one object has neither bounds nor a centre.
    for (const std::vector<CPicObj*>& objects : {std::vector<CPicObj*>{}, std::vector<CPicObj*>{&empty}}) {
        SCOPED_TRACE(objects.size());
        VectorIter iter(objects);
        // Starts non-empty, so the call has to overwrite the rectangle even when it finds nothing
        // to unite.
        SRECT extents = Rect(1, 2, 3, 4);
        iter.GetExtents(&extents);
        EXPECT_TRUE(RectIsEmpty(&extents));
    }
}

} // namespace pic_shape_iter_tests
