// The editors laid over one cell of a multi-column tree while it is edited
// in place: a text field, a number field, a button that opens a dialog, a
// popup, a font-name popup and a colour swatch. Each is its control with
// the in-place rules added: it sees the keyboard (the four last also the
// mouse) before the event's target, finishes the edit on Return, Enter and
// Tab (and on a click elsewhere), gives it up on Escape, and tells its Tab
// listeners so that the client moves the edit to the next cell.
//
// Finishing and giving up are the control's interactive change (kinds 2
// and 4); the tree's change handler writes the value back and closes the
// editor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/Drawbot.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "nubraui/ui/Theme.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"

namespace nubraui::controls {

// The Tab listeners of an editor.
class TabKeyPressedNotifier {
public:
    using TabCallback = std::shared_ptr<std::function<void(bool backwards)>>;
    virtual ~TabKeyPressedNotifier() = default;
    void NotifyWhenTabKeyPressed(TabCallback callback) { m_tabCallbacks.push_back(std::move(callback)); }
    // Calls every listener in order, with true while Shift is held;
    // answers whether one was called.
    bool SendTabKeyPressed();
    void ClearTabListeners() { m_tabCallbacks.clear(); }

private:
    std::vector<TabCallback> m_tabCallbacks;
};

namespace treecell {

// What an editor does with a key (see the editors' key tables).
enum class ArrowRule { kPassOn, kSwallow, kStepPopup };
struct KeyRules {
    bool anyTarget;          // inner parts' keys count (all but the text field)
    bool hideOnFinish;       // the popups hide themselves on Return, Enter and Tab
    bool hideOnCancel;       // all but the two fields hide themselves on Escape
    ArrowRule arrows;
};

// Common key handling; `step` moves a popup (null for the others).
bool PreKeyboard(UI_InteractiveControlView& editor, TabKeyPressedNotifier& tabs, const KeyRules& rules,
                 ui::UI_Node* target, const ui::KeyboardEvent& key, const std::function<void(int)>& step);
// Whether a press's target lies outside `editor`: the nearest ancestor
// of the target accepted by `sameKind` is not the editor itself.
bool PressIsOutside(const UI_View& editor, ui::UI_Node* target, const std::function<bool(ui::UI_Node*)>& sameKind);
// Hides the editor (and the tree's widget of it).
void Hide(UI_View& editor);

} // namespace treecell

class UI_TreeCellTextEdit : public UI_TextEdit, public TabKeyPressedNotifier {
public:
    UI_TreeCellTextEdit(uint32_t flags, int alignment);
    ~UI_TreeCellTextEdit() override;
    int GetAlignment() const { return m_alignment; }
    bool UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;

private:
    int m_alignment;
};

class UI_TreeCellNumberEdit : public tarvel::UI_NumberEdit_Kesto, public TabKeyPressedNotifier {
public:
    UI_TreeCellNumberEdit();
    ~UI_TreeCellNumberEdit() override;
    bool UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;
};

// A button whose dialog the client opens while the active value flag is set.
class UI_TreeCellPopDlg : public tarvel::KestoTextPictureButton, public TabKeyPressedNotifier {
public:
    UI_TreeCellPopDlg();
    ~UI_TreeCellPopDlg() override;
    void SetActiveVal(bool active) { m_activeVal = active; }
    bool GetActiveVal() const { return m_activeVal; }
    // The client's dialog closed: the edit is finished.
    void OnDestroyCellPopDlg() { FinishInteractiveChange(); }
    bool UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;
    bool UI_DoPreMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;

private:
    bool m_activeVal = false;
};

class UI_TreeCellPopup : public UI_Popup, public TabKeyPressedNotifier {
public:
    UI_TreeCellPopup(int type, bool flag);
    ~UI_TreeCellPopup() override;
    // Steps through the enabled, incrementable items (no wrapping).
    void IncrementValue(int steps);
    // Items that the arrows and the wheel step over (all are by default).
    virtual bool IsItemIncrementable(size_t index) const;
    void SetItemIncrementable(size_t index, bool incrementable);
    bool UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;
    bool UI_DoPreMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;

    // The cursor shown while the wheel steps the popup.
    static constexpr int kWheelCursor = 16;

private:
    std::vector<bool> m_notIncrementable;
};

class UI_TreeCellFont : public tarvel::KestoFontNamePreviewPopup, public TabKeyPressedNotifier {
public:
    UI_TreeCellFont(int listWidth, int listMaxHeight);
    ~UI_TreeCellFont() override;
    bool UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;
    bool UI_DoPreMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;
};

// The colour editor over the colour swatch button it is built on
// (`SwatchButton`, constructed from the control flags; UI_TreeCellColor
// below is the one on the application's swatch button).
template <class SwatchButton>
class UI_TreeCellColorOn : public SwatchButton, public TabKeyPressedNotifier {
public:
    explicit UI_TreeCellColorOn(uint32_t flags) : SwatchButton(flags)
    {
        this->UI_RegisterKeyboardFilter(true);
        this->UI_RegisterMouseFilter(true);
    }
    ~UI_TreeCellColorOn() override
    {
        this->UI_RegisterKeyboardFilter(false);
        this->UI_RegisterMouseFilter(false);
        ClearTabListeners();
    }
    bool UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override
    {
        static const treecell::KeyRules rules{true, false, true, treecell::ArrowRule::kSwallow};
        return treecell::PreKeyboard(*this, *this, rules, node, key, nullptr);
    }
    bool UI_DoPreMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override
    {
        if (mouse.GetAction() == ui::MouseEvent::kPress && node != this && this->UI_HasKeyboardFocus() &&
            treecell::PressIsOutside(*this, node, [](ui::UI_Node* n) { return dynamic_cast<UI_TreeCellColorOn*>(n); })) {
            treecell::Hide(*this);
            this->FinishInteractiveChange();
        }
        return false;
    }
    // The focus outline, then the children only: the cell's own drawing
    // beneath stays visible.
    void UI_Draw(drawbot::Drawbot& drawbot) override
    {
        if (this->UI_HasKeyboardFocus()) {
            const RectF r = this->UI_GetLocalRectF();
            drawbot.StrokeRect({r.x, r.y, r.x + r.width, r.y + r.height}, ui::GetColor(ui::kFocusRingColor), 1);
        }
        this->DrawChildren(drawbot);
    }
    // The cell's rectangle as it is.
    void UI_SetLocalRectF(const RectF& rect) { UI_View::SetFrame(rect); }
    // The swatch button's colour popup closed.
    void AfterPopupWindowClosed() override { this->FinishInteractiveChange(); }
};

// The colour editor of tree cells: the control flags are the swatch
// button's options.
using UI_TreeCellColor = UI_TreeCellColorOn<tarvel::KestoColorSwatchButton>;

} // namespace nubraui::controls
