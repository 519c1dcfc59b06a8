// The "align" suite (run inside "panel"): the Align panel's align and
// match-size commands on the objects of a media document.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class AlignPanelTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "align";
    static nubraunittesting::Test* CreateTest();

    void SmokeTest(const nubraunittesting::TestContext& ctx);
};

} // namespace KestoUnitTests
