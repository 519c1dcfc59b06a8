// The built-in suite "publish.as3setting": the model of the ActionScript 3
// settings dialog without the dialog, on the SWF publish settings of a test
// document: the document class name and the source path, library path and
// configuration constant lists with their selections. Nothing is saved.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

namespace KestoUnitTests {

class PublishAS3SettingTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "publish.as3setting";
    static nubraunittesting::Test* CreateTest();

    void ValidateClassIdentifierTest(const nubraunittesting::TestContext& context);
    void SourcePathTabTest(const nubraunittesting::TestContext& context);
    void LibPathTabTest(const nubraunittesting::TestContext& context);
    void ConfigConstantsTabTest(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
