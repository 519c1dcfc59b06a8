/*
 * Packs folders or lists of files into zip packages and takes them apart again, as a whole, one
 * file at a time or into a string. The package library does the zip work; the code here handles
 * names, folders and file descriptors. Extraction checks each entry name, opens the folders one by
 * one from a root descriptor and copies through a temporary sibling that is renamed at the end.
 * Packing uses the same temporary naming for the whole package. Most failures are answered with
 * false, but packing and reading into a string let exceptions of the library through.
 */
#include "XmlCodeView/UCFPackagingUtils.h"

#include "XmlCodeView/UCFKestoClient.h"
#include "XmlCodeView/UCFPackagingLocalFileSys.h"
#include "mivrel/File.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

const CString UCFPackagingUtils::kFileSeparatorWideChar = u"/";
const CString UCFPackagingUtils::kZipFilePathSeparatorChar = u"/";
const char* const UCFPackagingUtils::kPackageMimeType = "application/vnd.corvane.xks";
const int64_t UCFPackagingUtils::kMaxStringEntrySize = int64_t(256) << 20;

namespace {

constexpr size_t kCopyBlock = 16384;

using std::ios_base;

// A unique name beside the given path for a file that is renamed into place.
std::string SiblingTempName(const std::string& finalName)
{
    // The name gets a dot, eight hex digits and "~", ten characters in all, which fits the buffer.
    // As it stays in the same folder, the later rename does not cross file systems.
    static std::mt19937 generator{std::random_device{}()};
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x~", static_cast<unsigned>(generator()));
    return finalName + suffix;
}

// Closes a descriptor when it goes.
struct FdCloser {
    // -1 stands for no descriptor. Copying a closer would close the same descriptor twice.
    int fd = -1;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// write may take fewer bytes than asked for, so the loop goes on from where it stopped; a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Copies an entry stream into a new file in dirFd, written under a temporary
// sibling name and renamed onto `name`; never follows a symbolic link.
bool CopyEntryIntoFolder(pkg::IPkgStream& in, int dirFd, const std::string& name)
{
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = SiblingTempName(name);
        // O_EXCL makes the call fail if the name exists, even as a link, so the file is surely a
        // new one. Only that case draws another name, up to 16 times; other errors end the copy.
        fd = ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = true;
    try {
        char buffer[kCopyBlock];
        for (;;) {
            in.read(buffer, sizeof buffer);
            // The last block is usually short and sets the stream's fail state, so the count
            // decides and not the state. 20000 bytes arrive as 16384, 3616 and then 0.
            std::streamsize got = in.gcount();
            if (got <= 0)
                break;
            if (!WriteAll(fd, buffer, static_cast<size_t>(got))) {
                ok = false;
                break;
            }
        }
    } catch (...) {
        ::close(fd);
        ::unlinkat(dirFd, temp.c_str(), 0);
        // The stream may throw while it unpacks. The descriptor and the half-written file are
        // cleaned up before the exception goes on.
        throw;
    }
    // A delayed write error may only show when the file is closed, so the result is checked before
    // the rename. The rename replaces an existing target, and where that is a link, the link
    // itself.
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlinkat(dirFd, temp.c_str(), 0);
    return ok;
}

// Opens (making where missing) each folder of `folders` below rootFd without
// following symbolic links; answers the descriptor of the last one or -1.
int OpenFolderChain(int rootFd, const std::vector<std::string>& folders)
{
    // Works on a duplicate, so the caller keeps rootFd, and an empty list still gives a descriptor
    // of its own. The caller has to close the result.
    int current = ::dup(rootFd);
    for (const std::string& folder : folders) {
        if (current < 0)
            return -1;
        // An existing name is accepted here whatever it is. The openat that follows then fails
        // unless it is a real folder.
        if (::mkdirat(current, folder.c_str(), 0777) != 0 && errno != EEXIST) {
            ::close(current);
            return -1;
        }
        int next = ::openat(current, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(current);
        // May be -1; the test at the top of the loop or the final return passes that on.
        current = next;
    }
    return current;
}

// Empty and "." parts are dropped: "a//./b" gives "a" and "b", and "." gives nothing. ".." is
// kept, so the result may only be used once IsSafeEntryName has accepted the name.
std::vector<std::string> SplitEntryName(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        std::string part = name.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    return parts;
}

// For use on the way out after a failure: the pointer is empty if opening the package threw, and a
// second exception from close() must not replace the first result.
void CloseQuietly(const std::shared_ptr<pkg::IPackage>& package)
{
    if (!package)
        return;
    try {
        package->close();
    } catch (...) {
    }
}

}  // namespace

// Accepts relative names with "/" between the parts. Leading slashes, backslashes, zero bytes, a
// drive prefix such as "C:" and ".." parts are refused, as they could lead out of the target
// folder.
bool UCFPackagingUtils::IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        // Compares whole parts, so "a/../b" is refused while "a..b" passes. The loop also runs for
        // the part after the last slash, which catches "a/..".
        if (name.compare(start, slash - start, "..") == 0)
            return false;
        start = slash + 1;
    }
    return true;
}

bool UCFPackagingUtils::CreatePackageFile(const CString& packagePath, const CString& folderPath)
{
    namespace fs = std::filesystem;
    std::string folder = folderPath.ToUtf8();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return false;
    std::vector<std::string> found;
    // Only regular files are collected, so empty folders leave no trace in the package. The error
    // code ends the loop, and the check after it then refuses a partial list.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            found.push_back(it->path().string());
    }
    if (ec)
        return false;
    // A directory walk has no fixed order; sorting gives the same files the same entry order each
    // time.
    std::sort(found.begin(), found.end());
    if (found.empty())
        return false;
    std::vector<CString> files;
    std::vector<CString> names;
    for (const std::string& path : found) {
        files.push_back(CString::FromUtf8(path));
        // Cuts off the folder by its length, as the walk returns paths that begin with it. "/in"
        // turns "/in/a.txt" into "/a.txt", while "/in/" turns it into "a.txt".
        names.push_back(CString::FromUtf8(path.substr(std::min(folder.size(), path.size()))));
    }
    return createUCFPackage(packagePath, files, names);
}

bool UCFPackagingUtils::createUCFPackage(const CString& packagePath, const std::vector<CString>& filePaths,
                                         const std::vector<CString>& entryNames)
{
    std::string target = packagePath.ToUtf8();
    if (filePaths.size() != entryNames.size() || target.empty())
        return false;

    // The package is written beside its final name and renamed into place, so
    // a failed packing never replaces a good file.
    std::string temp;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = SiblingTempName(target);
        // Reserves the name by creating an empty file; the library then opens it by path and
        // truncates it.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (errno != EEXIST)
            return false;
        // Cleared after each collision, so an empty name after the loop means that all 16 attempts
        // failed.
        temp.clear();
    }
    if (temp.empty())
        return false;

    bool result = false;
    try {
        std::shared_ptr<pkg::IPackage> package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(
            temp, ios_base::out | ios_base::trunc, nullptr, nullptr, nullptr);
        try {
            package->setMIMEType(kPackageMimeType);
        } catch (const std::exception&) {
        }
        package->beginUpdate();
        result = true;
        for (size_t i = 0; i < filePaths.size(); ++i) {
            // The package carries its own "mimetype" entry, written first; a file
            // of that name (a package unpacked earlier) would replace it by a
            // copy that no longer leads the file.
            std::string name = entryNames[i].ToUtf8();
            // The canonical form is compared because names from CreatePackageFile can begin with a
            // slash.
            if (!name.empty() && pkg::zip::ZipPackageFactory::getInstance()->canonicalize(name, false) == "mimetype")
                continue;
            std::ifstream source(filePaths[i].ToUtf8(), std::ios::binary);
            if (!source) {
                result = false;
                break;
            }
            pkg::SPRefType<pkg::IPkgFile> entry = package->getFile(name, false);
            std::shared_ptr<pkg::IPkgStream> out = entry->open(ios_base::out | ios_base::trunc | ios_base::binary);
            char buffer[kCopyBlock];
            for (;;) {
                source.read(buffer, sizeof buffer);
                std::streamsize got = source.gcount();
                if (got <= 0)
                    break;
                out->write(buffer, got);
            }
            // A read error also ends the loop with a count of 0; bad() tells it from the normal
            // end of the file.
            if (source.bad())
                result = false;
            out->close();
            // Leaves only after the entry stream is closed. The package is still ended and closed
            // in order, and the temporary file is removed below.
            if (!result)
                break;
        }
        package->endUpdate();
        package->close();
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // The rename is tried only when every file went in, and its own failure removes the temporary
    // file too.
    if (!result || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool UCFPackagingUtils::ExtractPackageFile(const CString& packagePath, const CString& folderPath)
{
    CString folder = folderPath;
    // The length is tested first, so the last character of an empty path is never asked for.
    if (folder.GetLength() == 0 || folder[folder.GetLength() - 1] != u'/')
        folder += kFileSeparatorWideChar;
    return extractUCFPackage(packagePath, folder);
}

bool UCFPackagingUtils::extractUCFPackage(const CString& packagePath, const CString& folderPath)
{
    std::string folder = folderPath.ToUtf8();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    std::string path = packagePath.ToUtf8();
    std::shared_ptr<pkg::IPackage> package;
    int extracted = 0;
    // A refused entry does not stop the walk. With three files and one refused, two are written
    // and the answer is still false.
    bool refused = false;
    try {
        package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(path, ios_base::in, nullptr, nullptr,
                                                                           nullptr);
        std::string resolved;
        // The resolved path is not looked at; opening the folder next shows whether it is there.
        localfs::LocalFileSys::EnsurePath(folder, resolved);
        FdCloser root;
        // The target folder itself may be a link, as O_NOFOLLOW is left out here; below it
        // OpenFolderChain does not follow any.
        root.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root.fd < 0) {
            CloseQuietly(package);
            return false;
        }
        for (pkg::BasePkgEntryIterator it(*package, std::string()); it.isValid(); ++it) {
            pkg::SPRefType<pkg::IPkgEntry> entry = *it;
            if (entry->getEntryType() != pkg::kEntryFile)
                continue;
            std::string name = entry->getName();
            std::vector<std::string> parts = SplitEntryName(name);
            // Must come before the folders are made and before parts.back(): a name like "."
            // passes the name check but has no parts.
            if (!IsSafeEntryName(name) || parts.empty()) {
                refused = true;
                continue;
            }
            std::string fileName = parts.back();
            parts.pop_back();
            // Made anew for each entry, so its descriptor is closed on every way out of the round,
            // and a large package does not use them up.
            FdCloser dir;
            dir.fd = OpenFolderChain(root.fd, parts);
            if (dir.fd < 0) {
                refused = true;
                continue;
            }
            pkg::SPRefType<pkg::IPkgFile> file = entry->toFile();
            std::shared_ptr<pkg::IPkgStream> in = file->open(ios_base::in | ios_base::binary);
            bool ok = CopyEntryIntoFolder(*in, dir.fd, fileName);
            in->close();
            if (!ok) {
                refused = true;
                continue;
            }
            ++extracted;
        }
        package->close();
    } catch (...) {
        // Files written before the exception stay in the folder.
        CloseQuietly(package);
        return false;
    }
    return extracted > 0 && !refused;
}

// Names are added to what the vector already holds, and those added before a failure remain in it.
bool UCFPackagingUtils::GetPackageListing(const CString& packagePath, std::vector<CString>& names)
{
    std::shared_ptr<pkg::IPackage> package;
    try {
        package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(packagePath.ToUtf8(), ios_base::in,
                                                                           nullptr, nullptr, nullptr);
        (void)package->getMIMEType();
        for (pkg::BasePkgEntryIterator it(*package, std::string()); it.isValid(); ++it) {
            pkg::SPRefType<pkg::IPkgEntry> entry = *it;
            if (entry->getEntryType() == pkg::kEntryFile)
                names.push_back(CString::FromUtf8(entry->getName()));
        }
        package->close();
    } catch (...) {
        CloseQuietly(package);
        return false;
    }
    return true;
}

bool UCFPackagingUtils::ExtractSingleFileFromPackage(const CString& packagePath, const CString& entryName,
                                                     const CString& targetPath)
{
    if (packagePath.GetLength() == 0)
        return false;
    std::shared_ptr<pkg::IPackage> package;
    try {
        package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(packagePath.ToUtf8(), ios_base::in,
                                                                           nullptr, nullptr, nullptr);
        // The entry is asked for as one that must exist; a library exception about it ends as
        // false below.
        pkg::SPRefType<pkg::IPkgFile> file = package->getFile(entryName.ToUtf8(), true);
        std::shared_ptr<pkg::IPkgStream> in = file->open(ios_base::in);
        std::string target = targetPath.ToUtf8();
        std::string parent;
        std::string base;
        localfs::LocalFileSys::GetParentPath(target, parent);
        localfs::LocalFileSys::GetBaseName(target, base);
        FdCloser dir;
        dir.fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The target's folder must exist, as it is not made here: "out.xml" goes into "./". A
        // target such as "/" has no last name and is refused.
        bool ok = dir.fd >= 0 && !base.empty() && CopyEntryIntoFolder(*in, dir.fd, base);
        in->close();
        package->close();
        return ok;
    } catch (...) {
        CloseQuietly(package);
        return false;
    }
}

bool UCFPackagingUtils::ExtractFileFromPackageToString(const CString& packagePath, const CString& entryName,
                                                       CString& text)
{
    // Emptied first, so the caller does not see old text after an early return or an exception.
    // Only an empty package path answers false; later problems are thrown, unlike in the other
    // extraction methods.
    text = CString();
    if (packagePath.GetLength() == 0)
        return false;
    std::shared_ptr<pkg::IPackage> package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(
        packagePath.ToUtf8(), ios_base::in, nullptr, nullptr, nullptr);
    if (!package)
        pkg::ThrowPackageException(pkg::kErrNotAPackage);
    pkg::SPRefType<pkg::IPkgFile> file = package->getFile(entryName.ToUtf8(), true);
    int64_t size = file->getSize64();
    int64_t stored = file->getCompressedSize64();
    // The declared size may not exceed what the stored bytes can hold (deflate
    // expands at most about 1032 to 1) nor the fixed limit.
    int64_t plausible = file->getCompressionMethod() == pkg::kMethodStored ? stored : stored * 1032 + 1024;
    // Checked before the buffer is allocated, since the size comes from the package. 100 deflated
    // bytes may claim at most 100 * 1032 + 1024 = 104224 bytes, a stored entry no more than its
    // stored size.
    if (size < 0 || size > kMaxStringEntrySize || size > plausible)
        pkg::ThrowPackageException(pkg::kErrDecompressing);
    // The two extra zero bytes end the text for strlen below, even for an empty entry. The text
    // stops at the first zero byte.
    std::vector<char> buffer(static_cast<size_t>(size) + 2, '\0');
    std::shared_ptr<pkg::IPkgStream> in = file->open(ios_base::in);
    in->read(buffer.data(), static_cast<std::streamsize>(size));
    if (in->gcount() != size)
        pkg::ThrowPackageException(pkg::kErrDecompressing);
    // The content must end where the headers say it does.
    char extra;
    // Asks for one byte more than declared; getting it means that the content is longer than its
    // header says.
    in->read(&extra, 1);
    if (in->gcount() != 0)
        pkg::ThrowPackageException(pkg::kErrDecompressing);
    in->close();
    package->close();
    text = CString::FromUtf8(std::string_view(buffer.data(), std::strlen(buffer.data())));
    return true;
}

bool UCFPackagingUtils::ReadXMLFile(const CString& path, CString& text)
{
    text = CString();
    CFile file;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return false;
    try {
        uint64_t length = file.GetLength();
        file.SeekToBegin();
        std::vector<char> bytes(static_cast<size_t>(length));
        // An empty file is not read; the counts are both 0 and the text stays empty.
        size_t got = length ? file.Read(bytes.data(), bytes.size()) : 0;
        if (got == bytes.size()) {
            size_t bom = 0;
            if (got >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
                static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
                bom = 3;
            else if (got >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                     static_cast<unsigned char>(bytes[1]) == 0xFE)
                bom = 2;
            // The mark is skipped so that it does not become the first character: EF BB BF 3C
            // gives a text that begins with "<".
            text = CString::FromUtf8(std::string_view(bytes.data() + bom, got - bom));
        }
        file.Close();
    } catch (...) {
        file.Abort();
        // The text is emptied again, so a failed read leaves nothing in it.
        text = CString();
        return false;
    }
    return true;
}
