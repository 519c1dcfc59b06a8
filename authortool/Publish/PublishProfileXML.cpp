/*
 * Turns publish profiles into XML text and back, working on the profiles held by a
 * CPublishProfilesDocument. Writing goes over the section table and, for each section, picks the
 * matching settings out of the store's current profile. Reading feeds a file or a string to the
 * XML parser, whose events drive ProfileHandler, which puts a value into the store when its
 * element closes. Both directions share the section table, the removal of blanks from keys and the
 * password form, so a change to one of these has to suit writing and reading alike. Reading and
 * writing a list of profiles move the store's current profile, which is why those callers select
 * one again at the end.
 */
#include "Publish/PublishProfileXML.h"

#include "Publish/PubSwfProperties.h"
#include "Publish/PublishProfiles.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/ReplaceFile.h"
#include "Utility/StringUtilities.h"
#include "Utility/XmlParsing.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Section elements in written order with the store sections they hold.
struct SectionName {
    const char16_t* element;
    // Prefix of the setting's key in the store. It differs from the element for the SWF settings,
    // which are stored under "Vector" but written as PublishKestoProperties.
    const char16_t* store;
};
const SectionName kSections[] = {
    {u"PublishFormatProperties", u"PublishFormatProperties"},
    {u"PublishHtmlProperties", u"PublishHtmlProperties"},
    {u"PublishKestoProperties", u"Vector"},
    {u"PublishJpegProperties", u"PublishJpegProperties"},
    {u"PublishPNGProperties", u"PublishPNGProperties"},
    {u"PublishGifProperties", u"PublishGifProperties"},
    {u"PublishRNWKProperties", u"PublishRNWKProperties"},
};

// Keys of the SWF settings whose stored names hold blanks.
const char16_t* const kVectorKeysWithBlanks[] = {
    u"Omit Trace Actions", u"Stream Format",     u"Stream Compress",     u"Event Format",
    u"Event Compress",     u"Override Sounds",   u"Debugging Permitted", u"Debugging Password",
    u"Package Export Frame", u"Package Paths",   u"AS3 Package Paths",   u"AS3 Library Paths",
    u"AS3 External Library Paths", u"AS3 Config Const", u"Compress Movie", u"Compression Type",
    u"Invisible Layer",    u"External Player",   u"Export Swc",
};

// Makes an element name from a stored key: "Stream Format" gives "StreamFormat". The blanks cannot
// be worked out again from the result, so StoreKeyForElement needs the table above.
std::u16string WithoutBlanks(const std::u16string& key)
{
    std::u16string out;
    for (char16_t c : key)
        if (c != u' ')
            out.push_back(c);
    return out;
}

// Accepts a deliberately narrow, ASCII set of names. A key that fails here is left out of the
// written XML.
bool IsXmlName(const std::u16string& name)
{
    if (name.empty())
        return false;
    auto start = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    if (!start(name[0]))
        return false;
    for (char16_t c : name)
        if (!start(c) && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.')
            return false;
    // Names starting with "xml" in any case are reserved.
    return !(name.size() >= 3 && (name[0] | 0x20) == u'x' && (name[1] | 0x20) == u'm' && (name[2] | 0x20) == u'l');
}

// The two passwords travel in their profile form ("v1::" and hexadecimal
// UTF-8), never as they are stored.
bool IsPasswordKey(const std::u16string& section, const std::u16string& key)
{
    // Expects the key as stored, with its blank, so a reader has to go through StoreKeyForElement
    // first.
    return section == u"Vector" && (key == u"Debugging Password" || key == u"TelemetryPassword");
}

// Finds the stored key by stripping each table entry and comparing: "StreamFormat" matches "Stream
// Format". A new SWF key with a blank must be added to the table, or its value comes back under
// the name without the blank.
std::u16string StoreKeyForElement(const std::u16string& section, const std::u16string& element)
{
    if (section == u"Vector")
        for (const char16_t* key : kVectorKeysWithBlanks)
            if (WithoutBlanks(key) == element)
                return key;
    return element;
}

void AppendEscaped(CString& out, const std::u16string& text)
{
    out += SketchUtilities::EncodeXMLEntities(CString(text));
}

// How a parse takes profiles into the store.
enum class Mode { AllProfiles, FirstProfile, NamesOnly };

// Tracks its place by element depth. In a list the profile is at depth 2, its sections at 3 and
// their properties at 4; with a single profile as the root each is one less. Comparing with
// recorded depths lets one handler read both forms.
class ProfileHandler : public GenericXMLParseHandler {
public:
    ProfileHandler(CPublishProfilesDocument* doc, Mode mode) : m_doc(doc), m_mode(mode) {}

    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        ++m_depth;
        // Matched at whatever depth it appears, but not inside another profile.
        if (name == u"kesto_profile" && !m_inProfile) {
            startProfile(attrs);
            return;
        }
        if (!m_taking)
            return;
        if (m_profileDepth + 1 == m_depth) {
            // Cleared before the lookup so that an unknown section leaves it empty, and the
            // properties below it are then ignored.
            m_section.clear();
            for (const SectionName& s : kSections)
                if (name == s.element)
                    m_section = s.store;
            m_sectionDepth = m_depth;
            return;
        }
        if (!m_section.empty() && m_sectionDepth + 1 == m_depth) {
            m_property = name;
            m_text.clear();
            m_inProperty = true;
        } else if (m_inProperty) {
            // Markup inside a property (library paths) is not a value of
            // the least store.
            m_inProperty = false;
            m_property.clear();
        }
    }

    void EndElement(const std::u16string& name) override
    {
        // The value is stored at the end tag because the parser may deliver one text in several
        // pieces, which Characters joins.
        if (m_inProperty && m_depth == m_sectionDepth + 1 && name == m_property) {
            const std::u16string key = StoreKeyForElement(m_section, m_property);
            const CString value = IsPasswordKey(m_section, key) ? CPubSwfProperties::DecodePassword(CString(m_text))
                                                                : CString(m_text);
            m_doc->WritePublishProfileString(m_section.c_str(), key.c_str(), value);
            m_inProperty = false;
        }
        if (m_depth == m_sectionDepth)
            m_section.clear();
        if (m_inProfile && m_depth == m_profileDepth) {
            m_inProfile = false;
            m_taking = false;
        }
        // Comes last: the comparisons above need the depth of the element being closed.
        --m_depth;
    }

    void Characters(const std::u16string& text) override
    {
        if (m_inProperty)
            m_text += text;
    }

    int taken = 0;
    // Name of the last taken profile marked as current; empty when none was.
    std::u16string currentName;
    std::u16string lastName;

private:
    void startProfile(const xmlparser::Attributes& attrs)
    {
        m_inProfile = true;
        m_profileDepth = m_depth;
        const std::u16string name = xmlparser::GetStringAttribute(attrs, u"name", u"");
        std::u16string current = xmlparser::GetStringAttribute(attrs, u"current", u"");
        for (char16_t& c : current)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
        // Noted before the mode is looked at, so names are also collected from profiles that are
        // not taken.
        if (!name.empty())
            lastName = name;
        switch (m_mode) {
        case Mode::NamesOnly:
            // Leaves before the document is touched, since this mode is used with a null one.
            return;
        case Mode::FirstProfile:
            // Later profiles are still entered, to keep the depths right, but their contents are
            // skipped because m_taking stays false.
            if (taken > 0)
                return;
            break;
        case Mode::AllProfiles:
            if (name.empty())
                return;
            // Repeats until the name is no longer found, so a profile read replaces those of the
            // same name, including one taken earlier from the same text.
            while (m_doc->GetProfileIndex(CString(name)) >= 0)
                m_doc->DeleteProfile(CString(name));
            break;
        }
        m_doc->AddProfile(CString(name));
        if (!name.empty())
            m_doc->SetCurrentProfileName(CString(name));
        if (current == u"true")
            currentName = name;
        m_taking = true;
        ++taken;
    }

    CPublishProfilesDocument* m_doc;
    Mode m_mode;
    int m_depth = 0;
    // True inside a skipped profile too, whereas m_taking is true only while values are being
    // stored.
    bool m_inProfile = false;
    bool m_taking = false;
    int m_profileDepth = 0;
    int m_sectionDepth = -1;
    std::u16string m_section;
    std::u16string m_property;
    std::u16string m_text;
    bool m_inProperty = false;
};

bool ParseText(const CString& text, ProfileHandler& handler)
{
    const std::string utf8 = text.ToUtf8();
    return xmlparser::ParseXMLBuffer(utf8.data(), utf8.size(), handler);
}

// Returns false for a missing path or a directory before the handler has seen anything. The error
// code overload keeps the file check from throwing.
bool ParseFile(const CString& path, ProfileHandler& handler)
{
    std::error_code error;
    const std::filesystem::path file(CString(path).ToUtf8());
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return xmlparser::ParseXMLBuffer(bytes.data(), bytes.size(), handler);
}

}  // namespace

CString CPublishProfile::DefaultProfilePath()
{
    CString path = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig);
    // Appended without a separator, so the configuration path has to end with one.
    path += u"Publish Profiles/default.xml";
    return path;
}

// Only the value is escaped. The name must already be a valid element name, and with `markup` set
// the value must be well-formed XML, as it goes out unchanged.
void CPublishProfile::WriteXMLString(CString& out, const CString& name, const CString& value, bool markup)
{
    out += u"    <";
    out += name;
    out += u">";
    if (markup)
        out += value;
    else
        AppendEscaped(out, std::u16string(value.GetString()));
    out += u"</";
    out += name;
    out += u">\n";
}

CString CPublishProfile::GetXMLStringForCurrentProfile(CPublishProfilesDocument* doc, bool current)
{
    CString out;
    // The empty text is what SaveCurrentProfileXMLToDisk takes as failure.
    if (!doc)
        return out;
    CString name;
    doc->GetCurrentProfileName(name);
    out += u"<kesto_profile version=\"1.0\" name=\"";
    AppendEscaped(out, std::u16string(name.GetString()));
    out += u"\"";
    if (current)
        out += u" current=\"true\"";
    out += u">\n";
    const CExportProfile* profile = doc->GetExportProfile(doc->GetCurrentIndex());
    // A section without settings is still written, as an empty element.
    for (const SectionName& section : kSections) {
        out += u"  <";
        out += section.element;
        out += u" enabled=\"true\">\n";
        if (profile) {
            const std::u16string prefix = std::u16string(section.store) + u"::";
            for (const auto& entry : profile->settings) {
                const std::u16string full(entry.first.GetString());
                // Stored keys look like "Vector::Stream Format". With the 8 characters of
                // "Vector::" cut off, the key is "Stream Format" and the element "StreamFormat".
                // The colons in the prefix keep a section from matching a longer section name that
                // starts the same way.
                if (full.compare(0, prefix.size(), prefix) != 0)
                    continue;
                const std::u16string key = full.substr(prefix.size());
                const std::u16string element = WithoutBlanks(key);
                if (IsXmlName(element))
                    WriteXMLString(out, CString(element),
                                   IsPasswordKey(section.store, key) ? CPubSwfProperties::EncodePassword(entry.second)
                                                                     : entry.second,
                                   false);
            }
        }
        out += u"  </";
        out += section.element;
        out += u">\n";
    }
    out += u"</kesto_profile>\n";
    return out;
}

void CPublishProfile::GetXMLStringForLoadedProfiles(CPublishProfilesDocument* doc, CString& out)
{
    out = u"<kesto_profiles>\n";
    if (doc) {
        std::vector<CString> names;
        doc->GetProfileNames(names);
        CString currentName;
        // Read before the loop, which changes the current profile; it decides which profile gets
        // the mark and is selected again afterwards.
        doc->GetCurrentProfileName(currentName);
        for (const CString& name : names) {
            doc->SetCurrentProfile(name);
            out += GetXMLStringForCurrentProfile(doc, name == currentName);
        }
        doc->SetCurrentProfile(currentName);
    }
    out += u"</kesto_profiles>";
}

bool CPublishProfile::SaveCurrentProfileXMLToDisk(CPublishProfilesDocument* doc, const CString& path)
{
    const CString text = GetXMLStringForCurrentProfile(doc, false);
    if (text.IsEmpty())
        return false;
    // The byte order mark and declaration are added here and not in the shared text, which is also
    // embedded in the list of profiles.
    return ReplaceFileContents(path.ToUtf8(), "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n" + text.ToUtf8());
}

bool CPublishProfile::LoadFromDisk(CPublishProfilesDocument* doc, const CString* path)
{
    if (!doc)
        return false;
    ProfileHandler handler(doc, Mode::FirstProfile);
    // A null path means the user's default profile file.
    if (!ParseFile(path ? *path : DefaultProfilePath(), handler))
        return false;
    // Well-formed XML without a profile element also counts as failure.
    return handler.taken > 0;
}

bool CPublishProfile::LoadFromXMLString(CPublishProfilesDocument* doc, const CString& text)
{
    if (!doc)
        return false;
    ProfileHandler handler(doc, Mode::FirstProfile);
    // Values reach the store while parsing runs, so false need not mean that the store is
    // unchanged.
    return ParseText(text, handler) && handler.taken > 0;
}

bool CPublishProfile::SetLoadedProfiles(CPublishProfilesDocument* doc, const CString& text)
{
    if (!doc)
        return false;
    ProfileHandler handler(doc, Mode::AllProfiles);
    const bool parsed = ParseText(text, handler);
    // Done after the parse because taking a named profile sets the store's current name as well.
    // Without a marked profile no selection is made here.
    if (!handler.currentName.empty())
        doc->SetCurrentProfile(CString(handler.currentName));
    return parsed && handler.taken > 0;
}

bool CPublishProfile::GetProfileNameFromXMLString(const CString& text, CString& name)
{
    // Needs no document, as nothing is stored. With several profiles the last non-empty name wins,
    // and `name` keeps its old value on failure.
    ProfileHandler handler(nullptr, Mode::NamesOnly);
    if (!ParseText(text, handler) || handler.lastName.empty())
        return false;
    name = CString(handler.lastName);
    return true;
}
