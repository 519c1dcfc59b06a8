// The built-in suite "publish": test documents published into movies whose
// dumps (by the built-in dumper and by the hosted compiler) match those of
// stored expected movies, and, as its last child, the HTML suite.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

namespace KestoUnitTests {

class SWFDumpDetails;

class PublishSwfTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "publish";
    static nubraunittesting::Test* CreateTest();

    void SwfDumpBitmaps(const nubraunittesting::TestContext& context);
    void SwfDumpFilesAS3(const nubraunittesting::TestContext& context);
    void SwfDumpTimelineVideo(const nubraunittesting::TestContext& context);

private:
    // One comparison; the published movie is deleted after it passed.
    static void CompareAndClean(const nubraunittesting::TestContext& context, const char* subFolder,
                                const char* document, const char* expectedMovie, SWFDumpDetails& details);
};

} // namespace KestoUnitTests
