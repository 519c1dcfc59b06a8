// The binary forms of the string dictionary. Every number that comes from the
// file is checked before it is used: a count against the bytes left, an
// offset and length against its pool, a bucket against the table size and an
// id against the entry count. A file failing a check makes the dictionary
// invalid; a version 2 block failing one is not used at all.
#include "Localization/Dictionary_p.h"

#include "revozodod/UTF.h"

#include <bitset>
#include <cstring>

namespace Quarrow_private {

// Failure is sticky: once m_failed is set, later reads return 0 and the position stays put.
// Callers can read several fields in a row and test Failed() once, but must do so before they rely
// on the zeros.
std::uint8_t ByteCursor::U8()
{
    if (m_failed || Remaining() < 1) {
        m_failed = true;
        return 0;
    }
    return m_data[m_pos++];
}

std::uint16_t ByteCursor::U16(bool bigEndian)
{
    const std::uint8_t* p = Bytes(2);
    if (!p)
        return 0;
    return bigEndian ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t ByteCursor::U32(bool bigEndian)
{
    const std::uint8_t* p = Bytes(4);
    if (!p)
        return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(p[i]) << (bigEndian ? 8 * (3 - i) : 8 * i);
    return v;
}

std::uint64_t ByteCursor::U64(bool bigEndian)
{
    const std::uint8_t* p = Bytes(8);
    if (!p)
        return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t(p[i]) << (bigEndian ? 8 * (7 - i) : 8 * i);
    return v;
}

const std::uint8_t* ByteCursor::Bytes(std::uint64_t count)
{
    // Comparing with what remains, instead of adding count to m_pos, keeps a huge 64-bit count
    // from wrapping past the end. It also makes the cast below lossless.
    if (m_failed || count > Remaining()) {
        m_failed = true;
        return nullptr;
    }
    const std::uint8_t* p = m_data + m_pos;
    m_pos += static_cast<std::size_t>(count);
    return p;
}

bool ByteCursor::Has(std::uint64_t count, std::size_t width) const
{
    // Dividing avoids the overflow that count * width could have: with 7 bytes left and width 2,
    // three items fit and four do not. width must not be 0.
    return !m_failed && count <= Remaining() / width;
}

namespace {

// Reads items of two or four bytes; a T that is not two bytes wide is read as 32 bits. The length
// check precedes resize, so a damaged count cannot allocate more than the remaining data could
// fill.
template <class T>
bool ReadArray(ByteCursor& in, std::uint64_t count, bool bigEndian, std::vector<T>& out)
{
    if (!in.Has(count, sizeof(T))) {
        in.Fail();
        return false;
    }
    out.resize(static_cast<std::size_t>(count));
    for (auto& v : out) {
        if constexpr (sizeof(T) == 2)
            v = in.U16(bigEndian);
        else
            v = in.U32(bigEndian);
    }
    return !in.Failed();
}

bool ReadUnits(ByteCursor& in, std::uint64_t byteCount, bool bigEndian, std::vector<char16_t>& out)
{
    if (byteCount % 2 != 0) {
        in.Fail();
        return false;
    }
    std::vector<std::uint16_t> units;
    if (!ReadArray(in, byteCount / 2, bigEndian, units))
        return false;
    out.assign(units.begin(), units.end());
    return true;
}

bool InRange(std::uint64_t offset, std::uint64_t length, std::uint64_t poolSize)
{
    // The first test keeps the subtraction from wrapping. With a pool of 8, offset 6 and length 4
    // fail because only 2 bytes are left, while offset 8 with length 0 passes.
    return offset <= poolSize && length <= poolSize - offset;
}

}  // namespace

// Everything is parsed into the local block and group lists; the members change only after the
// last check, which is how a false result leaves the storage as it was. The fields must be read in
// exactly this order, since the file gives no positions for them.
bool FastArray::Read(ByteCursor& in, int endian)
{
    const bool swap = SetEndian(endian);
    Block b;
    in.U32(swap);  // the stored base id; a single block starts where the ids so far end
    b.baseId = static_cast<std::uint32_t>(m_totalIds);
    b.hasKeys = in.U8() != 'N';
    b.count = in.U32(swap);
    b.liveCount = in.U32(swap);
    std::uint32_t groups = in.U32(swap);
    std::uint32_t keyPoolSize = b.hasKeys ? in.U32(swap) : 0;
    std::uint32_t valuePoolSize = in.U32(swap);
    if (in.Failed() || b.liveCount > b.count || m_totalIds + b.count > 0xFFFFFFFFu)
        return false;

    if (b.hasKeys && (!ReadArray(in, b.count, swap, b.keyOffsets) || !ReadArray(in, b.count, swap, b.keyLengths)))
        return false;
    if (!ReadArray(in, b.count, swap, b.valueOffsets) || !ReadArray(in, b.count, swap, b.valueLengths))
        return false;
    if (b.hasKeys) {
        const std::uint8_t* pool = in.Bytes(keyPoolSize);
        if (!pool)
            return false;
        b.keyPool.assign(pool, pool + keyPoolSize);
    }
    if (!ReadUnits(in, valuePoolSize, swap, b.valuePool))
        return false;
    for (std::uint32_t i = 0; i < b.count; ++i) {
        if (b.hasKeys && !InRange(b.keyOffsets[i], b.keyLengths[i], keyPoolSize))
            return false;
        // Value offsets and lengths count bytes, and GetValue halves them to index 16-bit units,
        // so odd ones are refused.
        if (b.valueOffsets[i] % 2 != 0 || b.valueLengths[i] % 2 != 0 ||
            !InRange(b.valueOffsets[i], b.valueLengths[i], valuePoolSize))
            return false;
    }

    std::vector<std::uint16_t> buckets;
    std::vector<std::uint32_t> groupSizes;
    std::vector<std::vector<std::uint32_t>> groupIds;
    if (b.hasKeys) {
        if (!ReadArray(in, groups, swap, buckets) || !ReadArray(in, groups, swap, groupSizes))
            return false;
        std::bitset<kBucketCount> seen;
        for (std::uint16_t bucket : buckets) {
            if (bucket >= kBucketCount || seen.test(bucket))
                return false;
            seen.set(bucket);
        }
        groupIds.resize(groups);
        for (std::uint32_t g = 0; g < groups; ++g) {
            if (!ReadArray(in, groupSizes[g], swap, groupIds[g]))
                return false;
            // Ids in the file are relative to the block, hence the test against b.count; baseId is
            // added when they enter m_buckets.
            for (std::uint32_t id : groupIds[g])
                if (id >= b.count)
                    return false;
        }
    }

    std::uint32_t accelCount = in.U32(swap);
    if (in.Failed())
        return false;
    if (accelCount > 0) {
        std::uint32_t accelPoolSize = in.U32(swap);
        if (in.Failed() || !ReadArray(in, accelCount, swap, b.accelIds) ||
            !ReadArray(in, accelCount, swap, b.accelOffsets) || !ReadArray(in, accelCount, swap, b.accelLengths) ||
            !ReadUnits(in, accelPoolSize, swap, b.accelPool))
            return false;
        for (std::uint32_t i = 0; i < accelCount; ++i)
            if (!InRange(b.accelOffsets[i], b.accelLengths[i], accelPoolSize))
                return false;
    }

    if (b.liveCount == 0)
        return true;  // an empty block is dropped
    for (std::uint32_t g = 0; g < groupIds.size(); ++g) {
        auto& bucket = m_buckets[buckets[g]];
        for (std::uint32_t id : groupIds[g])
            bucket.push_back(b.baseId + id);
    }
    // Advancing by count, not liveCount, keeps block ranges adjacent and ascending, which the scan
    // in BlockOf relies on.
    m_totalIds += b.count;
    m_totalLive += b.liveCount;
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(m_blocks.size() + 10);
    m_blocks.push_back(std::move(b));
    return true;
}

// Maps an absolute id to its block and the position inside it. With blocks of 5 and 3 ids, id 6 is
// past the first and lands in the second at index 6 - 5 = 1. The pointer goes stale when Read adds
// a block, as m_blocks may reallocate.
const FastArray::Block* FastArray::BlockOf(std::int64_t id, std::uint32_t& index) const
{
    if (id < 0 || std::uint64_t(id) >= m_totalIds)
        return nullptr;
    for (const Block& b : m_blocks) {
        if (std::uint64_t(id) < std::uint64_t(b.baseId) + b.count) {
            if (std::uint64_t(id) < b.baseId)
                return nullptr;
            index = static_cast<std::uint32_t>(id - b.baseId);
            return &b;
        }
    }
    return nullptr;
}

std::int64_t FastArray::FindId(const std::uint8_t* key, std::size_t length) const
{
    unsigned h = Quarrow::HashFunc(std::string_view(reinterpret_cast<const char*>(key), length));
    for (std::uint32_t id : m_buckets[h]) {
        std::uint32_t index = 0;
        const Block* b = BlockOf(id, index);
        if (!b || index >= b->count || !b->hasKeys)
            continue;
        // An empty key matches without memcmp, whose pointers might then be null, and still yields
        // -1, because ValidId rejects ids with a zero key length.
        if (b->keyLengths[index] == length &&
            (length == 0 || std::memcmp(b->keyPool.data() + b->keyOffsets[index], key, length) == 0))
            return b->keyLengths[index] == 0 ? -1 : id;
    }
    return -1;
}

bool FastArray::ValidId(std::int64_t id) const
{
    std::uint32_t index = 0;
    const Block* b = BlockOf(id, index);
    return b && (!b->hasKeys || b->keyLengths[index] != 0);
}

// An id that is not valid gives the shared empty run, the same as an entry with empty text;
// ValidId tells the two apart. Byte offset 6 and length 4 select units 3 and 4.
UnicodeRun FastArray::GetValue(std::int64_t id) const
{
    if (!ValidId(id))
        return UnicodeRun();
    std::uint32_t index = 0;
    const Block* b = BlockOf(id, index);
    const char16_t* start = b->valuePool.data() + b->valueOffsets[index] / 2;
    return UnicodeRun(std::u16string(start, b->valueLengths[index] / 2));
}

// Encoding 1 is UTF-8 and ignores bigEndian; 0 is raw UTF-16 in the given byte order, so 3 bytes
// fail; other numbers fail. On failure out is left alone.
bool Dictionary::MakeValue(const std::uint8_t* bytes, std::uint64_t length, int encoding, bool bigEndian,
                           UnicodeRun& out)
{
    if (encoding == 1) {
        out = UnicodeRun(revozodod::utility::UTF8to16(std::string_view(reinterpret_cast<const char*>(bytes), length)));
        return true;
    }
    if (encoding != 0 || length % 2 != 0)
        return false;
    std::u16string text(length / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        text[i] = bigEndian ? char16_t((a << 8) | b) : char16_t(a | (b << 8));
    }
    out = UnicodeRun(std::move(text));
    return true;
}

// Little-endian layout: n pairs of bucket and offset, then the entries. The entries of pair i run
// from its offset to that of pair i + 1, so the last pair only marks the end and its bucket number
// is not checked.
void Dictionary::ReadVer10(ByteCursor& in, int encoding)
{
    std::uint16_t n = in.U16(false);
    std::vector<std::uint16_t> buckets(n);
    std::vector<std::uint32_t> offsets(n);
    if (!in.Has(n, 6)) {
        m_valid = false;
        return;
    }
    for (std::uint16_t i = 0; i < n; ++i) {
        buckets[i] = in.U16(false);
        offsets[i] = in.U32(false);
        if (buckets[i] >= kBucketCount && i + 1 < n) {
            m_valid = false;
            return;
        }
    }
    if (in.Failed()) {
        m_valid = false;
        return;
    }
    if (n < 2)
        return;
    // The offsets are not used to seek: position only counts consumed bytes while the cursor reads
    // straight on. With offsets 100 and 130, a 5-byte key and a 9-byte value use 16 + 5 + 9 = 30,
    // which ends the group; the 16 is the two 64-bit lengths.
    std::uint64_t position = offsets[0];
    for (std::uint16_t i = 0; i + 1 < n; ++i) {
        Chain group;
        while (position < offsets[i + 1]) {
            std::uint64_t keyLength = in.U64(false);
            const std::uint8_t* key = in.Bytes(keyLength);
            std::uint64_t valueLength = in.U64(false);
            const std::uint8_t* value = in.Bytes(valueLength);
            UnicodeRun run;
            if (in.Failed() || !MakeValue(value, valueLength, encoding, false, run)) {
                m_valid = false;
                return;
            }
            group.push_back(DictionaryEntry{std::string(reinterpret_cast<const char*>(key), keyLength), run});
            position += 16 + keyLength + valueLength;
        }
        Chain& chain = m_table[buckets[i]];
        // Whole groups go to the chain's head, so a later group for the same bucket precedes
        // earlier ones, while the order within a group is kept.
        chain.insert(chain.begin(), group.begin(), group.end());
    }
}

// Big-endian layout: group ends, lengths, buckets, then key and value bytes back to back. The ends
// are running totals of lengths, two per entry: ends 4 and 6 mean six lengths, with two entries in
// the first group and one in the second.
void Dictionary::ReadVer15(ByteCursor& in, int encoding)
{
    std::uint32_t groups = in.U32(true);
    std::vector<std::uint32_t> groupEnds;
    if (!ReadArray(in, groups, true, groupEnds)) {
        m_valid = false;
        return;
    }
    std::uint32_t total = groups ? groupEnds.back() : 0;
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint16_t> buckets;
    if (!ReadArray(in, total, true, lengths) || !ReadArray(in, groups, true, buckets)) {
        m_valid = false;
        return;
    }
    std::uint64_t index = 0;
    for (std::uint32_t g = 0; g < groups; ++g) {
        if (buckets[g] >= kBucketCount) {
            m_valid = false;
            return;
        }
        Chain group;
        while (index < groupEnds[g]) {
            if (index + 1 >= total) {
                m_valid = false;
                return;
            }
            const std::uint8_t* key = in.Bytes(lengths[index]);
            const std::uint8_t* value = in.Bytes(lengths[index + 1]);
            UnicodeRun run;
            if (in.Failed() || !MakeValue(value, lengths[index + 1], encoding, true, run)) {
                m_valid = false;
                return;
            }
            group.push_back(DictionaryEntry{std::string(reinterpret_cast<const char*>(key), lengths[index]), run});
            index += 2;
        }
        Chain& chain = m_table[buckets[g]];
        chain.insert(chain.begin(), group.begin(), group.end());
    }
}

void Dictionary::ReadBinary(ByteCursor& in)
{
    // Signed, so that a byte of 0xFF reads as -1, the minor number tested at the end.
    auto major = static_cast<std::int8_t>(in.U8());
    auto minor = static_cast<std::int8_t>(in.U8());
    int encoding = in.U8();
    int endian = 2;
    // The endian byte is present only when both conditions hold; otherwise endian stays 2, which
    // SetEndian treats as little-endian. Bit 0 set means big-endian.
    if (major > 1 && minor > 0)
        endian = (in.U8() & 1) ? 0 : 1;
    if (in.Failed()) {
        m_valid = false;
        return;
    }
    if (major == 2 && minor >= 0) {
        const bool swap = FastArray::SetEndian(endian);
        std::uint32_t length = in.U32(swap);
        const std::uint8_t* header = in.Bytes(length);
        if (!header) {
            m_valid = false;
            return;
        }
        m_headerText.assign(reinterpret_cast<const char*>(header), length);
        m_fastStorage = true;
        auto fast = std::make_shared<FastArray>();
        if (!fast->Read(in, endian)) {
            m_valid = false;
            return;
        }
        m_fast = std::move(fast);
        return;
    }
    // Other versions add no entries and leave m_valid unchanged, except that a minor of -1
    // invalidates.
    if (major == 1 && minor == 5)
        ReadVer15(in, encoding);
    else if (major == 1 && minor == 0)
        ReadVer10(in, encoding);
    else if (minor == -1)
        m_valid = false;
}

}  // namespace Quarrow_private
