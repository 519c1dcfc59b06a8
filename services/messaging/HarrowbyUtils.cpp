/*
 * Wraps the platform calls the messaging code needs, parses option and diagnostics text, creates
 * endpoints and connectors, and keeps the registry of message handlers. The free functions keep no
 * state between calls; the registry does, and outside its destructor its handler list is used
 * under the object's lock. changeHandler and removeHandler both look up through findHandler, so
 * one matching rule decides which entry is used, replaced or taken out. The registry owns the
 * handlers in it, while one it hands back belongs to the caller. appendDiagnostics writes lines in
 * the form parseInfoLine reads.
 */
#include "services/messaging/HarrowbyUtils.h"

#include <dlfcn.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "services/messaging/InterAppStream.h"
#include "services/messaging/Specifier.h"
#include "services/messaging/Connector.h"
#include "services/messaging/Launcher.h"
#include "services/messaging/PCDConnector.h"
#include "services/messaging/Setup.h"

namespace QvObjects {

namespace HarrowbyUtils {

void init() {}

SoString getFolderSeparator()
{
    return SoString("/");
}

void sleep(unsigned long milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace SharedLib {

void* loadPCDLibrary(const char* name)
{
    // dlopen takes a null name as the main program itself, so a missing name is answered with null
    // first. RTLD_NOW makes an unresolved function fail here rather than at its first call.
    return name && *name ? dlopen(name, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void* loadPCDLibraryUTF8(const SoString& name)
{
    return loadPCDLibrary(name.c_str());
}

void unloadPCDLibrary(void* handle)
{
    if (handle)
        dlclose(handle);
}

void* getFunctionPtr(void* handle, const char* name)
{
    // A null handle has a meaning of its own to dlsym (a search of the default scope), so the
    // handle of a failed load must not get through.
    return handle && name ? dlsym(handle, name) : nullptr;
}

} // namespace SharedLib

SoString getTimeString(const long* seconds)
{
    const time_t t = seconds ? static_cast<time_t>(*seconds) : static_cast<time_t>(getTimeSeconds());
    tm local{};
    localtime_r(&t, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
    return SoString(buffer);
}

long parseOptions(const SoString& text, SoVector<SoString>& out)
{
    static const char kSeparators[] = " =;\"':";
    const char* p = text.c_str();
    const char* end = p + text.length();
    while (p < end) {
        // strchr also finds the terminating zero of kSeparators, hence the extra test of *p: a
        // zero byte inside the text counts as part of a token, not as a separator.
        while (p < end && std::strchr(kSeparators, *p) && *p)
            ++p;
        const char* start = p;
        while (p < end && !(std::strchr(kSeparators, *p) && *p))
            ++p;
        if (p > start) {
            SoString* token = new SoString(start, p - start);
            // The vector takes the token over only when append succeeds; a negative result leaves
            // it here to be freed.
            if (token && out.append(token) < 0)
                delete token;
        }
    }
    return out.length();
}

// For "a;1;L;v;" the path is "a", isHeading true, the label "L" and the value "v". Path and label
// must not be empty, the value may be. When null comes back, path and label can already be filled
// and isHeading may be untouched, so the outputs count only with a non-null result.
const char* parseInfoLine(const char* text, SoString& path, SoString& label, SoString& value, bool& isHeading)
{
    path.assign("");
    label.assign("");
    value.assign("");
    if (!text || !*text)
        return nullptr;
    const char* newline = std::strchr(text, '\n');
    const char* lineEnd = newline ? newline : text + std::strlen(text);
    // The search ends at the line's end, so a line with too few fields cannot borrow a semicolon
    // from the next one.
    const auto next = [lineEnd](const char* from) -> const char* {
        const void* found = std::memchr(from, ';', static_cast<std::size_t>(lineEnd - from));
        return static_cast<const char*>(found);
    };
    const char* first = next(text);
    if (!first || first == text)
        return nullptr;
    path.assign(text, first - text);
    const char* second = next(first + 1);
    // A distance of 2 between the semicolons means the flag is exactly one character.
    if (!second || second - first != 2 || (first[1] != '0' && first[1] != '1'))
        return nullptr;
    isHeading = first[1] == '1';
    const char* third = next(second + 1);
    if (!third || third == second + 1)
        return nullptr;
    label.assign(second + 1, third - second - 1);
    const char* fourth = next(third + 1);
    const char* valueEnd = fourth ? fourth : lineEnd;
    value.assign(third + 1, valueEnd - third - 1);
    // After a last line without a newline this points at the terminating zero, where the next call
    // returns null and so ends a caller's loop.
    return newline ? newline + 1 : lineEnd;
}

// App name "A", version "2" and locale "en" give "A-2-en#launchparams"; an empty version or locale
// drops out together with its dash.
SoString getLaunchMsgQueueName(const SoString& specifier)
{
    const Harrowby::Specifier s(specifier.c_str(), false);
    SoString name(s.appName());
    const SoString version = s.version();
    const SoString locale = s.locale();
    if (!version.isEmpty())
        name << '-' << version;
    if (!locale.isEmpty())
        name << '-' << locale;
    name << "#launchparams";
    return name;
}

InterAppStream* createNextAvailableInterAppStream(const SoString& specifier)
{
    if (specifier.isEmpty())
        return nullptr;
    InterAppStream* stream = new InterAppStream(specifier, true);
    if (stream && stream->isGood())
        return stream;
    // A stream that could not take its name is still an object and has to be freed before the next
    // try.
    delete stream;
    Harrowby::Specifier s(specifier.c_str(), false);
    if (!s.instance().isEmpty())
        return nullptr;
    for (long i = 1; i <= 8; ++i) {
        // Made anew in each pass because << appends: a reused string would read "12" the second
        // time.
        SoString number;
        number << i;
        s.setInstance(number);
        stream = new InterAppStream(s, true);
        if (stream && stream->isGood())
            return stream;
        delete stream;
    }
    return nullptr;
}

HarrowbyConnector* createConnector(const SoString& appSpecifier, const SoString& kind)
{
    if (!(kind.isEmpty() || kind == "default" || kind == "PCD"))
        return nullptr;
    return new PCDConnector(appSpecifier, true, PCDConnector::kShared);
}

void logText(const SoString&) {}

void logMessage(const char*, const Harrowby::Message&, bool) {}

bool isProcessRunning(long processId)
{
    // Zero and negative ids stop here, since the cast would turn a negative one into a huge
    // positive number.
    return processId > 0 && Launcher::isProcessRunning(static_cast<unsigned long>(processId));
}

Timer::Timer() : m_start(getUTCTimeMilliSeconds()) {}

double Timer::elapsedMs() const
{
    return getUTCTimeMilliSeconds() - m_start;
}

} // namespace HarrowbyUtils

namespace HarrowbyData {

using MsgHandler = Harrowby::MsgHandler;

PrivateData::~PrivateData()
{
    // Going by the returned pointer ends the loop once the list is empty and removeAt has nothing
    // to give.
    while (MsgHandler* h = handlers.removeAt(handlers.length() - 1))
        delete h;
    delete stream;
}

long PrivateData::handlerCount() const
{
    ObjectLock guard(this);
    return handlers.length();
}

// With a type, an entry for exactly this serial wins, and the type's entry for all messages
// (HB_INVALID_MESSAGE_NUMBER) is remembered as second choice. With an empty type the serial alone
// decides. The lock is taken here again when changeHandler or removeHandler already holds it, so
// it must stay re-entrant.
MsgHandler* PrivateData::findHandler(const SoString& type, unsigned long serial)
{
    ObjectLock guard(this);
    MsgHandler* fallback = nullptr;
    for (long i = handlers.length() - 1; i >= 0; --i) {
        MsgHandler* h = handlers[i];
        const unsigned long hs = h->getSerialNumber();
        if (!type.isEmpty() && h->getMsgType() == type) {
            if (hs == serial)
                return h;
            if (hs == HB_INVALID_MESSAGE_NUMBER)
                fallback = h;
        } else if (type.isEmpty() && hs == serial) {
            return h;
        }
    }
    return fallback;
}

MsgHandler* PrivateData::changeHandler(MsgHandler* handler)
{
    if (!handler)
        return nullptr;
    ObjectLock guard(this);
    MsgHandler* old = findHandler(handler->getMsgType(), handler->getSerialNumber());
    // findHandler may have answered with the entry for all messages. Registering type T for serial
    // 7 must not push out T's general handler, so a differing serial means nothing is replaced.
    if (old && old->getSerialNumber() != handler->getSerialNumber())
        old = nullptr;
    // Registering the same object again returns null; returned as the old handler, it might be
    // deleted by the caller while still in the list.
    if (old == handler)
        return nullptr;
    if (old)
        handlers.remove(old);
    handlers.append(handler);
    return old;
}

MsgHandler* PrivateData::removeHandler(const SoString& type, unsigned long serial)
{
    ObjectLock guard(this);
    MsgHandler* h = findHandler(type, serial);
    if (h)
        handlers.remove(h);
    return h;
}

bool PrivateData::deleteHandlers(unsigned long serial)
{
    // This number marks the handlers for all messages, which must survive the clean-up after a
    // single message.
    if (serial == HB_INVALID_MESSAGE_NUMBER)
        return false;
    bool deleted = false;
    {
        ObjectLock guard(this);
        // Runs backwards so that a removal does not shift entries still to be checked.
        for (long i = handlers.length() - 1; i >= 0; --i) {
            if (handlers[i]->getSerialNumber() == serial) {
                delete handlers.removeAt(i);
                deleted = true;
            }
        }
    }
    // Done after the block above has released the registry's lock.
    incoming.removeTimeoutMessage(serial);
    return deleted;
}

SoString PrivateData::getAppName() const
{
    return stream ? stream->name() : appName;
}

// With prefix "/c", application "A" and one general handler of type "T" this writes
// "/c/A/handler;1;Handler;1;" and "/c/A/handler/T;0;T;for all messages;", each ended by a newline.
void PrivateData::appendDiagnostics(SoString& out, const SoString& prefix) const
{
    ObjectLock guard(this);
    SoString b(prefix);
    b << '/' << getAppName() << "/handler";
    out << b << ";1;Handler;" << handlers.length() << ";\n";
    for (long i = 0; i < handlers.length(); ++i) {
        const MsgHandler* h = handlers[i];
        out << b << '/' << h->getMsgType() << ";0;" << h->getMsgType() << ';';
        if (h->getSerialNumber() == HB_INVALID_MESSAGE_NUMBER)
            out << "for all messages;";
        else
            out << "for only msg #" << h->getSerialNumber() << ';';
        out << '\n';
    }
}

} // namespace HarrowbyData

} // namespace QvObjects
