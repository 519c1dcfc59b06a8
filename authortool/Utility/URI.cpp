/*
 * Splits a URI text into its parts and turns them back into text or into a local path. Parse and
 * LocalPathToURI fill the members with the percent escapes intact, and the reading methods decode
 * copies on the way out. That order matters: an escaped "#", "?" or "/" must not be taken for a
 * separator. The two SketchUtilities functions wrap a temporary CURI, one going through
 * LocalPathToURI and ToString, the other through Parse and ToLocalPath.
 */
#include "Utility/URI.h"

#include "Utility/FileOperations.h"
#include "Utility/HexDigit.h"
#include "Utility/PathUtilities.h"
#include "Utility/UtfText_p.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <vector>

using kesto::utility_internal::Utf16ToUtf8;
using kesto::utility_internal::Utf8ToUtf16;

namespace {

bool IsSchemeChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
           c == u'-' || c == u'.';
}

std::u16string LowerAscii(std::u16string s)
{
    for (auto& c : s)
        c = kesto::utility_internal::AsciiLower(c);
    return s;
}

void AppendHex(std::u16string& out, unsigned v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%%%02X", v);
    for (char* p = buf; *p; ++p)
        out.push_back(char16_t(*p));
}

// Works on UTF-8 bytes, so that a character spread over several escapes is put together before the
// conversion back: "%C3%A9" gives one character, U+00E9. A "%" without two hexadecimal digits
// after it stays as it stands. Decoding is done once: "%2541" gives "%41".
std::u16string PercentDecode(const std::u16string& text)
{
    std::string bytes = Utf16ToUtf8(text);
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size()) {
            int h = HexDigitValue(bytes[i + 1]);
            int l = HexDigitValue(bytes[i + 2]);
            if (h >= 0 && l >= 0) {
                out.push_back(char(h * 16 + l));
                i += 2;
                continue;
            }
        }
        out.push_back(bytes[i]);
    }
    return Utf8ToUtf16(out);
}

// Holds "%" so that a "%" in a file name survives the round trip, "#" and "?" because Parse would
// cut the path there, and "\" because Parse calls a path holding it invalid.
const char16_t kPathEscapes[] = u" \"\\`<>#%{}|^[]?";

// Resolves "." and ".." of an absolute POSIX path ("/" separates; a leading
// "//" stays); a ".." never climbs above the root.
std::u16string ResolvePosix(const std::u16string& path)
{
    // The caller makes sure the path begins with "/". Example: "/a/./b/../c/" collects a, then b,
    // drops b at "..", collects c and gives "/a/c/".
    size_t lead = path.compare(0, 2, u"//") == 0 ? 2 : 1;
    std::vector<std::u16string> parts;
    size_t start = lead;
    // start may equal the size, after a trailing "/"; substr then gives an empty part, which is
    // skipped.
    while (start <= path.size()) {
        size_t slash = path.find(u'/', start);
        std::u16string part = path.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
        if (part == u"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        if (slash == std::u16string::npos)
            break;
        start = slash + 1;
    }
    std::u16string out = path.substr(0, lead);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += u'/';
        out += parts[i];
    }
    // The loop drops the empty part after a final "/", so the mark of a directory is put back
    // here. With no parts left, the leading slashes already end the text.
    if (path.size() > lead && path.back() == u'/' && !parts.empty())
        out += u'/';
    return out;
}

}  // namespace

CURI::CURI() = default;

CURI::CURI(const CString& text)
{
    Parse(text.Str());
}

// Every member is set again first, so nothing of an earlier value remains. Example: after the
// scheme, "//H:80/p?q#r?s" gives the fragment "r?s", the query "q", the authority "h", the port
// "80" and the path "/p".
void CURI::Parse(const std::u16string& text)
{
    m_valid = true;
    m_relative = true;
    m_hasAuthority = false;
    m_scheme = u"unknown";
    m_authority.clear();
    m_port.clear();
    m_path.clear();
    m_query.clear();
    m_fragment.clear();

    size_t colon = text.find(u':');
    std::u16string rest = text;
    if (colon != std::u16string::npos) {
        m_relative = false;
        m_scheme = LowerAscii(text.substr(0, colon));
        rest = text.substr(colon + 1);
        // Two characters at least, so that a path such as "C:\dir" is not accepted as a URI with
        // the scheme "c".
        bool schemeOk = m_scheme.size() >= 2;
        for (char16_t c : m_scheme)
            schemeOk = schemeOk && IsSchemeChar(c);
        m_valid = schemeOk;
    }
    // The fragment is cut before the query: a "?" behind the "#" belongs to the fragment.
    size_t hash = rest.find(u'#');
    if (hash != std::u16string::npos) {
        m_fragment = rest.substr(hash + 1);
        rest.resize(hash);
    }
    size_t question = rest.find(u'?');
    if (question != std::u16string::npos) {
        m_query = rest.substr(question + 1);
        rest.resize(question);
    }
    if (!m_relative && rest.compare(0, 2, u"//") == 0) {
        m_hasAuthority = true;
        size_t slash = rest.find(u'/', 2);
        m_authority = rest.substr(2, slash == std::u16string::npos ? std::u16string::npos : slash - 2);
        rest = slash == std::u16string::npos ? std::u16string() : rest.substr(slash);
        size_t portColon = m_authority.rfind(u':');
        // A "]" behind the last ":" means that the colon is inside a bracketed IPv6 host: "[::1]"
        // has no port, while "[::1]:80" has the port "80".
        if (portColon != std::u16string::npos && m_authority.find(u']', portColon) == std::u16string::npos) {
            m_port = m_authority.substr(portColon + 1);
            m_authority.resize(portColon);
        }
        if (m_scheme != u"file")
            m_authority = LowerAscii(m_authority);
    }
    m_path = rest;
    if (m_scheme == u"file" && m_path.size() >= 3 && m_path[0] == u'/' && m_path[2] == u':' &&
        ((m_path[1] >= u'a' && m_path[1] <= u'z') || (m_path[1] >= u'A' && m_path[1] <= u'Z')))
        m_path[2] = u'|';
    // Query and fragment are already cut off, so a "\" in them does not count.
    if (m_path.find(u'\\') != std::u16string::npos)
        m_valid = false;
}

CString CURI::GetScheme() const
{
    return CString(PercentDecode(m_scheme));
}

bool CURI::IsOfType(const CString& scheme) const
{
    // m_scheme is kept in lower case, so only the argument needs lowering. A relative URI matches
    // "unknown".
    return m_scheme == LowerAscii(scheme.Str());
}

bool CURI::IsOfFileType(const CString& extension) const
{
    std::u16string ext = LowerAscii(extension.Str());
    std::u16string path = LowerAscii(PercentDecode(m_path));
    // The size test comes first because the subtraction would wrap around for a path shorter than
    // the extension. An empty extension matches nothing.
    return !ext.empty() && path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

bool CURI::IsDirectory() const
{
    return !m_path.empty() && m_path.back() == u'/';
}

void CURI::GetParts(CString& scheme, CString& authority, CString& port, CString& path, CString& query,
                    CString& fragment) const
{
    scheme = CString(PercentDecode(m_scheme));
    authority = CString(PercentDecode(m_authority));
    port = CString(PercentDecode(m_port));
    path = CString(PercentDecode(m_path));
    query = CString(PercentDecode(m_query));
    fragment = CString(PercentDecode(m_fragment));
}

void CURI::LocalPathToURI(const CString& path)
{
    m_valid = true;
    m_relative = false;
    m_hasAuthority = true;
    m_scheme = u"file";
    m_authority.clear();
    m_port.clear();
    m_query.clear();
    m_fragment.clear();
    // Only the path is escaped and "/" is left alone, so the separators stay readable to Parse and
    // ResolvePosix.
    m_path = EscapeChars(path, CString(kPathEscapes)).Str();
}

CString CURI::ToString(bool unescaped) const
{
    std::u16string out;
    if (!m_relative)
        out = m_scheme + u":";
    if (m_hasAuthority) {
        out += u"//" + m_authority;
        // The port follows the last ":" of the authority: a host holding a
        // ":" keeps it only when the (empty) port's ":" is written too.
        const size_t colon = m_authority.rfind(u':');
        const bool hostColon = colon != std::u16string::npos && m_authority.find(u']', colon) == std::u16string::npos;
        // Example: the authority text "a:b:" is held as "a:b" with an empty port. Written without
        // the last ":", it would be parsed again as host "a" and port "b".
        if (!m_port.empty() || hostColon)
            out += u":" + m_port;
    }
    out += m_path;
    if (!m_query.empty())
        out += u"?" + m_query;
    if (!m_fragment.empty())
        out += u"#" + m_fragment;
    // The unescaped form is not meant for parsing again: a "%23" in the path becomes a "#", which
    // would start a fragment.
    return unescaped ? CString(PercentDecode(out)) : CString(out);
}

CString CURI::ToLocalPath() const
{
    if (m_relative || m_scheme != u"file")
        return CString();
    std::u16string authority = PercentDecode(m_authority);
    std::u16string path = PercentDecode(m_path);
    std::u16string full = authority.empty() ? path : u"//" + authority + path;
    // Checked after decoding, since "%00" turns into NUL only then.
    if (full.find(u'\0') != std::u16string::npos)
        return CString();
    // Composed form.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status) && nfc) {
        icu::UnicodeString u(reinterpret_cast<const UChar*>(full.data()), int32_t(full.size()));
        icu::UnicodeString n = nfc->normalize(u, status);
        // When ICU reports a failure, the text goes on without being composed.
        if (U_SUCCESS(status))
            full.assign(reinterpret_cast<const char16_t*>(n.getBuffer()), size_t(n.length()));
    }
    // Runs on the decoded text, so dots written as "%2E%2E" are resolved too. A path without a
    // leading "/" is left as it is.
    if (!full.empty() && full[0] == u'/')
        full = ResolvePosix(full);
    return CString(full);
}

CString CURI::Unescape(const CString& text, bool)
{
    return CString(PercentDecode(text.Str()));
}

CString CURI::EscapeChars(const CString& text, const CString& chars, bool)
{
    std::u16string out;
    for (char16_t c : text.Str()) {
        if (c < 32 || c == 0x7F || chars.Str().find(c) != std::u16string::npos)
            AppendHex(out, c);
        else
            out.push_back(c);
    }
    return CString(out);
}

// Escapes byte by byte, so U+00E9 becomes "%C3%A9". "%" is not among the allowed characters: text
// that already holds escapes gets them escaped again, "%20" becoming "%2520".
CString CURI::Escape(const CString& text, int)
{
    static const std::string allowed = "-._~:/?#[]@!$&'()*+,;=";
    std::string bytes = Utf16ToUtf8(text.Str());
    std::u16string out;
    for (unsigned char b : bytes) {
        bool keep = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                    (b < 128 && allowed.find(char(b)) != std::string::npos);
        if (keep)
            out.push_back(char16_t(b));
        else
            AppendHex(out, b);
    }
    return CString(out);
}

namespace SketchUtilities {

bool ConvertFilepathToURI(const CString& path, CString& uri)
{
    if (path.IsEmpty()) {
        uri.Empty();
        return false;
    }
    CURI u;
    u.LocalPathToURI(path);
    uri = u.ToString(false);
    return true;
}

bool ConvertURIToFilepath(const CString& uri, CString& path, bool mustExist)
{
    CURI u(uri);
    if (!u.IsValidURI() || !u.IsOfType(CString(u"file")))
        return false;
    CString local = u.ToLocalPath();
    // The file test uses the decoded and resolved path, the same text that the caller receives.
    if (local.IsEmpty() || (mustExist && !FileExists(local)))
        return false;
    path = local;
    return true;
}

}  // namespace SketchUtilities
