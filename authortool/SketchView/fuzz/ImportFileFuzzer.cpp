// Files from outside through the import dispatcher, as File > Import, Import
// to Library and a file dropped on the stage bring them in, and as the
// library updates its items from their source files. The first byte
// chooses the file's name (its remainder by the names below: JPEG, GIF,
// PNG, sound and video files, and a name of no known type) and whether the
// import places content (bit 7: into the stage's frame, else the library's
// check form); the rest is the file. A new document first takes a small
// image and a small sound of its own; the input is then imported, and both
// items are updated and reloaded from it (Update and the reload of edited
// library files). Nothing may crash or leak; what is refused leaves the
// items as they were.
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
#include "SketchView/SketchView.h"
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "AppFramework/fuzz/MediaTemplate_p.h"
#include "ImportExport/ImportFile.h"
#include "ImportExport/SoundExport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/Exceptions.h"
#include "playerengine/AuthorSound.h"
#include "testing/FuzzTarget.h"

namespace importfilefuzz {

namespace fs = std::filesystem;

const char* const kNames[] = {"photo.jpg", "photo.jpeg", "anim.gif", "image.png", "tone.wav", "tone.aif",
                              "tone.aiff", "tone.mp3",   "tone.au",  "clip.flv",  "clip.mp4", "clip.mov",
                              "clip.m4v",  "data.bin"};

// A one-pixel PNG image.
const std::vector<uint8_t> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
    0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9,
    0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A short tone of the document's own, as the sound exporter writes it.
std::vector<uint8_t> Wave()
{
    CAuthorSound tone;
    fuzzmedia::MakeTone(tone);
    return WAVExport::WaveBytes(tone);
}

CString Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fuzzdocument::WriteFile(path, bytes.data(), bytes.size());
    return CString::FromUtf8(path.string());
}

bool Import(const CString& path, CDocumentPage* page, CPicShape* target)
{
    try {
        return ImportFile(path, 2, page, target);
    } catch (const CException&) {
        return false;
    }
}

} // namespace importfilefuzz

KESTO_FUZZ_TARGET(kesto_AppFramework_import_file_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace importfilefuzz;
    if (size == 0 || size > (1u << 20))
        return 0;
    static const bool initialised = (ObjectStoreClassInit(), true);
    (void)initialised;
    const fs::path folder = fuzzdocument::ScratchFolder() / "import";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);

    HeldDocument held = MakeHeldDocument();
    CSketchDoc* doc = held.get();
    DocumentOf(*doc).OnNewDocument();
    CDocumentPage* scene = PagesOf(*doc).GetFirstPage();
    CPicFrame* frame = scene->GetContent()->GetLayerFromIndex(0)->FindFrame(0);

    // The document's own items, made from files it can read.
    Import(Write(folder / "own.png", kPng), scene, frame);
    Import(Write(folder / "own.wav", Wave()), scene, frame);
    CMediaBits* bitmap = nullptr;
    CMediaSound* sound = nullptr;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(ModelOf(doc)); item; item = item->nextMedia) {
        if (!bitmap && item->IsMediaBits())
            bitmap = static_cast<CMediaBits*>(item);
        if (!sound && item->IsMediaSound())
            sound = static_cast<CMediaSound*>(item);
    }
    if (!bitmap || !sound)
        std::abort();

    const size_t choice = data[0] % (sizeof kNames / sizeof kNames[0]);
    const CString path = Write(folder / kNames[choice], std::vector<uint8_t>(data + 1, data + size));
    Import(path, scene, (data[0] & 0x80) ? frame : nullptr);
    try {
        UpdateBitmap(bitmap, path);
        UpdateSound(sound, path);
        CSketchView::ReloadLibraryMedia(bitmap, path);
        CSketchView::ReloadLibraryMedia(sound, path);
    } catch (const CException&) {
    }
    return 0;
}
