// A large component's list on its way to a custom panel and back in line
// with its definition: the "onUpdate" text and SynchronizeTo for 100
// parameters holding Collections of n items (n = 250 to 1,000, for the
// scaling), and a 5 MB component file read by path into the cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Components/UserProps.h"
#include "Components/SwcCache.h"

namespace {

// Makes both sides of a synchronization: the same names, types and attributes each time, with
// items only when instance is true. Keeping both in one function keeps the two lists in step.
CUserProps CollectionList(int items, bool instance)
{
    CUserProps list;
    for (int p = 0; p < 100; ++p) {
        NameValueInfo parameter;
        parameter.m_name.Format(u"items%i", p);
        parameter.m_variable.Format(u"items%i", p);
        ValueInfo& value = parameter.m_value;
        value.SetType(ValueInfo::kValueTypeCollection);
        value.m_collectionClass = CString(u"ui.Marks");
        value.m_collectionItem = CString(u"ui.Mark");
        value.AddCollectionItemAttribute(CString(u"label"), CString(), ValueInfo::kValueTypeString, CString(), false);
        value.AddCollectionItemAttribute(CString(u"at"), CString(u"0"), ValueInfo::kValueTypeNumber, CString(), false);
        // With instance true and items = 250 the list holds 100 * 250 = 25,000 items; with
        // instance false the bound is 0 and the Collections stay empty.
        for (int i = 0; i < (instance ? items : 0); ++i) {
            value.AddCollectionItem();
            CString label;
            // The characters < and & cannot stand bare in XML text, so these labels need escaping
            // there.
            label.Format(u"Mark <%i> & more", i);
            value.SetCollectionItemValue(i, 0, label);
        }
        list.Push(&parameter);
    }
    return list;
}

void BM_UpdateInvokeXml(benchmark::State& state)
{
    const CUserProps list = CollectionList(static_cast<int>(state.range(0)), true);
    size_t length = 0;
    for (auto _ : state)
        length = static_cast<size_t>(list.GetUpdateInvokeXML().GetLength());
    // Counts the characters of the CString, not bytes.
    state.counters["chars"] = static_cast<double>(length);
}
BENCHMARK(BM_UpdateInvokeXml)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SynchronizeTo(benchmark::State& state)
{
    const CUserProps definition = CollectionList(0, false);
    const CUserProps instance = CollectionList(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        // SynchronizeTo works on the list in place, so each pass needs a fresh copy; otherwise
        // later passes would start from a list already synchronized. The copying is not timed, but
        // the list's destruction at the end of the pass is.
        state.PauseTiming();
        CUserProps list = instance;
        state.ResumeTiming();
        list.SynchronizeTo(definition);
        benchmark::DoNotOptimize(list.GetCount());
    }
}
BENCHMARK(BM_SynchronizeTo)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SwcForPath(benchmark::State& state)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kesto-bench-component.swc";
    {
        // The block closes the stream, so the whole file is written out before the first read.
        std::ofstream out(path, std::ios::binary);
        // Shifting by 20 turns megabytes into bytes: 5 becomes 5,242,880.
        std::vector<char> bytes(static_cast<size_t>(state.range(0)) << 20);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 2654435761u >> 24);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const CString file = CString::FromUtf8(path.string());
    for (auto _ : state) {
        // A new cache for each pass, so no entry from an earlier pass can answer. The operating
        // system may still serve the file from memory, so this is not a measure of the disk.
        CSwcCache cache;
        benchmark::DoNotOptimize(cache.GetSwcForPath(file, true));
    }
    std::error_code error;
    // With an error code passed in, a failed delete is reported there instead of thrown, and does
    // not end the run.
    std::filesystem::remove(path, error);
}
BENCHMARK(BM_SwcForPath)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
