// The application's class path: the folders it registers from the
// preferences and the player version, the object folder, and a class of
// the user's class folder compiled, reused and rebuilt, its errors reaching
// the compiler messages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ASCompiler/AuthASCompiler.h"
#include "ASCompiler/AuthPackageManager.h"
#include "ksacompiler/messaging/CompilerErrorData.h"
#include "Preferences/KSPreferences.h"
#include "ksacompiler/messaging/CompilerMessages.h"

namespace {

namespace fs = std::filesystem;
using kestoprocore::KSPreferences;

// The order is kept, so comparing the result also checks the order in which the folders were
// registered.
std::vector<std::string> Roots(const AsPackageManager& manager)
{
    std::vector<std::string> roots;
    for (const CString& root : manager.GetPackagesPaths())
        roots.push_back(root.ToUtf8());
    return roots;
}

class AuthPackageManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With 0 the class path is filled from the preferences, with 1 it stays empty. It is
        // written before any manager is built, because the constructor reads it, and it is reset
        // for each case since one of them changes it.
        KSPreferences::WriteProfileInt(u"ActionsInspector", u"Classpath State", 0);
        AuthPackageManager probe;
        user = probe.GetUserConfigFolder().ToUtf8();
        // With an empty folder name the path below would be the relative "Classes", and the
        // removal would hit the working directory.
        ASSERT_FALSE(user.empty());
        // This takes the object files under aso with it, so a case starts with nothing compiled.
        fs::remove_all(fs::path(user) / "Classes");
    }
    void TearDown() override { fs::remove_all(fs::path(user) / "Classes"); }
    // The classes the first run puts into the user's folder.
    void CopyShippedClasses()
    {
        // With the target folder present, the recursive copy puts the contents of the shipped
        // folder straight into it.
        fs::create_directories(fs::path(user) / "Classes");
        fs::copy(KESTO_SHIPPED_CLASSES, fs::path(user) / "Classes", fs::copy_options::recursive);
    }
    // The path is relative to the user's Classes folder and its parent folders are made as needed.
    // Binary mode writes the newlines unchanged.
    void Write(const std::string& relative, const std::string& text)
    {
        const fs::path path = fs::path(user) / "Classes" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string user;
};

TEST_F(AuthPackageManagerTest, TheUsersClassFolderComesAfterItsPlayerFolder)
{
    AuthPackageManager manager;
    EXPECT_EQ(manager.GetCurrentPlayerVersion(), 130);
    EXPECT_EQ(manager.GetCurrentASVersion(), 2);
    EXPECT_EQ(Roots(manager), (std::vector<std::string>{user + "/Classes/QX8/", user + "/Classes/"}))
        << "\".\" is skipped";
    EXPECT_EQ(manager.GetObjectFolder().ToUtf8(), user + "/Classes/aso/");
    EXPECT_TRUE(manager.IsClassCacheValid());

    // From here on new managers start with no folders, which the table below relies on: its
    // managers hold just what the case adds.
    KSPreferences::WriteProfileInt(u"ActionsInspector", u"Classpath State", 1);
    AuthPackageManager none;
    EXPECT_TRUE(Roots(none).empty());
    EXPECT_TRUE(none.IsClassCacheValid()) << "the cache is built all the same";

    struct Case {
        int player;
        std::vector<std::string> roots;
    };
    // Player 9 brings its own folder and then that of 8, while 8 and 7 bring one each. The plain
    // Classes folder comes last, after the folders for the player.
    const Case cases[] = {
        {9, {user + "/Classes/QX9/", user + "/Classes/QX8/", user + "/Classes/"}},
        {8, {user + "/Classes/QX8/", user + "/Classes/"}},
        {7, {user + "/Classes/QX7/", user + "/Classes/"}},
    };
    for (const Case& c : cases) {
        AuthPackageManager empty;
        // The versions go first, since adding the paths uses the player version to choose the
        // extra folders.
        empty.SetVersions(c.player, 2);
        // The variable is replaced by the user's folder, ".." is dropped, and the final semicolon
        // adds no entry. A root gets a closing slash, and the folder elsewhere gets no player
        // folders.
        empty.AddPackagesPaths(u"$(UserConfig)/Classes;..;/elsewhere/Classes;");
        std::vector<std::string> expected = c.roots;
        expected.push_back("/elsewhere/Classes/");
        EXPECT_EQ(Roots(empty), expected) << c.player;
    }

    // A copy takes the class path and versions, and caches nothing.
    AuthPackageManager copy(manager);
    // The preference now says that no folders are registered, so the copy can have these only from
    // the manager it was made from.
    EXPECT_EQ(Roots(copy), Roots(manager));
    EXPECT_EQ(copy.GetObjectFolder(), manager.GetObjectFolder());
    EXPECT_FALSE(copy.IsClassCacheValid());
}

TEST_F(AuthPackageManagerTest, AClassOfTheUsersFolderIsCompiledReusedAndRebuilt)
{
    Write("com/kp/Greeter.as", "class com.kp.Greeter {\n  var who;\n  function greet() { return who; }\n}\n");
    // The object file repeats the package as folders below aso and also carries the full dotted
    // class name.
    const fs::path object = fs::path(user) / "Classes" / "aso" / "com" / "kp" / "com.kp.Greeter.aso";
    int status = 1;
    {
        AuthPackageManager manager;
        // The maps are cleared before each request, so that the answer depends on the files on
        // disk and not on what an earlier request left in memory.
        manager.ClearGlobalCompileMaps();
        ASSERT_NE(manager.GetAsPackage(CString(u"com.kp.Greeter"), status, true), nullptr);
    }
    ASSERT_TRUE(fs::exists(object));
    std::ifstream in(object, std::ios::binary);
    // The first byte of the object file is its format version.
    EXPECT_EQ(in.get(), 6) << "format version 6";
    in.close();
    const auto built = fs::last_write_time(object);
    // The object is set back 10 seconds and its source 20, so the source stays older and no
    // rebuild is due. The shift also makes a rebuild visible: it would stamp the file with the
    // present time, well apart from the aged one.
    fs::last_write_time(object, built - std::chrono::seconds(10));
    fs::last_write_time(fs::path(user) / "Classes/com/kp/Greeter.as", built - std::chrono::seconds(20));
    // Read back from the file rather than computed, as the file system may round the time it
    // stores.
    const auto aged = fs::last_write_time(object);
    {
        AuthPackageManager manager;
        manager.ClearGlobalCompileMaps();
        ASSERT_NE(manager.GetAsPackage(CString(u"com.kp.Greeter"), status, true), nullptr);
    }
    EXPECT_EQ(fs::last_write_time(object), aged) << "an unchanged source reuses its object file";
    // Five seconds newer than the object, which is what calls for a rebuild.
    fs::last_write_time(fs::path(user) / "Classes/com/kp/Greeter.as", aged + std::chrono::seconds(5));
    {
        AuthPackageManager manager;
        manager.ClearGlobalCompileMaps();
        ASSERT_NE(manager.GetAsPackage(CString(u"com.kp.Greeter"), status, true), nullptr);
    }
    EXPECT_NE(fs::last_write_time(object), aged) << "a touched source rebuilds it";
}

TEST_F(AuthPackageManagerTest, AClassErrorReachesTheCompilerMessagesWithFileAndLine)
{
    struct Heard : orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorMessage&> {
        Heard() { ListenTo(ksacompiler::messaging::GetCompilerErrorMessageBroadcaster()); }
        void ListenToMessage(const ksacompiler::messaging::CompilerErrorMessage& m) override
        {
            if (m.data.IsWarning())
                return;
            locations.push_back(CString(m.data.GetErrorLocation()).ToUtf8());
            // A missing info is noted as -2, since -1 is the line an info starts with.
            lines.push_back(m.data.GetErrorInfo() ? m.data.GetErrorInfo()->line : -2);
        }
        std::vector<std::string> locations;
        std::vector<int> lines;
    } heard;
    // The built-in declarations come from these files, and SetUp has emptied the folder, so they
    // are copied before anything is compiled.
    CopyShippedClasses();
    Write("com/kp/Broken.as", "class com.kp.Broken {\n  function f() {\n    x = ;\n  }\n}\n");
    CAuthASCompiler compiler(nullptr, nullptr, nullptr, 8, nullptr, kActionFrame, 0, 2, true, nullptr);
    // Naming the class in the script is enough to have it compiled. Its errors are broadcast
    // during this call, without a call to DumpErrors.
    compiler.CompileScript(u"var b = new com.kp.Broken();", kEncodingUTF16, true);
    ASSERT_FALSE(heard.locations.empty());
    // The location is the full path of the class file followed by a colon and a space. The line is
    // counted in that file, where "x = ;" is the third, not in the script of one line.
    EXPECT_EQ(heard.locations[0], user + "/Classes/com/kp/Broken.as: ");
    EXPECT_EQ(heard.lines[0], 3);
}

// Every shipped class compiles without a report, against the shipped
// built-in declarations.
TEST_F(AuthPackageManagerTest, TheShippedClassesCompileCleanly)
{
    struct Heard : orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorMessage&> {
        Heard() { ListenTo(ksacompiler::messaging::GetCompilerErrorMessageBroadcaster()); }
        void ListenToMessage(const ksacompiler::messaging::CompilerErrorMessage& m) override
        {
            // Warnings are kept too, so a class that only warns also fails the case.
            texts.push_back(CString(m.data.GetErrorLocation()).ToUtf8() + CString(m.data.GetErrorDescription()).ToUtf8());
        }
        std::vector<std::string> texts;
    } heard;
    CopyShippedClasses();
    AuthPackageManager manager;
    int classes = 0;
    // The arguments class first, as its own class file: the top level's
    // functions ask for it while it compiles.
    std::vector<fs::path> files{fs::path(KESTO_SHIPPED_CLASSES) / "FunctionArguments.as"};
    // The listing order is not specified, so the class that must come first is put in by hand and
    // left out here to avoid compiling it twice. Subfolders are not entered.
    for (const auto& entry : fs::directory_iterator(KESTO_SHIPPED_CLASSES))
        if (entry.path().filename() != files[0].filename())
            files.push_back(entry.path());
    ASSERT_TRUE(fs::exists(files[0]));
    for (const fs::path& path : files) {
        const fs::directory_entry entry(path);
        const std::string name = entry.path().stem().string();
        // Other file types are passed over, and so is toplevel, which is not asked for by name.
        if (entry.path().extension() != ".as" || name == "toplevel")
            continue;
        ++classes;
        // Each class is compiled afresh instead of being found among those that an earlier one
        // pulled in.
        manager.ClearGlobalCompileMaps();
        // Starts at 1, so the 0 expected below must have been written by the call.
        int status = 1;
        EXPECT_NE(manager.GetAsPackage(CString::FromUtf8(name), status, true), nullptr) << name;
        EXPECT_EQ(status, 0) << name;
    }
    // Guards against a folder with few or no classes, for which the loop would pass without
    // checking much.
    EXPECT_GT(classes, 10);
    EXPECT_TRUE(heard.texts.empty()) << ::testing::PrintToString(heard.texts);

    // A frame script sees them: a typed mistake is caught.
    CAuthASCompiler compiler(nullptr, nullptr, nullptr, 8, nullptr, kActionFrame, 0, 2, true, nullptr);
    compiler.CompileScript(u"var s:String = \"a\";\nvar n:Number = s.length;\nvar m:Number = s;\n"
                           u"function f() { var c:Number = arguments.length; var g:Function = arguments.callee; "
                           u"var w:String = arguments.length; }\n",
                           kEncodingUTF16, true);
    EXPECT_TRUE(compiler.ErrorsExist()) << "a String is no Number";
    ASSERT_EQ(compiler.GetReportCount(), 2) << "the arguments' length is a Number";
    EXPECT_EQ(compiler.GetReport(0).GetLine(), 3);
    EXPECT_EQ(compiler.GetReport(1).GetLine(), 4);
}

} // namespace
