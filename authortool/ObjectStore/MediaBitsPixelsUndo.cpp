/*
 * Snapshots a bitmap item's pixels, colour table, frame and JPEG bytes into an undo item and swaps
 * them back on Apply. A caller saves first, changes the pixels, then calls MediaBitsPixelsChanged.
 * Apply goes through the same steps, so while a transaction is open, undoing records what redo
 * needs.
 */
#include "ObjectStore/MediaBitsPixelsUndo.h"

#include <cstring>

#include "ObjectStore/MediaBits.h"

CMediaBitsPixelsUndoItem::CMediaBitsPixelsUndoItem(CMediaBits* item) : m_item(item)
{
    const SBitmap& b = item->bitmap;
    m_format = b.format;
    m_width = b.width;
    m_height = b.height;
    m_transparent = b.transparent;
    m_frame = b.frame;
    // The table is copied by value, so it outlives the item's own, which FreeContents may drop.
    if (b.colorTable) {
        m_hasTable = true;
        m_table = *b.colorTable;
    }
    if (b.bits && b.PixelBytes() > 0)
        m_bits.assign(b.bits, b.bits + b.PixelBytes());
    if (item->jpegData && item->jpegDataLength > 0)
        m_jpeg.assign(item->jpegData.get(), item->jpegData.get() + item->jpegDataLength);
    m_jpegUsable = item->jpegUsable;
}

CMediaBitsPixelsUndoItem::~CMediaBitsPixelsUndoItem() = default;

void CMediaBitsPixelsUndoItem::Apply()
{
    // Has to come before FreeContents, while the present pixels can still be copied for redo.
    SaveMediaBitsPixelsUndo(m_item);
    m_item->FreeContents();
    if (!m_bits.empty()) {
        SBitmapCore core;
        core.format = m_format;
        core.width = m_width;
        core.height = m_height;
        // The stride is not kept but recomputed, so the saved bytes must have rows of this length.
        core.rowBytes = SBitmapCalcRowbytes(m_format, m_width);
        core.colorTable = m_hasTable ? &m_table : nullptr;
        core.transparent = m_transparent;
        core.bits = m_bits.data();
        core.bitsNotOwned = true;
        m_item->SetBits(&core);
        // Detaches the table and pixels before core is destroyed; both belong to this undo item.
        core.colorTable = nullptr;
        core.bits = nullptr;
    }
    m_item->bitmap.frame = m_frame;
    if (!m_jpeg.empty()) {
        m_item->jpegData.reset(new uint8_t[m_jpeg.size()]);
        std::memcpy(m_item->jpegData.get(), m_jpeg.data(), m_jpeg.size());
        m_item->jpegDataLength = static_cast<int32_t>(m_jpeg.size());
    }
    m_item->jpegUsable = m_jpegUsable;
    MediaBitsPixelsChanged(m_item);
}

void SaveMediaBitsPixelsUndo(CMediaBits* item)
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    if (!item || !open || CUndoTransaction::m_undoDisabled)
        return;
    open->AddItem(new CMediaBitsPixelsUndoItem(item));
    // The transaction holds the item: it is not deleted while it can be
    // undone.
    open->m_holdsMedia = true;
}

void MediaBitsPixelsChanged(CMediaBits* item)
{
    if (!item)
        return;
    item->contentModified = true;
    item->xksContentModified = true;
    item->exportSourceOnSave = true;
    item->Update(CMediaElem::kUpdateContent);
}
