/*
 * Steps a windowless player through a movie and has the player append the frames to a video file.
 * Initialize makes a zeroed pixel buffer and attaches it to the player; PrepareCapture then opens
 * the log, loads the movie and starts the export; one of two loops, by time or by frames, plays it
 * step by step. Both loops read the player's export clock, not wall time: it paces the progress
 * reports, and a reading that repeats ends the capture. The host callbacks at the end draw into
 * and fill that same buffer.
 */
#include "VideoCapture/PlayerCapture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "VideoCapture/CapturePlayer.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/File.h"

namespace {

// The newest player without video export (11.5).
constexpr std::int32_t kLastPlayerWithoutExport = 0x000B0005;

// The log's line ending.
const CString kLineEnd(u"\n");

CString Decimal(std::int64_t value)
{
    return CString::FromUtf8(std::to_string(value));
}

CString Time(std::uint32_t milliseconds)
{
    return CString::FromUtf8(CPlayerCapture::LogTime(milliseconds));
}

} // namespace

CPlayerCapture::CPlayerCapture() = default;

// The player goes before the pixels, because it was handed a bitmap whose bits point into that
// buffer.
CPlayerCapture::~CPlayerCapture()
{
    if (m_player)
        PlayerManager::Instance()->DeletePlayer(m_player);
    m_player = nullptr;
    m_pixels.reset();
    if (m_logFile)
        m_logFile->Abort();
    m_logFile.reset();
}

std::string CPlayerCapture::LogTime(std::uint32_t milliseconds)
{
    // The remainder loses its leading zeros as a number, so they are put back: 1005 ms gives "5",
    // then "005", and so "1.005".
    std::string fraction = std::to_string(milliseconds % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(milliseconds / 1000) + "." + fraction;
}

// A second call keeps the player already made. The object passes itself as the host, so the
// player's callbacks arrive at the methods at the end of this file.
bool CPlayerCapture::CreateCapturePlayer()
{
    if (m_player)
        return true;
    PlayerManager& manager = *PlayerManager::Instance();
    capture::RegisterCapturePlayer(manager);
    const CString id(capture::kCapturePlayerID);
    m_player = manager.CreateNewPlayer(&id, this);
    return m_player != nullptr;
}

bool CPlayerCapture::Initialize(const Settings* settings)
{
    if (!settings)
        return false;
    m_settings = *settings;
    const std::int32_t width = m_settings.width, height = m_settings.height;
    // Checking the sides before any arithmetic keeps the row size and the buffer size within
    // range.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    // A stage 550 wide needs 2200 bytes a row and gets 2240; with 400 rows that makes 896000
    // bytes, or 224000 words.
    const std::int32_t rowBytes = RowBytesFor(width);
    const std::int64_t bytes = std::int64_t(rowBytes) * height;
    m_pixels.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(bytes / 4)]());
    if (!m_pixels)
        return false;
    m_bitmap = QXBitmap{};
    m_bitmap.bits = m_pixels.get();
    m_bitmap.width = width;
    m_bitmap.height = height;
    m_bitmap.bitsPerPixel = 32;
    m_bitmap.rowBytes = rowBytes;
    m_bitmap.pixelFormat = 8;

    CreateCapturePlayer();
    // The major version sits in the upper 16 bits and the minor in the lower, so 11.6 is
    // 0x000B0006 and passes.
    if (QXP_KestoVersion() <= kLastPlayerWithoutExport) {
        CStringZ text;
        text.LoadString("$$$/IDS_BRIMLET_NO_MP4EXPORT=This version of brimlet.dll does not support QuickTime export "
                        "(requires 11.6+).");
        SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
        return false;
    }
    if (!m_player)
        return false;
    // Zero means the bitmap was accepted; a player without this entry counts as a refusal through
    // the 1.
    auto attach = Slot<qxp::SetBitmap>(kQXP_AttachBitmap);
    const std::int32_t attached = attach ? attach(m_player, &m_bitmap) : 1;
    QXP_SetTransparentBackground(m_settings.transparent != 0);
    return attached == 0;
}

bool CPlayerCapture::CanCaptureVideo()
{
    // The probe is a full capture object without a bitmap; its destructor deletes the trial player
    // on return.
    CPlayerCapture probe;
    probe.CreateCapturePlayer();
    return probe.QXP_KestoVersion() > kLastPlayerWithoutExport;
}

void CPlayerCapture::WriteLog(const CString& line)
{
    if (!m_logFile)
        return;
    const std::string bytes = line.ToUtf8();
    m_logFile->Write(bytes.data(), bytes.size());
}

// Shared start of both loops. The movie is loaded before the export starts, and a zero status from
// the start makes the capture return false without playing a step.
bool CPlayerCapture::PrepareCapture(CProgressCallback& callback)
{
    if (!m_logFilePath.IsEmpty())
        m_logFile = std::make_unique<CFile>(m_logFilePath.GetString(), CFile::modeCreate | CFile::modeWrite);
    CStringZ title;
    title.LoadString("$$$/IDS_RECORD_KESTO_CONTENT=Recording Kesto Content");
    callback.Start(title);
    QXP_SetPlayerType(4);
    QXP_SetScaleMode(2);
    QXP_LoadMovie(0, m_swfPath.ToUtf8().c_str(), true);
    // Looping is turned off just for stop mode 0; a timed capture leaves the setting alone, as its
    // limit is a time and not the last frame.
    if (m_settings.stopMode == 0)
        QXP_SetLoop(0);
    const std::int32_t status = QXP_StartMP4Export(m_outputPath.ToUtf8().c_str(), false, m_settings.transparent != 0,
                                                   false, m_settings.stopMode == 0);
    return status != 0;
}

bool CPlayerCapture::DoCapture(CProgressCallback& callback)
{
    return m_settings.stopMode == 1 ? CaptureTimed(m_settings.stopValue, callback)
                                    : CaptureStartToNFrames(m_settings.stopValue, callback);
}

// Plays until the export clock passes the limit, stops moving or the user cancels. A stopped clock
// still counts as success; cancelling gives false.
bool CPlayerCapture::CaptureTimed(std::uint32_t limit, CProgressCallback& callback)
{
    if (!PrepareCapture(callback))
        return false;
    auto exportTime = [this] { return static_cast<std::uint32_t>(QXP_CurrentMP4ExportTime()); };
    if (m_logFile) {
        WriteLog(CStringZ().ReplaceInString("Starting Timed Capture to @0 Seconds@1", Time(limit), kLineEnd));
        WriteLog(CStringZ().ReplaceInString("Frame Number\tDesired Capture Time\tActual Captured Time@0", kLineEnd));
    }
    // A movie below one frame a second is taken at one.
    const std::uint32_t interval = 1000u / static_cast<std::uint32_t>(std::max<std::int32_t>(1, m_settings.frameRate));
    std::uint32_t t = exportTime();
    std::uint32_t lastLogged = 0, counter = 0, lastProgress = 0;
    bool seen = false;
    std::uint32_t lastSeen = 0;
    bool result = true;
    while (t <= limit) {
        const std::uint32_t stepStart = t;
        QXP_DoPlay();
        std::uint32_t now = exportTime();
        // The first pass is logged at once, later ones when a frame's interval has gone by: at 24
        // frames a second 1000 / 24 gives 41 ms.
        if (lastLogged == 0 || now - lastLogged >= interval) {
            if (m_logFile)
                WriteLog(CStringZ().ReplaceInString("@0\t@1\t@2@3", Decimal(counter), Time(lastLogged + interval),
                                                    Time(now), kLineEnd));
            lastLogged = now;
            ++counter;
        }
        now = exportTime();
        if (seen && now == lastSeen)
            break;  // the clock stopped
        seen = true;
        lastSeen = now;
        now = exportTime();
        if (now - lastProgress >= 200) {
            // The share is taken from the time before this step: a step begun at 500 ms of 2000
            // reports 25 percent.
            const double percent = double(float(stepStart)) * 100.0 / double(float(limit));
            lastProgress = now;
            if (callback.UpdateProgress(static_cast<float>(percent))) {
                result = false;
                break;
            }
        }
        t = exportTime();
    }
    if (m_logFile)
        WriteLog(CStringZ().ReplaceInString("Timed Capture Done at Time @0@1", Time(exportTime()), kLineEnd));
    // Cancelled or not, the loop leads here, so the video is stopped and the progress display
    // ended.
    QXP_StopMP4Export();
    QXP_StopPlay();
    callback.End();
    return result;
}

bool CPlayerCapture::CaptureStartToNFrames(std::uint32_t limit, CProgressCallback& callback)
{
    if (!PrepareCapture(callback))
        return false;
    if (limit == 0)
        limit = static_cast<std::uint32_t>(std::max<std::int32_t>(0, QXP_TotalFrames()));
    if (m_logFile) {
        WriteLog(CStringZ().ReplaceInString("Starting Frame-Counted Capture to @0 Frames@1", Decimal(limit), kLineEnd));
        WriteLog(CStringZ().ReplaceInString("Frame Number\tDesired Capture Time\tActual Captured Time@0", kLineEnd));
    }
    auto exportTime = [this] { return QXP_CurrentMP4ExportTime(); };
    // Frames count from 0, so the last is the total less one. With no frames this is -1, which
    // equals the starting value of current, and the loop ends before playing.
    const std::int32_t lastFrame = QXP_TotalFrames() - 1;
    // Signed and 64 bits wide, so that it holds the full unsigned limit and can be tested against
    // zero.
    std::int64_t remaining = limit;
    std::int32_t current = -1, lastTime = -1, lastProgress = 0;
    bool result = true;
    for (;;) {
        if (current == lastFrame || remaining <= 0)
            break;
        QXP_DoPlay();
        // A step that stays on the same frame is not counted; only a change of frame uses up the
        // limit.
        if (QXP_CurrentFrame() != current) {
            current = QXP_CurrentFrame();
            if (m_logFile)
                WriteLog(CStringZ().ReplaceInString("@0\t@1@2", Decimal(current),
                                                    Time(static_cast<std::uint32_t>(exportTime())), kLineEnd));
            --remaining;
        }
        const std::int32_t now = exportTime();
        // Starting lastTime at -1 lets a first reading of 0 pass as movement.
        if (now == lastTime)
            break;  // the clock stopped
        lastTime = now;
        if (std::int64_t(lastTime) - lastProgress >= 200) {
            // With a limit of 10 and 7 remaining, 3 frames are done and 30 percent is reported.
            const float percent = float(std::int64_t(limit) - remaining) * 100.0f / float(limit);
            const bool cancel = callback.UpdateProgress(percent);
            lastProgress = lastTime;
            if (cancel) {
                result = false;
                break;
            }
        }
    }
    if (m_logFile)
        WriteLog(CStringZ().ReplaceInString("Frame-Counted Capture Done at Time @0@1",
                                            Time(static_cast<std::uint32_t>(exportTime())), kLineEnd));
    QXP_StopMP4Export();
    QXP_StopPlay();
    callback.End();
    return result;
}

// ---- host callbacks

void CPlayerCapture::GetWindowSize(std::int32_t& width, std::int32_t& height)
{
    width = m_bitmap.width;
    height = m_bitmap.height;
}

void CPlayerCapture::InvalidateRect(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    if (!m_drawOnInvalidate)
        return;
    using DrawRect = std::int32_t (*)(QXP*, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
    if (auto draw = Slot<DrawRect>(kQXP_DrawRect))
        draw(m_player, a, b, c, d);
    // The corners become an origin and a size: 10, 20, 110, 220 turns into 20, 10, 200, 100.
    BltToScreen(b, a, d - b, c - a);
}

void CPlayerCapture::FillBackground(std::int32_t red, std::int32_t green, std::int32_t blue)
{
    if (!m_pixels)
        return;
    // Transparent captures clear to zero, alpha included; others get full alpha, so 255, 128, 0
    // becomes 0xFFFF8000.
    const std::uint32_t colour = m_settings.transparent != 0
                                     ? 0u
                                     : 0xFF000000u | (std::uint32_t(red & 0xFF) << 16) |
                                           (std::uint32_t(green & 0xFF) << 8) | std::uint32_t(blue & 0xFF);
    // Whole rows are filled, padding included: 560 words for a width of 550.
    const std::size_t words = static_cast<std::size_t>(m_bitmap.rowBytes / 4) * static_cast<std::size_t>(m_bitmap.height);
    std::fill(m_pixels.get(), m_pixels.get() + words, colour);
}

QXError CPlayerCapture::QXA_LockBits(void** bits)
{
    if (!bits)
        return kQXFailed;
    *bits = m_pixels.get();
    return m_pixels ? kQXNoError : kQXFailed;
}

double CPlayerCapture::QXA_SoundData(const void* data, std::int32_t length, std::int32_t, std::int32_t, double)
{
    // The samples are zeroed in the player's own buffer. The length test matters because a
    // negative one would turn into a huge size.
    if (data && length > 0)
        std::memset(const_cast<void*>(data), 0, static_cast<std::size_t>(length));
    return 0;
}
