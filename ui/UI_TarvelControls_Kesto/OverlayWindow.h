// The screen-wide overlay of the eyedropper, and the wash over controls
// that the target player cannot use.
//
// The overlay of the eyedropper: while it is shown its owner,
// a popup window, receives every mouse event of the desktop (through the
// toolkit's popup mouse tap) and any screen pixel can be read. The overlay
// makes no window of its own (its callers never bring one to the front);
// it spans the desktop rectangle.
#pragma once

#include <cstdint>

#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ScreenAccess.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"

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

namespace tarvel {

// A translucent wash laid over a control to show it unavailable; a click
// on it explains why (the player-version warning). Over a text field it
// hides the field and draws its outline instead, until Deactivate.
class UI_OverlaySubView_Kesto : public nubraui::controls::UI_View {
public:
    // Takes the covered view's size; the creator adds it over the view.
    UI_OverlaySubView_Kesto(CPlayerVersionUIEnable* enabler, nubraui::ui::UI_SubView* view);
    void Activate();
    void Deactivate();
    bool CoversTextField() const { return m_coversTextField; }
    // The enabler lets go of the overlay: it no longer reaches it or the
    // covered view.
    void ForgetEnabler()
    {
        m_enabler = nullptr;
        m_view = nullptr;
    }

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;

private:
    CPlayerVersionUIEnable* m_enabler;
    nubraui::ui::UI_SubView* m_view;
    bool m_coversTextField;
    bool m_textFieldWasShown = true;
};

} // namespace tarvel
