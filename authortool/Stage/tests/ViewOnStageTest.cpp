// An editing view drawing its page through the live stage: the page shown
// on the view's stage level, composed per dirty rectangle over the view's
// under-layer and under its over-layer; and every shipped example drawn so
// agreeing with the renderer's drawing of the same view. With
// KESTO_VIEW_ON_STAGE_DUMP naming a folder, both drawings of each example
// are written there (raw 32-bit rows, 640 pixels wide).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "LiveStage/ViewStage.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "testing/ShippedExamples.h"

namespace viewonstage {

namespace fs = std::filesystem;

class OnStageView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, kWidth, 0, kHeight}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, kWidth, kHeight}; }
    bool IsActiveView() override { return true; }
    using CSketchView::Draw;
    bool Draw(CBitBuffer* buffer, const SRECT* rect) override
    {
        ++draws;
        return CSketchView::Draw(buffer, rect);
    }
    CBitBuffer& Bits() { return bits_; }
    static constexpr int32_t kWidth = 640, kHeight = 480;
    int draws = 0;
};

// The stage movie is where the views look for it, and the switch is on
// for the test.
using livestagetest::ViewsOnStage;

using livestagetest::Outliers;

using livestagetest::Copy;

// The whole view drawn through the stage (it must draw there) into
// `staged`, then by the renderer, left in the view's bits.
void DrawBothWays(OnStageView& view, CBitBuffer& staged)
{
    view.InvalidateBufferRect(nullptr);
    ASSERT_TRUE(view.UpdateBuffer());
    ASSERT_TRUE(view.DrawsOnStage());
    Copy(view.Bits(), staged);
    view.SetUseZuzorArod(false);
    view.InvalidateBufferRect(nullptr);
    ASSERT_TRUE(view.UpdateBuffer());
    view.SetUseZuzorArod(true);
}

using livestagetest::OpenExample;

TEST(ViewOnStage, TheViewsPageIsDrawnOnItsLevelAndComposedBetweenItsLayers)
{
    ViewsOnStage on;
    OpenExample welcome("Welcome");
    ASSERT_TRUE(welcome.opened);
    OnStageView view;
    view.SetPage(welcome.doc.GetFirstPage());
    ASSERT_TRUE(view.UpdateBuffer());
    CStagePlayer* player = welcome.manager->Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(view.GetStagePlayer(false), player);
    ASSERT_TRUE(player->PagesOnStage());
    const ViewStage* stage = player->ViewStageOf(&view);
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->Levels().size(), 1u);
    EXPECT_EQ(stage->Levels().front().timeline, view.PageObj());
    EXPECT_TRUE(view.PageObj()->HasStagePresence());
    CBitBuffer staged;
    Copy(view.Bits(), staged);

    // A part drawn again alone repaints only that part, the same pixels.
    const SRECT part{100, 164, 100, 164};
    for (int32_t y = part.ymin; y < part.ymax; ++y)
        for (int32_t x = part.xmin; x < part.xmax; ++x)
            view.Bits().Row(y)[x] = 0xFF00FF00u;
    view.InvalidateBufferRect(&part);
    ASSERT_TRUE(view.UpdateBuffer());
    EXPECT_EQ(Outliers(view.Bits(), staged), 0.0);
    EXPECT_EQ(view.draws, 2);

    // Switched off (as "zuzorarod.disable now" does), the view forgets the
    // player and draws through the renderer, with the same pixels.
    welcome.manager->SetEnabled(false);
    welcome.manager->ReleaseAllPlayers(false);
    EXPECT_EQ(view.GetStagePlayer(false), nullptr);
    EXPECT_EQ(view.Bits().LockCount(), 0);   // the player no longer holds the bitmap
    view.InvalidateBufferRect(nullptr);
    ASSERT_TRUE(view.UpdateBuffer());
    EXPECT_EQ(welcome.manager->Player(), nullptr);
    EXPECT_FALSE(view.PageObj()->HasStagePresence());
    EXPECT_EQ(Outliers(view.Bits(), staged), 0.0);
}

// A script-backed object has nothing on the stage yet: while the view's frame
// shows one (in a group too), the page is drawn by the renderer, which draws
// its box; taken away, the stage draws the page again.
TEST(ViewOnStage, APageShowingAScriptObjectStaysOnTheStageWithTheObjectOnIt)
{
    ViewsOnStage on;
    OpenExample welcome("Welcome");
    ASSERT_TRUE(welcome.opened);
    OnStageView view;
    view.SetPage(welcome.doc.GetFirstPage());
    view.DeselectAll();
    ASSERT_TRUE(view.UpdateBuffer());
    ASSERT_TRUE(view.DrawsOnStage());
    CPicLayer* layer = view.PageObj()->GetLayerFromIndex(0);
    ASSERT_TRUE(layer && layer->FindFrame(0));
    CPicFrame* key = layer->FindFrame(0);

    // A script-backed object in a group on the frame shown: the stage shows
    // it (its placeholder box), so the view goes on drawing through it.
    const SRECT box{0, 2000, 0, 1000};
    auto* object = new CPicASObj(&box, CString(u"{}"), false);
    auto* group = new CPicShape(false);
    key->AddChild(group, CPicObj::kLast);
    group->AddChild(object, CPicObj::kLast);
    view.InvalidateDocRect(nullptr, false, true);
    ASSERT_TRUE(view.UpdateBuffer());
    EXPECT_TRUE(view.DrawsOnStage());
    EXPECT_TRUE(object->HasStagePresence()) << "the object is on the stage";
    group->Orphan();
    delete group;
    EXPECT_TRUE(view.DrawsOnStage());
}

// Examples that cannot agree yet, with the reason.
const std::map<std::string, std::string>& ExpectedExceptions()
{
    static const std::map<std::string, std::string> exceptions = {
    };
    return exceptions;
}

TEST(ViewOnStage, EveryExampleDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    const std::vector<std::string> names = kestotest::ShippedExampleNames(KESTO_EXAMPLES_DIR);
    ASSERT_GE(names.size(), 10u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        OpenExample example(name);
        ASSERT_TRUE(example.opened);
        // (Texts too: with an input text's border placed by whole pixels
        // at each level it lay a pixel low at 200 %, 0.27 % of the view.)
        const double allowed = 0.001;
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            OnStageView view;
            view.SetPage(example.doc.GetFirstPage());
            view.Zoom(zoom, nullptr);
            // (A view with a selection draws through the renderer.)
            view.DeselectAll();
            view.InvalidateBufferRect(nullptr);
            ASSERT_TRUE(view.UpdateBuffer());
            CStagePlayer* player = example.manager->Player();
            ASSERT_NE(player, nullptr);
            ASSERT_TRUE(player->PagesOnStage());
            ASSERT_TRUE(view.DrawsOnStage());
            EXPECT_TRUE(view.PageObj()->HasStagePresence());
            CBitBuffer staged;
            Copy(view.Bits(), staged);
            // The renderer's drawing of the same view.
            view.SetUseZuzorArod(false);
            view.InvalidateBufferRect(nullptr);
            ASSERT_TRUE(view.UpdateBuffer());
            view.SetUseZuzorArod(true);
            const double outliers = Outliers(view.Bits(), staged);
            std::printf("%-12s %3d %%: %.4f %% outliers\n", name.c_str(), zoom * 100 / 3277, outliers * 100);
            if (const char* dump = std::getenv("KESTO_VIEW_ON_STAGE_DUMP")) {
                for (auto [bits, kind] : {std::pair{&staged, "stage"}, std::pair{&view.Bits(), "draw"}}) {
                    const std::string path = std::string(dump) + "/" + name + "-" + std::to_string(zoom) + "-" + kind + ".raw";
                    if (FILE* f = std::fopen(path.c_str(), "wb")) {
                        for (int32_t y = 0; y < bits->height(); ++y)
                            std::fwrite(bits->Row(y), 4, static_cast<size_t>(bits->width()), f);
                        std::fclose(f);
                    }
                }
            }
            const auto exception = ExpectedExceptions().find(name);
            if (exception != ExpectedExceptions().end()) {
                std::printf("%s at %d %%: %.4f %% outliers (expected: %s)\n", name.c_str(), zoom * 100 / 3277,
                            outliers * 100, exception->second.c_str());
                continue;
            }
            EXPECT_LE(outliers, allowed);
        }
    }
}

// One open view zoomed in and out again: its texts' shapes are built again
// for each new scale (their glyphs sit on the device's quarter pixels), so
// the stage draws them as the renderer does after every zoom step.
TEST(ViewOnStage, ZoomingAnOpenViewBuildsItsTextsAgainForTheNewScale)
{
    ViewsOnStage on;
    for (const char* name : {"Text", "TextFields"}) {
        SCOPED_TRACE(name);
        OpenExample example(name);
        ASSERT_TRUE(example.opened);
        OnStageView view;
        view.SetPage(example.doc.GetFirstPage());
        view.DeselectAll();
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}, SFIXED{3277}, SFIXED{3 * 3277 / 2}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            CBitBuffer staged;
            ASSERT_NO_FATAL_FAILURE(DrawBothWays(view, staged));
            const double outliers = Outliers(view.Bits(), staged);
            std::printf("%s zoomed to %d %%: %.4f %% outliers\n", name, zoom * 100 / 3277, outliers * 100);
            EXPECT_LE(outliers, 0.001);
        }
    }
}

// A text inside a symbol in an open view: its instance moved by a fraction
// of a pixel, then scaled, the stage builds the text again on the device's
// quarter pixels where the renderer now puts its glyphs.
TEST(ViewOnStage, ATextInAnInstanceMovedOrScaledInAnOpenViewIsBuiltAgainWhereTheRendererPutsIt)
{
    ViewsOnStage on;
    ObjectStoreClassInit();
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    CSketchDoc doc(4);
    ASSERT_TRUE(doc.OnNewDocument());
    auto* symbol = new CDocumentPage(ModelOf(&doc));
    symbol->Create(ModelOf(&doc), true);
    symbol->SetSymbolType(CDocumentPage::kGraphic);
    PagesOf(doc).AddSymbol(symbol, PagesOf(doc).GetFirstSymbol(), false);
    auto* text = new CPicText;
    const std::u16string words = u"Kesto 150";
    text->InsertValidWideChars(words.c_str(), int(words.size()), text->glyphs[0].styleIndex);
    for (CTextStyle& style : text->styles)
        style.size = 800;
    text->frameRect = SRECT{0, 6000, 0, 1200};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    text->matrix.tx = 133;
    text->matrix.ty = 171;
    symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(text);
    auto* instance = new CPicSymbol(false);
    doc.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    GiveLiveStage(doc);
    OnStageView view;
    view.SetPage(doc.GetFirstPage());
    view.DeselectAll();
    const MATRIX placements[] = {MATRIX{fixed1, 0, 0, fixed1, 1000, 1000}, MATRIX{fixed1, 0, 0, fixed1, 1007, 1013},
                                 MATRIX{SFIXED(fixed1 * 1.37), 0, 0, SFIXED(fixed1 * 0.83), 1007, 1013}};
    for (const MATRIX& placement : placements) {
        SCOPED_TRACE(placement.a * 1000 + placement.tx);
        MATRIX m = placement;
        instance->SetMatrix(&m);
        view.InvalidateDocRect(nullptr, false, true);
        CBitBuffer staged;
        ASSERT_NO_FATAL_FAILURE(DrawBothWays(view, staged));
        // Over the text's area (the rest of the view is the empty page): the
        // glyphs placed without the instance's matrix differ in about 3 %.
        const SRECT area{40, 520, 40, 130};
        long off = 0;
        for (int32_t y = area.ymin; y < area.ymax; ++y)
            for (int32_t x = area.xmin; x < area.xmax; ++x) {
                const auto* p = reinterpret_cast<const uint8_t*>(&view.Bits().Row(y)[x]);
                const auto* q = reinterpret_cast<const uint8_t*>(&staged.Row(y)[x]);
                bool differs = false;
                for (int c = 0; c < 4; ++c)
                    differs = differs || std::abs(int{p[c]} - int{q[c]}) > 2;
                off += differs;
            }
        const double outliers = double(off) / ((area.xmax - area.xmin) * (area.ymax - area.ymin));
        std::printf("text in an instance at %d/%d twips, %.2f wide: %.4f %% outliers\n", placement.tx, placement.ty,
                    placement.a / 65536.0, outliers * 100);
        EXPECT_LE(outliers, 0.01);
    }
}

} // namespace viewonstage

namespace viewonstage {

// The motion path of a motion tween on the current layer, in an open view at
// a frame inside the span: the stage draws its frame markers and lays it
// over the moving object, as the renderer does, at 100 % and 200 %.
TEST(ViewOnStage, AMotionPathShowsItsFrameMarkersOverTheMovingObjectAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    OpenExample motion("Motion");
    ASSERT_TRUE(motion.opened);
    OnStageView view;
    view.SetPage(motion.doc.GetFirstPage());
    CPicPage* page = view.PageObj();
    ASSERT_NE(page, nullptr);
    CPicLayer* ball = nullptr;
    for (int i = 0; CPicLayer* layer = page->GetLayerFromIndex(i); ++i)
        if (layer->GetName() == CString(u"Ball"))
            ball = layer;
    ASSERT_NE(ball, nullptr);
    CPicFrame* span = ball->FindFrame(0);
    ASSERT_TRUE(span && span->GetSpanType() == CPicFrame::kMotionSpan);
    ball->SetCurrent();
    ASSERT_EQ(page->GetCurrentLayer(), ball);
    view.SetActiveFrame(4);
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{3 * 3277 / 2}}) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        view.DeselectAll();
        CBitBuffer staged;
        ASSERT_NO_FATAL_FAILURE(DrawBothWays(view, staged));
        // The markers are in the layer's colour where the renderer drew them,
        // the one at the ball's centre too.
        const uint32_t red = 0xFFFF0000u;
        long markerPixels = 0, missing = 0;
        SRECT around;
        RectSetEmpty(&around);
        for (int32_t y = 0; y < staged.height(); ++y)
            for (int32_t x = 0; x < staged.width(); ++x)
                if (view.Bits().Row(y)[x] == red) {
                    ++markerPixels;
                    missing += staged.Row(y)[x] != red;
                    const SRECT pixel{x, x + 1, y, y + 1};
                    if (RectIsEmpty(&around))
                        around = pixel;
                    else
                        RectUnion(&around, &pixel, &around);
                }
        EXPECT_GT(markerPixels, 50);
        EXPECT_EQ(missing, 0);
        ASSERT_FALSE(RectIsEmpty(&around));
        // Path, markers and ball agree with the renderer's around the path;
        // and so does the whole view, the boxes tweened in 3D in their
        // places too (placed on the renderer's quarter pixels under their
        // perspective), the blurred one's edges at 149 % too, which lie on
        // sub-pixel rows and are taken at the effect bitmap's scale (without
        // it 0.98 % of the view, up to 12 a channel apart).
        const double whole = Outliers(view.Bits(), staged);
        EXPECT_LE(whole, 0.0001);
        RectInset(-30, &around);
        const SRECT inView{0, staged.width(), 0, staged.height()};
        RectIntersect(&around, &inView, &around);
        CBitBuffer stagePart, drawPart;
        ASSERT_TRUE(stagePart.CreateBits(around.xmax - around.xmin, around.ymax - around.ymin));
        ASSERT_TRUE(drawPart.CreateBits(around.xmax - around.xmin, around.ymax - around.ymin));
        for (int32_t y = around.ymin; y < around.ymax; ++y)
            for (int32_t x = around.xmin; x < around.xmax; ++x) {
                stagePart.Row(y - around.ymin)[x - around.xmin] = staged.Row(y)[x];
                drawPart.Row(y - around.ymin)[x - around.xmin] = view.Bits().Row(y)[x];
            }
        const double outliers = Outliers(drawPart, stagePart);
        std::printf("Motion path at %d %%: %ld pixels in the layer colour, %ld not on the stage; %.4f %% outliers "
                    "around the path, %.4f %% in the view\n",
                    zoom * 100 / 3277, markerPixels, missing, outliers * 100, whole * 100);
        EXPECT_LE(outliers, 0.002);
        if (const char* dump = std::getenv("KESTO_VIEW_ON_STAGE_DUMP")) {
            for (auto [bits, kind] : {std::pair{&staged, "stage"}, std::pair{&view.Bits(), "draw"}}) {
                const std::string path = std::string(dump) + "/MotionPath-" + std::to_string(zoom) + "-" + kind + ".raw";
                if (FILE* f = std::fopen(path.c_str(), "wb")) {
                    for (int32_t y = 0; y < bits->height(); ++y)
                        std::fwrite(bits->Row(y), 4, static_cast<size_t>(bits->width()), f);
                    std::fclose(f);
                }
            }
        }
    }
}

} // namespace viewonstage

namespace viewonstage {

// A box placed 100 pixels deep: selected, the view goes on drawing it
// through the stage, in its perspective as when it is not selected: the two
// pictures differ only by the selection's highlight; the renderer frames
// it alike.
TEST(ViewOnStage, AThreeDimensionalInstanceKeepsItsPerspectiveWhenSelected)
{
    ViewsOnStage on;
    OpenExample effects("Effects");
    ASSERT_TRUE(effects.opened);
    OnStageView view;
    view.SetPage(effects.doc.GetFirstPage());
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        view.DeselectAll();
        view.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(view.UpdateBuffer());
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        Copy(view.Bits(), staged);
        // The box alone, by a touch at its centre (the vanishing point).
        PATH touch;
        PathInit(&touch);
        const SRECT spot{5500 - 20, 5500 + 20, 4000 - 20, 4000 + 20};
        PathMakeRect(&touch, &spot);
        view.SelectArea(&touch, true, true, false);
        PathFree(&touch);
        ASSERT_EQ(view.GetSelectionCount(), 1);
        view.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(view.UpdateBuffer());
        EXPECT_TRUE(view.DrawsOnStage()) << "a selected 3D instance goes on drawing through the stage";
        // The box's colour covers as many pixels, but for those under the
        // highlight's edge and the registration mark (drawn flat, as if at
        // no depth, it would cover two fifths more).
        std::map<uint32_t, long> counts;
        for (int32_t y = 0; y < staged.height(); ++y)
            for (int32_t x = 0; x < staged.width(); ++x)
                if (staged.Row(y)[x] != 0xFFFFFFFFu)
                    ++counts[staged.Row(y)[x]];
        ASSERT_FALSE(counts.empty());
        const uint32_t colour =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        long before = 0, after = 0;
        for (int32_t y = 0; y < staged.height(); ++y)
            for (int32_t x = 0; x < staged.width(); ++x) {
                before += staged.Row(y)[x] == colour;
                after += view.Bits().Row(y)[x] == colour;
            }
        const double outliers = Outliers(view.Bits(), staged);
        std::printf("Effects selected at %d %%: box %ld pixels on the stage, %ld selected; %.4f %% outliers\n",
                    zoom * 100 / 3277, before, after, outliers * 100);
        EXPECT_GT(before, 1000);
        EXPECT_LE(after, before);
        EXPECT_GE(after, before * 4 / 5);
        EXPECT_LE(outliers, 0.01);
        CBitBuffer selected;
        Copy(view.Bits(), selected);
        view.SetUseZuzorArod(false);
        view.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(view.UpdateBuffer());
        view.SetUseZuzorArod(true);
        const double drawn = Outliers(view.Bits(), selected);
        std::printf("  the renderer's picture of it: %.4f %% outliers\n", drawn * 100);
        EXPECT_LE(drawn, 0.001);
        if (const char* dump = std::getenv("KESTO_VIEW_ON_STAGE_DUMP")) {
            for (auto [bits, kind] : {std::pair{&staged, "stage"}, std::pair{&selected, "selected"}}) {
                const std::string path = std::string(dump) + "/Effects3D-" + std::to_string(zoom) + "-" + kind + ".raw";
                if (FILE* f = std::fopen(path.c_str(), "wb")) {
                    for (int32_t y = 0; y < bits->height(); ++y)
                        std::fwrite(bits->Row(y), 4, static_cast<size_t>(bits->width()), f);
                    std::fclose(f);
                }
            }
        }
    }
}

} // namespace viewonstage

namespace viewonstage {

// The first instance placed in 3D on the page's first frame.
CPicSymbol* FirstThreeDInstance(CPicPage* page)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        CPicFrame* key = layer ? layer->FindFrame(0) : nullptr;
        for (CPicObj* o = key ? key->GetFirstChild() : nullptr; o; o = o->GetNext())
            if (o->IsPicSymbol() && static_cast<CPicSymbol*>(o)->HasMatrix3D())
                return static_cast<CPicSymbol*>(o);
    }
    return nullptr;
}

// Effects' box turned in depth about its vertical and its horizontal axis:
// no 2D matrix gives its perspective, and the renderer draws it as the
// stage paints it, its contents drawn flat into a copy and read back
// through the perspective: 0.00-0.04 % of the view apart at 100 %, 0.01-
// 0.10 % at 200 % (drawn flat by the part of its 3D matrix that lies in the
// plane, 0.18-0.95 % and 0.37-3.7 %).
TEST(ViewOnStage, AnInstanceTurnedInDepthIsDrawnInThePerspectiveTheStageShows)
{
    ViewsOnStage on;
    OpenExample effects("Effects");
    ASSERT_TRUE(effects.opened);
    CPicSymbol* box = FirstThreeDInstance(effects.doc.GetFirstPage()->GetContent());
    ASSERT_NE(box, nullptr);
    Matrix3D placed;
    box->GetMatrix3D(&placed);
    OnStageView view;
    view.SetPage(effects.doc.GetFirstPage());
    view.DeselectAll();
    const struct {
        int axis;
        float radians;
    } turns[] = {{1, 0.7f}, {0, -0.5f}, {1, -1.2f}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.axis * 10 + turn.radians);
        Matrix3D turned = placed;
        turned.preRotateAboutAxis(turn.axis, turn.radians);
        box->SetMatrix3D(turned, false);
        box->Invalidate(CPicObj::kInvalidateSelf);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            view.InvalidateDocRect(nullptr, false, true);
            CBitBuffer staged;
            ASSERT_NO_FATAL_FAILURE(DrawBothWays(view, staged));
            long inked = 0;
            for (int32_t y = 0; y < staged.height(); ++y)
                for (int32_t x = 0; x < staged.width(); ++x)
                    inked += staged.Row(y)[x] != 0xFFFFFFFFu;
            const double outliers = Outliers(view.Bits(), staged);
            std::printf("Effects' box turned %.1f about axis %d at %d %%: %ld pixels inked, %.4f %% outliers\n",
                        double(turn.radians), turn.axis, zoom * 100 / 3277, inked, outliers * 100);
            EXPECT_GT(inked, 1000);
            EXPECT_LE(outliers, 0.001);
            if (const char* dump = std::getenv("KESTO_VIEW_ON_STAGE_DUMP")) {
                for (auto [bits, kind] : {std::pair{&staged, "stage"}, std::pair{&view.Bits(), "draw"}}) {
                    const std::string path = std::string(dump) + "/Turned-" + std::to_string(turn.axis) + "-" +
                                             std::to_string(zoom) + "-" + kind + ".raw";
                    if (FILE* f = std::fopen(path.c_str(), "wb")) {
                        for (int32_t y = 0; y < bits->height(); ++y)
                            std::fwrite(bits->Row(y), 4, static_cast<size_t>(bits->width()), f);
                        std::fclose(f);
                    }
                }
            }
        }
    }
}

} // namespace viewonstage

namespace viewonstage {

// A text in an instance placed in 3D facing the eye, in an open view: moved
// deeper, the instance is seen smaller, and the text's shape is built again
// for the device matrix it is now painted through, where the renderer
// draws it: its glyphs on the quarter pixels the renderer's chain of
// matrices puts them on (0.31 / 0.27 / 0.40 % of the text's area apart; on
// the whole pixel of the perspective's offset 1.75 / 0.27 / 1.70 %).
TEST(ViewOnStage, ATextInAnInstanceMovedInDepthIsBuiltAgainWhereTheRendererPutsIt)
{
    ViewsOnStage on;
    ObjectStoreClassInit();
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    CSketchDoc doc(4);
    ASSERT_TRUE(doc.OnNewDocument());
    auto* symbol = new CDocumentPage(ModelOf(&doc));
    symbol->Create(ModelOf(&doc), true);
    symbol->SetSymbolType(CDocumentPage::kGraphic);
    PagesOf(doc).AddSymbol(symbol, PagesOf(doc).GetFirstSymbol(), false);
    auto* text = new CPicText;
    const std::u16string words = u"Kesto 150";
    text->InsertValidWideChars(words.c_str(), int(words.size()), text->glyphs[0].styleIndex);
    for (CTextStyle& style : text->styles)
        style.size = 800;
    text->frameRect = SRECT{0, 6000, 0, 1200};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    text->matrix.tx = 133;
    text->matrix.ty = 171;
    symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(text);
    auto* instance = new CPicSymbol(false);
    doc.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    MATRIX placed{fixed1, 0, 0, fixed1, 1007, 1013};
    instance->SetMatrix(&placed);
    GiveLiveStage(doc);
    OnStageView view;
    view.SetPage(doc.GetFirstPage());
    view.DeselectAll();
    for (const double depth : {100.0, 200.0, 50.0}) {
        SCOPED_TRACE(depth);
        Matrix3D deep(MATRIX{fixed1, 0, 0, fixed1, 0, 0});
        deep.m[14] = static_cast<float>(depth * 20);
        instance->SetMatrix3D(deep, false);
        instance->Invalidate(CPicObj::kInvalidateSelf);
        view.InvalidateDocRect(nullptr, false, true);
        CBitBuffer staged;
        ASSERT_NO_FATAL_FAILURE(DrawBothWays(view, staged));
        // Over the text's area (the rest of the view is the empty page).
        const SRECT area{40, 520, 40, 160};
        long off = 0;
        for (int32_t y = area.ymin; y < area.ymax; ++y)
            for (int32_t x = area.xmin; x < area.xmax; ++x) {
                const auto* p = reinterpret_cast<const uint8_t*>(&view.Bits().Row(y)[x]);
                const auto* q = reinterpret_cast<const uint8_t*>(&staged.Row(y)[x]);
                bool differs = false;
                for (int c = 0; c < 4; ++c)
                    differs = differs || std::abs(int{p[c]} - int{q[c]}) > 2;
                off += differs;
            }
        const double outliers = double(off) / ((area.xmax - area.xmin) * (area.ymax - area.ymin));
        std::printf("text in an instance %.0f pixels deep: %.4f %% outliers\n", depth, outliers * 100);
        EXPECT_LE(outliers, 0.01);
    }
}

// Filters' example copied to `folder` (named `name`.xks there) with its
// blurred box's instance inside a new symbol, a fraction of a pixel off;
// the scene's instance is of the new symbol, glowing when `outerGlows`.
void WriteNestedFilters(const fs::path& folder, const std::string& name, bool outerGlows)
{
    fs::remove_all(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Filters", folder, fs::copy_options::recursive);
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto write = [](const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    };
    auto replace = [](std::string& text, const std::string& what, const std::string& with) {
        const std::size_t at = text.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        text.replace(at, what.size(), with);
    };
    std::string document = read(folder / "DOMDocument.xml");
    const std::size_t begin = document.find("<DOMSymbolInstance");
    const std::size_t end = document.find("</DOMSymbolInstance>");
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    // The box's instance, as the example places it, inside the new symbol
    // a fraction of a pixel off; the scene's instance is of the new symbol,
    // glowing or not.
    std::string inner = document.substr(begin, end + 20 - begin);
    replace(inner, "tx=\"275\" ty=\"200\"", "tx=\"0.35\" ty=\"0.6\"");
    std::string box = read(folder / "LIBRARY" / "Box.xml");
    std::string outer = box;
    replace(outer, "name=\"Box\"", "name=\"Outer\"");
    // The outer symbol takes an item id of its own, beside the example's.
    const std::size_t idAt = outer.find("itemID=\"") + 8;
    const std::string boxId = outer.substr(idAt, outer.find('"', idAt) - idAt);
    const std::string outerId = boxId.substr(0, boxId.find('-')) + "-00000099";
    replace(outer, "itemID=\"" + boxId + "\"", "itemID=\"" + outerId + "\"");
    replace(outer, "DOMTimeline name=\"Box\"", "DOMTimeline name=\"Outer\"");
    const std::size_t shapeAt = outer.find("<DOMShape"), shapeEnd = outer.find("</DOMShape>");
    ASSERT_TRUE(shapeAt != std::string::npos && shapeEnd != std::string::npos);
    outer.replace(shapeAt, shapeEnd + 11 - shapeAt, inner);
    write(folder / "LIBRARY" / "Outer.xml", outer);
    std::string scene = inner;
    replace(scene, "libraryItemName=\"Box\"", "libraryItemName=\"Outer\"");
    replace(scene, "tx=\"0.35\" ty=\"0.6\"", "tx=\"200.45\" ty=\"150.3\"");
    const std::size_t filters = scene.find("<filters>"), filtersEnd = scene.find("</filters>");
    ASSERT_TRUE(filters != std::string::npos && filtersEnd != std::string::npos);
    scene.replace(filters, filtersEnd + 10 - filters,
                  outerGlows ? "<filters><GlowFilter blurX=\"6\" blurY=\"6\" quality=\"1\" knockout=\"false\" "
                               "strength=\"1\" enabled=\"true\" color=\"#3366FF\" alpha=\"1\" "
                               "inner=\"false\"/></filters>"
                             : "");
    document.replace(begin, end + 20 - begin, scene);
    replace(document, "<Include href=\"Box.xml\"",
            "<Include href=\"Outer.xml\" itemType=\"2\" loadImmediate=\"false\" itemID=\"" + outerId +
                "\" lastModified=\"1798598846\"/><Include href=\"Box.xml\"");
    write(folder / "DOMDocument.xml", document);
    fs::rename(folder / "Filters.xks", folder / (name + ".xks"));
}

// Filters' blurred box inside a symbol that is filtered itself (a glow),
// placed a fraction of a pixel off the grid: drawn at 100, 149 and 200 %, the
// inner copy painted inside the outer one as the renderer paints it; and so
// with the outer instance, the inner one or both cached as bitmaps too.
TEST(ViewOnStage, AFilteredInstanceInsideAFilteredInstanceDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    const fs::path folder = fs::temp_directory_path() / ("nested-filters-" + std::to_string(::getpid()));
    ASSERT_NO_FATAL_FAILURE(WriteNestedFilters(folder, "nested-filters-" + std::to_string(::getpid()), true));

    CSketchDoc doc{0};
    const fs::path file = folder / ("nested-filters-" + std::to_string(::getpid()) + ".xks");
    ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString()));
    GiveLiveStage(doc);
    OnStageView view;
    view.SetPage(doc.GetFirstPage());
    // The scene's (outer) instance, and the box's inside its symbol.
    CPicSymbol* outer = nullptr;
    for (CPicObj* row = view.PageObj()->GetFirstChild(); row && !outer; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        CPicFrame* key = layer ? layer->FindFrame(0) : nullptr;
        for (CPicObj* o = key ? key->GetFirstChild() : nullptr; o && !outer; o = o->GetNext())
            if (o->IsPicSymbol())
                outer = static_cast<CPicSymbol*>(o);
    }
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(outer->Symbol(), nullptr);
    CPicSymbol* inner = nullptr;
    for (CPicObj* row = outer->Symbol()->GetFirstChild(); row && !inner; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        CPicFrame* key = layer ? layer->FindFrame(0) : nullptr;
        for (CPicObj* o = key ? key->GetFirstChild() : nullptr; o && !inner; o = o->GetNext())
            if (o->IsPicSymbol())
                inner = static_cast<CPicSymbol*>(o);
    }
    ASSERT_NE(inner, nullptr);
    const struct {
        const char* what;
        bool outerCached, innerCached;
    } levels[] = {{"none cached", false, false},
                  {"the outer cached", true, false},
                  {"the inner cached", false, true},
                  {"both cached", true, true}};
    for (const auto& level : levels)
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{3 * 3277 / 2}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(level.what);
        SCOPED_TRACE(zoom);
        for (auto [instance, cached] : {std::pair{outer, level.outerCached}, std::pair{inner, level.innerCached}}) {
            instance->SetCacheAsBitmap(cached);
            instance->Invalidate(CPicObj::kInvalidateSelf);
            ASSERT_EQ(instance->GetCacheAsBitmap(), cached);
        }
        view.Zoom(zoom, nullptr);
        view.DeselectAll();
        CBitBuffer staged;
        ASSERT_NO_FATAL_FAILURE(DrawBothWays(view, staged));
        // Something is drawn: the glow's blue round the red box.
        long blue = 0, red = 0;
        for (int32_t y = 0; y < staged.height(); ++y)
            for (int32_t x = 0; x < staged.width(); ++x) {
                const uint32_t c = view.Bits().Row(y)[x];
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                blue += b > r + 8 && b > g + 8 && r > 150;
                red += r > 150 && g < 80 && b < 80;
            }
        if (const char* dump = std::getenv("KESTO_VIEW_ON_STAGE_DUMP")) {
            for (auto [bits, kind] : {std::pair{&staged, "stage"}, std::pair{&view.Bits(), "draw"}}) {
                std::ofstream out(std::string(dump) + "/nested-filters-" + std::to_string(zoom * 100 / 3277) + "-" +
                                      kind + ".raw",
                                  std::ios::binary);
                for (int32_t y = 0; y < bits->height(); ++y)
                    out.write(reinterpret_cast<const char*>(bits->Row(y)), 4 * bits->width());
            }
        }
        const double outliers = Outliers(view.Bits(), staged);
        std::printf("nested filters, %s, at %d %%: %.4f %% outliers (%ld bluish, %ld red pixels)\n", level.what,
                    zoom * 100 / 3277, outliers * 100, blue, red);
        EXPECT_GT(blue, 100);
        EXPECT_GT(red, 100);
        EXPECT_LE(outliers, 0.001);
    }
    fs::remove_all(folder);
}

// Filters' blurred box a fraction of a pixel off the grid, flat, placed in
// 3D facing the eye or turned in depth, and inside an instance so placed
// (glowing itself or not), at 100, 149 and 200 %: the offscreen copies are
// painted at the scale and on the sub-pixels the renderer's effect bitmaps
// give them (a fraction of a pixel apart before, 0.4-2.5 % of the view),
// and the renderer draws a filtered plane turned in depth (nothing before)
// and a glow round a 3D instance uncut.
TEST(ViewOnStage, AFilteredInstancePlacedIn3DOrInsideOneDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    enum class Holder { none, glowing, plain };
    enum class Placed { flat, facing, turned };
    const struct {
        const char* what;
        Holder holder;   // the instance placed: the box's own, or one holding it
        Placed placed;
    } cases[] = {
        {"filtered, flat", Holder::none, Placed::flat},
        {"filtered, facing the eye", Holder::none, Placed::facing},
        {"filtered, turned in depth", Holder::none, Placed::turned},
        {"in a glowing instance facing the eye", Holder::glowing, Placed::facing},
        {"in a glowing instance turned in depth", Holder::glowing, Placed::turned},
        {"in a plain instance facing the eye", Holder::plain, Placed::facing},
        {"in a plain instance turned in depth", Holder::plain, Placed::turned},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "filters-in-3d-" + std::to_string(::getpid()) + "-" + std::to_string(n++);
        const fs::path folder = fs::temp_directory_path() / name;
        if (c.holder == Holder::none) {
            fs::remove_all(folder);
            fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Filters", folder, fs::copy_options::recursive);
            fs::rename(folder / "Filters.xks", folder / (name + ".xks"));
        } else {
            ASSERT_NO_FATAL_FAILURE(WriteNestedFilters(folder, name, c.holder == Holder::glowing));
        }
        CSketchDoc doc{0};
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8((folder / (name + ".xks")).string()).GetString()));
        GiveLiveStage(doc);
        CPicSymbol* instance = nullptr;
        CPicPage* page = doc.GetFirstPage()->GetContent();
        for (CPicObj* row = page->GetFirstChild(); row && !instance; row = row->GetNext()) {
            CPicLayer* layer = row->GetCPicLayerPtr();
            CPicFrame* key = layer ? layer->FindFrame(0) : nullptr;
            for (CPicObj* o = key ? key->GetFirstChild() : nullptr; o && !instance; o = o->GetNext())
                if (o->IsPicSymbol())
                    instance = static_cast<CPicSymbol*>(o);
        }
        ASSERT_NE(instance, nullptr);
        // A fraction of a pixel off the grid; in 3D 40 pixels deep.
        MATRIX placed;
        instance->GetMatrix(&placed);
        placed.tx += 7;
        placed.ty += 13;
        instance->SetMatrix(&placed);
        if (c.placed != Placed::flat) {
            Matrix3D deep(MATRIX{fixed1, 0, 0, fixed1, 0, 0});
            deep.m[14] = 40 * 20;
            if (c.placed == Placed::turned)
                deep.preRotateAboutAxis(1, 0.5f);
            instance->SetMatrix3D(deep, false);
        }
        instance->Invalidate(CPicObj::kInvalidateSelf);
        OnStageView view;
        view.SetPage(doc.GetFirstPage());
        view.DeselectAll();
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{3 * 3277 / 2}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            view.InvalidateDocRect(nullptr, false, true);
            CBitBuffer staged;
            ASSERT_NO_FATAL_FAILURE(DrawBothWays(view, staged));
            long red = 0;
            for (int32_t y = 0; y < staged.height(); ++y)
                for (int32_t x = 0; x < staged.width(); ++x) {
                    const uint32_t p = view.Bits().Row(y)[x];
                    red += ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
                }
            if (const char* dump = std::getenv("KESTO_VIEW_ON_STAGE_DUMP")) {
                for (auto [bits, kind] : {std::pair{&staged, "stage"}, std::pair{&view.Bits(), "draw"}}) {
                    std::ofstream out(std::string(dump) + "/filters-in-3d-" + std::to_string(n - 1) + "-" +
                                          std::to_string(zoom * 100 / 3277) + "-" + kind + ".raw",
                                      std::ios::binary);
                    for (int32_t y = 0; y < bits->height(); ++y)
                        out.write(reinterpret_cast<const char*>(bits->Row(y)), 4 * bits->width());
                }
            }
            const double outliers = Outliers(view.Bits(), staged);
            std::printf("%-38s at %3d %%: %.4f %% outliers (%ld red pixels)\n", c.what, zoom * 100 / 3277,
                        outliers * 100, red);
            EXPECT_GT(red, 100) << "the box is drawn";
            EXPECT_LE(outliers, 0.0001);
        }
        fs::remove_all(folder);
    }
}

} // namespace viewonstage
