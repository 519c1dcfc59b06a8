// Packaging utilities: folders into packages and back, packages made by the
// system's zip tools, hostile entry names, lying sizes and the path helpers.
#include "XmlCodeView/UCFKestoClient.h"
#include "XmlCodeView/UCFPackagingLocalFileSys.h"
#include "XmlCodeView/UCFPackagingUtils.h"
#include "XmlCodeView/UCFZipPackage.h"
#include "UCFTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <random>

using namespace ucftest;
namespace fs = std::filesystem;

namespace {

// Paths and contents here are UTF-8 in std::string, while the packaging calls take CString, so
// arguments are converted at the call.
CString U(const std::string& utf8)
{
    return CString::FromUtf8(utf8);
}

// Relative path to content of every regular file below a folder.
std::map<std::string, std::string> TreeOf(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    // Folders get no key of their own, so an empty folder is invisible in a comparison. The sorted
    // map makes two trees compare equal whatever order the file system lists them in.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), folder).string()] = ReadFileBytes(entry.path().string());
    }
    return tree;
}

// Writes five files, one of them empty and one with a non-ASCII name; tests that count entries
// depend on that number. WriteFileBytes is relied on to create the parent folders, since nothing
// here does.
void MakeSampleTree(const std::string& folder)
{
    // The fixed seed gives the same bytes on every run. Random data hardly shrinks under deflate,
    // in contrast to the run of 5000 equal letters below.
    std::mt19937 random(7);
    std::string binary(200000, '\0');
    for (char& c : binary)
        c = static_cast<char>(random());
    WriteFileBytes(folder + "/DOMDocument.xml", "<DOMDocument>\n</DOMDocument>\n");
    WriteFileBytes(folder + "/LIBRARY/Symbol 1.xml", std::string(5000, 'x'));
    WriteFileBytes(folder + "/LIBRARY/deeper/r\xC3\xA9sum\xC3\xA9.txt", "accents");
    WriteFileBytes(folder + "/bin/blob.dat", binary);
    WriteFileBytes(folder + "/META-INF/empty", "");
}

// Zip header fields are little-endian: bytes 34 12 (hex) give 0x1234. The casts to uint8_t stop a
// byte such as 0xFF from being sign-extended and spoiling the other half. The caller must make
// sure that at + 1 is inside the string.
uint16_t LE16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

}  // namespace

TEST(UCFPackagingUtils, FolderPacksAndUnpacksToTheSameTree)
{
    std::string scratch = ScratchFolder();
    MakeSampleTree(scratch + "/in");
    std::string package = scratch + "/doc.ksa";
    ASSERT_TRUE(UCFPackagingUtils::CreatePackageFile(U(package), U(scratch + "/in")));

    // "mimetype" leads the file: stored, at offset 0, its text and nothing more.
    std::string bytes = ReadFileBytes(package);
    const std::string mime = "application/vnd.corvane.xks";
    // The fixed part of a local file header is 30 bytes. This check keeps the field reads below in
    // range, and substr(30, 8) from throwing.
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    // Offsets in the local header: 8 holds the compression method, 26 the name length and 28 the
    // length of the extra field.
    EXPECT_EQ(LE16(bytes, 8), 0) << "stored";
    EXPECT_EQ(LE16(bytes, 26), 8);
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    // The data follows the fixed header, the name and the extra field. With no extra field that is
    // 30 + 8 + 0 = 38, and the 27 bytes of the type end at 65, where the next local header must
    // begin.
    size_t data = 30 + 8 + LE16(bytes, 28);
    EXPECT_EQ(bytes.substr(data, mime.size()), mime);
    EXPECT_EQ(bytes.substr(data + mime.size(), 4), std::string("PK\x03\x04", 4)) << "no line end after the type";

    // Extracting into a folder named without a trailing separator.
    ASSERT_TRUE(UCFPackagingUtils::ExtractPackageFile(U(package), U(scratch + "/out")));
    std::map<std::string, std::string> out = TreeOf(scratch + "/out");
    // Must come before out["mimetype"], because operator[] would quietly insert an empty entry if
    // the file were missing.
    ASSERT_EQ(out.count("mimetype"), 1u);
    EXPECT_EQ(out["mimetype"], mime);
    // The source folder has no "mimetype"; packing added it. It is taken out so that the rest can
    // be compared with the source tree as a whole.
    out.erase("mimetype");
    EXPECT_EQ(out, TreeOf(scratch + "/in"));

    std::vector<CString> names;
    ASSERT_TRUE(UCFPackagingUtils::GetPackageListing(U(package), names));
    // The five sample files plus "mimetype"; folders do not show up in the listing.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0].ToUtf8(), "mimetype");

    CString text;
    ASSERT_TRUE(UCFPackagingUtils::ExtractFileFromPackageToString(U(package), U("DOMDocument.xml"), text));
    // Finding the closing tag shows that the text was read through to its end.
    EXPECT_NE(text.Find(u"</DOMDocument>"), -1);
}

TEST(UCFPackagingUtils, RepackingAnUnpackedFolderKeepsThePackageConforming)
{
    std::string scratch = ScratchFolder();
    MakeSampleTree(scratch + "/in");
    ASSERT_TRUE(UCFPackagingUtils::CreatePackageFile(U(scratch + "/one.ksa"), U(scratch + "/in")));
    ASSERT_TRUE(UCFPackagingUtils::ExtractPackageFile(U(scratch + "/one.ksa"), U(scratch + "/unpacked")));
    // This time the source folder already holds a "mimetype" file, left by the extraction. It must
    // become the leading entry once more, not a second one beside the generated entry.
    ASSERT_TRUE(UCFPackagingUtils::CreatePackageFile(U(scratch + "/two.ksa"), U(scratch + "/unpacked")));
    auto package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(scratch + "/two.ksa", std::ios_base::in);
    EXPECT_EQ(package->checkConformance(), 0);
    EXPECT_EQ(package->getMIMEType(), "application/vnd.corvane.xks");
    std::vector<CString> first;
    std::vector<CString> second;
    ASSERT_TRUE(UCFPackagingUtils::GetPackageListing(U(scratch + "/one.ksa"), first));
    ASSERT_TRUE(UCFPackagingUtils::GetPackageListing(U(scratch + "/two.ksa"), second));
    ASSERT_EQ(first.size(), second.size());
    // Comparing by index checks the order of the entries too, not just the set of names.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].ToUtf8(), second[i].ToUtf8());
}

TEST(UCFPackagingUtils, PackagesPassTheSystemZipTools)
{
    if (!ProgramAvailable("unzip") || !ProgramAvailable("zipinfo"))
        GTEST_SKIP() << "unzip and zipinfo are not installed";
    std::string scratch = ScratchFolder();
    MakeSampleTree(scratch + "/in");
    std::string package = scratch + "/doc.ksa";
    ASSERT_TRUE(UCFPackagingUtils::CreatePackageFile(U(package), U(scratch + "/in")));
    std::string output;
    EXPECT_EQ(RunCommand("unzip -t " + ShellQuote(package), &output), 0) << output;
    EXPECT_EQ(output.find("warning"), std::string::npos) << output;
    EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
    EXPECT_EQ(RunCommand("zipinfo -v " + ShellQuote(package), &output), 0) << output;
    EXPECT_EQ(output.find("warning"), std::string::npos) << output;
    EXPECT_EQ(RunCommand("zipinfo -1 " + ShellQuote(package), &output), 0);
    // Eight letters and the line end make 9 characters. The test relies on RunCommand replacing
    // the text of the earlier commands in output, not appending to it.
    EXPECT_EQ(output.substr(0, 9), "mimetype\n");
    // The exit status of a pipeline is that of its last command, so 0 comes from cmp and means
    // that the extracted bytes equal the source file.
    EXPECT_EQ(RunCommand("unzip -p " + ShellQuote(package) + " bin/blob.dat | cmp - " +
                         ShellQuote(scratch + "/in/bin/blob.dat"), &output), 0) << output;
}

// Gives the reference bytes for one entry, from a compressor that has seen no other data. Level,
// window size, memory level and strategy all shape deflate output, so these settings must stay
// equal to the packager's or the comparison fails for valid packages.
std::string FreshRawDeflate(const std::string& in)
{
    z_stream z{};
    // Negative window bits select raw deflate, without the zlib header and checksum, which is the
    // form zip entries hold. 15 means a 32 KB window.
    EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case size for this stream, so a single Z_FINISH call can
    // complete and return Z_STREAM_END. The unused tail is cut off afterwards by total_out.
    std::string out(deflateBound(&z, in.size()), '\0');
    // zlib declares next_in without const by default, but it does not write to the input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The package's entries share one compressor; each entry's stored bytes must
// still be what a compressor made for that entry alone gives, whatever the
// entries before it held.
TEST(UCFPackagingUtils, EveryEntryIsDeflatedAsByAFreshCompressor)
{
    std::string scratch = ScratchFolder();
    MakeSampleTree(scratch + "/in");
    std::mt19937 random(11);
    std::string noise(70000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // Mixes noise of random length, runs of a single letter, and slices of the same noise. The
    // slices start below offset 1000 and so overlap heavily: history left over from an earlier
    // entry would give matches that a fresh compressor cannot find, and the bytes would differ.
    for (int i = 0; i < 40; ++i) {
        std::string content;
        if (i % 4 == 0)
            content = noise.substr(0, 1 + random() % noise.size());
        else if (i % 4 == 1)
            content = std::string(1 + random() % 9000, static_cast<char>('a' + i % 26));
        else
            content = noise.substr(random() % 1000, 100 + random() % 20000) + std::to_string(i);
        WriteFileBytes(scratch + "/in/many/f" + std::to_string(i) + ".xml", content);
    }
    std::string path = scratch + "/many.ksa";
    ASSERT_TRUE(UCFPackagingUtils::CreatePackageFile(U(path), U(scratch + "/in")));
    const std::string bytes = ReadFileBytes(path);
    const std::map<std::string, std::string> tree = TreeOf(scratch + "/in");
    auto package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(path, std::ios_base::in);
    int compared = 0;
    for (const auto& header : static_cast<pkg::zip::ZipPackage*>(package.get())->getCentralDir()->entries()) {
        SCOPED_TRACE(header->getName());
        auto found = tree.find(header->getName());
        // Leaves out "mimetype", which is not in the source tree, as well as entries that are not
        // deflated (method 8) and empty files.
        if (found == tree.end() || header->method() != 8 || found->second.empty())
            continue;
        size_t at = static_cast<size_t>(header->fLocalHeaderOffset);
        ASSERT_LT(at + 30, bytes.size());
        // The name and extra lengths come from the local header, because the extra field there may
        // differ in length from the one in the central directory.
        size_t data = at + 30 + LE16(bytes, at + 26) + LE16(bytes, at + 28);
        ASSERT_LE(data + static_cast<size_t>(header->fCompressedSize), bytes.size());
        // compare() gives 0 only if the lengths match as well. EXPECT_TRUE keeps a failure from
        // printing the binary data.
        EXPECT_TRUE(bytes.compare(data, static_cast<size_t>(header->fCompressedSize), FreshRawDeflate(found->second)) == 0);
        ++compared;
    }
    package->close();
    // Guards against a loop that skips everything and still passes. At most 44 entries qualify:
    // the 40 generated files and the four sample files that are not empty.
    EXPECT_GE(compared, 40);
    if (ProgramAvailable("unzip")) {
        std::string output;
        EXPECT_EQ(RunCommand("unzip -t " + ShellQuote(path), &output), 0) << output;
    }
}

// One way of calling the zip tool. The name becomes part of the test's name, where googletest
// allows only letters, digits and underscores.
struct ZipToolCase {
    const char* name;
    const char* options;
};

class UCFZipToolPackages : public ::testing::TestWithParam<ZipToolCase> {};

TEST_P(UCFZipToolPackages, ReadEntryForEntry)
{
    if (!ProgramAvailable("zip"))
        GTEST_SKIP() << "zip is not installed";
    std::string scratch = ScratchFolder();
    MakeSampleTree(scratch + "/in");
    std::string package = scratch + "/made.zip";
    std::string output;
    // The cd makes the entry names relative to the sample folder. It also changes what a relative
    // path means, so the package path has to be absolute.
    ASSERT_EQ(RunCommand("cd " + ShellQuote(scratch + "/in") + " && zip -q -X " + GetParam().options + " " +
                             ShellQuote(package) + " -r .", &output), 0) << output;

    std::vector<CString> names;
    ASSERT_TRUE(UCFPackagingUtils::GetPackageListing(U(package), names));
    std::string listed;
    // zipinfo shows directory records with a trailing slash. They are filtered out because
    // GetPackageListing returns files only; the order of the remaining names must match.
    ASSERT_EQ(RunCommand("zipinfo -1 " + ShellQuote(package) + " | grep -v '/$'", &listed), 0);
    std::string ours;
    for (const CString& n : names)
        ours += n.ToUtf8() + "\n";
    EXPECT_EQ(ours, listed);

    std::map<std::string, std::string> in = TreeOf(scratch + "/in");
    for (const auto& [path, content] : in) {
        SCOPED_TRACE(path);
        CString text;
        std::string target = scratch + "/single.bin";
        // The same target is written on each pass, so extraction must replace the old content
        // completely: the 5000 bytes of "Symbol 1.xml" are followed by the 7 bytes of "accents",
        // and later by an empty file.
        ASSERT_TRUE(UCFPackagingUtils::ExtractSingleFileFromPackage(U(package), U(path), U(target)));
        EXPECT_EQ(ReadFileBytes(target), content);
    }
    ASSERT_TRUE(UCFPackagingUtils::ExtractPackageFile(U(package), U(scratch + "/out/")));
    EXPECT_EQ(TreeOf(scratch + "/out"), in);
}

// The options make zip store without compression, omit directory records, force Zip64 fields, or
// force data descriptors, which place CRC and sizes after the data. Each variant must read back to
// the same tree.
INSTANTIATE_TEST_SUITE_P(Kinds, UCFZipToolPackages,
                         ::testing::Values(ZipToolCase{"Deflated", ""}, ZipToolCase{"Stored", "-0"},
                                           ZipToolCase{"NoDirectoryRecords", "-D"},
                                           ZipToolCase{"Zip64", "-fz"}, ZipToolCase{"Streamed", "-fd"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UCFPackagingUtils, HostileNamesAreRefusedAndNothingLeavesTheTarget)
{
    std::string scratch = ScratchFolder();
    std::string target = scratch + "/deep/target";
    // The target lies two levels below the scratch folder, so that "../x" and "a/../../x" would
    // both land at deep/x, where the checks below can see them.
    fs::create_directories(target);
    fs::create_directories(scratch + "/outside");
    // Only the last entry may be written. The two before it have harmless names but meet symbolic
    // links that already exist in the target, so checking the name alone is not enough to refuse
    // them.
    std::vector<ZipEntrySpec> entries = {
        {"../x", "escape"},       {"/abs", "absolute"},       {"a/../../x", "escape2"},
        {"a\\..\\x", "escape3"},  {"C:/x", "drive"},          {"link/evil.txt", "through a link"},
        {"sym", "over a link"},   {"ok/fine.txt", "fine"},
    };
    std::string package = scratch + "/hostile.zip";
    WriteFileBytes(package, BuildZip(entries));
    fs::create_directory_symlink(scratch + "/outside", target + "/link");
    WriteFileBytes(scratch + "/outside/victim", "untouched");
    fs::create_symlink(scratch + "/outside/victim", target + "/sym");

    // Refused entries make the result false, yet they do not stop the extraction: "ok/fine.txt"
    // comes after all of them and must still be there.
    EXPECT_FALSE(UCFPackagingUtils::ExtractPackageFile(U(package), U(target)));
    EXPECT_EQ(ReadFileBytes(target + "/ok/fine.txt"), "fine");
    EXPECT_EQ(ReadFileBytes(scratch + "/outside/victim"), "untouched");
    EXPECT_FALSE(fs::exists(scratch + "/outside/evil.txt"));
    EXPECT_FALSE(fs::exists(scratch + "/deep/x"));
    EXPECT_FALSE(fs::exists(scratch + "/x"));
    // Catches a name such as "a\..\x" being tidied up to "x" and then written, instead of refused.
    EXPECT_FALSE(fs::exists(target + "/x"));
    // Below the scratch folder, only the target holds new files.
    for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
        std::string path = entry.path().string();
        // rfind(target, 0) == 0 is a prefix test. The iterator does not follow directory links by
        // default, so the outside folder is visited under its own path and not through
        // target/link.
        bool expected = path.rfind(target, 0) == 0 || path == package || path == scratch + "/deep" ||
                        path.rfind(scratch + "/outside", 0) == 0;
        EXPECT_TRUE(expected) << path;
    }
    // Any ".." component is refused, even in "a/..", which would not leave the target. In the
    // second list the dots are part of longer names ("..a", "a../b", "...") or stand for the
    // current folder, and these pass.
    for (const char* name : {"../x", "/abs", "a/../../x", "a\\..\\x", "C:/x", "", "a/..", ".."})
        EXPECT_FALSE(UCFPackagingUtils::IsSafeEntryName(name)) << name;
    for (const char* name : {"a", "a/b", "..a", "a../b", "./a", "a/.../b"})
        EXPECT_TRUE(UCFPackagingUtils::IsSafeEntryName(name)) << name;
}

TEST(UCFPackagingUtils, LyingSizesAndBombsFailCleanly)
{
    std::string scratch = ScratchFolder();
    std::string zeros(20u << 20, '\0');
    std::string packedZeros = RawDeflate(zeros);
    std::string text = "<DOMDocument></DOMDocument>";
    std::string packedText = RawDeflate(text);

    struct Case {
        const char* what;
        ZipEntrySpec entry;
    };
    // The fields are name, data, method (8 deflated, 0 stored), CRC and declared size. Each case
    // falsifies one thing: the text is 27 bytes long but is declared as 5 or 2000000000, and the
    // 20 MB of zeros are declared as 100 bytes. Flipping one bit of the CRC leaves everything else
    // right.
    std::vector<Case> cases = {
        {"bomb declared small", {"e.xml", packedZeros, 8, Crc32(zeros), 100}},
        {"size larger than the data can give", {"e.xml", packedText, 8, Crc32(text), int64_t(2000000000)}},
        {"size smaller than the data", {"e.xml", packedText, 8, Crc32(text), 5}},
        {"wrong CRC", {"e.xml", packedText, 8, Crc32(text) ^ 1, static_cast<int64_t>(text.size())}},
        {"deflate data cut short", {"e.xml", packedText.substr(0, packedText.size() / 2), 8, Crc32(text),
                                    static_cast<int64_t>(text.size())}},
        {"stored size beyond its data", {"e.xml", text, 0, Crc32(text), int64_t(1) << 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string package = scratch + "/lying.zip";
        WriteFileBytes(package, BuildZip({{"mimetype", "x/y"}, c.entry}));
        CString out;
        try {
            // The same broken entry is reported in two ways: reading into a string throws with
            // code 31, while extracting to a folder returns false.
            UCFPackagingUtils::ExtractFileFromPackageToString(U(package), U("e.xml"), out);
            ADD_FAILURE() << "reading into a string must fail";
        } catch (const pkg::PackageException& e) {
            EXPECT_EQ(e.getErrorCode(), 31);
        }
        EXPECT_EQ(out.GetLength(), 0);
        // Each case starts without an output folder, so the check for e.xml cannot be affected by
        // an earlier pass.
        fs::remove_all(scratch + "/out");
        EXPECT_FALSE(UCFPackagingUtils::ExtractPackageFile(U(package), U(scratch + "/out")));
        EXPECT_FALSE(fs::exists(scratch + "/out/e.xml")) << "a failed entry leaves no file behind";
    }
    // A stored entry whose data would run past the end of the file.
    std::string package = scratch + "/short.zip";
    std::string zip = BuildZip({{"mimetype", "x/y"}, {"e.xml", text}});
    size_t central = zip.find(std::string("PK\x01\x02", 4));
    // The first signature belongs to the "mimetype" record in the central directory. Searching
    // from 4 bytes further on finds the record of e.xml.
    size_t second = zip.find(std::string("PK\x01\x02", 4), central + 4);
    // The compressed size is a 4-byte little-endian field at offset 20 of a central record.
    // Overwriting its two low bytes turns 27 into 65535, far more than this small file holds.
    zip[second + 20] = static_cast<char>(0xFF);  // compressed size
    zip[second + 21] = static_cast<char>(0xFF);
    WriteFileBytes(package, zip);
    EXPECT_FALSE(UCFPackagingUtils::ExtractSingleFileFromPackage(U(package), U("e.xml"), U(scratch + "/one")));
}

TEST(UCFPackagingUtils, StringExtractionEdges)
{
    std::string scratch = ScratchFolder();
    std::string package = scratch + "/p.zip";
    std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC";
    WriteFileBytes(package, BuildZip({{"mimetype", "x/y"}, {"t.xml", utf8}}));
    CString text = u"stale";
    // An empty package path gives false without an exception, whereas an entry missing from a
    // valid package throws, as checked below. In both cases the old text must be cleared.
    EXPECT_FALSE(UCFPackagingUtils::ExtractFileFromPackageToString(CString(), U("t.xml"), text));
    EXPECT_EQ(text.GetLength(), 0);
    ASSERT_TRUE(UCFPackagingUtils::ExtractFileFromPackageToString(U(package), U("t.xml"), text));
    // The 9 UTF-8 bytes become 6 characters: the accented letter took two bytes and the euro sign
    // three.
    EXPECT_EQ(text, CString(u"caf\u00e9 \u20ac"));
    text = u"stale";
    EXPECT_THROW(UCFPackagingUtils::ExtractFileFromPackageToString(U(package), U("missing.xml"), text),
                 pkg::PackageException);
    EXPECT_EQ(text.GetLength(), 0);
    // For a missing entry this call returns false where the string variant throws, and it must not
    // leave an empty target file behind.
    EXPECT_FALSE(UCFPackagingUtils::ExtractSingleFileFromPackage(U(package), U("missing.xml"), U(scratch + "/m")));
    EXPECT_FALSE(fs::exists(scratch + "/m"));
}

TEST(UCFPackagingUtils, ReadXMLFileSkipsByteOrderMarks)
{
    std::string scratch = ScratchFolder();
    struct Case {
        std::string bytes;
        CString text;
    };
    // In the second case just the two mark bytes are dropped; what follows is still read as one
    // byte per character here, not as UTF-16. An empty file counts as a success with empty text,
    // unlike the missing file tested after the loop.
    const Case cases[] = {
        {"\xEF\xBB\xBF<a/>", u"<a/>"},
        {"\xFF\xFE<b/>", u"<b/>"},
        {"<c>\xC3\xA9</c>", u"<c>\u00e9</c>"},
        {"", u""},
    };
    for (const Case& c : cases) {
        WriteFileBytes(scratch + "/f.xml", c.bytes);
        CString text = u"stale";
        EXPECT_TRUE(UCFPackagingUtils::ReadXMLFile(U(scratch + "/f.xml"), text));
        EXPECT_EQ(text, c.text);
    }
    CString text = u"stale";
    EXPECT_FALSE(UCFPackagingUtils::ReadXMLFile(U(scratch + "/none.xml"), text));
    EXPECT_EQ(text.GetLength(), 0);
}

TEST(UCFPackagingUtils, NothingToPackMakesNoPackage)
{
    std::string scratch = ScratchFolder();
    // The source holds a subfolder but no file, which counts as nothing to pack.
    fs::create_directories(scratch + "/empty/sub");
    EXPECT_FALSE(UCFPackagingUtils::CreatePackageFile(U(scratch + "/p.ksa"), U(scratch + "/empty")));
    EXPECT_FALSE(UCFPackagingUtils::CreatePackageFile(U(scratch + "/p.ksa"), U(scratch + "/missing")));
    EXPECT_FALSE(fs::exists(scratch + "/p.ksa"));

    // A file that cannot be read leaves a former package in place.
    WriteFileBytes(scratch + "/p.ksa", "former");
    WriteFileBytes(scratch + "/a.txt", "a");
    // The first file is readable and the second is missing, so the call fails with part of its
    // input usable. The existing package must survive that.
    EXPECT_FALSE(UCFPackagingUtils::createUCFPackage(U(scratch + "/p.ksa"),
                                                     {U(scratch + "/a.txt"), U(scratch + "/gone.txt")},
                                                     {U("a.txt"), U("gone.txt")}));
    EXPECT_EQ(ReadFileBytes(scratch + "/p.ksa"), "former");
    // One file but no entry name: lists of different length are refused.
    EXPECT_FALSE(UCFPackagingUtils::createUCFPackage(U(scratch + "/p.ksa"), {U(scratch + "/a.txt")}, {}));
    size_t leftovers = 0;
    // Adds 1 for each name that contains '~', which this test takes as the sign of a temporary
    // file left behind by the failed calls.
    for (const auto& entry : fs::directory_iterator(scratch))
        leftovers += entry.path().filename().string().find('~') != std::string::npos;
    EXPECT_EQ(leftovers, 0u);

    // A package of directory records only unpacks nothing.
    WriteFileBytes(scratch + "/dirs.zip", BuildZip({{"d/", ""}, {"d/e/", ""}}));
    // No entry is refused here, but the result is still false because no file was extracted.
    EXPECT_FALSE(UCFPackagingUtils::ExtractPackageFile(U(scratch + "/dirs.zip"), U(scratch + "/out")));
}

TEST(UCFLocalFileSys, ParentAndBaseNames)
{
    struct Case {
        const char* path;
        const char* parent;
        const char* base;
    };
    // A bare name has the parent "./", and the root keeps its slash. One trailing slash is
    // ignored, so "dir/file/" splits like "dir/file"; with two, "a/b//" still ends in a slash
    // after that, which leaves "a/b" as parent and an empty base.
    const Case cases[] = {
        {"file", "./", "file"},           {"/file", "/", "file"},      {"dir/file", "dir", "file"},
        {"dir/file/", "dir", "file"},     {"/a/b/c", "/a/b", "c"},     {"a/b//", "a/b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string parent;
        std::string base;
        localfs::LocalFileSys::GetParentPath(c.path, parent);
        EXPECT_EQ(parent, c.parent);
        // An empty base in the table means that GetBaseName is not checked for that path.
        if (*c.base) {
            EXPECT_TRUE(localfs::LocalFileSys::GetBaseName(c.path, base));
            EXPECT_EQ(base, c.base);
        }
    }
}

TEST(UCFLocalFileSys, EnsurePathMakesEveryMissingFolder)
{
    std::string scratch = ScratchFolder();
    std::string resolved;
    ASSERT_TRUE(localfs::LocalFileSys::EnsurePath(scratch + "/a/b/c", resolved));
    EXPECT_TRUE(fs::is_directory(scratch + "/a/b/c"));
    // The returned path must have its symbolic links resolved, which matters where the scratch
    // folder is itself reached through a link.
    EXPECT_EQ(fs::path(resolved), fs::canonical(scratch + "/a/b/c"));
    EXPECT_TRUE(localfs::LocalFileSys::EnsurePath(scratch + "/a/b/c", resolved));
    // Unlike EnsurePath, which accepts a folder that is already there, CreateDirectory returns
    // false for one. The next call shows that the parent may be given with a trailing separator.
    EXPECT_FALSE(localfs::LocalFileSys::CreateDirectory(scratch + "/a", "b"));
    EXPECT_TRUE(localfs::LocalFileSys::CreateDirectory(scratch + "/a/", "d"));
}
