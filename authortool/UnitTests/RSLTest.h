// The built-in suite "rsl": the records of an ActionScript 3 library path
// without any user interface. Library path entries built from path texts,
// copied, split back into path texts, written as the library path XML of a
// publish profile and read back through the profile reader into a fresh
// document; and the URL lists of runtime shared libraries: equality,
// removal of a pair and their XML lines (the sub-suite "rslPathInfo").
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

namespace KestoUnitTests {

class RSLTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "rsl";
    static nubraunittesting::Test* CreateTest();

    void LibraryPathInfoTest(const nubraunittesting::TestContext& context);
};

class RSLPathInfoTest {
public:
    static constexpr const char* kSuiteName = "rslPathInfo";
    static nubraunittesting::Test* CreateTest();

    void AllURLsEqualTest(const nubraunittesting::TestContext& context);
    void FormatRSLsXMLTest(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
