// The extension manager's launcher against programs of the test's own: an
// application folder registered under the extension manager's specifier,
// and an installer service, both small scripts that write down how they
// were started.
#include "ExtensionInstaller/ExtensionInstaller.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "services/messaging/ConnectorAppInfo.h"
#include "services/messaging/Harrowby.h"
#include "services/messaging/PCDConnector.h"

namespace fs = std::filesystem;
using QvObjects::SoString;

TEST(ExtensionInstallerVersion, DottedPartsCompareInOrderAndAnInvalidTextIsTheEmptyVersion)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"7.0", "7.0.1", true},  {"7.1", "7.0.9", false}, {"6.9", "7.0", true},  {"7.0", "7.0", false},
        {"0.9", "", false},      {"", "0.9", false},      {"7.", "7.0", false},  {"7", "7.0.0.1", true},
        {"1.2.3.4.5", "1.2.3.4", false}, {"1.2.3.4", "1.2.3.5", true}, {"10.0", "9.9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVersionNumber(c.a) < CVersionNumber(c.b), c.less) << c.a << " < " << c.b;
    const CVersionNumber five("1.2.3.4.5");
    EXPECT_EQ(five.build, 4);
    const CVersionNumber point("7.");
    EXPECT_EQ(point.major, 7);
    EXPECT_EQ(point.minor, 0);
}

TEST(ExtensionInstallerVersion, ParametersAreSplitIntoWordsAndNothingIsExpanded)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"en_US", {"en_US"}},
        {"   ", {}},
        {"", {}},
        {"a 'b c' \"d\\\"e\"", {"a", "b c", "d\"e"}},
        {"'open", {}},
        {"$(touch x) `y` $HOME ; z", {"$(touch", "x)", "`y`", "$HOME", ";", "z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppUtility::SplitParameters(c.text), c.words) << c.text;
}

namespace {

// A program of the test's own that writes its arguments, one to a line, to
// "<itself>.args" when it has read what it was given.
void WriteRecordingProgram(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n"
                           ": > \"$0.part\"\n"
                           "for a in \"$@\"; do\n"
                           "  printf '%s\\n' \"$a\" >> \"$0.part\"\n"
                           "  case \"$a\" in --inputXmlPath=*)\n"
                           "    f=\"${a#--inputXmlPath=}\"; cp \"$f\" \"$0.xml\"; stat -c %a \"$f\" > \"$0.mode\";;\n"
                           "  esac\n"
                           "done\n"
                           "mv \"$0.part\" \"$0.args\"\n"
                           "sleep 0.2\n";
    fs::permissions(path, fs::perms::owner_all);
}

std::optional<std::string> WaitForFile(const fs::path& path)
{
    for (int i = 0; i < 500; ++i) {
        if (fs::exists(path)) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

class ExtensionInstallerLaunch : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        m_folder = fs::path(root ? root : fs::temp_directory_path().string()) / "installer";
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // The messaging endpoints' folder is short (socket paths are).
        char templ[] = "/tmp/kvl.XXXXXX";
        if (mkdtemp(templ))
            m_runtime = templ;
        m_savedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        m_savedTemporary = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        fs::create_directories(m_folder / "tmp");
        setenv("TMPDIR", (m_folder / "tmp").c_str(), 1);
        m_savedSettings = veyra::GetSettings();
        veyra::GetSettings().servicePath = (m_folder / "service" / "Veyra").string();
    }
    void TearDown() override
    {
        QvObjects::Harrowby::InitTerm::term();
        veyra::GetSettings() = m_savedSettings;
        setenv("XDG_RUNTIME_DIR", m_savedRuntime.c_str(), 1);
        if (m_savedTemporary.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_savedTemporary.c_str(), 1);
        std::error_code error;
        fs::remove_all(m_runtime, error);
    }
    // Registers `path` as the extension manager (none: nothing registered)
    // and starts this program's messaging.
    void Start(const std::optional<fs::path>& path)
    {
        const fs::path registry = fs::path(std::getenv("XDG_DATA_HOME")) / "KestoPro" / "Harrowby";
        fs::remove_all(registry);
        if (path) {
            QvObjects::PCDConnector connector(SoString("kesto-13.0"), true, QvObjects::PCDConnector::kShared);
            QvObjects::HBConnectorAppInfo record;
            record.specifier.assign("sorvello-7.0");
            record.path.assign(path->c_str());
            ASSERT_TRUE(connector.doRegisterApplication(record));
        }
        ASSERT_TRUE(QvObjects::Harrowby::InitTerm::init(SoString("kesto-13.0"), true));
    }
    // An application folder whose program records how it was started.
    fs::path MakeApplication(const char* version)
    {
        const fs::path app = m_folder / "Sorvello.app";
        WriteRecordingProgram(app / "Sorvello");
        if (version)
            std::ofstream(app / "version") << version << "\n";
        return app;
    }
    fs::path ServiceRecord(const char* what) const { return m_folder / "service" / (std::string("Veyra.") + what); }
    fs::path m_folder;

private:
    std::string m_runtime, m_savedRuntime, m_savedTemporary;
    veyra::Settings m_savedSettings;
};

} // namespace

// The application at the version asked for, or without a version, starts
// with the locale as its argument; an older one brings the installer
// service to update it.
TEST_F(ExtensionInstallerLaunch, TheManagerStartsWithTheLocaleOrTheServiceUpdatesAnOlderOne)
{
    WriteRecordingProgram(m_folder / "service" / "Veyra");
    struct Case {
        const char* version;
        const char* parameter;
        int result;
        const char* managerArguments;  // null: not started
        const char* serviceArguments;  // null: not started
    };
    const Case cases[] = {
        {"7.0", "en_US", 0, "en_US\n", nullptr},
        {"7.0.1", "ja_JP", 0, "ja_JP\n", nullptr},
        {nullptr, "fr_FR", 0, "fr_FR\n", nullptr},
        {"7.0", "   ", 0, "", nullptr},
        {"6.9", "en_US", 1, nullptr, "--appletID=SorvelloUpdate\n--appletVersion=1.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "no version");
        fs::remove_all(m_folder / "Sorvello.app");
        for (const char* record : {"args", "xml", "mode"})
            fs::remove(ServiceRecord(record));
        Start(MakeApplication(c.version));
        EXPECT_EQ(LaunchExtensionManager("kesto-13.0", "7.0", c.parameter), c.result);
        if (c.managerArguments)
            EXPECT_EQ(WaitForFile(m_folder / "Sorvello.app" / "Sorvello.args"), std::string(c.managerArguments));
        if (c.serviceArguments)
            EXPECT_EQ(WaitForFile(ServiceRecord("args")), std::string(c.serviceArguments));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(fs::exists(m_folder / "Sorvello.app" / "Sorvello.args"), c.managerArguments != nullptr);
        EXPECT_EQ(fs::exists(ServiceRecord("args")), c.serviceArguments != nullptr);
        QvObjects::Harrowby::InitTerm::term();
    }
    // A minimum version is needed.
    Start(MakeApplication("7.0"));
    EXPECT_EQ(LaunchApp("kesto-13.0", nullptr, "en_US", "sorvello-7.0", "KSVL", nullptr), -1);
}

// Without the application (not registered, or registered where it is no
// more) the installer service installs it from a product-information file
// of the user's alone, which goes once the service ends; without the
// service either the caller is told that nothing was found.
TEST_F(ExtensionInstallerLaunch, AMissingManagerIsInstalledThroughAPrivateFileOrReportedMissing)
{
    struct Case {
        const char* what;
        bool registered;
        bool service;
        int result;
    };
    const Case cases[] = {
        {"not registered", false, true, 1},
        {"registered where it is no more", true, true, 1},
        {"no service either", false, false, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_folder / "service");
        if (c.service)
            WriteRecordingProgram(m_folder / "service" / "Veyra");
        Start(c.registered ? std::optional<fs::path>(m_folder / "Gone.app") : std::nullopt);
        EXPECT_EQ(LaunchExtensionManager("kesto-13.0", "7.0", "en_US"), c.result);
        if (!c.service) {
            EXPECT_TRUE(fs::is_empty(m_folder / "tmp")) << "no file is left for a service that did not start";
            QvObjects::Harrowby::InitTerm::term();
            continue;
        }
        const std::optional<std::string> arguments = WaitForFile(ServiceRecord("args"));
        ASSERT_TRUE(arguments);
        const std::string prefix = "--appletID=SorvelloInstall\n--appletVersion=1.0\n--workflow=LaunchSorvello\n"
                                   "--inputXmlPath=";
        ASSERT_EQ(arguments->rfind(prefix, 0), 0u) << *arguments;
        const fs::path file = arguments->substr(prefix.size(), arguments->size() - prefix.size() - 1);
        // In a folder of its own in the user's temporary folder.
        EXPECT_EQ(file.parent_path().parent_path(), m_folder / "tmp");
        EXPECT_EQ(file.extension(), ".xml");
        EXPECT_EQ(WaitForFile(ServiceRecord("mode")), std::string("600\n"));
        EXPECT_EQ(WaitForFile(ServiceRecord("xml")),
                  std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<productInfo>\n"
                              "<SAPCode>KSVL</SAPCode>\n</productInfo>\n"));
        struct stat folder {};
        ASSERT_EQ(stat(file.parent_path().c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        // Gone, folder and all, once the service ended.
        for (int i = 0; i < 300 && fs::exists(file.parent_path()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(fs::exists(file.parent_path()));
        QvObjects::Harrowby::InitTerm::term();
    }
}
