// Storage kinds behind the library's open documents, and the open document
// itself (the object behind a handle of interface 4).
#pragma once

#include "WadrelStreams_p.h"

#include "wadrel/QELTError.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wadrel::lib {

using EntryList = std::vector<std::pair<std::string, wadr::CustomContainerEntryType>>;

// Error numbers of the library's own records.
enum LibraryErrorNumber : int64_t {
    kErrBadArgument = 1,
    kErrRefusedPath = 2,
    kErrNotFound = 3,
    kErrReadOnly = 4,
    kErrInputOutput = 5,
    kErrOpenFailed = 6,
    kErrNotAvailable = 7,
    kErrSaveFailed = 8,
    kErrBadMode = 9,
};

// Fills the library's record for this failure (severity 3) and answers it.
xqelt::QELTError* LibraryError(int64_t kind, int64_t number, const char* message);

class Document;

class Storage : public Container {
public:
    int32_t mode() const override { return fMode; }
    virtual bool size(const std::string& path, uint64_t& size) = 0;
    // False when the storage keeps no CRC (the library then reads the file).
    virtual bool crc(const std::string& path, uint32_t& crc) = 0;
    // The packed DOS date and time of a file; false when the storage keeps none.
    virtual bool modDateTime(const std::string&, uint32_t&) { return false; }
    virtual bool remove(const std::string& path) = 0;
    virtual bool removeDirectory(const std::string& path) = 0;
    virtual bool makeDirectory(const std::string& path) = 0;
    virtual void list(EntryList& out) = 0;
    // Writes the whole document to the target and leaves this one as it was.
    virtual xqelt::QELTError* saveAs(const std::string& target) = 0;
    // Ends the storage; `keep` writes out a new document, otherwise changes
    // are dropped where the storage can drop them.
    virtual xqelt::QELTError* close(bool keep) = 0;
    void noteWritten(const std::string& path) override;
    void setOwner(Document* owner) { fOwner = owner; }

protected:
    int32_t fMode = 0;

private:
    Document* fOwner = nullptr;
};

std::unique_ptr<Storage> OpenPackageStorage(const std::string& path, int32_t mode, TableObject fileSystem,
                                            xqelt::QELTError*& error);
std::unique_ptr<Storage> OpenCustomStorage(TableObject container, int32_t mode, xqelt::QELTError*& error);

class Document;

class Item : public wadr::IKSItem {
public:
    Item(Document* owner, std::string fullPath, std::string path, bool folder)
        : fOwner(owner), fFullPath(std::move(fullPath)), fPath(std::move(path)), fFolder(folder)
    {
    }
    uint32_t getSize() override;
    bool getCRC32(uint32_t& crc) override;
    bool getModDateTime(uint32_t& stamp) override;
    void remove() override;
    const char* getPath() override { return fPath.c_str(); }
    bool isFolder() override { return fFolder; }

    const std::string& fullPath() const { return fFullPath; }

private:
    Document* fOwner;
    std::string fFullPath;  // container path
    std::string fPath;      // path under its root
    bool fFolder;
};

class Document {
public:
    Document(std::unique_ptr<Storage> storage, int32_t mode, std::string docName);

    Storage& storage() { return *fStorage; }
    int32_t mode() const { return fMode; }

    // Entry paths the document knows (folders end with "/").
    std::set<std::string>& known() { return fKnown; }
    void noteWritten(const std::string& path);
    void noteRemoved(const std::string& path);

    // Reads the contents list and the storage's own walk.
    void loadContents();
    // Adds the entries the stored contents list names that exist.
    void addListedEntries();
    // Adds the listed entries and those the storage's own walk finds.
    void addKnownEntries();
    xqelt::QELTError* writeContents();
    // Writes the document file and the standard folders of a new document.
    xqelt::QELTError* initialiseNew();

    Item* item(const std::string& fullPath, const std::string& path, bool folder);
    // The sorted entries below a folder prefix.
    std::vector<std::string> entriesBelow(const std::string& prefix);

    xqelt::QELTError* saveAs(const char* target, const char* newDocName, const char* oldDocName);
    xqelt::QELTError* close();

    // Texts kept for the pre-parse outputs.
    std::string fVersion, fApplication, fPlatform, fCreator;

private:
    std::unique_ptr<Storage> fStorage;
    int32_t fMode;
    std::string fDocName;
    bool fSaved = false;
    std::set<std::string> fKnown;
    std::map<std::string, std::unique_ptr<Item>> fItems;
    std::vector<std::unique_ptr<Item>> fRetired;
};

bool ComputeCRC(Storage& storage, const std::string& path, uint32_t& crc);

// Interface 13 and the trees it reads.
const WadrelWord* XmlTreeTable();
xqelt::QELTError* ParseReservedTree(Container& container, const std::string& path, void** tree);

}  // namespace wadrel::lib
