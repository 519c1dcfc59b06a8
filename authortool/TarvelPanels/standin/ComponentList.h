// Stand-in for the Components panel's placing of a component until that
// panel is built: a component (or any library item) put on a stage view's
// active layer at its current frame, as one "Paste" step of the item's
// clipboard document read through the paste context (which settles library
// name conflicts by the target document's conflict setting), the new
// instance left selected. The clipboard itself is not touched.
#pragma once

class CLibraryItem;
class CSketchView;

namespace kestoauth {

class ComponentListController {
public:
    // False for a null item or view, and without an active layer; a layer
    // or frame that cannot take the instance gets the view's no-destination
    // warning and false. True when the instance was pasted.
    static bool CopyComponentToView(CLibraryItem* item, CSketchView* view);
};

}  // namespace kestoauth
