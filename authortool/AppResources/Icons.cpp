/*
 * Turns an icon name and a set of options into a file name, reads that file through the resource
 * manager and keeps the result by file name. GetIcon tries a series of such names through Load
 * until one yields an image. The cache holds failures as well as images, so a repeated request
 * costs only map lookups. It is not tied to a particular resource manager: after a change of
 * manager, old entries stay until ClearCache.
 */
#include "AppResources/Icons.h"

#include "AppResources/ResourceManager.h"


namespace kestopro {

// Read only when an IconOptions is constructed, so a change leaves existing options as they were.
static int s_defaultBrightness = 0;

IconOptions::IconOptions(IconSize size, IconState state)
    : m_size(size), m_state(state), m_brightness(s_defaultBrightness)
{
}

IconOptions& IconOptions::SetSize(IconSize size)
{
    m_size = size;
    return *this;
}

IconOptions& IconOptions::SetState(IconState state)
{
    m_state = state;
    return *this;
}

IconOptions& IconOptions::SetBrightness(int brightness)
{
    m_brightness = brightness ? 1 : 0;
    return *this;
}

IconOptions& IconOptions::SetScaleFactor(unsigned scale)
{
    m_scale = scale ? scale : 1;
    return *this;
}

IconOptions& IconOptions::SetFileType(int fileType)
{
    m_fileType = fileType ? 1 : 0;
    return *this;
}

void IconOptions::SetDefaultBrightness(int brightness)
{
    s_defaultBrightness = brightness ? 1 : 0;
}

std::string IconOptions::FileName(const std::string& name) const
{
    static const char* const kSizes[] = {"_Xs", "_Sm", "_Md", "_Wi", "_Lg", "_Pn", ""};
    static const char* const kStates[] = {"", "_Ro", "_Ds"};
    std::string file = name;
    // The suffix tables are indexed by enum value and must keep the enums' order. A value cast
    // from outside the range falls back to the empty suffix: size 9 is treated as kIconNone, index
    // 6.
    file += kSizes[m_size >= kIconXs && m_size <= kIconNone ? m_size : kIconNone];
    file += kStates[m_state >= kIconNormal && m_state <= kIconDisabled ? m_state : kIconNormal];
    if (m_brightness)
        file += "_Lt";
    if (m_scale > 1)
        file += "@" + std::to_string(m_scale) + "x";
    file += m_fileType ? ".png" : ".jpg";
    return file;
}

IconProvider& IconProvider::Get()
{
    static IconProvider provider;
    return provider;
}

IconProvider::IconProvider(const ResourceManager* resources) : m_resources(resources) {}

const ResourceManager* IconProvider::Resources() const
{
    // Looked up at each load, because the shared provider may be made before the application has
    // installed its manager.
    return m_resources ? m_resources : GetAppResourceManager();
}

std::shared_ptr<const Icon> IconProvider::Load(const std::string& fileName)
{
    if (auto it = m_cache.find(fileName); it != m_cache.end())
        return it->second;
    const ResourceManager* resources = Resources();
    const std::size_t dot = fileName.rfind('.');
    auto icon = std::make_shared<Icon>();
    icon->fileName = fileName;
    // Nothing is cached here: without a manager the file's absence is unknown, and a later call
    // must be able to find it.
    if (!resources)
        return nullptr;
    // An icon is a resource of its file type: <resources>/png/<name>.png.
    // A file that is not there is asked once: drawing the panels asks for
    // the fallbacks of many icons at every redraw.
    if (dot == std::string::npos ||
        !resources->GetBinary(fileName.substr(0, dot), fileName.substr(dot + 1), icon->bytes)) {
        m_cache.emplace(fileName, nullptr);
        return nullptr;
    }
    m_cache.emplace(fileName, icon);
    return icon;
}

std::shared_ptr<const Icon> IconProvider::GetIcon(const std::string& name, const IconOptions& options,
                                                  const nubraui::SupplierInterface*)
{
    IconOptions normal = options;
    normal.SetState(kIconNormal);
    IconOptions dark = options;
    dark.SetBrightness(0);
    IconOptions both = normal;
    both.SetBrightness(0);
    for (const IconOptions& candidate : {options, normal, dark, both}) {
        if (auto icon = Load(candidate.FileName(name)))
            return icon;
    }
    // Any image of the name: every size, state, brightness and type at scale 1.
    for (int size = kIconXs; size <= kIconNone; ++size) {
        for (int state = kIconNormal; state <= kIconDisabled; ++state) {
            for (int brightness = 0; brightness <= 1; ++brightness) {
                for (int fileType = 1; fileType >= 0; --fileType) {
                    // Brightness is set explicitly since the constructor would take the default.
                    // Sizes run upwards from extra small and PNG precedes JPEG, so the result may
                    // be smaller than requested; the icon's fileName tells which file was found.
                    IconOptions any(static_cast<IconSize>(size), static_cast<IconState>(state));
                    any.SetBrightness(brightness).SetFileType(fileType);
                    if (auto icon = Load(any.FileName(name)))
                        return icon;
                }
            }
        }
    }
    return nullptr;
}

IconState GetIconStateFromControlStateFlags(unsigned flags)
{
    // Disabled is tested first and wins when both bits are set: flags 6 gives disabled, flags 2
    // rollover.
    if (flags & 4)
        return kIconDisabled;
    if (flags & 2)
        return kIconRollover;
    return kIconNormal;
}

} // namespace kestopro
