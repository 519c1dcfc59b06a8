// What the toolkit reads of the screen and how a popup window takes every
// mouse event of the desktop, free of Qt: the screen sampler answers the
// colour of a screen pixel, the desktop rectangle spans every screen, and
// the popup mouse tap hands a popup all pointer events (in the popup's
// coordinates) until released. The Qt front installs all three; without
// them nothing is read and no tap is made.
#pragma once

#include <functional>

#include "nubraui/controls/ColorSwatch.h"

namespace nubraui::controls {

class ScreenSampler {
public:
    virtual ~ScreenSampler() = default;
    // The colour of the pixel at a screen point (alpha 1); false, with
    // opaque black, when no screen holds the point or it cannot be read.
    virtual bool Sample(float x, float y, drawbot::ColorRGBA& colour) = 0;
};
// Answers the sampler it replaces; null: none.
ScreenSampler* SetScreenSampler(ScreenSampler* sampler);
ScreenSampler* GetScreenSampler();

// The union of every screen's rectangle (without a source: the headless
// screen).
void SetDesktopRectSource(std::function<RectF()> source);
RectF GetDesktopRect();

class PopupMouseTap {
public:
    virtual ~PopupMouseTap() = default;
    // From now on every mouse event goes to `forward` (answering whether it
    // was used) in the popup's coordinates; false when no tap can be made.
    virtual bool Grab(OS_PopupWindow& popup, std::function<bool(const ui::MouseEvent&)> forward) = 0;
    virtual void Release(OS_PopupWindow& popup) = 0;
};
PopupMouseTap* SetPopupMouseTap(PopupMouseTap* tap);
PopupMouseTap* GetPopupMouseTap();

} // namespace nubraui::controls
