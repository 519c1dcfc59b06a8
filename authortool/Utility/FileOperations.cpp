#include "Utility/FileOperations.h"

#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/ReplaceFile.h"

#include "mivrel/File.h"
#include "revozodod/FileSupport.h"
#include "revozodod/Streams.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const CString& p)
{
    return fs::path(p.ToUtf8());
}

CString FromPath(const fs::path& p)
{
    return CString::FromUtf8(p.string());
}

const char kTypeAttr[] = "user.kesto.type";
const char kCreatorAttr[] = "user.kesto.creator";

unsigned ReadCode(const std::string& file, const char* name)
{
    unsigned char b[4];
    ssize_t n = getxattr(file.c_str(), name, b, sizeof b);
    if (n != 4)
        return 0;
    return (unsigned(b[0]) << 24) | (unsigned(b[1]) << 16) | (unsigned(b[2]) << 8) | b[3];
}

bool WriteCode(const std::string& file, const char* name, unsigned code)
{
    unsigned char b[4] = {uint8_t(code >> 24), uint8_t(code >> 16), uint8_t(code >> 8), uint8_t(code)};
    if (setxattr(file.c_str(), name, b, sizeof b, 0) == 0)
        return true;
    // A file system without such metadata keeps no codes: nothing to do.
    return errno == ENOTSUP;
}

std::u16string Lower(std::u16string s)
{
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    return s;
}

}  // namespace

namespace SketchUtilities {

bool FileExists(const CString& path)
{
    if (path.IsEmpty())
        return false;
    std::error_code ec;
    return fs::exists(ToPath(ResolveRelativeComponentsOfPath(path)), ec);
}

bool IsFolder(const CString& path)
{
    if (path.IsEmpty())
        return false;
    std::error_code ec;
    return fs::is_directory(ToPath(ResolveRelativeComponentsOfPath(path)), ec);
}

bool CopyFile(const CString& src, const CString& dst, LogStream* log)
{
    if (log)
        *log << u"[copy]" << dst.Str() << u"\n";
    if (src.IsEmpty() || dst.IsEmpty())
        return false;
    std::error_code ec;
    fs::path to = ToPath(dst);
    if (fs::is_directory(ToPath(src), ec)) {
        // A folder is copied with its whole content.
        fs::create_directories(to, ec);
        fs::copy(ToPath(src), to,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks,
                 ec);
        return !ec;
    }
    // Into a temporary sibling first, so a failed copy leaves the old file.
    fs::path tmp = to;
    tmp += ".kesto-copy";
    fs::copy_file(ToPath(src), tmp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, to, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    }
    return true;
}

bool FileDelete(const CString& path, bool unlock)
{
    if (path.IsEmpty())
        return false;
    std::error_code ec;
    fs::path p = ToPath(path);
    if (!fs::is_regular_file(fs::symlink_status(p, ec)) && !fs::is_symlink(fs::symlink_status(p, ec)))
        return false;
    if (IsFileLocked(path)) {
        if (!unlock || !UnlockFile(path))
            return false;
    }
    return fs::remove(p, ec) && !ec;
}

bool DeleteDeep(const CString& path)
{
    if (path.IsEmpty())
        return false;
    std::error_code ec;
    fs::path p = ToPath(path);
    if (!fs::exists(fs::symlink_status(p, ec)))
        return false;
    fs::remove_all(p, ec);
    return !ec;
}

bool MoveFile(const CString& src, const CString& dst)
{
    std::error_code ec;
    if (src.IsEmpty() || dst.IsEmpty() || fs::exists(fs::symlink_status(ToPath(dst), ec)))
        return false;
    fs::rename(ToPath(src), ToPath(dst), ec);
    return !ec;
}

bool GetFileStatus(const CString& path, CFileStatus& status)
{
    return !path.IsEmpty() && CFile::GetStatus(path.GetString(), status);
}

bool GetFileTypeAndCreator(const CString& path, unsigned& type, unsigned& creator)
{
    std::error_code ec;
    std::string p = path.ToUtf8();
    if (path.IsEmpty() || !fs::exists(fs::path(p), ec))
        return false;
    type = ReadCode(p, kTypeAttr);
    creator = ReadCode(p, kCreatorAttr);
    return true;
}

bool SetFileTypeAndCreator(const CString& path, unsigned type, unsigned creator)
{
    std::error_code ec;
    std::string p = path.ToUtf8();
    if (path.IsEmpty() || !fs::exists(fs::path(p), ec))
        return false;
    bool ok = true;
    if (type)
        ok = WriteCode(p, kTypeAttr, type) && ok;
    if (creator)
        ok = WriteCode(p, kCreatorAttr, creator) && ok;
    return ok;
}

bool IsFileLocked(const CString& path)
{
    struct stat st;
    if (path.IsEmpty() || stat(path.ToUtf8().c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool UnlockFile(const CString& path)
{
    struct stat st;
    std::string p = path.ToUtf8();
    if (path.IsEmpty() || stat(p.c_str(), &st) != 0)
        return false;
    return chmod(p.c_str(), st.st_mode | S_IWUSR) == 0;
}

bool IsPathWriteable(const CString& folder)
{
    std::error_code ec;
    fs::path p = ToPath(folder);
    return !folder.IsEmpty() && fs::is_directory(p, ec) && access(p.c_str(), W_OK | X_OK) == 0;
}

bool IsFileNewer(const char16_t* first, const char16_t* second)
{
    std::error_code ec;
    fs::path a = ToPath(CString(first ? first : u"")), b = ToPath(CString(second ? second : u""));
    if (!first || !*first || !fs::exists(a, ec))
        return false;
    if (!second || !*second || !fs::exists(b, ec))
        return true;
    auto ta = fs::last_write_time(a, ec);
    auto tb = fs::last_write_time(b, ec);
    return ta > tb;
}

CString ResolveShortcut(const CString& path)
{
    std::error_code ec;
    fs::path p = ToPath(path);
    if (path.IsEmpty() || !fs::is_symlink(fs::symlink_status(p, ec)))
        return path;
    fs::path target = fs::read_symlink(p, ec);
    if (ec)
        return path;
    if (target.is_relative())
        target = p.parent_path() / target;
    return FromPath(target.lexically_normal());
}

int ReadDocumentListFromDisk(const revozodod::filesupport::Dir& folder, bool files, bool folders,
                             std::vector<CString>& out, const CString& extension, int max)
{
    std::error_code ec;
    fs::path dir = ToPath(CString(folder.FullPath()));
    if (!fs::is_directory(dir, ec))
        return 0;
    std::u16string wanted = Lower(extension.Str());
    if (!wanted.empty() && wanted[0] != u'.')
        wanted = u"." + wanted;
    int taken = 0;
    auto take = [&](bool wantDirs) {
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (max >= 0 && taken >= max)
                return;
            bool isDir = it->is_directory(ec);
            if (isDir != wantDirs)
                continue;
            CString name = FromPath(it->path().filename());
            if (!wanted.empty()) {
                int dot = name.ReverseFind(u'.');
                if (dot < 0 || Lower(name.Mid(dot).Str()) != wanted)
                    continue;
            }
            out.push_back(FromPath(it->path()));
            ++taken;
        }
    };
    if (folders)
        take(true);
    if (files)
        take(false);
    return taken;
}

int GetBOMSize(const unsigned char* bytes, int length)
{
    if (!bytes)
        return 0;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return 3;
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return 2;
    return 0;
}

bool IsKsaFile(const CString& path)
{
    int dot = path.ReverseFind(u'.');
    int sep = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    if (dot > sep && Lower(path.Mid(dot).Str()) == u".ksa")
        return true;
    unsigned type = 0, creator = 0;
    return GetFileTypeAndCreator(path, type, creator) && type == kKsaFileType && creator == kKsaFileCreator;
}

bool CopyDeep(const CString& src, const CString& dst, bool, bool, bool, bool, bool, LogStream* log, void*)
{
    std::error_code ec;
    fs::path from = ToPath(src), to = ToPath(dst);
    if (src.IsEmpty() || dst.IsEmpty() || !fs::exists(from, ec))
        return false;
    fs::path a = fs::weakly_canonical(from, ec), b = fs::weakly_canonical(to, ec);
    auto rel = b.lexically_relative(a);
    if (!rel.empty() && *rel.begin() != "..") {
        DisplayMessageBox("$$$/IDS_COPY_RECURSIVE_WARNING_MESSAGE=Error copying Directory.^n^nMake sure that you are "
                          "not trying to recursively copy a folder into itself.",
                          alertstyle::kOk, false);
        return false;
    }
    fs::create_directories(to, ec);
    if (log)
        *log << u"[copy]" << dst.Str() << u"\n";
    fs::copy(from, to,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks,
             ec);
    return !ec;
}

}  // namespace SketchUtilities

void RecursiveCreateDirectory(const revozodod::filesupport::Dir& folder)
{
    std::error_code ec;
    fs::create_directories(ToPath(CString(folder.FullPath())), ec);
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes)
{
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
