// The output stream: every record encoder against its exact bytes, each record
// read back by the parser equal to what was written.
#include "SWFExport/SRECORD.h"
#include "SwfReader/SwfParser.h"
#include "SwfTestSupport.h"

#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace {

// Writes with a fresh recorder over a memory file and returns the bytes.
Bytes Written(const std::function<void(ScriptRecorder&)>& write) {
  // The file is read only after Flush, since the recorder holds back short output in its buffer
  // and the last bytes would otherwise be absent.
  CMemFile file;
  ScriptRecorder rec;
  rec.Attach(&file);
  write(rec);
  rec.Flush();
  return FileBytes(file);
}

// The first four are 16.16 fixed point, so 0x10000 is 1; tx and ty are plain integers.
MATRIX Matrix(int a, int b, int c, int d, int tx, int ty) { return MATRIX{a, b, c, d, tx, ty}; }

// Bit 1 of flags says that the multipliers (aa, ra, ga, ba) count, bit 2 the addends (ab, rb, gb,
// bb). A multiplier of 256 is neutral. Alpha comes first in the arguments. The casts cut to 16
// bits, so callers must stay within that range.
ColorTransform Cx(int flags, int aa, int ab, int ra, int rb, int ga, int gb, int ba, int bb) {
  ColorTransform cx;
  cx.flags = flags;
  cx.aa = static_cast<int16_t>(aa);
  cx.ab = static_cast<int16_t>(ab);
  cx.ra = static_cast<int16_t>(ra);
  cx.rb = static_cast<int16_t>(rb);
  cx.ga = static_cast<int16_t>(ga);
  cx.gb = static_cast<int16_t>(gb);
  cx.ba = static_cast<int16_t>(ba);
  cx.bb = static_cast<int16_t>(bb);
  return cx;
}

// A header word is the code shifted left by 6 plus the length, low byte first: ShowFrame, code 1
// and empty, is 0x0040. The value 0x3F in the length bits announces a 32-bit length instead, so
// code 21 gives 0x057F, then 1000 as E8 03 00 00.
TEST(Recorder, ShortAndLongTagHeaders) {
  EXPECT_EQ(ToHex(Written([](ScriptRecorder& r) { r.ShowFrame(); })), "40 00");

  Bytes longTag = Written([](ScriptRecorder& r) {
    // The second argument 1 asks for the long form from the start; 0 reserves the two-byte header.
    r.StartTag(21, 1);
    Bytes body(1000, 0xAB);
    r.PutData(body.data(), 1000);
    r.FinishTag();
  });
  ASSERT_EQ(longTag.size(), 1006u);
  EXPECT_EQ(ToHex(longTag.data(), 6), "7F 05 E8 03 00 00");

  // Read back: the header gives code and length.
  for (const Bytes* tag : {&longTag}) {
    CSwfParser p(const_cast<uint8_t*>(tag->data()), static_cast<uint32_t>(tag->size()));
    uint16_t word = p.GetWord();
    EXPECT_EQ(word >> 6, 21);
    EXPECT_EQ(word & 0x3F, 0x3F);
    EXPECT_EQ(p.GetDWord(), 1000u);
  }
}

// Promotion turns a two-byte header into six, so the body already written has to move by four
// bytes. The bytes before and after the tag show that its neighbours are neither overwritten nor
// displaced.
TEST(Recorder, ShortHeaderTagWithALongBodyIsPromotedToTheLongForm) {
  Bytes body(100);
  for (size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<uint8_t>(i);
  Bytes written = Written([&](ScriptRecorder& r) {
    r.PutByte(0xEE);  // something before the tag
    r.StartTag(12, 0);
    r.PutData(body.data(), static_cast<int>(body.size()));
    r.FinishTag();
    r.PutByte(0xDD);  // and after it
  });
  EXPECT_EQ(written, Cat({{0xEE}, Tag(12, body), {0xDD}}));

  // 62 body bytes still fit the short form.
  Bytes fits = Written([&](ScriptRecorder& r) {
    // 62 is the largest short length, as 63 is the mark of the long form: 12 << 6 plus 62 is
    // 0x033E.
    r.StartTag(12, 0);
    r.PutData(body.data(), 62);
    r.FinishTag();
  });
  EXPECT_EQ(ToHex(fits.data(), 2), "3E 03");
  EXPECT_EQ(fits.size(), 64u);
}

// Without an attached file the recorder only counts. The 100-byte body forces the promotion, so
// the header counts 6 and not 2, and the final Flush must not add the buffered bytes a second
// time.
TEST(Recorder, CountingModeCountsEveryByteOnce) {
  ScriptRecorder r;
  r.StartTag(12, 0);
  Bytes body(100, 1);
  r.PutData(body.data(), 100);
  r.FinishTag();
  r.ShowFrame();
  r.Flush();
  EXPECT_EQ(r.GetPos(), 6 + 100 + 2);
}

struct RecordCase {
  const char* name;
  std::function<void(ScriptRecorder&)> write;
  const char* hex;
};

TEST(Recorder, RecordBytes) {
  // Two zero bits say no scale and no rotation, then five give the width 6, as 20 needs five bits
  // and a sign. 010100 and 000000 follow: 19 bits, padded to 0C A0 00. For the identity the width
  // is 0 and one byte is enough.
  const MATRIX translate = Matrix(0x10000, 0, 0, 0x10000, 20, 0);
  const MATRIX identity = Matrix(0x10000, 0, 0, 0x10000, 0, 0);
  // The order is left, right, top, bottom. 11000 takes 14 bits and a sign, so the width is 15 and
  // the record 5 + 4 * 15 = 65 bits, nine bytes.
  const SRECT stage{0, 11000, 0, 8000};
  // Unlike a zero translation, a zero rectangle keeps a width of 1: 00001 and four zero bits make
  // 08 00.
  const SRECT zero{0, 0, 0, 0};
  // The bits are 1 for addends, 0 for multipliers, 0110 for a width of 6 (30 needs five and a
  // sign), then 10, 20 and 30: exactly 24 bits.
  const ColorTransform addOnly = Cx(2, 256, 0, 256, 10, 256, 20, 256, 30);
  const RecordCase cases[] = {
      {"identity matrix", [&](ScriptRecorder& r) { r.PutMatrix(&identity); }, "00"},
      {"null matrix", [&](ScriptRecorder& r) { r.PutMatrix(nullptr); }, "00"},
      {"translate (20,0)", [&](ScriptRecorder& r) { r.PutMatrix(&translate); }, "0C A0 00"},
      {"stage rect", [&](ScriptRecorder& r) { r.PutRect(&stage); }, "78 00 05 5F 00 00 0F A0 00"},
      {"zero rect", [&](ScriptRecorder& r) { r.PutRect(&zero); }, "08 00"},
      {"add-only cxform", [&](ScriptRecorder& r) { r.PutColorTransform(&addOnly, 0); }, "98 A5 1E"},
      {"sound info SyncStop", [&](ScriptRecorder& r) {
         // In mode 2 the points, the loop count and the envelope passed along are all dropped;
         // just the flag byte is written.
         SoundEnvelope env;
         env.Append({0, 100, 200});
         r.PutSoundInfo(&env, 10, 20, 3, 2);
       }, "20"},
      {"sound info all fields", [&](ScriptRecorder& r) {
         SoundEnvelope env;
         // 1F is the mode bit 10 plus one bit for each part present. In, out and loops follow,
         // then the number of envelope points and the point itself, its position in four bytes and
         // each level in two.
         env.Append({0x44, 0x1000, 0x2000});
         r.PutSoundInfo(&env, 1, 2, 3, 1);
       }, "1F 01 00 00 00 02 00 00 00 03 00 01 44 00 00 00 00 10 00 20"},
      {"sound info neutral envelope", [&](ScriptRecorder& r) {
         SoundEnvelope env;
         // Full level on both sides from the start, one loop and zero points are the defaults, so
         // no flag is set and nothing follows.
         env.Append({0, 32768, 32768});
         r.PutSoundInfo(&env, 0, 0, 1, 0);
       }, "00"},
      {"rgb", [&](ScriptRecorder& r) {
         SRGB c;
         // Alpha sits in the top byte of the value but is written last, and only when the second
         // argument is 1.
         c.all = 0x80112233;
         r.PutColor(c, 0);
         r.PutColor(c, 1);
       }, "11 22 33 11 22 33 80"},
      {"string", [&](ScriptRecorder& r) { r.PutString("ab"); }, "61 62 00"},
      {"utf-16 string", [&](ScriptRecorder& r) { r.PutString(u"a\u00e9\u20ac"); }, "61 C3 A9 E2 82 AC 00"},
      {"words", [&](ScriptRecorder& r) {
         r.PutWord(0x1234);
         r.PutDWord(0x89ABCDEF);
       }, "34 12 EF CD AB 89"},
      {"bits", [&](ScriptRecorder& r) {
         // 101 and 11 give 10111, padded with zeros to B8. A negative value is cut to the width
         // asked for, and a width of 0 writes nothing whatever the value.
         r.InitBits();
         r.PutBits(5, 3);
         r.PutBits(-1, 2);
         r.PutBits(0x1FF, 0);
         r.FlushBits();
       }, "B8"},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToHex(Written(c.write)), c.hex);
  }
}

// Both the colour passed in and its alpha are replaced: the alpha comes out as FF although neither
// colour has it in its top byte.
TEST(Recorder, OutlineModeWritesTheOutlineColour) {
  Bytes b = Written([](ScriptRecorder& r) {
    r.outlineOnly = true;
    r.outlineColor.all = 0x00445566;
    SRGB c;
    c.all = 0x10112233;
    r.PutColor(c, 0);
    r.PutColor(c, 1);
  });
  EXPECT_EQ(ToHex(b), "44 55 66 44 55 66 FF");
}

TEST(Recorder, TraceOfTheTagsWritten) {
  struct Sink : SwfTraceSink {
    std::string text;
    void Dump(const char* format, ...) override {
      char buf[256];
      va_list args;
      va_start(args, format);
      std::vsnprintf(buf, sizeof buf, format, args);
      va_end(args);
      text += buf;
    }
  } sink;
  Written([&](ScriptRecorder& r) {
    r.dumpTags = true;
    r.dumpTarget = &sink;
    // This byte puts the first tag at position 1, which shows that pos is the start of the header.
    // The second starts at 3, after the two header bytes of ShowFrame; its len of 2 leaves the
    // header out.
    r.PutByte(0);
    r.ShowFrame();
    r.RemoveObject2(3);
  });
  EXPECT_EQ(sink.text,
            "<SwfTag code=1 pos=1 len=0 >\n</SwfTag>\n"
            "<SwfTag code=28 pos=3 len=2 >\n</SwfTag>\n");
}

// A tag dropped while what came before it still waits in the buffer (here
// the file header) takes only its own bytes with it, in a file and in
// counting mode.
TEST(Recorder, AbandonedTagLeavesTheBytesBeforeIt) {
  CMemFile file;
  ScriptRecorder withFile;
  ScriptRecorder counting;
  const SRECT stage{0, 0, 0, 0};
  for (ScriptRecorder* r : {&withFile, &counting}) {
    if (r == &withFile)
      r->Attach(&file);
    // The header cannot be final yet: the file length 18 and the frame count 1 in the expected
    // bytes depend on what follows.
    r->Create(&stage, 12 << 16, 10, kSwfCompressionNone);
    r->StartTag(12, 1);
    r->PutByte(7);
    r->AbandonTag();
    r->ShowFrame();
    r->StartTag(43, 1);
    r->PutString("dropped after a flush");
    r->AbandonTag();
    r->Close();
  }
  // After the header come just ShowFrame (40 00) and the end tag (00 00) that Close adds. No byte
  // of tags 12 and 43 is left, and the length field agrees with the 18 that the counting recorder
  // reports.
  EXPECT_EQ(ToHex(FileBytes(file)), "46 57 53 0A 12 00 00 00 08 00 00 0C 01 00 40 00 00 00");
  EXPECT_EQ(counting.GetPos(), 18);
}

// Cutting back inside an open tag keeps the tag open: its header counts
// only what stays, whether the bytes taken back still wait in the buffer or
// were already flushed to the file.
TEST(Recorder, CuttingBackKeepsTheOpenTag) {
  // 4 bytes still fit the 512-byte buffer, 2000 do not, so the two rounds take back pending and
  // already written bytes.
  for (const int filler : {4, 2000}) {
    SCOPED_TRACE(filler);
    const Bytes bytes = Written([&](ScriptRecorder& r) {
      r.StartTag(14, 1);
      r.PutByte(0xAA);
      const int at = r.GetPos();
      for (int i = 0; i < filler; ++i)
        r.PutByte(0x55);
      r.CutBack(at);
      r.PutByte(0xBB);
      r.FinishTag();
      // An empty tag behind the cut one shows that writing goes on at the right place: 00 03 must
      // follow BB directly, with no 0x55 between.
      r.StartTag(12, 0);
      r.FinishTag();
    });
    EXPECT_EQ(ToHex(bytes), "BF 03 02 00 00 00 AA BB 00 03");
  }
}

TEST(Recorder, CountBits) {
  // The count leaves out a sign bit: 11000 gives 14, while the rectangle record above, being
  // signed, uses 15. Zero needs no bits.
  const std::pair<unsigned, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {15, 4}, {16, 5},
                                            {255, 8}, {11000, 14}, {0x7FFFFFFF, 31}, {0xFFFFFFFF, 32}};
  for (auto [value, bits] : cases)
    EXPECT_EQ(Recorder::CountBits(value), bits) << value;
  // CheckMag yields the larger of the first argument's magnitude and the second argument, so it
  // can carry a running maximum over several fields.
  EXPECT_EQ(Recorder::CheckMag(-7, 3), 7);
  EXPECT_EQ(Recorder::CheckMag(2, 3), 3);
}

TEST(Recorder, PutDataOfExactlyTheFreeRoomBypassesTheBuffer) {
  for (int length : {510, 511}) {
    SCOPED_TRACE(length);
    CMemFile file;
    Recorder r;
    r.Attach(&file);
    r.PutByte(1);
    Bytes block(static_cast<size_t>(length), 2);
    r.PutData(block.data(), length);
    // 1 pending + 511 = 512 is written through at once; 510 stays buffered.
    EXPECT_EQ(file.GetLength(), length == 511 ? 512u : 0u);
    // The position includes bytes still in the buffer, so it is the same before and after the
    // flush, whatever the file length says.
    EXPECT_EQ(r.GetPos(), 1 + length);
    r.Flush();
    EXPECT_EQ(file.GetLength(), static_cast<uint64_t>(1 + length));
  }
}

TEST(Recorder, RecordsReadBackEqual) {
  // The fixed seed makes a failing round repeat on the next run.
  std::mt19937 rng(7);
  auto value = [&](int bits) {
    int32_t limit = (1 << bits) - 1;
    return std::uniform_int_distribution<int32_t>(-limit, limit)(rng);
  };
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    // Widths run from 1 to 29, so values stay below 1 << 29 and their signed form of at most 30
    // bits fits a five-bit width field.
    int bits = 1 + i % 29;
    MATRIX m = Matrix(value(bits), value(bits), value(bits), value(bits), value(bits), value(bits));
    // Unit scale in each fifth round and no rotation in each seventh make the writer leave those
    // parts out; round 0 does both at once.
    if (i % 5 == 0)
      m.a = m.d = 0x10000;
    if (i % 7 == 0)
      m.b = m.c = 0;
    SRECT rect{value(bits), value(bits), value(bits), value(bits)};
    // At most 14 bits, so values up to 16383 survive the 16-bit casts in Cx, and with a sign they
    // need 15, the most a four-bit width can state.
    int cbits = 1 + i % 14;
    ColorTransform cx = Cx(i % 4, value(cbits), value(cbits), value(cbits), value(cbits), value(cbits),
                           value(cbits), value(cbits), value(cbits));
    bool alpha = i % 2 == 0;

    // The three records share one stream, so a wrong length in one would also spoil those after
    // it. The position after reading must equal the size: no byte left over, none too many.
    Bytes b = Written([&](ScriptRecorder& r) {
      r.PutMatrix(&m);
      r.PutRect(&rect);
      r.PutColorTransform(&cx, alpha ? 1 : 0);
    });
    CSwfParser p(b.data(), static_cast<uint32_t>(b.size()));
    MATRIX m2;
    p.GetMatrix(&m2);
    SRECT rect2 = p.GetRect();
    CXFORM cx2;
    p.GetColorTransform(&cx2, alpha);
    EXPECT_FALSE(p.Overrun());
    EXPECT_EQ(p.GetPos(), b.size());
    EXPECT_TRUE(MatrixEqual(&m, &m2));
    EXPECT_TRUE(RectEqual(&rect, &rect2));
    EXPECT_EQ(cx2.flags, cx.flags);
    // Parts are compared only when their flag was written. Alpha that did not travel must come
    // back neutral, 256 as multiplier and 0 as addend.
    if (cx.flags & 1) {
      EXPECT_EQ(cx2.ra, cx.ra);
      EXPECT_EQ(cx2.ga, cx.ga);
      EXPECT_EQ(cx2.ba, cx.ba);
      EXPECT_EQ(cx2.aa, alpha ? cx.aa : 256);
    }
    if (cx.flags & 2) {
      EXPECT_EQ(cx2.rb, cx.rb);
      EXPECT_EQ(cx2.gb, cx.gb);
      EXPECT_EQ(cx2.bb, cx.bb);
      EXPECT_EQ(cx2.ab, alpha ? cx.ab : 0);
    }
  }
}

}  // namespace
