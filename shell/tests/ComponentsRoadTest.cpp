// The Components example's road through the program without a user: a
// script opens the example's folder document and saves it as a binary
// document beside it; both reopen with gauge1's parameter list equal, and
// each publishes a movie in which python3-yaswfp and our reader find the
// class code, the symbol class ui.Gauge and gauge1's placement. In this
// process, the example exported with the hosted compiler holds gauge1's
// parameter setters in its code.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASCDozade.h"
#include "ASCompiler/AuthASCJNIDozade.h"
#include "ASCompiler/tests/CompilerMessagesListener.h"
#include "Components/PropertyInstance.h"
#include "Components/UserProps.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "SWFExport/VectorExport.h"
#include "shell/tests/ComponentsMovie.h"
#include "testing/Sanitizers.h"

namespace componentsroad {

namespace fs = std::filesystem;

// The example opened from its folder and exported in this process through
// VectorExport, with the profile it keeps, as publishing does: the hosted
// compiler compiles the main timeline's frame code with gauge1's parameter
// script and the class files beside the document, without a message.
TEST(ComponentsRoad, TheExampleExportedInThisProcessCompilesGauge1sParameterSetters)
{
    if (kestotest::UnderSanitizer())
        GTEST_SKIP() << "the runtime's signal handling and the sanitizers do not mix";
    ObjectStoreClassInit();
    AuthASCJNIDozade::Install();
    const fs::path folder = fs::temp_directory_path() / ("kesto-componentsexport-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path movie = folder / "Components.swf";
    asctest::HeardMessages heard;
    bool cancelled = false;
    bool written = false;
    {
        CSketchDoc doc;
        const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / "Components" / "Components.xks";
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        {
            VectorExport exporter;
            exporter.Setup(CString::FromUtf8(movie.string()), &doc, true);
            exporter.LoadProfile();
            written = exporter.ExportMovie(true, &cancelled);
        }
        doc.FreeTransactions(0);
    }
    SetAuthASCDozadeFactory(nullptr);
    EXPECT_TRUE(heard.messages.empty()) << heard.messages.front().location.ToUtf8() << ": "
                                        << heard.messages.front().text.ToUtf8();
    ASSERT_TRUE(written);
    EXPECT_FALSE(cancelled);
    componentsmovie::ExpectTheComponentsMovie(movie);
    fs::remove_all(folder);
}

#ifdef KESTO_PROGRAM

using programrun::ReadWhole;

// gauge1's parameter list in the document at `path`; false when the
// document does not open or holds no such component instance.
bool Gauge1Values(const fs::path& path, CUserProps& values)
{
    CSketchDoc opened;
    if (!opened.OnOpenDocument(CString::FromUtf8(path.string()).GetString()))
        return false;
    CPicSymbol* gauge1 = nullptr;
    CPicPage* content = opened.GetFirstPage()->GetContent();
    for (CPicObj* layer = content->GetFirstChild(); layer; layer = layer->GetNext())
        for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
                if (CPicSymbol* s = object->GetCPicSymbolPtr(); s && s->GetInstanceName() == CString(u"gauge1"))
                    gauge1 = s;
    const bool found = gauge1 && gauge1->IsComponent();
    if (found)
        values = gauge1->GetPropertyInstance().m_instanceProps;
    opened.FreeTransactions(0);
    return found;
}

// The program run without a user to publish `document` as `movie`: its
// exit status and standard error.
std::pair<int, std::string> Publish(const fs::path& folder, const fs::path& document, const fs::path& movie)
{
    return programrun::Run(folder, KESTO_PROGRAM, "--publish '" + document.string() + "' '" + movie.string() + "'");
}

// The top-level tags python3-yaswfp reads, one line each.
std::vector<std::string> Tags(const fs::path& movie)
{
    const fs::path lines = movie.string() + ".tags";
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_CODE_SCRIPT + " '" + movie.string() +
                                "' > '" + lines.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> tags;
    std::istringstream in(ReadWhole(lines));
    for (std::string line; std::getline(in, line);)
        tags.push_back(line);
    return tags;
}

TEST(ComponentsRoad, AScriptSavesTheExampleAsABinaryDocumentAndBothKeepAndPublishTheComponent)
{
    ObjectStoreClassInit();
    const fs::path folder = fs::temp_directory_path() / ("kesto-componentsroad-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", folder / "Components", fs::copy_options::recursive);
    const fs::path xks = folder / "Components" / "Components.xks";
    const fs::path ksa = folder / "Components" / "Components.ksa";
    std::ofstream(folder / "save.jsks") << "var d = ks.openDocument('file://" << xks.string() << "');"
                                        << " ks.trace('opened ' + d.library.items.length);"
                                        << " ks.trace('saved ' + ks.saveDocument(d, 'file://" << ksa.string()
                                        << "'));\n";
    auto [code, errors] = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load save.jsks");
    ASSERT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("opened 1"), std::string::npos) << errors;
    EXPECT_NE(errors.find("saved true"), std::string::npos) << errors;
    ASSERT_TRUE(fs::exists(ksa));

    CUserProps fromFolder;
    CUserProps fromBinary;
    ASSERT_TRUE(Gauge1Values(xks, fromFolder));
    ASSERT_TRUE(Gauge1Values(ksa, fromBinary));
    ASSERT_EQ(fromFolder.GetCount(), 4);
    // Parameter identifiers are made afresh as a folder document is read, so
    // the lists are compared without them.
    EXPECT_TRUE(fromFolder.IsEqual(fromBinary, 0)) << "both documents hold gauge1's list alike";
    EXPECT_EQ(fromBinary[0].m_value.GetValue(), CString(u"50"));
    EXPECT_EQ(fromBinary[1].m_value.GetValue(), CString(u"Fuel"));
    EXPECT_EQ(fromBinary[2].m_value.GetValue(), CString(u"log"));
    EXPECT_EQ(fromBinary[3].m_value.GetCollectionItemCount(), 2);

    for (const fs::path& document : {xks, ksa}) {
        SCOPED_TRACE(document.filename().string());
        const fs::path movie = folder / (document.extension().string().substr(1) + ".swf");
        std::tie(code, errors) = Publish(folder, document, movie);
        ASSERT_EQ(code, 0) << errors;
        const std::vector<std::string> tags = Tags(movie);
        auto has = [&](const std::string& start, const std::string& part) {
            return std::any_of(tags.begin(), tags.end(), [&](const std::string& t) {
                return t.rfind(start, 0) == 0 && t.find(part) != std::string::npos;
            });
        };
        EXPECT_TRUE(has("doabc ", " ui.Gauge ")) << "the class's code";
        EXPECT_TRUE(has("symbolclass ", ":ui.Gauge")) << "the symbol linked to its class";
        // PlaceObject2 (26) or 3 (70) places gauge1, which the movie names.
        EXPECT_TRUE(has("26", "") || has("70", ""));
        EXPECT_NE(ReadWhole(movie).find("gauge1"), std::string::npos);
        componentsmovie::ExpectTheComponentsMovie(movie);
    }
    fs::remove_all(folder);
}

// The Gauge component's classes come to a document only from a compiled
// clip "ComponentShim SWF", made from a clip whose class uses ui.Gauge,
// ui.Mark and ui.Marks (the classes go beside the example while the clip
// is made; the documents lie elsewhere). Each class of the clip's package
// is seen by the document's code and binds the clip linked to it: the
// Gauge placed with its default values is bound to ui.Gauge, and gauge1
// with its own values compiles (its declaration names ui.Gauge, its
// parameter setters make Marks and Mark). A document whose class is the
// compiled clip's User keeps its main timeline's frame script out of the
// movie and says so.
constexpr char kShimClass[] = R"(package {
    import kesto.display.MovieClip;
    import ui.Gauge;
    import ui.Mark;
    import ui.Marks;
    public class ComponentShim extends MovieClip {
        public var gauge:Gauge;
        public var mark:Mark;
        public var marks:Marks;
    }
}
)";

constexpr char kUserClass[] = R"(package {
    import kesto.display.MovieClip;
    public class User extends MovieClip {
        public function greet(who:String):String { return "hello " + who; }
    }
}
)";

constexpr char kCompiledClipDocuments[] = R"(
ks.showIdleMessage(false);
function find(d, name) { return d.library.items.filter(function (i) { return i.name == name; })[0]; }
function clip(d, name) {
    d.selectNone();
    d.addNewOval({left: 0, top: 0, right: 30, bottom: 30});
    d.selectNone();
    d.mouseClick({x: 15, y: 15}, false, false);
    d.convertToSymbol('movie clip', name, 'center');
    d.deleteSelection();
    var item = find(d, name);
    item.linkageExportForAS = true;
    item.linkageClassName = name;
    item.linkageExportInFirstFrame = true;
    item.convertToCompiledClip();
    d.library.deleteItem(name);
}
[false, true].forEach(function (custom) {
    var d = ks.openDocument(base + 'src/Components.xks');
    clip(d, 'ComponentShim');
    if (!custom) {
        d.selectAll();
        d.deleteSelection();
        d.library.addItemToDocument({x: 200, y: 180}, 'Gauge');
        d.selectNone();
    }
    ks.trace('saved ' + ks.saveDocument(d, base + (custom ? 'Custom.ksa' : 'Default.ksa')));
    ks.closeDocument(d, false);
});
var d = ks.createDocument();
d.sourcePath = folder + 'classes';
clip(d, 'User');
d.sourcePath = '.';
d.docClass = 'User';
d.getTimeline().layers[0].frames[0].actionScript = 'trace(greet("main timeline"));';
ks.trace('saved ' + ks.saveDocument(d, base + 'MainScript.ksa'));
ks.closeDocument(d, false);
)";

TEST(ComponentsRoad, EveryClassOfACompiledClipsPackageIsSeenAndBound)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-compiledclipclasses-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "classes");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", folder / "src", fs::copy_options::recursive);
    std::ofstream(folder / "src" / "ComponentShim.as") << kShimClass;
    std::ofstream(folder / "classes" / "User.as") << kUserClass;
    std::ofstream(folder / "make.jsks") << "var folder = '" << folder.string() << "/';\nvar base = 'file://"
                                        << folder.string() << "/';\n"
                                        << kCompiledClipDocuments;
    auto [code, errors] = programrun::Run(folder, KESTO_PROGRAM, "-AlwaysRunJSKS --quit-after-load make.jsks");
    ASSERT_EQ(code, 0) << errors;
    ASSERT_NE(errors.find("saved true\nsaved true\nsaved true\n"), std::string::npos) << errors;

    for (const char* name : {"Default", "Custom"}) {
        SCOPED_TRACE(name);
        const fs::path movie = folder / (std::string(name) + ".swf");
        std::tie(code, errors) = Publish(folder, folder / (std::string(name) + ".ksa"), movie);
        ASSERT_EQ(code, 0) << errors;
        EXPECT_EQ(errors.find("1046"), std::string::npos) << errors;
        const componentsmovie::MovieBindings bindings = componentsmovie::ReadBindings(movie);
        ASSERT_EQ(bindings.placed.size(), 1u);
        std::string bound;
        for (const auto& [id, className] : bindings.classes)
            bound += " " + std::to_string(id) + ":" + className;
        EXPECT_TRUE(bindings.Binds(bindings.placed[0], "ui.Gauge"))
            << "the placed Gauge (" << bindings.placed[0] << ") is a ui.Gauge; bound:" << bound;
    }

    const fs::path movie = folder / "MainScript.swf";
    std::tie(code, errors) = Publish(folder, folder / "MainScript.ksa", movie);
    ASSERT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("Warning: 5002: The main timeline's frame scripts have been ignored because a compiled "
                          "clip contains a definition for User. To override the User definition, place a custom "
                          "class file within your classpath."),
              std::string::npos)
        << errors;
    EXPECT_TRUE(componentsmovie::ReadBindings(movie).Binds(0, "User")) << "the main timeline is a User";
    fs::remove_all(folder);
}

#endif

}  // namespace componentsroad
