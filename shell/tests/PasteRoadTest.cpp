// The paste conflict's road through the program without a user: a script
// makes documents A and B, each with a movie clip "Box" (a rectangle in A,
// an oval in B, made a second apart so their times differ), copies A's
// instance and pastes it into B. Without anyone to ask, the conflict is
// settled by replacing and said on standard error; B's instances then show
// the rectangle, and the saved B reopens with one "Box" and publishes a
// movie whose sprite swfdump and python3-yaswfp read.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "selftest/swfdumplib/SwfDump.h"

namespace pasteroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM

using programrun::ReadWhole;

// The item count and the widest instance of the document in front, traced
// as "<items> <width>".
constexpr const char* kMeasure =
    "function measure(d) {"
    "  var widest = 0;"
    "  var els = d.getTimeline().layers[0].frames[0].elements;"
    "  for (var i = 0; i < els.length; i++) if (els[i].width > widest) widest = els[i].width;"
    "  ks.trace('measured ' + d.library.items.length + ' ' + Math.round(widest));"
    "}\n";

TEST(PasteRoad, APasteWithoutAUserReplacesTheSymbolItMeetsAndTheDocumentKeepsIt)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-pasteroad-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "paste.jsks")
        << kMeasure
        << "var a = ks.createDocument();"
           // A first start draws without a stroke: a black one of a pixel.
           " a.setCustomStroke({style:'solid', thickness:1, color:'#000000'});"
           " a.addNewRectangle({left:0, top:0, right:100, bottom:50}, 0);"
           " a.selectAll(); a.convertToSymbol('movie clip', 'Box', 'top left');"
           // Symbols made within one second are the same to a paste.
           " var t0 = Date.now(); while (Date.now() - t0 < 1100) {}"
           " var b = ks.createDocument();"
           " b.addNewOval({left:0, top:0, right:40, bottom:40});"
           " b.selectAll(); b.convertToSymbol('movie clip', 'Box', 'top left');"
           " measure(b);"
           " a.selectAll(); a.clipCopy(); b.selectNone(); b.clipPaste();"
           " measure(b);"
           " ks.saveDocument(b, 'file://"
        << (folder / "B.ksa").string() << "');\n";
    auto [code, errors] = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load paste.jsks");
    ASSERT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("measured 1 41"), std::string::npos) << errors;
    EXPECT_NE(errors.find("The library already holds \"Box\": the pasted items replace the existing ones."),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("measured 1 101"), std::string::npos) << errors;
    ASSERT_TRUE(fs::exists(folder / "B.ksa"));

    std::ofstream(folder / "check.jsks") << kMeasure << "measure(ks.getDocumentDOM());\n";
    std::tie(code, errors) = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load B.ksa check.jsks");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("measured 1 101"), std::string::npos) << errors;

    const fs::path movie = folder / "B.swf";
    std::tie(code, errors) = programrun::Run(folder, KESTO_PROGRAM, "--publish B.ksa '" + movie.string() + "'");
    ASSERT_EQ(code, 0) << errors;
    const std::string xml = movie.string() + ".xml";
    const char* argv[] = {"swfdump", movie.c_str(), xml.c_str()};
    ASSERT_EQ(swfdumplib::SwfDump(3, argv), 0);
    EXPECT_NE(ReadWhole(xml).find("DefineSprite"), std::string::npos);
    // And as an independent reader sees it.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        const fs::path tags = folder / "tags.txt";
        const std::string command = "/usr/bin/python3 -c 'import sys; from yaswfp import swfparser; "
                                    "print(\" \".join(t.name for t in swfparser.parsefile(sys.argv[1]).tags))' '" +
                                    movie.string() + "' > '" + tags.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_NE(ReadWhole(tags).find("DefineSprite"), std::string::npos) << ReadWhole(tags);
    }
    fs::remove_all(folder);
}

#endif

}  // namespace pasteroad
