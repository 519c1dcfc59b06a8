// One DES key schedule and the decryption of 8-byte blocks under it.
#pragma once

#include <array>
#include <cstdint>

#include <nettle/des.h>

namespace EncryptionNS {

using DESKey = std::array<unsigned char, 8>;

class DESEncryption {
public:
    static constexpr int BLOCK_SIZE = 8;

    DESEncryption() = default;
    virtual ~DESEncryption();

    // Derives the round keys from the 64-bit key (parity bits ignored).
    void SetKey(const DESKey& key);
    bool IsKeySet() const { return m_keySet; }

    // Decrypt one block; both throw when no key has been set. The two are
    // the same decryption: the block mode alternates between them.
    void DecryptBlock(unsigned char* out, const unsigned char* in) const;
    void DecryptBlock2(unsigned char* out, const unsigned char* in) const;

private:
    bool m_keySet = false;
    des_ctx m_schedule{};
};

}  // namespace EncryptionNS
