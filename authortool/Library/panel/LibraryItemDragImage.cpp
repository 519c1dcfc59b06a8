/*
 * Turns a library item's tree icon into an image that can outlive the tree's own data: a custom
 * icon is handed on as it is, and a stock icon is decoded from its file bytes and copied into a
 * buffer the image owns.
 */
#include "Library/panel/LibraryItemDragImage.h"

#include <cstring>
#include <vector>

#include "Library/panel/LibraryItemTree.h"
#include "playerengine/Bitmap.h"
#include "AppResources/Icons.h"

namespace tarvel {

namespace {

// Premultiplied ARGB32 rows held by the image itself.
class LibraryDragPixels : public nubraui::drawbot::BufferImage {
public:
    // Copies all rows, because the decoded bitmap is a local of the caller. The bits must not be
    // null. The size is computed in size_t so that a large image cannot overflow int: 256 bytes a
    // row and 64 rows give 16384 bytes.
    LibraryDragPixels(const SBitmap& bitmap)
        : m_width(bitmap.width), m_height(bitmap.height), m_rowBytes(bitmap.rowBytes),
          m_bytes(bitmap.bits, bitmap.bits + static_cast<size_t>(bitmap.rowBytes) * static_cast<size_t>(bitmap.height))
    {
    }
    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    int32_t RowBytes() const override { return m_rowBytes; }
    const uint8_t* Data() const override { return m_bytes.data(); }

private:
    int32_t m_width;
    int32_t m_height;
    int32_t m_rowBytes;
    std::vector<uint8_t> m_bytes;
};

} // namespace

nubraui::drawbot::BufferImageP LibraryDragImageOf(const LibraryItemTree& tree, CLibraryItem* item)
{
    if (!item)
        return nullptr;
    // Asks for the icon with both state flags off, whatever state the row is in now.
    const LibraryItemTree::RowIcon icon = tree.GetIconForLibraryItem(item, false, false);
    if (icon.custom)
        return icon.custom;
    if (!icon.icon || icon.icon->bytes.empty())
        return nullptr;
    SBitmap pixels;
    // Data() promises 32-bit pixels, so an image decoded to another format gives no drag image
    // rather than misread rows.
    if (!FileImageProvider::DecodeImage(icon.icon->bytes, pixels) || !pixels.bits ||
        pixels.format != SBitmapCore::format32)
        return nullptr;
    return std::make_shared<LibraryDragPixels>(pixels);
}

} // namespace tarvel
