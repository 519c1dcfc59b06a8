// Drags over the library tree made of untrusted bytes: any mix of data
// types, container bytes, file lists and points, entering, moving, leaving
// and dropping, with or without a drag of this process. Nothing may crash,
// bytes without this process's drag are never taken, and the drag state
// ends with the leave or the drop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Library/LibraryItemRef.h"
#include "Library/panel/LibraryItemDrop.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/tests/LibraryTestSupport.h"
#include "testing/FuzzTarget.h"

namespace {

// One drag event as the tree sees it, filled afresh from each input record. The drop code reports
// its verdict through the inherited `valid` and `effect`, which the fuzz loop then compares.
class FuzzDropData : public tarvel::LibraryDropData {
public:
    std::map<std::string, std::vector<unsigned char>> bytes;
    std::vector<std::u16string> files;
    nubraui::ui::PointF point{0, 0};
    // The files type counts as present when the list has at least one name; the other types are
    // looked up in `bytes`.
    bool HasType(const std::string& type) const override
    {
        return bytes.count(type) || (type == tarvel::kLibraryDropFilesType && !files.empty());
    }
    // Leaves `out` untouched when the type is missing.
    bool GetBytes(const std::string& type, std::vector<unsigned char>& out) const override
    {
        const auto found = bytes.find(type);
        if (found == bytes.end())
            return false;
        out = found->second;
        return true;
    }
    bool GetFiles(std::vector<std::u16string>& outFiles, std::vector<std::u16string>&) const override
    {
        outFiles = files;
        return !files.empty();
    }
    nubraui::ui::PointF GetDragPoint() const override { return point; }
};

class FuzzDropHost : public tarvel::LibraryTreeDropSupport::Host {
public:
    std::vector<CLibraryItem*> rows;
    bool timer = false;
    // Rows are 20 units high, so with the four rows used below, y = 45 gives row 2 and y = 80 or
    // more gives null, a point over no row.
    CLibraryItem* DropRowItemAt(nubraui::ui::PointF point) override
    {
        const int index = static_cast<int>(point.y) / 20;
        return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(index)] : nullptr;
    }
    nubraui::ui::RectF DropTreeRect() const override { return {0, 0, 200, 200}; }
    // Only records the state, so that the loop can check that scrolling has been turned off.
    void SetAutoScrollTimer(bool on) override { timer = on; }
    void OffsetDropScroll(float, float) override {}
    void DropFeedbackChanged() override {}
};

class FuzzDropController : public tarvel::LibraryItemTreeController {
public:
    using LibraryItemTreeController::LibraryItemTreeController;
    bool stage = false;
    int foreignDrops = 0;
    // Hands the decision to the library's own rule, so the fuzzer exercises that rule and not a
    // simplified one.
    bool AllowDrop(CSketchDoc* targetDoc, CLibraryItem* target, CSketchDoc* source,
                   const TVectorOfLibraryItems& items) override
    {
        return tarvel::AllowDrop(targetDoc, target, source, &items);
    }
    // Moves nothing. It counts drops that arrive while no drag of this process is registered, and
    // the count must still be 0 at the end.
    void DropItems(CSketchDoc*, CLibraryItem*, const TVectorOfLibraryItems&) override
    {
        if (!tarvel::GetDragContainer())
            ++foreignDrops;
    }
    bool AllowDropStageItems() override { return stage; }
    bool AllowDropFiles(const std::vector<std::u16string>& files, const std::vector<std::u16string>&) override
    {
        return !files.empty();
    }
};

} // namespace

// The first byte sets up the run: 1 registers the drag, 2 takes the item from the other document,
// 4 sets a filter, 8 disables the tree, 16 allows stage items, and 32, 64 and 128 pick the dragged
// items. The remaining bytes are drag events.
KESTO_FUZZ_TARGET(kesto_LibraryTree_drop_fuzzer)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    LibraryDoc lib;
    LibraryDoc other;
    // B lies inside A and x inside B, so the input can drag a folder onto its own descendant, for
    // instance A onto B's row.
    CLibraryFolder* a = lib.AddFolder("A");
    CLibraryFolder* b = lib.AddFolder("B", a);
    TestItem* x = lib.AddItem("x", b);
    TestItem* y = lib.AddItem("y");
    TestItem* z = other.AddItem("z");
    auto tree = std::make_shared<tarvel::LibraryItemTree>();
    FuzzDropController controller(tree.get());
    tree->InitTree(&controller);
    tree->SetSketchDoc(&lib.doc);
    FuzzDropHost host;
    host.rows = {a, b, x, y};
    tarvel::LibraryTreeDropSupport drop(*tree, host);

    const uint8_t flags = data[0];
    tree->SetFilter((flags & 4) ? u"x" : u"");
    tree->SetEnabled(!(flags & 8));
    controller.stage = (flags & 16) != 0;
    TVectorOfLibraryItems items, chosen;
    CLibraryItem* const pick[] = {a, b, x, y};
    // Four items share three bits: 32 picks both A and y, 64 picks B and 128 picks x.
    for (int i = 0; i < 4; ++i)
        if (flags & (32 << (i % 3)))
            items.push_back(pick[i]);
    if (flags & 2)
        items = TVectorOfLibraryItems(z);
    chosen = items;
    CLibraryDragContainer container((flags & 2) ? &other.doc : &lib.doc, items, chosen, false, CString(), CString());
    // Declared after the container it points to, so it goes first on every way out.
    std::unique_ptr<tarvel::LibraryDragContainerScope> scope;
    if (flags & 1)
        scope = std::make_unique<tarvel::LibraryDragContainerScope>(&container);

    // Records: action, type mask, y, length, bytes.
    size_t at = 1;
    // A record has a four-byte header, and a shorter tail is ignored. The bytes 2, 1, 65, 3 mean
    // action 2, container type, y = 45 and three payload bytes, so the next record starts 7 bytes
    // on.
    while (at + 4 <= size) {
        const int action = data[at] % 4;
        const uint8_t types = data[at + 1];
        // Gives y from -20 to 235, so points fall above, inside and below the 200-unit tree.
        const float pointY = static_cast<float>(data[at + 2]) - 20;
        // The loop condition keeps size - at - 4 from wrapping below zero, and the minimum keeps
        // the payload inside the input.
        const size_t length = std::min<size_t>(data[at + 3], size - at - 4);
        const std::vector<unsigned char> payload(data + at + 4, data + at + 4 + length);
        at += 4 + length;
        FuzzDropData drag;
        drag.point = {100, pointY};
        if (types & 1)
            drag.bytes[tarvel::kLibraryDropContainerType] = payload;
        if (types & 2)
            drag.bytes[tarvel::kLibraryDropStageType] = payload;
        if (types & 4) {
            std::u16string name;
            for (unsigned char c : payload) {
                if (c == 0) {
                    drag.files.push_back(name);
                    name.clear();
                } else {
                    name.push_back(static_cast<char16_t>(c));
                }
            }
            // Zero bytes separate names and the last name has no terminator, so an empty payload
            // still gives one empty name.
            drag.files.push_back(name);
        }
        drop.OnDropSupport(action, (types & 8) ? nullptr : &drag);
        // The two results must agree: a drag is valid exactly when it has an effect. When null was
        // passed, this checks the initial values.
        if (drag.valid != (drag.effect != tarvel::LibraryDropData::kEffectNone))
            std::abort();
        // Without this process's drag, library bytes are never taken.
        if (!(flags & 1) && (types & 1) && !(types & 2) && drag.valid)
            std::abort();
        // Relies on the numbering of the actions, where those from kLeave up end the drag.
        if (action >= tarvel::LibraryTreeDropSupport::kLeave && (host.timer || drop.GetDropTarget()))
            std::abort();
    }
    if (controller.foreignDrops != 0 || drop.IsDropping())
        std::abort();
    // Ended by hand, so that the check below can prove that the scope unregisters its container.
    scope.reset();
    if (tarvel::GetDragContainer())
        std::abort();
    return 0;
}
