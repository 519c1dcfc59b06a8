// A keyboard shortcut set of the user's (Shortcuts/<name>.xml in the
// configuration folder, named by the preference "currentShortcutSet") as
// the application reads it at start-up: the input is the file. A set that
// cannot be used is reported and the default shortcuts stay; either way the
// menus show the shortcuts in effect. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"
#include "shell/fuzz/FuzzApp_p.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_shell_shortcut_set_fuzzer)(const uint8_t* data, size_t size)
{
    kestopro::App& app = fuzzapp::TheApp();
    static const std::string file = [] {
        const CString folder = SketchUtilities::GetConfigurationPath("$$$/private/IDS_SHORTCUTS_FOLDER=Shortcuts", true,
                                                                     SketchUtilities::kUserConfig);
        kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"currentShortcutSet", u"Fuzz");
        return (folder + u"Fuzz.xml").ToUtf8();
    }();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzzapp::QuietErrors quiet;
    app.LoadKeyboardShortcuts();
    return 0;
}
