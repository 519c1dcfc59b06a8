// The functions the parts of the messaging library share, and the private
// data of a messaging instance with its handler registry.
#pragma once

#include "services/messaging/Message.h"
#include "services/messaging/MessageQueue.h"

namespace QvObjects {

class HarrowbyConnector;

namespace HarrowbyUtils {

// Nothing to prepare on this platform.
void init();
// "/".
SoString getFolderSeparator();
// Pauses the calling thread.
void sleep(unsigned long milliseconds);
// Whole seconds since the epoch (the set-up's clock).
long getTimeSeconds();
// `seconds` (null: now) as local "%H:%M:%S".
SoString getTimeString(const long* seconds);
// Splits at runs of space = ; " ' : and appends each token (owned by the
// caller) to `out`; the length of `out` afterwards.
long parseOptions(const SoString& text, SoVector<SoString>& out);
// Reads one diagnostics line "path;flag;label;value;": the start of the
// next line, or null when this one is not a valid line.
const char* parseInfoLine(const char* text, SoString& path, SoString& label, SoString& value, bool& isHeading);
SoString getLaunchMsgQueueName(const SoString& specifier);
// An endpoint under the specifier, or under instance 1 to 8 of it when the
// name is taken and no instance was asked for; null when none is free.
InterAppStream* createNextAvailableInterAppStream(const SoString& specifier);
HarrowbyConnector* createConnector(const SoString& appSpecifier, const SoString& kind);
void logText(const SoString& text);
void logMessage(const char* label, const Harrowby::Message& message, bool incoming);
bool isProcessRunning(long processId);

// Asks `target`'s message thread `question`; the answer text (see the
// message thread). `count`, when given, receives the targets that answered.
SoString ping(const SoString& target, bool asRequest, const SoString& question, unsigned long serial, long timeout,
              const SoString* body, int* count);
bool forwardMessage(const Harrowby::Message& message, const SoString& key, const SoString& root,
                    const SoString& text);

// Shared libraries of connectors: a handle or null; the address of an
// exported function or null.
namespace SharedLib {
void* loadPCDLibrary(const char* name);
void* loadPCDLibraryUTF8(const SoString& name);
void unloadPCDLibrary(void* handle);
void* getFunctionPtr(void* handle, const char* name);
} // namespace SharedLib

class Timer : public SoHeap {
public:
    Timer();
    double elapsedMs() const;

private:
    double m_start;
};

} // namespace HarrowbyUtils

namespace HarrowbyData {

class PrivateData : public SoLockable {
public:
    PrivateData() = default;
    ~PrivateData() override;
    PrivateData(const PrivateData&) = delete;
    PrivateData& operator=(const PrivateData&) = delete;

    Harrowby::MsgHandler* findHandler(const SoString& type, unsigned long serial);
    Harrowby::MsgHandler* changeHandler(Harrowby::MsgHandler* handler);
    Harrowby::MsgHandler* removeHandler(const SoString& type, unsigned long serial);
    bool deleteHandlers(unsigned long serial);
    void appendDiagnostics(SoString& out, const SoString& prefix) const;
    SoString getAppName() const;
    long handlerCount() const;

    HarrowbyContext* context = nullptr;
    SoString appName;
    InterAppStream* stream = nullptr;
    MessageQueue incoming;
    MessageQueue outgoing;
    SoVector<Harrowby::MsgHandler> handlers;
};

} // namespace HarrowbyData

} // namespace QvObjects
