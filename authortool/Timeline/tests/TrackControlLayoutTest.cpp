// The track control's areas, row elements, frame ranges and hit tests.
#include "TrackControlTestSupport.h"

#include "ObjectStore/PicLayer.h"

namespace {

using tarvel::TCHitTestInfo;
using tarvel::TPoint;
using tarvel::TRect;

// Rectangles are compared as "x,y,width,height" text. The areas tile the 600 by 300 client: the
// frame header ends at 175 + 410 = 585, where the 15-pixel vertical bar starts, and the layer list
// ends at 25 + 258 = 283, where the 17-pixel button bar starts.
TEST_F(TrackControlTest, AreasOfAStandardClient)
{
    Layers(2);
    Bind(600, 300);
    struct Case {
        const char* name;
        const TRect& rect;
        const char* expected;
    };
    const Case cases[] = {
        {"frame header", control.mFrameHeaderRect, "175,0,410,25"},
        {"layer header", control.mLayerHeaderRect, "0,0,175,25"},
        {"layer list", control.mLayerListRect, "0,25,175,258"},
        {"frame grid", control.mFrameGridRect, "176,25,409,258"},
        {"splitter", control.mSplitterRect, "175,24,1,259"},
        {"vertical bar", control.mVertScrollRect, "585,24,15,259"},
        {"horizontal bar", control.mHorzScrollRect, "532,283,53,15"},
        {"button bar", control.mLayerButtonBarRect, "0,283,175,17"},
        {"playback", control.mPlaybackRect, "176,284,96,16"},
        {"status", control.mStatusRect, "272,284,260,16"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrackRectText(c.rect), c.expected) << c.name;
    // 409 pixels of grid at 8 pixels a frame hold 51 whole columns; the last pixel is not counted
    // as a frame.
    EXPECT_EQ(control.mVisibleFrameCount, 51);

    // The columns of a row, normal and short.
    struct Columns {
        int heightStyle;
        float mark, eye, lock, outline;
    };
    // The four columns stand 19 pixels apart in the normal style and 14 in the short one.
    for (const Columns& c : {Columns{1, 99, 118, 137, 156}, Columns{0, 121, 135, 149, 163}}) {
        SCOPED_TRACE(c.heightStyle);
        control.SetHeightStyle(c.heightStyle);
        EXPECT_EQ(control.mMarkColumnRect.x, c.mark);
        EXPECT_EQ(control.mEyeColumnRect.x, c.eye);
        EXPECT_EQ(control.mLockColumnRect.x, c.lock);
        EXPECT_EQ(control.mOutlineColumnRect.x, c.outline);
    }
    // Back to the normal style, since the name checks below rely on its mark column at 99, one
    // pixel right of where a name ends.
    control.SetHeightStyle(1);

    // The name runs from 42 to 98 on a top-level row, one icon further
    // right per enclosing folder.
    TRect name;
    control.F4_CalcLayerTextRect(Named("L0"), &name);
    EXPECT_EQ(name.x, 42);
    EXPECT_EQ(name.x + name.width, 98);
    CPicLayer* folder = Named("L0");
    folder->SetFolder();
    Named("L1")->SetParentFolder(folder);
    control.F4_CalcLayerTextRect(Named("L1"), &name);
    // Nesting moves the left edge by 15 pixels, from 42 to 57, while the right edge stays, so the
    // name's room shrinks from 56 to 41 pixels.
    EXPECT_EQ(name.x, 57);
    EXPECT_EQ(name.x + name.width, 98);
    TRect flag;
    control.F4_CalcLayerDropFlagRect(folder, &flag);
    EXPECT_EQ(TrackRectText(flag), "6.5,28,12,12");

    // Frames 3 to 5 of the top row select as one rectangle a pixel short.
    const CFrameSelection three(Named("L0"), 3, 3);
    // The selection is given as a first frame and a count, the band below as first and last frame.
    // Both start at 176 + 3 * 8 = 200; the band is the full 3 * 8 = 24 wide and as high as the
    // grid, the selection 23 wide and one row high.
    TRect sel;
    ASSERT_TRUE(control.F4_CalcSelectionRect(&three, &sel));
    EXPECT_EQ(TrackRectText(sel), "200,25,23,18");
    TRect band;
    control.F4_CalcFrameRectByRange(&band, 3, 5);
    EXPECT_EQ(TrackRectText(band), "200,25,24,258");
}

// At 150 wide the layer list gives way to the 15-pixel scroll bar and nothing is left for the
// grid. At 30 high the 25-pixel header and 17-pixel button bar already need 42, so the list's
// height stops at 0 instead of going to -12.
TEST_F(TrackControlTest, NarrowAndLowClientsNeverGiveNegativeAreas)
{
    Layers(1);
    Bind(150, 30);
    EXPECT_EQ(control.mLayerListRect.width, 135);
    EXPECT_EQ(control.mFrameGridRect.width, 0);
    EXPECT_EQ(control.mLayerListRect.height, 0);
    EXPECT_GE(control.mFrameGridRect.height, 0);
    EXPECT_EQ(control.mVisibleFrameCount, 0);
}

TEST_F(TrackControlTest, ColumnsWithoutWidthGiveNoFrames)
{
    // Before the grid dimensions are set the frame width is 0: the ranges
    // are empty and drawing paints no cells (rather than looping forever).
    Layers(1);
    // The control is sized and given its view by hand instead of through Bind, which leaves the
    // frame width at 0 as the assertion below requires.
    control.UI_SetSize(600, 300);
    control.DocumentViewActivationChanged(&view);
    ASSERT_EQ(control.mFrameWidth, 0);
    TRect all{0, 0, 600, 300};
    int first = 0, last = 0;
    EXPECT_FALSE(control.F4_CalcFrameRangeByRect(&all, &first, &last));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(control.OnionHitTest(10, TPoint{300, 5}), 0);
    TCHitTestInfo info;
    info.mode = TCHitTestInfo::kFrameOnly;
    // The hit test still reports success, with frame 0; at 8 pixels a frame the same x would give
    // frame 15.
    EXPECT_TRUE(control.HitTest(TPoint{300, 40}, &info));
    EXPECT_EQ(info.frame, 0);
}

// Columns follow from x: 300 gives (300 - 176) / 8 = 15, and a drag at 700 gives 65, past the 51
// visible frames. The splitter also answers at 172, left of its one-pixel rectangle, but at 176
// the first column takes over.
TEST_F(TrackControlTest, HitTestsByZone)
{
    std::vector<CPicLayer*> layers = Layers(2, {10});
    Bind(600, 300);
    // Both markers are put on frame 2, whose column runs from 192 to 200, so their handles overlap
    // at x 195. The playhead then decides between them: at frame 5 the hit is part 1, at frame 0
    // part 2.
    view.SetOnionMarkers(2, 2);
    control.SetAlwaysShowMarkers(true);
    struct Case {
        const char* name;
        float x, y;
        int mode;
        int current;
        int kind, part;
        CPicLayer* layer;
        int frame;
    };
    CPicLayer* top = layers[0];
    const Case cases[] = {
        {"splitter left edge", 172, 100, 0, -1, 4, 0, nullptr, 0},
        {"splitter pixel", 175, 100, 0, -1, 4, 0, nullptr, 0},
        {"first column", 176, 30, 0, -1, 1, 0, top, 0},
        {"layer header, left of the toggles", 50, 10, 0, -1, 0, 0, nullptr, -1},
        {"eye toggle", 120, 10, 0, -1, 3, 16, nullptr, -1},
        {"outline toggle", 160, 10, 0, -1, 3, 18, nullptr, -1},
        {"frame numbers", 300, 10, 0, -1, 3, 0, nullptr, 15},
        {"cell below the rows", 300, 100, 0, -1, 1, 0, nullptr, 15},
        {"row name", 60, 30, 0, -1, 2, 15, top, -1},
        {"row eye column", 120, 30, 0, -1, 2, 16, top, -1},
        {"row lock column", 140, 30, 0, -1, 2, 17, top, -1},
        {"row outline column", 160, 30, 0, -1, 2, 18, top, -1},
        {"row icon", 30, 30, 0, -1, 2, 14, top, -1},
        {"below the last row", 60, 290, 0, -1, 8, 0, layers[1], -1},
        {"resize grip", 160, 290, 0, -1, 5, 10, nullptr, -1},
        {"drag above the grid", 300, 10, 3, -1, 1, 0, top, 15},
        {"drag right of the grid", 700, 30, 3, -1, 1, 0, top, 65},
        {"overlapping handles", 195, 10, 0, 5, 3, 1, nullptr, 2},
        {"overlapping handles, playhead at 0", 195, 10, 0, 0, 3, 2, nullptr, 2},
        {"header only, anywhere", 300, 200, 1, -1, 3, 0, nullptr, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control.mCurrentFrame = c.current;
        // A fresh record for each case, so that a field HitTest leaves alone can't pass with the
        // previous case's value.
        TCHitTestInfo info;
        info.mode = c.mode;
        control.HitTest(TPoint{c.x, c.y}, &info);
        EXPECT_EQ(info.hitKind, c.kind);
        EXPECT_EQ(info.hitPart, c.part);
        EXPECT_EQ(info.layer, c.layer);
        EXPECT_EQ(info.frame, c.frame);
    }
}

TEST_F(TrackControlTest, InsideASelectionOnlyWhenItIsOneRectangle)
{
    std::vector<CPicLayer*> layers = Layers(2, {10});
    Bind();
    control.mSelection.AddItem(CFrameSelection(layers[0], 3, 3));
    // A value other than the expected one, so that the check below proves HitTest wrote it. The
    // pointer at 205 is in frame 3, the selection's first, hence an offset of 0.
    control.mHitFrameOffset = {4, 4};
    TCHitTestInfo info;
    control.HitTest(TPoint{205, 30}, &info);
    EXPECT_EQ(info.hitPart, 23);
    EXPECT_EQ(control.mHitFrameOffset.x, 0);
    EXPECT_TRUE(control.SelectionHitTest(TPoint{205, 30}));
    // The selection covers x 200 to 223 and y 25 to 43, and the right and bottom edges themselves
    // are outside.
    EXPECT_FALSE(control.SelectionHitTest(TPoint{223, 30})) << "right edge";
    EXPECT_FALSE(control.SelectionHitTest(TPoint{205, 43})) << "bottom edge";

    // A second item on another row and frame leaves no single rectangle around the selection. The
    // same point now hits a plain cell and SelectionHitTest refuses it, while F4_SelectionHitTest
    // still accepts it.
    control.mSelection.AddItem(CFrameSelection(layers[1], 8, 1));
    TCHitTestInfo apart;
    control.HitTest(TPoint{205, 30}, &apart);
    EXPECT_EQ(apart.hitKind, 1);
    EXPECT_EQ(apart.hitPart, 0);
    EXPECT_FALSE(control.SelectionHitTest(TPoint{205, 30}));
    EXPECT_TRUE(control.F4_SelectionHitTest(TPoint{205, 30}));
}

TEST_F(TrackControlTest, LayerMoveTargetsOfAFolderRow)
{
    std::vector<CPicLayer*> layers = Layers(3);
    layers[1]->SetFolder();
    layers[2]->SetParentFolder(layers[1]);
    Bind();
    // The folder's row runs from 43 to 61: its middle half targets it.
    struct Case {
        float y;
        int part;
        CPicLayer* parent;
    };
    // A quarter of the 18-pixel row is 4.5, so the middle half runs from 47.5 to 56.5: 48 and 56
    // are just inside it. Above it the drop has no parent; below it, at 60, the part changes but
    // the parent is still the folder.
    const Case cases[] = {
        {44, 25, nullptr}, {48, 24, layers[1]}, {52, 24, layers[1]}, {56, 24, layers[1]}, {60, 26, layers[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        TCHitTestInfo info;
        info.mode = TCHitTestInfo::kLayerMove;
        control.HitTest(TPoint{60, c.y}, &info);
        EXPECT_EQ(info.hitKind, 2);
        EXPECT_EQ(info.layer, layers[1]);
        EXPECT_EQ(info.hitPart, c.part);
        EXPECT_EQ(info.parentLayer, c.parent);
    }
}

} // namespace

namespace {

// The insertion line is 4 pixels high and starts one pixel above the row boundary: 24 for the
// boundary at 25, 60 for 61, 78 for 79. The mark recorded in mLayerDragRect sits 2 pixels higher,
// and its x moves from 19 to 38 for a drop inside the folder.
TEST_F(TrackControlTest, InsertionLinesShowTheDepthOfTheDrop)
{
    std::vector<CPicLayer*> layers = Layers(3);
    layers[1]->SetFolder();
    layers[2]->SetParentFolder(layers[1]);
    Bind();
    struct Case {
        float y;
        const char* line;
        const char* shown;
    };
    // Rows: L0 25..43, folder L1 43..61, L2 inside it 61..79.
    const Case cases[] = {
        {27, "0,24,175,4", "19,22,15,2"},   // above L0: top level
        {70, "0,60,175,4", "38,58,15,2"},   // above L2: inside the folder
        {77, "0,78,175,4", "38,76,15,2"},   // below L2, pointer right: still inside
    };
    // Built without a hit, it stands in as the previous feedback for all the cases, so none
    // depends on the one before.
    tarvel::TCLayerHitFeedbacker before(&control);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        TCHitTestInfo info;
        info.mode = TCHitTestInfo::kLayerMove;
        control.HitTest(TPoint{120, c.y}, &info);
        tarvel::TCLayerHitFeedbacker now(info, &control);
        TRect line;
        now.CalcInsertionLineRect(line);
        EXPECT_EQ(TrackRectText(line), c.line);
        control.DrawLayerDragFeedback(&now, &before);
        EXPECT_EQ(TrackRectText(control.mLayerDragRect), c.shown);
    }
}

TEST_F(TrackControlTest, APlayheadMoveInvalidatesOnlyItsColumnsAndHeader)
{
    Layers(2, {40});
    Bind();
    // Flushes what binding left invalid, so that the rectangle read next comes from the playhead
    // move alone.
    control.UI_UpdateNow();
    control.SetFrameNum(10);
    const TRect r = control.UI_GetInvalidRect();
    // The union of the old and new frames' header bands and columns 9, 10
    // (frame 0 was the old playhead): from the header's left to column 10.
    EXPECT_EQ(r.x, 175);
    EXPECT_EQ(r.y, 0);
    EXPECT_LE(r.x + r.width, 176 + 11 * 8 + 1);
    // Needed again here: the first move's area reaches left to 175 and would break the lower bound
    // below.
    control.UI_UpdateNow();
    control.SetFrameNum(12);
    const TRect next = control.UI_GetInvalidRect();
    // From frame 10 to 12 the area may span columns 9 to 12 with a pixel to spare on both sides,
    // 247 to 281. The header's left part stays out because frame 0 is no longer involved.
    EXPECT_GE(next.x, 176 + 9 * 8 - 1);
    EXPECT_LE(next.x + next.width, 176 + 13 * 8 + 1);
}

} // namespace
