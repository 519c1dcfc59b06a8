/*
 * Keeps 32-bit pixel buffers that are counted by locks, filled from bitmaps and parked on a shared
 * list while idle. To fill one, the row size is settled first, AllocateBits makes memory from it,
 * and CopyPixels or the preview drawer writes into that memory. LockBitmap and UnlockBitmap move a
 * buffer off and onto the list, and the unlock that reaches zero deletes it. The list, its bounds
 * and the live count are static and have no mutex.
 */
#include "ObjectStore/SharedQXBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ObjectStore/MediaBits.h"
#include "Preferences/KSPreferences.h"
#include "playerengine/Bitmap.h"

namespace {

// The most pixel memory a buffer takes (as the bitmap buffer allows).
constexpr int64_t kMaxBufferBytes = int64_t{256} << 20;
constexpr int32_t kPixelFormatWithAlpha = 8;
constexpr int32_t kPixelFormatOpaque = 7;

// Locks the bitmap's pixels for the time of a copy.
struct PixelLock {
    SBitmapCore* bitmap;
    explicit PixelLock(const SBitmapCore* b) : bitmap(const_cast<SBitmapCore*>(b)) { bitmap->LockBits(); }
    ~PixelLock() { bitmap->UnlockBits(); }
};

} // namespace

SharedQXBitmap::SharedQXBitmap(int32_t w, int32_t h)
{
    width = w;
    height = h;
    bitsPerPixel = 32;
    // Row bytes of 0 mark a width that is not positive or whose rows would overflow 32 bits;
    // AllocateBits then refuses the size.
    rowBytes = w > 0 && w <= INT32_MAX / 4 ? w * 4 : 0;
    pixelFormat = kPixelFormatWithAlpha;
    ++s_live;
}

SharedQXBitmap::SharedQXBitmap(const SBitmapCore* bitmap) : SharedQXBitmap(bitmap ? bitmap->width : 0, bitmap ? bitmap->height : 0)
{
    if (!bitmap)
        return;
    pixelFormat = bitmap->transparent ? kPixelFormatWithAlpha : kPixelFormatOpaque;
    // A 32-bit bitmap keeps its row bytes; others become 32-bit rows.
    if (bitmap->format == SBitmapCore::format32 && bitmap->rowBytes >= rowBytes)
        rowBytes = bitmap->rowBytes;
    // A wider source row, such as 416 bytes for 100 pixels, has been taken over by now, so
    // CopyPixels can move the pixels as one block.
    if (AllocateBits())
        CopyPixels(bitmap);
}

// Private, so a buffer goes through UnlockBitmap and cannot be deleted or put on the stack by
// outside code.
SharedQXBitmap::~SharedQXBitmap()
{
    FreeBits();
    --s_live;
}

void SharedQXBitmap::FreeBits()
{
    if (m_ownsBits)
        std::free(bits);
    bits = nullptr;
    m_ownsBits = false;
}

bool SharedQXBitmap::AllocateBits()
{
    FreeBits();
    // Multiplied in 64 bits, since a 32-bit product could wrap and slip under the limit. 8192 ×
    // 8192 pixels come to exactly 256 MB and still pass; one more row fails.
    const int64_t bytes = int64_t{height} * rowBytes;
    if (width <= 0 || height <= 0 || rowBytes < int64_t{width} * 4 || bytes > kMaxBufferBytes)
        return false;
    // Cleared, so rows and columns that a smaller source does not cover stay zero.
    bits = std::calloc(static_cast<size_t>(bytes), 1);
    m_ownsBits = bits != nullptr;
    return m_ownsBits;
}

void SharedQXBitmap::CopyPixels(const SBitmapCore* bitmap)
{
    if (!bits || !bitmap || !bitmap->bits)
        return;
    PixelLock lock(bitmap);
    const int32_t rows = std::min(height, bitmap->height);
    const int32_t columns = std::min(width, bitmap->width);
    if (rows <= 0 || columns <= 0 || bitmap->PixelBytes() <= 0)
        return;
    auto* out = static_cast<uint8_t*>(bits);
    // One block copy needs equal row sizes and a source with at least as many rows as this buffer;
    // otherwise it would shear the picture or read past the source.
    if (bitmap->format == SBitmapCore::format32 && bitmap->rowBytes == rowBytes && rows == height) {
        std::memcpy(out, bitmap->bits, static_cast<size_t>(int64_t{rows} * rowBytes));
        return;
    }
    for (int32_t y = 0; y < rows; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + int64_t{y} * rowBytes);
        if (bitmap->format == SBitmapCore::format32 && bitmap->rowBytes >= int64_t{bitmap->width} * 4) {
            std::memcpy(row, bitmap->bits + int64_t{y} * bitmap->rowBytes, static_cast<size_t>(columns) * 4);
        } else {
            for (int32_t x = 0; x < columns; ++x)
                row[x] = bitmap->GetRGBPixel(x, y);
        }
    }
}

void SharedQXBitmap::UpdateBits(const SBitmapCore* bitmap)
{
    if (!bitmap || !bitmap->bits)
        return;
    // Existing memory is reused without clearing, so a smaller frame leaves the earlier pixels
    // outside its area.
    if (!bits && !AllocateBits())
        return;
    CopyPixels(bitmap);
}

void SharedQXBitmap::ReadReleasedBounds()
{
    using kestoprocore::KSPreferences;
    s_maxReleased = KSPreferences::GetProfileInt(u"ZuzorArod", u"Max in free bitmap list", 100);
    // A negative maximum means the bounds are unread, so a negative preference becomes 0 to avoid
    // reading again at each unlock.
    if (s_maxReleased < 0)
        s_maxReleased = 0;
    s_minReleased = KSPreferences::GetProfileInt(u"ZuzorArod", u"Min in free bitmap list", 90);
    if (s_minReleased < 0)
        s_minReleased = 0;
    // A maximum of 50 with the default minimum of 90 gives 50 for both.
    if (s_minReleased > s_maxReleased)
        s_minReleased = s_maxReleased;
}

int32_t SharedQXBitmap::MaxReleased()
{
    return s_maxReleased;
}

int32_t SharedQXBitmap::MinReleased()
{
    return s_minReleased;
}

void SharedQXBitmap::LockBitmap()
{
    // A count of 1 is the only one at which a buffer waits on the list; remove does nothing if it
    // is not there.
    if (m_lockCount == 1)
        s_released.remove(this);
    ++m_lockCount;
}

void SharedQXBitmap::UnlockBitmap()
{
    if (m_lockCount <= 0)
        return;   // an unlock without a lock changes nothing
    if (s_maxReleased < 0)
        ReadReleasedBounds();
    --m_lockCount;
    if (m_lockCount == 1 && m_owner) {
        s_released.push_back(this);
        // Trimming to the minimum leaves room before the next trim: with 100 and 90, the 101st
        // buffer sends off the 11 oldest.
        if (static_cast<int64_t>(s_released.size()) > s_maxReleased) {
            while (static_cast<int64_t>(s_released.size()) > s_minReleased) {
                SharedQXBitmap* oldest = s_released.front();
                s_released.pop_front();
                if (oldest->m_lockCount != 1 || !oldest->m_owner)
                    continue;
                // Its item forgets it and unlocks it: it goes.
                if (oldest->m_owner->sharedBitmap == oldest) {
                    oldest->m_owner->ReleaseSharedBitmap();
                } else {
                    // The item no longer points here, so the list drops the last lock itself;
                    // without an owner the count goes from 1 to 0 and the buffer is deleted.
                    oldest->m_owner = nullptr;
                    oldest->UnlockBitmap();
                }
            }
        }
        // With a minimum of 0 the loop can reach this very buffer and delete it, so no member may
        // be touched after it.
        return;
    }
    if (m_lockCount == 0) {
        // A waiting buffer unlocked from 1 to 0 is still listed, and would leave a dangling
        // pointer there.
        s_released.remove(this);
        delete this;
    }
}

void SharedQXBitmap::GeneratePlayerPreview(CMediaBits* media)
{
    if (!media)
        return;
    const SBitmap& source = media->bitmap;
    pixelFormat = source.transparent ? kPixelFormatWithAlpha : kPixelFormatOpaque;
    if (source.width != width || source.height != height)
        return;   // the item releases a buffer of another size
    if (media->compressionKind == CMediaBits::kLossless && source.format == SBitmapCore::format32 && source.bits) {
        if (source.rowBytes >= int64_t{width} * 4)
            rowBytes = source.rowBytes;
        if (AllocateBits())
            CopyPixels(&source);
        return;
    }
    // An earlier lossless pass may have left wider rows, so the row size is set back before
    // drawing.
    rowBytes = width > 0 && width <= INT32_MAX / 4 ? width * 4 : 0;
    if (!AllocateBits())
        return;
    if (s_previewDrawer && s_previewDrawer(this, media))
        return;
    CopyPixels(&source);
}
