// Sequential playback of 300 H.263 frames of 320 by 240 (a key frame every
// 30): each GoTo of the next frame decodes one packet and converts the
// image; beside it the jump to the last frame from a fresh player, which
// decodes from its key frame.
#include <benchmark/benchmark.h>

#include "VideoPlayers/VideoPlayers.h"
#include "VideoPlayers/tests/VideoFixtures.h"

namespace {

const std::vector<videotest::Packet>& Frames()
{
    static const std::vector<videotest::Packet> packets = videotest::H263Packets(
        320, 240, 300, 30, [](int i) { return 0x204060u + 0x010101u * static_cast<uint32_t>(i % 30); });
    return packets;
}

void BM_SequentialGoTo(benchmark::State& state)
{
    for (auto _ : state) {
        auto player = videotest::MakePlayer(2, 320, 240, Frames());
        for (int frame = 0; frame < 300; ++frame)
            benchmark::DoNotOptimize(player->GoTo(frame));
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_SequentialGoTo)->Unit(benchmark::kMillisecond);

void BM_JumpToLastFrame(benchmark::State& state)
{
    for (auto _ : state) {
        auto player = videotest::MakePlayer(2, 320, 240, Frames());
        benchmark::DoNotOptimize(player->GoTo(299));
    }
}
BENCHMARK(BM_JumpToLastFrame)->Unit(benchmark::kMillisecond);

} // namespace
