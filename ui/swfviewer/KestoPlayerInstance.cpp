/*
 * Ties one player of the engine to a view. The constructor creates the player, hands it an
 * offscreen bitmap and sets its type and scale; the player locks that bitmap through the host
 * callbacks and reports changed areas, which become view areas to redraw, and Draw copies the
 * bitmap to the view. m_scaleFactor links view units to player pixels, so sizes and event
 * positions are multiplied by it and changed areas divided. Static checks decide which files count
 * as configuration movies and which web addresses may be fetched.
 */
#include "ui/swfviewer/KestoPlayerInstance.h"

#include "Utility/ConfigurationFolders.h"
#include "Utility/TraceHost.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"
#include "ui/swfviewer/PlayerBitmap.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kestopro::swfviewer {

namespace {

// Shared by all player instances. While none is set, AddressOfFile answers empty, so no ".http"
// file loads.
KestoPlayerInstance::FetchConfirmation s_confirmFetch;
ResourceManager* s_resources = nullptr;

constexpr std::size_t kMaxAddressFile = 2048;

std::u16string ExtensionOf(const std::u16string& path)
{
    // A dot counts only after the last slash: "/a.b/movie" has its dot at 2 and its last slash at
    // 4 and so has no extension, while "/a/m.swf" gives ".swf", dot included.
    const std::size_t slash = path.find_last_of(u'/');
    const std::size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

bool IsWebAddress(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

KestoPlayerInstance::KestoPlayerInstance(PlayerViewSurface& view, QXPlayerType type, const std::string& playerID)
    : m_view(view), m_type(type)
{
    // When no player can be created the constructor just returns, leaving m_bitmap null.
    if (!CreatePlayer(CString::FromUtf8(playerID)))
        return;
    CreateScreenBits(m_view.GetViewWidth() * m_scaleFactor, m_view.GetViewHeight() * m_scaleFactor);
    HandBitmapToPlayer();
    QXP_SetQuality(2);
    InitLangCode();
    QXP_SetPlayerType(m_type);
    QXP_SetDoNotDisplayWaterMark(true);
    BroadcastScaleFactorChange(m_scaleFactor);
    QXP_SetContentsScaleFactor(m_scaleFactor);
}

KestoPlayerInstance::~KestoPlayerInstance()
{
    // The player goes first, because it was given the address of a structure obtained from
    // m_bitmap.
    DeletePlayer();
    m_bitmap.reset();
}

void KestoPlayerInstance::HandBitmapToPlayer()
{
    auto setBitmap = Slot<qxp::SetBitmap>(kQXP_SetBitmap);
    if (!m_bitmap || !setBitmap)
        return;
    if (setBitmap(GetPlayer(), &m_bitmap->GetQXBitmap()) != 0)
        throw std::runtime_error("the player refused its bitmap");
}

void KestoPlayerInstance::SetPlayerType(QXPlayerType type)
{
    m_type = type;
    QXP_SetPlayerType(type);
}

void KestoPlayerInstance::SetFetchConfirmation(FetchConfirmation confirm)
{
    s_confirmFetch = std::move(confirm);
}

void KestoPlayerInstance::SetResourceManager(ResourceManager* resources)
{
    s_resources = resources;
}

int KestoPlayerInstance::LoadFromDisk(const std::u16string& path, bool play)
{
    const std::u16string extension = ExtensionOf(path);
    if (extension == u".swf")
        return QXP_LoadMovie(0, revozodod::utility::UTF16to8(path).c_str(), play) ? 1 : 0;
    if (extension != u".http")
        return 0;
    const std::string url = AddressOfFile(path);
    if (url.empty())
        return 0;
    return QXP_LoadMovie(0, url.c_str(), true) ? 1 : 0;
}

std::string KestoPlayerInstance::AddressOfFile(const std::u16string& path)
{
    // The file names a movie on the web: read at most 2 KiB up to the first
    // zero byte; only an http or https address the user agreed to fetch.
    std::ifstream in(revozodod::utility::UTF16to8(path), std::ios::binary);
    if (!in)
        return {};
    // One byte more than the limit is asked for, so a read of 2049 bytes shows that the file is
    // too long, while one of exactly 2048 passes. The zero fill guarantees that the search below
    // finds an end.
    std::string text(kMaxAddressFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (static_cast<std::size_t>(in.gcount()) > kMaxAddressFile)
        return {};
    text.resize(text.find('\0') == std::string::npos ? static_cast<std::size_t>(in.gcount()) : text.find('\0'));
    // Trailing line ends and blanks go before the checks, so a file saved with a final line break
    // still passes; a line break left inside the text refuses the address.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (!IsWebAddress(text) || text.find_first_of("\r\n") != std::string::npos)
        return {};
    // Asked last, so the user sees only addresses that passed the checks above.
    if (!s_confirmFetch || !s_confirmFetch(text))
        return {};
    return text;
}

namespace {

// Whether `path` (canonical) lies below `root` (canonical), not being it.
bool LiesBelow(const std::filesystem::path& path, const std::filesystem::path& root)
{
    // Compares whole path components, not characters: with the root /a/Conf, /a/Conf2/x.swf fails
    // at Conf2 and /a/Conf itself fails at the end, while /a/Conf/x.swf passes with x.swf left
    // over.
    auto m = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++m)
        if (m == path.end() || *m != *r)
            return false;
    return m != path.end();
}

}  // namespace

bool KestoPlayerInstance::IsExtensionPanelMovie(const std::u16string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // canonical resolves links and ".." and fails for a file that does not exist, so the movie is
    // judged by where its path really leads, not by how it is spelled.
    const fs::path movie = fs::canonical(fs::path(revozodod::utility::UTF16to8(path)), ec);
    if (ec || path.empty())
        return false;
    for (auto kind : {SketchUtilities::kAppConfig, SketchUtilities::kUserConfig}) {
        const CString folder =
            SketchUtilities::GetConfigurationPath("$$$/private/IDS_WINDOWSWF_DIRECTORY=WindowSWF", false, kind);
        if (folder.IsEmpty())
            continue;
        // Each call sets ec afresh; a folder that cannot be resolved is passed over and the next
        // kind still gets its turn.
        const fs::path root = fs::canonical(fs::path(folder.ToUtf8()), ec);
        if (!ec && LiesBelow(movie, root))
            return true;
    }
    return false;
}

bool KestoPlayerInstance::IsConfigurationMovie(const std::u16string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path movie = fs::canonical(fs::path(revozodod::utility::UTF16to8(path)), ec);
    if (ec || path.empty())
        return false;
    for (auto kind : {SketchUtilities::kAppConfig, SketchUtilities::kUserConfig, SketchUtilities::kFirstRunConfig,
                      SketchUtilities::kLocalData, SketchUtilities::kLocAppConfig}) {
        const CString folder = SketchUtilities::GetConfigurationPath(false, kind);
        if (folder.IsEmpty())
            continue;
        const fs::path root = fs::canonical(fs::path(folder.ToUtf8()), ec);
        if (ec)
            continue;
        // The same walk by components as in LiesBelow; the test after the loop refuses the folder
        // itself, where m has reached its end.
        auto m = movie.begin();
        bool inside = true;
        for (auto r = root.begin(); r != root.end(); ++r, ++m)
            if (m == movie.end() || *m != *r) {
                inside = false;
                break;
            }
        if (inside && m != movie.end())
            return true;
    }
    return false;
}

int KestoPlayerInstance::LoadFromURI(const std::string& url, bool play)
{
    return QXP_LoadMovie(0, url.c_str(), play) ? 1 : 0;
}

void KestoPlayerInstance::CreateScreenBits(double width, double height)
{
    // The old bitmap is dropped first, so a refused size leaves none. The test below is a negated
    // range, which also refuses NaN, since NaN >= 0 is false.
    m_bitmap.reset();
    // A view too large for a bitmap draws nothing rather than failing its
    // resize.
    if (!(width >= 0 && height >= 0 && width <= PlayerBitmap::kMaxSide && height <= PlayerBitmap::kMaxSide))
        return;
    try {
        m_bitmap = CreateOSPlayerBitmap(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), false);
    } catch (const std::overflow_error&) {
        m_bitmap.reset();
    }
}

void KestoPlayerInstance::SetScaleFactor(double factor)
{
    // Set because the player may call back during the change; Invalidate then ignores its redraw
    // requests. The guard object clears the flag on each way out, also when HandBitmapToPlayer
    // throws.
    m_resizing = true;
    struct ResizingEnds {
        bool& flag;
        ~ResizingEnds() { flag = false; }
    } ends{m_resizing};
    if (auto scaleChange = Slot<qxp::ScaleChange>(kQXP_ScaleChange))
        scaleChange(GetPlayer(), factor);
    m_bitmap.reset();
    CreateScreenBits(m_view.GetViewWidth() * factor, m_view.GetViewHeight() * factor);
    HandBitmapToPlayer();
    // ResizeBitmap passes the current factor, so the bitmap is rebuilt above but nothing is
    // broadcast.
    if (factor != m_scaleFactor) {
        m_scaleFactor = factor;
        BroadcastScaleFactorChange(factor);
        QXP_SetContentsScaleFactor(factor);
    }
    // GetWindowSize multiplies by m_scaleFactor, so this has to follow the assignment above.
    std::int32_t width = 0, height = 0;
    GetWindowSize(width, height);
    if (auto setRect = Slot<qxp::SetRect>(kQXP_SetRect))
        setRect(GetPlayer(), 0, 0, height, width);
}

void KestoPlayerInstance::UpdateIfDrawbotChanged(const nubraui::drawbot::Drawbot& drawbot)
{
    const double factor = drawbot.GetScaleFactor();
    if (factor != m_scaleFactor)
        SetScaleFactor(factor);
}

int KestoPlayerInstance::HandleEvent(QXEvent& event)
{
    const std::int32_t value1 = event.value1, value2 = event.value2;
    const double s = m_scaleFactor;
    switch (event.type) {
    case 0:
    case 1:
    case 2:
    case 21:
    case 22:
    case 23:
        event.value1 = static_cast<std::int32_t>(value1 * s);
        event.value2 = static_cast<std::int32_t>(value2 * s);
        break;
    // Two signed 16-bit coordinates share value2. At scale 2, 0x000A0014 holds 10 high and 20 low;
    // they become 20 and 40, giving 0x00140028. The way back through uint16_t keeps a negative low
    // half from spreading its sign bits into the high half.
    case 3: {
        const auto low = static_cast<std::int16_t>(value2 & 0xFFFF);
        const auto high = static_cast<std::int16_t>((static_cast<std::uint32_t>(value2) >> 16) & 0xFFFF);
        const auto scaledLow = static_cast<std::uint16_t>(static_cast<std::int16_t>(low * s));
        const auto scaledHigh = static_cast<std::uint16_t>(static_cast<std::int16_t>(high * s));
        event.value2 = static_cast<std::int32_t>((std::uint32_t(scaledHigh) << 16) | scaledLow);
        break;
    }
    default: break;
    }
    int result = 0;
    if (auto handle = Slot<qxp::HandleEvent>(kQXP_HandleEvent))
        result = handle(GetPlayer(), &event);
    event.value1 = value1;
    event.value2 = value2;
    return result;
}

void KestoPlayerInstance::Draw(nubraui::drawbot::Drawbot& drawbot, std::int32_t left, std::int32_t top)
{
    if (!m_bitmap || !m_bitmap->Lock())
        return;
    const QXBitmap& bits = m_bitmap->GetQXBitmap();
    drawbot.DrawPixels(static_cast<const std::uint8_t*>(m_bitmap->Lock()), bits.width, bits.height, bits.rowBytes,
                       {0, 0, bits.width, bits.height}, left, top);
    m_bitmap->Unlock();
}

int KestoPlayerInstance::UpdateCursor()
{
    auto update = Slot<qxp::IntQuery>(kQXP_UpdateCursor);
    return update ? update(GetPlayer()) : 0;
}

PlayerViewArea KestoPlayerInstance::ViewAreaOf(double x, double y, double width, double height, double scale)
{
    // A scale of zero or less counts as 1, so the code never divides by zero.
    if (scale <= 0)
        scale = 1;
    const double left = std::floor(x / scale), top = std::floor(y / scale);
    const double right = left + std::ceil(width / scale), bottom = top + std::ceil(height / scale);
    const auto l = static_cast<std::int32_t>(std::floor(left)), t = static_cast<std::int32_t>(std::floor(top));
    return {l, t, static_cast<std::int32_t>(std::ceil(right)) - l, static_cast<std::int32_t>(std::ceil(bottom)) - t};
}

void KestoPlayerInstance::Invalidate(const PlayerViewArea& area)
{
    if (!m_resizing)
        m_view.InvalidateViewArea(area.x, area.y, area.width, area.height);
}

void KestoPlayerInstance::GetWindowSize(std::int32_t& width, std::int32_t& height)
{
    width = static_cast<std::int32_t>(std::ceil(m_view.GetViewWidth() * m_scaleFactor));
    height = static_cast<std::int32_t>(std::ceil(m_view.GetViewHeight() * m_scaleFactor));
}

void KestoPlayerInstance::BltToScreen(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    Invalidate(ViewAreaOf(x, y, width, height, m_scaleFactor));
}

void KestoPlayerInstance::InvalidateRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    // Right and bottom are taken as inside the area, hence the + 1: left 10 and right 19 make a
    // width of 10. Computing in double keeps extreme values from overflowing.
    Invalidate(ViewAreaOf(left, top, double(right) - left + 1, double(bottom) - top + 1, m_scaleFactor));
}

void* KestoPlayerInstance::GetBitmapHandle()
{
    return m_bitmap ? m_bitmap->GetBitmapHandle() : nullptr;
}

void KestoPlayerInstance::Trace(const char* text)
{
    if (!text)
        return;
    const std::string bytes(text);
    // Text that is not valid UTF-8 is dropped whole, so the conversion below gets only valid
    // input.
    if (!revozodod::utility::IsValidUTF8(bytes))
        return;
    kestoprocore::trace::TraceHost::Get().AppendLine(revozodod::utility::UTF8to16(bytes), true);
}

void KestoPlayerInstance::SendError(QXPlayerError, const char* text)
{
    Trace(text);
}

QXError KestoPlayerInstance::QXA_LockBits(void** bits)
{
    if (!bits)
        return kQXFailed;
    *bits = m_bitmap ? m_bitmap->Lock() : nullptr;
    return *bits ? kQXNoError : kQXFailed;
}

void KestoPlayerInstance::QXA_UnlockBits()
{
    if (m_bitmap)
        m_bitmap->Unlock();
}

bool KestoPlayerInstance::QXA_RequestUrl(const char* url, bool* handled, const char*, const char*, void* notifyData,
                                         unsigned long, const char*)
{
    if (!url)
        return false;
    const std::string text(url);
    if (text.size() < 7 || text.rfind("res://", 0) != 0)
        return false;
    const std::string rest = text.substr(6);
    const std::size_t colon = rest.find(':');
    if (colon == std::string::npos || colon + 1 >= rest.size())
        return false;
    const std::string name = rest.substr(0, colon), type = rest.substr(colon + 1);
    if (!revozodod::utility::IsValidUTF8(name) || !revozodod::utility::IsValidUTF8(type))
        return false;
    ResourceManager* resources = s_resources ? s_resources : GetAppResourceManager();
    std::vector<std::uint8_t> bytes;
    if (!resources || !resources->HasBinary(name, type) || !resources->GetBinary(name, type, bytes) || bytes.empty())
        return false;
    auto open = Slot<qxp::OpenStream>(kQXP_OpenStream);
    auto write = Slot<qxp::WriteStream>(kQXP_WriteStream);
    auto close = Slot<qxp::CloseStream>(kQXP_CloseStream);
    if (!open || !write || !close)
        return false;
    // The stream lives on the stack and its url points to the caller's text, so open, write and
    // close all have to run before this method returns.
    QXStream stream;
    stream.notifyData = notifyData;
    stream.url = url;
    open(GetPlayer(), &stream);
    write(GetPlayer(), &stream, bytes.data(), bytes.size());
    close(GetPlayer(), &stream, 0);
    // Written only on success; on a false return the caller's value stands.
    if (handled)
        *handled = true;
    return true;
}

} // namespace kestopro::swfviewer
