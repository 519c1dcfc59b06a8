/*
 * Recognises an encrypted script by its header, decrypts the body behind it and turns key text
 * into key bytes. The stream's position links the steps: the header check leaves it at 17, and the
 * decryption takes everything from there on. The check and the decryption report failure by
 * throwing an int, while the probe and the key parser answer with false.
 */
#include "encryption/ExtensionCrypto.h"

#include <cstring>

#include "encryption/ECBMode.h"

namespace ExtensionCrypto {

using revozodod::filesupport::IByteStream;
using revozodod::filesupport::OByteStream;

void CheckEncryptedFileHeader(IByteStream& in)
{
    unsigned char head[sizeof PREFIX];
    const size_t read = in.Read(head, sizeof head);
    // The position test also refuses a stream that did not start at 0: 16 bytes read from offset 4
    // end at 20.
    if (read != sizeof head || in.GetPosition() != sizeof PREFIX)
        throw kBadHeader;
    if (std::memcmp(head, PREFIX, sizeof PREFIX) != 0)
        throw kBadHeader;
    unsigned char version = 0;
    if (in.Read(&version, 1) != 1 || in.GetPosition() != kHeaderSize)
        throw kBadHeader;
    if (version != kVersion)
        throw kBadVersion;
}

bool IsExtensionEncrypted(IByteStream& in)
{
    try {
        CheckEncryptedFileHeader(in);
        return true;
    } catch (...) {
        return false;
    }
}

void DecryptExtension(IByteStream& in, OByteStream& out, bool headerAlreadyRead, const EncryptionNS::DESKey& key)
{
    if (!headerAlreadyRead)
        CheckEncryptedFileHeader(in);
    try {
        using Mode = EncryptionNS::ECBMode<EncryptionNS::DESEncryption,
                                           EncryptionNS::PKCS5Padding<EncryptionNS::DESEncryption>>;
        Mode mode;
        mode.GetCipher().SetKey(key);
        mode.Attach(&in, &out);
        mode.Decrypt();
    } catch (...) {
        // Blocks written before the failure stay in the output.
        throw kBadBody;
    }
}

bool ParseKey(std::u16string_view text, EncryptionNS::DESKey& key)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    if (text.size() != 2 * key.size())
        return false;
    auto digit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    // Filled apart from the result, so that a bad digit late in the text leaves the caller's key
    // unchanged.
    EncryptionNS::DESKey parsed{};
    for (size_t i = 0; i < parsed.size(); ++i) {
        const int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // The digits 9 and B give 9 << 4 | 11 = 0x9B.
        parsed[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    key = parsed;
    return true;
}

}  // namespace ExtensionCrypto
