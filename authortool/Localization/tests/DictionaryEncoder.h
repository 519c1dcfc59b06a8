// Builds binary dictionary files for tests and fuzz seeds.
#pragma once

#include "Localization/Dictionary.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dictionary_test {

// The key is stored without the "$$$" prefix, and the value is the final text with escapes already
// resolved.
struct Entry {
    std::string key;
    std::u16string value;
    bool deleted = false;  // version 2: stored with key length 0
};

using Bytes = std::vector<std::uint8_t>;

// Writes the low width bytes of v and drops higher bits. For example 0x24E in two bytes becomes 02
// 4E big-endian and 4E 02 little-endian.
inline void Put(Bytes& out, std::uint64_t v, int width, bool big)
{
    for (int i = 0; i < width; ++i) {
        int shift = big ? 8 * (width - 1 - i) : 8 * i;
        out.push_back(std::uint8_t(v >> shift));
    }
}

inline void PutText(Bytes& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
}

// Encoding 1 gives UTF-8, where big has no effect; any other number gives UTF-16 in the asked byte
// order. As UTF-8, U+00E9 becomes C3 A9 and U+2014 becomes E2 80 94.
inline Bytes ValueBytes(const std::u16string& v, int encoding, bool big)
{
    Bytes out;
    if (encoding == 1) {
        for (char16_t c : v) {  // BMP only
            if (c < 0x80) {
                out.push_back(std::uint8_t(c));
            } else if (c < 0x800) {
                out.push_back(std::uint8_t(0xC0 | (c >> 6)));
                out.push_back(std::uint8_t(0x80 | (c & 0x3F)));
            } else {
                out.push_back(std::uint8_t(0xE0 | (c >> 12)));
                out.push_back(std::uint8_t(0x80 | ((c >> 6) & 0x3F)));
                out.push_back(std::uint8_t(0x80 | (c & 0x3F)));
            }
        }
    } else {
        for (char16_t c : v)
            Put(out, c, 2, big);
    }
    return out;
}

// Always 24 bytes: 21 of magic text and three single bytes. Negative versions wrap, so minor -2 is
// stored as 0xFE.
inline Bytes Header(int major, int minor, int encoding)
{
    Bytes out;
    PutText(out, "Vorlane Binary Format");
    out.push_back(std::uint8_t(major));
    out.push_back(std::uint8_t(minor));
    out.push_back(std::uint8_t(encoding));
    return out;
}

// Groups in ascending bucket order, entries in the given order.
inline std::map<unsigned, std::vector<const Entry*>> Groups(const std::vector<Entry>& entries)
{
    // The map holds pointers into entries, which must outlive it and must not be resized
    // meanwhile.
    std::map<unsigned, std::vector<const Entry*>> groups;
    for (const Entry& e : entries)
        groups[Quarrow::HashFunc(e.key)].push_back(&e);
    return groups;
}

inline Bytes EncodeVer10(const std::vector<Entry>& entries, int encoding = 0)
{
    Bytes out = Header(1, 0, encoding);
    auto groups = Groups(entries);
    // One more than the groups, for the closing record written after the loop.
    Put(out, groups.size() + 1, 2, false);
    // Positions need not be file offsets here: the difference between neighbouring records is the
    // size of a group. The entry "/IDS_OK" with "OK" in UTF-16 adds 16 + 7 + 4 = 27.
    std::uint64_t position = 1000;
    Bytes body;
    for (auto& [bucket, list] : groups) {
        Put(out, bucket, 2, false);
        Put(out, position, 4, false);
        for (const Entry* e : list) {
            Bytes v = ValueBytes(e->value, encoding, false);
            Put(body, e->key.size(), 8, false);
            PutText(body, e->key);
            Put(body, v.size(), 8, false);
            body.insert(body.end(), v.begin(), v.end());
            position += 16 + e->key.size() + v.size();
        }
    }
    // The closing record carries the end position; without it the last group would have no size.
    Put(out, 0, 2, false);
    Put(out, position, 4, false);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes EncodeVer15(const std::vector<Entry>& entries, int encoding = 0)
{
    Bytes out = Header(1, 5, encoding);
    auto groups = Groups(entries);
    Put(out, groups.size(), 4, true);
    // Ends are running totals of length fields, two per entry: groups of one and two entries give
    // 2 and 6.
    std::uint32_t end = 0;
    for (auto& [bucket, list] : groups) {
        end += 2 * list.size();
        Put(out, end, 4, true);
    }
    // Keys and values are collected aside because all lengths and then all bucket numbers come
    // before them in the file. Each loop walks the same map, so the order agrees.
    Bytes data;
    for (auto& [bucket, list] : groups) {
        for (const Entry* e : list) {
            Bytes v = ValueBytes(e->value, encoding, true);
            Put(out, e->key.size(), 4, true);
            Put(out, v.size(), 4, true);
            PutText(data, e->key);
            data.insert(data.end(), v.begin(), v.end());
        }
    }
    for (auto& [bucket, list] : groups)
        Put(out, bucket, 2, true);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Version 2.minor; minor 0 has no endian byte (little-endian).
inline Bytes EncodeVer2(const std::vector<Entry>& entries, int minor, bool big, char keysMarker = 'Y',
                        const std::string& headerText = "lang=en_US")
{
    if (minor == 0)
        big = false;
    Bytes out = Header(2, minor, 0);
    if (minor > 0)
        out.push_back(big ? 1 : 0);
    Put(out, headerText.size(), 4, big);
    PutText(out, headerText);
    const bool keys = keysMarker != 'N';
    Bytes keyPool, valuePool;
    std::vector<std::uint32_t> keyOffsets, valueOffsets;
    std::vector<std::uint16_t> keyLengths, valueLengths;
    std::uint32_t live = 0;
    // Offsets and lengths are gathered first because the pool sizes precede the tables. Lengths
    // are 16 bits and in bytes, so a key or value above 65535 bytes would be cut to a wrong
    // length.
    for (const Entry& e : entries) {
        keyOffsets.push_back(std::uint32_t(keyPool.size()));
        // A deleted entry keeps its key bytes in the pool, so later offsets are the same as if it
        // were live.
        keyLengths.push_back(e.deleted ? 0 : std::uint16_t(e.key.size()));
        PutText(keyPool, e.key);
        Bytes v = ValueBytes(e.value, 0, big);
        valueOffsets.push_back(std::uint32_t(valuePool.size()));
        valueLengths.push_back(std::uint16_t(v.size()));
        valuePool.insert(valuePool.end(), v.begin(), v.end());
        live += e.deleted ? 0 : 1;
    }
    std::map<unsigned, std::vector<std::uint32_t>> groups;
    // Deleted entries are grouped too, so the ids in all groups add up to the entry count and not
    // to the live count.
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        groups[Quarrow::HashFunc(entries[i].key)].push_back(i);

    Put(out, 77, 4, big);  // a stored base id, ignored for a single block
    out.push_back(std::uint8_t(keysMarker));
    Put(out, entries.size(), 4, big);
    Put(out, live, 4, big);
    Put(out, groups.size(), 4, big);
    // With marker 'N' the key pool, its size, the key tables and the bucket tables are all left
    // out, yet the group count above is still written.
    if (keys)
        Put(out, keyPool.size(), 4, big);
    Put(out, valuePool.size(), 4, big);
    if (keys) {
        for (auto o : keyOffsets)
            Put(out, o, 4, big);
        for (auto l : keyLengths)
            Put(out, l, 2, big);
    }
    for (auto o : valueOffsets)
        Put(out, o, 4, big);
    for (auto l : valueLengths)
        Put(out, l, 2, big);
    if (keys)
        out.insert(out.end(), keyPool.begin(), keyPool.end());
    out.insert(out.end(), valuePool.begin(), valuePool.end());
    if (keys) {
        // Buckets, sizes and ids are three parallel arrays; they match because each pass goes
        // through the map in the same order.
        for (auto& [bucket, ids] : groups)
            Put(out, bucket, 2, big);
        for (auto& [bucket, ids] : groups)
            Put(out, ids.size(), 4, big);
        for (auto& [bucket, ids] : groups)
            for (auto id : ids)
                Put(out, id, 4, big);
    }
    // One accelerator string for entry 0.
    Put(out, 1, 4, big);
    // These closing 22 bytes are written for every file, with or without keys. A file shortened by
    // a few bytes therefore loses part of this section while its entries are still whole.
    Put(out, 4, 4, big);
    Put(out, 0, 4, big);
    Put(out, 0, 4, big);
    Put(out, 4, 2, big);
    Put(out, u'&', 2, big);
    Put(out, u'F', 2, big);
    return out;
}

}  // namespace dictionary_test
