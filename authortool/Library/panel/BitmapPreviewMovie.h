// The movie the Bitmap Properties dialog previews a bitmap with: one frame
// showing the bitmap on a white stage of its size (sides above 1024 pixels
// are sampled down to 1024 keeping the proportions).
#pragma once

#include <cstdint>
#include <vector>

class CMediaBits;

namespace librarypanel {

// An uncompressed SWF movie; empty when the item has no pixels.
std::vector<std::uint8_t> BitmapPreviewMovie(const CMediaBits& bits);

} // namespace librarypanel
