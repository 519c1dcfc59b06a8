/*
 * Checks the preference store from both sides: values go in and out through the static
 * KSPreferences calls, and the files beneath are read straight from disk with LoadFile. Sections
 * live in one process-wide table, which WritePreferences and TerminatePreferences save as one XML
 * file per section and then empty, so a get after either call loads from disk again. A section
 * comes from the user's folder if its file is there, otherwise from the shipped folder. The
 * fixture deletes both folders before each test, so a test that needs shipped defaults puts them
 * there before its first get.
 */
#include "Preferences/KSPreferences.h"

#include "PrefsTestRoot.h"

#include "revozodod/PropList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using kestoprocore::KSPreferences;
using kestoprocore::PrefsSection;
using revozodod::filesupport::Dir;
using revozodod::filesupport::File;
using revozodod::geom::RectT;
using revozodod::proplist::PropList;

using KSPreferencesTest = PrefsTestRoot;

// Goes around the store and its table, so a test sees what really reached the disk. The load
// result is not looked at here; callers check each GetValue instead.
PropList LoadFile(const Dir& dir, const std::u16string& section)
{
    PropList list;
    revozodod::proplist::LoadPropList(File(dir, section + u".xml").FullPath(), list, false);
    return list;
}

// Gives each get a default that differs from the stored value, so a key lost on the way through
// the file shows up as a failure instead of passing by luck.
TEST_F(KSPreferencesTest, TypedValuesRoundTripThroughSaveAndFreshLoad)
{
    // The lowest 32-bit int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // before the minus sign is applied.
    const RectT<int> rect{-10, 20, 3000, -2147483647 - 1};
    KSPreferences::WriteProfileBool(u"Document", u"On", true);
    KSPreferences::WriteProfileBool(u"Document", u"Off", false);
    KSPreferences::WriteProfileInt(u"Document", u"Negative", -2147483647 - 1);
    KSPreferences::WriteProfileInt(u"Document", u"Max", 2147483647);
    // Neither 0.1f nor 1.0 / 3.0 has an exact binary form. Both are compared with plain equality
    // after the reload, so the saved text must carry enough digits to give back the very same
    // value.
    KSPreferences::WriteProfileFloat(u"Document", u"Float", 0.1f);
    KSPreferences::WriteProfileDouble(u"Document", u"Double", 1.0 / 3.0);
    // Covers a two-byte letter, a character outside the 16-bit range (a surrogate pair in UTF-16)
    // and the characters that XML has to escape.
    KSPreferences::WriteProfileString(u"Document", u"Text", u"Caf\u00e9 \U0001F600 <&>\"");
    KSPreferences::WriteProfileString(u"Document", u"Empty", u"");
    KSPreferences::WriteProfileRect(u"Document", u"Window", rect);
    KSPreferences::WriteProfileInt(u"Document", u"\u00c4nderung key", 5);
    ASSERT_TRUE(KSPreferences::WritePreferences());
    ASSERT_TRUE(File(UserDir(), u"Document.xml").Exists());

    // The table is empty now: every get below reads the file again.
    EXPECT_TRUE(KSPreferences::GetProfileBool(u"Document", u"On", false));
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"Document", u"Off", true));
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"Negative", 0), -2147483647 - 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"Max", 0), 2147483647);
    EXPECT_EQ(KSPreferences::GetProfileFloat(u"Document", u"Float", 0), 0.1f);
    EXPECT_EQ(KSPreferences::GetProfileDouble(u"Document", u"Double", 0), 1.0 / 3.0);
    EXPECT_EQ(KSPreferences::GetProfileString(u"Document", u"Text", u"x").Str(), u"Caf\u00e9 \U0001F600 <&>\"");
    // The default "x" tells a stored empty string from a key that is not there: an empty value
    // must come back as empty, not as the default.
    EXPECT_EQ(KSPreferences::GetProfileString(u"Document", u"Empty", u"x").Str(), u"");
    EXPECT_EQ(KSPreferences::GetProfileRect(u"Document", u"Window", {}), rect);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"\u00c4nderung key", 0), 5);
}

// The choice between shipped and user file is made for the section as a whole, when it is loaded.
// Width goes 550 (shipped), 640 (saved by the user), and stays 640 after the shipped file changes
// to 700.
TEST_F(KSPreferencesTest, ShippedDefaultIsUsedUntilTheUserFileExists)
{
    ShippedDir().Create();
    PropList shipped;
    shipped.SetValue("Width", std::int32_t(550));
    shipped.SetValue("Name", std::u16string(u"shipped"));
    revozodod::proplist::SavePropList(File(ShippedDir(), u"Document.xml").FullPath(), shipped);

    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"Width", 1), 550);
    // Changes the section that the get above loaded from the shipped file, so the save writes the
    // shipped Name along with the new Width.
    KSPreferences::WriteProfileInt(u"Document", u"Width", 640);
    ASSERT_TRUE(KSPreferences::WritePreferences());

    // A later shipped value no longer counts: the user's file is there.
    shipped.SetValue("Width", std::int32_t(700));
    revozodod::proplist::SavePropList(File(ShippedDir(), u"Document.xml").FullPath(), shipped);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"Width", 1), 640);
    // A key that is absent would read as an empty string with a null default, so this shows that
    // Name is still available after the switch to the user's file.
    EXPECT_EQ(KSPreferences::GetProfileString(u"Document", u"Name", nullptr).Str(), u"shipped");
    // The shipped folder is never written.
    EXPECT_FALSE(File(ShippedDir(), u"Settings.xml").Exists());
    PropList stillShipped = LoadFile(ShippedDir(), u"Document");
    std::int32_t width = 0;
    EXPECT_TRUE(stillShipped.GetValue("Width", width));
    EXPECT_EQ(width, 700);
}

// Saving a section records its dirty flag in the Settings section under the section's name plus
// "Dirty". Settings therefore has to be written after the others, or its file would lack their
// flags.
TEST_F(KSPreferencesTest, TerminationWritesSettingsLastWithTheOtherSectionsDirtyKeys)
{
    ASSERT_TRUE(kestoprocore::InitPreferences());
    KSPreferences::WriteProfileInt(u"Document", u"Width", 1);    // dirty
    // The key is absent, so the get stores the default 3. That gives Import a value, and so a
    // file, while its flag stays false.
    KSPreferences::GetProfileInt(u"Import", u"Mode", 3);         // read only: not dirty
    KSPreferences::GetInstanceBySection(u"Nothing");             // never gets a value
    KSPreferences::WriteProfileBool(u"Application", u"Flag", true);
    ASSERT_TRUE(kestoprocore::TerminatePreferences());

    PropList settings = LoadFile(UserDir(), u"Settings");
    bool dirty = false;
    ASSERT_TRUE(settings.GetValue("DocumentDirty", dirty));
    EXPECT_TRUE(dirty);
    ASSERT_TRUE(settings.GetValue("ApplicationDirty", dirty));
    EXPECT_TRUE(dirty);
    ASSERT_TRUE(settings.GetValue("ImportDirty", dirty));
    EXPECT_FALSE(dirty);
    // A section without values still gets its flag recorded, although no file is written for it.
    ASSERT_TRUE(settings.GetValue("NothingDirty", dirty));
    EXPECT_FALSE(dirty);
    EXPECT_FALSE(File(UserDir(), u"Nothing.xml").Exists());
    EXPECT_TRUE(File(UserDir(), u"Import.xml").Exists());

    // The dirty flag survives the restart.
    EXPECT_TRUE(KSPreferences::GetInstanceBySection(u"Document")->m_dirty);
    EXPECT_FALSE(KSPreferences::GetInstanceBySection(u"Import")->m_dirty);
}

// A get is not a pure read: the first one stores 100, and the second returns that 100 although it
// passes 7. The stored defaults then reach the file at the next save.
TEST_F(KSPreferencesTest, MissingKeyStoresItsDefault)
{
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Trace", u"Threshold", 100), 100);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Trace", u"Threshold", 7), 100);
    // A null default counts as an empty string, and it is stored as one too, as the Label check
    // below shows.
    EXPECT_EQ(KSPreferences::GetProfileString(u"Trace", u"Label", nullptr).Str(), u"");
    EXPECT_EQ(KSPreferences::GetProfileRect(u"Trace", u"Box", {1, 2, 3, 4}), (RectT<int>{1, 2, 3, 4}));
    EXPECT_EQ(KSPreferences::GetProfileDouble(u"Trace", u"Scale", 2.5), 2.5);
    ASSERT_TRUE(KSPreferences::WritePreferences());

    PropList trace = LoadFile(UserDir(), u"Trace");
    std::int32_t threshold = 0;
    std::u16string label = u"x";
    std::vector<std::int32_t> box;
    EXPECT_TRUE(trace.GetValue("Threshold", threshold));
    EXPECT_EQ(threshold, 100);
    EXPECT_TRUE(trace.GetValue("Label", label));
    EXPECT_EQ(label, u"");
    EXPECT_TRUE(trace.GetValue("Box", box));
    // A rectangle is kept as a list of four integers in the order of its braces.
    EXPECT_EQ(box, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

// Storing a default sets the section's flag to false, even when an earlier write had set it to
// true. The pending Tolerance value is still in the table; only the flag changes.
TEST_F(KSPreferencesTest, ReadOfMissingKeyClearsPendingDirtyState)
{
    KSPreferences::WriteProfileInt(u"Wand", u"Tolerance", 4);
    EXPECT_TRUE(KSPreferences::GetInstanceBySection(u"Wand")->m_dirty);
    KSPreferences::GetProfileBool(u"Wand", u"Smooth", true);
    EXPECT_FALSE(KSPreferences::GetInstanceBySection(u"Wand")->m_dirty);
    KSPreferences::GetProfileInt(u"Wand", u"Tolerance", 0);  // present: no change
    KSPreferences::WriteProfileRect(u"Wand", u"Box", {});
    EXPECT_TRUE(KSPreferences::GetInstanceBySection(u"Wand")->m_dirty);
}

TEST_F(KSPreferencesTest, RectangleOfAnotherLengthReadsAsZeroAndIsKept)
{
    PrefsSection* s = KSPreferences::GetInstanceBySection(u"Workspace");
    // Puts the list in directly, since WriteProfileRect could not produce one with three numbers.
    s->m_propList.SetValue("Three", std::vector<std::int32_t>{1, 2, 3});
    // A list of the wrong length gives a zero rectangle, not the caller's 9, 9, 9, 9. The default
    // is used only when the key is absent, and here the stored list must stay untouched.
    EXPECT_EQ(KSPreferences::GetProfileRect(u"Workspace", u"Three", {9, 9, 9, 9}), (RectT<int>{}));
    std::vector<std::int32_t> kept;
    EXPECT_TRUE(s->m_propList.GetValue("Three", kept));
    EXPECT_EQ(kept.size(), 3u);
}

// Compares the sections in the table, without a save in between, so the case rules of the file
// system play no part.
TEST_F(KSPreferencesTest, SectionNamesAreCaseSensitive)
{
    KSPreferences::WriteProfileInt(u"Tools", u"A", 1);
    KSPreferences::WriteProfileInt(u"tools", u"A", 2);
    EXPECT_NE(KSPreferences::GetInstanceBySection(u"Tools"), KSPreferences::GetInstanceBySection(u"tools"));
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Tools", u"A", 0), 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"tools", u"A", 0), 2);
}

TEST_F(KSPreferencesTest, DamagedUserFileReadsDefaults)
{
    Dir user = UserDir();
    user.Create();
    // The temporary stream closes at the end of this statement, so the cut-off text is on disk
    // before the get below tries to load it.
    std::ofstream(revozodod::utility::UTF16to8(File(user, u"GIF.xml").FullPath())) << "<plist><dict><key>x";
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GIF", u"Colors", 256), 256);
}

TEST_F(KSPreferencesTest, FailedWriteReportsFailureAndKeepsTheOldFile)
{
    // A folder where the section's file belongs cannot be replaced by a file.
    Dir user = UserDir();
    Dir blocking(user, u"Stroke.xml");
    blocking.Create();
    KSPreferences::WriteProfileInt(u"Stroke", u"Width", 3);
    PrefsSection* stroke = KSPreferences::GetInstanceBySection(u"Stroke");
    EXPECT_FALSE(stroke->WriteXML());
    EXPECT_TRUE(blocking.Exists());
    // The failed section records no dirty key, and termination reports the failure.
    PropList settings = KSPreferences::GetInstanceBySection(u"Settings")->m_propList;
    bool dirty = false;
    // Passes if the key is absent or false; only a recorded true would be wrong.
    EXPECT_FALSE(settings.GetValue("StrokeDirty", dirty) && dirty);
    // The folder still blocks Stroke.xml, so the save fails again, yet the remaining sections and
    // Settings are written.
    EXPECT_FALSE(kestoprocore::TerminatePreferences());
    EXPECT_TRUE(File(user, u"Settings.xml").Exists());

    // A section whose save fails leaves the file of the last good save.
    KSPreferences::WriteProfileInt(u"Pencil", u"Mode", 2);
    ASSERT_TRUE(KSPreferences::GetInstanceBySection(u"Pencil")->WriteXML());
    // U+0007 is not allowed in XML 1.0 text, so this section can no longer be saved.
    KSPreferences::WriteProfileString(u"Pencil", u"Label", u"bell \x07 cannot be stored");
    EXPECT_FALSE(KSPreferences::GetInstanceBySection(u"Pencil")->WriteXML());
    PropList pencil = LoadFile(user, u"Pencil");
    std::int32_t mode = 0;
    EXPECT_TRUE(pencil.GetValue("Mode", mode));
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(pencil.HasKey("Label"));
    // Takes out the text that cannot be stored, so later saves of the section do not meet it
    // again.
    KSPreferences::GetInstanceBySection(u"Pencil")->m_propList.Remove("Label");

    // An empty section is no failure: nothing to write.
    blocking.Delete();
    // WriteXML returns false here as well, so false by itself does not tell an empty section from
    // a failed save.
    EXPECT_FALSE(KSPreferences::GetInstanceBySection(u"Blank")->WriteXML());
    EXPECT_FALSE(File(user, u"Blank.xml").Exists());
}

TEST_F(KSPreferencesTest, UseAfterTerminationReloadsFromTheUserFolder)
{
    KSPreferences::WriteProfileString(u"Movie", u"Title", u"first");
    ASSERT_TRUE(KSPreferences::WritePreferences());
    // Loads a new section from the file, because the save above emptied the table.
    PrefsSection* again = KSPreferences::GetInstanceBySection(u"Movie");
    std::u16string title;
    EXPECT_TRUE(again->m_propList.GetValue("Title", title));
    EXPECT_EQ(title, u"first");
    EXPECT_TRUE(again->m_dirty);  // not yet taken by settings sync
}

}  // namespace

namespace {

// Copies the installed files into the scratch shipped folder, then runs a whole start and
// termination on them, so the real defaults are tested without touching the installed folder.
TEST_F(KSPreferencesTest, ShippedSectionsOfTheApplicationRead)
{
    // The application's "preferences" folder as installed.
    Dir source(revozodod::utility::UTF8to16(KESTO_SHIPPED_PREFERENCES_DIR));
    ShippedDir().Create();
    int count = 0;
    for (auto it = source.BeginFiles(); it != source.EndFiles(); ++it) {
        PropList list;
        SCOPED_TRACE(revozodod::utility::UTF16to8(it->GetName()));
        EXPECT_TRUE(revozodod::proplist::LoadPropList(it->FullPath(), list, true));
        EXPECT_FALSE(list.IsEmpty());
        revozodod::proplist::SavePropList(File(ShippedDir(), it->GetName()).FullPath(), list);
        ++count;
    }
    // Without this count, an empty or wrong source folder would pass, as the loop would never run.
    ASSERT_GE(count, 2);
    kestoprocore::InitPreferences();
    // The default is true, so false can only come from the shipped file. The same holds for the
    // next check.
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"Settings", u"Shortcuts", true));
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"Application", u"EnglishFontNames", true));
    // Reading shipped sections writes nothing to the user's folder; the files appear at
    // termination.
    EXPECT_FALSE(File(UserDir(), u"Settings.xml").Exists());
    EXPECT_TRUE(kestoprocore::TerminatePreferences());
    EXPECT_TRUE(File(UserDir(), u"Settings.xml").Exists());
    EXPECT_TRUE(File(UserDir(), u"Application.xml").Exists());
}

}  // namespace
