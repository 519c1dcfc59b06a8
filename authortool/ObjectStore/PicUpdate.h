// The records that carry redraw areas and bounds.
//
// Units: rectangles and points in twips (the player engine's SRECT and
// SPOINT), empty when xmin is 0x80000000; frames are 0-based, 16000 is the
// last frame of the timeline and -16000..16000 the unbounded frame window.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

inline constexpr int kLastFrame = 16000;

class CPicBounds;

// A redraw region: one bounding rectangle, empty after construction and Clear.
class CPicRegion
{
public:
    CPicRegion();
    virtual ~CPicRegion() = default;
    CPicRegion(const CPicRegion&) = default;
    CPicRegion& operator=(const CPicRegion&) = default;

    virtual void Clear();
    // Null is ignored; an empty region takes the rectangle, otherwise unites.
    virtual void Add(const SRECT* rect);
    // Null is ignored; the other rectangle is normalised (swapped bounds put
    // in order), then united.
    virtual void Add(const CPicRegion* other);

    const SRECT& GetBounds() const { return m_bounds; }
    bool IsEmpty() const { return RectIsEmpty(&m_bounds); }
    // Replaces the rectangle by the bounding rectangle of its transform.
    void Transform(const MATRIX* matrix);

protected:
    SRECT m_bounds;
};

// What must be redrawn because of an object: an area, a frame range and the
// change kinds (flags) that derived classes post.
class CPicUpdate : public CPicRegion
{
public:
    CPicUpdate();

    // Empties the area, sets the range to 0..0, the flags to 0 and marks the
    // range empty.
    void Clear() override;
    // An empty rectangle is ignored; otherwise the range becomes the whole
    // timeline and the rectangle is united.
    void Add(const SRECT* rect) override;
    void Add(const CPicRegion* other) override { CPicRegion::Add(other); }
    // An empty rectangle is ignored entirely; otherwise the range grows to
    // include first..last and the rectangle is united.
    virtual void Add(const SRECT* rect, int first, int last);
    virtual void Add(const CPicBounds* bounds);
    // Passes the other record's flags on in every case; its range and
    // normalised area only when its range is not empty.
    virtual void Add(const CPicUpdate* other);
    // Grows the range (or sets it, when empty) to include first..last.
    void AddRange(int first, int last);

    int GetFirstFrame() const { return m_firstFrame; }
    int GetLastFrame() const { return m_lastFrame; }
    uint16_t GetFlags() const { return m_flags; }
    void AddFlags(uint16_t flags) { m_flags |= flags; }
    bool IsRangeEmpty() const { return m_rangeEmpty; }

private:
    int32_t m_firstFrame = 0;
    int32_t m_lastFrame = 0;
    uint16_t m_flags = 0;
    bool m_rangeEmpty = true;
};

// Bounds gathered over a tree: the rectangle, the frames covered, and the
// settings that tell what counts.
class CPicBounds
{
public:
    CPicBounds();

    // Restores the defaults below.
    void SetEmpty();
    // A non-empty rectangle is united; the covered range becomes the window.
    void Add(const SRECT* rect);
    // Ignored when the rectangle is empty, or of zero size with skip-empty
    // set, or when first..last clipped to the window is empty. The covered
    // range becomes the clipped range when the bounds were empty, otherwise
    // grows to include it; the rectangle is united.
    void Add(const SRECT* rect, int first, int last);
    void Add(const CPicBounds* other);
    // Moves the covered range and the window by d frames.
    void OffsetFrame(int d);

    bool IsEmpty() const { return RectIsEmpty(&m_rect); }

    SRECT m_rect;
    int32_t m_firstFrame = 0;
    int32_t m_lastFrame = 0;
    bool m_includeCenters = true;
    bool m_extra = false;
    bool m_skipEmpty = false;
    MATRIX m_matrix;
    int32_t m_reserved = 0;
    int32_t m_windowFirst = -kLastFrame;
    int32_t m_windowLast = kLastFrame;

    // How shapes read the record: the include-centers flag also asks for
    // strokes to count, the extra flag for exact bounds, and a reserved
    // integer other than 0 for dotted and stipple strokes to count.
    bool WithStrokes() const { return m_includeCenters; }
    bool Exact() const { return m_extra; }
    bool WantsDottedStrokes() const { return m_reserved != 0; }
};
