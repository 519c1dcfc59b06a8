// The screen-wide overlay of the eyedropper: while it is shown its owner,
// a popup window, receives every mouse event of the desktop (through the
// toolkit's popup mouse tap) and any screen pixel can be read. The overlay
// makes no window of its own (its callers never bring one to the front);
// it spans the desktop rectangle.
#pragma once

#include <cstdint>

#include "nubraui/controls/ScreenAccess.h"

class UOverlayWindow {
public:
    static UOverlayWindow* GetInstance();

    // Starts a showing: the press count restarts, the show count goes up,
    // and with `installTap` the owner gets the desktop's mouse events.
    void ShowOverlayWindow(nubraui::controls::OS_PopupWindow* owner, bool installTap, bool letModalKeyWindowThrough,
                           bool orderFront);
    // Ends it: the tap is released, the show count goes down (never below 0).
    void HideOverlayWindow();

    // The colour of a screen pixel through the toolkit's sampler; false
    // with opaque black when none can be read.
    static bool GetDisplayPixelColor(float x, float y, nubraui::drawbot::ColorRGBA& colour);

    // A mouse event the tap caught, in the owner's coordinates: after four
    // presses the overlay hides; a Control-click becomes a secondary press;
    // answers whether the owner used it.
    bool OnTappedMouse(const nubraui::ui::MouseEvent& event);

    static int64_t GetTapEnabledCount() { return s_tapEnabledCount; }
    int64_t GetPressCount() const { return m_pressCount; }
    nubraui::controls::OS_PopupWindow* GetOwner() const { return m_owner; }
    bool HasTap() const { return m_tapped != nullptr; }
    bool IsShown() const { return m_shown; }
    const nubraui::controls::RectF& GetWindowRect() const { return m_rect; }

private:
    nubraui::controls::OS_PopupWindow* m_owner = nullptr;
    nubraui::controls::OS_PopupWindow* m_tapped = nullptr;
    bool m_letModalKeyWindowThrough = false;
    bool m_shown = false;
    int64_t m_pressCount = 0;
    nubraui::controls::RectF m_rect;
    static inline int64_t s_tapEnabledCount = 0;
};
