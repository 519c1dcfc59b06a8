// A control that the layouts' tree adapter makes for a dialog not built
// yet: the component parameter tree, an item tree so far; its dialog gives
// it its own rows and drawing.
#pragma once

#include "Dialogs/ItemTree.h"

namespace tarvel::controls {

class UserPropertyParameterEditor;

// The component parameter tree of the parameter dialogs.
class UserPropertyParameterTree : public ItemTree {
public:
    UserPropertyParameterTree() = default;
    UserPropertyParameterEditor* GetEditor() const { return m_editor; }

private:
    UserPropertyParameterEditor* m_editor = nullptr;
};

} // namespace tarvel::controls
