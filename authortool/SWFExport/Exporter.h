// The exporter base: an export of a document to a file. A caller
// constructs an exporter, calls Setup and LoadProfile, sets the fields of
// its kind of export, calls ExportMovie (or ExportImage for one page) once
// and destroys it.
#pragma once

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CDocumentPage;
class CSketchDoc;

class CExporter {
 public:
  CExporter() = default;
  virtual ~CExporter() = default;
  CExporter(const CExporter&) = delete;
  CExporter& operator=(const CExporter&) = delete;

  // Stores the path, the document and the flag, and makes both rectangles
  // the document's stage (empty without a document).
  virtual void Setup(const CString& path, CSketchDoc* doc, bool flag);
  virtual void LoadProfile() {}
  virtual void WriteProfile() {}
  // No options dialog here: accepts at once.
  virtual bool EditOptions() { return true; }
  virtual bool ExportMovie(bool showProgress, bool* cancelled) { return false; }
  virtual bool ExportImage(CDocumentPage* page, int frame, bool flag) { return false; }
  virtual int ExportFromLibrary() { return 0; }
  virtual int SetOptionsFromFile() { return 0; }

  CSketchDoc* document = nullptr;
  CString outputPath;
  bool flag = false;
  // The stage, and the area an export writes as its frame (a caller may
  // change it); twips.
  SRECT stageBounds{0, 0, 0, 0};
  SRECT exportBounds{0, 0, 0, 0};
};
