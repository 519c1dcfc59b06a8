// Frame capture: plays a SWF movie without a window in the capture player
// (CapturePlayer.h), which draws each frame into a bitmap this object owns
// and appends it to a video file. The capture steps the player until a
// time or frame limit, reports progress to a callback that may cancel, and
// writes an optional log of the frames it took.
//
// Order of use: construct, Initialize, LoadSWF, SetOutputPath, SetLogFile,
// DoCapture once, destroy. Everything runs on the caller's thread, which the
// capture blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "TestMovie/PlayerInstance.h"
#include "mivrel/String.h"

class CFile;

class CPlayerCapture : public PlayerInstance {
public:
    struct Settings {
        std::int32_t transparent = 0;  // non-zero: transparent background
        std::int32_t reserved = 1;
        std::int32_t stopMode = 0;     // 1 timed, else frame-counted
        std::uint32_t stopValue = 0;   // milliseconds, or frames (0: all)
        std::int32_t height = 0;
        std::int32_t width = 0;
        std::int32_t frameRate = 0;    // whole frames a second
    };

    class CProgressCallback {
    public:
        virtual ~CProgressCallback() = default;
        virtual void Start(const CString& title) = 0;
        // True: the user cancelled.
        virtual bool UpdateProgress(float percent) = 0;
        virtual void End() = 0;
    };

    // The largest side of the capture bitmap.
    static constexpr std::int32_t kMaxSide = 16384;

    CPlayerCapture();
    ~CPlayerCapture() override;

    // Makes the bitmap and the player; false (nothing to capture) when a
    // side is 0, negative or above kMaxSide, the buffer cannot be had, the
    // player is missing or older than 11.6 (with the version message), or
    // the bitmap is refused.
    bool Initialize(const Settings* settings);
    void LoadSWF(const CString& path) { m_swfPath = path; }
    void SetOutputPath(const CString& path) { m_outputPath = path; }
    // Empty: no log.
    void SetLogFile(const CString& path) { m_logFilePath = path; }

    // The timed or the frame-counted capture by the settings: true when it
    // ran to its end.
    bool DoCapture(CProgressCallback& callback);
    bool CaptureTimed(std::uint32_t milliseconds, CProgressCallback& callback);
    bool CaptureStartToNFrames(std::uint32_t frames, CProgressCallback& callback);
    bool PrepareCapture(CProgressCallback& callback);

    // Whether the capture player is there and new enough.
    static bool CanCaptureVideo();

    // 4 × width rounded up to a multiple of 64.
    static std::int32_t RowBytesFor(std::int32_t width) { return (4 * width + 60) & ~63; }
    // A time of the log: milliseconds / 1000 with three fraction digits.
    static std::string LogTime(std::uint32_t milliseconds);

    const QXBitmap& GetBitmap() const { return m_bitmap; }
    const std::uint32_t* GetPixels() const { return m_pixels.get(); }
    const Settings& GetSettings() const { return m_settings; }

    // ---- the player's host callbacks
    void GetWindowSize(std::int32_t& width, std::int32_t& height) override;
    void BltToScreen(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void InvalidateRect(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override;
    void FillBackground(std::int32_t red, std::int32_t green, std::int32_t blue) override;
    void RequestResize(std::int32_t, std::int32_t) override {}
    void SetPlayerCursor(QXCursor) override {}
    void* GetWindowHandle() override { return nullptr; }
    void* GetBitmapHandle() override { return nullptr; }
    void Trace(const char*) override {}
    void SendError(QXPlayerError, const char*) override {}
    bool AskToKillScript() override { return false; }
    QXError QXA_LockBits(void** bits) override;
    void QXA_UnlockBits() override {}
    void QXA_SendDebugInfo(const char*) override {}
    double QXA_SoundData(const void* data, std::int32_t length, std::int32_t, std::int32_t, double) override;

private:
    bool CreateCapturePlayer();
    void WriteLog(const CString& line);

    CString m_swfPath;
    CString m_logFilePath;
    CString m_outputPath;
    std::unique_ptr<CFile> m_logFile;
    std::unique_ptr<std::uint32_t[]> m_pixels;
    QXBitmap m_bitmap{};
    Settings m_settings;
    bool m_drawOnInvalidate = true;
};
