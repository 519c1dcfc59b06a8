// Reading a stored statement list and rendering its source text, for lists
// of 1,000 to 100,000 statements.
#include <benchmark/benchmark.h>

#include <vector>

#include "ActionsPanel/UIActionRecords.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

namespace {

// A script of nested blocks: if, a few plain statements, a switch with
// labels, a function; repeated to `count` statements.
std::vector<uint8_t> StoredList(int count)
{
    // Each pass of the loop below adds ten records, so the list holds `count` rounded up to a
    // multiple of ten: 1,000 takes 100 passes, and 1,001 would give 1,010 statements.
    UIActionList list;
    int made = 0;
    // Adding and counting go through one place, so a statement added to the pattern cannot leave
    // `made` behind the list.
    auto add = [&](UIAction* action) {
        list.Add(action);
        ++made;
    };
    while (made < count) {
        auto* test = new UIActionIf;
        test->SetCondition(CString(u"score > best"));
        add(test);
        auto* set = new UIActionSetVariable;
        set->m_name = UIActionParam(u"best", 0);
        set->m_value = UIActionParam(u"score", 1);
        add(set);
        auto* trace = new UIActionTrace;
        trace->m_message = UIActionParam(u"new best", 0);
        add(trace);
        add(new UIActionEndIf);
        auto* choose = new UIActionSwitch;
        choose->m_condition.SetValue(CString(u"level"));
        add(choose);
        auto* one = new UIActionCase;
        one->SetCondition(CString(u"1"));
        add(one);
        auto* invoke = new UIActionInvoke;
        invoke->m_methodString = CString(u".gotoAndPlay(x)");
        invoke->m_object.SetValue(CString(u"_root.intro"));
        invoke->m_arguments.SetValue(CString(u"\"start\""));
        add(invoke);
        add(new UIActionCase(true));
        add(new UIActionStop);
        add(new UIActionEndSwitch);
    }
    // Declared outside the block so that the file outlives the archive. The archive is closed
    // before the bytes are copied, since what it still buffers would otherwise be missing from
    // them.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
        ar.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

void ReadAndRender(benchmark::State& state)
{
    // Built once, ahead of the timed loop, so making and storing the list is not measured. Filling
    // a fresh memory file is part of each timed pass.
    const std::vector<uint8_t> bytes = StoredList(static_cast<int>(state.range(0)));
    size_t length = 0;
    for (auto _ : state) {
        CMemFile file;
        file.Write(bytes.data(), bytes.size());
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        UIActionList list;
        list.Serialize(ar);
        const CString source = list.ToSource(0, 0);
        length = static_cast<size_t>(source.GetLength());
        // Makes the length count as used, so the optimiser cannot drop the work that leads to it.
        benchmark::DoNotOptimize(length);
    }
    // Complexity() fits its curve against this number. The two counters below are sizes of one
    // list, not rates.
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["chars"] = static_cast<double>(length);
}

}  // namespace

BENCHMARK(ReadAndRender)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->Arg(64000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
