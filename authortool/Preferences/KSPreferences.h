// The application's preference store.
//
// A section is a named group of typed values, held as a property list and
// stored as one XML file named after the section ("<section>.xml"). A section
// is read from the user's preference folder when its file is there, else from
// the shipped defaults in the "preferences" folder of the application; it is
// written only to the user's folder. Sections load on first use; reads and
// writes change memory only, and WritePreferences (at termination) writes
// every loaded section that holds a value, "Settings" last. A read of a key
// that the section lacks stores the default under that key.
//
// Each section's dirty flag (changed since settings sync last took it)
// survives a restart as the boolean "<section>Dirty" in "Settings".
//
// No lock: use from the main thread only.
#pragma once

#include "Preferences/RectT.h"

#include "mivrel/String.h"
#include "revozodod/PropList.h"

#include <map>
#include <memory>
#include <string>

namespace revozodod::filesupport {
class File;
}

namespace kestoprocore {

class PrefsSection {
public:
    explicit PrefsSection(std::u16string name);

    // Loads the section's file (user folder, else shipped) into the list; a
    // missing or unreadable file leaves it as it was. Clears the dirty flag.
    void ReadXML();
    // Saves a non-empty section to the user's folder (a temporary file
    // renamed over the old one) and records its dirty flag in "Settings".
    // False when the section is empty (nothing written) or when the file
    // could not be written (the old file stays; the values stay in memory).
    bool WriteXML();

    // The file to read: in the user's folder when there, else in the shipped
    // "preferences" folder (whether it exists or not).
    static revozodod::filesupport::File GetPrefFileCascaded(const std::u16string& fileName);

    // A rectangle is a list of exactly four integers; another count reads as
    // the all-zero rectangle and is left alone. A missing key stores the default.
    template <class T>
    revozodod::geom::RectT<T> GetValue(const std::string& key, const revozodod::geom::RectT<T>& def);
    template <class T>
    void SetValue(const std::string& key, const revozodod::geom::RectT<T>& value);

    const std::u16string& Name() const { return m_name; }

    revozodod::proplist::PropList m_propList;
    bool m_dirty = false;
    std::u16string m_name;
};

template <>
revozodod::geom::RectT<int> PrefsSection::GetValue<int>(const std::string& key, const revozodod::geom::RectT<int>& def);
template <>
void PrefsSection::SetValue<int>(const std::string& key, const revozodod::geom::RectT<int>& value);

class KSPreferences {
public:
    KSPreferences() = delete;

    // The section, created and read on first use. Stays valid until
    // WritePreferences empties the table.
    static PrefsSection* GetInstanceBySection(const char16_t* section);
    // Loads "Settings", then "Application".
    static void ReadPreferences();
    // Writes every loaded section ("Settings" last) and empties the table.
    // False when a section that holds values could not be written.
    static bool WritePreferences();

    static bool GetProfileBool(const char16_t* section, const char16_t* key, bool def);
    static int GetProfileInt(const char16_t* section, const char16_t* key, int def);
    static float GetProfileFloat(const char16_t* section, const char16_t* key, float def);
    static double GetProfileDouble(const char16_t* section, const char16_t* key, double def);
    // A null default counts as the empty text.
    static CString GetProfileString(const char16_t* section, const char16_t* key, const char16_t* def);
    static revozodod::geom::RectT<int> GetProfileRect(const char16_t* section, const char16_t* key,
                                                      const revozodod::geom::RectT<int>& def);

    // Each stores the value (replacing what was there), marks the section
    // dirty and returns true; nothing reaches the disk until the section is written.
    static bool WriteProfileBool(const char16_t* section, const char16_t* key, bool value);
    static bool WriteProfileInt(const char16_t* section, const char16_t* key, int value);
    static bool WriteProfileFloat(const char16_t* section, const char16_t* key, float value);
    static bool WriteProfileDouble(const char16_t* section, const char16_t* key, double value);
    static bool WriteProfileString(const char16_t* section, const char16_t* key, const char16_t* value);
    static bool WriteProfileRect(const char16_t* section, const char16_t* key, const revozodod::geom::RectT<int>& value);

private:
    friend class PrefsSection;
    using SectionTable = std::map<std::u16string, std::shared_ptr<PrefsSection>>;
    static SectionTable m_prefsCategoryList;
};

// Start-up hook of the application: reads "Settings" and "Application".
bool InitPreferences();
// Termination hook: writes every loaded section, "Settings" last. False when
// a section could not be written.
bool TerminatePreferences();

}  // namespace kestoprocore
