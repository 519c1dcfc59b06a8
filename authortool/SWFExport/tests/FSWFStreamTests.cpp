/*
 * Checks the byte stream that tags are built in: tag headers, words, bit fields and the appending
 * of one stream to another. Bits fill a byte from its high end, and a byte counts towards the size
 * once it is full, so each test compares whole bytes. The headers are also read back with the
 * parser to show that writer and reader agree.
 */
#include "SWFExport/sdk/FSWFStream.h"
#include "SwfReader/SwfParser.h"
#include "SwfTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Size leaves out a partly filled last byte, so callers fill it before comparing.
Bytes Contents(const FSWFStream& s) {
  Bytes out(s.Size());
  s.WriteToMemory(out.data());
  return out;
}

TEST(FSWFStream, TagHeaders) {
  FSWFStream body;
  for (int i = 0; i < 5; ++i)
    body.WriteByte(static_cast<uint32_t>(i));
  FSWFStream big;
  for (int i = 0; i < 63; ++i)
    big.WriteByte(0xAA);
  struct Case {
    const char* name;
    uint16_t code;
    uint32_t length;
    const FSWFStream* body;
    const char* header;
  };
  // The length field has six bits and 63 marks the long form, so 62 is the longest short body.
  // Codes 59 and 12 take the long form even for small ones.
  const Case cases[] = {
      {"DoInitAction is always long", 59, 5, &body, "FF 0E 05 00 00 00"},
      {"ShowFrame", 1, 0, nullptr, "40 00"},
      {"PlaceObject2 of 63 bytes", 26, 63, &big, "BF 06 3F 00 00 00"},
      {"PlaceObject2 of 62 bytes", 26, 62, nullptr, "BE 06"},
      {"End", 0, 0, nullptr, "00 00"},
      {"DefineScalingGrid", 78, 5, &body, "85 13"},
      {"DoAction short body", 12, 1, nullptr, "3F 03 01 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FSWFStream s;
    s.AppendTag(c.code, c.length, c.body);
    Bytes out = Contents(s);
    Bytes header = Hex(c.header);
    ASSERT_GE(out.size(), header.size());
    EXPECT_EQ(ToHex(Bytes(out.begin(), out.begin() + static_cast<long>(header.size()))), c.header);
    // Without a body just the header is written, whatever length it announces.
    EXPECT_EQ(out.size(), header.size() + (c.body ? c.body->Size() : 0));

    // The parser reads the header back.
    CSwfParser p(out.data(), static_cast<uint32_t>(out.size()));
    uint16_t word = p.GetWord();
    EXPECT_EQ(word >> 6, c.code);
    uint32_t length = word & 0x3F;
    if (length == 0x3F)
      length = p.GetDWord();
    EXPECT_EQ(length, c.length);
  }
}

TEST(FSWFStream, WordsAndBits) {
  FSWFStream s;
  s.WriteWord(0x1234);
  EXPECT_EQ(ToHex(Contents(s)), "34 12");

  FSWFStream bits;
  // 101, then 11, then 000 make 10111000, which is B8.
  bits.WriteBits(5, 3);
  bits.WriteBits(0xFFFFFFFF, 2);  // only the low two bits
  EXPECT_EQ(bits.Size(), 0u) << "a partly filled byte is not counted";
  bits.WriteBits(0, 3);
  EXPECT_EQ(ToHex(Contents(bits)), "B8");
  bits.WriteBits(0xABCDEF01, 32);
  EXPECT_EQ(ToHex(Contents(bits)), "B8 AB CD EF 01");
}

TEST(FSWFStream, AppendWorksAtAnyBitPosition) {
  FSWFStream other;
  other.WriteByte(0xFF);
  other.WriteByte(0x00);
  other.WriteBits(1, 1);  // not completed: not appended

  FSWFStream s;
  // The four bits shift the appended bytes by half a byte: 0, FF, 00, 0 gives 0F F0 00.
  s.WriteBits(0, 4);
  s.Append(&other);
  s.WriteBits(0, 4);
  EXPECT_EQ(ToHex(Contents(s)), "0F F0 00");
}

TEST(FSWFStream, GrowsPastItsFirstCapacity) {
  FSWFStream s;
  for (int i = 0; i < 5000; ++i)
    s.WriteByte(static_cast<uint32_t>(i));
  Bytes out = Contents(s);
  ASSERT_EQ(out.size(), 5000u);
  for (int i = 0; i < 5000; ++i)
    ASSERT_EQ(out[static_cast<size_t>(i)], static_cast<uint8_t>(i));
}

TEST(FSWFStream, AppendToItself) {
  FSWFStream s;
  s.WriteByte(1);
  s.WriteByte(2);
  // The append must stop at the length it started with, or it would chase its own end.
  s.Append(&s);
  EXPECT_EQ(ToHex(Contents(s)), "01 02 01 02");
}

}  // namespace
