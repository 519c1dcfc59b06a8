#include "JavaScript/Interp/JSExtensionFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <js/Array.h>
#include <js/Realm.h>
#include <jsapi.h>

#include "JavaScript/Interp/ExtensionAPI.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "Utility/URI.h"

namespace jsextensions {

namespace fileentries {

namespace fs = std::filesystem;

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The path of a valid URI (empty for another scheme); nullopt when invalid.
std::optional<fs::path> PathOf(const char16_t* uri, bool dropTrailingSlash = false)
{
    if (!uri)
        return std::nullopt;
    std::u16string text(uri);
    if (dropTrailingSlash && text.size() > 1 && text.back() == u'/')
        text.pop_back();
    const CURI parsed{CString(text)};
    if (!parsed.IsValidURI())
        return std::nullopt;
    return fs::path(parsed.ToLocalPath().ToUtf8());
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    return !path.empty() && fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Removes the path and what lies below it; links are removed, never
// followed.
bool DeleteDeep(const fs::path& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

HVBool ConfigFileExists(const char16_t* uri)
{
    if (!uri)
        return 0;
    const CURI parsed{CString(uri)};
    if (!parsed.IsValidURI() || parsed.GetScheme() != CString(u"file"))
        return 0;
    return Exists(fs::path(parsed.ToLocalPath().ToUtf8())) ? 1 : 0;
}

HVBool UCConfigFileExists(const char16_t* uri)
{
    const auto path = PathOf(uri);
    return path && Exists(*path) ? 1 : 0;
}

HVBool RemoveConfigFolder(const char16_t* uri)
{
    const auto path = PathOf(uri);
    if (!path)
        return 0;
    DeleteDeep(*path);
    return Exists(*path) ? 0 : 1;
}

HVBool DeleteConfigFile(const char16_t* uri)
{
    const auto path = PathOf(uri);
    if (!path)
        return 0;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(*path, ec)))
        fs::remove(*path, ec);
    return Exists(*path) ? 0 : 1;
}

HVBool DeleteUCConfigFile(const char16_t* uri)
{
    const auto path = PathOf(uri);
    if (!path || !Exists(*path))
        return 0;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(*path, ec)))
        return DeleteDeep(*path) ? 1 : 0;
    return fs::remove(*path, ec) && !ec ? 1 : 0;
}

HVBool RemoveUCConfigFolder(const char16_t* uri)
{
    const auto path = PathOf(uri);
    if (!path)
        return 0;
    if (Exists(*path))
        DeleteDeep(*path);
    return Exists(*path) ? 0 : 1;
}

HVBool CreateUCConfigFolder(const char16_t* uri)
{
    const auto path = PathOf(uri, true);
    if (!path || path->empty() || Exists(*path))
        return 0;
    std::error_code ec;
    fs::create_directories(*path, ec);
    return !ec && fs::is_directory(*path, ec) ? 1 : 0;
}

HVBool GetUCConfigFileAttributes(const char16_t* uri, int64_t* attributes, int64_t* size, int64_t* modified,
                                 int64_t* created)
{
    if (!uri)
        return 0;
    for (int64_t* out : {attributes, size, modified, created})
        if (out)
            *out = 0;
    const auto path = PathOf(uri, true);
    if (!path || path->empty())
        return 0;
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0)
        return 0;
    int64_t bits = 0;
    if (S_ISDIR(st.st_mode))
        bits |= 0x10;
    if (!(st.st_mode & S_IWUSR))
        bits |= 1;
    if (path->filename().string().rfind('.', 0) == 0)
        bits |= 2;
    if (attributes)
        *attributes = bits;
    if (size)
        *size = static_cast<int32_t>(st.st_size);
    if (modified)
        *modified = st.st_mtime;
    if (created)
        *created = st.st_ctime;
    return 1;
}

HVBool SetUCConfigFileAttributes(const char16_t* uri, int64_t bits)
{
    const auto path = PathOf(uri);
    if (!path || path->empty())
        return 0;
    std::error_code ec;
    const fs::perms perms = fs::status(*path, ec).permissions();
    if (ec)
        return 0;
    const fs::perms write = fs::perms::owner_write;
    fs::permissions(*path, (bits & 1) ? perms & ~write : perms | write, ec);
    return ec ? 0 : 1;
}

HVBool ReadUCConfigFile(JSContext* cx, const char16_t* uri, const char16_t*, HVValue* out)
{
    const auto path = PathOf(uri);
    cx = cx ? cx : jsinterp::Context();
    if (!path || !cx)
        return 0;
    std::u16string text;
    std::ifstream in(*path, std::ios::binary);
    if (in) {
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text = DecodeConfigText(bytes);
    }
    std::optional<JSAutoRealm> realm;
    if (!JS::GetCurrentRealmOrNull(cx) && jsinterp::HostGlobal())
        realm.emplace(cx, jsinterp::HostGlobal());
    JSString* str = JS_NewUCStringCopyN(cx, text.data(), text.size());
    if (!str)
        return 0;
    if (out)
        *out = JS::StringValue(str).asRawBits();
    return 1;
}

HVBool WriteUCConfigFile(const char16_t* uri, const char16_t* mode, const char16_t* content, const char16_t*,
                         HVValue* out)
{
    const auto path = PathOf(uri);
    if (!path || !mode)
        return 0;
    const bool append = mode[0] == u'a';
    std::ofstream file(*path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    bool written = false;
    if (file) {
        std::string bytes = CString(content ? content : u"").ToUtf8();
        bytes.resize(std::strlen(bytes.c_str()));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        written = !file.fail();
    }
    if (out)
        *out = JS::BooleanValue(written).asRawBits();
    return 1;
}

HVBool CopyUCConfigFile(const char16_t* source, const char16_t* target, HVValue* out)
{
    const auto from = PathOf(source), to = PathOf(target);
    if (!from || !to)
        return 0;
    bool copied = false;
    if (Exists(*from) && !Exists(*to)) {
        std::error_code ec;
        fs::create_directories(to->parent_path(), ec);
        copied = fs::copy_file(*from, *to, ec) && !ec;
    }
    if (out)
        *out = JS::BooleanValue(copied).asRawBits();
    return 1;
}

JSObject* GetUCConfigFolderList(JSContext* cx, const char16_t* uri, const char16_t* filter)
{
    cx = cx ? cx : jsinterp::Context();
    if (!cx || !uri)
        return nullptr;
    const CURI parsed{CString(uri)};
    if (!parsed.IsValidURI())
        return nullptr;
    const char16_t kind = filter && filter[0] ? Lower(filter[0]) : u'\0';
    const bool filesOnly = kind == u'f', foldersOnly = kind == u'd';
    const std::u16string path = parsed.ToLocalPath().Str();
    const std::size_t slash = path.rfind(u'/');
    std::u16string folder, mask = path;
    if (slash != std::u16string::npos && slash + 1 < path.size()) {
        folder = path.substr(0, slash);
        mask = path.substr(slash + 1);
    }
    std::vector<std::u16string> names;
    std::error_code ec;
    if (!folder.empty())
        for (fs::directory_iterator it(fs::path(CString(folder).ToUtf8()), ec), end; !ec && it != end; it.increment(ec)) {
            const bool isFolder = it->is_directory(ec);
            if ((filesOnly && isFolder) || (foldersOnly && !isFolder))
                continue;
            const std::u16string name = it->path().filename().u16string();
            if (!mask.empty() && mask != u"*" && !MatchesMask(name, mask))
                continue;
            if (name == u"." || name == u"..")
                continue;
            names.push_back(name);
        }
    std::optional<JSAutoRealm> realm;
    if (jsinterp::HostGlobal())
        realm.emplace(cx, jsinterp::HostGlobal());
    JS::RootedValueVector items(cx);
    for (const std::u16string& name : names) {
        JSString* str = JS_NewUCStringCopyN(cx, name.data(), name.size());
        if (!str || !items.append(JS::StringValue(str)))
            return nullptr;
    }
    return JS::NewArrayObject(cx, items);
}

// The result buffers of the two conversions, each replaced by its next call.
std::u16string& Buffer(int which)
{
    static std::u16string buffers[2];
    return buffers[which];
}

const char16_t* PlatformPathToURI(JSContext*, const char16_t* path)
{
    std::u16string& result = Buffer(0);
    result.clear();
    if (path && path[0] && std::u16string(path).rfind(u"file://", 0) != 0) {
        CURI uri;
        uri.LocalPathToURI(CString(path));
        result = uri.ToString().Str();
    }
    return result.c_str();
}

const char16_t* URIToPlatformPath(JSContext*, const char16_t* uri)
{
    std::u16string& result = Buffer(1);
    result.clear();
    if (uri && uri[0]) {
        const CURI parsed{CString(uri)};
        if (parsed.IsValidURI())
            result = parsed.ToLocalPath().Str();
    }
    return result.c_str();
}

// File names on this system are kept as they are given: the decomposed
// form is a copy of the text.
char16_t* DecomposeUnicodePath(JSContext*, const char16_t* path)
{
    const std::u16string text = path ? path : u"";
    auto* copy = new (std::nothrow) char16_t[text.size() + 1];
    if (!copy)
        return nullptr;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    return copy;
}

template <class F>
void* Entry(F f)
{
    return reinterpret_cast<void*>(f);
}

} // namespace fileentries

using namespace fileentries;

bool MatchesMask(const std::u16string& name, const std::u16string& mask)
{
    std::size_t n = 0, m = 0;
    while (m < mask.size() && n < name.size()) {
        const char16_t c = mask[m];
        if (c == u'?') {
            ++n;
            ++m;
        } else if (c == u'*') {
            ++m;
            if (m == mask.size()) {
                n = name.size();
                break;
            }
            const char16_t next = Lower(mask[m]);
            while (n < name.size() && Lower(name[n]) != next)
                ++n;
            if (n == name.size())
                return false;
            ++n;
            ++m;
        } else {
            if (Lower(c) != Lower(name[n]))
                return false;
            ++n;
            ++m;
        }
    }
    return n == name.size() && m == mask.size();
}

std::u16string DecodeConfigText(std::string_view bytes)
{
    std::u16string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
            if (!unit)
                break;
            text += unit;
        }
        return text;
    }
    const std::size_t start = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    const std::size_t zero = bytes.find('\0', start);
    return CString::FromUtf8(bytes.substr(start, zero == std::string_view::npos ? std::string_view::npos : zero - start))
        .Str();
}

void AddFileEntries(HVCallbacks& table)
{
    void** s = table.slots;
    s[22] = fileentries::Entry(&ConfigFileExists);
    s[27] = fileentries::Entry(&RemoveConfigFolder);
    s[28] = fileentries::Entry(&DeleteConfigFile);
    s[29] = fileentries::Entry(&GetUCConfigFolderList);
    s[30] = fileentries::Entry(&UCConfigFileExists);
    s[32] = fileentries::Entry(&GetUCConfigFileAttributes);
    s[33] = fileentries::Entry(&SetUCConfigFileAttributes);
    s[34] = fileentries::Entry(&CreateUCConfigFolder);
    s[35] = fileentries::Entry(&RemoveUCConfigFolder);
    s[36] = fileentries::Entry(&DeleteUCConfigFile);
    s[38] = fileentries::Entry(&ReadUCConfigFile);
    s[39] = fileentries::Entry(&WriteUCConfigFile);
    s[41] = fileentries::Entry(&CopyUCConfigFile);
    s[49] = fileentries::Entry(&PlatformPathToURI);
    s[50] = fileentries::Entry(&URIToPlatformPath);
    s[51] = fileentries::Entry(&DecomposeUnicodePath);
}

} // namespace jsextensions
