// Stand-in for the video steps of the import dispatcher, on the readers the
// tree has today: FLV files become embedded video items placed on the
// target. There is no AVI or MPEG reader. The video import subsystem
// replaces this header's content.
#pragma once

#include "mivrel/String.h"

class CPicShape;

namespace UImportFile {

// No AVI and no MPEG reader: false.
bool Import_AVIFile(const CString& path, int mode, CPicShape* target);
bool Import_MPGFile(const CString& path, int mode, CPicShape* target);
// An FLV file as an embedded video item of the target's document, its
// instance placed on the target and selected; with a null target whether
// the file starts like an FLV file. `name` receives the item's name.
bool Import_FLVFile(const CString& path, int mode, CPicShape* target, CString& name, bool interactive);

} // namespace UImportFile
