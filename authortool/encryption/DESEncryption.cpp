#include "encryption/DESEncryption.h"

#include <stdexcept>

namespace EncryptionNS {

DESEncryption::~DESEncryption()
{
    // No round key stays in memory after use.
    volatile unsigned char* p = reinterpret_cast<volatile unsigned char*>(&m_schedule);
    for (size_t i = 0; i < sizeof m_schedule; ++i)
        p[i] = 0;
}

void DESEncryption::SetKey(const DESKey& key)
{
    m_keySet = true;
    // The schedule is made for weak keys as well; the answer only tells them.
    (void)des_set_key(&m_schedule, key.data());
}

void DESEncryption::DecryptBlock(unsigned char* out, const unsigned char* in) const
{
    if (!m_keySet)
        throw std::logic_error("DES key not set");
    des_decrypt(&m_schedule, BLOCK_SIZE, out, in);
}

void DESEncryption::DecryptBlock2(unsigned char* out, const unsigned char* in) const
{
    DecryptBlock(out, in);
}

}  // namespace EncryptionNS
