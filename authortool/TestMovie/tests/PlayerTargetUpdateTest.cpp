// Documents whose target player is not installed move to the most recent
// installed player of the same family, keeping their script version where
// the new player takes it, with one message for each profile moved.
#include "TestMovie/PlayerManager.h"

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Publish/VayloSdkManager.h"
#include "TestMovie/tests/TestPlayers.h"
#include "Utility/MasterHandlers.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace {

using ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage;
using kestotest::RecordingAlerts;

struct Messages : ksadocmodel::messaging::ConstListener<PlayerTargetAutoUpdatedMessage> {
    Messages() { ListenTo(ksadocmodel::messaging::GetPlayerTargetAutoUpdatedMessageBroadcaster()); }
    void ListenToMessage(const PlayerTargetAutoUpdatedMessage& message) override { received.push_back(message); }
    std::vector<PlayerTargetAutoUpdatedMessage> received;
};

CString Value(CSketchDoc& doc, int profile, const char16_t* key)
{
    CString value;
    doc.LookupExportSettings(profile, CString(key), value);
    return value;
}

// The shipped targets up to 13, with the script versions each takes.
void InstallPlayers(PlayerManager& manager)
{
    kestotest::AddTestPlayers("players", R"(
        <player id="KestoPlayer12" version="12" asversion="3" minasversion="3" name="Kesto Player 12"><path builtin="true"/></player>
        <player id="KestoPlayer13" version="13" asversion="3" minasversion="1" name="Kesto Player 13"><path builtin="true"/></player>
        <player id="CorvaneVaylo_3.6" version="13" name="Vaylo 3.6"><path platform="LINUX">v36.so</path></player>
        <player id="CorvaneVaylo_3.7" version="14" name="Vaylo 3.7"><path platform="LINUX">v37.so</path></player>)",
                              &manager);
}

TEST(PlayerTargetUpdateTest, AnInstalledTargetChangesNothing)
{
    PlayerManager manager;
    InstallPlayers(manager);
    Messages messages;
    HeldDocument doc = MakeHeldDocument();
    doc->DeleteAllProfiles();
    doc->AddProfile(CString(u"Default"));
    doc->SetExportSettings(0, CString(u"Vector::External Player"), CString(u"KestoPlayer12"));
    doc->SetExportSettings(0, CString(u"Vector::Version"), CString(u"9"));
    manager.UpdatePlayerTargetIfNecessary(doc.get());
    EXPECT_EQ(Value(*doc, 0, u"Vector::External Player"), CString(u"KestoPlayer12"));
    EXPECT_EQ(Value(*doc, 0, u"Vector::Version"), CString(u"9"));
    EXPECT_TRUE(messages.received.empty());
}

TEST(PlayerTargetUpdateTest, ADocumentWithoutProfilesGetsOneMovedToTheNewestBuiltInPlayer)
{
    PlayerManager manager;
    InstallPlayers(manager);
    Messages messages;
    HeldDocument doc = MakeHeldDocument();
    doc->DeleteAllProfiles();
    ASSERT_EQ(doc->GetTotalProfiles(), 0);
    manager.UpdatePlayerTargetIfNecessary(doc.get());
    ASSERT_EQ(doc->GetTotalProfiles(), 1);
    EXPECT_EQ(Value(*doc, 0, u"Vector::External Player"), CString(u"KestoPlayer13"));
    EXPECT_EQ(Value(*doc, 0, u"Vector::Version"), CString(u"13"));
    EXPECT_EQ(Value(*doc, 0, u"Vector::ActionScriptVersion"), CString(u"3"));
    ASSERT_EQ(messages.received.size(), 1u);
    const PlayerTargetAutoUpdatedMessage& message = messages.received[0];
    EXPECT_EQ(message.doc, doc.get());
    EXPECT_TRUE(message.oldPlayer.IsEmpty());
    EXPECT_EQ(message.newPlayer, CString(u"KestoPlayer13"));
    EXPECT_EQ(message.oldActionScriptVersion, -1);
    EXPECT_EQ(message.oldVersion, doc->GetKsaVersionOpened()) << "no version: the format's";
    EXPECT_EQ(message.newVersion, 13);

    // Moved once, it stays.
    manager.UpdatePlayerTargetIfNecessary(doc.get());
    EXPECT_EQ(messages.received.size(), 1u);

    // With no player to move to, no empty profile is added.
    PlayerManager bare;
    HeldDocument other = MakeHeldDocument();
    other->DeleteAllProfiles();
    bare.UpdatePlayerTargetIfNecessary(other.get());
    EXPECT_EQ(other->GetTotalProfiles(), 0);
    EXPECT_EQ(messages.received.size(), 1u);
}

TEST(PlayerTargetUpdateTest, TheScriptVersionStaysWhereTheNewPlayerTakesIt)
{
    const struct {
        const char* what;
        const char* players;
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {"range 1 to 3 keeps 2",
         R"(<player id="KestoPlayerA" version="13" asversion="3" minasversion="1" name="A"><path builtin="true"/></player>)",
         u"2", u"2"},
        {"range 3 to 3 makes it 3",
         R"(<player id="KestoPlayerB" version="13" asversion="3" minasversion="3" name="B"><path builtin="true"/></player>)",
         u"2", u"3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerManager manager;
        kestotest::AddTestPlayers(c.what, c.players, &manager);
        Messages messages;
        HeldDocument doc = MakeHeldDocument();
        doc->DeleteAllProfiles();
        doc->AddProfile(CString(u"Default"));
        doc->SetExportSettings(0, CString(u"Vector::External Player"), CString(u"KestoPlayer8.5"));
        doc->SetExportSettings(0, CString(u"Vector::ActionScriptVersion"), CString(c.before));
        doc->SetExportSettings(0, CString(u"Vector::Version"), CString(u"8"));
        manager.UpdatePlayerTargetIfNecessary(doc.get());
        EXPECT_EQ(Value(*doc, 0, u"Vector::ActionScriptVersion"), CString(c.after));
        EXPECT_EQ(Value(*doc, 0, u"Vector::Version"), CString(u"13"));
        ASSERT_EQ(messages.received.size(), 1u);
        EXPECT_EQ(messages.received[0].oldPlayer, CString(u"KestoPlayer8.5"));
        EXPECT_EQ(messages.received[0].oldVersion, 8);
    }
}

TEST(PlayerTargetUpdateTest, AMissingVaylosTargetWarnsAndMovesToTheLaterVaylo)
{
    PlayerManager manager;
    InstallPlayers(manager);
    Messages messages;
    RecordingAlerts alerts;
    HeldDocument doc = MakeHeldDocument();
    doc->DeleteAllProfiles();
    doc->AddProfile(CString(u"Vaylo"));
    doc->AddProfile(CString(u"Web"));
    doc->AddProfile(CString(u"Web too"));
    doc->SetExportSettings(0, CString(u"Vector::External Player"), CString(u"CorvaneVaylo_2.0"));
    doc->SetExportSettings(1, CString(u"Vector::External Player"), CString(u"KestoPlayer7"));
    doc->SetExportSettings(2, CString(u"Vector::External Player"), CString(u"KestoPlayer7"));
    doc->SetExportSettings(1, CString(u"PublishProfileProperties::name"), CString(u"Web"));
    // The SDK manager sees this manager's targets; the document's SDK folder
    // item is recorded.
    std::vector<CString> sdkFolders;
    auto previousTargets = tarvel::VayloSdkManager::SetPlayerTargets(manager.SdkTargets());
    tarvel::VayloSdkManager::DocumentAccess access;
    access.setSdkPath = [&sdkFolders](CSketchDoc*, const CString& folder) { sdkFolders.push_back(folder); };
    auto previousAccess = tarvel::VayloSdkManager::SetDocumentAccess(access);
    manager.UpdatePlayerTargetIfNecessary(doc.get());
    tarvel::VayloSdkManager::SetPlayerTargets(previousTargets);
    tarvel::VayloSdkManager::SetDocumentAccess(previousAccess);
    EXPECT_EQ(Value(*doc, 0, u"Vector::External Player"), CString(u"CorvaneVaylo_3.7"));
    EXPECT_EQ(Value(*doc, 1, u"Vector::External Player"), CString(u"KestoPlayer13")) << "never a Vaylo player";
    EXPECT_EQ(Value(*doc, 2, u"Vector::External Player"), CString(u"KestoPlayer13"));
    ASSERT_EQ(alerts.texts.size(), 1u) << "the warning once, for the Vaylo profile";
    EXPECT_NE(alerts.texts[0].find(u"CorvaneVaylo_2.0"), std::u16string::npos);
    ASSERT_EQ(messages.received.size(), 3u);
    EXPECT_EQ(messages.received[1].profileName, CString(u"Web"));
    EXPECT_EQ(sdkFolders, (std::vector<CString>{CString()})) << "once, for the built-in Vaylo target";
}

// A numbered player is named by its version alone and is always there: a
// profile aimed at one keeps it. A version outside them, or not a number,
// with no target is a lost target and moves.
TEST(PlayerTargetUpdateTest, ANumberedPlayerByItsVersionAloneStays)
{
    const struct {
        const char16_t* version;
        bool stays;
    } cases[] = {{u"5", true}, {u"9", true}, {u"4", false}, {u"10", false}, {u"9x", false}, {u"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.version).ToUtf8());
        PlayerManager manager;
        InstallPlayers(manager);
        Messages messages;
        HeldDocument doc = MakeHeldDocument();
        doc->DeleteAllProfiles();
        doc->AddProfile(CString(u"Web"));
        doc->SetExportSettings(0, CString(u"Vector::External Player"), CString());
        doc->SetExportSettings(0, CString(u"Vector::Version"), CString(c.version));
        doc->SetExportSettings(0, CString(u"Vector::ActionScriptVersion"), CString(u"2"));
        manager.UpdatePlayerTargetIfNecessary(doc.get());
        if (c.stays) {
            EXPECT_TRUE(Value(*doc, 0, u"Vector::External Player").IsEmpty());
            EXPECT_EQ(Value(*doc, 0, u"Vector::Version"), CString(c.version));
            EXPECT_EQ(Value(*doc, 0, u"Vector::ActionScriptVersion"), CString(u"2"));
            EXPECT_TRUE(messages.received.empty());
        } else {
            EXPECT_EQ(Value(*doc, 0, u"Vector::External Player"), CString(u"KestoPlayer13"));
            EXPECT_EQ(Value(*doc, 0, u"Vector::Version"), CString(u"13"));
            EXPECT_EQ(messages.received.size(), 1u);
        }
    }
}

} // namespace
