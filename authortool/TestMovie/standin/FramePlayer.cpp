#include "TestMovie/standin/FramePlayer.h"

#include "SWFExport/SwfMovie.h"
#include "SWFExport/SwfReader.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

namespace FramePlayer {

namespace {

constexpr std::uint8_t kSetBackgroundColor = 9;

struct Player {
    PlayerInstance* host = nullptr;
    QXBitmap bitmap;
    bool hasBitmap = false;
    bool loaded = false;
    MovieInfo movie;
};

Player* Of(QXPlayerHandle handle)
{
    return static_cast<Player*>(handle);
}

// Fills the bitmap with the stage colour and has the host redraw it.
void Render(Player& player)
{
    if (!player.hasBitmap || !player.bitmap.bits || player.bitmap.width <= 0 || player.bitmap.height <= 0)
        return;
    const std::uint32_t colour = player.loaded ? player.movie.background : 0xFFFFFFFF;
    auto* rows = static_cast<std::uint8_t*>(player.bitmap.bits);
    for (std::int32_t y = 0; y < player.bitmap.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::size_t>(y) * player.bitmap.rowBytes);
        std::fill(row, row + player.bitmap.width, colour);
    }
    if (player.host)
        player.host->InvalidateRect(0, 0, player.bitmap.width - 1, player.bitmap.height - 1);
}

int SetBitmap(QXPlayerHandle handle, const QXBitmap* bitmap)
{
    Player& player = *Of(handle);
    player.hasBitmap = bitmap != nullptr;
    if (bitmap)
        player.bitmap = *bitmap;
    Render(player);
    return 0;
}

int LoadMovie(QXPlayerHandle handle, int level, const char* url, bool)
{
    Player& player = *Of(handle);
    if (level != 0 || !url)
        return 0;
    std::ifstream in(url, std::ios::binary);
    if (!in)
        return 0;
    std::vector<std::uint8_t> bytes(kMaxMovieBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto length = static_cast<std::size_t>(in.gcount());
    if (length > kMaxMovieBytes)
        return 0;
    MovieInfo movie;
    if (!ReadMovie(bytes.data(), length, movie))
        return 0;
    player.movie = movie;
    player.loaded = true;
    Render(player);
    return 1;
}

int GetMovieBounds(QXPlayerHandle handle, std::int32_t* width, std::int32_t* height)
{
    Player& player = *Of(handle);
    *width = player.loaded ? player.movie.width : 0;
    *height = player.loaded ? player.movie.height : 0;
    return player.loaded ? 0 : -1;
}

void Destroy(QXPlayerHandle handle)
{
    delete Of(handle);
}

PlayerEntryTable MakeEntries()
{
    PlayerEntryTable table;
    table.setBitmap = &SetBitmap;
    table.loadMovie = &LoadMovie;
    table.getMovieBounds = &GetMovieBounds;
    table.destroy = &Destroy;
    return table;
}

const PlayerEntryTable kEntries = MakeEntries();

QXPlayerHandle Create(const std::string&, PlayerInstance& host)
{
    auto* player = new Player;
    player->host = &host;
    return player;
}

} // namespace

bool ReadMovie(const std::uint8_t* bytes, std::size_t length, MovieInfo& info)
{
    if (!bytes || length < 8)
        return false;
    CSwfReader reader;
    std::unique_ptr<CSwf> swf;
    try {
        swf = reader.Read(bytes, length, true);
    } catch (...) {
        return false;
    }
    // An uncompressed movie shorter than its header says is damaged.
    if (!swf || (bytes[0] == 'F' && length < swf->m_length))
        return false;
    const SRECT& frame = swf->m_frameRect;
    const std::int64_t width = (std::int64_t(frame.xmax) - frame.xmin) / 20;
    const std::int64_t height = (std::int64_t(frame.ymax) - frame.ymin) / 20;
    if (width < 0 || height < 0 || width > 16384 || height > 16384)
        return false;
    info.width = static_cast<std::int32_t>(width);
    info.height = static_cast<std::int32_t>(height);
    for (const auto& tag : swf->m_tags)
        if (tag && tag->m_code == kSetBackgroundColor && tag->m_data && tag->m_dataLen >= 3) {
            info.background = 0xFF000000u | (std::uint32_t(tag->m_data[0]) << 16) |
                              (std::uint32_t(tag->m_data[1]) << 8) | tag->m_data[2];
            break;
        }
    return true;
}

void Install()
{
    PlayerHosting::InstallPlayerLibrary(&kEntries, &Create);
}

} // namespace FramePlayer
