// The Text > Font menu: the generic fonts, one separator, then the installed
// families (one item per family, the faces of a family of several in a
// submenu, every id a font key); a document's shared fonts between them;
// and when the menu must be filled again.
#include "FontManagement/FontManager.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Preferences/KSPreferences.h"
#include "orrin/Menus.h"

#include <gtest/gtest.h>

#include <string>
#include "AppFramework/SketchDocModel.h"

namespace {

using orrin::uisupport::Menu;
using orrin::uisupport::MenuItem;

// Gives the UTF-8 form of a menu text, which the tests can compare with plain literals and gtest
// can print when a check fails.
std::string Utf8(const std::u16string& text)
{
    return CString(text).ToUtf8();
}

// The index of the first item with the text, or -1.
int ItemIndex(const Menu& menu, const std::string& text)
{
    // The whole text must match, and the first match wins. Callers that want more than 0 refuse a
    // missing item (-1) as well as one at the very top.
    for (int i = 0; i < menu.GetItemCount(); ++i)
        if (Utf8(menu.GetItemText(i)) == text)
            return i;
    return -1;
}

TEST(FontMenu, GenericFontsASeparatorThenTheFamiliesWithTheirFaces)
{
    // The fixture's manager comes back as the base type, while the menu calls belong to the
    // derived class, hence the checked cast below.
    fonttest::ManagedFonts fonts;
    ASSERT_TRUE(fonts.Complete());
    auto* manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
    ASSERT_NE(manager, nullptr);
    Menu menu(u"FontMenu", u"Font");
    // An item left from an earlier fill. Without it the test could not tell a fill that replaces
    // the items from one that appends to them.
    menu.AppendItem(u"stale", 1);
    manager->PopulateTextFontMenu(nullptr, &menu);
    // This has to be an ASSERT: the lines below read items 0 to 2 without looking at the count
    // again.
    ASSERT_GT(menu.GetItemCount(), 8);
    EXPECT_EQ(ItemIndex(menu, "stale"), -1) << "the old items go";
    // The generic fonts of the system's script first.
    EXPECT_EQ(Utf8(menu.GetItemText(0)), "_sans");
    EXPECT_EQ(Utf8(menu.GetItemText(1)), "_serif");
    EXPECT_EQ(Utf8(menu.GetItemText(2)), "_typewriter");
    int firstSeparator = -1;
    // The second half of the condition stops the loop at the first separator, so a later one
    // cannot overwrite the index.
    for (int i = 0; i < menu.GetItemCount() && firstSeparator < 0; ++i)
        if (menu.GetItem(i).kind == MenuItem::Kind::kSeparator)
            firstSeparator = i;
    // The three generic fonts checked above take indices 0 to 2, so the separator can stand at 3
    // at the earliest.
    ASSERT_GE(firstSeparator, 3);
    // Items that are not plain commands are passed over here, as their ids are not checked as
    // family keys.
    for (int i = 0; i < firstSeparator; ++i)
        if (menu.GetItem(i).kind == MenuItem::Kind::kCommand) {
            // A family's key, standing for its own face.
            const auto key = static_cast<uint32_t>(menu.GetItemCommand(i));
            // A command above the separator carries a family key, not a face key. It has to be
            // turned into its face before the manager can say whether that is a generic font.
            EXPECT_TRUE(manager->IsMenuIDFamily(key)) << Utf8(menu.GetItemText(i));
            EXPECT_TRUE(manager->IsGenericFont(manager->GetFontStyleRefFromFamilyMenuID(key)))
                << Utf8(menu.GetItemText(i));
        }

    struct Family {
        const char* name;
        int faces;
    } families[] = {{"DejaVu Sans Mono", 1}, {"DejaVu Serif", 2}, {"DejaVu Sans", 4}};
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        const int at = ItemIndex(menu, f.name);
        // Since firstSeparator is at least 3, this also fails for a family that is not in the menu
        // at all (-1).
        ASSERT_GT(at, firstSeparator);
        const MenuItem& item = menu.GetItem(at);
        const auto key = static_cast<uint32_t>(item.commandID);
        EXPECT_TRUE(manager->IsMenuIDFamily(key)) << "the family's key";
        // A family of one face is chosen directly, so it is a command without a submenu and there
        // are no faces to walk.
        if (f.faces == 1) {
            EXPECT_EQ(item.kind, MenuItem::Kind::kCommand);
            continue;
        }
        // The kind, the pointer and the count are asserted in this order because the loop below
        // goes through the submenu up to f.faces.
        ASSERT_EQ(item.kind, MenuItem::Kind::kSubmenu);
        ASSERT_TRUE(item.submenu);
        ASSERT_EQ(item.submenu->GetItemCount(), f.faces);
        for (int i = 0; i < f.faces; ++i) {
            const auto face = static_cast<uint32_t>(item.submenu->GetItemCommand(i));
            // Submenu ids are face keys and the parent's id is a family key, so they are resolved
            // by different calls. Both ways must end at the same family, or choosing a face would
            // lead to another family's font.
            const FRFontRef font = manager->GetFontStyleRefFromMenuID(face);
            ASSERT_TRUE(font);
            EXPECT_EQ(manager->FindFamilyForFont(font), manager->FindFamilyForFont(
                                                            manager->GetFontStyleRefFromFamilyMenuID(key)));
        }
        EXPECT_EQ(Utf8(item.submenu->GetItemText(0)), "Book") << "the regular face first, by its style name";
    }
}

TEST(FontMenu, ADocumentsSharedFontsStandBetweenTheGenericFontsAndTheFamilies)
{
    fonttest::ManagedFonts fonts;
    ASSERT_TRUE(fonts.Complete());
    auto* manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
    ASSERT_NE(manager, nullptr);
    HeldDocument doc = MakeHeldDocument();
    // The names are added against their alphabetical order, so the order of creation cannot pass
    // for sorting. The menu shows each label with a star: "Body" becomes "Body*".
    for (const char16_t* name : {u"Titles", u"Body"}) {
        auto* item = new CFontElem;
        item->Create(ModelOf(doc.get()), true);
        item->SetLabel(name, false);
    }
    // The menu without a document is the yardstick: it must not show the shared fonts, and its
    // item count is compared below.
    Menu plain(u"FontMenu", u"Font");
    manager->PopulateTextFontMenu(nullptr, &plain);
    Menu menu(u"FontMenu", u"Font");
    manager->PopulateTextFontMenu(doc.get(), &menu);
    EXPECT_EQ(ItemIndex(plain, "Body*"), -1);
    const int body = ItemIndex(menu, "Body*"), titles = ItemIndex(menu, "Titles*");
    // Asserted because the separator check reads the item at body - 1.
    ASSERT_GT(body, 0);
    EXPECT_EQ(titles, body + 1) << "in name order";
    EXPECT_EQ(menu.GetItem(body - 1).kind, MenuItem::Kind::kSeparator);
    EXPECT_EQ(menu.GetItem(titles + 1).kind, MenuItem::Kind::kSeparator);
    // Either kind of key is accepted for the shared item; what matters is that its id is known to
    // the manager as one of the two.
    EXPECT_TRUE(manager->IsMissingFont(static_cast<uint32_t>(menu.GetItemCommand(body))) ||
                manager->IsSharedFont(static_cast<uint32_t>(menu.GetItemCommand(body))));
    // Two shared fonts and one more separator make 3: the plain menu has one separator between
    // generic fonts and families, this one has one on either side of the shared fonts.
    EXPECT_EQ(menu.GetItemCount(), plain.GetItemCount() + 3);
}

TEST(FontMenu, ItIsFilledAgainWhenTheFontsOrTheNamesLanguageChange)
{
    fonttest::ManagedFonts fonts;
    ASSERT_TRUE(fonts.Complete());
    auto* manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
    ASSERT_NE(manager, nullptr);
    // The preference is set to a known value, and the next call uses up whatever change is
    // pending. Its answer depends on what ran before, so it is not checked.
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", false);
    manager->FontMenuDirty();
    EXPECT_FALSE(manager->FontMenuDirty()) << "nothing changed since";
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", true);
    // Asking also takes note of the new language, so the same question asked again answers false
    // without a fill in between.
    EXPECT_TRUE(manager->FontMenuDirty());
    EXPECT_FALSE(manager->FontMenuDirty());
    // A menu marked dirty by hand behaves differently from a changed preference: asking does not
    // clear the mark, only the fill below does.
    manager->SetMenuDirty();
    EXPECT_TRUE(manager->FontMenuDirty());
    EXPECT_TRUE(manager->FontMenuDirty()) << "until a fill";
    Menu menu(u"FontMenu", u"Font");
    manager->PopulateTextFontMenu(nullptr, &menu);
    EXPECT_FALSE(manager->FontMenuDirty());
    // Put back, so that tests that run later in this process find native names again.
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", false);
}

} // namespace

namespace {

TEST(FontMenuThread, TheFillOnItsThreadEndsBeforeTheManagerGoes)
{
    // Made outside the inner block, so the menu can still be read when the fonts and their manager
    // are gone.
    auto menu = std::make_shared<Menu>(u"FontMenu", u"Font");
    {
        fonttest::ManagedFonts fonts;
        ASSERT_TRUE(fonts.Complete());
        auto* manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
        ASSERT_NE(manager, nullptr);
        manager->PopulateTextFontMenuByThread(nullptr, menu);
        // A quick quit: the manager goes at once.
    }
    // Read without a join or a lock: the test relies on the end of the block having waited for the
    // thread.
    EXPECT_EQ(Utf8(menu->GetItemText(0)), "_sans") << "filled before the manager went";
    EXPECT_GT(ItemIndex(*menu, "DejaVu Serif"), 0);
}

// The fill on its thread names the fonts as "EnglishFontNames" stood when it
// was asked for: the thread never reads the preference store, which is the
// main thread's. Holding the main lock keeps the thread from filling until
// the preference has changed again.
TEST(FontMenuThread, TheFillOnItsThreadNamesTheFontsAsThePreferenceStoodAtTheCall)
{
    fonttest::ManagedFonts fonts;
    ASSERT_TRUE(fonts.Complete());
    auto* manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
    ASSERT_NE(manager, nullptr);
    // Both values are tried, so neither can pass merely because it is the default.
    for (bool english : {true, false}) {
        SCOPED_TRACE(english ? "English names" : "native names");
        auto menu = std::make_shared<Menu>(u"FontMenu", u"Font");
        {
            // The lock must be released before JoinMenuThread below. Joining while holding it
            // would wait for a thread that itself waits for the lock.
            FontaroFontManagerBase::MainLockHolder hold;
            kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", english);
            manager->PopulateTextFontMenuByThread(nullptr, menu);
            // The opposite value is in the store by the time the thread can fill, so a late read
            // would give the names of the wrong language.
            kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", !english);
        }
        manager->JoinMenuThread();
        // The name of the right language must be there and the other one must not, which also
        // rules out a menu that lists both.
        EXPECT_GT(ItemIndex(*menu, english ? "_gothic" : "_\u30B4\u30B7\u30C3\u30AF"), 0);
        EXPECT_EQ(ItemIndex(*menu, english ? "_\u30B4\u30B7\u30C3\u30AF" : "_gothic"), -1);
    }
    // The last pass (english false) leaves true in the store, so the value has to be put back
    // here.
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", false);
}

TEST(FontMenuThread, AskingForTheManagerWhileHoldingTheMainLockDoesNotWait)
{
    fonttest::ManagedFonts fonts;
    ASSERT_TRUE(fonts.Complete());
    // Declared after the fonts, so it is released before they are destroyed and the manager is not
    // deleted under a held lock.
    FontaroFontManagerBase::MainLockHolder hold;
    EXPECT_TRUE(FontaroFontManagerBase::MainLockHolder::HeldHere());
    // Both the base's and the derived class's accessor must return the existing manager on the
    // thread that holds the lock.
    EXPECT_EQ(FontaroFontManagerBase::GetInstance(), fonts.Manager());
    EXPECT_EQ(FontaroFontManager::GetInstance(), fonts.Manager());
}

}  // namespace
