// Two gradient strokes of one width and colours crossing, given to the
// stage core as a host gives a turned object's: each one's matrix carried
// through the object's and, where the host gives it, the stacking key of
// the style's own matrix after it. The core stacks them by the keys given,
// and a stroke without one by the matrix it was given; a key is refused
// unless the style added last in the open section is a gradient line.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "StageCoreTestHost.h"
#include "playerengine/BitBuffer.h"

namespace stagecore_line_gradient_key_test {

using stagecoretest::DrawingViewFixture;
using stagecoretest::State;

constexpr int kPixels = 64;
constexpr SFIXED kToPixels = 3277;   // twips to device pixels, 16.16: about 1/20

// The keys the host gives after each gradient line (none: not given), and
// what the core answered to every key the host gave, in order.
struct CrossingHost {
    std::optional<std::int32_t> lightKey, darkKey;
    std::vector<std::int32_t> answers;
};
CrossingHost& Crossing()
{
    static CrossingHost host;
    return host;
}

// A linear gradient from `from` to `to` along x, `scale` (16.16) of the
// gradient square, centred at (x, 640) twips.
QXGradientRecord Ramp(QXColorRecord from, QXColorRecord to, std::int64_t scale, std::int64_t x)
{
    QXGradientRecord g{};
    g.type = 0x10;
    const std::int64_t m[6] = {scale, 0, 0, scale, x, 640};
    std::copy(m, m + 6, g.matrix);
    g.stopCount = 2;
    g.stops[0] = {0, from};
    g.stops[1] = {255, to};
    return g;
}

// Line 1 (light) from (200, 200) to (1080, 1080) twips, line 2 (dark) from
// (1080, 200) to (200, 1080), both 160 twips wide, black and white stops.
// Where they cross, (640, 640), each lies past its gradient's end: the
// light one white, the dark one black. The matrices given stack the dark
// one on top (keys 6,554 and 13,108).
void BuildCrossing(QXP* handle, void*, unsigned long, void* shape)
{
    QXPFunctionTable* t = State().player;
    CrossingHost& h = Crossing();
    auto key = [&](std::int32_t k) {
        h.answers.push_back(QXSlotAs<qxp::SetLastLineGradientKey>(t->entries[kQXP_SetLastLineGradientKey])(
            handle, shape, k));
    };
    key(5);   // refused: no section yet
    QXSlotAs<qxp::BeginShape>(t->entries[kQXP_BeginShape])(handle, shape, 0, 3);
    key(5);   // refused: no line in it yet
    const QXColorRecord black{0, 0, 0, 255}, white{255, 255, 255, 255};
    const QXLineRecord record{0, 160, 0};
    auto gradientLine = QXSlotAs<qxp::AddGradientLine>(t->entries[kQXP_AddGradientLine]);
    const QXGradientRecord light = Ramp(black, white, 3277, 640 - 1200), dark = Ramp(white, black, 6554, 640 - 2000);
    gradientLine(handle, shape, &record, &light);
    if (h.lightKey)
        key(*h.lightKey);
    gradientLine(handle, shape, &record, &dark);
    if (h.darkKey)
        key(*h.darkKey);
    QXSlotAs<qxp::AddSolidLine>(t->entries[kQXP_AddSolidLine])(handle, shape, &record, &black);
    key(5);   // refused: a solid line
    auto edge = QXSlotAs<qxp::AddEdge>(t->entries[kQXP_AddEdge]);
    const QXEdgePoint a{200, 200}, b{1080, 1080}, c{1080, 200}, d{200, 1080};
    edge(handle, shape, true, &a, nullptr, &b, true, 0, 0, 1);
    edge(handle, shape, true, &c, nullptr, &d, true, 0, 0, 2);
    QXSlotAs<qxp::BeginShape>(t->entries[kQXP_BeginShape])(handle, shape, 0, 1);
    key(5);   // refused: the new section has no line yet
}

class StageCoreLineGradientKey : public DrawingViewFixture {
protected:
    void SetUp() override
    {
        SetUpDrawingView(kPixels, kToPixels);
        m_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildCrossing);
    }
};

TEST_F(StageCoreLineGradientKey, CrossingGradientStrokesStackByTheKeysGivenElseByTheirMatricesGiven)
{
    const struct {
        const char* what;
        std::optional<std::int32_t> light, dark;
        std::uint32_t atCrossing;
    } cases[] = {
        {"no keys: the matrices given stack them", {}, {}, 0xFF000000u},
        {"keys that stack them the other way", 1, 0, 0xFFFFFFFFu},
        {"keys of the matrices given", 6554, 13108, 0xFF000000u},
        {"a key for the light one only, over the dark one's matrix given", 20000, {}, 0xFFFFFFFFu},
        {"a key for the dark one only, under the light one's matrix given", {}, -1, 0xFFFFFFFFu},
    };
    std::int64_t id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Crossing() = CrossingHost{c.light, c.dark, {}};
        const QXAtom shape = New("authoring.authExternalShape", {Int(++id)});
        ASSERT_EQ(Call(Root(), "AddChildToParent", {shape, m_view, Int(-1)}), 0);
        ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle));
        std::vector<std::int32_t> answers = {1, 1};
        if (c.light)
            answers.push_back(0);
        if (c.dark)
            answers.push_back(0);
        answers.insert(answers.end(), {1, 1});
        EXPECT_EQ(Crossing().answers, answers);
        EXPECT_EQ(m_pixels.Pixel(32, 32), c.atCrossing) << std::hex << m_pixels.Pixel(32, 32);
        // The dark stroke alone, past its gradient's end.
        EXPECT_EQ(m_pixels.Pixel(50, 14), 0xFF000000u) << std::hex << m_pixels.Pixel(50, 14);
        ASSERT_EQ(Call(Root(), "RemoveFromParent", {shape}), 0);
    }
}

} // namespace stagecore_line_gradient_key_test
