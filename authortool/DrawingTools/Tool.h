// The base of every stage tool. The stage view hands each mouse event on its
// node to the active tool's UI_DoMouseEvent; a press becomes a double tap, a
// tap at once (tools with tapOnPress), or a drag capture (ToolCapture) that
// yields a tap or DragStarted, DragUpdate..., DragFinished or DragAborted.
// The tool manager (ToolManager.h) activates tools and routes keys to them.
//
// Modifier flags reach tools as three signed chars in the order option
// (modifier bit 4), shift (bit 1), command (bit 2); taps delivered at the
// press itself carry bit 0 as the third flag instead.
#pragma once

#include <cstdint>

#include "nubraui/ui/Input.h"
#include "playerengine/Geometry.h"
#include "SketchView/ViewTools.h"

class CDraw;
class CSketchView;
class ScriptToolInspector;
class CWnd;
struct SHAPE_FILL;
namespace nubraui::drawbot {
class Drawbot;
}

// Shared tool property ids.
enum : unsigned int {
    kToolPropSnapToObjects = 650,
    kToolPropBrushPressure = 32834,
    kToolPropBrushTilt = 32835,
    kToolPropObjectDrawing = 50852,
    kToolPropGlobal3DTransform = 51120,
};

class TOOL
{
public:
    TOOL() = default;
    TOOL(const TOOL&) = delete;
    TOOL& operator=(const TOOL&) = delete;
    virtual ~TOOL() = default;

    virtual void Activate(signed char activate, signed char, signed char, int toolIndex);
    // A script-defined tool's Properties panel state (ToolManager.h); null
    // for every other tool.
    virtual ScriptToolInspector* GetScriptInspector() { return nullptr; }
    // True while a script-defined tool's script call runs.
    virtual bool IsRunningScript() const { return false; }
    virtual bool OnLButtonDown(CSketchView*, unsigned int, SPOINT) { return false; }
    virtual bool OnLButtonDblClk(CSketchView*, unsigned int, SPOINT) { return false; }
    virtual bool OnLButtonUp(CSketchView*, unsigned int, SPOINT) { return false; }
    virtual bool OnMouseMove(CSketchView*, unsigned int, SPOINT) { return false; }
    virtual bool OnKeyDown(unsigned int, unsigned int, unsigned int) { return false; }
    virtual bool OnKeyUp(unsigned int, unsigned int, unsigned int) { return false; }
    virtual void Tap(CSketchView*, SPOINT, signed char, signed char, signed char) {}
    virtual void DoubleTap(CSketchView*, SPOINT, signed char, signed char, signed char) {}
    virtual void DragStarted(CSketchView*, SPOINT, SPOINT, signed char, signed char, signed char) {}
    virtual void DragUpdate(CSketchView*, SPOINT, SPOINT, SPOINT, signed char, signed char, signed char) {}
    virtual void DragFinished(CSketchView*, SPOINT, SPOINT, signed char, signed char, signed char) {}
    virtual void DragAborted(CSketchView*, SPOINT, SPOINT, signed char, signed char, signed char) {}
    virtual bool DragSetCursor(CSketchView*, SPOINT, signed char, signed char, signed char) { return false; }
    virtual bool DragInProgress(CSketchView*) { return false; }
    virtual bool DragInProgressSuppressesPI(CSketchView*) { return false; }
    // The marquee of a selection drag.
    virtual void DrawDragSelectionFeedback(CDraw* draw, SRECT* rect);
    virtual int GetViewMode() { return 0; }
    virtual void DragPressure(double, double) {}
    virtual void DecreaseStrokeSize() {}
    virtual void IncreaseStrokeSize() {}
    virtual bool DragKeyDown(CSketchView*, unsigned short, short, SPOINT, SPOINT, signed char, signed char,
                             signed char)
    {
        return false;
    }
    virtual bool DragKeyUp(CSketchView*, unsigned short, short, SPOINT, SPOINT, signed char, signed char,
                           signed char)
    {
        return false;
    }
    virtual bool KeyDown(CSketchView*, unsigned short, short, signed char, signed char, signed char)
    {
        return false;
    }
    virtual bool KeyUp(CSketchView*, unsigned short, short, signed char, signed char, signed char) { return false; }
    // Shows cursorID when it is not 0.
    virtual bool SetCursor(CSketchView*, SPOINT*);
    virtual void OnSetFocus(CWnd*) {}
    virtual void OnKillFocus(CWnd*) {}
    virtual bool undo() { return false; }
    virtual bool redo() { return false; }
    virtual void OnToolDblClk() {}
    virtual void BroadcastToolPropertyChangedMessage(unsigned int property);
    virtual void UpdateControlsFromToolEZ(unsigned int property) { BroadcastToolPropertyChangedMessage(property); }
    virtual int GetToolProperty(unsigned int) { return 0; }
    virtual void SetToolProperty(unsigned int, int) {}
    virtual bool GetToolPropertyEnabled(unsigned int) { return true; }
    virtual void SetColor(SRGB, signed char) {}
    // The document's first swatch colour, when there is one.
    virtual void GetColor(SHAPE_FILL* fill);
    virtual void SetSpecialColor(SHAPE_FILL*, signed char) {}
    virtual bool IsNoneValidFillColor() { return true; }
    virtual bool IsNoneValidStrokeColor() { return true; }
    virtual bool AllowFillChangeOnSelection() { return true; }
    virtual void Draw(CDraw*) {}
    virtual void Draw(nubraui::drawbot::Drawbot*) {}
    virtual bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event);

    // Ends text editing on the active stage view.
    void DeactivateActiveText();
    // The active stage view recomputes its cursor.
    void ForceUpdateCursor();
    // Ends the toolkit's capture as cancelled: the drag ends with DragAborted.
    void AbortDrag();

    unsigned int cursorID = 0;
    bool dragStartsOnPress = false;
    bool tapOnPress = false;
    bool isTempTool = false;
    bool endTextOnActivate = true;
};

// Snap to objects, object drawing mode and global 3D transform.
class KestoTOOL : public TOOL
{
public:
    int GetToolProperty(unsigned int property) override;
    void SetToolProperty(unsigned int property, int value) override;
};

// Broadcasts a property change at its end when the value really changed
// (also when the setter leaves by an exception).
class ToolPropertyChangeBroadcaster
{
public:
    ToolPropertyChangeBroadcaster(TOOL* tool, unsigned int property);
    ~ToolPropertyChangeBroadcaster();
    ToolPropertyChangeBroadcaster(const ToolPropertyChangeBroadcaster&) = delete;
    ToolPropertyChangeBroadcaster& operator=(const ToolPropertyChangeBroadcaster&) = delete;

private:
    TOOL* m_tool;
    unsigned int m_property;
    int m_value;
};

struct ToolPropertyChangedMessage {
    TOOL* tool;
    unsigned int property;
};
struct ToolsReloadedMessage {
};

// A view pixel position to document twips of the edited symbol or page:
// truncated to whole pixels, less the scrolled offset, through the view's
// device-to-document mapping with the in-place transform.
void SketchViewToDocPoint(CSketchView* view, const nubraui::ui::PointF& position, SPOINT* out);
// From the edited symbol's coordinates to the root page's, in place.
void TransformPointSymbolToRoot(CSketchView* view, SPOINT* point);

// The three modifier flags of a modifier set.
inline signed char OptionFlag(uint8_t m) { return (m & nubraui::ui::kModOption) ? 1 : 0; }
inline signed char ShiftFlag(uint8_t m) { return (m & nubraui::ui::kModShift) ? 1 : 0; }
inline signed char CommandFlag(uint8_t m) { return (m & nubraui::ui::kModCommand) ? 1 : 0; }
