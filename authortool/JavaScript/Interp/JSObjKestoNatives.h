// The application object's methods that live beside its class file, one
// group to a file: files, dialogs and running other scripts
// (JSObjKestoFiles.cpp), package files (JSObjKestoPackages.cpp), theme
// colours and the active colour (JSObjKestoTheme.cpp), publishing and
// compiler paths (JSObjKestoPublish.cpp), debugging (JSObjKestoDebug.cpp),
// component files and wrappers (JSObjKestoComponents.cpp), finding and
// selecting elements (JSObjKestoFind.cpp) and extension panels and
// messages to other applications (JSObjKestoPanels.cpp). Only the class's method table and
// the tests name them.
#pragma once

#include "JavaScript/Utility/JSClassBinding.h"
#include "mivrel/String.h"

namespace JSObjKesto {

// ----- What the groups share.
// The local path of a "file" URI ("" for another scheme); `valid` tells
// whether the text is a URI at all.
CString LocalPathOfURI(const CString& text, bool& valid);
// Reports "Invalid URI: text." and answers false.
bool ReportInvalidURIText(JSContext* cx, const CString& text);
// Reports "Cannot find file text." and answers false.
bool ReportCantFindFileText(JSContext* cx, const CString& text);
// The local path of a file URI that names a file or folder; otherwise
// reports "Invalid URI" (the text) or "Cannot find file" (the path) and
// answers false.
bool ExistingLocalPath(JSContext* cx, const CString& text, CString& path);

// ----- Files, dialogs and scripts.
bool runScript(ScriptCall& call);
bool openScript(ScriptCall& call);
bool openASDefinition(ScriptCall& call);
bool fileExists(ScriptCall& call);
bool browseForFileURL(ScriptCall& call);
bool browseForFolderURL(ScriptCall& call);
bool openFileDialog(ScriptCall& call);
bool createNewDialog(ScriptCall& call);
bool createNewTemplateDialog(ScriptCall& call);
bool showHelpTab(ScriptCall& call);
bool updateHelpContents(ScriptCall& call);
bool mapPlayerURL(ScriptCall& call);
bool clipCopyString(ScriptCall& call);
bool startPageCall(ScriptCall& call);

// The text runScript takes as its file's URI: the first "//" at or after
// the 21st character made a single slash.
CString RunScriptURIText(const CString& text);

// ----- Package files.
bool createUCFPackage(ScriptCall& call);
bool extractUCFPackage(ScriptCall& call);
bool extractFileFromUCFPackage(ScriptCall& call);
bool getUCFPackageListing(ScriptCall& call);

// ----- Publishing, publish profiles, compiler paths, document versions.
bool publishDocument(ScriptCall& call);
bool exportPublishProfileString(ScriptCall& call);
bool showPlayerWarningDialog(ScriptCall& call);
bool showEncoderError(ScriptCall& call);
bool getCompilerPath(ScriptCall& call);
bool resetAS3PackagePaths(ScriptCall& call);
bool getDocumentVersion(ScriptCall& call);
bool copyLibraryItem(ScriptCall& call);

// ----- Debugging.
bool toggleBreakpoint(ScriptCall& call);
bool beginPortDebugSession(ScriptCall& call);
bool beginRemoteDebugSession(ScriptCall& call);
bool endRemoteDebugSession(ScriptCall& call);
bool endDebugSession(ScriptCall& call);
bool showActionsPanel(ScriptCall& call);

// ----- Theme colours and fonts, the active colour.
bool setActiveColor(ScriptCall& call);
bool getThemeColorParameters(ScriptCall& call);
bool getThemeColor(ScriptCall& call);
bool getThemeFontInfo(ScriptCall& call);

// The theme value of the parameter (the name compared without regard to
// case): "#RRGGBB" for a colour, "true"/"false" for the shading, "" for a
// font name and for a name that is none.
CString ThemeParameterValue(const CString& name);

// ----- Component files and script interface wrappers.
bool writeSwcFiles(ScriptCall& call);
bool generateKSNOLVWrapper(ScriptCall& call);

// ----- Finding and selecting elements.
bool findObjectInDocByType(ScriptCall& call);
bool findObjectInDocByName(ScriptCall& call);
bool selectElement(ScriptCall& call);

// ----- Extension movie panels and messages to other applications.
bool getSwfPanel(ScriptCall& call);
bool openSwfPanel(ScriptCall& call);
// A new Array of SwfPanel objects, one for each open extension panel.
bool SwfPanelsProperty(ScriptCall& call, JS::MutableHandleValue value);
// The name a panel's movie is found by: its file name without folder and
// extension.
CString SwfPanelMovieName(const CString& moviePath);
bool queueHarrowbyScript(ScriptCall& call);

// The script that sends `body` to the application `target`: four
// statements, one a line, each text written as one script string literal.
CString HarrowbyMessageScript(const CString& target, const CString& body);

}  // namespace JSObjKesto
