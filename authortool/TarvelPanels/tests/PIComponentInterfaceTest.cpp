// A component's own interface movie in the parameters section, over a
// recording player library: the movie shows in place of the tree and the
// buttons, sized to its height, and is sent the values; its
// "updateProperties" call reaches the controller through its own player
// only, changes only parameters the instance has and makes one step for a
// change and none for equal values; a movie that does not load shows the
// error text; a component without one shows the tree again; a changed
// component definition loads the movie again.
#include "TarvelPanels/tests/PIComponentFixture.h"

#include "Components/SmartClipMovie.h"
#include "CallFunctionArgs/CallFunctionParser.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/PlayerPreview.h"

namespace {

const QXAFunctionTable* s_host = nullptr;
std::vector<QXP*> s_players;
std::vector<std::string>* s_calls = nullptr;

void Record(const std::string& call)
{
    if (s_calls)
        s_calls->push_back(call);
}

} // namespace

extern "C" std::int32_t KestoProgramPlayer_Initialize(const QXAFunctionTable* host, QXPFunctionTable* table)
{
    s_host = host;
    QXSlot* t = table->entries;
    t[kQXP_CreatePlayer] = QXSlotOf(static_cast<qxp::CreatePlayer>([](QXP* handle) -> std::int32_t {
        s_players.push_back(handle);
        return 0;
    }));
    t[kQXP_DeletePlayer] = QXSlotOf(static_cast<qxp::DeletePlayer>([](QXP* handle) {
        s_players.erase(std::remove(s_players.begin(), s_players.end(), handle), s_players.end());
    }));
    t[kQXP_SetBitmap] = QXSlotOf(static_cast<qxp::SetBitmap>([](QXP*, const QXBitmap*) -> std::int32_t { return 0; }));
    t[kQXP_LoadMovie] = QXSlotOf(static_cast<qxp::LoadMovie>(
        [](QXP*, std::int32_t, const char* url, std::int32_t) -> std::int32_t {
            Record(std::string("load ") + url);
            return 0;
        }));
    t[kQXP_PushDataBuf] = QXSlotOf(static_cast<qxp::PushDataBuf>([](QXP*, unsigned char* data, std::int32_t length) {
        if (data)
            Record("bytes " + std::to_string(length));
        return true;
    }));
    t[kQXP_GetMovieBounds] = QXSlotOf(static_cast<qxp::GetMovieBounds>([](QXP*, std::int32_t* w, std::int32_t* h) {
        *w = 230;
        *h = 96;
        return true;
    }));
    t[kQXP_CallFunction2] = QXSlotOf(static_cast<qxp::CallFunction2>([](QXP*, const char* request, char** result) {
        Record(std::string("call ") + request);
        *result = nullptr;
        return true;
    }));
    t[kQXP_Play] = QXSlotOf(static_cast<qxp::Play>([](QXP*, std::int32_t play) {
        Record("play " + std::to_string(play));
        return true;
    }));
    t[kQXP_SetPlayerType] = QXSlotOf(static_cast<qxp::IntSetter>([](QXP*, std::int32_t type) {
        Record("type " + std::to_string(type));
        return true;
    }));
    t[kQXP_KillEdittextFocus] = QXSlotOf(static_cast<qxp::BoolQuery>([](QXP*) {
        Record("unfocus");
        return true;
    }));
    return 0;
}

namespace {

using namespace comppitest;

struct CompPiInterfaceFixture : CompPiSectionFixture {
    CompPiInterfaceFixture() { s_calls = &calls; }
    ~CompPiInterfaceFixture() override { s_calls = nullptr; }

    // The movie calls its host as a player does: the request through the
    // host's table, for the player `handle`.
    static QXError MovieCalls(QXP* handle, const std::string& request)
    {
        auto call = QXSlotAs<qxa::CallFunction>(s_host->entries[kQXA_CallFunction]);
        char* result = nullptr;
        const QXError answer = call(handle, request.c_str(), &result);
        if (result)
            QXA_MemFree(result);
        return answer;
    }
    static std::string Update(const std::string& pairs)
    {
        return "<invoke name=\"updateProperties\" returntype=\"xml\"><arguments>" + pairs + "</arguments></invoke>";
    }
    QXP* PlayerOfSection() const
    {
        PlayerPreview* player = section->GetPlayer();
        auto* instance = player ? player->GetPlayerInstance() : nullptr;
        return instance ? instance->GetPlayer() : nullptr;
    }
    // The inspector the section asks for its height.
    void BuildInInspector()
    {
        Build();
        section->SetInspector(&manager.GetOrCreateInspector());
    }
    float Height() const { return section->GetOriginalContentSize().y; }
    std::string Calls() const
    {
        std::string all;
        for (const std::string& call : calls)
            all += call + "\n";
        return all;
    }
    std::vector<std::string> calls;
};

const char* const kMaximum80 =
    "<array><property id=\"0\"><string>maximum</string></property><property id=\"1\"><number>80</number></property>"
    "<property id=\"2\"><string>nothere</string></property><property id=\"3\"><number>3</number></property></array>";
const char* const kMaximum50 =
    "<array><property id=\"0\"><string>maximum</string></property><property id=\"1\"><number>50</number></property>"
    "</array>";

TEST_F(CompPiInterfaceFixture, TheInterfaceMovieShowsInPlaceOfTheTreeAndItsCallsEditTheInstance)
{
    BuildInInspector();
    // Bytes with the signature of a movie (the recording player reads no
    // further); they reach the player from memory.
    std::vector<uint8_t> movie = {'F', 'W', 'S', 10, 8, 0, 0, 0};
    CSmartClipMovie& ui = component->GetPropertySymbol().m_customUIMovie;
    ui.SetFileName(CString(u"GaugePanel.swf"));
    ui.SetSwfBytes(movie);
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"maximum", u"50", ValueInfo::kValueTypeNumber),
                                    MakeParameter(u"", u"label", u"Fuel")});
    Show(s);
    ASSERT_TRUE(section->GetPlayer());
    EXPECT_TRUE(section->GetPlayer()->IsVisible());
    EXPECT_FALSE(section->treeSubview->IsVisible());
    EXPECT_FALSE(section->buttonSubview->IsVisible());
    EXPECT_FALSE(section->errorText->IsVisible());
    EXPECT_EQ(Height(), 96) << "the section takes the movie's height";
    // From the load on (the player's own start comes before it): the
    // bytes, the values, then the player set up and playing.
    const auto load = std::find(calls.begin(), calls.end(), "load file://test.swf");
    ASSERT_NE(load, calls.end()) << Calls();
    const std::vector<std::string> after(load, calls.end());
    ASSERT_GE(after.size(), 5u) << Calls();
    EXPECT_EQ(after[1], "bytes " + std::to_string(movie.size()));
    EXPECT_EQ(after[2].rfind("call <invoke name=\"onUpdate\"", 0), 0u) << after[2];
    EXPECT_NE(after[2].find("maximum"), std::string::npos);
    EXPECT_EQ(std::vector<std::string>(after.begin() + 3, after.begin() + 5),
              (std::vector<std::string>{"type 2", "play 0"}));
    // Shown again, the same movie is only sent the values.
    calls.clear();
    section->ShowHideItems(false);
    ASSERT_EQ(calls.size(), 2u) << Calls();
    EXPECT_EQ(calls[0].rfind("call <invoke name=\"onUpdate\"", 0), 0u);
    EXPECT_EQ(calls[1], "unfocus");

    QXP* own = PlayerOfSection();
    ASSERT_TRUE(own);
    struct Call {
        const char* what;
        std::string request;
        QXError answer;
        const char* maximum;
        size_t newSteps;
    };
    const Call cases[] = {
        {"another function", "<invoke name=\"update\"><arguments>" + std::string(kMaximum80) + "</arguments></invoke>",
         kQXFailed, "50", 0},
        {"no argument", Update(""), kQXFailed, "50", 0},
        {"two arguments", Update(std::string(kMaximum80) + "<string>x</string>"), kQXFailed, "50", 0},
        {"an object", Update("<object><property id=\"maximum\"><number>80</number></property></object>"), kQXFailed,
         "50", 0},
        {"equal values", Update(kMaximum50), kQXNoError, "50", 0},
        {"a changed value and an unknown name", Update(kMaximum80), kQXNoError, "80", 1},
    };
    for (const Call& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t steps = Steps().size();
        EXPECT_EQ(MovieCalls(own, c.request), c.answer);
        EXPECT_EQ(Value(s, 0).ToUtf8(), c.maximum);
        EXPECT_EQ(Steps().size(), steps + c.newSteps);
    }
    EXPECT_EQ(Steps().front(), PIComponentParametersController::kEditSetInstanceProperty);
    EXPECT_EQ(s->GetPropertyInstance().m_instanceProps.GetCount(), 2) << "an unknown name adds nothing";
    d.doc.Undo();
    EXPECT_EQ(Value(s, 0).ToUtf8(), "50");

    // Closed, the section lets the player go; opened, the movie is back.
    section->SetOpened(false);
    EXPECT_EQ(section->GetPlayer(), nullptr);
    calls.clear();
    section->SetOpened(true);
    ASSERT_TRUE(section->GetPlayer());
    EXPECT_TRUE(section->GetPlayer()->IsVisible());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "load file://test.swf"), calls.end()) << Calls();

    // A component definition changed in its dialog: the movie loads again.
    controller->SetActivated(true);
    calls.clear();
    kestopro::messaging::GetUserPropertiesModifiedMessageBroadcaster().BroadcastMessage({});
    EXPECT_NE(std::find(calls.begin(), calls.end(), "load file://test.swf"), calls.end()) << Calls();
    controller->SetActivated(false);
    calls.clear();
    kestopro::messaging::GetUserPropertiesModifiedMessageBroadcaster().BroadcastMessage({});
    EXPECT_TRUE(calls.empty()) << "a section taken out listens no more\n" << Calls();
    EXPECT_EQ(section->GetPlayer(), nullptr) << "and lets its player go";

    // Another player's movie does not reach the section.
    {
        PlayerPreview other;
        ASSERT_TRUE(other.GetPlayerInstance() && other.GetPlayerInstance()->GetPlayer());
        EXPECT_EQ(MovieCalls(other.GetPlayerInstance()->GetPlayer(), Update(kMaximum80)), kQXFailed);
        EXPECT_EQ(Value(s, 0).ToUtf8(), "50");
    }

    // A component without an interface movie shows the tree again.
    ui.SetFileName(CString());
    Show(s);
    EXPECT_EQ(section->GetPlayer(), nullptr) << "the player goes with its movie";
    EXPECT_TRUE(section->treeSubview->IsVisible());
    EXPECT_EQ(section->GetLoadedMovie(), nullptr);
}

TEST_F(CompPiInterfaceFixture, AMovieThatDoesNotLoadShowsTheErrorText)
{
    BuildInInspector();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a file that is not there", {}},
        {"bytes that are no movie", {'<', 'h', 't', 'm', 'l', '>'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        CSmartClipMovie& ui = component->GetPropertySymbol().m_customUIMovie;
        ui.ClearSwfData();
        ui.SetFileName(CString(u"/no/such/GaugePanel.swf"));
        if (!c.bytes.empty())
            ui.SetSwfBytes(c.bytes);
        CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"maximum", u"50", ValueInfo::kValueTypeNumber)});
        Show(s);
        EXPECT_TRUE(section->errorText->IsVisible());
        EXPECT_FALSE(section->treeSubview->IsVisible());
        EXPECT_FALSE(section->buttonSubview->IsVisible());
        EXPECT_TRUE(!section->GetPlayer() || !section->GetPlayer()->IsVisible());
        EXPECT_EQ(section->GetLoadedMovie(), nullptr) << "the next showing tries again";
        const auto text = section->errorText->GetFrame();
        EXPECT_EQ(Height(), text.y + text.height);
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("load", 0) == 0; }),
                  0) << "nothing reaches the player";
    }
}

// The section's player lets its movie run the application's scripts only
// when the movie is a file of the application's configuration; a movie a
// component carries in itself, or one from elsewhere, may not.
TEST_F(CompPiInterfaceFixture, OnlyAnInterfaceMovieOfTheConfigurationMayRunTheApplicationsScripts)
{
    BuildInInspector();
    const std::filesystem::path config(
        SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).ToUtf8());
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path ours = config / "GaugePanel.swf", elsewhere = std::filesystem::path(root) / "Away.swf";
    for (const auto& file : {ours, elsewhere})
        std::ofstream(file, std::ios::binary) << std::string("FWS\x0a\x08\0\0\0", 8);
    const struct {
        const char* what;
        std::filesystem::path file;
        bool inMemory;
        bool allowed;
    } cases[] = {
        {"the file of the configuration", ours, false, true},
        {"the bytes the component carries", ours, true, false},
        {"a file from elsewhere", elsewhere, false, false},
    };
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"maximum", u"50", ValueInfo::kValueTypeNumber)});
    CSmartClipMovie& ui = component->GetPropertySymbol().m_customUIMovie;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        section->SetOpened(false);
        ui.ClearSwfData();
        ui.SetFileName(CString::FromUtf8(c.file.string()));
        if (c.inMemory)
            ui.SetSwfBytes({'F', 'W', 'S', 10, 8, 0, 0, 0});
        calls.clear();
        section->SetOpened(true);
        Show(s);
        ASSERT_TRUE(section->GetPlayer() && section->GetPlayer()->GetPlayerInstance());
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.inMemory ? "load file://test.swf" : "load " + c.file.string()),
                  calls.end())
            << Calls();
        EXPECT_EQ(section->GetPlayer()->GetPlayerInstance()->GetAllowHVExecute(), c.allowed);
    }
}

} // namespace
