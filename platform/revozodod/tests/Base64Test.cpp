/*
 * Checks Base64 in both directions: fixed pairs of bytes and text, a round trip over all byte
 * values, and the decoder's answer to malformed or spaced input.
 */
#include "revozodod/Base64.h"

#include <gtest/gtest.h>

namespace revozodod {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    // The lengths from zero to six cover each padding case twice or more: none, one and two equals
    // signs.
    const struct { const char* bytes; const char* text; } cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64(std::string_view(c.bytes)), c.text) << c.bytes;
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(DecodeBase64(c.text, back)) << c.text;
        EXPECT_EQ(std::string(back.begin(), back.end()), c.bytes);
    }
}

TEST(Base64, EveryByteValueRoundTripsAndHighBytesAreNotSignExtended)
{
    std::string bytes;
    // Counting down puts FF FE FD first. Their six-bit groups 63, 63, 59 and 61 spell "//79",
    // which sign extension would spoil.
    for (int i = 255; i >= 0; --i)
        bytes += static_cast<char>(i);
    const std::string text = EncodeBase64(bytes);
    EXPECT_EQ(text.substr(0, 4), "//79");
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(DecodeBase64(text, back));
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
    EXPECT_EQ(EncodeBase64(back), text);
}

TEST(Base64, RefusesMalformedTextAndSkipsWhitespace)
{
    std::vector<std::uint8_t> out;
    // In order: incomplete padding, a single digit that cannot fill a byte, text after the
    // padding, a character outside the alphabet, and a digit after an equals sign.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!A==", "Zg=a"})
        EXPECT_FALSE(DecodeBase64(bad, out)) << bad;
    ASSERT_TRUE(DecodeBase64(" Zm9v\n\tYmFy\r\n", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "foobar");
}

} // namespace
} // namespace revozodod
