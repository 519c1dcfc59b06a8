// Sent when the snap-to-objects setting was switched.
#pragma once

#include "orrin/Messaging.h"

namespace kestopro::messaging {

struct SnapToObjectsMessage {
    bool on = false;
};

orrin::messaging::Broadcaster<const SnapToObjectsMessage&>& GetSnapToObjectsMessageBroadcaster();

} // namespace kestopro::messaging
