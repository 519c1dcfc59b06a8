/*
 * Implements a movie player as free functions that the host reaches through the slot table filled
 * in by the initializer at the end. Each function finds its state through the handle's playerData,
 * which CreatePlayer sets and DeletePlayer clears. A step enters through DoPlay, which moves the
 * movie on and has the host redraw; DrawRect then paints the attached bitmap, and DoPlay hands
 * those pixels to the video writer. A bitmap has to be attached before an export starts, because
 * the video takes its size from it. The host's function table is shared by all players.
 */
#include "VideoCapture/CapturePlayer.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VideoCapture/CaptureVideoWriter.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/standin/FramePlayer.h"

namespace capture {

namespace {

// Set by the initializer and used by every player. The pointer is kept, not the table's contents,
// so the host's table must outlive the players.
const QXAFunctionTable* s_host = nullptr;

// Gives null before the initializer has run, so callers test the result before they call through
// it.
template <class F>
F HostSlot(std::size_t slot)
{
    return s_host ? QXSlotAs<F>(s_host->entries[slot]) : nullptr;
}

struct Player {
    QXP* handle = nullptr;
    FramePlayer::MovieInfo movie;
    bool loaded = false;
    bool looping = true;
    bool playing = false;
    bool transparent = false;
    // A copy of the host's description only: the pixels stay the host's memory and must remain
    // valid until another bitmap is attached.
    QXBitmap bitmap{};
    bool hasBitmap = false;
    std::unique_ptr<VideoWriter> writer;
};

// Null for a null handle and also after DeletePlayer, which clears playerData, so one test in each
// caller covers both cases.
Player* Of(QXP* handle)
{
    return handle ? static_cast<Player*>(handle->playerData) : nullptr;
}

void Trace(Player& player, const std::string& text)
{
    if (auto trace = HostSlot<qxa::Trace>(kQXA_Trace))
        trace(player.handle, text.c_str());
}

std::int32_t CreatePlayer(QXP* handle)
{
    if (!handle)
        return 1;
    auto* player = new Player;
    player->handle = handle;
    // The host paints the background in DrawRect, so the renderer must not fill it again.
    // LoadMovie repeats this setting because it replaces the whole MovieInfo.
    player->movie.fillBackground = false;
    handle->playerData = player;
    return 0;
}

void DeletePlayer(QXP* handle)
{
    if (Player* player = Of(handle)) {
        // Cleared before the delete, so that a call coming in with this handle finds no player
        // instead of a dying one. The delete also destroys a writer still in use, which closes its
        // video.
        handle->playerData = nullptr;
        delete player;
    }
}

void Shutdown() {}

std::int32_t Version(QXP*)
{
    return kCapturePlayerVersion;
}

// Has the host redraw the whole bitmap (it calls DrawRect back).
void Invalidate(Player& player)
{
    if (!player.hasBitmap)
        return;
    if (auto invalidate = HostSlot<qxa::InvalidateRect>(kQXA_InvalidateRect))
        invalidate(player.handle, 0, 0, player.bitmap.height, player.bitmap.width);
}

// Reads the file into memory and parses it into a local MovieInfo that replaces the player's only
// on success, so a failed load leaves the former movie and its playing state as they were. Returns
// 0 on success and 1 otherwise; only level 0 is accepted.
std::int32_t LoadMovie(QXP* handle, std::int32_t level, const char* url, std::int32_t play)
{
    Player* player = Of(handle);
    if (!player || level != 0 || !url)
        return 1;
    std::ifstream in(url, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (in) {
        std::vector<char> chunk(std::size_t(1) << 16);
        // The last read usually comes up short and fails, yet its bytes count, hence the test of
        // gcount. A file of 100000 bytes gives 65536, then 34464 from a failed read, then 0, which
        // ends the loop.
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + in.gcount());
            if (bytes.size() > FramePlayer::kMaxMovieBytes)
                break;
        }
    }
    FramePlayer::MovieInfo movie;
    // Reaching the end of the file is the proof of a full read: a file that did not open, or a
    // read error, leaves eof unset. The size is tested again because the short last chunk can set
    // eof and still pass the limit.
    if (!in.eof() || bytes.size() > FramePlayer::kMaxMovieBytes || !FramePlayer::ReadMovie(bytes.data(), bytes.size(), movie)) {
        Trace(*player, std::string("The movie could not be read for the capture: ") + url);
        return 1;
    }
    movie.fillBackground = false;
    player->movie = std::move(movie);
    player->loaded = true;
    player->playing = play != 0;
    Invalidate(*player);
    return 0;
}

// The next frame of a playing movie: at the end the first again, or the
// last stays when the movie does not loop.
void Advance(Player& player)
{
    if (!player.loaded || !player.playing)
        return;
    // Frames count from 0. With three frames, the step after frame 2 computes 3 and goes back to 0
    // when looping, or else clears `playing`. A looping movie of one frame matches no branch: it
    // stays where it is and still counts as playing.
    const std::int32_t next = player.movie.currentFrame + 1;
    if (next < player.movie.frameCount)
        FramePlayer::GoToFrame(player.movie, next);
    else if (player.looping && player.movie.frameCount > 1)
        FramePlayer::GoToFrame(player.movie, 0);
    else if (!player.looping)
        player.playing = false;
}

// A step of the host: while exporting, the first step records the frame
// shown and each later one the next frame.
bool DoPlay(QXP* handle)
{
    Player* player = Of(handle);
    if (!player || !player->loaded)
        return false;
    const bool recording = player->writer && player->writer->IsOpen();
    // With nothing written yet the movie stays put, so an export begun on frame 0 records 0 at the
    // first step and 1 at the second. Advancing first would lose the opening frame.
    if (!recording || player->writer->FramesWritten() > 0)
        Advance(*player);
    // Must come before WriteFrame: the host's DrawRect call within it puts the new frame into the
    // bitmap that is then recorded.
    Invalidate(*player);
    if (recording && player->hasBitmap && player->bitmap.bits &&
        !player->writer->WriteFrame(static_cast<const std::uint32_t*>(player->bitmap.bits), player->bitmap.rowBytes)) {
        Trace(*player, "A frame could not be added to the video.");
        // The writer is closed but kept. Later steps play on without recording, ExportTime still
        // answers, and StopExport returns 1 because a second Close gives false.
        player->writer->Close();
    }
    return true;
}

bool Play(QXP* handle, std::int32_t)
{
    Player* player = Of(handle);
    if (!player || !player->loaded)
        return false;
    // Goes on from the current frame without rewinding. If a movie that does not loop already
    // stands on its last frame, the next Advance clears the flag again.
    player->playing = true;
    return true;
}

bool StopPlay(QXP* handle)
{
    Player* player = Of(handle);
    if (!player)
        return false;
    player->playing = false;
    return true;
}

// Also turns 0 without a StopPlay, once Advance runs past the last frame of a movie that does not
// loop.
std::int32_t IsPlaying(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->playing ? 1 : 0;
}

bool SetLoop(QXP* handle, std::int32_t loop)
{
    Player* player = Of(handle);
    if (!player)
        return false;
    player->looping = loop != 0;
    return true;
}

bool GetLoop(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->looping;
}

std::int32_t CurrentFrame(QXP* handle)
{
    Player* player = Of(handle);
    return player ? player->movie.currentFrame : 0;
}

std::int32_t TotalFrames(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->loaded ? player->movie.frameCount : 0;
}

bool GotoFrame(QXP* handle, std::int32_t frame)
{
    Player* player = Of(handle);
    if (!player || !player->loaded)
        return false;
    // The playing flag is left alone, so a playing movie continues from the new frame.
    FramePlayer::GoToFrame(player->movie, frame);
    Invalidate(*player);
    return true;
}

bool GetMovieBounds(QXP* handle, std::int32_t* width, std::int32_t* height)
{
    Player* player = Of(handle);
    const bool loaded = player && player->loaded;
    if (width)
        *width = loaded ? player->movie.width : 0;
    if (height)
        *height = loaded ? player->movie.height : 0;
    return loaded;
}

// Slot 52: the bitmap drawn into from now on (0: taken).
std::int32_t AttachBitmap(QXP* handle, const QXBitmap* bitmap)
{
    Player* player = Of(handle);
    // Rows must hold at least four bytes per pixel, so a width of 100 needs 400 or more; a
    // negative row size is refused as well. A refused bitmap leaves the one attached before in
    // use.
    if (!player || !bitmap || !bitmap->bits || bitmap->width <= 0 || bitmap->height <= 0 ||
        bitmap->bitsPerPixel != 32 || bitmap->rowBytes < bitmap->width * 4)
        return 1;
    player->bitmap = *bitmap;
    player->hasBitmap = true;
    return 0;
}

// Slot 53: draws the movie into the attached bitmap, the background first
// through the host (which knows whether it is transparent).
std::int32_t DrawRect(QXP* handle, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    Player* player = Of(handle);
    if (!player || !player->hasBitmap)
        return 1;
    // White stands in while no movie is loaded. The colour is split from the high byte down:
    // 0x336699 goes to the host as 0x33, 0x66 and 0x99. The rectangle passed in is not used, as
    // the whole bitmap is redrawn each time.
    const std::uint32_t background = player->loaded ? player->movie.background : 0xFFFFFFFFu;
    if (auto fill = HostSlot<qxa::FillBackground>(kQXA_FillBackground))
        fill(player->handle, std::int32_t((background >> 16) & 0xFF), std::int32_t((background >> 8) & 0xFF),
             std::int32_t(background & 0xFF));
    if (player->loaded)
        FramePlayer::DrawFrame(player->movie, static_cast<std::uint32_t*>(player->bitmap.bits), player->bitmap.width,
                               player->bitmap.height, player->bitmap.rowBytes);
    return 0;
}

bool SetTransparentBackground(QXP* handle, std::int32_t transparent)
{
    Player* player = Of(handle);
    if (!player)
        return false;
    player->transparent = transparent != 0;
    return true;
}

// The player type and the scale mode change nothing here: the capture's
// bitmap is the stage's size and the pace is the host's.
bool IgnoreSetting(QXP* handle, std::int32_t)
{
    return Of(handle) != nullptr;
}

// 0 when the export started into the file at `path`.
std::int32_t StartExport(QXP* handle, const char* path, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    Player* player = Of(handle);
    if (!player || !path || !player->hasBitmap)
        return 1;
    // Replacing a writer left from an earlier export destroys it, which closes its file before the
    // new one is opened. The video's size is fixed here, so the bitmap must keep its size until
    // StopExport.
    player->writer = std::make_unique<VideoWriter>();
    if (!player->writer->Open(path, player->bitmap.width, player->bitmap.height,
                              std::max<std::int32_t>(1, player->movie.frameRate))) {
        // The reason is stored in the writer, so it has to be traced before the reset.
        Trace(*player, player->writer->Error());
        player->writer.reset();
        return 1;
    }
    return 0;
}

// 0 when the movie file is complete.
std::int32_t StopExport(QXP* handle)
{
    Player* player = Of(handle);
    if (!player || !player->writer)
        return 1;
    const bool complete = player->writer->Close();
    player->writer.reset();
    return complete ? 0 : 1;
}

// The time the frames recorded so far fill, in milliseconds.
std::int32_t ExportTime(QXP* handle)
{
    Player* player = Of(handle);
    if (!player || !player->writer)
        return 0;
    const std::int64_t rate = std::max<std::int32_t>(1, player->movie.frameRate);
    // Worked out from the total count each time, so rounding does not add up: 30 frames at 24 a
    // second give 30000 / 24 = 1250. The result is capped at the largest 32-bit value.
    return static_cast<std::int32_t>(std::min<std::int64_t>(player->writer->FramesWritten() * 1000 / rate, INT32_MAX));
}

} // namespace

void RegisterCapturePlayer(PlayerManager& manager)
{
    manager.AddLinkedPlayerLibrary(CString(kCapturePlayerID), CString(u"Kesto Player 11.4"),
                                   &KestoCapturePlayer_Initialize);
}

} // namespace capture

// Returns 1 and changes nothing when either table is missing. Slots not assigned below keep what
// the host had put in them.
extern "C" std::int32_t KestoCapturePlayer_Initialize(const QXAFunctionTable* host, QXPFunctionTable* table)
{
    using namespace capture;
    if (!host || !table)
        return 1;
    s_host = host;
    QXSlot* s = table->entries;
    s[kQXP_Shutdown] = QXSlotOf(&Shutdown);
    s[kQXP_CreatePlayer] = QXSlotOf(&CreatePlayer);
    s[kQXP_DeletePlayer] = QXSlotOf(&DeletePlayer);
    s[kQXP_IsPlaying] = QXSlotOf(&IsPlaying);
    s[kQXP_TotalFrames] = QXSlotOf(&TotalFrames);
    s[kQXP_CurrentFrame] = QXSlotOf(&CurrentFrame);
    s[kQXP_GotoFrame] = QXSlotOf(&GotoFrame);
    s[kQXP_Play] = QXSlotOf(&Play);
    s[kQXP_StopPlay] = QXSlotOf(&StopPlay);
    s[kQXP_KestoVersion] = QXSlotOf(&Version);
    s[kQXP_LoadMovie] = QXSlotOf(&LoadMovie);
    s[kQXP_GetMovieBounds] = QXSlotOf(&GetMovieBounds);
    s[kQXP_SetLoop] = QXSlotOf(&SetLoop);
    s[kQXP_GetLoop] = QXSlotOf(&GetLoop);
    s[kQXP_AttachBitmap] = QXSlotOf(&AttachBitmap);
    s[kQXP_DrawRect] = QXSlotOf(&DrawRect);
    s[kQXP_SetScaleMode] = QXSlotOf(&IgnoreSetting);
    s[kQXP_DoPlay] = QXSlotOf(&DoPlay);
    s[kQXP_SetPlayerType] = QXSlotOf(&IgnoreSetting);
    s[kQXP_SetTransparentBackground] = QXSlotOf(&SetTransparentBackground);
    s[kQXP_StartMP4Export] = QXSlotOf(&StartExport);
    s[kQXP_StopMP4Export] = QXSlotOf(&StopExport);
    s[kQXP_CurrentMP4ExportTime] = QXSlotOf(&ExportTime);
    return 0;
}
