// Reads the input as the History steps a "KsHd" clipboard payload carries,
// then pastes it on a stage (with the clipboard text beside it): nothing
// may run, since no step of it was written by this process. The steps it
// held are then written again by this process, as Copy Steps would, and
// pasted beside a text of another program's: still nothing may run. Beside
// the very text Copy Steps puts with them they run once at most.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SketchView/StageClipboard.h"
#include "SketchView/fuzz/FuzzStage_p.h"
#include "History/TransactionDescriptor.h"
#include "nubraui/clipboard/Clipboard.h"
#include "testing/FuzzTarget.h"

namespace {

int ran = 0;

// Pastes the payload with the text beside it on a fresh stage; how many
// scripts ran.
int Paste(const std::vector<uint8_t>& payload, const std::u16string& text)
{
    ran = 0;
    fuzzstage::Stage stage;
    nubraui::clipboard::Content clip;
    clip.data[stageclipboard::kHistoryDataType] = payload;
    clip.hasText = true;
    clip.text = text;
    nubraui::clipboard::PutContent(clip);
    stage.view.HandleEditPaste(true, false);
    return ran;
}

} // namespace

KESTO_FUZZ_TARGET(kesto_AppFramework_history_fuzzer)(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> payload(data, data + size);
    std::vector<TransactionDescriptor> steps;
    const bool read = stageclipboard::ReadHistorySteps(payload, steps);

    stageclipboard::SetScriptRunner([](const TransactionDescriptor&, CDocumentPage*) {
        ++ran;
        return true;
    });
    if (Paste(payload, u"planted();") != 0)
        __builtin_trap();
    if (!read)
        return 0;

    // The same steps as this process writes them.
    std::vector<const TransactionDescriptor*> own;
    for (const TransactionDescriptor& step : steps)
        own.push_back(&step);
    const std::vector<uint8_t> written = stageclipboard::WriteHistorySteps(own);
    const std::u16string copied = stageclipboard::HistoryStepsText(own);
    // A text of the input's own beside them: what follows the records, or
    // the copied text cut short or added to.
    const std::u16string others[] = {
        u"planted();",
        copied.substr(0, copied.size() - 1),
        copied + u"planted();\r",
        std::u16string(payload.begin() + static_cast<long>(payload.size() / 2), payload.end()),
    };
    for (const std::u16string& text : others)
        if (text != copied && Paste(written, text) != 0)
            __builtin_trap();
    if (Paste(written, copied) > 1)
        __builtin_trap();
    return 0;
}
