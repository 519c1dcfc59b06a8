/*
 * Keeps, for library items, the list of symbols that use them, so that a change to an item can
 * mark its users as modified. The map is filled by naming the current symbol with
 * SetCurrentDocPage and then reporting what it uses through AddSymbolReference, or it is restored
 * by ReadXKS. In the file, items are numbered by their sorted library paths and the lists hold
 * those numbers; ReadBytes turns them back into pointers through a path map. A complete read or
 * write clears m_rebuildNeeded, while emptying the cache or failing sets it.
 */
#include "AppFramework/SymDependCache.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "XKS/XKSIOFile.h"

namespace {

// Writes the low byte first in a fixed width, whatever the machine's byte order: 258 in two bytes
// gives 02 01.
void PutLE(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The moment of writing as the eight 16-bit fields of the cache's stamp.
std::string StampNow()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    const time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    std::string out;
    // The order is part of the format: year, month, weekday, day, hour, minute, second,
    // millisecond, in local time. ReadBytes picks the fields by position.
    for (int field : {local.tm_year + 1900, local.tm_mon + 1, local.tm_wday, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000)})
        PutLE(out, static_cast<uint16_t>(field), 2);
    return out;
}

}  // namespace

// Among document pages only symbols qualify; library items of other kinds are all accepted.
bool CSymDependCache::CanBeEntry(CLibraryItem* item)
{
    if (!item)
        return false;
    if (auto* page = dynamic_cast<CDocumentPage*>(item))
        return page->IsSymbol();
    return true;
}

void CSymDependCache::AddEntry(CLibraryItem* item)
{
    // An existing entry keeps its list. A new one starts empty, meaning the item is known but has
    // no recorded users.
    if (CanBeEntry(item))
        m_map.try_emplace(item);
}

void CSymDependCache::Empty()
{
    m_map.clear();
    m_rebuildNeeded = true;
}

void CSymDependCache::SetCurrentDocPage(CLibraryItem* item)
{
    m_current = item;
    if (item)
        AddEntry(item);
}

// The map runs from the used item to its users: with A current, reporting B adds A to B's list.
// Without a current symbol the item is still noted in m_recorded, but the map stays as it is.
void CSymDependCache::AddSymbolReference(CLibraryItem* item)
{
    if (item && std::find(m_recorded.begin(), m_recorded.end(), item) == m_recorded.end())
        m_recorded.push_back(item);
    if (!m_current || !CanBeEntry(item))
        return;
    std::vector<CLibraryItem*>& list = m_map[item];
    // A symbol is listed once, however often it uses the item.
    if (std::find(list.begin(), list.end(), m_current) == list.end())
        list.push_back(m_current);
}

// Marks the direct users of the item as modified, not the users of those. An empty map also gives
// true, so the result alone doesn't tell that anything was marked.
bool CSymDependCache::DirtySymbolReferences(CLibraryItem* item)
{
    if (m_map.empty())
        return true;
    if (!item || (!dynamic_cast<CMediaElem*>(item) && !dynamic_cast<CDocumentPage*>(item)))
        return false;
    auto it = m_map.find(item);
    if (it == m_map.end())
        return false;
    for (CLibraryItem* symbol : it->second) {
        auto* page = dynamic_cast<CDocumentPage*>(symbol);
        if (!page)
            continue;
        if (!page->GetContent() || page->IsDelayLoad())
            page->AddRef();
        page->SetModified(true);
    }
    return true;
}

bool CSymDependCache::DeleteSymbol(CLibraryItem* item)
{
    if (m_map.empty())
        return true;
    // The users must be marked before the entry is erased, because its list names them. After that
    // the item is also taken out of the other lists, which would otherwise keep a pointer to a
    // deleted symbol.
    DirtySymbolReferences(item);
    m_map.erase(item);
    for (auto& [entry, list] : m_map)
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    return false;
}

// Null means the item has no entry; an empty list means it has one without users. The pointer is
// good only as long as the entry stays in the map.
const std::vector<CLibraryItem*>* CSymDependCache::GetReferences(CLibraryItem* item) const
{
    auto it = m_map.find(item);
    return it == m_map.end() ? nullptr : &it->second;
}

// The lists carry no names, so references[i] must belong to names[i] and both vectors need the
// same length; the count is written just once.
std::string CSymDependCache::Serialize(const std::vector<std::string>& names,
                                       const std::vector<std::vector<int32_t>>& references)
{
    std::string out;
    PutLE(out, static_cast<uint32_t>(kVersion), 4);
    out += StampNow();
    PutLE(out, static_cast<uint32_t>(names.size()), 4);
    for (const std::string& name : names) {
        // The length includes the closing zero: "Ball" is written as 5, its four letters and a
        // zero byte.
        PutLE(out, static_cast<uint16_t>(name.size() + 1), 2);
        out += name;
        out.push_back('\0');
    }
    // Stands between names and lists so that the reader notices when it has lost its place.
    PutLE(out, kMarker, 4);
    for (const auto& list : references) {
        PutLE(out, static_cast<uint32_t>(list.size()), 4);
        for (int32_t position : list)
            PutLE(out, static_cast<uint32_t>(position), 4);
    }
    return out;
}

bool CSymDependCache::WriteXKS(wadr::CXKSFile* file, CSketchDoc*)
{
    // Entries in the order of their library paths and positions in
    // ascending order, so that the same document writes the same bytes
    // whatever the order it was built or read in.
    std::vector<std::pair<std::string, CLibraryItem*>> ordered;
    ordered.reserve(m_map.size());
    for (auto& [item, list] : m_map) {
        CString path;
        item->GetLibraryPath(path);
        ordered.emplace_back(path.ToUtf8(), item);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    std::map<CLibraryItem*, int32_t> positions;
    for (auto& [path, item] : ordered) {
        // The sorted list keeps the full path; only this copy is shortened. The limit applies with
        // the closing zero counted, as the reader takes the length as a signed 16-bit number.
        std::string utf8 = path;
        // A path too long for the name's 16-bit length is cut at a whole
        // character; such an entry no longer resolves when read.
        while (utf8.size() + 1 > 32767) {
            utf8.pop_back();
            while (!utf8.empty() && (static_cast<uint8_t>(utf8.back()) & 0xC0) == 0x80)
                utf8.pop_back();
        }
        // The size before the name is added is its position, so the first entry gets 0.
        positions[item] = static_cast<int32_t>(names.size());
        names.push_back(std::move(utf8));
    }
    std::vector<std::vector<int32_t>> references;
    for (auto& [path, item] : ordered) {
        std::vector<int32_t> indices;
        for (CLibraryItem* symbol : m_map[item]) {
            // A user that isn't an entry itself has no position and is left out of the file.
            auto found = positions.find(symbol);
            if (found != positions.end())
                indices.push_back(found->second);
        }
        std::sort(indices.begin(), indices.end());
        references.push_back(std::move(indices));
    }
    const std::string bytes = Serialize(names, references);
    CXksIoFile out(CXksIoFile::kXksIoDocumentFile);
    // Nothing is written if opening fails, and the file is closed in either case.
    bool ok = out.Open(kFileName, CXksIoFile::kXksIoWrite, file, 1, nullptr) &&
              out.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    out.Close();
    if (ok) {
        m_rebuildNeeded = false;
        m_outOfDate = false;
    } else {
        m_rebuildNeeded = true;
    }
    return ok;
}

bool CSymDependCache::ReadXKS(const CString& documentPath, bool folder, wadr::CXKSFile* file,
                              const std::map<CString, CLibraryItem*>& itemsByPath)
{
    // The old state is dropped before the file is opened, so a missing file leaves an empty map
    // that asks for a rebuild.
    m_rebuildNeeded = true;
    m_outOfDate = false;
    m_map.clear();
    CXksIoFile in(CXksIoFile::kXksIoDocumentFile);
    if (!in.Open(kFileName, CXksIoFile::kXksIoRead, file, 1, nullptr))
        return false;
    std::string bytes;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const unsigned n = in.Read(buffer, sizeof buffer);
        if (n == 0)
            break;
        bytes.append(buffer, n);
        // Checked after each block, so memory use can pass the limit by no more than one buffer.
        // Such a file is not parsed at all.
        if (bytes.size() > kReadLimit) {
            ok = false;
            break;
        }
    }
    in.Close();
    return ok && ReadBytes(bytes, documentPath, folder, itemsByPath);
}

namespace {

// The cache bytes read front to back; every read checks what is left.
class CacheReader
{
public:
    explicit CacheReader(const std::string& bytes) : m_bytes(bytes) {}
    size_t Left() const { return m_bytes.size() - m_at; }
    // All or nothing: with too few bytes left, neither the output nor the position changes.
    bool Read(void* out, size_t n)
    {
        if (Left() < n)
            return false;
        std::memcpy(out, m_bytes.data() + m_at, n);
        m_at += n;
        return true;
    }
    // Puts the bytes together as PutLE wrote them. Four bytes of FF read into an int32_t give -1,
    // which is why callers test counts and lengths for negative values.
    template <class T>
    bool Value(T& out)
    {
        uint8_t raw[sizeof(T)];
        if (!Read(raw, sizeof raw))
            return false;
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= uint64_t(raw[i]) << (8 * i);
        out = static_cast<T>(v);
        return true;
    }

private:
    // Only a reference is held, so the bytes must outlive the reader.
    const std::string& m_bytes;
    size_t m_at = 0;
};

}  // namespace

bool CSymDependCache::ReadBytes(const std::string& bytes, const CString& documentPath, bool folder,
                                const std::map<CString, CLibraryItem*>& itemsByPath)
{
    m_rebuildNeeded = true;
    m_outOfDate = false;
    m_map.clear();
    // Every failed read ends here, so no half-filled map is left behind.
    auto fail = [&] {
        m_map.clear();
        m_rebuildNeeded = true;
        return false;
    };
    CacheReader in(bytes);
    int32_t version = 0;
    // Only older versions are refused; a higher number is read with the same layout.
    if (!in.Value(version) || version < kVersion)
        return fail();
    uint16_t stamp[8];
    for (uint16_t& field : stamp)
        if (!in.Value(field))
            return fail();
    tm local{};
    // The tm fields count years from 1900 and months from 0, so a stamp of 2024 and 3 becomes 124
    // and 2.
    local.tm_year = stamp[0] - 1900;
    local.tm_mon = stamp[1] - 1;
    local.tm_mday = stamp[3];
    local.tm_hour = stamp[4];
    local.tm_min = stamp[5];
    local.tm_sec = stamp[6];
    // Lets mktime work out whether daylight saving time applied at that moment.
    local.tm_isdst = -1;
    m_outOfDate = CheckCacheOutOfDate(static_cast<int64_t>(mktime(&local)), documentPath, folder);
    // Counts and lengths are bounded by the bytes left: a name takes at
    // least its two length bytes, a reference four bytes.
    int32_t count = 0;
    if (!in.Value(count) || count < 0 || static_cast<size_t>(count) > in.Left() / 2)
        return fail();
    std::vector<CString> names;
    names.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int16_t length = 0;
        if (!in.Value(length) || length < 0)
            return fail();
        std::string name(static_cast<size_t>(length), '\0');
        if (!in.Read(name.data(), name.size()))
            return fail();
        // Cuts the name at its first zero. Without one, find gives the largest size_t and the
        // minimum keeps the whole name.
        name.resize(std::min(name.size(), name.find('\0')));
        names.push_back(CString::FromUtf8(name));
    }
    PreprocessEntries(names);
    uint32_t marker = 0;
    if (!in.Value(marker) || marker != kMarker)
        return fail();
    // Gives null for a position out of range and for a path that isn't in the library map; neither
    // makes the read fail.
    auto lookup = [&](int32_t position) -> CLibraryItem* {
        if (position < 0 || position >= count || static_cast<size_t>(position) >= names.size())
            return nullptr;
        auto it = itemsByPath.find(names[static_cast<size_t>(position)]);
        return it == itemsByPath.end() ? nullptr : it->second;
    };
    for (int32_t n = 0; n < count; ++n) {
        int32_t references = 0;
        if (!in.Value(references) || references < 0 || static_cast<size_t>(references) > in.Left() / 4)
            return fail();
        std::vector<CLibraryItem*> list;
        // Positions are read even if the entry itself can't be resolved, because the next list
        // starts right behind them.
        for (int32_t i = 0; i < references; ++i) {
            int32_t position = 0;
            if (!in.Value(position))
                return fail();
            if (CLibraryItem* symbol = lookup(position);
                symbol && std::find(list.begin(), list.end(), symbol) == list.end())
                list.push_back(symbol);
        }
        // The nth list belongs to the nth name; without an item for that name the list is dropped.
        if (CLibraryItem* item = lookup(n))
            m_map[item] = std::move(list);
    }
    m_rebuildNeeded = false;
    return true;
}

// The document's file may be 0 to 120 seconds newer than the stamp: for a stamp of 1000, times
// from 1000 to 1120 pass, while 999 and 1121 count as out of date. If the file's time can't be
// read, the cache isn't called out of date.
bool CSymDependCache::CheckCacheOutOfDate(int64_t stampSeconds, const CString& documentPath, bool folder)
{
    m_outOfDate = false;
    std::string main = documentPath.ToUtf8();
    // For a document kept as a folder, the time of its main XML file is the one that counts.
    if (folder)
        main += "/DOMDocument.xml";
    struct stat info{};
    if (::stat(main.c_str(), &info) != 0)
        return m_outOfDate;
    const int64_t modified = static_cast<int64_t>(info.st_mtime);
    m_outOfDate = modified < stampSeconds || modified - stampSeconds > 120;
    return m_outOfDate;
}
