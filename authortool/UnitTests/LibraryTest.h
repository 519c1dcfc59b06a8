// The built-in suite "library": the library model of an open media
// document. Selecting every item, a new folder, the folder list, the
// unused items, deleting the folder again, and the document saved under a
// new name keeping the source's parts.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class LibraryTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "library";
    static nubraunittesting::Test* CreateTest();

    void BasicLibraryTest(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
