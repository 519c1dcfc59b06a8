// The toolkit's input model, free of Qt: mouse and keyboard events, the
// nodes that receive them, input captures that own the mouse from a press
// until its release, the node manager that runs captures and timers, the
// state of keys and buttons, the tick clock and the resource manager's
// cursor registry. The Qt front turns its events into these; tests script
// them directly (ScriptedKeyState, SetTickSource).
//
// Key codes are the virtual key codes the events carry: Space 49, Command
// 55, Shift 56, Option 58, G 5, X 7, C 8, Y 16, U 32, arrows 123 to 126.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace nubraui::ui {

struct PointF {
    float x = 0;
    float y = 0;
};

// The modifier set of an event (8 bits).
enum Modifier : uint8_t {
    kModControl = 1,
    kModShift = 2,
    kModCommand = 4,
    kModOption = 16,
};

// Key codes.
enum KeyCode : int16_t {
    kKeyA = 0,
    kKeyG = 5,
    kKeyZ = 6,
    kKeyX = 7,
    kKeyC = 8,
    kKeyV = 9,
    kKeyY = 16,
    kKeyU = 32,
    kKeyReturn = 36,
    kKeyTab = 48,
    kKeySpace = 49,
    kKeyBackspace = 51,
    kKeyEscape = 53,
    kKeyCommand = 55,
    kKeyShift = 56,
    kKeyOption = 58,
    kKeyPadDecimal = 65,
    kKeyPadEnter = 76,
    kKeyPad0 = 82,
    kKeyPad1 = 83,
    kKeyPad2 = 84,
    kKeyPad3 = 85,
    kKeyPad4 = 86,
    kKeyPad5 = 87,
    kKeyPad6 = 88,
    kKeyPad7 = 89,
    kKeyPad8 = 91,
    kKeyPad9 = 92,
    kKeyPrintScreen = 105,   // reported by some systems on its release only
    kKeyHome = 115,
    kKeyPageUp = 116,
    kKeyForwardDelete = 117,
    kKeyEnd = 119,
    kKeyPageDown = 121,
    kKeyLeft = 123,
    kKeyRight = 124,
    kKeyDown = 125,
    kKeyUp = 126,
};

// The platform event beneath a mouse event: its type (tablet point 23,
// tablet proximity 24, mouse types 1 to 7 and 25 to 27, 0 none), subtype
// (1 tablet point, 2 tablet proximity), and the pen's data.
struct PlatformEvent {
    int type = 0;
    int subtype = 0;
    float pressure = 0;
    float tiltX = 0;
    float tiltY = 0;
    bool enteringProximity = false;
    int pointingDeviceType = 0;   // 1 pen, 2 cursor, 3 eraser
};

class MouseEvent {
public:
    enum Action : int { kPress = 1, kRelease = 2, kMove = 3, kWheel = 4, kTablet = 6 };

    MouseEvent() = default;
    MouseEvent(int action, int button, int clickCount, PointF position, uint8_t modifiers,
               PlatformEvent platform = {})
        : m_action(action), m_button(button), m_clickCount(clickCount), m_position(position),
          m_modifiers(modifiers), m_platform(platform)
    {
    }

    int GetAction() const { return m_action; }
    // 1 the primary button, 2 the secondary, 3 the middle; 0 none.
    int GetButton() const { return m_button; }
    int GetClickCount() const { return m_clickCount; }
    PointF GetPosition() const { return m_position; }
    uint8_t GetModifiers() const { return m_modifiers; }
    const PlatformEvent& GetPlatformEvent() const { return m_platform; }
    // A press of the secondary button (or of the primary one with Control)
    // asks for a context menu.
    bool IsContextMenuClick() const
    {
        return m_action == kPress && (m_button == 2 || (m_button == 1 && (m_modifiers & kModControl) != 0));
    }
    bool IsButton(int button) const { return m_button == button; }
    // A wheel event's steps: positive away from the user (up), in eighths
    // of a degree as most wheels report them (120 a notch).
    int GetWheelDelta() const { return m_wheelDelta; }
    void SetWheelDelta(int delta) { m_wheelDelta = delta; }
    // A horizontal wheel (or a tilt of it).
    bool IsHorizontalWheel() const { return m_horizontalWheel; }
    void SetHorizontalWheel(bool horizontal) { m_horizontalWheel = horizontal; }

private:
    int m_action = 0;
    int m_button = 0;
    int m_clickCount = 0;
    PointF m_position;
    uint8_t m_modifiers = 0;
    PlatformEvent m_platform;
    int m_wheelDelta = 0;
    bool m_horizontalWheel = false;
};

class KeyboardEvent {
public:
    // kChar: the character a key press typed (after its key-down).
    enum Action : int { kPress = 1, kRelease = 2, kChar = 3 };

    KeyboardEvent() = default;
    KeyboardEvent(int action, char16_t character, int16_t keyCode, bool printable, bool autoRepeat = false,
                  uint8_t modifiers = 0)
        : m_action(action), m_character(character), m_keyCode(keyCode), m_printable(printable),
          m_autoRepeat(autoRepeat), m_modifiers(modifiers)
    {
    }

    int GetAction() const { return m_action; }
    // The first character the key gives (0 for keys without one).
    char16_t GetCharacter() const { return m_character; }
    int16_t GetKeyCode() const { return m_keyCode; }
    // The key gives a character that is text (letters, digits, marks,
    // space); arrows and modifier keys do not.
    bool IsPrintable() const { return m_printable; }
    bool IsAutoRepeat() const { return m_autoRepeat; }
    uint8_t GetModifiers() const { return m_modifiers; }

private:
    int m_action = 0;
    char16_t m_character = 0;
    int16_t m_keyCode = 0;
    bool m_printable = false;
    bool m_autoRepeat = false;
    uint8_t m_modifiers = 0;
};

// The text-editing key a press is, for a field with the keyboard: Control
// (or Command) alone with A, C, X, V or Z gives that letter ('a', 'c', 'x',
// 'v', 'z'), anything else 0. The key code tells the letter; a character
// the press carries is the letter's own or its control character.
char TextEditingLetter(const KeyboardEvent& key);

class UI_Node;

// Owns the mouse from a press until the node manager ends it (release or
// cancel). Shared: the node manager holds the capture while it runs.
class InputCapture {
public:
    InputCapture(UI_Node* node, const MouseEvent& press) : m_node(node), m_press(press) {}
    virtual ~InputCapture() = default;
    InputCapture(const InputCapture&) = delete;
    InputCapture& operator=(const InputCapture&) = delete;

    virtual bool HasBeenCancelled() const { return m_cancelled; }
    virtual void Cancel() { m_cancelled = true; }
    virtual void Begin() {}
    virtual void End() {}
    virtual bool ShouldIgnoreKeyboardEvents() const { return false; }
    virtual bool DoKeyboardEvent(const KeyboardEvent&) { return false; }
    // Chooses the cursor for a position of the node; true when one was set.
    virtual bool DoCursor(PointF, uint8_t) { return false; }
    virtual void DoTimerNotify(int) {}
    // Every mouse event while the capture runs; true when it was used.
    virtual bool DoMouseEvent(const MouseEvent&) { return false; }

    UI_Node* GetNode() const { return m_node; }
    const MouseEvent& GetPressEvent() const { return m_press; }

private:
    friend class UI_NodeManager;
    UI_Node* m_node;
    MouseEvent m_press;
    bool m_cancelled = false;
};
using InputCaptureP = std::shared_ptr<InputCapture>;

// A node of the toolkit's tree that takes input. A node that goes away
// cancels a capture running on it.
class UI_Node {
public:
    UI_Node() = default;
    UI_Node(const UI_Node&) = delete;
    UI_Node& operator=(const UI_Node&) = delete;
    virtual ~UI_Node();
    virtual bool UI_DoMouseEvent(UI_Node*, const MouseEvent&) { return false; }
    virtual bool UI_DoKeyboardEvent(UI_Node*, const KeyboardEvent&) { return false; }
    // The node plays a movie of its own (an embedded player): the mouse it
    // captures holds back no update of the document's views.
    virtual bool IsEmbeddedPlayer() const { return false; }
};

// The cursors and images of a resource manager: cursor ids registered with
// an image name and hot spot, the images it holds by type, and the cursor
// shown. Standard cursors are shown by number (0 arrow, 2 busy for the
// application's manager).
class ResourceManager {
public:
    struct CursorEntry {
        std::u16string image;
        int16_t hotX = 0;
        int16_t hotY = 0;
        // An image of its own (0xAARRGGBB, row by row) instead of a named one.
        int16_t width = 0;
        int16_t height = 0;
        std::vector<uint32_t> pixels;
    };
    // What the manager shows: a registered cursor or a standard one.
    struct Shown {
        bool standard = true;
        uint32_t id = 0;
        bool operator==(const Shown&) const = default;
    };

    // Registers a cursor id; false (the first registration stays) when the
    // id is known already.
    bool RegisterCursor(uint32_t id, const std::u16string& image, int16_t hotX, int16_t hotY);
    bool IsCursorRegistered(uint32_t id) const { return m_cursors.count(id) != 0; }
    const CursorEntry* FindCursor(uint32_t id) const;
    // Shows a registered cursor; an unknown id changes nothing (false).
    bool SetCursor(uint32_t id);
    void SetStandardCursor(int standard);
    // Registers (or replaces) a cursor drawn from pixels and shows it.
    void SetPixelCursor(uint32_t id, int16_t width, int16_t height, const std::vector<uint32_t>& pixels,
                        int16_t hotX, int16_t hotY);
    Shown GetShown() const { return m_shown; }
    // Counts every cursor change, for callers that watch for flicker.
    int GetShowCount() const { return m_showCount; }
    // Called after every change of the shown cursor of any manager (the
    // toolkit front puts the cursor on screen); null: none.
    using ShowHook = void (*)(ResourceManager& manager);
    static void SetShowHook(ShowHook hook) { s_showHook = hook; }

    void AddImage(const std::u16string& name, const std::u16string& type);
    bool HasImage(const std::u16string& name, const std::u16string& type) const;
    void Clear();

private:
    std::map<uint32_t, CursorEntry> m_cursors;
    std::set<std::pair<std::u16string, std::u16string>> m_images;
    Shown m_shown;
    int m_showCount = 0;
    static inline ShowHook s_showHook = nullptr;
};
ResourceManager& GetAppResourceManager();

// The node manager: runs one input capture at a time and hands out timer
// ids.
class UI_NodeManager {
public:
    // The manager; it exists once made, `create` is kept for callers that
    // pass it.
    static UI_NodeManager* Get(bool create = false);

    // Begins a capture; one already running is ended as cancelled first.
    void BeginInputCapture(InputCaptureP capture);
    // Ends the running capture (cancelled when asked): End is called and
    // the manager lets go of it. Nothing without a capture.
    void EndInputCapture(bool cancel);
    InputCapture* GetInputCapture() const { return m_capture.get(); }

    // Input while a capture runs. A mouse event goes to the capture; the
    // release of the button that began it ends the capture after it.
    // Returns false when no capture runs.
    bool DispatchMouseEvent(const MouseEvent& event);
    bool DispatchKeyboardEvent(const KeyboardEvent& event);
    bool DispatchCursor(PointF position, uint8_t modifiers);

    // Timers: an id that no other timer has; a notification reaches the
    // running capture.
    int NewTimerID() { return ++m_lastTimer; }
    int GetUniqueTimerID() { return NewTimerID(); }
    void NotifyTimer(int id);

    // A node going away cancels a capture running on it.
    void NodeDestroyed(UI_Node* node);

    ResourceManager& GetResourceManager() { return m_resources; }

    // Whether the application is in front (one of its windows is active):
    // the front answers; without an answer it is.
    static bool IsApplicationFrontmost();
    static void SetApplicationFrontmostQuery(std::function<bool()> query);

private:
    InputCaptureP m_capture;
    int m_lastTimer = 0;
    ResourceManager m_resources;
};

// The keys and mouse buttons held now. The Qt front keeps it current from
// its events; tests set it.
class ScriptedKeyState {
public:
    static ScriptedKeyState& Get();
    void SetKeyDown(int16_t keyCode, bool down);
    // Letter keys by their character (either case).
    void SetCharDown(char16_t character, bool down);
    void SetModifiers(uint8_t modifiers) { m_modifiers = modifiers; }
    void SetMouseButtons(int buttons) { m_buttons = buttons; }
    void Reset();

    bool IsKeyDown(int16_t keyCode) const { return m_keys.count(keyCode) != 0; }
    bool IsCharDown(char16_t character) const;
    uint8_t GetModifiers() const { return m_modifiers; }
    int GetMouseButtons() const { return m_buttons; }

private:
    std::set<int16_t> m_keys;
    std::set<char16_t> m_chars;
    uint8_t m_modifiers = 0;
    int m_buttons = 0;
};

// The key state queries of the toolkit.
bool IsKeyDown(int16_t keyCode);
bool IsCharKeyDown(char16_t character);
uint8_t GetCurrentModifiers();
// Whether the command key is held now.
inline bool IsCommandKeyDown() { return (GetCurrentModifiers() & kModCommand) != 0; }
// Bits of the buttons held, 0 when none.
int GetCurrentMouseButtonState();

// Milliseconds of a steady clock (wraps at 32 bits). A test replaces the
// source; null restores the clock.
uint32_t GetTickCount();
void SetTickSource(std::function<uint32_t()> source);

// The view scale factor of the main top-level window (0 for the toolkit's
// high-density value, 1 for the plain one).
int GetViewScaleFactor();
void SetViewScaleFactor(int factor);

} // namespace nubraui::ui
