/*
 * Decodes PNG or JPEG bytes in stages that go from cheap to costly: byte count, signature, claimed
 * dimensions, then pixels. A failure at any stage gives a null image.
 */
#include "nubraui/drawbot/EncodedImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <iterator>

namespace nubraui::drawbot {

namespace {

// The format the signature names, or null.
const char* FormatOf(const std::uint8_t* bytes, std::size_t size)
{
    static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes))
        return "png";
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return "jpeg";
    return nullptr;
}

} // namespace

QImage ReadEncodedImage(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || size == 0 || size > kMaxEncodedImageBytes)
        return {};
    const char* format = FormatOf(bytes, size);
    if (!format)
        return {};
    // Wraps the caller's bytes without copying them, so they must stay alive until the read below
    // is done.
    const QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    // Holds the reader to the format found from the signature instead of letting it probe the
    // content for another.
    reader.setDecideFormatFromContent(false);
    const QSize claimed = reader.size();
    if (!claimed.isValid() || claimed.isEmpty() || claimed.width() > kMaxEncodedImageSide ||
        claimed.height() > kMaxEncodedImageSide)
        return {};
    QImage image = reader.read();
    // The decoded size is checked too, since the earlier check saw just the claimed one.
    if (image.isNull() || image.width() > kMaxEncodedImageSide || image.height() > kMaxEncodedImageSide)
        return {};
    return image;
}

} // namespace nubraui::drawbot
