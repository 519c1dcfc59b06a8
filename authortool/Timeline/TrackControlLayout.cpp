// The track control's layout: the areas of the control, the rectangles of
// rows, row elements, frame ranges, selections and markers, and the hit
// tests over them.
#include "Timeline/TrackControl.h"

#include <algorithm>
#include <cmath>

#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Timeline/PlaybackControl.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/controls/ScrollBar.h"

namespace tarvel {

namespace {

// The rectangle is half-open: left and top edges count, right and bottom do not, so two areas that
// share an edge can't both claim a point. A rectangle without width or height holds no point, and
// the hit tests rely on this for elements whose rectangle was left empty.
bool Contains(const TRect& r, TPoint p)
{
    return r.width > 0 && r.height > 0 && r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

float Right(const TRect& r)
{
    return r.x + r.width;
}

float Bottom(const TRect& r)
{
    return r.y + r.height;
}

} // namespace

// ---------------------------------------------------------------------------
// Areas

void TarvelTrackControl::F4_CalcTimelineRects()
{
    // The steps build on each other: label width, then list and grid, then the scroll bars and
    // bottom row placed against the grid's edges. The layer columns and onion buttons come last
    // because they read mLayerListRect and mFrameControlRect.
    const TRect c = UI_GetLocalRectF();
    const float s = nubraui::controls::UI_ScrollBar::GetDefaultSize();
    mScrollBarSize = s;
    mBottomBarHeight = s + 2;
    mSplitterWidth = 1;
    float l = mLabelWidth;
    // Only the local width is limited, so mLabelWidth keeps its value and takes effect again when
    // the control grows. With a control 300 wide, a scroll bar of 16 and a label width of 400, l
    // becomes 284.
    if (c.x + l > c.x + c.width - s && c.x + l != 0)
        l = c.width - s;
    const float h = mHeaderHeight;
    mLayerHeaderRect = {c.x, c.y, l, h};
    mFrameHeaderRect = {c.x + l, c.y, (c.x + c.width - s) - (c.x + l), h};
    mHeaderCornerRect = {c.x + c.width - s, c.y, s, h};
    const float listBottom = c.y + c.height - (s + 2);
    TRect list{c.x, c.y + h, l, listBottom - (c.y + h)};
    // A list that starts above zero loses the part above it: y -10 with height 100 becomes y 0
    // with height 90. The two checks after this keep the height from going negative.
    if (list.y < 0) {
        list.height += list.y;
        list.y = 0;
    }
    if (list.y + list.height < 0)
        list.height = -list.y;
    if (list.height < 0)
        list.height = 0;
    mLayerListRect = list;
    mLayerButtonBarRect = {c.x, listBottom, l, s + 2};
    mSplitterRect = {c.x + l, c.y + h - 1, 1, listBottom - (c.y + h - 1)};
    // The extra 1 is the splitter's column. When the label was limited to the full width, gridX
    // lies past the scroll bar's left edge, and the std::max below turns that into a grid of width
    // 0 instead of a negative one.
    const float gridX = c.x + l + 1;
    mFrameGridRect = {gridX, c.y + h, std::max(c.x + c.width - s, gridX) - gridX,
                      std::max(listBottom, c.y + h) - (c.y + h)};
    const float gridRight = Right(mFrameGridRect);
    const float gridBottom = Bottom(mFrameGridRect);
    mVertScrollRect = {gridRight, c.y + h - 1, c.x + c.width - gridRight, gridBottom - (c.y + h - 1)};
    // A negative stored width selects the fallback of 96 here or 260 below. Zero is a real value
    // and collapses the area.
    const float playback = mPlaybackWidth >= 0 ? mPlaybackWidth : 96;
    const float status = mStatusWidth >= 0 ? mStatusWidth : 260;
    mPlaybackRect = {gridX, gridBottom + 1, playback, c.y + c.height - gridBottom - 1};
    mStatusRect = {gridX + playback, gridBottom + 1, status, c.y + c.height - gridBottom - 1};
    // The horizontal scroll bar gets what the playback and status areas leave over, so widening
    // either of them shortens it.
    const float horzX = gridX + playback + status;
    mHorzScrollRect = {horzX, gridBottom, gridRight - horzX, c.y + c.height - 2 - gridBottom};
    mBottomCornerRect = {mVertScrollRect.x, gridBottom, mVertScrollRect.width, c.y + c.height - gridBottom};
    // The strip has no width on purpose of its use: F4_CalcOnionButtonSizes takes only its origin
    // and height and lays the buttons out to the right from there.
    mFrameControlRect = {gridX, gridBottom, 0, c.y + c.height - gridBottom};
    TRect row;
    // A null layer with row -1 yields the top row of the list. F4_CalcLayerParams needs just its
    // width, so mLayerListRect must already be set.
    F4_CalcLayerRect(nullptr, -1, &row);
    F4_CalcLayerParams(row);
    F4_CalcOnionButtonSizes();
}

void TarvelTrackControl::F4_RepositionControls()
{
    // The header toggles sit right-aligned in the layer header, the layer
    // buttons keep their places along the bottom row, the status window and
    // the scroll bars take their areas.
    TRect eye, lock, outline;
    // This reads mHeaderButtonWidth, which F4_CalcLayerParams sets, so F4_CalcTimelineRects has to
    // run before the controls are placed.
    F4_CalcLayerHeaderButtonRects(mLayerHeaderRect, &eye, &lock, &outline, nullptr);
    if (mHiddenButton)
        mHiddenButton->SetFrame(eye);
    if (mLockButton)
        mLockButton->SetFrame(lock);
    if (mColorButton)
        mColorButton->SetFrame(outline);
    for (nubraui::controls::UI_View* button : {static_cast<nubraui::controls::UI_View*>(mNewLayerButton),
                                               static_cast<nubraui::controls::UI_View*>(mNewGuideButton),
                                               static_cast<nubraui::controls::UI_View*>(mNewFolderButton),
                                               static_cast<nubraui::controls::UI_View*>(mDeleteButton)}) {
        if (!button)
            continue;
        // Starting from the current frame preserves x and width; only the vertical placement
        // follows the button bar.
        TRect frame = button->GetFrame();
        frame.y = mLayerButtonBarRect.y + 1;
        frame.height = std::max(0.0f, mLayerButtonBarRect.height - 1);
        button->SetFrame(frame);
    }
    if (mStatusWindow)
        mStatusWindow->SetFrame(mStatusRect);
    if (mPlaybackControl)
        mPlaybackControl->SetFrame(mPlaybackRect);
    if (mHorzScrollBar)
        mHorzScrollBar->SetFrame(mHorzScrollRect);
    if (mVertScrollBar)
        mVertScrollBar->SetFrame(mVertScrollRect);
}

// The column rectangles are relative to a row's left edge and counted back from its right edge, so
// they must be recomputed whenever the row width, mLayerHeight or mHeightStyle changes. Their
// offsets have to agree with F4_CalcLayerHeaderButtonRects, or the header toggles no longer stand
// above their columns.
void TarvelTrackControl::F4_CalcLayerParams(const TRect& row)
{
    const float w = row.width;
    const float h = mLayerHeight;
    if (mHeightStyle == 0) {
        mHeaderButtonWidth = 12;
        // Columns of 12 with gaps of 2 between them: for a row 200 wide the mark starts at 146,
        // the eye at 160, the lock at 174 and the outline at 188.
        mMarkColumnRect = {w - 54, 0, 12, h};
        mEyeColumnRect = {w - 40, 0, 12, h};
        mLockColumnRect = {w - 26, 0, 12, h};
        mOutlineColumnRect = {w - 12, 0, 12, h};
        // Centres the 11-high icon in the row: with h = 18 the offset is (18 - 2 - 11) * 0.5 + 1 =
        // 3.5, which leaves 3.5 below it as well.
        mIconRect = {4, (h - 2 - 11) * 0.5f + 1, 8, 11};
        mIconIndent = 8;
        mOutlineBoxSize = 7;
    } else {
        mHeaderButtonWidth = 19;
        // In this style the columns are 19 wide and touch, so there is no gap to add between them.
        mMarkColumnRect = {w - 76, 0, 19, h};
        mEyeColumnRect = {w - 57, 0, 19, h};
        mLockColumnRect = {w - 38, 0, 19, h};
        mOutlineColumnRect = {w - 19, 0, 19, h};
        mIconRect = {4, (h - 2 - 14) * 0.5f + 1, 15, 14};
        mIconIndent = 15;
        mOutlineBoxSize = 11;
    }
    // Only the vertical extent is the same for all rows. The horizontal one depends on the layer's
    // nesting and is worked out in F4_CalcLayerTextRect.
    mNameRect = {0, 1, 0, h - 2};
    mStatusSlotWidth = 19;
}

// Lays out square buttons with side a, in groups 5 apart; buttons 1 and 2 touch. With a = 17 the
// offsets from x0 are 0, 22, 39 and 61, and the optional buttons follow at 83 and 105.
void TarvelTrackControl::F4_CalcOnionButtonSizes()
{
    const TRect& strip = mFrameControlRect;
    const float a = strip.height - 1;
    const float y = strip.y + 1;
    const float x0 = strip.x + 1;
    mOnionButtonRects[0] = {x0, y, a, a};
    mOnionButtonRects[1] = {x0 + a + 5, y, a, a};
    mOnionButtonRects[2] = {x0 + 2 * a + 5, y, a, a};
    mOnionButtonRects[3] = {x0 + 3 * a + 10, y, a, a};
    float x = x0 + 4 * a + 15;
    // Cleared first so that a button no longer shown does not keep its rectangle from an earlier
    // layout.
    mOnionButtonRects[4] = {};
    mOnionButtonRects[5] = {};
    if (ShowMarkAbsoluteButton()) {
        mOnionButtonRects[4] = {x, y, a, a};
        // x advances only when button 4 is shown; otherwise button 5 moves into its place and
        // leaves no hole.
        x += a + 5;
    }
    if (ShowOnionPopupButton())
        mOnionButtonRects[5] = {x, y, a, a};
}

// ---------------------------------------------------------------------------
// Rows

float TarvelTrackControl::GetLayerHeight(CPicLayer* layer) const
{
    // A null layer stands for a blank row below the last layer, which has the default height.
    if (!layer)
        return mLayerHeight;
    const int h = layer->GetHeight();
    // A negative height means the layer has no fixed height and scales with mLayerHeight:
    // multiplier 2 at a default of 18 gives 36. Zero and above are used as they are.
    if (h < 0)
        return layer->GetHeightMultiplier() * mLayerHeight;
    return static_cast<float>(h);
}

// Finds a row's position by adding up the heights from mTopLayer down to the layer. When the layer
// is met, row is ignored; row matters only for blank rows after the last layer. The result is
// relative to the current scroll position, and the cost grows with the number of layers walked.
void TarvelTrackControl::F4_CalcLayerRect(CPicLayer* layer, int row, TRect* rect) const
{
    float sum = 0;
    int rowsPassed = 0;
    bool met = false;
    for (CPicLayer* l = mTopLayer; l; l = NextLayerOf(l)) {
        if (l == layer) {
            met = true;
            break;
        }
        sum += GetLayerHeight(l);
        // Each layer passed adds its height, but only layers in open folders count as rows,
        // because row and mTopLayerIndex number the shown rows.
        if (l->InOpenFolder())
            ++rowsPassed;
    }
    if (!met && row >= 0) {
        // Blank rows between the last layer and the wanted one. With mTopLayerIndex 2, five rows
        // passed and row 9, two blank rows of default height are added.
        const int remaining = row - mTopLayerIndex - rowsPassed;
        if (remaining > 0)
            sum += remaining * mLayerHeight;
    }
    // Without a layer or a row there is nothing to look for, so the sum over all layers is dropped
    // and the top of the list is returned.
    if (!layer && row < 0)
        sum = 0;
    rect->x = mLayerListRect.x;
    rect->width = mLayerListRect.width;
    rect->y = mLayerListRect.y + sum;
    rect->height = GetLayerHeight(layer);
}

void TarvelTrackControl::F4_CalcLayerLabelRect(CPicLayer* layer, int row, TRect* rect) const
{
    F4_CalcLayerRect(layer, row, rect);
    // One pixel wider than the list, so that the label also covers the splitter's column.
    rect->width = Right(mLayerListRect) + 1 - rect->x;
}

// Each parent moves the icon right by mIconIndent. In style 0, a layer with two parents in a row
// at x 0 has its icon at 4 + 19 + 2 * 8 = 39. The 19 leaves room for the folder triangle; blank
// rows have none and skip it.
float TarvelTrackControl::IconX(CPicLayer* layer, float rowX) const
{
    if (!layer)
        return rowX + mIconRect.x;
    return rowX + mIconRect.x + 19 + layer->CountParents() * mIconIndent;
}

void TarvelTrackControl::F4_CalcLayerIconRect(CPicLayer* layer, TRect* rect) const
{
    TRect row;
    F4_CalcLayerRect(layer, -1, &row);
    *rect = {IconX(layer, row.x), row.y + mIconRect.y, mIconRect.width, mIconRect.height};
}

// A 12 by 12 square centred vertically on the icon, starting 24 left of the icon's centre.
// LayerHitTest repeats this arithmetic for its triangle, so both must change together.
void TarvelTrackControl::F4_CalcLayerDropFlagRect(CPicLayer* layer, TRect* rect) const
{
    TRect icon;
    F4_CalcLayerIconRect(layer, &icon);
    *rect = {icon.x + icon.width / 2 - 24, icon.y + icon.height / 2 - 6, 12, 12};
}

void TarvelTrackControl::F4_CalcLayerTextRect(CPicLayer* layer, TRect* rect) const
{
    TRect row;
    F4_CalcLayerRect(layer, -1, &row);
    // The same gap is used in LayerHitTest; if they differ, the clickable name no longer matches
    // the text's place.
    const float gap = mHeightStyle == 0 ? 8 : 4;
    const float x = IconX(layer, row.x) + mIconRect.width + gap;
    // The text ends one pixel before the mark column. In style 0, an unnested layer in a row 200
    // wide at x 0 gets x = 23 + 8 + 8 = 39 and a right edge of 145, so a width of 106. Deeper
    // nesting shortens it.
    const float right = row.x + mMarkColumnRect.x - 1;
    *rect = {x, row.y + 1, right - x, mLayerHeight - 2};
}

// The order of the tests decides which picture wins when a layer has several properties: folder
// first, then clipper, then attached to a mask, then guide. A null layer gets the same picture as
// a plain layer without a tween.
long TarvelTrackControl::F4_GetLayerBitmapID(CPicLayer* layer, signed char, bool& out) const
{
    out = false;
    if (!layer)
        return 25104;
    const bool tweened = layer->IsTweenLayer();
    if (layer->IsFolder())
        return layer->IsFolderOpen() ? 25110 : 25101;
    if (layer->IsClipper())
        return tweened ? 25158 : 25115;
    if (layer->IsAttachedToMask())
        return tweened ? 25159 : 25116;
    // A tweened guide has one picture whether or not it is a motion guide; the two kinds differ
    // only without a tween.
    if (layer->IsGuide()) {
        if (tweened)
            return 25160;
        return layer->IsMotionGuide() ? 25112 : 25103;
    }
    return tweened ? 25148 : 25104;
}

// Places the toggles back from the header's right edge, at the offsets of the row columns in
// F4_CalcLayerParams. In style 0 with the right edge at 200, the eye is at 200 - 36 - 4 = 160, the
// lock at 174, the outline at 188 and the mark at 146. Callers pass null for the toggles they
// don't need.
void TarvelTrackControl::F4_CalcLayerHeaderButtonRects(const TRect& header, TRect* eye, TRect* lock, TRect* outline,
                                                       TRect* mark) const
{
    const float b = mHeaderButtonWidth;
    const float e = mHeightStyle == 0 ? 4 : 0;
    const float g = mHeightStyle == 0 ? 2 : 0;
    const float eyeX = Right(header) - 3 * b - e;
    if (eye)
        *eye = {eyeX, header.y, b, header.height};
    if (lock)
        *lock = {eyeX + b + g, header.y, b, header.height};
    if (outline)
        *outline = {eyeX + 2 * (b + g), header.y, b, header.height};
    if (mark)
        *mark = {eyeX - b - g, header.y, b, header.height};
}

void TarvelTrackControl::F4_CalcLayerStatusButtonRects(TRect* a, TRect* b, TRect* c, TRect* d, TRect* grip) const
{
    const TRect& bar = mLayerButtonBarRect;
    TRect slots[4];
    // The output parameters do not follow the slots from left to right: a, c, d and b take slots
    // 0, 1, 2 and 3.
    for (int i = 0; i < 4; ++i)
        slots[i] = {bar.x + 5 + i * mStatusSlotWidth, bar.y + 1, mStatusSlotWidth, bar.height};
    if (a)
        *a = slots[0];
    if (b)
        *b = slots[3];
    if (c)
        *c = slots[1];
    if (d)
        *d = slots[2];
    // LayerStatusHitTest builds the same grip rectangle itself, so a change here has to be made
    // there too.
    if (grip)
        *grip = {bar.x + bar.width - 19 - 1, bar.y + 1, 19, bar.height};
}

// ---------------------------------------------------------------------------
// Frames, selections and markers

void TarvelTrackControl::F4_CalcFrameRectByRange(TRect* rect, int first, int last) const
{
    // Cuts the range to the view. With mStartFrame 10 and frames 5 to 14, s is 0 and diff is 4, so
    // five columns for frames 10 to 14 remain.
    const float w = mFrameWidth;
    const int s = std::max(first - mStartFrame, 0);
    const int diff = last - std::max(first, mStartFrame);
    // The cap allows one column more than mVisibleFrameCount, for the partly shown column at the
    // right; the check below then trims it to the grid. A range that ends before its visible start
    // still yields one column.
    const int count = diff < 0 ? 1 : std::min(mVisibleFrameCount, diff) + 1;
    rect->x = mFrameGridRect.x + s * w;
    rect->width = count * w;
    if (rect->x + rect->width > Right(mFrameGridRect))
        rect->width = std::max(0.0f, Right(mFrameGridRect) - rect->x);
    rect->y = mFrameGridRect.y;
    rect->height = mFrameGridRect.height;
}

// Returns false when the selection has no layer, is not in the layer chain or ends above the view.
// A true result can still come with an empty rectangle, for instance when all its frames are
// scrolled out to the left, so callers must look at the size too.
bool TarvelTrackControl::F4_CalcSelectionRect(const CFrameSelection* sel, TRect* rect) const
{
    if (!sel || !sel->layer)
        return false;
    float y = mFrameGridRect.y;
    int layers = sel->layerCount;
    bool topMet = false;
    bool selMet = false;
    // The walk starts at the first layer, not at mTopLayer, because the selection may begin above
    // the view. It stops at whichever of the two layers comes later, and that is where the visible
    // part of the selection starts.
    CPicLayer* l = GetFirstLayer();
    for (; l; l = NextLayerOf(l)) {
        if (l == mTopLayer)
            topMet = true;
        if (l == sel->layer)
            selMet = true;
        if (topMet && selMet)
            break;
        if (selMet && !topMet) {
            // Selected layers above mTopLayer are taken off the count: four layers starting two
            // above the view leave two to measure.
            --layers;
        } else if (topMet && !selMet) {
            // The selection begins further down, so each shown layer before it moves its top down.
            y += GetLayerHeight(l);
        }
    }
    if (!(topMet && selMet))
        return false;
    if (layers < 0)
        return false;
    float height = 0;
    for (int i = 0; i < layers; ++i) {
        height += GetLayerHeight(l);
        l = NextLayerOf(l);
    }
    // A selection with a frame count of 0 is treated as one frame.
    int count = sel->frameCount == 0 ? 1 : sel->frameCount;
    int start = sel->firstFrame - mStartFrame;
    if (start < 0) {
        // start is negative here, so adding it removes the frames left of the view: five frames
        // starting at -3 become two starting at 0.
        count += start;
        start = 0;
    }
    rect->y = y;
    rect->height = height;
    if (count >= 1) {
        rect->x = mFrameGridRect.x + start * mFrameWidth;
        // One pixel short of the last column's right edge, like the cell rectangles of the frame
        // hit tests.
        rect->width = count * mFrameWidth - 1;
        if (rect->x + rect->width > Right(mFrameGridRect))
            rect->width = std::max(0.0f, Right(mFrameGridRect) - rect->x);
    } else {
        rect->x = 0;
        rect->width = 0;
    }
    return true;
}

// Finds the first row the rectangle reaches and how many rows it spans. The outputs are written
// even when the result is false, so callers must check the return value before using them. Blank
// rows count, and first is null when the range starts in one.
bool TarvelTrackControl::F4_CalcLayerRangeByRect(const TRect* rect, CPicLayer** first, int* firstIndex,
                                                 int* count) const
{
    const TRect& list = mLayerListRect;
    const bool meets = rect->x < Right(list) && Right(*rect) > list.x && rect->y < Bottom(list) &&
                       Bottom(*rect) > list.y;
    float y = list.y;
    CPicLayer* l = mTopLayer;
    int passed = 0;
    // The first row whose bottom lies below the rectangle's top.
    for (int guard = 0; guard < 100000; ++guard) {
        const float h = l ? GetLayerHeight(l) : mLayerHeight;
        // A blank row without height would never move y forward, so the walk ends there.
        if ((!l && h <= 0) || y + h > rect->y)
            break;
        y += h;
        if (!l || l->InOpenFolder())
            ++passed;
        l = l ? NextLayerOf(l) : nullptr;
    }
    if (first)
        *first = l;
    if (firstIndex)
        *firstIndex = mTopLayerIndex + passed;
    // The first row always counts, so the result is at least 1. With the list at y 20, rows of 18
    // and a rectangle from 40 to 80, the first row spans 38 to 56, and rows starting at 56 and 74
    // follow, which makes 3.
    int n = 1;
    const float bottom = std::min(Bottom(*rect), Bottom(list));
    float top = y + (l ? GetLayerHeight(l) : mLayerHeight);
    CPicLayer* m = l ? NextLayerOf(l) : nullptr;
    for (int guard = 0; guard < 100000 && top < bottom && mLayerHeight > 0; ++guard) {
        ++n;
        top += m ? GetLayerHeight(m) : mLayerHeight;
        m = m ? NextLayerOf(m) : nullptr;
    }
    if (count)
        *count = n;
    return meets;
}

bool TarvelTrackControl::F4_CalcFrameRangeByRect(const TRect* rect, int* first, int* last) const
{
    // No frames while the columns have no width.
    if (mFrameWidth <= 0 || mFrameGridRect.x > Right(*rect)) {
        *first = -1;
        *last = -1;
        return false;
    }
    const float w = mFrameWidth;
    // A rectangle that begins left of the grid is counted from the first visible column.
    const int c = std::max(0, static_cast<int>(std::floor((rect->x - mFrameGridRect.x) / w)));
    *first = c + mStartFrame;
    *last = *first + static_cast<int>(std::floor((Right(*rect) - (mFrameGridRect.x + c * w) + w - 1) / w));
    return *first >= 0;
}

// A frame before the view is pinned to the first visible column. The rectangle starts one pixel
// left of the column and is one wider, so it covers both its borders. The reference supplies only
// the vertical band.
void TarvelTrackControl::F4_CalcFrameMarkerRect(TRect* rect, int frame, const TRect* reference) const
{
    const TRect& band = reference ? *reference : mFrameHeaderRect;
    rect->x = mFrameGridRect.x + (std::max(frame, mStartFrame) - mStartFrame) * mFrameWidth - 1;
    rect->width = mFrameWidth + 1;
    rect->y = band.y + 2;
    rect->height = band.height - 4;
}

void TarvelTrackControl::F4_CalcHeaderCounterRect(TRect* rect) const
{
    *rect = mFrameHeaderRect;
    // The frame header starts at the splitter, one pixel before the grid, so the left edge is
    // taken from the grid to line up with the columns.
    rect->x = mFrameGridRect.x;
    rect->width = Right(mFrameHeaderRect) - rect->x;
}

void TarvelTrackControl::F4_CalcHeaderCounterRectByFrames(TRect* rect, int first, int last) const
{
    *rect = mFrameHeaderRect;
    rect->x = mFrameGridRect.x + (first - mStartFrame) * mFrameWidth;
    // The column at mVisibleFrameCount is the partly shown one at the right, so the rectangle runs
    // to the header's edge instead of a full column width beyond it.
    if (last - mStartFrame == mVisibleFrameCount)
        rect->width = Right(mFrameHeaderRect) - rect->x;
    else
        rect->width = (last - first + 1) * mFrameWidth;
}

// Limits both markers to the frames that exist: markers 2 and 40 on a timeline of 24 frames give 2
// and 23. Without a view both stay 0; with no frames the upper limit is -1, so neither result is a
// usable frame.
void TarvelTrackControl::F4_CalcOnionFrames(int* start, int* end) const
{
    *start = 0;
    *end = 0;
    if (!mView)
        return;
    CPicPage* timeline = Timeline();
    const int n = timeline ? timeline->GetNumFrames(true) : 0;
    *start = std::min(std::max(0, mView->FirstFrameMarker()), n - 1);
    *end = std::min(mView->LastFrameMarker(), n - 1);
}

void TarvelTrackControl::F4_CalcOnionRects(TRect* start, TRect* end) const
{
    *start = {};
    *end = {};
    int s = 0, e = 0;
    F4_CalcOnionFrames(&s, &e);
    CPicPage* timeline = Timeline();
    // Counting no frames when there is no view keeps the default frame 0 from producing handles,
    // since both checks below need n above 0 or above s.
    const int n = timeline && mView ? timeline->GetNumFrames(true) : 0;
    const float shift = mControlStyle == 1 ? -1.0f : 0.0f;
    auto column = [&](int f) {
        TRect r{mFrameGridRect.x + (f - mStartFrame) * mFrameWidth, mFrameHeaderRect.y + 2, mFrameWidth,
                mFrameHeaderRect.height - 4};
        if (f - mStartFrame == mVisibleFrameCount)
            r.width = Right(mFrameHeaderRect) - r.x;
        return r;
    };
    if (mStartFrame <= s && s < n) {
        // The start handle straddles the column's left edge: 3 pixels before it and 4 after it,
        // before the style's shift.
        const TRect c = column(s);
        *start = {c.x - 3 + shift, c.y, 7, c.height};
    }
    if (mStartFrame <= e && e <= mStartFrame + mVisibleFrameCount && e >= 0 && n > 0) {
        const TRect c = column(e);
        // The end handle straddles the right edge: with the column ending at 200 and no shift it
        // runs from 195 to 202. What passes the header's right edge is cut off.
        TRect r{Right(c) + 2 - 7 + shift, c.y, 7, c.height};
        if (Right(r) > Right(mFrameHeaderRect))
            r.width = std::max(0.0f, Right(mFrameHeaderRect) - r.x);
        *end = r;
    }
}

// ---------------------------------------------------------------------------
// Hit testing

bool TarvelTrackControl::HitTest(TPoint p, TCHitTestInfo* info)
{
    // The partial tests return true when the point is not theirs and the search should go on, and
    // false when they have settled it. HitTest turns that round: for most modes its result says
    // whether hitKind was set.
    info->hitKind = 0;
    info->hitPart = 0;
    const int mode = info->mode;
    if ((mode == 0 || mode == 1) && !HeaderHitTest(p, info, mode == 1))
        return info->hitKind != 0;
    if (mode == 0 && !HorzResizeHitTest(p, info))
        return info->hitKind != 0;
    // Points below the rows are reported against the last layer, so it is looked up once and
    // handed to the tests that need it.
    CPicLayer* lastLayer = nullptr;
    for (CPicLayer* l = GetFirstLayer(); l; l = NextLayerOf(l))
        lastLayer = l;
    switch (mode) {
    case 0:
        // The || chain stops at the first test that settles the point, so the order is a priority:
        // resize grip, layer rows, then frames.
        if (!LayerStatusHitTest(p, info) || !LayerHitTest(p, info, lastLayer) || !FrameHitTest(p, info))
            return info->hitKind != 0;
        return false;
    case 2:
        if (!LayerMoveHitTest(p, info, lastLayer))
            return info->hitKind != 0;
        return false;
    case 3:
        // This mode always yields a frame, since FrameOnlyHitTest moves points outside the grid to
        // the nearest row.
        FrameOnlyHitTest(p, info, lastLayer);
        return true;
    case 4:
        LayerHitTest(p, info, lastLayer);
        return info->hitKind != 0;
    default:
        return false;
    }
}

// With force set, any point is treated as lying in the frame header, so a position outside it
// still gets a frame. In the layer header the test settles the point even between the toggles,
// with hitKind 0, so nothing behind it is tried.
bool TarvelTrackControl::HeaderHitTest(TPoint p, TCHitTestInfo* info, bool force) const
{
    const bool inFrameHeader = Contains(mFrameHeaderRect, p);
    const bool inLayerHeader = Contains(mLayerHeaderRect, p);
    if (force || inFrameHeader) {
        info->layer = nullptr;
        info->hitKind = TCHitTestInfo::kHeader;
        if (ShowMarkers()) {
            TRect start, end;
            F4_CalcOnionRects(&start, &end);
            const bool inStart = Contains(start, p);
            const bool inEnd = Contains(end, p);
            // On a narrow column the handles of one frame overlap: with a width of 8 the start
            // handle reaches 4 into the column and the end handle begins at 3. The end wins only
            // while mCurrentFrame is 0; otherwise the start does.
            if (inStart && inEnd && mCurrentFrame == 0) {
                info->hitPart = TCHitTestInfo::kOnionEnd;
                info->rect = end;
            } else if (inStart) {
                info->hitPart = TCHitTestInfo::kOnionStart;
                info->rect = start;
            } else if (inEnd) {
                info->hitPart = TCHitTestInfo::kOnionEnd;
                info->rect = end;
            }
        }
        // Limiting x keeps the frame at mStartFrame or later, also for forced points. With the
        // grid at 100, columns of 10 and mStartFrame 5, x 137 gives frame 5 + 3 = 8.
        const float x = std::clamp(p.x, mFrameGridRect.x, Right(mFrameGridRect));
        info->frame = mFrameWidth > 0
                          ? mStartFrame + static_cast<int>(std::floor((x - mFrameGridRect.x) / mFrameWidth))
                          : mStartFrame;
        // A handle's own rectangle is kept; only a plain header hit reports the frame's cell.
        if (info->hitPart == 0)
            info->rect = {mFrameGridRect.x + (info->frame - mStartFrame) * mFrameWidth, mFrameHeaderRect.y,
                          mFrameWidth, mFrameHeaderRect.height};
        return false;
    }
    if (inLayerHeader) {
        TRect eye, lock, outline;
        F4_CalcLayerHeaderButtonRects(mLayerHeaderRect, &eye, &lock, &outline, nullptr);
        info->layer = nullptr;
        info->frame = -1;
        info->hitKind = 0;
        const struct {
            const TRect& r;
            int part;
        } toggles[] = {{eye, TCHitTestInfo::kEye}, {lock, TCHitTestInfo::kLock}, {outline, TCHitTestInfo::kOutline}};
        for (const auto& t : toggles)
            if (Contains(t.r, p)) {
                info->hitKind = TCHitTestInfo::kHeader;
                info->hitPart = t.part;
                info->rect = t.r;
                break;
            }
        return false;
    }
    return true;
}

bool TarvelTrackControl::HorzResizeHitTest(TPoint p, TCHitTestInfo* info) const
{
    if (mNoView)
        return true;
    const TRect& s = mSplitterRect;
    // The splitter is 1 wide, so the test also accepts the 3 pixels to its left. Those overlap the
    // layer rows, which is why HitTest asks here before LayerHitTest.
    if (s.x - 3 <= p.x && p.x < s.x + 1 && s.y <= p.y && p.y < s.y + s.height) {
        info->hitKind = TCHitTestInfo::kSplitter;
        info->hitPart = 0;
        info->layer = nullptr;
        info->frame = 0;
        info->rect = s;
        return false;
    }
    return true;
}

// Finds the row at a height, going down from mTopLayer. A null result has two meanings, told apart
// by inBand: true is a blank row after the last layer, false is a point above or below the grid.
// Only y and height of the rectangle are filled; callers add the horizontal part.
CPicLayer* TarvelTrackControl::CalcLayerHitData(TPoint p, TRect* rect, bool* inBand) const
{
    *inBand = false;
    *rect = {};
    if (!(mFrameGridRect.y <= p.y && p.y < Bottom(mFrameGridRect)) || mLayerHeight <= 0)
        return nullptr;
    float y = mFrameGridRect.y;
    CPicLayer* l = mTopLayer;
    for (int guard = 0; guard < 1000000; ++guard) {
        const float h = l ? GetLayerHeight(l) : mLayerHeight;
        // A row of height 0 can't satisfy this, so the walk passes over it to the next one.
        if (y + h > p.y) {
            *inBand = true;
            *rect = {0, y, 0, h};
            return l;
        }
        y += h;
        l = l ? NextLayerOf(l) : nullptr;
    }
    return nullptr;
}

bool TarvelTrackControl::LayerStatusHitTest(TPoint p, TCHitTestInfo* info) const
{
    if (mNoView)
        return true;
    const TRect& bar = mLayerButtonBarRect;
    const TRect grip{bar.x + bar.width - 19 - 1, bar.y + 1, 19, bar.height};
    if (!Contains(grip, p))
        return true;
    info->hitKind = TCHitTestInfo::kLayerStatus;
    info->hitPart = TCHitTestInfo::kResizeGrip;
    info->layer = nullptr;
    info->frame = -1;
    // A grip hit reports the splitter's rectangle, as a splitter hit does, not the grip's own.
    info->rect = mSplitterRect;
    return false;
}

// Handles the layer list's side of a row. A blank row is still a layer hit, with a null layer, so
// callers must expect that. Points above or below the rows are settled here too, whatever their x.
bool TarvelTrackControl::LayerHitTest(TPoint p, TCHitTestInfo* info, CPicLayer* lastLayer) const
{
    TRect band;
    bool inBand = false;
    CPicLayer* rowLayer = CalcLayerHitData(p, &band, &inBand);
    const float yRel = p.y - mLayerListRect.y;
    if (!inBand || yRel < 0) {
        if (yRel > 0) {
            info->hitKind = TCHitTestInfo::kBelowLayers;
            info->layer = lastLayer;
        } else {
            info->hitKind = TCHitTestInfo::kAboveLayers;
            info->layer = mTopLayer;
        }
        info->hitPart = 0;
        info->frame = -1;
        return false;
    }
    // Right of the list the point belongs to the frames, so it is passed on to FrameHitTest.
    if (p.x >= Right(mLayerListRect))
        return true;
    info->hitKind = TCHitTestInfo::kLayer;
    info->layer = rowLayer;
    info->frame = -1;
    TRect row{mLayerListRect.x, band.y, mLayerListRect.width, band.height};
    info->rect = row;
    // The columns use the default height, not the row's, so in a taller row they respond only in
    // its top part.
    auto column = [&](const TRect& c) { return TRect{row.x + c.x, row.y, c.width, mLayerHeight}; };
    const TRect outline = column(mOutlineColumnRect);
    const TRect lock = column(mLockColumnRect);
    const TRect eye = column(mEyeColumnRect);
    const float gap = mHeightStyle == 0 ? 8 : 4;
    // From here the element rectangles are built from the row already found. The F4_CalcLayer
    // functions would give the same places but walk the layer chain again for each one.
    const float iconX = IconX(rowLayer, row.x);
    const float nameX = iconX + mIconRect.width + gap;
    const TRect name{nameX, row.y + 1, row.x + mMarkColumnRect.x - 1 - nameX, mLayerHeight - 2};
    const TRect icon{iconX, row.y + mIconRect.y, mIconRect.width, mIconRect.height};
    const TRect triangle{icon.x + icon.width / 2 - 24, icon.y + icon.height / 2 - 6, 12, 12};
    const struct {
        TRect r;
        int part;
        bool applies;
    } elements[] = {
        {outline, TCHitTestInfo::kOutline, true},
        {lock, TCHitTestInfo::kLock, true},
        {eye, TCHitTestInfo::kEye, true},
        {name, TCHitTestInfo::kName, true},
        {icon, TCHitTestInfo::kIcon, true},
        {triangle, TCHitTestInfo::kFolderTriangle, rowLayer && rowLayer->IsFolder()},
    };
    // The first element that holds the point wins. When none does, the hit stays on the whole row
    // with hitPart 0.
    for (const auto& e : elements)
        if (e.applies && Contains(e.r, p)) {
            info->hitPart = e.part;
            info->rect = e.r;
            break;
        }
    return false;
}

bool TarvelTrackControl::FrameHitTest(TPoint p, TCHitTestInfo* info)
{
    if (!Contains(mFrameGridRect, p) || mFrameWidth <= 0)
        return true;
    CFrameSelection rect;
    if (mSelection.GetRectSelection(&rect)) {
        TRect r;
        // A point in the rectangular selection only sets hitPart; the frame, layer and kind are
        // still filled in below as for any other cell.
        if (F4_CalcSelectionRect(&rect, &r) && Contains(r, p)) {
            info->hitPart = TCHitTestInfo::kInSelection;
            mHitFrameOffset = {0, 0};
        }
    }
    TRect band;
    bool inBand = false;
    info->layer = CalcLayerHitData(p, &band, &inBand);
    const int c = static_cast<int>(std::floor((p.x - mFrameGridRect.x) / mFrameWidth));
    info->rect = {mFrameGridRect.x + c * mFrameWidth, band.y, mFrameWidth - 1, band.height};
    info->frame = mStartFrame + c;
    info->hitKind = TCHitTestInfo::kFrame;
    return false;
}

// Always finds a frame: outside the rows the top or last layer is used, and a point left of the
// grid gives the first visible column. There is no limit to the right, so a point beyond the grid
// yields a frame past the visible ones.
bool TarvelTrackControl::FrameOnlyHitTest(TPoint p, TCHitTestInfo* info, CPicLayer* lastLayer) const
{
    TRect band;
    bool inBand = false;
    CPicLayer* layer = CalcLayerHitData(p, &band, &inBand);
    if (!inBand) {
        layer = p.y <= mFrameGridRect.y ? mTopLayer : lastLayer;
        TRect row;
        F4_CalcLayerRect(layer, -1, &row);
        band = row;
    }
    info->layer = layer;
    const int c = mFrameWidth > 0 ? std::max(0, static_cast<int>(std::floor((p.x - mFrameGridRect.x) / mFrameWidth)))
                                  : 0;
    info->frame = mStartFrame + c;
    info->rect = {mFrameGridRect.x + c * mFrameWidth, band.y, mFrameWidth - 1, band.height};
    info->hitKind = TCHitTestInfo::kFrame;
    return false;
}

// Works out where a dragged layer would land: the layer, whether above, below or into it, and in
// parentLayer the folder or other parent to receive it. It always returns false, so the outcome is
// in info alone.
bool TarvelTrackControl::LayerMoveHitTest(TPoint p, TCHitTestInfo* info, CPicLayer* lastLayer) const
{
    info->hitKind = TCHitTestInfo::kLayer;
    info->hitPart = 0;
    info->frame = -1;
    info->layer = nullptr;
    info->parentLayer = nullptr;
    TRect band;
    bool inBand = false;
    CPicLayer* rowLayer = CalcLayerHitData(p, &band, &inBand);
    CPicLayer* chosen = nullptr;
    if (inBand && rowLayer) {
        CPicLayer* walked = nullptr;
        bool met = false;
        int rows = 0;
        // Only shown rows within the view's limit are walked; with mRowsInView 10 that is ten
        // rows. If the row under the pointer is not among them, the last one walked becomes the
        // target, as a drop below the layers.
        for (CPicLayer* l = mTopLayer; l && rows < std::max(1, mRowsInView - 1) + 1; l = NextLayerOf(l)) {
            if (!l->InOpenFolder())
                continue;
            walked = l;
            if (l == rowLayer) {
                met = true;
                break;
            }
            ++rows;
        }
        if (met) {
            chosen = rowLayer;
        } else {
            info->hitKind = TCHitTestInfo::kBelowLayers;
            chosen = walked;
        }
    } else if (p.y < mLayerListRect.y) {
        info->hitKind = TCHitTestInfo::kAboveLayers;
        chosen = mTopLayer;
    } else {
        info->hitKind = TCHitTestInfo::kBelowLayers;
        chosen = lastLayer;
    }
    info->layer = chosen;
    if (!chosen)
        return false;
    TRect row;
    F4_CalcLayerRect(chosen, -1, &row);
    info->rect = row;
    if (chosen->IsFolder()) {
        info->parentLayer = chosen;
        // The middle half of a folder row means into the folder: for a row at 100 with height 20,
        // from 105 up to 115. The outer quarters fall through to above or below.
        if (row.x <= p.x && p.x < Right(row) && p.y >= row.y + row.height / 4 && p.y < Bottom(row) - row.height / 4) {
            info->hitPart = TCHitTestInfo::kIntoFolder;
            return false;
        }
    }
    const float mid = row.y + row.height / 2;
    CPicLayer* reference = chosen;
    if (p.y - 1 > mid) {
        info->hitPart = TCHitTestInfo::kBelow;
    } else {
        info->hitPart = TCHitTestInfo::kAbove;
        // Landing above a layer is the same as landing below the one before it, so the parent is
        // worked out from that one. With none before it, the place is the top of the list, which
        // has no parent.
        reference = PreviousLayerOf(chosen);
        if (!reference) {
            info->parentLayer = nullptr;
            return false;
        }
    }
    // The receiving folder follows the nesting depth the pointer shows.
    while (reference && !reference->InOpenFolder())
        reference = PreviousLayerOf(reference);
    if (!reference)
        return false;
    // The deepest possible parent: an open folder, a guide or a clipper takes the layer itself,
    // and otherwise the layer joins the reference's own parent.
    CPicLayer* candidate = (reference->IsFolder() && reference->IsFolderOpen()) || reference->IsGuide() ||
                                   reference->IsClipper()
                               ? reference
                               : reference->GetParentLayer();
    CPicLayer* shownBelow = NextLayerOf(reference);
    while (shownBelow && !shownBelow->InOpenFolder())
        shownBelow = NextLayerOf(shownBelow);
    // The next shown row still belongs to this parent, so the drop may not move further out than
    // it without splitting that parent's children.
    CPicLayer* bound = shownBelow ? shownBelow->GetParentLayer() : nullptr;
    if (bound && bound != candidate && !(candidate && bound->IsAncestor(candidate)))
        return false;
    // Moves outwards one parent at a time while the pointer is left of the level's threshold. In
    // style 0 with the list at x 0, a folder inside an unnested one has the threshold 23 + 16 = 39
    // and the outer one 4 + 16 = 20, so x 30 picks the outer folder and x 10 picks no parent,
    // unless bound stops it earlier.
    for (int guard = 0; guard < 1000; ++guard) {
        info->parentLayer = candidate;
        if (!candidate || candidate == bound)
            break;
        CPicLayer* parent = candidate->GetParentLayer();
        TRect parentRow;
        float t = mLayerListRect.x + 4 + 2 * mIconIndent;
        if (parent) {
            F4_CalcLayerRect(parent, -1, &parentRow);
            t = IconX(parent, parentRow.x) + 2 * mIconIndent;
        }
        if (p.x < t)
            candidate = parent;
        else
            break;
    }
    return false;
}

// Tests each item of the selection, not just a rectangular one as FrameHitTest does. Items
// scrolled out of view have no rectangle or an empty one and can't match.
bool TarvelTrackControl::F4_SelectionHitTest(TPoint p) const
{
    for (const CFrameSelection& item : mSelection.GetItems()) {
        TRect r;
        if (F4_CalcSelectionRect(&item, &r) && Contains(r, p))
            return true;
    }
    return false;
}

// Turns a move hit into the mark to draw. For a row at 100 with height 18, the line below runs
// from 117 to 121 and the line above from 99 to 103, each overlapping the row by a little. Other
// parts keep the whole row's rectangle.
void TCLayerHitFeedbacker::CalcInsertionLineRect(TRect& rect) const
{
    rect = hit.rect;
    switch (hit.hitPart) {
    case TCHitTestInfo::kBelow:
        rect.y = hit.rect.y + hit.rect.height - 1;
        rect.height = 4;
        break;
    case TCHitTestInfo::kAbove:
        rect.y = hit.rect.y - 1;
        rect.height = 4;
        break;
    case TCHitTestInfo::kIntoFolder:
        // Without a control or layer the icon can't be located, and the row's rectangle stays.
        // Otherwise the mark is a short line, as wide as the icon and starting at its right edge,
        // which sets it apart from the full-width lines.
        if (control && hit.layer) {
            TRect icon;
            control->F4_CalcLayerIconRect(hit.layer, &icon);
            rect.x = icon.x + icon.width;
            rect.y = hit.rect.y - 2 + hit.layer->GetHeightMultiplier() * control->mLayerHeight;
            rect.width = icon.width;
            rect.height = 2;
        }
        break;
    default:
        break;
    }
}

} // namespace tarvel
