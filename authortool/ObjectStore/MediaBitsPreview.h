// Toolkit images of bitmap items (library previews): the item's bitmap
// rendered over a background through the renderer's previews.
#pragma once

#include "Renderer/tarvel/Previews.h"

class CMediaBits;

namespace tarvel {

// The item's bitmap fitted into (0, 0, width, height) surface pixels over
// `background`; a width or height of 0 takes the bitmap's own size. The
// third argument is not used. Null without an item, pixels or a draw
// supplier. The item's content is held (AddRef) for the call.
BufferImageP NewImageFromMediaBits(CMediaBits* bits, SRGB background, int, bool smooth, int width, int height,
                                   bool grey);

} // namespace tarvel
