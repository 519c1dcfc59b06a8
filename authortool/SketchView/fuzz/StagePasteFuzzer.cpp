// Pastes the input on a stage as Edit > Paste finds it on the clipboard. The
// first byte chooses what the clipboard holds and where it lands (its low
// three bits the format, bit 3 a paste in place, bit 4 a paste into the
// edited text field), the rest is the data:
//   0  a PNG image (a new bitmap item, placed);
//   1  plain text, UTF-16 little-endian (a new text object, or typed into
//      the field);
//   2  a drawing clipboard document (its objects placed, or its styled text
//      pasted into the field), with the text "x" beside it;
//   3  data of a kind the stage cannot take (a caution);
//   4  both a PNG image and the text;
// any other value counts as its remainder by 5. Nothing may crash or leak,
// and no question may be left unanswered.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SketchView/StageClipboard.h"
#include "SketchView/fuzz/FuzzStage_p.h"
#include "nubraui/clipboard/Clipboard.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_AppFramework_paste_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace stageclipboard;
    if (size == 0)
        return 0;
    const uint8_t how = data[0];
    const std::vector<uint8_t> payload(data + 1, data + size);
    nubraui::clipboard::Content clip;
    switch ((how & 7) % 5) {
    case 0:
        clip.data[kPNG] = payload;
        break;
    case 1:
        clip.hasText = true;
        clip.text = fuzzstage::Units(payload.data(), payload.size());
        break;
    case 2:
        clip.data[kKestoNativeDrawingDataType] = payload;
        clip.hasText = true;
        clip.text = u"x";
        break;
    case 3:
        clip.data[kCorvaneMereth] = payload;
        break;
    default:
        clip.data[kPNG] = payload;
        clip.hasText = true;
        clip.text = fuzzstage::Units(payload.data(), payload.size());
        break;
    }
    nubraui::clipboard::PutContent(clip);
    {
        fuzzstage::Stage stage;
        if (how & 0x10)
            stage.EditField();
        if (how & 0x08)
            stage.view.HandleEditPasteInPlace();
        else
            stage.view.HandleEditPaste(true, false);
    }
    nubraui::clipboard::PutContent({});
    return 0;
}
