// The commands of the document area: while a document tab is current this
// handler is the shell's current command handler. It binds the named
// commands to handlers and enablers on one of four targets, all reset on
// every view activation: the active document view, its stage view, the
// code editor of a script or text tab, and the Actions panel while it has
// the focus. So far: the file, import, export and publish commands, zoom
// and magnification, rulers, grid, guides and snapping, and the code
// editor commands.
//
// A handler answers true when its answer counts, false to pass the command
// on; an enabler answers true when its state is to be used.
#pragma once

#include <cstdint>
#include <string>

#include "orrin/Commands.h"
#include "orrin/Messaging.h"

class CSketchView;
namespace kestopro {
class App;
class DocumentView;
class DocumentViewActivationChangedMessage;
}
namespace kestoauth {
class TextEditorContainer;
}
namespace pellowhost {
class PellowWorkspace;
struct PellowTabPanelFocusChangedMessage;
}

// The rulers of the current stage tab, as the commands see them (the tab
// host installs the current tab's).
class StageTabRulers
{
public:
    virtual ~StageTabRulers() = default;
    virtual bool RulersShown() const = 0;
    virtual void ShowRulers(bool show) = 0;
};

class ViewCommandHandler
    : public orrin::uisupport::CommandDispatcher<orrin::uisupport::CommandHandler>,
      public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
      public orrin::messaging::Listener<const pellowhost::PellowTabPanelFocusChangedMessage&>
{
public:
    // Made on first use; it listens to the application's view activations
    // and the workspace's panel focus when they exist then (AttachSources
    // again later).
    static ViewCommandHandler* GetInstance();
    void AttachSources();

    // Every target is cleared and set again from the activated view: the
    // stage view of a drawing's view, the code editor of a text view.
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    // The Actions panel's editor is the focused one while the panel has the
    // focus; any other panel's focus clears it.
    void ListenToMessage(const pellowhost::PellowTabPanelFocusChangedMessage& message) override;
    void ActivateDocumentView(kestopro::DocumentView* view);
    kestopro::DocumentView* GetActiveView() const { return m_activeView; }
    kestoauth::TextEditorContainer* GetTextView() const { return m_textView; }
    kestoauth::TextEditorContainer* GetFocusedActionsPanel() const { return m_actionsPanel; }
    // The stage view of the test, debug and publish commands: the stage
    // view, else the drawing a script file tab targets.
    CSketchView* TargetStageView() const;
    // The open Actions panel saves its edited script into its container.
    static void SaveASChanges();
    static bool AlwaysEnable(orrin::uisupport::EnablementParms& parms);

    // The tab's stage view becomes the active one (null: none), also the
    // drawing view of the timeline commands, and the handler the current
    // command handler.
    void ActivateView(CSketchView* view);
    // The view stops being the active one, and the timeline commands lose
    // it (nothing for another view).
    void DeactivateView(CSketchView* view);
    CSketchView* GetStageNode() const { return m_view; }
    // The current tab's rulers (null: no stage tab is current).
    void SetActiveTabRulers(StageTabRulers* rulers) { m_rulers = rulers; }
    // Binds the commands by name; names the command registry does not know
    // are left out. Runs again after the registry was loaded.
    void RegisterCommands();

    bool OnViewZoomIn(int32_t);
    bool OnUpdateViewZoomIn(orrin::uisupport::EnablementParms& parms);
    bool OnViewZoomOut(int32_t);
    bool OnUpdateViewZoomOut(orrin::uisupport::EnablementParms& parms);
    // Shows the rulers of the current stage tab when hidden, hides them
    // when shown; checked while they show.
    bool OnViewRulers(int32_t);
    bool OnUpdateViewRulers(orrin::uisupport::EnablementParms& parms);
    bool OnMagnificationFitInWindow(int32_t);
    bool OnUpdateMagnificationFitInWindow(orrin::uisupport::EnablementParms& parms);
    bool OnMagnificationCenterStage(int32_t);
    bool OnUpdateMagnificationCenterStage(orrin::uisupport::EnablementParms& parms);
    // The six fixed magnifications, told apart by `factor` (16.16, 0x10000
    // is 100 %).
    bool OnMagnificationPercent(int32_t factor);
    bool OnUpdateMagnificationPercent(int32_t factor, orrin::uisupport::EnablementParms& parms);
    bool OnMagnificationShowFrame(int32_t);
    bool OnMagnificationShowAll(int32_t);
    bool OnUpdateMagnificationShow(orrin::uisupport::EnablementParms& parms);

    // ----- File, import, export and publish.
    bool OnFileSaveCommand(int32_t);
    bool OnUpdateFileSaveCommand(orrin::uisupport::EnablementParms& parms);
    bool OnFileSaveAsCommand(int32_t);
    bool OnUpdateFileSaveAsCommand(orrin::uisupport::EnablementParms& parms);
    bool OnFileSaveAsTemplateCommand(int32_t);
    bool OnUpdateFileSaveAsTemplateCommand(orrin::uisupport::EnablementParms& parms);
    bool OnFileSaveAllCommand(int32_t);
    bool OnUpdateFileSaveAllCommand(orrin::uisupport::EnablementParms& parms);
    bool OnFileRevertCommand(int32_t);
    bool OnUpdateFileRevertCommand(orrin::uisupport::EnablementParms& parms);
    bool OnFileCloseAllCommand(int32_t);
    bool OnUpdateFileCloseAllCommand(orrin::uisupport::EnablementParms& parms);
    bool OnImportImportToStageCommand(int32_t);
    bool OnUpdateImportImportToStageCommand(orrin::uisupport::EnablementParms& parms);
    bool OnImportImportToLibraryCommand(int32_t);
    bool OnUpdateImportImportToLibraryCommand(orrin::uisupport::EnablementParms& parms);
    bool OnImportImportVideoCommand(int32_t);
    bool OnUpdateImportImportVideoCommand(orrin::uisupport::EnablementParms& parms);
    bool OnFileExport(int32_t);
    bool OnFileExportMovie(int32_t);
    bool OnUpdateFileExport(orrin::uisupport::EnablementParms& parms);
    // Import to Stage needs a destination frame and an active layer, a
    // timeline selection not all of motion tween frames, and no motion
    // tween span at the active frame.
    static bool ImportToStageAllowed(CSketchView* view);
    bool OnFileExportVideo(int32_t);
    bool OnUpdateFileExportVideo(orrin::uisupport::EnablementParms& parms);
    bool OnPublishMovie(int32_t);
    bool OnUpdatePublishMovie(orrin::uisupport::EnablementParms& parms);
    bool OnPublishSettings(int32_t);
    bool OnUpdatePublishSettings(orrin::uisupport::EnablementParms& parms);
    bool OnVayloSettings(int32_t);
    bool OnUpdateVayloSettings(orrin::uisupport::EnablementParms& parms);
    // The folder and file the video export proposes (without ".mov"): the
    // stored export folder while it exists, else the movie's own folder,
    // else for an untitled document the last open folder, then the user's
    // documents folder.
    static std::u16string ProposedVideoExportPath(const std::u16string& storedFolder,
                                                  const std::u16string& documentPath,
                                                  const std::u16string& documentTitle,
                                                  const std::u16string& lastOpenFolder,
                                                  const std::u16string& documentsFolder);

    // ----- Grid, guides and snapping (switches of the drawing document).
    bool OnViewShowGrid(int32_t);
    bool OnUpdateViewShowGrid(orrin::uisupport::EnablementParms& parms);
    bool OnViewEditGrid(int32_t);
    bool OnViewShowGuides(int32_t);
    bool OnUpdateViewShowGuides(orrin::uisupport::EnablementParms& parms);
    bool OnViewLockGuides(int32_t);
    bool OnUpdateViewLockGuides(orrin::uisupport::EnablementParms& parms);
    bool OnViewClearGuides(int32_t);
    bool OnUpdateViewClearGuides(orrin::uisupport::EnablementParms& parms);
    bool OnViewEditGuides(int32_t);
    bool OnViewEditSnapping(int32_t);
    // The settings dialogs are not there yet: disabled.
    bool OnUpdateSettingsDialog(orrin::uisupport::EnablementParms& parms);
    bool OnViewSnapAlign(int32_t);
    bool OnViewSnapToGrid(int32_t);
    bool OnViewSnapToGuides(int32_t);
    bool OnViewSnapToPixels(int32_t);
    bool OnViewSnapToObjects(int32_t);
    // `which` 0 align, 1 grid, 2 guides, 3 pixels, 4 objects.
    bool OnUpdateViewSnap(int which, orrin::uisupport::EnablementParms& parms);

private:
    ViewCommandHandler() = default;
    // The code editor a command goes to: the text view's, else the focused
    // Actions panel's.
    kestoauth::TextEditorContainer* Editor() const;
    void RegisterCodeEditorCommands();
    CSketchView* m_view = nullptr;
    StageTabRulers* m_rulers = nullptr;
    kestopro::DocumentView* m_activeView = nullptr;
    kestoauth::TextEditorContainer* m_textView = nullptr;
    kestoauth::TextEditorContainer* m_actionsPanel = nullptr;
};
