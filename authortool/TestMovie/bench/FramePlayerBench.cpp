// The stand-in player's first frame: reading and drawing a movie of N
// placed squares on a 550 by 400 stage at scale 1.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestMovie/standin/FramePlayer.h"

namespace {

// Builds a small SWF movie in memory and measures how long FramePlayer takes to read it and draw
// its first frame. The bit writer packs fields that do not end on byte boundaries, such as
// rectangles, matrices and shape edges, and the helper functions wrap those bytes into tags. The
// movie holds one square shape that is placed again and again at rising depths, so the work grows
// with the number of placements and not with the number of shapes. Take ends a run of bits and has
// to come last.
class FramePlayerBenchBits {
public:
    void Put(std::uint32_t value, int count)
    {
        // The highest bit goes out first: Put(5, 3) writes 1, 0, 1.
        for (int i = count - 1; i >= 0; --i) {
            m_byte = static_cast<std::uint8_t>((m_byte << 1) | ((value >> i) & 1));
            if (++m_used == 8)
                Flush();
        }
    }
    std::vector<std::uint8_t> Take()
    {
        // A partly filled byte is moved up so that zeros pad its low end: with 3 bits used it
        // shifts by 5.
        if (m_used)
            m_byte = static_cast<std::uint8_t>(m_byte << (8 - m_used)), Flush();
        return std::move(m_bytes);
    }

private:
    void Flush()
    {
        m_bytes.push_back(m_byte);
        m_byte = 0;
        m_used = 0;
    }
    std::vector<std::uint8_t> m_bytes;
    std::uint8_t m_byte = 0;
    int m_used = 0;
};

void FramePlayerBenchAppend(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void FramePlayerBenchTag(std::vector<std::uint8_t>& out, int code, const std::vector<std::uint8_t>& data)
{
    const auto size = static_cast<std::uint32_t>(data.size());
    // A length field of 63 announces a 32-bit length after the header. Code 9 gives 0x27F, written
    // low byte first as 7F 02.
    const std::uint16_t head = static_cast<std::uint16_t>((code << 6) | 63);
    out.insert(out.end(), {static_cast<std::uint8_t>(head & 0xFF), static_cast<std::uint8_t>(head >> 8),
                           static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                           static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)});
    FramePlayerBenchAppend(out, data);
}

std::vector<std::uint8_t> FramePlayerBenchRect(int xmax, int ymax)
{
    FramePlayerBenchBits bits;
    // The fields are signed, so 15 bits reach 16383, enough for the 11000 twips of the stage.
    bits.Put(15, 5);
    for (int v : {0, xmax, 0, ymax})
        bits.Put(static_cast<std::uint32_t>(v), 15);
    return bits.Take();
}

// N squares of 20 by 20 pixels spread over the stage.
std::vector<std::uint8_t> FramePlayerBenchMovie(int count)
{
    // 550 by 400 pixels at 20 twips a pixel.
    std::vector<std::uint8_t> body = FramePlayerBenchRect(11000, 8000);
    body.insert(body.end(), {0, 12, 1, 0});
    FramePlayerBenchTag(body, 9, {0xFF, 0xFF, 0xFF});
    std::vector<std::uint8_t> shape = {1, 0};
    FramePlayerBenchAppend(shape, FramePlayerBenchRect(400, 400));
    shape.insert(shape.end(), {1, 0x00, 0x22, 0x88, 0xCC, 0});
    FramePlayerBenchBits edges;
    edges.Put(1, 4);
    edges.Put(0, 4);
    edges.Put(0, 1);
    edges.Put(0x05, 5);
    edges.Put(11, 5);
    edges.Put(0, 11);
    edges.Put(0, 11);
    edges.Put(1, 1);
    // Right, down, left and up by 400 twips, which brings the pen back to its start and closes the
    // square.
    for (auto [vertical, delta] : {std::pair{0, 400}, {1, 400}, {0, -400}, {1, -400}}) {
        edges.Put(1, 1);
        edges.Put(1, 1);
        // The format stores the bit width less 2. Eleven signed bits hold -1024 to 1023, so 400
        // and -400 fit.
        edges.Put(11 - 2, 4);
        edges.Put(0, 1);
        edges.Put(static_cast<std::uint32_t>(vertical), 1);
        edges.Put(static_cast<std::uint32_t>(delta), 11);
    }
    edges.Put(0, 1);
    edges.Put(0, 5);
    FramePlayerBenchAppend(shape, edges.Take());
    FramePlayerBenchTag(body, 2, shape);
    for (int i = 0; i < count; ++i) {
        const int depth = i + 1;
        std::vector<std::uint8_t> place = {0x06, static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(depth >> 8),
                                           1, 0};
        FramePlayerBenchBits matrix;
        matrix.Put(0, 1);
        matrix.Put(0, 1);
        matrix.Put(15, 5);
        // The remainders keep the 400-twip square on the stage: at most 10599 + 400 = 10999 across
        // and 7599 + 400 = 7999 down.
        matrix.Put(static_cast<std::uint32_t>((i * 397) % 10600), 15);
        matrix.Put(static_cast<std::uint32_t>((i * 211) % 7600), 15);
        FramePlayerBenchAppend(place, matrix.Take());
        FramePlayerBenchTag(body, 26, place);
    }
    // Two empty tags: 0x0040 is code 1, which shows the frame, and 0 ends the movie.
    body.insert(body.end(), {0x40, 0x00, 0x00, 0x00});
    std::vector<std::uint8_t> movie = {'F', 'W', 'S', 6};
    // The length in the header counts the 8 header bytes too.
    const auto length = static_cast<std::uint32_t>(body.size() + 8);
    movie.insert(movie.end(), {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                               static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)});
    FramePlayerBenchAppend(movie, body);
    return movie;
}

void BM_FramePlayerFrameOfNShapes(benchmark::State& state)
{
    const std::vector<std::uint8_t> movie = FramePlayerBenchMovie(static_cast<int>(state.range(0)));
    std::vector<std::uint32_t> pixels(550 * 400);
    // The movie and the bitmap are made before the loop, so the time covers reading and drawing
    // alone.
    for (auto _ : state) {
        FramePlayer::MovieInfo info;
        if (!FramePlayer::ReadMovie(movie.data(), movie.size(), info)) {
            state.SkipWithError("the movie does not read");
            return;
        }
        FramePlayer::DrawFrame(info, pixels.data(), 550, 400, 550 * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FramePlayerFrameOfNShapes)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
