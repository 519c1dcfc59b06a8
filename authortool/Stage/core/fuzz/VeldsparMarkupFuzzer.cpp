// Rich text markup as a document carries it, read by the stage core's text
// engine: a flow read from the bytes is written back and must read again to
// the same text, and every question the preview answers is asked of it
// (indices both ways, an edit, fonts, properties, a property set from the
// input and the classic description).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Stage/core/StageCoreVeldspar.h"
#include "testing/FuzzTarget.h"

namespace stagecore_markup_fuzz {

using namespace stagecore::veldspar;

void Ask(Flow& flow, std::uint8_t a, std::uint8_t b)
{
    const int length = flow.Length();
    for (int raw : {-1, 0, length / 2, length, length + 1}) {
        int paragraph = 0, index = 0;
        if (ParagraphAndIndex(flow, raw, paragraph, index) && RawIndex(flow, paragraph, index) != raw)
            std::abort();
    }
    (void)RawIndex(flow, a % 4, b);
    (void)FontString(flow, 0, length);
    (void)FontString(flow, b, a);
    (void)Properties(flow);
    (void)ClassicDescription(flow, 0, 0, 200, 100);
    Replace(flow, a, b % 8, u"x\r\ny");
    if (static_cast<int>(flow.styleOf.size()) != flow.Length())
        std::abort();
}

} // namespace stagecore_markup_fuzz

KESTO_FUZZ_TARGET(kesto_StageCore_fuzz_veldspar_markup)(const std::uint8_t* data, std::size_t size)
{
    using namespace stagecore_markup_fuzz;
    if (size < 2)
        return 0;
    const std::uint8_t a = data[0], b = data[1];
    const std::string markup(reinterpret_cast<const char*>(data + 2), size - 2);
    Flow flow;
    std::string error;
    if (!ReadMarkup(markup, flow, &error))
        return 0;
    if (static_cast<int>(flow.styleOf.size()) != flow.Length())
        std::abort();
    Flow again;
    if (!ReadMarkup(WriteMarkup(flow), again, &error) || again.text != flow.text)
        std::abort();
    Ask(flow, a, b);
    // A property named and valued from the input, then asked again.
    const std::size_t cut = markup.find('=');
    if (cut != std::string::npos && cut < 64)
        (void)SetProperty(flow, markup.substr(0, cut), markup.substr(cut + 1, 32));
    Ask(flow, b, a);
    return 0;
}
