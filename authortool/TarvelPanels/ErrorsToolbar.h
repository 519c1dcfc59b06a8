// The top row of the Compiler Errors panel: Go to Source, Go to Previous,
// Go to Next and Clear, the show-errors and show-warnings filter buttons
// (down while their kind is hidden) and the two count texts, whose wording
// is the layout's with "@0" where the count goes. The warnings button and
// text follow the measured width of the errors text.
#pragma once

#include <memory>
#include <string>

#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"

namespace tarvel {
class UI_PictureButton_Kesto;
}

namespace kestoauth {

class ErrorsPanel;
class ErrorsPanelController;

class ErrorsToolbar : public nubraui::controls::UI_View {
public:
    using ButtonP = std::shared_ptr<tarvel::UI_PictureButton_Kesto>;
    ErrorsToolbar();
    ~ErrorsToolbar() override;

    virtual void InitControls(ErrorsPanel* panel, nubraui::ui::UI_NodeBuilder& builder,
                              const nubraui::ui::UI_ControlIdMap& controls);
    // Shows the totals (negative counts as 0), shows both kinds again and
    // enables the buttons that have something to do.
    void SetTotalErrors(int errors, int warnings);
    void EnableControls(bool enable);
    void EnableNavigationControls(bool enable);
    void EnableGoToPrevButton(bool enable);
    void EnableGoToNextButton(bool enable);
    bool IsClearEnabled() const;
    bool IsGoToSourceEnabled() const;
    bool IsGoToPreviousEnabled() const;
    bool IsGoToNextEnabled() const;
    std::u16string GetErrorsText() const;
    std::u16string GetWarningsText() const;
    int GetErrorCount() const { return m_errors; }
    int GetWarningCount() const { return m_warnings; }
    bool IsShowingErrors() const { return m_showErrors; }
    bool IsShowingWarnings() const { return m_showWarnings; }

    // The buttons' handlers (a click on them).
    void GoToError();
    void GoToPreviousError();
    void GoToNextError();
    void ClearErrors();
    void ShowErrors();
    void ShowWarnings();

    const ButtonP& GetGoToSourceButton() const { return m_source; }
    const ButtonP& GetGoToPrevButton() const { return m_previous; }
    const ButtonP& GetGoToNextButton() const { return m_next; }
    const ButtonP& GetClearButton() const { return m_clear; }
    const ButtonP& GetShowErrorsButton() const { return m_showErrorsButton; }
    const ButtonP& GetShowWarningsButton() const { return m_showWarningsButton; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetErrorsTextControl() const { return m_errorsText; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetWarningsTextControl() const { return m_warningsText; }

    void SetControlsPosition();
    static float MeasureString(const std::u16string& text);
    void UI_SizeChanged() override { SetControlsPosition(); }
    // The buttons and counts show as widgets of their own over the panel's
    // background; drawing them here as well put a second copy under each.
    void UI_Draw(nubraui::drawbot::Drawbot&) override {}
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event) override
    {
        return DispatchMouseToChild(event);
    }

private:
    void ToggleShown(bool& shown, const ButtonP& button, void (ErrorsPanelController::*refilter)(bool, bool));

    std::shared_ptr<nubraui::controls::UI_StaticText> m_errorsText;
    std::u16string m_errorsFormat;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_warningsText;
    std::u16string m_warningsFormat;
    int m_errors = 0;
    int m_warnings = 0;
    bool m_showErrors = true;
    bool m_showWarnings = true;
    ButtonP m_source, m_previous, m_next, m_clear, m_showErrorsButton, m_showWarningsButton;
    ErrorsPanelController* m_controller = nullptr;
};

} // namespace kestoauth
