// Media files that a document folder names by path, and files brought into
// a library one by one. The first byte chooses:
//   bit 7 clear: a document folder of one media item (its remainder by 3:
//     a bitmap, a sound, an embedded video; see MediaTemplate_p.h) whose
//     data file is gone, so that opening it imports the item again from
//     the file in LIBRARY its element names; the rest is that file;
//   bit 7 set: a file of the type its next bits choose (PNG, JPEG, GIF,
//     WAVE, AIFF, MP3, FLV, or a name of no known type) imported into a new
//     document's library as a library drop does; the rest is the file.
// Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppFramework/fuzz/MediaTemplate_p.h"
#include "AppFramework/fuzz/OpenedDocument_p.h"
#include "ImportExport/LibraryFiles.h"
#include "mivrel/Exceptions.h"
#include "testing/FuzzTarget.h"

namespace librarymediafilefuzz {

namespace fs = std::filesystem;

const char* const kNames[] = {"image.png", "photo.jpg", "anim.gif", "tone.wav",
                              "tone.aif",  "tone.mp3",  "clip.flv", "data.bin"};

// The files of the folder below LIBRARY.
std::vector<fs::path> LibraryFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder / "LIBRARY", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    return files;
}

} // namespace librarymediafilefuzz

KESTO_FUZZ_TARGET(kesto_AppFramework_library_media_file_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace librarymediafilefuzz;
    if (size == 0 || size > (1u << 20))
        return 0;
    const fs::path work = fuzzdocument::ScratchFolder() / "library-media";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    if ((data[0] & 0x80) == 0) {
        const fuzzmedia::Template& t = fuzzmedia::TemplateOf(data[0] % fuzzmedia::kKinds);
        fs::copy(t.folder.parent_path(), work, fs::copy_options::recursive, ec);
        const std::vector<fs::path> sources = LibraryFiles(work);
        if (sources.empty())
            return 0;
        fs::remove_all(work / "bin", ec);
        for (const fs::path& source : sources)
            fuzzdocument::WriteFile(source, data + 1, size - 1);
        fuzzdocument::OpenLoadAndClose(work / t.folder.filename(), false);
    } else {
        const fs::path path = work / kNames[(data[0] >> 2) % (sizeof kNames / sizeof kNames[0])];
        fuzzdocument::WriteFile(path, data + 1, size - 1);
        CSketchDoc doc;
        CSketchDoc::g_bSuppressForcedAlerts = true;
        if (doc.OnNewDocument()) {
            CString name;
            try {
                DoFileImportToLibraryForXKS(&doc, CString::FromUtf8(path.string()), name);
            } catch (const CException&) {
            }
        }
        doc.OnCloseDocument(false);
        doc.DeleteContents();
    }
    fs::remove_all(work, ec);
    return 0;
}
