// The match finder on its own thread: one and two threads encode the same
// input to streams that decode alike (and to the very same bytes).
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace lzmathreads {

void* ThreadsAlloc(void*, size_t size) { return std::malloc(size); }
void ThreadsFree(void*, void* address) { std::free(address); }
ISzAlloc g_threadsAlloc = {ThreadsAlloc, ThreadsFree};

// Runs of repeated phrases between stretches of noise: long matches, short
// ones and literals.
std::vector<unsigned char> MixedData(size_t size, unsigned seed) {
  std::vector<unsigned char> data(size);
  unsigned state = seed;
  // The text's stride changes with the block. i = 4097 lies in block 1, so its index is 4097 * 2 %
  // 41 = 35; i = 8192 starts block 2, which is noise. The phrase has 40 characters, so index 40
  // picks its terminating zero, still inside the array.
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    const size_t block = i / 4096;
    data[i] = block % 3 == 2 ? static_cast<unsigned char>(state >> 24)
                             : static_cast<unsigned char>("define shape, place object, show frame; "[(i * (block % 5 + 1)) % 41]);
  }
  return data;
}

// Only the thread count varies between calls, so any difference between two streams of one input
// comes from threading. The checks are EXPECT because a fatal gtest assertion cannot be used in a
// function that returns a value.
std::vector<unsigned char> Encode(const std::vector<unsigned char>& input, int threads, unsigned char props[5]) {
  CLzmaEncProps p;
  LzmaEncProps_Init(&p);
  p.level = 5;
  p.dictSize = 0x1000000;
  p.lc = 3;
  p.lp = 0;
  p.pb = 2;
  p.fb = 128;
  p.numThreads = threads;
  std::vector<unsigned char> packed(input.size() + input.size() / 4 + 4096);
  SizeT packedLength = packed.size();
  SizeT propsSize = LZMA_PROPS_SIZE;
  EXPECT_EQ(LzmaEncode(packed.data(), &packedLength, input.data(), input.size(), &p, props, &propsSize, 1, nullptr,
                       &g_threadsAlloc, &g_threadsAlloc),
            SZ_OK);
  // Cuts off the unused capacity, so that comparing two results compares just the encoded bytes.
  packed.resize(packedLength);
  return packed;
}

std::vector<unsigned char> Decode(const std::vector<unsigned char>& packed, const unsigned char props[5], size_t size) {
  // The 16 spare bytes are offered to the decoder, so a stream that yields a few bytes too many
  // gives a longer result and fails the caller's comparison.
  std::vector<unsigned char> output(size + 16);
  SizeT outLength = output.size();
  SizeT inLength = packed.size();
  ELzmaStatus status;
  EXPECT_EQ(LzmaDecode(output.data(), &outLength, packed.data(), &inLength, props, LZMA_PROPS_SIZE, LZMA_FINISH_END,
                       &status, &g_threadsAlloc),
            SZ_OK);
  EXPECT_EQ(status, LZMA_STATUS_FINISHED_WITH_MARK);
  output.resize(outLength);
  return output;
}

TEST(LzmaThreads, OneAndTwoThreadsDecodeAlike) {
  // Sizes up to 8192 would hold text only; 70000 and 1000000 also reach the noise blocks.
  for (size_t size : {size_t(0), size_t(1), size_t(5), size_t(70000), size_t(1000000)}) {
    SCOPED_TRACE(size);
    const std::vector<unsigned char> input = MixedData(size, static_cast<unsigned>(size) + 7);
    unsigned char props1[LZMA_PROPS_SIZE], props2[LZMA_PROPS_SIZE];
    const std::vector<unsigned char> one = Encode(input, 1, props1);
    const std::vector<unsigned char> two = Encode(input, 2, props2);
    EXPECT_EQ(Decode(one, props1, size), input);
    EXPECT_EQ(Decode(two, props2, size), input);
    EXPECT_EQ(one, two) << "the tree sees the same calls on either thread";
  }
}

// LzmaEncode creates and destroys its encoder within the call, so each of the 20 rounds sets up
// its threads anew, and decoding shows that the round's output is whole.
TEST(LzmaThreads, ManyEncodersInARowStartAndStopTheirWorkers) {
  const std::vector<unsigned char> input = MixedData(20000, 3);
  for (int i = 0; i < 20; ++i) {
    unsigned char props[LZMA_PROPS_SIZE];
    const std::vector<unsigned char> packed = Encode(input, 2, props);
    ASSERT_EQ(Decode(packed, props, input.size()), input);
  }
}

}  // namespace lzmathreads
