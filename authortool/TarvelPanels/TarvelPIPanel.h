// The Properties panel: a hosted panel that owns the inspector manager and
// shows the inspector as its contents. A selection-dirty notice becomes one
// deferred request for a fresh selection message.
#pragma once

#include "nubraui/controls/Controls.h"

#include <memory>
#include <string>
#include <vector>

#include "SketchView/SelectionManager.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"

namespace nubraui::controls {
class FilterEditor_MultiColumnTree;
class UI_View;
}

namespace tarvel {

extern const char* const TabType_PIPanel;

// What the motion tween options section offers the panel's flyout menu.
class AlwaysShowMotionPathsOption {
public:
    virtual ~AlwaysShowMotionPathsOption() = default;
    virtual bool OnUpdateAlwaysShowMotionPaths() = 0;
    virtual void OnAlwaysShowMotionPaths() = 0;
};

// Hosts the controls its sections show as widgets of their own (a
// component's interface movie).
class PIPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kID = 268;
    static constexpr unsigned kAlwaysShowMotionPathsCommand = 70000;
    static constexpr int kSelectionTimerID = 0x5049;
    static constexpr double kSelectionDelaySeconds = 0.01;
    static constexpr int kFrameDragTimerID = 0x5046;
    static constexpr double kFrameDragCheckSeconds = 0.05;
    static constexpr int kMotionTweenOptionsSection = 49;

    PIPanel(pellowhost::ITabType tabType, std::u16string name);
    ~PIPanel() override;
    // The factory's maker of panel 268.
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    PIManager* GetManager() const { return m_manager.get(); }
    PropertyInspector* GetInspector() const;

    void CreateControlsContainer() override;
    void FinishCreate() override;
    void AttachPanelContents(nubraui::ui::UI_SubView* node) override;
    bool ShouldGrayForView() override { return false; }
    pellowhost::ITabType GetID() const override { return kID; }
    void PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu) override;
    bool DoFlyoutMenuCommand(unsigned id) override;
    std::u16string GetHelpID() override;
    void UI_SizeChanged() override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }
    bool UI_DoTimerNotify(int id) override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;
    // The field that has the keyboard takes its keys (Return, Escape,
    // digits) before the main window's shortcuts do.
    bool UI_WantsKeyBeforeShortcuts(const nubraui::ui::KeyboardEvent& event) override;
    // A drag over the panel goes to the filter tree under it (a dragged
    // filter row is dropped there, on a row or past the last one).
    bool UI_AcceptsDrop(const DropData& data) override;
    bool UI_DoDragMove(nubraui::ui::PointF point, const DropData& data) override;
    void UI_DoDragLeave() override;
    bool UI_DoDrop(nubraui::ui::PointF point, const DropData& data) override;

    void DoGetSnapSizes(std::vector<nubraui::ui::PointF>& sizes) const override;
    virtual void UpdateSize(const nubraui::ui::RectF&) {}

    // Asks the selection manager for the current selection: at once, or
    // after 0.01 s (requests before then cost one).
    void DirtySelection(bool immediately);
    bool IsSelectionTimerPending() const { return m_timerPending; }
    // The panel kept its type while frames were pressed or dragged in the
    // timeline: it asks for the selection once that is over (a press that
    // selected frames tells no one when its release changes nothing more).
    void AskAgainAfterFrameDrag();
    bool IsWaitingForFrameDrag() const { return m_frameDragWatch; }
    orrin::messaging::Broadcaster<const RequestRecentSelectionChangeMessage&>& GetRequestBroadcaster()
    {
        return m_request;
    }

private:
    // The inspector's shown field with the keyboard focus that the panel
    // hands keys to (a number field, a slider, a drawn text field, a drawn
    // popup with a text field or the filter tree); null when there is none.
    nubraui::controls::UI_View* FocusedField() const;
    bool UI_TakesTabKey() const override;
    // The filter tree under a point of the panel (null: none), with the
    // point in the tree's coordinates.
    nubraui::controls::FilterEditor_MultiColumnTree* DropTreeAt(nubraui::ui::PointF point,
                                                               nubraui::ui::PointF& local) const;
    // Hands a drag at a point to the tree there; answers whether it takes it.
    bool OfferDragToTree(int action, nubraui::ui::PointF point, const DropData& data);

    std::shared_ptr<PIManager> m_manager;
    // The drag is over a filter tree, at this point of the panel.
    bool m_dragInTree = false;
    nubraui::ui::PointF m_dragPoint;
    orrin::messaging::Broadcaster<const RequestRecentSelectionChangeMessage&> m_request;
    bool m_timerPending = false;
    bool m_frameDragWatch = false;
};

void RegisterPropertiesPanel();

} // namespace tarvel
