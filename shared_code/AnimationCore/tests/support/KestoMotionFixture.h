#pragma once
// Helpers for tests of the application's motion: a 2D motion at 24 frames a second
// with its property tree, and paths built keyframe by keyframe.

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"

#include <memory>

namespace AnimationCore::Testing {

inline constexpr std::uint64_t kMotionScale = 24000;

inline Utilities::CRationalTime Tick(std::int64_t ticks)
{
    return Utilities::CRationalTime(ticks, kMotionScale);
}

inline Utilities::CRationalTime Frame(std::int64_t frame)
{
    return Tick(frame * 1000);
}

// A motion of the given number of frames with its property tree.
inline std::unique_ptr<KestoMotion::CKestoAnimationCore> MakeMotion(unsigned int frames)
{
    auto motion = std::make_unique<KestoMotion::CKestoAnimationCore>();
    motion->SetFrameRate(24.0);
    motion->SetDuration(Frame(frames), false);
    motion->InitializePropertyTree();
    return motion;
}

// A Bezier point with both handles on the anchor.
inline DataTypes::CubicBezierPoint AnchorPoint(double value)
{
    DataTypes::CubicBezierPoint p;
    p.previous.time = p.anchor.time = p.next.time = Tick(0);
    p.previous.value = p.anchor.value = p.next.value = value;
    return p;
}

// Adds a path point (handles on the anchor) at a tick to x, y and, when given, z;
// tick 0 overwrites the point the reset left there.
inline void AddPathPoint(KestoMotion::CKestoAnimationCore& motion, std::int64_t ticks, double x, double y,
                         bool roving = false, double z = 0.0)
{
    Properties::CubicBezierProperty* curves[3] = {motion.GetXProperty(), motion.GetYProperty(), motion.GetZProperty()};
    const double values[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        Properties::CubicBezierProperty* c = curves[a];
        if (!c)
            continue;
        if (ticks == 0) {
            c->GetKeyframePtr(0)->Value() = AnchorPoint(values[a]);
            continue;
        }
        c->AddKeyframe(Tick(ticks), AnchorPoint(values[a]));
        c->SetKeyframeIsRoving(Tick(ticks), roving);
    }
}

inline std::int64_t KeyTicks(const Properties::CubicBezierProperty* p, unsigned int index)
{
    Utilities::CRationalTime t;
    return p && p->GetKeyframeTime(index, t) ? t.GetValue() : -1;
}

} // namespace AnimationCore::Testing
