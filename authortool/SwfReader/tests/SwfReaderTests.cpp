// The SWF reader: tags, dependencies, names and checksums of hand-built
// movies, and robustness on damaged and hostile files.
#include "SwfReader/SwfReader.h"
#include "SWFExport/tests/SwfTestSupport.h"

#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const Bytes kEnd = Tag(0, {});
const Bytes kShowFrame = Tag(1, {});

// DefineShape3 of `id` with one clipped bitmap fill of `bitmap`, no lines and
// an empty shape.
Bytes ShapeWithBitmapFill(unsigned id, unsigned bitmap) {
  // The bounds 08 00 are a width of 1 and four zero fields, 9 bits padded to two bytes. 0x41 is
  // the clipped bitmap fill, followed by its bitmap id and an empty matrix byte. The closing 10 00
  // gives 1 fill bit and 0 line bits, then the six zero bits that end the shape.
  return Tag(32, Cat({Word(id), Hex("08 00"), Hex("01 41"), Word(bitmap), Hex("00"), Hex("00"), Hex("10 00")}));
}

// The reader lives only for this call, while the returned movie owns its bytes and tags, so tests
// may keep it afterwards.
std::unique_ptr<CSwf> ReadMovie(const Bytes& file, bool parseTags = true) {
  CSwfReader reader;
  return reader.Read(file.data(), file.size(), parseTags);
}

// The form of a refused movie. All four conditions count: a movie read without its tags also has
// an empty tag list, but it keeps its full bytes and frame count.
bool HeaderOnly(const CSwf& swf) {
  return swf.m_data.size() == 8 && swf.m_tags.empty() && swf.m_frameCount == 0 && swf.m_tagsByID.empty();
}

// Compares addresses and looks at direct dependencies only; a tag needed through another tag is
// not found.
bool DependsOn(const CSwfTag* tag, const CSwfTag* other) {
  for (const CSwfTag* d : tag->m_dependencies)
    if (d == other)
      return true;
  return false;
}

// Uses find, because operator[] would insert a null entry for an unknown id and so change the
// movie under test.
CSwfTag* Defining(CSwf& swf, uint16_t id) {
  auto it = swf.m_tagsByID.find(id);
  return it == swf.m_tagsByID.end() ? nullptr : it->second;
}

// One movie with one of most kinds of tag the reader knows.
Bytes SampleMovie() {
  // Definitions stand before the tags that use them. Later tests address the result by index, so
  // adding, removing or moving a tag that the reader keeps shifts those numbers. Of the 19
  // top-level tags 14 are kept, and the sprite's own two make 16.
  return Movie(Cat({
      Tag(69, Hex("08 00 00 00")),                           // FileAttributes: skipped
      Tag(20, Cat({Word(7), Hex("03 01 00 01 00 00")})),     // DefineBitsLossless 7
      ShapeWithBitmapFill(1, 7),                             // DefineShape3 1 fills with bitmap 7
      ShapeWithBitmapFill(2, 0xFFFF),                        // DefineShape3 2, no bitmap
      Tag(48, Cat({Word(3), Hex("00 00 04 41 42 43 44")})),  // DefineFont2 3
      Tag(13, Cat({Word(3), Hex("01 41 00")})),              // DefineFontInfo for font 3
      Tag(88, Cat({Word(3), CString8("Sans"), CString8("")})),  // DefineFontName
      Tag(73, Cat({Word(3), Hex("00")})),                    // DefineFontAlignZones
      Tag(14, Cat({Word(9), Hex("3E 10 00 00 00 00")})),     // DefineSound 9
      Tag(15, Cat({Word(9), Hex("00")})),                    // StartSound of sound 9
      Tag(26, Cat({Hex("06"), Word(1), Word(1), Hex("0C A0 00")})),  // PlaceObject2 of shape 1
      Tag(39, Cat({Word(5), Word(1), kShowFrame, kEnd})),    // DefineSprite 5
      Tag(59, Cat({Word(5), Hex("00")})),                    // DoInitAction for sprite 5
      Tag(56, Cat({Word(4), Word(5), CString8("a"), Word(7), CString8("a"), Word(3), CString8("f1"), Word(3),
                   CString8("f2")})),                        // ExportAssets
      Tag(82, Hex("01 00 00 00 00 10 2E 00 00 00")),         // DoABC: skipped
      Tag(91, Cat({Word(11), Hex("00 41 00")})),             // DefineFont4: skipped
      Tag(86, Hex("01 00 00 00")),                           // DefineSceneAndFrameLabelData: skipped
      Tag(1, {}, true),                                      // ShowFrame with a long header
      kEnd,
  }));
}

TEST(SwfReader, HeaderValues) {
  Bytes file = SampleMovie();
  auto swf = ReadMovie(file, false);
  ASSERT_TRUE(swf);
  EXPECT_EQ(swf->m_length, file.size());
  EXPECT_EQ(swf->m_frameRate, 12);
  EXPECT_EQ(swf->m_frameCount, 1);
  EXPECT_TRUE(swf->m_tags.empty());
  // Without tag parsing no id has been cleared, so the bytes still equal the file.
  EXPECT_EQ(swf->m_data, file);
}

TEST(SwfReader, TagsDependenciesAndNames) {
  auto swf = ReadMovie(SampleMovie());
  ASSERT_TRUE(swf);
  std::vector<int> codes;
  for (const auto& t : swf->m_tags)
    codes.push_back(t->m_code);
  // ExportAssets (56) is missing as well: it only feeds the name maps. The sprite at index 10 is
  // followed by its ShowFrame and End at 11 and 12, which puts its init action at 13.
  EXPECT_EQ(codes, (std::vector<int>{20, 32, 32, 48, 13, 88, 73, 14, 15, 26, 39, 1, 0, 59, 1, 0}))
      << "skipped tags are not kept; a sprite's tags follow it";

  CSwfTag* bitmap = swf->m_tags[0].get();
  CSwfTag* shape1 = swf->m_tags[1].get();
  CSwfTag* shape2 = swf->m_tags[2].get();
  CSwfTag* font = swf->m_tags[3].get();
  CSwfTag* sound = swf->m_tags[7].get();
  CSwfTag* sprite = swf->m_tags[10].get();
  CSwfTag* initAction = swf->m_tags[13].get();

  EXPECT_TRUE(DependsOn(shape1, bitmap)) << "bitmap fill of bitmap 7";
  EXPECT_TRUE(shape2->m_dependencies.empty()) << "bitmap id 0xFFFF needs nothing";

  // Font information tags need the font and are attached to it.
  EXPECT_EQ(font->m_attachedTags, (std::vector<CSwfTag*>{swf->m_tags[4].get(), swf->m_tags[5].get(),
                                                          swf->m_tags[6].get()}));
  for (int i : {4, 5, 6})
    EXPECT_TRUE(DependsOn(swf->m_tags[static_cast<size_t>(i)].get(), font));
  // StartSound only depends on the sound.
  EXPECT_TRUE(DependsOn(swf->m_tags[8].get(), sound));
  EXPECT_TRUE(sound->m_attachedTags.empty());

  auto* place = dynamic_cast<CSwfTagPlaceObject2*>(swf->m_tags[9].get());
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->m_id, 1);
  EXPECT_TRUE(DependsOn(place, shape1));

  // The sprite depends on each of its tags and on its init action, which now
  // holds the sprite's id.
  EXPECT_EQ(sprite->m_dependencies,
            (std::vector<CSwfTag*>{swf->m_tags[11].get(), swf->m_tags[12].get(), initAction}));
  // DoInitAction takes over the sprite's entry in m_tagsByID, so looking up id 5 after this point
  // gives the init action; the sprite itself is reached through m_tags. The sequence counts init
  // actions from 0.
  EXPECT_EQ(Defining(*swf, 5), initAction);
  EXPECT_EQ(static_cast<CSwfTagWithID*>(initAction)->m_sequence, 0);

  // Two ids under one name: the first keeps it; one id under two names: the
  // second name is its name, both names find it.
  EXPECT_EQ(swf->m_tagsByName[u"a"], initAction) << "id 5 is defined by its init action now";
  EXPECT_EQ(swf->m_namesByID[5], u"a");
  EXPECT_EQ(swf->m_namesByID[7], u"a");
  EXPECT_EQ(swf->m_namesByID[3], u"f2");
  EXPECT_EQ(swf->m_tagsByName[u"f1"], font);
  EXPECT_EQ(swf->m_tagsByName[u"f2"], font);
}

TEST(SwfReader, IdsAreClearedInTheMovieBytes) {
  auto swf = ReadMovie(SampleMovie());
  ASSERT_TRUE(swf);
  auto* place = dynamic_cast<CSwfTagPlaceObject2*>(swf->m_tags[9].get());
  ASSERT_NE(place, nullptr);
  // m_data points just behind the id inside the movie's own bytes, so the indexes -1 and -2 are
  // the high and low byte of the cleared id. This layout holds because the id is the last field
  // read before m_data is set.
  EXPECT_EQ(place->m_data[-1], 0);
  EXPECT_EQ(place->m_data[-2], 0);
  for (size_t i : {size_t(0), size_t(1), size_t(3)}) {
    auto* tag = dynamic_cast<CSwfTagWithID*>(swf->m_tags[i].get());
    ASSERT_NE(tag, nullptr);
    // The bytes no longer hold the id, so m_id is the place to get it from.
    EXPECT_NE(tag->m_id, 0);
  }
}

TEST(SwfReader, CompressedMovieReadsLikeItsUncompressedForm) {
  Bytes plain = SampleMovie();
  auto a = ReadMovie(plain);
  auto b = ReadMovie(Deflated(plain));
  ASSERT_TRUE(a && b);
  // The signature kept in memory is that of an uncompressed file, matching the inflated body
  // behind it; without that the byte comparison below would fail at index 0.
  EXPECT_EQ(b->m_data[0], 'F');
  EXPECT_EQ(a->m_data, b->m_data);
  ASSERT_EQ(a->m_tags.size(), b->m_tags.size());
  // Checksums are taken over inflated bytes, so compression must not show in them.
  for (size_t i = 0; i < a->m_tags.size(); ++i)
    EXPECT_EQ(a->m_tags[i]->m_checksum, b->m_tags[i]->m_checksum) << i;
}

TEST(SwfReader, EqualDefinitionsAtDifferentIdsHaveEqualChecksums) {
  auto movie = [](unsigned font, unsigned text) {
    return Movie(Cat({
        Tag(48, Cat({Word(font), Hex("00 00 04 41 42 43 44")})),
        // DefineText: bounds, matrix, 4 glyph bits, 4 advance bits; one record
        // with font, colour, x offset and height; two glyphs.
        Tag(11, Cat({Word(text), Hex("08 00 00 04 04 8D"), Word(font), Hex("11 22 33 10 00 40 01 02 12 34 00")})),
        kEnd,
    }));
  };
  auto a = ReadMovie(movie(3, 4));
  auto b = ReadMovie(movie(9, 12));
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->m_tags.size(), 3u);
  ASSERT_EQ(b->m_tags.size(), 3u);
  EXPECT_EQ(a->m_tags[0]->m_checksum, b->m_tags[0]->m_checksum);
  // The text tag holds two ids, its own and the font's in the record, and both must be zero before
  // the sum is taken. Left in place they would add 4 + 3 = 7 in one movie and 12 + 9 = 21 in the
  // other.
  EXPECT_EQ(a->m_tags[1]->m_checksum, b->m_tags[1]->m_checksum);
  auto* text = dynamic_cast<CSwfTagStaticText*>(b->m_tags[1].get());
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->m_records.size(), 1u);
  // The record remembers the font id that was cleared in the bytes; the dependency checked next
  // rests on it.
  EXPECT_EQ(text->m_records[0].fontId, 9);
  EXPECT_TRUE(DependsOn(text, b->m_tags[0].get()));
  Bytes cleared = Tag(48, Cat({Word(0), Hex("00 00 04 41 42 43 44")}));
  EXPECT_EQ(a->m_tags[0]->m_checksum, SwfChecksum(cleared.data(), static_cast<uint32_t>(cleared.size())))
      << "the checksum is taken over the whole tag with the id cleared";
}

// Flag 0x02 of the first byte announces a character id and 0x08 of the second a class name, which
// comes first. An id read straight after the depth would take the letters "my" and give 0x796D
// instead of 7.
TEST(SwfReader, PlaceObject3WithAClassNameBeforeTheCharacterId) {
  auto swf = ReadMovie(Movie(Cat({
      Tag(87, Cat({Word(7), Hex("00 00 00 00")})),
      Tag(70, Cat({Hex("02 08"), Word(4), CString8("my.Clip"), Word(7), Hex("00")})),
      kEnd,
  })));
  ASSERT_TRUE(swf);
  ASSERT_EQ(swf->m_tags.size(), 3u);
  auto* place = dynamic_cast<CSwfTagPlaceObject3*>(swf->m_tags[1].get());
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->m_id, 7);
  EXPECT_EQ(place->m_depth, 4);
  EXPECT_EQ(place->m_placeFlags2, 0x08);
  EXPECT_TRUE(DependsOn(place, swf->m_tags[0].get()));
}

TEST(SwfReader, ButtonRecordsWithFiltersAndBlendModes) {
  // Flags 0x31 are the up state (0x01), a filter list (0x10) and a blend mode (0x20). The list is
  // a count of 1, filter type 1, two 4-byte blur sizes and a pass byte, 11 bytes in all, and the
  // blend mode 02 follows. The reader has to step over exactly these 12 bytes to find the second
  // record.
  Bytes record1 = Cat({Hex("31"), Word(7), Word(1), Hex("00 00"), Hex("01 01 00 00 04 00 00 00 04 00 01"), Hex("02")});
  Bytes record2 = Cat({Hex("01"), Word(3), Word(2), Hex("00 00")});
  auto swf = ReadMovie(Movie(Cat({
      Tag(87, Cat({Word(7), Hex("00 00 00 00")})),
      Tag(87, Cat({Word(3), Hex("00 00 00 00")})),
      Tag(34, Cat({Word(20), Hex("00 00 00"), record1, record2, Hex("00 AA BB")})),
      kEnd,
  })));
  ASSERT_TRUE(swf);
  ASSERT_EQ(swf->m_tags.size(), 4u);
  auto* button = dynamic_cast<CSwfTagDefineButton2*>(swf->m_tags[2].get());
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->m_records.size(), 2u);
  EXPECT_EQ(button->m_records[0].characterId, 7);
  EXPECT_EQ(button->m_records[1].characterId, 3);
  // 2 + 1 + 1 bytes; the filters and the blend mode are not part of this length.
  EXPECT_EQ(button->m_records[0].length, 4) << "depth, matrix and colour transform";
  // A zero flags byte ends the record list, and what remains of the tag is the button's data.
  EXPECT_EQ(ToHex(button->m_data, button->m_dataLen), "AA BB");
  EXPECT_TRUE(DependsOn(button, swf->m_tags[0].get()));
  EXPECT_TRUE(DependsOn(button, swf->m_tags[1].get()));
}

TEST(SwfReader, EditTextNeedsItsFont) {
  auto swf = ReadMovie(Movie(Cat({
      Tag(48, Cat({Word(3), Hex("00 00 00")})),
      Tag(37, Cat({Word(40), Hex("08 00 01 00"), Word(3), Word(240)})),
      kEnd,
  })));
  ASSERT_TRUE(swf);
  auto* edit = dynamic_cast<CSwfTagEditText*>(swf->m_tags[1].get());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->m_fontId, 3);
  EXPECT_EQ(edit->m_flags, 0x0001);
  EXPECT_EQ(edit->m_dataLen, 2u);
  EXPECT_TRUE(DependsOn(edit, swf->m_tags[0].get()));
}

TEST(SwfReader, ShapeStylesUpToTheFirstNewStylesRecord) {
  // DefineShape (code 2): one solid fill, one line; records: a style change
  // selecting fill 1, a straight edge, a new-styles record with one fill.
  // Bit counts 1 and 1; then 0 00100 1 (fill style 1 = 1), 1 1 0000 1 00 00 (a
  // general straight edge of 2-bit fields), 0 10000 (new styles).
  Bytes records = Hex("11 13 84 10");
  // One solid green fill, no lines, and new bit counts of 1 and 1. The records before it fill 8 +
  // 7 + 11 + 6 = 32 bits, so these styles start on a byte boundary without padding. No end record
  // follows, since the reader stops looking at records here.
  Bytes newStyles = Hex("01 00 00 FF 00 00 11");
  auto swf = ReadMovie(Movie(Cat({
      Tag(2, Cat({Word(1), Hex("08 00"), Hex("01 00 FF 00 00"), Hex("01 14 00 00 00 FF"), records, newStyles})),
      kEnd,
  })));
  ASSERT_TRUE(swf);
  auto* shape = dynamic_cast<CSwfTagDefineShape*>(swf->m_tags[0].get());
  ASSERT_NE(shape, nullptr);
  ASSERT_TRUE(shape->m_styles);
  EXPECT_EQ(shape->m_styles->fillStyles.size(), 1u);
  EXPECT_EQ(shape->m_styles->fillStyles[0].red, 0xFF);
  EXPECT_EQ(shape->m_styles->lineStyles.size(), 1u);
  EXPECT_EQ(shape->m_styles->lineStyles[0].width, 20);
  // Each set of styles is chained to the one before it through next, so the first set stays as it
  // was.
  ASSERT_TRUE(shape->m_styles->next);
  EXPECT_EQ(shape->m_styles->next->fillStyles.size(), 1u);
  EXPECT_EQ(shape->m_styles->next->fillStyles[0].green, 0xFF);
}

TEST(SwfReader, ReadsAMemoryFileFromItsPosition) {
  Bytes movie = SampleMovie();
  CMemFile file;
  Bytes junk = Hex("01 02 03");
  file.Write(junk.data(), junk.size());
  file.Write(movie.data(), movie.size());
  // Writing leaves the position at the end, where nothing would be left to read; offset 3 is the
  // first byte behind the junk.
  file.Seek(3, CFile::begin);
  CSwfReader reader;
  auto swf = reader.Read(file, true);
  ASSERT_TRUE(swf);
  EXPECT_EQ(swf->m_tags.size(), 16u);
}

TEST(SwfReader, ExportedNamesAreUtf8) {
  auto swf = ReadMovie(Movie(Cat({
      Tag(87, Cat({Word(7), Hex("00 00 00 00")})),
      Tag(76, Cat({Word(1), Word(7), Hex("C3 A9 74 C3 A9 00")})),  // SymbolClass "\u00e9t\u00e9"
      kEnd,
  })));
  ASSERT_TRUE(swf);
  EXPECT_EQ(swf->m_namesByID[7], u"\u00e9t\u00e9");
  // The name's sum (its bytes and terminator as words, the odd last byte left
  // out) is added to the checksum of the tag it names.
  Bytes cleared = Tag(87, Cat({Word(0), Hex("00 00 00 00")}));
  // The name C3 A9 74 C3 A9 00 is three little-endian words, and its six bytes leave no odd one
  // over. They add up to 0x16DE0, and the cast wraps the total to 16 bits as the checksum does.
  uint16_t expected = static_cast<uint16_t>(SwfChecksum(cleared.data(), static_cast<uint32_t>(cleared.size())) +
                                            0xA9C3 + 0xC374 + 0x00A9);
  EXPECT_EQ(swf->m_tags[0]->m_checksum, expected);
}

// ---------------------------------------------------------------------------
// Damaged and hostile files: null or a header-only movie, never a read out of
// bounds.

TEST(SwfReaderRobustness, TruncatedFilesAreRefused) {
  for (const Bytes& whole : {SampleMovie(), Deflated(SampleMovie())}) {
    // Stops one short of the full size, so losing even the last byte has to be noticed, in the
    // plain file as in the deflated one.
    for (size_t n = 0; n < whole.size(); ++n) {
      SCOPED_TRACE(n);
      // A copy of exactly n bytes, so that a read past it is a fault.
      std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<long>(n));
      auto swf = ReadMovie(prefix);
      if (n < 8) {
        EXPECT_FALSE(swf);
      } else {
        // Eight bytes are enough to accept the signature and the length, but that length now
        // promises more than is there, so only the header survives.
        ASSERT_TRUE(swf && HeaderOnly(*swf));
      }
    }
  }
}

TEST(SwfReaderRobustness, HostileHeadersAndBodies) {
  Bytes good = SampleMovie();
  // Writes the header's file length, little-endian at bytes 4 to 7, so 20 becomes 14 00 00 00. The
  // movie is passed by value, which leaves the caller's copy as it was.
  auto withLength = [](Bytes b, uint32_t length) {
    for (int i = 0; i < 4; ++i)
      b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    return b;
  };
  Bytes badZlib = Deflated(good);
  // Byte 20 lies 12 bytes into the zlib stream, behind the 8 header bytes; an XOR with a nonzero
  // value is sure to change it.
  badZlib[20] ^= 0x55;
  Bytes shortZlib = Deflated(good);
  shortZlib.resize(shortZlib.size() - 10);

  struct Case {
    const char* name;
    Bytes file;
    bool expectNull;
  };
  // Null is for files whose first 8 bytes already rule them out; later faults give the header-only
  // movie. The header 3F 03 is code 12 with low bits 63, meaning a 4-byte length follows. The
  // style count FF FF FF is the escape byte and then 65535 styles, with one byte left. The last
  // case asks for four 31-bit fields, 5 + 124 = 129 bits or 17 bytes, where the body has 13.
  const Case cases[] = {
      {"empty", {}, true},
      {"short header", Hex("46 57 53 0A 20 00"), true},
      {"not a SWF", Cat({Hex("58 57 53 0A"), Bytes(good.begin() + 4, good.end())}), true},
      {"LZMA body", Cat({Hex("5A 57 53 0D"), Bytes(good.begin() + 4, good.end())}), true},
      {"length below 21", withLength(good, 20), true},
      {"length beyond the file", withLength(good, static_cast<uint32_t>(good.size() + 1)), false},
      {"length of 4 GiB, plain", withLength(good, 0xFFFFFFFF), false},
      {"length of 4 GiB, deflated", withLength(Deflated(good), 0xFFFFFFFF), false},
      {"deflated length too small", withLength(Deflated(good), static_cast<uint32_t>(good.size() - 1)), false},
      {"deflated length too large", withLength(Deflated(good), static_cast<uint32_t>(good.size() + 1)), false},
      {"damaged zlib", badZlib, false},
      {"zlib stream cut short", shortZlib, false},
      {"tag longer than the file", Movie(Cat({Tag(12, Hex("00")), Hex("3F 03 FF FF FF 7F 00")})), false},
      {"no End tag", Movie(Cat({Tag(12, Hex("00 00 00 00 00 00")), kShowFrame})), false},
      {"sprite tag runs past its parent",
       Movie(Cat({Tag(39, Cat({Word(5), Word(1), Hex("3F 03 10 00 00 00")})), kEnd})), false},
      {"sprite without End", Movie(Cat({Tag(39, Cat({Word(5), Word(1), kShowFrame})), kEnd})), false},
      {"shape with a huge style count",
       Movie(Cat({Tag(32, Cat({Word(1), Hex("08 00 FF FF FF 00")})), kEnd})), false},
      {"shape with an unknown fill type", Movie(Cat({Tag(32, Cat({Word(1), Hex("08 00 01 20 00 00 00")})), kEnd})),
       false},
      {"id tag with a one-byte body", Movie(Cat({Tag(12, Hex("00 00 00 00")), Tag(4, Hex("05")), kEnd})), false},
      {"export names without terminator", Movie(Cat({Tag(56, Cat({Word(1), Word(1), Hex("41 42")})), kEnd})), false},
      {"text record running past the tag",
       Movie(Cat({Tag(11, Cat({Word(2), Hex("08 00 00 08 08 81 00 00 FF")})), kEnd})), false},
      {"button filter list of an unknown filter",
       Movie(Cat({Tag(34, Cat({Word(2), Hex("00 00 00 11 07 00 01 00 00 00 01 09 00")})), kEnd})), false},
      {"stage rect past the body", Hex("46 57 53 0A 15 00 00 00 F8 FF FF FF FF FF FF FF FF FF FF FF FF"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto swf = ReadMovie(c.file);
    if (c.expectNull) {
      EXPECT_FALSE(swf);
    } else {
      ASSERT_TRUE(swf);
      EXPECT_TRUE(HeaderOnly(*swf));
      if (c.file.size() >= 8) {
        // This holds for the deflated cases too: the header that is kept carries the uncompressed
        // signature even when inflating failed.
        EXPECT_EQ(swf->m_data[0], 'F');
      }
    }
  }
}

TEST(SwfReaderRobustness, DeeplyNestedSpritesAreRefused) {
  Bytes inner = Cat({kShowFrame, kEnd});
  // Each round wraps the list so far in a sprite with a new id, 1 innermost to 40 outermost, and
  // adds the End that the enclosing list needs. Every level is complete in itself, so the nesting
  // depth is what gets the movie refused.
  for (int i = 0; i < 40; ++i)
    inner = Cat({Tag(39, Cat({Word(static_cast<unsigned>(i + 1)), Word(1), inner})), kEnd});
  auto swf = ReadMovie(Movie(inner));
  ASSERT_TRUE(swf);
  EXPECT_TRUE(HeaderOnly(*swf));
}

TEST(SwfReaderRobustness, RandomBytesAfterAValidHeader) {
  // The fixed seed gives the same files on each run, so a failing round can be repeated by its
  // number.
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(round);
    Bytes tags(static_cast<size_t>(9 + rng() % 200));  // a file of at least 21 bytes
    for (auto& b : tags)
      b = static_cast<uint8_t>(rng());
    Bytes file = Movie(tags);
    auto swf = ReadMovie(file);
    ASSERT_TRUE(swf);
    // Random bytes may happen to form a valid tag list, so both outcomes are accepted, but nothing
    // in between: a movie has either its full length or just its header.
    EXPECT_TRUE(HeaderOnly(*swf) || swf->m_data.size() == file.size());
  }
}

}  // namespace
