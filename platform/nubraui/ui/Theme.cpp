#include "nubraui/ui/Theme.h"

namespace nubraui::ui {

drawbot::ColorRGBA GetColor(int index)
{
    switch (index) {
    case kPasteboardColor:
        return {0.8509804f, 0.8509804f, 0.8509804f, 1.0f};   // 217, 217, 217
    case kRulerBackground:
        return {0.9411765f, 0.9411765f, 0.9411765f, 1.0f};   // 240, 240, 240
    case kRulerInk:
        return {0.2f, 0.2f, 0.2f, 1.0f};                      // 51, 51, 51
    default:
        return {0.0f, 0.0f, 0.0f, 1.0f};
    }
}

} // namespace nubraui::ui
