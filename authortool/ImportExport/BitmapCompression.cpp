#include "ImportExport/BitmapCompression.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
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

// One band of the lossless stream: rows [first, last) (band 0 also the
// colour table), compressed raw at level 9 as the tag's writer does, its
// output counted into `total`.
struct Band {
    const LosslessBitmapData* data = nullptr;
    int32_t first = 0;
    int32_t last = 0;
    bool withTable = false;
    std::atomic<size_t>* total = nullptr;
    const std::atomic<size_t>* limit = nullptr;
    bool failed = false;
    bool stopped = false;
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

void RunBand(Band& band)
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
        if (made > 0 && band.total->fetch_add(made) + made > band.limit->load())
            band.stopped = true;
    };
    if (band.withTable && !band.data->Table().empty())
        pump(band.data->Table().data(), band.data->Table().size(), Z_NO_FLUSH);
    for (int32_t y = band.first; y < band.last && !band.failed && !band.stopped; ++y) {
        band.data->Row(y, row.data());
        pump(row.data(), row.size(), Z_NO_FLUSH);
        if (band.total->load() > band.limit->load())
            band.stopped = true;
    }
    if (!band.failed && !band.stopped)
        pump(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
}

size_t JpegTagSize(SBitmap& bitmap)
{
    CSMemFile memory(size_t{1} << 16);
    ScriptRecorder recorder;
    recorder.Attach(&memory);
    const SRECT stage{0, 1000, 0, 1000};
    recorder.Create(&stage, 0xA0000, 4, kSwfCompressionNone);
    const int before = recorder.GetPos();
    recorder.DefineBitsJPEG(2, &bitmap, 80, 1, 0);
    return static_cast<size_t>(recorder.GetPos() - before);
}

} // namespace

TagSizes MeasureTags(SBitmap& bitmap, int bands)
{
    TagSizes sizes;
    const LosslessBitmapData data(&bitmap, true);
    const SBitmapCore* source = data.Source();
    if (!source || source->height < 1) {
        sizes.jpeg = JpegTagSize(bitmap);
        sizes.lossless = std::numeric_limits<size_t>::max();
        return sizes;
    }
    const size_t streamBytes = data.Table().size() + data.RowSize() * static_cast<size_t>(source->height);
    if (bands <= 0) {
        const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        bands = streamBytes < kBandMinimum ? 1 : std::min(kMaxBands, processors);
    }
    bands = std::clamp(bands, 1, std::max(1, source->height));

    // The zlib header and checksum around the raw stream.
    constexpr size_t kWrapper = 6;
    std::atomic<size_t> total{0};
    std::atomic<size_t> limit{std::numeric_limits<size_t>::max()};
    std::vector<Band> parts(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        Band& band = parts[static_cast<size_t>(b)];
        band.data = &data;
        band.first = static_cast<int32_t>(static_cast<int64_t>(source->height) * b / bands);
        band.last = static_cast<int32_t>(static_cast<int64_t>(source->height) * (b + 1) / bands);
        band.withTable = b == 0;
        band.total = &total;
        band.limit = &limit;
    }
    const auto header = static_cast<size_t>(data.HeaderSize()) + kWrapper;
    if (bands == 1) {
        // Small bitmaps: the JPEG tag first, then the lossless stream up to it.
        sizes.jpeg = JpegTagSize(bitmap);
        limit = sizes.jpeg > header ? sizes.jpeg - header : 0;
        RunBand(parts[0]);
    } else {
        std::vector<std::thread> workers;
        workers.reserve(parts.size());
        try {
            for (Band& band : parts)
                workers.emplace_back(RunBand, std::ref(band));
            sizes.jpeg = JpegTagSize(bitmap);
        } catch (...) {
            limit = 0;
            for (std::thread& worker : workers)
                worker.join();
            throw;
        }
        limit = sizes.jpeg > header ? sizes.jpeg - header : 0;
        for (std::thread& worker : workers)
            worker.join();
    }
    bool stopped = false, failed = false;
    for (const Band& band : parts) {
        stopped = stopped || band.stopped;
        failed = failed || band.failed;
    }
    sizes.losslessComplete = !stopped && !failed;
    sizes.lossless = sizes.losslessComplete ? header + total.load() : std::numeric_limits<size_t>::max();
    return sizes;
}

bool LosslessIsSmaller(SBitmap& bitmap)
{
    const TagSizes sizes = MeasureTags(bitmap);
    return sizes.losslessComplete && sizes.lossless < sizes.jpeg;
}

} // namespace bitmapcompression
