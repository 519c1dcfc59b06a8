/*
 * Keeps a table of image blocks up to date from compressed frames and paints it into an RGB image.
 * SetupCodec has to succeed first, since it builds the table and the scratch buffer that
 * UnpackMessage inflates into. UnpackMessage replaces only the blocks a frame carries, and
 * PushFrame then draws the whole table, older blocks included. Table row 0 is the bottom of the
 * picture, so drawing has to turn both the rows and the lines within them over.
 */
#include "VideoPlayers/BlockedCodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

BlockedCodec::~BlockedCodec()
{
    DeleteBlocks();
}

// With unchanged geometry it returns early and the blocks keep their pixels, which later frames
// rely on when they send a block as empty. A failed setup leaves the table empty, so the next call
// cannot take that shortcut and tries again.
bool BlockedCodec::SetupCodec(long width, long height, long scratchSize, long blockWidth, long blockHeight)
{
    if (!m_blocks.empty() && width == m_width && height == m_height && blockWidth == m_blockWidth &&
        blockHeight == m_blockHeight)
        return true;
    DeleteBlocks();
    m_scratch.reset();
    m_scratchSize = 0;
    m_width = width;
    m_height = height;
    m_blockWidth = blockWidth;
    m_blockHeight = blockHeight;
    if (width <= 0 || height <= 0 || blockWidth <= 0 || blockHeight <= 0 || scratchSize <= 0)
        return false;
    m_scratch.reset(new (std::nothrow) uint8_t[static_cast<size_t>(scratchSize)]);
    if (!m_scratch)
        return false;
    m_scratchSize = scratchSize;
    return SetupBlocks(blockWidth, blockHeight);
}

bool BlockedCodec::SetupBlocks(long blockWidth, long blockHeight)
{
    DeleteBlocks();
    if (blockWidth <= 0 || blockHeight <= 0 || m_width <= 0 || m_height <= 0)
        return false;
    // Rounds up so that a partial block gets its own column: width 100 with blocks of 64 gives 163
    // / 64 = 2 columns, 64 and 36 pixels wide.
    m_columns = (m_width + blockWidth - 1) / blockWidth;
    m_rows = (m_height + blockHeight - 1) / blockHeight;
    try {
        m_blocks.resize(static_cast<size_t>(m_columns * m_rows));
        for (long row = 0; row < m_rows; ++row) {
            for (long column = 0; column < m_columns; ++column) {
                auto block = std::make_unique<Block>();
                block->width = column == m_columns - 1 && m_width % blockWidth ? m_width % blockWidth : blockWidth;
                block->height = row == m_rows - 1 && m_height % blockHeight ? m_height % blockHeight : blockHeight;
                m_blocks[static_cast<size_t>(row * m_columns + column)] = std::move(block);
            }
        }
    } catch (const std::bad_alloc&) {
        DeleteBlocks();
        return false;
    }
    return true;
}

const BlockedCodec::Block* BlockedCodec::BlockAt(long row, long column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return nullptr;
    return m_blocks[static_cast<size_t>(row * m_columns + column)].get();
}

long BlockedCodec::UnpackMessage(const unsigned char* frame, unsigned long size)
{
    if (!frame || size < 5 || !m_scratch)
        return -1;
    const unsigned char* end = frame + size;
    const unsigned char* at = frame + 5;
    long read = 0;
    for (long row = 0; row < m_rows; ++row) {
        for (long column = 0; column < m_columns; ++column) {
            if (end - at < 2)
                return -1;
            const unsigned long blockSize = (static_cast<unsigned long>(at[0]) << 8) | at[1];
            at += 2;
            if (static_cast<unsigned long>(end - at) < blockSize)
                return -1;
            if (blockSize == 0)
                continue;
            // Goes in as the room in the scratch buffer and comes back as the inflated size;
            // uncompress fails rather than write beyond that room.
            uLongf inflated = static_cast<uLongf>(m_scratchSize);
            if (::uncompress(m_scratch.get(), &inflated, at, static_cast<uLong>(blockSize)) != Z_OK)
                return -1;
            at += blockSize;
            Block& block = *m_blocks[static_cast<size_t>(row * m_columns + column)];
            if (!block.pixels || block.length != static_cast<long>(inflated)) {
                // At least one byte is allocated, because a non-null pointer is what marks a block
                // as received.
                block.pixels.reset(new (std::nothrow) uint8_t[inflated ? inflated : 1]);
                block.length = block.pixels ? static_cast<long>(inflated) : 0;
                if (!block.pixels)
                    return -1;
            }
            std::memcpy(block.pixels.get(), m_scratch.get(), inflated);
            ++read;
        }
    }
    return read;
}

long BlockedCodec::PushFrame(unsigned char* image, int rowBytes)
{
    if (!image || rowBytes < 0)
        return 0;
    long drawn = 0;
    long total = 0;
    for (long row = m_rows - 1; row >= 0; --row) {
        const long rowHeight = m_blocks[static_cast<size_t>(row * m_columns)]->height;
        total += rowHeight;
        for (long column = 0; column < m_columns; ++column) {
            const Block& block = *m_blocks[static_cast<size_t>(row * m_columns + column)];
            if (!block.pixels)
                continue;
            const long lineBytes = block.width * 3;
            const long x = column * m_blockWidth;
            // Only the lines the inflated data holds in full are drawn.
            const long lines = lineBytes > 0 ? std::min(block.height, block.length / lineBytes) : 0;
            for (long k = 0; k < lines; ++k) {
                const long y = total - 1 - k;
                if (y < 0 || y >= m_height || (x + block.width) * 3 > rowBytes)
                    continue;
                const uint8_t* source = block.pixels.get() + k * lineBytes;
                unsigned char* target = image + static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + x * 3;
                for (long i = 0; i < block.width; ++i) {
                    // Swaps the first and third byte, from the blue-first order of the blocks to
                    // red first.
                    target[3 * i] = source[3 * i + 2];
                    target[3 * i + 1] = source[3 * i + 1];
                    target[3 * i + 2] = source[3 * i];
                }
            }
            ++drawn;
        }
    }
    return drawn;
}

void BlockedCodec::DeleteBlocks()
{
    m_blocks.clear();
    m_columns = 0;
    m_rows = 0;
}
