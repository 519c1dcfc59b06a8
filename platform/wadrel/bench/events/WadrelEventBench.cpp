// Writes and reads a document of 100,000 events: layers of frames of shapes
// with fills, edges and matrices.
#include "wadrel/QELTError.h"
#include "wadrel/WadrelEventIO.h"
#include "wadrel/WadrelEvents.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace wadrel::events;

template <int N>
EventFnType<N> Word()
{
    return reinterpret_cast<EventFnType<N>>(const_cast<void*>(XmlWriterTable()[N]));
}

std::string WriteDocument(int& events)
{
    void* w = NewXmlWriter();
    events = 0;
    RealRecord a{1.0}, b{0.0}, tx{123.25}, ty{-45.5}, alpha{1.0};
    Word<5>()(w, 42);
    ++events;
    for (int i = 0; events < 100000 - 2; ++i) {
        Word<57>()(w, "shape", 0, 1, 0, 0, nullptr, i, 1, 0);
        Word<5>()(w, 21);
        Word<70>()(w, &a, &b, &b, &a, &tx, &ty);
        Word<6>()(w, 21);
        Word<119>()(w, 1);
        Word<71>()(w, uint8_t(i), 128, 255, &alpha);
        Word<120>()(w);
        Word<123>()(w, 1, 0, 0, "!0 0|200 0!200 0|200 200", nullptr);
        Word<124>()(w);
        Word<58>()(w);
        events += 10;
    }
    Word<6>()(w, 42);
    ++events;
    std::string text = XmlWriterText(w);
    DeleteXmlWriter(w);
    return text;
}

struct CountSink {
    static xqelt::QELTError* handle(void* self, int, const CArg*)
    {
        ++*static_cast<int64_t*>(self);
        return nullptr;
    }
};

void BM_Write100kEvents(benchmark::State& state)
{
    int events = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = WriteDocument(events);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * events);
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_Write100kEvents)->Unit(benchmark::kMillisecond);

void BM_Read100kEvents(benchmark::State& state)
{
    static WadrelWord table[kTableLength];
    FillPackingTable<CountSink>(table);
    int events = 0;
    const std::string text = WriteDocument(events);
    int64_t read = 0;
    for (auto _ : state) {
        read = 0;
        if (ParseXml(text.data(), text.size(), table, &read, "bench.xml") != nullptr) {
            state.SkipWithError("parse failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * read);
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_Read100kEvents)->Unit(benchmark::kMillisecond);

}  // namespace
