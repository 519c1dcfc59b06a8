/*
 * Drives CommandRegistry and KeyCommandManager from inline XML and checks how key texts are
 * spelled, looked up and refused. A registry is loaded first and supplies command names, ids and
 * default shortcuts; a manager then takes those defaults through UseDefaultSet, or a ShortcutSet
 * document laid over them through LoadKeyMappings. Both kinds of load are expected to be all or
 * nothing: after a ResourceError the registry's counts and the manager's current set must read as
 * before. The tests build their own registries and managers, so no state passes between them.
 */
#include "orrin/Commands.h"
#include "orrin/KeyCommands.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrin::uisupport;

namespace {

// Five commands, four of them with a shortcut; the counts 5 and 4 in the refusal test come from
// here. "ctrl+n" and "Shift+Ctrl+Z" are not in canonical form, so a look-up that returns Ctrl+N or
// Ctrl+Shift+Z shows that loading normalized them.
const char* const kShortcutRegistry = R"(<?xml version="1.0" encoding="UTF-8"?>
<CommandRegistry>
  <Group name="File">
    <Command name="New" id="32800" shortcut="ctrl+n"/>
    <Command name="Save" id="32801" shortcut="Ctrl+S"/>
    <Command name="Close" id="32802"/>
  </Group>
  <Group name="Edit">
    <Command name="Undo" id="32900" shortcut="Ctrl+Z"/>
    <Command name="Redo" id="32901" shortcut="Shift+Ctrl+Z"/>
  </Group>
</CommandRegistry>)";

TEST(ShortcutTextTest, CanonicalFormsAndRefusals)
{
    // Canonical order is Ctrl, Alt, Shift, Meta, then one key. A plus sign can be the key itself:
    // "Ctrl++" is Ctrl with the plus key, while "Ctrl+" ends at a separator and has no key. Empty
    // text is accepted and stays empty, which differs from the null that marks a refusal. Doubled
    // modifiers, two keys, a two-stroke sequence, F0, F36 and a leading zero as in F05 are
    // refused.
    const struct
    {
        const char16_t* text;
        const char16_t* canonical;  // null: refused
    } cases[] = {
        {u"", u""},
        {u"Ctrl+N", u"Ctrl+N"},
        {u"ctrl+n", u"Ctrl+N"},
        {u"Shift+Meta+Alt+Ctrl+F12", u"Ctrl+Alt+Shift+Meta+F12"},
        {u"f5", u"F5"},
        {u"Ctrl++", u"Ctrl++"},
        {u"+", u"+"},
        {u"Ctrl+=", u"Ctrl+="},
        {u"alt+pgdown", u"Alt+PgDown"},
        {u"Del", u"Del"},
        {u"Ctrl+", nullptr},
        {u"Ctrl+Shift", nullptr},
        {u"Ctrl+Ctrl+N", nullptr},
        {u"Hyper+N", nullptr},
        {u"Ctrl+NN", nullptr},
        {u"F0", nullptr},
        {u"F36", nullptr},
        {u"F05", nullptr},
        {u"Ctrl+ ", nullptr},
        {u"Ctrl+K, Ctrl+C", nullptr},
        {u"Ctrl+N+", nullptr},
    };
    for (const auto& c : cases) {
        // Narrows the text one code unit at a time for the trace message, which keeps the
        // characters intact only while the table stays ASCII.
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        const std::optional<std::u16string> canonical = NormalizeShortcut(c.text);
        if (c.canonical) {
            // ASSERT leaves the test here on a refusal, since the next line dereferences the
            // optional.
            ASSERT_TRUE(canonical.has_value());
            EXPECT_EQ(*canonical, c.canonical);
        } else {
            EXPECT_FALSE(canonical.has_value());
        }
    }
}

TEST(KeyCommandsTest, TheCommandTableGivesTheDefaultSet)
{
    CommandRegistry registry;
    registry.LoadFromXml(kShortcutRegistry);
    KeyCommandManager keys;
    keys.UseDefaultSet(registry);
    EXPECT_EQ(keys.GetShortcutString(32800), u"Ctrl+N");
    EXPECT_EQ(keys.GetShortcutString(32901), u"Ctrl+Shift+Z");
    // A command without a shortcut gives an empty string, not an error.
    EXPECT_EQ(keys.GetShortcutString(32802), u"");
    // The look-up takes any accepted spelling: lower case and another modifier order would still
    // find Redo.
    EXPECT_EQ(keys.GetCommandForShortcut(u"ctrl+shift+z"), 32901);
    // Zero stands for no command, so a real command cannot use it as its id here.
    EXPECT_EQ(keys.GetCommandForShortcut(u"Ctrl+Q"), 0);
    // The default set is recognized by its empty name.
    EXPECT_EQ(keys.GetCurrentSetName(), u"");
}

TEST(KeyCommandsTest, TheCommandTableRefusesBadShortcuts)
{
    // The second case clashes only after normalization, as "Ctrl+B" and "ctrl+b" are one key. The
    // third is sound by itself but asks for Ctrl+N, which File.New holds from the load before it.
    const struct
    {
        const char* name;
        const char* xml;
    } cases[] = {
        {"no key", R"(<CommandRegistry><Group name="A"><Command name="B" id="5" shortcut="Ctrl+"/></Group></CommandRegistry>)"},
        {"one key twice", R"(<CommandRegistry><Group name="A"><Command name="B" id="5" shortcut="Ctrl+B"/>
            <Command name="C" id="6" shortcut="ctrl+b"/></Group></CommandRegistry>)"},
        {"a default already taken", R"(<CommandRegistry><Group name="X"><Command name="Y" id="7" shortcut="Ctrl+N"/></Group></CommandRegistry>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRegistry registry;
        registry.LoadFromXml(kShortcutRegistry);
        // This load goes into a registry that is already filled, so it tests adding to a table as
        // well as parsing one.
        EXPECT_THROW(registry.LoadFromXml(c.xml), ResourceError);
        // In the "one key twice" case command B is valid until C is read; a count of 6 would mean
        // that B had been left behind.
        EXPECT_EQ(registry.GetCount(), 5u);  // nothing changed
        EXPECT_EQ(registry.GetDefaultShortcuts().size(), 4u);
    }
}

TEST(KeyCommandsTest, ASetChangesTheCommandsItListsAndKeepsTheOthers)
{
    CommandRegistry registry;
    registry.LoadFromXml(kShortcutRegistry);
    KeyCommandManager keys;
    // Covers the four things a set can do: give keys to a command that had none, replace keys,
    // take them away with an empty text, and hand one command's default to another. Undo claims
    // Ctrl+Shift+Z, Redo's default, so clashes have to be judged on the finished set and not
    // against the defaults.
    keys.LoadKeyMappings(R"(<ShortcutSet>
        <Shortcut command="File.Close" keys="Ctrl+W"/>
        <Shortcut command="Edit.Redo" keys="Ctrl+Y"/>
        <Shortcut command="File.Save" keys=""/>
        <Shortcut command="Edit.Undo" keys="Ctrl+Shift+Z"/>
      </ShortcutSet>)",
                         u"Mine", registry);
    EXPECT_EQ(keys.GetCurrentSetName(), u"Mine");
    EXPECT_EQ(keys.GetShortcutString(32800), u"Ctrl+N");  // not listed: the default
    EXPECT_EQ(keys.GetShortcutString(32802), u"Ctrl+W");
    EXPECT_EQ(keys.GetShortcutString(32801), u"");
    // Redo gave its keys away in the same set, so Undo may take them.
    EXPECT_EQ(keys.GetShortcutString(32900), u"Ctrl+Shift+Z");
    EXPECT_EQ(keys.GetShortcutString(32901), u"Ctrl+Y");

    // Going back to the defaults drops the whole set: Save, which the set had left without keys,
    // has Ctrl+S again.
    keys.UseDefaultSet(registry);
    EXPECT_EQ(keys.GetShortcutString(32801), u"Ctrl+S");
    EXPECT_EQ(keys.GetCurrentSetName(), u"");
}

TEST(KeyCommandsTest, ABrokenSetIsRefusedWholeAndTheCurrentSetStays)
{
    CommandRegistry registry;
    registry.LoadFromXml(kShortcutRegistry);
    const struct
    {
        const char* name;
        const char* xml;
        // A fragment the error message must contain, so that a case cannot pass by being refused
        // for a different reason. Rewording the messages in the loader breaks these cases.
        const char* says;
    } cases[] = {
        {"not XML", "<ShortcutSet><Shortcut", "shortcut set \"Broken\""},
        {"another root", "<Shortcuts/>", "<ShortcutSet>"},
        {"unknown command", R"(<ShortcutSet><Shortcut command="File.Nothing" keys="F2"/></ShortcutSet>)",
         "no command \"File.Nothing\""},
        {"no key", R"(<ShortcutSet><Shortcut command="File.New" keys="Ctrl+Shift"/></ShortcutSet>)",
         "not a key"},
        {"listed twice", R"(<ShortcutSet><Shortcut command="File.New" keys="F2"/>
            <Shortcut command="File.New" keys="F3"/></ShortcutSet>)", "listed twice"},
        {"a key for two commands", R"(<ShortcutSet><Shortcut command="File.Close" keys="Ctrl+S"/></ShortcutSet>)",
         "would reach both \"File.Save\" and \"File.Close\""},
        {"an entity", R"(<!DOCTYPE s [<!ENTITY e "F2">]><ShortcutSet/>)", "shortcut set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyCommandManager keys;
        // File.Close has no default shortcut, so finding F4 afterwards proves that the earlier set
        // was kept; a fall back to the defaults would give an empty string.
        keys.LoadKeyMappings(R"(<ShortcutSet><Shortcut command="File.Close" keys="F4"/></ShortcutSet>)", u"Good",
                             registry);
        try {
            keys.LoadKeyMappings(c.xml, u"Broken", registry);
            // Records the failure without leaving the test, so the state checks below and the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(keys.GetCurrentSetName(), u"Good");
        EXPECT_EQ(keys.GetShortcutString(32802), u"F4");
    }
}

} // namespace

namespace {

// A second key of a command reaches it as its shortcut does, until a set
// gives the command keys of its own; it may not take another command's key,
// and stands only beside a shortcut.
TEST(KeyCommandsTest, AnAlternateKeyReachesItsCommandUntilASetGivesTheCommandItsOwnKeys)
{
    // The alternate is written "ctrl++" and must come back as "Ctrl++", so alternates go through
    // the same normalization as shortcuts.
    const char* const table = R"(<CommandRegistry><Group name="View">
        <Command name="ZoomIn" id="40" shortcut="Ctrl+=" alternate="ctrl++"/>
        <Command name="ZoomOut" id="41" shortcut="Ctrl+-"/></Group></CommandRegistry>)";
    CommandRegistry registry;
    registry.LoadFromXml(table);
    KeyCommandManager keys;
    keys.UseDefaultSet(registry);
    EXPECT_EQ(keys.GetShortcutString(40), u"Ctrl+=");
    EXPECT_EQ(keys.GetAlternateShortcutString(40), u"Ctrl++");
    EXPECT_EQ(keys.GetAlternateShortcutString(41), u"");
    EXPECT_EQ(keys.GetCommandForShortcut(u"Ctrl+="), 40);
    EXPECT_EQ(keys.GetCommandForShortcut(u"Ctrl++"), 40);

    // Not listed: the alternate stays; listed: the set's key alone.
    keys.LoadKeyMappings(R"(<ShortcutSet><Shortcut command="View.ZoomOut" keys="F3"/></ShortcutSet>)", u"Out",
                         registry);
    // The set lists ZoomOut alone, which leaves ZoomIn both of its default keys.
    EXPECT_EQ(keys.GetCommandForShortcut(u"Ctrl++"), 40);
    keys.LoadKeyMappings(R"(<ShortcutSet><Shortcut command="View.ZoomIn" keys="F2"/></ShortcutSet>)", u"In",
                         registry);
    EXPECT_EQ(keys.GetAlternateShortcutString(40), u"");
    EXPECT_EQ(keys.GetCommandForShortcut(u"Ctrl++"), 0);
    EXPECT_EQ(keys.GetCommandForShortcut(u"F2"), 40);
    // Another command may then take the key the alternate held; while it
    // holds it, no other may.
    keys.LoadKeyMappings(R"(<ShortcutSet><Shortcut command="View.ZoomIn" keys="F2"/>
        <Shortcut command="View.ZoomOut" keys="Ctrl++"/></ShortcutSet>)", u"Swap", registry);
    EXPECT_EQ(keys.GetCommandForShortcut(u"Ctrl++"), 41);
    // Sets are laid over the defaults, not over the set before them. This one does not list
    // ZoomIn, so the F2 from "Swap" no longer counts, ZoomIn has its alternate Ctrl++ back, and
    // ZoomOut cannot take it.
    EXPECT_THROW(keys.LoadKeyMappings(R"(<ShortcutSet><Shortcut command="View.ZoomOut" keys="Ctrl++"/></ShortcutSet>)",
                                      u"Clash", registry),
                 ResourceError);
    EXPECT_EQ(keys.GetCurrentSetName(), u"Swap");

    const struct {
        const char* name;
        const char* xml;
    } refused[] = {
        {"an alternate without a shortcut",
         R"(<CommandRegistry><Group name="A"><Command name="B" id="50" alternate="F7"/></Group></CommandRegistry>)"},
        {"an alternate that is no key",
         R"(<CommandRegistry><Group name="A"><Command name="B" id="50" shortcut="F7" alternate="Ctrl+"/></Group></CommandRegistry>)"},
        {"an alternate another command has",
         R"(<CommandRegistry><Group name="A"><Command name="B" id="50" shortcut="F7" alternate="Ctrl+-"/></Group></CommandRegistry>)"},
    };
    // The third case shows that an alternate is also checked against shortcuts: Ctrl+- is
    // ZoomOut's main key. After a refusal the table's two commands and single alternate must be
    // all there is.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        CommandRegistry again;
        again.LoadFromXml(table);
        EXPECT_THROW(again.LoadFromXml(c.xml), ResourceError);
        EXPECT_EQ(again.GetCount(), 2u);
        EXPECT_EQ(again.GetDefaultAlternateShortcuts().size(), 1u);
    }
}

} // namespace
