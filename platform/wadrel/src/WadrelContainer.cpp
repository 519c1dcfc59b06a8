/*
 * Gives a document one storage interface over two kinds of backing, a zip package reached through
 * the program's file system and a container the program supplies as a function table, and builds
 * the document logic on top. After an open, listings come from a sorted set of known paths, while
 * contents come from the storage. A save writes the contents list first and then lets the storage
 * save. Packages are written under a sibling name where the file system allows it and moved into
 * place at the end. Errors share one static record.
 */
#include "WadrelContainer_p.h"

#include "WadrelPackageFS_p.h"
#include "wadrel/WadrelNames.h"
#include "wadrel/WadrelPaths.h"

#include "XmlCodeView/UCFKestoClient.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace wadrel::lib {

using xqelt::QELTError;
namespace stdfs = std::filesystem;

// Fills and returns one static record, so the next error overwrites the one before. The pointer is
// not to be freed, and its content has to be read before another call can fail.
QELTError* LibraryError(int64_t kind, int64_t number, const char* message)
{
    static QELTError sRecord;
    sRecord.reset();
    sRecord.set(kind, number, xqelt::kQELTSeverityError);
    sRecord.m_message = message;
    return &sRecord;
}

namespace {

// Upper bounds for reading whole files into memory: 8 MiB for the contents list and 1 MiB for the
// document file. Both sizes are set by the document's content, not by this library.
constexpr size_t kContentsLimit = 8u << 20;
constexpr size_t kDocumentFileLimit = 1u << 20;

// One half of a zip stamp kept as a property: the two bytes in memory order
// as four hexadecimal digits.
bool ParseStampHalf(const std::string& text, uint32_t& half)
{
    // The inverse of the formatting in openWrite. "A158" gives the bytes A1 and 58, and since the
    // low byte comes first the half is 0x58A1. Any other length or a character that is no
    // hexadecimal digit fails the whole text.
    if (text.size() != 4)
        return false;
    uint32_t bytes[2] = {};
    for (int i = 0; i < 2; ++i) {
        unsigned value = 0;
        for (int j = 0; j < 2; ++j) {
            const char c = text[static_cast<size_t>(i * 2 + j)];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else
                return false;
        }
        bytes[i] = value;
    }
    half = bytes[0] | bytes[1] << 8;
    return true;
}

// A name beside `path` that nothing uses yet, for writing a document before
// it replaces the one at `path`.
std::string SiblingName(const std::string& path)
{
    static std::atomic<unsigned> sCounter{0};
    char suffix[48];
    for (;;) {
        // The process number keeps processes apart and the counter keeps calls within one process
        // apart. Process 4660 (0x1234) with the counter at 0 turns "a.x" into "a.x.~wdl012340000".
        std::snprintf(suffix, sizeof suffix, ".~wdl%05X%04X", static_cast<unsigned>(getpid()) & 0xFFFFF,
                      sCounter.fetch_add(1) & 0xFFFF);
        std::string name = path + suffix;
        std::error_code ec;
        // Tests the disk only; a name taken there leads to the next counter value. If the test
        // itself fails it gives false, so the name is used and the loop ends.
        if (!stdfs::exists(stdfs::path(name), ec))
            return name;
    }
}

// ---------------------------------------------------------------------------
// Packages through the package library, over a file system of the program.

class PackageStorage : public Storage {
public:
    PackageStorage(TableObject fileSystem, std::string path, int32_t mode)
        : fFS(std::make_unique<ProgramFileSystem>(fileSystem)), fPath(std::move(path))
    {
        fMode = mode;
    }
    ~PackageStorage() override
    {
        // Reached with a package only when the document was not closed or saved before. It then
        // drops the changes and the sibling file. Nothing may escape a destructor, so exceptions
        // end here.
        if (fPackage) {
            try {
                fPackage->closeWithoutSave();
            } catch (...) {
            }
            fPackage.reset();
            discardSibling();
        }
    }

    // Separate from the constructor so that failure can be returned as an error record. Until it
    // has succeeded the storage has no package.
    QELTError* open()
    {
        try {
            auto* factory = pkg::zip::ZipPackageFactory::getInstance();
            if (fMode == wadr::kContainerNew) {
                // With a sibling name, a document already at the path stays untouched until
                // commit. A file system that can't tell names apart gets the new document written
                // directly to the path.
                fNameFaithful = probeNameFaithful();
                fWritePath = fNameFaithful ? SiblingName(fPath) : fPath;
                fPackage = factory->createConformingPackage(fWritePath, names::kPackageMimeType, true, fFS.get());
            } else {
                fPackage = factory->openPackage(fPath, std::ios_base::in | std::ios_base::binary, fFS.get());
                // An update needs the answer later, in saveAs, which refuses to work without it.
                // The write path is chosen there, once the target is known.
                if (fMode == wadr::kContainerUpdate)
                    fNameFaithful = probeNameFaithful();
            }
            return nullptr;
        } catch (const std::exception&) {
            // The package goes first, so that it no longer holds the sibling file when that is
            // deleted.
            fPackage.reset();
            discardSibling();
            return LibraryError(xqelt::kQELTErrorReader, kErrOpenFailed, "The package could not be opened.");
        }
    }

    std::unique_ptr<InStream> openRead(const std::string& path, QELTError*& error) override
    {
        try {
            // Thrown only to reach the handler below, which turns a closed storage into the same
            // error as a failed read.
            if (!fPackage)
                throw std::runtime_error("closed");
            // Asked beforehand so that a missing file gets kErrNotFound and is not mixed up with a
            // read failure.
            if (fPackage->entryExists(path) != pkg::kEntryFile) {
                error = LibraryError(xqelt::kQELTErrorReader, kErrNotFound, "The file is not in the document.");
                return nullptr;
            }
            return MakePackageInStream(fPackage->getFile(path, true)->open(std::ios_base::in | std::ios_base::binary));
        } catch (const std::exception&) {
            error = LibraryError(xqelt::kQELTErrorReader, kErrInputOutput, "The file could not be read.");
            return nullptr;
        }
    }

    std::unique_ptr<OutStream> openWrite(const std::string& path, int32_t method, const uint32_t* modStamp,
                                         QELTError*& error) override
    {
        try {
            if (!fPackage)
                throw std::runtime_error("closed");
            pkg::SPRefType<pkg::IPkgFile> file = fPackage->getFile(path, false);
            // Deflate is used only when asked for by its number; any other method stores the
            // bytes. It is set before the stream opens, as are the stamp properties.
            file->setCompressionMethod(method == wadr::kCompressionDeflated ? pkg::kMethodDeflated
                                                                             : pkg::kMethodStored);
            if (modStamp) {
                // Zip properties: the bytes of the DOS date and time in memory order, as hexadecimal text.
                uint16_t date = static_cast<uint16_t>(*modStamp >> 16);
                // The stamp has the date in the upper 16 bits and the time in the lower 16.
                // 0x58A17C40 gives date 0x58A1, written "A158", and time 0x7C40, written "407C".
                uint16_t time = static_cast<uint16_t>(*modStamp & 0xFFFF);
                char text[8];
                std::snprintf(text, sizeof text, "%02X%02X", date & 0xFF, date >> 8);
                file->setProperty(pkg::kZipPropDate, text);
                std::snprintf(text, sizeof text, "%02X%02X", time & 0xFF, time >> 8);
                file->setProperty(pkg::kZipPropTime, text);
            }
            return MakePackageOutStream(
                file->open(std::ios_base::out | std::ios_base::trunc | std::ios_base::binary));
        } catch (const std::exception&) {
            error = LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "The file could not be written.");
            return nullptr;
        }
    }

    // A closed package and a failed query both come out as "no such entry", because live() throws
    // and the handler falls through to the last line.
    wadr::CustomContainerEntryType exists(const std::string& path) override
    {
        try {
            int32_t type = live()->entryExists(path);
            if (type == pkg::kEntryFile)
                return wadr::kEntryTypeFile;
            if (type == pkg::kEntryDirectory)
                return wadr::kEntryTypeDirectory;
        } catch (const std::exception&) {
        }
        return wadr::kEntryTypeNone;
    }

    bool size(const std::string& path, uint64_t& size) override
    {
        try {
            int64_t value = live()->getFile(path, true)->getSize64();
            // A negative size is turned into 0, since the result is unsigned and would otherwise
            // become a huge number.
            size = value < 0 ? 0 : static_cast<uint64_t>(value);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    bool crc(const std::string& path, uint32_t& crc) override
    {
        try {
            crc = live()->getFile(path, true)->getCRC32();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    bool modDateTime(const std::string& path, uint32_t& stamp) override
    {
        try {
            auto file = live()->getFile(path, true);
            uint32_t date = 0, time = 0;
            // Both halves must parse. An entry whose properties are missing or malformed has no
            // stamp, and the caller's value is left alone.
            if (!ParseStampHalf(file->getProperty(pkg::kZipPropDate), date) ||
                !ParseStampHalf(file->getProperty(pkg::kZipPropTime), time))
                return false;
            stamp = date << 16 | time;
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    bool remove(const std::string& path) override
    {
        try {
            live()->getFile(path, true)->remove();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    bool removeDirectory(const std::string& prefix) override
    {
        try {
            // Works from a snapshot of the names, because removing entries while the iterator runs
            // over the package would change what it walks.
            EntryList entries;
            list(entries);
            // Files first, then the folders deepest first.
            std::sort(entries.begin(), entries.end(),
                      [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
            for (const auto& [name, type] : entries) {
                // A path below the folder is longer than the prefix and begins with it. The folder
                // itself is left out here and removed after the two loops.
                if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
                    continue;
                if (type == wadr::kEntryTypeFile)
                    live()->getFile(name, true)->remove();
            }
            // A folder's path is longer than that of its parent, so the order by length puts the
            // inner folder first and each folder is already empty when its turn comes.
            for (const auto& [name, type] : entries) {
                if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
                    continue;
                if (type == wadr::kEntryTypeDirectory)
                    live()->getDirectory(name, true)->remove();
            }
            // Not every folder has an entry of its own; one that exists only through its files is
            // gone with them, and that counts as success.
            if (live()->entryExists(prefix) == pkg::kEntryDirectory)
                live()->getDirectory(prefix, true)->remove();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // A folder that is already there counts as made, so callers may ask again without a test of
    // their own.
    bool makeDirectory(const std::string& path) override
    {
        try {
            if (live()->entryExists(path) != pkg::kEntryDirectory)
                live()->getDirectory(path, false)->create();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    void list(EntryList& out) override
    {
        try {
            // Entries removed in this session can still turn up in the walk, hence the test for
            // deleted ones. If the walk throws, the entries gathered before that stay in the list.
            for (pkg::BasePkgEntryIterator it(*fPackage, ""); it.isValid(); ++it) {
                pkg::SPRefType<pkg::IPkgEntry> entry = *it;
                if (!entry || entry->isDeleted())
                    continue;
                std::string name = entry->getName();
                if (name.empty() || name == "/")
                    continue;
                out.emplace_back(name, entry->getEntryType() == pkg::kEntryDirectory ? wadr::kEntryTypeDirectory
                                                                                     : wadr::kEntryTypeFile);
            }
        } catch (const std::exception&) {
        }
    }

    // Ends the life of the package on success: later reads and writes fail as closed, a second
    // save is refused and close has nothing left to do.
    QELTError* saveAs(const std::string& target) override
    {
        if (!fPackage)
            return LibraryError(xqelt::kQELTErrorWriter, kErrSaveFailed, "The document is already saved.");
        if (!fNameFaithful)
            return LibraryError(xqelt::kQELTErrorWriter, kErrSaveFailed,
                                "The file system cannot keep a new document apart from the one being updated.");
        // The package still reads its unchanged entries from the original file, so the copy needs
        // a name of its own even if the target is that same file.
        fWritePath = SiblingName(target);
        try {
            // The package is closed and released before commit, so the copy is complete and no
            // longer held when it is moved.
            fPackage->saveAs(fWritePath, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
            fPackage->close();
            fPackage.reset();
        } catch (const std::exception&) {
            // The document stays open as it was; only the unfinished copy goes.
            if (fPackage) {
                try {
                    fPackage->cancelUpdate();
                } catch (...) {
                }
            }
            discardSibling();
            return LibraryError(xqelt::kQELTErrorWriter, kErrSaveFailed, "The document could not be saved.");
        }
        return commit(target);
    }

    // The argument matters only for a new document. For reading and updating, closing drops
    // pending changes, because an update reaches its target through saveAs. A second close does
    // nothing and reports success.
    QELTError* close(bool keep) override
    {
        if (!fPackage)
            return nullptr;
        if (fMode == wadr::kContainerNew && keep) {
            try {
                // Ends the writing of the new package. Only after this and the close is the file
                // under the write path complete enough for commit.
                fPackage->endUpdate();
                fPackage->close();
                fPackage.reset();
            } catch (const std::exception&) {
                // After a failure the package is dropped without a further attempt to save, and
                // the document at the path stays as it was when a sibling was used.
                try {
                    fPackage->closeWithoutSave();
                } catch (...) {
                }
                fPackage.reset();
                discardSibling();
                return LibraryError(xqelt::kQELTErrorWriter, kErrSaveFailed, "The document could not be saved.");
            }
            return commit(fPath);
        }
        try {
            fPackage->closeWithoutSave();
        } catch (...) {
        }
        fPackage.reset();
        discardSibling();
        return nullptr;
    }

private:
    // Gives the open package or throws, so the methods that use it handle "closed" in the same
    // handler as any other failure.
    pkg::IPackage* live()
    {
        if (!fPackage)
            throw std::runtime_error("closed");
        return fPackage.get();
    }

    // Whether the file system keeps files apart by name: asking it for a
    // file that does not exist gives nothing. (A file system that answers
    // every name with the same file cannot hold a new document beside an
    // old one.)
    bool probeNameFaithful()
    {
        std::string probe = SiblingName(fPath);
        // SiblingName has just found this name free on the disk, so a file that opens under it
        // shows that the file system ignores the name.
        std::shared_ptr<pkg::IPkgFSFile> file = fFS->open(probe, xqelt::kQELTOpenRead);
        return !file;
    }

    void discardSibling()
    {
        // When the document is written directly to its path there is no sibling, and deleting here
        // would remove the program's own file.
        if (fWritePath.empty() || fWritePath == fPath)
            return;
        // The field is cleared before the deletion, so a second call finds nothing to do.
        std::string path = std::move(fWritePath);
        fWritePath.clear();
        std::error_code ec;
        // The program's file system may sit on the real disk or elsewhere. A file found on the
        // disk is removed there; for the rest the file system is asked by name.
        if (stdfs::is_regular_file(stdfs::path(path), ec))
            stdfs::remove(stdfs::path(path), ec);
        else
            fFS->deleteByName(path);
    }

    // Moves the finished document from its sibling name to the target.
    QELTError* commit(const std::string& target)
    {
        std::string written = std::move(fWritePath);
        fWritePath.clear();
        // Nothing to move: the document was written directly to its target.
        if (written.empty() || written == target)
            return nullptr;
        std::error_code ec;
        if (stdfs::is_regular_file(stdfs::path(written), ec)) {
            // The sibling lies in the same folder as the target, so on POSIX systems the rename
            // replaces the old document in one step and a reader sees either the old or the new
            // one.
            stdfs::rename(stdfs::path(written), stdfs::path(target), ec);
            if (ec) {
                stdfs::remove(stdfs::path(written), ec);
                return LibraryError(xqelt::kQELTErrorWriter, kErrSaveFailed,
                                    "The saved document could not be moved into place.");
            }
            return nullptr;
        }
        // A file system apart from the disk: copy the finished bytes over.
        bool ok = false;
        try {
            std::shared_ptr<pkg::IPkgFSFile> in = fFS->open(written, xqelt::kQELTOpenRead);
            // The target is opened for writing only if the finished copy could be opened, so a
            // missing source doesn't touch the target.
            std::shared_ptr<pkg::IPkgFSFile> out = in ? fFS->open(target, xqelt::kQELTOpenWrite) : nullptr;
            if (in && out) {
                char buffer[65536];
                for (;;) {
                    int32_t got = in->read(buffer, sizeof buffer);
                    if (got <= 0)
                        break;
                    out->write(buffer, got);
                }
                out->flush();
                out->close();
                in->close();
                ok = true;
            }
        } catch (const std::exception&) {
            ok = false;
        }
        // The sibling is deleted whether the copy worked or not; by now nothing else would clean
        // it up, as the write path has been cleared.
        fFS->deleteByName(written);
        return ok ? nullptr
                  : LibraryError(xqelt::kQELTErrorWriter, kErrSaveFailed,
                                 "The saved document could not be moved into place.");
    }

    // Declared before the package, because members are destroyed in reverse order and the package
    // works through this file system until it is gone.
    std::unique_ptr<ProgramFileSystem> fFS;
    std::shared_ptr<pkg::IPackage> fPackage;
    std::string fPath;
    // Names the file being written, or is empty when there is none. commit and discardSibling both
    // empty it, so one file is not handled twice.
    std::string fWritePath;
    // Set by the probe for new and updated documents; it stays false for reading, where nothing is
    // saved.
    bool fNameFaithful = false;
};

// ---------------------------------------------------------------------------
// Custom containers of the program, through their tables.

class CustomStorage : public Storage {
public:
    // The storage releases the container when it is closed or destroyed.
    CustomStorage(TableObject container, int32_t mode) : fContainer(container) { fMode = mode; }
    ~CustomStorage() override { fContainer.release(); }

    std::unique_ptr<InStream> openRead(const std::string& path, QELTError*& error) override
    {
        TableObject entry;
        int32_t status = getEntry(ccontainer::kGetFile, path, true, entry);
        // Success without an object counts as a failure too. The entry is released even then,
        // since the container may have filled it before it reported the error.
        if (status != 0 || !entry.object) {
            entry.release();
            error = status == wadr::kCCNotFound
                        ? LibraryError(xqelt::kQELTErrorReader, kErrNotFound, "The file is not in the document.")
                        : LibraryError(xqelt::kQELTErrorReader, kErrInputOutput, "The file could not be read.");
            return nullptr;
        }
        TableObject stream;
        auto open = WordAs<centry::OpenInFn>(entry.entry(centry::kOpenInput));
        if (!open || open(entry.object, &stream.object, &stream.table) != 0 || !stream.object) {
            stream.release();
            entry.release();
            error = LibraryError(xqelt::kQELTErrorReader, kErrInputOutput, "The file could not be read.");
            return nullptr;
        }
        // The stream and its entry are passed on together, so neither is released here on this
        // path.
        return MakeTableInStream(stream, entry);
    }

    std::unique_ptr<OutStream> openWrite(const std::string& path, int32_t method, const uint32_t* modStamp,
                                         QELTError*& error) override
    {
        TableObject entry;
        int32_t status = getEntry(ccontainer::kGetFile, path, false, entry);
        if (status != 0 || !entry.object) {
            entry.release();
            error = LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "The file could not be written.");
            return nullptr;
        }
        // Setting the compression is optional: a container without that function decides for
        // itself. It comes before the open, so the method is known when the first byte arrives.
        if (auto fn = WordAs<centry::SetCompressionFn>(entry.entry(centry::kSetCompression)))
            fn(entry.object, method == wadr::kCompressionDeflated ? wadr::kEntryCompressionDeflate
                                                                  : wadr::kEntryCompressionNone);
        TableObject stream;
        auto open = WordAs<centry::OpenOutFn>(entry.entry(centry::kOpenOutput));
        if (!open || open(entry.object, &stream.object, &stream.table, modStamp, false) != 0 || !stream.object) {
            stream.release();
            entry.release();
            error = LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "The file could not be written.");
            return nullptr;
        }
        return MakeTableOutStream(stream, entry);
    }

    wadr::CustomContainerEntryType exists(const std::string& path) override
    {
        auto fn = WordAs<ccontainer::ExistsFn>(fContainer.entry(ccontainer::kExists));
        int32_t type = 0;
        if (!fn || fn(fContainer.object, path.c_str(), &type) != 0)
            return wadr::kEntryTypeNone;
        // In the container's own numbering 1 is a folder and 2 a file. Any other number, a missing
        // function or a failed call reads as no entry.
        return type == 1 ? wadr::kEntryTypeDirectory : type == 2 ? wadr::kEntryTypeFile : wadr::kEntryTypeNone;
    }

    bool size(const std::string& path, uint64_t& size) override
    {
        TableObject entry;
        bool ok = false;
        // The same pattern serves the next few queries: fetch the entry, call one function if the
        // table has it, release the entry on every path. A missing function gives false, not an
        // error.
        if (getEntry(ccontainer::kGetFile, path, true, entry) == 0 && entry.object) {
            auto fn = WordAs<centry::GetSizeFn>(entry.entry(centry::kGetSize));
            ok = fn && fn(entry.object, &size) == 0;
        }
        entry.release();
        return ok;
    }

    bool crc(const std::string& path, uint32_t& crc) override
    {
        TableObject entry;
        bool ok = false;
        if (getEntry(ccontainer::kGetFile, path, true, entry) == 0 && entry.object) {
            auto fn = WordAs<centry::GetCRCFn>(entry.entry(centry::kGetCRC));
            ok = fn && fn(entry.object, &crc) == 0;
        }
        entry.release();
        return ok;
    }

    bool modDateTime(const std::string& path, uint32_t& stamp) override
    {
        TableObject entry;
        bool ok = false;
        if (getEntry(ccontainer::kGetFile, path, true, entry) == 0 && entry.object) {
            auto fn = WordAs<centry::GetModDateFn>(entry.entry(centry::kGetModDate));
            ok = fn && fn(entry.object, &stamp) == 0;
        }
        entry.release();
        return ok;
    }

    bool remove(const std::string& path) override
    {
        TableObject entry;
        bool ok = false;
        if (getEntry(ccontainer::kGetFile, path, true, entry) == 0 && entry.object) {
            auto fn = WordAs<centry::RemoveFn>(entry.entry(centry::kRemove));
            ok = fn && fn(entry.object) == 0;
        }
        entry.release();
        return ok;
    }

    bool removeDirectory(const std::string& path) override
    {
        auto fn = WordAs<ccontainer::DeleteDirFn>(fContainer.entry(ccontainer::kDeleteDir));
        return fn && fn(fContainer.object, path.c_str()) == 0;
    }

    bool makeDirectory(const std::string& path) override
    {
        // The entry is asked for without requiring that it exists, since it is about to be
        // created.
        TableObject entry;
        bool ok = false;
        if (getEntry(ccontainer::kGetDirectory, path, false, entry) == 0 && entry.object) {
            auto fn = WordAs<centry::CreateFn>(entry.entry(centry::kCreate));
            ok = fn && fn(entry.object) == 0;
        }
        entry.release();
        return ok;
    }

    void list(EntryList& out) override
    {
        // The container keeps the position of the walk itself, so both functions are needed and
        // without either the list stays as it was.
        auto first = WordAs<ccontainer::WalkFn>(fContainer.entry(ccontainer::kFirst));
        auto next = WordAs<ccontainer::WalkFn>(fContainer.entry(ccontainer::kNext));
        if (!first || !next)
            return;
        TableObject entry;
        int32_t status = first(fContainer.object, &entry.object, &entry.table);
        // The walk ends with no entry; a container that never ends it is cut
        // off after a generous number of steps.
        for (int steps = 0; status == 0 && entry.object && steps < 10000000; ++steps) {
            const char* name = nullptr;
            int32_t type = 0;
            auto getName = WordAs<centry::GetNameFn>(entry.entry(centry::kGetName));
            auto getType = WordAs<centry::GetTypeFn>(entry.entry(centry::kGetType));
            // An entry that can't give its name or has an unknown type is left out, but the walk
            // goes on after it.
            if (getName && getType && getName(entry.object, &name) == 0 && name && getType(entry.object, &type) == 0 &&
                (type == 1 || type == 2))
                out.emplace_back(name, type == 1 ? wadr::kEntryTypeDirectory : wadr::kEntryTypeFile);
            entry.release();
            // next gets a blank entry, so a container that writes nothing at the end leaves a null
            // object, and the loop stops instead of using the released one.
            entry = TableObject();
            status = next(fContainer.object, &entry.object, &entry.table);
        }
        entry.release();
    }

    // Fetches an entry and lets it go at once. The effect is inside the container, which then
    // counts the entry as handed out; loadContents relies on that.
    void touch(const std::string& path, bool folder)
    {
        TableObject entry;
        getEntry(folder ? ccontainer::kGetDirectory : ccontainer::kGetFile, path, true, entry);
        entry.release();
    }

    void setMIMEType(const char* type)
    {
        // A container that has no such function is left as it is, and nothing is reported.
        if (auto fn = WordAs<ccontainer::SetMIMEFn>(fContainer.entry(ccontainer::kSetMIME)))
            fn(fContainer.object, type);
    }

    QELTError* saveAs(const std::string& target) override
    {
        auto fn = WordAs<ccontainer::SaveAsFn>(fContainer.entry(ccontainer::kSaveAs));
        if (!fn || fn(fContainer.object, target.c_str()) != 0)
            return LibraryError(xqelt::kQELTErrorWriter, kErrSaveFailed, "The document could not be saved.");
        return nullptr;
    }

    // The container is released after the close call, whatever it answered, and a missing close
    // function counts as a failure. The keep argument has no effect here.
    QELTError* close(bool) override
    {
        if (!fContainer.object)
            return nullptr;
        auto fn = WordAs<ccontainer::CloseFn>(fContainer.entry(ccontainer::kClose));
        int32_t status = fn ? fn(fContainer.object) : 1;
        fContainer.release();
        return status == 0 ? nullptr
                           : LibraryError(xqelt::kQELTErrorWriter, kErrSaveFailed, "The container did not close.");
    }

private:
    // Leaves the entry with the caller, who releases it or passes it on. 1 stands for a missing
    // table function; other values come from the container, and 0 means success.
    int32_t getEntry(int word, const std::string& path, bool mustExist, TableObject& entry)
    {
        auto fn = WordAs<ccontainer::GetEntryFn>(fContainer.entry(word));
        if (!fn)
            return 1;
        return fn(fContainer.object, path.c_str(), &entry.object, &entry.table, mustExist);
    }

    TableObject fContainer;
};

void AddWithParents(std::set<std::string>& known, const std::string& path)
{
    known.insert(path);
    // Adds each folder on the way: "x/a/b.txt" also brings in "x/" and "x/a/". The size test stops
    // at the closing "/" of a folder path, which is already in the set.
    for (size_t slash = path.find('/'); slash != std::string::npos && slash + 1 < path.size();
         slash = path.find('/', slash + 1))
        known.insert(path.substr(0, slash + 1));
}

}  // namespace

std::unique_ptr<Storage> OpenPackageStorage(const std::string& path, int32_t mode, TableObject fileSystem,
                                            QELTError*& error)
{
    auto storage = std::make_unique<PackageStorage>(fileSystem, path, mode);
    // On failure the storage made here is destroyed on return, and the caller sees a null pointer
    // with the error set.
    error = storage->open();
    if (error)
        return nullptr;
    return storage;
}

std::unique_ptr<Storage> OpenCustomStorage(TableObject container, int32_t mode, QELTError*& error)
{
    // Wrapping a container involves no call into it, so there is no error to report at this point.
    error = nullptr;
    return std::make_unique<CustomStorage>(container, mode);
}

// The fallback for storages that can't name a checksum. It reads the whole file, so its cost grows
// with the size.
bool ComputeCRC(Storage& storage, const std::string& path, uint32_t& crc)
{
    QELTError* error = nullptr;
    std::unique_ptr<InStream> in = storage.openRead(path, error);
    if (!in)
        return false;
    // zlib gives the start value when the buffer is null. Feeding the pieces one after another
    // gives the same result as one call over the whole file.
    uLong value = crc32(0L, Z_NULL, 0);
    uint8_t buffer[65536];
    for (;;) {
        size_t got = in->read(buffer, sizeof buffer);
        if (got == 0)
            break;
        value = crc32(value, buffer, static_cast<uInt>(got));
    }
    crc = static_cast<uint32_t>(value);
    return true;
}

// ---------------------------------------------------------------------------

uint32_t Item::getSize()
{
    uint64_t size = 0;
    if (fFolder || !fOwner->storage().size(fFullPath, size))
        return 0;
    // The interface has 32 bits for the size, so a file of 5 GiB reports 0xFFFFFFFF instead of a
    // wrapped, much smaller number. Folders and files of unknown size report 0.
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

bool Item::getCRC32(uint32_t& crc)
{
    if (fFolder)
        return false;
    // Takes the checksum the storage has on record and reads the file only if there is none.
    return fOwner->storage().crc(fFullPath, crc) || ComputeCRC(fOwner->storage(), fFullPath, crc);
}

bool Item::getModDateTime(uint32_t& stamp)
{
    return !fFolder && fOwner->storage().modDateTime(fFullPath, stamp);
}

void Item::remove()
{
    // The interface returns nothing, so a read-only document and a failed removal both pass
    // silently. The known paths change only when the storage confirms the removal.
    if (fOwner->mode() == wadr::kContainerRead)
        return;
    bool removed = fFolder ? fOwner->storage().removeDirectory(fFullPath) : fOwner->storage().remove(fFullPath);
    if (removed)
        fOwner->noteRemoved(fFullPath);
}

Document::Document(std::unique_ptr<Storage> storage, int32_t mode, std::string docName)
    : fStorage(std::move(storage)), fMode(mode), fDocName(std::move(docName))
{
    // The storage points back to its document so that writes made through the storage alone are
    // recorded too. The document owns the storage and must stay at its address.
    fStorage->setOwner(this);
}

void Storage::noteWritten(const std::string& path)
{
    // Without an owner there is no list to keep, which is the case before a Document has taken the
    // storage over.
    if (fOwner)
        fOwner->noteWritten(path);
}

void Document::noteWritten(const std::string& path)
{
    AddWithParents(fKnown, path);
}

void Document::noteRemoved(const std::string& path)
{
    if (!path.empty() && path.back() == '/') {
        // The set is sorted, so a folder and everything below it lie side by side. The closing "/"
        // keeps neighbours out: "x/a/" matches "x/a/b" but not "x/ab".
        for (auto it = fKnown.lower_bound(path); it != fKnown.end() && it->compare(0, path.size(), path) == 0;)
            it = fKnown.erase(it);
    } else {
        fKnown.erase(path);
    }
}

void Document::addListedEntries()
{
    QELTError* error = nullptr;
    // A document without a contents list is nothing unusual; the error is dropped and the walk
    // over the storage has to do.
    if (std::unique_ptr<InStream> in = fStorage->openRead(names::kContentsList, error)) {
        std::string text;
        // If the list can't be read within the limit, none of it is used.
        if (ReadAll(*in, text, kContentsLimit)) {
            size_t start = 0;
            while (start < text.size()) {
                size_t end = text.find('\n', start);
                // The last line may lack its line break, so the end of the text closes it.
                if (end == std::string::npos)
                    end = text.size();
                std::string line = text.substr(start, end - start);
                start = end + 1;
                bool folder = !line.empty() && line.back() == '/';
                // Lines come from the document: only safe paths that exist count.
                if (!IsSafeContainerPath(line, folder))
                    continue;
                // The kind has to agree as well: a line ending in "/" counts only if the storage
                // has a folder there, a line without it only if it has a file.
                wadr::CustomContainerEntryType type = fStorage->exists(line);
                if (type == (folder ? wadr::kEntryTypeDirectory : wadr::kEntryTypeFile))
                    AddWithParents(fKnown, line);
            }
        }
    }
}

void Document::addKnownEntries()
{
    // Two sources are joined: the list can name entries a storage does not walk, and the walk
    // finds entries the list lacks. Being a set, the result holds each path once.
    addListedEntries();
    EntryList entries;
    fStorage->list(entries);
    for (const auto& [name, type] : entries) {
        std::string path = name;
        // Storages may name folders without the closing "/", while the known paths need it to tell
        // a folder from a file.
        if (type == wadr::kEntryTypeDirectory && (path.empty() || path.back() != '/'))
            path += '/';
        if (IsSafeContainerPath(path, type == wadr::kEntryTypeDirectory))
            AddWithParents(fKnown, path);
    }
}

void Document::loadContents()
{
    addKnownEntries();
    // The list is this library's own bookkeeping, so it is kept out of what the program sees when
    // it walks the document.
    fKnown.erase(names::kContentsList);
    // A custom container copies at a save-as only the entries it has handed
    // out; hand out every known one.
    if (fMode == wadr::kContainerUpdate) {
        if (auto* custom = dynamic_cast<CustomStorage*>(fStorage.get())) {
            for (const std::string& path : fKnown)
                custom->touch(path, path.back() == '/');
            // Handed out separately, because the line above the loop's condition has already taken
            // it out of the known paths.
            custom->touch(names::kContentsList, false);
        }
    }
}

// Has to run before the storage saves, since the list is itself an entry of the document. A
// document opened for reading is left alone and reports success.
QELTError* Document::writeContents()
{
    if (fMode == wadr::kContainerRead)
        return nullptr;
    // The list names what the container holds, however each entry got there
    // (written in this session, through a document writer, or kept from the
    // document the save started from), so that saving the same document
    // again gives the same list. A new container made over a copy of the
    // document being saved holds the entries the copy listed.
    addKnownEntries();
    std::string text;
    for (const std::string& path : fKnown) {
        // The list does not name itself or the type entry, both of which are made anew rather than
        // carried as content. The set is sorted, so the lines have a fixed order.
        if (path == names::kContentsList || path == names::kMimeTypeEntry)
            continue;
        text += path;
        text += '\n';
    }
    QELTError* error = nullptr;
    std::unique_ptr<OutStream> out = fStorage->openWrite(names::kContentsList, wadr::kCompressionStored, nullptr, error);
    if (!out)
        return error;
    // Both steps count: all bytes must be accepted and the stream must finish. Otherwise the
    // caller stops before the storage saves.
    if (out->write(reinterpret_cast<const uint8_t*>(text.data()), text.size()) != text.size() || !out->finish())
        return LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "The contents list could not be written.");
    AddWithParents(fKnown, names::kMetaInf);
    return nullptr;
}

// Gives a new document its starting folders and, if it has a name, its document file. On an error
// FinishOpen closes the storage and drops what was made.
QELTError* Document::initialiseNew()
{
    // A package received its type when it was created; a custom container has to be told, and that
    // happens before its first entry is made.
    if (auto* custom = dynamic_cast<CustomStorage*>(fStorage.get()))
        custom->setMIMEType(names::kPackageMimeType);
    for (const char* folder : {names::kLibraryRoot, names::kBinRoot, names::kMetaInf}) {
        if (!fStorage->makeDirectory(folder))
            return LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "A folder of the document could not be made.");
        fKnown.insert(folder);
    }
    if (!fDocName.empty()) {
        // The document file lies at the top of the container, so a name with a "/" in it is
        // refused.
        if (!IsSafeContainerPath(fDocName) || fDocName.find('/') != std::string::npos)
            return LibraryError(xqelt::kQELTErrorWriter, kErrRefusedPath, "The document name is not a plain file name.");
        QELTError* error = nullptr;
        std::unique_ptr<OutStream> out = fStorage->openWrite(fDocName, wadr::kCompressionDeflated, nullptr, error);
        if (!out)
            return error;
        std::string text = names::kDocumentFileText;
        if (out->write(reinterpret_cast<const uint8_t*>(text.data()), text.size()) != text.size() || !out->finish())
            return LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "The document file could not be written.");
        fKnown.insert(fDocName);
    }
    return nullptr;
}

Item* Document::item(const std::string& fullPath, const std::string& path, bool folder)
{
    // Asking for the same path again gives the same item, with the short path of the first
    // request. The document owns the items, and the program must not delete them.
    auto it = fItems.find(fullPath);
    // An item's kind is fixed, so a path that has turned from file to folder or back needs a new
    // one.
    if (it == fItems.end() || it->second->isFolder() != folder) {
        auto created = std::make_unique<Item>(this, fullPath, path, folder);
        Item* raw = created.get();
        if (it == fItems.end()) {
            fItems.emplace(fullPath, std::move(created));
        } else {
            // The item handed out before keeps living until the close.
            fRetired.push_back(std::move(it->second));
            it->second = std::move(created);
        }
        return raw;
    }
    return it->second.get();
}

std::vector<std::string> Document::entriesBelow(const std::string& prefix)
{
    // Returns a copy, so that callers can add or remove known paths while they go through the
    // result. The order is that of the set: a folder comes before what it holds.
    std::vector<std::string> out;
    for (auto it = fKnown.lower_bound(prefix); it != fKnown.end() && it->compare(0, prefix.size(), prefix) == 0; ++it) {
        // The folder itself begins with its own prefix too and is left out here.
        if (it->size() > prefix.size())
            out.push_back(*it);
    }
    return out;
}

QELTError* Document::saveAs(const char* target, const char* newDocName, const char* oldDocName)
{
    // A new document is saved by its close, and one opened for reading has no changes to save.
    if (fMode != wadr::kContainerUpdate)
        return LibraryError(xqelt::kQELTErrorWriter, kErrBadMode, "Only a document opened for update is saved as.");
    if (!target || !*target)
        return LibraryError(xqelt::kQELTErrorWriter, kErrBadArgument, "No path to save to.");
    // The document file follows the new name (a package keeps the change
    // pending until it is written; a custom container writes through).
    if (newDocName && oldDocName && *newDocName && std::string(newDocName) != oldDocName &&
        IsSafeContainerPath(newDocName) && IsSafeContainerPath(oldDocName) && !std::strchr(newDocName, '/') &&
        !std::strchr(oldDocName, '/') && dynamic_cast<CustomStorage*>(fStorage.get()) == nullptr) {
        QELTError* error = nullptr;
        std::string text;
        // The old text is read completely and its stream closed before anything is written. If it
        // is missing or over the limit, the standard text takes its place.
        if (std::unique_ptr<InStream> in = fStorage->openRead(oldDocName, error)) {
            if (!ReadAll(*in, text, kDocumentFileLimit))
                text = names::kDocumentFileText;
        } else {
            text = names::kDocumentFileText;
        }
        if (std::unique_ptr<OutStream> out = fStorage->openWrite(newDocName, wadr::kCompressionDeflated, nullptr, error)) {
            out->write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
            out->finish();
            fKnown.insert(newDocName);
        }
        // The old name leaves the known paths only if the storage has removed the file; the
        // contents list written next therefore shows the new state.
        if (fStorage->exists(oldDocName) == wadr::kEntryTypeFile && fStorage->remove(oldDocName))
            fKnown.erase(oldDocName);
    }
    if (QELTError* error = writeContents())
        return error;
    if (QELTError* error = fStorage->saveAs(target))
        return error;
    // Set only after the storage has saved. An earlier error leaves it as it was.
    fSaved = true;
    return nullptr;
}

QELTError* Document::close()
{
    // Only a new document is written at its close: contents list first, then the storage with keep
    // set. If the list fails, the storage is closed without keeping anything, so an incomplete
    // document doesn't reach its path.
    if (fMode == wadr::kContainerNew) {
        if (QELTError* error = writeContents()) {
            fStorage->close(false);
            return error;
        }
        return fStorage->close(true);
    }
    // Changes to a document opened for update are not kept by the close of a package; they need a
    // saveAs before it.
    return fStorage->close(false);
}

}  // namespace wadrel::lib
