#include "Timeline/PlaybackControl.h"

#include "SketchView/SketchView.h"
#include "Timeline/TrackControl.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/PictureControls.h"

namespace tarvel {

const char* const PlaybackControl::kButtonIDs[kButtonCount] = {"PlaybackStop", "PlaybackFirst", "PlaybackBack",
                                                               "PlaybackPlay", "PlaybackNext",  "PlaybackLast"};

namespace {

constexpr float kToolTipWidth = 400;

} // namespace

PlaybackControl::PlaybackControl()
{
    ListenTo(kestopro::messaging::GetViewPlayMessageBroadcaster());
}

PlaybackControl::~PlaybackControl()
{
    StopListeningTo(kestopro::messaging::GetViewPlayMessageBroadcaster());
}

void PlaybackControl::ListenToMessage(const kestopro::messaging::ViewPlayMessage& message)
{
    if (message.state == kestopro::messaging::ViewPlayMessage::kStarted)
        SetPlayControlToPause();
    else
        SetPlayControlToPlay();
}

void PlaybackControl::SetPlayControlToPause()
{
    ShowOnPlayButton("Pause", "$$$/VCRPanel/pause/tooltip=Pause");
}

void PlaybackControl::SetPlayControlToPlay()
{
    ShowOnPlayButton("Play", "$$$/VCRPanel/play/tooltip=Play");
}

void PlaybackControl::ShowOnPlayButton(const char* icon, const char* toolTipKey)
{
    auto* play = mButtons[kPlay];
    if (!play)
        return;
    play->SetImageBaseName(icon);
    play->SetToolTip(LoadLocalizedText(toolTipKey), kToolTipWidth);
    play->Redraw();
}

void PlaybackControl::InitControls(const TimelineNodes& nodes, TarvelTrackControl* control)
{
    mControl = control;
    for (int i = 0; i < kButtonCount; ++i) {
        const auto it = nodes.find(kButtonIDs[i]);
        mButtons[i] = it == nodes.end() ? nullptr : dynamic_cast<nubraui::controls::UI_PictureButton*>(it->second);
        if (mButtons[i])
            mButtons[i]->NotifyWhenChanged(
                [this, i](nubraui::controls::UI_ControlChangedMessage*) { Press(static_cast<Button>(i)); });
    }
    EnableControls(false);
}

void PlaybackControl::EnableControls(bool enabled)
{
    for (int i = 0; i < kButtonCount; ++i)
        if (mButtons[i])
            mButtons[i]->SetEnabled(enabled);
    Redraw();
}

void PlaybackControl::Press(Button button)
{
    CSketchView* view = mControl ? mControl->GetView() : nullptr;
    if (!view)
        return;
    // The Control menu's own operations: the steps stop playback first and
    // keep to the loop range and, with all scenes played, go on across the
    // scenes.
    switch (button) {
    case kStop: view->OnVCRStop(); break;
    case kFirst: view->OnVCRRewind(); break;
    case kBack: view->OnVCRStepBack(); break;
    case kPlay: view->OnVCRPlay(); break;
    case kNext: view->OnVCRStepForward(); break;
    case kLast: view->OnVCRFastForward(); break;
    default: break;
    }
}

} // namespace tarvel
