/*
 * Connects six picture buttons to the stage view behind the track control. InitControls finds the
 * buttons by name and leaves them disabled until EnableControls(true). Each press arrives at
 * Press, which asks the control for its view at that moment, so a change of view needs no new
 * set-up.
 */
#include "Timeline/standin/PlaybackControl.h"

#include <algorithm>

#include "AppFramework/SketchView.h"
#include "ObjectStore/PicPage.h"
#include "Timeline/TrackControl.h"

namespace tarvel {

// The order must match the Button values, since InitControls casts the index to Button.
const char* const PlaybackControl::kButtonIDs[kButtonCount] = {"PlaybackStop", "PlaybackFirst", "PlaybackBack",
                                                               "PlaybackPlay", "PlaybackNext",  "PlaybackLast"};

void PlaybackControl::InitControls(const TimelineNodes& nodes, TarvelTrackControl* control)
{
    mControl = control;
    for (int i = 0; i < kButtonCount; ++i) {
        const auto it = nodes.find(kButtonIDs[i]);
        // A node that is absent or of another type leaves a null slot, which the loops skip.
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
    CPicPage* page = view->PageObj();
    // Frames count from 0: a page of 10 frames gives 9, and no page or an empty one gives 0.
    const int last = std::max(0, (page ? page->GetNumFrames(true) : 1) - 1);
    const int frame = view->ActiveFrame();
    if (button == kPlay) {
        view->OnVCRPlay();
        return;
    }
    view->Stop();
    switch (button) {
    case kFirst: view->SetActiveFrame(0); break;
    case kBack: view->SetActiveFrame(std::max(0, frame - 1)); break;
    case kNext: view->SetActiveFrame(std::min(last, frame + 1)); break;
    case kLast: view->SetActiveFrame(last); break;
    default: break;
    }
}

} // namespace tarvel
