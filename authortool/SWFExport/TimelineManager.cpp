// The export coordinator: its instance, the compile of an export, the DoABC
// tags of each frame, the linked library symbols, scenes, frame labels and
// class bindings.
#include "SWFExport/TimelineManager.h"

#include "ASCompiler/AuthASC.h"
#include "SWFExport/FrameDebugData.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SizeReport.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

// Coordinates the script side of a movie export through one reference-counted manager. Timelines,
// linked symbols, scenes and labels are registered first; GetExportData then gathers the
// timelines' code and has the compiler driver fill m_compiledBlocks. While frames are written, the
// per-frame exporters turn those blocks and the queued class mappings into tags, using the
// context's count of written frames to decide what is due. Timelines that turn up during the
// compile are taken by GetAdditionalExportData, which continues from the shared index
// m_nextTimeline.
TimelineManager* TimelineManager::s_instance = nullptr;
int TimelineManager::s_refCount = 0;

TimelineManager* TimelineManager::GetInstance() {
  if (!s_instance) {
    s_instance = new TimelineManager;
    s_refCount = 0;
  }
  ++s_refCount;
  return s_instance;
}

// Balances one GetInstance call; the last release destroys the shared manager. A manager that
// isn't the shared instance has no count and is deleted at once.
void TimelineManager::ReleaseInstance(TimelineManager* manager) {
  if (!manager)
    return;
  if (manager != s_instance) {
    delete manager;
    return;
  }
  if (--s_refCount > 0)
    return;
  // Cleared before the delete, so code reached from the destructor can't pick up the dying object
  // through s_instance.
  s_instance = nullptr;
  delete manager;
}

TimelineManager::TimelineManager() = default;

TimelineManager::~TimelineManager() = default;

// Takes ownership of the map. Order matters: the label and symbol class code treats the first map
// added as the main timeline.
void TimelineManager::Add(FrameScriptMap* map) {
  if (map)
    m_timelines.emplace_back(map);
}

// ---- Compile ---------------------------------------------------------------

void TimelineManager::GetExportData(CMovieContext* context) {
  if (!context || !context->compiler)
    return;
  AuthASC* driver = context->compiler;
  m_compileErrors = false;
  m_exportFrame = context->as3ClassExportFrame;
  m_compileFlags = context->as3CompilerFlags;
  if (context->debugRecorder)
    m_compileFlags |= kASCFlagDebug;
  if (context->useAS3Namespace)
    m_compileFlags |= kASCFlagUseAS3Namespace;
  if (context->omitTraceActions)
    m_compileFlags |= kASCFlagOmitTrace;
  if (m_exportFrame != 0)
    m_compileFlags |= kASCFlagLateExportFrame;

  bool everyMapEmpty = true;
  // The index is a member so that it stays at the end of the list after the loop. Maps added
  // later, while the compiler runs, sit from that position on, where GetAdditionalExportData
  // starts.
  for (m_nextTimeline = 0; m_nextTimeline < m_timelines.size(); ++m_nextTimeline) {
    FrameScriptMap* map = m_timelines[m_nextTimeline].get();
    bool nothing = false;
    map->GetExportData(context, nothing, map->m_isMainTimeline);
    if (!nothing)
      everyMapEmpty = false;
  }
  // A compiled clip linked to a class takes its tags from the compiler's
  // copy of its package, which only a compile of the movie holds: the
  // compile runs for such a movie even when no timeline has code of its own.
  bool linkedCompiledClip = false;
  // Kind 3 is what AddSwfPage registers.
  for (const auto& [className, symbol] : m_linkedSymbolByClass)
    linkedCompiledClip = linkedCompiledClip || symbol.m_kind == 3;
  if (everyMapEmpty && !linkedCompiledClip)
    return;

  // The driver keeps a pointer into this manager, not a copy, so the map must stay alive as long
  // as the driver uses it. Conflicts found up to here are reported now; those found later are
  // reported by AddBaseClassInitInstances itself.
  if (!m_baseClassInstances.empty()) {
    driver->baseClassInstanceMaps = &m_baseClassInstances;
    for (const auto& [baseClass, records] : m_baseClassInstances)
      if (records)
        for (const auto& [name, record] : *records)
          if (record && record->m_baseClassConflict)
            AuthASC::IssueBaseClassInitScriptWarning(driver, baseClass, *record);
  }

  if (m_compiledBlocks)
    m_compiledBlocks->clear();
  else
    m_compiledBlocks = std::make_unique<BytesInfoList>();
  // The driver's count may already hold earlier errors, so only an increase marks this compile as
  // failed.
  const int errorsBefore = driver->errorCount;
  driver->CompilePlugs(context->outputFolder, *m_compiledBlocks, context->swfVersion, context, m_compileFlags);
  m_compileErrors = driver->errorCount > errorsBefore;

  for (const auto& block : *m_compiledBlocks) {
    if (!block)
      continue;
    auto it = m_timelineByClass.find(CString::FromUtf8(block->className));
    if (it != m_timelineByClass.end() && it->second)
      it->second->m_hasCompiledClass = true;
  }
}

// Merges the instance names of one timeline into the set kept for its base class. Records are
// moved out and the caller's map ends up empty. For a name already held, the first record stays:
// an equal type is dropped silently, a different type flags the stored record as a conflict.
void TimelineManager::AddBaseClassInitInstances(AuthASC* compileDriver, const CString& baseClass,
                                                InstanceNameMap& instances) {
  std::unique_ptr<InstanceNameMap>& inner = m_baseClassInstances[baseClass];
  if (!inner)
    inner = std::make_unique<InstanceNameMap>();
  bool added = false;
  for (auto& [name, record] : instances) {
    if (!record)
      continue;
    auto held = inner->find(name);
    if (held == inner->end() || !held->second) {
      (*inner)[name] = std::move(record);
      // Only additions made during the compile are noted, since the driver has to be told about
      // those separately.
      added = added || m_collectingAdditional;
      continue;
    }
    InstanceNameScript& stored = *held->second;
    if (stored.m_typeName.Str() == record->m_typeName.Str())
      continue;
    // The flag limits the warning to one per name: if a name arrives with types A, B and C, B
    // raises the conflict and C adds nothing.
    if (!stored.m_baseClassConflict) {
      stored.m_baseClassConflict = true;
      if (m_collectingAdditional)
        AuthASC::IssueBaseClassInitScriptWarning(compileDriver, baseClass, stored);
    }
  }
  instances.clear();
  if (added) {
    m_currentBaseClass = baseClass;
    // This raw pointer stays valid when m_baseClassInstances grows, because the inner map is a
    // separate heap object.
    m_currentBaseClassInstances = inner.get();
  }
}

void TimelineManager::GetAdditionalExportData(CMovieContext* context, std::vector<AuthCompilerPlug*>& units) {
  // Puts the flag back on any way out, including an exception, and to its former value rather than
  // false, so a nested call doesn't end the outer one's collecting.
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{m_collectingAdditional, m_collectingAdditional};
  m_collectingAdditional = true;
  AuthASC* driver = context ? context->compiler : nullptr;
  for (; m_nextTimeline < m_timelines.size(); ++m_nextTimeline) {
    // Reset for each timeline, so that a pointer found set after the call means this timeline
    // brought new names.
    m_currentBaseClass.Empty();
    m_currentBaseClassInstances = nullptr;
    bool nothing = false;
    AuthCompilerPlug* unit = m_timelines[m_nextTimeline]->GetExportData(context, nothing, false);
    if (!unit)
      continue;
    units.push_back(unit);
    if (m_currentBaseClassInstances && driver) {
      driver->baseClassInstanceMaps = &m_baseClassInstances;
      driver->AddBaseClassInstanceNames(m_currentBaseClass, *m_currentBaseClassInstances);
    }
  }
}

// ---- DoABC -----------------------------------------------------------------

void TimelineManager::ExportABCForCurrentFrame(CMovieContext* context) {
  if (!m_compiledBlocks || !context)
    return;
  const int frame = context->framesWritten;
  bool all = true;
  if (m_exportFrame == 0) {
    if (frame != 0)
      return;
  } else {
    if (frame != 0 && frame != m_exportFrame)
      return;
    all = false;
  }
  if (context->compiler)
    context->compiler->ExportTagsForFrame(m_exportFrame != 0 && frame == 0, context);
  CString sceneName;
  int sceneFirst = 0;
  // The last match wins, so scenes have to be added in ascending frame order. With scenes starting
  // at 0 and 10, frame 12 belongs to the second and is shown as 12 + 1 - 10 = 3.
  for (const SceneFrameLabelData& scene : m_scenes)
    if (scene.m_frame <= frame) {
      sceneName = scene.m_name;
      sceneFirst = scene.m_frame;
    }
  ExportABCForFrame(context->recorder, *m_compiledBlocks, all, frame == 0, sceneName, frame + 1 - sceneFirst);
}

void TimelineManager::ExportABCForFrame(ScriptRecorder* recorder, const BytesInfoList& blocks, bool all,
                                        bool firstFrame, const CString& sceneName, int frameInScene) {
  if (!recorder)
    return;
  CStringZ frameText;
  frameText.ReplaceInString("$$$/IDS_MOVIEBROWSER_ACTION1=Frame @0", frameInScene);
  const CString label = sceneName + u":" + frameText;
  for (const auto& block : blocks) {
    if (!block || !block->bytes || (!all && block->firstFrame != firstFrame))
      continue;
    SizeReportEntry entry(1);
    entry.m_name = label;
    if (!block->unitName.empty()) {
      CString unit = CString::FromUtf8(block->unitName);
      // A unit a/b/C is reported as a.b.C; the name written into the tag keeps its slashes.
      unit.Replace(u'/', u'.');
      entry.m_name += u":" + unit;
    }
    // Taken before StartTag and compared after FinishTag, so the reported size covers the whole
    // tag and not just the bytecode.
    entry.m_startOffset = recorder->GetPos();
    recorder->StartTag(82, 1);
    recorder->PutDWord(1);
    recorder->PutString(block->unitName.c_str());
    recorder->PutData(block->bytes.get(), block->length);
    recorder->FinishTag();
    entry.m_bytes = static_cast<uint64_t>(recorder->GetPos() - entry.m_startOffset);
    entry.Submit();
  }
}

// Appends to out without clearing it. The pointers are borrowed from the line records, so they go
// stale when the timelines are destroyed.
void TimelineManager::CollectFrameDebugData(std::vector<CFrameDebugData*>& out) const {
  for (const auto& map : m_timelines) {
    if (!map || !map->m_timelineInfo)
      continue;
    for (const auto& function : map->m_timelineInfo->m_functions)
      if (function)
        for (const auto& record : function->lineInfos)
          if (record && record->debugData)
            out.push_back(static_cast<CFrameDebugData*>(record->debugData.get()));
  }
}

// ---- Linked library symbols --------------------------------------------------

bool TimelineManager::AddLinked(const CString& className, int kind, const void* item) {
  const LinkedLibrarySymbol symbol{kind, item};
  if (m_linkedSymbolByClass.count(className) || m_classByLinkedSymbol.count(symbol))
    return false;
  m_linkedSymbolByClass[className] = symbol;
  m_classByLinkedSymbol[symbol] = className;
  return true;
}

void TimelineManager::AddDocumentPage(const CString& className, const CDocumentPage* page) {
  AddLinked(className, 0, page);
}
void TimelineManager::AddMediaSound(const CString& className, const void* sound) { AddLinked(className, 1, sound); }
void TimelineManager::AddMediaBits(const CString& className, const void* bits) { AddLinked(className, 2, bits); }
void TimelineManager::AddSwfPage(const CString& className, const void* swfPage) {
  AddLinked(className, 3, swfPage);
}
bool TimelineManager::AddMFont(const CString& className, const MFont* font) { return AddLinked(className, 4, font); }

// On a miss out keeps its former value, so check the result before reading it.
bool TimelineManager::LookupLinkedLibrarySymbolForClassName(const CString& className, LinkedLibrarySymbol& out) const {
  auto it = m_linkedSymbolByClass.find(className);
  if (it == m_linkedSymbolByClass.end())
    return false;
  out = it->second;
  return true;
}

// a.b.C answers for package a.b but not for a. A name without a dot is compared whole, and one
// that starts with a dot is skipped.
bool TimelineManager::LinkedLibrarySymbolHasPackage(const CString& package) const {
  for (const auto& [name, symbol] : m_linkedSymbolByClass) {
    const int dot = name.ReverseFind(u'.');
    if (dot == 0)
      continue;
    if ((dot < 0 ? name : name.Left(dot)) == package)
      return true;
  }
  return false;
}

void TimelineManager::IssueRSLPreloaderSuppressedWarning(AuthASC*, const CString& reason) {
  CStringZ text;
  text.ReplaceInString(
      "$$$/IDS_RSL_LINKAGE_SUPPRESS_WARNING=Warning: No libraries were linked as Runtime Shared Libraries (RSLs) "
      "because of your publish settings: @0",
      reason);
  kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
}

// ---- Scenes, labels and class bindings -----------------------------------------

void AppendEncodedU32(std::vector<uint8_t>& bytes, uint32_t value) {
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0)
      byte |= 0x80;
    bytes.push_back(byte);
  } while (value != 0);
}

void TimelineManager::AddScene(int firstFrame, const CString& name) { m_scenes.push_back({firstFrame, name}); }

void TimelineManager::AddFrameLabel(int frameInScene, const CString& name) {
  // The offset is applied now, so the first timeline needs its m_sceneFirstFrame before labels
  // arrive. Label frame 4 with a first frame of 10 is stored as 14.
  const int first = m_timelines.empty() ? 0 : m_timelines.front()->m_sceneFirstFrame;
  m_frameLabels.push_back({frameInScene + first, name});
}

// Writes the count, then each frame number and zero-terminated UTF-8 name. One scene "A" at frame
// 0 gives 01 00 41 00; an empty list still writes its zero count, which a reader needs to find the
// list after it.
void TimelineManager::WriteSceneFrameLabelData(Recorder* recorder, const std::vector<SceneFrameLabelData>& list) {
  std::vector<uint8_t> bytes;
  AppendEncodedU32(bytes, static_cast<uint32_t>(list.size()));
  for (const SceneFrameLabelData& entry : list) {
    AppendEncodedU32(bytes, static_cast<uint32_t>(entry.m_frame));
    const std::string name = entry.m_name.ToUtf8();
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
  }
  recorder->PutData(bytes.data(), static_cast<int>(bytes.size()));
}

void TimelineManager::ExportSceneFrameLabelTag(Recorder* recorder) {
  if (!recorder)
    return;
  recorder->StartTag(86, 1);
  // Scenes come before labels; nothing in the data marks which list is which, so the order must
  // hold.
  WriteSceneFrameLabelData(recorder, m_scenes);
  WriteSceneFrameLabelData(recorder, m_frameLabels);
  recorder->FinishTag();
}

// The first class given for a character id wins. The id set isn't emptied when the queue is
// written, so an id exported in one frame can't be queued again in a later one.
void TimelineManager::AddSymbolClassMapping(int characterId, const CString& className) {
  if (!m_mappedCharacterIds.insert(characterId).second)
    return;
  m_symbolClasses.push_back({characterId, className});
}

void TimelineManager::ExportSymbolClassTagForCurrentFrame(CMovieContext* context) {
  std::vector<SymbolClassTagData> queued;
  // The swap empties the queue before any early return, so without a recorder the pending mappings
  // are dropped, not kept for the next frame.
  queued.swap(m_symbolClasses);
  ScriptRecorder* recorder = context ? context->recorder : nullptr;
  if (!recorder)
    return;
  const FrameScriptMap* main = m_timelines.empty() ? nullptr : m_timelines.front().get();
  // The main timeline is of its class when this compile made the class or
  // a library's compiled code (a compiled clip's package) brings it.
  const bool mainDue = context->framesWritten == 0 && main && main->BindsClass();
  if (!mainDue && queued.empty())
    return;
  recorder->StartTag(76, 1);
  // The count must match the entries below: two queued mappings plus the main timeline give 3.
  recorder->PutWord(static_cast<unsigned short>(queued.size() + (mainDue ? 1 : 0)));
  // Mappings go out in reverse order of queuing, with the main timeline last under character id 0.
  for (auto it = queued.rbegin(); it != queued.rend(); ++it) {
    recorder->PutWord(static_cast<unsigned short>(it->m_characterId & 0xFFFF));
    recorder->PutString(it->m_className.ToUtf8().c_str());
  }
  if (mainDue) {
    recorder->PutWord(0);
    recorder->PutString(main->m_className.ToUtf8().c_str());
  }
  recorder->FinishTag();
}
