// The Timeline panel's layout: the custom controls the "timelinepanel"
// resource names, and how its buttons and numbers look.
#pragma once

#include <memory>
#include <string>

#include "Timeline/TimelineChildren.h"
#include "nubraui/ui/NodeBuilder.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace tarvel {

// A picture button of the timeline: its icon when the resources have one,
// else a small drawn sign of what it does (none until it is given one).
class TimelineButton : public UI_PictureButton_Kesto {
public:
    enum Sign { kEye, kLock, kOutline, kNewLayer, kGuide, kFolder, kDelete, kCentre, kLoop, kOnion, kOnionOutline,
                kMultiple, kOnionModify, kFirst, kBack, kPlay, kNext, kLast, kPause, kNoSign };
    TimelineButton() = default;
    explicit TimelineButton(Sign sign) : m_sign(sign) {}
    Sign GetSign() const { return m_sign; }
    void SetSign(Sign sign) { m_sign = sign; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;

private:
    Sign m_sign = kNoSign;
};

// The custom controls of the "timelinepanel" layout by class name: the
// track control, the status window, the playback control and picture
// buttons (the timeline's own), and the picture popup; null for any other.
nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);

// Gives the built layout's buttons their icons and drawn signs and its three
// numbers of the status window their formats and their ink on the dark bar.
void DressTimelineControls(const nubraui::ui::UI_ControlIdMap& ids);

} // namespace tarvel
