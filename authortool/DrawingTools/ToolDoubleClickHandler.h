// A double click of the selection tools, as far as the stage view carries
// it today: what lies under the click is found; a symbol instance is
// entered in place, a group or drawing object is edited where it stands,
// and a click on nothing leaves the current group or in-place symbol. The
// steps for transformation points, strokes, fills and texts come with the
// object structure commands.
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
    virtual bool HandleObject();
    virtual bool HandleExit();
    // A stroked edge, a fill, a ruler guide under the click; true when the
    // step handled it (nothing here).
    virtual bool HandleEdge() { return false; }
    virtual bool HandleContour() { return false; }
    virtual bool HandleGuide() { return false; }

    CSketchViewTarget m_target;
    CSketchView* m_view;
    SPOINT m_point;
    unsigned int& m_cursor;
    bool m_option, m_command, m_shift, m_replaceSelection;
};
