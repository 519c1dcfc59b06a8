/*
 * Fills and wires a row of buttons and two count texts. InitControls takes the controller, the
 * texts and their formats from the panel, looks up six picture buttons by id and hooks them to
 * their handlers. Navigation and clear clicks go straight to the controller, while the two filter
 * buttons pass through ToggleShown, which flips a flag before the controller filters again. New
 * counts come in through SetTotalErrors, which rewrites the texts, lays the row out again and
 * resets both filters. Buttons, texts and controller can be null, so they are tested before use.
 */
#include "TarvelPanels/ErrorsToolbar.h"

#include <cmath>
#include <string>

#include "TarvelPanels/ErrorsPanel.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/PictureControls.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace kestoauth {

using nubraui::controls::UI_ControlChangedMessage;
using nubraui::controls::UI_StaticText;

namespace {

constexpr float kCountFontSize = 11;

std::u16string WithCount(const std::u16string& format, int count)
{
    // The number goes into slot 0, which the format names as "@0", and the other nine slots stay
    // null. A format of "@0 errors" with a count of 3 gives "3 errors".
    const std::u16string number = revozodod::utility::UTF8to16(std::to_string(count));
    const std::u16string* values[10] = {&number};
    return ReplacePlaceholders(format, values);
}

void Enable(const ErrorsToolbar::ButtonP& button, bool enable)
{
    if (button)
        button->SetEnabled(enable);
}

bool Enabled(const ErrorsToolbar::ButtonP& button)
{
    return button && button->IsEnabled();
}

} // namespace

ErrorsToolbar::ErrorsToolbar() = default;

ErrorsToolbar::~ErrorsToolbar() = default;

void ErrorsToolbar::InitControls(ErrorsPanel* panel, nubraui::ui::UI_NodeBuilder& builder,
                                 const nubraui::ui::UI_ControlIdMap& controls)
{
    if (!panel)
        return;
    // The controller is kept as a plain pointer that the toolbar does not own, so it has to
    // outlive the use of these handlers.
    m_controller = panel->GetController();
    m_errorsText = panel->GetErrorsCountText();
    m_errorsFormat = panel->GetErrorsCountFormat();
    m_warningsText = panel->GetWarningsCountText();
    m_warningsFormat = panel->GetWarningsCountFormat();
    // The counts are measured in the size they are drawn in.
    for (const auto& text : {m_errorsText, m_warningsText})
        if (text)
            text->SetFontSize(kCountFontSize);
    using tarvel::utils::InitPictureButtonKesto;
    const auto find = [&](const char* id, const char* icon, const char* tip) {
        ButtonP button = InitPictureButtonKesto(builder, controls, id, icon, kestopro::kIconSm);
        if (button)
            button->SetToolTip(LoadLocalizedText(tip));
        return button;
    };
    m_source = find("GoToSourceButton", "Parent", "$$$/IDS_ERRORS_GOTO_SOURCE=Go to Source");
    m_previous = find("GoToPrevButton", "BackButt", "$$$/IDS_ERRORS_GOTO_PREVIOUS=Go to Previous");
    m_next = find("GoToNextButton", "NextSibling", "$$$/IDS_ERRORS_GOTO_NEXT=Go to Next");
    m_clear = find("ClearButton", "Clear", "$$$/IDS_ERRORS_CLEAR=Clear");
    m_showErrorsButton = find("ShowErrorsButton", "Error", "$$$/IDS_ERRORS_SHOW_ERRORS=Show Errors");
    m_showWarningsButton = find("ShowWarningsButton", "Alert", "$$$/IDS_ERRORS_SHOW_WARNINGS=Show Warnings");
    // The handler is a member pointer called on this toolbar, so a button must not report changes
    // after the toolbar is gone. A button that was not found is skipped.
    const auto on = [this](const ButtonP& button, void (ErrorsToolbar::*handle)()) {
        if (button)
            button->NotifyWhenChanged([this, handle](UI_ControlChangedMessage*) { (this->*handle)(); });
    };
    on(m_source, &ErrorsToolbar::GoToError);
    on(m_previous, &ErrorsToolbar::GoToPreviousError);
    on(m_next, &ErrorsToolbar::GoToNextError);
    on(m_clear, &ErrorsToolbar::ClearErrors);
    on(m_showErrorsButton, &ErrorsToolbar::ShowErrors);
    on(m_showWarningsButton, &ErrorsToolbar::ShowWarnings);
    if (m_errorsText && m_warningsText)
        SetTotalErrors(0, 0);
    for (const ButtonP& button : {m_showErrorsButton, m_showWarningsButton})
        if (button)
            button->SetDown(false);
}

// The texts are set before SetControlsPosition because the layout measures them. EnableControls
// then switches the whole row, and a kind with no entries gets its filter button disabled
// afterwards: totals of 0 and 3 leave everything enabled except show-errors. With those two steps
// swapped, that button would be enabled again.
void ErrorsToolbar::SetTotalErrors(int errors, int warnings)
{
    m_errors = std::max(errors, 0);
    m_warnings = std::max(warnings, 0);
    if (m_errorsText)
        m_errorsText->SetText(WithCount(m_errorsFormat, m_errors));
    if (m_warningsText)
        m_warningsText->SetText(WithCount(m_warningsFormat, m_warnings));
    SetControlsPosition();
    for (const ButtonP& button : {m_showErrorsButton, m_showWarningsButton})
        if (button)
            button->SetDown(false);
    // Both kinds count as shown again from here. The controller is not called, so this step by
    // itself does not refilter its list.
    m_showErrors = m_showWarnings = true;
    EnableControls(m_errors > 0 || m_warnings > 0);
    if (m_errors == 0)
        Enable(m_showErrorsButton, false);
    if (m_warnings == 0)
        Enable(m_showWarningsButton, false);
}

void ErrorsToolbar::EnableControls(bool enable)
{
    for (const ButtonP& button : {m_source, m_previous, m_next, m_clear, m_showErrorsButton, m_showWarningsButton})
        Enable(button, enable);
}

void ErrorsToolbar::EnableNavigationControls(bool enable)
{
    for (const ButtonP& button : {m_source, m_previous, m_next, m_clear})
        Enable(button, enable);
}

void ErrorsToolbar::EnableGoToPrevButton(bool enable)
{
    Enable(m_previous, enable);
}

void ErrorsToolbar::EnableGoToNextButton(bool enable)
{
    Enable(m_next, enable);
}

bool ErrorsToolbar::IsClearEnabled() const
{
    return Enabled(m_clear);
}

bool ErrorsToolbar::IsGoToSourceEnabled() const
{
    return Enabled(m_source);
}

bool ErrorsToolbar::IsGoToPreviousEnabled() const
{
    return Enabled(m_previous);
}

bool ErrorsToolbar::IsGoToNextEnabled() const
{
    return Enabled(m_next);
}

std::u16string ErrorsToolbar::GetErrorsText() const
{
    return m_errorsText ? m_errorsText->GetText() : std::u16string();
}

std::u16string ErrorsToolbar::GetWarningsText() const
{
    return m_warningsText ? m_warningsText->GetText() : std::u16string();
}

void ErrorsToolbar::GoToError()
{
    if (m_controller)
        m_controller->GoToError();
}

void ErrorsToolbar::GoToPreviousError()
{
    if (m_controller)
        m_controller->GoToPreviousError();
}

void ErrorsToolbar::GoToNextError()
{
    if (m_controller)
        m_controller->GoToNextError();
}

void ErrorsToolbar::ClearErrors()
{
    if (m_controller)
        m_controller->ClearErrors();
}

void ErrorsToolbar::ShowErrors()
{
    ToggleShown(m_showErrors, m_showErrorsButton, &ErrorsPanelController::ShowErrors);
}

void ErrorsToolbar::ShowWarnings()
{
    ToggleShown(m_showWarnings, m_showWarningsButton, &ErrorsPanelController::ShowWarnings);
}

// The flag is flipped first because shown refers to one of the two members that are then passed on
// together. Hiding errors while warnings are visible sets m_showErrors to false, puts the button
// down and calls refilter with false and true.
void ErrorsToolbar::ToggleShown(bool& shown, const ButtonP& button, void (ErrorsPanelController::*refilter)(bool, bool))
{
    // A show button is down while its kind is hidden.
    const bool was = shown;
    shown = !shown;
    if (button)
        button->SetDown(was);
    if (m_controller)
        (m_controller->*refilter)(m_showErrors, m_showWarnings);
}

float ErrorsToolbar::MeasureString(const std::u16string& text)
{
    return std::max(nubraui::controls::MeasureText(text, kCountFontSize).width, 0.0f);
}

// Places the controls from left to right, each from the one before. An errors text at x 100 that
// measures 40.3 becomes 42 wide, the warnings button moves to 152 and, if that button is 16 wide,
// the warnings text starts at 173. Vertical positions and heights stay as they were. While the
// toolbar has no size nothing moves, and UI_SizeChanged calls this again later.
void ErrorsToolbar::SetControlsPosition()
{
    const nubraui::ui::RectF bounds = UI_GetLocalRectF();
    if (bounds.width <= 0 || bounds.height <= 0 || !m_showErrorsButton || !m_errorsText || !m_showWarningsButton ||
        !m_warningsText)
        return;
    nubraui::ui::RectF errors = m_errorsText->GetFrame();
    errors.width = std::round(MeasureString(m_errorsText->GetText())) + 2;
    m_errorsText->SetFrame(errors);
    nubraui::ui::RectF button = m_showWarningsButton->GetFrame();
    button.x = errors.x + errors.width + 10;
    m_showWarningsButton->SetFrame(button);
    nubraui::ui::RectF warnings = m_warningsText->GetFrame();
    warnings.x = button.x + button.width + 5;
    warnings.width = std::round(MeasureString(m_warningsText->GetText())) + 2;
    m_warningsText->SetFrame(warnings);
}

} // namespace kestoauth
