// The movies the stage core loads from its host: requests through the byte
// path or a stream, the bytes copied at once, and the reading of a movie's
// header and top-level tags.
#include <algorithm>
#include <cstring>
#include <string>

#include <zlib.h>

#include "Stage/core/StageCore.h"

namespace stagecore {

namespace {

std::uint32_t U16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}

std::uint32_t U32(const std::uint8_t* p)
{
    return U16(p) | (U16(p + 2) << 16);
}

// The signed fields of a RECT; false when they run past `end`.
bool ReadRect(const std::uint8_t* p, const std::uint8_t* end, SRECT& out, std::size_t& used)
{
    if (p >= end)
        return false;
    const int bits = p[0] >> 3;
    const std::size_t total = (5 + 4 * static_cast<std::size_t>(bits) + 7) / 8;
    if (static_cast<std::size_t>(end - p) < total)
        return false;
    std::size_t at = 5;
    auto take = [&]() {
        std::int64_t v = 0;
        for (int i = 0; i < bits; ++i, ++at)
            v = (v << 1) | ((p[at / 8] >> (7 - at % 8)) & 1);
        if (bits > 0 && (v >> (bits - 1)) & 1)
            v -= std::int64_t(1) << bits;
        return static_cast<SCOORD>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    out.xmin = take();
    out.xmax = take();
    out.ymin = take();
    out.ymax = take();
    used = total;
    return true;
}

// Inflates exactly `expected` bytes; the output grows as it comes, so a
// short input that declares much costs little.
bool Inflate(const std::uint8_t* in, std::size_t length, std::size_t expected, std::vector<std::uint8_t>& out)
{
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(length, UINT32_MAX));
    int status = Z_OK;
    while (status == Z_OK && out.size() < expected) {
        const std::size_t at = out.size();
        out.resize(std::min(expected, std::max<std::size_t>(at * 2, 4096)));
        z.next_out = out.data() + at;
        z.avail_out = static_cast<uInt>(out.size() - at);
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(out.size() - z.avail_out);
    }
    const bool whole = (status == Z_STREAM_END || status == Z_OK) && out.size() == expected;
    inflateEnd(&z);
    if (!whole)
        out.clear();
    return whole;
}

} // namespace

bool ReadLoadedMovie(const std::uint8_t* bytes, std::size_t length, LoadedMovie& out)
{
    out = LoadedMovie{};
    if (!bytes || length < 8 || bytes[1] != 'W' || bytes[2] != 'S' || (bytes[0] != 'F' && bytes[0] != 'C'))
        return false;
    const std::uint32_t declared = U32(bytes + 4);
    if (declared < 8 || declared > kMaxRequestBytes)
        return false;
    std::vector<std::uint8_t> file;
    if (bytes[0] == 'F') {
        if (declared > length)
            return false;
        file.assign(bytes, bytes + declared);
    } else {
        if (!Inflate(bytes + 8, length - 8, declared - 8, file))
            return false;
        file.insert(file.begin(), bytes, bytes + 8);
        file[0] = 'F';
    }
    const std::uint8_t* p = file.data() + 8;
    const std::uint8_t* end = file.data() + file.size();
    std::size_t used = 0;
    SRECT frame{};
    if (!ReadRect(p, end, frame, used))
        return false;
    p += used;
    if (end - p < 4)
        return false;
    LoadedMovie movie;
    movie.version = file[3];
    movie.frame = frame;
    movie.frameRate = static_cast<std::uint16_t>(U16(p));
    movie.frameCount = static_cast<std::uint16_t>(U16(p + 2));
    p += 4;
    while (p < end) {
        if (end - p < 2)
            return false;
        const std::uint32_t head = U16(p);
        p += 2;
        const std::uint32_t code = head >> 6;
        std::size_t size = head & 0x3F;
        if (size == 0x3F) {
            if (end - p < 4)
                return false;
            size = U32(p);
            p += 4;
        }
        if (static_cast<std::size_t>(end - p) < size)
            return false;
        ++movie.tagCount;
        if (code == 0)
            break;
        if (code == 1)
            ++movie.showFrames;
        else if (code == 69 && size >= 4) {
            movie.hasFileAttributes = true;
            movie.fileAttributes = U32(p);
        } else if (code == 4 && size >= 4)
            movie.depths.push_back(static_cast<std::uint16_t>(U16(p + 2)));
        else if (code == 26 && size >= 3)
            movie.depths.push_back(static_cast<std::uint16_t>(U16(p + 1)));
        else if (code == 70 && size >= 4)
            movie.depths.push_back(static_cast<std::uint16_t>(U16(p + 2)));
        p += size;
    }
    movie.bytes = std::move(file);
    out = std::move(movie);
    return true;
}

bool Player::RequestData(const std::string& url, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (url.empty() || url.find('\0') != std::string::npos)
        return false;
    ++requestsMade;
    if (requestBytes) {
        auto request = HostSlot<qxa::RequestUrlBytes>(kQXA_RequestUrlBytes);
        if (!request)
            return false;
        unsigned long length = 0;
        const void* bytes = request(m_handle, url.c_str(), length);
        if (!bytes || length == 0 || length > kMaxRequestBytes)
            return false;
        // The host's bytes last only until its next request: copied now.
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        out.assign(first, first + length);
        return true;
    }
    auto request = HostSlot<qxa::RequestUrl>(kQXA_RequestUrl);
    if (!request)
        return false;
    StreamRequest record;
    m_streams.push_back(&record);
    bool handled = false;
    const bool answered = request(m_handle, url.c_str(), &handled, nullptr, nullptr, &record, 0, nullptr);
    m_streams.erase(std::find(m_streams.begin(), m_streams.end(), &record));
    if (!answered || !record.opened || !record.closed || record.failed || record.bytes.empty())
        return false;
    out = std::move(record.bytes);
    return true;
}

Player::StreamRequest* Player::StreamOf(QXStream* stream) const
{
    if (!stream)
        return nullptr;
    for (StreamRequest* r : m_streams)
        if (r == stream->notifyData)
            return r;
    return nullptr;
}

bool Player::StreamOpened(QXStream* stream)
{
    StreamRequest* r = StreamOf(stream);
    if (!r || r->opened)
        return false;
    r->opened = true;
    return true;
}

bool Player::StreamWritten(QXStream* stream, const std::uint8_t* bytes, std::size_t length)
{
    StreamRequest* r = StreamOf(stream);
    if (!r || !r->opened || r->closed || (!bytes && length))
        return false;
    if (length > kMaxRequestBytes - r->bytes.size()) {
        r->failed = true;
        r->bytes.clear();
        r->bytes.shrink_to_fit();
        return false;
    }
    if (!r->failed)
        r->bytes.insert(r->bytes.end(), bytes, bytes + length);
    return true;
}

bool Player::StreamClosed(QXStream* stream, bool failed)
{
    StreamRequest* r = StreamOf(stream);
    if (!r || !r->opened || r->closed)
        return false;
    r->closed = true;
    r->failed = r->failed || failed;
    return true;
}

void Player::TextLoaded(Object* object)
{
    if (object && std::find(m_pendingTexts.begin(), m_pendingTexts.end(), object) == m_pendingTexts.end())
        m_pendingTexts.push_back(object);
}

void Player::InstanceLoaded(Object* object, std::int64_t id)
{
    if (!object)
        return;
    InstanceUnloaded(object);
    if (id > 0 && id <= 0xFFFFFFFF)
        m_pendingInstances.emplace_back(object, id);
}

void Player::InstanceUnloaded(Object* object)
{
    m_pendingInstances.erase(std::remove_if(m_pendingInstances.begin(), m_pendingInstances.end(),
                                            [object](const auto& pending) { return pending.first == object; }),
                             m_pendingInstances.end());
    if (object && object->node && object->node->movie) {
        object->node->movie.reset();
        Invalidate(object);
    }
}

void Player::RequestPendingTexts()
{
    std::vector<std::pair<Object*, std::int64_t>> instances;
    instances.swap(m_pendingInstances);
    for (const auto& [o, id] : instances) {
        if (!o->node)
            continue;
        std::vector<std::uint8_t> bytes;
        auto movie = std::make_unique<LoadedMovie>();
        if (RequestData("symbol:" + std::to_string(id), bytes) && ReadLoadedMovie(bytes.data(), bytes.size(), *movie))
            o->node->movie = std::move(movie);
        else
            o->node->movie.reset();
        Invalidate(o);
    }
    std::vector<Object*> texts;
    texts.swap(m_pendingTexts);
    for (Object* o : texts) {
        if (!o->node)
            continue;
        DisplayNode& n = *o->node;
        // The key names the text by number.
        const bool number = !n.text.empty() && n.text.size() <= 20 &&
                            std::all_of(n.text.begin(), n.text.end(), [](char c) { return c >= '0' && c <= '9'; });
        std::vector<std::uint8_t> bytes;
        auto movie = std::make_unique<LoadedMovie>();
        if (number && RequestData("text:" + n.text, bytes) && ReadLoadedMovie(bytes.data(), bytes.size(), *movie))
            n.movie = std::move(movie);
        else
            n.movie.reset();
        Invalidate(o);
    }
}

} // namespace stagecore
