/*
 * Creates the broadcaster for closing documents on first call; all callers share that one
 * instance.
 */
#include "shell/Messages.h"

namespace kestopro::messaging {

orrin::messaging::Broadcaster<UnlinkKsDocumentMessage const&>& GetUnlinkKsDocumentMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<UnlinkKsDocumentMessage const&> broadcaster;
    return broadcaster;
}

} // namespace kestopro::messaging
