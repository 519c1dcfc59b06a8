// Files dropped on the stage from the desktop, from untrusted bytes: up to
// four files, each a name byte (its remainder by the names below: drawing
// documents, which are opened; images, sounds and video, which are
// imported onto the stage's frame, an MPEG-4 file among them probed for
// its video on the way; text and a file of no known type), a 16-bit
// little-endian length and the file's bytes. The drop is then undone.
// Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "AppFramework/fuzz/DocumentInput_p.h"
#include "AppFramework/fuzz/OpenedDocument_p.h"
#include "SketchView/fuzz/FuzzStage_p.h"
#include "revozodod/UTF.h"
#include "testing/FuzzTarget.h"

namespace dropfilesfuzz {

const char* const kNames[] = {"movie.ksa", "movie.xks", "photo.png", "photo.jpg", "anim.gif",  "tone.wav",
                              "tone.mp3",  "clip.mp4",  "clip.mov",  "clip.m4v",  "clip.f4v",  "clip.flv",
                              "notes.txt", "data.bin"};

} // namespace dropfilesfuzz

KESTO_FUZZ_TARGET(kesto_AppFramework_drop_files_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace dropfilesfuzz;
    namespace fs = std::filesystem;
    if (size > (1u << 18))
        return 0;
    const fs::path folder = fuzzdocument::ScratchFolder() / "drop-files";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    std::vector<std::u16string> files;
    size_t at = 0;
    for (int n = 0; n < 4 && at + 3 <= size; ++n) {
        const char* name = kNames[data[at] % (sizeof kNames / sizeof kNames[0])];
        const size_t length = std::min<size_t>(data[at + 1] | (size_t{data[at + 2]} << 8), size - at - 3);
        const fs::path path = folder / std::to_string(n) / name;
        fuzzdocument::WriteFile(path, data + at + 3, length);
        files.push_back(revozodod::utility::UTF8to16(path.string()));
        at += 3 + length;
    }
    // Documents open in windows of their own: here each is opened, read
    // whole and closed.
    const DropFileHandlers previous = SetDropFileHandlers({[](const std::vector<std::u16string>& paths) {
        for (const std::u16string& path : paths)
            fuzzdocument::OpenLoadAndClose(fs::path(revozodod::utility::UTF16to8(path)), true);
        return !paths.empty();
    }});
    {
        fuzzstage::Stage stage;
        stage.view.HandleDropFiles(files);
        CString undo;
        if (stage.view.CanEditUndo(undo))
            stage.view.HandleEditUndo();
    }
    SetDropFileHandlers(previous);
    fs::remove_all(folder, ec);
    return 0;
}
