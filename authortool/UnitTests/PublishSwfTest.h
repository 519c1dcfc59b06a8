// The built-in suite "publish": test documents published into movies whose
// dumps (by the built-in dumper and by the hosted compiler) match those of
// stored expected movies, and, as its last child, the HTML suite.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

namespace KestoUnitTests {

class PublishSwfTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "publish";
    static nubraunittesting::Test* CreateTest();

    void SwfDumpBitmaps(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
