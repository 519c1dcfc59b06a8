// The measuring wait driven tick by tick in scripted modal runs: the real
// reader of a local clip and of the clip at an address (a server of the
// test's own, and one that refuses) as the measuring movie, and calls sent through the
// player as another movie would send them (cue points, the end of
// playback, errors), with Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Dialogs/tests/LayoutRuns.h"
#include "SettingsSync/tests/LocalHttpServer.h"
#include "TarvelDialogs/FLVLoadDimDialog.h"
#include "TarvelDialogs/tests/MeasuringRuns.h"
#include "Utility/TraceHost.h"
#include "nubraui/controls/Controls.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "ui/swfviewer/DimAndCuePointPlayerWnd.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "testing/LoopbackPorts.h"

namespace {

namespace fs = std::filesystem;
using tarvel::dialogs::FLVLoadDimDialog;

// The argument goes into the XML as it is given, so a caller that passes markup must escape it
// first: "&lt;status&gt;" reaches the player's parser as the text "<status>" and not as an
// element.
std::string Invoke(const char* name, const char* escapedArgument)
{
    return std::string("<invoke name=\"") + name + "\" returntype=\"xml\"><arguments><string>" + escapedArgument +
           "</string></arguments></invoke>";
}

// Installed for as long as it lives. The destructor puts the previous handler back, so one object
// for each case gives that case an empty list of its own.
struct Lines : kestoprocore::trace::TraceHandler {
    std::vector<std::u16string> lines;
    kestoprocore::trace::TraceHandler* previous;
    Lines() { previous = kestoprocore::trace::InstallMasterTraceHandler(this); }
    ~Lines() override { kestoprocore::trace::InstallMasterTraceHandler(previous); }
    void HandleAppendString(const std::u16string& text) override
    {
        // Empty appends and a line end sent by itself are not counted, so the size check at the
        // end of a case counts messages.
        if (!text.empty() && text != u"\n")
            lines.push_back(text);
    }
    // A clear of the panel drops what came before it, so a line written before the dialog ran is
    // gone once the panel has been cleared.
    void HandleClear() override { lines.clear(); }
};

} // namespace

TEST(FLVLoadDimDialog, TheWaitEndsAtTheLimitOnCuePointsOnTheEndOfPlaybackOrOnAnError)
{
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    // The process id keeps two test processes off each other's copy.
    const fs::path clip = fs::temp_directory_path() / ("kesto_flvloaddim_" + std::to_string(::getpid()) + ".flv");
    fs::copy_file(fs::path(KESTO_SOURCE_RESOURCES_DIR) / ".." / ".." / "examples" / "Import" / "sources" / "clip.flv",
                  clip, fs::copy_options::overwrite_existing);
    const std::string local = clip.string();
    // The clip at an address of a server of the test's own, and an address
    // that refuses.
    std::string served;
    {
        // The server's answer refers to these bytes by reference, so they are declared before the
        // server and outlive it.
        std::ifstream in(clip, std::ios::binary);
        served.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    LocalHttpServer server([&](const SeenRequest& request) {
        return request.path == "/clip.flv" ? Answer{200, {"Content-Type: video/x-flv"}, served} : Answer{404, {}, {}};
    });
    const kestotest::LoopbackPort refusing(false);
    const std::string address = server.Address() + "/clip.flv";
    const std::string notFound =
        "NetStream.Play.StreamNotFound : Corvane Kesto tried to play a live or recorded stream that does not exist. "
        "Source can't be found.";
    // The status text sits inside the one string argument, hence the escaped brackets.
    const std::string stop = Invoke("onStatusHandler", "&lt;status&gt;NETSTREAM.PLAY.STOP&lt;/status&gt;");
    // The whole string describes one cue point: the rows that send it expect the model to hold
    // exactly one.
    const std::string cues = Invoke("onCuepoints", "t,1000,n,start,t,1,d,0,p,0");
    const struct {
        const char* what;
        std::string path;
        // Calls sent before the tick of that index; "cancel" presses Cancel.
        std::vector<std::pair<int, std::string>> calls;
        // Timer firings until the wait ended. A call at index 2 goes out after ticks 0 and 1, so a
        // wait that ends on the tick after it counts 3.
        int ticks;
        int result;
        // Stays -1 when the wait ends before a size is known. Playback that stops before tick 0
        // gives -1 even for the local clip, since the size arrives with the first tick.
        int width;
        size_t cuePoints;
        const char* output;  // the Output panel's one line, or null
    } cases[] = {
        {"a local file with its size: the 5th tick", local, {}, 5, 1, 64, 0, nullptr},
        {"an address not read: the 11th tick, nothing known", "ftp://server/clip.flv", {}, 11, 1, -1, 0, nullptr},
        {"an address read: its size at the first tick, the 11th", address, {}, 11, 1, 64, 0, nullptr},
        {"an address read, cue points after the size: the next tick", address, {{2, cues}}, 3, 1, 64, 1, nullptr},
        {"an address that refuses: the error", refusing.Address("http") + "/clip.flv", {}, 1, 2, -1, 0,
         notFound.c_str()},
        {"cue points after the size: the next tick", local, {{2, cues}}, 3, 1, 64, 1, nullptr},
        {"cue points before the size: the limit", "ftp://server/clip.flv", {{1, cues}}, 11, 1, -1, 1, nullptr},
        {"the end of playback: at once", local, {{0, stop}}, 0, 1, -1, 0, nullptr},
        {"cancelled by the movie", local, {{1, Invoke("onError", "&lt;status&gt;Cancel&lt;/status&gt;")}}, 1, 2, 64, 0,
         nullptr},
        {"a missing file", "/nowhere/clip.flv", {}, 1, 2, -1, 0, notFound.c_str()},
        {"Cancel", local, {{2, "cancel"}}, 2, 2, 64, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lines output;
        // A marker line: it must still be there after a run without an error, and the error text
        // must stand in its place after a run with one.
        kestoprocore::trace::TraceHost::Get().AppendLine(u"earlier", true);
        tarvel::CuePointsModel model;
        model.SetWantCuepoints(true);
        model.SetContentPath(CString::FromUtf8(c.path).Str().c_str());
        // Set to false beforehand, so that true after the run can only come from the run.
        model.m_keepPreviousPath = false;
        // Stays -1 if the callback never gets as far as the ticks, which no row expects.
        int ticks = -1;
        bool hidden = false;
        dialogtest::LayoutRuns run([&](nubraui::controls::UI_Dialog& window) {
            FLVLoadDimDialog* dialog = FLVLoadDimDialog::pObject;
            ASSERT_TRUE(dialog && dialog->GetPlayerWnd());
            hidden = !dialog->GetPlayerWnd()->IsVisible();
            auto* player = dialog->GetPlayerWnd()->GetPlayerInstance();
            ASSERT_TRUE(player);
            ticks = 0;
            // What the reader found comes with the first tick.
            ASSERT_TRUE(dialogtest::ReaderFinished());
            // The bound of 20 stops a wait that fails to end from looping for good; the longest
            // row needs 11.
            for (int tick = 0; tick < 20 && !window.IsClosed(); ++tick) {
                for (const auto& [at, call] : c.calls) {
                    if (at != tick)
                        continue;
                    if (call == "cancel")
                        window.RequestCancel();
                    else
                        player->QXA_CallFunction(call.c_str(), nullptr);
                }
                // A call may have ended the wait already. Leaving before the timer fires keeps
                // that tick uncounted, which is why the end of playback expects 0 ticks.
                if (window.IsClosed() || dialog->GetTimerID() == 0)
                    break;
                // The timer is fired by hand, so the limit is reached by counting and no real time
                // has to pass.
                dialog->GetTimerHost()->UI_FireTimer(dialog->GetTimerID());
                ++ticks;
            }
        });
        // The scripted callback runs inside this call, so the values it captured are checked after
        // it returns.
        EXPECT_EQ(tarvel::dialogs::DoFLVLoadDimDialog(&model), c.result);
        EXPECT_EQ(run.runs, 1);
        EXPECT_TRUE(hidden) << "the movie runs unseen";
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(model.m_width, c.width);
        EXPECT_EQ(model.m_cuePoints.size(), c.cuePoints);
        EXPECT_EQ(FLVLoadDimDialog::pObject, nullptr);
        // The failures and the movie's own cancel must ask for the previous path to be kept. The
        // row where the user presses Cancel also gives 2 but is left out of this check.
        if (c.result == 2 && std::string(c.what) != "Cancel")
            EXPECT_TRUE(model.m_keepPreviousPath);
        ASSERT_EQ(output.lines.size(), 1u);
        // The expected text must start the line, so anything the panel adds after it is accepted.
        EXPECT_EQ(CString(output.lines[0]).ToUtf8().find(c.output ? c.output : "earlier"), 0u)
            << CString(output.lines[0]).ToUtf8();
    }
    fs::remove(clip);
}
