// Speed of a code-hint round trip on the toolkit's component (Qt,
// offscreen): "." typed at the end of a script of N lines, the look-up
// through the code-model manager (the whole text as UTF-8, the caret as a
// character offset) to a service that answers at once with a list of 200
// proposals, the answer parsed and the list filled, then closed again.
#include <benchmark/benchmark.h>

#include "ActionscriptEditor/bench/BenchApplication.h"

#include <memory>
#include <string>

#include "ActionscriptEditor/CodeHintManager.h"
#include "ActionscriptEditor/UI_CodeHintList.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "CodeView/CodeModel/tests/RecordingConnection.h"

namespace {

std::string HintScript(int lines)
{
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 48);
    for (int i = 0; i < lines; ++i)
        text += "var name" + std::to_string(i) + ":String = \"\u00e9t\u00e9\" + count;\n";
    return text + "name0";
}

std::string Proposals(int count)
{
    std::string answer;
    for (int i = 0; i < count; ++i)
        answer += (i % 2 ? "a[member" : "b[method") + std::to_string(i) + (i % 2 ? " : int]|" : "(x : int) : void]#0|");
    return answer;
}

void BM_CodeHintRoundTrip(benchmark::State& state)
{
    codeeditorbench::MakeApplication();
    auto editor = std::make_unique<kestoauth::UI_TextEditor_Kesto>();
    editor->SetEditorType(kestoauth::kTextEditorTypeFrameScript);
    editor->InitializeText(HintScript(static_cast<int>(state.range(0))));
    const int end = editor->GetLength();
    kestoauth::CodeModelManager* model = kestoauth::CodeModelManager::Instance();
    auto connection = std::make_unique<codemodeltest::RecordingConnection>();
    connection->answers["getCompletionProposals"] = Proposals(200);
    codemodeltest::RecordingConnection* service = connection.get();
    model->SetConnection(std::move(connection));
    model->SetCurrentFile(u"/bench/d.ksa.as");
    kestoauth::CodeHintManager* hints = kestoauth::CodeHintManager::Instance();
    hints->UpdateActiveEditor(editor.get());
    nubratexteditor::UI_TextNotification typed;
    typed.code = nubratexteditor::UI_TextNotification::kCharAdded;
    typed.character = '.';
    editor->InsertText(".", end);
    editor->SetSelection(end + 1, end + 1);
    for (auto _ : state) {
        hints->HandleNotification(kestoauth::UI_TextNotification{editor.get(), &typed});
        benchmark::DoNotOptimize(hints->GetList());
        hints->DestroyCodeHint(true);
        service->calls.clear();
    }
    hints->UpdateActiveEditor(nullptr);
    model->SetConnection(nullptr);
}
BENCHMARK(BM_CodeHintRoundTrip)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
