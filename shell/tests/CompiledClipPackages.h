// Documents whose compiled clip's package holds one kind each of the tags
// a movie takes renumbered, made by the program itself: a script run at
// launch makes, in ActionScript 3 documents, a movie clip "Holder" holding
// a button with a sound on its over state and a tinted clip in its states,
// a shape tween with a bitmap fill, an embedded video of twelve frames, or
// a clip with a scaling grid; converts it to a compiled clip, puts only the
// compiled clip on the stage (over a square of the stage's own) and exports
// the movie NAME.swf beside the document NAME.ksa it saves. Holder's frame script traces what the player
// made of its first child; the main timeline's traces "played NAME". The
// media come from the Import example, copied beside the script.
#pragma once

#include "shell/tests/ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace compiledclippackages {

struct Case {
    const char* name;
    // A tag code only this kind of package brings into the movie.
    int code;
    // What the player makes of Holder's first child.
    const char* child;
};

inline const Case kCases[] = {
    {"button", 34, "[object SimpleButton]"},
    {"morph", 46, "[object MorphShape]"},
    {"video", 60, "[object Video]"},
    {"grid", 78, "[object MovieClip]"},
};

constexpr char kScript[] = R"(
ks.showIdleMessage(false);
var base = ks.scriptURI.replace(/[^/]*$/, "");
var media = base + "Import/sources/";
function find(d, name) { return d.library.items.filter(function (i) { return i.name == name; })[0]; }
function traceChild(d) {
    d.getTimeline().layers[0].frames[0].actionScript = 'trace("holder " + numChildren + " " + getChildAt(0));';
}
function holderFromSelection(d) {
    d.selectAll();
    d.convertToSymbol("movie clip", "Holder", "top left");
    d.enterEditMode("inPlace");
    traceChild(d);
    d.exitEditMode();
}
// Holder as a compiled clip, alone on the stage; the movie and the document.
function publish(d, name) {
    find(d, "Holder").convertToCompiledClip();
    var tl = d.getTimeline();
    tl.setSelectedLayers(0);
    d.selectAll();
    d.deleteSelection();
    // A character of the movie's own, defined before the package's.
    d.addNewRectangle({left: 300, top: 300, right: 340, bottom: 340}, 0);
    d.selectNone();
    var clip = d.library.items.filter(function (i) { return i.itemType == "compiled clip"; })[0];
    d.library.addItemToDocument({x: 100, y: 100}, clip.name);
    tl.layers[0].frames[0].actionScript = 'trace("played ' + name + '");';
    ks.trace("@@" + name + " exported " + d.exportSWF(base + name + ".swf", true) + " saved " +
             ks.saveDocument(d, base + name + ".ksa"));
    ks.closeDocument(d, false);
}

var d = ks.createDocument();
d.importFile(media + "tone.wav", true);
d.addNewOval({left: 0, top: 0, right: 40, bottom: 40});
d.selectAll();
d.convertToSymbol("movie clip", "Dot", "top left");
d.selection[0].colorMode = "tint";
d.setInstanceTint("#00CC33", 60);
d.selectAll();
d.convertToSymbol("button", "Btn", "top left");
d.enterEditMode("inPlace");
d.getTimeline().insertKeyframe(1);
d.getTimeline().layers[0].frames[1].soundName = "tone.wav";
d.exitEditMode();
holderFromSelection(d);
publish(d, "button");

d = ks.createDocument();
d.importFile(media + "photo.jpg", true);
d.addNewRectangle({left: 0, top: 0, right: 80, bottom: 60}, 0);
holderFromSelection(d);
d.library.editItem("Holder");
d.getTimeline().setSelectedLayers(0);
d.selectAll();
var fill = d.getCustomFill();
fill.style = "bitmap";
fill.bitmapPath = "photo.jpg";
d.setCustomFill(fill);
d.getTimeline().insertKeyframe(9);
d.getTimeline().currentFrame = 9;
d.selectAll();
d.scaleSelection(2, 1.5);
d.getTimeline().layers[0].frames[0].tweenType = "shape";
d.exitEditMode();
publish(d, "morph");

d = ks.openDocument(base + "Import/Import.xks");
d.asVersion = 3;
d.library.addNewItem("movie clip", "Holder");
d.library.editItem("Holder");
d.library.addItemToDocument({x: 0, y: 0}, "clip");
d.getTimeline().insertFrames(11);
traceChild(d);
d.exitEditMode();
publish(d, "video");

d = ks.createDocument();
d.addNewRectangle({left: 0, top: 0, right: 100, bottom: 50}, 0);
d.selectAll();
d.convertToSymbol("movie clip", "Box", "top left");
find(d, "Box").scalingGrid = true;
find(d, "Box").scalingGridRect = {left: 10, top: 10, right: 90, bottom: 40};
holderFromSelection(d);
publish(d, "grid");
)";

// Makes the documents and movies of kCases in `folder` (the Import example
// copied there, the script, the program's run): the program's exit status
// and standard error, where each case says "@@NAME exported true saved true".
inline std::pair<int, std::string> MakePackageDocuments(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Import", folder / "Import", fs::copy_options::recursive);
    std::ofstream(folder / "packages.jsks") << kScript;
    return programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load packages.jsks");
}

constexpr char kPackageScript[] = R"(
var base = ks.scriptURI.replace(/[^/]*$/, "");
var d = ks.createDocument();
d.addNewRectangle({left: 0, top: 0, right: 60, bottom: 40}, 0);
d.selectAll();
d.convertToSymbol("movie clip", "Holder", "top left");
var item = d.library.items.filter(function (i) { return i.name == "Holder"; })[0];
item.linkageExportForAS = true;
item.linkageClassName = "ui.Holder";
item.exportSWC(base + "holder.swc");
)";

constexpr char kPlaceDamagedScript[] = R"(
var base = ks.scriptURI.replace(/[^/]*$/, "");
var d = ks.createDocument();
ks.trace("@@imported " + d.library.importSWC("Holder", "Tests", base.replace("file://", "") + "damaged.swc"));
d.library.addItemToDocument({x: 100, y: 100}, "Tests/Holder");
ks.trace("@@exported " + d.exportSWF(base + "damaged.swf", true));
ks.trace("@@saved " + ks.saveDocument(d, base + "damaged.ksa"));
)";

// A document "damaged.ksa" in `folder` whose compiled clip Holder (class
// ui.Holder) comes from a package the movie cannot take: the program
// exports Holder's package, a tag of code 95, which no reader knows, joins
// its library, and a second run imports it as a component, places it,
// tries to export "damaged.swf" and saves the document. The last run's
// exit status and standard error ("@@imported", "@@exported" and "@@saved"
// with their results); exit status 2 when the package could not be changed.
inline std::pair<int, std::string> MakeDamagedPackageDocument(const std::filesystem::path& folder)
{
    std::ofstream(folder / "package.jsks") << kPackageScript;
    std::ofstream(folder / "place.jsks") << kPlaceDamagedScript;
    auto made = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load package.jsks");
    if (made.first != 0)
        return made;
    const std::string damage = std::string("/usr/bin/python3 ") + KESTO_SWC_WITH_TAG_SCRIPT + " '" +
                               (folder / "holder.swc").string() + "' '" + (folder / "damaged.swc").string() +
                               "' 95 0100";
    if (std::system(damage.c_str()) != 0)
        return {2, "the package was not changed"};
    return programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load place.jsks");
}

}  // namespace compiledclippackages
