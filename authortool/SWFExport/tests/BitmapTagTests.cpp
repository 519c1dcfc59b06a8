// Bitmap tags: lossless pixels by format and alpha, JPEG datastreams by
// version (tables-only stream, quantisation tables, odd widths, the shared
// JPEGTables tag, the alpha plane, the deblocking marker), JPEG bytes as
// they are; and bitmaps in built movies: the tag each item's setting
// chooses, bitmap instances as shapes filled with their item's character.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "BitmapTestSupport.h"
#include "Geometry/Shape.h"
#include "SWFExport/BitmapWrite.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SizeReport.h"
#include "mivrel/File.h"
#include "playerengine/JpegError.h"

namespace movietest {
namespace {

using Lines = std::vector<std::string>;

// A recorder writing into a file in memory. The file is declared first, so it is destroyed after
// the recorder that points to it. Tags flushes the recorder before it parses the file's bytes.
struct Written {
  CMemFile file;
  ScriptRecorder r;
  explicit Written(int version) {
    r.Attach(&file);
    r.version = version;
  }
  std::vector<SwfTag> Tags() {
    r.Flush();
    const Bytes bytes = FileBytes(file);
    return ParseTags(bytes.data(), bytes.size());
  }
};

// Unpacks a zlib stream of unknown unpacked size. The loop runs while inflate reports Z_OK; a
// truncated stream ends in another code and fails the expectation below instead of looping for
// ever.
Bytes Inflate(const uint8_t* data, size_t size) {
  Bytes out(1 << 16);
  z_stream z{};
  inflateInit(&z);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  size_t made = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    // A full buffer is doubled before the next call. Resizing can move the bytes, so next_out is
    // worked out again from made in each pass.
    if (made == out.size())
      out.resize(out.size() * 2);
    z.next_out = out.data() + made;
    z.avail_out = static_cast<uInt>(out.size() - made);
    result = inflate(&z, Z_NO_FLUSH);
    made = out.size() - z.avail_out;
  }
  inflateEnd(&z);
  EXPECT_EQ(result, Z_STREAM_END);
  out.resize(made);
  return out;
}

// A bitmap of the format with the pixels given row by row (32-bit pixels
// as 0xAARRGGBB; indexes for the indexed formats).
struct TestBitmap {
  SBitmap b;
  TestBitmap(int format, int width, int height, const std::vector<uint32_t>& pixels,
             const std::vector<uint32_t>& table = {}, bool transparent = false) {
    SColorTable colours{};
    colours.n = static_cast<int32_t>(table.size());
    for (size_t i = 0; i < table.size(); ++i)
      colours.colors[i].all = table[i];
    // An empty table is passed as null, which is how the 32-bit cases create their bitmaps.
    b.Create(format, width, height, table.empty() ? nullptr : &colours);
    const int bpp = SBitmapBitsPerPixel(format);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t v = pixels[static_cast<size_t>(y * width + x)];
        uint8_t* row = b.bits + y * b.rowBytes;
        if (format == SBitmapCore::format32) {
          std::memcpy(row + x * 4, &v, 4);
        } else {
          // Pixels are packed from the high bit down. In a 1-bit row, x = 2 gives a shift of 8 - 1
          // - 2 = 5, so the pixels 1, 0, 1 make 0xA0. With 8 bits the shift is 0. The OR relies on
          // the new bitmap's bytes being zero.
          const int bit = x * bpp;
          row[bit >> 3] = static_cast<uint8_t>(row[bit >> 3] | (v << (8 - bpp - (bit & 7))));
        }
      }
    // A flag that Create has already set is kept, even when the caller passes false.
    b.transparent = transparent || b.transparent;
  }
};

TEST(BitmapTags, LosslessPixelsKeepFormatStrideAndAlphaAsTheCaseAsks) {
  struct Case {
    const char* name;
    int format;
    int width;
    std::vector<uint32_t> pixels;  // two rows
    std::vector<uint32_t> table;
    bool transparent;
    bool allowAlpha;
    int code;
    const char* header;  // after the id
    const char* data;    // inflated
  };
  // Code 36 needs both a transparent bitmap and allowed alpha; otherwise the tag is 20, even
  // though 32-bit pixels keep their alpha byte. The header holds format, width, height and, for
  // indexed pixels, the last table index: three colours give 02. Translucent table entries are
  // multiplied by their alpha, so 0x80FF8000 becomes 80 40 00 80. Indexed rows are padded to four
  // bytes, so 0, 1, 2 becomes 00 01 02 00.
  const Case cases[] = {
      {"32-bit opaque", SBitmapCore::format32, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}, {}, false, true,
       20, "05 02 00 02 00", "FF 10 20 30 FF 40 50 60 FF 70 80 90 FF A0 B0 C0"},
      {"32-bit translucent", SBitmapCore::format32, 1, {0x80402010, 0xFF000000}, {}, true, true, 36,
       "05 01 00 02 00", "80 40 20 10 FF 00 00 00"},
      {"translucent without alpha", SBitmapCore::format32, 1, {0x80402010, 0xFF000000}, {}, true, false, 20,
       "05 01 00 02 00", "80 40 20 10 FF 00 00 00"},
      {"8-bit, rows padded to words", SBitmapCore::format8, 3, {0, 1, 2, 2, 1, 0},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, false, true, 20, "03 03 00 02 00 02",
       "FF 00 00 00 FF 00 00 00 FF  00 01 02 00  02 01 00 00"},
      {"8-bit translucent table", SBitmapCore::format8, 1, {0, 1}, {0xFFFF0000, 0x80FF8000}, true, true, 36,
       "03 01 00 02 00 01", "FF 00 00 FF 80 40 00 80  00 00 00 00  01 00 00 00"},
      {"1-bit widened to 8", SBitmapCore::format1, 3, {1, 0, 1, 0, 1, 1}, {0xFF000000, 0xFFFFFFFF}, false, true, 20,
       "03 03 00 02 00 01", "00 00 00 FF FF FF  01 00 01 00  00 01 01 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBitmap bitmap(c.format, c.width, 2, c.pixels, c.table, c.transparent);
    const Bytes before(bitmap.b.bits, bitmap.b.bits + bitmap.b.PixelBytes());
    Written w(10);
    w.r.DefineBitsLossless(7, &bitmap.b, c.allowAlpha ? 1 : 0);
    const std::vector<SwfTag> tags = w.Tags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].code, c.code);
    const Bytes& body = tags[0].body;
    const Bytes header = Hex(c.header);
    // The slices below skip a two-byte id and the header, so the body has to be longer than both.
    ASSERT_GT(body.size(), 2 + header.size());
    EXPECT_EQ(ToHex(Bytes(body.begin(), body.begin() + 2 + static_cast<long>(header.size()))),
              ToHex(Cat({Word(7), header})));
    EXPECT_EQ(ToHex(Inflate(body.data() + 2 + header.size(), body.size() - 2 - header.size())), ToHex(Hex(c.data)));
    EXPECT_EQ(Bytes(bitmap.b.bits, bitmap.b.bits + bitmap.b.PixelBytes()), before) << "the pixels are only read";
  }
  SBitmap empty;
  Written w(10);
  w.r.DefineBitsLossless(1, &empty, 1);
  EXPECT_TRUE(w.Tags().empty()) << "a bitmap without pixels writes nothing";
}

// ---------------------------------------------------------------------------
// JPEG

struct Marker {
  // Markers that stand alone, such as the start and end of an image, have an empty payload.
  int code;
  Bytes payload;  // after the length
};

// The markers of JPEG datastreams up to each scan's data (SOS included).
std::vector<Marker> Markers(const Bytes& b) {
  std::vector<Marker> out;
  size_t at = 0;
  while (at + 1 < b.size()) {
    // Steps over bytes that start no marker. Inside scan data FF 00 is a stuffed data byte, and in
    // FF FF the first byte is only fill, so the search moves on by one.
    if (b[at] != 0xFF || b[at + 1] == 0x00 || b[at + 1] == 0xFF) {
      ++at;
      continue;
    }
    const int code = b[at + 1];
    at += 2;
    // Start, end and restart markers have no length field; reading one would swallow the bytes
    // that follow.
    if (code == 0xD8 || code == 0xD9 || (code >= 0xD0 && code <= 0xD7)) {
      out.push_back({code, {}});
      continue;
    }
    if (at + 2 > b.size())
      break;
    // The length counts its own two bytes: 00 04 means two bytes of payload, and 00 02 means none.
    // A payload that runs past the end is cut at the end of the data.
    const size_t length = static_cast<size_t>(b[at] << 8 | b[at + 1]);
    out.push_back({code, Bytes(b.begin() + static_cast<long>(at + 2),
                               b.begin() + static_cast<long>(std::min(b.size(), at + length)))});
    at += length;
  }
  return out;
}

int CountMarkers(const std::vector<Marker>& m, int code) {
  return static_cast<int>(std::count_if(m.begin(), m.end(), [code](const Marker& x) { return x.code == code; }));
}

// The width and height of the first frame header.
std::pair<int, int> FrameSize(const std::vector<Marker>& markers) {
  // The payload starts with the sample precision, then height, then width, so 08 00 08 00 10 gives
  // (16, 8), width first. Only the markers C0 and C1 are accepted; a stream without either gives
  // (-1, -1).
  for (const Marker& m : markers)
    if ((m.code == 0xC0 || m.code == 0xC1) && m.payload.size() >= 5)
      return {m.payload[3] << 8 | m.payload[4], m.payload[1] << 8 | m.payload[2]};
  return {-1, -1};
}

// The quantisation tables by number, as stored (zigzag order, 8 bits).
std::map<int, Bytes> QuantTables(const std::vector<Marker>& markers) {
  std::map<int, Bytes> out;
  // Each table takes 65 bytes: one whose low four bits are the number, then 64 values. One segment
  // may hold several tables, and 130 bytes give two. A later table with the same number replaces
  // the earlier one.
  for (const Marker& m : markers)
    for (size_t at = 0; m.code == 0xDB && at + 65 <= m.payload.size(); at += 65)
      out[m.payload[at] & 0x0F] = Bytes(m.payload.begin() + static_cast<long>(at + 1),
                                        m.payload.begin() + static_cast<long>(at + 65));
  return out;
}

// Everything DecodeSteps reads or writes travels in this struct, because it gets a single context
// pointer. The data is not owned and has to outlive the decoding.
struct Decoder {
  jpeg_decompress_struct cinfo;
  JpegErrorAdapter error;
  const Bytes* data;
  std::vector<uint8_t> rgb;
};

void DecodeSteps(void* context) {
  auto* d = static_cast<Decoder*>(context);
  jpeg_mem_src(&d->cinfo, d->data->data(), static_cast<unsigned long>(d->data->size()));
  jpeg_read_header(&d->cinfo, TRUE);
  // Reading the header sets a default output colour space, so this choice has to come after it and
  // before decompression starts.
  d->cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d->cinfo);
  // The output size is known only once decompression has started. Three bytes per pixel match the
  // RGB output chosen above.
  d->rgb.resize(static_cast<size_t>(d->cinfo.output_width) * d->cinfo.output_height * 3);
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    // libjpeg advances output_scanline as it delivers rows, so the row address follows it and the
    // loop needs no counter of its own.
    JSAMPROW row = d->rgb.data() + static_cast<size_t>(d->cinfo.output_scanline) * d->cinfo.output_width * 3;
    jpeg_read_scanlines(&d->cinfo, &row, 1);
  }
  jpeg_finish_decompress(&d->cinfo);
}

// The pixels of a complete datastream decoded by libjpeg (empty on error).
std::vector<uint8_t> Decode(const Bytes& datastream) {
  auto d = std::make_unique<Decoder>();
  d->data = &datastream;
  // The error handler has to be in place before the decompressor is created, since creation itself
  // can report errors.
  d->cinfo.err = jpeg_afx_error_exception(&d->error);
  jpeg_create_decompress(&d->cinfo);
  const bool ok = JpegRunGuarded(&d->error, DecodeSteps, d.get());
  // Runs whether or not the guarded steps succeeded, so a failed decode also releases libjpeg's
  // memory.
  jpeg_destroy_decompress(&d->cinfo);
  return ok ? d->rgb : std::vector<uint8_t>{};
}

// The datastream that starts at the last SOI.
Bytes LastDatastream(const Bytes& b) {
  // Searches from the back. The condition compares first and then decrements, so with 8 bytes the
  // first pair looked at is 6 and 7 and at + 1 stays in range. The input needs at least one byte.
  for (size_t at = b.size() - 1; at-- > 0;)
    if (b[at] == 0xFF && b[at + 1] == 0xD8)
      return Bytes(b.begin() + static_cast<long>(at), b.end());
  return {};
}

TEST(BitmapTags, QuantTablesOfVersion9InterpolateBetweenTheAnchors) {
  struct Case {
    int quality;
    std::vector<int> luminance;    // first entries
    std::vector<int> chrominance;  // first entries
    int lowest, highest;           // luminance
    int lastChrominance;
  };
  // Only the entries listed are compared, so the empty chrominance list at quality 50 checks none
  // from the front. The lowest and highest values cover all 64 luminance entries: 1 and 1 at
  // quality 100 prove that every one of them is 1.
  const Case cases[] = {
      {1, {126, 101, 101, 158, 114, 158, 246, 145}, {132, 158, 158, 202, 177, 202, 240, 151}, 101, 255, 255},
      {40, {20, 16, 16, 25, 18, 25, 39, 23}, {21, 25, 25, 32, 28, 32, 38, 24}, 16, 68, 68},
      {50, {18}, {}, 14, 66, 66},
      {60, {16, 11, 11, 12, 12, 12, 17, 13}, {17, 16, 16, 18, 19, 18, 22, 18}, 11, 64, 64},
      {80, {6, 4, 4, 4, 5, 4, 6, 5}, {7, 7, 7, 13, 12, 13, 24, 16}, 4, 32, 32},
      {90, {2, 2, 2, 2, 2, 2, 2, 2}, {3, 3, 3, 5, 4, 5, 9, 6}, 2, 12, 12},
      {100, {1, 1, 1, 1}, {1, 1, 1, 1}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    uint16_t lum[64], chr[64];
    BuildQuantTables(c.quality, lum, chr);
    for (size_t i = 0; i < c.luminance.size(); ++i)
      EXPECT_EQ(lum[i], c.luminance[i]) << i;
    for (size_t i = 0; i < c.chrominance.size(); ++i)
      EXPECT_EQ(chr[i], c.chrominance[i]) << i;
    EXPECT_EQ(*std::min_element(lum, lum + 64), c.lowest);
    EXPECT_EQ(*std::max_element(lum, lum + 64), c.highest);
    EXPECT_EQ(chr[63], c.lastChrominance);
  }
}

TEST(BitmapTags, JpegDatastreamsFollowTheVersion) {
  TestBitmap red(SBitmapCore::format32, 16, 8, std::vector<uint32_t>(128, 0xFFFF0000));
  struct Case {
    const char* name;
    int version;
    int quality;
    int datastreams;  // SOI markers
    int scans;
  };
  // In version 8 the tag holds a tables-only datastream before the image, hence two start markers
  // but one scan. Version 9 puts everything into one datastream.
  const Case cases[] = {{"version 8: tables first", 8, 50, 2, 1}, {"version 9: one datastream", 9, 40, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Written w(c.version);
    w.r.DefineBitsJPEG(3, &red.b, c.quality, 1, 0);
    const std::vector<SwfTag> tags = w.Tags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].code, 21);
    // The two bytes skipped are the character id.
    const Bytes jpeg(tags[0].body.begin() + 2, tags[0].body.end());
    const std::vector<Marker> markers = Markers(jpeg);
    EXPECT_EQ(CountMarkers(markers, 0xD8), c.datastreams);
    EXPECT_EQ(CountMarkers(markers, 0xDA), c.scans);
    EXPECT_EQ(FrameSize(markers), std::make_pair(16, 8));
    if (c.version >= 9) {
      uint16_t lum[64], chr[64];
      BuildQuantTables(c.quality, lum, chr);
      const std::map<int, Bytes> tables = QuantTables(markers);
      ASSERT_EQ(tables.size(), 2u);
      // BuildQuantTables gives its entries in the order in which the file stores them, so
      // narrowing them to bytes is enough for the comparison. Table 0 is luminance and table 1
      // chrominance.
      EXPECT_EQ(tables.at(0), Bytes(lum, lum + 64));
      EXPECT_EQ(tables.at(1), Bytes(chr, chr + 64));
    }
    // Decoding from the last start marker leaves out version 8's leading tables, so this also
    // shows that the image part can be decoded without them.
    const std::vector<uint8_t> rgb = Decode(LastDatastream(jpeg));
    ASSERT_EQ(rgb.size(), 16u * 8u * 3u);
    // JPEG is lossy, so pure red is checked within a margin and not for exact values.
    EXPECT_GT(rgb[0], 240);
    EXPECT_LT(rgb[1], 16);
    EXPECT_LT(rgb[2], 16);
  }
}

TEST(BitmapTags, DefineBitsSharesOneTablesTagAndRoundsOddWidthsUp) {
  TestBitmap odd(SBitmapCore::format32, 101, 3, std::vector<uint32_t>(303, 0xFF00FF00));
  for (int version : {8, 9}) {
    SCOPED_TRACE(version);
    Written w(version);
    // DefineBits takes no quality argument; it is set on the recorder, unlike DefineBitsJPEG,
    // which is passed one.
    w.r.jpegQuality = 60;
    w.r.DefineBits(1, &odd.b);
    w.r.DefineBits(2, &odd.b);
    const std::vector<SwfTag> tags = w.Tags();
    // Two images give three tags, because the tables tag is written once, before the first image.
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].code, 8);
    EXPECT_EQ(tags[1].code, 6);
    EXPECT_EQ(tags[2].code, 6);
    const std::vector<Marker> tables = Markers(tags[0].body);
    if (version == 8) {
      EXPECT_EQ(CountMarkers(tables, 0xD8), 1);
      EXPECT_EQ(CountMarkers(tables, 0xDB), 2) << "luminance and chrominance";
      EXPECT_GE(CountMarkers(tables, 0xC4), 1);
      EXPECT_EQ(CountMarkers(tables, 0xDA), 0) << "tables only";
      EXPECT_EQ(CountMarkers(tables, 0xD9), 1);
    } else {
      // The tables tag is still present in version 9, but without content.
      EXPECT_TRUE(tags[0].body.empty());
    }
    // The second image is the one examined. It is decoded without the tables tag in both versions,
    // so it has to bring all the tables it needs.
    const Bytes image(tags[2].body.begin() + 2, tags[2].body.end());
    EXPECT_EQ(FrameSize(Markers(image)), std::make_pair(102, 3));
    const std::vector<uint8_t> rgb = Decode(image);
    ASSERT_EQ(rgb.size(), 102u * 3u * 3u);
    // The index is the green byte of column 101 in the first row, one past the source's last
    // column, 100.
    EXPECT_GT(rgb[101 * 3 + 1], 200) << "the added column repeats the last one";
  }
}

TEST(BitmapTags, Jpeg3CarriesTheAlphaPlaneAndTheDeblockingMarker) {
  std::vector<uint32_t> pixels;
  // The top row is opaque blue. The bottom row has alpha 0x40 and blue 0x10, so no channel exceeds
  // its alpha.
  for (int i = 0; i < 6; ++i)
    pixels.push_back(i < 3 ? 0xFF0000FF : 0x40000010);
  TestBitmap translucent(SBitmapCore::format32, 3, 2, pixels, {}, true);
  {
    Written w(10);
    w.r.DefineBitsJPEG(4, &translucent.b, 80, 1, 1);
    const std::vector<SwfTag> tags = w.Tags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].code, 35);
    const Bytes& b = tags[0].body;
    // After the two-byte id comes a four-byte little-endian count of JPEG bytes. The JPEG data
    // starts at byte 6, and the compressed alpha plane follows it.
    const size_t offset = b[2] | b[3] << 8 | b[4] << 16 | static_cast<size_t>(b[5]) << 24;
    ASSERT_LT(6 + offset, b.size());
    const Bytes jpeg(b.begin() + 6, b.begin() + 6 + static_cast<long>(offset));
    EXPECT_EQ(jpeg[offset - 2], 0xFF);
    EXPECT_EQ(jpeg[offset - 1], 0xD9) << "the offset ends the JPEG data";
    // The alpha plane is one byte per pixel without row padding: three pixels at FF, then three at
    // 40.
    EXPECT_EQ(ToHex(Inflate(b.data() + 6 + offset, b.size() - 6 - offset)), "FF FF FF 40 40 40");
    const std::vector<Marker> markers = Markers(jpeg);
    // The last argument, 1 in this block, adds the segment with marker EE. The block below passes
    // 0 and expects none.
    const auto app14 = std::find_if(markers.begin(), markers.end(), [](const Marker& m) { return m.code == 0xEE; });
    ASSERT_NE(app14, markers.end());
    EXPECT_EQ(ToHex(app14->payload), "4B 65 73 74 6F 00 00 01 00");
  }
  {
    Written w(10);
    w.r.DefineBitsJPEG(4, &translucent.b, 80, 0, 0);
    const std::vector<SwfTag> tags = w.Tags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].code, 21) << "alpha not allowed";
    const std::vector<Marker> markers = Markers(Bytes(tags[0].body.begin() + 2, tags[0].body.end()));
    EXPECT_EQ(CountMarkers(markers, 0xEE), 0);
    EXPECT_EQ(tags[0].body.back(), 0xD9) << "nothing after the JPEG data";
  }
}

// The 32-bit rows handed to libjpeg as they are give the datastreams of the
// red, green, blue copies: random bitmaps (noise, flat runs, translucent
// pixels, odd and even widths) through every JPEG tag, both ways.
TEST(BitmapTags, JpegRowsFromThePixelsGiveTheCopiesDatastreams) {
  // The setting outlives the test. The destructor puts it back to true even when a failed
  // assertion returns early.
  struct RowsFromPixels {
    ~RowsFromPixels() { SetJPEGRowsFromPixels(true); }
  } restore;
  // The fixed seed gives the same bitmaps on every run, so a round number in a failure can be
  // repeated. The low bits of such a generator repeat quickly and are shifted out, which leaves 24
  // bits: just enough for a random colour under an alpha of FF.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const int width = 1 + static_cast<int>(next() % 70), height = 1 + static_cast<int>(next() % 40);
    const int kind = static_cast<int>(next() % 3);
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
    uint32_t run = 0xFF000000 | next();
    bool transparent = false;
    for (uint32_t& p : pixels) {
      // Kind 0 takes a new colour for each pixel, which makes noise. The other kinds change colour
      // about once in 16 pixels and so form flat runs. Kind 2 also makes about a quarter of its
      // pixels translucent.
      if (kind == 0 || next() % 16 == 0)
        run = 0xFF000000 | next();
      p = run;
      if (kind == 2 && next() % 4 == 0) {
        // Premultiplied: no channel above the alpha.
        const uint32_t a = next() % 256;
        // With alpha 128 a channel of 200 becomes 200 * 128 / 255 = 100. The lambda reads p by
        // reference; all three channels are taken before the assignment below overwrites it.
        auto c = [&](int shift) { return ((p >> shift) & 0xFF) * a / 255; };
        p = a << 24 | c(16) << 16 | c(8) << 8 | c(0);
        transparent = true;
      }
    }
    TestBitmap bitmap(SBitmapCore::format32, width, height, pixels, {}, transparent);
    // The two versions lie on either side of 9, where the layout of the datastreams changes.
    const int version = next() % 2 ? 8 : 10;
    const int quality = 1 + static_cast<int>(next() % 100);
    const signed char alpha = static_cast<signed char>(next() % 2), deblocking = static_cast<signed char>(next() % 2);
    // Each run gets a recorder of its own, so the shared tables tag is written in both and the
    // lists of bodies line up. Both JPEG tags are written from the same bitmap at the same
    // quality.
    auto write = [&](bool fromPixels) {
      SetJPEGRowsFromPixels(fromPixels);
      Written w(version);
      w.r.jpegQuality = quality;
      w.r.DefineBitsJPEG(3, &bitmap.b, quality, alpha, deblocking);
      w.r.DefineBits(4, &bitmap.b);
      std::vector<Bytes> bodies;
      for (const SwfTag& tag : w.Tags())
        bodies.push_back(tag.body);
      return bodies;
    };
    const std::vector<Bytes> copied = write(false);
    ASSERT_EQ(write(true), copied) << width << " x " << height << ", kind " << kind << ", version " << version;
  }
}

TEST(BitmapTags, JpegDataIsWrittenAsItIs) {
  const Bytes data = Hex("FF D8 FF E0 00 02 FF D9");
  for (bool prefix : {false, true}) {
    Written w(7);
    w.r.DefineBitsJPEGData(9, data.data(), static_cast<int>(data.size()), prefix ? 1 : 0);
    const std::vector<SwfTag> tags = w.Tags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].code, 21);
    // The optional four bytes go between the id and the data; the data itself has to come through
    // byte for byte.
    EXPECT_EQ(tags[0].body, Cat({Word(9), prefix ? Hex("FF D9 FF D8") : Bytes{}, data}));
  }
}

// ---------------------------------------------------------------------------
// Bitmaps in movies

TEST(MovieBitmaps, BitmapInstancesAreShapesFilledWithTheirItemsCharacter) {
  BitmapItems items;
  MovieDocument d;
  CMediaBits* photo = items.Add(d, 4, 2, 0xFF336699);
  CMediaBits* other = items.Add(d, 2, 2, 0xFF000000);
  // This alone makes the second item's fill type 0x43 where the first item has 0x41.
  other->allowSmoothing = false;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  // Two instances of one item, and one of another item that lives for one
  // frame only (so that its shape is a character of its own).
  CPicLayer* layer = d.AddLayer(scene, {2});
  BitmapItems::Place(d, layer, 0, photo, Translate(0, 0));
  BitmapItems::Place(d, layer, 0, photo, Translate(2000, 0));
  BitmapItems::Place(d, d.AddLayer(scene, {1, 1}, u"Layer 2"), 0, other, Translate(0, 2000));
  const Bytes swf = BuildMovie(d, {scene});
  const Lines lines = Describe(swf);
  // Three instances give two bitmap characters, because both instances of the first item share
  // one.
  ASSERT_EQ(Count(lines, "lossless id"), 2) << ::testing::PrintToString(lines);
  // Each bitmap is defined right before the first shape that shows it.
  std::set<std::string> bitmapIds;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("lossless id", 0) == 0) {
      ASSERT_LT(i + 1, lines.size());
      EXPECT_EQ(lines[i + 1].rfind("shape id", 0), 0u) << lines[i + 1];
      char hex[8];
      // The id starts after the 11 characters of "lossless id". Id 1 is turned into 0x0001, the
      // form in which the XML names it, so the two sets can be compared below.
      std::snprintf(hex, sizeof hex, "0x%04x", std::stoi(lines[i].substr(11)));
      bitmapIds.insert(hex);
    }
  // swfdump shows each shape's first fill: smoothed for the first item,
  // not smoothed for the second, each naming its own item's character.
  const std::string xml = SwfDumpXml(swf);
  std::set<std::pair<std::string, std::string>> fills;
  const std::string type = "fillStyleType=\"", id = "<fillBitmap id=\"";
  // Takes the four characters of each fill type and the six of the next bitmap id after it. The
  // set merges repeated pairs.
  for (size_t at = xml.find(type); at != std::string::npos; at = xml.find(type, at + 1)) {
    const size_t idAt = xml.find(id, at);
    ASSERT_NE(idAt, std::string::npos);
    fills.insert({xml.substr(at + type.size(), 4), xml.substr(idAt + id.size(), 6)});
  }
  ASSERT_EQ(fills.size(), 2u) << xml;
  // The set is sorted, so 0x41 comes before 0x43.
  EXPECT_EQ(fills.begin()->first, "0x41");
  EXPECT_EQ(std::next(fills.begin())->first, "0x43");
  EXPECT_EQ((std::set<std::string>{fills.begin()->second, std::next(fills.begin())->second}), bitmapIds);
}

TEST(MovieBitmaps, AnItemWithoutPixelsGivesNoCharacterAndItsFillsNameNone) {
  BitmapItems items;
  MovieDocument d;
  CMediaBits* photo = items.Add(d, 4, 2, 0xFF336699);
  SHAPE shape;
  ShapeInit(&shape, nullptr);
  FillBoundsWithBitmap(&shape, photo, CPicBitmap::kFillClippedSmoothed);
  // The pixels go only after the fill has been set up, so the shape still refers to an item that
  // no longer has any.
  photo->bitmap.Free();
  Written w(10);
  CMovieContext context(&d.doc);
  context.swfVersion = 10;
  context.recorder = &w.r;
  context.ResolveBitmapFills(&shape);
  ASSERT_EQ(shape.nFills, 1);
  EXPECT_EQ(shape.fills[0].bitmapId, 0);
  MCharacter* c = context.FindCharacter(photo, true, false, false);
  ASSERT_NE(c, nullptr);
  // The search still returns a character, but one marked as nothing; no tag is written for it.
  EXPECT_EQ(c->id, MCharacter::kNothing);
  EXPECT_TRUE(w.Tags().empty());
  // The recorder belongs to w, so the context gives up its pointer before it is destroyed.
  context.recorder = nullptr;
  ShapeFree(&shape);
}

TEST(MovieBitmaps, TheItemsSettingChoosesTheTagAndTheReportedCode) {
  const Bytes jpeg = Hex("FF D8 FF E0 00 02 FF D9");
  struct Case {
    const char* name;
    int version;
    int32_t kind;
    uint32_t pixel;
    bool jpegData;
    uint16_t colorSpace;
    Lines tags;  // up to the shape
    const char16_t* code;
  };
  // Version 1 writes the shared-tables JPEG even for a lossless item, and version 2 has no alpha
  // tags. Imported JPEG bytes are kept only in the version 10 case with colour space 3; with 4, or
  // at version 2, the bitmap is encoded again. The reported code is 70, the item's quality set
  // below, when its own quality applies, 101 for lossless and 102 for kept JPEG bytes. The
  // remaining cases report 40.
  const Case cases[] = {
      {"version 1", 1, CMediaBits::kLossless, 0xFF808080, false, 2, {"jpegtables", "bits id1"}, u"40"},
      {"own quality", 10, CMediaBits::kPhotoQuality, 0xFF808080, false, 2, {"jpeg2 id1"}, u"70"},
      {"own quality, alpha", 10, CMediaBits::kPhotoQuality, 0x80404040, false, 2, {"jpeg3 id1"}, u"70"},
      {"own quality, alpha at 2", 2, CMediaBits::kPhotoQuality, 0x80404040, false, 2, {"jpeg2 id1"}, u"70"},
      {"lossless", 10, CMediaBits::kLossless, 0xFF808080, false, 2, {"lossless id1"}, u"101"},
      {"lossless, alpha", 3, CMediaBits::kLossless, 0x80404040, false, 2, {"lossless2 id1"}, u"101"},
      {"lossless, alpha at 2", 2, CMediaBits::kLossless, 0x80404040, false, 2, {"lossless id1"}, u"101"},
      {"default at 2", 2, CMediaBits::kPhotoImported, 0xFF808080, true, 2, {"jpegtables", "bits id1"}, u"40"},
      {"imported JPEG", 10, CMediaBits::kPhotoImported, 0xFF808080, true, 3, {"jpeg2 id1"}, u"102"},
      {"imported CMYK JPEG", 10, CMediaBits::kPhotoImported, 0xFF808080, true, 4, {"jpegtables", "bits id1"}, u"40"},
      {"default with alpha", 10, CMediaBits::kPhotoImported, 0x80404040, false, 2, {"jpeg3 id1"}, u"40"},
      {"default", 10, CMediaBits::kPhotoImported, 0xFF808080, false, 2, {"jpegtables", "bits id1"}, u"40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapItems items;
    MovieDocument d;
    CMediaBits* item = items.Add(d, 3, 2, c.pixel, c.kind);
    item->quality = 70;
    if (c.jpegData) {
      item->jpegData.reset(new uint8_t[jpeg.size()]);
      std::memcpy(item->jpegData.get(), jpeg.data(), jpeg.size());
      item->jpegDataLength = static_cast<int32_t>(jpeg.size());
      item->jpegUsable = true;
      item->jpegColorSpace = c.colorSpace;
    }
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    BitmapItems::Place(d, d.AddLayer(scene, {1}), 0, item, Translate(0, 0));
    RecordingTrace trace;
    // The report has to be on before the movie is built. The bitmap entries are copied out before
    // it is turned off again.
    SizeReport::TurnOn(u"report");
    const Bytes swf = BuildMovie(d, {scene}, {c.version, 1});
    std::vector<SizeReportEntry> entries = SizeReport::List(SizeReportEntry::kRecBitmap);
    SizeReport::TurnOff();
    Lines lines = Describe(swf);
    // Only the tags up to the shape are compared. The minimum keeps resize from adding empty lines
    // when the movie has fewer.
    lines.resize(std::min(lines.size(), c.tags.size()));
    EXPECT_EQ(lines, c.tags);
    const auto bitmap =
        std::find_if(entries.begin(), entries.end(), [](const SizeReportEntry& e) { return e.m_type == 7; });
    ASSERT_NE(bitmap, entries.end());
    EXPECT_EQ(CString(std::to_string(bitmap->m_value).c_str()), CString(c.code));
    // 3 by 2 pixels at four bytes each make 24.
    EXPECT_EQ(bitmap->m_detail, CString(u"24")) << "the pixels' bytes";
    const bool warned = trace.output.find(u"Bitmap=Bitmap 1: Alpha Transparency") != std::u16string::npos;
    // The warning is expected only in the two version 2 cases with alpha 0x80; the translucent
    // version 3 case has to stay silent.
    EXPECT_EQ(warned, c.version == 2 && (c.pixel >> 24) != 0xFF) << "alpha before the alpha player";
  }
}

}  // namespace
}  // namespace movietest
