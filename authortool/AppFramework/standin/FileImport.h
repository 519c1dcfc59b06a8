// Stand-in for the stage's Import to Stage and Import to Library commands:
// the open dialog (several files, the folder of the last import), and each
// chosen file through the import dispatcher, into the destination frame of
// the stage or into an import holder page per file that is kept as a
// library symbol only when the file made more than one keyframe or more
// than library instances. One undo step ("Import" or "Import to Library");
// what was placed on the stage is selected and centred. The stage's
// import commands replace this header's content.
#pragma once

#include <vector>

#include "mivrel/String.h"

class CMediaBits;
class CSketchView;

namespace fileimport {

// Runs the open dialog and imports the chosen files: true when at least one
// was imported. A cancelled dialog imports nothing and remembers nothing.
bool FileImportProc(CSketchView* view, bool toLibrary);

// Imports the files as one undoable step (none when nothing was imported);
// a file that cannot be read shows the reading message once for the batch.
bool ImportFiles(CSketchView* view, const std::vector<CString>& files, bool toLibrary);

// One image file into the library (an import holder page kept by the same
// rule), inside the caller's undo step: the new bitmap item, or null.
CMediaBits* ImportBitmapToLibrary(CSketchView* view, const CString& path);

} // namespace fileimport
