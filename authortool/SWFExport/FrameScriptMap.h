// One generated ActionScript 3 class in the making: the class of a timeline
// (the main timeline, a movie clip or button symbol) or of a library item
// linked to a class (a compiled clip, sound, bitmap or font).
//
// While the movie builder walks the document it feeds the map with the
// scripts of keyframes, generated scripts, constructor text, class-body
// declarations and the names of instances on the stage. When all frames are
// known, GetExportData turns the material into the class's compile unit:
// one function per frame that has scripts ("frame" and the frame number),
// the generated functions and the constructor, which registers the frame
// functions with addFrameScript; each line range of a body keeps where it
// came from, for compiler messages and the debugger. The compiler writes
// the class itself from the unit.
//
// A map lives for one export; the export coordinator (TimelineManager.h)
// owns it once added.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ASCompiler/CompileUnits.h"
#include "ASCompiler/PlayerClasses.h"
#include "mivrel/String.h"

class AuthASC;
class CDocumentPage;
class CKestoObject;
class CMovieContext;
class CPicFrame;
class CPicObj;
class ScriptExporter;
class ScriptExporterFactory;
struct MObject;

// One script text of one frame.
struct LayerScript {
  explicit LayerScript(bool isSymbol) : m_isSymbol(isSymbol) {}

  CString m_layerName;
  CString m_script;
  CString m_pageName;
  bool m_isSymbol = false;
  // Generated text: placed after the layer scripts of its frame, no debug
  // record.
  bool m_generated = false;
  CDocumentPage* m_page = nullptr;   // not owned
  CKestoObject* m_frame = nullptr;   // the keyframe (or other stage object), not owned
};

// The scripts of one frame index (for the main timeline counted across all
// scenes).
struct LayerScriptArray {
  std::vector<std::unique_ptr<LayerScript>> m_scripts;
  int m_frameIndex = 0;
};

class FrameScriptMap {
 public:
  // A frame range an instance name is used in (duplicate detection).
  struct FrameRange {
    int m_firstFrame = 0;
    int m_lastFrame = 0;
    MObject* m_object = nullptr;
  };

  FrameScriptMap();
  ~FrameScriptMap();
  FrameScriptMap(const FrameScriptMap&) = delete;
  FrameScriptMap& operator=(const FrameScriptMap&) = delete;

  // The class and how it is made; registers the map under the class name
  // with the export coordinator. A base class in our spelling of the
  // player's names is kept as the runtime's.
  void SetNames(const CString& className, const CString& baseClassName, CDocumentPage* page,
                const CString& timelineLabel, AuthASC* compileDriver, bool compiledClip, bool linkedToClass,
                bool exportInFirstFrame, bool onStageBeforeExportFrame, int symbolType, int width, int height);
  bool NamesSet() const { return m_namesSet; }
  // Whether the timeline is bound to its class in the movie: the class this
  // compile made, or a library's class the timeline is linked to (a
  // compiled clip's own timeline is bound with the package's tags).
  bool BindsClass() const {
    return m_hasCompiledClass || (m_linkedToClass && m_classInLibrary && !m_compiledClipSymbol);
  }

  // The keyframe's script, at a frame index of the scene being built;
  // ignored for a null frame, a frame without actions, a frame of a graphic
  // symbol drawn into this timeline and a keyframe already recorded.
  void AddFrameScript(int frameIndex, CPicFrame* frame);
  // A script at an absolute frame index; a generated one goes after the
  // layer scripts of its frame.
  void AddScript(int frameIndex, const CString& layerName, const CString& script, const CString& pageName,
                 bool isSymbol, bool generated, CKestoObject* object, CDocumentPage* page);
  void AddConstructorScript(const CString& text, bool prepend);
  // A generated function of the class, one-based frame number for its
  // location; the parameter only with both texts.
  void AddAutoGenFunction(const CString& name, const CString& body, int frameNumber, const CString& layerName,
                          const CString& pageName, bool isSymbol, const CString* paramName = nullptr,
                          const CString* paramType = nullptr);
  // An instance the class declares: `required` for a name generated code
  // uses. An empty name is ignored.
  void AddInstanceName(const CString& name, MObject* object, bool required, const char16_t* typeName);
  // The timeline's exporter of the factory's kind, made on first request;
  // null for a null factory or one that makes none.
  ScriptExporter* GetScriptExporterForFactory(ScriptExporterFactory* factory);

  // The class's compile unit (owned by the compile driver), or null. Sets
  // `nothingToCompile` when the timeline has nothing of its own.
  AuthCompilerPlug* GetExportData(CMovieContext* context, bool& nothingToCompile, bool isMainTimeline);

  // Warns when one instance name is used for objects of different types,
  // and gives an object a temporary name when its name is taken in
  // overlapping frames (true when renamed).
  void CheckForConflictingInstanceNameTypes(InstanceNameScript& record, AuthASC* compileDriver, bool isSymbol);
  bool HandleDuplicateInstanceName(CMovieContext* context, CString& name, int firstFrame, int lastFrame,
                                   MObject* object);

  std::unique_ptr<TimelineInfo> m_timelineInfo;
  std::map<ScriptExporterFactory*, ScriptExporter*> m_exporterByFactory;
  std::vector<std::unique_ptr<ScriptExporter>> m_exporters;
  std::vector<std::unique_ptr<LayerScriptArray>> m_frameScriptArrays;
  std::map<CKestoObject*, LayerScript*> m_scriptByFrame;
  std::map<int, size_t> m_arrayIndexByFrame;
  InstanceNameMap m_instanceNames;
  InstanceNameMap m_requiredInstanceNames;
  CString m_constructorScript;
  CString m_initScript;
  CString m_className;
  CString m_baseClassName;
  CString m_timelineLabel;
  CDocumentPage* m_page = nullptr;
  int m_characterId = -1;
  int m_width = 0;
  int m_height = 0;
  int m_symbolType = kSymbolTypeNone;
  bool m_classProvided = false;
  bool m_linkedToClass = false;
  bool m_exportInFirstFrame = false;
  bool m_compiledClipSymbol = false;
  bool m_onStageBeforeExportFrame = false;
  bool m_isMainTimeline = false;
  bool m_hasCompiledClass = false;
  // The class is a library's (a compiled clip's package): its code reaches
  // the movie with the package's tags, not from this compile.
  bool m_classInLibrary = false;
  bool m_compiled = false;
  std::map<CString, std::vector<FrameRange>> m_instanceRanges;
  int m_totalFrames = 0;
  int m_sceneFirstFrame = 0;
  std::vector<std::pair<CPicObj*, int>> m_graphicNesting;

 private:
  // The array of a frame index, made on first use.
  LayerScriptArray& ArrayFor(int frameIndex);
  // Settles the instance declarations of the unit.
  void SettleInstanceNames(CMovieContext* context, AuthASC* compileDriver, bool isMainTimeline);

  bool m_namesSet = false;
};

// The location text of a script: "Symbol 'page', Layer 'layer', Frame n"
// for a symbol's timeline, else "page, Layer 'layer', Frame n".
CString FrameScriptLocation(bool isSymbol, const CString& pageName, const CString& layerName, int frameNumber);
