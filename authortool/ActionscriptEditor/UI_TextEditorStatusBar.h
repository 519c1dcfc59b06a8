// The strip below a code editor: the caret's line and column ("Line @0 of
// @1, Col @2", 1-based) and the code model's current warning as a text
// with a caution icon, which shows only while the warning's level is not 0.
// Its layout controls: "UI_TEXTEDITOR_STATUS_TEXT",
// "UI_TEXTEDITOR_CODEMODEL_WARNING_TEXT" and
// "UI_TEXTEDITOR_CODEMODEL_WARNING_ICON"; the icon's picture is the
// resource "cautYellowFromMessageBox" of type "png".
#pragma once

#include <memory>
#include <string>

#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/ui/NodeBuilder.h"

namespace kestoauth {

class UI_TextEditorStatusBar : public nubraui::controls::UI_LayoutSubView {
public:
    static constexpr float kToolTipWidth = 400;

    virtual void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    void Update(int line, int column, int lineCount);
    void UpdateCodeModelWarning(const std::u16string& text, const std::u16string& tooltip, int level);
    // The caution picture while the level is not 0, else none.
    void GetWarningImage(nubraui::controls::UI_PictureSupplyMessage* message);
    // The icon keeps to the right edge, the warning text fills up to it.
    void UI_SizeChanged() override;

    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetStatusText() const { return m_statusText; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetWarningText() const { return m_warningText; }
    const std::shared_ptr<nubraui::controls::UI_StaticImage>& GetWarningIcon() const { return m_warningIcon; }
    int GetWarningLevel() const { return m_warningLevel; }

private:
    std::shared_ptr<nubraui::controls::UI_StaticText> m_statusText;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_warningText;
    std::shared_ptr<nubraui::controls::UI_StaticImage> m_warningIcon;
    nubraui::controls::UI_PictureP m_warningImage;
    int m_warningLevel = 0;
};

} // namespace kestoauth
