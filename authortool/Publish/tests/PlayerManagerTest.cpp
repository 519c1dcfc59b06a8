// The target player libraries: a document whose player library is not
// installed moves to the built-in player.
#include "Publish/PlayerManager.h"

#include <gtest/gtest.h>

#include "PublishProfiles/PublishProfiles.h"

namespace {

// Checks that a profile's external player name is cleared only when no registered library answers
// to it. The steps share one store and the process-wide player manager, so each result depends on
// the calls before it.
void AddNamed(CPublishProfilesDocument& store, const char16_t* name)
{
    store.AddProfile(CString(name));
    store.SetCurrentProfileName(CString(name));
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
    // The library is registered by address and is a local variable, so it must be unregistered
    // before the test returns.
    PlayerManager::Instance().RegisterPlayerLibrary(&library);
    // The stored "desktop1" differs from the identifier "Desktop1" only in case, and it still
    // counts as installed.
    store.WritePublishProfileString(u"Vector", u"External Player", CString(u"desktop1"));
    EXPECT_FALSE(PlayerManager::UpdatePlayerTargetIfNecessary(store));
    PlayerManager::Instance().UnregisterPlayerLibrary(&library);
}

}  // namespace
