/*
 * Checks how a path is turned into a document kind, how the kind registry creates documents, and
 * how the shared document base handles closing, saving, titles and reverting. Where the outcome
 * depends on the disk, as in opening and reverting, the tests make real files in a scratch folder.
 * The rest use made-up paths with fake documents, whose state is driven through SetDirty and
 * SetFile. Alerts are answered from a script, and title changes are recorded by a listener.
 */
#include "AppDocuments/Documents.h"
#include "AppDocuments/TextDocument.h"

#include "shell/tests/ShellTestSupport.h"
#include "revozodod/UTF.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

using namespace kestopro;
using revozodod::filesupport::File;

namespace {

TEST(DocumentKindTest, ExtensionTable)
{
    // Only the last extension of the last path part counts: archive.swf.xks is a drawing, and the
    // dot in /d.as/file belongs to a folder. A name that is nothing but an extension, such as .as,
    // counts as having none. Whatever matches no row of the table falls back to a drawing, so a
    // new kind needs its own row here.
    const struct {
        const char16_t* path;
        DocumentKind kind;
    } cases[] = {
        {u"/d/movie.swf", DocumentKind::kSwf},
        {u"/d/Main.as", DocumentKind::kActionScript},
        {u"/d/tool.jsks", DocumentKind::kJsks},
        {u"/d/notes.txt", DocumentKind::kText},
        {u"/d/settings.ini", DocumentKind::kText},
        {u"/d/data.xml", DocumentKind::kText},
        {u"/d/scene.xks", DocumentKind::kDrawing},
        {u"/d/old.ksa", DocumentKind::kDrawing},
        {u"/d/noextension", DocumentKind::kDrawing},
        // Extensions compare exactly.
        {u"/d/MOVIE.SWF", DocumentKind::kDrawing},
        {u"/d/notes.Txt", DocumentKind::kDrawing},
        {u"/d/archive.swf.xks", DocumentKind::kDrawing},
        {u"/d/.as", DocumentKind::kDrawing},
        {u"/d.as/file", DocumentKind::kDrawing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(revozodod::utility::UTF16to8(c.path));
        EXPECT_EQ(DocumentKindForPath(c.path), c.kind);
    }
}

TEST(DocumentKindTest, KindsOpenExistingFilesAndDrawingDocuments)
{
    const auto folder = kestotest::ScratchFolder("standins");
    const auto text = kestotest::MakeFile(folder / "notes.txt");
    kestotest::MakeDrawingDocument(folder / "Welcome" / "Welcome.xks");
    // A folder with a text file's name: the path exists and its extension maps to text, yet it
    // must not open as a text document.
    std::filesystem::create_directories(folder / "folder.txt");
    DocumentKindRegistry kinds;

    File textFile(revozodod::utility::UTF8to16(text.string()));
    auto document = kinds.Create(DocumentKind::kText, &textFile, u"");
    EXPECT_TRUE(document->IsGenericTextDocument());
    EXPECT_TRUE(document->IsTextDocument());
    EXPECT_FALSE(document->IsKsDocument());
    EXPECT_EQ(document->GetTitle(), u"notes.txt");
    EXPECT_EQ(document->GetPathName(), textFile.FullPath());
    EXPECT_TRUE(document->DoIsFileBacked());

    File drawingFolder(revozodod::utility::UTF8to16((folder / "Welcome" / "Welcome.xks").string()));
    auto drawing = kinds.Create(DocumentKind::kDrawing, &drawingFolder, u"");
    EXPECT_TRUE(drawing->IsKsDocument());
    EXPECT_TRUE(drawing->GetView().IsKsDocumentView());
    EXPECT_EQ(drawing->GetTitle(), u"Welcome.xks");

    // Both ways of failing throw instead of returning null: a path with nothing behind it, and a
    // folder where a text file is expected.
    File missing(revozodod::utility::UTF8to16((folder / "missing.xks").string()));
    EXPECT_THROW(kinds.Create(DocumentKind::kDrawing, &missing, u""), DocumentOpenError);
    File textFolder(revozodod::utility::UTF8to16((folder / "folder.txt").string()));
    EXPECT_THROW(kinds.Create(DocumentKind::kText, &textFolder, u""), DocumentOpenError);

    // Without a file, the last argument becomes the title and the document is not file backed.
    auto untitled = kinds.Create(DocumentKind::kDrawing, nullptr, u"Untitled-7");
    EXPECT_EQ(untitled->GetTitle(), u"Untitled-7");
    EXPECT_FALSE(untitled->DoIsFileBacked());

    // A later kind replaces the stand-in.
    kinds.SetFactory(DocumentKind::kText, [](const File*, const std::u16string&) -> std::unique_ptr<BaseDocument> {
        // This factory ignores the file it is given, so the title tells which factory ran:
        // "replaced" here, where the earlier one gave "notes.txt" for the same file.
        auto replaced = std::make_unique<JSKSDocument>();
        replaced->SetUntitledFileName(u"replaced");
        return replaced;
    });
    EXPECT_EQ(kinds.Create(DocumentKind::kText, &textFile, u"")->GetTitle(), u"replaced");
}

TEST(BaseDocumentTest, CloseQuestionOfAModifiedDocument)
{
    // Counts the writes and lets each row decide whether they succeed, so a refused save can be
    // told from one that was never tried.
    struct SavingDocument : kestotest::FakeDocument {
        SavingDocument() : kestotest::FakeDocument(File(u"/d/a.xks"), u"") {}
        bool writes = true;
        int writesAsked = 0;
        bool Write(const File&) override
        {
            ++writesAsked;
            return writes;
        }
    };
    // Closing is allowed when nothing changed, after No, or after a Yes whose save succeeded. An
    // answer of 0 counts as Cancel, so a question left without a choice never loses work.
    const struct {
        const char* what;
        bool dirty;
        int answer;
        bool writes;
        bool canClose;
        int prompts;
        int saves;
    } cases[] = {
        {"clean: no question", false, 0, true, true, 0, 0},
        {"yes saves", true, alertstyle::kAnswerYes, true, true, 1, 1},
        {"yes with a failed save stays", true, alertstyle::kAnswerYes, false, false, 1, 1},
        {"no drops the changes", true, alertstyle::kAnswerNo, true, true, 1, 0},
        {"cancel stays", true, alertstyle::kAnswerCancel, true, false, 1, 0},
        {"no answer stays", true, 0, true, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row, so the count of texts starts at zero.
        kestotest::ScriptedAlertHandler alerts;
        alerts.answers = {c.answer};
        SavingDocument document;
        document.writes = c.writes;
        document.SetDirty(c.dirty);
        EXPECT_EQ(document.CanClose(), c.canClose);
        EXPECT_EQ(static_cast<int>(alerts.texts.size()), c.prompts);
        EXPECT_EQ(document.writesAsked, c.saves);
        // The clean row shows no alert, so there is no first text to index.
        if (c.prompts) {
            EXPECT_EQ(alerts.texts[0], u"Save changes to \"a.xks\"?");
        }
        // CanClose does not clear the mark itself; only a successful write does. After No the
        // document may close but is still dirty: one prompt, no saves, so true && !(0 && true)
        // gives true.
        EXPECT_EQ(document.DoIsDirty(), c.dirty && !(c.saves && c.writes));
    }
}

TEST(BaseDocumentTest, TheBaseWritesNothing)
{
    kestotest::FakeDocument document(File(u"/d/a.xks"), u"");
    EXPECT_TRUE(document.Save()); // nothing changed: the file holds it already
    document.SetDirty(true);
    EXPECT_FALSE(document.Save());
    EXPECT_TRUE(document.DoIsDirty());
    EXPECT_EQ(document.GetModifiedTitle(), u"a.xks*");
    // Nor can they be saved as another file, or saved at all while untitled.
    kestotest::FakeDocument untitled(std::nullopt, u"Untitled-1");
    EXPECT_FALSE(untitled.SaveAsFile(File(u"/d/b.xks")));
    EXPECT_FALSE(untitled.DoIsFileBacked());
    // Fails although nothing changed, unlike the clean document above: with no file there is
    // nothing that already holds the content.
    EXPECT_FALSE(untitled.Save());
}

TEST(BaseDocumentTest, TitleMessagesFollowTheDirtyStateAndTheFile)
{
    struct Titles : orrin::messaging::Listener<const kestopro::DocumentTitleChangedMessage&> {
        std::vector<bool> seen;
        void ListenToMessage(const kestopro::DocumentTitleChangedMessage& m) override { seen.push_back(m.dirty); }
    } titles;
    kestotest::FakeDocument document(std::nullopt, u"Untitled-1");
    titles.ListenTo(document.GetTitleChangedBroadcaster());

    document.SetDirty(true);
    EXPECT_EQ(document.GetModifiedTitle(), u"Untitled-1*");
    document.SetDirty(true); // unchanged: no message
    document.SetDirty(false);
    EXPECT_EQ(document.GetModifiedTitle(), u"Untitled-1");
    // Three SetDirty calls give two messages, since the repeated true changes nothing.
    EXPECT_EQ(titles.seen, (std::vector<bool>{true, false}));

    // A new file always tells the listeners, with false.
    titles.seen.clear();
    // The document is already clean here, so the message comes from the new file and not from a
    // change of the mark.
    document.SetFile(File(u"/d/a.xks"));
    EXPECT_EQ(titles.seen, std::vector<bool>{false});
    EXPECT_EQ(document.GetModifiedTitle(), u"a.xks");

    // A document whose file went away shows the old file name while it has
    // no title of its own.
    kestotest::FakeDocument lost(std::nullopt, u"");
    lost.SetOldFilePath(u"/d/work/gone.xks");
    lost.SetDirty(true);
    EXPECT_EQ(lost.GetModifiedTitle(), u"gone.xks*");
    // A path without a folder part is shown as it is, while /d/work/gone.xks was cut to its last
    // part.
    lost.SetOldFilePath(u"plain.xks");
    EXPECT_EQ(lost.GetModifiedTitle(), u"plain.xks*");
}

TEST(BaseDocumentTest, RevertNeedsAWritableFileAndChanges)
{
    const auto folder = kestotest::ScratchFolder("revert");
    const auto path = kestotest::MakeFile(folder / "a.xks");
    kestotest::FakeDocument document(File(revozodod::utility::UTF8to16(path.string())), u"");
    EXPECT_FALSE(document.CanRevertDocument()); // nothing changed
    document.SetDirty(true);
    EXPECT_TRUE(document.CanRevertDocument());
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // A user such as root can write despite the permission bits, so the refusal is expected only
    // where the system really denies writing.
    if (::access(path.c_str(), W_OK) != 0) {
        EXPECT_FALSE(document.CanRevertDocument()); // read-only
    }
    // Writable again before it is removed, so that the next refusal comes from the missing file
    // and not from the permissions.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    std::filesystem::remove(path);
    EXPECT_FALSE(document.CanRevertDocument()); // gone
    kestotest::FakeDocument untitled(std::nullopt, u"Untitled-2");
    untitled.SetDirty(true);
    EXPECT_FALSE(untitled.CanRevertDocument());
}

} // namespace
