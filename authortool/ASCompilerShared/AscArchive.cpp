/*
 * Turns typed values into little-endian bytes in memory and back, touching the disk only at either
 * end. When storing, values pass through the put methods into one growable buffer, which closing
 * hands to a whole-file replace. When loading, the file is in memory before the first value is
 * decoded, and reads advance a single position. A failed read or a refusal is remembered in a
 * flag, so chained operators need no test between them.
 */
#include "ASCompilerShared/AscArchive.h"

#include <climits>
#include <cstring>
#include <new>
#include <string_view>

#include "ASCompilerShared/AscFile.h"
#include "Utility/ReplaceFile.h"
#include "revozodod/UTF.h"

// ----- AscMemOutputStream

void AscMemOutputStream::PutWord(unsigned short value)
{
    // Shifts fix the byte order whatever the machine's own: 0x1234 goes out as 34 12.
    const unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    Write(bytes, 2);
}

void AscMemOutputStream::PutDWord(unsigned int value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    Write(bytes, 4);
}

bool AscMemOutputStream::Write(const void* data, int length)
{
    if (length <= 0)
        return true;
    if (!data)
        return false;
    // Measured from the position, not the length, so overwriting after a Seek need not grow the
    // buffer; the wider type keeps the sum from overflowing.
    const long long need = static_cast<long long>(m_position) + length;
    // A buffer is full when the need reaches its capacity.
    if (need >= m_capacity) {
        // A need of 100 gives 65536, and a need of exactly 65536 gives 131072.
        const long long capacity = (need / kGrowStep + 1) * kGrowStep;
        if (capacity > INT_MAX)
            return false;
        std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[static_cast<size_t>(capacity)]);
        if (!grown)
            return false;
        // Copies up to the length rather than the position, so bytes beyond a sought-back position
        // survive the growth.
        if (m_length > 0)
            std::memcpy(grown.get(), m_buffer.get(), static_cast<size_t>(m_length));
        m_buffer = std::move(grown);
        m_capacity = static_cast<int>(capacity);
    }
    std::memcpy(m_buffer.get() + m_position, data, static_cast<size_t>(length));
    m_position += length;
    // With length 10, a Seek to 2 and a write of 4 leave the position at 6 and the length still
    // 10.
    if (m_position > m_length)
        m_length = m_position;
    return true;
}

void AscMemOutputStream::Seek(int position)
{
    if (position >= 0 && position <= m_length)
        m_position = position;
}

void AscMemOutputStream::Clear()
{
    m_buffer.reset();
    m_position = m_length = m_capacity = 0;
}

bool AscMemOutputStream::WriteToFile(const char16_t* path) const
{
    if (!path || !*path)
        return false;
    const std::string_view bytes(reinterpret_cast<const char*>(m_buffer.get()), static_cast<size_t>(m_length));
    return ReplaceFileContents(revozodod::utility::UTF16to8(path), m_length ? bytes : std::string_view());
}

// ----- AscMemInputStream

bool AscMemInputStream::ReadFromFile(const char16_t* path)
{
    m_buffer.reset();
    m_position = m_size = 0;
    m_failed = false;
    AscFile file;
    if (!file.Open(path, 0))
        return false;
    const int length = file.GetLength();
    if (length >= INT_MAX)
        return false;
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[static_cast<size_t>(length) + 1]);
    if (!bytes)
        return false;
    // A short read counts as failure; the members were reset above, so the stream stays empty.
    if (file.Read(bytes.get(), length) != length)
        return false;
    m_buffer = std::move(bytes);
    m_size = length;
    return true;
}

void AscMemInputStream::Assign(const void* data, int size)
{
    // The old buffer goes before the copy is made, so the data must not point into it.
    m_buffer.reset();
    m_position = m_size = 0;
    m_failed = false;
    if (!data || size <= 0)
        return;
    m_buffer = std::make_unique<unsigned char[]>(static_cast<size_t>(size));
    std::memcpy(m_buffer.get(), data, static_cast<size_t>(size));
    m_size = size;
}

bool AscMemInputStream::Read(void* data, int length)
{
    // Comparing with what remains avoids a sum of position and length that could overflow.
    if (length < 0 || length > Remaining()) {
        m_failed = true;
        return false;
    }
    if (length > 0) {
        std::memcpy(data, m_buffer.get() + m_position, static_cast<size_t>(length));
        m_position += length;
    }
    return true;
}

bool AscMemInputStream::GetByte(unsigned char& value)
{
    return Read(&value, 1);
}

bool AscMemInputStream::GetWord(unsigned short& value)
{
    unsigned char b[2];
    if (!Read(b, 2))
        return false;
    value = static_cast<unsigned short>(b[0] | (b[1] << 8));
    return true;
}

bool AscMemInputStream::GetDWord(unsigned int& value)
{
    unsigned char b[4];
    if (!Read(b, 4))
        return false;
    // Each byte is widened to unsigned first, since 0x80 or more shifted by 24 does not fit a
    // signed int.
    value = static_cast<unsigned>(b[0]) | (static_cast<unsigned>(b[1]) << 8) | (static_cast<unsigned>(b[2]) << 16) |
            (static_cast<unsigned>(b[3]) << 24);
    return true;
}

void AscMemInputStream::FailAtEnd()
{
    // With nothing remaining, each later read of one byte or more fails too.
    m_position = m_size;
    m_failed = true;
}

// ----- AscArchive

AscArchive::AscArchive(const char16_t* path, AscArchiveMode mode)
{
    Open(path, mode);
}

AscArchive::~AscArchive()
{
    // The result is lost here; a caller that must know whether the save worked calls Close itself
    // first.
    Close();
}

void AscArchive::Open(const char16_t* path, AscArchiveMode mode)
{
    m_mode = mode;
    m_closed = false;
    m_saved = false;
    m_writeFailed = false;
    m_nesting = 0;
    m_path = CString(path ? path : u"");
    if (mode == store) {
        AscFile file;
        m_ok = file.Open(m_path, 1);
        file.Close();
    } else {
        m_ok = m_input.ReadFromFile(m_path);
    }
}

bool AscArchive::Close()
{
    if (m_mode != store)
        return true;
    // The file is written once.
    if (!m_closed) {
        // Set before writing, so the destructor after an explicit Close writes nothing and
        // repeated calls return the first result. An archive without a path gets false.
        m_closed = true;
        m_saved = !m_writeFailed && !m_path.IsEmpty() && m_output.WriteToFile(m_path);
    }
    return m_saved;
}

void AscArchive::Fail()
{
    if (m_mode == store)
        m_writeFailed = true;
    else
        m_input.FailAtEnd();
}

bool AscArchive::EnterNesting()
{
    // Tested before counting: level 1000 is entered, the next is refused. A refused level is not
    // counted, so LeaveNesting belongs only after a true answer.
    if (m_nesting >= kMaxNesting) {
        Fail();
        return false;
    }
    ++m_nesting;
    return true;
}

AscArchive& AscArchive::operator<<(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // For 1.0 the dwords are 0x3FF00000 and 0.
    m_output.PutDWord(static_cast<unsigned>(bits >> 32));
    m_output.PutDWord(static_cast<unsigned>(bits));
    return *this;
}

AscArchive& AscArchive::operator<<(const CString& text)
{
    const int units = text.GetLength();
    // The count includes the terminator: "ab" stores 3, two units and a 0 word, 10 bytes in all.
    m_output.PutDWord(static_cast<unsigned>(units) + 1);
    for (int i = 0; i < units; ++i)
        m_output.PutWord(text.GetString()[i]);
    m_output.PutWord(0);
    return *this;
}

AscArchive& AscArchive::operator<<(const std::string& bytes)
{
    m_output.PutDWord(static_cast<unsigned>(bytes.size()) + 1);
    m_output.Write(bytes.data(), static_cast<int>(bytes.size()));
    m_output.PutByte(0);
    return *this;
}

AscArchive& AscArchive::operator>>(double& value)
{
    value = 0;
    unsigned high = 0;
    unsigned low = 0;
    // Both halves are checked for together, so a truncated double leaves 0 rather than half a
    // value.
    if (m_input.Remaining() < 8) {
        m_input.FailAtEnd();
        return *this;
    }
    m_input.GetDWord(high);
    m_input.GetDWord(low);
    const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

AscArchive& AscArchive::operator>>(CString& text)
{
    text.Empty();
    unsigned count = 0;
    if (!m_input.GetDWord(count)) {
        m_input.FailAtEnd();
        return *this;
    }
    // The count is checked against what is left before anything is taken.
    if (count > static_cast<unsigned>(m_input.Remaining() / 2)) {
        m_input.FailAtEnd();
        return *this;
    }
    std::u16string units;
    units.reserve(count ? count - 1 : 0);
    for (unsigned i = 0; i < count; ++i) {
        unsigned short unit = 0;
        m_input.GetWord(unit);
        // The last unit is read but not kept, which moves the position past the terminator. A
        // count of 0 reads no units and gives an empty text.
        if (i + 1 < count)
            units.push_back(static_cast<char16_t>(unit));
    }
    text = CString(std::move(units));
    return *this;
}

AscArchive& AscArchive::operator>>(std::string& bytes)
{
    bytes.clear();
    unsigned count = 0;
    if (!m_input.GetDWord(count)) {
        m_input.FailAtEnd();
        return *this;
    }
    if (count > static_cast<unsigned>(m_input.Remaining())) {
        m_input.FailAtEnd();
        return *this;
    }
    std::string read(count, '\0');
    m_input.Read(read.data(), static_cast<int>(count));
    // Drops the terminator read with the bytes; a count of 0 has none, and pop_back on an empty
    // string is undefined.
    if (count)
        read.pop_back();
    bytes = std::move(read);
    return *this;
}
