// The Vaylo SDK manager: the SDK list file and its built-in SDKs, adding,
// removing and saving SDKs, the missing-SDK warning, the player target file
// of an added SDK, the SDK description file, the version query and what an
// application of the SDKs registers and records.
#include "Publish/VayloSdkManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Utility/MasterHandlers.h"

namespace {

namespace fs = std::filesystem;
using tarvel::VayloSdkManager;

class Alerts : public kestoprocore::alerts::AlertHandler {
public:
    Alerts() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~Alerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::string> texts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        return 0;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A manager of a scratch install folder and user configuration folder,
// with the built-in SDK 3.6.
struct Sdks {
    explicit Sdks(const char* name)
        : root(fs::temp_directory_path() / ("kesto-sdks-" + std::string(name) + "-" + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root / "install");
        fs::create_directories(root / "config");
        manager = std::make_unique<VayloSdkManager>(Text(root / "install"), Text(root / "config"));
        manager->AddToBuiltinSdkList(CString(u"3.6"));
    }
    ~Sdks()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    static CString Text(const fs::path& path) { return CString::FromUtf8(path.string()); }
    fs::path List() const { return root / "config" / "VayloSDK" / "VayloSdkList.xml"; }
    std::string Builtin() const { return (root / "install" / "Vaylo3.6").string(); }
    // A folder that exists, for an added SDK.
    CString Folder(const std::string& name) const
    {
        fs::create_directories(root / "sdks" / name);
        return Text(root / "sdks" / name);
    }
    // A folder that does not exist.
    CString Root(const std::string& name) const { return Text(root / name); }
    std::vector<std::string> Versions() const
    {
        std::vector<std::string> out;
        for (const auto& record : manager->GetRecords())
            out.push_back(record->version.ToUtf8());
        return out;
    }

    fs::path root;
    std::unique_ptr<VayloSdkManager> manager;
};

std::string ListFile(const std::vector<std::pair<std::string, std::string>>& sdks)
{
    std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Vaylo_SDKs>\n";
    for (const auto& [version, path] : sdks)
        text += "\t<sdk version=\"" + version + "\" path=\"" + path + "\"/>\n";
    return text + "</Vaylo_SDKs>\n";
}

} // namespace

TEST(VayloSdkManager, AFirstStartWritesTheListWithTheBuiltInSdk)
{
    Sdks s("first");
    EXPECT_TRUE(s.manager->LoadSdkList());
    EXPECT_TRUE(s.manager->IsSdkListLoaded());
    EXPECT_EQ(Read(s.List()), ListFile({{"3.6", s.Builtin()}}));
    ASSERT_EQ(s.manager->GetRecords().size(), 1u);
    EXPECT_TRUE(s.manager->GetRecords()[0]->builtIn);
    EXPECT_EQ(s.manager->GetBuiltinFolderName(), CString(u"Vaylo3.6"));
    // An independent reader takes the file.
    EXPECT_EQ(std::system(("xmllint --noout '" + s.List().string() + "'").c_str()), 0);
}

TEST(VayloSdkManager, TheFirstLoadPutsTheBuiltInSdksFirst)
{
    {
        // A user SDK in the first record is overwritten; a later record of
        // the built-in version goes.
        Sdks s("builtin-first");
        Write(s.List(), ListFile({{"3.7", "/SDKs/V37"}, {"3.8", "/SDKs/V38"}, {"3.6", "/old/Vaylo3.6"}}));
        EXPECT_TRUE(s.manager->LoadSdkList());
        EXPECT_EQ(s.Versions(), (std::vector<std::string>{"3.6", "3.8"}));
        EXPECT_EQ(Read(s.List()), ListFile({{"3.6", s.Builtin()}, {"3.8", "/SDKs/V38"}}));
        // A later load re-reads the file and checks nothing.
        Write(s.List(), ListFile({{"3.9", "/SDKs/V39"}}));
        EXPECT_TRUE(s.manager->LoadSdkList());
        EXPECT_EQ(s.Versions(), (std::vector<std::string>{"3.9"}));
    }
    for (const char* list : {"", "\xEF\xBB\xBF<Vaylo_SDKs>", "<Vaylo_SDKs><other/></Vaylo_SDKs>"}) {
        // Fewer records than built-in versions (emptied or broken early):
        // the built-in SDKs alone.
        Sdks s("builtin-few");
        s.manager->AddToBuiltinSdkList(CString(u"4.0"));
        Write(s.List(), list);
        EXPECT_TRUE(s.manager->LoadSdkList());
        EXPECT_EQ(s.Versions(), (std::vector<std::string>{"3.6", "4.0"}));
        EXPECT_EQ(s.manager->GetBuiltinFolderName(), CString(u"Vaylo4.0"));
    }
}

TEST(VayloSdkManager, AddingRefusesAnEqualVersionAndSavingNeedsEveryAddedFolder)
{
    Sdks s("add");
    Alerts alerts;
    ASSERT_TRUE(s.manager->LoadSdkList());
    EXPECT_TRUE(s.manager->AddOneSdk(CString(u"3.7a"), s.Folder("a")));
    EXPECT_FALSE(s.manager->AddOneSdk(CString(u"3.7a"), s.Folder("b")));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("has already been added"), std::string::npos);
    EXPECT_TRUE(s.manager->AddOneSdk(CString(u"3.7A"), s.Folder("c"))) << "letter case counts";
    EXPECT_TRUE(s.manager->AddOneSdk(CString(u"3.8"), s.Root("gone")));
    const std::string before = Read(s.List());
    EXPECT_FALSE(s.manager->SaveVayloSdks());
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_NE(alerts.texts[1].find("gone\" does not exist"), std::string::npos) << alerts.texts[1];
    EXPECT_EQ(Read(s.List()), before) << "nothing written";
    EXPECT_TRUE(s.manager->RemoveOneSdk(CString(u"3.8")));
    EXPECT_FALSE(s.manager->RemoveOneSdk(CString(u"3.8")));
    EXPECT_TRUE(s.manager->SaveVayloSdks());
    EXPECT_EQ(s.Versions(), (std::vector<std::string>{"3.6", "3.7a", "3.7A"}));
}

TEST(VayloSdkManager, APathWithReservedCharactersSurvivesSaveAndLoad)
{
    Sdks s("reserved");
    ASSERT_TRUE(s.manager->LoadSdkList());
    const CString folder = s.Folder("a&b \"q\" <c>");
    ASSERT_TRUE(s.manager->AddOneSdk(CString(u"3.7"), folder));
    ASSERT_TRUE(s.manager->SaveVayloSdks());
    EXPECT_EQ(std::system(("xmllint --noout '" + s.List().string() + "'").c_str()), 0);
    ASSERT_TRUE(s.manager->LoadSdkList());
    ASSERT_EQ(s.manager->GetRecords().size(), 2u);
    EXPECT_EQ(s.manager->GetRecords()[1]->path, folder);
}

TEST(VayloSdkManager, RemovingDeletesOnlyTheSdksOwnTargetFolder)
{
    Sdks s("remove");
    ASSERT_TRUE(s.manager->LoadSdkList());
    const fs::path targets = s.root / "config" / "VayloSDK";
    fs::create_directories(targets / "3.7" / "inside");
    fs::create_directories(s.root / "config" / "keep");
    for (const char16_t* version : {u"3.7", u"..", u"../keep", u"."})
        ASSERT_TRUE(s.manager->AddOneSdk(CString(version), s.Folder("x")));
    EXPECT_TRUE(s.manager->RemoveOneSdk(CString(u"..")));
    EXPECT_TRUE(s.manager->RemoveOneSdk(CString(u"../keep")));
    EXPECT_TRUE(s.manager->RemoveOneSdk(CString(u".")));
    EXPECT_TRUE(fs::exists(targets / "VayloSdkList.xml"));
    EXPECT_TRUE(fs::exists(s.root / "config" / "keep")) << "a version never climbs out";
    EXPECT_TRUE(fs::exists(targets / "3.7"));
    EXPECT_TRUE(s.manager->RemoveOneSdk(CString(u"3.7")));
    EXPECT_FALSE(fs::exists(targets / "3.7"));
}

namespace {

// An SDK folder with a description file.
void MakeSdk(const CString& folder, const std::string& swfForOwnNamespace = "20")
{
    Write(fs::path(folder.ToUtf8()) / "vaylosdk.xml",
          "<?xml version=\"1.0\"?>\n<vayloSdk xmlns=\"http://ns.corvane.com/vaylo/sdk/3.7\">"
          "<applicationNamespaces>"
          "<versionMap><descriptorNamespace>http://ns.corvane.com/vaylo/application/3.6</descriptorNamespace>"
          "<swfVersion>19</swfVersion></versionMap>"
          "<versionMap><descriptorNamespace>http://ns.corvane.com/vaylo/application/3.7</descriptorNamespace>"
          "<swfVersion>" + swfForOwnNamespace + "</swfVersion></versionMap>"
          "</applicationNamespaces></vayloSdk>");
}

// The player manager's side: the registered files, the removals.
struct FakeTargets {
    FakeTargets()
    {
        VayloSdkManager::PlayerTargets targets;
        targets.list = [this] { return list; };
        targets.removeExtensionTargets = [this] {
            ++removals;
            std::erase_if(list, [](const VayloSdkManager::PlayerTarget& t) { return t.extensionTarget; });
        };
        targets.registerFile = [this](const CString& path) {
            registered.push_back(path.ToUtf8());
            const std::string name = fs::path(path.ToUtf8()).filename().string();
            const std::string version = fs::path(path.ToUtf8()).parent_path().filename().string();
            const std::string prefix =
                name == "Vaylo_Desktop.xml" ? "CorvaneVaylo_" : name == "Vaylo_iOS.xml" ? "YKX_" : "android_";
            list.push_back({CString::FromUtf8(prefix + version), true, CString::FromUtf8(version)});
        };
        previous = VayloSdkManager::SetPlayerTargets(targets);
        VayloSdkManager::DocumentAccess access;
        access.playerTarget = [this](CSketchDoc*) { return documentTarget; };
        access.setPlayerTarget = [this](CSketchDoc*, const CString& id) { documentTarget = id; };
        access.setSdkPath = [this](CSketchDoc*, const CString& folder) { sdkPaths.push_back(folder.ToUtf8()); };
        previousAccess = VayloSdkManager::SetDocumentAccess(access);
        VayloSdkManager::SetVersionLauncher([this](const std::string& program, const std::vector<std::string>& args) {
            queries.push_back(program + " " + args[0] + " " + args[1] + " " + args[2]);
            return answer;
        });
    }
    ~FakeTargets()
    {
        VayloSdkManager::SetPlayerTargets(previous);
        VayloSdkManager::SetDocumentAccess(previousAccess);
        VayloSdkManager::SetVersionLauncher(nullptr);
    }
    std::vector<VayloSdkManager::PlayerTarget> list{{CString(u"CorvaneVaylo_3.6"), false, CString()}};
    std::vector<std::string> registered, queries, sdkPaths;
    int removals = 0;
    std::string answer = "3.7.0.1530\n";
    CString documentTarget;
    VayloSdkManager::PlayerTargets previous;
    VayloSdkManager::DocumentAccess previousAccess;
};

const std::string kDesktopTarget =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<players>\n"
    "\t<player id=\"CorvaneVaylo_3.7.0.1530\" version=\"20\" asversion=\"3\" minasversion=\"3\">\n"
    "\t\t<name>Vaylo 3.7.0.1530 for Desktop</name>\n"
    "\t\t<publishobject2 id=\"KSVayloDesktopExt\" version=\"3.7\" intversion=\"3.7.0.1530\"></publishobject2>\n"
    "\t\t<path extTarget=\"true\"/>\n"
    "\t\t<path menuSortCategory=\"20\"/>\n"
    "\t\t<path platform=\"WIN\">KSVayloDesktopExt.dll</path>\n"
    "\t\t<path platform=\"MAC\">KSVayloDesktopExt.bundle</path>\n"
    "\t\t<path platform=\"LINUX\">KSVayloDesktopExt.so</path>\n"
    "\t\t<playerDefinitionPath as2=\"$(UserConfig)/Classes/QX9;$(UserConfig)/Classes/QX8;$(UserConfig)/Classes/QX7\" "
    "as3=\"/SDKs/V37&amp;x/frameworks/libs/vaylo/vayloglobal.swc\" />\n"
    "\t\t<feature name=\"multiScreenPublish\" supported=\"false\"/>\n"
    "\t\t<feature name=\"mobileDebug\" supported=\"true\"/>\n"
    "\t\t<feature name=\"halquinPublish\" supported=\"true\"/>\n"
    "\t\t<feature name=\"halquinTestMovie\" supported=\"force\"/>\n"
    "\t\t<feature name=\"halquinDebugMovie\" supported=\"true\"/>\n"
    "\t\t<feature name=\"halquinPackaging\" supported=\"true\"/>\n"
    "\t\t<feature name=\"publish_localPlaybackSecurity\" supported=\"false\"/>\n"
    "\t\t<feature name=\"publish_hardwareAcceleration\" supported=\"true\"/>\n"
    "\t\t<feature name=\"useDefineFont4ForDeviceText\" supported=\"true\"/>\n"
    "\t\t<feature name=\"useDefineFont4ForEmbeddedFonts\" supported=\"true\"/>\n"
    "\t\t<feature name=\"veldspar\" supported=\"true\"/>\n"
    "\t\t<feature name=\"document class\" supported=\"true\"/>\n"
    "\t\t<encodingPresets>\n"
    "\t\t\t<preset uuid=\"0c95a8ba-8b71-44d5-b269-8fd1cf89a6ed\"  name=\"F4V - Same As Source (Kesto 9.2 and Higher)\" "
    "ext=\"f4v\" default=\"true\"/>\n"
    "\t\t</encodingPresets>\n"
    "\t</player>\n"
    "</players>";

} // namespace

TEST(VayloSdkManager, TheTargetFileOfAnAddedSdk)
{
    Sdks s("target-file");
    tarvel::VayloSdkInfoXMLHandler::SdkInfo info;
    info.fullVersion = u"3.7.0.1530";
    info.shortVersion = u"3.7";
    info.swfVersion = u"20";
    const VayloSdkManager::VayloSdkRecord record{CString(u"3.7.0.1530"), CString(u"/SDKs/V37&x"), false};
    const fs::path file = s.root / "Vaylo_Desktop.xml";
    Write(file, std::string(5000, 'x'));
    s.manager->CreateTargetXmlFile(Sdks::Text(s.root), record, info, CString(u"Desktop"));
    EXPECT_EQ(Read(file), kDesktopTarget) << "a longer file is replaced whole";
    s.manager->CreateTargetXmlFile(Sdks::Text(s.root), record, info, CString(u"Desktop"));
    EXPECT_EQ(Read(file), kDesktopTarget) << "the same bytes twice";
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);

    struct Case {
        const char16_t* platform;
        const char* id;
        const char* plugin;
    };
    for (const Case& c : {Case{u"iOS", "YKX_3.7.0.1530", "KSVayloDesktopExt"},
                          Case{u"Android", "android_3.7.0.1530", "KSVayloAndroidExt"}}) {
        s.manager->CreateTargetXmlFile(Sdks::Text(s.root), record, info, CString(c.platform));
        const std::string text = Read(s.root / ("Vaylo_" + CString(c.platform).ToUtf8() + ".xml"));
        EXPECT_NE(text.find(std::string("<player id=\"") + c.id + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("<publishobject2 id=\"") + c.plugin + "\""), std::string::npos);
        EXPECT_NE(text.find(std::string(c.plugin) + ".bundle</path>"), std::string::npos);
    }
    // No reported version: the prefix alone and two blanks in the name.
    s.manager->CreateTargetXmlFile(Sdks::Text(s.root), record, {}, CString(u"Desktop"));
    const std::string empty = Read(file);
    EXPECT_NE(empty.find("<player id=\"CorvaneVaylo_\" version=\"\""), std::string::npos);
    EXPECT_NE(empty.find("<name>Vaylo  for Desktop</name>"), std::string::npos);
}

TEST(VayloSdkManager, TheVersionAnswerGivesTheFullAndTheShortVersion)
{
    struct Case {
        const char16_t* answer;
        const char* full;
        const char* brief;
    };
    for (const Case& c : {Case{u"3.7.0.1530\n", "3.7.0.1530", "3.7"}, Case{u"4.0\n", "4.0", "4"},
                          Case{u"40\n", "40", "40"}, Case{u"3.7.1", "3.7.", "3.7"}, Case{u"", "", ""}}) {
        CString full, brief;
        VayloSdkManager::SplitVersionAnswer(CString(c.answer), full, brief);
        EXPECT_EQ(full.ToUtf8(), c.full) << CString(c.answer).ToUtf8();
        EXPECT_EQ(brief.ToUtf8(), c.brief) << CString(c.answer).ToUtf8();
    }
}

TEST(VayloSdkManager, TheDescriptionFileGivesTheSwfVersionOfTheSdksOwnNamespace)
{
    struct Case {
        const char* xml;
        const char* swf;
    };
    const Case cases[] = {
        {"<vayloSdk xmlns=\"http://x/sdk/3.7\"><applicationNamespaces><versionMap>"
         "<descriptorNamespace>http://x/app/3.7</descriptorNamespace><swfVersion>20</swfVersion></versionMap>"
         "<versionMap><descriptorNamespace>http://x/app/3.8</descriptorNamespace><swfVersion>21</swfVersion>"
         "</versionMap></applicationNamespaces></vayloSdk>",
         "20"},
        {"<v:vayloSdk xmlns:v=\"http://x/sdk/4.0\"><v:applicationNamespaces><v:versionMap>"
         "<v:descriptorNamespace>http://x/app/4.0</v:descriptorNamespace><v:swfVersion>23</v:swfVersion>"
         "</v:versionMap></v:applicationNamespaces></v:vayloSdk>",
         "23"},
        // No matching map, and a map outside the namespaces list.
        {"<vayloSdk xmlns=\"http://x/sdk/3.7\"><versionMap><descriptorNamespace>http://x/app/3.7"
         "</descriptorNamespace><swfVersion>20</swfVersion></versionMap></vayloSdk>",
         ""},
        {"<vayloSdk xmlns=\"http://x/sdk/3.7\"><applicationNamespaces><versionMap>"
         "<descriptorNamespace>http://x/app/3.6</descriptorNamespace><swfVersion>19</swfVersion></versionMap>"
         "</applicationNamespaces></vayloSdk>",
         ""},
    };
    for (const Case& c : cases) {
        tarvel::VayloSdkInfoXMLHandler handler;
        ASSERT_TRUE(xmlparser::ParseXMLBuffer(c.xml, std::strlen(c.xml), handler));
        EXPECT_EQ(handler.GetSdkInfo().swfVersion.ToUtf8(), c.swf) << c.xml;
        EXPECT_EQ(handler.GetSdkInfo().scriptVersion, CString(u"3"));
    }
}

TEST(VayloSdkManager, ApplyingMakesOneSetOfTargetsPerAddedSdkAndNotesTheMissingOnes)
{
    Sdks s("apply");
    FakeTargets targets;
    ASSERT_TRUE(s.manager->LoadSdkList());
    const CString present = s.Folder("V37");
    MakeSdk(present);
    ASSERT_TRUE(s.manager->AddOneSdk(CString(u"3.7.0.1530"), present));
    ASSERT_TRUE(s.manager->AddOneSdk(CString(u"3.5"), s.Root("gone-a")));
    ASSERT_TRUE(s.manager->AddOneSdk(CString(u"3.8"), s.Folder("undescribed")));
    ASSERT_TRUE(s.manager->AddOneSdk(CString(u"3.9"), s.Root("gone-b")));
    s.manager->ApplyNewSdks(nullptr);
    s.manager->ApplyNewSdks(nullptr);
    EXPECT_EQ(targets.removals, 2);
    EXPECT_EQ(targets.list.size(), 4u) << "the built-in target and one set of three";
    const std::string folder = (s.root / "config" / "VayloSDK" / "3.7.0.1530").string();
    EXPECT_EQ(std::vector<std::string>(targets.registered.end() - 3, targets.registered.end()),
              (std::vector<std::string>{folder + "/Vaylo_Android.xml", folder + "/Vaylo_Desktop.xml",
                                        folder + "/Vaylo_iOS.xml"}));
    EXPECT_EQ(targets.queries.front(),
              "/usr/lib/jvm/default-java/bin/java -jar " + present.ToUtf8() + "/lib/vdt.jar -version");
    EXPECT_NE(Read(fs::path(folder) / "Vaylo_Desktop.xml").find("\t<player id=\"CorvaneVaylo_3.7.0.1530\" version=\"20\""),
              std::string::npos);
    EXPECT_EQ(s.manager->GetMissingSdks(), (std::vector<int>{2, 4, 2, 4}));

    // The missing ones are warned about once each and go; the one between
    // them stays.
    Alerts alerts;
    s.manager->ShowVayloSdkMissingWarning();
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_NE(alerts.texts[0].find("version 3.5 is missing"), std::string::npos) << alerts.texts[0];
    EXPECT_NE(alerts.texts[1].find("version 3.9 is missing"), std::string::npos) << alerts.texts[1];
    EXPECT_EQ(s.Versions(), (std::vector<std::string>{"3.6", "3.7.0.1530", "3.8"}));
    EXPECT_TRUE(s.manager->GetMissingSdks().empty());
    EXPECT_NE(Read(s.List()).find("version=\"3.8\""), std::string::npos) << "saved";
}

TEST(VayloSdkManager, ApplyingMovesADocumentOffAGoneTargetAndRecordsItsSdkFolder)
{
    Sdks s("apply-doc");
    FakeTargets targets;
    ASSERT_TRUE(s.manager->LoadSdkList());
    const CString present = s.Folder("V37");
    MakeSdk(present);
    ASSERT_TRUE(s.manager->AddOneSdk(CString(u"3.7.0.1530"), present));
    // The document is only handed to the fake access.
    CSketchDoc* doc = reinterpret_cast<CSketchDoc*>(&targets);
    targets.documentTarget = u"CorvaneVaylo_9.9";
    s.manager->ApplyNewSdks(doc);
    EXPECT_EQ(targets.documentTarget, CString(u"CorvaneVaylo_3.7.0.1530")) << "the last of the family";
    EXPECT_EQ(targets.sdkPaths, (std::vector<std::string>{present.ToUtf8()}));
    // A built-in target has no SDK folder; a single-digit version looks for
    // its numbered player's family.
    targets.documentTarget = u"CorvaneVaylo_3.6";
    s.manager->ApplyNewSdks(doc);
    EXPECT_EQ(targets.sdkPaths.back(), "");
    EXPECT_FALSE(s.manager->AddSdkPathToDocument(doc, CString(u"nothing")));
}

TEST(VayloSdkManager, TheVersionQueryRunsWithoutAShellAndIsStoppedWhenItHangs)
{
    bool timedOut = true;
    EXPECT_EQ(tarvel::RunForOutput("/bin/echo", {"3.7.0.1530"}, std::chrono::seconds(10), &timedOut), "3.7.0.1530\n");
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(tarvel::RunForOutput("/bin/echo", {"a;b $(c)"}, std::chrono::seconds(10)), "a;b $(c)\n")
        << "the argument is no command text";
    const char* own = std::getenv("LC_CTYPE");
    const std::string kept = own ? own : "";
    setenv("LC_CTYPE", "C", 1);
    const std::string env = tarvel::RunForOutput("/usr/bin/env", {}, std::chrono::seconds(10));
    EXPECT_NE(env.find("LC_CTYPE=UTF-8\n"), std::string::npos);
    EXPECT_EQ(env.find("LC_CTYPE=C\n"), std::string::npos);
    EXPECT_LE(env.size(), 1024u);
    EXPECT_STREQ(std::getenv("LC_CTYPE"), "C") << "ours is untouched";
    if (own)
        setenv("LC_CTYPE", kept.c_str(), 1);
    else
        unsetenv("LC_CTYPE");
    EXPECT_EQ(tarvel::RunForOutput("/bin/sleep", {"20"}, std::chrono::milliseconds(300), &timedOut), "");
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(tarvel::RunForOutput("/nonexistent/java", {}, std::chrono::seconds(1)), "");
}
