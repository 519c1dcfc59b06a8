// The script class "Kesto": the application object, the root through which
// scripts reach the running application. Every script window holds its own
// object under "kesto", "ks", "App" and "app"; all of them show the same
// application-wide state, for they keep no native data: every property and
// method reads or changes the application shell (through the services the
// shell installs), the script host, the preferences and the application's
// singletons. 50 properties and 84 methods, in the order of the two tables;
// a method whose work is not built here reports "The function name() is
// currently unavailable." and fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"
#include "mivrel/String.h"

class PlayerInstance;

class CSketchDoc;

namespace JSObjKesto {

// 51 and 85 rows, the closing rows included.
constexpr int propsNum = 51;
constexpr int methodsNum = 85;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
// The names of the interface theme's colours and fonts (compared without
// regard to letter case).
constexpr int kThemeNameCount = 39;
extern const char16_t* const kThemeNames[kThemeNameCount];

const ScriptClassSpec& Spec();
const JSClass* Class();

// Registers the class on the window (entered): the constructor "Kesto" and
// the prototype with the members; the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new application object of the window with its "appName" and
// "appVersion", or null. Unrooted: the caller stores it at once.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window);

// "13,0,0,808": the localised version prefix and the build number.
CString getVersionString();

// What the application object needs of the application shell. The shell
// installs it at start-up; an unset entry answers "none" (no document, no
// file, nothing done).
struct AppServices {
    // The open drawing documents, in the application's order (the order of
    // the Window menu).
    std::function<std::vector<CSketchDoc*>()> openDrawings;
    // The open drawing with the id among the document tabs, or null.
    std::function<CSketchDoc*(int id)> findDrawingById;
    // Whether the drawing is shown by a stage view.
    std::function<bool(CSketchDoc*)> hasStageView;
    // Opens the file (an empty path: a new untitled drawing), or brings it
    // to the front when it is open already. False when the open failed.
    std::function<bool(const CString& path)> openDocument;
    // The drawing of the active document, or null.
    std::function<CSketchDoc*()> activeDrawing;
    std::function<void()> saveAllOpenDocuments;
    std::function<void(bool modified)> setAllDocumentsModifiedFlag;
    // Posts the quit request; the quit runs after the script has returned.
    std::function<void()> quitApp;
    // Saves the drawing when it is modified: to `path` (taken as its file)
    // when not empty, else where its own save writes. True when it was
    // written.
    std::function<bool(CSketchDoc*, const CString& path)> saveSpecificDocIfModified;
    // The document's save dialog; the chosen path, "" when cancelled.
    std::function<CString(CSketchDoc*)> getSaveFileNameFromDialog;
    std::function<void(CSketchDoc*)> setActiveWindow;
    // Closes every player (movie) document; true when one was closed.
    std::function<bool()> closeAllPlayerDocuments;
    std::function<void()> bringToForeground;
    // The recent-files list, newest first.
    std::function<std::vector<CString>()> recentFiles;
    std::function<bool(const CString& fontName)> isFontValid;
    // Every drawing in a document tab lets go of what it can read back.
    std::function<void()> flushMemory;
    // Writes the auto-recovery copies of the modified documents now.
    std::function<void()> writeRecoveryCopies;
    // Dispatches the named menu command as its menu item does.
    std::function<void(const CString& commandName)> runNamedCommand;
    // Creates a new document of the New Document dialog's kind at once (0
    // ActionScript 3, 1 and 2 the two desktop and phone packages, 3 iPhone,
    // 4 ActionScript file, 5 script file, 6 and 7 the create-class dialog
    // for a class and an interface).
    std::function<void(int kind)> createNewDocumentOfKind;
    // Shows (true) or hides the Actions panel, creating it when needed.
    std::function<void(bool show)> showActionsPanel;
    // The player of the first open start page tab; null without one or
    // without its player.
    std::function<PlayerInstance*()> startPagePlayer;
    // Shows the New Document dialog.
    std::function<void()> showNewDocumentDialog;
    // The create-class dialog for a class or an interface, with the given
    // names ("" for none) for the document (may be null).
    std::function<void(CSketchDoc*, bool isInterface, const CString& className, const CString& baseName)>
        createClassDialog;
    // The open extension movie panels in the panel host's order: each one's
    // displayed name, the path of the movie it shows and the panel itself
    // (opaque here; a SwfPanel object holds it).
    struct SwfPanelInfo {
        CString name;
        CString moviePath;
        void* panel = nullptr;
    };
    std::function<std::vector<SwfPanelInfo>()> swfPanels;
    // Hides the extension panel of that name when it is shown, shows it when
    // hidden, and makes and shows one (on a free panel id) when none has it.
    std::function<void(const CString& name)> toggleSwfPanel;
};
void SetAppServices(AppServices services);
const AppServices& GetAppServices();

// A usage event of the application object and the dialogs it opens, for
// the opt-in usage reports (an empty sub-category is none).
void LogUsageEvent(const CString& category, const CString& subCategory, const CString& name);

// Whether a script may name the preference section: a name of one file of
// the preferences folder (not empty, no "/", "\", NUL or control
// character, not "." or "..").
bool IsValidPreferenceSection(const CString& section);

// The digest text of createMD5Hash: the MD5 of the text's UTF-16 code
// units, each low byte first, in the crypt format's 22 characters; "" for
// the empty text.
CString MD5HashText(const CString& text);

// The resident memory of the process in bytes (from /proc/self/statm),
// its low 32 bits read as a signed number; 0 when it cannot be read.
int AppMemoryInfo();

}  // namespace JSObjKesto
