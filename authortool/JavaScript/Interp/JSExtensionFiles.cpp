/*
 * Gives extensions their file functions through a C table of slots: testing, deleting, creating,
 * reading, writing, copying and listing files named by URIs. AddFileEntries fills the slots, and a
 * call then arrives with raw text and engine pointers, which are cast back to the engine's types.
 * The URI is turned into a local path, mostly by PathOf, and the file system is asked with error
 * codes instead of exceptions. Reading, writing and copying hand a script value back through a
 * separate result, so their return value tells just whether the call could be carried out.
 */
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
#include "Utility/StringUtilities.h"
#include "Utility/URI.h"

namespace jsextensions {

namespace fileentries {

namespace fs = std::filesystem;

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The table's texts and context are the engine's own behind the C
// interface.
const char16_t* U(const HVChar* text)
{
    return reinterpret_cast<const char16_t*>(text);
}

JSContext* Engine(HVContext* cx)
{
    return reinterpret_cast<JSContext*>(cx);
}

// The path of a valid URI (empty for another scheme); nullopt when invalid.
std::optional<fs::path> PathOf(const HVChar* hostUri, bool dropTrailingSlash = false)
{
    if (!hostUri)
        return std::nullopt;
    std::u16string text(U(hostUri));
    if (dropTrailingSlash && text.size() > 1 && text.back() == u'/')
        text.pop_back();
    const CURI parsed{CString(text)};
    if (!parsed.IsValidURI())
        return std::nullopt;
    return fs::path(parsed.ToLocalPath().ToUtf8());
}

bool Exists(const fs::path& path)
{
    // A link counts as existing even when its target is gone, since symlink_status does not follow
    // it. An error, such as a folder that may not be searched, counts as not existing.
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

HVBool ConfigFileExists(const HVChar* hostUri)
{
    const char16_t* uri = U(hostUri);
    if (!uri)
        return 0;
    const CURI parsed{CString(uri)};
    if (!parsed.IsValidURI() || parsed.GetScheme() != CString(u"file"))
        return 0;
    return Exists(fs::path(parsed.ToLocalPath().ToUtf8())) ? 1 : 0;
}

HVBool UCConfigFileExists(const HVChar* uri)
{
    const auto path = PathOf(uri);
    return path && Exists(*path) ? 1 : 0;
}

HVBool RemoveConfigFolder(const HVChar* uri)
{
    const auto path = PathOf(uri);
    if (!path)
        return 0;
    // The outcome is judged by whether the path is gone, not by DeleteDeep's result, so a folder
    // that was not there to begin with gives 1.
    DeleteDeep(*path);
    return Exists(*path) ? 0 : 1;
}

HVBool DeleteConfigFile(const HVChar* uri)
{
    const auto path = PathOf(uri);
    if (!path)
        return 0;
    std::error_code ec;
    // A folder is left alone, and as it still exists the result is 0. A link to a folder is no
    // folder here, so the link itself is removed. A missing file gives 1.
    if (!fs::is_directory(fs::symlink_status(*path, ec)))
        fs::remove(*path, ec);
    return Exists(*path) ? 0 : 1;
}

HVBool DeleteUCConfigFile(const HVChar* uri)
{
    const auto path = PathOf(uri);
    // Unlike in DeleteConfigFile, a missing path gives 0, and a folder is deleted with all it
    // holds.
    if (!path || !Exists(*path))
        return 0;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(*path, ec)))
        return DeleteDeep(*path) ? 1 : 0;
    return fs::remove(*path, ec) && !ec ? 1 : 0;
}

HVBool RemoveUCConfigFolder(const HVChar* uri)
{
    const auto path = PathOf(uri);
    if (!path)
        return 0;
    if (Exists(*path))
        DeleteDeep(*path);
    return Exists(*path) ? 0 : 1;
}

HVBool CreateUCConfigFolder(const HVChar* uri)
{
    const auto path = PathOf(uri, true);
    // Something already at the path, be it a folder, a file or a link, gives 0. Missing parents
    // are created along with the folder.
    if (!path || path->empty() || Exists(*path))
        return 0;
    std::error_code ec;
    fs::create_directories(*path, ec);
    return !ec && fs::is_directory(*path, ec) ? 1 : 0;
}

HVBool GetUCConfigFileAttributes(const HVChar* uri, int64_t* attributes, int64_t* size, int64_t* modified,
                                 int64_t* created)
{
    if (!uri)
        return 0;
    // Zeroed before the path is checked, so a failure from here on leaves zeros, while a null uri
    // leaves the caller's values as they were.
    for (int64_t* out : {attributes, size, modified, created})
        if (out)
            *out = 0;
    const auto path = PathOf(uri, true);
    if (!path || path->empty())
        return 0;
    struct stat st {};
    // stat follows links, unlike Exists, so a link is described by its target, and one without a
    // target gives 0.
    if (::stat(path->c_str(), &st) != 0)
        return 0;
    // The flags add up: a folder named .cache without owner write permission gives 0x10 + 1 + 2 =
    // 0x13.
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

HVBool SetUCConfigFileAttributes(const HVChar* uri, int64_t bits)
{
    const auto path = PathOf(uri);
    if (!path || path->empty())
        return 0;
    std::error_code ec;
    const fs::perms perms = fs::status(*path, ec).permissions();
    if (ec)
        return 0;
    const fs::perms write = fs::perms::owner_write;
    // Just the lowest bit is looked at, and just the owner's write permission changes: mode 0644
    // with bits 1 becomes 0444, and bits 0 makes it 0644 again.
    fs::permissions(*path, (bits & 1) ? perms & ~write : perms | write, ec);
    return ec ? 0 : 1;
}

HVBool ReadUCConfigFile(HVContext* hostCx, const HVChar* uri, const HVChar*, HVValue* out)
{
    JSContext* cx = Engine(hostCx);
    const auto path = PathOf(uri);
    cx = cx ? cx : jsinterp::Context();
    if (!path || !cx)
        return 0;
    std::u16string text;
    std::ifstream in(*path, std::ios::binary);
    // A file that cannot be opened reads as empty text, and the call still returns 1.
    if (in) {
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text = DecodeConfigText(bytes);
    }
    std::optional<JSAutoRealm> realm;
    // The string has to be made in a realm; the host's is entered if the caller has none, and
    // otherwise the caller's stays.
    if (!JS::GetCurrentRealmOrNull(cx) && jsinterp::HostGlobal())
        realm.emplace(cx, jsinterp::HostGlobal());
    JSString* str = JS_NewUCStringCopyN(cx, text.data(), text.size());
    if (!str)
        return 0;
    if (out)
        *out = JS::StringValue(str).asRawBits();
    return 1;
}

HVBool WriteUCConfigFile(const HVChar* uri, const HVChar* hostMode, const HVChar* hostContent, const HVChar*,
                         HVValue* out)
{
    const auto path = PathOf(uri);
    const char16_t* mode = U(hostMode);
    const char16_t* content = U(hostContent);
    if (!path || !mode)
        return 0;
    // The first letter decides: "a" appends, and another mode replaces the content.
    const bool append = mode[0] == u'a';
    std::ofstream file(*path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    bool written = false;
    if (file) {
        std::string bytes = CString(content ? content : u"").ToUtf8();
        bytes.resize(std::strlen(bytes.c_str()));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, because closing flushes the buffer and a write error may show up
        // just then.
        file.close();
        written = !file.fail();
    }
    if (out)
        *out = JS::BooleanValue(written).asRawBits();
    return 1;
}

HVBool CopyUCConfigFile(const HVChar* source, const HVChar* target, HVValue* out)
{
    const auto from = PathOf(source), to = PathOf(target);
    if (!from || !to)
        return 0;
    bool copied = false;
    // An existing target is not overwritten; the call then returns 1 with false in out.
    if (Exists(*from) && !Exists(*to)) {
        std::error_code ec;
        fs::create_directories(to->parent_path(), ec);
        copied = fs::copy_file(*from, *to, ec) && !ec;
    }
    if (out)
        *out = JS::BooleanValue(copied).asRawBits();
    return 1;
}

HVObject* GetUCConfigFolderList(HVContext* hostCx, const HVChar* hostUri, const HVChar* hostFilter)
{
    JSContext* cx = Engine(hostCx);
    const char16_t* uri = U(hostUri);
    const char16_t* filter = U(hostFilter);
    cx = cx ? cx : jsinterp::Context();
    if (!cx || !uri)
        return nullptr;
    const CURI parsed{CString(uri)};
    if (!parsed.IsValidURI())
        return nullptr;
    // The first letter decides, in either case: f lists files, d lists folders, and another filter
    // or none lists both.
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
    // An error ends the walk, and the names found so far are still returned, in the order the file
    // system gives them.
    if (!folder.empty())
        for (fs::directory_iterator it(fs::path(CString(folder).ToUtf8()), ec), end; !ec && it != end; it.increment(ec)) {
            const bool isFolder = it->is_directory(ec);
            if ((filesOnly && isFolder) || (foldersOnly && !isFolder))
                continue;
            // A name written decomposed (as some file systems keep them) is
            // listed, and matched, composed.
            std::u16string name = it->path().filename().u16string();
            if (!SketchUtilities::IsPlainASCII(name.c_str()))
                name = SketchUtilities::ToComposedChars(CString(name)).Str();
            if (!mask.empty() && mask != u"*" && !MatchesMask(name, mask))
                continue;
            if (name == u"." || name == u"..")
                continue;
            names.push_back(name);
        }
    std::optional<JSAutoRealm> realm;
    if (jsinterp::HostGlobal())
        realm.emplace(cx, jsinterp::HostGlobal());
    // The vector roots the strings, which the collector could otherwise free while later ones and
    // the array are made.
    JS::RootedValueVector items(cx);
    for (const std::u16string& name : names) {
        JSString* str = JS_NewUCStringCopyN(cx, name.data(), name.size());
        if (!str || !items.append(JS::StringValue(str)))
            return nullptr;
    }
    return reinterpret_cast<HVObject*>(JS::NewArrayObject(cx, items));
}

// The result buffers of the two conversions, each replaced by its next call.
std::u16string& Buffer(int which)
{
    static std::u16string buffers[2];
    return buffers[which];
}

const HVChar* PlatformPathToURI(HVContext*, const HVChar* hostPath)
{
    const char16_t* path = U(hostPath);
    std::u16string& result = Buffer(0);
    result.clear();
    // Text that is already a file URI gives an empty result, and so does null; the returned
    // pointer itself is not null.
    if (path && path[0] && std::u16string(path).rfind(u"file://", 0) != 0) {
        CURI uri;
        uri.LocalPathToURI(CString(path));
        result = uri.ToString().Str();
    }
    return reinterpret_cast<const HVChar*>(result.c_str());
}

const HVChar* URIToPlatformPath(HVContext*, const HVChar* hostUri)
{
    const char16_t* uri = U(hostUri);
    std::u16string& result = Buffer(1);
    result.clear();
    if (uri && uri[0]) {
        const CURI parsed{CString(uri)};
        if (parsed.IsValidURI())
            result = parsed.ToLocalPath().Str();
    }
    return reinterpret_cast<const HVChar*>(result.c_str());
}

// File names on this system are kept as they are given: the decomposed
// form is a copy of the text.
HVChar* DecomposeUnicodePath(HVContext*, const HVChar* path)
{
    const std::u16string text = path ? U(path) : u"";
    // The array passes to the caller, as nothing here frees it. A null path gives an empty text.
    auto* copy = new (std::nothrow) HVChar[text.size() + 1];
    if (!copy)
        return nullptr;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    return copy;
}

// A table entry of exactly the slot's declared type.
template <class Signature>
void* FileEntry(Signature* f)
{
    return reinterpret_cast<void*>(f);
}

} // namespace fileentries

using namespace fileentries;

bool MatchesMask(const std::u16string& name, const std::u16string& mask)
{
    // Name and mask are walked side by side, ignoring the case of ASCII letters. For notes.TXT and
    // *.txt the star skips to the first dot, at 5, both sides step past it, and T, X, T are
    // compared with t, x, t; both are then used up, so the name matches.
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
    // Without the casts a byte of 0x80 or more would be negative where char is signed, and the
    // mark would not be recognised.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // Units are read low byte first: FF FE 41 00 42 gives the one unit 0x0041, and the odd
        // last byte is dropped for want of a partner.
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
    // A zero byte ends the text here, just as a zero unit does above.
    return CString::FromUtf8(bytes.substr(start, zero == std::string_view::npos ? std::string_view::npos : zero - start))
        .Str();
}

void AddFileEntries(HVCallbacks& table)
{
    using Text = const HVChar*;
    // The slots hold void*, where a function's type is lost. Writing out the signature at each
    // entry makes the compiler refuse a function whose parameters no longer fit it.
    void** s = table.slots;
    s[kHV_ConfigFileExists] = FileEntry<HVBool(Text)>(&ConfigFileExists);
    s[kHV_RemoveConfigFolder] = FileEntry<HVBool(Text)>(&RemoveConfigFolder);
    s[kHV_DeleteConfigFile] = FileEntry<HVBool(Text)>(&DeleteConfigFile);
    s[kHV_GetUCConfigFolderList] = FileEntry<HVObject*(HVContext*, Text, Text)>(&GetUCConfigFolderList);
    s[kHV_UCConfigFileExists] = FileEntry<HVBool(Text)>(&UCConfigFileExists);
    s[kHV_GetUCConfigFileAttributes] =
        FileEntry<HVBool(Text, int64_t*, int64_t*, int64_t*, int64_t*)>(&GetUCConfigFileAttributes);
    s[kHV_SetUCConfigFileAttributes] = FileEntry<HVBool(Text, int64_t)>(&SetUCConfigFileAttributes);
    s[kHV_CreateUCConfigFolder] = FileEntry<HVBool(Text)>(&CreateUCConfigFolder);
    s[kHV_RemoveUCConfigFolder] = FileEntry<HVBool(Text)>(&RemoveUCConfigFolder);
    s[kHV_DeleteUCConfigFile] = FileEntry<HVBool(Text)>(&DeleteUCConfigFile);
    s[kHV_ReadUCConfigFile] = FileEntry<HVBool(HVContext*, Text, Text, HVValue*)>(&ReadUCConfigFile);
    s[kHV_WriteUCConfigFile] = FileEntry<HVBool(Text, Text, Text, Text, HVValue*)>(&WriteUCConfigFile);
    s[kHV_CopyUCConfigFile] = FileEntry<HVBool(Text, Text, HVValue*)>(&CopyUCConfigFile);
    s[kHV_PlatformPathToURI] = FileEntry<Text(HVContext*, Text)>(&PlatformPathToURI);
    s[kHV_URIToPlatformPath] = FileEntry<Text(HVContext*, Text)>(&URIToPlatformPath);
    s[kHV_DecomposeUnicodePath] = FileEntry<HVChar*(HVContext*, Text)>(&DecomposeUnicodePath);
}

} // namespace jsextensions
