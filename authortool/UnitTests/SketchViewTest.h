// The "sketchView" suite: documents of each kind of stage content open
// with a document tab and a stage view.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class SketchViewTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "sketchView";
    static nubraunittesting::Test* CreateTest();

    void FilesTest(const nubraunittesting::TestContext& ctx);
    // Opens one document of the media folder "StageRenderKSA" and checks
    // that it is shown; closes it again.
    void FileReadTest(const nubraunittesting::TestContext& ctx, const char16_t* fileName);
};

} // namespace KestoUnitTests
