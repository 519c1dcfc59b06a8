// The code model's projects against a recording service: one project per
// drawing document of ActionScript 3.0, loaded once, unloaded or deleted
// when the document closes, moved by a save under a new name; the class
// path strings and the SWC hash folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CodeView/CodeModel/CodeModelClasspathManager.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "orrin/AppBase.h"
#include "CodeView/CodeModel/tests/RecordingConnection.h"
#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"
#include "Stage/tests/StageFixture.h"
#include "AppFramework/DocumentServices.h"
#include "AppFramework/SketchDoc.h"
#include "Utility/ConfigurationFolders.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include <sys/stat.h>
#include <filesystem>
#include "Cursor/KsCursor.h"
#include "Preferences/KSPreferences.h"
#include "AppDocuments/KsDocument.h"
#include "AppMessages/Messages.h"
#include "AppDocuments/TextDocument.h"

namespace {

using codemodeltest::RecordingConnection;
using kestoauth::CodeModelClasspathManager;
using kestoauth::CodeModelManager;

// Runs the tests against the process-wide manager with its connection swapped for a recorder, so a
// test acts on documents or broadcasts messages and then compares the exact, ordered list of
// service calls. The manager outlives a single test, which is why several tests close their
// drawing or file at the end.
class CodeModelProjectsTest : public codeeditortest::CodeEditorTest {
protected:
    void SetUp() override
    {
        CodeEditorTest::SetUp();
        model = CodeModelManager::Instance();
        // The raw pointer is taken before the move, because the manager owns the recorder
        // afterwards. The pointer is good only while the manager keeps this connection.
        auto connection = std::make_unique<RecordingConnection>();
        service = connection.get();
        model->SetConnection(std::move(connection));
    }
    // The calls of the service by name, with the project or file.
    std::vector<std::string> Calls()
    {
        // Shortens a call to its name and project, so tests needn't spell out the machine's class
        // path. Entries are joined by ";" and just the first follows a comma, so the cut falls at
        // the start of the class path: "loadProject(/w/d.ksa,src:/w/src/;lib:/x/;)" becomes
        // "loadProject(/w/d.ksa,...)". Both prefixes are tried because the source part may be
        // empty.
        std::vector<std::string> out;
        for (const std::string& call : service->calls) {
            std::string c = call;
            if (const size_t comma = c.find(",lib:"); comma != std::string::npos)
                c = c.substr(0, comma) + ",...)";
            if (const size_t comma = c.find(",src:"); comma != std::string::npos)
                c = c.substr(0, comma) + ",...)";
            out.push_back(c);
        }
        // Reading empties the record, so a result covers just the calls since the last read. A
        // bare Calls() in a test throws away the setup's calls.
        service->calls.clear();
        return out;
    }
    // Not owned by the fixture. Both pointers are stale once a test has called Terminate().
    CodeModelManager* model = nullptr;
    RecordingConnection* service = nullptr;
};

TEST_F(CodeModelProjectsTest, ADrawingsProjectLoadsOnceAndGoesWithTheDocument)
{
    // The two drawings differ in having a path. With a path the project's name is that path;
    // without one it is made from the title, as a file in a folder of the same name below
    // "CodeModel".
    stagetest::StageDocument saved, unsaved;
    saved.doc.SetASVersion(3);
    saved.doc.SetPathName(u"/w/d.ksa", false);
    unsaved.doc.SetASVersion(3);
    unsaved.doc.SetTitle(CString(u"Untitled-1"));
    const std::string project = RecordingConnection::Narrow(CodeModelManager::GetProjectName(&unsaved.doc));
    ASSERT_NE(project.find("CodeModel/Untitled-1/Untitled-1.ksa"), std::string::npos) << project;
    EXPECT_EQ(CodeModelManager::GetProjectName(&saved.doc), u"/w/d.ksa");

    model->UpdateActiveDocument(&saved.doc);
    model->UpdateActiveDocument(&saved.doc);
    // The drawing's frame scripts go under the project's name plus ".as". The last argument is 1
    // for this file of the drawing itself; a separate script file opened in a project gets 0.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loadProject(/w/d.ksa,...)", "openFileInProject(/w/d.ksa,/w/d.ksa.as,1)"}))
        << "activated twice, loaded and opened once";
    EXPECT_TRUE(model->codeModelEnabled);
    EXPECT_EQ(model->GetCurrentFile(), u"/w/d.ksa.as");
    model->UpdateActiveDocument(&unsaved.doc);
    Calls();

    // The file is closed before its project goes. A drawing without a path has its project
    // deleted, one with a path has it merely unloaded, as the second close below shows.
    CodeModelManager::NotifyDocumentClosed(&unsaved.doc);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"closeFile(" + project + ".as)", "deleteProject(" + project + ")"}));
    CodeModelManager::NotifyDocumentClosed(&unsaved.doc);
    EXPECT_TRUE(Calls().empty()) << "a second close does nothing";
    // Hints depend on whether some project is left, not on the document that closed: the saved
    // drawing's project is still loaded here, and the flag falls when that one closes too.
    EXPECT_TRUE(model->codeModelEnabled) << "a project is still loaded";
    CodeModelManager::NotifyDocumentClosed(&saved.doc);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"closeFile(/w/d.ksa.as)", "unloadProject(/w/d.ksa)"}));
    EXPECT_FALSE(model->codeModelEnabled);
}

TEST_F(CodeModelProjectsTest, ASaveUnderANewNameMovesTheProject)
{
    stagetest::StageDocument drawing;
    drawing.doc.SetASVersion(3);
    drawing.doc.SetPathName(u"/w/old.ksa", false);
    model->UpdateActiveDocument(&drawing.doc);
    Calls();
    // The SWC hash folders of both names, with a file each.
    std::u16string oldHash, newHash;
    // Asking for the hash folder gives its path; the test makes the folders itself so that there
    // is something on disk to delete or keep.
    model->GetClasspathManager().GetSwcHashClasspath(u"/w/old.ksa", oldHash);
    model->GetClasspathManager().GetSwcHashClasspath(u"/w/new.ksa", newHash);
    ASSERT_FALSE(oldHash.empty());
    for (const std::u16string& hash : {oldHash, newHash}) {
        std::filesystem::create_directories(std::filesystem::path(hash));
        WriteFile(std::filesystem::path(hash) / "a.swc", "swc");
    }
    // The order matters. The new name is announced while the document still has its old path,
    // which is when the two can be compared; the path changes next, and the finished save then
    // removes the old project and loads the new one.
    CodeModelManager::NotifyDocumentToBeSaved(&drawing.doc, u"/w/new.ksa");
    drawing.doc.SetPathName(u"/w/new.ksa", false);
    CodeModelManager::NotifyDocumentSaved(&drawing.doc);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"closeFile(/w/old.ksa.as)", "deleteProject(/w/old.ksa)",
                                                 "loadProject(/w/new.ksa,...)",
                                                 "openFileInProject(/w/new.ksa,/w/new.ksa.as,1)"}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(oldHash))) << "the old name's hash folder goes";
    // A plain save reloads without deleting.
    CodeModelManager::NotifyDocumentToBeSaved(&drawing.doc, u"/W/NEW.ksa");
    // The announced "/W/NEW.ksa" differs from the document's path in letter case alone and counts
    // as the same name. So the project is loaded again, but its script file is neither closed nor
    // reopened and the hash folder keeps its file.
    CodeModelManager::NotifyDocumentSaved(&drawing.doc);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loadProject(/w/new.ksa,...)"}));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(newHash) / "a.swc"));
    std::filesystem::remove_all(std::filesystem::path(newHash));
}

// Only a project's own folder inside the hash cache is deleted, never what
// a link there points to; the hash cache goes when its manager ends, and
// nothing else of the code-model folder.
TEST_F(CodeModelProjectsTest, HashFoldersAreDeletedOnlyInsideTheHashCache)
{
    namespace fs = std::filesystem;
    CodeModelClasspathManager& paths = model->GetClasspathManager();
    // The cache lies at CodeModel/cm-cache/hashCache. Pinning the last three folder names matters
    // because this root is deleted recursively further down.
    const fs::path root(paths.GetHashCacheRoot());
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(root.is_absolute());
    EXPECT_EQ(root.filename(), "hashCache");
    EXPECT_EQ(root.parent_path().filename(), "cm-cache");
    EXPECT_EQ(root.parent_path().parent_path().filename(), "CodeModel");

    std::u16string own, linked;
    paths.GetSwcHashClasspath(u"/w/own.ksa", own);
    paths.GetSwcHashClasspath(u"/w/linked.ksa", linked);
    EXPECT_EQ(fs::path(own).parent_path(), root);
    // Also makes the root, which has to exist before the link can be created in it below. The
    // nested file shows that a folder with contents goes as a whole.
    fs::create_directories(fs::path(own) / "inner");
    WriteFile(fs::path(own) / "inner" / "a.swc", "swc");
    const fs::path outside = PrefFolder("cm-outside");
    WriteFile(outside / "keep.swc", "swc");
    // The link sits exactly where the project's hash folder would be, so a deletion that went
    // through it would take keep.swc in the outside folder.
    fs::create_directory_symlink(outside, fs::path(linked));

    // Three cases in turn: a real folder, a link in place of the folder, and a project whose
    // folder was not made, which has to pass without an error.
    paths.DeleteSwcHashCache(u"/w/own.ksa");
    paths.DeleteSwcHashCache(u"/w/linked.ksa");
    paths.DeleteSwcHashCache(u"/w/never-made.ksa");
    EXPECT_FALSE(fs::exists(fs::path(own)));
    EXPECT_TRUE(fs::exists(outside / "keep.swc")) << "a link is not followed";
    // Removes the link itself and not its target, and does no harm if the link has already gone.
    fs::remove(fs::path(linked));

    // A second manager shares the root; when it ends the root goes, the
    // folders around it stay.
    const fs::path beside = root.parent_path() / "beside.txt";
    // A neighbour of the hash cache inside cm-cache: it would vanish if the manager deleted one
    // level too high.
    WriteFile(beside, "x");
    auto other = std::make_unique<CodeModelClasspathManager>();
    ASSERT_EQ(fs::path(other->GetHashCacheRoot()), root);
    fs::create_directories(root / "p");
    // Ends the second manager here rather than at the end of the test, so that the effect of its
    // destructor can be checked.
    other.reset();
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::exists(beside));
    EXPECT_TRUE(fs::exists(outside / "keep.swc"));
    fs::remove(beside);
    fs::remove_all(outside);
    // The fixture's manager is still alive and has the same root, which the second manager has
    // just deleted, so the folder is put back.
    fs::create_directories(root);
}

// Without a user configuration folder there is no hash cache: no project
// has a hash folder, none is written or sent (at the filesystem's root or
// anywhere), and nothing is deleted.
TEST_F(CodeModelProjectsTest, WithoutAUserConfigurationFolderNoHashFolderIsUsed)
{
    // Takes the variables away for the length of a scope. The environment belongs to the whole
    // process, so the destructor has to restore it or later tests would run without a
    // configuration folder. Variables that weren't set are not recorded and stay unset.
    struct NoConfiguration {
        // Holds copies of the values, since the pointer from getenv may no longer be valid after
        // unsetenv.
        std::vector<std::pair<const char*, std::string>> saved;
        NoConfiguration()
        {
            for (const char* name : {"KESTO_HOME_ROOT", "KESTO_TEST_ROOT", "XDG_CONFIG_HOME", "HOME"}) {
                if (const char* value = std::getenv(name))
                    saved.emplace_back(name, value);
                ::unsetenv(name);
            }
        }
        ~NoConfiguration()
        {
            for (const auto& [name, value] : saved)
                ::setenv(name, value.c_str(), 1);
        }
    };
    stagetest::StageDocument drawing;
    drawing.doc.SetASVersion(3);
    drawing.doc.SetPathName(u"/w/d.ksa", false);
    std::u16string hash, classPath;
    {
        // Declared before the manager on purpose: the manager is built with the variables gone,
        // and as locals are destroyed in reverse order, it also ends before they come back.
        NoConfiguration none;
        CodeModelClasspathManager paths;
        EXPECT_TRUE(paths.GetHashCacheRoot().empty());
        paths.GetSwcHashClasspath(u"/w/d.ksa", hash);
        classPath = paths.GetClasspathInfo(&drawing.doc, true);
        paths.DeleteSwcHashCache(u"/w/d.ksa");
    }
    EXPECT_TRUE(hash.empty()) << RecordingConnection::Narrow(hash);
    // Every library entry names a folder below a folder of its own, never
    // one at the root.
    size_t start = 0;
    while (start < classPath.size()) {
        // For a last entry without ";" the search gives npos; the substring then runs to the end
        // of the string and the next line ends the loop.
        const size_t end = classPath.find(u';', start);
        const std::u16string entry = classPath.substr(start, end - start);
        start = end == std::u16string::npos ? classPath.size() : end + 1;
        // Index 4 is the leading slash, so the search from 5 finds the second one. In "lib:/p/"
        // that is index 6, the last character: a folder directly at the root, which fails. In
        // "lib:/a/p/" it is also 6, but the last index is 8, so the entry passes.
        if (entry.rfind(u"lib:/", 0) == 0)
            EXPECT_NE(entry.find(u'/', 5), entry.size() - 1) << RecordingConnection::Narrow(entry);
    }
}

// A folder document's project is its folder while the file written is the
// ".xks" file inside it: a plain save keeps the project.
TEST_F(CodeModelProjectsTest, APlainSaveOfAFolderDocumentKeepsItsProject)
{
    stagetest::StageDocument drawing;
    drawing.doc.SetASVersion(3);
    drawing.doc.SetUncompressed(true);
    drawing.doc.SetPathName(u"/w/Doc/Doc.xks", false);
    ASSERT_EQ(CodeModelManager::GetProjectName(&drawing.doc), u"/w/Doc");
    model->UpdateActiveDocument(&drawing.doc);
    Calls();
    // The name announced is the file "/w/Doc/Doc.xks" while the project is "/w/Doc". Comparing the
    // two strings as they stand would take this plain save for a move and delete the project.
    CodeModelManager::NotifyDocumentToBeSaved(&drawing.doc, u"/w/Doc/Doc.xks");
    CodeModelManager::NotifyDocumentSaved(&drawing.doc);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loadProject(/w/Doc,...)"})) << "nothing closed or deleted";

    CodeModelManager::NotifyDocumentToBeSaved(&drawing.doc, u"/w/New/New.xks");
    drawing.doc.SetPathName(u"/w/New/New.xks", false);
    CodeModelManager::NotifyDocumentSaved(&drawing.doc);
    // The script's name is the project's name plus ".as", so for a folder document it lies beside
    // the folder, "/w/New.as", and not inside it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"closeFile(/w/Doc.as)", "deleteProject(/w/Doc)",
                                                 "loadProject(/w/New,...)", "openFileInProject(/w/New,/w/New.as,1)"}));
    CodeModelManager::NotifyDocumentClosed(&drawing.doc);
}

TEST_F(CodeModelProjectsTest, TheDocumentsSaveMessagesMoveItsProjectOnlyWhenTheSaveEnds)
{
    using kestopro::messaging::KsDocumentSaveMessage;
    kestopro::KsDocument document(4);
    CSketchDoc& doc = *document.GetSketchDoc();
    doc.SetASVersion(3);
    doc.SetPathName(u"/w/old.ksa", false);
    model->UpdateActiveDocument(&doc);
    Calls();
    // The same steps as the static notices in the tests above, but reached through the broadcaster
    // that the documents use. The message carries the outer document, while the project belongs to
    // the CSketchDoc inside it.
    auto& saving = kestopro::messaging::GetKsDocumentSaveMessageBroadcaster();
    // Four messages and one expected call: announcing a save sends nothing, and neither does the
    // failure. Had the failed name been kept, the later kSaved could be taken for a move away from
    // old.ksa.
    saving.BroadcastMessage(KsDocumentSaveMessage{&document, u"/w/gone.ksa", KsDocumentSaveMessage::kToBeSaved});
    saving.BroadcastMessage(KsDocumentSaveMessage{&document, u"/w/gone.ksa", KsDocumentSaveMessage::kSaveFailed});
    saving.BroadcastMessage(KsDocumentSaveMessage{&document, u"/w/old.ksa", KsDocumentSaveMessage::kToBeSaved});
    saving.BroadcastMessage(KsDocumentSaveMessage{&document, u"/w/old.ksa", KsDocumentSaveMessage::kSaved});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loadProject(/w/old.ksa,...)"}))
        << "a failed save under a new name forgets the name; the plain save after it deletes nothing";

    // Now the move succeeds, with the path changed between the two messages, so the old project
    // goes and the new one is loaded.
    saving.BroadcastMessage(KsDocumentSaveMessage{&document, u"/w/new.ksa", KsDocumentSaveMessage::kToBeSaved});
    doc.SetPathName(u"/w/new.ksa", false);
    saving.BroadcastMessage(KsDocumentSaveMessage{&document, u"/w/new.ksa", KsDocumentSaveMessage::kSaved});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"closeFile(/w/old.ksa.as)", "deleteProject(/w/old.ksa)",
                                                 "loadProject(/w/new.ksa,...)",
                                                 "openFileInProject(/w/new.ksa,/w/new.ksa.as,1)"}));
    CodeModelManager::NotifyDocumentClosed(&doc);
}

TEST_F(CodeModelProjectsTest, AScriptSavedInPlaceIsReadAgainAndOneSavedElsewhereIsOpenedThere)
{
    using kestopro::messaging::KsDocumentSaveMessage;
    kestopro::ASDocument script(revozodod::filesupport::File(u"/w/A.as"));
    auto& saving = kestopro::messaging::GetKsDocumentSaveMessageBroadcaster();
    // Unlike a drawing, a script is handled at the announcement; no kSaved message is needed. The
    // name in the message is compared with the script's own file: the same name means a changed
    // file on disk.
    saving.BroadcastMessage(KsDocumentSaveMessage{&script, u"/w/A.as", KsDocumentSaveMessage::kToBeSaved});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"diskFileChanged(/w/A.as)"}));
    // The script object still belongs to A.as while the message names B.as, so the service is told
    // to open the new file, which also becomes the current one.
    saving.BroadcastMessage(KsDocumentSaveMessage{&script, u"/w/B.as", KsDocumentSaveMessage::kToBeSaved});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"openFile(/w/B.as)"}));
    EXPECT_EQ(model->GetCurrentFile(), u"/w/B.as");
    // Leaves no script open in the manager, which the next test may share.
    model->CloseFile(u"/w/B.as");
}

TEST_F(CodeModelProjectsTest, AScriptDocumentThatClosesIsClosedInTheService)
{
    kestopro::ASDocument script(revozodod::filesupport::File(u"/w/C.as"));
    kestopro::ASDocument other(revozodod::filesupport::File(u"/w/D.as"));
    // C.as alone is opened in the service. D.as has a document but no open file, so its closing
    // must send nothing.
    model->OpenFile(u"/w/C.as");
    Calls();
    auto& status = orrin::app::DocumentApplication::GetDocStatusNotifier();
    // Both messages reach the manager but neither fits: the first concerns the open file without
    // closing it, the second closes a document whose file isn't open.
    status.BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kBecameActive, &script));
    status.BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, &other));
    EXPECT_EQ(Calls(), std::vector<std::string>{}) << "only an open file closes, and only when its document closes";
    status.BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, &script));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"closeFile(/w/C.as)"}));
}

TEST_F(CodeModelProjectsTest, AScriptFileOpensInItsTargetsProject)
{
    stagetest::StageDocument drawing;
    drawing.doc.SetASVersion(3);
    drawing.doc.SetPathName(u"/w/d.ksa", false);
    // Stands in for the script. Its address identifies it to the manager; the test gives the value
    // no meaning.
    int script = 0;
    // A target opens the file in that drawing's project and a null target closes it. Each notice
    // is given twice to show that the repeat sends nothing. The drawing was not activated, and no
    // loadProject is expected for it.
    model->NotifyProjectChanged(&script, u"/w/A.as", &drawing.doc);
    model->NotifyProjectChanged(&script, u"/w/A.as", &drawing.doc);
    model->NotifyProjectChanged(&script, u"/w/A.as", nullptr);
    model->NotifyProjectChanged(&script, u"/w/A.as", nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"openFileInProject(/w/d.ksa,/w/A.as,0)", "closeFile(/w/A.as)"}))
        << "an open file is opened once and closed once";
}

// The documents' notices do nothing while no manager exists: none is made
// for them (which would start the service).
TEST_F(CodeModelProjectsTest, NoticesMakeNoManager)
{
    stagetest::StageDocument drawing;
    drawing.doc.SetASVersion(3);
    drawing.doc.SetPathName(u"/w/d.ksa", false);
    // From here on model and service must not be used, as the manager behind them is gone; the
    // rest of the test keeps to static functions. The next SetUp gets a new manager from
    // Instance().
    CodeModelManager::Terminate();
    int script = 0;
    CodeModelManager::NotifyClassPathChanged(&drawing.doc);
    CodeModelManager::NotifyProjectChanged(&script, u"/w/A.as", &drawing.doc);
    CodeModelManager::NotifyDocumentToBeSaved(&drawing.doc, u"/w/e.ksa");
    CodeModelManager::NotifyDocumentSaved(&drawing.doc);
    CodeModelManager::NotifyDocumentSaveFailed();
    CodeModelManager::NotifyScriptToBeSaved(u"/w/A.as", u"/w/B.as");
    CodeModelManager::NotifyDocumentClosed(&drawing.doc);
    // PeekInstance() looks without creating. Instance() would make a manager and so spoil the
    // check.
    EXPECT_EQ(CodeModelManager::PeekInstance(), nullptr);
}

TEST_F(CodeModelProjectsTest, ScriptTwoDocumentsHaveNoCodeModel)
{
    stagetest::StageDocument as2;
    as2.doc.SetASVersion(2);
    as2.doc.SetPathName(u"/w/two.ksa", false);
    model->UpdateActiveDocument(&as2.doc);
    EXPECT_FALSE(model->codeModelEnabled);
    EXPECT_FALSE(model->IsProjectLoaded(&as2.doc));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"openFileInProject(/w/two.ksa,/w/two.ksa.as,1)"}))
        << "its frame scripts still open under its name, for which nothing was loaded";
}

// Documents of kinds 3 and 6 have their ActionScript 3.0 project loaded
// but no code hints on activation; a class-path reload (which tests the
// script version alone) turns them on.
TEST_F(CodeModelProjectsTest, DocumentKindsThreeAndSixLoadTheirProjectWithoutHints)
{
    // Kind 0 is the ordinary case for comparison: all three kinds send the same calls and differ
    // just in the flag after activation.
    struct Case {
        int type;
        bool enabled;
    } const cases[] = {{0, true}, {3, false}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        stagetest::StageDocument drawing(c.type);
        ASSERT_EQ(drawing.doc.GetType(), c.type);
        drawing.doc.SetASVersion(3);
        drawing.doc.SetPathName(u"/w/d.ksa", false);
        model->UpdateActiveDocument(&drawing.doc);
        EXPECT_EQ(model->codeModelEnabled, c.enabled);
        EXPECT_TRUE(model->IsProjectLoaded(&drawing.doc));
        EXPECT_EQ(Calls(), (std::vector<std::string>{"loadProject(/w/d.ksa,...)", "openFileInProject(/w/d.ksa,/w/d.ksa.as,1)"}));
        // Follows the activation so that the flag can be seen to change from false to true for
        // kinds 3 and 6; for kind 0 it is already true.
        CodeModelManager::NotifyClassPathChanged(&drawing.doc);
        EXPECT_TRUE(model->codeModelEnabled);
        // All cases use the same path, hence the same project name. Without this close the next
        // case would find the project loaded and send no loadProject.
        CodeModelManager::NotifyDocumentClosed(&drawing.doc);
        EXPECT_FALSE(model->IsProjectLoaded(&drawing.doc));
        Calls();
    }
}

TEST_F(CodeModelProjectsTest, ClassPathStringsAndHashFolders)
{
    std::u16string out;
    // "src" is relative and is resolved against the folder of the project file, giving "/w/src/";
    // the empty entry between the semicolons is dropped; "/abs/s" is kept. An entry gets the
    // prefix in front and "/;" behind.
    CodeModelClasspathManager::AddClasspaths(u"src;;/abs/s", u"/w/d.ksa", u"src:", out);
    EXPECT_EQ(out, u"src:/w/src/;src:/abs/s/;");
    out.clear();
    CodeModelClasspathManager::AddClasspaths(u"lib/a.swc;rel", u"", u"lib:", out);
    EXPECT_EQ(out, u"") << "relative entries without a project are left out";
    // A folder document's project is its folder: its entries lie inside it.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "cm-folder-document";
    std::filesystem::create_directories(folder);
    const std::u16string project = folder.u16string();
    out.clear();
    // The project is a directory here, so its last part isn't cut off as "d.ksa" was above: "."
    // gives the folder itself and "src" a folder inside it.
    CodeModelClasspathManager::AddClasspaths(u".;src", project, u"src:", out);
    EXPECT_EQ(out, u"src:" + project + u"/;src:" + project + u"/src/;");
    std::filesystem::remove_all(folder);

    CodeModelClasspathManager& paths = model->GetClasspathManager();
    std::u16string hash, again, other;
    // The name has to be the same on each request, since saving and deleting find the folder by
    // computing it again from the project's name, and different for another project.
    paths.GetSwcHashClasspath(u"/w/d.ksa", hash);
    paths.GetSwcHashClasspath(u"/w/d.ksa", again);
    paths.GetSwcHashClasspath(u"/w/e.ksa", other);
    EXPECT_EQ(hash, again);
    EXPECT_NE(hash, other);
    // The search starts behind the root, whose own path may well contain dots.
    EXPECT_EQ(hash.find(u'.', paths.GetHashCacheRoot().size()), std::u16string::npos) << "no dots in the name";

    kestoauth::ClassPathInfo info;
    info.projectName = u"/w/d.ksa";
    info.sourcePaths = u"src;;/abs/s";
    info.playerGlobalClassPath = u"/app/ActionScript 3.0/QX9";
    info.swcHashFolder = hash;
    // The string still holds the result of the earlier call, and the exact comparison shows that
    // it is replaced, not added to. The order is sources, the player's folder, libraries, then the
    // hash folder.
    CodeModelClasspathManager::BuildClassPathXML(info, out);
    EXPECT_EQ(out, u"src:/w/src/;src:/abs/s/;lib:/app/ActionScript 3.0/QX9/;lib:" + hash + u"/;");
    info.sourcePaths.clear();
    info.libraryPaths = u"/lib/a.swc";
    // With no sources the string begins at the player's entry. The library is a file, yet its
    // entry ends in "/;" like that of a folder.
    CodeModelClasspathManager::BuildClassPathXML(info, out);
    EXPECT_EQ(out, u"lib:/app/ActionScript 3.0/QX9/;lib:/lib/a.swc/;lib:" + hash + u"/;");
}

// The player's class path comes from the document's target player when its
// library names class definitions, resolved against the project and cut to
// their folder; else it is the program's "QX9" folder.
TEST_F(CodeModelProjectsTest, ThePlayersClassPathIsTheTargetPlayersDefinitionsFolder)
{
    // Static because the member function of a local struct can't use the function's automatic
    // variables.
    static const documentservices::Procs saved = documentservices::GetProcs();
    // Puts the real procedures back however the test is left; they are shared by the whole
    // process.
    struct Restore {
        ~Restore() { documentservices::SetProcs(saved); }
    } restore;
    documentservices::Procs procs = saved;
    // Three answers: a player with a definitions path, a player that is known but has none, and no
    // player at all. The last two must both lead to the program's own folder.
    procs.findPlayer = [](const CString& id, documentservices::PlayerTarget& out) {
        if (id == CString(u"Custom-1")) {
            out.id = id;
            out.as3DefinitionPath = u"players/Custom/playerglobal.swc";
            return true;
        }
        if (id == CString(u"Bare-1")) {
            out.id = id;
            return true;
        }
        return false;
    };
    documentservices::SetProcs(procs);

    // The code model's folder resolved against the project, the compiler's
    // file against the document's folder.
    struct Case {
        // The project is given apart from the document, whose path stays "/w/d.ksa" in all cases.
        // With "/p/q/d.ksa" the relative "players/Custom/playerglobal.swc" gives
        // "/p/q/players/Custom/" for the code model, while the compiler's file stays below "/w/".
        const char16_t* player;
        const char16_t* project;
        const char16_t* expected;  // "" for the program's folder
        const char16_t* compiled;  // "" for the program's file
    } const cases[] = {
        {u"Custom-1", u"/w/d.ksa", u"/w/players/Custom/", u"/w/players/Custom/playerglobal.swc"},
        {u"Custom-1", u"/p/q/d.ksa", u"/p/q/players/Custom/", u"/w/players/Custom/playerglobal.swc"},
        {u"Bare-1", u"/w/d.ksa", u"", u""},
        {u"Unknown-1", u"/w/d.ksa", u"", u""},
        {u"", u"/w/d.ksa", u"", u""},
    };
    // The program's folder is expected without a slash at its end, though a folder taken from a
    // player has one; the slash is added when the class path string is built.
    const std::u16string own = std::u16string(SketchUtilities::GetConfigurationPath(
                                                  "$$$/private/IDS_ACTIONSCRIPT3_DIR=ActionScript 3.0", false,
                                                  SketchUtilities::kAppConfig)
                                                  .GetString()) +
                               u"QX9";
    for (const Case& c : cases) {
        stagetest::StageDocument drawing;
        drawing.doc.SetASVersion(3);
        drawing.doc.SetPathName(u"/w/d.ksa", false);
        // Has to come before the write, which needs a profile to put the player's name in.
        drawing.doc.EnsurePublishProfile();
        drawing.doc.WritePublishProfileString(u"Vector", u"External Player", CString(c.player));
        std::u16string path;
        CodeModelClasspathManager::LoadPlayerGlobalClasspath(&drawing.doc, c.project, path);
        EXPECT_EQ(path, *c.expected ? std::u16string(c.expected) : own) << std::string(path.begin(), path.end());
        const std::u16string compiled(AuthASC::GetPlayerglobalPath(&drawing.doc, nullptr).GetString());
        EXPECT_EQ(compiled, *c.compiled ? std::u16string(c.compiled) : own + u"/playerglobal.swc")
            << std::string(compiled.begin(), compiled.end());
    }
}

TEST_F(CodeModelProjectsTest, AClassPathIsSentAgainOnlyWhenItChanged)
{
    stagetest::StageDocument drawing;
    drawing.doc.SetASVersion(3);
    drawing.doc.SetPathName(u"/w/d.ksa", false);
    model->UpdateActiveDocument(&drawing.doc);
    Calls();
    // Nothing has changed since the project was loaded, so the class path built now equals the one
    // sent then and is not sent.
    model->NotifyClassPathChanged(&drawing.doc);
    EXPECT_TRUE(Calls().empty());

    // A class path that differs in letter case only is no change; another
    // path is sent.
    struct Case {
        // The cases depend on their order, as a row is compared with the last path sent.
        // "/Abs/src" is sent; "/ABS/SRC" and "/abs/src" differ from it in case alone; "/abs/other"
        // is a new path.
        const char16_t* paths;
        const char* sent;  // the source entry sent, or null
    };
    const Case cases[] = {
        {u"/Abs/src", "src:/Abs/src/;"},
        {u"/ABS/SRC", nullptr},
        {u"/abs/src", nullptr},
        {u"/abs/other", "src:/abs/other/;"},
    };
    for (const Case& c : cases) {
        if (!drawing.doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString(c.paths)))
            GTEST_SKIP() << "the document has no publish profile";
        model->NotifyClassPathChanged(&drawing.doc);
        // Reads the record directly, because Calls() would cut off the class path that is checked
        // here.
        const std::vector<std::string> calls = service->calls;
        service->calls.clear();
        // Must be an ASSERT: the next check reads calls[0], which doesn't exist if nothing was
        // sent.
        ASSERT_EQ(calls.size(), c.sent ? 1u : 0u) << (c.sent ? c.sent : "nothing");
        if (c.sent)
            EXPECT_NE(calls[0].find(c.sent), std::string::npos) << calls[0];
    }
}

TEST_F(CodeModelProjectsTest, AnXveLibraryIsReadFromAPrivateCopyWhileTheClassPathIsBuilt)
{
    const std::filesystem::path folder = PrefFolder("xve");
    // The contents don't matter: the test follows the file's copy, its entry on the class path and
    // its removal, not what is in the library.
    WriteFile(folder / "Kit.xve", "not really an swc");
    stagetest::StageDocument drawing;
    drawing.doc.SetASVersion(3);
    drawing.doc.SetPathName(u"/w/d.ksa", false);
    auto* library = new LibraryPathInfo(CString::FromUtf8((folder / "Kit.xve").string()));
    drawing.doc.SetPublishProfileLibraryPathInfo(library);
    // The getter tells whether the document took the list. If it didn't, the entry still belongs
    // to the test and is freed before the skip.
    if (drawing.doc.GetPublishProfileLibraryPathInfo() != library) {
        delete library;
        GTEST_SKIP() << "the document has no publish profile";
    }
    model->UpdateActiveDocument(&drawing.doc);
    ASSERT_EQ(model->GetLibraryCopies().size(), 1u);
    const std::string copy = model->GetLibraryCopies()[0];
    EXPECT_NE(copy.find("/Kit.xve.temporary.codehint.swc"), std::string::npos) << copy;
    struct stat info {};
    // Looks at the folder that holds the copy. The mask leaves the permission bits, dropping the
    // file type: 040700 becomes 0700, access for the owner alone.
    ASSERT_EQ(::stat(std::filesystem::path(copy).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a folder of this process alone";
    bool sent = false;
    for (const std::string& call : service->calls)
        sent = sent || call.find(copy + "/;") != std::string::npos;
    EXPECT_TRUE(sent) << "the copy is on the class path sent";
    EXPECT_EQ(drawing.doc.GetPublishProfileLibraryPathInfo(), library);
    // The copy is put in the document's own list while the class path is built. If its entry
    // stayed there, the document would keep naming a file that is deleted when it closes.
    EXPECT_EQ(library->next, nullptr) << "the copy's entry is gone from the document's list again";

    // A file of another user's name in the temporary folder stays; the
    // copies go when the drawing closes.
    const std::filesystem::path foreign = std::filesystem::temp_directory_path() / "Other.xve.temporary.codehint.swc";
    // It has the same ending as the real copies but lies directly in the temporary folder, so
    // cleaning up by name pattern would delete it.
    WriteFile(foreign, "x");
    CodeModelManager::NotifyDocumentClosed(&drawing.doc);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    std::filesystem::remove(foreign);
    // The list is taken from the document before it is freed, so that the document isn't left with
    // a pointer to deleted entries.
    drawing.doc.SetPublishProfileLibraryPathInfo(nullptr);
    LibraryPathInfo::DeleteLinkedList(library);
}

TEST_F(CodeModelProjectsTest, PreferenceChangesSendTheProjectsAgain)
{
    stagetest::StageDocument drawing;
    drawing.doc.SetASVersion(3);
    drawing.doc.SetPathName(u"/w/d.ksa", false);
    model->UpdateActiveDocument(&drawing.doc);
    Calls();
    // Global paths that differ in letter case only: nothing is sent.
    const CString before = kestoprocore::KSPreferences::GetProfileString(u"ActionsInspector", u"AS3 Package Paths", u"");
    // The old value was read first so that it can be put back below; preferences are shared with
    // other tests. Writing alone sends nothing to the service: the message that follows makes the
    // manager read the preference.
    kestoprocore::KSPreferences::WriteProfileString(u"ActionsInspector", u"AS3 Package Paths", u"/Glob/src");
    // Drops what was recorded during activation. The recorder notes for a call whether the busy
    // cursor was set at the time, so one call should give one true.
    service->busy.clear();
    kestopro::messaging::GetGlobalPathPrefrencesChangedMessageBroadcaster().BroadcastMessage({});
    ASSERT_EQ(service->calls.size(), 1u);
    // Finding the text at position 0 makes this a test of how the call begins: the global source
    // path comes first and the library entries follow it.
    EXPECT_EQ(service->calls[0].rfind("projectChanged(/w/d.ksa,src:/Glob/src/;lib:", 0), 0u) << service->calls[0];
    EXPECT_EQ(service->busy, std::vector<bool>{true}) << "sent under the busy cursor";
    EXPECT_FALSE(ks::Cursor::IsBusyCursorSet()) << "and the cursor back after";
    Calls();
    kestoprocore::KSPreferences::WriteProfileString(u"ActionsInspector", u"AS3 Package Paths", u"/GLOB/SRC");
    kestopro::messaging::GetGlobalPathPrefrencesChangedMessageBroadcaster().BroadcastMessage({});
    EXPECT_TRUE(Calls().empty()) << "a change of letter case is no change";
    kestoprocore::KSPreferences::WriteProfileString(u"ActionsInspector", u"AS3 Package Paths", before);

    // A new file cap: sent, and every project's class path again.
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"Project File Cap", 900);
    service->busy.clear();
    // The cap goes out before the class path, and the two calls give the two busy entries checked
    // below.
    kestopro::messaging::GetEditorPrefrencesChangedMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"setFileCap(900)", "projectChanged(/w/d.ksa,...)"}));
    EXPECT_EQ(service->busy, (std::vector<bool>{true, true}));
    EXPECT_FALSE(ks::Cursor::IsBusyCursorSet());
    kestopro::messaging::GetEditorPrefrencesChangedMessageBroadcaster().BroadcastMessage({});
    EXPECT_TRUE(Calls().empty()) << "the same cap sends nothing";
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"Project File Cap", 800);
}

} // namespace
