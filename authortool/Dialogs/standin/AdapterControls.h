// Controls that the layouts' tree adapter makes for dialogs not built yet:
// the component parameter tree and the Font Embedding dialog's tree of
// fonts. The first is an item tree so far, the second a plain multi-column
// tree; their dialogs give them their own rows and drawing.
#pragma once

#include "Dialogs/ItemTree.h"

namespace tarvel::dialogs {

// The Font Embedding dialog's tree of embedded fonts: one column, rows 18
// high.
class FontEmbeddingTree : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    FontEmbeddingTree() : UI_MultiColumnTree_Kesto(1, 18.0f) {}
};

} // namespace tarvel::dialogs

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
