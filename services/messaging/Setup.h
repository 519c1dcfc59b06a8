// The library's set-up and platform services: the set-up that makes the
// process's context, the sender id and locale of the process, the clock,
// and the per-user key with the keyed digest that authenticates messages
// between the user's cooperating applications.
#pragma once

#include <string>

#include "services/messaging/Runtime.h"

namespace QvObjects {

// The set-up that makes the process's context: it reads the launch
// parameters a launcher left for this process (the specifier and instance
// it is to take) and makes the context, its main instance and message
// thread. It runs once per process, on a thread of its own or on the
// caller's.
class HarrowbySetupThread : public Thread {
public:
    explicit HarrowbySetupThread(const SoString& appName);
    ~HarrowbySetupThread() override;
    void run() override;

    // Starts the set-up on its own thread; false when a set-up has run.
    static bool startSetupThread(const SoString& appName);
    // Runs it on the caller's thread; false when a set-up has run or it
    // failed.
    static bool runSetup(const SoString& appName);
    static bool isSetupThreadRunning();
    // Waits until the set-up thread has finished.
    static bool syncWithSetupThread();
    // After the library has stopped: a later start-up sets up again.
    static void reset();
    // The specifier and launch parameters the set-up arrives at for
    // `appName` given `parameters` (what a launcher passed).
    static SoString specifierFor(const SoString& appName, const SoString& parameters);

private:
    static void runLocked(const SoString& appName, SoString& error);
    SoString m_appName;
    SoString m_error;
    volatile bool m_done = false;
};

namespace HarrowbyUtils {

// The current locale as a lower-case identifier such as en_us.
SoString getCurrentLocale();
double getUTCTimeMilliSeconds();
// "localhost:mac" and the process id.
SoString getSenderID();
// The keyed digest of `text` as upper-case hexadecimal (each byte without
// a leading zero, as the digest line carries it), or the empty text when
// the process has no key.
SoString getMD5(const SoString& text);
// The process holds a usable key of the user's (its messages carry a
// digest, and it refuses those that carry no valid one).
bool hasKey();
// Replaces the clock in seconds (null: the system's).
void setClock(long (*seconds)());

// The key kept in `folder`/`name`: read when the file is there, made
// (32 upper-case hexadecimal digits, file 0600 in a folder 0700) when it is
// missing or empty. A folder or file owned by another user or open to
// others is refused: the key is then empty and `error` says why.
std::string readOrMakeKey(const std::string& folder, const char* name, std::string* error);
// The digest of `text` under `key` (what getMD5 gives with the user's key).
SoString keyedDigest(const std::string& key, const SoString& text);

// Reads the launch parameters a launcher left for `specifier`: true with
// none when nobody announced any or the process has no endpoint, false
// for an invalid specifier or when announced ones never arrived.
bool getLaunchParameters(const SoString& specifier, SoString& parameters);
// Waits up to `maxSeconds` on the endpoint `queueName` for one message and
// takes its body; true with none when the name is taken.
bool receiveLaunchParams(const SoString& queueName, SoString& parameters, int maxSeconds);

} // namespace HarrowbyUtils

} // namespace QvObjects
