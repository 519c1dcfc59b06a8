// The strip of picture buttons a panel shows inline with its list's
// horizontal scroll bar (the Library and Scene panels): a row in the
// theme's colour 126, as wide as its buttons.
#pragma once

#include <memory>

#include "nubraui/controls/PlacardView.h"

namespace tarvel {

class ButtonPlacard : public nubraui::controls::UI_PlacardView {
public:
    explicit ButtonPlacard(float height) : UI_PlacardView(0, 0.0f, 126, height) {}
    // Moves a control from its container to the end of the row, in a slot
    // as wide as the control is; nothing for null.
    void RelocateToPlacard(const std::shared_ptr<nubraui::controls::UI_View>& node)
    {
        if (!node)
            return;
        if (nubraui::controls::UI_View* parent = node->GetParentView())
            parent->RemoveChild(node.get());
        AddChildWithWidth(node, node->GetFrame().width);
    }
    // As wide as its buttons (inline with a scroll bar it takes no more).
    nubraui::controls::SizeF GetPreferredSize() const override { return {GetRowWidth(), GetFrame().height}; }
};

} // namespace tarvel
