// Speed of a code-hint round trip on the toolkit's component (Qt,
// offscreen): "." typed at the end of a script of N lines, the look-up
// through the code-model manager (the whole text as UTF-8, the caret as a
// character offset) to a service that answers at once with a list of 200
// proposals, the answer parsed and the list filled, then closed again.
// With the program's own service (the hosted compiler through JNI, the
// build's player class library): the same round trip in a frame script,
// once as when typing in a statement (the script's other declarations are
// what they were at the last look-up) and once after a declaration
// elsewhere changed before each look-up.
#include <benchmark/benchmark.h>

#include "ActionscriptEditor/bench/BenchApplication.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ActionscriptEditor/CodeHintManager.h"
#include "ActionscriptEditor/UI_CodeHintList.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "CodeView/CodeModel/tests/RecordingConnection.h"
#ifdef KESTO_CM_SERVICE_JAR
#include "CodeView/CodeModel/CodeModelJNIDozade.h"
#include "Java/JavaVMSupport.h"
#endif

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

// A frame script of some lines in an editor the hints serve, "." typed at
// its end, the look-ups going to a connection.
struct TypedDot {
    TypedDot(int lines, std::unique_ptr<kestoauth::CodeModelConnection> connection)
    {
        codeeditorbench::MakeApplication();
        editor->SetEditorType(kestoauth::kTextEditorTypeFrameScript);
        editor->InitializeText(HintScript(lines));
        caret = editor->GetLength();
        model->SetConnection(std::move(connection));
        model->SetCurrentFile(u"/bench/d.ksa.as");
        hints->UpdateActiveEditor(editor.get());
        typed.code = nubratexteditor::UI_TextNotification::kCharAdded;
        typed.character = '.';
        editor->InsertText(".", caret);
        ++caret;
        editor->SetSelection(caret, caret);
    }
    ~TypedDot()
    {
        hints->UpdateActiveEditor(nullptr);
        model->SetConnection(nullptr);
    }
    TypedDot(const TypedDot&) = delete;
    TypedDot& operator=(const TypedDot&) = delete;

    // The hint of the typed ".", and closing it again.
    void LookUp()
    {
        hints->HandleNotification(kestoauth::UI_TextNotification{editor.get(), &typed});
        benchmark::DoNotOptimize(hints->GetList());
        hints->DestroyCodeHint(true);
    }

    std::unique_ptr<kestoauth::UI_TextEditor_Kesto> editor = std::make_unique<kestoauth::UI_TextEditor_Kesto>();
    kestoauth::CodeModelManager* model = kestoauth::CodeModelManager::Instance();
    kestoauth::CodeHintManager* hints = kestoauth::CodeHintManager::Instance();
    nubratexteditor::UI_TextNotification typed;
    int caret = 0;
};

void BM_CodeHintRoundTrip(benchmark::State& state)
{
    auto connection = std::make_unique<codemodeltest::RecordingConnection>();
    connection->answers["getCompletionProposals"] = Proposals(200);
    codemodeltest::RecordingConnection* service = connection.get();
    TypedDot dot(static_cast<int>(state.range(0)), std::move(connection));
    for (auto _ : state) {
        dot.LookUp();
        service->calls.clear();
    }
}
BENCHMARK(BM_CodeHintRoundTrip)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

#ifdef KESTO_CM_SERVICE_JAR
std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// The program's service through JNI, started and given the project of
// the example movie with the build's player class library.
std::unique_ptr<kestoauth::CodeModelJNIDozade> RealService()
{
    JNIEnv* env = nullptr;
    const CString classPath(Wide(KESTO_CM_SERVICE_JAR).c_str());
    if (!JavaVMSupport::GetJVM(&env, &classPath))
        return nullptr;
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    auto service = std::make_unique<kestoauth::CodeModelJNIDozade>();
    if (!service->Init(vm, env))
        return nullptr;
    service->Start(u"/tmp/cm-cache", u"/tmp/", u"/tmp/bundle-cache", 800);
    service->LoadProject(u"/bench/d.ksa", u"src:" + Wide(KESTO_CM_EXAMPLE_FOLDER) + u"/;lib:" +
                                             Wide(KESTO_CM_PLAYER_FOLDER) + u"/;");
    return service;
}

void RealServiceRoundTrip(benchmark::State& state, bool declarationChanges)
{
    codeeditorbench::MakeApplication();
    auto connection = RealService();
    if (!connection) {
        state.SkipWithError("no Java virtual machine");
        return;
    }
    TypedDot dot(static_cast<int>(state.range(0)), std::move(connection));
    dot.model->OpenFileInProject(u"/bench/d.ksa", u"/bench/d.ksa.as", 1);
    // The service reads the player class library in the background; its
    // look-ups answer a warning until then.
    std::string answer;
    for (int i = 0; i < 600; ++i) {
        dot.LookUp();
        dot.model->GetCompletionProposals(answer);
        if (!dot.model->HasIssuedWarning())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (answer.find("a[length : int]") == std::string::npos) {
        state.SkipWithError("the service lists no members of the string");
        return;
    }
    // Each look-up's time, for the median and the 95th percentile.
    std::vector<double> times;
    for (auto _ : state) {
        if (declarationChanges) {
            state.PauseTiming();
            // "var name0" becomes "var nameX0": the first declaration changed.
            dot.editor->InsertText("X", 8);
            ++dot.caret;
            dot.editor->SetSelection(dot.caret, dot.caret);
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        dot.LookUp();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    }
}

void BM_CodeHintRealServiceTyping(benchmark::State& state)
{
    RealServiceRoundTrip(state, false);
}
BENCHMARK(BM_CodeHintRealServiceTyping)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_CodeHintRealServiceNewDeclaration(benchmark::State& state)
{
    RealServiceRoundTrip(state, true);
}
BENCHMARK(BM_CodeHintRealServiceNewDeclaration)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
#endif

} // namespace
