// The script periphery through the program itself: the example script of
// video and sound elements runs at launch on a copy of the Media example and
// saves two copies; the check script reads both back; the document folder
// copy publishes a movie that keeps its video tags to the end; a video given
// a sound item fails the run; the wrapper sources are generated from a
// template; an encrypted script runs only under the key of the settings.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "encryption/tests/EncryptionTestSupport.h"
#include "revozodod/PropList.h"

namespace peripheryroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM
using programrun::ReadWhole;

// Gives back the exit code first and the captured output text second. Callers name documents
// relative to the folder, such as Media/Media.xks, and put absolute paths in single quotes for the
// shell.
std::pair<int, std::string> RunKestoPro(const fs::path& folder, const std::string& arguments)
{
    return programrun::Run(folder, KESTO_PROGRAM, arguments);
}

// Each test works in a folder named after the process id, so test processes running side by side
// do not share files. Tests within one process reuse the same path, which is why it is cleared
// both before and after a test. The settings one test writes under "home" go with it and cannot
// reach the next.
class PeripheryRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("kesto-periphery-" + std::to_string(::getpid()));
        // A leftover folder of the same name would make the recursive copy below fail, since it
        // does not overwrite files that exist.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// The runs build on each other: the first saves the two copies, the second reads them back, and
// the publish takes the .xks copy, so a failed save shows up in the later checks too.
TEST_F(PeripheryRoad, VideosKeepTheirItemAndSoundsKeepNoLoop)
{
    const fs::path examples(KESTO_EXAMPLES_DIR);
    // The scripts save next to the document, so they get a copy and the examples folder stays as
    // it was.
    fs::copy(examples / "Media", folder / "Media", fs::copy_options::recursive);
    const std::string script = (examples / "Scripts" / "Periphery.jsks").string();
    const std::string check = (examples / "Scripts" / "PeripheryCheck.jsks").string();
    auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load Media/Media.xks '" + script + "'");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("video embedded video Waves, sounds 0\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("saved true true\n"), std::string::npos) << errors;
    auto [checked, checkErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load Media/Media.xks '" + check + "'");
    EXPECT_EQ(checked, 0) << checkErrors;
    // The line break in each suffix pins the end of the line: "checked Media" and "-media.xks\n"
    // must meet as one whole ending.
    for (const char* suffix : {"-media.xks\n", "-media.ksa\n"})
        EXPECT_NE(checkErrors.find(std::string("checked Media") + suffix), std::string::npos) << checkErrors;
    // The .xks copy is a folder of its own holding DOMDocument.xml beside the .xks file, hence
    // parent_path() for the XML check; the .ksa copy is a single file that unzip can test.
    const fs::path copy = folder / "Media" / "Media-media" / "Media-media.xks";
    // The outside tools are optional: where one is not installed its check is skipped and the test
    // can still pass.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + (copy.parent_path() / "DOMDocument.xml").string() + "'").c_str()), 0);
    }
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + (folder / "Media" / "Media-media.ksa").string() + "' >/dev/null").c_str()), 0);
    }
    const fs::path movie = folder / "Media.swf";
    auto [published, publishErrors] = RunKestoPro(folder, "--publish '" + copy.string() + "' '" + movie.string() + "'");
    EXPECT_EQ(published, 0) << publishErrors;
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        // Prints the last tag's name, the number of DefineVideoStream tags and whether a
        // VideoFrame tag exists, so one video with frames gives "tags ShowFrame 1 True". The
        // Python text sits in double quotes for the shell because its own strings use single ones.
        const std::string read = "/usr/bin/python3 -c \"import yaswfp.swfparser as p, sys\n"
                                 "s = p.parsefile(sys.argv[1])\n"
                                 "names = [getattr(t, 'name', '') for t in s.tags]\n"
                                 "print('tags', names[-1], names.count('DefineVideoStream'), names.count('VideoFrame') > 0)\n"
                                 "\" '" + movie.string() + "' > '" + (folder / "read.txt").string() + "'";
        EXPECT_EQ(std::system(read.c_str()), 0);
        const std::string summary = ReadWhole(folder / "read.txt");
        // The reader stops at the End tag; the last tag before it shows the frame.
        EXPECT_NE(summary.find("tags ShowFrame 1 True\n"), std::string::npos) << summary;
    }

    // A sound item is no video item: the message, exit 1, nothing saved.
    std::ofstream(folder / "wrong.jsks")
        << "var d = ks.getDocumentDOM(), tl = d.getTimeline(), sound = null, video = null;\n"
           "d.library.items.forEach(function (i) { if (i.itemType == 'sound') sound = i; });\n"
           "tl.layers.forEach(function (l) { l.frames[0].elements.forEach(function (e) { if (e instanceof Video) video = e; }); });\n"
           "video.libraryItem = sound;\n"
           "d.saveAsCopy('file://" << (folder / "Wrong.ksa").string() << "');\n";
    // The assignment to libraryItem throws before the script reaches saveAsCopy, so the missing
    // Wrong.ksa shows that the script stopped there.
    auto [refused, refusedErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load Media/Media.xks wrong.jsks");
    EXPECT_EQ(refused, 1) << refusedErrors;
    EXPECT_NE(refusedErrors.find("Value should be a VideoItem object."), std::string::npos) << refusedErrors;
    EXPECT_FALSE(fs::exists(folder / "Wrong.ksa"));
}

// With the one-line template, the class Document must come out as exactly "class Document extends
// KestoProHostObject"; for Timeline and Kesto only the existence of a file is checked.
TEST_F(PeripheryRoad, WrappersAreGeneratedFromTheTemplate)
{
    std::ofstream(folder / "wrapper.tpl") << "class {{CLASSNAME}} extends {{SUPERCLASS}}\n";
    fs::create_directories(folder / "as");
    // The target folder is passed with a slash at its end and the template as the second argument.
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the run.
    std::ofstream(folder / "wrap.jsks") << "ks.generateKSNOLVWrapper('" << (folder / "as").string() << "/', '"
                                        << (folder / "wrapper.tpl").string() << "');\n";
    auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load wrap.jsks");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(ReadWhole(folder / "as" / "Document.as"), "class Document extends KestoProHostObject\n");
    EXPECT_TRUE(fs::exists(folder / "as" / "Timeline.as"));
    EXPECT_TRUE(fs::exists(folder / "as" / "Kesto.as"));
}

// The same encrypted file runs twice, and the settings written in between are the only thing the
// test changes, so the different outcome comes from the key.
TEST_F(PeripheryRoad, EncryptedScriptsRunUnderTheKeyOfTheSettingsOnly)
{
    {
        // The inner block closes the stream, and so flushes it, before the program opens the file.
        // Binary mode keeps the encrypted bytes unchanged.
        std::ofstream out(folder / "hello.jsks", std::ios::binary);
        out << encryptiontest::EncryptScript("ks.trace(\"sum \" + (1 + 1))\n");
    }
    auto [refused, refusedErrors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load hello.jsks");
    EXPECT_EQ(refused, 1) << refusedErrors;
    EXPECT_NE(refusedErrors.find("An error occurred opening file"), std::string::npos) << refusedErrors;
    // The script's text holds "(1 + 1)", so "sum 2" can only appear if the script was really
    // evaluated, not if its text was merely printed.
    EXPECT_EQ(refusedErrors.find("sum 2"), std::string::npos) << refusedErrors;

    // The runs have their home inside the test folder, so the user's own preferences are neither
    // read nor changed here.
    const fs::path prefs = folder / "home" / ".config" / "KestoPro" / "Preferences";
    fs::create_directories(prefs);
    revozodod::proplist::PropList settings;
    settings.SetValue("ExtensionScriptKey", "133457799BBCDFF1");
    // This has to be on disk before the next run, which is a new process and reads the settings
    // afresh.
    revozodod::proplist::SavePropList((prefs / "Settings.xml").u16string(), settings);
    auto [code, errors] = RunKestoPro(folder, "-AlwaysRunJSKS --quit-after-load hello.jsks");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("sum 2\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Running the decrypted script"), std::string::npos) << errors;
}
#endif

}  // namespace peripheryroad
