// Icons: images among the resources (resources of type "png" or "jpg", so
// in the resources folder's "png" and "jpg" folders), found by name and
// options. The file name of an icon is
//
//   <name><size><state><brightness><scale>.<png|jpg>
//
//   size        "_Xs" extra small, "_Sm" small, "_Md" medium, "_Wi" wide,
//               "_Lg" large, "_Pn" panel, "" none
//   state       "" normal, "_Ro" rollover, "_Ds" disabled
//   brightness  "" dark (0), "_Lt" light (1)
//   scale       "" for 1, "@2x" for 2 and so on
//
// for example "playhead_Sm_Ro_Lt@2x.png".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nubraui {
class SupplierInterface;
}

namespace kestopro {

class ResourceManager;

enum IconSize { kIconXs = 0, kIconSm = 1, kIconMd = 2, kIconWide = 3, kIconLg = 4, kIconPanel = 5, kIconNone = 6 };
enum IconState { kIconNormal = 0, kIconRollover = 1, kIconDisabled = 2 };

class IconOptions {
public:
    // Brightness starts as the default brightness (see SetDefaultBrightness).
    explicit IconOptions(IconSize size = kIconMd, IconState state = kIconNormal);

    IconOptions& SetSize(IconSize size);
    IconOptions& SetState(IconState state);
    IconOptions& SetBrightness(int brightness); // 0 dark, 1 light
    IconOptions& SetScaleFactor(unsigned scale); // 0 counts as 1
    IconOptions& SetFileType(int fileType);     // 1 PNG, 0 JPEG

    IconSize GetSize() const { return m_size; }
    IconState GetState() const { return m_state; }
    int GetBrightness() const { return m_brightness; }
    unsigned GetScaleFactor() const { return m_scale; }
    int GetFileType() const { return m_fileType; }

    // The brightness of new options: 1 while the toolkit's icon type is 1.
    static void SetDefaultBrightness(int brightness);

    // The file name these options give for an icon name.
    std::string FileName(const std::string& name) const;

private:
    IconSize m_size;
    IconState m_state;
    int m_brightness;
    unsigned m_scale = 1;
    int m_fileType = 1;
};

// An icon's file as read.
struct Icon {
    std::string fileName;
    std::vector<std::uint8_t> bytes;
};

class IconProvider {
public:
    // Icons of the application's resource manager.
    static IconProvider& Get();
    // Icons of the given resources folder (tests).
    explicit IconProvider(const ResourceManager* resources = nullptr);

    // The icon, or null when there is none. Falls back, in this order, to
    // the normal state, to the dark brightness, to both, and then to any
    // image of the name. Icons are read once and kept, and so is the
    // absence of a file (the resources do not change while the application
    // runs; ClearCache forgets both).
    std::shared_ptr<const Icon> GetIcon(const std::string& name, const IconOptions& options,
                                        const nubraui::SupplierInterface* supplier = nullptr);
    void ClearCache() { m_cache.clear(); }

private:
    std::shared_ptr<const Icon> Load(const std::string& fileName);
    const ResourceManager* Resources() const;

    const ResourceManager* m_resources;
    // Read icons, and null for files the resources do not have.
    std::map<std::string, std::shared_ptr<const Icon>> m_cache;
};

// A control's state flags to an icon state: bit 4 disabled, else bit 2
// rollover, else normal.
IconState GetIconStateFromControlStateFlags(unsigned flags);

} // namespace kestopro
