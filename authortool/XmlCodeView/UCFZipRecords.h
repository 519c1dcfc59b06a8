// Zip records as the package library reads and writes them: the end of central
// directory record, the Zip64 end record and locator, central and local file
// headers, data descriptors, the Zip64 (0x0001) and type-and-creator (0x2705)
// extra blocks; and the hexadecimal text in which entry properties travel.
//
// Fixed record parts are kept as exact little-endian byte images (22, 56, 20,
// 46 and 30 bytes) and moved with one read or write call each. All values read
// from a file are checked against the file before they size anything.
#pragma once

#include "XmlCodeView/UCFPkgBase.h"

#include <array>
#include <vector>

namespace pkg {

class BasePackage;

// Hexadecimal text of values in memory order (little-endian), upper case.
class IPkgHexStrings {
public:
    virtual std::string encodeHexString(const void* bytes, size_t count) const = 0;
    virtual size_t decodeHexString(const std::string& text, void* buffer, size_t& size) const = 0;
    virtual ~IPkgHexStrings() = default;
};

class BasePkgHexStrings : public IPkgHexStrings {
public:
    static BasePkgHexStrings* getInstance();

    std::string encodeHexString(const void* bytes, size_t count) const override;
    size_t decodeHexString(const std::string& text, void* buffer, size_t& size) const override;

    template <typename T>
    std::string iToHexString(T value) const
    {
        return encodeHexString(&value, sizeof value);
    }
    template <typename T>
    T hexStringToI(const std::string& text, T& value) const
    {
        value = 0;
        decodeInto(text, &value, sizeof value);
        return value;
    }
    ~BasePkgHexStrings() override;

private:
    BasePkgHexStrings() = default;
    void decodeInto(const std::string& text, void* value, size_t size) const;
    static BasePkgHexStrings* fInstance;
};

namespace zip {

constexpr uint32_t kSigLocalHeader = 0x04034b50;
constexpr uint32_t kSigCentralHeader = 0x02014b50;
constexpr uint32_t kSigEndRecord = 0x06054b50;
constexpr uint32_t kSigZip64EndRecord = 0x06064b50;
constexpr uint32_t kSigZip64Locator = 0x07064b50;
constexpr uint32_t kSigDataDescriptor = 0x08074b50;
constexpr uint32_t kZip32Max = 0xFFFFFFFFu;

constexpr uint16_t kFlagDeflateMax = 0x0002;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagUtf8Name = 0x0800;

// Little-endian field access in byte images.
inline uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t GetLE64(const uint8_t* p) { return GetLE32(p) | (static_cast<uint64_t>(GetLE32(p + 4)) << 32); }
inline void PutLE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutLE64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

class ZpLocalFileEntry;

// One central directory file header.
class ZpCentralDirEntry {
public:
    static constexpr size_t kFixedSize = 46;

    ZpCentralDirEntry();                    // for reading
    explicit ZpCentralDirEntry(int unused); // a fresh header for writing
    ZpCentralDirEntry(const ZpCentralDirEntry& other) = default;
    virtual ~ZpCentralDirEntry() = default;

    void readCDH(IPkgFSFileCommon& file, BasePackage* package);
    void writeCDH(IPkgFSFileCommon& file, BasePackage* package);
    void setFilename(const std::string& name);
    ZpLocalFileEntry* createLocalEntry(bool notSeekable, BasePackage* package);
    ZpLocalFileEntry* fetchLocalEntry(IPkgFSFileCommon& file);

    // The name up to its first NUL byte.
    std::string getName() const { return std::string(fName.c_str()); }
    // Bytes this header takes in the directory: fixed part, name, extra, comment.
    int64_t recordLength() const { return static_cast<int64_t>(kFixedSize + fName.size() + fExtra.size() + fComment.size()); }

    uint16_t versionMadeBy() const { return GetLE16(&fHeader[4]); }
    void setVersionMadeBy(uint16_t v) { PutLE16(&fHeader[4], v); }
    uint16_t versionNeeded() const { return GetLE16(&fHeader[6]); }
    void setVersionNeeded(uint16_t v) { PutLE16(&fHeader[6], v); }
    uint16_t flags() const { return GetLE16(&fHeader[8]); }
    void setFlags(uint16_t v) { PutLE16(&fHeader[8], v); }
    uint16_t method() const { return GetLE16(&fHeader[10]); }
    void setMethod(uint16_t v) { PutLE16(&fHeader[10], v); }
    uint16_t dosTime() const { return GetLE16(&fHeader[12]); }
    void setDosTime(uint16_t v) { PutLE16(&fHeader[12], v); }
    uint16_t dosDate() const { return GetLE16(&fHeader[14]); }
    void setDosDate(uint16_t v) { PutLE16(&fHeader[14], v); }
    uint32_t crc() const { return GetLE32(&fHeader[16]); }
    void setCrc(uint32_t v) { PutLE32(&fHeader[16], v); }
    uint32_t compressedSize32() const { return GetLE32(&fHeader[20]); }
    void setCompressedSize32(uint32_t v) { PutLE32(&fHeader[20], v); }
    uint32_t uncompressedSize32() const { return GetLE32(&fHeader[24]); }
    void setUncompressedSize32(uint32_t v) { PutLE32(&fHeader[24], v); }
    uint16_t nameLength() const { return GetLE16(&fHeader[28]); }
    uint16_t extraLength() const { return GetLE16(&fHeader[30]); }
    void setExtraLength(uint16_t v) { PutLE16(&fHeader[30], v); }
    uint16_t commentLength() const { return GetLE16(&fHeader[32]); }
    uint32_t externalAttributes() const { return GetLE32(&fHeader[38]); }
    void setExternalAttributes(uint32_t v) { PutLE32(&fHeader[38], v); }
    uint32_t localOffset32() const { return GetLE32(&fHeader[42]); }
    void setLocalOffset32(uint32_t v) { PutLE32(&fHeader[42], v); }

    std::array<uint8_t, kFixedSize> fHeader{};
    std::string fName;
    std::string fExtra;
    std::string fComment;
    int64_t fUncompressedSize = 0;
    int64_t fCompressedSize = 0;
    int64_t fLocalHeaderOffset = 0;
};

// One local file header with the data descriptor that may follow its data.
class ZpLocalFileEntry {
public:
    static constexpr size_t kFixedSize = 30;

    ZpLocalFileEntry() = default;
    ZpLocalFileEntry(const ZpCentralDirEntry& header, BasePackage* package);

    void readLFH(IPkgFSFileCommon& file);
    void writeLFH(IPkgFSFileCommon& file, BasePackage* package);
    bool updateFromCDEntry(bool notSeekable, const ZpCentralDirEntry& header);
    void rewriteLFH(IPkgFSFileCommon& file);
    void writeDataDescriptor(IPkgFSFileCommon& file);

    uint16_t flags() const { return GetLE16(&fHeader[6]); }
    void setFlags(uint16_t v) { PutLE16(&fHeader[6], v); }
    uint16_t method() const { return GetLE16(&fHeader[8]); }
    void setMethod(uint16_t v) { PutLE16(&fHeader[8], v); }
    void setDosTime(uint16_t v) { PutLE16(&fHeader[10], v); }
    void setDosDate(uint16_t v) { PutLE16(&fHeader[12], v); }
    uint32_t crc() const { return GetLE32(&fHeader[14]); }
    uint32_t compressedSize32() const { return GetLE32(&fHeader[18]); }
    uint32_t uncompressedSize32() const { return GetLE32(&fHeader[22]); }
    uint16_t nameLength() const { return GetLE16(&fHeader[26]); }
    uint16_t extraLength() const { return GetLE16(&fHeader[28]); }
    bool hasDataDescriptorFlag() const { return (flags() & kFlagDataDescriptor) != 0; }

    std::array<uint8_t, kFixedSize> fHeader{};
    std::string fName;
    std::string fExtra;
    std::unique_ptr<std::array<uint8_t, 24>> fDataDescriptor;
    bool fZip64 = false;
    int32_t fZip64BlockOffset = 0;
};

// The central directory: end records, totals and the central headers.
class ZpCentralDir {
public:
    explicit ZpCentralDir(bool reserve);

    void readECD(IPkgFSFileCommon& file, BasePackage* package);
    void readZip64Data(IPkgFSFileCommon& file);
    void readCDEntries(IPkgFSFileCommon& file, BasePackage* package);
    void writeECD(IPkgFSFileCommon& file, BasePackage* package);
    int64_t addCDirEntry(const std::shared_ptr<ZpCentralDirEntry>& header);
    void deleteCDirEntry(const std::string& name);
    // The first header of exactly that name, or null.
    std::shared_ptr<ZpCentralDirEntry> findEntry(const std::string& name) const;

    int64_t getEntryCount() const { return fEntryCount; }
    int64_t getDirectorySize() const { return fDirectorySize; }
    int64_t getDirectoryOffset() const { return fDirectoryOffset; }
    void setDirectoryOffset(int64_t offset) { fDirectoryOffset = offset; }
    void setDirectorySize(int64_t size) { fDirectorySize = size; }
    const std::vector<std::shared_ptr<ZpCentralDirEntry>>& entries() const { return fEntries; }
    const std::string& getComment() const { return fComment; }

    std::array<uint8_t, 22> fEndRecord{};
    std::array<uint8_t, 56> fZip64EndRecord{};
    std::array<uint8_t, 20> fZip64Locator{};

private:
    std::string fComment;
    int64_t fEntryCount = 0;
    int64_t fDirectorySize = 0;
    int64_t fDirectoryOffset = 0;
    int64_t fFileLength = 0;
    std::vector<std::shared_ptr<ZpCentralDirEntry>> fEntries;
};

// Exact byte equality of the NUL-terminated names.
bool CompareEntryName(const ZpCentralDirEntry& header, const std::string& name);

// Length of the file behind a seekable file object; the position is kept.
int64_t FileLength(IPkgFSFileCommon& file);

}  // namespace zip
}  // namespace pkg
