// A library item dragged onto the stage in a window test as the toolkit
// runs the drag: a press on its row in the Library panel, a move, and the
// drop at a stage point.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/tests/window/AppWindowHarness.h"

#include "Library/LibraryItem.h"
#include "Library/panel/LibraryPanel.h"
#include "nubraui/controls/MultiColumnTree.h"
#include "nubraui/ui/SubView.h"

namespace kestotest {

// A drag loop of this application that drops what the drag carries on a
// stage at one point.
class DropOnStage : public nubraui::controls::OutgoingDrag {
public:
    DropOnStage(nubraui::ui::UI_SubView* target, nubraui::ui::PointF at) : m_target(target), m_at(at)
    {
        m_data.fromThisApplication = true;
    }
    void PutAsBytes(const std::string& type, const std::vector<uint8_t>& bytes) override { m_data.data[type] = bytes; }
    void SetDragImage(const nubraui::drawbot::BufferImageP&, nubraui::ui::PointF) override {}
    int DoDragAndDrop(int allowed) override
    {
        return m_target->UI_DoDrop(m_at, m_data) ? allowed : nubraui::controls::kDropOperationNone;
    }

private:
    nubraui::ui::UI_SubView* m_target;
    nubraui::ui::PointF m_at;
    nubraui::ui::UI_SubView::DropData m_data;
};

// Drags the item's Library row onto the active stage at a page point
// (twips): false when the row is not there.
inline bool DragLibraryItemToStage(AppWindowHarness& h, CLibraryItem* item, SPOINT twips)
{
    using nubraui::ui::MouseEvent;
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    SketchViewPanel* stage = h.ActiveStage();
    nubraui::ui::PointF at;
    if (!library || !stage || !h.RevealLibraryRow(item, &at))
        return false;
    const QPoint dropAt = AppWindowHarness::ViewportPoint(*stage, twips);
    auto drags = nubraui::controls::SetDragFactory([&](const MouseEvent&) {
        return std::make_unique<DropOnStage>(stage->GetSketchView(),
                                             nubraui::ui::PointF{float(dropAt.x()), float(dropAt.y())});
    });
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kMove, 1, 0, {at.x + 20, at.y + 10}, 0));
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kRelease, 1, 1, {at.x + 20, at.y + 10}, 0));
    nubraui::controls::SetDragFactory(drags);
    h.Settle();
    return true;
}

} // namespace kestotest
