// A host for the stage core's tests: the host table with a text allocator,
// recorded invalidations, traces and aborts, and external shapes of
// rectangles given by identifier; one player made, connected to its
// scripting table and loaded with the marker movie.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/QXAbi.h"
#include "playerengine/QXScripting.h"

namespace stagecoretest {

// A rectangle of one colour (straight ARGB), twips.
struct RectShape {
    SCOORD x0, y0, x1, y1;
    std::uint32_t argb;
};

struct HostState {
    std::vector<SRECT> invalidations;   // xmin, xmax, ymin, ymax in buffer pixels
    std::vector<std::string> traces;
    int aborts = 0;
    int builds = 0;
    std::vector<unsigned long> buildFlags;   // the flag word of each build, in order
    std::map<std::int64_t, std::vector<RectShape>> shapes;
    QXPFunctionTable* player = nullptr;
};

inline HostState& State()
{
    static HostState state;
    return state;
}

inline void* MemAlloc(int size)
{
    return size >= 0 ? std::malloc(static_cast<std::size_t>(size) + 1) : nullptr;
}
inline int MemFree(void* p)
{
    std::free(p);
    return 0;
}
inline QXError InvalidateRect(QXP*, std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right)
{
    State().invalidations.push_back(SRECT{left, right, top, bottom});
    return 0;
}
inline QXError Trace(QXP*, const char* text)
{
    State().traces.emplace_back(text ? text : "");
    return 0;
}
inline std::int32_t PlayerIsAborting(QXP*)
{
    ++State().aborts;
    return 0;
}

// Gives the rectangles of the identifier as edges: each its own section
// with one solid fill on the left of a clockwise outline.
inline void BuildEdges(QXP* handle, void* id, unsigned long flags, void* shape)
{
    HostState& s = State();
    ++s.builds;
    s.buildFlags.push_back(flags);
    auto it = s.shapes.find(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(id)));
    if (it == s.shapes.end() || !s.player)
        return;
    auto begin = QXSlotAs<qxp::BeginShape>(s.player->entries[kQXP_BeginShape]);
    auto fill = QXSlotAs<qxp::AddSolidFill>(s.player->entries[kQXP_AddSolidFill]);
    auto edge = QXSlotAs<qxp::AddEdge>(s.player->entries[kQXP_AddEdge]);
    for (const RectShape& r : it->second) {
        begin(handle, shape, 1, 0);
        const QXColorRecord c{static_cast<std::uint8_t>(r.argb >> 16), static_cast<std::uint8_t>(r.argb >> 8),
                              static_cast<std::uint8_t>(r.argb), static_cast<std::uint8_t>(r.argb >> 24)};
        fill(handle, shape, &c);
        const QXEdgePoint p[5] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}, {r.x0, r.y0}};
        for (int i = 0; i < 4; ++i)
            edge(handle, shape, i == 0, &p[i], nullptr, &p[i + 1], true, 0, 1, 0);
    }
}

// What the host was told of each shape it built asking where it is painted.
struct Placements {
    std::vector<std::vector<QXShapeMatrix>> chains;
    std::vector<QXShapeMatrix> devices;
    std::vector<std::int64_t> ids;   // the identifier of each
};
inline Placements& Told()
{
    static Placements told;
    return told;
}
// BuildEdges, asking (and noting in Told) where the shape is painted.
inline void BuildEdgesAskingPlacement(QXP* handle, void* id, unsigned long flags, void* shape)
{
    BuildEdges(handle, id, flags, shape);
    auto ask = QXSlotAs<qxp::GetShapeMatrices>(State().player->entries[kQXP_GetShapeMatrices]);
    std::vector<QXShapeMatrix> chain(1);
    std::int32_t count = 0;
    QXShapeMatrix device{};
    if (ask(handle, shape, chain.data(), 1, &count, &device) != 0)
        return;
    chain.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(ask(handle, shape, chain.data(), count, &count, &device), 0);
    Told().chains.push_back(chain);
    Told().devices.push_back(device);
    Told().ids.push_back(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(id)));
}

// One player of the stage core, its scripting table, the marker movie.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        State() = HostState{};
        m_host.entries[kQXA_MemAlloc] = QXSlotOf(&MemAlloc);
        m_host.entries[kQXA_MemFree] = QXSlotOf(&MemFree);
        m_host.entries[kQXA_InvalidateRect] = QXSlotOf(&InvalidateRect);
        m_host.entries[kQXA_Trace] = QXSlotOf(&Trace);
        m_host.entries[kQXA_PlayerIsAborting] = QXSlotOf(&PlayerIsAborting);
        m_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildEdges);
        ASSERT_EQ(StageCore_Initialize(&m_host, &m_table), 0);
        State().player = &m_table;
        Slot<qxp::CreatePlayer>(kQXP_CreatePlayer)(&m_handle);
        ASSERT_NE(Core(), nullptr);
        m_funcs.version = 2;
        ASSERT_EQ(Slot<qxp::GetScriptingFuncs>(kQXP_GetScriptingFuncs)(&m_handle, &m_funcs), 0);
        m_folder = std::filesystem::temp_directory_path() /
                   ("stagecore-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        ASSERT_TRUE(WriteStageMovieMarker(m_folder.string() + "/"));
    }
    void TearDown() override
    {
        Slot<qxp::DeletePlayer>(kQXP_DeletePlayer)(&m_handle);
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    template <class F>
    F Slot(std::size_t slot) const
    {
        return QXSlotAs<F>(m_table.entries[slot]);
    }
    stagecore::Player* Core() const { return stagecore::Player::Of(const_cast<QXP*>(&m_handle)); }
    std::string MovieURL() const { return "file://" + (m_folder / kStageMovieFileName).string(); }
    bool Load() { return Slot<qxp::LoadMovie>(kQXP_LoadMovie)(&m_handle, 0, MovieURL().c_str(), 1) == 0; }

    // Script calls as a host makes them.
    QXAtom Int(std::int64_t v)
    {
        QXAtom a = 0;
        EXPECT_EQ(m_funcs.IntToAtom(&m_handle, v, &a), 0);
        return a;
    }
    QXAtom Num(double v)
    {
        QXAtom a = 0;
        EXPECT_EQ(m_funcs.DoubleToAtom(&m_handle, v, &a), 0);
        return a;
    }
    QXAtom Str(const char* text)
    {
        QXAtom a = 0;
        EXPECT_EQ(m_funcs.StringToAtom(&m_handle, text, &a, false), 0);
        return a;
    }
    QXAtom Root()
    {
        QXAtom a = 0;
        EXPECT_EQ(m_funcs.GetRootObject(&m_handle, &a), 0);
        return a;
    }
    QXAtom New(const char* cls, std::vector<QXAtom> args = {})
    {
        args.insert(args.begin(), 0);
        QXAtom a = 0;
        EXPECT_EQ(m_funcs.CreateObject(&m_handle, cls, static_cast<std::int32_t>(args.size() - 1), args.data(), &a), 0)
            << cls;
        return a;
    }
    std::int32_t Call(QXAtom object, const char* name, std::vector<QXAtom> args, QXAtom* result = nullptr)
    {
        args.insert(args.begin(), object);
        QXAtom r = 0;
        const std::int32_t status =
            m_funcs.InvokeMethod(&m_handle, object, name, static_cast<std::int32_t>(args.size() - 1), args.data(), &r);
        if (result)
            *result = r;
        return status;
    }
    std::string Text(QXAtom atom)
    {
        char* text = nullptr;
        if (m_funcs.AtomToString(&m_handle, atom, &text) != 0 || !text)
            return "<none>";
        std::string out(text);
        MemFree(text);
        return out;
    }

    QXAFunctionTable m_host{};
    QXPFunctionTable m_table{};
    QXP m_handle{nullptr, nullptr};
    QXScriptingFuncs m_funcs{};
    std::filesystem::path m_folder;
};

// The worst difference in any channel between two buffers of one size.
inline int WorstDifference(const CBitBuffer& a, const CBitBuffer& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            for (int shift = 0; shift < 32; shift += 8) {
                worst = std::max(worst, std::abs(static_cast<int>((a.Pixel(x, y) >> shift) & 0xFF) -
                                                 static_cast<int>((b.Pixel(x, y) >> shift) & 0xFF)));
            }
        }
    }
    return worst;
}

// The core with the stage movie loaded and a view added that it draws into
// `m_pixels`, `size` pixels square, through a camera of `toPixels` (twips
// to device pixels, 16.16) at quality 2: four sub-pixels a pixel.
class DrawingViewFixture : public CoreFixture {
protected:
    void SetUpDrawingView(int size, SFIXED toPixels)
    {
        ASSERT_NO_FATAL_FAILURE(CoreFixture::SetUp());
        ASSERT_TRUE(Load());
        ASSERT_EQ(Call(Root(), "AddView", {}, &m_view), 0);
        ASSERT_EQ(Call(Root(), "DrawingView", {m_view}), 0);
        ASSERT_TRUE(m_pixels.CreateBits(size, size));
        QXBitmap bitmap;
        bitmap.bits = m_pixels.LockBits();
        bitmap.width = bitmap.height = size;
        bitmap.rowBytes = m_pixels.rowBytes();
        ASSERT_EQ(Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&m_handle, &bitmap), 0);
        m_pixels.UnlockBits();
        QXMatrix camera{toPixels * 4.0, 0, 0, toPixels * 4.0, 0, 0};
        ASSERT_TRUE(Slot<qxp::SetCamera>(kQXP_SetCamera)(&m_handle, &camera));
    }
    // An external shape of rectangles on the view (or in `parent`).
    QXAtom Shape(std::int64_t id, std::vector<RectShape> rects, QXAtom parent = 0)
    {
        State().shapes[id] = std::move(rects);
        const QXAtom shape = New("authoring.authExternalShape", {Int(id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {shape, parent ? parent : m_view, Int(-1)}), 0);
        return shape;
    }
    // One play step.
    void Play() { ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_DoPlay)(&m_handle)); }

    QXAtom m_view = 0;
    CBitBuffer m_pixels;
};

} // namespace stagecoretest
