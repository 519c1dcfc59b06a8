// The base of views that draw into an off-screen bit buffer and copy it to
// the screen: it keeps the buffer, the invalid rectangle and the scroll
// offset of the last update, and redraws only what is invalid.
//
// Units: device pixels of the buffer, (0, 0) its top left corner. The
// scrolled offset is where the view's content is scrolled to: when it grows
// by (dx, dy) the buffer's pixels move by (-dx, -dy) and the strip they
// uncover becomes invalid.
#pragma once

#include <cstdint>
#include <vector>

#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

class COffscreenView
{
public:
    // The area invalidated as a whole: 0..8000 by 0..8000, or the whole
    // buffer when it is larger.
    static constexpr SCOORD kWholeBuffer = 8000;

    COffscreenView() = default;
    virtual ~COffscreenView();
    COffscreenView(const COffscreenView&) = delete;
    COffscreenView& operator=(const COffscreenView&) = delete;

    virtual void FreeBuffer();
    virtual SPOINT GetScrolledOffset() { return SPOINT{0, 0}; }
    // The view's size in device pixels ((0, 0) at the top left).
    virtual SRECT GetScreenRect() = 0;
    virtual void InvalidateWindow() {}
    virtual void InvalidateWindowRect(const SRECT* rect) {}
    // Moves the pixels by (-dx, -dy); what moves out is lost, what is
    // uncovered keeps its old pixels until redrawn.
    virtual void ScrollBuffer(int32_t dx, int32_t dy);
    // Redraws `rect` of the buffer; false when drawing failed.
    virtual bool Draw(const SRECT* rect) = 0;
    // Makes screen bits of the size (at scale 1.0); false when it cannot.
    virtual bool AllocateBitBuffer(int32_t width, int32_t height);

    // Null: the whole buffer.
    void InvalidateBufferRect(const SRECT* rect);
    void ValidateBufferRect();
    SRECT GetInvalidRect() const { return invalid_; }
    void BufferNeedsResize() { needsResize_ = true; }
    // Brings the buffer up to date; the result of Draw (true when nothing
    // was invalid), false when the buffer could not be made.
    bool UpdateBuffer();

    CBitBuffer& Bits() { return bits_; }

    // The invalid area apart from its bounds: up to kMostParts rectangles,
    // each drawn alone when together they cover much less than their bounds (a drag's moved object and a long guide line far
    // from it). Off: the bounds drawn whole, always (the reference).
    static constexpr size_t kMostParts = 4;
    static void SetDrawsInvalidParts(bool on);
    static bool DrawsInvalidParts();
    const std::vector<SRECT>& InvalidParts() const { return parts_; }

protected:
    // Whether this view may draw its invalid parts one by one (a view that
    // draws all of itself at once in any case says no).
    virtual bool DrawsInParts() { return true; }

    CBitBuffer bits_;
    SRECT invalid_{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    SPOINT lastOffset_{0, 0};
    bool needsResize_ = false;

private:
    void AddInvalidPart(const SRECT& rect);

    std::vector<SRECT> parts_;
};
