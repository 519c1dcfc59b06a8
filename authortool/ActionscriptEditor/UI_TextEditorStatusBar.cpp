/*
 * Finds the strip's three controls, formats the caret position into one and shows the code model's
 * warning in the other two. InitControls has to come first, since it fills the members that the
 * update and layout methods test for null. The icon pulls its picture through GetWarningImage, so
 * a new warning level takes effect by a redraw.
 */
#include "ActionscriptEditor/UI_TextEditorStatusBar.h"

#include <algorithm>
#include <vector>

#include "Utility/CStringZ.h"
#include "AppResources/ResourceManager.h"

namespace kestoauth {

using namespace nubraui::controls;

void UI_TextEditorStatusBar::InitControls(nubraui::ui::UI_NodeBuilder&, const nubraui::ui::UI_ControlIdMap& controls)
{
    m_statusText = std::dynamic_pointer_cast<UI_StaticText>(nubraui::ui::GetNodeForID(controls, "UI_TEXTEDITOR_STATUS_TEXT"));
    if (const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager()) {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>();
        // Without the resource m_warningImage stays null, and the icon then has no picture at any
        // level.
        if (resources->GetBinary("cautYellowFromMessageBox", "png", *bytes) && !bytes->empty())
            m_warningImage = std::make_shared<UI_Picture>(UI_Picture{"cautYellowFromMessageBox.png", bytes});
    }
    m_warningText = std::dynamic_pointer_cast<UI_StaticText>(
        nubraui::ui::GetNodeForID(controls, "UI_TEXTEDITOR_CODEMODEL_WARNING_TEXT"));
    if (m_warningText)
        m_warningText->SetTextAlignment(UI_StaticText::kAlignRight);
    m_warningIcon = std::dynamic_pointer_cast<UI_StaticImage>(
        nubraui::ui::GetNodeForID(controls, "UI_TEXTEDITOR_CODEMODEL_WARNING_ICON"));
    if (m_warningIcon)
        m_warningIcon->SetImageSupplyFunction([this](UI_PictureSupplyMessage* message) { GetWarningImage(message); });
    Update(1, 1, 1);
    UpdateCodeModelWarning({}, {}, 0);
    // Places the controls now that they are found; an earlier size change met null members and
    // moved nothing.
    UI_SizeChanged();
}

void UI_TextEditorStatusBar::UI_SizeChanged()
{
    UI_LayoutSubView::UI_SizeChanged();
    const float width = GetFrame().width;
    float right = width;
    if (m_warningIcon) {
        RectF icon = m_warningIcon->GetFrame();
        icon.x = std::max(0.0f, width - icon.width - 6);
        m_warningIcon->SetFrame(icon);
        right = icon.x;
    }
    if (m_warningText) {
        RectF text = m_warningText->GetFrame();
        const float left = m_statusText ? m_statusText->GetFrame().x + m_statusText->GetFrame().width + 4 : text.x;
        text.x = left;
        // With a width of 500, an icon 16 wide and a status text from 10 to 210, the icon lands at
        // 478 and the warning text runs from 214 for 260. A strip too narrow for it gives width 0.
        text.width = std::max(0.0f, right - 4 - left);
        m_warningText->SetFrame(text);
    }
}

void UI_TextEditorStatusBar::Update(int line, int column, int lineCount)
{
    if (!m_statusText)
        return;
    CStringZ text;
    text.ReplaceInString("$$$/IDS_LINE_NUMBER=Line @0 of @1, Col @2", line, lineCount, column);
    // The caret's news come while the editor draws: the text is drawn
    // again with the next paint, never from inside this one.
    m_statusText->SetText(text.Str());
    m_statusText->Redraw();
}

void UI_TextEditorStatusBar::UpdateCodeModelWarning(const std::u16string& text, const std::u16string& tooltip,
                                                    int level)
{
    if (m_warningText) {
        m_warningText->SetText(text);
        m_warningText->SetToolTip(tooltip, kToolTipWidth);
    }
    // Stored before the redraw, because GetWarningImage reads it when the icon asks for its
    // picture.
    m_warningLevel = level;
    if (m_warningIcon)
        m_warningIcon->Redraw();
}

void UI_TextEditorStatusBar::GetWarningImage(UI_PictureSupplyMessage* message)
{
    if (message)
        message->SetImage(m_warningLevel != 0 ? m_warningImage : nullptr);
}

} // namespace kestoauth
