/*
 * Routes input to the one running capture and holds the state that input code asks about: cursors,
 * held keys, the tick clock and the view scale. A capture enters through BeginInputCapture,
 * receives the dispatched mouse, key, cursor and timer calls, and leaves through EndInputCapture
 * or the destruction of its node. Its callbacks may themselves end it or begin another, so the
 * manager works on a local shared pointer while calling them. The managers, the key state and the
 * replaceable queries are function-local statics, built on first use.
 */
#include "nubraui/ui/Input.h"

#include <chrono>
#include <cwctype>

namespace nubraui::ui {

// Derived parts of the node are already gone when this runs, so the capture on it must be ended
// without touching the node; NodeDestroyed sees to that.
UI_Node::~UI_Node()
{
    if (UI_NodeManager* manager = UI_NodeManager::Get(false))
        manager->NodeDestroyed(this);
}

// ---------------------------------------------------------------------------
// Resource manager

bool ResourceManager::RegisterCursor(uint32_t id, const std::u16string& image, int16_t hotX, int16_t hotY)
{
    return m_cursors.emplace(id, CursorEntry{image, hotX, hotY}).second;
}

const ResourceManager::CursorEntry* ResourceManager::FindCursor(uint32_t id) const
{
    auto it = m_cursors.find(id);
    // The pointer refers into the map: Clear invalidates it, and SetPixelCursor on the same id
    // overwrites the entry it points to.
    return it == m_cursors.end() ? nullptr : &it->second;
}

bool ResourceManager::SetCursor(uint32_t id)
{
    if (!IsCursorRegistered(id))
        return false;
    m_shown = Shown{false, id};
    // Counted even when the same id is shown again. The state is updated before the hook runs, so
    // the hook can read it through GetShown.
    ++m_showCount;
    if (s_showHook)
        s_showHook(*this);
    return true;
}

void ResourceManager::SetPixelCursor(uint32_t id, int16_t width, int16_t height, const std::vector<uint32_t>& pixels,
                                     int16_t hotX, int16_t hotY)
{
    CursorEntry entry;
    entry.hotX = hotX;
    entry.hotY = hotY;
    // A 16 by 16 cursor needs exactly 256 pixels. On a mismatch the entry keeps only its hot spot,
    // with size 0 and no pixels.
    if (width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height)) {
        entry.width = width;
        entry.height = height;
        entry.pixels = pixels;
    }
    // Assignment replaces an existing entry, which RegisterCursor would not. It must come before
    // SetCursor, which refuses unknown ids.
    m_cursors[id] = std::move(entry);
    SetCursor(id);
}

void ResourceManager::SetStandardCursor(int standard)
{
    m_shown = Shown{true, static_cast<uint32_t>(standard)};
    ++m_showCount;
    if (s_showHook)
        s_showHook(*this);
}

void ResourceManager::AddImage(const std::u16string& name, const std::u16string& type)
{
    m_images.emplace(name, type);
}

bool ResourceManager::HasImage(const std::u16string& name, const std::u16string& type) const
{
    return m_images.count({name, type}) != 0;
}

void ResourceManager::Clear()
{
    m_cursors.clear();
    m_images.clear();
    m_shown = Shown{};
    m_showCount = 0;
}

ResourceManager& GetAppResourceManager()
{
    static ResourceManager manager;
    return manager;
}

// ---------------------------------------------------------------------------
// Node manager

UI_NodeManager* UI_NodeManager::Get(bool)
{
    static UI_NodeManager manager;
    return &manager;
}

namespace {
std::function<bool()>& FrontmostQuery()
{
    static std::function<bool()> query;
    return query;
}
} // namespace

bool UI_NodeManager::IsApplicationFrontmost() { return !FrontmostQuery() || FrontmostQuery()(); }

void UI_NodeManager::SetApplicationFrontmostQuery(std::function<bool()> query) { FrontmostQuery() = std::move(query); }

void UI_NodeManager::BeginInputCapture(InputCaptureP capture)
{
    if (!capture)
        return;
    // The old capture gets its Cancel and End before the new one is stored, so the two never
    // overlap.
    if (m_capture)
        EndInputCapture(true);
    m_capture = std::move(capture);
    // Begin may end the capture itself; hold it meanwhile.
    InputCaptureP hold = m_capture;
    hold->Begin();
}

void UI_NodeManager::EndInputCapture(bool cancel)
{
    if (!m_capture)
        return;
    // The manager lets go first, so that End may begin another capture.
    InputCaptureP capture = std::move(m_capture);
    m_capture.reset();
    // Cancel comes before End, so that End can tell a cancelled capture from a finished one
    // through HasBeenCancelled.
    if (cancel)
        capture->Cancel();
    capture->End();
}

bool UI_NodeManager::DispatchMouseEvent(const MouseEvent& event)
{
    if (!m_capture)
        return false;
    // This copy keeps the capture alive if its own handler ends it.
    InputCaptureP capture = m_capture;
    capture->DoMouseEvent(event);
    // The handler may have ended the capture or begun another, which this release must not end.
    // For a capture begun with button 1, a release of button 2 leaves it running.
    if (event.GetAction() == MouseEvent::kRelease && m_capture == capture
        && event.GetButton() == capture->GetPressEvent().GetButton())
        EndInputCapture(false);
    return true;
}

bool UI_NodeManager::DispatchKeyboardEvent(const KeyboardEvent& event)
{
    if (!m_capture || m_capture->ShouldIgnoreKeyboardEvents())
        return false;
    InputCaptureP capture = m_capture;
    return capture->DoKeyboardEvent(event);
}

bool UI_NodeManager::DispatchCursor(PointF position, uint8_t modifiers)
{
    if (!m_capture)
        return false;
    InputCaptureP capture = m_capture;
    return capture->DoCursor(position, modifiers);
}

// The id is passed on unchecked, so a capture has to compare it with the timers it knows.
void UI_NodeManager::NotifyTimer(int id)
{
    if (!m_capture)
        return;
    InputCaptureP capture = m_capture;
    capture->DoTimerNotify(id);
}

void UI_NodeManager::NodeDestroyed(UI_Node* node)
{
    if (m_capture && m_capture->GetNode() == node) {
        InputCaptureP capture = std::move(m_capture);
        m_capture.reset();
        // Cleared before the callbacks, so Cancel and End get null from GetNode and must allow for
        // it.
        capture->m_node = nullptr;
        capture->Cancel();
        capture->End();
    }
}

// ---------------------------------------------------------------------------
// Key state

ScriptedKeyState& ScriptedKeyState::Get()
{
    static ScriptedKeyState state;
    return state;
}

// Key codes and characters are separate sets: setting kKeyG down here does not make IsCharDown
// answer true for 'g'.
void ScriptedKeyState::SetKeyDown(int16_t keyCode, bool down)
{
    if (down)
        m_keys.insert(keyCode);
    else
        m_keys.erase(keyCode);
}

static char16_t FoldCase(char16_t c)
{
    // Folds ASCII letters only: 'g' becomes 'G', while an accented letter stays as it is and
    // matches only its own case.
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

void ScriptedKeyState::SetCharDown(char16_t character, bool down)
{
    if (down)
        m_chars.insert(FoldCase(character));
    else
        m_chars.erase(FoldCase(character));
}

bool ScriptedKeyState::IsCharDown(char16_t character) const
{
    return m_chars.count(FoldCase(character)) != 0;
}

void ScriptedKeyState::Reset()
{
    m_keys.clear();
    m_chars.clear();
    m_modifiers = 0;
    m_buttons = 0;
}

bool IsKeyDown(int16_t keyCode) { return ScriptedKeyState::Get().IsKeyDown(keyCode); }
bool IsCharKeyDown(char16_t character) { return ScriptedKeyState::Get().IsCharDown(character); }
uint8_t GetCurrentModifiers() { return ScriptedKeyState::Get().GetModifiers(); }
int GetCurrentMouseButtonState() { return ScriptedKeyState::Get().GetMouseButtons(); }

// ---------------------------------------------------------------------------
// Clock and screen

namespace {
std::function<uint32_t()>& TickSource()
{
    static std::function<uint32_t()> source;
    return source;
}
int s_viewScaleFactor = 1;
} // namespace

uint32_t GetTickCount()
{
    if (TickSource())
        return TickSource()();
    using namespace std::chrono;
    // The cast keeps the low 32 bits. Unsigned subtraction of two ticks still gives the elapsed
    // time across a wrap: 5 minus 0xFFFFFFFB is 10.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetTickSource(std::function<uint32_t()> source) { TickSource() = std::move(source); }

int GetViewScaleFactor() { return s_viewScaleFactor; }
void SetViewScaleFactor(int factor) { s_viewScaleFactor = factor; }


char TextEditingLetter(const KeyboardEvent& key)
{
    // Control and Command may be held together, but Shift or Option rules the key out, so
    // Control+Shift+Z gives 0.
    if (key.GetAction() != KeyboardEvent::kPress || !(key.GetModifiers() & (kModControl | kModCommand)) ||
        (key.GetModifiers() & (kModShift | kModOption)))
        return 0;
    char letter = 0;
    switch (key.GetKeyCode()) {
    case kKeyA: letter = 'a'; break;
    case kKeyC: letter = 'c'; break;
    case kKeyX: letter = 'x'; break;
    case kKeyV: letter = 'v'; break;
    case kKeyZ: letter = 'z'; break;
    default: return 0;
    }
    const char16_t c = key.GetCharacter();
    // For 'c' this accepts 0, 'c', 'C' and the control character 3. If the C key carries another
    // character, such as 'j', the result is 0.
    const bool consistent = c == 0 || c == static_cast<char16_t>(letter) || c == static_cast<char16_t>(letter - 32) ||
                            c == static_cast<char16_t>(letter - 'a' + 1);
    return consistent ? letter : 0;
}

} // namespace nubraui::ui
