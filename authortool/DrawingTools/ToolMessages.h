// Messages a drawing tool sends while it works.
#pragma once

#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"

namespace kestopro::messaging {

// A drawing tool is creating an object: `bounds` is its rectangle so far and
// `point` the pointer, both in root twips.
struct ToolCreatingObjectMessage {
    SRECT bounds;
    SPOINT point{0, 0};
};

orrin::messaging::Broadcaster<ToolCreatingObjectMessage const&>& GetToolCreatingObjectMessageBroadcaster();

// Sends the message with `bounds` and `point`.
void BroadcastToolCreatingObject(const SRECT& bounds, SPOINT point);

// A tool drags objects: its in-progress matrix and the pen position. With
// `ignore` set (a 3D change) the selection manager lets it pass; the
// panels that show the dragged objects refresh on every message.
struct ToolModifyingObjectMessage {
    MATRIX matrix;
    SPOINT pen;
    bool ignore = false;
};
orrin::messaging::Broadcaster<const ToolModifyingObjectMessage&>& GetToolModifyingObjectBroadcaster();

} // namespace kestopro::messaging
