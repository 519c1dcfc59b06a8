/*
 * Writes the document's publish profiles as XML and reads them back. Writing loads a profile into
 * a working set of sections and asks each section for its variables; reading runs a
 * ProfilesParserHandler, whose mode decides whether the profiles are stored or only their name is
 * taken. The working set must be given its document with Init before Load or Save. Both directions
 * use the section's own name as its element name, which is what lets written text be read again.
 */
#include "PublishProfiles/PublishProfileXML.h"

#include <cstdio>
#include <fstream>
#include <list>
#include <string>
#include <unistd.h>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "PublishProfiles/ProfilesParserHandler.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/StringUtilities.h"
#include "Utility/XmlParsing.h"
#include "revozodod/FileSupport.h"

// Provides the runtime class that PublishProfilesClassInit registers. Dynamic creation needs the
// class to keep a default constructor.
IMPLEMENT_DYNCREATE(CPublishProfile, CObject)

namespace {

constexpr std::size_t kWriteBuffer = 10240;

// Whether XML can carry the code unit: the characters of XML 1.0 (no
// control characters but tab, line feed and carriage return, no U+FFFE and
// U+FFFF), a surrogate only in a pair.
bool XmlCanHold(const std::u16string& text, std::size_t i)
{
    const char16_t c = text[i];
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    if (c == 0xFFFE || c == 0xFFFF)
        return false;
    // A high surrogate stays only before a low one, and a low one only after a high one. D83D DE00
    // is kept whole, while a D83D at the end of the text is dropped.
    if (c >= 0xD800 && c <= 0xDBFF)
        return i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (c >= 0xDC00 && c <= 0xDFFF)
        return i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
    return true;
}

// Appends a text or attribute value with the reserved characters as
// entities. What XML cannot carry is left out (a profile list with it would
// not read back at all); a carriage return, and in an attribute a tab and a
// line feed, are written as character references so that they read back as
// they are.
void AppendEncoded(CString& out, const CString& value, bool attribute)
{
    const std::u16string& text = value.Str();
    std::u16string kept;
    kept.reserve(text.size());
    // The test looks at the unfiltered text, so a surrogate is judged by its original neighbours.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (XmlCanHold(text, i))
            kept.push_back(text[i]);
    // Entities are encoded before the character references are put in. In the other order the
    // ampersand of "&#13;" would itself be encoded, and the reader would get the literal text
    // instead of a carriage return.
    const std::u16string encoded = SketchUtilities::EncodeXMLEntities(CString(std::move(kept))).Str();
    std::u16string result;
    result.reserve(encoded.size());
    for (char16_t c : encoded) {
        if (c == u'\r')
            result += u"&#13;";
        else if (attribute && c == u'\n')
            result += u"&#10;";
        else if (attribute && c == u'\t')
            result += u"&#9;";
        else
            result.push_back(c);
    }
    out += CString(std::move(result));
}

bool IsFile(const CString& path)
{
    return revozodod::filesupport::File(path.Str()).Exists();
}

}  // namespace

// ---------------------------------------------------------------------------
// The working set

void PublishProfilesClassInit()
{
    AfxClassInit(RUNTIME_CLASS(CPublishProfile));
}

void CPublishProfile::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPublishProfile(this);
}

void CPublishProfile::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPublishProfile(this);
}

// Load and Save take no document, so this comes first. A new section has to be added to all three
// methods, to the table in GetXMLStringForCurrentProfile and to the one in
// ProfileElementHandler::StartElement.
void CPublishProfile::Init(CSketchDoc* doc)
{
    formats.Init(doc);
    html.Init(doc);
    profileProperties.Init(doc);
    swf.Init(doc);
    jpeg.Init(doc);
    png.Init(doc);
    gif.Init(doc);
    rnwk.Init(doc);
}

void CPublishProfile::Load()
{
    formats.Load();
    html.Load();
    profileProperties.Load();
    swf.Load();
    jpeg.Load();
    png.Load();
    gif.Load();
    rnwk.Load();
}

void CPublishProfile::Save()
{
    formats.Save();
    html.Save();
    profileProperties.Save();
    swf.Save();
    jpeg.Save();
    png.Save();
    gif.Save();
    rnwk.Save();
}

// ---------------------------------------------------------------------------
// Writing

CString CPublishProfile::DefaultProfilePath()
{
    CString path = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig);
    // No separator is added, so the configuration path has to end with one. Whether the file
    // exists is left to the caller to check.
    path += u"Publish Profiles/default.xml";
    return path;
}

// With markup set the value goes out as it is and must already be well-formed XML. The name is
// never encoded, so it has to be a valid element name.
void CPublishProfile::WriteXMLString(CString& out, const CString& name, const CString& value, signed char markup)
{
    out += u"    <";
    out += name;
    out += u">";
    if (markup)
        out += value;
    else
        AppendEncoded(out, value, false);
    out += u"</";
    out += name;
    out += u">\n";
}

void CPublishProfile::WritePropsXML(CBaseProperties* section, CString& out)
{
    if (!section)
        return;
    const CString element = section->GetSectionNameID();
    out += u"  <";
    out += element;
    out += u" enabled=\"true\">\n";
    std::list<CString> names;
    section->GetVariablesList(names);
    for (const CString& name : names) {
        CString value;
        signed char markup = 0;
        // A variable that the section lists but cannot deliver is left out, so reading the profile
        // back keeps its initial value.
        if (section->GetVariable(name, value, markup))
            WriteXMLString(out, name, value, markup);
    }
    out += u"  </";
    out += element;
    out += u">\n";
}

CString CPublishProfile::GetXMLStringForCurrentProfile(CSketchDoc* doc, signed char current)
{
    CString out;
    if (!doc)
        return out;
    // A fresh working set is filled from the profile that is current in the document, so a caller
    // who wants another one must select it first. A null document gives an empty string, which
    // SaveCurrentProfileXMLToDisk treats as failure.
    CPublishProfile profile;
    profile.Init(doc);
    profile.Load();
    out += u"<kesto_profile version=\"1.0\" name=\"";
    AppendEncoded(out, profile.profileProperties.name, true);
    out += u"\"";
    // The reader takes this attribute as a profile property and makes the profile current again at
    // the end of the document.
    if (current)
        out += u" current=\"true\"";
    out += u">\n";
    CBaseProperties* const sections[] = {&profile.formats, &profile.html, &profile.swf, &profile.jpeg,
                                         &profile.png,     &profile.gif,  &profile.rnwk};
    for (CBaseProperties* section : sections)
        WritePropsXML(section, out);
    out += u"</kesto_profile>\n";
    return out;
}

void CPublishProfile::GetXMLStringForLoadedProfiles(CSketchDoc* doc, CString& out)
{
    out = u"<kesto_profiles>\n";
    if (doc) {
        // Each profile from its own place in the list: profiles of the same
        // name are written with their own values.
        const int current = doc->GetCurrentIndex();
        for (int i = 0; i < doc->GetTotalProfiles(); ++i) {
            // Selecting the profile is what makes the next call write it. The mark goes by index,
            // so of two profiles with one name only the selected one gets it.
            doc->SetCurrentIndex(i);
            out += GetXMLStringForCurrentProfile(doc, i == current);
        }
        // Gives the document its own selection back after the loop has moved it through the list.
        doc->SetCurrentIndex(current);
    }
    out += u"</kesto_profiles>";
}

bool CPublishProfile::SaveCurrentProfileXMLToDisk(CSketchDoc* doc, const CString& path)
{
    // Written without the current mark, so the file does not say which profile was selected.
    const CString text = GetXMLStringForCurrentProfile(doc, false);
    if (text.IsEmpty() || path.IsEmpty())
        return false;
    const std::string target = path.ToUtf8();
    // The text goes to a file next to the target and is renamed over it only when complete, so a
    // failed write leaves the old file intact. The process id keeps two running instances apart:
    // "p.xml" in process 812 uses "p.xml.tmp812".
    const std::string temporary = target + ".tmp" + std::to_string(::getpid());
    bool written = false;
    {
        // Declared before the stream, so it is destroyed after it; the stream uses this memory
        // until then. It is set before the file is opened, because a file stream may ignore a
        // buffer given later.
        std::vector<char> buffer(kWriteBuffer);
        std::ofstream out;
        out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        out.open(temporary, std::ios::binary | std::ios::trunc);
        if (out) {
            // The text starts with the UTF-8 byte order mark.
            out << "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n" << text.ToUtf8();
            out.flush();
            // Checked after the flush and again after the close, since an error such as a full
            // disk may show only when buffered data is written out.
            written = static_cast<bool>(out);
            out.close();
            written = written && !out.fail();
        }
    }
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reading

bool CPublishProfile::LoadFromDisk(CSketchDoc* doc, const CString* path)
{
    if (!doc)
        return false;
    // A null path stands for the user's default profile file.
    const CString file = path ? *path : DefaultProfilePath();
    if (!IsFile(file))
        return false;
    ProfilesParserHandler handler(doc, true, true, nullptr);
    const bool parsed = xmlparser::ParseXMLFile(file.Str(), handler);
    // Both tests are needed: well-formed XML may hold no profile, and a profile may be accepted
    // before a later syntax error. False therefore does not mean that the document is unchanged,
    // as the profile is added at its start tag.
    return parsed && handler.Found();
}

bool CPublishProfile::LoadFromXMLString(CSketchDoc* doc, const CString& text)
{
    if (!doc)
        return false;
    ProfilesParserHandler handler(doc, true, true, nullptr);
    const bool parsed = xmlparser::ParseXMLText(text.Str(), handler);
    return parsed && handler.Found();
}

bool CPublishProfile::SetLoadedProfiles(CSketchDoc* doc, const CString& text, RSLPathInfoUpgradeWarning*& warnings)
{
    if (!doc)
        return false;
    // The handler links new records in front of the caller's list, so warnings must be null or a
    // valid list on entry. The records are left to the caller to show and free.
    ProfilesParserHandler handler(doc, true, false, &warnings);
    const bool parsed = xmlparser::ParseXMLText(text.Str(), handler);
    return parsed && handler.Found();
}

bool CPublishProfile::GetProfileNameFromXML(CSketchDoc* doc, const char16_t* path, CString& name)
{
    if (!path || !IsFile(CString(path)))
        return false;
    // With apply false no profile is added or saved. If the file holds several, the last non-empty
    // name wins, and without one Found stays false and the caller's name is not touched.
    ProfilesParserHandler handler(doc, false, true, nullptr);
    if (!xmlparser::ParseXMLFile(path, handler) || !handler.Found())
        return false;
    name = CString(handler.CurrentName());
    return true;
}

bool CPublishProfile::GetProfileNameFromXMLString(CSketchDoc* doc, const CString& text, CString& name)
{
    // The same query as for a file, on text already in memory.
    ProfilesParserHandler handler(doc, false, true, nullptr);
    if (!xmlparser::ParseXMLText(text.Str(), handler) || !handler.Found())
        return false;
    name = CString(handler.CurrentName());
    return true;
}
