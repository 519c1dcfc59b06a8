// What the application gives the track controls: theme colours, the
// selection manager's focus listener and the icons of its resources.
#include <cstdint>

#include "SketchView/SelectionManager.h"
#include "Timeline/TrackControl.h"
#include "nubraui/drawbot/Drawbot.h"
#include "AppResources/Icons.h"

namespace tarvel {

namespace {

// Handed over below as a function pointer, so GetInstance() runs when the source is called and not
// while the services are being installed.
orrin::messaging::Listener<const TimelineFocusChangedMessage&>* SelectionManagerFocusListener()
{
    return &SelectionManager::GetInstance()->TimelineFocusListener();
}

// The size of a PNG image from its header (0, 0 for anything else).
void PngSize(const std::vector<uint8_t>& bytes, int* width, int* height)
{
    *width = *height = 0;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 24 bytes are enough: 8 of signature, 4 of chunk length, 4 of chunk type, then width at 16
    // and height at 20. The size test comes first because std::equal reads 8 bytes.
    if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
        return;
    // PNG stores its numbers with the high byte first, so 00 00 01 02 reads as 258.
    auto word = [&](size_t at) {
        return static_cast<int>((uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                                (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]});
    };
    *width = word(16);
    *height = word(20);
}

bool DrawResourceIcon(nubraui::drawbot::Drawbot& d, const char* name, bool small, float x, float y, int* width,
                      int* height)
{
    const double scale = d.GetScaleFactor();
    kestopro::IconOptions options(small ? kestopro::kIconXs : kestopro::kIconSm);
    options.SetScaleFactor(scale >= 2 ? 2 : 1);
    std::shared_ptr<const kestopro::Icon> icon = kestopro::IconProvider::Get().GetIcon(name, options);
    // On this path *width and *height are left unset, so a caller may use them only after a true
    // result.
    if (!icon || icon->bytes.empty())
        return false;
    int w = 0, h = 0;
    PngSize(icon->bytes, &w, &h);
    // The divisor follows the file name that came back, not the scale asked for: a 32 pixel wide
    // "@2x" image reports 16.
    const double s = icon->fileName.find("@2x") != std::string::npos ? 2.0 : 1.0;
    *width = static_cast<int>(w / s);
    *height = static_cast<int>(h / s);
    d.DrawEncodedImage(icon->bytes.data(), icon->bytes.size(), s,
                       nubraui::drawbot::RectT<float>{x, y, x + *width, y + *height}, 1.0f);
    return true;
}

} // namespace

void InstallTrackControlServices()
{
    kestopro::InstallKestoThemeColors();
    TarvelTrackControl::SetFocusListenerSource(&SelectionManagerFocusListener);
    SetTimelineIconDrawer(&DrawResourceIcon);
}

} // namespace tarvel
