// The messaging library's entry: the start-up, the process's context with
// its numbered messaging instances, and the instance that sends messages to
// other applications, receives them from its endpoint, queues what cannot
// be delivered yet and dispatches what arrives to registered handlers.
#pragma once

#include "services/messaging/Runtime.h"

namespace QvObjects {

class HarrowbyContext;
class HarrowbyThread;
class InterAppStream;
namespace HarrowbyData {
class PrivateData;
class MessageQueue;
} // namespace HarrowbyData

class Harrowby : public SoHeap {
public:
    class Specifier;
    class Message;
    class Header;
    class MsgHandler;

    // The messaging protocol's version.
    static constexpr const char* kVersion = "2.0";

    enum EnabledOperations { kIncoming = 1, kOutgoing = 2, kBoth = 3 };
    // The messages an incoming queue takes from outside before it is
    // dispatched.
    static constexpr long kMaxIncoming = 256;

    struct InitTerm {
        // Starts the library for the application named `appName`; false when
        // a context exists already, else whether the set-up ran (or, not
        // synchronous, was started). `term` stops it again.
        static bool init(const SoString& appName, bool synchronous);
        static void term();
    };

    struct Thread {
        // The main message thread's answer to `what`, or empty without one.
        static SoString ping(const char* target, const char* what, long timeout, const SoString* body);
    };

    // An instance named `appName` in `context` (null: the current one),
    // with an endpoint of that name when `withStream`; the first of a
    // context becomes its main instance. Null without a context.
    static Harrowby* createInstance(const SoString& appName, bool withStream, HarrowbyContext* context = nullptr);

    ~Harrowby() override;
    Harrowby(const Harrowby&) = delete;
    Harrowby& operator=(const Harrowby&) = delete;

    static HarrowbyContext* getSharedContext();
    static Harrowby* get(HarrowbyContext* context = nullptr);
    static SoString getSharedAppName();
    static bool useConnector(const SoString& name);
    static int getNumberOfRegisteredApplications();
    static SoString getApplicationSpecifier(int index);
    static bool targetIsRunning(const char* specifier);
    // The target's running program to the front, through the connector
    // (false without a context or connector, or when it could not be done).
    static bool bringToFront(const char* specifier, HarrowbyContext* context = nullptr);
    // Launching belongs to the launcher; until it exists a target that does
    // not run is never launched (0).
    static int launchTarget(const char* specifier, const char* parameters, int focus, HarrowbyContext* context);
    static bool pump(EnabledOperations operations, HarrowbyContext* context = nullptr);
    // Replaces `out` with the library's report: the context, the message
    // thread, every instance with its waiting messages and the connector,
    // as info lines or, when `formatted`, as text for people. Empty
    // without a context.
    static void getDiagnostics(SoString& out, bool formatted);
    // This instance's lines under `root`: its name, its queues' messages
    // and counts, its handlers.
    void appendDiagnostics(SoString& out, const SoString& root) const;

    bool send(Message& message, bool launch, unsigned long waitSeconds, const SoString* launchParameters) const;
    bool sendResult(const Message& request, const SoString& result) const;
    SoString getAppName() const;
    HarrowbyContext* getContext() const;
    MsgHandler* findHandler(const SoString& type, unsigned long serial);
    MsgHandler* changeHandler(MsgHandler* handler);
    MsgHandler* removeHandler(const SoString& type, unsigned long serial);
    bool deleteHandlers(unsigned long serial);
    bool processIncomingMessage(unsigned long serial, bool process);
    bool processOutgoingMessage();
    HarrowbyData::MessageQueue& incoming() const;
    HarrowbyData::MessageQueue& outgoing() const;
    InterAppStream* stream() const;

private:
    friend class HarrowbyContext;
    explicit Harrowby(HarrowbyData::PrivateData* data);
    HarrowbyData::PrivateData* m_data;
};

// A message handler: registered for a type and a serial number (-1: every
// message of that type). `handleMessage` returns 0 for success; any other
// value is an error code sent back with the text in `result`.
class Harrowby::MsgHandler : public SoHeap {
public:
    ~MsgHandler() override = default;
    virtual void initialize() {}
    virtual int handleMessage(int kind, Message& message, SoString* result) = 0;
    virtual SoString getMsgType() const { return SoString("Tavrune"); }
    virtual unsigned long getSerialNumber() const { return ~0UL; }
};

class HarrowbyContext : public SoLockable {
public:
    explicit HarrowbyContext(const SoString& appSpecifier);
    ~HarrowbyContext() override;

    // Waits for a set-up under way before answering.
    static HarrowbyContext* getCurrentContext();
    // The current context without waiting (null when none).
    static HarrowbyContext* peekCurrentContext();
    static void setCurrentContext(HarrowbyContext* context);

    void appendContext(HarrowbyContext& other);
    void appendInstance(Harrowby* instance);
    bool removeInstance(Harrowby* instance);
    Harrowby* findInstance(const Harrowby* instance) const;
    Harrowby* findInstance(const SoString& appName) const;
    Harrowby* getMainInstance() const;
    long getNumberOfInstances() const;
    Harrowby* getNthInstance(long index) const;
    unsigned long getNextSerialNumber();
    // The number the next request receives, without taking it.
    unsigned long peekNextSerialNumber() const;
    // The context's lines (name, status, group, path, versions, serial
    // number, logging, time, message settings) under `root`.
    void appendDiagnostics(SoString& out, const SoString& root) const;
    bool isLogging() const { return false; }
    HarrowbyThread* getThread() const { return m_thread; }
    SoString getAppSpecifier() const;
    // The message thread's endpoint is opened and its loop started.
    void startThread();

private:
    SoString m_appSpecifier;
    HarrowbyThread* m_thread = nullptr;
    unsigned long m_nextSerialNumber;
    SoVector<Harrowby> m_instances;
    Harrowby* m_mainInstance = nullptr;
};

namespace HarrowbyData {
// The texts and codes of the core's error answers.
constexpr const char* kInvalidSpecifier = "ERROR: INVALID SPECIFIER";
constexpr const char* kCantStream = "ERROR: CAN'T STREAM MESSAGE TO STRING";
constexpr const char* kLaunchingSuppressed = "ERROR: LAUNCHING IS SUPPRESSED";
constexpr const char* kNotLaunched = "ERROR: TARGET COULD NOT BE LAUNCHED";
constexpr const char* kRejected = "ERROR: MESSAGE REJECTED";
constexpr long kCoreErrorCode = 59;
constexpr long kRejectedCode = 53;
constexpr long kExceptionCode = -29;

bool sendError(const Harrowby* instance, const Harrowby::Message& request, const char* text, long code,
               unsigned long waitSeconds);
bool sendResponse(const Harrowby* instance, const Harrowby::Message& request, const char* kind,
                  Harrowby::Message* reply);
bool waitForResponse(const Harrowby* instance, const Harrowby::Message& message, unsigned long seconds);
SoString getInfoRoot(const Harrowby* instance, const char* leaf);
// The last serial number handed out in the process.
unsigned long lastSerialNumber();
} // namespace HarrowbyData

} // namespace QvObjects
