// Display-list tags: new placements, changes and removals.
#include "SWFExport/SRECORD.h"
#include "SwfReader/SwfReader.h"
#include "SwfTestSupport.h"

#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A filter list of raw FILTER records; each entry may be disabled.
class FakeFilters : public SwfFilterList {
 public:
  // One filter: whether it counts, and its already encoded bytes, which are copied into the tag as
  // they stand.
  struct Filter {
    bool enabled;
    Bytes record;
  };
  // With throwOnWrite set, the list still reports its size but fails when its first enabled filter
  // is written, which is after the recorder has begun the tag.
  explicit FakeFilters(std::vector<Filter> f, bool throwOnWrite = false)
      : filters(std::move(f)), throws(throwOnWrite) {}

  int GetEnabledEffectSize() const override {
    int n = 0;
    for (const Filter& f : filters)
      n += f.enabled ? 1 : 0;
    return n;
  }
  // Writes the enabled records without a count in front. The count byte seen in the expected tags
  // comes from the recorder.
  void WriteEnabledFilters(ScriptRecorder& r) const override {
    for (const Filter& f : filters) {
      if (!f.enabled)
        continue;
      if (throws)
        throw std::runtime_error("filter cannot be written");
      r.PutData(f.record.data(), static_cast<int>(f.record.size()));
    }
  }
  // Compares the numbers of enabled filters, not their bytes, which is enough for these cases. A
  // null list, or one of another class, equals this one when nothing here is enabled, so a list of
  // disabled filters is the same as no list.
  bool IsEqual(const SwfFilterList* other) const override {
    const FakeFilters* o = dynamic_cast<const FakeFilters*>(other);
    int mine = GetEnabledEffectSize();
    if (!o)
      return mine == 0;
    return mine == o->GetEnabledEffectSize();
  }

  std::vector<Filter> filters;
  bool throws;
};

const Bytes kBlurRecord = Hex("01 00 00 04 00 00 00 04 00 01");  // blur 4 x 4, one pass

// The scale is 1.0 in 16.16 fixed point and the offsets are in twips. Translate(20, 0) is written
// as 0C A0 00: two zero bits for no scale and no rotation, 00110 for a width of 6 bits, 010100 for
// 20, six zero bits for y, then padding to a full byte.
MATRIX Translate(int x, int y) { return MATRIX{0x10000, 0, 0, 0x10000, x, y}; }

// Returns the bytes that one call writes through a fresh recorder. The version is set before the
// call because it decides which tag and fields are written, and the flush comes before the file is
// read.
Bytes Written(int version, const std::function<void(ScriptRecorder&)>& write) {
  CMemFile file;
  ScriptRecorder r;
  r.Attach(&file);
  r.version = version;
  write(r);
  r.Flush();
  return FileBytes(file);
}

// A new placement with everything absent but what the case sets.
struct Place {
  unsigned short depth = 1;
  unsigned short id = 5;
  const MATRIX* matrix = nullptr;
  const ColorTransform* cx = nullptr;
  int ratio = 0;
  const char16_t* name = nullptr;
  int clipDepth = 0;
  bool clipActions = false;
  const SwfFilterList* filters = nullptr;
  int blend = 1;
  bool cache = false;
  const char16_t* className = nullptr;
  bool image = false;
  bool visible = true;
  bool hasVisible = false;
  const SRGB* background = nullptr;
  const SwfPersistentData* persistent = nullptr;

  // Forwards the fields in the order PlaceObject2or3 takes them, turning three of the flags into 0
  // or 1.
  void Write(ScriptRecorder& r) const {
    r.PlaceObject2or3(depth, id, matrix, cx, ratio, name, clipDepth, clipActions ? 1 : 0, filters, blend,
                      cache ? 1 : 0, className, image ? 1 : 0, visible, hasVisible, background, persistent);
  }
};

TEST(DisplayList, NewPlacements) {
  const MATRIX t = Translate(20, 0);
  FakeFilters blur({{true, kBlurRecord}});
  FakeFilters disabled({{false, kBlurRecord}});
  SRGB bg;
  // The tag ends in 10 20 30 FF: the colour bytes are kept, while the 80 in the top byte is
  // written as FF.
  bg.all = 0x80102030;
  struct Case {
    const char* name;
    int version;
    std::function<void(Place&)> set;
    const char* hex;
  };
  // A short header is a little-endian word of the tag code times 64 plus the length: 88 06 is
  // 0x0688, code 26 with 8 bytes. Those are the flags 06 (character and matrix), depth 1, id 5 and
  // the matrix. The long form has 3F in the length bits and a 32-bit length after the word.
  const Case cases[] = {
      {"character at a depth, version 10", 10, [&](Place& p) { p.matrix = &t; },
       "88 06 06 01 00 05 00 0C A0 00"},
      {"normal blend and no filters stay PlaceObject2", 8, [&](Place& p) {
         p.matrix = &t;
         // The list exists but has nothing enabled, so it doesn't call for PlaceObject3.
         p.filters = &disabled;
       }, "88 06 06 01 00 05 00 0C A0 00"},
      {"blend 2 in version 8 gives PlaceObject3", 8, [&](Place& p) {
         p.matrix = &t;
         p.blend = 2;
       }, "8A 11 06 02 01 00 05 00 0C A0 00 02"},
      {"blend in version 7 is not written", 7, [&](Place& p) {
         p.matrix = &t;
         // Blend modes need version 8. At 7 the value is dropped and the tag stays a PlaceObject2,
         // with the same bytes as the first case.
         p.blend = 2;
       }, "88 06 06 01 00 05 00 0C A0 00"},
      {"class name: no character id, long PlaceObject3", 10, [&](Place& p) { p.className = u"Ab"; },
       "BF 11 07 00 00 00 00 08 01 00 41 62 00"},
      {"filters, cache and name", 8, [&](Place& p) {
         p.filters = &blur;
         p.cache = true;
         // Flags 22 stand for name and character, 05 for filters and cache. After the name come
         // the filter count 01, the ten bytes of the record and the cache byte, 20 bytes in all.
         p.name = u"n";
       }, "BF 11 14 00 00 00 22 05 01 00 05 00 6E 00 01 01 00 00 04 00 00 00 04 00 01 01"},
      {"visible and background from version 11", 11, [&](Place& p) {
         p.hasVisible = true;
         // An invisible placement is written as 00 after the id. The second flag byte 60 combines
         // visibility (20) and background (40).
         p.visible = false;
         p.background = &bg;
       }, "8B 11 02 60 01 00 05 00 00 10 20 30 FF"},
      {"name alone gives a long PlaceObject2", 10, [&](Place& p) { p.name = u""; },
       "BF 06 06 00 00 00 22 01 00 05 00 00"},
      {"ratio and clip depth", 10, [&](Place& p) {
         p.ratio = 3;
         // Flags 52 are clip depth (40), ratio (10) and character (02). The ratio is written
         // before the clip depth.
         p.clipDepth = 9;
       }, "89 06 52 01 00 05 00 03 00 09 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place p;
    // Starts from a Place with the defaults, so a case shows just the effect of what it sets.
    c.set(p);
    EXPECT_EQ(ToHex(Written(c.version, [&](ScriptRecorder& r) { p.Write(r); })), c.hex);
  }
}

TEST(DisplayList, PersistentDataGivesPlaceObject4) {
  struct Data : SwfPersistentData {
    bool keys;
    explicit Data(bool k) : keys(k) {}
    bool HasWritableKeys() const override { return keys; }
    // The word arrives low byte first, as EF BE at the end of the tag, after the placement's own
    // fields.
    void WritePersistentDataIfNeeded(ScriptRecorder* r) const override { r->PutWord(0xBEEF); }
  };
  Data with(true);
  Data without(false);
  Place p;
  p.persistent = &with;
  EXPECT_EQ(ToHex(Written(10, [&](ScriptRecorder& r) { p.Write(r); })), "BF 17 08 00 00 00 02 00 01 00 05 00 EF BE");
  // Data without writable keys counts as absent, so the tag falls back from PlaceObject4 (code 94)
  // to PlaceObject2.
  p.persistent = &without;
  EXPECT_EQ(ToHex(Written(10, [&](ScriptRecorder& r) { p.Write(r); })), "85 06 02 01 00 05 00");
}

TEST(DisplayList, ClipActionsLeaveTheTagOpen) {
  CMemFile file;
  ScriptRecorder r;
  r.Attach(&file);
  r.version = 10;
  Place p;
  p.clipActions = true;
  p.Write(r);
  // With clip actions the call returns before the tag is finished. The caller has to write the
  // actions and then call FinishTag; the length 7 in the result includes the caller's word.
  EXPECT_EQ(r.OpenTagCode(), 26);
  r.PutWord(0);  // the caller's CLIPACTIONS
  r.FinishTag();
  r.Flush();
  EXPECT_EQ(ToHex(FileBytes(file)), "BF 06 07 00 00 00 82 01 00 05 00 00 00");
}

TEST(DisplayList, Changes) {
  const MATRIX a = Translate(20, 0);
  const MATRIX b = Translate(40, 0);
  FakeFilters blur({{true, kBlurRecord}});
  FakeFilters none({});
  struct Case {
    const char* name;
    int version;
    std::function<void(ScriptRecorder&)> write;
    const char* hex;
  };
  // Most properties are passed as an old and a new value, and what differs is what gets written.
  // In the first case flags 05 mean move (01) and matrix (04); the new offset 40 needs 7 bits,
  // which gives 0E A0 00.
  const Case cases[] = {
      {"a move only", 10, [&](ScriptRecorder& r) {
         r.MoveObject(1, 5, 5, &a, &b, nullptr, nullptr, 0, 0, nullptr, nullptr, 1, 1, 0, 0, true, true, nullptr,
                      nullptr);
       }, "86 06 05 01 00 0E A0 00"},
      {"nothing changed", 10, [&](ScriptRecorder& r) {
         // Equal values on both sides write no bytes at all, not even an empty tag.
         r.MoveObject(1, 5, 5, &a, &a, nullptr, nullptr, 0, 0, &blur, &blur, 1, 1, 0, 0, true, true, nullptr,
                      nullptr);
       }, ""},
      {"filters removed", 8, [&](ScriptRecorder& r) {
         // Removing filters has to be stated: the filter flag is set and the count is 0. Without
         // it the player would keep the old filters.
         r.MoveObject(1, 5, 5, &a, &a, nullptr, nullptr, 0, 0, &blur, &none, 1, 1, 0, 0, true, true, nullptr,
                      nullptr);
       }, "85 11 01 01 01 00 00"},
      {"blend change alone in version 7", 7, [&](ScriptRecorder& r) {
         r.MoveObject(1, 5, 5, &a, &a, nullptr, nullptr, 0, 0, nullptr, nullptr, 1, 3, 0, 0, true, true, nullptr,
                      nullptr);
       }, ""},
      {"blend change in version 8", 8, [&](ScriptRecorder& r) {
         r.MoveObject(1, 5, 5, &a, &a, nullptr, nullptr, 0, 0, nullptr, nullptr, 1, 3, 0, 0, true, true, nullptr,
                      nullptr);
       }, "85 11 01 02 01 00 03"},
      {"new character and ratio", 10, [&](ScriptRecorder& r) {
         // Flags 13 are move, character and ratio. The new id 6 is written, then the new ratio 4.
         r.MoveObject(2, 5, 6, &a, &a, nullptr, nullptr, 0, 4, nullptr, nullptr, 1, 1, 0, 0, true, true, nullptr,
                      nullptr);
       }, "87 06 13 02 00 06 00 04 00"},
      {"filters added: long PlaceObject3", 8, [&](ScriptRecorder& r) {
         r.MoveObject(1, 5, 5, &a, &a, nullptr, nullptr, 0, 0, nullptr, &blur, 1, 1, 0, 0, true, true, nullptr,
                      nullptr);
       }, "BF 11 0F 00 00 00 01 01 01 00 01 01 00 00 04 00 00 00 04 00 01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToHex(Written(c.version, c.write)), c.hex);
  }
}

TEST(DisplayList, PlaceRemoveAndOldPlaceObject) {
  const MATRIX t = Translate(20, 0);
  ColorTransform add;
  add.Clear();
  // With this flag alone the transform has added terms and no factors. It is written as 98 A5 1E:
  // the bits 1 and 0 for added terms without factors, 0110 for a width of 6, then 10, 20 and 30 in
  // six bits each.
  add.flags = ColorTransform::needAdd;
  add.rb = 10;
  add.gb = 20;
  add.bb = 30;
  EXPECT_EQ(ToHex(Written(10, [&](ScriptRecorder& r) { r.PlaceObject(5, 1, &t, &add); })),
            "0A 01 05 00 01 00 0C A0 00 98 A5 1E");
  // A null matrix is still written, as the single byte 00 for identity, while a null colour
  // transform leaves no bytes.
  EXPECT_EQ(ToHex(Written(10, [&](ScriptRecorder& r) { r.PlaceObject(5, 1, nullptr, nullptr); })),
            "05 01 05 00 01 00 00");
  EXPECT_EQ(ToHex(Written(10, [&](ScriptRecorder& r) { r.RemoveObject(5, 1); })), "44 01 05 00 01 00");
  // The newer removal names the depth alone; the older one above also carries the character id.
  EXPECT_EQ(ToHex(Written(10, [&](ScriptRecorder& r) { r.RemoveObject2(1); })), "02 07 01 00");
}

TEST(DisplayList, AFailureWhileWritingFiltersLeavesNoHalfTag) {
  FakeFilters failing({{true, kBlurRecord}}, true);
  CMemFile file;
  ScriptRecorder r;
  r.Attach(&file);
  r.version = 10;
  // Puts a finished tag ahead of the failing one, to show that dropping the failed tag leaves
  // earlier output alone.
  r.ShowFrame();
  Place p;
  p.filters = &failing;
  EXPECT_THROW(p.Write(r), std::runtime_error);
  // No tag may stay open after the exception, or the next one would start inside it.
  EXPECT_EQ(r.OpenTagCode(), 0);
  r.ShowFrame();
  r.Flush();
  EXPECT_EQ(ToHex(FileBytes(file)), "40 00 40 00") << "the failed tag is gone, the stream goes on";

  FakeFilters none({});
  // The change from no filters to a failing list makes the recorder begin a tag here too. It is
  // dropped in the same way, and the file keeps its two ShowFrame tags.
  EXPECT_THROW(r.MoveObject(1, 5, 5, nullptr, nullptr, nullptr, nullptr, 0, 0, &none, &failing, 1, 1, 0, 0, true,
                            true, nullptr, nullptr),
               std::runtime_error);
  r.Flush();
  EXPECT_EQ(ToHex(FileBytes(file)), "40 00 40 00");
}

TEST(DisplayList, PlacementsReadBack) {
  // A definition, a PlaceObject2 and a PlaceObject3 with a class name, read by
  // the reader: the placement depends on the definition.
  const MATRIX t = Translate(20, 0);
  CMemFile file;
  ScriptRecorder r;
  r.Attach(&file);
  const SRECT stage{0, 11000, 0, 8000};
  r.Create(&stage, 0x180000, 10, kSwfCompressionNone);
  // The definition has to precede the placement, since the reader ties the placement's id 5 to a
  // tag it has already read.
  r.StartTag(87, 1);  // DefineBinaryData of id 5
  r.PutWord(5);
  r.PutDWord(0);
  r.FinishTag();
  Place p;
  p.matrix = &t;
  p.Write(r);
  Place q;
  q.depth = 2;
  // With a class name the id that Place holds by default is not written, so this placement has no
  // definition to depend on.
  q.className = u"Clip";
  q.blend = 3;
  q.Write(r);
  r.ShowFrame();
  r.Close();
  Bytes b = FileBytes(file);

  CSwfReader reader;
  auto swf = reader.Read(b.data(), b.size(), true);
  ASSERT_TRUE(swf);
  // Four tags are written above, and closing the stream accounts for the fifth.
  ASSERT_EQ(swf->m_tags.size(), 5u);
  auto* place = dynamic_cast<CSwfTagPlaceObject2*>(swf->m_tags[1].get());
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->m_id, 5);
  EXPECT_EQ(place->m_depth, 1);
  EXPECT_EQ(place->m_placeFlags, 0x06);
  ASSERT_EQ(place->m_dependencies.size(), 1u);
  EXPECT_EQ(place->m_dependencies[0], swf->m_tags[0].get());
  EXPECT_EQ(swf->m_tags[2]->m_code, 70);
  EXPECT_EQ(dynamic_cast<CSwfTagPlaceObject3*>(swf->m_tags[2].get()), nullptr) << "no character id";
}

}  // namespace
