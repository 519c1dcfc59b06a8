// Nine picture buttons on a 3 by 3 grid joined by thin lines, with which
// the user picks an anchor position (0 top left to 8 bottom right, index =
// 3 x row + column). The owner sets the images and down states, installs
// one click handler and keeps the selected position.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace tarvel {

class AnchorModeButtonGroup : public nubraui::controls::UI_ControlView {
public:
    using ButtonPostion = int;
    using ButtonValue = int;

    AnchorModeButtonGroup();
    // Positions outside 0 to 8 are ignored.
    void SetButtonImage(ButtonPostion pos, ButtonValue value, const std::string& imageName, kestopro::IconSize size);
    // The button's position, -1 when it is not one of this group's.
    int FindClickedButtonPos(const std::shared_ptr<UI_PictureButton_Kesto>& button) const;
    int FindClickedButtonPos(const nubraui::controls::UI_InteractiveControlView* button) const;
    void NotifyWhenButtonClick(std::shared_ptr<std::function<void(nubraui::controls::UI_ControlChangedMessage*)>> handler);
    const std::vector<UI_PictureButton_KestoP>& GetButtons() const { return mButtons; }

    // Keeps the buttons at their grid places whatever the rectangle.
    void UI_SetLocalRectF(const nubraui::controls::RectF& rect);
    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;

    int mSelectedPos = -1;

private:
    void LayOut();

    std::vector<UI_PictureButton_KestoP> mButtons;
    bool mWantsKeyboardFocus = true;
    bool mChangeFocusOnClick = false;
};

} // namespace tarvel
