/*
 * Routes desktop mouse events to the popup window that owns the overlay, reads screen pixels, and
 * washes over unavailable controls. Showing the overlay grabs the popup mouse tap, whose callback
 * passes events through OnTappedMouse to the owner until a hide or the press limit ends it. The
 * show count is static, while owner, tap and press count belong to the single instance. The wash
 * hides a covered text field in Activate, draws an outline in its place, and restores it in
 * Deactivate.
 */
#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "Utility/PlayerDisableWarning.h"

using nubraui::controls::GetPopupMouseTap;
using nubraui::drawbot::ColorRGBA;
using nubraui::ui::MouseEvent;

UOverlayWindow* UOverlayWindow::GetInstance()
{
    // The tap's callback captures this object, so it has to outlive the grab; a function static
    // lives until program exit.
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
    // One grab is held at a time: showing again while tapped keeps it, and since the callback
    // reads m_owner, events go to the owner set last.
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
        // The release names the window that made the grab, which can differ from the last owner.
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
        // Set again in case the sampler wrote to the colour before failing.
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
    // Tested before the count rises, so the fourth press is still forwarded; the next event of any
    // kind, such as that press's release, hides the overlay and is not forwarded.
    if (m_pressCount >= 4) {
        HideOverlayWindow();
        return false;
    }
    int button = event.GetButton();
    if (event.GetAction() == MouseEvent::kPress && button == 1)
        ++m_pressCount;
    // Comes after the count, so a Control-click counts as a primary press although the owner sees
    // button 2.
    if (button == 1 && (event.GetModifiers() & nubraui::ui::kModControl) != 0)
        button = 2;
    const MouseEvent forwarded(event.GetAction(), button, event.GetClickCount(), event.GetPosition(),
                               event.GetModifiers(), event.GetPlatformEvent());
    return m_owner->UI_DispatchMouseEvent(forwarded);
}

// ----- UI_OverlaySubView_Kesto

namespace tarvel {

UI_OverlaySubView_Kesto::UI_OverlaySubView_Kesto(CPlayerVersionUIEnable* enabler, nubraui::ui::UI_SubView* view)
    : m_enabler(enabler), m_view(view), m_coversTextField(dynamic_cast<UI_TextEdit_Kesto*>(view) != nullptr)
{
    if (view) {
        const nubraui::ui::RectF r = view->UI_GetLocalRectF(true);
        UI_SetSize(r.width, r.height);
    }
}

void UI_OverlaySubView_Kesto::Activate()
{
    auto* field = dynamic_cast<UI_TextEdit_Kesto*>(m_view);
    if (!field)
        return;
    field->SetEnabled(false);
    // A repeated Activate finds the field already hidden by the first; recording that would make
    // Deactivate leave it hidden.
    if (!field->IsCovered())
        m_textFieldWasShown = field->IsVisible();
    field->SetVisible(false);
    field->SetCovered(true);
    UI_Invalidate();
}

void UI_OverlaySubView_Kesto::Deactivate()
{
    auto* field = dynamic_cast<UI_TextEdit_Kesto*>(m_view);
    if (!m_enabler || !field)
        return;
    field->SetEnabled(true);
    field->SetVisible(m_textFieldWasShown);
    field->SetCovered(false);
    UI_Invalidate();
}

void UI_OverlaySubView_Kesto::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    DrawChildren(drawbot);
    const nubraui::ui::RectF r = UI_GetLocalRectF();
    drawbot.SaveState();
    drawbot.ClipToRect({r.x, r.y, r.x + r.width, r.y + r.height});
    // Relies on stored flags, not on m_view, which is null after ForgetEnabler.
    if (m_coversTextField && m_textFieldWasShown)
        drawbot.StrokeRect({r.x + 1, r.y + 1, r.x + r.width - 1, r.y + r.height - 1},
                           {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}, 0.5f);
    ColorRGBA wash = nubraui::ui::GetColor(nubraui::ui::kDisabledVeil);
    wash.alpha = 0.25f;
    // Reaches one unit past both sides and the clip trims it: with x 0 and width 100 it spans -1
    // to 101, and 0 to 100 shows.
    drawbot.FillRect({r.x - 1, r.y, r.x + r.width + 1, r.y + r.height}, wash);
    drawbot.RestoreState();
}

bool UI_OverlaySubView_Kesto::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const MouseEvent& event)
{
    if (node != this || event.GetAction() != MouseEvent::kPress || !m_enabler || !m_enabler->m_warnOnClick ||
        m_enabler->m_inspectorIdle)
        return false;
    const CPlayerVersionUIEnable& e = *m_enabler;
    // A tri-state feature name, when set, replaces the plain one in the warning.
    const bool triState = !e.GetExtPlayerTriStateFeature().IsEmpty();
    PostPlayerDisableWarning(e.m_minPlayerVersion, e.m_maxPlayerVersion, e.m_playerVersionOK, e.m_minScriptVersion,
                             e.m_maxScriptVersion, e.m_scriptVersionOK,
                             triState ? e.GetExtPlayerTriStateFeature() : e.GetFeatureName(), e.m_warningFlag,
                             triState, e.m_customPlayerMode, false);
    return true;
}

} // namespace tarvel
