// The XMP packet of a source video that the encoder copies into its FLV
// output, from untrusted bytes: the bytes are an MPEG-4 or QuickTime file
// (the seeds carry packets in boxes of the XMP kind: short, long-string
// sized, several, cut), opened by the demuxers with their XMP export on and
// encoded with a small FLV preset, the first 10 frames at most. A written
// FLV must hold whole tags from its header to its end, each followed by
// its size, the packet's "onXMPData" tag among them right after the
// metadata tag with a string that fits its tag; a failed or stopped
// encoding leaves no file behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sedrin/Encoder.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

namespace xmppacketfuzz {

uint64_t BigEndian(const std::string& b, size_t at, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return value;
}

// Every tag whole and followed by its size; an "onXMPData" script tag
// holds one named long or short string that ends inside the tag.
void CheckFlv(const std::string& b)
{
    if (b.size() < 13 || b.compare(0, 3, "FLV") != 0 || BigEndian(b, 9, 4) != 0)
        std::abort();
    size_t at = 13;
    while (at < b.size()) {
        if (at + 11 > b.size())
            std::abort();
        const size_t length = BigEndian(b, at + 1, 3);
        if (at + 11 + length + 4 > b.size() || BigEndian(b, at + 11 + length, 4) != 11 + length)
            std::abort();
        const std::string body = b.substr(at + 11, length);
        if (static_cast<uint8_t>(b[at]) == 18 && body.compare(0, 12, std::string("\x02\x00\x09onXMPData", 12)) == 0) {
            // A one-entry array, "liveXML", then its string.
            const size_t value = 12 + 1 + 4 + 2 + 7;
            if (body.size() < value + 3 || body.compare(value - 7, 7, "liveXML") != 0)
                std::abort();
            const bool wide = static_cast<uint8_t>(body[value]) == 12;
            const size_t text = BigEndian(body, value + 1, wide ? 4 : 2);
            if (value + 1 + (wide ? 4 : 2) + text + 3 != body.size())
                std::abort();
        }
        at += 11 + length + 4;
    }
}

} // namespace xmppacketfuzz

KESTO_FUZZ_TARGET(sedrin_xmp_packet_fuzzer)(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    if (size > (1u << 20))
        return 0;
    const fs::path folder = kesto::fuzz::ScratchFolder("sedrin-xmp");
    const fs::path source = folder / "source.mp4";
    const fs::path output = folder / "out.flv";
    std::error_code ec;
    fs::remove(output, ec);
    std::ofstream(source, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    sedrin::Preset preset;
    preset.name = "fuzz";
    preset.uuid = "0B7E1C52-3D4A-4F68-9E21-5A6B7C8D9E0F";
    preset.group = "FLV";
    preset.container = "flv";
    preset.codec = "flv";
    preset.width = 32;
    preset.height = 24;
    preset.bitRateKbps = 100;
    preset.frameRate = 10;
    int frames = 0;
    const sedrin::EncodeOutcome outcome =
        sedrin::Encode({source.string(), output.string(), preset, 0}, [&](double) { return ++frames < 10; });
    const bool written = fs::exists(output, ec);
    if (outcome.error == sedrin::kEncodeOK) {
        if (!written)
            std::abort();
        std::ifstream in(output, std::ios::binary);
        xmppacketfuzz::CheckFlv(std::string(std::istreambuf_iterator<char>(in), {}));
    } else if (written) {
        std::abort();
    }
    fs::remove(output, ec);
    return 0;
}
