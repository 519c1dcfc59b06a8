/*
 * Opens the binary documents in the media folder, walks their scenes, saves them under a new name
 * and opens the copies, and checks that unsupported files yield no document. Opening goes through
 * one helper that swallows the application's refusal, so the cases judge the result by asking the
 * application for its active document afterwards. That makes closing part of the order of work: a
 * document still open would answer for the next file, so guard objects close it at the end of its
 * block. Alert behaviour is shared state, changed by scoped guards and put back when a case ends.
 */
#include "UnitTests/OldKSATest.h"

#include "selftest/harness/TestMedia.h"

#include "AppFramework/FileKinds.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "SketchView/SceneModel.h"
#include "shell/App.h"
#include "AppDocuments/Documents.h"
#include "Utility/MasterHandlers.h"

#include <chrono>
#include <memory>
#include <vector>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using revozodod::utility::UTF16to8;

namespace {

constexpr const char* kSerializationFolder = "Serialization";
constexpr const char* kUnsupportedFolder = "Serialization/Unsupported";

// The document layer's forced alerts are ordinary ones while it lives.
class SuppressForcedAlerts {
public:
    // The earlier value is kept and put back, not a plain false, so these guards can nest.
    SuppressForcedAlerts() : m_saved(CSketchDoc::g_bSuppressForcedAlerts) { CSketchDoc::g_bSuppressForcedAlerts = true; }
    ~SuppressForcedAlerts() { CSketchDoc::g_bSuppressForcedAlerts = m_saved; }
    SuppressForcedAlerts(const SuppressForcedAlerts&) = delete;
    SuppressForcedAlerts& operator=(const SuppressForcedAlerts&) = delete;

private:
    bool m_saved;
};

// Agrees to the questions of a Save As (saving an older document in the
// present format loses what that format cannot hold); every alert still
// goes to the trace.
class AgreeToSaveAs : public kestoprocore::alerts::AlertHandler {
public:
    // Installing returns the handler that was there before, and the destructor puts it back, so
    // such objects have to end in the reverse order of their creation. The context is held by
    // reference and must outlive the object.
    explicit AgreeToSaveAs(const TestContext& context)
        : m_context(context), m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this))
    {
    }
    ~AgreeToSaveAs() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    AgreeToSaveAs(const AgreeToSaveAs&) = delete;
    AgreeToSaveAs& operator=(const AgreeToSaveAs&) = delete;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned flags) override
    {
        m_context.TraceOut() << u"Alert: " << text << u"\n";
        // The mask leaves just the button set of the flags. Both yes/no styles get Yes, so a save
        // goes on; other styles get OK.
        switch (flags & alertstyle::kButtonMask) {
        case alertstyle::kYesNo:
        case alertstyle::kYesNoCancel:
            return alertstyle::kAnswerYes;
        default:
            return alertstyle::kAnswerOk;
        }
    }

private:
    const TestContext& m_context;
    kestoprocore::alerts::AlertHandler* m_previous;
};

kestopro::App& SerializationApp()
{
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    return *app;
}

bool IsXKSBasedFile(const File& file)
{
    double version = 0;
    return GetFileXksVersion(CString(file.FullPath().c_str()), version, nullptr);
}

// Opens the file as the application opens a file; a file it refuses
// leaves no document.
void OpenThroughApp(kestopro::App& app, File file)
{
    // Exceptions of other types pass through to the caller, so a different failure is not mistaken
    // for a refusal.
    try {
        app.OpenDocument(&file, false);
    } catch (const kestopro::DocumentOpenError&) {
    }
}

// Every document the scan saves again goes to this folder and back.
File SavedCopyOf(const File& file)
{
    // A document titled old in the folder media goes to media/old_saveAs/old_saveAs.ksa. Having a
    // folder of its own lets SaveAs remove the folder along with the copy.
    return File(revozodod::filesupport::Dir(file.Parent().FullPath() + u"/" + file.GetTitle() + u"_saveAs"),
                file.GetTitle() + u"_saveAs.ksa");
}

} // namespace

nubraunittesting::Test* OldKSATest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<OldKSATest>("openAndScan", &OldKSATest::Open));
    suite->AddTest(new TestCase<OldKSATest>("saveAs", &OldKSATest::SaveAs));
    suite->AddTest(new TestCase<OldKSATest>("openUnsupported", &OldKSATest::OpenUnsupportedFiles));
    return suite;
}

void OldKSATest::Open(const TestContext& context)
{
    SuppressForcedAlerts suppress;
    std::vector<File> files;
    GetAllFilesInDir(files, kSerializationFolder, ".ksa", false);
    for (const File& file : files)
        ScanDunmere4File(context, file);
}

void OldKSATest::ScanDunmere4File(const TestContext& context, File testFile)
{
    // The clock starts before the format checks, so the reported time covers them, the opening and
    // the loading of the scenes.
    const auto start = std::chrono::steady_clock::now();
    const std::string path = UTF16to8(testFile.FullPath());
    KS_UNITTEST_ASSERT_MSG(IsKsaFile(CString(testFile.FullPath().c_str())), path);
    const bool isXKSBasedFile = IsXKSBasedFile(testFile);
    KS_UNITTEST_ASSERT_MSG(isXKSBasedFile == false, path);
    kestopro::App& app = SerializationApp();
    OpenThroughApp(app, testFile);
    CSketchDoc* doc = app.GetActiveSketchDoc();
    KS_UNITTEST_ASSERT_MSG(doc != NULL, path);
    AutoCloseDocument closer(app.GetActiveDocument());
    CSketchView* view = app.GetActiveSketchView();
    KS_UNITTEST_ASSERT(view != NULL);
    {
        // The inner block ends the scene model before closer closes the document it looks at.
        kestoauth::SceneModel sceneModel;
        sceneModel.SetSketchView(view);
        for (CDocumentPage* scene = kestoauth::SceneModel::FirstDocPage(doc); scene;
             scene = kestoauth::SceneModel::NextDocPage(scene)) {
            // The reference is held while the content is asked for, and given back on the failing
            // path too, before the assertion leaves the loop. An exception from AddRef becomes a
            // flag first, so the failure can name the file.
            bool threw = false;
            try {
                scene->AddRef();
            } catch (...) {
                threw = true;
            }
            if (threw)
                KS_UNITTEST_ASSERT_MSG(false, path);
            const bool loaded = scene->GetContent() != nullptr;
            if (!loaded) {
                scene->Release();
                KS_UNITTEST_ASSERT_MSG(loaded, "Scene " << UTF16to8(scene->GetName().Str()) << " failed to load in file: "
                                                        << path);
            }
            scene->Release();
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        DisplayMessageInConsoleWithElapsedTime(context, elapsed, u"openAndScan: " + testFile.GetName() + u" ");
    }
}

// Each binary document is saved under a new name and must open again.
void OldKSATest::SaveAs(const TestContext& context)
{
    SuppressForcedAlerts suppress;
    AgreeToSaveAs agree(context);
    std::vector<File> files;
    GetAllFilesInDir(files, kSerializationFolder, ".ksa", false);
    kestopro::App& app = SerializationApp();
    // The list is complete before the loop starts, so copies written along the way are not picked
    // up as sources.
    for (const File& file : files) {
        const std::string path = UTF16to8(file.FullPath());
        const File copy = SavedCopyOf(file);
        copy.Parent().Create();
        {
            // The original is closed at the end of this block. If it stayed open and the copy were
            // refused, the active document would still be the original and the check on the
            // reopened one would pass.
            OpenThroughApp(app, file);
            kestopro::BaseDocument* opened = app.GetActiveDocument();
            KS_UNITTEST_ASSERT_MSG(app.GetActiveSketchDoc() != NULL, path);
            AutoCloseDocument closer(opened);
            KS_UNITTEST_ASSERT_MSG(opened->SaveAsFile(copy), path);
        }
        AssertFileExists(copy);
        {
            OpenThroughApp(app, copy);
            CSketchDoc* reopened = app.GetActiveSketchDoc();
            KS_UNITTEST_ASSERT_MSG(reopened != NULL, UTF16to8(copy.FullPath()));
            AutoCloseDocument closer(app.GetActiveDocument());
            KS_UNITTEST_ASSERT_MSG(kestoauth::SceneModel::FirstDocPage(reopened) != NULL, UTF16to8(copy.FullPath()));
        }
        copy.Delete();
        revozodod::filesupport::Dir(copy.Parent()).Delete();
    }
}

void OldKSATest::OpenUnsupportedFiles(const TestContext&)
{
    std::vector<File> files;
    GetAllFilesInDir(files, kUnsupportedFolder, ".ksa", true);
    SuppressForcedAlerts suppress;
    kestopro::App& app = SerializationApp();
    for (const File& file : files) {
        const std::string path = UTF16to8(file.FullPath());
        const bool isXKSBasedFile = IsXKSBasedFile(file);
        KS_UNITTEST_ASSERT_MSG(isXKSBasedFile == false, path);
        OpenThroughApp(app, file);
        // A refusal shows as no active sketch document, so the case depends on none being open
        // when it starts.
        CSketchDoc* doc = app.GetActiveSketchDoc();
        KS_UNITTEST_ASSERT_MSG(doc == NULL, path);
    }
}

} // namespace KestoUnitTests
