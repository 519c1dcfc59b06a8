/*
 * Saves the span's motion, then brackets the edit with one recalculation record at each end of the
 * scope.
 */
#include "ObjectStore/MotionEditUndo.h"

#include "ObjectStore/PicFrame.h"

MotionEditUndo::MotionEditUndo(CPicFrame* span) : m_span(span)
{
    if (!m_span)
        return;
    m_span->SaveUndo();
    m_span->SaveRecalcMotionObjectFramesUndo();
}

MotionEditUndo::~MotionEditUndo()
{
    if (m_span)
        m_span->SaveRecalcMotionObjectFramesUndo();
}
