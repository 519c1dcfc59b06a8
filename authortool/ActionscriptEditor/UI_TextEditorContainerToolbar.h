// The strip of buttons above a code editor ("UI_ACTIONSCRIPT_TOOLBAR" of
// the layout "texteditorview"): find and help for every editor, the target
// path, code snippets and frame information of the Actions panel (type 3),
// run for automation scripts (type 2), and the target popup of an
// ActionScript file (type 1), which shows from 230 wide with its label
// (the label alone from 120). A line in theme colour 183 runs along its
// bottom.
//
// Buttons with a command behind them are enabled while the command chain
// takes it (Code Snippets "Window.CodeSnippets"); Help runs "Help.KestoHelp"
// when the chain takes it and else opens the editor's own help; Target is
// enabled while the target dialog can be asked; Run follows the container's
// CanRunScript.
#pragma once

#include <memory>
#include <string>

#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"

namespace tarvel {
class UI_PictureButton_Kesto;
}

namespace kestoauth {

class ActionscriptFileTargetSelector;
class TextEditorContainer;

class UI_TextEditorContainerToolbar : public nubraui::controls::UI_LayoutSubView {
public:
    static constexpr int kThemeLineColor = 183;
    static constexpr float kTargetPopupWidth = 230;
    static constexpr float kTargetLabelWidth = 120;

    virtual void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    void ConnectControls();
    void SetContainer(TextEditorContainer* container) { m_container = container; }
    TextEditorContainer* GetContainer() const { return m_container; }

    void SetEditorType(int type);
    int GetEditorType() const { return m_editorType; }
    void ShowControlsForEditorType(int type);
    // Every control but the frame information.
    void UI_SetEnabled(bool enabled);
    void SetFrameInfoText(const std::u16string& text);
    void SetFindControlSelection(bool down);
    // The enabled state of the buttons that depend on something else, and
    // of the run button alone (it follows the text).
    void UpdateButtons();
    void UpdateRunButton();

    void UI_SizeChanged() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;

    // What the buttons do.
    void HandleFindButton();
    void HandleHelpButton();
    void HandleSnippetsButton();
    // Insert Target Path: the dialog for the target document; a confirmed
    // path goes in at the caret, which ends after it; the editor gets the
    // focus either way.
    void HandleTargetButton();
    void HandleRunButton();
    void HandleTargetPopup();

    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetFindButton() const { return m_find; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetHelpButton() const { return m_help; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetSnippetsButton() const { return m_snippets; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetTargetButton() const { return m_target; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetRunButton() const { return m_run; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetTargetLabel() const { return m_targetLabel; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetFrameInfoLabel() const { return m_frameInfo; }
    const std::shared_ptr<ActionscriptFileTargetSelector>& GetTargetPopup() const { return m_targetPopup; }

private:
    bool m_enabled = true;
    TextEditorContainer* m_container = nullptr;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_find;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_help;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_snippets;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_target;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_run;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_targetLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_frameInfo;
    std::shared_ptr<ActionscriptFileTargetSelector> m_targetPopup;
    int m_editorType = -1;
};

} // namespace kestoauth
