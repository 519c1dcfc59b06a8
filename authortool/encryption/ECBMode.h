// Electronic-codebook decryption of a whole stream with PKCS #5 padding on
// the last block.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "encryption/ByteStream.h"

namespace EncryptionNS {

// Names the padding; its check is part of the mode's decryption.
template <class Cipher>
class PKCS5Padding {
public:
    virtual ~PKCS5Padding() = default;
};

template <class Cipher, class Padding>
class ECBMode {
public:
    static constexpr int kBlock = Cipher::BLOCK_SIZE;

    ECBMode() : m_in(new unsigned char[kBlock]), m_out(new unsigned char[2 * kBlock]) {}
    virtual ~ECBMode() = default;

    Cipher& GetCipher() { return m_cipher; }
    void Attach(revozodod::filesupport::IByteStream* in, revozodod::filesupport::OByteStream* out)
    {
        m_input = in;
        m_output = out;
    }

    // Decrypts the input to its end into the output. Every block but the
    // last is written as soon as the next one is read; the last loses its
    // padding. Throws on a body that is not whole blocks or a bad pad.
    void Decrypt()
    {
        if (!m_input || !m_output)
            throw std::logic_error("streams not attached");
        if (!ReadBlock())
            return;  // empty body: nothing written, nothing flushed
        unsigned char* pending = m_out.get() + kBlock;
        DecryptInto(pending);
        while (Remaining() > 0) {
            ReadBlock();
            unsigned char* next = pending == m_out.get() ? m_out.get() + kBlock : m_out.get();
            DecryptInto(next);
            m_output->Write(pending, kBlock);
            pending = next;
        }
        const unsigned pad = pending[kBlock - 1];
        if (pad < 1 || pad > static_cast<unsigned>(kBlock))
            throw std::runtime_error("bad padding");
        for (int i = kBlock - static_cast<int>(pad); i < kBlock - 1; ++i)
            if (pending[i] != pad)
                throw std::runtime_error("bad padding");
        if (pad < static_cast<unsigned>(kBlock))
            m_output->Write(pending, kBlock - pad);
        m_output->Flush();
    }

private:
    uint64_t Remaining() const
    {
        const uint64_t length = m_input->GetLength(), pos = m_input->GetPosition();
        return length > pos ? length - pos : 0;
    }

    // False at the end of the input; throws on a short block.
    bool ReadBlock()
    {
        const uint64_t remaining = Remaining();
        if (remaining == 0)
            return false;
        if (remaining < static_cast<uint64_t>(kBlock) || m_input->Read(m_in.get(), kBlock) != kBlock)
            throw std::runtime_error("incomplete block");
        return true;
    }

    void DecryptInto(unsigned char* slot)
    {
        if (m_toggle)
            m_cipher.DecryptBlock2(slot, m_in.get());
        else
            m_cipher.DecryptBlock(slot, m_in.get());
        m_toggle = !m_toggle;
    }

    Cipher m_cipher;
    Padding m_padding;
    std::unique_ptr<unsigned char[]> m_in;
    std::unique_ptr<unsigned char[]> m_out;
    revozodod::filesupport::IByteStream* m_input = nullptr;
    revozodod::filesupport::OByteStream* m_output = nullptr;
    bool m_toggle = false;
};

}  // namespace EncryptionNS
