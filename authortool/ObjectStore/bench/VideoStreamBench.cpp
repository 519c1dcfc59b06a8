// Embedded video: importing an FLV file of 16,000 Spark frames of 1 KiB, and
// finding every frame of items of 1,000, 4,000 and 16,000 frames by time (the
// frame lookup walks the list from its start, so a walk over every frame
// grows with the square of the frame count).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDocStage.h"
#include "AppFramework/SketchDocModel.h"
#include "ObjectStore/GorvikFile.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/tests/HeldDocument.h"

namespace {

// Times two costs of an embedded video item: importing a whole FLV file and looking frames up by
// time. The import benchmark takes its input from a file that is generated on first use and then
// shared by later calls in the process. The lookup benchmark needs no file, as it attaches small
// frames straight to the item's video list before the timed loop.
const std::u16string& SixteenThousandFrames()
{
    static const std::u16string path = [] {
        const std::string name = "/tmp/kesto-video-bench-" + std::to_string(getpid()) + ".flv";
        const std::u16string wide = CString::FromUtf8(name).Str();
        std::vector<uint8_t> frame(1024, 0x55);
        const uint8_t header[] = {0x00, 0x00, 0x80, 0x02, 0x80};
        std::copy(std::begin(header), std::end(header), frame.begin());
        GorvikFile file;
        file.Open(wide.c_str(), true);
        // Integer milliseconds at 30 frames a second: frames 1, 2 and 3 get 33, 66 and 100, so
        // rounding never accumulates. Every thirtieth frame, one per second, is a key frame.
        for (int i = 0; i < CMediaVideoStream::kMaxFLVFrames; ++i)
            file.WriteVideoMessage(i * 1000 / 30, GorvikFile::kCodecSpark,
                                   i % 30 == 0 ? GorvikFile::kKeyFrame : GorvikFile::kInterFrame, frame.data(),
                                   static_cast<int>(frame.size()));
        file.Close();
        return wide;
    }();
    return path;
}

void BM_ImportFLV16000Frames(benchmark::State& state)
{
    // Fetched before the timed loop, so generating the file is not measured.
    const std::u16string& path = SixteenThousandFrames();
    const HeldDocument docHeld = MakeHeldDocument();
    CSketchDoc& doc = *docHeld;
    // 16.16 fixed point, matching the rate of the file's time stamps.
    StageOf(doc).SetFrameRate(30 << 16);
    for (auto _ : state) {
        // A new item for each iteration, so every import starts empty; its construction and
        // destruction are timed too.
        CMediaVideoStream item;
        int codec = 0;
        benchmark::DoNotOptimize(item.ImportFLV(ModelOf(&doc), path.c_str(), &codec, false, false, false));
    }
    state.SetItemsProcessed(state.iterations() * CMediaVideoStream::kMaxFLVFrames);
}
BENCHMARK(BM_ImportFLV16000Frames)->Unit(benchmark::kMillisecond);

void BM_LinkToEveryFrame(benchmark::State& state)
{
    const auto frames = static_cast<int32_t>(state.range(0));
    CMediaVideoStream item(CMediaVideoStream::kSpark);
    const std::vector<uint8_t> frame(64, 1);
    for (int32_t i = 0; i < frames; ++i)
        item.Attach(CMediaVideoStream::kVideoList, frame.data(), 64, 1, CMediaVideoStream::kFromFile);
    for (auto _ : state) {
        unsigned sum = 0;
        for (int32_t time = 0; time < frames; ++time) {
            const uint8_t* data = nullptr;
            item.LinkTo(CMediaVideoStream::kVideoList, &data, nullptr, time, nullptr);
            // Each frame's first byte is 1, so 1,000 successful lookups sum to 1,000; a null
            // result adds nothing.
            sum += data ? data[0] : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(frames);
}
BENCHMARK(BM_LinkToEveryFrame)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
