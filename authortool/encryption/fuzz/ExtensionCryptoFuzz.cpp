// Any bytes as an encrypted extension script: the header check, then the
// body decrypted under a fixed key; only the three error numbers may leave.
#include <cstdlib>
#include <string>

#include "encryption/ExtensionCrypto.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_extension_crypto)(const uint8_t* data, size_t size)
{
    const std::string file(reinterpret_cast<const char*>(data), size);
    const EncryptionNS::DESKey key = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    for (bool headerRead : {false, true}) {
        revozodod::filesupport::MemoryIByteStream in(file);
        revozodod::filesupport::MemoryOByteStream out(file.size());
        if (headerRead && !ExtensionCrypto::IsExtensionEncrypted(in))
            continue;
        try {
            ExtensionCrypto::DecryptExtension(in, out, headerRead, key);
        } catch (int e) {
            if (e < ExtensionCrypto::kBadHeader || e > ExtensionCrypto::kBadBody)
                std::abort();
        }
        if (out.GetLength() > file.size())
            std::abort();
    }
    return 0;
}
