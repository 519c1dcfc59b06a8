/*
 * Connects the scripting objects for compiler errors, the Actions panel and components to the
 * panels on screen, by handing each a table of callbacks. Most callbacks look their panel up when
 * called, so installing needs no panel to be open. The Actions editor differs: findEditor yields a
 * handle that the other editor callbacks take as their argument. RemoveScriptPanelServices
 * replaces the tables with empty ones.
 */
#include "shell/window/ScriptPanelServices.h"

#include <optional>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "JavaScript/Interp/JSObjActionsPanel.h"
#include "JavaScript/Interp/JSObjCompilerErrors.h"
#include "JavaScript/Interp/JSObjComponentPanel.h"
#include "TarvelPanels/ErrorsPanel.h"
#include "JavaScript/Interp/JSObjPresetPanel.h"
#include "TarvelPanels/ComponentList.h"
#include "TarvelPanels/ComponentPanel.h"
#include "Timeline/TimelineModel.h"
#include "Utility/ConfigurationFolders.h"
#include "shell/App.h"
#include "shell/window/WindowParts.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"

namespace kestopro {

namespace {

// Null either when there is no controller or when the controller has no panel, so callers need a
// single test.
kestoauth::ErrorsPanel* CompilerErrorsPanel()
{
    kestoauth::ErrorsPanelController* controller = kestoauth::ErrorsPanelController::Get();
    return controller ? controller->GetPanel() : nullptr;
}

void InstallCompilerErrorsServices()
{
    JSObjCompilerErrors::PanelServices services;
    services.clear = [] {
        // Clearing goes out as a broadcast, so unlike the two callbacks below it needs no panel
        // lookup.
        kestopro::messaging::GetClearErrorPanelMessageBroadcaster().BroadcastMessage(
            kestopro::messaging::ClearErrorPanelMessage{});
    };
    services.hasErrors = [](bool excludeWarnings) {
        kestoauth::ErrorsPanel* panel = CompilerErrorsPanel();
        // Having no panel counts as having no errors.
        return panel && panel->ErrorsExist(excludeWarnings);
    };
    // The result has three states: nullopt when there is no panel to save from, otherwise the true
    // or false that SaveErrorsToFile returned.
    services.save = [](const CString& path, bool append, bool systemEncoding, bool verbose,
                       bool externalOnly) -> std::optional<bool> {
        kestoauth::ErrorsPanel* panel = CompilerErrorsPanel();
        if (!panel)
            return std::nullopt;
        return panel->SaveErrorsToFile(path.Str(), append, systemEncoding, verbose, externalOnly, nullptr);
    };
    JSObjCompilerErrors::SetPanelServices(std::move(services));
}

// The Actions panel's editor: the first Actions panel, shown when it is
// not.
void InstallActionsPanelServices()
{
    using kestoauth::ActionscriptFrameTab;
    JSObjActionsPanel::EditorServices services;
    services.findEditor = []() -> void* {
        // Showing is no toggle: a panel shown already, or still on its way
        // to the screen, stays.
        pellowhost::PanelManager& manager = pellowhost::PanelManager::Instance();
        if (!manager.IsPanelShown(pellowhost::kActionsPanel))
            manager.ShowPanel(pellowhost::kActionsPanel, pellowhost::PanelManager::kShow);
        // The cast fixes the exact type behind the void pointer, which the callbacks below cast
        // back to. It gives null if no such tab is found. The raw pointer owns nothing, so it is
        // good only while the panel lives.
        return dynamic_cast<ActionscriptFrameTab*>(manager.FindFirstTabOfType(pellowhost::kActionsPanel).get());
    };
    // Neither the type nor null is checked here or in the callbacks, so a caller must pass a
    // non-null result of findEditor. The lambda captures nothing and is copied into each callback,
    // so it stays valid after this function returns.
    auto tab = [](void* editor) { return static_cast<ActionscriptFrameTab*>(editor); };
    services.followedView = [tab](void* editor) -> CSketchView* {
        kestoauth::ActionscriptFrameTabController* controller = tab(editor)->GetController();
        return controller ? controller->GetBoundView() : nullptr;
    };
    services.follow = [tab](void* editor, CSketchView* view) {
        // Binding goes through the same controller call that reports a change of active view;
        // without a controller the request does nothing.
        if (kestoauth::ActionscriptFrameTabController* controller = tab(editor)->GetController())
            controller->DocumentViewActivationChanged(view);
    };
    services.hasSelection = [tab](void* editor) { return tab(editor)->HasSelection(); };
    services.selectedText = [tab](void* editor) { return tab(editor)->GetSelectedTextString(); };
    services.text = [tab](void* editor) { return tab(editor)->GetTextString(); };
    services.replaceSelectedText = [tab](void* editor, const std::u16string& text) {
        tab(editor)->ReplaceSelectedText(text);
    };
    services.setText = [tab](void* editor, const std::u16string& text) { tab(editor)->SetTextString(text); };
    services.selection = [tab](void* editor) {
        // The pair starts as 0, 0 and GetSelection fills it in through the reference.
        std::pair<int, int> selection;
        tab(editor)->GetSelection(selection);
        return selection;
    };
    services.setSelection = [tab](void* editor, std::pair<int, int> selection) {
        tab(editor)->SetSelection(selection);
    };
    JSObjActionsPanel::SetEditorServices(std::move(services));
}

}  // namespace

// Each table is filled completely before it is handed over, because the move leaves the local one
// spent.
void InstallScriptPanelServices(App&)
{
    InstallCompilerErrorsServices();
    InstallActionsPanelServices();
    // Components go onto the stage through the Components panel's placing.
    JSObjComponentPanel::PanelServices components;
    components.copyComponentToView = &kestoauth::ComponentListController::CopyComponentToView;
    components.reloadOpenPanel = []() -> std::optional<bool> {
        kestoauth::ComponentPanel* panel = kestoauth::ComponentPanel::FindFirst();
        // The explicit optional is needed because a plain bool and nullopt have no common type for
        // the conditional. An empty result means no panel was open, as distinct from a reload that
        // returned false.
        return panel ? std::optional<bool>(panel->ReloadComponents()) : std::nullopt;
    };
    JSObjComponentPanel::SetPanelServices(std::move(components));
    // Those of the panels the program adds (the motion presets).
    windowparts::Run(windowparts::Step::kScriptPanelServices);
}

// Passing {} swaps in a table with no callbacks, so the scripting objects no longer hold the
// lambdas installed above.
void RemoveScriptPanelServices()
{
    JSObjCompilerErrors::SetPanelServices({});
    JSObjActionsPanel::SetEditorServices({});
    JSObjComponentPanel::SetPanelServices({});
    // This table is not set directly by the install function, but it is emptied here with the
    // others.
    JSObjPresetPanel::SetPanelServices({});
}

}  // namespace kestopro
