// Drops the input on a stage as a drag from another window or panel brings
// it. The first byte chooses what the drag carries (its low two bits) and
// where it lands (the next bits, the drop point's column and row of an
// eight by eight grid over the view), the rest is the data:
//   0  a library drag container (its items' objects placed);
//   1  a drawing clipboard document;
//   2  a PNG image;
//   3  plain text, UTF-16 little-endian.
// Nothing may crash or leak; the drop's step is then undone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SketchView/StageClipboard.h"
#include "SketchView/fuzz/FuzzStage_p.h"
#include "nubraui/clipboard/Clipboard.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_AppFramework_drop_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace stageclipboard;
    if (size == 0)
        return 0;
    const uint8_t how = data[0];
    const std::vector<uint8_t> payload(data + 1, data + size);
    nubraui::clipboard::Content drag;
    switch (how & 3) {
    case 0:
        drag.data[kKestoDragContainerDataType] = payload;
        break;
    case 1:
        drag.data[kKestoNativeDrawingDataType] = payload;
        break;
    case 2:
        drag.data[kPNG] = payload;
        break;
    default:
        drag.hasText = true;
        drag.text = fuzzstage::Units(payload.data(), payload.size());
        break;
    }
    const SPOINT at{((how >> 2) & 7) * 50, ((how >> 5) & 7) * 37};
    fuzzstage::Stage stage;
    stage.view.HandleDrop(at, drag);
    // What the drop placed goes again with its step.
    CString undo;
    if (stage.view.CanEditUndo(undo))
        stage.view.HandleEditUndo();
    return 0;
}
