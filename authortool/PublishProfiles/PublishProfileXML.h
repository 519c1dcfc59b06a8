// Publish profiles as XML: the profile list that a document folder keeps
// among its reserved files ("kesto_profiles"), single profile files that
// users export and import, and the default profile file that new documents
// take their first profile from ("Publish Profiles/default.xml" in the
// user's configuration folder).
//
// A profile element ("kesto_profile", attributes "version", "name" and,
// only on the current profile of a list, current="true") holds seven
// section elements, each with enabled="true" and one property element per
// variable of its section, written from a working set of the eight publish
// settings sections (the profile's identity travels in the attributes):
//
//   <kesto_profile version="1.0" name="Default" current="true">
//     <PublishFormatProperties enabled="true">
//       <defaultNames>1</defaultNames>
//       ...
//     </PublishFormatProperties>
//     <PublishHtmlProperties enabled="true"> ... </PublishHtmlProperties>
//     <PublishKestoProperties enabled="true"> ... </PublishKestoProperties>
//     (then JPEG, PNG, GIF and RNWK)
//   </kesto_profile>
//
// Values are entity-encoded, except the SWF section's "LibraryPath" and
// "LibraryVersions", which are markup. Reading (ProfilesParserHandler) finds
// profile elements anywhere, so a list and a single profile file are read by
// the same code.
#pragma once

#include "Publish/PubFormatsProperties.h"
#include "Publish/PubImageProperties.h"
#include "Publish/PubRNWKProperties.h"
#include "Publish/PubSwfProperties.h"
#include "Publish/PubHtmlProperties.h"
#include "ksadocmodel/src/Visitor.h"
#include "mivrel/String.h"

class CSketchDoc;
class RSLPathInfoUpgradeWarning;

// A working set of the eight publish settings sections of one profile. The
// visitors see it as a publish profile.
class CPublishProfile : public ksadocmodel::VisitableObject {
    DECLARE_DYNCREATE(CPublishProfile)
public:
    CPublishProfile() = default;
    CPublishProfile(const CPublishProfile&) = delete;
    CPublishProfile& operator=(const CPublishProfile&) = delete;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPublishProfile* GetCPublishProfilePtr() override { return this; }
    using IAcceptVisitor::GetCPublishProfilePtr;

    // Over the sections in the whole-profile order: formats, HTML, profile
    // properties, SWF, JPEG, PNG, GIF, RNWK.
    void Init(CSketchDoc* doc);
    void Load();
    // Into the store's current profile.
    void Save();

    CPubProfileProperties profileProperties;
    CPubFormatsProperties formats;
    CPubHtmlProperties html;
    CPubSwfProperties swf;
    CPubJpegProperties jpeg;
    CPubPNGProperties png;
    CPubGifProperties gif;
    CPubRNWKProperties rnwk;

    // The profile element of the store's current profile (with
    // current="true" when `current`); empty for a null document.
    static CString GetXMLStringForCurrentProfile(CSketchDoc* doc, signed char current);
    // "<kesto_profiles>\n", every profile's element in list order (each
    // written from its own place in the list; only the current one marked),
    // "</kesto_profiles>" without a line feed after it.
    static void GetXMLStringForLoadedProfiles(CSketchDoc* doc, CString& out);
    // A single profile file of the current profile: the UTF-8 byte order
    // mark, <?xml version="1.0"?>, a line feed and the profile element
    // without "current". Written to a file beside `path` and renamed over
    // it: false (and the old file as it was) when it could not be written.
    static bool SaveCurrentProfileXMLToDisk(CSketchDoc* doc, const CString& path);

    // The first profile element of the file (the default profile file when
    // `path` is null) becomes a new profile of the store, whatever its name
    // (a profile of the same name stays), and the current one; runtime
    // shared library upgrades are shown at once. False for a null document,
    // a missing file (nothing parsed), a text that is no XML, or one without
    // a profile element; a profile completed before a parse error stays.
    static bool LoadFromDisk(CSketchDoc* doc, const CString* path);
    static bool LoadFromXMLString(CSketchDoc* doc, const CString& text);
    // Every profile element with a non-empty name becomes a profile of the
    // store, replacing the first store profile of that name; the last one
    // marked current becomes current. Upgrade warnings of every profile go
    // to the front of `warnings` for the caller to show. True when the text
    // is XML and a profile was taken (profiles completed before a parse
    // error stay either way).
    static bool SetLoadedProfiles(CSketchDoc* doc, const CString& text, RSLPathInfoUpgradeWarning*& warnings);
    // The name of the last profile element with a non-empty name; the
    // document is not changed (no profile taken, no package recorded or
    // unpacked). False for a missing file, no XML, or no named profile.
    static bool GetProfileNameFromXML(CSketchDoc* doc, const char16_t* path, CString& name);
    static bool GetProfileNameFromXMLString(CSketchDoc* doc, const CString& text, CString& name);

    // Appends one section element ("  <Name enabled=\"true\">\n", its
    // property elements, "  </Name>\n").
    static void WritePropsXML(CBaseProperties* section, CString& out);
    // Appends "    <name>value</name>\n"; the value entity-encoded unless
    // `markup`.
    static void WriteXMLString(CString& out, const CString& name, const CString& value, signed char markup);

    // The default profile file's path.
    static CString DefaultProfilePath();
};

// Registers the working set's run-time class with the class library (every
// drawing document calls it; calling it again does nothing).
void PublishProfilesClassInit();
