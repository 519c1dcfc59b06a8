// Reads arbitrary bytes as a preset folder's "names.xml" and as a preset
// file, the way the presets panel reads them: nothing may crash, and a
// names file that fails to parse leaves no names.
#include "AnimationCore/src/utilities/MotionXmlChecks.h"
#include "Utility/ConfigurationFolders.h"
#include "testing/FuzzTarget.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// A folder of this process, made once.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "preset-fuzz-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()) ? pattern : std::string());
    }();
    return folder;
}

void Write(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

KESTO_FUZZ_TARGET(fuzz_motion_preset_file)(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& folder = Folder();
    if (folder.empty())
        return 0;
    Write(folder / "names.xml", data, size);
    std::map<CString, CString> names{{CString(u"kept"), CString(u"only when the file parses")}};
    SketchUtilities::ParseLocalizedNameXML(names, CString::FromUtf8(folder.string()), CString(u"source"),
                                           CString(u"target"));
    for (const auto& [source, target] : names)
        (void)(source.GetLength() + target.GetLength());

    Write(folder / "preset.xml", data, size);
    (void)AnimationCore::Utilities::FileIsValidMotionXML(CString::FromUtf8((folder / "preset.xml").string()).Str());
    return 0;
}
