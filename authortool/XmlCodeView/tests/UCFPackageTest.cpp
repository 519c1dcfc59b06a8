// The package object: life cycle and conformance, look-up and iteration, the
// update cycle, properties, entry streams and the library's file system.
#include "XmlCodeView/UCFPkgFileSystem.h"
#include "XmlCodeView/UCFZipPackage.h"
#include "UCFTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

using namespace pkg;
using namespace pkg::zip;
using namespace ucftest;
namespace fs = std::filesystem;

namespace {

using std::ios_base;

// Exercises the package library on real files in a scratch folder, from opening through updating
// to reopening. MakePackage and WriteEntry produce content through the library, ReadEntry and Walk
// read it back, and CodeOf turns a package exception into its number so that refusals can be
// compared like values. Tests of damaged or unusual input build the zip bytes themselves and do
// not depend on the library's writer. Most changes follow one order: open, begin an update, write
// entries, end or cancel the update, close; a fresh open then shows what reached the file.
ZipPackageFactory& Factory()
{
    return *ZipPackageFactory::getInstance();
}

// Returns 0 when nothing is thrown, so a check against 0 means "succeeds". Exceptions of other
// types pass through and fail the test.
template <class F>
int32_t CodeOf(F&& f)
{
    try {
        f();
    } catch (const PackageException& e) {
        return e.getErrorCode();
    }
    return 0;
}

// Creates the entry or replaces its content. The method is set before the stream is opened, and
// the content counts as written once the stream is closed. It works inside an update and outside
// one, where the content waits in a temporary copy.
void WriteEntry(IPackage& package, const std::string& name, const std::string& content,
                CompressionMethod method = kMethodDeflated)
{
    SPRefType<IPkgFile> file = package.getFile(name, false);
    file->setCompressionMethod(method);
    auto out = file->open(ios_base::out | ios_base::trunc | ios_base::binary);
    out->write(content.data(), static_cast<std::streamsize>(content.size()));
    out->close();
}

// With `raw` the bytes come back as stored, still compressed. Exceptions from damaged data are
// left to the caller.
std::string ReadEntry(IPackage& package, const std::string& name, bool raw = false)
{
    auto in = package.getFile(name, true)->open(ios_base::in, raw);
    std::string content;
    char buffer[1000];
    for (;;) {
        in->read(buffer, sizeof buffer);
        // Judged by the count and not by the stream state, because a last short read sets the
        // failure bits and still delivers bytes: 2500 bytes arrive as 1000, 1000 and 500.
        if (in->gcount() <= 0)
            break;
        content.append(buffer, static_cast<size_t>(in->gcount()));
    }
    return content;
}

// Names of a flat walk, or of a directory's listing.
std::vector<std::string> Walk(IPackage& package, const SPRefType<IPkgDirectory>& directory = nullptr)
{
    std::shared_ptr<IPkgEntryIteratorImpl> it;
    package.initIterator(it, directory, std::string());
    std::vector<std::string> names;
    for (; it->isValid(); it->increment())
        names.push_back(it->dereference()->getName());
    return names;
}

// A package made by this library: "mimetype" and the given entries.
std::string MakePackage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Starts from nothing whatever lies at the path, so tests can call it again for the same file.
    auto package = Factory().openPackage(path, ios_base::out | ios_base::trunc);
    package->setMIMEType("application/x-test");
    package->beginUpdate();
    for (const auto& [name, content] : entries)
        WriteEntry(*package, name, content);
    package->endUpdate();
    package->close();
    // Read after closing, so that tests hold the finished file to compare with later.
    return ReadFileBytes(path);
}

}  // namespace

TEST(UCFPackage, ClosedPackageRefusesEverythingButConformance)
{
    std::string path = ScratchFolder() + "/p.zip";
    MakePackage(path, {{"a.txt", "a"}});
    auto package = Factory().openPackage(path, ios_base::in);
    package->close();
    // Each call has its own CodeOf, since the first exception would otherwise hide the calls after
    // it.
    EXPECT_EQ(CodeOf([&] { package->isModified(); }), 24);
    EXPECT_EQ(CodeOf([&] { package->getName(); }), 24);
    EXPECT_EQ(CodeOf([&] { package->entryExists("a.txt"); }), 24);
    EXPECT_EQ(CodeOf([&] { package->getFile("a.txt", true); }), 24);
    EXPECT_EQ(CodeOf([&] {
                  std::shared_ptr<IPkgEntryIteratorImpl> it;
                  package->initIterator(it, nullptr, "");
              }),
              24);
    // Closing a package twice is refused too, unlike closing an entry stream twice.
    EXPECT_EQ(CodeOf([&] { package->close(); }), 24);
    // The conformance status remains available after closing.
    EXPECT_EQ(package->checkConformance(), 0);
}

TEST(UCFPackage, MimetypeConformance)
{
    std::string folder = ScratchFolder();
    struct Case {
        const char* what;
        std::vector<ZipEntrySpec> entries;
        int32_t status;
        const char* mime;
    };
    // The deflated case gives its compressed bytes together with method 8, the checksum of the
    // plain text and its length, 10.
    std::string deflated = RawDeflate("text/plain");
    // Status 47 means that no file entry named "mimetype" exists, 46 that there is one but it is
    // compressed or not at the start. The type is still returned with 46. Leading white space is
    // skipped and the type ends at the next one, so "  text/plain extra\n" gives "text/plain".
    const Case cases[] = {
        {"stored first", {{"mimetype", "text/plain"}, {"a", "1"}}, 0, "text/plain"},
        {"missing", {{"a", "1"}}, 47, ""},
        {"only a directory of that name", {{"mimetype/", ""}, {"a", "1"}}, 47, ""},
        {"deflated", {{"mimetype", deflated, 8, Crc32("text/plain"), 10}}, 46, "text/plain"},
        {"not at offset 0", {{"a", "1"}, {"mimetype", "text/plain"}}, 46, "text/plain"},
        {"white space", {{"mimetype", "  text/plain extra\n"}}, 0, "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(folder + "/p.zip", BuildZip(c.entries));
        auto package = Factory().openPackage(folder + "/p.zip", ios_base::in);
        EXPECT_EQ(package->checkConformance(), c.status);
        EXPECT_EQ(package->getMIMEType(), c.mime);
        // The comparison binds before the conditional: 2 is expected just for the case with a
        // "mimetype/" record, 0 for the others.
        EXPECT_EQ(package->entryExists("mimetype/"), c.status == 47 && c.entries[0].name == "mimetype/" ? 2 : 0);
    }
}

TEST(UCFPackage, OpenModesDecideBetweenReadingAndMakingNew)
{
    std::string path = ScratchFolder() + "/p.zip";
    struct Case {
        ios_base::openmode mode;
        bool readsExisting;
    };
    // An existing package is read when `in` is given without `trunc`; `out` alone starts a new one
    // just as `trunc` does.
    const Case cases[] = {
        {ios_base::in | ios_base::out, true},
        {ios_base::in, true},
        {ios_base::out | ios_base::trunc, false},
        {ios_base::out, false},
        {ios_base::in | ios_base::out | ios_base::trunc, false},
    };
    for (const Case& c : cases) {
        // Made again for each mode, so no case depends on what an earlier one did to the file.
        MakePackage(path, {{"a.txt", "a"}});
        auto package = Factory().openPackage(path, c.mode);
        EXPECT_EQ(package->entryExists("a.txt"), c.readsExisting ? kEntryFile : kEntryNone);
    }
    EXPECT_EQ(CodeOf([&] { Factory().openPackage(path + ".missing", ios_base::in); }), 50);
}

TEST(UCFPackage, CreateConformingPackagePutsMimetypeFirst)
{
    std::string folder = ScratchFolder();
    for (bool beginNow : {true, false}) {
        SCOPED_TRACE(beginNow);
        std::string path = folder + "/c.zip";
        auto package = Factory().createConformingPackage(path, "application/x-test", beginNow);
        // With `beginNow` the update is already running, and beginning a second one would be
        // refused.
        if (!beginNow)
            package->beginUpdate();
        WriteEntry(*package, "content.xml", "<x/>");
        package->endUpdate();
        package->close();
        std::string bytes = ReadFileBytes(path);
        // A local header has 30 fixed bytes before the name, so these 8 characters are the name of
        // the first entry in the file.
        EXPECT_EQ(bytes.substr(30, 8), "mimetype");
        auto reopened = Factory().openPackage(path, ios_base::in);
        EXPECT_EQ(reopened->checkConformance(), 0);
        EXPECT_EQ(reopened->getMIMEType(), "application/x-test");
        EXPECT_EQ(ReadEntry(*reopened, "content.xml"), "<x/>");
    }
}

TEST(UCFPackage, LookUpRules)
{
    std::string path = ScratchFolder() + "/p.zip";
    // There is no record for "a/" itself; that directory exists only through the names of its
    // files.
    WriteFileBytes(path, BuildZip({{"mimetype", "x/y"}, {"a/x", "1"}, {"a/y", "2"}, {"b", "3"}}));
    auto package = Factory().openPackage(path, ios_base::in);
    // Three different refusals: the root is not a file, a file name may not end in a slash, and an
    // entry required to exist is missing.
    EXPECT_EQ(CodeOf([&] { package->getFile("/", false); }), 23);
    EXPECT_EQ(CodeOf([&] { package->getFile("a/", false); }), 22);
    EXPECT_EQ(CodeOf([&] { package->getFile("nothing", true); }), 21);
    EXPECT_EQ(CodeOf([&] { package->getDirectory("b", false); }), 0);  // a new directory "b/"
    EXPECT_EQ(package->entryExists("a/"), 0) << "only explicit records count";
    EXPECT_EQ(package->entryExists("/a/./x"), kEntryFile);
    // Both spellings lead to the very same object, not to two equal ones.
    EXPECT_EQ(package->getFile("a/../b", true).get(), package->getFile("b", true).get());
    // Names can be given relative to a directory, which is found with or without its closing
    // slash.
    EXPECT_EQ(package->entryExists("x", package->getDirectory("a", false)), kEntryFile);
    EXPECT_EQ(package->getFile("y", package->getDirectory("a/", false), true)->getName(), "a/y");

    // Listing a directory gives its direct children in the order of their first records, with "a/"
    // once for its two files. The flat walk below gives the records themselves and no implied
    // directory.
    EXPECT_EQ(Walk(*package, package->getRootDirectory()), (std::vector<std::string>{"mimetype", "a/", "b"}));
    EXPECT_EQ(Walk(*package, package->getDirectory("a", false)), (std::vector<std::string>{"a/x", "a/y"}));
    EXPECT_EQ(Walk(*package), (std::vector<std::string>{"mimetype", "a/x", "a/y", "b"}));

    std::shared_ptr<IPkgEntryIteratorImpl> it;
    // A pattern is refused with 19, but the iterator is set all the same: it is valid and starts
    // at the first entry, unfiltered.
    EXPECT_EQ(CodeOf([&] { package->initIterator(it, nullptr, "*.xml"); }), 19);
    ASSERT_TRUE(it);
    EXPECT_TRUE(it->isValid());
    EXPECT_EQ(it->dereference()->getName(), "mimetype");
}

TEST(UCFPackage, ResolvePathOfReferences)
{
    std::string path = ScratchFolder() + "/p.zip";
    WriteFileBytes(path, BuildZip({{"mimetype", "x/y"}, {"dir/doc.xml", "1"}, {"top.xml", "2"}}));
    auto package = Factory().openPackage(path, ios_base::in);
    auto inner = package->getFile("dir/doc.xml", true);
    auto top = package->getFile("top.xml", true);
    // References are resolved against the folder of the entry and come back as paths from the
    // package root. A bare fragment keeps the entry's own path, dot segments are worked out, and
    // references with a scheme or a host are returned unchanged.
    EXPECT_EQ(inner->resolvePath("#frag"), "/dir/doc.xml#frag");
    EXPECT_EQ(inner->resolvePath("img.png"), "/dir/img.png");
    EXPECT_EQ(inner->resolvePath("../img.png"), "/img.png");
    EXPECT_EQ(inner->resolvePath("http://host/x"), "http://host/x");
    EXPECT_EQ(inner->resolvePath("//host/x"), "//host/x");
    EXPECT_EQ(inner->resolvePath("/a/./b"), "/a/b");
    EXPECT_EQ(top->resolvePath("img.png"), "/img.png");
}

TEST(UCFPackage, UpdateCycleChecks)
{
    std::string folder = ScratchFolder();
    std::string path = folder + "/p.zip";
    MakePackage(path, {{"a.txt", "alpha"}});
    auto package = Factory().openPackage(path, ios_base::in | ios_base::out);
    // Ending and cancelling are both refused with 37 while no update is running.
    EXPECT_EQ(CodeOf([&] { package->endUpdate(); }), 37);
    EXPECT_EQ(CodeOf([&] { package->cancelUpdate(); }), 37);
    // A target that could only be read is refused with 36. The refusal starts no update, so the
    // plain beginUpdate below succeeds.
    EXPECT_EQ(CodeOf([&] { package->beginUpdate(folder + "/other.zip", ios_base::in); }), 36);
    EXPECT_FALSE(fs::exists(folder + "/other.zip"));
    package->beginUpdate();
    EXPECT_EQ(CodeOf([&] { package->beginUpdate(); }), 35);
    package->endUpdate();
}

TEST(UCFPackage, UpdateWithoutChangesLeavesTheFileAlone)
{
    std::string path = ScratchFolder() + "/p.zip";
    std::string before = MakePackage(path, {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    auto package = Factory().openPackage(path, ios_base::in | ios_base::out);
    package->beginUpdate();
    package->endUpdate();
    package->close();
    // Compares whole files, so even rewriting the directory with equal entries but another stamp
    // or position would fail.
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(UCFPackage, UpdateInPlaceAppendsAndKeepsFormerEntries)
{
    std::string path = ScratchFolder() + "/p.zip";
    std::string before = MakePackage(path, {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    {
        auto package = Factory().openPackage(path, ios_base::in | ios_base::out);
        package->setProperty(kZipPropComment, "the comment");
        package->beginUpdate();
        WriteEntry(*package, "c.txt", std::string(10000, 'c'));
        package->endUpdate();
        // After the update the same package object counts as unmodified and can read the new entry
        // without being reopened.
        EXPECT_FALSE(package->isModified());
        EXPECT_EQ(ReadEntry(*package, "c.txt"), std::string(10000, 'c'));
        package->close();
    }
    std::string after = ReadFileBytes(path);
    // The new entry and the new directory go behind the old end of the file, so the old directory
    // stays in it as unused bytes.
    EXPECT_EQ(after.substr(0, before.size()), before) << "nothing that lay in the file is overwritten";
    auto package = Factory().openPackage(path, ios_base::in);
    // The former entries keep their order and the new one comes last.
    EXPECT_EQ(Walk(*package), (std::vector<std::string>{"mimetype", "a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(ReadEntry(*package, "a.txt"), "alpha");
    EXPECT_EQ(ReadEntry(*package, "c.txt"), std::string(10000, 'c'));
    EXPECT_EQ(package->getProperty(kZipPropComment), "the comment");
    EXPECT_EQ(package->checkConformance(), 0);
}

TEST(UCFPackage, ChangedEntryKeepsItsDateAndUnchangedOnesAreCopiedRaw)
{
    std::string folder = ScratchFolder();
    std::string path = folder + "/p.zip";
    MakePackage(path, {{"a.txt", std::string(3000, 'a')}, {"b.txt", "beta"}});
    auto package = Factory().openPackage(path, ios_base::in);
    auto a = package->getFile("a.txt", true);
    // The hex string has the low byte first: 0x5021 becomes "2150", the form in which properties
    // are set and compared.
    a->setProperty(kZipPropDate, BasePkgHexStrings::getInstance()->iToHexString(static_cast<uint16_t>(0x5021)));
    // The compressed bytes are taken before the save, to be compared with those in the new file.
    std::string rawA = ReadEntry(*package, "a.txt", true);
    std::string dateB = package->getFile("b.txt", true)->getProperty(kZipPropDate);
    WriteEntry(*package, "b.txt", "changed");  // outside an update: a temporary copy
    // The file was opened for reading, so the change is held by the package until saveAs writes it
    // elsewhere.
    EXPECT_TRUE(package->isModified());
    EXPECT_EQ(ReadEntry(*package, "b.txt"), "changed");
    // Saved with reading allowed, so that the package can read its new file.
    package->saveAs(folder + "/saved.zip", ios_base::in | ios_base::out | ios_base::trunc);
    // After saveAs the package works on the new file, and the reads below come from there.
    EXPECT_EQ(package->getFSFile()->getName()->getName(), folder + "/saved.zip");
    EXPECT_EQ(Walk(*package), (std::vector<std::string>{"mimetype", "a.txt", "b.txt"}));
    EXPECT_EQ(ReadEntry(*package, "a.txt", true), rawA);
    EXPECT_EQ(ReadEntry(*package, "b.txt"), "changed");
    package->close();

    auto saved = Factory().openPackage(folder + "/saved.zip", ios_base::in);
    // The date was set on an entry whose content was not touched, and it has to reach the saved
    // file all the same.
    EXPECT_EQ(saved->getFile("a.txt", true)->getProperty(kZipPropDate), "2150");
    // New content does not bring a new date; b.txt keeps the one it had.
    EXPECT_EQ(saved->getFile("b.txt", true)->getProperty(kZipPropDate), dateB);
    EXPECT_EQ(ReadEntry(*saved, "b.txt"), "changed");
    EXPECT_EQ(saved->checkConformance(), 0);
}

// Writing entries again before a save keeps them where they were, once each,
// with their stamps; one whose content did not change keeps its bytes, so
// rewriting everything with what it held saves the same file.
TEST(UCFPackage, RewrittenEntriesKeepTheirPlaceAndUnchangedOnesTheirBytes)
{
    std::string folder = ScratchFolder();
    std::string path = folder + "/p.zip";
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"a.txt", std::string(3000, 'a')}, {"b.txt", "beta"}, {"c.txt", "gamma"}};
    {
        // Stamped long ago, so that a new stamp shows.
        auto package = Factory().openPackage(path, ios_base::out | ios_base::trunc);
        package->setMIMEType("application/x-test");
        package->beginUpdate();
        for (const auto& [name, content] : entries) {
            SPRefType<IPkgFile> file = package->getFile(name, false);
            // Set before the stream is opened, since properties are locked once the content has
            // been written.
            file->setProperty(kZipPropDate, "2150");
            file->setProperty(kZipPropTime, "0000");
            auto out = file->open(ios_base::out | ios_base::trunc | ios_base::binary);
            out->write(content.data(), static_cast<std::streamsize>(content.size()));
            out->close();
        }
        package->endUpdate();
        package->close();
    }
    const std::string before = ReadFileBytes(path);
    // Looks for the next local header after the first "a.txt", which is where b.txt starts. The
    // byte 0x14 is the low byte of the version needed, 20, and makes a chance match in compressed
    // data less likely. What lies before this offset is mimetype and the whole of a.txt.
    const size_t bAt = before.find("PK\x03\x04\x14", before.find("a.txt"));
    ASSERT_NE(bAt, std::string::npos);

    std::string saved = folder + "/saved.zip";
    {
        auto package = Factory().openPackage(path, ios_base::in);
        // The same content as before, so the save must recognise it as unchanged, although it was
        // written through a stream.
        WriteEntry(*package, "a.txt", std::string(3000, 'a'));
        WriteEntry(*package, "b.txt", "changed");
        WriteEntry(*package, "d.txt", "delta");
        package->saveAs(saved, ios_base::out | ios_base::trunc);
        package->close();
    }
    const std::string after = ReadFileBytes(saved);
    // Compares headers and data together, so a new stamp on a.txt would show as well.
    EXPECT_EQ(after.substr(0, bAt), before.substr(0, bAt)) << "mimetype and the unchanged a.txt as they were";
    size_t localHeaders = 0;
    // Counts local header signatures in the file itself, because a superseded copy of an entry
    // would not appear in the directory. The five are mimetype and the entries a to d.
    for (size_t at = after.find("PK\x03\x04"); at != std::string::npos; at = after.find("PK\x03\x04", at + 1))
        ++localHeaders;
    EXPECT_EQ(localHeaders, 5u) << "one copy of each entry";
    {
        auto package = Factory().openPackage(saved, ios_base::in);
        EXPECT_EQ(Walk(*package), (std::vector<std::string>{"mimetype", "a.txt", "b.txt", "c.txt", "d.txt"}));
        const ZpCentralDir* directory = static_cast<ZipPackage*>(package.get())->getCentralDir();
        // 0x5021 is the value that "2150" sets. d.txt is left out because it had no earlier stamp
        // to keep.
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            EXPECT_EQ(directory->findEntry(name)->dosDate(), 0x5021) << name << " keeps its stamp";
        EXPECT_EQ(ReadEntry(*package, "b.txt"), "changed");
        EXPECT_EQ(ReadEntry(*package, "c.txt"), "gamma");
        EXPECT_EQ(package->checkConformance(), 0);
    }

    // Every entry written again with what it holds: the same file.
    std::string again = folder + "/again.zip";
    {
        auto package = Factory().openPackage(saved, ios_base::in);
        for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
                 {"a.txt", std::string(3000, 'a')}, {"b.txt", "changed"}, {"c.txt", "gamma"}, {"d.txt", "delta"}})
            WriteEntry(*package, name, content);
        package->saveAs(again, ios_base::out | ios_base::trunc);
        package->close();
    }
    // Holds only if the order, stamps and compressed bytes are all carried over, for d.txt too.
    EXPECT_EQ(ReadFileBytes(again), after);
}

TEST(UCFPackage, CancelledUpdateForgetsWhatItMade)
{
    std::string folder = ScratchFolder();
    std::string path = folder + "/p.zip";
    std::string before = MakePackage(path, {{"a.txt", "alpha"}});
    auto package = Factory().openPackage(path, ios_base::in | ios_base::out);
    // Written before the update begins, so cancelling must not discard it.
    WriteEntry(*package, "pending.txt", "waits");
    package->getFile("a.txt", true)->setProperty(kZipPropTime, "0000");
    package->beginUpdate(folder + "/target.zip", ios_base::out | ios_base::trunc);
    package->getFile("a.txt", true);
    WriteEntry(*package, "during.txt", "made now");
    package->cancelUpdate();
    // Cancelling drops what was made during the update and returns to the state before it: the
    // changed time and the pending entry remain, so the package still counts as modified.
    EXPECT_EQ(package->entryExists("during.txt"), 0);
    EXPECT_EQ(package->getFile("a.txt", true)->getProperty(kZipPropTime), "0000");
    EXPECT_TRUE(package->isModified());
    // The update had another file as its target, and the original has not been written to.
    EXPECT_EQ(ReadFileBytes(path), before);

    package->beginUpdate();
    package->endUpdate();
    package->close();
    auto reopened = Factory().openPackage(path, ios_base::in);
    // The later update goes to the original path and carries the change that was pending from
    // before the cancelled one.
    EXPECT_EQ(ReadEntry(*reopened, "pending.txt"), "waits");
    EXPECT_EQ(reopened->entryExists("during.txt"), 0);
}

TEST(UCFPackage, CancelledUpdateInPlaceLeavesTheFileAsItWas)
{
    std::string path = ScratchFolder() + "/p.zip";
    std::string before = MakePackage(path, {{"a.txt", "alpha"}});
    auto package = Factory().openPackage(path, ios_base::in | ios_base::out);
    package->beginUpdate();
    // The entry is written while the update in place is running, so there is something to undo.
    WriteEntry(*package, "b.txt", std::string(100000, 'b'));
    package->cancelUpdate();
    // Compares the length as well, so bytes left behind at the end of the file would fail the
    // test.
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(package->entryExists("b.txt"), 0);
    // The package stays usable after the cancellation and still finds the old entries.
    EXPECT_EQ(ReadEntry(*package, "a.txt"), "alpha");
    package->close();
    EXPECT_EQ(Walk(*Factory().openPackage(path, ios_base::in)), (std::vector<std::string>{"mimetype", "a.txt"}));
}

TEST(UCFPackage, UnsafeUpdateInPlaceOverwritesTheOldDirectory)
{
    std::string path = ScratchFolder() + "/p.zip";
    std::string before = MakePackage(path, {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    auto package = Factory().openPackage(path, ios_base::in | ios_base::out);
    WriteEntry(*package, "c.txt", "gamma");
    package->doUNSAFEUpdateInPlace();
    package->close();
    std::string after = ReadFileBytes(path);
    // This signature starts a directory record, so its first occurrence is where the old directory
    // begins. The length is given explicitly to search for exactly four bytes.
    size_t oldDirectory = before.find(std::string("PK\x01\x02", 4));
    // Just the directory is overwritten; the entry data before it stays in place.
    EXPECT_EQ(after.substr(0, oldDirectory), before.substr(0, oldDirectory));
    // c.txt adds at least 30 + 5 bytes of local header and 46 + 5 of directory record, 86 in all,
    // plus its few bytes of data. Keeping the old directory would add at least 3 × 46 + 18 bytes
    // of names + 22 of end record, 178 more, and break the limit.
    EXPECT_LT(after.size(), before.size() + 120) << "the old directory was overwritten, not kept";
    auto reopened = Factory().openPackage(path, ios_base::in);
    EXPECT_EQ(Walk(*reopened), (std::vector<std::string>{"mimetype", "a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(ReadEntry(*reopened, "b.txt"), "beta");
    EXPECT_EQ(ReadEntry(*reopened, "c.txt"), "gamma");
}

TEST(UCFPackage, UpdateOfReadOnlyPackageFailsInTheFileLayer)
{
    std::string path = ScratchFolder() + "/p.zip";
    std::string before = MakePackage(path, {{"a.txt", "alpha"}});
    auto package = Factory().openPackage(path, ios_base::in);
    package->beginUpdate();
    // Both calls are inside the block because the failure may surface while writing or only when
    // the update ends. Beginning the update on a read-only package is itself accepted.
    try {
        WriteEntry(*package, "b.txt", "beta");
        package->endUpdate();
        FAIL() << "writing into a package opened for reading fails";
    } catch (const PackageIOException&) {
    }
    package->cancelUpdate();
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(UCFPackage, RemovingEntries)
{
    std::string path = ScratchFolder() + "/p.zip";
    MakePackage(path, {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    {
        // Opened for reading, so the removal stays in memory. The package goes away without being
        // saved, and a.txt is still in the file for the second half.
        auto package = Factory().openPackage(path, ios_base::in);
        package->getFile("a.txt", true)->remove();
        EXPECT_TRUE(package->isModified());
        EXPECT_EQ(package->entryExists("a.txt"), 0);
    }
    auto package = Factory().openPackage(path, ios_base::in | ios_base::out);
    package->getFile("a.txt", true)->remove();
    // With a writable file the same removal does not leave the package marked as modified, unlike
    // above.
    EXPECT_FALSE(package->isModified());
    EXPECT_EQ(Walk(*package), (std::vector<std::string>{"mimetype", "b.txt"}));
    package->beginUpdate();
    WriteEntry(*package, "c.txt", "gamma");
    package->endUpdate();
    package->close();
    auto reopened = Factory().openPackage(path, ios_base::in);
    // The removed entry must not return when a later update writes the directory anew.
    EXPECT_EQ(Walk(*reopened), (std::vector<std::string>{"mimetype", "b.txt", "c.txt"}));
}

TEST(UCFPackage, DirectoriesAreCreatedOnce)
{
    std::string path = ScratchFolder() + "/p.zip";
    auto package = Factory().openPackage(path, ios_base::out | ios_base::trunc);
    package->setMIMEType("x/y");
    // Asking for a directory that need not exist gives an object with the closing slash added, but
    // no record yet; create() makes that.
    auto dir = package->getDirectory("images", false);
    EXPECT_EQ(dir->getName(), "images/");
    EXPECT_EQ(CodeOf([&] { dir->create(); }), 0);
    // A second create() is refused with 25 until remove() has taken the record away.
    EXPECT_EQ(CodeOf([&] { dir->create(); }), 25);
    dir->remove();
    EXPECT_EQ(CodeOf([&] { dir->create(); }), 0);
    EXPECT_EQ(CodeOf([&] { dir->toFile(); }), 23);
    package->beginUpdate();
    package->endUpdate();
    package->close();
    auto reopened = Factory().openPackage(path, ios_base::in);
    EXPECT_EQ(reopened->entryExists("images/"), kEntryDirectory);
}

TEST(UCFPackage, PackageComment)
{
    std::string path = ScratchFolder() + "/p.zip";
    auto package = Factory().openPackage(path, ios_base::out | ios_base::trunc);
    // The longest comment accepted is 65534 characters, one below what the 16-bit length field
    // could express.
    EXPECT_EQ(CodeOf([&] { package->setProperty(kZipPropComment, std::string(65535, 'c')); }), 22);
    EXPECT_EQ(CodeOf([&] { package->setProperty(kZipPropComment, std::string(65534, 'c')); }), 0);
    EXPECT_EQ(CodeOf([&] { package->setProperty(kGenericPropType, "t"); }), 23);
    package->setMIMEType("x/y");
    package->beginUpdate();
    package->endUpdate();
    package->close();
    auto reopened = Factory().openPackage(path, ios_base::in);
    // The 22-byte end record now starts 65556 bytes before the end of the file, so opening has to
    // search that far back for it.
    EXPECT_EQ(reopened->getProperty(kZipPropComment), std::string(65534, 'c'));

    PkgPropertyMgr manager(nullptr);
    // The type and creator belong to entries and are refused under the package's own path, while
    // the comment below is accepted for an entry.
    EXPECT_EQ(CodeOf([&] { manager.setZipProperty(PkgPropertyMgr::fPkgPath, kZipPropTypeCreator, "00", false); }),
              22);
    EXPECT_EQ(CodeOf([&] { manager.setZipProperty("a.txt", kZipPropComment, "c", false); }), 0);
    // Asking for a property that was never set gives an empty string and not an exception.
    EXPECT_EQ(manager.getZipProperty("never", kZipPropDate), "");
}

TEST(UCFPackage, ZipPropertiesLockOnceWritten)
{
    std::string path = ScratchFolder() + "/p.zip";
    auto package = Factory().openPackage(path, ios_base::out | ios_base::trunc);
    package->setMIMEType("x/y");
    auto file = package->getFile("a.txt", false);
    file->setProperty(kZipPropTypeCreator, "5445585454455354");  // "TEXTTEST"
    file->setProperty(kZipPropDate, "2150");
    auto out = file->open(ios_base::out);
    *out << "content";
    out->close();
    // Closing the stream already locks the properties with 23, before any update has put the entry
    // into the package file.
    EXPECT_EQ(CodeOf([&] { file->setProperty(kZipPropDate, "0000"); }), 23);
    package->beginUpdate();
    package->endUpdate();
    package->close();
    auto reopened = Factory().openPackage(path, ios_base::in);
    auto a = reopened->getFile("a.txt", true);
    EXPECT_EQ(a->getProperty(kZipPropTypeCreator), "5445585454455354");
    EXPECT_EQ(a->getProperty(kZipPropDate), "2150");
}

TEST(UCFPackage, EmptyEntryIsStoredWithSizeZero)
{
    std::string path = ScratchFolder() + "/p.zip";
    auto package = Factory().openPackage(path, ios_base::in | ios_base::out | ios_base::trunc);
    package->setMIMEType("x/y");
    package->beginUpdate();
    // Deflate is asked for, but the entry ends up stored, method 0. Deflating nothing would still
    // produce two bytes, and the compressed size could not be 0.
    WriteEntry(*package, "empty.txt", "", kMethodDeflated);
    package->endUpdate();
    auto file = package->getFile("empty.txt", true);
    EXPECT_EQ(file->getSize64(), 0);
    EXPECT_EQ(file->getCompressedSize64(), 0);
    EXPECT_EQ(dynamic_cast<ZipPkgFile*>(file.get())->centralHeader()->method(), 0);
    EXPECT_EQ(ReadEntry(*package, "empty.txt"), "");
}

TEST(UCFPackage, SecondWriteOutsideAnUpdateStartsEmpty)
{
    std::string path = ScratchFolder() + "/p.zip";
    auto package = Factory().openPackage(path, ios_base::in | ios_base::out | ios_base::trunc);
    package->setMIMEType("x/y");
    WriteEntry(*package, "a.txt", "first, longer content");
    // Shorter than the first content on purpose: a temporary copy that was not emptied would show
    // the old tail in the text or in the size, which must be 6.
    WriteEntry(*package, "a.txt", "second");
    EXPECT_EQ(ReadEntry(*package, "a.txt"), "second");
    EXPECT_EQ(package->getFile("a.txt", true)->getSize64(), 6);
    package->beginUpdate();
    package->endUpdate();
    // Read again after the update, when the content comes from the package file.
    EXPECT_EQ(ReadEntry(*package, "a.txt"), "second");
}

TEST(UCFPackage, AnnouncedHugeSizeReservesZip64LocalBlock)
{
    std::string path = ScratchFolder() + "/p.zip";
    {
        auto package = Factory().openPackage(path, ios_base::out | ios_base::trunc);
        package->setMIMEType("x/y");
        package->beginUpdate();
        auto file = package->getFile("big.bin", false);
        // One more than a 32-bit size field can hold. The local header is written before the data,
        // so room for 64-bit sizes must be reserved on the announcement, even though the content
        // turns out small.
        file->setExpectedSize(int64_t(1) << 32);
        auto out = file->open(ios_base::out);
        *out << "small after all";
        out->close();
        package->endUpdate();
        package->close();
    }
    std::string bytes = ReadFileBytes(path);
    // Searching from offset 4 skips the mimetype header at the start of the file. In the header
    // found, offset 28 holds the length of the extra field: 4 bytes of block header and two 8-byte
    // sizes make 20.
    size_t local = bytes.find(std::string("PK\x03\x04", 4), 4);
    ASSERT_NE(local, std::string::npos);
    EXPECT_EQ(static_cast<uint8_t>(bytes[local + 28]), 20) << "a 0x0001 block of 16 bytes";
    auto reopened = Factory().openPackage(path, ios_base::in);
    EXPECT_EQ(ReadEntry(*reopened, "big.bin"), "small after all");
    // A check by an independent reader, made only where the command is installed.
    if (ProgramAvailable("unzip")) {
        std::string output;
        EXPECT_EQ(RunCommand("unzip -t " + ShellQuote(path), &output), 0) << output;
    }
}

TEST(UCFPackage, EntriesAndStreamsMayOutliveTheirPackage)
{
    std::string path = ScratchFolder() + "/p.zip";
    MakePackage(path, {{"a.txt", std::string(5000, 'a')}});
    // Declared outside the block so that they survive the package opened in it.
    SPRefType<IPkgFile> file;
    std::shared_ptr<IPkgStream> stream;
    std::string copyName;
    {
        auto package = Factory().openPackage(path, ios_base::in);
        file = package->getFile("a.txt", true);
        stream = file->open(ios_base::in);
        stream->seekg(0, ios_base::end);  // makes a temporary copy
        // The name is kept as a string, because the copy can no longer be asked for once the
        // package is gone.
        copyName = dynamic_cast<ZipPkgFile*>(file.get())->tempFile().getTempFSFilePtr(true)->getName()->getName();
        EXPECT_TRUE(fs::exists(copyName));
    }
    EXPECT_FALSE(fs::exists(copyName)) << "the package removes its temporary copies";
    EXPECT_EQ(stream->rdbuf(), nullptr) << "the package closed the stream";
    // Released last, so the destructors of the stream and the entry run without their package.
    stream.reset();
    file.reset();
}

TEST(UCFPackage, StreamsReadSeekAndPutBack)
{
    std::string path = ScratchFolder() + "/p.zip";
    std::string content;
    // None of the 5000 numbers repeats, as 7919 and 10007 share no factor, so a read from a wrong
    // position gives different text. The result exceeds 20 KB and needs many reads.
    for (int i = 0; i < 5000; ++i)
        content += std::to_string(i * 7919 % 10007) + ",";
    MakePackage(path, {{"data.csv", content}});
    auto package = Factory().openPackage(path, ios_base::in);
    auto file = package->getFile("data.csv", true);
    auto* zipFile = dynamic_cast<ZipPkgFile*>(file.get());
    EXPECT_EQ(file->getCompressionMethod(), kMethodDeflated);
    EXPECT_EQ(file->getSize64(), static_cast<int64_t>(content.size()));
    EXPECT_EQ(file->getCRC32(), Crc32(content));
    EXPECT_EQ(ReadEntry(*package, "data.csv"), content);

    auto in = file->open(ios_base::in);
    char head[10];
    in->read(head, 10);
    EXPECT_EQ(std::string(head, 10), content.substr(0, 10));
    EXPECT_EQ(static_cast<int64_t>(in->tellg()), 10);
    EXPECT_FALSE(zipFile->tempFile().exists()) << "telling the position makes no copy";
    // Four steps back from position 10 lead to 6, so the next character is content[6].
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(static_cast<bool>(in->unget()));
    EXPECT_EQ(in->get(), content[6]);

    // Seeking to the end needs a position that inflating forwards cannot give cheaply; from here
    // on there is a temporary copy.
    in->seekg(0, ios_base::end);
    EXPECT_EQ(static_cast<int64_t>(in->tellg()), static_cast<int64_t>(content.size()));
    EXPECT_TRUE(zipFile->tempFile().exists());
    in->seekg(0, ios_base::beg);
    std::string again(content.size(), '\0');
    // Reads everything after seeking back, which shows that the copy is complete and not just the
    // part after the first ten characters.
    in->read(again.data(), static_cast<std::streamsize>(again.size()));
    EXPECT_EQ(again, content);
    EXPECT_EQ(in->get(), std::char_traits<char>::eof());
    in->close();
    // Closing an entry stream again does nothing.
    in->close();
}

TEST(UCFPackage, DamagedDeflateDataFailsWithCode31)
{
    std::string text(5000, 'q');
    std::string packed = RawDeflate(text);
    std::string path = ScratchFolder() + "/p.zip";
    // The last three bytes of the compressed data are missing, while the checksum and the size of
    // 5000 describe the full text. Reading must fail with 31 and not return a shorter text.
    WriteFileBytes(path, BuildZip({{"mimetype", "x/y"},
                                   {"cut.txt", packed.substr(0, packed.size() - 3), 8, Crc32(text), 5000}}));
    auto package = Factory().openPackage(path, ios_base::in);
    EXPECT_EQ(CodeOf([&] { ReadEntry(*package, "cut.txt"); }), 31);
}

// Entries read one after another share one decompressor: after a damaged
// entry, after one read only partly, and beside one still open, every entry
// reads back whole.
TEST(UCFPackage, EntriesReadInTurnAfterFailuresAndSideBySideComeBackWhole)
{
    std::string noise(30000, '\0');
    uint32_t seed = 5;
    for (char& c : noise) {
        // A small generator written out here gives the same data everywhere; the unsigned
        // arithmetic wraps around by definition. The letters run from a to g.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('a' + (seed >> 16) % 7);
    }
    // `one` and `two` overlap in 13000 characters but sit at different offsets, so output mixed
    // from the two entries would not match either.
    const std::string one = noise.substr(0, 20000), two = noise.substr(7000) + "two", three(9000, 'z');
    const std::string cut = RawDeflate(std::string(5000, 'q'));
    std::string path = ScratchFolder() + "/p.zip";
    WriteFileBytes(path, BuildZip({{"mimetype", "x/y"},
                                   {"one.txt", RawDeflate(one), 8, Crc32(one), static_cast<uint32_t>(one.size())},
                                   {"cut.txt", cut.substr(0, cut.size() - 3), 8, Crc32(std::string(5000, 'q')), 5000},
                                   {"two.txt", RawDeflate(two), 8, Crc32(two), static_cast<uint32_t>(two.size())},
                                   {"three.txt", RawDeflate(three), 8, Crc32(three), 9000}}));
    auto package = Factory().openPackage(path, ios_base::in);
    EXPECT_EQ(ReadEntry(*package, "one.txt"), one);
    EXPECT_EQ(CodeOf([&] { ReadEntry(*package, "cut.txt"); }), 31);
    // The failed entry must leave nothing behind in the decompressor that this one uses next.
    EXPECT_EQ(ReadEntry(*package, "two.txt"), two);
    {
        auto partly = package->getFile("one.txt", true)->open(ios_base::in);
        char head[100];
        // Closed after 100 of 20000 characters, which leaves the decompressor in the middle of an
        // entry before the next is read.
        partly->read(head, sizeof head);
        EXPECT_EQ(std::string(head, sizeof head), one.substr(0, sizeof head));
        partly->close();
    }
    EXPECT_EQ(ReadEntry(*package, "three.txt"), three);
    auto a = package->getFile("one.txt", true)->open(ios_base::in);
    auto b = package->getFile("two.txt", true)->open(ios_base::in);
    std::string gotA, gotB;
    char piece[1000];
    // Pieces of 1000 are taken in turn, so both entries are being inflated at once. `one` ends
    // first; further reads on it deliver 0 characters, so nothing is appended twice while `two`
    // goes on.
    while (*a || *b) {
        if (a->read(piece, sizeof piece), a->gcount() > 0)
            gotA.append(piece, static_cast<size_t>(a->gcount()));
        if (b->read(piece, sizeof piece), b->gcount() > 0)
            gotB.append(piece, static_cast<size_t>(b->gcount()));
    }
    a->close();
    b->close();
    EXPECT_EQ(gotA, one);
    EXPECT_EQ(gotB, two);
    EXPECT_EQ(ReadEntry(*package, "three.txt"), three);
}

TEST(UCFFileSystem, ModesAndFailures)
{
    // This variable hides the namespace alias of the same name, yet fs::exists below still works,
    // because a name before :: is looked up among namespaces and types only.
    BasePkgFileSystem* fs = BasePkgFileSystem::getInstance();
    struct Case {
        ios_base::openmode mode;
        const char* text;
    };
    // `binary` and `ate` make no difference to the result. Truncating without writing and
    // appending have no mode string and give null.
    const Case cases[] = {
        {ios_base::in, "rb"},
        {ios_base::in | ios_base::binary, "rb"},
        {ios_base::out, "wb"},
        {ios_base::out | ios_base::ate, "wb"},
        {ios_base::out | ios_base::trunc, "wb"},
        {ios_base::in | ios_base::out, "r+b"},
        {ios_base::in | ios_base::out | ios_base::trunc, "w+b"},
        {ios_base::in | ios_base::trunc, nullptr},
        {ios_base::out | ios_base::app, nullptr},
        {ios_base::trunc, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = BasePkgFileSystem::getModeString(c.mode);
        // A dash stands for null, since a std::string cannot be built from a null pointer.
        EXPECT_EQ(got ? std::string(got) : "-", c.text ? std::string(c.text) : "-");
    }
    std::string folder = ScratchFolder();
    try {
        fs->openFile(fs->getFSFileName(folder + "/missing"), ios_base::in);
        FAIL();
    } catch (const PackageIOException& e) {
        EXPECT_EQ(e.getErrorCode(), 50);
        // The exception carries the system's own message for the failure.
        EXPECT_STREQ(e.what(), std::strerror(ENOENT));
    }
    try {
        fs->openFile(fs->getFSFileName(folder + "/x"), ios_base::out | ios_base::app);
        FAIL();
    } catch (const PackageIOException& e) {
        EXPECT_EQ(e.getErrorCode(), 23);
    }
    // The unsupported mode is refused before a file is created.
    EXPECT_FALSE(fs::exists(folder + "/x"));
}

TEST(UCFFileSystem, TemporaryFiles)
{
    BasePkgFileSystem* fs = BasePkgFileSystem::getInstance();
    auto first = fs->createTempFile();
    auto second = fs->createTempFile();
    std::string a = first->getName()->getName();
    std::string b = second->getName()->getName();
    EXPECT_NE(a, b);
    // The names of one process differ only in their last four characters here.
    EXPECT_EQ(a.substr(0, a.size() - 4), b.substr(0, b.size() - 4));
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    // Just the owner may read and write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    first->write("bytes", 5);
    // The position is behind the written bytes, and C file streams also need a seek between
    // writing and reading.
    first->seek(0, 0);
    // The zeros behind the five bytes read end the string for the comparison below.
    char back[8] = {};
    EXPECT_EQ(first->read(back, 8), 5);
    EXPECT_STREQ(back, "bytes");
    EXPECT_EQ(first->read(back, 8), 0);
    first->close();
    // A second close is accepted, as with entry streams.
    first->close();
    fs->deleteTempFileByName(first->getName());
    // The second file is deleted without having been closed by the test.
    fs->deleteTempFileByName(second->getName());
    EXPECT_FALSE(fs::exists(a));
}
