// The small icons of the library's item kinds, by the index a library item
// reports for its kind (CLibraryItem::GetBitmapIndexForLibrary, 0 to 51):
// the Library panel's tree, the component list and the script navigator
// show them.
#pragma once

#include <memory>

namespace nubraui {
class SupplierInterface;
}

namespace kestopro {

struct Icon;
class IconProvider;

class LibraryItemIcons {
public:
    static constexpr int kIconCount = 52;
    // The name of an index (empty outside 0 to 51).
    static const char* GetPngNameForLibraryBitmapIndex(int index);
    // The small kind icon of an index at a scale (1 or 2), or null.
    static std::shared_ptr<const Icon> GetPngForLibraryBitmapIndex(
        int index, const nubraui::SupplierInterface* supplier, int scale);
    // The provider the icons come from (null: the application's); answers
    // the one it replaces.
    static IconProvider* SetIconProvider(IconProvider* provider);
};

} // namespace kestopro
