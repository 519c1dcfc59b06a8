// Stand-in for the class paths of ActionScript 3 compiles, the class
// queries, the implicit imports and the runtime shared libraries, until the
// class path subsystem replaces it:
// - the paths are the document's settings as they stand, unresolved;
// - no class file is ever found; the queries know the player's default
//   base classes only (in the player class library);
// - the implicit imports import the player's packages whole;
// - no runtime shared library is copied and no warning dialog is shown;
// - the compiler's SWF metadata, preloader class names and missing
//   libraries are not applied, and the document's SWC cache answers
//   nothing (the compiler asks for neither yet).
#include <array>

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/PlayerClasses.h"
#include "ASCompiler/shared/AsKeywords.h"
#include "ASCompiler/standin/ClassPaths.h"
#include "ASCompiler/standin/LibraryPaths.h"
#include "Publish/PubSwfProperties.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/StringUtilities.h"

void AuthASCPackageManager::Init() {
  if (m_loaded || !m_document)
    return;
  m_loaded = true;
  LibraryPathInfo* list = nullptr;
  bool owned = false;
  CPubSwfProperties::GetClasspathsForDocument(m_document, &m_sourcePath, &list, &owned, nullptr);
  LibraryPathInfo::GetPathStringsFromList(list, m_libraryPath, m_externalLibraryPath);
  if (owned)
    LibraryPathInfo::DeleteLinkedList(list);
}

void AuthASCPackageManager::AddToClassPath(const CString& entry) {
  if (entry.IsEmpty())
    return;
  int start = 0;
  for (CString piece = m_libraryPath.Tokenize(u";", start); start >= 0; piece = m_libraryPath.Tokenize(u";", start))
    if (piece == entry)
      return;
  if (!m_libraryPath.IsEmpty())
    m_libraryPath += u";";
  m_libraryPath += entry;
}

bool AuthASCPackageManager::ClassDefinitionExists(const CString&) const { return false; }

CString AuthASCPackageManager::GetClassDefinitionLocation(const CString&, int) const { return CString(); }

bool AuthASCPackageManager::FileExists(const CString& path, int) const {
  return !path.IsEmpty() && SketchUtilities::FileExists(path);
}

CString AuthASCPackageManager::GetFilePath(const CString& location) const { return location; }

bool AuthASCPackageManager::PackageDirectoryExists(const CString&) const { return false; }

namespace {

// The default base classes of the symbol kinds, which the player class
// library defines.
bool IsDefaultBaseClass(const CString& className) {
  for (int type = kSymbolTypeMovieClip; type <= kSymbolTypeFont; ++type)
    if (GetSymbolTypeToString(type) == playerclasses::ToRuntime(className))
      return true;
  return false;
}

}  // namespace

bool AuthASC::IsValidIdentifier(const CString& text) {
  // The language's identifier letters (any script's letters, not only
  // ASCII); no keyword. Every unit is looked at, so a NUL, a blank, a path
  // character, a quote or a control anywhere refuses the text.
  const std::u16string& s = text.Str();
  if (s.empty() || !IsIdentifierStart(s.front()))
    return false;
  for (char16_t c : s)
    if (!IsIdentifierPart(c))
      return false;
  int keyword = 0;
  return !AsKeywords::GetInstance()->LookupKeyword(text, keyword);
}

bool AuthASC::ClassDefinitionExists(const CString& className, bool, bool, bool) {
  return IsDefaultBaseClass(className);
}

bool AuthASC::GetClassDefinitionLocation(const CString& className, CString& location, bool& inSwc, bool, bool,
                                         bool* inCompiledClip) {
  const bool found = IsDefaultBaseClass(className);
  location = found ? GetPlayerglobalPath(document, nullptr) : CString();
  inSwc = found;
  if (inCompiledClip)
    *inCompiledClip = false;
  return found;
}

CString AuthASC::GetPlayerglobalPath(CSketchDoc*, PlayerLibrary*) {
  return SketchUtilities::GetConfigurationPath("$$$/private/IDS_ACTIONSCRIPT3_DIR=ActionScript 3.0", false,
                                               SketchUtilities::kAppConfig) +
         u"QX9/playerglobal.swc";
}

void AuthASC::AddImplicitImports(int flags, int, PlayerLibrary*) {
  static constexpr std::array<const char16_t*, 10> kPackages = {
      u"display", u"events", u"filters", u"geom", u"media", u"net", u"system", u"text", u"ui", u"utils"};
  CString imports;
  for (const char16_t* package : kPackages)
    imports += u"import " + playerclasses::Runtime(package) + u".*;\n";
  if (flags & kASCFlagUseAS3Namespace)
    imports += u"use namespace AS3;\n";
  auto include = new FrameFunctionInfo;
  include->name = "implicitImports";
  include->scriptBytes = imports.ToUtf8();
  mainPlug.includes.push_back(include);
}

void AuthASC::CopyRSLFiles(const CString&) {}
void AuthASC::ShowPlyxWarningDialog() {}
void AuthASC::ShowMissingLibraryWarningDialogs() {}
void AuthASC::ShowPreloaderWarningDialog(unsigned char) {}
void AuthASC::ShowOutOfMemoryWarningDialog() {}

void AuthASC::HandleSwfMetadata(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const std::string&,
                                const std::string&, const std::string&) {}
void AuthASC::SetRSLPreloaderClassNames(const std::string&, const std::string&, const std::string&,
                                        const std::string&) {}
void AuthASC::SetMissingLibraries(const std::string&) {}
std::string AuthASC::SwcCacheGetHashForPath(const std::string&) { return std::string(); }
const std::vector<uint8_t>* AuthASC::SwcCacheGetBytesForHash(const std::string&) { return nullptr; }
