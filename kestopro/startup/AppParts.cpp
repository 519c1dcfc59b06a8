// The parts of the application above the shell, registered as the program
// starts (this object is linked into every program that makes the
// application).
#include "Dialogs/TarvelProgressDialog.h"
#include "ImportExport/ExternalImportManager.h"
#include "services/importersdk/modules/ModuleSupport.h"
#include "shell/App.h"
#include "shell/AppParts.h"

namespace {

[[maybe_unused]] const bool s_registered = [] {
    kestopro::appparts::Register([](kestopro::App& app) {
        // The modules importer plug-ins acquire. A progress dialog a
        // plug-in leaves open closes when its import returns.
        app.GetInitApplicationHooks().Register("ImporterModules", [] {
            importersdk::InstallModules();
            externalimport::SetPlugInImportScope(
                [] { return std::make_shared<tarvel::dialogs::AutoProgressDialogCloser>(); });
            importersdk::SetProgressCloserHandover([](std::shared_ptr<kestoprocore::ui::ProgressIndicator> dialog) {
                return tarvel::dialogs::AutoProgressDialogCloser::Open(std::move(dialog));
            });
        });
    });
    return true;
}();

} // namespace
