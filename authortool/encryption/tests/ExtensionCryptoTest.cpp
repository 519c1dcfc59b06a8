/*
 * Checks the block decryption, the body and its padding, the header check and the key parser,
 * mostly on scripts encrypted by the support helpers. Decrypt runs one whole file through the
 * module and gathers the error, the bytes written and the flushes in an Outcome, so that a failed
 * body can also be judged by what had reached the output. It decrypts under kKey, so a test of a
 * wrong key changes the key on the encrypting side.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "encryption/ECBMode.h"
#include "encryption/ExtensionCrypto.h"
#include "encryption/tests/EncryptionTestSupport.h"

namespace {

using encryptiontest::EncryptRaw;
using encryptiontest::EncryptScript;
using encryptiontest::Header;
using encryptiontest::kKey;
using revozodod::filesupport::MemoryIByteStream;
using revozodod::filesupport::MemoryOByteStream;

// Each pair of digits makes one byte, "85" giving 0x85; a single digit left over at the end is
// ignored.
std::string FromHex(std::string_view hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

struct Outcome {
    // Empty when nothing was thrown.
    std::optional<int> error;
    std::string written;
    int flushes = 0;
};

Outcome Decrypt(const std::string& file, bool headerAlreadyRead)
{
    MemoryIByteStream in(file);
    // The plain text is shorter than the file, so this capacity is never what makes a case fail.
    MemoryOByteStream out(file.size());
    Outcome outcome;
    if (headerAlreadyRead && !ExtensionCrypto::IsExtensionEncrypted(in)) {
        // Not one of the module's numbers, so a header refused by the probe cannot pass for an
        // expected error.
        outcome.error = -1;
        return outcome;
    }
    try {
        ExtensionCrypto::DecryptExtension(in, out, headerAlreadyRead, kKey);
    } catch (int e) {
        outcome.error = e;
    }
    // Taken after a failure as well, since blocks written before a bad pad remain in the output.
    outcome.written = std::string(out.Written());
    outcome.flushes = out.FlushCount();
    return outcome;
}

TEST(DESEncryptionTest, DecryptsTheStandardsExampleWithBothBlockRoutines)
{
    EncryptionNS::DESEncryption des;
    unsigned char out[8];
    const std::string cipher = FromHex("85E813540F0AB405");
    const auto* in = reinterpret_cast<const unsigned char*>(cipher.data());
    // Has to come before SetKey, as there is no way back to a cipher without a key.
    EXPECT_THROW(des.DecryptBlock(out, in), std::logic_error);
    des.SetKey(kKey);
    des.DecryptBlock(out, in);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), FromHex("0123456789ABCDEF"));
    des.DecryptBlock2(out, in);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), FromHex("0123456789ABCDEF"));
    // Ties the helper's encryption to the same known pair, so that the scripts it makes for the
    // other tests are real DES.
    EXPECT_EQ(EncryptRaw(FromHex("0123456789ABCDEF")), cipher);
}

TEST(ExtensionCryptoTest, BodiesLoseTheirPaddingOrFailWith103)
{
    struct Case {
        const char* what;
        std::string body;  // encrypted as it stands
        std::optional<int> error;
        std::string written;
        int flushes;
    };
    // Output lags one block behind input. With 15 bytes the first block is still held back when
    // the 7 left over are refused, so nothing is written. With a bad pad after two blocks, 16
    // bytes are already out when the last byte, 3, asks for three equal bytes and finds an "f".
    const Case cases[] = {
        {"header only", "", std::nullopt, "", 0},
        {"one block of padding", std::string(8, '\x08'), std::nullopt, "", 1},
        {"three bytes of padding", "hello\x03\x03\x03", std::nullopt, "hello", 1},
        {"two blocks, one byte of padding", "0123456789abcde\x01", std::nullopt, "0123456789abcde", 1},
        {"15 bytes", std::string(15, 'x'), ExtensionCrypto::kBadBody, "", 0},
        {"bad pad after two blocks", std::string(16, 'a') + "abcdef\x02\x03", ExtensionCrypto::kBadBody,
         std::string(16, 'a'), 0},
        {"pad of 0", std::string(7, 'a') + '\0', ExtensionCrypto::kBadBody, "", 0},
        {"pad of 9", std::string(7, 'a') + '\x09', ExtensionCrypto::kBadBody, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both ways in must agree: DecryptExtension checking the header itself, or starting behind
        // one that the probe has read.
        for (bool headerRead : {false, true}) {
            const Outcome outcome = Decrypt(Header() + EncryptRaw(c.body), headerRead);
            EXPECT_EQ(outcome.error, c.error);
            EXPECT_EQ(outcome.written, c.written);
            EXPECT_EQ(outcome.flushes, c.flushes);
        }
    }
}

TEST(ExtensionCryptoTest, ScriptsRoundTripUnderTheirKeyOnly)
{
    const std::string script = "ks.trace(\"sum \" + (1 + 1));\n// a longer line to fill a few blocks\n";
    const Outcome outcome = Decrypt(EncryptScript(script), true);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(outcome.written, script);

    // Under another key the padding almost surely fails; it never reads
    // back as the script.
    const EncryptionNS::DESKey other = {1, 2, 3, 4, 5, 6, 7, 8};
    const Outcome wrong = Decrypt(EncryptScript(script, other), true);
    EXPECT_NE(wrong.written, script);
}

TEST(ExtensionCryptoTest, HeaderRecognition)
{
    struct Case {
        const char* what;
        std::string file;
        bool encrypted;
        int checkError;  // 0: passes
    };
    std::string wrongLetter = Header();
    // Index 5 lies within the signature, so the length and the version stay right and just the
    // comparison can fail.
    wrongLetter[5] = 'x';
    // The file without a version byte passes the signature comparison and fails on the read after
    // it. The 13-byte text needs its length spelled out, because a plain literal would end at its
    // first zero.
    const Case cases[] = {
        {"header", Header(), true, 0},
        {"version 2", Header(2), false, ExtensionCrypto::kBadVersion},
        {"version 0", Header(0), false, ExtensionCrypto::kBadVersion},
        {"no version byte", Header().substr(0, 16), false, ExtensionCrypto::kBadHeader},
        {"short", Header().substr(0, 9), false, ExtensionCrypto::kBadHeader},
        {"empty", "", false, ExtensionCrypto::kBadHeader},
        {"two zero bytes alone", std::string("\0\0ks.trace(1)", 13), false, ExtensionCrypto::kBadHeader},
        {"a wrong letter", wrongLetter, false, ExtensionCrypto::kBadHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryIByteStream probe(c.file);
        EXPECT_EQ(ExtensionCrypto::IsExtensionEncrypted(probe), c.encrypted);
        if (c.encrypted) {
            // This is where DecryptExtension has to find the stream when it is told that the
            // header was read.
            EXPECT_EQ(probe.GetPosition(), ExtensionCrypto::kHeaderSize);
        }
        // A fresh stream, because the probe has moved its own and the header check works from
        // position 0 only.
        MemoryIByteStream in(c.file);
        MemoryOByteStream out(c.file.size());
        int error = 0;
        try {
            ExtensionCrypto::DecryptExtension(in, out, false, kKey);
        } catch (int e) {
            error = e;
        }
        // A header alone decrypts to nothing.
        EXPECT_EQ(error, c.checkError);
        EXPECT_EQ(out.GetLength(), 0u);
    }
    // A header taken for cipher text leaves the body one byte past a block.
    EXPECT_EQ(Decrypt(EncryptScript("x"), false).error, std::nullopt);
    MemoryIByteStream atStart(EncryptScript("x"));
    MemoryOByteStream out(64);
    EXPECT_THROW(ExtensionCrypto::DecryptExtension(atStart, out, true, kKey), int);
}

TEST(ExtensionCryptoTest, KeysAreSixteenHexDigits)
{
    // Blanks are dropped at the ends only: the one inside the last text counts as a character,
    // making 17, and fails on length. The text with a G has the right 16 characters and fails at
    // its last pair.
    const struct {
        std::u16string_view text;
        bool ok;
    } cases[] = {
        {u"133457799BBCDFF1", true}, {u" 133457799bbcdff1\t", true}, {u"133457799BBCDFF", false},
        {u"133457799BBCDFF10", false}, {u"133457799BBCDFG1", false}, {u"", false}, {u"1334 57799BBCDFF1", false},
    };
    for (const auto& c : cases) {
        EncryptionNS::DESKey key{};
        EXPECT_EQ(ExtensionCrypto::ParseKey(c.text, key), c.ok);
        if (c.ok) {
            EXPECT_EQ(key, kKey);
        }
    }
}

}  // namespace
