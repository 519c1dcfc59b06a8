// The event words of the library's tables: parsing a container's XML file
// into a client's reader table (interface 4, word 3), making a writer for
// one of its XML files (word 4) and finishing it into the container (word
// 5), and the writer table itself (interface 6).
#include "wadrel/WadrelLibrary_p.h"

#include "wadrel/QELTError.h"
#include "wadrel/WadrelEventIO.h"
#include "wadrel/WadrelPaths.h"
#include "wadrel/WadrelPrivAttrs.h"
#include "wadrel/WadrelTables.h"
#include "events/WadrelVeldspar_p.h"

#include <string>

namespace wadrel::lib {

namespace {

using xqelt::QELTError;

// Errors of these words (kind 2 writer, kind 1 reader, kind 4 unclassified).
constexpr int64_t kEntryErrNoContainer = 1;
constexpr int64_t kEntryErrBadPath = 16;
constexpr int64_t kEntryErrReadOnly = 10;
constexpr int64_t kEntryErrStorage = 17;


QELTError* ParseXMLFileWord(void* handle, const WadrelWord* readerTable, const char* path, void* client)
{
    Container* c = ContainerOf(handle);
    if (c == nullptr) {
        return EntryFail(xqelt::kQELTErrorUnclassified, kEntryErrNoContainer, "XKS reader: no container");
    }
    if (path == nullptr || !IsSafeContainerPath(path)) {
        return EntryFail(xqelt::kQELTErrorReader, kEntryErrBadPath, "XKS reader: the path is not inside the container");
    }
    QELTError* error = nullptr;
    std::unique_ptr<InStream> in = c->openRead(path, error);
    if (error != nullptr) {
        return error;
    }
    if (!in) {
        return EntryFail(xqelt::kQELTErrorReader, kEntryErrStorage, std::string("XKS reader: cannot open ") + path);
    }
    std::string data;
    uint8_t buffer[65536];
    for (;;) {
        const size_t n = in->read(buffer, sizeof(buffer));
        if (n == 0) {
            break;
        }
        if (data.size() + n > events::kMaxFileBytes) {
            return EntryFail(xqelt::kQELTErrorReader, 21, std::string("XKS reader: ") + path + " is too large");
        }
        data.append(reinterpret_cast<const char*>(buffer), n);
    }
    return events::ParseXml(data.data(), data.size(), readerTable, client, path);
}

QELTError* CreateWriterWord(void* handle, const char* path, int32_t, int32_t method, void** writer, void*)
{
    Container* c = ContainerOf(handle);
    if (c == nullptr || writer == nullptr) {
        return EntryFail(xqelt::kQELTErrorUnclassified, kEntryErrNoContainer, "XKS writer: no container");
    }
    if (c->mode() == wadr::kContainerRead) {
        return EntryFail(xqelt::kQELTErrorWriter, kEntryErrReadOnly, "XKS writer: the container is open for reading");
    }
    if (path == nullptr || !IsSafeContainerPath(path)) {
        return EntryFail(xqelt::kQELTErrorWriter, kEntryErrBadPath, "XKS writer: the path is not inside the container");
    }
    *writer = events::NewXmlWriter();
    events::SetXmlWriterTarget(*writer, path, method);
    return nullptr;
}

// Finishes a writer: its whole text goes into the container at once, so a
// writer that failed half way leaves no half-written file. The writer object
// itself is released by word 2 of the writer table.
QELTError* FinishWriterWord(void* handle, void* writer, void*, void*)
{
    Container* c = ContainerOf(handle);
    if (c == nullptr || writer == nullptr) {
        return EntryFail(xqelt::kQELTErrorUnclassified, kEntryErrNoContainer, "XKS writer: no container");
    }
    if (QELTError* e = events::FinishXmlWriter(writer)) {
        return e;
    }
    int32_t method = 0;
    const std::string& path = events::XmlWriterTarget(writer, method);
    QELTError* error = nullptr;
    std::unique_ptr<OutStream> out = c->openWrite(path, method, nullptr, error);
    if (error != nullptr) {
        return error;
    }
    const std::string_view text = events::XmlWriterText(writer);
    if (!out || out->write(reinterpret_cast<const uint8_t*>(text.data()), text.size()) != text.size() ||
        !out->finish()) {
        return EntryFail(xqelt::kQELTErrorWriter, kEntryErrStorage, "XKS writer: cannot write " + path);
    }
    c->noteWritten(path);
    return nullptr;
}

}  // namespace

void InstallEventEntries(TableRegistry& registry)
{
    registry.fileTable[file::kParseXMLFile] = AsWord(&ParseXMLFileWord);
    registry.fileTable[file::kCreateWriter] = AsWord(&CreateWriterWord);
    registry.fileTable[file::kDeleteWriter] = AsWord(&FinishWriterWord);
    registry.setTable(kAPIXKSWriter, events::XmlWriterTable());
    // The second vocabulary's writers are made and finished as the first's.
    registry.fileTable[file::kCreateJSXWriter] = AsWord(&CreateWriterWord);
    registry.fileTable[file::kDeleteJSXWriter] = AsWord(&FinishWriterWord);
    registry.setTable(kAPIJSXWriter, events::JSXWriterTable());
    registry.setTable(kAPIPrivAttrs, privattrs::Table());
    veldspar::InstallEntries(registry);
}

namespace {

struct EntryErrors {
    QELTError record;
    std::string message;
};
thread_local EntryErrors tEntryErrors;

}  // namespace

QELTError* EntryFail(int64_t kind, int64_t number, const std::string& message)
{
    EntryErrors& e = tEntryErrors;
    e.message = message;
    e.record.reset();
    e.record.set(kind, number, xqelt::kQELTSeverityError);
    e.record.m_message = e.message.c_str();
    return &e.record;
}

}  // namespace wadrel::lib
