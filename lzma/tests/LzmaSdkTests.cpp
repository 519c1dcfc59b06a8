// The packaged LZMA SDK sources, as built into this library, round-trip data
// with the settings the SWF body compression uses.
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The SDK passes its allocator object as the first argument; both callbacks ignore it because
// malloc and free need no context.
void* SdkAlloc(void*, size_t size) { return std::malloc(size); }
void SdkFree(void*, void* address) { std::free(address); }
ISzAlloc g_alloc = {SdkAlloc, SdkFree};

std::vector<unsigned char> SampleData(size_t size) {
  std::vector<unsigned char> data(size);
  unsigned state = 12345;
  // Out of 97 bytes the first 80 are text and the last 17 noise: i = 79 takes letter 79 % 19 = 3
  // of the phrase, i = 80 takes the top byte of state.
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    // mostly repetitive text with some noise, so that it compresses
    data[i] = (i % 97 < 80) ? static_cast<unsigned char>("frame shape matrix "[i % 19])
                            : static_cast<unsigned char>(state >> 24);
  }
  return data;
}

TEST(LzmaSdk, EncodeThenDecodeRestoresTheInput) {
  for (size_t size : {size_t(0), size_t(1), size_t(1000), size_t(300000)}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char> input = SampleData(size);

    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 0x1000000;
    props.lc = 3;
    props.lp = 0;
    props.pb = 2;
    props.fb = 128;
    props.numThreads = 1;
    // Small inputs need the fixed 4096 bytes, since headers and the end mark can outgrow the data:
    // size 0 gets 4096 bytes, size 300000 gets 379096.
    std::vector<unsigned char> packed(size + size / 4 + 4096);
    SizeT packedLength = packed.size();
    unsigned char encodedProps[LZMA_PROPS_SIZE];
    SizeT propsSize = LZMA_PROPS_SIZE;
    // packedLength goes in as the capacity and comes back as the length written. The argument 1
    // asks for an end mark, which the status check after decoding relies on.
    ASSERT_EQ(LzmaEncode(packed.data(), &packedLength, input.data(), input.size(), &props, encodedProps,
                         &propsSize, 1, nullptr, &g_alloc, &g_alloc),
              SZ_OK);
    ASSERT_EQ(propsSize, static_cast<SizeT>(LZMA_PROPS_SIZE));
    EXPECT_EQ(encodedProps[0], 3 + 9 * (0 + 5 * 2)) << "lc 3, lp 0, pb 2";

    // The spare byte keeps the buffer non-empty for size 0; outLength withholds it from the
    // decoder.
    std::vector<unsigned char> output(size + 1);
    SizeT outLength = size;
    SizeT inLength = packedLength;
    ELzmaStatus status;
    ASSERT_EQ(LzmaDecode(output.data(), &outLength, packed.data(), &inLength, encodedProps, LZMA_PROPS_SIZE,
                         LZMA_FINISH_END, &status, &g_alloc),
              SZ_OK);
    EXPECT_EQ(status, LZMA_STATUS_FINISHED_WITH_MARK);
    ASSERT_EQ(outLength, size);
    output.resize(size);
    EXPECT_EQ(output, input);
  }
}

}  // namespace
