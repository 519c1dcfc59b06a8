// Movies opened as files in the whole main window, offscreen, play on the
// web player, the application's own player library: the Welcome movie
// shows its shapes where the stage shows them, a movie's traces reach the
// Output panel in order and its fscommand the host, Rewind and Step Forward
// step it, and a damaged movie gives one error line.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/OutputLines.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TestMovie/PlayerManager.h"
#include "Utility/TraceHost.h"
#include "nubraui/webplayer/tests/TestMovies.h"
#include "orrin/Commands.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/TestMovieCommands.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using kestotest::OutputLines;

// Kept at file level because the callback that fills it is a lambda without captures, turned into
// a plain function pointer, and so can hold no state of its own.
std::vector<std::pair<std::string, std::string>> s_fscommands;

// The host's fscommand callback, watched: the player calls it through the
// table every library was given.
void WatchFSCommands()
{
    // The list outlives a single test run, so an entry from an earlier run in the same process
    // could otherwise satisfy the check.
    s_fscommands.clear();
    PlayerManager::Instance()->GetHostFunctions().entries[kQXA_FSCommand] =
        QXSlotOf(static_cast<qxa::FSCommand>([](QXP* handle, const char* command, const char* arguments) {
            s_fscommands.emplace_back(command, arguments);
            // Passes the call on, so the host still handles the command as it does unwatched.
            return PlayerManager::QXA_FSCommand(handle, command, arguments);
        }));
}

kestopro::swfviewer::KestoPlayerInstance* MoviePlayer()
{
    return kestopro::swfviewer::TestMovieCommandAttachment::ActivePlayer();
}

// The first visible widget of that name, null when there is none; hidden widgets with the same
// name are passed over.
QWidget* Named(const char* name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return widget;
    return nullptr;
}

// The command as the menus send it, through the application's chain.
void RunCommand(AppWindowHarness& h, const char16_t* name)
{
    const std::int32_t id = orrin::uisupport::NamedCommandID(name).Get();
    // A failed ASSERT leaves only this helper: the calling test records the failure and runs on.
    ASSERT_NE(id, 0);
    ASSERT_TRUE(h.app.GetCommandHandler().CallCommandChain(id)) << CString(name).ToUtf8();
}

TEST(WebPlayerWindow, TheWelcomeMovieShowsItsShapesOnTheWebPlayer)
{
    const fs::path folder = kestotest::ScratchFolder("web-welcome");
    const fs::path movie = folder / "Welcome.swf";
    // The single quotes keep paths with spaces whole in the shell; the program's error output is
    // dropped, so only its exit status tells of a failure.
    const std::string publish = std::string(KESTO_PROGRAM) + " --publish '" +
                                (fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks").string() + "' '" +
                                movie.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(publish.c_str()), 0);
    // Declared before the harness, so it is there before the window opens and is destroyed after
    // it.
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(movie));
    h.SettleUntil([] { return MoviePlayer() != nullptr; });
    kestopro::swfviewer::KestoPlayerInstance* player = MoviePlayer();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->GetPlayerLibrary());
    EXPECT_TRUE(player->GetPlayerLibrary()->m_id.IsEmpty()) << "the application's own player library";
    // Up to 30 waits in a row, ending as soon as the movie runs; the ASSERT below decides.
    for (int i = 0; i < 30 && !player->QXP_IsRunning(); ++i)
        h.SettleUntil([&] { return player->QXP_IsRunning(); });
    ASSERT_TRUE(player->QXP_IsRunning()) << "the page reports the movie's first frame";
    QWidget* view = Named("PlayerTabMovie");
    ASSERT_TRUE(view);
    // The pixel checks below use stage coordinates as they are, which holds only while the view is
    // as large as the stage.
    ASSERT_EQ(view->size(), QSize(550, 400)) << "the movie's window fits its stage";
    // The red rectangle at 100..200 by 100..150 and the blue oval about
    // (375, 140), on white: where the stage shows them.
    QImage grab;
    // Running does not yet mean painted, so the view is grabbed until the rectangle's inside is
    // red. The mask drops alpha: 0xFFFF0000 becomes 0xFF0000. The last grab stays in `grab` for
    // the checks.
    h.SettleUntil([&] {
        grab = view->grab().toImage();
        return (grab.pixel(150, 125) & 0xFFFFFF) == 0xFF0000;
    });
    // Saved before the colour checks, so a failing run leaves its picture too.
    grab.save(QString::fromStdString((folder / "welcome.png").string()));
    EXPECT_EQ(grab.pixel(150, 125) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(grab.pixel(375, 140) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(grab.pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(output.Containing("could not be played").empty());
}

TEST(WebPlayerWindow, TracesReachTheOutputPanelInOrderAndTheMovieStepsFromARewind)
{
    const fs::path folder = kestotest::ScratchFolder("web-traces");
    const fs::path movie = kestotest::MakeFile(folder / "ten.swf", kestotest::TracingMovie());
    OutputLines output;
    // The watcher goes in before the movie opens, so an fscommand from its first frames is caught
    // as well.
    WatchFSCommands();
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(movie));
    for (int i = 0; i < 30 && output.Containing("frame 10").empty(); ++i)
        h.SettleUntil([&] { return !output.Containing("frame 10").empty(); });
    const std::vector<std::string> frames = output.Containing("frame ");
    // More than ten lines are allowed, as the movie may play on while the test waits; fewer would
    // make the indexing below run past the end.
    ASSERT_GE(frames.size(), 10u);
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(frames[static_cast<std::size_t>(k - 1)], "frame " + std::to_string(k));
    ASSERT_FALSE(s_fscommands.empty()) << "the fscommand reaches the host";
    EXPECT_EQ(s_fscommands.front(), (std::pair<std::string, std::string>{"hello", "world"}));

    kestopro::swfviewer::KestoPlayerInstance* player = MoviePlayer();
    ASSERT_TRUE(player);
    RunCommand(h, u"Control.Rewind");
    for (int step = 0; step < 6; ++step)
        RunCommand(h, u"Control.StepForwardOneFrame");
    // The player counts frames from 0: Rewind gives 0, six steps give 6, and that frame traces
    // "frame 7".
    EXPECT_EQ(player->QXP_CurrentFrame(), 6);
    EXPECT_FALSE(player->QXP_IsPlaying());
    h.SettleUntil([&] { return !output.Containing("frame").empty() && output.Containing("frame").back() == "frame 7"; });
    // Gives a movie that wrongly plays on the time to trace another frame, which would then be the
    // last line.
    for (int i = 0; i < 10; ++i)
        h.Settle();
    ASSERT_FALSE(output.Containing("frame").empty());
    EXPECT_EQ(output.Containing("frame").back(), "frame 7") << "frame 7 shows, and the movie stays there";
    // The table belongs to the process's one manager, so the host's own callback is put back for
    // whatever runs next.
    PlayerManager::Instance()->GetHostFunctions().entries[kQXA_FSCommand] = QXSlotOf(&PlayerManager::QXA_FSCommand);
}

TEST(WebPlayerWindow, ADamagedMovieGivesOneErrorLine)
{
    const fs::path folder = kestotest::ScratchFolder("web-damaged");
    const std::string good = kestotest::TracingMovie();
    // Only the first 30 bytes of the movie the test above plays, so the cut is the one difference.
    const fs::path movie = kestotest::MakeFile(folder / "damaged.swf", good.substr(0, 30));
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    // The result is left unchecked: what counts here is what reaches the Output panel.
    h.Open(movie);
    // A fixed number of rounds rather than a wait for the first error line, so that a second one
    // would also be counted.
    for (int i = 0; i < 5; ++i)
        h.Settle();
    EXPECT_EQ(output.Containing("could not be played").size(), 1u);
    EXPECT_TRUE(output.Containing("frame ").empty());
}

} // namespace
