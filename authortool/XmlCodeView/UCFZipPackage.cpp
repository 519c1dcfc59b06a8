/*
 * Opens zip packages, looks up their entries and writes them back. The factory finds the file and
 * hands it to a ZipPackage, which reads the central directory and makes entry objects on demand,
 * filed by path in fOpenEntries. Changes reach the file through an update: beginUpdate carries
 * over or rewrites the existing entries, and endUpdate adds the queued ones and a new directory,
 * then adopts the output as the package file. cancelUpdate drops the new directory instead.
 * Content written outside an update waits in temporary files for the next one, and close()
 * discards it.
 */
#include "XmlCodeView/UCFZipPackage.h"

#include "XmlCodeView/UCFPkgFileSystem.h"

#include <cstdlib>
#include <vector>

namespace pkg {

namespace {

// An entry reference that holds one count of the entry and gives it back.
SPRefType<IPkgEntry> MakeEntryRef(IPkgEntry* entry, bool addRef)
{
    // A newly made entry already carries one count, which the reference takes over if addRef is
    // false. With true a further count is added; the deleter gives back one either way.
    if (addRef)
        entry->addRef();
    return SPRefType<IPkgEntry>(entry, [](IPkgEntry* e) { e->release(); });
}

zip::ZipPkgEntry* AsZipEntry(const SPRefType<IPkgEntry>& entry)
{
    return dynamic_cast<zip::ZipPkgEntry*>(entry.get());
}

}  // namespace

// ---------------------------------------------------------------------------
// Path canonicalisation

std::string BasePackageFactory::canonicalize(const std::string& path, bool keepLeadingSeparator) const
{
    if (path.empty())
        ThrowPackageException(kErrBadArgument);
    std::string sep(1, fSeparator);
    if (path == sep)
        return path;

    // One pass collects the kept segments as start and length within path, with their trailing
    // separator. "." vanishes, ".." drops the last kept segment and repeated separators collapse.
    // "/a/./b/../c" leaves "a/" and "c", so the result is "a/c", or "/a/c" if the leading
    // separator is kept.
    enum class State { AfterSeparator, Dot, DotDot, Name };
    std::vector<std::pair<size_t, size_t>> segments;
    State state = State::AfterSeparator;
    size_t segStart = 0;
    bool fragment = false;
    const size_t n = path.size();
    size_t i = 0;
    for (; i < n && !fragment; ++i) {
        char c = path[i];
        bool isSep = c == fSeparator;
        bool isDot = c == fDot;
        bool isFrag = c == fFragmentMarker;
        switch (state) {
        case State::AfterSeparator:
            if (isSep)
                break;
            if (isFrag) {
                // The rest of the path from the marker on is one segment, so dots and separators
                // inside a fragment are left as they are.
                segments.emplace_back(i, n - i);
                fragment = true;
            } else {
                segStart = i;
                state = isDot ? State::Dot : State::Name;
            }
            break;
        case State::Dot:
            if (isDot) {
                state = State::DotDot;
            } else if (isSep) {
                state = State::AfterSeparator;
            } else if (isFrag) {
                segments.emplace_back(i, n - i);
                fragment = true;
            } else {
                // A name may begin with a dot, as ".x" does; segStart was set at that dot, so it
                // is not lost.
                state = State::Name;
            }
            break;
        case State::DotDot:
            if (isSep || isFrag) {
                // At the top there is nothing to drop, so a path cannot climb above the root:
                // "../../a" gives "a".
                if (!segments.empty())
                    segments.pop_back();
                if (isFrag) {
                    segments.emplace_back(i, n - i);
                    fragment = true;
                } else {
                    state = State::AfterSeparator;
                }
            } else {
                state = State::Name;
            }
            break;
        case State::Name:
            if (isSep) {
                segments.emplace_back(segStart, i - segStart + 1);
                state = State::AfterSeparator;
            } else if (isFrag) {
                // The name and its fragment form a single segment up to the end of the path.
                segments.emplace_back(segStart, n - segStart);
                fragment = true;
            }
            break;
        }
    }
    if (!fragment) {
        // The path may end without a separator. A last ".." still drops a segment, a last "." adds
        // nothing, and a last name is kept without a trailing separator.
        if (state == State::DotDot) {
            if (!segments.empty())
                segments.pop_back();
        } else if (state == State::Name) {
            segments.emplace_back(segStart, n - segStart);
        }
    }
    size_t total = 0;
    for (const auto& s : segments)
        total += s.second;
    // Nothing left, as for "a/..", means the root, which is written as a lone separator even if
    // leading separators are not kept.
    if (total == 0)
        return sep;
    std::string result;
    if (keepLeadingSeparator && path[0] == fSeparator)
        result += fSeparator;
    for (const auto& s : segments)
        result.append(path, s.first, s.second);
    return result;
}

// ---------------------------------------------------------------------------
// The factory

namespace zip {

ZipPackageFactory* ZipPackageFactory::fInstance = nullptr;

namespace {
PkgMutualExclusion gFactoryMutex;
}

ZipPackageFactory::ZipPackageFactory()
    : fDefaultFileSystem(BasePkgFileSystem::getInstance()), fDefaultParser(nullptr)
{
    fSeparator = "/"[0];
    fDot = "."[0];
    fColon = ":"[0];
    fFragmentMarker = "#"[0];
}

ZipPackageFactory::~ZipPackageFactory()
{
    if (fInstance == this)
        fInstance = nullptr;
}

ZipPackageFactory* ZipPackageFactory::getInstance()
{
    if (fInstance)
        return fInstance;
    std::lock_guard<PkgMutualExclusion> guard(gFactoryMutex);
    if (!fInstance) {
        static ZipPackageFactory theFactory;
        fInstance = &theFactory;
    }
    return fInstance;
}

std::shared_ptr<IPackage> ZipPackageFactory::openPackage(const std::string& path, openmode mode, IPkgFileSystem* fs,
                                                         const IPkgPolicies* policies, IXMLParser* parser)
{
    // A null file system selects the default one.
    IPkgFileSystem* fileSystem = fs ? fs : fDefaultFileSystem;
    return openPackage(fileSystem->getFSFileName(path), mode, policies, parser);
}

std::shared_ptr<IPackage> ZipPackageFactory::openPackage(const std::shared_ptr<IPkgFSFileName>& name, openmode mode,
                                                         const IPkgPolicies* policies, IXMLParser* parser)
{
    // The file system that made the name takes precedence over the default.
    IPkgFileSystem* fileSystem = name->getFileSystem() ? name->getFileSystem() : fDefaultFileSystem;
    auto package = std::make_shared<ZipPackage>(name, fileSystem, policies, parser ? parser : fDefaultParser);
    package->open(mode);
    return package;
}

std::shared_ptr<IPackage> ZipPackageFactory::openPackage(const std::shared_ptr<IPkgFSFile>& file,
                                                         const IPkgPolicies* policies, IXMLParser* parser)
{
    // The file is open already, so init() is called directly; open() would refuse a package that
    // has a file.
    auto package = std::make_shared<ZipPackage>(file, policies, parser ? parser : fDefaultParser);
    package->init();
    return package;
}

// Starts an empty package with its "mimetype" entry. With beginUpdateNow the entry goes straight
// to the new file, so it comes first, at offset 0, where init() looks for it. Otherwise it waits
// in a temporary file at the head of the pending list.
std::shared_ptr<IPackage> ZipPackageFactory::createConformingPackage(const std::string& path,
                                                                     const std::string& mimeType, bool beginUpdateNow,
                                                                     IPkgFileSystem* fs, const IPkgPolicies* policies,
                                                                     IXMLParser* parser)
{
    auto package = openPackage(path, std::ios_base::out | std::ios_base::trunc, fs, policies, parser);
    if (beginUpdateNow)
        package->beginUpdate();
    package->setMIMEType(mimeType);
    return package;
}

bool ZipPackageFactory::acceptPackage(const std::string& path, IPkgFileSystem* fs, const IPkgPolicies* policies,
                                      IXMLParser* parser)
{
    IPkgFileSystem* fileSystem = fs ? fs : fDefaultFileSystem;
    return acceptPackage(fileSystem->getFSFileName(path), policies, parser);
}

bool ZipPackageFactory::acceptPackage(const std::shared_ptr<IPkgFSFileName>& name, const IPkgPolicies* policies,
                                      IXMLParser* parser)
{
    IPkgFileSystem* fileSystem = name->getFileSystem() ? name->getFileSystem() : fDefaultFileSystem;
    // Opened just for this check; the handle is given up when the function returns.
    std::shared_ptr<IPkgFSFile> file = fileSystem->openFile(name, std::ios_base::in);
    return acceptPackage(file, policies, parser);
}

// Judges the file by its first four bytes. The file must stand at its start, and its position
// moves on by what was read. An archive without entries begins with its end record, not a local
// header, and is not accepted.
bool ZipPackageFactory::acceptPackage(const std::shared_ptr<IPkgFSFile>& file, const IPkgPolicies*, IXMLParser*)
{
    uint8_t bytes[4];
    int32_t got = 0;
    while (got < 4) {
        // A read may deliver less than was asked for, so it is repeated until four bytes are there
        // or the file ends.
        int32_t n = file->read(bytes + got, 4 - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got < 4)
        return false;
    uint32_t value = GetLE32(bytes);
    // Split archives begin with the same signature as a data descriptor. They are reported by an
    // error of their own instead of a plain false.
    if (value == kSigDataDescriptor)
        ThrowPackageException(kErrSplitZip);
    return value == kSigLocalHeader;
}

}  // namespace zip

// ---------------------------------------------------------------------------
// BasePackage

BasePackage::BasePackage(const std::shared_ptr<IPkgFSFileName>& name, IPkgFileSystem* fs,
                         const IPkgPolicies* policies, IXMLParser* parser)
    : fPackageFileName(name),
      fFileSystem(fs),
      fParser(parser),
      fPropertyMgr(std::make_unique<PkgPropertyMgr>(this)),
      fPolicies(policies)
{
}

BasePackage::~BasePackage()
{
    fPropertyMgr->clearPackage();
    fPropertyMgr.reset();
    fPackageFileName.reset();
    fPackageFile.reset();
}

void BasePackage::checkOpen() const
{
    if (!fOpen)
        ThrowPackageException(kErrIllegalState);
}

openmode BasePackage::getOpenMode(bool packageMode)
{
    checkOpen();
    // True asks for the mode the package is open in, false for the mode of the current or latest
    // update.
    return packageMode ? fOpenMode : fUpdateOpenMode;
}

void BasePackage::setDefaultCompressionMethod(CompressionMethod method)
{
    checkOpen();
    fDefaultCompressionMethod = method;
}

CompressionMethod BasePackage::getDefaultCompressionMethod()
{
    checkOpen();
    return fDefaultCompressionMethod;
}

bool BasePackage::isModified()
{
    checkOpen();
    return fModified;
}

void BasePackage::close()
{
    checkOpen();
    closeWithoutSave();
}

std::string BasePackage::getName()
{
    checkOpen();
    // A package made without a file name answers with an empty string.
    return fPackageFileName ? fPackageFileName->getName() : std::string();
}

std::shared_ptr<IPkgFSFileCommon> BasePackage::getFSFile()
{
    checkOpen();
    return fPackageFile;
}

std::string BasePackage::getProperty(UCFPropertyName name)
{
    checkOpen();
    return fPropertyMgr->getGenericProperty(PkgPropertyMgr::fPkgPath, name);
}

void BasePackage::setProperty(UCFPropertyName name, const std::string& value)
{
    checkOpen();
    fPropertyMgr->setGenericProperty(PkgPropertyMgr::fPkgPath, name, value, false);
}

int32_t BasePackage::getPolicy(int32_t policy)
{
    // Without a policy object every policy reads as 0.
    return fPolicies ? fPolicies->getPolicy(policy) : 0;
}

// ---------------------------------------------------------------------------
// ZipPackage: life cycle

namespace zip {

ZipPackage::ZipPackage(const std::shared_ptr<IPkgFSFileName>& name, IPkgFileSystem* fs, const IPkgPolicies* policies,
                       IXMLParser* parser)
    : BasePackage(name, fs, policies, parser)
{
}

ZipPackage::ZipPackage(const std::shared_ptr<IPkgFSFile>& file, const IPkgPolicies* policies, IXMLParser* parser)
    : BasePackage(file->getName(), file->getFileSystem(), policies, parser)
{
    // The package works in the mode the file already has. init() must still be called before use.
    fPackageFile = file;
    fOpenMode = file->getMode();
}

ZipPackage::~ZipPackage()
{
    // Streams still open on entries are closed, and temporary copies removed,
    // while the package they work through still exists: a client may hold an
    // entry or a stream longer than the package.
    for (auto& [path, entry] : fOpenEntries) {
        if (auto* file = dynamic_cast<ZipPkgFile*>(entry.get())) {
            try {
                file->closeOpenStreams();
            } catch (...) {
            }
            file->removeTempFile();
        }
    }
    fNewCentralDir.reset();
    fOutputFile.reset();
    fUpdateList.clear();
    fPendingList.clear();
    fOpenEntries.clear();
    fRootDirectory.reset();
    fCentralDir.reset();
}

void ZipPackage::open(openmode mode)
{
    if (fPackageFile)
        ThrowPackageException(kErrAlreadyOpen);
    fOpenMode = mode;
    fPackageFile = fFileSystem->openFile(fPackageFileName, mode);
    init();
}

void ZipPackage::init()
{
    using std::ios_base;
    // An existing package is read just when the mode has in without trunc; other modes start with
    // an empty directory.
    if ((fOpenMode & ios_base::in) && !(fOpenMode & ios_base::trunc)) {
        auto file = std::dynamic_pointer_cast<IPkgFSFile>(fPackageFile);
        if (!file || !ZipPackageFactory::getInstance()->acceptPackage(file, fPolicies, fParser))
            ThrowPackageException(kErrNotAPackage);
        // The order is fixed: the end record tells where the directory lies, the zip64 data
        // supplies values too large for it, and then the entries can be found.
        fCentralDir = std::make_unique<ZpCentralDir>(false);
        fCentralDir->readECD(*fPackageFile, this);
        fCentralDir->readZip64Data(*fPackageFile);
        fCentralDir->readCDEntries(*fPackageFile, this);
        // Set before the look-ups below, because they call checkOpen() and would throw.
        fOpen = true;
        // The archive need not have a record for the root, so it is not required to exist.
        fRootDirectory = getDirectory("/", false);
        if (entryExists("mimetype") == kEntryFile) {
            SPRefType<IPkgFile> mimetype = getFile("mimetype", true);
            auto* entry = dynamic_cast<ZipPkgFile*>(mimetype.get());
            // A conforming package has "mimetype" as its first entry, at offset 0, and stored
            // without compression by both of its headers. A package that fails this still opens;
            // the finding is merely kept in fConformance.
            bool conforming = entry && entry->centralHeader() && entry->localHeader() &&
                              entry->centralHeader()->method() == 0 && entry->localHeader()->method() == 0 &&
                              entry->centralHeader()->fLocalHeaderOffset == 0;
            if (conforming)
                fMimetypeWritten = true;
            else
                fConformance = kErrInvalidMimetype;
        } else {
            fConformance = kErrMissingMimetype;
        }
    } else {
        fCentralDir = std::make_unique<ZpCentralDir>(true);
        fOpen = true;
        fRootDirectory = getDirectory("/", false);
    }
}

void ZipPackage::closeWithoutSave()
{
    checkOpen();
    fCentralDir.reset();
    for (auto& [path, entry] : fOpenEntries) {
        // Streams are closed while the package file is still there, as they may work through it.
        // Nothing is being saved, so failures are ignored.
        if (auto* file = dynamic_cast<ZipPkgFile*>(entry.get())) {
            try {
                file->closeOpenStreams();
            } catch (...) {
            }
            file->removeTempFile();
        }
    }
    // The file is moved out and fOpen cleared before close() is called, so the package counts as
    // closed even if that call throws.
    std::shared_ptr<IPkgFSFileCommon> file = std::move(fPackageFile);
    fPackageFile.reset();
    fOpen = false;
    if (file)
        file->close();
}

void ZipPackage::setMIMEType(const std::string& mimeType)
{
    checkOpen();
    SPRefType<IPkgFile> file = getFile("mimetype", false);
    // Must come before open(), because createZipData takes the method from the entry, and init()
    // accepts "mimetype" just as a stored file.
    file->setCompressionMethod(kMethodStored);
    std::shared_ptr<IPkgStream> stream = file->open(std::ios_base::out, false);
    // Going through c_str() ends the text at its first null character.
    std::string value(mimeType.c_str());
    stream->write(value.data(), static_cast<std::streamsize>(value.size()));
    stream->close();
}

std::string ZipPackage::getMIMEType()
{
    checkOpen();
    if (entryExists("mimetype") != kEntryFile)
        return std::string();
    SPRefType<IPkgFile> file = getFile("mimetype", true);
    std::shared_ptr<IPkgStream> stream = file->open(std::ios_base::in, false);
    // The extraction skips leading white space and stops at the next, so a line break behind the
    // type does no harm.
    std::string word;
    *stream >> word;
    return word;
}

std::string ZipPackage::getProperty(UCFPropertyName name)
{
    checkOpen();
    if (name == kZipPropComment)
        return fPropertyMgr->getZipProperty(PkgPropertyMgr::fPkgPath, name);
    return fPropertyMgr->getGenericProperty(PkgPropertyMgr::fPkgPath, name);
}

void ZipPackage::setProperty(UCFPropertyName name, const std::string& value)
{
    checkOpen();
    if (name != kZipPropComment) {
        fPropertyMgr->setGenericProperty(PkgPropertyMgr::fPkgPath, name, value, false);
        return;
    }
    // As with the MIME type, the text ends at its first null character.
    std::string text(value.c_str());
    // The end record keeps the comment's length in 16 bits; the longest text accepted here is
    // 65534 bytes.
    if (text.size() >= 65535)
        ThrowPackageException(kErrBadArgument);
    fPropertyMgr->setZipProperty(PkgPropertyMgr::fPkgPath, kZipPropComment, text, false);
}

// ---------------------------------------------------------------------------
// ZipPackage: look-up

std::string ZipPackage::resolvePath(const std::string& path, const SPRefType<IPkgDirectory>& directory)
{
    // An absolute path needs no directory, so a null one is accepted here.
    if (!path.empty() && path[0] == '/')
        return path;
    if (!directory)
        ThrowPackageException(kErrBadArgument);
    // Directory "a/" and path "b" give "a/b"; the root gives "/b". The callers pass the result on
    // to a look-up that brings it into canonical form.
    std::string base = directory->getName();
    if (base.empty())
        return path;
    if (base.back() != '/')
        base += '/';
    return base + path;
}

int32_t ZipPackage::entryExists(const std::string& path)
{
    checkOpen();
    std::string canonical = ZipPackageFactory::getInstance()->canonicalize(path, false);
    // The table is asked before the directory, because an open entry knows of its removal and may
    // be too new to have a record.
    auto it = fOpenEntries.find(canonical);
    if (it != fOpenEntries.end())
        return it->second->isDeleted() ? kEntryNone : it->second->getEntryType();
    if (!fCentralDir || !fCentralDir->findEntry(canonical))
        return kEntryNone;
    // A trailing separator tells a directory from a file, in the records as in the keys of the
    // table.
    return canonical.back() == '/' ? kEntryDirectory : kEntryFile;
}

int32_t ZipPackage::entryExists(const std::string& path, const SPRefType<IPkgDirectory>& directory)
{
    checkOpen();
    return entryExists(resolvePath(path, directory));
}

SPRefType<IPkgFile> ZipPackage::getFile(const std::string& path, bool mustExist)
{
    checkOpen();
    std::string canonical = ZipPackageFactory::getInstance()->canonicalize(path, false);
    auto it = fOpenEntries.find(canonical);
    if (it != fOpenEntries.end()) {
        if (it->second->getEntryType() != kEntryFile)
            ThrowPackageException(kErrUnsupportedOperation);
        // An entry in the table is returned without looking at mustExist. This includes a removed
        // file, which comes back to life when it is opened for writing.
        return it->second->toFile();
    }
    // The constructor throws if the file must exist and has no record; the table is then still
    // unchanged.
    auto* file = new ZipPkgFile(canonical, mustExist, this);
    SPRefType<IPkgEntry> ref = MakeEntryRef(file, false);
    // The table keeps the entry's first count and toFile() adds one for the client, so later
    // look-ups of this path find the same object.
    fOpenEntries.emplace(canonical, ref);
    return file->toFile();
}

SPRefType<IPkgFile> ZipPackage::getFile(const std::string& path, const SPRefType<IPkgDirectory>& directory,
                                        bool mustExist)
{
    checkOpen();
    return getFile(resolvePath(path, directory), mustExist);
}

SPRefType<IPkgDirectory> ZipPackage::getDirectory(const std::string& path, bool mustExist)
{
    checkOpen();
    // Directory keys end in a separator, so "a" and "a/" reach the same entry. An empty path stays
    // empty, and canonicalize refuses it.
    std::string withSeparator = path;
    if (!withSeparator.empty() && withSeparator.back() != '/')
        withSeparator += '/';
    std::string canonical = ZipPackageFactory::getInstance()->canonicalize(withSeparator, false);
    auto it = fOpenEntries.find(canonical);
    if (it != fOpenEntries.end()) {
        if (it->second->getEntryType() != kEntryDirectory)
            ThrowPackageException(kErrUnsupportedOperation);
        return it->second->toDirectory();
    }
    // As with files, a directory that must exist and has no record makes the constructor throw
    // before the table changes.
    auto* directory = new ZipPkgDirectory(canonical, mustExist, this);
    SPRefType<IPkgEntry> ref = MakeEntryRef(directory, false);
    fOpenEntries.emplace(canonical, ref);
    return directory->toDirectory();
}

SPRefType<IPkgDirectory> ZipPackage::getDirectory(const std::string& path, const SPRefType<IPkgDirectory>& directory,
                                                  bool mustExist)
{
    checkOpen();
    return getDirectory(resolvePath(path, directory), mustExist);
}

SPRefType<IPkgDirectory> ZipPackage::getRootDirectory()
{
    checkOpen();
    return fRootDirectory;
}

// Gives the one entry object that belongs to a record and makes it on first use. The record's name
// serves as the key just as it stands.
SPRefType<IPkgEntry> ZipPackage::getEntry(const std::shared_ptr<ZpCentralDirEntry>& record)
{
    std::string name = record->getName();
    auto it = fOpenEntries.find(name);
    if (it != fOpenEntries.end())
        return it->second;
    ZipPkgEntry* entry;
    if (!name.empty() && name.back() == '/')
        entry = new ZipPkgDirectory(record, this);
    else
        entry = new ZipPkgFile(record, this);
    SPRefType<IPkgEntry> ref = MakeEntryRef(entry, false);
    fOpenEntries.emplace(name, ref);
    return ref;
}

// ---------------------------------------------------------------------------
// ZipPackage: iteration

void ZipPackage::initIterator(std::shared_ptr<IPkgEntryIteratorImpl>& out, const SPRefType<IPkgDirectory>& directory,
                              const std::string& pattern)
{
    checkOpen();
    auto it = std::make_shared<ZipPkgEntryIteratorImpl>(this, directory, pattern);
    // Brings the iterator to its first valid entry, since the constructor merely sets the cursors.
    it->makeValid();
    out = it;
    if (!pattern.empty())
        ThrowPackageException(kErrNotImplemented);
}

ZipPkgEntryIteratorImpl::ZipPkgEntryIteratorImpl(ZipPackage* package, const SPRefType<IPkgDirectory>& directory,
                                                 std::string pattern)
    : fPackage(package), fDirectory(directory), fPattern(std::move(pattern)), fListCursor(package->fPendingList.end())
{
}

// Moves on to the next entry to be listed, starting with the current position: first through the
// records by index, then through the pending list. Run it once for each position, because
// isValidEntry remembers the subdirectories it accepts and turns them down the next time.
void ZipPkgEntryIteratorImpl::makeValid()
{
    if (!fPhase) {
        const ZpCentralDir* dir = fPackage->fCentralDir.get();
        size_t count = dir ? dir->entries().size() : 0;
        while (fRecordCursor < count) {
            if (isValidEntry(fPackage->getEntry(dir->entries()[fRecordCursor])))
                return;
            ++fRecordCursor;
        }
        // The switch to the second phase is final; the list cursor gets its real start here.
        fPhase = true;
        fListCursor = fPackage->fPendingList.begin();
    }
    while (fListCursor != fPackage->fPendingList.end() && !isValidEntry(*fListCursor))
        ++fListCursor;
}

// Without a directory each entry that is not deleted is listed. With one, just its direct children
// are: a deeper entry stands for the subdirectory it lies in, which is listed once. For "a/" the
// entries "a/b", "a/c/d" and "a/c/e" give "a/b" and a single "a/c/".
bool ZipPkgEntryIteratorImpl::isValidEntry(const SPRefType<IPkgEntry>& entry)
{
    if (entry->isDeleted())
        return false;
    if (!fDirectory)
        return true;
    std::string name = entry->getName();
    size_t searchFrom = 0;
    // The root is named "/", but canonical entry names have no leading separator, so a prefix test
    // would reject them all.
    if (fDirectory.get() != fPackage->fRootDirectory.get()) {
        std::string prefix = fDirectory->getName();
        // The directory is not listed among its own contents.
        if (name.compare(0, prefix.size(), prefix) != 0 || name == prefix)
            return false;
        searchFrom = prefix.size();
    }
    size_t sep = name.find('/', searchFrom);
    if (sep == std::string::npos)
        return true;
    std::string sub = name.substr(0, sep + 1);
    if (fSeenDirectories.count(sub))
        return false;
    fSeenDirectories.insert(sub);
    // Zip archives often have no record for a directory that their file names imply, so it is made
    // if needed.
    SPRefType<IPkgDirectory> dir = fPackage->getDirectory(sub, false);
    // This reference shares ownership with dir while pointing at its IPkgEntry part.
    fCurrentSubdirectory = SPRefType<IPkgEntry>(dir, static_cast<IPkgEntry*>(dir.get()));
    return true;
}

SPRefType<IPkgEntry> ZipPkgEntryIteratorImpl::dereference()
{
    // The cursor stands on a deeper entry that led to this subdirectory, so the subdirectory goes
    // first. The caller must have checked isValid(), as the list cursor below may be at the end.
    if (fCurrentSubdirectory)
        return fCurrentSubdirectory;
    if (fPhase)
        return *fListCursor;
    return fPackage->getEntry(fPackage->fCentralDir->entries()[fRecordCursor]);
}

void ZipPkgEntryIteratorImpl::increment()
{
    // Cleared before moving, or dereference() would go on returning the old subdirectory.
    fCurrentSubdirectory.reset();
    if (!fPhase)
        ++fRecordCursor;
    else if (fListCursor != fPackage->fPendingList.end())
        ++fListCursor;
    makeValid();
}

bool ZipPkgEntryIteratorImpl::isValid()
{
    // In the first phase makeValid() has stopped on a record that passed, so nothing is left to
    // check.
    if (!fPhase)
        return true;
    return fListCursor != fPackage->fPendingList.end();
}

// ---------------------------------------------------------------------------
// ZipPackage: the update cycle

void ZipPackage::addNewEntry(ZipPkgEntry* entry)
{
    auto contains = [entry](const std::list<SPRefType<IPkgEntry>>& list) {
        for (const auto& e : list) {
            if (AsZipEntry(e) == entry)
                return true;
        }
        return false;
    };
    // During an update the entry is queued for endUpdate. Outside one it goes to fPendingList for
    // the next beginUpdate, and entry and package are marked as modified. Neither list takes the
    // same entry twice.
    if (fUpdateInProgress) {
        entry->setPending(true);
        if (!contains(fUpdateList))
            fUpdateList.push_back(MakeEntryRef(entry, true));
    } else {
        fModified = true;
        entry->setModifiedFlag(true);
        if (!contains(fPendingList))
            fPendingList.push_back(MakeEntryRef(entry, true));
    }
}

void ZipPackage::addModifiedEntry(ZipPkgEntry* entry)
{
    // Outside an update the flags are enough for an entry of the directory: beginUpdate walks the
    // records and writes those whose entry is modified.
    if (!fUpdateInProgress) {
        fModified = true;
        entry->setModifiedFlag(true);
        return;
    }
    // The pending flag doubles as the sign that the entry is queued, which keeps it from being
    // listed twice.
    if (!entry->isPending()) {
        entry->setPending(true);
        fUpdateList.push_back(MakeEntryRef(entry, true));
    }
}

void ZipPackage::removeModifiedEntry(ZipPkgEntry* entry)
{
    if (!entry->isPending())
        return;
    // The entry is about to be written directly; if it stayed in the queue, endUpdate would write
    // it again.
    for (auto it = fUpdateList.begin(); it != fUpdateList.end(); ++it) {
        if (AsZipEntry(*it) == entry) {
            fUpdateList.erase(it);
            break;
        }
    }
}

void ZipPackage::deleteCDirEntry(const std::string& name)
{
    auto it = fOpenEntries.find(name);
    ZipPkgEntry* entry = it != fOpenEntries.end() ? AsZipEntry(it->second) : nullptr;
    // During an update just the new directory and the entry's new header lose the record. The
    // current ones stay, so that cancelUpdate has something to return to.
    if (fUpdateInProgress) {
        if (fNewCentralDir)
            fNewCentralDir->deleteCDirEntry(name);
        if (entry)
            entry->clearNewCentralHeader();
    } else {
        if (fCentralDir)
            fCentralDir->deleteCDirEntry(name);
        if (entry)
            entry->clearCentralHeader();
    }
}

void ZipPackage::startUpdate()
{
    // The new directory starts empty and is filled as entries are carried over or written. With no
    // direct writer set, the first entry opened for writing can go straight to the output.
    fNewCentralDir = std::make_unique<ZpCentralDir>(true);
    fUpdateInProgress = true;
    fDirectWriteEntry = nullptr;
    fDirectWriteHappened = false;
    fMimetypeWritten = false;
}

void ZipPackage::writeEntryUnlessDeleted(const SPRefType<IPkgEntry>& entry)
{
    // A deleted entry gets no record in the new directory, and that is how it leaves the package.
    if (!entry->isDeleted())
        AsZipEntry(entry)->write();
}

void ZipPackage::writePendingEntries()
{
    // An entry of the central directory that was changed is pending too; the
    // walk over the directory has written it in its place already, and it is
    // not written twice (a second copy would move it to the end and leave the
    // first one as dead bytes in the file).
    std::list<SPRefType<IPkgEntry>> pending = fPendingList;
    for (const auto& entry : pending) {
        if (AsZipEntry(entry)->centralHeader())
            continue;
        writeEntryUnlessDeleted(entry);
    }
}

// Updates the package within its own file by appending. Unchanged entries keep their data where it
// lies and just have their record copied; changed ones are written anew at the end.
void ZipPackage::beginUpdate()
{
    checkOpen();
    if (fUpdateInProgress)
        ThrowPackageException(kErrUpdateInProgress);
    fUpdateOpenMode = fOpenMode;
    fOutputFile = fPackageFile;
    startUpdate();
    // The length before the first write is what a cancelled or failed update cuts the file back
    // to. -1 means that there is no way back, as for a file that cannot seek.
    fInPlaceStartLength = fOutputFile->isSeekable() ? FileLength(*fOutputFile) : -1;

    bool wasModified = fModified;
    if (fCentralDir) {
        std::vector<std::shared_ptr<ZpCentralDirEntry>> records = fCentralDir->entries();
        for (const auto& record : records) {
            SPRefType<IPkgEntry> entry = getEntry(record);
            if (entry->isDeleted())
                continue;
            ZipPkgEntry* zipEntry = AsZipEntry(entry);
            if (entry->isModified()) {
                zipEntry->write();
            } else {
                // The new directory gets a copy of its own, so that changes to the header during
                // the update do not reach the current directory.
                auto copy = std::make_shared<ZpCentralDirEntry>(*zipEntry->centralHeader());
                fNewCentralDir->addCDirEntry(copy);
                // The carried-over header is the entry's new header.
                zipEntry->setNewCentralHeader(copy);
            }
        }
    }
    // Puts the flag back to what it was before the entries were written; endUpdate clears it once
    // the directory is out.
    fModified = wasModified;
    writePendingEntries();
    fPropertyMgr->updateBegins();
}

void ZipPackage::beginUpdate(const std::string& path, openmode mode)
{
    checkOpen();
    beginUpdate(fFileSystem->getFSFileName(path), mode);
}

// Updates into another file. That file starts without the package's data, so every entry that is
// not deleted is written to it, the unchanged files with their stored bytes.
void ZipPackage::beginUpdate(const std::shared_ptr<IPkgFSFileName>& name, openmode mode)
{
    checkOpen();
    if (fUpdateInProgress)
        ThrowPackageException(kErrUpdateInProgress);
    if (!(mode & std::ios_base::out))
        ThrowPackageException(kErrUpdateRequiresWrite);
    fOutputFile = fFileSystem->openFile(name, mode);
    fUpdateOpenMode = mode;
    // Marks that the output is not the package's own file, until the update ends or is cancelled.
    fNewTarget = true;
    startUpdate();
    // -1 keeps restoreInPlaceLength from cutting the new file.
    fInPlaceStartLength = -1;

    bool wasModified = fModified;
    if (fCentralDir) {
        std::vector<std::shared_ptr<ZpCentralDirEntry>> records = fCentralDir->entries();
        for (const auto& record : records)
            writeEntryUnlessDeleted(getEntry(record));
    }
    fModified = wasModified;
    writePendingEntries();
    fPropertyMgr->updateBegins();
}

// Writes over the old central directory instead of behind it. The file is cut where that directory
// began, the pending entries follow there, and endUpdate adds the new directory, all in one call.
// After the cut the old directory exists in memory alone, so there is no length to return to.
void ZipPackage::doUNSAFEUpdateInPlace()
{
    checkOpen();
    if (fUpdateInProgress)
        ThrowPackageException(kErrUpdateInProgress);
    fUpdateOpenMode = fOpenMode;
    fOutputFile = fPackageFile;
    startUpdate();
    // Set by hand, so that endUpdate writes a directory even if no entry is pending.
    fDirectWriteHappened = true;
    fInPlaceStartLength = -1;
    // Taken before the cut below, from the directory as it was read.
    int64_t oldDirectoryOffset = fCentralDir ? fCentralDir->getDirectoryOffset() : 0;
    if (fCentralDir) {
        std::vector<std::shared_ptr<ZpCentralDirEntry>> records = fCentralDir->entries();
        for (const auto& record : records) {
            SPRefType<IPkgEntry> entry = getEntry(record);
            ZipPkgEntry* zipEntry = AsZipEntry(entry);
            // A modified entry gets its record when it is written from the pending list; copying
            // the old one as well would list the name twice.
            if (entry->isDeleted() || entry->isModified() || zipEntry->newCentralHeader())
                continue;
            auto copy = std::make_shared<ZpCentralDirEntry>(*zipEntry->centralHeader());
            fNewCentralDir->addCDirEntry(copy);
            zipEntry->setNewCentralHeader(copy);
        }
    }
    // Entry data lies before the directory, so the cut leaves the carried-over entries whole.
    if (fOutputFile->isSeekable())
        fOutputFile->truncate(oldDirectoryOffset);
    std::list<SPRefType<IPkgEntry>> pending = fPendingList;
    for (const auto& entry : pending)
        writeEntryUnlessDeleted(entry);
    fPropertyMgr->updateBegins();
    endUpdate();
}

void ZipPackage::endUpdate()
{
    checkOpen();
    if (!fUpdateInProgress)
        ThrowPackageException(kErrUpdateNotInProgress);
    if (fPropertyMgr->isInUpdate())
        fPropertyMgr->updateEnds();
    // A stream that a client left open is closed first, so that its entry is complete before
    // others are appended. This also frees the direct slot, which the queued entries need.
    if (fDirectWriteEntry) {
        ZipPkgFile* direct = fDirectWriteEntry;
        direct->closeOpenStreams();
        direct->removeTempFile();
    }
    // Works on a copy, because write() goes through open(), which takes the entry out of
    // fUpdateList while the loop runs.
    std::list<SPRefType<IPkgEntry>> updates = fUpdateList;
    for (const auto& entry : updates)
        writeEntryUnlessDeleted(entry);
    // Cleared after the queue is written, since open() writes to the output just while an update
    // is in progress.
    fUpdateInProgress = false;

    if (fDirectWriteHappened && fOutputFile) {
        try {
            // Finishing the last entry may have left the position at its local header, so the
            // directory must look for the end itself.
            if (fOutputFile->isSeekable())
                fOutputFile->seek(0, 2);
            int64_t directoryOffset = fOutputFile->tell();
            // The end record written below tells readers where the directory starts, so the offset
            // is noted before the first header goes out.
            fNewCentralDir->setDirectoryOffset(directoryOffset);
            for (const auto& header : fNewCentralDir->entries())
                header->writeCDH(*fOutputFile, this);
            // The directory size is what was written, extra blocks made or dropped included.
            fNewCentralDir->setDirectorySize(fOutputFile->tell() - directoryOffset);
            fNewCentralDir->writeECD(*fOutputFile, this);
            fOutputFile->flush();
        } catch (...) {
            // An update in place that cannot finish leaves the file as it was.
            restoreInPlaceLength();
            fNewTarget = false;
            throw;
        }
        // The file is complete now, so a later call must not cut it back to the old length.
        fInPlaceStartLength = -1;
        fModified = false;
        // From here on the output is the package file. After an update into another file, the
        // package goes on working with that file, in the mode it was opened with.
        fPackageFile = fOutputFile;
        fOutputFile.reset();
        fOpenMode = fUpdateOpenMode;
        fCentralDir = std::move(fNewCentralDir);
        fPendingList.clear();
        fUpdateList.clear();
        for (auto it = fOpenEntries.begin(); it != fOpenEntries.end();) {
            // Removed entries leave the table once the new directory has replaced the old. A
            // client that still holds one keeps it alive through its own count.
            if (it->second->isDeleted()) {
                it = fOpenEntries.erase(it);
            } else {
                AsZipEntry(it->second)->endUpdate();
                ++it;
            }
        }
    }
    fNewTarget = false;
}

void ZipPackage::cancelUpdate()
{
    checkOpen();
    if (!fUpdateInProgress)
        ThrowPackageException(kErrUpdateNotInProgress);
    fNewTarget = false;
    fUpdateInProgress = false;
    fDirectWriteEntry = nullptr;
    // Queued entries leave the table, so the next look-up builds them again from the current
    // directory.
    for (const auto& entry : fUpdateList)
        fOpenEntries.erase(entry->getName());
    for (auto it = fOpenEntries.begin(); it != fOpenEntries.end();) {
        ZipPkgEntry* entry = AsZipEntry(it->second);
        // An entry with a new header but no current one has no stored record to fall back on, so
        // it leaves the table. The root stays, because fRootDirectory still refers to it.
        if (entry->newCentralHeader() && !entry->centralHeader() && it->second.get() != fRootDirectory.get()) {
            it = fOpenEntries.erase(it);
        } else {
            entry->cancelUpdate();
            ++it;
        }
    }
    fUpdateList.clear();
    fNewCentralDir.reset();
    // Puts back the property values from the start of the update, if it got as far as taking them.
    fPropertyMgr->updateCancelled();
    restoreInPlaceLength();
}

// Cuts off what an update within the package's own file has appended, so that the old directory is
// the end of the file again. With a length of -1 it does nothing.
void ZipPackage::restoreInPlaceLength()
{
    if (fInPlaceStartLength < 0 || !fOutputFile)
        return;
    int64_t length = fInPlaceStartLength;
    // Cleared first, so that one update is cut back at most once.
    fInPlaceStartLength = -1;
    try {
        // Flushed before the cut, so that no buffered data is written behind it. Errors are
        // swallowed here and below, because endUpdate calls this while it reports another one.
        fOutputFile->flush();
    } catch (...) {
    }
    try {
        fOutputFile->truncate(length);
    } catch (...) {
    }
}

void ZipPackage::saveAs(const std::string& path, openmode mode)
{
    checkOpen();
    saveAs(fFileSystem->getFSFileName(path), mode);
}

void ZipPackage::saveAs(const std::shared_ptr<IPkgFSFileName>& name, openmode mode)
{
    checkOpen();
    // Beginning the update already copies the entries; ending it adds the directory and makes the
    // new file the package's own.
    beginUpdate(name, mode);
    endUpdate();
}

}  // namespace zip
}  // namespace pkg
