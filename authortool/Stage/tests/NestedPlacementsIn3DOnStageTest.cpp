// Objects placed in 3D inside clips whose instances are themselves placed
// in 3D, or drawn through an effect bitmap: the renderer draws them where
// the live stage draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PlacedIn3DInstanceTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace nestedplacementsin3d {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;
using livestagetest::InkedApart;
using livestagetest::ShowOnly;

// Both drawings written as raw pixels to the folder the variable names.
void Dump(const std::string& name, CBitBuffer& stage, CBitBuffer& drawn)
{
    const char* dump = std::getenv("KESTO_SELECTION_ON_STAGE_DUMP");
    if (!dump)
        return;
    for (auto [bits, kind] : {std::pair{&stage, "stage"}, std::pair{&drawn, "draw"}}) {
        const std::string path = std::string(dump) + "/" + name + "-" + kind + ".raw";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            for (int32_t y = 0; y < bits->height(); ++y)
                std::fwrite(bits->Row(y), 4, static_cast<size_t>(bits->width()), f);
            std::fclose(f);
        }
    }
}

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

// The view drawn by the stage and by the renderer at `zoom`: every pixel
// either inks has one the other inks within a pixel, and the stage inks
// more than a few.
// The extent of what a drawing inks, [xmin, xmax) × [ymin, ymax).
SRECT InkExtent(CBitBuffer& bits)
{
    SRECT r{1 << 30, -(1 << 30), 1 << 30, -(1 << 30)};
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t c = bits.Row(y)[x];
            if ((c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250)
                r = SRECT{std::min(r.xmin, x), std::max(r.xmax, x + 1), std::min(r.ymin, y), std::max(r.ymax, y + 1)};
        }
    return r;
}

// With `hairlinesThinned` (a script object's one-pixel placeholder lines
// turned in depth on a plane turned in depth, foreshortened twice: the
// stage samples them from its copies, thinned where they run aslant of
// the copy's axes, the renderer strokes them whole) the renderer may ink
// beside the stage's lines, within the extent both ink alike (within 2
// pixels: a line thinned to its tip).
void ExpectViewDrawnAlike(OnStageView& view, SFIXED zoom, const std::string& shot, bool hairlinesThinned = false)
{
    view.Zoom(zoom, nullptr);
    CBitBuffer staged, drawn;
    livestagetest::DrawBothWaysInto(view, staged, drawn);
    Dump(shot, staged, drawn);
    const long inked = Inked(staged);
    const long stageApart = InkedApart(staged, drawn), drawnApart = InkedApart(drawn, staged);
    std::printf("%-52s: %ld pixels inked on the stage; %ld and %ld inked apart\n", shot.c_str(), inked, stageApart,
                drawnApart);
    EXPECT_GT(inked, 100) << "the stage draws it";
    EXPECT_EQ(stageApart, 0) << "the renderer draws each pixel the stage draws";
    if (!hairlinesThinned) {
        EXPECT_EQ(drawnApart, 0) << "and nothing else";
        return;
    }
    const SRECT s = InkExtent(staged), d = InkExtent(drawn);
    EXPECT_NEAR(s.xmin, d.xmin, 2) << "and inks the same extent";
    EXPECT_NEAR(s.xmax, d.xmax, 2);
    EXPECT_NEAR(s.ymin, d.ymin, 2);
    EXPECT_NEAR(s.ymax, d.ymax, 2);
}

// Effects' example on a view, a new layer "Placed" on its page holding an
// instance of a new clip, which holds an object placed in 3D: a script
// object, or a clip (the example's box). With `inAnOuterClip` the instance
// stands in another new clip, whose instance is on the layer, turned a
// little, scaled and moved.
struct ClipHoldingAnObjectIn3D {
    // With `richText` (and not `clip`) the object is a rich text container
    // in the fixture font.
    explicit ClipHoldingAnObjectIn3D(bool clip, bool inAnOuterClip = false, bool richText = false)
    {
        OnStageView& view = inView.view;
        if (!inView.example.opened)
            return;
        VersionsOf(inView.example.doc).SetASVersionCache(3);
        view.DeselectAll();
        CPicSymbol* box = placedin3dinstancetest::PlacedIn3DInstance(view);
        if (!box || !box->GetLibraryPage())
            return;
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame* key = layer->FindFrame(0);
        CString name;
        CDocumentPage* symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
        if (!key || !symbol || !symbol->GetContent())
            return;
        CPicObj* top = symbol->GetContent()->GetFirstChild();
        CPicLayer* inside = top ? top->GetCPicLayerPtr() : nullptr;
        if (!inside || !inside->FindFrame(0))
            return;
        if (clip) {
            auto* nested = new CPicSymbol(false);
            inside->FindFrame(0)->AddChild(nested, CPicObj::kLast);
            nested->Attach(box->GetLibraryPage());
            object = nested;
        } else if (richText) {
            const SRECT area{0, 3000, 0, 800};
            object = new CPicVeldsparText(
                &area, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>Kesto 150</p></TextFlow>"),
                false);
            inside->FindFrame(0)->AddChild(object, CPicObj::kLast);
        } else {
            const SRECT area{0, 2000, 0, 1200};
            object = new CPicASObj(&area, CString(u"{\"kind\":\"panel\"}"), false);
            inside->FindFrame(0)->AddChild(object, CPicObj::kLast);
        }
        MATRIX at = picshapetest::Translation(3000, 2000);
        object->SetMatrix(&at);
        instance = new CPicSymbol(false);
        if (inAnOuterClip) {
            CString outerName;
            CDocumentPage* holder = view.CreateNewSymbolNoDialog(2, outerName, 0, kNoParentID);
            CPicObj* holderTop = holder && holder->GetContent() ? holder->GetContent()->GetFirstChild() : nullptr;
            CPicLayer* holderLayer = holderTop ? holderTop->GetCPicLayerPtr() : nullptr;
            if (!holderLayer || !holderLayer->FindFrame(0))
                return;
            holderLayer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
            instance->Attach(symbol);
            outer = new CPicSymbol(false);
            key->AddChild(outer, CPicObj::kLast);
            outer->Attach(holder);
            const double turn = 0.2, scale = 0.8;
            const auto fixed = [](double v) { return static_cast<SFIXED>(std::lround(v * 65536.0)); };
            MATRIX around{fixed(std::cos(turn) * scale), fixed(std::sin(turn) * scale),
                          fixed(-std::sin(turn) * scale), fixed(std::cos(turn) * scale), 70 * 20, -10 * 20};
            outer->SetMatrix(&around);
        } else {
            key->AddChild(instance, CPicObj::kLast);
            instance->Attach(symbol);
        }
        ShowOnly(view.PageObj(), "Placed");
        ready = true;
    }

    void PlaceObject(const Matrix3D& m)
    {
        object->SetMatrix3D(m, false);
        object->Invalidate(CPicObj::kInvalidateSelf);
    }

    // The clip's instance scaled, then moved (twips), then placed by `m`
    // (none: the identity).
    void PlaceInstance(SFIXED scale, SCOORD dx, SCOORD dy, const Matrix3D& m)
    {
        MATRIX placed{scale, 0, 0, scale, dx, dy};
        instance->SetMatrix(&placed);
        instance->SetMatrix3D(m, false);
        instance->Invalidate(CPicObj::kInvalidateSelf);
    }

    void ExpectDrawnAlike(SFIXED zoom, const std::string& shot, bool hairlinesThinned = false)
    {
        ExpectViewDrawnAlike(inView.view, zoom, shot, hairlinesThinned);
    }

    ExampleOnView<OnStageView> inView{"Effects"};
    CPicObj* object = nullptr;
    CPicSymbol* instance = nullptr;
    CPicSymbol* outer = nullptr;
    bool ready = false;
};

// A clip placed in 3D holding an object placed in 3D: the stage projects
// the outer plane and draws what lies on it flat; a clip placed in depth
// on it is seen through both placements, a script object by the flat part
// of its 3D matrix. A plane turned only within the screen has no depth and
// is not projected: the object inside it is projected through it, in the
// root's space. Each for a script object and a clip, turned and facing the
// eye, the clip's instance on the page and in a moved, scaled and turned
// clip, at 100 and 200 %: the renderer draws it where the stage does.
TEST(NestedPlacementsIn3DOnStage, AnObjectPlacedIn3DInsideAClipPlacedIn3DIsDrawnWhereTheStageDrawsIt)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        Matrix3D outer;
    } outers[] = {{"outer-facing", Turned(1, 0, 60)},
                  {"outer-turned-about-y", Turned(1, 0.5f, 30)},
                  {"outer-turned-about-x", Turned(0, -0.4f, 20)},
                  {"outer-turned-in-the-screen", Turned(2, 0.3f, 0)}};
    const struct {
        const char* what;
        Matrix3D inner;
    } inners[] = {{"inner-turned", Turned(1, 0.7f, 40)}, {"inner-facing", Turned(1, 0, 40)}, {"inner-flat", Matrix3D{}}};
    int compared = 0;
    for (const bool clip : {false, true})
    for (const bool inAnOuterClip : {false, true}) {
        SCOPED_TRACE(clip ? "a clip" : "a script object");
        SCOPED_TRACE(inAnOuterClip ? "in an outer clip" : "on the page");
        ClipHoldingAnObjectIn3D scene(clip, inAnOuterClip);
        ASSERT_TRUE(scene.ready);
        for (const auto& o : outers)
            for (const auto& i : inners) {
                SCOPED_TRACE(o.what);
                SCOPED_TRACE(i.what);
                scene.PlaceObject(i.inner);
                scene.PlaceInstance(fixed1 * 5 / 4, -20 * 20, 20 * 20, o.outer);
                ASSERT_TRUE(scene.instance->HasMatrix3D());
                // A script object turned in depth on a plane turned in depth.
                const bool thinned = !clip && std::string(o.what).rfind("outer-turned-about-", 0) == 0 &&
                                     std::string(i.what) == "inner-turned";
                for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                    SCOPED_TRACE(zoom);
                    scene.ExpectDrawnAlike(zoom,
                                           std::string(clip ? "clip-" : "script-object-") +
                                               (inAnOuterClip ? "held-" : "") + o.what + "-" + i.what + "-" +
                                               std::to_string(zoom * 100 / 3277),
                                           thinned);
                    ++compared;
                }
            }
    }
    EXPECT_EQ(compared, 2 * 2 * 4 * 3 * 2);
}

// Where a clip's instance is placed in 3D (the identity: flat).
struct InstancePlaced {
    const char* what;
    Matrix3D placed;
};
const InstancePlaced kFlat{"instance-flat", Matrix3D{}};
const InstancePlaced kFacing{"instance-facing", Turned(1, 0, 50)};
const InstancePlaced kTurned{"instance-turned", Turned(1, 0.4f, 20)};

// A clip drawn through an effect bitmap (cached as a bitmap, or blurred)
// holding an object placed in 3D (by each of `objectPlacements`; by default
// turned): the bitmap holds the object
// where the stage projects it, with the clip's instance placed as each of
// `placements` says: flat, in 3D facing the eye (its plane's contents then
// lie flat on it, and the bitmap is measured so) or turned (its bitmap made
// on its plane). With `inAnOuterClip` the instance stands in a moved,
// scaled and turned clip (the plane projected in the root's space through
// it). Each for a script object and a clip, at 100 and 200 %.
void ExpectDrawnThroughAnEffectBitmapWhereTheStageDrawsIt(
    bool inAnOuterClip, const std::vector<InstancePlaced>& placements,
    const std::vector<InstancePlaced>& objectPlacements = {{"object-turned", Turned(1, 0.7f, 40)}})
{
    livestagetest::ViewsOnStage on;
    int compared = 0;
    for (const bool clip : {false, true})
        for (const bool blurred : {false, true}) {
            SCOPED_TRACE(clip ? "a clip" : "a script object");
            SCOPED_TRACE(blurred ? "blurred" : "cached as a bitmap");
            ClipHoldingAnObjectIn3D scene(clip, inAnOuterClip);
            ASSERT_TRUE(scene.ready);
            if (blurred) {
                OwnedGraphicEffectList blur(new CObList(10));
                blur->AddTail(NewGraphicEffect(kBlurEffectID));
                scene.instance->ChangeGraphicEffectsList(blur.get(), 0, 0, -1, -1);
                ASSERT_TRUE(scene.instance->GetFilters());
            } else {
                scene.instance->SetCacheAsBitmap(true);
            }
            for (const auto& o : objectPlacements)
                for (const auto& p : placements) {
                    SCOPED_TRACE(o.what);
                    SCOPED_TRACE(p.what);
                    scene.PlaceObject(o.placed);
                    scene.PlaceInstance(fixed1 * 5 / 4, -20 * 20, 30 * 20, p.placed);
                    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                        SCOPED_TRACE(zoom);
                        scene.ExpectDrawnAlike(zoom, std::string(clip ? "clip-" : "script-object-") +
                                                         (blurred ? "blurred-" : "cached-") +
                                                         (inAnOuterClip ? "held-" : "") + o.what + "-" + p.what +
                                                         "-" + std::to_string(zoom * 100 / 3277));
                        ++compared;
                    }
                }
        }
    EXPECT_EQ(compared, static_cast<int>(2 * 2 * objectPlacements.size() * placements.size() * 2));
}

TEST(NestedPlacementsIn3DOnStage, AnObjectPlacedIn3DInsideAClipDrawnThroughAnEffectBitmapIsDrawnWhereTheStageDrawsIt)
{
    ExpectDrawnThroughAnEffectBitmapWhereTheStageDrawsIt(false, {kFlat, kFacing, kTurned});
}

TEST(NestedPlacementsIn3DOnStage,
     AClipPlacedIn3DDrawnThroughAnEffectBitmapInsideAMovedClipIsDrawnWhereTheStageDrawsIt)
{
    ExpectDrawnThroughAnEffectBitmapWhereTheStageDrawsIt(true, {kFacing, kTurned});
}

// A clip placed flat in a moved clip: its effect bitmap is measured with
// the 3D object inside projected in the root's space through both clips'
// placements, where the stage shows it (measured as if the moved clip were
// the root, the bitmap's edge cut a few pixels of it off).
TEST(NestedPlacementsIn3DOnStage,
     AClipPlacedFlatDrawnThroughAnEffectBitmapInsideAMovedClipIsDrawnWhereTheStageDrawsIt)
{
    ExpectDrawnThroughAnEffectBitmapWhereTheStageDrawsIt(true, {kFlat},
                                                         {{"object-turned", Turned(1, 0.7f, 40)},
                                                          {"object-turned-about-x", Turned(0, -0.9f, 30)},
                                                          {"object-near-the-eye", Turned(1, 0.3f, -150)}});
}

// The smallest rectangle round the pixels flagged in `where` (of a drawing
// `width` pixels wide); empty (xmin > xmax) when none are.
struct PixelRect {
    int32_t xmin = 1 << 30, xmax = -(1 << 30), ymin = 1 << 30, ymax = -(1 << 30);
};
PixelRect Around(const std::vector<bool>& where, int32_t width)
{
    PixelRect r;
    for (std::size_t i = 0; i < where.size(); ++i)
        if (where[i]) {
            const int32_t x = static_cast<int32_t>(i % static_cast<std::size_t>(width));
            const int32_t y = static_cast<int32_t>(i / static_cast<std::size_t>(width));
            r.xmin = std::min(r.xmin, x), r.xmax = std::max(r.xmax, x);
            r.ymin = std::min(r.ymin, y), r.ymax = std::max(r.ymax, y);
        }
    return r;
}

// A clip placed in 3D (facing the eye, or turned) inside a moved and scaled
// clip edited in place, selected: the stage and the renderer frame it
// alike, round where it is drawn (projected in the root's space through the
// edited instance), not where it would be drawn were the edited clip the
// root; at 100 and 200 %.
TEST(NestedPlacementsIn3DOnStage, AClipPlacedIn3DSelectedInAMovedClipEditedInPlaceIsFramedWhereItIsDrawn)
{
    livestagetest::SelectionsOnStage on;
    const struct {
        const char* what;
        Matrix3D placed;
    } placements[] = {{"facing", Turned(1, 0, 40)}, {"turned", Turned(1, 0.6f, 30)}};
    int compared = 0;
    ClipHoldingAnObjectIn3D scene(true);
    ASSERT_TRUE(scene.ready);
    OnStageView& view = scene.inView.view;
    for (const auto& p : placements) {
        SCOPED_TRACE(p.what);
        scene.PlaceObject(p.placed);
        scene.PlaceInstance(fixed1 * 3 / 2, -40 * 20, 30 * 20, Matrix3D{});
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            view.DeselectAll();
            view.EditSymbolInPlace(scene.instance);
            ASSERT_TRUE(view.InSymbolInPlace());
            view.DeselectAll();
            CBitBuffer plainStaged, plainDrawn, staged, drawn;
            livestagetest::DrawBothWaysInto(view, plainStaged, plainDrawn);
            view.SelectAll(true, false, false, nullptr, false);
            ASSERT_TRUE(scene.object->IsSelected());
            livestagetest::DrawBothWaysInto(view, staged, drawn);
            view.DeselectAll();
            ASSERT_TRUE(view.ExitSymbolInPlace());
            const std::string shot = std::string("selected-") + p.what + "-" + std::to_string(zoom * 100 / 3277);
            Dump(shot, staged, drawn);
            // Where the clip is drawn (its blue), and where each drawing's
            // grey frame is (the marks inside it aside).
            const auto where = [](CBitBuffer& bits, CBitBuffer* plain, auto&& is) {
                std::vector<bool> out(static_cast<std::size_t>(bits.width()) * static_cast<std::size_t>(bits.height()));
                for (int32_t y = 0; y < bits.height(); ++y)
                    for (int32_t x = 0; x < bits.width(); ++x) {
                        const uint32_t c = bits.Row(y)[x];
                        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                        out[static_cast<std::size_t>(y) * static_cast<std::size_t>(bits.width()) +
                            static_cast<std::size_t>(x)] = is(r, g, b) && (!plain || plain->Row(y)[x] != c);
                    }
                return out;
            };
            const auto blue = [](int r, int g, int b) { return r < 100 && g < 150 && b > 150; };
            const auto grey = [](int r, int g, int b) {
                return std::abs(r - g) < 16 && std::abs(g - b) < 16 && r >= 96 && r <= 200;
            };
            const PixelRect box = Around(where(plainStaged, nullptr, blue), plainStaged.width());
            const PixelRect shownFrame = Around(where(staged, &plainStaged, grey), staged.width());
            const PixelRect drawnFrame = Around(where(drawn, &plainDrawn, grey), drawn.width());
            std::printf("%-20s: box %d..%d x %d..%d; framed on the stage %d..%d x %d..%d, by the renderer "
                        "%d..%d x %d..%d\n",
                        shot.c_str(), box.xmin, box.xmax, box.ymin, box.ymax, shownFrame.xmin, shownFrame.xmax,
                        shownFrame.ymin, shownFrame.ymax, drawnFrame.xmin, drawnFrame.xmax, drawnFrame.ymin,
                        drawnFrame.ymax);
            ASSERT_LE(box.xmin, box.xmax) << "the clip is drawn";
            EXPECT_LE(std::abs(shownFrame.xmin - drawnFrame.xmin) + std::abs(shownFrame.xmax - drawnFrame.xmax) +
                          std::abs(shownFrame.ymin - drawnFrame.ymin) + std::abs(shownFrame.ymax - drawnFrame.ymax),
                      1)
                << "the stage and the renderer frame it alike";
            for (const auto& [frame, who] : {std::pair{shownFrame, "the stage"}, std::pair{drawnFrame, "the renderer"}}) {
                SCOPED_TRACE(who);
                // The frame's lines lie just outside the box, within 3 pixels.
                EXPECT_LE(frame.xmin, box.xmin);
                EXPECT_GE(frame.xmin, box.xmin - 3);
                EXPECT_GE(frame.xmax, box.xmax);
                EXPECT_LE(frame.xmax, box.xmax + 3);
                EXPECT_LE(frame.ymin, box.ymin);
                EXPECT_GE(frame.ymin, box.ymin - 3);
                EXPECT_GE(frame.ymax, box.ymax);
                EXPECT_LE(frame.ymax, box.ymax + 3);
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, 4);
}

// A new clip of the view's document holding a filled rectangle (twips) on
// its first keyframe; null when it cannot be made.
CDocumentPage* ClipHoldingARect(OnStageView& view, SRECT r, uint32_t argb)
{
    CString name;
    CDocumentPage* symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
    CPicObj* top = symbol && symbol->GetContent() ? symbol->GetContent()->GetFirstChild() : nullptr;
    CPicLayer* layer = top ? top->GetCPicLayerPtr() : nullptr;
    CPicFrame* key = layer ? layer->FindFrame(0) : nullptr;
    if (!key)
        return nullptr;
    picshapetest::AddFilledRect(key, r, argb);
    return symbol;
}

// A new layer named `name` on top of `page`.
CPicLayer* NewLayer(CPicPage* page, const char* name)
{
    auto* layer = new CPicLayer;
    page->AddChild(layer, CPicObj::kLast);
    layer->Create();
    layer->SetName(CString::FromUtf8(name), false);
    return layer;
}

// Effects' example with only two new layers shown: "Masked", a large
// rectangle, under the mask "Mask" (both locked, so the mask applies),
// which holds an instance of a new clip holding a rectangle. With
// `inAClip` the two layers are a new clip's, whose instance stands alone
// on a new layer of the page.
struct ClipInAMask {
    explicit ClipInAMask(bool inAClip = false)
    {
        OnStageView& view = inView.view;
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        CPicPage* page = view.PageObj();
        CPicLayer* holder = nullptr;
        if (inAClip) {
            CString name;
            CDocumentPage* symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
            holder = NewLayer(view.PageObj(), "Holder");
            if (!symbol || !symbol->GetContent() || !holder->FindFrame(0))
                return;
            page = symbol->GetContent();
            auto* holding = new CPicSymbol(false);
            holder->FindFrame(0)->AddChild(holding, CPicObj::kLast);
            holding->Attach(symbol);
        }
        CPicLayer* masked = NewLayer(page, "Masked");
        CPicLayer* mask = NewLayer(page, "Mask");
        CPicFrame* key = mask->FindFrame(0);
        if (!masked->FindFrame(0) || !key)
            return;
        picshapetest::AddFilledRect(masked->FindFrame(0), SRECT{0, 11000, 0, 8000}, 0xff30a040u);
        mask->SetClipper(true, true);
        if (masked->ClippedBy() != mask || !masked->IsLayerLocked() || !mask->IsLayerLocked())
            return;
        for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext())
            if (CPicLayer* layer = row->GetCPicLayerPtr())
                layer->SetHidden(layer != mask && layer != masked && layer != holder, false);
        CDocumentPage* clip = ClipHoldingARect(view, SRECT{0, 2400, 0, 1600}, 0xffc06020u);
        if (!clip)
            return;
        instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(clip);
        ready = true;
    }

    // The renderer's drawing of the view at `zoom`.
    void DrawnAt(SFIXED zoom, CBitBuffer& drawn)
    {
        inView.view.Zoom(zoom, nullptr);
        CBitBuffer staged;
        livestagetest::DrawBothWaysInto(inView.view, staged, drawn);
    }

    ExampleOnView<OnStageView> inView{"Effects"};
    CPicSymbol* instance = nullptr;
    bool ready = false;
};

// A clip placed in 3D in a mask: the stage projects nothing inside a mask
// (a node there lies by the flat part of its 3D matrix), so the renderer
// clips what the mask masks as it does with the clip placed in 2D by that
// flat part. Facing the eye, turned about y and about x, and turned only
// within the screen; the mask on the page and in a clip; at 100 and 200 %.
TEST(NestedPlacementsIn3DOnStage, AClipPlacedIn3DInAMaskClipsAsPlacedFlatByItsFlatPart)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        Matrix3D placed;
    } rows[] = {{"facing", Turned(1, 0, 60)},
                {"turned-about-y", Turned(1, 0.5f, 30)},
                {"turned-about-x", Turned(0, -0.4f, 20)},
                {"turned-in-the-screen", Turned(2, 0.3f, 0)}};
    MATRIX at = picshapetest::Translation(2000, 1600);
    int compared = 0;
    for (const bool inAClip : {false, true})
    for (const auto& row : rows) {
        SCOPED_TRACE(inAClip ? "in a clip" : "on the page");
        SCOPED_TRACE(row.what);
        ClipInAMask inThreeD(inAClip), flat(inAClip);
        ASSERT_TRUE(inThreeD.ready && flat.ready);
        inThreeD.instance->SetMatrix(&at);
        inThreeD.instance->SetMatrix3D(row.placed, false);
        inThreeD.instance->Invalidate(CPicObj::kInvalidateSelf);
        ASSERT_TRUE(inThreeD.instance->HasMatrix3D());
        Matrix3D adjusted;
        inThreeD.instance->GetAdjustedMatrix3D(&adjusted, true);
        MATRIX flatPart = Flat3DMatrix(adjusted);
        flat.instance->SetMatrix(&flatPart);
        flat.instance->Invalidate(CPicObj::kInvalidateSelf);
        ASSERT_FALSE(flat.instance->HasMatrix3D());
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            CBitBuffer drawn, expected;
            inThreeD.DrawnAt(zoom, drawn);
            flat.DrawnAt(zoom, expected);
            const std::string shot = std::string("mask-") + (inAClip ? "in-a-clip-" : "") + row.what + "-" +
                                     std::to_string(zoom * 100 / 3277);
            Dump(shot, expected, drawn);
            const long inked = Inked(expected);
            const long missing = InkedApart(expected, drawn), extra = InkedApart(drawn, expected);
            std::printf("%-52s: %ld pixels masked in placed flat; %ld and %ld inked apart\n", shot.c_str(), inked,
                        missing, extra);
            EXPECT_GT(inked, 1000) << "the mask lets the rectangle show through the clip";
            EXPECT_EQ(missing, 0) << "the clip in 3D masks each pixel it masks placed flat";
            EXPECT_EQ(extra, 0) << "and nothing else";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 2 * 4 * 2);
}

// A clip in a mask clips what the mask masks on the stage as in the
// renderer: the stage draws the clip's timeline into the mask whole (the
// mask's drawing is no probe that stops at the timeline), so the masked
// rectangle shows through the clip's rectangle. The clip placed flat,
// placed in 3D facing the eye and turned about y; the mask on the page and
// in a clip; at 100 and 200 %, then with a second rectangle in the clip.
TEST(NestedPlacementsIn3DOnStage, AClipInAMaskClipsOnTheStageAsInTheRenderer)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        bool inThreeD;
        Matrix3D placed;
    } rows[] = {{"flat", false, Matrix3D{}},
                {"facing", true, Turned(1, 0, 60)},
                {"turned-about-y", true, Turned(1, 0.5f, 30)}};
    MATRIX at = picshapetest::Translation(2000, 1600);
    int compared = 0;
    for (const bool inAClip : {false, true})
        for (const auto& row : rows) {
            SCOPED_TRACE(inAClip ? "in a clip" : "on the page");
            SCOPED_TRACE(row.what);
            ClipInAMask scene(inAClip);
            ASSERT_TRUE(scene.ready);
            scene.instance->SetMatrix(&at);
            if (row.inThreeD)
                scene.instance->SetMatrix3D(row.placed, false);
            scene.instance->Invalidate(CPicObj::kInvalidateSelf);
            ASSERT_EQ(scene.instance->HasMatrix3D(), row.inThreeD);
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(zoom);
                ExpectViewDrawnAlike(scene.inView.view, zoom,
                                     std::string("mask-stage-") + (inAClip ? "in-a-clip-" : "") + row.what + "-" +
                                         std::to_string(zoom * 100 / 3277));
                ++compared;
            }
            // A second rectangle in the clip reaches the mask on the stage.
            CPicPage* timeline = scene.instance->Symbol();
            CPicObj* top = timeline ? timeline->GetFirstChild() : nullptr;
            CPicLayer* inside = top ? top->GetCPicLayerPtr() : nullptr;
            ASSERT_TRUE(inside && inside->FindFrame(0));
            picshapetest::AddFilledRect(inside->FindFrame(0), SRECT{3000, 5000, 0, 1000}, 0xff2060c0u);
            inside->FindFrame(0)->Invalidate(CPicObj::kInvalidateSelf);
            ExpectViewDrawnAlike(scene.inView.view, 3277,
                                 std::string("mask-stage-") + (inAClip ? "in-a-clip-" : "") + row.what + "-grown");
            ++compared;
        }
    EXPECT_EQ(compared, 2 * 3 * 3);
}

// A rich text container placed in 3D inside a clip placed in 3D: the stage
// projects the clip's plane and draws the text flat on it, by the flat part
// of its 3D matrix; a plane turned only within the screen is not projected,
// and the text inside it is projected through it. The renderer draws the
// text there too: every pixel either inks has one the other inks within a
// pixel. Facing the eye, turned about y and turned within the screen, the
// text turned or facing; at 100 and 200 %.
TEST(NestedPlacementsIn3DOnStage, ARichTextPlacedIn3DInsideAClipPlacedIn3DIsDrawnWhereTheStageDrawsIt)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    ClipHoldingAnObjectIn3D scene(false, false, true);
    ASSERT_TRUE(scene.ready);
    auto* player = static_cast<CStagePlayer*>(scene.inView.example.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_TRUE(player);
    player->InitializeVeldspar(true);
    const struct {
        const char* what;
        Matrix3D outer;
    } outers[] = {{"outer-facing", Turned(1, 0, 60)},
                  {"outer-turned-about-y", Turned(1, 0.5f, 30)},
                  {"outer-turned-in-the-screen", Turned(2, 0.3f, 0)}};
    const struct {
        const char* what;
        Matrix3D inner;
    } inners[] = {{"text-turned", Turned(1, 0.7f, 40)}, {"text-facing", Turned(1, 0, 40)}};
    int compared = 0;
    for (const auto& o : outers)
        for (const auto& i : inners) {
            SCOPED_TRACE(o.what);
            SCOPED_TRACE(i.what);
            scene.PlaceObject(i.inner);
            scene.PlaceInstance(fixed1 * 5 / 4, -20 * 20, 20 * 20, o.outer);
            ASSERT_TRUE(scene.object->HasMatrix3D() && scene.instance->HasMatrix3D());
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(zoom);
                scene.ExpectDrawnAlike(zoom, std::string("rich-text-") + o.what + "-" + i.what + "-" +
                                                 std::to_string(zoom * 100 / 3277));
                ++compared;
            }
        }
    EXPECT_EQ(compared, 3 * 2 * 2);
}

} // namespace nestedplacementsin3d
