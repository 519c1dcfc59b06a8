// Stand-in for the live stage player's shared bitmap, holding what bitmap
// items use: a bitmap of a size that the player draws, locked while an item
// holds it, with the item as owner and a preview of the item's pixels. It
// records what is done to it; the last unlock frees it, as the player does.
// The live stage subsystem replaces this header's content; callers keep
// including it.
#pragma once

#include <cstdint>

#include "playerengine/Bitmap.h"

class SharedQXBitmap
{
public:
    SharedQXBitmap(int32_t width, int32_t height) : m_width(width), m_height(height) { ++s_live; }
    ~SharedQXBitmap() { --s_live; }
    SharedQXBitmap(const SharedQXBitmap&) = delete;
    SharedQXBitmap& operator=(const SharedQXBitmap&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    void Lock() { ++m_locks; }
    // Frees the bitmap when the last lock goes.
    void Unlock()
    {
        if (m_locks > 0 && --m_locks == 0)
            delete this;
    }
    int Locks() const { return m_locks; }
    void SetOwner(void* owner) { m_owner = owner; }
    void* Owner() const { return m_owner; }
    // Draws the player's preview of the pixels (the stand-in counts it and
    // keeps the top left pixel).
    void GeneratePlayerPreview(const SBitmapCore& pixels)
    {
        ++m_previews;
        m_firstPixel = pixels.GetRGBPixel(0, 0);
    }
    int Previews() const { return m_previews; }
    // Takes new pixels of the same picture (a video's next frame): the
    // stand-in counts it and keeps the top left pixel.
    void UpdateBits(const SBitmapCore& pixels)
    {
        ++m_updates;
        m_firstPixel = pixels.GetRGBPixel(0, 0);
    }
    int Updates() const { return m_updates; }
    uint32_t FirstPixel() const { return m_firstPixel; }

    // Shared bitmaps alive.
    static inline int s_live = 0;

private:
    int32_t m_width;
    int32_t m_height;
    int m_locks = 0;
    void* m_owner = nullptr;
    int m_previews = 0;
    int m_updates = 0;
    uint32_t m_firstPixel = 0;
};
