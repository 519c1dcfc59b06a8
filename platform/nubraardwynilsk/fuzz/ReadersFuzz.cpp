// Both readers of the layout engine over the same bytes: the model text,
// then the layout with and without the sheet read; a readable layout is
// evaluated again after each of its cells is flipped.
#include "nubraardwynilsk/Ilsk.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

KESTO_FUZZ_TARGET(nubraardwynilsk_readers_fuzz)(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    corvane::sheet_ptr sheet;
    try {
        std::istringstream model(text);
        sheet = nubraardwynilsk::ParseArdwynScript(model, nullptr, "fuzz model");
        sheet->update();
    } catch (const corvane::parse_error&) {
        sheet = std::make_shared<corvane::sheet_t>();
    }
    nubraardwynilsk::UI_Ilsk engine(nullptr, nullptr);
    engine.SetCustomVariablesCallback(
        [](const corvane::name_t& name, const corvane::sheet_t*) { return corvane::any_regular_t("${" + name.str() + "}"); });
    try {
        std::istringstream layout(text);
        std::unique_ptr<nubraardwynilsk::UI_NUBRAIlskRoot> root(engine.ParseIlskScript(layout, sheet, nullptr, "fuzz layout"));
        for (const auto& [cell, value] : std::vector(sheet->cells()))
            sheet->set(cell, !value.truthy());
        sheet->update();
        engine.RunRootBehavior();
        root->ILSKAdjust(0, 400, 300, false);
        engine.Release(root.get());
    } catch (const corvane::parse_error&) {
    }
    return 0;
}
