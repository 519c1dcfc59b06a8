// Stand-in for the hosted ActionScript 3 compiler as the export uses it.
// No compiler is hosted here. Each document has one counted instance that
// answers as a compile of a movie without script classes does: it compiles
// nothing and finds no errors, links no runtime shared libraries (so it
// never asks for the preloader wrapper and has no files to copy), finds
// nothing to warn about after an export, and packages the components added
// for export into a SWC file itself: a zip package holding "catalog.xml"
// (the package's version and one "component" element per component) and
// the movie as "library.swf". The compiler subsystem replaces this header's
// content; callers keep including it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mivrel/String.h"

class CMovieContext;
class CSketchDoc;

class AuthASC {
 public:
  // The counted compiler of the document, made on first use; null without
  // a document. Each instance given out is released once.
  static AuthASC* GetInstance(CSketchDoc* doc, bool unused, bool create, bool compilerCreation);
  static void ReleaseInstance(AuthASC* instance);
  // The text is one ActionScript identifier and no keyword.
  static bool IsValidIdentifier(const CString& text);
  // Whether the class path defines the class; no class path is searched
  // here, so none is found.
  bool ClassDefinitionExists(const CString& className, bool, bool, bool) { return false; }
  // The file defining the class and whether it is a compiled library (and
  // a compiled clip of the document); nothing is found.
  bool GetClassDefinitionLocation(const CString& className, CString& location, bool& inCompiledLibrary, bool, bool,
                                  bool* inCompiledClip)
  {
    location = CString();
    inCompiledLibrary = false;
    if (inCompiledClip)
      *inCompiledClip = false;
    return false;
  }

  AuthASC(const AuthASC&) = delete;
  AuthASC& operator=(const AuthASC&) = delete;

  // The compiler could be started, and its last compile is usable.
  bool IsAvailable() const { return true; }
  bool IsReady() const { return errorCount == 0; }
  // Writes the tags of a class through the context's recorder and answers
  // its character id (0: no such class here).
  int ExportTagsForClass(const CString& className, CMovieContext* context) { return 0; }

  // Export state. Set by the export: the SWC output path and the
  // suppression of runtime shared libraries. Read by it: whether the movie
  // needs the preloader wrapper, and whether the compiler ran out of memory.
  CString swcOutputPath;
  bool rslSuppressed = false;
  bool needsPreloaderWrapper = false;
  bool outOfMemorySeen = false;
  // Errors of the last compile: a compile with errors writes no SWC.
  int errorCount = 0;
  // The classes of the wrapper movie: the loading animation's, the
  // content's and the wrapper's own.
  CString preloaderClassNames[3];

  // Copies the runtime shared libraries the movie links into the folder.
  void CopyRSLFiles(const CString& folder) { rslFolders.push_back(folder); }
  // Registers a component of the SWC; false once the compiler has errors.
  bool AddComponentForExport(const CString& className, const CString& symbolName, const CString& catalogNamespace,
                             const CString& toolTip, const CString& iconFile, const CString& livePreviewFile,
                             const CString& customUiFile, int value);
  // Writes the SWC at the SWC output path from the movie at `moviePath` and
  // the components added since the last SWC; false (nothing written, an
  // existing file kept) after a compile with errors or when the package
  // cannot be written, which the Output panel is told.
  bool ExportSwc(const CString& moviePath);

  // Links the live preview of a component from the package with the hash
  // `hash` in the document's package cache: answers the package's catalog
  // ("catalog.xml", UTF-8) and gives its movie ("library.swf") as the
  // preview's bytes. Empty, with no bytes, when the package is not cached
  // or cannot be read.
  std::string LinkLivePreviewForClassFromSwc(const CString& hash, const CString& className,
                                             std::vector<uint8_t>& bytes);

  // The warning dialogs after an export: there is nothing to warn about.
  void ShowPlyxWarningDialog() { ++dialogCalls; }
  void ShowMissingLibraryWarningDialogs() { ++dialogCalls; }
  void ShowPreloaderWarningDialog(unsigned char) { ++preloaderWarnings; }
  static void ShowOutOfMemoryWarningDialog() {}

  struct Component {
    CString className;
    CString symbolName;
    CString catalogNamespace;
    CString toolTip;
    CString iconFile;
    CString livePreviewFile;
    CString customUiFile;
    int value = 0;
  };
  // Components waiting for ExportSwc.
  std::vector<Component> components;
  // Calls seen, for the export's callers to check.
  std::vector<CString> rslFolders;
  int dialogCalls = 0;
  int preloaderWarnings = 0;

 private:
  explicit AuthASC(CSketchDoc* doc) : document(doc) {}
  ~AuthASC() = default;

  CSketchDoc* document;
  int references = 0;
};
