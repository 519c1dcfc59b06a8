/*
 * Feeds hand-written bytes to CSwfParser and compares the decoded values, the position and the
 * overrun flag with figures worked out from the bits. The tests share no state: each builds its
 * parsers over local buffers, which are read in place and, for ids, written to. Bit fields and
 * whole-byte reads mix, so several tests pin where reading goes on after a field that ends inside
 * a byte.
 */
#include "SwfReader/SwfParser.h"
#include "SWFExport/tests/SwfTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SwfParser, Rect) {
  // 0x78 starts with 01111, so four fields of 15 bits follow: 5 + 60 = 65 bits, ending one bit
  // into the ninth byte.
  Bytes b = Hex("78 00 05 5F 00 00 0F A0 00");
  CSwfParser p(b.data(), static_cast<uint32_t>(b.size()));
  SRECT r = p.GetRect();
  EXPECT_EQ(r.xmin, 0);
  EXPECT_EQ(r.xmax, 11000);
  EXPECT_EQ(r.ymin, 0);
  EXPECT_EQ(r.ymax, 8000);
  EXPECT_EQ(p.GetPos(), 9u);
  EXPECT_FALSE(p.Overrun());
}

TEST(SwfParser, EmptyMatrixByte) {
  // Two clear flags and a zero 5-bit width take 7 bits; the eighth is padding, so the next byte
  // read is 0x77.
  Bytes b = Hex("00 77");
  CSwfParser p(b.data(), 2);
  MATRIX m;
  p.GetMatrix(&m);
  EXPECT_EQ(m.a, 0x10000);
  EXPECT_EQ(m.d, 0x10000);
  EXPECT_EQ(m.b, 0);
  EXPECT_EQ(m.c, 0);
  EXPECT_EQ(m.tx, 0);
  EXPECT_EQ(m.ty, 0);
  EXPECT_EQ(p.GetPos(), 1u);
  EXPECT_EQ(p.GetByte(), 0x77);
}

TEST(SwfParser, SignedAndUnsignedBits) {
  Bytes b = Hex("F8 F8");
  CSwfParser p(b.data(), 2);
  EXPECT_EQ(p.GetSBits(5), -1);
  p.InitBits();
  p.SetPos(1);
  EXPECT_EQ(p.GetBits(5), 31u);
  EXPECT_EQ(p.GetSBits(0), 0);
}

TEST(SwfParser, ColorTransformWithoutMultiplyTerms) {
  // The bits are 1 0 0110 (add terms, no multiply terms, 6-bit fields), then 001010, 010100 and
  // 011110: 10, 20 and 30.
  Bytes b = Hex("98 A5 1E");
  CSwfParser p(b.data(), 3);
  CXFORM cx;
  p.GetColorTransform(&cx, false);
  EXPECT_EQ(cx.flags, 2);
  EXPECT_EQ(cx.aa, 256);
  EXPECT_EQ(cx.ab, 0);
  EXPECT_EQ(cx.ra, 256);
  EXPECT_EQ(cx.rb, 10);
  EXPECT_EQ(cx.gb, 20);
  EXPECT_EQ(cx.bb, 30);
}

TEST(SwfParser, IdsAreClearedAsTheyAreRead) {
  Bytes b = Hex("34 12 56");
  CSwfParser p(b.data(), 3);
  EXPECT_EQ(p.GetIDFromStream(), 0x1234);
  EXPECT_EQ(ToHex(b), "00 00 56");
}

TEST(SwfParser, ByteReadAbandonsAPartlyReadByte) {
  Bytes b = Hex("E0 42 80");
  CSwfParser p(b.data(), 3);
  EXPECT_EQ(p.GetBits(3), 7u);
  EXPECT_EQ(p.GetByte(), 0x42);
  EXPECT_EQ(p.GetBits(1), 1u) << "bits continue with the next whole byte";
}

TEST(SwfParser, GradientAndColor) {
  // Spread 1, interpolation 1, two records with alpha, focal point 0x0180.
  Bytes b = Hex("52 00 FF 00 00 80 FF 00 FF 00 40 80 01 11 22 33");
  CSwfParser p(b.data(), static_cast<uint32_t>(b.size()));
  GRADIENT g;
  p.GetGradient(&g, true, true);
  EXPECT_EQ(g.spreadAndInterpolation, 5);
  EXPECT_EQ(g.count, 2);
  EXPECT_EQ(g.hasAlpha, 1);
  EXPECT_EQ(g.records[0].red, 0xFF);
  EXPECT_EQ(g.records[0].alpha, 0x80);
  EXPECT_EQ(g.records[1].ratio, 0xFF);
  EXPECT_EQ(g.records[1].alpha, 0x40);
  EXPECT_EQ(g.focalPoint, 0x0180);
  EXPECT_EQ(p.GetColor(), 0x112233u);
  EXPECT_FALSE(p.Overrun());
}

TEST(SwfParser, ReadsPastTheEndGiveZeroAndAreFlagged) {
  Bytes b = Hex("FF");
  CSwfParser p(b.data(), 1);
  EXPECT_EQ(p.GetWord(), 0x00FF);
  EXPECT_TRUE(p.Overrun());
  EXPECT_EQ(p.GetDWord(), 0u);
  EXPECT_EQ(p.GetBits(32), 0u);
  SRECT r = p.GetRect();
  EXPECT_EQ(r.xmax, 0);
  uint32_t length = 7;
  EXPECT_EQ(p.GetString(&length), nullptr);
  EXPECT_EQ(length, 0u);
  // Failed reads leave the position at the end of the buffer.
  EXPECT_EQ(p.GetPos(), 1u);

  Bytes unterminated = Hex("41 42");
  CSwfParser q(unterminated.data(), 2);
  EXPECT_EQ(q.GetString(nullptr), nullptr);
  EXPECT_TRUE(q.Overrun());

  Bytes one = Hex("12");
  CSwfParser r2(one.data(), 1);
  EXPECT_EQ(r2.GetIDFromStream(), 0);
  EXPECT_EQ(one[0], 0x12) << "a half id is neither read nor cleared";
}

}  // namespace
