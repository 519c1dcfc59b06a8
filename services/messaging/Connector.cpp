#include "services/messaging/Connector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/Launcher.h"
#include "services/messaging/Specifier.h"

namespace QvObjects {

namespace {

HarrowbyConnector* gConnector = nullptr;

SoString Sub(const SoString& s, long from, long to)
{
    if (from < 0)
        from = 0;
    if (to > s.length())
        to = s.length();
    return to > from ? SoString(s.c_str() + from, to - from) : SoString();
}

long FindFirst(const SoString& s, char c)
{
    const char* p = std::strchr(s.c_str(), c);
    return p ? p - s.c_str() : -1;
}

long FindLast(const SoString& s, char c)
{
    const char* p = std::strrchr(s.c_str(), c);
    return p ? p - s.c_str() : -1;
}

bool EndsWith(const SoString& s, const char* tail)
{
    const long n = static_cast<long>(std::strlen(tail));
    return s.length() >= n && std::strcmp(s.c_str() + s.length() - n, tail) == 0;
}

// The last path component without its last extension: /opt/My Tool.app
// gives My Tool; a path without a separator gives nothing.
SoString NameFromPath(const SoString& path)
{
    const long slash = FindLast(path, '/');
    if (slash < 0)
        return SoString();
    SoString leaf = Sub(path, slash + 1, path.length());
    const long dot = FindLast(leaf, '.');
    return dot >= 0 ? Sub(leaf, 0, dot) : leaf;
}

// Configuration text takes values as character data: the markup
// characters are written as references.
void AppendEscaped(SoString& out, const SoString& value)
{
    for (const char* p = value.c_str(); *p; ++p) {
        switch (*p) {
        case '<': out << "&lt;"; break;
        case '>': out << "&gt;"; break;
        case '&': out << "&amp;"; break;
        case '"': out << "&quot;"; break;
        case '\'': out << "&apos;"; break;
        default: out << *p;
        }
    }
}

void MakeTag(SoString& out, const char* key, const SoString& value)
{
    out << "\t\t<Data key=\"" << key << "\">";
    AppendEscaped(out, value);
    out << "</Data>\n";
}

// Rows of the default group written when the registry holds none.
const char* const kDefaultGroupMembers[] = {"kesto-13.0",  "kestoplayer-13.0", "kestoserver-13.0", "kestobridge-3.0",
                                            "kestoimage-13.0", "kestosound-13.0", "kestotype-13.0", "kestodraw-13.0",
                                            "kestoweb-13.0", "kestomotion-13.0", "kestohelp-13.0"};

// The suite's applications, this release and the one before, that a
// refresh looks for among the running programs.
const char* const kSuiteApplications[] = {
    "kesto-13.0",      "kesto-12.0",      "kestoplayer-13.0", "kestoplayer-12.0", "kestoserver-13.0", "kestoserver-12.0",
    "kestobridge-3.0", "kestobridge-2.0", "kestoimage-13.0",  "kestoimage-12.0",  "kestosound-13.0",  "kestosound-12.0",
    "kestotype-13.0",  "kestotype-12.0",  "kestodraw-13.0",   "kestodraw-12.0",   "kestoweb-13.0",    "kestoweb-12.0",
    "kestomotion-13.0", "kestomotion-12.0", "kestohelp-13.0", "kestohelp-12.0"};

} // namespace

bool ParseGroupEntry(const SoString& entry, SoString& group, SoString& version, SoString& member)
{
    group.assign("");
    version.assign("");
    member.assign("");
    const long first = FindFirst(entry, '/');
    const long last = FindLast(entry, '/');
    if (first < 0 || first == last)
        return false;
    group = Sub(entry, 0, first);
    version = Sub(entry, first + 1, last);
    member = Sub(entry, last + 1, entry.length());
    return true;
}

HarrowbyConnector::HarrowbyConnector(const SoString& appSpecifier) : m_appSpecifier(appSpecifier) {}

HarrowbyConnector::~HarrowbyConnector()
{
    ObjectLock hold(this);
    clearGroupsCache();
    delete m_appInfoList;
    m_appInfoList = nullptr;
}

HarrowbyConnector* HarrowbyConnector::get()
{
    return gConnector;
}

void HarrowbyConnector::set(HarrowbyConnector* connector)
{
    if (gConnector == connector)
        return;
    delete gConnector;
    gConnector = connector;
}

HBConnectorAppInfoList* HarrowbyConnector::getAppInfoList() const
{
    ObjectLock hold(this);
    if (m_appInfoList)
        return m_listsLoaded ? m_appInfoList : nullptr;
    clearGroupsCache();
    m_appInfoList = new HBConnectorAppInfoList();
    m_groupsCache = new SoVector<SoString>();
    m_listsLoaded = const_cast<HarrowbyConnector*>(this)->initLists(*m_appInfoList, *m_groupsCache);
    return m_listsLoaded ? m_appInfoList : nullptr;
}

SoVector<SoString>* HarrowbyConnector::getGroupsCache() const
{
    ObjectLock hold(this);
    if (m_groupsCache)
        return m_listsLoaded ? m_groupsCache : nullptr;
    return getAppInfoList() ? m_groupsCache : nullptr;
}

void HarrowbyConnector::clearGroupsCache() const
{
    if (!m_groupsCache)
        return;
    while (m_groupsCache->length() > 0)
        delete m_groupsCache->removeAt(m_groupsCache->length() - 1);
    delete m_groupsCache;
    m_groupsCache = nullptr;
}

void HarrowbyConnector::clearCache()
{
    ObjectLock hold(this);
    clearGroupsCache();
    delete m_appInfoList;
    m_appInfoList = nullptr;
    m_listsLoaded = false;
}

bool HarrowbyConnector::isGood() const
{
    return getAppInfoList() != nullptr;
}

bool HarrowbyConnector::updateCache(bool force)
{
    ObjectLock hold(this);
    removeAll();
    if (!getAppInfoList())
        return false;
    return force ? registerRunningApps() : isGood();
}

bool HarrowbyConnector::removeAll()
{
    ObjectLock hold(this);
    HBConnectorAppInfoList* list = getAppInfoList();
    if (!list)
        return false;
    bool all = true;
    for (long i = list->length() - 1; i >= 0; --i) {
        HBConnectorAppInfo r;
        if (!list->getItemAt(i, r))
            continue;
        const Harrowby::Specifier s(r.specifier.c_str(), false);
        all = unregisterApplication(s, &r.displayName) && all;
    }
    if (SoVector<SoString>* groups = getGroupsCache()) {
        for (long i = 0; i < groups->length(); ++i) {
            SoString group, version, member;
            if (!ParseGroupEntry(*(*groups)[i], group, version, member)) {
                all = false;
                continue;
            }
            const Harrowby::Specifier m(member.c_str(), false);
            all = removeFromGroup(m, group, version.isEmpty() ? nullptr : &version) && all;
        }
    }
    clearCache();
    return all;
}

bool HarrowbyConnector::registerApplication(const Harrowby::Specifier&, const SoString&, const SoString*, bool, bool)
{
    return false;
}

bool HarrowbyConnector::unregisterApplication(const Harrowby::Specifier&, const SoString*)
{
    return false;
}

bool HarrowbyConnector::unregisterApplication(const HBConnectorAppInfo&)
{
    return false;
}

bool HarrowbyConnector::addToGroup(const Harrowby::Specifier&, const SoString&, const SoString*)
{
    return false;
}

bool HarrowbyConnector::removeFromGroup(const Harrowby::Specifier&, const SoString&, const SoString*)
{
    return false;
}

bool HarrowbyConnector::skipImport(const HBConnectorAppInfo&) const
{
    return false;
}

bool HarrowbyConnector::importFrom(const HarrowbyConnector& other)
{
    ObjectLock hold(this);
    if (!getAppInfoList() || getName() == other.getName())
        return false;
    ObjectLock holdOther(&other);
    HBConnectorAppInfoList* theirs = other.getAppInfoList();
    if (!theirs)
        return false;
    bool all = true;
    for (long i = 0; i < theirs->length(); ++i) {
        HBConnectorAppInfo r;
        if (!theirs->getItemAt(i, r) || skipImport(r))
            continue;
        all = doRegisterApplication(r) && all;
    }
    if (SoVector<SoString>* groups = other.getGroupsCache()) {
        for (long i = 0; i < groups->length(); ++i) {
            SoString group, version, member;
            if (!ParseGroupEntry(*(*groups)[i], group, version, member)) {
                all = false;
                continue;
            }
            const Harrowby::Specifier m(member.c_str(), false);
            all = addToGroup(m, group, version.isEmpty() ? nullptr : &version) && all;
        }
    }
    return all;
}

bool HarrowbyConnector::sameAs(const HarrowbyConnector& other, bool longerFirst) const
{
    ObjectLock hold(this);
    ObjectLock holdOther(&other);
    if (!other.m_listsLoaded || m_appSpecifier != other.m_appSpecifier)
        return false;
    // The key names are the class's own constants: alike in every connector.
    if ((m_appInfoList == nullptr) != (other.m_appInfoList == nullptr) ||
        (m_groupsCache == nullptr) != (other.m_groupsCache == nullptr))
        return false;
    if (!m_appInfoList && longerFirst)
        return false;
    const long groups = m_groupsCache ? m_groupsCache->length() : 0;
    const long otherGroups = other.m_groupsCache ? other.m_groupsCache->length() : 0;
    const long records = m_appInfoList ? m_appInfoList->length() : 0;
    const long otherRecords = other.m_appInfoList ? other.m_appInfoList->length() : 0;
    if (groups != otherGroups || records != otherRecords)
        return false;
    const bool fromOther = longerFirst && otherGroups > groups;
    const SoVector<SoString>* from = fromOther ? other.m_groupsCache : m_groupsCache;
    const SoVector<SoString>* into = fromOther ? m_groupsCache : other.m_groupsCache;
    for (long i = 0; from && i < from->length(); ++i) {
        bool found = false;
        for (long k = 0; into && k < into->length() && !found; ++k)
            found = *(*from)[i] == *(*into)[k];
        if (!found)
            return false;
    }
    const bool recordsFromOther = longerFirst && otherRecords > records;
    const HBConnectorAppInfoList* a = recordsFromOther ? other.m_appInfoList : m_appInfoList;
    const HBConnectorAppInfoList* b = recordsFromOther ? m_appInfoList : other.m_appInfoList;
    for (long i = 0; a && i < a->length(); ++i) {
        HBConnectorAppInfo r;
        if (!a->getItemAt(i, r))
            return false;
        const HBConnectorAppInfo* found = b ? b->find(r.specifier, nullptr) : nullptr;
        if (!found || !(*found == r))
            return false;
    }
    return true;
}

bool HarrowbyConnector::isEqual(const HarrowbyConnector& other) const
{
    return sameAs(other, false);
}

bool HarrowbyConnector::validate(const HarrowbyConnector& other) const
{
    return sameAs(other, true);
}

bool HarrowbyConnector::registerRunningApps()
{
    ObjectLock hold(this);
    bool found = false;
    const SoString locale = HarrowbyUtils::getCurrentLocale();
    for (const char* row : kSuiteApplications) {
        Harrowby::Specifier s(row, false);
        if (s.locale() != locale)
            s.setLocale(locale);
        if (!s.isInstalled() && s.isRunning()) {
            found = true;
            registerApplication(s, SoString("(running)"), nullptr, false, true);
        }
    }
    return found;
}

const HBConnectorAppInfo* HarrowbyConnector::record(const SoString& name) const
{
    if (name.isEmpty())
        return nullptr;
    HBConnectorAppInfoList* list = getAppInfoList();
    return list ? list->find(name, nullptr) : nullptr;
}

SoString HarrowbyConnector::getApplicationPath(const SoString& specifier, const char*) const
{
    ObjectLock hold(this);
    Harrowby::Specifier s(specifier.c_str(), false);
    if (!s.suffix().isEmpty())
        s.setSuffix(SoString());
    const HBConnectorAppInfo* r = record(s);
    return r ? r->path : SoString();
}

bool HarrowbyConnector::getMessageAuthentication(const SoString& name) const
{
    ObjectLock hold(this);
    const HBConnectorAppInfo* r = record(name);
    if (!r)
        return true;
    Harrowby::Specifier own(m_appSpecifier.c_str(), false);
    own.setInstance(SoString());
    own.setSuffix(SoString());
    Harrowby::Specifier asked(name.c_str(), false);
    asked.setInstance(SoString());
    asked.setSuffix(SoString());
    return r->messageAuthentication || (!own.isEmpty() && own == asked);
}

#define KESTO_CONNECTOR_FIELD(Type, Name, Field, Missing)                                                      \
    Type HarrowbyConnector::Name(const SoString& name) const                                                  \
    {                                                                                                          \
        ObjectLock hold(this);                                                                                 \
        const HBConnectorAppInfo* r = record(name);                                                            \
        return r ? r->Field : Missing;                                                                         \
    }
KESTO_CONNECTOR_FIELD(bool, getMessageDigest, messageDigest, true)
KESTO_CONNECTOR_FIELD(bool, isShellTool, isShellTool, false)
KESTO_CONNECTOR_FIELD(SoString, getBundleIdentifier, bundleIdentifier, SoString())
KESTO_CONNECTOR_FIELD(SoString, getExecutableBasename, executableBasename, SoString())
KESTO_CONNECTOR_FIELD(SoString, getExecutableExtension, executableExtension, SoString())
KESTO_CONNECTOR_FIELD(SoString, getDeveloperInstallPath, developerInstallPath, SoString())
KESTO_CONNECTOR_FIELD(SoString, getRedirectTo, redirectTo, SoString())
#undef KESTO_CONNECTOR_FIELD

unsigned long HarrowbyConnector::getProcessID(const SoString& name)
{
    ObjectLock hold(this);
    const HBConnectorAppInfo* r = record(name);
    return r ? static_cast<unsigned long>(r->processID) : 0;
}

SoString HarrowbyConnector::getOMVDictionary(const SoString& name) const
{
    ObjectLock hold(this);
    const HBConnectorAppInfo* r = record(name);
    if (!r)
        return SoString();
    return r->omvDictionary.isEmpty() ? SoString("none") : r->omvDictionary;
}

bool HarrowbyConnector::supportsPINDLE(const SoString& name) const
{
    ObjectLock hold(this);
    if (name.isEmpty() || !getAppInfoList())
        return false;
    Harrowby::Specifier s(name.c_str(), true);
    if (!s.isInstalled())
        return false;
    const HBConnectorAppInfo* r = record(s);
    return r && r->supportsPindle;
}

SoString HarrowbyConnector::getDisplayName(const SoString& name, const SoString& version,
                                           const SoString& locale) const
{
    ObjectLock hold(this);
    if (!getAppInfoList())
        return SoString();
    SoString text(name);
    if (!version.isEmpty())
        text << "-" << version;
    if (!locale.isEmpty())
        text << "-" << locale.lowercase();
    const Harrowby::Specifier s(text.c_str(), true);
    const HBConnectorAppInfo* r = record(s);
    if (!r)
        return SoString();
    return r->displayName.isEmpty() ? NameFromPath(r->path) : r->displayName;
}

int HarrowbyConnector::getNumberOfRegisteredApplications() const
{
    HBConnectorAppInfoList* list = getAppInfoList();
    return list ? static_cast<int>(list->length()) : 0;
}

SoString HarrowbyConnector::getApplicationSpecifier(int index) const
{
    if (index == -1)
        return m_appSpecifier;
    ObjectLock hold(this);
    HBConnectorAppInfoList* list = getAppInfoList();
    HBConnectorAppInfo r;
    return list && list->getItemAt(index, r) ? r.specifier : SoString();
}

bool HarrowbyConnector::setProcessID(const SoString& name, unsigned long pid)
{
    ObjectLock hold(this);
    HBConnectorAppInfoList* list = getAppInfoList();
    return list && list->setProcessID(name, pid);
}

bool HarrowbyConnector::bringToFront(const char* specifier, HarrowbyContext*) const
{
    SoString path;
    {
        ObjectLock hold(this);
        if (!specifier || !getAppInfoList())
            return false;
        const Harrowby::Specifier s(specifier, true);
        const HBConnectorAppInfo* r = record(s);
        if (!r || r->path.isEmpty())
            return false;
        path = r->path;
    }
    return HarrowbyUtils::Launcher::bringToFront(path, HarrowbyUtils::Launcher::kByApplicationPath);
}

bool HarrowbyConnector::launchTarget(const SoString& specifier, const SoString& parameters, bool toFront,
                                     HarrowbyContext*)
{
    ObjectLock hold(this);
    HBConnectorAppInfoList* list = getAppInfoList();
    HBConnectorAppInfo found;
    if (!list || !list->find(specifier, found, nullptr) || found.path.isEmpty())
        return false;
    // A program named DeveloperApp beside the registered one runs instead.
    SoString path = found.path;
    const long slash = FindLast(path, '/');
    SoString developer = Sub(path, 0, slash + 1);
    developer << "DeveloperApp";
    if (slash >= 0 && HarrowbyUtils::fileExists(developer)) {
        const SoString resolved = HarrowbyUtils::resolveAlias(developer);
        if (HarrowbyUtils::fileExists(resolved))
            path = resolved;
    }
    unsigned long pid = 0;
    const bool launched = HarrowbyUtils::Launcher::launch(
        specifier, path, &parameters,
        toFront ? HarrowbyUtils::Launcher::kFront : HarrowbyUtils::Launcher::kBackground, &pid);
    const Harrowby::Specifier s(specifier.c_str(), false);
    if (!s.instance().isEmpty()) {
        if (!list->setProcessID(s, pid)) {
            auto* copy = new HBConnectorAppInfo(found);
            copy->specifier = s;
            copy->processID = pid;
            list->append(copy);
        }
    } else {
        list->setProcessID(specifier, pid);
    }
    return launched;
}

bool HarrowbyConnector::registerApplication(HBConnectorAppInfo&)
{
    return false;
}

bool HarrowbyConnector::doRegisterApplication(HBConnectorAppInfo& r)
{
    if (r.specifier.isEmpty() || r.path.isEmpty())
        return false;
    ObjectLock hold(this);
    HBConnectorAppInfoList* list = getAppInfoList();
    if (!list)
        return false;
    if (const HBConnectorAppInfo* listed = list->find(r.specifier, nullptr)) {
        if (listed->specifier == r.specifier && listed->path == r.path && *listed == r)
            return false;
        // Another path replaces the entry: the old one goes first.
        if (listed->specifier == r.specifier && listed->path != r.path &&
            !unregisterApplication(*listed))
            return false;
    }
    if (r.displayName.isEmpty())
        r.displayName = NameFromPath(r.path);
    if (!registerApplication(r))
        return false;
    if (!list->append(new HBConnectorAppInfo(r)))
        clearCache();
    return true;
}

bool HarrowbyConnector::registerOwnApplication()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return false;
    Harrowby::Specifier own(m_appSpecifier.c_str(), false);
    own.setInstance(SoString());
    own.setSuffix(SoString());
    HBConnectorAppInfo r;
    r.specifier = own;
    r.path.assign(path, n);
    ObjectLock hold(this);
    HBConnectorAppInfoList* list = getAppInfoList();
    if (!list)
        return false;
    HBConnectorAppInfo listed;
    if (list->find(r.specifier, listed, nullptr) && listed.specifier == r.specifier && listed.path == r.path)
        return true;
    return doRegisterApplication(r);
}

// ------------------------------------------------------------- groups

SoString HarrowbyConnector::getGroupSubdomainName(const SoString& entry) const
{
    SoString out(kGroupSubdomainPrefix);
    out << entry.lowercase();
    return out;
}

SoString HarrowbyConnector::findGroupForSpecifier(const Harrowby::Specifier& specifier, SoString* groupVersion)
{
    if (groupVersion && !groupVersion->isEmpty())
        groupVersion->assign("");
    ObjectLock hold(this);
    SoVector<SoString>* groups = getGroupsCache();
    if (!groups)
        return SoString();
    const Harrowby::Specifier completed(specifier.c_str(), true);
    if (completed.isEmpty())
        return SoString();
    SoString v = completed.version();
    if (v.isEmpty())
        v.assign("1.0");
    SoString key(completed.appName());
    key << "-" << v;
    SoString result;
    double best = 0;
    for (long i = groups->length() - 1; i >= 0; --i) {
        SoString group, version, member;
        if (!ParseGroupEntry(*(*groups)[i], group, version, member))
            continue;
        const long dot = FindLast(v, '.');
        if (member.length() >= 3 && EndsWith(member, ".*") && dot >= 0) {
            SoString m = Sub(member, 0, member.length() - 2);
            m << Sub(v, dot, v.length());
            member = m;
        }
        const double number = std::atof(version.c_str());
        if (member == key && number > best) {
            result = group;
            if (groupVersion)
                *groupVersion = version;
            best = number;
        }
    }
    return result;
}

SoString HarrowbyConnector::resolveSpecifier(const SoString& target, const SoString& chosen) const
{
    Harrowby::Specifier s((chosen.isEmpty() ? target : chosen).c_str(), false);
    s.fixUp(false);
    if (s.isInstalled())
        return s;
    SoString v = s.version();
    if (v.length() < 3 || !EndsWith(v, ".*"))
        return SoString();
    SoString wanted("-");
    wanted << Sub(v, 0, v.length() - 2) << ".99";
    if (!s.setVersion(wanted))
        return SoString();
    const SoString nv = s.version();
    const long dot = FindFirst(Sub(nv, 1, nv.length()), '.');
    const SoString major = dot >= 0 ? Sub(nv, 0, dot + 1) : SoString();
    if (major.isEmpty())
        return s;
    const int count = getNumberOfRegisteredApplications();
    for (int i = 0; i < count; ++i) {
        const Harrowby::Specifier other(getApplicationSpecifier(i).c_str(), false);
        const SoString ov = other.version();
        const long odot = FindFirst(ov, '.');
        if (other.appName() == s.appName() && other != s && odot >= 0 && Sub(ov, 0, odot) == major &&
            other.isRunning())
            return other;
    }
    return s;
}

SoString HarrowbyConnector::findPreferredApp(const SoString& own, const SoString& target, const SoString& group)
{
    ObjectLock hold(this);
    SoVector<SoString>* groups = getGroupsCache();
    const Harrowby::Specifier ownSpec(own.c_str(), false);
    const Harrowby::Specifier targetSpec(target.c_str(), false);
    if (!groups || ownSpec.isEmpty() || targetSpec.isEmpty())
        return resolveSpecifier(target, SoString());
    const SoString ownName = ownSpec.appName();
    const double ownVersion = std::atof(ownSpec.version().c_str());
    const SoString targetName = targetSpec.appName();
    SoString firstTarget, blockVersion, blockTarget, ownSeen;
    bool metVersioned = false;
    for (long i = groups->length() - 1; i >= 0; --i) {
        SoString g, version, member;
        const bool parsed = ParseGroupEntry(*(*groups)[i], g, version, member);
        if (!parsed || g != group) {
            if (parsed && g.isEmpty() && !metVersioned)
                break;
            continue;
        }
        if (!version.isEmpty())
            metVersioned = true;
        if (version != blockVersion) {
            blockVersion = version;
            blockTarget.assign("");
            ownSeen.assign("");
        }
        const Harrowby::Specifier m(member.c_str(), false);
        if (m.appName() == ownName && (ownVersion == 0 || std::atof(m.version().c_str()) <= ownVersion)) {
            if (!blockTarget.isEmpty())
                return resolveSpecifier(target, blockTarget);
            ownSeen = m;
        }
        if (m.appName() == targetName) {
            if (!ownSeen.isEmpty())
                return resolveSpecifier(target, m);
            if (blockTarget.isEmpty())
                blockTarget = m;
            if (firstTarget.isEmpty())
                firstTarget = m;
        }
    }
    return resolveSpecifier(target, firstTarget);
}

SoString HarrowbyConnector::findSpecifierInGroup(const SoString& target, const SoString& group,
                                                 const SoString& groupVersion)
{
    ObjectLock hold(this);
    SoVector<SoString>* groups = getGroupsCache();
    if (!groups)
        return resolveSpecifier(target, SoString());
    for (long i = groups->length() - 1; i >= 0; --i) {
        SoString g, version, member;
        if (!ParseGroupEntry(*(*groups)[i], g, version, member) || g != group || version != groupVersion)
            continue;
        const Harrowby::Specifier m(member.c_str(), false);
        if (m.appName() != target)
            continue;
        const bool chosen = (member.length() > 2 && EndsWith(member, ".*")) ||
                            Harrowby::Specifier(member.c_str(), true).isInstalled();
        return resolveSpecifier(target, chosen ? SoString(m) : SoString());
    }
    return resolveSpecifier(target, SoString());
}

// ------------------------------------------------------------- diagnostics

namespace {

// The start of the line after the one at `line` (the end of the text after
// the last line).
const char* NextLine(const char* line)
{
    const char* newline = std::strchr(line, '\n');
    return newline ? newline + 1 : line + std::strlen(line);
}

} // namespace

void HarrowbyConnector::appendApplicationReports(SoString& out, const Harrowby::Specifier& s,
                                                 const SoString& branch) const
{
    SoString own("/");
    own << s;
    const bool self = s == Harrowby::Specifier(Harrowby::getSharedAppName().c_str(), false);
    HarrowbyContext* context = self ? HarrowbyContext::peekCurrentContext() : nullptr;
    SoString contextReport, threadReport;
    if (self) {
        if (context)
            context->appendDiagnostics(contextReport, own);
        if (HarrowbyThread* thread = context ? context->getThread() : nullptr)
            thread->appendDiagnostics(threadReport, own);
    } else {
        const SoString contextBody("context"), threadBody("thread");
        contextReport = Harrowby::Thread::ping(s.c_str(), HarrowbyThread::HB_INFO, 10, &contextBody);
        threadReport = Harrowby::Thread::ping(s.c_str(), HarrowbyThread::HB_INFO, 10, &threadBody);
    }
    // The context's lines but its name, path and status (this report has
    // them); what is no diagnostics line (a failed question) is left out.
    SoString path, label, value;
    bool heading = false;
    for (const char* line = contextReport.c_str(); *line;) {
        const char* next = HarrowbyUtils::parseInfoLine(line, path, label, value, heading);
        if (!next) {
            line = NextLine(line);
            continue;
        }
        if (!path.isEmpty() && path != own && label != "Name" && label != "Path" && label != "Status")
            out << branch << SoString(line, next - line);
        line = next;
    }
    // The thread's report in pieces, each from one diagnostics line to the
    // next, written whole (a failed question's text is one piece).
    const char* text = threadReport.c_str();
    const char* piece = text;
    for (const char* line = text; *line;) {
        const char* next = NextLine(line);
        if (line != piece && HarrowbyUtils::parseInfoLine(line, path, label, value, heading)) {
            out << branch << SoString(piece, line - piece);
            piece = line;
        }
        line = next;
    }
    if (*piece)
        out << branch << piece;
}

void HarrowbyConnector::appendDiagnostics(SoString& out, const SoString& prefix) const
{
    ObjectLock hold(this);
    SoString t(prefix);
    t << "/targets";
    const int n = getNumberOfRegisteredApplications();
    out << t << ";1;Targets;" << n << ";\n";
    out << t << "/connector;0;Connector;" << getName() << ";\n";
    out << t << "/installed;1;Installed;0;\n" << t << "/running;1;Running;0;\n";
    long installed = 0;
    long running = 0;
    auto onOff = [](bool on) { return on ? "ON" : "OFF"; };
    for (int i = 0; i < n; ++i) {
        const Harrowby::Specifier s(getApplicationSpecifier(i).c_str(), false);
        // The application's own status comes from its own thread: asking
        // itself would wait on the thread that is answering.
        HarrowbyThread* own = HarrowbyThread::getMainThread();
        const bool self = own && s == Harrowby::Specifier(m_appSpecifier.c_str(), false);
        const bool isRunning = self || s.isRunning();
        const SoString status = self       ? own->getValueForKey(SoString(HarrowbyThread::HB_STATUS))
                                : isRunning ? s.status()
                                            : SoString();
        SoString node(t);
        node << (isRunning ? "/running/" : "/installed/") << s;
        ++(isRunning ? running : installed);
        out << node << ";1;" << s << ";" << status << ";\n";
        const SoString group = s.group(nullptr);
        if (!group.isEmpty())
            out << node << "/group;0;Group;" << group << ";\n";
        out << node << "/path;0;Path;" << s.getApplicationPath() << ";\n";
        const SoString display = getDisplayName(s.appName(), s.version(), s.locale());
        if (!display.isEmpty())
            out << node << "/displayname;0;Display Name;" << display << ";\n";
        out << node << "/authentication;0;MsgAuthentication;" << onOff(getMessageAuthentication(s)) << ";\n";
        out << node << "/digest;0;MsgDigest;" << onOff(getMessageDigest(s)) << ";\n";
        out << node << "/pindle;0;PINDLE;" << onOff(supportsPINDLE(s)) << ";\n";
        const SoString bundle = getBundleIdentifier(s);
        if (!bundle.isEmpty())
            out << node << "/bundleid;0;BundleID;" << bundle << ";\n";
        out << node << "/status;0;Status;" << (status.isEmpty() ? SoString("(not running)") : status) << ";\n";
        if (!status.isEmpty()) {
            SoString branch(t);
            branch << (isRunning ? "/running" : "/installed");
            appendApplicationReports(out, s, branch);
        }
        const SoString exe = getExecutableBasename(s);
        if (!exe.isEmpty())
            out << node << "/exename;0;ExeName;" << exe << "." << getExecutableExtension(s) << ";\n";
    }
    out << t << "/installed;1;Installed;" << installed << ";\n";
    out << t << "/running;1;Running;" << running << ";\n";
    SoString g(t);
    g << "/groups";
    SoVector<SoString>* groups = getGroupsCache();
    if (!groups || groups->length() == 0) {
        out << g << ";0;Groups;(no groups defined);\n";
        return;
    }
    out << g << ";1;Groups;" << groups->length() << ";\n";
    SoString previous;
    for (long i = 0; i < groups->length(); ++i) {
        const SoString& entry = *(*groups)[i];
        const long last = FindLast(entry, '/');
        SoString label;
        for (long k = 0; k < last; ++k)
            if (entry.c_str()[k] != '/')
                label << entry.c_str()[k];
        const SoString member = Sub(entry, last + 1, entry.length());
        SoString k(g);
        k << "/" << label;
        if (k != previous)
            out << k << ";1;" << label << ";;" << member << ";\n";
        previous = k;
        out << k << "/" << member << ";0;" << member << ";;\n";
    }
}

// ------------------------------------------------------------- configuration text

SoString HarrowbyConnector::configText(const HBConnectorAppInfo& r, bool withPath)
{
    SoString code(kAppSubdomainPrefix);
    code << r.specifier;
    SoString out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n\t<Payload>\n");
    MakeTag(out, kHarrowbyCodeKey, code);
    out << "\t</Payload>\n\n\t<Other corvaneCode=\"";
    AppendEscaped(out, code);
    out << "\">\n";
    MakeTag(out, kGuidKey, r.specifier);
    if (withPath && !r.path.isEmpty())
        MakeTag(out, kLocationKey, r.path);
    const SoString yes("true"), no("false");
    if (!r.windowClassName.isEmpty())
        MakeTag(out, kWinClassNameKey, r.windowClassName);
    if (!r.bundleIdentifier.isEmpty())
        MakeTag(out, kBundleIdentifierKey, r.bundleIdentifier);
    if (!r.displayName.isEmpty())
        MakeTag(out, kDisplayNameKey, r.displayName);
    if (r.version != 1.0) {
        char number[64];
        std::snprintf(number, sizeof number, "%.0f", r.version);
        MakeTag(out, kHarrowbyVersionKey, SoString(number));
    }
    if (r.allowMultipleInstances)
        MakeTag(out, kAllowMultipleInstancesKey, yes);
    if (r.isShellTool)
        MakeTag(out, kIsShellToolKey, yes);
    if (!r.messageAuthentication)
        MakeTag(out, kMessageAuthenticationKey, no);
    if (!r.messageDigest)
        MakeTag(out, kMessageDigestKey, no);
    if (r.supportsPindle)
        MakeTag(out, kSupportsPindleKey, yes);
    if (!r.executableBasename.isEmpty()) {
        MakeTag(out, kExecutableBasenameKey, r.executableBasename);
        if (!r.executableExtension.isEmpty())
            MakeTag(out, kExecutableExtensionKey, r.executableExtension);
    }
    if (!r.omvDictionary.isEmpty() && r.omvDictionary != "none")
        MakeTag(out, kOMVDictionaryKey, r.omvDictionary);
    if (!r.developerInstallPath.isEmpty())
        MakeTag(out, kDeveloperInstallPathKey, r.developerInstallPath);
    if (!r.redirectTo.isEmpty())
        MakeTag(out, kRedirectToKey, r.redirectTo);
    out << "\t</Other>\n</Configuration>\n";
    return out;
}

SoString HarrowbyConnector::getConnectorConfig(const SoString& name) const
{
    ObjectLock hold(this);
    if (name.isEmpty() || !getAppInfoList())
        return SoString();
    if (name != "groups") {
        const HBConnectorAppInfo* r = record(name);
        return r ? configText(*r) : SoString();
    }
    SoVector<SoString>* groups = getGroupsCache();
    if (!groups)
        return SoString();
    SoString out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n\t<Other corvaneCode=\"");
    out << kAppSubdomainPrefix << "groups\">\n";
    auto line = [&out](long i, const SoString& value) {
        char key[32];
        std::snprintf(key, sizeof key, "%s%03ld", kGroupKeyPrefix, i);
        MakeTag(out, key, value);
    };
    if (groups->length() == 0) {
        long i = 0;
        for (const char* member : kDefaultGroupMembers) {
            SoString value(kGroupSubdomainPrefix);
            value << "dunmere/3/" << member;
            line(i++, value);
        }
    } else {
        for (long i = 0; i < groups->length(); ++i)
            line(i, getGroupSubdomainName(*(*groups)[i]));
    }
    out << "\t</Other>\n</Configuration>\n";
    return out;
}

} // namespace QvObjects
