// A mask made of several shapes: the masked content shows wherever any of
// them is (overlapping shapes add up, they do not cancel), strokes mask
// nothing, and the live stage masks as the renderer does; a published
// movie's mask stays the first object drawn while it is defined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/MaskOverGreenTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/StartedPlayerTestSupport.h"
#include "SWFExport/PublishBeside.h"
#include "TestMovie/standin/FramePlayer.h"

namespace maskofmanyshapes {

using View = livestagetest::SizedView<>;
using livestagetest::InkedApart;

long Inked(CBitBuffer& bits)
{
    long inked = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t c = bits.Row(y)[x];
            inked += (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
        }
    return inked;
}

// A black stroke 3 pixels wide round `r` (twips), no fill, into a
// keyframe's drawing.
void AddStrokedRect(CPicFrame* frame, SRECT r)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 60;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xff000000u;
    const uint16_t index = ShapeFindLine(&frame->shape, &line);
    PATH path;
    PathMakeRect(&path, &r);
    ASSERT_EQ(0, ShapeAddPath(&frame->shape, &path, index, 0, 0));
    frame->Invalidate(CPicObj::kInvalidateSelf);
}

// Effects' example with two new layers: "Masked", a large green rectangle,
// and "Mask" over it. As a mask (both locked) only the two are shown; as
// the expected picture the mask layer is an ordinary layer shown alone, so
// that what its shapes cover is inked.
struct MaskScene {
    explicit MaskScene(bool masking)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        auto* player = startedplayertest::StartedPlayer(inView.example.doc);
        if (!player)
            return;
        view.DeselectAll();
        CPicPage* page = view.PageObj();
        key = maskovergreentest::AddMaskOverGreen(page, masking).key;
        if (!key)
            return;
        ready = true;
    }
    // A new clip of the document; its first keyframe into `clipKey`.
    CDocumentPage* NewClip(CPicFrame*& clipKey)
    {
        CString name;
        CDocumentPage* symbol = inView.view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
        CPicObj* top = symbol && symbol->GetContent() ? symbol->GetContent()->GetFirstChild() : nullptr;
        CPicLayer* first = top ? top->GetCPicLayerPtr() : nullptr;
        clipKey = first ? first->FindFrame(0) : nullptr;
        return clipKey ? symbol : nullptr;
    }
    // An instance of a new clip holding `r` (twips; null: nothing) into
    // `into` at (x, y); the clip's keyframe into `clipKey` when asked.
    bool PlaceClip(CPicFrame* into, const SRECT* r, SCOORD x, SCOORD y, CPicFrame** clipKey = nullptr)
    {
        CPicFrame* held = nullptr;
        CDocumentPage* clip = NewClip(held);
        if (!clip || !into)
            return false;
        if (r)
            picshapetest::AddFilledRect(held, *r, 0xff2060c0u);
        auto* instance = new CPicSymbol(false);
        into->AddChild(instance, CPicObj::kLast);
        instance->Attach(clip);
        MATRIX at = picshapetest::Translation(x, y);
        instance->SetMatrix(&at);
        if (clipKey)
            *clipKey = held;
        return true;
    }
    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicFrame* key = nullptr;
    bool ready = false;
};

// Builds a mask's content into a scene; `expected` leaves out what masks
// nothing (strokes), so that the expected picture inks only what lets the
// masked rectangle through.
using Build = std::function<bool(MaskScene&, bool expected)>;

// A mask of two overlapping shapes (the keyframe's rectangle and a clip's
// rectangle over a quarter of it), of two clips apart, of a clip whose
// rectangle sits two clips deep beside its own, of strokes alone, and of
// strokes then a clip: at 100 and 200 %, the renderer and the stage let the
// masked rectangle through exactly where the mask's fills drawn plainly
// ink (within a pixel), and agree with each other.
TEST(MaskOfManyShapes, TheMaskedContentShowsWhereAnyOfTheMasksShapesIs)
{
    livestagetest::ViewsOnStage on;
    const SRECT box{0, 3000, 0, 2000};
    const struct {
        const char* what;
        bool masksNothing;
        Build build;
    } rows[] = {
        {"two overlapping shapes", false,
         [&](MaskScene& s, bool) {
             picshapetest::AddFilledRect(s.key, SRECT{2000, 5000, 1600, 3600}, 0xffc06020u);
             return s.PlaceClip(s.key, &box, 3500, 2600);
         }},
        {"two clips apart", false,
         [&](MaskScene& s, bool) {
             const SRECT tall{0, 2000, 0, 2400};
             return s.PlaceClip(s.key, &box, 1000, 800) && s.PlaceClip(s.key, &tall, 6000, 4000);
         }},
        {"a clip nested two deep", false,
         [&](MaskScene& s, bool) {
             CPicFrame *outer = nullptr, *middle = nullptr;
             const SRECT deep{0, 2600, 0, 1800};
             return s.PlaceClip(s.key, &box, 1500, 1200, &outer) && s.PlaceClip(outer, nullptr, 2000, 1000, &middle) &&
                    s.PlaceClip(middle, &deep, 400, 600);
         }},
        {"strokes alone", true,
         [&](MaskScene& s, bool expected) {
             if (!expected)
                 AddStrokedRect(s.key, SRECT{2000, 6000, 1600, 4400});
             return true;
         }},
        {"strokes, then a clip", false,
         [&](MaskScene& s, bool expected) {
             if (!expected)
                 AddStrokedRect(s.key, SRECT{2000, 6000, 1600, 4400});
             return s.PlaceClip(s.key, &box, 4000, 2400);
         }},
    };
    int compared = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MaskScene masked(true), plain(false);
        ASSERT_TRUE(masked.ready && plain.ready);
        ASSERT_TRUE(row.build(masked, false));
        ASSERT_TRUE(row.build(plain, true));
        if (row.masksNothing) {
            // The strokes are there: drawn plainly, they ink.
            MaskScene stroked(false);
            ASSERT_TRUE(stroked.ready && row.build(stroked, false));
            CBitBuffer staged, drawn;
            livestagetest::DrawBothWaysInto(stroked.inView.view, staged, drawn);
            EXPECT_GT(Inked(drawn), 200) << "the strokes drawn plainly";
        }
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            CBitBuffer staged, drawn, expectedStaged, expected;
            masked.inView.view.Zoom(zoom, nullptr);
            livestagetest::DrawBothWaysInto(masked.inView.view, staged, drawn);
            plain.inView.view.Zoom(zoom, nullptr);
            livestagetest::DrawBothWaysInto(plain.inView.view, expectedStaged, expected);
            const long union_ = Inked(expected);
            std::printf("%-24s %3d %%: expected %ld, drawn %ld, staged %ld; apart drawn %ld/%ld, staged %ld/%ld, "
                        "stage/renderer %ld/%ld\n",
                        row.what, zoom * 100 / 3277, union_, Inked(drawn), Inked(staged), InkedApart(expected, drawn),
                        InkedApart(drawn, expected), InkedApart(expected, staged), InkedApart(staged, expected),
                        InkedApart(staged, drawn), InkedApart(drawn, staged));
            if (row.masksNothing) {
                EXPECT_EQ(union_, 0) << "the expected picture holds no fill";
            } else {
                EXPECT_GT(union_, 4000) << "the mask's fills ink the expected picture";
            }
            EXPECT_EQ(InkedApart(expected, drawn), 0) << "the renderer lets the rectangle through every shape";
            EXPECT_EQ(InkedApart(drawn, expected), 0) << "and nowhere else";
            EXPECT_EQ(InkedApart(expected, staged), 0) << "the stage lets the rectangle through every shape";
            EXPECT_EQ(InkedApart(staged, expected), 0) << "and nowhere else";
            EXPECT_EQ(InkedApart(staged, drawn), 0) << "the renderer masks each pixel the stage masks";
            EXPECT_EQ(InkedApart(drawn, staged), 0) << "and nothing else";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 5 * 2);
}

// Pixels of `a` (ARGB) of one of `colours` (within 8 a channel; other
// colours, blends along edges, are left out) with no pixel within one of
// them in `b` of the same colour.
long ColouredApart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t width, int32_t height,
                   const std::vector<uint32_t>& colours)
{
    auto near = [](uint32_t p, uint32_t q) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 8)
                return false;
        return true;
    };
    long apart = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = a[size_t(y) * size_t(width) + size_t(x)];
            if (std::none_of(colours.begin(), colours.end(), [&](uint32_t c) { return near(p, c); }))
                continue;
            bool found = false;
            for (int32_t v = std::max(0, y - 1); !found && v <= std::min(height - 1, y + 1); ++v)
                for (int32_t u = std::max(0, x - 1); !found && u <= std::min(width - 1, x + 1); ++u)
                    found = near(p, b[size_t(v) * size_t(width) + size_t(u)]);
            apart += !found;
        }
    return apart;
}

// The page drawn by the renderer and by the stage, 550 × 400 pixels at
// 20 twips a pixel, and the document published and its movie played.
struct Pictures {
    std::vector<uint32_t> drawn, onStage, played;
};

void DrawAndPlay(CSketchDoc& doc, CStagePlayer* player, CPicPage* page, Pictures& out)
{
    constexpr int32_t w = 550, h = 400;
    CBitBuffer staged, rendered;
    livestagetest::DrawBothWays(player, page, w, h, staged, rendered);
    out.drawn.assign(size_t(w) * h, 0);
    out.onStage.assign(size_t(w) * h, 0);
    out.played.assign(size_t(w) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            out.drawn[size_t(y) * w + size_t(x)] = rendered.Row(y)[x];
            out.onStage[size_t(y) * w + size_t(x)] = staged.Row(y)[x];
        }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("mask-of-many-shapes-" + std::to_string(::getpid()) + ".swf");
    bool cancelled = false;
    ASSERT_TRUE(kestopro::PublishWithCurrentProfile(doc, file.string(), &cancelled));
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> movie{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::filesystem::remove(file);
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
    ASSERT_EQ(info.width, w);
    FramePlayer::DrawFrame(info, out.played.data(), w, h, w * 4);
}

// Mask's example (stripes under a circle) published: its movie plays as the
// renderer and the stage draw the page. With two clips added to its mask
// layer after the circle (a tall rectangle over the circle's right side, a
// small one apart), the renderer and the stage let the stripes through
// them too, while the published movie, whose mask is the first object drawn
// while it is defined, plays as it did.
TEST(MaskOfManyShapes, APublishedMaskStillPlaysAsItDid)
{
    constexpr int32_t w = 550, h = 400;
    // White, and the stripes' blue and yellow.
    const std::vector<uint32_t> kPalette{0xFFFFFFu, 0x3366CCu, 0xFFCC33u};
    livestagetest::ViewsOnStage on;
    livestagetest::ExampleOnView<View> inView{"Mask"};
    ASSERT_TRUE(inView.example.opened);
    View& view = inView.view;
    auto* player = static_cast<CStagePlayer*>(inView.example.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_TRUE(player);
    player->InitializeVeldspar(true);
    CPicPage* page = view.PageObj();
    // The mask layer: the one the stripes are masked by.
    CPicLayer* window = nullptr;
    for (CPicObj* row = page->GetFirstChild(); row && !window; row = row->GetNext())
        if (CPicLayer* each = row->GetCPicLayerPtr())
            window = each->ClippedBy();
    ASSERT_TRUE(window && window->FindFrame(0));

    Pictures before;
    ASSERT_NO_FATAL_FAILURE(DrawAndPlay(inView.example.doc, player, page, before));
    const long playedApart = ColouredApart(before.played, before.drawn, w, h, kPalette);
    const long drawnApart = ColouredApart(before.drawn, before.played, w, h, kPalette);
    std::printf("one shape: played/renderer %ld/%ld apart\n", playedApart, drawnApart);
    // Edge pixels, blended otherwise by each, are left out.
    EXPECT_EQ(playedApart, 0) << "the movie shows nothing the renderer does not";
    EXPECT_EQ(drawnApart, 0) << "the renderer shows nothing the movie does not";
    EXPECT_EQ(ColouredApart(before.onStage, before.drawn, w, h, kPalette), 0)
        << "the stage draws the page as the renderer";

    auto placeClip = [&](SRECT r) {
        CString name;
        CDocumentPage* symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
        CPicObj* top = symbol && symbol->GetContent() ? symbol->GetContent()->GetFirstChild() : nullptr;
        CPicLayer* first = top ? top->GetCPicLayerPtr() : nullptr;
        CPicFrame* held = first ? first->FindFrame(0) : nullptr;
        ASSERT_TRUE(held);
        picshapetest::AddFilledRect(held, SRECT{0, r.xmax - r.xmin, 0, r.ymax - r.ymin}, 0xff000000u);
        auto* instance = new CPicSymbol(false);
        window->FindFrame(0)->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        MATRIX at = picshapetest::Translation(r.xmin, r.ymin);
        instance->SetMatrix(&at);
        instance->Invalidate(CPicObj::kInvalidateSelf);
    };
    const SRECT tall{7000, 8200, 1200, 6600}, small{2100, 2740, 1200, 2400};
    placeClip(tall);
    placeClip(small);
    view.DeselectAll();
    Pictures after;
    ASSERT_NO_FATAL_FAILURE(DrawAndPlay(inView.example.doc, player, page, after));
    // Near the top of each added rectangle, off the circle, the stripes show
    // in the view, not in the movie.
    auto shows = [&](const std::vector<uint32_t>& pixels, SRECT r) {
        const int32_t x = (r.xmin + r.xmax) / 40, y = r.ymin / 20 + 5;
        return (pixels[size_t(y) * w + size_t(x)] & 0xFFFFFFu) != 0xFFFFFFu;
    };
    for (const SRECT& r : {tall, small}) {
        SCOPED_TRACE(r.xmin);
        EXPECT_TRUE(shows(after.drawn, r)) << "the renderer lets the stripes through";
        EXPECT_TRUE(shows(after.onStage, r)) << "the stage lets the stripes through";
        EXPECT_FALSE(shows(after.played, r)) << "the movie's mask is the circle alone";
    }
    EXPECT_EQ(ColouredApart(after.onStage, after.drawn, w, h, kPalette), 0)
        << "the stage draws the page as the renderer";
    EXPECT_EQ(ColouredApart(after.drawn, after.onStage, w, h, kPalette), 0);
    EXPECT_EQ(ColouredApart(after.played, before.played, w, h, kPalette), 0) << "the movie plays as it did";
    EXPECT_EQ(ColouredApart(before.played, after.played, w, h, kPalette), 0);
}

} // namespace maskofmanyshapes
