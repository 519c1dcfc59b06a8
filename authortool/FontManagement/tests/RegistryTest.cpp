// Font keys and the registry: keys of fonts, families and names, the end of
// the reserved key range, missing and shared names, renaming a shared font.
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "AppFramework/SketchDocPlayers.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

#include <gtest/gtest.h>

namespace {

// GTEST_SKIP returns from the function it stands in, so this has to be written in the test body
// itself; in a helper it would only leave the helper. Missing().front() is read only when
// Complete() is false.
#define REQUIRE_FONTS(fonts) \
    if (!(fonts).Complete()) \
    GTEST_SKIP() << "font file not installed: " << (fonts).Missing().front()

TEST(FontRegistry, FontsFamiliesAndNamesShareOneKeySpace)
{
    fonttest::ManagedFonts fonts;
    REQUIRE_FONTS(fonts);
    FontaroFontManagerBase* manager = fonts.Manager();
    FRFontRef bold = manager->LookupFont(u"DejaVuSans-Bold");
    ASSERT_TRUE(bold);
    // The key is handed out on request and then stays with the font, which is why asking twice
    // must give the same number.
    const uint32_t key = manager->GetFontMenuID(bold);
    EXPECT_EQ(manager->GetFontMenuID(bold), key);
    EXPECT_EQ(manager->GetFontStyleRefFromMenuID(key), bold);
    EXPECT_GE(key, manager->GetFirstKey());
    EXPECT_LT(key, manager->GetNextKey());
    // Zero means "no key" throughout the registry, so an empty reference gets it and not a number
    // from the range.
    EXPECT_EQ(manager->GetFontMenuID(FRFontRef()), 0u);

    FRFamilyRef family = manager->FindFamilyForFont(bold);
    ASSERT_TRUE(family);
    EXPECT_EQ(family->GetNumFonts(), 4u);
    const uint32_t familyKey = manager->GetFontFamilyMenuID(family);
    EXPECT_TRUE(manager->IsMenuIDFamily(familyKey));
    EXPECT_FALSE(manager->IsMenuIDFamily(key));
    EXPECT_NE(familyKey, key);
    // A family key resolves to a face too. The family was reached through its bold face, yet the
    // answer is the regular one.
    EXPECT_EQ(manager->GetFontStyleRefFromFamilyMenuID(familyKey)->GetFontName(), "DejaVuSans");

    // A name that is no installed font gets the next key, once.
    const uint32_t next = manager->GetNextKey();
    // With a next key of 20, "Gill Sans" gets 20, the second registration answers 20 again, and
    // the copied font below gets 21.
    const uint32_t missing = manager->RegisterFontName(u"Gill Sans");
    EXPECT_EQ(missing, next);
    EXPECT_EQ(manager->RegisterFontName(u"Gill Sans"), missing);
    EXPECT_EQ(manager->LookupRegisteredFont(u"Gill Sans"), missing);
    // Looking up does not register. If it did, "Futura" would take a key here and the copy below
    // would no longer get missing + 1.
    EXPECT_EQ(manager->LookupRegisteredFont(u"Futura"), 0u);
    // A new font (a copy) takes the number after that.
    auto values = fontaro::FontValuesNew();
    fontaro::FontValuesSetFontName(*values, "Copy");
    EXPECT_EQ(manager->GetFontMenuID(fontaro::NewCopiedFont(bold, *values)), missing + 1);
}

TEST(FontRegistry, MissingAndSharedNames)
{
    fonttest::ManagedFonts fonts(fontaro::testing::kFourFaceFamily);
    REQUIRE_FONTS(fonts);
    FontaroFontManagerBase* manager = fonts.Manager();
    const uint32_t missing = manager->RegisterFontName(u"Gill Sans");
    // The trailing asterisk is what makes a registered name a shared font; the name is otherwise
    // registered like a missing one.
    const uint32_t shared = manager->RegisterFontName(u"Title*");
    const uint32_t installed = manager->GetFontMenuID(manager->LookupFont(u"DejaVuSans"));

    struct Case {
        const char* what;
        uint32_t key;
        bool isMissing, isShared, isMissingNotShared;
    };
    // A shared font also counts as missing, since no installed font stands behind it. The third
    // column is not simply "missing and not shared": key 0 answers false to the first two
    // questions, but true to the third.
    const Case cases[] = {
        {"no font", 0, false, false, true},
        {"missing", missing, true, false, true},
        {"shared", shared, true, true, false},
        {"installed", installed, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(manager->IsMissingFont(c.key), c.isMissing);
        EXPECT_EQ(manager->IsSharedFont(c.key), c.isShared);
        EXPECT_EQ(manager->IsMissingNotSharedFont(c.key), c.isMissingNotShared);
    }
    CString name;
    // This overload also hands back the registered name, asterisk included.
    EXPECT_TRUE(manager->IsSharedFont(shared, name));
    EXPECT_EQ(name, CString(u"Title*"));
    // A missing font has a key but no font object. Its registered name is what is left to show, so
    // it serves as both the PostScript name and the family name.
    EXPECT_FALSE(manager->GetFontStyleRefFromMenuID(missing));
    EXPECT_EQ(manager->GetPSName(missing), CString(u"Gill Sans"));
    EXPECT_EQ(manager->GetFamilyName(missing), CString(u"Gill Sans"));
}

TEST(FontRegistry, RenamingASharedFontKeepsItsKey)
{
    fonttest::ManagedFonts fonts(fontaro::testing::kOneFaceFamily);
    FontaroFontManagerBase* manager = fonts.Manager();
    const uint32_t key = manager->RegisterFontName(u"Title*");
    // The player outlives the document, which still reaches it as it goes.
    RecordingStagePlayer player;
    const HeldDocument documentHeld = MakeHeldDocument();
    CSketchDoc& document = *documentHeld;
    PlayersOf(document).SetStagePlayer(&player);
    // The names are passed without the asterisk and the manager supplies it: the entry "Title*"
    // becomes "Heading*" under the same key. Text that holds the key therefore follows the new
    // name without being edited.
    manager->RenameSharedFont(u"Title", u"Heading", &document);
    EXPECT_EQ(manager->LookupRegisteredFont(u"Heading*"), key);
    EXPECT_EQ(manager->LookupRegisteredFont(u"Title*"), 0u);
    EXPECT_EQ(manager->GetPSName(key), CString(u"Heading*"));
    EXPECT_EQ(player.m_fontMappingResets, 1);

    // A name never registered gets a new key.
    const uint32_t next = manager->GetNextKey();
    // "Never*" has no entry to rename, so "Body*" is registered as a new name. The document may be
    // null, in which case there is no player to reset.
    manager->RenameSharedFont(u"Never", u"Body", nullptr);
    EXPECT_EQ(manager->LookupRegisteredFont(u"Body*"), next);
}

TEST(FontRegistry, NoKeyIsHandedOutBeyondTheReservedRange)
{
    fonttest::ManagedFonts fonts(fontaro::testing::kOneFaceFamily);
    FontaroFontManagerBase* manager = fonts.Manager();
    const uint32_t first = manager->GetFirstKey();
    // Ten thousand keys are reserved.
    EXPECT_EQ(FontaroFontManagerBase::kReservedKeyCount, 10000u);
    // The last key is inclusive: a range that starts at 20000 ends at 29999, and 30000 is already
    // outside.
    const uint32_t last = first + 10000 - 1;
    uint32_t key = 0, lastGiven = 0, firstGiven = 0;
    // The loop ends on the first refused name, when key is 0, so the last good key has to be kept
    // in lastGiven. The first one is recorded as well, because installed fonts may hold keys
    // before it.
    for (int i = 0; (key = manager->RegisterFontName(CString::FromUtf8("Missing " + std::to_string(i)))) != 0; ++i) {
        if (i == 0)
            firstGiven = key;
        lastGiven = key;
    }
    EXPECT_EQ(lastGiven, last);
    // The counter stops one past the range. The refused name below must neither move it nor leave
    // an entry behind.
    EXPECT_EQ(manager->GetNextKey(), last + 1);
    EXPECT_EQ(manager->RegisterFontName(u"One more"), 0u);
    EXPECT_EQ(manager->LookupRegisteredFont(u"One more"), 0u);
    auto values = fontaro::FontValuesNew();
    fontaro::FontValuesSetFontName(*values, "Late");
    FRFontRef late = fontaro::NewCopiedFont(manager->LookupFont(u"DejaVuSansMono"), *values);
    // The end of the range holds for fonts as well as for names: a font without a key yet gets 0
    // once the keys are used up.
    EXPECT_EQ(manager->GetFontMenuID(late), 0u);
    // Names registered before keep their keys.
    EXPECT_EQ(manager->LookupRegisteredFont(u"Missing 0"), firstGiven);
    EXPECT_FALSE(manager->IsGenericFont(last + 1));
}

TEST(FontRegistry, NewFamiliesStopAtNineThousandKeysButKnownOnesRegisterAgain)
{
    fonttest::ManagedFonts fonts(fontaro::testing::Join({fontaro::testing::kOneFaceFamily,
                                                          fontaro::testing::kTwoFaceFamily}));
    REQUIRE_FONTS(fonts);
    FontaroFontManagerBase* manager = fonts.Manager();
    EXPECT_EQ(FontaroFontManagerBase::kFamilyKeyLimit, 9000u);
    // Each name contains the next key, so it is new and moves the counter by one; a repeated name
    // would return its old key and the loop would not end. It stops with the counter at first +
    // 9001, past the limit for families but still inside the range for names.
    while (manager->GetNextKey() <= manager->GetFirstKey() + 9000)
        manager->RegisterFontName(CString::FromUtf8("Filler " + std::to_string(manager->GetNextKey())));
    FRFamilyRef known = manager->FindFamilyForFont(manager->LookupFont(u"DejaVuSerif"));
    ASSERT_TRUE(known);
    // This family got its key during installation, so the limit does not apply to it.
    EXPECT_TRUE(manager->RegisterFontFamily(known, false));

    // A family the manager has not seen (a second system set's) is refused.
    FRFontSetRef other = fontaro::FontSet::New(true);
    FRFamilyListRef list = other->NewList(0);
    // Without a family here, the refusal below could not be told from that of an empty reference.
    ASSERT_GT(list->GetNumFamilies(), 0u);
    EXPECT_FALSE(manager->RegisterFontFamily(list->GetNthFamily(0), false));
    EXPECT_FALSE(manager->RegisterFontFamily(FRFamilyRef(), false));
}

TEST(FontRegistry, KeysResolveToFontsOnlyOnceInstalled)
{
    fontaro::testing::FontFixture fixture(fontaro::testing::kOneFaceFamily);
    FontaroFontManagerBase::DeleteInstance();
    // Made with a thread that has not started yet: nothing is installed.
    auto* manager = new FontaroFontManagerBase(true);
    // Finding a font by its PostScript name and giving it a key both work before the installation.
    // Only the way back, from key to font, has to wait for it.
    FRFontRef font = manager->QuickFindFont("DejaVuSansMono", fontaro::kSelectorPostScript);
    ASSERT_TRUE(font);
    const uint32_t key = manager->GetFontMenuID(font);
    EXPECT_FALSE(manager->IsInstalled());
    EXPECT_FALSE(manager->GetFontStyleRefFromMenuID(key));
    EXPECT_EQ(FontaroFontManagerBase::GetInstance(), manager);  // starts the thread and waits
    EXPECT_TRUE(manager->IsInstalled());
    // The key given before the installation is still the font's key afterwards.
    EXPECT_EQ(manager->GetFontStyleRefFromMenuID(key), font);
    EXPECT_TRUE(manager->OKToUseFont(font));
    EXPECT_FALSE(manager->OKToUseFont(FRFontRef()));
    // The manager made with new above became the shared instance, so it is released here and not
    // with delete.
    FontaroFontManagerBase::DeleteInstance();
}

}  // namespace
