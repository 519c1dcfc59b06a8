// Filters round a plane turned in depth: a filtered clip inside a clip
// turned in depth, a shadow falling into the view from a turned clip just
// outside it, and a rich text turned in depth with a filter, drawn by the
// live stage as by the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/FilterReachTestSupport.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/MaskOverGreenTestSupport.h"
#include "Stage/tests/NewClipTestSupport.h"
#include "Stage/tests/PlacedIn3DInstanceTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/StartedPlayerTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace nestedfiltersin3d {

using View = livestagetest::SizedView<>;

constexpr double kPi = 3.14159265358979323846;

bool Inked(uint32_t c)
{
    return (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
}

long InkOf(CBitBuffer& bits)
{
    long inked = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            inked += Inked(bits.Row(y)[x]);
    return inked;
}

using filterreachtest::Blue;
using filterreachtest::ExtentOf;
using filterreachtest::Reach;
using filterreachtest::ReachPast;

// `bits` with what it shows as `base` does made white: what was drawn over
// `base`, alone.
void OnlyChanged(CBitBuffer& bits, CBitBuffer& base)
{
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            uint32_t& p = bits.Row(y)[x];
            const uint32_t q = base.Row(y)[x];
            bool same = true;
            for (int c = 0; c < 24; c += 8)
                same = same && std::abs(int((p >> c) & 0xFF) - int((q >> c) & 0xFF)) <= 8;
            if (same)
                p = 0xFFFFFFFFu;
        }
}

// A 3D matrix turned about `axis` by `turn` radians, then moved `depth`
// pixels away from the eye.
Matrix3D Turned(int axis, float turn, float depth)
{
    Matrix3D m;
    if (turn != 0)
        m.preRotateAboutAxis(axis, turn);
    m.m[14] = depth * 20;
    return m;
}

enum class Filter { kDropShadow, kGlow, kBlur };

const char* NameOf(Filter f)
{
    return f == Filter::kDropShadow ? "drop shadow" : f == Filter::kGlow ? "glow" : "blur";
}

// One filter: a drop shadow `distance` px towards `angle` (radians, 0 to
// the right, a quarter turn down), a red glow, or a blur; blurred `blur` px.
CObList* FiltersOf(Filter f, float distance = 10, float angle = float(kPi / 4), float blur = 8)
{
    auto* filters = new CObList;
    auto* effect = static_cast<CDropShadowEffect*>(NewGraphicEffect(
        f == Filter::kDropShadow ? kDropShadowEffectID : f == Filter::kGlow ? kGlowEffectID : kBlurEffectID));
    effect->SetBlurX(blur);
    effect->SetBlurY(blur);
    if (f == Filter::kDropShadow) {
        effect->SetDistance(distance);
        effect->SetAngle(angle);
    } else if (f == Filter::kGlow) {
        effect->SetStrength(200);
    }
    filters->AddTail(effect);
    return filters;
}

template <class Filtered>
void SetFilters(Filtered* object, CObList* filters)
{
    OwnedGraphicEffectList list(filters ? filters : new CObList);
    object->ChangeGraphicEffectsList(list.get(), 0, 0, -1, -1);
    object->Invalidate(CPicObj::kInvalidateSelf);
}

using newcliptest::NewClip;

MATRIX Placed(double scale, double x, double y)
{
    const auto fixed = [](double v) { return static_cast<SFIXED>(std::lround(v * 65536.0)); };
    return MATRIX{fixed(scale), 0, 0, fixed(scale), static_cast<SCOORD>(std::lround(x * 20)),
                  static_cast<SCOORD>(std::lround(y * 20))};
}

// Effects' example on a view showing only a new layer "Placed", which holds
// `outer`, an instance at (160, 120) px placed in 3D. It is a new clip
// holding `inner`, an instance of Effects' box clip placed by `within`
// (directly, or `twoDeep` inside one more new clip moved 10, 10 px); with
// `inner` null, `outer` is the box clip itself.
struct TurnedScene {
    TurnedScene(bool nested, const MATRIX& within, bool twoDeep)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        VersionsOf(inView.example.doc).SetASVersionCache(3);
        CPicSymbol* effectsBox = placedin3dinstancetest::PlacedIn3DInstance(view);
        if (!effectsBox || !effectsBox->GetLibraryPage())
            return;
        CDocumentPage* boxPage = effectsBox->GetLibraryPage();
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame* placed = layer->FindFrame(0);
        if (!placed)
            return;
        CDocumentPage* outerPage = boxPage;
        if (nested) {
            CPicFrame* outerKey = nullptr;
            outerPage = NewClip(view, outerKey);
            if (!outerPage)
                return;
            CPicFrame* innerKey = outerKey;
            if (twoDeep) {
                CPicFrame* middleKey = nullptr;
                CDocumentPage* middlePage = NewClip(view, middleKey);
                if (!middlePage)
                    return;
                middle = new CPicSymbol(false);
                outerKey->AddChild(middle, CPicObj::kLast);
                middle->Attach(middlePage);
                MATRIX moved = Placed(1, 10, 10);
                middle->SetMatrix(&moved);
                innerKey = middleKey;
            }
            inner = new CPicSymbol(false);
            innerKey->AddChild(inner, CPicObj::kLast);
            inner->Attach(boxPage);
            MATRIX at = within;
            inner->SetMatrix(&at);
        }
        outer = new CPicSymbol(false);
        placed->AddChild(outer, CPicObj::kLast);
        outer->Attach(outerPage);
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        ready = true;
    }

    // `outer` at (x, y) px, placed by `m` in 3D.
    void Place(const Matrix3D& m, double x = 160, double y = 120)
    {
        MATRIX at = Placed(1, 0, 0);
        outer->SetMatrix(&at);
        Matrix3D moved = m;
        moved.m[12] = float(x * 20), moved.m[13] = float(y * 20);
        outer->SetMatrix3D(moved, false);
        outer->Invalidate(CPicObj::kInvalidateSelf);
    }

    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicSymbol* outer = nullptr;
    CPicSymbol* middle = nullptr;   // two deep: the clip between them
    CPicSymbol* inner = nullptr;
    bool ready = false;
};

// Which level of a nested scene is cached as a bitmap.
enum class Cached { kNone, kOuter, kMiddle, kInner };

// `level` of `scene` cached as a bitmap (none for kNone).
void CacheLevel(TurnedScene& scene, Cached level)
{
    CPicSymbol* cached = level == Cached::kOuter    ? scene.outer
                         : level == Cached::kMiddle ? scene.middle
                         : level == Cached::kInner  ? scene.inner
                                                    : nullptr;
    if (!cached)
        return;
    cached->SetCacheAsBitmap(true);
    cached->Invalidate(CPicObj::kInvalidateSelf);
}

// A clip with a drop shadow, a glow or a blur inside a clip turned in depth
// (the outer clip unfiltered): placed at its origin, moved and scaled, or
// two clips deep, the outer turned about y or about x, at 100 and 200 %;
// and with a level cached as a bitmap: the outer clip, the clip between
// (two deep) or the filtered clip itself. The stage and the renderer draw
// the filter on the turned plane, past the inner clip's own outline (the
// shadow right and down, the glow and the blur on every side), each pixel
// either inks one the other inks within a pixel.
TEST(NestedFiltersIn3D, AFilteredClipInsideAClipTurnedInDepthIsDrawnPastItsOutlineByTheStageAsByTheRenderer)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        MATRIX within;
        bool twoDeep;
        Matrix3D turned;
        Cached cached;
    } rows[] = {
        {"at the outer clip's origin, turned about y", Placed(1, 0, 0), false, Turned(1, 0.7f, 60), Cached::kNone},
        {"moved and scaled, turned about x nearer", Placed(1.25, 15, 10), false, Turned(0, -0.6f, -40), Cached::kNone},
        {"two clips deep, turned about y the other way", Placed(1, 5, -5), true, Turned(1, -0.5f, 40), Cached::kNone},
        {"the outer cached, turned about y", Placed(1, 0, 0), false, Turned(1, 0.7f, 60), Cached::kOuter},
        {"the outer cached, turned about x nearer", Placed(1.25, 15, 10), false, Turned(0, -0.6f, -40),
         Cached::kOuter},
        {"two deep, the middle cached", Placed(1, 5, -5), true, Turned(1, -0.5f, 40), Cached::kMiddle},
        {"the filtered clip cached too", Placed(1.25, 15, 10), false, Turned(1, 0.7f, 60), Cached::kInner},
    };
    int compared = 0;
    for (const auto& row : rows)
        for (const Filter filter : {Filter::kDropShadow, Filter::kGlow, Filter::kBlur}) {
            SCOPED_TRACE(row.what);
            SCOPED_TRACE(NameOf(filter));
            TurnedScene scene(true, row.within, row.twoDeep);
            ASSERT_TRUE(scene.ready);
            scene.Place(row.turned);
            CacheLevel(scene, row.cached);
            ASSERT_TRUE(scene.outer->HasMatrix3D());
            View& view = scene.inView.view;
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(zoom);
                view.Zoom(zoom, nullptr);
                SetFilters(scene.inner, nullptr);
                CBitBuffer plainStaged, plainDrawn, staged, drawn;
                livestagetest::DrawBothWaysInto(view, plainStaged, plainDrawn);
                SetFilters(scene.inner, FiltersOf(filter));
                livestagetest::DrawBothWaysInto(view, staged, drawn);
                const long s = InkOf(staged), d = InkOf(drawn);
                const long stageApart = livestagetest::InkedApart(staged, drawn);
                const long drawnApart = livestagetest::InkedApart(drawn, staged);
                const Reach onStage = ReachPast(staged, plainStaged), byRenderer = ReachPast(drawn, plainDrawn);
                std::printf("%-46s %-11s %3d %%: stage %5ld px, renderer %5ld px, apart %ld / %ld; past the clip "
                            "%d %d %d %d (stage), %d %d %d %d (renderer)\n",
                            row.what, NameOf(filter), zoom * 100 / 3277, s, d, stageApart, drawnApart, onStage.left,
                            onStage.right, onStage.top, onStage.bottom, byRenderer.left, byRenderer.right,
                            byRenderer.top, byRenderer.bottom);
                ASSERT_GT(InkOf(plainStaged), 500) << "the stage draws the clips";
                EXPECT_LE(stageApart, s / 200) << "the renderer draws each pixel the stage draws";
                EXPECT_LE(drawnApart, d / 200) << "and nothing else";
                for (const auto& [reach, who] : {std::pair{onStage, "the stage"}, std::pair{byRenderer, "the renderer"}}) {
                    SCOPED_TRACE(who);
                    if (filter == Filter::kDropShadow) {
                        EXPECT_GE(std::min(reach.right, reach.bottom), 4) << "the shadow shows right and down";
                    } else {
                        EXPECT_GE(std::min({reach.left, reach.right, reach.top, reach.bottom}), 2)
                            << "the filter reaches past the inner clip on every side";
                    }
                }
                ++compared;
            }
        }
    EXPECT_EQ(compared, 7 * 3 * 2);
}

// Effects' box clip turned in depth (about y, about x) just outside the view
// on its left, above it, on its right and below it, with a drop shadow
// 40 px towards the view: the clip itself shows nowhere, its shadow falls
// into the view, drawn by the renderer where the stage draws it.
TEST(NestedFiltersIn3D, AShadowFallingIntoTheViewFromATurnedClipJustOutsideItIsDrawnByTheRendererAsByTheStage)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* side;
        int dx, dy;   // outwards
        double towards;
    } sides[] = {{"left", -1, 0, 0}, {"above", 0, -1, kPi / 2}, {"right", 1, 0, kPi}, {"below", 0, 1, 3 * kPi / 2}};
    const struct {
        const char* what;
        Matrix3D turned;
    } turns[] = {{"turned about y", Turned(1, 0.7f, 60)}, {"turned about x", Turned(0, -0.6f, -80)}};
    int compared = 0;
    for (const auto& turn : turns)
        for (const auto& side : sides) {
            SCOPED_TRACE(turn.what);
            SCOPED_TRACE(side.side);
            TurnedScene scene(false, Placed(1, 0, 0), false);
            ASSERT_TRUE(scene.ready);
            View& view = scene.inView.view;
            // The view without the clip, and what the clip draws over it.
            CBitBuffer emptyStaged, emptyDrawn, staged, drawn;
            livestagetest::ShowOnly(view.PageObj(), "");
            livestagetest::DrawBothWaysInto(view, emptyStaged, emptyDrawn);
            livestagetest::ShowOnly(view.PageObj(), "Placed");
            const auto drawBoth = [&] {
                livestagetest::DrawBothWaysInto(view, staged, drawn);
                OnlyChanged(staged, emptyStaged);
                OnlyChanged(drawn, emptyDrawn);
            };
            // Moved out past the side until its plane lies outside the view,
            // measured as the stage projects it.
            double x = 160, y = 120;
            int steps = 0;
            for (;; ++steps) {
                scene.Place(turn.turned, x, y);
                CPicBounds seen;
                seen.m_includeCenters = false;
                scene.outer->GetPerspectiveBounds(&seen, nullptr, nullptr);
                ASSERT_FALSE(seen.IsEmpty());
                const SRECT& r = seen.m_rect;   // twips of the view's pixels at 100 %
                const int past = side.dx < 0   ? int(std::ceil(r.xmax / 20.0))
                                 : side.dx > 0 ? View::kWidth - int(std::floor(r.xmin / 20.0))
                                 : side.dy < 0 ? int(std::ceil(r.ymax / 20.0))
                                               : View::kHeight - int(std::floor(r.ymin / 20.0));
                if (past < -2)
                    break;
                ASSERT_LT(steps, 30) << "the clip moves out of the view";
                // (Half the way at a time: a plane nearer the eye moves more.)
                const int by = std::max(0, past) / 2 + 2;
                x += side.dx * by, y += side.dy * by;
            }
            drawBoth();
            ASSERT_EQ(InkOf(staged), 0) << "none of the clip shows";
            ASSERT_EQ(InkOf(drawn), 0);
            SetFilters(scene.outer, FiltersOf(Filter::kDropShadow, 40, float(side.towards), 4));
            drawBoth();
            const long s = InkOf(staged), d = InkOf(drawn);
            const long stageApart = livestagetest::InkedApart(staged, drawn);
            const long drawnApart = livestagetest::InkedApart(drawn, staged);
            std::printf("%-15s %-6s at %6.1f, %6.1f px: stage %5ld px, renderer %5ld px, apart %ld / %ld\n", turn.what,
                        side.side, x, y, s, d, stageApart, drawnApart);
            EXPECT_GT(s, 100) << "the stage draws the shadow inside the view";
            EXPECT_GT(d, 100) << "and so does the renderer";
            EXPECT_LE(stageApart, s / 100) << "the renderer draws each pixel the stage draws";
            EXPECT_LE(drawnApart, d / 100) << "and nothing else";
            ++compared;
        }
    EXPECT_EQ(compared, 2 * 4);
}

// Effects' example on a view showing only a new layer "Placed" holding a
// rich text container, "Kesto 150" at 28 px in the fixture font, at
// (150, 120) px.
struct RichTextScene {
    RichTextScene()
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        auto* player = startedplayertest::StartedPlayer(inView.example.doc);
        if (!player)
            return;
        view.DeselectAll();
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame* placed = layer->FindFrame(0);
        if (!placed)
            return;
        const SRECT area{0, 4000, 0, 1000};
        text = new CPicVeldsparText(
            &area, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"28\"><p>Kesto 150</p></TextFlow>"),
            false);
        placed->AddChild(text, CPicObj::kLast);
        MATRIX at = Placed(1, 150, 120);
        text->SetMatrix(&at);
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        ready = true;
    }
    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicVeldsparText* text = nullptr;
    bool ready = false;
};

// A rich text container with a drop shadow, a glow or a blur, flat, turned
// in depth about y or about x, and facing the eye further away, at 100 and
// 200 %: the renderer draws its filter as the stage does (worked on its
// plane, turned with it), each pixel either inks one the other inks within
// a pixel, and the filter adds ink round the text in both drawings.
TEST(NestedFiltersIn3D, ARichTextWithAFilterPlacedIn3DIsDrawnWithItByTheRendererAsByTheStage)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        bool threeD;
        Matrix3D placed;
    } rows[] = {{"flat", false, Matrix3D{}},
                {"turned about y", true, Turned(1, 0.6f, 40)},
                {"turned about x, nearer", true, Turned(0, -0.5f, -60)},
                {"facing the eye, further", true, Turned(1, 0, 80)}};
    int compared = 0;
    for (const auto& row : rows)
        for (const Filter filter : {Filter::kDropShadow, Filter::kGlow, Filter::kBlur}) {
            SCOPED_TRACE(row.what);
            SCOPED_TRACE(NameOf(filter));
            RichTextScene scene;
            ASSERT_TRUE(scene.ready);
            if (row.threeD) {
                Matrix3D m = row.placed;
                m.m[12] = 150 * 20, m.m[13] = 120 * 20;
                MATRIX none = Placed(1, 0, 0);
                scene.text->SetMatrix(&none);
                scene.text->SetMatrix3D(m, false);
                scene.text->Invalidate(CPicObj::kInvalidateSelf);
                ASSERT_TRUE(scene.text->HasMatrix3D());
            }
            View& view = scene.inView.view;
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(zoom);
                view.Zoom(zoom, nullptr);
                SetFilters(scene.text, nullptr);
                CBitBuffer plainStaged, plainDrawn, staged, drawn;
                livestagetest::DrawBothWaysInto(view, plainStaged, plainDrawn);
                SetFilters(scene.text, FiltersOf(filter));
                livestagetest::DrawBothWaysInto(view, staged, drawn);
                const long plain = InkOf(plainStaged), s = InkOf(staged), d = InkOf(drawn), p = InkOf(plainDrawn);
                const long stageApart = livestagetest::InkedApart(staged, drawn);
                const long drawnApart = livestagetest::InkedApart(drawn, staged);
                std::printf("%-24s %-11s %3d %%: plain %5ld / %5ld px, filtered %5ld / %5ld px, apart %ld / %ld\n",
                            row.what, NameOf(filter), zoom * 100 / 3277, plain, p, s, d, stageApart, drawnApart);
                ASSERT_GT(plain, 300) << "the stage draws the text";
                EXPECT_GT(s, plain * 5 / 4) << "the filter adds ink round the text on the stage";
                EXPECT_GT(d, p * 5 / 4) << "and in the renderer";
                EXPECT_LE(stageApart, s / 100) << "the renderer draws each pixel the stage draws";
                EXPECT_LE(drawnApart, d / 100) << "and nothing else";
                ++compared;
            }
        }
    EXPECT_EQ(compared, 4 * 3 * 2);
}

// Effects' example with only two new layers shown: "Masked", a large green
// rectangle, under the mask "Mask" (both locked, so the mask applies),
// which holds an instance of a new clip at (100, 80) px holding, with a
// blur, a rich text container or a classic static text ("Kesto 150" at
// 28 px), or an instance of Effects' box clip.
enum class Held { kRichText, kClassicText, kClip };
struct FilteredInAMask {
    explicit FilteredInAMask(Held held)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        auto* player = startedplayertest::StartedPlayer(inView.example.doc);
        if (!player)
            return;
        // Effects' box clip, from its instance on the page.
        CPicSymbol* boxInstance = placedin3dinstancetest::PlacedIn3DInstance(view);
        CDocumentPage* boxPage = boxInstance ? boxInstance->GetLibraryPage() : nullptr;
        CPicPage* page = view.PageObj();
        CPicFrame* key = maskovergreentest::AddMaskOverGreen(page).key;
        CPicFrame* clipKey = nullptr;
        CDocumentPage* clip = NewClip(view, clipKey);
        if (!key || !clip)
            return;
        if (held == Held::kClassicText) {
            auto* text = new CPicText;
            const std::u16string words = u"Kesto 150";
            text->InsertValidWideChars(words.c_str(), int(words.size()), text->glyphs[0].styleIndex);
            for (CTextStyle& style : text->styles)
                style.size = 560;
            text->frameRect = SRECT{0, 4000, 0, 900};
            text->InvalChars(0, 0xffff);
            text->Compose(false);
            clipKey->AddChild(text, CPicObj::kLast);
            SetFilters(text, FiltersOf(Filter::kBlur));
        } else if (held == Held::kRichText) {
            const SRECT area{0, 4000, 0, 1000};
            auto* text = new CPicVeldsparText(
                &area, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"28\"><p>Kesto 150</p></TextFlow>"),
                false);
            clipKey->AddChild(text, CPicObj::kLast);
            SetFilters(text, FiltersOf(Filter::kBlur));
        } else {
            if (!boxPage)
                return;
            auto* box = new CPicSymbol(false);
            clipKey->AddChild(box, CPicObj::kLast);
            box->Attach(boxPage);
            MATRIX within = Placed(1, 40, 30);
            box->SetMatrix(&within);
            SetFilters(box, FiltersOf(Filter::kBlur));
        }
        instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(clip);
        MATRIX at = Placed(1, 100, 80);
        instance->SetMatrix(&at);
        ready = true;
    }
    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicSymbol* instance = nullptr;
    bool ready = false;
};

// A rich text container, a classic text or a clip's instance with a blur
// inside a clip in a mask, the clip flat and turned in depth, at 100 and
// 200 %: its glyphs or its shape let the masked rectangle show through,
// unblurred (a mask takes no filter), in the renderer as on the stage.
TEST(NestedFiltersIn3D, AFilteredTextOrClipInAClipInAMaskMasksByItsShapeInTheRendererAsOnTheStage)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        Held held;
        bool threeD;
        Matrix3D placed;
    } rows[] = {{"a rich text, flat", Held::kRichText, false, Matrix3D{}},
                {"a rich text, turned about y", Held::kRichText, true, Turned(1, 0.5f, 30)},
                {"a classic text, flat", Held::kClassicText, false, Matrix3D{}},
                {"a classic text, turned about y", Held::kClassicText, true, Turned(1, 0.5f, 30)},
                {"a clip, flat", Held::kClip, false, Matrix3D{}},
                {"a clip, turned about y", Held::kClip, true, Turned(1, 0.5f, 30)}};
    int compared = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FilteredInAMask scene(row.held);
        ASSERT_TRUE(scene.ready);
        if (row.threeD) {
            Matrix3D m = row.placed;
            m.m[12] = 100 * 20, m.m[13] = 80 * 20;
            MATRIX none = Placed(1, 0, 0);
            scene.instance->SetMatrix(&none);
            scene.instance->SetMatrix3D(m, false);
            scene.instance->Invalidate(CPicObj::kInvalidateSelf);
            ASSERT_TRUE(scene.instance->HasMatrix3D());
        }
        View& view = scene.inView.view;
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            CBitBuffer staged, drawn;
            livestagetest::DrawBothWaysInto(view, staged, drawn);
            const long s = InkOf(staged), d = InkOf(drawn);
            const long stageApart = livestagetest::InkedApart(staged, drawn);
            const long drawnApart = livestagetest::InkedApart(drawn, staged);
            std::printf("%-30s %3d %%: stage %5ld px, renderer %5ld px, apart %ld / %ld\n", row.what,
                        zoom * 100 / 3277, s, d, stageApart, drawnApart);
            EXPECT_GT(s, 300) << "the masked rectangle shows through it on the stage";
            EXPECT_LE(stageApart, s / 100) << "the renderer masks each pixel the stage masks";
            EXPECT_LE(drawnApart, d / 100) << "and nothing else";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 6 * 2);
}

} // namespace nestedfiltersin3d
