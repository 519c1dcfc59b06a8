// Zip package container library: the client interfaces.
//
// A package is a zip file whose first entry, "mimetype", is stored and holds
// the package's MIME type. Entries are addressed by byte-string paths with "/"
// as separator and no leading separator; directory paths end with "/"; the
// root directory is "/". Packages come from ZipPackageFactory::getInstance().
// Entries are handed out as shared pointers whose deleter gives the entry's
// own reference back (release()).
#pragma once

#include "XmlCodeView/UCFPkgBase.h"

#include <istream>

namespace pkg {

// Declared ahead because the interfaces name each other: a stream answers its file, and an entry
// its directory and its package.
class IPkgEntry;
class IPkgFile;
class IPkgDirectory;
class IPackage;

template <class T>
using SPRefType = std::shared_ptr<T>;

// A stream on the content of a file entry.
class IPkgStream : public std::iostream {
public:
    // std::iostream only keeps the pointer and does not delete the buffer. An implementation has
    // to keep the buffer alive as long as the stream is used and free it itself.
    explicit IPkgStream(std::streambuf* buffer) : std::iostream(buffer) {}
    ~IPkgStream() override = default;
    // The package utilities call this after the last read or write and before they close the
    // package.
    virtual void close() = 0;
    virtual SPRefType<IPkgFile> getFile() = 0;
};

// What files and directories have in common. A walk over a package yields this type; its user asks
// getEntryType() first and then narrows with toFile() or toDirectory().
class IPkgEntry {
public:
    virtual void remove() = 0;
    virtual bool isDeleted() const = 0;
    virtual bool isModified() const = 0;
    virtual void setCompressionMethod(CompressionMethod method) = 0;
    virtual CompressionMethod getCompressionMethod() const = 0;
    virtual std::string getName() const = 0;
    // A plain pointer, like that of getPackage(): it holds no reference and so does not keep its
    // target alive.
    virtual IPkgDirectory* getParent() const = 0;
    virtual IPackage* getPackage() const = 0;
    virtual void addRef() = 0;
    virtual void release() = 0;
    virtual PkgEntryType getEntryType() const = 0;
    // The way from an entry to its file interface. Since IPkgFile derives virtually from
    // IPkgEntry, a static_cast downwards does not compile.
    virtual SPRefType<IPkgFile> toFile() = 0;
    virtual SPRefType<IPkgDirectory> toDirectory() = 0;
    virtual ~IPkgEntry() = default;
};

// The virtual base lets an implementation inherit both a shared entry class and this interface and
// still hold a single IPkgEntry.
class IPkgFile : public virtual IPkgEntry {
public:
    // The default for raw is taken from the static type of the pointer, so an override that states
    // another default would act differently depending on how it is called.
    virtual std::shared_ptr<IPkgStream> open(openmode mode, bool raw = false) = 0;
    // An int32_t ends at 2147483647. Code that must judge larger entries takes the 64-bit forms,
    // as the extraction to a string does.
    virtual int32_t getSize() = 0;
    virtual int32_t getCompressedSize() = 0;
    virtual int64_t getSize64() = 0;
    virtual int64_t getCompressedSize64() = 0;
    virtual void setExpectedSize(int64_t size) = 0;
    virtual uint32_t getCRC32() = 0;
    virtual void setExpectedCRC32(uint32_t crc) = 0;
    virtual std::string resolvePath(const std::string& reference) = 0;
    virtual std::string getProperty(UCFPropertyName name) = 0;
    virtual void setProperty(UCFPropertyName name, const std::string& value) = 0;
};

class IPkgDirectory : public virtual IPkgEntry {
public:
    virtual void create() = 0;
};

// The walking side of BasePkgEntryIterator, which forwards to it: isValid() is asked before each
// dereference(), and increment() moves on.
class IPkgEntryIteratorImpl {
public:
    virtual SPRefType<IPkgEntry> dereference() = 0;
    virtual void increment() = 0;
    virtual bool isValid() = 0;
    virtual ~IPkgEntryIteratorImpl() = default;
};

// To write, the utilities open a package, set the MIME type, call beginUpdate(), then get, open,
// write and close one file after another, and finish with endUpdate() and close(). To read, they
// open it, walk it or fetch a file, and close it.
class IPackage {
public:
    virtual ~IPackage() = default;
    virtual openmode getOpenMode(bool packageMode) = 0;
    virtual void setDefaultCompressionMethod(CompressionMethod method) = 0;
    virtual CompressionMethod getDefaultCompressionMethod() = 0;
    virtual bool isModified() = 0;
    virtual void beginUpdate() = 0;
    virtual void beginUpdate(const std::string& path, openmode mode) = 0;
    virtual void beginUpdate(const std::shared_ptr<IPkgFSFileName>& name, openmode mode) = 0;
    virtual void doUNSAFEUpdateInPlace() = 0;
    virtual void endUpdate() = 0;
    virtual void cancelUpdate() = 0;
    virtual void saveAs(const std::string& path, openmode mode) = 0;
    virtual void saveAs(const std::shared_ptr<IPkgFSFileName>& name, openmode mode) = 0;
    virtual void close() = 0;
    virtual void closeWithoutSave() = 0;
    virtual int32_t entryExists(const std::string& path) = 0;
    virtual int32_t entryExists(const std::string& path, const SPRefType<IPkgDirectory>& directory) = 0;
    // The packing code passes false for entries it is about to write, and the readers pass true.
    // The readers use the result without a null test, so a missing entry must not be answered with
    // an empty pointer.
    virtual SPRefType<IPkgFile> getFile(const std::string& path, bool mustExist) = 0;
    virtual SPRefType<IPkgFile> getFile(const std::string& path, const SPRefType<IPkgDirectory>& directory,
                                        bool mustExist) = 0;
    virtual SPRefType<IPkgDirectory> getDirectory(const std::string& path, bool mustExist) = 0;
    virtual SPRefType<IPkgDirectory> getDirectory(const std::string& path, const SPRefType<IPkgDirectory>& directory,
                                                  bool mustExist) = 0;
    virtual SPRefType<IPkgDirectory> getRootDirectory() = 0;
    virtual std::string getName() = 0;
    virtual std::shared_ptr<IPkgFSFileCommon> getFSFile() = 0;
    virtual void setMIMEType(const std::string& mimeType) = 0;
    virtual std::string getMIMEType() = 0;
    virtual std::string getProperty(UCFPropertyName name) = 0;
    virtual void setProperty(UCFPropertyName name, const std::string& value) = 0;
    virtual const IPkgPolicies* getPolicies() = 0;
    virtual int32_t checkConformance() = 0;
    virtual int32_t getPolicy(int32_t policy) = 0;
    // Hands the walker back through out. BasePkgEntryIterator passes an empty directory pointer
    // together with its pattern.
    virtual void initIterator(std::shared_ptr<IPkgEntryIteratorImpl>& out, const SPRefType<IPkgDirectory>& directory,
                              const std::string& pattern) = 0;
};

// Walks every entry of a package (records, then entries not yet written).
class BasePkgEntryIterator {
public:
    // Holds no walker, so isValid() answers false; reading or advancing such an iterator would go
    // through a null pointer.
    BasePkgEntryIterator() = default;
    BasePkgEntryIterator(IPackage& package, const std::string& pattern)
    {
        package.initIterator(fImpl, SPRefType<IPkgDirectory>(), pattern);
    }
    bool isValid() const { return fImpl && fImpl->isValid(); }
    SPRefType<IPkgEntry> operator*() const { return fImpl->dereference(); }
    // Copies of an iterator share one walker, so advancing one of them moves the others too.
    BasePkgEntryIterator& operator++()
    {
        fImpl->increment();
        return *this;
    }

private:
    std::shared_ptr<IPkgEntryIteratorImpl> fImpl;
};

// Opens a package by path, by file name object or from a file that is already open; the last form
// takes no open mode.
class BasePackageFactory {
public:
    virtual std::shared_ptr<IPackage> openPackage(const std::string& path, openmode mode, IPkgFileSystem* fs,
                                                  const IPkgPolicies* policies, IXMLParser* parser) = 0;
    virtual std::shared_ptr<IPackage> openPackage(const std::shared_ptr<IPkgFSFileName>& name, openmode mode,
                                                  const IPkgPolicies* policies, IXMLParser* parser) = 0;
    virtual std::shared_ptr<IPackage> openPackage(const std::shared_ptr<IPkgFSFile>& file,
                                                  const IPkgPolicies* policies, IXMLParser* parser) = 0;
    virtual std::shared_ptr<IPackage> createConformingPackage(const std::string& path, const std::string& mimeType,
                                                              bool beginUpdateNow, IPkgFileSystem* fs,
                                                              const IPkgPolicies* policies, IXMLParser* parser) = 0;
    virtual bool acceptPackage(const std::string& path, IPkgFileSystem* fs, const IPkgPolicies* policies,
                               IXMLParser* parser) = 0;
    virtual bool acceptPackage(const std::shared_ptr<IPkgFSFileName>& name, const IPkgPolicies* policies,
                               IXMLParser* parser) = 0;
    virtual bool acceptPackage(const std::shared_ptr<IPkgFSFile>& file, const IPkgPolicies* policies,
                               IXMLParser* parser) = 0;
    virtual void setDefaultFileSystem(IPkgFileSystem* fs) = 0;
    virtual void setPackageXMLParser(IXMLParser* parser) = 0;
    virtual ~BasePackageFactory() = default;

    // The canonical form of an entry path: no empty, "." or ".." segments
    // (outside a fragment), "/" for the root.
    std::string canonicalize(const std::string& path, bool keepLeadingSeparator) const;

    char separator() const { return fSeparator; }
    char colon() const { return fColon; }
    char fragmentMarker() const { return fFragmentMarker; }

protected:
    // The canonical form and the three accessors share these. They are not const, so a derived
    // factory can set others.
    char fSeparator = '/';
    char fDot = '.';
    char fColon = ':';
    char fFragmentMarker = '#';
};

namespace zip {

// Reached through getInstance(), as the constructor is private. The default file system and parser
// set on it therefore hold for all users of that instance.
class ZipPackageFactory : public BasePackageFactory {
public:
    static ZipPackageFactory* getInstance();

    // The defaults exist only on this type. A call through a BasePackageFactory pointer has to
    // give all five arguments.
    std::shared_ptr<IPackage> openPackage(const std::string& path, openmode mode, IPkgFileSystem* fs = nullptr,
                                          const IPkgPolicies* policies = nullptr,
                                          IXMLParser* parser = nullptr) override;
    // All three overloads are overridden together; leaving one out would hide it from calls made
    // through ZipPackageFactory.
    std::shared_ptr<IPackage> openPackage(const std::shared_ptr<IPkgFSFileName>& name, openmode mode,
                                          const IPkgPolicies* policies, IXMLParser* parser) override;
    std::shared_ptr<IPackage> openPackage(const std::shared_ptr<IPkgFSFile>& file, const IPkgPolicies* policies,
                                          IXMLParser* parser) override;
    std::shared_ptr<IPackage> createConformingPackage(const std::string& path, const std::string& mimeType,
                                                      bool beginUpdateNow, IPkgFileSystem* fs = nullptr,
                                                      const IPkgPolicies* policies = nullptr,
                                                      IXMLParser* parser = nullptr) override;
    bool acceptPackage(const std::string& path, IPkgFileSystem* fs, const IPkgPolicies* policies,
                       IXMLParser* parser) override;
    bool acceptPackage(const std::shared_ptr<IPkgFSFileName>& name, const IPkgPolicies* policies,
                       IXMLParser* parser) override;
    bool acceptPackage(const std::shared_ptr<IPkgFSFile>& file, const IPkgPolicies* policies,
                       IXMLParser* parser) override;
    // Only the pointer is stored, and an earlier one is not deleted here. The object must stay
    // alive while the factory may still use it.
    void setDefaultFileSystem(IPkgFileSystem* fs) override { fDefaultFileSystem = fs; }
    void setPackageXMLParser(IXMLParser* parser) override { fDefaultParser = parser; }
    ~ZipPackageFactory() override;

    IPkgFileSystem* getDefaultFileSystem() const { return fDefaultFileSystem; }

private:
    ZipPackageFactory();

    IPkgFileSystem* fDefaultFileSystem;
    IXMLParser* fDefaultParser;

    static ZipPackageFactory* fInstance;
};

}  // namespace zip
}  // namespace pkg
