// Internal to the dictionary library: storage of entries and the readers.
#pragma once

#include "Localization/Dictionary.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quarrow_private {

inline constexpr unsigned kBucketCount = 1021;
inline constexpr char kBinaryMagic[] = "Vorlane Binary Format";
inline constexpr std::size_t kBinaryMagicLength = sizeof(kBinaryMagic) - 1;
// Larger files are refused; real dictionaries are a few megabytes.
inline constexpr std::size_t kMaxDictionaryBytes = 64u << 20;

// Shared, immutable UTF-16 text in host order.
class UnicodeRun {
public:
    UnicodeRun();  // the shared empty run
    explicit UnicodeRun(std::u16string text);
    const std::u16string& Text() const { return *m_text; }
    std::size_t Length() const { return m_text->size(); }

private:
    std::shared_ptr<const std::u16string> m_text;
};

class Vorlane {
public:
    explicit Vorlane(UnicodeRun run) : m_run(std::move(run)) {}
    const UnicodeRun& Run() const { return m_run; }

private:
    UnicodeRun m_run;
};

struct DictionaryEntry {
    std::string key;
    UnicodeRun value;
};

// A bounded view over the bytes of a file: every read checks what is left.
class ByteCursor {
public:
    ByteCursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::size_t Remaining() const { return m_size - m_pos; }
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    // Reads fail (and return 0) once the data is exhausted.
    std::uint8_t U8();
    std::uint16_t U16(bool bigEndian);
    std::uint32_t U32(bool bigEndian);
    std::uint64_t U64(bool bigEndian);
    // A run of `count` bytes, or null (and failure) when fewer remain.
    const std::uint8_t* Bytes(std::uint64_t count);
    // Whether `count` items of `width` bytes can still be read.
    bool Has(std::uint64_t count, std::size_t width) const;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

// The single-block array storage of version 2 binary files.
class FastArray {
public:
    struct Block {
        std::uint32_t baseId = 0;
        bool hasKeys = true;
        std::uint32_t count = 0;
        std::uint32_t liveCount = 0;
        std::vector<std::uint8_t> keyPool;
        std::vector<char16_t> valuePool;
        std::vector<std::uint32_t> keyOffsets;
        std::vector<std::uint16_t> keyLengths;
        std::vector<std::uint32_t> valueOffsets;
        std::vector<std::uint16_t> valueLengths;  // bytes
        std::vector<std::uint32_t> accelIds;
        std::vector<std::uint32_t> accelOffsets;
        std::vector<std::uint16_t> accelLengths;
        std::vector<char16_t> accelPool;
    };

    // Endian setting: 0 big-endian, 1 little-endian, 2 no endian byte.
    static bool SetEndian(int endian) { return endian == 0; }

    // Reads one block; false (and nothing kept) when the block is cut short
    // or any offset, length, bucket or id falls outside its data.
    bool Read(ByteCursor& in, int endian);
    std::int64_t FindId(const std::uint8_t* key, std::size_t length) const;
    bool ValidId(std::int64_t id) const;
    UnicodeRun GetValue(std::int64_t id) const;
    std::size_t NumLive() const { return m_totalLive; }

private:
    const Block* BlockOf(std::int64_t id, std::uint32_t& index) const;

    std::array<std::vector<std::uint32_t>, kBucketCount> m_buckets;
    std::vector<Block> m_blocks;
    std::uint64_t m_totalIds = 0;
    std::size_t m_totalLive = 0;
};

class Dictionary {
public:
    void Read(std::istream* stream);
    bool IsValid() const { return m_valid; }
    std::size_t NumKeys() const;
    UnicodeRun Lookup(const char* literal, const Quarrow::EncodingInfo* encoding) const;
    const std::string& HeaderText() const { return m_headerText; }
    const FastArray& Fast() const { return *m_fast; }

    // Text form: one line of the file.
    void AddEntry(std::u16string_view line);
    void ReadBinary(ByteCursor& in);

private:
    // Hash table: each bucket's chain, head first.
    using Chain = std::vector<DictionaryEntry>;
    void ReadVer10(ByteCursor& in, int encoding);
    void ReadVer15(ByteCursor& in, int encoding);
    bool MakeValue(const std::uint8_t* bytes, std::uint64_t length, int encoding, bool bigEndian, UnicodeRun& out);

    bool m_valid = true;
    bool m_fastStorage = false;
    std::array<Chain, kBucketCount> m_table;
    std::shared_ptr<FastArray> m_fast = std::make_shared<FastArray>();
    std::string m_headerText;
};

}  // namespace Quarrow_private
