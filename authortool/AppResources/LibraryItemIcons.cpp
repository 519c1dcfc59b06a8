/*
 * Maps a library item's kind index to an icon name and fetches the small, normal-state image of
 * that name. The fetch goes through the installed provider, or the application's shared one when
 * none is installed.
 */
#include "AppResources/LibraryItemIcons.h"

#include <utility>

#include "AppResources/Icons.h"

namespace kestopro {

namespace {

// The position is the index, so entries can't be reordered or removed alone. With fewer names than
// kIconCount the tail would be null pointers, which the lookup below would dereference.
const char* const libraryItemPngNames[LibraryItemIcons::kIconCount] = {
    "UnknownSymbol", "GraphicSymbol", "Image", "ButtonSymbol", "MovieClipSymbol", "SoundSymbol", "VideoSymbol",
    "Folder", "FolderOpen", "Folder", "FontSymbol", "lib_SmartClip", "Quicktime", "SWFSymbol", "PlyxComponent",
    "SpriteSymbol", "Component", "Button", "Close", "RadioButton", "List", "UIScrollbar", "ScrollText", "ScrollPane",
    "ComboBox", "ComboBoxEditable", "RecordSet", "DataGrid", "ActionScriptComponent", "ServerConnectivity",
    "HierarchicalMenu", "ButtonPlay", "ButtonPause", "ButtonPlayPause", "ButtonStop", "ButtonBack", "ButtonForward",
    "Mute", "VolumeBar", "SeekBar", "BufferingBar", "ColorPicker", "Label", "NumericStepper", "SliderHori",
    "TextArea", "TextInput", "TileList", "UILoader", "Caption", "VUDUvavaror", "FullscreenMode",
};

// Not owned: whoever installs a provider keeps it alive until it is replaced.
IconProvider* s_iconProvider = nullptr;

} // namespace

IconProvider* LibraryItemIcons::SetIconProvider(IconProvider* provider)
{
    return std::exchange(s_iconProvider, provider);
}

const char* LibraryItemIcons::GetPngNameForLibraryBitmapIndex(int index)
{
    // The unsigned cast covers both bounds in one test: -1 becomes a huge value and fails like 52
    // does.
    return static_cast<unsigned>(index) < static_cast<unsigned>(kIconCount) ? libraryItemPngNames[index] : "";
}

std::shared_ptr<const Icon> LibraryItemIcons::GetPngForLibraryBitmapIndex(
    int index, const nubraui::SupplierInterface* supplier, int scale)
{
    const char* name = GetPngNameForLibraryBitmapIndex(index);
    if (!*name)
        return nullptr;
    IconOptions options(kIconSm, kIconNormal);
    // A scale of zero or less counts as 1. If no image exists at scale 2, GetIcon's last search
    // still finds one at scale 1.
    options.SetScaleFactor(static_cast<unsigned>(scale > 0 ? scale : 1));
    IconProvider& provider = s_iconProvider ? *s_iconProvider : IconProvider::Get();
    return provider.GetIcon(name, options, supplier);
}

} // namespace kestopro
