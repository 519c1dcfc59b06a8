// The in-panel preview over a recording player library: what each load asks
// of the player and in which order, the memory movie's address and bytes,
// a short memory read, the resource address, and the operations that go to
// the player unchanged.
#include "ui/swfviewer/PlayerPreview.h"
#include "ui/swfviewer/DimAndCuePointPlayerWnd.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Dialogs/CustomControlAdapters.h"
#include "Utility/CSMemFile.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/PlayerView.h"
#include "ui/swfviewer/SkinPreviewPlayer.h"
#include "Utility/URI.h"
#include "revozodod/UTF.h"
#include "revozodod/XmlUtils.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

#include <cstdlib>
#include <filesystem>

namespace {

// What the player library was asked, in order.
std::vector<std::string>* s_calls = nullptr;
// Bytes from all push calls joined in order. The closing call passes no data and adds nothing.
std::vector<std::uint8_t> s_pushed;
// Makes the load entry answer 1, after it has recorded the call.
bool s_refuseLoad = false;

// Calls that arrive while no test is running are dropped, so a player may outlive its test's
// record.
void Record(const std::string& call)
{
    if (s_calls)
        s_calls->push_back(call);
}

} // namespace

// This symbol can be defined only once in a program, so these tests cannot be linked together with
// another file that defines it. Slots that are not filled here stay as they were handed over,
// which is how an operation the library lacks is tested.
extern "C" std::int32_t KestoProgramPlayer_Initialize(const QXAFunctionTable*, QXPFunctionTable* table)
{
    QXSlot* t = table->entries;
    t[kQXP_CreatePlayer] = QXSlotOf(static_cast<qxp::CreatePlayer>([](QXP*) -> std::int32_t { return 0; }));
    t[kQXP_DeletePlayer] = QXSlotOf(static_cast<qxp::DeletePlayer>([](QXP*) {}));
    t[kQXP_SetBitmap] = QXSlotOf(static_cast<qxp::SetBitmap>([](QXP*, const QXBitmap*) -> std::int32_t { return 0; }));
    t[kQXP_LoadMovie] = QXSlotOf(static_cast<qxp::LoadMovie>(
        [](QXP*, std::int32_t level, const char* url, std::int32_t play) -> std::int32_t {
            // Written as "load level address", with " play" added when the movie is to start at
            // once. It is noted before the refusal, so a refused load still shows up in the list.
            Record("load " + std::to_string(level) + " " + url + (play ? " play" : ""));
            return s_refuseLoad ? 1 : 0;
        }));
    t[kQXP_SetScaleMode] = QXSlotOf(static_cast<qxp::IntSetter>([](QXP*, std::int32_t mode) {
        Record("scale " + std::to_string(mode));
        return true;
    }));
    t[kQXP_SetTransparentBackground] = QXSlotOf(static_cast<qxp::IntSetter>([](QXP*, std::int32_t on) {
        Record("transparent " + std::to_string(on));
        return true;
    }));
    t[kQXP_PushData] = QXSlotOf(static_cast<qxp::PushData>([](QXP*, std::int32_t flag, std::int32_t value) {
        Record("push " + std::to_string(flag) + " " + std::to_string(value));
        return true;
    }));
    t[kQXP_PushDataBuf] = QXSlotOf(static_cast<qxp::PushDataBuf>([](QXP*, unsigned char* data, std::int32_t length) {
        // A null pointer is written as "end": it marks the end of the pushed data, not an empty
        // block.
        Record("bytes " + std::to_string(length) + (data ? "" : " end"));
        if (data)
            s_pushed.insert(s_pushed.end(), data, data + length);
        return true;
    }));
    t[kQXP_GotoFrame] = QXSlotOf(static_cast<qxp::IntSetter>([](QXP*, std::int32_t frame) {
        Record("goto " + std::to_string(frame));
        // The answer depends on the argument so that a test can see it come back unchanged: frame
        // 3 gives true, frame 0 false.
        return frame > 0;
    }));
    t[kQXP_SetLoop] = QXSlotOf(static_cast<qxp::IntSetter>([](QXP*, std::int32_t loop) {
        Record("loop " + std::to_string(loop));
        return true;
    }));
    return 0;
}

namespace {

class PlayerPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record belongs to the fixture and starts empty for each test, while the bytes and
        // the refusal flag are static and must be reset by hand.
        s_calls = &calls;
        s_pushed.clear();
        s_refuseLoad = false;
    }
    void TearDown() override { s_calls = nullptr; }
    std::string Movie(const std::string& name)
    {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        const std::string path = std::string(root ? root : "/tmp") + "/" + name;
        // The temporary stream closes at the end of this statement, so the movie is complete on
        // disk when its path is returned.
        std::ofstream(path, std::ios::binary) << "FWS";
        return path;
    }
    std::vector<std::string> calls;
};

TEST_F(PlayerPreviewTest, ALoadFromDiskSetsScaleAndBackgroundAndPushesOnlyWhenPlaying)
{
    tarvel::PlayerPreview preview;
    ASSERT_NE(preview.GetPlayerInstance(), nullptr);
    EXPECT_EQ(preview.GetChildren().size(), 1u);
    EXPECT_EQ(preview.GetChildren()[0].get(), preview.GetAdapter());
    const std::string path = Movie("a.swf");
    // Widens character by character, which is right only as long as the path is plain ASCII.
    const std::u16string path16(path.begin(), path.end());
    EXPECT_TRUE(preview.LoadFileFromDisk(path16, false));
    // The order counts: scale mode and background are set after the load was accepted. Without
    // playing there is no push at the end.
    EXPECT_EQ(calls, (std::vector<std::string>{"load 0 " + path, "scale 0", "transparent 0"}));
    calls.clear();
    EXPECT_TRUE(preview.LoadFileFromDisk(path16, true));
    EXPECT_EQ(calls, (std::vector<std::string>{"load 0 " + path + " play", "scale 0", "transparent 0", "push 1 0"}));
    // A missing file never reaches the player; a refused load stops there.
    calls.clear();
    EXPECT_FALSE(preview.LoadFileFromDisk(u"/no/such/movie.swf", true));
    EXPECT_TRUE(calls.empty());
    s_refuseLoad = true;
    // The file exists, so the load is tried, but after the refusal neither scale nor background
    // nor push may follow.
    EXPECT_FALSE(preview.LoadFileFromDisk(path16, true));
    EXPECT_EQ(calls, (std::vector<std::string>{"load 0 " + path + " play"}));
}

TEST_F(PlayerPreviewTest, MemoryMoviesArePushedUnderTheTestAddress)
{
    tarvel::PlayerPreview preview;
    unsigned char bytes[] = {'F', 'W', 'S', 10, 1, 2};
    EXPECT_TRUE(preview.LoadFileFromMemory(bytes, 6));
    // The load comes first without " play", then the bytes, then the end mark. Bytes pushed before
    // the load would belong to no movie.
    EXPECT_EQ(calls, (std::vector<std::string>{"load 0 file://test.swf", "bytes 6", "bytes 0 end"}));
    EXPECT_EQ(s_pushed, std::vector<std::uint8_t>(bytes, bytes + 6));
    // A null buffer is refused even though the length says 6.
    EXPECT_FALSE(preview.LoadFileFromMemory(nullptr, 6));

    calls.clear();
    s_pushed.clear();
    CSMemFile file;
    file.Write(bytes, sizeof bytes);
    // Writing leaves the position behind the last byte, so without this the load would read
    // nothing.
    file.SeekToBegin();
    EXPECT_TRUE(preview.LoadFileFromMemory(&file));
    EXPECT_EQ(calls, (std::vector<std::string>{"load 0 file://test.swf", "bytes 6", "bytes 0 end"}));
    EXPECT_EQ(s_pushed.size(), 6u);
    // A read that comes up short (the file is at its end) loads nothing.
    calls.clear();
    EXPECT_FALSE(preview.LoadFileFromMemory(&file));
    EXPECT_TRUE(calls.empty());
    // A refused load pushes nothing.
    s_refuseLoad = true;
    // The refused load is the last call: neither the bytes nor the end mark may go to a player
    // that did not take the movie.
    EXPECT_FALSE(preview.LoadFileFromMemory(bytes, 6));
    EXPECT_EQ(calls, (std::vector<std::string>{"load 0 file://test.swf"}));
}

TEST_F(PlayerPreviewTest, ResourcesAndTheOperationsGoToThePlayer)
{
    tarvel::PlayerPreview preview;
    // There is no application with resources in this test, so the name goes out as a resource
    // address, with the type swf added and playing.
    preview.LoadFileFromResource(u"skin1");
    EXPECT_TRUE(preview.QXP_GotoFrame(3));
    EXPECT_FALSE(preview.QXP_GotoFrame(0)) << "the player's answer, unchanged";
    EXPECT_TRUE(preview.QXP_SetLoop(0));
    EXPECT_TRUE(preview.QXP_SetScaleMode(2));
    // This call and the next add nothing to the record, as the exact list below shows.
    preview.EnableContextMenu(true);
    preview.InitControls();
    EXPECT_EQ(calls, (std::vector<std::string>{"load 0 res://skin1:swf play", "goto 3", "goto 0", "loop 0", "scale 2"}));
    // An operation the player library lacks answers false.
    EXPECT_FALSE(preview.QXP_Zoom100());
    preview.SetKeyboardEventOverride(true);
    EXPECT_TRUE(preview.GetPlayerView()->GetKeyboardEventOverride());
    // The adapter takes the preview's size, and the player view with it.
    preview.SetFrame({0, 0, 120, 90});
    EXPECT_EQ(preview.GetAdapter()->GetFrame().width, 120);
    EXPECT_EQ(preview.GetPlayerView()->UI_GetLocalRectF().height, 90);
}

TEST_F(PlayerPreviewTest, TheLayoutsControlTakesItsWidgetsSizeAndOnlyTheBitmapPreviewKeepsTheKeyboard)
{
    // keyboard is the keyboard override expected on the player view inside the preview.
    struct Case {
        const char* name;
        corvane::dictionary_t parameters;
        float width;
        float height;
        bool keyboard;
    };
    // Without parameters the size is 100 by 100. The name is compared with its case, so the
    // lower-case row gets the same preview but not the keyboard override.
    const std::vector<Case> cases = {
        {"UI_BITMAP_PREVIEW", {}, 100, 100, true},
        {"UI_PREVIEW", {{"width", 240.0}, {"height", 180.0}}, 240, 180, false},
        {"ui_bitmap_preview", {}, 100, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto adapter = tarvel::PlayerPreviewAdapterFactory(c.parameters, nubraardwynilsk::WidgetNode{"widget", c.name, 1},
                                                           nubraardwynilsk::FactoryToken{});
        auto* preview = dynamic_cast<tarvel::PlayerPreview*>(adapter->GetView().get());
        ASSERT_NE(preview, nullptr);
        // The widget's name is carried over as the node's id, which is how the rest of the layout
        // can find it.
        EXPECT_EQ(preview->GetNodeID(), c.name);
        EXPECT_EQ(preview->GetFrame().width, c.width);
        EXPECT_EQ(preview->GetFrame().height, c.height);
        ASSERT_NE(preview->GetPlayerView(), nullptr);
        EXPECT_EQ(preview->GetPlayerView()->GetKeyboardEventOverride(), c.keyboard);
    }
}

// The video measuring dialog's slot: its own preview whatever the name,
// sized as the player preview, nothing reported yet, never the keyboard.
TEST_F(PlayerPreviewTest, TheVideoMeasuringPreviewIsMadeForAnyNameAndStartsWithNothingReported)
{
    // The second name would get the keyboard override from the other factory; here it must not.
    for (const char* name : {"UI_FlvLoadDim_PLAYWINDOW", "UI_BITMAP_PREVIEW", "anything"}) {
        SCOPED_TRACE(name);
        auto adapter = tarvel::DimPlayerPreviewAdapterFactory({}, nubraardwynilsk::WidgetNode{"placeholder", name, 1},
                                                              nubraardwynilsk::FactoryToken{});
        ASSERT_NE(adapter, nullptr);
        auto* preview = dynamic_cast<tarvel::dialogs::DimAndCuePointPlayerWnd*>(adapter->GetView().get());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->GetNodeID(), name);
        auto* kesto = dynamic_cast<tarvel::custom_controls::UI_KestoWidgetAdapter*>(adapter.get());
        EXPECT_EQ(kesto->GetNUBRAIlskRoot()->GetName(), "kesto_player_preview");
        EXPECT_TRUE(kesto->GetNUBRAIlskRoot()->HoldsCountedReference());
        EXPECT_TRUE(kesto->GetIsContainer());
        EXPECT_EQ(adapter->GetPreferredSize().width, 100);
        EXPECT_EQ(adapter->GetPreferredSize().height, 100);
        // -1 stands for "not reported yet", as a number for the size and as text for duration and
        // frame rate, so it cannot be mistaken for a real measurement.
        EXPECT_EQ(preview->GetVideoWidth(), -1);
        EXPECT_EQ(preview->GetVideoHeight(), -1);
        EXPECT_EQ(preview->GetDuration(), CString(u"-1"));
        EXPECT_EQ(preview->GetVideoFrameRate(), CString(u"-1"));
        EXPECT_TRUE(preview->GetCuePointXML().IsEmpty());
        EXPECT_EQ(preview->GetDialog(), nullptr);
        ASSERT_NE(preview->GetPlayerView(), nullptr);
        EXPECT_FALSE(preview->GetPlayerView()->GetKeyboardEventOverride());
    }
    // A size is taken only from a number: 320 is used, while the text "tall" is ignored and the
    // height stays at 100.
    auto sized = tarvel::DimPlayerPreviewAdapterFactory({{"width", 320.0}, {"height", "tall"}},
                                                        nubraardwynilsk::WidgetNode{"placeholder", "x", 1},
                                                        nubraardwynilsk::FactoryToken{});
    EXPECT_EQ(sized->GetPreferredSize().width, 320);
    EXPECT_EQ(sized->GetPreferredSize().height, 100);
}

// The movie's calls reach the measuring preview through its player: the
// size goes into the preview and into the model of the dialog that shows
// it, the end of playback closes that dialog with response 1.
TEST_F(PlayerPreviewTest, TheMeasuringMoviesCallsReachTheDialogThroughThePlayer)
{
    // The response starts at -1, a normal finish stores its own value and an error stores 0, so
    // the three outcomes can be told apart.
    struct Dialog : tarvel::DimReplyListener {
        tarvel::CuePointsModel model;
        int response = -1;
        tarvel::CuePointsModel* GetCuePointsModel() override { return &model; }
        void Finish(int r) override { response = r; }
        void OnError() override { response = 0; }
    } dialog;
    auto preview = std::make_shared<tarvel::dialogs::DimAndCuePointPlayerWnd>();
    ASSERT_NE(preview->GetPlayerInstance(), nullptr);
    // The preview must know its dialog before the movie calls, since each call is passed on to
    // whichever dialog is set.
    preview->SetDialog(&dialog);
    preview->InstallCallFunctionHandler();
    auto* player = preview->GetPlayerInstance();
    // The argument is escaped markup inside markup. Once unescaped it reads as a width of 64 and a
    // height of 48, and the answer 0 means the call was taken.
    EXPECT_EQ(player->QXA_CallFunction("<invoke name=\"isReady\" returntype=\"xml\"><arguments><string>"
                                       "&lt;width&gt;64&lt;/width&gt;&lt;height&gt;48&lt;/height&gt;</string>"
                                       "</arguments></invoke>",
                                       nullptr),
              0);
    EXPECT_EQ(preview->GetVideoWidth(), 64);
    EXPECT_EQ(dialog.model.m_width, 64);
    EXPECT_EQ(dialog.model.m_height, 48);
    // The same call with a number instead of text is not taken and answers 1.
    EXPECT_EQ(player->QXA_CallFunction("<invoke name=\"isReady\"><arguments><number>1</number></arguments></invoke>",
                                       nullptr),
              1);
    // Neither the size report nor the refused call may close the dialog; only the end of playback
    // does.
    EXPECT_EQ(dialog.response, -1);
    player->QXA_CallFunction("<invoke name=\"onStatusHandler\"><arguments><string>&lt;status&gt;"
                             "NetStream.Play.Stop&lt;/status&gt;</string></arguments></invoke>",
                             nullptr);
    EXPECT_EQ(dialog.response, 1);
}

// A measuring movie is told the content path in the form the player
// loads, escaped, in a call with no other attributes.
TEST_F(PlayerPreviewTest, TheMeasuringMovieIsToldTheContentPathItLoads)
{
    tarvel::CuePointsModel model;
    model.SetContentPath(u"/x/a&b.flv");
    EXPECT_EQ(tarvel::dialogs::DimAndCuePointPlayerWnd::ReloadRequest(model),
              "<invoke name=\"reload\"><arguments><string>file:///x/a&amp;b.flv</string></arguments></invoke>");
}

// The layouts' generic slot shows a player preview for "UI_PREVIEW" once
// the application has installed it, and never keeps the keyboard for it.
TEST_F(PlayerPreviewTest, ThePlaceholderPreviewIsAPlayerPreviewThatLeavesTheKeyboard)
{
    // Registers a maker that all placeholder slots share, so the test takes it out again at the
    // end.
    tarvel::InstallPlaceholderPlayerPreview();
    for (const char* name : {"UI_PREVIEW", "UI_BITMAP_PREVIEW"}) {
        SCOPED_TRACE(name);
        auto adapter = tarvel::custom_controls::KestoPlaceholderAdapterFactory(
            {}, nubraardwynilsk::WidgetNode{"placeholder", name, 1}, nubraardwynilsk::FactoryToken{});
        // For other names the factory answers null instead of an empty adapter, and a caller has
        // to check for that.
        if (std::string(name) != "UI_PREVIEW") {
            EXPECT_EQ(adapter, nullptr);
            continue;
        }
        ASSERT_NE(adapter, nullptr);
        auto* preview = dynamic_cast<tarvel::PlayerPreview*>(adapter->GetView().get());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->GetNodeID(), name);
        auto* kesto = dynamic_cast<tarvel::custom_controls::UI_KestoWidgetAdapter*>(adapter.get());
        EXPECT_EQ(kesto->GetNUBRAIlskRoot()->GetName(), "kesto_player_preview");
        // The placeholder prefers a width of 200, where the two preview factories above start from
        // 100.
        EXPECT_EQ(kesto->GetPreferredWidth(), 200);
        ASSERT_NE(preview->GetPlayerView(), nullptr);
        EXPECT_FALSE(preview->GetPlayerView()->GetKeyboardEventOverride());
    }
    tarvel::custom_controls::SetPlaceholderPlayerPreviewMaker(nullptr);
}

} // namespace

namespace {

// A movie of the application's resources reaches the player as its bytes
// under the memory address, playing; one the resources lack keeps its
// resource address.
TEST_F(PlayerPreviewTest, AResourceMovieIsPushedAsItsBytes)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::filesystem::path folder = std::filesystem::path(root ? root : "/tmp") / "preview-resources";
    std::filesystem::create_directories(folder / "swf");
    // The hex escape ends with the string, so the file holds exactly four bytes, the last of them
    // 10.
    std::ofstream(folder / "swf" / "loader.swf", std::ios::binary) << "FWS\x0a";
    kestopro::App app;
    // The application takes over the manager. The preview looks for resources through the
    // application, so both must be in place before the load.
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(folder));
    tarvel::PlayerPreview preview;
    preview.LoadFileFromResource(u"loader");
    // Unlike a movie loaded from a memory buffer, which waits, this one is told to play. The
    // player gets the bytes themselves and never has to resolve a resource address.
    EXPECT_EQ(calls, (std::vector<std::string>{"load 0 file://test.swf play", "bytes 4", "bytes 0 end"}));
    EXPECT_EQ(s_pushed, (std::vector<std::uint8_t>{'F', 'W', 'S', 0x0a}));
    calls.clear();
    preview.LoadFileFromResource(u"absent");
    EXPECT_EQ(calls, (std::vector<std::string>{"load 0 res://absent:swf play"}));
}

// The chooser's load request as the player gets it: a skin file directly in
// a skins folder as a data address of its bytes; a file elsewhere (beside
// the folder, in a folder inside it, missing) or a web address as no skin;
// other requests and the empty load unchanged.
TEST(SkinLoadRequest, OnlyASkinFileOfTheFoldersReachesThePlayerAsItsBytes)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::filesystem::path base = std::filesystem::path(root ? root : "/tmp") / "skin-requests";
    // The blank and the ampersand make the address need both URI encoding and markup escaping, and
    // both must be undone before the folder can be compared.
    const std::filesystem::path skins = base / "Skins & more";
    std::filesystem::create_directories(skins / "inner");
    std::ofstream(skins / "Plain.swf", std::ios::binary) << "FWSab";
    // This file and the one beside the folder exist, so they are refused for where they lie and
    // not because they cannot be read.
    std::ofstream(skins / "inner" / "Deep.swf", std::ios::binary) << "FWS";
    std::ofstream(base / "Beside.swf", std::ios::binary) << "FWS";
    // Builds the address as the chooser would send it: local path to URI, then markup escaping,
    // then UTF-8.
    const auto uri = [](const std::filesystem::path& path) {
        CURI made;
        made.LocalPathToURI(CString::FromUtf8(path.string()));
        return revozodod::utility::UTF16to8(
            revozodod::xml::utils::EncodeReservedCharacters(made.ToString().Str()));
    };
    const auto load = [](const std::string& url) {
        return "<invoke name=\"loadIt\"><arguments><string>" + url + "</string></arguments></invoke>";
    };
    // The load with an empty address is also what a refused request turns into, so the player
    // still receives a call, just without a skin.
    const std::string none = load("");
    // The five bytes FWSab become RldTYWI= in base64: FWS gives RldT, and ab gives YWI with one
    // padding sign. The row with .. begins with the skins folder's path but ends beside it, so the
    // path has to be resolved before it is judged.
    const struct {
        const char* what;
        std::string request, sent;
    } cases[] = {
        {"a skin of the folder", load(uri(skins / "Plain.swf")),
         load("data:application/octet-stream;base64,RldTYWI=")},
        {"a file beside the folder", load(uri(base / "Beside.swf")), none},
        {"a file in a folder inside it", load(uri(skins / "inner" / "Deep.swf")), none},
        {"a missing file", load(uri(skins / "Gone.swf")), none},
        {"the folder's parent through ..", load(uri(skins / ".." / "Beside.swf")), none},
        {"a web address", load("http://elsewhere/Skin.swf"), none},
        {"no skin", none, none},
        {"another call", "<invoke name=\"hideIt\"/>", "<invoke name=\"hideIt\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tarvel::SkinLoadRequestForPlayer(c.request, {skins}), c.sent);
    }
    // An empty folder list admits nothing, even a skin that was accepted a moment ago.
    EXPECT_EQ(tarvel::SkinLoadRequestForPlayer(load(uri(skins / "Plain.swf")), {}), none) << "no folders";
}

} // namespace
