// The script object's calls into a movie's exposed functions: the request
// becomes the invoke text the player takes, the answer the script's result;
// startPageCall reaches the start page's player through its tab.
#include "ui/tabs/standin/ScriptPlayerCall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestMovie/standin/FramePlayer.h"
#include "TestMovie/PlayerInstance.h"
#include "TestMovie/PlayerManager.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/PlayerView.h"
#include "ui/tabs/DocumentTabKinds.h"
#include "ui/tabs/StartPageTab.h"

namespace {

using kestopro::scriptcall::ScriptValue;

// A player library whose movie answers every call: it keeps the invoke
// texts it was given and answers `answer` (none when empty-optional).
struct CallRecordingLibrary {
    // Static because the library reaches Call through a plain function slot with no object to
    // carry state. Both fields therefore outlive a test, and SetUp has to clear them through
    // Reset.
    static inline std::vector<std::string> invokes;
    static inline std::optional<std::string> answer;

    // The answer comes in a block of the host's allocator, as a player's.
    static bool Call(QXP*, const char* invoke, char** reply)
    {
        // Copied into a string of its own, so the record stays readable whatever the caller does
        // with its buffer.
        invokes.emplace_back(invoke);
        *reply = nullptr;
        // An unset answer leaves the reply null, while a set but empty one would still hand over a
        // block holding just the terminator. The size counts that terminator:
        // "<string>ok</string>" has 19 characters and takes 20 bytes.
        if (answer) {
            *reply = static_cast<char*>(PlayerManager::QXA_MemAlloc(static_cast<int>(answer->size() + 1)));
            std::memcpy(*reply, answer->c_str(), answer->size() + 1);
        }
        // Success is reported even without an answer, so a test can tell "the call went through"
        // from "the call returned something".
        return true;
    }
    static void Reset()
    {
        invokes.clear();
        answer.reset();
    }
    // The program's player library (the frame player, which runs no
    // scripts) answers calls once it has a player.
    static void Answer(bool on)
    {
        // When the lookup finds no library, nothing is changed and no error is raised, so a test
        // makes its player first and then calls Answer(true). The slot belongs to the library's
        // shared table, which is why TearDown sets it back to null.
        if (PlayerLibrary* library = PlayerManager::Instance()->GetPlayerLibraryByID(CString()))
            library->m_playerFunctions.entries[kQXP_CallFunction2] = on ? QXSlotOf(&Call) : nullptr;
    }
};

class ScriptPlayerCallTest : public kestotest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CallRecordingLibrary::Reset();
    }
    void TearDown() override
    {
        // Undoes the registration made by the start page test; it runs after the other tests too.
        // Both undo steps come before the base fixture takes the application down.
        kestopro::RegisterPlayerTabKinds(false);
        CallRecordingLibrary::Answer(false);
        AppFixture::TearDown();
    }
};

// A plain TEST without the fixture: both functions turn a request into text and need neither
// application nor player.
TEST(ScriptPlayerCallText, RequestsBecomeTheRequestScriptAndTheInvokeText)
{
    struct Case {
        const char* what;
        std::u16string request;
        std::vector<ScriptValue> args;
        std::u16string script;
        std::string invoke;
    };
    // The two texts escape differently. The script puts a backslash before quotes and backslashes
    // and writes a line break as \n, but leaves < and & alone. The invoke text replaces the XML
    // characters < > & " ' with entities and keeps backslashes and line breaks as they are.
    // Numbers are given as text and appear unquoted in the script.
    const std::vector<Case> cases = {
        {"a string, a number and a Boolean",
         u"getValue",
         {ScriptValue::String(u"a<b"), ScriptValue::Number(u"3"), ScriptValue::Boolean(true)},
         u"__kesto__request(\"getValue\",\"a<b\",3,true);\n",
         "<invoke name=\"getValue\" returntype=\"javascript\"><arguments><string>a&lt;b</string><number>3</number>"
         "<true/></arguments></invoke>"},
        {"no arguments", u"refresh", {}, u"__kesto__request(\"refresh\");\n",
         "<invoke name=\"refresh\" returntype=\"javascript\"><arguments></arguments></invoke>"},
        {"null, undefined and false",
         u"set",
         {ScriptValue::Null(), ScriptValue::Undefined(), ScriptValue::Boolean(false)},
         u"__kesto__request(\"set\",null,undefined,false);\n",
         "<invoke name=\"set\" returntype=\"javascript\"><arguments><null/><undefined/><false/></arguments></invoke>"},
        {"quotes, backslashes and line breaks stay the text",
         u"say",
         {ScriptValue::String(u"He said \"hi\"\\\nbye & 'so' >")},
         u"__kesto__request(\"say\",\"He said \\\"hi\\\"\\\\\\nbye & 'so' >\");\n",
         "<invoke name=\"say\" returntype=\"javascript\"><arguments><string>He said &quot;hi&quot;\\\nbye &amp; "
         "&apos;so&apos; &gt;</string></arguments></invoke>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kestopro::scriptcall::RequestScript(c.request, c.args), c.script);
        EXPECT_EQ(kestopro::scriptcall::InvokeText(c.request, c.args), c.invoke);
    }
}

// Widening means one UTF-16 unit per byte, with no UTF-8 decoding: byte 0xE9 becomes U+00E9. A
// lone 0xE9 followed by "t" would not be valid UTF-8, so a decoder would give a different result
// here.
TEST_F(ScriptPlayerCallTest, ACallReachesThePlayerAndItsAnswerIsWidenedByteForByte)
{
    EXPECT_FALSE(kestopro::scriptcall::CallPlayer(nullptr, u"Panel.swf", u"f", {}).succeeded) << "no player";

    kestopro::swfviewer::PlayerView view(false);
    // Fatal on purpose, since the next line dereferences the instance.
    ASSERT_TRUE(view.GetPlayerInstance() && view.GetPlayerInstance()->GetPlayer());
    kestopro::swfviewer::KestoPlayerInstance& player = *view.GetPlayerInstance();
    CallRecordingLibrary::Answer(true);
    CallRecordingLibrary::answer = std::string("<string>\xE9t\xE9</string>");
    // The movie name is passed beside the request and does not show up in the invoke text checked
    // below.
    auto outcome = kestopro::scriptcall::CallPlayer(&player, u"Panel.swf", u"season", {ScriptValue::Number(u"2")});
    EXPECT_TRUE(outcome.succeeded);
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(*outcome.result, u"<string>\u00e9t\u00e9</string>");
    ASSERT_EQ(CallRecordingLibrary::invokes.size(), 1u);
    EXPECT_EQ(CallRecordingLibrary::invokes[0],
              "<invoke name=\"season\" returntype=\"javascript\"><arguments><number>2</number></arguments></invoke>");

    // From here Call leaves the reply null, which must come out as a result that is not set, not
    // as an empty text.
    CallRecordingLibrary::answer.reset();
    outcome = kestopro::scriptcall::CallPlayer(&player, u"Panel.swf", u"season", {});
    EXPECT_TRUE(outcome.succeeded) << "a function without an answer still succeeds";
    EXPECT_FALSE(outcome.result);
}

// Answer(true) is not called here, so the library keeps its own behaviour. The failure is checked
// twice, directly at the player and then through CallPlayer, which has to pass it on.
TEST_F(ScriptPlayerCallTest, OurOwnPlayerRunsNoScriptsSoTheCallFails)
{
    kestopro::swfviewer::PlayerView view(false);
    ASSERT_TRUE(view.GetPlayerInstance() && view.GetPlayerInstance()->GetPlayer());
    kestopro::swfviewer::KestoPlayerInstance& player = *view.GetPlayerInstance();
    char* reply = nullptr;
    EXPECT_FALSE(player.QXP_CallFunction2("<invoke name=\"f\" returntype=\"javascript\"/>", &reply));
    EXPECT_EQ(reply, nullptr);
    EXPECT_FALSE(kestopro::scriptcall::CallPlayer(&player, u"StartPage.swf", u"f", {}).succeeded);
}

// Walks through the states in order: no workspace, a workspace without the tab, an open page, a
// closed page. Just the third may reach a player.
TEST_F(ScriptPlayerCallTest, StartPageCallGoesToTheOpenStartPagesPlayerOnly)
{
    EXPECT_FALSE(kestopro::scriptcall::StartPageCall(u"hello", {}).succeeded) << "no panel host";

    // Done before AddTab asks for the start page kind; TearDown takes the registration back.
    kestopro::RegisterPlayerTabKinds();
    pellowhost::PellowWorkspace workspace(app.get());
    ASSERT_TRUE(workspace.Initialize({0, 0, 1400, 900}));
    EXPECT_FALSE(kestopro::scriptcall::StartPageCall(u"hello", {}).succeeded) << "no start page tab";

    // The shared pointer keeps the page alive past its close event, so the last call below fails
    // because the page is no longer open, not because the object is gone.
    auto page = std::dynamic_pointer_cast<kestopro::StartPageTab>(
        pellowhost::PellowWorkspaceUtil::AddTab(&workspace, pellowhost::kStartPageTab, nullptr, false));
    ASSERT_TRUE(page);
    page->FinishCreate();
    ASSERT_TRUE(page->GetPlayerInstance()) << "the page has its player also without its movie file";
    CallRecordingLibrary::Answer(true);
    CallRecordingLibrary::answer = std::string("<string>ok</string>");
    const auto outcome = kestopro::scriptcall::StartPageCall(u"openRecent", {ScriptValue::String(u"a.xks")});
    EXPECT_TRUE(outcome.succeeded);
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(*outcome.result, u"<string>ok</string>");
    ASSERT_EQ(CallRecordingLibrary::invokes.size(), 1u);
    EXPECT_EQ(CallRecordingLibrary::invokes[0], "<invoke name=\"openRecent\" returntype=\"javascript\"><arguments>"
                                                "<string>a.xks</string></arguments></invoke>");

    // Once the framework closed the page, there is nothing to call.
    page->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr);
    // The recorder is still switched on and would answer. The count staying at 1 shows that the
    // call stopped before the player.
    EXPECT_FALSE(kestopro::scriptcall::StartPageCall(u"openRecent", {}).succeeded);
    EXPECT_EQ(CallRecordingLibrary::invokes.size(), 1u);
}

} // namespace
