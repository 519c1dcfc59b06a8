// Sound records the player engine shares with the authoring tool.
//
// Envelope positions are in 44.1 kHz samples; levels run 0..32768 (32768 is
// full volume). A keyframe keeps at most kMaxPoints points.
#pragma once

#include <cstdint>

struct SoundEnvelopePoint
{
    uint32_t mark44 = 0;   // position in 44 kHz samples
    uint16_t level0 = 0;   // left level
    uint16_t level1 = 0;   // right level
    bool operator==(const SoundEnvelopePoint&) const = default;
};

struct SoundEnvelope
{
    static constexpr int kMaxPoints = 8;
    int32_t nPoints = 0;
    SoundEnvelopePoint points[kMaxPoints];

    // The points in use: the count clamped to 0..kMaxPoints.
    int Count() const { return nPoints < 0 ? 0 : (nPoints > kMaxPoints ? kMaxPoints : nPoints); }
    // Appends a point; false when the envelope is full.
    bool Append(const SoundEnvelopePoint& point)
    {
        if (Count() >= kMaxPoints)
            return false;
        points[Count()] = point;
        nPoints = Count() + 1;
        return true;
    }
};
