/*
 * Implements file and folder values on top of std::filesystem, converting between UTF-16 paths and
 * the system's UTF-8 at each call. Paths are handled as plain text: the helpers trim, join and
 * split them at "/", and the disk is reached through ToPath or stat. Queries swallow the error
 * code and answer with a default, while changing operations hand it to ThrowFileError. Folder
 * listings are gathered in full by List and then handed to iterators that share the result.
 */
#include "revozodod/FileSupport.h"

#include "revozodod/Errors.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace revozodod::filesupport {

namespace {

fs::path ToPath(const UTF16String& path)
{
    return fs::path(utility::UTF16to8(path));
}

UTF16String FromPath(const fs::path& path)
{
    return utility::UTF8to16(path.string());
}

// The path without trailing separators ("/" itself stays).
UTF16String Trimmed(UTF16String path)
{
    // The size test keeps a lone "/" from becoming an empty path, which would mean no path at all;
    // "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return path;
}

UTF16String Join(const UTF16String& folder, const UTF16String& name)
{
    // An empty folder yields the bare name, so a relative name does not turn into one at the root.
    if (folder.empty())
        return name;
    if (folder.back() == u'/')
        return folder + name;
    return folder + u'/' + name;
}

UTF16String LastComponent(const UTF16String& path)
{
    const auto slash = path.rfind(u'/');
    return slash == UTF16String::npos ? path : path.substr(slash + 1);
}

UTF16String ParentPath(const UTF16String& path)
{
    // "/usr/lib" gives "/usr", "/usr" gives "/", and a name without a separator gives the empty
    // path.
    const auto slash = path.rfind(u'/');
    if (slash == UTF16String::npos)
        return {};
    if (slash == 0)
        return u"/";
    return path.substr(0, slash);
}

std::string Reason(const std::error_code& ec)
{
    return ec ? ec.message() : std::string();
}

const char* NonEmptyEnv(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so the next choice in ConfigHome gets its
    // turn.
    return value && *value ? value : nullptr;
}

UTF16String ConfigHome()
{
    if (const char* root = NonEmptyEnv("KESTO_HOME_ROOT"))
        return Join(utility::UTF8to16(root), u".config");
    if (const char* testRoot = NonEmptyEnv("KESTO_TEST_ROOT"))
        return Join(utility::UTF8to16(testRoot), u"home/.config");
    // A relative value is passed over, since it would make the folder depend on the current
    // directory.
    if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return utility::UTF8to16(xdg);
    if (const char* home = NonEmptyEnv("HOME"))
        return Join(utility::UTF8to16(home), u".config");
    return Join(FromPath(fs::temp_directory_path()), u"kestopro-home/.config");
}

// Entry is File or Dir; both can be built from a full path. An error on opening or advancing ends
// the walk, and what was found until then is returned.
template <class Entry>
std::shared_ptr<const std::vector<Entry>> List(const UTF16String& folder, bool wantFolders, bool skipHidden)
{
    std::vector<std::pair<UTF16String, UTF16String>> found; // name, full path
    std::error_code ec;
    fs::directory_iterator it(ToPath(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // The type tests have their own error code, so one entry that cannot be examined is
        // skipped without ending the walk. They follow links: a link to a folder lists as a
        // folder, and a broken link as neither.
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        const bool isFile = it->is_regular_file(typeError);
        if (wantFolders ? !isFolder : !isFile)
            continue;
        const UTF16String name = FromPath(it->path().filename());
        if (skipHidden && !name.empty() && name[0] == u'.')
            continue;
        found.emplace_back(name, Join(folder, name));
    }
    // Pairs compare by name first, in UTF-16 code unit order, so "B" comes before "a".
    std::sort(found.begin(), found.end());
    auto entries = std::make_shared<std::vector<Entry>>();
    entries->reserve(found.size());
    for (auto& f : found)
        entries->emplace_back(std::move(f.second));
    return entries;
}

} // namespace

// -------------------------------------------------------------------- File

File::File(UTF16String fullPath) : m_path(Trimmed(std::move(fullPath))) {}

File::File(const Dir& folder, const UTF16String& name) : m_path(Join(folder.FullPath(), name)) {}

UTF16String File::GetName() const
{
    return LastComponent(m_path);
}

UTF16String File::GetTitle() const
{
    const UTF16String name = GetName();
    const auto dot = name.rfind(u'.');
    // "archive.tar.gz" gives "archive.tar", while ".profile" is returned whole because its dot
    // stands at index 0.
    return dot == UTF16String::npos || dot == 0 ? name : name.substr(0, dot);
}

UTF16String File::GetExtension(bool withDot) const
{
    const UTF16String name = GetName();
    const auto dot = name.rfind(u'.');
    if (dot == UTF16String::npos || dot == 0)
        return {};
    // For "a.txt" the dot is at 1, so the result is ".txt" with the dot and "txt" without it.
    return name.substr(withDot ? dot : dot + 1);
}

Dir File::Parent() const
{
    return Dir(ParentPath(m_path));
}

bool File::Exists() const
{
    std::error_code ec;
    return !m_path.empty() && fs::is_regular_file(ToPath(m_path), ec);
}

std::uint64_t File::Size() const
{
    std::error_code ec;
    const auto size = fs::file_size(ToPath(m_path), ec);
    return ec ? 0 : size;
}

std::time_t File::Modified() const
{
    struct stat st {};
    if (m_path.empty() || ::stat(utility::UTF16to8(m_path).c_str(), &st) != 0)
        return 0;
    return st.st_mtime;
}

void File::Create(bool truncateExisting) const
{
    if (m_path.empty())
        ThrowFileError("Cannot create a file without a name", m_path);
    // An existing file must be left before the stream opens, because opening with trunc would
    // empty it.
    if (!truncateExisting && Exists())
        return;
    std::ofstream out(ToPath(m_path), std::ios::binary | std::ios::trunc);
    if (!out)
        ThrowFileError("Cannot create the file", m_path, Reason(std::error_code(errno, std::generic_category())));
}

void File::Delete() const
{
    std::error_code ec;
    const fs::path path = ToPath(m_path);
    // symlink_status looks at the link itself, so a link to a folder is removed as a link and its
    // target stays.
    if (fs::is_directory(fs::symlink_status(path, ec)))
        ThrowFileError("Cannot delete a folder as a file", m_path);
    ec.clear();
    fs::remove(path, ec);
    if (ec)
        ThrowFileError("Cannot delete the file", m_path, Reason(ec));
}

void File::Rename(const UTF16String& newName)
{
    // A separator or a dot name would move the file out of its folder, so these are refused along
    // with the empty name.
    if (newName.empty() || newName.find(u'/') != UTF16String::npos || newName == u"." || newName == u"..")
        ThrowFileError("Cannot rename the file to an invalid name", newName);
    const UTF16String target = Join(ParentPath(m_path), newName);
    std::error_code ec;
    // An existing file of the new name is replaced by the system's rename. The object's own path
    // changes after success, so a failure leaves it naming the old file.
    fs::rename(ToPath(m_path), ToPath(target), ec);
    if (ec)
        ThrowFileError("Cannot rename the file", m_path, Reason(ec));
    m_path = target;
}

// --------------------------------------------------------------------- Dir

Dir::Dir(UTF16String fullPath) : m_path(Trimmed(std::move(fullPath))) {}

Dir::Dir(const Dir& parent, const UTF16String& subfolder)
    : m_path(Trimmed(Join(parent.FullPath(), subfolder))) {}

UTF16String Dir::GetName() const
{
    return LastComponent(m_path);
}

Dir Dir::Parent() const
{
    return Dir(ParentPath(m_path));
}

bool Dir::Exists() const
{
    std::error_code ec;
    return !m_path.empty() && fs::is_directory(ToPath(m_path), ec);
}

void Dir::Create() const
{
    if (m_path.empty())
        ThrowFileError("Cannot create a folder without a name", m_path);
    std::error_code ec;
    fs::create_directories(ToPath(m_path), ec);
    // The second look catches a path that is still no folder although no error was reported; the
    // message then has no reason.
    if (ec || !Exists())
        ThrowFileError("Cannot create the folder", m_path, Reason(ec));
}

void Dir::Delete() const
{
    // Both paths are refused before anything is looked up, because the removal below is recursive.
    if (m_path.empty() || m_path == u"/")
        ThrowFileError("Refusing to delete the folder", m_path);
    std::error_code ec;
    const fs::path path = ToPath(m_path);
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status))
        return;
    // The status is that of a link itself, so a link to a folder is refused here and not followed.
    if (!fs::is_directory(status))
        ThrowFileError("Cannot delete a file as a folder", m_path);
    fs::remove_all(path, ec);
    if (ec)
        ThrowFileError("Cannot delete the folder", m_path, Reason(ec));
}

Dir::FileIterator Dir::BeginFiles(bool skipHidden) const
{
    return FileIterator(List<File>(m_path, false, skipHidden));
}

Dir::SubdirIterator Dir::BeginSubdirs(bool skipHidden) const
{
    return SubdirIterator(List<Dir>(m_path, true, skipHidden));
}

Dir Dir::PrefDir()
{
    Dir prefs(Join(ConfigHome(), u"KestoPro/Preferences"));
    try {
        prefs.Create();
    } catch (const FileError&) {
        // Callers find out when they write into it.
    }
    return prefs;
}

Dir Dir::AppDir()
{
    if (const char* override = NonEmptyEnv("KESTO_APP_DIR"))
        return Dir(utility::UTF8to16(override));
    std::error_code ec;
    // On Linux this link names the running executable; if it cannot be read, the current folder
    // stands in.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return Dir(FromPath(fs::current_path(ec)));
    return Dir(FromPath(exe.parent_path()));
}

Dir Dir::PackageDir()
{
    return AppDir();
}

Dir Dir::TempDir()
{
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    return Dir(ec ? UTF16String(u"/tmp") : FromPath(temp));
}

} // namespace revozodod::filesupport
