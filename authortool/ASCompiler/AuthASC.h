// The ActionScript 3 compile driver of a document.
//
// AuthASC drives every ActionScript 3 compile of a document: the movie
// builder's timeline classes become class units (CompileFrames), one call
// compiles them all with the main unit that carries the document's
// settings (CompilePlugs), and while the movie is written the compiler
// exports the tags of each frame and linked class (ExportTagsForFrame,
// ExportTagsForClass). The compiler is reached through a dozade
// (AuthASCDozade.h) made fresh for each compile; it answers through the
// Handle... callbacks, which run inside the call that started the work.
//
// One driver exists per document, shared and counted (GetInstance,
// ReleaseInstance); the last release destroys it with its units, their
// handlers and the dozade. A driver made without `initialize` answers every
// operation with false, null, 0 or an empty text and compiles nothing.
// Nothing here throws or shows a message; compiler messages reach the user
// through the units' message handlers (AuthCompilerHandler.h).
//
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ASCompiler/AuthCompilerHandler.h"
#include "ASCompiler/CompileUnits.h"
#include "ASCompiler/paths/AuthASCPackageManager.h"
#include "ASCompiler/paths/ClassPathLists.h"
#include "mivrel/String.h"

class AuthASCDozade;
class AuthASCMovie;
class CSketchDoc;
class GlobalRSLPathInfo;
namespace documentservices {
struct PlayerTarget;
}

// The compile flags word.
enum : int32_t {
  kASCFlagDebug = 0x1,
  kASCFlagStrict = 0x2,
  kASCFlagCoach = 0x4,
  kASCFlagParseOnly = 0x8 | 0x10,
  kASCFlagNoTotals = 0x20,
  kASCFlagUseAS3Namespace = 0x40,
  kASCFlagLateExportFrame = 0x80,
  kASCFlagOutputSwf = 0x100,
  kASCFlagOmitTrace = 0x200,
  kASCFlagOutputSwc = 0x400,
  kASCFlagAutoDeclare = 0x1000,
  kASCFlagRSLPreloaderEvent = 0x2000,
  kASCFlagRSLLinkageSuppressed = 0x4000,
};

// The kind code of the player's MovieClip, Sprite, Font, SimpleButton,
// BitmapData and Sound classes (3 to 8, whole names, either spelling of the
// package root); 0 for any other name.
int ClassnameToSubclassType(const CString& className);

class AuthASC {
 public:
  // The document's shared driver: made with these flags on first use, then
  // counted; `debugging` has no effect. Each instance given out is released
  // once.
  static AuthASC* GetInstance(CSketchDoc* doc, bool debugging, bool cacheClasses, bool initialize);
  // Null does nothing; a driver that is no document's shared one is
  // destroyed at once.
  static void ReleaseInstance(AuthASC* driver);

  AuthASC(CSketchDoc* doc, bool cacheClasses, bool initialize);
  ~AuthASC();
  AuthASC(const AuthASC&) = delete;
  AuthASC& operator=(const AuthASC&) = delete;

  // ---- Compile ----------------------------------------------------------
  // Makes and registers the unit of one class (a unit registered under the
  // same class before is freed). The functions stay the timeline's.
  AuthCompilerPlug* CompileFrames(const CString& scriptname, const CString& filename, const CString& pathspec,
                                  const CString& classname, const CString& base_classname,
                                  const CString& expectedBaseClass, const CString& initScriptString,
                                  TimelineInfo* timeline, bool class_provided, bool exportInFirstFrame,
                                  bool compiledClipSymbol, bool onStageBeforeExportFrame, InstanceNameMap* instances,
                                  bool isSwcPlug, bool isMainTimeline, AuthASCMovie* movie);
  // Compiles the main unit and every class unit; the bytecode blocks arrive
  // in `blocks`. True when the compile ran and reported no error; on
  // failure `blocks` is emptied.
  bool CompilePlugs(const CString& pathspec, BytesInfoList& blocks, int swfVersion, AuthASCMovie* movie, int flags);
  // The message handler of the unit registered under the key, the main
  // handler for any other key; null when not initialised.
  AuthCompilerHandler* FindHandler(const std::string& handlerKey);
  // Tells the running compile the instances a base class declares.
  void AddBaseClassInstanceNames(const CString& baseClass, const InstanceNameMap& instances);

  // ---- Compile units ----------------------------------------------------
  // A unit for a class the compiler asks for that no timeline supplied, or
  // null (registered; a unit registered under the name before is freed).
  AuthCompilerPlug* GetNewCompilerPlug(const std::string& className, const CString& classNameUtf16);
  // Moves the instances declared for the unit's class as a base class into
  // the unit.
  void MergeInBaseClassInstanceMap(AuthCompilerPlug* unit);
  // Warns that instances of one name are declared as one type in the
  // classes on a user base class.
  static void IssueBaseClassInitScriptWarning(AuthASC* driver, const CString& baseClass,
                                              const InstanceNameScript& record);

  // ---- Tags, while the movie is written ---------------------------------
  bool ExportTagsForFrame(bool firstFrameOnly, AuthASCMovie* movie);
  // The character id of the class's tags, or 0; then ExportFailure says
  // why when the compiler said (empty otherwise).
  int ExportTagsForClass(const CString& className, AuthASCMovie* movie);
  const CString& ExportFailure() const { return exportFailure; }
  // Reports an error of the program's own, listed with the compiler's and
  // counted as theirs (a movie being written fails with it).
  void ReportOwnError(const CString& text, const CString& location = CString());

  // ---- Compiler callbacks (inside a call into the compiler) -------------
  void HandleError(const std::string& handlerKey, const std::string& file, bool keepLocation, int line, int column,
                   const std::string& message, const std::string& second, int code, bool warning);
  void HandleWriteBytes(const std::string& className, const std::string& unitName, const uint8_t* bytes,
                        int32_t length, bool firstFrame, bool preloader);
  void HandleFindDefinition(const std::string& className);
  bool HandleHasPackage(const std::string& package);
  bool HandleHasDefinition(const std::string& className);
  // Only the whole tags at the start of the bytes reach the movie: each
  // tag's length must fit in what is left, and an end tag ends them.
  void HandleWriteTags(int32_t characterId, const std::string& className, const uint8_t* bytes, int32_t length);
  // A message of the program's own table (codes 5000 to 5012) about the
  // unit of the key.
  void HandleAuthError(const std::string& handlerKey, int code, const std::string& first, const std::string& second);
  // A size-report entry of the movie being exported.
  void HandleAddSizeReportEntry(int kind, const std::string& name, const std::string& dependency, int32_t size);
  // Metadata that needs the component SDK, told after the export.
  void HandlePlyxSDKMetadataWarning(const std::string& metadataName);
  void HandleSwfMetadata(int32_t width, int32_t height, int32_t frameRate, int32_t backgroundColor,
                         int32_t recursionLimit, int32_t timeLimit, const std::string& widthPercent,
                         const std::string& heightPercent, const std::string& pageTitle);
  void SetRSLPreloaderClassNames(const std::string& first, const std::string& second, const std::string& third,
                                 const std::string& files);
  void SetMissingLibraries(const std::string& groups);
  // The document's SWC cache: the key of the SWC at a path (empty for
  // none) and the bytes of a key (null for none).
  std::string SwcCacheGetHashForPath(const std::string& swcPath);
  const std::vector<uint8_t>* SwcCacheGetBytesForHash(const std::string& hash);
  // The length of the whole tags at the start of `bytes`.
  static size_t WholeTagsLength(const uint8_t* bytes, size_t length);

  // ---- Life cycle -------------------------------------------------------
  // Cleans up and drops the compiler link (before the debugger runs).
  void DeleteJNIDozade();
  void ClearCompilerPlug(AuthCompilerPlug* unit, bool deleteUnit);
  static void PurgeBytesInfo(BytesInfoList& blocks) { blocks.clear(); }
  static std::string GetLangCodeString();
  static bool LoadAS3ConfigPath();
  static bool LoadAS3LocConfigPath();

  // A compiler can be had (the driver is initialised and a compiler is
  // installed).
  bool IsReady() const;
  // The driver was made for compiling.
  bool IsAvailable() const { return initialized; }
  AuthASCDozade* Dozade() const { return dozade.get(); }
  CSketchDoc* Document() const { return document; }
  const AuthCompilerPlug& MainPlug() const { return mainPlug; }
  const std::map<std::string, std::unique_ptr<AuthCompilerPlug>>& Plugs() const { return plugs; }

  // ---- Class queries (AuthASCClassQueries.cpp) ---------------------------
  // The identifier rule of class names: the first unit an identifier
  // start, every later one an identifier part or "." (so a dotted package
  // path passes as one identifier); false for an empty text.
  static bool IsValidIdentifier(const CString& text);
  bool ClassDefinitionExists(const CString& className, bool noCompile, bool includeExtLibPath,
                             bool acceptPlayerClasses);
  // The class kind code (0 none, 1 a class, 2 a component class, 3 to 8 the
  // player's display, font, button, bitmap and sound classes).
  int GetClassDefinitionLocation(const CString& className, CString& location, bool& inLibrary, bool noCompile,
                                 bool includeExtLibPath, bool* inComponent);
  static void GetFilePath(const CString& location, CString& path);
  CString GetFilePath(const CString& location) const {
    CString path;
    GetFilePath(location, path);
    return path;
  }
  bool SwcDefinitionForClassExists(const CString& className, CString* componentName);
  // The hash keys of the document's SWC files that some item uses, added to `swcHashKeys`.
  void AddUsedSwcHashKeys();
  int RunCompileForClassDefLoc(const std::string& className, CString& location, bool& inLibrary, bool inComponent,
                               bool includeExtLibPath, int defaultCode);
  std::string GetClassInfoXML(const std::string& className, bool includeExtLibPath);
  // The three values of a class description, read by their distances from
  // the start (n = the class name's length in UTF-16 units): the location
  // from n + 52 to the next quotation mark, the kind 8 after that mark, the
  // library flag 17 after the kind's closing mark. False when a value has
  // no closing mark (every position is checked against the text's end).
  static bool ReadClassInfo(const CString& info, int nameLength, CString& location, CString& kind, CString& library);
  std::string GenerateClassXML(const CString& className);
  // The query cache: the last compiler-backed answer.
  CString queryClass;
  CString queryLocation;
  bool queryInLibrary = false;
  bool queryInComponent = false;
  int queryResult = 0;

  // ---- Implicit imports and the player library (AuthASCImplicitImports.cpp)
  struct ImplicitImport {
    std::string text;
    int32_t swfVersion = 9;
    int32_t vayloVersion = 10;
    int32_t kestoLiteVersion = 40;
  };
  static std::vector<ImplicitImport> s_implicitImports;
  static std::vector<CString> s_importNames;
  static bool s_loadedImplicitImports;
  static bool LoadImplicitImportsXML();
  // Reads a table text into the lists (emptied first); false when it is no
  // XML (what was read before the fault stays).
  static bool ReadImplicitImports(const char* bytes, size_t length, std::vector<ImplicitImport>& table,
                                  std::vector<CString>& names);
  static bool FindImplicitImport(const CString& className);
  // The player's class definitions file: the target player's (player, else
  // the document's) resolved against the document's folder, else the
  // program's own.
  static CString GetPlayerglobalPath(CSketchDoc* doc, const documentservices::PlayerTarget* player);
  // The target player's class definitions file (player, else the document's
  // target player) resolved against base; empty when no player or its library
  // names none.
  static CString GetTargetPlayerglobalPath(CSketchDoc* doc, const documentservices::PlayerTarget* player,
                                           const CString& base);
  // The folder of the program's own player class definitions (no final "/").
  static CString GetOwnPlayerglobalFolder();
  void AddImplicitImports(int flags, int swfVersion, const documentservices::PlayerTarget* player);

  // ---- Path lists (ClassPathLists.h) --------------------------------------
  static int FindSubPathInClassPath(const CString& list, const CString& entry) {
    return as3paths::FindSubPathInClassPath(list, entry);
  }
  static bool AddPathsToClassPath(CString& list, const CString& paths) {
    return as3paths::AddPathsToClassPath(list, paths);
  }

  // ---- SWF metadata, preloader names, missing libraries (AuthASCMetadata.cpp)
  struct SwfMetadata {
    uint8_t bits = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t widthPercent = 0;
    int32_t heightPercent = 0;
    int32_t frameRate = 0;
    uint32_t backgroundColor = 0;
    int32_t timeLimit = 0;
    int32_t recursionLimit = 0;
    CString pageTitle;
  };
  enum : uint8_t {
    kMetadataSize = 0x01,
    kMetadataPercent = 0x02,
    kMetadataFrameRate = 0x04,
    kMetadataBackground = 0x08,
    kMetadataTimeLimit = 0x10,
    kMetadataRecursionLimit = 0x20,
    kMetadataTitle = 0x40,
  };
  SwfMetadata swfMetadata;

  // ---- Runtime shared libraries and warnings after an export --------------
  // Copies the RSL files the movie refers to into the movie's folder
  // (ending in "/").
  void CopyRSLFiles(const CString& folder) const;
  static void CopyRSLFilesForSWC(const CString& entry, const CString& movieFolder);
  void ShowPlyxWarningDialog();
  void ShowMissingLibraryWarningDialogs();
  void ShowPreloaderWarningDialog(unsigned char);
  static void ShowOutOfMemoryWarningDialog();

  // ---- Components and SWC files (AuthASCComponents.cpp) -------------------
  // The key of a SWC a compile links against (each key once).
  void AddSwcToCompile(const CString& hashKey);
  // Adds a component to the SWC the compiler writes next; false without a
  // compiler link or when the compiler refuses it.
  bool AddComponentForExport(const CString& className, const CString& symbolName, const CString& catalogNamespace,
                             const CString& toolTip, const CString& iconFile, const CString& livePreviewFile,
                             const CString& customUiFile, int value);
  // Lets the compiler write the SWC at `swcFileName` of the components
  // added since the last compile, from the component movie written at
  // `moviePath`. False, the compiler not asked, after a compile with errors;
  // false (nothing written, an existing file kept) when no compile ran or
  // the compiler fails, which the Output panel is told.
  bool ExportSwc(const CString& moviePath);
  // Links the live-preview movie of a component class of the document's SWC
  // with the key, or of a component movie given whole: the description the
  // compiled clip reads, `bytes` the linked movie. Makes a compiler link
  // when the driver has none; empty (and no bytes) on any failure.
  std::string LinkLivePreviewForClassFromSwc(const CString& hash, const CString& className,
                                             std::vector<uint8_t>& bytes);
  std::string LinkLivePreviewFromSwf(const uint8_t* swf, long length, std::vector<uint8_t>& bytes);
  // The most SWC bytes handed to the compiler from the document's cache.
  static constexpr size_t kMaxSwcBytesForCompiler = 128u << 20;

  // ---- State --------------------------------------------------------------
  CString swcFileName;
  std::set<std::string> swcHashKeys;
  bool outOfMemorySeen = false;
  AuthASCPackageManager packageManager;
  BaseClassInstanceMaps* baseClassInstanceMaps = nullptr;  // the export coordinator's, not owned
  int32_t errorCount = 0;
  int32_t warningCount = 0;
  bool bytesWritten = false;
  std::string lastUnitPathspec;
  CString plyxMetadataText;
  bool omitDocClassPlug = false;
  bool needsRSLPreloader = false;
  BytesInfoList preloaderBytes;
  std::string preloaderClassNames[3];
  // Libraries the compile needed that the library path lacks, in the order
  // found, each once.
  std::vector<std::pair<const GlobalRSLPathInfo*, bool>> missingLibraries;
  std::vector<CString> preloadedLibraries;
  std::vector<CString> preloadedLibraryNames;
  CString rslFileList;

  static CString s_as3ConfigPath;
  static std::string s_as3ConfigPathUTF8;
  static CString s_as3LocConfigPath;
  static std::string s_as3LocConfigPathUTF8;

 private:
  // Registers a unit under its key; a unit registered there before is
  // freed with its handler.
  void RegisterPlug(std::unique_ptr<AuthCompilerPlug> unit);
  // Makes the next free character id the compiler answered the movie's.
  void TakeNextCharacterId(int answered, int given, AuthASCMovie* movie);

  CSketchDoc* document;
  bool initialized;
  AuthCompilerPlug mainPlug;
  AuthCompilerHandler mainHandler;
  std::map<std::string, std::unique_ptr<AuthCompilerPlug>> plugs;
  std::unique_ptr<AuthASCDozade> dozade;
  BytesInfoList* currentBytes = nullptr;
  AuthASCMovie* currentMovieContext = nullptr;
  int32_t exportedClassCharId = 0;
  const CString* exportedClassName = nullptr;
  CString exportFailure;
  // The totals the last compile told the Compiler Errors panel, unless it
  // was asked to tell none.
  bool totalsMuted = false;
  int32_t shownErrors = 0;
  int32_t shownWarnings = 0;
};
