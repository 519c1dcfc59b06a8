#include "SWFExport/ScriptExporter.h"

#include "SWFExport/FrameScriptMap.h"

ScriptExportData* ScriptExporter::AddObject(MObject* placement) {
  if (auto it = m_exportDataByObject.find(placement); it != m_exportDataByObject.end() && it->second)
    return it->second;
  auto data = std::make_unique<ScriptExportData>();
  data->m_object = placement;
  if (m_frameScriptMap) {
    data->m_sceneFrameOffset = m_frameScriptMap->m_sceneFirstFrame;
    if (!m_frameScriptMap->m_graphicNesting.empty())
      data->m_nesting = std::make_unique<std::vector<std::pair<CPicObj*, int>>>(m_frameScriptMap->m_graphicNesting);
  }
  ScriptExportData* made = data.get();
  m_exportData.push_back(std::move(data));
  m_exportDataByObject[placement] = made;
  return made;
}
