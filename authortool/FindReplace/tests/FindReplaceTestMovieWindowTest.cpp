// Find and replace in the whole main window, offscreen, as a user does it
// before testing the movie: the Hello example's frame script traces
// "hello"; a code Replace All of "hello" by "bye" over the open document,
// then Control > Test Movie (Ctrl+Enter) plays the published movie on the
// web player and its trace in the Output panel reads "bye".
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/OutputLines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "FindReplace/tests/FindReplaceTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "SketchView/SketchView.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The program's folder, whose configuration holds the script compiler and
// the web player, set before the first test: the script engine's virtual
// machine starts once per process, with the class path of the first test
// that needs it, so every test of this program must see the same folder.
class ProgramFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (const char* previous = std::getenv("KESTO_APP_DIR"))
            m_previous = previous;
        setenv("KESTO_APP_DIR", KESTO_PROGRAM_DIR, 1);
    }
    void TearDown() override
    {
        if (m_previous)
            setenv("KESTO_APP_DIR", m_previous->c_str(), 1);
        else
            unsetenv("KESTO_APP_DIR");
    }

private:
    std::optional<std::string> m_previous;
};

const ::testing::Environment* const kProgramFolder = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

TEST(FindReplaceTestMovieWindow, ReplaceAllOfTheHelloTraceThenTestMovieTracesBye)
{
    const fs::path folder = kestotest::ScratchFolder("find-replace-test-movie");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Hello", folder / "Hello", fs::copy_options::recursive);
    const fs::path movie = folder / "Hello.swf";
    kestotest::OutputLines output;
    kestotest::AppWindowHarness h("kesto_FindReplace_window_tests");
    ASSERT_TRUE(h.Open(folder / "Hello" / "Hello.xks"));
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage && stage->GetSketchView());
    CPicFrame* frame =
        stage->GetSketchView()->GetDocument()->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    ASSERT_EQ(frame->Actions().GetActionText(), CString(u"trace(\"hello\");"));
    // The engine over the running application, as the panel binds it.
    EXPECT_EQ(findreplacetest::ReplaceAllCode(nullptr, u"hello", u"bye"), "Found and replaced 1 items.");
    EXPECT_EQ(frame->Actions().GetActionText(), CString(u"trace(\"bye\");"));

    stage->GetScrollView()->viewport()->setFocus();
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(movie)) << "published where the profile says";
    for (int i = 0; i < 30 && output.Count("bye") == 0; ++i)
        h.SettleUntil([&] { return output.Count("bye") > 0; });
    std::string all;
    for (const std::string& line : output.lines)
        all += line + "\n";
    EXPECT_EQ(output.Count("bye"), 1u) << all;
    EXPECT_EQ(output.Count("hello"), 0u) << all;
}

}  // namespace
