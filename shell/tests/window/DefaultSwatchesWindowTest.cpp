// File > New reads the user's default swatch file, also the first File > New
// of a session (before any colour list was read or written). One whose
// special fills are a reference back to its colour list is refused with a
// message, the new document takes the built-in swatches, and closing it
// lets each list go once.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorList.h"
#include "Utility/ConfigurationFolders.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

TEST(DefaultSwatchesWindow, ASwatchFileNamingOneListTwiceGivesTheBuiltInSwatchesAndAMessage)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    const fs::path path = fs::path(
        (SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + u"Default Swatch Colors.clr")
            .ToUtf8());
    // A colour list of one colour, then a reference to that list again.
    const std::vector<uint8_t> hostile = {
        0xff, 0xff, 0x00, 0x00, 0x0c, 0x00, '1', '0', 'C', 'C', 'o', 'l', 'o', 'r', 'L', 'i', 's', 't',
        0x01, 0x00, 0xff, 0xff, 0x00, 0x00, 0x0a, 0x00, '9', 'C', 'C', 'o', 'l', 'o', 'r', 'D', 'e', 'f',
        0x04, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0xa0, 0x00, 0xf0, 0x00, 0x78, 0x00, 0x01, 0x00, 0x02, 0x00};
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(hostile.data()), static_cast<std::streamsize>(hostile.size()));

    ASSERT_TRUE(h.Choose({"File", "New..."}));
    ASSERT_TRUE(h.ActiveStage());
    CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->GetColorList());
    ASSERT_TRUE(doc->GetSpecialFillList());
    EXPECT_NE(doc->GetColorList(), doc->GetSpecialFillList());
    EXPECT_EQ(doc->GetColorList()->GetOwnCount(), CColorList::DefaultColorList()->GetOwnCount());
    EXPECT_EQ(doc->GetSpecialFillList()->GetOwnCount(), CColorList::DefaultSpecialFillList()->GetOwnCount());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0],
              u"The default swatch file \"Default Swatch Colors.clr\" is damaged; the built-in swatches are used.");

    // Closing the document deletes each of its lists once.
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    EXPECT_EQ(h.ActiveStage(), nullptr);
    EXPECT_EQ(alerts.texts.size(), 1u);
    std::error_code ignored;
    fs::remove(path, ignored);
}

}  // namespace
