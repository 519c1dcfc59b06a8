// Publish profiles as XML: the profile list that a document folder keeps
// among its reserved files ("kesto_profiles"), single profile files, and the
// default profile file that new documents take their first profile from
// ("Publish Profiles/default.xml" in the user's configuration folder).
//
// The least form of the profile XML: every value of the store's sections is
// written as one property element of its section element, named after its
// key without blanks; reading maps the names back. Section elements are the
// seven of the format ("Vector" is written as "PublishKestoProperties"); the
// profile's name travels in the profile element's attributes.
#pragma once

#include "mivrel/String.h"

class CPublishProfilesDocument;

class CPublishProfile {
public:
    CPublishProfile() = delete;

    // The profile element of the store's current profile (with the
    // "current" attribute when `current`); empty for a null store.
    static CString GetXMLStringForCurrentProfile(CPublishProfilesDocument* doc, bool current);
    // "<kesto_profiles>\n", each profile's element, "</kesto_profiles>".
    static void GetXMLStringForLoadedProfiles(CPublishProfilesDocument* doc, CString& out);
    // A single profile file: byte order mark, declaration, the current
    // profile's element. Written to a sibling and renamed over the file;
    // false when it could not be written (the old file stays).
    static bool SaveCurrentProfileXMLToDisk(CPublishProfilesDocument* doc, const CString& path);
    // The first profile element of the file (the default profile file when
    // `path` is null) is taken into the store as a new current profile.
    // False for a missing file, a parse error or no profile element.
    static bool LoadFromDisk(CPublishProfilesDocument* doc, const CString* path);
    static bool LoadFromXMLString(CPublishProfilesDocument* doc, const CString& text);
    // Every profile element with a non-empty name is taken (a same-named
    // profile of the store is deleted first); the last one marked current
    // becomes current. True when the parse succeeded and a profile was taken.
    static bool SetLoadedProfiles(CPublishProfilesDocument* doc, const CString& text);
    // The name of the last named profile element, the store untouched.
    static bool GetProfileNameFromXMLString(const CString& text, CString& name);

    // The default profile file's path.
    static CString DefaultProfilePath();

    // Appends "    <name>value</name>\n"; the value escaped unless markup.
    static void WriteXMLString(CString& out, const CString& name, const CString& value, bool markup);
};
