// The drawing document's file object on the application: saving new and
// opened documents through the Save As dialog (packages and document
// folders), Revert, the close question, File > Open of both forms, the
// moved-or-deleted check and auto-recovery copies with their list file.
#include "AppDocuments/KsDocument.h"

#include "AppFramework/DocumentBase.h"
#include "Preferences/KSPreferences.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "JavaScript/Interp/JSDeferClose.h"
#include "JavaScript/Interp/JSInterp.h"
#include "shell/tests/ShellTestSupport.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "orrin/Commands.h"
#include "orrin/Timers.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "AppMessages/Messages.h"
#include "shell/WelcomeExample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

using namespace kestopro;
using kestoprocore::KSPreferences;
using nubraui::dialogs::FileDialogKind;
using nubraui::dialogs::FileDialogRequest;
using nubraui::dialogs::FileDialogResult;
using kestotest::U16;
using revozodod::filesupport::File;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Answers file dialogs from a script (an empty script cancels) and keeps
// what each dialog was asked to show.
class ScriptedDialogs {
public:
    ScriptedDialogs()
    {
        nubraui::dialogs::SetFileDialogBackend([this](FileDialogKind kind, const FileDialogRequest& request) {
            kinds.push_back(kind);
            requests.push_back(request);
            if (answers.empty())
                return FileDialogResult{};
            FileDialogResult answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~ScriptedDialogs() { nubraui::dialogs::SetFileDialogBackend({}); }
    void Answer(const fs::path& path, int filter) { answers.push_back({true, {U16(path)}, filter}); }

    std::deque<FileDialogResult> answers;
    std::vector<FileDialogKind> kinds;
    std::vector<FileDialogRequest> requests;
};

class KsDocumentTest : public kestotest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        folder = kestotest::ScratchFolder("ksdocument");
        // Copies of untitled documents go to the configuration folder.
        fs::remove(fs::path(revozodod::utility::UTF16to8(App::GetAutoRecoverListPath())));
    }
    KsDocument* NewDocument()
    {
        auto* document = dynamic_cast<KsDocument*>(app->OpenDocument(nullptr));
        EXPECT_TRUE(document);
        return document;
    }
    KsDocument* Open(const fs::path& path)
    {
        File file(U16(path));
        return dynamic_cast<KsDocument*>(app->OpenDocument(&file));
    }
    // Waits for the document's recovery copy under way to end and takes it
    // in (a generous bound).
    static void WaitForTheCopy(KsDocument* document)
    {
        for (int i = 0; i < 6000 && document->AutoRecoverUnderWay(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> ListLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadAll(revozodod::utility::UTF16to8(App::GetAutoRecoverListPath())));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path folder;
    ScriptedDialogs dialogs;
    kestotest::ScriptedAlertHandler alerts;
};

TEST_F(KsDocumentTest, ANewDocumentSavedAsAPackageLosesItsMark)
{
    KsDocument* document = NewDocument();
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->DoIsDirty());
    EXPECT_TRUE(document->GetView().CanFileSave()); // clean, never saved
    struct Titles : orrin::messaging::Listener<const kestopro::DocumentTitleChangedMessage&> {
        std::vector<bool> seen;
        void ListenToMessage(const kestopro::DocumentTitleChangedMessage& m) override { seen.push_back(m.dirty); }
    } titles;
    titles.ListenTo(document->GetTitleChangedBroadcaster());
    kestotest::AddOvalLayer(*document->GetSketchDoc(), 1000);
    document->SetDirty(true); // the same state: no message
    EXPECT_EQ(titles.seen, std::vector<bool>{true});
    EXPECT_EQ(document->GetModifiedTitle(), u"Untitled-1*");
    ASSERT_TRUE(document->GetView().CanFileSave());

    dialogs.Answer(folder / "a.ksa", 0);
    EXPECT_TRUE(RunCommand("File.Save"));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].suggestedName, u"Untitled-1");
    ASSERT_EQ(dialogs.requests[0].filters.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].filters[1].extension, u"xks");
    EXPECT_EQ(document->GetModifiedTitle(), u"a.ksa");
    EXPECT_FALSE(titles.seen.back()); // the mark went through the message
    EXPECT_EQ(document->GetPathName(), U16(folder / "a.ksa"));
    EXPECT_FALSE(document->GetView().CanFileSave()); // clean and saved
    EXPECT_EQ(WindowListTitles(), std::vector<std::u16string>{u"a.ksa"});
    // A zip package holding the document's main file.
    const std::string bytes = ReadAll(folder / "a.ksa");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), "PK");
    EXPECT_NE(bytes.find("DOMDocument.xml"), std::string::npos);
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + (folder / "a.ksa").string() + "' >/dev/null").c_str()), 0);
    }
    EXPECT_EQ(KSPreferences::GetProfileString(u"Settings", u"lastFileOpenDirectory", u""), CString(U16(folder)));
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"lastFileTypeIndex", -1), 0);
}

// Every write of a drawing is announced before, with its target, and after,
// with its outcome: the code model moves a project only on a save that ended.
TEST_F(KsDocumentTest, AWriteIsAnnouncedBeforeAndAfterWithItsOutcome)
{
    using kestopro::messaging::KsDocumentSaveMessage;
    struct Saves : orrin::messaging::Listener<const KsDocumentSaveMessage&> {
        std::vector<std::pair<int, std::u16string>> seen;
        KsDocument* document = nullptr;
        void ListenToMessage(const KsDocumentSaveMessage& m) override
        {
            if (m.document == document)
                seen.emplace_back(m.stage, m.path);
        }
    } saves;
    saves.ListenTo(kestopro::messaging::GetKsDocumentSaveMessageBroadcaster());
    KsDocument* document = NewDocument();
    ASSERT_TRUE(document);
    saves.document = document;
    kestotest::AddOvalLayer(*document->GetSketchDoc(), 1000);
    document->SetDirty(true);

    const std::u16string good = U16(folder / "saved.ksa");
    dialogs.Answer(folder / "saved.ksa", 0);
    EXPECT_TRUE(RunCommand("File.Save"));
    EXPECT_EQ(saves.seen, (std::vector<std::pair<int, std::u16string>>{{KsDocumentSaveMessage::kToBeSaved, good},
                                                                        {KsDocumentSaveMessage::kSaved, good}}));

    saves.seen.clear();
    const std::u16string bad = U16(folder / "no-such-folder" / "lost.ksa");
    dialogs.Answer(folder / "no-such-folder" / "lost.ksa", 0);
    EXPECT_TRUE(RunCommand("File.SaveAs"));
    EXPECT_EQ(saves.seen, (std::vector<std::pair<int, std::u16string>>{{KsDocumentSaveMessage::kToBeSaved, bad},
                                                                        {KsDocumentSaveMessage::kSaveFailed, bad}}));
    EXPECT_EQ(document->GetPathName(), good) << "a failed Save As keeps the document where it was";
}

TEST_F(KsDocumentTest, UncompressedSaveAsMakesAFolderNamedAfterTheDocument)
{
    KsDocument* document = NewDocument();
    kestotest::AddOvalLayer(*document->GetSketchDoc(), 1000);
    dialogs.Answer(folder / "Doc.xks", 1);
    EXPECT_TRUE(document->SaveAs());
    EXPECT_TRUE(fs::is_regular_file(folder / "Doc" / "Doc.xks"));
    EXPECT_TRUE(fs::is_regular_file(folder / "Doc" / "DOMDocument.xml"));
    EXPECT_EQ(document->GetPathName(), U16(folder / "Doc" / "Doc.xks"));
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"lastFileTypeIndex", -1), 1);
    // Its next Save As starts beside its folder, on the uncompressed type.
    dialogs.requests.clear();
    EXPECT_FALSE(document->SaveAs());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].initialFolder, U16(folder));
    EXPECT_EQ(dialogs.requests[0].filterIndex, 1);
    // Choosing the name inside its own folder keeps it there and remembers
    // the folder above.
    document->SetDirty(true);
    dialogs.Answer(folder / "Doc" / "Doc.xks", 1);
    EXPECT_TRUE(document->SaveAs());
    EXPECT_EQ(document->GetPathName(), U16(folder / "Doc" / "Doc.xks"));
    EXPECT_EQ(KSPreferences::GetProfileString(u"Settings", u"lastFileOpenDirectory", u""), CString(U16(folder)));

    // A folder of that name without the document file: the already-exists
    // message, and the dialog again in the chosen folder.
    KsDocument* other = NewDocument();
    fs::create_directories(folder / "Busy");
    dialogs.requests.clear();
    dialogs.Answer(folder / "Busy.xks", 1);
    EXPECT_FALSE(other->SaveAs());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"A file already exists with the same name '" + U16(folder / "Busy") + u"'"),
              std::u16string::npos);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].initialFolder, U16(folder));
    EXPECT_TRUE(fs::is_empty(folder / "Busy"));
    // The same refused choice made again is refused again and ends the Save
    // As, whatever the dialog would go on answering; another choice after a
    // refusal is refused (or asked about) as the first was. Replacing Doc is
    // declined each time it is asked.
    struct Case {
        std::vector<const char*> choices;  // what the dialog answers, in turn
        size_t dialogs;                    // the dialogs shown, as many alerts
    };
    for (const Case& c : {Case{{"Busy.xks", "Busy.xks", "Busy.xks", "Busy.xks"}, 2},
                          Case{{"Doc.xks", "Doc.xks", "Doc.xks"}, 2},
                          Case{{"Busy.xks", "Doc.xks", "Busy.xks", "Busy.xks", "Busy.xks"}, 4}}) {
        SCOPED_TRACE(c.choices.size());
        alerts.texts.clear();
        dialogs.requests.clear();
        dialogs.answers.clear();
        for (const char* name : c.choices)
            dialogs.Answer(folder / name, 1);
        EXPECT_FALSE(other->SaveAs());
        EXPECT_EQ(dialogs.requests.size(), c.dialogs);
        EXPECT_EQ(alerts.texts.size(), c.dialogs);
        EXPECT_TRUE(other->GetPathName().empty());
    }
    dialogs.answers.clear();
    EXPECT_TRUE(fs::is_empty(folder / "Busy"));
    // An existing document file in that folder: replacing it is asked.
    alerts.texts.clear();
    alerts.answers = {alertstyle::kAnswerYes};
    dialogs.Answer(folder / "Doc.xks", 1);
    EXPECT_FALSE(other->SaveAs()); // the other document has that path
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_NE(alerts.texts[0].find(u"already exists in folder"), std::u16string::npos);
    EXPECT_EQ(alerts.texts[1], u"Doc.xks is already open in another window.\n");
    EXPECT_TRUE(other->GetPathName().empty()); // path kept (none)
    EXPECT_EQ(other->GetTitle(), u"Untitled-2");
}

// The dialog asks about the name as typed; the type's extension it adds
// afterwards can name a file that exists, and replacing that is asked here.
TEST_F(KsDocumentTest, ANameTheDialogGaveItsExtensionToAsksBeforeReplacingAFile)
{
    KsDocument* document = NewDocument();
    kestotest::AddOvalLayer(*document->GetSketchDoc(), 1000);
    std::ofstream(folder / "kept.ksa", std::ios::binary) << "earlier";
    // Declined, the dialog comes back; the same name declined again ends
    // the Save As with the file as it was.
    alerts.answers = {alertstyle::kAnswerNo, alertstyle::kAnswerNo};
    dialogs.Answer(folder / "kept", 0);
    dialogs.Answer(folder / "kept", 0);
    EXPECT_FALSE(document->SaveAs());
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_EQ(alerts.texts[0], u"'" + U16(folder / "kept.ksa") + u"' already exists.\nDo you want to replace it?");
    EXPECT_EQ(alerts.texts[1], alerts.texts[0]);
    EXPECT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(ReadAll(folder / "kept.ksa"), "earlier");
    EXPECT_TRUE(document->GetPathName().empty());
    // Yes replaces it; a name typed with its extension is the dialog's to
    // ask about, and a new name nobody's.
    alerts.texts.clear();
    alerts.answers = {alertstyle::kAnswerYes};
    dialogs.answers.clear();
    dialogs.Answer(folder / "kept", 0);
    EXPECT_TRUE(document->SaveAs());
    EXPECT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(ReadAll(folder / "kept.ksa").substr(0, 2), "PK");
    EXPECT_EQ(document->GetPathName(), U16(folder / "kept.ksa"));
    alerts.texts.clear();
    document->SetDirty(true);
    dialogs.Answer(folder / "kept.ksa", 0);
    EXPECT_TRUE(document->SaveAs());
    dialogs.Answer(folder / "fresh", 0);
    EXPECT_TRUE(document->SaveAs());
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_TRUE(fs::is_regular_file(folder / "fresh.ksa"));
}

TEST_F(KsDocumentTest, StoredFileTypeIndexIsClampedToTheFilters)
{
    KSPreferences::WriteProfileString(u"Settings", u"lastFileOpenDirectory", U16(folder).c_str());
    for (const auto& [stored, shown] : {std::pair{7, 1}, std::pair{-3, 0}, std::pair{1, 1}}) {
        KSPreferences::WriteProfileInt(u"Settings", u"lastFileTypeIndex", stored);
        dialogs.requests.clear();
        EXPECT_FALSE(NewDocument()->SaveAs());
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].filterIndex, shown) << stored;
        EXPECT_EQ(dialogs.requests[0].initialFolder, U16(folder));
    }
}

TEST_F(KsDocumentTest, AScriptsRevertReadsTheSavedDrawingUnaskedOnceItsBracketsEnd)
{
    const fs::path package = kestotest::MakeDrawingDocument(folder / "r.ksa");
    KsDocument* document = Open(package);
    ASSERT_TRUE(document);
    const std::string before = XKSDocumentDump(document->GetSketchDoc());
    // Unchanged, there is nothing to revert: the same document stays.
    JSDeferClose::RevertDocumentNow(document->GetSketchDoc());
    ASSERT_EQ(app->GetActiveDocument(), document);

    kestotest::AddOvalLayer(*document->GetSketchDoc(), 3000);
    alerttest::BoxDriver boxes(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonCancel));
    {
        // Asked for while the drawing is in use, it waits.
        JSDeferClose bracket(document->GetSketchDoc());
        JSDeferClose::RevertDocumentDeferred(document->GetSketchDoc());
        EXPECT_EQ(app->GetActiveDocument(), document);
        EXPECT_TRUE(document->DoIsDirty());
    }
    EXPECT_TRUE(boxes.seen.empty()) << "a script's revert asks nothing";
    EXPECT_TRUE(alerts.texts.empty());
    auto* reverted = dynamic_cast<KsDocument*>(app->GetActiveDocument());
    ASSERT_TRUE(reverted);
    EXPECT_EQ(app->GetDocuments().size(), 1u);
    EXPECT_FALSE(reverted->DoIsDirty());
    EXPECT_EQ(XKSDocumentDump(reverted->GetSketchDoc()), before);
}

TEST_F(KsDocumentTest, RevertCloseQuestionAndOpenOfBothForms)
{
    const fs::path package = kestotest::MakeDrawingDocument(folder / "p.ksa");
    KsDocument* document = Open(package);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->GetView().CanFileRevert()); // nothing changed
    const std::string before = XKSDocumentDump(document->GetSketchDoc());
    kestotest::AddOvalLayer(*document->GetSketchDoc(), 3000);
    EXPECT_TRUE(document->GetView().CanFileRevert());
    const std::string edited = XKSDocumentDump(document->GetSketchDoc());
    {
        // The revert box: Cancel keeps the edit, Revert reads the saved drawing.
        alerttest::BoxDriver boxes(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonCancel));
        EXPECT_TRUE(RunCommand("File.Revert"));
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].title, u"");
        EXPECT_EQ(boxes.seen[0].buttons, u"Revert* Cancel");
        EXPECT_EQ(boxes.seen[0].icon, tarvel::alerts::UI_MessageBox::kIconCaution);
        ASSERT_EQ(app->GetActiveDocument(), document);
        EXPECT_EQ(XKSDocumentDump(document->GetSketchDoc()), edited);
        boxes.SetAct(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonOK));
        EXPECT_TRUE(RunCommand("File.Revert"));
        EXPECT_EQ(boxes.seen.size(), 2u);
    }
    EXPECT_TRUE(alerts.texts.empty());
    auto* reverted = dynamic_cast<KsDocument*>(app->GetActiveDocument());
    ASSERT_TRUE(reverted);
    EXPECT_EQ(app->GetDocuments().size(), 1u);
    EXPECT_FALSE(reverted->DoIsDirty());
    EXPECT_EQ(XKSDocumentDump(reverted->GetSketchDoc()), before);

    // Closing a modified document asks; Yes saves it.
    kestotest::AddOvalLayer(*reverted->GetSketchDoc(), 3000);
    const std::string changed = XKSDocumentDump(reverted->GetSketchDoc());
    alerts.texts.clear();
    alerts.answers = {alertstyle::kAnswerYes};
    EXPECT_TRUE(RunCommand("File.Close"));
    EXPECT_EQ(alerts.texts, std::vector<std::u16string>{u"Save changes to \"p.ksa\"?"});
    EXPECT_FALSE(app->HasOpenDocument());

    // File > Open of the package and of a folder copy: equal documents.
    KsDocument* again = Open(package);
    ASSERT_TRUE(again);
    EXPECT_EQ(XKSDocumentDump(again->GetSketchDoc()), changed);
    dialogs.Answer(folder / "Copy.xks", 1);
    ASSERT_TRUE(again->SaveAs());
    ASSERT_TRUE(app->CloseAllOpenDocuments(true));
    dialogs.answers.push_back({true, {U16(package), U16(folder / "Copy" / "Copy.xks")}, 0});
    EXPECT_TRUE(RunCommand("File.Open"));
    EXPECT_EQ(dialogs.kinds.back(), FileDialogKind::kOpen);
    ASSERT_EQ(app->GetDocuments().size(), 2u);
    auto* first = dynamic_cast<KsDocument*>(app->GetDocuments()[0].get());
    auto* second = dynamic_cast<KsDocument*>(app->GetDocuments()[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(XKSDocumentDump(first->GetSketchDoc()), XKSDocumentDump(second->GetSketchDoc()));
    EXPECT_EQ(XKSDocumentDump(first->GetSketchDoc()), changed);
}

TEST_F(KsDocumentTest, DamagedDocumentsReportOnceAndTheApplicationGoesOn)
{
    kestotest::MakeFile(folder / "bad.ksa", "PK\x03\x04 not really a package");
    alerts.texts.clear();
    app->ProcessCommandLineParamsAndRunEventLoop({u"kestopro", U16(folder / "bad.ksa")});
    EXPECT_FALSE(app->HasOpenDocument());
    // Shown to the user; the status of a window session is that of the quit.
    EXPECT_EQ(app->GetExitStatus(), 0);
    ASSERT_EQ(alerts.texts.size(), 1u); // the open-failure message, once
    EXPECT_NE(alerts.texts[0].find(u"An error occurred opening file"), std::u16string::npos);
    EXPECT_TRUE(RunCommand("File.New"));
    EXPECT_TRUE(app->HasOpenDocument());
}

TEST_F(KsDocumentTest, AFileThatWentAwayIsReportedAndTheNextSaveAsksForAName)
{
    const fs::path path = kestotest::MakeDrawingDocument(folder / "gone.ksa");
    KsDocument* document = Open(path);
    ASSERT_TRUE(document);
    KsDocument* untitled = NewDocument();
    EXPECT_TRUE(untitled->CheckFileBackedOnAppActivate()); // never saved
    EXPECT_TRUE(document->CheckFileBackedOnAppActivate());
    fs::remove(path);
    alerts.texts.clear();
    app->NotifyAppActivation(0);
    app->DoIdle();
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0].substr(0, path.string().size()), U16(path));
    EXPECT_NE(alerts.texts[0].find(u"has been moved or deleted"), std::u16string::npos);
    EXPECT_TRUE(document->DoIsDirty());
    EXPECT_FALSE(document->DoIsFileBacked());
    EXPECT_EQ(document->GetOldFilePath(), U16(path));
    EXPECT_EQ(document->GetModifiedTitle(), u"gone.ksa*");
    dialogs.Answer(folder / "back.ksa", 0);
    app->SetActiveDocument(document);
    EXPECT_TRUE(RunCommand("File.Save"));
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_TRUE(fs::exists(folder / "back.ksa"));
    EXPECT_FALSE(document->DoIsDirty());
}

TEST_F(KsDocumentTest, RecoveryNames)
{
    std::tm when{};
    when.tm_year = 2012 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    EXPECT_EQ(KsDocument::UntitledRecoveryName(u"Untitled-1", when), u"RECOVER_Untitled-1_201235973");
    EXPECT_EQ(KsDocument::UntitledRecoveryName(u"a/../b", when), u"RECOVER_a_.._b_201235973");

    const struct {
        const char16_t* path;
        const char16_t* name;
        const char16_t* recovery;
    } cases[] = {
        {u"/a/b/Doc.ksa", u"/a/b/RECOVER_Doc.ksa", u"/a/b/RECOVER_Doc.ksa"},
        {u"/a/b/Doc/Doc.xks", u"/a/b/RECOVER_Doc.xks", u"/a/b/RECOVER_Doc/RECOVER_Doc.xks"},
        {u"/a/b/Doc/Doc.XKS", u"/a/b/RECOVER_Doc.XKS", u"/a/b/RECOVER_Doc/RECOVER_Doc.XKS"},
    };
    for (const auto& c : cases) {
        KsDocument document(4);
        DocumentOf(*document.GetSketchDoc()).SetPathName(c.path);
        std::u16string name, recovery;
        EXPECT_TRUE(document.MakeAutoRecoverFilename(name, recovery));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(recovery, c.recovery);
    }
}

TEST_F(KsDocumentTest, RecoveryCopiesComeWithEditsAndGoWithSaveAndClose)
{
    app->SetAutoRecoverIntervalMinutes(1);
    const fs::path path = kestotest::MakeDrawingDocument(folder / "Doc" / "Doc.xks");
    KsDocument* document = Open(path);
    ASSERT_TRUE(document);
    const fs::path copy = folder / "RECOVER_Doc" / "RECOVER_Doc.xks";

    orrin::uisupport::ManualTimerBackend::Get().Advance(60000);
    EXPECT_FALSE(fs::exists(copy)); // clean: no copy
    kestotest::AddOvalLayer(*document->GetSketchDoc(), 500);
    orrin::uisupport::ManualTimerBackend::Get().Advance(60000);
    WaitForTheCopy(document);
    EXPECT_TRUE(fs::is_regular_file(copy));
    EXPECT_EQ(ListLines(), std::vector<std::string>{copy.string()});
    EXPECT_TRUE(document->DoIsDirty()); // the copy is not the document

    EXPECT_TRUE(RunCommand("File.Save"));
    EXPECT_FALSE(fs::exists(copy.parent_path()));
    EXPECT_TRUE(ListLines().empty());

    // Closing without saving removes the copy too.
    kestotest::AddOvalLayer(*document->GetSketchDoc(), 700);
    orrin::uisupport::ManualTimerBackend::Get().Advance(60000);
    WaitForTheCopy(document);
    EXPECT_TRUE(fs::exists(copy));
    alerts.answers = {alertstyle::kAnswerNo};
    EXPECT_TRUE(RunCommand("File.Close"));
    EXPECT_FALSE(fs::exists(copy.parent_path()));
    EXPECT_TRUE(ListLines().empty());
    EXPECT_TRUE(fs::exists(path)); // the document itself stays

    // Untitled documents recover into the configuration folder.
    KsDocument* untitled = NewDocument();
    kestotest::AddOvalLayer(*untitled->GetSketchDoc(), 500);
    EXPECT_TRUE(untitled->DoAutoRecover());
    const fs::path untitledCopy = revozodod::utility::UTF16to8(untitled->GetAutoRecoverFileName());
    EXPECT_EQ(untitledCopy.filename().string().rfind("RECOVER_Untitled-1_", 0), 0u);
    EXPECT_EQ(untitledCopy.extension(), ".ksa");
    EXPECT_TRUE(fs::is_regular_file(untitledCopy));
    ASSERT_TRUE(app->CloseSpecificDocument(untitled, true));
    EXPECT_FALSE(fs::exists(untitledCopy));
}

// The end of a session (the program told to stop) asks nothing: every
// document closes, each keeping its recovery copy and its line in the list
// for the next start.
TEST_F(KsDocumentTest, TheEndOfASessionClosesUnaskedAndKeepsTheRecoveryCopies)
{
    const fs::path path = kestotest::MakeDrawingDocument(folder / "Doc" / "Doc.xks");
    KsDocument* document = Open(path);
    ASSERT_TRUE(document);
    kestotest::AddOvalLayer(*document->GetSketchDoc(), 500);
    ASSERT_TRUE(document->DoAutoRecover());
    const fs::path copy = folder / "RECOVER_Doc" / "RECOVER_Doc.xks";
    ASSERT_TRUE(fs::is_regular_file(copy));
    KsDocument* untitled = NewDocument();
    ASSERT_TRUE(untitled);
    kestotest::AddOvalLayer(*untitled->GetSketchDoc(), 500);
    ASSERT_TRUE(untitled->DoAutoRecover());
    const fs::path untitledCopy = revozodod::utility::UTF16to8(untitled->GetAutoRecoverFileName());

    alerts.texts.clear();
    app->CloseDocumentsForEndOfSession();
    EXPECT_TRUE(app->GetDocuments().empty());
    EXPECT_TRUE(alerts.texts.empty()) << revozodod::utility::UTF16to8(alerts.texts[0]);
    EXPECT_TRUE(fs::is_regular_file(copy));
    EXPECT_TRUE(fs::is_regular_file(untitledCopy));
    EXPECT_EQ(ListLines(), (std::vector<std::string>{copy.string(), untitledCopy.string()}));
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(KsDocumentTest, DeleteXKSFileDeletesOnlyListedCopiesNamedAfterTheirFolder)
{
    const fs::path other = kestotest::MakeFile(folder / "Other" / "Doc.xks");
    const fs::path named = kestotest::MakeFile(folder / "Doc" / "Doc.xks");
    const fs::path plain = kestotest::MakeFile(folder / "RECOVER_a.ksa");
    const fs::path target = kestotest::MakeFile(folder / "Target" / "keep.txt");
    fs::create_directories(folder / "Link");
    fs::create_symlink(folder / "Target", folder / "Link" / "Link.xks");
    fs::create_directories(folder / "Via");
    fs::create_directory_symlink(folder / "Target", folder / "Via" / "Target");

    // Not in the list: nothing is deleted.
    EXPECT_FALSE(KsDocument::DeleteXKSFile(U16(named)));
    EXPECT_FALSE(KsDocument::DeleteXKSFile(U16(plain)));
    for (const fs::path& p : {other, named, plain, folder / "Via" / "Target" / "Target.xks",
                              folder / "Link" / "Link.xks"})
        app->AddActiveAutoRecoverFilename(U16(p));
    EXPECT_FALSE(KsDocument::DeleteXKSFile(u""));
    EXPECT_FALSE(KsDocument::DeleteXKSFile(U16(other))); // folder not named after the file
    EXPECT_TRUE(fs::exists(other));
    // A link in place of the document file: its folder goes, the link's
    // target stays.
    EXPECT_TRUE(KsDocument::DeleteXKSFile(U16(folder / "Link" / "Link.xks")));
    EXPECT_FALSE(fs::exists(folder / "Link"));
    EXPECT_TRUE(fs::exists(target));
    // A folder reached through a link is never deleted.
    kestotest::MakeFile(folder / "Target" / "Target.xks");
    EXPECT_FALSE(KsDocument::DeleteXKSFile(U16(folder / "Via" / "Target" / "Target.xks")));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(KsDocument::DeleteXKSFile(U16(named)));
    EXPECT_FALSE(fs::exists(folder / "Doc"));
    EXPECT_TRUE(KsDocument::DeleteXKSFile(U16(plain)));
    EXPECT_FALSE(fs::exists(plain));
}

TEST_F(KsDocumentTest, TheListFileSkipsLongLinesMissingFilesAndRepeats)
{
    const fs::path a = kestotest::MakeFile(folder / "RECOVER_a.ksa");
    const fs::path b = kestotest::MakeFile(folder / "RECOVER_b.ksa");
    {
        std::ofstream out(revozodod::utility::UTF16to8(App::GetAutoRecoverListPath()), std::ios::binary);
        out << a.string() << "\n"
            << "/" << std::string(1100, 'x') << "\n"
            << (folder / "missing.ksa").string() << "\n"
            << a.string() << "\n"
            << b.string();
    }
    // No: the two copies the question names go, and the list with them.
    alerts.answers = {alertstyle::kAnswerNo};
    app->LoadActiveAutoRecoverFilenames();
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0].rfind(u"2 auto-recover files have been detected", 0), 0u);
    EXPECT_NE(alerts.texts[0].find(U16(a) + u"\n  " + U16(b) + u"\n"), std::u16string::npos);
    EXPECT_FALSE(app->HasOpenDocument());
    EXPECT_TRUE(app->GetActiveAutoRecoverFilenames().empty());
    EXPECT_TRUE(ListLines().empty());
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(app->AddActiveAutoRecoverFilename(U16(a)));
    EXPECT_TRUE(app->AddActiveAutoRecoverFilename(U16(b)));
    app->SaveActiveAutoRecoverFilenames();
    EXPECT_EQ(ListLines(), (std::vector<std::string>{a.string(), b.string()}));
    EXPECT_FALSE(app->AddActiveAutoRecoverFilename(revozodod::utility::UTF8to16(a.string())));
    EXPECT_TRUE(app->RemoveActiveAutoRecoverFilename(U16(b)));
    EXPECT_FALSE(app->RemoveActiveAutoRecoverFilename(U16(b)));
}

// A document's recovery copy goes once the user decided about the work:
// saved under a name, closed without saving, quit; it stays while nothing
// else holds the work (a save that failed, a session ended unasked, the
// last row), and only then does the next start offer it.
TEST_F(KsDocumentTest, ARecoveryCopyGoesOnceTheUserDecidedAboutTheWork)
{
    const struct {
        const char* name;
        std::function<void(KsDocument*)> end;
        bool stays;
    } cases[] = {
        {"saved under a name",
         [&](KsDocument*) {
             dialogs.Answer(folder / "named.ksa", 0);
             EXPECT_TRUE(RunCommand("File.Save"));
         },
         false},
        {"closed without saving",
         [&](KsDocument* document) {
             alerts.answers = {alertstyle::kAnswerNo};
             EXPECT_TRUE(app->CloseSpecificDocument(document, false));
         },
         false},
        {"quit", [&](KsDocument*) {
             alerts.answers = {alertstyle::kAnswerNo};
             EXPECT_TRUE(app->CloseAllOpenDocuments(true));
         },
         false},
        {"a save that failed",
         [&](KsDocument*) {
             dialogs.Answer("/proc/kesto-no-such-folder/named.ksa", 0);
             EXPECT_TRUE(RunCommand("File.Save"));
         },
         true},
        {"the end of the session", [&](KsDocument*) { app->CloseDocumentsForEndOfSession(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KsDocument* document = NewDocument();
        ASSERT_TRUE(document);
        kestotest::AddOvalLayer(*document->GetSketchDoc(), 500);
        ASSERT_TRUE(document->DoAutoRecover());
        const fs::path copy = revozodod::utility::UTF16to8(document->GetAutoRecoverFileName());
        ASSERT_TRUE(fs::exists(copy));
        c.end(document);
        EXPECT_EQ(fs::exists(copy), c.stays);
        EXPECT_EQ(ListLines(), c.stays ? std::vector<std::string>{copy.string()} : std::vector<std::string>{});
        if (app->HasOpenDocument()) {
            // It goes once the work is decided about after all.
            alerts.answers = {alertstyle::kAnswerNo};
            EXPECT_TRUE(app->CloseAllOpenDocuments(true));
            EXPECT_FALSE(fs::exists(copy));
        }
        // The next start offers what stayed, and nothing else.
        const bool kept = fs::exists(copy);
        alerts.texts.clear();
        alerts.answers = {alertstyle::kAnswerNo};
        app->LoadActiveAutoRecoverFilenames();
        EXPECT_EQ(alerts.texts.size(), kept ? 1u : 0u);
        EXPECT_FALSE(fs::exists(copy)) << "No lets it go";
        fs::remove(folder / "named.ksa");
    }
}

// The copies a start offers: No lets them go; Yes opens each (modified, as
// its work is in no file of the user's, and not among the recent files),
// and the copy goes once that document is saved under another name or
// closed without saving; saved onto itself it is the user's file. Only a
// copy still listed is offered at the start after.
TEST_F(KsDocumentTest, TheCopiesAStartOffersGoWithNoOrWithTheirDocuments)
{
    const struct {
        const char* name;
        int answer;
        std::function<void(KsDocument*)> then;
        bool fileStays;
        bool offeredAgain;
    } cases[] = {
        {"No", alertstyle::kAnswerNo, nullptr, false, false},
        {"Yes, closed without saving", alertstyle::kAnswerYes,
         [&](KsDocument* document) {
             alerts.answers = {alertstyle::kAnswerNo};
             EXPECT_TRUE(app->CloseSpecificDocument(document, false));
         },
         false, false},
        {"Yes, saved under another name", alertstyle::kAnswerYes,
         [&](KsDocument* document) {
             EXPECT_TRUE(document->SaveAsFile(File(U16(folder / "Other" / "Other.xks"))));
         },
         false, false},
        {"Yes, saved onto itself", alertstyle::kAnswerYes,
         [&](KsDocument*) { EXPECT_TRUE(RunCommand("File.Save")); }, true, false},
        {"Yes, then the session ends", alertstyle::kAnswerYes,
         [&](KsDocument*) { app->CloseDocumentsForEndOfSession(); }, true, true},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "RECOVER_Kept" + std::to_string(++row);
        const fs::path copy = kestotest::MakeDrawingDocument(folder / name / (name + ".xks"));
        std::ofstream(revozodod::utility::UTF16to8(App::GetAutoRecoverListPath()), std::ios::binary)
            << copy.string() << "\n";
        alerts.texts.clear();
        alerts.answers = {c.answer};
        app->LoadActiveAutoRecoverFilenames();
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_EQ(alerts.texts[0].rfind(u"1 auto-recover file has been detected", 0), 0u);
        std::vector<std::u16string> recent;
        app->GetRecentFilesList(recent);
        EXPECT_EQ(std::count(recent.begin(), recent.end(), U16(copy)), 0) << "no file the user opened";
        if (c.then) {
            auto* document = dynamic_cast<KsDocument*>(app->GetBaseDocumentIfOpen(File(U16(copy))));
            ASSERT_TRUE(document);
            EXPECT_TRUE(document->DoIsDirty());
            EXPECT_EQ(ListLines(), std::vector<std::string>{copy.string()}) << "listed while it is open";
            c.then(document);
        } else {
            EXPECT_FALSE(app->HasOpenDocument());
        }
        EXPECT_EQ(fs::exists(copy), c.fileStays);
        app->CloseAllOpenDocuments(false);
        alerts.texts.clear();
        alerts.answers = {alertstyle::kAnswerYes};
        app->LoadActiveAutoRecoverFilenames();
        EXPECT_EQ(alerts.texts.size(), c.offeredAgain ? 1u : 0u);
        app->CloseAllOpenDocuments(false);
        fs::remove_all(folder / name);
        fs::remove_all(folder / "Other");
        fs::remove(revozodod::utility::UTF16to8(App::GetAutoRecoverListPath()));
    }
}

// At the start, Yes to the offer opens the listed copy a session kept.
TEST_F(KsDocumentTest, TheOfferedRecoveryCopyOpensOnYes)
{
    const fs::path copy = kestotest::MakeDrawingDocument(folder / "RECOVER_Kept" / "RECOVER_Kept.xks");
    std::ofstream(revozodod::utility::UTF16to8(App::GetAutoRecoverListPath()), std::ios::binary) << copy.string()
                                                                                                  << "\n";
    alerts.answers = {alertstyle::kAnswerYes};
    app->LoadActiveAutoRecoverFilenames();
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0].rfind(u"1 auto-recover file has been detected", 0), 0u);
    ASSERT_EQ(app->GetDocuments().size(), 1u);
    EXPECT_TRUE(app->GetBaseDocumentIfOpen(revozodod::filesupport::File(U16(copy))));
}

} // namespace

namespace {

TEST_F(KsDocumentTest, TheScriptHostLetsGoOfTheDrawingsScopeAsTheDocumentGoes)
{
    JSInterp* host = JSInterp::GetInstance();
    ASSERT_TRUE(host);
    auto document = std::make_unique<KsDocument>(4);
    ASSERT_TRUE(document->InitNewDocument(u"Scoped"));
    CSketchDoc* drawing = document->GetSketchDoc();
    JsksDoc* scope = host->GetDocumentScope(drawing);
    ASSERT_TRUE(scope);
    host->SetActiveDocument(drawing);
    host->SetCurrentScope(scope);
    document.reset();
    EXPECT_EQ(host->GetActiveDocument(), nullptr);
    EXPECT_EQ(host->GetCurrentScope(), nullptr);
}

TEST_F(KsDocumentTest, TheShippedExampleIsTheDocumentTheProgramWrites)
{
    const fs::path shipped = fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks";
    ASSERT_TRUE(fs::is_regular_file(shipped));
    ASSERT_TRUE(kestopro::WriteWelcomeExample(U16(folder / "Welcome" / "Welcome.xks")));
    KsDocument* example = Open(shipped);
    ASSERT_TRUE(example);
    EXPECT_EQ(example->GetTitle(), u"Welcome.xks");
    EXPECT_FALSE(example->DoIsDirty());
    KsDocument* written = Open(folder / "Welcome" / "Welcome.xks");
    ASSERT_TRUE(written);
    const std::string dump = XKSDocumentDump(example->GetSketchDoc());
    EXPECT_EQ(dump, XKSDocumentDump(written->GetSketchDoc()));
    for (const char* layer : {"Rectangle", "Oval", "Line"})
        EXPECT_NE(dump.find(layer), std::string::npos) << layer;
    EXPECT_TRUE(app->CloseAllOpenDocuments(true));
}

} // namespace
