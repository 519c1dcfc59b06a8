// Shape tweens and shape hints of the document folder: the morph shape
// element builds a tween for the keyframe being read, and the keyframe's
// hint list gives it its hints.
#include "XKSBinding/KestoXKS.h"

#include "ObjectStore/MorphHint.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/MorphShapeXKS.h"
#include "ObjectStore/PicFrame.h"

namespace {

// Start and end test the same property number, so the flag set by one is cleared by the other.
constexpr int kPropertyHints = 24;

} // namespace

// The return value tells whether the event was used up here; result is written only in that case,
// and on false the caller has to handle the property itself. An active morph reader comes first,
// so a hint property inside a morph shape goes to the reader and not to the keyframe.
bool CKestoXKSHandler::MorphStartProperty(int kind, wadr::QELTErrorPtr& result)
{
    if (m_morphReader && m_morphReader->Active()) {
        result = m_morphReader->StartProperty(kind) ? nullptr : Warning();
        return true;
    }
    if (kind == kPropertyHints && m_pCurrentFrame) {
        m_bInFrameHints = true;
        result = nullptr;
        return true;
    }
    return false;
}

// Mirrors MorphStartProperty, with the reader again first. The second test asks for the flag and
// not for the current frame, so the hint state is cleared even if the frame has gone in the
// meantime.
bool CKestoXKSHandler::MorphEndProperty(int kind, wadr::QELTErrorPtr& result)
{
    if (m_morphReader && m_morphReader->Active()) {
        m_morphReader->EndProperty(kind);
        result = nullptr;
        return true;
    }
    if (kind == kPropertyHints && m_bInFrameHints) {
        m_bInFrameHints = false;
        result = nullptr;
        return true;
    }
    return false;
}

// Claims a matrix only while a morph shape is open. On false result is untouched and the matrix
// belongs to some other element.
bool CKestoXKSHandler::MorphMatrix(const wadr::CKSMatrix& matrix, wadr::QELTErrorPtr& result)
{
    if (!m_morphReader || !m_morphReader->Active())
        return false;
    result = m_morphReader->AddMatrix(matrix) ? nullptr : Warning();
    return true;
}

wadr::QELTErrorPtr CKestoXKSHandler::startMorphShape(int reserved, wadr::CXKMorphShapeMappingType mapping)
{
    // The reader is made at the first morph shape and reused for later ones. Documents without
    // shape tweens never create it, hence the null tests in the other methods.
    if (!m_morphReader)
        m_morphReader = std::make_unique<CXKSMorphShapeReader>();
    return m_morphReader->StartMorphShape(reserved, static_cast<int>(mapping)) ? nullptr : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::endMorphShape()
{
    if (!m_morphReader || !m_morphReader->Active())
        return Warning();
    // The tween is owned here until a keyframe takes it; with no current frame it is destroyed on
    // return. An end event without an active shape gives a warning and leaves the frame alone.
    std::unique_ptr<CPicMorphShape> tween(m_morphReader->EndMorphShape());
    if (m_pCurrentFrame)
        m_pCurrentFrame->SetMorphShape(tween.release());
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startMorphSegment(const wadr::CXKFixedPointPoint& originStart,
                                                       const wadr::CXKFixedPointPoint& originEnd, int lineStart,
                                                       int lineEnd, int fillStart, int fillEnd)
{
    // A segment without a reader, or one the reader refuses, ends in a warning only, so the rest
    // of the document is still read.
    if (!m_morphReader ||
        !m_morphReader->StartMorphSegment(originStart, originEnd, lineStart, lineEnd, fillStart, fillEnd))
        return Warning();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endMorphSegment()
{
    // A missing reader and a refused end give the same warning.
    return m_morphReader && m_morphReader->EndMorphSegment() ? nullptr : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::addMorphCurves(const wadr::CXKFixedPointPoint& controlStart,
                                                    const wadr::CXKFixedPointPoint& anchorStart,
                                                    const wadr::CXKFixedPointPoint& controlEnd,
                                                    const wadr::CXKFixedPointPoint& anchorEnd, bool isLine)
{
    // The points come as control and anchor of the start shape, then the same pair of the end
    // shape, and are passed on in that order.
    if (!m_morphReader || !m_morphReader->AddMorphCurves(controlStart, anchorStart, controlEnd, anchorEnd, isLine))
        return Warning();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addMorphHint(const wadr::CXKFixedPointPoint& start,
                                                  const wadr::CXKFixedPointPoint& end, int tag)
{
    // One event serves two places. Inside an open morph shape the hint goes to the reader;
    // otherwise it must stand in the keyframe's hint list.
    if (m_morphReader && m_morphReader->Active())
        return m_morphReader->AddMorphHint(start, end, tag) ? nullptr : Warning();
    // Outside both places the hint has no owner, so nothing is created.
    if (!m_bInFrameHints || !m_pCurrentFrame)
        return Warning();
    auto* hint = new CMorphHintItem;
    hint->ReadXKS(SPOINT{start.m_x, start.m_y}, SPOINT{end.m_x, end.m_y}, tag);
    // The keyframe receives the hint here; this method keeps no pointer to it and does not delete
    // it.
    m_pCurrentFrame->AddHint(hint);
    return nullptr;
}
