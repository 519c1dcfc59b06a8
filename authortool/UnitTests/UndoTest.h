// The built-in suite "undo": undo and redo give the document back exactly,
// judged by the movie published from it. A small history on a new
// document (an oval, a movie clip symbol with 9-slice scaling, a scale,
// 9-slice scaling off) is stepped back and forward again; each step's
// movie must equal the expected movie of its state byte for byte.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class UndoTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "undo";
    static nubraunittesting::Test* CreateTest();

    void Scale9(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
