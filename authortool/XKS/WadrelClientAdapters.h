// The two links between the format library's plain functions and the
// program's objects: stream classes that make the library's table streams
// look like the program's stream interfaces, and static tables whose entries
// forward each library call to a virtual operation of a program object.
// Word 0 of every table here counts the entries that follow it.
#pragma once

#include "wadrel/Wadrel.h"
#include "wadrel/WadrelStorage.h"

namespace wadr {

// A library input stream: its handle and up to 9 entries of its table.
class ZXKSClientInputStream : public xqelt::IQELTInputStream {
public:
    ZXKSClientInputStream(void* handle, const WadrelWord* table);
    ~ZXKSClientInputStream() override;
    uint64_t curPos() override;
    const char* getPublicID() override;
    const char* getSystemID() override;
    bool isPositionable() override;
    size_t readBytes(uint8_t* buffer, size_t length) override;
    void setPos(uint64_t position) override;
    size_t progressInBytes(size_t n) override;
    void abort() override;

private:
    void* m_handle;
    WadrelWord m_entries[10] = {};
};

class ZXKSClientOutputStream : public xqelt::IQELTOutputStream {
public:
    ZXKSClientOutputStream(void* handle, const WadrelWord* table);
    ~ZXKSClientOutputStream() override;
    size_t writeBytes(const uint8_t* buffer, size_t length) override;
    void flush() override;
    const char* getPublicID() override;
    const char* getSystemID() override;
    void abort() override;

private:
    void* m_handle;
    WadrelWord m_entries[7] = {};
};

// The program's tables handed to the library with its objects.
extern const WadrelWord WQELTInputStream_Interface[10];
extern const WadrelWord WQELTOutputStream_Interface[7];
extern const WadrelWord WQELTFile_Interface[13];
extern const WadrelWord WQELTFileSystem_Interface[6];
extern const WadrelWord WCustomContainer_Interface[15];
extern const WadrelWord WCustomContainerEntry_Interface[13];
extern const WadrelWord WXKSRefCheck_Interface[4];

// The entries, callable on their own.
int32_t WWadrelInput_DeleteClientInputStream(xqelt::IQELTInputStream* s);
int32_t WWadrelInput_readBytes(xqelt::IQELTInputStream* s, uint8_t* buffer, size_t length, size_t* count);
int32_t WWadrelInput_curPos(xqelt::IQELTInputStream* s, uint64_t* position);
int32_t WWadrelInput_getPublicID(xqelt::IQELTInputStream* s, const char** id);
int32_t WWadrelInput_getSystemID(xqelt::IQELTInputStream* s, const char** id);
int32_t WWadrelInput_isPositionable(xqelt::IQELTInputStream* s, int32_t* value);
// The position travels as an unsigned 32-bit value.
int32_t WWadrelInput_setPos(xqelt::IQELTInputStream* s, uint64_t position);
int32_t WWadrelInput_progressInBytes(xqelt::IQELTInputStream* s, size_t n, size_t* value);
int32_t WWadrelInput_abort(xqelt::IQELTInputStream* s);

int32_t WWadrelInput_DeleteClientOutputStream(xqelt::IQELTOutputStream* s);
int32_t WWadrelOutput_writeBytes(xqelt::IQELTOutputStream* s, const uint8_t* buffer, size_t length, size_t* count);
int32_t WWadrelOutput_flush(xqelt::IQELTOutputStream* s);
int32_t WWadrelOutput_getPublicID(xqelt::IQELTOutputStream* s, const char** id);
int32_t WWadrelOutput_getSystemID(xqelt::IQELTOutputStream* s, const char** id);
int32_t WWadrelOutput_abort(xqelt::IQELTOutputStream* s);

int32_t WQELTFile_Delete(xqelt::IQELTFile* f);
int32_t WQELTFile_getMode(xqelt::IQELTFile* f, int32_t* mode);
int32_t WQELTFile_close(xqelt::IQELTFile* f, bool* ok);
int32_t WQELTFile_read(xqelt::IQELTFile* f, void* buffer, int32_t length, int32_t* count, bool* ok);
int32_t WQELTFile_write(xqelt::IQELTFile* f, const void* buffer, int32_t length, bool* ok);
int32_t WQELTFile_seek(xqelt::IQELTFile* f, int64_t offset, int32_t origin, bool* ok);
int32_t WQELTFile_tell(xqelt::IQELTFile* f, int64_t* position, bool* ok);
int32_t WQELTFile_flush(xqelt::IQELTFile* f, bool* ok);
int32_t WQELTFile_truncate(xqelt::IQELTFile* f, int64_t length, bool* ok);
int32_t WQELTFile_getFileSystem(xqelt::IQELTFile* f, void** fileSystem, const WadrelWord** table);
int32_t WQELTFile_getName(xqelt::IQELTFile* f, const char** name);
int32_t WQELTFile_getCapabilities(xqelt::IQELTFile* f, int32_t* capabilities);

int32_t WQELTFileSystem_Delete(xqelt::IQELTFileSystem* fs);
int32_t WQELTFileSystem_openFile(xqelt::IQELTFileSystem* fs, const char* name, int32_t mode, void** file,
                                 const WadrelWord** table);
int32_t WQELTFileSystem_createTempFile(xqelt::IQELTFileSystem* fs, void** file, const WadrelWord** table);
int32_t WQELTFileSystem_reopenTempFileByName(xqelt::IQELTFileSystem* fs, const char* name, int32_t mode,
                                             void** file, const WadrelWord** table);
int32_t WQELTFileSystem_deleteTempFileByName(xqelt::IQELTFileSystem* fs, const char* name, bool* ok);

int32_t WCustomContainer_Delete(ICustomContainer* c);
int32_t WCustomContainer_getContainerID(ICustomContainer* c, const void** id);
int32_t WCustomContainer_saveAS(ICustomContainer* c, const void* id);
int32_t WCustomContainer_close(ICustomContainer* c);
int32_t WCustomContainer_getMIMEType(ICustomContainer* c, const char** type);
int32_t WCustomContainer_setMIMEType(ICustomContainer* c, const char* type);
int32_t WCustomContainer_entryExists(ICustomContainer* c, const char* path, int32_t* type);
int32_t WCustomContainer_getDirectory(ICustomContainer* c, const char* path, void** entry, const WadrelWord** table,
                                      bool mustExist);
int32_t WCustomContainer_getFile(ICustomContainer* c, const char* path, void** entry, const WadrelWord** table,
                                 bool mustExist);
int32_t WCustomContainer_getFirstEntry(ICustomContainer* c, void** entry, const WadrelWord** table);
int32_t WCustomContainer_getNextEntry(ICustomContainer* c, void** entry, const WadrelWord** table);
int32_t WCustomContainer_deleteDirectory(ICustomContainer* c, const char* path);
int32_t WCustomContainer_moveDirectory(ICustomContainer* c, const char* from, const char* to);
int32_t WCustomContainer_copyDirectory(ICustomContainer* c, const char* from, const char* to, bool flag);

int32_t WCustomContainerEntry_Delete(ICustomContainerEntry* e);
int32_t WCustomContainerEntry_getType(ICustomContainerEntry* e, int32_t* type);
int32_t WCustomContainerEntry_getName(ICustomContainerEntry* e, const char** name);
int32_t WCustomContainerEntry_remove(ICustomContainerEntry* e);
int32_t WCustomContainerEntry_create(ICustomContainerEntry* e);
int32_t WCustomContainerEntry_getSize(ICustomContainerEntry* e, uint64_t* size);
int32_t WCustomContainerEntry_getCompressedSize(ICustomContainerEntry* e, uint64_t* size);
int32_t WCustomContainerEntry_setCompression(ICustomContainerEntry* e, int32_t compression);
int32_t WCustomContainerEntry_openInputStream(ICustomContainerEntry* e, void** stream, const WadrelWord** table);
int32_t WCustomContainerEntry_openOutputStream(ICustomContainerEntry* e, void** stream, const WadrelWord** table,
                                               const uint32_t* modStamp, bool flag);
int32_t WCustomContainerEntry_getModDateTime(ICustomContainerEntry* e, uint32_t* stamp);
int32_t WCustomContainerEntry_getCRC32(ICustomContainerEntry* e, uint32_t* crc);

}  // namespace wadr
