// The built-in suite "document": documents of the media folder "document"
// open into tabs whose names follow the document titles through a Save As,
// every open document's tab brings it to the front, and new untitled
// documents are numbered on from the first one.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class DocMgmtTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "document";
    static nubraunittesting::Test* CreateTest();

    void OpenAndSaveAs(const nubraunittesting::TestContext& context);
    void OpenAllAndTab(const nubraunittesting::TestContext& context);
    void OpenNewDocs(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
