// The movies the stage core loads from its host: requests through the byte
// path or a stream, the bytes copied at once, and the reading of a movie's
// header and top-level tags.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include <zlib.h>

#include "Stage/core/StageCore.h"
#include "TestMovie/standin/FramePlayer.h"

namespace stagecore {

namespace {

// Low byte first, so the bytes 34 12 read as 0x1234. Neither this nor U32 checks bounds: the
// caller must have made sure of the two or four bytes.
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
    // The top five bits of the first byte give the width of each of the four fields, 0 to 31 bits.
    const int bits = p[0] >> 3;
    // Rounded up to whole bytes: fields of 15 bits take 5 + 60 = 65 bits, so 9 bytes.
    const std::size_t total = (5 + 4 * static_cast<std::size_t>(bits) + 7) / 8;
    if (static_cast<std::size_t>(end - p) < total)
        return false;
    // A bit position counted from the highest bit of the first byte; it starts behind the width
    // field.
    std::size_t at = 5;
    auto take = [&]() {
        std::int64_t v = 0;
        for (int i = 0; i < bits; ++i, ++at)
            v = (v << 1) | ((p[at / 8] >> (7 - at % 8)) & 1);
        // The top bit is the sign: five bits 11111 read as 31, less 32 gives -1. A width of zero
        // leaves the value 0.
        if (bits > 0 && (v >> (bits - 1)) & 1)
            v -= std::int64_t(1) << bits;
        return static_cast<SCOORD>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // Each call moves the shared bit position on, so these four must stay in the order the file
    // stores them.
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
        // The buffer doubles from 4096 up to the declared size: for 10000 bytes it goes 4096,
        // 8192, 10000. Resizing may move the data, so next_out is set anew in each round.
        out.resize(std::min(expected, std::max<std::size_t>(at * 2, 4096)));
        z.next_out = out.data() + at;
        z.avail_out = static_cast<uInt>(out.size() - at);
        status = inflate(&z, Z_NO_FLUSH);
        // Cut back to what was really written, so that size() counts output bytes and the next
        // round goes on right behind them.
        out.resize(out.size() - z.avail_out);
    }
    // Z_OK counts as well, since the output can be full before inflate has reported the end of the
    // stream. Input that ends early leaves the size short and fails.
    const bool whole = (status == Z_STREAM_END || status == Z_OK) && out.size() == expected;
    inflateEnd(&z);
    if (!whole)
        out.clear();
    return whole;
}

} // namespace

// Works on a local movie and moves it into `out` only at the end, so every failure leaves `out` in
// its default state. It checks just the header and the framing of the tags; whether the movie can
// be drawn shows later, in ShowLoadedMovie.
bool ReadLoadedMovie(const std::uint8_t* bytes, std::size_t length, LoadedMovie& out)
{
    out = LoadedMovie{};
    if (!bytes || length < 8 || bytes[1] != 'W' || bytes[2] != 'S' || (bytes[0] != 'F' && bytes[0] != 'C'))
        return false;
    // The declared length is that of the uncompressed file, its 8 header bytes included. The lower
    // bound keeps `declared - 8` below from wrapping around.
    const std::uint32_t declared = U32(bytes + 4);
    if (declared < 8 || declared > kMaxRequestBytes)
        return false;
    std::vector<std::uint8_t> file;
    if (bytes[0] == 'F') {
        if (declared > length)
            return false;
        // Bytes behind the declared length are dropped.
        file.assign(bytes, bytes + declared);
    } else {
        if (!Inflate(bytes + 8, length - 8, declared - 8, file))
            return false;
        // Only the part behind the header is compressed. The header goes back in front and is
        // marked uncompressed, so the kept bytes form a plain movie that ShowLoadedMovie can hand
        // to the frame player.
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
    // Frames a second in 8.8 fixed point: 0x1800 is 24. FrameDue divides by 256.
    movie.frameRate = static_cast<std::uint16_t>(U16(p));
    movie.frameCount = static_cast<std::uint16_t>(U16(p + 2));
    p += 4;
    while (p < end) {
        if (end - p < 2)
            return false;
        // The upper ten bits are the tag's code, the lower six its size; a size of 63 means that
        // the real one follows in four bytes. So 0x0040 is code 1 with no content.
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
        // Compared with the bytes left rather than by moving `p`, so a huge declared size can't
        // carry the pointer past the buffer. The size checks below then keep each field read
        // inside its own tag.
        if (static_cast<std::size_t>(end - p) < size)
            return false;
        ++movie.tagCount;
        // Code 0 ends the movie, and bytes behind it are ignored. A file that stops right after a
        // whole tag without it is accepted too.
        if (code == 0)
            break;
        // The depth lies two bytes into codes 4 and 70 but one byte into code 26. Code 39 is a
        // nested timeline: with more than one frame it makes the movie animate even when the main
        // timeline has a single frame.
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
        else if (code == 39 && size >= 4 && U16(p + 2) > 1)
            movie.animates = true;
        p += size;
    }
    movie.animates = movie.animates || movie.frameCount > 1 || movie.showFrames > 1;
    movie.bytes = std::move(file);
    out = std::move(movie);
    return true;
}

// Fills `out` with the host's answer, or leaves it empty and returns false. With requestBytes set
// only the byte path is tried; there is no falling back to the stream.
bool Player::RequestData(const std::string& url, std::vector<std::uint8_t>& out)
{
    out.clear();
    // The address goes to the host as a C string, which an embedded null would cut short.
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
    // The record lives on this stack frame. Its address serves as the notify data by which
    // StreamOf finds it, so it must be in m_streams before the request and out of it before the
    // return.
    StreamRequest record;
    m_streams.push_back(&record);
    bool handled = false;
    const bool answered = request(m_handle, url.c_str(), &handled, nullptr, nullptr, &record, 0, nullptr);
    m_streams.erase(std::find(m_streams.begin(), m_streams.end(), &record));
    // The stream has to open, deliver and close while the request call runs. An answer still open
    // by then, or an empty one, counts as failed, and later stream calls find no record.
    if (!answered || !record.opened || !record.closed || record.failed || record.bytes.empty())
        return false;
    out = std::move(record.bytes);
    return true;
}

Player::StreamRequest* Player::StreamOf(QXStream* stream) const
{
    if (!stream)
        return nullptr;
    // Compares addresses only, so the notify data of a finished or foreign stream is never
    // dereferenced.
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
    // The kept bytes never exceed the limit, so this subtraction can't wrap, whereas adding the
    // lengths could.
    if (length > kMaxRequestBytes - r->bytes.size()) {
        r->failed = true;
        r->bytes.clear();
        r->bytes.shrink_to_fit();
        return false;
    }
    // After an overflow, further chunks are taken but dropped; the failed mark stays and makes
    // RequestData return false.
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

// Only queues the object, once; the request itself is made by RequestPendingTexts.
void Player::TextLoaded(Object* object)
{
    if (object && std::find(m_pendingTexts.begin(), m_pendingTexts.end(), object) == m_pendingTexts.end())
        m_pendingTexts.push_back(object);
}

void Player::InstanceLoaded(Object* object, std::int64_t id)
{
    if (!object)
        return;
    // Dropping the old entry first keeps at most one pending id for each object. An id outside 1
    // to 4294967295 thus only unloads.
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

// Serves both queues, symbols first and then texts. An object without a node is skipped and loses
// its place in the queue.
void Player::RequestPendingTexts()
{
    std::vector<std::pair<Object*, std::int64_t>> instances;
    // Swapped out before any request, so whatever is queued while the host answers waits for the
    // next call and can't disturb this loop.
    instances.swap(m_pendingInstances);
    for (const auto& [o, id] : instances) {
        if (!o->node)
            continue;
        std::vector<std::uint8_t> bytes;
        auto movie = std::make_unique<LoadedMovie>();
        if (RequestData("symbol:" + std::to_string(id), bytes) && ReadLoadedMovie(bytes.data(), bytes.size(), *movie)) {
            if (movie->animates && std::find(m_playingMovies.begin(), m_playingMovies.end(), o) == m_playingMovies.end())
                m_playingMovies.push_back(o);
            // Its first frame shows now, the next one frame's time later.
            movie->nextFrameAt = Now();
            // Called for its effect on the due time, not its result: at 12 frames a second a movie
            // loaded at 100.0 gets its next frame at about 100.083.
            FrameDue(movie->nextFrameAt, movie->frameRate);
            o->node->movie = std::move(movie);
        } else {
            // A failed request also takes away the movie shown before.
            o->node->movie.reset();
        }
        InvalidateMovie(o);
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

// One play step: rebuilds the playing list from the movies that can still play, and moves those
// that are due on by one frame.
void Player::AdvanceLoadedMovies()
{
    std::vector<Object*> playing;
    for (Object* o : m_playingMovies) {
        // A text's movie is never painted; a hidden preview's is gone.
        if (!o->node || !o->node->movie || !o->node->text.empty() || !o->node->movie->animates)
            continue;
        LoadedMovie& movie = *o->node->movie;
        if (!ShowLoadedMovie(movie))
            continue;
        // Kept before the due check, otherwise a movie waiting for its next frame would drop off
        // the list.
        playing.push_back(o);
        if (!FrameDue(movie.nextFrameAt, movie.frameRate))
            continue;
        FramePlayer::PlayFrame(*movie.shown, true);
        // The cached picture shows the old frame; without it PaintLoadedMovie draws a new one.
        movie.pixels.reset();
        InvalidateMovie(o);
    }
    m_playingMovies.swap(playing);
}

// Gives the time until the earliest due frame, 0 when it is overdue. Returns false and leaves
// `seconds` alone when nothing plays. While a pushed movie exists, only that one counts.
bool Player::NextFrameIn(double& seconds) const
{
    bool plays = false;
    double due = 0;
    const auto consider = [&](double at) {
        due = plays ? std::min(due, at) : at;
        plays = true;
    };
    if (m_pushedMovie) {
        // Before the first paint there is no due time yet: PaintPushedMovie sets it.
        if (m_pushedPainted && m_pushedAnimates)
            consider(m_pushedNextFrameAt);
    } else {
        for (const Object* o : m_playingMovies) {
            if (!o->node || !o->node->movie || !o->node->text.empty() || !o->node->movie->animates ||
                o->node->movie->unreadable)
                continue;
            // Only a movie on a view's tree is seen.
            const Object* top = o;
            while (top->node && top->node->parent)
                top = top->node->parent;
            if (std::find(views.begin(), views.end(), top) == views.end())
                continue;
            consider(o->node->movie->nextFrameAt);
        }
    }
    if (!plays)
        return false;
    seconds = std::max(0.0, due - Now());
    return true;
}

double Player::Now() const
{
    if (clock)
        return clock();
    // A steady clock, so changes to the system time neither stall nor rush the frames. Only
    // differences between these values mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Tells whether the frame is due, and if so moves `due` on to the next one. A true result
// therefore has to be acted on, as asking again right away gives false.
bool Player::FrameDue(double& due, std::uint16_t rate) const
{
    // (A rate below one frame a second, or none, plays one a second.)
    const double interval = 1.0 / std::clamp(rate / 256.0, 1.0, 120.0);
    // With a frame time of 0.1 and a due time of 5.0, a step at 5.02 sets 5.1 and keeps the
    // rhythm, while a step at 5.3 sets 5.4.
    const double now = Now();
    if (now < due)
        return false;
    // Behind by more than a frame (no steps for a while): the next one is
    // a whole frame from now, not a burst to catch up.
    due = due + interval > now ? due + interval : now + interval;
    return true;
}

// Reads the movie for drawing on first use and keeps the result. A failure is remembered too, so a
// bad movie isn't read again at each step.
bool Player::ShowLoadedMovie(LoadedMovie& movie)
{
    if (movie.shown)
        return true;
    if (movie.unreadable)
        return false;
    auto info = std::make_shared<FramePlayer::MovieInfo>();
    if (!FramePlayer::ReadMovie(movie.bytes.data(), movie.bytes.size(), *info) || info->width <= 0 ||
        info->height <= 0) {
        movie.unreadable = true;
        return false;
    }
    // With no background painted, the cleared pixels stay transparent where the frame draws
    // nothing.
    info->fillBackground = false;
    info->scaleMode = 0;
    movie.shown = std::move(info);
    return true;
}

// Has to come before PushMovieData, which refuses bytes otherwise. It also drops the pushed movie
// shown until now.
void Player::AwaitPushedMovie()
{
    m_awaitingPush = true;
    m_pushed.clear();
    m_pushedMovie.reset();
    m_pushedPainted = false;
    m_pushedAnimates = false;
}

// Gathers the chunks in order; a call with null or zero length ends the push and reads the movie.
// After the end or a failure, further calls return false until AwaitPushedMovie.
bool Player::PushMovieData(const std::uint8_t* bytes, std::int32_t length)
{
    if (!m_awaitingPush || length < 0)
        return false;
    if (!bytes || length == 0) {
        m_awaitingPush = false;
        const std::vector<std::uint8_t> movie = std::exchange(m_pushed, {});
        auto info = std::make_shared<FramePlayer::MovieInfo>();
        if (movie.empty() || !FramePlayer::ReadMovie(movie.data(), movie.size(), *info))
            return false;
        LoadedMovie read;
        // This second reading only yields the rate and whether the movie animates. If it fails,
        // the movie is still shown, but stays on its first frame.
        m_pushedAnimates = ReadLoadedMovie(movie.data(), movie.size(), read) && read.animates;
        m_pushedRate = read.frameRate;
        m_pushedPainted = false;
        m_pushedMovie = std::move(info);
        return true;
    }
    if (static_cast<std::size_t>(length) > kMaxRequestBytes - m_pushed.size()) {
        m_awaitingPush = false;
        m_pushed.clear();
        return false;
    }
    m_pushed.insert(m_pushed.end(), bytes, bytes + length);
    return true;
}

void Player::PaintPushedMovie()
{
    if (!m_pushedMovie || !m_bitmap.bits || m_bitmap.width <= 0 || m_bitmap.height <= 0)
        return;
    auto* pixels = static_cast<std::uint8_t*>(m_bitmap.bits);
    // Rows are stepped by rowBytes, which may exceed four bytes a pixel times the width; only the
    // pixels themselves are cleared.
    const std::size_t rowBytes = static_cast<std::size_t>(m_bitmap.rowBytes);
    // On a transparent background only what the frame covers is painted.
    if (transparent)
        for (std::int32_t y = 0; y < m_bitmap.height; ++y)
            std::memset(pixels + static_cast<std::size_t>(y) * rowBytes, 0, static_cast<std::size_t>(m_bitmap.width) * 4);
    // The first step shows the first frame; later ones the next when due.
    if (!m_pushedPainted) {
        m_pushedNextFrameAt = Now();
        FrameDue(m_pushedNextFrameAt, m_pushedRate);
    } else if (m_pushedAnimates && FrameDue(m_pushedNextFrameAt, m_pushedRate)) {
        FramePlayer::PlayFrame(*m_pushedMovie, true);
    }
    m_pushedPainted = true;
    // Set at each paint, since `transparent` may have changed since the last one.
    m_pushedMovie->fillBackground = !transparent;
    m_pushedMovie->scaleMode = 0;
    FramePlayer::DrawFrame(*m_pushedMovie, reinterpret_cast<std::uint32_t*>(pixels), m_bitmap.width,
                           m_bitmap.height, m_bitmap.rowBytes);
    lastDirty = SRECT{0, m_bitmap.width, 0, m_bitmap.height};
}

// The movie's frame in its own units, or an empty rectangle when there is nothing to paint: no
// movie, a text's movie or an unreadable one.
SRECT Player::MovieArea(const DisplayNode& node)
{
    SRECT out;
    RectSetEmpty(&out);
    if (!node.movie || !node.text.empty() || node.movie->unreadable || RectIsEmpty(&node.movie->frame))
        return out;
    return node.movie->frame;
}

// Draws the movie's current frame into a bitmap kept with the movie, then adds that bitmap to the
// render as a filled rectangle under the node's matrix and colors.
void Player::PaintLoadedMovie(CRender& render, DisplayNode& node, const MATRIX& m, const ColorTransform& cx)
{
    const SRECT frame = MovieArea(node);
    if (RectIsEmpty(&frame))
        return;
    LoadedMovie& movie = *node.movie;
    if (!ShowLoadedMovie(movie))
        return;
    // Drawn at the device scale (within bounds), again when that changes.
    double scale = std::max(std::hypot(double(m.a), double(m.b)), std::hypot(double(m.c), double(m.d))) / 65536.0;
    // (At most 1024 pixels a side: each shown instance keeps its own. Both
    // sides shrink alike, as the movie is fitted into them keeping its
    // shape.)
    constexpr int kMostPixels = 1024;
    const double twipsWide = double(frame.xmax) - frame.xmin, twipsHigh = double(frame.ymax) - frame.ymin;
    // A frame of 11000 by 8000 at scale 0.2 would need 2200 pixels across; the scale drops to 1024
    // / 11000 and the bitmap becomes 1024 by 745.
    scale = std::min(scale, kMostPixels / std::max({twipsWide, twipsHigh, 1.0}));
    // (A scale a hair off a whole number of pixels takes that number.)
    const int width = std::clamp(static_cast<int>(std::ceil(std::min(twipsWide * scale, 1e6) - 0.01)), 1, kMostPixels);
    const int height = std::clamp(static_cast<int>(std::ceil(std::min(twipsHigh * scale, 1e6) - 0.01)), 1, kMostPixels);
    // The bitmap is reused until its size changes or AdvanceLoadedMovies drops it. Moving the
    // instance alone costs no new drawing.
    if (!movie.pixels || movie.pixels->width != width || movie.pixels->height != height) {
        auto pixels = std::make_unique<SBitmap>();
        if (!pixels->Create(SBitmapCore::format32, width, height, nullptr))
            return;
        for (int y = 0; y < height; ++y)
            std::memset(pixels->bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels->rowBytes), 0,
                        static_cast<std::size_t>(width) * 4);
        FramePlayer::DrawFrame(*movie.shown, reinterpret_cast<std::uint32_t*>(pixels->bits), width, height,
                               pixels->rowBytes);
        pixels->transparent = true;
        movie.pixels = std::move(pixels);
    }
    // The pixels laid over the frame: a clipped, smoothed bitmap fill.
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillBitmapBit | SHAPE_FILL::bitmapIsClipped;
    // The fill only points at the bitmap; the movie goes on owning it.
    fill.bits = movie.pixels.get();
    const auto fixed = [](double v) {
        return static_cast<SFIXED>(std::clamp(v * 65536.0, -2147483647.0, 2147483647.0));
    };
    // Maps bitmap pixels to frame units: 11000 units over 550 pixels give a scale of 20, and the
    // offset puts the first pixel at the frame's corner.
    fill.matrix = MATRIX{fixed(twipsWide / width), 0, 0, fixed(twipsHigh / height), frame.xmin, frame.ymin};
    SetRenderTransform(render, m, cx);
    AddRectFill(render, frame, fill);
}

} // namespace stagecore
