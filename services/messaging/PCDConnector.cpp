/*
 * Reads applications and groups from XML registry files and writes a single application's file.
 * Control runs from PCDConnector::initLists to PCDIterator::run, which asks the wrapper for the
 * sections of the files and feeds them to callbacks; PCDInitLists turns these into list entries. A
 * damaged file or section loses its own entries and does not stop the walk. updateCache compares
 * the stamp saved by the last walk with a new one to learn whether files have changed.
 * registerApplication leaves the lists alone, so its new file shows up through that comparison.
 */
#include "services/messaging/PCDConnector.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "services/messaging/Specifier.h"

namespace QvObjects {

namespace {

// One MiB, in bytes. ReadFile fails beyond it and readConfigText refuses more, which also keeps
// the length within the int that xmlReadMemory takes.
constexpr long kMaxRegistryFile = 1 << 20;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool StartsWith(const std::string& s, const char* head)
{
    return s.compare(0, std::strlen(head), head) == 0;
}

std::uint64_t ModTime(const struct stat& st)
{
    return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
}

// A folder that cannot be opened gives an empty list, not an error. Hidden names are skipped, as
// is anything without the .xml ending.
std::vector<std::string> RegistryFiles(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return files;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name[0] != '.' && name.compare(name.size() - 4, 4, ".xml") == 0)
            files.push_back(folder + "/" + name);
    }
    closedir(dir);
    // readdir promises no order. Sorting makes the walk repeatable and lets stateStamp return the
    // same value for the same files.
    std::sort(files.begin(), files.end());
    return files;
}

bool ReadFile(const std::string& path, std::string& out)
{
    // O_NOFOLLOW refuses a path whose last part is a symbolic link, and O_CLOEXEC closes the
    // descriptor in programs started by exec.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxRegistryFile;
    out.clear();
    char buffer[8192];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero bytes mean the end of the file and success, a negative count a read error. An
            // empty file therefore succeeds here and is refused by readConfigText.
            ok = n == 0;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
        // Tested again because the file can grow after fstat.
        ok = static_cast<long>(out.size()) <= kMaxRegistryFile;
    }
    close(fd);
    return ok;
}

bool IsElement(const xmlNode* n, const char* name)
{
    return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

std::string Attribute(const xmlNode* n, const char* name, bool* present)
{
    xmlChar* v = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(name));
    *present = v != nullptr;
    std::string out = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return out;
}

// A value is character data only; anything else inside it is a bad value.
bool TextOf(const xmlNode* n, std::string& out)
{
    out.clear();
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE)
            return false;
        if (c->content)
            out += reinterpret_cast<const char*>(c->content);
    }
    return true;
}

// Shell tools and applications get a conventional extension when the
// record names none.
const char* const kAppPrefix = HarrowbyConnector::kAppSubdomainPrefix;

} // namespace

// ------------------------------------------------------------- wrapper

PCDWrapper::PCDWrapper(bool master, unsigned domain) : m_master(master), m_domain(domain >= 5 ? 1 : domain) {}

// Uses XDG_DATA_HOME if it is an absolute path, else .local/share under HOME. When HOME is not
// absolute either, the result is empty; folders then skips it and registerApplication fails.
std::string PCDWrapper::userFolder()
{
    std::string base = Env("XDG_DATA_HOME");
    if (base.empty() || base[0] != '/') {
        const std::string home = Env("HOME");
        if (home.empty() || home[0] != '/')
            return std::string();
        base = home + "/.local/share";
    }
    return base + "/KestoPro/Harrowby";
}

std::vector<std::string> PCDWrapper::folders()
{
    std::vector<std::string> out;
    const std::string user = userFolder();
    if (!user.empty())
        out.push_back(user);
    std::string dirs = Env("XDG_DATA_DIRS");
    if (dirs.empty())
        dirs = "/usr/local/share/:/usr/share/";
    // For /a/:b:/c this adds /a/kestopro/harrowby and /c/kestopro/harrowby and drops b. After the
    // last entry start lies one past the end, which stops the loop.
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string d = dirs.substr(start, end - start);
        // Relative entries would be read from the working directory.
        if (!d.empty() && d[0] == '/') {
            while (d.size() > 1 && d.back() == '/')
                d.pop_back();
            out.push_back(d + "/kestopro/harrowby");
        }
        start = end + 1;
    }
    return out;
}

// A fault inside a section only marks that section bad and reading goes on, while a fault at the
// level of the sections fails the whole text. Sections read before such a fault remain in out, so
// a caller has to discard out on false, as listSubdomains does with its local vector.
bool PCDWrapper::readConfigText(const char* text, long length, std::vector<PCDSubdomain>& out)
{
    if (!text || length <= 0 || length > kMaxRegistryFile)
        return false;
    // No network, no entity substitution, no document type loaded.
    xmlDoc* doc = xmlReadMemory(text, static_cast<int>(length), "registry.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    // A document type can define entities, so a text that declares one is refused even if it is
    // otherwise well formed.
    bool ok = !doc->intSubset && !doc->extSubset;
    const xmlNode* root = xmlDocGetRootElement(doc);
    ok = ok && root && IsElement(root, "Configuration");
    for (const xmlNode* section = ok ? root->children : nullptr; section; section = section->next) {
        if (section->type == XML_ENTITY_REF_NODE) {
            ok = false;
            break;
        }
        if (!IsElement(section, "Other") && !IsElement(section, "Payload"))
            continue;
        PCDSubdomain sub;
        bool present = false;
        sub.name = Attribute(section, "corvaneCode", &present);
        const bool isApp = IsElement(section, "Other");
        for (const xmlNode* data = section->children; data; data = data->next) {
            if (data->type == XML_ENTITY_REF_NODE) {
                sub.bad = true;
                continue;
            }
            if (!IsElement(data, "Data"))
                continue;
            bool hasKey = false;
            const std::string key = Attribute(data, "key", &hasKey);
            std::string value;
            if (!hasKey || key.empty() || !TextOf(data, value))
                sub.bad = true;
            else
                sub.keys.emplace_back(key, value);
        }
        // Only the presence of the attribute counts here, so an empty name passes too; run filters
        // by prefix afterwards.
        if (isApp && present)
            out.push_back(std::move(sub));
    }
    xmlFreeDoc(doc);
    return ok;
}

bool PCDWrapper::listSubdomains(std::vector<PCDSubdomain>& out) const
{
    out.clear();
    if (!m_master)
        return false;
    for (const std::string& folder : folders()) {
        for (const std::string& file : RegistryFiles(folder)) {
            std::string text;
            std::vector<PCDSubdomain> sections;
            if (!ReadFile(file, text) || !readConfigText(text.data(), static_cast<long>(text.size()), sections)) {
                // The file's application is left out; the others stay.
                PCDSubdomain broken;
                // The made-up name starts with the application prefix, since run would otherwise
                // skip the entry and onError would not hear of the file.
                broken.name = std::string(kAppPrefix) + file;
                broken.bad = true;
                out.push_back(std::move(broken));
                continue;
            }
            for (PCDSubdomain& s : sections)
                out.push_back(std::move(s));
        }
    }
    return true;
}

std::uint64_t PCDWrapper::lastModTime() const
{
    std::uint64_t latest = 0;
    for (const std::string& folder : folders()) {
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0)
            continue;
        // The folder's own time counts as well, because deleting a file changes the folder but
        // none of the files left in it.
        latest = std::max(latest, ModTime(st));
        for (const std::string& file : RegistryFiles(folder))
            if (stat(file.c_str(), &st) == 0)
                latest = std::max(latest, ModTime(st));
    }
    return latest;
}

std::uint64_t PCDWrapper::stateStamp() const
{
    // A running hash over path, modification time, inode and size of the files, where lastModTime
    // keeps only the newest time. registerApplication swaps files by rename, which brings in
    // another inode, so the input differs even if size and time happen to be equal. The fixed
    // order of folders and files matters, as the hash depends on it.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    for (const std::string& folder : folders()) {
        for (const std::string& file : RegistryFiles(folder)) {
            struct stat st {};
            if (stat(file.c_str(), &st) != 0)
                continue;
            for (char c : file)
                mix(static_cast<unsigned char>(c));
            mix(ModTime(st));
            mix(static_cast<std::uint64_t>(st.st_ino));
            mix(static_cast<std::uint64_t>(st.st_size));
        }
    }
    return h;
}

// ------------------------------------------------------------- the walk

bool PCDIterator::run(PCDWrapper& wrapper)
{
    // Comes before the usability test, so an unusable wrapper still leaves emptied lists and not
    // old entries.
    onStart(wrapper);
    if (!wrapper.isUsable())
        return false;
    // The stamp is taken before the files are read. A change during the reading then differs from
    // the stored value and updateCache notices it; a stamp taken afterwards would hide that
    // change.
    modTime = wrapper.stateStamp();
    std::vector<PCDSubdomain> subs;
    if (!wrapper.listSubdomains(subs))
        return false;
    for (const PCDSubdomain& sub : subs) {
        if (!StartsWith(sub.name, kAppPrefix))
            continue;
        const SoString name(sub.name.c_str(), static_cast<long>(sub.name.size()));
        HBConnectorAppInfo record;
        onStartSubDomain(wrapper, name, record);
        // Return values of the callbacks are ignored: after onError the keys and onEndSubDomain
        // still follow, so PCDInitLists remembers the failure itself in m_failed.
        if (sub.bad)
            onError(wrapper, sub.name.c_str(), nullptr);
        for (const auto& [key, value] : sub.keys)
            onKey(wrapper, name, SoString(key.c_str(), static_cast<long>(key.size())), value.c_str(), record);
        onEndSubDomain(wrapper, name, record);
    }
    onEnd(wrapper);
    return true;
}

namespace {

bool IsGroupsSubdomain(const SoString& subdomain)
{
    const std::string groups = HarrowbyConnector::kGroupSubdomainPrefix;
    return std::string(subdomain.c_str()) + "/" == groups;
}

} // namespace

namespace {

// The hosts of the maker's web applications end with this.
constexpr const char* kMakersWebDomain = ".corvane.com";

// An https address whose host ends with the maker's domain and is longer.
bool IsMakersWebAddress(const char* text)
{
    if (std::strncmp(text, "https://", 8) != 0)
        return false;
    const char* host = text + 8;
    const char* slash = std::strchr(host, '/');
    const std::size_t length = slash ? static_cast<std::size_t>(slash - host) : std::strlen(host);
    const std::size_t suffix = std::strlen(kMakersWebDomain);
    return length > suffix && std::strncmp(host + length - suffix, kMakersWebDomain, suffix) == 0;
}

} // namespace

// Copies one value into the matching field of the record and passes over unknown keys. Keys arrive
// in file order, so the last of several repeated ones wins, as does the later of GUID and product
// code, which both fill specifier. A flag is set only by the exact text true; True or 1 count as
// false.
bool PCDIterator::onKey(PCDWrapper& wrapper, const SoString& subdomain, const SoString& key, const char* value,
                        HBConnectorAppInfo& r)
{
    using C = HarrowbyConnector;
    if (IsGroupsSubdomain(subdomain)) {
        if (!StartsWith(key.c_str(), C::kGroupKeyPrefix))
            return true;
        const long prefix = static_cast<long>(std::strlen(C::kGroupSubdomainPrefix));
        const SoString v(value ? value : "");
        if (v.length() > prefix)
            return onGroupInfo(wrapper, key, SoString(v.c_str() + prefix).lowercase());
        return true;
    }
    const SoString text(value ? value : "");
    const bool flag = text == "true";
    if (key == C::kGuidKey || key == C::kProductCodeKey)
        r.specifier = text.lowercase();
    else if (key == C::kLocationKey)
        r.path = text;
    else if (key == C::kWinClassNameKey)
        r.windowClassName = text;
    else if (key == C::kBundleIdentifierKey)
        r.bundleIdentifier = text;
    else if (key == C::kDisplayNameKey)
        r.displayName = text;
    else if (key == C::kHarrowbyVersionKey)
        r.version = std::atof(text.c_str());
    else if (key == C::kAllowMultipleInstancesKey)
        r.allowMultipleInstances = flag;
    else if (key == C::kIsShellToolKey)
        r.isShellTool = flag;
    else if (key == C::kMessageAuthenticationKey)
        r.messageAuthentication = flag;
    else if (key == C::kMessageDigestKey)
        r.messageDigest = flag;
    else if (key == C::kSupportsPindleKey)
        r.supportsPindle = flag;
    else if (key == C::kExecutableBasenameKey) {
        // The address is used only while path is empty, and the location key assigns without a
        // test, so a non-empty location wins whichever of the two comes first.
        r.executableBasename = text;
        // A web application is found at its address, on the maker's hosts.
        if (r.path.isEmpty() && IsMakersWebAddress(text.c_str()))
            r.path = text;
    }
    else if (key == C::kExecutableExtensionKey)
        r.executableExtension = text;
    else if (key == C::kOMVDictionaryKey)
        r.omvDictionary = text;
    else if (key == C::kDeveloperInstallPathKey)
        r.developerInstallPath = text;
    else if (key == C::kRedirectToKey)
        r.redirectTo = text;
    return true;
}

bool PCDIterator::onEndSubDomain(PCDWrapper& wrapper, const SoString& subdomain, HBConnectorAppInfo& r)
{
    const long prefix = static_cast<long>(std::strlen(kAppPrefix));
    SoString withSlash(subdomain);
    withSlash << "/";
    if (std::strncmp(withSlash.c_str(), HarrowbyConnector::kGroupSubdomainPrefix,
                     std::strlen(HarrowbyConnector::kGroupSubdomainPrefix)) == 0)
        return true;
    // Without a specifier key the rest of the section name serves, if it has at least two
    // characters. With a prefix of 10 characters, a name of 12 supplies a specifier; a name of 11
    // does not, and its record is dropped.
    if (r.specifier.isEmpty() && subdomain.length() > prefix + 1)
        r.specifier.assign(subdomain.c_str() + prefix);
    return r.specifier.isEmpty() ? true : onAppInfo(wrapper, r);
}

void PCDInitLists::onStart(PCDWrapper&)
{
    m_list.clear();
    while (m_groups.length() > 0)
        delete m_groups.removeAt(m_groups.length() - 1);
}

void PCDInitLists::onEnd(PCDWrapper&)
{
    // Runs after the last section, so redirects are resolved against the complete list and not
    // just the files read so far.
    m_list.resolveRedirectTo();
}

bool PCDInitLists::onStartSubDomain(PCDWrapper&, const SoString&, HBConnectorAppInfo&)
{
    m_failed = false;
    return true;
}

// Only the application whose value failed is left out.
bool PCDInitLists::onError(PCDWrapper&, const char*, const char*)
{
    m_failed = true;
    return false;
}

bool PCDInitLists::onEndSubDomain(PCDWrapper& wrapper, const SoString& subdomain, HBConnectorAppInfo& record)
{
    if (m_failed)
        return false;
    return PCDIterator::onEndSubDomain(wrapper, subdomain, record);
}

bool PCDInitLists::onAppInfo(PCDWrapper&, HBConnectorAppInfo& record)
{
    if (record.specifier.isEmpty())
        return true;
    if (record.windowClassName.isEmpty())
        record.windowClassName = Harrowby::Specifier(record.specifier.c_str(), false).appName();
    // A record with neither path nor redirect is left out. The list gets a heap copy because the
    // record is a local variable of run and ends with its section.
    if (!record.path.isEmpty() || !record.redirectTo.isEmpty())
        m_list.append(new HBConnectorAppInfo(record));
    return true;
}

bool PCDInitLists::onGroupInfo(PCDWrapper&, const SoString&, const SoString& entry)
{
    m_groups.append(new SoString(entry));
    return true;
}

// ------------------------------------------------------------- connector

PCDConnector::PCDConnector(const SoString& appSpecifier, bool master, DomainKey key)
    : HarrowbyConnector(appSpecifier), m_wrapper(new PCDWrapper(master, key)), m_key(key), m_master(master)
{
}

PCDConnector::~PCDConnector()
{
    clearCache();
    delete m_wrapper;
}

SoString PCDConnector::getName() const
{
    if (m_master && m_key == kShared)
        return SoString("PCD");
    SoString name("PCD");
    name << (m_master ? "-master" : "-cache");
    // Indexed by m_key: a master of the installer domain is named PCD-master-installer, a cache of
    // the shared one PCD-cache-shared. The shared master has already returned as plain PCD.
    static const char* const suffixes[] = {"-installer", "-shared", "-updater", "-licensing", "-components"};
    if (m_key < 5)
        name << suffixes[m_key];
    return name;
}

bool PCDConnector::initLists(HBConnectorAppInfoList& list, SoVector<SoString>& groups)
{
    list.clear();
    PCDInitLists walk(list, groups);
    // An unusable wrapper ends the walk before a stamp is taken, and m_modTime then becomes 0.
    const bool ok = walk.run(*m_wrapper);
    m_modTime = walk.modTime;
    return ok;
}

unsigned long long PCDConnector::getTimestamp() const
{
    return m_wrapper->lastModTime();
}

bool PCDConnector::updateCache(bool force)
{
    ObjectLock hold(this);
    const std::uint64_t now = m_wrapper->stateStamp();
    const bool changed = now != m_modTime;
    if (!changed && !force)
        return false;
    m_modTime = now;
    clearCache();
    // Without force the cache is only emptied and true reports the change. With force the base
    // class's update runs too and its result is returned.
    return force ? HarrowbyConnector::updateCache(true) : true;
}

bool PCDConnector::unregisterApplication(const HBConnectorAppInfo&)
{
    return true;
}

bool PCDConnector::skipImport(const HBConnectorAppInfo& record) const
{
    HBConnectorAppInfoList* list = getAppInfoList();
    return !list || list->find(record.specifier, nullptr) != nullptr;
}

bool PCDConnector::registerApplication(HBConnectorAppInfo& record)
{
    // The file is named after the specifier: only its own characters, so
    // no name can reach outside the folder.
    const std::string spec = record.specifier.c_str();
    // A leading dot is refused because RegistryFiles skips hidden names and the file would not be
    // read back. Upper case is refused as well, while onKey stores specifiers in lower case.
    if (spec.empty() || spec.size() > 255 || spec[0] == '.' ||
        spec.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._-") != std::string::npos)
        return false;
    const std::string folder = PCDWrapper::userFolder();
    if (folder.empty())
        return false;
    std::string made;
    // Creates the parents in turn: for /a/b it tries / and /a here, and /a/b after the loop.
    // Results are ignored because mkdir also fails for a folder that exists; a folder that is
    // really missing makes mkstemp fail.
    for (size_t at = 1; at != std::string::npos; at = folder.find('/', at + 1)) {
        made = folder.substr(0, at == std::string::npos ? folder.size() : at);
        mkdir(made.c_str(), 0700);
        if (at >= folder.size())
            break;
    }
    mkdir(folder.c_str(), 0700);
    const SoString text = configText(record, true);
    // The temporary file lies in the target folder, so rename stays within one file system and
    // replaces the old file in one step: a reader gets the old text or the new, not a part. Its
    // leading dot keeps it out of RegistryFiles until then.
    std::string temp = folder + "/." + spec + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    // A short write counts as failure. fsync asks for the data to reach the disk before rename
    // gives it the final name.
    const bool written = write(fd, text.c_str(), static_cast<size_t>(text.length())) == text.length() && fsync(fd) == 0;
    close(fd);
    if (!written || rename(temp.c_str(), (folder + "/" + spec + ".xml").c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace QvObjects
