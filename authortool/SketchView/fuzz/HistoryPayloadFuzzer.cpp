// Reads the input as the History steps a "KsHd" clipboard payload carries,
// then pastes it on a stage (with the clipboard text beside it): nothing
// may run, since no step of it was written by this process.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SketchView/StageClipboard.h"
#include "SketchView/fuzz/FuzzStage_p.h"
#include "History/TransactionDescriptor.h"
#include "nubraui/clipboard/Clipboard.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_AppFramework_history_fuzzer)(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> payload(data, data + size);
    std::vector<TransactionDescriptor> steps;
    stageclipboard::ReadHistorySteps(payload, steps);

    static int ran = 0;
    stageclipboard::SetScriptRunner([](const TransactionDescriptor&, CDocumentPage*) {
        ++ran;
        return true;
    });
    {
        fuzzstage::Stage stage;
        nubraui::clipboard::Content clip;
        clip.data[stageclipboard::kHistoryDataType] = payload;
        clip.hasText = true;
        clip.text = u"planted();";
        nubraui::clipboard::PutContent(clip);
        stage.view.HandleEditPaste(true, false);
    }
    if (ran != 0)
        __builtin_trap();
    return 0;
}
