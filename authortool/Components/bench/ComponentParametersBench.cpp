// Parameter lists at the size of a large component: 100 parameters, each a
// Collection of 1,000 items of two attributes, through the binary record
// (written and read), the properties XML (Get and Set); and pushes onto the
// growable array, whose constant step of 64 slots makes n pushes cost about
// n * n / 128 element moves.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Components/UserProps.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

namespace {

// Shared input of the record and XML benchmarks, 100 * 1,000 = 100,000 items. They build it ahead
// of their timed loops, so its cost stays out of the results.
CUserProps LargeList()
{
    CUserProps list;
    for (int p = 0; p < 100; ++p) {
        NameValueInfo parameter;
        parameter.m_name.Format(u"items%i", p);
        parameter.m_category = CString(u"Data");
        ValueInfo& value = parameter.m_value;
        value.SetType(ValueInfo::kValueTypeCollection);
        value.m_collectionClass = CString(u"mx.collections.Items");
        value.m_collectionItem = CString(u"mx.collections.Item");
        value.m_identifier = CString(u"label");
        value.AddCollectionItemAttribute(CString(u"label"), CString(), ValueInfo::kValueTypeString, CString(), false);
        value.AddCollectionItemAttribute(CString(u"data"), CString(u"0"), ValueInfo::kValueTypeNumber, CString(),
                                         false);
        for (int i = 0; i < 1000; ++i) {
            value.AddCollectionItem();
            CString label;
            label.Format(u"Item %i, with a comma", i);
            // Each pass appends one item first, so index i exists by now; 0 is the attribute added
            // first, the label. The second attribute is left as the item was created.
            value.SetCollectionItemValue(i, 0, label);
        }
        // The parameter is a local of this pass and is destroyed when it ends, so nothing may hold
        // on to this address.
        list.Push(&parameter);
    }
    return list;
}

// Serialize takes its direction from the archive, so the same call writes here and reads in
// BM_ParameterRecordRead.
std::vector<uint8_t> Record(CUserProps& list)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
        // The archive is closed before the file's data is read, so that nothing is left in its
        // buffer.
        ar.Close();
    }
    // Copies the bytes out, because the file and its buffer end with this function.
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// The timing covers the whole of Record: file, archive and final copy as well as Serialize.
void BM_ParameterRecordWrite(benchmark::State& state)
{
    CUserProps list = LargeList();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = Record(list).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ParameterRecordWrite)->Unit(benchmark::kMillisecond);

void BM_ParameterRecordRead(benchmark::State& state)
{
    CUserProps list = LargeList();
    std::vector<uint8_t> bytes = Record(list);
    for (auto _ : state) {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        // A new list for each pass, so that no pass reads into parameters left by the one before.
        CUserProps back;
        back.Serialize(ar);
        benchmark::DoNotOptimize(back.GetCount());
    }
}
BENCHMARK(BM_ParameterRecordRead)->Unit(benchmark::kMillisecond);

void BM_ParameterXmlGet(benchmark::State& state)
{
    CUserProps list = LargeList();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = list.Get(true).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ParameterXmlGet)->Unit(benchmark::kMillisecond);

void BM_ParameterXmlSet(benchmark::State& state)
{
    CUserProps list = LargeList();
    // The text is made once, outside the loop; the timing covers parsing plus creating and
    // destroying the list.
    const std::string xml = list.Get(true);
    for (auto _ : state) {
        CUserProps back;
        back.Set(xml, true, false);
        benchmark::DoNotOptimize(back.GetCount());
    }
}
BENCHMARK(BM_ParameterXmlSet)->Unit(benchmark::kMillisecond);

// By the n * n / 128 estimate, 10,000 pushes move about 781,000 elements and 100,000 about 78
// million: ten times the pushes, a hundred times the moves.
void BM_FArrayPush(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        components::FArray<int> array;
        for (int i = 0; i < n; ++i)
            array.Push(i);
        benchmark::DoNotOptimize(array.m_data);
    }
    // Gives the fit requested by Complexity() its n; without it there is no size to fit the times
    // against.
    state.SetComplexityN(n);
}
BENCHMARK(BM_FArrayPush)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
