// Stand-in for the MP3 and video steps of the import dispatcher, on the
// readers the tree has today: MP3 files (where the sound file reader
// decodes them) become uncompressed sound items, FLV files embedded video
// items placed on the target. There is no AVI or MPEG reader. The MP3 and
// video import subsystems replace this header's content.
#pragma once

#include "mivrel/String.h"

class CDocumentPage;
class CMediaSound;
class CPicShape;

namespace UImportFile {

// With neither page nor item: whether the file reads as a sound. With an
// item: its sound becomes the file's. With a page: a new sound item of the
// page's document. False (nothing changed) when the file is no sound.
bool Import_MP3(const CString& path, CDocumentPage* page, CMediaSound* item);
// No AVI and no MPEG reader: false.
bool Import_AVIFile(const CString& path, int mode, CPicShape* target);
bool Import_MPGFile(const CString& path, int mode, CPicShape* target);
// An FLV file as an embedded video item of the target's document, its
// instance placed on the target and selected; with a null target whether
// the file starts like an FLV file. `name` receives the item's name.
bool Import_FLVFile(const CString& path, int mode, CPicShape* target, CString& name, bool interactive);

} // namespace UImportFile
