// What the stage view tells the timeline and its status bar, through global
// broadcasters: frames and layers to redraw, the frame rate shown, a change
// of the active frame, another page shown, and the start and end of
// playback.
#pragma once

#include <cstdint>

#include "orrin/Messaging.h"

class CDocumentPage;
class CPicLayer;
class CSketchView;

namespace kestopro::messaging {

struct UpdateTracksMessage
{
    CSketchView* view = nullptr;
    int first = 0;
    int last = 0;
};

struct UpdateLayersMessage
{
    CSketchView* view = nullptr;
};

// The frame rate in 16.16 frames per second.
struct UpdateFPSMessage
{
    CSketchView* view = nullptr;
    int32_t rate = 0;
};

struct ActiveFrameChangedMessage
{
    CSketchView* view = nullptr;
    int frame = 0;
    CPicLayer* layer = nullptr;
};

// A stage view shows another page (a scene, or a symbol entered).
struct NewActivePageMessage
{
    CSketchView* view = nullptr;
    CDocumentPage* page = nullptr;
};

// Playback begins (playing true) or ends (false); the second flag is not
// set by the stage view.
struct SetPlayModeMessage
{
    CSketchView* view = nullptr;
    bool playing = false;
    bool second = false;
};

// After playback has begun (state 0) and once it has ended (state 1).
struct ViewPlayMessage
{
    enum State { kStarted = 0, kStopped = 1 };
    CSketchView* view = nullptr;
    int state = kStarted;
};

// The mouse moved over a stage view: the view and the point, in the stage
// node's coordinates.
struct SketchViewMouseMoveMessage
{
    CSketchView* view = nullptr;
    float x = 0;
    float y = 0;
};

// The stage asks the timeline of a view to take the stage selection
// (toTimeline false) or to give its frames' objects to the stage (true).
struct SyncTimelineSelectionMessage
{
    CSketchView* view = nullptr;
    bool toTimeline = false;
};

// A layer's row needs drawing again (its selection or state changed); the
// layer may be null.
struct InvalidateLayerSelectionMessage
{
    CPicLayer* layer = nullptr;
};

orrin::messaging::Broadcaster<const UpdateTracksMessage&>& GetUpdateTracksMessageBroadcaster();
orrin::messaging::Broadcaster<const SyncTimelineSelectionMessage&>& GetSyncTimelineSelectionMessageBroadcaster();
orrin::messaging::Broadcaster<const InvalidateLayerSelectionMessage&>& GetInvalidateLayerSelectionMessageBroadcaster();
orrin::messaging::Broadcaster<const UpdateLayersMessage&>& GetUpdateLayersMessageBroadcaster();
orrin::messaging::Broadcaster<const UpdateFPSMessage&>& GetUpdateFPSMessageBroadcaster();
orrin::messaging::Broadcaster<const ActiveFrameChangedMessage&>& GetActiveFrameChangedMessageBroadcaster();
orrin::messaging::Broadcaster<const NewActivePageMessage&>& GetNewActivePageBroadcaster();
orrin::messaging::Broadcaster<const SetPlayModeMessage&>& GetSetPlayModeMessageBroadcaster();
orrin::messaging::Broadcaster<const ViewPlayMessage&>& GetViewPlayMessageBroadcaster();
orrin::messaging::Broadcaster<const SketchViewMouseMoveMessage&>& GetSketchViewMouseMoveMessageBroadcaster();

} // namespace kestopro::messaging
