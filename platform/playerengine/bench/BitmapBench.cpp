// The pixel record of a 4096 x 4096 bitmap of 32 bits (64 MiB of pixels),
// written and read, beside plain zlib at the same level over the same bytes
// (compress2 and uncompress in one piece).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "playerengine/Bitmap.h"

namespace {

constexpr int32_t kSide = 4096;

// A photograph-like picture: smooth gradients with a little noise, so that
// deflate neither collapses it nor gives up.
void FillPicture(SBitmap& bm)
{
    // A fixed seed gives the same pixels on every run, so times and compressed sizes can be
    // compared between runs.
    uint32_t seed = 12345;
    for (int32_t y = 0; y < bm.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bm.bits + static_cast<int64_t>(y) * bm.rowBytes);
        for (int32_t x = 0; x < bm.width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t noise = (seed >> 28) & 3;
            // The gradient climbs one step every 16 pixels and the mask wraps the sum: at x = 4095
            // with noise 3, 255 + 3 becomes 2.
            const uint32_t r = ((x >> 4) + noise) & 0xff;
            const uint32_t g = ((y >> 4) + noise) & 0xff;
            const uint32_t b = ((x + y) >> 5) & 0xff;
            row[x] = 0xff000000u | r << 16 | g << 8 | b;
        }
    }
}

// Keeps a record in memory, so no disk time enters the measurements. Writes append at the end and
// leave the read position alone; setting pos to 0 replays the record.
class MemoryIO : public SBitmapRecordIO
{
public:
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    bool Read(void* buffer, size_t count) override
    {
        // Since pos moves only after this check it never passes the end, so the subtraction cannot
        // wrap. A read that asks for too much copies nothing and leaves pos where it was.
        if (bytes.size() - pos < count)
            return false;
        std::memcpy(buffer, bytes.data() + pos, count);
        pos += count;
        return true;
    }
    bool Write(const void* buffer, size_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), p, p + count);
        return true;
    }
};

// One picture serves all the benchmarks: the first call creates and fills it, later calls find its
// bits set and return it unchanged.
SBitmap& Picture()
{
    static SBitmap bm;
    if (!bm.bits) {
        bm.Create(SBitmapCore::format32, kSide, kSide, nullptr);
        FillPicture(bm);
    }
    return bm;
}

void BM_PixelRecordWrite(benchmark::State& state)
{
    SBitmap& bm = Picture();
    size_t written = 0;
    for (auto _ : state) {
        MemoryIO io;
        // Room for 32 MiB up front keeps the vector from regrowing and copying while it is timed,
        // as long as the record fits.
        io.bytes.reserve(32u << 20);
        bm.WriteRecord(io, false);
        written = io.bytes.size();
        benchmark::DoNotOptimize(io.bytes.data());
    }
    // The rate counts uncompressed pixel bytes, as in the other benchmarks here, so the figures
    // compare directly whatever size the output has.
    state.SetBytesProcessed(state.iterations() * bm.PixelBytes());
    state.counters["record_bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_PixelRecordWrite)->Unit(benchmark::kMillisecond);

void BM_PixelRecordRead(benchmark::State& state)
{
    SBitmap& bm = Picture();
    MemoryIO io;
    bm.WriteRecord(io, false);
    for (auto _ : state) {
        // Without the rewind the second pass would start at the record's end and its reads would
        // fail.
        io.pos = 0;
        SBitmap back;
        back.ReadRecord(io);
        benchmark::DoNotOptimize(back.bits);
    }
    state.SetBytesProcessed(state.iterations() * bm.PixelBytes());
}
BENCHMARK(BM_PixelRecordRead)->Unit(benchmark::kMillisecond);

void BM_PlainZlibCompress(benchmark::State& state)
{
    SBitmap& bm = Picture();
    const auto size = static_cast<uLong>(bm.PixelBytes());
    std::vector<uint8_t> out(compressBound(size));
    uLong produced = 0;
    for (auto _ : state) {
        // compress2 takes the buffer's capacity here and replaces it with the compressed length,
        // so it is set again for every pass.
        produced = static_cast<uLong>(out.size());
        compress2(out.data(), &produced, bm.bits, size, 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * bm.PixelBytes());
    state.counters["deflated_bytes"] = static_cast<double>(produced);
}
BENCHMARK(BM_PlainZlibCompress)->Unit(benchmark::kMillisecond);

void BM_PlainZlibUncompress(benchmark::State& state)
{
    SBitmap& bm = Picture();
    const auto size = static_cast<uLong>(bm.PixelBytes());
    std::vector<uint8_t> packed(compressBound(size));
    uLong packedSize = static_cast<uLong>(packed.size());
    // Packed once before the loop, so only the inflating is timed.
    compress2(packed.data(), &packedSize, bm.bits, size, 1);
    std::vector<uint8_t> out(size);
    for (auto _ : state) {
        // Also capacity in and length out, hence a fresh copy per pass.
        uLong n = size;
        uncompress(out.data(), &n, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * bm.PixelBytes());
}
BENCHMARK(BM_PlainZlibUncompress)->Unit(benchmark::kMillisecond);

} // namespace
