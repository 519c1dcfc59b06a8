// Stand-in for the target popup of an ActionScript file's editor toolbar
// until the ActionScript file view exists: it lists no drawing, so it
// stays empty and disabled and targets none.
#pragma once

#include "nubraui/controls/Controls.h"

class CSketchDoc;

namespace kestoauth {

class ActionscriptFileTargetSelector : public nubraui::controls::UI_Popup {
public:
    ActionscriptFileTargetSelector();
    // Fills the list again: nothing to list.
    void Initialize();
    CSketchDoc* GetTargetDocument() const { return nullptr; }
};

} // namespace kestoauth
