// A settings file the settings sync downloaded, from untrusted bytes, taken
// as the user's Apply takes it: the engine checks and copies it over the
// local file, reads its section again and, as the application has it, the
// grid, guide, snap and document settings of the document in front and the
// General preferences are read from the stored values and applied. Byte 0
// chooses the file (its remainder by 5: Application.xml, Document.xml,
// GridGuide.xml, SpriteSheet.xml, Shortcuts.zip); the rest is its bytes.
// Each input starts from no stored settings. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Preferences/KSPreferences.h"
#include "SettingsSync/SyncEngine.h"
#include "SketchView/tests/SceneDocument.h"
#include "TarvelDialogs/SyncedSettingsHooks.h"
#include "TarvelDialogs/fuzz/FuzzApplication_p.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "testing/FuzzTarget.h"

namespace syncedsettingsfuzz {

struct Files {
    const char* name;
    const char16_t* section;  // null for the shortcuts
};
const Files kFiles[] = {{"Application.xml", u"Application"}, {"Document.xml", u"Document"},
                        {"GridGuide.xml", u"GridGuide"},     {"SpriteSheet.xml", u"SpriteSheet"},
                        {"Shortcuts.zip", nullptr}};

} // namespace syncedsettingsfuzz

KESTO_FUZZ_TARGET(kesto_TarvelDialogs_synced_settings_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace syncedsettingsfuzz;
    namespace fs = std::filesystem;
    static auto* application = [] {
        auto* made = new settingsfuzz::FuzzApplication("synced-settings");
        SyncPrefs::SyncEngineImpl::SetShortcutsFolder(
            revozodod::filesupport::Dir(revozodod::utility::UTF8to16((made->prefs / "Shortcuts").string())));
        return made;
    }();
    if (size == 0 || size > (1u << 20))
        return 0;
    const fs::path& prefs = application->prefs;
    std::error_code ec;
    // No stored settings but the download.
    for (const Files& file : kFiles) {
        fs::remove(prefs / file.name, ec);
        fs::remove(prefs / (std::string(file.name) + "_cloud"), ec);
        if (file.section)
            kestoprocore::KSPreferences::GetInstanceBySection(file.section)->ReadXML();
    }
    fs::remove_all(prefs / "Shortcuts", ec);
    const Files& chosen = kFiles[data[0] % 5];
    std::ofstream(prefs / (std::string(chosen.name) + "_cloud"), std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    {
        sketchviewtest::SceneDocument document;
        // The view shows the scene, as the document in front does: the
        // hooks read and apply its settings.
        document.view.SetPage(&document.d.scene);
        CSketchView* view = &document.view;
        SyncPrefs::SyncEngineImpl::SetApplyHooks(tarvel::dialogs::MakeSyncedSettingsHooks([view] { return view; }));
        SyncPrefs::SyncEngineImpl* engine = SyncPrefs::SyncEngineImpl::GetInstance();
        // The file came down; the user applies it.
        engine->OnReport(0, chosen.name, true, 100);
        engine->ApplySettings();
        SyncPrefs::SyncEngineImpl::ExitInstance();
        SyncPrefs::SyncEngineImpl::SetApplyHooks({});
        document.d.doc.FreeTransactions(0);
    }
    return 0;
}
