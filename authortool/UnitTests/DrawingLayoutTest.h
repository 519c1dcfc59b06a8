// The "drawingLayout" suite: the stage's layout aids — the grid and guide
// settings through their dialogs' models (no dialog shown), the preview
// modes, zooming, and the rulers with the document's unit.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class DrawingLayoutTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "drawingLayout";
    static nubraunittesting::Test* CreateTest();

    void GridTest(const nubraunittesting::TestContext& ctx);
    void GuidesTest(const nubraunittesting::TestContext& ctx);
    void PreviewModeTest(const nubraunittesting::TestContext& ctx);
    void MagnificationTest(const nubraunittesting::TestContext& ctx);
    void RulersTest(const nubraunittesting::TestContext& ctx);
    // Opens one ruler document: its unit's twips and abbreviation, and both
    // rulers of its tab measuring in that unit.
    void RulersTestHelper(const nubraunittesting::TestContext& ctx, const char* folder, const char* fileName,
                          int expectedUnits, const char* expectedUnitString);
};

} // namespace KestoUnitTests
