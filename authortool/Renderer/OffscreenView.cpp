/*
 * Keeps an off-screen bit buffer in step with a view, redrawing as little as it can. Invalidation
 * gathers damage twice, as one bounding rectangle and as a short list of parts, and UpdateBuffer
 * consumes both. UpdateBuffer first remakes the buffer or shifts its pixels by the change in
 * scrolled offset, then hands what is invalid to the subclass's Draw and clears the damage. The
 * bounds must grow before a part is added, because the list falls back to them when it overflows.
 */
#include "Renderer/OffscreenView.h"

#include <algorithm>
#include <cstring>

COffscreenView::~COffscreenView() = default;

void COffscreenView::FreeBuffer()
{
    bits_.FreeBits();
}

bool COffscreenView::AllocateBitBuffer(int32_t width, int32_t height)
{
    return bits_.CreateBits(width, height);
}

void COffscreenView::ScrollBuffer(int32_t dx, int32_t dy)
{
    if (!bits_.BitsValid())
        return;
    const int32_t w = bits_.width(), h = bits_.height();
    // Nothing would stay in view after so large a move, so the pixels are left alone;
    // UpdateBuffer's strip then covers the whole buffer. Widening to 64 bits keeps abs defined for
    // the smallest int32_t.
    if (std::abs(int64_t{dx}) >= w || std::abs(int64_t{dy}) >= h)
        return;
    const int32_t cols = w - std::abs(dx);
    const int32_t srcX = dx > 0 ? dx : 0, dstX = dx > 0 ? 0 : -dx;
    auto moveRow = [&](int32_t from, int32_t to) {
        std::memmove(bits_.Row(to) + dstX, bits_.Row(from) + srcX, static_cast<size_t>(cols) * 4);
    };
    // Rows are copied in the order that reads each source row before it is overwritten: top down
    // when content moves up, bottom up when it moves down. With dy 0 a row is copied onto itself,
    // which memmove allows.
    if (dy >= 0) {
        for (int32_t y = 0; y + dy < h; ++y)
            moveRow(y + dy, y);
    } else {
        for (int32_t y = h - 1; y + dy >= 0; --y)
            moveRow(y + dy, y);
    }
}

namespace {

bool drawsInvalidParts = true;

int64_t AreaOf(const SRECT& r)
{
    if (RectIsEmpty(&r))
        return 0;
    return (int64_t{r.xmax} - r.xmin) * (int64_t{r.ymax} - r.ymin);
}

// Two parts are drawn as one where their bounds cover little more than
// they do (a part drawn alone pays a walk of the whole drawing; where parts
// overlap their pixels are drawn twice, the same).
bool BetterTogether(const SRECT& a, const SRECT& b)
{
    // Two 10 by 10 parts with a 40 pixel gap side by side have bounds of 600, under 200 + 4096, so
    // they merge. Two 100 by 100 parts at opposite corners of a 1000 by 1000 area stay apart.
    constexpr int64_t kSlack = 64 * 64;
    SRECT both;
    RectUnion(&a, &b, &both);
    return AreaOf(both) <= AreaOf(a) + AreaOf(b) + kSlack;
}

} // namespace

void COffscreenView::SetDrawsInvalidParts(bool on)
{
    drawsInvalidParts = on;
}

bool COffscreenView::DrawsInvalidParts()
{
    return drawsInvalidParts;
}

void COffscreenView::AddInvalidPart(const SRECT& rect)
{
    if (RectIsEmpty(&rect))
        return;
    SRECT merged = rect;
    // A part takes in those it goes well with (again, as it grows).
    for (bool grew = true; grew;) {
        // Each merge removes a part and restarts the scan, since the larger rectangle may now suit
        // parts already rejected. The list shrinks every time, so the loop ends.
        grew = false;
        for (size_t i = 0; i < parts_.size(); ++i) {
            if (!BetterTogether(parts_[i], merged))
                continue;
            RectUnion(&merged, &parts_[i], &merged);
            parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(i));
            grew = true;
            break;
        }
    }
    parts_.push_back(merged);
    if (parts_.size() > kMostParts)
        parts_.assign(1, invalid_);
}

void COffscreenView::InvalidateBufferRect(const SRECT* rect)
{
    if (rect) {
        RectUnion(&invalid_, rect, &invalid_);
        AddInvalidPart(*rect);
        InvalidateWindowRect(rect);
        return;
    }
    // The whole buffer: at least the classic 8000 by 8000, and all of a
    // larger buffer (a wide screen at a high pixel ratio).
    const int32_t w = bits_.BitsValid() ? std::max(kWholeBuffer, bits_.width()) : kWholeBuffer;
    const int32_t h = bits_.BitsValid() ? std::max(kWholeBuffer, bits_.height()) : kWholeBuffer;
    RectSet(0, 0, w, h, &invalid_);
    parts_.assign(1, invalid_);
    InvalidateWindow();
}

void COffscreenView::ValidateBufferRect()
{
    RectSetEmpty(&invalid_);
    parts_.clear();
}

bool COffscreenView::UpdateBuffer()
{
    const SPOINT offset = GetScrolledOffset();
    const SRECT screen = GetScreenRect();
    const int32_t width = screen.xmax - screen.xmin, height = screen.ymax - screen.ymin;
    if (!bits_.BitsValid() || needsResize_ || bits_.width() != width || bits_.height() != height) {
        FreeBuffer();
        needsResize_ = false;
        if (!AllocateBitBuffer(width, height))
            return false;
        InvalidateBufferRect(nullptr);
    } else if (offset != lastOffset_) {
        const int32_t dx = offset.x - lastOffset_.x, dy = offset.y - lastOffset_.y;
        ScrollBuffer(dx, dy);
        SRECT strip;
        if (dx > 0) {
            // With width 800 and dx 30 the strip is 770 to 800; with dx 1000 the clamp makes it
            // the full width.
            RectSet(std::max(0, width - dx), 0, width, height, &strip);
            RectUnion(&invalid_, &strip, &invalid_);
            AddInvalidPart(strip);
        } else if (dx < 0) {
            RectSet(0, 0, std::min(width, -dx), height, &strip);
            RectUnion(&invalid_, &strip, &invalid_);
            AddInvalidPart(strip);
        }
        if (dy > 0) {
            RectSet(0, std::max(0, height - dy), width, height, &strip);
            RectUnion(&invalid_, &strip, &invalid_);
            AddInvalidPart(strip);
        } else if (dy < 0) {
            RectSet(0, 0, width, std::min(height, -dy), &strip);
            RectUnion(&invalid_, &strip, &invalid_);
            AddInvalidPart(strip);
        }
    }
    // Stored before the early return, so the next call measures only new scrolling.
    lastOffset_ = offset;
    if (RectIsEmpty(&invalid_))
        return true;
    SRECT area;
    RectSet(0, 0, width, height, &area);
    SRECT todo;
    bool ok = true;
    if (RectIntersect(&invalid_, &area, &todo)) {
        // The parts one by one where they leave most of their bounds alone.
        std::vector<SRECT> toDraw;
        int64_t covered = 0;
        if (drawsInvalidParts && parts_.size() > 1 && DrawsInParts())
            for (const SRECT& part : parts_)
                if (SRECT one; RectIntersect(&part, &area, &one)) {
                    toDraw.push_back(one);
                    covered += AreaOf(one);
                }
        // Parts are drawn singly only when they cover less than half of the clipped bounds.
        if (toDraw.size() > 1 && covered * 2 < AreaOf(todo)) {
            // Draw comes before ok in the test, so a failed part does not stop the remaining ones
            // from being drawn.
            for (const SRECT& one : toDraw)
                ok = Draw(&one) && ok;
        } else {
            ok = Draw(&todo);
        }
    }
    ValidateBufferRect();
    return ok;
}
