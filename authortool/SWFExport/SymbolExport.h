// Exports one library symbol on its own: as a movie that shows one instance
// of it, through the document's own publish profile. The symbol is given a
// class for the export when it has none; its linkage is put back after.
#pragma once

#include <vector>

#include "mivrel/String.h"

class CDocumentPage;
class CPicObj;
class CPicSymbol;
class CSwfPage;
struct MATRIX;

class CSymbolExport {
 public:
  explicit CSymbolExport(CDocumentPage* symbol);
  ~CSymbolExport();
  CSymbolExport(const CSymbolExport&) = delete;
  CSymbolExport& operator=(const CSymbolExport&) = delete;

  // Folder (up to and with its last "/") and file name of the path.
  void SetExportPath(const CString& path);
  // Asks for the path when none is set; the extension (".swf", ".swc",
  // ".xml") is added to the chosen base name. Empty when cancelled.
  void SetupExportPath(const CString& extension);
  // The save dialog; the chosen folder is remembered.
  void PromptUserForPath(const CString& extension);

  // Writes the symbol's movie at the export path; false without a symbol,
  // document or path, or when the export fails.
  bool ExportSWF(const CString& liveClass, CPicSymbol* instanceSettings, bool showProgress, int suppressionReasons);

  // Packages the symbol as an SWC component; a full export also describes
  // the library's other components, forConversion packages this symbol
  // alone. True only when the compiler wrote the package. A document that
  // does not publish as ActionScript 3 makes none: the user is told, and
  // no file is asked for or written.
  bool ExportSWC(bool forConversion);
  // Whether the symbol's document publishes as ActionScript 3, the only
  // documents packages are made from; and what the user is told for another.
  static bool MakesPackages(CDocumentPage* symbol);
  static CString PackageNeedsScript3Text();
  // The live-preview and custom-interface movies, and the icon, of the
  // current symbol's component, made ready for the package.
  bool ExportSWFExtras(const CString& name);
  bool ExportIcon(const CString& name);
  // The document class of a component movie of the symbol: the live
  // preview's parent class, or none when that is the symbol's own class.
  static CString ComponentMovieClass(CDocumentPage* symbol);
  // Records a file made for the package, deleted when it is done; false
  // when either text is empty or the file does not exist.
  bool AddDependentFile(const CString& kind, const CString& path);

  // Makes the symbol a compiled clip as one "Convert to Compiled Clip"
  // step: packages it alone, imports the package as an item named after the
  // symbol ("Ball SWF", else "Ball SWF 2", ...) in the symbol's folder and
  // gives the item the symbol's instances. An existing compiled clip of the
  // first name may be replaced (the user is asked). False only when the
  // user cancels that question; below ActionScript 3 nothing is converted.
  bool ConvertSymbolToSWF();
  // A compiled clip item of the document from the movie's bytes, named
  // `name` when that is free in the symbol's folder, else as a conversion
  // names it. False without a symbol, a document or bytes.
  bool ConvertToSWF(const CString& rootSymbolId, unsigned char* swf, int length, const CString& name);
  // The item the last conversion made, or null.
  CSwfPage* ConvertedItem() const { return m_converted; }

  // Writes frames firstFrame..endFrame-1 (kept inside the timeline) as
  // numbered PNG images, placed by the instance (null: the symbol as such)
  // and the matrix (may be null). Without an export path a save dialog asks
  // for one, and the PNG options are shown. Asks once before overwriting
  // when askBeforeOverwrite. True when the images are written.
  bool ExportPNGSequence(CPicObj* instance, int firstFrame, int endFrame, const MATRIX* matrix,
                         bool askBeforeOverwrite);

  // The namespace of the other components of a full package.
  static const char16_t* const kDocumentNamespace;
  static const char16_t* const kLivePreviewParent;

  const CString& ExportFolder() const { return m_exportFolder; }
  const CString& BaseName() const { return m_baseName; }
  const CString& ExportPath() const { return m_exportPath; }
  // The class made up for a symbol without one by the last ExportSWF.
  const CString& FallbackClassName() const { return m_fallbackClassName; }

 private:
  CString m_exportFolder;
  CString m_baseName;
  CString m_exportPath;
  std::vector<CString> m_dependentKinds;
  std::vector<CString> m_dependentPaths;
  CDocumentPage* m_symbol = nullptr;
  int m_actionScriptVersion = 0;
  CString m_iconPath;
  CString m_livePreviewPath;
  CString m_customUIPath;
  CString m_fallbackClassName;
  CSwfPage* m_converted = nullptr;
};
