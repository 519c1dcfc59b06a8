// A tool settings file from bytes: read into its properties, described as
// the settings dialog.
#include <cstddef>
#include <cstdint>

#include "DrawingTools/ToolSettings.h"
#include "DrawingTools/ToolSettingsXML.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_tool_settings)(const uint8_t* data, size_t size)
{
    auto file = CToolSettingsXML::FromBytes(reinterpret_cast<const char*>(data), size);
    for (const CToolSettingsXMLItem* item : file->GetChildrenNodes())
        for (const auto& [name, value] : item->GetAttributes())
            (void)SplitToolSettingList(value);
    (void)ConvertToolSettingsToXML2UI(*file);
    return 0;
}
