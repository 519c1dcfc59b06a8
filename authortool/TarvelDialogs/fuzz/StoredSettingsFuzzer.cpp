// The user's own stored settings from untrusted bytes, as the program reads
// them (a preference file edited or brought from elsewhere, read at the
// next start): byte 0 chooses the section (its remainder by 6: GridGuide,
// Document, Application, Settings, ActionsInspector, Hilite Color) and the
// rest is its file. The section is read again; then a new document takes
// the stored defaults (File > New), the Grid, Guides and Snapping dialogs'
// models and Document Settings read them from the document in front and
// apply them (as the settings sync's hooks do), the New Document dialog
// reads its stored sizes and checks them, and every page of the
// Preferences dialog reads its stored values and validates and saves them. Each input starts from no stored settings.
// Nothing may crash or leak, and no product may overflow.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Preferences/KSPreferences.h"
#include "SketchView/tests/SceneDocument.h"
#include "TarvelDialogs/NewDocumentIlskDialog.h"
#include "TarvelDialogs/PreferencesDialog.h"
#include "TarvelDialogs/PrefsPageView.h"
#include "TarvelDialogs/SyncedSettingsHooks.h"
#include "TarvelDialogs/fuzz/FuzzApplication_p.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "testing/FuzzTarget.h"

namespace storedsettingsfuzz {

const char16_t* const kSections[] = {u"GridGuide", u"Document", u"Application",
                                     u"Settings",  u"ActionsInspector", u"Hilite Color"};

} // namespace storedsettingsfuzz

KESTO_FUZZ_TARGET(kesto_TarvelDialogs_stored_settings_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace storedsettingsfuzz;
    namespace fs = std::filesystem;
    static auto* application = new settingsfuzz::FuzzApplication("stored-settings");
    if (size == 0 || size > (1u << 20))
        return 0;
    const fs::path& prefs = application->prefs;
    std::error_code ec;
    // No stored settings but the chosen file.
    const char16_t* chosen = kSections[data[0] % (sizeof kSections / sizeof kSections[0])];
    for (const char16_t* section : kSections) {
        const fs::path file = prefs / (revozodod::utility::UTF16to8(section) + ".xml");
        fs::remove(file, ec);
        if (section == chosen)
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        kestoprocore::KSPreferences::GetInstanceBySection(section)->ReadXML();
    }
    {
        sketchviewtest::SceneDocument document;
        document.d.doc.LoadDefaults();
        document.view.SetPage(&document.d.scene);
        CSketchView* view = &document.view;
        // The stage settings dialogs, Document Settings and the General page
        // read and apply the stored values as a synced file's are applied.
        SyncPrefs::ApplyHooks hooks = tarvel::dialogs::MakeSyncedSettingsHooks([view] { return view; });
        hooks.gridGuideApplied();
        hooks.documentApplied();
        tarvel::model::NewDocumentIlskDialogModel newDocument;
        newDocument.ValidateRanges();
        newDocument.ValidateAndApply();
        for (tarvel::model::PrefPageType page :
             {tarvel::model::kPrefPageGeneral, tarvel::model::kPrefPageDrawing, tarvel::model::kPrefPageCodeEditor,
              tarvel::model::kPrefPageText, tarvel::model::kPrefPageSyncSettings}) {
            tarvel::model::PreferencesDialogModel preferences(view, page);
            preferences.Initialize();
            preferences.ValidateAndApply();
        }
        document.d.doc.FreeTransactions(0);
    }
    return 0;
}
