/*
 * Feeds hand-built and deliberately damaged binary dictionaries to Quarrow::Dictionary and checks
 * that a bad file makes it invalid instead of giving wrong texts. The encoder produces a good byte
 * sequence, a test cuts it or overwrites a field at a computed offset, and the result is read
 * through a string stream and queried. The offsets follow the encoder's layout and the three
 * shared entries, so a change to either must be carried over here. Other tests cover unknown
 * versions, empty bodies, deleted entries and duplicate buckets.
 */
#include "Localization/Dictionary.h"

#include "DictionaryEncoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

using dictionary_test::Bytes;
using dictionary_test::Entry;
using dictionary_test::Put;

// Returns the dictionary whether or not the read succeeded; a test has to ask IsValid itself.
std::unique_ptr<Quarrow::Dictionary> ReadBinaryBytes(const Bytes& bytes)
{
    auto d = std::make_unique<Quarrow::Dictionary>();
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    d->Read(&in);
    return d;
}

std::u16string LookBinary(const Quarrow::Dictionary& d, const char* literal)
{
    return d.Lookup(literal).Text();
}

// The key lengths 8, 8 and 10 and the value lengths 3, 3 and 5 are built into the offset constants
// below, and the damage cases count on exactly three entries.
const std::vector<Entry> kBinaryEntries = {
    {"/IDS_ONE", u"One"},
    {"/IDS_TWO", u"Two"},
    {"/menu/Edit", u"&Edit"},
};

void PokeBytes(Bytes& b, std::size_t at, std::uint64_t v, int width, bool big = false)
{
    Bytes tmp;
    Put(tmp, v, width, big);
    std::copy(tmp.begin(), tmp.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

TEST(DictionaryBinary, EveryTruncationIsInvalidAndAnswersDefaults)
{
    struct Form {
        const char* name;
        Bytes bytes;
    } forms[] = {
        {"1.0", dictionary_test::EncodeVer10(kBinaryEntries)},
        {"1.5", dictionary_test::EncodeVer15(kBinaryEntries)},
        {"2.0", dictionary_test::EncodeVer2(kBinaryEntries, 0, false)},
        {"2.3 big", dictionary_test::EncodeVer2(kBinaryEntries, 3, true)},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(ReadBinaryBytes(f.bytes)->IsValid());
        // The magic text is 21 bytes long, so the shortest prefix is the bare magic without
        // version bytes. Shorter prefixes no longer carry the whole magic and are not tried.
        for (std::size_t n = 21; n < f.bytes.size(); ++n) {
            SCOPED_TRACE(n);
            auto d = ReadBinaryBytes(Bytes(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(n)));
            EXPECT_FALSE(d->IsValid());
        }
    }
}

// Offsets in a 2.1 little-endian file made by EncodeVer2 with the header text
// "lang=en_US" (10 bytes) and the three entries above.
constexpr std::size_t kCountAt = 44, kLiveAt = 48, kGroupsAt = 52, kKeyPoolAt = 56, kValuePoolAt = 60;
// Follows from 24 header bytes, 1 endian byte, 4 for the text length and 10 of text, which is 39;
// then 4 for the base id and 1 for the keys marker give 44, and five 4-byte counts end at 64.
constexpr std::size_t kKeyOffsetsAt = 64;
constexpr std::size_t kKeyBytes = 8 + 8 + 10, kValueBytes = 2 * (3 + 3 + 5);
// Each table holds three 4-byte offsets followed by three 2-byte lengths, 18 bytes. The value
// offsets thus start at 82, and the buckets at 82 + 18 + 26 + 22 = 148.
constexpr std::size_t kValueOffsetsAt = kKeyOffsetsAt + 3 * 4 + 3 * 2;
constexpr std::size_t kBucketsAt = kValueOffsetsAt + 3 * 4 + 3 * 2 + kKeyBytes + kValueBytes;

TEST(DictionaryBinary, DamagedVersion2FieldsMakeTheDictionaryInvalid)
{
    const Bytes good = dictionary_test::EncodeVer2(kBinaryEntries, 1, false);
    // Guards the offset constants: the keys marker sits just before the entry count, so a shifted
    // layout fails here and not in some unrelated damage case.
    ASSERT_EQ(good[43], 'Y');
    ASSERT_EQ(ReadBinaryBytes(good)->NumKeys(), 3u);
    // Three entries make at most three groups, so the low byte of the little-endian count is the
    // whole number.
    unsigned groups = good[kGroupsAt];
    // Buckets take 2 bytes per group and the group sizes 4, and the entry ids follow them.
    std::size_t groupSizesAt = kBucketsAt + 2 * groups;
    std::size_t idsAt = groupSizesAt + 4 * groups;
    // The values sit just outside what the file allows where that is possible: bucket 1021 when
    // buckets run from 0 to 1020, id 3 when ids run from 0 to 2, four live entries out of three.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"huge entry count", [](Bytes& b) { PokeBytes(b, kCountAt, 0xFFFFFFF0u, 4); }},
        {"live count above entry count", [](Bytes& b) { PokeBytes(b, kLiveAt, 4, 4); }},
        {"huge group count", [](Bytes& b) { PokeBytes(b, kGroupsAt, 0x40000000u, 4); }},
        {"key pool larger than the file", [](Bytes& b) { PokeBytes(b, kKeyPoolAt, 0x7FFFFFFFu, 4); }},
        {"odd value pool", [](Bytes& b) { PokeBytes(b, kValuePoolAt, kValueBytes - 1, 4); }},
        {"key offset outside the pool", [](Bytes& b) { PokeBytes(b, kKeyOffsetsAt + 4, 0xFFFFFFF0u, 4); }},
        {"key length past the pool", [](Bytes& b) { PokeBytes(b, kKeyOffsetsAt + 12 + 4, 0xFFFF, 2); }},
        {"value offset outside the pool", [](Bytes& b) { PokeBytes(b, kValueOffsetsAt, kValueBytes + 2, 4); }},
        {"odd value length", [](Bytes& b) { PokeBytes(b, kValueOffsetsAt + 12, 3, 2); }},
        {"bucket beyond the table", [](Bytes& b) { PokeBytes(b, kBucketsAt, 1021, 2); }},
        {"bucket listed twice", [&](Bytes& b) {
             // Copies the first bucket number over the second so that two groups claim one bucket.
             // With a single group there is nothing to repeat, so an out-of-range bucket stands in
             // and the case still does damage.
             if (groups > 1)
                 std::copy(b.begin() + kBucketsAt, b.begin() + kBucketsAt + 2, b.begin() + kBucketsAt + 2);
             else
                 PokeBytes(b, kBucketsAt, 2000, 2);
         }},
        {"group larger than the file", [&](Bytes& b) { PokeBytes(b, groupSizesAt, 0x7FFFFFFFu, 4); }},
        {"id beyond the entries", [&](Bytes& b) { PokeBytes(b, idsAt, 3, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the damage of one from hiding that of the next.
        Bytes bad = good;
        c.damage(bad);
        auto d = ReadBinaryBytes(bad);
        EXPECT_FALSE(d->IsValid());
        // The undamaged file would answer "One", so this shows that nothing from a rejected file
        // is used.
        EXPECT_EQ(LookBinary(*d, "$$$/IDS_ONE=Default"), u"Default");
    }
}

TEST(DictionaryBinary, DamagedVersion1FieldsMakeTheDictionaryInvalid)
{
    const Bytes ten = dictionary_test::EncodeVer10(kBinaryEntries);
    const Bytes fifteen = dictionary_test::EncodeVer15(kBinaryEntries);
    struct Case {
        const char* name;
        const Bytes& base;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"1.0 bucket beyond the table", ten, [](Bytes& b) { PokeBytes(b, 26, 1500, 2); }},
        {"1.0 index longer than the file", ten, [](Bytes& b) { PokeBytes(b, 24, 0xFFFF, 2); }},
        {"1.0 huge key length", ten, [&](Bytes& b) {
             // The 2-byte count at 24 includes the closing index record. The records take 6 bytes
             // each from 26 on, so the first entry's key length is at 26 + 6 * n.
             std::size_t n = ten[24] | (ten[25] << 8);
             PokeBytes(b, 26 + 6 * n, 0xFFFFFFFFFFFFull, 8);
         }},
        {"1.0 odd UTF-16 value", ten, [&](Bytes& b) {
             std::size_t n = ten[24] | (ten[25] << 8);
             std::size_t at = 26 + 6 * n;
             // An entry is an 8-byte key length, the key, then an 8-byte value length. The low
             // byte of the key length is enough because the keys are short; a value of 5 bytes
             // cannot be whole UTF-16 units.
             std::size_t k = b[at];
             PokeBytes(b, at + 8 + k, 5, 8);
         }},
        {"1.0 unknown value encoding", ten, [](Bytes& b) { b[23] = 7; }},
        {"1.5 huge group count", fifteen, [](Bytes& b) { PokeBytes(b, 24, 0x10000000u, 4, true); }},
        {"1.5 huge length", fifteen, [&](Bytes& b) {
             // The group count is big-endian at 24 to 27, so its low byte is at 27. The group ends
             // follow from 28, 4 bytes each, and then the lengths.
             std::size_t groups = fifteen[27];
             PokeBytes(b, 28 + 4 * groups, 0x7FFFFFFFu, 4, true);
         }},
        {"1.5 bucket beyond the table", fifteen, [&](Bytes& b) {
             // Three entries have six 4-byte length fields, and the bucket numbers come after
             // them.
             std::size_t groups = fifteen[27];
             PokeBytes(b, 28 + 4 * groups + 4 * 6, 4000, 2, true);
         }},
        {"1.5 group end past the lengths", fifteen, [&](Bytes& b) {
             std::size_t groups = fifteen[27];
             // The last group end is 6, two fields for each of the three entries, so a first end
             // of 7 runs backwards into the next.
             if (groups > 1)
                 PokeBytes(b, 28, 7, 4, true);  // the first group claims more than the last end holds
             else
                 PokeBytes(b, 28, 0x7FFFFFFF, 4, true);
         }},
        {"minor version -1", ten, [](Bytes& b) { b[22] = 0xFF; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReadBinaryBytes(c.base)->IsValid());
        Bytes bad = c.base;
        c.damage(bad);
        auto d = ReadBinaryBytes(bad);
        EXPECT_FALSE(d->IsValid());
        EXPECT_EQ(LookBinary(*d, "$$$/IDS_TWO=Default"), u"Default");
    }
}

TEST(DictionaryBinary, OtherVersionsReadNothing)
{
    // An unknown version is not an error: the dictionary stays valid and empty. Minor -2 belongs
    // here, whereas the 1.0 file changed to minor -1 is expected to be invalid.
    for (auto [major, minor] : {std::pair{1, 3}, std::pair{3, 0}, std::pair{0, 0}, std::pair{2, -2}}) {
        SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
        Bytes b = dictionary_test::Header(major, minor, 0);
        b.push_back(1);  // an endian byte where one is read
        auto d = ReadBinaryBytes(b);
        EXPECT_TRUE(d->IsValid());
        EXPECT_EQ(d->NumKeys(), 0u);
    }
}

TEST(DictionaryBinary, EmptyBodiesAreValid)
{
    // The smallest 1.0 body is a count of 1 and the closing record alone, here bucket 0 at
    // position 0. Version 1.5 has no closing record, so a group count of 0 suffices.
    Bytes ten = dictionary_test::Header(1, 0, 0);
    Put(ten, 1, 2, false);
    Put(ten, 0, 2, false);
    Put(ten, 0, 4, false);
    Bytes fifteen = dictionary_test::Header(1, 5, 0);
    Put(fifteen, 0, 4, true);
    for (const Bytes& b : {ten, fifteen}) {
        auto d = ReadBinaryBytes(b);
        EXPECT_TRUE(d->IsValid());
        EXPECT_EQ(d->NumKeys(), 0u);
    }
}

TEST(DictionaryBinary, LaterGroupOfTheSameBucketIsFoundFirst)
{
    // Version 1.5: two groups for the bucket of "/k", each holding "/k".
    Bytes b = dictionary_test::Header(1, 5, 0);
    // Two groups, whose ends 2 and 4 give each of them two length fields. Each pair is then 2
    // bytes for "/k" and 6 bytes for three UTF-16 units.
    Put(b, 2, 4, true);
    Put(b, 2, 4, true);
    Put(b, 4, 4, true);
    for (int i = 0; i < 2; ++i) {
        Put(b, 2, 4, true);
        Put(b, 6, 4, true);
    }
    Put(b, Quarrow::HashFunc("/k"), 2, true);
    Put(b, Quarrow::HashFunc("/k"), 2, true);
    for (const char* v : {"old", "new"}) {
        dictionary_test::PutText(b, "/k");
        for (const char* p = v; *p; ++p)
            Put(b, *p, 2, true);
    }
    auto d = ReadBinaryBytes(b);
    ASSERT_TRUE(d->IsValid());
    // Both entries are counted although only the later one can be looked up.
    EXPECT_EQ(d->NumKeys(), 2u);
    EXPECT_EQ(LookBinary(*d, "$$$/k=x"), u"new");
}

TEST(DictionaryBinary, Version2WithoutKeysOrWithDeletedEntries)
{
    // Without stored keys the entries still count, but no literal can find them.
    auto noKeys = ReadBinaryBytes(dictionary_test::EncodeVer2(kBinaryEntries, 1, false, 'N'));
    EXPECT_TRUE(noKeys->IsValid());
    EXPECT_EQ(noKeys->NumKeys(), 3u);
    EXPECT_EQ(LookBinary(*noKeys, "$$$/IDS_ONE=Default"), u"Default");

    std::vector<Entry> entries = kBinaryEntries;
    // The entry's id stays in its bucket and its value in the pool; only its key length becomes 0
    // and the live count drops to 2, which is what NumKeys reports.
    entries[1].deleted = true;
    auto d = ReadBinaryBytes(dictionary_test::EncodeVer2(entries, 2, true));
    EXPECT_TRUE(d->IsValid());
    EXPECT_EQ(d->NumKeys(), 2u);
    EXPECT_EQ(LookBinary(*d, "$$$/IDS_ONE=x"), u"One");
    EXPECT_EQ(LookBinary(*d, "$$$/IDS_TWO=x"), u"x");
    EXPECT_EQ(d->HeaderText(), "lang=en_US");

    // A block whose entries are all deleted is dropped: empty and valid.
    for (Entry& e : entries)
        e.deleted = true;
    auto empty = ReadBinaryBytes(dictionary_test::EncodeVer2(entries, 1, false));
    EXPECT_TRUE(empty->IsValid());
    EXPECT_EQ(empty->NumKeys(), 0u);
    EXPECT_EQ(LookBinary(*empty, "$$$/IDS_ONE=x"), u"x");
}

}  // namespace
