// The playback buttons under the layer list: stop, first frame, previous
// frame, play, next frame, last frame. Each runs the Control menu's command
// on the track control's stage view. While any stage view plays, Play shows
// Pause.
#pragma once

#include "SketchView/SketchViewMessages.h"
#include "Timeline/TimelineChildren.h"
#include "orrin/Messaging.h"

namespace tarvel {

class TarvelTrackControl;

class PlaybackControl : public nubraui::controls::UI_View,
                        public orrin::messaging::Listener<const kestopro::messaging::ViewPlayMessage&> {
public:
    PlaybackControl();
    ~PlaybackControl() override;

    enum Button { kStop, kFirst, kBack, kPlay, kNext, kLast, kButtonCount };
    // The node ids of the six buttons, in Button order.
    static const char* const kButtonIDs[kButtonCount];

    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event) override
    {
        return DispatchMouseToChild(event);
    }

    // Finds the buttons among the nodes and connects them to the control's
    // view.
    void InitControls(const TimelineNodes& nodes, TarvelTrackControl* control);
    void EnableControls(bool enabled);
    // What a button does to the control's view.
    void Press(Button button);
    nubraui::controls::UI_PictureButton* GetButton(Button button) const { return mButtons[button]; }
    // A view started playing (Play becomes Pause) or stopped (back to Play).
    void ListenToMessage(const kestopro::messaging::ViewPlayMessage& message) override;
    void SetPlayControlToPause();
    void SetPlayControlToPlay();

private:
    // The Play button's picture and tool tip (nothing without the button).
    void ShowOnPlayButton(const char* icon, const char* toolTipKey);

    nubraui::controls::UI_PictureButton* mButtons[kButtonCount] = {};
    TarvelTrackControl* mControl = nullptr;
};

} // namespace tarvel
