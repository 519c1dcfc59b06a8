/*
 * Keeps a document's publish profiles as an ordered list with a current index, each profile owning
 * its text settings, stored objects and two linked lists. Settings are keyed by one joined string,
 * and even a profile's name is such a setting, so finding a profile by name means scanning the
 * list. Calls that take a section and key work on the current profile and fall back to a default,
 * or store nothing, when there is none. The serializers at the end go by index instead: they write
 * a count and then key and value pairs, and create profiles as needed while reading.
 */
#include "AppFramework/PublishProfiles.h"

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ObjectStore/MediaSound.h"
#include "Utility/KestoMaps.h"
#include "Utility/Localizer.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "mivrel/Object.h"

#include <cstdlib>
#include <string>
#include <unordered_set>

namespace {

const char16_t kProfileSection[] = u"PublishProfileProperties";
const char16_t kNameKey[] = u"name";

}  // namespace

// The profile is the sole owner of its objects and both lists, so two profiles must never share
// one of these pointers; DupeProfile makes new ones for that reason.
CExportProfile::~CExportProfile()
{
    for (auto& entry : objects)
        delete entry.second;
    LibraryPathInfo::DeleteLinkedList(libraryPath);
    GlobalRSLPathInfo::DeleteLinkedList(importedRSLs);
}

CPublishProfilesDocument::CPublishProfilesDocument() : m_profiles(std::make_unique<CPublishProfiles>())
{
}

CPublishProfilesDocument::~CPublishProfilesDocument() = default;

// Joins the parts into the key used in the settings and objects maps: "Vector" and "AS3 Library
// Paths" give "Vector::AS3 Library Paths". A null part counts as empty, but the "::" is still
// there.
CString CPublishProfilesDocument::FullKey(const char16_t* section, const char16_t* key)
{
    CString full(section ? section : u"");
    full += u"::";
    full += key ? key : u"";
    return full;
}

CString CPublishProfilesDocument::DefaultProfileName()
{
    return CString(LoadLocalizedText("$$$/IDS_PROFILE_DFLT_NAME=Default").c_str());
}

bool CPublishProfilesDocument::ProfileHasName(const CExportProfile* profile, const CString& name)
{
    if (!profile)
        return false;
    // A profile without a name goes by the default name, as it is listed.
    auto it = profile->settings.find(FullKey(kProfileSection, kNameKey));
    return it != profile->settings.end() ? it->second == name : name == DefaultProfileName();
}

// The index is checked on each call because it can be stale: DeleteAllProfiles leaves it as it
// was, and deleting the last profile by name sets it to -1. Callers must expect null.
CExportProfile* CPublishProfilesDocument::Current() const
{
    const int count = m_profiles->GetCount();
    if (count == 0 || m_profiles->current < 0 || m_profiles->current >= count)
        return nullptr;
    return m_profiles->profiles[static_cast<std::size_t>(m_profiles->current)].get();
}

// Judges by position alone: a single profile that is current is removed, whatever its name or
// settings; with two or more nothing happens.
void CPublishProfilesDocument::ClearDefaultPublishProfile()
{
    if (m_profiles->GetCount() == 1 && m_profiles->current == 0)
        DeleteAllProfiles();
}

// The argument is not used. The new profile becomes current without a name and goes by the default
// name until SetCurrentProfileName gives it one.
int CPublishProfilesDocument::AddProfile(const CString&)
{
    m_profiles->profiles.push_back(std::make_unique<CExportProfile>());
    m_profiles->current = m_profiles->GetCount() - 1;
    return m_profiles->current;
}

// Appends a deep copy of the current profile and makes it current. Without a current profile the
// new one holds nothing but its name. The name is not checked against the others.
int CPublishProfilesDocument::DupeProfile(const CString& name)
{
    const CExportProfile* source = Current();
    auto copy = std::make_unique<CExportProfile>();
    if (source) {
        copy->settings = source->settings;
        copy->libraryPath = LibraryPathInfo::CopyLinkedList(source->libraryPath);
        copy->importedRSLs = GlobalRSLPathInfo::CopyLinkedList(source->importedRSLs);
        // Stored objects are legacy sound settings, whose copies carry no data.
        for (const auto& entry : source->objects)
            copy->objects[entry.first] = new CQTAudioSettings();
    }
    m_profiles->profiles.push_back(std::move(copy));
    m_profiles->current = m_profiles->GetCount() - 1;
    // Must come after `current` has moved to the copy; before that it would rename the source.
    SetCurrentProfileName(name);
    return m_profiles->current;
}

// Deletes the first profile that goes by the name and returns the current index; an unknown name
// changes nothing.
int CPublishProfilesDocument::DeleteProfile(const CString& name)
{
    auto& list = m_profiles->profiles;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (ProfileHasName(it->get(), name)) {
            list.erase(it);
            // Keeps the index within the shorter list: with 3 profiles and current 2, one deletion
            // leaves 2 profiles and current 1. Deleting the only profile gives -1, which Current()
            // turns into null.
            if (m_profiles->current > m_profiles->GetCount() - 1)
                m_profiles->current = m_profiles->GetCount() - 1;
            break;
        }
    }
    return m_profiles->current;
}

void CPublishProfilesDocument::DeleteAllProfiles()
{
    // `current` is not reset; Current() gives null while the list is empty, and AddProfile sets
    // the index anew.
    m_profiles->profiles.clear();
}

void CPublishProfilesDocument::SetCurrentProfile(const CString& name)
{
    // A name that is not found gives -1 and leaves the current profile as it was.
    const int index = GetProfileIndex(name);
    if (index >= 0)
        m_profiles->current = index;
}

void CPublishProfilesDocument::SetCurrentIndex(int index)
{
    if (index >= 0 && index < m_profiles->GetCount())
        m_profiles->current = index;
}

void CPublishProfilesDocument::SetCurrentProfileName(const CString& name)
{
    if (CExportProfile* profile = Current())
        profile->settings[FullKey(kProfileSection, kNameKey)] = name;
}

void CPublishProfilesDocument::GetCurrentProfileName(CString& out) const
{
    const CExportProfile* profile = Current();
    if (profile) {
        auto it = profile->settings.find(FullKey(kProfileSection, kNameKey));
        if (it != profile->settings.end()) {
            out = it->second;
            return;
        }
    }
    out = DefaultProfileName();
}

// Appends to `out` without clearing it, in list order, so with an empty vector passed in,
// positions match profile indexes.
void CPublishProfilesDocument::GetProfileNames(std::vector<CString>& out) const
{
    const CString key = FullKey(kProfileSection, kNameKey);
    for (const auto& profile : m_profiles->profiles) {
        auto it = profile->settings.find(key);
        out.push_back(it != profile->settings.end() ? it->second : DefaultProfileName());
    }
}

// The first match wins when several profiles go by the same name; -1 means none does.
int CPublishProfilesDocument::GetProfileIndex(const CString& name) const
{
    for (int i = 0; i < m_profiles->GetCount(); ++i)
        if (ProfileHasName(m_profiles->profiles[static_cast<std::size_t>(i)].get(), name))
            return i;
    return -1;
}

int CPublishProfilesDocument::GetTotalProfiles() const
{
    return m_profiles->GetCount();
}

int CPublishProfilesDocument::GetPublishProfileInt(const char16_t* section, const char16_t* key, int def,
                                                   signed char* found) const
{
    if (found)
        *found = 0;
    const CExportProfile* profile = Current();
    if (!profile)
        return def;
    auto it = profile->settings.find(FullKey(section, key));
    if (it == profile->settings.end())
        return def;
    // `found` tells that the key exists, not that its text is a number: "abc" sets it to 1 and
    // still returns `def`, while "12px" returns 12.
    if (found)
        *found = 1;
    // Leading blanks, a sign and decimal digits; text that holds no number
    // leaves the default.
    const std::string text = it->second.ToUtf8();
    const char* begin = text.c_str();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin)
        return def;
    return static_cast<int>(value);
}

bool CPublishProfilesDocument::WritePublishProfileInt(const char16_t* section, const char16_t* key, int value)
{
    // Numbers are kept as decimal text, 42 as "42", which is what GetPublishProfileInt parses
    // back.
    if (CExportProfile* profile = Current())
        profile->settings[FullKey(section, key)] = CString(std::to_string(value).c_str());
    return true;
}

CString CPublishProfilesDocument::GetPublishProfileString(const char16_t* section, const char16_t* key,
                                                          const char16_t* def, signed char* found) const
{
    if (found)
        *found = 0;
    CString result(def ? def : u"");
    if (const CExportProfile* profile = Current()) {
        auto it = profile->settings.find(FullKey(section, key));
        if (it != profile->settings.end()) {
            result = it->second;
            if (found)
                *found = 1;
        }
    }
    return result;
}

bool CPublishProfilesDocument::WritePublishProfileString(const char16_t* section, const char16_t* key,
                                                         const CString& value)
{
    if (CExportProfile* profile = Current())
        profile->settings[FullKey(section, key)] = value;
    return true;
}

// The object returned still belongs to the profile; the caller must not delete it, and it dies
// with the profile or when WritePublishProfileOb replaces it.
CObject* CPublishProfilesDocument::GetPublishProfileOb(const char16_t* section, const char16_t* key,
                                                       signed char* found) const
{
    if (found)
        *found = 0;
    const CExportProfile* profile = Current();
    if (!profile)
        return nullptr;
    auto it = profile->objects.find(FullKey(section, key));
    if (it == profile->objects.end())
        return nullptr;
    if (found)
        *found = 1;
    return it->second;
}

bool CPublishProfilesDocument::WritePublishProfileOb(const char16_t* section, const char16_t* key, CObject* object)
{
    CExportProfile* profile = Current();
    if (!profile || !object)
        return true;
    // A reference into the map: a new key starts with a null slot, whose deletion does nothing.
    // Writing back the pointer already stored must not delete it, hence the comparison.
    CObject*& slot = profile->objects[FullKey(section, key)];
    if (slot != object)
        delete slot;
    slot = object;
    return true;
}

// The list stays owned by the profile, whose destructor frees it.
LibraryPathInfo* CPublishProfilesDocument::GetPublishProfileLibraryPathInfo() const
{
    const CExportProfile* profile = Current();
    return profile ? profile->libraryPath : nullptr;
}

void CPublishProfilesDocument::SetPublishProfileLibraryPathInfo(LibraryPathInfo* list)
{
    // The current profile takes the list over and frees it in its destructor, so the caller must
    // not free it afterwards or give it to a second profile.
    if (CExportProfile* profile = Current())
        profile->libraryPath = list;
}

GlobalRSLPathInfo* CPublishProfilesDocument::GetPublishProfileImportedRSLs() const
{
    const CExportProfile* profile = Current();
    return profile ? profile->importedRSLs : nullptr;
}

void CPublishProfilesDocument::SetPublishProfileImportedRSL(GlobalRSLPathInfo* list)
{
    if (CExportProfile* profile = Current())
        profile->importedRSLs = list;
}

// Flattens each profile's library path list into two text settings, one for merged and one for
// external paths. Profiles without a list are skipped and keep whatever those settings held.
void CPublishProfilesDocument::AddAS3ExportSettings()
{
    for (auto& profile : m_profiles->profiles) {
        if (!profile->libraryPath)
            continue;
        CString merged, external;
        LibraryPathInfo::GetPathStringsFromList(profile->libraryPath, merged, external);
        profile->settings[CString(u"Vector::AS3 Library Paths")] = merged;
        profile->settings[CString(u"Vector::AS3 External Library Paths")] = external;
    }
}

// Takes the two settings written by AddAS3ExportSettings out of every profile, along with the
// config constants, which that method does not write. Erasing a key that is absent does nothing.
void CPublishProfilesDocument::RemoveAS3ExportSettings()
{
    for (auto& profile : m_profiles->profiles)
        for (const char16_t* key : {u"Vector::AS3 Library Paths", u"Vector::AS3 External Library Paths",
                                    u"Vector::AS3 Config Const"})
            profile->settings.erase(CString(key));
}

void CPublishProfilesDocument::GetQTSndSettings(KestoCMapStringToOb& out) const
{
    // `out` gets a new settings object for each key instead of the stored pointer, so the map and
    // the profile never own the same object.
    if (const CExportProfile* profile = Current())
        for (const auto& entry : profile->objects)
            out.SetAt(entry.first, new CQTAudioSettings());
}

// `fullKey` is the joined form that FullKey produces; it is used as given, and the setting is
// created in profiles that lack it.
void CPublishProfilesDocument::SetAllExportSettings(const CString& fullKey, const CString& value)
{
    for (auto& profile : m_profiles->profiles)
        profile->settings[fullKey] = value;
}

void CPublishProfilesDocument::SetExportSettings(int index, const CString& fullKey, const CString& value)
{
    if (CExportProfile* profile = GetExportProfile(index))
        profile->settings[fullKey] = value;
}

// `out` is written only on success, so a caller can preset it with a fallback.
bool CPublishProfilesDocument::LookupExportSettings(int index, const CString& fullKey, CString& out) const
{
    const CExportProfile* profile = GetExportProfile(index);
    if (!profile)
        return false;
    auto it = profile->settings.find(fullKey);
    if (it == profile->settings.end())
        return false;
    out = it->second;
    return true;
}

CExportProfile* CPublishProfilesDocument::GetExportProfile(int index) const
{
    if (index < 0 || index >= m_profiles->GetCount())
        return nullptr;
    return m_profiles->profiles[static_cast<std::size_t>(index)].get();
}

// ---------------------------------------------------------------------------
// Export-settings records of the binary document

namespace {

// The two forms differ in the stream, so ReadText must be given the same `multibyte` value that
// was used for writing.
void WriteText(CArchive& ar, const CString& text, bool multibyte)
{
    if (multibyte)
        ar << MBCString(text);
    else
        ar << text;
}

CString ReadText(CArchive& ar, bool multibyte)
{
    CString text;
    if (multibyte) {
        MBCString bytes;
        ar >> bytes;
        bytes.getCString(text);
    } else {
        ar >> text;
    }
    return text;
}

// A stored count can be no larger than the bytes of the stored file.
void CheckCount(CArchive& ar, uint64_t count)
{
    // Checked before any looping on the count: with a file of 500 bytes a count of 501 throws and
    // 500 passes. An archive without a file has limit 0, so only a count of 0 passes.
    const uint64_t limit = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
    if (count > limit)
        AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
}

}  // namespace

void CPublishProfilesDocument::SerializeExportSettings(CArchive& ar, int index, bool multibyte)
{
    if (ar.IsStoring()) {
        const CExportProfile* profile = GetExportProfile(index);
        // An index without a profile still writes a count of 0, so the reader finds a complete,
        // empty record.
        ar.WriteCount(profile ? profile->settings.size() : 0);
        if (profile)
            for (const auto& [key, value] : profile->settings) {
                WriteText(ar, key, multibyte);
                WriteText(ar, value, multibyte);
            }
        return;
    }
    const size_t count = ar.ReadCount();
    CheckCount(ar, count);
    // Fills up the list until the index exists: index 2 on an empty list creates three profiles,
    // so the pointer fetched next is not null.
    while (index >= GetCount())
        m_profiles->profiles.push_back(std::make_unique<CExportProfile>());
    CExportProfile* profile = GetExportProfile(index);
    for (size_t i = 0; i < count; ++i) {
        // The key is read in a statement of its own because it comes first in the stream; inside
        // one assignment the right-hand side, the value, would be read first under C++17 rules. A
        // key already present is overwritten, and settings the stream does not name stay.
        const CString key = ReadText(ar, multibyte);
        profile->settings[key] = ReadText(ar, multibyte);
    }
}

// The profile count, then each profile's part through `one`.
void CPublishProfilesDocument::SerializeEveryProfile(CArchive& ar, bool multibyte,
                                                     void (CPublishProfilesDocument::*one)(CArchive&, int, bool))
{
    // Index and count come from the list itself, so writing 2 profiles stores 2 and calls `one`
    // with 0 and 1; reading repeats the same calls. Profiles beyond the stored count are left
    // alone.
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(GetCount());
        for (int i = 0; i < GetCount(); ++i)
            (this->*one)(ar, i, multibyte);
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
    CheckCount(ar, static_cast<uint64_t>(count));
    for (int32_t i = 0; i < count; ++i)
        (this->*one)(ar, i, multibyte);
}

void CPublishProfilesDocument::SerializeAllExportSettings(CArchive& ar, bool multibyte)
{
    SerializeEveryProfile(ar, multibyte, &CPublishProfilesDocument::SerializeExportSettings);
}

// Follows the layout of SerializeExportSettings with objects in place of text values. Reading is
// stricter, since the profile will delete what it takes in.
void CPublishProfilesDocument::SerializeExportSettingsOb(CArchive& ar, int index, bool multibyte)
{
    if (ar.IsStoring()) {
        const CExportProfile* profile = GetExportProfile(index);
        ar.WriteCount(profile ? profile->objects.size() : 0);
        if (profile)
            for (const auto& [key, object] : profile->objects) {
                WriteText(ar, key, multibyte);
                ar.WriteObject(object);
            }
        return;
    }
    const size_t count = ar.ReadCount();
    CheckCount(ar, count);
    while (index >= GetCount())
        m_profiles->profiles.push_back(std::make_unique<CExportProfile>());
    CExportProfile* profile = GetExportProfile(index);
    for (size_t i = 0; i < count; ++i) {
        const CString key = ReadText(ar, multibyte);
        // The profile owns what it reads: only an object made by this read
        // is taken (a reference back to an object read before, a page say,
        // would give that object a second owner).
        struct Made
        {
            std::unordered_set<const CObject*> objects;
            CArchive::CreatedObjectHook previous = nullptr;
            void* previousContext = nullptr;
            static void Note(CObject* made, void* context)
            {
                auto* self = static_cast<Made*>(context);
                self->objects.insert(made);
                // The hook set before is still called, so code that watches the archive further
                // out keeps seeing each created object.
                if (self->previous)
                    self->previous(made, self->previousContext);
            }
        } made;
        made.previous = ar.GetCreatedObjectHook(&made.previousContext);
        ar.SetCreatedObjectHook(&Made::Note, &made);
        CObject* object = nullptr;
        try {
            object = ar.ReadObject(nullptr);
        } catch (...) {
            // The hook points at the local `made`, so it has to be put back on the throwing path
            // as well as on the normal one; otherwise the archive would call into a dead stack
            // object.
            ar.SetCreatedObjectHook(made.previous, made.previousContext);
            throw;
        }
        ar.SetCreatedObjectHook(made.previous, made.previousContext);
        // A null object is accepted and stored under its key; an object not created during this
        // read is refused.
        if (object && !made.objects.count(object))
            AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
        // An object the stream names twice belongs to its first owner.
        for (const auto& [otherKey, other] : profile->objects)
            if (other && other == object && otherKey != key)
                AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
        auto found = profile->objects.find(key);
        if (found != profile->objects.end() && found->second != object) {
            // The key held another object, from an earlier read or from a repeated key in this
            // one. The archive is told to forget it before it is deleted, so that a later back
            // reference does not lead to freed memory.
            ar.ForgetObject(found->second);
            delete found->second;
            found->second = object;
        } else {
            profile->objects[key] = object;
        }
    }
}

// Profiles are matched by position, so objects read here land in the same profiles that
// SerializeAllExportSettings fills, whichever of the two runs first.
void CPublishProfilesDocument::SerializeAllExportSettingsOb(CArchive& ar, bool multibyte)
{
    SerializeEveryProfile(ar, multibyte, &CPublishProfilesDocument::SerializeExportSettingsOb);
}
