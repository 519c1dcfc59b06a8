// The desktop's default application for a file's type: found through the
// desktop's list of default applications and the application's desktop
// entry, started with an argument list (never through a shell).
#pragma once

#include <string>
#include <vector>

namespace LaunchAndEdit {

struct Application {
    std::u16string path;                 // the desktop entry's file
    std::u16string name;                 // its display name
    std::vector<std::string> command;    // its command line, split into arguments
};

// The type of a file by its extension ("image/png", "audio/x-wav"); empty
// when unknown.
std::string MimeTypeForFile(const std::u16string& file);

// The default editor for `file`'s type; false when none is named or its
// entry cannot be read.
bool GetDesktopEditorForFile(const std::u16string& file, Application& application);
// The application a desktop entry file describes; false when it cannot be
// read, is hidden or names no command.
bool ReadDesktopEntry(const std::u16string& entryFile, Application& application);

// The program and its arguments that open `file` in `application`: the
// command's file and address codes replaced by the file, every other code
// dropped; the file last when the command names none.
std::vector<std::string> CommandForFile(const Application& application, const std::u16string& file);

// Splits an entry's command line into arguments (double quotes group,
// backslash escapes inside them); empty for an unterminated quote.
std::vector<std::string> SplitDesktopCommand(const std::string& line);

} // namespace LaunchAndEdit
