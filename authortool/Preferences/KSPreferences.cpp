/*
 * Serves typed reads and writes from one static table of sections and goes to disk only when a
 * section is first asked for and when WritePreferences runs. Single values pass through GetTyped
 * and WriteTyped, rectangles through the section's own specialised methods, and both find their
 * section with GetInstanceBySection. Loading and saving a section also call back into the store
 * for its dirty flag in "Settings", so the table can grow in the middle of either. The order of
 * steps in GetInstanceBySection and WritePreferences exists for that reason.
 */
#include "Preferences/KSPreferences.h"

#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

#include <exception>
#include <vector>

namespace kestoprocore {

using revozodod::filesupport::Dir;
using revozodod::filesupport::File;
using revozodod::utility::UTF16to8;

// Sections are held by shared pointer so that a copy of the table refers to the same sections, not
// to copies of their values.
KSPreferences::SectionTable KSPreferences::m_prefsCategoryList;

namespace {

// The dirty flags of the sections live in "Settings" under the section name plus the suffix, for
// example "ApplicationDirty".
const char16_t kSettings[] = u"Settings";
const char16_t kApplication[] = u"Application";
const char16_t kDirtySuffix[] = u"Dirty";

// Property lists are keyed by UTF-8 text; a null key becomes the empty key.
std::string KeyOf(const char16_t* key)
{
    return UTF16to8(key ? std::u16string_view(key) : std::u16string_view());
}

// Reads a value of one kind; a missing key stores the default and clears
// the section's pending dirty state.
template <class T>
T GetTyped(const char16_t* section, const char16_t* key, const T& def)
{
    PrefsSection* s = KSPreferences::GetInstanceBySection(section);
    const std::string k = KeyOf(key);
    T value{};
    if (s->m_propList.GetValue(k, value))
        return value;
    // Even a read adds to the list, so a section that was empty until now holds a value and will
    // be written at termination.
    s->m_propList.SetValue(k, def);
    s->m_dirty = false;
    return def;
}

// The old value is not compared, so writing an equal value marks the section dirty too.
template <class T>
bool WriteTyped(const char16_t* section, const char16_t* key, const T& value)
{
    PrefsSection* s = KSPreferences::GetInstanceBySection(section);
    s->m_propList.SetValue(KeyOf(key), value);
    s->m_dirty = true;
    return true;
}

}  // namespace

PrefsSection::PrefsSection(std::u16string name) : m_name(std::move(name)) {}

// The choice is made for the whole file, not key by key: once the user has a file, the shipped one
// is no longer consulted for that section.
File PrefsSection::GetPrefFileCascaded(const std::u16string& fileName)
{
    File user(Dir::PrefDir(), fileName);
    if (user.Exists())
        return user;
    return File(Dir(Dir::AppDir(), u"preferences"), fileName);
}

void PrefsSection::ReadXML()
{
    try {
        File file = GetPrefFileCascaded(m_name + u".xml");
        if (file.Exists())
            revozodod::proplist::LoadPropList(file.FullPath(), m_propList, false);
    } catch (const std::exception&) {
        // An unreadable file: the section keeps what it had and reads defaults.
    }
    // Reached after a failed load as well. On first use GetInstanceBySection then replaces this
    // value with the flag kept in "Settings".
    m_dirty = false;
}

// False has two meanings here, nothing to write and failed to write; WritePreferences tells them
// apart by asking whether the list is empty.
bool PrefsSection::WriteXML()
{
    if (m_propList.IsEmpty())
        return false;
    try {
        Dir folder = Dir::PrefDir();
        folder.Create();
        File file(folder, m_name + u".xml");
        revozodod::proplist::SavePropList(file.FullPath(), m_propList);
    } catch (const std::exception&) {
        return false;
    }
    // Recorded only after the file was saved. The call looks up "Settings" and so may load it and
    // add it to the table.
    KSPreferences::WriteProfileBool(kSettings, (m_name + kDirtySuffix).c_str(), m_dirty);
    return true;
}

// The four numbers are taken in the order left, top, right, bottom, which must stay the order in
// which SetValue stores them.
template <>
revozodod::geom::RectT<int> PrefsSection::GetValue<int>(const std::string& key, const revozodod::geom::RectT<int>& def)
{
    revozodod::geom::RectT<int> result;
    std::vector<std::int32_t> list;
    if (m_propList.GetValue(key, list)) {
        if (list.size() == 4)
            result = {list[0], list[1], list[2], list[3]};
        return result;
    }
    SetValue<int>(key, def);
    m_dirty = false;
    return def;
}

template <>
void PrefsSection::SetValue<int>(const std::string& key, const revozodod::geom::RectT<int>& value)
{
    m_propList.SetValue(key, std::vector<std::int32_t>{value.left, value.top, value.right, value.bottom});
    m_dirty = true;
}

// The returned pointer is borrowed from the table. A null name means the section with the empty
// name.
PrefsSection* KSPreferences::GetInstanceBySection(const char16_t* section)
{
    std::u16string name = section ? section : u"";
    auto it = m_prefsCategoryList.find(name);
    if (it != m_prefsCategoryList.end())
        return it->second.get();
    auto created = std::make_shared<PrefsSection>(name);
    created->ReadXML();
    // Entered before its dirty flag is read, so that "Settings" finds itself.
    m_prefsCategoryList.emplace(name, created);
    // Asking for "Application" first leads here to a nested call that loads "Settings"; that one
    // is already in the table when it looks up "SettingsDirty", so the nesting stops there. A flag
    // not yet stored is added to "Settings" as false.
    created->m_dirty = GetProfileBool(kSettings, (name + kDirtySuffix).c_str(), false);
    return created.get();
}

void KSPreferences::ReadPreferences()
{
    GetInstanceBySection(kSettings);
    GetInstanceBySection(kApplication);
}

// Saves all sections with "Settings" held back, because each successful save puts a flag into it
// that its file must contain. One failure does not stop the others from being written.
bool KSPreferences::WritePreferences()
{
    bool ok = true;
    std::shared_ptr<PrefsSection> settings;
    // Writing a section adds its dirty key to "Settings": take a snapshot first.
    SectionTable sections = m_prefsCategoryList;
    for (auto& [name, section] : sections) {
        if (name == kSettings) {
            settings = section;
            continue;
        }
        // An empty section also returns false but is no failure, hence the second condition.
        if (!section->WriteXML() && !section->m_propList.IsEmpty())
            ok = false;
    }
    // "Settings" may have been loaded by the writes above.
    if (!settings) {
        auto it = m_prefsCategoryList.find(kSettings);
        if (it != m_prefsCategoryList.end())
            settings = it->second;
    }
    if (settings && !settings->WriteXML() && !settings->m_propList.IsEmpty())
        ok = false;
    // The table is emptied even after a failure. Pointers from GetInstanceBySection end here, and
    // a later access loads the section from its file again.
    m_prefsCategoryList.clear();
    return ok;
}

bool KSPreferences::GetProfileBool(const char16_t* section, const char16_t* key, bool def)
{
    return GetTyped<bool>(section, key, def);
}

int KSPreferences::GetProfileInt(const char16_t* section, const char16_t* key, int def)
{
    return GetTyped<std::int32_t>(section, key, def);
}

float KSPreferences::GetProfileFloat(const char16_t* section, const char16_t* key, float def)
{
    return GetTyped<float>(section, key, def);
}

double KSPreferences::GetProfileDouble(const char16_t* section, const char16_t* key, double def)
{
    return GetTyped<double>(section, key, def);
}

CString KSPreferences::GetProfileString(const char16_t* section, const char16_t* key, const char16_t* def)
{
    return CString(GetTyped<std::u16string>(section, key, std::u16string(def ? def : u"")));
}

revozodod::geom::RectT<int> KSPreferences::GetProfileRect(const char16_t* section, const char16_t* key,
                                                          const revozodod::geom::RectT<int>& def)
{
    return GetInstanceBySection(section)->GetValue<int>(KeyOf(key), def);
}

bool KSPreferences::WriteProfileBool(const char16_t* section, const char16_t* key, bool value)
{
    return WriteTyped(section, key, value);
}

bool KSPreferences::WriteProfileInt(const char16_t* section, const char16_t* key, int value)
{
    return WriteTyped(section, key, std::int32_t(value));
}

bool KSPreferences::WriteProfileFloat(const char16_t* section, const char16_t* key, float value)
{
    return WriteTyped(section, key, value);
}

bool KSPreferences::WriteProfileDouble(const char16_t* section, const char16_t* key, double value)
{
    return WriteTyped(section, key, value);
}

bool KSPreferences::WriteProfileString(const char16_t* section, const char16_t* key, const char16_t* value)
{
    return WriteTyped(section, key, std::u16string(value ? value : u""));
}

bool KSPreferences::WriteProfileRect(const char16_t* section, const char16_t* key,
                                     const revozodod::geom::RectT<int>& value)
{
    GetInstanceBySection(section)->SetValue<int>(KeyOf(key), value);
    return true;
}

// Reports success in every case: a missing or unreadable file only means that defaults are used.
bool InitPreferences()
{
    KSPreferences::ReadPreferences();
    return true;
}

bool TerminatePreferences()
{
    return KSPreferences::WritePreferences();
}

}  // namespace kestoprocore
