// Pictures read from the bytes of a PNG or JPEG file: the icons the panels
// show (of script tools, of library items, of filters), headless: no window
// system needed.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

namespace nubraui::drawbot {

// The largest encoded picture read, and the widest and tallest decoded: an
// icon is drawn at 64 pixels at most, twice that at a scale of 2, and a
// picture of this side takes 4 MiB decoded.
constexpr std::size_t kMaxEncodedImageBytes = std::size_t{1} << 24;
constexpr int kMaxEncodedImageSide = 1024;

// The picture these bytes hold when they start with the signature of a PNG
// or JPEG file and decode as that format to at most kMaxEncodedImageSide
// pixels a side; a null image otherwise. The size the file claims is
// checked before any pixel is decoded.
QImage ReadEncodedImage(const std::uint8_t* bytes, std::size_t size);

} // namespace nubraui::drawbot
