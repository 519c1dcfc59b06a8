// Entries of a zip package: files and directories, the records they are read
// with and write, and the temporary copies of content written outside an update.
#include "XmlCodeView/UCFZipPackage.h"

#include <zlib.h>

#include <ctime>

namespace pkg {

// ---------------------------------------------------------------------------
// BasePkgEntry, BasePkgFile

BasePkgEntry::BasePkgEntry(const std::string& name, IPkgDirectory* parent, BasePackage* package, PkgEntryType type)
    : fName(name), fType(type), fMethod(package->defaultMethod()), fParent(parent), fPackage(package)
{
    // Entries are known by their full path, not by a link to a parent, so both ZipPkgEntry
    // constructors pass null here.
    if (parent)
        ThrowPackageException(kErrNotImplemented);
}

void BasePkgEntry::setCompressionMethod(CompressionMethod method)
{
    // A value of -1, which a package default may hold, is refused here; the constructors turn it
    // into deflate themselves.
    if (method != kMethodStored && method != kMethodDeflated)
        ThrowPackageException(kErrBadArgument);
    fMethod = method;
}

void BasePkgEntry::release()
{
    // The count decides the lifetime: the last release deletes the entry, so the caller must not
    // touch it afterwards unless it holds another count.
    if (--fRefCount == 0)
        delete this;
}

std::string BasePkgFile::getProperty(UCFPropertyName name)
{
    auto* package = dynamic_cast<BasePackage*>(getPackage());
    return package->getPropertyMgr()->getGenericProperty(getName(), name);
}

void BasePkgFile::setProperty(UCFPropertyName name, const std::string& value)
{
    auto* package = dynamic_cast<BasePackage*>(getPackage());
    package->getPropertyMgr()->setGenericProperty(getName(), name, value, false);
}

namespace zip {

namespace {

// The current time, rounded up to an even second, in DOS form.
void CurrentDosDateTime(uint16_t& date, uint16_t& time)
{
    std::time_t now = std::time(nullptr);
    // DOS time counts in steps of two seconds. An odd 1001 becomes 1002 & ~1 = 1002, and an even
    // 1000 becomes 1001 & ~1 = 1000.
    now = (now + 1) & ~static_cast<std::time_t>(1);
    std::tm local {};
    localtime_r(&now, &local);
    int year = local.tm_year + 1900;
    if (year < 1980) {
        // A clock before the DOS epoch writes the epoch itself.
        date = static_cast<uint16_t>((1 << 5) | 1);
        time = 0;
        return;
    }
    // Hours, minutes and half seconds take 5, 6 and 5 bits: 13:45:30 gives 13 * 2048 + 45 * 32 +
    // 15 = 28079.
    time = static_cast<uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
    // Years count from 1980, and tm_mon from 0, hence the + 1. Year 2000, tm_mon 2 and day 15 give
    // 20 * 512 + 3 * 32 + 15 = 10351.
    date = static_cast<uint16_t>((year - 1980) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
}

}  // namespace

// ---------------------------------------------------------------------------
// ZipPkgEntry

ZipPkgEntry::ZipPkgEntry(const std::shared_ptr<ZpCentralDirEntry>& header, ZipPackage* package, PkgEntryType type)
    : BasePkgEntry(header->getName(), nullptr, package, type), fCentralHeader(header)
{
    initFromCDirEntry();
}

ZipPkgEntry::ZipPkgEntry(const std::string& name, bool mustExist, ZipPackage* package, PkgEntryType type)
    : BasePkgEntry(name, nullptr, package, type)
{
    // A package without a directory, or a directory without this name, makes the entry a new one,
    // which is an error if the caller said that it must exist.
    std::shared_ptr<ZpCentralDirEntry> header =
        package->getCentralDir() ? package->getCentralDir()->findEntry(name) : nullptr;
    if (header) {
        fCentralHeader = header;
        initFromCDirEntry();
    } else {
        if (mustExist)
            ThrowPackageException(kErrEntryNotFound);
        fMethod = package->defaultMethod() == -1 ? kMethodDeflated : package->defaultMethod();
    }
}

ZipPkgEntry::~ZipPkgEntry() = default;

void ZipPkgEntry::initFromCDirEntry()
{
    IPkgFSFileCommon* file = zipPackage()->getPackageFile();
    fLocalHeader.reset(fCentralHeader->fetchLocalEntry(*file));
    // Any method other than 0 is taken as deflated.
    fMethod = fCentralHeader->method() != 0 ? kMethodDeflated : kMethodStored;
    fExpectedSize = fCentralHeader->fUncompressedSize;
    fExpectedCRC = fCentralHeader->crc();
}

// Prepares the new central and local headers for a write at the end of the output. A raw write of
// an entry that has a stored record copies that record; otherwise a fresh one is built from
// fMethod, the expected size and the date and time properties. It needs an update to be running,
// since it uses the new central directory and the output file.
void ZipPkgEntry::createZipData(bool raw)
{
    ZipPackage* package = zipPackage();
    // A second write in the same update replaces the record of the first; without this the new
    // directory would list the name twice.
    if (fNewCentralHeader)
        package->deleteCDirEntry(fName);
    fNewCentralHeader.reset();

    std::shared_ptr<ZpCentralDirEntry> header;
    bool fresh = !(raw && fCentralHeader);
    if (!fresh) {
        header = std::make_shared<ZpCentralDirEntry>(*fCentralHeader);
    } else {
        header = std::make_shared<ZpCentralDirEntry>(0);
        header->setFlags(fMethod == kMethodDeflated ? kFlagDeflateMax : 0);
        header->setMethod(static_cast<uint16_t>(fMethod));
        header->setFilename(fName);
        header->fUncompressedSize = fExpectedSize;
        header->fCompressedSize = fExpectedSize;
    }
    // The seek comes before tell(), because the offset kept in the record must be the place where
    // the local header is going to start.
    IPkgFSFileCommon* out = package->getOutputFile();
    if (out->isSeekable())
        out->seek(0, 2);
    header->fLocalHeaderOffset = out->tell();
    package->getNewCentralDir()->addCDirEntry(header);
    fNewCentralHeader = header;

    fNewLocalHeader.reset(header->createLocalEntry(!out->isSeekable(), package));
    // Output that cannot seek allows no later correction of the header, so the CRC known so far
    // goes into its field at byte 14 now.
    if (!out->isSeekable())
        PutLE32(&fNewLocalHeader->fHeader[14], fExpectedCRC);

    // A copied record keeps its old stamp. A fresh one uses the date and time a client has set, or
    // else the current ones, which are filed as coming from the records so that they do not count
    // as changed.
    if (fresh) {
        uint16_t date = 0;
        uint16_t time = 0;
        CurrentDosDateTime(date, time);
        PkgPropertyMgr* props = package->getPropertyMgr();
        BasePkgHexStrings* hex = BasePkgHexStrings::getInstance();
        std::string dateText = props->getZipProperty(fName, kZipPropDate);
        if (!dateText.empty())
            hex->hexStringToI(dateText, date);
        else
            props->setZipProperty(fName, kZipPropDate, hex->iToHexString(date), true);
        std::string timeText = props->getZipProperty(fName, kZipPropTime);
        if (!timeText.empty())
            hex->hexStringToI(timeText, time);
        else
            props->setZipProperty(fName, kZipPropTime, hex->iToHexString(time), true);
        header->setDosDate(date);
        header->setDosTime(time);
        fNewLocalHeader->setDosDate(date);
        fNewLocalHeader->setDosTime(time);
    }
    // 0x10 is the DOS attribute bit for a directory.
    if (fType == kEntryDirectory)
        header->setExternalAttributes(header->externalAttributes() | 0x10);
}

// Enters the sizes into the new central header and picks 32-bit or zip64 form. createZipData must
// have run first, because fNewCentralHeader is used without a check; the local header may be
// absent.
void ZipPkgEntry::updateSizes(int64_t size, int64_t compressedSize)
{
    ZpCentralDirEntry& h = *fNewCentralHeader;
    // Empty content is marked as stored, whatever method was asked for, and the compressed size
    // passed in is replaced by 0.
    if (size == 0) {
        if (fNewLocalHeader)
            fNewLocalHeader->setMethod(0);
        h.setMethod(0);
        h.setFlags(h.flags() & ~kFlagDeflateMax);
        if (fNewLocalHeader)
            fNewLocalHeader->setFlags(fNewLocalHeader->flags() & ~kFlagDeflateMax);
        compressedSize = 0;
    }
    h.fUncompressedSize = size;
    h.fCompressedSize = compressedSize;
    const int64_t limit = static_cast<int64_t>(kZip32Max);
    // One value at or over the limit is enough for the zip64 form. The limit itself counts, since
    // that number in a 32-bit field means that the real value is in the extra block.
    bool needZip64 = size >= limit || compressedSize >= limit || h.fLocalHeaderOffset >= limit;
    if (needZip64) {
        uint8_t values[24];
        size_t used = 0;
        // Gives a slot in the extra block just to the values that do not fit, in the order the zip
        // format fixes: size, compressed size, offset. If the size alone is too large, used ends
        // at 8 and the extra data is 4 + 8 = 12 bytes long.
        auto place = [&](int64_t value, void (ZpCentralDirEntry::*set32)(uint32_t)) {
            if (value >= limit) {
                PutLE64(values + used, static_cast<uint64_t>(value));
                used += 8;
                (h.*set32)(kZip32Max);
            } else {
                (h.*set32)(static_cast<uint32_t>(value));
            }
        };
        place(size, &ZpCentralDirEntry::setUncompressedSize32);
        place(compressedSize, &ZpCentralDirEntry::setCompressedSize32);
        place(h.fLocalHeaderOffset, &ZpCentralDirEntry::setLocalOffset32);
        // The block starts with its id and the length of the values, without these 4 bytes. The
        // assign below replaces whatever extra data the record had.
        uint8_t head[4];
        PutLE16(head, 0x0001);
        PutLE16(head + 2, static_cast<uint16_t>(used));
        h.fExtra.assign(reinterpret_cast<const char*>(head), 4);
        h.fExtra.append(reinterpret_cast<const char*>(values), used);
        h.setExtraLength(static_cast<uint16_t>(h.fExtra.size()));
    } else {
        h.setUncompressedSize32(static_cast<uint32_t>(size));
        h.setCompressedSize32(static_cast<uint32_t>(compressedSize));
        h.setLocalOffset32(static_cast<uint32_t>(h.fLocalHeaderOffset));
    }
    // Version 4.5 brought zip64, and 2.0 covers deflate. The number sits in the low byte, so the
    // high byte is kept.
    uint8_t version = needZip64 ? 45 : 20;
    h.setVersionMadeBy(static_cast<uint16_t>((h.versionMadeBy() & 0xFF00) | version));
    h.setVersionNeeded(static_cast<uint16_t>((h.versionNeeded() & 0xFF00) | version));
}

void ZipPkgEntry::endUpdate()
{
    fModified = false;
    // Headers made during the update become the current ones; an entry that got none keeps what it
    // had.
    if (fNewLocalHeader)
        fLocalHeader = std::move(fNewLocalHeader);
    if (fNewCentralHeader) {
        fCentralHeader = std::move(fNewCentralHeader);
        fNewCentralHeader.reset();
        fExpectedSize = fCentralHeader->fUncompressedSize;
        fExpectedCRC = fCentralHeader->crc();
    }
}

void ZipPkgEntry::cancelUpdate()
{
    // fCentralHeader, fLocalHeader and fModified are left alone, so the entry falls back to its
    // state in the current directory.
    fNewLocalHeader.reset();
    fNewCentralHeader.reset();
}

// ---------------------------------------------------------------------------
// ZipPkgFile

ZipPkgFile::MyTempFile::~MyTempFile()
{
    // Deleting the file can throw, and an exception must not leave a destructor.
    try {
        remove();
    } catch (...) {
    }
}

void ZipPkgFile::MyTempFile::create(HiddenState state)
{
    std::shared_ptr<IPkgFSFile> file = fFileSystem->createTempFile();
    try {
        fName = file->getName();
    } catch (...) {
        // Without a name the file could not be reopened or deleted later, so it is closed and the
        // members stay unset.
        file->close();
        throw;
    }
    fHandle = file;
    fState = state;
}

std::shared_ptr<IPkgFSFile> ZipPkgFile::MyTempFile::getTempFSFilePtr(bool force)
{
    // The handle may have been dropped to save open files while the name lives on; the file is
    // then opened again under that name.
    if (fName && !fHandle)
        fHandle = fFileSystem->reopenTempFileByName(fName, std::ios_base::in | std::ios_base::out);
    // A hidden copy is still being filled, so it is handed out just to a caller that forces it, as
    // createTempFile does.
    if (fState == kHidden && !force)
        return nullptr;
    return fHandle;
}

void ZipPkgFile::MyTempFile::remove()
{
    if (!fName)
        return;
    // The handle is closed before the file is deleted, and a failed close does not stop the
    // deletion. fName is cleared last, so after a failed deletion remove() can be tried again.
    if (fHandle) {
        std::shared_ptr<IPkgFSFile> handle = std::move(fHandle);
        fHandle.reset();
        try {
            handle->close();
        } catch (...) {
        }
    }
    fFileSystem->deleteTempFileByName(fName);
    fName.reset();
}

ZipPkgFile::ZipPkgFile(const std::shared_ptr<ZpCentralDirEntry>& header, ZipPackage* package)
    : ZipPkgEntry(header, package, kEntryFile), fTempFile(package)
{
}

ZipPkgFile::ZipPkgFile(const std::string& name, bool mustExist, ZipPackage* package)
    : ZipPkgEntry(name, mustExist, package, kEntryFile), fTempFile(package)
{
    // A trailing "/" marks a directory name, which must go to ZipPkgDirectory.
    if (name.empty() || name.back() == '/')
        ThrowPackageException(kErrBadArgument);
    if (fCentralHeader)
        fMethod = fCentralHeader->method() != 0 ? kMethodDeflated : kMethodStored;
    else
        fMethod = package->defaultMethod();
    if (fMethod == -1)
        fMethod = kMethodDeflated;
}

ZipPkgFile::~ZipPkgFile() = default;

SPRefType<IPkgFile> ZipPkgFile::toFile()
{
    // The reference gets a count of its own, given back by its deleter, so the file lives on while
    // a client holds it even if the package drops it from its table.
    addRef();
    return SPRefType<IPkgFile>(static_cast<IPkgFile*>(this), [](IPkgFile* f) { f->release(); });
}

SPRefType<IPkgDirectory> ZipPkgFile::toDirectory()
{
    ThrowPackageException(kErrUnsupportedOperation);
}

// Reading takes the stored record or the temporary copy. Writing goes straight to the output if an
// update is running and no other entry is writing there; otherwise it goes to a temporary file and
// the entry is noted for a later write. One stream cannot do both.
std::shared_ptr<IPkgStream> ZipPkgFile::open(openmode mode, bool raw)
{
    bool in = (mode & std::ios_base::in) != 0;
    bool out = (mode & std::ios_base::out) != 0;
    if (!in && !out)
        ThrowPackageException(kErrBadArgument);
    ZipPackage* package = zipPackage();
    if (in && !out) {
        // A package that was not opened for reading can still give back content that lies in a
        // temporary copy.
        if (!(package->openModeOfFile() & std::ios_base::in) && !fTempFile.exists())
            ThrowPackageException(kErrWriteOnly);
        if (!fCentralHeader && !fTempFile.exists())
            ThrowPackageException(kErrEntryNotFound);
        auto stream = std::make_shared<ZipPkgStream>(this, mode, raw);
        fOpenStreams.push_back(stream.get());
        return stream;
    }
    if (in && out)
        ThrowPackageException(kErrNotImplemented);

    // Opening a removed file for writing brings it back.
    fDeleted = false;
    std::shared_ptr<ZipPkgStream> stream;
    if (package->isUpdateInProgress() && !package->getDirectWriteEntry()) {
        package->removeModifiedEntry(this);
        // Entry data grows at the end of the output, so just one entry at a time can write there;
        // the slot is taken below and given back in streamClosed.
        createZipData(raw);
        stream = std::make_shared<ZipPkgStream>(this, mode, raw);
        package->setDirectWriteEntry(this);
        package->setDirectWriteHappened();
    } else {
        if (fModified)
            package->addModifiedEntry(this);
        else
            package->addNewEntry(this);
        // An existing copy is reused. It is cut to nothing first, or shorter new content would
        // keep the tail of the old.
        if (fTempFile.exists()) {
            std::shared_ptr<IPkgFSFile> handle = fTempFile.getTempFSFilePtr(true);
            handle->truncate(0);
            handle->seek(0, 0);
            fTempFile.setState(MyTempFile::kVisible);
        } else {
            fTempFile.create(MyTempFile::kVisible);
        }
        // The raw flag is dropped, because a temporary file holds plain content; the compression
        // comes when write() copies it into the package.
        stream = std::make_shared<ZipPkgStream>(this, mode, false);
    }
    fOpenedForWriting = true;
    if (fName == "mimetype")
        package->setMimetypeWritten();
    // The list holds plain pointers and owns nothing, so streamClosed must take a stream out
    // before it goes away.
    fOpenStreams.push_back(stream.get());
    return stream;
}

int64_t ZipPkgFile::getSize64()
{
    const auto& header = fNewCentralHeader ? fNewCentralHeader : fCentralHeader;
    // A size of 0 in the header is taken as not known yet, and the expected size answers instead.
    if (header && header->fUncompressedSize != 0)
        return header->fUncompressedSize;
    return fExpectedSize;
}

int64_t ZipPkgFile::getCompressedSize64()
{
    const auto& header = fNewCentralHeader ? fNewCentralHeader : fCentralHeader;
    return header ? header->fCompressedSize : 0;
}

uint32_t ZipPkgFile::getCRC32()
{
    const auto& header = fNewCentralHeader ? fNewCentralHeader : fCentralHeader;
    // As with the size, a CRC of 0 in the header falls back to the expected one.
    if (header && header->crc() != 0)
        return header->crc();
    return fExpectedCRC;
}

// Resolves a reference made from within this file. For a file "a/b.xml", "c.xml" gives "/a/c.xml",
// "../c.xml" gives "/c.xml" and "#x" gives "/a/b.xml#x".
std::string ZipPkgFile::resolvePath(const std::string& reference)
{
    BasePackageFactory* factory = ZipPackageFactory::getInstance();
    const char sep = factory->separator();
    size_t colon = reference.find(factory->colon());
    // A colon before the first separator ends a URI scheme, as in "urn:a", and such a reference is
    // returned as it is. In "a/b:c" the colon is part of a name.
    if (colon != std::string::npos) {
        size_t firstSep = reference.find(sep);
        if (firstSep == std::string::npos || firstSep > colon)
            return reference;
    }
    // Two leading separators start a host name in a URI, not a path inside the package.
    if (reference.size() >= 2 && reference[0] == sep && reference[1] == sep)
        return reference;
    if (!reference.empty() && reference[0] == sep)
        return factory->canonicalize(reference, true);
    std::string base(1, sep);
    if (!reference.empty() && reference[0] == factory->fragmentMarker()) {
        base += fName;
    } else {
        size_t last = fName.rfind(sep);
        if (last != std::string::npos)
            base += fName.substr(0, last + 1);
    }
    return factory->canonicalize(base + reference, true);
}

std::string ZipPkgFile::getProperty(UCFPropertyName name)
{
    // Relies on the order of the enumeration: names up to kZipPropTypeCreator are zip properties,
    // later ones are generic.
    if (name > kZipPropTypeCreator)
        return BasePkgFile::getProperty(name);
    return fPackage->getPropertyMgr()->getZipProperty(fName, name);
}

void ZipPkgFile::setProperty(UCFPropertyName name, const std::string& value)
{
    if (name > kZipPropTypeCreator) {
        BasePkgFile::setProperty(name, value);
        return;
    }
    // createZipData reads the stamp when writing is opened, so a change after that point would not
    // reach the headers of a direct write.
    if (fOpenedForWriting)
        ThrowPackageException(kErrUnsupportedOperation);
    fPackage->getPropertyMgr()->setZipProperty(fName, name, value, false);
}

// Tells whether the temporary copy has the same content as the stored record. Method and length
// are compared first, as they cost no reading; the CRC-32 of the copy decides last.
bool ZipPkgFile::rewritesStoredContent()
{
    if (!fCentralHeader || !fLocalHeader || !fTempFile.exists())
        return false;
    const CompressionMethod stored = fCentralHeader->method() != 0 ? kMethodDeflated : kMethodStored;
    // An empty file is always stored, whatever method it asks for.
    if (stored != fMethod && fCentralHeader->fUncompressedSize != 0)
        return false;
    std::shared_ptr<IPkgFSFile> copy = fTempFile.getTempFSFilePtr(true);
    if (!copy || !copy->isSeekable() || FileLength(*copy) != fCentralHeader->fUncompressedSize)
        return false;
    copy->seek(0, 0);
    uLong crc = crc32(0L, Z_NULL, 0);
    char buffer[16384];
    for (;;) {
        const int32_t got = copy->read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
    }
    // Leaves the copy at its start for the next reader.
    copy->seek(0, 0);
    return static_cast<uint32_t>(crc) == fCentralHeader->crc();
}

// Copies the entry from its temporary copy or its stored data to the output. It must run in an
// update with no direct writer, so that open() goes to the output; otherwise open() would empty
// the temporary copy that is to be read here.
void ZipPkgFile::write()
{
    // An entry that is neither modified nor pending is carried over with its stored bytes.
    bool raw = !fModified && !fPending;
    // Content written again as it is stored is copied as it lies, with its
    // record and stamp: saving an unchanged document gives the same bytes.
    if (!raw && rewritesStoredContent()) {
        raw = true;
        fExpectedSize = fCentralHeader->fUncompressedSize;
        fExpectedCRC = fCentralHeader->crc();
    }
    std::shared_ptr<IPkgStream> out = open(std::ios_base::out, raw);
    if (fCentralHeader || fTempFile.exists()) {
        std::shared_ptr<IPkgStream> in = open(std::ios_base::in, raw);
        char buffer[16384];
        for (;;) {
            in->read(buffer, sizeof buffer);
            // The count decides, not the stream state: the last read usually falls short and sets
            // the fail bit, yet still delivers bytes.
            std::streamsize got = in->gcount();
            if (got <= 0)
                break;
            out->write(buffer, got);
            if (!*out) {
                // A second failure while closing is swallowed, so that the caller learns of the
                // write error.
                try {
                    out->close();
                } catch (...) {
                }
                ThrowPackageException(kErrWritingFile);
            }
        }
        in->close();
    }
    // The temporary copy stays until the update ends: a cancelled update must
    // not lose content written before it.
    fWrittenFromTempCopy = fTempFile.exists();
    fPending = false;
    out->close();
}

void ZipPkgFile::endUpdate()
{
    ZipPkgEntry::endUpdate();
    // The flag tells a copy that this update has saved from one that it has not; just the former
    // can go.
    if (fWrittenFromTempCopy)
        fTempFile.remove();
    fWrittenFromTempCopy = false;
}

void ZipPkgFile::cancelUpdate()
{
    ZipPkgEntry::cancelUpdate();
    // The temporary copy stays, so the next update can write from it again.
    fWrittenFromTempCopy = false;
}

void ZipPkgFile::createTempFile()
{
    // Hidden while it fills, so that a reader asking without force is not handed the half-made
    // copy.
    fTempFile.create(MyTempFile::kHidden);
    std::shared_ptr<IPkgFSFile> copy = fTempFile.getTempFSFilePtr(true);
    std::shared_ptr<IPkgStream> in = open(std::ios_base::in, false);
    char buffer[4096];
    for (;;) {
        in->read(buffer, sizeof buffer);
        std::streamsize got = in->gcount();
        if (got <= 0)
            break;
        copy->write(buffer, static_cast<int32_t>(got));
    }
    // Flushed before the copy becomes visible, so that a reader finds all its bytes.
    copy->flush();
    fTempFile.setState(MyTempFile::kVisible);
    in->close();
}

void ZipPkgFile::streamClosed(ZipPkgStream* stream)
{
    // Takes the stream off the list on every way out, a throw from the file calls below included;
    // otherwise closeOpenStreams could later follow a dead pointer.
    struct Forget {
        std::list<ZipPkgStream*>& list;
        ZipPkgStream* stream;
        ~Forget() { list.remove(stream); }
    } forget{fOpenStreams, stream};

    ZipPackage* package = zipPackage();
    // Finishing work is due just for a stream that wrote straight to the output; the others merely
    // let go of the temporary file's handle.
    if (stream->isOutput() && stream->isDirect() && fNewCentralHeader && fNewLocalHeader) {
        package->setDirectWriteEntry(nullptr);
        IPkgFSFileCommon* out = package->getOutputFile();
        bool notSeekable = !out->isSeekable();
        bool rewrite = fNewLocalHeader->updateFromCDEntry(notSeekable, *fNewCentralHeader);
        // The descriptor belongs right behind the data, at the end of the output. The header is
        // rewritten after it, because that moves the position back to the start of the entry.
        if (fNewLocalHeader->hasDataDescriptorFlag()) {
            if (!notSeekable)
                out->seek(0, 2);
            fNewLocalHeader->writeDataDescriptor(*out);
        }
        if (rewrite && !notSeekable) {
            out->seek(fNewCentralHeader->fLocalHeaderOffset, 0);
            fNewLocalHeader->rewriteLFH(*out);
        }
    }
    fTempFile.closeHandle();
}

void ZipPkgFile::closeOpenStreams()
{
    // Every stream is closed; the first failure is reported afterwards.
    std::exception_ptr first;
    // Works on a copy, because streamClosed removes entries from fOpenStreams while the loop runs.
    std::list<ZipPkgStream*> streams = fOpenStreams;
    for (ZipPkgStream* stream : streams) {
        try {
            stream->close();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

// In a package open for reading and writing the record is dropped from the directory at once.
// Otherwise the package is marked as modified, and fDeleted keeps the entry out of the next write.
void ZipPkgEntry::markRemoved()
{
    ZipPackage* package = zipPackage();
    openmode mode = package->openModeOfFile();
    if ((mode & std::ios_base::in) && (mode & std::ios_base::out)) {
        package->deleteCDirEntry(fName);
        fModified = false;
    } else {
        package->setModified(true);
        fModified = true;
    }
    fDeleted = true;
}

void ZipPkgFile::remove()
{
    markRemoved();
    // With zeros in the headers and in the expected values, the size and CRC getters answer 0 for
    // a removed file. Either header may be null by now.
    for (const auto* header : {&fCentralHeader, &fNewCentralHeader}) {
        if (*header) {
            (*header)->setCrc(0);
            (*header)->fUncompressedSize = 0;
        }
    }
    fExpectedSize = 0;
    fExpectedCRC = 0;
}

// ---------------------------------------------------------------------------
// ZipPkgDirectory

ZipPkgDirectory::ZipPkgDirectory(const std::shared_ptr<ZpCentralDirEntry>& header, ZipPackage* package)
    : ZipPkgEntry(header, package, kEntryDirectory)
{
    fMethod = kMethodStored;
}

ZipPkgDirectory::ZipPkgDirectory(const std::string& name, bool mustExist, ZipPackage* package)
    : ZipPkgEntry(name, mustExist, package, kEntryDirectory)
{
    if (name.empty() || name.back() != '/')
        ThrowPackageException(kErrBadArgument);
    // No stored record means a new directory, which create() must still confirm.
    fNew = !fCentralHeader;
    fCreatePending = fNew;
    fMethod = kMethodStored;
}

SPRefType<IPkgFile> ZipPkgDirectory::toFile()
{
    ThrowPackageException(kErrUnsupportedOperation);
}

SPRefType<IPkgDirectory> ZipPkgDirectory::toDirectory()
{
    addRef();
    return SPRefType<IPkgDirectory>(static_cast<IPkgDirectory*>(this), [](IPkgDirectory* d) { d->release(); });
}

void ZipPkgDirectory::remove()
{
    markRemoved();
}

void ZipPkgDirectory::create()
{
    // Succeeds once for a new directory, and again after remove(); a directory that is there
    // already is an error.
    if (!((fNew && fCreatePending) || fDeleted))
        ThrowPackageException(kErrDirectoryExists);
    fCreatePending = false;
    fDeleted = false;
    ZipPackage* package = zipPackage();
    if (package->isUpdateInProgress() && !package->getDirectWriteEntry()) {
        package->removeModifiedEntry(this);
        write();
    } else if (fModified) {
        package->addModifiedEntry(this);
    } else {
        package->addNewEntry(this);
    }
}

void ZipPkgDirectory::write()
{
    ZipPackage* package = zipPackage();
    // A directory from the package copies its old record, and a new one gets a fresh record. The
    // sizes are settled before writeLFH, so that the header goes out in its final form.
    createZipData(!fNew);
    updateSizes(0, 0);
    fNewLocalHeader->writeLFH(*package->getOutputFile(), package);
    if (package->isUpdateInProgress())
        package->setDirectWriteHappened();
}

void ZipPkgDirectory::endUpdate()
{
    // A directory that create() has confirmed is no longer new once the update ends, so a later
    // write copies its record.
    fNew = fCreatePending;
    if (fNewCentralHeader) {
        fCentralHeader = std::move(fNewCentralHeader);
        fNewCentralHeader.reset();
    }
}

}  // namespace zip
}  // namespace pkg
