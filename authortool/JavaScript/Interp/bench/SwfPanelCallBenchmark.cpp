// An extension panel's call with 10, 1,000 and 10,000 numbers, as one array
// (which goes out as its text) and as that many number arguments: the
// request script and the invoke text made and handed to the panel's player
// (which answers nothing), per call.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjSwfPanel.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/tests/TestPlayers.h"

namespace {

// Panel calls run from a script to a player whose call function is replaced by one that notes the
// text's length and gives no reply. RunPanelCalls creates the player, puts that function in the
// player library's table, and describes one open panel through two sets of services. A setup
// script stores the panel in `p` and the numbers in `a`, and the timed script makes the call. The
// services point at local objects, so both are emptied before the block that holds those objects
// ends.
struct SilentPlayer : kestotest::TestPlayerHost {
    static inline size_t lastInvoke = 0;
    // Static because it goes into a function table and gets no SilentPlayer object; the length is
    // therefore kept in a static member too. A null reply with a true return means that the call
    // worked but had no answer.
    static bool Call(QXP*, const char* invoke, char** reply)
    {
        lastInvoke = std::char_traits<char>::length(invoke);
        *reply = nullptr;
        return true;
    }
};

void RunPanelCalls(benchmark::State& state, const std::u16string& call)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    {
        SilentPlayer player;
        if (!player.CreatePlayer(CString())) {
            state.SkipWithError("no player");
            JSInterp::DestroyInstance();
            return;
        }
        // Done after CreatePlayer, when the library can be looked up; from here on CallFunction2
        // leads to SilentPlayer::Call.
        if (PlayerLibrary* library = PlayerManager::Instance()->GetPlayerLibraryByID(CString()))
            library->m_playerFunctions.entries[kQXP_CallFunction2] = QXSlotOf(&SilentPlayer::Call);
        // Only the address is used, as the panel's identity; the service callbacks below ignore it
        // because there is just one panel.
        int panel = 0;
        JSObjKesto::AppServices app;
        app.swfPanels = [&panel] {
            return std::vector<JSObjKesto::AppServices::SwfPanelInfo>{
                {CString(u"Bench"), CString(u"/cfg/WindowSWF/Bench.swf"), &panel}};
        };
        JSObjKesto::SetAppServices(std::move(app));
        JSObjSwfPanel::PanelServices services;
        services.isOpen = [](void*) { return true; };
        services.moviePath = [](void*) { return CString(u"/cfg/WindowSWF/Bench.swf"); };
        // Hands out the address of the local player, so these services must be cleared before it
        // is destroyed.
        services.player = [&player](void*) -> PlayerInstance* { return &player; };
        services.answersCalls = [](void*) { return true; };
        JSObjSwfPanel::SetPanelServices(std::move(services));
        JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
        CString result;
        // The values are 0, 1.5, 3, 4.5 and so on, a mix of whole numbers and fractions. Building
        // the array here keeps it out of the timing.
        JSInterp::ExecuteScript(scope,
                                u"var p = ks.getSwfPanel('Bench'); var a = [];"
                                u"for (var i = 0; i < " +
                                    CString::FromUtf8(std::to_string(state.range(0))).Str() + u"; i++) a.push(i * 1.5);",
                                CString(u"b.jsks"), 1, CString(), &result);
        for (auto _ : state)
            JSInterp::ExecuteScript(scope, call, CString(u"b.jsks"), 1, CString(), &result);
        // 'done' is reached only if the call did not throw, and a length of 0 means that no invoke
        // text came to the player.
        if (result != CString(u"done") || SilentPlayer::lastInvoke == 0)
            state.SkipWithError("the call failed");
        state.counters["invoke bytes"] = static_cast<double>(SilentPlayer::lastInvoke);
        state.SetComplexityN(state.range(0));
        JSObjSwfPanel::SetPanelServices({});
        JSObjKesto::SetAppServices({});
    }
    JSInterp::DestroyInstance();
}
void BM_SwfPanelCallWithAnArray(benchmark::State& state)
{
    // The whole array is one argument, whatever its length.
    RunPanelCalls(state, u"p.call('setValues', a); 'done'");
}
BENCHMARK(BM_SwfPanelCallWithAnArray)->Arg(10)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMicrosecond);

void BM_SwfPanelCallWithNumberArguments(benchmark::State& state)
{
    // apply spreads the list, so with three numbers this is p.call('setValues', 0, 1.5, 3). The
    // concat makes a new array in each run and is part of the time measured.
    RunPanelCalls(state, u"p.call.apply(p, ['setValues'].concat(a)); 'done'");
}
BENCHMARK(BM_SwfPanelCallWithNumberArguments)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
