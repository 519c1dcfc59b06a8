// The built-in suite "importMedia": a JPEG, a PNG and a GIF file imported
// into a new document, once into the library and once onto the stage; the
// saved document compares equal, part by part, with a stored expected one.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

#include <vector>

namespace KestoUnitTests {

class ImportMediaTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "importMedia";
    static nubraunittesting::Test* CreateTest();

    void ImportBitmapsToLibrary(const nubraunittesting::TestContext& context);
    void ImportBitmapsToStage(const nubraunittesting::TestContext& context);
    // baseName gets "ToStage" when the files go onto the stage.
    void ImportMedia(const nubraunittesting::TestContext& context, UTF16String& baseName,
                     std::vector<UTF16String>& fileNames, bool toLibrary);
};

} // namespace KestoUnitTests
