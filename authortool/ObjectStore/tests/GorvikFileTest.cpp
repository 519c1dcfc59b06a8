// FLV message files: the header's flags, video and audio messages written
// and read back, and damaged files.
#include "ObjectStore/GorvikFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gorvikfiletest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Gives each test a file of its own in the temporary folder, named from the process id and the
// test name so that test processes running side by side don't share it. Header and Message build
// FLV bytes by hand, which lets the reader be tested without relying on the writer.
class GorvikFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = fs::temp_directory_path() / ("gorvik-" + std::to_string(getpid()) + "-" + info->name() + ".flv");
    }
    // Removing a file that is already gone is no error here, so a test may delete its file itself.
    void TearDown() override { fs::remove(m_path); }
    std::u16string Path() const { return m_path.u16string(); }
    Bytes Read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const Bytes& bytes) const
    {
        std::ofstream out(m_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A header with `flags`, then the messages.
    static Bytes Header(uint8_t flags) { return {'F', 'L', 'V', 1, flags, 0, 0, 0, 9, 0, 0, 0, 0}; }
    // Appends one complete tag: type, 24-bit size, 24-bit time, four zero bytes, the data, and
    // then the tag's length as 32 bits, all high byte first. The closing length counts the 11
    // header bytes but not itself: 4 bytes of data give 15. A time above 0xFFFFFF would lose its
    // high byte.
    static void Message(Bytes& out, uint8_t type, const Bytes& data, uint32_t time = 0)
    {
        const auto size = static_cast<uint32_t>(data.size());
        const uint8_t head[11] = {type, uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size), uint8_t(time >> 16),
                                  uint8_t(time >> 8), uint8_t(time), 0, 0, 0, 0};
        out.insert(out.end(), head, head + 11);
        out.insert(out.end(), data.begin(), data.end());
        const uint32_t tag = 11 + size;
        const uint8_t tail[4] = {uint8_t(tag >> 24), uint8_t(tag >> 16), uint8_t(tag >> 8), uint8_t(tag)};
        out.insert(out.end(), tail, tail + 4);
    }

    fs::path m_path;
};

TEST_F(GorvikFileTest, HeaderFlags)
{
    // In the flags 4 means audio and 1 means video, so these four values cover each combination.
    // No message follows the 13 header bytes, hence the type -1.
    for (uint8_t flags : {uint8_t{0}, uint8_t{1}, uint8_t{4}, uint8_t{5}}) {
        Write(Header(flags));
        GorvikFile file;
        ASSERT_TRUE(file.Open(Path().c_str(), false));
        EXPECT_EQ(file.HasAudio(), (flags & 4) != 0);
        EXPECT_EQ(file.HasVideo(), (flags & 1) != 0);
        EXPECT_EQ(file.PeekMessageType(), -1);
    }
    Write({'F', 'L', 'X', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0});
    GorvikFile wrong;
    EXPECT_FALSE(wrong.Open(Path().c_str(), false));
    // The signature and version are right, but the header stops after 4 bytes.
    Write({'F', 'L', 'V', 1});
    GorvikFile shortHeader;
    EXPECT_FALSE(shortHeader.Open(Path().c_str(), false));
}

TEST_F(GorvikFileTest, WrittenMessagesReadBack)
{
    // 99 bytes, so that the message holds 100 once the writer has put the flags byte in front.
    const Bytes vp6(99, 0xAB);
    Bytes screen(100, 0xCD);
    screen[0] = 0x13;   // key frame of screen video: the data carries its flags
    const Bytes sound = {1, 2, 3};
    {
        // The writer lives in a block of its own, so it is destroyed before the test reads the
        // same path.
        GorvikFile file;
        ASSERT_TRUE(file.Open(Path().c_str(), true));
        ASSERT_TRUE(file.WriteVideoMessage(0, GorvikFile::kCodecVP6, GorvikFile::kKeyFrame, vp6.data(), 99));
        ASSERT_TRUE(file.WriteVideoMessage(40, GorvikFile::kCodecScreen, GorvikFile::kKeyFrame, screen.data(), 100));
        ASSERT_TRUE(file.WriteVideoMessage(80, GorvikFile::kCodecSpark, GorvikFile::kDisposableFrame, vp6.data(), 2));
    }
    Bytes bytes = Read();
    EXPECT_EQ(bytes[4], 1);   // only video: flags 1
    // The first tag starts after the 13 header bytes and its data 11 bytes later, at offset 24.
    // The byte there holds the frame type in the high half and the codec in the low half: 1 and 4
    // make 0x14.
    EXPECT_EQ(bytes[13 + 11], 0x14);   // a key frame of codec 4

    {
        GorvikFile file;
        ASSERT_TRUE(file.Open(Path().c_str(), true));
        ASSERT_TRUE(file.WriteAudioMessage(0, 0x2E, sound.data(), 3));
        ASSERT_TRUE(file.WriteVideoMessage(0, GorvikFile::kCodecSpark, GorvikFile::kInterFrame, vp6.data(), 5));
    }
    // One audio and one video message set both flags: 4 + 1 = 5.
    EXPECT_EQ(Read()[4], 5);

    // The second writer replaced the file at this path, so the bytes saved from the first are put
    // back before reading.
    Write(bytes);
    GorvikFile file;
    ASSERT_TRUE(file.Open(Path().c_str(), false));
    int time = -1, size = 0;
    void* data = nullptr;
    GorvikFile::flvCodecType codec{};
    GorvikFile::flvFrameType type{};
    ASSERT_EQ(file.PeekMessageType(), GorvikFile::kVideoMessage);
    ASSERT_TRUE(file.ReadVideoMessage(time, codec, type, &data, size));
    EXPECT_EQ(codec, GorvikFile::kCodecVP6);
    EXPECT_EQ(type, GorvikFile::kKeyFrame);
    EXPECT_EQ(size, 99);   // 100 data bytes without the flags byte
    // Compared before the next read, which overwrites both the pointer and the size.
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), vp6);
    ASSERT_TRUE(file.ReadVideoMessage(time, codec, type, &data, size));
    EXPECT_EQ(time, 40);
    EXPECT_EQ(codec, GorvikFile::kCodecScreen);
    EXPECT_EQ(size, 100);   // screen video keeps its flags byte
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), screen);
    ASSERT_TRUE(file.ReadVideoMessage(time, codec, type, &data, size));
    EXPECT_EQ(type, GorvikFile::kDisposableFrame);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(file.PeekMessageType(), -1);
}

TEST_F(GorvikFileTest, UnusualAndDamagedMessages)
{
    Bytes bytes = Header(5);
    Message(bytes, 9, {0x52, 1, 2, 3});   // frame type 5: consumed, no data
    Message(bytes, 9, {});                // no flags byte at all
    Message(bytes, 8, {});                // audio without data
    Message(bytes, 8, {0x2A, 9, 8});
    Message(bytes, 18, {1, 2, 3, 4});     // script data: skipped
    Message(bytes, 9, {0x12, 1, 2, 3, 4, 5});
    // The last tag is 11 + 6 + 4 = 21 bytes long. Cutting 6 removes its closing length and the
    // last two data bytes, so its header still promises 6 bytes where 4 remain.
    bytes.resize(bytes.size() - 6);       // the last message ends early
    Write(bytes);

    GorvikFile file;
    ASSERT_TRUE(file.Open(Path().c_str(), false));
    int time = 0, size = 0;
    void* data = nullptr;
    GorvikFile::flvCodecType codec{};
    GorvikFile::flvFrameType type{};
    // Frame type 5 still counts as a successful read, so a caller has to check the data pointer
    // and not just the result.
    ASSERT_TRUE(file.ReadVideoMessage(time, codec, type, &data, size));
    EXPECT_EQ(type, GorvikFile::kOtherFrame);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    ASSERT_TRUE(file.ReadVideoMessage(time, codec, type, &data, size));
    EXPECT_EQ(data, nullptr);
    // A value no message here contains, to show that audio without data leaves the caller's flags
    // as they were.
    unsigned char flags = 0x77;
    ASSERT_TRUE(file.ReadAudioMessage(time, flags, &data, size));
    EXPECT_EQ(flags, 0x77);
    EXPECT_EQ(size, 0);
    ASSERT_TRUE(file.ReadAudioMessage(time, flags, &data, size));
    EXPECT_EQ(flags, 0x2A);
    // Of the three bytes 2A 09 08 the first is handed back as the flags, which leaves two as sound
    // data.
    EXPECT_EQ(size, 2);
    ASSERT_EQ(file.PeekMessageType(), 18);
    // The script message has to be stepped over before the damaged video message comes up.
    ASSERT_TRUE(file.SkipMessage());
    // The failed read also resets the pointer, which still held the data of the last audio
    // message.
    EXPECT_FALSE(file.ReadVideoMessage(time, codec, type, &data, size));
    EXPECT_EQ(data, nullptr);

    // A deleted file is gone.
    file.Delete();
    EXPECT_FALSE(fs::exists(m_path));
}

}  // namespace gorvikfiletest
