// Feeds arbitrary drop bytes to a reordering tree: the first byte picks
// the drop action, the next eight the drag point, the rest is the payload
// under the reorder type. Only a payload naming one of the tree's own rows
// may move a row, and no drop adds or loses one.

#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace nubraui::controls;

class FuzzReorderTree : public UI_MultiColumnTree_Kesto {
public:
    FuzzReorderTree() : UI_MultiColumnTree_Kesto(1, 18) {}
    void DropReorderItem(UI_MultiColumnTreeRow* dragged, UI_MultiColumnTreeRow* target) override
    {
        if (!dragged || dragged->GetTree() != this)
            std::abort();
        ++moves;
        UI_MultiColumnTreeRowP keep = dragged->shared_from_this();
        RemoveRow(dragged);
        const int32_t index = target && target != dragged ? RowToIndex(target) : -1;
        InsertRow(index < 0 ? GetTopLevelRows().size() : static_cast<size_t>(index), keep);
        LayoutRows();
    }
    int moves = 0;
};

} // namespace

KESTO_FUZZ_TARGET(kesto_TarvelControls_tree_drop_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return 0;
    nubraui::ui::UI_ScrollView scroll;
    scroll.UI_SetSize(200, 100);
    FuzzReorderTree tree;
    scroll.SetContent(&tree);
    tree.AddColumn(200);
    for (int i = 0; i < 6; ++i) {
        auto row = std::make_shared<UI_MultiColumnTreeRow>();
        if (i == 2)
            row->AppendChildRow(std::make_shared<UI_MultiColumnTreeRow>());
        tree.AppendRow(row);
    }
    tree.OpenAllRows();
    tree.LayoutRows();
    const size_t rows = tree.CountRows(false);
    // The tree's own reorder type, as its first drag registers it.
    tree.SelectRow(tree.GetRow(0), true, true);
    tree.DoDragReorderDragAndDrop(u"FuzzRows", nubraui::ui::MouseEvent(3, 1, 1, {10, 10}, 0));

    const int action = 1 + data[0] % 4;
    float xy[2];
    std::memcpy(xy, data + 1, sizeof xy);
    MemoryDragData drag;
    drag.Put(tree.GetDragReorderMimeType(), std::vector<uint8_t>(data + 9, data + size));
    DropSupportData drop;
    drop.position = {xy[0], xy[1]};
    drop.dragData = &drag;
    tree.DragReorderSupport(action, &drop);
    tree.DragReorderSupport(kDropDropped, &drop);

    UI_MultiColumnTreeRow* named = tree.ResolveReorderPayload(std::vector<uint8_t>(data + 9, data + size));
    if (tree.CountRows(false) != rows || (tree.moves > 0 && !named))
        std::abort();
    scroll.SetContent(nullptr);
    return 0;
}
