// The parameter tree of the Component Definition dialog and the strip of
// four buttons glued to its bottom edge (add, remove, move up, move down):
// the tree makes room for the strip (the header at the top, the strip 20
// high at the bottom, the rows between) and draws a colour swatch in the
// Value cell of colour parameters. Neither knows the dialog's model: the
// tree reads its rows' labels (column 4 the type the value is drawn by),
// the strip only reports presses.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Dialogs/ItemTree.h"

namespace tarvel {
class UI_PictureButton_Kesto;
}

namespace tarvel::controls {

class CDD_Separatebar : public nubraui::controls::UI_ControlView {
public:
    static constexpr float kHeight = 20;
    // The width it asks for: its four buttons side by side.
    static constexpr float kShownWidth = 84;
    using MessageCallback = std::shared_ptr<std::function<void(nubraui::controls::UI_ControlChangedMessage*)>>;

    CDD_Separatebar();
    ~CDD_Separatebar() override;

    void EnablePlusCtrl(bool enable);
    void EnableMinusCtrl(bool enable);
    void EnableMoveUPCtrl(bool enable);
    void EnableMoveDownCtrl(bool enable);
    void BindPlusBtnMessageCallback(MessageCallback f);
    void BindMinusBtnMessageCallback(MessageCallback f);
    void BindMoveUpBtnMessageCallback(MessageCallback f);
    void BindMoveDownBtnMessageCallback(MessageCallback f);
    // Places the strip and lays out its buttons: add and remove at the left
    // end, move up and move down at the right end, each reaching 2 beyond
    // the strip's top and bottom.
    virtual void UI_SetLocalRectF(const nubraui::controls::RectF& rect);
    void UI_SizeChanged() override;
    // The separating line along its top, then the buttons.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // It draws its buttons and hands them the mouse itself.
    bool DrawsOwnChildren() const override { return true; }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse) override
    {
        return DispatchMouseToChild(mouse);
    }
    nubraui::controls::SizeF GetPreferredSize() const override;

    const std::shared_ptr<UI_PictureButton_Kesto>& PlusButton() const { return plusButton; }
    const std::shared_ptr<UI_PictureButton_Kesto>& MinusButton() const { return minusButton; }
    const std::shared_ptr<UI_PictureButton_Kesto>& MoveUpButton() const { return moveUpButton; }
    const std::shared_ptr<UI_PictureButton_Kesto>& MoveDownButton() const { return moveDownButton; }

private:
    void LayoutButtons(float x, float width);
    // Where the 20-pixel band begins in the strip's frame.
    float BandTop() const;
    std::shared_ptr<UI_PictureButton_Kesto> plusButton;
    std::shared_ptr<UI_PictureButton_Kesto> minusButton;
    std::shared_ptr<UI_PictureButton_Kesto> moveUpButton;
    std::shared_ptr<UI_PictureButton_Kesto> moveDownButton;
};

class UserPropertyParameterTree : public ItemTree {
public:
    UserPropertyParameterTree() = default;
    ~UserPropertyParameterTree() override;

    // Attaches the strip along the tree's bottom edge (shown with the tree
    // by the scroll view that shows it, in a band of its own below the
    // rows).
    void SetSeparatebar(std::shared_ptr<CDD_Separatebar> bar);
    const std::shared_ptr<CDD_Separatebar>& GetSeparatebar() const { return separateBar; }
    // The header at the top, the strip at the bottom, the rows between.
    virtual void UpdateSize(const nubraui::controls::RectF& rect);
    const nubraui::controls::RectF& GetRowAreaRect() const { return m_rowArea; }
    const nubraui::controls::RectF& GetHeaderRect() const { return m_headerRect; }
    const nubraui::controls::RectF& GetStripRect() const { return m_stripRect; }
    void UI_SizeChanged() override;

    // A Value cell of a colour parameter shows its swatch at the right end;
    // a row whose value editor button is open shows no text under it.
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                  const nubraui::controls::RectF& rect) override;
    // The swatch colour of a colour text: "#" and hexadecimal pairs of red,
    // green and blue (a missing pair 0), else black; alpha 1.
    static nubraui::drawbot::ColorRGBA SwatchColorOf(const std::u16string& text);
    // The swatch's square in a Value cell.
    static nubraui::controls::RectF SwatchRect(const nubraui::controls::RectF& cell);

private:
    std::shared_ptr<CDD_Separatebar> separateBar;
    nubraui::controls::RectF m_rowArea;
    nubraui::controls::RectF m_headerRect;
    nubraui::controls::RectF m_stripRect;
};

} // namespace tarvel::controls
