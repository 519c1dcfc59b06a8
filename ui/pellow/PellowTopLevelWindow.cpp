/*
 * Offers certain key presses to the key command manager ahead of the focused control, and passes
 * activation and title changes on to installed callbacks. UI_DoPreKeyboardEvent filters with
 * ShouldRouteKey, has ShortcutTextsFor spell the key as text, and reports true once a command
 * takes it. The two callbacks are shared by all windows; until they are installed, a window just
 * records its own state.
 */
#include "ui/pellow/PellowTopLevelWindow.h"

#include <utility>
#include <vector>

#include "orrin/KeyCommands.h"

namespace pellowhost {

namespace {

// Empty until SetActivator runs. Calling an empty std::function throws, so Activate tests it
// first.
PellowTopLevelWindow::Activator& WindowActivator()
{
    static PellowTopLevelWindow::Activator activator;
    return activator;
}

constexpr int kEnterControlCode = 3;
// Control or Option held.
constexpr unsigned kRouteModifierMask = nubraui::ui::kModControl | nubraui::ui::kModOption;

} // namespace

PellowTopLevelWindow::PellowTopLevelWindow(PellowWorkspace* workspace, bool main)
    : m_workspace(workspace), m_nodeID(main ? "MainWindow" : "")
{
    UI_SetShown(true);
    UI_RegisterKeyboardFilter(true);
}

PellowTopLevelWindow::~PellowTopLevelWindow()
{
    // Undoes the constructor's registration, so the toolkit does not keep a filter that no longer
    // exists.
    UI_RegisterKeyboardFilter(false);
}

void PellowTopLevelWindow::Activate(bool activate)
{
    // Deactivation only clears this flag; the activator is not called for it.
    m_active = activate;
    if (activate && WindowActivator())
        WindowActivator()(true);
}

int PellowTopLevelWindow::GetControlCode(const nubraui::ui::KeyboardEvent& event)
{
    // The keypad's Enter is recognised by key code, whatever character it carries. For other keys,
    // character 0x09 gives 9 and 'A' gives 0.
    if (event.GetKeyCode() == nubraui::ui::kKeyPadEnter)
        return kEnterControlCode;
    const char16_t character = event.GetCharacter();
    return character < 0x20 ? static_cast<int>(character) : 0;
}

bool PellowTopLevelWindow::ShouldRouteKey(const nubraui::ui::KeyboardEvent& event)
{
    if (event.GetAction() != nubraui::ui::KeyboardEvent::kPress || event.IsPrintable())
        return false;
    if (GetControlCode(event) == kEnterControlCode)
        return true;
    // Return without Control or Option is not routed and stays with the focused control.
    return event.GetKeyCode() == nubraui::ui::kKeyReturn && (event.GetModifiers() & kRouteModifierMask) != 0;
}

std::vector<std::u16string> PellowTopLevelWindow::ShortcutTextsFor(const nubraui::ui::KeyboardEvent& event)
{
    // The modifiers as shortcut texts write them (see KeyCommands.h): the
    // toolkit's Command is the keyboard's Ctrl, its Control the Meta key.
    // Room for every modifier up front: GCC 12 at -O3 misreads the copy of
    // the old text when an append grows the string as reading past "Ctrl+".
    std::u16string modifiers;
    modifiers.reserve(32);
    const unsigned held = event.GetModifiers();
    // The order is fixed: Option and Shift with the keypad's Enter give "Alt+Shift+Enter".
    if (held & nubraui::ui::kModCommand)
        modifiers += u"Ctrl+";
    if (held & nubraui::ui::kModOption)
        modifiers += u"Alt+";
    if (held & nubraui::ui::kModShift)
        modifiers += u"Shift+";
    if (held & nubraui::ui::kModControl)
        modifiers += u"Meta+";
    if (event.GetKeyCode() == nubraui::ui::kKeyPadEnter)
        return {modifiers + u"Enter"};
    if (event.GetKeyCode() == nubraui::ui::kKeyReturn)
        return {modifiers + u"Return"};
    // Another key that yields control code 3 passes ShouldRouteKey but has no text here, so it is
    // not taken.
    return {};
}

bool PellowTopLevelWindow::UI_DoPreKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& event)
{
    if (!ShouldRouteKey(event))
        return false;
    const orrin::uisupport::KeyCommandManager& keys = orrin::uisupport::KeyCommandManager::Get();
    for (const std::u16string& shortcut : ShortcutTextsFor(event))
        if (keys.RouteKeyEvent(shortcut))
            return true;
    return false;
}

void PellowTopLevelWindow::SetActivator(Activator activator)
{
    WindowActivator() = std::move(activator);
}

namespace {

PellowTopLevelWindow::TitleShower& WindowTitleShower()
{
    static PellowTopLevelWindow::TitleShower shower;
    return shower;
}

} // namespace

void PellowTopLevelWindow::SetTitle(const std::u16string& title)
{
    // Stored before the callback runs, so GetTitle already answers the new title inside it.
    m_title = title;
    if (WindowTitleShower())
        WindowTitleShower()(title);
}

void PellowTopLevelWindow::SetTitleShower(TitleShower shower)
{
    WindowTitleShower() = std::move(shower);
}

} // namespace pellowhost
