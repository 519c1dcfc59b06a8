// The import dispatcher: the one entry through which every file import
// runs (the stage's Import commands, pasted and dropped images, Browse in
// the dialogs, the update of library media from their source files). Given
// a path and a target it finds the file's type, offers the file to the
// built-in importers of that type in a fixed order (images, sounds, video)
// and then to the importer plug-ins, and tells whether the file was
// imported and what kind of content it made.
//
// One file per call. Sequences, undo steps and the placement of what was
// imported belong to the callers, which use the check form (a null target)
// and the output flags for that.
#pragma once

#include <cstdint>
#include <functional>

#include "mivrel/String.h"

class CDocumentPage;
class CMediaBits;
class CMediaSound;
class CPicShape;

namespace kestoprocore::ui {
class ProgressIndicator;
}

// The import flags: bits 0-3 the mode, bits 4-7 passed on to the plug-ins.
enum : int {
    // Answers from the type alone; no importer runs.
    kImportQuery = 0,
    // Only the importers of the file's type, then the plug-ins.
    kImportByType = 1,
    // Every importer in the fixed order, whatever the type.
    kImportTryAll = 2,
    kImportModeMask = 0x0F,
    kImportPassedMask = 0xF0,
    // Stage imports of a sequence member.
    kImportSeries = 0x10,
    // Data pasted from the clipboard.
    kImportPasted = 0x30,
};

// Imports the file into `target` (a frame or a group on the stage; null
// only checks that the file can be imported), putting library items into
// `page`'s document where the target has none. With bit 1 of `flags` set
// (every caller sets it) the dispatch runs by type first and, when that
// fails and no stop was asked for, once more trying every importer.
// `placesContent` tells whether visible content was placed (images, video,
// plug-ins; not sounds), `canBeSequence` whether the file is a still image
// that may belong to a numbered sequence; either may be null. `stop` (cleared
// on entry) asks a batch to stop: a plug-in cancelled or failed after its
// own message, or an MP3 file could not be read. `plugInAccepted`: the
// plug-in of the file's type took it. A class-library exception escaping an
// importer shows "Couldn't import  '<file name>'." and answers false.
bool ImportFile(const CString& path, int flags, CDocumentPage* page, CPicShape* target, signed char* placesContent,
                signed char* canBeSequence, kestoprocore::ui::ProgressIndicator* progress, bool firstOfBatch,
                bool& stop, bool& plugInAccepted);
// The same without progress, as the first file of its batch.
bool ImportFile(const CString& path, int flags, CDocumentPage* page, CPicShape* target,
                signed char* placesContent = nullptr, signed char* canBeSequence = nullptr);

// Re-reads a bitmap item from an image file (by type, then JPEG, PNG and
// GIF in turn); failing those, through ImportFile into the active stage
// view's destination with the plug-in context set to update the item.
// False for an empty or missing path.
bool UpdateBitmap(CMediaBits* item, const CString& path);
// Re-reads a sound item: MP3 data from an MP3 file, else through the sound
// file library.
bool UpdateSound(CMediaSound* item, const CString& path);
// Reads a sound file into a sound item by the file's type; false for other
// types.
bool ImportSound(CMediaSound* item, const CString& path);

namespace UImportFile {

// True when the file can be opened for reading.
bool FileExists(const CString& path);
// There is no metafile importer: false.
bool Import_WindowsMetaFile(const CString& path, int mode, CPicShape* target);
bool Import_EnhancedWindowsMetaFile(const CString& path, int mode, CPicShape* target);

} // namespace UImportFile

namespace importfile {

// Where UpdateBitmap imports a file that no image importer reads: the
// active stage view's current page and destination frame. The application
// installs it; without one (or when it answers false) there is no view.
using ActiveDestination = std::function<bool(CDocumentPage*& page, CPicShape*& frame)>;
void SetActiveDestinationSource(ActiveDestination source);

} // namespace importfile
