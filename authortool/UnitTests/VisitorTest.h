// The built-in suite "visitor": the document model's two ways of asking an
// object for its class without a run-time cast (a cast visitor, and the
// class-pointer queries) answer as a run-time cast would on a keyframe,
// its layer, a stage object and the document; then both are timed against
// the run-time cast and the virtual type tests.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class VisitorTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "visitor";
    static nubraunittesting::Test* CreateTest();

    void DynamicCastTest(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
