// The compile driver: the shared driver of each document, its construction
// and destruction, the class units, the compile of all units, the tags of
// frames and classes and the compiler's callbacks.
#include "ASCompiler/AuthASC.h"

#include <utility>

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASCDozade.h"
#include "ASCompiler/AuthASCMovie.h"
#include "ksacompiler/messaging/CompilerErrorData.h"
#include "ASCompiler/PlayerClasses.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "AppFramework/DocumentServices.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "ksacompiler/messaging/CompilerMessages.h"

namespace {

// Units are registered under their class names, so FindHandler finds no unit for this key and
// falls through to the main handler.
constexpr const char* kMainHandlerKey = "<main>";
// When swcFileName holds this text, GetNewCompilerPlug may build a unit from a linked library item
// that has no class file; otherwise such a class gets no unit.
constexpr const char* kClassDescriptionMarker = "dummy_for_GenerateClassXML";
constexpr const char* kLivePreviewParent = "ks.livepreview.LivePreviewParent";

// The shared driver of each document and the references handed out.
struct SharedDriver {
  // Null until GetInstance fills the entry, which is how a freshly inserted entry is told from one
  // in use.
  AuthASC* driver = nullptr;
  int references = 0;
};

// The map is keyed by the document pointer and built on first call, so it does not depend on the
// order in which static objects are constructed.
std::map<CSketchDoc*, SharedDriver>& SharedDrivers() {
  static std::map<CSketchDoc*, SharedDriver> drivers;
  return drivers;
}

std::string Utf8(const CString& text) { return text.ToUtf8(); }

// The folder of the localised ActionScript 3 folder name inside a
// configuration folder, ending in "/"; empty when unknown.
CString AS3ConfigFolder(SketchUtilities::ConfigPathType kind) {
  return SketchUtilities::GetConfigurationPath("$$$/private/IDS_ACTIONSCRIPT3_DIR=ActionScript 3.0", false, kind);
}

// The two forms of the path are filled together and kept for later calls. An unknown folder is not
// remembered: the path stays empty, the call answers false and the next call looks it up again.
bool LoadConfigFolder(CString& path, std::string& utf8, SketchUtilities::ConfigPathType kind) {
  if (!path.IsEmpty())
    return true;
  const CString folder = AS3ConfigFolder(kind);
  if (folder.IsEmpty())
    return false;
  path = folder;
  utf8 = Utf8(folder);
  return true;
}

// The default base class of a library item linked to a class.
std::string DefaultBaseClassOf(CLibraryItem* item) {
  // Movie clip is the fallback: an item that is no page, font or media element keeps it, and so
  // does a page or media element whose cast fails or whose kind is not one of those tested below.
  int type = kSymbolTypeMovieClip;
  if (item->IsLibraryDocumentPage()) {
    const auto* page = dynamic_cast<const CDocumentPage*>(item);
    type = page && page->GetSymbolType() == CDocumentPage::kButton ? kSymbolTypeButton : kSymbolTypeMovieClip;
  } else if (item->IsLibraryFont()) {
    type = kSymbolTypeFont;
  } else if (item->IsLibraryMediaElem()) {
    const auto* media = dynamic_cast<const CMediaElem*>(item);
    type = media && media->IsMediaBits()   ? kSymbolTypeBitmap
           : media && media->IsMediaSound() ? kSymbolTypeSound
                                            : kSymbolTypeMovieClip;
  }
  return Utf8(GetSymbolTypeToString(type));
}

}  // namespace

// Shared by every driver in the process. An empty CString means not loaded yet, so it must be set
// together with its UTF-8 twin, as LoadConfigFolder does.
CString AuthASC::s_as3ConfigPath;
std::string AuthASC::s_as3ConfigPathUTF8;
CString AuthASC::s_as3LocConfigPath;
std::string AuthASC::s_as3LocConfigPathUTF8;

// ---- Instances -------------------------------------------------------------

AuthASC* AuthASC::GetInstance(CSketchDoc* doc, bool, bool cacheClasses, bool initialize) {
  // Indexing inserts an empty entry for a new document. For a document that already has a driver,
  // cacheClasses and initialize are ignored. Two calls leave references at 2; the first release
  // lowers it to 1 and returns, the second reaches 0 and destroys the driver.
  SharedDriver& shared = SharedDrivers()[doc];
  if (!shared.driver) {
    shared.driver = new AuthASC(doc, cacheClasses, initialize);
    shared.references = 0;
  }
  ++shared.references;
  return shared.driver;
}

void AuthASC::ReleaseInstance(AuthASC* driver) {
  if (!driver)
    return;
  auto& drivers = SharedDrivers();
  auto it = drivers.find(driver->document);
  // A driver constructed directly is not in the map, or the map holds another one for its
  // document. It has no count, so it is deleted without touching the shared entry.
  if (it == drivers.end() || it->second.driver != driver) {
    delete driver;
    return;
  }
  if (--it->second.references > 0)
    return;
  // The entry goes before the driver does, so the map holds no pointer to a driver that is being
  // destroyed.
  drivers.erase(it);
  delete driver;
}

AuthASC::AuthASC(CSketchDoc* doc, bool cacheClasses, bool initialize)
    : packageManager(doc, cacheClasses), document(doc), initialized(initialize), mainHandler(doc) {
  // Without initialize the main unit keeps its defaults and gets no handler. The other methods
  // test the same flag before they use the main unit or the compiler.
  if (!initialize)
    return;
  // The main unit borrows this member. ClearCompilerPlug compares handlers with its address to
  // know which ones must not be deleted.
  mainPlug.handler = &mainHandler;
  mainPlug.language = GetLangCodeString();
  mainPlug.handlerKey = kMainHandlerKey;
  mainPlug.kestoVersion = "13.0";
  mainPlug.kestoBuild = "d260";
  mainPlug.kestoPlatform = "MAC";
  if (LoadAS3LocConfigPath())
    mainPlug.plyxInfoXMLPath = s_as3LocConfigPathUTF8 + "PlyxInfo.xml";
}

// The units are cleared while mainHandler and mainPlug still exist, because clearing a unit writes
// to its handler and may reset mainPlug.docClassPlug. The compiler link is cleaned up before it is
// dropped.
AuthASC::~AuthASC() {
  if (initialized) {
    ClearCompilerPlug(&mainPlug, false);
    // release() hands ownership to ClearCompilerPlug, which deletes the unit. The map keeps null
    // pointers until the clear below, so nothing is freed twice.
    for (auto& [key, unit] : plugs)
      ClearCompilerPlug(unit.release(), true);
    plugs.clear();
    if (dozade)
      dozade->ASC_Cleanup();
    dozade.reset();
    preloaderBytes.clear();
  }
}

// Afterwards the tag exports answer false or 0, as they do before a first compile, until
// CompilePlugs makes a new link.
void AuthASC::DeleteJNIDozade() {
  if (!dozade)
    return;
  dozade->ASC_Cleanup();
  dozade.reset();
}

// Works in two modes. With deleteUnit the unit and its own handler are freed; without it the unit
// is emptied for reuse and keeps its handler and key. A null unit does nothing.
void AuthASC::ClearCompilerPlug(AuthCompilerPlug* unit, bool deleteUnit) {
  if (!unit)
    return;
  // The handler may outlive the unit, as the main handler does, so its link to the timeline is cut
  // in both modes.
  if (unit->handler)
    unit->handler->timelineInfo = nullptr;
  if (deleteUnit) {
    // Units made by GetNewCompilerPlug share the main handler, a member of the driver; deleting it
    // here would free memory that was never allocated on its own.
    if (unit->handler != &mainHandler)
      delete unit->handler;
    unit->handler = nullptr;
    // The functions were borrowed from the timeline in CompileFrames, so just the list is emptied.
    unit->includes.clear();
    // Keeps the main unit from pointing at a freed document class. Registering a new unit under
    // the same name therefore clears the pointer too, and CompileFrames has to set it afterwards.
    if (mainPlug.docClassPlug == unit)
      mainPlug.docClassPlug = nullptr;
    delete unit;
    return;
  }
  // Unlike the delete mode, this one frees the functions themselves, so it must be used just for a
  // unit that owns its includes.
  for (FrameFunctionInfo* include : unit->includes)
    delete include;
  unit->includes.clear();
  unit->pathspec.clear();
  unit->scriptname.clear();
  unit->filename.clear();
  unit->classname.clear();
  unit->base_classname.clear();
  unit->expectedBaseClass.clear();
  unit->make_movieclip = false;
  unit->class_provided = false;
  unit->flags = kASCFlagOutputSwf;
}

void AuthASC::RegisterPlug(std::unique_ptr<AuthCompilerPlug> unit) {
  // The class name is read here, before the unit is moved into the slot. The slot is a reference
  // into the map, so the move below stores the unit under that name.
  std::unique_ptr<AuthCompilerPlug>& slot = plugs[unit->classname];
  if (slot)
    ClearCompilerPlug(slot.release(), true);
  slot = std::move(unit);
}

std::string AuthASC::GetLangCodeString() {
  CStringZ code;
  code.LoadString("$$$/IDS_AUTH_ASC_LANGCODE=EN");
  return Utf8(code);
}

bool AuthASC::LoadAS3ConfigPath() {
  return LoadConfigFolder(s_as3ConfigPath, s_as3ConfigPathUTF8, SketchUtilities::kAppConfig);
}

bool AuthASC::LoadAS3LocConfigPath() {
  return LoadConfigFolder(s_as3LocConfigPath, s_as3LocConfigPathUTF8, SketchUtilities::kUserConfig);
}

bool AuthASC::IsReady() const { return initialized && HasAuthASCDozadeFactory(); }

// ---- Class units -----------------------------------------------------------

AuthCompilerPlug* AuthASC::CompileFrames(const CString& scriptname, const CString& filename, const CString& pathspec,
                                         const CString& classname, const CString& base_classname,
                                         const CString& expectedBaseClass, const CString& initScriptString,
                                         TimelineInfo* timeline, bool class_provided, bool exportInFirstFrame,
                                         bool compiledClipSymbol, bool onStageBeforeExportFrame,
                                         InstanceNameMap* instances, bool isSwcPlug, bool isMainTimeline,
                                         AuthASCMovie* movie) {
  if (!initialized)
    return nullptr;
  // The movie is the context for the length of this call; it is set back to null before the
  // return, also when a caller had set one. HandleFindDefinition has to allow for that.
  currentMovieContext = movie;
  auto unit = std::make_unique<AuthCompilerPlug>();
  unit->handlerKey = Utf8(classname);
  // The unit holds this handler by a plain pointer; ClearCompilerPlug frees it with the unit.
  unit->handler = new AuthCompilerHandler(document, timeline);
  unit->make_movieclip = true;
  unit->linkedToLibrarySymbol = true;
  // Empty slots are skipped. The pointers remain the timeline's, so the timeline must live as long
  // as the unit may be compiled.
  if (timeline)
    for (const auto& function : timeline->m_functions)
      if (function)
        unit->includes.push_back(function.get());
  unit->initScriptString = Utf8(initScriptString);
  unit->pathspec = Utf8(pathspec);
  unit->scriptname = Utf8(scriptname);
  unit->filename = Utf8(filename);
  unit->classname = Utf8(classname);
  unit->base_classname = Utf8(base_classname);
  unit->expectedBaseClass = Utf8(expectedBaseClass);
  // HandleError compares an error's file with this path to decide whether to drop the location.
  // Each call overwrites it, so it holds the path of the unit made last.
  lastUnitPathspec = unit->pathspec;
  unit->classnameUtf16 = classname;
  unit->class_provided = class_provided;
  unit->exportInFirstFrame = exportInFirstFrame;
  unit->compiledClipSymbol = compiledClipSymbol;
  unit->onStageBeforeExportFrame = onStageBeforeExportFrame;
  unit->isSwcPlug = isSwcPlug;
  unit->instanceNameMap = instances;
  // Taken before the unit is moved into the map; the map then owns it and the caller gets a
  // borrowed pointer, valid until the class is registered again or the driver ends.
  AuthCompilerPlug* made = unit.get();
  // Applies when a SWC is being written, the main timeline has the live-preview parent as its
  // class and no definition of that class is found. The unit then counts as a SWC unit whatever
  // the caller passed, and the component library joins the library path.
  if (isMainTimeline && !swcFileName.IsEmpty() && unit->classname == kLivePreviewParent &&
      !packageManager.ClassDefinitionExists(Utf8(classname))) {
    unit->isSwcPlug = true;
    packageManager.Init();
    packageManager.AddToClassPath(packageManager.libPath, u"$(AppConfig)/ActionScript 3.0/libs/kesto.swc");
  }
  if (timeline && timeline->m_page && timeline->m_page->IsSymbol())
    unit->swcPlugSymbolName = Utf8(timeline->m_page->GetName());
  RegisterPlug(std::move(unit));
  // Must follow RegisterPlug: replacing an earlier document class unit of the same name resets
  // this pointer to null.
  if (isMainTimeline)
    mainPlug.docClassPlug = made;
  currentMovieContext = nullptr;
  return made;
}

// Looks for a class file first. Without one, a unit is made just while a class description is
// generated, from the library item linked to the class. Null means neither source knows the class.
AuthCompilerPlug* AuthASC::GetNewCompilerPlug(const std::string& className, const CString& classNameUtf16) {
  CString location = CString::FromUtf8(packageManager.GetClassDefinitionLocation(className, 2));
  const bool classFile = !location.IsEmpty() && AuthASCPackageManager::FileExists(Utf8(location), 2);
  std::string baseClass;
  if (!classFile) {
    location.Empty();
    if (Utf8(swcFileName) != kClassDescriptionMarker || !document)
      return nullptr;
    CLibraryController* library = document->GetLibraryController();
    CLibraryItem* linked = nullptr;
    if (library)
      for (CLibraryItem* item : library->GetItems()) {
        CLinkageProps* linkage = item ? item->GetLinkageProps() : nullptr;
        // Only an item exported for ActionScript counts, and the first match in library order
        // wins.
        if (linkage && linkage->IsExportedForAS() && linkage->GetClassname() == classNameUtf16) {
          linked = item;
          break;
        }
      }
    if (!linked)
      return nullptr;
    const CString linkedBase = linked->GetLinkageProps()->GetBaseClassname();
    // A base class set in the linkage is taken in its runtime spelling. An empty one is replaced
    // by the default for the item's kind, so a linked sound without a base class gets the sound
    // class.
    baseClass = linkedBase.IsEmpty() ? DefaultBaseClassOf(linked) : Utf8(playerclasses::ToRuntime(linkedBase));
  }
  auto unit = std::make_unique<AuthCompilerPlug>();
  unit->handlerKey = className;
  if (classFile) {
    unit->make_movieclip = false;
    unit->class_provided = true;
    unit->pathspec = AuthASCPackageManager::GetFilePath(Utf8(location));
    unit->filename = Utf8(location);
  } else {
    // A class without a file has no folder of its own, so it takes the main unit's path as both
    // folder and file name.
    unit->make_movieclip = true;
    unit->class_provided = false;
    unit->pathspec = mainPlug.pathspec;
    unit->filename = mainPlug.pathspec;
  }
  unit->scriptname = className;
  unit->base_classname = baseClass;
  // No timeline stands behind this unit, so its messages go through the main handler, which must
  // stay alive when the unit is freed.
  unit->handler = &mainHandler;
  unit->classnameUtf16 = classNameUtf16;
  unit->classname = className;
  // When symbols declare instances for this class as their base, the unit borrows that map and has
  // make_movieclip set, even if a class file was found.
  if (baseClassInstanceMaps)
    if (auto it = baseClassInstanceMaps->find(classNameUtf16); it != baseClassInstanceMaps->end() && it->second) {
      unit->instanceNameMap = it->second.get();
      unit->make_movieclip = true;
    }
  AuthCompilerPlug* made = unit.get();
  RegisterPlug(std::move(unit));
  return made;
}

// Three outcomes: a unit without instances borrows the base class map whole, a unit that already
// borrows it is left alone, and a unit with its own map takes over the entries it lacks.
void AuthASC::MergeInBaseClassInstanceMap(AuthCompilerPlug* unit) {
  if (!unit || !baseClassInstanceMaps)
    return;
  auto it = baseClassInstanceMaps->find(unit->classnameUtf16);
  if (it == baseClassInstanceMaps->end() || !it->second)
    return;
  InstanceNameMap& incoming = *it->second;
  if (!unit->instanceNameMap) {
    unit->instanceNameMap = &incoming;
    return;
  }
  // CompilePlugs merges on every compile, and units may already point at this map. Going on would
  // compare the map with itself and then empty it, losing the unit's instances.
  if (unit->instanceNameMap == &incoming)
    return;
  InstanceNameMap& own = *unit->instanceNameMap;
  for (auto& [name, record] : incoming) {
    if (!record)
      continue;
    // Suppose the unit has "ok" as Button. An incoming "ok" of type Button changes nothing; one of
    // type MovieClip raises a warning and the unit keeps Button; an incoming "title" that the unit
    // lacks is moved in.
    auto held = own.find(name);
    if (held == own.end()) {
      own.emplace(name, std::move(record));
      continue;
    }
    const InstanceNameScript* kept = held->second.get();
    const bool same = kept && kept->m_name == record->m_name && kept->m_typeName == record->m_typeName;
    // The flag is set with the warning, so a record already reported as a conflict is not reported
    // again.
    if (!same && !record->m_baseClassConflict) {
      record->m_baseClassConflict = true;
      IssueBaseClassInitScriptWarning(this, unit->classnameUtf16, *record);
    }
  }
  // Moved records left null pointers behind and the rest are duplicates or conflicts already dealt
  // with. Emptying the map makes a second merge do nothing.
  incoming.clear();
}

void AuthASC::IssueBaseClassInitScriptWarning(AuthASC* driver, const CString& baseClass,
                                              const InstanceNameScript& record) {
  CStringZ text;
  text.ReplaceInString(
      "$$$/IDS_AS3_BASECLASS_INITCONFLICT=Warning: All instances named '@0' will be automatically declared as @1 in "
      "symbols that use @2 as their base class. In symbols that are linked to user-defined base classes, instances "
      "with the same name must be of the same type.",
      record.m_name, record.m_typeName, baseClass);
  CompilerErrorInfo info;
  info.isWarning = true;
  AuthCompilerHandler::TraceString(nullptr, CString(), text, CString(), &info);
  // Counted by hand because the text goes straight to the trace, not through HandleError. Inside
  // CompilePlugs this puts the warning into the compile's totals. Without a driver it is shown but
  // not counted.
  if (driver)
    ++driver->warningCount;
}

// ---- Compile ---------------------------------------------------------------

bool AuthASC::CompilePlugs(const CString& pathspec, BytesInfoList& blocks, int swfVersion, AuthASCMovie* movie,
                           int flags) {
  // The order is: fill the main unit with settings and paths, merge and gather the class units,
  // make a new compiler link and run it, then judge the result by the errors counted on the way.
  if (!initialized)
    return false;
  currentMovieContext = movie;
  // A non-null value marks a running compile. HandleWriteBytes accepts blocks just then, and
  // ReportOwnError holds back its broadcast.
  currentBytes = &blocks;
  // The counters run on across compiles, so this compile's share is a difference: 3 errors before
  // and 5 after make 2.
  const int32_t errorsBefore = errorCount;
  const int32_t warningsBefore = warningCount;

  documentservices::PlayerTarget target;
  // Stays null when the profile names no external player or the name is not found; the player
  // library is then looked up without a target given here.
  const documentservices::PlayerTarget* player = nullptr;
  if (document) {
    const CString constants = document->GetPublishProfileString(u"Vector", u"AS3 Config Const", u"");
    const CString playerId = document->GetPublishProfileString(u"Vector", u"External Player", u"");
    if (!playerId.IsEmpty() && documentservices::FindPlayer(playerId, target))
      player = &target;
    mainPlug.configConstStr = Utf8(constants);
  }
  mainPlug.playerGlobalSwcPath = Utf8(GetPlayerglobalPath(document, player));
  // Comes before the path lists are read, so the copies in the main unit reflect the initialised
  // package manager.
  packageManager.Init();
  mainPlug.sourcePathStr = Utf8(packageManager.sourcePath);
  mainPlug.libPathStr = Utf8(packageManager.libPath);
  mainPlug.extLibPathStr = Utf8(packageManager.extLibPath);
  mainPlug.rslPathsStr = Utf8(packageManager.rslPaths);
  mainPlug.pathspec = Utf8(pathspec);
  mainPlug.swcFileName = Utf8(swcFileName);

  int32_t f = flags;
  if (packageManager.compilingSwc)
    f |= kASCFlagRSLLinkageSuppressed;
  // A SWC file name forces SWC output and removes SWF output: flags 0x102 become 0x402. Without a
  // name the SWF bit is added: 0x2 becomes 0x102.
  mainPlug.flags = swcFileName.IsEmpty() ? (f | kASCFlagOutputSwf)
                                         : ((f & ~(kASCFlagOutputSwf | kASCFlagOutputSwc)) | kASCFlagOutputSwc);
  mainPlug.swcHashKeys = &swcHashKeys;
  if (LoadAS3LocConfigPath())
    mainPlug.enabled_file = s_as3LocConfigPathUTF8 + "EnabledWarnings.xml";
  mainPlug.swfVersion = swfVersion;
  // The constant has two bits, 0x8 and 0x10, and either one is enough to ask for a parse without
  // code.
  const bool parseOnly = (f & kASCFlagParseOnly) != 0;
  if (!parseOnly)
    AddImplicitImports(f | kASCFlagOutputSwf, swfVersion, player);

  // The pointers are borrowed from the map and come in class name order. An omitted document class
  // is still merged; it is just not handed to the compiler.
  std::vector<AuthCompilerPlug*> units;
  for (auto& [key, unit] : plugs) {
    MergeInBaseClassInstanceMap(unit.get());
    if (!(unit.get() == mainPlug.docClassPlug && omitDocClassPlug))
      units.push_back(unit.get());
  }

  bool succeeded = false;
  // Dropped first on purpose of order: a plain assignment would build the new link while the old
  // one still existed.
  dozade.reset();
  dozade = MakeAuthASCDozade(this);
  // Each step runs only if the one before it succeeded. Init answers true for success, whereas the
  // ASC_ calls answer 0.
  if (dozade && dozade->Init() && dozade->ASC_BuildPlugLists(&mainPlug, units) == 0) {
    if (parseOnly)
      succeeded = dozade->ASC_Parse() == 0;
    else
      succeeded = dozade->ASC_Compile(needsRSLPreloader) == 0;
  }

  // A compiler that could not run (it failed to start, or failed inside)
  // leaves classes uncompiled: that is an error of the compile, so that
  // no movie goes out without its code.
  if (dozade && !succeeded && errorCount == errorsBefore && !units.empty()) {
    // Reached only when the compiler counted no error of its own, so a real message is not
    // followed by this vague one. currentBytes is still set, so ReportOwnError just counts it and
    // the broadcast below includes it.
    CStringZ text;
    text.LoadString("$$$/IDS_AS3_ERROR_CODEGENERATEFAILED=Unknown error generating byte code.");
    ReportOwnError(text);
  }
  const int32_t errors = errorCount - errorsBefore;
  const int32_t warnings = warningCount - warningsBefore;
  // Remembered beyond this call: ReportOwnError uses these three values to tell corrected totals
  // while the movie is written.
  totalsMuted = (f & kASCFlagNoTotals) != 0;
  shownErrors = errors;
  shownWarnings = warnings;
  if (!totalsMuted && (errors != 0 || warnings != 0))
    ksacompiler::messaging::GetCompilerErrorTotalsBroadcaster().BroadcastMessage({errors, warnings});
  // Reported errors outweigh the compiler's own answer: a run that returned 0 but counted an error
  // is a failure.
  if (errors != 0)
    succeeded = false;
  if (!succeeded) {
    // The caller must not see part of the bytecode, nor go on to add a preloader for a movie that
    // did not compile.
    needsRSLPreloader = false;
    blocks.clear();
  }
  currentBytes = nullptr;
  currentMovieContext = nullptr;
  return succeeded;
}

// A unit without a handler also falls back to the main handler, so an initialised driver does not
// answer null.
AuthCompilerHandler* AuthASC::FindHandler(const std::string& handlerKey) {
  if (!initialized)
    return nullptr;
  auto it = plugs.find(handlerKey);
  if (it != plugs.end() && it->second && it->second->handler)
    return it->second->handler;
  return &mainHandler;
}

void AuthASC::AddBaseClassInstanceNames(const CString& baseClass, const InstanceNameMap& instances) {
  if (initialized && dozade)
    dozade->ASC_AddBaseClassInstanceNames(Utf8(baseClass).c_str(), instances);
}

// ---- Tags ------------------------------------------------------------------

void AuthASC::ReportOwnError(const CString& text, const CString& location) {
  ++errorCount;
  CompilerErrorInfo info;
  AuthCompilerHandler::TraceString(document, location, text, CString(), &info);
  // After the compile (while its movie is written) the totals it gave
  // are told again with this error counted.
  if (!currentBytes && !totalsMuted) {
    // If the compile told 2 errors and 1 warning, an error found while writing the movie makes it
    // tell 3 and 1.
    ++shownErrors;
    ksacompiler::messaging::GetCompilerErrorTotalsBroadcaster().BroadcastMessage({shownErrors, shownWarnings});
  }
}

// The compiler gets the next free id and answers the one after those it used. Given 10 and
// answered 14, ids 10 to 13 are taken and the movie goes on at 14. Equal values mean no id was
// used.
void AuthASC::TakeNextCharacterId(int answered, int given, AuthASCMovie* movie) {
  if (answered == given || !movie)
    return;
  // A movie holds character ids up to 65535; ids below the next free one
  // are taken. Such an answer is the compiler's fault, never wrapped.
  if (answered < given || answered > 0xFFFF) {
    // Given 10, both 9 and 70000 end here. The movie's next id stays unchanged and the error is
    // counted.
    CStringZ text;
    text.ReplaceInString(
        "$$$/IDS_AS3_ERROR_CHARACTERID=The compiler's tags need the character id @0, which the movie cannot use: "
        "the next free id is @1 and a movie holds ids up to 65535.",
        answered, given);
    ReportOwnError(text);
    return;
  }
  movie->SetNextCharacterId(static_cast<uint16_t>(answered));
}

// True says that the compiler was asked, not that the export went well: an unusable character id
// still gives true and shows in the error count.
bool AuthASC::ExportTagsForFrame(bool firstFrameOnly, AuthASCMovie* movie) {
  if (!initialized || !dozade)
    return false;
  // The tags arrive through HandleWriteTags during the call below, which writes to this movie and
  // drops them when it is null.
  currentMovieContext = movie;
  const int given = movie ? movie->NextCharacterId() : 0;
  const int answered = dozade->ASC_ExportTagsForFrame(given, firstFrameOnly);
  TakeNextCharacterId(answered, given, movie);
  currentMovieContext = nullptr;
  return true;
}

int AuthASC::ExportTagsForClass(const CString& className, AuthASCMovie* movie) {
  // Cleared before the early return, so a caller does not read the reason of an earlier class.
  exportFailure = CString();
  if (!initialized || !dozade)
    return 0;
  currentMovieContext = movie;
  // The result comes by callback: HandleWriteTags stores the id when it is called with the name
  // set here. If that does not happen, the 0 remains and is returned.
  exportedClassCharId = 0;
  exportedClassName = &className;
  const int given = movie ? movie->NextCharacterId() : 0;
  const int answered = dozade->ASC_ExportTagsForClass(given, Utf8(className).c_str());
  exportFailure = CString::FromUtf8(dozade->ExportFailure());
  TakeNextCharacterId(answered, given, movie);
  currentMovieContext = nullptr;
  // The pointer refers to the caller's string and must not outlast this call.
  exportedClassName = nullptr;
  return exportedClassCharId;
}

// ---- Callbacks -------------------------------------------------------------

void AuthASC::HandleError(const std::string& handlerKey, const std::string& file, bool keepLocation, int line,
                          int column, const std::string& message, const std::string& second, int code,
                          bool warning) {
  if (!initialized)
    return;
  AuthCompilerHandler* handler = FindHandler(handlerKey);
  if (!handler)
    return;
  ++(warning ? warningCount : errorCount);
  // Unless the location is to be kept, an error in the file of the unit made last is passed on
  // without one: empty file, line and column -1.
  if (!keepLocation && file == lastUnitPathspec)
    handler->error(std::string(), -1, -1, message, second, code, warning);
  else
    handler->error(file, line, column, message, second, code, warning);
}

void AuthASC::HandleWriteBytes(const std::string& className, const std::string& unitName, const uint8_t* bytes,
                               int32_t length, bool firstFrame, bool preloader) {
  if (!initialized || !currentBytes)
    return;
  bytesWritten = true;
  auto block = std::make_unique<BytesInfo>();
  // An empty or null block is still recorded with its names and frame. Otherwise the bytes are
  // copied, so the block does not depend on the caller's buffer.
  if (bytes && length > 0) {
    block->bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
    std::copy(bytes, bytes + length, block->bytes.get());
    block->length = length;
  }
  block->unitName = unitName;
  block->className = className;
  block->firstFrame = firstFrame;
  (preloader ? preloaderBytes : *currentBytes).push_back(std::move(block));
}

// Answers by handing units to the compiler. Units the movie supplies for linked symbols come
// first; if none has the wanted name, GetNewCompilerPlug is tried. When that finds nothing either,
// no unit is added.
void AuthASC::HandleFindDefinition(const std::string& className) {
  if (!initialized || !dozade)
    return;
  const CString name = CString::FromUtf8(className);
  AuthCompilerPlug* held = nullptr;
  if (AuthASCMovie* movie = currentMovieContext) {
    std::vector<AuthCompilerPlug*> linked;
    movie->GetPlugsForLinkedLibrarySymbol(name, linked);
    // CompileFrames leaves the context null, so if the movie makes its units through it in the
    // call above, later callbacks would lose the movie without this line.
    currentMovieContext = movie;
    for (AuthCompilerPlug* unit : linked) {
      if (!unit)
        continue;
      // Done before the unit is handed over, so the compiler receives it with the instances
      // declared for its class as a base.
      MergeInBaseClassInstanceMap(unit);
      // The wanted class is held back and added after the loop; units of other names go to the
      // compiler at once.
      if (unit->classname == className)
        held = unit;
      else
        dozade->ASC_AddCompilerPlug(unit);
    }
  }
  if (!held)
    held = GetNewCompilerPlug(className, name);
  if (held)
    dozade->ASC_AddCompilerPlug(held);
}

bool AuthASC::HandleHasPackage(const std::string& package) {
  if (!initialized)
    return false;
  const CString name = CString::FromUtf8(package);
  // The folders of the class path are asked first. A package that exists just in the linkage names
  // of library symbols is known while a movie is being exported.
  if (packageManager.PackageDirectoryExists(package))
    return true;
  return currentMovieContext && currentMovieContext->LinkedLibrarySymbolHasPackage(name);
}

bool AuthASC::HandleHasDefinition(const std::string& className) {
  if (!initialized)
    return false;
  const CString name = CString::FromUtf8(className);
  const std::string location = packageManager.GetClassDefinitionLocation(className, 0);
  // A location alone is not enough; the file has to exist. Failing that, a library symbol of the
  // current movie linked to the class also counts as a definition.
  if (!location.empty() && AuthASCPackageManager::FileExists(location, 0))
    return true;
  return currentMovieContext && currentMovieContext->HasLinkedLibrarySymbol(name);
}

// Walks the SWF tags from the start and stops at the first one that is cut off or ends the movie.
// For the bytes 43 02 FF FF FF the header is 0x0243: code 9, length 3, so the tag takes 2 + 3 = 5
// bytes and 5 is returned.
size_t AuthASC::WholeTagsLength(const uint8_t* bytes, size_t length) {
  if (!bytes)
    return 0;
  size_t at = 0;
  // at never passes length, so this difference cannot wrap; writing it as at + 2 <= length would
  // give up that pattern.
  while (length - at >= 2) {
    const unsigned header = bytes[at] | (bytes[at + 1] << 8);
    const unsigned code = header >> 6;
    size_t size = header & 0x3F;
    size_t head = 2;
    // The value 0x3F is not a length but says that a 32-bit little-endian length follows, making
    // the head 6 bytes.
    if (size == 0x3F) {
      if (length - at < 6)
        break;
      // Widened before shifting, because a byte of 0x80 or more shifted by 24 would overflow a
      // signed int.
      size = static_cast<size_t>(bytes[at + 2]) | static_cast<size_t>(bytes[at + 3]) << 8 |
             static_cast<size_t>(bytes[at + 4]) << 16 | static_cast<size_t>(bytes[at + 5]) << 24;
      head = 6;
    }
    // Compared by subtraction, since adding a huge length to the position could overflow. With 5
    // bytes in all and a header claiming 4, 4 > 3 stops the walk and the tag is left out.
    if (size > length - at - head)
      break;
    // An end tag would end the movie where the class's tags stand.
    if (code == 0)
      break;
    at += head + size;
  }
  return at;
}

void AuthASC::HandleWriteTags(int32_t characterId, const std::string& className, const uint8_t* bytes,
                              int32_t length) {
  AuthASCMovie* movie = currentMovieContext;
  if (!movie)
    return;
  const size_t whole = length > 0 ? WholeTagsLength(bytes, static_cast<size_t>(length)) : 0;
  if (whole > 0)
    movie->WriteTagBytes(bytes, static_cast<int>(whole));
  const CString name = CString::FromUtf8(className);
  // The class is mapped to its character even when no whole tag was written.
  movie->AddSymbolClassMapping(characterId, name);
  if (exportedClassName && *exportedClassName == name)
    exportedClassCharId = characterId;
}

namespace {

// The descriptive name of the runtime shared library of the SWC path, or
// empty (also without a global list).
CString DescriptiveNameForRSL(const CString& swcPath) {
  const GlobalRSLPathInfoList* list = GlobalRSLPathInfoList::GetSingleton();
  if (!list)
    return CString();
  for (const GlobalRSLPathInfo* entry = list->head; entry; entry = entry->next)
    if (entry->GetSWCPath() == swcPath || entry->resolvedSwcPath == swcPath)
      return entry->descriptiveName;
  return CString();
}

// text may be null, for a code that is recorded and not shown.
struct AuthMessage {
  int code;
  bool warning;
  const char* text;
};

// The entries are found by code, not by position. A code missing here is treated as an error with
// the unknown-code text.
constexpr AuthMessage kAuthMessages[] = {
    {5000, false,
     "$$$/IDS_AS3_ERROR_SYMBOLCLASSBASE=The class '@0' must subclass '@1' since it is linked to a library symbol of "
     "that type."},
    {5001, false,
     "$$$/IDS_AS3_ERROR_PACKAGEDDEFLOC=The name of package '@0' does not reflect the location of this file. Please "
     "change the package definition's name inside this file, or move the file. @1"},
    {5002, true,
     "$$$/IDS_AS3_ERROR_SWCDEFUSINGFRAMESCRIPTS=The frame scripts of the symbol '@0' have been ignored because a "
     "compiled clip contains a definition for @1. To override the @2 definition, place a custom class file within "
     "your classpath."},
    {5003, false, "$$$/IDS_AS3_ERROR_CODEGENERATEFAILED=Unknown error generating byte code."},
    {5004, true,
     "$$$/IDS_AS3_ERROR_NOPLAYERGLOBAL=The file '@0', which is required for typechecking ActionScript 3.0, could not "
     "be found. You may need to reinstall Kesto."},
    {5005, false, "$$$/IDS_AS3_ERROR_OPTIMIZEFAILED=Unknown error optimizing byte code."},
    {5006, false,
     "$$$/IDS_AS3_ERROR_MORETHANONEDEFINITION=An ActionScript file can not have more than one externally visible "
     "definition: @0, @1"},
    {5007, false,
     "$$$/IDS_AS3_ERROR_MUSTHAVEONEDEFINITION=An ActionScript file must have at least one externally visible "
     "definition."},
    {5008, false,
     "$$$/IDS_AS3_ERROR_WRONGDEFINITIONNAME=The name of definition '@0' does not reflect the location of this file. "
     "Please change the definition's name inside this file, or rename the file. @1"},
    {5009, false,
     "$$$/IDS_AS3_ERROR_SWCDEFNOTFOUND=A compiled clip definition could not be found, which could be due to a class "
     "name conflict. Please ensure that all library symbols and compiled clips have unique class names in their "
     "linkage properties."},
    {5010, true,
     "$$$/IDS_AS3_ERROR_RSLREQUIRESEXPORTCLASSFRAME=Use of a custom preloader loop with the RSL @0 requires that the "
     "export classes frame be set after the end of the preloader loop to avoid VerifyErrors."},
    {5011, true,
     "$$$/IDS_AS3_ERROR_RSLCLASSDEPENDENCYINLOADERFRAME=Code exported in frame 1 directly depends on a definition in "
     "the RSL @0 which may cause VerifyErrors due to the use of a custom preloader loop: @1"},
    {5012, true, nullptr},
};

// Here the class is both @0 and @1, whereas the table's text for 5002 has the symbol as @0 and the
// class as @1 and @2.
constexpr const char* kMainTimelineFrameScriptsIgnored =
    "$$$/IDS_AS3_ERROR_SWCDEFUSINGFRAMESCRIPTS_DOCCLASS=The main timeline's frame scripts have been ignored because "
    "a compiled clip contains a definition for @0. To override the @1 definition, place a custom class file within "
    "your classpath.";
constexpr const char* kPreloaderLoopFeature =
    "$$$/IDS_AS3_ERROR_RSLREQUIRESEXPORTCLASSFRAME_FEATURE_NAME=Use of a custom preloader loop with the RSL for @0 "
    "requires that the export classes frame be set after the end of the preloader loop to avoid VerifyErrors.";
constexpr const char* kLoaderFrameFeature =
    "$$$/IDS_AS3_ERROR_RSLCLASSDEPENDENCYINLOADERFRAME_FEATURE_NAME=Code exported in frame 1 directly depends on a "
    "definition in the RSL for @0 which may cause VerifyErrors due to the use of a custom preloader loop: @1";
constexpr const char* kUnknownAuthoringMessage =
    "$$$/IDS_AS3_ERROR_UNKNOWNAUTHORING=The compiler reported an error of code @0 that this version does not know.";

}  // namespace

void AuthASC::HandleAuthError(const std::string& handlerKey, int code, const std::string& first,
                              const std::string& second) {
  if (!initialized)
    return;
  const AuthMessage* entry = nullptr;
  for (const AuthMessage& message : kAuthMessages)
    if (message.code == code)
      entry = &message;
  const bool warning = entry && entry->warning;
  ++(warning ? warningCount : errorCount);

  const CString key = CString::FromUtf8(handlerKey);
  CString p0 = CString::FromUtf8(first);
  CString p1 = CString::FromUtf8(second);
  CString p2;
  // The count was already raised above, as the table marks this code a warning, so it is taken
  // back here.
  if (code == 5012) {
    // A library the movie preloads: recorded for the warning after the
    // export, not counted, not shown now.
    --warningCount;
    // The two lists run in parallel: the name at an index belongs to the library at the same index
    // and is empty when none is known.
    preloadedLibraries.push_back(p0);
    preloadedLibraryNames.push_back(DescriptiveNameForRSL(p0));
    return;
  }
  const char* text = entry ? entry->text : kUnknownAuthoringMessage;
  if (!entry) {
    p0.Format(u"%i", code);
  } else if (code == 5002) {
    // An empty first value stands for the main timeline. For "" and "Foo" both places of the text
    // read Foo. With a symbol name given, the class is repeated as the third value instead.
    if (first.empty()) {
      text = kMainTimelineFrameScriptsIgnored;
      p0 = p1;
    } else {
      p2 = p1;
    }
  } else if (code == 5010 || code == 5011) {
    // When the library has a descriptive name, it replaces the path and the text changes to the
    // wording made for names. Otherwise the table's text shows the path.
    const CString name = DescriptiveNameForRSL(p0);
    if (!name.IsEmpty()) {
      p0 = name;
      text = code == 5010 ? kPreloaderLoopFeature : kLoaderFrameFeature;
    }
  }

  CString location;
  bool inSwc = false;
  bool inCompiledClip = false;
  // For 5000 the class at fault is the first value; for the other codes the handler key names the
  // class whose location is shown.
  const CString located = code == 5000 ? CString::FromUtf8(first) : key;
  if (GetClassDefinitionLocation(located, location, inSwc, true, false, &inCompiledClip) && inCompiledClip) {
    CStringZ clip;
    clip.ReplaceInString("$$$/IDS_FILE_LOCATION_SWC_FORMAT=@0 (Compiled Clip)", location);
    location = clip;
  }
  CStringZ message;
  message.ReplaceInString(text, p0, p1, p2);
  if (AuthCompilerHandler* handler = FindHandler(handlerKey))
    handler->error(location.ToUtf8(), code == 5004 ? 0 : 1, 1, message.ToUtf8(), std::string(), code, warning);
}

void AuthASC::HandleAddSizeReportEntry(int kind, const std::string& name, const std::string& dependency,
                                       int32_t size) {
  // With a dependency both names go into one entry: "A" and "B" give "A dependency B".
  CString text = CString::FromUtf8(name);
  if (!dependency.empty()) {
    CStringZ depends;
    depends.ReplaceInString("$$$/SizeReport/DependsName=@0 dependency @1", text, CString::FromUtf8(dependency));
    text = depends;
  }
  if (currentMovieContext)
    currentMovieContext->AddSizeReportEntry(kind, text, size);
}

void AuthASC::HandlePlyxSDKMetadataWarning(const std::string& metadataName) {
  CStringZ line;
  line.ReplaceInString("$$$/IDS_PLYX_METADATA_WARNING_FORMAT=^Q@0^Q metadata", CString::FromUtf8(metadataName));
  CString text = line;
  // The text carries ^Q where a quotation mark belongs. Each warning ends in a carriage return, so
  // the collected text has one line per metadata name.
  text.Replace(u"^Q", u"\"");
  plyxMetadataText += text;
  plyxMetadataText += u'\r';
}
