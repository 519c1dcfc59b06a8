// The toolkit's theme colours by number, free of Qt: model and view code
// draw pasteboards and rulers in them without linking the toolkit. One
// constant light theme; numbers the table does not hold answer opaque
// black.
#pragma once

#include "nubraui/drawbot/ColorRGBA.h"

namespace nubraui::ui {

enum ThemeColor : int {
    kPasteboardColor = 247,  // the area around the stage
    kRulerBackground = 277,  // ruler background
    kRulerInk = 282,         // ruler ticks and labels
};

drawbot::ColorRGBA GetColor(int index);

} // namespace nubraui::ui
