// The Timeline panel's child controls: the tree of buttons, scroll bars
// and the status window that the panel builds over its track control,
// draws itself and hands the mouse.
#pragma once

#include <memory>
#include <string>

#include "Timeline/TimelineChildren.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace tarvel {

// A picture button of the timeline: its icon when the resources have one,
// else a small drawn sign of what it does.
class TimelineButton : public UI_PictureButton_Kesto {
public:
    enum Sign { kEye, kLock, kOutline, kNewLayer, kGuide, kFolder, kDelete, kCentre, kLoop, kOnion, kOnionOutline,
                kMultiple, kOnionModify, kStop, kFirst, kBack, kPlay, kNext, kLast };
    explicit TimelineButton(Sign sign) : m_sign(sign) {}
    Sign GetSign() const { return m_sign; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;

private:
    Sign m_sign;
};

// A number of the status window, in an ink that reads on the dark bar.
class TimelineNumber : public nubraui::controls::UI_HotTextNumber {
public:
    using UI_HotTextNumber::UI_HotTextNumber;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
};

// The root of the children: covers the panel, draws its children and
// hands them the mouse.
class TimelineChildRoot : public nubraui::controls::UI_View {
public:
    bool DrawsOwnChildren() const override { return true; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event) override
    {
        return DispatchMouseToChild(event);
    }
};

// Builds the eleven children (ten without a playback control) under the
// root and answers them by node id.
TimelineNodes BuildTimelineChildren(TimelineChildRoot& root);

// The width the status window's controls take.
constexpr float kTimelineStatusWidth = 284;
// The width the playback buttons take.
constexpr float kTimelinePlaybackWidth = 128;

} // namespace tarvel
