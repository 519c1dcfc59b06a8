// The targets of added Vaylo SDKs in the real player manager: the target
// files the SDK manager writes are read back as extension targets, two
// applications leave one set, and a document records the SDK folder of its
// target.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Publish/VayloSdkManager.h"
#include "TestMovie/PlayerManager.h"

namespace {

namespace fs = std::filesystem;

int ExtensionTargets(PlayerManager& players)
{
    int count = 0;
    for (PlayerLibrary* library : players.GetPlayerLibraries())
        count += library->m_extTarget ? 1 : 0;
    return count;
}

} // namespace

TEST(VayloSdkTargets, TwoApplicationsLeaveOneSetOfReadableTargets)
{
    const fs::path root = fs::temp_directory_path() / ("kesto-sdk-targets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "config");
    fs::create_directories(root / "sdk");
    std::ofstream(root / "sdk" / "vaylosdk.xml")
        << "<vayloSdk xmlns=\"http://x/sdk/3.7\"><applicationNamespaces><versionMap><descriptorNamespace>"
           "http://x/app/3.7</descriptorNamespace><swfVersion>20</swfVersion></versionMap></applicationNamespaces>"
           "</vayloSdk>";
    PlayerManager players;
    auto previous = tarvel::VayloSdkManager::SetPlayerTargets(players.SdkTargets());
    tarvel::VayloSdkManager::SetVersionLauncher(
        [](const std::string&, const std::vector<std::string>&) { return std::string("3.7.0.1530\n"); });
    tarvel::VayloSdkManager sdks(CString::FromUtf8((root / "install").string()),
                                 CString::FromUtf8((root / "config").string()));
    sdks.AddToBuiltinSdkList(CString(u"3.6"));
    ASSERT_TRUE(sdks.LoadSdkList());
    const CString folder = CString::FromUtf8((root / "sdk").string());
    ASSERT_TRUE(sdks.AddOneSdk(CString(u"3.7.0.1530"), folder));
    sdks.ApplyNewSdks(nullptr);
    sdks.ApplyNewSdks(nullptr);
    EXPECT_EQ(ExtensionTargets(players), 3);
    PlayerLibrary* desktop = players.GetPlayerLibraryByID(CString(u"CorvaneVaylo_3.7.0.1530"));
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->GetVersion(), 20);
    EXPECT_EQ(desktop->m_publishObject2ID, CString(u"KSVayloDesktopExt"));
    EXPECT_EQ(desktop->m_publishObject2Version, CString(u"3.7"));
    EXPECT_EQ(desktop->m_name, CString(u"Vaylo 3.7.0.1530 for Desktop"));
    EXPECT_TRUE(players.GetPlayerLibraryByID(CString(u"YKX_3.7.0.1530")));
    EXPECT_TRUE(players.GetPlayerLibraryByID(CString(u"android_3.7.0.1530")));
    players.RemoveExtensionTargets();
    EXPECT_EQ(ExtensionTargets(players), 0);
    tarvel::VayloSdkManager::SetVersionLauncher(nullptr);
    tarvel::VayloSdkManager::SetPlayerTargets(previous);
    fs::remove_all(root);
}
