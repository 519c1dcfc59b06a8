// The Timeline panel: a hosted panel that holds the track control of the
// active stage view, forwards the stage view's timeline messages to it and
// offers the options menu of frame sizes, preview, short rows and the
// selection style.
#pragma once

#include <memory>
#include <string>

#include "TarvelPanels/TimelinePanel/TimelinePanelChildren.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"

class CPicFrame;
class CSketchView;
struct UnlinkSketchViewMessage;
namespace kestopro {
class DocumentViewActivationChangedMessage;
namespace messaging {
struct ActiveFrameChangedMessage;
struct UpdateTracksMessage;
struct UpdateLayersMessage;
struct UpdateFPSMessage;
struct SetPlayModeMessage;
} // namespace messaging
} // namespace kestopro
namespace ksadocmodel::messaging {
struct NonEmptyActionContainerAddedMessage;
struct NonEmptyActionContainerRemovedMessage;
} // namespace ksadocmodel::messaging

namespace tarvel {

class TarvelTrackControl;

// The options menu's own commands.
constexpr unsigned kTimelineOptionTiny = 40000;
constexpr unsigned kTimelineOptionPreview = 40005;
constexpr unsigned kTimelineOptionPreviewInContext = 40006;
constexpr unsigned kTimelineOptionShort = 40007;
constexpr unsigned kTimelineOptionSpan = 40008;

class TarvelTimelinePanel : public pellowhost::PellowPanel,
                            public orrin::messaging::Listener<const ksadocmodel::messaging::NonEmptyActionContainerAddedMessage&>,
                            public orrin::messaging::Listener<const ksadocmodel::messaging::NonEmptyActionContainerRemovedMessage&>,
                            public orrin::messaging::Listener<const kestopro::messaging::ActiveFrameChangedMessage&>,
                            public orrin::messaging::Listener<const kestopro::messaging::UpdateTracksMessage&>,
                            public orrin::messaging::Listener<const kestopro::messaging::UpdateLayersMessage&>,
                            public orrin::messaging::Listener<const kestopro::messaging::UpdateFPSMessage&>,
                            public orrin::messaging::Listener<const kestopro::messaging::SetPlayModeMessage&>,
                            public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
                            public orrin::messaging::Listener<const UnlinkSketchViewMessage&> {
public:
    static constexpr pellowhost::ITabType kID = 266;

    TarvelTimelinePanel(pellowhost::ITabType tabType, std::u16string title);
    ~TarvelTimelinePanel() override;

    // The factory's maker of panel 266.
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    void UI_SizeChanged() override;
    // The palette's background, then the track control over all of it.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    bool UI_DoTimerNotify(int id) override;
    // The panel's own handling (focus), then the track control's.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    // Over the track control its cursors, elsewhere the panel's.
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, uint8_t modifiers) override;
    // Keys go to the track control (its open name field).
    // Keys go first to the status bar's field that has the keyboard (a
    // number being typed), then to the track control.
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;
    bool UI_WantsKeyBeforeShortcuts(const nubraui::ui::KeyboardEvent& event) override;
    bool UI_TakesTabKey() const override;
    void FinishCreate() override;
    pellowhost::ITabType GetID() const override { return kID; }
    void PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu) override;
    bool DoFlyoutMenuCommand(unsigned id) override;
    std::u16string GetHelpID() override { return u"HELPID_PANEL_TIMELINE"; }

    // A keyframe's script came or went: its column is redrawn.
    void ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerAddedMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::NonEmptyActionContainerRemovedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::ActiveFrameChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::UpdateTracksMessage& message) override;
    void ListenToMessage(const kestopro::messaging::UpdateLayersMessage& message) override;
    // The status window shows the rate of its view's document.
    void ListenToMessage(const kestopro::messaging::UpdateFPSMessage& message) override;
    // Playback began or ended in the control's view.
    void ListenToMessage(const kestopro::messaging::SetPlayModeMessage& message) override;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const UnlinkSketchViewMessage& message) override;

    // Builds the panel's controls from the layout text of "timelinepanel"
    // (FinishCreate reads it from the application's resources); false when
    // the text cannot be read (nothing is built then).
    bool BuildControls(const std::string& layout);
    // Takes the built layout's controls: the track control of id
    // "TrackControl" (another kind of node raises "Invalid type
    // conversion."), which is bound to the active stage view, and the other
    // controls over it.
    void InitControls(nubraui::controls::UI_ViewP root, const nubraui::ui::UI_ControlIdMap& ids);
    void UpdateLayers();
    void UpdateTracks(int first, int last);
    void SetFrameNum(int frame);

    TarvelTrackControl* GetTrackControl() const { return m_trackControl.get(); }
    // The child controls over the track control, by node id.
    nubraui::controls::UI_View* FindChild(const std::string& id) const;
    // The layout's control that has the keyboard focus, or null.
    nubraui::controls::UI_View* FocusedChild() const;
    // The layout's root: the controls drawn over the track control.
    nubraui::controls::UI_View* GetChildRoot() const { return m_childRoot.get(); }
    CSketchView* GetCurrentView() const { return m_currentView; }

    // The control's timers run on the panel's screen side under ids from
    // this one on.
    static constexpr int kControlTimerBase = 0x10000;

private:
    void ActionsOfFrameChanged(CPicFrame* frame);
    class ControlPeer;
    std::shared_ptr<TarvelTrackControl> m_trackControl;
    std::unique_ptr<ControlPeer> m_controlPeer;
    nubraui::controls::UI_ViewP m_childRoot;
    std::unique_ptr<ControlPeer> m_childPeer;
    TimelineNodes m_childNodes;
    bool m_pressOnChild = false;
    CSketchView* m_currentView = nullptr;
    bool m_followsActivations = false;
};

// Lets the panel factory build the Timeline panel for its id.
void RegisterTimelinePanel();

// A context menu as the panel's menu runner shows it: separators only
// between items, submenus nested (an empty submenu is left out).
void BuildTimelineFlyout(const TimelineMenu& menu, std::vector<pellowhost::FlyoutMenu::Item>& shown);

} // namespace tarvel
