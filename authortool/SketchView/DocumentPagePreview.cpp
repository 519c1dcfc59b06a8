/*
 * Fits a page into the client area and copies the rendered bitmap to a drawing surface. Both
 * UpdateExtents overloads choose a document rectangle, map it through m_zoom and then refresh the
 * pixel sizes, which come from the device-to-document matrix. CopyToDrawbot only reads the buffer,
 * so extents are set first, the buffer is filled next and the copy comes last.
 */
#include "SketchView/DocumentPagePreview.h"

#include <algorithm>
#include <cstdint>

#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"

namespace tarvel {

namespace {

constexpr SRECT kSquare1440{-1440, 1440, -1440, 1440};

// The clamp keeps the cast in range: 3e9 becomes 1000000000 instead of overflowing int32_t, and
// -2.7 becomes -2.
int32_t Trunc(float v)
{
    return static_cast<int32_t>(std::clamp(v, -1.0e9f, 1.0e9f));
}

} // namespace

CDocumentPagePreview::CDocumentPagePreview(std::shared_ptr<PreviewHost> host, int pasteboardMode, bool symbolMode)
    : m_host(std::move(host))
{
    m_pasteboardMode = pasteboardMode;
    m_symbolMode = symbolMode;
    m_preview = true;
}

SRECT CDocumentPagePreview::GetScreenRect()
{
    if (!m_host)
        return SRECT{0, 0, 0, 0};
    const auto r = m_host->GetLocalRect();
    const double k = GetScreenScalefactor();
    // SRECT lists xmin, xmax, ymin, ymax. Only the host's size is kept, scaled: a host from 10 to
    // 110 at factor 2 gives 0 to 200.
    return SRECT{0, Trunc(static_cast<float>((r.right - r.left) * k)), 0,
                 Trunc(static_cast<float>((r.bottom - r.top) * k))};
}

void CDocumentPagePreview::SPV_GetClientRect(StageDeviceRect& out)
{
    if (!m_host) {
        out = StageDeviceRect{};
        return;
    }
    const auto r = m_host->GetLocalRect();
    // Unlike GetScreenRect, this keeps the host's position and applies no scale factor.
    out = StageDeviceRect{Trunc(r.left), Trunc(r.top), Trunc(r.right - r.left), Trunc(r.bottom - r.top)};
}

void CDocumentPagePreview::UpdateExtents(const SRECT* client)
{
    if (m_pasteboardMode == kFitContent && client) {
        SRECT bounds;
        RectSetEmpty(&bounds);
        if (CPicPage* page = PageObj()) {
            CPicBounds b;
            b.m_windowFirst = b.m_windowLast = m_activeFrame;
            page->GetBounds(&b);
            bounds = b.m_rect;
        }
        m_extents = RectIsEmpty(&bounds) ? kSquare1440 : bounds;
        // A client without area cannot be mapped into, so m_zoom then keeps its earlier value.
        if (client->xmax > client->xmin && client->ymax > client->ymin)
            MatrixMapAspect(&m_extents, client, &m_zoom);
        m_zoomLimitState = 0;
    }
    ComputePixelSizes();
}

void CDocumentPagePreview::UpdateExtents(const SRECT* client, const SRECT* content)
{
    if (!client || !content)
        return;
    const bool empty = RectIsEmpty(content) || content->xmax <= 0 || content->ymax <= 0;
    // Sizes are multiplied before they are divided, which can pass 32 bits: 50000 * 50000 is
    // 2500000000.
    const int64_t cw = int64_t{client->xmax} - client->xmin, ch = int64_t{client->ymax} - client->ymin;
    int64_t w = cw, h = ch;
    if (!empty) {
        if (content->ymax < content->xmax)
            h = cw * content->ymax / content->xmax;
        else
            w = ch * content->xmax / content->ymax;
    }
    const int64_t cx = (int64_t{client->xmin} + client->xmax) / 2, cy = (int64_t{client->ymin} + client->ymax) / 2;
    SRECT target{static_cast<SCOORD>(cx - w / 2), static_cast<SCOORD>(cx - w / 2 + w), static_cast<SCOORD>(cy - h / 2),
                 static_cast<SCOORD>(cy - h / 2 + h)};
    m_extents = empty ? kSquare1440 : *content;
    if (target.xmax > target.xmin && target.ymax > target.ymin)
        MatrixMapAspect(&m_extents, &target, &m_zoom);
    m_zoomLimitState = 0;
    ComputePixelSizes();
}

void CDocumentPagePreview::ComputePixelSizes()
{
    MATRIX m;
    DeviceToDoc(&m, true, false);
    m_devicePixelSize = std::max<int32_t>(1, MatrixTransformThickness(&m, 1));
    // If 96 device units map to 1920, this gives 19; with a device pixel size of 20 the larger
    // value, 20, is kept.
    m_pixelSize = std::max(m_devicePixelSize, MatrixTransformThickness(&m, 96) / 100);
}

void CDocumentPagePreview::CopyToDrawbot(nubraui::drawbot::Drawbot* drawbot, const nubraui::drawbot::RectT<float>& rect)
{
    if (!drawbot || !bits_.BitsValid())
        return;
    const nubraui::drawbot::PixelRect source{0, 0, bits_.width(), bits_.height()};
    // The pixels go over unscaled; the size of rect is ignored.
    drawbot->DrawPixels(reinterpret_cast<const uint8_t*>(bits_.Row(0)), bits_.width(), bits_.height(),
                        bits_.rowBytes(), source, Trunc(rect.left), Trunc(rect.top));
}

} // namespace tarvel
