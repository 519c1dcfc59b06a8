// The block decoder of screen video: an image cut into blocks of 16 to 256
// pixels a side, each sent as zlib data of its pixels (3 bytes a pixel,
// blue, green, red, bottom line first) or, when unchanged since the frame
// before, as nothing. Block rows start at the bottom of the image; the last
// column and the top row are narrower where the image is not a whole number
// of blocks. Blocks keep their pixels from frame to frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class BlockedCodec
{
public:
    struct Block {
        std::unique_ptr<uint8_t[]> pixels; // none until a frame sends the block
        long length = 0;
        long height = 0;
        long width = 0;
    };

    BlockedCodec() = default;
    virtual ~BlockedCodec();
    BlockedCodec(const BlockedCodec&) = delete;
    BlockedCodec& operator=(const BlockedCodec&) = delete;

    // Prepares the block table for a frame geometry; keeps the blocks when
    // nothing changed.
    bool SetupCodec(long width, long height, long scratchSize, long blockWidth, long blockHeight);
    // Rebuilds the block table, every block without pixels.
    bool SetupBlocks(long blockWidth, long blockHeight);
    // Inflates the changed blocks of a frame (its blocks from byte 5 on):
    // the number of blocks read, or -1 when a block runs past the frame or
    // does not inflate (blocks read before keep their new pixels).
    long UnpackMessage(const unsigned char* frame, unsigned long size);
    // Draws every block that has pixels into a top-down RGB image of the
    // codec's size; the number of blocks drawn.
    long PushFrame(unsigned char* image, int rowBytes);
    void DeleteBlocks();

    long Columns() const { return m_columns; }
    long Rows() const { return m_rows; }
    // Blocks row by row from the bottom of the image.
    const Block* BlockAt(long row, long column) const;

private:
    std::unique_ptr<uint8_t[]> m_scratch;
    long m_scratchSize = 0;
    long m_width = 0;
    long m_height = 0;
    long m_columns = 0;
    long m_rows = 0;
    long m_blockWidth = 64;
    long m_blockHeight = 64;
    std::vector<std::unique_ptr<Block>> m_blocks;
};
