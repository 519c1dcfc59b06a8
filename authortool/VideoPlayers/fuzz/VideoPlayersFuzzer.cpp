// Hands untrusted bytes to the frame players as stored packets of each
// codec, and to the block codec as a screen-video frame: declared sizes
// (block sizes, the alpha offset, frame sizes) must be checked against the
// packet, and every image write stay inside the image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "VideoPlayers/VideoPlayers.h"
#include "VideoPlayers/tests/VideoFixtures.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_VideoPlayers_fuzzer)(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20))
        return 0;
    // The first bytes choose the codec and the item's size.
    const int codec = 2 + data[0] % 4;
    const int width = 1 + data[1] % 160;
    const int height = 1 + data[2] % 120;
    const bool key = data[3] & 1;
    const std::vector<uint8_t> packet(data + 4, data + size);
    std::vector<videotest::Packet> packets = {{packet, key}, {packet, false}, {{}, false}};
    auto player = videotest::MakePlayer(codec, width, height, packets);
    if (!player)
        __builtin_trap();
    for (int frame : {0, 1, 2, 0})
        player->GoTo(frame);
    int bytes = 0;
    player->Frame(bytes);

    BlockedCodec blocks;
    if (blocks.SetupCodec(width, height, static_cast<long>(width) * height * 3, 16 * (1 + (data[3] >> 4)),
                          16 * (1 + (data[3] & 15)))) {
        blocks.UnpackMessage(packet.data(), packet.size());
        std::vector<uint8_t> image(static_cast<size_t>(width) * height * 3);
        blocks.PushFrame(image.data(), width * 3);
    }
    return 0;
}
