// Writing the HTML page of a movie whose template asks for its text, its
// button links and its frame labels, the movie's frames doubling: on every
// frame a new text field, a button opening a page of its own and a frame
// label, with a movie clip whose text stays on stage throughout.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/PublishHtml.h"
#include "Publish/tests/MovieFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace moviefixture;

// Ids 1 to 3 are shared by the whole movie, and frame i adds 10 + 2i for its text and 11 + 2i for
// its button, so frame 499 uses 1008 and 1009. The ids are 16 bits wide, so they stay distinct
// only up to 32763 frames.
Bytes MakeMovie(int frames)
{
    Bytes tags = DefineShape(1);
    Append(tags, DefineEditText(2, "always there"));
    Append(tags, DefineSprite(3, {PlaceObject2(1, 2)}));
    Append(tags, PlaceObject2(3, 3));
    for (int i = 0; i < frames; ++i) {
        const uint16_t text = static_cast<uint16_t>(10 + 2 * i);
        const uint16_t button = static_cast<uint16_t>(text + 1);
        Append(tags, DefineEditText(text, "The text of frame " + std::to_string(i)));
        Append(tags, DefineButton2(button, 1, {{0x0008, GetURL("page" + std::to_string(i) + ".html")}}));
        // Depths 1 and 2 are used again on each frame, so from the second frame on the flag asks
        // to replace what already stands there. The clip at depth 3 is placed once and never
        // touched again.
        Append(tags, PlaceObject2(1, text, i > 0));
        Append(tags, PlaceObject2(2, button, i > 0));
        Append(tags, FrameLabel("frame" + std::to_string(i)));
        Append(tags, ShowFrame());
    }
    return Movie(tags, frames);
}

void BM_BuildPageWithMovieContent(benchmark::State& state)
{
    // The process id keeps the folders of benchmarks running at the same time apart.
    const fs::path root = fs::temp_directory_path() / ("kesto_page_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "o");
    setenv("KESTO_HOME_ROOT", root.c_str(), 1);
    // The benchmark library calls this function several times in a process; the static makes the
    // class registration happen once.
    static const bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)initialised;
    const fs::path html = fs::path(CHtmlTemplateList::GetHtmlFolder().ToUtf8());
    fs::create_directories(html);
    // The temporary stream closes at the end of the statement, so the template is complete on disk
    // before the list is reloaded.
    std::ofstream(html / "Content.html") << "$TTContent\n$DS\n$DF\n<html><body>\n$MT$MU$BL</body></html>\n";
    CHtmlTemplateList::ReloadInstance();

    const Bytes movie = MakeMovie(static_cast<int>(state.range(0)));
    std::ofstream(root / "o" / "m.swf", std::ios::binary).write(reinterpret_cast<const char*>(movie.data()),
                                                                 static_cast<std::streamsize>(movie.size()));
    CSketchDoc doc(0);
    doc.AddProfile(CString(u"Default"));
    doc.SetCurrentProfileName(CString(u"Default"));
    doc.SetPathName(CString::FromUtf8((root / "o" / "m.ksa").string()).GetString(), false);
    doc.WritePublishProfileString(u"PublishHtmlProperties", u"TemplateFileName",
                                  CString::FromUtf8((html / "Content.html").string()));
    const CString swf = CString::FromUtf8((root / "o" / "m.swf").string());
    const CString page = CString::FromUtf8((root / "o" / "m.html").string());
    for (auto _ : state) {
        CPublishHtml publish(&doc, swf, page);
        publish.Build();
        // SkipWithError does not leave the loop by itself, hence the break.
        if (!publish.m_pageWritten) {
            state.SkipWithError("no page");
            break;
        }
    }
    // The size has to be read before the folder is removed below.
    state.counters["pageBytes"] = static_cast<double>(fs::file_size(root / "o" / "m.html"));
    state.SetComplexityN(state.range(0));
    doc.FreeTransactions(0);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace

// Complexity fits a growth curve over the three sizes, using the N set by SetComplexityN.
BENCHMARK(BM_BuildPageWithMovieContent)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity();
