// Zip package container library: the package object, its entries and the
// entry streams. Clients use the interfaces of UCFKestoClient.h; this header
// is the library's inside, shared by its sources and its tests.
#pragma once

#include "XmlCodeView/UCFKestoClient.h"
#include "XmlCodeView/UCFPkgProperties.h"
#include "XmlCodeView/UCFZipRecords.h"

#include <list>
#include <map>
#include <set>
#include <streambuf>

typedef struct z_stream_s z_stream;

namespace pkg {

namespace zip {

// One compressor and its output buffer, lent to the package's entries one at
// a time: each entry resets the state instead of allocating and clearing a
// fresh one, so writing many small entries costs no more than their bytes.
class ZipDeflaterCache {
public:
    static constexpr int64_t kChunk = 4096;

    ZipDeflaterCache() = default;
    ~ZipDeflaterCache();
    ZipDeflaterCache(const ZipDeflaterCache&) = delete;
    ZipDeflaterCache& operator=(const ZipDeflaterCache&) = delete;

    // A compressor ready for a new raw deflate stream; throws when zlib
    // cannot make one.
    z_stream* take();
    // Takes back a compressor whose stream ended or never took input; any
    // other one is ended by the caller.
    void give(z_stream* deflater);
    char* outputBuffer() { return fOutput; }

private:
    z_stream* fSpare = nullptr;
    char fOutput[kChunk];
};

// A decompressor with its input buffer.
struct ZipInflater {
    z_stream* stream = nullptr;
    char input[ZipDeflaterCache::kChunk];
};

// One decompressor and its input buffer, lent to the package's entries one
// at a time as the compressor is: reading many small entries resets one
// state instead of allocating and clearing a fresh one for each. A second
// entry read while the first is open gets one of its own.
class ZipInflaterCache {
public:
    ZipInflaterCache() = default;
    ~ZipInflaterCache();
    ZipInflaterCache(const ZipInflaterCache&) = delete;
    ZipInflaterCache& operator=(const ZipInflaterCache&) = delete;

    // A decompressor ready for a new raw inflate stream; throws when zlib
    // cannot make one.
    ZipInflater* take();
    // Takes back a decompressor; one that cannot be reset is ended.
    void give(ZipInflater* inflater);
    // Ends a decompressor that is not given back.
    static void end(ZipInflater* inflater);

private:
    ZipInflater* fSpare = nullptr;
};

}  // namespace zip

class BasePackage : public IPackage {
public:
    BasePackage(const std::shared_ptr<IPkgFSFileName>& name, IPkgFileSystem* fs, const IPkgPolicies* policies,
                IXMLParser* parser);
    ~BasePackage() override;

    openmode getOpenMode(bool packageMode) override;
    void setDefaultCompressionMethod(CompressionMethod method) override;
    CompressionMethod getDefaultCompressionMethod() override;
    bool isModified() override;
    void close() override;
    std::string getName() override;
    std::shared_ptr<IPkgFSFileCommon> getFSFile() override;
    std::string getProperty(UCFPropertyName name) override;
    void setProperty(UCFPropertyName name, const std::string& value) override;
    const IPkgPolicies* getPolicies() override { return fPolicies; }
    int32_t getPolicy(int32_t policy) override;

    PkgPropertyMgr* getPropertyMgr() { return fPropertyMgr.get(); }
    CompressionMethod defaultMethod() const { return fDefaultCompressionMethod; }
    openmode openModeOfFile() const { return fOpenMode; }
    IPkgFileSystem* getFileSystem() const { return fFileSystem; }
    bool isOpen() const { return fOpen; }
    void setModified(bool modified) { fModified = modified; }
    // Raises code 24 unless the package is open.
    void checkOpen() const;

protected:
    openmode fOpenMode{};
    openmode fUpdateOpenMode{};
    CompressionMethod fDefaultCompressionMethod = kMethodDeflated;
    std::shared_ptr<IPkgFSFileCommon> fPackageFile;
    std::shared_ptr<IPkgFSFileName> fPackageFileName;
    IPkgFileSystem* fFileSystem;
    IXMLParser* fParser;
    bool fModified = false;
    bool fOpen = false;
    std::unique_ptr<PkgPropertyMgr> fPropertyMgr;
    const IPkgPolicies* fPolicies;
};

namespace zip {

class ZipPkgEntry;
class ZipPkgFile;
class ZipPkgStream;

class ZipPackage : public BasePackage {
public:
    ZipPackage(const std::shared_ptr<IPkgFSFileName>& name, IPkgFileSystem* fs, const IPkgPolicies* policies,
               IXMLParser* parser);
    // A package on a file that is already open.
    ZipPackage(const std::shared_ptr<IPkgFSFile>& file, const IPkgPolicies* policies, IXMLParser* parser);
    ~ZipPackage() override;

    void open(openmode mode);
    void init();

    void beginUpdate() override;
    void beginUpdate(const std::string& path, openmode mode) override;
    void beginUpdate(const std::shared_ptr<IPkgFSFileName>& name, openmode mode) override;
    void doUNSAFEUpdateInPlace() override;
    void endUpdate() override;
    void cancelUpdate() override;
    void saveAs(const std::string& path, openmode mode) override;
    void saveAs(const std::shared_ptr<IPkgFSFileName>& name, openmode mode) override;
    void closeWithoutSave() override;
    int32_t entryExists(const std::string& path) override;
    int32_t entryExists(const std::string& path, const SPRefType<IPkgDirectory>& directory) override;
    SPRefType<IPkgFile> getFile(const std::string& path, bool mustExist) override;
    SPRefType<IPkgFile> getFile(const std::string& path, const SPRefType<IPkgDirectory>& directory,
                                bool mustExist) override;
    SPRefType<IPkgDirectory> getDirectory(const std::string& path, bool mustExist) override;
    SPRefType<IPkgDirectory> getDirectory(const std::string& path, const SPRefType<IPkgDirectory>& directory,
                                          bool mustExist) override;
    SPRefType<IPkgDirectory> getRootDirectory() override;
    void setMIMEType(const std::string& mimeType) override;
    std::string getMIMEType() override;
    std::string getProperty(UCFPropertyName name) override;
    void setProperty(UCFPropertyName name, const std::string& value) override;
    int32_t checkConformance() override { return fConformance; }
    void initIterator(std::shared_ptr<IPkgEntryIteratorImpl>& out, const SPRefType<IPkgDirectory>& directory,
                      const std::string& pattern) override;

    std::string resolvePath(const std::string& path, const SPRefType<IPkgDirectory>& directory);
    SPRefType<IPkgEntry> getEntry(const std::shared_ptr<ZpCentralDirEntry>& record);

    // Called by entries.
    void addNewEntry(ZipPkgEntry* entry);
    void addModifiedEntry(ZipPkgEntry* entry);
    void removeModifiedEntry(ZipPkgEntry* entry);
    void deleteCDirEntry(const std::string& name);

    bool isUpdateInProgress() const { return fUpdateInProgress; }
    ZipPkgFile* getDirectWriteEntry() const { return fDirectWriteEntry; }
    void setDirectWriteEntry(ZipPkgFile* file) { fDirectWriteEntry = file; }
    void setDirectWriteHappened() { fDirectWriteHappened = true; }
    void setMimetypeWritten() { fMimetypeWritten = true; }
    IPkgFSFileCommon* getOutputFile() const { return fOutputFile.get(); }
    IPkgFSFileCommon* getPackageFile() const { return fPackageFile.get(); }
    std::shared_ptr<IPkgFSFileCommon> getPackageFileRef() const { return fPackageFile; }
    std::shared_ptr<IPkgFSFileCommon> getOutputFileRef() const { return fOutputFile; }
    ZpCentralDir* getCentralDir() const { return fCentralDir.get(); }
    ZpCentralDir* getNewCentralDir() const { return fNewCentralDir.get(); }
    const std::list<SPRefType<IPkgEntry>>& pendingList() const { return fPendingList; }
    zip::ZipDeflaterCache& deflaters() { return fDeflaters; }
    zip::ZipInflaterCache& inflaters() { return fInflaters; }

private:
    friend class ZipPkgEntryIteratorImpl;

    void startUpdate();
    void restoreInPlaceLength();
    void writeEntryUnlessDeleted(const SPRefType<IPkgEntry>& entry);
    // The entries made or changed before the update that it has not written yet.
    void writePendingEntries();

    std::unique_ptr<ZpCentralDir> fCentralDir;
    SPRefType<IPkgDirectory> fRootDirectory;
    bool fUpdateInProgress = false;
    bool fNewTarget = false;
    ZipPkgFile* fDirectWriteEntry = nullptr;
    bool fDirectWriteHappened = false;
    std::map<std::string, SPRefType<IPkgEntry>> fOpenEntries;
    std::list<SPRefType<IPkgEntry>> fPendingList;
    std::list<SPRefType<IPkgEntry>> fUpdateList;
    std::shared_ptr<IPkgFSFileCommon> fOutputFile;
    std::unique_ptr<ZpCentralDir> fNewCentralDir;
    bool fMimetypeWritten = false;
    int32_t fConformance = 0;
    // Length of the package file when an update in place began, -1 otherwise:
    // a failed or cancelled update cuts the file back to it.
    int64_t fInPlaceStartLength = -1;
    zip::ZipDeflaterCache fDeflaters;
    zip::ZipInflaterCache fInflaters;
};

// Walks the central directory's records, then the pending list.
class ZipPkgEntryIteratorImpl : public IPkgEntryIteratorImpl {
public:
    ZipPkgEntryIteratorImpl(ZipPackage* package, const SPRefType<IPkgDirectory>& directory, std::string pattern);
    SPRefType<IPkgEntry> dereference() override;
    void increment() override;
    bool isValid() override;
    void makeValid();

private:
    bool isValidEntry(const SPRefType<IPkgEntry>& entry);

    ZipPackage* fPackage;
    SPRefType<IPkgDirectory> fDirectory;
    std::string fPattern;
    bool fPhase = false;
    size_t fRecordCursor = 0;
    std::list<SPRefType<IPkgEntry>>::const_iterator fListCursor;
    std::set<std::string> fSeenDirectories;
    SPRefType<IPkgEntry> fCurrentSubdirectory;
};

}  // namespace zip

// ---------------------------------------------------------------------------
// Entries

class BasePkgEntry : public virtual IPkgEntry {
public:
    BasePkgEntry(const std::string& name, IPkgDirectory* parent, BasePackage* package, PkgEntryType type);
    bool isDeleted() const override { return fDeleted; }
    bool isModified() const override { return fModified; }
    void setCompressionMethod(CompressionMethod method) override;
    CompressionMethod getCompressionMethod() const override { return fMethod; }
    std::string getName() const override { return fName; }
    IPkgDirectory* getParent() const override { return fParent; }
    IPackage* getPackage() const override { return fPackage; }
    void addRef() override { ++fRefCount; }
    void release() override;
    PkgEntryType getEntryType() const override { return fType; }

    bool isPending() const { return fPending; }
    void setPending(bool pending) { fPending = pending; }
    void setModifiedFlag(bool modified) { fModified = modified; }
    void setDeletedFlag(bool deleted) { fDeleted = deleted; }

protected:
    std::string fName;
    PkgEntryType fType;
    CompressionMethod fMethod;
    IPkgDirectory* fParent;
    BasePackage* fPackage;
    bool fModified = false;
    bool fPending = false;
    bool fDeleted = false;
    int32_t fRefCount = 1;
};

class BasePkgFile : public IPkgFile {
public:
    std::string getProperty(UCFPropertyName name) override;
    void setProperty(UCFPropertyName name, const std::string& value) override;
};

namespace zip {

class ZipPkgEntry : public BasePkgEntry {
public:
    ZipPkgEntry(const std::shared_ptr<ZpCentralDirEntry>& header, ZipPackage* package, PkgEntryType type);
    ZipPkgEntry(const std::string& name, bool mustExist, ZipPackage* package, PkgEntryType type);
    ~ZipPkgEntry() override;

    virtual void write() = 0;
    virtual void endUpdate();
    virtual void cancelUpdate();

    ZipPackage* zipPackage() const { return static_cast<ZipPackage*>(fPackage); }
    const std::shared_ptr<ZpCentralDirEntry>& centralHeader() const { return fCentralHeader; }
    const std::shared_ptr<ZpCentralDirEntry>& newCentralHeader() const { return fNewCentralHeader; }
    ZpLocalFileEntry* localHeader() const { return fLocalHeader.get(); }
    ZpLocalFileEntry* newLocalHeader() const { return fNewLocalHeader.get(); }
    void clearCentralHeader() { fCentralHeader.reset(); }
    void clearNewCentralHeader() { fNewCentralHeader.reset(); }
    void setNewCentralHeader(const std::shared_ptr<ZpCentralDirEntry>& header) { fNewCentralHeader = header; }
    int64_t expectedSize() const { return fExpectedSize; }
    uint32_t expectedCRC() const { return fExpectedCRC; }

    void createZipData(bool raw);
    void updateSizes(int64_t size, int64_t compressedSize);

protected:
    void initFromCDirEntry();
    // Marks the entry deleted: a package open for reading and writing drops
    // its central directory record at once (the entry is then unmodified),
    // another one is marked modified with the entry.
    void markRemoved();

    std::unique_ptr<ZpLocalFileEntry> fLocalHeader;
    std::unique_ptr<ZpLocalFileEntry> fNewLocalHeader;
    std::shared_ptr<ZpCentralDirEntry> fCentralHeader;
    std::shared_ptr<ZpCentralDirEntry> fNewCentralHeader;
    int64_t fExpectedSize = 0;
    uint32_t fExpectedCRC = 0;
};

class ZipPkgFile : public ZipPkgEntry, public virtual BasePkgFile {
public:
    // The file's content held outside the package.
    class MyTempFile {
    public:
        enum HiddenState : int32_t { kVisible = 0, kHidden = 1 };
        // Keeps the package's file system, which outlives the package.
        explicit MyTempFile(BasePackage* package) : fFileSystem(package->getFileSystem()) {}
        ~MyTempFile();
        void create(HiddenState state);
        std::shared_ptr<IPkgFSFile> getTempFSFilePtr(bool force);
        void remove();
        void closeHandle() { fHandle.reset(); }
        bool exists() const { return fName != nullptr; }
        bool isVisible() const { return exists() && fState == kVisible; }
        void setState(HiddenState state) { fState = state; }

    private:
        IPkgFileSystem* fFileSystem;
        HiddenState fState = kVisible;
        std::shared_ptr<IPkgFSFile> fHandle;
        std::shared_ptr<IPkgFSFileName> fName;
    };

    ZipPkgFile(const std::shared_ptr<ZpCentralDirEntry>& header, ZipPackage* package);
    ZipPkgFile(const std::string& name, bool mustExist, ZipPackage* package);
    ~ZipPkgFile() override;

    void remove() override;
    SPRefType<IPkgFile> toFile() override;
    SPRefType<IPkgDirectory> toDirectory() override;

    std::shared_ptr<IPkgStream> open(openmode mode, bool raw = false) override;
    int32_t getSize() override { return static_cast<int32_t>(getSize64()); }
    int32_t getCompressedSize() override { return static_cast<int32_t>(getCompressedSize64()); }
    int64_t getSize64() override;
    int64_t getCompressedSize64() override;
    void setExpectedSize(int64_t size) override { fExpectedSize = size; }
    uint32_t getCRC32() override;
    void setExpectedCRC32(uint32_t crc) override { fExpectedCRC = crc; }
    std::string resolvePath(const std::string& reference) override;
    std::string getProperty(UCFPropertyName name) override;
    void setProperty(UCFPropertyName name, const std::string& value) override;

    void write() override;
    void endUpdate() override;
    void cancelUpdate() override;
    void createTempFile();
    void streamClosed(ZipPkgStream* stream);
    void closeOpenStreams();
    void removeTempFile() { fTempFile.remove(); }
    MyTempFile& tempFile() { return fTempFile; }

private:
    void initFileMethod();
    // Whether the temporary copy holds exactly the content the package
    // already stores for this entry, in the same method.
    bool rewritesStoredContent();

    bool fOpenedForWriting = false;
    bool fWrittenFromTempCopy = false;  // the update in progress copied the temporary copy
    std::list<ZipPkgStream*> fOpenStreams;
    MyTempFile fTempFile;
};

class ZipPkgDirectory : public ZipPkgEntry, public virtual IPkgDirectory {
public:
    ZipPkgDirectory(const std::shared_ptr<ZpCentralDirEntry>& header, ZipPackage* package);
    ZipPkgDirectory(const std::string& name, bool mustExist, ZipPackage* package);

    void remove() override;
    SPRefType<IPkgFile> toFile() override;
    SPRefType<IPkgDirectory> toDirectory() override;
    void create() override;
    void write() override;
    void endUpdate() override;

private:
    bool fNew = false;
    bool fCreatePending = false;
};

// ---------------------------------------------------------------------------
// Streams

// Reads or writes one range of a file, inflating or deflating as asked.
class ZipPkgStreamData {
public:
    ZipPkgStreamData();
    ~ZipPkgStreamData();
    ZipPkgStreamData(const ZipPkgStreamData&) = delete;
    ZipPkgStreamData& operator=(const ZipPkgStreamData&) = delete;

    // A deflating stream borrows its compressor from `deflaters`, an
    // inflating one its decompressor from `inflaters`; each must outlive the
    // stream's close().
    void init(const std::shared_ptr<IPkgFSFileCommon>& file, int64_t start, int64_t end, CompressionMethod method,
              openmode mode, ZipDeflaterCache* deflaters = nullptr, ZipInflaterCache* inflaters = nullptr);
    // Inflated output is held to the declared size and checked against the
    // declared CRC-32 at its end; a lying header fails with code 31.
    void setExpectedContent(int64_t size, uint32_t crc);
    int64_t read(char* buffer, int64_t count);
    int64_t write(const char* bytes, int64_t count);
    void finishDeflate();
    void close();

    void switchToStored(const std::shared_ptr<IPkgFSFileCommon>& file, int64_t length, int64_t position);
    int64_t start() const { return fStart; }
    int64_t end() const { return fEnd; }
    void setPosition(int64_t position) { fPosition = position; }

private:
    // Runs the compressor once with `flush` into one chunk and writes what
    // it made.
    void deflateChunk(int flush);

    std::shared_ptr<IPkgFSFileCommon> fFile;
    CompressionMethod fMethod = kMethodStored;
    bool fStored = false;
    int64_t fStart = 0;
    int64_t fPosition = 0;
    int64_t fEnd = 0;
    ZipInflater* fInflater = nullptr;  // the decompressor and its input buffer
    z_stream* fInflate = nullptr;      // fInflater's stream while inflating
    ZipInflaterCache* fInflaters = nullptr;
    z_stream* fDeflate = nullptr;
    ZipDeflaterCache* fDeflaters = nullptr;
    std::unique_ptr<ZipDeflaterCache> fOwnDeflaters;  // when no package lends one
    int fInflateResult = 0;
    int fDeflateResult = 0;
    int64_t fDeclaredSize = -1;
    uint32_t fDeclaredCRC = 0;
    uint32_t fRunningCRC = 0;
    int64_t fProduced = 0;
};

class ZipPkgStreamBuf : public std::streambuf {
public:
    ZipPkgStreamBuf(ZipPkgFile* file, openmode mode, bool raw);
    ~ZipPkgStreamBuf() override;

    int64_t write(const char* bytes, int64_t count);
    void close();
    bool isOpen() const { return fOpen; }
    bool isOutput() const { return (fMode & std::ios_base::out) != 0; }
    bool isDirect() const { return fDirect; }
    void maybeSwitchToTemp();
    int64_t seekoff64(int64_t offset, int origin);

    static void* zAlloc(void* opaque, unsigned items, unsigned size);
    static void zFree(void* opaque, void* block);

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streamsize xsgetn(char* buffer, std::streamsize count) override;
    int_type underflow() override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int_type overflow(int_type c) override;

private:
    int64_t currentPosition() const;
    void keepPutback(const char* delivered, int64_t count);

    ZipPkgStreamData fData;
    ZipPkgFile* fFile;
    openmode fMode;
    bool fRaw;
    bool fOpen = true;
    bool fUsesTempCopy = false;
    bool fDirect = false;         // writes straight into the package output
    bool fHeaderWritten = false;  // the local header of a direct write is out
    char fGetArea[4 + 6] = {};    // putback bytes, then the get buffer
    int64_t fPosition = 0;
    int64_t fSize = 0;
};

class BasePkgStream : public IPkgStream {
public:
    using IPkgStream::IPkgStream;
};

class ZipPkgStream : public BasePkgStream {
public:
    ZipPkgStream(ZipPkgFile* file, openmode mode, bool raw);
    ~ZipPkgStream() override;
    void close() override;
    SPRefType<IPkgFile> getFile() override;
    bool isOutput() const { return fBuf.isOutput(); }
    bool isDirect() const { return fBuf.isDirect(); }

private:
    SPRefType<IPkgFile> fFileRef;  // keeps the file alive while the stream is
    ZipPkgFile* fFile;
    ZipPkgStreamBuf fBuf;
};

}  // namespace zip
}  // namespace pkg
