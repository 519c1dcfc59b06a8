// The suite "HTML" of the suite "publish": HTML templates read into a
// template list, the default template, the page of a test document written
// from its publish settings, and the player versions file read for player
// detection.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

class CHtmlTemplateList;

namespace KestoUnitTests {

class PublishHtmlTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "HTML";
    static nubraunittesting::Test* CreateTest();

    void LoadTemplateFilesTest(const nubraunittesting::TestContext& context);
    void GetDefaultTemplateFileTest(const nubraunittesting::TestContext& context);
    void PublishHtmlFileTest(const nubraunittesting::TestContext& context);
    void CreatePlayerVersionTest(const nubraunittesting::TestContext& context);

    // Adds the template file; fails unless the list grew by one.
    static void LoadFile(CHtmlTemplateList* templateList, revozodod::filesupport::File file);
};

} // namespace KestoUnitTests
