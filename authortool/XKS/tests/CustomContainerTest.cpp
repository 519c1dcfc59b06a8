// The folder and memory containers as the library sees them.
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/MemContainer.h"
#include "XKS/WadrelClient.h"
#include "XKSTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>

using namespace wadr;
using namespace xkstest;
namespace stdfs = std::filesystem;

namespace {

using ContainerPtr = std::unique_ptr<ICustomContainer>;
using EntryPtr = std::unique_ptr<ICustomContainerEntry>;

// Checks the return code against the expected one and hands the container to the caller. Calls
// that expect a failure drop the result, which is then an empty pointer.
ContainerPtr Open(ICustomContainerFactory* factory, const std::string& id, CWadrel_Container_OpenMode mode,
                  int32_t expected = kCCOK)
{
    ICustomContainer* container = nullptr;
    EXPECT_EQ(factory->openCustomContainer(id.c_str(), mode, container, nullptr), expected) << id;
    return ContainerPtr(container);
}

// Returns void because the ASSERT macros need that. A failed ASSERT leaves only this helper; the
// calling test goes on.
void Write(ICustomContainer& container, const char* path, const std::string& bytes)
{
    ICustomContainerEntry* raw = nullptr;
    // The last argument says whether the file must exist already: false gives an entry for a new
    // path, true answers kCCNotFound for a missing one.
    ASSERT_EQ(container.getFile(path, raw, false), kCCOK);
    EntryPtr entry(raw);
    xqelt::IQELTOutputStream* out = nullptr;
    ASSERT_EQ(entry->openOutputStream(out, nullptr, false), kCCOK);
    EXPECT_EQ(out->writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), bytes.size());
    // Deleting the stream is what finishes the write, and it frees the entry for another stream.
    delete out;
}

// The container keeps the place in the walk, so two walks of one container cannot be interleaved.
// Each entry given out belongs to the caller, and its name is copied before the entry goes.
std::vector<std::string> Walk(ICustomContainer& container)
{
    std::vector<std::string> names;
    ICustomContainerEntry* raw = nullptr;
    EXPECT_EQ(container.getFirstEntry(raw), kCCOK);
    while (raw) {
        EntryPtr entry(raw);
        const char* name = nullptr;
        entry->getName(name);
        names.push_back(name);
        // The end of the walk is a kCCOK with no entry. Without this reset the old pointer,
        // already owned by entry, would be taken for another one.
        raw = nullptr;
        EXPECT_EQ(container.getNextEntry(raw), kCCOK);
    }
    return names;
}

TEST(FolderContainer, OpensExistingFoldersAndMakesNewOnes)
{
    std::string folder = ScratchFolder("c") + "/Doc";
    // Opening for reading makes no folder, so a missing one is a failure.
    Open(getExplodedXKSContainerFactory(), folder, kContainerRead, kCCFailure);
    ContainerPtr made = Open(getExplodedXKSContainerFactory(), folder, kContainerNew);
    EXPECT_TRUE(stdfs::is_directory(folder));
    Open(getExplodedXKSContainerFactory(), folder, kContainerNew, kCCFailure);  // still open
    EXPECT_EQ(made->close(), kCCOK);
    // The object in made still exists here; it is close, not deletion, that lets the same folder
    // be opened again.
    ContainerPtr again = Open(getExplodedXKSContainerFactory(), folder, kContainerNew);
    EXPECT_EQ(again->close(), kCCOK);
}

TEST(FolderContainer, EntriesMakeTheirFoldersAndAnswerWithTheRightCodes)
{
    std::string folder = ScratchFolder("c") + "/Doc";
    ContainerPtr container = Open(getExplodedXKSContainerFactory(), folder, kContainerNew);
    ICustomContainerEntry* raw = nullptr;
    // Asking for a new file makes its parent folder at once, but the file itself appears on disk
    // only when it is written.
    ASSERT_EQ(container->getFile("LIBRARY/Symbol 1.xml", raw, false), kCCOK);
    EntryPtr file(raw);
    EXPECT_TRUE(stdfs::is_directory(folder + "/LIBRARY"));
    EXPECT_FALSE(stdfs::exists(folder + "/LIBRARY/Symbol 1.xml"));
    EXPECT_EQ(container->getFile("LIBRARY/missing.xml", raw, true), kCCNotFound);
    // Looking up a file in a folder that does not exist makes no folder.
    EXPECT_EQ(container->getFile("META-INF/contents.txt", raw, true), kCCNotFound);
    EXPECT_FALSE(stdfs::exists(folder + "/META-INF"));
    // The file is not on disk yet, so the wrong type can only come from the entry the container
    // holds in memory.
    EXPECT_EQ(container->getDirectory("LIBRARY/Symbol 1.xml", raw, false), kCCWrongType);

    xqelt::IQELTOutputStream* out = nullptr;
    ASSERT_EQ(file->openOutputStream(out, nullptr, false), kCCOK);
    out->writeBytes(reinterpret_cast<const uint8_t*>("abc"), 3);
    xqelt::IQELTInputStream* in = nullptr;
    // An entry has one stream at a time, whatever its direction: the open writer blocks a reader,
    // and below the open reader blocks a second one.
    EXPECT_EQ(file->openInputStream(in), kCCStreamOpen);
    delete out;
    ASSERT_EQ(file->openInputStream(in), kCCOK);
    xqelt::IQELTInputStream* second = nullptr;
    EXPECT_EQ(file->openInputStream(second), kCCStreamOpen);
    EXPECT_EQ(ReadStream(*in), "abc");
    delete in;

    // Removed: gone from the walk, the disk decides existence, the same path revives it.
    EXPECT_EQ(file->remove(), kCCOK);
    EXPECT_FALSE(stdfs::exists(folder + "/LIBRARY/Symbol 1.xml"));
    // The parent folder was listed as an entry of its own when the file was asked for, so it
    // outlives the file.
    EXPECT_EQ(Walk(*container), (std::vector<std::string>{"LIBRARY"}));
    // Written past the container, which learns of the file only by looking at the disk.
    WriteDiskFile(folder + "/LIBRARY/Symbol 1.xml", "on disk");
    CustomContainerEntryType type = kEntryTypeNone;
    EXPECT_EQ(container->entryExists("LIBRARY/Symbol 1.xml", type), kCCOK);
    EXPECT_EQ(type, kEntryTypeFile);
    ASSERT_EQ(container->getFile("LIBRARY/Symbol 1.xml", raw, true), kCCOK);
    EntryPtr revived(raw);
    uint64_t size = 0;
    EXPECT_EQ(revived->getSize(size), kCCOK);
    // The 7 bytes are those of "on disk", not the 3 of the removed "abc".
    EXPECT_EQ(size, 7u);
    uint32_t crc = 0;
    EXPECT_EQ(revived->getCRC32(crc), kCCNoCRC);
    container->close();
}

TEST(FolderContainer, AFailedWriteNeverReplacesTheFileOnDisk)
{
    std::string folder = ScratchFolder("c") + "/Doc";
    ContainerPtr container = Open(getExplodedXKSContainerFactory(), folder, kContainerNew);
    Write(*container, "bin/data.dat", "old bytes");
    ICustomContainerEntry* raw = nullptr;
    ASSERT_EQ(container->getFile("bin/data.dat", raw, true), kCCOK);
    EntryPtr entry(raw);
    xqelt::IQELTOutputStream* out = nullptr;
    ASSERT_EQ(entry->openOutputStream(out, nullptr, false), kCCOK);
    // The new bytes are kept apart from the file until the stream is deleted, so a write that
    // breaks off halfway leaves the old content whole.
    out->writeBytes(reinterpret_cast<const uint8_t*>("new"), 3);
    EXPECT_EQ(ReadDiskFile(folder + "/bin/data.dat"), "old bytes");  // not truncated while writing
    delete out;
    EXPECT_EQ(ReadDiskFile(folder + "/bin/data.dat"), "new");
    container->close();
}

TEST(FolderContainer, HostileEntryPathsAreRefused)
{
    std::string scratch = ScratchFolder("c");
    std::string folder = scratch + "/Doc";
    ContainerPtr container = Open(getExplodedXKSContainerFactory(), folder, kContainerNew);
    // In turn: a climb out, an absolute path, a climb from inside a folder, the same with
    // backslashes, "../x" spelled with character numbers (46 is a dot, 47 a slash), and an empty
    // path. A check of the raw text for "../" alone would let the last three through.
    const char* hostile[] = {"../x", "/tmp/x", "LIBRARY/../../x", "LIBRARY\\..\\..\\x", "&#046&#046&#047x", ""};
    for (const char* path : hostile) {
        SCOPED_TRACE(path);
        ICustomContainerEntry* raw = nullptr;
        EXPECT_EQ(container->getFile(path, raw, false), kCCFailure);
        EXPECT_EQ(container->getDirectory(path, raw, false), kCCFailure);
        EXPECT_EQ(raw, nullptr);
        // Starts as a file so that the expected kEntryTypeNone must have been written by the call.
        CustomContainerEntryType type = kEntryTypeFile;
        container->entryExists(path, type);
        EXPECT_EQ(type, kEntryTypeNone);
    }
    // Both ends of a move or copy are paths to check: here the source climbs out, in the next call
    // the destination does.
    EXPECT_EQ(container->moveDirectory("../..", "x"), kCCFailure);
    EXPECT_EQ(container->copyDirectory("LIBRARY", "../stolen", false), kCCFailure);
    EXPECT_FALSE(stdfs::exists(scratch + "/stolen"));
    container->close();
}

// "ab/y.xml" begins with the text "a" but does not lie in the folder "a". Matching by bare prefix
// would delete it, so the match has to end at a slash.
TEST(FolderContainer, DeletingADirectoryKeepsSiblingsWhoseNamesShareItsStart)
{
    std::string folder = ScratchFolder("c") + "/Doc";
    ContainerPtr container = Open(getExplodedXKSContainerFactory(), folder, kContainerNew);
    Write(*container, "a/x.xml", "1");
    Write(*container, "ab/y.xml", "2");
    EXPECT_EQ(container->deleteDirectory("a"), kCCOK);
    EXPECT_FALSE(stdfs::exists(folder + "/a"));
    EXPECT_EQ(ReadDiskFile(folder + "/ab/y.xml"), "2");
    EXPECT_EQ(Walk(*container), (std::vector<std::string>{"ab", "ab/y.xml"}));
    EXPECT_EQ(container->deleteDirectory("never"), kCCNotFound);
    container->close();
}

TEST(FolderContainer, SaveAsCopiesEveryKnownEntryToTheNewFolder)
{
    std::string scratch = ScratchFolder("c");
    ContainerPtr container = Open(getExplodedXKSContainerFactory(), scratch + "/Old", kContainerNew);
    Write(*container, "LIBRARY/a/S.xml", "<s/>");
    Write(*container, "bin/M.dat", "bytes");
    EXPECT_EQ(container->saveAs((scratch + "/New").c_str()), kCCOK);
    // The folders bin and LIBRARY/a are made in the new place too, and the old files stay where
    // they were.
    EXPECT_EQ(ReadDiskFile(scratch + "/New/LIBRARY/a/S.xml"), "<s/>");
    EXPECT_EQ(ReadDiskFile(scratch + "/New/bin/M.dat"), "bytes");
    EXPECT_EQ(ReadDiskFile(scratch + "/Old/bin/M.dat"), "bytes");
    container->close();
}

TEST(FolderContainer, DumpNamesTheMonthsOfHeldStamps)
{
    // The first and last month, where an index that is off by one would give a wrong name or run
    // past the list. Months count from 1 in the encoded stamp.
    const struct {
        int month;
        const char* name;
    } cases[] = {{1, "January"}, {12, "December"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = ScratchFolder(c.name) + "/Doc";
        ContainerPtr container = Open(getExplodedXKSContainerFactory(), folder, kContainerNew);
        ICustomContainerEntry* raw = nullptr;
        ASSERT_EQ(container->getFile("bin/M.dat", raw, false), kCCOK);
        EntryPtr entry(raw);
        uint32_t stamp = 0;
        ASSERT_EQ(CXKSFile::EncodeModDateTime(stamp, 2024, c.month, 5, 10, 20, 30), 0);
        xqelt::IQELTOutputStream* out = nullptr;
        // The stamp is handed over with the stream, and the dump is taken while that stream is
        // still open, so it shows the date the entry holds and not one read from a finished file.
        ASSERT_EQ(entry->openOutputStream(out, &stamp, false), kCCOK);
        char* text = nullptr;
        size_t length = 0;
        FILE* memory = open_memstream(&text, &length);
        getExplodedXKSContainerFactory()->dumpContainers(memory);
        // Closing the memory file settles text and length; they must not be read before. The
        // buffer then has to be released with free.
        std::fclose(memory);
        std::string dump(text, length);
        std::free(text);
        EXPECT_NE(dump.find(std::string("ModDate: ") + c.name + " 5, 2024  10:20:30"), std::string::npos) << dump;
        // rfind with position 0 can match only at the start, which makes it a test for a prefix.
        EXPECT_EQ(dump.rfind("BEGIN dumpContainers\n", 0), 0u);
        delete out;
        container->close();
    }
}

TEST(MemoryContainer, AWrittenDocumentReadsBackAsOftenAsNeeded)
{
    ContainerPtr container = Open(getMemContainerFactory(), "mem/doc", kContainerNew);
    ICustomContainerEntry* raw = nullptr;
    ASSERT_EQ(container->getFile("a.dat", raw, false), kCCOK);
    EntryPtr entry(raw);
    xqelt::IQELTOutputStream* out = nullptr;
    ASSERT_EQ(entry->openOutputStream(out, nullptr, false), kCCOK);
    out->writeBytes(reinterpret_cast<const uint8_t*>("abc"), 3);
    out->writeBytes(reinterpret_cast<const uint8_t*>("de"), 2);
    delete out;
    // The entry and the container object go, yet the bytes stay with the factory under "mem/doc",
    // which is how the readers below find them.
    entry.reset();
    container->close();
    container.reset();

    Open(getMemContainerFactory(), "mem/unknown", kContainerRead, kCCFailure);
    // The second round shows that closing and deleting a reader leaves the stored document and its
    // entry ready to be opened again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ContainerPtr reader = Open(getMemContainerFactory(), "mem/doc", kContainerRead);
        ASSERT_EQ(reader->getFile("a.dat", raw, true), kCCOK);
        EntryPtr read(raw);
        uint64_t size = 0;
        EXPECT_EQ(read->getSize(size), kCCOK);
        EXPECT_EQ(size, 5u);
        xqelt::IQELTInputStream* in = nullptr;
        ASSERT_EQ(read->openInputStream(in), kCCOK);
        xqelt::IQELTInputStream* second = nullptr;
        // Two readers are refused as well, even though neither would change the bytes.
        EXPECT_EQ(read->openInputStream(second), kCCStreamOpen);
        uint8_t buffer[4];
        EXPECT_EQ(in->readBytes(buffer, 4), 4u);
        // Five bytes through a buffer of four: the first read takes "abcd", the second only "e",
        // which lands at the front of the buffer.
        EXPECT_EQ(in->readBytes(buffer, 4), 1u);
        EXPECT_EQ(buffer[0], 'e');
        delete in;
        uint32_t stamp = 0;
        // The writer was opened with a null stamp, so there is no date to give.
        EXPECT_EQ(read->getModDateTime(stamp), kCCNoModDate);
        reader->close();
    }
}

TEST(MemoryContainer, ASecondWriteReplacesTheBytes)
{
    ContainerPtr container = Open(getMemContainerFactory(), "mem/rewrite", kContainerNew);
    Write(*container, "a.dat", "first version");
    // The second text is shorter on purpose: writing over the old bytes without dropping them
    // would leave "secondversion".
    Write(*container, "a.dat", "second");
    ICustomContainerEntry* raw = nullptr;
    ASSERT_EQ(container->getFile("a.dat", raw, true), kCCOK);
    EntryPtr entry(raw);
    xqelt::IQELTInputStream* in = nullptr;
    ASSERT_EQ(entry->openInputStream(in), kCCOK);
    EXPECT_EQ(ReadStream(*in), "second");
    delete in;
    container->close();
}

std::string DumpOf(ICustomContainerFactory* factory)
{
    char* text = nullptr;
    size_t length = 0;
    FILE* memory = open_memstream(&text, &length);
    factory->dumpContainers(memory);
    std::fclose(memory);
    std::string dump(text, length);
    std::free(text);
    return dump;
}

// The dump lists every container the factory holds, each with its live
// entries and a size line for each file, in this exact layout.
TEST(ContainerFactories, DumpListsContainersWithTheirLiveEntries)
{
    struct Case {
        const char* name;
        ICustomContainerFactory* factory;
        std::string id;
        // Forgetting is a method of the concrete factories, hence the casts; the folder and memory
        // classes share no call for it here.
        std::function<void(const char*)> forget;
        bool reopens;
    } cases[] = {{"folder", getExplodedXKSContainerFactory(), ScratchFolder("Dump") + "/Doc",
                  [](const char* id) {
                      static_cast<ExplodedXKSContainerFactory*>(getExplodedXKSContainerFactory())->deleteContainer(id);
                  },
                  true},
                 {"memory", getMemContainerFactory(), "mem/dumped",
                  [](const char* id) {
                      static_cast<MemContainerFactory*>(getMemContainerFactory())->deleteContainer(id);
                  },
                  false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerPtr container = Open(c.factory, c.id, kContainerNew);
        ASSERT_EQ(container->setMIMEType("application/x-test"), kCCOK);
        ICustomContainerEntry* raw = nullptr;
        ASSERT_EQ(container->getDirectory("d", raw, false), kCCOK);
        EntryPtr folder(raw);
        ASSERT_EQ(folder->create(), kCCOK);
        Write(*container, "d/f.bin", "abc");
        Write(*container, "gone.bin", "xy");
        ASSERT_EQ(container->getFile("gone.bin", raw, true), kCCOK);
        // The handle to the removed entry stays alive during the dump, so the dump has to go by
        // the entry's state and not by whether someone still holds it.
        EntryPtr gone(raw);
        ASSERT_EQ(gone->remove(), kCCOK);
        // Never written, but asking for it made a live entry, which the dump lists with size 0.
        ASSERT_EQ(container->getFile("never.bin", raw, false), kCCOK);
        EntryPtr never(raw);

        std::string dump = DumpOf(c.factory);
        // Entries come in path order, and a folder has no size line. A listed gone.bin would fall
        // between d/f.bin and never.bin and break this block apart.
        std::string block = "\t\tContainer: " + c.id + "\n\t\t\tMIMEType: application/x-test\n\t\t\td\n\t\t\td/f.bin\n"
                            "\t\t\t\tSize: 3\n\t\t\tnever.bin\n\t\t\t\tSize: 0\n";
        // Containers from other tests in the same process may still be with the factory, so the
        // block is searched for instead of comparing the whole dump.
        size_t at = dump.find(block);
        ASSERT_NE(at, std::string::npos) << dump;
        std::string after = dump.substr(at + block.size());
        // Only another container or the end may follow, which rules out extra entries after
        // never.bin.
        EXPECT_TRUE(after.rfind("\t\tContainer: ", 0) == 0 || after.rfind("END dumpContainers\n", 0) == 0) << dump;

        const std::string head = "BEGIN dumpContainers\n\tContainer Count: ";
        ASSERT_EQ(dump.rfind(head, 0), 0u) << dump;
        long count = std::strtol(dump.c_str() + head.size(), nullptr, 10);
        long listed = 0;
        // The leading newline ties the match to the start of a line; the first heading follows the
        // newline that ends the count.
        for (size_t pos = dump.find("\n\t\tContainer: "); pos != std::string::npos;
             pos = dump.find("\n\t\tContainer: ", pos + 1))
            ++listed;
        EXPECT_EQ(count, listed) << dump;
        // "END dumpContainers" and its newline are 19 characters.
        EXPECT_EQ(dump.substr(dump.size() - 19), "END dumpContainers\n");

        // Entries are released before their container, and the container is closed and deleted
        // before the factory is told to forget it.
        never.reset();
        gone.reset();
        folder.reset();
        container->close();
        container.reset();
        // A forgotten container leaves the dump: the memory one is gone for
        // good, the folder one opens again from the disk.
        c.forget(c.id.c_str());
        // The newline after the id keeps a longer id that starts the same from matching.
        EXPECT_EQ(DumpOf(c.factory).find("\t\tContainer: " + c.id + "\n"), std::string::npos);
        Open(c.factory, c.id, kContainerRead, c.reopens ? kCCOK : kCCFailure);
    }
}

// Returns a marker text on failure, because a function with a result cannot use ASSERT; the
// comparison in the test then fails with a readable value.
std::string ReadEntry(ICustomContainer& container, const char* path)
{
    ICustomContainerEntry* raw = nullptr;
    EXPECT_EQ(container.getFile(path, raw, true), kCCOK) << path;
    if (!raw)
        return "<missing>";
    EntryPtr entry(raw);
    xqelt::IQELTInputStream* in = nullptr;
    EXPECT_EQ(entry->openInputStream(in), kCCOK) << path;
    if (!in)
        return "<closed>";
    std::string bytes = ReadStream(*in);
    delete in;
    return bytes;
}

// A saved copy holds the live files with their bytes (empty ones too) and the
// created folders; removed entries stay behind.
TEST(MemoryContainer, SaveAsCopiesTheLiveEntries)
{
    ContainerPtr container = Open(getMemContainerFactory(), "mem/original", kContainerNew);
    ICustomContainerEntry* raw = nullptr;
    ASSERT_EQ(container->getDirectory("made", raw, false), kCCOK);
    EntryPtr made(raw);
    ASSERT_EQ(made->create(), kCCOK);
    Write(*container, "made/a.dat", "alpha");
    Write(*container, "gone.dat", "old");
    ASSERT_EQ(container->getFile("gone.dat", raw, true), kCCOK);
    EntryPtr gone(raw);
    ASSERT_EQ(gone->remove(), kCCOK);
    // No stream is ever opened, so this is the empty file that the copy must still contain.
    ASSERT_EQ(container->getFile("empty.dat", raw, false), kCCOK);
    EntryPtr empty(raw);
    EXPECT_EQ(container->saveAs("mem/copy"), kCCOK);
    container->close();

    ContainerPtr copy = Open(getMemContainerFactory(), "mem/copy", kContainerRead);
    // The copy lists its entries in path order, although "made" was created before "empty.dat".
    EXPECT_EQ(Walk(*copy), (std::vector<std::string>{"empty.dat", "made", "made/a.dat"}));
    EXPECT_EQ(ReadEntry(*copy, "made/a.dat"), "alpha");
    EXPECT_EQ(ReadEntry(*copy, "empty.dat"), "");
    CustomContainerEntryType type = kEntryTypeNone;
    // An absent entry is not an error for this question: the return code is kCCOK and the type
    // carries the answer.
    EXPECT_EQ(copy->entryExists("gone.dat", type), kCCOK);
    EXPECT_EQ(type, kEntryTypeNone);
    const char* mime = nullptr;
    EXPECT_EQ(copy->getMIMEType(mime), kCCOK);
    // No MIME type was set on the original, and that reads back as an empty string, not as null.
    EXPECT_STREQ(mime, "");
    const void* id = nullptr;
    EXPECT_EQ(copy->getContainerID(id), kCCOK);
    // The copy answers with its own id, not with that of the container it was saved from.
    EXPECT_STREQ(static_cast<const char*>(id), "mem/copy");
    copy->close();
}

TEST(ContainerException, NamesItsCodes)
{
    // The exception is a temporary that lives until the end of the whole statement, so the text
    // from what() is still valid while it is compared.
    EXPECT_STREQ(ccException(0).what(), "No error");
    EXPECT_STREQ(ccException(3).what(), "Entry could not be found in container");
    EXPECT_STREQ(ccException(5).what(), "File stream already open");
    EXPECT_STREQ(ccException(7).what(), "Unknown error");
}

}  // namespace
