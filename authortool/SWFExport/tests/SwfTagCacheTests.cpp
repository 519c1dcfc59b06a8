// The publish cache: preferences, memory and spill storage, font and sound
// look-ups, id patching on replay, eviction, the cache folder's safety and
// the console commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <unordered_map>

#include "Preferences/KSPreferences.h"
#include "SWFExport/ExportFont.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SwfTagCache.h"
#include "Utility/CSMemFile.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/AuthorSound.h"
#include "revozodod/Console.h"
#include "revozodod/Errors.h"

namespace {

namespace fs = std::filesystem;
using Entry = SwfTagCache::SwfTagCacheEntry;

fs::path TagCacheTestFolder(const SwfTagCache& cache) {
  return fs::path(revozodod::utility::UTF16to8(cache.GetCacheDir().FullPath()));
}

// The pattern steps by 7, which shares no factor with 256, so any 256 bytes in a row are all
// different and a lost or shifted byte shows in a comparison. With seed 1 it starts 1, 8, 15; it
// repeats after 256 bytes.
std::vector<unsigned char> TagCacheTestBytes(size_t n, unsigned char seed = 1) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = static_cast<unsigned char>(seed + i * 7);
  return v;
}

// The bytes a recorder over a memory file received.
struct TagCacheTestSink {
  // Declared before the recorder, so it is destroyed after it: the recorder never outlives the
  // file it is attached to.
  CSMemFile memory;
  ScriptRecorder recorder;
  TagCacheTestSink() { recorder.Attach(&memory); }
  std::vector<unsigned char> Bytes() {
    // The flush comes first because bytes the recorder still holds would be absent from the memory
    // file's buffer.
    recorder.Flush();
    return {memory.GetBuffer(), memory.GetBuffer() + memory.GetLength()};
  }
};

// Builds an export font whose style and glyph set the caller controls, the things the look-ups
// below tell apart. The default em of 20480 is the DefineFont3 square; 1024 is the one of
// DefineFont2.
std::unique_ptr<MFont> TagCacheTestFont(uint32_t key, bool bold, bool italic, const std::u16string& codes,
                                        uint16_t em = 20480) {
  CTextStyle style;
  style.fontKey = key;
  style.bold = bold;
  style.italic = italic;
  auto font = std::make_unique<MFont>(style);
  font->m_style.size = em;
  font->AddGlyphs(codes.c_str());
  return font;
}

// Runs one console line and returns what it printed. An unregistered command or a rejected line
// fails the calling test through the expectation here.
std::u16string RunTagCacheConsole(const char16_t* line) {
  revozodod::oUTF16StringStream out;
  EXPECT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(line, out));
  return out.str();
}

class SwfTagCacheTest : public ::testing::Test {
 protected:
  // Preferences outlast a test, so they are set again each time. Terminate comes after them, so
  // that no instance carries entries over and the first Cache() call in a test starts from an
  // empty cache with these limits.
  void SetUp() override {
    SetPrefs(1, 250, 10, 10);
    SwfTagCache::Terminate();
  }
  void TearDown() override { SwfTagCache::Terminate(); }
  SwfTagCache& Cache() {
    SwfTagCache* cache = SwfTagCache::Get();
    EXPECT_NE(cache, nullptr);
    return *cache;
  }
  // Takes its arguments by value because SetSwfTagCachePreferences writes the clamped numbers back
  // into what it is given. Tests can then pass plain constants. The disk and memory limits are in
  // megabytes, the entry limit in kilobytes.
  static void SetPrefs(signed char enabled, int disk, int memory, int entry) {
    SwfTagCache::SetSwfTagCachePreferences(enabled, disk, memory, entry);
  }
};

TEST_F(SwfTagCacheTest, PreferencesDefaultsClampingAndSwitchingOff) {
  SwfTagCache& cache = Cache();
  // 250 MB is 250 << 20 = 262144000 bytes; the entry limit is scaled by 1024 only, so 10 becomes
  // 10240.
  EXPECT_EQ(cache.GetDiskCache().GetLimit(), 250u << 20);
  EXPECT_EQ(cache.GetMemoryCache().GetLimit(), 10u << 20);
  EXPECT_EQ(cache.GetMaxMemoryEntrySize(), 10240u);
  const fs::path folder = TagCacheTestFolder(cache);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(folder.filename(), "SwfTagCache");
  EXPECT_TRUE(revozodod::console::CommandRegistry::IsRegistered(u"swfTagCache.fontCache.list"));

  // Variables are needed here, since the clamped values come back through them: disk 0 and memory
  // -5 rise to 1, entry -1 rises to 0. An entry limit of 0 is legal, while the two store limits
  // are at least 1 MB.
  signed char enabled = 1;
  int disk = 0, memory = -5, entry = -1;
  SwfTagCache::SetSwfTagCachePreferences(enabled, disk, memory, entry);
  EXPECT_EQ(disk, 1);
  EXPECT_EQ(memory, 1);
  EXPECT_EQ(entry, 0);
  // The fallback of 99 would come back if nothing had been stored, so a 1 shows that the clamped
  // value, not the -5, reached the preferences.
  EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"PublishCache", u"MemorySizeLimit", 99), 1);
  // The reference was taken before the change: new limits reach a running cache without it being
  // rebuilt.
  EXPECT_EQ(cache.GetDiskCache().GetLimit(), 1u << 20);
  EXPECT_EQ(cache.GetMaxMemoryEntrySize(), 0u);
  // Byte counts in 64 bits, held at the 32-bit limit.
  EXPECT_EQ(SwfTagCacheBytes(4096, 20), 0xFFFFFFFFu);
  // 4095 << 20 is 4293918720 and still fits in 32 bits. One megabyte more is exactly 4294967296,
  // one past the largest value, and is held there instead of wrapping to 0.
  EXPECT_EQ(SwfTagCacheBytes(4095, 20), 4095u << 20);

  // Switching off deletes the folder and the console commands; on again,
  // the cache starts empty.
  Entry* spilled = nullptr;
  {
    // The entry limit is still 0 from the clamping above, so even 100 bytes go to a file. That
    // gives the folder a file to lose when caching is switched off.
    auto e = std::make_shared<SwfTagCache::SoundEntry>(u"h", 0x2E, 1, 0, 0);
    const auto bytes = TagCacheTestBytes(100);
    e->AddData(&cache, bytes.data(), 100, true);
    cache.Add(e);
    // Only a raw pointer leaves the block; the cache's own reference keeps the entry alive. It may
    // be used only until the cache is switched off.
    spilled = e.get();
  }
  ASSERT_TRUE(spilled->CachedToFile());
  SetPrefs(0, 250, 10, 10);
  // Peek and Get differ in that Get can build the singleton. With caching off both must return
  // null, so Get may not bring the cache back by itself.
  EXPECT_EQ(SwfTagCache::Peek(), nullptr);
  EXPECT_EQ(SwfTagCache::Get(), nullptr);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(revozodod::console::CommandRegistry::IsRegistered(u"swfTagCache.fontCache.list"));
  SetPrefs(1, 250, 10, 10);
  // Peek finds a cache without a Get in between, so switching the preference on creates it. The
  // checks ask Peek again because the earlier reference belongs to the cache that was switched
  // off.
  ASSERT_NE(SwfTagCache::Peek(), nullptr);
  EXPECT_EQ(SwfTagCache::Peek()->GetDiskCache().GetSize(), 0u);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(revozodod::console::CommandRegistry::IsRegistered(u"swfTagCache.soundCache.list"));
}

TEST_F(SwfTagCacheTest, SmallEntriesStayInMemoryLargeOnesSpill) {
  SwfTagCache& cache = Cache();
  struct Case {
    size_t length;
    bool spills;
  };
  // The two lengths sit on either side of the 10 KB limit. The limit itself already spills: 10239
  // bytes stay in memory, 10240 go to a file.
  for (const Case c : {Case{10239, false}, Case{10240, true}}) {
    SCOPED_TRACE(c.length);
    auto font = TagCacheTestFont(7, false, false, u"ab");
    const auto bytes = TagCacheTestBytes(c.length);
    cache.AddFontEntryForMFont(font.get(), 0, false, bytes.data(), unsigned(bytes.size()), {});
    // New entries are appended, so the back of the list is the one just added.
    const Entry& e = *cache.FontCache23().back();
    EXPECT_EQ(e.CachedToFile(), c.spills);
    EXPECT_EQ(e.GetDataLen(), c.length);
    if (c.spills) {
      EXPECT_EQ(fs::file_size(revozodod::utility::UTF16to8(e.GetFile()->FullPath())), c.length);
    }
  }
  // Both sizes count, so adding the same font with the same flags a second time left the first
  // entry in place.
  EXPECT_EQ(cache.GetMemoryCache().GetSize(), 10239u);
  EXPECT_EQ(cache.GetDiskCache().GetSize(), 10240u);

  // Sound data in chunks: one buffer of the entry limit until the total
  // reaches it; then the buffered bytes move into the spill file.
  const CString ticket = cache.StartEventSound(nullptr, 0x2E, 10, 1, 2);
  const auto chunk = TagCacheTestBytes(4000, 3);
  cache.AddDataToEventSound(ticket, 0x2E, 10, 1, 2, chunk.data(), 4000);
  cache.AddDataToEventSound(ticket, 0x2E, 10, 1, 2, chunk.data(), 4000);
  // A ticket of other numbers changes nothing.
  cache.AddDataToEventSound(ticket, 0x2E, 11, 1, 2, chunk.data(), 4000);
  cache.FinishEventSound(ticket, 0x2E, 11, 1, 2);
  EXPECT_TRUE(cache.SoundCache().empty());
  // 4000 + 4000 + 2239 = 10239 bytes. The chunk and the finish with 11 in place of 10 were
  // ignored, so the collection is still open for this one.
  cache.AddDataToEventSound(ticket, 0x2E, 10, 1, 2, chunk.data(), 2239);
  cache.FinishEventSound(ticket, 0x2E, 10, 1, 2);
  // The digest of a sound without samples is empty: never filed.
  EXPECT_TRUE(cache.SoundCache().empty());

  // A sound with samples has a digest, so its entry is filed and can be found again from the same
  // samples.
  CAuthorSound sound;
  sound.format = 0x0E;
  sound.nSamples = 4;
  sound.samples = CSampleBuffer::Create(16);
  std::memset(sound.samples->Data(), 5, 16);
  const CString real = cache.StartEventSound(&sound, 0x2E, 4, 1, 2);
  EXPECT_EQ(real.GetLength(), 22);
  cache.AddDataToEventSound(real, 0x2E, 4, 1, 2, chunk.data(), 4000);
  cache.AddDataToEventSound(real, 0x2E, 4, 1, 2, chunk.data(), 4000);
  cache.AddDataToEventSound(real, 0x2E, 4, 1, 2, chunk.data(), 2239);
  cache.FinishEventSound(real, 0x2E, 4, 1, 2);
  SwfTagCache::EntryPtr found = cache.FindEventSound(&sound, 0x2E, 4, 1, 2);
  ASSERT_NE(found, nullptr);
  EXPECT_FALSE(found->CachedToFile());
  EXPECT_EQ(found->GetDataLen(), 10239u);
  // The length is the bytes received, the tag data size is the buffer: 10240 were set aside and
  // 10239 used, leaving one spare byte.
  EXPECT_EQ(found->GetTagDataSize(), 10240u);  // less than a quarter empty: kept
  // The samples match but the last number does not, so it is a miss: the numbers are part of the
  // key as well as the digest.
  EXPECT_EQ(cache.FindEventSound(&sound, 0x2E, 4, 1, 3), nullptr);

  // The first number differs from the entry above, so the same samples give a second, separate
  // entry.
  const CString second = cache.StartEventSound(&sound, 0x22, 4, 1, 2);
  cache.AddDataToEventSound(second, 0x22, 4, 1, 2, chunk.data(), 4000);
  cache.AddDataToEventSound(second, 0x22, 4, 1, 2, chunk.data(), 4000);
  // One byte more than before: 4000 + 4000 + 2240 = 10240 reaches the limit, and the 8000 buffered
  // bytes must move to the file ahead of this chunk.
  cache.AddDataToEventSound(second, 0x22, 4, 1, 2, chunk.data(), 2240);
  cache.FinishEventSound(second, 0x22, 4, 1, 2);
  found = cache.FindEventSound(&sound, 0x22, 4, 1, 2);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->CachedToFile());
  TagCacheTestSink sink;
  // Comparing the replay with the three chunks in order shows that the move from buffer to file
  // neither dropped, doubled nor reordered bytes.
  ASSERT_TRUE(found->WriteTagDataToRecorder(&sink.recorder, &cache, 0));
  std::vector<unsigned char> expected;
  for (size_t n : {4000, 4000, 2240})
    expected.insert(expected.end(), chunk.begin(), chunk.begin() + long(n));
  EXPECT_EQ(sink.Bytes(), expected);
}

TEST_F(SwfTagCacheTest, FontLookupsByFlagsStyleAndGlyphSet) {
  SwfTagCache& cache = Cache();
  const auto bytes = TagCacheTestBytes(64);
  auto stored = TagCacheTestFont(7, true, false, u"abc");
  cache.AddFontEntryForMFont(stored.get(), 0x81, false, bytes.data(), 64, {});
  // Each row changes one thing against the stored font (key 7, bold, flags 0x81). Bit 0x08 is the
  // one flag difference that still hits: 0x89 finds the entry, while 0x83 and 0x85 do not. The row
  // with the same glyph count shows that the codes are compared, not just their number.
  struct Case {
    const char* what;
    uint32_t key;
    bool italic;
    std::u16string codes;
    unsigned short flags;
    bool hit;
  };
  for (const Case& c : {Case{"same", 7, false, u"abc", 0x81, true},
                        Case{"wide offsets only", 7, false, u"abc", 0x89, true},
                        Case{"italic flag", 7, false, u"abc", 0x83, false},
                        Case{"wide codes", 7, false, u"abc", 0x85, false},
                        Case{"italic style", 7, true, u"abc", 0x81, false},
                        Case{"other font", 8, false, u"abc", 0x81, false},
                        Case{"other glyphs, same count", 7, false, u"abd", 0x81, false}}) {
    SCOPED_TRACE(c.what);
    auto font = TagCacheTestFont(c.key, true, c.italic, c.codes);
    EXPECT_EQ(cache.FindFontEntryForMFont(font.get(), c.flags, false) != nullptr, c.hit);
  }
  // An em square of DefineFont2 misses a DefineFont3 entry.
  auto df2 = TagCacheTestFont(7, true, false, u"abc", 1024);
  EXPECT_EQ(cache.FindFontEntryForMFont(df2.get(), 0x81, false), nullptr);

  // DefineFont4: flags, and the surrogate pairs.
  auto df4 = TagCacheTestFont(9, false, false, u"xy");
  df4->m_isDefineFont4 = true;
  df4->AddGlyphPair(0xD840, 0xDC00);
  cache.AddFontEntryForMFont(df4.get(), 0x04, true, bytes.data(), 64, {});
  // Adding 0x01 or 0x02, or dropping 0x04, must each miss.
  for (const unsigned short flags : {0x04, 0x05, 0x06, 0x00}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(cache.FindFontEntryForMFont(df4.get(), flags, true) != nullptr, flags == 0x04);
  }
  // The same two surrogate values are added as single glyphs instead of as a pair. The sets must
  // not count as equal, or a font would replay a tag made for different characters.
  auto noPairs = TagCacheTestFont(9, false, false, u"xy");
  noPairs->AddGlyph(0xD840);
  noPairs->AddGlyph(0xDC00);
  EXPECT_EQ(cache.FindFontEntryForMFont(noPairs.get(), 0x04, true), nullptr);

  // FindMFont over a list of export fonts.
  CTextStyle wanted;
  wanted.fontKey = 7;
  wanted.bold = 1;
  auto italicFont = TagCacheTestFont(7, true, true, u"");
  auto boldFont = TagCacheTestFont(7, true, false, u"");
  // FindMFont follows m_next from the head it is given. The italic font comes first and must be
  // passed over. Both fonts stay owned by their local pointers; the link only joins them.
  italicFont->m_next = boldFont.get();
  EXPECT_EQ(SwfTagCache::FindMFont(&wanted, 20480, false, false, italicFont.get()), boldFont.get());
  // The em square and the last flag each rule the bold font out on their own, although its style
  // still matches.
  EXPECT_EQ(SwfTagCache::FindMFont(&wanted, 1024, false, false, italicFont.get()), nullptr);
  EXPECT_EQ(SwfTagCache::FindMFont(&wanted, 20480, false, true, italicFont.get()), nullptr);
}

TEST_F(SwfTagCacheTest, ReplayPatchesTheIdAtEveryPositionAcrossBlocks) {
  // An entry limit of 1 KB: the spill file is read back in 4 KB blocks (the
  // smallest replay block), so a position at 4095 straddles two blocks.
  for (const int entryKB : {1, 0}) {
    SCOPED_TRACE(entryKB);
    // Each pass needs a cache of its own. The same font is stored again, and an entry left from
    // the first pass could answer the second one's look-up.
    SwfTagCache::Terminate();
    SetPrefs(1, 250, 10, entryKB);
    SwfTagCache& cache = Cache();
    auto font = TagCacheTestFont(7, false, false, u"a");
    std::vector<unsigned char> bytes = TagCacheTestBytes(9000);
    SwfTagCache::FontEntry::TagIdPos pos;
    // One position for each place in the replay: 6 in the first 4096 bytes, 4095 with its second
    // byte at 4096, and 8990 in the short last block, which starts at 8192 and ends at 9000.
    pos.fontTagPos = 6;
    pos.alignZonesPos = 4095;
    pos.fontNamePos = 8990;
    cache.AddFontEntryForMFont(font.get(), 0, false, bytes.data(), unsigned(bytes.size()), pos);
    SwfTagCache::EntryPtr e = cache.FindFontEntryForMFont(font.get(), 0, false);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->CachedToFile());
    TagCacheTestSink sink;
    ASSERT_TRUE(e->WriteTagDataToRecorder(&sink.recorder, &cache, 0xBEEF));
    std::vector<unsigned char> expected = bytes;
    // The id is 16 bits, low byte first: 0xBEEF is written as EF, then BE. At 4095 the EF ends one
    // block and the BE starts the next.
    for (int p : {6, 4095, 8990}) {
      expected[size_t(p)] = 0xEF;
      expected[size_t(p) + 1] = 0xBE;
    }
    EXPECT_EQ(sink.Bytes(), expected);
    // The spill file keeps the bytes as they were stored.
    std::ifstream in(revozodod::utility::UTF16to8(e->GetFile()->FullPath()), std::ios::binary);
    std::vector<unsigned char> onDisk((std::istreambuf_iterator<char>(in)), {});
    // The id goes into the bytes on their way out, so the stored file stays neutral and can be
    // replayed later under another id.
    EXPECT_EQ(onDisk, bytes);
  }
  // In memory the buffer itself is patched.
  SwfTagCache& cache = Cache();
  auto font = TagCacheTestFont(7, false, false, u"b");
  SwfTagCache::FontEntry::TagIdPos pos;
  // Zero is a real position, not a mark for "none": the first two bytes become 02 01, and the
  // third keeps its stored value of 15.
  pos.fontTagPos = 0;
  const auto bytes = TagCacheTestBytes(10);
  cache.AddFontEntryForMFont(font.get(), 0, false, bytes.data(), 10, pos);
  TagCacheTestSink sink;
  ASSERT_TRUE(cache.FindFontEntryForMFont(font.get(), 0, false)->WriteTagDataToRecorder(&sink.recorder, &cache, 0x0102));
  const auto out = sink.Bytes();
  EXPECT_EQ(out[0], 0x02);
  EXPECT_EQ(out[1], 0x01);
  EXPECT_EQ(out[2], bytes[2]);
}

TEST_F(SwfTagCacheTest, AGoneSpillFileIsNeverReplayed) {
  SwfTagCache& cache = Cache();
  auto font = TagCacheTestFont(7, false, false, u"a");
  const auto bytes = TagCacheTestBytes(20000);
  // 20000 bytes exceed the 10240 entry limit, so the entry depends on its file.
  cache.AddFontEntryForMFont(font.get(), 0, false, bytes.data(), unsigned(bytes.size()), {});
  SwfTagCache::EntryPtr e = cache.FindFontEntryForMFont(font.get(), 0, false);
  ASSERT_TRUE(e && e->CachedToFile());
  struct Damage {
    const char* what;
    std::function<void(const fs::path&)> apply;
  };
  // The damage builds up on one entry: the file is first cut from 20000 to 100 bytes, then
  // deleted.
  for (const Damage& d : {Damage{"cut short", [](const fs::path& p) { fs::resize_file(p, 100); }},
                          Damage{"removed", [](const fs::path& p) { fs::remove(p); }}}) {
    SCOPED_TRACE(d.what);
    d.apply(revozodod::utility::UTF16to8(e->GetFile()->FullPath()));
    EXPECT_FALSE(e->CanReplay());
    TagCacheTestSink sink;
    // The failure has to show before anything is written. If the 100 bytes that are left went out
    // first, the recorder would hold the start of a broken tag; an empty sink proves that it does
    // not.
    EXPECT_FALSE(e->WriteTagDataToRecorder(&sink.recorder, &cache, 5));
    EXPECT_TRUE(sink.Bytes().empty());
  }
}

TEST_F(SwfTagCacheTest, EvictionKeepsTheRecentlyUsedDownToNinetyPercent) {
  // With a disk limit of 1 MB (1048576 bytes), three entries of 307200 make 921600 and fit. The
  // fourth makes 1228800, which starts an eviction down to 90 percent, about 943718. Removing one
  // entry is enough.
  SetPrefs(1, 1, 10, 10);
  SwfTagCache& cache = Cache();
  const auto bytes = TagCacheTestBytes(307200);
  std::vector<SwfTagCache::EntryPtr> entries;
  const std::time_t now = std::time(nullptr);
  for (int i = 0; i < 4; ++i) {
    auto font = TagCacheTestFont(7, false, false, std::u16string(1, char16_t(u'a' + i)));
    if (i == 3) {
      // The three earlier entries were last used at different times.
      entries[0]->SetLastUsed(now - 10);
      entries[1]->SetLastUsed(now - 30);
      entries[2]->SetLastUsed(now - 20);
    }
    cache.AddFontEntryForMFont(font.get(), 0, false, bytes.data(), unsigned(bytes.size()), {});
    // Holding shared pointers lets the test look at an evicted entry after the cache has let go of
    // it.
    entries.push_back(cache.FontCache23().back());
  }
  EXPECT_EQ(cache.GetDiskCache().GetSize(), 921600u);
  EXPECT_TRUE(entries[1]->IsDeleted());
  EXPECT_FALSE(entries[1]->CachedToFile());
  for (int i : {0, 2, 3})
    EXPECT_TRUE(entries[size_t(i)]->IsValid()) << i;
  // Eviction only marks the entry and frees its file; taking it out of the font list is left to
  // the sweep, after which three remain.
  EXPECT_TRUE(cache.NeedsSweep());
  SwfTagCache::IdleSweep();
  EXPECT_EQ(cache.FontCache23().size(), 3u);
  EXPECT_FALSE(cache.NeedsSweep());

  // Clearing the fonts empties the lists at once, the sizes at the sweep.
  cache.ClearFontCache();
  EXPECT_EQ(RunTagCacheConsole(u"swfTagCache.fontCache.list"), u"Font cache contents:\nempty\n");
  EXPECT_EQ(cache.GetDiskCache().GetSize(), 921600u);
  SwfTagCache::IdleSweep();
  EXPECT_EQ(cache.GetDiskCache().GetSize(), 0u);
  // The test still holds references to the entries, so the files go at the sweep and do not wait
  // for the last reference.
  EXPECT_TRUE(fs::is_empty(TagCacheTestFolder(cache)));
}

TEST_F(SwfTagCacheTest, TheFolderIsOnlyEverItsOwnAndNeverALink) {
  const CString config = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig);
  const fs::path configPath = revozodod::utility::UTF16to8(config.Str());
  // A link in the folder's place to a folder with files: neither is touched,
  // and the cache holds everything in memory.
  const fs::path victim = configPath.parent_path().parent_path() / "victim";
  fs::create_directories(victim);
  std::ofstream(victim / "keep.txt") << "keep";
  fs::create_directory_symlink(victim, configPath / "Links");
  {
    // The part of the key after the equals sign names the folder. The block matters: the cache's
    // destructor removes its folder, and the checks below must run after that.
    SwfTagCache linked("$$$/private/test/Links=Links");
    EXPECT_FALSE(linked.HasCacheDir());
    auto font = TagCacheTestFont(7, false, false, u"a");
    const auto bytes = TagCacheTestBytes(20000);
    // Without a folder, 20000 bytes have nowhere to spill. The add throws and the list stays
    // empty, so no entry without data is left to be found.
    EXPECT_THROW(linked.AddFontEntryForMFont(font.get(), 0, false, bytes.data(), 20000, {}),
                 revozodod::filesupport::FileError);
    EXPECT_TRUE(linked.FontCache23().empty());
  }
  EXPECT_TRUE(fs::is_symlink(configPath / "Links"));
  EXPECT_TRUE(fs::exists(victim / "keep.txt"));
  // A name that climbs or is empty gives no folder of the cache's own: the
  // configuration folder stays.
  std::ofstream(configPath / "settings.xml") << "<x/>";
  // An empty name would resolve to the configuration folder itself and ".." to its parent. Since a
  // cache empties its folder on start and deletes it at the end, accepting either would destroy
  // settings.xml.
  for (const char* key : {"$$$/private/test/Empty=", "$$$/private/test/Up=.."}) {
    SCOPED_TRACE(key);
    { SwfTagCache none(key); EXPECT_FALSE(none.HasCacheDir()); }
    EXPECT_TRUE(fs::exists(configPath / "settings.xml"));
  }
  // Left-over files of an earlier run are discarded.
  fs::create_directories(configPath / "Own");
  std::ofstream(configPath / "Own" / "tagold") << "old";
  {
    SwfTagCache own("$$$/private/test/Own=Own");
    EXPECT_TRUE(own.HasCacheDir());
    EXPECT_TRUE(fs::is_empty(configPath / "Own"));
  }
  // The constructor emptied the folder that was already there; the destructor then removed the
  // folder itself.
  EXPECT_FALSE(fs::exists(configPath / "Own"));
}

TEST_F(SwfTagCacheTest, ConsoleListsAndClears) {
  // Switched off: the singleton's commands go with it; another cache
  // registers them again, and they then answer that caching is off.
  SetPrefs(0, 250, 10, 10);
  EXPECT_FALSE(revozodod::console::CommandRegistry::IsRegistered(u"swfTagCache.soundCache.list"));
  { SwfTagCache scratch("$$$/private/test/Scratch=Scratch"); }
  // The commands act on the singleton, not on the cache that registered them. The scratch cache is
  // already destroyed here, and the command still answers.
  EXPECT_EQ(RunTagCacheConsole(u"swfTagCache.soundCache.list"),
            u"Swf tag caching disabled, cannot run swfTagCache.soundCache.list\n");
  EXPECT_EQ(SwfTagCache::Peek(), nullptr);
  SetPrefs(1, 250, 10, 10);
  SwfTagCache& cache = Cache();
  EXPECT_EQ(RunTagCacheConsole(u"swfTagCache.fontCache.list"), u"Font cache contents:\nempty\n");
  EXPECT_EQ(RunTagCacheConsole(u"swfTagCache.soundCache.list"), u"Sound cache contents:\nempty\n");

  auto bold = TagCacheTestFont(7, true, false, u"abc");
  const auto bytes = TagCacheTestBytes(50);
  cache.AddFontEntryForMFont(bold.get(), 0x01, false, bytes.data(), 50, {});
  const std::u16string fonts = RunTagCacheConsole(u"swfTagCache.fontCache.list");
  // Index and tag type are checked up to the font name, and the columns after it separately below.
  // The name and the access time are left out, as they are not fixed by the test.
  EXPECT_NE(fonts.find(u"index\ttag type\tfont name\tbold/italic\tnum glyphs\tbyte size\tfile name\tlast accessed "
                       u"time\n1\tDF3\t"),
            std::u16string::npos)
      << revozodod::utility::UTF16to8(fonts);
  EXPECT_NE(fonts.find(u"\tbold\t3\t50\tno file\t"), std::u16string::npos) << revozodod::utility::UTF16to8(fonts);

  CAuthorSound sound;
  sound.format = 0x0E;
  sound.nSamples = 4;
  sound.samples = CSampleBuffer::Create(16);
  const CString ticket = cache.StartEventSound(&sound, 0x2E, 4, 3, 5);
  const auto data = TagCacheTestBytes(20000);
  cache.AddDataToEventSound(ticket, 0x2E, 4, 3, 5, data.data(), 20000);
  cache.FinishEventSound(ticket, 0x2E, 4, 3, 5);
  const std::u16string sounds = RunTagCacheConsole(u"swfTagCache.soundCache.list");
  // In the SWF sound format byte 0x2E, the upper four bits (2) are MP3, the next two (3) are 44
  // kHz and the lowest (0) is mono. The row then repeats the numbers 4, 3 and 5 and the 20000
  // bytes stored.
  const std::u16string row = u"1\tevent\t" + ticket.Str() + u"\tmp3\tmono\t44k\t4\t3\t5\t20000\t";
  EXPECT_NE(sounds.find(row), std::u16string::npos) << revozodod::utility::UTF16to8(sounds);
  const SwfTagCache::EntryPtr entry = cache.FindEventSound(&sound, 0x2E, 4, 3, 5);
  ASSERT_TRUE(entry && entry->CachedToFile());
  EXPECT_NE(sounds.find(row + entry->GetFile()->GetTitle()), std::u16string::npos);

  EXPECT_EQ(RunTagCacheConsole(u"swfTagCache.fontCache.clearCache"), u"Font cache has been cleared.\n");
  EXPECT_EQ(RunTagCacheConsole(u"swfTagCache.fontCache.list"), u"Font cache contents:\nempty\n");
  EXPECT_EQ(RunTagCacheConsole(u"swfTagCache.soundCache.clearCache"), u"Sound cache has been cleared.\n");
  EXPECT_EQ(RunTagCacheConsole(u"swfTagCache.soundCache.list"), u"Sound cache contents:\nempty\n");
  // Clearing emptied the lists above; the sizes fall to 0 only once the sweep has run.
  SwfTagCache::IdleSweep();
  EXPECT_EQ(cache.GetDiskCache().GetSize(), 0u);
  EXPECT_EQ(cache.GetMemoryCache().GetSize(), 0u);
}

// A font's glyph-set digest is kept between look-ups: a glyph added after a
// look-up must still reach the entry of the larger set.
TEST_F(SwfTagCacheTest, AGlyphAddedAfterALookupChangesWhatTheFontFinds) {
  SwfTagCache& cache = Cache();
  const auto bytes = TagCacheTestBytes(64);
  // Two entries that differ in nothing but the glyph set, so only the digest can tell them apart.
  for (const std::u16string codes : {u"ab", u"abc"}) {
    auto stored = TagCacheTestFont(7, false, false, codes);
    cache.AddFontEntryForMFont(stored.get(), 0, false, bytes.data(), 64, {});
  }
  auto font = TagCacheTestFont(7, false, false, u"ab");
  SwfTagCache::EntryPtr small = cache.FindFontEntryForMFont(font.get(), 0, false);
  ASSERT_NE(small, nullptr);
  // The look-up above has already worked out a digest for "ab". Adding a glyph must drop it, or
  // the next look-up would find the small entry again and replay a tag without the c.
  font->AddGlyph(u'c');
  SwfTagCache::EntryPtr large = cache.FindFontEntryForMFont(font.get(), 0, false);
  ASSERT_NE(large, nullptr);
  EXPECT_NE(large, small);
  EXPECT_EQ(large, cache.FindFontEntryForMFontByScan(font.get(), 0, false));
  // A map that has never been asked for a digest gives the reference value for "abc".
  GlyphAllocationMap fresh;
  for (const char16_t c : std::u16string(u"abc"))
    fresh.AddGlyph(c);
  EXPECT_EQ(font->m_glyphMap->CalcGlyphsHash(), fresh.CalcGlyphsHash());
}

// The indexed font look-up against the walk down the list: two caches given
// the same random adds, look-ups, evictions (limits lowered, spilled entries
// over the disk limit), discards, sweeps and clears must choose the same
// entries and keep the same lists, sub-caches and sizes.
TEST_F(SwfTagCacheTest, IndexedFontLookupsAgreeWithTheScan) {
  std::vector<std::unique_ptr<MFont>> pool;
  // The fixed seed repeats the run. Calls within one argument list may be evaluated in any order,
  // so the pool can differ between compilers; the comparison still holds, as both caches draw from
  // the same pool.
  std::mt19937 poolRandom(253);
  for (int i = 0; i < 40; ++i) {
    // Few distinct values on purpose: 40 fonts share keys, styles and glyph sets, so look-ups meet
    // several entries that match or nearly match. "abd" and "abc" have equal counts.
    const std::u16string codes[] = {u"", u"ab", u"abd", u"abc"};
    auto font = TagCacheTestFont(1 + poolRandom() % 2, poolRandom() % 2, poolRandom() % 4 == 0,
                                 codes[poolRandom() % 4], poolRandom() % 3 == 0 ? 1024 : 20480);
    font->m_style.orientation = poolRandom() % 4 == 0 ? 1 : 0;
    font->m_style.rotation = poolRandom() % 2;
    font->m_style.chainFontKey = poolRandom() % 3 == 0 ? 5 : 0;
    if (poolRandom() % 3 == 0)
      font->AddGlyphPair(0xD840, poolRandom() % 2 ? 0xDC00 : 0xDC01);
    // About one font in twelve has no glyph map at all; adds and look-ups must give the same
    // result for it on both sides.
    if (poolRandom() % 12 == 0)
      font->m_glyphMap.reset();
    pool.push_back(std::move(font));
  }
  // 0x00 and 0x08, like 0x81 and 0x89, differ only in the bit that the DefineFont2 and 3 look-up
  // ignores, so an index that kept it in its key would disagree with the scan.
  const unsigned short flagChoices[] = {0x00, 0x08, 0x81, 0x89, 0x04};

  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    SwfTagCache indexed("$$$/private/test/IndexedFonts=IndexedFonts");
    SwfTagCache scanned("$$$/private/test/ScannedFonts=ScannedFonts");
    // The caches hold different objects, so entries are compared by the number of the add that
    // made them.
    std::unordered_map<const Entry*, int> ids[2];
    // Keeping each entry alive also keeps its address from being reused, which would make the ids
    // ambiguous.
    std::vector<SwfTagCache::EntryPtr> added[2];
    SwfTagCache* caches[2] = {&indexed, &scanned};
    for (SwfTagCache* c : caches) {
      // Entries are 1 to 3000 bytes long, so a limit of 2048 sends some to memory and some to
      // disk, and both stores are small enough to overflow often.
      c->SetMaxMemoryEntrySize(2048);
      c->GetMemoryCache().SetLimit(20000);
      c->GetDiskCache().SetLimit(30000);
    }
    // Turns a list into pairs of id and deleted mark, so order, content and pending deletions are
    // compared at once. The at() call throws if a list holds an entry the test did not record.
    auto idsOf = [&](int side, const auto& entries) {
      std::vector<std::pair<int, bool>> out;
      for (const SwfTagCache::EntryPtr& e : entries)
        out.emplace_back(ids[side].at(e.get()), e->IsDeleted());
      return out;
    };
    std::mt19937 random(seed);
    // A counter in place of the wall clock, moved on after each hit and add. No two uses share a
    // time, so ties cannot make the two caches evict different entries.
    std::time_t clock = 1;
    int hits = 0;
    for (int step = 0; step < 4000; ++step) {
      const unsigned op = random() % 100;
      if (op < 40) {
        MFont* font = pool[random() % pool.size()].get();
        const unsigned short flags = flagChoices[random() % 5];
        const bool df4 = random() % 3 == 0;
        SwfTagCache::EntryPtr a = indexed.FindFontEntryForMFont(font, flags, df4);
        SwfTagCache::EntryPtr b = scanned.FindFontEntryForMFontByScan(font, flags, df4);
        // A miss counts as -1, so one side finding an entry where the other does not fails as
        // clearly as two different entries.
        ASSERT_EQ(a ? ids[0].at(a.get()) : -1, b ? ids[1].at(b.get()) : -1) << "step " << step;
        if (a) {
          ++hits;
          a->SetLastUsed(clock);
          b->SetLastUsed(clock);
          ++clock;
        }
      } else if (op < 72) {
        MFont* font = pool[random() % pool.size()].get();
        const unsigned short flags = flagChoices[random() % 5];
        const bool df4 = random() % 3 == 0;
        const auto bytes = TagCacheTestBytes(1 + random() % 3000, static_cast<unsigned char>(step));
        for (int side = 0; side < 2; ++side) {
          SwfTagCache& c = *caches[side];
          const auto& list = df4 ? c.FontCache4() : c.FontCache23();
          // An entry is recorded only if the list grew. If just one side grew, the size check
          // after the step fails.
          const size_t before = list.size();
          c.AddFontEntryForMFont(font, flags, df4, bytes.data(), unsigned(bytes.size()), {});
          if (list.size() != before) {
            // Last used on the test's clock, not the wall clock (which may
            // tick between the two sides).
            list.back()->SetLastUsed(clock);
            ids[side].emplace(list.back().get(), int(added[side].size()));
            added[side].push_back(list.back());
          }
        }
        ++clock;
      } else if (op < 80) {
        if (!added[0].empty()) {
          // The same index names the twin entries on both sides. Entries are never taken out of
          // this record, so some are discarded that were already deleted.
          const size_t i = random() % added[0].size();
          indexed.Discard(added[0][i]);
          scanned.Discard(added[1][i]);
        }
      } else if (op < 87) {
        // Between 4000 and 33999 bytes: a fall below the current size makes the cache evict, a
        // rise gives it room again.
        const uint64_t limit = 4000 + random() % 30000;
        indexed.GetMemoryCache().SetLimit(limit);
        scanned.GetMemoryCache().SetLimit(limit);
      } else if (op < 99) {
        // Sweeps are rarer than adds, so look-ups often run over lists that still hold deleted
        // entries.
        indexed.CleanUpDeletedEntries();
        scanned.CleanUpDeletedEntries();
      } else {
        indexed.ClearFontCache();
        scanned.ClearFontCache();
      }
      // Checked after each step, so a difference is reported where it arises and not hundreds of
      // steps later.
      ASSERT_EQ(added[0].size(), added[1].size()) << "step " << step;
      ASSERT_EQ(idsOf(0, indexed.FontCache23()), idsOf(1, scanned.FontCache23())) << "step " << step;
      ASSERT_EQ(idsOf(0, indexed.FontCache4()), idsOf(1, scanned.FontCache4())) << "step " << step;
      ASSERT_EQ(idsOf(0, indexed.GetMemoryCache().Entries()), idsOf(1, scanned.GetMemoryCache().Entries()));
      ASSERT_EQ(idsOf(0, indexed.GetDiskCache().Entries()), idsOf(1, scanned.GetDiskCache().Entries()));
      ASSERT_EQ(indexed.GetMemoryCache().GetSize(), scanned.GetMemoryCache().GetSize()) << "step " << step;
      ASSERT_EQ(indexed.GetDiskCache().GetSize(), scanned.GetDiskCache().GetSize()) << "step " << step;
      ASSERT_EQ(indexed.NeedsSweep(), scanned.NeedsSweep()) << "step " << step;
    }
    // The look-ups found things, and evictions happened.
    int deleted = 0;
    for (const auto& e : added[0])
      deleted += e->IsDeleted();
    // Guards against a run that agrees because nothing happened. Of 4000 steps about 1600 are
    // look-ups and 1280 are adds, so these bounds leave plenty of room.
    EXPECT_GT(hits, 100);
    EXPECT_GT(deleted, 100);
    EXPECT_GT(added[0].size(), 500u);
  }
}

}  // namespace
