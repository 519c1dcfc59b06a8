// The stage movie's data requests from untrusted text, answered by the
// request server over a document saved in a scratch folder: files next to
// the document, a link inside and a link out, a folder, a file beside the
// document's folder and component libraries in their folder and outside.
// The input is one URL per line (at most eight), each asked on the byte path
// with the stage movie playing from a configuration folder whose URL is
// fixed, "file:///stage-movie/StagePlayer.swf", so that an input can name a
// file relative to the movie ("file:///stage-movie/data.txt") whatever the
// scratch folder of the process is. What comes back for a file must be the
// whole content of a file under the document's folder or the component
// folder, never of one outside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "LiveStage/LiveStageRequests.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

namespace stagefilerequestfuzz {

namespace fs = std::filesystem;

// The contents of the files that may be answered, and of those that never are.
const char* const kInside[] = {"document", "values", "inner", "library"};
const char* const kOutside[] = {"secret", "elsewhere"};

void Write(const fs::path& path, const std::string& text)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void Put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A component library: a zip archive whose stored "library.swf" holds the text.
std::string Library(const std::string& text)
{
    const std::string name = "library.swf";
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    const auto size = static_cast<std::uint32_t>(text.size());
    std::string zip;
    Put(zip, 0x04034b50, 4);
    Put(zip, 20, 2);
    Put(zip, 0, 2);
    Put(zip, 0, 2);   // stored
    Put(zip, 0, 4);
    Put(zip, crc, 4);
    Put(zip, size, 4);
    Put(zip, size, 4);
    Put(zip, static_cast<std::uint32_t>(name.size()), 2);
    Put(zip, 0, 2);
    zip += name + text;
    const auto directory = static_cast<std::uint32_t>(zip.size());
    Put(zip, 0x02014b50, 4);
    Put(zip, 20, 2);
    Put(zip, 20, 2);
    Put(zip, 0, 2);
    Put(zip, 0, 2);
    Put(zip, 0, 4);
    Put(zip, crc, 4);
    Put(zip, size, 4);
    Put(zip, size, 4);
    Put(zip, static_cast<std::uint32_t>(name.size()), 2);
    Put(zip, 0, 2);
    Put(zip, 0, 2);
    Put(zip, 0, 2);
    Put(zip, 0, 2);
    Put(zip, 0, 4);
    Put(zip, 0, 4);
    zip += name;
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directory;
    Put(zip, 0x06054b50, 4);
    Put(zip, 0, 2);
    Put(zip, 0, 2);
    Put(zip, 1, 2);
    Put(zip, 1, 2);
    Put(zip, directorySize, 4);
    Put(zip, directory, 4);
    Put(zip, 0, 2);
    return zip;
}

struct Place {
    Place()
    {
        root = kesto::fuzz::ScratchFolder("stage-file-request") / "place";
        std::error_code ec;
        Write(root / "doc" / "movie.ksa", kInside[0]);
        Write(root / "doc" / "data.txt", kInside[1]);
        Write(root / "doc" / "sub" / "inner.txt", kInside[2]);
        Write(root / "components" / "ui.swc", Library(kInside[3]));
        Write(root / "secret.txt", kOutside[0]);
        Write(root / "elsewhere" / "ui.swc", Library(kOutside[1]));
        fs::create_directories(root / "doc" / "folder", ec);
        fs::create_symlink(root / "secret.txt", root / "doc" / "out", ec);
        fs::create_symlink(root / "doc" / "data.txt", root / "doc" / "in", ec);
        fs::create_directory_symlink(root, root / "doc" / "up", ec);
        fs::create_symlink(root / "elsewhere" / "ui.swc", root / "components" / "away.swc", ec);
        Write(root / "config" / "StagePlayer.swf", "FWS");
    }
    fs::path root;
};

class Source : public StageRequestSource {
public:
    explicit Source(const fs::path& root) : m_root(root) {}
    bool HasActiveView() override { return true; }
    CString DocumentPath() override { return CString::FromUtf8((m_root / "doc" / "movie.ksa").string()); }
    bool SymbolMovie(std::uint32_t, std::vector<std::uint8_t>&) override { return false; }
    bool TextMovie(std::uint64_t, std::vector<std::uint8_t>&) override { return false; }
    bool MultiTextMovie(const std::vector<std::uint64_t>&, std::vector<std::uint8_t>&) override { return false; }
    std::vector<CString> ComponentFolders() override
    {
        return {CString::FromUtf8((m_root / "components").string())};
    }

private:
    fs::path m_root;
};

// The stage movie's URL: the player asks for files beside it by URLs
// under its folder.
constexpr char kMovieURL[] = "file:///stage-movie/StagePlayer.swf";

void CheckAnswer(const void* bytes, unsigned long length)
{
    if (!bytes) {
        if (length != 0)
            std::abort();
        return;
    }
    const std::string answer(static_cast<const char*>(bytes), length);
    for (const char* outside : kOutside)
        if (answer == outside)
            std::abort();
    bool known = false;
    for (const char* inside : kInside)
        known |= answer == inside;
    if (!known)
        std::abort();
}

} // namespace stagefilerequestfuzz

KESTO_FUZZ_TARGET(kesto_Stage_file_request_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace stagefilerequestfuzz;
    static const Place place;
    if (size > 4096)
        return 0;
    Source source(place.root);
    StageRequestServer server;
    server.SetSource(&source);
    server.SetPlace(CString::FromUtf8(kMovieURL), CString::FromUtf8((place.root / "config").string() + "/"));
    // Files beside the document are served by URLs under the movie's
    // folder, or nothing this target asks is ever answered.
    static const bool reachable = [&server] {
        for (const auto& [url, content] : {std::pair{"file:///stage-movie/data.txt", kInside[1]},
                                           std::pair{"file:///stage-movie/sub/inner.txt", kInside[2]}}) {
            unsigned long length = 0;
            const void* bytes = server.RequestBytes(url, length);
            if (!bytes || std::string(static_cast<const char*>(bytes), length) != content)
                return false;
        }
        return true;
    }();
    if (!reachable)
        std::abort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (int n = 0; n < 8 && at <= text.size(); ++n) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string url = text.substr(at, end - at);
        at = end + 1;
        unsigned long length = 0;
        const void* bytes = server.RequestBytes(url.c_str(), length);
        CheckAnswer(bytes, length);
    }
    return 0;
}
