/*
 * Builds callbacks that load the stored settings again and confirm them through the dialogs' own
 * models, made on the stack and dropped at the end. The view is asked for when a callback runs,
 * not when the hooks are made, so a view switched or closed in between is picked up. In the
 * document callbacks LoadDefaults comes before the models are built, so Initialize starts from the
 * state it leaves.
 */
#include "TarvelDialogs/SyncedSettingsHooks.h"

#include "AppFramework/SketchDoc.h"
#include "Dialogs/StageSettingsIlskDialogs.h"
#include "SketchView/SketchView.h"
#include "TarvelDialogs/DocumentSetupDialog.h"
#include "TarvelDialogs/PreferencesDialog.h"

namespace tarvel::dialogs {

SyncPrefs::ApplyHooks MakeSyncedSettingsHooks(std::function<CSketchView*()> activeView)
{
    const auto viewWithDocument = [activeView]() -> CSketchView* {
        CSketchView* view = activeView ? activeView() : nullptr;
        return view && view->GetDocument() ? view : nullptr;
    };
    SyncPrefs::ApplyHooks hooks;
    hooks.gridGuideApplied = [viewWithDocument] {
        CSketchView* view = viewWithDocument();
        if (!view)
            return;
        view->GetDocument()->LoadDefaults();
        tarvel::model::GridSetupIlskDialogModel grid(view);
        grid.Initialize();
        grid.ValidateAndApply();
        tarvel::model::GuidesSetupIlskDialogModel guides(view);
        guides.Initialize();
        guides.ValidateAndApply();
        tarvel::model::SnapAlignIlskDialogModel snap(view);
        snap.Initialize();
        snap.ValidateAndApply();
    };
    hooks.documentApplied = [viewWithDocument] {
        CSketchView* view = viewWithDocument();
        if (!view)
            return;
        view->GetDocument()->LoadDefaults();
        tarvel::model::DocumentSetupModel document(view);
        document.Initialize();
        document.ValidateAndApply();
        view->GetDocument()->GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{});
    };
    // Takes activeView directly, not viewWithDocument: application preferences are applied with no
    // document open too, and the model then gets a null view.
    hooks.applicationApplied = [activeView] {
        tarvel::model::PreferencesDialogModel preferences(activeView ? activeView() : nullptr,
                                                          tarvel::model::kPrefPageGeneral);
        preferences.Initialize();
        preferences.ValidateAndApply();
    };
    return hooks;
}

} // namespace tarvel::dialogs
