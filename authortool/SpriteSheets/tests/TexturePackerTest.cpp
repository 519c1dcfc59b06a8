/*
 * Runs the sprite sheet packer from its sources to the finished image and data file. Sources and
 * settings go in first. Asking for the frame count or the sheet then brings the packing up to
 * date, after which the sheet size, the error state and the frame places can be read. Dirty flags
 * record which stages a change has put out of date, and a layout format can narrow what the
 * settings allow. The formats come from a shared plugin manager, so tests that install a loader
 * take it out again at the end.
 */
#include "SpriteSheets/src/TexturePacker.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "AppFramework/SketchDoc.h"
#include "ImageExport/PNGExport.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "SpriteSheets/tests/FakeSprites.h"
#include "playerengine/BitBuffer.h"

namespace spritesheettest {
namespace {

namespace fs = std::filesystem;

struct Size {
    unsigned long width, height;
};

// The sheet has to be requested before its size is read, because with automatic size the width and
// height are chosen during packing.
Size SheetOf(TexturePacker& packer)
{
    packer.GetPackedSpriteSheet();
    return Size{packer.GetSheetWidth(), packer.GetSheetHeight()};
}

// The automatic size: the first candidate (32 x 32, 32 x 64, 64 x 64, ...,
// never wider than high) whose inner area holds the frames and on which
// they fit.
TEST(TexturePacker, TheAutomaticSizeTriesTheCandidatesInOrder)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> frames;
        unsigned long border;
        TexturePacker::packingAlgorithm algorithm;
        Size expected;
        int error;
    };
    // Four 30 x 25 frames cover 3000 pixels, more than the 2048 of 32 x 64, so 64 x 64 is the
    // first candidate tried. The 20 x 100 frame covers 2000 and passes that area test, but is too
    // high until 32 x 128. With border 20, a side of 64 leaves 64 - 40 = 24, exactly the frame. If
    // nothing fits, the size ends at the largest candidate, 8192 x 8192.
    const Case cases[] = {
        {"no sources", {}, 0, TexturePacker::kBasic, {32, 32}, TexturePacker::kErrorNone},
        {"no sources, border 16", {}, 16, TexturePacker::kBasic, {32, 32}, TexturePacker::kErrorNone},
        {"3000 pixels start at 64 x 64", {{30, 25}, {30, 25}, {30, 25}, {30, 25}}, 0, TexturePacker::kBasic, {64, 64},
         TexturePacker::kErrorNone},
        {"3000 pixels by max-rects", {{30, 25}, {30, 25}, {30, 25}, {30, 25}}, 0, TexturePacker::kMaxRects, {64, 64},
         TexturePacker::kErrorNone},
        {"a tall frame takes a tall sheet", {{20, 100}}, 0, TexturePacker::kBasic, {32, 128}, TexturePacker::kErrorNone},
        {"border 20 skips every side below 40", {{24, 24}}, 20, TexturePacker::kBasic, {64, 64},
         TexturePacker::kErrorNone},
        {"border 20 by max-rects", {{24, 24}}, 20, TexturePacker::kMaxRects, {64, 64}, TexturePacker::kErrorNone},
        {"never fits", {{9000, 10}}, 0, TexturePacker::kBasic, {8192, 8192}, TexturePacker::kErrorDoesNotFit},
        {"never fits by max-rects", {{9000, 10}}, 0, TexturePacker::kMaxRects, {8192, 8192},
         TexturePacker::kErrorDoesNotFit},
        {"a border wider than half the largest sheet", {{10, 10}}, 5000, TexturePacker::kBasic, {8192, 8192},
         TexturePacker::kErrorDoesNotFit},
        {"the same by max-rects", {{10, 10}}, 5000, TexturePacker::kMaxRects, {8192, 8192},
         TexturePacker::kErrorDoesNotFit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturePacker packer(nullptr);
        packer.SetPackingAlgorithm(c.algorithm);
        packer.SetBorderPadding(c.border);
        int i = 0;
        for (const auto& [w, h] : c.frames) {
            // Each source gets its own colour. Equal pictures would be stacked onto one place, and
            // the sheet would need less room than the case assumes.
            packer.AddSpriteData(Sprite("s" + std::to_string(i), w, h, {0xFF000000u | static_cast<uint32_t>(0x10 * (i + 1))}));
            ++i;
        }
        const Size size = SheetOf(packer);
        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.height, c.expected.height);
        EXPECT_EQ(packer.ErrorState(), c.error);
        EXPECT_EQ(packer.TotalNumberOfFrames(), static_cast<long>(c.frames.size()));
        // After a failure frames may be left unplaced, so their locations are checked only on
        // success.
        if (c.error == TexturePacker::kErrorNone)
            for (const PackedFrame* packed : packer.PackedFrames()) {
                EXPECT_TRUE(packed->IsPlaced());
                int x = 0, y = 0, w = 0, h = 0;
                packed->GetPackedLocation(x, y, w, h);
                EXPECT_GE(x, static_cast<int>(c.border));
                EXPECT_GE(y, static_cast<int>(c.border));
                EXPECT_LE(x + w, static_cast<int>(size.width - c.border));
                EXPECT_LE(y + h, static_cast<int>(size.height - c.border));
            }
    }
}

TEST(TexturePacker, RowsStopAtOnceAtAFrameWiderThanTheSheet)
{
    TexturePacker packer(nullptr);
    // The automatic size has to be off before the width and height are set, because a size set
    // while it is on is ignored.
    packer.SetAutosize(false);
    packer.SetSheetWidth(100);
    packer.SetSheetHeight(100);
    packer.SetBorderPadding(5);
    // Sorted by name: "a" fits, "b" is wider than 100 - 2 x 5, "c" would fit.
    packer.AddSpriteData(Sprite("b", 91, 10, {0xFF00FF00u}));
    packer.AddSpriteData(Sprite("c", 10, 10, {0xFF0000FFu}));
    packer.AddSpriteData(Sprite("a", 50, 10, {0xFFFF0000u}));
    // Asking for the count also packs, so the error state and the places read below are current.
    ASSERT_EQ(packer.TotalNumberOfFrames(), 3);
    EXPECT_EQ(packer.ErrorState(), TexturePacker::kErrorDoesNotFit);
    std::map<std::string, bool> placed;
    for (const SpriteSheetFrame& f : packer.Frames())
        placed[f.GetSpriteName().ToUtf8()] = f.Packed()->IsPlaced();
    EXPECT_TRUE(placed["a"]);
    EXPECT_FALSE(placed["b"]);
    EXPECT_FALSE(placed["c"]) << "nothing after the frame that is too wide";
    // A set size: rows of the sheet's width, shape padding between frames.
    packer.SetSheetWidth(110);
    packer.SetShapePadding(3);
    packer.GetPackedSpriteSheet();
    EXPECT_EQ(packer.ErrorState(), TexturePacker::kErrorNone);
    std::map<std::string, std::array<int, 2>> at;
    for (const SpriteSheetFrame& f : packer.Frames()) {
        int x = 0, y = 0, w = 0, h = 0;
        f.GetPackedLocation(x, y, w, h);
        at[f.GetSpriteName().ToUtf8()] = {x, y};
    }
    EXPECT_EQ(at["a"], (std::array<int, 2>{5, 5}));
    EXPECT_EQ(at["b"], (std::array<int, 2>{5, 18})) << "a new row below a, padded";
    EXPECT_EQ(at["c"], (std::array<int, 2>{5, 31}));
}

// Sources of one name take the sheet in the order they were added, whichever
// lies lower in memory.
TEST(TexturePacker, SourcesOfOneNameKeepTheOrderTheyWereAddedIn)
{
    for (const bool firstLower : {true, false}) {
        SCOPED_TRACE(firstLower ? "the first added lies lower" : "the first added lies higher");
        // 20 and 10 pixels wide.
        std::shared_ptr<FakeSprite> first = Sprite("same", 20, 10, {0xFFFF0000u});
        std::shared_ptr<FakeSprite> second = Sprite("same", 10, 10, {0xFF0000FFu});
        // Addresses cannot be chosen, so the two pointers are swapped when needed. The loop thus
        // covers both memory orders, and a packer that sorted equal names by address would fail
        // one of them.
        if ((first.get() < second.get()) != firstLower)
            std::swap(first, second);
        // After a swap the first source may be the 10 pixel one, so its width is read back from
        // its bounds, 20 twips to a pixel.
        const int firstWidth = first->frames[0].bounds.xmax / 20;
        TexturePacker packer(nullptr);
        packer.AddSpriteData(first);
        packer.AddSpriteData(second);
        packer.GetPackedSpriteSheet();
        ASSERT_EQ(packer.ErrorState(), TexturePacker::kErrorNone);
        ASSERT_EQ(packer.Frames().size(), 2u);
        std::vector<std::array<int, 2>> placed;  // x and width
        for (const SpriteSheetFrame& frame : packer.Frames()) {
            int x = 0, y = 0, w = 0, h = 0;
            frame.GetPackedLocation(x, y, w, h);
            placed.push_back({x, w});
        }
        // With no padding set, the second source begins exactly where the first one ends.
        EXPECT_EQ(placed[0], (std::array<int, 2>{0, firstWidth}));
        EXPECT_EQ(placed[1][0], firstWidth) << "the second beside the first";
    }
}

// Identical frames of one source (and of another source) share one place;
// without stacking every frame has its own.
TEST(TexturePacker, FramesThatLookTheSameAreStacked)
{
    for (const bool stack : {true, false}) {
        SCOPED_TRACE(stack ? "stacked" : "not stacked");
        TexturePacker packer(nullptr);
        packer.SetStackDuplicateFrames(stack);
        packer.AddSpriteData(Sprite("ten", 20, 10, std::vector<uint32_t>(10, 0xFF336699u)));
        // The first frame repeats the colour and size of the ten above and the second does not.
        // That makes 12 frames on two places, one used 11 times and one used once.
        packer.AddSpriteData(Sprite("other", 20, 10, {0xFF336699u, 0xFF996633u}));
        ASSERT_EQ(packer.TotalNumberOfFrames(), 12);
        std::vector<int64_t> counts;
        for (const PackedFrame* packed : packer.PackedFrames())
            counts.push_back(packed->UseCount());
        // The order of the places does not matter here, so the counts are sorted before they are
        // compared.
        std::sort(counts.begin(), counts.end());
        if (stack) {
            EXPECT_EQ(counts, (std::vector<int64_t>{1, 11}));
        } else {
            EXPECT_EQ(counts, std::vector<int64_t>(12, 1));
        }
        std::vector<TexturePacker::stackedFrame> stacked;
        // Only the place used by several frames is reported. The one used once is left out, so the
        // result is 1 although two places exist.
        EXPECT_EQ(packer.CollectStackedFrameInfo(&stacked), stack ? 1 : 0);
        if (stack)
            EXPECT_EQ(stacked.at(0).count, 11);
    }
}

// The setters mark only what they change, and every marking tells the
// callbacks.
TEST(TexturePacker, ChangesMarkWhatIsOutOfDate)
{
    TexturePacker packer(nullptr);
    int calls = 0;
    auto callback = std::make_shared<std::function<void()>>([&] { ++calls; });
    packer.AddChangedCallback(callback);
    packer.AddSpriteData(Sprite("s", 10, 10, {0xFF000000u}));
    // Packing clears the flags, so each case below starts from 0 and shows the bits of its own
    // change.
    packer.GetPackedSpriteSheet();
    ASSERT_EQ(packer.GetDirtyFlags(), 0);
    struct Case {
        const char* name;
        std::function<void()> change;
        uint8_t bits;
    };
    // A new exporter puts only the image out of date, 4. Changes that can move frames add 2, and
    // trimming and stacking, which affect the packed entries themselves, add 1. The order matters:
    // a width is ignored while the automatic size is on, so switching that off comes before
    // setting the width.
    const Case cases[] = {
        {"exporter", [&] { packer.SetImageExporter(std::make_shared<KeepingExporter>()); }, 4},
        {"algorithm", [&] { packer.SetPackingAlgorithm(TexturePacker::kMaxRects); }, 6},
        {"rotation", [&] { packer.SetAllowRotate(true); }, 6},
        {"shape padding", [&] { packer.SetShapePadding(2); }, 6},
        {"border padding", [&] { packer.SetBorderPadding(2); }, 6},
        {"automatic size off", [&] { packer.SetAutosize(false); }, 6},
        {"width", [&] { packer.SetSheetWidth(200); }, 6},
        {"trimming", [&] { packer.SetAllowTrimming(false); }, 7},
        {"stacking", [&] { packer.SetStackDuplicateFrames(false); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = calls;
        c.change();
        EXPECT_EQ(packer.GetDirtyFlags(), c.bits);
        EXPECT_EQ(calls, before + 1);
        packer.GetPackedSpriteSheet();
        EXPECT_EQ(packer.GetDirtyFlags(), 0);
        // The same value again changes nothing.
        c.change();
        // The exporter case makes a new object on each call, so its second call is a real change
        // and marks the image again. The other cases pass an equal value and leave the flags at 0.
        EXPECT_EQ(packer.GetDirtyFlags(), c.name == std::string("exporter") ? 4 : 0);
        packer.GetPackedSpriteSheet();
    }
    // The size set while automatic is ignored; switched off, the last size
    // chosen stays.
    TexturePacker automatic(nullptr);
    // The frame covers 2500 pixels, more than 32 x 64 holds, so the automatic size becomes 64 x
    // 64.
    automatic.AddSpriteData(Sprite("s", 50, 50, {0xFF000000u}));
    automatic.SetSheetWidth(500);
    EXPECT_EQ(SheetOf(automatic).width, 64u);
    automatic.SetAutosize(false);
    EXPECT_EQ(SheetOf(automatic).width, 64u);
}

TEST(TexturePacker, AFormatDecidesWhatThePackerMayDo)
{
    ListingFormat all(u"all", {u"canShapePad", u"canBorderPad", u"canRotate", u"canTrim", u"canStackDuplicateFrames"});
    ListingFormat none(u"none", {});
    // The manager is given pointers to two local objects, which have to live until the loader is
    // removed at the end. They are pushed in the order none, all, so that the ascending order
    // checked below cannot come from the order of loading.
    SpriteSheet::DataLayoutPluginManager::SetLoader([&](std::vector<SpriteSheet::IExport*>& formats) {
        formats.push_back(&none);
        formats.push_back(&all);
    });
    TexturePacker packer(nullptr);
    EXPECT_TRUE(packer.CanRotate()) << "no format, basic";
    packer.SetLayoutFormat(CString(u"all"));
    EXPECT_EQ(packer.GetLayoutFormat(), CString(u"all"));
    EXPECT_FALSE(packer.CanRotate()) << "a format under basic";
    packer.SetPackingAlgorithm(TexturePacker::kMaxRects);
    EXPECT_TRUE(packer.CanRotate());
    packer.SetAllowRotate(true);
    packer.SetShapePadding(3);
    packer.SetBorderPadding(4);
    // Clears the flags, so the 7 checked below comes from the change of format alone.
    packer.GetPackedSpriteSheet();
    // Switching to a format without capabilities resets the settings already made: the padding of
    // 3 and 4 goes to 0, and rotation, trimming and stacking go off.
    packer.SetLayoutFormat(CString(u"none"));
    EXPECT_EQ(packer.GetShapePadding(), 0u);
    EXPECT_EQ(packer.GetBorderPadding(), 0u);
    EXPECT_FALSE(packer.GetAllowRotate());
    EXPECT_FALSE(packer.GetAllowTrimming());
    EXPECT_FALSE(packer.GetStackDuplicateFrames());
    EXPECT_EQ(packer.GetDirtyFlags(), 7);
    packer.SetShapePadding(5);
    EXPECT_EQ(packer.GetShapePadding(), 0u) << "refused by the format";
    // With no format found, GetLayoutFormatName leaves its argument untouched, so a caller keeps
    // whatever the string held before.
    CString name(u"kept");
    packer.SetLayoutFormat(CString(u"unknown"));
    EXPECT_EQ(packer.GetLayoutFormat(), CString());
    packer.GetLayoutFormatName(name);
    EXPECT_EQ(name, CString(u"kept"));
    std::vector<SpriteSheet::IExport*> plugins;
    packer.GetPluginVector(plugins);
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[0], &all) << "in ascending id order";
    // The loader refers to the local formats by reference, so it must not stay installed after
    // this test returns.
    SpriteSheet::DataLayoutPluginManager::SetLoader(nullptr);
}

// Random frames of many kinds of sizes: the packing with four workers
// places every frame where the heuristics run one after another on this
// thread place it, and the one chosen is the first of the smallest used
// area.
TEST(TexturePacker, MaxRectsOnWorkersPlacesAsTheHeuristicsOneAfterAnother)
{
    // The sizes are taken from the generator with a remainder and not through a distribution. The
    // output of mt19937 is fixed by the standard, so the same frames come up on every platform.
    std::mt19937 random(20270103);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const int count = 5 + static_cast<int>(random() % 60);
        // Kind 0 mixes sizes from 8 to 127, kind 1 uses equal 32 x 32 squares, where many places
        // score the same, and kind 2 uses flat strips 4 to 9 high. Ties are where a different
        // order of work would show.
        const int kind = round % 3;
        std::vector<std::shared_ptr<FakeSprite>> sprites;
        for (int i = 0; i < count; ++i) {
            int w = 8 + static_cast<int>(random() % 120), h = 8 + static_cast<int>(random() % 120);
            if (kind == 1)
                w = h = 32;
            if (kind == 2)
                h = 4 + static_cast<int>(random() % 6);
            sprites.push_back(Sprite("s" + std::to_string(i), w, h, {0xFF000000u | static_cast<uint32_t>(i)}));
        }
        const bool rotate = round % 2 == 0;
        // Both packers get the same settings and sources and differ only in the number of workers;
        // 0 keeps the work on this thread.
        const auto placements = [&](int workers, TexturePacker& packer) {
            packer.SetPackingWorkers(workers);
            packer.SetPackingAlgorithm(TexturePacker::kMaxRects);
            packer.SetAllowRotate(rotate);
            packer.SetShapePadding(round % 3);
            packer.SetStackDuplicateFrames(false);
            for (const auto& s : sprites)
                packer.AddSpriteData(s);
            // Called for its effect: it packs, so that the places read next are filled in.
            packer.TotalNumberOfFrames();
            std::vector<std::array<int, 5>> out;
            for (const PackedFrame* p : packer.PackedFrames()) {
                int x = 0, y = 0, w = 0, h = 0;
                p->GetPackedLocation(x, y, w, h);
                out.push_back({x, y, w, h, p->IsPlaced()});
            }
            return out;
        };
        TexturePacker threaded(nullptr), reference(nullptr);
        const auto a = placements(4, threaded);
        const auto b = placements(0, reference);
        // The whole list is compared, including the placed flag, so a frame that only one of the
        // two packers could place would also show.
        EXPECT_EQ(a, b);
        EXPECT_EQ(threaded.GetSheetWidth(), reference.GetSheetWidth());
        EXPECT_EQ(threaded.GetSheetHeight(), reference.GetSheetHeight());
        // The choice: each heuristic alone at the chosen size.
        int64_t bestArea = -1;
        // Holds the places of the leading heuristic, separate from those the packer stored in its
        // frames.
        std::list<TexturePacker::TestRectPacking> best;
        for (int heuristic = 0; heuristic < 5; ++heuristic) {
            std::list<TexturePacker::TestRectPacking> results;
            int w = 0, h = 0;
            bool failed = false;
            reference.PackMaxRectWithHeuristic(heuristic, results, w, h, failed);
            // The strict comparison keeps the earlier heuristic when two use the same area. An
            // area below 0 means that none has succeeded yet, and the product is taken in 64 bits
            // so that it cannot overflow an int.
            if (!failed && (bestArea < 0 || int64_t{w} * h < bestArea)) {
                bestArea = int64_t{w} * h;
                best = results;
            }
        }
        ASSERT_GE(bestArea, 0);
        // The entries point to the packed frames of the reference packer, so each location it
        // settled on is compared with the one from the best single run.
        for (const auto& place : best) {
            int x = 0, y = 0, w = 0, h = 0;
            place.frame->GetPackedLocation(x, y, w, h);
            EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{place.x, place.y, place.width, place.height}));
        }
    }
}

// A turned frame: max-rects with rotation on a sheet only the turned frame
// fits; the data file marks it, the preview geometry maps the picture's
// corners onto the turned place, and the sheet shows it turned.
TEST(TexturePacker, ATurnedFrameIsDrawnTurnedAndReportedSo)
{
    // The format has to list canRotate, and the packer has to use max-rects, before turning is
    // allowed. The algorithm and the format are therefore set ahead of SetAllowRotate.
    ListingFormat listing(u"listing", {u"canRotate", u"canTrim", u"canShapePad", u"canBorderPad"});
    SpriteSheet::DataLayoutPluginManager::SetLoader(
        [&](std::vector<SpriteSheet::IExport*>& formats) { formats.push_back(&listing); });
    TexturePacker packer(nullptr);
    packer.SetPackingAlgorithm(TexturePacker::kMaxRects);
    packer.SetLayoutFormat(CString(u"listing"));
    packer.SetAllowRotate(true);
    packer.SetAutosize(false);
    // The frame is 100 x 40 pixels, so a sheet 40 wide and 100 high takes it only when turned, and
    // then without a pixel to spare.
    packer.SetSheetWidth(40);
    packer.SetSheetHeight(100);
    // 100 x 40, its left quarter red, the rest blue (two frames of one
    // picture are not needed: one frame, two rectangles of the source).
    auto sprite = std::make_shared<FakeSprite>("wide", std::vector<FakeFrame>{{SRECT{0, 2000, 0, 800}, 0xFF0000FFu}});
    packer.AddSpriteData(sprite);
    CBitBuffer* sheet = packer.GetPackedSpriteSheet();
    ASSERT_EQ(packer.ErrorState(), TexturePacker::kErrorNone);
    ASSERT_TRUE(sheet->BitsValid());
    const SpriteSheetFrame& frame = packer.Frames().front();
    int x = 0, y = 0, w = 0, h = 0;
    frame.GetPackedLocation(x, y, w, h);
    EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{0, 0, 40, 100}));
    EXPECT_TRUE(frame.Packed()->IsRotated(true));
    // Drawn over the whole turned place.
    EXPECT_EQ(sheet->Pixel(20, 50), 0xFF0000FFu);
    EXPECT_EQ(sheet->Pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(sheet->Pixel(38, 98), 0xFF0000FFu);
    std::vector<TexturePacker::visualFrame> info;
    int fw = 0, fh = 0;
    // The size reported is that of the upright picture, 100 x 40, although its place on the sheet
    // is 40 x 100.
    packer.CollectVisualFrameInfo(nullptr, fw, fh, info);
    EXPECT_EQ(fw, 100);
    EXPECT_EQ(fh, 40);
    // The three points are in the coordinates of the picture. With its bottom-left corner (0, 40)
    // at the top-left of the place, the picture is turned a quarter clockwise. Its top-left (0, 0)
    // then lies at the top-right of the place and its bottom-right (100, 40) at the bottom-left.
    ASSERT_EQ(info.size(), 1u);
    // Top-left of the place shows the picture's bottom-left corner.
    EXPECT_EQ((std::array<float, 6>{info[0].x0, info[0].y0, info[0].x1, info[0].y1, info[0].x2, info[0].y2}),
              (std::array<float, 6>{0, 40, 0, 0, 100, 40}));
    CString text;
    // The process id in the name keeps test runs going on at the same time from sharing files.
    const fs::path base = fs::temp_directory_path() / ("kesto-sheet-turned-" + std::to_string(::getpid()));
    ASSERT_TRUE(packer.ExportSpriteSheet(CString::FromUtf8(base.string()), &text, false));
    // The line holds name, frame number, x, y, width and height, with the size as placed on the
    // sheet, and then the mark for a turned frame.
    EXPECT_NE(text.Find(u"wide 0 0 0 40 100 rotated"), -1) << text.ToUtf8();
    EXPECT_FALSE(fs::exists(base.string() + ".txt"));
    SpriteSheet::DataLayoutPluginManager::SetLoader(nullptr);
}

// A frame that was never placed is not reported as turned.
TEST(TexturePacker, AFrameNeverPlacedIsNotTurned)
{
    auto sprite = Sprite("s", 30, 10, {0xFF000000u});
    PackedFrame packed(sprite, SRECT{0, 600, 0, 200}, 0, false);
    EXPECT_FALSE(packed.IsRotated(false));
    // The frame is 30 x 10, and a place of 10 x 30 has the sides exchanged, which is reported as
    // turned. Setting an upright place afterwards takes that back.
    packed.SetPackedLocation(0, 0, 10, 30);
    EXPECT_TRUE(packed.IsRotated(false));
    packed.SetPackedLocation(0, 0, 30, 10);
    EXPECT_FALSE(packed.IsRotated(false));
}

// Past 2048 pixels a side the sheet is drawn tile by tile: frames in each
// tile and across the tiles' edge come out whole; the background with
// alpha 128 and red 255 is drawn premultiplied (red 128).
TEST(TexturePacker, ALargeSheetIsDrawnInTilesOverThePremultipliedBackground)
{
    TexturePacker packer(nullptr);
    auto exporter = std::make_shared<KeepingExporter>();
    // Premultiplied, red becomes 255 x 128 / 255 = 128, so the pixels read back are 0x80800000.
    exporter->background = 0x80FF0000u;
    packer.SetImageExporter(exporter);
    packer.SetAutosize(false);
    packer.SetSheetWidth(4096);
    packer.SetSheetHeight(2048);
    packer.SetStackDuplicateFrames(false);
    // Rows by name: a (2000 wide) at 0, b (100 wide) across x 2048, c in
    // the second tile.
    packer.AddSpriteData(Sprite("a", 2000, 100, {0xFF00FF00u}));
    // In one row "a" covers x 0 to 1999, "b" 2000 to 2099 and "c" 2100 to 2599. The edge between
    // the tiles at 2048 therefore runs through "b", which has to be drawn in both.
    packer.AddSpriteData(Sprite("b", 100, 100, {0xFF0000FFu}));
    packer.AddSpriteData(Sprite("c", 500, 100, {0xFFFFFF00u}));
    CBitBuffer* sheet = packer.GetPackedSpriteSheet();
    ASSERT_TRUE(sheet->BitsValid());
    ASSERT_EQ(sheet->width(), 4096);
    EXPECT_EQ(sheet->Pixel(10, 50), 0xFF00FF00u);
    EXPECT_EQ(sheet->Pixel(2001, 50), 0xFF0000FFu) << "b before the tiles' edge";
    EXPECT_EQ(sheet->Pixel(2047, 50), 0xFF0000FFu);
    EXPECT_EQ(sheet->Pixel(2048, 50), 0xFF0000FFu) << "b after the tiles' edge";
    EXPECT_EQ(sheet->Pixel(2098, 50), 0xFF0000FFu);
    EXPECT_EQ(sheet->Pixel(2101, 50), 0xFFFFFF00u);
    EXPECT_EQ(sheet->Pixel(2599, 99), 0xFFFFFF00u);
    EXPECT_EQ(sheet->Pixel(2600, 50), 0x80800000u) << "the background, premultiplied";
    EXPECT_EQ(sheet->Pixel(10, 1000), 0x80800000u);
    EXPECT_EQ(sheet->Pixel(4000, 2000), 0x80800000u) << "a part of a tile no frame touches";
    // The same at 2048 x 2048, drawn at once.
    TexturePacker small(nullptr);
    small.SetImageExporter(exporter);
    // The automatic size gives this 10 x 10 frame a 32 x 32 sheet, so (20, 20) lies on the
    // background and (5, 5) inside the frame.
    small.AddSpriteData(Sprite("a", 10, 10, {0xFF00FF00u}));
    CBitBuffer* one = small.GetPackedSpriteSheet();
    EXPECT_EQ(one->Pixel(20, 20), 0x80800000u);
    EXPECT_EQ(one->Pixel(5, 5), 0xFF00FF00u);
}

// Export: the image first; a failed image fails the export and writes no
// data file; without keeping the data file only the text remains; the data
// file lists the frames by name, code unit by code unit.
TEST(TexturePacker, ExportWritesTheImageThenTheDataFile)
{
    ListingFormat listing(u"listing", {u"canTrim", u"canStackDuplicateFrames"});
    SpriteSheet::DataLayoutPluginManager::SetLoader(
        [&](std::vector<SpriteSheet::IExport*>& formats) { formats.push_back(&listing); });
    const fs::path folder = fs::temp_directory_path() / ("kesto-sheet-export-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    TexturePacker packer(nullptr);
    auto exporter = std::make_shared<KeepingExporter>();
    packer.SetImageExporter(exporter);
    packer.SetLayoutFormat(CString(u"listing"));
    // The colours all differ, so no frames are stacked.
    packer.AddSpriteData(Sprite("b", 10, 10, {0xFF000001u}));
    packer.AddSpriteData(Sprite("a", 10, 10, {0xFF000002u, 0xFF000003u}));
    packer.AddSpriteData(Sprite("B", 10, 10, {0xFF000004u}));
    CString text;
    const CString base = CString::FromUtf8((folder / "sheet").string());
    // The recorder is set up before the first export, so that the event it publishes is counted.
    kestotest::UsageEventRecorder events;
    ASSERT_TRUE(packer.ExportSpriteSheet(base, &text, true));
    const auto published = [&] {
        const std::vector<std::string> names = events.Names();
        return std::count(names.begin(), names.end(), "Publish Sprite Sheet");
    };
    EXPECT_EQ(published(), 1);
    ASSERT_FALSE(exporter->paths.empty());
    EXPECT_EQ(exporter->paths.front(), base + CString(u".img"));
    std::istringstream lines(text.ToUtf8());
    std::vector<std::string> names;
    // Cuts each line at its second space, which leaves the name and the frame number. The image
    // line has one space and "end" has none. For "end" the first search gives npos, adding 1 wraps
    // to 0, and the second search finds nothing, so the whole line is kept.
    for (std::string line; std::getline(lines, line);)
        names.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    // Upper case "B" has a lower code than "a" and comes first, whereas an order that ignored case
    // would put it after the frames of "a".
    EXPECT_EQ(names, (std::vector<std::string>{"image sheet.img", "B 0", "a 0", "a 1", "b 0", "end"}));
    EXPECT_TRUE(fs::exists(folder / "sheet.txt"));
    EXPECT_EQ(packer.GetImageFileName(), CString()) << "only while the data file is written";
    EXPECT_EQ(listing.cleanups, 1);

    // The same exporter object is still set in the packer, so the flag takes effect at the next
    // export.
    exporter->fail = true;
    EXPECT_FALSE(packer.ExportSpriteSheet(CString::FromUtf8((folder / "failed").string()), &text, true));
    EXPECT_FALSE(fs::exists(folder / "failed.txt")) << "no data file names an image that is not there";
    EXPECT_EQ(published(), 1) << "a failed export is not logged";
    fs::remove_all(folder);
    SpriteSheet::DataLayoutPluginManager::SetLoader(nullptr);
}

// An 8-bit PNG sheet is a palette image to an independent reader.
TEST(TexturePacker, AnEightBitPngSheetIsAPaletteImage)
{
    // The check runs before the folder is created, so a skipped test leaves nothing behind.
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with PIL is not installed";
    const fs::path folder = fs::temp_directory_path() / ("kesto-sheet-png-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    TexturePacker packer(nullptr);
    auto png = std::make_shared<PNGExport>();
    png->depthFormat = PNGExport::kDepth8;
    packer.SetImageExporter(png);
    packer.AddSpriteData(Sprite("a", 30, 20, {0xFFFF0000u, 0xFF00FF00u}));
    packer.AddSpriteData(Sprite("b", 20, 30, {0xFF0000FFu}));
    ASSERT_TRUE(packer.ExportSpriteSheet(CString::FromUtf8((folder / "sheet").string()), nullptr, true));
    // Prints the image mode, the two sides and the number of distinct pixel values. For a palette
    // image those values are palette indices. The paths are put in single quotes for the shell.
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                "print(im.mode, im.size[0], im.size[1], len(set(im.getdata())))\" '" +
                                (folder / "sheet.png").string() + "' > '" + (folder / "out").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(folder / "out");
    std::string mode;
    // The values start at 0, so output that cannot be read fails the checks below.
    int w = 0, h = 0, colours = 0;
    in >> mode >> w >> h >> colours;
    // "P" is the name PIL uses for an image whose pixels are palette indices.
    EXPECT_EQ(mode, "P");
    EXPECT_EQ(w, static_cast<int>(packer.GetSheetWidth()));
    EXPECT_EQ(h, static_cast<int>(packer.GetSheetHeight()));
    EXPECT_GE(colours, 4) << "three frames and the background";
    // The size estimate is the size of the sheet as the format encodes it.
    EXPECT_EQ(packer.GetExportedImageSize(), fs::file_size(folder / "sheet.png"));
    fs::remove_all(folder);
}

// When the packer's document goes, the packer lets go of the document's
// pages first; a source of another document is then taken.
TEST(TexturePacker, ADocumentThatGoesTakesItsSourcesAlong)
{
    // Held by pointer so that the document can be destroyed in the middle of the test while the
    // packer lives on.
    auto doc = std::make_unique<CSketchDoc>();
    auto* symbol = new CDocumentPage;
    symbol->Create(doc.get(), true);
    symbol->SetLabel(u"S");
    TexturePacker packer(nullptr);
    packer.AddSymbol(symbol, 0, -1);
    ASSERT_EQ(packer.SourceCount(), 1u);
    EXPECT_EQ(packer.TotalNumberOfFrames(), 1);
    // Declared after the packer and so destroyed before it. When the test ends the packer still
    // holds a page of this document and has to let go of it once more.
    CSketchDoc other;
    auto* elsewhere = new CDocumentPage;
    elsewhere->Create(&other, true);
    packer.AddSymbol(elsewhere, 0, -1);
    EXPECT_EQ(packer.SourceCount(), 1u) << "a source of another document is ignored";
    // The page goes with its document, so a source, frame or packed entry left in the packer would
    // refer to something that no longer exists.
    doc.reset();
    EXPECT_EQ(packer.SourceCount(), 0u);
    EXPECT_TRUE(packer.Frames().empty());
    EXPECT_TRUE(packer.PackedFrames().empty());
    // The same page was ignored a moment ago. It is accepted now because the packer, left without
    // sources, is no longer tied to the first document.
    packer.AddSymbol(elsewhere, 0, -1);
    EXPECT_EQ(packer.SourceCount(), 1u) << "the next source adopts its own document";
    EXPECT_EQ(packer.TotalNumberOfFrames(), 1);
}

// The sheet's bytes for the preview and the size estimate are encoded in
// memory, the same bytes an export writes, for each depth; a change of the
// exporter's settings that the packer hears of makes new ones.
TEST(TexturePacker, TheSheetIsEncodedInMemoryAsTheExportWritesIt)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kesto-sheet-encoded";
    // The folder name is the same on every run, so leftovers of an interrupted run are removed
    // first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (int depth : {PNGExport::kDepth32, PNGExport::kDepth8}) {
        TexturePacker packer(nullptr);
        auto png = std::make_shared<PNGExport>();
        png->depthFormat = depth;
        packer.SetImageExporter(png);
        packer.AddSpriteData(Sprite("a", 30, 20, {0xFFFF0000u, 0x8000FF00u}));
        // Taken as a copy, so it still holds the first encoding when the packer makes a new one
        // below.
        const std::vector<uint8_t> bytes = packer.GetEncodedSpriteSheet();
        // A PNG begins with a signature of 8 bytes whose second byte is 'P'. Stopping here on a
        // short result also protects the access to bytes[1].
        ASSERT_GT(bytes.size(), 8u) << depth;
        EXPECT_EQ(bytes[1], 'P');
        EXPECT_EQ(packer.GetExportedImageSize(), bytes.size());
        const CString base = CString::FromUtf8((folder / ("sheet" + std::to_string(depth))).string());
        ASSERT_TRUE(packer.ExportSpriteSheet(base, nullptr, false));
        std::ifstream in((folder / ("sheet" + std::to_string(depth) + ".png")).string(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, bytes) << depth;
        // The palette image holds a palette chunk, the other none.
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find("PLTE") != std::string::npos, depth == PNGExport::kDepth8);
        // Writing to the exporter does not by itself reach the packer. Setting the same exporter
        // again is what marks the image as out of date, so an unchanged pointer has to count as a
        // change there.
        png->interlaceType = 1;
        packer.SetImageExporter(png);
        EXPECT_NE(packer.GetEncodedSpriteSheet(), bytes) << depth;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace spritesheettest
