// The built-in suite "picObjModification": commands that change stage
// objects of an open media document. Grouping and ungrouping, entering
// nested symbols to edit them in place (timed), marking an instance for
// export as a bitmap and converting a selection into a bitmap.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class PicObjModificationTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "picObjModification";
    static nubraunittesting::Test* CreateTest();

    void GroupUngroupTest(const nubraunittesting::TestContext& context);
    void SymbolEditing(const nubraunittesting::TestContext& context);
    void ExportAsBitmap(const nubraunittesting::TestContext& context);
    void ConvertToBitmap(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
