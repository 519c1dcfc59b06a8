// FLV files with an "onMetaData" script tag made byte by byte, for the
// tests of the metadata reader and of what the importer does with it.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ImportExport/tests/ImportTestSupport.h"
#include "VideoPlayers/tests/VideoFixtures.h"
#include "ObjectStore/GorvikFile.h"

namespace flvtest {

using Bytes = std::vector<uint8_t>;

// AMF0 pieces of a script tag.
inline void U16(Bytes& b, uint32_t v)
{
    // High byte first, as FLV and AMF0 store numbers: 320 becomes 01 40. Bits above the sixteenth
    // are dropped.
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
inline void U32(Bytes& b, uint32_t v)
{
    U16(b, v >> 16);
    U16(b, v & 0xFFFF);
}
// A length of two bytes and then the characters, with no type marker: "name" is 00 04 and four
// letters. Text has to stay below 65536 bytes.
inline void Key(Bytes& b, const std::string& s)
{
    U16(b, static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
// The marker 2 makes it a string value; the rest has the same layout as a key.
inline void Str(Bytes& b, const std::string& s)
{
    b.push_back(2);
    Key(b, s);
}
inline void Num(Bytes& b, double v)
{
    b.push_back(0);
    // Shifting the copied bits gives the high byte first whatever the byte order of the machine:
    // 7.0 is 40 1C and six zero bytes.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 7; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(bits >> (i * 8)));
}
// An empty key followed by 9 closes an object, as the bytes 00 00 09.
inline void End(Bytes& b)
{
    Key(b, "");
    b.push_back(9);
}
inline void CuePointObject(Bytes& b, const std::string& name, double seconds, const std::string& type,
                    const std::vector<std::pair<std::string, std::string>>& parameters)
{
    b.push_back(3);
    Key(b, "name");
    Str(b, name);
    Key(b, "time");
    Num(b, seconds);
    Key(b, "type");
    Str(b, type);
    Key(b, "parameters");
    b.push_back(3);
    for (const auto& [k, v] : parameters) {
        Key(b, k);
        Str(b, v);
    }
    // The first End closes the parameters, the second the cue point itself. Both are needed even
    // when there are no parameters.
    End(b);
    End(b);
}

// "onMetaData" with a size of 320 by 240, 7 seconds, 25 per second, codecs
// 7 and 10, AVC profile 100 and level 30, and two cue points.
inline Bytes MetadataBody()
{
    Bytes b;
    Str(b, "onMetaData");
    b.push_back(8);
    // The count of entries: the eight numbers below and cuePoints. It has to follow if an entry is
    // added.
    U32(b, 9);
    for (const auto& [k, v] : std::vector<std::pair<std::string, double>>{
             {"duration", 7}, {"width", 320}, {"height", 240}, {"framerate", 25},
             {"videocodecid", 7}, {"audiocodecid", 10}, {"avcprofile", 100}, {"avclevel", 30}}) {
        Key(b, k);
        Num(b, v);
    }
    Key(b, "cuePoints");
    // Marker 10 is an array whose values have no keys and which has no end mark, so the count of 2
    // must match the objects written.
    b.push_back(10);
    U32(b, 2);
    CuePointObject(b, "chapter, one", 1.0625, "navigation", {{"title", "Intro & more"}, {"lang", "en"}});
    CuePointObject(b, "cue", 2.5, "event", {});
    End(b);
    return b;
}

// The size takes three bytes, so a body must stay below 16 MB. Seven zero bytes stand for time and
// stream. The closing number covers the 11 header bytes too: a body of 300 ends with 311.
inline Bytes Tag(uint8_t type, const Bytes& body)
{
    Bytes b;
    b.push_back(type);
    b.push_back(static_cast<uint8_t>(body.size() >> 16));
    b.push_back(static_cast<uint8_t>(body.size() >> 8));
    b.push_back(static_cast<uint8_t>(body.size()));
    b.insert(b.end(), 7, 0);
    b.insert(b.end(), body.begin(), body.end());
    U32(b, static_cast<uint32_t>(body.size() + 11));
    return b;
}

inline Bytes FlvHeader()
{
    Bytes b = {'F', 'L', 'V', 1, 5};
    U32(b, 9);
    // The size of the tag before the first one, which is zero. It brings the header to 13 bytes.
    U32(b, 0);
    return b;
}

// An FLV of H.263 frames of 64 by 48 (written by the media layer), with
// the metadata tag put before its first tag.
inline Bytes FlvWithMetadata(const Bytes& body)
{
    const std::string path = importtest::ScratchPath("plain.flv");
    {
        const std::vector<videotest::Packet> packets = videotest::H263Packets(64, 48, 6, 3, [](int) { return 0x808080u; });
        GorvikFile file;
        EXPECT_TRUE(file.Open(CString::FromUtf8(path).GetString(), true));
        for (size_t i = 0; i < packets.size(); ++i)
            file.WriteVideoMessage(static_cast<int>(i * 1000 / 12), GorvikFile::kCodecSpark,
                                   packets[i].key ? GorvikFile::kKeyFrame : GorvikFile::kInterFrame,
                                   packets[i].data.data(), static_cast<int>(packets[i].data.size()));
        // Closed before the file is read back, so that everything written is there.
        file.Close();
    }
    std::ifstream in(path, std::ios::binary);
    Bytes plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(plain.size(), 13u);
    // The header's own length, high byte first. With 9, the first 13 bytes are kept, then come the
    // script tag (type 18) and the original tags.
    const uint32_t offset = static_cast<uint32_t>(plain[5]) << 24 | plain[6] << 16 | plain[7] << 8 | plain[8];
    Bytes out(plain.begin(), plain.begin() + offset + 4);
    const Bytes tag = Tag(18, body);
    out.insert(out.end(), tag.begin(), tag.end());
    out.insert(out.end(), plain.begin() + offset + 4, plain.end());
    return out;
}

} // namespace flvtest
