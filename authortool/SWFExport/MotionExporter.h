// The motion exporter: makes motion run from script in the published movie
// where placement tags cannot express it (motion tweens with 3D properties
// or a tween instance name, instances with a 3D matrix, script-backed
// objects). Per display object it writes one combined script that builds an
// animator factory of the motion library (ks.motion) over all the object's
// motion records and attaches it to the object, and one script per distinct
// tween instance name; the timeline class's constructor runs them.
//
// Copy Motion as ActionScript 3.0 uses the per-instance script of one tween
// with comments (GetMotionScript).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "SWFExport/MotionData.h"
#include "SWFExport/ScriptExporter.h"

class CGraphicEffect;
class CPicObj;

class MotionExporter : public ScriptExporter {
 public:
  static constexpr int kScriptExportDataFlagExport = 0x10;
  static const char16_t* const motionScriptImportsArray[3];
  static const char16_t* const animFactoryClassArray[3];
  static const char16_t declareMotionBaseFormat[];

  explicit MotionExporter(FrameScriptMap* map) : ScriptExporter(map) {}
  ~MotionExporter() override;

  void ExportAllScripts(CMovieContext* context) override;
  int GetPriority() const override { return 1; }

  // The combined script of the current display object (`motionRecords`).
  void GetMotionScriptForAll(CString& script, const CString& instanceName, int kinds, const CString* wrapperName,
                             const CString* runtimeClassName);

  // Motion records.
  MotionData* GetMotionDataForMotionObject(CPicFrame* span, int startFrame);
  void Get2DStaticTransformDataForNestedGraphics(MATRIX* matrix, StaticTransformData* frameData, bool& colorsCombined,
                                                 CPicObj* object, ScriptExportData* exportData, int frame);
  void Get3DStaticTransformDataForNestedGraphics(Matrix3D* matrix, StaticTransformData* frameData,
                                                 bool& colorsCombined, CPicObj* object, ScriptExportData* exportData,
                                                 int frame);

  // Per-instance scripts.
  void GetMotionScript(CPicFrame* frame, CString& out);
  void GetMotionScriptForInstance(CString& out, const CString& instanceName, MotionData* data, bool forPublish);
  void AddPerspectiveProjection(CString& script);

  // The motion body, the transformation point.
  void GetMotionDataScript(MotionData* data, const CString& motionVar, const CString& vectorVar,
                           const CString& arrayVar, bool withInternalState, bool forPublish, int dimensionIndex,
                           CString& out);
  static void GetTransformPointScript(MotionData* data, const CString& objectVar, const CString& memberPrefix,
                                      CString& out);
  static void AddTransformPointToData(CPicObj* object, MotionData* data);

  // Static placements, filters and colours.
  void GetStaticTransformScript(MotionData* data, const CString& motionVar, const CString& vectorVar,
                                const CString& arrayVar, CString& out);
  static void GetMatrix3DScript(const CString& vectorVar, const CString& arrayVar, CString& out,
                                const Matrix3D& matrix);
  static void AddStaticTransformColorTransformScript(const ColorTransform* colorTransform,
                                                     const ColorTransformExtended* colorEffect,
                                                     PropertyTypeToScriptMap* map, int index);
  static void AddStaticTransformFilterScript(CGraphicEffect* effect, PropertyTypeToScriptMap* map);
  static void GetFilterClassName(int filterId, CString& out);
  static void GetBlendModeName(unsigned char blendCode, CString& out);

  std::map<CString, int> scriptCountByName;
  std::map<CString, bool> scriptedTweenNames;
  std::vector<std::unique_ptr<MotionData>> motionRecords;
  int playerVersion = 0;
};

class MotionExporterFactory : public ScriptExporterFactory {
 public:
  static MotionExporterFactory s_singleton;
  ScriptExporter* AllocScriptExporter(FrameScriptMap* map) override { return new MotionExporter(map); }
};
