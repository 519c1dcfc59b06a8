// A double click of the selection tools, in fixed steps: on the
// transformation point it is reset (as one step), on the registration point
// it is reset without one; on an object editing of that object starts (a
// symbol instance opens, a text takes the caret, a group or drawing object
// is entered; a primitive is converted first when the user agrees); a
// stroke, a fill and a guide go to the tool's own steps; anything else
// leaves the current group or in-place symbol.
#pragma once

#include "SketchView/SketchView.h"

class ToolDoubleClickHandler
{
public:
    ToolDoubleClickHandler(CSketchView* view, const SPOINT& point, bool option, bool command, bool shift,
                           bool replaceSelection, unsigned int& cursor);
    virtual ~ToolDoubleClickHandler() = default;
    ToolDoubleClickHandler(const ToolDoubleClickHandler&) = delete;
    ToolDoubleClickHandler& operator=(const ToolDoubleClickHandler&) = delete;

    // Runs the steps in order; the first that finishes the double click
    // (answers true) ends the run. 1 with a view, 0 without.
    virtual int DoLButtonDblClk();

protected:
    // Each step answers true when it finished the double click.
    // In the transform modes (1, 2, 7).
    virtual bool HandleCenterPoint();
    virtual bool HandleTarget();
    virtual bool HandleExit();
    // Hooks of the tools (nothing here).
    virtual void HandleCreateNewKeyFrame() {}
    // Before an object or a fill under the click is handled: true when a
    // handle of the edited fill under it took the double click (`selectFill`
    // for a fill, which then becomes the selection).
    virtual bool HandleGradientHandle(bool /*selectFill*/) { return false; }
    virtual bool HandleObject();
    // A stroked edge, a fill, a ruler guide under the click (nothing here).
    virtual bool HandleEdge() { return false; }
    virtual bool HandleContour() { return false; }
    virtual bool HandleGuide() { return false; }

    CSketchViewTarget m_target;
    CSketchView* m_view;
    SPOINT m_point;
    // The click in the root timeline's coordinates.
    SPOINT m_rootPoint;
    unsigned int& m_cursor;
    bool m_option, m_command, m_shift, m_replaceSelection;
};
