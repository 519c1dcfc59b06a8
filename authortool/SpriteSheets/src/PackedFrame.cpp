/*
 * Captures the picture of one sprite frame, compares such pictures, and keeps where a frame lies
 * on the sheet. A PackedFrame takes its bounds, and in one form its capture, when it is built; the
 * packer then gives it a place, from which rotation and the drawing matrix are derived. A
 * SpriteSheetFrame is the listed entry that refers to a packed frame. Bounds are in twentieths of
 * a pixel and places in whole pixels, so the rounding helpers at the top must be used alike
 * wherever the two meet.
 */
#include "SpriteSheets/src/PackedFrame.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "SpriteSheets/src/SpriteSheetSpriteData.h"
#include "playerengine/BitBuffer.h"

namespace SpriteSheetPixels {

namespace {

// Integer division in C++ drops the fraction towards zero, so negative values need their own
// branch: 25 gives 1, and -25 gives -2.
int64_t FloorDiv20(int64_t v)
{
    return v >= 0 ? v / 20 : -((-v + 19) / 20);
}

// Rounds up on both sides of zero: 25 gives 2, and -25 gives -1.
int64_t CeilDiv20(int64_t v)
{
    return v >= 0 ? (v + 19) / 20 : -(-v / 20);
}

}  // namespace

int Left(const SRECT& r)
{
    return static_cast<int>(FloorDiv20(r.xmin));
}

int Top(const SRECT& r)
{
    return static_cast<int>(FloorDiv20(r.ymin));
}

int Width(const SRECT& r)
{
    // Both edges are rounded outwards, so a partly covered pixel counts whole: xmin -5 and xmax 25
    // give 2 - (-1) = 3 pixels.
    return static_cast<int>(CeilDiv20(r.xmax) - FloorDiv20(r.xmin));
}

int Height(const SRECT& r)
{
    return static_cast<int>(CeilDiv20(r.ymax) - FloorDiv20(r.ymin));
}

int Ceil(SCOORD v)
{
    return static_cast<int>(CeilDiv20(v));
}

}  // namespace SpriteSheetPixels

namespace {

// Nothing to bound: stored as (0, 0, 0, 0).
SRECT Normalised(const SRECT& r)
{
    // Only xmin is tested for the empty marker; the other three sides are then ignored.
    if (r.xmin == kSpriteBoundsEmpty)
        return SRECT{0, 0, 0, 0};
    return r;
}

SRECT FrameBoundsOf(const SpriteSheetSpriteData& source, unsigned long frame)
{
    SRECT bounds{};
    // First and last frame are the same, so the bounds cover this frame alone and not the whole
    // sprite.
    source.GetBounds(bounds, static_cast<int>(frame), static_cast<int>(frame));
    return Normalised(bounds);
}

}  // namespace

// ----- Captures.

VisualFrame::VisualFrame(const std::shared_ptr<SpriteSheetSpriteData>& source, const SRECT& pageBounds,
                         unsigned long frame, bool trim, IStagePlayer* player)
{
    result = DrawFrameInBitbuffer(source, pageBounds, frame, trim, player);
}

// Draws the page area into a temporary bitmap, finds the part to keep, and copies that part row by
// row into pixels. The members are reset first, so a failed capture leaves no older picture
// behind.
VisualFrame::Result VisualFrame::DrawFrameInBitbuffer(const std::shared_ptr<SpriteSheetSpriteData>& source,
                                                      const SRECT& pageBounds, unsigned long frame, bool trim,
                                                      IStagePlayer* player)
{
    width = height = byteCount = 0;
    pixels.clear();
    captured = false;
    const int64_t dx = static_cast<int64_t>(pageBounds.xmax) - pageBounds.xmin;
    const int64_t dy = static_cast<int64_t>(pageBounds.ymax) - pageBounds.ymin;
    const int64_t cw = dx >= 0 ? (dx + 19) / 20 : 0, ch = dy >= 0 ? (dy + 19) / 20 : 0;
    // A page without area answers kCaptured but leaves captured false, so it never compares equal
    // to another frame.
    if (cw == 0 || ch == 0)
        return kCaptured;
    CBitBuffer buffer;
    // The bitmap gets one pixel more each way than the rounded-up page size: a page 410 units wide
    // needs 21 pixels and gets 22. Sides above 0x7fff are refused before anything is allocated.
    if (cw + 1 > 0x7fff || ch + 1 > 0x7fff || !buffer.CreateBits(static_cast<int32_t>(cw + 1), static_cast<int32_t>(ch + 1)))
        return kNoBitmap;
    // The origin is rounded up here, unlike in Left: an xmin of 25 gives 2, not 1.
    const int left = SpriteSheetPixels::Ceil(pageBounds.xmin), top = SpriteSheetPixels::Ceil(pageBounds.ymin);
    if (player && source->RequiresZuzorArodPreview(static_cast<int>(frame))) {
        MATRIX matrix;
        MatrixIdentity(&matrix);
        // This path moves the drawing in twentieths of a pixel at unit scale, while the other
        // branch scales by its matrix and moves in whole pixels. The two sets of values cannot be
        // exchanged.
        matrix.tx = -left * 20;
        matrix.ty = -top * 20;
        SRGB clear;
        clear.all = 0;
        player->BeginSpriteSheetExport(&buffer, clear, false);
        source->Draw(player, static_cast<int>(frame), matrix);
        player->FinishSpriteSheetExport();
    } else {
        MATRIX matrix;
        MatrixIdentity(&matrix);
        matrix.a = matrix.d = 3276;
        matrix.tx = -left;
        matrix.ty = -top;
        DrawWithDrawBits(buffer, source, frame, &matrix);
    }
    buffer.LockBits();
    int32_t x0 = 0, y0 = 0, x1 = buffer.width(), y1 = buffer.height();
    // The box starts inside out, and each pixel with a non-zero top byte widens it. Its right and
    // bottom ends are exclusive: a single such pixel at (5, 7) gives x 5 to 6 and y 7 to 8. If
    // none is found, the box becomes empty.
    if (trim) {
        x0 = buffer.width();
        y0 = buffer.height();
        x1 = y1 = 0;
        for (int32_t y = 0; y < buffer.height(); ++y)
            for (int32_t x = 0; x < buffer.width(); ++x)
                if (buffer.Pixel(x, y) >> 24) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x + 1);
                    y1 = std::max(y1, y + 1);
                }
        if (x1 <= x0 || y1 <= y0)
            x0 = y0 = x1 = y1 = 0;
    }
    Result outcome = kCaptured;
    try {
        width = static_cast<uint64_t>(x1 - x0);
        height = static_cast<uint64_t>(y1 - y0);
        // This can run out of memory. The exception is caught within the function, so UnlockBits
        // below is reached on that path too, and captured is set only once the copy is complete.
        pixels.resize(width * height * 4);
        for (int32_t y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(buffer.Row(y) + x0);
            std::copy(row, row + (x1 - x0) * 4, pixels.begin() + static_cast<std::ptrdiff_t>((y - y0) * width * 4));
        }
        byteCount = pixels.size();
        captured = true;
    } catch (const std::bad_alloc&) {
        pixels.clear();
        width = height = byteCount = 0;
        outcome = kNoMemory;
    }
    buffer.UnlockBits();
    return outcome;
}

// Clears to zero before drawing, so untouched pixels keep a top byte of 0, which the trimming
// relies on. The matrix must be applied before the sprite is drawn, and the flush comes last,
// before the caller reads the bitmap.
void VisualFrame::DrawWithDrawBits(CBitBuffer& target, const std::shared_ptr<SpriteSheetSpriteData>& source,
                                   unsigned long frame, const MATRIX* matrix)
{
    CDrawBits draw(&target, true, false);
    draw.viewOptions.fullQuality = true;
    if (matrix)
        draw.Concat(matrix);
    SRGB clear;
    clear.all = 0;
    draw.FillBackground(clear);
    draw.SetFrame(static_cast<int>(frame));
    source->Draw(draw);
    draw.DrawFlush();
}

// Accepts small differences. The position a picture was trimmed from is not stored, so equal
// pictures at different places on their pages match.
bool VisualFrame::IsVisuallyTheSame(const VisualFrame& other) const
{
    if (width != other.width || height != other.height || byteCount != other.byteCount || !captured ||
        !other.captured)
        return false;
    // Two captures trimmed to nothing are equal.
    if (byteCount == 0)
        return true;
    uint64_t sum = 0, differing = 0;
    for (uint64_t i = 0; i < byteCount; ++i)
        if (pixels[i] != other.pixels[i]) {
            sum += static_cast<uint64_t>(std::abs(int{pixels[i]} - int{other.pixels[i]}));
            ++differing;
        }
    if (differing == 0)
        return true;
    const int maxDifference = kestoprocore::KSPreferences::GetProfileInt(u"SpriteSheets", u"StackingMaxDifference", 64);
    const int maxPercentage =
        kestoprocore::KSPreferences::GetProfileInt(u"SpriteSheets", u"StackingMaxPercentageBad", 5);
    // The average is taken over the differing bytes alone. With the defaults, 1000 differing bytes
    // out of 40000 with a sum of 50000 average 50, below 64, and make up 2 percent, within 5, so
    // the pictures match. Both divisions drop the fraction.
    if (static_cast<int64_t>(sum / differing) >= maxDifference)
        return false;
    const uint64_t bytes = byteCount < 2 ? 1 : byteCount;
    return static_cast<int64_t>(differing * 100 / bytes) <= maxPercentage;
}

// ----- Packed frames.

PackedFrame::PackedFrame(std::shared_ptr<SpriteSheetSpriteData> source, SRECT pageBounds, unsigned long frame,
                         bool trim, IStagePlayer* player)
    : source(std::move(source)),
      capture(this->source, Normalised(pageBounds), frame, trim, player),
      frameNumber(frame),
      pageBounds(Normalised(pageBounds)),
      frameBounds(FrameBoundsOf(*this->source, frame))
{
}

// Builds the frame without drawing a capture. The parameter source has been moved from by the time
// the bounds are read, hence this->source; that member must stay declared before frameBounds,
// since members are initialised in declaration order.
PackedFrame::PackedFrame(std::shared_ptr<SpriteSheetSpriteData> source, SRECT pageBounds, unsigned long frame,
                         bool)
    : source(std::move(source)),
      frameNumber(frame),
      pageBounds(Normalised(pageBounds)),
      frameBounds(FrameBoundsOf(*this->source, frame))
{
}

void PackedFrame::GetRectForPacking(bool trim, int& width, int& height) const
{
    // Trimming uses the bounds the source reports, not the box found in the captured pixels.
    const SRECT& r = trim ? frameBounds : pageBounds;
    width = SpriteSheetPixels::Width(r);
    height = SpriteSheetPixels::Height(r);
}

uint64_t PackedFrame::Area(bool trim) const
{
    int w = 0, h = 0;
    GetRectForPacking(trim, w, h);
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(w) * static_cast<uint32_t>(h))));
}

void PackedFrame::SetPackedLocation(int x, int y, int width, int height)
{
    packedX = x;
    packedY = y;
    packedWidth = width;
    packedHeight = height;
    placed = true;
}

void PackedFrame::GetPackedLocation(int& x, int& y, int& width, int& height) const
{
    x = packedX;
    y = packedY;
    width = packedWidth;
    height = packedHeight;
}

bool PackedFrame::IsRotated(bool trim) const
{
    if (!placed)
        return false;
    int w = 0, h = 0;
    GetRectForPacking(trim, w, h);
    // Rotation is not stored but read from the width, so trim must have the value used for
    // packing. A square frame always reads as upright.
    return w != packedWidth;
}

void PackedFrame::GetDrawMatrix(MATRIX& matrix, bool trim) const
{
    const SRECT& r = trim ? frameBounds : pageBounds;
    MatrixIdentity(&matrix);
    if (!IsRotated(trim)) {
        // Only the whole-pixel part of the origin is removed. With xmin 25 and packedX 10, tx is
        // (10 - 1) * 20 = 180, so the left edge lands at 205, still a quarter pixel into its
        // pixel.
        matrix.tx = (packedX - SpriteSheetPixels::Left(r)) * 20;
        matrix.ty = (packedY - SpriteSheetPixels::Top(r)) * 20;
        return;
    }
    // (x, y) - (xmin, ymax) turned a quarter clockwise, (u, v) -> (-v, u),
    // then moved to the place.
    matrix.a = 0;
    matrix.b = fixed1;
    matrix.c = -fixed1;
    matrix.d = 0;
    // The turned picture's left edge comes from ymax. With ymax 400 and packedX 10, tx is 600, so
    // y = 400 lands at x = 200, which is pixel 10, and y = 0 at pixel 30.
    matrix.tx = r.ymax + packedX * 20;
    matrix.ty = -r.xmin + packedY * 20;
}

bool PackedFrame::InTile(int x, int y, int width, int height) const
{
    // The comparisons are inclusive, so a frame that only touches the tile's edge counts as
    // inside; a frame not yet placed never does.
    return placed && x + width >= packedX && y + height >= packedY && packedX + packedWidth >= x &&
           packedY + packedHeight >= y;
}

bool PackedFrame::FrameAndPageBoundsDifferent() const
{
    // Compared in twentieths, so bounds that differ by less than a pixel still count as different.
    return frameBounds.xmin != pageBounds.xmin || frameBounds.xmax != pageBounds.xmax ||
           frameBounds.ymin != pageBounds.ymin || frameBounds.ymax != pageBounds.ymax;
}

bool PackedFrame::IsVisuallyTheSame(const PackedFrame* other) const
{
    return other && capture.IsVisuallyTheSame(other->capture);
}

// ----- Listed frames.

SpriteSheetFrame::SpriteSheetFrame(std::shared_ptr<SpriteSheetSpriteData> source, unsigned long frame,
                                   PackedFrame* packed, const SRECT& pageBounds)
    : source(std::move(source)), frameNumber(frame), packed(packed), pageBounds(pageBounds)
{
    frameBounds = FrameBoundsOf(*this->source, frame);
    // Each listed frame counts itself on the packed frame it refers to. Without one,
    // GetPackedLocation answers zeros.
    if (packed)
        packed->AddUse();
}

CString SpriteSheetFrame::GetSpriteName() const
{
    return source ? source->GetSpriteName() : CString();
}

void SpriteSheetFrame::GetPackedLocation(int& x, int& y, int& width, int& height) const
{
    x = y = width = height = 0;
    if (packed)
        packed->GetPackedLocation(x, y, width, height);
}

void SpriteSheetFrame::GetSourceOffset(bool trim, int& x, int& y) const
{
    x = y = 0;
    if (!trim)
        return;
    // Each origin is rounded down before subtracting, as in GetDrawMatrix: a frame xmin of 130 and
    // a page xmin of -10 give 6 - (-1) = 7 pixels.
    x = SpriteSheetPixels::Left(frameBounds) - SpriteSheetPixels::Left(pageBounds);
    y = SpriteSheetPixels::Top(frameBounds) - SpriteSheetPixels::Top(pageBounds);
}
