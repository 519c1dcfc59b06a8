/*
 * Reads and writes the header records of a ZIP archive: central headers, local headers, data
 * descriptors and the end-of-directory records with their Zip64 forms. Records are held as raw
 * little-endian byte arrays, with 64-bit sizes and offsets kept beside them for values that 32
 * bits can't hold. On reading, readECD must come first, then readZip64Data, then readCDEntries,
 * because each works from the counts and offsets left by the one before. Dates, times and
 * type/creator codes travel through the package's property manager as hex text, so a value stored
 * there replaces the header's own when the header is written.
 */
#include "XmlCodeView/UCFZipRecords.h"

#include "XmlCodeView/UCFPkgFileSystem.h"
#include "XmlCodeView/UCFPkgProperties.h"
#include "XmlCodeView/UCFZipPackage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pkg {

// ---------------------------------------------------------------------------
// Hexadecimal property text

BasePkgHexStrings* BasePkgHexStrings::fInstance = nullptr;

namespace {
PkgMutualExclusion gHexStringsMutex;

// Expects the upper-case digits that encodeHexString produces. For "4A", '4' is 0x34 and masks to
// 4, 'A' is 65 - 55 = 10, and the result is 4 * 16 + 10 = 74. Characters are not validated.
uint8_t DecodeHexPair(char h, char l)
{
    unsigned hc = static_cast<unsigned char>(h);
    unsigned lc = static_cast<unsigned char>(l);
    unsigned high = (hc > 0x40 ? hc + 9 : hc) & 0x0F;
    unsigned low = lc > 0x40 ? lc - 55 : lc - 48;
    return static_cast<uint8_t>(high * 16 + low);
}
}  // namespace

BasePkgHexStrings* BasePkgHexStrings::getInstance()
{
    if (fInstance)
        return fInstance;
    std::lock_guard<PkgMutualExclusion> guard(gHexStringsMutex);
    if (!fInstance) {
        static BasePkgHexStrings theHexStrings;
        fInstance = &theHexStrings;
    }
    return fInstance;
}

// Clears the shared pointer only when this object is the registered one, so destroying another
// instance leaves the shared one in place.
BasePkgHexStrings::~BasePkgHexStrings()
{
    if (fInstance == this)
        fInstance = nullptr;
}

std::string BasePkgHexStrings::encodeHexString(const void* bytes, size_t count) const
{
    static const char kDigits[] = "0123456789ABCDEF";
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // High nibble first, so the byte 0x4A becomes "4A", the order DecodeHexPair expects.
        text += kDigits[p[i] >> 4];
        text += kDigits[p[i] & 0x0F];
    }
    return text;
}

// Returns the number of whole digit pairs in the text, even when fewer fit the buffer. With a null
// buffer it just reports that number and leaves size alone, so a caller can size its buffer first.
// Otherwise size is the capacity on entry and the count of bytes written on return: 6 digits into
// a 2-byte buffer give size 2 and result 3. An odd last digit is ignored.
size_t BasePkgHexStrings::decodeHexString(const std::string& text, void* buffer, size_t& size) const
{
    size_t pairs = text.size() / 2;
    if (!buffer)
        return pairs;
    size_t n = std::min(pairs, size);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < n; ++i)
        out[i] = DecodeHexPair(text[2 * i], text[2 * i + 1]);
    size = n;
    return pairs;
}

// Fills a fixed-size value from hex text. Bytes the text does not reach keep their old content, so
// the caller must initialise the value beforehand.
void BasePkgHexStrings::decodeInto(const std::string& text, void* value, size_t size) const
{
    size_t n = std::min(text.size() / 2, size);
    uint8_t* out = static_cast<uint8_t*>(value);
    for (size_t i = 0; i < n; ++i) {
        char h = text[2 * i];
        char l = text[2 * i + 1];
        // A NUL inside the text ends the digits early, as it would in a C string.
        if (h == '\0' || l == '\0')
            break;
        out[i] = DecodeHexPair(h, l);
    }
}

namespace zip {

namespace {

constexpr uint16_t kExtraZip64 = 0x0001;
constexpr uint16_t kExtraTypeCreator = 0x2705;
// The array has five bytes with its terminator, but just the four letters belong in a block, hence
// the literal 4 in the copies and compares.
constexpr char kTypeCreatorTag[] = "ZPIT";

// Blocks are described by offset rather than by pointer, so a caller can apply them to its own
// string, including to patch it in place.
struct ExtraBlock {
    uint16_t id;
    size_t offset;  // of the block header inside the extra field
    // Counts the data alone; the whole block takes 4 bytes more for its id and length.
    size_t dataSize;
};

// The well-formed blocks of an extra field, in order; a block whose data would
// run past the field ends the walk.
std::vector<ExtraBlock> WalkExtraBlocks(const std::string& extra, size_t* endOfBlocks = nullptr)
{
    std::vector<ExtraBlock> blocks;
    size_t pos = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(extra.data());
    // Four bytes are the least a block can take, its id and length. A block with no data is valid
    // and moves the walk on by 4.
    while (pos + 4 <= extra.size()) {
        uint16_t id = GetLE16(p + pos);
        size_t dataSize = GetLE16(p + pos + 2);
        if (pos + 4 + dataSize > extra.size())
            break;
        blocks.push_back({id, pos, dataSize});
        pos += 4 + dataSize;
    }
    if (endOfBlocks)
        *endOfBlocks = pos;
    return blocks;
}

// Builds a 16-byte block: id and length (4), the tag (4) and 8 bytes decoded from the hex
// property. The length field says 12 because it leaves out the first 4 bytes.
std::string MakeTypeCreatorBlock(const std::string& property)
{
    uint8_t block[16] = {};
    PutLE16(block, kExtraTypeCreator);
    PutLE16(block + 2, 12);
    std::memcpy(block + 4, kTypeCreatorTag, 4);
    // Caps the decoding at the 8 bytes left in the block. A longer property is cut, and a shorter
    // one leaves zeros at the end because the block starts zeroed.
    size_t size = 8;
    BasePkgHexStrings::getInstance()->decodeHexString(property, block + 8, size);
    return std::string(reinterpret_cast<const char*>(block), sizeof block);
}

// Dereferences without a check, so the package must not be null and must have a property manager.
PkgPropertyMgr& PropertiesOf(BasePackage* package)
{
    return *package->getPropertyMgr();
}

// Repeats short reads until the whole length has arrived, and throws the caller's code on end of
// file or a read error. The position is then wherever the last successful read left it.
void ReadExactly(IPkgFSFileCommon& file, void* buffer, size_t length, int32_t code)
{
    size_t done = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (done < length) {
        // At most 1 MiB is asked for at a time, which keeps the count within the int32_t that read
        // takes.
        int32_t chunk = static_cast<int32_t>(std::min<size_t>(length - done, 1 << 20));
        int32_t got = file.read(out + done, chunk);
        if (got <= 0)
            ThrowPackageException(code);
        done += static_cast<size_t>(got);
    }
}

void ReadString(IPkgFSFileCommon& file, std::string& out, size_t length, int32_t code)
{
    out.assign(length, '\0');
    if (length)
        ReadExactly(file, out.data(), length, code);
}

void WriteBytes(IPkgFSFileCommon& file, const void* data, size_t length)
{
    // An empty name, extra field or comment causes no call to the file at all.
    if (length)
        file.write(data, static_cast<int32_t>(length));
}

}  // namespace

// Measures by seeking to the end, then restores the caller's position. The file must therefore be
// seekable.
int64_t FileLength(IPkgFSFileCommon& file)
{
    int64_t here = file.tell();
    file.seek(0, 2);
    int64_t length = file.tell();
    file.seek(here, 0);
    return length;
}

// Compares as C strings, so names count as equal when they match up to the first NUL, whatever
// follows it.
bool CompareEntryName(const ZpCentralDirEntry& header, const std::string& name)
{
    return std::strcmp(header.fName.c_str(), name.c_str()) == 0;
}

// ---------------------------------------------------------------------------
// Central headers

ZpCentralDirEntry::ZpCentralDirEntry() = default;

// The int carries no value; it selects this constructor, which starts a fresh header for writing.
// The default constructor is used for headers that readCDH is about to fill.
ZpCentralDirEntry::ZpCentralDirEntry(int)
{
    fHeader.fill(0);
    PutLE32(&fHeader[0], kSigCentralHeader);
    setVersionMadeBy(20);
    setVersionNeeded(20);
}

void ZpCentralDirEntry::setFilename(const std::string& name)
{
    // The header stores the name length in 16 bits, so 65535 bytes is the longest name accepted.
    // The check comes before either the name or its length changes.
    if (name.size() >= 65536)
        ThrowPackageException(kErrBadArgument);
    fName = name;
    PutLE16(&fHeader[28], static_cast<uint16_t>(name.size()));
}

// Reads one record from the current position and leaves the file at the next one, which is what
// lets readCDEntries call it in a loop. The variable parts follow the fixed 46 bytes in the order
// name, extra field, comment, with their lengths taken from the fixed part.
void ZpCentralDirEntry::readCDH(IPkgFSFileCommon& file, BasePackage* package)
{
    ReadExactly(file, fHeader.data(), kFixedSize, kErrReadCDH);
    if (GetLE32(&fHeader[0]) != kSigCentralHeader)
        ThrowPackageException(kErrBadCDHSignature);
    ReadString(file, fName, nameLength(), kErrReadFileName);
    ReadString(file, fExtra, extraLength(), kErrReadExtraField);
    ReadString(file, fComment, commentLength(), kErrReadFileComment);

    // The 32-bit values are the starting point; a Zip64 block below replaces those that are
    // saturated.
    fUncompressedSize = uncompressedSize32();
    fCompressedSize = compressedSize32();
    fLocalHeaderOffset = localOffset32();

    const uint8_t* extra = reinterpret_cast<const uint8_t*>(fExtra.data());
    for (const ExtraBlock& block : WalkExtraBlocks(fExtra)) {
        const uint8_t* data = extra + block.offset + 4;
        if (block.id == kExtraTypeCreator && block.dataSize >= 12 && std::memcmp(data, kTypeCreatorTag, 4) == 0) {
            // The name has been read by now, which matters because it is the key under which the
            // property is stored.
            if (package)
                PropertiesOf(package).setZipProperty(getName(), kZipPropTypeCreator,
                                                     BasePkgHexStrings::getInstance()->encodeHexString(data + 4, 8),
                                                     true);
        } else if (block.id == kExtraZip64) {
            // Zip64 values come in a fixed order, but a value is present just for each saturated
            // field. If only the local offset is 0xFFFFFFFF, its value sits at byte 0 of the data,
            // not at byte 16, so used advances only when a value is taken.
            size_t used = 0;
            int64_t* targets[3] = {&fUncompressedSize, &fCompressedSize, &fLocalHeaderOffset};
            uint32_t fields[3] = {uncompressedSize32(), compressedSize32(), localOffset32()};
            for (int i = 0; i < 3; ++i) {
                if (fields[i] != kZip32Max)
                    continue;
                // A block too short for the next value leaves that field and the later ones at
                // their 32-bit values.
                if (used + 8 > block.dataSize)
                    break;
                *targets[i] = static_cast<int64_t>(GetLE64(data + used));
                used += 8;
            }
        }
    }
}

// Writes the record at the current position after merging in the stored properties and rebuilding
// the extra field. Both fHeader and fExtra change, so the object matches the bytes written. The
// package may be null only when the entry has no name.
void ZpCentralDirEntry::writeCDH(IPkgFSFileCommon& file, BasePackage* package)
{
    std::string typeCreator;
    if (!fName.empty()) {
        PkgPropertyMgr& props = PropertiesOf(package);
        std::string name = getName();
        std::string date = props.getZipProperty(name, kZipPropDate);
        std::string time = props.getZipProperty(name, kZipPropTime);
        typeCreator = props.getZipProperty(name, kZipPropTypeCreator);
        uint16_t v = 0;
        if (!date.empty())
            setDosDate(BasePkgHexStrings::getInstance()->hexStringToI(date, v));
        if (!time.empty())
            setDosTime(BasePkgHexStrings::getInstance()->hexStringToI(time, v));
    }

    // A Zip64 block holds the 64-bit value of each 32-bit field that is saturated.
    std::string zip64;
    {
        // Room for all three 64-bit values; used ends as 0, 8, 16 or 24.
        uint8_t values[24];
        size_t used = 0;
        uint32_t fields[3] = {uncompressedSize32(), compressedSize32(), localOffset32()};
        int64_t wide[3] = {fUncompressedSize, fCompressedSize, fLocalHeaderOffset};
        for (int i = 0; i < 3; ++i) {
            if (fields[i] == kZip32Max) {
                PutLE64(values + used, static_cast<uint64_t>(wide[i]));
                used += 8;
            }
        }
        if (used) {
            uint8_t head[4];
            PutLE16(head, kExtraZip64);
            PutLE16(head + 2, static_cast<uint16_t>(used));
            zip64.assign(reinterpret_cast<const char*>(head), 4);
            zip64.append(reinterpret_cast<const char*>(values), used);
        }
    }

    // Rebuilds the extra field block by block. The new Zip64 and type/creator blocks take the
    // place of the first old one of their kind and further duplicates are dropped, while unrelated
    // blocks are copied unchanged.
    std::string blocks;
    bool zip64Placed = false;
    bool typeCreatorPlaced = false;
    size_t endOfBlocks = 0;
    for (const ExtraBlock& block : WalkExtraBlocks(fExtra, &endOfBlocks)) {
        if (block.id == kExtraZip64) {
            // When no field is saturated, zip64 is empty and the old block simply disappears.
            if (!zip64Placed)
                blocks += zip64;
            zip64Placed = true;
        } else if (block.id == kExtraTypeCreator) {
            if (!typeCreator.empty() && !typeCreatorPlaced)
                blocks += MakeTypeCreatorBlock(typeCreator);
            // Set even when the property is empty, in which case the old type/creator block is
            // left out.
            typeCreatorPlaced = true;
        } else {
            blocks.append(fExtra, block.offset, 4 + block.dataSize);
        }
    }
    if (!zip64Placed)
        blocks.insert(0, zip64);
    if (!typeCreatorPlaced && !typeCreator.empty())
        blocks += MakeTypeCreatorBlock(typeCreator);
    // Checked before the first write, so an oversized extra field leaves no partial record in the
    // file.
    if (blocks.size() > 0xFFFF)
        ThrowPackageException(kErrBadArgument);
    fExtra = blocks;
    setExtraLength(static_cast<uint16_t>(blocks.size()));
    PutLE16(&fHeader[28], static_cast<uint16_t>(fName.size()));
    // The stored length is capped at 65535 and the comment is then cut to match, so that the
    // length field and the bytes written agree.
    PutLE16(&fHeader[32], static_cast<uint16_t>(std::min<size_t>(fComment.size(), 0xFFFF)));
    if (fComment.size() > 0xFFFF)
        fComment.resize(0xFFFF);

    WriteBytes(file, fHeader.data(), kFixedSize);
    WriteBytes(file, fName.data(), fName.size());
    WriteBytes(file, fExtra.data(), fExtra.size());
    WriteBytes(file, fComment.data(), fComment.size());
}

// The caller owns the returned object. The same flags are added to both headers so that they
// agree, and output that can't seek gets the data descriptor flag, since sizes and checksum can't
// be patched into the local header later.
ZpLocalFileEntry* ZpCentralDirEntry::createLocalEntry(bool notSeekable, BasePackage* package)
{
    auto local = std::make_unique<ZpLocalFileEntry>(*this, package);
    uint16_t add = kFlagUtf8Name | (notSeekable ? kFlagDataDescriptor : 0);
    setFlags(flags() | add);
    local->setFlags(local->flags() | add);
    return local.release();
}

// The caller owns the returned object. On a seekable file it jumps to the entry's offset;
// otherwise the stream must already stand at the local header.
ZpLocalFileEntry* ZpCentralDirEntry::fetchLocalEntry(IPkgFSFileCommon& file)
{
    if (file.isSeekable()) {
        // A 64-bit offset from a Zip64 block with its top bit set becomes negative here and can't
        // be a file position.
        if (fLocalHeaderOffset < 0)
            ThrowPackageException(kErrReadCDH);
        file.seek(fLocalHeaderOffset, 0);
    }
    auto local = std::make_unique<ZpLocalFileEntry>();
    local->readLFH(file);
    return local.release();
}

// ---------------------------------------------------------------------------
// Local headers

ZpLocalFileEntry::ZpLocalFileEntry(const ZpCentralDirEntry& header, BasePackage* package)
{
    fHeader.fill(0);
    PutLE32(&fHeader[0], kSigLocalHeader);
    PutLE16(&fHeader[4], header.versionNeeded());
    PutLE16(&fHeader[6], header.flags());
    PutLE16(&fHeader[8], header.method());
    PutLE16(&fHeader[10], header.dosTime());
    PutLE16(&fHeader[12], header.dosDate());
    PutLE32(&fHeader[14], header.crc());
    PutLE32(&fHeader[18], header.compressedSize32());
    PutLE32(&fHeader[22], header.uncompressedSize32());
    PutLE16(&fHeader[26], header.nameLength());
    fName = header.fName;

    // Decided here, since the extra field needs its room before the header is written:
    // updateFromCDEntry can change the values later but doesn't add a block.
    fZip64 = header.fUncompressedSize >= static_cast<int64_t>(kZip32Max) ||
             header.fCompressedSize >= static_cast<int64_t>(kZip32Max);
    if (fZip64) {
        uint8_t block[20];
        PutLE16(block, kExtraZip64);
        // Both sizes are stored, uncompressed first, making 16 bytes of data and 20 with the block
        // header. updateFromCDEntry relies on this layout.
        PutLE16(block + 2, 16);
        PutLE64(block + 4, static_cast<uint64_t>(header.fUncompressedSize));
        PutLE64(block + 12, static_cast<uint64_t>(header.fCompressedSize));
        fExtra.append(reinterpret_cast<const char*>(block), sizeof block);
    }
    if (package && !header.fName.empty()) {
        std::string typeCreator = package->getPropertyMgr()->getZipProperty(header.getName(), kZipPropTypeCreator);
        if (!typeCreator.empty())
            fExtra += MakeTypeCreatorBlock(typeCreator);
    }
    PutLE16(&fHeader[28], static_cast<uint16_t>(fExtra.size()));
}

// Leaves the file just past the extra field, where the entry's data begins.
void ZpLocalFileEntry::readLFH(IPkgFSFileCommon& file)
{
    ReadExactly(file, fHeader.data(), kFixedSize, kErrReadCDH);
    if (GetLE32(&fHeader[0]) != kSigLocalHeader)
        ThrowPackageException(kErrBadLFHSignature);
    ReadString(file, fName, nameLength(), kErrReadFileName);
    // Cuts the name at its first NUL. The length field in fHeader keeps the value from the file
    // until writeLFH stores a new one.
    fName = std::string(fName.c_str());
    try {
        ReadString(file, fExtra, extraLength(), kErrReadExtraField);
    } catch (const std::bad_alloc&) {
        ThrowPackageException(kErrOutOfMemory);
    }
}

// Like writeCDH, takes date, time and type/creator from the properties and needs a package when
// the entry has a name. Existing Zip64 blocks are kept as they are rather than recomputed.
void ZpLocalFileEntry::writeLFH(IPkgFSFileCommon& file, BasePackage* package)
{
    std::string typeCreator;
    if (!fName.empty()) {
        PkgPropertyMgr& props = PropertiesOf(package);
        std::string date = props.getZipProperty(fName, kZipPropDate);
        std::string time = props.getZipProperty(fName, kZipPropTime);
        typeCreator = props.getZipProperty(fName, kZipPropTypeCreator);
        uint16_t v = 0;
        if (!date.empty())
            setDosDate(BasePkgHexStrings::getInstance()->hexStringToI(date, v));
        if (!time.empty())
            setDosTime(BasePkgHexStrings::getInstance()->hexStringToI(time, v));
    }
    std::string blocks;
    for (const ExtraBlock& block : WalkExtraBlocks(fExtra)) {
        if (block.id == kExtraZip64) {
            // Remembers where the block lands in the rebuilt extra field, because rewriteLFH later
            // seeks to it.
            fZip64BlockOffset = static_cast<int32_t>(blocks.size());
            blocks.append(fExtra, block.offset, 4 + block.dataSize);
        } else if (block.id == kExtraTypeCreator) {
            if (!typeCreator.empty())
                blocks += MakeTypeCreatorBlock(typeCreator);
            // Clearing the text drops later duplicates and also keeps the step after the loop from
            // adding a second block.
            typeCreator.clear();
        } else {
            blocks.append(fExtra, block.offset, 4 + block.dataSize);
        }
    }
    if (!typeCreator.empty())
        blocks += MakeTypeCreatorBlock(typeCreator);
    fExtra = blocks;
    PutLE16(&fHeader[28], static_cast<uint16_t>(fExtra.size()));
    PutLE16(&fHeader[26], static_cast<uint16_t>(fName.size()));
    WriteBytes(file, fHeader.data(), kFixedSize);
    WriteBytes(file, fName.data(), fName.size());
    WriteBytes(file, fExtra.data(), fExtra.size());
}

// Brings the local entry up to date once the final checksum and sizes are known. True means that
// something must still reach the file, either the data descriptor or a rewritten header; false
// means that the local header already matches.
bool ZpLocalFileEntry::updateFromCDEntry(bool notSeekable, const ZpCentralDirEntry& header)
{
    // Without a Zip64 block there is no place for a larger size, and adding one now would shift
    // data that follows the header.
    if (!fZip64 && (header.fUncompressedSize > static_cast<int64_t>(kZip32Max) ||
                    header.fCompressedSize > static_cast<int64_t>(kZip32Max)))
        ThrowPackageException(kErrFileSizeTooBig);

    // With a descriptor, the final values go there and the header's own fields stay as they are.
    if (hasDataDescriptorFlag()) {
        if (!fDataDescriptor)
            fDataDescriptor = std::make_unique<std::array<uint8_t, 24>>();
        uint8_t* d = fDataDescriptor->data();
        fDataDescriptor->fill(0);
        PutLE32(d, kSigDataDescriptor);
        PutLE32(d + 4, header.crc());
        if (fZip64) {
            // The descriptor puts the compressed size first, the reverse of the Zip64 extra block.
            // The layout is signature 4, checksum 4, then two sizes of 8 bytes each (24 in all) or
            // of 4 bytes each (16).
            PutLE64(d + 8, static_cast<uint64_t>(header.fCompressedSize));
            PutLE64(d + 16, static_cast<uint64_t>(header.fUncompressedSize));
        } else {
            PutLE32(d + 8, header.compressedSize32());
            PutLE32(d + 12, header.uncompressedSize32());
        }
        return true;
    }

    bool sizesDiffer =
        compressedSize32() != header.compressedSize32() || uncompressedSize32() != header.uncompressedSize32();
    bool differ = sizesDiffer || crc() != header.crc();
    PutLE32(&fHeader[14], header.crc());
    // Output that can't seek offers no way back to correct sizes already written in the header.
    if (notSeekable && sizesDiffer)
        ThrowPackageException(kErrBadLFHSize);
    PutLE32(&fHeader[18], header.compressedSize32());
    PutLE32(&fHeader[22], header.uncompressedSize32());
    if (fZip64) {
        for (const ExtraBlock& block : WalkExtraBlocks(fExtra)) {
            if (block.id != kExtraZip64)
                continue;
            // Patching needs exactly two 8-byte values; with a block of another size the answer
            // rests on the 32-bit fields and the checksum.
            if (block.dataSize != 16)
                return differ;
            // Overwrites the block in place, so the length of fExtra and the offset saved by
            // writeLFH remain valid.
            uint8_t* data = reinterpret_cast<uint8_t*>(fExtra.data()) + block.offset + 4;
            if (GetLE64(data) != static_cast<uint64_t>(header.fUncompressedSize) ||
                GetLE64(data + 8) != static_cast<uint64_t>(header.fCompressedSize)) {
                PutLE64(data, static_cast<uint64_t>(header.fUncompressedSize));
                PutLE64(data + 8, static_cast<uint64_t>(header.fCompressedSize));
                return true;
            }
            break;
        }
    }
    return differ;
}

// The file must stand at the start of this local header, as both seeks are relative to the current
// position. writeLFH must have run before for fZip64BlockOffset to be right. The position is not
// restored afterwards.
void ZpLocalFileEntry::rewriteLFH(IPkgFSFileCommon& file)
{
    file.seek(14, 1);
    // Covers bytes 14 to 25: checksum, compressed size and uncompressed size. The position is then
    // 26.
    WriteBytes(file, &fHeader[14], 12);
    if (!fZip64)
        return;
    for (const ExtraBlock& block : WalkExtraBlocks(fExtra)) {
        if (block.id != kExtraZip64)
            continue;
        // From byte 26, 4 bytes remain of the fixed header and 4 more are the block's id and
        // length, hence the 8. With a 5-byte name and the block at offset 0, the seek is 13 and
        // lands on 39, which is 30 + 5 + 4.
        file.seek(static_cast<int64_t>(nameLength()) + fZip64BlockOffset + 8, 1);
        WriteBytes(file, fExtra.data() + block.offset + 4, std::min<size_t>(block.dataSize, 16));
        break;
    }
}

// Writes nothing unless updateFromCDEntry has prepared a descriptor, so it must run after that
// call and directly after the entry's data.
void ZpLocalFileEntry::writeDataDescriptor(IPkgFSFileCommon& file)
{
    if (!fDataDescriptor)
        return;
    WriteBytes(file, fDataDescriptor->data(), fZip64 ? 24 : 16);
}

// ---------------------------------------------------------------------------
// The central directory

ZpCentralDir::ZpCentralDir(bool reserve)
{
    PutLE32(fEndRecord.data(), kSigEndRecord);
    PutLE32(fZip64EndRecord.data(), kSigZip64EndRecord);
    PutLE32(fZip64Locator.data(), kSigZip64Locator);
    if (reserve)
        fEntries.reserve(10);
}

// Finds the end record and takes the entry count, directory size and offset from it. These may
// still be saturated markers, which readZip64Data resolves.
void ZpCentralDir::readECD(IPkgFSFileCommon& file, BasePackage* package)
{
    if (!file.isSeekable())
        ThrowPackageException(kErrReadECD);
    fFileLength = FileLength(file);
    if (fFileLength < 22)
        ThrowPackageException(kErrReadECD);
    // Tries the position of a record without a comment first, since that needs no search.
    int64_t p = fFileLength - 22;
    file.seek(p, 0);
    ReadExactly(file, fEndRecord.data(), 22, kErrReadECD);

    if (GetLE32(fEndRecord.data()) != kSigEndRecord) {
        // Search backwards in chunks that overlap by 3 bytes, so that a
        // signature across a chunk border is still found.
        std::vector<uint8_t> chunk(4096);
        int64_t found = -1;
        while (found < 0) {
            int64_t n = std::min<int64_t>(p, 4096);
            if (n <= 3)
                ThrowPackageException(kErrFindECD);
            // With p = 10000, n is 4096 and s is 5907, so bytes 5907 to 10002 are read and starts
            // from 9999 down to 5907 are tested. The next round goes on from p = 5907.
            int64_t s = p - n + 3;
            file.seek(s, 0);
            ReadExactly(file, chunk.data(), static_cast<size_t>(n), kErrReadECD);
            for (int64_t f = p - 1; f >= s; --f) {
                if (GetLE32(&chunk[static_cast<size_t>(f - s)]) == kSigEndRecord) {
                    found = f;
                    break;
                }
            }
            p = s;
        }
        // The record must lie wholly inside the file.
        if (found + 22 > fFileLength)
            ThrowPackageException(kErrReadECD);
        file.seek(found, 0);
        ReadExactly(file, fEndRecord.data(), 22, kErrReadECD);
        uint16_t commentLength = GetLE16(&fEndRecord[20]);
        if (commentLength) {
            std::string comment;
            ReadString(file, comment, commentLength, kErrReadFileComment);
            fComment = std::string(comment.c_str());
            if (package)
                package->getPropertyMgr()->setZipProperty(PkgPropertyMgr::fPkgPath, kZipPropComment, fComment, true);
        }
    }
    fEntryCount = GetLE16(&fEndRecord[10]);
    fDirectorySize = GetLE32(&fEndRecord[12]);
    fDirectoryOffset = GetLE32(&fEndRecord[16]);
}

void ZpCentralDir::readZip64Data(IPkgFSFileCommon& file)
{
    // A single saturated field is enough to need the Zip64 record. Otherwise the values from
    // readECD stand.
    if (fEntryCount != 0xFFFF && fDirectorySize != kZip32Max && fDirectoryOffset != kZip32Max)
        return;
    if (!file.isSeekable())
        ThrowPackageException(kErrReadZip64ECDL);
    int64_t length = FileLength(file);
    // The locator (20 bytes) lies directly before the end record (22 bytes), which is followed by
    // the comment. In a 1000-byte file with an 8-byte comment, back is 50 and the locator starts
    // at 950.
    int64_t back = 42 + GetLE16(&fEndRecord[20]);
    if (length < back)
        ThrowPackageException(kErrReadZip64ECDL);
    file.seek(length - back, 0);
    ReadExactly(file, fZip64Locator.data(), 20, kErrReadZip64ECDL);
    if (GetLE32(fZip64Locator.data()) != kSigZip64Locator)
        ThrowPackageException(kErrBadZip64ECDLSignature);
    uint64_t recordOffset = GetLE64(&fZip64Locator[8]);
    // The unsigned comparison comes first, so a huge offset is refused before the cast could turn
    // it negative.
    if (recordOffset > static_cast<uint64_t>(length) || length - static_cast<int64_t>(recordOffset) < 56)
        ThrowPackageException(kErrReadZip64ECD);
    file.seek(static_cast<int64_t>(recordOffset), 0);
    ReadExactly(file, fZip64EndRecord.data(), 56, kErrReadZip64ECD);
    if (GetLE32(fZip64EndRecord.data()) != kSigZip64EndRecord)
        ThrowPackageException(kErrBadZip64ECDSignature);
    // All three values are replaced, not just the saturated ones. A count or offset too large for
    // int64_t turns negative here, and readCDEntries refuses it.
    fEntryCount = static_cast<int64_t>(GetLE64(&fZip64EndRecord[32]));
    fDirectorySize = static_cast<int64_t>(GetLE64(&fZip64EndRecord[40]));
    fDirectoryOffset = static_cast<int64_t>(GetLE64(&fZip64EndRecord[48]));
}

void ZpCentralDir::readCDEntries(IPkgFSFileCommon& file, BasePackage* package)
{
    // Every central header takes at least 46 bytes of the file: a count that
    // cannot fit is refused before anything is reserved for it.
    if (fFileLength == 0 && file.isSeekable())
        fFileLength = FileLength(file);
    // For example, a 460-byte file can hold at most 10 headers of 46 bytes, so a claimed count of
    // 11 is refused.
    if (fEntryCount < 0 || fEntryCount > (int64_t(1) << 60) - 1 ||
        (file.isSeekable() && fEntryCount > fFileLength / static_cast<int64_t>(ZpCentralDirEntry::kFixedSize)))
        ThrowPackageException(kErrTooManyCDEntries);
    fEntries.reserve(static_cast<size_t>(fEntryCount) + 10);
    if (file.isSeekable()) {
        if (fDirectoryOffset < 0 || fDirectoryOffset > fFileLength)
            ThrowPackageException(kErrReadCDH);
        // A file that can't seek must already stand at the first central header.
        file.seek(fDirectoryOffset, 0);
    }
    BasePkgHexStrings* hex = BasePkgHexStrings::getInstance();
    for (int64_t i = 0; i < fEntryCount; ++i) {
        auto header = std::make_shared<ZpCentralDirEntry>();
        header->readCDH(file, package);
        // Added directly rather than through addCDirEntry, because fEntryCount and fDirectorySize
        // already include these entries.
        fEntries.push_back(header);
        if (package) {
            // Storing date and time as properties is what lets writeCDH and writeLFH pick them up
            // again by name.
            std::string name = header->getName();
            package->getPropertyMgr()->setZipProperty(name, kZipPropDate, hex->iToHexString(header->dosDate()), true);
            package->getPropertyMgr()->setZipProperty(name, kZipPropTime, hex->iToHexString(header->dosTime()), true);
        }
    }
}

// Must run after the directory has been written and with fDirectoryOffset set, as the totals are
// taken as they stand. The comment comes from the package property, is empty without a package,
// and is cut at its first NUL.
void ZpCentralDir::writeECD(IPkgFSFileCommon& file, BasePackage* package)
{
    std::string comment;
    if (package)
        comment = package->getPropertyMgr()->getZipProperty(PkgPropertyMgr::fPkgPath, kZipPropComment);
    comment = std::string(comment.c_str());
    if (comment.size() > 0xFFFF)
        ThrowPackageException(kErrBadArgument);

    // The saturated values serve as markers, so they can't be stored as plain numbers: 65534
    // entries still fit the classic record, while 65535 already need Zip64.
    bool needZip64 = fEntryCount > 0xFFFE || fDirectorySize > 0xFFFFFFFE ||
                     fDirectoryOffset >= static_cast<int64_t>(kZip32Max);
    if (needZip64) {
        // Taken before the record is written, because the locator must point at its first byte.
        int64_t recordOffset = file.tell();
        fZip64EndRecord.fill(0);
        uint8_t* z = fZip64EndRecord.data();
        PutLE32(z, kSigZip64EndRecord);
        // The record's size field leaves out the signature and itself: 56 - 12 = 44.
        PutLE64(z + 4, 44);
        PutLE16(z + 12, 45);
        PutLE16(z + 14, 45);
        PutLE64(z + 24, static_cast<uint64_t>(fEntryCount));
        PutLE64(z + 32, static_cast<uint64_t>(fEntryCount));
        PutLE64(z + 40, static_cast<uint64_t>(fDirectorySize));
        PutLE64(z + 48, static_cast<uint64_t>(fDirectoryOffset));
        WriteBytes(file, z, 56);
        fZip64Locator.fill(0);
        uint8_t* l = fZip64Locator.data();
        PutLE32(l, kSigZip64Locator);
        PutLE64(l + 8, static_cast<uint64_t>(recordOffset));
        PutLE32(l + 16, 1);
        WriteBytes(file, l, 20);
    }
    fEndRecord.fill(0);
    uint8_t* e = fEndRecord.data();
    PutLE32(e, kSigEndRecord);
    // Fields that fit keep their true value even when another one forces the Zip64 record; the
    // others get the marker that sends a reader there.
    uint16_t count = fEntryCount > 0xFFFE ? 0xFFFF : static_cast<uint16_t>(fEntryCount);
    PutLE16(e + 8, count);
    PutLE16(e + 10, count);
    PutLE32(e + 12, fDirectorySize > 0xFFFFFFFE ? kZip32Max : static_cast<uint32_t>(fDirectorySize));
    PutLE32(e + 16, fDirectoryOffset >= static_cast<int64_t>(kZip32Max) ? kZip32Max
                                                                        : static_cast<uint32_t>(fDirectoryOffset));
    PutLE16(e + 20, static_cast<uint16_t>(comment.size()));
    WriteBytes(file, e, 22);
    WriteBytes(file, comment.data(), comment.size());
    fComment = comment;
}

// Shares ownership of the header and returns its length. Duplicate names are not checked.
int64_t ZpCentralDir::addCDirEntry(const std::shared_ptr<ZpCentralDirEntry>& header)
{
    fEntries.push_back(header);
    int64_t length = header->recordLength();
    ++fEntryCount;
    fDirectorySize += length;
    return length;
}

// Removes the first entry with that name; an unknown name changes nothing.
void ZpCentralDir::deleteCDirEntry(const std::string& name)
{
    auto it = std::find_if(fEntries.begin(), fEntries.end(),
                           [&](const std::shared_ptr<ZpCentralDirEntry>& h) { return CompareEntryName(*h, name); });
    if (it == fEntries.end())
        return;
    --fEntryCount;
    // Must run before the erase, which invalidates the iterator. The length has to equal the one
    // counted in when the entry was added, or fDirectorySize drifts from the real total.
    fDirectorySize -= (*it)->recordLength();
    fEntries.erase(it);
}

// Searches in directory order, so the first of several equal names wins; the result is null when
// none matches.
std::shared_ptr<ZpCentralDirEntry> ZpCentralDir::findEntry(const std::string& name) const
{
    for (const auto& header : fEntries) {
        if (CompareEntryName(*header, name))
            return header;
    }
    return nullptr;
}

}  // namespace zip
}  // namespace pkg
