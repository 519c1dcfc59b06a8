// The built-in suite "componentdefinition": the model of the Component
// Definition dialog on the media document "ComponentDefintionTest.ksa"
// (folder "ComponentDefinition"), whose library holds one component
// symbol of seven parameters: how class names are judged, and how the
// parameter list grows, shrinks, is saved into the symbol, is replaced by
// a script class's parameters and is reverted.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

namespace KestoUnitTests {

class ComponentDefinitionTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "componentdefinition";
    static nubraunittesting::Test* CreateTest();

    ~ComponentDefinitionTest() override;

    void ValidateClassNameTest(const nubraunittesting::TestContext& context);
    void ModifyTreeContentTest(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
