// The built-in suite "performance": heavy, repeatable work inside the
// application with its timings in the trace. Every frame of a document
// drawn on the stage (moved by the timeline panel, or by the stage view
// with the panel shown or hidden); every document of the media folder
// "Performance" opened, saved in the XKS format and published; memory and
// the disk touched; the start-up time, the application's facts and a
// cursor's hot spot. It leaves no document open.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

namespace KestoUnitTests {

class PerformanceTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "performance";
    static nubraunittesting::Test* CreateTest();

    void cpuTest(const nubraunittesting::TestContext& context);
    void memoryTest(const nubraunittesting::TestContext& context);
    void diskTest(const nubraunittesting::TestContext& context);
    void DrawElephantTimeline(const nubraunittesting::TestContext& context);
    void DrawElephantFramesNoTimeline(const nubraunittesting::TestContext& context);
    void DrawElephantFramesWithTimeline(const nubraunittesting::TestContext& context);
    void OpenFiles(const nubraunittesting::TestContext& context);
    void SaveAsFiles(const nubraunittesting::TestContext& context);
    void PublishFiles(const nubraunittesting::TestContext& context);
    void ValidateLaunchTime(const nubraunittesting::TestContext& context);
    void Info(const nubraunittesting::TestContext& context);
    void CursorFindTime(const nubraunittesting::TestContext& context);

private:
    // Opens the media document and shows every frame but the last.
    static void DrawAllFramesInFile(const nubraunittesting::TestContext& context, const char* subFolder,
                                    const char* fileName);
    static void OpenAndCloseFile(const nubraunittesting::TestContext& context, revozodod::filesupport::File file);
    static void OpenAndSaveAsFile(const nubraunittesting::TestContext& context, revozodod::filesupport::File file,
                                  const revozodod::filesupport::Dir& outputFolder);
    static void PublishFile(const nubraunittesting::TestContext& context, revozodod::filesupport::File file);
};

} // namespace KestoUnitTests
