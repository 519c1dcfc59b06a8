// The "actionscriptEditor" suite: the code-model service started, a frame
// script pasted ten thousand times into the Actions panel, and comment and
// uncomment of lines and selections in a script file's editor, with the
// folds after a whole text is commented.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class ActionscriptEditorTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "actionscriptEditor";
    static nubraunittesting::TestSuite* CreateTest();
    ~ActionscriptEditorTest() override = default;

    void CodeModelInit(const nubraunittesting::TestContext& ctx);
    void Paste10000(const nubraunittesting::TestContext& ctx);
    void CommentUncomment(const nubraunittesting::TestContext& ctx);
};

} // namespace KestoUnitTests
