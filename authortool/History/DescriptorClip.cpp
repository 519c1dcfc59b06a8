// The clip record of one descriptor, as the History panel puts steps on the
// clipboard: name, user arguments and script (each a 32-bit count of UTF-16
// units, then the units), the seal byte and the edit type, little-endian.
//
// The clipboard is open to every program, so a record is read with every
// length bounded by the bytes left, and a step read back is marked as
// coming from outside unless this session wrote the very same record, with
// or without a script of its own: a script of such a step, or one that
// travels beside it (the clipboard's text pasted with several steps), is
// not replayed until the user agrees (AcceptOutsideScript).
#include "History/TransactionDescriptor.h"

#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

#include <deque>
#include <string>

namespace {

// Records written in this session, newest last, within a bounded budget.
struct WrittenRecords {
    std::deque<std::string> records;
    size_t bytes = 0;
};

constexpr size_t kMaxRememberedRecords = 256;
constexpr size_t kMaxRememberedBytes = 16u << 20;

WrittenRecords& SessionRecords()
{
    static WrittenRecords written;
    return written;
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutUnits(std::string& out, std::u16string_view units)
{
    PutU32(out, static_cast<uint32_t>(units.size()));
    for (char16_t c : units) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

std::string EncodeRecord(std::u16string_view name, std::u16string_view user, std::u16string_view script,
                         uint8_t sealed, int32_t type)
{
    std::string out;
    PutUnits(out, name);
    PutUnits(out, user);
    PutUnits(out, script);
    out.push_back(static_cast<char>(sealed));
    PutU32(out, static_cast<uint32_t>(type));
    return out;
}

void Remember(const std::string& record)
{
    WrittenRecords& w = SessionRecords();
    if (record.size() > kMaxRememberedBytes)
        return;
    w.records.push_back(record);
    w.bytes += record.size();
    while (w.records.size() > kMaxRememberedRecords || w.bytes > kMaxRememberedBytes) {
        w.bytes -= w.records.front().size();
        w.records.pop_front();
    }
}

bool WrittenThisSession(const std::string& record)
{
    for (const std::string& r : SessionRecords().records) {
        if (r == record)
            return true;
    }
    return false;
}

// Reads exactly `count` bytes or raises the end-of-file archive exception.
void ReadExactly(CFile& file, void* buffer, size_t count)
{
    if (count && file.Read(buffer, count) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
}

uint32_t ReadU32(CFile& file)
{
    uint8_t b[4];
    ReadExactly(file, b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

std::u16string ReadUnits(CFile& file)
{
    const uint32_t count = ReadU32(file);
    const uint64_t length = file.GetLength();
    const uint64_t position = file.GetPosition();
    const uint64_t left = length > position ? length - position : 0;
    if (count > left / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    std::string bytes(static_cast<size_t>(count) * 2, '\0');
    ReadExactly(file, bytes.data(), bytes.size());
    std::u16string units(count, u'\0');
    for (uint32_t i = 0; i < count; ++i)
        units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                         (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return units;
}

} // namespace

void TransactionDescriptor::WriteClipFile(CFile& file) const
{
    std::u16string_view name = m_undoString.View();
    const size_t nul = name.find(u'\0');
    if (nul != std::u16string_view::npos)
        name = name.substr(0, nul);
    const std::string record =
        EncodeRecord(name, m_userArgs.View(), m_javascript.View(), m_sealed ? 1 : 0, m_editType);
    file.Write(record.data(), record.size());
    Remember(record);
}

void TransactionDescriptor::ReadClipFile(CFile& file)
{
    std::u16string name = ReadUnits(file);
    std::u16string user = ReadUnits(file);
    std::u16string script = ReadUnits(file);
    uint8_t sealed = 0;
    ReadExactly(file, &sealed, 1);
    const int32_t type = static_cast<int32_t>(ReadU32(file));

    const bool fromOutside = !WrittenThisSession(EncodeRecord(name, user, script, sealed, type));
    m_undoString = CString(std::move(name));
    m_userArgs = CString(std::move(user));
    m_javascript = CString(std::move(script));
    m_sealed = (sealed & 1) != 0;
    m_editType = type;
    m_row = FindEditTypeInfo(type);
    m_scriptFromOutside = fromOutside;
}
