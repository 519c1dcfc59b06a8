// The file header, the movie-level tags and the compression of the body.
#include "SWFExport/SRECORD.h"
#include "SwfReader/SwfReader.h"
#include "SwfTestSupport.h"

#include "mivrel/File.h"

#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <functional>
#include <random>

namespace {

// Coordinates are in twips, 20 to a pixel. The larger value, 11000, needs 14 bits plus a sign bit,
// so the RECT takes 5 + 4 * 15 = 65 bits, rounded up to 9 bytes.
const SRECT kStage{0, 11000, 0, 8000};  // 550 x 400 pixels
// 16.16 fixed point: 24 << 16. The header keeps only 8.8, which is the byte pair "00 18" in the
// expected dumps.
constexpr int k24fps = 0x180000;

uint32_t LE32(const Bytes& b, size_t at) {
  // The top byte is cast before its shift because a uint8_t promotes to signed int, where a value
  // of 0x80 or more would reach the sign bit. There is no bounds check: the caller must know that
  // at + 3 is inside b.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A movie whose body compresses well: frames of labels.
void WriteFrames(ScriptRecorder& r, int frames) {
  SRGB white;
  white.all = 0xFFFFFFFF;
  r.SetBackgroundColor(white);
  for (int i = 0; i < frames; ++i) {
    r.WriteFrameLabel(u"a frame label that repeats");
    r.ShowFrame();
  }
}

// Runs one whole recording in memory. The file is declared before the recorder so that it outlives
// it, and the bytes are read only after Close, which writes the End tag and settles the length,
// frame count and compression.
Bytes WriteMovie(int version, SwfCompressionType kind, const std::function<void(ScriptRecorder&)>& body) {
  CMemFile file;
  ScriptRecorder r;
  r.Attach(&file);
  r.Create(&kStage, k24fps, static_cast<unsigned char>(version), kind);
  body(r);
  r.Close();
  return FileBytes(file);
}

Bytes Inflate(const uint8_t* data, size_t size, size_t expected) {
  // The spare byte lets a body that is one byte too long still decode, so the caller's comparison
  // shows the difference; anything longer fails here, as uncompress runs out of room.
  Bytes out(expected + 1);
  uLongf outLen = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &outLen, data, static_cast<uLong>(size)), Z_OK);
  out.resize(outLen);
  return out;
}

// Decodes the LZMA body of a "ZWS" file with liblzma, an independent decoder:
// the SWF's 5 property bytes and an unknown size make the header of the
// ".lzma" form that lzma_alone_decoder reads; the end marker ends the stream.
Bytes LzmaDecodeWithLiblzma(const Bytes& zws) {
  Bytes alone(zws.begin() + 12, zws.begin() + 17);
  // Eight 0xFF bytes are the "size unknown" value of the .lzma header, so the decoder relies on
  // the end marker instead of a count.
  alone.insert(alone.end(), 8, 0xFF);
  alone.insert(alone.end(), zws.begin() + 17, zws.end());
  lzma_stream strm = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_alone_decoder(&strm, UINT64_MAX), LZMA_OK);
  // The length at offset 4 includes the 8 header bytes that are not in the body, so the buffer has
  // 72 bytes to spare and a full buffer can't be what stops a correct stream.
  Bytes out(LE32(zws, 4) + 64);
  strm.next_in = alone.data();
  strm.avail_in = alone.size();
  strm.next_out = out.data();
  strm.avail_out = out.size();
  // All input and output space is given at once, so a single call must reach the end marker; any
  // other result than LZMA_STREAM_END means a damaged or unterminated stream.
  lzma_ret rc = lzma_code(&strm, LZMA_FINISH);
  EXPECT_EQ(rc, LZMA_STREAM_END);
  out.resize(strm.total_out);
  lzma_end(&strm);
  return out;
}

// The 25 bytes (0x19) are 8 of signature, version and length, 9 of RECT, 2 of frame rate, 2 of
// frame count, then two tags of 2 bytes. ShowFrame is code 1 with length 0, so its word is 1 << 6
// = 0x0040, stored as "40 00".
TEST(ScriptRecorder, HeaderOfAnUncompressedMovie) {
  Bytes b = WriteMovie(10, kSwfCompressionNone, [](ScriptRecorder& r) { r.ShowFrame(); });
  // FWS 10, length 23, RECT, 24 fps, 1 frame, ShowFrame, End.
  EXPECT_EQ(ToHex(b), "46 57 53 0A 19 00 00 00 78 00 05 5F 00 00 0F A0 00 00 18 01 00 40 00 00 00");
}

// Zlib needs version 6 and LZMA needs version 13. LZMA asked for at version 12 falls back to zlib,
// and at version 5 all the way to no compression; the version byte itself stays as asked.
TEST(ScriptRecorder, SignatureFollowsTheVersionFallbacks) {
  struct Case {
    int version;
    SwfCompressionType asked;
    char signature;
  };
  const Case cases[] = {
      {5, kSwfCompressionZlib, 'F'},  {6, kSwfCompressionZlib, 'C'},  {12, kSwfCompressionLZMA, 'C'},
      {13, kSwfCompressionLZMA, 'Z'}, {5, kSwfCompressionLZMA, 'F'},  {13, kSwfCompressionNone, 'F'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " asked " << c.asked);
    // The movie has to be long and repetitive: a body that compression can't shrink is stored as
    // "F" whatever was asked, which would hide the fallback under test.
    Bytes b = WriteMovie(c.version, c.asked, [](ScriptRecorder& r) { WriteFrames(r, 200); });
    EXPECT_EQ(b[0], c.signature);
    EXPECT_EQ(b[3], c.version);
  }
}

TEST(ScriptRecorder, ZlibBodyInflatesToTheUncompressedBody) {
  auto frames = [](ScriptRecorder& r) { WriteFrames(r, 300); };
  Bytes plain = WriteMovie(10, kSwfCompressionNone, frames);
  Bytes packed = WriteMovie(10, kSwfCompressionZlib, frames);
  ASSERT_EQ(packed[0], 'C');
  EXPECT_LT(packed.size(), plain.size());
  EXPECT_EQ(LE32(packed, 4), plain.size()) << "the length is that of the uncompressed file";
  // The first 8 bytes stay uncompressed in both files, so the zlib stream starts at offset 8 and
  // is compared with the plain file from the same offset.
  Bytes body = Inflate(packed.data() + 8, packed.size() - 8, plain.size() - 8);
  EXPECT_EQ(body, Bytes(plain.begin() + 8, plain.end()));
}

TEST(ScriptRecorder, LzmaBodyDecodesWithLiblzmaToTheUncompressedBody) {
  auto frames = [](ScriptRecorder& r) { WriteFrames(r, 300); };
  Bytes plain = WriteMovie(13, kSwfCompressionNone, frames);
  Bytes packed = WriteMovie(13, kSwfCompressionLZMA, frames);
  ASSERT_EQ(packed[0], 'Z');
  EXPECT_EQ(std::string(packed.begin(), packed.begin() + 3), "ZWS");
  EXPECT_EQ(LE32(packed, 4), plain.size());
  // The 17 bytes left out are the 8-byte header, this 4-byte length and the 5 property bytes, so
  // the count covers only the compressed data.
  EXPECT_EQ(LE32(packed, 8), packed.size() - 17) << "bytes 8 to 11 hold the LZMA data length";
  // The three settings are packed into one byte as lc + 9 * (lp + 5 * pb), here 93.
  EXPECT_EQ(packed[12], 3 + 9 * (0 + 5 * 2)) << "lc 3, lp 0, pb 2";
  EXPECT_EQ(LE32(packed, 13), 0x1000000u) << "16 MiB dictionary";
  EXPECT_EQ(LzmaDecodeWithLiblzma(packed), Bytes(plain.begin() + 8, plain.end()));
}

TEST(ScriptRecorder, BodyThatDoesNotShrinkStaysUncompressed) {
  // The fixed seed gives the same noise in each run, so whether it compresses can't vary between
  // runs.
  std::mt19937 rng(3);
  Bytes noise(5000);
  for (auto& b : noise)
    b = static_cast<uint8_t>(rng());
  struct Case {
    const char* name;
    std::function<void(ScriptRecorder&)> body;
  };
  const Case cases[] = {
      {"tiny movie", [](ScriptRecorder& r) { r.ShowFrame(); }},
      {"random data", [&](ScriptRecorder& r) {
         r.StartTag(87, 1);
         r.PutData(noise.data(), static_cast<int>(noise.size()));
         r.FinishTag();
         r.ShowFrame();
       }},
  };
  for (const Case& c : cases) {
    // Each kind is paired with a version that allows it; otherwise the version fallback alone
    // could give the "F" file and the size comparison would go untested.
    for (auto [version, kind] : {std::pair{10, kSwfCompressionZlib}, std::pair{13, kSwfCompressionLZMA}}) {
      SCOPED_TRACE(testing::Message() << c.name << " kind " << kind);
      // The reference uses the same version as the packed movie, since the version byte is part of
      // the comparison.
      Bytes plain = WriteMovie(version, kSwfCompressionNone, c.body);
      Bytes packed = WriteMovie(version, kind, c.body);
      EXPECT_EQ(packed, plain) << "an \"F\" file with the length field and body unchanged";
    }
  }
}

TEST(ScriptRecorder, CompressedMoviesReadBackLikeTheUncompressedOne) {
  auto frames = [](ScriptRecorder& r) { WriteFrames(r, 50); };
  Bytes plain = WriteMovie(10, kSwfCompressionNone, frames);
  Bytes packed = WriteMovie(10, kSwfCompressionZlib, frames);
  ASSERT_EQ(packed[0], 'C');
  CSwfReader reader;
  auto a = reader.Read(plain.data(), plain.size(), true);
  auto b = reader.Read(packed.data(), packed.size(), true);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->m_data, b->m_data);
  EXPECT_EQ(b->m_frameCount, 50);
  EXPECT_EQ(b->m_frameRate, 24);
  EXPECT_TRUE(RectEqual(&b->m_frameRect, &kStage));
}

// A side of 40000 needs 17 bits with its sign, so the RECT grows to 5 + 4 * 17 = 73 bits, or 10
// bytes. Everything already written behind it, the colour tag and the first ShowFrame included,
// must move up by one byte.
TEST(ScriptRecorder, SetHeaderDataGrowsTheStageRectAndMovesTheRest) {
  CMemFile file;
  ScriptRecorder r;
  r.Attach(&file);
  r.Create(&kStage, k24fps, 10, kSwfCompressionNone);
  EXPECT_EQ(r.rectSize, 9);
  SRGB red;
  red.all = 0xFFFF0000;
  r.SetBackgroundColor(red);
  r.ShowFrame();
  const SRECT big{0, 40000, 0, 16000};  // 2000 x 800 pixels
  r.SetHeaderData(&big, 0x1E0000);      // 30 fps
  EXPECT_EQ(r.rectSize, 10);
  SRGB blue;
  blue.all = 0xFF0000FF;
  // Writing at the offset noted before the move would land one byte early and damage the tags; the
  // checks below expect a single colour tag holding blue.
  r.SetBackgroundColor(blue);  // rewritten where the tag has moved to
  r.ShowFrame();
  r.Close();

  Bytes b = FileBytes(file);
  EXPECT_EQ(LE32(b, 4), b.size());
  CSwfReader reader;
  auto swf = reader.Read(b.data(), b.size(), true);
  ASSERT_TRUE(swf);
  EXPECT_TRUE(RectEqual(&swf->m_frameRect, &big));
  EXPECT_EQ(swf->m_frameRate, 30);
  EXPECT_EQ(swf->m_frameCount, 2);
  // Background, two ShowFrames, End.
  ASSERT_EQ(swf->m_tags.size(), 4u);
  EXPECT_EQ(swf->m_tags[0]->m_code, 9);
  EXPECT_EQ(ToHex(swf->m_tags[0]->m_data, 3), "00 00 FF");
  EXPECT_EQ(swf->m_tags[1]->m_code, 1);
  EXPECT_EQ(swf->m_tags[3]->m_code, 0);
}

TEST(ScriptRecorder, SetHeaderDataOfTheSameSizeRewritesInPlace) {
  CMemFile file;
  ScriptRecorder r;
  r.Attach(&file);
  r.Create(&kStage, k24fps, 10, kSwfCompressionNone);
  r.ShowFrame();
  const SRECT other{0, 10000, 0, 9000};
  // 10000 still fits in 15 bits, so the RECT stays at 9 bytes and nothing moves. A rate of 0 keeps
  // the old one: the dump still has "00 18".
  r.SetHeaderData(&other, 0);
  r.Close();
  Bytes b = FileBytes(file);
  EXPECT_EQ(ToHex(b), "46 57 53 0A 19 00 00 00 78 00 04 E2 00 00 11 94 00 00 18 01 00 40 00 00 00");
}

// The first call places the tag and later calls overwrite its colour, even with frames written in
// between. The alpha byte is dropped, so 0xFF778899 is stored as "77 88 99".
TEST(ScriptRecorder, SeveralBackgroundColoursLeaveOneTagWithTheLast) {
  Bytes b = WriteMovie(10, kSwfCompressionNone, [](ScriptRecorder& r) {
    for (uint32_t c : {0xFF112233u, 0xFF445566u, 0xFF778899u}) {
      SRGB color;
      color.all = c;
      r.SetBackgroundColor(color);
      r.ShowFrame();
    }
  });
  CSwfReader reader;
  auto swf = reader.Read(b.data(), b.size(), true);
  ASSERT_TRUE(swf);
  int backgrounds = 0;
  for (const auto& tag : swf->m_tags) {
    if (tag->m_code == 9) {
      ++backgrounds;
      EXPECT_EQ(ToHex(tag->m_data, tag->m_dataLen), "77 88 99");
    }
  }
  EXPECT_EQ(backgrounds, 1);
  EXPECT_EQ(swf->m_frameCount, 3);
}

// A sprite starts with its 2-byte frame count, without signature, length, RECT or frame rate, so
// Close has only that count to fill in at offset 0 after writing End.
TEST(ScriptRecorder, SpriteCloseWritesEndAndFrameCountOnly) {
  CMemFile file;
  ScriptRecorder r;
  r.Attach(&file);
  r.CreateSprite(10, k24fps);
  for (int i = 0; i < 3; ++i)
    r.ShowFrame();
  r.Close();
  EXPECT_EQ(ToHex(FileBytes(file)), "03 00 40 00 40 00 40 00 00 00");
}

// A writer that drops a tag by stepping back leaves its bytes in the file;
// Close ends the file at the End tag, so neither the movie nor its
// compressed body carries them.
TEST(ScriptRecorder, CloseDropsBytesLeftPastTheEndByAStepBack) {
  for (SwfCompressionType kind : {kSwfCompressionNone, kSwfCompressionZlib, kSwfCompressionLZMA}) {
    SCOPED_TRACE(kind);
    auto withDroppedTag = [](ScriptRecorder& r) {
      WriteFrames(r, 100);
      int noted = r.GetPos();
      r.WriteFrameLabel(u"a label that is dropped again, long enough to outlast the End tag");
      // Close writes its 2-byte End tag here, over the start of the much longer label. The rest of
      // the label would remain in the file, or be compressed with the body, if Close did not cut
      // it off.
      r.SetPos(noted);
    };
    Bytes plain = WriteMovie(13, kSwfCompressionNone, [](ScriptRecorder& r) { WriteFrames(r, 100); });
    Bytes stepped = WriteMovie(13, kind, withDroppedTag);
    if (kind == kSwfCompressionNone) {
      EXPECT_EQ(stepped, plain);
    } else if (kind == kSwfCompressionZlib) {
      ASSERT_EQ(stepped[0], 'C');
      EXPECT_EQ(Inflate(stepped.data() + 8, stepped.size() - 8, plain.size()), Bytes(plain.begin() + 8, plain.end()));
    } else {
      ASSERT_EQ(stepped[0], 'Z');
      EXPECT_EQ(LzmaDecodeWithLiblzma(stepped), Bytes(plain.begin() + 8, plain.end()));
    }
  }
  CMemFile file;
  ScriptRecorder sprite;
  sprite.Attach(&file);
  sprite.CreateSprite(10, k24fps);
  sprite.ShowFrame();
  sprite.WriteFrameLabel(u"dropped");
  // Offset 4 is just past the 2-byte frame count and the 2-byte ShowFrame, where the dropped label
  // began.
  sprite.SetPos(4);
  sprite.Close();
  EXPECT_EQ(ToHex(FileBytes(file)), "01 00 40 00 00 00");
}

// Each tag starts with a little-endian word, code << 6 | length. "43 02" is 0x0243, code 9 with
// length 3. Frame labels use the long form even when short: 0x0AFF is code 43 with the length bits
// all set, and a 32-bit length follows.
TEST(ScriptRecorder, MovieLevelTags) {
  struct Case {
    const char* name;
    std::function<void(ScriptRecorder&)> write;
    const char* hex;
  };
  const Case cases[] = {
      {"protect without password", [](ScriptRecorder& r) { r.Protect(static_cast<const char*>(nullptr)); }, "00 06"},
      {"protect with digest", [](ScriptRecorder& r) { r.Protect("$1$ab"); }, "08 06 00 00 24 31 24 61 62 00"},
      {"protect utf-16", [](ScriptRecorder& r) { r.Protect(u"x", false); }, "04 06 00 00 78 00"},
      {"telemetry without password", [](ScriptRecorder& r) { r.EnableTelementy(nullptr); }, "42 17 00 00"},
      {"frame label", [](ScriptRecorder& r) { r.WriteFrameLabel(u"go"); }, "FF 0A 03 00 00 00 67 6F 00"},
      {"frame label and anchor", [](ScriptRecorder& r) { r.WriteFrameLabelAndBookmark(u"go"); },
       "FF 0A 04 00 00 00 67 6F 00 01"},
      {"background", [](ScriptRecorder& r) {
         SRGB c;
         c.all = 0xFF102030;
         r.SetBackgroundColor(c);
       }, "43 02 10 20 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemFile file;
    ScriptRecorder r;
    r.Attach(&file);
    c.write(r);
    // Without Create there is no header, and Flush is used instead of Close because Close would
    // add an End tag to the expected bytes.
    r.Flush();
    EXPECT_EQ(ToHex(FileBytes(file)), c.hex);
  }

  // The telemetry digest is 32 raw bytes after the reserved word.
  CMemFile file;
  ScriptRecorder r;
  r.Attach(&file);
  char digest[32];
  for (int i = 0; i < 32; ++i)
    digest[i] = static_cast<char>(i);
  // The digest begins with a zero byte, so it must be copied by its fixed length, not as a C
  // string. The tag is then 2 + 32 = 34 bytes, giving 93 << 6 | 34 = 0x1762.
  r.EnableTelementy(digest);
  r.Flush();
  Bytes b = FileBytes(file);
  // Stops the test before b[35] is read from a shorter file; 36 is the 2-byte tag header plus the
  // 34 bytes of content.
  ASSERT_EQ(b.size(), 36u);
  EXPECT_EQ(ToHex(b.data(), 4), "62 17 00 00");
  EXPECT_EQ(b[35], 31);
}

}  // namespace
