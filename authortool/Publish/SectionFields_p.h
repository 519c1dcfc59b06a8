// Internal to the publish settings sections: a section's plain settings as
// a table of fields, each with its key in the profile and the preferences,
// its variable name in the profile XML and its member, and the loops that
// read, write and exchange them. Flags are stored as the integers 0 and 1.
#pragma once

#include <variant>

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "Publish/BaseProperties.h"
#include "mivrel/String.h"

namespace publishsections {

template <class Section>
struct Field {
    // The key in the profile section and the preferences section (null: the
    // setting has no key).
    const char16_t* key;
    // The variable name (null: not a variable).
    const char16_t* variable;
    std::variant<bool Section::*, int Section::*, CString Section::*> member;
};

// A user's default whose fallback depends on the document (the script
// version of an old document, the stage size): read only when stored, so
// that the fallback is not entered into the user's defaults for every
// later document.
int StoredPreferenceInt(const char16_t* prefs, const char16_t* key, int fallback);

// Every field with a key, from the preferences section, each with its
// current value as default.
template <class Section, size_t N>
void ReadDefaults(Section& s, const char16_t* prefs, const Field<Section> (&fields)[N])
{
    using kestoprocore::KSPreferences;
    for (const Field<Section>& f : fields) {
        if (!f.key)
            continue;
        if (auto* b = std::get_if<bool Section::*>(&f.member))
            s.*(*b) = KSPreferences::GetProfileInt(prefs, f.key, s.*(*b) ? 1 : 0) != 0;
        else if (auto* i = std::get_if<int Section::*>(&f.member))
            s.*(*i) = KSPreferences::GetProfileInt(prefs, f.key, s.*(*i));
        else if (auto* t = std::get_if<CString Section::*>(&f.member))
            s.*(*t) = KSPreferences::GetProfileString(prefs, f.key, (s.*(*t)).GetString());
    }
}

template <class Section, size_t N>
void WriteDefaults(const Section& s, const char16_t* prefs, const Field<Section> (&fields)[N])
{
    using kestoprocore::KSPreferences;
    for (const Field<Section>& f : fields) {
        if (!f.key)
            continue;
        if (auto* b = std::get_if<bool Section::*>(&f.member))
            KSPreferences::WriteProfileInt(prefs, f.key, s.*(*b) ? 1 : 0);
        else if (auto* i = std::get_if<int Section::*>(&f.member))
            KSPreferences::WriteProfileInt(prefs, f.key, s.*(*i));
        else if (auto* t = std::get_if<CString Section::*>(&f.member))
            KSPreferences::WriteProfileString(prefs, f.key, (s.*(*t)).GetString());
    }
}

// Every field with a key, from the current profile's section, each with
// its current value as default.
template <class Section, size_t N>
void LoadFields(Section& s, const CPublishProfilesDocument& store, const char16_t* section,
                const Field<Section> (&fields)[N])
{
    for (const Field<Section>& f : fields) {
        if (!f.key)
            continue;
        if (auto* b = std::get_if<bool Section::*>(&f.member))
            s.*(*b) = store.GetPublishProfileInt(section, f.key, s.*(*b) ? 1 : 0) != 0;
        else if (auto* i = std::get_if<int Section::*>(&f.member))
            s.*(*i) = store.GetPublishProfileInt(section, f.key, s.*(*i));
        else if (auto* t = std::get_if<CString Section::*>(&f.member))
            s.*(*t) = store.GetPublishProfileString(section, f.key, (s.*(*t)).GetString());
    }
}

// Every field with a key, into the current profile through the document
// (which marks itself modified).
template <class Section, size_t N>
void SaveFields(const Section& s, CSketchDoc& doc, const char16_t* section, const Field<Section> (&fields)[N])
{
    for (const Field<Section>& f : fields) {
        if (!f.key)
            continue;
        if (auto* b = std::get_if<bool Section::*>(&f.member))
            doc.WritePublishProfileInt(section, f.key, s.*(*b) ? 1 : 0);
        else if (auto* i = std::get_if<int Section::*>(&f.member))
            doc.WritePublishProfileInt(section, f.key, s.*(*i));
        else if (auto* t = std::get_if<CString Section::*>(&f.member))
            doc.WritePublishProfileString(section, f.key, s.*(*t));
    }
}

template <class Section, size_t N>
const Field<Section>* FindVariable(const CString& name, const Field<Section> (&fields)[N])
{
    for (const Field<Section>& f : fields)
        if (f.variable && name == f.variable)
            return &f;
    return nullptr;
}

// The variable's text: a flag as "0" or "1", an integer in decimal, a text
// as held. False for a name the table does not know.
template <class Section, size_t N>
bool GetFieldVariable(const Section& s, const CString& name, CString& value, const Field<Section> (&fields)[N])
{
    const Field<Section>* f = FindVariable(name, fields);
    if (!f)
        return false;
    if (auto* b = std::get_if<bool Section::*>(&f->member))
        ConvertIntegerToString(s.*(*b) ? 1 : 0, value);
    else if (auto* i = std::get_if<int Section::*>(&f->member))
        ConvertIntegerToString(s.*(*i), value);
    else if (auto* t = std::get_if<CString Section::*>(&f->member))
        value = s.*(*t);
    return true;
}

// Sets the field from the text: a flag when its integer is not 0, an
// integer to that integer, a text unchanged. False (nothing changed) for a
// name the table does not know.
template <class Section, size_t N>
bool SetFieldVariable(Section& s, const CString& name, const CString& value, const Field<Section> (&fields)[N])
{
    const Field<Section>* f = FindVariable(name, fields);
    if (!f)
        return false;
    if (auto* b = std::get_if<bool Section::*>(&f->member))
        s.*(*b) = CBaseProperties::VariableInt(value) != 0;
    else if (auto* i = std::get_if<int Section::*>(&f->member))
        s.*(*i) = CBaseProperties::VariableInt(value);
    else if (auto* t = std::get_if<CString Section::*>(&f->member))
        s.*(*t) = value;
    return true;
}

// The same over two tables, the first one first.
template <class Section, size_t N, size_t M>
bool GetFieldVariable(const Section& s, const CString& name, CString& value, const Field<Section> (&first)[N],
                      const Field<Section> (&second)[M])
{
    return GetFieldVariable(s, name, value, first) || GetFieldVariable(s, name, value, second);
}
template <class Section, size_t N, size_t M>
bool SetFieldVariable(Section& s, const CString& name, const CString& value, const Field<Section> (&first)[N],
                      const Field<Section> (&second)[M])
{
    return SetFieldVariable(s, name, value, first) || SetFieldVariable(s, name, value, second);
}

// The section name of a private localisation entry.
CString SectionName(const char* entry);

}  // namespace publishsections
