// The offscreen bitmap a player draws into: 32-bit premultiplied pixels,
// rows of a multiple of 16 bytes, shared between the player (through its
// QXBitmap description) and the view that draws it (no copy per frame).
#pragma once

#include <cstdint>
#include <memory>

#include "playerengine/QXAbi.h"
#include "nubraui/drawbot/Drawbot.h"

namespace kestopro::swfviewer {

class PlayerBitmapBase {
public:
    PlayerBitmapBase() = default;
    PlayerBitmapBase(const PlayerBitmapBase&) = delete;
    PlayerBitmapBase& operator=(const PlayerBitmapBase&) = delete;
    virtual ~PlayerBitmapBase() = default;

    // Copies the rectangle of the bitmap to the same place of the surface.
    virtual void BitBlit(nubraui::drawbot::Drawbot& drawbot, const nubraui::drawbot::PixelRect& rect) = 0;
    // The pixels, null for an empty bitmap.
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;
    virtual void* GetBitmapHandle() = 0;
    virtual const QXBitmap& GetQXBitmap() const = 0;
    // An image of the drawing library over the same pixels (null without
    // pixels or supplier); the bitmap must outlive it.
    virtual nubraui::drawbot::BufferImageP CreateImageInterface(nubraui::drawbot::DrawSupplier* supplier) = 0;
};

// Over a plain pixel buffer.
class PlayerBitmap : public PlayerBitmapBase {
public:
    // Raises std::overflow_error for a negative size or one beyond what a
    // buffer may hold; 0 pixels give a bitmap without pixels.
    PlayerBitmap(std::int32_t width, std::int32_t height, bool alpha);

    void BitBlit(nubraui::drawbot::Drawbot& drawbot, const nubraui::drawbot::PixelRect& rect) override;
    void* Lock() override { return m_pixels.get(); }
    void Unlock() override {}
    void* GetBitmapHandle() override { return m_pixels.get(); }
    const QXBitmap& GetQXBitmap() const override { return m_description; }
    nubraui::drawbot::BufferImageP CreateImageInterface(nubraui::drawbot::DrawSupplier* supplier) override;
    std::size_t GetByteSize() const { return m_byteSize; }

    // The largest bitmap made: 16384 pixels a side and 256 MiB.
    static constexpr std::int32_t kMaxSide = 16384;
    static constexpr std::size_t kMaxBytes = std::size_t(256) << 20;

private:
    bool m_alpha;
    QXBitmap m_description;
    std::size_t m_byteSize = 0;
    std::unique_ptr<std::uint8_t[]> m_pixels;
};

// The platform's bitmap of that size (the caller owns it).
std::unique_ptr<PlayerBitmapBase> CreateOSPlayerBitmap(std::int32_t width, std::int32_t height, bool alpha);

} // namespace kestopro::swfviewer
