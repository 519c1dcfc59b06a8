// The built-in suite "cstring": what the application relies on from the
// text class and its ordinal comparison. Substrings at and past the
// text's ends, spans, tokenizing with its position protocol, trimming, and
// the exact results -1, 0 and 1 of the comparison.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class CStringTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "cstring";
    static nubraunittesting::Test* CreateTest();

    void SubstringsTest(const nubraunittesting::TestContext& context);
    void TokenizeTest(const nubraunittesting::TestContext& context);
    void UTF16StrCmpTest(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
