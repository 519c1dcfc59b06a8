#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/Setup.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Str;

namespace {

struct KeyFolder {
    std::string root;
    std::string folder;
    KeyFolder()
    {
        char templ[] = "/tmp/khbkey.XXXXXX";
        if (mkdtemp(templ))
            root = templ;
        folder = root + "/.corvane";
    }
    ~KeyFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string file() const { return folder + "/md5"; }
    void write(const std::string& text, mode_t mode) const
    {
        mkdir(folder.c_str(), 0700);
        std::ofstream(file()) << text;
        chmod(file().c_str(), mode);
    }
};

bool IsUpperHex(const std::string& s)
{
    return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(MessagingSetup, TheSenderIdNamesTheProcessAndTheLocaleIsLowerCase)
{
    EXPECT_EQ(Str(HarrowbyUtils::getSenderID()), "localhost:mac" + std::to_string(getpid()));
    struct Case {
        const char* lang;
        const char* locale;
    };
    const Case cases[] = {{"en_GB.UTF-8", "en_gb"}, {"de_DE@euro", "de_de"}, {"C", "en_us"}, {"", "en_us"}};
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lang, 1);
        EXPECT_EQ(Str(HarrowbyUtils::getCurrentLocale()), c.locale) << c.lang;
    }
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(MessagingSetup, ANewKeyIsPrivateAndAnEmptyOneIsReplaced)
{
    KeyFolder k;
    std::string error;
    const std::string key = HarrowbyUtils::readOrMakeKey(k.folder, "md5", &error);
    ASSERT_EQ(key.size(), 32u) << error;
    EXPECT_TRUE(IsUpperHex(key));
    EXPECT_EQ(ModeOf(k.folder), 0700u);
    EXPECT_EQ(ModeOf(k.file()), 0600u);
    // Read back unchanged.
    EXPECT_EQ(HarrowbyUtils::readOrMakeKey(k.folder, "md5", nullptr), key);
    // An empty key file is never used: a fresh key takes its place.
    k.write("", 0600);
    const std::string fresh = HarrowbyUtils::readOrMakeKey(k.folder, "md5", nullptr);
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_NE(fresh, key);
    std::ifstream in(k.file());
    std::string stored;
    std::getline(in, stored);
    EXPECT_EQ(stored, fresh);
}

TEST(MessagingSetup, AKeyOpenToOthersIsRefused)
{
    struct Case {
        mode_t folderMode;
        mode_t fileMode;
        const char* content;
    };
    const Case cases[] = {
        {0700, 0644, "0123456789ABCDEF0123456789ABCDEF"},
        {0755, 0600, "0123456789ABCDEF0123456789ABCDEF"},
        {0700, 0600, "not a key"},
    };
    for (const Case& c : cases) {
        KeyFolder k;
        k.write(c.content, c.fileMode);
        chmod(k.folder.c_str(), c.folderMode);
        std::string error;
        EXPECT_EQ(HarrowbyUtils::readOrMakeKey(k.folder, "md5", &error), "") << c.content;
        EXPECT_FALSE(error.empty());
        // The refused file is left as it was.
        EXPECT_EQ(ModeOf(k.file()), c.fileMode);
    }
}

TEST(MessagingSetup, TwoProcessesOfTheUserGiveTheSameDigest)
{
    const SoString text("Target:a\nSender:b\n\nbody");
    const std::string mine = Str(HarrowbyUtils::getMD5(text));
    ASSERT_GE(mine.size(), 20u);
    ASSERT_LE(mine.size(), 40u);
    EXPECT_TRUE(IsUpperHex(mine));
    EXPECT_NE(mine, Str(HarrowbyUtils::getMD5(SoString("Target:a\nSender:b\n\nbodY"))));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        const std::string theirs = Str(HarrowbyUtils::getMD5(text));
        const ssize_t n = write(fds[1], theirs.data(), theirs.size());
        _exit(n == static_cast<ssize_t>(theirs.size()) ? 0 : 1);
    }
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), mine);
    // A different key gives a different digest of the same text.
    EXPECT_NE(Str(HarrowbyUtils::keyedDigest("0123456789ABCDEF0123456789ABCDEF", text)), mine);
    EXPECT_EQ(Str(HarrowbyUtils::keyedDigest("", text)), "");
}

TEST(MessagingSetup, LaunchParametersChooseTheSpecifierOrItsInstance)
{
    struct Case {
        const char* parameters;
        const char* specifier;
    };
    const Case cases[] = {
        {"", "myapp-3.0"},
        {"-specifier otherapp-2.0 -nostartupscreen", "otherapp-2.0"},
        {"-instance 2 -specifier otherapp-2.0", "myapp_2-3.0"},
        {"-nostartupscreen -instance 3", "myapp_3-3.0"},
        {"-specifier", "myapp-3.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(HarrowbySetupThread::specifierFor(SoString("myapp-3.0"), SoString(c.parameters))), c.specifier)
            << c.parameters;
    // An instance too long for a specifier is not taken.
    const std::string longInstance = "-instance " + std::string(300, '7');
    EXPECT_EQ(Str(HarrowbySetupThread::specifierFor(SoString("myapp-3.0"), SoString(longInstance.c_str()))),
              "myapp-3.0");
}

TEST(MessagingSetup, TheSetUpRunsOnceAndAnEmptyNameMakesNoContext)
{
    messaging_test::ShortRuntimeDir dir;
    InterAppStream::InitTerm::init(SoString("setupapp-1.0"));
    EXPECT_FALSE(HarrowbySetupThread::runSetup(SoString("")));
    EXPECT_EQ(HarrowbyContext::peekCurrentContext(), nullptr);
    EXPECT_FALSE(HarrowbySetupThread::runSetup(SoString("setupapp-1.0")));
    HarrowbySetupThread::reset();
    // With nobody holding the marker, no parameters wait.
    SoString parameters("stale");
    EXPECT_TRUE(HarrowbyUtils::getLaunchParameters(SoString("setupapp-1.0"), parameters));
    EXPECT_EQ(Str(parameters), "");
    ASSERT_TRUE(HarrowbySetupThread::startSetupThread(SoString("setupapp-1.0")));
    HarrowbySetupThread::syncWithSetupThread();
    EXPECT_FALSE(HarrowbySetupThread::isSetupThreadRunning());
    ASSERT_NE(HarrowbyContext::getCurrentContext(), nullptr);
    EXPECT_FALSE(HarrowbySetupThread::startSetupThread(SoString("setupapp-1.0")));
    EXPECT_NE(Str(HarrowbyContext::getCurrentContext()->getThread()->getValueForKey(SoString("SETUPTIME"))).find("thread="),
              std::string::npos);
    Harrowby::InitTerm::term();
}

TEST(MessagingSetup, ALaunchedProcessTakesTheParametersWaitingForIt)
{
    messaging_test::ShortRuntimeDir dir;
    InterAppStream::InitTerm::init(SoString("launcher-1.0"));
    // A launcher holds the marker and sends the parameters, line feed and
    // quote included, to the started process by its id.
    InterAppStream marker(SoString("waiter-1.0#haslaunchparams"), true);
    ASSERT_TRUE(marker.isGood());
    const std::string body = "-specifier waiter_2-1.0 -x \");\nquit();";
    std::thread sender([&] {
        const std::string queue = "waiter#" + std::to_string(getpid());
        const std::string text = "Target:" + queue + "\nSender:launcher-1.0\nType:LaunchParams\n"
                                 "Content-Length:" + std::to_string(body.size()) + "\n\n" + body;
        for (int i = 0; i < 200; ++i) {
            if (InterAppStream::get()->send(SoString(queue.c_str()), SoString(text.c_str())))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    SoString parameters;
    EXPECT_TRUE(HarrowbyUtils::getLaunchParameters(SoString("waiter-1.0"), parameters));
    sender.join();
    EXPECT_EQ(Str(parameters), body);
    EXPECT_EQ(Str(HarrowbySetupThread::specifierFor(SoString("waiter-1.0"), parameters)), "waiter_2-1.0");
    InterAppStream::InitTerm::term();
}
