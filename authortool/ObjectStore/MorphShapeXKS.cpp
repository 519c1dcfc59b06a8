/*
 * Builds one CPicMorphShape from a stream of element events. StartMorphShape opens the tween,
 * property events say which kind of child is accepted, and the parts are collected until
 * EndMorphShape gives the tween away. At most one segment is open at a time, held apart from the
 * tween until it ends. Adding a matrix, segment or hint without a tween or in the wrong property
 * returns false and changes nothing.
 */
#include "ObjectStore/MorphShapeXKS.h"

#include "ObjectStore/MorphHint.h"
#include "ObjectStore/MorphShape.h"
#include "XKS/XKSConversions.h"

namespace {

constexpr int kPropertyStartMatrix = 30;
constexpr int kPropertyEndMatrix = 11;
constexpr int kPropertySegments = 25;
constexpr int kPropertyHints = 24;

SPOINT Point(const wadr::CXKFixedPointPoint& p)
{
    return SPOINT{p.m_x, p.m_y};
}

// A style index is -1 (none) or a position in the tween's tables.
int Index(int value, bool& ok)
{
    // The flag is only ever cleared, so one bad index among several still shows: 3 stays 3, -1
    // stays -1, and -2 becomes -1 with ok false.
    if (value >= -1)
        return value;
    ok = false;
    return -1;
}

} // namespace

CXKSMorphShapeReader::CXKSMorphShapeReader() = default;
CXKSMorphShapeReader::~CXKSMorphShapeReader() = default;

bool CXKSMorphShapeReader::StartMorphShape(int reserved, int mapping)
{
    m_segment.reset();
    m_tween = std::make_unique<CPicMorphShape>();
    m_property = 0;
    m_curves = 0;
    m_tween->reservedB = reserved;
    const bool ok = mapping >= 0 && mapping <= 2;
    // An unknown mapping does not stop the tween: 5 is stored as 0 and only the result reports it.
    m_tween->blendType = static_cast<uint8_t>(ok ? mapping : 0);
    return ok;
}

bool CXKSMorphShapeReader::StartProperty(int kind)
{
    if (!m_tween)
        return false;
    // An unknown kind is stored too, so matrices, segments and hints inside it are refused until
    // EndProperty sets 0 again.
    m_property = kind;
    return kind == kPropertyStartMatrix || kind == kPropertyEndMatrix || kind == kPropertySegments ||
           kind == kPropertyHints;
}

bool CXKSMorphShapeReader::EndProperty(int kind)
{
    if (!m_tween)
        return false;
    // A segment left open at the end of the list is kept as it stands.
    if (m_segment)
        EndMorphSegment();
    m_property = 0;
    return true;
}

bool CXKSMorphShapeReader::AddMatrix(const wadr::CKSMatrix& matrix)
{
    if (!m_tween || (m_property != kPropertyStartMatrix && m_property != kPropertyEndMatrix))
        return false;
    MATRIX m;
    ConvertXKSMatrixtoMATRIX(matrix, m, nullptr);
    (m_property == kPropertyStartMatrix ? m_tween->startMatrix : m_tween->endMatrix) = m;
    return true;
}

bool CXKSMorphShapeReader::StartMorphSegment(const wadr::CXKFixedPointPoint& originStart,
                                             const wadr::CXKFixedPointPoint& originEnd, int lineStart, int lineEnd,
                                             int fillStart, int fillEnd)
{
    // Segments come in their list property or straight in the element.
    if (!m_tween || (m_property != kPropertySegments && m_property != 0))
        return false;
    if (m_segment)
        EndMorphSegment();
    bool ok = true;
    m_segment = std::make_unique<CMorphSegment>();
    // A bad style index makes the result false, yet the segment stays open with -1 in its place
    // and can still take curves.
    m_segment->ReadXKS(Point(originStart), Point(originEnd), Index(lineStart, ok), Index(lineEnd, ok),
                       Index(fillStart, ok), Index(fillEnd, ok));
    return ok;
}

bool CXKSMorphShapeReader::AddMorphCurves(const wadr::CXKFixedPointPoint& controlStart,
                                          const wadr::CXKFixedPointPoint& anchorStart,
                                          const wadr::CXKFixedPointPoint& controlEnd,
                                          const wadr::CXKFixedPointPoint& anchorEnd, bool isLine)
{
    // Curves are counted over the whole tween and hints draw on the same count, so a new segment
    // does not restart the limit.
    if (!m_segment || m_curves >= kMaxCurves)
        return false;
    auto* curve = new CMorphCurve;
    curve->ReadXKS(Point(controlStart), Point(anchorStart), Point(controlEnd), Point(anchorEnd), isLine);
    m_segment->curves.AddTail(curve);
    ++m_curves;
    return true;
}

bool CXKSMorphShapeReader::EndMorphSegment()
{
    if (!m_tween || !m_segment)
        return false;
    // The release empties m_segment, so a second end returns false.
    m_tween->segments.AddTail(m_segment.release());
    return true;
}

bool CXKSMorphShapeReader::AddMorphHint(const wadr::CXKFixedPointPoint& start, const wadr::CXKFixedPointPoint& end,
                                        int tag)
{
    if (!m_tween || (m_property != kPropertyHints && m_property != 0) || m_curves >= kMaxCurves)
        return false;
    auto* hint = new CMorphHintItem;
    hint->ReadXKS(Point(start), Point(end), tag);
    m_tween->hints.AddTail(hint);
    ++m_curves;
    return true;
}

CPicMorphShape* CXKSMorphShapeReader::EndMorphShape()
{
    if (m_segment)
        EndMorphSegment();
    m_property = 0;
    // The caller owns the result, and the reader is inactive until the next StartMorphShape.
    return m_tween.release();
}
