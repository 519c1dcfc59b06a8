/*
 * Renders a bitmap item to a toolkit image while holding a reference on its content, released on
 * both the normal and the throwing path.
 */
#include "ObjectStore/MediaBitsPreview.h"

#include "ObjectStore/MediaBits.h"

namespace tarvel {

BufferImageP NewImageFromMediaBits(CMediaBits* bits, SRGB background, int, bool smooth, int width, int height,
                                   bool grey)
{
    if (!bits)
        return nullptr;
    bits->AddRef();
    BufferImageP image;
    try {
        // One zero replaces both sizes: 200 by 0 on a 64 by 48 bitmap gives 64 by 48.
        if (width == 0 || height == 0) {
            width = bits->bitmap.width;
            height = bits->bitmap.height;
        }
        if (width > 0 && height > 0)
            image = NewImageFromSBitmap(&bits->bitmap, background, 0, smooth,
                                        RectF{0.0f, 0.0f, float(width), float(height)}, grey);
    } catch (...) {
        bits->Release();
        throw;
    }
    bits->Release();
    return image;
}

} // namespace tarvel
