/*
 * Carries messages between cooperating applications and between the instances inside one process.
 * A HarrowbyContext owns the instances and a thread object and hands out serial numbers; one
 * context is current for the process. Harrowby::send puts a message into a local instance's
 * incoming queue, passes it to the instance's stream, or parks it in the outgoing queue.
 * Harrowby::pump later drains those queues and runs the handlers, so nothing is handled unless the
 * application pumps or waits for a response. Replies reach their handlers through the serial
 * number of the request, and a Processed, Error or Timeout message releases the handlers still
 * left for it.
 */
#include "services/messaging/Harrowby.h"

#include <cstdlib>
#include <cstring>

#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/Message.h"
#include "services/messaging/MessageQueue.h"
#include "services/messaging/Specifier.h"
#include "services/messaging/Connector.h"
#include "services/messaging/Launcher.h"
#include "services/messaging/Setup.h"

namespace QvObjects {

using Message = Harrowby::Message;
using Specifier = Harrowby::Specifier;
using MsgHandler = Harrowby::MsgHandler;
using HarrowbyData::HB_INVALID_MESSAGE_NUMBER;

namespace {

// Guarded by gContextMutex, as is gLastSerialNumber. The mutex is not recursive, so no function
// that takes it may be called while it is held.
HarrowbyContext* gCurrentContext = nullptr;
unsigned long gLastSerialNumber = 1;
// Time in seconds of pump's last routine connector update. Starting at zero makes the first pump
// do one.
long gConnectorLastChecked = 0;
pthread_mutex_t gContextMutex = PTHREAD_MUTEX_INITIALIZER;

// A message that only asks whether its target is there: a script message
// without a script or a reference.
bool IsEmptyScript(const Message& m)
{
    return m.type == "Tavrune" && m.body.isEmpty() && m.receivedRef == HB_INVALID_MESSAGE_NUMBER &&
           m.resultRef == HB_INVALID_MESSAGE_NUMBER && m.errorRef == HB_INVALID_MESSAGE_NUMBER;
}

// Gives the number a handler receives as its reason. A "Tavrune" or "Debug" message is judged by
// the first reference it carries, so one with only resultRef set gives 3, the same as a message of
// type "Result"; without a reference it gives 1. Types not in the table give 0.
int ReasonCode(const Message& m)
{
    if (m.type == "Tavrune" || m.type == "Debug") {
        if (m.receivedRef != HB_INVALID_MESSAGE_NUMBER)
            return 2;
        if (m.resultRef != HB_INVALID_MESSAGE_NUMBER)
            return 3;
        if (m.errorRef != HB_INVALID_MESSAGE_NUMBER)
            return 4;
        return 1;
    }
    struct Code {
        const char* type;
        int code;
    };
    static const Code kCodes[] = {{"Received", 2}, {"Result", 3}, {"Error", 4},
                                  {"Timeout", 5},  {"Log", 6},    {"Idle", 7}};
    for (const Code& c : kCodes)
        if (m.type == c.type)
            return c.code;
    return 0;
}

} // namespace

// ------------------------------------------------------------- start-up

bool Harrowby::InitTerm::init(const SoString& appName, bool synchronous)
{
    InterAppStream::InitTerm::init(appName);
    // A connector that was set earlier is kept; otherwise one is made with an empty connector
    // name.
    if (!HarrowbyConnector::get())
        HarrowbyConnector::set(HarrowbyUtils::createConnector(appName, SoString()));
    HarrowbyData::MessageGlobals::init();
    QvObjects::Thread::InitTerm::init();
    // A second init ends here with false. The services above have been initialised again by then,
    // but the existing context and its instances are left alone.
    if (HarrowbyContext::getCurrentContext())
        return false;
    // On a thread of its own the set-up may wait for launch parameters
    // without holding up the application's start.
    return synchronous ? HarrowbySetupThread::runSetup(appName) : HarrowbySetupThread::startSetupThread(appName);
}

void Harrowby::InitTerm::term()
{
    // Setting a null context deletes the current one together with its thread and instances. That
    // comes before the streams and the connector are taken down, because instances hold streams
    // and context code asks the connector.
    HarrowbySetupThread::reset();
    HarrowbyContext::setCurrentContext(nullptr);
    InterAppStream::InitTerm::term();
    HarrowbyConnector::set(nullptr);
}

SoString Harrowby::Thread::ping(const char* target, const char* what, long timeout, const SoString* body)
{
    HarrowbyThread* thread = HarrowbyThread::getMainThread();
    if (!thread)
        return SoString();
    return thread->ping(Specifier(target, true), SoString(what), timeout, body);
}

// ------------------------------------------------------------- context

HarrowbyContext::HarrowbyContext(const SoString& appSpecifier) : m_appSpecifier(appSpecifier)
{
    // Numbering goes on from the process-wide value instead of restarting at 1. When this context
    // later replaces another, appendContext raises the number further if the other had got ahead.
    pthread_mutex_lock(&gContextMutex);
    m_nextSerialNumber = gLastSerialNumber;
    pthread_mutex_unlock(&gContextMutex);
    ObjectLock guard(this);
    // The thread object is only created here; it runs once startThread is called.
    m_thread = new HarrowbyThread(this, appSpecifier);
}

HarrowbyContext::~HarrowbyContext()
{
    if (m_thread) {
        // If stop fails, the thread object is deliberately not deleted, since the thread may still
        // be using it.
        if (m_thread->stop())
            delete m_thread;
        m_thread = nullptr;
    }
    // The global pointer is cleared before the instances go, so that nobody can fetch this context
    // while it is being emptied.
    pthread_mutex_lock(&gContextMutex);
    if (gCurrentContext == this)
        gCurrentContext = nullptr;
    pthread_mutex_unlock(&gContextMutex);
    // The loop ends when removeAt gives null, which it must do for index -1 once the list is
    // empty.
    while (Harrowby* instance = m_instances.removeAt(m_instances.length() - 1))
        delete instance;
}

void HarrowbyContext::startThread()
{
    if (m_thread)
        m_thread->start();
}

// Returns the current context, syncing with the set-up thread and looking a second time when none
// is set yet. peekCurrentContext only reads the pointer, for callers that can do without a
// context.
HarrowbyContext* HarrowbyContext::getCurrentContext()
{
    HarrowbyContext* context = peekCurrentContext();
    if (!context) {
        HarrowbySetupThread::syncWithSetupThread();
        context = peekCurrentContext();
    }
    return context;
}

HarrowbyContext* HarrowbyContext::peekCurrentContext()
{
    pthread_mutex_lock(&gContextMutex);
    HarrowbyContext* context = gCurrentContext;
    pthread_mutex_unlock(&gContextMutex);
    return context;
}

// Takes ownership of `context` and deletes the one it replaces. Passing the context that is
// already current changes nothing, which also keeps it from being deleted as its own predecessor.
void HarrowbyContext::setCurrentContext(HarrowbyContext* context)
{
    HarrowbyContext* old = peekCurrentContext();
    if (old == context)
        return;
    if (old && context) {
        // The instances move over before the new context is published, so whoever fetches it finds
        // them there, and before the old one is deleted, because its destructor deletes every
        // instance it still lists.
        context->appendContext(*old);
        pthread_mutex_lock(&gContextMutex);
        gLastSerialNumber = context->m_nextSerialNumber;
        pthread_mutex_unlock(&gContextMutex);
    }
    pthread_mutex_lock(&gContextMutex);
    gCurrentContext = context;
    pthread_mutex_unlock(&gContextMutex);
    // Done with gContextMutex released, since the destructor locks it too.
    delete old;
}

// Moves the instances of `other` into this context. Taking the larger serial number keeps new
// messages from reusing numbers that `other` has handed out and that handlers may still be waiting
// on. Each moved instance has its back pointer changed, as the old context is about to go. If
// `other` had a main instance, it replaces the one here.
void HarrowbyContext::appendContext(HarrowbyContext& other)
{
    ObjectLock guard(this);
    ObjectLock otherGuard(&other);
    if (other.m_nextSerialNumber > m_nextSerialNumber)
        m_nextSerialNumber = other.m_nextSerialNumber;
    while (Harrowby* instance = other.m_instances.removeAt(0)) {
        if (!findInstance(instance)) {
            instance->m_data->context = this;
            m_instances.append(instance);
        }
    }
    if (other.m_mainInstance)
        m_mainInstance = other.m_mainInstance;
    other.m_mainInstance = nullptr;
}

// From here on the context owns the instance and deletes it in its destructor. The first instance
// added becomes the main one; null and instances already listed are ignored.
void HarrowbyContext::appendInstance(Harrowby* instance)
{
    ObjectLock guard(this);
    if (!instance || findInstance(instance))
        return;
    m_instances.append(instance);
    if (!m_mainInstance)
        m_mainInstance = instance;
}

// Takes the instance off the list without deleting it, so ownership goes back to the caller. If it
// was the main instance, the first of those remaining takes over that role.
bool HarrowbyContext::removeInstance(Harrowby* instance)
{
    ObjectLock guard(this);
    if (!findInstance(instance))
        return false;
    m_instances.remove(instance);
    if (m_mainInstance == instance)
        m_mainInstance = m_instances[0];
    return true;
}

// Compares addresses and never looks into `instance`, so it can be asked about a pointer whose
// object may be gone.
Harrowby* HarrowbyContext::findInstance(const Harrowby* instance) const
{
    ObjectLock guard(this);
    for (long i = 0; i < m_instances.length(); ++i)
        if (m_instances[i] == instance)
            return m_instances[i];
    return nullptr;
}

Harrowby* HarrowbyContext::findInstance(const SoString& appName) const
{
    ObjectLock guard(this);
    for (long i = 0; i < m_instances.length(); ++i)
        if (m_instances[i]->getAppName() == appName)
            return m_instances[i];
    return nullptr;
}

Harrowby* HarrowbyContext::getMainInstance() const
{
    ObjectLock guard(this);
    return m_mainInstance;
}

long HarrowbyContext::getNumberOfInstances() const
{
    ObjectLock guard(this);
    return m_instances.length();
}

// Callers loop over the count and this method without holding the lock in between, so an instance
// can disappear between the two calls. That is why they test the result for null.
Harrowby* HarrowbyContext::getNthInstance(long index) const
{
    ObjectLock guard(this);
    return m_instances[index];
}

// Also records the number just given out for lastSerialNumber and for contexts made later. The
// context's lock is taken first and the global mutex inside it; code that needs both must keep
// that order to avoid a deadlock.
unsigned long HarrowbyContext::getNextSerialNumber()
{
    ObjectLock guard(this);
    const unsigned long serial = m_nextSerialNumber++;
    pthread_mutex_lock(&gContextMutex);
    gLastSerialNumber = serial;
    pthread_mutex_unlock(&gContextMutex);
    return serial;
}

// The name comes from the best source at hand: the main instance, then the thread, then the name
// given at construction. For the first two the suffix is removed, so that the result stands for
// the application and not for one of its instances.
SoString HarrowbyContext::getAppSpecifier() const
{
    ObjectLock guard(this);
    if (m_mainInstance) {
        Specifier s(m_mainInstance->getAppName().c_str(), false);
        s.setSuffix(SoString());
        return s;
    }
    if (m_thread) {
        Specifier s(m_thread->getSpecifier().c_str(), true);
        s.setSuffix(SoString());
        return s;
    }
    return m_appSpecifier;
}

// ------------------------------------------------------------- instances

Harrowby::Harrowby(HarrowbyData::PrivateData* data) : m_data(data) {}

Harrowby::~Harrowby()
{
    delete m_data;
}

// Returns an instance owned by its context, or null when there is no context or the name is empty.
// Without a stream the instance reads nothing from other processes, and what it sends can only
// reach instances of the same context.
Harrowby* Harrowby::createInstance(const SoString& appName, bool withStream, HarrowbyContext* context)
{
    if (!context)
        context = HarrowbyContext::getCurrentContext();
    if (!context || appName.isEmpty())
        return nullptr;
    HarrowbyData::PrivateData* data = new HarrowbyData::PrivateData;
    if (!data)
        return nullptr;
    data->context = context;
    data->appName = appName;
    if (withStream)
        data->stream = HarrowbyUtils::createNextAvailableInterAppStream(appName);
    Harrowby* instance = new Harrowby(data);
    if (!instance) {
        delete data;
        return nullptr;
    }
    // The queue names are built from the instance's own name, so appName has to be set before
    // this. Joining the context comes last: from then on pump can reach the instance, which must
    // be complete by that time.
    data->incoming.setName(HarrowbyData::getInfoRoot(instance, "in"));
    data->outgoing.setName(HarrowbyData::getInfoRoot(instance, "out"));
    context->appendInstance(instance);
    return instance;
}

HarrowbyContext* Harrowby::getSharedContext()
{
    return HarrowbyContext::getCurrentContext();
}

Harrowby* Harrowby::get(HarrowbyContext* context)
{
    if (!context)
        context = HarrowbyContext::getCurrentContext();
    return context ? context->getMainInstance() : nullptr;
}

unsigned long HarrowbyContext::peekNextSerialNumber() const
{
    ObjectLock guard(this);
    return m_nextSerialNumber;
}

// Every line has the form path;kind;label;value; where kind 1 marks a heading and 0 a plain value.
// Harrowby::getDiagnostics reads this form back with parseInfoLine, so a new line has to keep the
// same four fields.
void HarrowbyContext::appendDiagnostics(SoString& out, const SoString& root) const
{
    const SoString own = getAppSpecifier();
    const Specifier specifier(own.c_str(), false);
    SoString c(root);
    c << "/context";
    out << c << ";1;Info;;\n";
    out << c << "/name;0;Name;" << own << ";\n";
    // What the thread's status ping would answer, read from the thread
    // itself: the report is built on that thread, which cannot answer
    // a question while it asks one.
    const SoString status = m_thread ? m_thread->getValueForKey(SoString(HarrowbyThread::HB_STATUS)) : specifier.status();
    out << c << "/status;0;Status;" << status << ";\n";
    if (HarrowbyConnector* connector = HarrowbyConnector::get()) {
        const SoString group = connector->findGroupForSpecifier(specifier, nullptr);
        if (!group.isEmpty())
            out << c << "/group;0;Group;" << group << ";\n";
    }
    out << c << "/path;0;Path;" << specifier.getApplicationPath() << ";\n";
    out << c << "/version;0;Version;" << Harrowby::kVersion << ";\n";
    out << c << "/build;0;Build;TV 4.5.5;\n";
    out << c << "/nextsnr;0;Next serial number;" << (peekNextSerialNumber() + 1) << ";\n";
    out << c << "/logging;0;Logging:;" << (isLogging() ? "ON" : "OFF") << ";\n";
    out << c << "/now;0;Now;" << HarrowbyUtils::getTimeString(nullptr) << ";\n";
    SoString m(c);
    m << "/messages";
    out << m << ";1;Messages;;\n";
    out << m << "/version;0;Message Version;" << Message().getVersion() << ";\n";
    out << m << "/authentication;0;Authentication;" << (Message::getAuthentication() ? "ON" : "OFF") << ";\n";
    const HarrowbyData::MessageGlobals* globals = HarrowbyData::MessageGlobals::get();
    out << m << "/digest;0;Digest;" << (globals && globals->getCreateDigest() ? "ON" : "OFF") << ";\n";
}

void Harrowby::appendDiagnostics(SoString& out, const SoString& root) const
{
    const SoString name = getAppName();
    SoString b(root);
    b << '/' << name;
    HarrowbyContext* context = getContext();
    out << b << ";1;" << name << ';';
    if (context && context->getMainInstance() == this)
        out << "(main)";
    out << ";\n";
    SoString in(b);
    in << "/in";
    // The queue reports first and returns how many messages it listed. As the heading carries that
    // count, it can only be written afterwards and so follows the queue's own lines.
    const long incomingListed = incoming().appendDiagnostics(out, in);
    out << in << ";1;Incoming;" << incomingListed << ";\n";
    SoString outgoingRoot(b);
    outgoingRoot << "/out";
    const long outgoingListed = outgoing().appendDiagnostics(out, outgoingRoot);
    out << outgoingRoot << ";1;Outgoing;" << outgoingListed << ";\n";
    m_data->appendDiagnostics(out, root);
}

// Collects the lines of the context, its thread, its instances and the connector, and either
// returns them raw or lays them out as indented text. The context is only peeked at, so a report
// asked for before start-up is done comes back empty.
void Harrowby::getDiagnostics(SoString& out, bool formatted)
{
    out.assign("");
    HarrowbyContext* context = HarrowbyContext::peekCurrentContext();
    if (!context)
        return;
    SoString root("/");
    root << getSharedAppName();
    SoString lines;
    context->appendDiagnostics(lines, root);
    if (HarrowbyThread* thread = context->getThread())
        thread->appendDiagnostics(lines, root);
    SoString inst(root);
    inst << "/instances";
    lines << inst << ";1;Instances;" << context->getNumberOfInstances() << ";\n";
    for (long i = 0; i < context->getNumberOfInstances(); ++i)
        if (Harrowby* instance = context->getNthInstance(i))
            instance->appendDiagnostics(lines, inst);
    if (HarrowbyConnector* connector = HarrowbyConnector::get())
        connector->appendDiagnostics(lines, root);
    if (!formatted) {
        out = lines;
        return;
    }
    const char* const dashes = "----------------------\n";
    out << "Harrowby Diagnostics\n" << dashes;
    const char* at = lines.c_str();
    SoString path, label, value;
    bool heading = false;
    while (at && *at) {
        // Formatting stops at the first line that cannot be parsed; what was laid out up to there
        // is kept.
        const char* next = HarrowbyUtils::parseInfoLine(at, path, label, value, heading);
        if (!next)
            break;
        SoString indent;
        // The depth is the number of slashes after the leading one: "/app/context/name" has two of
        // them and is indented by two tabs.
        for (const char* c = path.c_str() + (path.isEmpty() ? 0 : 1); *c; ++c)
            if (*c == '/')
                indent << '\t';
        if (heading)
            out << "\n" << indent << label << ": " << value << "\n";
        else
            out << indent << label << (value.isEmpty() ? "" : " = ") << value << "\n";
        at = next;
    }
    out << dashes;
}

SoString Harrowby::getSharedAppName()
{
    HarrowbyContext* context = HarrowbyContext::getCurrentContext();
    return context ? context->getAppSpecifier() : SoString();
}

// Switches to the connector called `name`, where an empty name or "default" means "PCD". "refresh"
// only reloads the current connector, and "removeAll" is refused. Both words count as commands
// only while a connector is set; without one they are taken as connector names like any other.
bool Harrowby::useConnector(const SoString& name)
{
    HarrowbyConnector* current = HarrowbyConnector::get();
    if (current && name == "refresh") {
        current->updateCache(true);
        return true;
    }
    if (current && name == "removeAll")
        return false;
    const SoString wanted = name.isEmpty() || name == "default" ? SoString("PCD") : name;
    if (current && current->getName() == wanted)
        return true;
    // The new connector is made before the old one is given up, so a name that yields none leaves
    // the current connector in use.
    HarrowbyConnector* connector = HarrowbyUtils::createConnector(getSharedAppName(), wanted);
    if (!connector)
        return false;
    HarrowbyConnector::set(connector);
    const SoString own = getSharedAppName();
    // Authentication and digest are process-wide message settings that follow the registry entry
    // of this application, so they are read again from the new connector.
    Message::setAuthentication(connector->getMessageAuthentication(own));
    Message::setCreateDigest(connector->getMessageDigest(own));
    return true;
}

int Harrowby::getNumberOfRegisteredApplications()
{
    HarrowbyConnector* connector = HarrowbyConnector::get();
    return connector ? connector->getNumberOfRegisteredApplications() : 0;
}

SoString Harrowby::getApplicationSpecifier(int index)
{
    HarrowbyConnector* connector = HarrowbyConnector::get();
    return connector ? connector->getApplicationSpecifier(index) : SoString();
}

bool Harrowby::targetIsRunning(const char* specifier)
{
    return Specifier(specifier, true).isRunning();
}

bool Harrowby::bringToFront(const char* specifier, HarrowbyContext* context)
{
    if (!context)
        context = HarrowbyContext::getCurrentContext();
    HarrowbyConnector* connector = HarrowbyConnector::get();
    return context && connector && connector->bringToFront(specifier, context);
}

// Returns 1 when the target is running already or was started, and 0 otherwise. Overlong
// arguments, a missing main instance, an unusable specifier and a target without a known path all
// give 0.
int Harrowby::launchTarget(const char* specifier, const char* parameters, int focus, HarrowbyContext* context)
{
    if (!parameters)
        parameters = "";
    if (!specifier || std::strlen(specifier) > HarrowbyUtils::Launcher::kMaxSpecifier ||
        std::strlen(parameters) > static_cast<size_t>(HarrowbyUtils::Launcher::kMaxParameters))
        return 0;
    if (!context)
        context = HarrowbyContext::getCurrentContext();
    if (!context || !context->getMainInstance())
        return 0;
    Specifier target(specifier, true);
    if (target.isEmpty())
        return 0;
    // An instance of this very context cannot be launched. The comparison needs the full name, so
    // it comes before the suffix is dropped.
    for (long i = 0; i < context->getNumberOfInstances(); ++i)
        if (Harrowby* instance = context->getNthInstance(i); instance && instance->getAppName() == target)
            return 0;
    target.setSuffix(SoString());
    if (target.isRunning())
        return 1;
    // The registry may know the application only without an instance, so a path found for the bare
    // specifier is enough to go on.
    if (target.getApplicationPath().isEmpty()) {
        Specifier bare(target);
        bare.setInstance(SoString());
        if (bare.getApplicationPath().isEmpty())
            return 0;
    }
    const SoString given(parameters);
    SoString arguments("-specifier ");
    arguments << target << " -nostartupscreen";
    if (!target.instance().isEmpty())
        arguments << " -instance " << target.instance();
    if (!given.isEmpty())
        arguments << " " << given;
    // The arguments are also stored with the main thread, under a key without the instance. This
    // happens before the launch, so that they are in place by the time the new program runs.
    Specifier keyed(target);
    keyed.setInstance(SoString());
    SoString key("LAUNCHPARAMS:");
    key << keyed;
    HarrowbyThread* thread = HarrowbyThread::getMainThread();
    if (thread) {
        thread->setKeyValuePair(key, arguments);
        thread->setTimeout(key, 300);
    }
    // That release reads no launch parameters: it is started with none.
    if (given.contains("-noparam") || target == SoString("quintaro-8.0"))
        arguments.assign("");
    // Emptying the arguments above affects only the command line; the stored pair keeps the full
    // text. A `focus` of 0 asks for the program to come to the front.
    HarrowbyConnector* connector = HarrowbyConnector::get();
    const bool launched = connector && connector->launchTarget(target, arguments, focus == 0, context);
    // An empty value withdraws the parameters again, so that a later start of the program does not
    // pick up those of a failed launch.
    if (!launched && thread)
        thread->setKeyValuePair(key, SoString());
    return launched ? 1 : 0;
}

SoString Harrowby::getAppName() const
{
    return m_data->getAppName();
}

HarrowbyContext* Harrowby::getContext() const
{
    return m_data->context ? m_data->context : HarrowbyContext::getCurrentContext();
}

HarrowbyData::MessageQueue& Harrowby::incoming() const
{
    return m_data->incoming;
}

HarrowbyData::MessageQueue& Harrowby::outgoing() const
{
    return m_data->outgoing;
}

InterAppStream* Harrowby::stream() const
{
    return m_data->stream;
}

MsgHandler* Harrowby::findHandler(const SoString& type, unsigned long serial)
{
    return m_data->findHandler(type, serial);
}

MsgHandler* Harrowby::changeHandler(MsgHandler* handler)
{
    return m_data->changeHandler(handler);
}

// Hands the handler back without deleting it, so the caller has to do that, as
// processIncomingMessage does.
MsgHandler* Harrowby::removeHandler(const SoString& type, unsigned long serial)
{
    return m_data->removeHandler(type, serial);
}

bool Harrowby::deleteHandlers(unsigned long serial)
{
    return m_data->deleteHandlers(serial);
}

// ------------------------------------------------------------- sending

bool Harrowby::send(Message& message, bool launch, unsigned long waitSeconds, const SoString* launchParameters) const
{
    // A message goes one of three ways: into the queue of an instance in this context, straight
    // through the stream, or into the outgoing queue. `message` itself is completed on the way
    // with serial number, sender, target and timestamp, so the caller can read the serial number
    // afterwards. An empty query is not sent at all.
    if (IsEmptyScript(message))
        return false;
    const Specifier target(message.target.c_str(), true);
    if (target.isEmpty()) {
        HarrowbyData::sendError(this, message, HarrowbyData::kInvalidSpecifier, HarrowbyData::kCoreErrorCode,
                                waitSeconds);
        return false;
    }
    // With TIMEOUT_DETECTOR set to SENDER, the sending side watches the time itself by means of
    // the watcher below, so a Timeout message bound for another application is dropped.
    if (message.type == "Timeout" && message.target != message.sender &&
        message.getUserHeaderValue("TIMEOUT_DETECTOR") == "SENDER")
        return false;
    HarrowbyContext* context = getContext();
    // A number that is already set is kept, because replies carry the number of their request.
    if (message.serialNumber == 0 && context)
        message.serialNumber = context->getNextSerialNumber();
    if (message.sender.isEmpty())
        message.sender = getAppName();
    message.target = target;
    message.timestamp = HarrowbyUtils::getTimeSeconds();
    if (message.type != "Ignore") {
        // The closing "Processed" message is what makes processIncomingMessage release the
        // handlers of this serial number, and waitForResponse ends only when they are gone. So it
        // is requested whenever other replies are wanted or a handler is registered. Debug
        // messages are left as they are.
        const bool wantsReplies = !message.responseRequest.isEmpty() ||
                                  m_data->findHandler(SoString(), message.serialNumber) != nullptr;
        if (wantsReplies && !message.responseRequest.contains("Processed") && message.type != "Debug")
            message.responseRequest << " Processed";
    }
    SoString text;
    // The text is built even for a local target, so a message that cannot be written fails the
    // same way wherever it is going.
    if (!message.writeToString(text)) {
        HarrowbyData::sendError(this, message, HarrowbyData::kCantStream, HarrowbyData::kCoreErrorCode, waitSeconds);
        return false;
    }
    bool delivered = false;
    bool queued = false;
    Harrowby* local = context ? context->findInstance(message.target) : nullptr;
    if (local) {
        if (message.responseRequest.contains("Received")) {
            Message* ack = new Message(message);
            if (ack) {
                ack->target = message.sender;
                ack->sender = message.target;
                ack->responseRequest.assign("");
                ack->timeout = 0;
                ack->type.assign("Received");
                ack->receivedRef = message.serialNumber;
                if (!local->incoming().append(ack))
                    delete ack;
            }
        }
        // A queue owns what it accepts, so it is given a copy. When append refuses, the copy is
        // still ours to delete.
        Message* copy = new Message(message);
        if (copy && !local->incoming().append(copy))
            delete copy;
        HarrowbyUtils::logMessage("RECEIVED", message, false);
        delivered = true;
    } else if (!m_data->outgoing.findMessageForTarget(message.target) && m_data->stream &&
               m_data->stream->send(message.target, text)) {
        HarrowbyUtils::logMessage("SEND", message, false);
        delivered = true;
    } else {
        // Reached without a stream, when the stream refused the text, or when an earlier message
        // to the same target is still queued. In the last case a direct send is not even tried, as
        // it would overtake the waiting message.
        if (!launch) {
            HarrowbyData::sendError(this, message, HarrowbyData::kLaunchingSuppressed, HarrowbyData::kCoreErrorCode,
                                    waitSeconds);
            return false;
        }
        if (!target.isRunning()) {
            HarrowbyUtils::logMessage("TARGET IS NOT RUNNING", message, false);
            if (!launchTarget(target.c_str(), launchParameters ? launchParameters->c_str() : "", 0, context)) {
                HarrowbyData::sendError(this, message, HarrowbyData::kNotLaunched, HarrowbyData::kCoreErrorCode,
                                        waitSeconds);
                return false;
            }
            HarrowbyUtils::logMessage("LAUNCHING TARGET", message, false);
        }
        // processOutgoingMessage delivers the copy during a later pump, once the target accepts
        // it.
        Message* copy = new Message(message);
        if (copy && !m_data->outgoing.append(copy))
            delete copy;
        HarrowbyUtils::logMessage("ENQUEUED OUTGOING MESSAGE", message, false);
        queued = true;
    }
    if (message.responseRequest.contains("Timeout") && message.getUserHeaderValue("TIMEOUT_DETECTOR") != "TARGET") {
        // The watcher is an "Ignore" message placed in the sender's own incoming queue, with the
        // serial number of the request, so that its expiry can stand for the missing answer. It
        // outlasts the message by one: a timeout of 10 gives 11, and a message without a timeout
        // gets 60.
        Message* watcher = new Message;
        if (watcher) {
            watcher->sender = message.sender;
            watcher->target = message.sender;
            watcher->type.assign("Ignore");
            watcher->responseRequest.assign("Timeout");
            watcher->serialNumber = message.serialNumber;
            watcher->timeout = message.timeout > 0 ? message.timeout + 1 : 60;
            if (!m_data->incoming.append(watcher))
                delete watcher;
        }
    }
    // Without waiting, false can also mean that the message was queued for later, so it is not by
    // itself a sign of failure.
    if (waitSeconds == 0)
        return delivered;
    if (queued) {
        const Specifier waiting(message.target.c_str(), false);
        // Gives a program that is starting up to 3000 steps of 100 ms, or 300 seconds, to appear.
        // The caller's waitSeconds are counted only after that, so the call can take both
        // together.
        for (int i = 0; i < 3000 && !waiting.isRunning(); ++i)
            QvObjects::Thread::sleep(100);
    }
    return HarrowbyData::waitForResponse(this, message, waitSeconds);
}

// Answers `request` with a "Result" message, which goes out only if the request asked for one. The
// reply is deleted here because sending never keeps the message passed in, only copies of it.
bool Harrowby::sendResult(const Message& request, const SoString& result) const
{
    Message* reply = new Message(request);
    if (!reply)
        return false;
    reply->resultRef = request.serialNumber;
    reply->body = result;
    const bool sent = HarrowbyData::sendResponse(this, request, "Result", reply);
    delete reply;
    return sent;
}

namespace HarrowbyData {

unsigned long lastSerialNumber()
{
    pthread_mutex_lock(&gContextMutex);
    const unsigned long serial = gLastSerialNumber;
    pthread_mutex_unlock(&gContextMutex);
    return serial;
}

bool sendResponse(const Harrowby* instance, const Message& request, const char* kind, Message* reply)
{
    // Replies are strictly on request: `kind` has to appear in the request's responseRequest.
    if (!request.responseRequest.contains(kind))
        return false;
    Message fresh;
    Message& r = reply ? *reply : fresh;
    // Sender and target change places. The reply must not inherit the request's wishes for
    // replies; clearing them also ends the chain when a reply itself fails, since sendError then
    // finds no "Error" asked for.
    r.target = request.sender;
    r.sender = request.target.isEmpty() && instance ? instance->getAppName() : request.target;
    r.responseRequest.assign("");
    r.timeout = 0;
    // A request with a version gets a reply that shares its serial number and names the kind in
    // its type. A request without one gets its own type back under a new number, and only the
    // reference fields, such as resultRef, tell what is being answered.
    if (!request.version.isEmpty()) {
        r.serialNumber = request.serialNumber;
        r.type.assign(kind);
        if (!IsPredefinedType(kind))
            r.type << request.type;
    } else {
        r.type = request.type;
        HarrowbyContext* context = instance ? instance->getContext() : HarrowbyContext::getCurrentContext();
        r.serialNumber = context ? context->getNextSerialNumber() : request.serialNumber;
    }
    if (!instance)
        instance = Harrowby::get(nullptr);
    // Sent without launching or waiting: a reply never starts the program it is meant for.
    return instance && instance->send(r, false, 0, nullptr);
}

// Returns whether an error reply was sent, which depends on the request asking for "Error"; the
// text is logged in either case.
bool sendError(const Harrowby* instance, const Message& request, const char* text, long code,
               unsigned long waitSeconds)
{
    Message reply;
    reply.errorRef = request.serialNumber;
    reply.body.assign(text);
    reply.setHeader(HB_ERROR_CODE, code);
    const bool sent = sendResponse(instance, request, "Error", &reply);
    // When send fails for a caller that wanted to wait, the error is in a queue by now. Pumping
    // here lets the caller's own Error handler run before send returns.
    if (waitSeconds != 0 && instance) {
        Harrowby* self = const_cast<Harrowby*>(instance);
        if (self->findHandler(SoString("Error"), request.serialNumber))
            waitForResponse(instance, request, waitSeconds);
    }
    HarrowbyUtils::logText(SoString(text));
    return sent;
}

// Pumps until no handler is left for the message's serial number, and returns false when the time
// runs out first. With no handler registered it returns true after the first round. Handlers of
// unrelated messages can run during the wait too.
bool waitForResponse(const Harrowby* instance, const Message& message, unsigned long seconds)
{
    if (seconds == 0 || !instance)
        return false;
    Harrowby* self = const_cast<Harrowby*>(instance);
    const double end = HarrowbyUtils::getUTCTimeMilliSeconds() + static_cast<double>(seconds) * 1000.0;
    while (HarrowbyUtils::getUTCTimeMilliSeconds() < end) {
        Harrowby::pump(Harrowby::kBoth, nullptr);
        if (!self->findHandler(SoString(), message.serialNumber))
            return true;
        // Waits on the endpoint rather than sleeping, so that an answer is
        // taken as soon as it arrives.
        if (InterAppStream* stream = instance->stream())
            stream->waitForMessage(100);
        else
            QvObjects::Thread::sleep(100);
    }
    return false;
}

// Builds the path under which a queue is reported, "/messages/", then the name without its suffix,
// the full name and the leaf. The middle part groups the instances of one application.
SoString getInfoRoot(const Harrowby* instance, const char* leaf)
{
    const SoString name = instance ? instance->getAppName() : SoString();
    Specifier s(name.c_str(), false);
    s.setSuffix(SoString());
    SoString root("/messages/");
    root << s << '/' << name << '/' << leaf;
    return root;
}

} // namespace HarrowbyData

// ------------------------------------------------------------- receiving

bool Harrowby::processIncomingMessage(unsigned long serial, bool process)
{
    // Fetches whatever has arrived, then handles at most one message. True means that one was
    // handled and another call may find more. With `process` false, messages are only moved from
    // the stream into the queue.
    HarrowbyData::MessageQueue& queue = m_data->incoming;
    queue.removeExpiredMessages();
    InterAppStream* stream = m_data->stream;
    if (queue.isEmpty()) {
        if (!stream)
            return false;
        if (stream->isEmpty() && !stream->messagePending())
            return false;
    }
    // While the queue is full, what arrives waits in the endpoint (whose
    // own bound then drops the oldest).
    if (stream && queue.count() < kMaxIncoming) {
        stream->messagePending();
        while (stream->receive()) {
        }
        while (!stream->isEmpty()) {
            const SoString text = stream->getMessages();
            const char* p = text.c_str();
            const char* end = p + text.length();
            // One text can hold several messages back to back, and readFromString returns where
            // the next one starts. If it makes no progress, the rest of the text is given up, as
            // the loop would otherwise never end.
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
                if (m->type == "Ignore" || !m->error.isEmpty()) {
                    // Local bookkeeping is never taken from outside, nor a
                    // message over the text's bounds.
                    if (!m->error.isEmpty())
                        HarrowbyUtils::logText(m->error);
                    delete m;
                    continue;
                }
                // "Received" is answered as soon as the message is read, before any handler runs,
                // so the sender can tell arrival from completion.
                Message ack;
                ack.receivedRef = m->serialNumber;
                HarrowbyData::sendResponse(this, *m, "Received", &ack);
                HarrowbyUtils::logMessage("RECEIVE", *m, true);
                // The limit is checked again for each message, since one text can bring more than
                // the queue has room for.
                if (queue.count() >= kMaxIncoming || !queue.append(m))
                    delete m;
            }
        }
    }
    if (!process || queue.isEmpty())
        return false;
    // The message has left the queue and now belongs to this method, so every way out from here
    // has to delete it.
    Message* message = queue.getNextMessage(serial);
    if (!message)
        return false;
    if (message->target.isEmpty()) {
        delete message;
        return false;
    }
    // The handler works on a copy that may be rewritten below. The original keeps its type and
    // serial number, which the reason code, the handler's removal and the closing steps depend on.
    Message copy(*message);
    bool handled = false;
    if (!IsEmptyScript(copy)) {
        // A rejected message reaches no handler; its sender gets an error if it asked for one, and
        // the closing steps below still apply.
        if (Message::getAuthentication() && message->isRejected()) {
            HarrowbyData::sendError(this, copy, HarrowbyData::kRejected, HarrowbyData::kRejectedCode, 0);
            handled = true;
        }
        // A handler for this type and serial number comes first. Failing that, the general
        // "Tavrune" handler, registered without a serial number, takes the message.
        MsgHandler* handler = handled ? nullptr : m_data->findHandler(copy.type, copy.serialNumber);
        if (!handled && !handler)
            handler = m_data->findHandler(SoString("Tavrune"), HB_INVALID_MESSAGE_NUMBER);
        if (handler) {
            // Handlers see these replies as "Tavrune" messages whose reference field holds the
            // reason code. A "Result" arrives with resultRef 3 and reason 3, for instance.
            if (copy.type == "Received") {
                copy.receivedRef = 2;
                copy.type.assign("Tavrune");
            } else if (copy.type == "Result") {
                copy.resultRef = 3;
                copy.type.assign("Tavrune");
            } else if (copy.type == "Error") {
                copy.errorRef = 4;
                copy.type.assign("Tavrune");
            }
            const int reason = ReasonCode(*message);
            // Read before the call, because the handler may be replaced or deleted while it runs.
            const unsigned long handlerSerial = handler->getSerialNumber();
            SoString result;
            int returned = 0;
            bool threw = false;
            try {
                // No exception from a handler gets past this point, as it would leave the message
                // undeleted and break off the pump; it becomes an error reply instead.
                returned = handler->handleMessage(reason, copy, &result);
            } catch (...) {
                threw = true;
            }
            // A handler tied to this message's serial number serves once and is removed after its
            // call. General handlers have the invalid number, so they stay.
            if (message->serialNumber != HB_INVALID_MESSAGE_NUMBER && message->serialNumber == handlerSerial) {
                MsgHandler* done = m_data->removeHandler(message->type, handlerSerial);
                delete done;
            }
            if (threw) {
                if (copy.responseRequest.contains("Error"))
                    HarrowbyData::sendError(this, copy, "Exception", HarrowbyData::kExceptionCode, 0);
            } else if (returned == 0) {
                // A return value of 0 means success, and `result` is the answer. Any other value
                // is sent as the error code, with `result` as its text.
                if (copy.responseRequest.contains("Result"))
                    sendResult(copy, result);
            } else if (copy.responseRequest.contains("Error")) {
                HarrowbyData::sendError(this, copy, result.c_str(), returned, 0);
            }
        }
    }
    const SoString root = HarrowbyData::getInfoRoot(this, "in");
    const SoString key(HarrowbyThread::HB_FWDMESSAGES);
    struct Closing {
        const char* type;
        const char* label;
        const char* text;
    };
    // These three types end an exchange: every handler left for the serial number is deleted, and
    // no "Processed" is sent back. "Received" and "Result" are not among them, as more may follow.
    static const Closing kClosings[] = {{"Processed", "PROCESSED CLEANUP", "handled: Processed"},
                                        {"Error", "PROCESSED ERROR", "handled: error"},
                                        {"Timeout", "PROCESSED TIMEOUT", "handled: time out"}};
    bool closed = false;
    for (const Closing& c : kClosings) {
        if (message->type == c.type) {
            m_data->deleteHandlers(message->serialNumber);
            HarrowbyUtils::logMessage(c.label, *message, true);
            HarrowbyUtils::forwardMessage(*message, key, root, SoString(c.text));
            closed = true;
            break;
        }
    }
    if (!closed && message->type != "Ignore") {
        // Tells the sender, if it asked, that the work is done, which on its side leads to the
        // cleanup above.
        HarrowbyData::sendResponse(this, *message, "Processed", nullptr);
        HarrowbyUtils::logMessage("PROCESSED INCOMING MESSAGE", *message, true);
        HarrowbyUtils::forwardMessage(*message, key, root, SoString("processed"));
    }
    delete message;
    return true;
}

// Tries each queued message once. It returns false on every path, so the loop in pump runs it a
// single time per round.
bool Harrowby::processOutgoingMessage()
{
    HarrowbyData::MessageQueue& queue = m_data->outgoing;
    if (queue.isEmpty())
        return false;
    queue.removeExpiredMessages();
    // Once a target has refused a message, the later ones for it are not tried in this pass. That
    // keeps their order and saves repeated failing sends.
    SoVector<SoString> refused;
    // Messages to be kept wait here until the queue is empty; putting them straight back would
    // have the loop draw them again without end.
    SoVector<Message> requeue;
    const long now = HarrowbyUtils::getTimeSeconds();
    while (Message* m = queue.getNextMessage(HB_INVALID_MESSAGE_NUMBER)) {
        SoString text;
        if (!m_data->stream || !m->writeToString(text)) {
            delete m;
            continue;
        }
        bool skip = false;
        for (long i = 0; i < refused.length(); ++i)
            if (*refused[i] == m->target)
                skip = true;
        if (!skip) {
            if (m_data->stream->send(m->target, text)) {
                HarrowbyUtils::logMessage("SEND ENQUEUED MESSAGE", *m, false);
                delete m;
                continue;
            }
            SoString* target = new SoString(m->target);
            if (target && refused.append(target) < 0)
                delete target;
        }
        // The first failed attempt stores the original timestamp in a header of its own, since the
        // timestamp field is changed below and would no longer tell how long the message has
        // waited.
        SoString stamp = m->getUserHeaderValue("QUEUESTAMP");
        if (stamp.isEmpty()) {
            stamp << m->timestamp;
            m->setHeader("QUEUESTAMP", stamp.c_str());
        }
        const long queued = std::strtol(stamp.c_str(), nullptr, 10);
        // Within the default timeout D the timestamp is renewed, so the message does not age while
        // its target starts. Later the original time returns with a timeout below D. Stamped 1000,
        // it is renewed until 1000 + D; from then on its limit is at most 1000 + D - 1, which has
        // passed.
        if (now < queued + HarrowbyData::MessageQueue::kDefaultTimeout) {
            m->timestamp = now;
        } else {
            m->timestamp = queued;
            if (m->timeout == 0)
                m->timeout = 1;
            else if (m->timeout >= HarrowbyData::MessageQueue::kDefaultTimeout)
                m->timeout = HarrowbyData::MessageQueue::kDefaultTimeout - 1;
        }
        HarrowbyUtils::logMessage("REQUEUED MESSAGE ", *m, false);
        requeue.append(m);
    }
    // Taken from the front, so that the messages go back in the order in which they came out.
    while (Message* m = requeue.removeAt(0))
        if (!queue.append(m))
            delete m;
    while (SoString* s = refused.removeAt(0))
        delete s;
    return false;
}

// Runs one round over all instances of the context and returns whether an incoming message was
// handled. Handlers run on the calling thread, and through a waiting send they may call pump
// again.
bool Harrowby::pump(EnabledOperations operations, HarrowbyContext* context)
{
    if (!context) {
        // While the set-up thread is at work, a call without a context returns at once, before
        // getCurrentContext could sync with that thread.
        if (HarrowbySetupThread::isSetupThreadRunning())
            return false;
        context = HarrowbyContext::getCurrentContext();
        if (!context)
            return false;
    }
    const long now = HarrowbyUtils::getTimeSeconds();
    // The connector is checked at most once a minute, however often the application pumps.
    if (now - gConnectorLastChecked >= 60) {
        if (HarrowbyConnector* connector = HarrowbyConnector::get())
            connector->updateCache(false);
        gConnectorLastChecked = now;
    }
    HarrowbyThread* thread = HarrowbyThread::getMainThread();
    // Publishes the pumping state for the duration of the round; it is set back to idle at the
    // end.
    if (thread)
        thread->setKeyValuePair(SoString(HarrowbyThread::HB_STATUS), SoString(HarrowbyThread::HB_PUMPING));
    bool result = false;
    // The count is read anew on each turn because a handler can add or remove instances.
    for (long i = 0; i < context->getNumberOfInstances(); ++i) {
        Harrowby* instance = context->getNthInstance(i);
        if (!instance)
            break;
        if (operations & kIncoming) {
            bool first = true;
            // Bounded, so that a peer sending without pause cannot hold the
            // application's thread here.
            for (int n = 0; n < 1000 && instance->processIncomingMessage(HB_INVALID_MESSAGE_NUMBER, true); ++n) {
                if (first)
                    result = true;
                first = false;
            }
        }
        if (operations & kOutgoing) {
            bool first = true;
            while (instance->processOutgoingMessage()) {
                if (first)
                    result = true;
                first = false;
            }
        }
    }
    if (thread)
        thread->setKeyValuePair(SoString(HarrowbyThread::HB_STATUS), SoString(HarrowbyThread::HB_IDLE));
    return result;
}

} // namespace QvObjects
