/*
 * Gives the drawing tools' two messages a shared broadcaster each, constructed on first request,
 * and wraps the sending of the creation message.
 */
#include "AppMessages/ToolMessages.h"

namespace kestopro::messaging {

orrin::messaging::Broadcaster<ToolCreatingObjectMessage const&>& GetToolCreatingObjectMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<ToolCreatingObjectMessage const&> broadcaster;
    return broadcaster;
}

void BroadcastToolCreatingObject(const SRECT& bounds, SPOINT point)
{
    // The message is a temporary that ends with this statement; a listener needing the values
    // later must copy them.
    GetToolCreatingObjectMessageBroadcaster().BroadcastMessage(ToolCreatingObjectMessage{bounds, point});
}

orrin::messaging::Broadcaster<const ToolModifyingObjectMessage&>& GetToolModifyingObjectBroadcaster()
{
    static orrin::messaging::Broadcaster<const ToolModifyingObjectMessage&> broadcaster;
    return broadcaster;
}

} // namespace kestopro::messaging
