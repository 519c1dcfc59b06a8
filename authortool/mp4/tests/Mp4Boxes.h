// Boxes of ISO base media files built byte by byte for the reader's tests,
// the fuzz seeds and the benchmark.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mp4test {

using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes U8(uint32_t v) { Bytes b; Put(b, v, 1); return b; }
inline Bytes U16(uint32_t v) { Bytes b; Put(b, v, 2); return b; }
inline Bytes U32(uint32_t v) { Bytes b; Put(b, v, 4); return b; }
inline Bytes U64(uint64_t v) { Bytes b; Put(b, v, 8); return b; }
inline Bytes Zeros(size_t n) { return Bytes(n, 0); }
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A box of the type holding the parts, with a 32-bit size.
inline Bytes Box(const char* type, std::initializer_list<Bytes> parts)
{
    const Bytes body = Cat(parts);
    Bytes out;
    Put(out, body.size() + 8, 4);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A full box: version and flags, then the parts.
inline Bytes FullBox(const char* type, uint32_t version, std::initializer_list<Bytes> parts)
{
    Bytes body = Cat({U8(version), U8(0), U16(0)});
    const Bytes rest = Cat(parts);
    body.insert(body.end(), rest.begin(), rest.end());
    return Box(type, {body});
}

inline Bytes Matrix(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return Cat({U32(static_cast<uint32_t>(a)), U32(static_cast<uint32_t>(b)), U32(0), U32(static_cast<uint32_t>(c)),
                U32(static_cast<uint32_t>(d)), U32(0), U32(0), U32(0), U32(0x40000000)});
}

inline Bytes TrackHeader(int32_t a = 0x10000, int32_t b = 0, int32_t c = 0, int32_t d = 0x10000)
{
    return FullBox("tkhd", 0, {Zeros(20), Zeros(16), Matrix(a, b, c, d), U32(640 << 16), U32(480 << 16)});
}

inline Bytes MovieHeader(uint32_t timeScale = 1000, uint32_t duration = 10000)
{
    return FullBox("mvhd", 0, {U32(0), U32(0), U32(timeScale), U32(duration), Zeros(80)});
}

// A version 1 header: 64-bit times and duration.
inline Bytes MovieHeader64(uint32_t timeScale, uint64_t duration)
{
    return FullBox("mvhd", 1, {U64(0), U64(0), U32(timeScale), U64(duration), Zeros(80)});
}

inline Bytes MediaHeader(uint32_t timeScale = 30, uint32_t duration = 300)
{
    return FullBox("mdhd", 0, {U32(0), U32(0), U32(timeScale), U32(duration), U16(0x55C4), U16(0)});
}

inline Bytes AvcConfiguration(uint32_t profile, uint32_t version = 1)
{
    return Box("avcC", {U8(version), U8(profile), U8(0), U8(30), U8(0xFF), U8(0xE0)});
}

// An "avc1" entry of the size with its fixed fields valid; `extra` follows
// them (an "avcC" box, padding).
inline Bytes VideoEntry(const char* format, uint32_t width, uint32_t height, const Bytes& extra)
{
    const Bytes body = Cat({Zeros(6), U16(1), Zeros(16), U16(width), U16(height), U32(0x480000), U32(0x480000),
                            U32(0), U16(1), Zeros(32), U16(24), U16(0xFFFF), extra});
    return Box(format, {body});
}

inline Bytes AacEntry(const Bytes& audioSpecificConfig)
{
    const Bytes decoderSpecific = Cat({U8(5), U8(static_cast<uint32_t>(audioSpecificConfig.size())), audioSpecificConfig});
    const Bytes decoderConfig =
        Cat({U8(4), U8(static_cast<uint32_t>(13 + decoderSpecific.size())), U8(0x40), U8(0x15), Zeros(11), decoderSpecific});
    const Bytes es = Cat({U8(3), U8(static_cast<uint32_t>(3 + decoderConfig.size())), U16(1), U8(0), decoderConfig});
    const Bytes esds = FullBox("esds", 0, {es});
    return Box("mp4a", {Zeros(6), U16(1), U16(0), Zeros(6), U16(2), U16(16), U32(0), U32(22050u << 16), esds});
}

inline Bytes SampleDescriptions(std::initializer_list<Bytes> entries)
{
    return FullBox("stsd", 0, {U32(static_cast<uint32_t>(entries.size())), Cat(entries)});
}

// The four sample tables of a track of `samples` samples in one chunk.
inline Bytes SampleTables(uint32_t samples, uint32_t sampleSize = 100)
{
    return Cat({FullBox("stts", 0, {U32(1), U32(samples), U32(1)}),
                FullBox("stsc", 0, {U32(1), U32(1), U32(samples), U32(1)}),
                FullBox("stsz", 0, {U32(sampleSize), U32(samples)}), FullBox("stco", 0, {U32(1), U32(1000)})});
}

inline Bytes Track(const Bytes& header, const Bytes& descriptions, const Bytes& tables = SampleTables(300))
{
    return Box("trak", {header, Box("mdia", {MediaHeader(), Box("minf", {Box("stbl", {descriptions, tables})})})});
}

inline Bytes FileType()
{
    return Box("ftyp", {Text("isom"), U32(0x200), Text("isomavc1")});
}

// A file whose one video track holds an "avc1" entry of the profile.
inline Bytes AvcFile(uint32_t profile, const Bytes& header = TrackHeader(), uint32_t width = 640, uint32_t height = 480)
{
    return Cat({FileType(), Box("moov", {MovieHeader(), Track(header, SampleDescriptions({VideoEntry(
                                                                    "avc1", width, height, AvcConfiguration(profile))}))})});
}

} // namespace mp4test
