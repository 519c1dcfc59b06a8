// The bytes of a PNG or JPEG file (a script tool's icon, an item's icon):
// checked and decoded. A decoded picture is within the reader's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "nubraui/drawbot/EncodedImage.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(nubraui_encoded_image_fuzzer)(const uint8_t* data, size_t size)
{
    const QImage image = nubraui::drawbot::ReadEncodedImage(data, size);
    if (!image.isNull() && (image.width() <= 0 || image.height() <= 0 ||
                            image.width() > nubraui::drawbot::kMaxEncodedImageSide ||
                            image.height() > nubraui::drawbot::kMaxEncodedImageSide))
        std::abort();
    return 0;
}
