// Controls that the layouts' tree adapter makes for dialogs not built yet:
// the Preferences dialog's category tree, the component parameter tree and
// the Font Embedding dialog's tree of fonts. The first two are item trees
// so far, the third a plain multi-column tree; their dialogs give them
// their own rows and drawing.
#pragma once

#include "Dialogs/ItemTree.h"

namespace tarvel::dialogs {

class PreferencesDialog;

// The Font Embedding dialog's tree of embedded fonts: one column, rows 18
// high.
class FontEmbeddingTree : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    FontEmbeddingTree() : UI_MultiColumnTree_Kesto(1, 18.0f) {}
};

// The Preferences dialog's category tree. Tab passes over it: the focus
// moves between the page's own controls, and a click still selects a
// category.
class PrefsItemTree : public controls::ItemTree {
public:
    PrefsItemTree() = default;
    bool UI_WantsKeyboardFocusFromAdvance() override { return false; }
    PreferencesDialog* GetDialog() const { return m_dialog; }

private:
    PreferencesDialog* m_dialog = nullptr;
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
