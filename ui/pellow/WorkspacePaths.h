// Where workspace layout files live, which screen area new palettes are
// centred in, the images the framework shows for panels, and the one
// error of the panel host that it does not go on after.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "ui/pellow/ContainerState.h"

namespace kestopro {
struct Icon;
}

namespace pellowhost {

// An internal error of the panel host (a widget without host event target,
// a refused handler installation): start-up stops with it.
class PanelHostError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
[[noreturn]] void ThrowPanelHostError(const std::string& message);

enum eConfigType { kConfigCommon = 0, kConfigUser = 1, kConfigInstalledLanguage = 2 };

// The "Workspace" folder of the configuration folder of the type, made when
// missing, ending in "/".
std::u16string GetWorkspacePath(eConfigType type);

// The main screen's visible frame for every screen number (all zero without
// a main screen); there is one screen.
FloatRect GetScreenRect(int screen);
FloatRect GetSpecificScreen(int screen);
int GetNumberOfScreens();

// An image the framework shows: the toolkit's image and its size in points.
struct PellowImage {
    std::shared_ptr<const kestopro::Icon> icon;
    float width = 0;
    float height = 0;
};
// The framework image of a toolkit image of `pixelWidth` by `pixelHeight`
// pixels at the scale ratio numerator / denominator (a zero ratio counts
// as 1).
PellowImage GetPELLOWImage(std::shared_ptr<const kestopro::Icon> image, int pixelWidth, int pixelHeight,
                           int ratioNumerator, int ratioDenominator);
// The same for an icon file: its size is read from its PNG header (0 by 0
// for anything else).
PellowImage GetPELLOWImage(std::shared_ptr<const kestopro::Icon> image, int ratioNumerator, int ratioDenominator);

} // namespace pellowhost
