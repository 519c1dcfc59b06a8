// What the stage view tells the timeline and its status bar, through global
// broadcasters: frames and layers to redraw, the frame rate shown, a change
// of the active frame, and another page shown.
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

orrin::messaging::Broadcaster<const UpdateTracksMessage&>& GetUpdateTracksMessageBroadcaster();
orrin::messaging::Broadcaster<const UpdateLayersMessage&>& GetUpdateLayersMessageBroadcaster();
orrin::messaging::Broadcaster<const UpdateFPSMessage&>& GetUpdateFPSMessageBroadcaster();
orrin::messaging::Broadcaster<const ActiveFrameChangedMessage&>& GetActiveFrameChangedMessageBroadcaster();
orrin::messaging::Broadcaster<const NewActivePageMessage&>& GetNewActivePageBroadcaster();

} // namespace kestopro::messaging
