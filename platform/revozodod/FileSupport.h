// Files and folders, named by full UTF-16 paths with "/" separators.
//
// File and Dir are plain values: constructing one touches nothing on disk.
// Operations that change the disk (Create, Delete, Rename) raise FileError
// on failure; queries (Exists, Size, Modified) answer "no" / 0 instead.
//
// Standard folders:
//   PrefDir     the user's preference folder, created on demand:
//               <config home>/KestoPro/Preferences, where <config home> is
//               $KESTO_HOME_ROOT/.config when KESTO_HOME_ROOT is set,
//               else $KESTO_TEST_ROOT/home/.config when KESTO_TEST_ROOT is set
//               (tests never reach the real home folder),
//               else $XDG_CONFIG_HOME when it is an absolute path,
//               else $HOME/.config.
//   AppDir      the folder of the running program ($KESTO_APP_DIR overrides).
//   PackageDir  the application package folder; on Linux the same as AppDir.
//   TempDir     the system's temporary folder ($TMPDIR or /tmp).

#pragma once

#include "revozodod/UTF.h"

#include <cstdint>
#include <ctime>
#include <iterator>
#include <memory>
#include <vector>

namespace revozodod::filesupport {

class Dir;

class File {
public:
    File() = default;
    explicit File(UTF16String fullPath);
    File(const Dir& folder, const UTF16String& name);

    const UTF16String& FullPath() const { return m_path; }
    UTF16String GetName() const;  // name with extension
    UTF16String GetTitle() const; // name without extension
    // The text after the last "." of the name, with the dot when withDot;
    // empty when the name has no dot (a leading dot starts no extension).
    UTF16String GetExtension(bool withDot = false) const;
    Dir Parent() const;

    bool Exists() const; // a regular file (or a link to one) is there
    std::uint64_t Size() const;
    std::time_t Modified() const; // 0 when the file does not exist

    // Creates the file empty. An existing file is left as it is, or
    // emptied when truncateExisting.
    void Create(bool truncateExisting = false) const;
    void Delete() const; // a missing file is no failure
    // Renames within the same folder; this object then names the new file.
    void Rename(const UTF16String& newName);

    bool operator==(const File& other) const { return m_path == other.m_path; }
    bool operator!=(const File& other) const { return !(*this == other); }

private:
    UTF16String m_path;
};

// Iterates over a snapshot of a folder's entries, in name order.
template <class Entry>
class DirIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    DirIterator() = default;
    explicit DirIterator(std::shared_ptr<const std::vector<Entry>> entries)
        : m_entries(std::move(entries)) {}

    reference operator*() const { return (*m_entries)[m_index]; }
    pointer operator->() const { return &(*m_entries)[m_index]; }
    DirIterator& operator++()
    {
        ++m_index;
        return *this;
    }
    DirIterator operator++(int)
    {
        DirIterator old = *this;
        ++m_index;
        return old;
    }
    bool AtEnd() const { return !m_entries || m_index >= m_entries->size(); }
    bool operator==(const DirIterator& other) const
    {
        if (AtEnd() || other.AtEnd())
            return AtEnd() && other.AtEnd();
        return m_entries == other.m_entries && m_index == other.m_index;
    }
    bool operator!=(const DirIterator& other) const { return !(*this == other); }

private:
    std::shared_ptr<const std::vector<Entry>> m_entries;
    std::size_t m_index = 0;
};

class Dir {
public:
    using FileIterator = DirIterator<File>;
    using SubdirIterator = DirIterator<Dir>;

    Dir() = default;
    explicit Dir(UTF16String fullPath);
    Dir(const Dir& parent, const UTF16String& subfolder); // "a/b" reaches deeper

    const UTF16String& FullPath() const { return m_path; }
    UTF16String GetName() const;
    Dir Parent() const;

    bool Exists() const;
    // Creates the folder and any missing parents; an existing folder is no failure.
    void Create() const;
    // Deletes the folder with everything in it; a missing folder is no failure.
    void Delete() const;

    // The files (or sub-folders) directly in this folder, in name order.
    // With skipHidden, names that begin with "." are left out. A missing or
    // unreadable folder lists nothing.
    FileIterator BeginFiles(bool skipHidden = true) const;
    FileIterator EndFiles() const { return {}; }
    SubdirIterator BeginSubdirs(bool skipHidden = true) const;
    SubdirIterator EndSubdirs() const { return {}; }

    static Dir PrefDir();
    static Dir AppDir();
    static Dir PackageDir();
    static Dir TempDir();

    bool operator==(const Dir& other) const { return m_path == other.m_path; }
    bool operator!=(const Dir& other) const { return !(*this == other); }

private:
    UTF16String m_path;
};

} // namespace revozodod::filesupport
