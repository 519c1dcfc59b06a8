// Stand-in for a custom ease curve of a classic tween: the curve's points,
// each an anchor with its incoming and outgoing handle. The tween model
// replaces this header's content (and gives the curves their behaviour);
// callers keep including it.
#pragma once

#include <vector>

struct CustomEasePoint
{
    double inX = 0, inY = 0;
    double x = 0, y = 0;
    double outX = 0, outY = 0;
    bool operator==(const CustomEasePoint&) const = default;
};

class CustomEase
{
public:
    const std::vector<CustomEasePoint>& Points() const { return m_points; }
    int GetNumPoints() const { return static_cast<int>(m_points.size()); }
    void AppendPoint(const CustomEasePoint& point) { m_points.push_back(point); }
    void Empty() { m_points.clear(); }
    // The plain default ease: no points of its own.
    void SetToDefault() { m_points.clear(); }
    bool IsDefaultEase() const { return m_points.empty(); }
    bool operator==(const CustomEase&) const = default;

private:
    std::vector<CustomEasePoint> m_points;
};

// The six curves of a classic tween: position, rotation, scale, colour,
// filters, and slot 5 the single curve for all properties.
inline constexpr int kCustomEaseSlots = 6;
