// Reading a shape tween from the document folder: the morph shape
// element's events (matrices, segments with their curves, hints) build a
// tween, which the reader hands to the keyframe it belongs to. Values come
// from outside: counts are bounded and indexes checked.
#pragma once

#include <cstddef>
#include <memory>

#include "XKS/XKSValueRecords.h"

class CMorphSegment;
class CPicMorphShape;

namespace wadr {
class CKSMatrix;
}

class CXKSMorphShapeReader
{
public:
    // At most this many curves in one tween; the rest of the element is
    // refused.
    static constexpr size_t kMaxCurves = size_t{1} << 20;

    CXKSMorphShapeReader();
    ~CXKSMorphShapeReader();
    CXKSMorphShapeReader(const CXKSMorphShapeReader&) = delete;
    CXKSMorphShapeReader& operator=(const CXKSMorphShapeReader&) = delete;

    // Inside a morph shape element.
    bool Active() const { return m_tween != nullptr; }
    // Starts a new tween (an unfinished one is dropped). False for a
    // mapping other than 0 to 2 (read as distributive).
    bool StartMorphShape(int reserved, int mapping);
    // Properties of the element: 30 start matrix, 11 end matrix, 25
    // segments, 24 hints. False for any other.
    bool StartProperty(int kind);
    bool EndProperty(int kind);
    bool AddMatrix(const wadr::CKSMatrix& matrix);
    bool StartMorphSegment(const wadr::CXKFixedPointPoint& originStart, const wadr::CXKFixedPointPoint& originEnd,
                           int lineStart, int lineEnd, int fillStart, int fillEnd);
    bool AddMorphCurves(const wadr::CXKFixedPointPoint& controlStart, const wadr::CXKFixedPointPoint& anchorStart,
                        const wadr::CXKFixedPointPoint& controlEnd, const wadr::CXKFixedPointPoint& anchorEnd,
                        bool isLine);
    bool EndMorphSegment();
    bool AddMorphHint(const wadr::CXKFixedPointPoint& start, const wadr::CXKFixedPointPoint& end, int tag);
    // Ends the element and hands over the tween (null when none was started).
    CPicMorphShape* EndMorphShape();

private:
    std::unique_ptr<CPicMorphShape> m_tween;
    std::unique_ptr<CMorphSegment> m_segment;
    int m_property = 0;
    size_t m_curves = 0;
};
