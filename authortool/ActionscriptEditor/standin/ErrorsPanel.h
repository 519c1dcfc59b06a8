// Stand-in for what the code editor needs of the Compiler Errors panel
// until it exists: the panel's controller with the broadcaster of its list
// being cleared, which the editors follow to drop their error markers. The
// application has no controller yet (tests install one).
#pragma once

#include "orrin/Messaging.h"

namespace kestoauth {

// The Compiler Errors list was cleared.
struct ClearErrorInfoMessage {
};

class ErrorsPanelController {
public:
    orrin::messaging::Broadcaster<const ClearErrorInfoMessage&>& GetClearErrorInfoBroadcaster() { return m_clear; }

    // The application's controller, or null.
    static ErrorsPanelController* GetAppController();
    static void SetAppController(ErrorsPanelController* controller);

private:
    orrin::messaging::Broadcaster<const ClearErrorInfoMessage&> m_clear;
};

} // namespace kestoauth
