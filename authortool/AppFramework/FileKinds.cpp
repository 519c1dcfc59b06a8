/*
 * Tells what a path holds from its extension, its first bytes or its parsed contents, and guards
 * locking and recursive deletion. GetFileXksVersion does the deepest probing: it tries the path as
 * a package, then as a document folder, and IsXksVersion1File builds on its result. Two functions
 * map schema characters to version numbers and back. DeleteFolderSafely removes nothing unless
 * IsSafeFolderToDelete agrees, and a descriptor from LockDocumentFile stays open until it is given
 * to UnlockDocumentFile.
 */
#include "AppFramework/FileKinds.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Utility/ConfigurationFolders.h"
#include "Utility/Localizer.h"
#include "Utility/FileOperations.h"
#include "Utility/PathUtilities.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/SampleFileSystem.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKCoreDocAttributes.h"

bool IsKsaFile(const CString& path)
{
    return SketchUtilities::IsKsaFile(path);
}

bool IsXksFile(const CString& path)
{
    return GetFileExtension(path).CompareNoCase(CString(u"xks")) == 0;
}

bool IsXksVersion1File(const CString& path)
{
    double version = 0;
    // The lower bound keeps out -1, the result for unparsable version text, which would otherwise
    // count as below 2.
    return IsXksFile(path) && GetFileXksVersion(path, version, nullptr) && version >= 0 && version < 2;
}

bool IsAZipContainer(const CString& path)
{
    FILE* f = std::fopen(path.ToUtf8().c_str(), "rb");
    if (!f)
        return false;
    unsigned char bytes[2] = {0, 0};
    const size_t got = std::fread(bytes, 1, 2, f);
    std::fclose(f);
    return got == 2 && bytes[0] == 'P' && bytes[1] == 'K';
}

namespace {

// The container of a folder document: the ".xks" file names its folder.
std::string FolderOfDocument(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        // "/a/doc/doc.xks" becomes "/a/doc". For "/doc.xks" the slash is at 0, so one character is
        // kept and the result is "/" rather than an empty path.
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            path = path.substr(0, slash == 0 ? 1 : slash);
    }
    return path;
}

}  // namespace

bool GetFileXksVersion(const CString& path, double& version, CString* creator)
{
    version = 0;
    if (path.IsEmpty())
        return false;
    const std::string utf8 = path.ToUtf8();
    wadr::CXKSFile* file = nullptr;
    bool ok = false;
    try {
        if (wadr::CWadrel::OpenXKS(utf8.c_str(), wadr::kContainerRead, file, Sample_QELTFileSystem::getInstance(),
                                   nullptr, nullptr) ||
            !file) {
            file = nullptr;
            // A binary document stops here. Otherwise its parent folder would be tried, and if
            // that happened to be a document folder, its version would be reported for the wrong
            // file.
            if (IsKsaFile(path))
                return false;
            const std::string folder = FolderOfDocument(utf8);
            std::error_code ec;
            if (!std::filesystem::is_directory(folder, ec))
                return false;
            if (wadr::CWadrel::OpenXKSCustom(folder.c_str(), wadr::kContainerRead, file,
                                             wadr::getExplodedXKSContainerFactory(), nullptr, nullptr) ||
                !file) {
                file = nullptr;
                return false;
            }
        }
        wadr::CXKCoreDocAttributes core;
        core.m_xksVersion = "0.0";
        if (!file->preParseXKSFileVersion(core, nullptr)) {
            const char* text = core.m_xksVersion;
            float v = 0;
            if (text && *text && std::sscanf(text, "%f", &v) == 1)
                version = static_cast<int>(v * 100.0f + 0.5f) / 100.0;
            else
                version = -1;
            if (creator)
                *creator = CString::FromUtf8(core.m_creatorInfo ? core.m_creatorInfo : "");
            // Only missing text turns the -1 into 1.0; text that is present but does not parse
            // stays -1, even in a zip package.
            if ((!text || !*text) && IsAZipContainer(path))
                version = 1.0;
            ok = true;
        }
    } catch (...) {
        ok = false;
    }
    // Also reached after an exception, so a container that was opened is closed on that path too.
    if (file)
        wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
    return ok;
}

int KsaVersionOfChar(int c)
{
    // Has to come before the range tests, since -1 is also below the space character and would
    // give 5.
    if (c == -1)
        return 130;
    if (c <= ' ')
        return 5;
    if (c < '*')
        return 6;
    // The tests run upwards, so each range starts where the previous one ended: '*' to '8' is 7,
    // and '9' to '?' is 8.
    if (c < '9')
        return 7;
    if (c < '@')
        return 8;
    if (c < 'D')
        return 9;
    if (c < 'H')
        return 10;
    if (c == 'H')
        return 11;
    if (c == 'I')
        return 115;
    if (c == 'J')
        return 120;
    return 130;
}

// Returns the top character of each range in KsaVersionOfChar, so 9 gives 'C' and reads back as 9.
// A number between known versions falls to the lower one: 12 to 114 give 'H', which reads back as
// 11.
int SchemaCharOfVersion(int version)
{
    if (version < 5)
        return 'K';
    if (version < 6)
        return ' ';
    if (version < 7)
        return ')';
    if (version < 8)
        return '8';
    if (version < 9)
        return '?';
    if (version < 10)
        return 'C';
    if (version < 11)
        return 'G';
    if (version < 115)
        return 'H';
    if (version < 120)
        return 'I';
    if (version < 130)
        return 'J';
    return 'K';
}

namespace {

std::string Canonical(const std::string& path)
{
    // Resolves links in the part of the path that exists and accepts a missing tail; on an error
    // the path is used as given.
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    std::string s = ec ? path : p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// `a` equals `b` or lies above it.
bool IsSameOrAncestor(const std::string& a, const std::string& b)
{
    // The character after the prefix must be a slash, so "/home/a" is above "/home/a/x" but not
    // above "/home/ab". The root already ends in its slash and needs its own case.
    return b == a || (b.size() > a.size() && b.compare(0, a.size(), a) == 0 && (a == "/" || b[a.size()] == '/'));
}

}  // namespace

bool IsSafeFolderToDelete(const CString& folder)
{
    std::string path = folder.ToUtf8();
    // Trailing slashes must go before lstat, which would follow a link written as "link/" and
    // report the folder behind it.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || path[0] != '/' || path == "/")
        return false;
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode))
        return false;
    // Compared in resolved form, because a link higher up in the path can make a protected folder
    // appear under another name.
    const std::string target = Canonical(path);
    std::vector<std::string> protectedPaths = {"/"};
    if (const char* home = std::getenv("HOME"); home && *home)
        protectedPaths.push_back(Canonical(home));
    const std::string config =
        SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig).ToUtf8();
    if (!config.empty())
        protectedPaths.push_back(Canonical(config));
    // Refuses the protected folders and what lies above them, not what lies below: with the home
    // folder "/home/me", "/home" is refused and "/home/me/work" is allowed.
    for (const std::string& p : protectedPaths)
        if (IsSameOrAncestor(target, p))
            return false;
    return true;
}

bool DeleteFolderSafely(const CString& folder)
{
    if (!IsSafeFolderToDelete(folder))
        return false;
    std::error_code ec;
    // remove_all removes symbolic links themselves and never follows them.
    std::filesystem::remove_all(folder.ToUtf8(), ec);
    return !ec;
}

int LockDocumentFile(const CString& path)
{
    if (path.IsEmpty())
        return -1;
    // The lock lives as long as this open descriptor; close-on-exec keeps a launched program from
    // inheriting it and holding the lock on.
    const int fd = ::open(path.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Does not wait: other shared locks can coexist with this one, while an exclusive lock held
    // elsewhere gives -1 at once.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void UnlockDocumentFile(int lock)
{
    if (lock >= 0) {
        ::flock(lock, LOCK_UN);
        ::close(lock);
    }
}

CString UnreadableDocumentReason(const char16_t* path)
{
    std::error_code error;
    const std::filesystem::path file(CString(path).ToUtf8());
    if (!std::filesystem::exists(file, error))
        return LoadLocalizedText("$$$/IDS_FILE_OPEN_MISSING=The file does not exist.");
    unsigned char head[8] = {};
    size_t got = 0;
    // A file that cannot be opened leaves the count at 0 and is reported as an unknown kind.
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const bool package = got >= 2 && head[0] == 'P' && head[1] == 'K';
    const bool compound = got == sizeof head && std::memcmp(head, kCompound, sizeof head) == 0;
    if (package || compound)
        return LoadLocalizedText("$$$/IDS_FILE_OPEN_DAMAGED=The document is damaged: it is cut short or its "
                                 "contents cannot be read.");
    return LoadLocalizedText("$$$/IDS_FILE_OPEN_UNKNOWN_KIND=The file is neither a document folder, a package "
                             "nor a binary document.");
}

