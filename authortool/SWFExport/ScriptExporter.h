// The base of the generated-code exporters of ActionScript 3 timeline
// classes: one exporter of each kind per timeline collects the placements
// that need code of its kind while the movie is built, and after the build
// turns them into functions of the timeline's class. A factory (one static
// instance per kind) identifies the kind and makes its exporters. The
// concrete exporters (component parameters, accessibility, tab order,
// motion) come with their subsystems.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CMovieContext;
class CPicObj;
class CSketchDoc;
class FrameScriptMap;
class ScriptExporter;
struct MObject;

class ScriptExporterFactory {
 public:
  virtual ~ScriptExporterFactory() = default;
  // A new exporter of the factory's kind writing into the timeline.
  virtual ScriptExporter* AllocScriptExporter(FrameScriptMap* map) = 0;
};

// One placement an exporter writes code for.
struct ScriptExportData {
  static constexpr int kProcessed = 1;

  MObject* m_object = nullptr;
  // The enclosing graphic-symbol instances (outermost first) when it was
  // made; null when there were none.
  std::unique_ptr<std::vector<std::pair<CPicObj*, int>>> m_nesting;
  int m_sceneFrameOffset = 0;
  int m_flags = 0;
};

class ScriptExporter {
 public:
  explicit ScriptExporter(FrameScriptMap* map) : m_frameScriptMap(map) {}
  virtual ~ScriptExporter() = default;
  ScriptExporter(const ScriptExporter&) = delete;
  ScriptExporter& operator=(const ScriptExporter&) = delete;

  // Writes the code of every placement collected; once per export, after
  // the movie's frames are built.
  virtual void ExportAllScripts(CMovieContext* context) = 0;
  // Exporters of a higher priority run first.
  virtual int GetPriority() const { return 0; }

  // The placement's record, made on the first call.
  ScriptExportData* AddObject(MObject* placement);

  FrameScriptMap* m_frameScriptMap;
  std::vector<std::unique_ptr<ScriptExportData>> m_exportData;
  // Set when the exporter also works for the document as a whole.
  CSketchDoc* m_document = nullptr;
  std::map<MObject*, ScriptExportData*> m_exportDataByObject;
};
