/*
 * Supplies the panel host with its surroundings: the workspace folder for each configuration type,
 * the area of the one screen it knows, and toolkit icons paired with a size in points. The icon
 * overload without a pixel size reads it from the PNG header and hands over to the other, which
 * applies the scale ratio.
 */
#include "ui/pellow/WorkspacePaths.h"

#include "Utility/ConfigurationFolders.h"
#include "pellow/Pellow.h"
#include "AppResources/Icons.h"

#include <filesystem>

namespace pellowhost {

void ThrowPanelHostError(const std::string& message)
{
    throw PanelHostError("panel host: " + message);
}

std::u16string GetWorkspacePath(eConfigType type)
{
    SketchUtilities::ConfigPathType kind = SketchUtilities::kAppConfig;
    if (type == kConfigUser)
        kind = SketchUtilities::kUserConfig;
    else if (type == kConfigInstalledLanguage)
        kind = SketchUtilities::kLocAppConfig;
    std::u16string path = SketchUtilities::GetConfigurationPath(true, kind).Str();
    // Returned before the folder name is added; otherwise a relative "Workspace/" would be created
    // in the current directory.
    if (path.empty())
        return path;
    path += u"Workspace/";
    std::error_code error;
    // The error code overload reports a failure without throwing, and the path is returned even if
    // the folder could not be made.
    std::filesystem::create_directories(std::filesystem::path(path), error);
    return path;
}

FloatRect GetScreenRect(int)
{
    PELLOWRect frame;
    PELLOWGetMainScreenVisibleFrame(&frame);
    return {frame.x, frame.y, frame.width, frame.height};
}

FloatRect GetSpecificScreen(int)
{
    return GetScreenRect(1);
}

int GetNumberOfScreens()
{
    return 1;
}

PellowImage GetPELLOWImage(std::shared_ptr<const kestopro::Icon> image, int pixelWidth, int pixelHeight,
                           int ratioNumerator, int ratioDenominator)
{
    const float ratio =
        ratioNumerator > 0 && ratioDenominator > 0 ? static_cast<float>(ratioNumerator) / ratioDenominator : 1.0f;
    // 200 pixels at a ratio of 2 to 1 give 100 points.
    return {std::move(image), pixelWidth / ratio, pixelHeight / ratio};
}

PellowImage GetPELLOWImage(std::shared_ptr<const kestopro::Icon> image, int ratioNumerator, int ratioDenominator)
{
    int width = 0, height = 0;
    // A PNG holds its width at byte 16 and its height at byte 20, four bytes each with the highest
    // first, so 24 bytes are needed. The bytes 0, 0, 1, 0 read as 256.
    if (image && image->bytes.size() >= 24 && image->bytes[1] == 'P' && image->bytes[2] == 'N' &&
        image->bytes[3] == 'G') {
        auto word = [&](std::size_t at) {
            return static_cast<int>((image->bytes[at] << 24) | (image->bytes[at + 1] << 16) |
                                    (image->bytes[at + 2] << 8) | image->bytes[at + 3]);
        };
        width = word(16);
        height = word(20);
    }
    return GetPELLOWImage(std::move(image), width, height, ratioNumerator, ratioDenominator);
}

} // namespace pellowhost
