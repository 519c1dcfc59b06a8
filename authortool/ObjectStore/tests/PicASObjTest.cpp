// Script-backed stage objects: the box and its limits, the box-relative
// matrix, resizing, undo, the binary record, export comparison, the
// placeholder drawing, the collecting walk and the host object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "AppFramework/SketchDocPlayers.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "Utility/Colors.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageViewMatrix.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "RecordBytes.h"
#include "Renderer/Draw.h"
#include "TestDocument.h"

namespace picasobjtest {

using recordtest::Bytes;
using recordtest::Load;
using recordtest::Store;

// The tests hand Init the addresses of these strings, and a kind is told by the address, not by
// the text. kType and kOtherType therefore hold the same text yet stand for two kinds. They live
// at namespace scope so that their addresses stay good for as long as an object of the tests
// exists.
const CString kType(u"Kind");
const CString kOtherType(u"Kind");
const CString kStage(u"pkg.Stage");
const CString kRuntime(u"pkg.Runtime");
const CString kPreview(u"pkg.Preview");
// Both paths go to Init with the count 2. A kind without libraries is made with a null pointer and
// the count 0 instead.
const CString kPaths[] = {CString(u"lib/a.swc"), CString(u"lib/b.swc")};

// Takes the edges in SRECT's own member order, both x values before both y values: Box(100, 300,
// 50, 250) has its corner at (100, 50) and is 200 by 200. The order of the edges is not checked,
// which lets a test build an inside-out box on purpose.
SRECT Box(int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    return SRECT{x0, x1, y0, y1};
}

// Compares the four edges exactly. Two empty rectangles at different places count as different, so
// a test that expects an emptied box also fixes its corner at the origin.
bool SameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// Writes the edges as "100..300 x 50..250" for the failure messages.
std::string Text(const SRECT& r)
{
    return std::to_string(r.xmin) + ".." + std::to_string(r.xmax) + " x " + std::to_string(r.ymin) + ".." +
           std::to_string(r.ymax);
}

// Records the paths drawn.
class PathDraw : public CDraw
{
public:
    // Stands in for the real output: each path is measured twice, once in its own coordinates and
    // once under the drawing's matrix as it is at the moment of the call. Nothing reaches a
    // surface.
    void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill) override
    {
        SRECT r;
        PathBounds(path, &r);
        SRECT placed;
        // The matrix has to be applied here, because the caller may set another one for the next
        // path or put the old one back after drawing.
        MatrixTransformRect(&viewMatrix, &r, &placed);
        // A missing line style is recorded as colour 0, so a test that expects opaque black also
        // shows that a line style was given.
        paths.push_back({r, placed, path->nPoints, line ? line->fill.color.all : 0u, fill != nullptr});
    }
    // Holds plain values rather than the path and style pointers, so that the tests can read a
    // record without the path outliving the call that drew it.
    struct Drawn
    {
        // In the path's own coordinates, before any matrix.
        SRECT bounds;
        SRECT placed;   // under the drawing's matrix
        int32_t points;
        uint32_t colour;
        bool filled;
    };
    std::vector<Drawn> paths;
};

// Gives each test a document of its own, since the framework builds a new fixture for every test.
// The classes' registration is shared by the tests of a suite, and the host tests further down
// derive from this fixture.
class PicASObjTest : public ::testing::Test
{
protected:
    // Runs before the first test of a suite, so that the classes are registered before objects are
    // made by class or read from an archive. The derived fixture inherits it, which makes it run
    // once for each of the two suites.
    static void SetUpTestSuite() { ObjectStoreClassInit(); }

    // An object of the test kind on the keyframe.
    CPicASObj* Place(const SRECT& box, const CString& data = CString(u"state"))
    {
        // Made on the heap because the keyframe takes it as a child. A test that deletes its
        // object detaches it with Orphan first.
        auto* object = new CPicASObj(&box, data, false);
        // The kind is set before the object joins the keyframe. Some tests call Init a second time
        // to change the kind of an object already placed.
        object->Init(&kType, &kStage, &kRuntime, &kPreview, kPaths, 2);
        t.keyframe->AddChild(object);
        return object;
    }

    // A member of the base fixture, so it is destroyed after the members of a derived one. In the
    // host tests the player therefore goes first, while the document and its objects still exist.
    TestDocument t;
};

// The limit holds for the length of a side, not for a coordinate, and 0x50000 (327680 twips)
// itself is still allowed. The third case runs from -5 to 327676: both ends lie within 327680, but
// the height is 327681, so the box is refused. One side too long empties the whole box, not just
// that side.
TEST_F(PicASObjTest, TheBoxIsKeptUpToItsLimitAndEmptiedBeyond)
{
    struct Case
    {
        const char* name;
        SRECT box;
        // False where the constructor is expected to put the empty box at the origin in place of
        // the one given.
        bool kept;
    } cases[] = {
        {"at the limit", Box(0, 0x50000, 0, 100), true},
        {"one twip wider", Box(0, 0x50001, 0, 100), false},
        {"one twip higher", Box(10, 20, -5, 0x50000 - 4), false},
        {"offset, in range", Box(-500, 700, 100, 200), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box passes through the constructor here. A record's box is held to its limits
        // separately and falls back to a square rather than to an empty box.
        CPicASObj object(&c.box, CString(), false);
        EXPECT_TRUE(SameRect(object.GetBox(), c.kept ? c.box : Box(0, 0, 0, 0))) << Text(object.GetBox());
    }
    // A null box is allowed and gives the empty one, while the data is kept as given.
    CPicASObj none(nullptr, CString(u"x"), false);
    EXPECT_TRUE(SameRect(none.GetBox(), Box(0, 0, 0, 0)));
    EXPECT_EQ(none.GetData(), CString(u"x"));
    EXPECT_EQ(none.GetCapabilities(), 0x0F);
    EXPECT_TRUE(none.IsPicASObj());
    // The cast matters: the initiator is a base part of the object, whose address may differ from
    // that of the object itself.
    EXPECT_EQ(none.GetConnectionInitiator(), static_cast<ConnectionInitiator*>(&none));
    // Dynamic creation gives the default object.
    CObject* made = RUNTIME_CLASS(CPicASObj)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CPicObj)));
    // CreateObject hands the new object to its caller, and no parent holds this one.
    delete made;
}

// The outside matrix places the box as if its corner lay at the origin, while the stored one is
// applied to the box where it is. The two differ by the corner taken through the linear part:
// stored translation = outside translation - linear part of (100, 50). Here 1100 - 100 = 1000 and
// 2050 - 50 = 2000.
TEST_F(PicASObjTest, TheMatrixIsKeptRelativeToTheBox)
{
    CPicASObj* object = Place(Box(100, 300, 50, 250));
    MATRIX stored{fixed1, 0, 0, fixed1, 1000, 2000};
    // SetMatrix takes the outside view; the stored one is box-relative.
    MATRIX outside{fixed1, 0, 0, fixed1, 1100, 2050};
    object->SetMatrix(&outside);
    EXPECT_EQ(object->GetStoredMatrix().tx, stored.tx);
    EXPECT_EQ(object->GetStoredMatrix().ty, stored.ty);
    MATRIX m;
    // GetMatrix adds the corner back, so what SetMatrix was given comes out again.
    object->GetMatrix(&m);
    EXPECT_EQ(m.tx, 1100);
    EXPECT_EQ(m.ty, 2050);
    for (bool fullExtent : {false, true}) {
        CPicBounds bounds;
        bounds.m_includeCenters = fullExtent;
        // The bounds are the box under the stored matrix: 100..300 moved by 1000 and 50..250 moved
        // by 2000. Including the centres makes no difference for this object.
        object->GetBounds(&bounds, false, true);
        EXPECT_TRUE(SameRect(bounds.m_rect, Box(1100, 1300, 2050, 2250))) << Text(bounds.m_rect);
    }
    CPicBounds raw;
    // The raw bounds are the box alone, untouched by the matrix set above.
    object->GetRawBounds(&raw);
    EXPECT_TRUE(SameRect(raw.m_rect, Box(100, 300, 50, 250)));
    // A scaled matrix moves the corner through its linear part.
    MATRIX doubled{2 * fixed1, 0, 0, fixed1, 0, 0};
    // With the x scale doubled the corner's 100 counts as 200, so the stored translation is 0 -
    // 200 = -200, and reading it back gives -200 + 200 = 0. Subtracting the bare corner would
    // leave the object 100 twips off.
    object->SetMatrix(&doubled);
    EXPECT_EQ(object->GetStoredMatrix().tx, -200);
    object->GetMatrix(&m);
    EXPECT_EQ(m.tx, 0);
    // A translation at the end of the range stops there when the corner
    // moves it (damaged records hold such values) instead of wrapping round.
    MATRIX far{fixed1, 0, 0, fixed1, std::numeric_limits<SCOORD>::min() + 10, std::numeric_limits<SCOORD>::max()};
    object->SetMatrix(&far);
    // Taking 100 from a value only 10 above the minimum would pass the end of the range, so the
    // result stops at the minimum. The other axis has room: the maximum less 50 is exact.
    EXPECT_EQ(object->GetStoredMatrix().tx, std::numeric_limits<SCOORD>::min());
    EXPECT_EQ(object->GetStoredMatrix().ty, std::numeric_limits<SCOORD>::max() - 50);
    object->GetMatrix(&m);
    // The clamped value is 90 twips away from the exact one, and that loss shows here: the minimum
    // plus 100 comes back where the minimum plus 10 went in. The y value survives the round trip
    // unchanged.
    EXPECT_EQ(m.tx, std::numeric_limits<SCOORD>::min() + 100);
    EXPECT_EQ(m.ty, std::numeric_limits<SCOORD>::max());
}

// A scale without turn or mirroring is taken up by the box, so that the object gets a new size
// instead of a stretched picture. Turns and mirrorings go into the matrix and leave the box alone.
TEST_F(PicASObjTest, AResizeOfAnUnrotatedObjectResizesTheBoxAndUndoes)
{
    CPicASObj* object = Place(Box(100, 300, 50, 250));
    MATRIX placed{fixed1, 0, 0, fixed1, 1000, 2000};
    object->SetMatrix(&placed);
    // Taken after SetMatrix, so it holds the box-relative translation, 1000 - 100 = 900 and 2000 -
    // 50 = 1950.
    const MATRIX stored = object->GetStoredMatrix();

    // The change between Begin and End forms one transaction, which a single Undo takes back.
    t.Begin();
    MATRIX wider{2 * fixed1, 0, 0, fixed1, 0, 0};
    object->TransformRect(&wider);
    t.End();
    // The width goes from 200 to 400 with the left edge staying at 100. The matrix checked next
    // keeps both its scale and its translation.
    EXPECT_TRUE(SameRect(object->GetBox(), Box(100, 500, 50, 250))) << Text(object->GetBox());
    EXPECT_EQ(object->GetStoredMatrix().a, stored.a);
    EXPECT_EQ(object->GetStoredMatrix().tx, stored.tx);
    t.Undo();
    EXPECT_TRUE(SameRect(object->GetBox(), Box(100, 300, 50, 250))) << Text(object->GetBox());
    // The redo leaves the box at 100..500, which is the starting point of the two parts below.
    t.Redo();
    EXPECT_TRUE(SameRect(object->GetBox(), Box(100, 500, 50, 250)));

    // A rotation changes the matrix, never the box.
    t.Begin();
    // With a and d zero the scale cannot be read off the diagonal, so this cannot be expressed as
    // a new box size.
    MATRIX quarter{0, fixed1, -fixed1, 0, 0, 0};
    object->TransformRect(&quarter);
    t.End();
    EXPECT_TRUE(SameRect(object->GetBox(), Box(100, 500, 50, 250)));
    EXPECT_EQ(object->GetStoredMatrix().b, fixed1);
    t.Undo();
    EXPECT_EQ(object->GetStoredMatrix().b, 0);

    // A mirroring scale flips the matrix; the box keeps its size.
    t.Begin();
    MATRIX mirror{-2 * fixed1, 0, 0, fixed1, 0, 0};
    object->TransformRect(&mirror);
    t.End();
    EXPECT_TRUE(SameRect(object->GetBox(), Box(100, 500, 50, 250))) << Text(object->GetBox());
    // The whole factor of -2 lands in the matrix. It is not split into a doubled box and a plain
    // flip, which is why the box above still measures 100..500.
    EXPECT_EQ(object->GetStoredMatrix().a, -2 * fixed1);
    t.Undo();
    EXPECT_EQ(object->GetStoredMatrix().a, fixed1);
}

// A flip, a turn or a scale, through the transform handles' box or the
// object's matrix, marks at once both where the object stood and where it
// now stands for redrawing, and has the live stage draw it again; a move
// leaves the live stage to move what it drew.
TEST_F(PicASObjTest, AFlipOrTurnMarksTheOldAndTheNewPlaceForRedrawing)
{
    struct Case
    {
        const char* name;
        MATRIX m;
        bool byBox;  // TransformRect, else Transform
        // Whether the live stage is expected to be told to draw the object again. It is false only
        // for the pure move.
        bool drawnAgain;
    };
    // The matrix of a case is used as it stands, without a pivot of its own. Both ways of applying
    // it are covered, since the transform handles and the matrix take different paths through the
    // object.
    const Case cases[] = {
        {"flipped across", MATRIX{-fixed1, 0, 0, fixed1, 0, 0}, true, true},
        {"flipped up", MATRIX{fixed1, 0, 0, -fixed1, 0, 0}, true, true},
        {"flipped and doubled", MATRIX{-2 * fixed1, 0, 0, fixed1, 0, 0}, true, true},
        {"a quarter turn", MATRIX{0, fixed1, -fixed1, 0, 0, 0}, true, true},
        {"resized", MATRIX{2 * fixed1, 0, 0, fixed1, 0, 0}, true, true},
        {"flipped across through the matrix", MATRIX{-fixed1, 0, 0, fixed1, 0, 0}, false, true},
        {"a quarter turn through the matrix", MATRIX{0, fixed1, -fixed1, 0, 0, 0}, false, true},
        {"halved through the matrix", MATRIX{fixed1 / 2, 0, 0, fixed1 / 2, 0, 0}, false, true},
        {"moved through the matrix", MATRIX{fixed1, 0, 0, fixed1, 400, 300}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A document of its own: nothing else on the stage is redrawn.
        TestDocument d;
        // Installed before the object is made, so that what the object reports to the live stage
        // reaches this recorder.
        RecordingStagePlayerManager& stage = RecordStage(d.doc);
        const SRECT box = Box(100, 300, 50, 250);
        auto* object = new CPicASObj(&box, CString(u"state"), false);
        object->Init(&kType, &kStage, &kRuntime, &kPreview, kPaths, 2);
        d.keyframe->AddChild(object);
        MATRIX placed{fixed1, 0, 0, fixed1, 1000, 2000};
        object->SetMatrix(&placed);
        // An empty transaction takes up the marks left by adding and placing the object. Without
        // it the old place would count as marked even if the transform marked nothing.
        d.Begin();  // collects what was marked so far
        d.End();
        // Does for the live stage's list what the empty transaction does for the document's marks.
        stage.m_changed.clear();
        CPicBounds before;
        // Measured before the transform, because the old place cannot be worked out from the
        // object once it has changed.
        object->GetBounds(&before, true, true);
        d.Begin();
        // The transform calls take a pointer to a matrix they may write to, and the cases are
        // const.
        MATRIX m = c.m;
        if (c.byBox) {
            object->TransformRect(&m);
        } else {
            object->Transform(&m, false, false, false);
        }
        d.End();
        CPicBounds after;
        object->GetBounds(&after, true, true);
        // If the bounds stayed the same, an area holding the new place would hold the old one too,
        // and the checks below would prove nothing.
        ASSERT_FALSE(SameRect(before.m_rect, after.m_rect)) << "the object moved";
        const bool drawnAgain = std::find(stage.m_changed.begin(), stage.m_changed.end(), object) != stage.m_changed.end();
        EXPECT_EQ(drawnAgain, c.drawnAgain) << "the live stage draws it again";
        // What the transaction's end collected for the stage to redraw.
        if (d.lastUpdate.IsEmpty()) {
            ADD_FAILURE() << "nothing marked for redrawing";
            // An empty update has no bounds worth comparing, so the other cases go on and this one
            // is already reported.
            continue;
        }
        const SRECT area = d.lastUpdate.GetBounds();
        // The area has to contain both places but may be larger, so a margin added for outlines or
        // handles does not fail the test.
        for (const SRECT& r : {before.m_rect, after.m_rect}) {
            EXPECT_LE(area.xmin, r.xmin) << Text(area) << " holds " << Text(r);
            EXPECT_GE(area.xmax, r.xmax) << Text(area) << " holds " << Text(r);
            EXPECT_LE(area.ymin, r.ymin) << Text(area) << " holds " << Text(r);
            EXPECT_GE(area.ymax, r.ymax) << Text(area) << " holds " << Text(r);
        }
    }
}

// Both Transform and PreTransform offer the change to the installed motion transform first. If it
// answers that it took the change, the object's own matrix stays as it was. The bypass bit makes
// the object apply the change itself.
TEST_F(PicASObjTest, TheTargetOfAMotionTweenHandsTransformsToItUnlessItBypassesIt)
{
    // Takes every change it is offered and counts it, without moving anything. A matrix that
    // changes is therefore the object's own doing.
    struct Tween : MotionTransform
    {
        bool IsApplyingMotionObjectTransform(CPicFrame*) override { return false; }
        bool ApplyTransformToMotionObject(CPicFrame*, CPicObj*, MATRIX*, bool pre) override
        {
            ++handed;
            // True tells the object that the change has been dealt with.
            return true;
        }
        int handed = 0;
    } tween;
    // The installed motion transform is global, so the previous one is kept and put back at the
    // end. This one lives on the test's stack and must not stay installed after it.
    MotionTransform* previous = SetMotionTransform(&tween);
    auto* span = new CPicFrame;
    t.layer->AddChild(span);
    // Replaces only the low byte of the default key mode with the motion span kind and keeps the
    // bits above it.
    span->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kMotionSpan);
    const SRECT box = Box(0, 100, 0, 100);
    auto* object = new CPicASObj(&box, CString(), false);
    span->AddChild(object);
    struct Case
    {
        const char* name;
        uint8_t bits;
        // The count runs on through the cases. The first case hands over two changes, and the
        // second still expects 2, meaning that no further one was handed over.
        int handed;
        // In the first case the matrix stays at 0. In the second both calls move the object by 300
        // twips, giving 600.
        SCOORD tx;
    } cases[] = {{"to the tween", 0, 2, 0}, {"bypassing it", CPicASObj::kBypassesTween, 2, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object->SetObjectBits(c.bits);
        MATRIX move{fixed1, 0, 0, fixed1, 300, 0};
        object->Transform(&move);
        object->PreTransform(&move);
        EXPECT_EQ(tween.handed, c.handed);
        MATRIX m;
        object->GetMatrix(&m);
        EXPECT_EQ(m.tx, c.tx);
    }
    // Has to come before the local motion transform goes out of scope.
    SetMotionTransform(previous);
}

// An object's record is its base class's record, then one schema byte, then its own fields.
// Version 10 cannot hold such an object at all, while versions 11 and 130 both store it with
// schema 5.
TEST_F(PicASObjTest, TheRecordFollowsTheDocumentVersion)
{
    CPicASObj* object = Place(Box(10, 410, 20, 220), CString(u"{\"t\":1}"));
    object->SetPIInstanceName(CString(u"box1"));
    MATRIX placed{fixed1, 0, 0, fixed1, 700, 800};
    object->SetMatrix(&placed);
    object->SetBlendMode(3);

    struct Case
    {
        int version;
        bool stored;
        int schema;
    } cases[] = {{10, false, 0}, {11, true, 5}, {130, true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The version is set on the document, and the archive below only carries that document, so
        // AllowSerialize finds the version through it.
        t.doc.SetKsaVersionForSaveAs(c.version);
        CMemFile scratch;
        CArchive probe(&scratch, CArchive::store);
        probe.SetDocument(&t.doc);
        EXPECT_EQ(object->AllowSerialize(probe), c.stored);
        probe.Close();
        if (!c.stored)
            continue;
        // The qualified call goes round the virtual one and writes the base part alone. Its length
        // gives the place of the schema byte in the full record.
        const Bytes base = Store(c.version, [&](CArchive& ar) { object->CPicObj::Serialize(ar); }, &t.doc);
        const Bytes all = Store(c.version, [&](CArchive& ar) { object->Serialize(ar); }, &t.doc);
        // Guards the index on the next line: without bytes beyond the base part there would be no
        // schema byte to read.
        ASSERT_GT(all.size(), base.size());
        EXPECT_EQ(all[base.size()], c.schema);
        CPicASObj back(nullptr, CString(), false);
        // Load answers 0 for a record read without an archive exception.
        ASSERT_EQ(Load(all, [&](CArchive& ar) { back.Serialize(ar); }, &t.doc), 0);
        EXPECT_TRUE(SameRect(back.GetBox(), object->GetBox()));
        EXPECT_EQ(back.GetInstanceName(), CString(u"box1"));
        EXPECT_EQ(back.GetData(), CString(u"{\"t\":1}"));
        EXPECT_EQ(back.GetBlendMode(), 3);
        MATRIX m;
        back.GetMatrix(&m);
        // The matrix is checked from outside, so the stored 690 and the box's left edge at 10 both
        // have to come back for this to give 700.
        EXPECT_EQ(m.tx, 700);
        // Cut short: an archive exception, never a crash.
        for (size_t cut : {base.size() + 1, all.size() - 1}) {
            // The first cut leaves the schema byte but no field after it, and the second lacks
            // only the record's last byte. A fresh object is used for each, so that nothing read
            // earlier can hide a failure.
            CPicASObj truncated(nullptr, CString(), false);
            EXPECT_NE(Load(Bytes(all.begin(), all.begin() + static_cast<long>(cut)),
                           [&](CArchive& ar) { truncated.Serialize(ar); }, &t.doc),
                      0)
                << cut;
        }
        // A newer schema is refused before any field.
        Bytes newer(all.begin(), all.begin() + static_cast<long>(base.size()) + 1);
        // One above schema 5, the highest that is written here.
        newer.back() = 6;
        CPicASObj refused(nullptr, CString(), false);
        EXPECT_EQ(Load(newer, [&](CArchive& ar) { refused.Serialize(ar); }, &t.doc), 3);
    }
}

// WriteObject stores the class along with the contents. The reader can therefore ask for the base
// class and still get an object of the derived one.
TEST_F(PicASObjTest, AnArchiveObjectComesBackAsItsClass)
{
    CPicASObj* object = Place(Box(100, 300, 50, 250), CString(u"kept"));
    const Bytes bytes = Store(130, [&](CArchive& ar) { ar.WriteObject(object); }, &t.doc);
    CObject* read = nullptr;
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { read = ar.ReadObject(RUNTIME_CLASS(CPicObj)); }, &t.doc), 0);
    // The read object is known only as a CObject, so this checks the class before the members of
    // the derived class are used.
    auto* back = mivrel::DynamicDowncast<CPicASObj>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetData(), CString(u"kept"));
    EXPECT_TRUE(SameRect(back->GetBox(), Box(100, 300, 50, 250)));
    // The object read back was given no parent and is not deleted by the test, so the cleaning up
    // is left to this call.
    CPicObj::FreeLostList(true);
}

// A record of an older schema is made from a current one: cut it where the old fields end and
// change the schema byte. Fields the old schema did not have must then read as their defaults.
TEST_F(PicASObjTest, AnOldSchemaRecordReadsWithoutTheLaterFields)
{
    CPicASObj* object = Place(Box(0, 100, 0, 100), CString(u"d"));
    // Needed only for its length, which says where the schema byte stands.
    const Bytes base = Store(130, [&](CArchive& ar) { object->CPicObj::Serialize(ar); }, &t.doc);
    const Bytes all = Store(130, [&](CArchive& ar) { object->Serialize(ar); }, &t.doc);
    // The schema-1 record ends after the data: matrix 24, box 16, then the
    // two strings.
    const Bytes withoutName = Store(130, [&](CArchive& ar) { ar << CString(); }, &t.doc);
    // The lengths of the two strings are measured by writing them, so the test does not depend on
    // how the archive encodes a string's length.
    const Bytes data = Store(130, [&](CArchive& ar) { ar << CString(u"d"); }, &t.doc);
    // One byte for the schema, six four-byte values for the matrix and four for the box, then the
    // name (empty here) and the data.
    Bytes old(all.begin(), all.begin() + static_cast<long>(base.size() + 1 + 24 + 16 + withoutName.size() +
                                                           data.size()));
    // Without this the reader would look for the fields of schema 5 and run into the end of the
    // record.
    old[base.size()] = 1;
    CPicASObj back(nullptr, CString(), false);
    ASSERT_EQ(Load(old, [&](CArchive& ar) { back.Serialize(ar); }, &t.doc), 0);
    EXPECT_EQ(back.GetData(), CString(u"d"));
    EXPECT_EQ(back.GetFilters(), nullptr);
    EXPECT_FALSE(back.HasMatrix3D());
    // 1 is the blend mode of an object whose record names none.
    EXPECT_EQ(back.GetBlendMode(), 1);
    EXPECT_EQ(back.GetColorEffect().m_kind, ColorTransformExtended::kNone);
    EXPECT_TRUE(back.Connections().empty());
}

// Goes through every schema from 0 to 5 with one full record, cut to each schema's length. A
// reader that asks for a field too many fails on the exact cut, and one that asks for too few
// passes the record that is one byte short. Each schema is checked from both sides.
TEST_F(PicASObjTest, EachSchemaReadsExactlyItsOwnFields)
{
    CPicASObj* object = Place(Box(0, 100, 0, 100), CString(u"d"));
    // The angle, the blend mode and the colour effect are all set away from their defaults. A
    // field that was read can then be told from one that was left out.
    object->Set3DRotationAngle(10, 20, 30);
    object->SetBlendMode(3);
    object->SetColorEffectAlpha(50, 0);
    const Bytes base = Store(130, [&](CArchive& ar) { object->CPicObj::Serialize(ar); }, &t.doc);
    const Bytes all = Store(130, [&](CArchive& ar) { object->Serialize(ar); }, &t.doc);
    const Bytes name = Store(130, [&](CArchive& ar) { ar << CString(); }, &t.doc);
    const Bytes data = Store(130, [&](CArchive& ar) { ar << CString(u"d"); }, &t.doc);
    const Bytes colour = Store(130, [&](CArchive& ar) {
        // A copy is written, so that the object's own effect is not touched by the call.
        ColorTransformExtended effect = object->GetColorEffect();
        effect.Serialize(ar);
    }, &t.doc);
    // The connections are the last field of the record, which lets the other ends be found by
    // counting back from there.
    const Bytes connections = Store(130, [&](CArchive& ar) { object->SerializeXns(ar); }, &t.doc);
    // The table below knows the schemas up to 5. If the class starts to write a newer one, this
    // stops the test before it measures with the wrong table.
    ASSERT_EQ(all[base.size()], 5);
    // Where the fields of each schema end: the data (0 and 1), the 3D centre
    // (2), the blend mode (3), the colour effect (4), the connections (5).
    const size_t afterData = base.size() + 1 + 24 + 16 + name.size() + data.size();
    // The size of the 3D fields is not known here, so the ends behind them are worked out from the
    // tail: the full length less the connections, then less the colour effect.
    const size_t afterColour = all.size() - connections.size();
    const size_t afterBlend = afterColour - colour.size();
    // Indexed by schema. Schemas 0 and 1 end at the same place, and the blend mode takes one byte,
    // hence the 1 taken off for schema 2.
    const size_t ends[] = {afterData, afterData, afterBlend - 1, afterBlend, afterColour, all.size()};
    for (int schema = 0; schema <= 5; ++schema) {
        SCOPED_TRACE(schema);
        Bytes record(all.begin(), all.begin() + static_cast<long>(ends[schema]));
        // The byte has to agree with the cut, since the reader decides by it which fields to
        // expect.
        record[base.size()] = static_cast<uint8_t>(schema);
        CPicASObj back(nullptr, CString(), false);
        ASSERT_EQ(Load(record, [&](CArchive& ar) { back.Serialize(ar); }, &t.doc), 0);
        EXPECT_EQ(back.GetData(), CString(u"d"));
        double x = 0, y = 0, z = 0;
        back.Get3DRotationAngle(x, y, z);
        // The angles are part of what schema 2 added; before it they read as 0.
        EXPECT_EQ(z, schema >= 2 ? 30.0 : 0.0);
        EXPECT_EQ(back.GetBlendMode(), schema >= 3 ? 3 : 1);
        EXPECT_EQ(back.GetColorEffect().m_kind,
                  schema >= 4 ? object->GetColorEffect().m_kind : ColorTransformExtended::kNone);
        // One byte short of its own fields: the archive's error, not a
        // record read with a field missing.
        Bytes shortOne(record.begin(), record.end() - 1);
        // Uses an object of its own, because the one above already holds the values of a good
        // read.
        CPicASObj cut(nullptr, CString(), false);
        EXPECT_NE(Load(shortOne, [&](CArchive& ar) { cut.Serialize(ar); }, &t.doc), 0);
    }
}

// A box from a record is judged by its size and the order of its edges, not by where it lies. A
// bad one is replaced by a square at the origin, so that the object keeps a size that can be seen
// and selected.
TEST_F(PicASObjTest, ARecordsBoxOutOfItsLimitsReadsAsTheFallbackSquare)
{
    CPicASObj* object = Place(Box(100, 300, 50, 250), CString(u"d"));
    const Bytes base = Store(130, [&](CArchive& ar) { object->CPicObj::Serialize(ar); }, &t.doc);
    const Bytes all = Store(130, [&](CArchive& ar) { object->Serialize(ar); }, &t.doc);
    const SRECT fallback = Box(0, CPicASObj::kStageFallbackSide, 0, CPicASObj::kStageFallbackSide);
    struct Case
    {
        const char* name;
        // The extreme values are chosen to upset 32-bit arithmetic. From -2000000000 to 2000000000
        // the width is 4000000000, which wraps to -294967296 in 32 bits and would pass a plain
        // "not above the limit" check.
        SRECT stored;
        // The last case is read unchanged: it starts at the lowest 32-bit value but is only 101
        // high, so lying at the end of the range is no reason to refuse a box.
        SRECT read;
    } cases[] = {
        {"in its limits", Box(100, 300, 50, 250), Box(100, 300, 50, 250)},
        {"inside out", Box(1677721600, -1073741824, 0, 10), fallback},
        {"upside down", Box(0, 10, 20, 10), fallback},
        {"too wide", Box(-2000000000, 2000000000, 0, 10), fallback},
        {"at the end of the range", Box(0, 10, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::min() + 101),
         Box(0, 10, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 101)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After the object's own record: the schema byte, the matrix (24
        // bytes), then the box's four coordinates, low byte first.
        Bytes damaged = all;
        // In the order in which the record holds them, which is also SRECT's.
        const int32_t values[] = {c.stored.xmin, c.stored.xmax, c.stored.ymin, c.stored.ymax};
        // Overwrites the sixteen bytes of the box in place. The shift is made on the unsigned
        // value, so negative coordinates are taken apart bit by bit: byte b holds the bits from 8
        // * b upwards.
        for (size_t i = 0; i < 4; ++i) {
            for (size_t b = 0; b < 4; ++b)
                damaged[base.size() + 1 + 24 + 4 * i + b] =
                    static_cast<uint8_t>(static_cast<uint32_t>(values[i]) >> (8 * b));
        }
        CPicASObj back(nullptr, CString(), false);
        ASSERT_EQ(Load(damaged, [&](CArchive& ar) { back.Serialize(ar); }, &t.doc), 0);
        EXPECT_TRUE(SameRect(back.GetBox(), c.read)) << Text(back.GetBox());
        // The bounds are the box under the object's matrix (no turn, no
        // scale here): as wide and as high as the box.
        CPicBounds bounds;
        back.GetBounds(&bounds, false, true);
        // The differences are taken in 64 bits, because the distance between two 32-bit edges need
        // not fit in 32.
        EXPECT_EQ(int64_t{bounds.m_rect.xmax} - bounds.m_rect.xmin, int64_t{c.read.xmax} - c.read.xmin)
            << Text(bounds.m_rect);
        EXPECT_EQ(int64_t{bounds.m_rect.ymax} - bounds.m_rect.ymin, int64_t{c.read.ymax} - c.read.ymin)
            << Text(bounds.m_rect);
    }
}

// The serialise data is an optional second form of the data. While it is present the record holds
// it in the data's place, but GetData goes on answering the live data. RestoreConnections drops
// it, and later records hold the live data again.
TEST_F(PicASObjTest, TheSerialiseDataIsStoredWhilePresent)
{
    CPicASObj* object = Place(Box(0, 100, 0, 100), CString(u"live"));
    // Stores the object and reads the record into a new one, so that it answers what the record
    // holds and not what the object says of itself.
    auto dataOf = [&]() {
        const Bytes all = Store(130, [&](CArchive& ar) { object->Serialize(ar); }, &t.doc);
        CPicASObj back(nullptr, CString(), false);
        EXPECT_EQ(Load(all, [&](CArchive& ar) { back.Serialize(ar); }, &t.doc), 0);
        return back.GetData();
    };
    EXPECT_EQ(dataOf(), CString(u"live"));
    object->SetSerializeData(CString(u"saved form"));
    EXPECT_EQ(dataOf(), CString(u"saved form"));
    EXPECT_EQ(object->GetData(), CString(u"live"));
    // Called here only for its effect on the serialise data.
    object->RestoreConnections();
    EXPECT_FALSE(object->GetSerializeData().has_value());
    EXPECT_EQ(dataOf(), CString(u"live"));
}

// Two objects can share one exported form when their kind, data and box size agree. What belongs
// to the single placement (name, matrix, colour effect, the box's position) does not count.
TEST_F(PicASObjTest, ExportSharingComparesKindDataAndBoxSize)
{
    CPicASObj* a = Place(Box(0, 100, 0, 50), CString(u"d"));
    struct Case
    {
        const char* name;
        // The third case is 500..600 by 10..60, which is 100 by 50 like the first object's box, so
        // it still matches. One twip more in width, 0..101, does not.
        SRECT box;
        const char16_t* data;
        bool renamed;
        bool moved;
        bool tinted;
        bool equal;
    } cases[] = {
        {"the same", Box(0, 100, 0, 50), u"d", false, false, false, true},
        {"other name, matrix and colour", Box(0, 100, 0, 50), u"d", true, true, true, true},
        {"the same size elsewhere", Box(500, 600, 10, 60), u"d", false, false, false, true},
        {"other data", Box(0, 100, 0, 50), u"e", false, false, false, false},
        {"other size", Box(0, 101, 0, 50), u"d", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicASObj* b = Place(c.box, CString(c.data));
        if (c.renamed)
            b->SetPIInstanceName(CString(u"other"));
        if (c.moved) {
            // Halves the x scale as well as moving the object, so the linear part is shown to be
            // ignored along with the translation.
            MATRIX m{fixed1 / 2, 0, 0, fixed1, 999, 0};
            b->SetMatrix(&m);
        }
        if (c.tinted)
            b->SetColorEffectAlpha(50, 0);
        EXPECT_EQ(a->EqualForExport(b), c.equal);
    }
    // Null is a permitted argument and equals nothing.
    EXPECT_FALSE(a->EqualForExport(nullptr));
    CPicASObj unnamedKind(nullptr, CString(u"d"), false);
    const SRECT box = Box(0, 100, 0, 50);
    // Has the same box and data but was never given a kind by Init. The missing kind alone has to
    // make it unequal.
    CPicASObj plain(&box, CString(u"d"), false);
    EXPECT_FALSE(a->EqualForExport(&plain)) << "no kind identity";
}

TEST_F(PicASObjTest, WithoutTheLiveStageTheBoxAndItsDiagonalsAreDrawnInBlack)
{
    CPicASObj* object = Place(Box(100, 300, 50, 250));
    MATRIX placed{fixed1, 0, 0, fixed1, 1100, 2050};
    // Given from outside, so the box's corner lands at (1100, 2050), while the path itself is
    // still built from the origin.
    object->SetMatrix(&placed);
    PathDraw draw;
    object->Draw(&draw);
    // The box and both diagonals share one path, so one stroke draws the whole placeholder.
    ASSERT_EQ(draw.paths.size(), 1u);
    EXPECT_EQ(draw.paths[0].colour, 0xFF000000u);
    EXPECT_FALSE(draw.paths[0].filled);
    EXPECT_EQ(draw.paths[0].points, 8) << "the rectangle's corners and four more: both diagonals";
    EXPECT_TRUE(SameRect(draw.paths[0].bounds, Box(0, 200, 0, 200))) << "the box at the origin, under the matrix";
}

// The movie's placement tags are flat: published, an object placed in 3D
// takes the motion exporter, for itself (with the motion export flag) and
// for the document, as a symbol instance placed in 3D does, and so reaches
// its place through the motion script; a flat object outside a motion
// tween takes none, and a movie that flattens its clips none at all.
TEST_F(PicASObjTest, PublishedAnObjectPlacedIn3DTakesTheMotionScriptThatPlacesIt)
{
    // Changes only the answer about flattening. The logging is inherited, so both builders can be
    // compared in the same way.
    struct FlatteningBuilder : LogBuilder {
        bool FlattenMovieClip() const override { return true; }
    };
    // The address of a local serves as a factory pointer that is unique and not null. The test
    // only compares it, and nothing may call through it.
    int token = 0;
    auto* factory = reinterpret_cast<ScriptExporterFactory*>(&token);
    // The factory is a static of CPicSymbol shared by all tests, so the installed one is kept and
    // put back at the end.
    ScriptExporterFactory* const installed = CPicSymbol::s_motionExporterFactory;
    CPicSymbol::s_motionExporterFactory = factory;
    const struct {
        const char* what;
        bool in3D;
        bool flattened;
        // The calls expected on the builder, in order: first the object's own exporter, then the
        // document's.
        std::vector<std::string> log;
    } cases[] = {
        {"flat", false, false, {}},
        {"placed in 3D", true, false, {"exporter last", "exporter document"}},
        {"placed in 3D, clips flattened", true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPicASObj* object = Place(Box(0, 2000, 0, 1200));
        if (c.in3D) {
            Matrix3D m;
            m.preRotateAboutAxis(1, 0.7f);
            // 40 pixels in twips, at 20 twips to the pixel.
            m.m[14] = 40 * 20;
            object->SetMatrix3D(m, false);
            ASSERT_TRUE(object->HasMatrix3D());
        }
        LogBuilder plain;
        FlatteningBuilder flattening;
        // Bound by reference, so the flattening builder keeps its override when it is used through
        // the base type.
        LogBuilder& builder = c.flattened ? flattening : plain;
        object->AddScriptExporters(&builder);
        EXPECT_EQ(builder.log, c.log);
        // Both entries, the object's and the document's, have to carry the same factory and the
        // motion export flag.
        for (std::size_t i = 0; i < builder.factories.size(); ++i) {
            EXPECT_EQ(builder.factories[i], factory);
            EXPECT_EQ(builder.flagsGiven[i], CPicSymbol::kMotionExportFlag);
        }
    }
    CPicSymbol::s_motionExporterFactory = installed;
}

// Placed in 3D, an object keeps its position in its 3D matrix: drawn
// without the live stage, the box goes where that matrix's flat part puts
// it after the object's own matrix.
TEST_F(PicASObjTest, WithoutTheLiveStageAnObjectPlacedIn3DIsDrawnWhereItsMatrixPutsIt)
{
    CPicASObj* object = Place(Box(100, 500, 50, 250));
    MATRIX own{fixed1, 0, 0, fixed1, 1100, 2050};
    object->SetMatrix(&own);
    // Drawn once before any 3D matrix is set. The expected rectangles are worked out from this
    // result, so the test does not assume where the drawing's own matrix puts things.
    PathDraw flatDraw;
    object->Draw(&flatDraw);
    ASSERT_EQ(flatDraw.paths.size(), 1u);
    const SRECT flat = flatDraw.paths[0].placed;
    ASSERT_EQ(flat.xmax - flat.xmin, 400);
    ASSERT_EQ(flat.ymax - flat.ymin, 200);

    struct Case
    {
        const char* name;
        // Fed to InitialMatrix3D, which is given no depth and no turn about the other two axes, so
        // that the result stays flat.
        double x, y, turn;   // twips, twips, degrees about z
        // A quarter turn about the origin takes (x, y) to (-y, x). The x range becomes
        // -ymax..-ymin and the y range becomes the old xmin..xmax, so the box, 400 by 200 before,
        // is 200 by 400 after.
        SRECT expected;
    } cases[] = {
        {"moved", 500, -700, 0, SRECT{flat.xmin + 500, flat.xmax + 500, flat.ymin - 700, flat.ymax - 700}},
        {"turned a quarter", 0, 0, 90,
         SRECT{-flat.ymax, -flat.ymin, flat.xmin, flat.xmax}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix3D m;
        InitialMatrix3D(m, c.x, c.y, 0, 0, 0, c.turn, SPOINT3D{0, 0, 0});
        object->SetMatrix3D(m, false);
        ASSERT_TRUE(object->HasMatrix3D());
        PathDraw draw;
        object->Draw(&draw);
        ASSERT_EQ(draw.paths.size(), 1u);
        // The rectangle under the drawing's matrix is compared, since the path's own bounds are
        // the same wherever the object is placed.
        const SRECT& r = draw.paths[0].placed;
        // Two twips are allowed for rounding between the 3D matrix and whole twips.
        EXPECT_NEAR(r.xmin, c.expected.xmin, 2);
        EXPECT_NEAR(r.xmax, c.expected.xmax, 2);
        EXPECT_NEAR(r.ymin, c.expected.ymin, 2);
        EXPECT_NEAR(r.ymax, c.expected.ymax, 2);
    }
}

// Turned in depth about its centre, as the 3D Rotation tool turns it, an
// object shown on the live stage is bounded round its projected box in its
// parent's space, whatever the matrix of the stage view that shows it: the
// stage projects in the document's twips, while a view's matrix maps them
// to device pixels. A symbol instance turned the same way is bounded the
// same.
TEST_F(PicASObjTest, TurnedInDepthAboutItsCentreAnObjectIsBoundedRoundItsProjectedBoxInAnyView)
{
    // A perspective of 528 px focal length towards (275, 200) px.
    RecordingStagePlayer player;
    // The projection is set on the recording player, and the expected corners are computed through
    // the same player. Both sides of the comparison thus use one perspective.
    player.m_projection = turnedtest::Perspective528;
    PlayersOf(t.doc).SetStagePlayer(&player);
    // Takes the global lookup and the document's player away again even when an ASSERT leaves the
    // test early. It is declared after the player, so it is destroyed before it and the document
    // is not left with a pointer to a dead player.
    struct Restore
    {
        CSketchDoc& doc;
        ~Restore()
        {
            SetStageViewMatrixLookup(nullptr);
            PlayersOf(doc).SetStagePlayer(nullptr);
        }
    } restore{t.doc};

    // A 200 x 100 px box at (111, 43) px, turned 28 degrees about x round
    // its centre (211, 93) px: p goes to (p - centre) turned, plus centre.
    CPicASObj* object = Place(Box(0, 4000, 0, 2000));
    MATRIX placed{fixed1, 0, 0, fixed1, 2220, 860};
    object->SetMatrix(&placed);
    // The centre in twips: 2220 + 4000 / 2 = 4220 and 860 + 2000 / 2 = 1860.
    const Matrix3D about = turnedtest::TurnedRound(0, 28, 4220, 1860);
    object->SetMatrix3D(about, false);
    ASSERT_TRUE(object->HasMatrix3D());

    // Where the stage shows the corners: placed, turned, then projected.
    const SRECT expected = turnedtest::ShownCorners(player, about, SRECT{0, 4000, 0, 2000}, 2220, 860);
    // Turned towards the eye at the top, away at the bottom: wider than the
    // box at the top, and shorter.
    ASSERT_GT(expected.xmax - expected.xmin, 4000);
    // Together with the check above, this makes sure the turn has a visible effect. Otherwise an
    // object that ignored its 3D matrix could pass.
    ASSERT_LT(expected.ymax - expected.ymin, 2000);

    // A symbol instance at the same place, turned the same way.
    auto* clip = new CPicSymbol(false);
    t.keyframe->AddChild(clip);
    clip->SetMatrix(&placed);
    clip->SetMatrix3D(about, false);
    SRECT clipBox;
    {
        CPicBounds b;
        b.m_includeCenters = false;
        Matrix3D adjusted;
        // The instance's 3D matrix in the form the projection wants it, with the instance's own
        // placement taken into account.
        clip->GetAdjustedMatrix3D(&adjusted, true);
        // The symbol instance has no content here, so the object's box, with its corner at the
        // origin, is projected in its place.
        const SRECT box = Box(0, 4000, 0, 2000);
        ThreeDInstance::Project2DBounds(&player, &adjusted, &box, &clipBox, nullptr);
    }

    // Shown in the active view, so that a view's matrix is found for it.
    int viewToken = 0;
    DrawContext ctx;
    ctx.player = &player;
    // Only the address is used, to tell one view from another. There is no view behind it, so
    // nothing may read through it.
    ctx.view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    ctx.parentKey = 41;
    ctx.flags = kDrawPass | kDrawActiveView;
    ASSERT_NE(object->stageDraw(&ctx), nullptr);

    // The lookup below captures nothing and so can only reach the current case's matrix through a
    // static.
    static MATRIX s_view;
    SetStageViewMatrixLookup([](const StageDisplayObject*, MATRIX* m) {
        *m = s_view;
        return true;
    });
    struct Case
    {
        const char* name;
        // At 100 % a pixel is 20 twips, hence fixed1 / 20; at 200 % it is 10 twips. The expected
        // bounds are the same for all three, so any influence of the view's matrix or its
        // scrolling shows up.
        MATRIX view;  // twips to device pixels
    } cases[] = {
        {"no view", MATRIX{fixed1, 0, 0, fixed1, 0, 0}},
        {"100 %, scrolled", MATRIX{fixed1 / 20, 0, 0, fixed1 / 20, 273, 129}},
        {"200 %, scrolled", MATRIX{fixed1 / 10, 0, 0, fixed1 / 10, -40, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_view = c.view;
        CPicBounds bounds;
        bounds.m_includeCenters = false;
        object->GetBounds(&bounds, false, true);
        const SRECT& r = bounds.m_rect;
        EXPECT_NEAR(r.xmin, expected.xmin, 2) << Text(r) << " for " << Text(expected);
        EXPECT_NEAR(r.xmax, expected.xmax, 2) << Text(r) << " for " << Text(expected);
        EXPECT_NEAR(r.ymin, expected.ymin, 2) << Text(r) << " for " << Text(expected);
        EXPECT_NEAR(r.ymax, expected.ymax, 2) << Text(r) << " for " << Text(expected);
        SRECT selection;
        bool found = false;
        object->GetSelectionBounds(0, selection, found);
        // The selection has to match the bounds exactly, without the rounding allowance, as both
        // come from the same object in the same state.
        EXPECT_TRUE(SameRect(selection, r)) << Text(selection);
        EXPECT_NEAR(r.xmin, clipBox.xmin, 2);
        EXPECT_NEAR(r.xmax, clipBox.xmax, 2);
        EXPECT_NEAR(r.ymin, clipBox.ymin, 2);
        EXPECT_NEAR(r.ymax, clipBox.ymax, 2);
    }
    // The player lives on this test's stack while the object stays in the document, so the object
    // has to give up its display objects first.
    object->ReleaseStagePlayerDisplayObjs(&player);
}

// Drawn onto the live stage, an object gets one display object per parent:
// around its preview's sprite, or, when its kind has no preview, around a
// shape the stage builds from the same placeholder the views draw. Later
// drawings update it; its selection shows while it is selected.
TEST_F(PicASObjTest, OnTheLiveStageAnObjectShowsItsPreviewOrElseItsPlaceholder)
{
    int viewToken = 0;
    CStagePlayerView* view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    struct Case
    {
        const char* name;
        bool previewed;
    } cases[] = {{"a kind with a preview", true}, {"a kind without one", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each kind, so that its counts and lists start from nothing. The object
        // is released and deleted at the end of each round, before the player goes.
        RecordingStagePlayer player;
        CPicASObj* object = Place(Box(100, 300, 50, 250));
        // Init a second time with no preview and no libraries turns the placed object into one of
        // a kind without a preview.
        if (!c.previewed)
            object->Init(&kType, &kStage, &kRuntime, nullptr, nullptr, 0);
        MATRIX placed{fixed1, 0, 0, fixed1, 1000, 2000};
        object->SetMatrix(&placed);
        DrawContext ctx;
        ctx.player = &player;
        ctx.view = view;
        // Names the parent under which the object is drawn. A second drawing with the same key
        // finds the display object of the first.
        ctx.parentKey = 41;
        ctx.flags = kDrawPass | kDrawActiveView;
        StageDisplayObject* display = object->stageDraw(&ctx);
        ASSERT_NE(display, nullptr);
        // Drawing prepares the preview on demand; the test does not call PrepareForPlayer itself.
        EXPECT_EQ(object->GetPreview().Initialized(), c.previewed);
        ASSERT_EQ(player.m_memory.m_made.size(), 1u);
        EXPECT_EQ(player.m_memory.m_made[0].kind, "leaf");
        const std::int64_t content = player.Property(display->Atom(), "content");
        const auto& shapes = player.m_memory.m_externalShapes;
        // The content is one of the shapes built outside the preview exactly when the kind has no
        // preview.
        EXPECT_EQ(std::find(shapes.begin(), shapes.end(), content) != shapes.end(), !c.previewed);
        EXPECT_EQ(player.CallCount(object->GetPreview().previewObject, "addInstance"), c.previewed ? 1 : 0);
        if (!c.previewed) {
            EXPECT_TRUE(SameRect(player.ShapeOf(display).bounds, Box(0, 200, 0, 200)))
                << "the placeholder is built for the box at the origin: " << Text(player.ShapeOf(display).bounds);
        }
        // The display object gets the outside matrix. The stored one would give 1000 - 100 = 900,
        // which is wrong for content whose corner is at the origin.
        const MATRIX shown = player.DisplayOf(display).transform;
        EXPECT_EQ(shown.tx, 1000) << "placed by the matrix, the box at its origin";
        EXPECT_EQ(shown.ty, 2000);
        EXPECT_FALSE(player.DisplayOf(display).selectionSprite);

        // Drawn again: the same display object, updated, and now selected.
        object->Select(true, true);
        // The same pointer has to come back. A second display object under the same parent would
        // show the object twice.
        EXPECT_EQ(object->stageDraw(&ctx), display);
        EXPECT_EQ(player.m_memory.m_made.size(), 1u);
        // Still the count of the first drawing: an update must not add the instance to the preview
        // again.
        EXPECT_EQ(player.CallCount(object->GetPreview().previewObject, "addInstance"), c.previewed ? 1 : 0);
        EXPECT_EQ(player.CallCount(display->Atom(), "Select"), 1);
        // The display object can also be found from the view that was given in the drawing
        // context.
        EXPECT_EQ(object->ActiveObjectForView(view), display);

        // The script side resizes the box: the selection is shown again.
        if (c.previewed) {
            // The first slot is not an argument, and the count passed below is 4. The arguments
            // are the x, y, width and height of the new box, in twips.
            std::int64_t args[5] = {0, player.IntToAtom(0), player.IntToAtom(0), player.IntToAtom(400),
                                    player.IntToAtom(100)};
            std::int64_t out = 0;
            EXPECT_EQ(object->GetWrapper()->InvokeMethod(&player, 6, 4, args, out), 0);
            // The resize from the script side shows the selection at once, so the count rises from
            // 1 to 2 before any update.
            EXPECT_EQ(player.CallCount(display->Atom(), "Select"), 2);
        } else {
            // Sets the box directly, without the script side. This does not show the selection, so
            // the count stays at 1 until the update below.
            object->SetRawBounds(Box(0, 400, 0, 100));
        }
        // Its own update shows the selection too, and builds the
        // placeholder for the new box.
        EXPECT_TRUE(object->UpdateSelf(&player));
        // One more than before in both cases: 2 + 1 with a preview, 1 + 1 without.
        EXPECT_EQ(player.CallCount(display->Atom(), "Select"), c.previewed ? 3 : 2);
        if (!c.previewed) {
            EXPECT_TRUE(SameRect(player.ShapeOf(display).bounds, Box(0, 400, 0, 100)));
        }
        // Releasing the display objects also shuts the preview down, as the two checks below show.
        object->ReleaseStagePlayerDisplayObjs(&player);
        EXPECT_TRUE(object->DisplayObjects().empty());
        EXPECT_FALSE(object->GetPreview().Initialized());
        // Takes the object out of the keyframe before it is deleted, so that the keyframe does not
        // keep a pointer to it.
        object->Orphan();
        delete object;
    }
}

// The placeholder the stage builds: the box at the origin and both of its
// diagonals, stroked in black and not filled.
TEST_F(PicASObjTest, ThePlaceholderShapeIsTheBoxWithBothDiagonalsInBlack)
{
    CPicASObj* object = Place(Box(100, 300, 50, 250));
    // Set up and freed by hand: ShapeInit comes before any use, and ShapeFree at the end lets go
    // of what the shape holds.
    SHAPE shape;
    ShapeInit(&shape, nullptr);
    ASSERT_TRUE(object->stagePlaceholderShape(&shape));
    SRECT bounds;
    // Starts from the empty rectangle, so that the union below holds only the points of the edges.
    RectSetEmpty(&bounds);
    int edges = 0;
    std::set<std::pair<int32_t, int32_t>> diagonalEnds;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        ++edges;
        // The mask removes the flag bits stored beside the index. Line styles are numbered from 1,
        // and 0 means no line, so the style is found at index line - 1.
        const uint16_t line = edge->line & styleIndexMask;
        ASSERT_TRUE(line >= 1 && line <= shape.nLines);
        EXPECT_EQ(shape.lines[line - 1].fill.color.all, 0xFF000000u);
        // An edge has a fill on each of its two sides, and index 0 on both means that nothing is
        // filled.
        EXPECT_EQ(edge->half[0].fill & styleIndexMask, 0);
        EXPECT_EQ(edge->half[1].fill & styleIndexMask, 0);
        // Shapes store finer units than twips, and the shift brings the points back to twips. The
        // two anchors are enough, since the edges are straight.
        SPOINT a{edge->curve.anchor1.x >> shapeUnitShift, edge->curve.anchor1.y >> shapeUnitShift};
        SPOINT b{edge->curve.anchor2.x >> shapeUnitShift, edge->curve.anchor2.y >> shapeUnitShift};
        // The sides of the box run along an axis and agree in x or in y. Only the diagonals differ
        // in both, so just their ends are collected.
        if (a.x != b.x && a.y != b.y)
            for (const SPOINT& p : {a, b})
                diagonalEnds.emplace(p.x, p.y);
        RectUnionPoint(&a, &bounds);
        RectUnionPoint(&b, &bounds);
    }
    // Four sides and two diagonals make six. If both diagonals are split at the crossing there are
    // eight, hence the lower bound instead of an exact number.
    EXPECT_GE(edges, 6);
    // Both diagonals run corner to corner (split where they cross).
    for (const auto& corner : {std::pair{0, 0}, std::pair{200, 200}, std::pair{200, 0}, std::pair{0, 200}})
        EXPECT_EQ(diagonalEnds.count(corner), 1u) << corner.first << ", " << corner.second;
    EXPECT_TRUE(SameRect(bounds, Box(0, 200, 0, 200))) << Text(bounds);
    ShapeFree(&shape);
}

TEST_F(PicASObjTest, CollectingFindsObjectsOfTheGivenKindsByIdentity)
{
    CPicASObj* first = Place(Box(0, 10, 0, 10));
    CPicASObj* second = Place(Box(0, 10, 0, 10));
    // The new kind has the same text as the old one but lies at another address, so a comparison
    // by text would wrongly find this object too.
    second->Init(&kOtherType, &kStage, &kRuntime, &kPreview, nullptr, 0);
    std::vector<CPicASObj*> found;
    const CString* kinds[] = {&kType};
    // Starts from the page and finds the objects further down, on the keyframe.
    CPicASObj::FindAllMatchingCPicASObjDescendents(found, t.page, kinds, 1);
    EXPECT_EQ(found, std::vector<CPicASObj*>{first}) << "an equal text of another string object is another kind";
    found.clear();
    CPicASObj::AddCPicASObjToVector(t.page, found);
    // Without a list of kinds every script-backed object is collected, in the order in which they
    // were placed.
    EXPECT_EQ(found, (std::vector<CPicASObj*>{first, second}));
}

// Seeds of the record fuzz target: objects written as archive objects.
TEST_F(PicASObjTest, DISABLED_WriteFuzzSeeds)
{
    // The directory is taken from the environment and has to exist already, since opening a file
    // does not create it. The test framework skips this test unless disabled tests are asked for.
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    CPicASObj* object = Place(Box(100, 300, 50, 250), CString(u"{\"a\":1}"));
    object->SetPIInstanceName(CString(u"box"));
    object->SetBlendMode(3);
    object->SetColorEffectAlpha(50, 0);
    // The lowest version tested that stores the object, and the one the other record tests use.
    for (int version : {11, 130}) {
        const Bytes bytes = Store(version, [&](CArchive& ar) { ar.WriteObject(object); }, &t.doc);
        const std::string name = std::string(dir) + "/object-v" + std::to_string(version);
        std::FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Damaged records: a newer schema, a record cut inside its box, a box
    // beyond the limits, an older schema that stops after the 3D centre.
    const Bytes whole = Store(130, [&](CArchive& ar) { ar.WriteObject(object); }, &t.doc);
    const Bytes own = Store(130, [&](CArchive& ar) { object->Serialize(ar); }, &t.doc);
    const Bytes base = Store(130, [&](CArchive& ar) { object->CPicObj::Serialize(ar); }, &t.doc);
    // An archive object starts with its class information, whose length is the whole less the
    // object's own record. Adding the base part's length then gives the place of the schema byte.
    const size_t schemaAt = whole.size() - own.size() + base.size();
    // Past the schema byte and the 24 bytes of the matrix.
    const size_t boxAt = schemaAt + 1 + 24;
    // The assertion leaves only this function when a file cannot be opened; the seeds after it are
    // still tried.
    const auto write = [&](const char* name, const Bytes& bytes) {
        std::FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    Bytes newer = whole;
    newer[schemaAt] = 6;
    write("damaged-schema6", newer);
    // Six bytes into the box: the first coordinate is whole, and the second has two of its four
    // bytes.
    write("damaged-cut-in-box", Bytes(whole.begin(), whole.begin() + static_cast<long>(boxAt + 6)));
    Bytes wide = whole;
    // Fills the second coordinate, the right edge, low byte first with FF FF FF 7F. That is
    // 2147483647, far beyond the limit from a left edge of 100.
    for (size_t b = 0; b < 4; ++b)
        wide[boxAt + 4 + b] = b == 3 ? 0x7F : 0xFF;
    write("damaged-wide-box", wide);
    Bytes older = whole;
    // Only the schema byte changes. The bytes of the later fields stay behind the ones this schema
    // reads, so the reader has to stop by itself.
    older[schemaAt] = 2;
    write("schema2-with-tail", older);
}

// ---------------------------------------------------------------------------
// The host object

class PicASObjHostTest : public PicASObjTest
{
protected:
    // Prepares the object's preview on the player, which is also what gives the object its
    // wrapper. The assertions stop a test whose host side is not there before it calls through a
    // null pointer.
    void SetUp() override
    {
        object = Place(Box(100, 300, 50, 250), CString(u"state"));
        object->PrepareForPlayer(&player);
        ASSERT_TRUE(object->GetPreview().Initialized());
        wrapper = object->GetWrapper();
        ASSERT_NE(wrapper, nullptr);
    }
    // Shuts the preview down while the player still exists, as the fixture's members are destroyed
    // only after this.
    void TearDown() override
    {
        // Null after a test that deleted the object itself.
        if (object)
            object->ShutdownPreview();
    }
    // Calls a method of the host object by number, as the script side does. It returns the
    // wrapper's own answer, 0 for a call that was accepted and 1 for one that was refused, and
    // gives the method's result through the pointer if one is passed.
    int Call(int number, std::vector<std::int64_t> args, std::int64_t* result = nullptr)
    {
        // The wrapper's argument array has a leading slot that is not an argument. It is added
        // here so that the tests list only the real ones, and it is left out of the count again
        // below.
        args.insert(args.begin(), 0);
        std::int64_t out = 0;
        const int answer =
            wrapper->InvokeMethod(&player, number, static_cast<long>(args.size() - 1), args.data(), out);
        if (result)
            *result = out;
        return answer;
    }
    // Script values travel as atoms, so plain numbers have to be wrapped before they go into an
    // argument list.
    std::int64_t Int(long v) { return player.IntToAtom(v); }

    // Declared in the derived fixture, so it is destroyed before the document.
    RecordingStagePlayer player;
    CPicASObj* object = nullptr;
    CPicASObjASWrapper* wrapper = nullptr;
};

// The properties are numbered from 0 to 9; any other number answers 1 and so does an attempt to
// set one. This test covers those that depend on the object alone, the next one those that depend
// on the stage.
TEST_F(PicASObjHostTest, PropertiesAnswerTheObjectsState)
{
    std::int64_t value = 0;
    ASSERT_EQ(wrapper->GetProperty(&player, 1, value), 0);
    EXPECT_EQ(player.Text(value), "string state");
    ASSERT_EQ(wrapper->GetProperty(&player, 7, value), 0);
    // The rectangle is given as corner and size, so the box 100..300 by 50..250 becomes 100, 50,
    // 200, 200. The texts are compared because two equal rectangles are separate script objects.
    EXPECT_EQ(player.Text(value), player.Text(player.RectToAtom(100, 50, 200, 200)));
    ASSERT_EQ(wrapper->GetProperty(&player, 0, value), 0);
    EXPECT_EQ(value, object->GetPreview().previewObject);
    ASSERT_EQ(wrapper->GetProperty(&player, 3, value), 0);
    // The atom leads back to the same object, not to a copy.
    EXPECT_EQ(player.AtomToPicObj(value), object);
    ASSERT_EQ(wrapper->GetProperty(&player, 4, value), 0);
    EXPECT_EQ(player.Text(value), "null") << "no incoming link";
    EXPECT_EQ(wrapper->GetProperty(&player, 10, value), 1);
    EXPECT_EQ(wrapper->GetProperty(&player, -1, value), 1);
    // The value goes back just as it was read; setting is refused whatever it holds.
    EXPECT_EQ(wrapper->SetProperty(&player, 1, value), 1);
    EXPECT_EQ(wrapper->CreateObject(&player), 1);
}

TEST_F(PicASObjHostTest, PropertiesAnswerTheLiveStagesViewOfTheObject)
{
    const std::int64_t id = player.GetMemoryManager().GetStagePlayerIDForPicObj(object);
    ASSERT_GT(id, 0);
    // Moves the object away from its box, so that the bounds (property 8) cannot be mistaken for
    // the box (property 7).
    MATRIX outside{fixed1, 0, 0, fixed1, 1100, 2050};
    object->SetMatrix(&outside);
    CPicBounds bounds;
    object->GetBounds(&bounds, false, true);
    const SRECT& b = bounds.m_rect;
    // The highlight setting is a static shared by all tests, so it is kept here and put back after
    // the cases.
    const bool usedDefault = CDrawSelectionBits::s_UseDefaultHiliteColor;

    std::int64_t value = 0;
    ASSERT_EQ(wrapper->GetProperty(&player, 2, value), 0);
    EXPECT_EQ(player.Text(value), "null") << "no display object yet";
    ASSERT_EQ(wrapper->GetProperty(&player, 5, value), 0);
    EXPECT_EQ(player.Text(value), "null") << "no incoming link";
    ASSERT_EQ(wrapper->GetProperty(&player, 6, value), 0);
    EXPECT_EQ(player.AtomToInt(value), id);
    ASSERT_EQ(wrapper->GetProperty(&player, 8, value), 0);
    EXPECT_EQ(player.Text(value), player.Text(player.RectToAtom(b.xmin, b.ymin, b.xmax - b.xmin, b.ymax - b.ymin)));
    EXPECT_EQ(b.xmin, 1100) << "the bounds follow the matrix, not the box";

    struct Case
    {
        const char* name;
        bool useDefault;
    } cases[] = {{"colours by kind", true}, {"the layer's colour", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawSelectionBits::s_UseDefaultHiliteColor = c.useDefault;
        ASSERT_EQ(wrapper->GetProperty(&player, 9, value), 0);
        // Asked again for each setting, so the property has to follow the setting and not an
        // earlier answer.
        EXPECT_EQ(player.AtomToInt(value), static_cast<std::int64_t>(object->stageOutlineColor()));
        if (c.useDefault) {
            EXPECT_NE(player.AtomToInt(value), 0) << "an object outside a layer still has its kind's colour";
        }
    }
    CDrawSelectionBits::s_UseDefaultHiliteColor = usedDefault;

    DrawContext context;
    context.player = &player;
    context.parentKey = 17;
    StageDisplayObject* display = object->CreateDisplayObject(&context);
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(wrapper->GetProperty(&player, 2, value), 0);
    // The property that answered null before the display object was made now names it.
    EXPECT_EQ(value, display->Atom());
}

TEST_F(PicASObjHostTest, CallsOnInstancesStopAtTheFirstThatAnswersTrue)
{
    DrawContext context;
    context.player = &player;
    for (long key : {17, 18}) {
        // One display object for each parent key, which gives the object two instances to call.
        context.parentKey = key;
        ASSERT_NE(object->CreateDisplayObject(&context), nullptr);
    }
    const std::int64_t host = object->GetPreview().hostObject;
    ASSERT_NE(host, 0);
    // A string takes the place of a function, because the recording player only passes the value
    // on and records it.
    const std::int64_t function = player.StringToAtom(CString(u"f"), false);
    struct Case
    {
        const char* name;
        bool refresh;
        bool answer;
        // With the answer false both instances are called. With true the walk ends at the first.
        int calls;
    } cases[] = {{"every instance, no refresh", false, false, 2}, {"stopped after the first, refreshed", true, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.m_changed.clear();
        player.m_answers["callOnAllInstancesGlue"] = player.BoolToAtom(c.answer);
        // The player's count runs on through the cases, so each case looks at the difference.
        const int before = player.CallCount(host, "callOnAllInstancesGlue");
        EXPECT_EQ(Call(0, {function, player.BoolToAtom(c.refresh)}), 0);
        EXPECT_EQ(player.CallCount(host, "callOnAllInstancesGlue") - before, c.calls);
        const auto* call = player.LastCall(host, "callOnAllInstancesGlue");
        ASSERT_NE(call, nullptr);
        ASSERT_EQ(call->arguments.size(), 2u) << "the instance's script object and the function";
        EXPECT_EQ(call->arguments[1], function);
        // The refresh marks the object once, not once for every instance called.
        EXPECT_EQ(std::count(player.m_changed.begin(), player.m_changed.end(), object), c.refresh ? 1 : 0);
    }
}

TEST_F(PicASObjHostTest, ChildDisplaysAndBoundsAnswerForTheNamedObject)
{
    const std::int64_t id = player.GetMemoryManager().GetStagePlayerIDForPicObj(object);
    // The second identifier belongs to no object. The script object is still made, but is given 0
    // in place of the identifier.
    for (std::int64_t asked : {id, id + 1000}) {
        std::int64_t result = 0;
        EXPECT_EQ(Call(3, {Int(static_cast<long>(asked))}, &result), 0);
        ASSERT_FALSE(player.m_asObjects.empty());
        EXPECT_EQ(player.m_asObjects.back().className, "ZuzorArod.display.StageDisplayObject");
        ASSERT_EQ(player.m_asObjects.back().arguments.size(), 1u);
        EXPECT_EQ(player.AtomToInt(player.m_asObjects.back().arguments[0]), asked == id ? id : 0);
    }

    MATRIX outside{fixed1, 0, 0, fixed1, 1100, 2050};
    object->SetMatrix(&outside);
    const auto rect = [&](long x, long y, long w, long h) { return player.Text(player.RectToAtom(x, y, w, h)); };
    // Asks through the script method: the object, the flags, and the first and last frame. The
    // answer is turned into text so that it can be compared with other rectangles.
    const auto asked = [&](CPicObj* target, int flags, int first, int last) {
        std::int64_t result = 0;
        EXPECT_EQ(Call(12, {player.PicObjToAtom(target), Int(flags), Int(first), Int(last)}, &result), 0);
        return player.Text(result);
    };
    const auto base = [&](CPicObj* target, int flags, int first, int last) {
        long x = 0, y = 0, w = 0, h = 0;
        // The qualified call goes round the override and gives the plain stage object's answer to
        // compare with.
        target->CPicObj::stageBounds(flags, first, last, x, y, w, h);
        return rect(x, y, w, h);
    };
    // A script-backed child answers the stage object's bounds for the flags,
    // placed at the box's corner when raw bounds are asked from frame 0.
    struct Case
    {
        const char* name;
        // Raw bounds are flag 1. The override differs from the base only when they are asked from
        // frame 0, so the last case, from frame 1, still has to match the base.
        int flags, first, last;
    } cases[] = {{"bounds", 0, 0, 0}, {"effect bounds", 4, 0, 0}, {"raw from frame 1", 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(asked(object, c.flags, c.first, c.last), base(object, c.flags, c.first, c.last));
        EXPECT_EQ(asked(t.keyframe, c.flags, c.first, c.last), base(t.keyframe, c.flags, c.first, c.last))
            << "a child that is not script-backed";
    }
    EXPECT_EQ(asked(object, 1, 0, 0), rect(100, 50, 200, 200));
    EXPECT_NE(asked(object, 0, 0, 0), asked(object, 1, 0, 0)) << "the flags choose the bounds";
    long x = 0, y = 0, w = 0, h = 0;
    // The call through a base pointer has to reach the override, which is how code that knows only
    // stage objects asks.
    CPicObj* asBase = object;
    ASSERT_TRUE(asBase->stageBounds(1, 0, 0, x, y, w, h));
    EXPECT_EQ(rect(x, y, w, h), rect(100, 50, 200, 200)) << "answered through the base";

    std::int64_t result = 0;
    // The identifier belongs to no object. The call itself is accepted with 0, and only its result
    // is null.
    EXPECT_EQ(Call(12, {Int(id + 1000), Int(0), Int(0), Int(0)}, &result), 0);
    EXPECT_EQ(player.Text(result), "null") << "no such object";
}

TEST_F(PicASObjHostTest, MethodsChangeTheObjectWithOneUndoItem)
{
    struct Case
    {
        const char* name;
        // 163839 is the largest width the script side may ask for. This is stricter than the
        // constructor, which takes up to 327680.
        long width;
        bool taken;
    } cases[] = {{"the largest width taken", 163839, true}, {"one more ignored", 163840, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SRECT before = object->GetBox();
        const int undos = t.UndoCount();
        t.Begin();
        // A width that is refused still answers 0, so the script side learns nothing from the
        // answer. The undo count and the box show what happened.
        EXPECT_EQ(Call(6, {Int(5), Int(6), Int(c.width), Int(100)}), 0);
        t.End();
        EXPECT_EQ(t.UndoCount(), undos + (c.taken ? 1 : 0));
        // When taken, the box runs from 5 to 5 + 163839 = 163844 and from 6 to 106. When ignored,
        // the position and the height are dropped along with the width.
        EXPECT_TRUE(SameRect(object->GetBox(), c.taken ? Box(5, 5 + c.width, 6, 106) : before))
            << Text(object->GetBox());
    }
    const int undos = t.UndoCount();
    t.Begin();
    EXPECT_EQ(Call(10, {player.StringToAtom(CString(u"new"), false)}), 0);
    t.End();
    EXPECT_EQ(object->GetData(), CString(u"new"));
    EXPECT_EQ(t.UndoCount(), undos + 1);
    t.Undo();
    // The undo brings back the data the fixture gave the object.
    EXPECT_EQ(object->GetData(), CString(u"state"));

    EXPECT_EQ(Call(11, {player.StringToAtom(CString(u"ser"), false), Int(0)}), 0);
    // The second argument names a tracker, and 0 stands for none.
    ASSERT_TRUE(object->GetSerializeData().has_value());
    EXPECT_EQ(*object->GetSerializeData(), CString(u"ser"));

    std::int64_t result = 0;
    EXPECT_EQ(Call(13, {player.PicObjToAtom(object)}, &result), 0);
    EXPECT_EQ(player.Text(result), "false");
    EXPECT_EQ(Call(2, {Int(7)}, &result), 0);
    EXPECT_EQ(player.AtomToInt(result), 0) << "no child with that id";
    // 14 is beyond the last method number and is refused, unlike a known method that finds nothing
    // to do.
    EXPECT_EQ(Call(14, {}), 1);
    // The resize needs four arguments. A call with fewer is refused before the box is touched.
    EXPECT_EQ(Call(6, {Int(1)}), 1) << "too few arguments";
}

TEST_F(PicASObjHostTest, HandlesOfStageObjectsAreLookedUpAndUnknownOnesIgnored)
{
    DrawContext context;
    context.player = &player;
    context.parentKey = 17;
    StageDisplayObject* display = object->CreateDisplayObject(&context);
    ASSERT_NE(display, nullptr);
    const std::int64_t id = player.GetMemoryManager().GetStagePlayerIDForPicObj(object);
    // An unknown handle (and a raw pointer value) changes nothing.
    EXPECT_EQ(Call(4, {Int(id + 1000), Int(17)}), 0);
    // The low bits of the object's address look like a number but are not an identifier the player
    // gave out. The method must look the number up and not treat it as a pointer.
    EXPECT_EQ(Call(5, {Int(reinterpret_cast<std::intptr_t>(object) & 0xFFFFFF), Int(17), Int(18)}), 0);
    EXPECT_EQ(object->DisplayObjects().count(17), 1u);
    EXPECT_EQ(Call(5, {Int(id), Int(17), Int(18)}), 0);
    // The same display object is now kept under the parent key 18 instead of 17.
    EXPECT_EQ(object->DisplayObjects().count(18), 1u);
    EXPECT_EQ(Call(4, {Int(id), Int(18)}), 0);
    // Removing key 18 leaves nothing, which also shows that the change of key moved the entry and
    // did not copy it.
    EXPECT_TRUE(object->DisplayObjects().empty());
}

// A tracker reaches the script side only as an identifier, which the player looks up again when
// the script side names it. An object that reports its serialise data with that identifier is
// marked in the tracker as done.
TEST_F(PicASObjHostTest, AFixUpHandsItsTrackerToTheScriptSideWhichMarksObjectsDoneInIt)
{
    const CString otherKind(u"Other");
    CPicASObj* peer = Place(Box(0, 100, 0, 100));
    CPicASObj* stranger = Place(Box(0, 100, 0, 100));
    stranger->Init(&otherKind, &kStage, &kRuntime, &kPreview, kPaths, 2);
    for (CPicASObj* o : {peer, stranger})
        o->PrepareForPlayer(&player);
    // The text the player answers when a change is to be wrapped for the script side. It is found
    // again below as the third argument of the fix.
    player.m_answers["createChangeXnObject"] = player.StringToAtom("change", false);
    // The tracker keeps its entries by the connection part of an object, so the keys looked up
    // below have to be that part's address.
    auto* self = static_cast<ConnectionInitiator*>(object);
    auto* peerPart = static_cast<ConnectionInitiator*>(peer);
    auto* strangerPart = static_cast<ConnectionInitiator*>(stranger);
    // Declared outside the block so that the identifier can still be tried after the tracker has
    // gone.
    std::int64_t trackerId = 0;
    {
        ChangedConnectionTracker tracker;
        // Records the object with a custom fix asked for, which gives its entry the requested flag
        // before the fix runs.
        tracker.Record(self, true);
        trackerId = player.GetMemoryManager().GetStagePlayerIDForPassableObject(&tracker);
        ASSERT_NE(trackerId, 0);
        EXPECT_EQ(player.GetMemoryManager().GetStagePassableObjectForStagePlayerID(trackerId), &tracker);

        object->CustomFixConnections(1, &tracker);
        const auto* fix = player.LastCall(object->GetPreview().previewObject, "fixDataForChangedXns");
        ASSERT_NE(fix, nullptr);
        ASSERT_EQ(fix->arguments.size(), 3u) << "the commit flag, the tracker, one change";
        EXPECT_EQ(player.Text(fix->arguments[0]), "false");
        EXPECT_EQ(player.AtomToInt(fix->arguments[1]), trackerId);
        EXPECT_EQ(player.Text(fix->arguments[2]), "string change");
        // The fix adds the done flag and leaves the requested one in place.
        EXPECT_EQ(tracker.m_initiators.at(self),
                  ChangedConnectionTracker::kCustomFixRequested | ChangedConnectionTracker::kCustomFixDone);

        // The script side's serialise data names the tracker: an object it
        // does not hold is added as done; one it holds keeps its flags; an
        // unknown identifier or none adds nothing.
        struct Case
        {
            const char* name;
            CPicASObj* target;
            std::int64_t id;
        } cases[] = {{"a new entry", peer, trackerId},
                     {"a held entry", object, trackerId},
                     {"an unknown tracker", stranger, trackerId + 1000},
                     {"no tracker", stranger, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each object answers through its own wrapper, so the wrapper used decides which
            // object is marked.
            CPicASObjASWrapper* host = c.target->GetWrapper();
            ASSERT_NE(host, nullptr);
            std::int64_t args[3] = {0, player.StringToAtom(CString(u"ser"), false), Int(static_cast<long>(c.id))};
            std::int64_t out = 0;
            EXPECT_EQ(host->InvokeMethod(&player, 11, 2, args, out), 0);
            // The data is taken in all four cases. An unknown tracker affects only the marking.
            ASSERT_TRUE(c.target->GetSerializeData().has_value());
        }
        // Only done: no fix was asked for this object, and reporting its data does not add that
        // flag afterwards.
        EXPECT_EQ(tracker.m_initiators.at(peerPart), ChangedConnectionTracker::kCustomFixDone);
        EXPECT_EQ(tracker.m_initiators.at(self),
                  ChangedConnectionTracker::kCustomFixRequested | ChangedConnectionTracker::kCustomFixDone);
        EXPECT_EQ(tracker.m_initiators.count(strangerPart), 0u);
    }
    // The tracker is gone: its identifier finds nothing and a late call
    // changes nothing.
    EXPECT_EQ(player.GetMemoryManager().GetStagePassableObjectForStagePlayerID(trackerId), nullptr);
    std::int64_t args[3] = {0, player.StringToAtom(CString(u"late"), false), Int(static_cast<long>(trackerId))};
    std::int64_t out = 0;
    EXPECT_EQ(peer->GetWrapper()->InvokeMethod(&player, 11, 2, args, out), 0);
    // The late call still sets the data, although its tracker can no longer be found.
    EXPECT_EQ(*peer->GetSerializeData(), CString(u"late"));
    {
        ChangedConnectionTracker next;
        // If an identifier were used again, a late call meant for the old tracker would mark an
        // object in the new one.
        EXPECT_NE(player.GetMemoryManager().GetStagePlayerIDForPassableObject(&next), trackerId)
            << "identifiers are never given again";
    }
    // TearDown shuts down only the fixture's own object, so these two have to be shut down here,
    // while the player still exists.
    for (CPicASObj* o : {peer, stranger})
        o->ShutdownPreview();
}

// A change of connections is queued as one on the live stage; afterwards
// the object's display object goes with its preview object to its own
// player to be finished, never to another player, and nothing goes
// without one.
TEST_F(PicASObjHostTest, AConnectionChangeIsQueuedAndTheInstanceHandedOnToBeFinished)
{
    RecordingStagePlayerManager& stage = RecordStage(t.doc);
    object->InvalidateXns();
    // Exactly one entry, so the change is queued once.
    EXPECT_EQ(stage.m_connectionsChanged, (std::vector<CPicObj*>{object}));

    object->ValidateConnectionsAfterChange(&player);
    EXPECT_TRUE(player.m_instancesToFinish.empty()) << "not on the stage yet";
    DrawContext context;
    context.player = &player;
    context.parentKey = 4;
    // From here on the object has a display object on this player, which the first call above
    // lacked.
    StageDisplayObject* display = object->stageDraw(&context);
    ASSERT_NE(display, nullptr);
    RecordingStagePlayer other;
    object->ValidateConnectionsAfterChange(&other);
    // Null is allowed and does nothing.
    object->ValidateConnectionsAfterChange(nullptr);
    EXPECT_TRUE(other.m_instancesToFinish.empty());
    EXPECT_TRUE(player.m_instancesToFinish.empty());
    object->ValidateConnectionsAfterChange(&player);
    // One pair only, from the last call: the display object first, then the preview object that
    // finishes it.
    EXPECT_EQ(player.m_instancesToFinish,
              (std::vector<std::pair<long long, long long>>{{display->Atom(), object->GetPreview().previewObject}}));
}

TEST_F(PicASObjHostTest, A3DObjectDrawsItsTranslationAxesFromTheSelectionsCentre)
{
    DrawContext context;
    context.player = &player;
    context.parentKey = 3;
    StageDisplayObject* display = object->CreateDisplayObject(&context);
    ASSERT_NE(display, nullptr);
    const SRECT selection = Box(1000, 3000, 2000, 6000);   // centre 2000, 4000 twips

    // Flat: nothing 3D, no axes, no 3D bounds.
    EXPECT_FALSE(object->Invalidate3DMovie());
    // Asks for the 3D bounds only if the object has a 3D matrix, so the player's flag stays off
    // here.
    object->Select3DMovieBound(&player);
    EXPECT_FALSE(player.GetDraw3DBounds());
    object->DrawSelectionDecorators(display, selection);
    EXPECT_EQ(player.CallCount(display->Atom(), "draw3DAxis"), 0);

    struct Case
    {
        const char* name;
        float scale;
        // A scale of 100 puts the ends of the axes beyond the range they may reach, and then none
        // of the axes are drawn.
        bool drawn;
    } cases[] = {{"turned", 1.0f, true}, {"axes reaching too far", 100.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix3D m;
        m.rotateAxis(0, 0.5f);
        m.scale(c.scale, c.scale, c.scale);
        object->SetMatrix3D(m, false);
        EXPECT_TRUE(object->Invalidate3DMovie());
        object->Select3DMovieBound(&player);
        EXPECT_TRUE(player.GetDraw3DBounds());
        // Turned off by hand, since otherwise the next case would find it on without having set
        // it.
        player.SetDraw3DBounds(false);
        const int before = player.CallCount(display->Atom(), "draw3DAxis");
        object->DrawSelectionDecorators(display, selection);
        ASSERT_EQ(player.CallCount(display->Atom(), "draw3DAxis"), before + (c.drawn ? 1 : 0));
        if (!c.drawn)
            continue;
        // Four points of two numbers each: the centre, then the ends of the three axes.
        const std::vector<double> n = player.Numbers(player.LastCall(display->Atom(), "draw3DAxis"));
        ASSERT_EQ(n.size(), 8u);
        // The selection's centre in pixels, 2000 / 20 = 100 and 4000 / 20 = 200. The call takes
        // pixels while the selection is in twips.
        EXPECT_DOUBLE_EQ(n[0], 100.0) << "pixels";
        EXPECT_DOUBLE_EQ(n[1], 200.0);
        SPOINT raw[4];
        // These points are in twips and start from the object's own origin. Only the distances
        // from the first point can be compared, because the drawing moves the axes to the
        // selection's centre.
        ASSERT_EQ(object->Get3DTranslationAxisPts(raw), 4);
        for (int i = 1; i < 4; ++i) {
            EXPECT_NEAR(n[2 * i] - n[0], (raw[i].x - raw[0].x) / 20.0, 1e-9) << "axis " << i;
            EXPECT_NEAR(n[2 * i + 1] - n[1], (raw[i].y - raw[0].y) / 20.0, 1e-9) << "axis " << i;
        }
    }

    // Turned and selected in a view, its selection feedback draws the axes
    // after the selection, except while the view is in a transform mode.
    Matrix3D turned;
    turned.rotateAxis(0, 0.5f);
    object->SetMatrix3D(turned, false);
    int viewToken = 0;
    // This display object was made directly and not by a drawing with a view, so its view and its
    // being selectable have to be set by hand before it can give selection feedback.
    display->SetView(reinterpret_cast<CStagePlayerView*>(&viewToken));
    display->SetSelectable(true);   // as one made for a view
    object->SetSelected(true);
    for (bool transforming : {false, true}) {
        SCOPED_TRACE(transforming ? "in a transform mode" : "not transforming");
        player.m_transformMode = transforming;
        const int before = player.CallCount(display->Atom(), "draw3DAxis");
        // The feedback reports success in both cases. Only the drawing of the axes depends on the
        // transform mode.
        EXPECT_TRUE(object->PrepareSelectionFeedback(display));
        EXPECT_EQ(player.CallCount(display->Atom(), "draw3DAxis"), before + (transforming ? 0 : 1));
    }
    player.m_transformMode = false;

    // Shown in a second view too, that one under a transform tool: the
    // first view's feedback draws the axes on its own display alone.
    context.parentKey = 4;
    // Another parent key gives the same object a second display object beside the first.
    StageDisplayObject* other = object->CreateDisplayObject(&context);
    ASSERT_NE(other, nullptr);
    int otherToken = 0;
    other->SetView(reinterpret_cast<CStagePlayerView*>(&otherToken));
    other->SetSelectable(true);
    // Marks a single view, where the mode used above holds for the player as a whole.
    player.m_transformingViews.insert(other->View());
    EXPECT_TRUE(object->PrepareSelectionFeedback(other));
    // Counted after the other view's feedback, so that the difference belongs to the call on the
    // first display alone.
    const int before = player.CallCount(display->Atom(), "draw3DAxis");
    EXPECT_TRUE(object->PrepareSelectionFeedback(display));
    EXPECT_EQ(player.CallCount(display->Atom(), "draw3DAxis"), before + 1);
    EXPECT_EQ(player.CallCount(other->Atom(), "draw3DAxis"), 0) << "none under the other view's transform tool";
    player.m_transformingViews.clear();
    object->SetSelected(false);
}

// A kind's preview comes from its libraries: objects of one kind share one
// preview object, whose calls name each object by its host object first;
// the box goes to it in pixels, a null answer for the data changes nothing,
// and shutting down removes the object's instances and lets its host object
// go.
TEST_F(PicASObjHostTest, ObjectsOfAKindShareItsPreviewWhichNamesEachByItsHostObject)
{
    // Of the fixture's kind but with another box, 0..400 by 0..200, which is 20 by 10 pixels.
    CPicASObj* other = Place(Box(0, 400, 0, 200));
    other->PrepareForPlayer(&player);
    const std::int64_t preview = object->GetPreview().previewObject;
    ASSERT_TRUE(other->GetPreview().Initialized());
    EXPECT_EQ(other->GetPreview().previewObject, preview) << "one preview object for the kind";
    EXPECT_EQ(object->GetStagePreview().PreviewObject(), preview);
    const std::int64_t host = object->GetPreview().hostObject, otherHost = other->GetPreview().hostObject;
    EXPECT_NE(host, otherHost);
    // The object holds one lock on its host object for as long as its preview is in use. The count
    // is back at 0 after the shutdown below.
    EXPECT_EQ(player.m_locks[otherHost], 1);
    // The preview is kept with the information about the kind's library, where the second object
    // finds it instead of making another.
    EXPECT_EQ(player.Text(player.Property(player.m_libraryInfos.begin()->second, "preview")),
              player.Text(preview));

    DrawContext context;
    context.player = &player;
    context.parentKey = 5;
    StageDisplayObject* display = other->stageDraw(&context);
    ASSERT_NE(display, nullptr);
    const auto* added = player.LastCall(preview, "addInstance");
    ASSERT_NE(added, nullptr);
    // The host object comes first, then the display object to be filled. The shared preview tells
    // by the first which object is meant.
    EXPECT_EQ(added->arguments, (std::vector<std::int64_t>{otherHost, display->Atom()}));

    // A plain horizontal scale by 2 resizes the box; the preview hears of
    // it in pixels, with the display objects after the flags.
    MATRIX twice{fixed1 * 2, 0, 0, fixed1, 0, 0};
    // Doubles the box to 0..800, while the matrix keeps its scale.
    other->TransformRect(&twice);
    const auto* bounds = player.LastCall(preview, "updateRawBounds");
    ASSERT_NE(bounds, nullptr);
    ASSERT_EQ(bounds->arguments.size(), 9u);
    EXPECT_EQ(bounds->arguments[0], otherHost);
    const std::vector<double> n = player.Numbers(bounds);
    // The new size is 800 / 20 = 40 by 200 / 20 = 10 pixels and the old one 20 by 10. The first
    // number is left out here, as it is the host object checked above.
    EXPECT_EQ(std::vector<double>(n.begin() + 1, n.begin() + 8), (std::vector<double>{40, 10, 0, 0, 20, 10, 3}));
    EXPECT_EQ(bounds->arguments[8], display->Atom());

    player.m_answers["getDataFromAS"] = player.NullObjectAtom();
    other->UpdateDataFromAS();
    // The null answer has to leave the data alone. Taking it as an empty string would wipe the
    // object's state.
    EXPECT_EQ(other->GetData(), CString(u"state")) << "no data answered: kept";
    player.m_answers["getDataFromAS"] = player.StringToAtom(CString(u"edited"), false);
    other->UpdateDataFromAS();
    EXPECT_EQ(other->GetData(), CString(u"edited"));
    EXPECT_EQ(player.LastCall(preview, "getDataFromAS")->arguments, (std::vector<std::int64_t>{otherHost}));

    other->ShutdownPreview();
    EXPECT_FALSE(other->GetPreview().Initialized());
    // Names only this object's host, so the instances of the other object on the shared preview
    // stay.
    EXPECT_EQ(player.LastCall(preview, "removeAllInstances")->arguments, (std::vector<std::int64_t>{otherHost}));
    EXPECT_EQ(player.m_locks[otherHost], 0);
    EXPECT_TRUE(object->GetPreview().Initialized()) << "the other object of the kind keeps it";
}

TEST_F(PicASObjHostTest, AWrapperOutlivesNeitherItsObjectNorThePlayersHold)
{
    // The player lets go: the object forgets the wrapper.
    EXPECT_EQ(CPicASObjASWrapper::ObjectDisconnect(&player, wrapper), 1);
    // From here on the test no longer touches the first wrapper, which the player has let go.
    EXPECT_EQ(object->GetWrapper(), nullptr);
    // A new preview makes a new wrapper; destroying the object leaves it
    // answering 1.
    object->ShutdownPreview();
    // The shutdown above is needed first: the preview was still in use, and only a new one brings
    // a new wrapper.
    object->PrepareForPlayer(&player);
    // Kept in a local, because the object that could answer it is deleted next.
    CPicASObjASWrapper* second = object->GetWrapper();
    ASSERT_NE(second, nullptr);
    object->Orphan();
    delete object;
    // Tells TearDown that there is no object left to shut down.
    object = nullptr;
    std::int64_t value = 0;
    // The wrapper outlives the object but has lost its link to it, so it refuses with 1 instead of
    // reaching into the deleted object.
    EXPECT_EQ(second->GetProperty(&player, 1, value), 1);
    std::int64_t args[2] = {0, player.StringToAtom(CString(u"x"), false)};
    EXPECT_EQ(second->InvokeMethod(&player, 10, 1, args, value), 1);
    // The player's own letting go comes last and is still answered with 1, although there is no
    // object left to be told.
    EXPECT_EQ(CPicASObjASWrapper::ObjectDisconnect(&player, second), 1);
}

}  // namespace picasobjtest
