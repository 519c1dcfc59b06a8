// The application's global change-message broadcasters, each created on
// first use. Listeners derive from orrin::messaging::Listener<M const&>.
#pragma once

#include "orrin/Messaging.h"

namespace kestopro {
class BaseDocument;
}

namespace kestopro::messaging {

// A drawing document is closing; listeners drop their pointers to it.
struct UnlinkKsDocumentMessage {
    BaseDocument* document;
};

orrin::messaging::Broadcaster<UnlinkKsDocumentMessage const&>& GetUnlinkKsDocumentMessageBroadcaster();

} // namespace kestopro::messaging
