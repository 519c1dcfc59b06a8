/*
 * Notices when a file handed to another application has changed and passes the change to the item
 * that watches it. The list walks its items, asks FileModified and then Update, and drops an item
 * whose Update answers false. UpdateSettledFiles adds a gate: the item's current stamp must equal
 * the one the previous look left in m_looked. For editors that report back, the response file is
 * loaded whole and its last complete line is turned into a state code.
 */
#include "SketchView/LaunchAndEditList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

CLaunchAndEditItem::~CLaunchAndEditItem()
{
    if (!m_responseFilePath.IsEmpty()) {
        // The error_code overload reports a failed removal instead of throwing, which a destructor
        // must not do.
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(m_responseFilePath.ToUtf8()), error);
    }
}

namespace {

// A file's modification time in microseconds and its size; false (both
// untouched) when its status cannot be read.
bool FileStatus(const CString& path, int64_t& time, int64_t& size)
{
    struct stat info {};
    if (path.IsEmpty() || ::stat(path.ToUtf8().c_str(), &info) != 0)
        return false;
    // Seconds are scaled up and nanoseconds cut down to microseconds: 5 s and 1234567 ns give
    // 5001234.
    time = int64_t{info.st_mtim.tv_sec} * 1000000 + info.st_mtim.tv_nsec / 1000;
    size = static_cast<int64_t>(info.st_size);
    return true;
}

} // namespace

int64_t CLaunchAndEditItem::FileTimeOf(const CString& path)
{
    int64_t time = 0, size = 0;
    return FileStatus(path, time, size) ? time : 0;
}

CLaunchAndEditItem::Stamp CLaunchAndEditItem::CurrentStamp()
{
    Stamp now;
    // A file whose status cannot be read keeps the defaults, time 0 and size -1, so a missing file
    // differs from an empty one.
    FileStatus(GetFilePath(), now.fileTime, now.fileSize);
    FileStatus(m_responseFilePath, now.responseTime, now.responseSize);
    return now;
}

bool CLaunchAndEditItem::FileModified()
{
    if (m_responseFilePath.IsEmpty())
        return false;
    const int64_t time = FileTimeOf(m_responseFilePath);
    // Any different time counts, not just a later one. The stored time is not updated here, so the
    // answer stays true until the new time is stored.
    return time != 0 && time != m_responseFileTime;
}

bool CLaunchAndEditItem::OpenWithPrimaryEditor()
{
    return false;
}

bool CLaunchAndEditItem::OpenWithUserChosenEditor()
{
    return false;
}

bool CLaunchAndEditItem::OpenWithKalloway()
{
    return false;
}

std::shared_ptr<std::vector<char>> CLaunchAndEditItem::LoadBytesFromFile(const CString& file)
{
    const std::filesystem::path path(file.ToUtf8());
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size == 0)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("file slurp: failed to open file");
    auto bytes = std::make_shared<std::vector<char>>(static_cast<size_t>(size) + 1, '\0');
    // Read in chunks, never more than the size taken at the start.
    size_t got = 0;
    while (got < size) {
        const size_t ask = std::min<size_t>(size - got, 65536);
        in.read(bytes->data() + got, static_cast<std::streamsize>(ask));
        const size_t read = static_cast<size_t>(in.gcount());
        got += read;
        if (read < ask)
            break;
    }
    // A file that shrank since its size was taken yields fewer bytes; the cut keeps the zero byte
    // right behind the last one read.
    bytes->resize(got + 1);
    (*bytes)[got] = '\0';
    return bytes;
}

int CLaunchAndEditItem::ScanBexleyResponseText(const std::string& text)
{
    // The last line that a line feed ends, without its leading blanks.
    std::string line;
    size_t start = 0;
    // Text after the last line feed is left out, so a line still being written is not acted on.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        line = text.substr(start, end - start);
        start = end + 1;
        size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t' || line[first] == '\r'))
            ++first;
        line.erase(0, first);
    }
    const size_t space = line.find(' ');
    if (space == std::string::npos || line.find(' ', space + 1) == std::string::npos)
        return kResponseNone;
    // The state letter follows the first space, and a second space must come later: "job U 10"
    // gives kResponseUpdated, "job U" gives kResponseNone.
    switch (line[space + 1]) {
    case 'U': case 'u': return kResponseUpdated;
    case 'D': case 'd': return kResponseDone;
    case 'E': case 'e': return kResponseError;
    case 'C': case 'c': return kResponseCancelled;
    default: return kResponseNone;
    }
}

int CLaunchAndEditItem::ScanBexleyResponseFile() const
{
    try {
        const std::shared_ptr<std::vector<char>> bytes = LoadBytesFromFile(m_responseFilePath);
        // The string ends at the first zero byte, which the loader guarantees. A missing or empty
        // file becomes empty text and so kResponseNone.
        return ScanBexleyResponseText(bytes ? std::string(bytes->data()) : std::string());
    } catch (const std::exception&) {
        return kResponseUnreadable;
    }
}

bool CLaunchAndEditList::Add(CLaunchAndEditItem* item)
{
    if (item)
        m_items.emplace_back(item);
    return true;
}

template <class Ready>
void CLaunchAndEditList::UpdateChanged(Ready ready)
{
    for (size_t i = 0; i < m_items.size();) {
        CLaunchAndEditItem* item = m_items[i].get();
        // `ready` runs first and for every item, so the settled look records a stamp even for
        // items that have not changed.
        if (ready(*item) && item->FileModified() && !item->Update()) {
            // This must come before the erase, which destroys the item.
            item->RemoveTempImageLink();
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            continue;  // the next item moved into this place
        }
        ++i;
    }
}

bool CLaunchAndEditList::UpdateChangedFiles()
{
    UpdateChanged([](CLaunchAndEditItem&) { return true; });
    return true;
}

bool CLaunchAndEditList::UpdateSettledFiles()
{
    UpdateChanged([](CLaunchAndEditItem& item) {
        const CLaunchAndEditItem::Stamp now = item.CurrentStamp();
        // With sizes 100, 150 and 150 at three looks, only the third is settled.
        const bool settled = now == item.m_looked;
        item.m_looked = now;
        return settled;
    });
    return true;
}

bool CLaunchAndEditList::DeleteItemReferencing(void* libraryItem)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if ((*it)->References(libraryItem)) {
            m_items.erase(it);
            break;
        }
    return true;
}

void CLaunchAndEditList::RemoveTempImageLink()
{
    for (auto& item : m_items)
        item->RemoveTempImageLink();
}
