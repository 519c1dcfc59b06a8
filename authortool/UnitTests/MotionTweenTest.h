// The "motiontween" suite: a motion tween made end to end on a drawn
// rectangle primitive, its bounds at both ends of the span, kept through
// saving and reopening.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class MotionTweenTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "motiontween";
    static nubraunittesting::Test* CreateTest();

    void CreateAndVerify(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
