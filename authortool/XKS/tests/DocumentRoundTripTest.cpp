// Whole documents through the client, the library and the program's
// storage: written, listed and read back in every container kind and mode.
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/InMemoryPKGFileSystem.h"
#include "XKS/MemContainer.h"
#include "XKS/SampleFileSystem.h"
#include "XKS/XKCoreDocAttributes.h"
#include "XKS/WadrelClient.h"
#include "XKSTestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace wadr;
using namespace xkstest;
namespace stdfs = std::filesystem;

namespace {

// Drives whole documents through the client's open, write, list, read and close calls and compares
// what comes back with what went in. The parameterized tests run once for each way of keeping a
// document; Place turns that choice into a path, a factory or a file system, and carries an
// in-memory package's bytes from one open to the next. The order is open, work, CloseXKS, then
// Place::closed(), since the bytes can be taken over only when the package is finished. The later
// tests use fixed kinds and look at the result from outside: raw ZIP bytes, the unzip tool and the
// folder on disk.
enum class Kind { Folder, Package, MemoryContainer, MemoryPackage };

// Gives gtest the suffix of each test's name, so a run shows
// AllKinds/DocumentRoundTrip.<test>/Folder and can be filtered by kind. Suffixes must be unique
// and made of letters, digits and underscores.
std::string KindName(const ::testing::TestParamInfo<Kind>& info)
{
    switch (info.param) {
    case Kind::Folder:
        return "Folder";
    case Kind::Package:
        return "Package";
    case Kind::MemoryContainer:
        return "MemoryContainer";
    case Kind::MemoryPackage:
        return "MemoryPackage";
    }
    return "Unknown";
}

// One place to keep a document of a kind: a folder, a package file, an id
// of the memory factory, or the bytes of an in-memory package.
class Place {
public:
    // Document and scratch folder share the name, so two places in one test, such as "Old" and
    // "New", need different names to stay apart. An in-memory package gets a path too; open()
    // ignores it, but path() still hands it out as a save target.
    Place(Kind kind, const std::string& name) : m_kind(kind)
    {
        if (kind == Kind::Folder)
            m_path = ScratchFolder(name) + "/" + name;
        else if (kind == Kind::Package)
            m_path = ScratchFolder(name) + "/" + name + ".ksa";
        else
            m_path = "memory/" + name;
    }
    ~Place() { freeBytes(); }

    const std::string& path() const { return m_path; }

    // Folder and memory container go through a container factory, the two package kinds through a
    // file system. The caller receives the file and must end it with CloseXKS before calling
    // closed() or opening this place again.
    xqelt::QELTError* open(CWadrel_Container_OpenMode mode, CXKSFile*& file, const char* docName = "Doc.xks")
    {
        switch (m_kind) {
        case Kind::Folder:
            return CWadrel::OpenXKSCustom(m_path.c_str(), mode, file, getExplodedXKSContainerFactory(), docName,
                                          nullptr);
        case Kind::MemoryContainer:
            return CWadrel::OpenXKSCustom(m_path.c_str(), mode, file, getMemContainerFactory(), docName, nullptr);
        case Kind::Package:
            return CWadrel::OpenXKS(m_path.c_str(), mode, file, Sample_QELTFileSystem::getInstance(), docName,
                                    nullptr);
        case Kind::MemoryPackage:
            // A new package starts from an empty file system; read and update start from the bytes
            // the last closed() kept. The assignment destroys any earlier file system, so no
            // document may still be open on it.
            m_fs = mode == kContainerNew ? std::make_unique<InMemoryPKG_QELTFileSystem>()
                                         : std::make_unique<InMemoryPKG_QELTFileSystem>(m_bytes, m_size);
            return CWadrel::OpenXKS("kestoMemoryFile.ksa", mode, file, m_fs.get(), docName, nullptr);
        }
        // Reached only by a value outside the enum. Callers read a null error as success, so a new
        // kind needs its own case above.
        return nullptr;
    }

    // After the close: an in-memory package takes its bytes out of the file system.
    void closed()
    {
        // The other kinds keep their content by path, so there is nothing to take over, and a
        // second call after the reset returns here as well.
        if (m_kind != Kind::MemoryPackage || !m_fs)
            return;
        const char* bytes = nullptr;
        unsigned long size = 0;
        // After an open from kept bytes the file system may still hold the very same pointer.
        // Freeing then would destroy the data about to be kept, so the old block goes only when a
        // different one has replaced it.
        if (m_fs->mainFile().getFileData(bytes, size) && bytes != m_bytes) {
            freeBytes();
            m_bytes = bytes;
            m_size = size;
        }
        // The detach must come before the reset: this object goes on using the pointer after the
        // file system is gone, so the file system must have let go of it first.
        m_fs->mainFile().detachData();
        m_fs.reset();
    }

private:
    void freeBytes()
    {
        // The array form of delete requires that the block handed over by the file system was made
        // with new[]. Deleting null is harmless, so a place that kept no bytes needs no test.
        delete[] m_bytes;
        m_bytes = nullptr;
        m_size = 0;
    }

    Kind m_kind;
    std::string m_path;
    // Lent as a raw pointer to the open document, so it has to outlive that document. As a
    // unique_ptr it also makes Place uncopyable, which keeps two places from freeing the same
    // bytes.
    std::unique_ptr<InMemoryPKG_QELTFileSystem> m_fs;
    // Owned here between opens, and null until the first closed() of an in-memory package.
    const char* m_bytes = nullptr;
    unsigned long m_size = 0;
};

// The step 7919 is 239 modulo 256, giving 0, 239, 222, 205 and so on. Being odd, it visits all 256
// byte values before repeating, so zero bytes and line ends are covered. The length of 70000 does
// not fit in 16 bits, and the largest product, 554322081, still fits in a 32-bit int.
std::string Binary()
{
    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>((i * 7919) & 0xFF));
    return bytes;
}

// Computes the checksum with zlib, independently of the container, using the same CRC-32 that ZIP
// entries record.
uint32_t Crc(const std::string& bytes)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

class DocumentRoundTrip : public ::testing::TestWithParam<Kind> {
protected:
    // Builds the document the parameterized tests start from. It returns void because the ASSERT
    // macros leave the function with a plain return.
    void writeSample(Place& place)
    {
        CXKSFile* file = nullptr;
        ASSERT_EQ(place.open(kContainerNew, file), nullptr);
        ASSERT_NE(file, nullptr);
        WriteAsset(*file, "Symbol 1.xml", "<DOMSymbolItem name=\"Symbol 1\"/>", kRootLibrary);
        // No folder is added for this path; the reopened listing must still show "a/" and "a/b/",
        // so parent folders come from the asset's path.
        WriteAsset(*file, "a/b/Sym 2.xml", "<DOMSymbolItem name=\"a/b/Sym 2\"/>", kRootLibrary);
        WriteAsset(*file, "M 1 123.dat", Binary(), kRootBin);
        WriteReserved(*file, kReservedPublishSettings, "<PublishSettings/>");
        // An empty folder has no file whose path would imply it, so it shows that folders are
        // stored in their own right.
        IKSItem* folder = nullptr;
        ASSERT_EQ(file->addFolder("empty", folder, kRootLibrary), nullptr);
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->isFolder());
        ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
        place.closed();
    }
};

TEST_P(DocumentRoundTrip, NewDocumentReopensWithItsFoldersAssetsAndReservedFiles)
{
    Place place(GetParam(), "Doc");
    writeSample(place);

    CXKSFile* file = nullptr;
    ASSERT_EQ(place.open(kContainerRead, file), nullptr);
    ASSERT_NE(file, nullptr);
    // The expected order is by byte value, capitals before small letters, so "Symbol 1.xml"
    // precedes "a/". Folders are told from files by the trailing slash.
    EXPECT_EQ(List(*file, kRootLibrary),
              (std::vector<std::string>{"Symbol 1.xml", "a/", "a/b/", "a/b/Sym 2.xml", "empty/"}));
    EXPECT_EQ(List(*file, kRootBin), (std::vector<std::string>{"M 1 123.dat"}));
    EXPECT_EQ(ReadAsset(*file, "a/b/Sym 2.xml", kRootLibrary), "<DOMSymbolItem name=\"a/b/Sym 2\"/>");
    EXPECT_EQ(ReadAsset(*file, "M 1 123.dat", kRootBin), Binary());
    EXPECT_EQ(ReadReserved(*file, kReservedPublishSettings), "<PublishSettings/>");

    IKSItem* item = nullptr;
    ASSERT_EQ(file->findFolderItem("M 1 123.dat", item, kRootBin), nullptr);
    ASSERT_NE(item, nullptr);
    // Size and checksum are those of the uncompressed content, 70000 bytes, whatever the container
    // does to store it.
    EXPECT_EQ(item->getSize(), Binary().size());
    uint32_t crc = 0;
    EXPECT_TRUE(item->getCRC32(crc));
    EXPECT_EQ(crc, Crc(Binary()));
    xqelt::IQELTInputStream* in = nullptr;
    ASSERT_EQ(file->openReadAsset(item, in), nullptr);
    // The caller owns the stream that openReadAsset hands out. It is released below, before the
    // document is closed.
    std::unique_ptr<xqelt::IQELTInputStream> owned(in);
    EXPECT_EQ(ReadStream(*in), Binary());
    owned.reset();

    // Starts as a non-null marker that is not dereferenced, to prove that the lookup writes null
    // itself. A name that does not exist is no error: the call returns null and the item becomes
    // null.
    IKSItem* missing = reinterpret_cast<IKSItem*>(1);
    EXPECT_EQ(file->findFolderItem("nothing.xml", missing, kRootLibrary), nullptr);
    EXPECT_EQ(missing, nullptr);

    // A read-only document refuses every change and calls nothing.
    xqelt::IQELTOutputStream* out = nullptr;
    xqelt::QELTError* error =
        file->openWriteAsset("new.xml", out, nullptr, true, kCompressionStored, kRootLibrary, nullptr, false);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->m_type, xqelt::kQELTErrorUnclassified);
    // Number 10 marks the refused write on a read-only document, as opposed to 2 for a refused
    // path. The document stays usable and closes without an error.
    EXPECT_EQ(error->m_number, 10);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    place.closed();
}

TEST_P(DocumentRoundTrip, UpdateClosedBySaveAsWritesTheChangedDocumentToTheNewPlace)
{
    Place place(GetParam(), "Old");
    writeSample(place);
    Place target(GetParam(), "New");

    CXKSFile* file = nullptr;
    ASSERT_EQ(place.open(kContainerUpdate, file), nullptr);
    ASSERT_NE(file, nullptr);
    WriteAsset(*file, "Added.xml", "<added/>", kRootLibrary);
    IKSItem* item = nullptr;
    ASSERT_EQ(file->findFolderItem("Symbol 1.xml", item, kRootLibrary), nullptr);
    ASSERT_NE(item, nullptr);
    // Removes a file that was there before the update, so the saved copy must show an addition and
    // a removal together with content nobody touched.
    item->remove();
    // The arguments after the file are the new path, the document's new name and its old name. The
    // two package tests on disk show the old name's entry being replaced by the new one.
    xqelt::QELTError* error = CWadrel::CloseXKS(file, target.path().c_str(), "New.xks", "Doc.xks");
    if (GetParam() == Kind::MemoryPackage) {
        // A file system that answers every name with one file cannot keep a
        // new document apart from the old one: the save is refused and the
        // container stays open.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->m_type, xqelt::kQELTErrorWriter);
        // The refused save left the document open, so it still has to be closed. Closing an update
        // without a path gives number 9 here, as in the test below.
        EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr)->m_number, 9);
        place.closed();
        return;
    }
    ASSERT_EQ(error, nullptr);
    place.closed();

    // For the memory container this open finds the document by the path given to the save, so the
    // factory must keep it after the close.
    ASSERT_EQ(target.open(kContainerRead, file), nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(List(*file, kRootLibrary),
              (std::vector<std::string>{"Added.xml", "a/", "a/b/", "a/b/Sym 2.xml", "empty/"}));
    EXPECT_EQ(ReadAsset(*file, "M 1 123.dat", kRootBin), Binary());
    EXPECT_EQ(ReadReserved(*file, kReservedPublishSettings), "<PublishSettings/>");
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

// An update has to name where its result goes. Closing without a path ends the document but
// returns record 9, where the same call gives null for a new or a read-only document.
TEST_P(DocumentRoundTrip, UpdateWithoutASavePathClosesAndReportsTheDisagreement)
{
    Place place(GetParam(), "Doc");
    writeSample(place);
    CXKSFile* file = nullptr;
    ASSERT_EQ(place.open(kContainerUpdate, file), nullptr);
    xqelt::QELTError* error = CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->m_type, xqelt::kQELTErrorWriter);
    EXPECT_EQ(error->m_number, 9);
    EXPECT_EQ(error->m_severity, 3);
    place.closed();
}

TEST_P(DocumentRoundTrip, HostilePathsAreRefusedAndReachNothing)
{
    Place place(GetParam(), "Doc");
    CXKSFile* file = nullptr;
    ASSERT_EQ(place.open(kContainerNew, file), nullptr);
    // Covers parent steps at the front and in the middle, an absolute path, the same "../" written
    // as character references with and without semicolons and as percent codes, a backslash form,
    // an empty path and an empty segment. In the references 46 is the dot and 47 the slash.
    const char* hostile[] = {"../x.dat",        "../../x.dat",      "/tmp/x.dat",        "a/../../x.dat",
                             "&#046&#046&#047x.dat", "&#46;&#46;/x.dat", "%2e%2e%2fx.dat", "..\\x.dat",
                             "",                 "a//b.dat"};
    for (const char* path : hostile) {
        SCOPED_TRACE(path);
        xqelt::IQELTOutputStream* out = nullptr;
        xqelt::QELTError* error =
            file->openWriteAsset(path, out, nullptr, true, kCompressionStored, kRootBin, nullptr, false);
        ASSERT_NE(error, nullptr);
        // The exact number is checked for the write; the lookup, folder and read calls below need
        // only return some error.
        EXPECT_EQ(error->m_number, 2);
        EXPECT_EQ(out, nullptr);
        IKSItem* item = nullptr;
        error = file->findFolderItem(path, item, kRootLibrary);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(item, nullptr);
        error = file->addFolder(path, item, kRootLibrary);
        ASSERT_NE(error, nullptr);
        xqelt::IQELTInputStream* in = nullptr;
        EXPECT_NE(file->openReadAsset(path, in, kRootBin), nullptr);
        EXPECT_EQ(in, nullptr);
    }
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    place.closed();
    if (GetParam() == Kind::Folder || GetParam() == Kind::Package) {
        // The path's parent is the scratch folder. From Doc/bin, "../../x.dat" would land there,
        // and the folder above is checked as well. The memory kinds have no disk location to look
        // at.
        stdfs::path folder = stdfs::path(place.path()).parent_path();
        EXPECT_FALSE(stdfs::exists(folder / "x.dat"));
        EXPECT_FALSE(stdfs::exists(folder.parent_path() / "x.dat"));
    }
}

TEST_P(DocumentRoundTrip, FoldersAreCopiedMovedAndDeletedWithTheirFiles)
{
    Place place(GetParam(), "Doc");
    writeSample(place);
    CXKSFile* file = nullptr;
    ASSERT_EQ(place.open(kContainerUpdate, file), nullptr);
    IKSItem* a = nullptr;
    // A folder is looked up by its name with the trailing slash, the form in which listings show
    // it.
    ASSERT_EQ(file->findFolderItem("a/", a, kRootLibrary), nullptr);
    ASSERT_NE(a, nullptr);
    IKSItem* copy = nullptr;
    // The copy must bring the nested "b/" with it: "a/b/Sym 2.xml" has to read the same as
    // "c/b/Sym 2.xml".
    ASSERT_EQ(file->copyFolder(a, "c", copy, false, kRootLibrary), nullptr);
    ASSERT_NE(copy, nullptr);
    std::string expected = ReadAsset(*file, "a/b/Sym 2.xml", kRootLibrary);
    EXPECT_EQ(ReadAsset(*file, "c/b/Sym 2.xml", kRootLibrary), expected);
    ASSERT_EQ(file->moveFolder(copy, "d", kRootLibrary), nullptr);
    EXPECT_EQ(ReadAsset(*file, "d/b/Sym 2.xml", kRootLibrary), expected);
    IKSItem* gone = nullptr;
    // After the move the old name must be gone, which shows as a null item without an error. The
    // delete of "a/" is checked the same way through a nested file.
    ASSERT_EQ(file->findFolderItem("c/b/Sym 2.xml", gone, kRootLibrary), nullptr);
    EXPECT_EQ(gone, nullptr);
    ASSERT_EQ(file->deleteFolder(a), nullptr);
    ASSERT_EQ(file->findFolderItem("a/b/Sym 2.xml", gone, kRootLibrary), nullptr);
    EXPECT_EQ(gone, nullptr);
    IKSItem* into = nullptr;
    IKSItem* d = nullptr;
    ASSERT_EQ(file->findFolderItem("d/", d, kRootLibrary), nullptr);
    // The target lies inside the source, so a copy would keep meeting its own output. It must be
    // refused.
    EXPECT_NE(file->copyFolder(d, "d/inside", into, false, kRootLibrary), nullptr);
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr)->m_number, 9);  // update closed without a save
    place.closed();
}

// Five tests times four kinds give twenty runs. A new kind must be added to this list as well as
// to the enum.
INSTANTIATE_TEST_SUITE_P(AllKinds, DocumentRoundTrip,
                         ::testing::Values(Kind::Folder, Kind::Package, Kind::MemoryContainer, Kind::MemoryPackage),
                         KindName);

// --- packages on disk ------------------------------------------------------------

std::string WriteSmallPackage(const std::string& path, const std::string& content)
{
    CXKSFile* file = nullptr;
    // EXPECT is used because ASSERT cannot appear in a function that returns a value. That is why
    // a null file has to be caught by hand just below.
    EXPECT_EQ(CWadrel::OpenXKS(path.c_str(), kContainerNew, file, Sample_QELTFileSystem::getInstance(), "Doc.xks",
                               nullptr),
              nullptr);
    if (!file)
        return std::string();
    WriteAsset(*file, "Symbol 1.xml", content, kRootLibrary);
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    return ReadDiskFile(path);
}

TEST(PackageOnDisk, PassesUnzipAndOpensWithTheStoredMimetype)
{
    std::string path = ScratchFolder("pkg") + "/Doc.ksa";
    std::string bytes = WriteSmallPackage(path, "<symbol/>");
    // The 38 is the 30-byte fixed local header plus the 8 letters of "mimetype", and 27 is the
    // length of the type string. The check keeps the fixed offsets below inside the buffer.
    ASSERT_GT(bytes.size(), 38u + 27u);
    // Local header: signature, version, flags, method 0 (stored), ..., name length at 26.
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(static_cast<uint8_t>(bytes[8]) | (static_cast<uint8_t>(bytes[9]) << 8), 0);
    // ZIP stores numbers low byte first. With a name length of 8 and an extra length of 0, the
    // content starts at 30 + 8 + 0 = 38.
    size_t nameLength = static_cast<uint8_t>(bytes[26]) | (static_cast<uint8_t>(bytes[27]) << 8);
    size_t extraLength = static_cast<uint8_t>(bytes[28]) | (static_cast<uint8_t>(bytes[29]) << 8);
    EXPECT_EQ(bytes.substr(30, nameLength), "mimetype");
    EXPECT_EQ(bytes.substr(30 + nameLength + extraLength, 27), "application/vnd.corvane.xks");
    // The -t option makes unzip read every entry and check its CRC, a second opinion from outside
    // the library. The test needs unzip and a POSIX shell.
    std::string command = "unzip -tq '" + path + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(PackageOnDisk, SaveAsFromUpdateLeavesTheOldDocumentUntouched)
{
    std::string folder = ScratchFolder("pkg");
    std::string oldPath = folder + "/Old.ksa";
    std::string newPath = folder + "/New.ksa";
    std::string before = WriteSmallPackage(oldPath, "<old/>");

    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKS(oldPath.c_str(), kContainerUpdate, file, Sample_QELTFileSystem::getInstance(),
                               "Old.xks", nullptr),
              nullptr);
    WriteAsset(*file, "Symbol 1.xml", "<changed/>", kRootLibrary);
    WriteAsset(*file, "M 1.dat", Binary(), kRootBin);
    // Changes made during an update stay away from the old package, even before any save is tried.
    EXPECT_EQ(ReadDiskFile(oldPath), before);

    // A save that cannot finish leaves everything as it was, and nothing beside it.
    std::string badPath = folder + "/missing/New.ksa";
    // The target's folder does not exist and the save must not create it. The failed close leaves
    // the document open with its changes, which is what lets the next CloseXKS save them to a good
    // path.
    EXPECT_NE(CWadrel::CloseXKS(file, badPath.c_str(), "New.xks", "Old.xks"), nullptr);
    EXPECT_EQ(ReadDiskFile(oldPath), before);
    EXPECT_FALSE(stdfs::exists(folder + "/missing"));

    ASSERT_EQ(CWadrel::CloseXKS(file, newPath.c_str(), "New.xks", "Old.xks"), nullptr);
    EXPECT_EQ(ReadDiskFile(oldPath), before);
    // Exactly Old.ksa and New.ksa may remain, so a temporary file left by either the failed or the
    // successful save would raise the count.
    size_t entries = 0;
    for (const auto& entry : stdfs::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);  // no sibling left behind

    ASSERT_EQ(CWadrel::OpenXKS(newPath.c_str(), kContainerRead, file, Sample_QELTFileSystem::getInstance(), nullptr,
                               nullptr),
              nullptr);
    EXPECT_EQ(ReadAsset(*file, "Symbol 1.xml", kRootLibrary), "<changed/>");
    EXPECT_EQ(ReadAsset(*file, "M 1.dat", kRootBin), Binary());
    IKSItem* item = nullptr;
    ASSERT_EQ(file->findFolderItem("../New.xks", item, kRootLibrary)->m_number, 2);
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    // The leading space and the closing $ tie the match to a whole entry name. The second command
    // must fail, and since the first one passed on the same package, that failure means the old
    // name is absent.
    std::string command = "unzip -l '" + newPath + "' | grep -q ' New.xks$'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    command = "unzip -l '" + newPath + "' | grep -q ' Old.xks$'";
    EXPECT_NE(std::system(command.c_str()), 0);
}

TEST(PackageOnDisk, ANewDocumentReplacesTheOldOneOnlyWhenComplete)
{
    std::string folder = ScratchFolder("pkg");
    std::string path = folder + "/Doc.ksa";
    std::string before = WriteSmallPackage(path, "<first/>");
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKS(path.c_str(), kContainerNew, file, Sample_QELTFileSystem::getInstance(), "Doc.xks",
                               nullptr),
              nullptr);
    WriteAsset(*file, "Symbol 1.xml", "<second/>", kRootLibrary);
    // Opening for new at an existing path must not empty the old file; until the close a reader
    // still sees the first document in full.
    EXPECT_EQ(ReadDiskFile(path), before);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(ReadDiskFile(path), before);
    ASSERT_EQ(CWadrel::OpenXKS(path.c_str(), kContainerRead, file, Sample_QELTFileSystem::getInstance(), nullptr,
                               nullptr),
              nullptr);
    EXPECT_EQ(ReadAsset(*file, "Symbol 1.xml", kRootLibrary), "<second/>");
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

TEST(PackageOnDisk, DamagedPackagesFailToOpenWithARecord)
{
    std::string folder = ScratchFolder("pkg");
    // An empty file, a bare four-byte signature, plain text and 100 zero bytes. The last needs the
    // count constructor, as a literal would end at its first zero.
    const std::string damaged[] = {"", "PK\x03\x04", "not a package at all", std::string(100, '\0')};
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        WriteDiskFile(folder + "/Bad.ksa", bytes);
        CXKSFile* file = nullptr;
        // A failed open must leave the file pointer null as well as return a record, so there is
        // nothing to close afterwards.
        xqelt::QELTError* error = CWadrel::OpenXKS((folder + "/Bad.ksa").c_str(), kContainerRead, file,
                                                   Sample_QELTFileSystem::getInstance(), nullptr, nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->m_severity, 3);
        EXPECT_EQ(file, nullptr);
    }
    CXKSFile* file = nullptr;
    EXPECT_NE(CWadrel::OpenXKS((folder + "/Absent.ksa").c_str(), kContainerRead, file,
                               Sample_QELTFileSystem::getInstance(), nullptr, nullptr),
              nullptr);
}

// --- folders on disk -------------------------------------------------------------

TEST(FolderOnDisk, LayoutHoldsTheDocumentFileBesideTheStandardFolders)
{
    // The document goes into a subfolder of the scratch folder that the open itself has to create.
    // The standard folders must be there even though no asset is written.
    std::string folder = ScratchFolder("doc") + "/Doc";
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    WriteReserved(*file, kReservedMetadata, "<metadata/>");
    WriteReserved(*file, kReservedMobileSettings, "<mobile/>");
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(stdfs::is_regular_file(folder + "/Doc.xks"));
    EXPECT_TRUE(stdfs::is_directory(folder + "/LIBRARY"));
    EXPECT_TRUE(stdfs::is_directory(folder + "/bin"));
    EXPECT_TRUE(stdfs::is_directory(folder + "/META-INF"));
    // Reserved files are found at the document's root under fixed names, not inside the asset
    // folders.
    EXPECT_EQ(ReadDiskFile(folder + "/metadata.xml"), "<metadata/>");
    EXPECT_EQ(ReadDiskFile(folder + "/MobileSettings.xml"), "<mobile/>");
}

TEST(FolderOnDisk, SymbolicLinksOutOfTheFolderAreNeverFollowed)
{
    std::string scratch = ScratchFolder("doc");
    std::string folder = scratch + "/Doc";
    std::string outside = scratch + "/outside";
    stdfs::create_directories(outside);
    WriteDiskFile(outside + "/precious.txt", "keep me");
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    WriteAsset(*file, "sub/Symbol.xml", "<s/>", kRootLibrary);
    // The links are planted while the document is open, so a check made once at opening would miss
    // them. The asset written just before makes sure that "sub" exists to hold one.
    stdfs::create_directory_symlink(outside, folder + "/LIBRARY/link");
    stdfs::create_directory_symlink(outside, folder + "/LIBRARY/sub/evil");
    stdfs::create_symlink(outside + "/precious.txt", folder + "/bin/precious.txt");

    xqelt::IQELTOutputStream* out = nullptr;
    EXPECT_NE(file->openWriteAsset("link/new.txt", out, nullptr, true, kCompressionStored, kRootLibrary, nullptr,
                                   false),
              nullptr);
    EXPECT_EQ(out, nullptr);
    // Here the last component itself is a link to an existing file; in the call above it was a
    // folder on the way.
    EXPECT_NE(file->openWriteAsset("precious.txt", out, nullptr, true, kCompressionStored, kRootBin, nullptr, false),
              nullptr);
    xqelt::IQELTInputStream* in = nullptr;
    EXPECT_NE(file->openReadAsset("link/precious.txt", in, kRootLibrary), nullptr);
    EXPECT_NE(file->openReadAsset("precious.txt", in, kRootBin), nullptr);
    EXPECT_EQ(in, nullptr);

    IKSItem* sub = nullptr;
    ASSERT_EQ(file->findFolderItem("sub/", sub, kRootLibrary), nullptr);
    ASSERT_NE(sub, nullptr);
    // The folder holds a link to the outside. Deleting must remove the link itself and not walk
    // through it, which the surviving precious.txt confirms at the end.
    EXPECT_EQ(file->deleteFolder(sub), nullptr);
    EXPECT_FALSE(stdfs::exists(folder + "/LIBRARY/sub"));
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);

    EXPECT_EQ(ReadDiskFile(outside + "/precious.txt"), "keep me");
    EXPECT_FALSE(stdfs::exists(outside + "/new.txt"));
    EXPECT_FALSE(stdfs::exists(outside + "/Symbol.xml"));
}

TEST(FolderOnDisk, ContentsListFromADocumentIsCheckedLineByLine)
{
    std::string scratch = ScratchFolder("doc");
    std::string folder = scratch + "/Doc";
    // This file really exists where "LIBRARY/../../secret.txt" leads, so a test for existence
    // alone would let that line through.
    WriteDiskFile(scratch + "/secret.txt", "secret");
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    WriteAsset(*file, "A.xml", "<a/>", kRootLibrary);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    // The list is replaced after a proper close. Of its five lines one is valid; the others step
    // out of the folder, are absolute, hide the dots in character references, or name a file that
    // does not exist. The open must succeed and drop those four.
    WriteDiskFile(folder + "/META-INF/contents.txt",
                  "LIBRARY/A.xml\nLIBRARY/../../secret.txt\n/etc/passwd\nLIBRARY/&#046&#046/x\nLIBRARY/Ghost.xml\n");
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerRead, file, getExplodedXKSContainerFactory(), nullptr,
                                     nullptr),
              nullptr);
    EXPECT_EQ(List(*file, kRootLibrary), (std::vector<std::string>{"A.xml"}));
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

TEST(FolderOnDisk, VersionPreParseReadsTheRootElementOfTheMainFile)
{
    std::string folder = ScratchFolder("doc") + "/Doc";
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    // The sample puts a declaration and a comment before the root element, and mixes single and
    // double quotes with an escaped ampersand, so the parse has to cope with all of them.
    WriteDiskFile(folder + "/DOMDocument.xml",
                  "<?xml version=\"1.0\"?>\n<!-- made here -->\n<DOMDocument xmlns=\"x\" xksVersion=\"2.3\" "
                  "creatorName='Kesto &amp; Co' platform=\"Linux\" creatorInfo=\"Kesto Pro\" versionMajor=\"13\" "
                  "versionMinor=\"1\" buildNumber=\"412\" width=\"550\">\n<timelines/></DOMDocument>");
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerRead, file, getExplodedXKSContainerFactory(), nullptr,
                                     nullptr),
              nullptr);
    CXKCoreDocAttributes attributes;
    // The default is checked first, so that the later "2.3" can only have come from the parse.
    EXPECT_STREQ(attributes.m_xksVersion, "0.0");
    // A null name selects the document's main file. A name that leads out of the folder is refused
    // further down.
    ASSERT_EQ(file->preParseXKSFileVersion(attributes, nullptr), nullptr);
    EXPECT_STREQ(attributes.m_xksVersion, "2.3");
    EXPECT_STREQ(attributes.m_applicationName, "Kesto & Co");
    EXPECT_STREQ(attributes.m_platform, "Linux");
    EXPECT_STREQ(attributes.m_creatorInfo, "Kesto Pro");
    EXPECT_EQ(attributes.m_majorVersion, 13);
    EXPECT_EQ(attributes.m_minorVersion, 1);
    EXPECT_EQ(attributes.m_buildNumber, 412);
    EXPECT_NE(file->preParseXKSFileVersion(attributes, "../DOMDocument.xml"), nullptr);
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace

namespace {

TEST(PackageInMemory, TheClipboardPackageIsAZipWithTheStoredMimetypeFirst)
{
    InMemoryPKG_QELTFileSystem fs;
    std::unique_ptr<xqelt::IQELTFile> main(fs.openFile("kestoMemoryFile.ksa", xqelt::kQELTOpenWrite));
    ASSERT_NE(main, nullptr);
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKS(main->getName(), kContainerNew, file, &fs, nullptr, nullptr), nullptr);
    // Released only after the open, because the name passed to it came from this object.
    main.reset();
    WriteAsset(*file, "Symbol 1.xml", "<symbol/>", kRootLibrary);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    // Temporary files used while writing must be gone once the close has finished.
    EXPECT_EQ(fs.tempFileCount(), 0u);
    const char* data = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(fs.mainFile().getFileData(data, size));
    // Copies the bytes, since the pointer still belongs to the file system and is not detached
    // here.
    std::string bytes(data, size);
    ASSERT_GT(bytes.size(), 60u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    std::string path = ScratchFolder("mem") + "/clip.ksa";
    WriteDiskFile(path, bytes);
    std::string command = "unzip -tq '" + path + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
