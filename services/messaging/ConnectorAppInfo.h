// One cooperating application of the registry (where it is installed, how
// it is launched, which message options it wants) and the locked list of
// them that the connector owns.
#pragma once

#include <cstdint>

#include "services/messaging/Runtime.h"

namespace QvObjects {

class HBConnectorAppInfo {
public:
    static constexpr const char* kExecutableExtensionValue = "app";

    HBConnectorAppInfo();
    HBConnectorAppInfo(const HBConnectorAppInfo& other) = default;
    HBConnectorAppInfo& operator=(const HBConnectorAppInfo& other) = default;
    void assign(const HBConnectorAppInfo& other) { *this = other; }
    // Every field but processID.
    bool operator==(const HBConnectorAppInfo& other) const;

    SoString specifier;
    SoString path;
    SoString windowClassName;
    SoString bundleIdentifier;
    SoString displayName;
    double version;
    bool allowMultipleInstances = false;
    bool isShellTool = false;
    bool supportsPindle = false;
    bool messageAuthentication = true;
    bool messageDigest = true;
    SoString executableBasename;
    SoString executableExtension;
    SoString omvDictionary;
    SoString developerInstallPath;
    SoString redirectTo;
    std::uint64_t processID = 0;
};

// Owns its records; no two of them are equal.
class HBConnectorAppInfoList : public SoLockable {
public:
    HBConnectorAppInfoList() = default;
    ~HBConnectorAppInfoList() override;
    HBConnectorAppInfoList(const HBConnectorAppInfoList&) = delete;
    HBConnectorAppInfoList& operator=(const HBConnectorAppInfoList&) = delete;

    // Takes `record` in both cases; false (and the record deleted) for a
    // record equal to a listed one.
    bool append(HBConnectorAppInfo* record);
    bool isInList(const HBConnectorAppInfo& record) const;
    // By exact specifier, then by the name read as a specifier without
    // its instance.
    HBConnectorAppInfo* find(const SoString& name, long* index) const;
    bool find(const SoString& name, HBConnectorAppInfo& out, long* index) const;
    bool getItemAt(long index, HBConnectorAppInfo& out) const;
    void clear();
    // Each redirecting record takes the path at the far end of its chain;
    // true when some record redirects.
    bool resolveRedirectTo();
    bool setProcessID(const SoString& name, unsigned long pid);
    long length() const { return m_records.length(); }

private:
    SoString chain(const HBConnectorAppInfo& record, int depth) const;
    SoVector<HBConnectorAppInfo> m_records;
};

} // namespace QvObjects
