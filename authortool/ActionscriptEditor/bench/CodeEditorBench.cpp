// Speed of the code editor on the toolkit's component (Qt, offscreen):
// loading a script of N lines into an Actions panel editor
// (InitializeText: no undo, no edit message, the save point), styling all
// of it with the ActionScript lexer and word lists, Replace All over N
// matches as one undo step, and switching the editor between N documents
// (each a frame script, shown with its settings as the Actions panel
// shows it).
#include <benchmark/benchmark.h>

#include "ActionscriptEditor/bench/BenchApplication.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

// A frame script of `lines` lines: keywords, identifiers, strings,
// numbers and comments.
std::string Script(int lines)
{
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 64);
    for (int i = 0; i < lines; ++i) {
        switch (i % 4) {
        case 0: text += "if (count > " + std::to_string(i) + ") {\n"; break;
        case 1: text += "    gotoAndPlay(\"frame\" + count); // go on\n"; break;
        case 2: text += "    var name:String = 'clip' + Math.round(x * 2.5);\n"; break;
        default: text += "} /* done */\n"; break;
        }
    }
    return text;
}

std::unique_ptr<kestoauth::UI_TextEditor_Kesto> FrameScriptEditor()
{
    auto editor = std::make_unique<kestoauth::UI_TextEditor_Kesto>();
    editor->SetEditorType(kestoauth::kTextEditorTypeFrameScript);
    return editor;
}

void BM_InitializeText(benchmark::State& state)
{
    codeeditorbench::MakeApplication();
    auto editor = FrameScriptEditor();
    const std::string text = Script(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        editor->InitializeText(text);
        benchmark::DoNotOptimize(editor->GetLength());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InitializeText)->Arg(10000)->Arg(20000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StyleWholeScript(benchmark::State& state)
{
    codeeditorbench::MakeApplication();
    auto editor = FrameScriptEditor();
    editor->InitializeText(Script(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        editor->RefreshStyle(0, editor->GetLength());
        benchmark::DoNotOptimize(editor->GetStyleAt(editor->GetLength() - 2));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StyleWholeScript)->Arg(10000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state)
{
    codeeditorbench::MakeApplication();
    auto editor = FrameScriptEditor();
    const int matches = static_cast<int>(state.range(0));
    // One "gotoAndPlay" every four lines.
    const std::string text = Script(matches * 4);
    for (auto _ : state) {
        state.PauseTiming();
        editor->InitializeText(text);
        state.ResumeTiming();
        const int replaced = editor->ReplaceAll("gotoAndPlay", "gotoAndStop");
        if (replaced != matches)
            state.SkipWithError("not every match was replaced");
    }
    state.SetItemsProcessed(state.iterations() * matches);
}
BENCHMARK(BM_ReplaceAll)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SwitchDocuments(benchmark::State& state)
{
    codeeditorbench::MakeApplication();
    auto editor = FrameScriptEditor();
    const int count = static_cast<int>(state.range(0));
    std::vector<void*> documents;
    for (int i = 0; i < count; ++i) {
        void* document = editor->CreateDocument();
        editor->SetDocument(document);
        editor->InitializeText(Script(40));
        documents.push_back(document);
    }
    for (auto _ : state) {
        for (void* document : documents) {
            editor->SetDocument(document);
            editor->InitializeSettings();
        }
        benchmark::DoNotOptimize(editor->GetLength());
    }
    editor->SetDocument(nullptr);
    for (void* document : documents)
        editor->ReleaseDocument(document);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SwitchDocuments)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
