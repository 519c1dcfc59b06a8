// MP3 files as sound items that keep the MP3 data itself, from the first
// frame to the end of the file: the frames' headers give the rate, the
// channels and the sample count; the item decodes its own copy for playing
// and drawing. Only 11, 22 and 44 kHz files are taken.
#pragma once

#include <cstdint>

#include "mivrel/String.h"

class CAuthorSound;
class CDocumentPage;
class CMediaSound;

// Parses `size` bytes of MP3 data into `record` (format code, data length
// from the first frame and, with `countSamples`, the sample count of every
// frame). Without `countSamples` only up to five frames are checked, as a
// probe does. `firstFrameOffset` receives where the first frame starts.
// False for data without a frame of a taken rate.
bool SetSoundInfo(const void* data, int size, CAuthorSound* record, bool countSamples, unsigned* firstFrameOffset);

namespace UImportFile {

// The three modes of the sound importers: a probe (no page, no item), a new
// item in the page's document, or the item refilled. True also after a
// cancelled update that was rolled back and a cancelled import that was
// removed; false, with nothing made or changed, for a file that is no MP3
// of a taken rate.
bool Import_MP3(const CString& path, CDocumentPage* page, CMediaSound* item);

} // namespace UImportFile
