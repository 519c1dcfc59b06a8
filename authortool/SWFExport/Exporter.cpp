/*
 * Binds an exporter to its document and path, and starts the export area as the whole stage.
 */
#include "SWFExport/Exporter.h"

#include "AppFramework/SketchDocStage.h"

void CExporter::Setup(const CString& path, CSketchDoc* doc, bool f) {
  outputPath = path;
  document = doc;
  flag = f;
  stageBounds = SRECT{0, 0, 0, 0};
  if (doc)
    StageOf(*doc).GetPaperBounds(&stageBounds);
  exportBounds = stageBounds;
}
