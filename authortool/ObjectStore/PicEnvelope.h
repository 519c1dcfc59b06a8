// The envelope of a distorted object: the shape the envelope tool bends the
// object's edges into and the proxy points of its handles, 4 corners or a
// grid of 25 by the mode.
#pragma once

#include <cstdint>

#include "Geometry/Shape.h"

struct PicEnvelope
{
    // Bit 0 of the mode: the record holds 25 proxy points, otherwise 4.
    static constexpr uint8_t kTwentyFivePoints = 0x01;
    static constexpr int kMaxProxyPoints = 25;

    // An empty envelope shape, zero points.
    explicit PicEnvelope(bool twentyFive);
    // Frees the envelope shape.
    ~PicEnvelope();
    PicEnvelope(const PicEnvelope&) = delete;
    PicEnvelope& operator=(const PicEnvelope&) = delete;

    // A new record with the same mode and points, the shape merged into a
    // fresh one.
    PicEnvelope* Copy() const;

    bool HasTwentyFivePoints() const { return (mode & kTwentyFivePoints) != 0; }
    // How many proxy points the mode uses.
    int ProxyPointCount() const { return HasTwentyFivePoints() ? kMaxProxyPoints : 4; }

    uint8_t mode = 0;
    SHAPE shape;
    SPOINT proxyPoints[kMaxProxyPoints] = {};
};
