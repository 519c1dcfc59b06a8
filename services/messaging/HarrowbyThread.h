// A context's message thread: it owns the application's thread endpoint,
// on which other applications ask short questions (pings), keeps the small
// key/value store those questions read, measures how regularly the
// application pumps (answering "BUSY" once it stopped), and every 100
// milliseconds moves the context's incoming and outgoing messages.
#pragma once

#include "services/messaging/Harrowby.h"

namespace QvObjects {

class HarrowbyThread : public QvObjects::Thread {
public:
    static constexpr const char* HB_MAIN = "MAIN";
    static constexpr const char* HB_ECHO_REQUEST = "ECHO_REQUEST";
    static constexpr const char* HB_ECHO_RESPONSE = "ECHO_RESPONSE";
    static constexpr const char* HB_STATUS = "STATUS";
    static constexpr const char* HB_BUSY = "BUSY";
    static constexpr const char* HB_IDLE = "IDLE";
    static constexpr const char* HB_PUMPING = "PUMPING";
    static constexpr const char* HB_PINGTYPE = "ping";
    static constexpr const char* HB_NOINTERAPPSTREAM = "NOINTERAPPSTREAM";
    static constexpr const char* HB_MSGTOSTRINGERROR = "MSGTOSTRINGERROR";
    static constexpr const char* HB_INVALIDSPEC = "INVALIDSPEC";
    static constexpr const char* HB_NOERROR = "NOERROR";
    static constexpr const char* HB_ISNOTRUNNING = "ISNOTRUNNING";
    static constexpr const char* HB_UNDEFINED = "UNDEFINED";
    static constexpr const char* HB_LAUNCHED = "LAUNCHED";
    static constexpr const char* HB_ISNOTINSTALLED = "ISNOTINSTALLED";
    static constexpr const char* HB_DIAGNOSTICS = "DIAGNOSTICS";
    static constexpr const char* HB_SEEBODY = "SEE BODY";
    static constexpr const char* HB_INFO = "INFO";
    static constexpr const char* HB_TIMEOUT = "Timeout";
    static constexpr const char* HB_FWDMESSAGES = "FWDMESSAGES";
    static constexpr const char* HB_FWDLOGS = "FWDLOGS";
    static constexpr const char* HB_FWDERRORS = "FWDERRORS";

    struct PingData : SoHeap {
        SoString key;
        SoString value;
        Harrowby::MsgHandler* handler = nullptr;
        long expiry = 0;
        ~PingData() override;
    };

    HarrowbyThread(HarrowbyContext* context, const SoString& appSpecifier);
    ~HarrowbyThread() override;

    static HarrowbyThread* getMainThread();
    static SoString createThreadSpecifier(const SoString& specifier);

    bool setKeyValuePair(const SoString& key, const SoString& value);
    SoString getValueForKey(const SoString& key) const;
    bool setTimeout(const SoString& key, long seconds);
    bool setHandler(const SoString& key, Harrowby::MsgHandler* handler);
    Harrowby::MsgHandler* findHandler(const SoString& key);
    long locateKey(const SoString& key) const;
    SoString getSpecifier() const;
    bool isIdle() const;
    void removeExpiredPingData();
    double averagePumpInterval() const;
    void appendDiagnostics(SoString& out, const SoString& prefix) const;

    void run() override;
    void runLocked();
    bool stop() override;

    bool sendResponse(Harrowby::Message& request, const SoString& answer);
    SoString ping(const SoString& target, const SoString& question, long timeout, const SoString* body) const;
    HarrowbyContext* context() const { return m_context; }

    // The clock of the pump measurements, in milliseconds (null: the
    // system's); for tests of the "BUSY" answer.
    static void setPumpClock(double (*milliseconds)());

private:
    static double nowMs();
    bool m_stopped = false;
    SoString m_specifier;
    HarrowbyContext* m_context;
    InterAppStream* m_stream = nullptr;
    SoVector<PingData> m_entries;
    double m_averagePump = 0;
    double m_lastPump = 0;
};

} // namespace QvObjects
