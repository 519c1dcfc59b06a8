// What the extension panels tell the application: the scale factor of a
// panel's movie changed (the script host fires dpiChanged with the panel's
// name). The panels stand above the script host, so the message carries the
// panel's name along with the panel.
#pragma once

#include <string>

#include "orrin/Messaging.h"

namespace pellowhost {
class PellowPanel;
}

namespace kestopro::messaging {

struct SWFPanelScaleFactorChangedMessage {
    // Null when no panel is named.
    pellowhost::PellowPanel* panel = nullptr;
    double scaleFactor = 1.0;
    // The panel's name (PellowPanel::GetName).
    std::u16string panelName;
};

orrin::messaging::Broadcaster<const SWFPanelScaleFactorChangedMessage&>& GetSWFPanelScaleFactorChangedMessageBroadcaster();

}  // namespace kestopro::messaging
