// Tool arrangement and settings files from bytes: the arrangement read
// into its list, the settings read into typed items (their first byte
// chooses which).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JavaScript/Interp/JSToolLoader.h"
#include "DrawingTools/ToolSettingsXML.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_tool_config)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    if (data[0] & 1) {
        std::vector<std::pair<std::u16string, int>> list;
        (void)ParseToolConfig(bytes, size - 1, list);
    } else {
        auto file = CToolSettingsXML::FromBytes(bytes, size - 1);
        std::unique_ptr<CToolSettings> settings(MakeToolSettings(*file, CString(u"fuzz.xml")));
        if (settings)
            for (int i = 0; i < settings->GetCount(); ++i)
                if (CToolSettingItem* item = settings->GetItem(i))
                    (void)item->GetStringValue();
    }
    return 0;
}
