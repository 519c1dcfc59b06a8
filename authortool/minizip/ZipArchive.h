// Small zip services on the minizip library: packing a list of files into a
// new archive, extracting a whole archive into a folder, and reading single
// entries into memory.
//
// Entry names are UTF-8 with "/" between folders; an entry written on
// another system may use "\", which extraction reads as "/". Extraction
// stays inside its destination: an entry named absolute, holding a ".."
// component, or whose folder chain would pass through a symbolic link is
// refused (nothing of it is written), and no symbolic link is ever made.
// Reading an entry into memory refuses one that declares more than
// kMaxEntryInMemory bytes, before anything is allocated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mivrel/String.h"
#include "revozodod/FileSupport.h"

class CZipArchive {
public:
    using File = revozodod::filesupport::File;
    using Dir = revozodod::filesupport::Dir;

    CZipArchive() = delete;

    // Writes a new archive of the files in order (deflate, level 9, each
    // entry dated with its file's modification time in local time). With a
    // base folder, a file below it is named by the rest of its path after
    // the folder; any other file by its own name. The archive is written
    // beside `zipFile` and renamed over it: on failure (false) a file that
    // was there stays as it was. A source file that cannot be read raises
    // the file layer's FileError (and nothing is replaced).
    static bool Zip(const std::vector<File>& files, const File& zipFile, const Dir* baseDir);

    // Extracts every entry below `destination` in archive order, keeping the
    // entries' folders and dates. False when the archive is missing or is no
    // zip archive; otherwise true, also when an entry failed, which stops the
    // extraction with what was extracted before it kept (a refused name, a
    // read error or damaged data: the damaged file is removed). A target
    // that cannot be opened for writing raises the file layer's FileError.
    // `everyEntry`, when given, tells whether every entry was extracted.
    static bool Unzip(const File& zipFile, const Dir& destination, bool* everyEntry = nullptr);

    struct ListedEntry {
        std::string name;  // as stored (UTF-8)
        std::uint64_t size = 0;  // the uncompressed size it declares (extraction stops there)
    };
    // The archive's entries in order, without extracting anything; false
    // when the archive is missing, is no zip archive, cannot be read to its
    // end, or holds more than `maxEntries` entries (`entries` is then empty).
    static bool ListEntries(const File& zipFile, std::vector<ListedEntry>& entries, std::size_t maxEntries);
};

class CZipFile {
public:
    // The largest entry read into memory: 64 MiB.
    static constexpr std::uint64_t kMaxEntryInMemory = 64u << 20;

    CZipFile() = default;
    // Opens the archive at once (IsOpen tells whether it could).
    explicit CZipFile(const CString& path);
    ~CZipFile();
    CZipFile(const CZipFile&) = delete;
    CZipFile& operator=(const CZipFile&) = delete;

    // Closes an archive already open, then opens the one at `path`; false
    // (and closed) when no file is there or it is no zip archive.
    bool Open(const CString& path);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    const CString& GetPath() const { return m_path; }

    // The whole uncompressed entry (names compare exactly, letter case
    // included). On success `data` is a new array of `size` bytes (freed by
    // the caller with delete[]; null for an empty entry); on failure `data`
    // is null and `size` 0: no archive open, no such entry, an entry larger
    // than kMaxEntryInMemory, shorter than it declares, or damaged.
    bool UnzipToBuffer(const CString& entryName, unsigned char*& data, unsigned int& size);
    bool UnzipToBytes(const CString& entryName, std::string& bytes);
    // At most `limit` bytes from the start of the entry, inflating no more
    // than they need (an entry of any size); false with `bytes` empty when
    // there is no such entry or it cannot be read.
    bool UnzipPrefix(const CString& entryName, std::size_t limit, std::string& bytes);
    // The entry read as UTF-8 text.
    bool UnzipToString(const CString& entryName, CString& text);
    // The entry's bytes unchanged.
    bool UnzipToUTF8String(const CString& entryName, std::string& text);

private:
    CString m_path;
    void* m_handle = nullptr;
};

// A new zero-terminated array (freed with delete[]) holding the UTF-8 form of
// the path.
char* ConvertCStringPathToCharBuffer(const CString& path);
