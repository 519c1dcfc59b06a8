// A keyframe's motion path (its last child, shown over what it moves) and a
// selected object beside it: while the object's frame or marks lie over the
// page (a drag, 3D axes, marks on an object not selected), the path waits
// for them and lies over the whole page, the objects above its keyframe
// included; otherwise it lies among them at its depth. Each change that
// flips this repaints the path where it lies, far from the object too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "StageCoreTestHost.h"

namespace stagecorepathovermarks {

using stagecore::Heap;
using stagecoretest::DrawingViewFixture;
using stagecoretest::RectShape;
using stagecoretest::State;
using stagecoretest::WorstDifference;

constexpr int kSize = 128;
constexpr SFIXED kView = 3277;   // twips to device pixels, 16.16: about 1/20
constexpr std::int64_t kShowsPath = 0x400000;
constexpr std::uint32_t kPath = 0xFFFF00FFu, kAbove = 0xFF30A030u;

class StageCorePathOverMarks : public DrawingViewFixture {
protected:
    void SetUp() override { SetUpDrawingView(kSize, kView); }
    QXAtom ShapeObject(std::int64_t id, std::vector<RectShape> rects, QXAtom parent)
    {
        State().shapes[id] = std::move(rects);
        const QXAtom shape = New("ZuzorArod.display.StageDisplayShapeSelectable", {Int(id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {shape, parent, Int(-1)}), 0);
        return shape;
    }
    QXAtom Group(std::int64_t id, QXAtom parent)
    {
        const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(id)});
        EXPECT_EQ(Call(Root(), "AddChildToParent", {group, parent, Int(-1)}), 0);
        return group;
    }
    void PaintWhole(CBitBuffer& bits)
    {
        ASSERT_TRUE(bits.CreateBits(kSize, kSize));
        Core()->Paint(bits, SRECT{0, kSize, 0, kSize});
    }
};

// A square at the left of a keyframe, the keyframe's path a bar from it to
// the right, across a square on a layer above, far from the first square.
// Step by step, the first square is selected, dragged, given 3D axes, its
// selection sprite hidden and shown, deselected, and given a registration
// cross while not selected: after each play step the kept pixels are a
// whole painting's, and where the bar crosses the square above it shows
// the path (over the page) or the square (the path at its depth).
TEST_F(StageCorePathOverMarks, ThePathLiesOverThePageWhileMarksDoAndIsRepaintedWhereItLiesWhenThatChanges)
{
    Shape(1, {{0, 0, 2560, 2560, 0xFFF0F0F0u}}, m_view);
    const QXAtom key = Group(10, m_view);
    const QXAtom clip = ShapeObject(20, {{200, 1000, 600, 1400, 0xFF3060C0u}}, key);
    const QXAtom path = ShapeObject(30, {{400, 1180, 2400, 1220, kPath}}, key);
    ASSERT_EQ(Call(path, "SetFlagsAndBounds",
                   {Int(kShowsPath), Int(0), Num(0), Num(0), Num(0), Num(0), Heap::kFalse}),
              0);
    ShapeObject(40, {{1800, 1000, 2200, 1400, kAbove}}, m_view);
    Play();
    const auto select = [&](bool on) {
        ASSERT_EQ(Call(clip, "Select", {on ? Heap::kTrue : Heap::kFalse, Int(1), Num(10), Num(50), Num(20), Num(20)}), 0);
    };
    const auto drag = [&](bool on) {
        ASSERT_EQ(Call(clip, "InDrag", {on ? Heap::kTrue : Heap::kFalse, Heap::kFalse, Num(10), Num(50), Num(20), Num(20)}),
                  0);
    };
    const auto sprite = [&](bool shown) {
        ASSERT_EQ(Call(clip, "ShowSelectionSprite", {shown ? Heap::kTrue : Heap::kFalse}), 0);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool over;   // the path over the page after it
    } steps[] = {
        {"selected (its frame in place)", [&] { select(true); }, false},
        {"dragged", [&] { drag(true); }, true},
        {"the drag over", [&] { drag(false); }, false},
        {"its 3D axes shown",
         [&] {
             ASSERT_EQ(Call(clip, "draw3DAxis",
                            {Num(20), Num(60), Num(40), Num(60), Num(20), Num(40), Num(30), Num(50)}),
                       0);
         },
         true},
        {"its selection sprite hidden (the axes with it)", [&] { sprite(false); }, false},
        {"its sprite shown again", [&] { sprite(true); }, false},
        {"dragged again", [&] { drag(true); }, true},
        {"deselected while dragged", [&] { select(false); }, false},
        {"the drag over, not selected", [&] { drag(false); }, false},
        {"a registration cross on it, not selected",
         [&] { ASSERT_EQ(Call(clip, "DrawRegistrationCross", {Num(20), Num(60), Heap::kTrue}), 0); }, true},
        {"the cross taken away",
         [&] { ASSERT_EQ(Call(clip, "DrawRegistrationCross", {Num(20), Num(60), Heap::kFalse}), 0); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Play();
        CBitBuffer whole;
        PaintWhole(whole);
        EXPECT_EQ(WorstDifference(m_pixels, whole), 0) << "the kept pixels are a whole painting's";
        EXPECT_EQ(whole.Row(60)[100], step.over ? kPath : kAbove) << "the path over the square above, or under it";
        EXPECT_EQ(whole.Row(67)[13], 0xFF3060C0u) << "the first square, left of the path";
    }
}

// The same path through a square held in a group of its own. While the
// square's frame or marks lie over the page the path does too; other
// changes flip that: the square placed in 3D or laid flat, its group
// blended, filtered, stretched by a grid, cached or masked, the square or
// its group hidden, the square made a mask or taken out of the keyframe,
// and (with a child added after the path) a drag's end. Each step repaints
// the path where it lies: the kept pixels are a whole painting's, and the
// crossing shows the path over the page or the square above it.
TEST_F(StageCorePathOverMarks, OtherChangesThatMoveThePathOverThePageOrBackRepaintItWhereItLies)
{
    Shape(1, {{0, 0, 2560, 2560, 0xFFF0F0F0u}}, m_view);
    const QXAtom key = Group(10, m_view);
    const QXAtom holder = Group(11, key);
    const QXAtom clip = ShapeObject(20, {{200, 1000, 600, 1400, 0xFF3060C0u}}, holder);
    const QXAtom path = ShapeObject(30, {{400, 1180, 2400, 1220, kPath}}, key);
    ASSERT_EQ(Call(path, "SetFlagsAndBounds",
                   {Int(kShowsPath), Int(0), Num(0), Num(0), Num(0), Num(0), Heap::kFalse}),
              0);
    ShapeObject(40, {{1800, 1000, 2200, 1400, kAbove}}, m_view);
    const QXAtom maskShape = ShapeObject(50, {{100, 900, 700, 1500, 0xFF000000u}}, m_view);
    const QXAtom masked = ShapeObject(60, {{200, 2200, 600, 2400, 0xFFC08020u}}, m_view);
    ASSERT_EQ(Call(clip, "Select", {Heap::kTrue, Int(1), Num(10), Num(50), Num(20), Num(20)}), 0);
    Play();
    const auto set = [&](QXAtom o, const char* property, QXAtom v) {
        ASSERT_EQ(m_funcs.SetProperty(&m_handle, o, property, v), 0);
    };
    const auto drag = [&](bool on) {
        ASSERT_EQ(Call(clip, "InDrag", {on ? Heap::kTrue : Heap::kFalse, Heap::kFalse, Num(10), Num(50), Num(20), Num(20)}),
                  0);
    };
    const auto placeIn3D = [&] {
        const double c = std::cos(0.2), s = std::sin(0.2);
        std::vector<QXAtom> turn = {clip};
        for (double v : {c, 0.0, s, 0.0, 0.0, 1.0, 0.0, 0.0, -s, 0.0, c, 0.0, 0.0, 0.0, 0.0, 1.0})
            turn.push_back(Num(v));
        ASSERT_EQ(Call(Root(), "Apply3DTransform", turn), 0);
    };
    const auto blur = [&] {
        return New("Array", {New("kesto.filters.BlurFilter", {Num(4), Num(4), Int(1)})});
    };
    const QXAtom extra = New("ZuzorArod.display.StageDisplayShapeSelectable", {Int(70)});
    State().shapes[70] = {{2400, 2400, 2500, 2500, 0xFF808080u}};
    const struct {
        const char* what;
        std::function<void()> change;
        bool over;   // the path over the page after it
        int from = 0;   // the first column compared with a whole painting
    } steps[] = {
        {"placed in 3D", placeIn3D, true},
        {"laid flat again", [&] { ASSERT_EQ(Call(clip, "Transform", {Num(1), Num(0), Num(0), Num(1), Num(0), Num(0)}), 0); },
         false},
        {"its group blended", [&] { ASSERT_EQ(Call(holder, "ApplyBlendMode", {Int(2)}), 0); }, true},
        {"the blend taken away", [&] { ASSERT_EQ(Call(holder, "ApplyBlendMode", {Int(0)}), 0); }, false},
        {"its group filtered", [&] { ASSERT_EQ(Call(Root(), "ApplyFilters", {holder, blur()}), 0); }, true},
        {"the filters cleared", [&] { ASSERT_EQ(Call(Root(), "ClearFilters", {holder}), 0); }, false},
        {"its group filtered again", [&] { ASSERT_EQ(Call(Root(), "ApplyFilters", {holder, blur()}), 0); }, true},
        {"the filters set to none", [&] { ASSERT_EQ(Call(Root(), "ApplyFilters", {holder, New("Array", {})}), 0); },
         false},
        {"its group on a grid",
         [&] { ASSERT_EQ(Call(holder, "ApplyScale9Grid", {Heap::kTrue, Num(5), Num(5), Num(10), Num(10)}), 0); }, true},
        {"the grid taken away",
         [&] { ASSERT_EQ(Call(holder, "ApplyScale9Grid", {Heap::kFalse, Num(0), Num(0), Num(0), Num(0)}), 0); }, false},
        {"its group cached", [&] { set(holder, "cacheAsBitmap", Heap::kTrue); }, true},
        {"the cache let go", [&] { set(holder, "cacheAsBitmap", Heap::kFalse); }, false},
        {"its group masked", [&] { set(holder, "mask", maskShape); }, true},
        {"the mask taken away", [&] { set(holder, "mask", Heap::kNull); }, false},
        {"dragged", [&] { drag(true); }, true},
        {"hidden while dragged", [&] { set(clip, "visible", Heap::kFalse); }, false},
        {"shown again", [&] { set(clip, "visible", Heap::kTrue); }, true},
        {"its group hidden", [&] { set(holder, "visible", Heap::kFalse); }, false},
        {"its group shown", [&] { set(holder, "visible", Heap::kTrue); }, true},
        {"made the mask of another square", [&] { set(masked, "mask", clip); }, false},
        {"that mask let go", [&] { set(masked, "mask", Heap::kNull); }, true},
        {"taken out of its group", [&] { ASSERT_EQ(Call(Root(), "RemoveFromParent", {clip}), 0); }, false},
        {"put back", [&] { ASSERT_EQ(Call(Root(), "AddChildToParent", {clip, holder, Int(-1)}), 0); }, true},
        {"a child added to the keyframe after the path",
         [&] { ASSERT_EQ(Call(Root(), "AddChildToParent", {extra, key, Int(-1)}), 0); }, true},
        {"the drag over, the path no longer last", [&] { drag(false); }, false},
        {"dragged, the path no longer last", [&] { drag(true); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Play();
        CBitBuffer whole;
        PaintWhole(whole);
        int worst = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = step.from; x < kSize; ++x)
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst, std::abs(static_cast<int>((m_pixels.Pixel(x, y) >> shift) & 0xFF) -
                                                     static_cast<int>((whole.Pixel(x, y) >> shift) & 0xFF)));
        EXPECT_EQ(worst, 0) << "the kept pixels are a whole painting's";
        EXPECT_EQ(whole.Row(60)[100], step.over ? kPath : kAbove) << "the path over the square above, or under it";
    }
}

} // namespace stagecorepathovermarks
