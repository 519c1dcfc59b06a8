// Inside the library: the container behind a handle of interface 4 and the
// hook through which the XML event reader and writer join the tables.
#pragma once

#include "wadrel/Wadrel.h"
#include "wadrel/WadrelStorage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace xqelt {
class QELTError;
}

namespace wadrel::lib {

// A stream the library reads a container file through.
class InStream {
public:
    virtual ~InStream() = default;
    // Bytes read, 0 at the end.
    virtual size_t read(uint8_t* buffer, size_t length) = 0;
    virtual uint64_t position() = 0;
    virtual bool setPosition(uint64_t) { return false; }
    virtual bool positionable() { return false; }
};

// A stream the library writes a container file through.
class OutStream {
public:
    virtual ~OutStream() = default;
    // Bytes written; fewer than asked means failure.
    virtual size_t write(const uint8_t* buffer, size_t length) = 0;
    virtual void flush() {}
    // Ends the file; false when its bytes could not all be kept.
    virtual bool finish() { return true; }
};

// One open container (the object behind a file handle).
class Container {
public:
    virtual ~Container() = default;
    virtual int32_t mode() const = 0;
    // Paths are container paths ("DOMDocument.xml", "LIBRARY/a/b.xml"),
    // checked by the library before they get here.
    virtual std::unique_ptr<InStream> openRead(const std::string& path, xqelt::QELTError*& error) = 0;
    virtual std::unique_ptr<OutStream> openWrite(const std::string& path, int32_t method, const uint32_t* modStamp,
                                                 xqelt::QELTError*& error) = 0;
    virtual wadr::CustomContainerEntryType exists(const std::string& path) = 0;
    // Tells the container's document that a file was written through the
    // event code (so that its contents list names it).
    virtual void noteWritten(const std::string& path) { (void)path; }
};

// The container behind a handle of interface 4 (null for a null handle).
Container* ContainerOf(void* handle);

// Where the event code puts its words: interface 4 (34 words, the parse and
// writer words 3, 4, 5, 26 to 30, 32 and 33) and the tables of its own ids.
struct TableRegistry {
    WadrelWord* fileTable;
    void (*setTable)(int32_t id, const WadrelWord* table);
};

// Called once, when the first table is asked for.
void InstallEventEntries(TableRegistry& registry);

// The error record an event word answers with: one per thread, valid until
// the thread's next failing word.
xqelt::QELTError* EntryFail(int64_t kind, int64_t number, const std::string& message);

}  // namespace wadrel::lib
