// The document side of publish profiles: an ordered list of named profiles,
// one of them current, each a map from full keys ("Section::Key") to text
// values. The store attaches no meaning to the values; the publish settings
// sections do. Every drawing document is a store.
#pragma once

#include "mivrel/String.h"

#include <map>
#include <memory>
#include <vector>

class CArchive;
class CObject;
class GlobalRSLPathInfo;
class KestoCMapStringToOb;
class LibraryPathInfo;

// One profile: its settings by full key, the objects stored under full keys
// (legacy sound settings of older documents), its script 3 library path and
// the runtime shared libraries it imported (all owned).
class CExportProfile {
public:
    CExportProfile() = default;
    virtual ~CExportProfile();
    CExportProfile(const CExportProfile&) = delete;
    CExportProfile& operator=(const CExportProfile&) = delete;

    std::map<CString, CString> settings;
    std::map<CString, CObject*> objects;
    LibraryPathInfo* libraryPath = nullptr;
    GlobalRSLPathInfo* importedRSLs = nullptr;
};

class CPublishProfiles {
public:
    CPublishProfiles() = default;
    virtual ~CPublishProfiles() = default;

    int GetCount() const { return static_cast<int>(profiles.size()); }

    std::vector<std::unique_ptr<CExportProfile>> profiles;
    // Meaningful only while the list is not empty.
    int current = 0;
};

class CPublishProfilesDocument {
public:
    CPublishProfilesDocument();
    virtual ~CPublishProfilesDocument();
    CPublishProfilesDocument(const CPublishProfilesDocument&) = delete;
    CPublishProfilesDocument& operator=(const CPublishProfilesDocument&) = delete;

    // With exactly one profile, current at 0: deletes all profiles.
    virtual void ClearDefaultPublishProfile();
    // Appends an empty profile and makes it current; the name is set
    // afterwards through "PublishProfileProperties::name".
    virtual int AddProfile(const CString& name);
    // Appends a copy of the current profile (its lists deep-copied, its
    // objects as new empty sound settings), makes it current and names it;
    // on an empty store the new profile is empty.
    virtual int DupeProfile(const CString& name);
    virtual int DeleteProfile(const CString& name);
    // Deletes every profile; the current index keeps its value.
    virtual void DeleteAllProfiles();
    virtual void SetCurrentProfile(const CString& name);
    virtual void SetCurrentProfileName(const CString& name);
    virtual void GetCurrentProfileName(CString& out) const;
    virtual void GetProfileNames(std::vector<CString>& out) const;
    virtual int GetProfileIndex(const CString& name) const;
    virtual int GetTotalProfiles() const;

    // The current profile's values; without a profile nothing is found and
    // the writers store nothing (and still answer true).
    virtual int GetPublishProfileInt(const char16_t* section, const char16_t* key, int def,
                                     signed char* found = nullptr) const;
    virtual bool WritePublishProfileInt(const char16_t* section, const char16_t* key, int value);
    virtual CString GetPublishProfileString(const char16_t* section, const char16_t* key, const char16_t* def,
                                            signed char* found = nullptr) const;
    virtual bool WritePublishProfileString(const char16_t* section, const char16_t* key, const CString& value);
    virtual CObject* GetPublishProfileOb(const char16_t* section, const char16_t* key,
                                         signed char* found = nullptr) const;
    // Takes ownership of a non-null object.
    virtual bool WritePublishProfileOb(const char16_t* section, const char16_t* key, CObject* object);
    // The current profile's script 3 library path (null without a profile
    // or a list); the store keeps owning it.
    virtual LibraryPathInfo* GetPublishProfileLibraryPathInfo() const;
    // Makes the list the current profile's (taking ownership) without
    // freeing the one it replaces: the caller frees that first.
    virtual void SetPublishProfileLibraryPathInfo(LibraryPathInfo* list);
    virtual GlobalRSLPathInfo* GetPublishProfileImportedRSLs() const;
    virtual void SetPublishProfileImportedRSL(GlobalRSLPathInfo* list);

    // Stores the value under the full key in every profile, or in one.
    void SetAllExportSettings(const CString& fullKey, const CString& value);
    void SetExportSettings(int index, const CString& fullKey, const CString& value);
    bool LookupExportSettings(int index, const CString& fullKey, CString& out) const;
    CExportProfile* GetExportProfile(int index) const;
    int GetCount() const { return m_profiles->GetCount(); }
    int GetCurrentIndex() const { return m_profiles->current; }
    // Makes the profile at `index` current; an index outside the list
    // changes nothing.
    void SetCurrentIndex(int index);

    // The export-settings records of the binary document. A profile's
    // settings: the entry count (the archive's count form), then each key
    // and value (MBCString when `multibyte`, else UTF-16); loading adds to
    // the profile at `index` (made when missing, at most one past the end).
    // All: an int32 profile count, then each profile's settings; loading
    // refuses a count above the bytes the archive's file holds. The object
    // forms store the profile's objects: the count, then each key and the
    // object (archive object form); a loaded object replaces one of the same
    // key and belongs to the profile.
    void SerializeExportSettings(CArchive& ar, int index, bool multibyte);
    void SerializeAllExportSettings(CArchive& ar, bool multibyte);
    void SerializeExportSettingsOb(CArchive& ar, int index, bool multibyte);
    void SerializeAllExportSettingsOb(CArchive& ar, bool multibyte);

    // Before a binary document is written: for a version that keeps them,
    // each profile's library path as the texts "Vector::AS3 Library Paths"
    // (merged entries) and "Vector::AS3 External Library Paths"; for an
    // older one, those two and "Vector::AS3 Config Const" removed.
    void AddAS3ExportSettings();
    void RemoveAS3ExportSettings();
    // New copies of the current profile's objects, as sound settings under
    // the same keys; the caller owns them.
    void GetQTSndSettings(KestoCMapStringToOb& out) const;

    // True when the profile carries "PublishProfileProperties::name" equal
    // to `name`, or carries none and `name` is the default name (the name
    // it is listed under).
    static bool ProfileHasName(const CExportProfile* profile, const CString& name);
    // The localised default name of a nameless profile ("Default").
    static CString DefaultProfileName();
    // The full key of a section and key.
    static CString FullKey(const char16_t* section, const char16_t* key);

private:
    void SerializeEveryProfile(CArchive& ar, bool multibyte,
                               void (CPublishProfilesDocument::*one)(CArchive&, int, bool));
    CExportProfile* Current() const;

    std::unique_ptr<CPublishProfiles> m_profiles;
};
