// Stand-ins for the tween data a keyframe owns: the custom ease curves of a
// classic tween, the in-between data of a tweened span and the motion data of
// a motion tween span. The tween subsystem replaces this header's content
// with the real classes; the keyframe only allocates and frees them as its
// span type changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ObjectStore/PicShape.h"
#include "mivrel/String.h"

// One point of a custom ease curve: its incoming handle, anchor and
// outgoing handle in the unit square.
struct EasePoint
{
    double inX = 0, inY = 0;
    double x = 0, y = 0;
    double outX = 0, outY = 0;
};

// A custom ease curve; without points it is the default, straight ease.
class CustomEase
{
public:
    bool IsDefaultEase() const { return m_points.empty(); }
    int GetNumPoints() const { return static_cast<int>(m_points.size()); }
    void AppendPoint(const EasePoint& point) { m_points.push_back(point); }
    void Reset() { m_points.clear(); }

private:
    std::vector<EasePoint> m_points;
};

// The in-between data of a tweened span, one record per frame.
class CBetweenInfoCollection
{
};

// The motion data of a motion tween span: a flags word, the tween instance
// name and the cached shape of its motion path, drawn in the layer colour
// and rebuilt on demand (the motion object comes with the motion tween
// itself).
struct CPicFrameMotionData
{
    uint32_t flags = 0;
    CString instanceName;
    std::unique_ptr<CPicShape> pathShape;
};
