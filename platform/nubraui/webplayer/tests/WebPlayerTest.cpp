// The web player through its entry point and its tables, as the player
// manager drives it, on a page offscreen: the movie shows in the host's
// window, traces come in order, fscommands reach the host, a movie's dialog
// calls reach the host's custom actions and get their answers, Rewind and
// Forward step it, damaged movies give one error; on a display, the main
// window keeps its native window when a page joins it; and the header reader.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <zlib.h>

#include "SwfHeader.h"
#include "nubraui/webplayer/tests/TestMovies.h"
#include "nubraui/QtFront.h"
#include "playerengine/QXAbi.h"

namespace {

using kestotest::Movie;
using kestotest::TracingMovie;

// What the player asked of its host.
struct HostRecord {
    QWidget* window = nullptr;
    std::vector<std::string> traces;
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, std::string>> fscommands;
    // The dialog calls (code, name, value) and the dialog's values.
    std::vector<std::tuple<int, std::string, std::string>> actions;
    std::map<std::string, std::string> values{{"speed", "1"}};
    int freed = 0;
};
HostRecord* s_record = nullptr;

QXAFunctionTable HostTable()
{
    QXAFunctionTable table{};
    table.entries[kQXA_GetWindowHandle] =
        QXSlotOf(static_cast<qxa::GetWindowHandle>([](QXP*) -> void* { return s_record ? s_record->window : nullptr; }));
    table.entries[kQXA_Trace] = QXSlotOf(static_cast<qxa::Trace>([](QXP*, const char* text) -> QXError {
        s_record->traces.emplace_back(text);
        return 0;
    }));
    table.entries[kQXA_SendError] =
        QXSlotOf(static_cast<qxa::SendError>([](QXP*, QXPlayerError, const char* text) -> QXError {
            s_record->errors.emplace_back(text);
            return 0;
        }));
    table.entries[kQXA_FSCommand] =
        QXSlotOf(static_cast<qxa::FSCommand>([](QXP*, const char* command, const char* arguments) {
            s_record->fscommands.emplace_back(command, arguments);
            return true;
        }));
    // The host's custom actions, as a dialog answers them: a name the
    // dialog has is read and set, accept and cancel succeed.
    table.entries[kQXA_CustomAction] = QXSlotOf(static_cast<qxa::CustomAction>(
        [](QXP*, std::int32_t code, const char* name, const char* value, char** result) -> QXError {
            s_record->actions.emplace_back(code, name ? name : "", value ? value : "");
            const auto it = name ? s_record->values.find(name) : s_record->values.end();
            switch (code) {
            case 4:
                if (it == s_record->values.end())
                    return 1;
                *result = strdup(it->second.c_str());
                return 0;
            case 5:
                if (it == s_record->values.end())
                    return 1;
                it->second = value ? value : "";
                return 0;
            case 7:
            case 8: return 0;
            default: return 1;
            }
        }));
    table.entries[kQXA_MemFree] = QXSlotOf(static_cast<qxa::MemFree>([](void* p) {
        ++s_record->freed;
        std::free(p);
        return 0;
    }));
    return table;
}

std::filesystem::path WriteMovie(const std::string& name, const std::string& bytes)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::filesystem::path path = std::filesystem::path(root ? root : "/tmp") / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

bool SettleUntil(const std::function<bool()>& done, int milliseconds = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class WebPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "nubraui_webplayer_tests";
        static char* argv[] = {name, nullptr};
        s_toolkit = new nubraui::Toolkit(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete s_toolkit;
        s_toolkit = nullptr;
    }

    void SetUp() override
    {
        s_record = &record;
        window = std::make_unique<QWidget>();
        window->resize(200, 200);
        window->show();
        record.window = window.get();
        void* module = dlopen(KESTO_WEB_PLAYER, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(module) << dlerror();
        auto entry = reinterpret_cast<QXEntryPoint>(dlsym(module, "ExternalPlayer_Initialize"));
        ASSERT_TRUE(entry);
        host = HostTable();
        ASSERT_EQ(entry(&host, &table), 0);
        handle.playerData = nullptr;
        handle.instance = nullptr;
        ASSERT_EQ(Slot<qxp::CreatePlayer>(kQXP_CreatePlayer)(&handle), 0);
    }
    void TearDown() override
    {
        if (auto remove = Slot<qxp::DeletePlayer>(kQXP_DeletePlayer))
            remove(&handle);
        window.reset();
        s_record = nullptr;
    }

    template <class F>
    F Slot(QXPSlot slot)
    {
        return QXSlotAs<F>(table.entries[slot]);
    }
    bool Load(const std::filesystem::path& path)
    {
        return Slot<qxp::LoadMovie>(kQXP_LoadMovie)(&handle, 0, path.c_str(), 1) == 0;
    }
    bool Running() { return Slot<qxp::BoolQuery>(kQXP_IsRunning)(&handle); }
    QRgb PixelAt(int x, int y) { return window->grab().toImage().pixel(x, y); }

    static inline nubraui::Toolkit* s_toolkit = nullptr;
    HostRecord record;
    std::unique_ptr<QWidget> window;
    QXAFunctionTable host{};
    QXPFunctionTable table{};
    QXP handle{};
};

TEST_F(WebPlayerTest, AMovieShowsInTheHostsWindowAfterItsFirstFrame)
{
    ASSERT_TRUE(Load(WriteMovie("square.swf", Movie(1, nullptr))));
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(Slot<qxp::GetMovieBounds>(kQXP_GetMovieBounds)(&handle, &width, &height));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 200);
    ASSERT_TRUE(SettleUntil([&] { return Running(); })) << "the page reports its first frame";
    ASSERT_TRUE(SettleUntil([&] { return qRed(PixelAt(100, 100)) > 180 && qGreen(PixelAt(100, 100)) < 80; }, 5000))
        << std::hex << PixelAt(100, 100);
    EXPECT_EQ(PixelAt(20, 20) & 0xFFFFFF, 0xFFFFFFu) << "the stage's white";
    EXPECT_TRUE(record.errors.empty());
}

// A "file://" address that names no file takes the movie's bytes in pieces
// until an empty one; the movie then shows (and plays).
TEST_F(WebPlayerTest, AMoviePushedInPiecesUnderAFileAddressShows)
{
    const std::string movie = Movie(1, nullptr);
    std::vector<std::uint8_t> bytes(movie.begin(), movie.end());
    ASSERT_GT(bytes.size(), 8u);
    ASSERT_EQ(Slot<qxp::LoadMovie>(kQXP_LoadMovie)(&handle, 0, "file://test.swf", 0), 0);
    auto push = Slot<qxp::PushDataBuf>(kQXP_PushDataBuf);
    const std::int32_t half = static_cast<std::int32_t>(bytes.size() / 2);
    EXPECT_TRUE(push(&handle, bytes.data(), half));
    EXPECT_TRUE(push(&handle, bytes.data() + half, static_cast<std::int32_t>(bytes.size()) - half));
    EXPECT_TRUE(push(&handle, nullptr, 0));
    EXPECT_FALSE(push(&handle, bytes.data(), 4)) << "the movie ended";
    ASSERT_TRUE(SettleUntil([&] { return Running(); })) << "the page reports its first frame";
    ASSERT_TRUE(SettleUntil([&] { return qRed(PixelAt(100, 100)) > 180 && qGreen(PixelAt(100, 100)) < 80; }, 5000))
        << std::hex << PixelAt(100, 100);
    EXPECT_TRUE(record.errors.empty());
}

TEST_F(WebPlayerTest, TracesComeInOrderAndTheFsCommandReachesTheHost)
{
    ASSERT_TRUE(Load(WriteMovie("ten.swf", TracingMovie())));
    ASSERT_TRUE(SettleUntil([&] { return record.traces.size() >= 10; }));
    for (int frame = 1; frame <= 10; ++frame)
        EXPECT_EQ(record.traces[static_cast<std::size_t>(frame - 1)], "frame " + std::to_string(frame));
    ASSERT_FALSE(record.fscommands.empty());
    EXPECT_EQ(record.fscommands.front(), (std::pair<std::string, std::string>{"hello", "world"}));
    EXPECT_EQ(Slot<qxp::IntQuery>(kQXP_TotalFrames)(&handle), 10);
}

// A movie read from a file loads the files beside it by their plain names
// (as the runtime shared libraries copied beside a published movie), and
// nothing outside its folder.
TEST_F(WebPlayerTest, AMovieLoadsTheFilesBesideItAndNothingAboveIt)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::filesystem::path folder = std::filesystem::path(root ? root : "/tmp") / "beside";
    std::filesystem::create_directories(folder);
    const auto write = [](const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    const auto tracing = [](const std::string& text) {
        return Movie(1, [text](int) { return kestotest::Push(text) + "\x26"; });
    };
    const auto load = [](const std::string& url, const std::string& target) {
        const std::string data = url + '\0' + target + '\0';
        return std::string("\x83", 1) + static_cast<char>(data.size()) + '\0' + data;
    };
    write(folder / "beside.swf", tracing("beside"));
    write(folder.parent_path() / "above.swf", tracing("above"));
    write(folder / "main.swf", Movie(1, [&](int) {
              return load("../above.swf", "_level2") + load("beside.swf", "_level1") + kestotest::Push("main") + "\x26";
          }));
    ASSERT_TRUE(Load(folder / "main.swf"));
    ASSERT_TRUE(SettleUntil([&] {
        return std::find(record.traces.begin(), record.traces.end(), "beside") != record.traces.end();
    })) << "the file beside the movie";
    SettleUntil([] { return false; }, 500);
    EXPECT_EQ(std::find(record.traces.begin(), record.traces.end(), "above"), record.traces.end());
    EXPECT_NE(std::find(record.traces.begin(), record.traces.end(), "main"), record.traces.end());
}

// The page runs the host's requests when it gets to them: traces of frames
// played before a request can still come after it. The movie is stopped
// and left to fall quiet first, so that every trace after that comes from
// the steps.
TEST_F(WebPlayerTest, RewindThenSixStepsForwardShowFrameSeven)
{
    ASSERT_TRUE(Load(WriteMovie("steps.swf", TracingMovie())));
    ASSERT_TRUE(SettleUntil([&] { return Running() && !record.traces.empty(); }));
    ASSERT_TRUE(Slot<qxp::BoolQuery>(kQXP_StopPlay)(&handle));
    // Quiet: no new trace in the last half second.
    std::size_t quiet = record.traces.size();
    QElapsedTimer since;
    ASSERT_TRUE(SettleUntil([&] {
        if (record.traces.size() != quiet || !since.isValid()) {
            quiet = record.traces.size();
            since.start();
            return false;
        }
        return since.elapsed() > 500;
    }));
    const std::size_t before = record.traces.size();
    auto gotoFrame = Slot<qxp::GotoFrame>(kQXP_GotoFrame);
    auto current = Slot<qxp::IntQuery>(kQXP_CurrentFrame);
    ASSERT_TRUE(gotoFrame(&handle, 0));
    EXPECT_FALSE(Slot<qxp::IntQuery>(kQXP_IsPlaying)(&handle)) << "Rewind stops the movie";
    for (int step = 0; step < 6; ++step)
        ASSERT_TRUE(gotoFrame(&handle, current(&handle) + 1));
    EXPECT_EQ(current(&handle), 6);
    ASSERT_TRUE(SettleUntil([&] { return record.traces.size() > before && record.traces.back() == "frame 7"; }));
    // Nothing plays on.
    const std::size_t traced = record.traces.size();
    SettleUntil([] { return false; }, 500);
    std::string all;
    for (const std::string& trace : record.traces)
        all += trace + "; ";
    EXPECT_EQ(record.traces.size(), traced) << all;
    // Rewind traces frame 1 again unless the movie stood on it; the steps
    // then trace frames 2 to 7 in order.
    ASSERT_GE(traced - before, 6u) << all;
    for (int frame = 2; frame <= 7; ++frame)
        EXPECT_EQ(record.traces[traced - 8 + static_cast<std::size_t>(frame)], "frame " + std::to_string(frame)) << all;
}

TEST_F(WebPlayerTest, ADamagedMovieGivesOneErrorAndTheNextMovieStillPlays)
{
    const std::string good = TracingMovie();
    for (const std::string& bad : {good.substr(0, 40), std::string("FWS\x08\xff\xff\xff\x7f", 8) + good.substr(8),
                                   std::string("hello world, no movie")}) {
        record.errors.clear();
        EXPECT_FALSE(Load(WriteMovie("bad.swf", bad)));
        EXPECT_EQ(record.errors.size(), 1u);
    }
    EXPECT_FALSE(Load("/nonexistent/folder/movie.swf"));
    record.errors.clear();
    ASSERT_TRUE(Load(WriteMovie("good.swf", good)));
    ASSERT_TRUE(SettleUntil([&] { return !record.traces.empty(); }));
    EXPECT_TRUE(record.errors.empty());
}

// A movie loaded again before the page has fetched the first load (an
// extension panel reloading at once) plays; the page's player does not
// stop over the fetch it abandoned.
TEST_F(WebPlayerTest, AMovieLoadedAgainAtOncePlaysWithoutAnError)
{
    const std::filesystem::path movie = WriteMovie("again.swf", TracingMovie());
    ASSERT_TRUE(Load(movie));
    ASSERT_TRUE(Load(movie));
    ASSERT_TRUE(SettleUntil([&] { return Running() && !record.traces.empty(); }));
    SettleUntil([] { return false; }, 500);
    EXPECT_TRUE(record.errors.empty()) << (record.errors.empty() ? std::string() : record.errors.front());
    EXPECT_EQ(record.traces.front(), "frame 1");
}

TEST_F(WebPlayerTest, APageOfADeletedPlayerServesTheNextOne)
{
    ASSERT_TRUE(Load(WriteMovie("first.swf", TracingMovie())));
    ASSERT_TRUE(SettleUntil([&] { return Running(); }));
    Slot<qxp::DeletePlayer>(kQXP_DeletePlayer)(&handle);
    EXPECT_EQ(handle.playerData, nullptr);
    ASSERT_EQ(Slot<qxp::CreatePlayer>(kQXP_CreatePlayer)(&handle), 0);
    record.traces.clear();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(Load(WriteMovie("second.swf", TracingMovie())));
    ASSERT_TRUE(SettleUntil([&] { return Running() && !record.traces.empty(); }));
    EXPECT_EQ(record.traces.front(), "frame 1") << "the new movie from its start";
}

// On a display (under Xvfb, in a process of its own) the application's
// main window takes a player's page as it stands: its native window is not
// made again, so a dialog shown before stays transient for it and one shown
// after is transient for the same window.
TEST(WebPlayerOnADisplay, TheMainWindowKeepsItsNativeWindowWhenAPlayerJoinsIt)
{
    if (!std::getenv("KESTO_WEBPLAYER_ON_DISPLAY")) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
        const std::filesystem::path log = WriteMovie("display.log", "");
        const std::string command =
            "xvfb-run -a -s '-screen 0 1280x800x24' env QT_QPA_PLATFORM=xcb KESTO_WEBPLAYER_ON_DISPLAY=1 '" +
            std::filesystem::read_symlink("/proc/self/exe").string() +
            "' --gtest_filter=WebPlayerOnADisplay.TheMainWindowKeepsItsNativeWindowWhenAPlayerJoinsIt > '" +
            log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(status, 0) << output;
        return;
    }
    static int argc = 1;
    static char name[] = "nubraui_webplayer_tests";
    static char* argv[] = {name, nullptr};
    nubraui::Toolkit toolkit(argc, argv);
    {
        nubraui::QtFront front;
        front.ShowMainWindow(u"Kesto Pro", {});
        QMainWindow* main = front.GetMainWindow();
        ASSERT_TRUE(main);
        auto* area = new QWidget;
        main->setCentralWidget(area);
        ASSERT_TRUE(SettleUntil([&] { return main->windowHandle() && main->windowHandle()->isExposed(); }));
        const QPointer<QWindow> made = main->windowHandle();
        const WId id = main->winId();
        QDialog before(main);
        before.setWindowTitle(QStringLiteral("before"));
        before.show();
        ASSERT_TRUE(SettleUntil([&] { return before.windowHandle() && before.windowHandle()->isExposed(); }));
        ASSERT_EQ(before.windowHandle()->transientParent(), made.data());

        HostRecord record;
        record.window = area;
        s_record = &record;
        void* module = dlopen(KESTO_WEB_PLAYER, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(module) << dlerror();
        auto entry = reinterpret_cast<QXEntryPoint>(dlsym(module, "ExternalPlayer_Initialize"));
        ASSERT_TRUE(entry);
        QXAFunctionTable host = HostTable();
        QXPFunctionTable table{};
        ASSERT_EQ(entry(&host, &table), 0);
        QXP handle{};
        ASSERT_EQ(QXSlotAs<qxp::CreatePlayer>(table.entries[kQXP_CreatePlayer])(&handle), 0);
        const std::filesystem::path movie = WriteMovie("square.swf", Movie(1, nullptr));
        ASSERT_EQ(QXSlotAs<qxp::LoadMovie>(table.entries[kQXP_LoadMovie])(&handle, 0, movie.c_str(), 1), 0);
        EXPECT_TRUE(SettleUntil([&] { return QXSlotAs<qxp::BoolQuery>(table.entries[kQXP_IsRunning])(&handle); }))
            << "the page reports its first frame";

        EXPECT_TRUE(made) << "the main window's native window was destroyed";
        EXPECT_EQ(main->windowHandle(), made.data());
        EXPECT_EQ(main->winId(), id);
        EXPECT_EQ(before.windowHandle()->transientParent(), main->windowHandle());
        QDialog after(main);
        after.show();
        ASSERT_TRUE(SettleUntil([&] { return after.windowHandle() && after.windowHandle()->isExposed(); }));
        EXPECT_EQ(after.windowHandle()->transientParent(), main->windowHandle());
        EXPECT_TRUE(record.errors.empty());

        QXSlotAs<qxp::DeletePlayer>(table.entries[kQXP_DeletePlayer])(&handle);
        s_record = nullptr;
    }
}

// The header reader refuses what the page would fail on.
TEST(SwfHeaderTest, StageFramesAndTheReasonsForRefusal)
{
    const std::string movie = Movie(10, nullptr);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(movie.data());
    webplayer::SwfHeader header = webplayer::ReadSwfHeader(bytes, movie.size());
    ASSERT_TRUE(header.valid) << header.problem;
    EXPECT_EQ(header.width, 200);
    EXPECT_EQ(header.height, 200);
    EXPECT_EQ(header.frameCount, 10);
    EXPECT_DOUBLE_EQ(header.frameRate, 12);
    EXPECT_EQ(header.version, 8);

    // The same movie compressed reads alike; cut into its data, it is
    // refused (without only the checksum at its end it still plays).
    std::string compressed = "CWS" + movie.substr(3, 5);
    uLongf size = compressBound(static_cast<uLong>(movie.size()));
    std::string packed(size, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                       reinterpret_cast<const Bytef*>(movie.data() + 8), static_cast<uLong>(movie.size() - 8)),
              Z_OK);
    compressed += packed.substr(0, size);
    header = webplayer::ReadSwfHeader(reinterpret_cast<const std::uint8_t*>(compressed.data()), compressed.size());
    EXPECT_TRUE(header.valid) << header.problem;
    EXPECT_EQ(header.frameCount, 10);
    for (std::size_t cut : {std::size_t(0), std::size_t(7), std::size_t(12), compressed.size() - 12})
        EXPECT_FALSE(webplayer::ReadSwfHeader(reinterpret_cast<const std::uint8_t*>(compressed.data()), cut).valid)
            << cut;
    EXPECT_FALSE(webplayer::ReadSwfHeader(bytes, movie.size() - 1).valid) << "shorter than it says";
    const std::string huge = std::string("FWS\x08\xff\xff\xff\x7f", 8) + movie.substr(8);
    EXPECT_FALSE(webplayer::ReadSwfHeader(reinterpret_cast<const std::uint8_t*>(huge.data()), huge.size()).valid);
    EXPECT_FALSE(webplayer::ReadSwfHeader(nullptr, 0).valid);
}

} // namespace
