// Compound files on disk: created, committed beside the old file and renamed
// over it, opened again, refused when damaged, and left untouched by a
// failed commit.
#include "corvanequib/Corvanequib.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace corvanequib;

namespace {

// The low two bits are 2, so StgCreateDocfile accepts it for writing, and unlike 0x11 it may
// replace an existing file.
constexpr uint32_t kCreateMode = 0x11012;

// Tests share names such as doc.ksa and do not remove their files. Those that count files or
// expect none at the start need a folder without leftovers.
std::string Scratch(const char* name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    std::filesystem::path folder = root ? root : std::filesystem::temp_directory_path();
    return (folder / name).string();
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the stream or replaces an existing one, since 0x1011 carries the create bit. A failed
// ASSERT leaves only this helper, not the calling test.
void Put(Storage* storage, const char* name, const std::string& text)
{
    Stream* stream = nullptr;
    ASSERT_EQ(storage->CreateStream(name, 0x1011, &stream), kOK);
    uint32_t written = 0;
    ASSERT_EQ(stream->Write(text.data(), static_cast<uint32_t>(text.size()), &written), kOK);
    stream->Release();
}

std::string Get(Storage* storage, const char* name)
{
    Stream* stream = nullptr;
    // A text instead of an empty string keeps a missing stream apart from one that exists with no
    // bytes.
    if (storage->OpenStream(name, 0x10, &stream) != kOK)
        return "<none>";
    uint64_t size = 0;
    stream->Stat(&size);
    std::string bytes(size, '\0');
    uint32_t read = 0;
    stream->Read(bytes.data(), static_cast<uint32_t>(size), &read);
    stream->Release();
    return bytes;
}

// The hook receives nothing but the step's name, so the step that is to fail reaches FailStep
// through this variable. Null lets every step pass.
const char* g_failStep = nullptr;
bool FailStep(const char* step)
{
    return g_failStep && std::string(step) == g_failStep;
}

}  // namespace

// The three streams take different ways through the format: a few bytes go to the small-stream
// area, 5000 bytes exceed its limit of 4096 and get sectors of their own, and the empty one has a
// directory entry only.
TEST(CorvanequibFileTest, CommittedFileOpensWithEveryStreamAndSignature)
{
    const std::string path = Scratch("doc.ksa");
    Storage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &storage), kOK);
    // Nothing is on disk before the commit.
    EXPECT_FALSE(std::filesystem::exists(path));
    Put(storage, "Contents", "record");
    Put(storage, "P 1 1700000000", std::string(5000, 'p'));  // beyond the small-stream limit
    Put(storage, "S 2 1700000001", "");
    ASSERT_EQ(storage->Commit(0), kOK);
    storage->Release();

    EXPECT_EQ(StgIsStorageFile(path.c_str()), kOK);
    Storage* reopened = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), 0x10000, &reopened), kOK);
    EXPECT_EQ(reopened->StreamNames(),
              (std::vector<std::string>{"Contents", "P 1 1700000000", "S 2 1700000001"}));
    EXPECT_EQ(Get(reopened, "Contents"), "record");
    EXPECT_EQ(Get(reopened, "P 1 1700000000"), std::string(5000, 'p'));
    EXPECT_EQ(Get(reopened, "S 2 1700000001"), "");
    // Read only: no stream is made or written.
    Stream* stream = nullptr;
    // Each call asks for more than the storage's own mode, 0x10000, allows. 0x12 would be accepted
    // for this stream in a writable storage.
    EXPECT_EQ(reopened->CreateStream("x", 0x1011, &stream), kErrAccessDenied);
    EXPECT_EQ(reopened->OpenStream("Contents", 0x12, &stream), kErrAccessDenied);
    reopened->Release();

    // No temporary file is left in the folder.
    int files = 0;
    // The temporary name is ".doc.ksa." with six more characters, so it contains "doc.ksa" and
    // would be counted too. One match means that only the finished file is there.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += entry.path().filename().string().find("doc.ksa") != std::string::npos;
    EXPECT_EQ(files, 1);
}

// Only "Contents" is changed after reopening; "P 1 1" must survive because a commit writes all
// streams into a new file and not just the changed ones.
TEST(CorvanequibFileTest, TransactedCommitReplacesTheFileAndKeepsUnchangedStreams)
{
    const std::string path = Scratch("doc.ksa");
    Storage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &storage), kOK);
    Put(storage, "Contents", "v1");
    Put(storage, "P 1 1", "page");
    ASSERT_EQ(storage->Commit(0), kOK);
    storage->Release();
    ::chmod(path.c_str(), 0640);

    ASSERT_EQ(StgOpenStorage(path.c_str(), 0x10022, &storage), kOK);
    Put(storage, "Contents", "v2");
    // Uncommitted changes never reach the file.
    const std::string before = FileBytes(path);
    // Takes the storage back to the state loaded from the file, so v1 must return although the
    // working stream was replaced. This would fail if both states shared their bytes.
    storage->Revert();
    EXPECT_EQ(Get(storage, "Contents"), "v1");
    Put(storage, "Contents", "v2");
    ASSERT_EQ(storage->Commit(0), kOK);
    storage->Release();
    EXPECT_NE(FileBytes(path), before);

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 0640 can only come from the replaced file: mkstemp alone would leave 0600, and a usual mask
    // of 022 would give a new file 0644.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(StgOpenStorage(path.c_str(), 0x10000, &storage), kOK);
    EXPECT_EQ(Get(storage, "Contents"), "v2");
    EXPECT_EQ(Get(storage, "P 1 1"), "page");
    storage->Release();
}

TEST(CorvanequibFileTest, FailedCommitLeavesTheFileByteIdentical)
{
    const std::string path = Scratch("doc.ksa");
    Storage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &storage), kOK);
    Put(storage, "Contents", "good");
    ASSERT_EQ(storage->Commit(0), kOK);
    storage->Release();
    const std::string good = FileBytes(path);

    // These are the names that WriteFileAtomically passes to Fault, in the order it reaches them.
    // "build" fails before a temporary file exists; the other three have one to remove.
    for (const char* step : {"build", "write", "sync", "rename"}) {
        SCOPED_TRACE(step);
        g_failStep = step;
        SetCommitFaultHook(&FailStep);
        // Each step is tried in two ways: 0x10022 opens the existing file, and 0 stands for
        // creating a new storage over it. In both cases the old file must survive.
        for (uint32_t mode : {0x10022u, 0u}) {
            Storage* other = nullptr;
            if (mode)
                ASSERT_EQ(StgOpenStorage(path.c_str(), mode, &other), kOK);
            else
                ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &other), kOK);
            Put(other, "Contents", "half");
            EXPECT_EQ(other->Commit(0), kErrWriteFault);
            other->Release();
            // Compared byte by byte with the first commit, so even a rewrite with equal streams
            // but another layout would be noticed.
            EXPECT_EQ(FileBytes(path), good);
        }
        // The hook is global, so it has to be taken out before other commits run, in this test or
        // a later one.
        SetCommitFaultHook(nullptr);
    }
    g_failStep = nullptr;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += entry.path().filename().string().find("doc.ksa") != std::string::npos;
    EXPECT_EQ(files, 1);
}

TEST(CorvanequibFileTest, OpeningAndCreatingReportStorageErrors)
{
    const std::string missing = Scratch("missing.ksa");
    // Starts with a value that is not null, so the check below shows that a failed open clears the
    // pointer itself.
    Storage* storage = reinterpret_cast<Storage*>(1);
    EXPECT_EQ(StgOpenStorage(missing.c_str(), 0x10000, &storage), kErrFileNotFound);
    EXPECT_EQ(storage, nullptr);
    EXPECT_EQ(StgIsStorageFile(missing.c_str()), kErrFileNotFound);

    const std::string text = Scratch("text.ksa");
    // Longer than eight bytes, so it is refused for its contents and not for its length.
    std::ofstream(text) << "not a compound file";
    EXPECT_EQ(StgIsStorageFile(text.c_str()), kFalse);
    EXPECT_EQ(StgOpenStorage(text.c_str(), 0x10000, &storage), kErrInvalidHeader);
    // 0x11 may write but lacks the create bit, so an existing file is not replaced, whatever it
    // contains.
    EXPECT_EQ(StgCreateDocfile(text.c_str(), 0x11, 0, &storage), kErrFileExists);
    EXPECT_EQ(StgCreateDocfile(Scratch("no/such/folder.ksa").c_str(), kCreateMode, 0, &storage), kErrPathNotFound);
    // 0x10 & 0x3 is 0, a mode that cannot write. It is refused before the path is looked at, hence
    // not kErrFileExists.
    EXPECT_EQ(StgCreateDocfile(text.c_str(), 0x10, 0, &storage), kErrInvalidFunction);

    // A read-only file opens for reading only.
    ASSERT_EQ(StgCreateDocfile(Scratch("ro.ksa").c_str(), kCreateMode, 0, &storage), kOK);
    Put(storage, "Contents", "x");
    ASSERT_EQ(storage->Commit(0), kOK);
    storage->Release();
    ::chmod(Scratch("ro.ksa").c_str(), 0444);
    // Holds for root as well, since StgOpenStorage looks at the write bits besides asking
    // access().
    EXPECT_EQ(StgOpenStorage(Scratch("ro.ksa").c_str(), 0x10022, &storage), kErrAccessDenied);
    ASSERT_EQ(StgOpenStorage(Scratch("ro.ksa").c_str(), 0x10000, &storage), kOK);
    storage->Release();

    // Stream names longer than a compound file holds are refused.
    ASSERT_EQ(StgCreateTempDocfile(nullptr, 0x04011012, 0, &storage), kOK);
    Stream* stream = nullptr;
    // A directory entry has room for 32 UTF-16 units including the closing zero, so 31 characters
    // are the longest name and 32 are refused.
    EXPECT_EQ(storage->CreateStream(std::string(32, 'a').c_str(), 0x1011, &stream), kErrInvalidName);
    EXPECT_EQ(storage->CreateStream(std::string(31, 'a').c_str(), 0x1011, &stream), kOK);
    stream->Release();
    storage->Release();
}

TEST(CorvanequibFileTest, DamagedFilesAreRefusedWithoutCrashing)
{
    const std::string path = Scratch("doc.ksa");
    Storage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &storage), kOK);
    // 300 bytes are kept in the small-stream area and 9000 in sectors of their own, so the damage
    // below can hit both kinds of storage.
    Put(storage, "Contents", std::string(300, 'c'));
    Put(storage, "P 1 1", std::string(9000, 'p'));
    ASSERT_EQ(storage->Commit(0), kOK);
    storage->Release();
    const std::string good = FileBytes(path);

    // Truncations and scribbles over every part: each either opens with
    // streams no longer than the file or is refused.
    int refused = 0;
    // Eight bytes are the signature alone, which passes the first check and is too short for the
    // root entry lookup. 512 leaves little more than a header, and the last cut removes a single
    // byte.
    for (size_t cut : {size_t(8), size_t(512), good.size() / 2, good.size() - 1}) {
        const std::string bytes = good.substr(0, cut);
        Storage* damaged = nullptr;
        const int32_t result = StgOpenStorageOnMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                      0x10, &damaged);
        if (result == kOK)
            damaged->Release();
        else
            ++refused;
    }
    EXPECT_GT(refused, 0);
    // Starts behind the signature, as a change there would be refused at once. 97 does not divide
    // the sector size, so the positions inside a sector keep shifting: 8, 105, 202 and so on.
    for (size_t at = 8; at < good.size(); at += 97) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(~bytes[at]);
        Storage* damaged = nullptr;
        if (StgOpenStorageOnMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0x10, &damaged) == kOK) {
            for (const std::string& name : damaged->StreamNames())
                EXPECT_LE(Get(damaged, name.c_str()).size(), bytes.size());
            damaged->Release();
        }
    }
}

// A root entry with sibling links (a damaged directory): the siblings lie
// outside the tree, so the file opens with the streams it holds, as it
// would without them, and the caller's bytes stay as they were.
TEST(CorvanequibFileTest, SiblingsOfTheRootEntryAreLeftOutside)
{
    const std::string path = Scratch("root-siblings.ksa");
    Storage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &storage), kOK);
    Put(storage, "Contents", "record");
    Put(storage, "P 1 1", std::string(700, 'p'));
    ASSERT_EQ(storage->Commit(0), kOK);
    storage->Release();
    const std::string good = FileBytes(path);
    ASSERT_GE(good.size(), 0x34u);
    const unsigned shift = static_cast<uint8_t>(good[0x1E]);
    uint32_t directory = 0;
    std::memcpy(&directory, good.data() + 0x30, 4);
    // The same calculation as in LoadStreams: with shift 9 and directory sector 3 the root entry
    // starts at 4 << 9 = 2048, and its links are at 2116 and 2120.
    const size_t root = (size_t{directory} + 1) << shift;
    ASSERT_LE(root + 0x4C, good.size());
    // One link at a time, because either of them alone must be enough to trigger the removal.
    for (size_t link : {size_t{0x44}, size_t{0x48}}) {
        SCOPED_TRACE(link);
        std::string bytes = good;
        // Anything other than 0xFFFFFFFF counts as a link. Entry 1 exists in this file, so the
        // link leads to a real entry.
        const uint32_t sibling = 1;
        std::memcpy(bytes.data() + root + link, &sibling, 4);
        const std::string given = bytes;
        Storage* opened = nullptr;
        ASSERT_EQ(StgOpenStorageOnMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0x10, &opened),
                  kOK);
        EXPECT_EQ(opened->StreamNames(), (std::vector<std::string>{"Contents", "P 1 1"}));
        EXPECT_EQ(Get(opened, "Contents"), "record");
        EXPECT_EQ(Get(opened, "P 1 1"), std::string(700, 'p'));
        opened->Release();
        // The links are cleared in a copy made by LoadStreams; the buffer passed in must still
        // contain the damaged link.
        EXPECT_EQ(bytes, given);
    }
}
