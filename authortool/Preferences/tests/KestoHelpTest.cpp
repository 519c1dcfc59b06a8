/*
 * Tests opening help pages, from the CKestoHelp calls down to the address handed to the browser.
 * CKestoHelp sends a topic to its installed HelpClient and turns the result code into silence or
 * an alert, while DesktopHelpClient turns a topic into a file or web address for a UrlOpener.
 * Fakes at each of these joints record what reaches them. CKestoHelp's client, its editor provider
 * and the alert handler are shared by the whole process, so they must be put back after each test,
 * and a newly set client must be initialised before help can open.
 */
#include "Preferences/tests/UsageEventRecorder.h"
#include "Preferences/KestoHelp.h"

#include "PrefsTestRoot.h"

#include "Utility/Language.h"
#include "Utility/MasterHandlers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using kestoprocore::CKestoHelp;

// Keeps the alert texts instead of opening a dialog, and answers each alert with 1 so the caller
// goes on at once.
class RecordingAlerts : public kestoprocore::alerts::AlertHandler {
public:
    std::vector<std::u16string> texts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        return 1;
    }
};

// Returns fixed result codes and notes its calls. CKestoHelp takes ownership of the client, so the
// notes go to a vector owned by the test, which must outlive the calls made to the client.
class FakeHelpClient : public kestoprocore::HelpClient {
public:
    FakeHelpClient(int init, int display, std::vector<std::string>* topics)
        : m_init(init), m_display(display), m_topics(topics)
    {
    }
    int Initialize(const std::string& product, const std::string& language) override
    {
        // The "init " prefix keeps start-up calls apart from topics in the same list, so their
        // order can be checked too.
        m_topics->push_back("init " + product + " " + language);
        return m_init;
    }
    int DisplayPage(const std::string& topic) override
    {
        m_topics->push_back(topic);
        return m_display;
    }

private:
    int m_init, m_display;
    std::vector<std::string>* m_topics;
};

// Records each address before returning the result, so attempts that are told to fail are counted
// as well.
class FakeOpener : public kestoprocore::UrlOpener {
public:
    bool result = true;
    std::vector<std::string> urls;
    bool OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return result;
    }
};

class KestoHelpTest : public PrefsTestRoot {
protected:
    // Runs the base set-up first, so the folders are in place. The locale is fixed to en_US
    // because page paths and the expected client calls contain it.
    void SetUp() override
    {
        PrefsTestRoot::SetUp();
        m_previous = kestoprocore::alerts::InstallMasterAlertHandler(&m_alerts);
        LangPicker::GetInstance().SetUILocale(CString(u"en_US"));
    }
    // Undoes the set-up in reverse. The handler must go before m_alerts is destroyed, and the
    // client must go because it may point to a vector local to the finished test.
    void TearDown() override
    {
        kestoprocore::alerts::InstallMasterAlertHandler(m_previous);
        CKestoHelp::SetHelpClient(nullptr);
        LangPicker::GetInstance().SetUILocale(CString());
        PrefsTestRoot::TearDown();
    }

    RecordingAlerts m_alerts;
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

// For each result code, checks the return value, the alert, the usage event and the client calls.
// Code 2 has a fixed browser message, 10 a connection message, and 7 stands for a code without its
// own text, so the number itself is shown.
TEST_F(KestoHelpTest, ResultsAndMessages)
{
    struct Case {
        int result;
        bool shown;
        std::u16string message;
    } cases[] = {
        {0, true, u""},
        {2, false, u"Error launching Corvane Help: Unable to launch the default web browser."},
        {7, false, u"Error launching Corvane Help: 7"},
        {10, false,
         u"Unable to display online help. Connect to the internet and try again. For more information, see "
         u"https://help.kestopro.example/offline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        std::vector<std::string> calls;
        // Setting a client makes help uninitialised again, so each round starts from the same
        // state.
        CKestoHelp::SetHelpClient(std::make_unique<FakeHelpClient>(0, c.result, &calls));
        m_alerts.texts.clear();
        kestotest::UsageEventRecorder usage;
        EXPECT_FALSE(CKestoHelp::LaunchHelp(CString(u"topic")));  // not initialised: silent
        EXPECT_TRUE(m_alerts.texts.empty());
        EXPECT_TRUE(usage.Lines().empty());
        CKestoHelp::Initialize();
        // The second call must not reach the client: the list below holds a single "init" entry.
        CKestoHelp::Initialize();
        EXPECT_EQ(CKestoHelp::LaunchHelp(CString(u"panel_timeline")), c.shown);
        // The event is logged once, for the launch after initialisation, whether or not the page
        // could be shown.
        EXPECT_EQ(usage.Lines(), std::vector<std::string>{"Sketch Command||LaunchHelp called"});
        // The early launch with "topic" is absent, so it was stopped before the client.
        EXPECT_EQ(calls, (std::vector<std::string>{"init Kesto_13 en_US", "panel_timeline"}));
        if (c.shown) {
            EXPECT_TRUE(m_alerts.texts.empty());
        } else {
            EXPECT_EQ(m_alerts.texts, std::vector<std::u16string>{c.message});
        }
    }
}

TEST_F(KestoHelpTest, FailedInitialisationLeavesHelpSilent)
{
    std::vector<std::string> calls;
    // A non-zero result from Initialize means failure. The display result 0 would succeed if it
    // were ever asked for.
    CKestoHelp::SetHelpClient(std::make_unique<FakeHelpClient>(1, 0, &calls));
    CKestoHelp::Initialize();
    EXPECT_FALSE(CKestoHelp::bIsInitialized);
    EXPECT_FALSE(CKestoHelp::LaunchHelp(CString(u"x")));
    EXPECT_FALSE(CKestoHelp::LaunchHelpForASSelection());
    EXPECT_TRUE(m_alerts.texts.empty());
}

TEST_F(KestoHelpTest, DesktopClientOpensPagesAndAddressesAsOneArgument)
{
    auto opener = std::make_shared<FakeOpener>();
    kestoprocore::DesktopHelpClient client(opener);
    ASSERT_EQ(client.Initialize("Kesto_13", "en_US"), 0);
    std::string page = m_app + "/en_US/Help/start.html";
    // Creates the language's Help folder, which the stream on the next line needs.
    revozodod::filesupport::File(revozodod::utility::UTF8to16(page)).Parent().Create();
    std::ofstream(page) << "<html></html>";

    EXPECT_EQ(client.DisplayPage("start"), 0);
    ASSERT_EQ(opener->urls.size(), 1u);
    EXPECT_EQ(opener->urls[0].rfind("file://", 0), 0u);
    EXPECT_NE(opener->urls[0].find("/en_US/Help/start.html"), std::string::npos);

    // A web address goes to the opener unchanged, spaces and shell characters included, as one
    // string.
    EXPECT_EQ(client.DisplayPage("https://help.kestopro.example/a b;$(rm -rf x)"), 0);
    EXPECT_EQ(opener->urls.back(), "https://help.kestopro.example/a b;$(rm -rf x)");

    // Topics that name no page: one without a file, ones that climb out or start at the root, one
    // with a semicolon, an empty one and one ending in a slash. Each gives 10, the code that leads
    // to the connection message.
    const char* refused[] = {"missing", "../start", "en_US/../start", "/etc/passwd", "a;b", "", "start/"};
    for (const char* topic : refused) {
        SCOPED_TRACE(topic);
        EXPECT_EQ(client.DisplayPage(topic), 10);
    }
    EXPECT_EQ(client.DisplayPage("https://x.example/\n--help"), 1);
    // Still the two addresses from before, so no refused topic reached the opener.
    EXPECT_EQ(opener->urls.size(), 2u);

    // An opener that fails gives 2, which CKestoHelp reports as being unable to launch the
    // browser.
    opener->result = false;
    EXPECT_EQ(client.DisplayPage("start"), 2);
}

// Help is offered for a script selection only when there are pages to show:
// the desktop client counts the language's installed pages when it starts.
TEST_F(KestoHelpTest, HelpForASelectionNeedsInstalledPages)
{
    auto opener = std::make_shared<FakeOpener>();
    auto client = std::make_unique<kestoprocore::DesktopHelpClient>(opener);
    ASSERT_EQ(client->Initialize("Kesto_13", "en_US"), 0);
    EXPECT_FALSE(client->HasPages()) << "no Help folder";
    const std::string page = m_app + "/en_US/Help/HELPID_AS_STOP.html";
    revozodod::filesupport::File(revozodod::utility::UTF8to16(page)).Parent().Create();
    std::ofstream(m_app + "/en_US/Help/notes.txt") << "not a page";
    ASSERT_EQ(client->Initialize("Kesto_13", "en_US"), 0);
    EXPECT_FALSE(client->HasPages()) << "a folder without pages";
    std::ofstream(page) << "<html></html>";
    // The page now exists, but HasPages still gives the answer from the last Initialize. Pages
    // added later count only after another one.
    EXPECT_FALSE(client->HasPages()) << "counted when it starts";
    ASSERT_EQ(client->Initialize("Kesto_13", "en_US"), 0);
    EXPECT_TRUE(client->HasPages());

    // This editor agrees to everything, so the installed pages alone decide the checks below.
    struct Offering : kestoprocore::ScriptSelectionHelp {
        bool CanOfferHelpForSelection() const override { return true; }
        bool ShowHelpForSelection() override { return true; }
    };
    // Static, so the provider's lambda can use it without a capture.
    static Offering editor;
    CKestoHelp::SetActiveScriptEditorProvider([]() -> kestoprocore::ScriptSelectionHelp* { return &editor; });
    CKestoHelp::SetHelpClient(std::move(client));
    CKestoHelp::Initialize();
    EXPECT_TRUE(CKestoHelp::CanLaunchHelpForASSelection());
    std::filesystem::remove_all(m_app + "/en_US/Help");
    // A new client is needed here because the earlier one had already counted its pages.
    CKestoHelp::SetHelpClient(std::make_unique<kestoprocore::DesktopHelpClient>(opener));
    CKestoHelp::Initialize();
    EXPECT_FALSE(CKestoHelp::CanLaunchHelpForASSelection()) << "an editor, but no pages";
    CKestoHelp::SetActiveScriptEditorProvider(nullptr);
}

// Uses the real opener, which itself has to turn down an empty address and one with line breaks.
TEST_F(KestoHelpTest, UrlOpenerRefusesControlCharacters)
{
    kestoprocore::DesktopUrlOpener opener;
    EXPECT_FALSE(opener.OpenUrl(""));
    EXPECT_FALSE(opener.OpenUrl("https://x.example/\r\nevil"));
}

class FakeEditor : public kestoprocore::ScriptSelectionHelp {
public:
    bool canOffer = false;
    int shown = 0;
    bool CanOfferHelpForSelection() const override { return canOffer; }
    bool ShowHelpForSelection() override
    {
        ++shown;
        return true;
    }
};

// Lets the provider's lambda, which captures nothing, reach an editor that is local to the test.
FakeEditor* g_editor = nullptr;

// Goes through the conditions one by one: no provider, an editor with nothing to offer, an editor
// that offers, and help that is not initialised. FakeHelpClient does not override HasPages, and
// help is offered with it all the same.
TEST_F(KestoHelpTest, HelpForScriptSelection)
{
    std::vector<std::string> calls;
    CKestoHelp::SetHelpClient(std::make_unique<FakeHelpClient>(0, 0, &calls));
    CKestoHelp::Initialize();
    CKestoHelp::SetActiveScriptEditorProvider(nullptr);
    EXPECT_FALSE(CKestoHelp::CanLaunchHelpForASSelection());
    EXPECT_FALSE(CKestoHelp::LaunchHelpForASSelection());
    FakeEditor editor;
    g_editor = &editor;
    CKestoHelp::SetActiveScriptEditorProvider([]() -> kestoprocore::ScriptSelectionHelp* { return g_editor; });
    EXPECT_FALSE(CKestoHelp::CanLaunchHelpForASSelection());
    EXPECT_FALSE(CKestoHelp::LaunchHelpForASSelection());
    // LaunchHelpForASSelection asks the editor first, so a refusal means ShowHelpForSelection is
    // never called.
    EXPECT_EQ(editor.shown, 0);
    editor.canOffer = true;
    EXPECT_TRUE(CKestoHelp::CanLaunchHelpForASSelection());
    EXPECT_TRUE(CKestoHelp::LaunchHelpForASSelection());
    EXPECT_EQ(editor.shown, 1);
    // Help that is not ready offers nothing for the selection either.
    CKestoHelp::SetHelpClient(std::make_unique<FakeHelpClient>(0, 0, &calls));
    EXPECT_FALSE(CKestoHelp::CanLaunchHelpForASSelection());
    EXPECT_FALSE(CKestoHelp::LaunchHelpForASSelection());
    EXPECT_EQ(editor.shown, 1);
    // TearDown does not reset the provider, and g_editor points to a local that is about to go.
    CKestoHelp::SetActiveScriptEditorProvider(nullptr);
}

}  // namespace
