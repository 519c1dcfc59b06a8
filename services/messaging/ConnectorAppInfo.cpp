/*
 * Holds the record of one registered application and the locked list that owns such records.
 * Lookups and changes take the list's lock, and several methods call one another while holding it,
 * so the lock has to be recursive. A pointer returned by find still belongs to the list and dies
 * with clear, while the overloads with an `out` parameter copy the record instead. Redirects are
 * settled by overwriting the path of the redirecting record in place.
 */
#include "services/messaging/ConnectorAppInfo.h"

#include "services/messaging/Harrowby.h"
#include "services/messaging/Specifier.h"

namespace QvObjects {

HBConnectorAppInfo::HBConnectorAppInfo()
    : version(std::atof(Harrowby::kVersion)), executableExtension(kExecutableExtensionValue)
{
}

bool HBConnectorAppInfo::operator==(const HBConnectorAppInfo& o) const
{
    // Records that share a specifier but differ in, say, path are unequal, so both can be listed;
    // lookups by specifier then give the first.
    return specifier == o.specifier && path == o.path && windowClassName == o.windowClassName &&
           bundleIdentifier == o.bundleIdentifier && displayName == o.displayName && version == o.version &&
           allowMultipleInstances == o.allowMultipleInstances && isShellTool == o.isShellTool &&
           supportsPindle == o.supportsPindle && messageAuthentication == o.messageAuthentication &&
           messageDigest == o.messageDigest && executableBasename == o.executableBasename &&
           executableExtension == o.executableExtension && omvDictionary == o.omvDictionary &&
           developerInstallPath == o.developerInstallPath && redirectTo == o.redirectTo;
}

HBConnectorAppInfoList::~HBConnectorAppInfoList()
{
    clear();
}

bool HBConnectorAppInfoList::append(HBConnectorAppInfo* record)
{
    ObjectLock hold(this);
    if (!record)
        return false;
    // The list owns the record only on success; after false the caller's pointer is dead, unless
    // it was null.
    if (isInList(*record) || m_records.append(record) < 0) {
        delete record;
        return false;
    }
    return true;
}

bool HBConnectorAppInfoList::isInList(const HBConnectorAppInfo& record) const
{
    ObjectLock hold(this);
    for (long i = 0; i < m_records.length(); ++i)
        if (*m_records[i] == record)
            return true;
    return false;
}

HBConnectorAppInfo* HBConnectorAppInfoList::find(const SoString& name, long* index) const
{
    ObjectLock hold(this);
    if (index)
        *index = -1;
    auto walk = [&](const SoString& wanted) -> HBConnectorAppInfo* {
        for (long i = 0; i < m_records.length(); ++i) {
            if (m_records[i]->specifier == wanted) {
                if (index)
                    *index = i;
                return m_records[i];
            }
        }
        return nullptr;
    };
    if (HBConnectorAppInfo* found = walk(name))
        return found;
    Harrowby::Specifier bare(name.c_str(), false);
    bare.setInstance(SoString());
    // The second walk runs only when dropping the instance changed the name, as otherwise it would
    // repeat the first.
    if (bare != name)
        return walk(bare);
    return nullptr;
}

bool HBConnectorAppInfoList::find(const SoString& name, HBConnectorAppInfo& out, long* index) const
{
    ObjectLock hold(this);
    const HBConnectorAppInfo* found = find(name, index);
    if (!found)
        return false;
    out.assign(*found);
    return true;
}

bool HBConnectorAppInfoList::getItemAt(long index, HBConnectorAppInfo& out) const
{
    ObjectLock hold(this);
    const HBConnectorAppInfo* record = m_records[index];
    if (!record)
        return false;
    out.assign(*record);
    return true;
}

void HBConnectorAppInfoList::clear()
{
    ObjectLock hold(this);
    while (m_records.length() > 0)
        delete m_records.removeAt(m_records.length() - 1);
}

// A chain longer than the list holds a cycle: it ends there with no path.
SoString HBConnectorAppInfoList::chain(const HBConnectorAppInfo& record, int depth) const
{
    // With two records A and B that redirect to each other, resolving A calls chain for B at depth
    // 1, A at 2 and B at 3. As 3 exceeds the length 2, that call gives nothing, and A takes the
    // path of B, the last target found.
    if (record.redirectTo.isEmpty() || depth > m_records.length())
        return SoString();
    HBConnectorAppInfo target;
    if (!find(record.redirectTo, target, nullptr))
        return SoString();
    SoString p = chain(target, depth + 1);
    return p.isEmpty() ? target.path : p;
}

bool HBConnectorAppInfoList::resolveRedirectTo()
{
    ObjectLock hold(this);
    bool any = false;
    for (long i = 0; i < m_records.length(); ++i) {
        HBConnectorAppInfo* record = m_records[i];
        if (record->redirectTo.isEmpty())
            continue;
        any = true;
        HBConnectorAppInfo target;
        // A redirect to an unlisted application leaves the record's path as it was, yet still
        // counts for the return value.
        if (!find(record->redirectTo, target, nullptr))
            continue;
        SoString p = chain(target, 1);
        record->path = p.isEmpty() ? target.path : p;
    }
    return any;
}

bool HBConnectorAppInfoList::setProcessID(const SoString& name, unsigned long pid)
{
    ObjectLock hold(this);
    for (long i = 0; i < m_records.length(); ++i) {
        // Exact specifiers only: unlike find, there is no second try without the instance.
        if (m_records[i]->specifier == name) {
            m_records[i]->processID = pid;
            return true;
        }
    }
    return false;
}

} // namespace QvObjects
