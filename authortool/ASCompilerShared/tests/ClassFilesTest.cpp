// Class object files and the class package manager on disk: the object
// file layout and its reader, when an object file is used, rebuilt or
// deleted, the name trees, wildcard imports, cycles, failed classes and
// the class walk.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsObjectFile.h"
#include "ASCompilerShared/AsPackageManager.h"
#include "ASCompilerShared/AscArchive.h"
#include "AsParseTestSupport.h"
#include "AscTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A class compile that keeps its reports.
class ClassCompiler : public ActionScriptCompiler {
public:
    ClassCompiler(int player, AsActionsContainerInfo* info, ACTIONTYPE type, unsigned long flags)
        : ActionScriptCompiler(player, info, type, flags, 2)
    {
    }
    void ReportError(AsError* error) override { reports.push_back(*error); }
    std::vector<AsError> reports;
};

// A class path in a scratch folder: roots r1 and r2, the object folder aso.
class DiskPackages : public AsPackageManager {
public:
    int GetCurrentPlayerVersion() override { return player; }
    int GetCurrentASVersion() override { return 2; }
    ActionScriptCompiler* GetNewActionScriptCompiler(int flags, AsActionsContainerInfo* info, ACTIONTYPE type, bool,
                                                     bool) override
    {
        ++compiles;
        return new ClassCompiler(player, info, type, static_cast<unsigned long>(flags));
    }
    AsPackageManager* GetNewAsPackageManager() override { return nullptr; }
    bool DumpErrors(ActionScriptCompiler* compiler, const CString& location) override
    {
        auto* host = static_cast<ClassCompiler*>(compiler);
        bool errors = false;
        for (const AsError& report : host->reports) {
            dumped.push_back((location + CString(report.GetMessage() ? report.GetMessage() : u"")).ToUtf8() +
                             " @" + std::to_string(report.GetLine()));
            errors = errors || !report.IsWarning();
        }
        return errors;
    }
    int GetDebuggerBitmap() override { return 1; }
    void OutputStatus(const CString&) override {}

    int player = 8;
    int compiles = 0;
    std::vector<std::string> dumped;
};

class ClassFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = asctest::Scratch() / (std::string("classfiles_") + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "r1");
        fs::create_directories(folder / "r2");
    }
    void TearDown() override { fs::remove_all(folder); }

    // A manager over the two roots, its cache built.
    std::unique_ptr<DiskPackages> Manager(bool cache = true)
    {
        auto manager = std::make_unique<DiskPackages>();
        manager->RegisterPackagesPath(Path(folder / "r1"));
        manager->RegisterPackagesPath(Path(folder / "r2"));
        manager->SetObjectFolder(Path(folder / "aso"));
        if (cache)
            manager->CacheClassFiles();
        return manager;
    }
    static CString Path(const fs::path& path) { return CString::FromUtf8(path.string()); }
    void Write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((folder / relative).parent_path());
        std::ofstream(folder / relative, std::ios::binary) << text;
    }
    // Sets a file's time `seconds` from now.
    void Touch(const std::string& relative, int seconds)
    {
        fs::last_write_time(folder / relative, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
    }
    // The built-in declarations and intrinsic classes of the in-memory
    // class path, as files of the first root: with them types are checked.
    void WriteBuiltIns()
    {
        asctest::MemoryPackages memory;
        Write("r1/toplevel.as", memory.topLevel.ToUtf8());
        for (const auto& [name, text] : memory.sources)
            Write("r1/" + asctest::MemoryPackages::PathOf(name).ToUtf8(), text.ToUtf8());
    }
    AsPackage* Load(DiskPackages& manager, const char16_t* name, int& status)
    {
        manager.ClearGlobalCompileMaps();
        status = 1;
        return manager.GetAsPackage(CString(name), status, true);
    }

    fs::path folder;
};

const char* const kGreeter = "class com.kp.Greeter {\n  var who;\n  function Greeter() { who = 1; }\n"
                             "  function greet() { return who; }\n}\n";

TEST(ClassObjectFiles, TheRelativeSourcePathIsFoundIgnoringCase)
{
    struct Case {
        const char16_t* source;
        const char16_t* root;
        bool found;
        const char* relative;
    };
    const Case cases[] = {
        {u"/Users/x/Classes/com/a/B.as", u"/users/x/classes/", true, "com/a/B.as"},
        {u"/elsewhere/com/a/B.as", u"/users/x/classes/", false, "unchanged"},
        {u"/r/", u"/R/", true, "/r/"},  // nothing after the root: the whole path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.source).ToUtf8());
        CString relative(u"unchanged");
        EXPECT_EQ(GetRelativePackagePath(CString(c.source), CString(c.root), relative), c.found);
        EXPECT_EQ(relative.ToUtf8(), c.relative);
    }
}

// An object file of version 2, written field by field as an older writer
// did: no component flag, included files, imported names or debug scripts.
TEST(ClassObjectFiles, AVersionTwoFileReadsWithTheLaterFieldsAbsent)
{
    ReportingContext compile;
    compile.SetCurrentFileName(CString(u"/r/a/B.as"));
    AsNode* root = nullptr;
    compile.ParseString(kActionClassFile, u"class a.B { var x; function f() { return 1; } }", 1 | kAsParseArchive,
                        &root, 7, 2);
    ASSERT_NE(root, nullptr);
    auto* list = dynamic_cast<AsList*>(root);
    ASSERT_NE(list, nullptr);
    auto* classNode = dynamic_cast<AsPackageNode*>(list->GetElement(0));
    ASSERT_NE(classNode, nullptr);
    AsSymbolTable* table = compile.GetSymbolTable();
    const int id = classNode->GetTypeId();
    classNode->StoreTypeNamesAS(table->GetTypeTable());
    if (AsScope* scope = table->GetClassScopeMap()->LookupClassScope(id))
        scope->StoreTypeNamesAS(table->GetTypeTable());

    AscArchive store(AscArchive::store);
    store.Output().PutWord(2);
    store << CString(u"a/B.as") << CString(u"/r/a/B.as");
    store.Output().PutByte(7);
    store.Output().PutByte(2);
    store.Output().PutDWord(0);  // intrinsic
    table->Serialize(store, id);
    store.Output().PutDWord(static_cast<unsigned>(classNode->GetType()));
    classNode->Serialize(store);
    store.Output().PutDWord(1234);  // module id
    root->Release();

    AscArchive load(AscArchive::load);
    load.Input().Assign(store.Output().GetBuffer(), store.Output().GetLength());
    AsObjectFileHeader header;
    ASSERT_TRUE(ReadObjectFileHeader(load, header));
    EXPECT_EQ(header.version, 2);
    EXPECT_EQ(header.relativeSourcePath.ToUtf8(), "a/B.as");
    EXPECT_EQ(header.playerVersion, 7);
    EXPECT_FALSE(header.componentSource);
    EXPECT_TRUE(header.includedFiles.empty());
    AsObjectFileBody body;
    ASSERT_TRUE(ReadObjectFileBody(load, header, body));
    EXPECT_EQ(body.classNode->GetClassName().ToUtf8(), "a.B");
    EXPECT_EQ(body.moduleId, 1234);
    EXPECT_TRUE(body.scripts.empty());
    EXPECT_EQ(load.Input().Remaining(), 0);

    // Cut anywhere, the same bytes are no object file, and nothing is kept.
    for (int cut = 0; cut < store.Output().GetLength(); cut += 7) {
        AscArchive part(AscArchive::load);
        part.Input().Assign(store.Output().GetBuffer(), cut);
        AsObjectFileHeader h;
        AsObjectFileBody b;
        EXPECT_FALSE(ReadObjectFileHeader(part, h) && ReadObjectFileBody(part, h, b)) << cut;
        EXPECT_EQ(b.classNode, nullptr);
    }
}

TEST(ClassObjectFiles, ANewerVersionOrAnImpossibleCountIsNoObjectFile)
{
    AscArchive newer(AscArchive::store);
    newer.Output().PutWord(7);
    AscArchive load(AscArchive::load);
    load.Input().Assign(newer.Output().GetBuffer(), newer.Output().GetLength());
    AsObjectFileHeader header;
    EXPECT_FALSE(ReadObjectFileHeader(load, header));

    AscArchive counted(AscArchive::store);
    counted.Output().PutWord(6);
    counted << CString(u"A.as") << CString(u"/r/A.as");
    counted.Output().PutByte(8);
    counted.Output().PutByte(2);
    counted.Output().PutDWord(0);
    counted.Output().PutDWord(0);
    counted.Output().PutDWord(0x7FFFFFFF);  // included files
    AscArchive loadCounted(AscArchive::load);
    loadCounted.Input().Assign(counted.Output().GetBuffer(), counted.Output().GetLength());
    EXPECT_FALSE(ReadObjectFileHeader(loadCounted, header));
}

TEST_F(ClassFilesTest, ACompiledClassIsWrittenInTheVersionSixLayoutAndReused)
{
    Write("r1/com/kp/Greeter.as", kGreeter);
    auto manager = Manager();
    int status = 1;
    AsPackage* package = Load(*manager, u"com.kp.Greeter", status);
    ASSERT_NE(package, nullptr) << ::testing::PrintToString(manager->dumped);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(manager->compiles, 1);
    EXPECT_EQ(package->GetRelativeSourcePath().ToUtf8(), "com/kp/Greeter.as");
    const fs::path object = folder / "aso" / "com" / "kp" / "com.kp.Greeter.aso";
    ASSERT_TRUE(fs::exists(object));
    const std::string bytes = asctest::ReadFile(object);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 6);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_FALSE(package->GetDebugScripts().empty()) << "the class source is a debug script";

    // A new manager with the source unchanged reads the file again.
    auto second = Manager();
    EXPECT_NE(Load(*second, u"com.kp.Greeter", status), nullptr);
    EXPECT_EQ(second->compiles, 0);
    EXPECT_EQ(asctest::ReadFile(object), bytes);

    // A source of the very second of its object file is in sync.
    fs::last_write_time(folder / "r1/com/kp/Greeter.as", fs::last_write_time(object));
    auto equal = Manager();
    EXPECT_NE(Load(*equal, u"com.kp.Greeter", status), nullptr);
    EXPECT_EQ(equal->compiles, 0);

    // A touched source rebuilds it.
    Touch("r1/com/kp/Greeter.as", 5);
    auto third = Manager();
    EXPECT_NE(Load(*third, u"com.kp.Greeter", status), nullptr);
    EXPECT_EQ(third->compiles, 1);
}

TEST_F(ClassFilesTest, TheSourcePathAndThePlayerDecideWhetherTheFileIsUsed)
{
    Write("r2/com/kp/Greeter.as", kGreeter);
    int status = 1;
    ASSERT_NE(Load(*Manager(), u"com.kp.Greeter", status), nullptr);
    Touch("r2/com/kp/Greeter.as", -5);

    struct Step {
        const char* what;
        int player;
        bool moveToFirstRoot;
        int compiles;
    };
    const Step steps[] = {
        {"unchanged", 8, false, 0},
        {"another player", 9, false, 1},
        {"the source moved to the first root", 9, true, 1},
        {"unchanged again", 9, false, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.moveToFirstRoot) {
            Write("r1/com/kp/Greeter.as", kGreeter);
            Touch("r1/com/kp/Greeter.as", -5);
        }
        auto manager = Manager();
        manager->player = step.player;
        EXPECT_NE(Load(*manager, u"com.kp.Greeter", status), nullptr);
        EXPECT_EQ(manager->compiles, step.compiles);
    }
}

TEST_F(ClassFilesTest, AnIntrinsicClassIsKeptForAnyPlayer)
{
    Write("r1/Thing.as", "intrinsic class Thing { var size:Number; }\n");
    Write("r1/Number.as", "intrinsic class Number { }\n");
    int status = 1;
    ASSERT_NE(Load(*Manager(), u"Thing", status), nullptr);
    Touch("r1/Thing.as", -5);
    auto manager = Manager();
    manager->player = 6;
    EXPECT_NE(Load(*manager, u"Thing", status), nullptr);
    EXPECT_EQ(manager->compiles, 0);
}

TEST_F(ClassFilesTest, AFileOfAnotherLetterCaseIsDeletedAndADamagedOneRebuilt)
{
    Write("r1/com/kp/Greeter.as", kGreeter);
    Write("aso/com/kp/COM.KP.Greeter.aso", "foreign");
    auto manager = Manager();
    int status = 1;
    EXPECT_NE(Load(*manager, u"com.kp.Greeter", status), nullptr);
    const fs::path folderOfClass = folder / "aso" / "com" / "kp";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folderOfClass))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"com.kp.Greeter.aso"});

    // A damaged object file with a good header is rebuilt, not refused.
    const fs::path object = folderOfClass / "com.kp.Greeter.aso";
    std::string bytes = asctest::ReadFile(object);
    bytes.resize(bytes.size() - 10);
    std::ofstream(object, std::ios::binary) << bytes;
    Touch("r1/com/kp/Greeter.as", -60);
    auto again = Manager();
    EXPECT_NE(Load(*again, u"com.kp.Greeter", status), nullptr);
    EXPECT_EQ(again->compiles, 1);
}

TEST_F(ClassFilesTest, AFailedClassAnswersThreeWithoutBeingCompiledAgain)
{
    Write("r1/Broken.as", "class Broken {\n  function f() {\n    x = ;\n  }\n}\n");
    auto manager = Manager();
    int status = 1;
    EXPECT_EQ(Load(*manager, u"Broken", status), nullptr);
    EXPECT_EQ(status, 3);
    // The error, with its file and line, among the reports (a warning about
    // the missing built-in declarations comes too).
    const std::string source = (folder / "r1" / "Broken.as").string();
    bool located = false;
    for (const std::string& line : manager->dumped)
        located = located || (line.rfind(source + ": ", 0) == 0 && line.find(" @3") != std::string::npos);
    EXPECT_TRUE(located) << ::testing::PrintToString(manager->dumped);
    EXPECT_EQ(Load(*manager, u"Broken", status), nullptr);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(manager->compiles, 1);
}

TEST_F(ClassFilesTest, AClassAskedForWhileItCompilesIsCircular)
{
    Write("r1/Loop.as", "class Loop { var next:Loop; function f() { var l:Loop = new Loop(); } }\n");
    auto manager = Manager();
    EXPECT_EQ(manager->CompileASFile(Path(folder / "r1" / "Loop.as"), Path(folder / "aso" / "Loop.aso"),
                                     CString(u"Loop"), 0, 1),
              0);
    // From inside: a package manager whose source is being compiled.
    struct Inside : DiskPackages {
        ActionScriptCompiler* GetNewActionScriptCompiler(int flags, AsActionsContainerInfo* info, ACTIONTYPE type,
                                                         bool a, bool b) override
        {
            int status = 1;
            nested = GetAsPackage(CString(u"Loop"), status, true);
            nestedStatus = status;
            return DiskPackages::GetNewActionScriptCompiler(flags, info, type, a, b);
        }
        AsPackage* nested = nullptr;
        int nestedStatus = -1;
    };
    Inside inside;
    inside.RegisterPackagesPath(Path(folder / "r1"));
    inside.SetObjectFolder(Path(folder / "aso2"));
    inside.ClearGlobalCompileMaps();
    inside.CompileASFile(Path(folder / "r1" / "Loop.as"), Path(folder / "aso2" / "Loop.aso"), CString(u"Loop"), 0, 1);
    EXPECT_EQ(inside.nested, nullptr);
    EXPECT_EQ(inside.nestedStatus, 2);
}

TEST_F(ClassFilesTest, AWildcardConflictKeepsTheFirstClass)
{
    Write("r1/a/b/X.as", "class a.b.X { }\n");
    Write("r1/a/b/sub/Y.as", "class a.b.sub.Y { }\n");
    Write("r1/a/b/Z.AS", "");
    Write("r2/c/d/X.as", "class c.d.X { }\n");
    auto manager = Manager();
    WildcardMap wildcards;
    bool bad = false;
    EXPECT_EQ(manager->ImportPackage(CString(u"a.b.*"), wildcards, bad), 4);
    EXPECT_EQ(wildcards.GetCount(), 1) << "only X.as directly in the folder";
    EXPECT_EQ(manager->ImportPackage(CString(u"c.d.*"), wildcards, bad), 4);
    ASSERT_TRUE(wildcards.HasConflicts());
    EXPECT_EQ(wildcards.GetConflicts()[0].first.ToUtf8(), "X");
    EXPECT_EQ(wildcards.GetConflicts()[0].second.ToUtf8(), "c.d.X");
    CString kept;
    ASSERT_TRUE(wildcards.Lookup(CString(u"X"), kept));
    EXPECT_EQ(kept.ToUtf8(), "a.b.X");

    EXPECT_EQ(manager->ImportPackage(CString(u"a.*.X"), wildcards, bad), 1);
    EXPECT_TRUE(bad);
    bad = false;
    EXPECT_EQ(manager->ImportPackage(CString(u"no.Such"), wildcards, bad), 1);
    EXPECT_FALSE(bad);
    manager->ClearGlobalCompileMaps();
    EXPECT_EQ(manager->ImportPackage(CString(u"a.b.X"), wildcards, bad), 0);
}

TEST(ClassPackageNames, TheTreesTellClassesFromPackageLevels)
{
    DiskPackages manager;
    CString path;
    EXPECT_TRUE(manager.RegisterPackageName(CString(u"a.b"), path, false));
    EXPECT_FALSE(manager.RegisterPackageName(CString(u"a.b.C"), path, false));
    EXPECT_EQ(path.ToUtf8(), "a.b") << "a class covers the name";
    EXPECT_TRUE(manager.RegisterPackageName(CString(u"x.y.Z"), path, false));
    EXPECT_FALSE(manager.RegisterPackageName(CString(u"x"), path, false));
    EXPECT_TRUE(path.IsEmpty()) << "a package level";
    EXPECT_TRUE(manager.LookupPackageName(CString(u"x.y.Z.w"), path, false));
    EXPECT_EQ(path.ToUtf8(), "x.y.Z");
    EXPECT_FALSE(manager.LookupPackageName(CString(u"X.y.Z"), path, false)) << "letter case counts";

    EXPECT_TRUE(manager.RegisterPackageName(CString(u"Math"), path, true));
    EXPECT_FALSE(manager.LookupPackageName(CString(u"Math"), path, false));
    EXPECT_TRUE(manager.LookupPackageName(CString(u"Math"), path, true));
    manager.RemovePackageName(CString(u"a.b"));
    EXPECT_FALSE(manager.LookupPackageName(CString(u"a.b"), path, false));
    EXPECT_TRUE(manager.LookupPackageName(CString(u"x.y.Z"), path, false));
}

TEST(ClassPackageNames, RootsAndObjectPaths)
{
    DiskPackages manager;
    manager.RegisterPackagesPath(CString(u"/x/src/a/b"));
    manager.RegisterPackagesPath(CString(u"/X/SRC/A/B/"));
    ASSERT_EQ(manager.GetPackagesPaths().size(), 1u) << "equal ignoring case";
    manager.AddClassRootAsPackagePath(CString(u"a.b.C"));
    ASSERT_EQ(manager.GetPackagesPaths().size(), 2u);
    EXPECT_EQ(manager.GetPackagesPaths()[1].ToUtf8(), "/x/src/");

    CString out;
    AsPackageName(CString(u"a.b.C")).GetASOPathAtLevel(1, out, true, u"/");
    EXPECT_EQ(out.ToUtf8(), "a/b/a.b.C");
    AsPackageName(CString(u"a.b.C")).GetASOPathAtLevel(1, out, false, u"/");
    EXPECT_EQ(out.ToUtf8(), "a/b/");
    AsPackageName(CString(u"C")).GetASOPathAtLevel(1, out, true, u"/");
    EXPECT_EQ(out.ToUtf8(), "C");
}

TEST_F(ClassFilesTest, ARuntimeCycleNamesItsClassesInOrder)
{
    WriteBuiltIns();
    Write("r1/B.as", "class B { var a:A = new A(); }\n");
    Write("r1/A.as", "class A { var b:B = new B(); }\n");
    auto manager = Manager();
    int status = 1;
    manager->ClearGlobalCompileMaps();
    ASSERT_NE(manager->GetAsPackage(CString(u"A"), status, true), nullptr) << ::testing::PrintToString(manager->dumped);
    std::map<CString, int> dependencies;
    std::map<CString, int> toTypecheck;
    manager->RegisterDependencies(dependencies, toTypecheck);
    CString text;
    manager->CheckRuntimeDependencies(text);
    EXPECT_EQ(text.ToUtf8(), "A\nB");
}

TEST_F(ClassFilesTest, TheClassWalkGivesUpAtTheTwoHundredFiftiethForeignFile)
{
    for (int i = 0; i < 249; ++i)
        Write("r1/f" + std::to_string(i) + ".dat", "");
    Write("r1/ok.swf", "");
    Write("r1/ok.png", "");
    Write("r1/aso", "");
    Write("r1/p/Q.as", "");
    auto manager = Manager();
    EXPECT_TRUE(manager->IsClassCacheValid());
    EXPECT_TRUE(manager->ClassCacheHolds(CString(u"p.Q")));
    Write("r1/LOUD.SWF", "");
    manager.reset();
    auto full = Manager();
    EXPECT_FALSE(full->IsClassCacheValid()) << ".SWF is a foreign file";
}

TEST_F(ClassFilesTest, AFolderLinkBackUpIsWalkedOnce)
{
    Write("r1/p/Q.as", "");
    fs::create_directory_symlink(folder / "r1", folder / "r1" / "p" / "loop");
    auto manager = Manager();
    EXPECT_TRUE(manager->IsClassCacheValid());
    EXPECT_TRUE(manager->ClassCacheHolds(CString(u"p.Q")));
}

TEST_F(ClassFilesTest, FileTestsAreCaseExactAndFolderTestsIgnoreTheSlash)
{
    Write("r1/A.as", "");
    EXPECT_TRUE(AsPackageManager::FileExistsNoCache(Path(folder / "r1" / "A.as"), true));
    EXPECT_FALSE(AsPackageManager::FileExistsNoCache(Path(folder / "r1" / "a.as"), true));
    EXPECT_EQ(AsPackageManager::CheckDirectory(Path(folder / "r1")),
              AsPackageManager::CheckDirectory(Path(folder / "r1") + u"/"));
    EXPECT_TRUE(AsPackageManager::CheckDirectory(Path(folder / "r1")));
    EXPECT_EQ(AsPackageManager::GetModTime(Path(folder / "none")), 0);
}

TEST_F(ClassFilesTest, DeletionsStayInsideTheObjectFolder)
{
    Write("outside/x.aso", "keep");
    auto manager = Manager();
    manager->CleanClassASO(CString(u"..x"));
    manager->CleanClassASO(CString(u"../outside/x"));
    EXPECT_TRUE(fs::exists(folder / "outside" / "x.aso"));
}

} // namespace
