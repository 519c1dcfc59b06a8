// Script-defined tools from the user's "Tools" configuration folder: every
// ".jsks" file there becomes a tool of slot 9 of the tools panel (up to
// ten tools in the slot), configured by its script's "configureTool"; then
// the user's arrangement of the tools panel is applied. Also the reader of
// the settings files that tool scripts name.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "DrawingTools/ToolSettings.h"
#include "mivrel/String.h"
#include "Utility/XmlParsing.h"

class CToolManager;
class CToolSettingsXML;

// The tools folder of the user configuration, ending in "/" (made when
// missing).
CString GetToolsDir();

// The full path of `name` inside the tools folder; empty for a name that
// leaves it ("..", an absolute path, a link pointing out) or names no
// regular file. At most `maxBytes` bytes (0: no limit).
CString ResolveToolsFile(const CString& name, size_t maxBytes = 0);

// Loads the tool scripts into the manager (null: the application's one),
// then applies "toolConfig.xml" of the tools folder, or the application's
// "toolDefaultConfig.xml" with `useDefaultArrangement`. Each loaded tool's
// path is written to the Output panel.
void LoadPluginTools(CToolManager* manager, bool useDefaultArrangement);
// The loader for the tool manager's layout (installed at start).
void InstallPluginToolLoader();

// The settings of a file of the tools folder; null when it declares no
// property or is outside the folder. The caller owns the result.
CToolSettings* LoadToolSettings(const CString& fileName);
// The settings of a file already read (the path is kept as given).
CToolSettings* MakeToolSettings(const CToolSettingsXML& file, const CString& path);
CToolSettingItem* MakeToolSetting(ToolSettingType type, const CString& name, const CString& variable,
                                  const CString& defaultValue, int index, std::vector<CString> list,
                                  const CString& min, const CString& max, const CString& maxLength);

// The reader of an arrangement file: (tool name, index in its slot's
// group), a separator as ("", -1).
class ToolConfigParseHandler : public GenericXMLParseHandler
{
public:
    explicit ToolConfigParseHandler(std::vector<std::pair<std::u16string, int>>& list) : m_list(list)
    {
        m_list.clear();
    }
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    void EndElement(const std::u16string& name) override;

private:
    std::vector<std::pair<std::u16string, int>>& m_list;
    int m_depth = 0;
    int m_index = 0;
};

// Reads arrangement text; false when it is not well-formed (or refused).
bool ParseToolConfig(const char* bytes, size_t size, std::vector<std::pair<std::u16string, int>>& list);
