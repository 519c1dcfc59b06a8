// Feeds arbitrary bytes to the colour theme reader. A theme that reads
// answers a colour for every brightness; one that does not changes nothing.

#include "nubraui/ui/KeyframeTheme.h"
#include "nubraui/ui/Theme.h"
#include "testing/FuzzTarget.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

KESTO_FUZZ_TARGET(nubraui_keyframetheme_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    nubraui::ui::ClearKeyframeTheme();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!nubraui::ui::ParseKeyframeTheme(text, &error)) {
        if (error.empty() || nubraui::ui::CountKeyframeThemeColors() != 0)
            std::abort();
        return 0;
    }
    for (double brightness : {0.0, 0.268, 0.5, 0.86, 1.0}) {
        nubraui::ui::SetThemeBrightness(brightness);
        for (int number : {18, 247, 277, 282}) {
            const auto colour = nubraui::ui::GetColor(number);
            if (!(colour.red >= 0 && colour.red <= 1 && colour.alpha >= 0 && colour.alpha <= 1))
                std::abort();
        }
    }
    return 0;
}
