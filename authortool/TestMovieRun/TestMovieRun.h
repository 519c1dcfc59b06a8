// Test Movie: the document (or one scene of it) exported as a SWF movie
// with its current publish settings, between the compile messages, then
// opened in the application's own SWF window; and the two ways a finished
// movie is shown, in the application or through the web browser.
#pragma once

#include <functional>

#include "mivrel/String.h"

class CDocumentPage;
class CSketchDoc;
class CSketchView;

// Exports the view's document (without a view, `doc`), only `page` when one
// is given, and opens the movie unless the Compiler Errors panel holds
// errors (with `abortIfErrors`) or the debugger is in use. True when the
// movie was exported, opened or not.
bool TestMovie(CSketchView* view, CDocumentPage* page, CSketchDoc* doc, signed char abortIfErrors,
               signed char clearOutput);

// Mode 2: the SWF opens as a document of the application (a movie already
// open is read anew in its window). Mode 0: the page (the movie without a
// page) opens in the web browser. Other modes do nothing.
void RunKestoMovie(int mode, const CString& htmlPath, const CString& swfPath, signed char unused);

// Hands a URL or file to the desktop's open command, without waiting.
void LaunchBrowser(CString& url);

namespace testmovie {

// The user's own folder (mode 0700, made once per run) for test movies of
// documents never saved and of documents that publish only a SWC.
CString PrivateFolder();

// The movie of a test of one scene: "_" and the page's name made a valid
// file name before a ".swf" that ends the path, else both appended with
// ".swf".
CString SceneMoviePath(const CString& swfPath, const CString& pageName);

// Moves the movie path off the document's own path: "_" before its last
// "." (appended without one) while the two are equal; false when they are
// still equal at the 52nd comparison.
bool AvoidDocumentPath(CString& swfPath, const CString& documentPath);

// The browser's URL of a file: "file://" and the path, trimmed, blanks as
// "%20" and commas as "%2C".
CString BrowserURL(const CString& path);

// The open command's process; tests put their own in its place (none: the
// desktop's open command).
using Launcher = std::function<void(const CString& url)>;
void SetBrowserLauncher(Launcher launcher);

// Makes Control > Test Movie and Test Scene of the stage view run here
// (with the document side of the Vaylo SDK manager).
void InstallTestMovieCommands();
// Lets the Vaylo SDK manager read and set a document's target player and
// record its SDK folder ("com.vaylo.sdk.path").
void InstallVayloSdkDocumentAccess();

} // namespace testmovie
