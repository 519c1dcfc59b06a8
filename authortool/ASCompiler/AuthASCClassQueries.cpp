// The class queries of the compile driver: whether and where a class is
// defined (a class file of the source path, a SWC of the document, a
// library, the player's classes), of which kind it is, its description as
// XML, and the identifier rule of class names.
#include <cstddef>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryItem.h"
#include "Components/SwcCache.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCDozade.h"
#include "ASCompiler/PlayerClasses.h"
#include "AppFramework/DocumentServices.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/StringUtilities.h"

namespace {

constexpr const char* kClassXMLMarker = "dummy_for_GenerateClassXML";

// Reads the value that starts at `from` and ends before the next quotation
// mark; `end` gets the position of that mark (npos when there is none, and
// the value is then empty).
CString ValueAt(const std::u16string& text, size_t from, size_t& end) {
  // Set before the first return, so the callers can rely on end alone: npos means failure, while
  // an empty value with a valid end is a real empty attribute.
  end = std::u16string::npos;
  if (from > text.size())
    return CString();
  end = text.find(u'"', from);
  if (end == std::u16string::npos)
    return CString();
  return CString(text.substr(from, end - from));
}

}  // namespace

// Returns 3 to 8 for the listed runtime classes and 0 for any other name; 1 and 2 are left free
// because the location queries use them for ordinary and component classes. Names are compared in
// their runtime form, so display.Sprite, once ToRuntime has mapped it to the table's spelling,
// gives 4.
int ClassnameToSubclassType(const CString& className) {
  // The runtime's names, made once (a run over many symbols asks for each).
  static const struct {
    CString name;
    int code;
  } kPlayerClasses[] = {{playerclasses::Runtime(u"display.MovieClip"), 3},
                        {playerclasses::Runtime(u"display.Sprite"), 4},
                        {playerclasses::Runtime(u"text.Font"), 5},
                        {playerclasses::Runtime(u"display.SimpleButton"), 6},
                        {playerclasses::Runtime(u"display.BitmapData"), 7},
                        {playerclasses::Runtime(u"media.Sound"), 8}};
  const CString name = playerclasses::ToRuntime(className);
  for (const auto& entry : kPlayerClasses)
    if (name.Str() == entry.name.Str())
      return entry.code;
  return 0;
}

// The start rule applies to the first character alone; dots are accepted after it so that
// package-qualified names such as display.Sprite pass. An empty name fails.
bool AuthASC::IsValidIdentifier(const CString& text) {
  const std::u16string& s = text.Str();
  if (s.empty() || !IsIdentifierStart(s.front()))
    return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] != u'.' && !IsIdentifierPart(s[i]))
      return false;
  return true;
}

void AuthASC::GetFilePath(const CString& location, CString& path) {
  path = CString::FromUtf8(AuthASCPackageManager::GetFilePath(location.ToUtf8()));
}

// Asks the cheap sources first: player classes, source path, then the document's SWC files. A
// compile runs last, and just when noCompile is false and there is a document.
bool AuthASC::ClassDefinitionExists(const CString& className, bool noCompile, bool includeExtLibPath,
                                    bool acceptPlayerClasses) {
  if (!initialized || className.IsEmpty())
    return false;
  // queryClass names the last class that was settled by a compile. Its result is reused even when
  // it was 0, so asking again for a missing class costs no second compile.
  if (className.Str() == queryClass.Str() && !queryClass.IsEmpty())
    return queryResult != 0;
  queryClass.Empty();
  queryLocation.Empty();
  queryInLibrary = queryInComponent = false;
  queryResult = 0;
  if (acceptPlayerClasses && ClassnameToSubclassType(className) != 0)
    return true;
  if (packageManager.ClassDefinitionExists(className.ToUtf8()))
    return true;
  if (SwcDefinitionForClassExists(className, nullptr)) {
    queryInLibrary = queryInComponent = true;
    return true;
  }
  if (!noCompile && document) {
    queryResult = RunCompileForClassDefLoc(className.ToUtf8(), queryLocation, queryInLibrary, queryInComponent,
                                           includeExtLibPath, 0);
    // Named after the compile has returned: if the compile throws, queryClass is still empty and
    // no half-filled answer can be reused.
    queryClass = className;
    return queryResult != 0;
  }
  return false;
}

// Returns 0 for not found, 1 for an ordinary class, 2 for a component base class and 3 to 8 for
// player classes. For a class found in a SWC, location receives the component's library name
// instead of a source location.
int AuthASC::GetClassDefinitionLocation(const CString& className, CString& location, bool& inLibrary,
                                        bool noCompile, bool includeExtLibPath, bool* inComponent) {
  if (!initialized)
    return 0;
  if (!queryClass.IsEmpty() && className.Str() == queryClass.Str()) {
    location = queryLocation;
    inLibrary = queryInLibrary;
    if (inComponent)
      *inComponent = queryInComponent;
    return queryResult;
  }
  queryClass.Empty();
  queryLocation.Empty();
  queryInLibrary = queryInComponent = false;
  queryResult = 0;
  inLibrary = false;
  if (inComponent)
    *inComponent = false;
  // Player classes have no source location, so location stays as the caller passed it and
  // inLibrary alone tells where the class comes from.
  if (const int code = ClassnameToSubclassType(className)) {
    inLibrary = true;
    return code;
  }
  location = CString::FromUtf8(packageManager.GetClassDefinitionLocation(className.ToUtf8(), 0));
  if (location.IsEmpty()) {
    inLibrary = SwcDefinitionForClassExists(className, &location);
    if (inLibrary && inComponent)
      *inComponent = true;
  }
  int defaultCode = 0;
  // Both tests are needed: a SWC without a first user defines the class but leaves location empty.
  if (!location.IsEmpty() || inLibrary) {
    const int code = SketchUtilities::IsPlyxComponentBaseClass(className) ? 2 : 1;
    if (code == 2 || noCompile)
      return code;
    // The class is known to exist, so the compile can just refine its kind; if it yields no
    // readable information, the answer falls back to 1.
    defaultCode = 1;
  } else if (noCompile) {
    return 0;
  }
  // Tells the compile step that location holds a component name, which it must then keep.
  queryInComponent = inLibrary;
  const int code =
      RunCompileForClassDefLoc(className.ToUtf8(), location, inLibrary, queryInComponent, includeExtLibPath, defaultCode);
  queryResult = code;
  queryClass = className;
  queryLocation = location;
  queryInLibrary = inLibrary;
  if (inComponent)
    *inComponent = queryInComponent;
  return code;
}

// The first file in cache order that is used for export and has the definition wins. With a null
// componentName it is a plain yes or no question; without a match componentName is left untouched.
bool AuthASC::SwcDefinitionForClassExists(const CString& className, CString* componentName) {
  CSwcCache* cache = document ? document->GetSwcCache() : nullptr;
  if (!cache)
    return false;
  for (CSwc* swc : cache->GetFiles()) {
    if (!swc || !swc->GetUsedForExport() || !swc->HasDefinition(className))
      continue;
    if (componentName) {
      // The component's name: the library name of the first item that uses the file.
      componentName->Empty();
      if (CLibraryItem* user = swc->GetFirstUser())
        user->GetNameForLibrary(*componentName);
    }
    return true;
  }
  return false;
}

// Adds the files used for export, whichever class is being asked about. It just inserts, so keys
// added earlier, for instance through AddSwcToCompile, remain.
void AuthASC::AddUsedSwcHashKeys() {
  CSwcCache* cache = document ? document->GetSwcCache() : nullptr;
  if (!cache || !initialized)
    return;
  for (CSwc* swc : cache->GetFiles()) {
    if (!swc || !swc->GetUsedForExport())
      continue;
    swcHashKeys.insert(swc->GetHash().ToUtf8());
  }
}

int AuthASC::RunCompileForClassDefLoc(const std::string& className, CString& location, bool& inLibrary,
                                      bool inComponent, bool includeExtLibPath, int defaultCode) {
  // A call through the link is still running, and GetClassInfoXML would destroy that link. The
  // nested question is therefore answered from the default code or from the definitions the
  // running compiler already has.
  if (dozade && dozade->CallDepth() >= 1) {
    if (defaultCode != 0)
      return defaultCode;
    if (dozade->ASC_HasSwcDefinition(className.c_str())) {
      inLibrary = true;
      return 1;
    }
    return 0;
  }
  const std::string info = GetClassInfoXML(className, includeExtLibPath);
  if (info.empty())
    return defaultCode;
  CString foundLocation, kind, library;
  // The length is taken from the decoded name because ReadClassInfo indexes UTF-16 text; the UTF-8
  // byte count would shift all offsets for a non-ASCII name.
  if (!ReadClassInfo(CString::FromUtf8(info), CString::FromUtf8(className).GetLength(), foundLocation, kind, library))
    return defaultCode;
  // Must precede the assignment to inLibrary below, since it tests the value the caller passed in.
  if (!(inLibrary && inComponent))
    location = foundLocation;
  inLibrary = library.Str() == u"true";
  if (kind.Str() == u"plyx")
    return 2;
  if (kind.Str() == u"object")
    return 1;
  // Any other kind is taken as a class name: the runtime name of display.MovieClip gives 3, an
  // unlisted one gives 0 rather than defaultCode.
  return ClassnameToSubclassType(kind);
}

// Reads three quoted values by fixed distances, not by parsing, so it depends on the exact layout
// of the compiler's text. False means that a closing quotation mark was missing; the outputs may
// then be partly filled.
bool AuthASC::ReadClassInfo(const CString& info, int nameLength, CString& location, CString& kind, CString& library) {
  const std::u16string& text = info.Str();
  if (nameLength < 0)
    return false;
  size_t end = 0;
  // For a name of 10 characters the location starts at index 62. If its closing mark is at 70, the
  // kind starts at 78; if that one ends at 84, the library value starts at 101.
  location = ValueAt(text, static_cast<size_t>(nameLength) + 52, end);
  // Without this check the next offset would wrap around from npos to a small index and read from
  // the start of the text.
  if (end == std::u16string::npos)
    return false;
  kind = ValueAt(text, end + 8, end);
  if (end == std::u16string::npos)
    return false;
  library = ValueAt(text, end + 17, end);
  return end != std::u16string::npos;
}

// Returns an empty string when the setup fails, which RunCompileForClassDefLoc turns into its
// default code.
std::string AuthASC::GetClassInfoXML(const std::string& className, bool includeExtLibPath) {
  if (!document)
    return std::string();
  // Each query gets a fresh link, so pointers to the earlier one are invalid from here on.
  dozade.reset();
  dozade = MakeAuthASCDozade(this);
  if (!dozade || !dozade->Init())
    return std::string();
  const CString constants = document->GetPublishProfileString(u"Vector", u"AS3 Config Const", u"");
  const CString playerId = document->GetPublishProfileString(u"Vector", u"External Player", u"");
  documentservices::PlayerTarget target;
  // Stays null when the profile names no external player or the named one is not found; both uses
  // below receive that null.
  const documentservices::PlayerTarget* player =
      !playerId.IsEmpty() && documentservices::FindPlayer(playerId, target) ? &target : nullptr;
  mainPlug.configConstStr = constants.ToUtf8();
  mainPlug.playerGlobalSwcPath = GetPlayerglobalPath(document, player).ToUtf8();
  packageManager.Init();
  mainPlug.sourcePathStr = packageManager.sourcePath.ToUtf8();
  mainPlug.libPathStr = packageManager.libPath.ToUtf8();
  if (includeExtLibPath)
    mainPlug.extLibPathStr = packageManager.extLibPath.ToUtf8();
  // mainPlug is kept between compiles, so script and file names of an earlier one are cleared
  // before the class query.
  mainPlug.class_provided = false;
  mainPlug.script.clear();
  mainPlug.pathspec.clear();
  mainPlug.scriptname.clear();
  mainPlug.filename.clear();
  mainPlug.swcFileName.clear();
  mainPlug.flags = kASCFlagOutputSwf | kASCFlagCoach | kASCFlagStrict;
  mainPlug.swfVersion = document->GetPublishProfileInt(u"Vector", u"Version", 11);
  if (!document->GetSwcCache())
    return std::string();
  AddUsedSwcHashKeys();
  // mainPlug borrows the driver's own key collection, which therefore has to outlive the compiler
  // call.
  mainPlug.swcHashKeys = &swcHashKeys;
  if (LoadAS3LocConfigPath())
    mainPlug.enabled_file = s_as3LocConfigPathUTF8 + "EnabledWarnings.xml";
  AddImplicitImports(0, mainPlug.swfVersion, player);
  return dozade->ASC_GetInfoForClass(&mainPlug, className.c_str());
}

std::string AuthASC::GenerateClassXML(const CString& className) {
  if (!initialized || !ClassDefinitionExists(className, true, false, true) || !document || !document->GetSwcCache())
    return std::string();
  AddUsedSwcHashKeys();
  CString location;
  bool inLibrary = false;
  GetClassDefinitionLocation(className, location, inLibrary, true, false, nullptr);
  CString pathspec;
  // A class from a library or the player needs no source file, so its pathspec stays empty; a
  // class from the source path cannot be compiled without one.
  if (!inLibrary) {
    GetFilePath(location, pathspec);
    if (pathspec.IsEmpty())
      return std::string();
  }
  TimelineInfo timeline;
  const int settingFlags = document->GetPublishProfileInt(u"Vector", u"AS3Flags", 0);
  const bool useNamespace = document->GetPublishProfileInt(u"Vector", u"UseAS3Namespace", 1) != 0;
  swcFileName = CString::FromUtf8(kClassXMLMarker);
  const CString movieClip = playerclasses::Runtime(u"display.MovieClip");
  if (!CompileFrames(className, location, pathspec, className, movieClip, movieClip, CString(), &timeline, true, true,
                     false, false, nullptr, inLibrary, false, nullptr))
    return std::string();
  BytesInfoList blocks;
  // Just the strict and coach bits of the profile's flags are taken over; other bits set there do
  // not reach this compile.
  const int flags =
      (settingFlags & (kASCFlagStrict | kASCFlagCoach)) | (useNamespace ? 0x440 : kASCFlagOutputSwc);
  const bool compiled =
      CompilePlugs(pathspec, blocks, document->GetPublishProfileInt(u"Vector", u"Version", 11), nullptr, flags);
  // The compiled bytes are not needed: the XML is asked from the link that has just done the
  // compile, so this must happen before the link is replaced.
  blocks.clear();
  std::string xml;
  if (compiled && dozade)
    xml = dozade->ASC_GenerateClassXML(className.ToUtf8().c_str());
  // The unit refers to this call's timeline record: it goes with it.
  if (auto it = plugs.find(className.ToUtf8()); it != plugs.end()) {
    // Also reached when CompilePlugs failed. The pointer is released from the map entry first, so
    // that erase does not destroy the unit handed to ClearCompilerPlug.
    ClearCompilerPlug(it->second.release(), true);
    plugs.erase(it);
  }
  return xml;
}
