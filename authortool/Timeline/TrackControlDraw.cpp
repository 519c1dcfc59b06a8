// The track control's drawing: the frame grid with its spans, glyphs,
// labels, selection and playhead line, the layer-name column, the header
// with frame numbers, the playhead marker and the onion-skin markers, and
// the timeline's theme colours and icons.
#include "Timeline/TrackControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "SketchView/SketchView.h"
#include "AppFramework/SketchDocStage.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "Renderer/Draw.h"
#include "Sound/DrawSound.h"
#include "playerengine/BitBuffer.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

namespace kestopro {

namespace {

// Unpacks 0xRRGGBB into floats from 0 to 1. 0xD5653F gives 213/255, 101/255 and 63/255, about
// 0.84, 0.40 and 0.25. Alpha comes separately on the same 0 to 255 scale, so bits above the low 24
// of `rgb` are ignored.
nubraui::drawbot::ColorRGBA Hex(uint32_t rgb, int alpha = 255)
{
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha / 255.0f};
}

} // namespace

// Registers a dark and a light colour under each number. The drawing code below asks for these
// numbers through Theme(), so renumbering an entry here means changing its uses there too.
void InstallKestoThemeColors()
{
    struct Entry {
        int number;
        uint32_t dark;
        int darkAlpha;
        uint32_t light;
        int lightAlpha;
    };
    // Alpha is given per theme and can differ between the two: 10117 is translucent in the dark
    // theme and opaque in the light one. 10119 and 10137 have alpha 0 in both, which lets
    // DrawFrameBackground use them as "no highlight" and "no shadow" without a separate branch.
    static const Entry kColors[] = {
        {10101, 0x656565, 255, 0xA6A6A6, 255}, {10102, 0x383838, 255, 0xC6C6C6, 255},
        {10103, 0x494949, 255, 0xD6D6D6, 255}, {10104, 0x444444, 255, 0xCDCDCD, 255},
        {10105, 0x555555, 255, 0xE7E7E7, 255}, {10106, 0x525252, 255, 0xE7E7E7, 255},
        {10107, 0x424242, 255, 0xC5C5C5, 255}, {10108, 0x5B5B5B, 255, 0xC5C5C5, 255},
        {10109, 0x424242, 255, 0xC5C5C5, 255}, {10110, 0xFFFFFF, 255, 0x000000, 255},
        {10111, 0xCCCCCC, 255, 0x000000, 255}, {10112, 0xD5653F, 255, 0x8A84C3, 255},
        {10113, 0xD49B00, 255, 0x6AACFC, 255}, {10114, 0x000000, 255, 0x707070, 255},
        {10115, 0xFFFFFF, 32, 0xFFFFFF, 64},   {10116, 0xB20000, 255, 0xCD0000, 255},
        {10117, 0xB20000, 77, 0xFF9A9A, 255},  {10118, 0x4C4C4C, 255, 0xD6D6D6, 255},
        {10119, 0x000000, 0, 0x000000, 0},     {10120, 0x2B2B2B, 255, 0xA3A3A3, 255},
        {10121, 0x636363, 255, 0xAFAFAF, 255}, {10122, 0x757575, 255, 0xD0D0D0, 255},
        {10123, 0x6C6C6C, 255, 0xC0C0C0, 255}, {10124, 0x2B2B2B, 255, 0x767676, 255},
        {10125, 0x4B6D5C, 255, 0xC6F7C6, 255}, {10126, 0x588969, 255, 0xF0FFF6, 255},
        {10127, 0x4B6D5C, 255, 0xC6F7C6, 255}, {10128, 0x2D4E2C, 255, 0x91A592, 255},
        {10129, 0x62658A, 255, 0xCCCCFF, 255}, {10130, 0x8F92AD, 255, 0xE6E6FF, 255},
        {10131, 0x62658A, 255, 0xCCCCFF, 255}, {10132, 0x3F404E, 255, 0x8888A1, 255},
        {10133, 0x537699, 255, 0xB0D6FF, 255}, {10134, 0x7393C4, 255, 0xD6E9FF, 255},
        {10135, 0x537699, 255, 0xB0D6FF, 255}, {10136, 0x3E5873, 255, 0x7E9BB8, 255},
        {10137, 0x000000, 0, 0x000000, 0},     {10138, 0x323232, 128, 0xD8D8D8, 128},
    };
    for (const Entry& e : kColors)
        nubraui::ui::InstallThemeColor(e.number, Hex(e.dark, e.darkAlpha), Hex(e.light, e.lightAlpha));
}

} // namespace kestopro

namespace tarvel {

using nubraui::drawbot::ColorRGBA;
using nubraui::drawbot::Drawbot;
using nubraui::drawbot::Path;
using nubraui::drawbot::Pen;
using nubraui::drawbot::RectT;

// The entry with number -1 ends the table. PngNameForID stops there, so new entries go before it,
// and -1 can't be used as an icon number.
const PngIDEntry gPngIDLookup[] = {
    {25101, "Folder"},           {25103, "Guide"},           {25104, "Layer"},           {25105, "Lock"},
    {25110, "FolderOpen"},       {25111, "Edit"},            {25112, "MotionGuideLayer"}, {25113, "NoEdit"},
    {25114, "VisibilityOff"},    {25115, "LayerMask"},       {25116, "LayerMasked"},     {25092, "HorizontalResize"},
    {25098, "ArrowHeadDown"},    {25099, "ArrowHeadRight"},  {25148, "MotionTween"},     {25158, "TweenMaskLayer"},
    {25159, "TweenMaskedLayer"}, {25160, "TweenGuideLayer"}, {25223, "label_la"},        {25224, "label_co"},
    {25225, "label_bo"},         {-1, nullptr},
};

// Linear search that returns an empty string, not a null pointer, for an unknown number.
// F4_DrawLayerButton relies on that when it tests the first character of the name.
const char* PngNameForID(long number)
{
    for (const PngIDEntry* e = gPngIDLookup; e->number != -1; ++e)
        if (e->number == number)
            return e->name;
    return "";
}

namespace {

// Shared by every track control in the process. It starts out null, and until
// SetTimelineIconDrawer installs a drawer the icons are left out and their sizes are reported as
// 0.
IconDrawer g_iconDrawer = nullptr;

// Looks the colour up on each call and keeps nothing, so a drawing pass picks up whatever the
// theme holds at that moment.
ColorRGBA Theme(int number)
{
    return nubraui::ui::GetColor(number);
}

ColorRGBA WithAlpha(ColorRGBA c, float alpha)
{
    c.alpha = alpha;
    return c;
}

const ColorRGBA kBlack{0, 0, 0, 1};
const ColorRGBA kWhite{1, 1, 1, 1};
const ColorRGBA kGrey{0.5f, 0.5f, 0.5f, 1};

// Turns position and size into the left, top, right, bottom form that RectT takes. An empty or
// negative size paints nothing, and callers lean on that: DrawFrameBackground, for one, can pass a
// span that clipping has reduced to no width.
void Fill(Drawbot& d, float x, float y, float w, float h, const ColorRGBA& c)
{
    if (w <= 0 || h <= 0)
        return;
    d.FillRect(RectT<float>{x, y, x + w, y + h}, c);
}

void Fill(Drawbot& d, const TRect& r, const ColorRGBA& c)
{
    Fill(d, r.x, r.y, r.width, r.height, c);
}

// The clip stays in force on the drawbot afterwards, so every caller puts SaveState before it and
// RestoreState after its drawing.
void Clip(Drawbot& d, const TRect& r)
{
    d.ClipToRect(RectT<float>{r.x, r.y, r.x + r.width, r.y + r.height});
}

// True only for an overlap of some area. Rectangles that merely touch don't count: x ranges 0 to
// 10 and 10 to 20 give 10 - 10 = 0, which is false.
bool Intersects(const TRect& a, const TRect& b)
{
    return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) > 0 &&
           std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) > 0;
}

// Returns null for a null frame, after the last sibling, or when the sibling isn't a frame, so
// loops over a layer's spans can use the result directly as their end test.
CPicFrame* NextKeyframe(CPicFrame* frame)
{
    CPicObj* next = frame ? frame->GetNext() : nullptr;
    return next ? next->GetCPicFramePtr() : nullptr;
}

CPicFrame* FirstKeyframe(CPicLayer* layer)
{
    CPicObj* first = layer ? layer->GetFirstChild() : nullptr;
    return first ? first->GetCPicFramePtr() : nullptr;
}

// The glyph primitives, each a set of one-pixel-aligned fills.
void DrawAction(Drawbot& d, float x, float y)
{
    // Fits a 5 by 5 cell with (x, y) at its top left. It takes the theme's text colour, while the
    // dot, box and diamond glyphs are black in both themes.
    const ColorRGBA c = Theme(10111);
    Fill(d, x + 1, y, 3, 1, c);
    Fill(d, x, y + 1, 1, 3, c);
    Fill(d, x + 3, y + 1, 1, 3, c);
    Fill(d, x + 1, y + 4, 2, 1, c);
    Fill(d, x + 4, y + 4, 1, 1, c);
}

// A 5 by 5 disc made by leaving out the four corner pixels. The hollow form draws just the rim, so
// the span's background shows through the middle; callers use it for blank keyframes.
void DrawDot(Drawbot& d, float x, float y, bool hollow)
{
    if (hollow) {
        Fill(d, x + 1, y, 3, 1, kBlack);
        Fill(d, x, y + 1, 1, 3, kBlack);
        Fill(d, x + 4, y + 1, 1, 3, kBlack);
        Fill(d, x + 1, y + 4, 3, 1, kBlack);
        return;
    }
    Fill(d, x + 1, y, 3, 1, kBlack);
    Fill(d, x, y + 1, 5, 1, kBlack);
    Fill(d, x, y + 2, 5, 1, kBlack);
    Fill(d, x, y + 3, 5, 1, kBlack);
    Fill(d, x + 1, y + 4, 3, 1, kBlack);
}

// Covers 5 by 8 pixels in both forms. The hollow one is four one-pixel edges, which leaves a 3 by
// 6 opening.
void DrawBox(Drawbot& d, float x, float y, bool hollow)
{
    if (!hollow) {
        Fill(d, x, y, 5, 8, kBlack);
        return;
    }
    Fill(d, x, y, 5, 1, kBlack);
    Fill(d, x, y + 7, 5, 1, kBlack);
    Fill(d, x, y, 1, 8, kBlack);
    Fill(d, x + 4, y, 1, 8, kBlack);
}

// Rows of 1, 3, 5, 3 and 1 pixels, the same 5 by 5 footprint as DrawDot, so both can be placed
// with the same offsets.
void DrawDiamond(Drawbot& d, float x, float y)
{
    Fill(d, x + 2, y, 1, 1, kBlack);
    Fill(d, x + 1, y + 1, 3, 1, kBlack);
    Fill(d, x, y + 2, 5, 1, kBlack);
    Fill(d, x + 1, y + 3, 3, 1, kBlack);
    Fill(d, x + 2, y + 4, 1, 1, kBlack);
}

// (x, y) is the tip. The two arms run back to the left, reaching two pixels left of the tip and
// two above and below it.
void DrawArrowHead(Drawbot& d, const ColorRGBA& c, float x, float y)
{
    Fill(d, x - 2, y - 2, 1, 1, c);
    Fill(d, x - 1, y - 1, 1, 1, c);
    Fill(d, x, y, 1, 1, c);
    Fill(d, x - 1, y + 1, 1, 1, c);
    Fill(d, x - 2, y + 2, 1, 1, c);
}

void DrawArrow(Drawbot& d, float x, float width, float y, bool headStart, bool headEnd)
{
    // The shadow is the same shape one pixel lower. All of it is painted before the line, because
    // the shadow of a head overlaps pixels that belong to the line and would tint them if it came
    // later.
    const ColorRGBA line = Theme(10114);
    const ColorRGBA shadow = Theme(10115);
    if (headStart)
        DrawArrowHead(d, shadow, x, y + 1);
    Fill(d, x, y + 1, width, 1, shadow);
    if (headEnd)
        DrawArrowHead(d, shadow, x + width, y + 1);
    if (headStart)
        DrawArrowHead(d, line, x, y);
    Fill(d, x, y, width, 1, line);
    if (headEnd)
        DrawArrowHead(d, line, x + width, y);
}

void DrawText(Drawbot& d, const std::u16string& text, float x, float y, float size, const ColorRGBA& c,
              float maxWidth)
{
    // `y` is the text's baseline, not its top; callers work it out from the font metrics.
    d.DrawTextInWidth(text.c_str(), x, y, size, c, maxWidth);
}

// The waveform of a keyframe's sound over its span rectangle `r`, cut to
// the grid from `gridX` to `gridRight`, with cells `w` wide.
void DrawKeyframeSound(Drawbot& d, CPicFrame* keyframe, const TRect& r, float gridX, float gridRight, float w)
{
    // The caller must have checked HasSound(), since `item` isn't tested here. The stop-sync
    // branch returns before `item` is used at all.
    CMediaSound* item = keyframe->GetSound();
    const ColorRGBA colour = Theme(10112);
    if (keyframe->GetSoundSyncMode() == 2) {
        // A stop-sync sound: a small square, no waveform.
        Fill(d, r.x + 1, (2 * r.y + r.height - 4) * 0.5f, 5, 5, colour);
        return;
    }
    const CAuthorSound& sound = tarvel::SoundForDrawing(item->cacheSound, item->sound);
    if (w <= 0)
        return;
    const int64_t duration = static_cast<int64_t>(item->sound.GetDuration44());
    // In and out points are sample positions in the same units as the duration. An out point past
    // the end of the sound is cut back to it.
    const int64_t in = keyframe->GetSoundInPoint44();
    const int64_t end = std::min<int64_t>(keyframe->GetSoundOutPoint44(), duration);
    int loops = keyframe->GetSoundLoops();
    // The loop count 32767 is drawn as a single pass instead of being multiplied out.
    if (loops == 32767)
        loops = 1;
    // Besides skipping an empty selection, this protects the division and the remainder by `end -
    // in` further down.
    if (end <= in)
        return;
    const int64_t length = loops > 0 ? (end - in) * loops : end - in;
    // Only the part inside the grid is drawn. `x` moves right to the grid's edge, and the width
    // loses what was skipped on the left before it is cut on the right.
    float x = std::max(r.x, gridX);
    float width = r.width - (x - r.x);
    width = std::min(width, gridRight - x);
    if (width <= 0)
        return;
    // Rounds the width up to whole cells: with w = 12 a width of 30 gives (30 + 11) / 12 = 3
    // cells, so 36 pixels.
    width = static_cast<float>(static_cast<int>((width + w - 1) / w)) * w;
    CSketchDoc* doc = keyframe->OwnerDoc();
    // Samples per document frame. A keyframe without a document yields 0 and draws no waveform, as
    // there is then no scale between samples and cells.
    const int64_t perFrame = doc ? StageOf(*doc).GetFrameDelay44() : 0;
    if (perFrame <= 0)
        return;
    // Cells hidden left of the grid, rounded up. If the span starts 24 pixels before the grid and
    // cells are 12 wide, (24 + 11) / 12 gives 2, so the waveform begins two frames into the sound.
    const int skipped = static_cast<int>((x - r.x + w - 1) / w);
    const int64_t first = skipped * perFrame;
    // The sound, loops included, has already ended before the first visible cell.
    if (first >= length)
        return;
    // The hidden samples are split into whole passes and a remainder. With in = 0, end = 1000, 3
    // loops, 600 samples per frame and 2 skipped cells, `first` is 1200: drawing starts at sample
    // 200 with 2 loops left. The scale passed is samples per pixel, and the bottom two pixel rows
    // of the span stay free.
    tarvel::DrawSound(&d, tarvel::ColourReference(colour), 1, &sound, {x, r.y, x + width, r.y + r.height - 2},
                      static_cast<int>(static_cast<float>(perFrame) / w), static_cast<int>(in + first % (end - in)),
                      static_cast<int>(in), static_cast<int>(end), loops - static_cast<int>(first / (end - in)), 0);
}

// Whether a span's thumbnails change from frame to frame: a symbol instance
// on its keyframe whose symbol has more than one frame.
bool IsAnimatedSpan(CPicFrame* keyframe)
{
    // Looks at the keyframe's direct children only; an instance nested inside another object isn't
    // found. An instance without a library page, or a page without content, counts as still.
    for (CPicObj* o = keyframe->GetFirstChild(); o; o = o->GetNext())
        if (CPicSymbol* instance = o->GetCPicSymbolPtr())
            if (CDocumentPage* page = instance->GetLibraryPage();
                page && page->GetContent() && page->GetContent()->GetNumFrames() > 1)
                return true;
    return false;
}

// One thumbnail of the preview style: the keyframe's content at `frame` (or,
// in context, the document's stage) fitted into the buffer over white, then
// copied to the cell at (x, y).
void DrawPreviewFrameByNumber(Drawbot& d, CPicFrame* keyframe, float x, float y, CBitBuffer* buffer, bool inContext,
                              int frame)
{
    if (!buffer)
        return;
    const int width = buffer->width();
    const int height = buffer->height();
    SRECT source;
    CSketchDoc* doc = keyframe->OwnerDoc();
    // In context, the whole stage is fitted, so objects keep their place and relative size on the
    // page. Otherwise the content's own bounds fill the cell, with the extents as fallback when
    // those bounds are empty.
    if (inContext && doc) {
        StageOf(*doc).GetPaperBounds(&source);
    } else {
        CPicBounds bounds;
        keyframe->GetBounds(&bounds);
        source = bounds.m_rect;
        if (RectIsEmpty(&source))
            keyframe->GetExtents(&source);
    }
    // The one buffer serves thumbnail after thumbnail, so the white background also wipes out the
    // previous picture.
    CDrawBits draw(buffer, true, true);
    SRGB white;
    white.all = 0xffffffffu;
    draw.FillBackground(white);
    // An empty source can't be scaled to the cell, so a keyframe with nothing to show stays a
    // plain white thumbnail.
    if (!RectIsEmpty(&source)) {
        SRECT target;
        RectSet(0, 0, width, height, &target);
        MATRIX m;
        MatrixMapAspect(&source, &target, &m);
        draw.Concat(&m);
        draw.SetFrame(frame);
        keyframe->Draw(&draw);
    }
    // Pending drawing has to reach the buffer before its rows are read for the copy below.
    draw.DrawFlush();
    const nubraui::drawbot::PixelRect all{0, 0, width, height};
    d.DrawPixels(reinterpret_cast<const uint8_t*>(buffer->Row(0)), width, height, buffer->rowBytes(), all,
                 static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// The preview style's thumbnails of a span drawn at `rect` with cells `w`
// wide: an animated span one per cell at its frame, another its first
// frame in its first cell; only cells that start inside the grid.
void DrawPreviewFrame(Drawbot& d, CPicFrame* keyframe, const TRect& rect, float w, CBitBuffer* buffer,
                      bool inContext, float gridX, float gridRight)
{
    if (!buffer)
        return;
    // An animated span that starts at frame 10 and lasts 4 frames runs from 10 to 13. The max()
    // keeps at least one thumbnail when the duration is 0.
    const int first = keyframe->FrameNum();
    const int last = IsAnimatedSpan(keyframe) ? first + std::max(1, keyframe->GetDuration()) - 1 : first;
    // `x` advances along with `frame` even for cells left of the grid, so the first visible cell
    // still shows its own frame number's picture.
    float x = rect.x;
    for (int frame = first; frame <= last && x < gridRight; ++frame, x += w)
        if (x >= gridX)
            DrawPreviewFrameByNumber(d, keyframe, x, rect.y, buffer, inContext, frame);
}

// Widens each byte to one code unit with no UTF-8 decoding, which suits the plain digits it is
// given here. The cast through unsigned char keeps bytes above 127 from being sign-extended.
std::u16string Utf16(const char* s)
{
    std::u16string out;
    for (; *s; ++s)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
    return out;
}

} // namespace

// Replaces the drawer for all track controls; null turns the icons off again. The drawer is
// expected to write the drawn size through its last two arguments, which F4_DrawLayerButton passes
// on.
void SetTimelineIconDrawer(IconDrawer drawer)
{
    g_iconDrawer = drawer;
}

// A half-transparent wash (alpha 128 of 255), so what lies below stays visible. It has to be
// painted after the content it dims.
void DrawDisabledRect(Drawbot& d, const TRect& r)
{
    Path path;
    path.AddRect(RectT<float>{r.x, r.y, r.x + r.width, r.y + r.height});
    d.FillPath(path, Theme(10138));
}

// ---------------------------------------------------------------------------
// The whole control

void TarvelTrackControl::UI_Draw(Drawbot& d)
{
    // The draw setting belongs to the caller. It is changed for the painting of the control and
    // put back before the disabled wash.
    const int setting = d.GetDrawSetting();
    d.SetDrawSetting(0);
    const RectT<float> clip = d.GetClipBounds();
    const TRect local = UI_GetLocalRectF();
    // The area to repaint is the overlap of the clip and the control's own rectangle. Both range
    // calculations below and the header tests work from it, so untouched parts are skipped.
    TRect update{std::max(clip.left, local.x), std::max(clip.top, local.y), 0, 0};
    update.width = std::min(clip.right, local.x + local.width) - update.x;
    update.height = std::min(clip.bottom, local.y + local.height) - update.y;
    int first = -1, last = -1;
    const bool frames = F4_CalcFrameRangeByRect(&update, &first, &last);
    CPicLayer* firstLayer = nullptr;
    int firstRow = 0, rowCount = 0;
    const bool layers = F4_CalcLayerRangeByRect(&update, &firstLayer, &firstRow, &rowCount);

    Fill(d, mLayerButtonBarRect.x, mLayerButtonBarRect.y, mStatusRect.x + mStatusRect.width - mLayerButtonBarRect.x,
         1, Theme(10101));
    if (Intersects(mLayerHeaderRect, update))
        F4_DrawLayerHeaderButtons(d);
    // The header has two forms: control style 1 names the button states above the cells, other
    // styles show frame numbers.
    if (Intersects(mFrameHeaderRect, update)) {
        if (mControlStyle == 1)
            F4_DrawLayerHeaderWithButtonLabels(d, mCurrentFrame);
        else
            F4_DrawHeaderCounter(d, mCurrentFrame, first, last);
    }
    Fill(d, mLayerListRect.x + mLayerListRect.width, mLayerListRect.y, 1, mLayerListRect.height, Theme(10105));
    // An update that begins to the right of the name column needs no labels.
    if (layers && rowCount > 0 && mLayerListRect.width >= update.x) {
        CPicLayer* l = firstLayer;
        int row = firstRow;
        for (int step = 0; step < rowCount; ++step) {
            // A layer inside a closed folder takes up no row. The step is given back, so
            // `rowCount` counts visible rows only. With layers A, closed folder F, B inside F, and
            // C, three rows show A, F and C. Past the last layer `l` stays null and the remaining
            // rows are drawn as blank labels.
            if (l && !l->InOpenFolder()) {
                l = NextLayerOf(l);
                --step;
                continue;
            }
            TRect r;
            F4_CalcLayerLabelRect(l, row, &r);
            F4_DrawLayerLabel(d, l, r, l && (IsLayerSelected(l) || l->IsCurrent()));
            ++row;
            l = l ? NextLayerOf(l) : nullptr;
        }
    }
    // The rectangle doubles as the flag for a layer drag in progress: while it is empty there is
    // no insertion mark.
    if (mLayerDragRect.width > 0 && mLayerDragRect.height > 0)
        DrawLayerInsertion(d, mLayerDragRect);
    if (Intersects(mLayerButtonBarRect, update)) {
        Fill(d, mLayerButtonBarRect.x + mLayerButtonBarRect.width, mLayerButtonBarRect.y, 1,
             mLayerButtonBarRect.height, kGrey);
        TRect grip;
        F4_CalcLayerStatusButtonRects(nullptr, nullptr, nullptr, nullptr, &grip);
        F4_DrawLayerButton(d, TPoint{grip.x + 6, grip.y + 2}, 25092, true);
    }
    // The grid comes after the labels and before the drag highlights, which are translucent and
    // have to lie on top of the cells.
    if (frames && rowCount > 0)
        F4_UpdateFrames(d, first, last, firstLayer, firstRow, rowCount);
    if (mDragSelectionRect.width > 0 && mDragSelectionRect.height > 0)
        F4_HiliteFrame(d, mDragSelectionRect, 0);
    // Dragged spans can reach past the grid's edges, so their highlights are clipped to it and
    // don't spill over the names or the header.
    if (mFrameDragRect.width > 0 && mFrameDragRect.height > 0) {
        d.SaveState();
        Clip(d, mFrameGridRect);
        F4_HiliteFrame(d, mFrameDragRect, 1);
        for (const TRect& r : mSpanRedrawRects)
            F4_HiliteFrame(d, r, 1);
        d.RestoreState();
    }
    // The editor draws in its own coordinates from (0, 0), so the origin moves to its frame for
    // the length of the call.
    if (mLabelEdit) {
        const TRect f = mLabelEdit->GetFrame();
        d.SaveState();
        d.Translate(f.x, f.y);
        mLabelEdit->UI_Draw(d);
        d.RestoreState();
    }
    d.SetDrawSetting(setting);
    // Without a view the control is still drawn in full and then dimmed: first the band above the
    // grid, then the grid rows from x = 0 so that the layer names are included, then the button
    // bar.
    if (mNoView) {
        DrawDisabledRect(d, TRect{local.x, local.y, local.width, mFrameGridRect.y - local.y});
        DrawDisabledRect(d, TRect{0, mFrameGridRect.y, mFrameGridRect.x + mFrameGridRect.width,
                                  mFrameGridRect.height});
        DrawDisabledRect(d, mLayerButtonBarRect);
    }
}

// ---------------------------------------------------------------------------
// Frames

void TarvelTrackControl::F4_UpdateFrames(Drawbot& d, int first, int last, CPicLayer* layer, int row,
                                         int count) const
{
    // Columns have no width before the grid is sized: no cells then.
    const float w = mFrameWidth;
    if (w <= 0)
        return;
    // Nothing left of the scroll position is drawn, even if the update range begins earlier.
    const int start = std::max(mStartFrame, first);
    TRect range;
    F4_CalcFrameRectByRange(&range, start, last);
    const float x0 = range.x;
    const float right = range.x + range.width;
    d.SaveState();
    Clip(d, range);
    // Vertical extent of the rows painted so far. It grows as rows are drawn and decides at the
    // end how long the playhead line is.
    TRect band{};
    if (layer) {
        TRect r;
        F4_CalcLayerRect(layer, row, &r);
        band = {r.x, r.y, 0, 0};
    }
    TRect rect;
    F4_CalcLayerRect(layer, row, &rect);
    rect.height = GetLayerHeight(layer);
    // The preview style's one buffer of a cell, used for every thumbnail of
    // this update; without it the thumbnails are left out.
    std::unique_ptr<CBitBuffer> thumbnails;
    // The buffer is one pixel smaller than a cell each way, so a thumbnail leaves the cell's last
    // column and row to the border lines.
    if (mControlStyle == 2 && w > 1 && mLayerHeight > 1) {
        thumbnails = std::make_unique<CBitBuffer>();
        if (!thumbnails->CreateBits(static_cast<int>(w) - 1, static_cast<int>(mLayerHeight) - 1))
            thumbnails.reset();
    }
    bool hadLayer = false;
    bool bandStarted = false;
    CPicLayer* l = layer;
    for (int i = 0; i < count; ++i) {
        rect.x = x0;
        rect.width = right - x0;
        const bool hidden = l && !l->InOpenFolder();
        int n = start;
        if (!hidden) {
            if (!bandStarted) {
                band.y = rect.y;
                bandStarted = true;
            }
            if (l && !l->IsFolder()) {
                int offset = 0;
                CPicFrame* keyframe = l->FindFrame(start, &offset);
                if (keyframe) {
                    // The first visible frame may lie in the middle of a span, so drawing backs up
                    // to the span's keyframe. With start = 10 and the keyframe at frame 7, the
                    // offset is 3, x begins three cells left of x0 and n is 7. The clip hides the
                    // excess.
                    float x = x0 - offset * w;
                    n = start - offset;
                    while (x < right && keyframe) {
                        const int duration = keyframe->GetDuration();
                        // The span's last pixel column is kept for its end border, hence the - 1
                        // here and the + 1 when x moves to the next span.
                        TRect cell{x, rect.y, duration * w - 1, rect.height};
                        // Holds the right edge of a very long span at 32767.
                        if (x + cell.width >= 32768)
                            cell.width = 32767 - x;
                        DrawFrame(d, l, keyframe, cell, n, thumbnails.get());
                        x = x + cell.width + 1;
                        n += duration;
                        keyframe = NextKeyframe(keyframe);
                        // A span without frames doesn't move x forward, so the row ends here.
                        if (duration <= 0)
                            break;
                    }
                    // Whatever is left of the row after the last span is filled with empty cells.
                    // For a folder or a missing layer rect.x is still x0, so the whole row is.
                    rect.x = x;
                }
            }
            band.height = rect.y + rect.height - band.y;
            if (rect.x < right) {
                rect.width = right - rect.x;
                // DrawFrameCounter numbers cells from one, while `n` counts frames from zero,
                // hence n + 1.
                DrawFrameCounter(d, rect, l, n + 1);
            }
            // The first row below the last layer gets a highlight along its top, and `hadLayer`
            // keeps it to that one row.
            if (!l && hadLayer && nubraui::drawbot::SupplierDrawsRaisedCells(d))
                Fill(d, rect.x, rect.y, rect.width, 1, Theme(10106));
            hadLayer = l != nullptr;
        }
        rect.y += rect.height;
        l = l ? NextLayerOf(l) : nullptr;
        rect.height = GetLayerHeight(l);
    }
    // Drawn after all the rows, so that no span covers it: one pixel wide near the middle of the
    // current frame's cell and as tall as the painted rows.
    if (start <= mCurrentFrame && mCurrentFrame <= last && band.height != 0) {
        TRect col;
        F4_CalcFrameRectByRange(&col, mCurrentFrame, mCurrentFrame);
        Fill(d, col.x + w * 0.5f - 1, band.y, 1, band.height, mMarkerColor);
    }
    d.RestoreState();
}

void TarvelTrackControl::DrawFrame(Drawbot& d, CPicLayer* layer, CPicFrame* keyframe, TRect rect, int n,
                                   CBitBuffer* thumbnails) const
{
    const float gridRight = mFrameGridRect.x + mFrameGridRect.width;
    // Three rectangles are in play. `rect` is the whole span, which the glyphs need because they
    // are placed from its true start and end. `b` is cut to the grid for the background, and `dr`
    // is cut for the selection highlight.
    TRect b = rect;
    if (b.x < mFrameGridRect.x) {
        b.width -= mFrameGridRect.x - b.x;
        b.x = mFrameGridRect.x;
    }
    if (b.x + b.width > gridRight)
        b.width = gridRight - b.x;
    TRect dr = rect;
    if (dr.x < 0) {
        dr.width += dr.x;
        dr.x = 0;
    }
    if (dr.x + dr.width > gridRight)
        dr.width = gridRight - dr.x;
    DrawFrameBackground(d, layer, keyframe, b, n);
    const int type = keyframe->GetSpanType();
    // In the preview style thumbnails take the place of the dots, arrows and labels. A span type
    // outside 0 to 3 gets only its background in either style.
    if (mControlStyle == 2 && type >= 0 && type <= 3)
        DrawPreviewFrame(d, keyframe, rect, mFrameWidth, thumbnails, mPreviewInContext, mFrameGridRect.x, gridRight);
    else if (type == 1 || type == 2 || type == 3)
        DrawMotionFrame(d, keyframe, rect);
    else if (type == 0)
        DrawStaticFrame(d, keyframe, layer, rect);
    if (keyframe->HasSound() && (mPage || keyframe->GetSoundSyncMode() == 2))
        DrawKeyframeSound(d, keyframe, rect, mFrameGridRect.x, gridRight, mFrameWidth);
    // A selection may cover several layers and spans, while this call paints one span, so only the
    // overlap is highlighted and the neighbours add their own parts. A layer offset of 0 means
    // this layer has no share in the selection.
    for (const CFrameSelection& sel : mSelection.GetItems()) {
        if (sel.CalcLayerOffset(layer) == 0)
            continue;
        TRect s;
        if (!F4_CalcSelectionRect(&sel, &s))
            continue;
        // The extra pixel lets the highlight include the border line above the row. For a span at
        // y 100, 20 high and selected on its own, top is 100 and bottom 120, and the highlight
        // runs from 99 to 120.
        s.y -= 1;
        s.height += 1;
        const float left = std::max(s.x, dr.x);
        const float top = std::max(s.y, dr.y);
        const float r = std::min(s.x + s.width, dr.x + dr.width);
        const float bottom = std::min(s.y + s.height, dr.y + dr.height);
        if (r - left > 0 && bottom - top > 0)
            F4_HiliteFrame(d, TRect{left, top - 1, r - left, bottom - top + 1}, 0);
    }
}

void TarvelTrackControl::DrawFrameBackground(Drawbot& d, CPicLayer* layer, CPicFrame* keyframe, TRect r, int) const
{
    const bool raised = nubraui::drawbot::SupplierDrawsRaisedCells(d);
    const int type = keyframe->GetSpanType();
    // Blank: no objects, no drawing and no label (the emptiness flag alone
    // is only brought up to date by an edit, not by reading a document).
    const bool empty = keyframe->IsBlankKeyFrame();
    // The starting values give an unknown span type a plain fill, with number 10137 making its
    // highlight, shadow and raised border transparent.
    int fill = 10107, highlight = 10137, shadow = 10137, border = 10137;
    switch (type) {
    case 0:
        if (empty) {
            fill = 10118, highlight = 10119, shadow = 10137, border = 10120;
        } else {
            fill = 10121, highlight = 10122, shadow = 10123, border = 10124;
        }
        break;
    case 1:
        fill = 10129, highlight = 10130, shadow = 10131, border = 10132;
        break;
    case 2:
        fill = 10125, highlight = 10126, shadow = 10127, border = 10128;
        break;
    case 3:
        fill = 10133, highlight = 10134, shadow = 10135, border = 10136;
        break;
    default:
        break;
    }
    // The ticks further down need the span's width as it came in, before it may be widened for a
    // joined motion span.
    const TRect passed = r;
    // White goes underneath, so a theme fill with some transparency blends with white and not with
    // whatever was there before.
    Fill(d, r, kWhite);
    bool drawEnd = true;
    CPicFrame* next = NextKeyframe(keyframe);
    // A motion span whose next keyframe carries this mode bit runs on into it: no end border, and
    // a fill two pixels wider that closes the gap.
    if (type == 1 && next && (next->GetKeyMode() & 0x800)) {
        drawEnd = false;
        r.width += 2;
    }
    Fill(d, r, Theme(fill));
    // Without raised cells every span type shares one border colour; the colour chosen by type
    // applies only to the raised look.
    const ColorRGBA borderColor = Theme(raised ? border : 10120);
    // Shadow first, highlight second: where they meet at the corners the highlight wins. The
    // border lines follow and lie over both.
    if (raised) {
        Fill(d, r.x + r.width - 1, r.y, 1, r.height, Theme(shadow));
        Fill(d, r.x, r.y + r.height - 2, r.width + 1, 1, Theme(shadow));
        Fill(d, r.x, r.y, r.width + 1, 1, Theme(highlight));
        Fill(d, r.x, r.y, 1, r.height, Theme(highlight));
    }
    if (drawEnd)
        Fill(d, r.x + r.width, r.y, 1, r.height, borderColor);
    Fill(d, r.x, r.y + r.height - 1, r.width + 1, 1, borderColor);
    if (!raised || (type == 0 && empty)) {
        // The span's top border wherever the row above shows no frames.
        int s = keyframe->FrameNum();
        const int e = s + keyframe->GetDuration() - 1;
        CPicLayer* above = PreviousLayerOf(layer);
        if (above && !above->IsFolder()) {
            int aboveEnd = 0;
            // The loop leaves the end of the last keyframe above, one past its final frame. For a
            // span of frames 10 to 19 under a layer that ends at 15, the border covers 15 to 19.
            // With a folder or nothing above, it covers the whole span.
            for (CPicFrame* f = FirstKeyframe(above); f; f = NextKeyframe(f))
                aboveEnd = f->FrameNum() + f->GetDuration();
            if (aboveEnd > s)
                s = aboveEnd;
        }
        if (s <= e)
            Fill(d, (s - mStartFrame) * mFrameWidth + mFrameGridRect.x, r.y - 1, (e + 1 - s) * mFrameWidth, 1,
                 borderColor);
    }
    if (type == 0) {
        // Ticks between the cells of a static span, one path.
        Path ticks;
        const int duration = keyframe->GetDuration();
        // Each tick marks the boundary before cell k with one pixel at the top and one at the
        // bottom. Counting from the cut left edge still hits the boundaries, because the grid's
        // left edge is where mStartFrame's cell begins. The half pixel centres the stroke on a
        // pixel column.
        for (int k = 1; k < duration; ++k) {
            const float x = passed.x + k * mFrameWidth;
            if (!(passed.x + passed.width > x))
                break;
            ticks.MoveTo(x - 0.5f, passed.y + 1);
            ticks.LineTo(x - 0.5f, passed.y + 2);
            ticks.MoveTo(x - 0.5f, passed.y + passed.height - 2);
            ticks.LineTo(x - 0.5f, passed.y + passed.height - 1);
        }
        if (!ticks.IsEmpty())
            d.StrokePath(ticks, Pen{Theme(empty ? 10109 : 10108), 1, {}});
    }
}

// Fills the part of a row that has no frames. `n` is the one-based number of the first cell in
// `r`.
void TarvelTrackControl::DrawFrameCounter(Drawbot& d, TRect r, CPicLayer* layer, int n) const
{
    if (!layer) {
        Fill(d, r, Theme(10102));
        return;
    }
    const bool folder = layer->IsFolder();
    const bool raised = nubraui::drawbot::SupplierDrawsRaisedCells(d);
    Fill(d, r, Theme(folder ? 10104 : 10103));
    if (!folder && raised)
        Fill(d, r.x, r.y, r.width, 1, Theme(10106));
    if (!folder)
        Fill(d, r.x, r.y + r.height - 1, r.width, 1, Theme(10107));
    const float w = mFrameWidth;
    if (w <= 0)
        return;
    Path highlights, ticks;
    const float f = raised ? 1.0f : 0.0f;
    // `x` is the cell's last pixel column, where its tick goes, not its first. With r.x = 100 and
    // w = 12 the first cell covers 100 to 111 and x is 111.
    for (float x = r.x - 1 + w; x <= static_cast<int>(r.x + r.width); x += w, ++n) {
        // Selection is asked with a zero-based frame. A selected cell gets its own fill and right
        // edge and takes no part in the tick paths. Folder rows show selected cells and nothing
        // else.
        if (IsFrameSelected(layer, n - 1)) {
            Fill(d, x, r.y, 1, r.height, Theme(10107));
            Fill(d, x + 1 - w, r.y, w - 1, r.height - 1, Theme(10113));
            continue;
        }
        if (folder)
            continue;
        if (raised) {
            highlights.MoveTo(x - w + 1.5f, r.y + 1);
            highlights.LineTo(x - w + 1.5f, r.y + r.height - 1);
        }
        ticks.MoveTo(x + 0.5f, r.y + 1);
        ticks.LineTo(x + 0.5f, r.y + r.height - 1);
        // Every fifth cell is shaded. With raised cells the shade is inset by one pixel, so the
        // row's highlight and edge lines stay visible. The ticks are stroked after the loop and
        // therefore lie over the shading.
        if (n % 5 == 0)
            Fill(d, x + 1 - w + f, r.y + f, w - (f > 0 ? 2 : 0), r.height - (f > 0 ? 2 : 1), Theme(10104));
    }
    if (!highlights.IsEmpty())
        d.StrokePath(highlights, Pen{Theme(10105), 1, {}});
    if (!ticks.IsEmpty())
        d.StrokePath(ticks, Pen{Theme(10107), 1, {}});
}

void TarvelTrackControl::DrawStaticFrame(Drawbot& d, CPicFrame* keyframe, CPicLayer*, TRect r) const
{
    const int s = static_cast<int>(r.width);
    // Half a cell; the five-pixel glyphs start 3 pixels before the middle. With 12-pixel cells c
    // is 6, so the action mark starts 3 pixels in, and the label moves right by 3 + 6 = 9 to clear
    // it.
    const float c = mFrameWidth * 0.5f;
    float labelOffset = 0;
    if (keyframe->Actions().HasActions()) {
        DrawAction(d, r.x + c - 3, r.y + 2);
        labelOffset = static_cast<float>(static_cast<int>(c - 3) + 6);
    }
    // A span less than 5 pixels wide has no room for centring, so the dot sits one pixel from its
    // left edge.
    DrawDot(d, s < 5 ? r.x + 1 : r.x + c - 3, r.y + r.height - 9, keyframe->IsBlankKeyFrame());
    // A one-frame span is w - 1 wide and gets no end box. Two frames at w = 12 are 23 wide, so the
    // box starts at 23 - 8 = 15, 3 pixels into the second cell, just as the dot is in the first.
    if (s > mFrameWidth)
        DrawBox(d, s < 5 ? r.x + 1 : r.x + r.width - (c + 2), r.y + r.height - 11, true);
    TRect label = r;
    label.x += labelOffset;
    label.width -= labelOffset;
    DrawFrameLabel(d, keyframe, label);
}

void TarvelTrackControl::DrawMotionFrame(Drawbot& d, CPicFrame* keyframe, TRect r) const
{
    const float w = mFrameWidth;
    const int s = static_cast<int>(r.width);
    const float c = w * 0.5f;
    // Visible part of the span. Glyphs keep their places relative to `r`, while the arrow, the
    // dashed line and the diamond search are limited to this part.
    const float vx = std::max(r.x, mFrameGridRect.x);
    const float vw = std::min(r.x + r.width, mFrameGridRect.x + mFrameGridRect.width) - vx;
    const int type = keyframe->GetSpanType();
    float labelOffset = 0;
    if (keyframe->Actions().HasActions()) {
        DrawAction(d, r.x + c - 3, r.y + 3);
        labelOffset = c - 3 + 6;
    }
    // For types 1 and 2 the keyframe and its successor must both allow the tween, so such a span
    // at the end of a layer counts as invalid. Type 3 needs no successor, and as it gets neither
    // arrow nor dashes, the flag has no effect there.
    bool valid = !keyframe->IsTweenBroken();
    if (valid && type != 3) {
        CPicFrame* next = NextKeyframe(keyframe);
        if (type == 1)
            valid = keyframe->CanMotionTween() && next && next->CanMotionTween();
        else
            valid = keyframe->CanShapeTween() && next && next->CanShapeTween();
    }
    const float dotX = s <= 4 ? r.x + c : r.x + c - 3;
    const float dotY = r.y + r.height - 9;
    DrawDot(d, dotX, dotY, keyframe->IsBlankKeyFrame());
    const int duration = keyframe->GetDuration();
    if (type == 3 && duration >= 2) {
        // Starts at the first cell near the visible edge instead of walking the whole span. If 30
        // pixels are hidden and w is 12, 30 / 12 + 1 truncates to 3. The check on p below drops a
        // diamond that would still start outside.
        int i = vx > r.x ? static_cast<int>((vx - r.x) / w + 1) : 1;
        for (; i < duration; ++i) {
            const float p = dotX + i * w + (s < 5 ? 3 : 0);
            if (p < vx)
                continue;
            if (p > vx + vw)
                break;
            if (keyframe->MotionKeyframeVisible(i))
                DrawDiamond(d, p, dotY);
        }
    }
    if (type != 3) {
        // A one-frame span is narrower than a cell and gets no arrow. A head is drawn only where
        // the span's real start or end is visible; at an edge cut by the grid the line just runs
        // up to it. The start leaves the first cell to the dot.
        if (valid && s >= w) {
            const bool headStart = r.x >= vx;
            const float start = headStart ? r.x + w + 3 : vx;
            const bool headEnd = vx + vw >= r.x + r.width;
            const float end = headEnd ? r.x + r.width - 4 : vx + vw;
            DrawArrow(d, start, end - start, r.y + r.height - 6, headStart, headEnd);
        } else if (!valid) {
            const float from = r.x < vx ? vx : r.x + w + 4;
            const float to = vx + vw > r.x + r.width ? r.x + r.width - 3 : vx + vw;
            Path dash;
            dash.MoveTo(from, r.y + r.height - 7);
            dash.LineTo(to, r.y + r.height - 7);
            d.StrokePath(dash, Pen{kBlack, 2, {1, 2}});
        }
    }
    TRect label = r;
    label.x += labelOffset;
    label.width -= labelOffset;
    DrawFrameLabel(d, keyframe, label);
}

void TarvelTrackControl::DrawFrameLabel(Drawbot& d, CPicFrame* keyframe, TRect r) const
{
    if (!keyframe->HasLabel())
        return;
    // The default icon is for an ordinary name label. A name that is a bookmark and a comment have
    // icons of their own.
    long icon = 25223;
    if (keyframe->GetLabelType() == CPicFrame::kLabelName && keyframe->IsBookmark())
        icon = 25225;
    else if (keyframe->GetLabelType() == CPicFrame::kLabelComment)
        icon = 25224;
    // Stays 0 when no icon is drawn, and then the text starts at the span's left edge.
    int iw = 0;
    F4_DrawLayerButton(d, TPoint{r.x, r.y + 2}, icon, true, &iw);
    r.x += iw;
    r.width -= iw;
    if (r.width <= 0)
        return;
    const int type = keyframe->GetSpanType();
    const float size = (type == 1 || type == 2) ? 10.0f : 11.0f;
    const float a = (type == 1 || type == 2) ? 1.0f : 0.0f;
    const nubraui::drawbot::FontMetrics m = d.GetFontMetrics(size);
    const std::u16string text(keyframe->GetLabel().GetString());
    // Centres the line of text vertically and adds the ascent to reach the baseline. For a height
    // of 20, an ascent of 9 and a descent of 3 that is (20 - 12) / 2 + 9 = 13. Span types 1 and 2
    // use smaller text set one pixel higher.
    DrawText(d, text, r.x, r.y + (r.height - (m.ascent + m.descent)) * 0.5f + m.ascent - a, size, Theme(10111),
             r.width);
}

// The 60 percent fill keeps the cells readable. Style 0 adds lines only at the top and bottom, so
// the pieces DrawFrame paints span by span join without vertical seams. Other styles get a closed
// frame two pixels thick, inset so that it stays inside `r`.
void TarvelTrackControl::F4_HiliteFrame(Drawbot& d, const TRect& r, int style) const
{
    const ColorRGBA c = Theme(10113);
    Fill(d, r, WithAlpha(c, 0.6f));
    if (style == 0) {
        Fill(d, r.x, r.y, r.width, 1, c);
        Fill(d, r.x, r.y + r.height - 1, r.width, 1, c);
    } else {
        d.StrokeRect(RectT<float>{r.x + 1, r.y + 1, r.x + r.width - 1, r.y + r.height - 1}, c, 2);
    }
}

// ---------------------------------------------------------------------------
// Layers

void TarvelTrackControl::F4_DrawLayerButton(Drawbot& d, TPoint p, long number, bool small, int* width,
                                            int* height) const
{
    const char* name = PngNameForID(number);
    // The size is reported even when nothing was drawn, as 0 by 0, so callers can lay out around a
    // missing icon without a special case.
    int w = 0, h = 0;
    if (*name && g_iconDrawer) {
        if (small) {
            p.x -= 1;
            p.y -= 1;
        }
        g_iconDrawer(d, name, small, p.x, p.y, &w, &h);
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void TarvelTrackControl::F4_DrawLayerLabel(Drawbot& d, CPicLayer* layer, const TRect& r, bool selected) const
{
    if (layer && !layer->InOpenFolder())
        return;
    // The last row may stick out below the list. The clip is set only then, and the return for a
    // blank row has to undo it as well.
    const bool clipped = r.y + r.height > mLayerListRect.y + mLayerListRect.height;
    if (clipped) {
        d.SaveState();
        Clip(d, mLayerListRect);
    }
    Fill(d, r.x + r.width - 1, r.y, 1, r.height, Theme(10105));
    if (!layer) {
        Fill(d, r.x + 1, r.y, r.width - 2, r.height, Theme(10102));
        if (clipped)
            d.RestoreState();
        return;
    }
    CPicLayer* next = NextLayerOf(layer);
    // True when the layer below belongs to the same guide or mask group. The separator between the
    // two is then dashed to show the link.
    const bool continues = next && (((layer->IsGuide() || layer->IsAttachedToGuide()) && next->IsAttachedToGuide()) ||
                                    ((layer->IsClipper() || layer->IsAttachedToMask()) && next->IsAttachedToMask()));
    if (continues) {
        Path line;
        line.MoveTo(r.x, r.y + r.height - 1);
        line.LineTo(r.x + r.width - 1, r.y + r.height - 1);
        // A solid stroke in one colour with dashes of a second colour over it, which gives a
        // two-coloured dashed line.
        d.StrokePath(line, Pen{Theme(10106), 2, {}});
        d.StrokePath(line, Pen{Theme(10102), 2, {1, 2}});
    } else {
        Fill(d, r.x, r.y + r.height - 1, r.width - 1, 1, Theme(10106));
    }
    // Painted after the separator and one pixel short of the row's height, so it goes over the
    // upper half of the two-pixel dashed stroke and leaves the lower half showing.
    Fill(d, r.x, r.y, r.width - 1, r.height - 1, selected ? WithAlpha(Theme(10113), 0.6f) : Theme(10104));
    const bool small = mHeightStyle == 0;
    if (layer->IsFolder()) {
        TRect flag;
        F4_CalcLayerDropFlagRect(layer, &flag);
        F4_DrawLayerButton(d, TPoint{flag.x, flag.y}, layer->IsFolderOpen() ? 25098 : 25099, true);
    }
    TRect icon;
    F4_CalcLayerIconRect(layer, &icon);
    bool unused = false;
    F4_DrawLayerButton(d, TPoint{icon.x, icon.y}, F4_GetLayerBitmapID(layer, 0, unused), small);
    TRect text;
    F4_CalcLayerTextRect(layer, &text);
    const nubraui::drawbot::FontMetrics m = d.GetFontMetrics(11);
    const std::u16string name(layer->GetName().GetString());
    DrawText(d, name, text.x, text.y + text.height * 0.5f + m.descent + (small ? 2 : 1), 11,
             Theme(selected ? 10110 : 10111), text.width);
    // The column rectangles are stored relative to a row, so they have to be moved to this row
    // before use.
    auto column = [&](const TRect& c) { return TRect{r.x + c.x, r.y + c.y, c.width, c.height}; };
    const float iconDrop = small ? 1.0f : 0.0f;
    // Only the current layer has the edit mark, and it changes to the "no edit" icon if the layer
    // is hidden or locked.
    if (layer->IsCurrent()) {
        const TRect mark = column(mMarkColumnRect);
        F4_DrawLayerButton(d, TPoint{mark.x, mark.y + iconDrop},
                           layer->IsHidden() || layer->IsLayerLocked() ? 25113 : 25111, small);
    }
    // A 4 by 4 disc without its corners, marking a column whose state is off. It turns white on a
    // selected row to stand out from the highlight.
    auto dot = [&](const TRect& c) {
        const ColorRGBA ink = selected ? kWhite : kBlack;
        const float x = c.x + (c.width - 4) * 0.5f;
        const float y = c.y + (c.height - 2) * 0.5f;
        Fill(d, x, y, 4, 2, ink);
        Fill(d, x + 1, y - 1, 2, 4, ink);
    };
    const TRect eye = column(mEyeColumnRect);
    if (layer->IsHidden())
        F4_DrawLayerButton(d, TPoint{eye.x, eye.y + iconDrop}, 25114, small);
    else
        dot(eye);
    const TRect lock = column(mLockColumnRect);
    if (layer->IsLayerLocked())
        F4_DrawLayerButton(d, TPoint{lock.x, lock.y + iconDrop}, 25105, small);
    else
        dot(lock);
    const TRect outline = column(mOutlineColumnRect);
    // The layer colour is packed as 0xRRGGBB. The box is always drawn opaque, whatever the upper
    // byte holds.
    const uint32_t rgb = layer->GetLayerColor();
    const ColorRGBA colour{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
    const float bw = mOutlineBoxSize;
    // Rounded down to a whole pixel, so that the half-pixel offsets of the outline land on pixel
    // centres. The box is 5 wide in both forms and mOutlineBoxSize high.
    const float x = std::floor(outline.x + 1 + (outline.width - bw) * 0.5f);
    const float y = std::floor(outline.y + (outline.height - bw) * 0.5f);
    if (layer->OutlineViewMode())
        d.StrokeRect(RectT<float>{x + 0.5f, y + 0.5f, x + 4.5f, y + bw - 0.5f}, colour, 1);
    else
        Fill(d, x, y, 5, std::floor(bw), colour);
    if (clipped)
        d.RestoreState();
}

void TarvelTrackControl::F4_DrawLayerHeaderButtons(Drawbot& d) const
{
    const TRect& h = mLayerHeaderRect;
    Fill(d, h.x, h.y + h.height - 1, h.width, 1, Theme(10101));
    TRect outline;
    F4_CalcLayerHeaderButtonRects(h, nullptr, nullptr, &outline, nullptr);
    const float bw = mOutlineBoxSize;
    // The same placement as the colour box in F4_DrawLayerLabel; keep the two in step, or the
    // header's box no longer lines up with those below it.
    const float x = std::floor(outline.x + 1 + (outline.width - bw) * 0.5f);
    const float y = std::floor(outline.y + (outline.height - bw) * 0.5f);
    d.StrokeRect(RectT<float>{x + 0.5f, y + 0.5f, x + 4.5f, y + bw - 0.5f}, kBlack, 1);
}

void TarvelTrackControl::DrawLayerInsertion(Drawbot& d, const TRect& r) const
{
    // Only the left and bottom edges of `r` matter: the ring is centred one pixel below its bottom
    // left corner, and the bar starts at the ring's right side.
    const float cx = r.x, cy = r.y + r.height + 1;
    Path disc;
    disc.AddArc(cx, cy, 4, 0, 360);
    d.FillPath(disc, kWhite);
    Path ring;
    ring.AddArc(cx, cy, 2, 0, 360);
    d.StrokePath(ring, Pen{kBlack, 2, {}});
    const ColorRGBA grey{169 / 255.0f, 175 / 255.0f, 169 / 255.0f, 1};
    Fill(d, cx - 2, cy - 1, 4, 2, grey);
    Fill(d, cx - 1, cy - 2, 2, 4, grey);
    Fill(d, cx - 1, cy - 1, 2, 2, kWhite);
    Fill(d, cx + 3, cy - 1, mLayerListRect.x + mLayerListRect.width - cx + 4, 2, kBlack);
}

// Paints nothing itself. It invalidates the layer's row and then calls UpdateWindow, so the
// painting goes through the normal update. Without a page it does nothing.
void TarvelTrackControl::F4_DrawButtonOnDrag(CPicLayer* layer)
{
    if (!mPage)
        return;
    TRect r;
    F4_CalcLayerRect(layer, -1, &r);
    InvalidateRect(r);
    UpdateWindow();
}

// ---------------------------------------------------------------------------
// Header

void TarvelTrackControl::F4_DrawHeaderCounter(Drawbot& d, int current, int first, int last) const
{
    const TRect& h = mFrameHeaderRect;
    const TRect local = UI_GetLocalRectF();
    Fill(d, h.x, h.y + h.height - 1, local.x + local.width - h.x, 1, Theme(10101));
    const bool loop = mView && mView->GetLoopPlayback();
    // Onion skinning shows its range only while playback is stopped; loop playback shows its range
    // during play too.
    const bool onion = mView && (mView->ShowBetween() || mView->BetweenAsOutlines());
    if (mView && (loop || (onion && !mPlaying))) {
        int s = 0, e = 0;
        F4_CalcOnionFrames(&s, &e);
        TRect band;
        F4_CalcHeaderCounterRectByFrames(&band, s, e);
        d.SaveState();
        Clip(d, h);
        Fill(d, band.x, band.y + 2, band.width - 1, band.height - 4, kGrey);
        d.RestoreState();
    }
    // The playhead box is filled before the ticks and outlined at the very end. The numbers
    // therefore stay readable on the fill, and no marker covers the outline.
    if (first <= mCurrentFrame && mCurrentFrame < last) {
        TRect box;
        F4_CalcFrameMarkerRect(&box, mCurrentFrame);
        Fill(d, box, mMarkerFillColor);
    }
    DrawHeaderTicks(d, first);
    if (!mPlaying || loop) {
        TRect start, end;
        F4_CalcOnionRects(&start, &end);
        // Both markers are a stem with a small flag at each end and a round knob in the middle.
        // The end marker is measured from the right edge, the start marker from the left, so each
        // flag points into the range.
        auto drawOnion = [&](const TRect& r, bool isStart) {
            if (r.width <= 0 || r.height <= 0 || !ShowMarkers())
                return;
            const float X = r.x, Y = r.y, W = r.width, H = r.height;
            // Space above and below the seven-pixel knob. For H = 21, m is 7: the upper stem
            // covers rows 0 to 5, the knob 8 to 14 and the lower stem 15 to 20, which is exactly
            // the full height. The flags hang on the stem's outer ends.
            const float m = (H - 7) * 0.5f;
            const float R = X + W;
            const ColorRGBA light{0.87f, 0.87f, 0.87f, 1};
            if (!isStart) {
                Fill(d, R - 3, Y, 1, m - 1, kBlack);
                Fill(d, R - 7, Y, 4, 1, kBlack);
                Fill(d, R - 6, Y + 1, 3, 1, kBlack);
                Fill(d, R - 5, Y + 2, 2, 1, kBlack);
                Fill(d, R - 4, Y + 3, 1, 1, kBlack);
                Fill(d, R - 3, Y + m + 8, 1, m - 1, kBlack);
                Fill(d, R - 4, Y + H - 4, 1, 4, kBlack);
                Fill(d, R - 5, Y + H - 3, 1, 3, kBlack);
                Fill(d, R - 6, Y + H - 2, 1, 2, kBlack);
                Fill(d, R - 7, Y + H - 1, 1, 1, kBlack);
                Fill(d, R - 4, Y + m + 1, 3, 1, kBlack);
                Fill(d, R - 5, Y + m + 2, 1, 1, kBlack);
                Fill(d, R - 1, Y + m + 2, 1, 1, kBlack);
                Fill(d, R - 6, Y + m + 3, 1, 3, kBlack);
                Fill(d, R, Y + m + 3, 1, 3, kBlack);
                Fill(d, R - 5, Y + m + 6, 1, 1, kBlack);
                Fill(d, R - 1, Y + m + 6, 1, 1, kBlack);
                Fill(d, R - 4, Y + m + 7, 3, 1, kBlack);
                Fill(d, R - 4, Y + m + 2, 3, 1, kGrey);
                Fill(d, R - 5, Y + m + 3, 3, 1, kGrey);
                Fill(d, R - 5, Y + m + 4, 2, 1, kGrey);
                Fill(d, R - 5, Y + m + 5, 1, 1, kGrey);
                Fill(d, R - 2, Y + m + 3, 2, 1, light);
                Fill(d, R - 3, Y + m + 4, 3, 1, light);
                Fill(d, R - 4, Y + m + 5, 2, 2, light);
                Fill(d, R - 2, Y + m + 5, 2, 1, kWhite);
                Fill(d, R - 2, Y + m + 6, 1, 1, kWhite);
                return;
            }
            Fill(d, X + 3, Y, 1, m - 1, kBlack);
            Fill(d, X + 4, Y, 4, 1, kBlack);
            Fill(d, X + 4, Y + 1, 3, 1, kBlack);
            Fill(d, X + 4, Y + 2, 2, 1, kBlack);
            Fill(d, X + 4, Y + 3, 1, 1, kBlack);
            Fill(d, X + 3, Y + m + 8, 1, m - 1, kBlack);
            Fill(d, X + 4, Y + H - 4, 1, 1, kBlack);
            Fill(d, X + 4, Y + H - 3, 2, 1, kBlack);
            Fill(d, X + 4, Y + H - 2, 3, 1, kBlack);
            Fill(d, X + 4, Y + H - 1, 4, 1, kBlack);
            Fill(d, X + 2, Y + m + 1, 3, 1, kBlack);
            Fill(d, X + 1, Y + m + 2, 1, 1, kBlack);
            Fill(d, X + 5, Y + m + 2, 1, 1, kBlack);
            Fill(d, X, Y + m + 3, 1, 3, kBlack);
            Fill(d, X + 6, Y + m + 3, 1, 3, kBlack);
            Fill(d, X + 1, Y + m + 6, 1, 1, kBlack);
            Fill(d, X + 5, Y + m + 6, 1, 1, kBlack);
            Fill(d, X + 2, Y + m + 7, 3, 1, kBlack);
            Fill(d, X + 2, Y + m + 2, 3, 1, kGrey);
            Fill(d, X + 1, Y + m + 3, 3, 1, kGrey);
            Fill(d, X + 1, Y + m + 4, 2, 1, kGrey);
            Fill(d, X + 1, Y + m + 5, 1, 1, kGrey);
            Fill(d, X + 4, Y + m + 3, 2, 1, light);
            Fill(d, X + 3, Y + m + 4, 3, 1, light);
            Fill(d, X + 2, Y + m + 5, 2, 2, light);
            Fill(d, X + 4, Y + m + 5, 2, 1, kWhite);
            Fill(d, X + 4, Y + m + 6, 1, 1, kWhite);
        };
        // The marker drawn last lies on top. When they overlap at frame 0 that is the end marker,
        // otherwise the start marker.
        const bool overlap = Intersects(start, end);
        if (overlap && current == 0) {
            drawOnion(start, true);
            drawOnion(end, false);
        } else {
            drawOnion(end, false);
            drawOnion(start, true);
        }
    }
    if (first <= current && current < last) {
        TRect box;
        F4_CalcFrameMarkerRect(&box, current);
        DrawFrameMarker(d, box);
    }
}

void TarvelTrackControl::DrawHeaderTicks(Drawbot& d, int first) const
{
    const float w = mFrameWidth;
    if (w <= 0)
        return;
    const TRect& h = mFrameHeaderRect;
    d.SaveState();
    Clip(d, TRect{h.x + 2, h.y, h.width - 2, h.height});
    // Must match the condition for the grey band in F4_DrawHeaderCounter, because the white ticks
    // are meant to show on that band.
    const bool inRange = mView && (mView->GetLoopPlayback() ||
                                   ((mView->ShowBetween() || mView->BetweenAsOutlines()) && !mPlaying));
    int s = 0, e = 0;
    F4_CalcOnionFrames(&s, &e);
    // The range comes in zero-based, while `n` is the number shown to the user, counted from one.
    ++s;
    ++e;
    // Begins at the multiple of five at or before the first frame, because a number is drawn from
    // its own cell rightwards and may reach into the area being repainted. For first = 12 it
    // starts at 13 / 5 * 5 = 10; below five it starts at 1.
    int n = first + 1 < 5 ? 1 : ((first + 1) / 5) * 5;
    // The column just left of frame n's cell, so each tick stands on the boundary before its
    // frame.
    float x = mFrameGridRect.x - 1 + (n - 1 - mStartFrame) * w;
    const float gridRight = mFrameGridRect.x + mFrameGridRect.width;
    const nubraui::drawbot::FontMetrics m = d.GetFontMetrics(11);
    const ColorRGBA ink = nubraui::ui::GetColor(nubraui::ui::kListText);
    for (; x < gridRight; x += w, ++n) {
        // A tick belongs to the boundary before frame n, so the first frame of the range is left
        // out. For frames 3 to 6 the ticks at 4, 5 and 6 turn white, the ones inside the band.
        Fill(d, x, h.y + h.height - 5, 1, 3, inRange && s < n && n <= e ? kWhite : kGrey);
        if (n == 1 || n % 5 == 0) {
            // Enough for any 32-bit number: at most 11 characters with the sign, plus the
            // terminator.
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%i", n);
            const float baseline = (h.y + 8) + (h.height - 14 - (m.ascent + m.descent)) * 0.5f + m.ascent - 1;
            DrawText(d, Utf16(buffer), x + 1, baseline, 11, ink, h.x + h.width - 2 - (x + 1));
        }
    }
    d.RestoreState();
}

void TarvelTrackControl::F4_DrawLayerHeaderWithButtonLabels(Drawbot& d, int current) const
{
    const TRect& h = mFrameHeaderRect;
    const TRect local = UI_GetLocalRectF();
    Fill(d, h.x, h.y + h.height - 1, local.x + local.width - h.x, 1, Theme(10101));
    CPicPage* timeline = Timeline();
    // All four states are labelled even if the timeline has fewer frames, or there is no timeline.
    const int count = std::max(4, timeline ? timeline->GetNumFrames(true) : 4);
    static const char16_t* const kStates[] = {u"Up", u"Over", u"Down", u"Hit"};
    const nubraui::drawbot::FontMetrics m = d.GetFontMetrics(11);
    float x = mFrameGridRect.x;
    std::u16string text;
    for (int i = mStartFrame; i < count && mFrameWidth > 0; ++i, x += mFrameWidth) {
        if (i == current) {
            TRect box;
            F4_CalcFrameMarkerRect(&box, i);
            Fill(d, box, mMarkerFillColor);
            DrawFrameMarker(d, box);
        }
        // Later frames keep the fourth state's name ("@0" occurs in none).
        text = kStates[std::min(i, 3)];
        // A name wider than the cell is treated as exactly one cell wide, so it starts at the
        // cell's left edge and is limited to the cell's width instead of being centred over its
        // neighbours.
        const float width = d.TextWidth(text.c_str(), 11);
        DrawText(d, text, x + mFrameWidth * 0.5f - std::min(width, mFrameWidth) * 0.5f,
                 (h.y + 1) + (h.height - 1) * 0.5f + m.descent, 11, kBlack, mFrameWidth);
    }
}

// Draws the outline only, plus a two-pixel stub below the box at half a cell's width; the fill is
// left to the callers, which paint it first.
void TarvelTrackControl::DrawFrameMarker(Drawbot& d, const TRect& r) const
{
    const ColorRGBA& c = mMarkerColor;
    Fill(d, r.x, r.y, r.width, 1, c);
    Fill(d, r.x, r.y, 1, r.height, c);
    Fill(d, r.x, r.y + r.height - 1, r.width, 1, c);
    Fill(d, r.x + r.width - 1, r.y, 1, r.height, c);
    Fill(d, r.x + mFrameWidth * 0.5f, r.y + r.height, 1, 2, c);
}

} // namespace tarvel
