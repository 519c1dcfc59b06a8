// Update records, bounds, transformation points, invalidation and the
// collection of update areas at the end of an edit.
#include <gtest/gtest.h>

#include <vector>

#include "TestDocument.h"

namespace bounds_tests {

// Checks how rectangles and frame ranges gather in the region, update and bounds records, and how
// an edit on a tree of probes becomes one update area. The record tests work on bare records. The
// fixture's tests mostly hang probes below the document's keyframe and run an empty edit first, so
// that what they look at comes from the later change. Invalidation takes an object's old area, the
// end of the edit adds its new one, and t.lastUpdate holds the sum. Rectangles are given as xmin,
// xmax, ymin, ymax, so Rect(50, 50, 60, 60) is the point (50, 60).
SRECT Rect(int xmin, int xmax, int ymin, int ymax)
{
    return SRECT{xmin, xmax, ymin, ymax};
}

SRECT EmptyRect()
{
    SRECT r;
    RectSetEmpty(&r);
    return r;
}

bool SameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

TEST(RecordsTest, RegionUnitesNormalisedRectangles)
{
    CPicRegion region;
    EXPECT_TRUE(region.IsEmpty());
    // The cast picks the rectangle overload; a bare nullptr would fit the region overload just as
    // well and not compile.
    region.Add(static_cast<const SRECT*>(nullptr));
    EXPECT_TRUE(region.IsEmpty());
    const SRECT r = Rect(0, 10, 0, 10);
    region.Add(&r);
    CPicRegion swapped;
    // Put in order this is 20 to 50 by 30 to 40, and joined with 0 to 10 by 0 to 10 it gives the 0
    // to 50 by 0 to 40 expected below. Without the ordering, 20 would end up as the right edge.
    const SRECT s = Rect(50, 20, 40, 30);  // bounds in the wrong order
    swapped.Add(&s);
    region.Add(&swapped);
    EXPECT_TRUE(SameRect(region.GetBounds(), Rect(0, 50, 0, 40)));
    region.Clear();
    EXPECT_TRUE(region.IsEmpty());
}

TEST(RecordsTest, UpdateRanges)
{
    CPicUpdate u;
    const SRECT empty = EmptyRect();
    u.Add(&empty, 3, 5);
    EXPECT_TRUE(u.IsRangeEmpty());  // an empty rectangle adds nothing at all

    const SRECT r = Rect(0, 10, 0, 10);
    u.Add(&r, 3, 5);
    EXPECT_FALSE(u.IsRangeEmpty());
    EXPECT_EQ(u.GetFirstFrame(), 3);
    EXPECT_EQ(u.GetLastFrame(), 5);
    // Joining 1 to 4 with 3 to 5 moves the first frame down to 1 and must not pull the last one
    // back from 5 to 4.
    u.AddRange(1, 4);
    EXPECT_EQ(u.GetFirstFrame(), 1);
    EXPECT_EQ(u.GetLastFrame(), 5);
    u.Add(&r);  // a plain rectangle covers the whole timeline
    EXPECT_EQ(u.GetFirstFrame(), 0);
    EXPECT_EQ(u.GetLastFrame(), kLastFrame);

    u.Clear();
    EXPECT_TRUE(u.IsRangeEmpty());
    EXPECT_TRUE(u.IsEmpty());
    EXPECT_EQ(u.GetFlags(), 0);
}

// Flags travel even when a record carries neither area nor frames. Leaving early on the empty
// range would lose them.
TEST(RecordsTest, UpdateWithEmptyRangeStillPassesItsFlags)
{
    CPicUpdate source;
    source.AddFlags(0x0104);
    CPicUpdate target;
    target.Add(&source);
    EXPECT_EQ(target.GetFlags(), 0x0104);
    EXPECT_TRUE(target.IsRangeEmpty());
    EXPECT_TRUE(target.IsEmpty());
}

// One row of the clipping table. The covered frames are compared only where `added` is true, so
// the zeros in the other rows are fillers.
struct BoundsAddCase
{
    const char* label;
    SRECT rect;
    int first, last;
    bool skipEmpty;
    bool added;
    int coveredFirst, coveredLast;
};

TEST(RecordsTest, BoundsAddClipsToTheWindow)
{
    const BoundsAddCase cases[] = {
        {"inside", Rect(0, 10, 0, 10), 3, 6, false, true, 3, 6},
        {"clipped", Rect(0, 10, 0, 10), 0, 20, false, true, 2, 8},
        {"wholly after", Rect(0, 10, 0, 10), 9, 12, false, false, 0, 0},
        {"wholly before", Rect(0, 10, 0, 10), 0, 1, false, false, 0, 0},
        {"empty rect", EmptyRect(), 3, 6, false, false, 0, 0},
        {"point with skip-empty", Rect(5, 5, 5, 5), 3, 6, true, false, 0, 0},
        {"point", Rect(5, 5, 5, 5), 3, 6, false, true, 3, 6},
    };
    for (const BoundsAddCase& c : cases) {
        SCOPED_TRACE(c.label);
        CPicBounds b;
        // With the window at 2 to 8, frames 0 to 20 are cut to 2 to 8, while 9 to 12 and 0 to 1
        // miss it and leave the record empty. A point has no size but still counts as an area
        // unless m_skipEmpty is set, unlike the rectangle that RectSetEmpty makes.
        b.m_windowFirst = 2;
        b.m_windowLast = 8;
        b.m_skipEmpty = c.skipEmpty;
        b.Add(&c.rect, c.first, c.last);
        EXPECT_EQ(!b.IsEmpty(), c.added);
        if (c.added) {
            EXPECT_EQ(b.m_firstFrame, c.coveredFirst);
            EXPECT_EQ(b.m_lastFrame, c.coveredLast);
        }
    }
}

TEST(RecordsTest, BoundsGrowAndOffset)
{
    CPicBounds b;
    const SRECT r = Rect(0, 10, 0, 10);
    b.Add(&r, 4, 5);
    const SRECT s = Rect(-5, 0, 20, 30);
    // The covered frames are one unbroken range: 4 to 5 joined with 1 to 2 gives 1 to 5, frame 3
    // included although neither call named it.
    b.Add(&s, 1, 2);
    EXPECT_EQ(b.m_firstFrame, 1);
    EXPECT_EQ(b.m_lastFrame, 5);
    EXPECT_TRUE(SameRect(b.m_rect, Rect(-5, 10, 0, 30)));
    // The window moves along with the covered frames, so later additions are clipped in the same
    // shifted numbering.
    b.OffsetFrame(10);
    EXPECT_EQ(b.m_firstFrame, 11);
    EXPECT_EQ(b.m_windowFirst, -kLastFrame + 10);
    b.SetEmpty();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(b.m_includeCenters);
    EXPECT_EQ(b.m_windowLast, kLastFrame);
}

class InvalidateTest : public ::testing::Test
{
protected:
    // The parent owns the probe from here on. The returned pointer is for looking and changing
    // only, unless a test orphans the probe first.
    Probe* AddProbe(CPicObj* parent, SRECT rect)
    {
        auto* p = new Probe("p", nullptr, false);
        p->m_ownRect = rect;
        parent->AddChild(p);
        return p;
    }
    TestDocument t;
};

TEST_F(InvalidateTest, BoundsAreComputedOnceAndGrownOnCollection)
{
    Probe* p = AddProbe(t.keyframe, Rect(100, 200, 300, 400));
    t.Begin();
    t.End();
    p->m_boundsCalls = 0;

    t.Begin();
    p->Invalidate(CPicObj::kInvalidateSelf);
    p->Invalidate(CPicObj::kInvalidateSelf);
    // The second call finds the object already marked and measures nothing. The old area has to be
    // taken before the change, so one measurement at the first call is enough.
    EXPECT_EQ(p->m_boundsCalls, 1);
    t.End();
    // The old area (at invalidation) and the new one (at collection), the
    // latter grown by 6 twips.
    EXPECT_TRUE(SameRect(t.lastUpdate.GetBounds(), Rect(94, 206, 294, 406)));
    // Collection also clears the marks on the object and its parent, so that the next edit starts
    // afresh and measures again.
    EXPECT_EQ(p->GetStateBits() & (CPicObj::kSelfChanged | CPicObj::kChildrenChanged), 0);
    EXPECT_EQ(t.keyframe->GetStateBits() & CPicObj::kChildrenChanged, 0);
}

TEST_F(InvalidateTest, PointAreasAreNotGrown)
{
    struct Case
    {
        const char* label;
        SRECT rect;
        SRECT collected;
    };
    // Only an area without width and without height stays as it is. The second row has no width
    // but is 30 high, so it grows by 6 on all four sides: x from 50 to 44 and 56, y from 60 and 90
    // to 54 and 96.
    const Case cases[] = {
        {"point", Rect(50, 50, 60, 60), Rect(50, 50, 60, 60)},
        {"zero width", Rect(50, 50, 60, 90), Rect(44, 56, 54, 96)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Probe p("p", nullptr, false);
        p.m_ownRect = c.rect;
        p.Invalidate(CPicObj::kInvalidateAdded);
        CPicUpdate u;
        // Called directly on a probe outside any tree, so the record holds the area of this one
        // object.
        p.CalcUpdate(&u);
        EXPECT_TRUE(SameRect(u.GetBounds(), c.collected));
    }
}

TEST_F(InvalidateTest, CollectionSwitchOffComputesNoBounds)
{
    Probe* p = AddProbe(t.keyframe, Rect(0, 10, 0, 10));
    t.Begin();
    t.End();
    p->m_boundsCalls = 0;
    t.doc.SetCollectUpdates(false);
    p->Invalidate(CPicObj::kInvalidateSelf);
    EXPECT_EQ(p->m_boundsCalls, 0);
    t.doc.SetCollectUpdates(true);
}

TEST_F(InvalidateTest, ResolveReachesTheMarkedPathOnly)
{
    Probe* mid = AddProbe(t.keyframe, EmptyRect());
    Probe* deep = AddProbe(mid, Rect(0, 1, 0, 1));
    Probe* other = AddProbe(t.keyframe, EmptyRect());
    t.Begin();
    t.End();

    // From the changed object up to the page. Each of them must carry the mark, while the sibling
    // `other` stays unmarked.
    const std::vector<const CPicObj*> path{deep, mid, t.keyframe, t.layer, t.page};
    deep->Invalidate(CPicObj::kInvalidateSelf);
    for (const CPicObj* o : path)
        EXPECT_TRUE(o->GetResolveBits() & CPicObj::kNeedsResolve);
    EXPECT_FALSE(other->GetResolveBits() & CPicObj::kNeedsResolve);
    t.page->Resolve();
    for (const CPicObj* o : path)
        EXPECT_FALSE(o->GetResolveBits() & CPicObj::kNeedsResolve);
}

TEST_F(InvalidateTest, CollectionBroadcastsEachChangedObjectsRecord)
{
    Probe* p = AddProbe(t.keyframe, Rect(0, 10, 0, 10));
    t.Begin();
    t.End();
    struct Recorder : orrin::messaging::Listener<const CPicObj::ObjectInvalidateMessage&>
    {
        void ListenToMessage(const CPicObj::ObjectInvalidateMessage& m) override
        {
            // Object and flags are copied while the message is delivered, so the checks after the
            // edit do not depend on the update record still existing.
            objects.push_back(m.object);
            flags.push_back(m.update->GetFlags());
        }
        std::vector<CPicObj*> objects;
        std::vector<int> flags;
    } recorder;
    recorder.ListenTo(p->GetInvalidateBroadcaster());
    t.Begin();
    EXPECT_EQ(p->InvalidateFlag(0x40), 0x40);
    t.End();
    EXPECT_EQ(recorder.objects, std::vector<CPicObj*>{p});
    EXPECT_EQ(recorder.flags, std::vector<int>{0x40});
    EXPECT_EQ(t.lastUpdate.GetFlags(), 0x40);
}

TEST_F(InvalidateTest, RemovedChildLeavesItsAreaWithTheParent)
{
    Probe* p = AddProbe(t.keyframe, Rect(1000, 1100, 0, 100));
    t.Begin();
    t.End();
    t.Begin();
    p->Orphan();
    t.End();
    // The probe is out of the tree when the edit ends, so its area must have been kept on the way
    // out. It is grown like any other: 1000 to 1100 becomes 994 to 1106, and 0 to 100 becomes -6
    // to 106.
    EXPECT_TRUE(SameRect(t.lastUpdate.GetBounds(), Rect(994, 1106, -6, 106)));
    EXPECT_EQ(p->GetStateBits() & CPicObj::kUndoSaved, 0);
    // No parent owns the orphaned probe any more, so the test frees it.
    delete p;
}

TEST_F(InvalidateTest, SelectedGroupRedrawsWholeWhenAChildChanges)
{
    Probe* group = AddProbe(t.keyframe, EmptyRect());
    Probe* member = AddProbe(group, Rect(0, 10, 0, 10));
    group->Select(true, true);
    t.Begin();
    t.End();
    group->m_boundsCalls = 0;
    member->Invalidate(CPicObj::kInvalidateSelf);
    EXPECT_EQ(group->m_boundsCalls, 1);  // the group invalidated itself
    EXPECT_TRUE(group->GetStateBits() & CPicObj::kSelfChanged);

    Probe* plain = AddProbe(t.keyframe, EmptyRect());
    Probe* inner = AddProbe(plain, Rect(0, 10, 0, 10));
    t.Begin();
    t.End();
    plain->m_boundsCalls = 0;
    inner->Invalidate(CPicObj::kInvalidateSelf);
    EXPECT_EQ(plain->m_boundsCalls, 0);  // not selected: only told of its children
    EXPECT_TRUE(plain->GetStateBits() & CPicObj::kChildrenChanged);
    EXPECT_FALSE(plain->GetStateBits() & CPicObj::kSelfChanged);
}

TEST_F(InvalidateTest, TransformationPoint)
{
    Probe* p = AddProbe(t.keyframe, Rect(0, 100, 0, 40));
    t.Begin();
    t.End();
    SPOINT c;
    p->GetCenter(&c);
    EXPECT_EQ(c, (SPOINT{50, 20}));  // unset: the centre of the bounds

    t.Begin();
    p->ResetCenter();  // already unset: nothing recorded
    EXPECT_TRUE(CUndoTransaction::theUndo->IsEmpty());
    const SPOINT set{10, 10};
    p->SetCenter(&set);
    EXPECT_FALSE(CUndoTransaction::theUndo->IsEmpty());
    t.End();
    p->GetCenter(&c);
    EXPECT_EQ(c, set);

    // A set point counts in the bounds unless left out.
    CPicBounds with;
    p->m_ownRect = Rect(20, 30, 20, 30);
    // The second argument leaves the point out when true. Here it counts, so (10, 10) stretches
    // the box of 20 to 30 down to 10 on both axes.
    p->GetBounds(&with, false, true);
    EXPECT_TRUE(SameRect(with.m_rect, Rect(10, 30, 10, 30)));
    CPicBounds without;
    p->GetBounds(&without, true, true);
    EXPECT_TRUE(SameRect(without.m_rect, Rect(20, 30, 20, 30)));

    MATRIX move;
    MatrixIdentity(&move);
    move.tx = 5;
    move.ty = -5;
    // The stored point moves with the object: (10 + 5, 10 - 5) is (15, 5).
    p->Transform(&move);
    EXPECT_EQ(p->GetStoredCenter(), (SPOINT{15, 5}));
    // The Transform was made outside Begin and End, so this single step takes back the edit that
    // set the point, and the point is unset again.
    t.Undo();
    EXPECT_FALSE(p->HasCenter());
}

// A probe that lives on a span of frames and whose box tells which one it is: first frame 3 puts
// it at x 300 to 310. NextChange gives a fixed answer whatever frame is asked.
class FrameProbe : public Probe
{
public:
    FrameProbe(int first, int last, int next) : Probe("f", nullptr, false), m_next(next)
    {
        m_ownRect = Rect(first * 100, first * 100 + 10, 0, 10);
        m_firstFrame = first;
        m_lastFrame = last;
    }
    int NextChange(int frame) override { return m_next; }

private:
    int m_next;
};

TEST(FrameTest, FrameBoundsAndChanges)
{
    Probe root("root", nullptr, false);
    root.AddChild(new FrameProbe(0, 2, 3));
    root.AddChild(new FrameProbe(3, 5, 6));
    SRECT r;
    // Asking for kLastFrame measures all frames together, so both boxes count. A single frame
    // takes only the child whose span holds it, and frame 9 lies past both spans.
    root.GetFrame(&r, kLastFrame);
    EXPECT_TRUE(SameRect(r, Rect(0, 310, 0, 10)));
    root.GetFrame(&r, 3);
    EXPECT_TRUE(SameRect(r, Rect(300, 310, 0, 10)));
    root.GetFrame(&r, 9);
    EXPECT_TRUE(RectIsEmpty(&r));

    // The earliest answer among the children wins, 3 before 6. Frames 0 and 2 are therefore equal,
    // while 0 and 3 have a change between them.
    EXPECT_EQ(root.NextChange(0), 3);
    EXPECT_TRUE(root.FrameEqual(0, 2));
    EXPECT_FALSE(root.FrameEqual(0, 3));
    EXPECT_EQ(root.NextChange(2), 3);  // at most frame + 1: the first answer
    Probe lone("lone", nullptr, false);
    EXPECT_EQ(lone.NextChange(0), kLastFrame);
    EXPECT_EQ(lone.CalcLocalFrameNum(7), 7);
}

} // namespace bounds_tests
