/*
 * Turns the five assistance levels into pixel tolerances and parameter words by table lookup; a
 * changed level reaches the derived values only when Update runs.
 */
#include "Geometry/DrawingAssistant.h"

#include <algorithm>

ASSISTANT gAssistant;

namespace {

constexpr int32_t kMapDraw[4] = {1, 3, 6, 10};
constexpr int32_t kMapDrag[4] = {10, 4, 10, 16};
constexpr uint32_t kMapCurve[4] = {0x0080FF00, 0x0100FF00, 0x0300FF00, 0x0600FF00};
constexpr uint32_t kMapLine[4] = {0, 0x0400100A, 0x0A002010, 0x0F004020};
constexpr uint32_t kMapShape[4] = {0, 0x0800200A, 0x14004010, 0x1E004020};
constexpr int32_t kMapHitMin[4] = {1, 1, 2, 4};
constexpr int32_t kMapHitMax[4] = {2, 2, 4, 8};
constexpr int32_t kMapHandle[4] = {4, 4, 7, 10};

uint16_t Level(uint16_t& level)
{
    // The clamped level is written back, so Update can index a second table by the bare field:
    // connect 7 becomes 3, giving draw 10 and drag 16.
    level = std::min<uint16_t>(level, 3);
    return level;
}

} // namespace

void ASSISTANT::Update()
{
    draw = kMapDraw[Level(connect)];
    drag = kMapDrag[connect];
    curveParams = kMapCurve[Level(curve)];
    lineParams = kMapLine[Level(line)];
    shapeParams = kMapShape[Level(shape)];
    hitMin = kMapHitMin[Level(tap)];
    hitMax = kMapHitMax[tap];
    hitHandle = kMapHandle[tap];
    angleSnap = 10;
}
