// The undo item of the document-wide settings: stage bounds, frame rate,
// background colour, metadata and the stage's 3D view.
#pragma once

#include <cstdint>

#include "History/Undo.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CSketchDoc;

class CSketchDocUndoItem : public CUndoItem
{
public:
    // Captures the settings of the document (not owned).
    explicit CSketchDocUndoItem(CSketchDoc* doc);
    // Records the present settings in the open transaction, then restores
    // the captured ones.
    void Apply() override;

private:
    CSketchDoc* m_doc;
    int32_t m_frameRate;
    SRGB m_background;
    SRECT m_bounds;
    CString m_metadata;
    double m_viewAngle;
    SPOINT m_vanishingPoint;
    bool m_keepFocalLength;
};
