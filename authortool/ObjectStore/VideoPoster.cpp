// The posters and frame pictures of embedded video items and their stage
// objects, drawn by the import's frame players from the items' stored
// packets.
#include "VideoPlayers/VideoPlayers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicVideoStream.h"
#include "playerengine/Bitmap.h"

namespace {

// An item's frames for a player: one lookup table of packets per content,
// rebuilt when the item's frame list changes.
class ItemFrames : public CVideoPlayers::FrameSource
{
public:
    // The item is borrowed, not owned, so it has to outlive this source and the player that holds
    // it.
    explicit ItemFrames(CMediaVideoStream* item) : m_item(item) {}

    int Width() const override { return m_item->width; }
    int Height() const override { return m_item->height; }
    int Codec() const override { return static_cast<int>(m_item->mediaType); }
    // The count is the sum of the node durations kept by Refresh, not the number of nodes:
    // durations 3 and 2 give 5 frames.
    int CountFrames() const override
    {
        Refresh();
        return m_count;
    }

    // Gives the packet only for the first frame of a node. With durations 3 and 2 the spans start
    // at 0 and 3, so frame 3 gets the second packet, while frame 4 gets null data, size 0 and the
    // second node's flags, and still answers true. False is kept for frames outside the table and
    // leaves the outputs untouched.
    bool LinkTo(int frame, const uint8_t** data, int32_t* size, uint32_t* flags) const override
    {
        Refresh();
        if (frame < 0 || frame >= m_count)
            return false;
        // The last node that starts at or before the frame.
        const auto after = std::upper_bound(m_nodes.begin(), m_nodes.end(), frame,
                                            [](int wanted, const Span& span) { return wanted < span.first; });
        // Stepping back stays inside the table: a count above 0 means that the first span starts
        // at 0, so for a frame of 0 or more the search lands past at least one span.
        const Span& span = *(after - 1);
        *data = frame == span.first ? span.data : nullptr;
        *size = frame == span.first ? span.size : 0;
        *flags = span.flags;
        return true;
    }

private:
    // A node's frames: its packet belongs to its first frame, the others
    // repeat it. One entry per node, never one per frame: stored durations
    // are outside input.
    struct Span {
        int32_t first = 0;
        const uint8_t* data = nullptr;
        int32_t size = 0;
        uint32_t flags = 0;
    };

    void Refresh() const
    {
        const auto& nodes = m_item->Nodes(CMediaVideoStream::kVideoList);
        const uint8_t* bytes = m_item->Data(CMediaVideoStream::kVideoList);
        // The table holds raw pointers into the item's buffer, so a moved buffer has to force a
        // rebuild. An edit in place that keeps the address and node count is noticed through
        // contentRevision alone.
        if (m_built && bytes == m_bytes && nodes.size() == m_nodeCount && m_item->contentRevision == m_revision)
            return;
        m_built = true;
        m_bytes = bytes;
        m_nodeCount = nodes.size();
        m_revision = m_item->contentRevision;
        m_nodes.clear();
        // Summed in 64 bits so that the limit test below sees the true total instead of an
        // overflowed one.
        int64_t first = 0;
        for (const CMediaVideoStream::Node& node : nodes) {
            // A node without duration covers no frame; an entry for it would share its start with
            // the next one and confuse the search in LinkTo.
            if (node.duration <= 0)
                continue;
            // The table ends before the node that would push the total past an int, so each stored
            // start and the final count fit their narrower types.
            if (first + node.duration > std::numeric_limits<int>::max())
                break;
            Span span;
            span.first = static_cast<int32_t>(first);
            // The packet must lie within the used part of the buffer. A node that fails this keeps
            // its span with null data, so the nodes after it keep their frame numbers.
            if (bytes && node.length > 0 &&
                static_cast<uint64_t>(node.offset) + static_cast<uint64_t>(node.length) <=
                    m_item->UsedSize(CMediaVideoStream::kVideoList)) {
                span.data = bytes + node.offset;
                span.size = node.length;
            }
            span.flags = node.flags;
            m_nodes.push_back(span);
            first += node.duration;
        }
        m_count = static_cast<int>(first);
    }

    CMediaVideoStream* m_item;
    mutable bool m_built = false;
    mutable const uint8_t* m_bytes = nullptr;
    mutable size_t m_nodeCount = 0;
    mutable int32_t m_revision = 0;
    mutable std::vector<Span> m_nodes;
    mutable int m_count = 0;
};

// Copies a player's image into a 32-bit bitmap: RGB pixels become opaque
// words, 32-bit words are copied; rows as far as both hold them.
void CopyImage(CVideoPlayers::BasePlayer& player, const uint8_t* image, int size, SBitmap& bitmap, int sourceRowBytes)
{
    const int pixel = player.PixelSize();
    bitmap.LockBits();
    for (int y = 0; y < bitmap.height; ++y) {
        const int64_t rowStart = static_cast<int64_t>(y) * sourceRowBytes;
        // Stops at the first row that the image doesn't hold in full; the bitmap's remaining rows
        // stay as they were. With width 10, 3-byte pixels, rows of 32 bytes and size 100, row 2
        // ends at 94 and is copied, row 3 would end at 126 and ends the loop.
        if (rowStart + static_cast<int64_t>(bitmap.width) * pixel > size)
            break;
        const uint8_t* source = image + rowStart;
        uint8_t* target = bitmap.bits + static_cast<size_t>(y) * static_cast<size_t>(bitmap.rowBytes);
        if (pixel == 4) {
            std::memcpy(target, source, static_cast<size_t>(bitmap.width) * 4);
            continue;
        }
        for (int x = 0; x < bitmap.width; ++x, source += 3, target += 4) {
            // Red and blue change places: source bytes 10, 20, 30 are stored as 30, 20, 10, 255.
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            target[3] = 255;
        }
    }
    bitmap.UnlockBits();
}

} // namespace

// Wraps the item in a frame source and passes ownership of that source to the other overload. The
// result may be null, so callers test it.
std::unique_ptr<CVideoPlayers::BasePlayer> CVideoPlayers::BasePlayer::CreatePlayer(CMediaVideoStream* item)
{
    if (!item)
        return nullptr;
    return CreatePlayer(std::make_unique<ItemFrames>(item));
}

// Replaces the item's poster with its first frame. Without a player or a decoded image the item
// still gets a new bitmap of its size, just with nothing copied into it.
void CVideoPlayers::CreatePoster(CMediaVideoStream* item)
{
    if (!item || item->width <= 0 || item->height <= 0 || item->mediaType == 0)
        return;
    std::unique_ptr<BasePlayer> player = BasePlayer::CreatePlayer(item);
    auto poster = std::make_unique<SBitmap>();
    if (!poster->Create(SBitmapCore::format32, item->width, item->height, nullptr)) {
        // A bitmap that can't be created clears the old poster instead of leaving an outdated one.
        item->ReplacePoster(nullptr);
        return;
    }
    if (player) {
        player->GoTo(0);
        int size = 0;
        const uint8_t* image = player->Frame(size);
        if (image && size > 0)
            CopyImage(*player, image, size, *poster, player->Rowbytes());
    }
    item->ReplacePoster(poster.release());
}

// The first call for an object builds its player and bitmap; later calls find the player and only
// seek and draw.
void CVideoPlayers::CreateInstancePoster(CPicVideoStream* object, int frame)
{
    if (!object)
        return;
    CMediaVideoStream* item = object->MediaVideoStream();
    if (!object->GetPlayer() && item && item->mediaType >= 1 && item->mediaType <= 5) {
        std::unique_ptr<BasePlayer> player = BasePlayer::CreatePlayer(item);
        if (!player)
            return;
        object->SetPlayer(player.release());
        // A bitmap that the object already has is kept at its own size, and CopyImage goes by that
        // size rather than the item's.
        if (!object->GetBitmap()) {
            auto bitmap = std::make_unique<SBitmap>();
            if (bitmap->Create(SBitmapCore::format32, item->width, item->height, nullptr))
                object->SetBitmap(bitmap.release());
        }
        if (item->mediaType == CMediaVideoStream::kVP6Alpha && object->GetBitmap())
            object->GetBitmap()->transparent = true;
        // Draws frame 0 first, so that the bitmap has a picture to keep if the wanted frame can't
        // be reached. The player is set by now, so the inner call skips this block and the
        // recursion is one level deep.
        if (frame != 0)
            CreateInstancePoster(object, 0);
    }
    BasePlayer* player = object->GetPlayer();
    SBitmap* bitmap = object->GetBitmap();
    // A failed seek returns before anything is drawn, leaving the previous picture in place.
    if (!player || !bitmap || !bitmap->bits || !player->GoTo(frame))
        return;
    int size = 0;
    const uint8_t* image = player->Frame(size);
    if (!image || size <= 0)
        return;
    // 32-bit sources keep the rows of the players' own images.
    const int rowBytes = player->PixelSize() == 4 ? ((bitmap->width * 4 + 60) & ~63) : bitmap->width * 3;
    // The row length for 4-byte pixels is width * 4 rounded up to a multiple of 64: 10 pixels give
    // 64 bytes, 17 give 128. Adding 60 rather than 63 is enough because width * 4 is already a
    // multiple of 4. Rows of 3-byte pixels have no padding.
    CopyImage(*player, image, size, *bitmap, rowBytes);
}
