#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"

using nubraui::controls::GetPopupMouseTap;
using nubraui::drawbot::ColorRGBA;
using nubraui::ui::MouseEvent;

UOverlayWindow* UOverlayWindow::GetInstance()
{
    static UOverlayWindow instance;
    return &instance;
}

void UOverlayWindow::ShowOverlayWindow(nubraui::controls::OS_PopupWindow* owner, bool installTap,
                                       bool letModalKeyWindowThrough, bool)
{
    m_pressCount = 0;
    ++s_tapEnabledCount;
    m_owner = owner;
    m_letModalKeyWindowThrough = letModalKeyWindowThrough;
    m_rect = nubraui::controls::GetDesktopRect();
    m_shown = true;
    if (installTap && !m_tapped && owner) {
        if (nubraui::controls::PopupMouseTap* tap = GetPopupMouseTap();
            tap && tap->Grab(*owner, [this](const MouseEvent& event) { return OnTappedMouse(event); }))
            m_tapped = owner;
    }
}

void UOverlayWindow::HideOverlayWindow()
{
    m_owner = nullptr;
    if (s_tapEnabledCount > 0)
        --s_tapEnabledCount;
    if (!m_shown)
        return;
    m_shown = false;
    if (m_tapped) {
        nubraui::controls::OS_PopupWindow* tapped = m_tapped;
        m_tapped = nullptr;
        if (nubraui::controls::PopupMouseTap* tap = GetPopupMouseTap())
            tap->Release(*tapped);
    }
}

bool UOverlayWindow::GetDisplayPixelColor(float x, float y, ColorRGBA& colour)
{
    colour = {0, 0, 0, 1};
    nubraui::controls::ScreenSampler* sampler = nubraui::controls::GetScreenSampler();
    if (!sampler || !sampler->Sample(x, y, colour)) {
        colour = {0, 0, 0, 1};
        return false;
    }
    colour.alpha = 1;
    return true;
}

bool UOverlayWindow::OnTappedMouse(const MouseEvent& event)
{
    if (s_tapEnabledCount < 1 || !m_owner)
        return false;
    if (m_pressCount >= 4) {
        HideOverlayWindow();
        return false;
    }
    int button = event.GetButton();
    if (event.GetAction() == MouseEvent::kPress && button == 1)
        ++m_pressCount;
    if (button == 1 && (event.GetModifiers() & nubraui::ui::kModControl) != 0)
        button = 2;
    const MouseEvent forwarded(event.GetAction(), button, event.GetClickCount(), event.GetPosition(),
                               event.GetModifiers(), event.GetPlatformEvent());
    return m_owner->UI_DispatchMouseEvent(forwarded);
}
