/*
 * Checks storages that have no path, and the streams inside them, through the public calls alone.
 * Most tests make a temporary storage held by a StorageRef, fill it with WriteAll and compare with
 * ReadAll, which open and release a stream of their own each time. A storage is shared by the
 * calls within one test but never between tests, so their order does not matter.
 */
#include "corvanequib/Corvanequib.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvanequib;

namespace {

constexpr uint32_t kTempMode = 0x04011012;

// Releases the storage at the end of the scope, also when a failed ASSERT leaves the test early.
// It must not be copied, or the same storage would be released twice.
struct StorageRef {
    Storage* s = nullptr;
    ~StorageRef()
    {
        if (s)
            s->Release();
    }
};

std::string ReadAll(Storage* storage, const char* name)
{
    Stream* stream = nullptr;
    if (storage->OpenStream(name, 0x10, &stream) != kOK)
        return "<none>";
    uint64_t size = 0;
    stream->Stat(&size);
    std::string bytes(size, '\0');
    uint32_t read = 0;
    stream->Read(bytes.data(), static_cast<uint32_t>(size), &read);
    stream->Release();
    // Cut to what was really read, so a short read shows up as a shorter text and not as zero
    // bytes.
    return bytes.substr(0, read);
}

void WriteAll(Storage* storage, const char* name, const std::string& text)
{
    Stream* stream = nullptr;
    ASSERT_EQ(storage->CreateStream(name, 0x1011, &stream), kOK);
    uint32_t written = 0;
    ASSERT_EQ(stream->Write(text.data(), static_cast<uint32_t>(text.size()), &written), kOK);
    EXPECT_EQ(written, text.size());
    stream->Release();
}

}  // namespace

TEST(CorvanequibTest, TemporaryStorageRefusesANameAndAReadOnlyMode)
{
    Storage* storage = reinterpret_cast<Storage*>(1);
    EXPECT_EQ(StgCreateTempDocfile("x", kTempMode, 0, &storage), kErrInvalidFunction);
    EXPECT_EQ(storage, nullptr);
    EXPECT_EQ(StgCreateTempDocfile(nullptr, 0x10, 0, &storage), kErrInvalidFunction);
    EXPECT_EQ(StgCreateTempDocfile(nullptr, kTempMode, 0, nullptr), kErrInvalidFunction);
}

TEST(CorvanequibTest, StreamsAreWrittenReadSeekedAndReplaced)
{
    StorageRef ref;
    ASSERT_EQ(StgCreateTempDocfile(nullptr, kTempMode, 0, &ref.s), kOK);
    WriteAll(ref.s, "Contents", "hello world");
    EXPECT_EQ(ReadAll(ref.s, "Contents"), "hello world");
    EXPECT_EQ(ReadAll(ref.s, "P 1 2"), "<none>");

    Stream* stream = nullptr;
    ASSERT_EQ(ref.s->OpenStream("Contents", 0x12, &stream), kOK);
    uint64_t position = 0;
    EXPECT_EQ(stream->Seek(-5, kSeekEnd, &position), kOK);
    // The text has 11 bytes, and 11 - 5 = 6 is where "world" begins.
    EXPECT_EQ(position, 6u);
    char buffer[16] = {};
    uint32_t read = 0;
    // Asking for 16 bytes with only 5 left is no error; the count tells how many arrived.
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &read), kOK);
    EXPECT_EQ(std::string(buffer, read), "world");
    // The position is 11 after the read, so going back 100 would end before the start.
    EXPECT_EQ(stream->Seek(-100, kSeekCur, &position), kErrInvalidParameter);
    EXPECT_EQ(stream->SetSize(5), kOK);
    uint64_t size = 0;
    stream->Stat(&size);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(stream->LockRegion(0, 5, 2), kOK);
    EXPECT_EQ(stream->UnlockRegion(0, 5, 2), kOK);
    // The first unlock removed the region, so no lock is left to match.
    EXPECT_EQ(stream->UnlockRegion(0, 5, 2), kErrAccessDenied);

    Stream* clone = nullptr;
    ASSERT_EQ(stream->Clone(&clone), kOK);
    // The original was last at 11, past its new size of 5, so the clone goes to the start before
    // it copies.
    clone->Seek(0, kSeekSet, nullptr);
    StorageRef other;
    ASSERT_EQ(StgCreateTempDocfile(nullptr, kTempMode, 0, &other.s), kOK);
    Stream* target = nullptr;
    ASSERT_EQ(other.s->CreateStream("copy", 0x1011, &target), kOK);
    uint64_t in = 0, out = 0;
    // 100 is an upper limit: the copy ends with the 5 bytes the stream has.
    EXPECT_EQ(clone->CopyTo(target, 100, &in, &out), kOK);
    EXPECT_EQ(in, 5u);
    EXPECT_EQ(out, 5u);
    target->Release();
    clone->Release();
    stream->Release();
    EXPECT_EQ(ReadAll(other.s, "copy"), "hello");

    // Without the create bit an existing stream is not replaced.
    EXPECT_EQ(ref.s->CreateStream("Contents", 0x11, &stream), kErrFileExists);
    WriteAll(ref.s, "Contents", "new");
    EXPECT_EQ(ReadAll(ref.s, "Contents"), "new");
    EXPECT_EQ(ref.s->StreamNames(), (std::vector<std::string>{"Contents"}));
    EXPECT_EQ(ref.s->DestroyElement("Contents"), kOK);
    EXPECT_EQ(ref.s->DestroyElement("Contents"), kErrFileNotFound);
}

TEST(CorvanequibTest, TransactedStorageRevertsToItsLastCommit)
{
    StorageRef ref;
    ASSERT_EQ(StgCreateTempDocfile(nullptr, kTempMode, 0, &ref.s), kOK);
    WriteAll(ref.s, "Contents", "first");
    ASSERT_EQ(ref.s->Commit(0), kOK);
    WriteAll(ref.s, "Contents", "second");
    // Made after the commit, so Revert has to remove it as well as bring back the old "Contents".
    WriteAll(ref.s, "S 1 2", "symbol");
    ASSERT_EQ(ref.s->Revert(), kOK);
    EXPECT_EQ(ReadAll(ref.s, "Contents"), "first");
    EXPECT_EQ(ReadAll(ref.s, "S 1 2"), "<none>");
}

TEST(CorvanequibTest, ReadOnlyStreamRefusesWrites)
{
    StorageRef ref;
    ASSERT_EQ(StgCreateTempDocfile(nullptr, kTempMode, 0, &ref.s), kOK);
    WriteAll(ref.s, "Contents", "abc");
    Stream* stream = nullptr;
    ASSERT_EQ(ref.s->OpenStream("Contents", 0x10, &stream), kOK);
    // A value other than 0 shows that a refused write resets the count.
    uint32_t written = 7;
    EXPECT_EQ(stream->Write("x", 1, &written), kErrAccessDenied);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(stream->SetSize(0), kErrAccessDenied);
    stream->Release();
}
