#include "Timeline/PlaybackControl.h"

#include "Utility/Localizer.h"
#include "nubraui/controls/PictureControls.h"
#include "orrin/Commands.h"

namespace tarvel {

const char* const PlaybackControl::kButtonIDs[kButtonCount] = {"FirstButton", "BackButton", "PlayButton",
                                                               "NextButton", "LastButton"};
const char* const PlaybackControl::kButtonIcons[kButtonCount] = {"FirstFrame", "PreviousFrame", "Play", "NextFrame",
                                                                 "LastFrame"};
const char16_t* const PlaybackControl::kButtonCommands[kButtonCount] = {
    u"Control.Rewind", u"Control.StepBackwardOneFrame", u"Control.Play", u"Control.StepForwardOneFrame",
    u"Control.GoToEnd"};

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

void PlaybackControl::InitControls(const TimelineNodes& nodes)
{
    for (int i = 0; i < kButtonCount; ++i) {
        const auto it = nodes.find(kButtonIDs[i]);
        mButtons[i] = it == nodes.end() ? nullptr : dynamic_cast<nubraui::controls::UI_PictureButton*>(it->second);
        if (!mButtons[i])
            continue;
        mButtons[i]->SetImageBaseName(kButtonIcons[i]);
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
    // The Control menu's own commands: the steps stop playback first and
    // keep to the loop range and, with all scenes played, go on across the
    // scenes.
    if (button < 0 || button >= kButtonCount)
        return;
    // The command chain as the application walks it for its menus: the
    // current handler and its parents, then the application's handler,
    // which hands the Control commands to the active stage view.
    if (const std::int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(kButtonCommands[button]))
        orrin::uisupport::CommandRouter::Get().HandleCommand(id);
}

} // namespace tarvel
