// Filter bitmaps: the effect bitmap, the growth of bounds by filters, and
// export as bitmap, drawn for real into bit buffers.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "EffectOwner.h"
#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocPlayers.h"
#include "AppFramework/SketchDocVersions.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/EffectBitmapDraw.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/StagePreview.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "SymbolFixture.h"
#include "TimelineFixture.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

namespace filterbitmaptest {

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

SRGB Colour(uint32_t all)
{
    SRGB c;
    c.all = all;
    return c;
}

void FillRect(CDraw* draw, const SRECT& rect, uint32_t colour)
{
    PATH path;
    PathMakeRect(&path, &rect);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color = Colour(colour);
    draw->DrawPath(&path, nullptr, &fill);
}

// A solid rectangle (red unless told) that really draws.
class RedBox : public CPicObj
{
public:
    explicit RedBox(SRECT rect, uint32_t colour = kRed) : CPicObj(false), m_rect(rect), m_colour(colour) {}
    void GetBounds(CPicBounds* bounds, bool, bool) override
    {
        SRECT r;
        MatrixTransformRect(&bounds->m_matrix, &m_rect, &r);
        bounds->Add(&r);
    }
    void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix) override
    {
        SRECT r = m_rect;
        if (matrix)
            MatrixTransformRect(matrix, &r, &r);
        bounds->Add(&r);
    }
    void Draw(CDraw* draw) override { FillRect(draw, m_rect, m_colour); }

    SRECT m_rect;
    uint32_t m_colour;
};

// An effect owner that draws its rectangle in red (nothing when empty).
class DrawnOwner : public EffectOwner
{
public:
    explicit DrawnOwner(SRECT rect) : EffectOwner(0x7F, rect) {}
    void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix) override
    {
        if (RectIsEmpty(&m_rect))
            return;
        SRECT r = m_rect;
        if (matrix)
            MatrixTransformRect(matrix, &r, &r);
        bounds->Add(&r);
    }
    void Draw(CDraw* draw) override
    {
        ++draws;
        if (!RectIsEmpty(&m_rect))
            FillRect(draw, m_rect, kRed);
    }
    int draws = 0;
};

CGraphicEffect* Shadow(float distance, float blur, uint32_t colour = kBlue, float angle = 0.0f)
{
    auto* shadow = static_cast<CDropShadowEffect*>(NewGraphicEffect(0));
    shadow->SetDistance(distance);
    shadow->SetBlurX(blur);
    shadow->SetBlurY(blur);
    shadow->SetAngle(angle);
    shadow->SetColor(Colour(colour));
    return shadow;
}

CGraphicEffect* Blur(float amount)
{
    auto* blur = static_cast<CDropShadowEffect*>(NewGraphicEffect(1));
    blur->SetBlurX(amount);
    blur->SetBlurY(amount);
    return blur;
}

// A filter list owning its filters.
struct Filters
{
    CObList list;
    Filters() = default;
    explicit Filters(std::initializer_list<CGraphicEffect*> effects)
    {
        for (CGraphicEffect* e : effects)
            list.AddTail(e);
    }
    ~Filters()
    {
        for (POSITION pos = list.GetHeadPosition(); pos;)
            delete static_cast<CGraphicEffect*>(list.GetNext(pos));
    }
};

uint32_t PixelAt(const SBitmap* b, int32_t x, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(b->bits + static_cast<size_t>(y) * b->rowBytes)[x];
}

void ExpectRect(const SRECT& got, const SRECT& want, const char* what)
{
    EXPECT_EQ(got.xmin, want.xmin) << what;
    EXPECT_EQ(got.xmax, want.xmax) << what;
    EXPECT_EQ(got.ymin, want.ymin) << what;
    EXPECT_EQ(got.ymax, want.ymax) << what;
}

} // namespace

TEST(FilterBitmaps, BoundsGrowByEachFilterInTurn)
{
    // Bounds of 100 by 50 pixels: the grown rectangle is 104 by 54 pixels
    // from (-40, -40) twips.
    const SRECT box{0, 2000, 0, 1000};
    struct Case
    {
        const char* what;
        std::vector<CGraphicEffect*> filters;
        SRECT want;
    };
    CGraphicEffect* disabled = Shadow(20, 20);
    disabled->SetEnabled(false);
    Case cases[] = {
        {"hard shadow in place", {Shadow(0, 0)}, SRECT{-40, 2040, -40, 1040}},
        // Blur 4 spreads 2 pixels; distance 4 at 45 degrees moves (3, 3),
        // so the shadow reaches 5 pixels past the right and bottom only.
        {"default shadow", {Shadow(4, 4, kBlue, 0.7853982f)}, SRECT{-40, 2140, -40, 1140}},
        // The second blur spreads from the first one's output, and the
        // corner moves by both offsets.
        {"two blurs", {Blur(4), Blur(4)}, SRECT{-120, 2120, -120, 1120}},
        {"disabled filters only", {disabled}, SRECT{-40, 2040, -40, 1040}},
    };
    for (Case& c : cases) {
        Filters list{};
        for (CGraphicEffect* e : c.filters)
            list.list.AddTail(e);
        CPicBounds bounds;
        bounds.Add(&box);
        GraphicEffectInstance::AddGraphicEffectBbox(&bounds, &list.list, nullptr, nullptr);
        ExpectRect(bounds.m_rect, c.want, c.what);
    }

    // An owner whose filters are all disabled keeps its bounds; one with a
    // filter gets what the static form gives.
    EffectOwner owner(0x7F, box);
    Filters off{Shadow(20, 20)};
    static_cast<CGraphicEffect*>(off.list.GetHead())->SetEnabled(false);
    owner.ChangeGraphicEffectsList(&off.list, 0, 0, -1, -1);
    CPicBounds bounds;
    bounds.Add(&box);
    owner.AddGraphicEffectBbox(&bounds, nullptr);
    ExpectRect(bounds.m_rect, box, "owner with disabled filters");
    Filters on{Blur(4), Blur(4)};
    owner.ChangeGraphicEffectsList(&on.list, 0, 0, -1, -1);
    owner.AddGraphicEffectBbox(&bounds, nullptr);
    ExpectRect(bounds.m_rect, SRECT{-120, 2120, -120, 1120}, "owner with two blurs");
    // Empty bounds stay empty.
    CPicBounds none;
    owner.AddGraphicEffectBbox(&none, nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(FilterBitmaps, EffectBitmapHoldsTheFilteredOwnerAtTheGrownCorner)
{
    // The context draws twips as pixels one to one, so the owner's
    // 100 by 50 rectangle is 100 by 50 device pixels.
    CBitBuffer screen;
    ASSERT_TRUE(screen.CreateBits(200, 100));
    CDrawBits draw(&screen, false, false);
    DrawnOwner owner(SRECT{10, 110, 20, 70});

    Filters hard{Shadow(0, 0)};
    owner.ChangeGraphicEffectsList(&hard.list, 0, 0, -1, -1);
    ASSERT_TRUE(owner.GenerateGraphicEffectBitmap(&draw));
    const SBitmap* b = owner.GetEffectBitmap();
    ASSERT_NE(b, nullptr);
    // The grown rectangle: 2 pixels of margin on each side.
    EXPECT_EQ(b->width, 104);
    EXPECT_EQ(b->height, 54);
    ExpectRect(b->frame, SRECT{160, 2240, 360, 1440}, "hard shadow");
    EXPECT_TRUE(b->transparent);
    EXPECT_EQ(PixelAt(b, 1, 1), 0u);
    EXPECT_EQ(PixelAt(b, 50, 25), kRed);
    EXPECT_NE(owner.GetFilters(), nullptr) << "the filters are attached again";
    EXPECT_FALSE(owner.IsEffectBitmapDirty());

    // A shadow 10 pixels to the right, then a blur: the bitmap grows to the
    // right by the shadow and on every side by the blur; its corner moves
    // by the blur's offset.
    Filters two{Shadow(10, 0), Blur(4)};
    owner.ChangeGraphicEffectsList(&two.list, 0, 0, -1, -1);
    EXPECT_TRUE(owner.IsEffectBitmapDirty());
    ASSERT_TRUE(owner.GenerateGraphicEffectBitmap(&draw));
    b = owner.GetEffectBitmap();
    EXPECT_EQ(b->width, 104 + 10 + 4);
    EXPECT_EQ(b->height, 54 + 4);
    ExpectRect(b->frame, SRECT{160 - 40, 160 - 40 + 20 * 118, 360 - 40, 360 - 40 + 20 * 58}, "shadow and blur");
    // Inside the box red, past its right edge the blue shadow (2 pixels of
    // blur, 2 of margin).
    EXPECT_EQ(PixelAt(b, 2 + 2 + 50, 2 + 2 + 25), kRed);
    EXPECT_EQ(PixelAt(b, 2 + 2 + 106, 2 + 2 + 25), kBlue);

    // Nothing to render: no bitmap.
    DrawnOwner empty(SRECT{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue});
    empty.ChangeGraphicEffectsList(&hard.list, 0, 0, -1, -1);
    EXPECT_FALSE(empty.GenerateGraphicEffectBitmap(&draw));
    EXPECT_EQ(empty.GetEffectBitmap(), nullptr);
    EXPECT_EQ(empty.draws, 0);

    // A rectangle too small for pixels leaves the context as it was.
    SBitmap pixels;
    const SRECT tiny{0, 10, 0, 10};
    const MATRIX before = draw.viewMatrix;
    EXPECT_FALSE(owner.DrawObjectIntoBitmap(&pixels, &draw, &tiny));
    EXPECT_TRUE(MatrixEqual(&before, &draw.viewMatrix));
    EXPECT_EQ(draw.renderer, draw.OwnRenderer());
}

TEST(FilterBitmaps, WhatIsDrawnAfterAnEffectBitmapOnPixelsIsDrawnThroughTheView)
{
    // A red effect bitmap of 10 by 6 pixels at pixels 2..12 by 2..8 drawn
    // on the pixels, then a blue box through the view (twips to pixels) by
    // a caller that puts back nothing itself: the box covers pixels 40..60
    // by 10..20, as with no bitmap before it, and the view is as it was.
    CBitBuffer screen;
    ASSERT_TRUE(screen.CreateBits(80, 30));
    CDrawBits draw(&screen, false, false);
    const MATRIX toPixels{0xCCD, 0, 0, 0xCCD, 0, 0};
    draw.Concat(&toPixels);
    const MATRIX view = draw.viewMatrix, view4 = draw.viewMatrix4, line = draw.lineMatrix;
    SBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(SBitmapCore::format32, 10, 6, nullptr));
    for (int32_t y = 0; y < 6; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap.bits + static_cast<size_t>(y) * bitmap.rowBytes);
        std::fill(row, row + 10, kRed);
    }
    bitmap.transparent = true;
    bitmap.frame = SRECT{40, 240, 40, 160};
    DrawEffectBitmapOnPixels(&draw, &bitmap);
    FillRect(&draw, SRECT{800, 1200, 200, 400}, kBlue);
    draw.DrawFlush();
    EXPECT_TRUE(MatrixEqual(&draw.viewMatrix, &view));
    EXPECT_TRUE(MatrixEqual(&draw.viewMatrix4, &view4));
    EXPECT_TRUE(MatrixEqual(&draw.lineMatrix, &line));
    ExpectRect(bitmap.frame, SRECT{40, 240, 40, 160}, "the bitmap's rectangle");
    EXPECT_EQ(screen.Pixel(5, 5), kRed);
    EXPECT_EQ(screen.Pixel(13, 5), 0u);
    for (const auto& [x, y] : {std::pair{40, 10}, std::pair{59, 19}, std::pair{50, 15}})
        EXPECT_EQ(screen.Pixel(x, y), kBlue) << x << "," << y;
    EXPECT_EQ(screen.Pixel(60, 15), 0u);
    EXPECT_EQ(screen.Pixel(50, 20), 0u);
}

TEST(FilterBitmaps, SymbolInstancesDrawThroughTheirEffectBitmap)
{
    symboltest::SymbolDocument t;
    CDocumentPage* page = t.AddSymbol(1, {1}, {0});
    auto* layer = static_cast<CPicLayer*>(page->GetContent()->GetFirstChild());
    layer->GetFirstChild()->AddChild(new RedBox(SRECT{0, 1000, 0, 600}), CPicObj::kLast);
    CPicSymbol* instance = t.Place(page);
    MATRIX placed{fixed1, 0, 0, fixed1, 400, 200};
    instance->SetMatrix(&placed);
    Filters shadow{Shadow(10, 0)};
    instance->ChangeGraphicEffectsList(&shadow.list, 0, 0, -1, -1);

    // Twips to pixels: the box covers pixels 20..70 by 10..40; the shadow
    // lies 10 pixels to the right.
    auto drawInto = [&](CBitBuffer& screen) {
        CDrawBits draw(&screen, false, false);
        const MATRIX toPixels{0xCCD, 0, 0, 0xCCD, 0, 0};
        draw.Concat(&toPixels);
        instance->Draw(&draw);
        draw.DrawFlush();
    };
    CBitBuffer screen;
    ASSERT_TRUE(screen.CreateBits(120, 60));
    drawInto(screen);
    EXPECT_EQ(screen.Pixel(45, 25), kRed);
    EXPECT_EQ(screen.Pixel(75, 25), kBlue);
    EXPECT_EQ(screen.Pixel(15, 25), 0u);
    const SBitmap* first = instance->GetEffectBitmap();
    ASSERT_NE(first, nullptr);

    // Drawn again unchanged, the bitmap is kept; after the symbol changed
    // it is made again.
    drawInto(screen);
    EXPECT_EQ(instance->GetEffectBitmap(), first);
    instance->SymbolChanged();
    drawInto(screen);
    EXPECT_FALSE(instance->IsEffectBitmapDirty());

    // The effect bounds grow by the shadow (10 pixels to the right).
    CPicBounds bounds;
    instance->GetEffectBounds(&bounds, nullptr);
    ExpectRect(bounds.m_rect, SRECT{400 - 40, 400 + 1000 + 40 + 200, 200 - 40, 200 + 600 + 40}, "effect bounds");
}

TEST(FilterBitmaps, AFilteredInstancePlacedIn3DDrawsAtItsThreeDPlacement)
{
    symboltest::SymbolDocument t;
    CDocumentPage* page = t.AddSymbol(1, {1}, {0});
    auto* layer = static_cast<CPicLayer*>(page->GetContent()->GetFirstChild());
    layer->GetFirstChild()->AddChild(new RedBox(SRECT{0, 1000, 0, 600}), CPicObj::kLast);
    CPicSymbol* instance = t.Place(page);
    // The placement lives in the 3D matrix; the 2D one has no translation.
    Matrix3D moved;
    moved.m[12] = 1200.0f;
    moved.m[13] = 400.0f;
    instance->SetMatrix3D(moved, false);
    ASSERT_TRUE(instance->HasMatrix3D());
    Filters shadow{Shadow(10, 0)};
    instance->ChangeGraphicEffectsList(&shadow.list, 0, 0, -1, -1);

    // The box covers pixels 60..110 by 20..50, its shadow 10 pixels to the
    // right; nothing lands at the origin or at twice the placement.
    CBitBuffer screen;
    ASSERT_TRUE(screen.CreateBits(260, 100));
    {
        CDrawBits draw(&screen, false, false);
        const MATRIX toPixels{0xCCD, 0, 0, 0xCCD, 0, 0};
        draw.Concat(&toPixels);
        instance->Draw(&draw);
        draw.DrawFlush();
    }
    ASSERT_NE(instance->GetEffectBitmap(), nullptr);
    EXPECT_EQ(screen.Pixel(85, 35), kRed);
    EXPECT_EQ(screen.Pixel(61, 21), kRed);
    EXPECT_EQ(screen.Pixel(115, 35), kBlue);
    EXPECT_EQ(screen.Pixel(30, 15), 0u);
    EXPECT_EQ(screen.Pixel(145, 55), 0u);

    // The effect bounds: contents by the 2D matrix, then by the 3D one, then
    // by the outer matrix asked for.
    CPicBounds own;
    instance->GetEffectBounds(&own, nullptr);
    ExpectRect(own.m_rect, SRECT{1200 - 40, 1200 + 1000 + 40 + 200, 400 - 40, 400 + 600 + 40}, "own space");
    MATRIX twice{fixed1 * 2, 0, 0, fixed1 * 2, 0, 0};
    CPicBounds outer;
    instance->GetEffectBounds(&outer, &twice);
    ExpectRect(outer.m_rect, SRECT{2400 - 40, 4400 + 40 + 200, 800 - 40, 2000 + 40}, "outer space");
}

TEST(FilterBitmaps, ShouldDrawBitmapFollowsTheLayer)
{
    CPicObj loose(false);
    EXPECT_TRUE(ShouldDrawBitmap(&loose));
    struct Case
    {
        const char* what;
        bool outline, mask, locked, want;
    };
    const Case cases[] = {
        {"normal layer", false, false, false, true},
        {"locked normal layer", false, false, true, true},
        {"outline layer", true, false, false, false},
        {"unlocked mask layer", false, true, false, true},
        {"locked mask layer", false, true, true, false},
    };
    for (const Case& c : cases) {
        symboltest::SymbolDocument t;
        auto* layer = static_cast<CPicLayer*>(t.content->GetFirstChild());
        if (c.outline)
            layer->SetOutlineViewMode(true);
        if (c.mask)
            layer->SetClipper(true, false);
        if (c.locked)
            layer->SetLocked(true, false);
        CPicSymbol* instance = t.Place(nullptr);
        EXPECT_EQ(ShouldDrawBitmap(instance), c.want) << c.what;
    }
}

TEST(FilterBitmaps, CreateBitmapFromObjectSizesAndRefusals)
{
    RecordingAlerts alerts;
    symboltest::SymbolDocument t;
    RedBox box(SRECT{0, 2000, 0, 1000});
    struct Case
    {
        const char* what;
        SRECT rect;
        bool made;
        int32_t width;   // pixels of the item's bitmap (0: none)
    };
    const Case cases[] = {
        {"20 twips wide", SRECT{0, 20, 0, 40}, true, 1},
        {"narrower than 10 twips", SRECT{0, 9, 0, 40}, true, 0},
        {"3999 pixels after rounding", SRECT{0, 79989, 0, 40}, true, 3999},
        {"4000 pixels", SRECT{0, 80000, 0, 40}, false, 0},
    };
    for (const Case& c : cases) {
        alerts.texts.clear();
        CPicBitmap* made = GraphicEffectInstance::CreateBitmapFromObject(&t.doc, &box, &c.rect, Colour(0xFFFFFFFF), true);
        EXPECT_EQ(made != nullptr, c.made) << c.what;
        EXPECT_EQ(alerts.texts.size(), c.made ? 0u : 1u) << c.what;
        if (!made)
            continue;
        CMediaBits* item = made->GetHeldBits();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->bitmap.bits ? item->bitmap.width : 0, c.width) << c.what;
        EXPECT_EQ(item->compressionKind, CMediaBits::kLossless);
        EXPECT_EQ(made->matrix.tx, c.rect.xmin);
        delete made;
        delete item;
    }
    EXPECT_EQ(GraphicEffectInstance::CreateBitmapFromObject(nullptr, &box, &cases[0].rect, Colour(0), true), nullptr);

    // Opaque rendering fills the background with the matte colour.
    const SRECT wide{0, 4000, 0, 400};
    CPicBitmap* made = GraphicEffectInstance::CreateBitmapFromObject(&t.doc, &box, &wide, Colour(0xFF00FF00), false);
    ASSERT_NE(made, nullptr);
    CMediaBits* item = made->GetHeldBits();
    EXPECT_EQ(PixelAt(&item->bitmap, 10, 10), kRed);
    EXPECT_EQ(PixelAt(&item->bitmap, 150, 10), 0xFF00FF00u);
    delete made;
    delete item;
}

TEST(FilterBitmaps, ExportAsBitmapStandsARenderedBitmapInForTheInstance)
{
    symboltest::SymbolDocument t;
    CDocumentPage* page = t.AddSymbol(1, {1}, {0});
    auto* layer = static_cast<CPicLayer*>(page->GetContent()->GetFirstChild());
    layer->GetFirstChild()->AddChild(new RedBox(SRECT{0, 1000, 0, 600}), CPicObj::kLast);
    CPicSymbol* instance = t.Place(page);
    MATRIX placed{fixed1, 0, 0, fixed1, 400, 200};
    instance->SetMatrix(&placed);
    DocumentOf(t.doc).SetModifiedFlag(false);

    EXPECT_EQ(instance->GetBitmapObject(), nullptr) << "export is off";
    ASSERT_TRUE(instance->SetBitmapMode(2));
    CPicBitmap* shown = instance->GetBitmapObject();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(DocumentOf(t.doc).IsModified()) << "rendering leaves the document unchanged";
    EXPECT_EQ(shown->matrix.tx, 400);
    EXPECT_EQ(shown->matrix.ty, 200);
    const SBitmap& pixels = shown->GetHeldBits()->bitmap;
    EXPECT_EQ(pixels.width, 50);
    EXPECT_EQ(pixels.height, 30);
    EXPECT_EQ(PixelAt(&pixels, 25, 15), kRed);
    EXPECT_EQ(instance->GetBitmapObject(), shown) << "kept while clean";
    EXPECT_TRUE(instance->GetVisible());
    EXPECT_EQ(instance->GetBlendMode(), 1);

    // The stage draws the bitmap instead of the contents.
    CBitBuffer screen;
    ASSERT_TRUE(screen.CreateBits(120, 60));
    {
        CDrawBits draw(&screen, false, false);
        const MATRIX toPixels{0xCCD, 0, 0, 0xCCD, 0, 0};
        draw.Concat(&toPixels);
        instance->Draw(&draw);
        draw.DrawFlush();
    }
    EXPECT_EQ(screen.Pixel(45, 25), kRed);

    // Dragging switches the bitmap object off and marks it dirty; the list
    // of such objects holds exported instances only while they are on.
    std::vector<CPicObj*> objects{instance}, none, out;
    GraphicEffectInstance::GetSymbolBitmapObjectList(objects, none, out);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_FALSE(GraphicEffectInstance::ResetSymbolBitmapObject(objects, false, false));
    EXPECT_EQ(instance->GetBitmapObject(), nullptr);
    out.clear();
    GraphicEffectInstance::GetSymbolBitmapObjectList(objects, none, out);
    EXPECT_TRUE(out.empty());
    GraphicEffectInstance::ResetSymbolBitmapObject(objects, true, false);
    EXPECT_TRUE(instance->IsBitmapObjectDirty());
    EXPECT_NE(instance->GetBitmapObject(), nullptr);
    EXPECT_FALSE(instance->IsBitmapObjectDirty());

    // Editing the symbol marks its instances' bitmap objects dirty.
    EXPECT_FALSE(GraphicEffectInstance::ResetSymbolPageBitmapObject(page, &t.doc, true, nullptr));
    EXPECT_TRUE(instance->IsBitmapObjectDirty());

    // Leaving export drops the bitmap object.
    ASSERT_TRUE(instance->SetBitmapMode(0));
    EXPECT_EQ(instance->GetBitmapObject(), nullptr);
}

namespace {

// A symbol whose two keyframes hold a red box, then a blue one, 1000 by
// 600 twips at the origin.
CDocumentPage* TwoBoxSymbol(symboltest::SymbolDocument& t)
{
    CDocumentPage* page = t.AddSymbol(1, {1, 1}, {0, 1});
    auto* layer = static_cast<CPicLayer*>(page->GetContent()->GetFirstChild());
    layer->FindFrame(0)->AddChild(new RedBox(SRECT{0, 1000, 0, 600}), CPicObj::kLast);
    layer->FindFrame(1)->AddChild(new RedBox(SRECT{0, 1000, 0, 600}, kBlue), CPicObj::kLast);
    return page;
}

bool InMediaList(CSketchDoc* doc, CMediaElem* item)
{
    for (CMediaElem* m = MediaDocument::GetFirstMedia(doc); m; m = m->nextMedia)
        if (m == item)
            return true;
    return false;
}

} // namespace

TEST(FilterBitmaps, CreateBitmapFromPageRendersAFrameOfATimeline)
{
    RecordingAlerts alerts;
    symboltest::SymbolDocument t;
    CPicPage* timeline = TwoBoxSymbol(t)->GetContent();
    const SRECT box{0, 1000, 0, 600};
    struct Case
    {
        const char* what;
        int halvings, frame;
        const MATRIX* matrix;
        int32_t width, height;
        uint32_t at10, at40;   // pixels (10, 5) and (40, 5), full size
    };
    const MATRIX left{fixed1, 0, 0, fixed1, -500, 0};
    const Case cases[] = {
        {"frame 0", 0, 0, nullptr, 50, 30, kRed, kRed},
        {"frame 1", 0, 1, nullptr, 50, 30, kBlue, kBlue},
        {"moved by the matrix first", 0, 0, &left, 50, 30, kRed, 0},
        {"halved", 1, 0, nullptr, 25, 15, kRed, kRed},
    };
    for (const Case& c : cases) {
        CPicBitmap* made = GraphicEffectInstance::CreateBitmapFromPage(&t.doc, timeline, &box, Colour(0xFFFFFFFF), true,
                                                                        false, c.halvings, c.frame, CString(), c.matrix);
        ASSERT_NE(made, nullptr) << c.what;
        CMediaBits* item = made->GetHeldBits();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->bitmap.width, c.width) << c.what;
        EXPECT_EQ(item->bitmap.height, c.height) << c.what;
        EXPECT_EQ(PixelAt(&item->bitmap, 10 >> c.halvings, 5), c.at10) << c.what;
        EXPECT_EQ(PixelAt(&item->bitmap, 40 >> c.halvings, 5), c.at40) << c.what;
        EXPECT_FALSE(InMediaList(&t.doc, item)) << "no library item";
        EXPECT_FALSE(item->exportSourceOnSave);
        // Placed over the rectangle: a halved bitmap is scaled back up about
        // its centre.
        CPicBounds placed;
        made->GetBounds(&placed);
        ExpectRect(placed.m_rect, box, c.what);
        GraphicEffectInstance::DeleteBitmapObject(made, &t.doc);
    }

    // Too large, unless halved.
    const SRECT wide{0, 80000, 0, 600};
    EXPECT_EQ(GraphicEffectInstance::CreateBitmapFromPage(&t.doc, timeline, &wide, Colour(0), true, false, 0, 0,
                                                          CString(), nullptr),
              nullptr);
    EXPECT_EQ(alerts.texts.size(), 1u);
    CPicBitmap* halved = GraphicEffectInstance::CreateBitmapFromPage(&t.doc, timeline, &wide, Colour(0), true, false,
                                                                     1, 0, CString(), nullptr);
    ASSERT_NE(halved, nullptr);
    EXPECT_EQ(halved->GetHeldBits()->bitmap.width, 2000);
    GraphicEffectInstance::DeleteBitmapObject(halved, &t.doc);
    EXPECT_EQ(GraphicEffectInstance::CreateBitmapFromPage(&t.doc, nullptr, &box, Colour(0), true, false, 0, 0,
                                                          CString(), nullptr),
              nullptr);
}

TEST(FilterBitmaps, CreateBitmapFromPageNamesNewLibraryItems)
{
    symboltest::SymbolDocument t;
    CPicPage* timeline = TwoBoxSymbol(t)->GetContent();
    auto* taken = new CMediaBits;
    taken->CreateBits(&t.doc, nullptr, true);
    taken->SetLabel(u"Bitmap 1");
    const SRECT box{0, 1000, 0, 600};
    struct Case
    {
        const char16_t* name;
        const char16_t* chosen;
    };
    const Case cases[] = {{u"", u"Bitmap 2"}, {u"", u"Bitmap 3"}, {u"Shot", u"Shot"}, {u"Shot", u"Shot1"}};
    for (const Case& c : cases) {
        CPicBitmap* made = GraphicEffectInstance::CreateBitmapFromPage(&t.doc, timeline, &box, Colour(0xFFFFFFFF),
                                                                        true, true, 0, 0, CString(c.name), nullptr);
        ASSERT_NE(made, nullptr);
        CMediaBits* item = made->GetHeldBits();
        EXPECT_EQ(item->GetLabel(), CString(c.chosen));
        EXPECT_TRUE(InMediaList(&t.doc, item)) << "a library item";
        EXPECT_TRUE(item->exportSourceOnSave) << "its pixels are saved as its source";
        EXPECT_EQ(item->GetAbsPathName().Right(4), CString(u".png"));
        // The instance goes; the library item stays.
        GraphicEffectInstance::DeleteBitmapObject(made, &t.doc);
        EXPECT_TRUE(InMediaList(&t.doc, item));
    }
}

TEST(FilterBitmaps, SymbolPagesKeepOneSharedBitmapUntilStale)
{
    symboltest::SymbolDocument t;
    CDocumentPage* page = TwoBoxSymbol(t);
    CPicSymbol* instance = t.Place(page);
    const bool undoWasDisabled = CUndoTransaction::m_undoDisabled;

    CPicBitmap* shared = page->GetBitmapObject();
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(page->IsBitmapObjectStale());
    EXPECT_EQ(shared->GetHeldBits()->bitmap.width, 50);
    EXPECT_EQ(PixelAt(&shared->GetHeldBits()->bitmap, 25, 15), kRed) << "the first frame";
    EXPECT_EQ(page->GetBitmapObject(), shared) << "kept";
    EXPECT_EQ(instance->GetSymbolPageBitmapObject(), shared);
    EXPECT_EQ(CUndoTransaction::m_undoDisabled, undoWasDisabled);

    // Editing the symbol makes it stale; it is rendered again on demand.
    GraphicEffectInstance::ResetSymbolPageBitmapObject(page, &t.doc, false, nullptr);
    EXPECT_TRUE(page->IsBitmapObjectStale());
    auto* layer = static_cast<CPicLayer*>(page->GetContent()->GetFirstChild());
    static_cast<RedBox*>(layer->FindFrame(0)->GetFirstChild())->m_rect = SRECT{0, 25000, 0, 600};
    CPicBitmap* again = page->GetBitmapObject();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(page->IsBitmapObjectStale());
    // 25,000 twips wide: rendered at half size (625 pixels), scaled back.
    EXPECT_EQ(again->GetHeldBits()->bitmap.width, 625);
    CPicBounds placed;
    again->GetBounds(&placed);
    ExpectRect(placed.m_rect, SRECT{0, 25000, 0, 600}, "shared bitmap");

    EXPECT_EQ(static_cast<GraphicEffectInstance*>(instance)->GetSymbolPageBitmapObject(), again);
    EffectOwner owner;
    EXPECT_EQ(owner.GetSymbolPageBitmapObject(), nullptr) << "not a symbol instance";
}

// A mask layer masks with the first object that has a shape, found through
// empty groups and symbol instances; one stroked dotted or stippled needs
// the player in the deep test.
TEST(FilterBitmaps, AMaskLayerFindsItsMaskAndADottedMaskNeedsThePlayer)
{
    symboltest::SymbolDocument t;
    CDocumentPage* page = t.AddSymbol(1, {1}, {0});
    CPicFrame* symbolKey = static_cast<CPicLayer*>(page->GetContent()->GetFirstChild())->FindFrame(0);
    symbolKey->AddChild(new CPicShape(false), CPicObj::kLast);
    auto* square = new CPicShape(false);
    symbolKey->AddChild(square, CPicObj::kLast);
    SHAPE_LINE stroke;
    ShapeEmptyLine(&stroke);
    stroke.thickness = 20;
    stroke.fill.color.all = 0xff000000u;
    const uint16_t line = ShapeFindLine(&square->shape, &stroke);
    PATH path;
    const SRECT r{0, 400, 0, 400};
    PathMakeRect(&path, &r);
    ASSERT_EQ(0, ShapeAddPath(&square->shape, &path, line, 0, 0));
    CPicSymbol* instance = t.Place(page);
    MATRIX moved{fixed1, 0, 0, fixed1, 300, 200};
    instance->SetMatrix(&moved);

    auto* layer = static_cast<CPicLayer*>(t.content->GetFirstChild());
    MATRIX m;
    EXPECT_EQ(layer->FindMaskObject(0, m), nullptr) << "not a mask layer";
    layer->SetClipLayer(true);
    ASSERT_EQ(layer->FindMaskObject(0, m), square);
    EXPECT_EQ(m.tx, 300);
    EXPECT_EQ(m.ty, 200);
    EXPECT_EQ(layer->FindMaskObject(25, m), nullptr) << "past the keyframe";

    const struct {
        uint8_t style;
        bool needs;
    } styles[] = {{SHAPE_LINE::lineDotted, true},
                  {SHAPE_LINE::lineStipple, true},
                  {SHAPE_LINE::lineSolid, false},
                  {SHAPE_LINE::lineDashed, false}};
    for (const auto& c : styles) {
        SCOPED_TRACE(static_cast<int>(c.style));
        square->shape.lines[line - 1].style = c.style;
        EXPECT_EQ(ObjectRequiresZuzorArodPreview(layer, 0, true), c.needs);
        EXPECT_EQ(RequiresZuzorArodPreview(t.content, 0, true), c.needs);
        EXPECT_FALSE(ObjectRequiresZuzorArodPreview(layer, 0, false));
    }
}

// The document test looks at every frame of every scene and symbol but
// those in the library's trash.
TEST(FilterBitmaps, ADocumentNeedsThePlayerWhenAnyPageOutsideTheTrashDoes)
{
    symboltest::SymbolDocument t;
    CDocumentPage* plain = TwoBoxSymbol(t);
    t.Place(plain);
    EXPECT_FALSE(RequiresZuzorArodPreview(&t.doc));
    // A symbol no scene places, whose second keyframe holds an instance
    // cached as a bitmap on an opaque background.
    CDocumentPage* unused = t.AddSymbol(2, {3, 2}, {1});
    auto* cached = new CPicSymbol(false);
    static_cast<CPicLayer*>(unused->GetContent()->GetFirstChild())->FindFrame(3)->AddChild(cached, CPicObj::kLast);
    cached->Attach(plain);
    cached->SetCacheAsBitmap(true);
    cached->Set32BitsFlag(false);
    EXPECT_FALSE(RequiresZuzorArodPreview(unused->GetContent(), 0, false));
    EXPECT_TRUE(RequiresZuzorArodPreview(&t.doc));
    unused->SetParentIDDirect(kTrashFolderID);
    EXPECT_FALSE(RequiresZuzorArodPreview(&t.doc));
    EXPECT_FALSE(RequiresZuzorArodPreview(static_cast<CSketchDoc*>(nullptr)));
}

TEST(FilterBitmaps, WhatOnlyTheLiveStageDrawsIsRenderedThroughIt)
{
    symboltest::SymbolDocument t;
    CDocumentPage* page = TwoBoxSymbol(t);
    CPicSymbol* instance = t.Place(page);
    EXPECT_FALSE(ObjectRequiresZuzorArodPreview(instance, 0, false));
    // Cached as a bitmap on an opaque background.
    instance->SetCacheAsBitmap(true);
    EXPECT_FALSE(ObjectRequiresZuzorArodPreview(instance, 0, false)) << "a transparent cache draws as vectors";
    instance->Set32BitsFlag(false);
    EXPECT_TRUE(ObjectRequiresZuzorArodPreview(instance, 0, false));
    EXPECT_TRUE(RequiresZuzorArodPreview(t.content, 5, false)) << "the scene's keyframe holds it";
    EXPECT_FALSE(RequiresZuzorArodPreview(t.content, 25, false)) << "past the keyframe";
    // A symbol holding such an instance needs it too, through any depth; a
    // symbol holding itself ends.
    CDocumentPage* outer = t.AddSymbol(2, {1}, {0});
    auto* outerLayer = static_cast<CPicLayer*>(outer->GetContent()->GetFirstChild());
    auto* inner = new CPicSymbol(false);
    outerLayer->FindFrame(0)->AddChild(inner, CPicObj::kLast);
    inner->Attach(page);
    inner->SetCacheAsBitmap(true);
    inner->Set32BitsFlag(false);
    auto* holder = new CPicSymbol(false);
    t.key->AddChild(holder, CPicObj::kLast);
    holder->Attach(outer);
    EXPECT_TRUE(ObjectRequiresZuzorArodPreview(holder, 0, false));
    inner->Set32BitsFlag(true);
    auto* itself = new CPicSymbol(false);
    outerLayer->FindFrame(0)->AddChild(itself, CPicObj::kLast);
    itself->Attach(outer);
    EXPECT_FALSE(ObjectRequiresZuzorArodPreview(holder, 0, false));
    // Bitmaps only when asked for the deep test.
    CPicBitmap bitmap;
    EXPECT_FALSE(ObjectRequiresZuzorArodPreview(&bitmap, 0, false));
    EXPECT_TRUE(ObjectRequiresZuzorArodPreview(&bitmap, 0, true));

    // Without a player everything is drawn as vectors; with one, such
    // objects and pages are drawn by it (the stand-in paints the background).
    const SRECT rect{100, 1100, 0, 600};
    CPicBitmap* vectors =
        GraphicEffectInstance::CreateBitmapFromObject(&t.doc, instance, &rect, Colour(0xFF00FF00), false);
    ASSERT_NE(vectors, nullptr);
    EXPECT_EQ(PixelAt(&vectors->GetHeldBits()->bitmap, 10, 10), kRed);
    GraphicEffectInstance::DeleteBitmapObject(vectors, &t.doc);

    RecordingStagePlayer player;
    PlayersOf(t.doc).SetStagePlayer(&player);
    CPicBitmap* drawn = GraphicEffectInstance::CreateBitmapFromObject(&t.doc, instance, &rect, Colour(0xFF00FF00), false);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(PixelAt(&drawn->GetHeldBits()->bitmap, 10, 10), 0xFF00FF00u);
    GraphicEffectInstance::DeleteBitmapObject(drawn, &t.doc);
    CPicBitmap* page0 = GraphicEffectInstance::CreateBitmapFromPage(&t.doc, t.content, &rect, Colour(0xFF00FF00),
                                                                     true, false, 0, 3, CString(), nullptr);
    ASSERT_NE(page0, nullptr);
    EXPECT_EQ(PixelAt(&page0->GetHeldBits()->bitmap, 10, 10), 0u) << "transparent";
    GraphicEffectInstance::DeleteBitmapObject(page0, &t.doc);
    // A page that needs no player is drawn as vectors, unless the document's
    // scripts are of version 3.
    for (int version : {2, 3}) {
        VersionsOf(t.doc).SetASVersionCache(version);
        CPicBitmap* plain = GraphicEffectInstance::CreateBitmapFromPage(&t.doc, page->GetContent(), &rect,
                                                                         Colour(0xFF00FF00), false, false, 0, 0,
                                                                         CString(), nullptr);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(PixelAt(&plain->GetHeldBits()->bitmap, 10, 10), version == 2 ? kRed : 0xFF00FF00u) << version;
        GraphicEffectInstance::DeleteBitmapObject(plain, &t.doc);
    }
    PlayersOf(t.doc).SetStagePlayer(nullptr);

    EXPECT_EQ(player.m_log, (std::vector<std::string>{"DrawObject", "DrawPage 3", "DrawPage 0"}));
    ASSERT_EQ(player.m_drawMatrices.size(), 3u);
    EXPECT_EQ(player.m_drawMatrices[0].tx, -100) << "the rectangle's corner at the origin";
    EXPECT_EQ(player.m_drawMatrices[1].tx, -100) << "the rectangle onto the bitmap's twips";
    EXPECT_EQ(player.m_drawMatrices[1].a, fixed1);
}

} // namespace filterbitmaptest

namespace filterbitmaptest {
namespace {

// An object that answers as a script object, an embedded movie or a text.
struct KindedObject : CPicObj {
    bool script = false, movie = false, text = false;
    bool IsPicASObj() const override { return script; }
    bool IsPicSwf() const override { return movie; }
    bool IsPicText() const override { return text; }
};

} // namespace

// Objects only the player can draw need it in the shallow and the deep test;
// so does an instance placed in 3D.
TEST(FilterBitmaps, ScriptObjectsMoviesTextsAndThreeDPlacementsNeedTheLiveStage)
{
    const struct {
        bool script, movie, text, needs;
    } kinds[] = {{false, false, false, false},
                 {true, false, false, true},
                 {false, true, false, true},
                 {false, false, true, true}};
    for (const auto& c : kinds) {
        SCOPED_TRACE(std::to_string(c.script) + std::to_string(c.movie) + std::to_string(c.text));
        KindedObject object;
        object.script = c.script;
        object.movie = c.movie;
        object.text = c.text;
        for (bool deep : {false, true})
            EXPECT_EQ(ObjectRequiresZuzorArodPreview(&object, 0, deep), c.needs) << deep;
    }
    CPicSymbol placed(false);
    EXPECT_FALSE(ObjectRequiresZuzorArodPreview(&placed, 0, false));
    Matrix3D turned;
    turned.rotateAxis(1, 0.5f);
    placed.SetMatrix3D(turned, false);
    ASSERT_TRUE(placed.HasMatrix3D());
    EXPECT_TRUE(ObjectRequiresZuzorArodPreview(&placed, 0, false));
    EXPECT_TRUE(ObjectRequiresZuzorArodPreview(&placed, 0, true));
}

// A shape whose stroke is special needs the player only in the deep test and
// only while the document has one.
TEST(FilterBitmaps, ASpeciallyStrokedShapeNeedsALiveStagePlayerInTheDeepTest)
{
    symboltest::SymbolDocument t;
    auto* shape = new CPicShape(false);
    t.key->AddChild(shape, CPicObj::kLast);
    SHAPE_LINE stroke;
    ShapeEmptyLine(&stroke);
    stroke.thickness = 20;
    stroke.fill.color.all = 0xff000000u;
    const uint16_t line = ShapeFindLine(&shape->shape, &stroke);
    PATH path;
    const SRECT r{0, 400, 0, 400};
    PathMakeRect(&path, &r);
    ASSERT_EQ(0, ShapeAddPath(&shape->shape, &path, line, 0, 0));
    RecordingStagePlayer player;
    const struct {
        uint8_t style;
        bool withPlayer, deep, needs;
    } cases[] = {
        {SHAPE_LINE::lineDashed, true, true, true},   {SHAPE_LINE::lineDashed, false, true, false},
        {SHAPE_LINE::lineDashed, true, false, false}, {SHAPE_LINE::lineSolid, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.withPlayer) + " " + std::to_string(c.deep));
        shape->shape.lines[line - 1].style = c.style;
        PlayersOf(t.doc).SetStagePlayer(c.withPlayer ? &player : nullptr);
        EXPECT_EQ(ObjectRequiresZuzorArodPreview(shape, 0, c.deep), c.needs);
    }
    PlayersOf(t.doc).SetStagePlayer(nullptr);
}

// An instance of a compiled clip whose movie exists needs the player; a
// graphic is looked at in the frame it shows, a movie clip or a button in
// its first.
TEST(FilterBitmaps, AnInstanceNeedsThePlayerForACompiledClipOrInTheFrameItShows)
{
    symboltest::SymbolDocument t;
    CDocumentPage* page = t.AddSymbol(1, {1, 1});
    auto* layer = static_cast<CPicLayer*>(page->GetContent()->GetFirstChild());
    auto* text = new KindedObject;
    text->text = true;
    layer->FindFrame(1)->AddChild(text, CPicObj::kLast);
    CPicSymbol* instance = t.Place(page);

    const struct {
        int type;
        int frame;
        bool needs;
    } cases[] = {
        {CDocumentPage::kGraphic, 0, false},   {CDocumentPage::kGraphic, 1, true},
        {CDocumentPage::kGraphic, 3, true},    {CDocumentPage::kMovieClip, 1, false},
        {CDocumentPage::kButton, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.frame));
        page->SetSymbolType(c.type);
        instance->SetBehavior(c.type);
        EXPECT_EQ(ObjectRequiresZuzorArodPreview(instance, c.frame, false), c.needs);
    }

    text->Orphan();
    delete text;
    page->SetSymbolType(CDocumentPage::kMovieClip);
    instance->SetBehavior(CDocumentPage::kMovieClip);
    EXPECT_FALSE(ObjectRequiresZuzorArodPreview(instance, 0, false));
    page->GetPropertySymbol().m_compiledClipMovie.SetSwfBytes({1, 2, 3});
    ASSERT_TRUE(page->GetPropertySymbol().m_compiledClipMovie.SwfExists());
    EXPECT_TRUE(ObjectRequiresZuzorArodPreview(instance, 0, false));
    page->GetPropertySymbol().m_compiledClipMovie.SetSwfBytes({});
    EXPECT_FALSE(ObjectRequiresZuzorArodPreview(instance, 0, false));
}

} // namespace filterbitmaptest
