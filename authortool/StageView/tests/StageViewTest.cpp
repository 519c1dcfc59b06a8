// The stage view base: document-to-device mapping, the grid, the player's
// invalidation interface, drawing a page through the renderer into the
// off-screen buffer, and borrowing the live stage player.
#include <gtest/gtest.h>

#include "AppFramework/SketchDocStage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "StageView/StageView.h"
#include "Stage/tests/StageFixture.h"
#include "AppFramework/SketchDocModel.h"

namespace {

using namespace stagetest;

// Replaces what a window would supply (client area, scrolled offset, active state) with plain
// fields that a test sets before it draws or maps.
class TestStageView : public CStageView
{
public:
    SRECT GetScreenRect() override { return screen; }
    SPOINT GetScrolledOffset() override { return offset; }
    bool IsActiveView() override { return active; }
    // Sets the twips per device pixel directly, so the grid tests can choose a zoom level without
    // going through the zoom matrix.
    void SetDevicePixelSize(int32_t size) { m_devicePixelSize = size; }
    MATRIX DocToDev(bool screenScale)
    {
        MATRIX m;
        DocToDevice(&m, false, screenScale);
        return m;
    }

    // 150 pixels wider and 100 taller than the 550 x 400 stage at 100 %, so there is room outside
    // the stage to probe.
    SRECT screen{0, 700, 0, 500};
    SPOINT offset{0, 0};
    bool active = false;
};

constexpr SFIXED kScale100 = 3277;

// No translation, so the document's origin falls on view pixel 0 and expected pixels are simply
// twips / 20 at 100 %.
MATRIX Zoom(SFIXED scale)
{
    return MATRIX{scale, 0, 0, scale, 0, 0};
}

SPOINT Map(const MATRIX& m, SPOINT p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

TEST(StageViewMapping, TwipsToViewAndDevicePixelsAndBack)
{
    TestStageView view;
    EXPECT_EQ(view.Scale100(), 3277);
    view.SetZoomMatrix(Zoom(kScale100));
    // The offset is taken off before the screen scale applies. Twips (200, 400) are view pixels
    // (10, 20), less (5, 7) gives (5, 13), and times 2 gives (10, 26); scaling first would give
    // (15, 33).
    struct Case {
        double screenScale;
        SPOINT offset;
        SPOINT twips;
        SPOINT device;
    } cases[] = {
        {1.0, {0, 0}, {20, 40}, {1, 2}},
        {2.0, {0, 0}, {20, 40}, {2, 4}},
        {1.0, {5, 7}, {200, 400}, {5, 13}},
        {2.0, {5, 7}, {200, 400}, {10, 26}},
        {1.0, {0, 0}, {11000, 8000}, {550, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenScale << " " << c.twips.x << "," << c.twips.y);
        view.SetScreenScalefactor(c.screenScale);
        view.offset = c.offset;
        const SPOINT device = Map(view.DocToDev(true), c.twips);
        EXPECT_EQ(device.x, c.device.x);
        EXPECT_EQ(device.y, c.device.y);
        MATRIX back;
        view.DeviceToDoc(&back, false, true);
        const SPOINT twips = Map(back, device);
        // One twip of tolerance: 3277 / 65536 is slightly more than 1/20, and both mappings end in
        // whole numbers.
        EXPECT_NEAR(twips.x, c.twips.x, 1);
        EXPECT_NEAR(twips.y, c.twips.y, 1);
    }
    // Without the screen scale the view pixels are kept.
    view.SetScreenScalefactor(2.0);
    view.offset = SPOINT{0, 0};
    // The screen scale is still 2.0 here, yet twips (20, 40) must give (1, 2) and not (2, 4).
    const SPOINT p = Map(view.DocToDev(false), SPOINT{20, 40});
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
}

TEST(StageViewInvalidation, PlayerRectanglesAreXYWidthHeight)
{
    TestStageView view;
    // Starts from an empty invalid area, so the rectangle read back below comes from this test's
    // call alone.
    view.SPV_ValidateBufferRect();
    StageDeviceRect r{10, 20, 30, 40};
    view.SPV_InvalidateRect(&r, false);
    // The player's width and height become far edges: 10 + 30 = 40 and 20 + 40 = 60. Reading
    // through SPV_GetInvalidRect must turn them back into sizes.
    const SRECT invalid = view.GetInvalidRect();
    EXPECT_EQ(invalid.xmin, 10);
    EXPECT_EQ(invalid.xmax, 40);
    EXPECT_EQ(invalid.ymin, 20);
    EXPECT_EQ(invalid.ymax, 60);
    StageDeviceRect out;
    view.SPV_GetInvalidRect(out);
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.y, 20);
    EXPECT_EQ(out.width, 30);
    EXPECT_EQ(out.height, 40);
    view.SPV_InvalidateRect(nullptr, false);
    // Null invalidates everything, kept as a rectangle that reaches 8000 and is not cut to the 700
    // pixel screen.
    EXPECT_EQ(view.GetInvalidRect().xmax, 8000);
    view.SPV_ValidateBufferRect();
    const SRECT after = view.GetInvalidRect();
    EXPECT_TRUE(RectIsEmpty(&after));
}

// The grid lines a view draws with a recording context (huge clip).
struct GridLines {
    std::vector<SCOORD> vertical, horizontal;
};

// Runs the document form of DrawGrid and sorts the recorded two-point lines by direction: equal x
// at both ends means vertical. It also checks the stroke of each line, so a caller need only
// compare positions. Both lists stay empty when the view draws no grid.
GridLines DrawGridOf(TestStageView& view, CSketchDoc& doc)
{
    RecordingDraw draw;
    view.DrawGrid(&draw, &doc);
    GridLines out;
    for (const auto& line : draw.Lines()) {
        EXPECT_EQ(line.line.thickness, 1);
        EXPECT_EQ(line.line.fill.color.all, 0xFF949494u);
        if (line.points[0].x == line.points[1].x)
            out.vertical.push_back(line.points[0].x);
        else
            out.horizontal.push_back(line.points[0].y);
    }
    return out;
}

// Includes `to` when a step lands on it: Steps(200, 800, 200) is 200, 400, 600, 800. The step must
// be positive, or the loop would not end.
std::vector<SCOORD> Steps(SCOORD from, SCOORD to, SCOORD step)
{
    std::vector<SCOORD> v;
    for (SCOORD x = from; x <= to; x += step)
        v.push_back(x);
    return v;
}

TEST(StageViewGrid, LinesInsideTheStageAtTheirSpacing)
{
    StageDocument d;
    StageOf(d.doc).ShowGrid(true);
    TestStageView view;
    view.SetPage(&d.scene);
    // A spacing of 200 twips is 10 device pixels at 20 twips per pixel, and is drawn as it is. At
    // 80 twips per pixel it would be 2.5 pixels, so the view doubles it to 400 twips, which is 5
    // pixels.
    struct Case {
        const char* name;
        int32_t devicePixelSize;
        int32_t spacing;   // whole twips
        bool thumbnail;
        std::vector<SCOORD> vertical, horizontal;
    } cases[] = {
        {"100 %", 20, 200, false, Steps(200, 11000, 200), Steps(200, 7800, 200)},
        {"25 %: doubled once", 80, 200, false, Steps(400, 10800, 400), Steps(400, 7600, 400)},
        {"thumbnail", 20, 200, true, {}, {}},
        {"spacing 0", 20, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetDevicePixelSize(c.devicePixelSize);
        view.SetThumbnailView(c.thumbnail);
        // The document keeps grid spacing in 16.16 twips, so the whole number is shifted up.
        StageOf(d.doc).SetGridSpacing(c.spacing << 16, c.spacing << 16);
        const GridLines lines = DrawGridOf(view, d.doc);
        EXPECT_EQ(lines.vertical, c.vertical);
        EXPECT_EQ(lines.horizontal, c.horizontal);
    }
    // A damaged negative spacing draws nothing and ends.
    view.SetThumbnailView(false);
    // One value is a tiny negative fraction of a twip, the other a whole -200 twips, so both
    // magnitudes are tried.
    StageOf(d.doc).SetGridSpacing(-5, -(200 << 16));
    const GridLines none = DrawGridOf(view, d.doc);
    EXPECT_TRUE(none.vertical.empty());
    EXPECT_TRUE(none.horizontal.empty());
    // Horizontal lines only.
    StageOf(d.doc).SetGridSpacing(200 << 16, 200 << 16);
    StageOf(d.doc).SetPaperType(2);
    const GridLines rows = DrawGridOf(view, d.doc);
    EXPECT_TRUE(rows.vertical.empty());
    // 7800 / 200 = 39 rows, the same as in the 100 % case above; only the columns go away.
    EXPECT_EQ(rows.horizontal.size(), 39u);
}

TEST(StageViewGrid, SymbolGridCoversTheVisibleArea)
{
    StageDocument d;
    StageOf(d.doc).ShowGrid(true);
    TestStageView view;
    view.SetPage(&d.scene);
    view.SetSymbolMode(true);
    // The bounds must come out the same for both spacings, the second being half a twip. From
    // -1887436800 to 1887436800 is a span of 3774873600, more than a signed 32-bit number holds,
    // so code that walks these bounds must not compute their width in 32 bits.
    struct Case {
        int32_t spacing;   // 16.16 twips
        SCOORD half;
    } cases[] = {
        {200 << 16, 1887436800},
        {0x8000, 1887436800},   // below one twip
    };
    for (const Case& c : cases) {
        StageOf(d.doc).SetGridSpacing(c.spacing, c.spacing);
        SRECT bounds;
        view.GetGridBounds(&bounds);
        EXPECT_EQ(bounds.xmin, -c.half);
        EXPECT_EQ(bounds.xmax, c.half);
        EXPECT_EQ(bounds.ymin, -c.half);
        EXPECT_EQ(bounds.ymax, c.half);
    }
    // Lines near the origin of a small clip, in 64-bit arithmetic.
    StageOf(d.doc).SetGridSpacing(200 << 16, 200 << 16);
    RecordingDraw draw;
    // The small clip also tests that drawing starts near what is visible: walking the full bounds
    // at 200 twips would take nearly 19 million steps per axis. The lines must still fall on
    // multiples of 200, as if counted from the bounds.
    draw.clipRect = SRECT{-1000, 1000, -600, 600};
    // Keeps 200 twips at 10 device pixels, so the spacing is not doubled.
    view.SetDevicePixelSize(20);
    view.DrawGrid(&draw, &d.doc);
    std::vector<SCOORD> xs;
    for (const auto& line : draw.Lines())
        if (line.points[0].x == line.points[1].x)
            xs.push_back(line.points[0].x);
    EXPECT_EQ(xs, Steps(-1000, 1000, 200));
}

// A red 100 by 50 pixel rectangle at (100, 100) of a 550 by 400 stage.
struct RedRectPage {
    StageDocument d;
    RedRectPage()
    {
        CPicLayer* layer = d.AddLayer({1});
        // In twips, 20 to a pixel: 2000 to 4000 across is pixels 100 to 200, and 2000 to 3000 down
        // is 100 to 150.
        AddFilledRect(layer->FindFrame(0), SRECT{2000, 4000, 2000, 3000}, kRed);
    }
};

TEST(StageViewDraw, PageThroughTheRendererWithPasteboard)
{
    RedRectPage page;
    const uint32_t pasteboard = GetNUBRAPasteboardColor();
    EXPECT_EQ(pasteboard, 0xFFD9D9D9u);
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const int k = static_cast<int>(scale);
        TestStageView view;
        view.SetScreenScalefactor(scale);
        // The screen rectangle is in device pixels, so it grows with the scale; the probes below
        // are view pixels times k for the same reason.
        view.screen = SRECT{0, 700 * k, 0, 500 * k};
        view.SetPage(&page.d.scene);
        view.SetPasteboardMode(CStageView::kWithPasteboard);
        view.SetZoomMatrix(Zoom(kScale100));
        ASSERT_TRUE(view.UpdateBuffer());
        const CBitBuffer& b = view.Bits();
        // The probes are the middle of the rectangle, the bare stage, the pasteboard beyond the
        // stage's corner, the pasteboard below the stage only, and a stage point just past the
        // rectangle's right edge at 200.
        EXPECT_EQ(b.Pixel(150 * k, 125 * k), kRed);
        EXPECT_EQ(b.Pixel(50 * k, 50 * k), kWhite);
        EXPECT_EQ(b.Pixel(600 * k, 450 * k), pasteboard);
        EXPECT_EQ(b.Pixel(300 * k, 450 * k), pasteboard);
        EXPECT_EQ(b.Pixel(210 * k, 200 * k), kWhite);
    }
}

// A scene holding a movie clip with a nested movie clip, a four-state
// button and a graphic, each placed well away from the stage's corner.
struct SymbolKindsScene {
    static constexpr uint32_t kBodyBlue = 0xFF0000FFu;
    static constexpr uint32_t kWheelGreen = 0xFF00FF00u;
    // A different colour for each state, so that drawing the wrong frame of the button shows up in
    // the probe.
    static constexpr uint32_t kButtonStates[4] = {0xFF2255CCu, 0xFF3377EEu, 0xFF113399u, 0xFF000000u};

    // Declared before the symbol pages, which are built from its model, so it also outlives them.
    StageDocument d;
    CDocumentPage wheel{ModelOf(&d.doc)};
    CDocumentPage car{ModelOf(&d.doc)};
    CDocumentPage button{ModelOf(&d.doc)};

    SymbolKindsScene()
    {
        // Wheel: a 20 pixel square at its origin.
        CPicLayer* wheelLayer = SymbolLayerOf(wheel, CDocumentPage::kMovieClip, 1);
        AddFilledRect(wheelLayer->FindFrame(0), SRECT{0, 400, 0, 400}, kWheelGreen);
        // Car: a 100 by 40 pixel body over a wheel clip at (10, 40).
        CPicLayer* carLayer = SymbolLayerOf(car, CDocumentPage::kMovieClip, 1);
        AddFilledRect(carLayer->FindFrame(0), SRECT{0, 2000, 0, 800}, kBodyBlue);
        // The offset is in the car's own space, so on the stage it adds to the car's position.
        Place(carLayer->FindFrame(0), wheel, 2, 200, 800);
        // Button: up, over, down and hit states of one 100 by 40 rectangle.
        CPicLayer* buttonLayer = SymbolLayerOf(button, CDocumentPage::kButton, 4);
        for (int state = 0; state < 4; ++state)
            AddFilledRect(buttonLayer->FindFrame(state), SRECT{0, 2000, 0, 800}, kButtonStates[state]);

        CPicLayer* layer = d.AddLayer({1});
        // Twips again: the car goes to pixel (300, 250), the button to (400, 40) and the single
        // wheel to (450, 350).
        Place(layer->FindFrame(0), car, 2, 6000, 5000);
        Place(layer->FindFrame(0), button, 1, 8000, 800);
        Place(layer->FindFrame(0), wheel, 0, 9000, 7000);
    }
    ~SymbolKindsScene()
    {
        // The delete context names the document's model while contents are freed. The scene goes
        // first because it holds instances of all three symbols, and the car goes before the wheel
        // because it holds a wheel. The static pointer is reset at the end, or it would still
        // point into this document after its destruction.
        CPicObj::sDeleteContext = ModelOf(&d.doc);
        d.scene.FreeContents();
        car.FreeContents();
        button.FreeContents();
        wheel.FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }
    // A copy would free the same page contents a second time in its destructor.
    SymbolKindsScene(const SymbolKindsScene&) = delete;
    SymbolKindsScene& operator=(const SymbolKindsScene&) = delete;

    // Gives `page` new content with one layer of `frames` frames and returns that layer for the
    // caller to fill. Each symbol gets number 1, since instances here are tied to their symbol by
    // Attach with the page itself.
    static CPicLayer* SymbolLayerOf(CDocumentPage& page, int kind, int frames)
    {
        auto* content = new CPicPage;
        page.SetContent(content);
        page.SetSymbolNumber(1);
        page.SetSymbolType(kind);
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        for (int i = 0; i < frames; ++i)
            layer->Create();
        return layer;
    }
    // Adds an instance of `page` to a frame, unscaled, with its origin at (x, y) twips of the
    // parent's space. Callers pass behavior 0 for a graphic, 1 for a button and 2 for a movie
    // clip.
    static void Place(CPicFrame* key, CDocumentPage& page, int behavior, SCOORD x, SCOORD y)
    {
        auto* instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(&page);
        instance->SetBehavior(behavior);
        MATRIX m{fixed1, 0, 0, fixed1, x, y};
        instance->SetMatrix(&m);
    }
};

TEST(StageViewDraw, MovieClipsButtonsAndGraphicsDrawWhereverTheyArePlaced)
{
    SymbolKindsScene scene;
    TestStageView view;
    view.SetPage(&scene.d.scene);
    view.SetPasteboardMode(CStageView::kWithPasteboard);
    view.SetZoomMatrix(Zoom(kScale100));
    ASSERT_TRUE(view.UpdateBuffer());
    const CBitBuffer& b = view.Bits();
    // The nested wheel proves that both matrices are applied: 300 + 10 and 250 + 40 put its corner
    // at (310, 290), so the 20 pixel square has its middle at (320, 300). That point is below the
    // car's body, which ends at 290, so blue cannot be mistaken for it.
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"car body (movie clip)", 350, 270, SymbolKindsScene::kBodyBlue},
        {"wheel inside the car (nested movie clip)", 320, 300, SymbolKindsScene::kWheelGreen},
        {"button in its up state", 450, 60, SymbolKindsScene::kButtonStates[0]},
        {"wheel placed as a graphic", 460, 360, SymbolKindsScene::kWheelGreen},
        {"stage beside them", 250, 200, kWhite},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(b.Pixel(p.x, p.y), p.colour);
    }
}

TEST(StageViewDraw, OutlineModeStageIsWhiteAndStageOnlyHasNoPasteboard)
{
    RedRectPage page;
    StageOf(page.d.doc).SetBackgroundColor(Argb(0xFF336699u));
    // The stage colour is deliberately not white, so the white of outline mode can be told from
    // it. Outline mode leaves the pasteboard colour alone. With the stage only, the background
    // fills the whole view, so a point outside the 550 x 400 stage has the stage colour too.
    struct Case {
        int drawMode;
        int pasteboardMode;
        uint32_t stage, outside;
    } cases[] = {
        {CStageView::kDrawAntiAliasText, CStageView::kWithPasteboard, 0xFF336699u, GetNUBRAPasteboardColor()},
        {CStageView::kDrawOutlines, CStageView::kWithPasteboard, kWhite, GetNUBRAPasteboardColor()},
        {CStageView::kDrawAntiAliasText, CStageView::kStageOnly, 0xFF336699u, 0xFF336699u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawMode << " " << c.pasteboardMode);
        TestStageView view;
        view.SetPage(&page.d.scene);
        view.SetDrawMode(c.drawMode);
        view.SetPasteboardMode(c.pasteboardMode);
        view.SetZoomMatrix(Zoom(kScale100));
        ASSERT_TRUE(view.UpdateBuffer());
        EXPECT_EQ(view.Bits().Pixel(50, 50), c.stage);
        EXPECT_EQ(view.Bits().Pixel(600, 450), c.outside);
    }
}

TEST(StageViewDraw, NothingWithoutPageOrBits)
{
    RedRectPage page;
    TestStageView view;
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(8, 8));
    SRECT all{0, 8, 0, 8};
    // There are bits but no page yet; the next call has a page but no bits. Each is refused by
    // itself, and the third call shows that the two together are enough.
    EXPECT_FALSE(view.Draw(&bits, &all));
    view.SetPage(&page.d.scene);
    CBitBuffer none;
    EXPECT_FALSE(view.Draw(&none, &all));
    // Neither a refused draw nor a finished one may leave the buffer locked.
    EXPECT_EQ(none.LockCount(), 0);
    EXPECT_TRUE(view.Draw(&bits, &all));
    EXPECT_EQ(bits.LockCount(), 0);
    // The page's root object going away leaves the view drawing nothing.
    page.d.scene.FreeContents();
    EXPECT_EQ(view.PageObj(), nullptr);
    EXPECT_FALSE(view.Draw(&bits, &all));
}

TEST(StageViewDraw, BorrowsTheLivePlayerAndHandsItBack)
{
    RedRectPage page;
    RecordingStagePlayer player;
    player.m_movieLoaded = true;
    TestStageView owner;
    CBitBuffer ownerBits;
    // The player starts out serving another view, with a matrix of six different values and a draw
    // mode unlike the view's default, so anything not handed back shows in the checks.
    player.m_view = &owner;
    player.m_bitmap = &ownerBits;
    player.m_scrollMatrix = MATRIX{1, 2, 3, 4, 5, 6};
    player.m_drawMode = 1;

    TestStageView view;
    view.SetPage(&page.d.scene);
    view.SetZoomMatrix(Zoom(kScale100));
    view.SetScreenScalefactor(2.0);
    view.SetStagePlayer(&player);
    ASSERT_TRUE(view.UpdateBuffer());
    // The view is not active, so it only borrows: it sets its own view, bitmap and matrix, draws,
    // then puts the owner's back. The player is marked busy during both changes of settings, and
    // must not stay so afterwards.
    const std::vector<std::string> expected{"SetViewAndBitmap busy", "SetScrollMatrix busy", "DrawToBitmap",
                                            "SetViewAndBitmap busy", "SetScrollMatrix busy"};
    EXPECT_EQ(player.m_log, expected);
    EXPECT_FALSE(player.IsBusy());
    EXPECT_EQ(player.GetView(), &owner);
    EXPECT_EQ(player.GetBitmap(), &ownerBits);
    EXPECT_EQ(player.GetScrollMatrix().tx, 5);
    EXPECT_EQ(player.GetDrawMode(), 1);

    // The active view keeps the player; the matrix is in device twips.
    player.m_log.clear();
    view.active = true;
    // The last update left nothing to redraw, so the view is invalidated before each further
    // update in this test.
    view.InvalidateBufferRect(nullptr);
    ASSERT_TRUE(view.UpdateBuffer());
    // Three calls instead of five: the two that would hand the player back are missing.
    EXPECT_EQ(player.m_log.size(), 3u);
    EXPECT_EQ(player.GetView(), &view);
    EXPECT_EQ(player.GetBitmap(), &view.Bits());
    EXPECT_EQ(player.GetDrawMode(), CStageView::kDrawAntiAliasText);
    // Twips (20, 40) are view pixels (1, 2) and, at screen scale 2.0, device pixels (2, 4). The
    // player's matrix counts 20 twips to a device pixel, which gives (40, 80).
    const SPOINT p = Map(player.GetScrollMatrix(), SPOINT{20, 40});
    EXPECT_EQ(p.x, 40);   // device pixel 2 in twips
    EXPECT_EQ(p.y, 80);

    // A player whose stage movie does not draw the pages leaves them to
    // the renderer.
    player.m_log.clear();
    player.m_pagesOnStage = false;
    view.InvalidateBufferRect(nullptr);
    ASSERT_TRUE(view.UpdateBuffer());
    EXPECT_TRUE(player.m_log.empty());
    // The middle of the red rectangle, (150, 125), doubled for the screen scale. With the empty
    // log it proves that the renderer did the drawing.
    EXPECT_EQ(view.Bits().Pixel(300, 250), kRed);
    // Restored so that the next step depends on the stage core switch alone.
    player.m_pagesOnStage = true;

    // Without the stage core the renderer draws.
    player.m_log.clear();
    view.SetUseZuzorArod(false);
    view.InvalidateBufferRect(nullptr);
    ASSERT_TRUE(view.UpdateBuffer());
    EXPECT_TRUE(player.m_log.empty());
    EXPECT_EQ(view.Bits().Pixel(300, 250), kRed);
}

TEST(StageViewDraw, DisablingFadesTowardsWhiteOrHalvesAlpha)
{
    RecordingDraw draw;
    CStageView::SetDisable(&draw, 128, false);
    // Multipliers are in 256ths and the second term is added: black becomes 0 * 128 / 256 + 127 =
    // 127, a mid grey. The alpha multiplier stays at 256, so what is dimmed remains as opaque as
    // before.
    EXPECT_EQ(draw.colorTransform.ra, 128);
    EXPECT_EQ(draw.colorTransform.rb, 127);
    EXPECT_EQ(draw.colorTransform.ba, 128);
    EXPECT_EQ(draw.colorTransform.aa, 256);
    SRGB c = draw.colorTransform.Apply(Argb(0xFF000000u));
    EXPECT_EQ(c.rgb.red, 127);
    // Takes the fade away before the alpha form is tried; flags of 0 mean that no colour transform
    // applies.
    CStageView::ClearDisable(&draw);
    EXPECT_EQ(draw.colorTransform.flags, 0);
    CStageView::SetDisable(&draw, 90, true);
    // 90 / 2 = 45 of 256, while the colour multiplier of 256 leaves the colours as they are.
    EXPECT_EQ(draw.colorTransform.aa, 45);
    EXPECT_EQ(draw.colorTransform.ra, 256);
}

} // namespace
