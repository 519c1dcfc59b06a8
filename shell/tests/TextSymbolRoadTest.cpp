// A text made a movie clip symbol and exported in the same session,
// through the program itself: a script run at launch adds a text to a new
// document (script version 3 or 2) or to one it opened, sets the text,
// makes it the movie clip "Label" and exports the movie, Label's package,
// or Label made a compiled clip and then the movie, and saves the
// document. The text was read through the clipboard's document, which is
// gone by the time the export asks its styles for their fonts. A second
// run opens each saved document and exports its movie. Both movies are
// read back with python3-yaswfp: the text is defined in a font holding the
// glyphs of its characters, placed in Label's sprite, which the main
// timeline places; the movie of the session and that of the reopened
// document hold the same characters, references and glyphs. A text in a
// font item of the library keeps the item, made a symbol or pasted into
// another document, and its glyphs are placed in the item's face.
#include <gtest/gtest.h>

#include "shell/tests/MovieReferences.h"
#include "shell/tests/ProgramRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace textsymbolroad {
namespace {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM
using movierefs::ReadReferences;
using movierefs::References;

struct Case {
    const char* name;
    bool opened;  // else a new document
    int scriptVersion;
    // What the session exports before the movie: "package", "compiled" or
    // nothing.
    const char* first;
};

const Case kCases[] = {
    {"new3-movie", false, 3, ""},       {"new3-package", false, 3, "package"},
    {"new3-compiled", false, 3, "compiled"}, {"new2-movie", false, 2, ""},
    {"opened-movie", true, 3, ""},      {"opened-package", true, 3, "package"},
    {"opened-compiled", true, 3, "compiled"},
};

constexpr char kText[] = "Label text";

std::string CasesForScript()
{
    std::string list = "[";
    for (const Case& c : kCases)
        list += std::string(list.size() > 1 ? ", " : "") + "[\"" + c.name + "\", " + (c.opened ? "true" : "false") +
                ", " + std::to_string(c.scriptVersion) + ", \"" + c.first + "\"]";
    return list + "]";
}

std::string SessionScript()
{
    return std::string(R"(
ks.showIdleMessage(false);
var base = ks.scriptURI.replace(/[^/]*$/, "");
function find(d, name) { return d.library.items.filter(function (i) { return i.name == name; })[0]; }
var blank = ks.createDocument();
blank.addNewRectangle({left: 0, top: 0, right: 20, bottom: 20}, 0);
ks.saveDocument(blank, base + "blank.ksa");
ks.closeDocument(blank, false);
var cases = )") + CasesForScript() + R"(;
for (var c = 0; c < cases.length; c++) {
    var name = cases[c][0], first = cases[c][3];
    var d = cases[c][1] ? ks.openDocument(base + "blank.ksa") : ks.createDocument();
    d.asVersion = cases[c][2];
    d.addNewText({left: 10, top: 40, right: 200, bottom: 60}, "x");
    d.selectAll();
    d.selection.filter(function (e) { return e.elementType == "text"; })[0].setTextString(")" + kText + R"(");
    d.convertToSymbol("movie clip", "Label", "top left");
    var label = find(d, "Label");
    if (first == "package") {
        label.linkageExportForAS = true;
        label.linkageClassName = "Label";
        label.exportSWC(base + name + ".swc");
    } else if (first == "compiled") {
        label.convertToCompiledClip();
        ks.trace("@@" + name + " compiled clips " +
                 d.library.items.filter(function (i) { return i.itemType == "compiled clip"; }).length);
    }
    ks.trace("@@" + name + " exported " + d.exportSWF(base + name + ".swf", true) + " saved " +
             ks.saveDocument(d, base + name + ".ksa"));
    ks.closeDocument(d, false);
}
)";
}

std::string ReopenScript()
{
    return std::string(R"(
var base = ks.scriptURI.replace(/[^/]*$/, "");
var cases = )") + CasesForScript() + R"(;
for (var c = 0; c < cases.length; c++) {
    var d = ks.openDocument(base + cases[c][0] + ".ksa");
    ks.trace("@@" + cases[c][0] + " reopened " + d.exportSWF(base + cases[c][0] + "-reopened.swf", true));
    ks.closeDocument(d, false);
}
)";
}

// The glyphs of each font of the movie, as python3-yaswfp reads them
// (yaswfp_fonts.py: "font ID CODES").
std::string Fonts(const fs::path& movie)
{
    const fs::path listed = movie.string() + ".fonts";
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_FONTS_SCRIPT + " '" + movie.string() +
                                "' > '" + listed.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return programrun::ReadWhole(listed);
}

void ExpectTheLabel(const References& read, const std::string& fonts)
{
    EXPECT_TRUE(read.Uses(11, "font")) << "the text in its font";
    EXPECT_TRUE(read.Uses(74, "text")) << "the text's anti-aliasing settings";
    EXPECT_TRUE(read.Uses(26, "text")) << "Label places the text";
    EXPECT_TRUE(read.Uses(26, "sprite")) << "the main timeline places Label";
    for (const char ch : std::string(kText)) {
        char code[8];
        std::snprintf(code, sizeof code, " %04x", static_cast<unsigned char>(ch));
        EXPECT_NE(fonts.find(code), std::string::npos) << "the glyph of '" << ch << "' in " << fonts;
    }
}

TEST(TextSymbolRoad, ATextMadeASymbolExportsInTheSessionAsAfterTheDocumentIsReopened)
{
    const fs::path folder = programrun::Scratch("textsymbol");
    std::ofstream(folder / "session.jsks") << SessionScript();
    std::ofstream(folder / "reopen.jsks") << ReopenScript();
    auto [code, errors] = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS session.jsks --quit-after-load");
    ASSERT_EQ(code, 0) << errors;
    auto [reopenedCode, reopenErrors] =
        programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS reopen.jsks --quit-after-load");
    ASSERT_EQ(reopenedCode, 0) << reopenErrors;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        EXPECT_NE(errors.find("@@" + name + " exported true saved true\n"), std::string::npos) << errors;
        EXPECT_NE(reopenErrors.find("@@" + name + " reopened true\n"), std::string::npos) << reopenErrors;
        const bool compiled = std::string(c.first) == "compiled";
        if (compiled)
            EXPECT_NE(errors.find("@@" + name + " compiled clips 1\n"), std::string::npos) << errors;

        const fs::path session = folder / (name + ".swf");
        const fs::path reopened = folder / (name + "-reopened.swf");
        ASSERT_TRUE(fs::exists(session) && fs::exists(reopened));
        const References read = ReadReferences(session);
        const std::string fonts = Fonts(session);
        ExpectTheLabel(read, fonts);
        // Label's sprite is bound to a class where Label was given one (for
        // its package) or became a compiled clip.
        EXPECT_EQ(read.Uses(76, "sprite"), *c.first != '\0');
        const References again = ReadReferences(reopened);
        EXPECT_EQ(read.kinds, again.kinds);
        EXPECT_EQ(read.uses, again.uses);
        EXPECT_EQ(fonts, Fonts(reopened));

        if (std::string(c.first) == "package") {
            const fs::path package = folder / (name + ".swc");
            const std::string test = "unzip -tq '" + package.string() + "' > /dev/null";
            EXPECT_EQ(std::system(test.c_str()), 0);
            const fs::path library = folder / (name + "-library.swf");
            const std::string extract = "unzip -p '" + package.string() + "' library.swf > '" + library.string() + "'";
            ASSERT_EQ(std::system(extract.c_str()), 0);
            const References packaged = ReadReferences(library);
            ExpectTheLabel(packaged, Fonts(library));
            EXPECT_TRUE(packaged.Uses(76, "sprite")) << "Label bound to its class";
        }
    }
    fs::remove_all(folder);
}
// A text in a font item of the library ("Mono", in a monospaced face) made
// a symbol in the same session, and copied and pasted into another
// document: the font item goes with the text and the movies of the session
// place its glyphs as the movie exported before (the text in its own
// document's main timeline) and the movie of the reopened document do,
// every glyph a whole step of the monospaced face after the one before.
std::string FontItemScript(bool reopen)
{
    if (reopen)
        return R"(
var base = ks.scriptURI.replace(/[^/]*$/, "");
var cases = ["symbol", "pasted"];
for (var c = 0; c < cases.length; c++) {
    var d = ks.openDocument(base + cases[c] + ".ksa");
    ks.trace("@@" + cases[c] + " reopened " + d.exportSWF(base + cases[c] + "-reopened.swf", true));
    ks.closeDocument(d, false);
}
)";
    return std::string(R"(
ks.showIdleMessage(false);
var base = ks.scriptURI.replace(/[^/]*$/, "");
function fonts(d) {
    return d.library.items.filter(function (i) { return i.itemType == "font"; })
        .map(function (i) { return i.name + ":" + i.font; }).join(",");
}
var cases = ["symbol", "pasted"];
for (var c = 0; c < cases.length; c++) {
    var name = cases[c];
    var d = ks.createDocument();
    d.library.addNewItem("font", "Mono");
    d.library.items.filter(function (i) { return i.name == "Mono"; })[0].font = "DejaVu Sans Mono";
    d.addNewText({left: 10, top: 40, right: 300, bottom: 60}, "x");
    d.selectAll();
    var text = d.selection[0];
    text.setTextString(")") + kText + R"(");
    text.setTextAttr("face", "Mono*");
    ks.trace("@@" + name + " before " + d.exportSWF(base + name + "-before.swf", true));
    d.selectAll();
    var into = d;
    if (name == "symbol") {
        d.convertToSymbol("movie clip", "Label", "top left");
    } else {
        d.clipCopy();
        into = ks.createDocument();
        into.clipPaste();
    }
    ks.trace("@@" + name + " fonts " + fonts(into));
    ks.trace("@@" + name + " exported " + into.exportSWF(base + name + ".swf", true) + " saved " +
             ks.saveDocument(into, base + name + ".ksa"));
    if (into != d)
        ks.closeDocument(into, false);
    ks.closeDocument(d, false);
}
)";
}

// The glyphs of the movie's texts, as yaswfp_textglyphs.py reads them: one
// (x, y, code) line each.
std::vector<std::string> TextGlyphs(const fs::path& movie)
{
    const fs::path listed = movie.string() + ".glyphs";
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_TEXTGLYPHS_SCRIPT + " '" +
                                movie.string() + "' > '" + listed.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return movierefs::Lines(programrun::ReadWhole(listed));
}

TEST(TextSymbolRoad, ATextInAFontItemKeepsItMadeASymbolOrPastedAndIsPlacedInItsFace)
{
    const fs::path folder = programrun::Scratch("textfontitem");
    std::ofstream(folder / "session.jsks") << FontItemScript(false);
    std::ofstream(folder / "reopen.jsks") << FontItemScript(true);
    auto [code, errors] = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS session.jsks --quit-after-load");
    ASSERT_EQ(code, 0) << errors;
    auto [reopenedCode, reopenErrors] =
        programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS reopen.jsks --quit-after-load");
    ASSERT_EQ(reopenedCode, 0) << reopenErrors;
    for (const std::string name : {"symbol", "pasted"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(errors.find("@@" + name + " before true\n"), std::string::npos) << errors;
        EXPECT_NE(errors.find("@@" + name + " fonts Mono:DejaVu Sans Mono\n"), std::string::npos) << errors;
        EXPECT_NE(errors.find("@@" + name + " exported true saved true\n"), std::string::npos) << errors;
        EXPECT_NE(reopenErrors.find("@@" + name + " reopened true\n"), std::string::npos) << reopenErrors;
        const std::vector<std::string> before = TextGlyphs(folder / (name + "-before.swf"));
        ASSERT_EQ(before.size(), std::string(kText).size());
        // Monospaced: the same step from each glyph to the next.
        std::vector<int> xs;
        for (const std::string& line : before)
            xs.push_back(std::stoi(line));
        for (size_t i = 1; i < xs.size(); ++i)
            EXPECT_EQ(xs[i] - xs[i - 1], xs[1] - xs[0]) << "glyph " << i;
        EXPECT_EQ(TextGlyphs(folder / (name + ".swf")), before) << "in the session";
        EXPECT_EQ(TextGlyphs(folder / (name + "-reopened.swf")), before) << "reopened";
    }
    fs::remove_all(folder);
}
#endif

}  // namespace
}  // namespace textsymbolroad
