// The built-in suite "spritesheet": every sprite sheet data format writes
// one complete data file for one packed frame (the first frame of the first
// scene of its media document). The files are written, not compared.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "playerengine/Geometry.h"

class PackedFrame;

namespace SpriteSheet {
class IExport;
}

namespace KestoUnitTests {

class SpriteSheetTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "spritesheet";
    static nubraunittesting::Test* CreateTest();

    ~SpriteSheetTest() override;

    void LayoutDataPluginTest(const nubraunittesting::TestContext& context);
    // One format's data file, "TestOutput/test_<index>.<extension>" in the
    // media folder "SpriteSheetGeneration".
    void WriteTestData(SpriteSheet::IExport* plugin, long index, PackedFrame* frame, const SRECT& bounds);
};

} // namespace KestoUnitTests
