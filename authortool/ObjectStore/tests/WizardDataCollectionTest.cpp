// The wizard's answers: occurrences of a key by index in entry order,
// replacing in place or appending, deletion closing up, nested entries and
// deep copies.
#include "ObjectStore/WizardDataCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys and values in entry order, a nested entry as "key{...}".
std::string Dump(const CWizardDataCollection& c, const std::vector<const char*>& keys)
{
    std::string out;
    for (const char* key : keys)
        for (unsigned i = 0; i < c.CountKeys(key); ++i) {
            CWizardDataCollection* nested = nullptr;
            CString text;
            c.FindCollection(key, &nested, static_cast<int>(i));
            c.FindString(key, text, CString(), static_cast<int>(i));
            out += std::string(key) + "=" + (nested ? "{" + Dump(*nested, keys) + "}" : text.ToUtf8()) + ";";
        }
    return out;
}

TEST(WizardDataCollection, OccurrencesAreReplacedInPlaceOrAppended)
{
    CWizardDataCollection c;
    double number = -1;
    // A number is added, then changed in place.
    EXPECT_FALSE(c.ReplaceNumber("sourcetype", 2, 0));
    EXPECT_TRUE(c.ReplaceNumber("sourcetype", 10, 0));
    EXPECT_EQ(c.CountKeys("sourcetype"), 1u);
    EXPECT_TRUE(c.FindNumber("sourcetype", number, -1, 0));
    EXPECT_EQ(number, 10);
    // Keys match exactly.
    EXPECT_FALSE(c.FindNumber("SourceType", number, 7, 0));
    EXPECT_EQ(number, 7);
    CString text(u"x");
    EXPECT_FALSE(c.FindString("missing", text, CString(u"the default")));
    EXPECT_EQ(text.ToUtf8(), "the default");

    // An index past the occurrences appends the next one.
    EXPECT_FALSE(c.ReplaceString("name", "a", 0));
    EXPECT_FALSE(c.ReplaceString("name", "b", 5));
    EXPECT_EQ(c.CountKeys("name"), 2u);
    EXPECT_TRUE(c.FindString("name", text, CString(), 1));
    EXPECT_EQ(text.ToUtf8(), "b");
    EXPECT_FALSE(c.FindString("name", text, CString(), 5));

    // Deleting the first occurrence makes the second index 0; the others
    // keep their order.
    c.ReplaceString("after", "z");
    EXPECT_TRUE(c.DeleteKey("name", 0));
    EXPECT_FALSE(c.DeleteKey("name", 1));
    EXPECT_TRUE(c.FindString("name", text, CString(), 0));
    EXPECT_EQ(text.ToUtf8(), "b");
    EXPECT_EQ(Dump(c, {"sourcetype", "name", "after"}), "sourcetype=10.0;name=b;after=z;");

    // Numbers keep whole values and two decimals.
    const double values[] = {0, 1, -1, 4, 130, 0.85, 29.97, 65536};
    for (double v : values) {
        c.ReplaceNumber("n", v);
        EXPECT_TRUE(c.FindNumber("n", number));
        EXPECT_DOUBLE_EQ(number, v);
    }
}

TEST(WizardDataCollection, NestedEntriesAreOwnedAndCopiedDeeply)
{
    CWizardDataCollection c;
    c.ReplaceString("value", "v");
    CWizardDataCollection* nested = reinterpret_cast<CWizardDataCollection*>(&c);
    // A value entry is found with no collection; a null out finds nothing.
    EXPECT_TRUE(c.FindCollection("value", &nested));
    EXPECT_EQ(nested, nullptr);
    EXPECT_FALSE(c.FindCollection("value", nullptr));
    EXPECT_FALSE(c.FindCollection("clip", &nested));

    CWizardDataCollection clip;
    clip.ReplaceString("clipname", "one");
    EXPECT_FALSE(c.ReplaceCollection("clip", clip, 0));
    c.ReplaceString("last", "l");
    clip.ReplaceString("clipname", "two");
    // Replacing the nested collection keeps the entry's place.
    EXPECT_TRUE(c.ReplaceCollection("clip", clip, 0));
    EXPECT_EQ(Dump(c, {"value", "clip", "clipname", "last"}), "value=v;clip={clipname=two;};last=l;");

    // The argument was copied, and so is the whole collection.
    clip.ReplaceString("clipname", "three");
    CWizardDataCollection copy(c);
    ASSERT_TRUE(copy.FindCollection("clip", &nested));
    ASSERT_TRUE(nested);
    nested->ReplaceString("clipname", "changed");
    CWizardDataCollection assigned;
    assigned.ReplaceString("gone", "g");
    assigned = copy;
    ASSERT_TRUE(assigned.FindCollection("clip", &nested));
    nested->ReplaceNumber("clipinpoint", 3);
    EXPECT_EQ(Dump(c, {"clip", "clipname", "clipinpoint"}), "clip={clipname=two;};");
    EXPECT_EQ(Dump(copy, {"clip", "clipname", "clipinpoint"}), "clip={clipname=changed;};");
    EXPECT_EQ(Dump(assigned, {"gone", "clip", "clipname", "clipinpoint"}),
              "clip={clipname=changed;clipinpoint=3.0;};");
}

} // namespace
