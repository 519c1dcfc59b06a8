// The connector of the file registry: one configuration file per
// application and one of groups, in the user's data folder
// ($XDG_DATA_HOME/KestoPro/Harrowby/) and the system's
// ($XDG_DATA_DIRS/kestopro/harrowby/). Each file is configuration text as
// getConnectorConfig writes it. Only those fixed folders are read, never
// the working directory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "services/messaging/Connector.h"

namespace QvObjects {

// One declared section of a registry file: its name (the corvaneCode) and
// its key/value pairs; `bad` when one of its values could not be read.
struct PCDSubdomain {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
    bool bad = false;
};

class PCDWrapper {
public:
    // Without `master` the wrapper opens nothing and is not usable.
    PCDWrapper(bool master, unsigned domain);

    bool isUsable() const { return m_master; }
    unsigned domain() const { return m_domain; }
    // The registry folders in reading order, the user's first.
    static std::vector<std::string> folders();
    // The folder the user's own records are written to.
    static std::string userFolder();
    // The sections of every registry file, folder by folder, files by name.
    bool listSubdomains(std::vector<PCDSubdomain>& out) const;
    // The latest change of the folders or their files (0 when none exists).
    std::uint64_t lastModTime() const;
    // Changes whenever a registry file comes, goes or changes, also within
    // one tick of the file system's clock.
    std::uint64_t stateStamp() const;
    // Reads one registry file's text; false for a text that is not
    // well-formed configuration text (a document type, entities or markup
    // where a value belongs included).
    static bool readConfigText(const char* text, long length, std::vector<PCDSubdomain>& out);

private:
    bool m_master;
    unsigned m_domain;
};

class PCDIterator {
public:
    virtual ~PCDIterator() = default;
    virtual void onStart(PCDWrapper&) {}
    virtual void onEnd(PCDWrapper&) {}
    virtual bool onStartSubDomain(PCDWrapper&, const SoString&, HBConnectorAppInfo&) { return true; }
    virtual bool onEndSubDomain(PCDWrapper& wrapper, const SoString& subdomain, HBConnectorAppInfo& record);
    virtual bool onKey(PCDWrapper& wrapper, const SoString& subdomain, const SoString& key, const char* value,
                       HBConnectorAppInfo& record);
    virtual bool onError(PCDWrapper&, const char*, const char*) { return false; }
    virtual bool onAppInfo(PCDWrapper& wrapper, HBConnectorAppInfo& record) = 0;
    virtual bool onGroupInfo(PCDWrapper& wrapper, const SoString& key, const SoString& entry) = 0;

    bool run(PCDWrapper& wrapper);
    std::uint64_t modTime = 0;
};

class PCDInitLists : public PCDIterator {
public:
    PCDInitLists(HBConnectorAppInfoList& list, SoVector<SoString>& groups) : m_list(list), m_groups(groups) {}
    void onStart(PCDWrapper& wrapper) override;
    void onEnd(PCDWrapper& wrapper) override;
    bool onStartSubDomain(PCDWrapper& wrapper, const SoString& subdomain, HBConnectorAppInfo& record) override;
    bool onEndSubDomain(PCDWrapper& wrapper, const SoString& subdomain, HBConnectorAppInfo& record) override;
    bool onError(PCDWrapper& wrapper, const char* subdomain, const char* key) override;
    bool onAppInfo(PCDWrapper& wrapper, HBConnectorAppInfo& record) override;
    bool onGroupInfo(PCDWrapper& wrapper, const SoString& key, const SoString& entry) override;

private:
    HBConnectorAppInfoList& m_list;
    SoVector<SoString>& m_groups;
    bool m_failed = false;
};

class PCDConnector : public HarrowbyConnector {
public:
    enum DomainKey : unsigned { kInstaller = 0, kShared = 1 };
    PCDConnector(const SoString& appSpecifier, bool master, DomainKey key);
    ~PCDConnector() override;

    SoString getName() const override;
    bool updateCache(bool force) override;
    unsigned long long getTimestamp() const override;
    bool initLists(HBConnectorAppInfoList& list, SoVector<SoString>& groups) override;
    // Writes the record's configuration file into the user's folder.
    bool registerApplication(HBConnectorAppInfo& record) override;
    using HarrowbyConnector::registerApplication;
    using HarrowbyConnector::unregisterApplication;
    // Nothing to remove: a registration writes its file over the old one.
    bool unregisterApplication(const HBConnectorAppInfo& record) override;
    // An import adds only the applications this registry lacks (and none
    // when it cannot be read).
    bool skipImport(const HBConnectorAppInfo& record) const override;

private:
    PCDWrapper* m_wrapper;
    std::uint64_t m_modTime = 0;
    DomainKey m_key;
    bool m_master;
};

} // namespace QvObjects
