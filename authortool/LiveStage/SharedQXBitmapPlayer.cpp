/*
 * Draws a bitmap's preview by wrapping it in a one-frame movie and letting a player paint that
 * movie into a shared bitmap. InstallBitmapPreviews registers DrawPreview, which gets a player,
 * has WriteBitmapPreviewMovie build the movie in memory and passes it to DrawIntoBitmap. That
 * method sets m_target only while it draws, and the player's callbacks for size, bits and clearing
 * answer from it. Outside a drawing they report no size and no bits.
 */
#include "LiveStage/SharedQXBitmapPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "SWFExport/SRECORD.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CSMemFile.h"
#include "playerengine/QXScripting.h"

namespace {

// The movie's name while its bytes are pushed: a file address of no path.
constexpr const char* kPreviewMovieName = "file://bitmappreview.swf";

// Null until InstallBitmapPreviews sets it; asked anew for each drawing, so the player can be
// supplied late or change.
SharedQXBitmapPlayer* (*s_previewPlayer)() = nullptr;

bool DrawPreview(SharedQXBitmap* target, CMediaBits* media)
{
    SharedQXBitmapPlayer* player = s_previewPlayer ? s_previewPlayer() : nullptr;
    if (!player || !target || !media)
        return false;
    // The vector owns the movie's bytes and has to outlive the drawing call that reads them.
    std::vector<std::uint8_t> movie = WriteBitmapPreviewMovie(media);
    if (movie.empty())
        return false;
    return player->DrawIntoBitmap(target, movie.data(), static_cast<int>(movie.size()));
}

} // namespace

SharedQXBitmapPlayer::SharedQXBitmapPlayer(PlayerManager* manager, const CString* library)
    : m_manager(manager ? manager : PlayerManager::Instance())
{
    // Passes itself as the host, which is how the player reaches the callbacks below.
    if (m_manager)
        m_player = m_manager->CreateNewPlayer(library, this);
    if (m_player)
        QXP_SetDoNotDisplayWaterMark(true);
}

SharedQXBitmapPlayer::~SharedQXBitmapPlayer()
{
    if (m_player && m_manager) {
        // The member is cleared before the deletion, so anything that runs during it finds no
        // player here.
        QXP* player = m_player;
        m_player = nullptr;
        m_manager->DeletePlayer(player);
    }
}

void SharedQXBitmapPlayer::GetWindowSize(std::int32_t& width, std::int32_t& height)
{
    width = m_target ? m_target->width : 0;
    height = m_target ? m_target->height : 0;
    lastWindowSizeResult = m_target ? 0 : 1;
}

// Reports 0 even without a target; the null pointer is then the only sign that there are no bits.
QXError SharedQXBitmapPlayer::QXA_LockBits(void** bits)
{
    if (bits)
        *bits = m_target ? m_target->bits : nullptr;
    return 0;
}

void SharedQXBitmapPlayer::InvalidateRect(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right)
{
    if (!m_target || !m_target->bits)
        return;
    // Only a rectangle covering the whole target clears it; a partial one is ignored. For a target
    // 100 wide and 50 high that means top 0, left 0, bottom 50, right 100.
    if (top != 0 || left != 0 || right != m_target->width || bottom != m_target->height)
        return;
    // Never past the buffer: height rows of row bytes, whatever the
    // rectangle claims.
    const std::int64_t rows = std::clamp<std::int64_t>(bottom, 0, m_target->height);
    // Multiplied in 64 bits: 50 rows of 400 bytes clear 20000. A negative row size counts as 0 and
    // clears nothing.
    const std::int64_t bytes = rows * std::max(0, m_target->rowBytes);
    if (bytes > 0)
        std::memset(m_target->bits, 0, static_cast<std::size_t>(bytes));
}

bool SharedQXBitmapPlayer::DrawIntoBitmap(SharedQXBitmap* buffer, unsigned char* movie, int length)
{
    auto setBitmap = Slot<qxp::SetBitmap>(kQXP_SetBitmap);
    if (!buffer || !buffer->bits || !movie || length <= 0 || !setBitmap)
        return false;
    // Set before the player is given the bitmap, because its callbacks may ask for size and bits
    // from then on.
    m_target = buffer;
    bool drawn = setBitmap(m_player, buffer) == 0;
    if (drawn) {
        QXP_SetQuality(0);
        QXP_SetScaleMode(2);
        // A player that paints its own background would hide what is
        // transparent: such a bitmap is not drawn through it.
        if (!QXP_SetTransparentBackground(true) && buffer->pixelFormat != 7)
            drawn = false;
    }
    if (drawn) {
        QXP_SetPlayerType(1);
        QXP_Zoom100();
        // The bytes are pushed only if the load succeeded, while the empty push after it is made
        // in either case.
        drawn = QXP_LoadMovie(0, kPreviewMovieName, false) && QXP_PushDataBuf(movie, length);
        QXP_PushDataBuf(nullptr, 0);
        if (drawn) {
            QXP_DoPlay();
            QXP_DoPlay();
        }
    }
    // Reached on failure too, and before m_target is cleared, so callbacks made while detaching
    // still find the bitmap.
    if (auto detached = Slot<qxp::BitmapDetached>(kQXP_BitmapDetached))
        detached(m_player);
    m_target = nullptr;
    return drawn;
}

// An empty result stands for every failure: no media, a side out of range or an error while
// writing.
std::vector<std::uint8_t> WriteBitmapPreviewMovie(CMediaBits* media)
{
    std::vector<std::uint8_t> out;
    if (!media)
        return out;
    SBitmap& bitmap = media->bitmap;
    const std::int32_t width = bitmap.width, height = bitmap.height;
    if (width <= 0 || height <= 0 || width > kSBitmapMaxSide || height > kSBitmapMaxSide)
        return out;
    // The document's publish quality and deblocking (the defaults without one).
    int quality = 80;
    bool deblocking = false;
    if (CDocumentModel* doc = media->GetDocModel()) {
        quality = doc->GetPublishProfileInt(u"Vector", u"Quality", 80);
        deblocking = doc->GetPublishProfileInt(u"Vector", u"DeblockingFilter", 0) != 0;
    }
    quality = std::clamp(quality, 0, 100);
    try {
        CSMemFile memory(std::size_t{1} << 16);
        ScriptRecorder recorder;
        recorder.Attach(&memory);
        // Twenty twips to the pixel: a bitmap of 100 by 50 gives {0, 2000, 0, 1000}. The side
        // limit tested above bounds these products.
        const SRECT frame{0, width * 20, 0, height * 20};
        recorder.Create(&frame, 0xA0000, 9, kSwfCompressionNone);
        // Every branch defines the picture as 1, the number the shape below refers to. Lossless
        // media stay lossless, other media that are not imported photos use their own quality, and
        // an imported photo goes in as its held JPEG data if usable. Only the last two branches
        // use the document's publish settings.
        const int kind = media->compressionKind;
        if (kind == CMediaBits::kLossless) {
            recorder.DefineBitsLossless(1, &bitmap, 1);
        } else if (kind != CMediaBits::kPhotoImported) {
            recorder.DefineBitsJPEG(1, &bitmap, std::clamp(media->quality, 0, 100), 1, media->useDeblocking ? 1 : 0);
        } else if (media->jpegUsable && media->jpegData && media->jpegDataLength > 0) {
            recorder.DefineBitsJPEGData(1, media->jpegData.get(), media->jpegDataLength, 0);
        } else if (bitmap.transparent) {
            recorder.DefineBitsJPEG(1, &bitmap, quality, 1, deblocking ? 1 : 0);
        } else {
            // DefineBits takes no quality argument, so the settings go through the recorder's
            // fields and must be set first.
            recorder.jpegQuality = quality;
            recorder.jpegDeblocking = deblocking;
            recorder.DefineBits(1, &bitmap);
        }
        // Its records written for the movie's version.
        recorder.DefineBitmapRectShape(2, 1, width, height, media->allowSmoothing, 9);
        recorder.PlaceObject2or3(1, 2, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, 1, 0, nullptr, 0, true, false,
                                 nullptr, nullptr);
        recorder.ShowFrame();
        recorder.Close();
        recorder.Flush();
        const std::uint8_t* bytes = memory.GetBuffer();
        // Copied after the flush and while the memory file still exists, since the buffer belongs
        // to it.
        out.assign(bytes, bytes + memory.GetLength());
    } catch (...) {
        out.clear();   // a movie that could not be written draws nothing
    }
    return out;
}

// A null argument removes the drawer as well, which turns previews off.
void InstallBitmapPreviews(SharedQXBitmapPlayer* (*player)())
{
    s_previewPlayer = player;
    SharedQXBitmap::SetPreviewDrawer(player ? &DrawPreview : nullptr);
}
