/*
 * Checks the MD5 texts against fixed strings and the system's crypt, and takes UUIDs through their
 * text and archive forms and back. Input that is malformed or too short has to be refused, by a
 * false result for text and by an exception for an archive. The tests share no state.
 */
#include "Utility/Hashing.h"

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

#include "TestText.h"

#include <gtest/gtest.h>
#include <crypt.h>

#include <cstring>

namespace {

TEST(Hashing, MD5HashDataVectors)
{
    // The first two are the fixtures of the crypt encoding of the RFC 1321
    // digests d41d8cd98f00b204e9800998ecf8427e and 900150983cd24fb0d6963f7d28e17f72.
    struct Case {
        const char* input;
        const char16_t* expected;
    } cases[] = {
        {"", u"g99psHE50ZCXy/Mq.YkXM0"},
        {"abc", u"cw2YV1P.zNBImN7aGz1Dx/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto out = SketchUtilities::MD5HashData(reinterpret_cast<const unsigned char*>(c.input), std::strlen(c.input));
        EXPECT_EQ(out, c.expected);
    }
    // A null pointer with length 0 counts as empty input and gives the same text as "".
    EXPECT_EQ(SketchUtilities::MD5HashData(nullptr, 0), u"g99psHE50ZCXy/Mq.YkXM0");
}

TEST(Hashing, MD5HashDataDiffersAndRepeats)
{
    const unsigned char a[] = "The quick brown fox jumps over the lazy dog";
    const unsigned char b[] = "The quick brown fox jumps over the lazy cog";
    auto ha = SketchUtilities::MD5HashData(a, sizeof a - 1);
    // 128 digest bits at six bits a character take 22 characters.
    EXPECT_EQ(ha.GetLength(), 22);
    EXPECT_EQ(ha, SketchUtilities::MD5HashData(a, sizeof a - 1));
    EXPECT_NE(ha, SketchUtilities::MD5HashData(b, sizeof b - 1));
}

TEST(Hashing, MD5CryptVerifiesWithItsOwnSalt)
{
    std::string hashed = MD5Crypt("secret");
    // "$1$", two salt characters, "$" and 22 digest characters make 28, which puts the second
    // separator at index 5.
    ASSERT_EQ(hashed.size(), 3u + 2 + 1 + 22);
    EXPECT_EQ(hashed.substr(0, 3), "$1$");
    EXPECT_EQ(hashed[5], '$');
    struct crypt_data data;
    std::memset(&data, 0, sizeof data);
    // crypt_r takes the whole hash as its setting and reads the salt from it, so the right
    // password gives back the same string. The structure has to be zeroed before its first use.
    EXPECT_STREQ(crypt_r("secret", hashed.c_str(), &data), hashed.c_str());
    std::memset(&data, 0, sizeof data);
    EXPECT_STRNE(crypt_r("Secret", hashed.c_str(), &data), hashed.c_str());
}

TEST(Hashing, UuidsAreNewAndTextIs36)
{
    KestoUUID a, b;
    // The default constructor already generates a value; no GenerateUUID call is needed.
    EXPECT_NE(a, b);
    std::array<std::uint8_t, 16> zero{};
    EXPECT_NE(a.bytes, zero);
    CString text = a.ToText();
    ASSERT_EQ(text.GetLength(), 36);
    for (int dash : {8, 13, 18, 23})
        EXPECT_EQ(text[dash], u'-');
    KestoUUID c = a;
    EXPECT_EQ(c, a);
    EXPECT_TRUE(c.GenerateUUID());
    EXPECT_NE(c, a);

    // The text form reads back; upper case too; anything else changes nothing.
    KestoUUID back;
    ASSERT_TRUE(back.FromText(text));
    EXPECT_EQ(back, a);
    ASSERT_TRUE(back.FromText(CString(u"0123ABCD-ef01-2345-6789-abcdef012345")));
    EXPECT_EQ(back.ToText(), CString(u"0123abcd-ef01-2345-6789-abcdef012345"));
    // In order: empty, one digit short, one too many, a dash moved while the length stays 36, a
    // non-hex digit, and a space for a dash.
    for (const char16_t* bad : {u"", u"0123abcd-ef01-2345-6789-abcdef01234", u"0123abcd-ef01-2345-6789-abcdef0123456",
                                u"0123abcdef01-2345-6789-abcdef012345-", u"0123abcd-ef01-2345-6789-abcdef01234g",
                                u"0123abcd ef01-2345-6789-abcdef012345"}) {
        SCOPED_TRACE(CString(bad).ToUtf8());
        EXPECT_FALSE(back.FromText(CString(bad)));
        // A refused text leaves the value read before it in place.
        EXPECT_EQ(back.ToText(), CString(u"0123abcd-ef01-2345-6789-abcdef012345"));
    }
}

}  // namespace

namespace {

TEST(Hashing, UuidArchiveForm)
{
    KestoUUID id;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        id.Serialize(ar);
        // Closing flushes the archive's buffer, so the file has its full length when it is checked
        // below.
        ar.Close();
    }
    // One leading zero byte and the 16 bytes of the UUID.
    ASSERT_EQ(file.GetLength(), 17u);
    EXPECT_EQ(file.GetData()[0], 0);
    EXPECT_EQ(file.GetData()[1], id.bytes[0]);
    // Storing left the position at the end, so loading has to start from a rewound file.
    file.SeekToBegin();
    KestoUUID back;
    {
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back, id);

    CMemFile shortFile;
    // The length is passed because the text starts with a zero byte. After that byte only 3 of the
    // 16 are there, so loading runs into the end.
    shortFile.Write("\0abc", 4);
    shortFile.SeekToBegin();
    CArchive ar(&shortFile, CArchive::load);
    try {
        back.Serialize(ar);
        ADD_FAILURE() << "short read accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

}  // namespace
