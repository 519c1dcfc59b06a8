// Stand-in for the ActionScript 3 code generation of an export as the movie
// build uses it: the script map of each timeline (FrameScriptMap), the
// shared manager of generated timeline classes (TimelineManager) and the
// script exporters. They record every call and write no tags: no frame code
// or symbol-class tag is generated here. The code generation subsystem
// replaces this header's content; callers keep including it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "mivrel/String.h"

class AuthASC;
class CDocumentPage;
class CMovieContext;
class CPicFrame;
class CPicSymbol;
class Recorder;
class ScriptRecorder;
struct MObject;
struct SRECT;

// Identifies a kind of script exporter.
class ScriptExporterFactory {};

class ScriptExporter {
 public:
  void AddObject(MObject* object) { objects.push_back(object); }
  std::vector<MObject*> objects;
};

// The generated script of a layer's frame, and where it lies in its class.
struct LayerScript {
  CPicFrame* frame = nullptr;
};
struct LineToNameInfo {
  int lineOffset = 0;
  CString viewName;
};

class FrameScriptMap {
 public:
  void SetNames(const CString& className, const CString& baseClassName, CDocumentPage* page,
                const CString& displayName, AuthASC* compiler, int unused, bool explicitClass,
                bool exportedInFirstFrame, bool beforeClassFrame, int symbolType, int width, int height);
  // Records the keyframe with its script as the movie is built.
  void AddFrameScript(int frame, CPicFrame* keyframe);
  void AddInstanceName(const CString& name, MObject* placement, bool unused, const char16_t* type)
  {
    instanceNames.emplace_back(name, placement);
  }
  // Nothing exports scripts here.
  ScriptExporter* GetScriptExporterForFactory(ScriptExporterFactory* factory) { return nullptr; }

  // Whether SetNames has run, and what it was given.
  bool namesSet = false;
  CString className;
  CString baseClassName;
  CString displayName;
  CDocumentPage* page = nullptr;
  bool explicitClass = false;
  bool exportedInFirstFrame = false;
  bool beforeClassFrame = false;
  int symbolType = 0;
  // The map of the main timeline.
  bool mainTimeline = false;
  // Main timeline: where the scene being collected starts, and the frames
  // of the scenes collected so far.
  int sceneStartFrame = 0;
  int runningFrameTotal = 0;
  // A symbol-class binding asked for, and the id it got (negative until then).
  bool wantsSymbolClass = false;
  int symbolId = -1;
  // The (symbol, frame) pairs of the graphic symbols being drawn.
  std::vector<std::pair<CPicSymbol*, int>> graphicSymbols;

  // Calls recorded.
  std::vector<std::pair<int, CPicFrame*>> frameScripts;
  // The script texts of the keyframes with one, by frame.
  std::vector<std::pair<int, CString>> frameScriptTexts;
  std::vector<std::pair<CString, MObject*>> instanceNames;
};

class TimelineManager {
 public:
  // The shared manager, made on first use and counted; the last release
  // deletes it with the script maps it holds.
  static TimelineManager* GetInstance();
  static void ReleaseInstance(TimelineManager* manager);

  void AddScene(int startFrame, const CString& name) { scenes.emplace_back(startFrame, name); }
  void AddFrameLabel(int frame, const CString& label) { frameLabels.emplace_back(frame, label); }
  // Takes the map.
  void Add(FrameScriptMap* map) { maps.emplace_back(map); }
  // One entry per id.
  void AddSymbolClassMapping(int id, const CString& className);
  void ExportABCForCurrentFrame(CMovieContext* context) { ++codeExports; }
  void ExportSymbolClassTagForCurrentFrame(CMovieContext* context) { ++symbolClassExports; }
  void ExportSceneFrameLabelTag(Recorder* recorder) { ++sceneLabelExports; }
  void GetExportData(CMovieContext* context, int& value) { value = 0; }

  // Appends to the Output panel that no libraries were linked as runtime
  // shared libraries, naming the setting that prevented it.
  static void IssueRSLPreloaderSuppressedWarning(AuthASC* compiler, const CString& reason);
  // Writes the two frames of the movie that wraps a movie needing the
  // runtime-shared-library preloader (the header is written already): an
  // invisible stage-sized shape, the loading animation and the wrapped
  // movie as binary data, bound to the compiler's preloader classes. The
  // bytes stay the caller's. There is no preloader code: nothing compiles
  // here.
  static void ExportRSLPreloaderWrappingSWF(ScriptRecorder* recorder, AuthASC* compiler, const SRECT* stage,
                                            const unsigned char* loader, int loaderLength,
                                            const unsigned char* content, int contentLength);

  std::vector<std::pair<int, CString>> scenes;
  std::vector<std::pair<int, CString>> frameLabels;
  std::vector<std::unique_ptr<FrameScriptMap>> maps;
  std::vector<std::pair<int, CString>> symbolClasses;
  int codeExports = 0;
  int symbolClassExports = 0;
  int sceneLabelExports = 0;

 private:
  int references = 0;
};
