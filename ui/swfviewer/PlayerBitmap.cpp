/*
 * Keeps a player's frame in one zero-filled heap buffer and describes it through a QXBitmap
 * carrying the same pointer, so the description, BitBlit and the images made here all refer to the
 * same memory. The constructor makes the buffer once and nothing here resizes it, so another size
 * needs another bitmap. A width or height of zero leaves the pointer null, and drawing then does
 * nothing.
 */
#include "ui/swfviewer/PlayerBitmap.h"

#include <stdexcept>

namespace kestopro::swfviewer {

PlayerBitmap::PlayerBitmap(std::int32_t width, std::int32_t height, bool alpha) : m_alpha(alpha)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        throw std::overflow_error("player bitmap: size out of range");
    // Four bytes a pixel, rows rounded up to 16 bytes.
    const std::int64_t rowBytes = (std::int64_t(width) * 4 + 12) & ~std::int64_t(15);
    // Adding 12 is enough to round up because width * 4 is already a multiple of 4: widths 1 and 4
    // both give 16, width 5 gives 32.
    const std::int64_t bytes = rowBytes * height;
    // The side limit alone is not enough: 16384 by 16384 passes it but needs 1 GiB.
    if (bytes < 0 || static_cast<std::uint64_t>(bytes) > kMaxBytes)
        throw std::overflow_error("player bitmap: too large");
    m_byteSize = static_cast<std::size_t>(bytes);
    if (m_byteSize > 0)
        m_pixels = std::make_unique<std::uint8_t[]>(m_byteSize);
    m_description.bits = m_pixels.get();
    m_description.width = width;
    m_description.height = height;
    m_description.bitsPerPixel = 32;
    m_description.rowBytes = static_cast<std::int32_t>(rowBytes);
    m_description.pixelFormat = 7 + (m_alpha ? 1 : 0);
}

void PlayerBitmap::BitBlit(nubraui::drawbot::Drawbot& drawbot, const nubraui::drawbot::PixelRect& rect)
{
    if (!m_pixels)
        return;
    drawbot.DrawPixels(m_pixels.get(), m_description.width, m_description.height, m_description.rowBytes, rect,
                       rect.x, rect.y);
}

nubraui::drawbot::BufferImageP PlayerBitmap::CreateImageInterface(nubraui::drawbot::DrawSupplier* supplier)
{
    if (!supplier || !m_pixels)
        return nullptr;
    // The image shares the pixels and frees nothing.
    return supplier->NewBufferImage(m_description.width, m_description.height, m_description.rowBytes,
                                    nubraui::drawbot::kLayoutPremultipliedARGB32, m_pixels.get(), [](std::uint8_t*) {});
}

std::unique_ptr<PlayerBitmapBase> CreateOSPlayerBitmap(std::int32_t width, std::int32_t height, bool alpha)
{
    return std::make_unique<PlayerBitmap>(width, height, alpha);
}

} // namespace kestopro::swfviewer
