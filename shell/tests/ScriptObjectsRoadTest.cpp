// The document and timeline script objects through the program itself: a
// script run at launch switches back to the first publish profile and
// works on it, reads back the frames it selected in both forms (also after
// selecting on the stage, and through the frame commands that take the
// selection), writes a folder copy into an empty folder of the copy's name,
// and ends on a refused layer kind, whose two messages the run reports in
// order. xmllint reads the copy back.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace scriptobjectsroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM

TEST(ScriptObjectsRoad, ProfilesFramesFolderCopiesAndLayerKinds)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-scriptobjects-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "Same");
    const std::string uri = "file://" + (folder / "Same" / "Same.xks").string();
    std::ofstream(folder / "road.jsks")
        << "var d = ks.createDocument();\n"
           "d.addNewPublishProfile('X');\n"
           "d.currentPublishProfile = 'Default';\n"
           "d.exportSWC = true;\n"
           "ks.trace('profile: ' + d.currentPublishProfile + ' ' + d.publishProfiles.join('|'));\n"
           "d.duplicatePublishProfile();\n"
           "ks.trace('duplicate: ' + d.currentPublishProfile + ' ' + d.exportSWC);\n"
           "d.currentPublishProfile = 'X';\n"
           "ks.trace('other: ' + d.currentPublishProfile + ' ' + d.exportSWC);\n"
           "var tl = d.getTimeline();\n"
           "tl.insertFrames(4);\n"
           "tl.setSelectedFrames(1, 3, true);\n"
           "ks.trace('range: ' + tl.getSelectedFrames().join());\n"
           "tl.setSelectedFrames([0, 2, 4], true);\n"
           "ks.trace('array: ' + tl.getSelectedFrames().join());\n"
           "d.addNewRectangle({left: 0, top: 0, right: 50, bottom: 50}, 0);\n"
           "d.selectAll();\n"
           "tl.setSelectedFrames(1, 3, true);\n"
           "ks.trace('after the stage: ' + tl.getSelectedFrames().join());\n"
           // Range-less frame commands work on the frames chosen.
           "tl.convertToKeyframes();\n"
           "ks.trace('keys: ' + tl.layers[0].frames.map(function (f) { return f.startFrame; }).join());\n"
           "ks.trace('copy: ' + d.saveAsCopy('" +
               uri +
               "'));\n"
               "tl.layers[0].layerType = 'Guide';\n"
               "ks.trace('not reached');\n";

    auto [code, errors] =
        programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load '" + (folder / "road.jsks").string() + "'");
    EXPECT_EQ(code, 1) << "the refused layer kind fails the run\n" << errors;
    for (const char* line : {"profile: Default Default|X\n", "duplicate: Default copy true\n", "other: X false\n",
                             "range: 0,1,3\n", "array: 0,2,4\n", "after the stage: 0,1,3\n", "keys: 0,1,2,2,2\n",
                             "copy: true\n"})
        EXPECT_NE(errors.find(line), std::string::npos) << line << errors;
    const std::size_t listed = errors.find("Invalid value Guide, expected: normal, guide, guided, mask, masked, folder");
    const std::size_t property = errors.find("Invalid value for property layerType.");
    ASSERT_NE(listed, std::string::npos) << errors;
    ASSERT_NE(property, std::string::npos) << errors;
    EXPECT_LT(listed, property) << errors;
    EXPECT_EQ(errors.find("not reached"), std::string::npos) << errors;

    const fs::path copy = folder / "Same" / "Same.xks";
    EXPECT_TRUE(fs::is_regular_file(copy));
    EXPECT_FALSE(fs::exists(folder / "Same" / "Same")) << "no folder of the name inside the folder of the name";
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
        EXPECT_EQ(std::system(("xmllint --noout '" + (folder / "Same" / "DOMDocument.xml").string() + "'").c_str()), 0);
    fs::remove_all(folder);
}

#endif

} // namespace scriptobjectsroad
