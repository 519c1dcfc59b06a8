// The frame-script class of a timeline: collecting its scripts and
// declarations, and turning them into its compile unit.
#include "SWFExport/FrameScriptMap.h"

#include <algorithm>
#include <set>

#include "ASCompiler/AuthASC.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "SWFExport/FrameDebugData.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/ScriptExporter.h"
#include "SWFExport/TimelineManager.h"
#include "Utility/CStringZ.h"

namespace {

// The count of feeds before a script is also its zero-based first line in the joined body.
int CountLineFeeds(const CString& text) { return static_cast<int>(std::count(text.Str().begin(), text.Str().end(), u'\n')); }

// A text with carriage returns but no CR LF pair has them as line feeds.
CString WithLineFeeds(const CString& text) {
  CString out = text;
  // CountLineFeeds sees only line feeds, so lone carriage returns would make a long script count
  // as one line. A text with CR LF is left alone, since replacing its returns would double each
  // line break.
  if (out.Find(u"\r\n") < 0 && out.Find(u'\r') >= 0)
    out.Replace(u'\r', u'\n');
  return out;
}

CString Decimal(int value) {
  CString text;
  text.Format(u"%i", value);
  return text;
}

// The name of the nearest layer holding the object, or empty.
CString LayerNameOf(CPicObj* object) {
  // The search starts at the object itself, so a layer yields its own name.
  for (CPicObj* o = object; o; o = o->GetParent())
    if (CPicLayer* layer = o->GetCPicLayerPtr())
      return layer->GetName();
  return CString();
}

}  // namespace

CString FrameScriptLocation(bool isSymbol, const CString& pageName, const CString& layerName, int frameNumber) {
  CStringZ text;
  text.ReplaceInString(isSymbol ? "$$$/IDS_AS3_SYMBOL_ERROR_FMT=Symbol '@0', Layer '@1', Frame @2"
                                : "$$$/IDS_AS3_ERROR_FMT=@0, Layer '@1', Frame @2",
                       pageName, layerName, Decimal(frameNumber));
  return text;
}

FrameScriptMap::FrameScriptMap() : m_timelineInfo(std::make_unique<TimelineInfo>()) {}

FrameScriptMap::~FrameScriptMap() = default;

void FrameScriptMap::SetNames(const CString& className, const CString& baseClassName, CDocumentPage* page,
                              const CString& timelineLabel, AuthASC* compileDriver, bool compiledClip,
                              bool linkedToClass, bool exportInFirstFrame, bool onStageBeforeExportFrame,
                              int symbolType, int width, int height) {
  m_namesSet = true;
  m_className = className;
  m_baseClassName = playerclasses::ToRuntime(baseClassName);
  // A provided class already has a definition, either in a compiled clip or somewhere the compile
  // driver can find it. GetExportData then passes its name to the compiler as the script to use,
  // and the constructor text isn't merged in the same way.
  m_classProvided = compiledClip || (compileDriver && compileDriver->ClassDefinitionExists(className, true, false, true));
  m_linkedToClass = linkedToClass;
  m_exportInFirstFrame = exportInFirstFrame;
  m_compiledClipSymbol = compiledClip;
  m_onStageBeforeExportFrame = onStageBeforeExportFrame;
  m_symbolType = symbolType;
  m_page = page;
  m_timelineLabel = timelineLabel;
  m_width = width;
  m_height = height;
  TimelineManager* coordinator = TimelineManager::GetInstance();
  // The coordinator keeps a plain pointer under the class name; a later map with the same name
  // takes its place.
  coordinator->m_timelineByClass[m_className] = this;
  TimelineManager::ReleaseInstance(coordinator);
}

LayerScriptArray& FrameScriptMap::ArrayFor(int frameIndex) {
  // Arrays stand in the order their frames were first asked for, not in frame order, and the index
  // map finds them again. They are held by pointer, so a returned reference stays good when the
  // vector grows.
  if (auto it = m_arrayIndexByFrame.find(frameIndex);
      it != m_arrayIndexByFrame.end() && it->second < m_frameScriptArrays.size() && m_frameScriptArrays[it->second])
    return *m_frameScriptArrays[it->second];
  auto array = std::make_unique<LayerScriptArray>();
  array->m_frameIndex = frameIndex;
  m_arrayIndexByFrame[frameIndex] = m_frameScriptArrays.size();
  m_frameScriptArrays.push_back(std::move(array));
  return *m_frameScriptArrays.back();
}

void FrameScriptMap::AddFrameScript(int frameIndex, CPicFrame* frame) {
  if (!frame || !frame->Actions().HasActions() || !m_graphicNesting.empty() || m_scriptByFrame.count(frame))
    return;
  const CString text = frame->Actions().GetActionText();
  // The index is relative to the scene: index 4 in a scene that starts at 30 goes to array 34,
  // whose function is later named "frame35".
  LayerScriptArray& array = ArrayFor(frameIndex + m_sceneFirstFrame);
  CDocumentPage* page = frame->OwnerPage();
  auto script = std::make_unique<LayerScript>(page && page->IsSymbol());
  script->m_layerName = LayerNameOf(frame);
  script->m_script = text;
  script->m_pageName = page ? page->GetName() : CString();
  script->m_frame = frame;
  script->m_page = page;
  // The raw pointer is noted before the move below; moving the unique_ptr doesn't move the script,
  // so the entry stays valid.
  m_scriptByFrame[frame] = script.get();
  array.m_scripts.push_back(std::move(script));
}

// Unlike AddFrameScript, this adds no scene offset and keeps no record by keyframe, so calling it
// twice puts the text in twice.
void FrameScriptMap::AddScript(int frameIndex, const CString& layerName, const CString& text, const CString& pageName,
                               bool isSymbol, bool generated, CKestoObject* object, CDocumentPage* page) {
  LayerScriptArray& array = ArrayFor(frameIndex);
  auto script = std::make_unique<LayerScript>(isSymbol);
  script->m_layerName = layerName;
  script->m_script = text;
  script->m_pageName = pageName;
  script->m_generated = generated;
  script->m_frame = object;
  script->m_page = page;
  // Scripts are taken last first: a generated one at the front ends up
  // after the layer scripts of its frame.
  if (generated)
    array.m_scripts.insert(array.m_scripts.begin(), std::move(script));
  else
    array.m_scripts.push_back(std::move(script));
}

void FrameScriptMap::AddConstructorScript(const CString& text, bool prepend) {
  // Texts are joined as they are, without a separator, so each must bring its own line ends.
  m_constructorScript = prepend ? text + m_constructorScript : m_constructorScript + text;
}

void FrameScriptMap::AddAutoGenFunction(const CString& name, const CString& body, int frameNumber,
                                        const CString& layerName, const CString& pageName, bool isSymbol,
                                        const CString* paramName, const CString* paramType) {
  auto function = std::make_unique<FrameFunctionInfo>();
  function->name = name.ToUtf8();
  function->scriptBytes = body.ToUtf8();
  function->hoisting = false;
  auto record = std::make_unique<LineToNameInfo>();
  // The function has no source lines on the stage; -1 marks the range as absent while `location`
  // still tells messages which frame caused it.
  record->startLine = -1;
  record->endLine = -1;
  record->generated = true;
  record->location = FrameScriptLocation(isSymbol, pageName, layerName, frameNumber);
  function->lineInfos.push_back(std::move(record));
  if (paramName && paramType)
    function->parameters.emplace_back(paramName->ToUtf8(), paramType->ToUtf8(), 0);
  m_timelineInfo->m_functions.push_back(std::move(function));
}

// Required names are kept apart because SettleInstanceNames may drop all the ordinary ones; a
// second required use replaces the first. For ordinary names the first use is the declaration and
// later ones are only gathered for the conflict check.
void FrameScriptMap::AddInstanceName(const CString& name, MObject* object, bool required, const char16_t* typeName) {
  if (name.IsEmpty())
    return;
  // An empty type means not known yet; it is worked out from the object when the names are
  // settled.
  const CString type = typeName ? CString(typeName) : CString();
  if (required) {
    m_requiredInstanceNames[name] = std::make_unique<InstanceNameScript>(name, object, type);
    return;
  }
  auto it = m_instanceNames.find(name);
  if (it == m_instanceNames.end() || !it->second) {
    m_instanceNames[name] = std::make_unique<InstanceNameScript>(name, object, type);
    return;
  }
  InstanceNameScript& record = *it->second;
  if (!record.m_extras)
    record.m_extras = std::make_unique<std::vector<InstanceNameScript::Extra>>();
  record.m_extras->push_back({object, type});
}

ScriptExporter* FrameScriptMap::GetScriptExporterForFactory(ScriptExporterFactory* factory) {
  if (!factory)
    return nullptr;
  if (auto it = m_exporterByFactory.find(factory); it != m_exporterByFactory.end())
    return it->second;
  ScriptExporter* exporter = factory->AllocScriptExporter(this);
  if (!exporter)
    return nullptr;
  // The lookup map only borrows the exporter, and `m_exporters` owns it. A factory that made none
  // leaves no entry and is asked again next time.
  m_exporterByFactory[factory] = exporter;
  m_exporters.emplace_back(exporter);
  return exporter;
}

// Decides which names the class will declare, in three steps whose order matters: fill in types
// and warn of conflicts, hand over or drop names that belong to a base class, then merge the
// required names so that neither earlier step can remove them.
void FrameScriptMap::SettleInstanceNames(CMovieContext* context, AuthASC* compileDriver, bool isMainTimeline) {
  const bool autoDeclare = context && (context->as3CompilerFlags & kASCFlagAutoDeclare) != 0;
  // A provided class is expected to declare its own instances, so the gathered names go unless
  // automatic declaration is on.
  if (m_classProvided && !autoDeclare) {
    m_instanceNames.clear();
  } else {
    for (auto& [name, record] : m_instanceNames) {
      if (!record)
        continue;
      // Types have to be known before the conflict check, which compares them as text.
      if (record->m_typeName.IsEmpty())
        record->m_typeName = CMovieBuilder::GetActionScriptTypeString(record->m_object);
      if (record->m_extras)
        CheckForConflictingInstanceNameTypes(*record, compileDriver, !isMainTimeline);
    }
  }
  // Under a base class of the author's own (a class file, not a library's),
  // the declarations go to that class: once for all its symbols with
  // automatic declaration, else nowhere (the author's class declares them).
  if (!m_instanceNames.empty() && !m_classProvided && compileDriver) {
    // Without an explicit base, the class the symbol type implies is looked up instead.
    const CString baseClass = m_baseClassName.IsEmpty() ? GetSymbolTypeToString(m_symbolType) : m_baseClassName;
    CString location;
    bool inLibrary = false;
    if (compileDriver->GetClassDefinitionLocation(baseClass, location, inLibrary, true, false, nullptr) != 0 &&
        !inLibrary && !location.IsEmpty()) {
      if (autoDeclare) {
        TimelineManager* coordinator = TimelineManager::GetInstance();
        // The coordinator must get the names before they are cleared below.
        coordinator->AddBaseClassInitInstances(compileDriver, baseClass, m_instanceNames);
        TimelineManager::ReleaseInstance(coordinator);
      }
      m_instanceNames.clear();
    }
  }
  for (auto& [name, record] : m_requiredInstanceNames) {
    // An ordinary declaration of the same name wins, and the required record is then discarded
    // with its map.
    if (!record || m_instanceNames.count(name))
      continue;
    if (record->m_typeName.IsEmpty())
      record->m_typeName = CMovieBuilder::GetActionScriptTypeString(record->m_object);
    m_instanceNames[name] = std::move(record);
  }
  m_requiredInstanceNames.clear();
}

void FrameScriptMap::CheckForConflictingInstanceNameTypes(InstanceNameScript& record, AuthASC* compileDriver,
                                                          bool isSymbol) {
  if (!record.m_extras)
    return;
  std::set<CString> conflicts;
  // Two chains are followed through `prevInTime`. An extra that leads back to `reference` is the
  // declared object in a later frame and becomes the new reference. One that leads back to
  // `previous` continues another object whose type has already been compared, so it isn't compared
  // again.
  MObject* reference = record.m_object;
  MObject* previous = nullptr;
  // If the name was declared on a MovieClip and later used on two separate TextFields, both are
  // compared, but the set keeps one type and a single warning is given.
  for (InstanceNameScript::Extra& extra : *record.m_extras) {
    bool sameAsReference = false;
    bool continuesPrevious = false;
    for (MObject* o = extra.m_object; o; o = o->prevInTime) {
      if (o == reference) {
        sameAsReference = true;
        break;
      }
      if (previous && o == previous) {
        continuesPrevious = true;
        break;
      }
    }
    if (sameAsReference) {
      reference = extra.m_object;
      continue;
    }
    if (!continuesPrevious) {
      if (extra.m_typeName.IsEmpty())
        extra.m_typeName = CMovieBuilder::GetActionScriptTypeString(extra.m_object);
      if (extra.m_typeName.Str() != record.m_typeName.Str())
        conflicts.insert(extra.m_typeName);
    }
    previous = extra.m_object;
  }
  if (conflicts.empty())
    return;
  // The layer name can only be found through a stage object; other sources leave it empty in the
  // location.
  CPicObj* source = record.m_object && record.m_object->source && record.m_object->source->IsPicObj()
                        ? record.m_object->source->GetCPicObjPtr()
                        : nullptr;
  // Frame numbers shown to the author count from 1, which is also used when the object has no
  // frame.
  const int frame = record.m_object && record.m_object->frame ? record.m_object->frame->frameNumber + 1 : 1;
  const CString location = FrameScriptLocation(isSymbol, m_page ? m_page->GetName() : CString(), LayerNameOf(source), frame);
  for (const CString& type : conflicts) {
    CStringZ text;
    text.ReplaceInString("$$$/IDS_AS3_INSTANCE_NAME_CONFLICT=Warning: The instance name '@0' is declared on an object "
                         "of type @1 but there is a conflicting use of the instance name '@0' on an object of type @2.",
                         record.m_name, record.m_typeName, type);
    CompilerErrorInfo info;
    info.isWarning = true;
    AuthCompilerHandler::TraceString(compileDriver ? compileDriver->Document() : nullptr, location, text, CString(),
                                     &info);
    // Adds to the driver's total, once per conflicting type, so these warnings count with the
    // compiler's own.
    if (compileDriver)
      ++compileDriver->warningCount;
  }
}

// Call it for each use of a name in turn, since every range that is accepted is remembered for the
// calls after it. `name` is changed only when the result is true.
bool FrameScriptMap::HandleDuplicateInstanceName(CMovieContext* context, CString& name, int firstFrame, int lastFrame,
                                                 MObject* object) {
  std::vector<FrameRange>& ranges = m_instanceRanges[name];
  for (const FrameRange& range : ranges) {
    const bool overlaps = (firstFrame >= range.m_firstFrame && firstFrame <= range.m_lastFrame) ||
                          (lastFrame >= range.m_firstFrame && lastFrame <= range.m_lastFrame);
    if (!overlaps)
      continue;
    // The same object may hold its name again; no second range is stored for it.
    if (range.m_object == object)
      return false;
    if (!context || !object)
      return false;
    // The old name is cleared before the context is asked for a temporary one. The new name is
    // returned through `name` but not entered in the ranges here.
    object->assignedName = nullptr;
    bool created = false;
    name = context->SetTemporaryInstanceName(object, created, true);
    return true;
  }
  ranges.push_back({firstFrame, lastFrame, object});
  return false;
}

// Meant to be called once per map, after all frames are known: it appends to the timeline info, so
// a second call would add the functions again. `nothingToCompile` is only ever set to true, so the
// caller has to start it as false. A null result without that flag means that the context, the
// class's location, the driver or the unit itself was lacking.
AuthCompilerPlug* FrameScriptMap::GetExportData(CMovieContext* context, bool& nothingToCompile, bool isMainTimeline) {
  if (!context)
    return nullptr;
  AuthASC* driver = context->compiler;
  m_compiled = false;
  m_classInLibrary = false;
  const CString scriptName = m_classProvided ? m_className : CString();
  const int dot = m_className.ReverseFind(u'.');
  const CString shortName = dot >= 0 ? m_className.Mid(dot + 1) : m_className;
  const CString expectedBase = GetSymbolTypeToString(m_symbolType);
  const CString baseClass = m_baseClassName.IsEmpty() ? expectedBase : m_baseClassName;
  CString constructor;
  if (m_page)
    m_timelineInfo->m_page = m_page;
  m_timelineInfo->m_label = m_timelineLabel;

  // The exporters run from a list of their own, so one that is made while they run can't upset the
  // loop. Higher priorities go first, and equal ones keep the order in which they were made.
  std::vector<ScriptExporter*> exporters;
  for (const auto& exporter : m_exporters)
    exporters.push_back(exporter.get());
  std::stable_sort(exporters.begin(), exporters.end(),
                   [](const ScriptExporter* a, const ScriptExporter* b) { return a->GetPriority() > b->GetPriority(); });
  // Must come before the names are settled and the bodies are joined, as scripts and names that
  // exporters add to the map would otherwise be left out.
  for (ScriptExporter* exporter : exporters)
    exporter->ExportAllScripts(context);

  SettleInstanceNames(context, driver, isMainTimeline);

  // Only movie clips get frame functions; for other symbol types the collected frame scripts
  // aren't used here.
  if (m_symbolType == kSymbolTypeMovieClip) {
    bool first = true;
    for (const auto& array : m_frameScriptArrays) {
      if (!array || array->m_frameIndex < 0)
        continue;
      const int n = array->m_frameIndex + 1;
      CString body;
      auto function = std::make_unique<FrameFunctionInfo>();
      // Walks from last to first: scripts stored as generated, A, B come out as B, A, generated.
      for (auto it = array->m_scripts.rbegin(); it != array->m_scripts.rend(); ++it) {
        LayerScript* script = it->get();
        if (!script)
          continue;
        auto record = std::make_unique<LineToNameInfo>();
        record->startLine = CountLineFeeds(body);
        body += WithLineFeeds(script->m_script);
        body += u"\n";
        record->endLine = CountLineFeeds(body);
        record->keyframe = script->m_frame;
        record->page = script->m_page;
        record->generated = false;
        record->location = FrameScriptLocation(script->m_isSymbol, script->m_pageName, script->m_layerName, n);
        // The debug record points at both the script and the line record. The line record owns it
        // and keeps its address when moved into the function, so that link holds; the script stays
        // owned by this map.
        if (!script->m_generated) {
          CString debugName;
          debugName.Format(u"%s::frame%i", m_className.GetString(), n);
          record->debugData = std::make_unique<CFrameDebugData>(script, record.get(), n, debugName);
        }
        function->lineInfos.push_back(std::move(record));
      }
      function->name = "frame" + std::to_string(n);
      function->scriptBytes = body.ToUtf8();
      // Pairs a zero-based index with a function named from 1: scripts in frames 1 and 5 give
      // "addFrameScript(0, frame1, 4, frame5);".
      constructor += first ? u"addFrameScript(" : u", ";
      constructor += Decimal(array->m_frameIndex) + u", " + CString::FromUtf8(function->name);
      first = false;
      m_timelineInfo->m_functions.push_back(std::move(function));
    }
    // `first` is still true when no frame had scripts; then no call was opened and there is none
    // to close.
    if (!first)
      constructor += u");\n";
  }

  // Comes after the frame registration, so in the joined constructor the frame scripts are
  // registered before this text runs.
  if ((m_symbolType == kSymbolTypeMovieClip || m_symbolType == kSymbolTypeButton ||
       m_symbolType == kSymbolTypeOther) &&
      !m_classProvided)
    constructor += m_constructorScript;

  const bool bitmap = m_symbolType == kSymbolTypeBitmap && !m_classProvided;
  if (!constructor.IsEmpty() || !m_constructorScript.IsEmpty() || bitmap) {
    auto function = std::make_unique<FrameFunctionInfo>();
    // The sizes become default arguments, a twentieth of the stored ones: a width of 2000 gives w
    // = 100. The call to super passes them on and has to stand first in the body.
    if (bitmap) {
      function->parameters.emplace_back("w", 2, std::to_string(m_width / 20));
      function->parameters.emplace_back("h", 2, std::to_string(m_height / 20));
      constructor = CString(u"super(w, h);\n") + constructor;
    }
    function->scriptBytes = constructor.ToUtf8();
    function->name = shortName.ToUtf8();
    m_timelineInfo->m_functions.push_back(std::move(function));
    if (m_classProvided) {
      auto own = std::make_unique<FrameFunctionInfo>();
      own->name = shortName.ToUtf8();
      own->scriptBytes = m_constructorScript.ToUtf8();
      m_timelineInfo->m_functions.push_back(std::move(own));
    }
  }

  CString location;
  CString pathSpec;
  bool inSwc = false;
  // A class in a library needs no source path, so `pathSpec` is filled only for one found as a
  // file. A class made here has no file yet and takes the output folder for both.
  if (m_classProvided) {
    if (driver)
      driver->GetClassDefinitionLocation(scriptName, location, inSwc, true, false, nullptr);
    if (!inSwc && driver)
      pathSpec = driver->GetFilePath(location);
  } else {
    location = context->outputFolder;
    pathSpec = context->outputFolder;
  }
  m_classInLibrary = m_classProvided && inSwc;
  if (!inSwc && location.IsEmpty())
    return nullptr;

  // Runs after the exporters and the joining above, because any function they added counts as
  // content. A linked class is compiled even when it has none.
  if (!m_linkedToClass && m_initScript.IsEmpty() && constructor.IsEmpty() && m_timelineInfo->m_functions.empty()) {
    nothingToCompile = true;
    // A symbol with nothing to compile ends here. The main timeline still goes on to the compiler,
    // with the driver told to leave out its document class.
    if (!m_isMainTimeline)
      return nullptr;
    if (driver)
      driver->omitDocClassPlug = true;
  }
  if (!driver)
    return nullptr;
  // The unit belongs to the driver, while the timeline info and the instance names stay with this
  // map and are only lent, so the map should outlive the use of the unit.
  AuthCompilerPlug* unit = driver->CompileFrames(
      scriptName, location, pathSpec, m_className, baseClass, expectedBase, m_initScript, m_timelineInfo.get(),
      m_classProvided, m_exportInFirstFrame, m_compiledClipSymbol, m_onStageBeforeExportFrame, &m_instanceNames,
      inSwc, m_isMainTimeline, context);
  m_compiled = unit != nullptr;
  return unit;
}
