// Sound files read through the sound-file library (WAV, AIFF, AU and the
// other kinds it reads, and the mixed-down sound of audio documents) into
// sound items of 16-bit samples, one or two channels, at one of the four
// movie rates. Three modes: a probe (no page, no item) only answers whether
// the file can be imported; with a page a new sound item of its document is
// made; with an item its samples are replaced from the file.
#pragma once

#include "mivrel/String.h"

class CDocumentPage;
class CMediaSound;

namespace UImportFile {

// True when the file was (or in a probe can be) imported; false, with
// nothing made or changed, when it cannot. Memory that cannot be had
// leaves it as CMemoryException.
bool Import_libsndfile(const CString& path, CDocumentPage* page, CMediaSound* item);

// The work of Import_libsndfile; the samples come from `readPath` when
// given, while `path` stays the item's source file and modification time.
bool ImportWithLibsndfile(const CString& path, CDocumentPage* page, CMediaSound* item, const CString* readPath);

} // namespace UImportFile

// The temporary file that an audio document's mixed-down sound is unpacked
// into: a file in a folder of its own, readable only by the user, made
// afresh for each import. Both go when the helper does.
class CsndHelper {
public:
    CsndHelper() = default;
    ~CsndHelper();
    CsndHelper(const CsndHelper&) = delete;
    CsndHelper& operator=(const CsndHelper&) = delete;

    // Makes the private folder; the path of the file inside it, or an
    // empty text when no folder could be made.
    CString MakeTemporaryPath();
    const CString& TemporaryPath() const { return m_path; }

private:
    CString m_folder;
    CString m_path;
};
