// The parse and writer operations of an open document: a parse hands the
// reader table and the handler to the library (word 3 of interface 4); a
// writer is made by the library (word 4, or word 32 for the second writer
// vocabulary) and wrapped in a writer handler, and finishing it writes the
// file into the container (word 5, or 33). Text flows: a document parse
// whose markup also feeds a text-flow handler (word 26), a document writer
// with a text-flow writer beside it (27), and text flows read from and
// written to streams (29, 30), each writer finished by word 28. A text-flow
// writer made beside a document writer is deleted before it.
#include "XKS/WadrelClient.h"

#include "XKS/JSXWriterHandler.h"
#include "XKS/VeldsparReaderInterface.h"
#include "XKS/VeldsparWriterHandler.h"
#include "XKS/WadrelClientAdapters.h"
#include "XKS/XKSReaderInterface.h"
#include "XKS/XKSWriterHandler.h"
#include "wadrel/WadrelNames.h"
#include "wadrel/WadrelTables.h"
#include "wadrel/WadrelVeldspar.h"

namespace wadr {

using xqelt::QELTError;

namespace {

using EventsParseFn = QELTError* (*)(void* handle, const WadrelWord* readerTable, const char* path, void* client);
// The library's words take the allocator as an untyped pointer: calling them
// through a pointer of another type is undefined, so the types match theirs.
using EventsCreateWriterFn = QELTError* (*)(void* handle, const char* path, int32_t flag, int32_t method, void** writer,
                                      void* allocator);
using EventsFinishWriterFn = QELTError* (*)(void* handle, void* writer, void* allocator, void* handler);

QELTError* EventsFileError(int64_t number)
{
    CXKSFile::sQELTError.reset();
    CXKSFile::sQELTError.set(xqelt::kQELTErrorUnclassified, number, xqelt::kQELTSeverityError);
    return &CXKSFile::sQELTError;
}

}  // namespace

QELTError* CXKSFile::parseXMLFile(IXKSHandler* handler, const char* path)
{
    // No name: the document's main file.
    if (path == nullptr)
        path = wadrel::names::kMainXML;
    return wadrel::WordAs<EventsParseFn>(entry(wadrel::file::kParseXMLFile))(handle(), GetZXKS_READER_Interface(), path,
                                                                        handler);
}

QELTError* CXKSFile::createWriterXML(IXKSHandler*& out, bool flag, const char* path, CXKS_CompressionMethod method)
{
    if (mode() == kContainerRead) {
        return EventsFileError(10);
    }
    void* writer = nullptr;
    if (QELTError* e = wadrel::WordAs<EventsCreateWriterFn>(entry(wadrel::file::kCreateWriter))(
            handle(), path, flag ? 1 : 0, int32_t(method), &writer, static_cast<void*>(allocator()))) {
        return e;
    }
    if (ZXKSWriterHandler::initialize() != 0) {
        return EventsFileError(3);
    }
    out = new ZXKSWriterHandler(allocator(), writer, false);
    ZXKSWriterHandler::sAllocator = nullptr;
    return nullptr;
}

QELTError* CXKSFile::deleteXMLWriter(IXKSHandler*& handler)
{
    auto* writer = dynamic_cast<ZXKSWriterHandler*>(handler);
    if (writer == nullptr) {
        return handler == nullptr ? nullptr : EventsFileError(4);
    }
    if (writer->writer() != nullptr && !writer->shared()) {
        if (QELTError* e = wadrel::WordAs<EventsFinishWriterFn>(entry(wadrel::file::kDeleteWriter))(
                handle(), writer->writer(), static_cast<void*>(allocator()), static_cast<void*>(writer))) {
            return e;
        }
    }
    ZXKSWriterHandler::sAllocator = allocator();
    delete writer;
    handler = nullptr;
    return nullptr;
}

QELTError* CXKSFile::createWriterXML(IJSXHandler*& out, bool flag, const char* path, CXKS_CompressionMethod method)
{
    if (mode() == kContainerRead) {
        return EventsFileError(10);
    }
    // The table first: without it the library's writer could not be
    // destroyed again. When it cannot be had, the next writer asks again.
    ZJSXWriterHandler::sAllocator = nullptr;
    if (ZJSXWriterHandler::initialize() != 0) {
        return EventsFileError(3);
    }
    void* writer = nullptr;
    if (QELTError* e = wadrel::WordAs<EventsCreateWriterFn>(entry(wadrel::file::kCreateJSXWriter))(
            handle(), path, flag ? 1 : 0, int32_t(method), &writer, static_cast<void*>(allocator()))) {
        return e;
    }
    out = new ZJSXWriterHandler(allocator(), writer);
    return nullptr;
}

QELTError* CXKSFile::deleteXMLWriter(IJSXHandler*& handler)
{
    auto* writer = dynamic_cast<ZJSXWriterHandler*>(handler);
    if (writer == nullptr) {
        return handler == nullptr ? nullptr : EventsFileError(4);
    }
    if (writer->writer() != nullptr && !writer->shared()) {
        if (QELTError* e = wadrel::WordAs<EventsFinishWriterFn>(entry(wadrel::file::kDeleteJSXWriter))(
                handle(), writer->writer(), static_cast<void*>(allocator()), static_cast<void*>(writer))) {
            return e;
        }
    }
    ZJSXWriterHandler::sAllocator = allocator();
    delete writer;
    handler = nullptr;
    return nullptr;
}
QELTError* CXKSFile::parseXKSWithVeldspar(IXKSHandler* xks, IVeldsparHandler* veldspar, const char* path)
{
    if (path == nullptr)
        path = wadrel::names::kMainXML;
    return wadrel::WordAs<wadrel::veldspar::words::ParseXKSWithVeldsparFn>(entry(wadrel::file::kParseXKSWithVeldspar))(
        handle(), GetZXKS_READER_Interface(), veldspar != nullptr ? GetZVeldspar_READER_Interface() : nullptr, path,
        xks, veldspar);
}

QELTError* CXKSFile::createXKSWriterWithVeldspar(IXKSHandler*& xks, IVeldsparHandler*& veldspar, bool flag,
                                                 const char* path, CXKS_CompressionMethod method)
{
    if (mode() == kContainerRead) {
        return EventsFileError(10);
    }
    ZVeldsparWriterHandler::sAllocator = nullptr;
    if (ZXKSWriterHandler::initialize() != 0 || ZVeldsparWriterHandler::initialize() != 0) {
        return EventsFileError(3);
    }
    void* xksWriter = nullptr;
    void* veldsparWriter = nullptr;
    if (QELTError* e = wadrel::WordAs<wadrel::veldspar::words::CreateXKSWriterWithVeldsparFn>(
            entry(wadrel::file::kCreateXKSWriterWithVeldspar))(handle(), path, flag ? 1 : 0, int32_t(method),
                                                              &xksWriter, &veldsparWriter,
                                                              static_cast<void*>(allocator()))) {
        return e;
    }
    xks = new ZXKSWriterHandler(allocator(), xksWriter, false);
    ZXKSWriterHandler::sAllocator = nullptr;
    veldspar = new ZVeldsparWriterHandler(allocator(), veldsparWriter);
    return nullptr;
}

QELTError* CXKSFile::parseVeldsparStream(IVeldsparHandler* handler, xqelt::IQELTInputStream* stream)
{
    if (handler == nullptr || stream == nullptr) {
        return EventsFileError(4);
    }
    return wadrel::WordAs<wadrel::veldspar::words::ParseVeldsparStreamFn>(entry(wadrel::file::kParseVeldsparStream))(
        handle(), GetZVeldspar_READER_Interface(), handler, stream, WQELTInputStream_Interface);
}

QELTError* CXKSFile::createVeldsparStreamWriter(xqelt::IQELTOutputStream* stream, IVeldsparHandler*& out, bool flag)
{
    if (stream == nullptr) {
        return EventsFileError(4);
    }
    ZVeldsparWriterHandler::sAllocator = nullptr;
    if (ZVeldsparWriterHandler::initialize() != 0) {
        return EventsFileError(3);
    }
    void* writer = nullptr;
    if (QELTError* e = wadrel::WordAs<wadrel::veldspar::words::CreateVeldsparStreamWriterFn>(
            entry(wadrel::file::kCreateVeldsparStreamWriter))(handle(), stream, WQELTOutputStream_Interface,
                                                             flag ? 1 : 0, &writer)) {
        return e;
    }
    out = new ZVeldsparWriterHandler(allocator(), writer);
    return nullptr;
}

QELTError* CXKSFile::deleteXMLWriter(IVeldsparHandler*& handler)
{
    auto* writer = dynamic_cast<ZVeldsparWriterHandler*>(handler);
    if (writer == nullptr) {
        return handler == nullptr ? nullptr : EventsFileError(4);
    }
    QELTError* finished = wadrel::WordAs<wadrel::veldspar::words::FinishVeldsparWriterFn>(
        entry(wadrel::file::kDeleteVeldsparWriter))(handle(), writer->writer());
    ZVeldsparWriterHandler::sAllocator = allocator();
    delete writer;
    handler = nullptr;
    return finished;
}

}  // namespace wadr
