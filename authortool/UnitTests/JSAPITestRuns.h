// The scripted runs of the "jsapi" suite: the test description
// "testrun.xml" of the media folder lists the scripts to run and, for each,
// the files to compare with expected ones afterwards. The whole description
// is read and checked before the first script runs.
#pragma once

#include "selftest/harness/KestoUnitTests.h"
#include "selftest/harness/TestMedia.h"

#include <memory>
#include <vector>

namespace ksadocmodel::messaging {
struct PlayerTargetAutoUpdatedMessage;
}

namespace KestoUnitTests {

// One comparison of a script's output file with its expected file. Made
// when the description is read: a test file left from an earlier run is
// deleted then, so that it can never pass.
class JSAPITestDiff {
public:
    JSAPITestDiff(const nubraunittesting::TestContext& context, const File& goodFile, const File& testFile);
    virtual ~JSAPITestDiff() = default;
    JSAPITestDiff(const JSAPITestDiff&) = delete;
    JSAPITestDiff& operator=(const JSAPITestDiff&) = delete;
    // A mismatch fails the case.
    virtual void DoDiff(const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message) = 0;
    // "diff of <good> and <test>".
    UTF8String FileNames() const;

    const File& GoodFile() const { return m_goodFile; }
    const File& TestFile() const { return m_testFile; }

protected:
    const nubraunittesting::TestContext& m_context;
    File m_goodFile;
    File m_testFile;
};

// One "script" element: the script, the helper script run before it, its
// switches and its comparisons in order.
struct JSAPITestScriptRunner {
    File m_scriptFile;
    File m_openDocFnFile;
    bool m_checkReturnValue = false;
    bool m_createNewDoc = false;
    bool m_textDocOnTop = false;
    std::vector<std::unique_ptr<JSAPITestDiff>> m_diffs;
};

struct JSAPITestDescription {
    bool m_verbose = false;
    std::vector<std::unique_ptr<JSAPITestScriptRunner>> m_scriptRunners;
};

// Reads "testrun.xml" of `testDir`; every file it names must be a relative
// path inside `testDir`. The first error fails the case (through
// ThrowTestFailure) before any script has run.
JSAPITestDescription ReadJSAPITestDescription(const nubraunittesting::TestContext& context, const Dir& testDir,
                                              bool textDocOnTop);

// Runs the runner's helper script and script, then its comparisons.
void RunScriptAndVerifyDiffs(const nubraunittesting::TestContext& context, JSAPITestScriptRunner& runner,
                             bool verbose);

} // namespace KestoUnitTests
