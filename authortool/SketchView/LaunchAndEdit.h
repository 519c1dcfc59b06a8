// Which application edits a library file, the user's remembered choice
// (the "Vector" preferences "External Editor Path" and "External Editor
// Name"), and the start of that application on the file; the web graphics
// editor Bexley also gets a command line and a response file through which
// it reports back. Nothing is started through a shell.
//
// An editor is a program, a desktop entry (its command line names the
// file) or an application folder (Name.app holding its program "Name" and a
// "version" file).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SketchView/PrimaryEditor.h"
#include "mivrel/String.h"

class CLaunchAndEditItem;

namespace LaunchAndEdit {

struct EditorItem {
    CString path;  // the application, empty by default
    CString name;  // its display name
};

// The edition labels an application's path is read for, best first.
extern const char16_t* const kEditionLabels[7];

// The remembered editor when its application is there, else the desktop's
// default editor for the file's type.
bool GetExternalEditorForFile(const CString& file, EditorItem& editor);
// The same, and the application exists.
bool GetPrimaryEditorForFile(const CString& file, EditorItem& editor);
// With a primary editor it opens the file; without one the user chooses.
bool OpenMediaWithPrimaryEditor(const CString& file, CLaunchAndEditItem* item);
// The user picks the application; a launch that worked is remembered.
bool OpenMediaWithUserChosenEditor(const CString& file, CLaunchAndEditItem* item);
// Says so when the file is missing or the application does not start.
bool OpenMediaWithExternalEditor(const CString& file, const CString& application, CLaunchAndEditItem* item);
// Nothing is started for the audio editor: true when the file is there.
bool OpenMediaWithKalloway(const CString& file);
// The Open dialog for an application ("Select External Editor").
bool PromptUserForApplication(CString& application);
// "Tovani Dunmere5.5" for a path holding the product and an edition label;
// empty otherwise.
CString FindCorvaneApplicationName(const CString& application, const CString& product);
// An application folder named for Bexley at version 2.0 or later.
bool ApplicationIsBexley2(const CString& application);
bool OpenMediaWithBexley2(const CString& media, const CString& application, CLaunchAndEditItem* item, bool hidden);
// The command line Bexley gets (its tokens quoted, the response file and
// the media file last).
CString BexleyCommandLine(const CString& media, const CString& responseFile, bool hidden);
// An empty file of this user's alone in the temporary folder, named
// "ksbexw" and six more characters.
bool CreateBexleyResponseFile(CString& path);
// 0 launched, 1 failed.
int DoLaunch(const CString& file, const CString& application);

// Starts the application on the document: with a command line its words
// are the arguments, else the document is (a desktop entry places it).
bool LaunchAppWithLEGCommandLine(const CString& application, const CString& document, const CString* commandLine);

// Starts a program with its arguments (program first); replaced in tests.
using CommandStarter = std::function<bool(const std::vector<std::string>& command)>;
CommandStarter SetCommandStarter(CommandStarter starter);

} // namespace LaunchAndEdit
