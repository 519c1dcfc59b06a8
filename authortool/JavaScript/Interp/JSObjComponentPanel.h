// The script class "ComponentPanel": the installed components (the
// component manager's categories) placed onto a document's stage at a
// point, and the components read again. The objects hold nothing.
// addItemToDocument(point, category, name, dupeReplace) places the
// component through the Components panel's placing with the document's
// library conflict setting chosen for the one placing, then moves it so
// that its centre lies on the point (kept in the visible area, and on the
// stage when the view shows the stage alone); addVideoItemToDocument does
// the same for a video component; reload() reads the components again.
#pragma once

#include <functional>
#include <optional>

#include <jsapi.h>

#include "playerengine/Geometry.h"

class CLibraryItem;
class CSketchView;

namespace JSObjComponentPanel {

constexpr int propsNum = 2;
constexpr int methodsNum = 4;
const JSClass* Class();

// What the objects ask of the application.
struct PanelServices {
    // Puts an instance of the item on the view's active layer and frame as
    // one step, selected; false (the view's warning shown when a layer or
    // frame cannot take it) when nothing was placed.
    std::function<bool(CLibraryItem* item, CSketchView* view)> copyComponentToView;
    // The open Components panel reads its components again; no value
    // without an open panel.
    std::function<std::optional<bool>()> reloadOpenPanel;
};
void SetPanelServices(PanelServices services);
const PanelServices& GetPanelServices();

// Reads the components again: the open panel's reload, else a new
// component manager. The Library object's importSWC reloads this way too.
bool ReloadComponents();

// How a placed selection is moved onto a point (twips of the stage).
struct MoveRules {
    // The point is first pulled into the view's visible area.
    bool clampToView = false;
    // Only a single selected object is moved (and, with `notInTween`, only
    // one outside a motion tween span).
    bool singleObjectOnly = false;
    bool notInTween = false;
    // The view's live stage is drawn again afterwards.
    bool redrawStage = false;
};
// Moves the view's selection so that the centre of its bounds lies on the
// point; while the view shows the stage alone the bounds are kept on the
// stage (the left and top edges winning for a selection larger than it).
// Then the selection is snapped onto a target under the point and, with
// pixel snapping, onto whole pixels. Each move is the view's own step.
void MoveSelectionTo(CSketchView* view, SPOINT point, const MoveRules& rules);

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object for the window of `parent`; null when the engine fails.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent);

}  // namespace JSObjComponentPanel
