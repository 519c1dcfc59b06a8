// The shape tween in the document folder: written through the format
// library's writer, read back through its reader into the tween reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Geometry/Curve.h"
#include "Geometry/tests/ShapeXKSCollector.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/MorphShapeXKS.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/tests/XKSMorphEventReader.h"
#include "XKS/XKSReaderInterface.h"
#include "XKS/XKSWriterHandler.h"
#include "wadrel/WadrelEventIO.h"

namespace morphxkstest {

namespace {

using xkstest::TweenCollector;

// Turns a tween into a complete piece of XML text for the parser. The blend is passed in beside
// the tween, so the caller sets blendType to the same number if it means to compare the two tweens
// afterwards.
std::string WriteElement(const CPicMorphShape& t, int blend)
{
    void* w = wadrel::events::NewXmlWriter();
    std::string text;
    {
        wadr::ZXKSWriterHandler writer(nullptr, w);
        writer.startProperty(wadr::CXKSPropertyType(77));
        EXPECT_TRUE(t.WriteXKS(&writer, blend, nullptr));
        writer.endProperty(wadr::CXKSPropertyType(77));
        // Read only after endProperty has closed the enclosing element, so that the text can be
        // parsed by itself. It goes into a string declared outside the block, which outlives the
        // writer handler.
        text = wadrel::events::XmlWriterText(w);
    }
    return text;
}

// Builds a tween with a closed outline of four curves, an open segment of one curve and a single
// hint. With `moved` false both matrices keep what the constructor gave them, so the two calls
// cover a tween with and without matrices set.
std::unique_ptr<CPicMorphShape> Sample(bool moved)
{
    auto t = std::make_unique<CPicMorphShape>();
    auto* s = new CMorphSegment;
    const SPOINT pts[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (int i = 0; i < 4; ++i) {
        CURVE a, b;
        // The remainder closes the outline: for i = 3 the curve runs from (0, 100) back to (0, 0).
        const SPOINT p = pts[i], q = pts[(i + 1) % 4];
        // The end outline differs from the start in both coordinates, (100, 0) becoming (193, 3),
        // so start and end points swapped on the way would show.
        const SPOINT p2{p.x * 2 - 7, p.y + 3}, q2{q.x * 2 - 7, q.y + 3};
        CurveSetLine(&p, &q, &a);
        CurveSetLine(&p2, &q2, &b);
        // The third pair, from (100, 100) to (0, 100), is straight at the start and curved at the
        // end; a reader that took one isLine for both sides could not be told from a right one
        // without such a pair.
        if (i == 2)
            b.isLine = 0, b.control = SPOINT{50, 300};
        s->AddCurve(&a, &b);
    }
    // Four different values, -1 among them, so that no two of the indexes can change places
    // unnoticed.
    s->lineIndexStart = 0;
    s->lineIndexEnd = 1;
    s->fillIndexStart = -1;
    s->fillIndexEnd = 2;
    t->segments.AddTail(s);
    // This segment keeps the constructor's indexes and uses one curve for both ends, so it does
    // not move during the tween.
    auto* open = new CMorphSegment;
    CURVE c;
    const SPOINT a{-40, 5}, b{60, -5};
    CurveSetLine(&a, &b, &c);
    open->AddCurve(&c, &c);
    t->segments.AddTail(open);
    auto* hint = new CMorphHintItem;
    // The hint lies on a corner of the outline at both ends: (100, 0) is pts[1], and 100 * 2 - 7 =
    // 193 with 0 + 3 = 3 is the same corner at the end.
    hint->startPoint = SPOINT{100, 0};
    hint->endPoint = SPOINT{193, 3};
    hint->tag = 5;
    t->hints.AddTail(hint);
    t->reservedB = 3;
    if (moved) {
        t->startMatrix = MATRIX{fixed1 * 2, 0, 0, fixed1, 400, -20};
        t->endMatrix = MATRIX{fixed1, 0x4000, -0x4000, fixed1, 0, 60};
    }
    return t;
}

// Takes the written tween first and the one read back second. A failed ASSERT leaves only this
// function, not the calling test.
void ExpectSame(const CPicMorphShape& a, const CPicMorphShape& b)
{
    EXPECT_EQ(b.reservedB, a.reservedB);
    EXPECT_EQ(b.blendType, a.blendType);
    EXPECT_TRUE(MatrixEqual(&a.startMatrix, &b.startMatrix));
    EXPECT_TRUE(MatrixEqual(&a.endMatrix, &b.endMatrix));
    ASSERT_EQ(b.segments.GetCount(), a.segments.GetCount());
    // GetNext returns the item and moves its position on, so the two lists advance together; their
    // counts are already known to be equal here.
    for (POSITION pa = a.segments.GetHeadPosition(), pb = b.segments.GetHeadPosition(); pa && pb;) {
        const auto* sa = static_cast<const CMorphSegment*>(a.segments.GetNext(pa));
        const auto* sb = static_cast<const CMorphSegment*>(b.segments.GetNext(pb));
        EXPECT_EQ(sb->lineIndexStart, sa->lineIndexStart);
        EXPECT_EQ(sb->lineIndexEnd, sa->lineIndexEnd);
        EXPECT_EQ(sb->fillIndexStart, sa->fillIndexStart);
        EXPECT_EQ(sb->fillIndexEnd, sa->fillIndexEnd);
        EXPECT_EQ(sb->originStart.x, sa->originStart.x);
        EXPECT_EQ(sb->originEnd.y, sa->originEnd.y);
        ASSERT_EQ(sb->curves.GetCount(), sa->curves.GetCount());
        for (POSITION ca = sa->curves.GetHeadPosition(), cb = sb->curves.GetHeadPosition(); ca && cb;) {
            const auto* x = static_cast<const CMorphCurve*>(sa->curves.GetNext(ca));
            const auto* y = static_cast<const CMorphCurve*>(sb->curves.GetNext(cb));
            EXPECT_EQ(y->controlStart.x, x->controlStart.x);
            EXPECT_EQ(y->controlStart.y, x->controlStart.y);
            EXPECT_EQ(y->anchorStart.x, x->anchorStart.x);
            EXPECT_EQ(y->controlEnd.y, x->controlEnd.y);
            EXPECT_EQ(y->anchorEnd.x, x->anchorEnd.x);
            EXPECT_EQ(y->anchorEnd.y, x->anchorEnd.y);
            EXPECT_EQ(y->isLine, x->isLine);
        }
    }
    ASSERT_EQ(b.hints.GetCount(), a.hints.GetCount());
    // GetHead needs a list that is not empty, which Sample ensures by adding one hint; the count
    // check above carries that over to the second tween.
    const auto* ha = static_cast<const CMorphHintItem*>(a.hints.GetHead());
    const auto* hb = static_cast<const CMorphHintItem*>(b.hints.GetHead());
    EXPECT_EQ(hb->startPoint.x, ha->startPoint.x);
    EXPECT_EQ(hb->endPoint.x, ha->endPoint.x);
    EXPECT_EQ(hb->endPoint.y, ha->endPoint.y);
    EXPECT_EQ(hb->tag, ha->tag);
}

class MorphXKS : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; both tests rely on the classes being set up,
    // and the writer on its handler being initialised.
    static void SetUpTestSuite()
    {
        ObjectStoreClassInit();
        ASSERT_EQ(wadr::ZXKSWriterHandler::initialize(), 0);
    }
};

} // namespace

TEST_F(MorphXKS, TweensRoundTripThroughTheFolder)
{
    for (bool moved : {false, true}) {
        for (int blend : {0, 1}) {
            SCOPED_TRACE(std::to_string(moved) + " " + std::to_string(blend));
            auto t = Sample(moved);
            // The field has to agree with the argument given to WriteElement, because ExpectSame
            // compares blendType with what was read from the text.
            t->blendType = static_cast<uint8_t>(blend);
            const std::string text = WriteElement(*t, blend);
            TweenCollector collector;
            // ParseXml answers nullptr on success, so anything else ends the test and prints the
            // text that was being read.
            ASSERT_EQ(wadrel::events::ParseXml(text.data(), text.size(), wadr::GetZXKS_READER_Interface(), &collector,
                                               "tween.xml"),
                      nullptr)
                << text;
            EXPECT_EQ(collector.refused, 0);
            ASSERT_NE(collector.tween, nullptr) << text;
            ExpectSame(*t, *collector.tween);
        }
    }
}

// Calls the reader directly, with no XML between. The result of StartMorphShape and
// StartMorphSegment does not tell refusal from acceptance: both answer false below although the
// tween and its segment are made, so the test judges them by what EndMorphShape returns.
TEST_F(MorphXKS, TheReaderRefusesWhatDoesNotBelong)
{
    CXKSMorphShapeReader r;
    const wadr::CXKFixedPointPoint p;
    // Nothing outside an element.
    EXPECT_FALSE(r.StartMorphSegment(p, p, -1, -1, -1, -1));
    EXPECT_FALSE(r.AddMorphCurves(p, p, p, p, true));
    EXPECT_FALSE(r.AddMorphHint(p, p, 0));
    EXPECT_EQ(r.EndMorphShape(), nullptr);
    // An unknown mapping reads as distributive; indexes below -1 as none.
    EXPECT_FALSE(r.StartMorphShape(0, 9));
    EXPECT_FALSE(r.StartProperty(99));
    EXPECT_TRUE(r.StartProperty(25));
    // Only the index below -1 is changed: -5 is stored as -1, while 2 and 7 are kept.
    EXPECT_FALSE(r.StartMorphSegment(p, p, -5, 2, -1, 7));
    EXPECT_TRUE(r.AddMorphCurves(p, p, p, p, false));
    EXPECT_FALSE(r.AddMorphHint(p, p, 1));   // not in the segment list
    EXPECT_TRUE(r.EndProperty(25));
    // The finished tween belongs to the caller from here on, hence the unique_ptr; the reader is
    // no longer active afterwards.
    std::unique_ptr<CPicMorphShape> t(r.EndMorphShape());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->blendType, 0);
    ASSERT_EQ(t->segments.GetCount(), 1);
    const auto* s = static_cast<const CMorphSegment*>(t->segments.GetHead());
    EXPECT_EQ(s->lineIndexStart, -1);
    EXPECT_EQ(s->lineIndexEnd, 2);
    EXPECT_EQ(s->fillIndexEnd, 7);
    EXPECT_EQ(s->curves.GetCount(), 1);
    EXPECT_FALSE(r.Active());
}

} // namespace morphxkstest
