// The parts of the main window above the shell, registered as the program
// starts (this object is linked into every program that builds the main
// window).
#include "FindReplace/panel/FindReplacePanel.h"
#include "JavaScript/Interp/JSObjPresetPanel.h"
#include "MotionPresets/MotionPresetsPanel.h"
#include "TestMovieRun/TestMovieRun.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "shell/window/WindowParts.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"

namespace {

void InstallMotionPresetsScriptServices()
{
    // The motion presets: the Motion Presets panel, shown when it is not.
    JSObjPresetPanel::PanelServices presets;
    presets.findPanel = []() -> JSObjPresetPanel::PanelHost* { return tarvel::MotionPresetsPanel::GetInstance(); };
    presets.createPanel = [] {
        pellowhost::PanelManager& manager = pellowhost::PanelManager::Instance();
        if (!manager.IsPanelShown(pellowhost::kMotionPresetsPanel))
            manager.ShowPanel(pellowhost::kMotionPresetsPanel, pellowhost::PanelManager::kShow);
    };
    JSObjPresetPanel::SetPanelServices(std::move(presets));
}

[[maybe_unused]] const bool s_registered = [] {
    using kestopro::windowparts::Register;
    using kestopro::windowparts::Step;
    // A tab per drawing document, and per script or text file, in the
    // window's centre.
    kestopro::windowparts::SetDocumentTabsMaker([](kestopro::App& app, QMainWindow*) {
        return kestopro::windowparts::DocumentTabs{std::make_unique<DocumentTabServices>(app)};
    });
    // Control > Test Movie exports the drawing and plays it in one of the
    // Test Movie windows.
    Register(Step::kTestMovie, [] { testmovie::InstallTestMovieCommands(); });
    // Window > Motion Presets builds the Motion Presets panel.
    Register(Step::kPanels, [] { tarvel::RegisterMotionPresetsPanel(); }, [] { tarvel::UnregisterMotionPresetsPanel(); });
    // Edit > Find and Replace and Window > Find and Replace build the Find
    // and Replace panel.
    Register(Step::kPanels, [] { kestoauth::RegisterFindReplacePanel(); });
    // The scripts' presets object finds and shows the Motion Presets panel
    // (the window's script panel services take it away).
    Register(Step::kScriptPanelServices, InstallMotionPresetsScriptServices);
    return true;
}();

} // namespace
