// A double click of the selection tools: a transformation point is reset;
// else what lies under the click is found: a symbol instance is entered in
// place, a group or drawing object is edited where it stands, strokes,
// fills and guides go to the tool's own steps, and a click on nothing
// leaves the current group or in-place symbol. Texts come with the text
// tool.
#pragma once

#include "AppFramework/SketchView.h"

class ToolDoubleClickHandler
{
public:
    ToolDoubleClickHandler(CSketchView* view, const SPOINT& point, bool option, bool command, bool shift,
                           bool replaceSelection, unsigned int& cursor);
    virtual ~ToolDoubleClickHandler() = default;
    ToolDoubleClickHandler(const ToolDoubleClickHandler&) = delete;
    ToolDoubleClickHandler& operator=(const ToolDoubleClickHandler&) = delete;

    // Carries out the double click; answers 1 when a step completed it, 0
    // when nothing happened.
    virtual int DoLButtonDblClk();

protected:
    // In the transform modes (1, 2, 7): a double click on the transformation
    // point of the one selected object, or of the selection, puts it back
    // where it starts, as one step; on the object's registration point it
    // does so without a step.
    virtual bool HandleCenterPoint();
    virtual bool HandleObject();
    virtual bool HandleExit();
    // A stroked edge, a fill, a ruler guide under the click; true when the
    // step handled it (nothing here).
    virtual bool HandleEdge() { return false; }
    virtual bool HandleContour() { return false; }
    virtual bool HandleGuide() { return false; }
    // Before an object or a fill under the click is handled: true when a
    // handle of the edited fill under it took the double click (`selectFill`
    // for a fill, which then becomes the selection).
    virtual bool HandleGradientHandle(bool selectFill) { return false; }

    CSketchViewTarget m_target;
    CSketchView* m_view;
    SPOINT m_point;
    unsigned int& m_cursor;
    bool m_option, m_command, m_shift, m_replaceSelection;
};
