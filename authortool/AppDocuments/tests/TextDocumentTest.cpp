// Text, script and class documents (marks, encodings, safe writes, reload
// checks, templates, the Save As folder) and movie documents.
#include "AppDocuments/SwfDocument.h"
#include "AppDocuments/TextDocument.h"

#include "Preferences/KSPreferences.h"
#include "shell/tests/ShellTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "revozodod/UTF.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace kestopro;
using kestoprocore::KSPreferences;
using revozodod::filesupport::File;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so marks, \r\n pairs and zero bytes come back exactly as stored. A file
// that is empty or cannot be opened gives an empty string, so an expected empty result does not
// prove that the file exists.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Goes through UTF-16 because File is built here from a UTF-16 path, while std::filesystem hands
// the path out as a narrow string.
File FileOf(const fs::path& path)
{
    return File(revozodod::utility::UTF8to16(path.string()));
}

// Changes the file's content and moves its modification time on.
void Touch(const fs::path& path, const std::string& content)
{
    // The time must be taken before the rewrite. The new time is then exactly two seconds after
    // the old one, so the change shows even on a file system with coarse time stamps or when the
    // rewrite follows at once.
    const auto before = fs::last_write_time(path);
    kestotest::MakeFile(path, content);
    fs::last_write_time(path, before + std::chrono::seconds(2));
}

// Each row is read, checked, saved and compared byte for byte with the expected file. The parts
// after the table cover a long file with an early zero byte and reading with the system encoding.
TEST(TextDocumentTest, MarksAndEncodingsOnReadAndTheSameMarkOnWrite)
{
    const auto folder = kestotest::ScratchFolder("text-marks");
    // The rows depend on this setting. The last part of the test switches it to 1 and puts 0 back
    // at the end.
    KSPreferences::WriteProfileInt(u"Application", u"Import Encoding", 0);
    kestotest::ScriptedAlertHandler alerts;
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        // Bytes put on disk before the read. Rows with zero bytes pass an explicit length, since a
        // std::string built from a plain literal would end at the first zero.
        std::string bytes;
        // Text expected in memory, in UTF-8 and without the mark: the UTF-16 unit E9 00 becomes
        // the two bytes C3 A9.
        std::string buffer;
        // False when text follows a zero byte. It also decides the number of alerts, the result of
        // Save and whether the document is still dirty afterwards.
        bool whole;
        std::string written; // what Save leaves in the file
    } cases[] = {
        {"UTF-8 mark kept", mark + "var a = 1;\r\n", "var a = 1;\r\n", true, mark + "var a = 1;\r\n"},
        {"no mark, none added", "trace(\"x\");\n", "trace(\"x\");\n", true, "trace(\"x\");\n"},
        {"UTF-16 mark, written as marked UTF-8", std::string("\xFF\xFEh\0i\0\xE9\0", 8), "hi\xC3\xA9", true,
         mark + "hi\xC3\xA9"},
        {"empty", "", "", true, ""},
        // Text after a zero byte is not shown: the file is never cut short.
        {"text after a zero byte", std::string("ab\0cd", 5), "ab", false, std::string("ab\0cd", 5)},
        {"marked, text after a zero byte", mark + std::string("ab\0cd", 5), "ab", false,
         mark + std::string("ab\0cd", 5)},
        {"UTF-16 after a zero unit", std::string("\xFF\xFEh\0\0\0i\0", 8), "h", false,
         std::string("\xFF\xFEh\0\0\0i\0", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.texts.clear();
        const fs::path path = kestotest::MakeFile(folder / "a.as", c.bytes);
        ASDocument document;
        // Set before the read so that the later check proves Read clears the flag, not merely that
        // a new document starts clean.
        document.SetDirty(true);
        document.Read(FileOf(path));
        EXPECT_EQ(document.GetBuffer(), c.buffer);
        EXPECT_EQ(document.IsShownWhole(), c.whole);
        EXPECT_FALSE(document.DoIsDirty());
        EXPECT_EQ(document.GetTitle(), u"a.as");
        // The list was emptied for this row, so entry 0 is the warning from Read and entry 1,
        // further down, the refusal from Save. The assertion stops the test before a missing entry
        // is indexed.
        ASSERT_EQ(alerts.texts.size(), c.whole ? 0u : 1u);
        if (!c.whole)
            EXPECT_EQ(alerts.texts[0], u"The file \"" + FileOf(path).FullPath() +
                                           u"\" contains zero bytes and cannot be shown whole. The text before the "
                                           u"first of them is shown, read-only; the file will not be saved over.");
        // Dirty again, so the check after Save tells a finished save, which clears the flag, from
        // a refused one, which leaves it set.
        document.SetDirty(true);
        EXPECT_EQ(document.Save(), c.whole);
        EXPECT_EQ(Bytes(path), c.written);
        EXPECT_EQ(document.DoIsDirty(), !c.whole);
        if (!c.whole) {
            ASSERT_EQ(alerts.texts.size(), 2u);
            EXPECT_EQ(alerts.texts[1], u"The file \"" + FileOf(path).FullPath() +
                                           u"\" was not saved: it could not be shown whole and saving would cut it "
                                           u"short.");
            // Elsewhere the text shown is saved as it stands.
            EXPECT_TRUE(document.DoWrite(FileOf(folder / "b.as"), false));
            // The copy holds only the text before the zero byte, with a UTF-8 mark if the source
            // had either mark. The three rows give "ab", mark plus "ab", and mark plus "h".
            EXPECT_EQ(Bytes(folder / "b.as"), c.bytes.rfind(mark, 0) == 0 || c.bytes[0] == '\xFF' ? mark + c.buffer
                                                                                                   : c.buffer);
        }
    }
    // A long file whose first zero byte comes early: read-only, kept whole.
    std::string big(1000000, 'x');
    // Line breaks fall at 100, 201, 302, 403 and so on, so the zero byte at 310 lies inside the
    // fourth line and replaces an ordinary character. The buffer must then hold bytes 0 to 309,
    // which is 310 characters.
    for (size_t i = 100; i < big.size(); i += 101)
        big[i] = '\n';
    big[310] = '\0';
    const fs::path path = kestotest::MakeFile(folder / "big.as", big);
    ASDocument document;
    document.Read(FileOf(path));
    EXPECT_FALSE(document.IsShownWhole());
    EXPECT_EQ(document.GetBuffer().size(), 310u);
    EXPECT_FALSE(document.Save());
    EXPECT_EQ(Bytes(path), big);
    // Read with the system encoding: text the conversion left alone stays
    // unmarked, converted text is marked as the UTF-8 it became.
    KSPreferences::WriteProfileInt(u"Application", u"Import Encoding", 1);
    // The first text is plain ASCII. In the second, E9 followed by a line break is not valid
    // UTF-8, so it can only be shown correctly after a conversion.
    for (const std::string& bytes : {std::string("plain\n"), std::string("caf\xE9\n")}) {
        const fs::path script = kestotest::MakeFile(folder / "c.as", bytes);
        ASDocument converted;
        converted.Read(FileOf(script));
        // Whether a conversion took place is worked out from the buffer instead of being fixed per
        // text, so the expectation follows the system encoding of the machine.
        const bool same = converted.GetBuffer() == bytes;
        EXPECT_EQ(converted.WritesMark(), !same) << bytes;
        ASSERT_TRUE(converted.Save());
        // The setting is still 1 here. Converted text, now stored as UTF-8, must come back
        // unchanged, which the mark makes possible by telling it apart from text still to be
        // converted.
        ASDocument again;
        again.Read(FileOf(script));
        EXPECT_EQ(again.GetBuffer(), converted.GetBuffer());
    }
    KSPreferences::WriteProfileInt(u"Application", u"Import Encoding", 0);
}

TEST(TextDocumentTest, FailedReadsAndWritesKeepTheFiles)
{
    const auto folder = kestotest::ScratchFolder("text-failures");
    kestotest::ScriptedAlertHandler alerts;
    GenericTextDocument missing;
    // Text placed beforehand shows that a failed read leaves the buffer alone. The title, in
    // contrast, still changes to the name of the file asked for.
    missing.SetBuffer("kept");
    missing.Read(FileOf(folder / "missing.xml"));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], u"Error while reading the file.");
    EXPECT_EQ(missing.GetBuffer(), "kept");
    EXPECT_FALSE(missing.DoIsDirty());
    EXPECT_EQ(missing.GetTitle(), u"missing.xml");

    // A read-only file: the failure text, the document stays dirty and the
    // file as it was.
    const fs::path locked = kestotest::MakeFile(folder / "locked.xml", "<old/>");
    GenericTextDocument document;
    document.Read(FileOf(locked));
    document.SetBuffer("<new/>");
    document.SetDirty(true);
    fs::permissions(locked, fs::perms::owner_read);
    // Permission bits do not stop every user, root for one. The checks run only where the file
    // really cannot be written.
    if (::access(locked.c_str(), W_OK) != 0) {
        alerts.texts.clear();
        EXPECT_FALSE(document.Save());
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_EQ(alerts.texts[0], u"Unable to save the document as \"" + FileOf(locked).FullPath() +
                                       u"\".\n\nPlease try saving to a different filename or to a different location.");
        EXPECT_TRUE(document.DoIsDirty());
        EXPECT_EQ(Bytes(locked), "<old/>");
        // Nothing shown without errors asked for.
        EXPECT_FALSE(document.DoWrite(FileOf(locked), false));
        // Still the one alert from Save above: passing false makes DoWrite report the failure
        // through its result alone.
        EXPECT_EQ(alerts.texts.size(), 1u);
    }
    // The file becomes writable again, so in the next step only the folder can be what stops the
    // write.
    fs::permissions(locked, fs::perms::owner_all);
    // A folder that takes no new files: the sibling cannot be made, the old
    // file stays and no temporary file is left.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(folder.c_str(), W_OK) != 0) {
        // Overwriting the file in place would succeed here, as the file itself is writable. The
        // failure and the old content show that the new text goes to a sibling file first.
        EXPECT_FALSE(document.DoWrite(FileOf(locked), false));
        EXPECT_EQ(Bytes(locked), "<old/>");
    }
    fs::permissions(folder, fs::perms::owner_all);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++entries;
    // Only locked.xml may be left. The failed read must not have created missing.xml, nor a failed
    // write have left its temporary file.
    EXPECT_EQ(entries, 1);
    // The same document saves once the permissions are back, so the earlier failures lost none of
    // its text.
    EXPECT_TRUE(document.Save());
    EXPECT_EQ(Bytes(locked), "<new/>");
}

TEST(TextDocumentTest, ReloadAsksOnceForEachOutsideChange)
{
    const auto folder = kestotest::ScratchFolder("text-reload");
    const fs::path path = kestotest::MakeFile(folder / "tool.jsks", "one");
    kestotest::ScriptedAlertHandler alerts;
    JSKSDocument document;
    document.Read(FileOf(path));
    // With 2 the user is asked before a reload. The values 1 and 0 are tried at the end of the
    // test.
    KSPreferences::WriteProfileInt(u"Application", u"Editor Reload Files", 2);
    EXPECT_FALSE(document.CheckModifiedOnAppActivate()); // unchanged
    Touch(path, "two");
    // This only reports the change and does not use it up: the activation check below still asks
    // about it.
    EXPECT_TRUE(document.DoCheckModifiedOutside());
    alerts.answers = {alertstyle::kAnswerNo};
    EXPECT_FALSE(document.CheckModifiedOnAppActivate());
    EXPECT_EQ(alerts.texts.size(), 1u);
    // After a No the same change is not raised again, and the buffer keeps "one". The next Touch
    // moves the file time on, which counts as a new change and brings a second question.
    EXPECT_FALSE(document.CheckModifiedOnAppActivate()); // not asked again
    EXPECT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(document.GetBuffer(), "one");
    Touch(path, "three");
    alerts.answers = {alertstyle::kAnswerYes};
    EXPECT_TRUE(document.CheckModifiedOnAppActivate());
    EXPECT_EQ(document.GetBuffer(), "three");
    // Never reload (1); reload unasked (other values).
    Touch(path, "four");
    KSPreferences::WriteProfileInt(u"Application", u"Editor Reload Files", 1);
    EXPECT_FALSE(document.CheckModifiedOnAppActivate());
    KSPreferences::WriteProfileInt(u"Application", u"Editor Reload Files", 0);
    // The change ignored under 1 was not marked as dealt with, so switching to 0 still picks up
    // "four" without another Touch.
    EXPECT_TRUE(document.CheckModifiedOnAppActivate());
    EXPECT_EQ(document.GetBuffer(), "four");
    // One question was answered No and one Yes; the last two checks added none.
    EXPECT_EQ(alerts.texts.size(), 2u);
    KSPreferences::WriteProfileInt(u"Application", u"Editor Reload Files", 2);
}

TEST(TextDocumentTest, ClassDocumentsComeFromTheirTemplates)
{
    const fs::path templates =
        fs::path(revozodod::utility::UTF16to8(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kLocalData).Str())) /
        "ActionScript 3.0" / "Templates";
    kestotest::MakeFile(templates / "standardClass_as3.as",
                        "package %PACKAGE_NAME% {\n  public class %CLASS_NAME% %BASE_CLASS_NAME% {}\n}\n");
    kestotest::MakeFile(templates / "boundClass_as3.as",
                        "package %PACKAGE_NAME% {%AUTO_IMPORTS%\n  class %CLASS_NAME% extends %BASE_CLASS_NAME% "
                        "/* %BASE_CLASS_PATH% */ {%AUTO_ELEMENTS%}\n}\n");
    kestotest::MakeFile(templates / "standardInterface_as3.as", "package %PACKAGE_NAME% { interface %CLASS_NAME% {} }");

    // The name is split at its last dot into package com.example and class Shape. Without a base
    // class the standard template is used, and its base class placeholder stays in the text as it
    // stands.
    ASClassDocument shape(u"com.example.Shape", u"");
    EXPECT_EQ(shape.GetBuffer(), "package com.example {\n  public class Shape %BASE_CLASS_NAME% {}\n}\n");
    EXPECT_EQ(shape.GetTitle(), u"Shape");
    EXPECT_FALSE(shape.DoIsFileBacked());
    EXPECT_TRUE(shape.IsActionScriptClass());
    EXPECT_TRUE(shape.IsASDocument());
    EXPECT_TRUE(shape.IsTextDocument());

    // A base class selects the bound template. The short name Ground and the full path fill
    // separate placeholders, while the ones for imports and elements become empty here.
    ASClassDocument bound(u"com.example.Ball", u"com.example.base.Ground");
    EXPECT_EQ(bound.GetBuffer(), "package com.example {\n  class Ball extends Ground /* com.example.base.Ground */ {}\n}\n");
    // A name without a dot gives an empty package, hence the two spaces after "package" in the
    // expected text.
    ASInterfaceDocument shown(u"IShown", u"");
    EXPECT_EQ(shown.GetBuffer(), "package  { interface IShown {} }");
    EXPECT_TRUE(shown.IsActionScriptInterface());
    EXPECT_FALSE(shown.IsActionScriptClass());

    // A template file with a mark: the new class file has none, and the
    // permissions the user gives new files (not the temporary file's).
    kestotest::MakeFile(templates / "standardClass_as3.as", "\xEF\xBB\xBFpackage %PACKAGE_NAME% { class %CLASS_NAME% {} }");
    const auto folder = kestotest::ScratchFolder("text-class");
    // The process mask can only be read by setting another. The value set here is replaced at once
    // in the loop; the call serves to obtain the old mask for restoring.
    const mode_t mask = ::umask(027);
    for (const mode_t user : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(user);
        ::umask(user);
        ASClassDocument created(u"Dot", u"");
        // The mask is written in decimal, giving Dot18.as and Dot63.as. Separate names make both
        // passes create a new file, so neither can inherit permissions from the other.
        const fs::path file = folder / ("Dot" + std::to_string(user) + ".as");
        ASSERT_TRUE(created.DoWrite(FileOf(file), false));
        EXPECT_EQ(Bytes(file), "package  { class Dot {} }");
        struct stat info{};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // Mask 022 gives 0644 and 077 gives 0600. The first pass is the telling one, since a
        // temporary file's usual 0600 would also satisfy the second.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~user);
    }
    ::umask(mask);
}

TEST(TextDocumentTest, FirstSaveAsOfAScriptOffersTheCommandsFolder)
{
    const auto folder = kestotest::ScratchFolder("text-saveas");
    const fs::path commands =
        fs::path(revozodod::utility::UTF16to8(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).Str())) /
        "Commands";
    fs::create_directories(commands);
    std::vector<nubraui::dialogs::FileDialogRequest> requests;
    // Stands in for the file dialog: it records the request and accepts a path without an
    // extension. The script must still land in tool.jsks, so the extension is added after the
    // dialog returns.
    nubraui::dialogs::SetFileDialogBackend([&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& r) {
        requests.push_back(r);
        return nubraui::dialogs::FileDialogResult{true, {revozodod::utility::UTF8to16((folder / "tool").string())}, 0};
    });
    JSKSDocument script;
    script.SetUntitledFileName(u"Script-1");
    script.SetBuffer("ks.trace(1);");
    script.SetDirty(true);
    EXPECT_TRUE(script.SaveAs());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].initialFolder, revozodod::utility::UTF8to16(commands.string()));
    EXPECT_EQ(requests[0].suggestedName, u"Script-1");
    ASSERT_EQ(requests[0].filters.size(), 1u);
    EXPECT_EQ(requests[0].filters[0].extension, u"jsks");
    EXPECT_EQ(Bytes(folder / "tool.jsks"), "ks.trace(1);");
    EXPECT_EQ(script.GetTitle(), u"tool.jsks");
    // The chosen folder is remembered in the preferences as well as in the document.
    EXPECT_EQ(KSPreferences::GetProfileString(u"Settings", u"lastScriptFileOpenDirectory", u""),
              CString(revozodod::utility::UTF8to16(folder.string())));
    // Later: the folder of its own file.
    requests.clear();
    script.SaveAs();
    EXPECT_EQ(requests[0].initialFolder, revozodod::utility::UTF8to16(folder.string()));
    // The backend captures local variables by reference, so it must be removed before they go out
    // of scope.
    nubraui::dialogs::SetFileDialogBackend({});
}

TEST(SwfDocumentTest, OneTabPerDocumentAndTheRequestingApplication)
{
    // A fake tab that records calls. It returns its own address as the player view, which lets the
    // test recognise the view the document hands out.
    struct Tab : SwfMovieTab {
        std::vector<std::u16string> opened;
        SwfDocument* document = nullptr;
        int focused = 0;
        void OpenMovie(const File& file) override { opened.push_back(file.FullPath()); }
        void SetDocument(SwfDocument* d) override { document = d; }
        void* GetPlayerView() const override { return const_cast<Tab*>(this); }
        void Focus() override { ++focused; }
    } tab;
    int tabsMade = 0;
    std::vector<std::u16string> activated;
    SwfDocument::SetTabOpener([&](const File& file) -> SwfMovieTab* {
        ++tabsMade;
        // The opener loads the first movie itself. The document must not load it again, or a.swf
        // would appear twice in the list checked below.
        tab.OpenMovie(file);
        return &tab;
    });
    SwfDocument::SetAppActivator([&](const std::u16string& name) { activated.push_back(name); });

    SwfDocument document;
    EXPECT_EQ(document.GetKestoPlayerView(), nullptr);
    document.ReloadSwf(); // no file: nothing
    EXPECT_EQ(tabsMade, 0);
    document.Read(File(u"/m/a.swf"));
    // A second read reuses the tab: b.swf is opened in it directly, without the opener, and the
    // tab is focused again.
    document.Read(File(u"/m/b.swf"));
    EXPECT_EQ(tabsMade, 1);
    EXPECT_EQ(tab.opened, (std::vector<std::u16string>{u"/m/a.swf", u"/m/b.swf"}));
    EXPECT_EQ(tab.document, &document);
    EXPECT_EQ(tab.focused, 2);
    EXPECT_EQ(document.GetKestoPlayerView(), &tab);
    document.ReloadSwf();
    EXPECT_EQ(tab.opened.back(), u"/m/b.swf");
    EXPECT_FALSE(document.Save()); // never written
    document.OnCloseDocument();
    EXPECT_TRUE(activated.empty());
    // The name serves for one close only: the first close activates the application, and the
    // second finds nothing left to activate.
    document.SetSourceLindqvarApp(u"Other");
    document.OnCloseDocument();
    EXPECT_EQ(activated, std::vector<std::u16string>{u"Other"});
    document.OnCloseDocument();
    EXPECT_EQ(activated.size(), 1u);
    // Both callbacks are static and refer to locals of this test, so they are cleared before those
    // locals are destroyed.
    SwfDocument::SetTabOpener({});
    SwfDocument::SetAppActivator({});
}

} // namespace
