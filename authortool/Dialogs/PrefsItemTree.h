// The page list of the Preferences dialog: an item tree whose rows fill the
// whole width (a selected row in the selection colour with a sunken edge, the
// row under the pointer in a lighter colour), with a separator line along its
// right edge instead of a frame. Tab passes over it; a click still takes the
// focus.
#pragma once

#include "Dialogs/ItemTree.h"

namespace tarvel::dialogs {

class PrefsItemTree : public controls::ItemTree {
public:
    PrefsItemTree() = default;

    bool UI_WantsKeyboardFocusFromAdvance() override { return false; }
    // Any mouse event ends the hover highlight; a move starts it again over
    // the row under the pointer.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void DrawRow(nubraui::drawbot::Drawbot& drawbot, Row& row, const nubraui::controls::RectF& rowRect) override;

    // The opened row at a point of the tree (scrolling counted): the row
    // whose cell holds it, or the row starting up to 2 units below it; null
    // where there is none.
    Row* FindRowAt(const nubraui::controls::PointF& point) const;
    Row* GetHoverRow() const { return m_hover; }

private:
    Row* m_hover = nullptr;
};

} // namespace tarvel::dialogs
