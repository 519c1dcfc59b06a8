// Look-up speed in a dictionary of 10000 entries, text and version 2 forms.
#include "Localization/Dictionary.h"

#include "../tests/DictionaryEncoder.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<dictionary_test::Entry> MakeEntries()
{
    // The value must stay ASCII: TextForm narrows each char16_t to one char.
    std::vector<dictionary_test::Entry> entries;
    for (int i = 0; i < 10000; ++i)
        entries.push_back({"/IDS_GENERATED_KEY_" + std::to_string(i), u"Generated text of some length"});
    return entries;
}

std::string TextForm(const std::vector<dictionary_test::Entry>& entries)
{
    std::string text;
    for (const auto& e : entries)
        text += "$$$" + e.key + "=" + std::string(e.value.begin(), e.value.end()) + "\n";
    return text;
}

void Lookups(benchmark::State& state, const std::string& bytes)
{
    // The read happens before the timed loop, so only Lookup is measured.
    Quarrow::Dictionary d;
    std::istringstream in(bytes);
    d.Read(&in);
    // Steps of 97 give i = 0 to 9991, which is 104 literals at indexes 0 to 103. 10000 / 97 + 2 =
    // 105 leaves the last slot for the key that is not in the dictionary, so the default-text path
    // is timed too.
    std::vector<std::string> literals(10000 / 97 + 2);
    for (int i = 0; i < 10000; i += 97)
        literals[std::size_t(i / 97)] = "$$$/IDS_GENERATED_KEY_" + std::to_string(i) + "=x";
    literals.back() = "$$$/IDS_MISSING=Default ^n text";
    for (auto _ : state)
        for (const auto& l : literals)
            benchmark::DoNotOptimize(d.Lookup(l.c_str()).GetUnicodeSize());
    state.SetItemsProcessed(state.iterations() * std::int64_t(literals.size()));
}

void BM_LookupText(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the input is then built once.
    static const std::string bytes = TextForm(MakeEntries());
    Lookups(state, bytes);
}

void BM_LookupVersion2(benchmark::State& state)
{
    static const auto encoded = dictionary_test::EncodeVer2(MakeEntries(), 1, true);
    static const std::string bytes(encoded.begin(), encoded.end());
    Lookups(state, bytes);
}

void BM_ReadText(benchmark::State& state)
{
    static const std::string bytes = TextForm(MakeEntries());
    for (auto _ : state) {
        // A stream is used up by one Read, so both objects are made anew in each iteration and
        // their construction counts in the measured time.
        Quarrow::Dictionary d;
        std::istringstream in(bytes);
        d.Read(&in);
        benchmark::DoNotOptimize(d.NumKeys());
    }
}

}  // namespace

BENCHMARK(BM_LookupText);
BENCHMARK(BM_LookupVersion2);
BENCHMARK(BM_ReadText);
