/*
 * Hands the Bitmap Properties dialog two hooks: one makes its preview control, the other feeds
 * that control a movie held in memory.
 */
#include "Library/panel/BitmapPreviewInstall.h"

#include <limits>

#include "Library/panel/standin/BitmapPropertiesDialog.h"
#include "ui/swfviewer/PlayerPreview.h"

namespace tarvel {

void InstallBitmapPropertiesPreview()
{
    dialogs::BitmapPreviewHooks hooks;
    hooks.factory = PlayerPreviewAdapterFactory;
    hooks.load = [](nubraui::controls::UI_View& node, std::vector<std::uint8_t>& movie) {
        auto* preview = dynamic_cast<PlayerPreview*>(&node);
        // A movie longer than INT_MAX is refused here, before the cast to int could change its
        // length.
        return preview && movie.size() <= static_cast<size_t>(std::numeric_limits<int>::max()) &&
               preview->LoadFileFromMemory(movie.data(), static_cast<int>(movie.size()));
    };
    dialogs::SetBitmapPreviewHooks(std::move(hooks));
}

} // namespace tarvel
