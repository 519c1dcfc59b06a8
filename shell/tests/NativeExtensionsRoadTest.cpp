// Native extensions, the script debugger and video export through the
// program itself: a library in the user configuration's "External
// Libraries" serves scripts (its functions and the class it registers), a
// failing call ends the run with the library's text, with a "JSDebugger"
// folder debug_dumpObj writes to the trace, and exportVideo of a copy of
// the Tween example writes a movie that an independent reader reads.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace nativeextensionsroad {

namespace fs = std::filesystem;

#if defined(KESTO_PROGRAM) && defined(KESTO_TEST_EXTENSION)

class NativeExtensionsRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("kesto-extensionsroad-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Runs the script text at launch (after the document, when one is given).
    std::pair<int, std::string> RunScript(const std::string& name, const std::string& text,
                                          const std::string& document = {})
    {
        std::ofstream(folder / name) << text;
        const std::string arguments =
            "-AlwaysRunJSKS --quit-after-load " + (document.empty() ? "" : "'" + document + "' ") + "'" + name + "'";
        return programrun::Run(folder, KESTO_PROGRAM, arguments);
    }
    // The user configuration folder the runs made.
    fs::path UserConfiguration() const
    {
        const fs::path root = folder / "home" / ".config" / "KestoPro";
        std::error_code ec;
        for (const fs::directory_entry& locale : fs::directory_iterator(root, ec))
            if (fs::is_directory(locale.path() / "Configuration"))
                return locale.path() / "Configuration";
        return {};
    }
    fs::path folder;
};

TEST_F(NativeExtensionsRoad, ALibraryServesScriptsAndTheDebuggerDumpsObjects)
{
    auto [first, firstErrors] = RunScript("first.jsks", "ks.trace('first ' + typeof My);");
    ASSERT_EQ(first, 0) << firstErrors;
    EXPECT_NE(firstErrors.find("first undefined\n"), std::string::npos) << firstErrors;
    const fs::path configuration = UserConfiguration();
    ASSERT_FALSE(configuration.empty());
    fs::create_directories(configuration / "External Libraries");
    fs::copy_file(KESTO_TEST_EXTENSION, configuration / "External Libraries" / "My-Ext.so");

    auto [added, addErrors] = RunScript(
        "add.jsks", "ks.trace(My.add(2, 3)); var b = new Box(); b.value = 2.5; ks.trace('box ' + b.value);");
    EXPECT_EQ(added, 0) << addErrors;
    EXPECT_NE(addErrors.find("5\nbox 3\n"), std::string::npos) << addErrors;

    auto [failed, failErrors] = RunScript("fail.jsks", "My.add(); ks.trace('not reached');");
    EXPECT_EQ(failed, 1) << failErrors;
    EXPECT_NE(failErrors.find("My.add needs two numbers (100% of them)."), std::string::npos) << failErrors;
    EXPECT_EQ(failErrors.find("not reached"), std::string::npos) << failErrors;

    fs::create_directories(configuration / "JSDebugger");
    std::ofstream(configuration / "JSDebugger" / "JSDebuggerDialog.xml") << "<dialog/>";
    auto [dumped, dumpErrors] = RunScript("dump.jsks", "debug_dumpObj({a: -3});");
    EXPECT_EQ(dumped, 0) << dumpErrors;
    EXPECT_NE(dumpErrors.find("debug_dumpObj:\n   a: -3\n"), std::string::npos) << dumpErrors;
}

TEST_F(NativeExtensionsRoad, ExportVideoOfATweenCopyWritesAMovie)
{
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", folder / "Tween", fs::copy_options::recursive);
    const fs::path movie = folder / "Tween.mov";
    auto [code, errors] = RunScript("video.jsks",
                                    "ks.getDocumentDOM().exportVideo('file://" + movie.string() +
                                        "', false); ks.trace('exported');",
                                    "Tween/Tween.xks");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("exported\n"), std::string::npos) << errors;
    ASSERT_TRUE(fs::exists(movie)) << errors;
    const std::string probe = "ffprobe -v error -show_entries stream=codec_name,codec_type,width,height -of csv=p=0 '" +
                              movie.string() + "' > '" + (folder / "probe.txt").string() + "'";
    ASSERT_EQ(std::system(probe.c_str()), 0);
    EXPECT_EQ(programrun::ReadWhole(folder / "probe.txt"), "mpeg4,video,550,400\n");
}

#endif

} // namespace nativeextensionsroad
