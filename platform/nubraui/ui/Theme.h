// The toolkit's theme colours by number, free of Qt: model and view code
// draw pasteboards and rulers in them without linking the toolkit. One
// constant light theme; numbers the table does not hold answer opaque
// black.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "nubraui/drawbot/ColorRGBA.h"

namespace nubraui::ui {

enum ThemeColor : int {
    kFocusedSwatchFrame = 18, // the frame of a focused colour swatch
    kSwatchFrame = 19,       // the frame of a colour swatch
    kPopupFrameColor = 20,   // the frame of popup windows
    kGridLineColor = 22,     // thin lines between joined controls
    kPlacardBackground = 126, // a placard's face (a row of buttons under a list)
    kFocusRingColor = 161,   // the keyboard focus outline
    kListBackground = 233,   // list and menu background
    kListText = 241,         // list and menu text
    kListHighlightText = 303, // text of a highlighted list entry
    kPasteboardColor = 247,  // the area around the stage
    kRulerBackground = 277,  // ruler background
    kRulerInk = 282,         // ruler ticks and labels
    kDisabledVeil = 285,     // washed over disabled controls
    kHotTextColor = 290,     // a number a drag across it changes (hot text)
};

drawbot::ColorRGBA GetColor(int index);

// Colours the application adds to the theme by number, each with a value
// for a dark interface and one for a light interface; GetColor answers the
// dark value while the brightness is below 0.5, the light one otherwise.
void InstallThemeColor(int index, const drawbot::ColorRGBA& dark, const drawbot::ColorRGBA& light);
// The interface brightness from 0 (dark) to 1 (light); 0.86 until set.
void SetThemeBrightness(double brightness);
double GetThemeBrightness();

// The keyframe theme: colours by number, each given at a few brightness
// keyframes (rising); GetColor interpolates between the two keyframes
// around the current brightness (the first below the first keyframe, the
// last above the last). Keyframe colours take precedence over installed
// ones. ParseKeyframeTheme (KeyframeTheme.h) reads one from XML.
struct ThemeKeyframe {
    double brightness = 0;
    drawbot::ColorRGBA color;
};
// Replaces the whole keyframe theme.
void SetKeyframeTheme(std::map<int, std::vector<ThemeKeyframe>> colors);
// How many colours the keyframe theme holds (0 before a theme is parsed).
int CountKeyframeThemeColors();
void ClearKeyframeTheme();

// Interface shading: panel faces drawn with a soft gradient when on (the
// default), flat when off.
void SetThemeShadingEnabled(bool enabled);
bool GetThemeShadingEnabled();

// The interface fonts: the small one of panels and controls and the large
// one of dialogs ("Sans" at 10 and 12 points until the toolkit's front sets
// them from the toolkit's fonts).
std::u16string GetFontName(bool small);
float GetFontSize(bool small);
void SetInterfaceFont(bool small, std::u16string name, float size);

// The theme-changed function: called by AnnounceThemeChange, for instance
// after the brightness changed (the application redraws and reloads icons).
void SetThemeChangedFunction(std::function<void()> function);
void AnnounceThemeChange();

} // namespace nubraui::ui
