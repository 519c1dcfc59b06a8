// One movie of the player engine inside a view: a player from the player
// manager, an offscreen bitmap of the view's size times the screen's scale
// factor, the engine's host callbacks (window size, invalidation, bitmap
// locking, trace output, resource requests), input events passed on with
// their coordinates scaled, and the bitmap drawn into the view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "TestMovie/PlayerInstance.h"
#include "nubraui/drawbot/Drawbot.h"

namespace kestopro {
class ResourceManager;
}

namespace kestopro::swfviewer {

class PlayerBitmapBase;

// What the player instance needs of its view.
class PlayerViewSurface {
public:
    virtual ~PlayerViewSurface() = default;
    // The view's size in its units (its local rectangle starts at 0, 0).
    virtual double GetViewWidth() const = 0;
    virtual double GetViewHeight() const = 0;
    // Marks an area of the view (in its units) for redrawing.
    virtual void InvalidateViewArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    virtual void* GetPlatformWindow(bool) { return nullptr; }
};

// An area of whole view units: left and top rounded down, right and bottom
// up.
struct PlayerViewArea {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PlayerViewArea&) const = default;
};

class KestoPlayerInstance : public PlayerInstance {
public:
    // `playerID` chooses the player library's player (empty: the standard
    // one). Raises std::runtime_error when the player refuses the bitmap.
    KestoPlayerInstance(PlayerViewSurface& view, QXPlayerType type, const std::string& playerID = {});
    ~KestoPlayerInstance() override;

    void SetPlayerType(QXPlayerType type);
    QXPlayerType GetPlayerType() const { return m_type; }
    // Loads a ".swf" file (the extension exactly so); a ".http" file names
    // an address that is loaded, playing, once `confirmFetch` agrees (http
    // and https addresses only, at most 2 KiB). Any other file loads nothing.
    // Answers the player's result, 0 when nothing was loaded.
    int LoadFromDisk(const std::u16string& path, bool play);
    int LoadFromURI(const std::string& url, bool play);
    // Whether the movie file lies in one of the application's configuration
    // folders (the only movies whose scripts may run the application's).
    static bool IsConfigurationMovie(const std::u16string& path);
    // Whether the movie file lies in the "WindowSWF" folder of the user's
    // or the application's configuration (the extension panels' movies).
    static bool IsExtensionPanelMovie(const std::u16string& path);
    // The web address a ".http" file names, once the user agreed to fetch
    // it; empty otherwise.
    static std::string AddressOfFile(const std::u16string& path);
    using FetchConfirmation = std::function<bool(const std::string& url)>;
    static void SetFetchConfirmation(FetchConfirmation confirm);
    // Where "res://" requests are served from (null: the application's
    // resource manager).
    static void SetResourceManager(ResourceManager* resources);

    void SetScaleFactor(double factor);
    void ResizeBitmap() { SetScaleFactor(m_scaleFactor); }
    void UpdateIfDrawbotChanged(const nubraui::drawbot::Drawbot& drawbot);
    // Passes the event with its coordinates scaled; the caller's event is
    // unchanged afterwards.
    int HandleEvent(QXEvent& event);
    void Draw(nubraui::drawbot::Drawbot& drawbot, std::int32_t left, std::int32_t top);
    void CreateScreenBits(double width, double height);
    bool GetPlayerIsAborting() const { return m_aborting; }
    PlayerBitmapBase* GetBitmap() const { return m_bitmap.get(); }
    int UpdateCursor();

    // The view area of a player rectangle at the scale factor.
    static PlayerViewArea ViewAreaOf(double x, double y, double width, double height, double scale);

    // ---- host callbacks
    void GetWindowSize(std::int32_t& width, std::int32_t& height) override;
    void BltToScreen(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void InvalidateRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    void FillBackground(std::int32_t, std::int32_t, std::int32_t) override {}
    void RequestResize(std::int32_t, std::int32_t) override {}
    void SetPlayerCursor(QXCursor) override {}
    // The view's window (a player of its own lays its window over it).
    void* GetWindowHandle() override { return m_view.GetPlatformWindow(true); }
    void* GetBitmapHandle() override;
    // Traces and the player's errors go to the Output panel.
    void Trace(const char* text) override;
    void SendError(QXPlayerError error, const char* text) override;
    bool AskToKillScript() override { return false; }
    QXError QXA_LockBits(void** bits) override;
    void QXA_UnlockBits() override;
    void QXA_SendDebugInfo(const char*) override {}
    double QXA_SoundData(const void*, std::int32_t, std::int32_t, std::int32_t, double value) override { return value; }
    // Serves "res://name:type" from the resource manager as a stream for
    // the player (`data` is the request's notify data).
    bool QXA_RequestUrl(const char* url, bool* handled, const char*, const char*, void* data, unsigned long length,
                        const char*) override;
    std::int32_t QXA_PlayerIsAborting() override
    {
        m_aborting = true;
        return 0;
    }
    double GetScaleFactor() const override { return m_scaleFactor; }

private:
    void HandBitmapToPlayer();
    void Invalidate(const PlayerViewArea& area);

    PlayerViewSurface& m_view;
    QXPlayerType m_type;
    std::unique_ptr<PlayerBitmapBase> m_bitmap;
    bool m_resizing = false;
    double m_scaleFactor = 1.0;
    bool m_aborting = false;
};

} // namespace kestopro::swfviewer
