// The host side of a player: the host allocator's blocks, the host
// callbacks' answers without a handle or host, custom actions, the player's
// language, the player operations without a player or without a slot, and
// script call-outs of movies.
#include "TestMovie/PlayerInstance.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "CallFunctionArgs/CallFunctionParser.h"
#include "TestMovie/PlayerManager.h"
#include "JsksDoc/JsksDoc.h"
#include "TestMovie/tests/TestPlayers.h"
#include "Utility/MasterHandlers.h"

namespace {

using kestotest::TestPlayerHost;

// Reads the 4 bytes just before a block, so p must have at least that many readable bytes in front
// of it. memcpy avoids assumptions about alignment.
std::uint32_t GuardOf(const void* p)
{
    std::uint32_t guard = 0;
    std::memcpy(&guard, static_cast<const char*>(p) - 4, 4);
    return guard;
}

// The guard word is how QXA_MemFree recognises a block of its own. A size of 0 still gives a block
// with a guard, and freeing null counts as success.
TEST(PlayerInstanceTest, TheHostAllocatorsBlocksCarryTheirGuardWord)
{
    void* empty = PlayerManager::QXA_MemAlloc(0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(GuardOf(empty), 0x53574621u);
    EXPECT_EQ(PlayerManager::QXA_MemFree(empty), 0);
    EXPECT_EQ(PlayerManager::QXA_MemFree(nullptr), 0);
    // The pointer is moved 8 bytes in so that the 4 bytes before it lie inside the array. They are
    // zero and don't match the guard.
    char foreign[16] = {};
    EXPECT_EQ(PlayerManager::QXA_MemFree(foreign + 8), 1) << "no guard word: nothing freed";
    // The guard needs 4 bytes on top of the size. INT_MAX - 3 is the smallest size for which that
    // sum no longer fits an int, so it must be refused like the negative ones.
    for (int size : {-1, INT_MIN, INT_MAX, INT_MAX - 3})
        EXPECT_EQ(PlayerManager::QXA_MemAlloc(size), nullptr) << size;

    char* text = nullptr;
    // The text comes from the host allocator and is the caller's to free with QXA_MemFree. An
    // empty string gives a terminated block, not null.
    ASSERT_TRUE(CStringToQXString(CString(), &text));
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(QXA_MemFree(text), 0);
    ASSERT_TRUE(CStringToQXString(CString(u"\u00e9t\u00e9"), &text));
    // The result is UTF-8: three characters become five bytes and the terminator.
    EXPECT_STREQ(text, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(QXA_MemFree(text), 0);
}

// The answers tell two cases apart: 2 for no handle at all and 4 for a handle that has no host.
// Callbacks that return something other than an error code give a fixed answer, or hand back the
// value they were given.
TEST(PlayerInstanceTest, CallbacksWithoutAHandleOrAHostGiveTheirNeutralAnswers)
{
    QXP orphan{nullptr, nullptr};
    std::int32_t w = 0, h = 0;
    EXPECT_EQ(PlayerManager::QXA_GetWindowSize(nullptr, w, h), 2);
    EXPECT_EQ(PlayerManager::QXA_GetWindowSize(&orphan, w, h), 4);
    EXPECT_EQ(PlayerManager::QXA_Trace(nullptr, "x"), 2);
    EXPECT_EQ(PlayerManager::QXA_SetupActionsThreadState(&orphan), 4);
    EXPECT_EQ(PlayerManager::QXA_CustomAction(nullptr, 4, "a", "b", nullptr), 2);
    EXPECT_TRUE(PlayerManager::QXA_AskToKillScript(&orphan)) << "a script of nobody's is stopped";
    EXPECT_EQ(PlayerManager::QXA_GetWindowHandle(&orphan), nullptr);
    EXPECT_DOUBLE_EQ(PlayerManager::QXA_SoundData(&orphan, nullptr, 0, 0, 0, 2.5), 2.5);
    EXPECT_FALSE(PlayerManager::QXA_FSCommand(&orphan, "quit", ""));
    // The missing request is noticed before the missing host, which would have given 4.
    EXPECT_EQ(PlayerManager::QXA_CallFunction(&orphan, nullptr, nullptr), 1) << "no request";
    // Starts as a non-null pointer, so the check below can see that the callback clears it even
    // when it fails. It is compared, never read through.
    char* id = reinterpret_cast<char*>(&w);
    EXPECT_EQ(PlayerManager::QXA_GetPlayerId(&orphan, &id), 4);
    EXPECT_EQ(id, nullptr);

    TestPlayerHost host;
    QXP handle{nullptr, &host};
    EXPECT_EQ(PlayerManager::QXA_Trace(&handle, "frame 1"), 0);
    EXPECT_EQ(host.traced, (std::vector<std::string>{"frame 1"}));
    EXPECT_EQ(PlayerManager::QXA_GetPlayerId(&handle, &id), 0);
    EXPECT_EQ(id, nullptr) << "no library: no id";
}

// The code selects the handler: 4 asks for a parameter, 5 sets one, 7 accepts and 8 cancels. The
// answer is 0 when the handler returns true, and 1 when it refuses or isn't set.
TEST(PlayerInstanceTest, CustomActionsReachTheHostsHandlers)
{
    TestPlayerHost host;
    QXP handle{nullptr, &host};
    char* result = nullptr;
    EXPECT_EQ(PlayerManager::QXA_CustomAction(&handle, 4, "size", nullptr, &result), 1) << "no handler";
    CString asked;
    bool answer = false;
    // The handler captures answer by reference, so changing the variable later switches it from
    // refusing to accepting without installing it again.
    host.SetGetParameterHandler([&](const CString& name, CString& value) {
        asked = name;
        value = CString(u"abc");
        return answer;
    });
    EXPECT_EQ(PlayerManager::QXA_CustomAction(&handle, 4, "size", nullptr, &result), 1);
    EXPECT_EQ(result, nullptr) << "a refusing handler leaves the result";
    answer = true;
    EXPECT_EQ(PlayerManager::QXA_CustomAction(&handle, 4, "size", nullptr, &result), 0);
    EXPECT_EQ(asked, CString(u"size"));
    ASSERT_TRUE(result);
    EXPECT_STREQ(result, "abc");
    // A result handed out belongs to the caller, who frees it through the host allocator.
    EXPECT_EQ(QXA_MemFree(result), 0);

    CString setName, setValue;
    host.SetSetParameterHandler([&](const CString& name, CString& value) {
        setName = name;
        setValue = value;
        return true;
    });
    EXPECT_EQ(PlayerManager::QXA_CustomAction(&handle, 5, "width", "120", nullptr), 0);
    EXPECT_EQ(setValue, CString(u"120"));
    int accepted = 0, cancelled = 0;
    // The comma counts the call and then returns the second value, so a handler can report success
    // or refusal while being counted.
    host.SetAcceptHandler([&] { return ++accepted, true; });
    host.SetCancelHandler([&] { return ++cancelled, false; });
    EXPECT_EQ(PlayerManager::QXA_CustomAction(&handle, 7, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(PlayerManager::QXA_CustomAction(&handle, 8, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(PlayerManager::QXA_CustomAction(&handle, 6, nullptr, nullptr, &result), 1) << "no player library";
    // Codes without a meaning are refused and reach no handler, which the unchanged count below
    // confirms for accepting.
    for (int code : {9, 3, 0, -1})
        EXPECT_EQ(PlayerManager::QXA_CustomAction(&handle, code, "size", "1", &result), 1) << code;
    EXPECT_EQ(accepted, 1);
}

// Case doesn't matter. German is matched by language, so de_AT gives 2 as de_DE does, while
// Chinese needs its region: TW is 9, CN is 8, and HK falls back to 0, the code of English.
TEST(PlayerInstanceTest, TheLanguageCodeOfTheInterfaceLocale)
{
    const struct {
        const char16_t* locale;
        std::int32_t code;
    } cases[] = {{u"zh_TW", 9}, {u"ZH_cn", 8}, {u"zh_HK", 0}, {u"de_AT", 2}, {u"DE_de", 2}, {u"en_US", 0},
                 {u"ja_JP", 1}, {u"fr_CA", 3}, {u"it_IT", 4}, {u"es_ES", 7}, {u"ko_KR", 10}, {u"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PlayerInstance::LangCodeOf(CString(c.locale)), c.code) << CString(c.locale).ToUtf8();
}

// Export calls answer 3 when there is no player and 5 when there is one whose slot is empty, so a
// caller can tell the two apart.
TEST(PlayerInstanceTest, WithoutAPlayerNothingIsCalledAndTheAnswersAreNeutral)
{
    TestPlayerHost host;
    EXPECT_FALSE(host.QXP_Zoom100());
    EXPECT_FALSE(host.QXP_GotoFrame(3));
    EXPECT_EQ(host.QXP_TotalFrames(), 0);
    EXPECT_EQ(host.QXP_StartMP4Export("/tmp/x.mp4", true, false, true, false), 3);
    EXPECT_EQ(host.QXP_StopMP4Export(), 3);
    EXPECT_EQ(host.QXP_GetSelectedTextRange(nullptr, nullptr), 1);
    EXPECT_FALSE(host.QXP_SetDoNotDisplayWaterMark(true));
    const PlayerInstance::ZoomRect zoom = host.QXP_GetZoomRect();
    // The values are joined by or, which gives 0 just when all four are 0.
    EXPECT_EQ(zoom.values[0] | zoom.values[1] | zoom.values[2] | zoom.values[3], 0);
    host.InitLangCode();

    // On the frame player, which leaves the export slots empty.
    ASSERT_TRUE(host.CreatePlayer(CString()));
    EXPECT_EQ(host.QXP_StartMP4Export("/tmp/x.mp4", true, false, true, false), 5);
    EXPECT_EQ(host.QXP_CurrentMP4ExportTime(), 5);
    // The same call was refused above without a player. With one, an empty slot counts as success,
    // unlike the export calls.
    EXPECT_TRUE(host.QXP_SetDoNotDisplayWaterMark(true)) << "an empty slot takes it";
    EXPECT_TRUE(host.QXP_SetContentsScaleFactor(2));
    EXPECT_FALSE(host.QXP_CallFunction2("<invoke name=\"f\"/>", nullptr));
    host.DeletePlayer();
    EXPECT_EQ(host.GetPlayer(), nullptr);
}

TEST(PlayerInstanceTest, AMoviesCallGoesToTheHandlerWithItsArguments)
{
    TestPlayerHost host;
    QXP handle{nullptr, &host};
    EXPECT_EQ(PlayerManager::QXA_CallFunction(&handle, "<invoke name=\"f\"/>", nullptr), 1) << "no handler";
    CString name;
    std::vector<std::pair<int, double>> seen;
    host.SetCallFunctionHandler([&](const char16_t* function, QXAFunctionArgList& arguments) -> QXError {
        name = function;
        // Kind and number are copied out during the call, so the checks don't depend on how long
        // the argument list lives.
        for (const CQXAFunctionArg* argument : arguments)
            seen.emplace_back(argument->m_kind, argument->m_number);
        return 0;
    });
    EXPECT_EQ(PlayerManager::QXA_CallFunction(
                  &handle, "<invoke name=\"resize\"><arguments><number>4</number><true/></arguments></invoke>", nullptr),
              0);
    EXPECT_EQ(name, CString(u"resize"));
    // The number has kind 1 and carries its value. The true element has kind 0 and leaves m_number
    // at 0, so its truth can't be read from there.
    EXPECT_EQ(seen, (std::vector<std::pair<int, double>>{{1, 4.0}, {0, 0.0}}));
}

// A script scope, and a script host that runs a movie's call-out in it.
struct Scope : JsksDoc {
    bool OpenJsksDoc() override { return ++opened > 0; }
    void CloseJsksDoc() override { ++closed; }
    // Shared by all scopes, so the counts outlive the objects. Nothing sets them back, and the
    // expected totals hold for a single run of the test below.
    static inline int opened = 0, closed = 0;
};

// Each request makes a new scope whatever the document, so the scopes of two hosts can be told
// apart by address.
struct ScopeFactory : JsksDocFactory {
    JsksDoc* GetJsksDoc(CSketchDoc*) override { return new Scope; }
};

// Records what each call-out saw while it ran, then lets the script's text choose what happens:
// "nested" starts a second call-out, "throws" raises an exception, and other text is returned with
// "ran " in front.
struct ScriptHost : kestoprocore::hvexecute::HVExecuteHandler {
    std::u16string HandleHVExecute(const std::u16string& script, JsksDoc* scope) override
    {
        ran.push_back(script);
        scopes.push_back(scope);
        contexts.push_back(PlayerManager::GetJsksContext());
        if (script == u"nested" && inner) {
            char* result = nullptr;
            // The second call-out comes back to this same handler and adds to the same lists,
            // after the outer one's entries. Its text is "inner", so it doesn't nest again.
            PlayerManager::QXA_HVExecute(inner, "inner", &result);
            QXA_MemFree(result);
            // Taken after the inner call-out has ended but while the outer one is still running,
            // the moment at which its scope must be in force again.
            afterInner = PlayerManager::GetJsksContext();
            stillRunning = PlayerManager::IsHVEXecuting();
        }
        if (script == u"throws")
            throw std::runtime_error("script error");
        return u"ran " + script;
    }
    std::vector<std::u16string> ran;
    std::vector<JsksDoc*> scopes, contexts;
    QXP* inner = nullptr;
    JsksDoc* afterInner = nullptr;
    bool stillRunning = false;
};

TEST(PlayerInstanceTest, CallOutsRunOnlyWhereTheHostAllowsThemAndANestedOneKeepsTheOuterScope)
{
    ScriptHost scripts;
    kestoprocore::hvexecute::InstallMasterHVExecuteHandler(&scripts);
    JsksDoc::SetJsksDocFactory(std::make_unique<ScopeFactory>());
    {
        TestPlayerHost refused, panel, dialog;
        panel.SetAllowHVExecute(true);
        dialog.SetAllowHVExecute(true);
        QXP refusedHandle{nullptr, &refused}, panelHandle{nullptr, &panel}, dialogHandle{nullptr, &dialog};
        // Not null at first, so a refused call-out can be seen to clear the result.
        char* result = reinterpret_cast<char*>(&scripts);
        PlayerManager::QXA_HVExecute(&refusedHandle, "alert()", &result);
        EXPECT_EQ(result, nullptr);
        EXPECT_TRUE(scripts.ran.empty());

        PlayerManager::QXA_HVExecute(&panelHandle, "one()", &result);
        ASSERT_TRUE(result);
        EXPECT_STREQ(result, "ran one()");
        QXA_MemFree(result);
        ASSERT_EQ(scripts.contexts.size(), 1u);
        EXPECT_EQ(scripts.contexts[0], panel.GetJsksDoc()) << "the movie's scope is the context";
        EXPECT_FALSE(PlayerManager::IsHVEXecuting());
        EXPECT_EQ(PlayerManager::GetJsksContext(), nullptr);

        scripts.inner = &dialogHandle;
        PlayerManager::QXA_HVExecute(&panelHandle, "nested", &result);
        QXA_MemFree(result);
        EXPECT_EQ(scripts.afterInner, panel.GetJsksDoc()) << "the outer call-out's scope again";
        // A plain flag cleared by the inner call-out would already be false at this point.
        EXPECT_TRUE(scripts.stillRunning);
        EXPECT_EQ(scripts.contexts.back(), dialog.GetJsksDoc());
        EXPECT_FALSE(PlayerManager::IsHVEXecuting());

        EXPECT_THROW(PlayerManager::QXA_HVExecute(&panelHandle, "throws", &result), std::runtime_error);
        EXPECT_FALSE(PlayerManager::IsHVEXecuting()) << "cleared by the exception too";
        // One scope each for panel and dialog. The panel ran three call-outs in the same one, and
        // the refused host opened none.
        EXPECT_EQ(Scope::opened, 2);
    }
    // The inner block has ended, so the hosts are destroyed and their scopes closed while the
    // factory and handler were still installed.
    EXPECT_EQ(Scope::closed, 2) << "each host closes its scope";
    JsksDoc::SetJsksDocFactory(nullptr);
    // The handler is a local of this test and is installed by address, so it has to be taken out
    // before it goes.
    kestoprocore::hvexecute::InstallMasterHVExecuteHandler(nullptr);
}

} // namespace
