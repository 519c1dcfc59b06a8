/*
 * Shows nine picture buttons as a three by three grid with thin lines behind them. Positions count
 * along the rows, so position 5 is row 1, column 2, and the same index serves setting images,
 * finding a clicked button and layout. Mouse events go to the child buttons, whose change messages
 * reach one shared handler. Layout depends on the buttons' own sizes, and drawing takes its line
 * positions from the resulting frames.
 */
#include "ui/UI_TarvelControls_Kesto/AnchorModeButtonGroup.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

namespace tarvel {

AnchorModeButtonGroup::AnchorModeButtonGroup()
{
    SetNodeID("AnchorModeButtonGroup");
    std::vector<UI_PictureButton_KestoP> made;
    for (int i = 0; i < 9; ++i) {
        auto button = std::make_shared<UI_PictureButton_Kesto>();
        AppendChild(button);
        made.push_back(button);
    }
    for (const UI_PictureButton_KestoP& button : made) {
        button->SetChangeFocusOnClick(mChangeFocusOnClick);
        button->SetWantsKeyboardFocus(mWantsKeyboardFocus);
        button->SetFrame({0, 0, 28, 28});
        button->SetVisible(true);
        mButtons.push_back(button);
    }
    LayOut();
    SetFrame({0, 0, 80, 80});
}

// Ignores a position outside the grid. Any nonzero value shows the button down; the other buttons
// keep their state, so moving the selection takes a call for the old position too.
void AnchorModeButtonGroup::SetButtonImage(ButtonPostion pos, ButtonValue value, const std::string& imageName,
                                           kestopro::IconSize size)
{
    if (pos < 0 || pos >= static_cast<int>(mButtons.size()))
        return;
    UI_PictureButton_Kesto& button = *mButtons[static_cast<size_t>(pos)];
    button.SetPictureButtonImage(imageName, size);
    button.SetDown(value != 0);
}

int AnchorModeButtonGroup::FindClickedButtonPos(const std::shared_ptr<UI_PictureButton_Kesto>& button) const
{
    return FindClickedButtonPos(button.get());
}

// Compares addresses, not contents; null or a control from elsewhere gives -1.
int AnchorModeButtonGroup::FindClickedButtonPos(const nubraui::controls::UI_InteractiveControlView* button) const
{
    for (size_t i = 0; i < mButtons.size(); ++i) {
        if (button && mButtons[i].get() == button)
            return static_cast<int>(i);
    }
    return -1;
}

// Each button's callback holds a share of the handler, so it outlives the caller's pointer. A null
// pointer clears the callbacks; a non-null one must hold a callable function, since only the
// pointer is tested.
void AnchorModeButtonGroup::NotifyWhenButtonClick(
    std::shared_ptr<std::function<void(nubraui::controls::UI_ControlChangedMessage*)>> handler)
{
    for (const UI_PictureButton_KestoP& button : mButtons) {
        if (handler)
            button->NotifyWhenChanged([handler](nubraui::controls::UI_ControlChangedMessage* message) {
                (*handler)(message);
            });
        else
            button->NotifyWhenChanged(nullptr);
    }
}

// The new rectangle does not scale the buttons: they keep their sizes and are placed from the top
// left again.
void AnchorModeButtonGroup::UI_SetLocalRectF(const nubraui::controls::RectF& rect)
{
    SetFrame(rect);
    LayOut();
}

void AnchorModeButtonGroup::LayOut()
{
    if (mButtons.size() != 9)
        return;
    // Index order matters, as each button is placed from its left and upper neighbours, already
    // moved. With 28-unit buttons overlapping by 3, columns start at 1, 26 and 51, and the last
    // ends at 79, inside the initial 80-unit frame.
    for (int i = 0; i < 9; ++i) {
        UI_PictureButton_Kesto& button = *mButtons[static_cast<size_t>(i)];
        const nubraui::controls::RectF f = button.GetFrame();
        const int row = i / 3;
        const int column = i % 3;
        float x = 1;
        float y = 1;
        if (column > 0) {
            const nubraui::controls::RectF left = mButtons[static_cast<size_t>(i - 1)]->GetFrame();
            x = left.x + left.width - 3;
        }
        if (row > 0) {
            const nubraui::controls::RectF up = mButtons[static_cast<size_t>(i - 3)]->GetFrame();
            y = up.y + up.height - 3;
        }
        button.SetFrame({x, y, f.width, f.height});
    }
}

void AnchorModeButtonGroup::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    drawbot.SaveState();
    if (mButtons.size() == 9) {
        const float t = mButtons[0]->GetFrame().x + 1.5f;
        const float u = mButtons[0]->GetFrame().y + 1.5f;
        const float v = mButtons[1]->GetFrame().x + 1.5f;
        const float w = mButtons[2]->GetFrame().x + 1.5f;
        // The closing lines have no button to start from, so they use the 25-unit step of 28-unit
        // buttons: verticals fall at 2.5, 27.5, 52.5 and 77.5. Another button size needs another
        // step here.
        const float a = w + 25;
        const float b = mButtons[3]->GetFrame().y + 1.5f;
        const float c = mButtons[6]->GetFrame().y + 1.5f;
        const float d = c + 25;
        const nubraui::drawbot::ColorRGBA pen = nubraui::ui::GetColor(nubraui::ui::kGridLineColor);
        for (float y : {u, b, c, d})
            drawbot.StrokeLine(t, y, a, y, pen, 0.5f);
        for (float x : {t, v, w, a})
            drawbot.StrokeLine(x, u, x, d, pen, 0.5f);
    }
    // Drawn after the lines so that the buttons cover them.
    DrawChildren(drawbot);
    drawbot.RestoreState();
}

bool AnchorModeButtonGroup::UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse)
{
    return DispatchMouseToChild(mouse);
}

} // namespace tarvel
