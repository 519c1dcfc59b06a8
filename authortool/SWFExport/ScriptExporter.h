// The base of the generated-code exporters of ActionScript 3 timeline
// classes: one exporter of each kind per timeline collects the placements
// that need code of its kind while the movie is built, and after the build
// turns them into functions of the timeline's class. A factory (one static
// instance per kind) identifies the kind and makes its exporters. The
// concrete exporters are the component parameter, accessibility and tab
// order exporters (ScriptExporters.h) and the motion exporter
// (MotionExporter.h).
//
// Where a script runs: once from the constructor (a placement over the
// whole timeline, or the states of a button), from the frame script of one
// frame, from every frame of a range behind a guard (player 9), or from a
// frame-constructed handler (player 10 and later). The guards keep a value
// set by script from being set again on every frame: the weak dictionary
// "__set<tag>Dict" maps the display object to the frame its code last ran.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "mivrel/String.h"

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
  // The statements for a placement, naming the instance by `instanceName`;
  // empty when it needs none.
  using ScriptFunction = CString (*)(CMovieContext* context, MObject* placement, CString& instanceName);

  explicit ScriptExporter(FrameScriptMap* map) : m_frameScriptMap(map) {}
  virtual ~ScriptExporter() = default;
  ScriptExporter(const ScriptExporter&) = delete;
  ScriptExporter& operator=(const ScriptExporter&) = delete;

  // Writes the code of every placement collected; once per export, after
  // the movie's frames are built.
  virtual void ExportAllScripts(CMovieContext* context) = 0;
  // Exporters of a higher priority run first.
  virtual int GetPriority() const { return 0; }
  // Writes `script` so that it applies to the owner's display object while
  // the playhead is in the frames of the run from `first` to `last` (both
  // of the owner's chain).
  virtual void ApplyScriptToObjectForFrames(CMovieContext* context, const CString& script, ScriptExportData* data,
                                            MObject* owner, MObject* first, MObject* last, const char16_t* tag);

  // The placement's record, made on the first call.
  ScriptExportData* AddObject(MObject* placement);
  // The record of a placement, or null.
  ScriptExportData* FindData(MObject* placement) const;

  // The scene of the object (of the outermost enclosing graphic when the
  // record has a nesting copy) as the text of a string literal; empty off
  // the main timeline.
  void GetSceneName(CString& out, CPicObj* object, ScriptExportData* data) const;
  // The number of placements below it in its frame (its child index in a
  // button state of several objects); 0 for null.
  static int GetDisplayObjectZIndex(MObject* placement);

  // The two generic loops: each chain gets the script of its first
  // placement over the whole chain; or one run per stretch of keyframes
  // whose `compare` texts are equal (null `compare`: the script function).
  void ExportAllScriptsNoCompare(CMovieContext* context, ScriptFunction script, const char16_t* tag);
  void ExportAllScriptsCompare(CMovieContext* context, ScriptFunction script, const char16_t* tag,
                               ScriptFunction compare);
  // The frame-constructed handler that calls the range functions of
  // player 10 and later, when there are any.
  void ExportFrameConstructedEventListenerIfNecessary(const char16_t* tag);

  FrameScriptMap* m_frameScriptMap;
  std::vector<std::unique_ptr<ScriptExportData>> m_exportData;
  // Set when the exporter also works for the document as a whole.
  CSketchDoc* m_document = nullptr;
  std::map<MObject*, ScriptExportData*> m_exportDataByObject;
  std::set<CString> m_functionNames;
  int m_nameCounter = 1;
  bool m_dictionaryDeclared = false;
  CString m_frameConstructedCalls;

 protected:
  // The first placement of the chain; marks the records passed (the start
  // included) and makes the owner's record current when it has one.
  MObject* FindOwner(MObject* start, ScriptExportData*& current);
  void MarkProcessed(MObject* placement, ScriptExportData** current = nullptr);
  // The target player version of the export (10 and later: the
  // frame-constructed handler form).
  static int TargetPlayerVersion(CMovieContext* context);
};

// A text as the inside of an ActionScript string literal: backslash,
// double quote, CR, LF, U+2028 and U+2029 escaped.
CString EscapeScriptString(const CString& text);
// A real number as generated ActionScript writes it: at least one integer
// digit, at most six fraction digits.
CString ScriptReal(double value);
// An integer in plain decimal.
CString ScriptInt(int value);
// Replaces "@0" to "@9" of the template by the arguments (plain text
// substitution; placeholders without an argument become empty).
CString FillTemplate(const char16_t* format, std::initializer_list<CString> args);

// The text with the player's packages in our spelling ("kesto.geom.Point")
// under the runtime's package root, as the compiler knows them.
CString PlayerNamesInText(const CString& text);

// Makes the document objects' hooks name the exporter factories of this
// library (done at start-up too; safe to repeat).
void InstallScriptExporterFactories();
