/*
 * Turns the bytes of a stored dependency cache into a map from library items to lists of items.
 * ReadSymDependCacheFromXKS collects the bytes from the document and passes them to
 * ReadSymDependCacheBytes, which walks them once with a bounded reader, resolving names first and
 * positions after. The content is cleared before reading and the dependencies are filled only at
 * the end, so a failure leaves none and keeps rebuildNeeded set. outOfDate is separate: a complete
 * read returns true even when it is set.
 */
#include "XKS/SymDependCacheRead.h"

#include "XKS/XKSIOFile.h"
#include "mivrel/Time.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

class CacheBytes {
public:
    // Keeps a reference, so the string must outlive the reader.
    explicit CacheBytes(const std::string& bytes) : m_bytes(bytes) {}
    size_t Left() const { return m_bytes.size() - m_at; }
    bool Read(void* out, size_t n)
    {
        if (Left() < n)
            return false;
        std::memcpy(out, m_bytes.data() + m_at, n);
        m_at += n;
        return true;
    }
    template <class T>
    bool Value(T& out)
    {
        uint8_t raw[sizeof(T)];
        if (!Read(raw, sizeof raw))
            return false;
        // Builds the value from the lowest byte up, whatever the machine's byte order: hex 67 00
        // 00 00 gives 103.
        std::make_unsigned_t<T> v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v = static_cast<std::make_unsigned_t<T>>(v | (std::make_unsigned_t<T>(raw[i]) << (8 * i)));
        out = static_cast<T>(v);
        return true;
    }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
};

}  // namespace

bool SymDependCacheOutOfDate(int64_t stampSeconds, int32_t stampMilliseconds, const CString& documentPath, bool folder)
{
    const std::string path = (folder ? documentPath + u"/DOMDocument.xml" : documentPath).ToUtf8();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;  // no main file on disk: nothing to compare
    const int64_t modified = int64_t(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
    const int64_t stamp = stampSeconds * 1000000 + int64_t(stampMilliseconds) * 1000;
    // Both times are in microseconds. For a stamp of 1000 s, a file time from 1000 s to 1120 s is
    // current; 999 s or 1121 s is out of date.
    return modified < stamp || modified - stamp > 120000000;
}

bool ReadSymDependCacheBytes(const std::string& bytes, const CString& documentPath, bool folder,
                             const std::map<CString, CLibraryItem*>& itemsByPath, SymDependCacheContent& out)
{
    out.dependencies.clear();
    out.rebuildNeeded = true;
    out.outOfDate = false;
    CacheBytes in(bytes);
    int32_t version = 0;
    if (!in.Value(version) || version < kSymDependCacheVersion)
        return false;
    uint16_t fields[8];
    for (uint16_t& f : fields)
        if (!in.Value(f))
            return false;
    CTime::SystemTime when{};
    when.year = fields[0];
    when.month = fields[1];
    when.dayOfWeek = fields[2];
    when.day = fields[3];
    when.hour = fields[4];
    when.minute = fields[5];
    when.second = fields[6];
    when.milliseconds = fields[7];
    const CTime stamp(when);
    // A millisecond field of 1000 or more counts as 0.
    out.outOfDate = SymDependCacheOutOfDate(stamp.GetTime(), fields[7] < 1000 ? fields[7] : 0, documentPath, folder);

    int32_t count = 0;
    // Each name takes at least its two length bytes.
    if (!in.Value(count) || count < 0 || size_t(count) > in.Left() / 2)
        return false;
    std::vector<CLibraryItem*> items(static_cast<size_t>(count), nullptr);
    for (int32_t n = 0; n < count; ++n) {
        int16_t length = 0;
        if (!in.Value(length) || length < 0 || size_t(length) > in.Left())
            return false;
        std::string name(static_cast<size_t>(length), '\0');
        if (!in.Read(name.data(), name.size()))
            return false;
        // The stored length includes the closing zero byte, which would keep the name from
        // matching a key of itemsByPath.
        const size_t nul = name.find('\0');
        if (nul != std::string::npos)
            name.resize(nul);
        auto it = itemsByPath.find(CString::FromUtf8(name));
        // An unknown name keeps its null slot, so later positions still point at the right items.
        items[static_cast<size_t>(n)] = it == itemsByPath.end() ? nullptr : it->second;
    }
    uint32_t marker = 0;
    // The marker shows that the name list ended where its counts and lengths said it would.
    if (!in.Value(marker) || marker != kSymDependCacheMarker)
        return false;
    // Built locally, so that a failure halfway through publishes nothing.
    std::map<CLibraryItem*, std::vector<CLibraryItem*>> deps;
    for (int32_t n = 0; n < count; ++n) {
        int32_t refs = 0;
        if (!in.Value(refs) || refs < 0 || size_t(refs) > in.Left() / 4)
            return false;
        std::vector<CLibraryItem*> list;
        for (int32_t r = 0; r < refs; ++r) {
            int32_t position = 0;
            if (!in.Value(position))
                return false;
            // The four bytes are already read, so skipping a position out of range leaves the
            // reader in step.
            if (position < 0 || position >= count)
                continue;
            CLibraryItem* symbol = items[static_cast<size_t>(position)];
            // Positions 2, 5, 2 give items 2 and 5, in the order first seen.
            if (symbol && std::find(list.begin(), list.end(), symbol) == list.end())
                list.push_back(symbol);
        }
        // The list of an unresolved entry is read too, to reach the next entry, and then dropped.
        if (CLibraryItem* entry = items[static_cast<size_t>(n)])
            deps[entry] = std::move(list);
    }
    out.dependencies = std::move(deps);
    out.rebuildNeeded = false;
    return true;
}

bool ReadSymDependCacheFromXKS(wadr::CXKSFile* file, const CString& documentPath, bool folder,
                               const std::map<CString, CLibraryItem*>& itemsByPath, SymDependCacheContent& out)
{
    // Set here as well, because a null file or a failed open returns before
    // ReadSymDependCacheBytes can do it.
    out.dependencies.clear();
    out.rebuildNeeded = true;
    out.outOfDate = false;
    if (!file)
        return false;
    CXksIoFile cache(CXksIoFile::kXksIoDocumentFile);
    if (!cache.Open(kSymDependCacheName, CXksIoFile::kXksIoRead, file, 1, nullptr))
        return false;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const unsigned n = cache.Read(buffer, sizeof buffer);
        if (n == 0)
            break;
        bytes.append(buffer, n);
        // Limits the bytes held to 64 MiB plus at most one buffer; a larger cache is refused.
        if (bytes.size() > (64u << 20))
            return false;
    }
    cache.Close();
    return ReadSymDependCacheBytes(bytes, documentPath, folder, itemsByPath, out);
}
