// CURI: a parsed URI.
//
// Parsing: a text without ":" is a relative URI whose whole text is its path
// (scheme "unknown"). Otherwise the scheme is the text before the first ":",
// lower-cased; a rest beginning "//" carries an authority up to the next "/"
// (a ":" in it splits off the port; non-"file" hosts are lower-cased); then
// the path, "?" query and "#" fragment. In a "file" path "/X:" (a drive
// letter) becomes "/X|". The URI is valid when its scheme has at least two
// characters of the scheme alphabet and its path holds no "\".
#pragma once

#include "mivrel/String.h"

class CURI {
public:
    CURI();
    explicit CURI(const CString& text);

    bool IsValidURI() const { return m_valid; }
    CString GetScheme() const;  // unescaped
    bool IsOfType(const CString& scheme) const;
    // The path ends with the extension (with its dot), letter case ignored.
    bool IsOfFileType(const CString& extension) const;
    bool IsRelative() const { return m_relative; }
    bool IsDirectory() const;  // the path ends with "/"
    // The six parts, unescaped.
    void GetParts(CString& scheme, CString& authority, CString& port, CString& path, CString& query,
                  CString& fragment) const;

    // A "file" URI of a local path; the path is kept escaped (controls,
    // blank, '"', "\", "`", "<", ">", "#", "%", "{", "}", "|", "^", "[", "]"
    // and "?").
    void LocalPathToURI(const CString& path);
    // The URI's text; `unescaped` false keeps the escapes.
    CString ToString(bool unescaped = false) const;
    // The local path of a "file" URI (percent-decoded, "." and ".." resolved,
    // composed Unicode); "" for any other scheme or a path holding NUL.
    CString ToLocalPath() const;

    // Percent-decoding through UTF-8.
    static CString Unescape(const CString& text, bool unused = false);
    // Each character of `chars` or below 32 as "%" and two hexadecimal digits.
    static CString EscapeChars(const CString& text, const CString& chars, bool unused = false);
    // Every character not allowed in an address, as UTF-8 "%XX" escapes.
    static CString Escape(const CString& text, int unused = 0);

private:
    void Parse(const std::u16string& text);

    bool m_valid = true;
    bool m_relative = true;
    bool m_hasAuthority = false;
    std::u16string m_scheme = u"unknown";
    std::u16string m_authority, m_port, m_path, m_query, m_fragment;
};

namespace SketchUtilities {
// The file URI text of a local path; an empty path empties `uri` (false).
bool ConvertFilepathToURI(const CString& path, CString& uri);
// The local path of a valid "file" URI text, which must exist when asked;
// otherwise false with `path` unchanged.
bool ConvertURIToFilepath(const CString& uri, CString& path, bool mustExist);
}  // namespace SketchUtilities
