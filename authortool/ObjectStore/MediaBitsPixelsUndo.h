// The pixels of a bitmap item, kept for undo: a script or a command that
// replaces an item's pixels in place records the old ones first, so one
// Undo brings back the pixels, the colour table, the bounds and an
// imported JPEG's bytes, and every instance of the item shows them again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "History/Undo.h"
#include "playerengine/Bitmap.h"

class CMediaBits;

class CMediaBitsPixelsUndoItem : public CUndoItem
{
public:
    explicit CMediaBitsPixelsUndoItem(CMediaBits* item);
    ~CMediaBitsPixelsUndoItem() override;
    // Records the item's present pixels for redo, then puts the kept ones
    // back.
    void Apply() override;

private:
    CMediaBits* m_item;
    int32_t m_format = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_transparent = false;
    bool m_hasTable = false;
    SColorTable m_table{};
    SRECT m_frame{};
    std::vector<uint8_t> m_bits;
    std::vector<uint8_t> m_jpeg;
    bool m_jpegUsable = false;
};

// Records the item's pixels into the open undo transaction (nothing when
// none is open or undo is off).
void SaveMediaBitsPixelsUndo(CMediaBits* item);
// After new pixels: the next save writes the item's content and its source
// copy again, and every instance shows them.
void MediaBitsPixelsChanged(CMediaBits* item);
