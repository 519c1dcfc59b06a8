#include "Utility/KSAStorage.h"

#include <gtest/gtest.h>

#include <string>

TEST(KSAStorageTest, TemporaryDocfileHoldsStreamsByUtf8Name)
{
    KSA_IStorage* storage = nullptr;
    ASSERT_EQ(BexwStgCreateTempDocfile(nullptr, 0x04011012, 0, &storage), 0);
    ASSERT_NE(storage, nullptr);

    KSA_IStream* stream = nullptr;
    ASSERT_EQ(storage->CreateStream("S 1 \xC3\xA9t\xC3\xA9", 0x1011, 0, 0, &stream), 0);
    const std::string text = "page content";
    uint32_t written = 0;
    EXPECT_EQ(stream->Write(text.data(), static_cast<uint32_t>(text.size()), &written), 0);
    stream->Release();
    EXPECT_EQ(storage->Commit(0), 0);

    ASSERT_EQ(storage->OpenStream("S 1 \xC3\xA9t\xC3\xA9", nullptr, 0x12, 0, &stream), 0);
    uint64_t size = 0;
    EXPECT_EQ(stream->Stat(&size), 0);
    EXPECT_EQ(size, text.size());
    std::string read(size, '\0');
    uint32_t count = 0;
    EXPECT_EQ(stream->Read(read.data(), static_cast<uint32_t>(size), &count), 0);
    EXPECT_EQ(read, text);
    KSA_IStream* clone = nullptr;
    EXPECT_EQ(stream->Clone(&clone), 0);
    clone->Release();
    stream->Release();

    KSA_IStream* missing = reinterpret_cast<KSA_IStream*>(1);
    EXPECT_NE(storage->OpenStream("Contents", nullptr, 0x12, 0, &missing), 0);
    EXPECT_EQ(missing, nullptr);
    storage->Release();

    KSA_IStorage* named = reinterpret_cast<KSA_IStorage*>(1);
    EXPECT_NE(BexwStgCreateTempDocfile(u"x.ksa", 0x04011012, 0, &named), 0);
    EXPECT_EQ(named, nullptr);
}
