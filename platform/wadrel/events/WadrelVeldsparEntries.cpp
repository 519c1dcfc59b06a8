// The text-flow words of interface 4: parsing a document file whose markup
// holds text flows (26), a document writer with a text-flow writer beside it
// (27), finishing a text-flow writer (28), parsing a text flow from a
// program stream (29) and a text-flow writer onto a program stream (30); and
// the writer table of interface 10.
#include "events/WadrelVeldspar_p.h"

#include "wadrel/QELTError.h"
#include "wadrel/WadrelEventIO.h"
#include "wadrel/WadrelLibrary_p.h"
#include "wadrel/WadrelPaths.h"
#include "wadrel/WadrelTables.h"
#include "wadrel/WadrelVeldspar.h"

#include <string>
#include <string_view>

namespace wadrel::veldspar {

namespace {

using xqelt::QELTError;

using lib::EntryFail;

// A document parse whose markup events also feed a text-flow reader: the
// client data the document reader table is called with during the parse.
struct CombinedClient {
    const WadrelWord* xksTable;
    void* xksClient;
    const WadrelWord* veldsparTable;
    void* veldsparClient;
};

bool HoldsTextFlow(std::string_view markup)
{
    while (!markup.empty() && (markup.front() == ' ' || markup.front() == '\t' || markup.front() == '\r' ||
                               markup.front() == '\n')) {
        markup.remove_prefix(1);
    }
    if (markup.rfind("<?xml", 0) == 0) {
        const size_t end = markup.find("?>");
        markup = end == std::string_view::npos ? std::string_view() : markup.substr(end + 2);
        while (!markup.empty() && (markup.front() == ' ' || markup.front() == '\n' || markup.front() == '\r')) {
            markup.remove_prefix(1);
        }
    }
    return markup.rfind("<TextFlow", 0) == 0 &&
           (markup.size() == 9 || markup[9] == '>' || markup[9] == ' ' || markup[9] == '/' || markup[9] == '\n' ||
            markup[9] == '\t' || markup[9] == '\r');
}

constexpr int kAppendXML = 112;

struct CombinedSink {
    static QELTError* handle(void* first, int number, const events::CArg* cells)
    {
        auto* c = static_cast<CombinedClient*>(first);
        if (QELTError* e = events::InvokerFor(number)(c->xksTable[number], c->xksClient, cells)) {
            return e;
        }
        if (number == kAppendXML && c->veldsparTable != nullptr) {
            const char* text = static_cast<const char*>(cells[0].p);
            const size_t size = text != nullptr ? size_t(cells[1].i) : 0;
            if (text != nullptr && HoldsTextFlow(std::string_view(text, size))) {
                return Parse(text, size, c->veldsparTable, c->veldsparClient);
            }
        }
        return nullptr;
    }
};

const WadrelWord* CombinedTable()
{
    static const WadrelWord* table = [] {
        static WadrelWord words[events::kTableLength];
        events::FillPackingTable<CombinedSink>(words);
        return words;
    }();
    return table;
}

using ParseXMLFileFn = QELTError* (*)(void* handle, const WadrelWord* readerTable, const char* path, void* client);
using CreateWriterFn = QELTError* (*)(void* handle, const char* path, int32_t flag, int32_t method, void** writer,
                                      void* allocator);

WadrelWord sParseXMLFile = nullptr;
WadrelWord sCreateWriter = nullptr;

QELTError* ParseXKSWithVeldsparWord(void* handle, const WadrelWord* xksTable, const WadrelWord* veldsparTable,
                                    const char* path, void* xksClient, void* veldsparClient)
{
    if (xksTable == nullptr || reinterpret_cast<uintptr_t>(xksTable[0]) < uintptr_t(events::kTableLength)) {
        return EntryFail(xqelt::kQELTErrorReader, 26, "XKS reader: the reader table is too short");
    }
    if (veldsparTable != nullptr && reinterpret_cast<uintptr_t>(veldsparTable[0]) < uintptr_t(kTableLength)) {
        return EntryFail(xqelt::kQELTErrorReader, 26, "text flow reader: the reader table is too short");
    }
    CombinedClient client{xksTable, xksClient, veldsparTable, veldsparClient};
    return WordAs<ParseXMLFileFn>(sParseXMLFile)(handle, CombinedTable(), path, &client);
}

QELTError* CreateXKSWriterWithVeldsparWord(void* handle, const char* path, int32_t flag, int32_t method,
                                           void** xksWriter, void** veldsparWriter, void* allocator)
{
    if (xksWriter == nullptr || veldsparWriter == nullptr) {
        return EntryFail(xqelt::kQELTErrorUnclassified, 1, "XKS writer: no place for the writers");
    }
    if (QELTError* e = WordAs<CreateWriterFn>(sCreateWriter)(handle, path, flag, method, xksWriter, allocator)) {
        return e;
    }
    *veldsparWriter = NewDocumentBoundWriter(*xksWriter);
    return nullptr;
}

// The writer's own record goes with the writer, so the answer is a copy.
QELTError* FinishVeldsparWriterWord(void*, void* writer)
{
    const QELTError* e = FinishWriter(writer);
    if (e == nullptr) {
        return nullptr;
    }
    QELTError* copy = EntryFail(e->m_type, e->m_number, e->m_message != nullptr ? e->m_message : "");
    copy->m_severity = e->m_severity;
    return copy;
}

QELTError* ParseVeldsparStreamWord(void*, const WadrelWord* readerTable, void* client, void* stream,
                                   const WadrelWord* streamTable)
{
    if (stream == nullptr || streamTable == nullptr ||
        reinterpret_cast<uintptr_t>(streamTable[0]) < uintptr_t(instream::kEntries)) {
        return EntryFail(xqelt::kQELTErrorReader, 17, "text flow reader: no input stream");
    }
    auto read = WordAs<instream::ReadFn>(streamTable[2]);
    std::string data;
    uint8_t buffer[65536];
    for (;;) {
        size_t n = 0;
        if (read(stream, buffer, sizeof(buffer), &n) != 0) {
            return EntryFail(xqelt::kQELTErrorReader, 17, "text flow reader: the input stream failed");
        }
        if (n == 0) {
            break;
        }
        if (data.size() + n > kMaxInputBytes) {
            return EntryFail(xqelt::kQELTErrorReader, 21,
                             "text flow reader: the input is larger than " + std::to_string(kMaxInputBytes) + " bytes");
        }
        data.append(reinterpret_cast<const char*>(buffer), n);
    }
    return Parse(data.data(), data.size(), readerTable, client);
}

QELTError* CreateVeldsparStreamWriterWord(void*, void* stream, const WadrelWord* streamTable, int32_t,
                                          void** writer)
{
    if (writer == nullptr || stream == nullptr || streamTable == nullptr ||
        reinterpret_cast<uintptr_t>(streamTable[0]) < uintptr_t(outstream::kEntries)) {
        return EntryFail(xqelt::kQELTErrorWriter, 17, "text flow writer: no output stream");
    }
    *writer = NewStreamWriter(stream, streamTable);
    return nullptr;
}

}  // namespace

void InstallEntries(lib::TableRegistry& registry)
{
    sParseXMLFile = registry.fileTable[file::kParseXMLFile];
    sCreateWriter = registry.fileTable[file::kCreateWriter];
    registry.fileTable[file::kParseXKSWithVeldspar] = AsWord(&ParseXKSWithVeldsparWord);
    registry.fileTable[file::kCreateXKSWriterWithVeldspar] = AsWord(&CreateXKSWriterWithVeldsparWord);
    registry.fileTable[file::kDeleteVeldsparWriter] = AsWord(&FinishVeldsparWriterWord);
    registry.fileTable[file::kParseVeldsparStream] = AsWord(&ParseVeldsparStreamWord);
    registry.fileTable[file::kCreateVeldsparStreamWriter] = AsWord(&CreateVeldsparStreamWriterWord);
    registry.setTable(kAPIVeldsparWriter, WriterTable());
}

}  // namespace wadrel::veldspar
