// The look-up of a file type's default editor (Edit with, for library items)
// over untrusted desktop files: the input is split at its first zero byte
// into the user's list of default applications ("mimeapps.list" of the
// configuration folder) and a desktop entry ("editor.desktop" of the data
// folder, the one the list names by default); the system's folders are
// pointed at empty ones. An editor found must come with a program to run,
// and the file must be in its command; the input's command line is split
// on its own too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SketchView/PrimaryEditor.h"
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_AppFramework_primary_editor_fuzzer)(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    if (size > (1u << 16))
        return 0;
    const fs::path root = fuzzdocument::ScratchFolder();
    static const bool placed = [&] {
        std::error_code ec;
        fs::create_directories(root / "system" / "applications", ec);
        setenv("XDG_CONFIG_DIRS", (root / "system").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);
        return true;
    }();
    (void)placed;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string list = input.substr(0, cut);
    const std::string entry = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    const fs::path config = root / "home" / ".config";
    const fs::path applications = root / "home" / ".local" / "share" / "applications";
    fuzzdocument::WriteFile(config / "mimeapps.list", reinterpret_cast<const uint8_t*>(list.data()), list.size());
    fuzzdocument::WriteFile(applications / "editor.desktop", reinterpret_cast<const uint8_t*>(entry.data()),
                            entry.size());

    for (const char16_t* file : {u"/tmp/picture.png", u"/tmp/tone.wav", u"/tmp/with space.jpg"}) {
        LaunchAndEdit::Application application;
        if (!LaunchAndEdit::GetDesktopEditorForFile(file, application))
            continue;
        const std::vector<std::string> command = LaunchAndEdit::CommandForFile(application, file);
        if (command.empty() || command.front().empty())
            continue;
        // The file takes the command's file codes wherever they stand, and
        // comes last when it has none.
        bool named = false;
        for (const std::string& word : command)
            named |= word.find("/tmp/") != std::string::npos;
        if (!named)
            std::abort();
    }
    (void)LaunchAndEdit::SplitDesktopCommand(entry);
    return 0;
}
