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
    if (std::abs(int64_t{dx}) >= w || std::abs(int64_t{dy}) >= h)
        return;
    const int32_t cols = w - std::abs(dx);
    const int32_t srcX = dx > 0 ? dx : 0, dstX = dx > 0 ? 0 : -dx;
    auto moveRow = [&](int32_t from, int32_t to) {
        std::memmove(bits_.Row(to) + dstX, bits_.Row(from) + srcX, static_cast<size_t>(cols) * 4);
    };
    if (dy >= 0) {
        for (int32_t y = 0; y + dy < h; ++y)
            moveRow(y + dy, y);
    } else {
        for (int32_t y = h - 1; y + dy >= 0; --y)
            moveRow(y + dy, y);
    }
}

void COffscreenView::InvalidateBufferRect(const SRECT* rect)
{
    if (rect) {
        RectUnion(&invalid_, rect, &invalid_);
        InvalidateWindowRect(rect);
        return;
    }
    // The whole buffer: at least the classic 8000 by 8000, and all of a
    // larger buffer (a wide screen at a high pixel ratio).
    const int32_t w = bits_.BitsValid() ? std::max(kWholeBuffer, bits_.width()) : kWholeBuffer;
    const int32_t h = bits_.BitsValid() ? std::max(kWholeBuffer, bits_.height()) : kWholeBuffer;
    RectSet(0, 0, w, h, &invalid_);
    InvalidateWindow();
}

void COffscreenView::ValidateBufferRect()
{
    RectSetEmpty(&invalid_);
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
            RectSet(std::max(0, width - dx), 0, width, height, &strip);
            RectUnion(&invalid_, &strip, &invalid_);
        } else if (dx < 0) {
            RectSet(0, 0, std::min(width, -dx), height, &strip);
            RectUnion(&invalid_, &strip, &invalid_);
        }
        if (dy > 0) {
            RectSet(0, std::max(0, height - dy), width, height, &strip);
            RectUnion(&invalid_, &strip, &invalid_);
        } else if (dy < 0) {
            RectSet(0, 0, width, std::min(height, -dy), &strip);
            RectUnion(&invalid_, &strip, &invalid_);
        }
    }
    lastOffset_ = offset;
    if (RectIsEmpty(&invalid_))
        return true;
    SRECT area;
    RectSet(0, 0, width, height, &area);
    SRECT todo;
    bool ok = true;
    if (RectIntersect(&invalid_, &area, &todo))
        ok = Draw(&todo);
    ValidateBufferRect();
    return ok;
}
