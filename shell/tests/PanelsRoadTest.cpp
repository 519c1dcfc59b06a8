// The panel objects' road through the program itself: a launch script sets
// a new drawing's frame script through the Actions panel, duplicates a
// symbol and saves the Output panel's text into folders that do not exist
// yet; the saved folder reopens with both. A symbol exported as a component
// package into the user's Components folder is then placed by the
// Components panel object, and a wrong point stops the script.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace panelsroadtest {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM

std::pair<int, std::string> RunKestoPro(const fs::path& folder, const fs::path& script)
{
    return programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load '" + script.string() + "'");
}

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

TEST(PanelsRoad, FrameScriptCopyOutputAndAComponentPlacedFromScripts)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-panelsroad-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "doc");
    const std::string doc = "file://" + (folder / "doc" / "doc.xks").string();
    const fs::path output = folder / "logs" / "deep" / "output.txt";
    Write(folder / "panels.jsks", "var d = ks.createDocument();\n"
                                  "d.addNewRectangle({left: 0, top: 0, right: 40, bottom: 20}, 0);\n"
                                  "d.selectAll(); d.convertToSymbol('movie clip', 'Box', 'top left');\n"
                                  "ks.trace('setText ' + ks.actionsPanel.setText('trace(1);'));\n"
                                  "ks.trace('duplicate ' + d.library.duplicateItem('Box'));\n"
                                  "ks.trace('saved ' + ks.saveDocument(d, '" + doc + "'));\n"
                                  "ks.outputPanel.save('file://" + output.string() + "');\n");
    auto [code, errors] = RunKestoPro(folder, folder / "panels.jsks");
    EXPECT_EQ(code, 0) << errors;
    const std::string saved = programrun::ReadWhole(output);
    EXPECT_EQ(saved.rfind("\xEF\xBB\xBF" "setText true\nduplicate true\nsaved true\n", 0), 0u) << saved;

    Write(folder / "reopen.jsks", "var e = ks.openDocument('" + doc + "');\n"
                                  "ks.trace('script [' + e.getTimeline().layers[0].frames[0].actionScript + '] copy ' +"
                                  " e.library.itemExists('Box copy'));\n");
    std::tie(code, errors) = RunKestoPro(folder, folder / "reopen.jsks");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("script [trace(1);] copy true\n"), std::string::npos) << errors;

    // The user's Components folder, as the component manager finds it.
    fs::path components;
    for (const fs::directory_entry& locale : fs::directory_iterator(folder / "home" / ".local" / "share" / "KestoPro"))
        components = locale.path() / "Configuration" / "Components" / "User Interface";
    ASSERT_FALSE(components.empty());
    fs::create_directories(components);
    const fs::path package = components / "Knob.swc";
    // Packaging and publishing run the compiler, which on a busy machine can
    // take longer than a script may run before it is asked about: no one
    // could answer here, so the question is switched off.
    Write(folder / "package.jsks", "ks.showIdleMessage(false);\n"
                                   "var k = ks.createDocument();\n"
                                   "k.addNewRectangle({left: 0, top: 0, right: 40, bottom: 20}, 0);\n"
                                   "k.selectAll(); k.convertToSymbol('movie clip', 'Knob', 'top left');\n"
                                   "var item = k.library.items.filter(function (i) { return i.name == 'Knob'; })[0];\n"
                                   "item.linkageExportForAS = true; item.linkageClassName = 'ui.Knob';\n"
                                   "item.exportSWC('file://" + package.string() + "');\n");
    std::tie(code, errors) = RunKestoPro(folder, folder / "package.jsks");
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(fs::exists(package)) << errors;
    EXPECT_EQ(std::system(("unzip -tq '" + package.string() + "' >/dev/null").c_str()), 0);

    // A point off the visible part of the stage is moved into it, and how
    // much of the stage shows depends on the window: the view is zoomed out
    // first so that the whole stage is in it.
    Write(folder / "place.jsks", "ks.showIdleMessage(false);\n"
                                 "var p = ks.createDocument();\n"
                                 "p.zoomFactor = 0.25;\n"
                                 "ks.trace('placed ' + ks.componentsPanel.addItemToDocument({x: 100, y: 100}, "
                                 "'User Interface', 'Knob'));\n"
                                 "var r = p.getSelectionRect();\n"
                                 "ks.trace('centre ' + (r.left + r.right) / 2 + ',' + (r.top + r.bottom) / 2 + ' ' +"
                                 " p.library.items.map(function (i) { return i.name + ':' + i.itemType; }).join());\n"
                                 "ks.trace('published ' + p.exportSWF('file://" + (folder / "placed.swf").string() +
                                     "', true));\n");
    std::tie(code, errors) = RunKestoPro(folder, folder / "place.jsks");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("placed true\ncentre 100,100 Knob:compiled clip\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("published true\n"), std::string::npos) << errors;
    // The published movie carries the component's tags, as an independent
    // reader finds them: DefineSprite 39, PlaceObject2 26, DoABC 82 and
    // SymbolClass 76.
    const fs::path tags = folder / "placed-tags.txt";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" KESTO_YASWFP_HEADER_SCRIPT "' '" + (folder / "placed.swf").string() +
                           "' > '" + tags.string() + "'")
                              .c_str()),
              0);
    std::ifstream tagText(tags);
    std::string read((std::istreambuf_iterator<char>(tagText)), std::istreambuf_iterator<char>());
    read = " " + read + " ";
    std::replace(read.begin(), read.end(), '\n', ' ');
    for (const char* code : {" 39 ", " 26 ", " 82 ", " 76 "})
        EXPECT_NE(read.find(code), std::string::npos) << code << " in" << read;

    // The package brought into a library under a category of its own: its
    // copy in the Components folder goes again.
    Write(folder / "import.jsks", "var i = ks.createDocument();\n"
                                  "ks.trace('imported ' + i.library.importSWC('Knob', 'Extra', '" + package.string() +
                                      "') + ' ' + i.library.items.map(function (x) { return x.name; }).join());\n");
    std::tie(code, errors) = RunKestoPro(folder, folder / "import.jsks");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("imported true Extra,Extra/Knob\n"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(components.parent_path() / "Extra" / "Knob.swc"));

    Write(folder / "bad.jsks", "var b = ks.createDocument();\n"
                               "ks.componentsPanel.addItemToDocument({}, 'User Interface', 'Knob');\n"
                               "ks.trace('not reached');\n");
    std::tie(code, errors) = RunKestoPro(folder, folder / "bad.jsks");
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("addItemToDocument: Argument number 1 is invalid."), std::string::npos) << errors;
    EXPECT_EQ(errors.find("not reached"), std::string::npos);
    fs::remove_all(folder);
}

#endif

}  // namespace panelsroadtest
