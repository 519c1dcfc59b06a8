// A minimal player host that draws a one-frame movie into a shared player
// bitmap: the bitmap previews of library items (the bitmap as the player
// shows it after publishing) are drawn through it. The live stage installs
// the preview drawer of shared bitmaps (InstallBitmapPreviews) and keeps one
// such player for all documents.
#pragma once

#include <cstdint>
#include <vector>

#include "TestMovie/PlayerInstance.h"

class CMediaBits;
class PlayerManager;
class SharedQXBitmap;

class SharedQXBitmapPlayer : public PlayerInstance {
public:
    // The player is made through the player manager (the application's
    // unless given; the default library unless one is named), without the
    // watermark.
    explicit SharedQXBitmapPlayer(PlayerManager* manager = nullptr, const CString* library = nullptr);
    ~SharedQXBitmapPlayer() override;

    // Plays the movie's first frame into the buffer (transparent, quality
    // 0, zoom 100 %); false without a player or when the movie is refused.
    bool DrawIntoBitmap(SharedQXBitmap* buffer, unsigned char* movie, int length);
    SharedQXBitmap* Target() const { return m_target; }
    // The target for a test of the host callbacks.
    void SetTarget(SharedQXBitmap* target) { m_target = target; }

    // ---- host callbacks
    void GetWindowSize(std::int32_t& width, std::int32_t& height) override;
    void BltToScreen(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    // A rectangle (top, left, bottom, right, as the stage core reports it)
    // over the whole target clears its pixels (never more than height × row
    // bytes); nothing without pixels.
    void InvalidateRect(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right) override;
    void FillBackground(std::int32_t, std::int32_t, std::int32_t) override {}
    void RequestResize(std::int32_t, std::int32_t) override {}
    void SetPlayerCursor(QXCursor) override {}
    void* GetWindowHandle() override { return nullptr; }
    void* GetBitmapHandle() override { return nullptr; }
    void Trace(const char*) override {}
    void SendError(QXPlayerError, const char*) override {}
    bool AskToKillScript() override { return true; }
    QXError QXA_LockBits(void** bits) override;
    void QXA_UnlockBits() override {}
    void QXA_SendDebugInfo(const char*) override {}
    double QXA_SoundData(const void*, std::int32_t, std::int32_t, std::int32_t, double) override { return 0; }

    // The last answer of GetWindowSize (1 without a target).
    QXError lastWindowSizeResult = 0;

private:
    PlayerManager* m_manager = nullptr;
    SharedQXBitmap* m_target = nullptr;
};

// The one-frame movie that shows the item as published: the bitmap as
// character 1 (lossless, JPEG at the item's or the document's quality, the
// item's imported JPEG data, or the plain JPEG form), a rectangle of the
// bitmap's size filled with it as character 2, placed at depth 1.
std::vector<std::uint8_t> WriteBitmapPreviewMovie(CMediaBits* media);

// Shared bitmaps of library items draw their previews through the live
// stage's bitmap preview player from now on (null: they copy their pixels).
void InstallBitmapPreviews(SharedQXBitmapPlayer* (*player)());
