// A gradient fill given while the shape's edges are given under a matrix
// of their own (an object's) keeps its own matrix: the core places it
// through that matrix, as it places the edges. A host that gives the
// style so but its edges already taken through the matrix has the style
// taken through it too, as if the host had given it so.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StageCoreTestHost.h"
#include "playerengine/BitBuffer.h"

namespace stagecore_style_under_matrix_test {

using stagecoretest::DrawingViewFixture;
using stagecoretest::State;
using stagecoretest::WorstDifference;

constexpr int kPixels = 64;
constexpr SFIXED kToPixels = 3277;   // twips to device pixels, 16.16: about 1/20

// How the host gives the square and its gradient.
enum class Given {
    through,       // the style's matrix and the edges taken through the object's
    under,         // the style and the edges under the object's matrix
    styleUnder,    // the style under it, the edges taken through it
};
struct SquareHost {
    Given given = Given::through;
    MATRIX object{}, gradient{};
};
SquareHost& Host()
{
    static SquareHost host;
    return host;
}

// A square of ±3,000 twips (past the view's sides) filled with a
// black-to-white gradient.
void BuildSquare(QXP* handle, void*, unsigned long, void* shape)
{
    QXPFunctionTable* t = State().player;
    const SquareHost& h = Host();
    const auto setMatrix = [&](const MATRIX* m) {
        const QXShapeMatrix given = m ? QXShapeMatrix{m->a, m->b, m->c, m->d, m->tx, m->ty} : QXShapeMatrix{};
        ASSERT_EQ(QXSlotAs<qxp::SetEdgeMatrix>(t->entries[kQXP_SetEdgeMatrix])(handle, shape, m ? &given : nullptr), 0);
    };
    QXSlotAs<qxp::BeginShape>(t->entries[kQXP_BeginShape])(handle, shape, 1, 0);
    MATRIX style = h.gradient;
    if (h.given == Given::through)
        MatrixConcat(&h.gradient, &h.object, &style);
    else
        setMatrix(&h.object);
    QXGradientRecord g{};
    g.type = 0x10;
    const std::int64_t m[6] = {style.a, style.b, style.c, style.d, style.tx, style.ty};
    std::copy(m, m + 6, g.matrix);
    g.stopCount = 2;
    g.stops[0] = {0, QXColorRecord{0, 0, 0, 255}};
    g.stops[1] = {255, QXColorRecord{255, 255, 255, 255}};
    ASSERT_EQ(QXSlotAs<qxp::AddGradientFill>(t->entries[kQXP_AddGradientFill])(handle, shape, &g), 0);
    if (h.given == Given::styleUnder)
        setMatrix(nullptr);
    SPOINT p[5] = {{-3000, -3000}, {3000, -3000}, {3000, 3000}, {-3000, 3000}, {-3000, -3000}};
    if (h.given != Given::under)
        for (SPOINT& q : p)
            MatrixTransformPoint(&h.object, &q, &q);
    auto edge = QXSlotAs<qxp::AddEdge>(t->entries[kQXP_AddEdge]);
    for (int i = 0; i < 4; ++i) {
        const QXEdgePoint a{p[i].x, p[i].y}, b{p[i + 1].x, p[i + 1].y};
        edge(handle, shape, i == 0, &a, nullptr, &b, true, 0, 1, 0);
    }
    if (h.given == Given::under)
        setMatrix(nullptr);
}

class StageCoreStyleUnderMatrix : public DrawingViewFixture {
protected:
    void SetUp() override
    {
        SetUpDrawingView(kPixels, kToPixels);
        m_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildSquare);
    }
    void Paint(Given given, std::int64_t id, CBitBuffer& out)
    {
        Host().given = given;
        const QXAtom shape = New("authoring.authExternalShape", {Int(id)});
        ASSERT_EQ(Call(Root(), "AddChildToParent", {shape, m_view, Int(-1)}), 0);
        Play();
        ASSERT_TRUE(out.CreateBits(kPixels, kPixels));
        for (int y = 0; y < kPixels; ++y)
            for (int x = 0; x < kPixels; ++x)
                out.Row(y)[x] = m_pixels.Pixel(x, y);
        ASSERT_EQ(Call(Root(), "RemoveFromParent", {shape}), 0);
        Play();
    }
};

// Objects turned, scaled and moved: the gradient given under the object's
// matrix lands where the one taken through it does (a level apart at
// most: the products are rounded apart), and given under it with the
// edges taken through it, on the same pixels exactly. Turned the wrong
// way, scaled twice or left at the origin it would lie far off.
TEST_F(StageCoreStyleUnderMatrix, AGradientGivenUnderTheObjectsMatrixIsPlacedThroughIt)
{
    const auto turned = [](double degrees, double scale, SCOORD tx, SCOORD ty) {
        const double r = degrees * M_PI / 180.0;
        auto fixed = [](double v) { return static_cast<SFIXED>(std::lround(v * 65536.0)); };
        return MATRIX{fixed(scale * std::cos(r)), fixed(scale * std::sin(r)), fixed(-scale * std::sin(r)),
                      fixed(scale * std::cos(r)), tx, ty};
    };
    const struct {
        const char* what;
        MATRIX object;
    } cases[] = {
        {"moved", turned(0, 1, 641, 637)},
        {"turned 30 degrees, scaled 1.5", turned(30, 1.5, 640, 640)},
        {"turned 120 degrees, scaled 0.8", turned(120, 0.8, 601, 677)},
    };
    std::int64_t id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host().object = c.object;
        Host().gradient = MATRIX{1190, 260, -260, 1190, 37, -23};
        CBitBuffer through, under, styleUnder;
        ASSERT_NO_FATAL_FAILURE(Paint(Given::through, ++id, through));
        ASSERT_NO_FATAL_FAILURE(Paint(Given::under, ++id, under));
        ASSERT_NO_FATAL_FAILURE(Paint(Given::styleUnder, ++id, styleUnder));
        EXPECT_NE(through.Pixel(32, 32), 0xFFFFFFFFu) << "the square is painted";
        EXPECT_LE(WorstDifference(under, through), 1);
        EXPECT_EQ(WorstDifference(styleUnder, through), 0);
    }
}

} // namespace stagecore_style_under_matrix_test
