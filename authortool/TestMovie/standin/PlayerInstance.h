// The host side of one player of the player engine, until the player
// hosting lands: the player's handle, the player library's entry table, the
// QXP_ operations (each answers 0 without a player) and the host callbacks
// the engine calls, with the base's answers. The records exchanged with the
// player library (QXBitmap, QXEvent, QXStream) have their fixed layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct QXBitmap {
    std::uint64_t reserved0 = 0;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    void* bits = nullptr;           // the first pixel row
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 32;
    std::int32_t rowBytes = 0;
    std::uint8_t reserved3 = 0;
    std::uint8_t reserved4[3] = {};
    std::int32_t pixelFormat = 7;   // 7 without alpha, 8 with alpha
};
static_assert(offsetof(QXBitmap, bits) == 16 && offsetof(QXBitmap, rowBytes) == 36 &&
              offsetof(QXBitmap, pixelFormat) == 44);

// An input event: a type and two values (a point as x and y for the mouse
// types), then what text events use.
struct QXEvent {
    std::int32_t type = 0;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t subKind = 0;       // text input: 0 insert, 1 set marked text, 2 unmark
    std::u16string text;
    std::int64_t rangeLocation = 0; // the marked text's selected range
    std::int64_t rangeLength = 0;
};

struct QXStream {
    void* notifyData = nullptr;
    std::uint64_t reserved = 0;
    const char* url = nullptr;
    void* playerData = nullptr;
};
static_assert(offsetof(QXStream, url) == 16);

using QXPlayerHandle = void*;
using QXPlayerType = std::int32_t;

// The player library's entries; a null entry answers 0.
struct PlayerEntryTable {
    int (*setBitmap)(QXPlayerHandle, const QXBitmap*) = nullptr;
    void (*scaleChange)(QXPlayerHandle, double) = nullptr;
    void (*setRect)(QXPlayerHandle, std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right) = nullptr;
    int (*handleEvent)(QXPlayerHandle, QXEvent*) = nullptr;
    int (*updateCursor)(QXPlayerHandle) = nullptr;
    int (*streamOpen)(QXPlayerHandle, QXStream*) = nullptr;
    int (*streamWrite)(QXPlayerHandle, QXStream*, const std::uint8_t*, std::size_t) = nullptr;
    int (*streamClose)(QXPlayerHandle, QXStream*, int status) = nullptr;
    int (*loadMovie)(QXPlayerHandle, int level, const char* url, bool play) = nullptr;
    int (*setQuality)(QXPlayerHandle, int) = nullptr;
    int (*setPlayerType)(QXPlayerHandle, QXPlayerType) = nullptr;
    int (*setDoNotDisplayWaterMark)(QXPlayerHandle, bool) = nullptr;
    int (*setContentsScaleFactor)(QXPlayerHandle, double) = nullptr;
    int (*setLangCode)(QXPlayerHandle, const char*) = nullptr;
    // 0 and the movie's stage in pixels; non-zero without a movie.
    int (*getMovieBounds)(QXPlayerHandle, std::int32_t* width, std::int32_t* height) = nullptr;
    int (*gotoFrame)(QXPlayerHandle, std::int32_t frame) = nullptr;
    std::int32_t (*getCurrentFrame)(QXPlayerHandle) = nullptr;
    std::int32_t (*getTotalFrames)(QXPlayerHandle) = nullptr;
    int (*play)(QXPlayerHandle) = nullptr;
    int (*stopPlay)(QXPlayerHandle) = nullptr;
    bool (*isPlaying)(QXPlayerHandle) = nullptr;
    void (*setLoop)(QXPlayerHandle, bool) = nullptr;
    bool (*getLoop)(QXPlayerHandle) = nullptr;
    int (*zoom)(QXPlayerHandle, std::int32_t factor) = nullptr;  // 16.16
    int (*zoom100)(QXPlayerHandle) = nullptr;
    int (*home)(QXPlayerHandle) = nullptr;
    bool (*zoomRectEmpty)(QXPlayerHandle) = nullptr;
    int (*getScaleMode)(QXPlayerHandle) = nullptr;
    void (*destroy)(QXPlayerHandle) = nullptr;
    // Whether one of the movie's editable text fields has the focus.
    bool (*hasEdittextFocus)(QXPlayerHandle) = nullptr;
    // Calls the function the movie exposed to its host that an invoke text
    // names; 0 with `reply` set to the function's answer (a zero-ended text
    // the player allocated, released through memFree) or null when it gave
    // none; non-zero when the movie has no such function.
    int (*callFunction2)(QXPlayerHandle, const char* invoke, char** reply) = nullptr;
    void (*memFree)(QXPlayerHandle, void* memory) = nullptr;
};

class PlayerInstance {
public:
    PlayerInstance() = default;
    PlayerInstance(const PlayerInstance&) = delete;
    PlayerInstance& operator=(const PlayerInstance&) = delete;
    virtual ~PlayerInstance();

    QXPlayerHandle GetPlayer() const { return m_player; }
    const PlayerEntryTable* GetEntries() const { return m_entries; }
    // The player manager hands the instance its player.
    void AttachPlayer(QXPlayerHandle player, const PlayerEntryTable* entries);
    void DetachPlayer();

    // ---- operations on the player (0 without one)
    int QXP_LoadMovie(int level, const std::string& url, bool play);
    int QXP_SetQuality(int quality);
    int QXP_SetPlayerType(QXPlayerType type);
    int QXP_SetDoNotDisplayWaterMark(bool off);
    int QXP_SetContentsScaleFactor(double factor);
    void InitLangCode();
    // False (and 0 by 0) without a player or a movie.
    bool QXP_GetMovieBounds(std::int32_t& width, std::int32_t& height);
    int QXP_GotoFrame(std::int32_t frame);
    std::int32_t QXP_GetCurrentFrame();
    std::int32_t QXP_GetTotalFrames();
    int QXP_Play();
    int QXP_StopPlay();
    bool QXP_IsPlaying();
    void QXP_SetLoop(bool loop);
    bool QXP_GetLoop();
    int QXP_ZoomF(std::int32_t factor);
    int QXP_Zoom100();
    int QXP_Home();
    bool QXP_ZoomRectEmpty();
    int QXP_GetScaleMode();
    bool QXP_HasEdittextFocus();
    // Hands the player an invoke text; true when the player took the call,
    // `reply` then holding the answer (none when the function gave none).
    // False without a player or when the movie exposes no such function.
    bool QXP_CallFunction2(const std::string& invoke, std::optional<std::string>& reply);

    // ---- host callbacks
    virtual void GetWindowSize(std::int32_t& width, std::int32_t& height) { width = height = 0; }
    virtual void BltToScreen(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    virtual void InvalidateRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    virtual void FillBackground(int, int, int) {}
    virtual void RequestResize(std::int32_t, std::int32_t) {}
    virtual void SetPlayerCursor(int) {}
    virtual void* GetWindowHandle() { return nullptr; }
    virtual void* GetBitmapHandle() { return nullptr; }
    virtual void Trace(const char*) {}
    virtual void SendError(int, const char*) {}
    virtual bool AskToKillScript() { return false; }
    virtual void QXA_LockBits(void** bits) { *bits = nullptr; }
    virtual void QXA_UnlockBits() {}
    virtual void QXA_SendDebugInfo(const char*) {}
    virtual int QXA_PlayerStartDebugger(bool) { return 0; }
    virtual void QXA_SoundData(const void*, std::size_t) {}
    virtual bool QXA_RequestUrl(const char*, void* notifyData) { return false; }
    virtual int QXA_RequestUrlBytes(const char*, std::size_t) { return 0; }
    virtual bool QXA_InstanceHasInputFocus() { return false; }
    virtual void QXA_PlayerIsAborting() {}
    virtual double GetScaleFactor() { return 1.0; }

    using ScaleFactorListener = std::function<void(double)>;
    int AddScaleFactorChangedListener(ScaleFactorListener listener);
    void RemoveScaleFactorChangedListener(int id);
    void BroadcastScaleFactorChange(double factor);

    // Set by the tab that plays a movie file once it made its view.
    void SetShownInPlayerTab(bool shown) { m_shownInPlayerTab = shown; }
    bool IsShownInPlayerTab() const { return m_shownInPlayerTab; }

private:
    bool m_shownInPlayerTab = false;
    QXPlayerHandle m_player = nullptr;
    const PlayerEntryTable* m_entries = nullptr;
    std::vector<std::pair<int, ScaleFactorListener>> m_listeners;
    int m_nextListener = 1;
};

// Player creation, until the player hosting lands: a player library
// installs its entries and a factory; without one no player is made.
namespace PlayerHosting {

using Factory = QXPlayerHandle (*)(const std::string& playerID, PlayerInstance& host);
void InstallPlayerLibrary(const PlayerEntryTable* entries, Factory factory);
// A new player for the host (attached to it), or null.
QXPlayerHandle CreateNewPlayer(const std::string& playerID, PlayerInstance& host);
void DeletePlayer(PlayerInstance& host);

} // namespace PlayerHosting
