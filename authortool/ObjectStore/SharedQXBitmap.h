// A pixel buffer that a bitmap library item (or a video instance) shares
// with the player library: the player draws from it without a copy of its
// own. A lock count tells who still uses it; it goes with the last unlock.
// A buffer that only its library item still holds (one lock, an owner)
// waits on a bounded list of released buffers: when the list grows past
// its maximum ("Max in free bitmap list" of the live stage preferences,
// 100 by default) the oldest are given back to their items until it holds
// no more than its minimum ("Min in free bitmap list", 90 by default).
// Main thread only.
#pragma once

#include <cstdint>
#include <list>

#include "playerengine/QXAbi.h"

class CMediaBits;
struct SBitmap;
struct SBitmapCore;

class SharedQXBitmap : public QXBitmap
{
public:
    // A 32-bit description of the size with row bytes width × 4, format 8
    // (with transparency), no pixels, no owner.
    SharedQXBitmap(int32_t width, int32_t height);
    // The bitmap's size with its pixels copied (32-bit; pixels of another
    // depth are converted), format 8 or 7 by its transparency, no owner.
    explicit SharedQXBitmap(const SBitmapCore* bitmap);
    SharedQXBitmap(const SharedQXBitmap&) = delete;
    SharedQXBitmap& operator=(const SharedQXBitmap&) = delete;

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    int64_t LockCount() const { return m_lockCount; }
    bool OwnsBits() const { return m_ownsBits; }
    CMediaBits* Owner() const { return m_owner; }
    void SetOwner(CMediaBits* owner) { m_owner = owner; }

    // Copies the bitmap's pixels again (a video's next frame), at most the
    // rows and columns both have; pixel memory is made when there is none.
    void UpdateBits(const SBitmapCore* bitmap);
    // Takes the buffer off the released list when it waits there, then
    // counts one more user.
    void LockBitmap();
    // Counts one user less: at one with an owner the buffer waits on the
    // released list (trimming it when it grew past the maximum); at zero it
    // is deleted (its pixels freed when it owns them).
    void UnlockBitmap();
    // Fills the buffer with the item's bitmap as the player shows it after
    // publishing: a lossless 32-bit bitmap is copied as it is; any other is
    // drawn through the preview drawer that the live stage installs (a
    // one-frame movie of the bitmap as published), or copied as it is when
    // there is none or it fails.
    void GeneratePlayerPreview(CMediaBits* media);

    // The live stage's drawer of previews: fills `target` (pixels made, the
    // item's size and row bytes) with the item as published; false when it
    // could not.
    using PreviewDrawer = bool (*)(SharedQXBitmap* target, CMediaBits* media);
    static void SetPreviewDrawer(PreviewDrawer drawer) { s_previewDrawer = drawer; }

    // The bounds of the released list, read from the preferences on the
    // first unlock of any buffer (-1: not read yet).
    static int32_t MaxReleased();
    static int32_t MinReleased();
    // Forgets the bounds read, so that the next unlock reads them again.
    static void ResetReleasedBounds() { s_maxReleased = -1; s_minReleased = 0; }
    static const std::list<SharedQXBitmap*>& Released() { return s_released; }
    // Buffers alive.
    static int LiveCount() { return s_live; }

private:
    ~SharedQXBitmap();
    void FreeBits();
    // Pixel memory of height × row bytes (cleared), owned; false when the
    // size has none.
    bool AllocateBits();
    void CopyPixels(const SBitmapCore* bitmap);
    static void ReadReleasedBounds();

    int64_t m_lockCount = 0;
    bool m_ownsBits = false;
    CMediaBits* m_owner = nullptr;

    static inline int32_t s_maxReleased = -1;
    static inline int32_t s_minReleased = 0;
    static inline std::list<SharedQXBitmap*> s_released;
    static inline int s_live = 0;
    static inline PreviewDrawer s_previewDrawer = nullptr;
};
