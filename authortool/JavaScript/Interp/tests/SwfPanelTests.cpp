// Extension panel objects: what they read of their panel and its player,
// the script kept for the panel's closing, the panel commands, and calls
// into the panel's movie through the request script run in the player's
// own scope.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjSwfPanel.h"
#include "JavaScript/Interp/tests/KestoScriptCases.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/tests/TestPlayers.h"

namespace jstest {
namespace {

// A player whose movie answers every call with `answer` (none when unset)
// and keeps the invoke texts it was given.
struct AnsweringPlayer : kestotest::TestPlayerHost {
    // Both are static because Call is installed as a plain function and has no instance to keep
    // state in. They outlive a test, which is why SetUp clears them.
    static inline std::vector<std::string> invokes;
    static inline std::optional<std::string> answer;
    double GetScaleFactor() const override { return 2.0; }

    static bool Call(QXP*, const char* invoke, char** reply)
    {
        invokes.emplace_back(invoke);
        *reply = nullptr;
        // The reply comes from the player's allocator with one byte more for the terminating zero,
        // which the copy includes. When no answer is set, the reply stays null while the call
        // still reports success; the script then sees undefined.
        if (answer) {
            *reply = static_cast<char*>(PlayerManager::QXA_MemAlloc(static_cast<int>(answer->size() + 1)));
            std::memcpy(*reply, answer->c_str(), answer->size() + 1);
        }
        return true;
    }
    static void Answer(bool on)
    {
        // The entry belongs to the shared player library, not to one player, so it must be taken
        // out again after a test. Without a library nothing happens and no error is given; the
        // tests therefore create their player before switching answers on.
        if (PlayerLibrary* library = PlayerManager::Instance()->GetPlayerLibraryByID(CString()))
            library->m_playerFunctions.entries[kQXP_CallFunction2] = on ? QXSlotOf(&Call) : nullptr;
    }
};

// What stands behind the opaque panel handle. The fixture's services cast the handle back to this
// type, so a test changes what the panel object sees by changing these fields, even after a script
// has fetched the object.
struct FakePanel {
    CString name, path, onClose;
    PlayerInstance* player = nullptr;
    bool open = true;
    bool extensionMovie = true;
    std::vector<std::string> commands;
};

// Wires one fake panel, "Mixer", into the application and panel services, so that scripts reach it
// through ks while the tests read its recorded commands and stored script.
class SwfPanelTest : public ScriptCaseTest {
protected:
    void SetUp() override
    {
        ScriptCaseTest::SetUp();
        AnsweringPlayer::invokes.clear();
        AnsweringPlayer::answer.reset();
        // Members not listed return to their defaults: open, an extension movie, no player, no
        // close script and no commands.
        mixer = {CString(u"Mixer"), CString(u"/cfg/WindowSWF/Mixer.swf")};
        JSObjKesto::AppServices app;
        // The list is built anew at each request. Its second entry has a null handle and must not
        // reach scripts, so ks.swfPanels has length 1.
        app.swfPanels = [this] {
            return std::vector<JSObjKesto::AppServices::SwfPanelInfo>{{mixer.name, mixer.path, &mixer},
                                                                       {CString(u"gone"), CString(), nullptr}};
        };
        JSObjKesto::SetAppServices(std::move(app));
        JSObjSwfPanel::PanelServices services;
        auto of = [](void* p) { return static_cast<FakePanel*>(p); };
        services.isOpen = [of](void* p) { return of(p)->open; };
        services.name = [of](void* p) { return of(p)->name; };
        services.moviePath = [of](void* p) { return of(p)->path; };
        services.player = [of](void* p) { return of(p)->player; };
        services.onCloseScript = [of](void* p) { return of(p)->onClose; };
        services.setOnCloseScript = [of](void* p, const CString& s) { of(p)->onClose = s; };
        // Commands are only noted, as words in the order they arrive, so a test can compare the
        // whole sequence.
        services.show = [of](void* p, bool show) { of(p)->commands.push_back(show ? "show" : "hide"); };
        services.setFocus = [of](void* p) { of(p)->commands.push_back("focus"); };
        services.reload = [of](void* p) { of(p)->commands.push_back("reload"); };
        services.answersCalls = [of](void* p) { return of(p)->extensionMovie; };
        JSObjSwfPanel::SetPanelServices(std::move(services));
    }
    void TearDown() override
    {
        // The player entry and both sets of services are global, and the lambdas point into this
        // fixture. They are cleared before the base class tears down, so that nothing later calls
        // into a destroyed test.
        AnsweringPlayer::Answer(false);
        JSObjSwfPanel::SetPanelServices({});
        JSObjKesto::SetAppServices({});
        ScriptCaseTest::TearDown();
    }
    // Whether the statement stops the script that runs it, uncaught.
    bool Stops(const std::u16string& statement)
    {
        // An ordinary exception lands in the catch and "reached" becomes true. A stop without an
        // exception skips the catch and the rest of the script, so the variable stays false. It is
        // a global, which lets the second run read it.
        Eval(u"var reached = false; try { " + statement + u"; } catch (e) {} reached = true;");
        return Eval(u"String(reached)") == u"false";
    }
    FakePanel mixer;
};

TEST_F(SwfPanelTest, APanelTellsItsNameMovieAndCloseScriptAndTakesItsCommands)
{
    // The cases run in order and share globals, so "p" from the second one serves the rest.
    // Assigning 5 to onCloseScript stores the text "5", and assigning to name is ignored without
    // an error.
    ExpectCases({
        {u"ks.swfPanels.length + ' ' + (ks.swfPanels[0] instanceof SwfPanel)", u"1 true"},
        {u"var p = ks.getSwfPanel('Mixer'); [p.name, p.path].join()", u"Mixer,/cfg/WindowSWF/Mixer.swf"},
        {u"'[' + p.onCloseScript + ']'", u"[]"},
        {u"p.onCloseScript = 5; p.onCloseScript + typeof p.onCloseScript", u"5string"},
        {u"p.name = 'x'; p.name", u"Mixer"},
        {u"p.show(false); p.show(true); p.setFocus(); p.reload(); p.showHelp()", u"undefined"},
        {u"p.show()", u"error: Wrong number of arguments passed to function \"show\"."},
    });
    EXPECT_EQ(mixer.onClose, u"5");
    // Four commands from seven cases: showHelp reaches no service, and show without its argument
    // is refused before the panel is told.
    EXPECT_EQ(mixer.commands, (std::vector<std::string>{"hide", "show", "focus", "reload"}));
}

TEST_F(SwfPanelTest, WithoutAnOpenPanelEveryUseIsAnInvalidObject)
{
    const char16_t* invalid =
        u"error: Invalid JavaScript object. The original object may have been deleted or the document may have been closed.";
    // One object is made by script and never had a panel; the other is fetched while its panel is
    // open.
    Eval(u"var p = ks.getSwfPanel('Mixer'); var made = new SwfPanel();");
    ExpectCases({{u"made.name", invalid}, {u"made.reload()", invalid}, {u"made.onCloseScript = 'x'", invalid}});
    // The object "p" was valid when fetched, so the error shows that openness is asked at each use
    // and not remembered.
    mixer.open = false;
    ExpectCases({{u"p.path", invalid}, {u"p.call('f')", invalid}});
    EXPECT_TRUE(mixer.commands.empty());
}

TEST_F(SwfPanelTest, TheScaleFactorIsThePlayersAndWithoutOneTheReadStopsSilently)
{
    Eval(u"var p = ks.getSwfPanel('Mixer');");
    // The panel is open but has no player. That is not the invalid-object error: the run ends with
    // nothing for the script to catch.
    EXPECT_TRUE(Stops(u"p.dpiScaleFactorX"));
    EXPECT_TRUE(Stops(u"p.call('f')"));
    // Only the host's own note of a run that stopped: nothing of the panel's.
    for (const Box& box : m_alerts.boxes)
        EXPECT_EQ(box.text.find(u"Invalid"), std::u16string::npos) << CString(box.text).ToUtf8();
    AnsweringPlayer player;
    // The player was never created, which is enough here because GetScaleFactor is answered by the
    // object itself. Both axes read the same factor.
    mixer.player = &player;
    EXPECT_EQ(Eval(u"p.dpiScaleFactorX + ',' + p.dpiScaleFactorY"), u"2,2");
}

TEST_F(SwfPanelTest, ACallSendsTheInvokeTextAndTheMoviesReplyIsTheResult)
{
    AnsweringPlayer player;
    ASSERT_TRUE(player.CreatePlayer(CString()));
    AnsweringPlayer::Answer(true);
    mixer.player = &player;
    Eval(u"var p = ks.getSwfPanel('Mixer');");
    // The reply is UTF-8: "é" arrives as one character.
    AnsweringPlayer::answer = std::string("<string>\xC3\xA9t\xC3\xA9</string>");
    // The reply is handed over as text, tags included. Its length is 8 + 3 + 9 = 20; counting each
    // of the two accented letters as its two UTF-8 bytes would give 22.
    EXPECT_EQ(Eval(u"var r = p.call('getValue', 'a<b', 3, true); r + r.length"), u"<string>\u00e9t\u00e9</string>20");
    AnsweringPlayer::answer.reset();
    EXPECT_EQ(Eval(u"String(p.call('refresh'))"), u"undefined") << "no reply: success without a result";
    // After both layers of escaping the string holds quotes, one backslash and a real newline. The
    // quotes arrive as entities, the other two unchanged. Arrays and plain objects are sent as
    // their string forms, "1,2" and "[object Object]".
    EXPECT_EQ(Eval(u"p.call('say', 'He said \"hi\"\\\\\\nbye', null, undefined, false, [1, 2], {a: 1}); 'done'"),
              u"done");
    // The reader's message outlives the request script run inside the call:
    // it is shown once, when the run that made the call ends.
    m_alerts.boxes.clear();
    EXPECT_EQ(Eval(u"p.call(); 'sent'"), u"sent") << "the reader complains, the call still goes out";
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    EXPECT_NE(m_alerts.boxes[0].text.find(u"Wrong number of arguments passed to function \"call\"."),
              std::u16string::npos)
        << CString(m_alerts.boxes[0].text).ToUtf8();
    // The request name and the property names cannot leave their texts.
    EXPECT_EQ(Eval(u"p.call('f\"/><x y=\"'); 'escaped'"), u"escaped");
    // The request script is loaded into the test's own scope so that its converter can be called
    // directly. Here objects and arrays do become nested elements, with array indexes as property
    // ids, and keys are escaped like any other text.
    EXPECT_EQ(Eval(CString::FromUtf8(JSObjSwfPanel::s_jsGlueCode).Str() + u"__kesto__toXML({'a\"b': 1, '<': [2]})"),
              u"<object><property id=\"a&quot;b\"><number>1</number></property><property id=\"&lt;\"><array>"
              u"<property id=\"0\"><number>2</number></property></array></property></object>");
    // One text for each p.call above, in order. The call without arguments still sends an invoke
    // with an empty name, and the direct use of the converter sends nothing.
    const std::vector<std::string> expected = {
        "<invoke name=\"getValue\" returntype=\"javascript\"><arguments><string>a&lt;b</string><number>3</number>"
        "<true/></arguments></invoke>",
        "<invoke name=\"refresh\" returntype=\"javascript\"><arguments></arguments></invoke>",
        "<invoke name=\"say\" returntype=\"javascript\"><arguments><string>He said &quot;hi&quot;\\\nbye</string>"
        "<null/><undefined/><false/><string>1,2</string><string>[object Object]</string></arguments></invoke>",
        "<invoke name=\"\" returntype=\"javascript\"><arguments></arguments></invoke>",
        "<invoke name=\"f&quot;/&gt;&lt;x y=&quot;\" returntype=\"javascript\"><arguments></arguments></invoke>",
    };
    EXPECT_EQ(AnsweringPlayer::invokes, expected);
    // A movie from elsewhere is not called, and says nothing.
    mixer.extensionMovie = false;
    EXPECT_TRUE(Stops(u"p.call('getValue')"));
    // An unchanged count proves that the refusal came before the player was asked.
    EXPECT_EQ(AnsweringPlayer::invokes.size(), expected.size());
}

// The application object's startPageCall is the same call on the start
// page's player, for the movie "StartPage.swf".
TEST_F(SwfPanelTest, StartPageCallsGoToTheStartPagesPlayerAndStopWithoutOne)
{
    // SetUp leaves startPagePlayer unset, which is the case of having no start page at all.
    EXPECT_TRUE(Stops(u"ks.startPageCall('greet')")) << "no start page";
    AnsweringPlayer player;
    ASSERT_TRUE(player.CreatePlayer(CString()));
    AnsweringPlayer::Answer(true);
    // Starting from a copy of the current services keeps the panel list while the start page is
    // added.
    JSObjKesto::AppServices app = JSObjKesto::GetAppServices();
    app.startPagePlayer = [&player]() -> PlayerInstance* { return &player; };
    JSObjKesto::SetAppServices(app);
    AnsweringPlayer::answer = std::string("hello");
    EXPECT_EQ(Eval(u"ks.startPageCall('greet', 'a', 2.5, true, null, undefined)"), u"hello");
    const std::vector<std::string> expected = {
        "<invoke name=\"greet\" returntype=\"javascript\"><arguments><string>a</string><number>2.5</number>"
        "<true/><null/><undefined/></arguments></invoke>"};
    EXPECT_EQ(AnsweringPlayer::invokes, expected);
    // A provider that exists but returns null ends the run in the same silent way as a missing
    // one.
    app.startPagePlayer = [] { return static_cast<PlayerInstance*>(nullptr); };
    JSObjKesto::SetAppServices(app);
    EXPECT_TRUE(Stops(u"ks.startPageCall('greet')")) << "a start page without its player";
    EXPECT_EQ(AnsweringPlayer::invokes.size(), 1u);
}

TEST_F(SwfPanelTest, AClosingPanelsScriptRunsForNoDocumentInAScopeOfItsOwn)
{
    EXPECT_TRUE(JSObjSwfPanel::RunCloseScript(CString(u"ks.trace('closed ' + (typeof document))")));
    EXPECT_NE(m_output.text_.find(u"closed"), std::u16string::npos) << CString(m_output.text_).ToUtf8();
    // A close script that throws is reported as false, whereas an empty one counts as a success.
    EXPECT_FALSE(JSObjSwfPanel::RunCloseScript(CString(u"throw new Error('no')")));
    EXPECT_TRUE(JSObjSwfPanel::RunCloseScript(CString()));
}

}  // namespace
}  // namespace jstest
