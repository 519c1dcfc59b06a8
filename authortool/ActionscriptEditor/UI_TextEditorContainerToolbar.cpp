/*
 * Finds the toolbar's controls in a built layout, wires them to handlers and decides which are
 * visible and enabled. InitControls has to run before ConnectControls, which attaches handlers
 * only to controls already found. Visibility follows the editor type and, for type 1, the width as
 * well; enabling combines the toolbar's own flag with what the command chain or the container
 * allows. The handlers pass the work on to the container, the command chain or the target dialog,
 * and do without a container if none is set.
 */
#include "ActionscriptEditor/UI_TextEditorContainerToolbar.h"

#include <algorithm>

#include "ActionscriptEditor/TextEditorContainer.h"
#include "ActionscriptEditor/TextEditorContextMenu_Kesto.h"
#include "ActionscriptEditor/ActionscriptFileTargetSelector.h"
#include "Dialogs/TellTargetIlskDialog.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace kestoauth {

using nubraui::controls::UI_ControlChangedMessage;
using nubraui::controls::UI_StaticText;

namespace {

// Accepts null, since a control that the layout lacks, or has with another type, is left null by
// the casts in InitControls.
void Show(const std::shared_ptr<nubraui::controls::UI_View>& control, bool show)
{
    if (control)
        control->SetVisible(show);
}

void Enable(const std::shared_ptr<nubraui::controls::UI_View>& control, bool enable)
{
    if (control)
        control->SetEnabled(enable);
}

} // namespace

void UI_TextEditorContainerToolbar::InitControls(nubraui::ui::UI_NodeBuilder& builder,
                                                 const nubraui::ui::UI_ControlIdMap& controls)
{
    using tarvel::utils::InitPictureButtonKesto;
    m_find = InitPictureButtonKesto(builder, controls, "UI_ACTIONSCRIPT_FIND_BUTTON", "Search", kestopro::kIconMd);
    m_help = InitPictureButtonKesto(builder, controls, "UI_ACTIONSCRIPT_HELP_BUTTON", "Help", kestopro::kIconMd);
    m_target = InitPictureButtonKesto(builder, controls, "UI_ACTIONSCRIPT_TARGET_BUTTON", "Target", kestopro::kIconMd);
    m_snippets =
        InitPictureButtonKesto(builder, controls, "UI_ACTIONSCRIPT_SNIPPETS_BUTTON", "Snippet", kestopro::kIconMd);
    m_run = InitPictureButtonKesto(builder, controls, "UI_JSKS_RUN_BUTTON", "Play", kestopro::kIconMd);
    m_targetLabel = std::dynamic_pointer_cast<UI_StaticText>(nubraui::ui::GetNodeForID(controls, "UI_TARGET_LABEL"));
    m_frameInfo = std::dynamic_pointer_cast<UI_StaticText>(nubraui::ui::GetNodeForID(controls, "UI_FRAME_INFO_LABEL"));
    m_targetPopup =
        std::dynamic_pointer_cast<ActionscriptFileTargetSelector>(nubraui::ui::GetNodeForID(controls, "UI_TARGET_POPUP"));
    if (m_targetPopup)
        m_targetPopup->SetShouldUseCustomDrawnMenu(true);
}

void UI_TextEditorContainerToolbar::ConnectControls()
{
    // Generic over the control type, so picture buttons and the popup share one path. The
    // callbacks hold a plain pointer to the toolbar and must not fire after it is gone.
    auto on = [this](const auto& control, void (UI_TextEditorContainerToolbar::*handle)()) {
        if (control)
            control->NotifyWhenChanged([this, handle](UI_ControlChangedMessage*) { (this->*handle)(); });
    };
    on(m_find, &UI_TextEditorContainerToolbar::HandleFindButton);
    on(m_help, &UI_TextEditorContainerToolbar::HandleHelpButton);
    on(m_target, &UI_TextEditorContainerToolbar::HandleTargetButton);
    on(m_snippets, &UI_TextEditorContainerToolbar::HandleSnippetsButton);
    on(m_run, &UI_TextEditorContainerToolbar::HandleRunButton);
    // Every choice of the popup is reported, the one already chosen too.
    on(m_targetPopup, &UI_TextEditorContainerToolbar::HandleTargetPopup);
    UpdateButtons();
}

void UI_TextEditorContainerToolbar::SetEditorType(int type)
{
    // Stored before the controls are shown, because UI_SizeChanged reads the member and not the
    // argument. Calling ShowControlsForEditorType alone does not change the type that the width
    // rules use.
    m_editorType = type;
    ShowControlsForEditorType(type);
}

void UI_TextEditorContainerToolbar::ShowControlsForEditorType(int type)
{
    // Find and help are not touched here, so they keep their visibility for every type.
    Show(m_target, type == 3);
    Show(m_frameInfo, type == 3);
    Show(m_snippets, type == 3);
    Show(m_run, type == 2);
    Show(m_targetLabel, type == 1);
    Show(m_targetPopup, type == 1);
    if (type == 1 && m_targetPopup)
        m_targetPopup->Initialize();
    // The label and popup were just shown regardless of room; this pass hides what does not fit
    // the current width.
    if (type == 1)
        UI_SizeChanged();
    UpdateButtons();
}

void UI_TextEditorContainerToolbar::UI_SetEnabled(bool enabled)
{
    m_enabled = enabled;
    // The casts give both controls one pointer type, which the braced list needs in order to be
    // iterated.
    for (const auto& control : {std::static_pointer_cast<nubraui::controls::UI_View>(m_targetLabel),
                                std::static_pointer_cast<nubraui::controls::UI_View>(m_targetPopup)})
        Enable(control, enabled);
    UpdateButtons();
    // Enabling initializes the popup again, whatever the editor type; disabling leaves its
    // contents alone.
    if (m_targetPopup && enabled)
        m_targetPopup->Initialize();
}

void UI_TextEditorContainerToolbar::UpdateButtons()
{
    Enable(m_find, m_enabled);
    Enable(m_help, m_enabled);
    // The command's availability is sampled at this moment, so UpdateButtons must run again for a
    // later change to show.
    Enable(m_snippets, m_enabled && TextEditorContextMenu_Kesto::IsCommandEnabled(u"Window.CodeSnippets"));
    Enable(m_target, m_enabled);
    UpdateRunButton();
}

void UI_TextEditorContainerToolbar::UpdateRunButton()
{
    // Without a container the run button stays disabled.
    Enable(m_run, m_enabled && m_container && m_container->CanRunScript());
}

void UI_TextEditorContainerToolbar::SetFrameInfoText(const std::u16string& text)
{
    if (m_frameInfo)
        m_frameInfo->SetText(text);
}

void UI_TextEditorContainerToolbar::SetFindControlSelection(bool down)
{
    if (m_find)
        m_find->SetDown(down);
}

void UI_TextEditorContainerToolbar::UI_SizeChanged()
{
    // The base class goes first; the frames read below are then widened or narrowed from their
    // left edge.
    UI_LayoutSubView::UI_SizeChanged();
    const float width = GetFrame().width;
    // The frame information and the target popup take the width the
    // buttons leave.
    if (m_frameInfo) {
        nubraui::ui::RectF frame = m_frameInfo->GetFrame();
        // Leaves 4 units free at the right: at width 300 with the text starting at 100, it gets
        // 196. The lower bound of 0 prevents a negative width.
        frame.width = std::max(0.0f, width - frame.x - 4);
        m_frameInfo->SetFrame(frame);
    }
    if (m_targetPopup) {
        nubraui::ui::RectF frame = m_targetPopup->GetFrame();
        // The popup never gets narrower than 60: at width 150 and x 100 the remainder would be 46,
        // so 60 is used.
        frame.width = std::max(60.0f, width - frame.x - 4);
        m_targetPopup->SetFrame(frame);
    }
    // For other types the visibility set by ShowControlsForEditorType stands.
    if (m_editorType != 1)
        return;
    // At 240 both show, at 200 the label alone, and at 100 neither.
    if (width >= kTargetPopupWidth) {
        Show(m_targetLabel, true);
        Show(m_targetPopup, true);
    } else {
        Show(m_targetPopup, false);
        Show(m_targetLabel, width >= kTargetLabelWidth);
    }
}

void UI_TextEditorContainerToolbar::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const nubraui::ui::RectF local = UI_GetLocalRectF();
    // The line lies 2 units above the bottom edge and is drawn before the children, so a child
    // reaching that low paints over it.
    const float y = local.y + local.height - 2;
    drawbot.StrokeLine(local.x, y, local.x + local.width, y, nubraui::ui::GetColor(kThemeLineColor), 1);
    DrawChildren(drawbot);
}

void UI_TextEditorContainerToolbar::HandleFindButton()
{
    if (m_container)
        m_container->ToggleFindToolbar();
}

void UI_TextEditorContainerToolbar::HandleHelpButton()
{
    // RunCommand is tried first, and its false result is what leads to the container's own help.
    if (!TextEditorContextMenu_Kesto::RunCommand(u"Help.KestoHelp") && m_container)
        m_container->HandleHelp();
}

void UI_TextEditorContainerToolbar::HandleSnippetsButton()
{
    TextEditorContextMenu_Kesto::RunCommand(u"Window.CodeSnippets");
}

void UI_TextEditorContainerToolbar::HandleTargetButton()
{
    // Without a popup the dialog is given a null document.
    CSketchDoc* document = m_targetPopup ? m_targetPopup->GetTargetDocument() : nullptr;
    if (!m_container || !m_container->GetEditor())
        return;
    UI_TextEditor_Kesto& editor = *m_container->GetEditor();
    CString path;
    if (tarvel::dialogs::DoTellTargetIlskDialog(path, document) == 1) {
        const std::string text = revozodod::utility::UTF16to8(path.Str());
        // The caret is read before the insertion, so the new position is counted from where the
        // text went in. The length is that of the UTF-8 text in bytes: 12 bytes inserted at 40 put
        // the caret at 52.
        const int caret = editor.GetCurrentPosition();
        editor.InsertText(text, -1);
        editor.SetCurrentPosition(caret + static_cast<int>(text.size()));
    }
    editor.TakeKeyboardFocus(3);
}

void UI_TextEditorContainerToolbar::HandleRunButton()
{
    // Asks the container again, because the button's state is only as recent as the last
    // UpdateRunButton.
    if (m_container && m_container->CanRunScript())
        m_container->RunScript();
}

void UI_TextEditorContainerToolbar::HandleTargetPopup()
{
    // Passes on the popup's current document without comparing it with the previous one, so
    // choosing the same entry again also reaches the container.
    if (m_container && m_targetPopup)
        m_container->UpdateTargetDocument(m_targetPopup->GetTargetDocument());
}

} // namespace kestoauth
