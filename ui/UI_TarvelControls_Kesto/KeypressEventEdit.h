// A one-line field that records a single key press instead of text: while
// it has the keyboard focus, the next key press replaces its content with
// the key's name (navigation and editing keys) or the character typed.
// It watches every key of the application (a keyboard filter) but acts
// only while focused and enabled.
//
// Key codes: 1 Left, 2 Right, 3 Home, 4 End, 5 Insert, 6 Delete,
// 8 Backspace, 13 Enter, 14 Up, 15 Down, 16 Page Up, 17 Page Down, 18 Tab,
// 19 Escape, 32 Space; from 33 up the UTF-16 code unit typed; -1 none.
#pragma once

#include <cstdint>

#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"

namespace tarvel {

class KeypressEventEdit : public nubraui::controls::UI_TextEdit {
public:
    KeypressEventEdit();
    ~KeypressEventEdit() override;

    static CString GetKeyLabel(uint32_t code);
    int GetKeyCode() const { return m_keyCode; }

    bool UI_DoPreKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    bool UI_DoPreMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    // Typing never sets the text; it only reports a continuing change.
    bool SetValueOverride(const std::u16string& text) override;

private:
    bool Record(int code);

    int32_t m_keyCode = -1;
};

} // namespace tarvel
