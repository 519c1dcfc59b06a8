/*
 * Answers registry questions from a single record gathered at construction: the running program's
 * specifier, executable path and process id. Path and process id lookups go through isOwn, so a
 * specifier of another application gets an empty text or 0. A process-wide pointer holds the
 * connector that get hands out.
 */
#include "services/messaging/standin/Connector.h"

#include <unistd.h>

#include "services/messaging/Specifier.h"

namespace QvObjects {

namespace {

HarrowbyConnector* gConnector = nullptr;

} // namespace

HarrowbyConnector::HarrowbyConnector(const SoString& appSpecifier) : m_own(Harrowby::Specifier(appSpecifier.c_str(), false))
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminating zero, so its length goes along; on failure the path stays
    // empty.
    if (n > 0)
        m_path.assign(path, n);
}

HarrowbyConnector* HarrowbyConnector::get()
{
    return gConnector;
}

void HarrowbyConnector::set(HarrowbyConnector* connector)
{
    // The pointer owns its connector: a replaced one is deleted, so setting the same one again
    // must not reach the delete.
    if (gConnector == connector)
        return;
    delete gConnector;
    gConnector = connector;
}

bool HarrowbyConnector::isOwn(const SoString& specifier) const
{
    Harrowby::Specifier s(specifier.c_str(), false);
    // Other instances of this application count as its own too, so both parts are cleared before
    // comparing.
    s.setSuffix(SoString());
    s.setInstance(SoString());
    return !m_own.isEmpty() && s == m_own;
}

int HarrowbyConnector::getNumberOfApplications() const
{
    return m_own.isEmpty() ? 0 : 1;
}

SoString HarrowbyConnector::getApplicationSpecifier(int index) const
{
    return index == 0 || index == -1 ? m_own : SoString();
}

SoString HarrowbyConnector::getApplicationPath(const SoString& specifier, const char*) const
{
    return isOwn(specifier) ? m_path : SoString();
}

long HarrowbyConnector::getProcessID(const SoString& specifier) const
{
    return isOwn(specifier) ? static_cast<long>(getpid()) : 0;
}

bool HarrowbyConnector::getMessageAuthentication(const SoString&) const
{
    return true;
}

bool HarrowbyConnector::getMessageDigest(const SoString&) const
{
    return true;
}

SoString HarrowbyConnector::findGroupForSpecifier(const SoString&, SoString* groupVersion) const
{
    if (groupVersion)
        groupVersion->assign("");
    return SoString();
}

SoString HarrowbyConnector::findPreferredApp(const SoString&, const SoString&, const SoString&) const
{
    return SoString();
}

void HarrowbyConnector::updateCache(bool) {}

bool HarrowbyConnector::launch(const SoString&)
{
    return false;
}

bool HarrowbyConnector::bringToFront(const SoString&)
{
    return false;
}

} // namespace QvObjects
