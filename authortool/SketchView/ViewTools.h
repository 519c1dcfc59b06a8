// What the stage view asks of the drawing tools, which stand above it: the
// tool manager's choice of tool and its message, the built-in tools it
// switches to or asks about, the settings the tools share, the held-key
// machine of each view and the few operations the view's commands run on
// a tool. The tool framework implements it and installs it as the program
// starts (DrawingTools/ViewToolsInstall.cpp, linked into every program that
// links the view). Without it a view has no tools: it asks nothing, and its
// keys spring none.
#pragma once

#include <cstdint>
#include <memory>

#include "mivrel/String.h"
#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"

class CDraw;
class CSketchView;
class CTextStyle;
class TOOL;

// The tool manager chose a tool (the tool framework's base class, TOOL);
// `clearSelection` asks the views to deselect.
struct ActiveToolChangedMessage {
    TOOL* tool;
    bool clearSelection;
};

// The keys that spring tools while they are held on one view (the tool
// framework's CToolMachine).
class ViewToolKeys
{
public:
    virtual ~ViewToolKeys() = default;
    // True for the keys the machine uses.
    virtual bool DoKeyDown(unsigned int key, signed char = 0) = 0;
    virtual bool DoKeyUp(unsigned int key) = 0;
    // Replays the presses and releases that the held keys show were missed;
    // `force` ends the arrow state whatever Command does.
    virtual void RepairState(bool force) = 0;
    // Enters the pending state even while a button is down.
    virtual void GoToNextState() = 0;
    // Returns to the saved tool at once.
    virtual void PopTool() = 0;
    virtual void Activate(signed char active) = 0;
    virtual void SetTextEditing(bool editing) = 0;
};

// The built-in tools the view asks about.
enum class ViewTool { kSelection, kFreeTransform, kPencil, kSubselection, kPen, kThreeDTranslation, kThreeDRotation };

// The settings several tools share.
enum class ViewToolSetting { kGlobal3DTransform, kNormalEditFill, kContactSensitiveSelection };

class ViewTools
{
public:
    virtual ~ViewTools() = default;

    // The broadcaster of the tool manager's choices; with `make` the
    // manager is made when there is none yet, without it null then.
    virtual orrin::messaging::Broadcaster<const ActiveToolChangedMessage&>* ActiveToolBroadcaster(bool make) = 0;
    // Whether the active (with `selected`, the chosen) tool is the built-in
    // one.
    virtual bool IsActive(ViewTool tool, bool selected) = 0;
    // Chooses the built-in tool; `toolNumber` is its number in the rest of
    // the program.
    virtual void Choose(ViewTool tool, int toolNumber) = 0;
    virtual bool Setting(ViewToolSetting setting) = 0;
    // True while a script-defined tool's script runs.
    virtual bool IsRunningScript() = 0;
    // Whether the active tool is a script-defined one.
    virtual bool ActiveToolIsScripted() = 0;

    // A tool of a message: the view mode it asks for, and whether it is a
    // text tool or the pen.
    virtual int ViewModeOf(TOOL* tool) = 0;
    virtual bool IsTextTool(TOOL* tool) = 0;
    virtual bool IsPenTool(TOOL* tool) = 0;

    // The cursor of the tool under the pointer (the eraser tip while it is
    // near, else the active tool); false when no tool set one.
    virtual bool SetToolCursor(CSketchView* view, SPOINT* pen) = 0;
    virtual void DrawActiveTool(CDraw* draw) = 0;
    // False when the active tool keeps a fill change from the selection.
    virtual bool ActiveToolAllowsFillChange() = 0;
    // The chosen tool takes a key press first (true: it used it).
    virtual bool SelectedToolTakesKey(CSketchView* view, unsigned short key) = 0;
    // A tap of the selection tool at `point` (document twips); with
    // `shiftSelect` it selects as with Command down.
    virtual void SelectionToolTap(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect) = 0;
    // The free transform tool's mode button: `mode` (1 rotate and skew, 2
    // scale, 8 distort, 9 envelope) on the view, or back to 7 when it is on.
    virtual void ToggleTransformMode(CSketchView* view, int mode) = 0;
    // The cursor the free transform tool drags with.
    virtual void SetFreeTransformHandleCursor(unsigned int cursor) = 0;
    // The pen ends the path it draws; the points of the segment it shapes
    // follow a transform of the selection.
    virtual void EndPenPath() = 0;
    virtual void TransformPenPoints(const MATRIX* matrix) = 0;
    // The text tool applies a style to the edited text (and keeps it for
    // new text with `savePreference`).
    virtual void ApplyTextStyle(const CTextStyle* style, uint32_t properties, bool savePreference) = 0;
    // The text tool checks its font against the document now in front.
    virtual void DocumentSwitched() = 0;
    // Whether the document's publish settings allow 3D; posts the player
    // warning when they do not.
    virtual bool PublishAllows3D(CSketchView* view) = 0;
    // A usage event of a command.
    virtual void LogUsage(const CString& text) = 0;

    // The held-key machine of a new view.
    virtual std::unique_ptr<ViewToolKeys> MakeKeys() = 0;
};

// The installed tools, or null.
ViewTools* GetViewTools();
void SetViewTools(ViewTools* tools);
// The held-key machine of a new view: the installed tools' own, else one
// that springs nothing.
std::unique_ptr<ViewToolKeys> MakeViewToolKeys();

// The stage view that has the user's focus, or null. A view that goes away
// stops being active. A change returns the view left to its chosen tool and
// rests its keys; the view entered repairs what the keys did meanwhile.
CSketchView* GetActiveSketchView();
void SetActiveSketchView(CSketchView* view);
