#pragma once
// Points of the unit square in which a custom ease curve is drawn: x is the
// normalised animation time, y the normalised property time. The handles of a
// CubicBezierEasePoint are absolute positions, not offsets from the anchor.

namespace AnimationCore::Easing {

struct EasePoint {
    double x = 0.0;
    double y = 0.0;

    void SetValues(double newX, double newY)
    {
        x = newX;
        y = newY;
    }
    bool operator==(const EasePoint& other) const { return x == other.x && y == other.y; }
};

struct CubicBezierEasePoint {
    EasePoint previous;
    EasePoint anchor;
    EasePoint next;

    bool operator==(const CubicBezierEasePoint& other) const
    {
        return previous == other.previous && anchor == other.anchor && next == other.next;
    }
};

} // namespace AnimationCore::Easing
