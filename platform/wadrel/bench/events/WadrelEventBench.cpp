// Writes and reads a document of 100,000 events: layers of frames of shapes
// with fills, edges and matrices. The writer runs beside the libxml2 text
// writer making the same text into a memory buffer, so that the ratio of the
// two shows when ours falls behind.
#include "wadrel/QELTError.h"
#include "wadrel/WadrelEventIO.h"
#include "wadrel/WadrelEvents.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>

#include <charconv>
#include <string>

namespace {

using namespace wadrel::events;

// Returns word N of the writer table as a typed function. The table stores const data pointers, so
// constness is cast away before the cast to a function pointer. N isn't checked against the
// table's length here.
template <int N>
EventFnType<N> Word()
{
    return reinterpret_cast<EventFnType<N>>(const_cast<void*>(XmlWriterTable()[N]));
}

// Returns the size of the text; `keep`, when given, receives a copy.
size_t WriteDocument(int& events, std::string* keep = nullptr)
{
    // The writer object is shared by every call below and lives until DeleteXmlWriter.
    void* w = NewXmlWriter();
    events = 0;
    // The calls take the records by address, so they are declared outside the loop and outlive
    // every call.
    RealRecord a{1.0}, b{0.0}, tx{123.25}, ty{-45.5}, alpha{1.0};
    Word<5>()(w, 42);
    ++events;
    // Each pass makes ten calls. The count starts at 1, so the last pass begins at 99,991 and ends
    // at 100,001; the closing call makes 100,002, with 10,000 shapes written.
    for (int i = 0; events < 100000 - 2; ++i) {
        Word<57>()(w, "shape", 0, 1, 0, 0, nullptr, i, 1, 0);
        Word<5>()(w, 21);
        Word<70>()(w, &a, &b, &b, &a, &tx, &ty);
        Word<6>()(w, 21);
        Word<119>()(w, 1);
        // The cast keeps the low 8 bits of i, so the first component repeats every 256 shapes: 300
        // becomes 44.
        Word<71>()(w, uint8_t(i), 128, 255, &alpha);
        Word<120>()(w);
        Word<123>()(w, 1, 0, 0, "!0 0|200 0!200 0|200 200", nullptr);
        Word<124>()(w);
        Word<58>()(w);
        events += 10;
    }
    Word<6>()(w, 42);
    ++events;
    // The text is a view, so its size and the optional copy are taken before the writer is
    // deleted.
    const std::string_view text = XmlWriterText(w);
    const size_t size = text.size();
    if (keep != nullptr) {
        keep->assign(text);
    }
    DeleteXmlWriter(w);
    return size;
}

// The same document through the libxml2 text writer: the same elements and
// attributes in the same order, numbers spelled as ours spells them.
size_t WriteDocumentLibxml2(int& events)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    // The writer doesn't own the buffer, which is why the two are freed separately below.
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
    auto text = [](const char* s) { return reinterpret_cast<const xmlChar*>(s); };
    auto attr = [&](const char* name, const char* value) { xmlTextWriterWriteAttribute(w, text(name), text(value)); };
    auto number = [&](const char* name, double v) {
        // to_chars adds no terminator, so one byte is held back for it. It gives the shortest
        // form, such as "1" for 1.0 and "-45.5" for -45.5.
        char digits[32];
        *std::to_chars(digits, digits + sizeof(digits) - 1, v).ptr = '\0';
        attr(name, digits);
    };
    xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr);
    events = 0;
    xmlTextWriterStartElement(w, text("timelines"));
    ++events;
    // Bound and step match WriteDocument, so both writers make 10,000 shapes and report the same
    // number of events.
    for (int i = 0; events < 100000 - 2; ++i) {
        xmlTextWriterStartElement(w, text("DOMShape"));
        attr("name", "shape");
        attr("locked", "false");
        attr("selected", "true");
        attr("secondLock", "false");
        attr("cacheAsBitmap", "false");
        number("elementValue", i);
        attr("isDrawingObject", "true");
        attr("notGroup", "false");
        xmlTextWriterStartElement(w, text("matrix"));
        xmlTextWriterStartElement(w, text("Matrix"));
        number("a", 1.0);
        number("b", 0.0);
        number("c", 0.0);
        number("d", 1.0);
        number("tx", 123.25);
        number("ty", -45.5);
        xmlTextWriterEndElement(w);
        xmlTextWriterEndElement(w);
        xmlTextWriterStartElement(w, text("FillStyle"));
        attr("index", "1");
        xmlTextWriterStartElement(w, text("SolidColor"));
        static const char kHex[] = "0123456789ABCDEF";
        // Spells the low 8 bits of i as two hex digits, followed by 80 and FF for 128 and 255. For
        // i = 300 this gives "#2C80FF".
        char color[8] = {'#', kHex[(i >> 4) & 15], kHex[i & 15], '8', '0', 'F', 'F', '\0'};
        attr("color", color);
        number("alpha", 1.0);
        xmlTextWriterEndElement(w);
        xmlTextWriterEndElement(w);
        xmlTextWriterStartElement(w, text("Edge"));
        attr("fillStyle0", "1");
        attr("fillStyle1", "0");
        attr("strokeStyle", "0");
        attr("edges", "!0 0|200 0!200 0|200 200");
        // Writes a separate end tag although the element is empty; xmlTextWriterEndElement would
        // shorten it to a self-closing tag.
        xmlTextWriterFullEndElement(w);
        xmlTextWriterEndElement(w);
        // Counts the ten events of the other writer, not the libxml2 calls, so that items per
        // second compare directly.
        events += 10;
    }
    xmlTextWriterEndElement(w);
    ++events;
    xmlTextWriterEndDocument(w);
    // Freed before the length is read, so that all output has reached the buffer.
    xmlFreeTextWriter(w);
    const size_t size = size_t(xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return size;
}

// Receives every event of the read benchmark. The client pointer must point to an int64_t, and the
// null result reports success to the parser.
struct CountSink {
    static xqelt::QELTError* handle(void* self, int, const CArg*)
    {
        ++*static_cast<int64_t*>(self);
        return nullptr;
    }
};

// The timed part covers creating and deleting the writer as well as the calls.
void BM_Write100kEvents(benchmark::State& state)
{
    int events = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = WriteDocument(events);
        benchmark::DoNotOptimize(bytes);
    }
    // events holds the count of one document, since each run resets it, hence the multiplication
    // by iterations.
    state.SetItemsProcessed(state.iterations() * events);
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_Write100kEvents)->Unit(benchmark::kMillisecond);

void BM_Write100kEventsLibxml2(benchmark::State& state)
{
    int events = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = WriteDocumentLibxml2(events);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * events);
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_Write100kEventsLibxml2)->Unit(benchmark::kMillisecond);

void BM_Read100kEvents(benchmark::State& state)
{
    static WadrelWord table[kTableLength];
    FillPackingTable<CountSink>(table);
    int events = 0;
    std::string text;
    // The input is made once, outside the timed loop, so only parsing is measured.
    WriteDocument(events, &text);
    int64_t read = 0;
    for (auto _ : state) {
        // Reset on each pass so that read ends as the count of a single parse, which is then
        // scaled by iterations.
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
