// Native extension libraries: where they are found and what they are
// called, which one of a name loads, refusals of files leading out of
// their folder, the callback table's conversions and errors through a test
// library, and the library's end while the engine still runs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "JavaScript/Interp/ExtensionAPI.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSExtensionFiles.h"
#include "JavaScript/Interp/JSExtensions.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/HarrowbyIdler.h"

namespace jstest {
namespace extensiontest {

namespace fs = std::filesystem;

constexpr const char* kFolderKey = "$$$/private/IDS_EXTERNAL_LIBRARIES_DIR=External Libraries";

TEST(ExtensionName, IsTheLeadingRunOfLettersDigitsAndUnderscores)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"My Tools.so", u"My"}, {u"3D.so", u"3D"},   {u"-x.so", u""},      {u"Foo-old.so", u"Foo"},
        {u"a_b.c.so", u"a_b"},   {u"Plain.so", u"Plain"}, {u".so", u""},   {u"Ünï.so", u""}};
    for (const auto& [file, name] : cases)
        EXPECT_EQ(jsextensions::ExtensionName(file), name) << CString(file).ToUtf8();
}

TEST(ExtensionInteger, RoundsHalvesAwayFromZeroAndSaturates)
{
    const std::pair<double, std::int64_t> cases[] = {
        {2.5, 3}, {-2.5, -3}, {0.4, 0}, {-0.4, 0}, {7, 7}, {1e300, INT64_MAX}, {-1e300, INT64_MIN},
        {std::numeric_limits<double>::infinity(), INT64_MAX}, {-std::numeric_limits<double>::infinity(), INT64_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(jsextensions::RoundToInteger(value), expected) << value;
}

class ExtensionTest : public HostTest {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("kesto_extensions_" + std::to_string(::getpid()));
        fs::remove_all(root);
        ::setenv("KESTO_APP_DIR", (root / "app").c_str(), 1);
        ::setenv("KESTO_TEST_EXTENSION_LOG", (root / "terminate.log").c_str(), 1);
        fs::create_directories(root);
        appFolder = Folder(SketchUtilities::kAppConfig);
        userFolder = Folder(SketchUtilities::kUserConfig);
        // The libraries are in place before the host's first window finds
        // them.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (test == "TheFirstFolderOfAFileOrANameWinsAndLinksOutAreRefused") {
            Install(appFolder, "My-Ext.so");
            Install(userFolder, "My-Ext.so");  // hidden by the application's
            Install(userFolder, "My-Old.so");  // the name "My" is taken
            Install(userFolder, "-x.so");      // no name
            Install(root, "outside.so");
            fs::create_symlink(root / "outside.so", userFolder / "Out.so");
        } else if (test == "TheMessagingLibraryTurnsTheMessagingPumpOn") {
            Install(userFolder, "ksLindqvar.so");
        } else {
            Install(userFolder, "My-Ext.so");
        }
        CHarrowbyIdler::Get().Reset();
        HostTest::SetUp();
    }
    void TearDown() override
    {
        HostTest::TearDown();
        CHarrowbyIdler::Get().Reset();
        ::unsetenv("KESTO_APP_DIR");
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static fs::path Folder(SketchUtilities::ConfigPathType kind)
    {
        const fs::path folder(SketchUtilities::GetConfigurationPath(kFolderKey, true, kind).ToUtf8());
        fs::create_directories(folder);
        return folder;
    }
    static void Install(const fs::path& folder, const std::string& name)
    {
        fs::copy_file(KESTO_TEST_EXTENSION, folder / name, fs::copy_options::overwrite_existing);
    }
    fs::path root, appFolder, userFolder;
};

TEST_F(ExtensionTest, TheFirstFolderOfAFileOrANameWinsAndLinksOutAreRefused)
{
    EXPECT_EQ(Eval(u"typeof My.add + ' ' + My.name + ' ' + typeof Out + ' ' + typeof x"),
              CString(u"function My " + std::u16string(u"object undefined")));
    const std::vector<CString> loaded = jsextensions::LoadedLibraries();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(fs::path(loaded[0].ToUtf8()), appFolder / "My-Ext.so");
    const std::u16string& output = m_output.text_;
    EXPECT_NE(output.find(u"Native extension loaded: " + (appFolder / "My-Ext.so").u16string()), std::u16string::npos);
    EXPECT_NE(output.find(u"Native extension refused (it leads outside its folder): " + (userFolder / "Out.so").u16string()),
              std::u16string::npos);
    EXPECT_NE(output.find(u"Native extension skipped"), std::u16string::npos);
    EXPECT_EQ(output.find(u"My-Old.so"), std::u16string::npos);
    EXPECT_FALSE(CHarrowbyIdler::Get().IsPumpEnabled());
}

TEST_F(ExtensionTest, TheMessagingLibraryTurnsTheMessagingPumpOn)
{
    EXPECT_EQ(Eval(u"typeof ksLindqvar.add"), CString(u"function"));
    EXPECT_TRUE(CHarrowbyIdler::Get().IsPumpEnabled());
}

// Box is registered by the library's HV_RegisterClasses on the host's
// global and reaches the scripts' windows.
TEST_F(ExtensionTest, ClassesOfTheSetUpReachTheWindowsWithTheirPropertiesAndHooks)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"typeof Box + ',' + My.slots()", u"function,51"},
        {u"var b = new Box(), c = new Box(); b.value = 2.5; b.value + ',' + c.value + ',' + (b instanceof Box)",
         u"3,undefined,true"},
        {u"var b = new Box(); b.tiny = 1; b.tiny + ',' + Object.keys(Box.prototype).join('/')", u"9,value/tiny"},
        {u"Box.count = 5; Box.count + ',' + new Box().count", u"5,undefined"},
        // Many new objects and their stores, through the collections they cause.
        {u"var ok = true; for (var i = 0; i < 200000; ++i) { var n = new Box(); n.value = i; ok = ok && n.value === i; }"
         u" ok", u"true"},
        {u"var b = new Box(); b.keep = 1; b.x = 2; (delete b.keep) + ',' + b.keep + ',' + (delete b.x) + ',' + b.x",
         u"false,1,true,undefined"},
        {u"var b = new Box(); b.twice = 4; var first = b.twice; b.twice = 5; first + ',' + b.twice", u"8,5"},
        // Every read and write of a Hooked object's properties passes its hooks;
        // its class data is the one its methods find.
        {u"var h = new Hooked(); h.x = 3; h.y = 3; [h.answer, h.x, h.y, h.next() + h.next(), h instanceof Hooked,"
         u" 'answer' in h].join()", u"42,6,3,3,true,false"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(Eval(script), CString(expected)) << CString(script).ToUtf8();
    const CString refused = Eval(u"var b = new Box(); b.bad = 1; 'added'");
    EXPECT_NE(refused.Str().find(u":\nno bad\n"), std::u16string::npos) << refused.ToUtf8();
}

TEST_F(ExtensionTest, TheTableConvertsValuesAndReportsErrorsLiterally)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"My.add(2, 3)", u"5"},
        {u"My.round(2.5) + ',' + My.round(-2.5) + ',' + My.round(0.4) + ',' + My.round(-0.4)", u"3,-3,0,0"},
        {u"My.round(NaN) + ',' + My.round('12')", u"0,12"},
        {u"My.echo('h\\u00e9llo') + '|' + My.echo(12.5) + '|' + My.echo('a\\0b')", u"5:h\u00e9llo|4:12.5|1:a"},
        {u"var local = 41; My.run('local + 1')", u"42"},
        {u"My.length([1, 2, 3]) + ',' + My.length({length: 3})", u"3,-1"},
        {u"My.spec(96) + ',' + My.spec(104) + ',' + typeof Thing", u"0,1,function"},
        {u"My.makeClass(); var c = new Counter(), d = new Counter(); c.next(); c.next() + ',' + d.next() + ',' +"
         u" Counter.kind() + ',' + (c instanceof Counter)", u"2,1,counter,true"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(Eval(script), CString(expected)) << CString(script).ToUtf8();

    struct Failing {
        const char16_t* script;
        const char16_t* text;
    };
    for (const Failing& f : {Failing{u"My.add()", u"My.add needs two numbers (100% of them)."},
                             Failing{u"My.cut(3)", u"abc"}, Failing{u"My.cut(0)", u"abcdef"}}) {
        const CString result = Eval(f.script);
        EXPECT_NE(result.Str().find(u":\n" + std::u16string(f.text) + u"\n"), std::u16string::npos)
            << result.ToUtf8();
    }
}

TEST_F(ExtensionTest, LibrariesEndWhileTheEngineRuns)
{
    EXPECT_EQ(Eval(u"My.add(1, 1)"), CString(u"2"));
    EXPECT_FALSE(fs::exists(root / "terminate.log"));
    JSInterp::DestroyInstance();  // the last scope closes: the engine ends
    std::ifstream log(root / "terminate.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str(), "terminated alive\n");
    EXPECT_TRUE(jsextensions::LoadedLibraries().empty());
}

TEST(ExtensionFileMask, MatchesWithoutBacktracking)
{
    struct Case {
        const char16_t* name;
        const char16_t* mask;
        bool matches;
    };
    const Case cases[] = {{u"a.jsks", u"*.jsks", true}, {u"a.b.jsks", u"*.jsks", false}, {u"A.JSKS", u"*.jsks", true},
                          {u"abc", u"abc*", false},     {u"abcd", u"abc*", true},        {u"ab", u"a?", true},
                          {u"a", u"a?", false},         {u"xyz", u"x*", true},           {u"xyz", u"y*", false}};
    for (const Case& c : cases)
        EXPECT_EQ(jsextensions::MatchesMask(c.name, c.mask), c.matches)
            << CString(c.name).ToUtf8() << " " << CString(c.mask).ToUtf8();
}

// The file entries as a library calls them.
class ExtensionFilesTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        jsextensions::AddFileEntries(table);
        Eval(u"1");  // the engine runs
    }
    template <class F>
    F Slot(int slot)
    {
        return reinterpret_cast<F>(table.slots[slot]);
    }
    std::u16string Uri(const fs::path& path)
    {
        using ToUri = const HVChar* (*)(HVContext*, const HVChar*);
        const std::u16string text = path.u16string();
        return reinterpret_cast<const char16_t*>(
            Slot<ToUri>(kHV_PlatformPathToURI)(nullptr, reinterpret_cast<const HVChar*>(text.c_str())));
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::u16string Text(HVValue value)
    {
        JSContext* cx = jsinterp::Context();
        JS::RootedValue v(cx, JS::Value::fromRawBits(value));
        return v.isString() ? jsinterp::StringToText(cx, v.toString()).Str() : u"(no string)";
    }
    // The sorted names of a listing, joined by ",".
    std::u16string Listed(const std::u16string& uri, const char16_t* filter)
    {
        using List = HVObject* (*)(HVContext*, const HVChar*, const HVChar*);
        JSContext* cx = jsinterp::Context();
        JS::RootedObject array(cx, reinterpret_cast<JSObject*>(Slot<List>(29)(
                                       nullptr, reinterpret_cast<const HVChar*>(uri.c_str()),
                                       reinterpret_cast<const HVChar*>(filter))));
        if (!array)
            return u"(null)";
        JS::RootedValue joined(cx);
        JSAutoRealm realm(cx, array);
        JS_CallFunctionName(cx, array, "sort", JS::HandleValueArray::empty(), &joined);
        JS::RootedValue separator(cx, JS::StringValue(JS_NewStringCopyZ(cx, ",")));
        JS_CallFunctionName(cx, array, "join", JS::HandleValueArray(separator), &joined);
        return jsinterp::StringToText(cx, joined.toString()).Str();
    }
    HVCallbacks table{};
};

TEST_F(ExtensionFilesTest, FoldersFilesAndListings)
{
    using Uri1 = HVBool (*)(const HVChar*);
    using Write = HVBool (*)(const HVChar*, const HVChar*, const HVChar*, const HVChar*, HVValue*);
    using ReadFile = HVBool (*)(HVContext*, const HVChar*, const HVChar*, HVValue*);
    using Copy = HVBool (*)(const HVChar*, const HVChar*, HVValue*);
    using List = HVObject* (*)(HVContext*, const HVChar*, const HVChar*);
    // The table's texts are the engine's UTF-16 units.
    auto t = [](const std::u16string& text) { return reinterpret_cast<const HVChar*>(text.c_str()); };
    auto tz = [](const char16_t* text) { return reinterpret_cast<const HVChar*>(text); };
    const fs::path base = m_folder / "ext";
    // Folders: parents made; a second make of the same folder fails.
    EXPECT_EQ(Slot<Uri1>(34)(t(Uri(base / "a" / "b"))), 1);
    EXPECT_EQ(Slot<Uri1>(34)(t(Uri(base / "a" / "b"))), 0);
    EXPECT_TRUE(fs::is_directory(base / "a" / "b"));
    // Appending keeps what was written; another mode replaces it; no mark.
    HVValue written = 0;
    const std::u16string file = Uri(base / "a" / "t.txt");
    for (const char16_t* mode : {u"a", u"a"})
        EXPECT_EQ(Slot<Write>(39)(t(file), tz(mode), tz(u"h\u00e9"), nullptr, &written), 1);
    EXPECT_EQ(Read(base / "a" / "t.txt"), "h\xc3\xa9h\xc3\xa9");
    Slot<Write>(39)(t(file), tz(u"w"), tz(u"x"), nullptr, &written);
    EXPECT_EQ(Read(base / "a" / "t.txt"), "x");
    EXPECT_EQ(Text(written), u"(no string)");
    EXPECT_TRUE(JS::Value::fromRawBits(written).isTrue());
    // Reading: UTF-16 after FF FE, UTF-8 after its mark, nothing for a missing file.
    std::ofstream(base / "u16.txt", std::ios::binary) << std::string("\xFF\xFEh\0i\0", 6);
    std::ofstream(base / "u8.txt", std::ios::binary) << "\xEF\xBB\xBFok";
    HVValue text = 0;
    EXPECT_EQ(Slot<ReadFile>(38)(nullptr, t(Uri(base / "u16.txt")), nullptr, &text), 1);
    EXPECT_EQ(Text(text), u"hi");
    EXPECT_EQ(Slot<ReadFile>(38)(nullptr, t(Uri(base / "u8.txt")), nullptr, &text), 1);
    EXPECT_EQ(Text(text), u"ok");
    EXPECT_EQ(Slot<ReadFile>(38)(nullptr, t(Uri(base / "none.txt")), nullptr, &text), 1);
    EXPECT_EQ(Text(text), u"");
    // A copy never replaces a file.
    HVValue copied = 0;
    EXPECT_EQ(Slot<Copy>(41)(t(Uri(base / "u8.txt")), t(file), &copied), 1);
    EXPECT_TRUE(JS::Value::fromRawBits(copied).isFalse());
    EXPECT_EQ(Read(base / "a" / "t.txt"), "x");
    EXPECT_EQ(Slot<Copy>(41)(t(Uri(base / "u8.txt")), t(Uri(base / "new" / "c.txt")), &copied), 1);
    EXPECT_TRUE(JS::Value::fromRawBits(copied).isTrue());
    // Listings by mask and kind.
    std::ofstream(base / "a.jsks") << "1";
    std::ofstream(base / "a.b.jsks") << "1";
    auto names = [&](const fs::path& pattern, const char16_t* filter) { return Listed(Uri(pattern), filter); };
    EXPECT_EQ(names(base / "*.jsks", nullptr), u"a.jsks");
    EXPECT_EQ(names(base / "*", u"F"), u"a.b.jsks,a.jsks,u16.txt,u8.txt");
    EXPECT_EQ(names(base / "*", u"d"), u"a,new");
    EXPECT_EQ(Slot<List>(29)(nullptr, t(Uri(base) + u"/"), nullptr) != nullptr, true);
    EXPECT_EQ(names(fs::path(base.string() + "/"), nullptr), u"");
    // Deletes: a link in a removed tree goes, its target stays.
    std::ofstream(m_folder / "target.txt") << "keep";
    fs::create_symlink(m_folder / "target.txt", base / "a" / "link.txt");
    fs::create_directory_symlink(m_folder, base / "a" / "up");
    EXPECT_EQ(Slot<Uri1>(35)(t(Uri(base / "a"))), 1);
    EXPECT_FALSE(fs::exists(base / "a"));
    EXPECT_EQ(Read(m_folder / "target.txt"), "keep");
    EXPECT_EQ(Slot<Uri1>(35)(t(Uri(base / "a"))), 1);  // nothing there: true
    EXPECT_EQ(Slot<Uri1>(36)(t(Uri(base / "missing"))), 0);
    EXPECT_EQ(Slot<Uri1>(28)(t(Uri(base / "missing"))), 1);
    EXPECT_EQ(Slot<Uri1>(30)(t(Uri(base / "u8.txt"))), 1);
    EXPECT_EQ(Slot<Uri1>(22)(tz(u"http://example.com/u8.txt")), 0);
    // A URI is not taken as a path.
    EXPECT_EQ(Uri(fs::path("file:///tmp")), u"");
}

TEST_F(ExtensionFilesTest, ListedNamesAreInComposedForm)
{
    // Names written decomposed on disk (a letter, then its combining mark).
    const fs::path base = m_folder / "composed";
    fs::create_directories(base / u"Gra\u0308ber");
    std::ofstream(base / u"Cafe\u0301.jsks") << "1";
    std::ofstream(base / u"plain.jsks") << "1";
    const struct {
        const char16_t* mask;
        const char16_t* filter;
        const char16_t* names;
    } cases[] = {
        {u"*", nullptr, u"Caf\u00e9.jsks,Gr\u00e4ber,plain.jsks"},
        {u"*.jsks", u"f", u"Caf\u00e9.jsks,plain.jsks"},
        {u"*", u"d", u"Gr\u00e4ber"},
        // The mask ("?" written as in a URI) meets the composed name: one
        // character where the disk has two.
        {u"Caf%3F.jsks", nullptr, u"Caf\u00e9.jsks"},
        {u"Gr%3Fber", nullptr, u"Gr\u00e4ber"},
        {u"Gr%3F%3Fber", nullptr, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Listed(Uri(base) + u"/" + c.mask, c.filter), c.names) << CString(c.mask).ToUtf8();
}

} // namespace extensiontest
} // namespace jstest
