// Byte streams over memory: the input a reader takes its bytes from and
// the output a writer hands them to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace revozodod::filesupport {

class IByteStream {
public:
    virtual ~IByteStream() = default;
    // Reads up to `count` bytes into `dest`; the number read.
    virtual size_t Read(void* dest, size_t count) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetLength() const = 0;
};

class OByteStream {
public:
    virtual ~OByteStream() = default;
    // Throws when the bytes cannot be taken.
    virtual void Write(const void* src, size_t count) = 0;
    virtual void Flush() = 0;
};

// Reads a buffer it does not own.
class MemoryIByteStream : public IByteStream {
public:
    explicit MemoryIByteStream(std::string_view bytes) : m_bytes(bytes) {}
    size_t Read(void* dest, size_t count) override;
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override { return m_bytes.size(); }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

// Writes into a buffer of fixed size (a write past its end throws); the
// length is what was written, the flush count how often it was flushed.
class MemoryOByteStream : public OByteStream {
public:
    explicit MemoryOByteStream(size_t capacity) : m_bytes(capacity, '\0') {}
    void Write(const void* src, size_t count) override;
    void Flush() override { ++m_flushes; }
    size_t GetLength() const { return m_length; }
    int FlushCount() const { return m_flushes; }
    // The bytes written so far.
    std::string_view Written() const { return std::string_view(m_bytes).substr(0, m_length); }

private:
    std::string m_bytes;
    size_t m_length = 0;
    int m_flushes = 0;
};

}  // namespace revozodod::filesupport
