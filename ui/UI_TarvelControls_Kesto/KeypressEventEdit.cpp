/*
 * Turns a text field into a recorder for a single key: the key pressed replaces the text instead
 * of being typed into it. A keyboard filter, registered for the object's lifetime, gets each event
 * and maps it to one integer code, either a small number for a named key or the character's own
 * value. Record then stores that code and shows its label, so text and code change together.
 */
#include "ui/UI_TarvelControls_Kesto/KeypressEventEdit.h"

#include "Utility/CStringZ.h"

namespace tarvel {

namespace {

using nubraui::ui::KeyboardEvent;
namespace keys = nubraui::ui;

struct KeyLabel {
    uint32_t code;
    const char* key;
};

// Named keys use codes up to 32, and typed characters are recorded as themselves only above 32, so
// the two ranges never collide. Escape has a label here although the key filter does not record
// it.
constexpr KeyLabel kKeyLabels[] = {
    {1, "$$$/IDS_KEY_LEFT=#{lsaquo}Left#{rsaquo}"},
    {2, "$$$/IDS_KEY_RIGHT=#{lsaquo}Right#{rsaquo}"},
    {3, "$$$/IDS_KEY_HOME=#{lsaquo}Home#{rsaquo}"},
    {4, "$$$/IDS_KEY_END=#{lsaquo}End#{rsaquo}"},
    {5, "$$$/IDS_KEY_INSERT=#{lsaquo}Insert#{rsaquo}"},
    {6, "$$$/IDS_KEY_DELETE=#{lsaquo}Delete#{rsaquo}"},
    {8, "$$$/IDS_KEY_BACKSPACE=#{lsaquo}Backspace#{rsaquo}"},
    {13, "$$$/IDS_KEY_ENTER=#{lsaquo}Enter#{rsaquo}"},
    {14, "$$$/IDS_KEY_UP=#{lsaquo}Up#{rsaquo}"},
    {15, "$$$/IDS_KEY_DOWN=#{lsaquo}Down#{rsaquo}"},
    {16, "$$$/IDS_KEY_PAGE_UP=#{lsaquo}PgUp#{rsaquo}"},
    {17, "$$$/IDS_KEY_PAGE_DOWN=#{lsaquo}PgDn#{rsaquo}"},
    {18, "$$$/IDS_KEY_TAB=#{lsaquo}Tab#{rsaquo}"},
    {19, "$$$/IDS_KEY_ESCAPE=#{lsaquo}Escape#{rsaquo}"},
    {32, "$$$/IDS_KEY_SPACE=#{lsaquo}Space#{rsaquo}"},
};

// Shift with a keypad key: the navigation key printed on it.
int ShiftedKeypad(int16_t code)
{
    switch (code) {
    case keys::kKeyPad0: return 5;
    case keys::kKeyPad1: return 4;
    case keys::kKeyPad2: return 15;
    case keys::kKeyPad3: return 17;
    case keys::kKeyPad4: return 1;
    case keys::kKeyPad6: return 2;
    case keys::kKeyPad7: return 3;
    case keys::kKeyPad8: return 14;
    case keys::kKeyPad9: return 16;
    case keys::kKeyPadDecimal: return 6;
    default: return -1;
    }
}

// Returns -1 for a key without a code of its own; both Enter keys give 13.
int NamedKey(int16_t code)
{
    switch (code) {
    case keys::kKeyBackspace: return 8;
    case keys::kKeyTab: return 18;
    case keys::kKeyReturn:
    case keys::kKeyPadEnter: return 13;
    case keys::kKeyForwardDelete: return 6;
    case keys::kKeyHome: return 3;
    case keys::kKeyEnd: return 4;
    case keys::kKeyPageUp: return 16;
    case keys::kKeyPageDown: return 17;
    case keys::kKeyLeft: return 1;
    case keys::kKeyRight: return 2;
    case keys::kKeyUp: return 14;
    case keys::kKeyDown: return 15;
    default: return -1;
    }
}

} // namespace

KeypressEventEdit::KeypressEventEdit() : UI_TextEdit(0)
{
    UI_RegisterKeyboardFilter(true);
}

KeypressEventEdit::~KeypressEventEdit()
{
    UI_RegisterKeyboardFilter(false);
}

// A code in the table gives its localized name, -1 gives an empty string, and another code becomes
// one UTF-16 unit: 13 shows the Enter label, 65 shows "A".
CString KeypressEventEdit::GetKeyLabel(uint32_t code)
{
    if (code == static_cast<uint32_t>(-1))
        return CString();
    for (const KeyLabel& label : kKeyLabels) {
        if (label.code == code) {
            CStringZ text;
            text.LoadString(label.key);
            return text;
        }
    }
    return CString(std::u16string(1, static_cast<char16_t>(code)));
}

bool KeypressEventEdit::Record(int code)
{
    SetText(GetKeyLabel(static_cast<uint32_t>(code)).Str());
    m_keyCode = code;
    return true;
}

bool KeypressEventEdit::UI_DoPreKeyboardEvent(nubraui::ui::UI_Node*, const KeyboardEvent& key)
{
    const unsigned state = GetStateFlags();
    if ((state & nubraui::controls::kStateFocused) == 0 || (state & nubraui::controls::kStateDisabled) != 0)
        return false;
    // Characters arrive here already translated, so "a" is stored as 97 and "A" as 65. With
    // Control held, characters other than space are swallowed without being recorded.
    if (key.GetAction() == KeyboardEvent::kChar) {
        const char16_t c = key.GetCharacter();
        if (c == u' ')
            Record(32);
        else if (c > 32 && (key.GetModifiers() & keys::kModControl) == 0)
            Record(c);
        return true;
    }
    // Print Screen counts on release; having no named code, it is consumed and leaves the recorded
    // key alone.
    const bool press = key.GetAction() == KeyboardEvent::kPress ||
                       (key.GetAction() == KeyboardEvent::kRelease && key.GetKeyCode() == keys::kKeyPrintScreen);
    if (!press)
        return false;
    // Must precede the NamedKey lookup: Shift with keypad 7 records 3 (Home), while keypad 5 has
    // no entry and falls through.
    if ((key.GetModifiers() & keys::kModShift) != 0) {
        const int shifted = ShiftedKeypad(key.GetKeyCode());
        if (shifted >= 0)
            return Record(shifted);
    }
    if (key.GetKeyCode() == keys::kKeyEscape)
        return false;   // the dialog's own Escape handling runs
    const int named = NamedKey(key.GetKeyCode());
    if (named >= 0)
        return Record(named);
    // Consumes the press unrecorded; a printable key is recorded from its kChar event instead.
    return true;
}

bool KeypressEventEdit::UI_DoPreMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse)
{
    if (mouse.GetButton() == 4)
        return true;
    if (!IsEnabled())
        return false;
    if (mouse.GetAction() == nubraui::ui::MouseEvent::kRelease)
        SetSelection(0, -1);
    return false;
}

// Ignores the given text, so the label cannot drift from m_keyCode through this path.
bool KeypressEventEdit::SetValueOverride(const std::u16string&)
{
    ContinueInteractiveChange(0);
    return true;
}

} // namespace tarvel
