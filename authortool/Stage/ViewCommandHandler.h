// The commands of an open drawing document's stage: while a document tab is
// current its stage view is the active one here and this handler is the
// shell's current command handler. It binds the named view commands to
// handlers and enablers on the active stage view. So far: "View.ZoomIn",
// "View.ZoomOut", "View.Rulers" and the ten "Magnification." commands.
//
// A handler answers true when its answer counts, false to pass the command
// on; an enabler answers true when its state is to be used.
#pragma once

#include <cstdint>

#include "orrin/Commands.h"

class CSketchView;

// The rulers of the current stage tab, as the commands see them (the tab
// host installs the current tab's).
class StageTabRulers
{
public:
    virtual ~StageTabRulers() = default;
    virtual bool RulersShown() const = 0;
    virtual void ShowRulers(bool show) = 0;
};

class ViewCommandHandler : public orrin::uisupport::CommandDispatcher<orrin::uisupport::CommandHandler>
{
public:
    static ViewCommandHandler* GetInstance();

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

private:
    ViewCommandHandler() = default;
    CSketchView* m_view = nullptr;
    StageTabRulers* m_rulers = nullptr;
};
