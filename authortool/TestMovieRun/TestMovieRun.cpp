/*
 * Runs a test export of a sketch document and shows the result: TestMovie settles the output path,
 * exports, and hands the movie to RunKestoMovie, which reloads or opens it in the application or
 * passes a URL to LaunchBrowser. The path is settled in a fixed order (publish settings, private
 * folder, scene name, then the checks against the document's own path), since the later steps work
 * on what the earlier ones produced. The launcher and the private folder live in function statics
 * for the whole process. InstallTestMovieCommands registers callbacks with the stage view, the
 * publish driver, scripting and the SDK manager, which reach this code through them.
 */
#include "TestMovieRun/TestMovieRun.h"
#include "Preferences/PemblyHelper.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "Cursor/KsCursor.h"
#include "SketchView/PublishDriver.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "JavaScript/Interp/JSObjDocumentFile.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "Publish/PubFormatsProperties.h"
#include "Publish/VayloSdkManager.h"
#include "SWFExport/PublishBeside.h"
#include "SWFExport/VectorExport.h"
#include "TarvelDialogs/PublishPageView.h"
#include "TarvelDialogs/PublishSettingsController.h"
#include "TarvelPanels/ErrorsPanel.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/TraceHost.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "revozodod/FileSupport.h"
#include "shell/App.h"
#include "AppDocuments/SwfDocument.h"

extern char** environ;

namespace testmovie {

namespace {

// The static is built on first use, so a launcher can be set at any point of startup. An empty
// function is the normal state and makes LaunchBrowser fall back to the desktop command.
Launcher& TheLauncher()
{
    static Launcher launcher;
    return launcher;
}

// The desktop's open command on the URL, started without a shell; a second
// child does the work so that nobody has to wait for it.
void OpenWithDesktop(const CString& url)
{
    // The UTF-8 copy is made before the fork, so argv points at memory that the child already
    // holds.
    const std::string argument = url.ToUtf8();
    const pid_t child = fork();
    if (child < 0)
        return;
    // The child starts the real command and exits at once. The grandchild then loses its parent
    // and is reaped by the system, so a browser that runs for hours leaves no zombie here.
    if (child == 0) {
        pid_t grandchild = 0;
        char program[] = "/usr/bin/xdg-open";
        char* argv[] = {program, const_cast<char*>(argument.c_str()), nullptr};
        // _exit skips the exit handlers and stream buffers copied from the parent, which would
        // otherwise run or be flushed a second time.
        _exit(posix_spawn(&grandchild, program, nullptr, nullptr, argv, environ) == 0 ? 0 : 1);
    }
    // This wait is short, because it covers the intermediate child and not the opened program; it
    // also reaps that child.
    int status = 0;
    waitpid(child, &status, 0);
}

// The document's title without a final ".ksa".
CString TitleWithoutExtension(const CSketchDoc& doc)
{
    CString title = doc.GetTitle();
    // The length is tested first, so Right(4) is asked of titles that have four characters.
    // "movie.ksa" has nine, and Left(5) leaves "movie".
    if (title.GetLength() >= 4 && title.Right(4) == CString(u".ksa"))
        title = title.Left(title.GetLength() - 4);
    return title;
}

// TestMovie asks this twice: before the export to mark it as a debug session, and after it to
// leave the movie unopened.
bool DebuggerInUse()
{
    return CVrexDebugManager::Instance()->IsInUse();
}

} // namespace

CString PrivateFolder()
{
    // The lambda runs once, on the first call, and its result is kept. A failure is kept too: the
    // empty path is returned for the rest of the run, so callers must test for it.
    static const CString folder = [] {
        // With an error code the lookup reports failure instead of throwing, and the fallback
        // below takes over.
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error || base.empty())
            base = "/tmp";
        std::string pattern = (base / "kestopro-test-XXXXXX").string();
        // mkdtemp makes the folder the user's alone (0700) under a name
        // nobody could have prepared.
        if (!mkdtemp(pattern.data()))
            return CString();
        // mkdtemp has overwritten the X characters in place, so pattern now holds the real name.
        // The closing slash lets callers append a file name directly.
        return CString::FromUtf8(pattern + "/");
    }();
    return folder;
}

CString SceneMoviePath(const CString& swfPath, const CString& pageName)
{
    return CString::FromUtf8(kestopro::SceneTestOutput(swfPath.ToUtf8(), pageName.GetString()));
}

bool AvoidDocumentPath(CString& swfPath, const CString& documentPath)
{
    // One pass is normally enough, since an inserted character makes the path longer than the
    // document's. "/t/movie.swf" has its last dot at index 8 and becomes "/t/movie_.swf", which
    // ends the loop at the second comparison. A path that differs from the start is left alone.
    for (int comparison = 1; swfPath == documentPath; ++comparison) {
        if (comparison == 52)
            return false;
        const int dot = swfPath.ReverseFind(u'.');
        if (dot < 0)
            swfPath += u"_";
        else
            swfPath.Insert(dot, u'_');
    }
    return true;
}

CString BrowserURL(const CString& path)
{
    CString url = CString(u"file://") + path;
    // Trimming comes before the escapes, so blanks at the end of the path disappear instead of
    // turning into "%20".
    url.Trim();
    url.Replace(u" ", u"%20");
    url.Replace(u",", u"%2C");
    return url;
}

void SetBrowserLauncher(Launcher launcher)
{
    TheLauncher() = std::move(launcher);
}

void InstallTestMovieCommands()
{
    // The document is passed as null because TestMovie takes it from the view.
    CSketchView::SetTestMovieRunner(
        [](CSketchView* view, CDocumentPage* page, signed char abortIfErrors, signed char clearOutput) {
            return TestMovie(view, page, nullptr, abortIfErrors, clearOutput);
        });
    // The final true limits the reset to the movie target, as in TestMovie's own call.
    CSketchView::SetMovieFolderCheck([](CSketchDoc* doc, CPubFormatsProperties* formats) {
        return tarvel::alerts::WarnToResetPublishTargets(doc, formats, true);
    });
    publishdriver::Services publishing;
    publishing.resetTargets = [](CSketchDoc* doc, CPubFormatsProperties* formats, bool movieOnly) {
        return tarvel::alerts::WarnToResetPublishTargets(doc, formats, movieOnly);
    };
    // Closes the movie's window if the application has that file open. A file open as some other
    // kind of document stays open, and without an application nothing happens.
    publishing.closeSwfViewer = [](const CString& swfPath) {
        kestopro::App* app = kestopro::App::GetApp();
        revozodod::filesupport::File file(swfPath.GetString());
        if (kestopro::BaseDocument* open = app ? app->GetBaseDocumentIfOpen(file) : nullptr;
            open && open->IsSwfDocument())
            app->CloseSpecificDocument(open, true);
    };
    publishing.openBrowser = [](const CString& url) {
        // LaunchBrowser takes a non-const reference, so the constant URL is copied first.
        CString address = url;
        LaunchBrowser(address);
    };
    publishing.compilerErrorsExist = [] {
        kestoauth::ErrorsPanelController* errors = kestoauth::ErrorsPanelController::Get();
        // A missing controller or panel counts as no errors.
        return errors && errors->GetPanel() && errors->GetPanel()->ErrorsExist(true);
    };
    publishing.vayloSettingsDialog = [](CSketchDoc* doc) { return tarvel::sketch_controller::DoVayloSettingsDialog(doc); };
    publishdriver::SetServices(std::move(publishing));

    JSObjDocument::FileServices scripting;
    scripting.setSourceAppOfActiveMovie = [](const CString& application) {
        kestopro::App* app = kestopro::App::GetApp();
        // The cast of a null pointer gives null, so no application, no active document and a
        // document of another kind all end here without effect.
        if (auto* movie = dynamic_cast<kestopro::SwfDocument*>(app ? app->GetActiveDocument() : nullptr))
            movie->SetSourceLindqvarApp(application.Str());
    };
    scripting.browseForExportFile = [](CString& path, const char* title, const char* extension, const char* type) {
        return tarvel::sketch_controller::DoFileBrowseDialog(path, title, extension, type, nullptr);
    };
    scripting.clearCompilerErrors = [] {
        if (kestoauth::ErrorsPanelController* errors = kestoauth::ErrorsPanelController::Get())
            errors->ClearErrors();
    };
    scripting.compilerErrorsExist = [] {
        kestoauth::ErrorsPanelController* errors = kestoauth::ErrorsPanelController::Get();
        return errors && errors->GetPanel() && errors->GetPanel()->ErrorsExist(true);
    };
    JSObjDocument::SetFileServices(std::move(scripting));
    InstallVayloSdkDocumentAccess();
}

void InstallVayloSdkDocumentAccess()
{
    tarvel::VayloSdkManager::DocumentAccess access;
    access.playerTarget = [](CSketchDoc* doc) { return doc->GetPlayerVersionID(); };
    access.setPlayerTarget = [](CSketchDoc* doc, const CString& id) { doc->SetPlayerVersionID(id); };
    access.setSdkPath = [](CSketchDoc* doc, const CString& folder) {
        doc->AddPersistentDataItem(new CStringPersistentData(u"com.vaylo.sdk.path", folder));
    };
    tarvel::VayloSdkManager::SetDocumentAccess(std::move(access));
}

} // namespace testmovie

void LaunchBrowser(CString& url)
{
    // The installed launcher replaces the desktop command entirely; the two never both run.
    if (testmovie::TheLauncher())
        testmovie::TheLauncher()(url);
    else
        testmovie::OpenWithDesktop(url);
}

void RunKestoMovie(int mode, const CString& htmlPath, const CString& swfPath, signed char)
{
    if (mode == 2) {
        kestopro::App* app = kestopro::App::GetApp();
        if (!app)
            return;
        revozodod::filesupport::File file(swfPath.GetString());
        // A movie tested before plays anew in its own window.
        if (kestopro::BaseDocument* open = app->GetBaseDocumentIfOpen(file); open && open->IsSwfDocument()) {
            static_cast<kestopro::SwfDocument*>(open)->ReloadSwf();
            open->BringDocumentToFocus();
            return;
        }
        // The movie is the program's own file: no recent file.
        app->OpenDocumentOutsideRecentFiles(file);
    } else if (mode == 0) {
        // BrowserURL returns a new string, and it needs a name here because LaunchBrowser cannot
        // bind a temporary.
        CString url = testmovie::BrowserURL(htmlPath.IsEmpty() ? swfPath : htmlPath);
        LaunchBrowser(url);
    }
}

bool TestMovie(CSketchView* view, CDocumentPage* page, CSketchDoc* doc, signed char abortIfErrors,
               signed char clearOutput)
{
    // A view overrides the doc argument, which counts only when view is null.
    if (view)
        doc = view->GetDocument();
    if (!doc)
        return false;
    doc->UpdateAutoUpdateSymbols();
    if (view) {
        view->ClearButton();
        view->Stop();
    }

    CPubFormatsProperties settings;
    settings.Init(doc);
    settings.Load();
    // The file names are read from here on, after the settings have been bound to the document,
    // loaded and completed.
    settings.BuildCompleteFileNames();
    const bool swf = settings.enabled[CPubFormatsProperties::kSwf];
    const bool swc = settings.enabled[CPubFormatsProperties::kSwc];
    // A document never saved tests in the user's own folder, never in a
    // shared one under a name others can guess.
    const bool unsaved = doc->GetPathName().IsEmpty();
    // Two cases redirect the movie: SWC without SWF, and a document without a path. Only the SWF
    // name changes, so the SWC and HTML names stay as the settings gave them. "movie.ksa" goes to
    // "movie.swf" in the private folder.
    if ((swc && !swf) || unsaved) {
        const CString folder = testmovie::PrivateFolder();
        if (folder.IsEmpty())
            return false;
        settings.fileName[CPubFormatsProperties::kSwf] = folder + testmovie::TitleWithoutExtension(*doc) + u".swf";
    }
    // The warning comes up only for an invalid path, and declining it ends the test. It receives
    // the settings by pointer and may change the names, so the paths are copied out after it.
    if (!CPubFormatsProperties::ValidFilePath(settings.fileName[CPubFormatsProperties::kSwf]) &&
        !tarvel::alerts::WarnToResetPublishTargets(doc, &settings, true))
        return false;

    CString swfPath = settings.fileName[CPubFormatsProperties::kSwf];
    const CString htmlPath = settings.fileName[CPubFormatsProperties::kHtml];
    // With a page, "/t/movie.swf" and "Scene 1" give "/t/movie_Scene 1.swf", so a scene test does
    // not overwrite the whole movie.
    if (!swfPath.IsEmpty() && page)
        swfPath = testmovie::SceneMoviePath(swfPath, page->GetName());
    if (swfPath.IsEmpty()) {
        const CString folder = testmovie::PrivateFolder();
        if (folder.IsEmpty())
            return false;
        swfPath = folder + doc->GetTitle();
        if (page) {
            CString name = page->GetName();
            SketchUtilities::MakeValidFilename(name, true);
            // A slash still left in the name would be read as a folder separator, so "A/B" becomes
            // "A&#47;B".
            name.Replace(u"/", u"&#47;");
            swfPath += CString(u"_") + name;
        }
        swfPath += u".swf";
    }
    // Both checks come after the scene name has been added, because they must judge the path that
    // is really written.
    if (!testmovie::AvoidDocumentPath(swfPath, doc->GetPathName()))
        return false;
    // Nor into the document (a folder document's package).
    if (!unsaved && kestopro::OutputOverwritesDocument(doc->GetPathName().ToUtf8(), swfPath.ToUtf8())) {
        kestoprocore::trace::TraceHost::Get().AppendLine(u"The movie would overwrite the document: " + swfPath.Str(),
                                                         true);
        return false;
    }

    // Declared outside the block so that the exporter and the busy cursor are destroyed before the
    // result is handled and the movie opened.
    bool exported = false;
    {
        VectorExport exporter;
        exporter.singlePage = page;
        exporter.Setup(swfPath, doc, true);
        exporter.LoadProfile();
        // After the profile, which has its own "Export Swc" switch.
        if (swc)
            exporter.SetupSWCExport(true, settings.fileName[CPubFormatsProperties::kSwc]);
        exporter.debugSession = testmovie::DebuggerInUse();
        exporter.progress =
            kestoprocore::ui::GetProgressIndicator("$$$/IDS_EXPORT_VECTOR_MOVIE=Exporting SWF Movie", 87);
        // The output is cleared before the start message and the export, so what they write stays
        // visible.
        if (clearOutput)
            kestoprocore::trace::TraceHost::Get().Clear();
        kestopro::App* app = kestopro::App::GetApp();
        ksacompiler::messaging::GetStartCompileMessageBroadcaster().BroadcastMessage(
            {app ? app->GetActiveSketchDoc() : doc, true});
        ks::BusyCursorForcer busy(u"Test Movie");
        // The text being edited ends (views have no live stage player to
        // rebuild yet).
        if (view && view->ActiveText())
            view->ActivateText(nullptr);
        // Logged before the export runs, so failed and cancelled tests are recorded as well.
        PemblyHelper::LogPemblyPublish(u"Sketch Command", nullptr, u"TestMovie", true, doc->GetPlayerVersionString(true),
                                       false, false, false, false);
        bool cancelled = false;
        // No exception leaves this block. Running out of memory is shown to the user, while other
        // exceptions just count as a failed export.
        try {
            exported = exporter.ExportMovie(true, &cancelled);
        } catch (const std::bad_alloc&) {
            SketchUtilities::DisplayMessageBox(
                "$$$/IDS_TRANS_NO_MEM=There is not enough memory to complete the operation.^nTo increase available "
                "memory, close other open documents or applications.",
                48, false);
            exported = false;
        } catch (...) {
            exported = false;
        }
        // Cancelled: the compile ended without completing (the exporter
        // itself reports a cancel as a failed export).
        if (cancelled) {
            // The false marks the compile as not completed. Since exported is also false, the
            // completed message further down is not sent as well.
            ksacompiler::messaging::GetStopCompileMessageBroadcaster().BroadcastMessage({doc, false});
            exported = false;
        }
    }
    if (!exported)
        return false;
    ksacompiler::messaging::GetStopCompileMessageBroadcaster().BroadcastMessage({doc, true});

    // Errors in the panel keep the movie closed, yet the result is true, because the file was
    // written.
    if (abortIfErrors) {
        kestoauth::ErrorsPanelController* errors = kestoauth::ErrorsPanelController::Get();
        if (errors && errors->GetPanel() && errors->GetPanel()->ErrorsExist(true))
            return true;
    }
    if (testmovie::DebuggerInUse())
        return true;
    // Mode 2 uses only the SWF path; the HTML path matters for the browser mode.
    RunKestoMovie(2, htmlPath, swfPath, false);
    return true;
}
