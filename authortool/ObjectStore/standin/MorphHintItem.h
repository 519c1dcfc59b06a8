// Stand-in for a shape hint: a point on the start keyframe's shape, one on
// the end keyframe's shape, whether it takes part in the pairing and an
// integer tag. The shape tween model replaces this header's content (and the
// hint tests, pairing and drawing); callers keep including it.
#pragma once

#include <cstdint>

#include "mivrel/Object.h"
#include "playerengine/Geometry.h"

namespace wadr {
class IXKSHandler;
}

class CMorphHintItem : public CObject
{
    DECLARE_SERIAL(CMorphHintItem)
public:
    CMorphHintItem() = default;
    // Copies the other hint's points; usable and tag start at 0.
    explicit CMorphHintItem(const CMorphHintItem* other);

    // Record: start point, end point (two int32 each), tag (uint32).
    void Serialize(CArchive& ar) override;
    // One hint call of the document folder's writer; false after a fatal
    // writer error.
    bool WriteXKS(wadr::IXKSHandler* handler);

    bool usable = false;
    uint32_t tag = 0;
    SPOINT startPoint{0, 0};
    SPOINT endPoint{0, 0};
    bool selected = false;
};
