// Speed of the idle command update with the paste check on the desktop's
// clipboard (Qt's, offscreen, while a toolkit front lives): the selection
// questions of the command update (IdleQueryPage.h) and whether Paste and
// Paste in Place can go, in one enablement pass over N layers (500 and
// 5,000), the top layer current (new layers go on top), the clipboard
// holding a drawing copied in the application.
// BM_CommandUpdateWithPasteAfterZoom: the view zooms in or out (not timed)
// between passes and the clipboard does not change.
// BM_CommandUpdateWithPasteAfterCopy: the copied drawing is put on the
// clipboard again (not timed) before each pass, so the paste check finds a
// new content every time. BM_PasteCheck: the paste questions alone, the clipboard unchanged.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "SketchView/StageClipboard.h"
#include "SketchView/bench/IdleQueryPage.h"
#include "nubraui/QtFront.h"
#include "nubraui/clipboard/Clipboard.h"

namespace {

using benchstage::AskAsTheCommandUpdate;
using benchstage::QueryPage;

void MakeApplication()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "kesto_AppFramework_front_bench";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

int AskAsTheCommandUpdateWithPaste(CSketchView& view)
{
    orrin::uisupport::EnablementPass pass;
    int answers = AskAsTheCommandUpdate(view);
    answers += view.IsPasteDataAvailable() ? 1 : 0;
    answers += view.IsPasteInPlaceDataAvailable() ? 1 : 0;
    return answers;
}

enum class Between { kZoom, kCopy, kNothing };

void CommandUpdate(benchmark::State& state, Between between)
{
    MakeApplication();
    nubraui::QtFront front;
    QueryPage page(static_cast<int>(state.range(0)));
    page.content->GetLastChild()->GetCPicLayerPtr()->SetCurrent();
    CSketchView& view = *page.view;
    view.HandleEditCopy();
    std::vector<uint8_t> drawing;
    nubraui::clipboard::GetData(stageclipboard::kKestoNativeDrawingDataType, drawing);
    int answers = AskAsTheCommandUpdateWithPaste(view);
    bool in = true;
    for (auto _ : state) {
        if (between == Between::kNothing) {
            answers = view.IsPasteDataAvailable() ? 1 : 0;
            answers += view.IsPasteInPlaceDataAvailable() ? 1 : 0;
            benchmark::DoNotOptimize(answers);
            continue;
        }
        state.PauseTiming();
        if (between == Between::kCopy) {
            nubraui::clipboard::PutData(stageclipboard::kKestoNativeDrawingDataType, drawing);
        } else {
            if (in)
                view.ZoomIn();
            else
                view.ZoomOut();
            in = !in;
        }
        state.ResumeTiming();
        answers = AskAsTheCommandUpdateWithPaste(view);
        benchmark::DoNotOptimize(answers);
    }
    // The sum of the answers: Paste and Paste in Place count one each.
    state.counters["answers"] = answers;
}

void BM_CommandUpdateWithPasteAfterZoom(benchmark::State& state)
{
    CommandUpdate(state, Between::kZoom);
}
BENCHMARK(BM_CommandUpdateWithPasteAfterZoom)->ArgName("layers")->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_CommandUpdateWithPasteAfterCopy(benchmark::State& state)
{
    CommandUpdate(state, Between::kCopy);
}
BENCHMARK(BM_CommandUpdateWithPasteAfterCopy)->ArgName("layers")->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_PasteCheck(benchmark::State& state)
{
    CommandUpdate(state, Between::kNothing);
}
BENCHMARK(BM_PasteCheck)->ArgName("layers")->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
