/*
 * Checks the typed dictionary and its XML form, from single values through text to files on disk.
 * Sample builds a list of many kinds, and the round-trip tests compare what is read back with it
 * by equality. Failing reads are given a list that already holds one entry, which shows that a
 * refused document changes nothing. File tests run in a folder that ScratchFolder has just
 * emptied, so counting its entries reveals a temporary file left behind. Errors are expected as
 * PropListError, except where LoadPropList is asked to return false instead.
 */
#include "revozodod/PropList.h"

#include "revozodod/Errors.h"
#include "revozodod/FileSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>

using namespace revozodod;
using namespace revozodod::proplist;
using revozodod::testing::ScratchFolder;
using revozodod::testing::U;

namespace {

// Reads in binary mode so that the bytes are compared exactly as they lie on disk. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One value of every kind, nested, with awkward text.
PropList Sample()
{
    PropList inner;
    inner.SetValue("depth", 2);
    inner.SetValue("empty dict", PropList());

    Array mixed;
    mixed.emplace_back(std::int64_t{1});
    mixed.emplace_back("two");
    mixed.emplace_back(3.5);
    mixed.emplace_back(false);
    mixed.emplace_back(Array{});
    mixed.emplace_back(inner);

    PropList list;
    // Holds the characters XML gives a meaning to, and an emoji that takes two UTF-16 units, so
    // both escaping and surrogate pairs are exercised.
    list.SetValue("string", u"caf\u00E9 <&> \"quoted\" 'single' \U0001F600");
    list.SetValue("leading and trailing blanks", "  padded\t\n");
    // An XML parser turns a raw carriage return, alone or before a line feed, into a line feed.
    // This text survives only if the writer escapes the carriage return.
    list.SetValue("carriage return", "a\r\nb\rc");
    list.SetValue("empty string", "");
    list.SetValue("integer", 42);
    list.SetValue("negative", -7);
    list.SetValue("int64 max", std::numeric_limits<std::int64_t>::max());
    list.SetValue("int64 min", std::numeric_limits<std::int64_t>::min());
    list.SetValue("real", 0.1);
    list.SetValue("float", 0.1f);
    list.SetValue("huge real", 1.7976931348623157e308);
    // The smallest positive double. Together with the largest one above, it fails to come back
    // equal if the writer prints too few digits.
    list.SetValue("tiny real", 4.9406564584124654e-324);
    list.SetValue("infinity", std::numeric_limits<double>::infinity());
    list.SetValue("minus infinity", -std::numeric_limits<double>::infinity());
    list.SetValue("true", true);
    list.SetValue("false", false);
    list.SetValue("date", Date{1714564800}); // 2024-05-01T12:00:00Z
    list.SetValue("ancient date", Date{-62135596800}); // 0001-01-01T00:00:00Z
    list.SetValue("data", Data{0x00, 0x01, 0xFE, 0xFF, 0x80});
    list.SetValue("empty data", Data{});
    list.SetValue("rect", std::vector<std::int32_t>{1, -2, 300, 40000});
    list.SetValue("mixed", mixed);
    list.SetValue("nested", inner);
    list.SetValue("k\u00E9y with <markup> & \xF0\x9F\x98\x80", "odd key");
    return list;
}

TEST(PropList, TypedGetAndSet)
{
    PropList list;
    EXPECT_TRUE(list.IsEmpty());
    list.SetValue("b", true);
    list.SetValue("i", 12);
    list.SetValue("f", 2.5f);
    list.SetValue("d", 0.25);
    list.SetValue("s", u"text");
    list.SetValue("r", std::vector<std::int32_t>{1, 2, 3, 4});
    // 2 to the power of 40 is 1099511627776, far above the 32-bit maximum of 2147483647. The entry
    // exists to make the read into an int below fail.
    list.SetValue("big", std::int64_t{1} << 40);
    EXPECT_EQ(list.Size(), 7u);

    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    UTF16String s;
    std::vector<std::int32_t> r;
    EXPECT_TRUE(list.GetValue("b", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(list.GetValue("i", i));
    EXPECT_EQ(i, 12);
    EXPECT_TRUE(list.GetValue("f", f));
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(list.GetValue("d", d));
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(list.GetValue("i", d)); // an integer reads as a real
    EXPECT_EQ(d, 12.0);
    EXPECT_TRUE(list.GetValue("s", s));
    EXPECT_EQ(s, u"text");
    EXPECT_TRUE(list.GetValue("r", r));
    EXPECT_EQ(r, (std::vector<std::int32_t>{1, 2, 3, 4}));

    // Wrong kind, missing key, or an integer too big for 32 bits: false, out untouched.
    i = -1;
    EXPECT_FALSE(list.GetValue("missing", i));
    EXPECT_FALSE(list.GetValue("s", i));
    EXPECT_FALSE(list.GetValue("big", i));
    // The widening goes one way: an integer reads as a real, but a real is not cut down to an
    // integer.
    EXPECT_FALSE(list.GetValue("d", i));
    EXPECT_EQ(i, -1);
    EXPECT_FALSE(list.GetValue("i", b));
    EXPECT_FALSE(list.GetValue("b", s));

    list.SetValue("i", u"now text"); // replaces with another kind
    EXPECT_FALSE(list.GetValue("i", i));
    EXPECT_EQ(list.Find("i")->GetKind(), Value::Kind::String);
    list.Remove("i");
    EXPECT_FALSE(list.HasKey("i"));
}

TEST(PropList, TextRoundTripKeepsEveryKind)
{
    const PropList original = Sample();
    const std::string xml = WritePropList(original);
    PropList read;
    // The list is compared as a whole first. The kind checks that follow catch a change of kind by
    // name, for example an integer that came back as a real.
    ReadPropList(xml, read);
    EXPECT_EQ(read, original);
    // Kinds are kept exactly: an integer stays an integer, a float its value.
    EXPECT_EQ(read.Find("integer")->GetKind(), Value::Kind::Integer);
    EXPECT_EQ(read.Find("real")->GetKind(), Value::Kind::Real);
    EXPECT_EQ(read.Find("date")->GetKind(), Value::Kind::Date);
    EXPECT_EQ(read.Find("data")->GetKind(), Value::Kind::Data);
    float f = 0;
    EXPECT_TRUE(read.GetValue("float", f));
    // As a double, 0.1f is not the same number as 0.1. It comes back equal only if enough digits
    // were written to restore the float.
    EXPECT_EQ(f, 0.1f);
    // The written text is stable.
    EXPECT_EQ(WritePropList(read), xml);
}

TEST(PropList, WrittenFormIsReadable)
{
    // Keys are set in one order and expected in another: Count is set first, yet Bytes is written
    // first, because the output is sorted by key. The data line is base64: the bytes 0, 1, 2 split
    // into the six-bit groups 0, 0, 4, 2, which are the letters AAEC.
    PropList list;
    list.SetValue("Count", 3);
    list.SetValue("On", true);
    list.SetValue("When", Date{1714564800});
    list.SetValue("Bytes", Data{0, 1, 2});
    list.SetValue("Name", "a<b");
    EXPECT_EQ(WritePropList(list),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>Bytes</key>\n\t<data>AAEC</data>\n"
              "\t<key>Count</key>\n\t<integer>3</integer>\n"
              "\t<key>Name</key>\n\t<string>a&lt;b</string>\n"
              "\t<key>On</key>\n\t<true/>\n"
              "\t<key>When</key>\n\t<date>2024-05-01T12:00:00Z</date>\n"
              "</dict>\n"
              "</plist>\n");
}

TEST(PropList, NotANumberRoundTrips)
{
    PropList list;
    list.SetValue("nan", std::numeric_limits<double>::quiet_NaN());
    PropList read;
    ReadPropList(WritePropList(list), read);
    double d = 0;
    ASSERT_TRUE(read.GetValue("nan", d));
    // NaN is not equal to itself, so comparing the value or the lists with EXPECT_EQ would not do
    // here.
    EXPECT_TRUE(std::isnan(d));
}

TEST(PropList, ReadsForeignButValidForms)
{
    // Covers forms the writer does not produce in the expected text above but other programs may:
    // a document type line, a comment, CDATA, character references, a plus sign with blanks round
    // the number, and base64 broken over lines. The two data lines join to AAECAwQ=, which is the
    // bytes 0 to 4.
    const char* xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" \"http://example.invalid/plist.dtd\">\n"
        "<!-- a comment -->\n"
        "<plist version=\"1.0\"><dict>"
        "<key>cdata</key><string><![CDATA[<raw & text>]]></string>"
        "<key>entities</key><string>&lt;&amp;&gt;&#x1F600;&#233;</string>"
        "<key>plus</key><integer> +5 </integer>"
        "<key>exp</key><real>1E3</real>"
        "<key>wrapped</key><data>\n  AAEC\n  AwQ=\n</data>"
        "<key>empty</key><string/>"
        "</dict></plist>";
    PropList read;
    ReadPropList(xml, read);
    UTF16String s;
    EXPECT_TRUE(read.GetValue("cdata", s));
    EXPECT_EQ(s, u"<raw & text>");
    EXPECT_TRUE(read.GetValue("entities", s));
    EXPECT_EQ(s, u"<&>\U0001F600\u00E9");
    int i = 0;
    EXPECT_TRUE(read.GetValue("plus", i));
    EXPECT_EQ(i, 5);
    double d = 0;
    EXPECT_TRUE(read.GetValue("exp", d));
    EXPECT_EQ(d, 1000.0);
    Data data;
    EXPECT_TRUE(read.GetValue("wrapped", data));
    EXPECT_EQ(data, (Data{0, 1, 2, 3, 4}));
    EXPECT_TRUE(read.GetValue("empty", s));
    EXPECT_TRUE(s.empty());

    // A bare dictionary element, as embedded in other documents.
    PropList bare;
    ReadPropList("<dict><key>a</key><integer>1</integer></dict>", bare);
    EXPECT_TRUE(bare.GetValue("a", i));
}

// Builds a document with the given number of arrays, one inside the other, under the key k. The
// dictionary round them adds one more container, so Nested(2) nests three deep.
std::string Nested(int levels)
{
    std::string xml = "<plist><dict><key>k</key>";
    for (int i = 0; i < levels; ++i)
        xml += "<array>";
    for (int i = 0; i < levels; ++i)
        xml += "</array>";
    return xml + "</dict></plist>";
}

// One document that must be refused. The text is a std::string because Nested builds some of the
// documents at run time.
struct HostileCase {
    const char* name;
    std::string xml;
    const char* messagePart; // expected inside the error text
};

TEST(PropList, HostileInputIsRefusedAndTheListKept)
{
    // Several inputs sit just past a boundary. 9223372036854775808 is one more than the largest
    // 64-bit integer, 30 February has the right shape but is no real day, and the byte C3
    // announces a second byte that 28 cannot be. The entity cases are refused for declaring an
    // entity at all: c would grow to ten times ten times ten, or 1000, characters. A document type
    // line without such declarations is read, as the test of foreign forms shows.
    const std::vector<HostileCase> cases = {
        {"not XML", "this is not xml", "malformed XML"},
        {"empty", "", "malformed XML"},
        {"truncated", "<plist><dict><key>a</key><integer>1</int", "malformed XML"},
        {"ill-formed UTF-8", "<plist><dict><key>a</key><string>\xC3\x28</string></dict></plist>", "malformed XML"},
        {"lone continuation byte", "<plist><dict><key>a\x85</key><true/></dict></plist>", "malformed XML"},
        {"nesting too deep", Nested(200), "nesting deeper"},
        {"nesting far too deep for the XML parser", Nested(100000), ""},
        {"integer beyond 64 bits", "<plist><dict><key>a</key><integer>9223372036854775808</integer></dict></plist>", "outside 64 bits"},
        {"integer far beyond", "<plist><dict><key>a</key><integer>-99999999999999999999999999</integer></dict></plist>", "outside 64 bits"},
        {"integer with junk", "<plist><dict><key>a</key><integer>12abc</integer></dict></plist>", "malformed integer"},
        {"empty integer", "<plist><dict><key>a</key><integer/></dict></plist>", "malformed integer"},
        {"hex integer", "<plist><dict><key>a</key><integer>0x10</integer></dict></plist>", "malformed integer"},
        {"real beyond double", "<plist><dict><key>a</key><real>1e999</real></dict></plist>", "out of range"},
        {"real with junk", "<plist><dict><key>a</key><real>1.5.5</real></dict></plist>", "malformed real"},
        {"bad date", "<plist><dict><key>a</key><date>2024-02-30T00:00:00Z</date></dict></plist>", "malformed date"},
        {"date without zone", "<plist><dict><key>a</key><date>2024-02-01T00:00:00</date></dict></plist>", "malformed date"},
        {"bad base64", "<plist><dict><key>a</key><data>AA$C</data></dict></plist>", "base64"},
        {"base64 bad padding", "<plist><dict><key>a</key><data>A===</data></dict></plist>", "base64"},
        {"unknown element", "<plist><dict><key>a</key><widget/></dict></plist>", "unknown element"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>", "without its value"},
        {"value without key", "<plist><dict><true/></dict></plist>", "without its key"},
        {"text in dict", "<plist><dict>loose<key>a</key><true/></dict></plist>", "text between"},
        {"element inside string", "<plist><dict><key>a</key><string>x<b/>y</string></dict></plist>", "inside a text value"},
        {"root is an array", "<plist><array/></plist>", "not one dictionary"},
        {"two roots in plist", "<plist><dict/><dict/></plist>", "not one dictionary"},
        {"unknown root", "<html/>", "unknown root"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<plist><dict><key>a</key><string>&x;</string></dict></plist>",
         "entity declarations"},
        {"external parameter entity",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY % p SYSTEM \"http://example.invalid/x.dtd\"> %p;]>"
         "<plist><dict/></plist>",
         "entity declarations"},
        {"entity expansion bomb",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><plist><dict><key>a</key><string>&c;</string></dict></plist>",
         "entity declarations"},
        {"undeclared entity", "<plist><dict><key>a</key><string>&nope;</string></dict></plist>", "malformed XML"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        PropList list;
        list.SetValue("kept", 1);
        try {
            ReadPropList(c.xml, list);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const PropListError& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
        }
        int kept = 0;
        EXPECT_TRUE(list.GetValue("kept", kept));
        // Several documents hold a valid start, such as the key a. A size of one shows that no
        // part of them was added before the error was found.
        EXPECT_EQ(list.Size(), 1u);
    }
}

TEST(PropList, NestingAtTheLimitIsRead)
{
    PropList list;
    // With the dictionary round them, kMaxNestingDepth - 1 arrays make exactly kMaxNestingDepth
    // containers. Together with the refused deeper documents this fixes the limit from both sides.
    ReadPropList(Nested(kMaxNestingDepth - 1), list);
    EXPECT_TRUE(list.HasKey("k"));
}

TEST(PropList, UnwritableValuesAreRefusedBeforeTheDisk)
{
    struct Case {
        const char* name;
        PropList list;
    };
    // The cases are filled in by index, so adding one means raising this number too.
    std::vector<Case> cases(5);
    cases[0].name = "ill-formed UTF-8 text";
    cases[0].list.SetValue("a", std::string("\xC3\x28"));
    cases[1].name = "control character";
    // XML 1.0 has no way to hold this character, not even as a character reference, so escaping
    // cannot help and the writer has to refuse it.
    cases[1].list.SetValue("a", std::string("bell\x07"));
    cases[2].name = "control character in a key";
    cases[2].list.SetValue(std::string("k\x01"), 1);
    cases[3].name = "date beyond year 9999";
    // The written date has a four-digit year, which a second count this large is far beyond.
    cases[3].list.SetValue("a", Date{std::numeric_limits<std::int64_t>::max()});
    cases[4].name = "nesting too deep";
    {
        // Starts with one empty array and wraps it kMaxNestingDepth + 2 times, which gives
        // kMaxNestingDepth + 3 arrays. The nesting is built as values, so this tests the limit in
        // the writer, not the one in the reader.
        Value v{Array{}};
        for (int i = 0; i < kMaxNestingDepth + 2; ++i)
            v = Value(Array{v});
        cases[4].list.SetValue("deep", v);
    }
    const auto folder = ScratchFolder();
    const auto path = folder / "prefs.xml";
    PropList good;
    good.SetValue("good", true);
    // A good file has to exist first, since the point is that a failed save does not damage what
    // is already there.
    SavePropList(U(path), good);
    const std::string before = ReadText(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(WritePropList(c.list), PropListError);
        EXPECT_THROW(SavePropList(U(path), c.list), PropListError);
        EXPECT_EQ(ReadText(path), before); // the good file is still there
    }
}

TEST(PropList, FileRoundTripAndAtomicReplace)
{
    const auto folder = ScratchFolder();
    const auto path = folder / "Settings.xml";
    const PropList original = Sample();
    SavePropList(U(path), original);
    PropList read;
    EXPECT_TRUE(LoadPropList(U(path), read));
    EXPECT_EQ(read, original);

    // Replacing keeps the permissions and leaves no temporary file beside it.
    ::chmod(path.c_str(), 0640);
    PropList small;
    small.SetValue("only", 1);
    SavePropList(U(path), small);
    EXPECT_TRUE(LoadPropList(U(path), read, false));
    // The list still held the whole sample before this load. Equality with the small list shows
    // that loading replaces the contents and does not merge into them.
    EXPECT_EQ(read, small);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. A file renamed over another brings its own mode with it,
    // so 0640 stays only if the save carries it over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(PropList, LoadFailuresRaiseOrReportQuietly)
{
    const auto folder = ScratchFolder();
    const auto missing = folder / "missing.xml";
    const auto broken = folder / "broken.xml";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the first load.
    std::ofstream(broken) << "<plist><dict><key>a</key>";

    for (const auto& path : {missing, broken}) {
        SCOPED_TRACE(path.string());
        PropList list;
        list.SetValue("kept", true);
        // With true as the last argument a failure is only returned as false; with false, below,
        // the same failure is thrown. The list must be untouched after both.
        EXPECT_FALSE(LoadPropList(U(path), list, true));
        try {
            LoadPropList(U(path), list, false);
            ADD_FAILURE() << "no error";
        } catch (const PropListError& e) {
            // The path belongs in the message because a missing file and a malformed one would
            // otherwise be hard to trace to their place.
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(list.Size(), 1u);
    }
}

TEST(PropList, SaveFailureIsReported)
{
    const auto folder = ScratchFolder();
    PropList list;
    list.SetValue("a", 1);
    // Saving does not create missing parent folders. A caller has to make them first.
    EXPECT_THROW(SavePropList(U(folder / "no such folder" / "x.xml"), list), PropListError);
    // A folder in the way of the target: the rename fails, nothing is left behind.
    std::filesystem::create_directories(folder / "taken.xml" / "inside");
    EXPECT_THROW(SavePropList(U(folder / "taken.xml"), list), PropListError);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++entries;
    // The one entry is the folder taken.xml itself. The iterator does not descend, so the folder
    // inside it is not counted, and a leftover temporary file would make two.
    EXPECT_EQ(entries, 1);
}

TEST(PropList, PreferenceSectionLandsUnderTheMovedHomeRoot)
{
    const auto root = ScratchFolder();
    // Has to be set before PrefDir is called below, or the section would be looked up under the
    // real home. Passing text from a temporary is fine, since setenv copies it.
    revozodod::testing::ScopedEnv home("KESTO_HOME_ROOT", root.string().c_str());
    using revozodod::filesupport::Dir;
    using revozodod::filesupport::File;
    const File section(Dir::PrefDir(), u"Settings.xml");
    // The scratch root starts empty and SavePropList throws when the folder is missing, so this
    // must come before the save.
    section.Create(false);
    PropList list;
    list.SetValue("Shortcuts", true);
    SavePropList(section.FullPath(), list);
    const auto expected = root / ".config/KestoPro/Preferences/Settings.xml";
    EXPECT_EQ(section.FullPath(), U(expected));
    PropList read;
    EXPECT_TRUE(LoadPropList(U(expected), read));
    EXPECT_EQ(read, list);
}

TEST(PropList, CopiesAreIndependent)
{
    PropList a = Sample();
    PropList b = a;
    b.SetValue("integer", 1);
    // Find gives access to the stored value itself, so this edits the nested dictionary inside b
    // in place. If the copy shared nested values, the depth read from a below would be 99 and not
    // 2.
    b.Find("nested")->AsDict().SetValue("depth", 99);
    int n = 0;
    EXPECT_TRUE(a.GetValue("integer", n));
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(a.Find("nested")->AsDict().GetValue("depth", n));
    EXPECT_EQ(n, 2);
    // Unlike GetValue, which returns false for the wrong kind, the As accessors throw.
    EXPECT_THROW(a.Find("integer")->AsString(), PropListError);
}

} // namespace
