// Speed of the sprite sheet engine: max-rects packing on worker threads
// beside the five heuristics one after another on one thread and the row
// packing; colour reduction by processor count beside the image library's
// own palette conversion; stacking of many frames; and the dialog's preview
// after one change of a setting, whole and in its steps (pack, draw,
// quantise, encode in memory, decode).
#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>
#include <random>
#include <vector>

#include "ImageExport/PNGExport.h"
#include "ColorReduction/BitBufferColorConversion.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "SpriteSheets/tests/FakeSprites.h"
#include "nubraui/drawbot/Drawbot.h"
#include "playerengine/BitBuffer.h"

namespace {

using spritesheettest::Sprite;

// Seeded rectangles: 0 of 8 to 256 pixels a side, 1 all equal, 2 long and
// thin.
std::vector<std::shared_ptr<spritesheettest::FakeSprite>> Rectangles(int count, int kind)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> side(8, 256), thin(2, 12);
    std::vector<std::shared_ptr<spritesheettest::FakeSprite>> out;
    for (int i = 0; i < count; ++i) {
        int w = side(random), h = side(random);
        if (kind == 1)
            w = h = 64;
        if (kind == 2)
            h = thin(random);
        out.push_back(Sprite("r" + std::to_string(i), w, h, {0xFF000000u}));
    }
    return out;
}

// range(0): rectangles, range(1): kind, range(2): 0 automatic size, else a
// fixed 8192 x 8192 sheet; range(3): workers (4) or one thread (0), 9 the
// row packing.
void BM_Pack(benchmark::State& state)
{
    const auto rects = Rectangles(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        TexturePacker packer(nullptr);
        packer.SetStackDuplicateFrames(false);
        if (state.range(3) == 9) {
            packer.SetPackingAlgorithm(TexturePacker::kBasic);
        } else {
            packer.SetPackingAlgorithm(TexturePacker::kMaxRects);
            packer.SetPackingWorkers(static_cast<int>(state.range(3)));
        }
        if (state.range(2)) {
            packer.SetAutosize(false);
            packer.SetSheetWidth(8192);
            packer.SetSheetHeight(8192);
        }
        for (const auto& r : rects)
            packer.AddSpriteData(r);
        state.ResumeTiming();
        benchmark::DoNotOptimize(packer.TotalNumberOfFrames());
    }
    state.SetComplexityN(state.range(0));
}

void PackArguments(benchmark::internal::Benchmark* b)
{
    for (int count : {100, 500, 2000, 5000})
        for (int kind : {0, 1, 2})
            for (int fixed : {0, 1})
                for (int workers : {4, 0, 9})
                    b->Args({count, kind, fixed, workers});
}
BENCHMARK(BM_Pack)->Apply(PackArguments)->Unit(benchmark::kMillisecond)->Iterations(1);

// An image of about `colours` distinct colours.
void FillImage(CBitBuffer& buffer, int side, int colours)
{
    buffer.CreateBits(side, side);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, colours - 1);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t c = static_cast<uint32_t>(pick(random)) * 2654435761u;
            buffer.Row(y)[x] = 0xFF000000u | (c & 0xFFFFFF);
        }
}

// range(0): side, range(1): colours, range(2): dither, range(3): processors.
void BM_Quantise(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CBitBuffer buffer;
        FillImage(buffer, side, static_cast<int>(state.range(1)));
        SRGB key;
        key.all = 0xFF000000u;
        state.ResumeTiming();
        benchmark::DoNotOptimize(BitBufferColorConversion::ConvertBitBuffer(
            buffer, 8, key, static_cast<int>(state.range(2)), static_cast<unsigned>(state.range(3))));
    }
    state.SetComplexityN(int64_t{side} * side);
}

void QuantiseArguments(benchmark::internal::Benchmark* b)
{
    for (int side : {512, 2048, 8192})
        for (int colours : {1000, 100000, 10000000})
            for (int dither : {0, 1, 2})
                for (int processors : {1, 2, 4, 8})
                    b->Args({side, colours, dither, processors});
}
BENCHMARK(BM_Quantise)->Apply(QuantiseArguments)->Unit(benchmark::kMillisecond)->Iterations(1);

// The image library's own conversion to an 8-bit palette, dithered.
void BM_QImageIndexed8(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    CBitBuffer buffer;
    FillImage(buffer, side, static_cast<int>(state.range(1)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        std::copy(buffer.Row(y), buffer.Row(y) + side, reinterpret_cast<uint32_t*>(image.scanLine(y)));
    for (auto _ : state)
        benchmark::DoNotOptimize(image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither));
}
BENCHMARK(BM_QImageIndexed8)
    ->Args({512, 1000})->Args({512, 100000})->Args({2048, 1000})->Args({2048, 100000})->Args({2048, 10000000})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// range(0) frames of 32 x 32, every tenth picture distinct: each frame is
// captured and compared with the distinct ones before it.
void BM_Stacking(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<uint32_t> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(0xFF000000u | static_cast<uint32_t>((i / 10) * 977));
    auto sprite = Sprite("frames", 32, 32, colours);
    for (auto _ : state) {
        state.PauseTiming();
        TexturePacker packer(nullptr);
        packer.AddSpriteData(sprite);
        state.ResumeTiming();
        benchmark::DoNotOptimize(packer.TotalNumberOfFrames());
    }
}
BENCHMARK(BM_Stacking)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ----- The preview of the Generate Sprite Sheet dialog.

// The decoding of the window's image supplier: the bytes read into a
// premultiplied image.
class DecodingSupplier : public nubraui::drawbot::DrawSupplier {
public:
    nubraui::drawbot::BufferImageP NewBufferImage(int32_t, int32_t, int32_t, int, uint8_t*,
                                                  nubraui::drawbot::DataDeleter) override
    {
        return nullptr;
    }
    nubraui::drawbot::BufferImageP DecodeImage(const uint8_t* bytes, size_t size) override
    {
        QImage image;
        if (!image.loadFromData(bytes, static_cast<int>(size)))
            return nullptr;
        return std::make_shared<Decoded>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

private:
    struct Decoded : nubraui::drawbot::BufferImage {
        explicit Decoded(QImage made) : image(std::move(made)) {}
        int32_t Width() const override { return image.width(); }
        int32_t Height() const override { return image.height(); }
        int32_t RowBytes() const override { return static_cast<int32_t>(image.bytesPerLine()); }
        const uint8_t* Data() const override { return image.constBits(); }
        QImage image;
    };
};

// `frames` distinct frames of 100 to 150 pixels a side (about three
// quarters of a 2048 x 2048 sheet for 200 of them), on a fixed square sheet
// of `side` pixels packed by max-rects, written as PNG of `depth` (32 or 8).
struct PreviewSetup {
    PreviewSetup(int frames, int side, int depth)
    {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> length(100, 150);
        packer.SetStackDuplicateFrames(false);
        packer.SetPackingAlgorithm(TexturePacker::kMaxRects);
        packer.SetAutosize(false);
        packer.SetSheetWidth(static_cast<unsigned long>(side));
        packer.SetSheetHeight(static_cast<unsigned long>(side));
        png->depthFormat = depth == 8 ? PNGExport::kDepth8 : PNGExport::kDepth32;
        packer.SetImageExporter(png);
        for (int i = 0; i < frames; ++i)
            packer.AddSpriteData(Sprite("f" + std::to_string(i), length(random), length(random),
                                        {0xC0000000u | (static_cast<uint32_t>(i) * 2654435761u & 0xFFFFFF)}));
        packer.GetDrawbotSpriteSheet(&supplier);
    }
    // One change of a setting that needs a new packing (the shape padding
    // between 0 and 1).
    void Change()
    {
        padding = 1 - padding;
        packer.SetShapePadding(padding);
    }
    TexturePacker packer{nullptr};
    std::shared_ptr<PNGExport> png = std::make_shared<PNGExport>();
    DecodingSupplier supplier;
    unsigned long padding = 0;
};

// range(0): depth. One change, then the picture the preview shows.
void BM_PreviewAfterOneChange(benchmark::State& state)
{
    PreviewSetup setup(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                       static_cast<int>(state.range(0)));
    for (auto _ : state) {
        setup.Change();
        benchmark::DoNotOptimize(setup.packer.GetDrawbotSpriteSheet(&setup.supplier));
    }
    state.SetComplexityN(state.range(2) * state.range(2));
}
BENCHMARK(BM_PreviewAfterOneChange)
    ->Args({32, 200, 2048})->Args({8, 200, 2048})->Args({32, 50, 1024})->Args({32, 800, 4096})
    ->Args({8, 50, 1024})->Args({8, 800, 4096})->Unit(benchmark::kMillisecond)->Iterations(3);

// The steps one by one. range(0): depth; range(1): 0 pack, 1 draw (the
// 32-bit drawing; for depth 8 the drawing with its quantisation), 2
// quantise a copy of the 32-bit sheet, 3 encode in memory, 4 decode.
void BM_PreviewStep(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    PreviewSetup setup(200, 2048, depth);
    const int step = static_cast<int>(state.range(1));
    PreviewSetup straight(200, 2048, 32);
    CBitBuffer* drawn = straight.packer.GetPackedSpriteSheet();
    std::vector<uint8_t> bytes = setup.packer.GetEncodedSpriteSheet();
    for (auto _ : state) {
        switch (step) {
        case 0:
            setup.Change();
            benchmark::DoNotOptimize(setup.packer.TotalNumberOfFrames());
            break;
        case 1:
            setup.packer.DirtyThePacking(TexturePacker::kDirtyImage);
            benchmark::DoNotOptimize(setup.packer.GetPackedSpriteSheet());
            break;
        case 2: {
            state.PauseTiming();
            CBitBuffer copy;
            copy.CreateBits(drawn->width(), drawn->height());
            for (int32_t y = 0; y < drawn->height(); ++y)
                std::copy(drawn->Row(y), drawn->Row(y) + drawn->width(), copy.Row(y));
            copy.SetHasAlpha(true);
            SRGB key;
            key.all = 0;
            state.ResumeTiming();
            benchmark::DoNotOptimize(
                BitBufferColorConversion::ConvertBitBuffer(copy, 8, key, BitBufferColorConversion::kDitherFloydSteinberg));
            break;
        }
        case 3:
            benchmark::DoNotOptimize(setup.png->EncodeBitBuffer(setup.packer.GetPackedSpriteSheet(), bytes));
            break;
        default:
            benchmark::DoNotOptimize(setup.supplier.DecodeImage(bytes.data(), bytes.size()));
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PreviewStep)
    ->ArgsProduct({{32, 8}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
