/*
 * A specifier holds nothing but its text, lower-cased on construction: parts() takes it apart on
 * each query, and the setters change a field and let rebuild() write the whole text again.
 * setVersion(), setLocale() and fixUp() complete a partial text from the registered applications,
 * so their result depends on what is registered and on the current locale. fixUp() may call
 * isRunning(), which looks at this process first, then at a known process id, and last sends a
 * message through testTarget(). Entries read inside fixUp() are built without fixing, which keeps
 * it from calling itself.
 */
#include "services/messaging/Specifier.h"

#include <cstdlib>
#include <cstring>

#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/Message.h"
#include "services/messaging/Connector.h"
#include "services/messaging/Setup.h"

namespace QvObjects {

using Specifier = Harrowby::Specifier;
using Message = Harrowby::Message;

namespace {

long Find(const char* text, char c, long from = 0)
{
    const char* found = std::strchr(text + from, c);
    return found ? static_cast<long>(found - text) : -1;
}

// Reading stops at the first character that cannot continue the number, so 3.5.1 counts as 3.5,
// and an empty version counts as 0. Versions that differ only beyond that point compare as equal
// in the searches below.
double VersionNumber(const SoString& version)
{
    return std::strtod(version.c_str(), nullptr);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

Harrowby::Specifier::Specifier(const char* text, bool fix)
{
    if (!text || std::strlen(text) > static_cast<std::size_t>(kMaxLength))
        return;
    assign(text);
    // fixUp() lower-cases the text itself, so only the other branch has to do it here.
    if (fix)
        fixUp(true);
    else
        { const SoString lower = lowercase(); assign(lower.c_str(), lower.length()); }
}

// Splits by the first position of each separator. In myapp_2-3.5-fr_fr#thread these are 5, 7 and
// 17, which gives the name myapp, instance 2, version 3.5 from 8 to 11, locale fr_fr from 12 to
// 17, and suffix thread. Missing parts stay empty.
Specifier::Parts Specifier::parts() const
{
    Parts p;
    const char* t = c_str();
    const long n = length();
    const long underscore = Find(t, '_');
    const long minus = Find(t, '-');
    const long hash = Find(t, '#');
    long nameEnd = n;
    for (long at : {underscore, minus, hash})
        if (at >= 0 && at < nameEnd)
            nameEnd = at;
    p.name.assign(t, nameEnd);
    // A separator that is absent has position -1, so b < 0 counts as coming after a.
    const auto before = [](long a, long b) { return a >= 0 && (b < 0 || a < b); };
    // An underscore opens an instance only ahead of the first minus and hash. In myapp-fr_fr it
    // belongs to the locale, and in a suffix it is plain text.
    if (before(underscore, minus) && before(underscore, hash)) {
        long end = n;
        if (minus >= 0)
            end = minus;
        if (hash >= 0 && hash < end)
            end = hash;
        p.instance.assign(t + underscore + 1, end - underscore - 1);
    }
    if (before(minus, hash)) {
        const long afterMinus = minus + 1;
        const long secondMinus = Find(t, '-', afterMinus);
        long versionEnd = n;
        if (secondMinus >= 0)
            versionEnd = secondMinus;
        if (hash >= 0 && hash < versionEnd)
            versionEnd = hash;
        long localeStart = -1;
        // A digit after the minus is what tells a version from a locale: myapp-3.5 has a version,
        // myapp-fr_fr has only a locale.
        if (afterMinus < n && IsDigit(t[afterMinus])) {
            p.version.assign(t + afterMinus, versionEnd - afterMinus);
            // A second minus beyond the hash is part of the suffix and starts no locale.
            if (secondMinus >= 0 && (hash < 0 || secondMinus < hash))
                localeStart = secondMinus + 1;
        } else {
            localeStart = afterMinus;
        }
        if (localeStart >= 0) {
            const long localeEnd = hash >= 0 ? hash : n;
            p.locale.assign(t + localeStart, localeEnd - localeStart);
        }
    }
    if (hash >= 0)
        p.suffix.assign(t + hash + 1);
    return p;
}

// An empty part is left out together with its separator, so setting an instance or suffix to the
// empty text removes it. The order written here must match the one parts() reads.
void Specifier::rebuild(const Parts& p)
{
    SoString text(p.name);
    if (!p.instance.isEmpty())
        text << '_' << p.instance;
    if (!p.version.isEmpty())
        text << '-' << p.version;
    if (!p.locale.isEmpty())
        text << '-' << p.locale;
    if (!p.suffix.isEmpty())
        text << '#' << p.suffix;
    assign(text.c_str(), text.length());
}

SoString Specifier::appName() const { return parts().name; }
SoString Specifier::instance() const { return parts().instance; }
SoString Specifier::version() const { return parts().version; }
SoString Specifier::locale() const { return parts().locale; }
SoString Specifier::suffix() const { return parts().suffix; }

bool Specifier::setSuffix(const SoString& suffix)
{
    Parts p = parts();
    p.suffix = suffix;
    rebuild(p);
    return true;
}

bool Specifier::setInstance(const SoString& instance)
{
    Parts p = parts();
    p.instance = instance;
    rebuild(p);
    return true;
}

// Takes version and locale from a registered entry of the same name whose locale is empty or the
// wanted one. The first entry with an equal number wins. A negative number asks for the highest
// version up to its absolute value: with 2.0, 3.0 and 4.0 registered, -3.5 selects 3.0. Without a
// match the specifier is unchanged.
bool Specifier::setVersion(const SoString& v)
{
    Parts own = parts();
    const double target = v.isEmpty() ? 0 : VersionNumber(v);
    const double limit = target == 0 ? 98 : (target < 0 ? -target : target);
    SoString wanted = own.locale.isEmpty() ? HarrowbyUtils::getCurrentLocale() : own.locale;
    SoString foundVersion, foundLocale;
    bool found = false;
    double best = 0;
    const int count = Harrowby::getNumberOfRegisteredApplications();
    for (int i = 0; i < count; ++i) {
        const Specifier entry(Harrowby::getApplicationSpecifier(i).c_str(), true);
        const Parts e = entry.parts();
        if (e.name != own.name || !(e.locale.isEmpty() || e.locale == wanted))
            continue;
        const double y = VersionNumber(e.version);
        if (y == target) {
            foundVersion = e.version;
            foundLocale = e.locale;
            found = true;
            break;
        }
        if (target < 0 && y > best && y <= limit) {
            foundVersion = e.version;
            foundLocale = e.locale;
            best = y;
            found = true;
        }
    }
    if (!found)
        return false;
    Parts p = own;
    p.version = foundVersion;
    p.locale = foundLocale;
    rebuild(p);
    if (locale() != foundLocale)
        return setLocale(foundLocale);
    return true;
}

// The version must match as text here, not as a number, so 3 does not find 3.0. The first fitting
// entry wins, and one registered without a locale fits any request and clears the locale. Without
// a match nothing changes.
bool Specifier::setLocale(const SoString& l)
{
    Parts own = parts();
    const SoString wanted = l.isEmpty() ? HarrowbyUtils::getCurrentLocale() : l;
    const int count = Harrowby::getNumberOfRegisteredApplications();
    for (int i = 0; i < count; ++i) {
        const Specifier entry(Harrowby::getApplicationSpecifier(i).c_str(), true);
        const Parts e = entry.parts();
        if (e.name == own.name && e.version == own.version && (e.locale.isEmpty() || e.locale == wanted)) {
            own.locale = e.locale;
            rebuild(own);
            return true;
        }
    }
    return false;
}

void Specifier::fixUp(bool usePreferred)
{
    { const SoString lower = lowercase(); assign(lower.c_str(), lower.length()); }
    // These parts are kept from before any replacement, because the text is overwritten below and
    // the caller's instance and suffix must be put back afterwards.
    const Parts p = parts();
    // The set-up thread is what makes the context, so while it runs the context is treated as
    // absent.
    HarrowbyContext* context = HarrowbySetupThread::isSetupThreadRunning() ? nullptr : HarrowbyContext::peekCurrentContext();
    HarrowbyConnector* connector = HarrowbyConnector::get();
    if (!p.name.isEmpty() && p.version.isEmpty()) {
        if (usePreferred && context && connector) {
            const Specifier own(context->getAppSpecifier().c_str(), false);
            if (!own.isEmpty()) {
                const SoString groupName = connector->findGroupForSpecifier(own, nullptr);
                if (!groupName.isEmpty()) {
                    const SoString preferred = connector->findPreferredApp(own, p.name, groupName);
                    // A preferred application equal to this text adds nothing, so the search goes
                    // on among the running ones.
                    if (!preferred.isEmpty() && preferred != *this) {
                        assign(preferred.c_str(), preferred.length());
                        if (!p.suffix.isEmpty())
                            setSuffix(p.suffix);
                        if (!p.instance.isEmpty())
                            setInstance(p.instance);
                        return;
                    }
                }
            }
        }
        const int count = Harrowby::getNumberOfRegisteredApplications();
        for (int i = 0; i < count; ++i) {
            Specifier entry(Harrowby::getApplicationSpecifier(i).c_str(), false);
            if (entry.appName() != p.name)
                continue;
            // The instance and suffix go in before the test, so that isRunning() asks about the
            // very target the caller named.
            if (!p.instance.isEmpty())
                entry.setInstance(p.instance);
            if (!p.suffix.isEmpty())
                entry.setSuffix(p.suffix);
            // The first running entry in registry order is taken, even if a later one has a higher
            // version. The test may send that application a message.
            if (entry.isRunning()) {
                assign(entry.c_str(), entry.length());
                if (!p.instance.isEmpty())
                    setInstance(p.instance);
                return;
            }
        }
    }
    // A text that already names a locale is left as it is, registered or not.
    if (!p.locale.isEmpty())
        return;
    const SoString current = HarrowbyUtils::getCurrentLocale();
    SoString b1, b2;
    double b1Version = 0, b2Version = 0;
    const int count = Harrowby::getNumberOfRegisteredApplications();
    // A version with a point must match by number. One without it covers a whole major version: 3
    // accepts from 3 up to but not including 4. No version at all accepts from 0 to below 99.
    const bool exact = p.version.contains(".");
    double low = 0, high = 99;
    if (!exact && !p.version.isEmpty()) {
        low = VersionNumber(p.version);
        high = low + 1;
    }
    for (int i = 0; i < count; ++i) {
        const SoString text = Harrowby::getApplicationSpecifier(i);
        const Specifier entry(text.c_str(), false);
        const Parts e = entry.parts();
        if (e.name != p.name)
            continue;
        const double y = VersionNumber(e.version);
        if (exact) {
            if (y != VersionNumber(p.version))
                continue;
            // An exact version in a fitting locale cannot be bettered, so the search ends.
            // Otherwise b1 keeps the last entry of that version in another locale.
            if (e.locale.isEmpty() || e.locale == current) {
                b2 = entry;
                b2Version = y;
                break;
            }
            b1 = entry;
            b1Version = y;
        } else if (y >= low && y < high) {
            if (e.locale == current) {
                b2 = entry;
                b2Version = y;
            } else {
                b1 = entry;
                b1Version = y;
            }
            // Raising the lower bound drops older entries from here on, while an equal version in
            // another locale still gets its turn. From 3.0, 3.5 and 3.2 the result is 3.5.
            low = y;
        }
    }
    // A newer version outweighs the current locale: with en_us current, 3.4-fr_fr is chosen over
    // 3.1-en_us. At equal versions b2, the entry in the current locale, stays.
    if (!b2.isEmpty() && !b1.isEmpty() && b1Version > b2Version)
        b2 = SoString();
    const SoString result = !b2.isEmpty() ? b2 : b1;
    if (result.isEmpty())
        return;
    assign(result.c_str(), result.length());
    if (!p.instance.isEmpty() && instance() != p.instance)
        setInstance(p.instance);
    if (!isEmpty() && !p.suffix.isEmpty())
        *this << '#' << p.suffix;
}

SoString Specifier::group(SoString* groupVersion) const
{
    // Cleared first, so the caller reads no stale version when the early return is taken.
    if (groupVersion)
        groupVersion->assign("");
    HarrowbyConnector* connector = HarrowbyConnector::get();
    if (!HarrowbyContext::peekCurrentContext() || !connector)
        return SoString();
    return connector->findGroupForSpecifier(*this, groupVersion);
}

SoString Specifier::getApplicationPath(const char* extra) const
{
    HarrowbyConnector* connector = HarrowbyConnector::get();
    return connector ? connector->getApplicationPath(*this, extra) : SoString();
}

bool Specifier::isInstalled() const
{
    return !isEmpty() && !getApplicationPath().isEmpty();
}

bool Specifier::isRunning() const
{
    if (isEmpty())
        return false;
    HarrowbyContext* context = HarrowbySetupThread::isSetupThreadRunning() ? nullptr : HarrowbyContext::peekCurrentContext();
    SoString own;
    unsigned long serial = 0;
    if (context) {
        own = context->getAppSpecifier();
        serial = context->getNextSerialNumber();
    } else {
        // Without a context there is no name to send under, so the time in milliseconds is added
        // to tell this sender from others.
        own.assign("Unknown");
        own << HarrowbyUtils::getUTCTimeMilliSeconds();
    }
    if (*this == own)
        return true;
    // An instance of this process's own context runs with it.
    if (context && context->findInstance(*this))
        return true;
    // Without a suffix the question is about the application as a whole. A live process id answers
    // it without a message; an unknown or dead one falls through to the ping of its thread
    // endpoint. With a suffix, that very endpoint is tested.
    if (suffix().isEmpty()) {
        HarrowbyConnector* connector = HarrowbyConnector::get();
        if (context && connector) {
            const long pid = static_cast<long>(connector->getProcessID(*this));
            if (pid > 0 && HarrowbyUtils::isProcessRunning(pid))
                return true;
        }
        return testTarget(own, HarrowbyThread::createThreadSpecifier(*this), "ping", serial);
    }
    return testTarget(own, *this, "Tavrune", serial);
}

// A true result means the endpoint accepted the message, not that anything answered it; no reply
// is awaited.
bool Specifier::testTarget(const SoString& own, const SoString& target, const char* type, unsigned long serial)
{
    if (own == target)
        return true;
    InterAppStream* endpoint = InterAppStream::get();
    // A target name that could still be opened is held by nobody, so there is no one to send to.
    if (!endpoint || endpoint->canOpen(target, false))
        return false;
    Message message;
    message.sender = own;
    message.sender << '#' << type;
    message.target = target;
    message.type.assign(type);
    message.serialNumber = serial;
    // The sender needs a name not in use. For myapp-1.0 and ping the first choice is
    // myapp-1.0#ping; if it is taken, up to ten names such as myapp-1.0_4711#ping follow, each
    // built afresh from own so the numbers do not pile up.
    for (int tried = 0; tried < 10 && !endpoint->canOpen(message.sender, false); ++tried) {
        message.sender = own;
        message.sender << '_' << static_cast<long>(std::rand()) << '#' << type;
    }
    if (!endpoint->isGood())
        return false;
    SoString text;
    if (!message.writeToString(text))
        return false;
    return endpoint->send(target, text);
}

SoString Specifier::status() const
{
    return Harrowby::Thread::ping(c_str(), HarrowbyThread::HB_STATUS, 2, nullptr);
}

} // namespace QvObjects
