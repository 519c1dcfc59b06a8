// The built-in suite "oldKSA": binary documents of older format versions
// open and load every scene, each with a timing line, and files with the
// document extension that are no document are refused.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

namespace KestoUnitTests {

class OldKSATest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "oldKSA";
    static nubraunittesting::Test* CreateTest();

    void Open(const nubraunittesting::TestContext& context);
    void SaveAs(const nubraunittesting::TestContext& context);
    void OpenUnsupportedFiles(const nubraunittesting::TestContext& context);
    // Opens the document, loads each of its scenes and writes the time it took.
    void ScanDunmere4File(const nubraunittesting::TestContext& context, revozodod::filesupport::File file);
};

} // namespace KestoUnitTests
