// Keyboard shortcuts of named commands.
//
// A shortcut is one key with its modifiers, written as the toolkit's portable
// key sequence text: modifiers and the key joined by "+" ("Ctrl+N",
// "Ctrl+Shift+Z", "F5", "Ctrl++"). The modifiers are Ctrl, Alt, Shift and
// Meta, in any order and case; the key is a printable character or one of
// the named keys (F1 to F35, Esc, Tab, Backspace, Return, Enter, Ins, Del,
// Home, End, Left, Up, Right, Down, PgUp, PgDown, Space, ...). The canonical
// form puts the modifiers in the order Ctrl, Alt, Shift, Meta and writes
// letters in upper case; two shortcuts are the same key when their canonical
// forms are equal.
//
// The command table ("CommandRegistry", see Commands.h) gives each command
// its default shortcut ("shortcut" attribute). A shortcut set, kept as a
// file per set in the user's configuration folder, changes some of them:
//
//   <ShortcutSet>
//     <Shortcut command="File.New" keys="Ctrl+Alt+N"/>
//     <Shortcut command="Edit.Undo" keys=""/>      (no shortcut)
//   </ShortcutSet>
//
// The commands a set does not list keep the command table's shortcuts and
// alternate keys; a command the set lists has the set's key alone.

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orrin::uisupport {

class CommandRegistry;

// The canonical form of a shortcut text; "" for an empty text; nothing when
// the text is not one key with its modifiers.
std::optional<std::u16string> NormalizeShortcut(std::u16string_view text);

class KeyCommandManager {
public:
    static KeyCommandManager& Get();

    // The current set becomes the command table's shortcuts alone.
    void UseDefaultSet(const CommandRegistry& registry);
    // Reads a shortcut set and makes it the current set. All or nothing:
    // malformed XML, an unknown command, a text that is no shortcut, a
    // command listed twice or a key that would reach two commands raise
    // ResourceError naming the set and the line, and leave the current set
    // as it was.
    void LoadKeyMappings(std::string_view xml, const std::u16string& setName, const CommandRegistry& registry);

    // The command's shortcut in canonical form, "" when it has none.
    std::u16string GetShortcutString(std::int32_t commandID) const;
    // The command's second key in canonical form (reaching it as its
    // shortcut does, not shown in its menu), "" when it has none.
    std::u16string GetAlternateShortcutString(std::int32_t commandID) const;
    // The command a shortcut reaches, 0 when none.
    std::int32_t GetCommandForShortcut(std::u16string_view shortcut) const;
    // The command the shortcut reaches, offered to the command chain
    // (CommandRouter) when the chain answers it enabled. True when it was
    // handled; false for a shortcut of no command, a disabled command or
    // one nobody handled.
    bool RouteKeyEvent(std::u16string_view shortcut) const;
    // The name of the current set, "" for the command table's own.
    const std::u16string& GetCurrentSetName() const { return m_setName; }

private:
    std::map<std::int32_t, std::u16string> m_shortcuts;
    std::map<std::int32_t, std::u16string> m_alternates;
    std::u16string m_setName;
};

} // namespace orrin::uisupport
