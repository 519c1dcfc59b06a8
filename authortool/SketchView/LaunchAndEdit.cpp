/*
 * Chooses an editor for a media file and starts it as a program with a list of arguments. The
 * choice falls on the remembered preference, then the desktop's default, then whatever the user
 * picks, and a pick is stored only after it has launched. OpenMediaWithExternalEditor is where
 * these paths meet: it checks the file, selects the plain launch or the one with a response file,
 * and shows the error messages. Both kinds of launch end in LaunchAppWithLEGCommandLine, which
 * builds the words and hands them to the one replaceable starter.
 */
#include "SketchView/LaunchAndEdit.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "SketchView/LaunchAndEditList.h"
#include "Utility/CStringZ.h"
#include "Utility/ChildProcess.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "revozodod/UTF.h"

namespace LaunchAndEdit {

// Order matters, because labels are searched as substrings and the first hit wins. A path with the
// 5.5 label also contains the plain 5 label, so the longer labels must stay in front of the
// shorter one.
const char16_t* const kEditionLabels[7] = {u"Ostwyn",     u"Dunmere6", u"Dunmere5.5", u"Dunmere5.1",
                                            u"Dunmere5",   u"Dunmere4", u"Dunmere3"};

namespace {

namespace fs = std::filesystem;
using kestoprocore::KSPreferences;

constexpr const char16_t* kSection = u"Vector";
constexpr const char16_t* kPathKey = u"External Editor Path";
constexpr const char16_t* kNameKey = u"External Editor Name";

fs::path FsPath(const CString& path)
{
    return fs::path(path.ToUtf8());
}

// The error_code overload keeps the file system from throwing; a path that cannot be examined
// counts as absent.
bool Exists(const CString& path)
{
    std::error_code error;
    return !path.IsEmpty() && fs::exists(FsPath(path), error);
}

bool IsFolder(const CString& path)
{
    std::error_code error;
    return !path.IsEmpty() && fs::is_directory(FsPath(path), error);
}

bool IsDesktopEntry(const CString& path)
{
    return FsPath(path).extension() == ".desktop";
}

void LogEvent(const std::u16string& name)
{
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, name.c_str(), nullptr);
}

// The key carries its own default text after the equals sign, and `value` takes the place of @0 in
// it.
void ShowMessage(const char* key, const CString& value)
{
    CStringZ text;
    text.ReplaceInString(key, value);
    SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
}

void ShowMissingFile(const CString& file)
{
    ShowMessage("$$$/IDS_LAUNCH_ERR_NOFILE=The file @0 does not exist, unable to launch external editor. To fix the "
                "link to the external media file, click the Update button in the library item's properties dialog.",
                file);
}

void ShowLaunchFailed(const CString& application)
{
    ShowMessage("$$$/IDS_LAUNCH_ERR_APPFAILED=Unable to launch @0.^nPlease be sure that this application exists and "
                "that there is enough memory to run it.",
                application);
}

bool StartCommand(const std::vector<std::string>& command)
{
    if (command.empty())
        return false;
    return utility::StartProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end()), true);
}

// Handed out by reference so that SetCommandStarter can exchange it; as a local static it is set
// up on first use.
CommandStarter& TheStarter()
{
    static CommandStarter starter = StartCommand;
    return starter;
}

// A path inside a double-quoted token of the command line: quotes and
// backslashes escaped, so that the words the program gets are the paths.
CString QuotedPathText(const CString& path)
{
    // For example, a file named a"b is written as a\"b, so the quote does not end the token when
    // the line is split.
    std::u16string out;
    for (char16_t c : path.Str()) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return CString(out);
}

} // namespace

bool GetExternalEditorForFile(const CString& file, EditorItem& editor)
{
    const CString name = KSPreferences::GetProfileString(kSection, kNameKey, u"");
    const CString path = KSPreferences::GetProfileString(kSection, kPathKey, u"");
    // Path and name count only as a pair; if either is empty the preference is passed over.
    if (!name.IsEmpty() && !path.IsEmpty()) {
        editor.path = path;
        editor.name = name;
        if (Exists(path))
            return true;
    }
    // The desktop's default editor for the file's type stands for the
    // system's image editor.
    Application desktop;
    // On false, `editor` may still hold the remembered path whose application is gone, so callers
    // must go by the return value.
    if (!GetDesktopEditorForFile(file.Str(), desktop))
        return false;
    editor.path = CString(desktop.path);
    editor.name = CString(desktop.name);
    return true;
}

bool GetPrimaryEditorForFile(const CString& file, EditorItem& editor)
{
    if (!GetExternalEditorForFile(file, editor) || editor.path.IsEmpty())
        return false;
    // The desktop's answer has not been checked for existence yet, unlike a remembered path.
    return Exists(editor.path);
}

bool OpenMediaWithPrimaryEditor(const CString& file, CLaunchAndEditItem* item)
{
    EditorItem editor;
    if (!GetPrimaryEditorForFile(file, editor))
        return OpenMediaWithUserChosenEditor(file, item);
    LogEvent(u"Launch & Edit with Primary Editor  " + editor.name.Str());
    return OpenMediaWithExternalEditor(file, editor.path, item);
}

// The preferences are written only after a successful launch, so a choice that does not start
// leaves the earlier editor in place.
bool OpenMediaWithUserChosenEditor(const CString& file, CLaunchAndEditItem* item)
{
    LogEvent(u"Launch & Edit with Chosen Editor");
    CString application;
    if (file.IsEmpty() || !PromptUserForApplication(application))
        return false;
    const bool launched = OpenMediaWithExternalEditor(file, application, item);
    if (launched) {
        KSPreferences::WriteProfileString(kSection, kPathKey, application.GetString());
        // The name is sought from the most telling source to the plainest: product and edition in
        // the path, the desktop entry's own name, then the file name without extension, so
        // /usr/bin/paint gives "paint". It should not end up empty, since a remembered editor
        // without a name is ignored.
        CString name = FindCorvaneApplicationName(application, CString(u"Tovani"));
        if (name.IsEmpty())
            name = FindCorvaneApplicationName(application, CString(u"Mereth"));
        Application desktop;
        if (name.IsEmpty() && IsDesktopEntry(application) && ReadDesktopEntry(application.Str(), desktop))
            name = CString(desktop.name);
        if (name.IsEmpty())
            name = CString(FsPath(application).stem().u16string());
        KSPreferences::WriteProfileString(kSection, kNameKey, name.GetString());
    }
    return launched;
}

bool PromptUserForApplication(CString& application)
{
    nubraui::dialogs::FileDialogRequest request;
    request.title = LoadLocalizedText("$$$/IDS_TITLE_SELECT_EXTERNAL_EDITOR=Select External Editor");
    request.filters.push_back({LoadLocalizedText("$$$/IDS_LAUNCH_FILTER_MAC=All Files"), u"*"});
    const CString programs(LoadLocalizedText("$$$/private/IDS_PROGRAMS_DIR=/usr/bin/"));
    // The start folder is set only when it exists; otherwise the dialog picks its own.
    if (IsFolder(programs))
        request.initialFolder = programs.Str();
    const nubraui::dialogs::FileDialogResult chosen = nubraui::dialogs::OS_FileOpenDialog(request);
    if (!chosen.chosen || chosen.paths.empty() || chosen.paths.front().empty())
        return false;
    application = CString(chosen.paths.front());
    return true;
}

// Both searches cover the whole path, so the product may stand in a folder's name and the edition
// in another part.
CString FindCorvaneApplicationName(const CString& application, const CString& product)
{
    if (product.IsEmpty() || application.Find(product.GetString()) < 0)
        return CString();
    for (const char16_t* label : kEditionLabels)
        if (application.Find(label) >= 0)
            return CString(product.Str() + u" " + label);
    return CString();
}

// Empty arguments fail silently, while a missing file or a failed start is reported here, so
// callers need no message of their own.
bool OpenMediaWithExternalEditor(const CString& file, const CString& application, CLaunchAndEditItem* item)
{
    if (file.IsEmpty() || application.IsEmpty())
        return false;
    if (!Exists(file)) {
        ShowMissingFile(file);
        return false;
    }
    // Must come before the search for the name below, which newer versions would match as well.
    if (ApplicationIsBexley2(application)) {
        if (OpenMediaWithBexley2(file, application, item, false))
            return true;
        ShowLaunchFailed(application);
        return false;
    }
    CString target = file;
    // An older Bexley edits the PNG file beside a GIF or JPEG one.
    if (application.Find(LoadLocalizedText("$$$/private/IDS_BEXLEY_APPNAME=Bexley").c_str()) >= 0) {
        const int dot = file.ReverseFind(u'.');
        // For banner.gif this is banner.png, used only if it exists; otherwise the given file
        // itself is opened.
        const CString png =
            (dot < 0 ? file : file.Left(dot)) + LoadLocalizedText("$$$/private/IDS_BEXLEY_FILE_EXTENSION=.png").c_str();
        if (Exists(png))
            target = png;
    }
    if (DoLaunch(target, application) == 0)
        return true;
    ShowLaunchFailed(application);
    return false;
}

bool OpenMediaWithKalloway(const CString& file)
{
    LogEvent(u"Launch & Edit with Kalloway");
    if (file.IsEmpty())
        return false;
    if (Exists(file))
        return true;
    ShowMissingFile(file);
    return false;
}

bool ApplicationIsBexley2(const CString& application)
{
    if (!IsFolder(application))
        return false;
    const CString name(FsPath(application).filename().u16string());
    if (name.Find(LoadLocalizedText("$$$/private/IDS_BEXLEY_APPNAME=Bexley").c_str()) < 0)
        return false;
    // Only the leading number counts: "2.0.1" reads as 2 and passes, "1.5" reads as 1 and does
    // not, and text without a leading number reads as 0.
    std::string version;
    if (!utility::ApplicationFolderVersion(application.ToUtf8(), version))
        return false;
    // Version 2.0 and later speak the response-file protocol.
    return std::atoi(version.c_str()) >= 2;
}

CString BexleyCommandLine(const CString& media, const CString& responseFile, bool hidden)
{
    const CString app(LoadLocalizedText("$$$/private/IDS_PUB_FORMAT_KESTO=Kesto"));
    // The process's serial number: the high half, then the low half.
    const CString high(u"0");
    // The two halves are simply written one after the other, so process 4321 gives the id "04321".
    const CString low(revozodod::utility::UTF8to16(std::to_string(static_cast<unsigned long>(getpid()))));
    CStringZ line;
    line.ReplaceInString(hidden ? "$$$/private/IDS_BEXLEY_CMDLINE_HIDDEN=-hvhiddenmode -hvlaunchandedit=\".gif.jpg.png\" "
                                  "-hvapp=\"@0\" -hvid=\"@1@2\" -hvresponsefile=\"@3\" \"@4\""
                                : "$$$/private/IDS_BEXLEY_CMDLINE=-hvlaunchandedit=\".gif.jpg.png\" -hvapp=\"@0\" "
                                  "-hvid=\"@1@2\" -hvresponsefile=\"@3\" \"@4\"",
                         app, high, low, QuotedPathText(responseFile), QuotedPathText(media));
    return CString(line);
}

// The response file must exist before the start, because its path is part of the command line; if
// it cannot be created, nothing is launched.
bool OpenMediaWithBexley2(const CString& media, const CString& application, CLaunchAndEditItem* item, bool hidden)
{
    CString response;
    if (!CreateBexleyResponseFile(response))
        return false;
    if (item) {
        item->SetBexleyResponseFilePath(response);
    }
    const CString command = BexleyCommandLine(media, response, hidden);
    const bool launched = LaunchAppWithLEGCommandLine(application, media, &command);
    // With an item the file stays, as the item scans it for the editor's reports. Without one
    // nobody would read it, so it is removed at once.
    if (!item) {
        std::error_code error;
        fs::remove(FsPath(response), error);
    }
    return launched;
}

bool CreateBexleyResponseFile(CString& path)
{
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    // mkstemp replaces the six X in place, so they must end the name and the string must be
    // writable. It also creates and opens the file, and only the name is needed afterwards.
    std::string name = ((error ? fs::path("/tmp") : base) / "ksbexwXXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    close(fd);
    path = CString::FromUtf8(name);
    return true;
}

// Turns the result around: success is 0 here, not true.
int DoLaunch(const CString& file, const CString& application)
{
    return LaunchAppWithLEGCommandLine(application, file, nullptr) ? 0 : 1;
}

bool LaunchAppWithLEGCommandLine(const CString& application, const CString& document, const CString* commandLine)
{
    if (application.IsEmpty())
        return false;
    // The document's path becomes one word without being split, so spaces in it do no harm. With a
    // command line `document` is not used, and the line has to name the file itself.
    const std::vector<std::string> words =
        commandLine ? utility::SplitCommandLine(commandLine->ToUtf8()) : std::vector<std::string>{document.ToUtf8()};
    // A line without words fails here; otherwise the application would start with no file.
    if (commandLine && words.empty())
        return false;
    std::vector<std::string> command;
    if (IsDesktopEntry(application)) {
        Application entry;
        if (!ReadDesktopEntry(application.Str(), entry))
            return false;
        if (!commandLine) {
            command = CommandForFile(entry, document.Str());
        } else {
            // Only the program of the desktop entry is kept; the given words replace the entry's
            // own arguments.
            command.push_back(entry.command.front());
            command.insert(command.end(), words.begin(), words.end());
        }
    } else {
        command.push_back(IsFolder(application) ? utility::ApplicationFolderProgram(application.ToUtf8())
                                                : application.ToUtf8());
        command.insert(command.end(), words.begin(), words.end());
    }
    return !command.empty() && TheStarter()(command);
}

CommandStarter SetCommandStarter(CommandStarter starter)
{
    // Returns the previous starter so that it can be put back; an empty one restores the default.
    return std::exchange(TheStarter(), starter ? std::move(starter) : CommandStarter(StartCommand));
}

} // namespace LaunchAndEdit
