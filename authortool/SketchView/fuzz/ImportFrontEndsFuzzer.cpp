// Files from outside through the stage view's own import front ends, and
// a folder document's library files changed on disk. Byte 0 chooses the
// file's name (its remainder by the names below: image, sound, video and
// unknown files), by its quotient the road, and by the quotient of that
// whether the import's user interface is off (as a script's import without
// it): File > Import onto the stage (one "Import" step), Import to Library
// (a holder page, one step), a placed image, a new bitmap item, a new
// sound item (the script interface's and the panels' front ends), or the
// input written over the library files of a folder document's bitmap and
// sound items, newer than the document, which the view reads again as the
// document comes to the front (UpdateExternallyModifiedLibraryMedia). A
// video with the user interface off is embedded with the defaults, its
// file read here; with it on it would go to the video import wizard, which
// this target has none of (the import is cancelled). The rest is the
// file. Nothing may crash or leak; what is refused leaves the document as
// it was.
#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "AppFramework/fuzz/MediaTemplate_p.h"
#include "ImportExport/ImportFile.h"
#include "ImportExport/SoundExport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "SketchView/fuzz/FuzzStage_p.h"
#include "mivrel/Exceptions.h"
#include "playerengine/AuthorSound.h"
#include "services/importersdk/context/ImportContext.h"
#include "testing/FuzzTarget.h"

namespace importfrontendsfuzz {

namespace fs = std::filesystem;

const char* const kNames[] = {"photo.jpg", "anim.gif", "image.png", "tone.wav", "tone.aif", "tone.mp3", "tone.au",
                              "data.bin",  "clip.flv", "clip.mp4"};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];
constexpr int kRoads = 6;

// A one-pixel PNG image.
const std::vector<uint8_t> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
    0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9,
    0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

CString Write(const fs::path& path, const uint8_t* data, size_t size)
{
    fuzzdocument::WriteFile(path, data, size);
    return CString::FromUtf8(path.string());
}

// A folder document holding a bitmap item and a sound item from files of
// its own, saved once; its copy is opened for each input of that road.
fs::path SavedFolderDocument(const fs::path& folder)
{
    static const fs::path saved = [&folder] {
        const fs::path path = folder / "saved" / "library.xks";
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        HeldDocument held = MakeHeldDocument();
        CSketchDoc* doc = held.get();
        DocumentOf(*doc).OnNewDocument();
        CDocumentPage* scene = PagesOf(*doc).GetFirstPage();
        CAuthorSound tone;
        fuzzmedia::MakeTone(tone);
        const std::vector<uint8_t> wave = WAVExport::WaveBytes(tone);
        CPicFrame* frame = scene->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
        try {
            ImportFile(Write(folder / "own.png", kPng.data(), kPng.size()), 2, scene, frame);
            ImportFile(Write(folder / "own.wav", wave.data(), wave.size()), 2, scene, frame);
        } catch (const CException&) {
        }
        doc->SetFolderFormat(true);
        if (!doc->OnSaveDocument(CString::FromUtf8(path.string()).GetString()))
            std::abort();
        return path;
    }();
    return saved;
}

// Writes the input over every library file of the opened copy, dated a
// minute after now, and lets the view read them again.
void ChangedLibraryFiles(const fs::path& folder, const uint8_t* data, size_t size)
{
    const fs::path saved = SavedFolderDocument(folder);
    const fs::path copy = folder / "copy";
    std::error_code ec;
    fs::remove_all(copy, ec);
    fs::copy(saved.parent_path(), copy, fs::copy_options::recursive, ec);
    const fs::path opened = copy / saved.filename();
    CSketchDoc doc;
    if (!doc.OnOpenDocument(CString::FromUtf8(opened.string()).GetString())) {
        doc.FreeTransactions(0);
        return;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(copy / "LIBRARY", ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() == ".xml")
            continue;
        fuzzdocument::WriteFile(entry.path(), data, size);
        struct timeval times[2];
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec += 60;
        times[1] = times[0];
        utimes(entry.path().c_str(), times);
    }
    fuzzstage::View view;
    view.SetPage(PagesOf(doc).GetFirstPage());
    try {
        view.UpdateExternallyModifiedLibraryMedia(&doc);
    } catch (const CException&) {
    }
    view.SetPage(nullptr);
    doc.FreeTransactions(0);
}

} // namespace importfrontendsfuzz

KESTO_FUZZ_TARGET(kesto_SketchView_import_front_ends_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace importfrontendsfuzz;
    if (size == 0 || size > (1u << 20))
        return 0;
    const fs::path folder = fuzzdocument::ScratchFolder() / "front-ends";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const int road = data[0] / kNameCount % kRoads;
    const bool withoutUserInterface = data[0] / (kNameCount * kRoads) % 2 != 0;
    if (road == 5) {
        ChangedLibraryFiles(folder, data + 1, size - 1);
        return 0;
    }
    const fs::path input = folder / "input";
    fs::remove_all(input, ec);
    fs::create_directories(input, ec);
    const CString path = Write(input / kNames[data[0] % kNameCount], data + 1, size - 1);
    HeldDocument held = MakeHeldDocument();
    CSketchDoc* doc = held.get();
    DocumentOf(*doc).OnNewDocument();
    stagealerts::RecordingAlerts alerts;
    alerts.yes = false;
    fuzzstage::View view;
    view.SetPage(PagesOf(*doc).GetFirstPage());
    ZNXKestoApplication* const application = ZNXKestoApplication::GetInstance();
    const bool showUI = application->GetShowUI();
    application->SetShowUI(!withoutUserInterface);
    try {
        switch (road) {
        case 0:
            view.DoFileImport(path, false, true);
            break;
        case 1:
            view.DoFileImportToLibrary(path, TLibraryItemID());
            break;
        case 2:
            view.PlaceImageFile(path, CString(u"placed"));
            break;
        case 3:
            view.ImportImageFile(path, CString(u"bitmap"));
            break;
        default:
            view.ImportSoundFile(path, CString(u"sound"));
            break;
        }
    } catch (const CException&) {
    }
    application->SetShowUI(showUI);
    view.SetPage(nullptr);
    doc->FreeTransactions(0);
    return 0;
}
