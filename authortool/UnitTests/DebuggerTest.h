// The "vrex" suite: the ActionScript 3 debugger end to end inside the
// program: breakpoints set in the code editor, Debug Movie on an open
// document, where the movie stopped (the execution marker in the right
// editor), the debug controls and panels, steps into, over and out of
// functions, a resume to a later breakpoint and the end of the session, in
// a script file, in a frame script and in the lower of two layers' frame
// scripts. The debug player is the one the
// program is configured with (the tests' peer with the run of the media's
// movie).
#pragma once

#include <filesystem>
#include <vector>

#include "selftest/harness/KestoTestSuites.h"

class CSketchDoc;

namespace KestoUnitTests {

class DebuggerTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "vrex";
    static nubraunittesting::Test* CreateTest();
    // Removes the movies the case's Debug Movie published.
    ~DebuggerTest() override;

    void DebugExternalScripts(const nubraunittesting::TestContext& ctx);
    void DebugFrameScripts(const nubraunittesting::TestContext& ctx);
    void DebugLayeredFrameScripts(const nubraunittesting::TestContext& ctx);
    // Waits for `count` further processed debugger notifications (ten
    // seconds at most); the baseline is renewed either way.
    bool WaitForDebuggerMessages(int count);

private:
    // Debug Movie on the document, up to the stop (five notifications).
    void DebugMovie(CSketchDoc* theSketchDoc);
    static void PumpPendingEvents();
    int mNotificationCount = 0;
    std::vector<std::filesystem::path> mPublishedMovies;
};

} // namespace KestoUnitTests
