// The application object's files, dialogs and scripts, package files, theme
// and message methods, through scripts in the host.
#include <filesystem>
#include <fstream>

#include <zlib.h>

#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Interp/tests/KestoScriptCases.h"
#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/ui/Theme.h"

namespace jstest {
namespace {

namespace fs = std::filesystem;

// Runs scripts against the host's application object and checks both the text they return and what
// reached the host. The fixture installs application services that only record their calls in its
// own members, so a test runs its scripts first and then reads those members. Tests create files
// under `m_folder`, publish their URIs as script variables with `Define`, and evaluate through
// `ExpectCases`, `Try` or `Eval`. Services, dialog backends, theme colours and the colour manager
// outlive a single test: `TearDown` resets the first two, and the theme test puts back its own
// colours.
class KestoFilesTest : public ScriptCaseTest {
protected:
    void SetUp() override
    {
        ScriptCaseTest::SetUp();
        // Services not assigned here stay empty. The lambdas capture `this`, so they must not
        // remain installed after the fixture is gone.
        JSObjKesto::AppServices services;
        services.openDocument = [this](const CString& path) {
            opened.push_back(path);
            // Answering true tells the caller the document opened; the file itself is never
            // loaded.
            return true;
        };
        services.runNamedCommand = [this](const CString& name) { commands.push_back(name); };
        services.createNewDocumentOfKind = [this](int kind) { kinds.push_back(kind); };
        services.showNewDocumentDialog = [this] { ++newDialogs; };
        services.createClassDialog = [this](CSketchDoc*, bool isInterface, const CString& name, const CString& base) {
            // The three values are folded into one text so a test can compare them at once:
            // 'class', 'A', 'B' gives "class A:B", and a call without name and base gives
            // "interface :".
            classDialogs.push_back((isInterface ? CString(u"interface ") : CString(u"class ")) + name + u":" + base);
        };
        JSObjKesto::SetAppServices(std::move(services));
    }
    void TearDown() override
    {
        // The dialog backends hold references to a test's local variables, which are gone by now,
        // so they are dropped before anything else can open a dialog. The services go before the
        // base class tears down the host.
        nubraui::dialogs::SetFileDialogBackend({});
        nubraui::dialogs::SetFolderChooserBackend({});
        JSObjKesto::SetAppServices({});
        ScriptCaseTest::TearDown();
    }
    // Holds file paths, not the URIs the script passed, so entries compare directly with what
    // `WriteFile` returned.
    std::vector<CString> opened;
    std::vector<CString> commands;
    std::vector<int> kinds;
    int newDialogs = 0;
    std::vector<CString> classDialogs;
};

TEST_F(KestoFilesTest, RunScriptCallsAFunctionOfAnotherFileInTheRunningScope)
{
    // The first line counts loads: it starts at 1 when no earlier `loaded` is visible in the scope
    // and otherwise adds 1, since a repeated `var` keeps the old value. How often the file has run
    // by then is left open, so the case below only asks for a number above 0.
    const CString lib = WriteFile("lib.jsks", "var loaded = (typeof loaded == 'number' ? loaded : 0) + 1;\n"
                                              "function add(a, b) { return a + b; }\n"
                                              "function nothing() {}\n"
                                              "function kinds(a, b) { return typeof a + ',' + typeof b; }\n"
                                              "function fails() { throw new Error('inside'); }\n");
    // The brace after "f(" starts a destructuring pattern, in which `return` is read as a property
    // name that needs a colon. That is why the expected message is about a property id and not
    // about a missing parenthesis.
    WriteFile("broken.jsks", "function f( { return 1; }\n");
    // A folder exists but holds no script text: running it gives undefined, while the missing file
    // is an argument error.
    fs::create_directories(m_folder / "folder");
    Define(u"lib", URIOf(lib.ToUtf8()));
    Define(u"broken", URIOf(m_folder / "broken.jsks"));
    Define(u"folder", URIOf(m_folder / "folder"));
    Define(u"missing", URIOf(m_folder / "missing.jsks"));
    // A result comes back as text even when the function returns a number, so 2 + 3 has type
    // string, and a function that returns nothing gives an empty string, not "undefined".
    ExpectCases({
        {u"ks.runScript(lib, 'add', 2, 'x')", u"2x"},
        {u"typeof ks.runScript(lib, 'add', 2, 3)", u"string"},
        // The values reach the function as they are.
        {u"ks.runScript(lib, 'kinds', 2, 'x')", u"number,string"},
        {u"'[' + ks.runScript(lib, 'nothing') + ']'", u"[]"},
        // The file's definitions join the running script's scope.
        {u"ks.runScript(lib, 'nothing'); typeof add + ',' + (loaded > 0)", u"function,true"},
        {u"typeof ks.runScript(folder)", u"undefined"},
        {u"ks.runScript(missing)", u"error: runScript: Argument number 1 is invalid."},
        {u"ks.runScript()", u"error: runScript: Argument number 1 is invalid."},
    });
    // The called function's error is the run's: the caller stops.
    const CString fails = Try(u"ks.runScript(lib, 'fails')");
    // The thrown error must surface under its own name. The lower-case "error: " is the prefix the
    // case tables expect for a call that failed by itself, so its absence below shows that the
    // exception was not turned into an argument or file error.
    EXPECT_GE(fails.Find(u"Error: inside"), 0) << fails.ToUtf8();
    EXPECT_LT(fails.Find(u"error: "), 0) << fails.ToUtf8();
    // A file that does not compile is the caller's error, with its message.
    EXPECT_EQ(Eval(u"var caught = 'nothing'; try { ks.runScript(broken, 'f'); }"
                   u" catch (e) { caught = e.name + ': ' + e.message; } caught")
                  .ToUtf8(),
              "SyntaxError: missing : after property id");
}

TEST_F(KestoFilesTest, RunScriptMakesTheDoubleSlashAfterThePrefixSingle)
{
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"file:///home/users/a//b.jsks", u"file:///home/users/a/b.jsks"},
        {u"file:///home/user/a//b.jsks", u"file:///home/user/a//b.jsks"},  // "//" at index 19
        {u"file:///a//b.jsks", u"file:///a//b.jsks"},  // before the 21st character
        {u"file:///tmp/x/y/zzzz//q//r.jsks", u"file:///tmp/x/y/zzzz/q//r.jsks"},
        {u"file:///", u"file:///"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSObjKesto::RunScriptURIText(CString(c.in)).ToUtf8(), CString(c.out).ToUtf8());
}

TEST_F(KestoFilesTest, FilesAndScriptsOpenByKind)
{
    // `WriteFile` gives a path while the script gets a URI, so the later comparison with
    // `opened[0]` also covers the conversion back to a path.
    const CString script = WriteFile("tool.jsks", "1;");
    const CString doc = WriteFile("doc.ksa", "x");
    fs::create_directories(m_folder / "dir");
    // Both the script and the document exist, so the document's error concerns its kind; only the
    // missing file gets the "Cannot find file" text.
    Define(u"script", URIOf(script.ToUtf8()));
    Define(u"doc", URIOf(doc.ToUtf8()));
    Define(u"dir", URIOf(m_folder / "dir"));
    Define(u"missing", URIOf(m_folder / "none.jsks"));
    ExpectCases({
        {u"ks.fileExists(dir) + ',' + ks.fileExists(script) + ',' + ks.fileExists(missing)", u"true,true,false"},
        {u"ks.fileExists('http://example.com/')", u"false"},
        {u"ks.openScript(script)", u"undefined"},
        {u"ks.openScript(doc)", (u"error: Invalid Script File " + URIOf(doc.ToUtf8()) + u".").Str()},
        {u"ks.openScript(missing)", (u"error: Cannot find file " + URIOf(m_folder / "none.jsks") + u".").Str()},
        {u"ks.openASDefinition('class', 'A', 'B'); ks.openASDefinition('interface');"
         u" ks.openASDefinition('Class', 'C')",
         u"undefined"},
        {u"ks.openFileDialog()", u"undefined"},
    });
    // Three scripts were asked for, but the two refused ones must never reach the open service.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], script);
    // Three definitions were asked for and two arrive: the kind is matched with letter case, so
    // 'Class' opens no dialog, and it raises no error either.
    ASSERT_EQ(classDialogs.size(), 2u);
    EXPECT_EQ(classDialogs[0].ToUtf8(), "class A:B");
    EXPECT_EQ(classDialogs[1].ToUtf8(), "interface :");
    // The open dialog is requested as a named command, which leaves its entry here and not in the
    // dialog backend.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].ToUtf8(), "File.Open");
}

TEST_F(KestoFilesTest, FileAndFolderDialogs)
{
    using namespace nubraui::dialogs;
    std::vector<std::pair<FileDialogKind, FileDialogRequest>> requests;
    FileDialogResult answer;
    // `answer` is captured by reference, so changing it later changes the next reply. It starts
    // with nothing chosen, which scripts see as null.
    SetFileDialogBackend([&](FileDialogKind kind, const FileDialogRequest& request) {
        requests.emplace_back(kind, request);
        return answer;
    });
    // Emptied first, so that the folder read back further down can only come from the pick made in
    // this test.
    kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"lastFileOpenDirectory", CString());
    ExpectCases({
        {u"ks.browseForFileURL('OPEN')", u"error: browseType: Argument number 1 is invalid."},
        {u"ks.browseForFileURL('open', 'Pick', 'Text', '*.txt')", u"null"},
    });
    // The browse type is matched with letter case: 'OPEN' fails before the backend is asked, which
    // leaves a single request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, FileDialogKind::kOpen);
    EXPECT_EQ(CString(requests[0].second.title).ToUtf8(), "Pick");
    ASSERT_EQ(requests[0].second.filters.size(), 1u);
    // The pattern '*.txt' reaches the dialog as the bare extension.
    EXPECT_EQ(CString(requests[0].second.filters[0].extension).ToUtf8(), "txt");

    fs::create_directories(m_folder / "picked");
    answer.chosen = true;
    // Two paths although the script can receive only one: the expected result is the last,
    // two.txt.
    answer.paths = {CString::FromUtf8((m_folder / "picked" / "one.txt").string()).Str(),
                    CString::FromUtf8((m_folder / "picked" / "two.txt").string()).Str()};
    // A bar in a format text empties it: the filter is every file's.
    const CString chosen = Try(u"ks.browseForFileURL('open', '', 'A|B', '*.a')");
    EXPECT_EQ(chosen, URIOf(m_folder / "picked" / "two.txt"));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].first, FileDialogKind::kOpen);
    // The given '*.a' is lost along with the emptied text, so the extension is "*" and not "a".
    EXPECT_EQ(CString(requests[1].second.filters[0].description).ToUtf8(), "All Files (*.*)");
    EXPECT_EQ(CString(requests[1].second.filters[0].extension).ToUtf8(), "*");
    // The remembered value is the folder of the picked file, as a path and not a URI.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Settings", u"lastFileOpenDirectory", u"").ToUtf8(),
              (m_folder / "picked").string());
    // The folder remembered opens the next dialog.
    Try(u"ks.browseForFileURL('save')");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].first, FileDialogKind::kSaveAs);
    EXPECT_EQ(CString(requests[2].second.initialFolder).ToUtf8(), (m_folder / "picked").string());

    std::vector<FolderChooserRequest> folders;
    FolderChooserResult folder;
    // Works like the file backend: requests are copied, and `folder` is read at the time of each
    // call, so the first call is cancelled and the second succeeds.
    SetFolderChooserBackend([&](const FolderChooserRequest& request) {
        folders.push_back(request);
        return folder;
    });
    EXPECT_EQ(Try(u"ks.browseForFolderURL()").ToUtf8(), "null");
    folder.chosen = true;
    folder.path = CString::FromUtf8((m_folder / "picked").string()).Str();
    EXPECT_EQ(Try(u"ks.browseForFolderURL('Where?', '/tmp')"), URIOf(m_folder / "picked"));
    ASSERT_EQ(folders.size(), 2u);
    // Without arguments the chooser gets a default title; the second call's title and starting
    // folder are passed on as given.
    EXPECT_EQ(CString(folders[0].title).ToUtf8(), "Select Folder");
    EXPECT_EQ(CString(folders[1].title).ToUtf8(), "Where?");
    EXPECT_EQ(CString(folders[1].initialFolder).ToUtf8(), "/tmp");
}

TEST_F(KestoFilesTest, NewDocumentCommandsHelpPlayerAddressesAndTheClipboard)
{
    // In the `mapPlayerURL` case %20 and %41 are decoded to a space and "A", while the real line
    // break becomes the three characters "%0A". The outer `escape` then turns the space into %20
    // and that percent sign into %25, which gives "a%20b%250AA".
    ExpectCases({
        {u"ks.createNewDialog(9); ks.createNewDialog(5)", u"undefined"},
        {u"ks.createNewTemplateDialog(2)", u"undefined"},
        {u"ks.createNewTemplateDialog('x')", u"error: createNewTemplateDialog: Argument number 1 is invalid."},
        {u"ks.showHelpTab(1); ks.updateHelpContents()", u"undefined"},
        {u"ks.showHelpTab(1.5)", u"error: showHelpTab: Argument number 1 is invalid."},
        {u"escape(ks.mapPlayerURL('a%20b\\n%41', true))", u"a%20b%250AA"},
        {u"ks.clipCopyString('')", u"error: clipCopyString: Argument number 1 is invalid."},
        {u"ks.clipCopyString()", u"error: clipCopyString: Argument number 1 is invalid."},
        {u"ks.clipCopyString('copied text')", u"undefined"},
    });
    // Kind 9 is accepted without an error but is not forwarded; only 5 reaches the service.
    EXPECT_EQ(kinds, std::vector<int>{5});
    EXPECT_EQ(newDialogs, 1);
    // The choices are also kept as preferences, so they are checked there as well as in the
    // recorded calls.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"New Document Tab", -1), 1);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"New Document Type", -1), 5);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"New Template Category", -1), 2);
    std::u16string text;
    ASSERT_TRUE(nubraui::clipboard::GetText(text));
    EXPECT_EQ(CString(text).ToUtf8(), "copied text");
}

// The template categories of the user's templates folder, in the New
// Document dialog's order.
TEST_F(KestoFilesTest, TheTemplateListNamesTheCategoriesInNaturalOrder)
{
    // Read before any category folder exists, and again after they are made: the list must follow
    // the disk and not keep its first answer.
    EXPECT_EQ(Try(u"ks.createNewTemplateList.length").ToUtf8(), "0");
    const fs::path templates =
        fs::u8path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig, true).ToUtf8()) /
        "Templates";
    // Created out of order on purpose. Plain text order would put "Banner 10" before "Banner 2",
    // because "1" sorts before "2"; natural order compares 2 with 10 as numbers.
    for (const char* category : {"Banner 10", "Banner 2", "Ads"})
        fs::create_directories(templates / category);
    EXPECT_EQ(Try(u"ks.createNewTemplateList.join('|')").ToUtf8(), "Ads|Banner 2|Banner 10");
}

// ----- Package files.

// A stored zip of the entries, written by hand so that it may hold names
// the packaging code would never write.
void WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // `out` collects the local headers and data, `central` the directory. They grow side by side
    // because a directory entry needs its file's offset, but the directory must follow the last
    // file.
    std::string out, central;
    // Zip numbers are stored low byte first, so 0x04034b50 is written as 50 4B 03 04. Higher bits
    // are dropped silently: name lengths and the entry count must fit in 16 bits.
    auto u16 = [](std::string& s, unsigned v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
    auto u32 = [&](std::string& s, unsigned long v) { u16(s, v & 0xFFFF), u16(s, (v >> 16) & 0xFFFF); };
    for (const auto& [name, data] : entries) {
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // Taken before the header is appended, since the directory must point at the header and
        // not at the data.
        const unsigned long offset = out.size();
        // Signature, needed version, flags, method 0 for stored, time and date. As nothing is
        // compressed, the packed and unpacked sizes that follow the checksum are the same number.
        // The fixed part is 30 bytes.
        u32(out, 0x04034b50), u16(out, 10), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0);
        u32(out, crc), u32(out, data.size()), u32(out, data.size()), u16(out, name.size()), u16(out, 0);
        out += name + data;
        // The directory entry repeats the checksum, sizes and name length of the local header;
        // readers may compare the two, so change them together.
        u32(central, 0x02014b50), u16(central, 20), u16(central, 10), u16(central, 0), u16(central, 0);
        u16(central, 0), u16(central, 0), u32(central, crc), u32(central, data.size()), u32(central, data.size());
        u16(central, name.size()), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
        u32(central, 0), u32(central, offset);
        central += name;
    }
    // For evil.zip the first entry takes 30 + 8 + 15 = 53 bytes and the second 30 + 7 + 3 = 40, so
    // the second offset is 53 and the directory starts at 93.
    const unsigned long start = out.size();
    out += central;
    // The end record holds the entry count twice, for this disk and in total, then the directory's
    // size and start and a zero comment length.
    u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, entries.size()), u16(out, entries.size());
    u32(out, central.size()), u32(out, start), u16(out, 0);
    // Binary mode keeps bytes that look like line ends unchanged, and the temporary stream closes
    // at the end of the statement, so the file is complete when a script opens it.
    std::ofstream(path, std::ios::binary) << out;
}

TEST_F(KestoFilesTest, PackagesRoundTripAndRefuseWhatLeavesTheTarget)
{
    const fs::path source = m_folder / "source";
    fs::create_directories(source / "sub");
    std::ofstream(source / "a.txt") << "alpha";
    std::ofstream(source / "sub" / "b.txt") << "beta";
    fs::create_directories(m_folder / "outside");
    std::ofstream(m_folder / "outside" / "secret.txt") << "secret";
    // The link's target exists and is readable, so its absence from the listing shows that links
    // are skipped and not merely that a read failed.
    fs::create_symlink(m_folder / "outside" / "secret.txt", source / "link.txt");
    fs::create_directories(m_folder / "empty");
    fs::create_directories(m_folder / "target");
    fs::create_directories(m_folder / "evil-target");
    // The first entry is harmless and the second climbs out of the folder, so from evil-target it
    // would land at `m_folder / "evil"`. One such name must make the whole extraction return
    // false.
    WriteZip(m_folder / "evil.zip", {{"mimetype", "application/zip"}, {"../evil", "bad"}});
    WriteZip(m_folder / "plain.zip", {{"ok.txt", "fine"}});
    std::ofstream(m_folder / "notzip.bin") << "this is no package";
    Define(u"pkg", URIOf(m_folder / "out.pkg"));
    Define(u"src", URIOf(source));
    Define(u"target", URIOf(m_folder / "target"));
    Define(u"single", URIOf(m_folder / "single.txt"));
    Define(u"empty", URIOf(m_folder / "empty"));
    Define(u"missingDir", URIOf(m_folder / "nowhere"));
    Define(u"evil", URIOf(m_folder / "evil.zip"));
    Define(u"evilTarget", URIOf(m_folder / "evil-target"));
    Define(u"plain", URIOf(m_folder / "plain.zip"));
    Define(u"notzip", URIOf(m_folder / "notzip.bin"));
    // The order matters: the first case creates the package that the next ones read. A source
    // folder that is missing raises an error, while an empty one only returns false.
    ExpectCases({
        {u"ks.createUCFPackage(pkg, src)", u"true"},
        // The container's media type first, then the plain files by their
        // relative paths; the link is not packed.
        {u"ks.getUCFPackageListing(pkg).join()", u"mimetype,a.txt,sub/b.txt"},
        {u"ks.extractUCFPackage(pkg, target)", u"true"},
        {u"ks.extractFileFromUCFPackage(pkg, 'sub/b.txt', single)", u"true"},
        {u"ks.extractFileFromUCFPackage(pkg, 'none.txt', single)", u"false"},
        {u"ks.createUCFPackage(pkg + '2', empty)", u"false"},
        {u"ks.createUCFPackage(pkg, missingDir)", (u"error: Invalid URI: " + URIOf(m_folder / "nowhere") + u".").Str()},
        // Both bad: the second is named.
        {u"ks.extractUCFPackage('http://x/y.pkg', missingDir)",
         (u"error: Invalid URI: " + URIOf(m_folder / "nowhere") + u".").Str()},
        {u"ks.getUCFPackageListing('http://x/y.pkg')", u"error: Invalid URI: http://x/y.pkg."},
        {u"typeof ks.getUCFPackageListing(notzip)", u"undefined"},
        {u"ks.extractUCFPackage(evil, evilTarget)", u"false"},
        {u"ks.getUCFPackageListing(plain).join()", u"ok.txt"},
    });
    std::ifstream a(m_folder / "target" / "a.txt"), b(m_folder / "single.txt");
    std::string aText, bText;
    std::getline(a, aText);
    std::getline(b, bText);
    EXPECT_EQ(aText, "alpha");
    // The failed request for 'none.txt' named the same output file afterwards, so this also shows
    // that a failure leaves the earlier content in place.
    EXPECT_EQ(bText, "beta");
    EXPECT_TRUE(fs::exists(m_folder / "target" / "sub" / "b.txt"));
    EXPECT_FALSE(fs::exists(m_folder / "target" / "link.txt"));
    EXPECT_FALSE(fs::exists(m_folder / "evil"));
    EXPECT_FALSE(fs::exists(m_folder / "out.pkg2"));

    // The source goes after a complete package, and the deep delete takes
    // the link, not what it points at.
    EXPECT_EQ(Try(u"ks.createUCFPackage(pkg, src, true)").ToUtf8(), "true");
    // The third argument asks for the source to be removed. It is tried after the round trip
    // because the earlier cases still need the folder.
    EXPECT_FALSE(fs::exists(source));
    EXPECT_TRUE(fs::exists(m_folder / "outside" / "secret.txt"));
    EXPECT_EQ(Try(u"ks.createUCFPackage(pkg + '3', empty, true)").ToUtf8(), "false");
    // No package was made from the empty folder, so the request to delete the source is not
    // carried out.
    EXPECT_TRUE(fs::exists(m_folder / "empty"));
}

// ----- Theme colours and fonts, the active colour, messages.

TEST_F(KestoFilesTest, ThemeColoursFontsAndTheActiveColour)
{
    using nubraui::drawbot::ColorRGBA;
    // Theme colours are shared by the whole process, so the current ones are kept here and
    // installed again at the end.
    const ColorRGBA was277 = nubraui::ui::GetColor(277);
    const ColorRGBA was29 = nubraui::ui::GetColor(29);
    const ColorRGBA was30 = nubraui::ui::GetColor(30);
    // The values make the expected texts easy to derive: 0.5 of 255 rounds to 128, hence #8000FF,
    // and #808080 lies midway between the black of 29 and the white of 30.
    nubraui::ui::InstallThemeColor(277, {0.5f, 0, 1, 1}, {0.5f, 0, 1, 1});
    nubraui::ui::InstallThemeColor(29, {0, 0, 0, 1}, {0, 0, 0, 1});
    nubraui::ui::InstallThemeColor(30, {1, 1, 1, 1}, {1, 1, 1, 1});
    TarvelColorDef fill{ColorRGBA{}, true}, stroke{ColorRGBA{}, true};
    // The returned flag tells whether there is no colour, and the colour itself comes through the
    // pointer. Both are needed to restore the state later.
    const bool fillWasNone = theColorManager.GetFillColor(&fill);
    const bool strokeWasNone = theColorManager.GetStrokeColor(&stroke);
    // The active colour is whichever of the two has the focus. With the focus on the stroke,
    // `setActiveColor` must change the stroke and leave the fill alone; the colour name 'red' then
    // makes the stroke read back as empty text.
    theColorManager.SetStrokeFocus();
    ExpectCases({
        {u"var p = ks.getThemeColorParameters(); [p.length, p[0], p[10], p[30], p[38]].join()",
         u"39,themeAppBackgroundColor,themeEnableShading,themeControlFillNormal,themeFontSizeSmall"},
        {u"ks.getThemeColor('THEMEAPPBACKGROUNDCOLOR') + ks.getThemeColor('themeAppBackgroundColor')", u"#8000FF#8000FF"},
        {u"ks.getThemeColor('themeControlFillNormal')", u"#808080"},
        {u"'[' + ks.getThemeColor('themeFontNameLarge') + ks.getThemeColor('nothing') + ']'", u"[]"},
        {u"ks.getThemeColor('themeEnableShading')", u"true"},
        {u"ks.getThemeColor()", u"error: getThemeColor: Argument number 1 is invalid."},
        {u"ks.getThemeFontInfo('FONTSIZE', 'SMALL') + ',' + ks.getThemeFontInfo('fontName', 'medium')", u"10,Sans"},
        {u"var fillBefore = String(ks.fillColor); ks.setActiveColor('#FF0000');"
         u" ks.strokeColor + ',' + (String(ks.fillColor) == fillBefore)",
         u"#FF0000,true"},
        {u"ks.setActiveColor('red'); '[' + ks.strokeColor + ']'", u"[]"},
    });
    TarvelColorDef fillNow{ColorRGBA{}, true};
    // The script compared the fill only as text, so the flag for no colour is compared here as
    // well.
    EXPECT_EQ(theColorManager.GetFillColor(&fillNow), fillWasNone);
    theColorManager.SetFillFocus();
    theColorManager.SetFillColor(fillWasNone, fill, false);
    theColorManager.SetStrokeColor(strokeWasNone, stroke, false);
    nubraui::ui::InstallThemeColor(277, was277, was277);
    nubraui::ui::InstallThemeColor(29, was29, was29);
    nubraui::ui::InstallThemeColor(30, was30, was30);
}

TEST_F(KestoFilesTest, AMessageScriptCarriesTargetAndBodyUnchanged)
{
    // Pasted raw between quotes, this text would end the string and call `evil`.
    const std::u16string target = u"App\"'; evil();//";
    // Mixes a quote, line breaks, a backslash, U+2028, which older script engines treat as a line
    // end inside a string, and a control character. Each must be escaped for the script to compile
    // and give the same text back.
    const std::u16string body = u"alert(\"hi\");\nline 2\\ \u2028 end\r\x01";
    const CString script = JSObjKesto::HarrowbyMessageScript(CString(target), CString(body));
    Eval(u"var sent = null; function Harrowby() {} Harrowby.prototype.send = function () {"
         u" sent = [this.target, this.body]; }; function evil() { sent = 'evil'; }");
    // The function wrapper keeps variables declared by the generated script local, while `sent`
    // still resolves to the outer one.
    Eval(u"(function () {\n" + script.Str() + u"})();");
    EXPECT_EQ(Eval(u"sent[0]").Str(), target);
    EXPECT_EQ(Eval(u"sent[1]").Str(), body);
    // Had `evil` run last, `sent` would be a four-letter string; 2 is the length of the array that
    // `send` stores.
    EXPECT_EQ(Eval(u"sent.length").ToUtf8(), "2");
    EXPECT_EQ(Try(u"ks.queueHarrowbyScript('a', 'b')").ToUtf8(), "undefined");
}

}  // namespace
}  // namespace jstest
