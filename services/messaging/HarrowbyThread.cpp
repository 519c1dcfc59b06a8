#include "services/messaging/HarrowbyThread.h"

#include <cstdlib>
#include <cstring>

#include "services/messaging/Connector.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/Message.h"
#include "services/messaging/Specifier.h"
#include "services/messaging/Setup.h"

namespace QvObjects {

using Message = Harrowby::Message;
using Specifier = Harrowby::Specifier;
using MsgHandler = Harrowby::MsgHandler;
using HarrowbyData::HB_INVALID_MESSAGE_NUMBER;

namespace {

double (*gPumpClock)() = nullptr;

// ------------------------------------------------------------ handlers

class ThreadMsgHandler : public MsgHandler {
public:
    explicit ThreadMsgHandler(HarrowbyContext* context) : m_context(context) {}

protected:
    HarrowbyContext* m_context;
};

class ThreadForwardMsgHandler : public ThreadMsgHandler {
public:
    ThreadForwardMsgHandler(HarrowbyContext* context, const SoString& key, const SoString& target)
        : ThreadMsgHandler(context), m_target(target), m_key(key)
    {
    }
    SoString getMsgType() const override { return m_key; }
    int handleMessage(int, Message& message, SoString*) override
    {
        Harrowby* main = m_context ? m_context->getMainInstance() : nullptr;
        if (!main || m_target.isEmpty() || !Specifier(m_target.c_str(), false).isRunning())
            return 0;
        message.target = m_target;
        message.sender = main->getAppName();
        message.type.assign("Debug");
        message.timeout = 0;
        message.setHeader("Command", m_key.c_str());
        main->send(message, false, 0, nullptr);
        return 0;
    }

private:
    SoString m_target;
    SoString m_key;
};

class ThreadLaunchedMsgHandler : public ThreadMsgHandler {
public:
    ThreadLaunchedMsgHandler(HarrowbyContext* context, HarrowbyThread* thread)
        : ThreadMsgHandler(context), m_thread(thread)
    {
    }
    SoString getMsgType() const override { return SoString(HarrowbyThread::HB_LAUNCHED); }
    int handleMessage(int, Message& message, SoString* answer) override
    {
        Specifier s(message.sender.c_str(), false);
        s.setSuffix(SoString());
        s.setInstance(SoString());
        SoString key("LAUNCHPARAMS:");
        key << s;
        m_thread->setKeyValuePair(key, SoString());
        if (answer)
            answer->assign(HarrowbyThread::HB_LAUNCHED);
        return 0;
    }

private:
    HarrowbyThread* m_thread;
};

// The sections of the library's state an "INFO" question asks for, as
// diagnostics lines: an empty question or "all" stands for the context,
// the thread, the messages and the connector.
SoString InfoSections(HarrowbyContext* context, const SoString& question)
{
    SoString out;
    if (!context)
        return out;
    const bool all = question.isEmpty() || question == "all";
    const auto asked = [&](const char* word) { return all ? std::strcmp(word, "log") != 0 : question.contains(word); };
    const SoString own = context->getAppSpecifier();
    SoString p("/");
    p << own;
    HarrowbyThread* t = context->getThread();
    const SoString status = t ? t->getValueForKey(SoString(HarrowbyThread::HB_STATUS)) : SoString();
    if (asked("context")) {
        out << p << ";1;" << own << ';' << status << ";\n";
        context->appendDiagnostics(out, p);
    }
    if (asked("thread")) {
        out << p << ";1;" << own << ';' << status << ";\n";
        if (t)
            t->appendDiagnostics(out, p);
    }
    for (const char* section : {"messages", "log"}) {
        if (!asked(section))
            continue;
        SoString m("/");
        m << section;
        out << m << ";1;" << (std::strcmp(section, "log") == 0 ? "Log" : "Messages") << ";;\n";
        m << p;
        out << m << ";1;" << own << ';' << context->getNumberOfInstances() << ";\n";
        for (long i = 0; i < context->getNumberOfInstances(); ++i)
            if (Harrowby* instance = context->getNthInstance(i))
                instance->appendDiagnostics(out, m);
    }
    if (asked("connector"))
        if (HarrowbyConnector* connector = HarrowbyConnector::get())
            connector->appendDiagnostics(out, SoString());
    return out;
}

class ThreadDiagnosticsMsgHandler : public ThreadMsgHandler {
public:
    using ThreadMsgHandler::ThreadMsgHandler;
    SoString getMsgType() const override { return SoString(HarrowbyThread::HB_DIAGNOSTICS); }
    int handleMessage(int, Message& message, SoString* answer) override
    {
        if (!answer)
            return 0;
        answer->assign(HarrowbyThread::HB_SEEBODY);
        SoString text;
        Harrowby::getDiagnostics(text, true);
        message.body = text;
        return 0;
    }
};

class ThreadInfoMsgHandler : public ThreadDiagnosticsMsgHandler {
public:
    using ThreadDiagnosticsMsgHandler::ThreadDiagnosticsMsgHandler;
    SoString getMsgType() const override { return SoString(HarrowbyThread::HB_INFO); }
    int handleMessage(int, Message& message, SoString* answer) override
    {
        if (!answer)
            return 0;
        answer->assign(HarrowbyThread::HB_SEEBODY);
        message.body = InfoSections(m_context, message.body);
        return 0;
    }
};

class ThreadMainMsgHandler : public ThreadMsgHandler {
public:
    ThreadMainMsgHandler(HarrowbyContext* context, HarrowbyThread* thread) : ThreadMsgHandler(context), m_thread(thread)
    {
    }
    int handleMessage(int, Message& message, SoString* answer) override
    {
        if (message.type != HarrowbyThread::HB_PINGTYPE)
            return 0;
        const SoString h = message.getUserHeaderValue(HarrowbyThread::HB_ECHO_REQUEST);
        if (h.isEmpty()) {
            const SoString r = message.getUserHeaderValue(HarrowbyThread::HB_ECHO_RESPONSE);
            MsgHandler* handler = r.isEmpty() || r == HarrowbyThread::HB_MAIN ? nullptr : m_thread->findHandler(r);
            return handler ? handler->handleMessage(3, message, nullptr) : 0;
        }
        const char* equals = std::strchr(h.c_str(), '=');
        if (equals) {
            const SoString key(h.c_str(), equals - h.c_str());
            const SoString value(equals + 1);
            if (key != HarrowbyThread::HB_FWDMESSAGES && key != HarrowbyThread::HB_FWDLOGS &&
                key != HarrowbyThread::HB_FWDERRORS)
                return 0;
            if (Harrowby* main = m_context ? m_context->getMainInstance() : nullptr) {
                if (!value.isEmpty())
                    delete main->changeHandler(new ThreadForwardMsgHandler(m_context, key, value));
                else
                    delete main->removeHandler(key, HB_INVALID_MESSAGE_NUMBER);
            }
            m_thread->setKeyValuePair(key, value);
            if (answer)
                *answer = value;
            return 0;
        }
        // The main handler's own entry answers as a value, never by calling
        // itself again.
        if (h != HarrowbyThread::HB_MAIN) {
            if (MsgHandler* handler = m_thread->findHandler(h))
                return handler->handleMessage(1, message, answer);
        }
        const SoString value = m_thread->getValueForKey(h);
        if (answer)
            answer->assign(value.isEmpty() ? HarrowbyThread::HB_UNDEFINED : value.c_str());
        return 0;
    }

private:
    HarrowbyThread* m_thread;
};

// Answers one asker took that belong to another asking at the same time.
struct StrayAnswers {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    SoVector<Message> messages;
};

StrayAnswers& Strays()
{
    static StrayAnswers* strays = new StrayAnswers;
    return *strays;
}

constexpr long kMaxStrays = 64;

Message* TakeStray(unsigned long serial)
{
    StrayAnswers& s = Strays();
    pthread_mutex_lock(&s.mutex);
    Message* found = nullptr;
    for (long i = 0; i < s.messages.length(); ++i) {
        if (s.messages[i]->serialNumber == serial) {
            found = s.messages.removeAt(i);
            break;
        }
    }
    pthread_mutex_unlock(&s.mutex);
    return found;
}

void KeepStray(Message* m)
{
    StrayAnswers& s = Strays();
    pthread_mutex_lock(&s.mutex);
    while (s.messages.length() >= kMaxStrays)
        delete s.messages.removeAt(0);
    if (s.messages.append(m) < 0)
        delete m;
    pthread_mutex_unlock(&s.mutex);
}

SoString AnswerOf(const Message& m)
{
    const SoString answer = m.getUserHeaderValue(HarrowbyThread::HB_ECHO_REQUEST);
    return answer == HarrowbyThread::HB_SEEBODY ? m.body : answer;
}

pthread_mutex_t gSerialMutex = PTHREAD_MUTEX_INITIALIZER;
unsigned long gPingCounter = 0;

unsigned long NextPingSerial()
{
    pthread_mutex_lock(&gSerialMutex);
    const unsigned long serial = (static_cast<unsigned long>(std::rand()) << 32) | (++gPingCounter & 0xFFFFFFFFUL);
    pthread_mutex_unlock(&gSerialMutex);
    return serial == HB_INVALID_MESSAGE_NUMBER || serial == 0 ? 1 : serial;
}

} // namespace

// ------------------------------------------------------------ the thread

HarrowbyThread::PingData::~PingData()
{
    delete handler;
}

HarrowbyThread::HarrowbyThread(HarrowbyContext* context, const SoString& appSpecifier)
    : m_specifier(createThreadSpecifier(appSpecifier)), m_context(context)
{
    setKeyValuePair(SoString(HB_ECHO_REQUEST), SoString(HB_ECHO_RESPONSE));
    setKeyValuePair(SoString(HB_STATUS), SoString(HB_IDLE));
    setHandler(SoString(HB_MAIN), new ThreadMainMsgHandler(context, this));
    setHandler(SoString(HB_LAUNCHED), new ThreadLaunchedMsgHandler(context, this));
    setHandler(SoString(HB_DIAGNOSTICS), new ThreadDiagnosticsMsgHandler(context));
    setHandler(SoString(HB_INFO), new ThreadInfoMsgHandler(context));
}

HarrowbyThread::~HarrowbyThread()
{
    delete m_stream;
    while (PingData* entry = m_entries.removeAt(m_entries.length() - 1))
        delete entry;
}

double HarrowbyThread::nowMs()
{
    return gPumpClock ? gPumpClock() : HarrowbyUtils::getUTCTimeMilliSeconds();
}

void HarrowbyThread::setPumpClock(double (*milliseconds)())
{
    gPumpClock = milliseconds;
}

HarrowbyThread* HarrowbyThread::getMainThread()
{
    HarrowbyContext* context = HarrowbyContext::peekCurrentContext();
    return context ? context->getThread() : nullptr;
}

SoString HarrowbyThread::createThreadSpecifier(const SoString& specifier)
{
    Specifier s(specifier.c_str(), false);
    s.setSuffix(SoString("thread"));
    return s;
}

long HarrowbyThread::locateKey(const SoString& key) const
{
    ObjectLock guard(this);
    for (long i = 0; i < m_entries.length(); ++i)
        if (m_entries[i]->key == key)
            return i;
    return -1;
}

bool HarrowbyThread::setKeyValuePair(const SoString& key, const SoString& value)
{
    ObjectLock guard(this);
    if (m_stopped || key.isEmpty())
        return false;
    if (key == HB_STATUS) {
        if (value == HB_PUMPING) {
            const double now = nowMs();
            if (m_lastPump > 0) {
                const double d = now - m_lastPump;
                if (d > 10) {
                    if (m_averagePump == 0)
                        m_averagePump = d;
                    else if (d < 10 * m_averagePump)
                        m_averagePump = (m_averagePump + d) / 2;
                }
            }
            m_lastPump = now;
        } else if (value == HB_IDLE) {
            m_lastPump = nowMs();
        }
    }
    const long at = locateKey(key);
    if (at >= 0) {
        if (value.isEmpty())
            delete m_entries.removeAt(at);
        else
            m_entries[at]->value = value;
    } else if (!value.isEmpty()) {
        PingData* entry = new PingData;
        if (!entry)
            return false;
        entry->key = key;
        entry->value = value;
        if (m_entries.append(entry) < 0)
            delete entry;
    }
    return true;
}

SoString HarrowbyThread::getValueForKey(const SoString& key) const
{
    ObjectLock guard(this);
    const long at = locateKey(key);
    if (at < 0)
        return SoString();
    const SoString& value = m_entries[at]->value;
    if (key == HB_STATUS && value == HB_IDLE && m_lastPump > 0 && m_averagePump > 0) {
        double since = nowMs() - m_lastPump;
        if (since < 0)
            since = 0;
        if (since > 10 * m_averagePump)
            return SoString(HB_BUSY);
    }
    return value;
}

double HarrowbyThread::averagePumpInterval() const
{
    ObjectLock guard(this);
    return m_averagePump;
}

bool HarrowbyThread::isIdle() const
{
    ObjectLock guard(this);
    const long at = locateKey(SoString(HB_STATUS));
    if (at < 0 || m_entries[at]->value != HB_IDLE)
        return false;
    if (m_lastPump > 0 && m_averagePump > 0) {
        double since = nowMs() - m_lastPump;
        if (since < 0)
            since = 0;
        return since <= 10 * m_averagePump;
    }
    return true;
}

bool HarrowbyThread::setTimeout(const SoString& key, long seconds)
{
    ObjectLock guard(this);
    const long at = locateKey(key);
    if (at < 0)
        return false;
    m_entries[at]->expiry = seconds == 0 ? 0 : HarrowbyUtils::getTimeSeconds() + seconds;
    return true;
}

bool HarrowbyThread::setHandler(const SoString& key, MsgHandler* handler)
{
    ObjectLock guard(this);
    long at = locateKey(key);
    if (at < 0) {
        if (!setKeyValuePair(key, key) || (at = locateKey(key)) < 0)
            return false;
    }
    PingData* entry = m_entries[at];
    if (entry->handler != handler) {
        delete entry->handler;
        entry->handler = handler;
    }
    return true;
}

MsgHandler* HarrowbyThread::findHandler(const SoString& key)
{
    ObjectLock guard(this);
    const long at = locateKey(key);
    return at < 0 ? nullptr : m_entries[at]->handler;
}

SoString HarrowbyThread::getSpecifier() const
{
    ObjectLock guard(this);
    return m_stream && m_stream->isGood() ? m_stream->name() : SoString();
}

void HarrowbyThread::removeExpiredPingData()
{
    ObjectLock guard(this);
    const long now = HarrowbyUtils::getTimeSeconds();
    for (long i = m_entries.length() - 1; i >= 0; --i) {
        const long expiry = m_entries[i]->expiry;
        if (expiry != 0 && expiry <= now)
            delete m_entries.removeAt(i);
    }
}

void HarrowbyThread::run()
{
    {
        ObjectLock guard(this);
        if (!m_stream) {
            m_stream = HarrowbyUtils::createNextAvailableInterAppStream(m_specifier);
            if (!m_stream)
                return;
            m_specifier = m_stream->name();
        }
    }
    while (HarrowbySetupThread::isSetupThreadRunning())
        wait(10);
    for (;;) {
        {
            ObjectLock guard(this);
            if (m_stopped)
                return;
            runLocked();
        }
        // Waits on the thread endpoint between rounds, so that a question
        // is answered as soon as it arrives.
        InterAppStream* stream = m_stream;
        if (!stream->waitForMessage(100)) {
            ObjectLock guard(this);
            if (m_stopped)
                return;
        }
    }
}

void HarrowbyThread::runLocked()
{
    if (m_stream && m_stream->messagePending() && m_stream->receive()) {
        while (m_stream->receive()) {
        }
        const SoString text = m_stream->getMessages();
        const char* p = text.c_str();
        const char* end = p + text.length();
        while (p < end && *p) {
            Message message;
            const char* next = message.readFromString(p);
            if (next <= p)
                break;
            p = next;
            if (!message.error.isEmpty())
                continue;
            // A question whose digest does not hold (or that carries none
            // while this process has a key) is not answered: pings set
            // forwarding and read the library's state.
            if (Message::getAuthentication() && message.isRejected()) {
                HarrowbyUtils::logText(SoString(HarrowbyData::kRejected));
                continue;
            }
            message.timestamp = HarrowbyUtils::getTimeSeconds();
            if (MsgHandler* main = findHandler(SoString(HB_MAIN))) {
                SoString answer;
                if (main->handleMessage(1, message, &answer) == 0 && !answer.isEmpty())
                    sendResponse(message, answer);
            }
        }
    }
    if (m_context) {
        for (long i = 0; i < m_context->getNumberOfInstances(); ++i) {
            Harrowby* instance = m_context->getNthInstance(i);
            if (!instance)
                break;
            instance->processIncomingMessage(HB_INVALID_MESSAGE_NUMBER, false);
            instance->processOutgoingMessage();
        }
    }
    removeExpiredPingData();
    if (isIdle()) {
        if (MsgHandler* idle = findHandler(SoString("Idle"))) {
            Message notice;
            notice.type.assign("Idle");
            idle->handleMessage(7, notice, nullptr);
        }
    }
}

bool HarrowbyThread::stop()
{
    {
        ObjectLock guard(this);
        m_stopped = true;
    }
    QvObjects::Thread::stop();
    return waitForRunExit();
}

bool HarrowbyThread::sendResponse(Message& request, const SoString& answer)
{
    ObjectLock guard(this);
    if (answer.isEmpty() || !m_stream)
        return false;
    Message response;
    response.target = request.sender;
    response.sender = m_stream->name();
    response.type.assign(HB_PINGTYPE);
    response.body = request.body;
    response.setHeader(HB_ECHO_REQUEST, answer.c_str());
    // The question's own number, so that the asker knows its answer.
    response.serialNumber = request.serialNumber;
    SoString text;
    return response.writeToString(text) && m_stream->send(response.target, text);
}

void HarrowbyThread::appendDiagnostics(SoString& out, const SoString& prefix) const
{
    ObjectLock guard(this);
    SoString t(prefix);
    t << "/thread";
    out << t << ";1;Thread;" << getSpecifier() << ";\n";
    out << t << "/avgpump;0;Avg. pump interval;" << m_averagePump << "ms;\n";
    double since = m_lastPump > 0 ? nowMs() - m_lastPump : 0;
    if (since < 0)
        since = 0;
    out << t << "/lastpump;0;Last pump;" << since << "ms ago;\n";
    if (m_entries.length() == 0)
        return;
    t << "/ping";
    out << t << ";1;Ping;" << m_entries.length() << ";\n";
    const long now = HarrowbyUtils::getTimeSeconds();
    for (long i = 0; i < m_entries.length(); ++i) {
        const PingData* entry = m_entries[i];
        SoString e(t);
        e << '/' << entry->key;
        out << e << ";1;" << entry->key << ';' << entry->value << ";\n";
        if (entry->expiry == 0)
            out << e << "/timeout;0;Timeout;undefined;\n";
        else
            out << e << "/timeout;0;Timeout;in " << (entry->expiry - now) << "secs at "
                << HarrowbyUtils::getTimeString(&entry->expiry) << ";;\n";
        out << e << "/msghandler;0;Handler;" << (entry->handler ? "installed" : "undefined") << ";\n";
    }
}

SoString HarrowbyThread::ping(const SoString& target, const SoString& question, long timeout,
                              const SoString* body) const
{
    InterAppStream* endpoint = InterAppStream::get();
    if (!endpoint || !endpoint->isGood())
        return SoString(HB_NOINTERAPPSTREAM);
    return HarrowbyUtils::ping(target, true, question, NextPingSerial(), timeout, body, nullptr);
}

// ------------------------------------------------------------ asking

namespace HarrowbyUtils {

namespace {

SoString AskOne(InterAppStream* endpoint, Message& request, const SoString& threadSpecifier, long timeout)
{
    if (threadSpecifier.isEmpty())
        return SoString(HarrowbyThread::HB_INVALIDSPEC);
    if (threadSpecifier == request.sender)
        return SoString(HarrowbyThread::HB_UNDEFINED);
    request.target = threadSpecifier;
    SoString text;
    if (!request.writeToString(text))
        return SoString(HarrowbyThread::HB_MSGTOSTRINGERROR);
    if (endpoint->canOpen(threadSpecifier, endpoint->flag())) {
        Specifier s(threadSpecifier.c_str(), true);
        s.setSuffix(SoString());
        return SoString(s.isInstalled() ? HarrowbyThread::HB_ISNOTRUNNING : HarrowbyThread::HB_ISNOTINSTALLED);
    }
    const Timer timer;
    bool sent = endpoint->send(threadSpecifier, text);
    if (timeout <= 0)
        return SoString(sent ? HarrowbyThread::HB_NOERROR : HarrowbyThread::HB_UNDEFINED);
    const double limit = static_cast<double>(timeout) * 1000.0;
    double lastTry = timer.elapsedMs();
    while (timer.elapsedMs() < limit) {
        if (!sent) {
            if (timer.elapsedMs() - lastTry >= 50) {
                sent = endpoint->send(threadSpecifier, text);
                lastTry = timer.elapsedMs();
            }
            if (!sent) {
                Thread::sleep(10);
                continue;
            }
        }
        if (Message* mine = TakeStray(request.serialNumber)) {
            const SoString answer = AnswerOf(*mine);
            delete mine;
            return answer;
        }
        const double left = limit - timer.elapsedMs();
        if (!endpoint->waitForMessage(left < 20 ? static_cast<int>(left) + 1 : 20))
            continue;
        while (endpoint->receive()) {
        }
        const SoString arrived = endpoint->getMessages();
        const char* p = arrived.c_str();
        const char* end = p + arrived.length();
        SoString answer;
        bool found = false;
        while (p < end && *p) {
            Message* m = new Message;
            if (!m)
                break;
            const char* next = m->readFromString(p);
            if (next <= p) {
                delete m;
                break;
            }
            p = next;
            if (!m->error.isEmpty() || m->type != HarrowbyThread::HB_PINGTYPE) {
                delete m;
            } else if (!found && m->serialNumber == request.serialNumber) {
                answer = AnswerOf(*m);
                found = true;
                delete m;
            } else {
                KeepStray(m);
            }
        }
        if (found)
            return answer;
    }
    return SoString(sent ? HarrowbyThread::HB_TIMEOUT : HarrowbyThread::HB_UNDEFINED);
}

} // namespace

SoString ping(const SoString& target, bool asRequest, const SoString& question, unsigned long serial, long timeout,
              const SoString* body, int* count)
{
    if (count)
        *count = 0;
    InterAppStream* endpoint = InterAppStream::get();
    if (!endpoint || !endpoint->isGood())
        return SoString();
    Message request;
    request.sender = endpoint->name();
    request.type.assign(HarrowbyThread::HB_PINGTYPE);
    request.serialNumber = serial;
    request.timeout = timeout;
    request.setHeader(asRequest ? HarrowbyThread::HB_ECHO_REQUEST : HarrowbyThread::HB_ECHO_RESPONSE,
                      question.isEmpty() ? HarrowbyThread::HB_ECHO_REQUEST : question.c_str());
    if (body && !body->isEmpty())
        request.body = *body;
    SoString answer;
    const bool all = target == "allRunningApps";
    const int n = all ? Harrowby::getNumberOfRegisteredApplications() : 1;
    for (int i = 0; i < n; ++i) {
        const SoString one = all ? Harrowby::getApplicationSpecifier(i) : target;
        const SoString threadSpecifier = one.isEmpty() ? SoString() : HarrowbyThread::createThreadSpecifier(one);
        answer = AskOne(endpoint, request, threadSpecifier, timeout);
        if (count && answer != HarrowbyThread::HB_UNDEFINED && answer != HarrowbyThread::HB_ISNOTINSTALLED &&
            answer != HarrowbyThread::HB_ISNOTRUNNING && answer != HarrowbyThread::HB_MSGTOSTRINGERROR &&
            answer != HarrowbyThread::HB_INVALIDSPEC)
            ++*count;
    }
    return answer;
}

bool forwardMessage(const Message& message, const SoString& key, const SoString& root, const SoString& text)
{
    if (message.type == "Debug" || message.type == "Log")
        return false;
    if (message.type == "Tavrune" && message.body.isEmpty())
        return false;
    HarrowbyContext* context = HarrowbyContext::peekCurrentContext();
    Harrowby* main = context ? context->getMainInstance() : nullptr;
    MsgHandler* handler = main ? main->findHandler(key, HB_INVALID_MESSAGE_NUMBER) : nullptr;
    if (!handler)
        return false;
    Message report;
    report.setHeader("MsgRoot", root.c_str());
    SoString lines;
    lines << root << ";1;" << message.type << ';' << message.serialNumber << ";\n";
    lines << root << "/target;0;Target;" << message.target << ";\n";
    lines << root << "/sender;0;Sender;" << message.sender << ";\n";
    if (!text.isEmpty())
        lines << root << "/msg" << message.serialNumber << ";1;msg[" << getTimeString(&message.timestamp) << "];"
              << text << ";\n";
    report.body = lines;
    return handler->handleMessage(0, report, nullptr) == 0;
}

} // namespace HarrowbyUtils

} // namespace QvObjects
