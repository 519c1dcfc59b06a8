// The export coordinator of ActionScript 3 code: the one object that sees
// every generated timeline class of an export.
//
// The movie builder adds every FrameScriptMap to it and records scenes,
// frame labels and the library symbols linked to classes. After the movie's
// characters and frames are known, GetExportData asks every map for its
// compile unit and compiles them all in one call of the compile driver; the
// returned bytecode blocks are written as DoABC tags into the frame they
// belong to (ExportABCForCurrentFrame), with the class bindings of the
// frame (SymbolClass) and, once near the start of the movie, the scene and
// frame label tag.
//
// A counted shared instance: the movie context holds one reference per
// export; the last release destroys it with its maps and blocks.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ASCompiler/CompileUnits.h"
#include "mivrel/String.h"

class AuthASC;
class CDocumentPage;
class CFrameDebugData;
class CMovieContext;
class FrameScriptMap;
class Recorder;
class ScriptRecorder;
class MFont;
struct SRECT;

class TimelineManager {
 public:
  // A library object linked to a class: 0 a symbol's page, 1 a sound, 2 a
  // bitmap, 3 a compiled clip's page, 4 a font.
  struct LinkedLibrarySymbol {
    int m_kind = 0;
    const void* m_item = nullptr;  // not owned
    friend bool operator<(const LinkedLibrarySymbol& a, const LinkedLibrarySymbol& b) {
      return a.m_kind != b.m_kind ? a.m_kind < b.m_kind : std::less<const void*>()(a.m_item, b.m_item);
    }
  };
  struct SceneFrameLabelData {
    int m_frame = 0;
    CString m_name;
  };
  struct SymbolClassTagData {
    int m_characterId = 0;
    CString m_className;
  };

  // The instance, made with one reference when there is none; each call
  // adds one reference.
  static TimelineManager* GetInstance();
  // Null does nothing; a manager that is not the instance is destroyed at
  // once; the instance at its last reference.
  static void ReleaseInstance(TimelineManager* manager);

  TimelineManager();
  ~TimelineManager();
  TimelineManager(const TimelineManager&) = delete;
  TimelineManager& operator=(const TimelineManager&) = delete;

  // Takes the map.
  void Add(FrameScriptMap* map);
  // Compiles the export: every map's unit, in one call of the driver.
  void GetExportData(CMovieContext* context);
  // The units of the maps added since the last call.
  void GetAdditionalExportData(CMovieContext* context, std::vector<AuthCompilerPlug*>& units);
  // The last GetExportData ran a compile, and the compile reported errors.
  bool Compiled() const { return m_compiledBlocks != nullptr; }
  bool CompileReportedErrors() const { return m_compileErrors; }

  // The DoABC tags (and the compiler's own tags) of the frame being written.
  void ExportABCForCurrentFrame(CMovieContext* context);
  // Writes a DoABC tag with a size-report entry for each selected block:
  // all of them, or those of the first frame or of the later ones.
  static void ExportABCForFrame(ScriptRecorder* recorder, const BytesInfoList& blocks, bool all, bool firstFrame,
                                const CString& sceneName, int frameInScene);
  // The debug records of every frame script (owned by their line records).
  void CollectFrameDebugData(std::vector<CFrameDebugData*>& out) const;

  // Library objects linked to class names; the first registration of a
  // name or of an object wins.
  void AddDocumentPage(const CString& className, const CDocumentPage* page);
  void AddMediaSound(const CString& className, const void* sound);
  void AddMediaBits(const CString& className, const void* bits);
  void AddSwfPage(const CString& className, const void* swfPage);
  bool AddMFont(const CString& className, const MFont* font);
  bool LookupLinkedLibrarySymbolForClassName(const CString& className, LinkedLibrarySymbol& out) const;
  bool LinkedLibrarySymbolHasPackage(const CString& package) const;

  static void IssueRSLPreloaderSuppressedWarning(AuthASC* compileDriver, const CString& reason);
  // The instances of a symbol whose base class is the author's own class:
  // declared once under that class, the first type of a name winning (a
  // different type is a conflict, warned about at once while the units of
  // linked symbols are made, else after all timelines are settled).
  // `instances` comes back empty.
  void AddBaseClassInitInstances(AuthASC* compileDriver, const CString& baseClass, InstanceNameMap& instances);
  // Writes the two frames of the movie that wraps a movie needing the
  // runtime-shared-library preloader (the header is written already): an
  // invisible stage-sized shape, the loading animation and the wrapped
  // movie as binary data, bound to the compiler's preloader classes. The
  // bytes stay the caller's.
  static void ExportRSLPreloaderWrappingSWF(ScriptRecorder* recorder, AuthASC* compileDriver, const SRECT* stage,
                                            const unsigned char* loader, int loaderLength,
                                            const unsigned char* content, int contentLength);

  // Scenes, frame labels and class bindings.
  void AddScene(int firstFrame, const CString& name);
  // `frameInScene` counts from the main timeline's scene being built.
  void AddFrameLabel(int frameInScene, const CString& name);
  void ExportSceneFrameLabelTag(Recorder* recorder);
  static void WriteSceneFrameLabelData(Recorder* recorder, const std::vector<SceneFrameLabelData>& list);
  // Queues a binding unless the id was bound before in this manager's life.
  void AddSymbolClassMapping(int characterId, const CString& className);
  void ExportSymbolClassTagForCurrentFrame(CMovieContext* context);

  std::vector<std::unique_ptr<FrameScriptMap>> m_timelines;
  std::map<CString, FrameScriptMap*> m_timelineByClass;
  std::unique_ptr<BytesInfoList> m_compiledBlocks;
  int m_exportFrame = 0;
  std::map<CString, LinkedLibrarySymbol> m_linkedSymbolByClass;
  std::map<LinkedLibrarySymbol, CString> m_classByLinkedSymbol;
  bool m_collectingAdditional = false;
  CString m_currentBaseClass;
  InstanceNameMap* m_currentBaseClassInstances = nullptr;
  int m_compileFlags = 0;
  BaseClassInstanceMaps m_baseClassInstances;
  std::vector<SceneFrameLabelData> m_scenes;
  std::vector<SceneFrameLabelData> m_frameLabels;
  std::vector<SymbolClassTagData> m_symbolClasses;
  std::set<int> m_mappedCharacterIds;
  size_t m_nextTimeline = static_cast<size_t>(-1);

 private:
  bool AddLinked(const CString& className, int kind, const void* item);

  bool m_compileErrors = false;
  static TimelineManager* s_instance;
  static int s_refCount;
};

// The encoded unsigned 32-bit integer of SWF files, appended to `bytes`.
void AppendEncodedU32(std::vector<uint8_t>& bytes, uint32_t value);
