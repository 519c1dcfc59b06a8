// Media in the movie: event sound tags in every setting, the stream head and
// MP3 blocks, the size report's sound texts, clip, button and video
// characters, keyframe sounds, track-as-menu and linkage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "SoundCompressors/SoundCompressors.h"
#include "Geometry/GraphicEffectList.h"
#include "Library/LinkageProps.h"
#include "SwfReader/SwfParser.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "BitmapTestSupport.h"
#include "MovieTestSupport.h"
#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ObjectStore/MediaSound.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVideoStream.h"
#include "SWFExport/MovieBuild_p.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SwfTagCache.h"
#include "Utility/CSMemFile.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"
#include "playerengine/AuthorSound.h"
#include "revozodod/UTF.h"

namespace movietest {
namespace {

using Lines = std::vector<std::string>;

// A sine tone of `samples` samples in an uncompressed format.
CAuthorSound Tone(uint16_t format, uint32_t samples, double hz = 440.0) {
  // The buffer is sized from the sample count first and then filled by the loop, so the two must
  // agree: 22050 samples of 16-bit stereo take 4 bytes each, 88200 in all, and the last copy ends
  // exactly there. The sine depends on the sample index and the rate alone, so both channels of a
  // stereo tone carry the same value.
  CAuthorSound s;
  s.format = format;
  s.nSamples = samples;
  // The product is taken in 64 bits before it is narrowed to the 32-bit length field.
  s.dataLen = static_cast<uint32_t>(uint64_t{samples} * s.BytesPerBlock());
  s.samples = CSampleBuffer::Create(s.dataLen);
  const int channels = s.NChannels();
  for (uint32_t i = 0; i < samples; ++i) {
    const double v = std::sin(2 * M_PI * hz * i / s.Rate());
    for (int c = 0; c < channels; ++c) {
      if (s.Is16Bit()) {
        // The peak of 12000 stays well inside the 16-bit range. The value is copied as two bytes
        // in the host's order, which spares the byte buffer an aligned 16-bit store.
        const auto x = static_cast<int16_t>(v * 12000);
        std::memcpy(s.Data() + (size_t(i) * channels + c) * 2, &x, 2);
      } else {
        // 8-bit samples are unsigned with silence at 128, so this swings between 38 and 218 and
        // cannot wrap.
        s.Data()[size_t(i) * channels + c] = static_cast<uint8_t>(128 + v * 90);
      }
    }
  }
  return s;
}

// The low nibble packs three things: bits 2 and 3 are the rate step (0 for 5.5 kHz up to 3 for 44
// kHz), bit 1 means 16-bit and bit 0 stereo. For example 0x0B is binary 1011: step 2 for 22 kHz,
// 16-bit, stereo. The codec sits in the high nibble of the written format byte, so these values
// can be combined with it by a plain OR.
constexpr uint16_t kMono11k16 = 0x06;
constexpr uint16_t kMono5k16 = 0x02;
constexpr uint16_t kStereo22k16 = 0x0B;
constexpr uint16_t kMono44k16 = 0x0E;
constexpr uint16_t kMono22k16 = 0x0A;

// A recorder over memory for tag writers.
struct MemoryRecorder {
  // The recorder keeps working on the memory file it is attached to, so the file is declared
  // first: members are built in order and destroyed in reverse, which lets it outlive the
  // recorder. The frame rate is 16.16 fixed point, so 12 << 16 is 12 frames per second.
  explicit MemoryRecorder(int version, int frameRate = 12 << 16) {
    recorder.Attach(&memory);
    recorder.version = version;
    recorder.frameRate = frameRate;
  }
  // Flushes before parsing, since the memory file need not hold what the recorder still buffers.
  // The parse starts at the beginning of the memory each time, so a test can call this repeatedly
  // and gets the whole list again, not just the new tags.
  std::vector<SwfTag> Tags() {
    recorder.Flush();
    return ParseTags(memory.GetBuffer(), static_cast<size_t>(memory.GetLength()));
  }
  CSMemFile memory;
  ScriptRecorder recorder;
};

// Little-endian, as SWF stores its integers. The top byte is widened to unsigned before the shift,
// because a value of 0x80 or more shifted by 24 would not fit a signed int. There must be four
// bytes from `at` on; the vector is indexed directly.
uint32_t Dword(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24); }
// Returns a plain int, so results compare with int literals and with -1 without mixing signed and
// unsigned.
int WordAt(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// The event sound table: each setting by version and rate picks its codec,
// format byte and sample count.
TEST(MovieSoundTags, DefineSoundPicksTheCodecOfTheSettingWithItsFallBacks) {
  // `requested` is the wanted rate, width and channels, `setting` the compression, and the last
  // two columns are what the tag must say. In the narrowing case one second of 22 kHz stereo,
  // 22050 samples, becomes 11025 samples of 11 kHz mono, and the format byte 0x36 is the
  // little-endian uncompressed codec 0x30 with the low nibble 0x06.
  const struct {
    const char* what;
    uint16_t format;
    uint32_t samples;
    int requested;
    int setting;
    int version;
    int formatByte;
    uint32_t count;
  } cases[] = {
      {"MP3 16 kbps in version 3 is 2-bit ADPCM", kMono11k16, 11025, kMono11k16, 7, 3, 0x16, 11025},
      {"MP3 at 5.5 kHz is ADPCM", kMono5k16, 5512, kMono5k16, 8, 10, 0x12, 5512},
      {"uncompressed narrowed to mono 11 kHz", kStereo22k16, 22050, kMono11k16, 0, 10, 0x36, 11025},
      {"uncompressed 16-bit before version 4 is native order", kMono11k16, 1000, kMono11k16, 0, 3, 0x06, 1000},
      {"ADPCM 4 bits", kMono11k16, 4096, kMono11k16, 4, 10, 0x16, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CAuthorSound tone = Tone(c.format, c.samples);
    MemoryRecorder m(c.version);
    m.recorder.DefineSound(7, &tone, c.requested, c.setting, false);
    const std::vector<SwfTag> tags = m.Tags();
    ASSERT_EQ(tags.size(), 1u);
    ASSERT_EQ(tags[0].code, 14);
    const Bytes& b = tags[0].body;
    EXPECT_EQ(WordAt(b, 0), 7);
    EXPECT_EQ(b[2], c.formatByte);
    EXPECT_EQ(Dword(b, 3), c.count);
    // A DefineSound body has a 7-byte head: the id in bytes 0 and 1, the format in byte 2 and the
    // sample count in bytes 3 to 6. The sound data therefore starts at byte 7, and ADPCM data
    // opens with its code size in the top two bits, where 0 stands for 2-bit codes.
    if ((c.formatByte & 0xF0) == 0x10 && c.setting == 7) {
      EXPECT_EQ(b[7] >> 6, 0) << "2-bit codes: the ADPCM code size field is 0";
    }
    if (c.formatByte == 0x36) {
      // The 7-byte head plus 11025 two-byte samples gives 22057 bytes.
      EXPECT_EQ(b.size(), 7u + 11025 * 2) << "half the samples, mono 16-bit";
    }
  }
}

// The steps build on one another. An MP3 is made with the encoder directly, then written as kept;
// the tone is encoded by the recorder, which fills the publish cache; the cache checks then
// compare later bodies with that first one, `made`. The decoding and raw cases come last, so that
// what they write cannot disturb the count of cache entries.
TEST(MovieSoundTags, AKeptMp3IsWrittenUnchangedAndMp3EncodingPublishes) {
  CAuthorSound tone = Tone(kMono44k16, 44100);
  CAuthorSound chosen;
  // The encoder reports the format it settled on through `chosen`. A format still at 0 means it
  // took none, and the steps below would have nothing to work with, hence the fatal check.
  CMp3Comp encoder(&chosen, &tone, 4, 0, true);
  ASSERT_NE(chosen.format, 0) << "the encoder takes a 44 kHz tone";
  ASSERT_TRUE(encoder.Compress(tone.Data(), static_cast<int>(tone.nSamples)));
  ASSERT_TRUE(encoder.Flush());
  CAuthorSound mp3;
  // Sets the MP3 codec nibble 0x20 and keeps the low nibble the encoder chose. That need not be
  // the tone's own, so it is read back from `chosen`.
  mp3.format = static_cast<uint16_t>(0x20 | (chosen.format & 0x0F));
  mp3.nSamples = tone.nSamples;
  mp3.dataLen = static_cast<uint32_t>(encoder.Output().size());
  mp3.samples = CSampleBuffer::Create(mp3.dataLen);
  std::memcpy(mp3.Data(), encoder.Output().data(), mp3.dataLen);

  MemoryRecorder kept(10);
  // The true at the end asks for the sound's own MP3 data to be kept; the other calls in this file
  // pass false and have the sound converted to the given setting.
  kept.recorder.DefineSound(1, &mp3, 0, 10, true);
  const Bytes body = kept.Tags().at(0).body;
  EXPECT_EQ(body[2], mp3.format & 0xFF);
  EXPECT_EQ(WordAt(body, 7), 0) << "SeekSamples 0";
  // MP3 data has a two-byte seek word after the 7-byte head, so the frames themselves begin at
  // byte 9.
  EXPECT_EQ(Bytes(body.begin() + 9, body.end()), encoder.Output()) << "the MP3 bytes unchanged";

  MemoryRecorder encoded(10);
  encoded.recorder.DefineSound(2, &tone, 1, 10, false);
  const Bytes made = encoded.Tags().at(0).body;
  EXPECT_EQ(made[2] & 0xF0, 0x20) << "MP3";
  EXPECT_GT(made.size(), 100u);
  EXPECT_EQ(made[9], 0xFF) << "the data starts with an MPEG frame header";

  // The same samples and settings again: the publish cache's copy, byte for
  // byte, also once its bytes lie in a spill file; another bit rate misses.
  SwfTagCache* cache = SwfTagCache::Get();
  ASSERT_NE(cache, nullptr);
  // The lookup takes the format byte and sample count that were really written, so they are read
  // back from the tag and not computed here. The requested format 1 and the setting 10 are the
  // values passed to DefineSound above.
  const SwfTagCache::EntryPtr entry = cache->FindEventSound(&tone, made[2], Dword(made, 3), 1, 10);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetDataLen(), made.size() - 7) << "the delay word and the MP3 frames";
  // The first pass hits the entry left by the encoding above. The second pass empties the cache,
  // sets the memory limit to 0 and encodes once more, so that its hit must come from a file. The
  // value 10240 serves as a label in the trace and is not handed to the cache.
  for (const uint32_t entryLimit : {10240u, 0u}) {
    SCOPED_TRACE(entryLimit);
    if (entryLimit == 0) {
      // The entry in memory has to go before the limit is lowered. Otherwise the next DefineSound
      // could be answered from it and no spill file would be written.
      cache->ClearCache();
      cache->SetMaxMemoryEntrySize(0);
      MemoryRecorder encodedAgain(10);
      encodedAgain.recorder.DefineSound(2, &tone, 1, 10, false);
      EXPECT_EQ(encodedAgain.Tags().at(0).body, made);
      EXPECT_TRUE(cache->FindEventSound(&tone, made[2], Dword(made, 3), 1, 10)->CachedToFile());
    }
    MemoryRecorder again(10);
    again.recorder.DefineSound(2, &tone, 1, 10, false);
    EXPECT_EQ(again.Tags().at(0).body, made);
  }
  // A spill file cut short: the sound is encoded again, into the same tag.
  {
    const SwfTagCache::EntryPtr spilled = cache->FindEventSound(&tone, made[2], Dword(made, 3), 1, 10);
    ASSERT_TRUE(spilled && spilled->CachedToFile());
    // The cached data is longer than 93 bytes, since the body was checked to exceed 100 and the
    // 7-byte head is not cached. A file of 10 bytes is thus sure to come up short when read.
    std::filesystem::resize_file(revozodod::utility::UTF16to8(spilled->GetFile()->FullPath()), 10);
    MemoryRecorder again(10);
    again.recorder.DefineSound(2, &tone, 1, 10, false);
    EXPECT_EQ(again.Tags().at(0).body, made);
  }
  // The cache is reached through a shared accessor and outlives this test, so the lowered limit is
  // put back for the tests that run later.
  cache->SetMaxMemoryEntrySize(SwfTagCache::kDefaultMaxMemoryEntrySize);
  // The setting is the one value that differs from the lookups above, which shows that it is part
  // of the key.
  EXPECT_EQ(cache->FindEventSound(&tone, made[2], Dword(made, 3), 1, 11), nullptr);
  // After the clearing, the tone was encoded twice under one key, the second time because of the
  // cut file. One entry means the second result replaced the first. The check must stay ahead of
  // the conversions below, which may add entries of their own.
  EXPECT_EQ(cache->SoundCache().size(), 1u);

  MemoryRecorder decoded(10);
  // Masking with 0x0F drops the MP3 codec nibble and leaves rate, width and channels as the
  // requested format, so the sound is recompressed without resampling being asked for.
  decoded.recorder.DefineSound(4, &mp3, mp3.format & 0x0F, 4, false);
  const Bytes adpcm = decoded.Tags().at(0).body;
  EXPECT_EQ(adpcm[2] & 0xF0, 0x10) << "an imported MP3 is decoded for ADPCM";
  EXPECT_GT(adpcm.size(), 1000u);

  MemoryRecorder raw(10);
  raw.recorder.DefineSound(3, &tone, kMono44k16, 0, false);
  const Bytes rawBody = raw.Tags().at(0).body;
  // The tone holds its samples in the host's order and the tag is little-endian in version 10, so
  // the byte comparison relies on a little-endian host.
  EXPECT_EQ(Bytes(rawBody.begin() + 7, rawBody.end()), Bytes(tone.Data(), tone.Data() + tone.dataLen))
      << "a tone set to raw keeps its samples";
}

TEST(MovieSoundTags, PrintSoundFormatNamesRateChannelsAndCompression) {
  // The format supplies the rate and channels, the kind the compression text. Kinds are not one
  // scale: 7 gives a bit rate, 4 a number of ADPCM bits, 18 and 19 two forms of Nellymoser. Kind 0
  // also prints as ADPCM with 0 bits, a text the size report test below relies on. The 5 KHz rate
  // is padded to two places, and a format of -1 gives "None" whatever the kind.
  const struct {
    int format;
    int kind;
    const char* text;
  } cases[] = {
      {0x0A, 7, "22KHz Mono 16 kbps MP3"},
      {0x0F, 4, "44KHz Stereo 4 bit ADPCM"},
      {0x02, 0, " 5KHz Mono 0 bit ADPCM"},
      {0x06, 18, "11KHz Mono Nellymoser"},
      {0x06, 19, "11KHz Mono 8KHz Nellymoser"},
      {-1, 7, "None"},
  };
  for (const auto& c : cases) {
    CString out;
    PrintSoundFormat(out, c.format, c.kind);
    EXPECT_EQ(out.ToUtf8(), c.text);
  }
}

TEST(MovieSoundTags, Mp3StreamHeadSetsTheBlockSizes) {
  // At 44100 Hz, 12 frames per second leave 3675 samples per movie frame, more than one MP3 frame
  // of 1152, so a block covers one movie frame. At 60 frames per second there are just 735, too
  // few for an MP3 frame, so a block spans two movie frames: 1470 samples.
  const struct {
    int fps;
    int perFrame;
    int perBlock;
  } cases[] = {{12, 3675, 3675}, {60, 735, 1470}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    MemoryRecorder m(10, c.fps << 16);
    CAuthorSound format;
    format.format = kMono44k16;
    m.recorder.SetSoundStream(kMono44k16, &format, 16, 0);
    EXPECT_EQ(m.recorder.mp3Stream.samplesPerBlock, c.perBlock);
    EXPECT_EQ(m.recorder.mp3Stream.frameSamples, 1152);
    EXPECT_EQ(m.recorder.mp3Stream.silentLimit, 20);
    const Bytes head = m.Tags().at(0).body;
    EXPECT_EQ(m.Tags().at(0).code, 18);
    // The stream's codec and format are in the second byte, after the playback format. Here it is
    // 0x22 | 0x0E = 0x2E: MP3, 44 kHz, 16-bit, mono.
    EXPECT_EQ(head[1], 0x22 | kMono44k16);
    // The head gives the average samples per movie frame, 735 at 60 frames per second, even though
    // a block then holds twice as many.
    EXPECT_EQ(WordAt(head, 2), c.perFrame);
  }
}

// Silent stream blocks beyond the limit are cut off the file: nothing of
// them stays, and the next tag starts cleanly where they began.
TEST(MovieSoundTags, SilentMp3BlocksBeyondTheLimitVanish) {
  MemoryRecorder m(10);
  CAuthorSound format;
  format.format = kMono44k16;
  m.recorder.SetSoundStream(kMono44k16, &format, 10, 0);
  // No timeline drives the recorder here, so the test sets the stream's first frame itself before
  // it plays the part of the frame loop.
  m.recorder.streamStartFrame = 0;
  int blocks = 0;
  for (int frame = 0; frame < 60; ++frame) {
    // The recorder decides for each frame whether a block is due. If so, the block is opened as
    // silent and fed with null data until the writer reports that it needs no more; if not, the
    // frame gets its empty block. Both come before ShowFrame, because a stream block belongs to
    // the frame that the following ShowFrame ends.
    if (m.recorder.QueryMp3NeedsData()) {
      m.recorder.WriteMp3StartBlock(true);
      while (m.recorder.WriteMp3SoundBlock(nullptr)) {
      }
      m.recorder.WriteMp3EndBlock();
    } else {
      m.recorder.WriteMp3EmptyBlock();
    }
    m.recorder.ShowFrame();
  }
  // An MP3 block starts with two words, the sample count and the seek samples. A body of more than
  // 4 bytes therefore carries MP3 data, and empty blocks are not counted.
  for (const SwfTag& tag : m.Tags())
    if (tag.code == 19 && tag.body.size() > 4)
      ++blocks;
  // At 12 frames per second a block is due on every frame, so the 60 frames go well past the limit
  // of 20 that the stream head test checks.
  EXPECT_EQ(blocks, m.recorder.mp3Stream.silentLimit) << "the blocks up to the limit stay, the rest vanish";
  // Cutting a block must leave the file ending on a tag boundary. A leftover byte would shift the
  // tags after it, and the parser would lose some of the 60 ShowFrame tags.
  EXPECT_EQ(Count(Describe(m.Tags()), "show"), 60) << "every frame survives, the file parses";
}

// The MP3 bytes held for the next block grow as needed.
TEST(MovieSoundTags, HeldMp3BytesGrowBeyondTheFixedBuffer) {
  Mp3StreamRecorder splitter;
  MemoryRecorder m(10);
  splitter.recorder = &m.recorder;
  // With the splitter not accepting, the data cannot go out and has to be held. The 73728 bytes
  // are passed in one call, so the buffer must grow within that call, and both counters must show
  // the full length.
  splitter.accepting = false;
  const Bytes data(0x6000 * 3, 0x55);
  splitter.PutData(data.data(), static_cast<int>(data.size()), false);
  EXPECT_EQ(splitter.pending.size(), data.size());
  EXPECT_EQ(splitter.receivedBytes, data.size());
}

// ---------------------------------------------------------------------------
// Characters

// A symbol instance of a kind on a layer.
CPicSymbol* Instance(CDocumentPage* page, int behavior, const char16_t* name = u"") {
  // The behavior is 0 for a graphic, 1 for a button and 2 for a clip throughout these tests. The
  // caller receives a bare pointer: most tests pass it to the document with Put, while those that
  // place nothing keep it in a unique_ptr.
  auto* symbol = new CPicSymbol(false);
  symbol->Attach(page);
  symbol->SetBehavior(behavior);
  symbol->SetInstanceName(name);
  return symbol;
}

TEST(MovieCharacters, ANamedClipIsASpritePlacedUnderItsName) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* ball = d.AddSymbol(u"Ball");
  d.Put(d.AddLayer(ball, {2}), 0, Still());
  d.Put(d.AddLayer(scene, {1}), 0, Instance(ball, 2, u"ball"));
  const Lines lines = Describe(BuildMovie(d, {scene}));
  // Indented lines belong to the sprite's own timeline. The clip's one keyframe lasts two frames,
  // so it has two shows but a single placement. The flags 06 say that a character and a matrix are
  // present; 26 adds 0x20 for the name, and that bit is the difference between the two placements.
  EXPECT_EQ(lines, (Lines{"shape id1", "sprite id2 frames2", "  place2 06 d1 id1", "  show", "  show",
                          "place2 26 d1 id2 name=ball", "show"}));

  // The same nesting with a graphic yields no sprite: the shape keeps id 1 and is placed directly
  // on the main timeline.
  MovieDocument graphic;
  CDocumentPage* s = graphic.AddScene(u"Scene 1");
  CDocumentPage* g = graphic.AddSymbol(u"G", CDocumentPage::kGraphic);
  graphic.Put(graphic.AddLayer(g, {1}), 0, Still());
  graphic.Put(graphic.AddLayer(s, {1}), 0, Instance(g, 0));
  EXPECT_EQ(Describe(BuildMovie(graphic, {s})), (Lines{"shape id1", "place2 06 d1 id1", "show"}))
      << "graphics stay inline";
}

TEST(MovieCharacters, AScaleNineClipHasItsGridFromVersion8) {
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CDocumentPage* clip = d.AddSymbol(u"Panel");
    clip->SetScale9(true);
    clip->GetContent()->SetScale9Rect(SRECT{20, 180, 20, 80});
    d.Put(d.AddLayer(clip, {1}), 0, Still());
    d.Put(d.AddLayer(scene, {1}), 0, Instance(clip, 2));
    MovieSettings settings;
    settings.version = version;
    // The shape inside the clip takes id 1 and the clip's sprite id 2, so the grid must name id 2.
    // The version 7 pass proves the grid is left out though the symbol has one.
    EXPECT_EQ(Count(Describe(BuildMovie(d, {scene}, settings)), "grid id2"), version >= 8 ? 1 : 0);
  }
}

// Returns the first tag with the code. An absent tag and a tag without content both give an empty
// result, so callers check for emptiness or size before they index into the body.
Bytes TagBody(const Bytes& movie, int code) {
  for (const SwfTag& tag : Parse(movie).tags)
    if (tag.code == code)
      return tag.body;
  return {};
}

// The records of a DefineButton (version < 3) or DefineButton2 body: state
// bits and character id of each.
std::vector<std::pair<int, int>> ButtonRecords(const Bytes& body, bool two) {
  std::vector<std::pair<int, int>> records;
  // The parser takes a pointer to writable bytes, so it works on a copy that lives as long as the
  // parser does.
  Bytes copy = body;
  CSwfParser in(copy.data(), static_cast<uint32_t>(copy.size()));
  in.GetWord();
  if (two) {
    // DefineButton2 puts a flags byte and the offset of its condition actions between the id and
    // the first record; DefineButton goes straight from the id to the records.
    in.GetByte();
    in.GetWord();
  }
  while (in.GetPos() < copy.size()) {
    const int flags = in.GetByte();
    // A zero flags byte ends the list. The loop also stops at the end of the data, so a body
    // without the end mark does not run on.
    if (flags == 0)
      break;
    const int id = in.GetWord();
    in.GetWord();
    MATRIX m;
    in.GetMatrix(&m);
    // Records of DefineButton2 carry a colour transform after the matrix, those of DefineButton
    // have none. Reading it in the wrong case would misplace the records that follow.
    if (two) {
      CXFORM cx;
      in.GetColorTransform(&cx, true);
    }
    // The flag 0x20 announces one blend mode byte after the colour transform. A filter list,
    // flagged by 0x10, is not decoded here, which is why the filter test reads the flags byte
    // directly instead of calling this function.
    if (flags & 0x20)
      in.GetByte();
    records.emplace_back(flags, id);
  }
  return records;
}

TEST(MovieCharacters, AButtonShowingOneShapeInAllStatesHasOneRecord) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
  // The button's four frames are its up, over, down and hit states. One keyframe spanning them
  // gives the same shape in each, so the four state bits merge into 0x0F in a single record.
  d.Put(d.AddLayer(button, {4}), 0, Still());
  CPicSymbol* instance = d.Put(d.AddLayer(scene, {1}), 0, Instance(button, 1, u"go"));
  // The setting is made on the placed instance, not on the symbol, yet it must appear in the
  // button's definition, where it is the byte after the id.
  instance->SetTrackAsMenu(true);
  const Bytes movie = BuildMovie(d, {scene});
  const Bytes body = TagBody(movie, 34);
  ASSERT_GE(body.size(), 6u);
  EXPECT_EQ(body[2], 1) << "tracks as a menu";
  EXPECT_EQ(WordAt(body, 3), 0) << "no condition actions";
  EXPECT_EQ(ButtonRecords(body, true), (std::vector<std::pair<int, int>>{{0x0F, 1}}));
  EXPECT_EQ(body.back(), 0) << "the end of the records";
  EXPECT_NE(SwfDumpXml(movie).find("DefineButton2"), std::string::npos);
  EXPECT_EQ(Count(Describe(movie), "place2 26 d1 id2 name=go"), 1);
}

// A bitmap shown inside a clip and inside a button: its pixels are defined
// once, before the shape filled with them, and both the sprite and the
// button's records show that shape.
TEST(MovieCharacters, BitmapsInsideClipsAndButtonsAreDefinedBeforeTheirShape) {
  // Declared ahead of the document, so it is destroyed after it and the bitmap items remain while
  // the document exists.
  BitmapItems items;
  MovieDocument d;
  CMediaBits* photo = items.Add(d, 4, 2, 0xFF336699);
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* clip = d.AddSymbol(u"Clip");
  BitmapItems::Place(d, d.AddLayer(clip, {1}), 0, photo, Translate(0, 0));
  CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
  BitmapItems::Place(d, d.AddLayer(button, {4}), 0, photo, Translate(0, 0));
  d.Put(d.AddLayer(scene, {1}), 0, Instance(clip, 2, u"clip"));
  d.Put(d.AddLayer(scene, {1}, u"Layer 2"), 0, Instance(button, 1, u"go"));
  const Bytes movie = BuildMovie(d, {scene});
  // The ids follow the order of definition: pixels 1, shape 2, sprite 3, button 4. There is one
  // lossless line and one shape line although the photo is placed twice, so the button reuses what
  // the clip caused to be written.
  EXPECT_EQ(Describe(movie), (Lines{"lossless id1", "shape id2", "sprite id3 frames1", "  place2 06 d1 id2", "  show",
                                    "place2 26 d1 id3 name=clip", "button2 id4", "place2 26 d3 id4 name=go", "show"}));
  EXPECT_EQ(ButtonRecords(TagBody(movie, 34), true), (std::vector<std::pair<int, int>>{{0x0F, 2}}));
  EXPECT_NE(SwfDumpXml(movie).find("<fillBitmap id=\"0x0001\""), std::string::npos) << "the shape is filled with the bitmap";
}

// From version 8 a record with a blend mode other than normal carries it.
TEST(MovieCharacters, ButtonRecordsCarryBlendModesFromVersion8) {
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
    d.Put(d.AddLayer(button, {4}), 0, Still())->Effects().SetBlendMode(3);
    d.Put(d.AddLayer(scene, {1}), 0, Instance(button, 1));
    MovieSettings settings;
    settings.version = version;
    const Bytes body = TagBody(BuildMovie(d, {scene}, settings), 34);
    const auto records = ButtonRecords(body, true);
    ASSERT_EQ(records.size(), 1u);
    // Version 8 adds 0x20 to the four state bits, 0x0F to 0x2F. In version 7 the mode is dropped
    // and the record stays as it would be without one.
    EXPECT_EQ(records[0].first, version >= 8 ? 0x2F : 0x0F);
    if (version >= 8) {
      EXPECT_EQ(body[body.size() - 2], 3) << "the blend mode, then the end of the records";
    }
  }
}

// From version 8 a record with an enabled filter carries the filter list.
TEST(MovieCharacters, ButtonRecordsCarryFiltersFromVersion8) {
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
    Placed* shape = d.Put(d.AddLayer(button, {4}), 0, Still());
    // The deleter frees the effects together with their list. The unique_ptr still owns the list
    // after it has been handed to the shape, so the shape must not be treated as its owner.
    std::unique_ptr<CObList, void (*)(CObList*)> filters(new CObList(10), [](CObList* l) { FreeGraphicEffectsList(l); });
    filters->AddTail(NewGraphicEffect(kDropShadowEffectID));
    shape->Effects().SetGraphicEffectList(filters.get(), -1, -1, false, 0);
    d.Put(d.AddLayer(scene, {1}), 0, Instance(button, 1));
    MovieSettings settings;
    settings.version = version;
    const Bytes body = TagBody(BuildMovie(d, {scene}, settings), 34);
    ASSERT_GT(body.size(), 6u);
    // The first record's flags follow the id (2 bytes), the menu byte and the action offset (2
    // bytes), which puts them at index 5. A filter adds 0x10 to 0x0F and gives 0x1F.
    EXPECT_EQ(body[5], version >= 8 ? 0x1F : 0x0F) << "the first record's flags";
  }
}

// Alpha in a button for players before version 3: warning 2 and the
// colours in their own tag.
TEST(MovieCharacters, AnAlphaButtonForVersion2GetsWarningTwoAndAColourTag) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
  CDocumentPage* art = d.AddSymbol(u"Art", CDocumentPage::kGraphic);
  d.Put(d.AddLayer(art, {1}), 0, Still());
  // The fade is set on an instance of the graphic inside the button, since a record shows
  // characters and the colour effect belongs to the instance. The button record itself still names
  // the plain shape, id 1.
  CPicSymbol* faded = d.Put(d.AddLayer(button, {4}), 0, Instance(art, 0));
  faded->SetColorEffectAlpha(50, false);
  d.Put(d.AddLayer(scene, {1}), 0, Instance(button, 1));
  RecordingTrace trace;
  MovieSettings settings;
  settings.version = 2;
  const Bytes movie = BuildMovie(d, {scene}, settings);
  const Bytes body = TagBody(movie, 7);
  ASSERT_FALSE(body.empty()) << "DefineButton before version 3";
  EXPECT_EQ(ButtonRecords(body, false), (std::vector<std::pair<int, int>>{{0x0F, 1}}));
  EXPECT_FALSE(TagBody(movie, 23).empty()) << "DefineButtonCxform";
  bool warned = false;
  for (const std::string& line : trace.Lines())
    warned = warned || line.find("Alpha Transparency") != std::string::npos;
  EXPECT_TRUE(warned) << testing::PrintToString(trace.Lines());
}

// A sound on the down state only: the button's sound tag names it there.
TEST(MovieCharacters, ADownStateSoundIsTheThirdOfTheButtonSounds) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
  d.Put(d.AddLayer(button, {4}), 0, Still());
  // Three keyframes of 2, 1 and 1 frames start at frames 0, 2 and 3. Frame 2 is the down state,
  // and the empty keyframe at 3 ends the sound before the hit state.
  CPicLayer* sounds = d.AddLayer(button, {2, 1, 1}, u"sounds");
  CMediaSound* click = d.Keep(new CMediaSound);
  click->sound = Tone(kMono11k16, 2000);
  sounds->FindFrame(2)->SetSound(click);
  sounds->FindFrame(2)->SetSoundSyncMode(CSoundFrameData::kEvent);
  d.Put(d.AddLayer(scene, {1}), 0, Instance(button, 1));
  // The callback changes the export context before the movie is built. This is how the sound tests
  // pick the event and stream settings, which MovieSettings does not supply here.
  const Bytes movie = BuildMovie(d, {scene}, {}, [](CMovieContext& c) {
    c.eventSetting = 1;
    c.eventCompression = 0;
  });
  const Bytes body = TagBody(movie, 17);
  ASSERT_GE(body.size(), 10u);
  // Finds the id given to the sound from its DefineSound tag. Without one the result is -1, which
  // no 16-bit word can equal, so the comparison below would fail.
  const int soundId = [&] {
    for (const SwfTag& tag : Parse(movie).tags)
      if (tag.code == 14)
        return WordAt(tag.body, 0);
    return -1;
  }();
  // After the button id come four entries, one per state change. An entry without a sound is a
  // single zero word; one with a sound is followed by its start information, whose length varies.
  // The last entry is therefore looked up from the end of the body.
  EXPECT_EQ(WordAt(body, 2), 0);
  EXPECT_EQ(WordAt(body, 4), 0);
  EXPECT_EQ(WordAt(body, 6), soundId);
  EXPECT_EQ(WordAt(body, body.size() - 2), 0) << "the hit state has none";
  ExpectReadsBack(movie);
}

// A keyframe sound used twice defines the used range once; StartSound in
// points are relative to its start.
TEST(MovieSounds, TwoUsesDefineTheUsedRangeOnce) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CPicLayer* layer = d.AddLayer(scene, {1, 1});
  d.Put(d.AddLayer(scene, {2}, u"shape"), 0, Still());
  CMediaSound* tone = d.Keep(new CMediaSound);
  tone->sound = Tone(kMono44k16, 20000);
  // The two uses cover 1000 to 8000 and 500 to 9000, so the definition must span 500 to 9000.
  // Points are in 44 kHz samples and the tone has that rate, so they need no conversion here.
  const int points[2][2] = {{1000, 8000}, {500, 9000}};
  for (int f = 0; f < 2; ++f) {
    CPicFrame* key = layer->FindFrame(f);
    key->SetSound(tone);
    key->SetSoundSyncMode(CSoundFrameData::kEvent);
    key->SetSoundInPoint44(points[f][0]);
    key->SetSoundOutPoint44(points[f][1]);
  }
  const Bytes movie = BuildMovie(d, {scene}, {}, [](CMovieContext& c) {
    c.eventSetting = 7;
    c.eventCompression = 0;
  });
  std::vector<SwfTag> defines, starts;
  for (const SwfTag& tag : Parse(movie).tags) {
    if (tag.code == 14)
      defines.push_back(tag);
    if (tag.code == 15)
      starts.push_back(tag);
  }
  ASSERT_EQ(defines.size(), 1u);
  EXPECT_EQ(Dword(defines[0].body, 3), 8500u) << "samples 500 to 9000";
  ASSERT_EQ(starts.size(), 2u);
  // In a StartSound body the flags follow the sound id, and bit 0 says that an in point comes
  // next. The first use starts at 1000 - 500 = 500. The second starts where the definition does,
  // so its bit is clear and the field is left out.
  EXPECT_EQ(starts[0].body[2] & 0x01, 1);
  EXPECT_EQ(Dword(starts[0].body, 3), 500u);
  EXPECT_EQ(starts[1].body[2] & 0x01, 0) << "in point 0 is not written";
  ExpectReadsBack(movie);
}

TEST(MovieSounds, TimelinesWithoutStreamSoundAnnounceTheEventFormat) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* clip = d.AddSymbol(u"Clip");
  d.Put(d.AddLayer(clip, {1}), 0, Still());
  d.Put(d.AddLayer(scene, {1}, u"clip"), 0, Instance(clip, 2));
  CMediaSound* tone = d.Keep(new CMediaSound);
  tone->sound = Tone(kMono11k16, 1000);
  CPicFrame* key = d.AddLayer(scene, {1}, u"sound")->FindFrame(0);
  key->SetSound(tone);
  key->SetSoundSyncMode(CSoundFrameData::kEvent);
  const Lines lines = Describe(BuildMovie(d, {scene}, {}, [](CMovieContext& c) {
    c.eventSetting = 1;
    c.eventCompression = 0;
  }));
  // Count matches from the start of a line, so the unindented text finds the main timeline's head
  // and the indented one the clip's. The same sound setting is announced in both although the
  // sound is used on the main timeline alone.
  EXPECT_EQ(Count(lines, "streamhead2"), 1) << "the main timeline";
  EXPECT_EQ(Count(lines, "  streamhead2"), 1) << "the clip body";
  EXPECT_EQ(Count(lines, "block"), 0);
}

TEST(MovieSounds, ASoundStreamedAndStartedGivesWarning48) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CMediaSound* tone = d.Keep(new CMediaSound);
  tone->sound = Tone(kMono11k16, 4000);
  CPicLayer* a = d.AddLayer(scene, {3}, u"event");
  CPicLayer* b = d.AddLayer(scene, {3}, u"stream");
  a->FindFrame(0)->SetSound(tone);
  a->FindFrame(0)->SetSoundSyncMode(CSoundFrameData::kEvent);
  b->FindFrame(0)->SetSound(tone);
  b->FindFrame(0)->SetSoundSyncMode(CSoundFrameData::kStream);
  bool twice = true;
  // Two callbacks are passed: the first sets the context up before the build, the second looks at
  // it afterwards. CheckMultipleSoundExports answers false when a sound was both streamed and
  // started, hence the negation.
  const Lines lines = Describe(BuildMovie(
      d, {scene}, {},
      [](CMovieContext& c) {
        c.eventSetting = 1;
        c.eventCompression = 0;
        c.streamSetting = 1;
        c.streamCompression = 0;
      },
      [&twice](CMovieContext& c) { twice = !c.CheckMultipleSoundExports(); }));
  EXPECT_EQ(Count(lines, "streamhead"), 1);
  EXPECT_GE(Count(lines, "block"), 1) << "the stream's audible frames";
  // The event use needs a definition, while the streamed use puts its samples into the blocks. One
  // sound line shows that streaming adds no second definition.
  EXPECT_EQ(Count(lines, "sound id"), 1);
  EXPECT_TRUE(twice) << "warning 48";
}

// A streamed tone in every compression: the head (SoundStreamHead2 for
// uncompressed) names the codec and audible frames get blocks; the movie
// reads back.
TEST(MovieSounds, AStreamInEveryCompressionWritesItsHeadAndBlocks) {
  // Kind is the compression setting and codec the high nibble expected in the head: 0
  // uncompressed, 3 ADPCM, 10 MP3, 18 Nellymoser.
  const struct {
    int kind;
    int codec;
  } cases[] = {{0, 0x30}, {3, 0x10}, {10, 0x20}, {18, 0x60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CMediaSound* tone = d.Keep(new CMediaSound);
    tone->sound = Tone(kMono22k16, 22050);
    CPicFrame* key = d.AddLayer(scene, {24}, u"stream")->FindFrame(0);
    key->SetSound(tone);
    key->SetSoundSyncMode(CSoundFrameData::kStream);
    const Bytes movie = BuildMovie(d, {scene}, {}, [&c](CMovieContext& context) {
      context.streamSetting = 4;
      context.streamCompression = c.kind;
    });
    Bytes head;
    int blocks = 0;
    for (const SwfTag& tag : Parse(movie).tags) {
      // Code 45 is SoundStreamHead2 and 18 SoundStreamHead. If the other tag were written, `head`
      // would stay empty and the size check below would stop the test.
      if (tag.code == (c.kind == 0 ? 45 : 18))
        head = tag.body;
      // The length test leaves out blocks too short to hold sound after a 4-byte MP3 block head.
      // The tone lasts one second, so the timeline has audible frames to fill.
      blocks += tag.code == 19 && tag.body.size() > 4 ? 1 : 0;
    }
    ASSERT_GE(head.size(), 4u);
    EXPECT_EQ(head[1] & 0xF0, c.codec);
    EXPECT_GE(blocks, 1);
  }
}

// The size report names the stream and event sound formats and lists each
// event sound with its format.
TEST(MovieSounds, TheSizeReportDescribesTheSounds) {
  // The report is state shared by the whole program. It is turned on before the build so that
  // entries are collected, and its text and list are copied out before it is turned off, ahead of
  // the checks, so that a failed check cannot leave it on.
  SizeReport::TurnOn(u"movie");
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CMediaSound* beep = d.Keep(new CMediaSound);
  beep->SetLabel(u"beep");
  beep->sound = Tone(kMono22k16, 4000);
  CMediaSound* hum = d.Keep(new CMediaSound);
  hum->sound = Tone(kMono22k16, 8000);
  CPicFrame* event = d.AddLayer(scene, {2}, u"event")->FindFrame(0);
  event->SetSound(beep);
  event->SetSoundSyncMode(CSoundFrameData::kEvent);
  CPicFrame* stream = d.AddLayer(scene, {2}, u"stream")->FindFrame(0);
  stream->SetSound(hum);
  stream->SetSoundSyncMode(CSoundFrameData::kStream);
  BuildMovie(d, {scene}, {10, 2, true}, [](CMovieContext& c) {
    c.eventSetting = 4;
    c.eventCompression = 4;
    c.streamSetting = 4;
    c.streamCompression = 0;
  });
  const std::string report = SizeReport::SoundReport().ToUtf8();
  std::vector<SizeReportEntry> sounds = SizeReport::List(SizeReportEntry::kRecSound);
  SizeReport::TurnOff();
  // The uncompressed stream is described as 0 bit ADPCM, the same text PrintSoundFormat gives for
  // kind 0.
  EXPECT_EQ(report, "\nStream Sound: 22KHz Mono 0 bit ADPCM\n\nEvent Sounds: 22KHz Mono 4 bit ADPCM\n");
  // The streamed sound, `hum`, has no entry of its own here; the one entry is the event sound
  // under its label.
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].m_name.ToUtf8(), "beep");
  EXPECT_GT(sounds[0].m_bytes, 0u);
  EXPECT_EQ(sounds[0].m_detail.ToUtf8(), "22KHz Mono 4 bit ADPCM");
}

// An embedded video advances one frame per timeline frame from its first
// appearance, on stage or not, until its frames run out.
TEST(MovieVideo, AVideoOnThreeOfTenFramesWritesAllItsFrames) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  auto* video = d.Keep(new CMediaVideoStream(CMediaVideoStream::kSpark));
  // Twelve frames are stored but the timeline has ten, so the timeline ends first and frames 10
  // and 11 must not be written.
  for (int i = 0; i < 12; ++i) {
    const uint8_t frame[] = {0x00, 0x00, 0x84, static_cast<uint8_t>(i), 1, 2, 3};
    ASSERT_TRUE(video->Attach(CMediaVideoStream::kVideoList, frame, sizeof frame, 1, CMediaVideoStream::kKeyFrame));
  }
  auto* instance = new CPicVideoStream();
  instance->SetVideoStream(video);
  // The video's keyframe lasts three frames and an empty keyframe of seven follows. Frames 3 to 9
  // of the video must still be written while nothing is on stage.
  d.Put(d.AddLayer(scene, {3, 7}, u"video"), 0, instance);
  d.Put(d.AddLayer(scene, {10}, u"shape"), 0, Still());
  const Lines lines = Describe(BuildMovie(d, {scene}));
  EXPECT_EQ(Count(lines, "video id"), 1);
  for (int n = 0; n < 10; ++n)
    EXPECT_EQ(Count(lines, "videoframe id1 n" + std::to_string(n)), 1) << n;
  // The total rules out tags beyond the ten numbers checked one by one.
  EXPECT_EQ(Count(lines, "videoframe"), 10);
}

TEST(MovieVideo, Vp6WithoutItsPlayerFeatureIsLeftOutWithWarning50) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  auto* video = d.Keep(new CMediaVideoStream(CMediaVideoStream::kVP6));
  const uint8_t frame[] = {0x00, 0x10, 0x20};
  ASSERT_TRUE(video->Attach(CMediaVideoStream::kVideoList, frame, sizeof frame, 1, CMediaVideoStream::kKeyFrame));
  auto* instance = new CPicVideoStream();
  instance->SetVideoStream(video);
  d.Put(d.AddLayer(scene, {1}), 0, instance);
  RecordingTrace trace;
  MovieSettings settings;
  // Version 7 is below what VP6 needs; the next test publishes the same codec for version 8 and
  // gets its frames.
  settings.version = 7;
  const Lines lines = Describe(BuildMovie(d, {scene}, settings));
  EXPECT_EQ(Count(lines, "video id"), 0);
  bool warned = false;
  for (const std::string& line : trace.Lines())
    warned = warned || line.find("VP6 Codec requires") != std::string::npos;
  EXPECT_TRUE(warned) << testing::PrintToString(trace.Lines());
}

// VP6 frames are stored with one leading byte the movie leaves out; frames
// of no more than that byte write no tag but still count.
TEST(MovieVideo, Vp6FramesLoseTheirLeadingByteAndEmptyOnesWriteNothing) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  auto* video = d.Keep(new CMediaVideoStream(CMediaVideoStream::kVP6));
  // Sizes 0, 1 and 3 bytes lie on both sides of the limit: once the leading byte is gone, the
  // first two have nothing left and the third keeps two bytes.
  const Bytes frames[] = {{}, {0x09}, {0x09, 0xA1, 0xA2}};
  for (const Bytes& frame : frames)
    ASSERT_TRUE(video->Attach(CMediaVideoStream::kVideoList, frame.empty() ? nullptr : frame.data(),
                              static_cast<int32_t>(frame.size()), 1, CMediaVideoStream::kKeyFrame));
  auto* instance = new CPicVideoStream();
  instance->SetVideoStream(video);
  d.Put(d.AddLayer(scene, {3}), 0, instance);
  MovieSettings settings;
  settings.version = 8;
  std::vector<SwfTag> written;
  for (const SwfTag& tag : Parse(BuildMovie(d, {scene}, settings)).tags)
    if (tag.code == 61)
      written.push_back(tag);
  ASSERT_EQ(written.size(), 1u);
  // A video frame's body holds the stream id, then the frame number at byte 2, then the data from
  // byte 4. The number is 2 and not 0, since the two skipped frames still take theirs.
  EXPECT_EQ(WordAt(written[0].body, 2), 2) << "the third frame";
  EXPECT_EQ(Bytes(written[0].body.begin() + 4, written[0].body.end()), (Bytes{0xA1, 0xA2}));
}

// Frame counts and numbers are 16-bit: a longer video is left out with a
// message.
TEST(MovieVideo, AVideoOfMoreThan65535FramesIsRefused) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  auto* video = d.Keep(new CMediaVideoStream(CMediaVideoStream::kSpark));
  video->SetLabel(u"long");
  const uint8_t frame[] = {0x00, 0x00, 0x84, 0x00};
  // 65536 is the smallest count that no longer fits 16 bits: it would be stored as 0, and the last
  // valid count is 65535.
  for (int i = 0; i < 65536; ++i)
    ASSERT_TRUE(video->Attach(CMediaVideoStream::kVideoList, frame, sizeof frame, 1, CMediaVideoStream::kNoFlags));
  auto* instance = new CPicVideoStream();
  instance->SetVideoStream(video);
  d.Put(d.AddLayer(scene, {1}), 0, instance);
  RecordingTrace trace;
  const Lines lines = Describe(BuildMovie(d, {scene}));
  EXPECT_EQ(Count(lines, "video id"), 0);
  // Leaving out the definition alone would not do, because video frames refer to it by id, so
  // those must be missing too.
  EXPECT_EQ(Count(lines, "videoframe"), 0);
  ASSERT_FALSE(trace.Lines().empty());
  EXPECT_NE(trace.Lines().back().find("'long' has more than 65535 frames"), std::string::npos) << trace.Lines().back();
}

// Publishing reads the document and changes nothing in it: its canonical
// dump is the same before and after.
TEST(MovieMedia, PublishingKeepsTheDocumentsDump) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* clip = d.AddSymbol(u"Clip");
  d.Put(d.AddLayer(clip, {2}), 0, Still());
  CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
  d.Put(d.AddLayer(button, {4}), 0, Still());
  CPicLayer* layer = d.AddLayer(scene, {6});
  d.Put(layer, 0, Instance(clip, 2, u"ball"));
  d.Put(layer, 0, Instance(button, 1, u"go"))->SetTrackAsMenu(true);
  auto* video = d.Keep(new CMediaVideoStream(CMediaVideoStream::kSpark));
  const uint8_t frame[] = {0x00, 0x00, 0x84, 0x01, 0x02};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(video->Attach(CMediaVideoStream::kVideoList, frame, sizeof frame, 1, CMediaVideoStream::kKeyFrame));
  auto* screen = new CPicVideoStream();
  screen->SetVideoStream(video);
  d.Put(layer, 0, screen);
  CMediaSound* tone = d.Keep(new CMediaSound);
  tone->sound = Tone(kMono22k16, 8000);
  CPicFrame* key = d.AddLayer(scene, {6}, u"sound")->FindFrame(0);
  key->SetSound(tone);
  key->SetSoundSyncMode(CSoundFrameData::kEvent);
  // A negative in point is an unusual stored value. An export that clamped it in the document and
  // not in its own copy would show up in the dump.
  key->SetSoundInPoint44(-300);
  const std::string before = XKSDocumentDump(&d.doc);
  // Checks first that the dump mentions the menu setting at all. If it did not, comparing the two
  // dumps would prove nothing about it.
  ASSERT_NE(before.find("as button named \"go\" tracking as a menu"), std::string::npos) << before;
  BuildMovie(d, {scene});
  EXPECT_EQ(XKSDocumentDump(&d.doc), before);
}

// The movie's view of instance names: clips, buttons, editable texts and
// video keep one; graphics and static texts keep none.
TEST(MovieObjectsView, InstanceNamesByKind) {
  MovieDocument d;
  CDocumentPage* page = d.AddSymbol(u"S");
  // These objects are never put on a layer, so the test owns them through unique_ptr and no
  // document frees them.
  std::unique_ptr<CPicSymbol> graphic(Instance(page, 0));
  std::unique_ptr<CPicSymbol> clip(Instance(page, 2, u"c"));
  std::unique_ptr<CPicSymbol> button(Instance(page, 1, u"b"));
  auto staticText = std::make_unique<CPicText>(0);
  auto inputText = std::make_unique<CPicText>(0);
  inputText->editFlags |= CPicText::kEditable;
  inputText->SetInstanceName(u"t");
  auto video = std::make_unique<CPicVideoStream>();
  video->SetInstanceName(u"v");
  const struct {
    CPicObj* object;
    bool keeps;
    const char* name;
  } cases[] = {{graphic.get(), false, ""},  {clip.get(), true, "c"},       {button.get(), true, "b"},
               {staticText.get(), false, ""}, {inputText.get(), true, "t"}, {video.get(), true, "v"}};
  MovieObjects& objects = GetMovieObjects();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CString name;
    EXPECT_EQ(objects.GetInstanceName(c.object, name), c.keeps);
    EXPECT_EQ(name.ToUtf8(), c.name);
    // The return value tells whether the kind keeps a name, just as with GetInstanceName. For the
    // graphic and the static text the request must be declined.
    EXPECT_EQ(objects.SetInstanceName(c.object, u"renamed"), c.keeps);
    if (c.keeps) {
      objects.GetInstanceName(c.object, name);
      EXPECT_EQ(name.ToUtf8(), "renamed");
    }
  }
  clip->SetTrackAsMenu(true);
  // The clip does store the flag set on the line above; the export's view filters it by kind.
  EXPECT_FALSE(objects.TrackAsMenu(clip.get())) << "only buttons track as menus";
  button->SetTrackAsMenu(true);
  EXPECT_TRUE(objects.TrackAsMenu(button.get()));
  std::unique_ptr<CPicSymbol> other(Instance(page, 1, u"o"));
  // Names do not count in this comparison: `b` and `o` differ throughout, and the result turns on
  // the menu flag alone.
  EXPECT_FALSE(objects.ButtonsEqualForExport(button.get(), other.get())) << "the menu flags differ";
  other->SetTrackAsMenu(true);
  EXPECT_TRUE(objects.ButtonsEqualForExport(button.get(), other.get()));
}

// ---------------------------------------------------------------------------
// Kinds in the stored forms

TEST(SymbolKinds, KindNameAndTrackAsMenuSurviveTheBinaryRecordAndCloning) {
  MovieDocument d;
  CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
  std::unique_ptr<CPicSymbol> original(Instance(button, 1, u"menu"));
  original->SetTrackAsMenu(true);
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    // The same document is given to both archives, so the symbol's link to its library page can be
    // resolved on loading.
    out.m_pDocument = &d.doc;
    original->Serialize(out);
    // The archive is closed before the file is rewound, because it buffers its output and the load
    // below must find the complete record.
    out.Close();
  }
  file.SeekToBegin();
  CPicSymbol read(false);
  {
    CArchive in(&file, CArchive::load);
    in.m_pDocument = &d.doc;
    read.Serialize(in);
    in.Close();
  }
  EXPECT_EQ(read.GetBehavior(), 1);
  EXPECT_TRUE(read.IsPicButton());
  EXPECT_TRUE(read.GetTrackAsMenu());
  EXPECT_EQ(read.GetInstanceName().ToUtf8(), "menu");
}

}  // namespace
}  // namespace movietest

namespace movietest {
namespace {

// Sets the identifier but no class name, which suits the version 7 and 8 case here. Tests that
// need a class set the linkage up themselves.
void Export(CDocumentPage* page, const char16_t* identifier) {
  CLinkageProps* linkage = page->GetLinkageProps();
  linkage->SetLinkageType(CLinkageProps::kExported);
  linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
  linkage->SetIdentifier(identifier);
}

// Uses the identifier as the class name too, so one helper serves both movies that import by
// identifier and ActionScript 3 movies that bind by class.
void Import(CDocumentPage* page, const char16_t* identifier, const char16_t* url) {
  CLinkageProps* linkage = page->GetLinkageProps();
  linkage->SetLinkageType(CLinkageProps::kImported);
  linkage->SetIdentifier(identifier);
  linkage->SetClassname(identifier);
  linkage->SetURL(url, false);
}

// Lists test symbols in the document's library while it lives (the test
// document owns them).
class LibraryList {
 public:
  explicit LibraryList(CSketchDoc& doc) : doc(doc) {}
  // Unhooks the list from the document without deleting anything, since the pages have another
  // owner. It must therefore be declared after the MovieDocument: locals are destroyed in reverse
  // order, and the list has to be gone before the pages are.
  ~LibraryList() { doc.SetFirstSymbol(nullptr); }
  void Add(CDocumentPage* page) {
    // Adds at the front, so the library lists the symbols in reverse of the order they were added.
    page->SetNextPage(doc.GetFirstSymbol());
    doc.SetFirstSymbol(page);
  }

 private:
  CSketchDoc& doc;
};

TEST(MovieLinkage, OneIdentifierOnTwoSymbolsIsExportedOnceFromVersion8) {
  for (int version : {7, 8}) {
    SCOPED_TRACE(version);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    LibraryList library(d.doc);
    for (const char16_t* name : {u"A", u"B"}) {
      CDocumentPage* symbol = d.AddSymbol(name);
      library.Add(symbol);
      d.Put(d.AddLayer(symbol, {1}), 0, Still());
      Export(symbol, u"Shared");
    }
    // The scene gets an empty one-frame layer and places neither symbol. Whatever sprites appear
    // in the movie come from the export linkage alone.
    d.AddLayer(scene, {1});
    RecordingTrace trace;
    MovieSettings settings;
    settings.version = version;
    const Lines lines = Describe(BuildMovie(d, {scene}, settings));
    EXPECT_EQ(Count(lines, "sprite id"), version < 8 ? 2 : 1)
        << "from version 8 the second takes the first one's character";
    EXPECT_EQ(Count(lines, "export"), version < 8 ? 2 : 1);
  }
}

TEST(MovieLinkage, ImportsByVersionAndScriptVersion) {
  const struct {
    int version;
    int actionScript;
    int items;
    int code;
    // In the ActionScript 3 row three symbols come from one file, which must give a single import
    // tag with a count of 0, as no names are listed. The ActionScript 2 rows list their one
    // symbol, and the tag code changes from 57 to 71 with version 8.
    int count;
  } cases[] = {{7, 2, 1, 57, 1}, {8, 2, 1, 71, 1}, {10, 3, 3, 71, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    CPicLayer* layer = d.AddLayer(scene, {1});
    std::vector<CDocumentPage*> symbols;
    for (int i = 0; i < c.items; ++i) {
      CDocumentPage* symbol = d.AddSymbol(i == 0 ? u"One" : i == 1 ? u"Two" : u"Three");
      Import(symbol, i == 0 ? u"One" : i == 1 ? u"Two" : u"Three", u"lib.swf");
      d.Put(layer, 0, Instance(symbol, 2));
    }
    MovieSettings settings;
    settings.version = c.version;
    settings.actionScript = c.actionScript;
    const Bytes movie = BuildMovie(d, {scene}, settings);
    std::vector<SwfTag> imports;
    for (const SwfTag& tag : Parse(movie).tags)
      if (tag.code == 57 || tag.code == 71)
        imports.push_back(tag);
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].code, c.code);
    const Bytes& b = imports[0].body;
    // The body begins with the address as a zero-terminated string, 8 bytes here. From version 8
    // two more bytes, 1 and 0, come before the count, so the count moves from byte 8 to byte 10.
    const size_t url = std::string("lib.swf").size() + 1;
    size_t at = url;
    if (c.version >= 8) {
      EXPECT_EQ(b[at], 1);
      EXPECT_EQ(b[at + 1], 0);
      at += 2;
    }
    EXPECT_EQ(WordAt(b, at), c.count);
  }
}

// The asset list names what the movie exports: every export under script 2,
// under script 3 only what is shared at run time, by its class (the rest is
// bound by the symbol-class tags alone). Read back by the independent parser.
TEST(MovieLinkage, ExportsForRuntimeSharingAreListedUnderTheirNames) {
  const struct {
    int version;
    int actionScript;
    bool shared;
    const char* listed;  // the ExportAssets line, empty for none
  } cases[] = {{10, 3, true, "Shared"}, {10, 3, false, ""}, {8, 2, true, "Shared"}, {8, 2, false, "Shared"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + (c.shared ? " shared" : " for scripts"));
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    d.AddLayer(scene, {1});
    LibraryList library(d.doc);
    CDocumentPage* symbol = d.AddSymbol(u"Shared shape");
    library.Add(symbol);
    d.Put(d.AddLayer(symbol, {1}), 0, Still());
    CLinkageProps* linkage = symbol->GetLinkageProps();
    linkage->SetLinkageType(CLinkageProps::kExported);
    linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame |
                           (c.shared ? CLinkageProps::kExportShared : 0));
    linkage->SetIdentifier(u"Shared");
    linkage->SetClassname(u"Shared");
    MovieSettings settings;
    settings.version = c.version;
    settings.actionScript = c.actionScript;
    const Bytes movie = BuildMovie(d, {scene}, settings);
    // Holds the id of the latest sprite definition. Characters are defined before the tag that
    // exports them, so it is set by the time the export tag is reached.
    int sprite = -1;
    std::vector<std::string> listed;
    for (const SwfTag& tag : Parse(movie).tags) {
      if (tag.code == 39)
        sprite = WordAt(tag.body, 0);
      if (tag.code != 56)
        continue;
      // Two words, the count and the character id, come before the name. The fifth byte is the
      // least a zero-terminated name can take, and the string is read from there up to its
      // terminator.
      ASSERT_GE(tag.body.size(), 5u);
      EXPECT_EQ(WordAt(tag.body, 0), 1);
      EXPECT_EQ(WordAt(tag.body, 2), sprite) << "names the exported sprite";
      listed.emplace_back(reinterpret_cast<const char*>(tag.body.data()) + 4);
    }
    EXPECT_EQ(listed, *c.listed ? std::vector<std::string>{c.listed} : std::vector<std::string>{});
    // The outside reader gives no result where it cannot be run. The comparison is skipped then,
    // and the checks above stand alone.
    if (const auto read = RunIndependentReader(movie, "sharedassets.swf", KESTO_YASWFP_ASSETS_SCRIPT)) {
      const std::string line = "56 " + std::to_string(sprite) + " Shared\n";
      EXPECT_EQ(read->find(line) != std::string::npos, *c.listed != 0) << *read;
    }
  }
}

// An imported sound in an ActionScript 3 movie is started by its class.
TEST(MovieLinkage, AnImportedSoundIsStartedByClassInActionScript3) {
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CMediaSound* tone = d.Keep(new CMediaSound);
  tone->sound = Tone(kMono11k16, 1000);
  CLinkageProps* linkage = tone->GetLinkageProps();
  linkage->SetLinkageType(CLinkageProps::kImported);
  linkage->SetClassname(u"Beep");
  linkage->SetURL(u"lib.swf", false);
  CPicFrame* key = d.AddLayer(scene, {1})->FindFrame(0);
  key->SetSound(tone);
  key->SetSoundSyncMode(CSoundFrameData::kEvent);
  MovieSettings settings;
  settings.actionScript = 3;
  const Bytes movie = BuildMovie(d, {scene}, settings, [](CMovieContext& c) {
    c.eventSetting = 1;
    c.eventCompression = 0;
  });
  // StartSound2 names its sound by class, so the body opens with a zero-terminated string where
  // StartSound would have a character id.
  const Bytes start = TagBody(movie, 89);
  ASSERT_FALSE(start.empty()) << "StartSound2";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(start.data())), "Beep");
  EXPECT_TRUE(TagBody(movie, 14).empty()) << "an imported sound has no definition";
  // The sound's file must still be named in an import tag, or the class could not be found when
  // the movie runs.
  EXPECT_FALSE(TagBody(movie, 71).empty());
}

// A linked sound exported for scripts in an ActionScript 3 movie without a
// class name gets one made from the package, its name and a counter.
TEST(MovieLinkage, SoundClassesAreNumberedAcrossExports) {
  std::vector<std::string> names;
  // Each run has a fresh document with the same label and package. Were the counter kept per
  // document or per export, the two names would be equal.
  for (int run = 0; run < 2; ++run) {
    MovieDocument d;
    CDocumentPage* scene = d.AddScene(u"Scene 1");
    d.AddLayer(scene, {1});
    CMediaSound* tone = d.Keep(new CMediaSound);
    tone->SetLabel(u"beep");
    tone->sound = Tone(kMono11k16, 1000);
    CLinkageProps* linkage = tone->GetLinkageProps();
    linkage->SetLinkageType(CLinkageProps::kExported);
    linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    MovieSettings settings;
    settings.actionScript = 3;
    BuildMovie(
        d, {scene}, settings, [](CMovieContext& c) { c.timelineClassPackage = u"pkg"; },
        [&names](CMovieContext& c) {
          // The export's list of sounds is walked inside the callback while the context exists,
          // and the class name is copied out as a string. Sounds without a class entry are passed
          // over.
          for (MSound* s = c.sounds; s; s = s->next)
            if (s->classMap)
              names.push_back(s->classMap->m_className.ToUtf8());
        });
  }
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind("pkg.beep_", 0), 0u) << names[0];
  EXPECT_NE(names[0], names[1]) << "the counter goes on across exports";
}

}  // namespace
}  // namespace movietest

namespace movietest {
namespace {

// The accessibility compiler double: records the scripts it is given and
// answers one action byte.
std::vector<std::string> g_accessibilityScripts;

// The export makes its compilers through a factory and the test never holds one, so the scripts go
// to a list at namespace level. Each test that uses it clears it first. The single byte 0x07 is
// what makes the results recognizable as "doaction 07" in the movie.
class RecordingCompiler : public IAccessibilityScriptCompiler {
 public:
  bool CompileScript(const CString& text, int, bool) override {
    g_accessibilityScripts.push_back(text.ToUtf8());
    return true;
  }
  int GetLength() const override { return 1; }
  const uint8_t* GetBytes() const override { return &code; }
  void DumpErrors(const CString&) override {}

 private:
  uint8_t code = 0x07;
};

std::unique_ptr<IAccessibilityScriptCompiler> MakeRecordingCompiler(int, int) {
  return std::make_unique<RecordingCompiler>();
}

// Stands in a frame for the text and passes the drawing on to it. It does not own the text, so
// whoever creates it must keep the text alive until the movie is built.
class PlacedText : public CPicObj {
 public:
  explicit PlacedText(CPicText* t) : text(t) {}
  void DrawMovie(IMovieBuilder* builder) override { builder->DrawObject(text, 0, nullptr); }
  CPicText* text;
};

// An input text's accessibility record reaches the compiler interface as a
// script that sets its properties, and its action bytes land in the movie.
TEST(MovieAccessibility, ATextsRecordIsCompiledIntoTheMovie) {
  g_accessibilityScripts.clear();
  // The factory is shared by the whole program. The previous one is put back right after the build
  // and before the fatal checks, which would otherwise leave the test while the double is still
  // installed.
  const AccessibilityCompilerFactory previous = SetAccessibilityCompilerFactory(MakeRecordingCompiler);
  auto text = std::make_unique<CPicText>(0);
  text->editFlags |= CPicText::kEditable;
  text->SetInstanceName(u"field");
  text->SetAccessibiltyInfoDirect(false, u"Name field", u"Type your name", u"", u"", false, false);
  text->frameRect = SRECT{0, 2000, 0, 400};
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  d.Put(d.AddLayer(scene, {1}), 0, new PlacedText(text.get()));
  MovieSettings settings;
  settings.version = 8;
  const Lines lines = Describe(BuildMovie(d, {scene}, settings));
  SetAccessibilityCompilerFactory(previous);
  ASSERT_EQ(g_accessibilityScripts.size(), 1u);
  EXPECT_NE(g_accessibilityScripts[0].find("field._accProps"), std::string::npos) << g_accessibilityScripts[0];
  EXPECT_NE(g_accessibilityScripts[0].find("Type your name"), std::string::npos);
  EXPECT_EQ(Count(lines, "doaction 07"), 1);
}

// Through the document-bound compiler (the factory the export has of its
// own), in an ActionScript 2 movie (an ActionScript 3 movie publishes no
// accessibility records): a clip named menu gets one DoAction whose bytes are those of its
// script compiled for player 6 as a frame block, ending with End; a clip
// whose name makes the script fail gets an empty DoAction and the export's
// message with the compiler's own.
TEST(MovieAccessibility, TheScriptIsCompiledByTheDocumentBoundCompiler) {
  // Collects compiler errors from the moment it is constructed, so it has to exist before the
  // movie is built. The strings are copied in the callback, since the message belongs to the
  // sender.
  struct Heard : orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorMessage&> {
    Heard() { ListenTo(ksacompiler::messaging::GetCompilerErrorMessageBroadcaster()); }
    void ListenToMessage(const ksacompiler::messaging::CompilerErrorMessage& m) override {
      locations.push_back(CString(m.data.GetErrorLocation()).ToUtf8());
      descriptions.push_back(CString(m.data.GetErrorDescription()).ToUtf8());
    }
    std::vector<std::string> locations;
    std::vector<std::string> descriptions;
  } heard;
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* clip = d.AddSymbol(u"Clip");
  d.Put(d.AddLayer(clip, {1}), 0, Still());
  CPicLayer* layer = d.AddLayer(scene, {1});
  // The second name begins with a digit and so is no valid identifier. The script made from it
  // cannot compile, which brings about the failing case with a record that is otherwise the same.
  for (const char16_t* name : {u"menu", u"1menu"})
    d.Put(layer, 0, Instance(clip, 2, name))
        ->GetCAccessibleInfo()
        ->SetAccessibiltyInfoDirect(false, u"Intro", u"", u"", u"", false, false);
  MovieSettings settings;
  settings.version = 8;
  const Lines lines = Describe(BuildMovie(d, {scene}, settings));

  // The text must match the export's script character by character, because its compiled bytes are
  // compared with those in the movie. Fields left empty in the record, such as the description,
  // get no line.
  const char16_t* script = u"menu._accProps = new Object();\nmenu._accProps.name = \"Intro\";\n";
  ActionScriptCompiler reference(6, nullptr, kActionFrame, kAsCompileAccessibility, 2);
  reference.CompileScript(script, kEncodingUTF16, true);
  ASSERT_GT(reference.GetOutputLength(), 1);
  const std::string bytes = ToHex(reference.GetOutputBytes(), static_cast<size_t>(reference.GetOutputLength()));
  // Two hex digits stand for one byte, so the last two are the final byte, the End action 0.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "00") << "ends with End";
  EXPECT_EQ(Count(lines, "doaction " + bytes), 1) << ::testing::PrintToString(lines) << bytes;
  // Counting by the bare tag name takes in both records, while the count above matched the
  // compiled bytes of the first.
  EXPECT_EQ(Count(lines, "doaction"), 2) << "the failed record's tag is there, empty";
  ASSERT_FALSE(heard.locations.empty());
  EXPECT_EQ(heard.locations[0], "Error writing accessibility information for 1menu.");
  EXPECT_FALSE(heard.descriptions[0].empty());
}

// A named clip's and a named button's accessibility records reach the
// compiler interface as scripts that set their properties, each compiled
// into a DoAction before the frame that places them; an unnamed instance,
// a graphic and a record left at its defaults publish none.
TEST(MovieAccessibility, NamedClipsAndButtonsHaveTheirRecordsCompiled) {
  g_accessibilityScripts.clear();
  const AccessibilityCompilerFactory previous = SetAccessibilityCompilerFactory(MakeRecordingCompiler);
  MovieDocument d;
  CDocumentPage* scene = d.AddScene(u"Scene 1");
  CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
  d.Put(d.AddLayer(button, {4}), 0, Still());
  CDocumentPage* clip = d.AddSymbol(u"Clip");
  d.Put(d.AddLayer(clip, {1}), 0, Still());
  CDocumentPage* graphic = d.AddSymbol(u"Graphic", CDocumentPage::kGraphic);
  d.Put(d.AddLayer(graphic, {1}), 0, Still());
  // Six instances share one frame and the first two are expected to give scripts. The others each
  // lack one condition: no name, a kind that keeps none, or, where accessibleName is null, a
  // record that was obtained but not filled in.
  struct Case {
    CDocumentPage* page;
    int behavior;
    const char16_t* name;
    const char16_t* accessibleName;
  };
  const Case cases[] = {
      {button, 1, u"play", u"Play the movie"}, {clip, 2, u"menu", u"Main \"menu\""},
      {button, 1, u"", u"Unnamed button"},     {clip, 2, u"", u"Unnamed clip"},
      {graphic, 0, u"", u"A graphic"},         {button, 1, u"plain", nullptr},
  };
  CPicLayer* layer = d.AddLayer(scene, {1});
  for (const Case& c : cases) {
    CPicSymbol* instance = d.Put(layer, 0, Instance(c.page, c.behavior, c.name));
    if (c.accessibleName)
      instance->GetCAccessibleInfo()->SetAccessibiltyInfoDirect(false, c.accessibleName, u"", u"", u"", false,
                                                                false);
    else
      instance->GetCAccessibleInfo();
  }
  MovieSettings settings;
  settings.version = 8;
  const Lines lines = Describe(BuildMovie(d, {scene}, settings));
  SetAccessibilityCompilerFactory(previous);
  ASSERT_EQ(g_accessibilityScripts.size(), 2u);
  // The scripts arrive in the order the instances were placed. The quotes in the second name must
  // be escaped, or they would end the string literal early and the script would not compile.
  EXPECT_EQ(g_accessibilityScripts[0],
            "play._accProps = new Object();\nplay._accProps.name = \"Play the movie\";\n");
  EXPECT_EQ(g_accessibilityScripts[1],
            "menu._accProps = new Object();\nmenu._accProps.name = \"Main \\\"menu\\\"\";\n");
  EXPECT_EQ(Count(lines, "doaction 07"), 2);
}

}  // namespace
}  // namespace movietest
