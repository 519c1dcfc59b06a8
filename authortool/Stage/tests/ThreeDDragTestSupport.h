// What the live stage's 3D drag tests share: Motion opened with one of its
// clips alone on the stage, a 3D tool chosen, the box round a drawing's
// blue pixels (the example's clips), and Motion's tween made flat, kept 3D
// or taken off before a drag.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SketchView/SketchView.h"
#include "DrawingTools/ThreeDTools.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace threeddragtest {

using OnStageView = livestagetest::SizedView<>;

// Motion opened on a view drawn through the live stage (the stage's
// settings for the test's time), nothing selected, only the layer `layer`
// shown, and that layer's clip and span found; they stay null where the
// example did not open or has no such clip. Each test checks what it needs.
struct MotionClipOnStage {
    explicit MotionClipOnStage(const char* layer = "Glow") : inView("Motion")
    {
        if (!inView.example.opened) {
            return;
        }
        inView.view.DeselectAll();
        livestagetest::ShowOnly(inView.view.PageObj(), layer);
        clip = livestagetest::KeyOn(inView.view.PageObj(), layer, &span);
    }
    bool Opened() const { return inView.example.opened; }
    // The layer `layer` shown as well; its clip, and its span in `span`
    // (null when missing).
    CPicObj* AlsoShown(const char* layer, CPicFrame** span)
    {
        *span = nullptr;
        if (!Opened()) {
            return nullptr;
        }
        for (CPicObj* row = inView.view.PageObj()->GetFirstChild(); row; row = row->GetNext())
            if (CPicLayer* shown = row->GetCPicLayerPtr(); shown && shown->GetName().ToUtf8() == layer)
                shown->SetHidden(false, false);
        return livestagetest::KeyOn(inView.view.PageObj(), layer, span);
    }
    livestagetest::SelectionsOnStage on;
    livestagetest::ExampleOnView<OnStageView> inView;
    CPicFrame* span = nullptr;
    CPicObj* clip = nullptr;
};

// The 3D tool a test drags with: the rotation's rings or the translation's
// arrows (a tool's handles are shown only under it).
enum Tool { kTurn, kMove };

// `tool` chosen for a test's time, the selection tool again afterwards.
struct ToolChosen {
    explicit ToolChosen(Tool tool)
    {
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        if (tool == kTurn) {
            tools->SetTool(tools->ThreeDRotation(), 0, 0, 0);
        } else {
            tools->SetTool(tools->ThreeDTranslation(), 0, 0, 0);
        }
    }
    ~ToolChosen()
    {
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->SetTool(tools->Gesture(), 0, 0, 0);
    }
    ToolChosen(const ToolChosen&) = delete;
    ToolChosen& operator=(const ToolChosen&) = delete;
};

// The box (view pixels) round the blue pixels of a drawing (Motion's clips,
// not its red motion path), and how many there are; xmin > xmax when none.
struct Ink {
    int32_t xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
    long pixels = 0;
};

// Whether the pixel at `p` (four channels, blue first) is blue.
inline bool Blue(const uint8_t* p)
{
    return int{p[0]} > int{p[2]} + 60;
}

inline Ink BlueIn(CBitBuffer& bits)
{
    Ink ink;
    for (int32_t y = 0; y < bits.height(); ++y) {
        const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(y));
        for (int32_t x = 0; x < bits.width(); ++x) {
            if (!Blue(p + x * 4)) {
                continue;
            }
            ++ink.pixels;
            ink.xmin = std::min(ink.xmin, x), ink.xmax = std::max(ink.xmax, x + 1);
            ink.ymin = std::min(ink.ymin, y), ink.ymax = std::max(ink.ymax, y + 1);
        }
    }
    return ink;
}

inline std::string HrInk(const Ink& i)
{
    return std::to_string(i.xmin) + "-" + std::to_string(i.xmax) + " x " + std::to_string(i.ymin) + "-" +
           std::to_string(i.ymax) + " px (" + std::to_string(i.pixels) + ")";
}

// Pixels that differ by more than 24 in a colour channel between two
// drawings of one size.
inline long Apart(CBitBuffer& a, CBitBuffer& b)
{
    long n = 0;
    for (int32_t y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const uint8_t*>(a.Row(y));
        const auto* q = reinterpret_cast<const uint8_t*>(b.Row(y));
        for (int32_t x = 0; x < a.width(); ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int{p[x * 4 + c]} - int{q[x * 4 + c]}) > 24) {
                    ++n;
                    break;
                }
    }
    return n;
}

// Where `clip`'s rings (kTurn) or arrows (kMove) stand in `view`: the
// point as the handles show it; 0,0 when they are not drawn.
inline SPOINT HandleCentre(CSketchView& view, CPicObj* clip, Tool tool)
{
    SPOINT pts[19];
    const int n = tool == kTurn ? view.Get3DRotationPts(clip->GetThreeDInstance(), pts, nullptr)
                                : view.Get3DTranslatePts(clip->GetThreeDInstance(), pts, nullptr);
    return n == (tool == kTurn ? 17 : 19) ? pts[0] : SPOINT{0, 0};
}

// The point `radius` twips from `c` at `degrees` (clockwise on screen from
// the x axis): where a drag round a ring goes.
inline SPOINT Polar(SPOINT c, double radius, double degrees)
{
    const double r = degrees * 3.14159265358979 / 180.0;
    return SPOINT{c.x + SCOORD(std::lround(radius * std::cos(r))), c.y + SCOORD(std::lround(radius * std::sin(r)))};
}

// The motion tween a drag test starts from: taken off, made a flat one, or
// kept (or made) 3D.
enum Tween { kNone, kFlat, kThreeD };

// `span`'s tween made `kind`, its frames worked out again.
inline void MakeTween(CPicFrame* span, Tween kind)
{
    if (kind == kFlat && span->Has3DMotionProperties()) {
        span->ConvertMotionObject3Dto2D(false);
    } else if (kind == kThreeD && !span->Has3DMotionProperties()) {
        span->ConvertMotionObject2Dto3D(false);
    } else if (kind == kNone) {
        span->RemoveMotionObject();
    }
    if (kind != kNone) {
        span->RecalculateMotionObjectFrames(true);
    }
}

// `clip`'s handle `handle` dragged part of the way from `at`, where the
// handles show the point: with kTurn `amount` degrees round the rings from
// their right, with kMove `amount` twips along the pointer's x on an
// arrow. `midDrag` runs after the step; the drag is then let go, or given
// up with `cancel`.
template <class MidDrag>
void DragPartWay(CSketchView& view, CPicObj* clip, Tool tool, int handle, SPOINT at, double amount, MidDrag&& midDrag,
                 bool cancel = false)
{
    auto run = [&](ThreeDFormerBase& former, SPOINT to) {
        former.DragUpdate(to, false, false, false);
        midDrag();
        if (cancel) {
            former.DragAborted(true);
        } else {
            former.DragFinished(false, false, false);
        }
    };
    if (tool == kTurn) {
        ObjectThreeDRotate former(&view, Polar(at, 1000, 0), clip, handle);
        run(former, Polar(at, 1000, amount));
    } else {
        ObjectThreeDXFormerTranslate former(&view, at, clip, handle);
        run(former, SPOINT{at.x + SCOORD(std::lround(amount)), at.y});
    }
}

// Whether the pixel at (x, y) is a motion path's red (the page is white,
// Box blue, the selection frame and the handles' marks grey, green or blue).
inline bool Red(CBitBuffer& bits, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= bits.width() || y >= bits.height()) {
        return false;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(y)) + x * 4;
    return int{p[2]} > int{p[1]} + 80 && int{p[2]} > int{p[0]} + 80;
}

inline long RedPixels(CBitBuffer& bits)
{
    long n = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            n += Red(bits, x, y);
    return n;
}

// Red pixels of one drawing with no red within a pixel of them in the
// other, counted both ways.
inline long RedApart(CBitBuffer& a, CBitBuffer& b)
{
    auto near = [](CBitBuffer& bits, int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (Red(bits, x + dx, y + dy))
                    return true;
        return false;
    };
    long n = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            n += (Red(a, x, y) && !near(b, x, y)) + (Red(b, x, y) && !near(a, x, y));
    return n;
}

// Whether the pixel at (x, y) is a motion path's line: its stroke is the
// layer's red at a quarter over the white page, fainter than Red() takes.
inline bool PathLine(CBitBuffer& bits, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= bits.width() || y >= bits.height()) {
        return false;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(y)) + x * 4;
    const int r = p[2], g = p[1], b = p[0];
    return r >= 240 && r - g >= 40 && r - g <= 80 && std::abs(g - b) <= 8;
}

// Pixels of a path's line in one drawing with nothing of a path (its line
// or its red marks) within a pixel of them in the other, counted both ways.
inline long PathLineApart(CBitBuffer& a, CBitBuffer& b)
{
    auto near = [](CBitBuffer& bits, int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (PathLine(bits, x + dx, y + dy) || Red(bits, x + dx, y + dy))
                    return true;
        return false;
    };
    long n = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            n += (PathLine(a, x, y) && !near(b, x, y)) + (PathLine(b, x, y) && !near(a, x, y));
    return n;
}

} // namespace threeddragtest
