#include <string>

#include <gtest/gtest.h>

#include "services/messaging/Connector.h"
#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/Specifier.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Str;
using Specifier = Harrowby::Specifier;

TEST(MessagingSpecifier, PartsAreReadAtTheFirstOfEachSeparator)
{
    struct Case {
        const char* text;
        const char* name;
        const char* instance;
        const char* version;
        const char* locale;
        const char* suffix;
    };
    const Case cases[] = {
        {"myapp_2-3.5-fr_fr#thread", "myapp", "2", "3.5", "fr_fr", "thread"},
        {"myapp-beta-en_us", "myapp", "", "", "beta-en_us", ""},
        {"myapp-1.0", "myapp", "", "1.0", "", ""},
        {"myapp-en_us", "myapp", "", "", "en_us", ""},
        {"myapp-1.0-en_us#ping", "myapp", "", "1.0", "en_us", "ping"},
        {"myapp_3#x", "myapp", "3", "", "", "x"},
        {"myapp#a_b-1", "myapp", "", "", "", "a_b-1"},
        {"MyApp-2.0", "myapp", "", "2.0", "", ""},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const Specifier s(c.text, false);
        EXPECT_EQ(Str(s.appName()), c.name) << c.text;
        EXPECT_EQ(Str(s.instance()), c.instance) << c.text;
        EXPECT_EQ(Str(s.version()), c.version) << c.text;
        EXPECT_EQ(Str(s.locale()), c.locale) << c.text;
        EXPECT_EQ(Str(s.suffix()), c.suffix) << c.text;
    }
}

TEST(MessagingSpecifier, TextsLongerThan255CharactersAreRefused)
{
    EXPECT_EQ(Specifier(std::string(255, 'a').c_str(), false).length(), 255);
    EXPECT_TRUE(Specifier(std::string(256, 'a').c_str(), false).isEmpty());
    EXPECT_TRUE(Specifier(nullptr, true).isEmpty());
    EXPECT_FALSE(Specifier(nullptr, true).isRunning());
    EXPECT_FALSE(Specifier(nullptr, true).isInstalled());
}

TEST(MessagingSpecifier, SettingAPartRebuildsTheText)
{
    Specifier a("myapp_3-1.0", false);
    a.setInstance(SoString());
    EXPECT_EQ(Str(a), "myapp-1.0");
    Specifier b("myapp-1.0#ping", false);
    b.setSuffix(SoString("thread"));
    EXPECT_EQ(Str(b), "myapp-1.0#thread");
    EXPECT_EQ(Str(HarrowbyThread::createThreadSpecifier(SoString("myapp_2-3.5-fr_fr#ping"))),
              "myapp_2-3.5-fr_fr#thread");
    EXPECT_EQ(Str(HarrowbyUtils::getLaunchMsgQueueName(SoString("myapp_2-3.5-fr_fr#thread"))),
              "myapp-3.5-fr_fr#launchparams");
}

TEST(MessagingSpecifier, WithoutARegistryCompletionOnlyLowerCases)
{
    Specifier s("OtherApp_2#X", true);
    EXPECT_EQ(Str(s), "otherapp_2#x");
    EXPECT_FALSE(s.setVersion(SoString("7.0")));
    EXPECT_EQ(Str(s), "otherapp_2#x");
}

TEST(MessagingSpecifier, CompletionFindsTheRunningApplicationsOwnRecord)
{
    messaging_test::ShortRuntimeDir dir;
    ASSERT_TRUE(Harrowby::InitTerm::init(SoString("coreapp-1.0"), true));
    ASSERT_TRUE(HarrowbyConnector::get()->registerOwnApplication());
    struct Case {
        const char* text;
        const char* completed;
    };
    const Case cases[] = {
        {"CoreApp", "coreapp-1.0"},
        {"coreapp_2#x", "coreapp_2-1.0#x"},
        {"coreapp-1", "coreapp-1.0"},
        {"coreapp-1.0-fr_fr", "coreapp-1.0-fr_fr"},
        {"other", "other"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(Specifier(c.text, true)), c.completed) << c.text;
    // The application itself runs and is installed, without a message.
    EXPECT_TRUE(Specifier("coreapp-1.0", true).isRunning());
    EXPECT_TRUE(Specifier("coreapp-1.0", true).isInstalled());
    EXPECT_FALSE(Specifier("other-1.0", true).isInstalled());
    Specifier versioned("coreapp", false);
    EXPECT_TRUE(versioned.setVersion(SoString("-4")));
    EXPECT_EQ(Str(versioned), "coreapp-1.0");
    Harrowby::InitTerm::term();
}
