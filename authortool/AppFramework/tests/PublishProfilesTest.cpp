/*
 * Checks a store that keeps an ordered list of publish profiles, with one index marking the
 * current profile. The typed reads and writes go to the current profile, while
 * LookupExportSettings takes an index and a full key, so a test can write one way and verify the
 * other. Adding, duplicating, deleting and selecting profiles move the current index, so the order
 * of calls decides which profile a later read sees. Each test builds its own store and shares no
 * state with the others.
 */
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ObjectStore/MediaSound.h"
#include "AppFramework/PublishProfiles.h"
#include "Utility/KestoMaps.h"

#include <gtest/gtest.h>

namespace publish_profiles_tests {

// Keeps list order and repeated names, so comparing the result checks position as well as content.
std::vector<CString> Names(const CPublishProfilesDocument& store)
{
    std::vector<CString> names;
    store.GetProfileNames(names);
    return names;
}

// Takes two steps because AddProfile alone leaves the new profile listed as "Default", whatever
// text it is given. The second call renames the current profile, which works because AddProfile
// has just made the new one current.
void AddNamed(CPublishProfilesDocument& store, const char16_t* name)
{
    store.AddProfile(CString(name));
    store.SetCurrentProfileName(CString(name));
}

TEST(PublishProfilesTest, EmptyStoreFindsNothingAndStoresNothing)
{
    CPublishProfilesDocument store;
    EXPECT_EQ(store.GetTotalProfiles(), 0);
    CString name;
    store.GetCurrentProfileName(name);
    // An empty store still reports a current name, so the name cannot show whether a profile
    // exists; the profile count can.
    EXPECT_EQ(name, CString(u"Default"));
    // Starts at 5, a value neither outcome produces, so the zero expected below proves that the
    // call itself writes the flag.
    signed char found = 5;
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"Version", 7, &found), 7);
    EXPECT_EQ(found, 0);
    // The write reports true although there is no profile to hold the value; the read that follows
    // gets its default back.
    EXPECT_TRUE(store.WritePublishProfileString(u"Vector", u"External Player", CString(u"x")));
    EXPECT_EQ(store.GetPublishProfileString(u"Vector", u"External Player", u"none"), CString(u"none"));
}

TEST(PublishProfilesTest, ValuesLiveUnderFullKeysOfTheCurrentProfile)
{
    CPublishProfilesDocument store;
    EXPECT_EQ(store.AddProfile(CString(u"X")), 0);
    EXPECT_EQ(Names(store), (std::vector<CString>{CString(u"Default")}));
    EXPECT_EQ(store.GetProfileIndex(CString(u"X")), -1);
    store.SetCurrentProfileName(CString(u"X"));
    EXPECT_EQ(store.GetProfileIndex(CString(u"X")), 0);

    store.WritePublishProfileInt(u"Vector", u"Version", -1);
    CString text;
    // The full key is the section, two colons and the key, and the integer is held as text: -1
    // becomes "-1".
    EXPECT_TRUE(store.LookupExportSettings(0, CString(u"Vector::Version"), text));
    EXPECT_EQ(text, CString(u"-1"));
    signed char found = 0;
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"Version", 3, &found), -1);
    EXPECT_EQ(found, 1);
    // Keys differing in case are different entries; text that is no number
    // leaves the default.
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"version", 3, &found), 3);
    EXPECT_EQ(found, 0);
    // Replaces "-1" under the same key. The flag then reads 1 while the result is the default 3:
    // it tells that an entry exists, not that its text was a number.
    store.WritePublishProfileString(u"Vector", u"Version", CString(u"abc"));
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"Version", 3, &found), 3);
    EXPECT_EQ(found, 1);
}

TEST(PublishProfilesTest, DeletingByNameKeepsTheCurrentIndexInRange)
{
    CPublishProfilesDocument store;
    AddNamed(store, u"A");
    AddNamed(store, u"B");
    AddNamed(store, u"C");
    // Current is now index 1 of A, B, C. Deleting A leaves the index at 1, which now means C, so
    // removing an earlier profile changes which one is current. Deleting C leaves only B, and
    // index 1 is pulled back to 0. Deleting B empties the store and gives -1.
    store.SetCurrentProfile(CString(u"B"));
    EXPECT_EQ(store.DeleteProfile(CString(u"A")), 1);
    CString name;
    store.GetCurrentProfileName(name);
    EXPECT_EQ(name, CString(u"C"));
    EXPECT_EQ(store.DeleteProfile(CString(u"C")), 0);
    store.GetCurrentProfileName(name);
    EXPECT_EQ(name, CString(u"B"));
    EXPECT_EQ(store.DeleteProfile(CString(u"B")), -1);
    store.GetCurrentProfileName(name);
    EXPECT_EQ(name, CString(u"Default"));
    EXPECT_EQ(store.DeleteProfile(CString(u"nothing")), -1);
}

TEST(PublishProfilesTest, DuplicateCopiesSettingsAndClearDefaultEmptiesOneProfileOnly)
{
    CPublishProfilesDocument store;
    AddNamed(store, u"A");
    store.WritePublishProfileInt(u"Vector", u"Version", 10);
    // The copy lands at index 1 and becomes current, so the read and the write of 11 below reach
    // the copy, while A keeps 10.
    EXPECT_EQ(store.DupeProfile(CString(u"Copy")), 1);
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"Version", 0), 10);
    store.WritePublishProfileInt(u"Vector", u"Version", 11);
    store.SetCurrentProfile(CString(u"A"));
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"Version", 0), 10);

    // With two profiles the count stays at 2; once Copy is deleted, the same call removes the
    // single profile left.
    store.ClearDefaultPublishProfile();
    EXPECT_EQ(store.GetTotalProfiles(), 2);
    store.DeleteProfile(CString(u"Copy"));
    store.ClearDefaultPublishProfile();
    EXPECT_EQ(store.GetTotalProfiles(), 0);
}

TEST(PublishProfilesTest, AProfileIsFoundByTheNameItIsListedUnder)
{
    // A nameless profile (as a document made for a player gets) is listed
    // as "Default", and found by that name too; names keep their case.
    const struct {
        const char16_t* text;
        int current;  // -1: the current profile stays
    } cases[] = {
        {u"Default", 0}, {u"X", 1}, {u"Twin", 2}, {u"default", -1}, {u"Default ", -1}, {u"", -1}, {u"Nobody", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        CPublishProfilesDocument store;
        store.AddProfile(CString(u"Default"));
        AddNamed(store, u"X");
        AddNamed(store, u"Twin");
        AddNamed(store, u"Twin");
        AddNamed(store, u"Last");
        EXPECT_EQ(Names(store), (std::vector<CString>{CString(u"Default"), CString(u"X"), CString(u"Twin"),
                                                      CString(u"Twin"), CString(u"Last")}));
        // Last is current at index 4 before this call, so a text that matches nothing must leave
        // 4. "Twin" is listed at 2 and 3, and the first one wins.
        store.SetCurrentProfile(CString(c.text));
        EXPECT_EQ(store.GetCurrentIndex(), c.current < 0 ? 4 : c.current);
        EXPECT_EQ(store.GetProfileIndex(CString(c.text)), c.current);
    }
    // Deleting by the listed name deletes the nameless profile.
    CPublishProfilesDocument store;
    store.AddProfile(CString(u"Default"));
    AddNamed(store, u"X");
    store.DeleteProfile(CString(u"Default"));
    EXPECT_EQ(Names(store), std::vector<CString>{CString(u"X")});
}

// The paths of a library path list, in order, each with its link type.
std::vector<std::pair<std::u16string, int>> PathsOf(const LibraryPathInfo* list)
{
    std::vector<std::pair<std::u16string, int>> paths;
    // A null list gives an empty result.
    for (const LibraryPathInfo* entry = list; entry; entry = entry->next)
        paths.emplace_back(entry->swcPath.Str(), entry->linkType);
    return paths;
}

TEST(PublishProfilesTest, ADuplicateOwnsCopiesOfTheListsAndTheObjects)
{
    CPublishProfilesDocument store;
    AddNamed(store, u"A");
    // The text splits at the semicolon into two entries of link type 0. The store keeps the very
    // objects passed here and below, as the pointer checks at the end show, so the test must not
    // delete them.
    store.SetPublishProfileLibraryPathInfo(
        LibraryPathInfo::CreateListFromPathString(CString(u"lib/a.swc;lib/folder"), 0, true, nullptr));
    auto* rsl = new GlobalRSLPathInfo(CString(u"$(AppConfig)/rsls/text.swc"));
    rsl->featureName = CString(u"text");
    rsl->AddURLs(u"http://x/text.swz", u"http://x/policy.xml");
    store.SetPublishProfileImportedRSL(rsl);
    auto* sound = new CQTAudioSettings();
    store.WritePublishProfileOb(u"PublishQTProperties", u"Sound", sound);

    // Taken before duplicating, because afterwards the getters answer for the copy.
    const LibraryPathInfo* originalList = store.GetPublishProfileLibraryPathInfo();
    EXPECT_EQ(store.DupeProfile(CString(u"Copy")), 1);
    LibraryPathInfo* copied = store.GetPublishProfileLibraryPathInfo();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, originalList);
    GlobalRSLPathInfo* copiedRSL = store.GetPublishProfileImportedRSLs();
    ASSERT_NE(copiedRSL, nullptr);
    EXPECT_NE(copiedRSL, rsl);
    EXPECT_EQ(copiedRSL->featureName, CString(u"text"));
    EXPECT_EQ(copiedRSL->rslURLs, std::vector<CString>{CString(u"http://x/text.swz")});
    CObject* copiedSound = store.GetPublishProfileOb(u"PublishQTProperties", u"Sound");
    EXPECT_NE(copiedSound, nullptr);
    EXPECT_NE(copiedSound, sound) << "a new object of its own, freed with the copy";

    // Changing the copy's library path leaves the original's.
    copied->swcPath = CString(u"changed.swc");
    // Frees the second entry before its pointer is cleared; the other order would lose it. Had the
    // two profiles shared entries, the original would now lack lib/folder.
    LibraryPathInfo::DeleteLinkedList(copied->next);
    copied->next = nullptr;
    store.SetCurrentProfile(CString(u"A"));
    const std::vector<std::pair<std::u16string, int>> original = {{u"lib/a.swc", 0}, {u"lib/folder", 0}};
    EXPECT_EQ(PathsOf(store.GetPublishProfileLibraryPathInfo()), original);
    EXPECT_EQ(store.GetPublishProfileImportedRSLs(), rsl);
    EXPECT_EQ(store.GetPublishProfileOb(u"PublishQTProperties", u"Sound"), sound);
}

TEST(PublishProfilesTest, ADuplicateOnAnEmptyStoreIsAFreshNamedProfile)
{
    CPublishProfilesDocument store;
    // With nothing to duplicate, a profile is still made at index 0, and it bears the given name
    // at once, unlike one from AddProfile.
    EXPECT_EQ(store.DupeProfile(CString(u"Fresh")), 0);
    EXPECT_EQ(store.GetTotalProfiles(), 1);
    EXPECT_EQ(Names(store), (std::vector<CString>{CString(u"Fresh")}));
    EXPECT_EQ(store.GetPublishProfileLibraryPathInfo(), nullptr);
    EXPECT_EQ(store.GetPublishProfileString(u"Vector", u"Version", u"none"), CString(u"none"));
}

TEST(PublishProfilesTest, TheScript3PathTextsAreAddedFromTheListOrRemovedForOlderDocuments)
{
    CPublishProfilesDocument store;
    AddNamed(store, u"A");
    LibraryPathInfo* tail = nullptr;
    // The last argument receives the final entry, here ext.swc; the space after the semicolon does
    // not become part of its path.
    LibraryPathInfo* list = LibraryPathInfo::CreateListFromPathString(CString(u"m.swc; ext.swc"), 0, false, &tail);
    ASSERT_NE(tail, nullptr);
    // The link type decides which text a path goes to: m.swc with 0 ends up in the library paths,
    // ext.swc with 2 in the external ones.
    tail->linkType = 2;
    store.SetPublishProfileLibraryPathInfo(list);
    store.WritePublishProfileString(u"Vector", u"AS3 Config Const", CString(u"CONFIG::X=1"));
    store.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString(u"src"));
    AddNamed(store, u"Without a list");

    // The second profile is current here, yet the texts appear in profile 0, so the call is not
    // limited to the current profile.
    store.AddAS3ExportSettings();
    CString text;
    EXPECT_TRUE(store.LookupExportSettings(0, CString(u"Vector::AS3 Library Paths"), text));
    EXPECT_EQ(text, CString(u"m.swc"));
    EXPECT_TRUE(store.LookupExportSettings(0, CString(u"Vector::AS3 External Library Paths"), text));
    EXPECT_EQ(text, CString(u"ext.swc"));
    EXPECT_FALSE(store.LookupExportSettings(1, CString(u"Vector::AS3 Library Paths"), text))
        << "a profile without a list is left as it is";

    store.SetAllExportSettings(CString(u"Vector::AS3 Config Const"), CString(u"CONFIG::Y=2"));
    store.RemoveAS3ExportSettings();
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        for (const char16_t* key : {u"Vector::AS3 Library Paths", u"Vector::AS3 External Library Paths",
                                    u"Vector::AS3 Config Const"})
            EXPECT_FALSE(store.LookupExportSettings(index, CString(key), text)) << CString(key).ToUtf8();
    }
    // Package paths survive the removal, unlike the config constants and the two texts built from
    // the list.
    EXPECT_TRUE(store.LookupExportSettings(0, CString(u"Vector::AS3 Package Paths"), text));
    EXPECT_EQ(text, CString(u"src"));
    EXPECT_NE(store.GetExportProfile(0)->libraryPath, nullptr) << "the list itself stays";
}

TEST(PublishProfilesTest, TheSoundSettingsAreCopiedForTheCaller)
{
    CPublishProfilesDocument store;
    KestoCMapStringToOb none;
    store.GetQTSndSettings(none);
    EXPECT_EQ(none.GetCount(), 0) << "no profile, nothing copied";
    AddNamed(store, u"A");
    auto* stored = new CQTAudioSettings();
    store.WritePublishProfileOb(u"PublishQTProperties", u"Stream", stored);
    KestoCMapStringToOb copies;
    store.GetQTSndSettings(copies);
    ASSERT_EQ(copies.GetCount(), 1);
    CObject* copy = nullptr;
    ASSERT_TRUE(copies.Lookup(CString(u"PublishQTProperties::Stream"), copy));
    EXPECT_NE(copy, stored);
    // The copy is handed over as a plain CObject, so the cast checks that it kept its concrete
    // type.
    EXPECT_NE(dynamic_cast<CQTAudioSettings*>(copy), nullptr);
    // The copies belong to the caller, who must delete them; the stored object stays with the
    // store.
    delete copy;
}

} // namespace publish_profiles_tests
