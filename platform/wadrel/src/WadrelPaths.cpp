/*
 * Decides whether a path inside a container stays inside it, also when dots, slashes or
 * backslashes are written as character references or percent codes. IsSafeContainerPath() checks
 * the plain text, decodes one level through DecodePathReferences(), unwraps encoded "&" and "%"
 * signs, and starts again until nothing changes. Each form met on the way has to pass
 * IsSafePlain().
 */
#include "wadrel/WadrelPaths.h"

#include <cctype>

namespace wadrel {

namespace {

// Only the text is lowered, so word must already be lower case. at must not exceed text.size(), or
// the subtraction wraps round.
bool EqualsNoCase(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    }
    return true;
}

// The character a reference at `at` stands for, and its length; 0 when none.
char ReferenceAt(std::string_view text, size_t at, size_t& length)
{
    struct Form {
        std::string_view text;
        char ch;
    };
    // Entries are lower case as EqualsNoCase() needs; "%2F" in a path therefore matches "%2f".
    static const Form kForms[] = {
        {"&#046", '.'}, {"&#047", '/'}, {"&#092", '\\'}, {"&#46", '.'},   {"&#47", '/'},
        {"&#92", '\\'}, {"&#x2e", '.'}, {"&#x2f", '/'},  {"&#x5c", '\\'}, {"%2e", '.'},
        {"%2f", '/'},   {"%5c", '\\'},
    };
    for (const Form& form : kForms) {
        if (EqualsNoCase(text, at, form.text)) {
            length = form.text.size();
            // The semicolon is optional and belongs to the "&" forms only: "&#047;" uses 6
            // characters and "&#047" uses 5, while in "%2f;" the semicolon stays in the path.
            if (form.text[0] == '&' && at + length < text.size() && text[at + length] == ';')
                ++length;
            return form.ch;
        }
    }
    length = 0;
    return 0;
}

// A folder may end in one slash: "a/b/" passes as a folder but fails as a file, since its last
// segment is empty. "a//" fails either way.
bool IsSafePlain(std::string_view path, bool folder)
{
    if (path.empty() || path[0] == '/')
        return false;
    if (folder && path.back() == '/')
        path.remove_suffix(1);
    if (path.empty())
        return false;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('/', start);
        std::string_view segment = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    for (char c : path) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\')
            return false;
    }
    // A drive letter makes a path absolute elsewhere; a colon inside a name is an ordinary character here.
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return false;
    return true;
}

}  // namespace

// Makes a single pass and does not look again at what it wrote. A length of 0, not the character,
// tells that no reference was found.
std::string DecodePathReferences(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size();) {
        size_t length = 0;
        char ch = (path[i] == '&' || path[i] == '%') ? ReferenceAt(path, i, length) : 0;
        if (length) {
            out.push_back(ch);
            i += length;
        } else {
            out.push_back(path[i++]);
        }
    }
    return out;
}

bool IsSafeContainerPath(std::string_view path, bool folder)
{
    std::string current(path);
    // Each pass undoes one level of nesting ("&#038;#047" and the like need
    // more than one); a path stays refused as soon as one form is unsafe.
    for (int pass = 0; pass < 8; ++pass) {
        if (!IsSafePlain(current, folder))
            return false;
        // For "a/%252e%252e/b" the first pass yields "a/%2e%2e/b", the second "a/../b", and the
        // third refuses the ".." segment.
        std::string decoded = DecodePathReferences(current);
        // "&#038;" and "&amp;" make a new "&" that may start another reference.
        std::string next;
        next.reserve(decoded.size());
        for (size_t i = 0; i < decoded.size();) {
            if (EqualsNoCase(decoded, i, "&amp;")) {
                next.push_back('&');
                i += 5;
            } else if (EqualsNoCase(decoded, i, "&#038;")) {
                next.push_back('&');
                i += 6;
            } else if (EqualsNoCase(decoded, i, "&#38;")) {
                next.push_back('&');
                i += 5;
            } else if (EqualsNoCase(decoded, i, "%25")) {
                next.push_back('%');
                i += 3;
            } else {
                next.push_back(decoded[i++]);
            }
        }
        // Nothing was left to decode, and this very text passed the check above. A path still
        // changing after eight passes is refused.
        if (next == current)
            return true;
        current = std::move(next);
    }
    return false;
}

}  // namespace wadrel
