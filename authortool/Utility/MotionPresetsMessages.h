// The message that asks the Motion Presets panel to read its folders again:
// sent by whatever writes a preset file while the panel may be open (the
// timeline's Save as Motion Preset). It carries nothing.
#pragma once

#include "orrin/Messaging.h"

namespace kestopro::messaging {

struct RefreshMotionPresetsMessage {};

inline orrin::messaging::Broadcaster<const RefreshMotionPresetsMessage&>& GetRefreshMotionPresetsMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const RefreshMotionPresetsMessage&> broadcaster;
    return broadcaster;
}

}  // namespace kestopro::messaging
