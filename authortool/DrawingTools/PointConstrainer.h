// Point constrainers: a chain that turns a dragged point into a constrained
// one. Each link passes the point through the rest of the chain first, then
// through its own rule. The directional constrainer locks a drag to the
// horizontal or the vertical once the movement shows which.
#pragma once

#include <cstdint>
#include <memory>

#include "playerengine/Geometry.h"

class BPointConstrainer
{
public:
    explicit BPointConstrainer(const SPOINT&) {}
    BPointConstrainer(const BPointConstrainer&) = delete;
    BPointConstrainer& operator=(const BPointConstrainer&) = delete;
    virtual ~BPointConstrainer() = default;

    virtual SPOINT ConstrainPointSelf(const SPOINT& point, bool constrain) = 0;
    // The start of a drag: the point as it is.
    virtual SPOINT InitialConstrainPoint(const SPOINT& point) { return point; }

    // Through the rest of the chain, then through this link.
    SPOINT ConstrainPoint(const SPOINT& point, bool constrain);
    // Deletes the rest of the chain, depth first.
    void DeleteConstrainers();
    // Appends a link at the end of the chain.
    void Append(std::unique_ptr<BPointConstrainer> link);
    BPointConstrainer* Next() const { return next.get(); }

protected:
    std::unique_ptr<BPointConstrainer> next;
};

class BDirectionalConstrainer : public BPointConstrainer
{
public:
    enum Direction : uint8_t { kUndecided = 0, kVertical = 1, kHorizontal = 2 };
    explicit BDirectionalConstrainer(const SPOINT& point) : BPointConstrainer(point) {}
    // Without `constrain` the point is free and the next constrained call
    // takes a new origin. With it, the first point is the origin; a move of
    // more than 4 twips on an axis decides the direction (the axis of the
    // larger move; none on a tie), which then holds the other coordinate.
    SPOINT ConstrainPointSelf(const SPOINT& point, bool constrain) override;
    uint8_t GetDirection() const { return direction; }

private:
    uint8_t direction = kUndecided;
    SPOINT origin{0, 0};
    bool hasOrigin = false;
};
