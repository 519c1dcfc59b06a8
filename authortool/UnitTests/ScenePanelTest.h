// The "scene" suite (run inside "panel"): the Scene panel's scene model on
// new and media documents, the panel itself, and the stage view's scene
// navigation with the Go To menu.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class ScenePanelTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "scene";
    static nubraunittesting::TestSuite* CreateTest();

    void FilesTest(const nubraunittesting::TestContext& ctx);
    void ModelSmokeTest(const nubraunittesting::TestContext& ctx);
    void ModelFIQATest(const nubraunittesting::TestContext& ctx);
    void ModelStressTest(const nubraunittesting::TestContext& ctx);
    void PanelTest(const nubraunittesting::TestContext& ctx);
    void GotoMenuTest(const nubraunittesting::TestContext& ctx);
    // Opens the media document and checks its number of scenes.
    void FileReadTest(const nubraunittesting::TestContext& ctx, const char* folder, const char* fileName,
                      int inNumScenesValid);
};

} // namespace KestoUnitTests
