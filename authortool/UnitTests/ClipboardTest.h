// The built-in suite "clipboard": copy and paste through the application's
// own commands. Stage objects copied from a media document, and library
// items copied from another, pasted in place into a new document, give a
// document that saves to the same parts as its source.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class ClipboardTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "clipboard";
    static nubraunittesting::Test* CreateTest();

    void BasicClipboardTest(const nubraunittesting::TestContext& context);
    void StageCopyPasteTest(const nubraunittesting::TestContext& context, const char* folder, const char* file);
    void LibraryCopyStagePasteTest(const nubraunittesting::TestContext& context, const char* folder,
                                   const char* file);
};

} // namespace KestoUnitTests
