/*
 * Implements a container whose files and directories live in process memory, keyed by path in a
 * map that handles and streams keep alive through one shared_ptr. Callers get an entry with
 * getFile or getDirectory, open a stream on the handle, and delete the stream to finish. The
 * position and the streamOpen flag sit in the entry record, so an entry serves one stream at a
 * time. Removal marks a record but keeps it in the map, because handles and streams hold raw
 * pointers to it.
 */
#include "XKS/MemContainer.h"

#include "wadrel/WadrelPaths.h"

#include <algorithm>
#include <cstring>

namespace wadr {

namespace {

class MemContainerInputStream : public xqelt::IQELTInputStream {
public:
    MemContainerInputStream(std::shared_ptr<MemContainerImpl> owner, MemContainerEntryImpl* entry)
        : m_owner(std::move(owner)), m_entry(entry)
    {
    }
    ~MemContainerInputStream() override
    {
        // Deleting the stream is what ends it: the entry can be opened again, and the next reader
        // starts at byte 0 because openInputStream does not reset the cursor itself.
        m_entry->streamOpen = false;
        m_entry->cursor = 0;
    }
    uint64_t curPos() override { return m_entry->cursor; }
    size_t readBytes(uint8_t* buffer, size_t length) override
    {
        // Testing the cursor first keeps the subtraction below from wrapping. With 10 bytes held
        // and the cursor at 8, a request for 5 copies 2, and the next call answers 0.
        if (m_entry->removed || m_entry->cursor >= m_entry->data.size())
            return 0;
        size_t count = std::min<uint64_t>(length, m_entry->data.size() - m_entry->cursor);
        std::memcpy(buffer, m_entry->data.data() + m_entry->cursor, count);
        m_entry->cursor += count;
        return count;
    }

private:
    std::shared_ptr<MemContainerImpl> m_owner;
    MemContainerEntryImpl* m_entry;
};

class MemContainer_OutputStream : public xqelt::IQELTOutputStream {
public:
    MemContainer_OutputStream(std::shared_ptr<MemContainerImpl> owner, MemContainerEntryImpl* entry)
        : m_owner(std::move(owner)), m_entry(entry)
    {
    }
    ~MemContainer_OutputStream() override
    {
        m_entry->streamOpen = false;
        m_entry->cursor = 0;
    }
    size_t writeBytes(const uint8_t* buffer, size_t length) override
    {
        if (m_entry->removed || length == 0)
            return 0;
        // The cursor plus the count never wraps.
        uint64_t room = ~m_entry->cursor;
        if (length > room)
            length = static_cast<size_t>(room);
        // The bytes go in at the cursor; the entry grows by what is written.
        std::vector<uint8_t>& data = m_entry->data;
        // openOutputStream empties the entry, so successive writes append: 3 bytes and then 4 go
        // in at 0 and at 3 and leave the cursor at 7. The buffer must not point into this same
        // array, which insert may reallocate.
        size_t at = static_cast<size_t>(std::min<uint64_t>(m_entry->cursor, data.size()));
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), buffer, buffer + length);
        m_entry->cursor = at + length;
        return length;
    }

private:
    std::shared_ptr<MemContainerImpl> m_owner;
    MemContainerEntryImpl* m_entry;
};

}  // namespace

// --- entries ------------------------------------------------------------------

int32_t MemContainerEntry::remove()
{
    // With the type gone, getSize and both open calls through a leftover handle answer
    // kCCWrongType until getEntry brings the path back.
    m_impl->type = kEntryTypeNone;
    m_impl->saveAs = false;
    m_impl->removed = true;
    m_impl->cursor = 0;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_impl->data);
    return kCCOK;
}

int32_t MemContainerEntry::create()
{
    // Files get saveAs in getEntry already; a directory made there waits for this call.
    if (m_impl->type != kEntryTypeDirectory)
        return kCCWrongType;
    m_impl->saveAs = true;
    return kCCOK;
}

int32_t MemContainerEntry::getSize(uint64_t& size)
{
    if (m_impl->type != kEntryTypeFile)
        return kCCWrongType;
    size = m_impl->data.size();
    return kCCOK;
}

int32_t MemContainerEntry::openInputStream(xqelt::IQELTInputStream*& stream)
{
    if (m_impl->type != kEntryTypeFile)
        return kCCWrongType;
    if (m_impl->streamOpen)
        return kCCStreamOpen;
    m_impl->streamOpen = true;
    stream = new MemContainerInputStream(m_owner, m_impl);
    return kCCOK;
}

// The stamp and the flag are ignored. Opening alone empties the entry, so a stream deleted without
// a write leaves a file of size 0.
int32_t MemContainerEntry::openOutputStream(xqelt::IQELTOutputStream*& stream, const uint32_t*, bool)
{
    if (m_impl->type != kEntryTypeFile)
        return kCCWrongType;
    if (m_impl->streamOpen)
        return kCCStreamOpen;
    m_impl->streamOpen = true;
    // A new output stream replaces what the entry held.
    m_impl->data.clear();
    m_impl->cursor = 0;
    stream = new MemContainer_OutputStream(m_owner, m_impl);
    return kCCOK;
}

// --- container ------------------------------------------------------------------

int32_t MemContainer::close()
{
    m_impl->m_open = false;
    m_impl->m_cursorValid = false;
    return kCCOK;
}

int32_t MemContainer::entryExists(const char* path, CustomContainerEntryType& type)
{
    // Set first, so that a null, unknown or removed path reads as kEntryTypeNone; the status is
    // kCCOK in each case.
    type = kEntryTypeNone;
    if (!path)
        return kCCOK;
    auto it = m_impl->m_entries.find(path);
    if (it != m_impl->m_entries.end() && !it->second->removed)
        type = it->second->type;
    return kCCOK;
}

int32_t MemContainer::getEntry(const char* path, CustomContainerEntryType type, ICustomContainerEntry*& entry,
                               bool mustExist)
{
    if (!path)
        return kCCFailure;
    auto it = m_impl->m_entries.find(path);
    if (it != m_impl->m_entries.end() && !it->second->removed) {
        if (it->second->type != type)
            return kCCWrongType;
        entry = new MemContainerEntry(m_impl, it->second.get());
        return kCCOK;
    }
    if (mustExist)
        return kCCNotFound;
    MemContainerEntryImpl* impl;
    // A removed record is brought back in place. Replacing it would destroy the object that older
    // handles still point to.
    if (it != m_impl->m_entries.end()) {
        impl = it->second.get();
    } else {
        auto made = std::make_unique<MemContainerEntryImpl>();
        impl = made.get();
        m_impl->m_entries.emplace(path, std::move(made));
    }
    impl->name = path;
    impl->type = type;
    impl->removed = false;
    impl->streamOpen = false;
    impl->cursor = 0;
    impl->data.clear();
    impl->saveAs = type == kEntryTypeFile;
    entry = new MemContainerEntry(m_impl, impl);
    return kCCOK;
}

int32_t MemContainer::getDirectory(const char* path, ICustomContainerEntry*& entry, bool mustExist)
{
    return getEntry(path, kEntryTypeDirectory, entry, mustExist);
}

int32_t MemContainer::getFile(const char* path, ICustomContainerEntry*& entry, bool mustExist)
{
    return getEntry(path, kEntryTypeFile, entry, mustExist);
}

ICustomContainerEntry* MemContainer::entryHandle(const std::unique_ptr<MemContainerEntryImpl>& slot)
{
    return new MemContainerEntry(m_impl, slot.get());
}

int32_t MemContainer::saveFileBytes(const MemContainerEntryImpl& entry, ICustomContainerEntry& made,
                                    const std::string&, const std::string&)
{
    if (entry.data.empty())
        return kCCOK;
    xqelt::IQELTOutputStream* out = nullptr;
    int32_t status = made.openOutputStream(out, nullptr, false);
    if (status == kCCOK) {
        if (out->writeBytes(entry.data.data(), entry.data.size()) != entry.data.size())
            status = kCCFailure;
        delete out;
    }
    return status;
}

namespace {
// Ends both paths in a slash and refuses a target equal to or inside the source. The slash makes
// the prefix test stop at whole names: from "bin", the target "bin/old" is refused, while "binary"
// passes that test because "binary/" does not begin with "bin/".
bool MemFolderArgs(const char* from, const char* to, std::string& f, std::string& t)
{
    if (!from || !to)
        return false;
    f = from;
    t = to;
    if (f.empty() || t.empty())
        return false;
    if (f.back() != '/')
        f += '/';
    if (t.back() != '/')
        t += '/';
    return wadrel::IsSafeContainerPath(f, true) && wadrel::IsSafeContainerPath(t, true) &&
           t.compare(0, f.size(), f) != 0;
}
}  // namespace

int32_t MemContainer::copyDirectory(const char* from, const char* to, bool)
{
    std::string f, t;
    if (!MemFolderArgs(from, to, f, t))
        return kCCFailure;
    // Matches are gathered before the first copy because getEntry adds to the map being searched.
    std::vector<std::pair<std::string, MemContainerEntryImpl*>> sources;
    for (auto& [name, e] : m_impl->m_entries) {
        std::string key = name;
        if (!e->removed && (key == f || key + "/" == f || key.compare(0, f.size(), f) == 0))
            sources.emplace_back(key, e.get());
    }
    if (sources.empty())
        return kCCNotFound;
    for (const auto& [name, e] : sources) {
        // From "a/" to "b/": the name "a" is one character shorter than the prefix, so one is cut
        // from the target and gives "b"; "a/x.xml" gives "b/x.xml".
        std::string target = name.size() < f.size() ? t.substr(0, t.size() - (f.size() - name.size()))
                                                     : t + name.substr(f.size());
        ICustomContainerEntry* made = nullptr;
        int32_t status = getEntry(target.c_str(), e->type, made, false);
        if (status != kCCOK)
            return status;
        delete made;
        auto& copy = m_impl->m_entries[target];
        copy->data = e->data;
        copy->saveAs = e->saveAs;
    }
    return kCCOK;
}

int32_t MemContainer::moveDirectory(const char* from, const char* to)
{
    int32_t status = copyDirectory(from, to, false);
    if (status != kCCOK)
        return status;
    // copyDirectory has already refused a null or empty path, so there is a string to read and
    // back() has a character to look at.
    std::string f(from);
    if (f.back() != '/')
        f += '/';
    for (auto& [name, e] : m_impl->m_entries) {
        if (!e->removed && (name.compare(0, f.size(), f) == 0 || name + "/" == f)) {
            // remove() erases nothing from the map, so the walk can go on.
            MemContainerEntry(m_impl, e.get()).remove();
        }
    }
    return kCCOK;
}

// --- factory ------------------------------------------------------------------

ICustomContainerFactory* getMemContainerFactory()
{
    static MemContainerFactory sFactory;
    return &sFactory;
}

}  // namespace wadr
