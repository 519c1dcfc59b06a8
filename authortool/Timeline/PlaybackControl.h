// The playback buttons under the frame grid: first frame, previous frame,
// play or pause, next frame, last frame. Each runs the Control menu's
// command of the same name through the command registry and the command
// chain, which hand it to the active stage view. While any stage view
// plays, Play shows Pause.
#pragma once

#include "SketchView/SketchViewMessages.h"
#include "Timeline/TimelineChildren.h"
#include "orrin/Messaging.h"

namespace tarvel {

class PlaybackControl : public nubraui::controls::UI_View,
                        public orrin::messaging::Listener<const kestopro::messaging::ViewPlayMessage&> {
public:
    PlaybackControl();
    ~PlaybackControl() override;

    enum Button { kFirst, kBack, kPlay, kNext, kLast, kButtonCount };
    // The node ids of the five buttons, their icons and the commands they
    // run, in Button order.
    static const char* const kButtonIDs[kButtonCount];
    static const char* const kButtonIcons[kButtonCount];
    static const char16_t* const kButtonCommands[kButtonCount];

    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event) override
    {
        return DispatchMouseToChild(event);
    }

    // Finds the buttons among the nodes (a missing one is left out), gives
    // each its icon and connects it to its command.
    void InitControls(const TimelineNodes& nodes);
    void EnableControls(bool enabled);
    // Runs the button's command (nothing without a handler for it).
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
};

} // namespace tarvel
