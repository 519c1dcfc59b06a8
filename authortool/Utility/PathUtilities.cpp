#include "Utility/PathUtilities.h"

#include "Utility/Localizer.h"
#include "Utility/UtfText_p.h"

using kesto::utility_internal::AsciiLower;

namespace {

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

size_t LastSeparator(const std::u16string& s)
{
    return s.find_last_of(u"/\\");
}

bool SameComponent(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool IsDrive(const std::u16string& c)
{
    return c.size() == 2 && c[1] == u':' && ((c[0] >= u'a' && c[0] <= u'z') || (c[0] >= u'A' && c[0] <= u'Z'));
}

std::u16string LowerText(const std::u16string& s)
{
    std::u16string r(s);
    for (auto& c : r)
        c = AsciiLower(c);
    return r;
}

}  // namespace

CString GetPathDivider()
{
    return CString(u"/");
}

void GetPathFromFileName(CString& text)
{
    std::u16string path = text.Str();
    size_t pos = path.rfind(u'/');
    if (pos == std::u16string::npos)
        return;
    path.resize(pos == 0 ? 1 : pos + 1);
    text = CString(path);
}

void GetBaseFileName(CString& text)
{
    std::u16string path = text.Str();
    size_t pos = LastSeparator(path);
    if (pos != std::u16string::npos)
        path.erase(0, pos + 1);
    text = CString(path);
}

CString GetFileExtension(const CString& text)
{
    const std::u16string& name = text.Str();
    size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos)
        return CString();
    size_t sep = LastSeparator(name);
    if (sep != std::u16string::npos && sep > dot)
        return CString();
    return CString(name.substr(dot + 1));
}

CString RemoveFileExtension(const CString& text)
{
    const std::u16string& name = text.Str();
    size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0)
        return text;
    size_t sep = LastSeparator(name);
    if (sep != std::u16string::npos && sep > dot)
        return text;
    return CString(name.substr(0, dot));
}

void GetFileNameComponents(const char16_t* path, CString& folder, CString& name, CString& extension)
{
    std::u16string p = path ? std::u16string(path) : std::u16string();
    size_t sep = LastSeparator(p);
    folder = CString(sep == std::u16string::npos ? std::u16string() : p.substr(0, sep + 1));
    CString file(sep == std::u16string::npos ? p : p.substr(sep + 1));
    extension = GetFileExtension(file);
    name = RemoveFileExtension(file);
}

bool IsRelativePath(const char16_t* path)
{
    if (!path || !path[0])
        return false;
    std::u16string_view p(path);
    if (p.compare(u"..") == 0)
        return true;
    return p.size() >= 3 && p[0] == u'.' && p[1] == u'.' && IsSeparator(p[2]);
}

bool IsCurrentDirPath(const char16_t* path)
{
    if (!path || !path[0])
        return false;
    std::u16string_view p(path);
    if (p.compare(u".") == 0)
        return true;
    return p.size() >= 2 && p[0] == u'.' && IsSeparator(p[1]);
}

bool IsAbsolutePath(const CString& path)
{
    return !path.IsEmpty() && path.GetAt(0) == u'/';
}

bool PathToStack(std::vector<std::u16string>& components, const std::u16string& path)
{
    components.clear();
    if (path.empty())
        return false;
    size_t i = 0;
    bool unc = path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
    if (unc)
        i = 2;
    std::u16string current;
    for (; i < path.size(); ++i) {
        if (IsSeparator(path[i])) {
            components.push_back(current);
            current.clear();
        } else {
            current.push_back(path[i]);
        }
    }
    if (!current.empty())
        components.push_back(current);
    return unc;
}

void CreateFullPath(CString* out, const CString& baseText, const CString& pathText)
{
    const std::u16string& base = baseText.Str();
    const std::u16string& path = pathText.Str();
    if (!out || path.empty())
        return;
    if (base.empty() || IsAbsolutePath(pathText)) {
        *out = pathText;
        return;
    }
    std::u16string text;
    std::u16string* result = &text;
    std::vector<std::u16string> stack, steps;
    bool unc = PathToStack(stack, base);
    if (!stack.empty())
        stack.pop_back();  // the base names a file
    PathToStack(steps, path);
    result->clear();
    for (const auto& c : steps) {
        if (c == u".")
            continue;
        if (c == u"..") {
            if (stack.empty()) {
                out->Empty();  // climbed past the top: no path
                return;
            }
            stack.pop_back();
            continue;
        }
        stack.push_back(c);
    }
    if (!stack.empty()) {
        if (unc)
            *result = u"//";
        for (size_t i = 0; i < stack.size(); ++i) {
            if (i)
                *result += u'/';
            *result += stack[i];
        }
    }
    *out = CString(text);
}

void CreateRelativePath(CString* out, const CString& baseText, const CString& targetText)
{
    const std::u16string& base = baseText.Str();
    const std::u16string& target = targetText.Str();
    if (!out || target.empty())
        return;
    if (base.empty()) {
        *out = targetText;
        return;
    }
    std::u16string text;
    std::u16string* result = &text;
    std::vector<std::u16string> b, t;
    bool bUnc = PathToStack(b, base);
    bool tUnc = PathToStack(t, target);
    if (bUnc != tUnc) {
        *out = targetText;
        return;
    }
    const bool unc = bUnc;
    size_t n = 0;
    while (n < b.size() && n < t.size() && SameComponent(b[n], t[n]))
        ++n;
    if (n == 0 || (n == 1 && unc && t.size() == 1)) {
        *out = targetText;
        return;
    }
    result->clear();
    size_t start = n;
    if (n == b.size() || n == t.size()) {
        if (n == b.size() && t.size() > b.size())
            start = n - 1;
        --n;
    }
    if (n + 1 == b.size()) {
        *result += u"./";
    } else {
        for (size_t i = 0; i + n + 1 < b.size(); ++i)
            *result += u"../";
    }
    if (start < t.size()) {
        for (size_t i = start; i < t.size(); ++i) {
            if (t[i].empty())
                continue;
            if (i == 0 && (unc || IsDrive(t[i])))
                continue;
            *result += t[i];
            *result += u'/';
        }
    } else {
        const std::u16string& last = t.back();
        bool single = t.size() == 1;
        if (!last.empty() && (!single || (!unc && !IsDrive(last)))) {
            *result += last;
            *result += u'/';
        }
    }
    if (!result->empty())
        result->pop_back();
    *out = CString(text);
}

bool AppendToPath(CString* result, const CString& base, const CString& name, int count)
{
    std::vector<std::u16string> stack;
    bool unc = PathToStack(stack, base.Str());
    if (count < 0 || static_cast<size_t>(count) > stack.size())
        return false;
    if (!result)
        return false;
    std::u16string out = unc ? u"//" : u"";
    for (size_t i = 0; i + count < stack.size(); ++i) {
        out += stack[i];
        out += u'/';
    }
    out += name.Str();
    *result = CString(out);
    return true;
}

void MakeURLString(CString* textOut, char16_t ch, const char16_t* with)
{
    if (!textOut)
        return;
    std::u16string value = textOut->Str();
    std::u16string* text = &value;
    size_t b = text->find_first_not_of(u" \t");
    if (b == std::u16string::npos) {
        text->clear();
    } else {
        size_t e = text->find_last_not_of(u" \t");
        *text = text->substr(b, e - b + 1);
    }
    std::u16string replacement = with ? std::u16string(with) : std::u16string();
    std::u16string out;
    for (char16_t c : *text) {
        if (c == ch)
            out += replacement;
        else
            out.push_back(c);
    }
    *textOut = CString(out);
}

CString MacToUnix(const char16_t* path)
{
    std::u16string p = path ? std::u16string(path) : std::u16string();
    if (p.empty())
        return CString();
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (true) {
        size_t colon = p.find(u':', start);
        parts.push_back(p.substr(start, colon == std::u16string::npos ? std::u16string::npos : colon - start));
        if (colon == std::u16string::npos)
            break;
        start = colon + 1;
    }
    bool relative = p[0] == u':' || p.find(u':') == std::u16string::npos;
    bool trailing = p.back() == u':';
    if (trailing)
        parts.pop_back();
    size_t first = p[0] == u':' ? 1 : 0;
    std::u16string out = relative ? u"" : u"/";
    bool any = false;
    for (size_t i = first; i < parts.size(); ++i) {
        std::u16string name = parts[i];
        if (name.empty()) {
            name = u"..";
        } else {
            for (auto& c : name)
                if (c == u'/')
                    c = u':';
        }
        if (any)
            out += u'/';
        out += name;
        any = true;
    }
    if (trailing && any)
        out += u'/';
    return CString(out);
}

CString UnixToMac(const char16_t* path)
{
    std::u16string p = path ? std::u16string(path) : std::u16string();
    if (p.empty())
        return CString();
    bool absolute = p[0] == u'/';
    std::vector<std::u16string> parts;
    size_t start = absolute ? 1 : 0;
    while (start <= p.size()) {
        size_t slash = p.find(u'/', start);
        parts.push_back(p.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start));
        if (slash == std::u16string::npos)
            break;
        start = slash + 1;
    }
    std::u16string out = absolute ? u"" : u":";
    for (size_t i = 0; i < parts.size(); ++i) {
        std::u16string name = parts[i];
        if (name == u"." || (name.empty() && i + 1 < parts.size()))
            continue;
        if (name == u"..") {
            out += u":";
            continue;
        }
        for (auto& c : name)
            if (c == u':')
                c = u'/';
        out += name;
        if (i + 1 < parts.size())
            out += u':';
    }
    return CString(out);
}

namespace SketchUtilities {

CString ResolveRelativeComponentsOfPath(const CString& pathText)
{
    const std::u16string& path = pathText.Str();
    if (path.empty())
        return path;
    std::vector<std::u16string> parts;
    bool unc = PathToStack(parts, path);
    bool absolute = !unc && IsSeparator(path[0]);
    std::vector<std::u16string> out;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& c = parts[i];
        if (absolute && i == 0)
            continue;  // the root's empty component
        if (c == u"." || (c.empty() && i > 0))
            continue;
        if (c == u"..") {
            if (!out.empty() && out.back() != u"..")
                out.pop_back();
            else if (!absolute && !unc)
                out.push_back(c);
            continue;
        }
        out.push_back(c);
    }
    std::u16string r = unc ? u"//" : (absolute ? u"/" : u"");
    for (size_t i = 0; i < out.size(); ++i) {
        if (i)
            r += u'/';
        r += out[i];
    }
    if (r.empty())
        r = u".";
    else if (IsSeparator(path.back()) && r.back() != u'/')
        r += u'/';
    return CString(r);
}

namespace {

bool IsForbiddenNameChar(char16_t c)
{
    switch (c) {
    case u'"': case u'[': case u']': case u':': case u';': case u'=': case u',':
    case u'*': case u'?': case u'<': case u'>': case u'|': case u'&': case u'\\':
        return true;
    default:
        return c < 0x20 || c == 0x7F;
    }
}

std::u16string Reference(char16_t c)
{
    std::string s = "&#" + std::to_string(unsigned(c)) + ";";
    return std::u16string(s.begin(), s.end());
}

}  // namespace

bool MakeValidFilename(CString& nameText, bool encode, bool keepFolderSteps)
{
    const std::u16string name = nameText.Str();
    if (name.empty() || name.size() > 249)
        return false;
    // Pass 1: characters that no name may hold.
    std::u16string s;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (IsForbiddenNameChar(c)) {
            if (encode)
                s += Reference(c);
            continue;
        }
        if (c == u'/' && !s.empty() && s.back() == u'.' && s.size() >= 2 && s[s.size() - 2] != u'.' &&
            s[s.size() - 2] != u'/') {
            // "name./rest": the separator after a trailing dot goes.
            if (encode)
                s += Reference(c);
            continue;
        }
        s.push_back(c);
    }
    if (!s.empty() && s.back() == u'.') {
        s.pop_back();
        if (encode)
            s += Reference(u'.');
    }
    // Pass 2: per "/"-separated part, blanks at either end and dot-only parts.
    std::u16string out;
    size_t start = 0;
    while (true) {
        size_t slash = s.find(u'/', start);
        std::u16string part = s.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
        if ((part == u"." || part == u"..") && !keepFolderSteps) {
            std::u16string enc;
            for (size_t k = 0; k < part.size(); ++k)
                enc += Reference(u'.');
            part = enc;
        } else if (!part.empty() && part != u"." && part != u"..") {
            if (part.front() == u' ')
                part = Reference(u' ') + part.substr(1);
            if (part.size() > 1 && part.back() == u' ')
                part = part.substr(0, part.size() - 1) + Reference(u' ');
            else if (part == u" ")
                part = Reference(u' ');
        }
        out += part;
        if (slash == std::u16string::npos)
            break;
        out += u'/';
        start = slash + 1;
    }
    nameText = CString(out);
    return true;
}

bool IsValidFilename(const CString& nameText)
{
    const std::u16string& name = nameText.Str();
    if (name.empty() || name.size() > 249)
        return false;
    std::u16string bad = LoadLocalizedText("$$$/private/IDS_TEMPLATE_BAD_FILE_CHARS=./\\[]:;=,*?<>|");
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\')
            return false;
        if (bad.find(c) != std::u16string::npos)
            return false;
    }
    return name != u"." && name != u"..";
}

bool DoesFileHaveExt(const CString& nameText, const CString& extText)
{
    const std::u16string& name = nameText.Str();
    const std::u16string& ext = extText.Str();
    if (ext.size() > name.size())
        return false;
    return LowerText(name.substr(name.size() - ext.size())) == LowerText(ext);
}

bool IsJsksFile(const CString& pathText)
{
    const std::u16string& path = pathText.Str();
    size_t dot = path.rfind(u'.');
    return dot != std::u16string::npos && LowerText(path.substr(dot)) == u".jsks";
}

bool IsScriptFile(const CString& pathText)
{
    const std::u16string& path = pathText.Str();
    size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos)
        return false;
    std::u16string ext = LowerText(path.substr(dot));
    return ext == u".jsks" || ext == u".as" || ext == u".txt" || ext == u".asc" || ext == u".xml";
}

}  // namespace SketchUtilities
