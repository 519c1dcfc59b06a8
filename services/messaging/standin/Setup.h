// The library's set-up and platform services as far as they are needed
// before the applications and launching arrive: the set-up runs at once on
// the caller's thread, the sender id names this process, the locale comes
// from the environment, and no keyed digest is made (every digest is the
// empty text, so a message that carries a digest line of another value is
// rejected).
#pragma once

#include "services/messaging/Runtime.h"

namespace QvObjects::HarrowbyUtils {

bool isSetupThreadRunning();
// Makes the context for `appName`, its main instance and message thread.
bool runSetup(const SoString& appName);
// The current locale as a lower-case identifier such as en_us.
SoString getCurrentLocale();
double getUTCTimeMilliSeconds();
SoString getSenderID();
SoString computeDigest(const char* text, long length);
// Replaces the clock in seconds (null: the system's).
void setClock(long (*seconds)());

} // namespace QvObjects::HarrowbyUtils
