// The 3D centre a clip keeps when it is first turned or pushed in depth: the
// pivot the 3D tools turn it about, kept through the binary record and the
// XKS element.
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparText.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/tests/ShapeXKSCollector.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "XKS/XKSValueRecords.h"

using namespace symboltest;

namespace {

// Keeps the 3D values of the element written: an instance's or a rich
// text container's.
class ThreeDValues : public wadr::shapetest::NullHandler
{
public:
    wadr::QELTErrorPtr startDOMSymbolInstance2(const char*, const wadr::CXKAccessAttribGroup&,
                                               const wadr::CXKElementAttrs&, wadr::CXKSymbolType, wadr::CKSBlendMode,
                                               const wadr::CKSMatrix3D* m3d, const wadr::CKSReal& rx,
                                               const wadr::CKSReal& ry, const wadr::CKSReal& rz,
                                               const wadr::CKSReal& cx, const wadr::CKSReal& cy,
                                               const wadr::CKSReal& cz, wadr::CXKSymbolInstance_loop, unsigned, bool,
                                               bool, const char*, const char*, bool, bool, bool) override
    {
        return Keep(m3d, rx, ry, rz, cx, cy, cz);
    }
    wadr::QELTErrorPtr startDOMVeldsparText(const wadr::CXKElementAttrs&, int, int, int, int, wadr::CKSBlendMode,
                                            const wadr::CKSMatrix3D* m3d, const wadr::CKSReal& rx,
                                            const wadr::CKSReal& ry, const wadr::CKSReal& rz,
                                            const wadr::CKSReal& cx, const wadr::CKSReal& cy,
                                            const wadr::CKSReal& cz, const char*, const char*) override
    {
        return Keep(m3d, rx, ry, rz, cx, cy, cz);
    }
    std::optional<wadr::CKSMatrix3D> matrix;
    std::array<double, 3> rotation{};
    std::array<double, 3> centre{};
    int elements = 0;

private:
    wadr::QELTErrorPtr Keep(const wadr::CKSMatrix3D* m3d, const wadr::CKSReal& rx, const wadr::CKSReal& ry,
                            const wadr::CKSReal& rz, const wadr::CKSReal& cx, const wadr::CKSReal& cy,
                            const wadr::CKSReal& cz)
    {
        if (m3d)
            matrix = *m3d;
        rotation = {rx.toDouble(), ry.toDouble(), rz.toDouble()};
        centre = {cx.toDouble(), cy.toDouble(), cz.toDouble()};
        ++elements;
        return nullptr;
    }
};

// The document seen through a perspective of 528 px focal length, its
// stage player taken off again afterwards.
struct PerspectiveOnStage
{
    explicit PerspectiveOnStage(CSketchDoc& d) : doc(d)
    {
        player.m_projection = turnedtest::Perspective528;
        doc.SetStagePlayer(&player);
    }
    ~PerspectiveOnStage() { doc.SetStagePlayer(nullptr); }
    PerspectiveOnStage(const PerspectiveOnStage&) = delete;
    PerspectiveOnStage& operator=(const PerspectiveOnStage&) = delete;
    CSketchDoc& doc;
    RecordingStagePlayer player;
};

void ExpectCentre(const SPOINT3D& got, const SPOINT3D& want)
{
    EXPECT_NEAR(got.x, want.x, 1);
    EXPECT_NEAR(got.y, want.y, 1);
    EXPECT_NEAR(got.z, want.z, 1);
}

// A 200 x 100 px box placed at (111, 43) px, its centre at (211, 93) px,
// seen through a perspective of 528 px focal length towards (275, 200) px:
// turned in depth its frame's middle is not its pivot.
TEST(TurnedCentre, AClipFirstTurnedOrPushedInDepthKeepsItsPivotAsItsCentreThroughSaveAndReopen)
{
    SymbolDocument d;
    d.doc.SetKsaVersionForSaveAs(130);
    CDocumentPage* page = d.AddSymbol(1, {1}, {0});
    auto* frame = static_cast<CPicFrame*>(page->GetContent()->GetFirstChild()->GetFirstChild());
    picshapetest::AddFilledRect(frame, SRECT{0, 4000, 0, 2000}, 0xff3366ccu);
    const PerspectiveOnStage stage(d.doc);

    const float cx = 4220, cy = 1860;
    const SPOINT3D pivot{4220, 1860, 0};
    Matrix3D deeper;
    deeper.move(0, 0, 400);
    const struct
    {
        const char* name;
        std::vector<Matrix3D> steps;  // each concatenated after the last
        bool carry;                   // the step carries a stored centre along
        SPOINT3D centre;              // where the centre then is
    } cases[] = {
        {"turned 28 degrees about x", {turnedtest::TurnedRound(0, 28, cx, cy)}, false, pivot},
        {"turned -35 degrees about y", {turnedtest::TurnedRound(1, -35, cx, cy)}, false, pivot},
        {"turned about y in two steps",
         {turnedtest::TurnedRound(1, -20, cx, cy), turnedtest::TurnedRound(1, -15, cx, cy)},
         false,
         pivot},
        {"turned about x and y, carried", {turnedtest::TurnedRound(0, 30, cx, cy), turnedtest::TurnedRound(1, 25, cx, cy)},
         true, pivot},
        {"pushed 20 px deep", {deeper}, true, SPOINT3D{4220, 1860, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPicSymbol* s = d.Place(page);
        MATRIX placed{fixed1, 0, 0, fixed1, 2220, 860};
        s->SetMatrix(&placed);
        ASSERT_FALSE(s->HasCenter3D());
        // The pivot the 3D tools take at the start of a drag.
        SPOINT3D start;
        s->GetThreeDInstance()->GetCenter3D(start, false);
        ExpectCentre(start, pivot);

        for (const Matrix3D& step : c.steps)
            s->Concat3DMatrix(step, c.carry);
        ASSERT_TRUE(s->HasMatrix3D());
        ASSERT_TRUE(s->HasCenter3D());
        ExpectCentre(s->GetStoredCenter3D(), c.centre);
        SPOINT3D next;
        s->GetThreeDInstance()->GetCenter3D(next, false);
        ExpectCentre(next, c.centre);

        // The binary record.
        const recordtest::Bytes bytes =
            recordtest::Store(130, [&](CArchive& ar) { s->Serialize(ar); }, &d.doc);
        CPicSymbol back(false);
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &d.doc), 0);
        ASSERT_TRUE(back.HasCenter3D());
        ExpectCentre(back.GetStoredCenter3D(), c.centre);
        EXPECT_TRUE(back.GetMatrix3DImpl().nearEqual(s->GetMatrix3DImpl()));
        back.Detach();

        // The XKS element, in pixels, read into a new instance.
        ThreeDValues written;
        s->WriteXKS(&written, nullptr, -1);
        ASSERT_EQ(written.elements, 1);
        ASSERT_TRUE(written.matrix.has_value());
        EXPECT_NEAR(written.centre[0], c.centre.x / 20.0, 0.05);
        EXPECT_NEAR(written.centre[1], c.centre.y / 20.0, 0.05);
        EXPECT_NEAR(written.centre[2], c.centre.z / 20.0, 0.05);
        CPicSymbol* reopened = d.Place(page);
        const wadr::CKSReal rx(written.rotation[0]), ry(written.rotation[1]), rz(written.rotation[2]);
        const wadr::CKSReal wx(written.centre[0]), wy(written.centre[1]), wz(written.centre[2]);
        reopened->ReadXKS(false, 0, false, &*written.matrix, rx, ry, rz, wx, wy, wz, nullptr, 0, 0, false, false,
                          nullptr, nullptr, false, false, nullptr);
        ASSERT_TRUE(reopened->HasCenter3D());
        ExpectCentre(reopened->GetStoredCenter3D(), c.centre);
        EXPECT_TRUE(reopened->GetMatrix3DImpl().nearEqual(s->GetMatrix3DImpl()));
    }
}

// A rich text container keeps its pivot as its centre when it is first
// turned in depth, as a clip does: the middle of its box where its matrix
// places it, about which the 3D tools turn it; kept through the binary
// record and the XKS element.
TEST(TurnedCentre, ARichTextContainerFirstTurnedKeepsItsPivotAsItsCentreThroughSaveAndReopen)
{
    SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(1, {1}, {0});
    auto* frame = static_cast<CPicFrame*>(page->GetContent()->GetFirstChild()->GetFirstChild());
    const PerspectiveOnStage stage(d.doc);

    const SPOINT3D pivot{4220, 1860, 0};
    const struct
    {
        int axis;
        float degrees;
    } turns[] = {{0, 28}, {1, -35}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(testing::Message() << "axis " << turn.axis << ", " << turn.degrees << " degrees");
        const SRECT box{0, 4000, 0, 2000};
        auto* text = new CPicVeldsparText(&box, CString(u"<TextFlow><p>depth</p></TextFlow>"), false);
        frame->AddChild(text, CPicObj::kLast);
        MATRIX placed{fixed1, 0, 0, fixed1, 2220, 860};
        text->SetMatrix(&placed);
        ThreeDInstance* threeD = text->GetThreeDInstance();
        ASSERT_NE(threeD, nullptr);
        ASSERT_FALSE(threeD->HasCenter3D());
        SPOINT3D start;
        threeD->GetCenter3D(start, false);
        ExpectCentre(start, pivot);
        threeD->Concat3DMatrix(turnedtest::TurnedRound(turn.axis, turn.degrees, 4220, 1860), false);
        ASSERT_TRUE(text->HasMatrix3D());
        ASSERT_TRUE(threeD->HasCenter3D());
        ExpectCentre(threeD->GetStoredCenter3D(), pivot);
        SPOINT3D next;
        threeD->GetCenter3D(next, false);
        ExpectCentre(next, pivot);

        // The binary record.
        const recordtest::Bytes bytes =
            recordtest::Store(130, [&](CArchive& ar) { text->Serialize(ar); }, &d.doc);
        CPicVeldsparText back(nullptr, CString(), false);
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &d.doc), 0);
        ASSERT_TRUE(back.GetThreeDInstance()->HasCenter3D());
        ExpectCentre(back.GetThreeDInstance()->GetStoredCenter3D(), pivot);
        EXPECT_TRUE(back.GetThreeDInstance()->GetMatrix3DImpl().nearEqual(threeD->GetMatrix3DImpl()));

        // The XKS element, in pixels, read into a new container.
        ThreeDValues written;
        text->WriteXKS(&written, nullptr, -1);
        ASSERT_EQ(written.elements, 1);
        ASSERT_TRUE(written.matrix.has_value());
        EXPECT_NEAR(written.centre[0], pivot.x / 20.0, 0.05);
        EXPECT_NEAR(written.centre[1], pivot.y / 20.0, 0.05);
        EXPECT_NEAR(written.centre[2], pivot.z / 20.0, 0.05);
        double matrix3D[16];
        for (int i = 0; i < 16; ++i)
            matrix3D[i] = written.matrix->m_values[i];
        CPicVeldsparText reopened(&box, CString(u"<TextFlow><p>depth</p></TextFlow>"), false);
        ASSERT_TRUE(reopened.ReadXKS(nullptr, false, false, false, false, nullptr, 0, matrix3D, written.rotation[0],
                                     written.rotation[1], written.rotation[2], written.centre[0],
                                     written.centre[1], written.centre[2], nullptr, nullptr));
        ASSERT_TRUE(reopened.GetThreeDInstance()->HasCenter3D());
        ExpectCentre(reopened.GetThreeDInstance()->GetStoredCenter3D(), pivot);
        EXPECT_TRUE(reopened.GetThreeDInstance()->GetMatrix3DImpl().nearEqual(threeD->GetMatrix3DImpl()));
    }
}

} // namespace
