// Persistent data embedded in placements as AMF3: the encodings, which
// items travel, and the placement tag 94 an independent parser reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ASCompiler/tests/support/ScriptedCompiler.h"
#include "MovieTestSupport.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicSymbol.h"
#include "SWFExport/AuthAMF.h"

namespace persistentdatatest {
namespace {

using namespace movietest;

// The bytes as hexadecimal pairs, a blank between two.
std::string HexOf(const std::vector<uint8_t>& bytes) {
  // The first pair gets no blank because the text is still empty. Four chars hold the longest
  // piece: a blank, two digits and the closing NUL.
  std::string text;
  char buffer[4];
  for (uint8_t b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%s%02X", text.empty() ? "" : " ", b);
    text += buffer;
  }
  return text;
}

// Collects what the writer writes.
class Captured : public NativeAmf::NativeObjectOutput {
 public:
  // The base is constructed before the members, so the address handed over here is that of a
  // context whose own constructor has not run yet.
  Captured() : NativeObjectOutput(&context) {}
  void Write(const uint8_t* bytes, unsigned length) override { out.insert(out.end(), bytes, bytes + length); }
  std::string Hex() const { return HexOf(out); }
  NativeAmf::NativeAmfContext context;
  std::vector<uint8_t> out;
};

// AMF3 integers hold 29 bits in two's complement, seven to a byte with the top bit meaning that
// more follows; a fourth byte carries eight. So 0x80 is 81 00, and 0x200000 needs four bytes, its
// bit 21 landing in the second as C0. The range is -(1 << 28) to (1 << 28) - 1; a value just
// outside it goes out as a big-endian double with marker 05.
TEST(PersistentDataAMF, IntegersDoublesAndTextsAreEncodedAsAMF3) {
  const struct {
    int64_t value;
    const char* hex;
  } integers[] = {
      {5, "04 05"},
      {0x7F, "04 7F"},
      {0x80, "04 81 00"},
      {0x3FFF, "04 FF 7F"},
      {0x4000, "04 81 80 00"},
      {0x1FFFFF, "04 FF FF 7F"},
      {0x200000, "04 80 C0 80 00"},
      {(1 << 28) - 1, "04 BF FF FF FF"},
      {1 << 28, "05 41 B0 00 00 00 00 00 00"},
      {-1, "04 FF FF FF FF"},
      {-(1 << 28), "04 C0 80 80 00"},
      {-(1 << 28) - 1, "05 C1 B0 00 00 01 00 00 00"},
  };
  for (const auto& c : integers) {
    SCOPED_TRACE(c.value);
    Captured w;
    w.WriteAmf(c.value);
    EXPECT_EQ(w.Hex(), c.hex);
    // One value is counted however many bytes it took, marker included.
    EXPECT_EQ(w.ValuesWritten(), 1);
  }
  Captured d;
  d.WriteAmf(0.5);
  EXPECT_EQ(d.Hex(), "05 3F E0 00 00 00 00 00 00");
  // The length header is the byte count doubled plus one, the low bit meaning that the text
  // follows inline: 3 bytes give 07, 2 give 05. The two 01 of the null text differ in meaning: as
  // a value it is the null marker, as a name it is the header of an empty text.
  const struct {
    const char* text;
    const char* value;  // with the marker
    const char* name;   // a member name: no marker
  } texts[] = {
      {nullptr, "01", "01"},
      {"", "06 01", "01"},
      {"abc", "06 07 61 62 63", "07 61 62 63"},
      {"\xC3\xA9", "06 05 C3 A9", "05 C3 A9"},  // the length in bytes
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.value);
    Captured value, name;
    EXPECT_TRUE(value.WriteAmf(c.text));
    EXPECT_TRUE(name.WriteString(c.text));
    EXPECT_EQ(value.Hex(), c.value);
    EXPECT_EQ(name.Hex(), c.name);
  }
  // A text repeated is written inline again: no references.
  Captured twice;
  // With a reference the second text would be 06 00, index 0 with the low bit clear. The context
  // must also stay untouched by both writes.
  twice.WriteAmf("ab");
  twice.WriteAmf("ab");
  EXPECT_EQ(twice.Hex(), "06 05 61 62 06 05 61 62");
  EXPECT_TRUE(twice.context.IsZero());
}

// The writer of a placement, its bytes kept here instead of in a tag.
class CapturedPlacement : public AuthAMF_Imp {
 public:
  explicit CapturedPlacement(ScriptRecorder* recorder) : AuthAMF_Imp(&context, recorder) {}
  void Write(const uint8_t* bytes, unsigned length) override { out.insert(out.end(), bytes, bytes + length); }
  std::string Hex() const { return HexOf(out); }
  NativeAmf::NativeAmfContext context;
  std::vector<uint8_t> out;
};

// A NUL inside a text or a member name is one of its characters: the whole
// text travels.
TEST(PersistentDataAMF, ATextOrANameWithANulTravelsWhole) {
  // The views carry explicit lengths, since a view made from the bare literal would end at the
  // NUL. The header 07 then counts three bytes, the NUL among them.
  Captured raw;
  EXPECT_TRUE(raw.WriteAmf(std::string_view("a\0b", 3)));
  EXPECT_TRUE(raw.WriteString(std::string_view("c\0", 2)));
  EXPECT_EQ(raw.Hex(), "06 07 61 00 62 05 63 00");
  ScriptRecorder recorder;
  CapturedPlacement placement(&recorder);
  CPersistentData data;
  data.AddDataItem(new CStringPersistentData(CString(std::u16string(u"t\0u", 3)), CString(std::u16string(u"a\0b", 3))));
  // The keys are passed in directly, so no switches are needed here. The object opens with 0A, 0B
  // for inline traits of a dynamic object without sealed members, and 01 for an empty class name.
  // Then come the name without a marker and the value with one; the last 01 is an empty name,
  // which ends the members.
  placement.WritePersistentData({CString(std::u16string(u"t\0u", 3))}, &data);
  EXPECT_EQ(placement.Hex(), "0A 0B 01 07 74 00 75 06 07 61 00 62 01");
}

CPersistentData* Data(std::vector<CPersistentDataItem*> items) {
  auto* data = new CPersistentData;
  for (CPersistentDataItem* item : items)
    data->AddDataItem(item);
  return data;
}

// The bare prefix is the name of the document's own switch; with an item's key appended it names
// the switch of that item.
const CString kSwitch(AuthAMF::kSwitchPrefix);

CIntegerPersistentData* Switch(const char16_t* key, int32_t value) {
  return new CIntegerPersistentData(kSwitch + key, value);
}

// Four conditions must hold together: version 19 or later, a nonzero switch on the document, a
// nonzero switch for the item, and an item of a type that travels. The cases after the first two
// break one document-side condition each, the items below the other two.
TEST(PersistentDataAMF, OnlySwitchedItemsOfIntegerDoubleOrTextTravelFromSwf19) {
  const struct {
    const char* name;
    int documentSwitch;  // -1: none
    int version;
    std::vector<std::string> keys;
  } cases[] = {
      {"switched on", 1, 19, {"score", "speed", "title"}},
      {"a later version", 7, 32, {"score", "speed", "title"}},
      {"version 18", 1, 18, {}},
      {"document switch 0", 0, 19, {}},
      {"no document switch", -1, 19, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MovieDocument d;
    // With -1 the document gets no persistent data at all, which is another path than a switch
    // holding 0.
    if (c.documentSwitch >= 0)
      d.doc.SetPersistentData(Data({new CIntegerPersistentData(kSwitch, c.documentSwitch)}));
    CPicSymbol symbol(false);
    // The first three travel, as the switches 1, 3 and -1 are all nonzero, and an empty title is
    // still a value. The others drop out: a switch of 0, no switch, an array or byte array despite
    // a switch of 1, and a switch stored as the double 1.0, which does not count because a switch
    // must be an integer.
    symbol.SetPersistentData(Data({
        new CIntegerPersistentData(u"score", 5), Switch(u"score", 1),
        new CDoublePersistentData(u"speed", 2.5), Switch(u"speed", 3),
        new CStringPersistentData(u"title", u""), Switch(u"title", -1),
        new CIntegerPersistentData(u"off", 1), Switch(u"off", 0),
        new CIntegerPersistentData(u"unswitched", 1),
        new CIntegerArrayPersistentData(u"list"), Switch(u"list", 1),
        new CByteArrayPersistentData(u"bytes"), Switch(u"bytes", 1),
        new CIntegerPersistentData(u"odd", 1), new CDoublePersistentData(kSwitch + u"odd", 1.0),
    }));
    const AuthAMF amf(&d.doc, &symbol, c.version);
    std::vector<std::string> keys;
    for (const CString& key : amf.Keys())
      keys.push_back(key.ToUtf8());
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(amf.HasWritableKeys(), !c.keys.empty());
  }
  MovieDocument d;
  d.doc.SetPersistentData(Data({new CIntegerPersistentData(kSwitch, 1)}));
  // A null object, an object without data and a null document each yield no keys, so a caller may
  // ask before it knows that they exist.
  EXPECT_FALSE(AuthAMF(&d.doc, nullptr, 19).HasWritableKeys()) << "no object";
  CPicSymbol bare(false);
  EXPECT_FALSE(AuthAMF(&d.doc, &bare, 19).HasWritableKeys()) << "no data";
  EXPECT_FALSE(AuthAMF(nullptr, &bare, 19).HasWritableKeys()) << "no document";
}

// A movie clip instance with score = 5 (switched on) on the stage of a
// document whose switch is on.
struct ScoredMovie {
  ScoredMovie() {
    d.doc.SetPersistentData(Data({new CIntegerPersistentData(kSwitch, 1)}));
    scene = d.AddScene(u"Scene 1");
    CDocumentPage* clip = d.AddSymbol(u"Clip");
    d.Put(d.AddLayer(clip, {1}), 0, Still());
    auto* instance = new CPicSymbol(false);
    instance->Attach(clip);
    instance->SetBehavior(2);  // a movie clip
    // A single item keeps the payload predictable: the tag test compares its bytes in full.
    instance->SetPersistentData(Data({new CIntegerPersistentData(u"score", 5), Switch(u"score", 1)}));
    d.Put(d.AddLayer(scene, {1}), 0, instance);
  }
  MovieDocument d;
  CDocumentPage* scene = nullptr;
};

TEST(PersistentDataAMF, APlacementOfSwf19CarriesTheItemsAsTag94) {
  // Twelve bytes: 0A 0B 01 open the object, the second 0B is the name's header (5 * 2 + 1 = 11),
  // five letters follow, then 04 05 for the integer 5 and 01 as the end.
  const std::string tail = std::string("\x0A\x0B\x01\x0B" "score" "\x04\x05\x01", 12);
  for (const int version : {19, 18}) {
    SCOPED_TRACE(version);
    ScoredMovie m;
    asctest::ScriptedCompiler compiler;
    const Bytes movie = BuildMovie(m.d, {m.scene}, {version, 3});
    const ParsedMovie parsed = Parse(movie);
    int placements94 = 0;
    for (const SwfTag& tag : parsed.tags) {
      const std::string body(tag.body.begin(), tag.body.end());
      if (tag.code == 94) {
        ++placements94;
        // This must stop the test on a short body: the subtraction below would wrap around and
        // substr would throw.
        ASSERT_GE(body.size(), tail.size());
        EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
      } else if (tag.code == 26 || tag.code == 70) {
        // Tags 26 and 70 are the older placement forms, which have no place for such data; in
        // version 18 the item has to vanish, not move there.
        EXPECT_EQ(body.find("score"), std::string::npos) << "no data in an ordinary placement";
      }
    }
    EXPECT_EQ(placements94, version >= 19 ? 1 : 0) << ::testing::PrintToString(Describe(movie));
    if (version < 19)
      continue;
    // An independent parser reads the movie and finds the object's data
    // at the end of the placement.
    const std::optional<std::string> read = RunIndependentReader(movie, "amf.swf", KESTO_YASWFP_AMF_SCRIPT);
    // No result from the reader skips only its own checks; those on the parsed tags have already
    // run.
    if (!read)
      continue;
    // The reader's line is the tag code and the same twelve bytes as in tail, in lower-case
    // hexadecimal.
    EXPECT_NE(read->find("94 0a0b010b73636f7265040501\n"), std::string::npos) << *read;
    EXPECT_EQ(read->find("failed"), std::string::npos) << *read;
  }
}

}  // namespace
}  // namespace persistentdatatest
