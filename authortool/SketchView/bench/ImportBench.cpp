// Speed of Import to Library: 125, 250 and 500 small PNG files chosen in
// the import dialog, into a library that already holds 5,000 items (the
// holder page of each file, its bitmap, and the check of the new names
// against every item).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "BenchStage.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "Library/LibraryController.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace {

// The files of a count, written for its run.
std::vector<std::u16string> Files(int count)
{
    std::vector<std::u16string> files;
    if (files.empty()) {
        importtest::PngSpec png;
        png.width = png.height = 8;
        png.samples.assign(8 * 8 * 4, 200);
        // Encoded once: every file gets the same bytes, and only the names differ, by count and
        // index, as in import-bench-125-picture0x.png.
        const std::vector<uint8_t> bytes = importtest::PngBytes(png);
        for (int i = 0; i < count; ++i)
            files.push_back(importtest::WriteScratchFile("import-bench-" + std::to_string(count) + "-picture" +
                                                             std::to_string(i) + "x.png",
                                                         bytes)
                                .Str());
    }
    return files;
}

// The 5,000 library items are folders, "Folder 0" to "Folder 4999", so none of them shares a name
// with an imported picture.
struct ImportBenchStage : benchstage::BenchStage {
    ImportBenchStage()
    {
        CLibraryController* library = doc.GetLibraryController();
        for (int i = 0; i < 5000; ++i)
            library->MakeFolderXKS(CString::FromUtf8("Folder " + std::to_string(i)));
        ShowAt(3277);
    }
};

void BM_ImportToLibrary(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::u16string> files = Files(count);
    // Answers the import's file dialog at once with the prepared paths, whatever kind or request
    // it is given. The lambda holds `files` by reference, so it must not stay installed after this
    // function returns.
    const auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = files;
            return result;
        });
    for (auto _ : state) {
        state.PauseTiming();
        // Each run needs a new stage, since an import adds to the library and the next one would
        // meet the names already there. It lives on the heap so that reset() below can destroy it
        // while the timer is stopped.
        auto stage = std::make_unique<ImportBenchStage>();
        state.ResumeTiming();
        if (!stage->view->FileImportProc(true, false))
            state.SkipWithError("the import failed");
        state.PauseTiming();
        stage.reset();
        // The timer has to be running again when the loop takes its next step, as PauseTiming at
        // the top expects.
        state.ResumeTiming();
    }
    // Puts the earlier backend back while `files` still exists.
    nubraui::dialogs::SetFileDialogBackend(previous);
    for (const std::u16string& file : files) {
        std::error_code error;
        // With an error code passed in, a file that cannot be removed does not throw and the
        // others are still tried.
        std::filesystem::remove(std::filesystem::path(file), error);
    }
    state.SetItemsProcessed(state.iterations() * count);
    // The fit is over the number of files alone; the library starts at the same size for each
    // count.
    state.SetComplexityN(count);
}
BENCHMARK(BM_ImportToLibrary)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
