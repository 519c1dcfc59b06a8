// Shapes, and groups of plain shapes, painted again in the state they were
// painted in before give the render the edges and colours they gave it
// then instead of being walked: the view so painted, whole and in parts,
// and what the play step repaints, match pixel for pixel the view painted
// with every node and shape walked, after each change to the shapes, their
// places, their colours and the camera.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "StageCoreTestHost.h"
#include "playerengine/BitBuffer.h"

namespace stagecorereplayededges {

using stagecore::Heap;
using stagecoretest::DrawingViewFixture;
using stagecoretest::State;
using stagecoretest::WorstDifference;

constexpr int kSize = 96;
constexpr SFIXED kView = 3277;   // twips to device pixels, 16.16: about 1/20

// What a shape of the scene is: a box (twips) and how it is drawn.
enum class Kind { filledAndStroked, gradient, strokedCurve };
struct Drawn {
    Kind kind;
    SCOORD x0, y0, x1, y1;
    std::uint32_t argb;
};
std::map<std::int64_t, Drawn>& Scene()
{
    static std::map<std::int64_t, Drawn> scene;
    return scene;
}

QXColorRecord Colour(std::uint32_t argb)
{
    return QXColorRecord{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                         static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
}

// A filled box stroked 60 twips wide; a box of a linear gradient; an open
// curve stroked 100 twips wide with round joins between its pieces.
void BuildScene(QXP* handle, void* id, unsigned long, void* shape)
{
    const auto it = Scene().find(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(id)));
    QXPFunctionTable* t = State().player;
    if (it == Scene().end() || !t)
        return;
    const Drawn& d = it->second;
    auto edge = QXSlotAs<qxp::AddEdge>(t->entries[kQXP_AddEdge]);
    const QXEdgePoint box[5] = {{d.x0, d.y0}, {d.x1, d.y0}, {d.x1, d.y1}, {d.x0, d.y1}, {d.x0, d.y0}};
    const QXColorRecord colour = Colour(d.argb);
    switch (d.kind) {
    case Kind::filledAndStroked: {
        QXSlotAs<qxp::BeginShape>(t->entries[kQXP_BeginShape])(handle, shape, 1, 1);
        QXSlotAs<qxp::AddSolidFill>(t->entries[kQXP_AddSolidFill])(handle, shape, &colour);
        const QXLineRecord line{0, 60, 3};
        const QXColorRecord dark = Colour(0xFF202020u);
        QXSlotAs<qxp::AddSolidLine>(t->entries[kQXP_AddSolidLine])(handle, shape, &line, &dark);
        for (int i = 0; i < 4; ++i)
            edge(handle, shape, i == 0, &box[i], nullptr, &box[i + 1], true, 0, 1, 1);
        break;
    }
    case Kind::gradient: {
        QXSlotAs<qxp::BeginShape>(t->entries[kQXP_BeginShape])(handle, shape, 1, 0);
        QXGradientRecord g{};
        g.type = 0x10;
        const std::int64_t m[6] = {(d.x1 - d.x0) * 2, 0, 0, (d.y1 - d.y0) * 2, (d.x0 + d.x1) / 2, (d.y0 + d.y1) / 2};
        std::copy(m, m + 6, g.matrix);
        g.stopCount = 2;
        g.stops[0] = {0, colour};
        g.stops[1] = {255, Colour(0xFFFFFFFFu)};
        QXSlotAs<qxp::AddGradientFill>(t->entries[kQXP_AddGradientFill])(handle, shape, &g);
        for (int i = 0; i < 4; ++i)
            edge(handle, shape, i == 0, &box[i], nullptr, &box[i + 1], true, 0, 1, 0);
        break;
    }
    case Kind::strokedCurve: {
        QXSlotAs<qxp::BeginShape>(t->entries[kQXP_BeginShape])(handle, shape, 0, 1);
        const QXLineRecord line{0, 100, 3};
        QXSlotAs<qxp::AddSolidLine>(t->entries[kQXP_AddSolidLine])(handle, shape, &line, &colour);
        const QXEdgePoint mid{(d.x0 + d.x1) / 2, d.y0}, top{d.x1, d.y0}, end{d.x1, d.y1};
        edge(handle, shape, true, &box[0], &top, &end, false, 0, 0, 1);
        edge(handle, shape, false, &end, nullptr, &box[3], true, 0, 0, 1);
        edge(handle, shape, false, &box[3], &mid, &box[1], false, 0, 0, 1);
        break;
    }
    }
}

class StageCoreReplayedEdges : public DrawingViewFixture {
protected:
    void SetUp() override
    {
        Scene().clear();
        SetUpDrawingView(kSize, kView);
        m_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildScene);
    }
    void TearDown() override
    {
        Core()->SetReplaysShapeEdges(true);
        Core()->SetReplaysSubtrees(true);
        DrawingViewFixture::TearDown();
    }
    // The table of changes below, with the subtrees given again or only
    // the shapes.
    void GivenAgainPaintWhatTheWalkPaints(bool subtrees);
    // The scene played and painted walking, then four times with the
    // replays on: the first painting in a state walks, the second tapes, the
    // third and the fourth give the group again whole, and each paints what
    // the walk painted.
    void GroupGivenAgainPaintsWhatItsWalkPaints()
    {
        stagecore::Player& core = *Core();
        Play();
        core.SetReplaysShapeEdges(false);
        core.SetReplaysSubtrees(false);
        CBitBuffer walked;
        ASSERT_TRUE(walked.CreateBits(kSize, kSize));
        core.Paint(walked, SRECT{0, kSize, 0, kSize});
        core.SetReplaysShapeEdges(true);
        core.SetReplaysSubtrees(true);
        const std::size_t nodes = core.NodeTapesPlayed();
        CBitBuffer whole[4];
        for (CBitBuffer& bits : whole) {
            ASSERT_TRUE(bits.CreateBits(kSize, kSize));
            core.Paint(bits, SRECT{0, kSize, 0, kSize});
        }
        EXPECT_GE(core.NodeTapesPlayed() - nodes, 2u) << "the group given again whole";
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(WorstDifference(whole[i], walked), 0) << "whole painting " << i;
    }
    std::size_t Given() { return Core()->ShapeTapesPlayed() + Core()->NodeTapesPlayed(); }
    QXAtom Group(std::int64_t id)
    {
        const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {group, m_view, Int(-1)}), 0);
        return group;
    }
    QXAtom Add(std::int64_t id, Drawn drawn, QXAtom parent)
    {
        Scene()[id] = drawn;
        const QXAtom shape = New("authoring.authExternalShape", {Int(id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {shape, parent, Int(-1)}), 0);
        return shape;
    }
    void Place(QXAtom o, double a, double d, double tx, double ty)
    {
        ASSERT_EQ(Call(Root(), "ApplyTransform", {o, Num(a), Num(0), Num(0), Num(d), Num(tx), Num(ty)}), 0);
    }
    void Camera(double toPixels)
    {
        QXMatrix camera{toPixels * 4.0, 0, 0, toPixels * 4.0, 0, 0};
        ASSERT_TRUE(Slot<qxp::SetCamera>(kQXP_SetCamera)(&m_handle, &camera));
    }
};

void StageCoreReplayedEdges::GivenAgainPaintWhatTheWalkPaints(bool subtrees)
{
    stagecore::Player& core = *Core();
    core.SetReplaysSubtrees(subtrees);
    std::vector<QXAtom> groups, shapes;
    const Kind kinds[] = {Kind::filledAndStroked, Kind::gradient, Kind::strokedCurve};
    for (int g = 0; g < 4; ++g) {
        groups.push_back(Group(100 + g));
        for (int k = 0; k < 3; ++k) {
            const SCOORD x = 150 + 420 * k + 90 * g, y = 120 + 430 * g;
            const auto colour = 0xFF000000u | (static_cast<std::uint32_t>(0x3A61C5 * (g * 3 + k + 1)) & 0xFFFFFFu);
            shapes.push_back(Add(10 * g + k + 1, Drawn{kinds[k], x, y, x + 380, y + 340, colour}, groups.back()));
        }
    }
    // Over them all, half transparent.
    const QXAtom veil = Add(99, Drawn{Kind::filledAndStroked, 500, 500, 1400, 1300, 0x80FF8000u}, m_view);
    Play();

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"as first painted", [] {}},
        {"a shape moved", [&] { Place(shapes[4], 1, 1, 13, -7); }},
        {"a group moved by a fraction of a pixel", [&] { Place(groups[2], 1, 1, 0.35, 0.6); }},
        {"a group scaled", [&] { Place(groups[1], 1.3, 0.8, -10, 5); }},
        {"a group's colours transformed",
         [&] {
             ASSERT_EQ(Call(Root(), "ApplyColorTransform",
                            {groups[3], Num(0.5), Num(1), Num(0.25), Num(1), Num(60), Num(0), Num(90), Num(0)}),
                       0);
         }},
        {"a shape drawn anew",
         [&] {
             Scene()[12] = Drawn{Kind::strokedCurve, 300, 700, 1500, 1000, 0xFF0090F0u};
             ASSERT_EQ(Call(shapes[4], "SetFlagsAndBounds",
                            {Int(0), Int(0), Num(0), Num(0), Num(0), Num(0), Heap::kFalse}),
                       0);
         }},
        {"a shape masking a group", [&] { ASSERT_EQ(m_funcs.SetProperty(&m_handle, groups[0], "mask", veil), 0); }},
        {"the mask let go", [&] { ASSERT_EQ(m_funcs.SetProperty(&m_handle, groups[0], "mask", Heap::kNull), 0); }},
        {"a group hidden", [&] { ASSERT_EQ(m_funcs.SetProperty(&m_handle, groups[1], "visible", Heap::kFalse), 0); }},
        {"the camera zoomed in", [&] { Camera(kView * 1.5); }},
        {"the camera back", [&] { Camera(kView); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        Play();
        CBitBuffer played;
        ASSERT_TRUE(played.CreateBits(kSize, kSize));
        for (int y = 0; y < kSize; ++y)
            std::memcpy(played.Row(y), m_pixels.Row(y), static_cast<std::size_t>(kSize) * 4);

        // Walked: the reference.
        core.SetReplaysShapeEdges(false);
        core.SetReplaysSubtrees(false);
        CBitBuffer walked;
        ASSERT_TRUE(walked.CreateBits(kSize, kSize));
        core.Paint(walked, SRECT{0, kSize, 0, kSize});
        core.SetReplaysShapeEdges(true);
        core.SetReplaysSubtrees(subtrees);

        // The first painting in a state walks, the second tapes, the third
        // and the parts are given again.
        const std::size_t before = Given(), nodesBefore = core.NodeTapesPlayed();
        CBitBuffer whole[3];
        for (CBitBuffer& bits : whole) {
            ASSERT_TRUE(bits.CreateBits(kSize, kSize));
            core.Paint(bits, SRECT{0, kSize, 0, kSize});
        }
        const std::size_t wholeGiven = Given() - before;
        CBitBuffer tiles;
        ASSERT_TRUE(tiles.CreateBits(kSize, kSize));
        for (int y = 0; y < kSize; y += 24)
            for (int x = 0; x < kSize; x += 24)
                core.Paint(tiles, SRECT{x, x + 24, y, y + 24});
        const std::size_t partsGiven = Given() - before - wholeGiven;

        // Four shapes or a group and a shape at least, in each.
        EXPECT_GE(wholeGiven, subtrees ? 2u : 9u) << "what is shown is given again at the third painting";
        EXPECT_GE(partsGiven, subtrees ? 2u : 9u) << "and in the parts";
        if (subtrees)
            EXPECT_GE(core.NodeTapesPlayed() - nodesBefore, 2u) << "groups given again whole";
        else
            EXPECT_EQ(core.NodeTapesPlayed(), nodesBefore);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(WorstDifference(whole[i], walked), 0) << "whole painting " << i;
        EXPECT_EQ(WorstDifference(tiles, walked), 0) << "the parts";
        EXPECT_EQ(WorstDifference(played, walked), 0) << "what the play step repainted";
    }
}

TEST_F(StageCoreReplayedEdges, ShapesGivenAgainPaintWhatTheirWalkPaints)
{
    GivenAgainPaintWhatTheWalkPaints(false);
}

TEST_F(StageCoreReplayedEdges, GroupsAndShapesGivenAgainPaintWhatTheirWalkPaints)
{
    GivenAgainPaintWhatTheWalkPaints(true);
}

// A group of 40,000 gradient boxes gives the render 80,000 edges (their
// sides; the render keeps no level edge): its
// painting is taped and given again whole as a small group's is, and paints
// what its walk paints.
TEST_F(StageCoreReplayedEdges, AGroupOfMoreThan65536EdgesIsGivenAgainAsItsWalkPaints)
{
    const QXAtom group = Group(7);
    for (int i = 0; i < 40000; ++i) {
        const SCOORD x = 40 + (i * 37) % 1800, y = 40 + (i * 53) % 1800;
        const auto colour = 0xFF000000u | (static_cast<std::uint32_t>(0x3A61C5 * (i + 1)) & 0xFFFFFFu);
        Add(1000 + i, Drawn{Kind::gradient, x, y, x + 60, y + 60, colour}, group);
    }
    GroupGivenAgainPaintsWhatItsWalkPaints();
}

// A group of 100,000 tiny gradient boxes asks the render for a colour each,
// more than 65,535 places of 16 bits can name: its painting is still taped
// and given again whole, and paints what its walk paints.
TEST_F(StageCoreReplayedEdges, AGroupOfMoreThan65535ColoursIsGivenAgainAsItsWalkPaints)
{
    const QXAtom group = Group(7);
    for (int i = 0; i < 100000; ++i) {
        const SCOORD x = 20 + (i * 37) % 1880, y = 20 + (i * 53 + i / 1880) % 1880;
        const auto colour = 0xFF000000u | (static_cast<std::uint32_t>(0x3A61C5 * (i + 1)) & 0xFFFFFFu);
        Add(1000 + i, Drawn{Kind::gradient, x, y, x + 20, y + 20, colour}, group);
    }
    GroupGivenAgainPaintsWhatItsWalkPaints();
}

TEST_F(StageCoreReplayedEdges, WithTheReplaysOffEveryPaintingWalks)
{
    stagecore::Player& core = *Core();
    Add(1, Drawn{Kind::filledAndStroked, 200, 200, 900, 900, 0xFF3070D0u}, m_view);
    Add(2, Drawn{Kind::strokedCurve, 1000, 1000, 1700, 1600, 0xFF30A050u}, Group(3));
    Play();
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(kSize, kSize));
    const struct {
        bool shapes, subtrees;
    } rows[] = {{false, false}, {true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.shapes ? "shapes" : "no shapes") + (row.subtrees ? ", subtrees" : ""));
        core.SetReplaysShapeEdges(row.shapes);
        core.SetReplaysSubtrees(row.subtrees);
        const std::size_t shapes = core.ShapeTapesPlayed(), nodes = core.NodeTapesPlayed();
        for (int i = 0; i < 3; ++i)
            core.Paint(bits, SRECT{0, kSize, 0, kSize});
        EXPECT_EQ(core.ShapeTapesPlayed() > shapes, row.shapes);
        EXPECT_EQ(core.NodeTapesPlayed() > nodes, row.subtrees);
    }
}

} // namespace stagecorereplayededges
