// Making encrypted extension scripts for the tests (the program itself
// only decrypts).
#pragma once

#include <string>
#include <string_view>

#include <nettle/des.h>

#include "encryption/ExtensionCrypto.h"

namespace encryptiontest {

// The standard's worked example key.
inline constexpr EncryptionNS::DESKey kKey = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};

inline std::string Header(unsigned char version = ExtensionCrypto::kVersion)
{
    std::string header(reinterpret_cast<const char*>(ExtensionCrypto::PREFIX), sizeof ExtensionCrypto::PREFIX);
    header.push_back(static_cast<char>(version));
    return header;
}

// `plain` encrypted block by block as it stands (a partial last block is
// left as it is, unencrypted, to make damaged bodies).
inline std::string EncryptRaw(std::string_view plain, const EncryptionNS::DESKey& key = kKey)
{
    des_ctx ctx;
    des_set_key(&ctx, key.data());
    std::string out(plain);
    const size_t whole = plain.size() / DES_BLOCK_SIZE * DES_BLOCK_SIZE;
    des_encrypt(&ctx, whole, reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(plain.data()));
    return out;
}

// A whole encrypted script file of `plain`.
inline std::string EncryptScript(std::string_view plain, const EncryptionNS::DESKey& key = kKey)
{
    std::string padded(plain);
    const size_t pad = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
    padded.append(pad, static_cast<char>(pad));
    return Header() + EncryptRaw(padded, key);
}

}  // namespace encryptiontest
