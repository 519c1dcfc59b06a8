// The application object's road through the program itself: a launch
// script creates a drawing, saves it as a document folder, closes and
// reopens it, reads the application's settings and catches the errors of
// two wrong calls; the folder it wrote publishes a movie, and a second run
// reads the preference the first one wrote.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace appscripttest {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM

using programrun::ReadWhole;

// The program run in `folder` with its own home: the exit code and standard
// error.
std::pair<int, std::string> RunKestoPro(const fs::path& folder, const std::string& arguments)
{
    return programrun::Run(folder, KESTO_PROGRAM, arguments);
}

TEST(ApplicationScript, ALaunchScriptCreatesSavesReopensAndReadsTheApplication)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-appscript-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "app");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    const std::string target = "file://" + (folder / "app" / "app.xks").string();
    std::ofstream(folder / "app.jsks")
        << "ks.trace('listener ' + ks.addEventListener('documentSaved', function () { ks.trace('heard saved'); }));\n"
           "var d = ks.createDocument();\n"
           "ks.trace('saved ' + ks.saveDocument(d, '" << target << "'));\n"
           "ks.closeDocument(d, false);\n"
           "var e = ks.openDocument('" << target << "');\n"
           "ks.trace('reopened ' + e.name);\n"
           "ks.trace('config ' + ks.configURI.substring(0, 8));\n"
           "ks.trace('cache ' + ks.publishCacheDiskSizeMax);\n"
           "ks.trace('digest ' + ks.createMD5Hash('abc'));\n"
           "try { ks.openDocument('a.ksa'); } catch (x) { ks.trace('caught ' + x.message); }\n"
           "try { ks.createDocument('Timeline'); } catch (x) { ks.trace('caught ' + x.message); }\n"
           "ks.trace('before [' + ks.getPrefString('ApplicationScriptTest', 'run') + ']');\n"
           "ks.setPrefString('ApplicationScriptTest', 'run', 'first');\n"
           "var w = ks.openDocument('file://" << (folder / "Welcome" / "Welcome.xks").string() << "');\n"
           "ks.trace('documents ' + ks.documents.length + ' ' + ks.findDocumentIndex('Welcome.xks').length);\n";

    auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load '" + (folder / "app.jsks").string() + "'");
    EXPECT_EQ(code, 0) << errors;
    for (const char* line : {"listener 1\n", "heard saved\n", "saved true\n", "reopened app.xks\n", "config file:///\n", "cache 250\n",
                             "digest 4AfnhqD31XuQJAyn4zBU.1\n", "caught Cannot find file .\n",
                             "caught The document type Timeline is not valid for createDocument.\n", "before []\n",
                             "documents 2 1\n"})
        EXPECT_NE(errors.find(line), std::string::npos) << line << " in:\n" << errors;
    // The document folder: its ".xks" file names the folder and its
    // document is readable XML.
    ASSERT_TRUE(fs::exists(folder / "app" / "app.xks"));
    ASSERT_TRUE(fs::exists(folder / "app" / "DOMDocument.xml"));
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + (folder / "app" / "DOMDocument.xml").string() + "'").c_str()), 0);
    }

    // The folder publishes.
    auto [published, publishErrors] = RunKestoPro(
        folder, "--publish '" + (folder / "app" / "app.xks").string() + "' '" + (folder / "app.swf").string() + "'");
    EXPECT_EQ(published, 0) << publishErrors;
    const std::string movie = ReadWhole(folder / "app.swf");
    ASSERT_GE(movie.size(), 8u);
    EXPECT_TRUE(movie.compare(0, 3, "FWS") == 0 || movie.compare(0, 3, "CWS") == 0);
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        const std::string check = "/usr/bin/python3 -c \"import yaswfp.swfparser as p, sys; s = p.parsefile(sys.argv[1]); "
                                  "sys.exit(0 if s.header.Version > 0 and len(s.tags) > 0 else 1)\" '" +
                                  (folder / "app.swf").string() + "'";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }

    // A second run reads what the first one wrote.
    std::ofstream(folder / "second.jsks") << "ks.trace('before [' + ks.getPrefString('ApplicationScriptTest', 'run') + ']');\n";
    auto [second, secondErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load '" + (folder / "second.jsks").string() + "'");
    EXPECT_EQ(second, 0) << secondErrors;
    EXPECT_NE(secondErrors.find("before [first]\n"), std::string::npos) << secondErrors;
    fs::remove_all(folder);
}

// forceCrash ends the program at once, after writing the recovery copy of
// the modified drawing.
TEST(ApplicationScript, ForceCrashEndsTheProgramAfterTheRecoveryCopies)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-appcrash-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "crash.jsks") << "var d = ks.createDocument();\nd.width = 640;\nks.forceCrash();\n"
                                             "ks.trace('after the crash');\n";
    auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load '" + (folder / "crash.jsks").string() + "'");
    EXPECT_NE(code, 0) << errors;
    EXPECT_EQ(errors.find("after the crash"), std::string::npos) << errors;
    bool copy = false;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "home"))
        copy = copy || entry.path().filename().string().rfind("RECOVER_Untitled-1_", 0) == 0;
    EXPECT_TRUE(copy) << errors;
    // The list the next start offers from names the copy.
    std::string listed;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "home"))
        if (entry.path().filename() == "AutoRecoverFilenames.txt") {
            std::ifstream list(entry.path());
            std::getline(list, listed);
        }
    EXPECT_EQ(fs::path(listed).filename().string().rfind("RECOVER_Untitled-1_", 0), 0u) << listed;
    EXPECT_TRUE(fs::exists(listed)) << listed;
    fs::remove_all(folder);
}

// Files, packages and publishing from a launch script: a copy of Welcome
// publishes beside its folder, a library item of another file reaches the
// clipboard and is pasted into a new document that a second run reopens
// with it, a folder goes through a package and back, a package holding
// "../evil" writes nothing, and a missing document ends the run with its
// message and exit code 1.
TEST(ApplicationScript, AFilesScriptPublishesCopiesAndPacks)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-appfiles-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "src" / "sub");
    fs::create_directories(folder / "out");
    fs::create_directories(folder / "evil-out");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    std::ofstream(folder / "src" / "a.txt") << "alpha";
    std::ofstream(folder / "src" / "sub" / "b.txt") << "beta";
    const std::string makeEvil = "/usr/bin/python3 -c \"import zipfile, sys; z = zipfile.ZipFile(sys.argv[1], 'w'); "
                                 "z.writestr('mimetype', 'x'); z.writestr('../evil', 'bad'); z.close()\" '" +
                                 (folder / "evil.zip").string() + "'";
    ASSERT_EQ(std::system(makeEvil.c_str()), 0);
    const auto uri = [&](const fs::path& path) { return "file://" + path.string(); };
    std::ofstream(folder / "files.jsks")
        << "var welcome = '" << uri(folder / "Welcome" / "Welcome.xks") << "';\n"
           "ks.trace('published ' + ks.publishDocument(welcome));\n"
           "ks.trace('version ' + ks.getDocumentVersion(welcome));\n"
           "ks.trace('copied ' + ks.copyLibraryItem('" << uri(fs::path(KESTO_EXAMPLES_DIR) / "Media" / "Media.xks")
        << "', 'Car'));\n"
           "var n = ks.createDocument();\n"
           "n.clipPaste();\n"
           "ks.trace('pasted ' + n.library.itemExists('Car') + ' ' + ks.saveDocument(n, '" << uri(folder / "car.ksa")
        << "'));\n"
           "ks.trace('packed ' + ks.createUCFPackage('" << uri(folder / "files.pkg") << "', '" << uri(folder / "src")
        << "'));\n"
           "ks.trace('listing ' + ks.getUCFPackageListing('" << uri(folder / "files.pkg") << "').join());\n"
           "ks.trace('extracted ' + ks.extractUCFPackage('" << uri(folder / "files.pkg") << "', '" << uri(folder / "out")
        << "'));\n"
           "ks.trace('evil ' + ks.extractUCFPackage('" << uri(folder / "evil.zip") << "', '" << uri(folder / "evil-out")
        << "'));\n"
           "ks.trace('theme ' + ks.getThemeColorParameters().length);\n"
           "try { ks.endDebugSession(); } catch (x) { ks.trace('caught ' + x.message); }\n"
           "ks.publishDocument('file:///nope.ksa');\n"
           "ks.trace('not reached');\n";
    auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load '" + (folder / "files.jsks").string() + "'");
    EXPECT_EQ(code, 1) << errors;
    for (const char* line : {"published true\n", "copied true\n", "pasted true true\n", "packed true\n",
                             "listing mimetype,a.txt,sub/b.txt\n", "extracted true\n", "evil false\n", "theme 39\n",
                             "caught No debug session is in progress.\n", "Cannot find file file:///nope.ksa."})
        EXPECT_NE(errors.find(line), std::string::npos) << line << " in:\n" << errors;
    EXPECT_EQ(errors.find("not reached"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(folder / "evil"));
    EXPECT_FALSE(fs::exists(folder / "nope.swf"));
    EXPECT_EQ(ReadWhole(folder / "out" / "sub" / "b.txt"), "beta");
    // The pasted clip was saved with the new document: a second run finds
    // it, and the clip it holds, in the document's library.
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + (folder / "car.ksa").string() + "' >/dev/null").c_str()), 0);
    }
    std::ofstream(folder / "reopen.jsks")
        << "var c = ks.openDocument('" << uri(folder / "car.ksa") << "');\n"
           "ks.trace('reopened ' + c.library.itemExists('Car') + ' ' + c.library.itemExists('Wheel'));\n";
    auto [reopened, reopenErrors] =
        RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load '" + (folder / "reopen.jsks").string() + "'");
    EXPECT_EQ(reopened, 0) << reopenErrors;
    EXPECT_NE(reopenErrors.find("reopened true true\n"), std::string::npos) << reopenErrors;
    // The movie beside the document folder reads in an independent parser.
    const fs::path movie = folder / "Welcome.swf";
    ASSERT_TRUE(fs::exists(movie)) << errors;
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        const std::string check = "/usr/bin/python3 -c \"import yaswfp.swfparser as p, sys; s = p.parsefile(sys.argv[1]); "
                                  "sys.exit(0 if s.header.Version > 0 and len(s.tags) > 0 else 1)\" '" +
                                  movie.string() + "'";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    fs::remove_all(folder);
}

#endif

}  // namespace appscripttest
