#include "ImportExport/BitmapCompression.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

#include "SWFExport/BitmapWrite.h"
#include "SWFExport/SRECORD.h"
#include "Utility/CSMemFile.h"
#include "playerengine/Bitmap.h"

namespace bitmapcompression {
namespace {

constexpr size_t kWindow = 32768;
// Streams smaller than this are measured in one band.
constexpr size_t kBandMinimum = size_t{1} << 20;
constexpr int kMaxBands = 4;
constexpr int kJpegQuality = 80;

// One band of the lossless stream: rows [first, last) (band 0 also the
// colour table), compressed raw at level 9 as the tag's writer does, its
// output counted into `total`. With `rows` the band reads a row only once
// it is final.
struct Band {
    const LosslessBitmapData* data = nullptr;
    RowProgress* rows = nullptr;
    int32_t first = 0;
    int32_t last = 0;
    bool withTable = false;
    std::atomic<size_t>* total = nullptr;
    const std::atomic<size_t>* limit = nullptr;
    // While the JPEG trial runs: its output so far (a lower bound of its
    // tag), else the largest size. The band waits while the lossless
    // output is past it, since the stream may turn out needless; null
    // lets the band run on.
    const std::atomic<size_t>* pace = nullptr;
    // An earlier band whose stream, if this band's bytes and the 32 KB
    // before them are the same as its own, has this band's size too.
    Band* twin = nullptr;
    bool failed = false;
    bool stopped = false;
    // The band's own output, and whether it is known (then `made` and the
    // flags above are final).
    size_t made = 0;
    std::atomic<bool> finished{false};
};

// The `count` bytes of the stream that end just before row `row` (fewer at
// the start of the stream).
std::vector<uint8_t> BytesBefore(const LosslessBitmapData& data, int32_t row, size_t count)
{
    std::vector<uint8_t> bytes;
    const size_t rowSize = data.RowSize();
    std::vector<uint8_t> one(rowSize);
    int32_t y = row;
    while (y > 0 && bytes.size() < count) {
        --y;
        data.Row(y, one.data());
        bytes.insert(bytes.begin(), one.begin(), one.end());
    }
    if (bytes.size() < count && y == 0)
        bytes.insert(bytes.begin(), data.Table().begin(), data.Table().end());
    if (bytes.size() > count)
        bytes.erase(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(count));
    return bytes;
}

enum class TwinCheck { Same, Different, Withdrawn };

// Whether the band's stream input (its dictionary and rows) is byte for
// byte its twin's, reading each row once it is final. A stream row is made
// from the bitmap row of the same index alone, so equal bitmap rows give
// equal stream rows.
TwinCheck CompareWithTwin(const Band& band)
{
    const Band& twin = *band.twin;
    if (twin.withTable || band.withTable || twin.last - twin.first != band.last - band.first)
        return TwinCheck::Different;
    if (BytesBefore(*band.data, band.first, kWindow) != BytesBefore(*band.data, twin.first, kWindow))
        return TwinCheck::Different;
    const SBitmapCore* source = band.data->Source();
    const auto rowBytes = static_cast<size_t>(source->rowBytes);
    const int32_t shift = band.first - twin.first;
    for (int32_t y = band.first; y < band.last; ++y) {
        if (band.rows && !band.rows->WaitFor(y + 1))
            return TwinCheck::Withdrawn;
        const uint8_t* mine = source->bits + static_cast<int64_t>(y) * source->rowBytes;
        const uint8_t* theirs = source->bits + static_cast<int64_t>(y - shift) * source->rowBytes;
        if (std::memcmp(mine, theirs, rowBytes) != 0)
            return TwinCheck::Different;
    }
    return TwinCheck::Same;
}

// Waits while the lossless output is past the JPEG trial's so far.
void FollowJpeg(const Band& band)
{
    if (!band.pace)
        return;
    for (;;) {
        const size_t jpeg = band.pace->load(std::memory_order_acquire);
        if (band.total->load() <= jpeg)
            return;
        band.pace->wait(jpeg, std::memory_order_acquire);
    }
}

void CompressBand(Band& band)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        band.failed = true;
        return;
    }
    if (!band.withTable) {
        const std::vector<uint8_t> before = BytesBefore(*band.data, band.first, kWindow);
        if (!before.empty() &&
            deflateSetDictionary(&stream, before.data(), static_cast<uInt>(before.size())) != Z_OK)
            band.failed = true;
    }
    std::vector<uint8_t> row(band.data->RowSize());
    uint8_t out[65536];
    auto pump = [&](const uint8_t* in, size_t count, int flush) {
        stream.next_in = const_cast<Bytef*>(in);
        stream.avail_in = static_cast<uInt>(count);
        size_t made = 0;
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            if (deflate(&stream, flush) == Z_STREAM_ERROR) {
                band.failed = true;
                return;
            }
            made += sizeof out - stream.avail_out;
        } while (stream.avail_out == 0);
        band.made += made;
        if (made > 0 && band.total->fetch_add(made) + made > band.limit->load())
            band.stopped = true;
    };
    if (band.withTable && !band.data->Table().empty())
        pump(band.data->Table().data(), band.data->Table().size(), Z_NO_FLUSH);
    for (int32_t y = band.first; y < band.last && !band.failed && !band.stopped; ++y) {
        if (band.rows && !band.rows->WaitFor(y + 1)) {
            band.stopped = true;
            break;
        }
        FollowJpeg(band);
        band.data->Row(y, row.data());
        pump(row.data(), row.size(), Z_NO_FLUSH);
        if (band.total->load() > band.limit->load())
            band.stopped = true;
    }
    if (!band.failed && !band.stopped)
        pump(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
}

void RunBand(Band& band)
{
    struct Finish {
        Band& band;
        ~Finish()
        {
            band.finished.store(true, std::memory_order_release);
            band.finished.notify_all();
        }
    } finish{band};
    if (band.rows && !band.rows->WaitFor(band.first)) {
        band.stopped = true;
        return;
    }
    if (band.twin) {
        const TwinCheck check = CompareWithTwin(band);
        if (check == TwinCheck::Withdrawn) {
            band.stopped = true;
            return;
        }
        if (check == TwinCheck::Same) {
            // The same input gives the same stream: the twin's size, once known.
            Band& twin = *band.twin;
            twin.finished.wait(false, std::memory_order_acquire);
            band.failed = twin.failed;
            band.stopped = twin.stopped;
            if (!band.failed && !band.stopped) {
                band.made = twin.made;
                if (band.total->fetch_add(band.made) + band.made > band.limit->load())
                    band.stopped = true;
            }
            return;
        }
    }
    CompressBand(band);
}

// The JPEG tag as DefineBitsJPEG writes it without an alpha plane: the long
// tag header and the id, the tables' datastream and the image's.
// With `soFar` the size written so far is told before each row.
size_t OpaqueJpegTagSize(SBitmap& bitmap, const JPEGRowWait& beforeRow, std::atomic<size_t>* soFar = nullptr)
{
    constexpr size_t kHeaderAndId = 6 + 2;
    CSMemFile memory(size_t{1} << 16);
    ScriptRecorder recorder;
    recorder.Attach(&memory);
    const SRECT stage{0, 1000, 0, 1000};
    recorder.Create(&stage, 0xA0000, 4, kSwfCompressionNone);
    const int before = recorder.GetPos();
    JPEGRowWait wait = beforeRow;
    if (soFar)
        wait = [&](int32_t y) {
            const size_t written = kHeaderAndId + static_cast<size_t>(recorder.GetPos() - before);
            if (written != soFar->load(std::memory_order_relaxed)) {
                soFar->store(written, std::memory_order_release);
                soFar->notify_all();
            }
            if (beforeRow)
                beforeRow(y);
        };
    {
        JPEGRecordState state;
        WriteJPEGTables(&state, &recorder, kJpegQuality);
        WriteJPEGImage(&state, &bitmap, 0, 0, wait);
    }
    return kHeaderAndId + static_cast<size_t>(recorder.GetPos() - before);
}

// No more waiting on the JPEG trial's progress.
void ReleasePace(std::atomic<size_t>& pace)
{
    pace.store(std::numeric_limits<size_t>::max(), std::memory_order_release);
    pace.notify_all();
}

// What a transparent bitmap's JPEG tag adds: the offset of the alpha plane
// and the plane, each pixel's alpha in one byte, compressed at level 9.
size_t AlphaPlaneSize(const SBitmap& bitmap)
{
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK)
        return std::numeric_limits<size_t>::max() / 2;
    std::vector<uint8_t> row(static_cast<size_t>(std::max<int32_t>(bitmap.width, 0)));
    uint8_t out[65536];
    size_t made = 0;
    auto pump = [&](const uint8_t* in, size_t count, int flush) {
        stream.next_in = const_cast<Bytef*>(in);
        stream.avail_in = static_cast<uInt>(count);
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            made += sizeof out - stream.avail_out;
        } while (stream.avail_out == 0);
    };
    for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x)
            row[static_cast<size_t>(x)] = static_cast<uint8_t>(bitmap.GetRGBPixel(x, y) >> 24);
        pump(row.data(), row.size(), Z_NO_FLUSH);
    }
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    return 4 + made;
}

// Thrown by the JPEG trial's row wait when the filler failed or the trials
// stopped; caught below, never leaves this file.
struct RowsWithdrawn {};

int BandsFor(const LosslessBitmapData& data, int bands)
{
    const SBitmapCore* source = data.Source();
    const size_t streamBytes = data.Table().size() + data.RowSize() * static_cast<size_t>(source->height);
    if (bands <= 0) {
        const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        bands = streamBytes < kBandMinimum ? 1 : std::min(kMaxBands, processors);
    }
    return std::clamp(bands, 1, std::max(1, source->height));
}

// Both trials of a bitmap whose rows are final, or become final through
// `rows` while the trials run (then `startFill` starts the filler thread
// once the bands are running). With `shortcuts` the bands that run beside
// the JPEG trial wait while their output is past the JPEG tag's so far,
// and a band whose input repeats the band before takes its size: work
// saved without changing any size.
TagSizes RunTrials(SBitmap& bitmap, const LosslessBitmapData& data, int bands, RowProgress* rows,
                   const std::function<void()>& startFill, const std::function<void()>& joinFill, bool shortcuts)
{
    TagSizes sizes;
    const SBitmapCore* source = data.Source();
    // The zlib header and checksum around the raw stream.
    constexpr size_t kWrapper = 6;
    std::atomic<size_t> total{0};
    std::atomic<size_t> limit{std::numeric_limits<size_t>::max()};
    std::atomic<size_t> pace{0};
    const bool together = bands > 1 || rows;
    std::vector<Band> parts(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        Band& band = parts[static_cast<size_t>(b)];
        band.data = &data;
        band.rows = rows;
        band.first = static_cast<int32_t>(static_cast<int64_t>(source->height) * b / bands);
        band.last = static_cast<int32_t>(static_cast<int64_t>(source->height) * (b + 1) / bands);
        band.withTable = b == 0;
        band.total = &total;
        band.limit = &limit;
        if (shortcuts && together)
            band.pace = &pace;
        if (shortcuts && b >= 2)
            band.twin = &parts[static_cast<size_t>(b - 1)];
    }
    const auto header = static_cast<size_t>(data.HeaderSize()) + kWrapper;
    JPEGRowWait wait;
    if (rows)
        wait = [rows](int32_t y) {
            if (!rows->WaitFor(y + 1))
                throw RowsWithdrawn{};
        };
    if (!together) {
        // Small bitmaps: the JPEG tag first, then the lossless stream up to it.
        sizes.jpeg = OpaqueJpegTagSize(bitmap, wait);
        if (bitmap.transparent)
            sizes.jpeg += AlphaPlaneSize(bitmap);
        limit = sizes.jpeg > header ? sizes.jpeg - header : 0;
        RunBand(parts[0]);
    } else {
        std::vector<std::thread> workers;
        workers.reserve(parts.size());
        auto stopAll = [&] {
            limit = 0;
            ReleasePace(pace);
            if (rows)
                rows->Stop();
            for (std::thread& worker : workers)
                worker.join();
            if (joinFill)
                joinFill();
        };
        try {
            for (Band& band : parts)
                workers.emplace_back(RunBand, std::ref(band));
            if (startFill)
                startFill();
            sizes.jpeg = OpaqueJpegTagSize(bitmap, wait, shortcuts ? &pace : nullptr);
        } catch (const RowsWithdrawn&) {
            stopAll();
            sizes.losslessComplete = false;
            sizes.lossless = std::numeric_limits<size_t>::max();
            return sizes;
        } catch (...) {
            stopAll();
            throw;
        }
        // The transparency is known once the filler is done: a transparent
        // bitmap's JPEG tag carries its alpha plane. Until the whole tag is
        // known the bands run on without a limit.
        if (joinFill)
            joinFill();
        if (bitmap.transparent)
            sizes.jpeg += AlphaPlaneSize(bitmap);
        limit = sizes.jpeg > header ? sizes.jpeg - header : 0;
        ReleasePace(pace);
        for (std::thread& worker : workers)
            worker.join();
    }
    bool stopped = false, failed = false;
    for (const Band& band : parts) {
        stopped = stopped || band.stopped;
        failed = failed || band.failed;
    }
    // A stream that ran to its end past the limit (before the limit was
    // known) counts as stopped, as it would have been with the limit known:
    // the outcome does not hang on which trial finished first.
    sizes.losslessComplete = !stopped && !failed && total.load() <= limit.load();
    sizes.lossless = sizes.losslessComplete ? header + total.load() : std::numeric_limits<size_t>::max();
    return sizes;
}

} // namespace

RowProgress::RowProgress(int32_t rows) : m_rows(std::max(rows, 0)), m_batch(std::max(rows / 128, 1)) {}

bool RowProgress::Ready(int32_t rows)
{
    int32_t current = m_ready.load(std::memory_order_relaxed);
    do {
        if (current < 0)
            return false;
        if (rows <= current)
            return true;
    } while (!m_ready.compare_exchange_weak(current, rows, std::memory_order_release, std::memory_order_relaxed));
    // Waiters wake a batch of rows at a time (and at the end): a reader
    // that keeps pace with the filler is not woken for every row.
    if (rows / m_batch != current / m_batch || rows >= m_rows)
        m_ready.notify_all();
    return true;
}

void RowProgress::Fail()
{
    m_ready.store(-1, std::memory_order_release);
    m_ready.notify_all();
}

void RowProgress::Stop()
{
    Fail();
}

bool RowProgress::WaitFor(int32_t rows)
{
    for (;;) {
        const int32_t ready = m_ready.load(std::memory_order_acquire);
        if (ready < 0)
            return false;
        if (ready >= rows)
            return true;
        m_ready.wait(ready, std::memory_order_acquire);
    }
}

TagSizes MeasureTags(SBitmap& bitmap, int bands, bool shortcuts)
{
    const LosslessBitmapData data(&bitmap, true);
    const SBitmapCore* source = data.Source();
    if (!source || source->height < 1) {
        TagSizes sizes;
        sizes.jpeg = OpaqueJpegTagSize(bitmap, {});
        if (bitmap.transparent)
            sizes.jpeg += AlphaPlaneSize(bitmap);
        sizes.lossless = std::numeric_limits<size_t>::max();
        return sizes;
    }
    return RunTrials(bitmap, data, BandsFor(data, bands), nullptr, {}, {}, shortcuts);
}

bool FillAndMeasure(SBitmap& bitmap, const RowFiller& fill, TagSizes& sizes, int bands, bool shortcuts)
{
    sizes = TagSizes{};
    // The lossless tag's layout depends on the transparency only through
    // its tag code and an indexed bitmap's table, which its colour table
    // (made before the rows) already decides.
    const LosslessBitmapData data(&bitmap, true);
    const SBitmapCore* source = data.Source();
    const int chosen = source && source->height >= 1 ? BandsFor(data, bands) : 1;
    if (chosen == 1) {
        RowProgress progress(source ? source->height : 0);
        if (!fill(progress))
            return false;
        sizes = MeasureTags(bitmap, 1, shortcuts);
        return true;
    }
    RowProgress progress(source->height);
    bool filled = false;
    std::exception_ptr fillError;
    std::thread filler;
    auto startFill = [&] {
        filler = std::thread([&] {
            try {
                filled = fill(progress);
            } catch (...) {
                fillError = std::current_exception();
                filled = false;
            }
            if (filled)
                progress.Ready(source->height);
            else
                progress.Fail();
        });
    };
    auto joinFill = [&] {
        if (filler.joinable())
            filler.join();
    };
    try {
        sizes = RunTrials(bitmap, data, chosen, &progress, startFill, joinFill, shortcuts);
    } catch (...) {
        joinFill();
        throw;
    }
    joinFill();
    if (fillError)
        std::rethrow_exception(fillError);
    return filled;
}

bool LosslessIsSmaller(const TagSizes& sizes)
{
    return sizes.losslessComplete && sizes.lossless < sizes.jpeg;
}

bool LosslessIsSmaller(SBitmap& bitmap)
{
    return LosslessIsSmaller(MeasureTags(bitmap));
}

} // namespace bitmapcompression
