/*
 * Turns a source file's bytes into UTF-16 text and moves text between UTF-16, UTF-8 and the
 * multibyte code page. AscReadFile opens the file through AscFile, reads it whole into a buffer
 * with one extra 0 byte and passes that to AscDecodeFileBytes, which lets a byte-order mark choose
 * the encoding before AscConvertFileToWide decodes the rest. AscFile keeps one stream for both
 * directions, so Read and Write each bring the other position along. The multibyte conversions
 * measure first and fill second, both under AscMultiByteCodePage.
 */
#include "ASCompilerShared/AscFile.h"

#include <bit>
#include <climits>
#include <cstring>
#include <cwctype>

#include "Utility/MultiByteText.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

namespace {

std::string PathBytes(const std::u16string& path)
{
    return revozodod::utility::UTF16to8(path);
}

// The length of a byte text up to its first 0 byte, at most `count`.
int TextLength(const char* bytes, int count)
{
    if (!bytes || count <= 0)
        return 0;
    const void* zero = std::memchr(bytes, 0, static_cast<size_t>(count));
    return zero ? static_cast<int>(static_cast<const char*>(zero) - bytes) : count;
}

// Copies `count` units and adds the terminator. The copy is skipped at 0 because the multibyte
// path passes a null pointer for empty text, which memcpy must not get.
std::unique_ptr<char16_t[]> Terminated(const char16_t* units, size_t count)
{
    auto out = std::make_unique<char16_t[]>(count + 1);
    if (count)
        std::memcpy(out.get(), units, count * sizeof(char16_t));
    out[count] = 0;
    return out;
}

bool Continuation(unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

// The length of the valid UTF-8 sequence at `bytes` (`left` bytes remain)
// and its value; 0 when none begins there.
int Sequence(const unsigned char* bytes, int left, char32_t& value)
{
    const unsigned char b = bytes[0];
    if (b < 0x80) {
        value = b;
        return 1;
    }
    int length = 0;
    // The lowest second byte allowed. E0 and F0 raise it so that a value which fits a shorter
    // sequence is refused in a longer one; C0 and C1 are no lead bytes for the same reason.
    unsigned char least = 0x80;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        value = b & 0x0F;
        if (b == 0xE0)
            least = 0xA0;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        value = b & 0x07;
        if (b == 0xF0)
            least = 0x90;
    } else {
        return 0;
    }
    // The length test comes first, so bytes[1] is not read when the sequence is cut off by the
    // end.
    if (left < length || bytes[1] < least)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!Continuation(bytes[i]))
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    return length;
}

} // namespace

// ----- AscFile

AscFile::~AscFile()
{
    Close();
}

bool AscFile::Open(const char16_t* path, int mode)
{
    // Any earlier stream goes first, so an Open that fails leaves the object closed and not still
    // on the old file.
    Close();
    m_path = path ? path : u"";
    m_hasPath = !m_path.empty();
    if (!m_hasPath)
        return false;
    const revozodod::filesupport::File file(m_path);
    if (!file.Exists()) {
        if (mode != 1)
            return false;
        try {
            file.Create(false);
        } catch (...) {
            return false;
        }
    }
    m_writable = mode != 0;
    // Opening with both in and out keeps the contents but needs an existing file, which is why
    // mode 1 creates it beforehand.
    const std::ios::openmode how =
        m_writable ? (std::ios::in | std::ios::out | std::ios::binary) : (std::ios::in | std::ios::binary);
    auto stream = std::make_unique<std::fstream>(PathBytes(m_path), how);
    if (!stream->is_open()) {
        m_writable = false;
        return false;
    }
    m_stream = std::move(stream);
    return true;
}

bool AscFile::Close()
{
    m_stream.reset();
    m_writable = false;
    return true;
}

int AscFile::GetLength() const
{
    if (!m_hasPath)
        return 0;
    // The size is asked of the path and not of the stream, so it is still answered after Close.
    // Sizes beyond int are held at INT_MAX, which AscReadFile takes as too large to read.
    const std::uint64_t size = revozodod::filesupport::File(m_path).Size();
    return size > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

int AscFile::Read(void* buffer, int count)
{
    if (!m_stream || !buffer || count <= 0)
        return 0;
    // A state left by an earlier call would make the read fail at once.
    m_stream->clear();
    m_stream->read(static_cast<char*>(buffer), count);
    const std::streamsize got = m_stream->gcount();
    // A read that runs into the end sets the fail bit, and tellg would then give -1 and not the
    // position.
    m_stream->clear();
    // The write position follows the read position.
    if (m_writable)
        m_stream->seekp(m_stream->tellg());
    return static_cast<int>(got);
}

int AscFile::Write(const void* buffer, int count)
{
    if (!m_stream || !m_writable || !buffer || count <= 0)
        return 0;
    m_stream->clear();
    m_stream->write(static_cast<const char*>(buffer), count);
    if (!*m_stream) {
        m_stream->clear();
        return 0;
    }
    // Keeps the next Read behind the bytes just written; a file stream also needs a seek between
    // writing and reading.
    m_stream->seekg(m_stream->tellp());
    return count;
}

// ----- Text

int GetEncodingFromBOM(const char* bytes, short& code)
{
    code = kBomNone;
    if (!bytes)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        code = kBomUTF8;
        return 3;
    }
    if (b[0] == 0xFF && b[1] == 0xFE) {
        code = kBomUTF16LE;
        return 2;
    }
    if (b[0] == 0xFE && b[1] == 0xFF) {
        code = kBomUTF16BE;
        return 2;
    }
    return 0;
}

CString AscReadFile(const char16_t* path, AscEncoding encoding)
{
    if (!path || !*path)
        return CString();
    AscFile file;
    if (!file.Open(path, 0))
        return CString();
    const int length = file.GetLength();
    if (length >= INT_MAX)
        return CString();
    // The extra byte holds the terminator. It is set after the bytes really read, so a short read
    // still gives a well-formed text.
    auto bytes = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
    const int read = file.Read(bytes.get(), length);
    bytes[static_cast<size_t>(read)] = 0;
    return AscDecodeFileBytes(bytes.get(), read, encoding);
}

CString AscDecodeFileBytes(const char* bytes, int count, AscEncoding encoding)
{
    if (!bytes || count <= 0)
        return CString();
    // The bytes are NUL-terminated, so a mark is never read past them.
    short code = kBomNone;
    // A short text is stopped by its terminator: for EF BB alone the third comparison meets the 0
    // and fails.
    const int skip = GetEncodingFromBOM(bytes, code);
    constexpr bool little = std::endian::native == std::endian::little;
    if (code == kBomUTF8)
        encoding = kAscUTF8;
    else if (code == kBomUTF16LE)
        encoding = little ? kAscUTF16 : kAscUTF16Swapped;
    else if (code == kBomUTF16BE)
        encoding = little ? kAscUTF16Swapped : kAscUTF16;
    const std::unique_ptr<char16_t[]> text = AscConvertFileToWide(encoding, bytes + skip, count - skip);
    return CString(text.get());
}

std::unique_ptr<char16_t[]> AscConvertFileToWide(AscEncoding encoding, const char* bytes, int count)
{
    if (!bytes || count < 0)
        count = 0;
    switch (encoding) {
    case kAscUTF8: {
        const std::u16string text =
            revozodod::utility::UTF8to16(std::string_view(bytes ? bytes : "", static_cast<size_t>(TextLength(bytes, count))));
        return Terminated(text.data(), text.size());
    }
    case kAscUTF16:
    case kAscUTF16Swapped: {
        const size_t units = static_cast<size_t>(count) / 2;
        auto out = std::make_unique<char16_t[]>(units + 1);
        const auto* b = reinterpret_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < units; ++i) {
            char16_t unit;
            std::memcpy(&unit, b + 2 * i, 2);
            // Swapping 0x4100 gives 0x41 | 0x410000, and the cast drops the upper bits to leave
            // 0x0041.
            out[i] = encoding == kAscUTF16Swapped ? static_cast<char16_t>((unit >> 8) | (unit << 8)) : unit;
        }
        out[units] = 0;
        return out;
    }
    case kAscMultiByte:
    default: {
        const int length = TextLength(bytes, count);
        if (length == 0)
            return Terminated(nullptr, 0);
        // The first call has no buffer and gives the number of units; the second fills a buffer of
        // that size, with one unit more for the terminator.
        const int units = CUTFConversion::MBCharToWideChar(bytes, length, nullptr, 0, AscMultiByteCodePage());
        auto out = std::make_unique<char16_t[]>(static_cast<size_t>(units) + 1);
        const int made = CUTFConversion::MBCharToWideChar(bytes, length, out.get(), units, AscMultiByteCodePage());
        out[static_cast<size_t>(made)] = 0;
        return out;
    }
    }
}

int ConvertUTF8ToUT16(const char* bytes, int count, char16_t* units, int unitCount)
{
    if (!bytes || count < 0)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    int i = 0;
    int made = 0;
    // A null `units` also means counting, whatever `unitCount` says.
    const bool counting = unitCount <= 0 || !units;
    while (i < count) {
        char32_t value = 0;
        int length = Sequence(b + i, count - i, value);
        if (length == 0) {
            // Only one byte is consumed, so the next one is tried as a start of its own: E9 20
            // gives 0x00E9 and then a space.
            value = b[i];
            length = 1;
        }
        const int need = value >= 0x10000 ? 2 : 1;
        if (!counting) {
            if (made + need > unitCount)
                break;
            if (need == 2) {
                // Values from 0x10000 up become a surrogate pair: 0x1F600 leaves 0xF600, which
                // splits into D83D and DE00.
                const char32_t v = value - 0x10000;
                units[made] = static_cast<char16_t>(0xD800 + (v >> 10));
                units[made + 1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            } else {
                units[made] = static_cast<char16_t>(value);
            }
        }
        made += need;
        i += length;
    }
    if (counting)
        return made + 1;
    // The terminator needs a place too: "ab" with room for 2 writes both units and still returns
    // 0, while room for 3 returns 3. After a 0 the buffer may hold units without a terminator.
    if (i < count || made >= unitCount)
        return 0;
    units[made] = 0;
    return made + 1;
}

int AscMultiByteCodePage()
{
    // Both directions take the code page from here, so text written by ConvertWideToMBCS is read
    // back by ConvertMBCSToWide under the same one.
    return -1;
}

void ConvertWideToMBCS(const CString& text, std::string& out)
{
    const int size = CUTFConversion::WideCharToMBChar(text.GetString(), -1, nullptr, 0, AscMultiByteCodePage());
    std::string bytes(static_cast<size_t>(size) + 1, '\0');
    const int made = CUTFConversion::WideCharToMBChar(text.GetString(), -1, bytes.data(), size + 1,
                                                      AscMultiByteCodePage());
    bytes.resize(static_cast<size_t>(made));
    // Cuts at the first 0 byte, so `out` holds no terminator even if the converter counted one.
    const size_t zero = bytes.find('\0');
    out = zero == std::string::npos ? bytes : bytes.substr(0, zero);
}

void ConvertMBCSToWide(const std::string& bytes, CString& out)
{
    const int length = TextLength(bytes.c_str(), static_cast<int>(bytes.size()));
    if (length == 0) {
        out.Empty();
        return;
    }
    const int units = CUTFConversion::MBCharToWideChar(bytes.c_str(), length, nullptr, 0, AscMultiByteCodePage());
    std::u16string text(static_cast<size_t>(units), u'\0');
    const int made =
        CUTFConversion::MBCharToWideChar(bytes.c_str(), length, text.data(), units, AscMultiByteCodePage());
    text.resize(static_cast<size_t>(made));
    out = CString(text.c_str());
}

bool asc_iswdigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool asc_iswalpha(char16_t c)
{
    // ASCII is settled here, so the locale has no say in it.
    if (c <= 127)
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    return std::iswalpha(static_cast<wint_t>(c)) != 0;
}

namespace {

// Skips one sign at most; with "--1" the second stays and both number tests answer false.
const char16_t* AfterSign(const char16_t* text)
{
    return (*text == u'+' || *text == u'-') ? text + 1 : text;
}

} // namespace

bool IsHexNumberW(const char16_t* text)
{
    if (!text)
        return false;
    text = AfterSign(text);
    // An empty text stops at the first comparison. Digits are not looked at, so "0x" alone passes.
    return text[0] == u'0' && text[1] == u'x';
}

bool IsOctalNumberW(const char16_t* text)
{
    if (!text)
        return false;
    text = AfterSign(text);
    if (*text != u'0')
        return false;
    // "0" alone passes, as does "-017"; "08" fails at the 8 and "0x10" at the x.
    for (++text; *text; ++text)
        if (*text < u'0' || *text > u'7')
            return false;
    return true;
}
