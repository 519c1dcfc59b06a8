// The library path tab of the ActionScript 3.0 Settings: rebuilding its
// rows and tree (the default linkage's repopulate) with 10, 25 and 50 SWC
// entries and 5 native extensions whose packages hold 50 MB each; and the
// SWC chooser's LZMA test on SWCs whose movie is 2, 20 and 200 MB (only its
// first byte is inflated).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ASCompiler/paths/LibraryPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Publish/PubSwfProperties.h"
#include "TarvelDialogs/PackagesSettingsAS3Ilsk.h"
#include "minizip/ZipArchive.h"
#include "nubraui/controls/Dialog.h"

namespace {

namespace fs = std::filesystem;

// Times two pieces of settings dialog work over archives written to disk beforehand. Each
// benchmark fills a folder named after the process id through MakeArchive, times its loop, and
// removes the folder at the end. The repopulate benchmark hands the archive paths to the publish
// properties, builds the model and dialog over them, and runs its loop inside a scripted modal
// driver, so the page is worked on while the dialog is launched. The chooser benchmark needs no
// dialog and calls the check on one path directly.
fs::path BenchFolder()
{
    const char* root = std::getenv("TMPDIR");
    const fs::path folder = fs::path(root ? root : "/tmp") / ("kesto-as3bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// A zip of the entries, each deflated (a zero-filled body of `size` bytes
// after the text), written by our own writer from files of that size.
fs::path MakeArchive(const fs::path& folder, const std::string& name,
                     const std::vector<std::pair<std::string, std::pair<std::string, size_t>>>& entries)
{
    // The entries are laid out under a folder of their own by their archive paths, such as
    // META-INF/XVE/extension.xml, and the same folder is given to Zip as the base.
    const fs::path content = folder / (name + ".content");
    std::vector<revozodod::filesupport::File> files;
    for (const auto& [entry, body] : entries) {
        const fs::path file = content / entry;
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << body.first;
        // A body is written in blocks of at most 1 MiB: size_t(50) << 20 takes 50 full writes,
        // 1024 takes one short write, and 0 skips the loop and leaves the text alone.
        const std::string block(1 << 20, '\0');
        for (size_t left = body.second; left > 0;) {
            const size_t n = std::min(left, block.size());
            out.write(block.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
        // The stream closes at the end of each pass, so the data is on file before Zip reads it.
        files.emplace_back(CString::FromUtf8(file.string()).Str());
    }
    const revozodod::filesupport::Dir base(CString::FromUtf8(content.string()).Str());
    const fs::path archive = folder / name;
    CZipArchive::Zip(files, revozodod::filesupport::File(CString::FromUtf8(archive.string()).Str()), &base);
    fs::remove_all(content);
    return archive;
}

void BM_LibraryPathRepopulate(benchmark::State& state)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    const fs::path folder = BenchFolder();
    CString paths;
    for (int i = 0; i < state.range(0); ++i) {
        const fs::path swc = MakeArchive(folder, "lib" + std::to_string(i) + ".swc",
                                         {{"library.swf", {"FWS", 1024}}, {"catalog.xml", {"<swc/>", 0}}});
        paths += CString::FromUtf8(swc.string()) + u";";
    }
    for (int i = 0; i < 5; ++i) {
        const std::string descriptor = "<?xml version=\"1.0\"?><extension><id>ext" + std::to_string(i) +
                                       "</id><platforms><platform name=\"Android-ARM\"/></platforms></extension>";
        const fs::path xve = MakeArchive(folder, "ext" + std::to_string(i) + ".xve",
                                         {{"META-INF/XVE/extension.xml", {descriptor, 0}},
                                          {"library.swf", {"FWS", size_t(50) << 20}}});
        paths += CString::FromUtf8(xve.string()) + u";";
    }
    CSketchDoc doc;
    doc.AddProfile(CString(u"Default"));
    CPubSwfProperties properties;
    properties.Init(&doc);
    properties.Load();
    properties.OwnLibraryPaths();
    // Assigned after Load, so the model is built over these paths whatever Load put there.
    properties.libraryPaths = LibraryPathInfo::CreateListFromPathString(paths, 2, false, nullptr);
    tarvel::model::PackagesSettingsAS3IlskModel model(&properties, &doc);
    tarvel::dialogs::PackagesSettingsAS3Ilsk dialog(&model);
    size_t rows = 0;
    // Must be set before Launch. The lambda holds references to locals of the benchmark, which is
    // why it is cleared again once Launch returns.
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        tarvel::dialogs::LibPathPropPage* page = dialog.GetLibPathPage();
        for (auto _ : state) {
            // The open rows are read before the tree is rebuilt and set again after it; all three
            // calls are timed.
            page->GetOpenRowStatus();
            page->PopulateLibPathTree();
            page->SetOpenRowStatus();
        }
        rows = model.m_libPathList.size();
        window.RequestCancel();
    });
    dialog.Launch(u"AS3Settings", u"", nullptr);
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    state.counters["rows"] = static_cast<double>(rows);
    fs::remove_all(folder);
}
// The argument counts the SWCs alone; with the 5 extensions the path list holds 15, 30 and 55
// entries.
BENCHMARK(BM_LibraryPathRepopulate)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_SWCChoiceLZMATest(benchmark::State& state)
{
    const fs::path folder = BenchFolder();
    const fs::path swc = MakeArchive(folder, "big.swc", {{"library.swf", {"FWS", size_t(state.range(0)) << 20}}});
    const CString path = CString::FromUtf8(swc.string());
    bool refused = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(refused = tarvel::dialogs::CheckChosenSWC(path) != tarvel::dialogs::ChosenSWC::kAccepted);
    // Checked after the loop to keep it out of the timing; it reflects the last pass.
    if (refused)
        state.SkipWithError("an uncompressed movie was refused");
    // Read before the folder is removed. Zeros deflate to very little, so the figure is far below
    // the movie's size.
    state.counters["archive_KB"] = static_cast<double>(fs::file_size(swc)) / 1024;
    fs::remove_all(folder);
}
BENCHMARK(BM_SWCChoiceLZMATest)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
