/*
 * Starts the messaging library on the caller's thread and supplies its locale, clock, sender id
 * and digest. runSetup makes the process's connector if there is none, then a context, makes that
 * current, creates the main instance on it and last starts its thread. The replaceable clock is
 * one shared pointer that getTimeSeconds reads.
 */
#include "services/messaging/standin/Setup.h"

#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "services/messaging/Harrowby.h"
#include "services/messaging/standin/Connector.h"

namespace QvObjects::HarrowbyUtils {

namespace {

long (*gClock)() = nullptr;

} // namespace

bool isSetupThreadRunning()
{
    return false;
}

bool runSetup(const SoString& appName)
{
    if (!HarrowbyConnector::get())
        HarrowbyConnector::set(new HarrowbyConnector(appName));
    HarrowbyContext* context = new HarrowbyContext(appName);
    if (!context)
        return false;
    HarrowbyContext::setCurrentContext(context);
    Harrowby::createInstance(appName, true, context);
    context->startThread();
    return true;
}

SoString getCurrentLocale()
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char* value = nullptr;
    // The first variable that is set and not empty decides, even if its value is then rejected
    // below: LC_ALL=C hides LANG.
    for (const char* name : names) {
        value = std::getenv(name);
        if (value && *value)
            break;
    }
    SoString locale;
    if (value && std::isalpha(static_cast<unsigned char>(value[0])) && std::strcmp(value, "C") != 0 &&
        std::strcmp(value, "POSIX") != 0) {
        for (const char* p = value; *p && *p != '.' && *p != '@'; ++p)
            locale << static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    // de_DE.UTF-8 has become de_de by now; a bare de has no underscore and falls back to en_us.
    if (locale.isEmpty() || !locale.contains("_"))
        locale.assign("en_us");
    return locale;
}

double getUTCTimeMilliSeconds()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) / 1000.0;
}

SoString getSenderID()
{
    SoString id;
    id << static_cast<unsigned long>(geteuid()) << '.' << static_cast<long>(getpid());
    return id;
}

SoString computeDigest(const char*, long)
{
    return SoString();
}

void setClock(long (*seconds)())
{
    gClock = seconds;
}

long getTimeSeconds()
{
    return gClock ? gClock() : static_cast<long>(std::time(nullptr));
}

} // namespace QvObjects::HarrowbyUtils
