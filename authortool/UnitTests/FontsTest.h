// The built-in suite "fonts": the font manager inside the running
// application. The bounded wide copy, look-ups of installed, generic and
// device fonts with their menu ids both ways, the font descriptions of
// exported movies, the names of each kind, every menu font's sample text,
// and the embedding range table with its range lists. Cases about a
// particular installed font pass over it where this machine lacks it.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

namespace KestoUnitTests {

class FontsTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "fonts";
    static nubraunittesting::Test* CreateTest();

    void LookupFontTest(const nubraunittesting::TestContext& context);
    void GetSWFFontDescTest(const nubraunittesting::TestContext& context);
    void GetFontNameTest(const nubraunittesting::TestContext& context);
    void MenuSampleStringsTest(const nubraunittesting::TestContext& context);
    void FontEmbeddingTest(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
