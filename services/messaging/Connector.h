// The library's view of the cooperating applications installed on the
// machine: their records and the application groups. A derived class
// knows where the registry is kept and fills the lists.
#pragma once

#include "services/messaging/ConnectorAppInfo.h"
#include "services/messaging/Harrowby.h"

namespace QvObjects {

class HarrowbyConnector : public SoLockable {
public:
    static constexpr const char* kAppSubdomainPrefix = "/corvane/harrowby/";
    static constexpr const char* kGroupSubdomainPrefix = "/corvane/harrowby/groups/";
    static constexpr const char* kGroupKeyPrefix = "Group";
    static constexpr const char* kGuidKey = "Specifier";
    static constexpr const char* kProductCodeKey = "ProductCode";
    static constexpr const char* kLocationKey = "Path";
    static constexpr const char* kWinClassNameKey = "WindowClassName";
    static constexpr const char* kDisplayNameKey = "DisplayName";
    static constexpr const char* kBundleIdentifierKey = "BundleIdentifier";
    static constexpr const char* kHarrowbyVersionKey = "HarrowbyVersion";
    static constexpr const char* kAllowMultipleInstancesKey = "AllowMultipleInstances";
    static constexpr const char* kIsShellToolKey = "IsShellTool";
    static constexpr const char* kMessageAuthenticationKey = "MessageAuthentication";
    static constexpr const char* kMessageDigestKey = "MessageDigest";
    static constexpr const char* kSupportsPindleKey = "SupportsPINDLE";
    static constexpr const char* kExecutableBasenameKey = "ExecutableBasename";
    static constexpr const char* kExecutableExtensionKey = "ExecutableExtensionMac";
    static constexpr const char* kOMVDictionaryKey = "OMVDictionary";
    static constexpr const char* kDeveloperInstallPathKey = "DeveloperInstallPath";
    static constexpr const char* kRedirectToKey = "RedirectTo";
    static constexpr const char* kHarrowbyCodeKey = "HarrowbyCode";

    explicit HarrowbyConnector(const SoString& appSpecifier);
    ~HarrowbyConnector() override;
    HarrowbyConnector(const HarrowbyConnector&) = delete;
    HarrowbyConnector& operator=(const HarrowbyConnector&) = delete;

    // The process's connector (null before the start-up made one); `set`
    // deletes the one it replaces.
    static HarrowbyConnector* get();
    static void set(HarrowbyConnector* connector);

    // The registered applications, their state and options, and the
    // groups as diagnostics lines under prefix + "/targets".
    virtual void appendDiagnostics(SoString& out, const SoString& prefix) const;
    // A running application's own context and thread reports, under
    // `branch` (this application's from its own context and thread).
    void appendApplicationReports(SoString& out, const Harrowby::Specifier& s, const SoString& branch) const;
    virtual SoString findPreferredApp(const SoString& own, const SoString& target, const SoString& group);
    virtual SoString findGroupForSpecifier(const Harrowby::Specifier& specifier, SoString* groupVersion);
    virtual SoString findSpecifierInGroup(const SoString& target, const SoString& group,
                                          const SoString& groupVersion);
    virtual bool isGood() const;
    virtual bool launchTarget(const SoString& specifier, const SoString& parameters, bool toFront,
                              HarrowbyContext* context);
    virtual int getNumberOfRegisteredApplications() const;
    // The record at `index`; -1 is the application's own.
    virtual SoString getApplicationSpecifier(int index) const;
    virtual SoString getDisplayName(const SoString& name, const SoString& version, const SoString& locale) const;
    // Brings the listed application's running program (at its record's
    // path) to the front (Launcher::bringToFront); false when it is not
    // listed or could not be brought there.
    virtual bool bringToFront(const char* specifier, HarrowbyContext* context) const;
    virtual SoString getApplicationPath(const SoString& specifier, const char* extra) const;
    virtual bool supportsPINDLE(const SoString& name) const;
    virtual bool isShellTool(const SoString& name) const;
    // The application's own entry always authenticates, whatever the
    // registry says.
    virtual bool getMessageAuthentication(const SoString& name) const;
    virtual bool getMessageDigest(const SoString& name) const;
    virtual SoString getBundleIdentifier(const SoString& name) const;
    virtual SoString getExecutableBasename(const SoString& name) const;
    virtual SoString getExecutableExtension(const SoString& name) const;
    virtual SoString getOMVDictionary(const SoString& name) const;
    virtual SoString getDeveloperInstallPath(const SoString& name) const;
    virtual SoString getRedirectTo(const SoString& name) const;
    virtual bool setProcessID(const SoString& name, unsigned long pid);
    virtual unsigned long getProcessID(const SoString& name);
    virtual void clearCache();
    virtual SoString getName() const = 0;
    // The configuration text declaring the record of `name`, or the groups
    // for "groups"; empty when there is nothing to declare.
    virtual SoString getConnectorConfig(const SoString& name) const;
    virtual bool updateCache(bool force);
    virtual unsigned long long getTimestamp() const { return 0; }
    virtual bool initLists(HBConnectorAppInfoList& list, SoVector<SoString>& groups) = 0;
    virtual bool registerApplication(HBConnectorAppInfo& record);
    // Registering by specifier and unregistering store nothing here and
    // answer false; a connector whose registry can be written overrides
    // them, as it does the group changes.
    virtual bool registerApplication(const Harrowby::Specifier& specifier, const SoString& path,
                                     const SoString* displayName, bool, bool);
    virtual bool unregisterApplication(const Harrowby::Specifier& specifier, const SoString* displayName);
    virtual bool unregisterApplication(const HBConnectorAppInfo& record);
    virtual bool addToGroup(const Harrowby::Specifier& member, const SoString& group, const SoString* groupVersion);
    virtual bool removeFromGroup(const Harrowby::Specifier& member, const SoString& group,
                                 const SoString* groupVersion);
    // Whether an import leaves `record` out (false here: import all).
    virtual bool skipImport(const HBConnectorAppInfo& record) const;
    // Registers every record `other` lists that this one does not skip and
    // adds its group entries; false when this has no list, both are of one
    // kind, or a registration, addition or entry failed (the import goes
    // on after a failure).
    virtual bool importFrom(const HarrowbyConnector& other);
    // Whether `other` (its lists loaded) holds the same specifier, keys,
    // group entries and records as this one.
    virtual bool isEqual(const HarrowbyConnector& other) const;
    // As isEqual, checking membership from the longer list into the shorter.
    virtual bool validate(const HarrowbyConnector& other) const;
    // Registers the suite's applications found running but not installed;
    // true when there was one.
    virtual bool registerRunningApps();

    // Registers `record` (its display name taken from the path when it has
    // none) and lists it; false when it is listed with that path already.
    bool doRegisterApplication(HBConnectorAppInfo& record);
    // Writes the running application's own record (its specifier and
    // program path) when the registry lacks it or holds another path.
    bool registerOwnApplication();
    HBConnectorAppInfoList* getAppInfoList() const;
    SoVector<SoString>* getGroupsCache() const;
    SoString getGroupSubdomainName(const SoString& entry) const;
    const SoString& appSpecifier() const { return m_appSpecifier; }

    // The configuration text of one record (what getConnectorConfig gives
    // for a listed one); `withPath` adds the path, which a registry file
    // must carry to be found.
    static SoString configText(const HBConnectorAppInfo& record, bool withPath = false);

protected:
    // Unregisters every record and group entry and drops the caches; true
    // when every call succeeded.
    bool removeAll();

private:
    void clearGroupsCache() const;
    const HBConnectorAppInfo* record(const SoString& name) const;
    // What isEqual and validate share: `longerFirst` runs the membership
    // tests from the longer list into the shorter.
    bool sameAs(const HarrowbyConnector& other, bool longerFirst) const;
    SoString resolveSpecifier(const SoString& target, const SoString& chosen) const;

    mutable SoVector<SoString>* m_groupsCache = nullptr;
    mutable HBConnectorAppInfoList* m_appInfoList = nullptr;
    mutable bool m_listsLoaded = false;
    SoString m_appSpecifier;
};

// Splits group/version/member; false with fewer than two "/".
bool ParseGroupEntry(const SoString& entry, SoString& group, SoString& version, SoString& member);

} // namespace QvObjects
