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

// A tool drags objects: its in-progress matrix (stage twips) and the pen
// position. `ignore` marks a change of objects with 3D placement, which
// the listeners that follow flat matrices let pass. `hasCursor`: `pen` is
// where the pointer is (false for a message that carries no pointer, such
// as the one that puts a cancelled drag back). `documentUntouched`:
// nothing in the document has changed since the tool's last such message
// in this gesture (a drag the live stage shows, which leaves the document
// alone until the release).
struct ToolModifyingObjectMessage {
    MATRIX matrix;
    SPOINT pen;
    bool ignore = false;
    bool hasCursor = false;
    bool documentUntouched = false;
};
orrin::messaging::Broadcaster<const ToolModifyingObjectMessage&>& GetToolModifyingObjectBroadcaster();

} // namespace kestopro::messaging
