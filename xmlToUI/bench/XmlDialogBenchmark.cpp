// Reading, building and laying out descriptions of 50, 200 and 800
// controls, texts measured by the toolkit's fixed measurer and the scripts
// recorded: the goal is 200 controls within 100 ms.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "Utility/TraceHost.h"
#include "xmlToUI/RuntimeDialog.h"

namespace {

// Builds `controls` / 2 grid rows, each a label and a required text box, so 50 gives 25 rows with
// ids t0 to t24 and an odd count loses its last control. The check box and menu list after the
// grid come on top of the count.
std::u16string Description(int controls)
{
    std::u16string xml = u"<dialog title=\"Bench\" buttons=\"accept,cancel\"><grid><columns><column/><column/>"
                         u"</columns><rows>";
    for (int i = 0; i < controls / 2; ++i) {
        const std::u16string n = CString::FromUtf8(std::to_string(i)).Str();
        xml += u"<row><label value=\"Field " + n + u":\" align=\"right\"/><hbox><textbox id=\"t" + n +
               u"\" value=\"v\" flex=\"1\" required=\"true\"/></hbox></row>";
    }
    xml += u"</rows></grid><hbox><checkbox id=\"c\" label=\"Check\"/><spacer/><menulist id=\"m\">"
           u"<menuitem label=\"One\"/><menuitem label=\"Two\"/></menulist></hbox></dialog>";
    return xml;
}

class QuietTrace : public kestoprocore::trace::TraceHandler {
public:
    void HandleAppendString(const std::u16string&) override {}
};

void BM_ReadBuildAndLayOut(benchmark::State& state)
{
    QuietTrace quiet;
    kestoprocore::trace::TraceHandler* previous = kestoprocore::trace::InstallMasterTraceHandler(&quiet);
    // Drops every script, so no script's running time enters the measurement; the runner that was
    // set before is kept and put back after the loop.
    const auto runner = CRuntimeDialog::SetScriptRunner([](CRuntimeDialog&, const std::u16string&) {});
    // Made once outside the loop, so composing the text isn't timed. Each pass then starts from an
    // empty value map and times reading, layout and the dialog's destruction together.
    const CString xml(Description(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::map<CString, CString> values;
        CRuntimeDialog dialog(xml, values, nullptr, nullptr, true);
        benchmark::DoNotOptimize(dialog.GetInfo().width);
    }
    state.SetComplexityN(state.range(0));
    CRuntimeDialog::SetScriptRunner(runner);
    kestoprocore::trace::InstallMasterTraceHandler(previous);
}
BENCHMARK(BM_ReadBuildAndLayOut)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
