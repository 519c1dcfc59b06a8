/*
 * Turns the toolkit's mouse, keyboard, focus and input-method events into numbered QXEvents and
 * passes them to the view's own player instance, which also does the drawing. Mouse events go out
 * directly, or through TrackerCapture once a press of button 1 has started a capture. A key press
 * is either sent at once or remembered in m_currentKeyDown until its character arrives, and
 * m_marked records whether composed text is pending. The key, text and mouse paths all end in
 * SendQXEvent, which tolerates a missing instance.
 */
#include "ui/swfviewer/PlayerView.h"

#include "ui/swfviewer/PlayerKeys.h"

#include "AppFramework/SketchDoc.h"
#include "TestMovie/PlayerManager.h"
#include "Application/Application.h"

#include <algorithm>
#include <cmath>

namespace kestopro::swfviewer {

using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;

namespace {

// These are key positions, not characters. Since A has code 0, "no key waiting" is stored as -1
// and tests on m_currentKeyDown compare with 0 by sign.
constexpr int kKeyA = 0x00, kKeyX = 0x07, kKeyC = 0x08, kKeyV = 0x09;
constexpr int kKeyReturn = 0x24, kKeyTab = 0x30, kKeySpace = 0x31, kKeyEscape = 0x35, kKeyEnter = 0x4C;
constexpr int kKeyHome = 0x73, kKeyForwardDelete = 0x75, kKeyEnd = 0x77;

std::int32_t Rounded(float value)
{
    // Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<std::int32_t>(std::floor(value + 0.5f));
}

std::int32_t Packed(std::int32_t x, std::int32_t y)
{
    // x fills the upper 16 bits and y the lower: (3, 5) gives 0x00030005. The mask keeps a
    // negative y from spilling into x, at the price of dropping anything beyond 16 bits.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(x & 0xFFFF) << 16) | static_cast<std::uint32_t>(y & 0xFFFF));
}

bool IsModifierKey(int code)
{
    switch (code) {
    case 0x36: case 0x37: case 0x38: case 0x3C: case 0x39: case 0x3B: case 0x3E: return true;
    default: return false;
    }
}

bool CommandOrControl(std::uint8_t modifiers)
{
    return (modifiers & (nubraui::ui::kModCommand | nubraui::ui::kModControl)) != 0;
}

} // namespace

namespace {

// The player a view plays with: the one given, else, for a view of the
// document's player, the player the active drawing's publish target names.
std::string PlayerIDOfView(bool useDocumentPlayer, const std::string& given)
{
    // An explicit ID wins over the document's. Without one, a missing application or document also
    // ends in the empty ID.
    if (!given.empty() || !useDocumentPlayer)
        return given;
    kestopro::Application* app = kestopro::Application::Get();
    CSketchDoc* doc = app ? app->GetActiveSketchDoc() : nullptr;
    if (!doc)
        return given;
    CString id;
    PlayerManager::Instance()->GetExternalPlayerID(doc, id);
    return id.ToUtf8();
}

} // namespace

// The instance receives a reference to a view still under construction. If making it throws, the
// exception leaves this constructor and no view exists; PlayerPreview relies on that.
PlayerView::PlayerView(bool useDocumentPlayer, const std::string& playerID)
    : m_instance(std::make_unique<KestoPlayerInstance>(*this, 0, PlayerIDOfView(useDocumentPlayer, playerID)))
{
}

PlayerView::~PlayerView()
{
    // A TrackerCapture holds plain pointers to this view and its instance, so the manager is told
    // while both still exist.
    if (auto* manager = nubraui::ui::UI_NodeManager::Get())
        manager->NodeDestroyed(this);
    // The instance refers back to this view, so it goes first, while the view's other members are
    // still alive.
    m_instance.reset();
}

bool PlayerView::WasKeyEventHandled(const KeyboardEvent& event) const
{
    return !CommandOrControl(event.GetModifiers());
}

int PlayerView::SendQXEvent(QXEvent& event)
{
    return m_instance ? m_instance->HandleEvent(event) : 8;
}

void PlayerView::SetScaleFactor(double factor)
{
    if (m_instance)
        m_instance->SetScaleFactor(factor);
}

bool PlayerView::LoadFromDisk(const std::u16string& path, bool play)
{
    if (!m_instance)
        return false;
    m_instance->LoadFromDisk(path, play);
    // True says only that there was an instance to pass the request to, not that the movie loaded.
    return true;
}

bool PlayerView::LoadFromURI(const std::string& url, bool play)
{
    if (!m_instance)
        return false;
    m_instance->LoadFromURI(url, play);
    return true;
}

// The types sent from this file are 0 press, 1 release, 2 move, 3 press of button 2, 5 key down, 6
// key up, 7 character, 8 editing shortcut, 12 focus and 19 input-method text.
void PlayerView::SendSimple(std::int32_t type, std::int32_t value1, std::int32_t value2)
{
    QXEvent event;
    event.type = type;
    event.value1 = value1;
    event.value2 = value2;
    SendQXEvent(event);
}

void PlayerView::SendKey(std::int32_t type, const std::u16string& text, int keyCode)
{
    const PlayerKey key = TranslatePlayerKey(keyCode, text);
    SendSimple(type, key.virtualKey, key.character);
}

void PlayerView::InsertText(const std::u16string& text)
{
    if (text.empty())
        return;
    // A single character up to 255 typed with a waiting key goes out as key down plus character:
    // "a" gives type 5 for its key, then type 7 with 97. Longer text, a character such as U+20AC,
    // or the end of a composition goes as type 19 instead.
    if (!m_marked && m_currentKeyDown >= 0 && text.size() == 1 && text[0] <= 255) {
        SendKey(5, text, m_currentKeyDown);
        SendSimple(7, text[0], 0);
        return;
    }
    QXEvent event;
    event.type = 19;
    event.subKind = 0;
    // The event borrows the caller's buffer without copying it, so the pointer is good only during
    // the SendQXEvent call.
    event.text = text.data();
    event.textLength = static_cast<std::int64_t>(text.size());
    SendQXEvent(event);
    m_marked = false;
}

void PlayerView::SetMarkedText(const std::u16string& text, std::int64_t location, std::int64_t length)
{
    QXEvent event;
    event.type = 19;
    event.subKind = 1;
    event.text = text.data();
    event.textLength = static_cast<std::int64_t>(text.size());
    event.rangeLocation = location;
    event.rangeLength = length;
    SendQXEvent(event);
    // Empty text ends the composition, just as UnmarkText does.
    m_marked = !text.empty();
}

void PlayerView::UnmarkText()
{
    QXEvent event;
    event.type = 19;
    event.subKind = 2;
    SendQXEvent(event);
    m_marked = false;
}

void PlayerView::UI_DoInputMethod(const std::u16string& composing, std::int64_t location, std::int64_t length,
                                  const std::u16string& committed)
{
    // Committed text goes first, because it closes the old composition before a new one starts.
    // With both strings filled, InsertText clears m_marked and the last branch then marks the new
    // text. With both empty, a pending composition is unmarked and otherwise nothing is sent.
    if (!committed.empty()) {
        InsertText(committed);
    } else if (!composing.empty()) {
        SetMarkedText(composing, location, length);
        return;
    }
    if (composing.empty() && m_marked)
        UnmarkText();
    else if (!composing.empty())
        SetMarkedText(composing, location, length);
}

void PlayerView::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    if (!m_instance)
        return;
    m_instance->UpdateIfDrawbotChanged(drawbot);
    m_instance->Draw(drawbot, 0, 0);
}

void PlayerView::UI_SizeChanged()
{
    if (m_instance)
        m_instance->ResizeBitmap();
}

bool PlayerView::UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& event)
{
    if (!m_instance)
        return false;
    const std::int32_t x = Rounded(event.GetPosition().x), y = Rounded(event.GetPosition().y);
    switch (event.GetAction()) {
    case MouseEvent::kPress: {
        // Focus is taken before the press is sent, so keys typed after the click come to this
        // view.
        if (!UI_HasKeyboardFocus())
            UI_GainKeyboardFocus(2);
        // Button 2 sends type 3 in place of the ordinary press and starts no capture. Its first
        // value is the global position, or the local one when there is no peer; the second is
        // always local.
        if (event.IsButton(2)) {
            nubraui::ui::PointF global = event.GetPosition();
            if (UI_GetPeer())
                global = UI_GetPeer()->PeerGlobalMousePosition();
            SendSimple(3, Packed(Rounded(global.x), Rounded(global.y)), Packed(x, y));
            return true;
        }
        // The press goes out before the capture begins, so the player gets it ahead of any
        // captured move.
        SendSimple(0, x, y);
        if (event.IsButton(1))
            if (auto* manager = nubraui::ui::UI_NodeManager::Get(true))
                manager->BeginInputCapture(std::make_shared<TrackerCapture>(this, m_instance.get(), event));
        return true;
    }
    case MouseEvent::kMove:
    case 5:
        SendSimple(2, x, y);
        return true;
    case MouseEvent::kRelease:
        SendSimple(1, x, y);
        return true;
    // Other mouse actions are reported as handled although nothing is sent for them.
    default: return true;
    }
}

bool PlayerView::UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const KeyboardEvent& event)
{
    if (!m_instance)
        return false;
    const int code = event.GetKeyCode();
    const std::u16string text = event.GetCharacter() ? std::u16string(1, event.GetCharacter()) : std::u16string();
    switch (event.GetAction()) {
    case KeyboardEvent::kPress: {
        // Forgetting the previous key first means that a press dealt with below leaves -1, and a
        // kChar following it is ignored instead of being sent twice.
        m_currentKeyDown = -1;
        if (IsModifierKey(code)) {
            // A modifier going down; the menus see it too.
            SendKey(5, u"", code);
            return false;
        }
        if (CommandOrControl(event.GetModifiers())) {
            switch (code) {
            case kKeyA: SendSimple(8, 12, 0); return true;
            case kKeyX: SendSimple(8, 9, 0); return true;
            case kKeyC: SendSimple(8, 10, 0); return true;
            case kKeyV: SendSimple(8, 11, 0); return true;
            case 0x7B: case 0x7C: case 0x7D: case 0x7E: SendKey(5, text, code); return true;
            // These three are consumed without telling the player anything, whereas the arrow keys
            // above are passed on as key presses.
            case kKeyHome: case kKeyForwardDelete: case kKeyEnd: return true;
            default: return false;
            }
        }
        if (m_keyboardOverride &&
            (code == kKeyReturn || code == kKeyTab || code == kKeyEscape || code == kKeyEnter))
            return false;
        // Keys whose table entry replaces the character byte need no typed text, so they are sent
        // at once. Space is kept out and takes the text path, and so does every key during a
        // composition. The range test comes first, so the table is asked only for codes 0 to 127.
        if (code >= 0 && code <= 127 && code != kKeySpace && !m_marked && (MacToKestoKeyCode(code).flags & 1)) {
            SendKey(5, text, code);
            return true;
        }
        // The character follows as typed text.
        m_currentKeyDown = code;
        return WasKeyEventHandled(event);
    }
    case KeyboardEvent::kChar: {
        // A negative m_currentKeyDown means that the press was already dealt with or its character
        // already delivered.
        if (CommandOrControl(event.GetModifiers()) || m_currentKeyDown < 0)
            return false;
        InsertText(text);
        m_currentKeyDown = -1;
        return true;
    }
    case KeyboardEvent::kRelease:
        if (IsModifierKey(code)) {
            SendKey(6, u"", code);
            return false;
        }
        if (CommandOrControl(event.GetModifiers()))
            return false;
        SendKey(6, text, code);
        return true;
    default: return false;
    }
}

void PlayerView::UI_FocusChanged(bool gained)
{
    if (m_instance)
        SendSimple(12, gained ? 1 : 0, 0);
}

bool PlayerView::UI_DoCursor(nubraui::ui::UI_Node*, nubraui::ui::PointF, std::uint8_t)
{
    return m_instance && m_instance->UpdateCursor() != 0;
}

void PlayerView::UI_HandlePlatformFocusLostEvent()
{
    auto* manager = nubraui::ui::UI_NodeManager::Get();
    // Only a capture belonging to this view is ended; one held by another node is left alone.
    if (manager && manager->GetInputCapture() && manager->GetInputCapture()->GetNode() == this)
        manager->EndInputCapture(true);
}

double PlayerView::GetViewWidth() const
{
    return UI_GetLocalRectF().width;
}

double PlayerView::GetViewHeight() const
{
    return UI_GetLocalRectF().height;
}

void* PlayerView::GetPlatformWindow(bool)
{
    // Only a view that plays in a holder climbs to its parents for a window; any other stops after
    // looking at its own peer.
    for (const nubraui::ui::UI_SubView* view = this; view; view = m_playsInHolder ? view->UI_GetParent() : nullptr) {
        if (view->UI_GetPeer())
            return view->UI_GetPeer()->PeerPlatformWindow();
    }
    return nullptr;
}

void PlayerView::InvalidateViewArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    const nubraui::ui::RectF area{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                  static_cast<float>(height)};
    UI_Invalidate(&area);
}

TrackerCapture::TrackerCapture(PlayerView* view, KestoPlayerInstance* instance, const MouseEvent& press)
    : InputCapture(view, press), m_view(view), m_instance(instance)
{
}

// Keeps a drag that leaves the view reporting positions within its right and bottom edges: with
// origin 0 and extent 100, a position of 150 becomes 99. Moves and the release of button 1 are
// sent through the view; anything else returns false.
bool TrackerCapture::DoMouseEvent(const MouseEvent& event)
{
    const nubraui::ui::RectF local = m_view->UI_GetLocalRectF();
    auto clamp = [](std::int32_t value, float origin, float extent) {
        const auto low = static_cast<std::int32_t>(origin);
        const auto high = static_cast<std::int32_t>(origin + extent) - 1;
        return value < low ? low + 1 : std::min(value, high);
    };
    QXEvent out;
    out.value1 = clamp(Rounded(event.GetPosition().x), local.x, local.width);
    out.value2 = clamp(Rounded(event.GetPosition().y), local.y, local.height);
    if (event.GetAction() == MouseEvent::kMove) {
        out.type = 2;
        m_view->SendQXEvent(out);
        return true;
    }
    if (event.GetAction() == MouseEvent::kRelease && event.IsButton(1)) {
        out.type = 1;
        m_view->SendQXEvent(out);
        return true;
    }
    return false;
}

} // namespace kestopro::swfviewer
