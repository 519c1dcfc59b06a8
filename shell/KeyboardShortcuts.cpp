// The application's keyboard shortcuts and its place among the windows of
// the desktop: the shortcut set in use, the shortcuts the menus show,
// coming to the front and pumping events while a modal task waits.
#include "shell/App.h"

#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "orrin/KeyCommands.h"
#include "orrin/Menus.h"
#include "revozodod/UTF.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace kestopro {

using orrin::uisupport::CommandRegistry;
using orrin::uisupport::KeyCommandManager;
using orrin::uisupport::Menu;
using orrin::uisupport::MenuItem;
using revozodod::utility::UTF16to8;

namespace {

// How long the modal pump waits for each next event.
constexpr int kModalPumpWaitMilliseconds = 500;
// A shortcut set is a small file; anything larger is not one.
constexpr std::size_t kMaxShortcutSetBytes = 1u << 20;

// A set name names a file in the shortcut folder and nothing else.
bool IsSafeSetName(const std::u16string& name)
{
    // Refusing a leading point excludes "." and ".." as well as hidden files, and refusing both
    // slashes keeps the name to one path component. A zero character would cut the path short
    // where it is passed as a C string.
    return !name.empty() && name.front() != u'.' && name.find_first_of(u"/\\") == std::u16string::npos &&
           name.find(u'\0') == std::u16string::npos;
}

std::string ReadSetFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("the file " + path + " cannot be read");
    std::string text;
    char buffer[4096];
    // The last block is usually short, so read fails while gcount is still positive. A 5000-byte
    // file yields 4096 bytes, then 904, then none, which ends the loop. The size is checked after
    // each block, so an oversized file is given up early.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxShortcutSetBytes)
            throw std::runtime_error("the file " + path + " is too large for a shortcut set");
    }
    return text;
}

void ReportBrokenSet(const std::u16string& name, const std::string& reason)
{
    CStringZ text;
    text.ReplaceInString(
        "$$$/IDS_SHORTCUT_SET_BROKEN=The keyboard shortcut set ^Q@0^Q cannot be used, so the default "
        "shortcuts are in effect.^n@1",
        CString(name), CString::FromUtf8(reason));
    std::cerr << "kestopro: " << UTF16to8(text.Str()) << "\n";
    SketchUtilities::DisplayMessageBox(text.GetString(), alertstyle::kOk | alertstyle::kIconWarning, false);
}

void ApplyShortcuts(Menu& menu, std::set<const Menu*>& done)
{
    // A menu reached a second time is skipped, which avoids repeated work and ends the recursion
    // if menus refer back to each other.
    if (!done.insert(&menu).second)
        return;
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        MenuItem& item = menu.GetItem(i);
        // An item with a submenu gets no shortcut of its own; only its contents are visited.
        // Separate commands with ID 0 are left as they are.
        if (item.submenu)
            ApplyShortcuts(*item.submenu, done);
        else if (item.kind == MenuItem::Kind::kCommand && item.commandID != 0) {
            item.shortcut = KeyCommandManager::Get().GetShortcutString(item.commandID);
            item.alternateShortcut = KeyCommandManager::Get().GetAlternateShortcutString(item.commandID);
        }
    }
}

} // namespace

// The default set is installed before the preference is read, so an empty name needs no further
// work. Every problem with a named set, from a bad name to a file that cannot be parsed, is thrown
// as an exception and handled in one place.
void App::LoadKeyboardShortcuts()
{
    const CommandRegistry& registry = CommandRegistry::Get();
    KeyCommandManager& keys = KeyCommandManager::Get();
    keys.UseDefaultSet(registry);
    const std::u16string name =
        kestoprocore::KSPreferences::GetProfileString(u"Settings", u"currentShortcutSet", u"").Str();
    if (!name.empty()) {
        try {
            if (!IsSafeSetName(name))
                throw std::runtime_error("the name is not a file name");
            const CString folder = SketchUtilities::GetConfigurationPath(
                "$$$/private/IDS_SHORTCUTS_FOLDER=Shortcuts", false, SketchUtilities::kUserConfig);
            if (folder.IsEmpty())
                throw std::runtime_error("there is no user configuration folder");
            // No separator is inserted here, so the folder path has to end with one.
            const std::string path = UTF16to8(folder.Str() + name + u".xml");
            keys.LoadKeyMappings(ReadSetFile(path), name, registry);
        } catch (const std::exception& e) {
            // Loading may have stopped partway, so the defaults are installed again before the
            // user is told.
            keys.UseDefaultSet(registry);
            ReportBrokenSet(name, e.what());
        }
    }
    // Runs after success and failure alike, so the menus show the set that is really in effect.
    ApplyShortcutsToMenus();
}

void App::ApplyShortcutsToMenus()
{
    // One set serves the whole menu bar, so a submenu shared by two menus is updated once.
    std::set<const Menu*> done;
    for (const auto& menu : m_menuBar)
        ApplyShortcuts(*menu, done);
}

void App::BringToForeground()
{
    if (GetUIFront())
        GetUIFront()->BringToForeground();
}

// Returns when DispatchNextEvent first gives false. The wait applies to each call, not to the
// whole loop, so a steady stream of events keeps it running.
void App::ModalPumpEventQueue()
{
    if (orrin::app::UIFront* front = GetUIFront()) {
        while (front->DispatchNextEvent(kModalPumpWaitMilliseconds)) {
        }
    }
}

} // namespace kestopro
