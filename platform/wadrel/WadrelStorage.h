// Storage interfaces of the document-folder format library.
//
// The library reads and writes a document through objects that the program
// supplies: streams, files and file systems for single-file packages, and
// custom containers (a tree of named folders and files addressed by relative
// "/" paths) for everything else. The program hands each object to the
// library together with a table of plain functions (see WadrelTables.h);
// these are the C++ interfaces behind those tables, with their defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace xqelt {

class QELTAllocator;
class IQELTFileSystem;

enum QELT_OpenMode : int32_t {
    kQELTOpenRead = 0,
    kQELTOpenWrite = 1,      // create or empty
    kQELTOpenReadWrite = 2,  // temporary files are made in this mode
    kQELTOpenUpdate = 3,
};

enum QELT_SeekOrigin : int32_t {
    kQELTSeekSet = 0,
    kQELTSeekCur = 1,
    kQELTSeekEnd = 2,
};

// All five capability bits of the library.
constexpr int32_t kQELTAllCapabilities = 31;

class IQELTInputStream {
public:
    virtual ~IQELTInputStream() = default;
    virtual uint64_t curPos() = 0;
    virtual const char* getPublicID() { return nullptr; }
    virtual const char* getSystemID() { return nullptr; }
    virtual bool isPositionable() { return false; }
    virtual size_t readBytes(uint8_t* buffer, size_t length) = 0;
    virtual void setPos(uint64_t) {}
    virtual size_t progressInBytes(size_t) { return 0; }
    virtual void abort() {}
};

class IQELTOutputStream {
public:
    virtual ~IQELTOutputStream() = default;
    virtual void selfDestruct() { delete this; }
    virtual size_t writeBytes(const uint8_t* buffer, size_t length) = 0;
    virtual void flush() {}
    virtual const char* getPublicID() { return nullptr; }
    virtual const char* getSystemID() { return nullptr; }
    virtual void abort() {}
};

class IQELTFile {
public:
    virtual ~IQELTFile() = default;
    virtual QELT_OpenMode getMode() const = 0;
    virtual bool close() const = 0;
    virtual bool read(void* buffer, int length, int& count) const = 0;
    virtual bool write(const void* buffer, int length) const = 0;
    virtual bool seek(int64_t offset, QELT_SeekOrigin origin) const = 0;
    virtual bool tell(int64_t& position) const = 0;
    virtual bool flush() const = 0;
    virtual bool truncate(int64_t length) const = 0;
    virtual IQELTFileSystem* getFileSystem() const = 0;
    virtual const char* getName() const = 0;
    virtual int32_t getCapabilities() const = 0;
};

class IQELTFileSystem {
public:
    virtual ~IQELTFileSystem() = default;
    virtual IQELTFile* openFile(const char* name, QELT_OpenMode mode) const = 0;
    virtual IQELTFile* createTempFile() const = 0;
    virtual IQELTFile* reopenTempFileByName(const char* name, QELT_OpenMode mode) const = 0;
    virtual bool deleteTempFileByName(const char* name) const = 0;
};

}  // namespace xqelt

namespace wadr {

enum CWadrel_Container_OpenMode : int32_t {
    kContainerRead = 0,
    kContainerNew = 1,     // made anew, replacing a container of the same id
    kContainerUpdate = 3,  // opened for change, written out by a save-as at close
};

enum CXKS_FolderPathRoot : int32_t {
    kRootLibrary = 0,  // the library items folder, "LIBRARY"
    kRootBin = 1,      // the binary data folder, "bin"
    kRootScripts = 3,  // the script files folder, "scripts"
};

enum CXKS_Reserved_Files : int32_t {
    kReservedMetadata = 0,         // "metadata.xml"
    kReservedMobileSettings = 1,   // "MobileSettings.xml"
    kReservedPublishSettings = 2,  // "PublishSettings.xml"
};

enum CXKS_CompressionMethod : int32_t {
    kCompressionStored = 0,    // binary assets, documents made in memory
    kCompressionDeflated = 1,  // the XML parts of documents written to disk
};

enum CustomContainerEntryType : int32_t {
    kEntryTypeNone = 0,
    kEntryTypeDirectory = 1,
    kEntryTypeFile = 2,
};

enum CustomContainerEntryCompression : int32_t {
    kEntryCompressionNone = 0,
    kEntryCompressionDeflate = 1,
};

// Result codes of custom containers.
enum : int32_t {
    kCCOK = 0,
    kCCFailure = 1,
    kCCWrongType = 2,
    kCCNotFound = 3,
    kCCSizeUnknown = 4,
    kCCStreamOpen = 5,
    kCCNoModDate = 6,
    kCCNoCRC = 8,
};

class ICustomContainerEntry {
public:
    virtual ~ICustomContainerEntry() = default;
    virtual int32_t getType(CustomContainerEntryType& type) = 0;
    virtual int32_t getName(const char*& name) = 0;
    virtual int32_t remove() = 0;
    virtual int32_t create() = 0;
    virtual int32_t getSize(uint64_t& size) = 0;
    virtual int32_t getCompressedSize(uint64_t& size) = 0;
    virtual int32_t setCompression(CustomContainerEntryCompression compression) = 0;
    virtual int32_t getModDateTime(uint32_t&) { return kCCNoModDate; }
    virtual int32_t getCRC32(uint32_t&) { return kCCNoCRC; }
    virtual int32_t openInputStream(xqelt::IQELTInputStream*& stream) = 0;
    virtual int32_t openOutputStream(xqelt::IQELTOutputStream*& stream, const uint32_t* modStamp, bool flag) = 0;
};

class ICustomContainer {
public:
    virtual ~ICustomContainer() = default;
    virtual int32_t getContainerID(const void*& id) = 0;
    virtual int32_t saveAs(const void* id) = 0;
    virtual int32_t close() = 0;
    virtual int32_t getMIMEType(const char*& type) = 0;
    virtual int32_t setMIMEType(const char* type) = 0;
    virtual int32_t entryExists(const char* path, CustomContainerEntryType& type) = 0;
    virtual int32_t getDirectory(const char* path, ICustomContainerEntry*& entry, bool mustExist) = 0;
    virtual int32_t getFile(const char* path, ICustomContainerEntry*& entry, bool mustExist) = 0;
    virtual int32_t getFirstEntry(ICustomContainerEntry*& entry) = 0;
    virtual int32_t getNextEntry(ICustomContainerEntry*& entry) = 0;
    virtual int32_t deleteDirectory(const char* path) = 0;
    virtual int32_t moveDirectory(const char* from, const char* to) = 0;
    virtual int32_t copyDirectory(const char* from, const char* to, bool flag) = 0;
};

class ICustomContainerFactory {
public:
    virtual ~ICustomContainerFactory() = default;
    virtual int32_t openCustomContainer(const void* id, CWadrel_Container_OpenMode mode,
                                        ICustomContainer*& container, xqelt::QELTAllocator* allocator) = 0;
    virtual void dumpContainers(FILE* out) = 0;
};

// A folder or file inside an open container. The library owns it; it lives
// until its container is closed.
class IKSItem {
public:
    virtual ~IKSItem() = default;
    virtual uint32_t getSize() = 0;
    virtual bool getCRC32(uint32_t& crc) = 0;
    // The packed DOS date (high half) and time (low half) of a file; false
    // when the storage keeps none.
    virtual bool getModDateTime(uint32_t&) { return false; }
    virtual void remove() = 0;
    // The item's path under its root; folders end with "/".
    virtual const char* getPath() = 0;
    virtual bool isFolder() = 0;
};

}  // namespace wadr
