// The frame records of the sprite sheet packer.
//
// A PackedFrame is one distinct picture placed on the sheet: its source and
// frame, the source's untrimmed rectangle (page bounds) and the frame's own
// rectangle (frame bounds), where it was placed and whether it was turned,
// and, when duplicates are stacked, a small capture of its pixels that
// tells whether another frame looks the same.
//
// A SpriteSheetFrame is one frame of one source as the data file lists it;
// many may share one PackedFrame (stacked duplicates).
//
// Rectangles are in twips; places on the sheet are whole pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CBitBuffer;
class IStagePlayer;
class SpriteSheetSpriteData;

namespace SpriteSheetPixels {

// The whole pixels a twips rectangle covers, its edges rounded outward.
int Left(const SRECT& r);
int Top(const SRECT& r);
int Width(const SRECT& r);
int Height(const SRECT& r);
// A twips value divided by 20, rounded up.
int Ceil(SCOORD v);

}  // namespace SpriteSheetPixels

// The pixels of one frame, kept to compare frames.
class VisualFrame {
public:
    // How a capture ended.
    enum Result { kCaptured = 0, kNoBitmap = 1, kNoMemory = 2 };

    VisualFrame() = default;
    VisualFrame(const std::shared_ptr<SpriteSheetSpriteData>& source, const SRECT& pageBounds, unsigned long frame,
                bool trim, IStagePlayer* player);

    // Draws the frame into a bit buffer of the page bounds' size and keeps
    // its pixels, cut to the visible ones with `trim`.
    Result DrawFrameInBitbuffer(const std::shared_ptr<SpriteSheetSpriteData>& source, const SRECT& pageBounds,
                                unsigned long frame, bool trim, IStagePlayer* player);
    // Draws one frame with the program's renderer, bitmaps unsmoothed.
    static void DrawWithDrawBits(CBitBuffer& target, const std::shared_ptr<SpriteSheetSpriteData>& source,
                                 unsigned long frame, const MATRIX* matrix);

    // At most "StackingMaxPercentageBad" percent of the bytes differ, by
    // less than "StackingMaxDifference" on average (section "SpriteSheets").
    bool IsVisuallyTheSame(const VisualFrame& other) const;

    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t byteCount = 0;
    // Four bytes a pixel, the fourth alpha, rows without gaps.
    std::vector<uint8_t> pixels;
    // A capture was made (possibly of nothing visible).
    bool captured = false;
    Result result = kCaptured;
};

class PackedFrame {
public:
    // With a capture of the frame's pixels.
    PackedFrame(std::shared_ptr<SpriteSheetSpriteData> source, SRECT pageBounds, unsigned long frame, bool trim,
                IStagePlayer* player);
    // Without one.
    PackedFrame(std::shared_ptr<SpriteSheetSpriteData> source, SRECT pageBounds, unsigned long frame, bool trim);
    PackedFrame(const PackedFrame&) = delete;
    PackedFrame& operator=(const PackedFrame&) = delete;

    // The pixel size of the frame bounds with `trim`, else of the page bounds.
    void GetRectForPacking(bool trim, int& width, int& height) const;
    uint64_t Area(bool trim) const;
    void SetPackedLocation(int x, int y, int width, int height);
    void GetPackedLocation(int& x, int& y, int& width, int& height) const;
    // Placed with width and height exchanged.
    bool IsRotated(bool trim) const;
    // Stage twips of the frame to sheet twips at its place.
    void GetDrawMatrix(MATRIX& matrix, bool trim) const;
    // Placed and touching the rectangle, edges included.
    bool InTile(int x, int y, int width, int height) const;
    bool FrameAndPageBoundsDifferent() const;
    bool IsVisuallyTheSame(const PackedFrame* other) const;

    const std::shared_ptr<SpriteSheetSpriteData>& Source() const { return source; }
    unsigned long FrameNumber() const { return static_cast<unsigned long>(frameNumber); }
    const SRECT& PageBounds() const { return pageBounds; }
    const SRECT& FrameBounds() const { return frameBounds; }
    bool IsPlaced() const { return placed; }
    void SetNotPlaced() { placed = false; }
    int64_t UseCount() const { return useCount; }
    void AddUse() { ++useCount; }
    // How the capture ended (kCaptured also without one).
    VisualFrame::Result CaptureResult() const { return capture.result; }

private:
    std::shared_ptr<SpriteSheetSpriteData> source;
    VisualFrame capture;
    uint64_t frameNumber = 0;
    SRECT pageBounds{};
    SRECT frameBounds{};
    int32_t packedX = 0;
    int32_t packedY = 0;
    int32_t packedWidth = 0;
    int32_t packedHeight = 0;
    bool placed = false;
    int64_t useCount = 0;
};

class SpriteSheetFrame {
public:
    // Raises the packed frame's use count.
    SpriteSheetFrame(std::shared_ptr<SpriteSheetSpriteData> source, unsigned long frame, PackedFrame* packed,
                     const SRECT& pageBounds);

    CString GetSpriteName() const;
    void GetPackedLocation(int& x, int& y, int& width, int& height) const;
    // With `trim`, the pixels from the untrimmed picture's corner to the
    // trimmed one's; (0, 0) without.
    void GetSourceOffset(bool trim, int& x, int& y) const;

    const std::shared_ptr<SpriteSheetSpriteData>& Source() const { return source; }
    unsigned long FrameNumber() const { return static_cast<unsigned long>(frameNumber); }
    PackedFrame* Packed() const { return packed; }
    const SRECT& FrameBounds() const { return frameBounds; }
    const SRECT& PageBounds() const { return pageBounds; }

private:
    std::shared_ptr<SpriteSheetSpriteData> source;
    uint64_t frameNumber = 0;
    PackedFrame* packed = nullptr;
    SRECT frameBounds{};
    SRECT pageBounds{};
};
