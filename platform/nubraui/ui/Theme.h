// The toolkit's theme colours by number, free of Qt: model and view code
// draw pasteboards and rulers in them without linking the toolkit. One
// constant light theme; numbers the table does not hold answer opaque
// black.
#pragma once

#include "nubraui/drawbot/ColorRGBA.h"

namespace nubraui::ui {

enum ThemeColor : int {
    kFocusedSwatchFrame = 18, // the frame of a focused colour swatch
    kSwatchFrame = 19,       // the frame of a colour swatch
    kPopupFrameColor = 20,   // the frame of popup windows
    kGridLineColor = 22,     // thin lines between joined controls
    kFocusRingColor = 161,   // the keyboard focus outline
    kListBackground = 233,   // list and menu background
    kListText = 241,         // list and menu text
    kListHighlightText = 303, // text of a highlighted list entry
    kPasteboardColor = 247,  // the area around the stage
    kRulerBackground = 277,  // ruler background
    kRulerInk = 282,         // ruler ticks and labels
    kDisabledVeil = 285,     // washed over disabled controls
};

drawbot::ColorRGBA GetColor(int index);

} // namespace nubraui::ui
