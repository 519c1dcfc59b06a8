// Publishing from the command line, and the example documents: they
// regenerate as committed, and each publishes into a movie that the
// project's reader, swfdump and Debian's python3-yaswfp read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <regex>
#include <optional>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <tuple>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "FontManagement/FontManagerBase.h"
#include "minizip/ZipArchive.h"
#include "revozodod/FileSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/UserProps.h"
#include "ASCompiler/tests/support/ScriptedCompiler.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCJNIDozade.h"
#include "ASCompiler/PlayerClasses.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "SWFExport/PublishBeside.h"
#include "SWFExport/SizeReport.h"
#include "SwfReader/SwfMovie.h"
#include "SwfReader/SwfReader.h"
#include "SWFExport/SwfTagCache.h"
#include "selftest/swfdumplib/SwfDump.h"
#include "shell/PublishCommand.h"
#include "testing/Sanitizers.h"
#include "shell/tests/ComponentsMovie.h"
#include "shell/examples/ExamplesGenerator.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "testing/FreshProcess.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below the folder with its bytes, but for what a save takes
// from the clock: the library items' ids and modification times (a media
// item's is its mediaValue1), and the symbol dependency cache (bin/), which
// holds them too. Media content in bin/ is named by the generator's fixed
// clock and written the same each time.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    static const std::regex stamps(R"re(\b(itemID|lastModified|itemValue1|mediaValue1|sourceLastImported)="[^"]*")re");
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && name.rfind("bin/", 0) != 0)
            files[name] = std::regex_replace(ReadFile(entry.path()), stamps, "$1=\"*\"");
    }
    return files;
}

struct Scratch {
    Scratch()
    {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        path = fs::path(root ? root : fs::temp_directory_path().string()) /
               ("publish-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(path);
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
    static inline int serial = 0;
};

// Publishes through the program when it is built, else through the same
// code in this process; the exit status and what went to standard error
// (and, when asked, what went to standard output).
std::pair<int, std::string> Publish(const std::vector<std::string>& arguments, std::string* printed = nullptr)
{
#ifdef KESTO_PROGRAM
    Scratch log;
    const std::string program = KESTO_PROGRAM;
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '";
    command.append(program).append("' --publish");
    for (const std::string& a : arguments)
        command += " '" + a + "'";
    command += " 2>'" + (log.path / "err.txt").string() + "'";
    if (printed)
        command += " >'" + (log.path / "out.txt").string() + "'";
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (printed)
        *printed = ReadFile(log.path / "out.txt");
    return {code, ReadFile(log.path / "err.txt")};
#else
    std::ostringstream err;
    if (printed)
        testing::internal::CaptureStdout();
    const int code = kestopro::RunPublishCommand(arguments, err);
    if (printed)
        *printed = testing::internal::GetCapturedStdout();
    return {code, err.str()};
#endif
}

// The examples written once into a scratch folder.
const fs::path& GeneratedExamples()
{
    static Scratch scratch;
    static bool written = [] {
        std::ostringstream err;
        const bool ok = kestoexamples::WriteExamples(scratch.path.string(), err);
        EXPECT_TRUE(ok) << err.str();
        return ok;
    }();
    (void)written;
    return scratch.path;
}

} // namespace

TEST(PublishCommand, DefaultOutputLiesBesideTheDocument)
{
    EXPECT_EQ(kestopro::DefaultPublishOutput("/d/Welcome/Welcome.xks"), "/d/Welcome/Welcome.swf");
    EXPECT_EQ(kestopro::DefaultPublishOutput("/d/My movie.xks"), "/d/My movie.swf");
    EXPECT_EQ(kestopro::DefaultPublishOutput("doc"), "doc.swf");
    const char* args[] = {"kestopro", "a", "--publish", "b"};
    EXPECT_TRUE(kestopro::IsPublishCommand(4, args));
    EXPECT_FALSE(kestopro::IsPublishCommand(2, args));
}

TEST(PublishCommand, ATestOfOneSceneIsNamedAfterTheSceneWithinTheMoviesFolder)
{
    struct Case {
        const char* movie;
        const char16_t* scene;
        const char* output;
    };
    const Case cases[] = {
        {"/d/movie.swf", u"Scene 1", "/d/movie_Scene 1.swf"},
        {"/d/a.swf.bak", u"Scene 1", "/d/a.swf.bak_Scene 1.swf"},
        {"/d/movie", u"Intro", "/d/movie_Intro.swf"},
        {"/d/movie.swf", u"a:b", "/d/movie_a&#58;b.swf"},
        {"/d/movie.swf", u"../up", "/d/movie_&#46;&#46;&#47;up.swf"},
        {"/d/movie.swf", u"in/side", "/d/movie_in&#47;side.swf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(kestopro::SceneTestOutput(c.movie, c.scene), c.output);
    }
}

TEST(PublishCommand, AHeadlessQuestionTakesItsDefaultButton)
{
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {{0x00, 1}, {0x31, 1}, {0x24, 6}, {0x13, 6}, {0x03, 6}, {0x04, 6}, {0x01, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(kestopro::HeadlessAlertAnswer(c.flags), c.answer);
    }
}

TEST(PublishCommand, FailuresExitWithAStatus)
{
    Scratch scratch;
    const auto [usage, usageText] = Publish({});
    EXPECT_EQ(usage, 2);
    EXPECT_NE(usageText.find("usage"), std::string::npos);

    const auto [missing, missingText] = Publish({(scratch.path / "none.xks").string()});
    EXPECT_EQ(missing, 1);
    EXPECT_NE(missingText.find("cannot open"), std::string::npos) << missingText;

    const fs::path doc = GeneratedExamples() / "Shapes" / "Shapes.xks";
    const auto [badPath, badPathText] = Publish({doc.string(), (scratch.path / "no/such/folder.swf").string()});
    EXPECT_EQ(badPath, 1);
    EXPECT_NE(badPathText.find("Destination directory does not exist"), std::string::npos) << badPathText;
}

// A publish tells the listeners of compiles (the errors panel) that it
// starts, clearing their errors, and how it ended.
TEST(PublishCommand, APublishIsFramedByStartAndStopCompileMessages)
{
    using namespace ksacompiler::messaging;
    struct Heard : orrin::messaging::Listener<const StartCompileMessage&>,
                   orrin::messaging::Listener<const StopCompileMessage&> {
        Heard()
        {
            orrin::messaging::Listener<const StartCompileMessage&>::ListenTo(GetStartCompileMessageBroadcaster());
            orrin::messaging::Listener<const StopCompileMessage&>::ListenTo(GetStopCompileMessageBroadcaster());
        }
        void ListenToMessage(const StartCompileMessage& m) override
        {
            log.push_back(std::string("start ") + (m.clear ? "clear" : "keep"));
            documents.push_back(m.document);
        }
        void ListenToMessage(const StopCompileMessage& m) override
        {
            log.push_back(std::string("stop ") + (m.completed ? "completed" : "early"));
            documents.push_back(m.document);
        }
        std::vector<std::string> log;
        std::vector<CSketchDoc*> documents;
    } heard;
    Scratch scratch;
    const fs::path doc = GeneratedExamples() / "Shapes" / "Shapes.xks";
    std::ostringstream err;
    EXPECT_EQ(kestopro::RunPublishCommand({doc.string(), (scratch.path / "Shapes.swf").string()}, err), 0);
    EXPECT_EQ(kestopro::RunPublishCommand({doc.string(), (scratch.path / "no/such/Shapes.swf").string()}, err), 1);
    EXPECT_EQ(heard.log, (std::vector<std::string>{"start clear", "stop completed", "start clear", "stop early"}));
    ASSERT_EQ(heard.documents.size(), 4u);
    EXPECT_NE(heard.documents[0], nullptr);
    EXPECT_EQ(heard.documents[0], heard.documents[1]) << "both name the published document";
}

// A frame script saved with the drawing, as a document folder and as a
// package: `kestopro --publish` hands frame 1's text to the main
// timeline's frame-script map.
TEST(PublishCommand, AFrameScriptReachesTheMoviesFrameScriptMap)
{
    Scratch scratch;
    ObjectStoreClassInit();
    for (const fs::path& path : {scratch.path / "scripted" / "scripted.xks", scratch.path / "scripted.ksa"}) {
        SCOPED_TRACE(path.string());
        fs::create_directories(path.parent_path());
        {
            CSketchDoc doc(4);
            ASSERT_TRUE(doc.OnNewDocument());
            CPicLayer* layer = doc.GetFirstPage()->GetContent()->GetLayerFromIndex(0);
            ASSERT_TRUE(layer);
            layer->FindFrame(0)->Actions().SetActionText(CString(u"stop();"), true);
            doc.SetFolderFormat(path.extension() == ".xks");
            ASSERT_TRUE(doc.OnSaveDocument(path.u16string().c_str()));
            doc.OnCloseDocument(true);
        }
        asctest::ScriptedCompiler compiler;
        std::ostringstream err;
        ASSERT_EQ(kestopro::RunPublishCommand({path.string(), (path.parent_path() / "out.swf").string()}, err), 0)
            << err.str();
        // The main timeline's class reaches the compiler with the script as
        // its first frame's function.
        ASSERT_EQ(compiler.record.units.size(), 1u);
        const asctest::CompileRecord::Unit& unit = compiler.record.units.front();
        ASSERT_FALSE(unit.functions.empty());
        EXPECT_EQ(unit.functions.front(), "frame1");
        EXPECT_NE(unit.bodies.front().find("stop();"), std::string::npos) << unit.bodies.front();
    }
}

// A symbol that cannot be read leaves the movie without it: the publish
// fails naming the symbol and what the reader found, and the movie an
// earlier publish left at the output stays as it was. That holds for a
// symbol read on first use (the Tween example's ball) and for one read as
// the document opens (the Media example's sign).
TEST(PublishCommand, ADocumentWithAnUnreadableSymbolFailsToPublish)
{
    struct Case {
        const char* what;
        const char* example;
        const char* symbol;
        std::function<void(const fs::path&)> damage;
        const char* reason;
    };
    auto cutAfterStart = [](const char* name) {
        return [name](const fs::path& file) {
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                << "<DOMSymbolItem name=\"" << name << "\"><timeline><DOMTimeline name=";
        };
    };
    auto cutInHalf = [](const fs::path& file) {
        const std::string whole = ReadFile(file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    };
    auto remove = [](const fs::path& file) { fs::remove(file); };
    const Case cases[] = {
        {"cut after its start", "Tween", "Ball", cutAfterStart("Ball"), "LIBRARY/Ball.xml line 1"},
        {"cut in half", "Tween", "Ball", cutInHalf, "LIBRARY/Ball.xml line "},
        {"missing", "Tween", "Ball", remove, "LIBRARY/Ball.xml: The file is not in the document."},
        {"read at opening, cut after its start", "Media", "Sign", cutAfterStart("Sign"), "LIBRARY/Sign.xml line 1"},
        {"read at opening, cut in half", "Media", "Sign", cutInHalf, "LIBRARY/Sign.xml line "},
        {"read at opening, missing", "Media", "Sign", remove, "LIBRARY/Sign.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        fs::copy(GeneratedExamples() / c.example, scratch.path / c.example, fs::copy_options::recursive);
        c.damage(scratch.path / c.example / "LIBRARY" / (std::string(c.symbol) + ".xml"));
        const fs::path out = scratch.path / (std::string(c.example) + ".swf");
        std::ofstream(out, std::ios::binary) << "earlier movie";
        const fs::path document = scratch.path / c.example / (std::string(c.example) + ".xks");
        std::string printed;
        const auto [code, text] = Publish({document.string(), out.string()}, &printed);
        EXPECT_EQ(code, 1) << text;
        EXPECT_NE(text.find("the scene or item \"" + std::string(c.symbol) + "\" could not be read: " +
                            std::string(c.reason)),
                  std::string::npos)
            << text;
        // Each report of the reader says what stopped it.
        static const std::regex said(R"(XKS Writer - [A-Za-z -]+ - \S.*)");
        std::istringstream lines(printed);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("XKS Writer", 0) == 0)
                EXPECT_TRUE(std::regex_match(line, said)) << line;
        EXPECT_NE(printed.find("XKS Writer - Error - LIBRARY/" + std::string(c.symbol) + ".xml"), std::string::npos)
            << printed;
        EXPECT_EQ(text.find("published"), std::string::npos) << text;
        EXPECT_EQ(ReadFile(out), "earlier movie");
        // Nothing else is left beside it (no temporary movie).
        for (const auto& entry : fs::directory_iterator(scratch.path))
            EXPECT_TRUE(entry.path() == out || entry.path() == scratch.path / c.example) << entry.path();
    }
}

// A symbol read at opening whose file ends inside an attribute of a shape
// in its timeline: the reader stops with objects of the symbol still open
// (it once freed them under the symbol's reader and crashed).
TEST(PublishCommand, ASymbolCutInsideItsTimelineFailsToPublishNamingItsFile)
{
    Scratch scratch;
    const fs::path fixture =
        fs::path(KESTO_EXAMPLES_DIR).parent_path() / "shell" / "tests" / "fixtures" / "damaged-library-item";
    fs::copy(fixture, scratch.path / "halflib", fs::copy_options::recursive);
    const fs::path out = scratch.path / "halflib.swf";
    const auto [code, text] = Publish({(scratch.path / "halflib" / "halflib.xks").string(), out.string()});
    EXPECT_EQ(code, 1) << text;
    EXPECT_NE(text.find("the scene or item \"Ball\" could not be read: LIBRARY/Ball.xml line 2"), std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(out));
}

// The address space this process has mapped ("VmSize"), or the most it
// has had mapped ("VmPeak"), in bytes (0 when unknown).
uint64_t MappedBytes(const char* field = "VmSize:")
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10) * 1024;
    return 0;
}

// A document folder whose embedded video claims a node of 2^31 - 16
// frames over 8 bytes of data: opened and published as `kestopro --publish`
// does, in a child given 1 GiB of address space beyond what it has mapped.
// The item is reported damaged and the movie goes without it; nothing asks
// for memory for the frames (a table of a packet per claimed frame took
// 32 GiB).
TEST(PublishCommand, AVideoClaimingFramesItDoesNotHoldFailsWithAMessageAndNoMemoryForThem)
{
    Scratch scratch;
    ObjectStoreClassInit();
    const fs::path path = scratch.path / "video" / "video.xks";
    fs::create_directories(path.parent_path());
    std::string stream;
    {
        CSketchDoc doc(4);
        ASSERT_TRUE(doc.OnNewDocument());
        auto* item = new CMediaVideoStream(CMediaVideoStream::kSpark);
        item->SetLabel(u"Video");
        for (int i = 0; i < 3; ++i) {
            const uint8_t frame[] = {0x00, 0x00, 0x84, static_cast<uint8_t>(i << 3), 0x05, 0x00, 0x00, 0x10};
            ASSERT_TRUE(item->Attach(CMediaVideoStream::kVideoList, frame, sizeof frame, 1,
                                     i == 0 ? CMediaVideoStream::kKeyFrame : CMediaVideoStream::kNoFlags));
        }
        item->width = 32;
        item->height = 24;
        item->CreateVideoStream(&doc);
        stream = item->streamName.ToUtf8();
        // An instance on the stage's first frame, which the movie takes.
        CPicLayer* layer = doc.GetFirstPage()->GetContent()->GetLayerFromIndex(0);
        ASSERT_TRUE(layer);
        layer->FindFrame(0)->AddChild(item->MakePicObj());
        doc.SetFolderFormat(true);
        ASSERT_TRUE(doc.OnSaveDocument(path.u16string().c_str()));
        doc.OnCloseDocument(true);
    }
    // The item's content as stored, its first frame's node now standing for
    // 0x7FFFFFF0 frames.
    const fs::path content = path.parent_path() / "bin" / (stream + ".dat");
    ASSERT_TRUE(fs::is_regular_file(content)) << content;
    static const char kHostile[] =
        "030400000000000000000000000000000000000000000000000000000020000000180000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000010000000008000000f0ffff7f0100000001080000000800000001"
        "000000000000000110000000080000000100000000000000001800000000008400050000100000840805000010000084100500"
        "001001000000000000000000000000fffeff0000000000";
    {
        std::ofstream out(content, std::ios::binary | std::ios::trunc);
        for (const char* at = kHostile; at[0] && at[1]; at += 2)
            out.put(static_cast<char>(std::stoi(std::string(at, 2), nullptr, 16)));
    }
    const fs::path movie = scratch.path / "video.swf";
    auto publishInSmallSpace = [&] {
        // One heap for every thread, so that a thread of the publish maps no
        // heap of its own (64 MiB each) to count against it.
        ::mallopt(M_ARENA_MAX, 1);
        const uint64_t mapped = MappedBytes();
        const uint64_t limit = mapped + (uint64_t{1} << 30);
        const struct rlimit space = {limit, limit};
        if (::setrlimit(RLIMIT_AS, &space) != 0)
            std::_Exit(3);
        std::ostringstream err;
        int code = 4;
        try {
            code = kestopro::RunPublishCommand({path.string(), movie.string()}, err);
        } catch (const std::bad_alloc&) {
            std::fputs("out of memory\n", stderr);
            std::_Exit(5);
        }
        std::fputs(err.str().c_str(), stderr);
        // A frame table refused for want of space is memory asked for all
        // the same (the reader gives the item up on the failure). The
        // sanitizers' allocator maps regions of its own as it goes.
        const uint64_t grown = MappedBytes("VmPeak:") - mapped;
        std::fprintf(stderr, "mapped %llu MiB more\n", static_cast<unsigned long long>(grown >> 20));
        std::_Exit(grown < (uint64_t{64} << 20) || kestotest::UnderSanitizer() ? code : 6);
    };
    EXPECT_EXIT(publishInSmallSpace(), testing::ExitedWithCode(0),
                "Unable to load library item \"Video\"\\.  Please delete and re-create \\(or re-import\\) this "
                "item\\.\n(.|\n)*kestopro: published ");
    EXPECT_TRUE(fs::exists(movie));
}

#ifdef KESTO_PROGRAM
// Without an ActionScript 3 compiler (no Java runtime where JAVA_HOME
// points, or the program's compiler archives missing) a movie with a frame
// script and a document class is not published without its code: the
// command fails with the compiler's message and writes nothing.
TEST(PublishCommand, WithoutTheActionScript3CompilerAMovieWithCodeFailsAndWritesNothing)
{
    const fs::path built = fs::path(KESTO_PROGRAM).parent_path();
    const fs::path as3 = built / "Common" / "Configuration" / "ActionScript 3.0";
    // A program folder beside the program's, its configuration the same but
    // for the compiler's folder "bin", which holds only `kept` (copied: the
    // archives name the others beside them).
    auto programWith = [&](const fs::path& folder, const std::vector<std::string>& kept) {
        fs::create_directories(folder / "Common" / "Configuration" / "ActionScript 3.0" / "bin");
        std::error_code linked;
        fs::create_hard_link(KESTO_PROGRAM, folder / "kestopro", linked);
        if (linked)
            fs::copy_file(KESTO_PROGRAM, folder / "kestopro");
        fs::create_directory_symlink(built / "Common" / "First Run", folder / "Common" / "First Run");
        for (const auto& entry : fs::directory_iterator(built / "Common" / "Configuration"))
            if (entry.path().filename() != "ActionScript 3.0")
                fs::create_symlink(entry.path(), folder / "Common" / "Configuration" / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(as3))
            if (entry.path().filename() != "bin")
                fs::create_symlink(entry.path(), folder / "Common" / "Configuration" / "ActionScript 3.0" /
                                                     entry.path().filename());
        for (const std::string& file : kept)
            fs::copy_file(as3 / "bin" / file, folder / "Common" / "Configuration" / "ActionScript 3.0" / "bin" / file);
        return (folder / "kestopro").string();
    };
    struct Case {
        const char* what;
        const char* environment;
        std::vector<std::string> kept;  // what the own program's "bin" holds
        bool ownProgram;
        const char* message;
    };
    const Case cases[] = {
        {"no Java runtime", "JAVA_HOME=/nowhere/java", {}, false, "Error initializing Java Runtime Environment."},
        {"no compiler archives", "", {"asc_authoring.jar"}, true, "Unknown error generating byte code."},
        {"no compiler folder", "", {}, true, "Error initializing Java Runtime Environment."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        const std::string program = c.ownProgram ? programWith(scratch.path / "program", c.kept) : KESTO_PROGRAM;
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", scratch.path / "HelloAS3", fs::copy_options::recursive);
        const fs::path out = scratch.path / "out.swf";
        const std::string command = std::string("cd '") + scratch.path.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                    c.environment + " '" + program + "' --publish HelloAS3/HelloAS3.xks out.swf 2>err.txt";
        const int status = std::system(command.c_str());
        const std::string text = ReadFile(scratch.path / "err.txt");
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_NE(text.find("kestopro: publishing HelloAS3/HelloAS3.xks failed"), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(out));
        for (const auto& entry : fs::directory_iterator(scratch.path))
            EXPECT_TRUE(entry.path().filename() == "HelloAS3" || entry.path().filename() == "err.txt" ||
                        entry.path().filename() == "program")
                << entry.path();
    }
}
#endif

#ifdef KESTO_PROGRAM
// A new document whose profile names the document class Main: the class
// file beside the document is its document class (the default source path
// is the document's folder); without one, a class is generated and the
// publish says so.
TEST(PublishCommand, ANewDocumentsDocumentClassIsTheClassFileBesideIt)
{
    const std::string generated = "A definition for the document class could not be found in the classpath, so one "
                                  "will be automatically generated in the SWF file upon export.";
    ObjectStoreClassInit();
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "Main.as beside the document" : "no class file");
        Scratch scratch;
        const fs::path path = scratch.path / "app" / "app.xks";
        fs::create_directories(path.parent_path());
        {
            CSketchDoc doc(4);
            ASSERT_TRUE(doc.OnNewDocument());
            doc.WritePublishProfileString(u"Vector", u"DocumentClass", u"Main");
            doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);  // the code's texts readable in the movie
            doc.SetFolderFormat(true);
            ASSERT_TRUE(doc.OnSaveDocument(path.u16string().c_str()));
            doc.OnCloseDocument(true);
        }
        if (beside)
            std::ofstream(path.parent_path() / "Main.as")
                << "package {\n  import kesto.display.MovieClip;\n  public class Main extends MovieClip {\n"
                   "    public function Main() { trace(\"made by Main\"); }\n  }\n}\n";
        const fs::path out = scratch.path / "app.swf";
        const auto [code, text] = Publish({path.string(), out.string()});
        ASSERT_EQ(code, 0) << text;
        const std::string movie = ReadFile(out);
        EXPECT_EQ(movie.find("made by Main") != std::string::npos, beside) << "the class file's code in the movie";
        EXPECT_EQ(text.find(generated) != std::string::npos, !beside) << text;
    }
}
#endif

// An output that is the document or lies in it is refused before anything
// is opened or written; an option is never taken for an output path.
TEST(PublishCommand, AnOutputOverTheDocumentIsWrongUseAndWritesNothing)
{
    Scratch scratch;
    fs::copy(GeneratedExamples() / "Shapes", scratch.path / "Shapes", fs::copy_options::recursive);
    const fs::path folder = scratch.path / "Shapes";
    const fs::path doc = folder / "Shapes.xks";
    // The refusal comes before the document is read: any bytes stand for a package.
    const fs::path package = scratch.path / "Shapes.ksa";
    std::ofstream(package, std::ios::binary) << "PK";
    const auto before = Snapshot(scratch.path);
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{doc.string(), doc.string()}, "would overwrite"},
        {{doc.string(), (folder / "DOMDocument.xml").string()}, "would overwrite"},
        {{doc.string(), (folder / "." / "PublishSettings.xml").string()}, "would overwrite"},
        {{doc.string(), (folder / "META-INF" / "movie.swf").string()}, "would overwrite"},
        {{doc.string(), (folder / "Shapes.swf.xml").string()}, "would overwrite"},
        {{folder.string(), (folder / "DOMDocument.xml").string()}, "would overwrite"},
        {{package.string(), package.string()}, "would overwrite"},
        {{package.string(), (scratch.path / ".." / scratch.path.filename() / "Shapes.ksa").string()}, "would overwrite"},
        {{doc.string(), "--quiet"}, "unknown option --quiet"},
        {{"--quit-after-load"}, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto [code, text] = Publish(c.arguments);
        EXPECT_EQ(code, 2) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_TRUE(Snapshot(scratch.path) == before);
        EXPECT_FALSE(fs::exists(fs::current_path() / "--quiet"));
    }
    // "--quit-after-load" changes nothing, also where an output could stand.
    const auto [code, text] = Publish({doc.string(), "--quit-after-load"});
    ASSERT_EQ(code, 0) << text;
    EXPECT_TRUE(fs::is_regular_file(folder / "Shapes.swf"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "--quit-after-load"));
    EXPECT_FALSE(kestopro::OutputOverwritesDocument(doc.string(), (scratch.path / "Shapes.swf").string()));

    // The page and images written with the movie may go beside the marker
    // file too, and nowhere else in the folder.
    const struct {
        fs::path companion;
        bool overwrites;
    } companions[] = {
        {folder / "Shapes.html", false},     {folder / "Shapes.htm", false},
        {folder / "Shapes.gif", false},      {folder / "Shapes.png", false},
        {folder / "Shapes.jpg", false},      {scratch.path / "Shapes.html", false},
        {folder / "Shapes.xks", true},       {folder / "DOMDocument.xml", true},
        {folder / "META-INF" / "Shapes.png", true}, {folder / "bin" / "Shapes.html", true},
        {folder / "Shapes.swf.xml", true},
    };
    for (const auto& c : companions) {
        SCOPED_TRACE(c.companion.string());
        EXPECT_EQ(kestopro::CompanionOverwritesDocument(doc.string(), c.companion.string()), c.overwrites);
    }
    EXPECT_TRUE(kestopro::CompanionOverwritesDocument(package.string(), package.string()));
}

#ifdef KESTO_PROGRAM
// The information options answer without a window, and a window without a
// display is refused with a word on what to do instead of an abort.
TEST(ProgramCommandLine, HelpAndVersionNeedNoDisplayAndAWindowSaysItNeedsOne)
{
    Scratch log;
    auto run = [&](const std::string& arguments) {
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + std::string(KESTO_PROGRAM) +
                                    "' " + arguments + " >'" + (log.path / "out.txt").string() + "' 2>'" +
                                    (log.path / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        return std::make_tuple(WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(log.path / "out.txt"),
                               ReadFile(log.path / "err.txt"));
    };
    {
        const auto [code, out, err] = run("--help");
        EXPECT_EQ(code, 0) << err;
        EXPECT_NE(out.find("--publish DOC [OUT.swf]"), std::string::npos) << out;
        EXPECT_EQ(err, "");
    }
    {
        const auto [code, out, err] = run("--version");
        EXPECT_EQ(code, 0) << err;
        EXPECT_EQ(out.rfind("Kesto Pro ", 0), 0u) << out;
    }
    {
        const auto [code, out, err] = run("'" + (fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks").string() + "'");
        EXPECT_EQ(code, 1) << err;
        EXPECT_NE(err.find("no display"), std::string::npos) << err;
        EXPECT_NE(err.find("scripts/run"), std::string::npos) << err;
    }
}
#endif

TEST(Examples, RegenerateAsCommitted)
{
    // Written as make_examples writes them, by a process that no other case
    // touched (the players and settings a case adds are the process's).
    kestotest::InAFreshProcess([&] {
        for (const std::string& name : kestoexamples::ExampleNames()) {
            SCOPED_TRACE(name);
            const fs::path committed = fs::path(KESTO_EXAMPLES_DIR) / name;
            ASSERT_TRUE(fs::is_directory(committed)) << "run make_examples on examples/";
            const auto want = Snapshot(committed);
            const auto got = Snapshot(GeneratedExamples() / name);
            std::set<std::string> names;
            for (const auto& [file, bytes] : want)
                names.insert(file);
            for (const auto& [file, bytes] : got)
                names.insert(file);
            for (const std::string& file : names) {
                const auto w = want.find(file);
                const auto g = got.find(file);
                ASSERT_TRUE(w != want.end()) << file << " is not committed";
                ASSERT_TRUE(g != got.end()) << file << " is not generated";
                EXPECT_TRUE(w->second == g->second) << file << " differs";
            }
        }
    });
}

// Every example publishes into the very movie it published into before: a
// change that moves a byte of any movie shows here. The committed list
// (tests/reports/movies.txt) gives each movie's size and a 64-bit FNV-1a
// hash of its bytes; a changed movie prints its new line.
TEST(Examples, EveryExamplesMovieIsByteForByteAsCommitted)
{
    std::map<std::string, std::string> want;
    {
        std::ifstream list(fs::path(KESTO_REPORTS_DIR) / "movies.txt");
        std::string line;
        while (std::getline(list, line))
            if (!line.empty() && line[0] != '#')
                want[line.substr(0, line.find(' '))] = line;
    }
    for (const std::string& name : kestoexamples::ExampleNames()) {
        SCOPED_TRACE(name);
        Scratch scratch;
        fs::copy(GeneratedExamples() / name, scratch.path / name, fs::copy_options::recursive);
        const fs::path movie = scratch.path / (name + ".swf");
        const auto [code, text] = Publish({(scratch.path / name / (name + ".xks")).string(), movie.string()});
        ASSERT_EQ(code, 0) << text;
        const std::string bytes = ReadFile(movie);
        uint64_t hash = 0xcbf29ce484222325ull;
        for (const char c : bytes)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
        const std::string got = name + " " + std::to_string(bytes.size()) + " " + digits;
        EXPECT_EQ(want[name], got) << "the movie changed; its line is now: " << got;
    }
}

// The TextTool example's text was made by a click of the text tool after
// its sections chose input text, 18 points, blue and right alignment with
// nothing selected: the movie's edit text has them, by our reader and by
// Debian's python3-yaswfp.
TEST(Examples, TheTextToolExamplesInputTextHasTheToolsSettings)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "TextTool" / "TextTool.xks";
    const fs::path out = scratch.path / "TextTool.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << text;
    const std::string movie = ReadFile(out);
    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(movie.data()), movie.size(), true);
    ASSERT_TRUE(swf);
    int fields = 0;
    for (const auto& tag : swf->m_tags) {
        auto* field = dynamic_cast<CSwfTagEditText*>(tag.get());
        if (!field)
            continue;
        ++fields;
        const unsigned flags = field->m_flags;
        EXPECT_EQ(flags & 0x08u, 0u) << "read-only";
        ASSERT_TRUE(flags & 0x01u) << "a font";
        ASSERT_TRUE(flags & 0x04u) << "a text colour";
        ASSERT_GE(field->m_dataLen, 6u);
        const unsigned char* d = field->m_data;
        EXPECT_EQ(d[0] | d[1] << 8, 360);
        EXPECT_EQ(d[2], 0);
        EXPECT_EQ(d[3], 0);
        EXPECT_EQ(d[4], 255);
        size_t at = 6 + ((flags & 0x02u) ? 2 : 0);
        ASSERT_TRUE(flags & 0x2000u) << "a layout";
        ASSERT_GT(field->m_dataLen, at);
        EXPECT_EQ(d[at], 1) << "aligned right";
    }
    EXPECT_EQ(fields, 1);
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
    }
    const std::string lines = out.string() + ".txt";
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_EDITTEXT_SCRIPT + " '" +
                                out.string() + "' > '" + lines + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream in(ReadFile(lines));
    std::string id, readOnly, height, red, green, blue, alpha, align;
    in >> id >> readOnly >> height >> red >> green >> blue >> alpha >> align;
    EXPECT_EQ(readOnly, "0");
    EXPECT_EQ(height, "360");
    EXPECT_EQ(red + " " + green + " " + blue, "0 0 255");
    EXPECT_EQ(align, "1");
}

// The character codes of a DefineFont3 body (after its id); empty when the
// body is too short for its tables.
static std::vector<uint16_t> Font3Codes(const unsigned char* d, uint32_t length)
{
    // Flags, language, name length, name, glyph count, then the offsets.
    if (length < 3 || length < 3u + d[2] + 2u)
        return {};
    const bool wideOffsets = d[0] & 0x08;
    const uint32_t table = 3u + d[2] + 2u;
    const uint32_t glyphs = d[table - 2] | d[table - 1] << 8;
    const uint32_t width = wideOffsets ? 4 : 2;
    if (length < table + (glyphs + 1) * width)
        return {};
    const unsigned char* at = d + table + glyphs * width;
    const uint32_t codes = wideOffsets ? (at[0] | at[1] << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24)
                                       : uint32_t(at[0] | at[1] << 8);
    if (uint64_t(table) + codes + glyphs * 2ull > length)
        return {};
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < glyphs; ++i)
        out.push_back(static_cast<uint16_t>(d[table + codes + 2 * i] | d[table + codes + 2 * i + 1] << 8));
    return out;
}

// The TextFields example's text was made by the text tool, then selected
// and made a dynamic text named "score" of 24 points, red and centred in the
// text sections, its font's numerals embedded through Embed...: the movie's
// edit text is read-only with them, shows a DefineFont3 of the movie that
// holds the digits and is placed under its name.
TEST(Examples, TheTextFieldsExamplesDynamicTextHasItsSettings)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "TextFields" / "TextFields.xks";
    const fs::path out = scratch.path / "TextFields.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << text;
    const std::string movie = ReadFile(out);
    EXPECT_NE(movie.find(std::string("score") + '\0'), std::string::npos);
    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(movie.data()), movie.size(), true);
    ASSERT_TRUE(swf);
    std::map<int, std::vector<uint16_t>> font3;
    int fields = 0;
    int fieldFont = -1;
    for (const auto& tag : swf->m_tags) {
        if (tag->m_code == 75)
            if (auto* withId = dynamic_cast<CSwfTagWithID*>(tag.get()))
                font3[withId->m_id] = Font3Codes(tag->m_data, tag->m_dataLen);
        auto* field = dynamic_cast<CSwfTagEditText*>(tag.get());
        if (!field)
            continue;
        ++fields;
        const unsigned flags = field->m_flags;
        EXPECT_TRUE(flags & 0x08u) << "read-only";
        ASSERT_TRUE((flags & 0x01u) && (flags & 0x04u) && (flags & 0x2000u));
        EXPECT_TRUE(font3.count(field->m_fontId)) << "the font is a DefineFont3 before it";
        fieldFont = field->m_fontId;
        const std::vector<uint16_t>& codes = font3[field->m_fontId];
        for (uint16_t digit = u'0'; digit <= u'9'; ++digit)
            EXPECT_NE(std::find(codes.begin(), codes.end(), digit), codes.end()) << "digit " << char(digit);
        const unsigned char* d = field->m_data;
        EXPECT_EQ(d[0] | d[1] << 8, 480);
        EXPECT_EQ(d[2], 255);
        EXPECT_EQ(d[3], 0);
        EXPECT_EQ(d[4], 0);
        EXPECT_EQ(d[6 + ((flags & 0x02u) ? 2 : 0)], 2) << "centred";
    }
    EXPECT_EQ(fields, 1);
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
    }
    const std::string lines = out.string() + ".txt";
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_EDITTEXT_SCRIPT + " '" +
                                out.string() + "' > '" + lines + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream in(ReadFile(lines));
    std::string id, readOnly, height, red, green, blue, alpha, align;
    in >> id >> readOnly >> height >> red >> green >> blue >> alpha >> align;
    EXPECT_EQ(readOnly, "1");
    EXPECT_EQ(height, "480");
    EXPECT_EQ(red + " " + green + " " + blue, "255 0 0");
    EXPECT_EQ(align, "2");
    // The field's font as python3-yaswfp reads it: the same codes.
    const std::string fontLines = out.string() + ".fonts.txt";
    const std::string fonts = std::string("/usr/bin/python3 ") + KESTO_YASWFP_FONTS_SCRIPT + " '" + out.string() +
                              "' > '" + fontLines + "'";
    ASSERT_EQ(std::system(fonts.c_str()), 0);
    std::istringstream read(ReadFile(fontLines));
    bool found = false;
    for (std::string line; std::getline(read, line);) {
        std::istringstream words(line);
        std::string word;
        int fontId = -1;
        words >> word >> fontId;
        if (word != "font" || fontId != fieldFont)
            continue;
        found = true;
        std::vector<uint16_t> codes;
        while (words >> word)
            codes.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
        EXPECT_EQ(codes, font3[fieldFont]) << line;
        for (uint16_t digit = u'0'; digit <= u'9'; ++digit)
            EXPECT_NE(std::find(codes.begin(), codes.end(), digit), codes.end()) << "digit " << char(digit);
    }
    EXPECT_TRUE(found) << "python3-yaswfp finds the field's DefineFont3";
}

// The Filters example's clip is placed with its drop shadow and its blur of
// 10 by 10: our reader finds the placement and the blur's record in its
// filter list, and Debian's python3-yaswfp decodes both filters.
TEST(Examples, TheFilterExamplesPlacementCarriesBothFilters)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "Filters" / "Filters.xks";
    const fs::path out = scratch.path / "Filters.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << text;
    const std::string movie = ReadFile(out);

    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(movie.data()), movie.size(), true);
    ASSERT_TRUE(swf);
    const CSwfTagPlaceObject3* place = nullptr;
    for (const auto& tag : swf->m_tags)
        if (tag->m_code == 70)
            place = dynamic_cast<const CSwfTagPlaceObject3*>(tag.get());
    ASSERT_TRUE(place);
    EXPECT_TRUE(place->m_placeFlags2 & 0x01) << "the placement has a filter list";
    // Blur: filter id 1, BlurX and BlurY 10.0 in 16.16, one pass.
    const std::string blur("\x01\x00\x00\x0A\x00\x00\x00\x0A\x00\x08", 10);
    const std::string body(reinterpret_cast<const char*>(place->m_data), place->m_dataLen);
    EXPECT_NE(body.find(blur), std::string::npos);

    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
    const fs::path lines = scratch.path / "Filters.txt";
    std::string command = "/usr/bin/python3 ";
    command.append(KESTO_YASWFP_FILTERS_SCRIPT).append(" '").append(out.string()).append("' > '").append(lines.string()).append("'");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string read = ReadFile(lines);
    EXPECT_NE(read.find("dropshadowfilter BlurX=4 BlurY=4 "), std::string::npos) << read;
    EXPECT_NE(read.find("blurfilter BlurX=10 BlurY=10 Passes=1"), std::string::npos) << read;
}

// The Effects example's clip is placed multiplied and tinted 50 % red: our
// reader finds blend mode 3 and a colour transform of multipliers 128 with
// a red addition of 128 in the placement, and Debian's python3-yaswfp reads
// the same.
TEST(Examples, TheEffectsExamplesPlacementCarriesBlendAndTint)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "Effects" / "Effects.xks";
    const fs::path out = scratch.path / "Effects.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << text;
    const std::string movie = ReadFile(out);

    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(movie.data()), movie.size(), true);
    ASSERT_TRUE(swf);
    const CSwfTagPlaceObject3* place = nullptr;
    for (const auto& tag : swf->m_tags)
        if (tag->m_code == 70)
            place = dynamic_cast<const CSwfTagPlaceObject3*>(tag.get());
    ASSERT_TRUE(place);
    ASSERT_EQ(place->m_placeFlags & 0x0C, 0x0C) << "a matrix and a colour transform";
    ASSERT_TRUE(place->m_placeFlags2 & 0x02) << "the placement has a blend mode";
    // After the character id: the matrix, the colour transform with alpha,
    // then the blend mode byte (filters and bitmap caching come before it
    // only when flagged, and are not).
    ASSERT_FALSE(place->m_placeFlags2 & 0x01);
    size_t bit = 0;
    const auto bits = [&](int n, bool sign) {
        int64_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) {
            EXPECT_LT(bit / 8, place->m_dataLen);
            v = (v << 1) | ((place->m_data[bit / 8] >> (7 - bit % 8)) & 1);
        }
        if (sign && n > 0 && (v >> (n - 1)))
            v -= int64_t(1) << n;
        return static_cast<int>(v);
    };
    const auto align = [&] { bit = (bit + 7) / 8 * 8; };
    for (int part = 0; part < 2; ++part)
        if (bits(1, false)) {
            const int n = bits(5, false);
            bits(n, true);
            bits(n, true);
        }
    const int translate = bits(5, false);
    bits(translate, true);
    bits(translate, true);
    align();
    const bool adds = bits(1, false), mults = bits(1, false);
    const int n = bits(4, false);
    int terms[8] = {256, 256, 256, 256, 0, 0, 0, 0};
    for (int i = 0; i < 4 && mults; ++i)
        terms[i] = bits(n, true);
    for (int i = 4; i < 8 && adds; ++i)
        terms[i] = bits(n, true);
    align();
    // The instance's name (its 3D placement is played by generated code,
    // which names it) comes before the blend mode.
    if (place->m_placeFlags & 0x20) {
        while (bit / 8 < place->m_dataLen && place->m_data[bit / 8] != 0)
            bit += 8;
        bit += 8;
    }
    EXPECT_EQ(std::vector<int>(terms, terms + 8), (std::vector<int>{128, 128, 128, 256, 128, 0, 0, 0}));
    ASSERT_LT(bit / 8, place->m_dataLen);
    EXPECT_EQ(place->m_data[bit / 8], 3) << "multiply";

    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
    const fs::path lines = scratch.path / "Effects.txt";
    std::string command = "/usr/bin/python3 ";
    command.append(KESTO_YASWFP_PLACEMENTS_SCRIPT).append(" '").append(out.string()).append("' > '").append(lines.string()).append("'");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string read = ReadFile(lines);
    EXPECT_NE(read.find("PlaceObject3 depth=1 blend=3 RedMultTerm=128 GreenMultTerm=128 BlueMultTerm=128"),
              std::string::npos) << read;
    EXPECT_NE(read.find("RedAddTerm=128 GreenAddTerm=0 BlueAddTerm=0"), std::string::npos) << read;
}

TEST(Examples, EveryExamplePublishesAndReadsBack)
{
    struct Expect {
        const char* name;
        const char* signature;
        int version;
        int frames;
        std::set<int> tags;  // codes the movie must hold
        const char* dump;    // text swfdump must show
        std::vector<std::string> names = {};  // names the movie must carry
    };
    const Expect expects[] = {
        // Stroked shapes at version 10 are DefineShape4.
        {"Shapes", "FWS", 10, 24, {83, 26}, "<tagDefineShape"},
        // A placement with a clip depth; the document asks for compression.
        {"Mask", "CWS", 10, 1, {26}, "flags=\"0x46\""},
        // One placement, then moves (a new matrix at the same depth).
        {"Tween", "CWS", 13, 21, {26}, "flags=\"0x05\""},
        // A clip placed with a drop shadow and a blur (PlaceObject3 with its
        // filter list).
        {"Filters", "CWS", 10, 1, {70, 39}, "<tagPlaceObject3 id=\"2\" depth=\"1\" flags=\"0x0106\">"},
        // A clip placed multiplied and tinted (PlaceObject3 with a colour
        // transform and a blend mode).
        {"Effects", "CWS", 10, 1, {70, 39}, "<tagPlaceObject3 id=\"2\" depth=\"1\" flags=\"0x022e\">"},
        // A lossless bitmap, shown by the shapes its two instances become.
        {"Bitmap", "FWS", 10, 1, {20, 26}, "<fillBitmap id=\"0x0001\">"},
        // Clips, a button with its sound, event and stream sound, video
        // and an import.
        {"Media", "FWS", 10, 12, {39, 34, 17, 14, 15, 18, 19, 60, 61, 71}, "<tagDefineButtonSound id=",
         {"car", "front", "back", "play", "waves", "Sign", "shared.swf"}},
        // Static texts with their font (DefineFont3, its zones and name),
        // edit texts, a vertical text's clip, anti-aliasing settings.
        {"Text", "FWS", 10, 1, {75, 73, 88, 11, 37, 74, 39}, "<tagDefineEditText",
         {"NimbusSans-Regular", "scoreField", "nameField"}},
        // Imported images: the half-transparent PNG lossless with alpha, the
        // JPEG as its file's bytes, a lossless bitmap per GIF image; two
        // imported sounds started on their frames; the embedded clip's
        // frames over the span it grew to.
        {"Import", "FWS", 10, 12, {36, 21, 20, 26, 14, 15, 60, 61}, "<tagDefineBitsJPEG2", {"clip"}},
    };
    Scratch scratch;
    const bool yaswfp = std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0;
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name);
        const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / e.name / (std::string(e.name) + ".xks");
        const fs::path out = scratch.path / (std::string(e.name) + ".swf");
        const auto [code, text] = Publish({doc.string(), out.string()});
        ASSERT_EQ(code, 0) << text;
        const std::string movie = ReadFile(out);
        ASSERT_GT(movie.size(), 21u);
        EXPECT_EQ(movie.substr(0, 3), e.signature);
        EXPECT_EQ(movie[3], e.version);

        for (const std::string& name : e.names)
            EXPECT_NE(movie.find(name + '\0'), std::string::npos) << name;

        CSwfReader reader;
        std::unique_ptr<CSwf> swf =
            reader.Read(reinterpret_cast<const unsigned char*>(movie.data()), movie.size(), true);
        ASSERT_TRUE(swf);
        EXPECT_EQ(swf->m_frameCount, e.frames);
        std::set<int> codes;
        for (const auto& tag : swf->m_tags)
            codes.insert(tag->m_code);
        for (int c : e.tags)
            EXPECT_TRUE(codes.count(c)) << "tag " << c;

        const std::string xml = out.string() + ".xml";
        const char* argv[] = {"swfdump", out.c_str(), xml.c_str()};
        EXPECT_EQ(swfdumplib::SwfDump(3, argv), 0);
        EXPECT_NE(ReadFile(xml).find(e.dump), std::string::npos);

        if (yaswfp) {
            const std::string lines = out.string() + ".txt";
            std::string command = "/usr/bin/python3 ";
            command.append(KESTO_YASWFP_HEADER_SCRIPT);
            command.append(" '").append(out.string()).append("' > '").append(lines).append("'");
            ASSERT_EQ(std::system(command.c_str()), 0);
            std::istringstream in(ReadFile(lines));
            std::string signature;
            int version = 0, frames = 0, rate = 0, width = 0, height = 0;
            in >> signature >> version >> frames >> rate >> width >> height;
            EXPECT_EQ(signature, e.signature);
            EXPECT_EQ(version, e.version);
            EXPECT_EQ(frames, e.frames);
            EXPECT_EQ(rate, 24 << 8);
            EXPECT_EQ(width, 11000);
            EXPECT_EQ(height, 8000);
            std::vector<int> theirs;
            for (std::string item; in >> item;) {
                EXPECT_EQ(item.find('!'), std::string::npos) << "yaswfp could not read tag " << item;
                // The project's reader passes over the file attributes and
                // the scene and frame label tag.
                if (std::atoi(item.c_str()) != 69 && std::atoi(item.c_str()) != 86)
                    theirs.push_back(std::atoi(item.c_str()));
            }
            std::vector<int> ours;
            for (const auto& tag : swf->m_tags)
                if (tag->m_code != 0)
                    ours.push_back(tag->m_code);
            // The reader lists a sprite's body after it; yaswfp only the top level.
            if (!codes.count(39)) {
                EXPECT_EQ(theirs, ours);
            }
        }
    }
}

namespace {

struct SwfTag {
    int code;
    std::string body;
};

// The top-level tags of an uncompressed movie, after its header (frame
// rectangle, rate and count), up to the End tag; a tag running past the
// end fails the test and ends the list.
std::vector<SwfTag> TopLevelTags(const std::string& movie)
{
    std::vector<SwfTag> tags;
    if (movie.size() < 9)
        return tags;
    auto byte = [&](size_t at) { return static_cast<uint8_t>(movie[at]); };
    size_t at = 8 + (5 + 4 * (byte(8) >> 3) + 7) / 8 + 4;
    while (at + 2 <= movie.size()) {
        const int head = byte(at) | byte(at + 1) << 8;
        size_t length = static_cast<size_t>(head & 63);
        at += 2;
        if (length == 63 && at + 4 <= movie.size()) {
            length = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | static_cast<size_t>(byte(at + 3)) << 24;
            at += 4;
        }
        if (at + length > movie.size()) {
            ADD_FAILURE() << "tag " << (head >> 6) << " runs past the movie's end";
            break;
        }
        if (head >> 6 == 0)
            break;
        tags.push_back({head >> 6, movie.substr(at, length)});
        at += length;
    }
    return tags;
}

// The top-level tag items python3-yaswfp reads (see yaswfp_header.py),
// without the header's six; nothing when it is not installed.
std::optional<std::vector<std::string>> YaswfpTagItems(const fs::path& movie)
{
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        return std::nullopt;
    const std::string lines = movie.string() + ".txt";
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_HEADER_SCRIPT + " '" +
                                movie.string() + "' > '" + lines + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::istringstream in(ReadFile(lines));
    std::vector<std::string> items;
    for (std::string item; in >> item;)
        items.push_back(item);
    if (items.size() < 6) {
        ADD_FAILURE() << "yaswfp did not read the header";
        return std::vector<std::string>();
    }
    items.erase(items.begin(), items.begin() + 6);
    return items;
}

} // namespace

// The Import example's sounds: two DefineSound tags, which yaswfp reads too;
// the one of the MP3 file is MP3 data holding the file's frames as they
// stand, its sample count that of the file's 576-sample frames.
TEST(Examples, TheImportExamplesMp3SoundKeepsTheFilesFrames)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "Import" / "Import.xks";
    const fs::path out = scratch.path / "Import.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << text;
    const std::string movie = ReadFile(out);
    const std::string mp3 = ReadFile(fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources" / "tone.mp3");
    ASSERT_EQ(movie.substr(0, 3), "FWS");
    ASSERT_GT(mp3.size(), 100u);
    std::vector<int> codecs;
    bool mp3Found = false;
    for (const SwfTag& tag : TopLevelTags(movie)) {
        if (tag.code != 14 || tag.body.size() <= 9)
            continue;
        auto byte = [&](size_t at) { return static_cast<uint8_t>(tag.body[at]); };
        const int format = byte(2);
        codecs.push_back(format >> 4);
        const uint32_t samples = byte(3) | byte(4) << 8 | byte(5) << 16 | static_cast<uint32_t>(byte(6)) << 24;
        // A DefineSound of MP3 data: id, format, samples, seek samples,
        // then the frames.
        if (format >> 4 == 2 && tag.body.compare(9, std::string::npos, mp3) == 0) {
            mp3Found = true;
            EXPECT_EQ((format >> 2) & 3, 2) << "22 kHz";
            EXPECT_EQ(samples % 576, 0u);
            EXPECT_GT(samples, 11025u - 576);
        }
    }
    ASSERT_EQ(codecs.size(), 2u);
    EXPECT_EQ(std::count(codecs.begin(), codecs.end(), 2), 2) << "the WAVE file's samples encoded as MP3 too";
    EXPECT_TRUE(mp3Found) << "the MP3 file's bytes lie in the movie unchanged";

    if (const auto items = YaswfpTagItems(out)) {
        EXPECT_EQ(std::count(items->begin(), items->end(), "14"), 2);
    }
}

// The Import example's embedded clip: one DefineVideoStream of its twelve
// H.263 frames of 64 by 48 and a VideoFrame per frame holding the FLV
// file's packet as it stands; yaswfp reads the same tags.
TEST(Examples, TheImportExamplesClipIsEmbeddedFrameByFrame)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "Import" / "Import.xks";
    const fs::path out = scratch.path / "Import.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << text;
    // The FLV file's video packets, without their frame byte.
    const std::string flv = ReadFile(fs::path(KESTO_EXAMPLES_DIR) / "Import" / "sources" / "clip.flv");
    ASSERT_GT(flv.size(), 13u);
    std::vector<std::string> packets;
    for (size_t at = 13; at + 11 <= flv.size();) {
        const auto b = [&](size_t i) { return static_cast<uint8_t>(flv[at + i]); };
        const size_t size = static_cast<size_t>(b(1) << 16 | b(2) << 8 | b(3));
        ASSERT_LE(at + 11 + size, flv.size());
        if (b(0) == 9 && size > 1)
            packets.push_back(flv.substr(at + 12, size - 1));
        at += 11 + size + 4;
    }
    ASSERT_EQ(packets.size(), 12u);

    const std::string movie = ReadFile(out);
    ASSERT_EQ(movie.substr(0, 3), "FWS");
    int streams = 0, stream = -1;
    std::vector<std::string> frames;
    for (const SwfTag& tag : TopLevelTags(movie)) {
        auto word = [&](size_t at) { return static_cast<uint8_t>(tag.body[at]) | static_cast<uint8_t>(tag.body[at + 1]) << 8; };
        if (tag.code == 60) {
            ++streams;
            ASSERT_EQ(tag.body.size(), 10u);
            stream = word(0);
            EXPECT_EQ(word(2), 12) << "frames";
            EXPECT_EQ(word(4), 64) << "width";
            EXPECT_EQ(word(6), 48) << "height";
            EXPECT_EQ(tag.body[9], 2) << "H.263";
        } else if (tag.code == 61) {
            ASSERT_GE(tag.body.size(), 4u);
            EXPECT_EQ(word(0), stream);
            EXPECT_EQ(word(2), static_cast<int>(frames.size()));
            frames.push_back(tag.body.substr(4));
        }
    }
    EXPECT_EQ(streams, 1);
    EXPECT_EQ(frames, packets);

    if (const auto items = YaswfpTagItems(out)) {
        for (const std::string& item : *items)
            EXPECT_EQ(item.find('!'), std::string::npos) << item;
        EXPECT_EQ(std::count(items->begin(), items->end(), "60"), 1);
        EXPECT_EQ(std::count(items->begin(), items->end(), "61"), 12);
    }
}

// With the profile's report on, the size report beside the movie is the
// committed one, byte for byte (byte order mark, line feeds only).
TEST(Examples, TheMediaExamplesSizeReportIsAsCommitted)
{
    Scratch scratch;
    fs::copy(GeneratedExamples() / "Media", scratch.path / "Media", fs::copy_options::recursive);
    const fs::path settings = scratch.path / "Media" / "PublishSettings.xml";
    std::string profile = ReadFile(settings);
    const std::string off = "<Report>0</Report>";
    const size_t at = profile.find(off);
    ASSERT_NE(at, std::string::npos) << profile;
    profile.replace(at, off.size(), "<Report>1</Report>");
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << profile;
    const auto [code, text] = Publish({(scratch.path / "Media" / "Media.xks").string()});
    ASSERT_EQ(code, 0) << text;
    const std::string report = ReadFile(scratch.path / "Media" / "Media Report.txt");
    EXPECT_EQ(report, ReadFile(fs::path(KESTO_REPORTS_DIR) / "Media Report.txt"));
    EXPECT_EQ(report.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(report.find('\r'), std::string::npos);
}

#ifdef KESTO_PROGRAM
namespace {

// The tag lines of python3-yaswfp's reading of a movie (see yaswfp_code.py).
std::vector<std::string> TagLines(const fs::path& movie)
{
    const fs::path lines = movie.string() + ".tags";
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_CODE_SCRIPT + " '" + movie.string() +
                                "' > '" + lines.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> tags;
    std::istringstream in(ReadFile(lines));
    for (std::string line; std::getline(in, line);)
        tags.push_back(line);
    return tags;
}

// A copy of the HelloAS3 example whose frame 1 holds `script`.
fs::path HelloAS3With(const Scratch& scratch, const std::string& script)
{
    fs::copy(GeneratedExamples() / "HelloAS3", scratch.path / "HelloAS3", fs::copy_options::recursive);
    const fs::path dom = scratch.path / "HelloAS3" / "DOMDocument.xml";
    std::string xml = ReadFile(dom);
    const std::string original = "<![CDATA[trace(\"frame1\"); stop();]]>";
    const size_t at = xml.find(original);
    EXPECT_NE(at, std::string::npos) << "the example's frame script is not where it was";
    if (at != std::string::npos)
        xml.replace(at, original.size(), "<![CDATA[" + script + "]]>");
    std::ofstream(dom, std::ios::binary | std::ios::trunc) << xml;
    return scratch.path / "HelloAS3" / "HelloAS3.xks";
}

} // namespace

// The example through the program and its hosted compiler: its document
// class Main, a class file beside it, is the main timeline's class. Frame 1
// holds one DoABC block of it and its SymbolClass binding to id 0 before
// the frame ends, which Debian's SWF parser reads; the compiler's own
// readers show the class on the player's MovieClip with its constructor's
// trace, the frame function merged in and the call that registers it.
TEST(Examples, HelloAS3CompilesItsDocumentClassAndFrameScriptIntoTheFirstFrame)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3" / "HelloAS3.xks";
    const fs::path out = scratch.path / "HelloAS3.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << text;
    const std::vector<std::string> tags = TagLines(out);
    const std::string block = "doabc 1 Main ";
    auto abc = std::find_if(tags.begin(), tags.end(), [&](const std::string& t) { return t.rfind(block, 0) == 0; });
    ASSERT_NE(abc, tags.end()) << text;
    EXPECT_EQ(std::count_if(tags.begin(), tags.end(), [](const std::string& t) { return t.rfind("doabc", 0) == 0; }), 1);
    EXPECT_EQ(*(abc + 1), "symbolclass 0:Main");
    EXPECT_EQ(*(abc + 2), "show");
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "show"), abc + 2) << "in the first frame";

    // The bytecode, read by the compiler's own readers.
    AuthASC driver(nullptr, true, true);
    AuthASCJNIDozade dozade(&driver);
    ASSERT_TRUE(dozade.Init());
    const fs::path dump = scratch.path / "HelloAS3.dump";
    ASSERT_TRUE(dozade.ASC_DumpSwf(out.string(), dump.string()));
    const std::string listing = ReadFile(dump);
    const std::string movieClip = playerclasses::Runtime(u"display").ToUtf8() + "::MovieClip";
    EXPECT_NE(listing.find("<DoABC2 flags=\"1\" name=\"Main\">"), std::string::npos) << listing;
    EXPECT_NE(listing.find("class Main extends " + movieClip), std::string::npos) << listing;
    EXPECT_NE(listing.find("function frame1():*"), std::string::npos) << listing;
    EXPECT_NE(listing.find("hello as3"), std::string::npos) << listing;
    const size_t constructor = listing.find("function Main():");
    ASSERT_NE(constructor, std::string::npos) << listing;
    EXPECT_NE(listing.find("addFrameScript", constructor), std::string::npos) << listing;
}

// The Components example: the component "Gauge" with four parameters, and
// its instance gauge1 setting them. Opened from the folder, its instance
// holds its values in its definition's order; its movie carries the frame's
// code, which sets them, and gauge1's placement; python3-yaswfp and our
// reader read the code's block, the symbol class and the placement.
TEST(Examples, TheComponentsExampleKeepsItsInstancesValuesAndPublishesTheComponent)
{
    ObjectStoreClassInit();
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "Components" / "Components.xks";
    {
        CSketchDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(doc.string()).GetString()));
        CPicSymbol* gauge1 = nullptr;
        CPicPage* content = opened.GetFirstPage()->GetContent();
        for (CPicObj* layer = content->GetFirstChild(); layer; layer = layer->GetNext())
            for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
                for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
                    if (CPicSymbol* s = object->GetCPicSymbolPtr(); s && s->GetInstanceName() == CString(u"gauge1"))
                        gauge1 = s;
        ASSERT_NE(gauge1, nullptr);
        ASSERT_TRUE(gauge1->IsComponent());
        const CUserProps& values = gauge1->GetPropertyInstance().m_instanceProps;
        ASSERT_EQ(values.GetCount(), 4);
        EXPECT_EQ(values[0].m_value.GetValue(), CString(u"50"));
        EXPECT_EQ(values[1].m_value.GetValue(), CString(u"Fuel"));
        EXPECT_EQ(values[2].m_value.GetValue(), CString(u"log"));
        EXPECT_EQ(values[3].m_value.GetCollectionItemCount(), 2);
        opened.FreeTransactions(0);
    }
    Scratch scratch;
    const fs::path out = scratch.path / "Components.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << text;
    const std::string movie = ReadFile(out);
    EXPECT_NE(movie.find("gauge1"), std::string::npos) << "the placement names the instance";
    const std::vector<std::string> tags = TagLines(out);
    EXPECT_NE(std::find_if(tags.begin(), tags.end(), [](const std::string& t) { return t.rfind("doabc", 0) == 0; }),
              tags.end())
        << text;
    // The values reach the movie through the parameter script.
    EXPECT_NE(movie.find("maximum"), std::string::npos);
    EXPECT_NE(movie.find("Fuel"), std::string::npos);
    // The symbol is linked to its class: the symbol classes name ui.Gauge,
    // and the class's code is in the movie.
    EXPECT_NE(std::find_if(tags.begin(), tags.end(),
                           [](const std::string& t) {
                               return t.rfind("symbolclass ", 0) == 0 && t.find(":ui.Gauge") != std::string::npos;
                           }),
              tags.end())
        << text;
    EXPECT_NE(movie.find("maximum="), std::string::npos) << "the setters' traces";
    componentsmovie::ExpectTheComponentsMovie(out);

    // The hosted compiler's dump reads the frame's code, whose parameter
    // setting runs inside an exception handler.
    AuthASC driver(nullptr, true, true);
    AuthASCJNIDozade dozade(&driver);
    ASSERT_TRUE(dozade.Init());
    const fs::path dump = scratch.path / "Components.dump";
    ASSERT_TRUE(dozade.ASC_DumpSwf(out.string(), dump.string()));
    const std::string listing = ReadFile(dump);
    EXPECT_NE(listing.find("name=\"Components_ksa.MainTimeline\""), std::string::npos) << listing;
}

// The Motion example: its 3D tweens and its named tween are played by
// generated code that the hosted compiler links against the motion library
// of the default library folder; python3-yaswfp and our reader find the
// library's classes beside the timeline's, all in the first frame.
TEST(Examples, TheMotionExamplesCodeLinksTheMotionLibrary)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "Motion" / "Motion.xks";
    const fs::path out = scratch.path / "Motion.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << text;
    const std::vector<std::string> tags = TagLines(out);
    for (const char* block : {"doabc 1 Motion_ksa.MainTimeline ", "doabc 1 ks.motion.AnimatorFactory3D ",
                              "doabc 1 ks.motion.MotionBase "}) {
        EXPECT_NE(std::find_if(tags.begin(), tags.end(), [&](const std::string& t) { return t.rfind(block, 0) == 0; }),
                  tags.end())
            << block;
    }
    const auto firstShow = std::find(tags.begin(), tags.end(), "show");
    EXPECT_EQ(std::count_if(tags.begin(), firstShow, [](const std::string& t) { return t.rfind("doabc", 0) == 0; }),
              std::count_if(tags.begin(), tags.end(), [](const std::string& t) { return t.rfind("doabc", 0) == 0; }));

    const std::string movie = ReadFile(out);
    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(movie.data()), movie.size(), true);
    ASSERT_TRUE(swf);
    EXPECT_EQ(swf->m_frameCount, 10);
    const std::string xml = out.string() + ".xml";
    const char* argv[] = {"swfdump", out.c_str(), xml.c_str()};
    ASSERT_EQ(swfdumplib::SwfDump(3, argv), 0);
    const std::string dumped = ReadFile(xml);
    for (const char* name : {"name=\"ks.motion.AnimatorFactory3D\"", "name=\"ks.motion.Motion\"",
                             "name=\"Motion_ksa.MainTimeline\""})
        EXPECT_NE(dumped.find(name), std::string::npos) << name;
    for (const char* name : {"__motion_boxaf1", "__animFactory_boxaf1", "__motion_spin", "spin", "addTargetInfo",
                             "__motion_glowaf1", "initFilters", "addFilterPropertyArray"})
        EXPECT_NE(movie.find(name), std::string::npos) << name;

    // The Effects example's code names only the 3D factory and the motion
    // class: the factory's base and the library's player (which applies
    // colours and filters), two and three steps away, are linked as well.
    const fs::path effects = scratch.path / "Effects.swf";
    const auto [effectsCode, effectsText] =
        Publish({(fs::path(KESTO_EXAMPLES_DIR) / "Effects" / "Effects.xks").string(), effects.string()});
    ASSERT_EQ(effectsCode, 0) << effectsText;
    const std::vector<std::string> effectsTags = TagLines(effects);
    EXPECT_NE(std::find_if(effectsTags.begin(), effectsTags.end(),
                           [](const std::string& t) { return t.rfind("doabc 1 ks.motion.AnimatorFactory ", 0) == 0; }),
              effectsTags.end());
    EXPECT_NE(std::find_if(effectsTags.begin(), effectsTags.end(),
                           [](const std::string& t) { return t.rfind("doabc 1 ks.motion.Animator ", 0) == 0; }),
              effectsTags.end());
    const std::string effectsMovie = ReadFile(effects);
    std::unique_ptr<CSwf> effectsSwf = reader.Read(reinterpret_cast<const unsigned char*>(effectsMovie.data()),
                                                   effectsMovie.size(), true);
    ASSERT_TRUE(effectsSwf);
    // The movie's bytes inflated.
    const std::string bytecode(effectsSwf->m_data.begin(), effectsSwf->m_data.end());
    for (const char* name : {"Animator", "filtersAt", "colorAt"})
        EXPECT_NE(bytecode.find(name), std::string::npos) << name;
}

// Frame scripts use the player's classes without importing them: the
// shipped implicit imports table is the program's.
TEST(Examples, AFrameScriptUsesThePlayersClassesWithoutImports)
{
    Scratch scratch;
    const fs::path doc = HelloAS3With(scratch, "var p:Point = new Point(1, 2); var r:Rectangle = null; trace(p.x);");
    const fs::path out = scratch.path / "imports.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    EXPECT_EQ(code, 0) << text;
    EXPECT_TRUE(fs::exists(out));
}

// Errors of the document class reach the Compiler Errors report with the
// class file, its line and the compiler's message; nothing is written.
TEST(Examples, AnErrorInTheDocumentClassFailsThePublishAtItsFileAndLine)
{
    Scratch scratch;
    const fs::path doc = HelloAS3With(scratch, "trace(\"frame1\"); stop();");
    const fs::path main = doc.parent_path() / "Main.as";
    std::string text = ReadFile(main);
    const std::string call = "trace(\"hello as3\");";
    const size_t at = text.find(call);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, call.size(), "nosuch();");
    std::ofstream(main, std::ios::binary | std::ios::trunc) << text;
    const fs::path out = scratch.path / "bad.swf";
    const auto [code, err] = Publish({doc.string(), out.string()});
    EXPECT_EQ(code, 1) << err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(err.find("Main.as"), std::string::npos) << err;
    EXPECT_NE(err.find("Line 6"), std::string::npos) << err;
    EXPECT_NE(err.find("nosuch"), std::string::npos) << err;
}

// The document class's SWF metadata sets the movie's stage, rate and
// background.
TEST(Examples, TheDocumentClasssSwfMetadataSetsTheMoviesHeader)
{
    Scratch scratch;
    const fs::path doc = HelloAS3With(scratch, "trace(\"frame1\"); stop();");
    const fs::path main = doc.parent_path() / "Main.as";
    std::string text = ReadFile(main);
    const std::string head = "    public class Main";
    const size_t classAt = text.find(head);
    ASSERT_NE(classAt, std::string::npos);
    text.insert(classAt, "    [SWF(width=\"320\", height=\"240\", frameRate=\"30\", backgroundColor=\"#336699\")]\n");
    std::ofstream(main, std::ios::binary | std::ios::trunc) << text;
    const fs::path out = scratch.path / "meta.swf";
    const auto [code, err] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << err;
    // The uncompressed header: the stage rectangle's bit fields, the 8.8
    // frame rate, then the tags, the background among them.
    const std::string bytes = ReadFile(out);
    ASSERT_GT(bytes.size(), 30u);
    ASSERT_EQ(bytes.substr(0, 3), "FWS");
    auto bit = [&](size_t n) { return (static_cast<unsigned char>(bytes[8 + n / 8]) >> (7 - n % 8)) & 1; };
    auto field = [&](size_t from, int width) {
        int value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 1) | bit(from + static_cast<size_t>(i));
        return value;
    };
    const int nbits = field(0, 5);
    EXPECT_EQ(field(5 + nbits, nbits), 320 * 20) << "x max";
    EXPECT_EQ(field(5 + 3 * nbits, nbits), 240 * 20) << "y max";
    size_t at = 8 + (5 + 4 * static_cast<size_t>(nbits) + 7) / 8;
    EXPECT_EQ(static_cast<unsigned char>(bytes[at + 1]), 30) << "frames per second";
    at += 4;
    bool background = false;
    while (at + 2 <= bytes.size()) {
        const unsigned header = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
        size_t length = header & 0x3F;
        at += 2;
        if (length == 0x3F) {
            length = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
                     static_cast<size_t>(static_cast<unsigned char>(bytes[at + 2])) << 16;
            at += 4;
        }
        if (header >> 6 == 9) {
            ASSERT_EQ(length, 3u);
            EXPECT_EQ(bytes.substr(at, 3), std::string("\x33\x66\x99"));
            background = true;
            break;
        }
        at += length;
    }
    EXPECT_TRUE(background);
}

// A class file the compiler finds on the source path by itself writes the
// player's packages as the program does: it compiles against the player's
// library as the document class does.
TEST(Examples, AClassFileOnTheSourcePathUsesThePlayersPackagesAsTheProgramWritesThem)
{
    Scratch scratch;
    const fs::path doc = HelloAS3With(scratch, "trace(\"frame1\"); stop();");
    std::ofstream(doc.parent_path() / "Helper.as", std::ios::binary)
        << "package {\n    import kesto.geom.Point;\n\n    public class Helper {\n"
           "        public static function origin():Point {\n            return new Point(3, 4);\n        }\n    }\n}\n";
    const fs::path main = doc.parent_path() / "Main.as";
    std::string text = ReadFile(main);
    const std::string call = "trace(\"hello as3\");";
    ASSERT_NE(text.find(call), std::string::npos);
    text.insert(text.find(call) + call.size(), " trace(Helper.origin().y);");
    std::ofstream(main, std::ios::binary | std::ios::trunc) << text;
    const fs::path out = scratch.path / "helper.swf";
    const auto [code, err] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << err;
    const std::vector<std::string> tags = TagLines(out);
    EXPECT_NE(std::find_if(tags.begin(), tags.end(), [](const std::string& t) { return t.rfind("doabc 1 Helper", 0) == 0; }),
              tags.end());
    // The class's code names the runtime's Point, not the program's spelling.
    AuthASC driver(nullptr, true, true);
    AuthASCJNIDozade dozade(&driver);
    ASSERT_TRUE(dozade.Init());
    const fs::path dump = scratch.path / "helper.dump";
    ASSERT_TRUE(dozade.ASC_DumpSwf(out.string(), dump.string()));
    const std::string listing = ReadFile(dump);
    EXPECT_NE(listing.find(playerclasses::Runtime(u"geom").ToUtf8() + "::Point"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("kesto.geom"), std::string::npos) << listing;
}

TEST(Examples, AFrameScriptErrorFailsThePublishAtItsLine)
{
    Scratch scratch;
    const fs::path doc = HelloAS3With(scratch, "trace(\"frame1\") stop();");
    const fs::path out = scratch.path / "bad.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    EXPECT_EQ(code, 1) << text;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(text.find("Scene 1, Layer 'Layer 1', Frame 1, Line 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Expecting either a 'semicolon' or a 'new line' here."), std::string::npos) << text;
    size_t errors = 0;
    for (size_t at = text.find("Scene 1, Layer"); at != std::string::npos; at = text.find("Scene 1, Layer", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << text;
}

namespace {

// A copy of HelloAS3 whose document class also traces a text of the tests'
// runtime shared library, and (with `defined`) a user configuration whose
// "rsls" folder defines that library with its file beside the definition.
// `linkage` is the library path entry's ("rsl", "merge"), or empty for no
// entry. (An entry that a definition covers and the document's library
// versions do not takes the default linkage when the document is read.)
struct RSLDocument {
    RSLDocument(const Scratch& scratch, const std::string& linkage, bool defined,
                const std::string& url = "rslfixture.swf")
        : root(scratch.path), home(scratch.path / "home")
    {
        fs::create_directories(home);
        doc = HelloAS3With(scratch, "trace(\"frame1\"); stop();");
        const fs::path main = doc.parent_path() / "Main.as";
        std::string text = ReadFile(main);
        const std::string import = "import kesto.display.MovieClip;";
        const std::string call = "trace(\"hello as3\");";
        EXPECT_NE(text.find(import), std::string::npos);
        EXPECT_NE(text.find(call), std::string::npos);
        text.insert(text.find(import) + import.size(), "\n    import rslfixture.Greeting;");
        text.insert(text.find(call) + call.size(), " trace(Greeting.text());");
        std::ofstream(main, std::ios::binary | std::ios::trunc) << text;
        if (!linkage.empty()) {
            const fs::path settings = doc.parent_path() / "PublishSettings.xml";
            std::string xml = ReadFile(settings);
            const std::string empty = "<LibraryPath>\n    </LibraryPath>";
            const size_t at = xml.find(empty);
            EXPECT_NE(at, std::string::npos);
            if (at != std::string::npos)
                xml.replace(at, empty.size(),
                            "<LibraryPath><library-path-entry><swc-path>" KESTO_RSL_FIXTURE_SWC "</swc-path><linkage>" +
                                linkage + "</linkage><rsl-url>" + url + "</rsl-url></library-path-entry></LibraryPath>");
            std::ofstream(settings, std::ios::binary | std::ios::trunc) << xml;
        }
        if (!defined)
            return;
        const fs::path rsls = home / ".config" / "KestoPro" / "en_US" / "Configuration" / "ActionScript 3.0" / "rsls";
        fs::create_directories(rsls);
        std::ofstream(rsls / "rslfixture.xml", std::ios::binary)
            << "<?xml version=\"1.0\"?><rsls><rsl><swc-path>" KESTO_RSL_FIXTURE_SWC "</swc-path><rsl-url>" << url
            << "</rsl-url><library-class>rslfixture.Greeting</library-class></rsl></rsls>";
        fs::copy_file(KESTO_RSL_FIXTURE_SWF, rsls / "rslfixture.swf");
    }

    // Publishes with the user configuration under `home` (the program's
    // homes hang from the test root).
    std::pair<int, std::string> Publish(const fs::path& out) const
    {
        const fs::path err = home / "err.txt";
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u KESTO_HOME_ROOT KESTO_TEST_ROOT='" + root.string() + "' '" +
                                    KESTO_PROGRAM + "' --publish '" + doc.string() + "' '" + out.string() + "' 2>'" +
                                    err.string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(err)};
    }

    fs::path root;
    fs::path home;
    fs::path doc;
};

} // namespace

// A movie whose class uses a library linked as a runtime shared library is
// published inside the two-frame preloader movie, with the library's file
// copied beside it: frame 1 the stage shape, the preloader's classes, the
// loading animation and their bindings; frame 2 the content's class, the
// real movie and its binding.
TEST(Examples, AMovieUsingARuntimeSharedLibraryIsPublishedInThePreloaderMovie)
{
    Scratch scratch;
    const RSLDocument rsl(scratch, "rsl", true);
    const fs::path out = scratch.path / "out" / "wrapped.swf";
    fs::create_directories(out.parent_path());
    const auto [code, err] = rsl.Publish(out);
    ASSERT_EQ(code, 0) << err;
    EXPECT_TRUE(fs::is_regular_file(scratch.path / "out" / "rslfixture.swf")) << "the library's file beside the movie";
    EXPECT_FALSE(fs::exists(out.string() + "_content"));
    std::vector<std::string> tags = TagLines(out);
    for (std::string& tag : tags)
        if (tag.rfind("doabc ", 0) == 0 || tag.rfind("binarydata ", 0) == 0)
            tag = tag.substr(0, tag.rfind(' '));  // without the sizes
    const std::vector<std::string> body = {"32", "4", "doabc 1 KestoRSLPreloader",
                                           "doabc 1 KestoRSLPreloader_LoadingAnimation", "binarydata 2",
                                           "symbolclass 0:KestoRSLPreloader 2:KestoRSLPreloader_LoadingAnimation",
                                           "show", "doabc 1 KestoRSLPreloader_Content", "binarydata 3",
                                           "symbolclass 3:KestoRSLPreloader_Content", "show"};
    auto shape = std::find(tags.begin(), tags.end(), "32");
    ASSERT_NE(shape, tags.end()) << err;
    EXPECT_EQ(std::vector<std::string>(shape, std::min(tags.end(), shape + static_cast<long>(body.size()))), body);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "show"), 2);

    // The real movie inside: the document class, without the library's class.
    const fs::path content = scratch.path / "content.swf";
    const fs::path animation = scratch.path / "animation.swf";
    const std::string extract = std::string("/usr/bin/python3 -c \"import sys; sys.path.insert(0, '") +
                                fs::path(KESTO_YASWFP_CODE_SCRIPT).parent_path().string() +
                                "'); import yaswfp_fixes; from yaswfp import swfparser; t = [t for t in "
                                "swfparser.parsefile(sys.argv[1]).tags if t.name == 'DefineBinaryData']; "
                                "open(sys.argv[2], 'wb').write(t[0].raw_payload[6:]); "
                                "open(sys.argv[3], 'wb').write(t[1].raw_payload[6:])\" '" +
                                out.string() + "' '" + animation.string() + "' '" + content.string() + "'";
    ASSERT_EQ(std::system(extract.c_str()), 0);
    // The loading animation our SWF writer made: eight frames of its bars,
    // 64 pixels square at 12 frames a second.
    const fs::path header = scratch.path / "animation.txt";
    const std::string read = std::string("/usr/bin/python3 ") + KESTO_YASWFP_HEADER_SCRIPT + " '" + animation.string() +
                             "' > '" + header.string() + "'";
    ASSERT_EQ(std::system(read.c_str()), 0);
    EXPECT_EQ(ReadFile(header).rfind("CWS 10 8 3072 1280 1280 69 9 32 26 1 28 26 1", 0), 0u) << ReadFile(header);
    const std::vector<std::string> inner = TagLines(content);
    EXPECT_NE(std::find(inner.begin(), inner.end(), "symbolclass 0:Main"), inner.end());
    EXPECT_EQ(std::find_if(inner.begin(), inner.end(),
                           [](const std::string& t) { return t.find("Greeting") != std::string::npos; }),
              inner.end());
}

// Merged into the movie, the library's class is the movie's own: no
// preloader movie, no file beside it.
TEST(Examples, AMergedLibrarysClassIsInTheMovieItself)
{
    Scratch scratch;
    const RSLDocument rsl(scratch, "merge", false);
    const fs::path out = scratch.path / "out" / "merged.swf";
    fs::create_directories(out.parent_path());
    const auto [code, err] = rsl.Publish(out);
    ASSERT_EQ(code, 0) << err;
    EXPECT_FALSE(fs::exists(scratch.path / "out" / "rslfixture.swf"));
    const std::vector<std::string> tags = TagLines(out);
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "32"), tags.end()) << "no preloader shape";
    EXPECT_NE(std::find_if(tags.begin(), tags.end(),
                           [](const std::string& t) { return t.rfind("doabc 1 rslfixture.Greeting", 0) == 0; }),
              tags.end());
}

// A class of a runtime shared library the program knows but the document's
// library path leaves out compiles; after the publish the program asks to
// add the library (declined without a dialog: the path stays as it was).
TEST(Examples, AClassOfAKnownLibraryOffThePathAsksForTheLibrary)
{
    Scratch scratch;
    const RSLDocument rsl(scratch, "", true);
    const std::string settings = ReadFile(rsl.doc.parent_path() / "PublishSettings.xml");
    const fs::path out = scratch.path / "missing.swf";
    const auto [code, err] = rsl.Publish(out);
    EXPECT_EQ(code, 0) << err;
    EXPECT_NE(err.find("requires " KESTO_RSL_FIXTURE_SWC " in the library path"), std::string::npos) << err;
    size_t asked = 0;
    for (size_t at = err.find("in the library path"); at != std::string::npos;
         at = err.find("in the library path", at + 1))
        ++asked;
    EXPECT_EQ(asked, 1u) << err;
    EXPECT_EQ(ReadFile(rsl.doc.parent_path() / "PublishSettings.xml"), settings);
    const std::vector<std::string> tags = TagLines(out);
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "32"), tags.end()) << "not wrapped";
}

TEST(Examples, AFrameScriptsVariablesAndFunctionsBecomeTheClasssMembers)
{
    Scratch scratch;
    const fs::path doc = HelloAS3With(scratch, "var n:int = 2; function f():int { return n; } trace(f());");
    const fs::path out = scratch.path / "hoisted.swf";
    const auto [code, text] = Publish({doc.string(), out.string()});
    ASSERT_EQ(code, 0) << text;
    const std::vector<std::string> tags = TagLines(out);
    EXPECT_NE(std::find_if(tags.begin(), tags.end(), [](const std::string& t) { return t.rfind("doabc 1 ", 0) == 0; }),
              tags.end());
}
#endif

// With the XML switch on, publishing each example stores an XML size
// report on the document that xmllint reads as well-formed; the Media
// example's exported clip shows its linkage there.
TEST(Examples, EachExamplesXmlSizeReportIsWellFormed)
{
    ObjectStoreClassInit();
    SizeReport::SetEnablePublishSizeReportXML(true);
    Scratch scratch;
    for (const std::string& name : kestoexamples::ExampleNames()) {
        SCOPED_TRACE(name);
        CSketchDoc doc;
        const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / name / (name + ".xks");
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        bool cancelled = false;
        EXPECT_TRUE(kestopro::PublishWithCurrentProfile(doc, (scratch.path / (name + ".swf")).string(), &cancelled));
        const std::string xml = doc.GetSizeReportXML().ToUtf8();
        doc.FreeTransactions(0);
        EXPECT_EQ(xml.find("<sizeReport"), 0u) << xml.substr(0, 200);
        const fs::path file = scratch.path / (name + ".xml");
        std::ofstream(file, std::ios::binary) << xml;
        const std::string command = "xmllint --noout '" + file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << xml;
        if (name == "Media") {
            EXPECT_NE(xml.find("Star"), std::string::npos) << xml;
            EXPECT_NE(xml.find("<totalBytes>"), std::string::npos) << xml;
        }
    }
    SizeReport::SetEnablePublishSizeReportXML(false);
}

TEST(Examples, DefaultOutputIsWrittenBesideACopyOfTheDocument)
{
    Scratch scratch;
    fs::copy(GeneratedExamples() / "Mask", scratch.path / "Mask", fs::copy_options::recursive);
    const auto [code, text] = Publish({(scratch.path / "Mask" / "Mask.xks").string()});
    ASSERT_EQ(code, 0) << text;
    EXPECT_TRUE(fs::is_regular_file(scratch.path / "Mask" / "Mask.swf"));
}

// A document named relative to the working folder, the bare name of a
// document folder's file included, publishes as when named whole.
TEST(Examples, ADocumentNamedFromTheWorkingFolderPublishes)
{
    Scratch scratch;
    fs::copy(GeneratedExamples() / "Mask", scratch.path / "Mask", fs::copy_options::recursive);
    fs::create_directories(scratch.path / "elsewhere");
    const fs::path before = fs::current_path();
    const struct {
        fs::path folder;
        const char* document;
    } cases[] = {
        {scratch.path / "Mask", "Mask.xks"},
        {scratch.path, "Mask/Mask.xks"},
        {scratch.path / "elsewhere", "../Mask/Mask.xks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        fs::remove(scratch.path / "Mask" / "Mask.swf");
        fs::current_path(c.folder);
        const auto [code, text] = Publish({c.document});
        fs::current_path(before);
        EXPECT_EQ(code, 0) << text;
        EXPECT_TRUE(fs::is_regular_file(scratch.path / "Mask" / "Mask.swf"));
    }
}

// The page and the images the profile asks for are written beside the
// movie, named after it, as File > Publish writes them: with the default
// output and with OUT; nothing but the movie when the profile asks for none.
TEST(Examples, ThePagesAndImagesOfTheProfileAreWrittenBesideTheMovie)
{
    struct Case {
        const char* name;
        std::vector<const char*> on;  // the outputs of the profile
        bool outGiven;
        std::vector<const char*> beside;  // the files written with the movie
    };
    const Case cases[] = {
        {"the page", {"html"}, false, {".html"}},
        {"the page, with OUT", {"html"}, true, {".html"}},
        {"the page and every image", {"html", "gif", "png", "jpeg"}, false, {".html", ".gif", ".png", ".jpg"}},
        {"an image alone, with OUT", {"png"}, true, {".png"}},
        {"the movie alone", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        fs::copy(GeneratedExamples() / "Shapes", scratch.path / "Shapes", fs::copy_options::recursive);
        const fs::path settings = scratch.path / "Shapes" / "PublishSettings.xml";
        std::string xml = ReadFile(settings);
        for (const char* output : {"html", "gif", "png", "jpeg"}) {
            const bool on = std::find_if(c.on.begin(), c.on.end(), [&](const char* o) {
                                return std::string(o) == output;
                            }) != c.on.end();
            const std::regex element("<" + std::string(output) + ">[01]</" + output + ">");
            ASSERT_TRUE(std::regex_search(xml, element)) << output;
            xml = std::regex_replace(xml, element, "<" + std::string(output) + ">" + (on ? "1" : "0") + "</" + output + ">");
        }
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << xml;
        const fs::path folder = c.outGiven ? scratch.path / "out" : scratch.path / "Shapes";
        const std::string name = c.outGiven ? "ball" : "Shapes";
        fs::create_directories(folder);
        std::vector<std::string> arguments = {(scratch.path / "Shapes" / "Shapes.xks").string()};
        if (c.outGiven)
            arguments.push_back((folder / (name + ".swf")).string());
        std::set<std::string> before;
        for (const auto& entry : fs::directory_iterator(folder))
            before.insert(entry.path().filename().string());
        const auto [code, text] = Publish(arguments);
        ASSERT_EQ(code, 0) << text;
        std::set<std::string> after;
        for (const auto& entry : fs::directory_iterator(folder))
            after.insert(entry.path().filename().string());
        std::set<std::string> want = before;
        want.insert(name + ".swf");
        for (const char* extension : c.beside) {
            const fs::path file = folder / (name + extension);
            want.insert(file.filename().string());
            EXPECT_NE(text.find("wrote " + file.string()), std::string::npos) << text;
        }
        EXPECT_EQ(after, want);
        if (c.on.empty())
            continue;
        // What each file is: the page shows the movie beside it, the images
        // are what their names say.
        const std::pair<const char*, std::string> signatures[] = {
            {".gif", "GIF8"}, {".png", "\x89PNG"}, {".jpg", "\xFF\xD8\xFF"}};
        for (const auto& [extension, signature] : signatures)
            if (after.count(name + extension))
                EXPECT_EQ(ReadFile(folder / (name + extension)).substr(0, signature.size()), signature) << extension;
        if (after.count(name + ".html")) {
            const std::string page = ReadFile(folder / (name + ".html"));
            EXPECT_NE(page.find("data=\"" + name + ".swf\""), std::string::npos) << page;
        }
    }
}

namespace {

// What a stream was given, read by another thread while it is written.
class SharedText : public std::streambuf {
public:
    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_text;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_text.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_text.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    mutable std::mutex m_lock;
    std::string m_text;
};

// Whether a thread of this process sleeps (waits on a lock, a condition or
// another thread).
bool ThreadSleeps(pid_t thread)
{
    const std::string stat = ReadFile(fs::path("/proc/self/task") / std::to_string(thread) / "stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

}  // namespace

// The publish command (kestopro --publish, the fuzz target) run on a
// document without text, which never waits for the fonts, returns only once
// the font enumeration it started has ended: the program may end at once,
// the process's exit handlers free what the enumeration reads, and a run
// that ended under it crashed at exit now and then. The enumeration is held
// at its end (the report of the families installed) and let go only when
// the run, its movie written, sleeps: a run that does not wait for it has
// returned by then.
TEST(Examples, APublishRunEndsAfterTheFontEnumerationItStarted)
{
    Scratch scratch;
    fs::copy(GeneratedExamples() / "Shapes", scratch.path / "Shapes", fs::copy_options::recursive);
    const std::string document = (scratch.path / "Shapes" / "Shapes.xks").string();
    kestotest::InAFreshProcess([&] {
        // A manager of its own, which enumerates the fonts anew.
        FontaroFontManagerBase::DeleteInstance();
        std::mutex lock;
        std::condition_variable changed;
        bool held = false;
        bool letGo = false;
        FontaroFontManagerBase::SetUsageLogger([&](const char*, const char* event, const char*, int64_t) {
            if (std::string(event) != "Font families installed")
                return;
            std::unique_lock<std::mutex> guard(lock);
            held = true;
            changed.wait(guard, [&] { return letGo; });
        });
        auto letItGo = [&] {
            std::lock_guard<std::mutex> guard(lock);
            letGo = true;
            changed.notify_all();
        };
        SharedText text;
        std::ostream err(&text);
        std::atomic<pid_t> runThread{0};
        std::atomic<bool> returned{false};
        int status = -1;
        std::thread run([&] {
            runThread = ::gettid();
            status = kestopro::RunPublishCommand({document}, err);
            returned = true;
        });
        // Generous: the run publishes, then waits for the enumeration.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        bool waited = false;
        int sleeping = 0;
        while (!returned && std::chrono::steady_clock::now() < bound) {
            bool isHeld = false;
            {
                std::lock_guard<std::mutex> guard(lock);
                isHeld = held;
            }
            // Asleep at a few looks in a row, not in a short wait of its work.
            const bool asleep = isHeld && runThread && text.Text().find("kestopro: published") != std::string::npos &&
                                ThreadSleeps(runThread);
            sleeping = asleep ? sleeping + 1 : 0;
            if (sleeping >= 5) {
                waited = !returned;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        letItGo();
        run.join();
        FontaroFontManagerBase::SetUsageLogger(nullptr);
        // What the fresh process says goes to its error stream, where the
        // case's failure shows it.
        if (status != 0 || !waited)
            std::fprintf(stderr, "%s\n%s",
                         waited ? "the run failed" : "the run returned while the fonts were still being read",
                         text.Text().c_str());
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(waited);
    });
}

namespace {

// A copy of the Shapes example whose profile stores a movie name of its own
// (default names off); its folder and its document file.
struct NamedMovieCopy {
    explicit NamedMovieCopy(const std::string& movieName)
    {
        fs::copy(GeneratedExamples() / "Shapes", scratch.path / "Shapes", fs::copy_options::recursive);
        const fs::path settings = scratch.path / "Shapes" / "PublishSettings.xml";
        std::string xml = ReadFile(settings);
        const std::pair<std::regex, std::string> values[] = {
            {std::regex("<defaultNames>1</defaultNames>"), "<defaultNames>0</defaultNames>"},
            {std::regex("<kestoDefaultName>1</kestoDefaultName>"), "<kestoDefaultName>0</kestoDefaultName>"},
            {std::regex("<kestoFileName>[^<]*</kestoFileName>"), "<kestoFileName>" + movieName + "</kestoFileName>"},
        };
        for (const auto& [value, replacement] : values) {
            EXPECT_TRUE(std::regex_search(xml, value));
            xml = std::regex_replace(xml, value, replacement);
        }
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << xml;
    }
    fs::path Parent() const { return scratch.path; }
    std::string Document() const { return (scratch.path / "Shapes" / "Shapes.xks").string(); }
    // Every file below the copy's parent, by its path there.
    std::set<std::string> Files() const
    {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(scratch.path))
            if (entry.is_regular_file())
                files.insert(fs::relative(entry.path(), scratch.path).string());
        return files;
    }

    Scratch scratch;
};

}  // namespace

TEST(Examples, TheProfilesOwnMovieNameIsWrittenInTheFolderOfDefaultNames)
{
    NamedMovieCopy copy("out/m.swf");
    fs::create_directories(copy.Parent() / "out");
    const auto [code, text] = Publish({copy.Document()});
    ASSERT_EQ(code, 0) << text;
    const fs::path movie = copy.Parent() / "out" / "m.swf";
    ASSERT_TRUE(fs::is_regular_file(movie));
    EXPECT_NE(text.find("published " + movie.string()), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(copy.Parent() / "Shapes" / "Shapes.swf")) << "not beside the document";

    // Debian's independent parser reads the movie.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed: the independent check did not run";
    const std::string lines = movie.string() + ".txt";
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_HEADER_SCRIPT + " '" +
                                movie.string() + "' > '" + lines + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream in(ReadFile(lines));
    std::string signature;
    int version = 0, frames = 0, rate = 0, width = 0, height = 0;
    in >> signature >> version >> frames >> rate >> width >> height;
    EXPECT_EQ(signature, "FWS");
    EXPECT_EQ(version, 10);
    EXPECT_EQ(frames, 24);
    EXPECT_EQ(width, 11000);
    EXPECT_EQ(height, 8000);
    EXPECT_EQ(ReadFile(lines).find('!'), std::string::npos) << ReadFile(lines);
}

TEST(Examples, AProfilesMovieNameOutsideTheFolderOfDefaultNamesNeedsOut)
{
    struct Case {
        const char* stored;
        int code;
        const char* says;
        const char* written;  // below the copy's parent, "" for nothing
    };
    // The movie is written with the page the example's profile asks for,
    // named after it.
    const Case cases[] = {
        {"m", 0, "published", "m.swf"},
        {"deep/er/m.swf", 1, "does not exist", ""},
        {"../m.swf", 2, "leads outside", ""},
        {"/tmp/m.swf", 2, "leads outside", ""},
        {"../../../../../../../../../../m.swf", 2, "leads outside", ""},
        {"Shapes/META-INF/m.swf", 2, "would overwrite", ""},
        // Completed with its extension, the name writes no file of the document.
        {"Shapes/DOMDocument.xml", 0, "published", "Shapes/DOMDocument.xml.swf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        NamedMovieCopy copy(c.stored);
        const auto before = copy.Files();
        const auto [code, text] = Publish({copy.Document()});
        EXPECT_EQ(code, c.code) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        auto after = copy.Files();
        if (*c.written) {
            EXPECT_EQ(after.erase(c.written), 1u);
            const std::string page = std::string(c.written).substr(0, std::strlen(c.written) - 4) + ".html";
            EXPECT_EQ(after.erase(page), 1u) << page;
        }
        EXPECT_EQ(after, before);
    }
    // OUT given: the profile's name does not matter.
    NamedMovieCopy copy("../m.swf");
    const fs::path out = copy.Parent() / "given.swf";
    const auto [code, text] = Publish({copy.Document(), out.string()});
    EXPECT_EQ(code, 0) << text;
    EXPECT_TRUE(fs::is_regular_file(out));
}

TEST(Examples, ASecondPublishInOneProcessCopiesTheCachedFonts)
{
    // In this process: the publish cache keeps the encoded font tags of the
    // first movie, and the second is byte for byte the same without a font
    // encoded again.
    SwfTagCache::Terminate();
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "Text" / "Text.xks";
    std::vector<std::string> movies;
    size_t fontsAfterFirst = 0;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const fs::path out = scratch.path / ("Text" + std::to_string(run) + ".swf");
        std::ostringstream err;
        ASSERT_EQ(kestopro::RunPublishCommand({doc.string(), out.string()}, err), 0) << err.str();
        movies.push_back(ReadFile(out));
        SwfTagCache* cache = SwfTagCache::Peek();
        ASSERT_NE(cache, nullptr);
        if (run == 0) {
            fontsAfterFirst = cache->FontCache23().size();
            EXPECT_GT(fontsAfterFirst, 0u);
        } else {
            EXPECT_EQ(cache->FontCache23().size(), fontsAfterFirst);
        }
    }
    EXPECT_EQ(movies[0], movies[1]);
    // Spill files gone: the fonts are encoded again, to the same bytes.
    SwfTagCache* cache = SwfTagCache::Peek();
    ASSERT_NE(cache, nullptr);
    cache->SetMaxMemoryEntrySize(0);
    cache->ClearCache();
    std::ostringstream err;
    const fs::path spilled = scratch.path / "spilled.swf";
    ASSERT_EQ(kestopro::RunPublishCommand({doc.string(), spilled.string()}, err), 0) << err.str();
    ASSERT_FALSE(cache->FontCache23().empty());
    EXPECT_TRUE(cache->FontCache23().front()->CachedToFile());
    for (const auto& entry : cache->FontCache23())
        fs::remove(revozodod::utility::UTF16to8(entry->GetFile()->FullPath()));
    const size_t spilledFonts = cache->FontCache23().size();
    const fs::path again = scratch.path / "again.swf";
    ASSERT_EQ(kestopro::RunPublishCommand({doc.string(), again.string()}, err), 0) << err.str();
    EXPECT_EQ(ReadFile(again), movies[0]);
    // The entries that could not be read back were replaced.
    size_t valid = 0;
    for (const auto& entry : cache->FontCache23())
        valid += entry->IsValid();
    EXPECT_EQ(valid, spilledFonts);
    EXPECT_EQ(ReadFile(spilled), movies[0]);
    SwfTagCache::Terminate();
}

TEST(Examples, ThePublishRunsConsoleHasTheLiveStageStatus)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks";
    const auto [code, text] =
        Publish({doc.string(), (scratch.path / "Welcome.swf").string(), "--console", "zuzorarod.status"});
    ASSERT_EQ(code, 0) << text;
    EXPECT_NE(text.find("ZuzorArod is: ON\nZuzorArod debugging is:  OFF\nShow Redraw Regions is:  OFF\n"),
              std::string::npos)
        << text;
}

TEST(Examples, ThePublishRunsConsoleHasTheFontCommands)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "Text" / "Text.xks";
    const auto [code, text] = Publish({doc.string(), (scratch.path / "Text.swf").string(), "--console",
                                       "fonts.list -g", "--console", "fonts.exportTimer ON"});
    ASSERT_EQ(code, 0) << text;
    EXPECT_NE(text.find("\n_sans\n"), std::string::npos) << text;
    EXPECT_NE(text.find("---------------------------\nListed Font Families: "), std::string::npos) << text;
    EXPECT_NE(text.find("Text export Timer is: ON\n"), std::string::npos) << text;
    const auto [off, again] = Publish({doc.string(), (scratch.path / "Text.swf").string(), "--console",
                                       "fonts.exportTimer off"});
    EXPECT_NE(again.find("Text export Timer is: OFF\n"), std::string::npos) << again;
}

TEST(Examples, ConsoleLinesOfAPublishRunListThePublishCache)
{
    Scratch scratch;
    const fs::path doc = fs::path(KESTO_EXAMPLES_DIR) / "Text" / "Text.xks";
    const fs::path out = scratch.path / "Text.swf";
    const auto [code, text] = Publish({doc.string(), out.string(), "--console", "swfTagCache.fontCache.list",
                                       "--console", "swfTagCache.soundCache.list", "--console", "no.such thing"});
    ASSERT_EQ(code, 0) << text;
    EXPECT_NE(text.find("Font cache contents:\nindex\ttag type\tfont name"), std::string::npos) << text;
    EXPECT_NE(text.find("\tDF3\t"), std::string::npos) << text;
    EXPECT_NE(text.find("Sound cache contents:\nempty\n"), std::string::npos) << text;
    EXPECT_NE(text.find("kestopro: no console command no.such\n"), std::string::npos) << text;
    const auto [missing, usage] = Publish({doc.string(), out.string(), "--console"});
    EXPECT_EQ(missing, 2);
    EXPECT_NE(usage.find("--console needs a command line"), std::string::npos) << usage;
}

// The shipped templates regenerate as committed (entry by entry: a package
// stores the time it was written), each package's main file named after it;
// each opens with its description and publishes a movie of its size that
// python3-yaswfp reads.
TEST(Examples, TheShippedTemplatesRegenerateAsCommittedAndPublish)
{
    // Written as make_examples writes them, by a process that no other case
    // touched (the players and settings a case adds are the process's).
    kestotest::InAFreshProcess([&] {
        const auto entries = [](const fs::path& zip) {
            std::map<std::string, std::string> out;
            std::vector<CZipArchive::ListedEntry> listed;
            EXPECT_TRUE(CZipArchive::ListEntries(revozodod::filesupport::File(zip.u16string()), listed, 64)) << zip;
            CZipFile file;
            EXPECT_TRUE(file.Open(CString::FromUtf8(zip.string()))) << zip;
            // As the examples are compared: the stamps and the bin/ caches of
            // the time of writing left out.
            static const std::regex stamps(R"re(\b(itemID|lastModified|itemValue1|mediaValue1|sourceLastImported)="[^"]*")re");
            for (const CZipArchive::ListedEntry& entry : listed) {
                if (entry.name.rfind("bin/", 0) == 0)
                    continue;
                std::string& bytes = out[entry.name];
                if (!entry.name.empty() && entry.name.back() != '/') {
                    EXPECT_TRUE(file.UnzipToBytes(CString::FromUtf8(entry.name), bytes)) << entry.name;
                    bytes = std::regex_replace(bytes, stamps, "$1=\"*\"");
                }
            }
            return out;
        };
        Scratch scratch;
        std::ostringstream err;
        ASSERT_TRUE(kestoexamples::WriteTemplates((scratch.path / "templates").string(), err)) << err.str();
        const std::map<std::string, std::pair<int, int>> sizes = {
            {"Leaderboard", {728, 90}}, {"Skyscraper", {160, 600}}, {"Phone Portrait", {480, 800}}};
        ASSERT_EQ(kestoexamples::TemplatePaths().size(), sizes.size());
        for (const std::string& path : kestoexamples::TemplatePaths()) {
            SCOPED_TRACE(path);
            const fs::path committed = fs::path(KESTO_TEMPLATES_DIR) / path;
            const std::string name = fs::path(path).stem().string();
            const auto want = entries(committed);
            const auto got = entries(scratch.path / "templates" / path);
            std::set<std::string> names;
            for (const auto& [entry, bytes] : want)
                names.insert(entry);
            for (const auto& [entry, bytes] : got)
                names.insert(entry);
            for (const std::string& entry : names) {
                ASSERT_TRUE(want.count(entry)) << entry << " is not committed: run make_examples";
                ASSERT_TRUE(got.count(entry)) << entry << " is not generated";
                EXPECT_TRUE(want.at(entry) == got.at(entry)) << entry << " differs: run make_examples";
            }
            EXPECT_TRUE(want.count(name + ".xks")) << "the main file is named after the package";
            const std::string dom = want.count("DOMDocument.xml") ? want.at("DOMDocument.xml") : std::string();
            EXPECT_NE(dom.find("documentText2=\"A "), std::string::npos) << "a description is kept";

            const fs::path movie = scratch.path / (name + ".swf");
            const auto [code, text] = Publish({committed.string(), movie.string()});
            ASSERT_EQ(code, 0) << text;
            const std::string bytes = ReadFile(movie);
            CSwfReader reader;
            std::unique_ptr<CSwf> swf =
                reader.Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
            ASSERT_TRUE(swf);
            const auto [width, height] = sizes.at(name);
            EXPECT_EQ(swf->m_frameRect.xmax - swf->m_frameRect.xmin, width * 20);
            EXPECT_EQ(swf->m_frameRect.ymax - swf->m_frameRect.ymin, height * 20);
            if (const auto items = YaswfpTagItems(movie))
                EXPECT_FALSE(items->empty()) << "python3-yaswfp reads its tags";
        }
    });
}
