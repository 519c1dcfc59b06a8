// The library's set-up and platform services: the set-up that makes the
// process's context, the sender id and locale of the process, the clock,
// and the per-user key with the keyed digest that authenticates messages
// between the user's cooperating applications.
#pragma once

#include <string>

#include "services/messaging/Runtime.h"

namespace QvObjects::HarrowbyUtils {

bool isSetupThreadRunning();
// Makes the context for `appName`, its main instance and message thread.
bool runSetup(const SoString& appName);
// The current locale as a lower-case identifier such as en_us.
SoString getCurrentLocale();
double getUTCTimeMilliSeconds();
// "localhost:mac" and the process id.
SoString getSenderID();
// The keyed digest of `text` as upper-case hexadecimal (each byte without
// a leading zero, as the digest line carries it), or the empty text when
// the process has no key.
SoString getMD5(const SoString& text);
// Replaces the clock in seconds (null: the system's).
void setClock(long (*seconds)());

// The key kept in `folder`/`name`: read when the file is there, made
// (32 upper-case hexadecimal digits, file 0600 in a folder 0700) when it is
// missing or empty. A folder or file owned by another user or open to
// others is refused: the key is then empty and `error` says why.
std::string readOrMakeKey(const std::string& folder, const char* name, std::string* error);
// The digest of `text` under `key` (what getMD5 gives with the user's key).
SoString keyedDigest(const std::string& key, const SoString& text);

} // namespace QvObjects::HarrowbyUtils
