#include "Publish/PlayerManager.h"
#include "Publish/PublishProfiles.h"

#include <gtest/gtest.h>

namespace publish_profiles_tests {

std::vector<CString> Names(const CPublishProfilesDocument& store)
{
    std::vector<CString> names;
    store.GetProfileNames(names);
    return names;
}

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
    EXPECT_EQ(name, CString(u"Default"));
    signed char found = 5;
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"Version", 7, &found), 7);
    EXPECT_EQ(found, 0);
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
    EXPECT_TRUE(store.LookupExportSettings(0, CString(u"Vector::Version"), text));
    EXPECT_EQ(text, CString(u"-1"));
    signed char found = 0;
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"Version", 3, &found), -1);
    EXPECT_EQ(found, 1);
    // Keys differing in case are different entries; text that is no number
    // leaves the default.
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"version", 3, &found), 3);
    EXPECT_EQ(found, 0);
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
    EXPECT_EQ(store.DupeProfile(CString(u"Copy")), 1);
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"Version", 0), 10);
    store.WritePublishProfileInt(u"Vector", u"Version", 11);
    store.SetCurrentProfile(CString(u"A"));
    EXPECT_EQ(store.GetPublishProfileInt(u"Vector", u"Version", 0), 10);

    store.ClearDefaultPublishProfile();
    EXPECT_EQ(store.GetTotalProfiles(), 2);
    store.DeleteProfile(CString(u"Copy"));
    store.ClearDefaultPublishProfile();
    EXPECT_EQ(store.GetTotalProfiles(), 0);
}

TEST(PlayerManagerTest, MissingPlayerLibraryMovesTheDocumentToTheBuiltInPlayer)
{
    CPublishProfilesDocument store;
    AddNamed(store, u"A");
    EXPECT_FALSE(PlayerManager::UpdatePlayerTargetIfNecessary(store));
    store.WritePublishProfileString(u"Vector", u"External Player", CString(u"KestoPlayer10.2"));
    EXPECT_EQ(PlayerManager::Instance().GetPlayerLibraryByID(CString(u"KestoPlayer10.2")), nullptr);
    EXPECT_TRUE(PlayerManager::UpdatePlayerTargetIfNecessary(store));
    EXPECT_TRUE(store.GetPublishProfileString(u"Vector", u"External Player", u"x").IsEmpty());

    PlayerLibrary library(1, CString(u"Desktop"));
    library.identifier = CString(u"Desktop1");
    PlayerManager::Instance().RegisterPlayerLibrary(&library);
    store.WritePublishProfileString(u"Vector", u"External Player", CString(u"desktop1"));
    EXPECT_FALSE(PlayerManager::UpdatePlayerTargetIfNecessary(store));
    PlayerManager::Instance().UnregisterPlayerLibrary(&library);
}

} // namespace publish_profiles_tests
