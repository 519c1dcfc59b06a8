// The client of the document-folder format library: opening and closing
// containers (CWadrel) and one open container (CXKSFile) with its folders,
// assets and reserved files. Every operation answers an error record, null
// for success, and none throws. The library is reached only through the
// tables of Wadrel_GetAPI, copied into static tables on first use.
#pragma once

#include "wadrel/QELTError.h"
#include "wadrel/Wadrel.h"
#include "wadrel/WadrelStorage.h"

#include <cstdint>
#include <map>
#include <string>

namespace wadr {

class IXKSHandler;
class IJSXHandler;
class IVeldsparHandler;
class CXKCoreDocAttributes;

// Answers of the reference checks; each returns true to go on.
class IXKSRefCheck {
public:
    virtual ~IXKSRefCheck() = default;
    // The arguments come from the library unchanged. A false answer goes back to it as status 7,
    // and an exception as status 5.
    virtual bool found(int kind, uint64_t a, uint64_t b, const char* path) = 0;
    virtual bool missing(int kind, uint64_t a, uint64_t b, const char* path) = 0;
    virtual bool external(int kind, uint64_t a, uint64_t b, const char* path) = 0;
};

// A reserved XML file read as tags and values (interface 13).
class CKSXmlTree {
public:
    // Takes over handle, which the destructor releases through the library.
    explicit CKSXmlTree(void* handle);
    virtual ~CKSXmlTree();
    // A copy would release the same handle a second time.
    CKSXmlTree(const CKSXmlTree&) = delete;
    CKSXmlTree& operator=(const CKSXmlTree&) = delete;

    virtual xqelt::QELTError* getTagCount(int& count);
    virtual xqelt::QELTError* getTagByIndex(int index, const char*& name, const char*& value, int& attributeCount,
                                            std::map<std::string, std::string>& attributes);
    virtual xqelt::QELTError* getValueAsBoolean(const char* key, bool& value);
    virtual xqelt::QELTError* getValueAsInteger(const char* key, int& value);
    virtual xqelt::QELTError* getValueAsDouble(const char* key, double& value);

    // One table for the whole class: the first constructor fills it and later trees use it as it
    // is.
    static WadrelWord sInterface[wadrel::kXmlTreeTableLength];
    static bool sIsInited;
    // Handover slot for the next constructor, not a lasting setting: it is null again once the
    // tree is built.
    static xqelt::QELTAllocator* sAllocator;

    // Fills the map being filled; an existing name keeps its first value.
    static int32_t AddAttribute(void* tree, const char* name, const char* value);

private:
    // Points to the static sInterface, so the tree does not own it.
    const WadrelWord* m_interface;
    void* m_handle;
    [[maybe_unused]] xqelt::QELTAllocator* m_allocator;
    // Set only while getTagByIndex runs. The map belongs to the caller of that method.
    std::map<std::string, std::string>* m_filling = nullptr;
};

// Joins one library handle with the mode it was opened in, and the mode decides whether changes
// are let through. The destructor does not close the handle, so an open file should end in
// CWadrel::CloseXKS and not in a plain delete.
class CXKSFile {
public:
    CXKSFile(void* handle, CWadrel_Container_OpenMode mode);
    virtual ~CXKSFile();
    // Two objects with one handle could each be given to CloseXKS, and the handle would be closed
    // twice.
    CXKSFile(const CXKSFile&) = delete;
    CXKSFile& operator=(const CXKSFile&) = delete;

    virtual xqelt::QELTError* preParseXKSFileVersion(CXKCoreDocAttributes& out, const char* path);
    // Parse and writer operations; defined with the XML event code.
    virtual xqelt::QELTError* parseXMLFile(IXKSHandler* handler, const char* path);
    virtual xqelt::QELTError* createWriterXML(IXKSHandler*& out, bool flag, const char* path,
                                              CXKS_CompressionMethod method);
    virtual xqelt::QELTError* createWriterXML(IJSXHandler*& out, bool flag, const char* path,
                                              CXKS_CompressionMethod method);
    virtual xqelt::QELTError* deleteXMLWriter(IJSXHandler*& handler);
    virtual xqelt::QELTError* deleteXMLWriter(IXKSHandler*& handler);
    virtual xqelt::QELTError* parseXKSWithVeldspar(IXKSHandler* xks, IVeldsparHandler* veldspar, const char* path);
    virtual xqelt::QELTError* createXKSWriterWithVeldspar(IXKSHandler*& xks, IVeldsparHandler*& veldspar, bool flag,
                                                          const char* path, CXKS_CompressionMethod method);
    virtual xqelt::QELTError* parseVeldsparStream(IVeldsparHandler* handler, xqelt::IQELTInputStream* stream);
    virtual xqelt::QELTError* createVeldsparStreamWriter(xqelt::IQELTOutputStream* stream, IVeldsparHandler*& out,
                                                         bool flag);
    virtual xqelt::QELTError* deleteXMLWriter(IVeldsparHandler*& handler);

    virtual xqelt::QELTError* addFolder(const char* path, IKSItem*& out, CXKS_FolderPathRoot root);
    virtual xqelt::QELTError* deleteFolder(IKSItem* item);
    virtual xqelt::QELTError* moveFolder(IKSItem* item, const char* newPath, CXKS_FolderPathRoot root);
    virtual xqelt::QELTError* copyFolder(IKSItem* item, const char* path, IKSItem*& out, bool flag,
                                         CXKS_FolderPathRoot root);
    virtual xqelt::QELTError* nextFolderItem(IKSItem* item, IKSItem*& next, CXKS_FolderPathRoot root);
    virtual xqelt::QELTError* findFolderItem(const char* path, IKSItem*& out, CXKS_FolderPathRoot root);
    // On success the caller owns the stream in out, and deleting it releases the library's stream
    // behind it.
    virtual xqelt::QELTError* openReadAsset(const char* path, xqelt::IQELTInputStream*& out,
                                            CXKS_FolderPathRoot root);
    virtual xqelt::QELTError* openReadAsset(IKSItem* item, xqelt::IQELTInputStream*& out);
    virtual xqelt::QELTError* openWriteAsset(const char* path, xqelt::IQELTOutputStream*& out, const char* mimeType,
                                             bool flag, CXKS_CompressionMethod method, CXKS_FolderPathRoot root,
                                             const uint32_t* modStamp, bool flag2);
    virtual xqelt::QELTError* openWriteAsset(IKSItem* item, xqelt::IQELTOutputStream*& out,
                                             CXKS_CompressionMethod method, const uint32_t* modStamp, bool flag);
    virtual xqelt::QELTError* openReadReserved(CXKS_Reserved_Files kind, xqelt::IQELTInputStream*& out);
    // On success the caller owns the tree in out. Unlike a stream, it is built from a bare handle,
    // since its table is shared by the class.
    virtual xqelt::QELTError* parseReservedFile(CXKS_Reserved_Files kind, CKSXmlTree*& out);
    virtual xqelt::QELTError* openWriteReserved(CXKS_Reserved_Files kind, xqelt::IQELTOutputStream*& out,
                                                CXKS_CompressionMethod method, const uint32_t* modStamp);
    virtual xqelt::QELTError* checkReferences(IXKSRefCheck* check, const char* path);
    virtual xqelt::QELTError* checkAssets(IXKSRefCheck* check, const char* path);

    // DOS date and time of the zip format; 0, or -1 with the outputs untouched.
    static int EncodeModDateTime(uint32_t& out, int year, int month, int day, int hour, int minute, int second);
    // Seconds come back even, because the stamp holds them halved: 9 is stored as 4 and read as 8.
    static int DecodeModDateTime(uint32_t value, int& year, int& month, int& day, int& hour, int& minute,
                                 int& second);

    // After CloseXKS has closed this handle the file object is gone too, so do not keep a copy of
    // the pointer beyond that call.
    void* handle() const { return m_handle; }
    CWadrel_Container_OpenMode mode() const { return m_mode; }
    xqelt::QELTAllocator* allocator() const { return m_allocator; }
    // Word n of interface 4.
    WadrelWord entry(int n) const { return m_interface[n]; }

    // Filled when the first CXKSFile is built, then shared by the open files.
    static WadrelWord sInterface[wadrel::kFileTableLength];
    static bool sIsInited;
    // Written by CWadrel just before it builds a file and emptied by the constructor; the lasting
    // pointer is m_allocator.
    static xqelt::QELTAllocator* sAllocator;
    // One record for the open files together: a returned pointer shows the latest failure, so read
    // it before the next call and do not delete it.
    static xqelt::QELTError sQELTError;

private:
    // The record of an operation refused on a read-only container.
    xqelt::QELTError* refuseReadOnly();
    // Both wrap functions take charge of stream when error is null, whether or not the wrapper can
    // be built.
    xqelt::QELTError* wrapInput(xqelt::QELTError* error, void* stream, const WadrelWord* table,
                                xqelt::IQELTInputStream*& out);
    xqelt::QELTError* wrapOutput(xqelt::QELTError* error, void* stream, const WadrelWord* table,
                                 xqelt::IQELTOutputStream*& out);

    const WadrelWord* m_interface;
    void* m_handle;
    // Kept so that parseReservedFile can give it to the trees it builds.
    xqelt::QELTAllocator* m_allocator;
    // Fixed at opening. kContainerRead blocks changes, and kContainerUpdate makes CloseXKS expect
    // a save path.
    CWadrel_Container_OpenMode m_mode;
};

// Has static members only, so its table, flag and error record are common to the whole program.
class CWadrel {
public:
    // Returns 0 in every case, so a missing interface is not reported here. Calling it again
    // copies the table once more; the open and close calls run it themselves when needed.
    static int InitClient();
    // The CXKSFile put in out is the caller's until it is given to CloseXKS.
    static xqelt::QELTError* OpenXKS(const char* path, CWadrel_Container_OpenMode mode, CXKSFile*& out,
                                     xqelt::IQELTFileSystem* fileSystem, const char* docName,
                                     xqelt::QELTAllocator* allocator);
    // containerId is handed to the factory as it is and not examined, so its meaning is a matter
    // between caller and factory.
    static xqelt::QELTError* OpenXKSCustom(const void* containerId, CWadrel_Container_OpenMode mode, CXKSFile*& out,
                                           ICustomContainerFactory* factory, const char* docName = nullptr,
                                           xqelt::QELTAllocator* allocator = nullptr);
    // Takes file back: it is deleted unless the save fails, in which case file stays valid and the
    // call can be made again. The two document names reach the library only when a save takes
    // place.
    static xqelt::QELTError* CloseXKS(CXKSFile* file, const char* savePath, const char* newDocName,
                                      const char* oldDocName);

    // Whether the library is recent enough (Wadrel_GetVersion).
    static bool LibraryVersionOK();

    static WadrelWord sInterface[wadrel::kContainersTableLength];
    // Null until InitClient has run, then the address of sInterface; test sIsInited before reading
    // through it.
    static const WadrelWord* sAPI;
    static bool sIsInited;
    static xqelt::QELTError sQELTError;
};

}  // namespace wadr
