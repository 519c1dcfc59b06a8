// The compiler's own file layer and its text conversions: reading a source
// file into UTF-16 by its encoding and byte-order mark, converting between
// UTF-16, UTF-8 and the system's multibyte code page, the scanner's two
// character classes and the constant folder's two number-text tests.
//
// Undecodable bytes never stop a conversion: UTF-8 falls back to one unit
// per byte, multibyte text follows the code page converter, and a UTF-16
// file of odd length loses its last byte. A 0 byte inside a multibyte or
// UTF-8 text ends the text there.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "ASCompilerShared/AsTypes.h"
#include "mivrel/String.h"

// The form of a source file's bytes; the values of ASENCODING.
enum AscEncoding {
    kAscMultiByte = 0,
    kAscUTF8 = 1,
    kAscUTF16 = 2,         // the machine's byte order
    kAscUTF16Swapped = 3,  // the other byte order
};

// A file opened for reading (mode 0) or for reading and writing (any other
// mode; mode 1 creates a missing file). Writing never truncates: bytes past
// the last one written keep their values.
class AscFile {
public:
    AscFile() = default;
    ~AscFile();
    AscFile(const AscFile&) = delete;
    AscFile& operator=(const AscFile&) = delete;

    // False when the file does not exist (and mode is not 1) or cannot be
    // opened.
    bool Open(const char16_t* path, int mode);
    bool Close();
    // The file's size; 0 before Open.
    int GetLength() const;
    // Reads at most `count` bytes from the position; the number read.
    int Read(void* buffer, int count);
    // Writes `count` bytes at the position; `count`, or 0 when not open for
    // writing or the write failed.
    int Write(const void* buffer, int count);

private:
    std::u16string m_path;
    bool m_hasPath = false;
    std::unique_ptr<std::fstream> m_stream;
    bool m_writable = false;
};

// Byte-order mark codes of GetEncodingFromBOM.
constexpr short kBomUTF8 = 7;
constexpr short kBomUTF16LE = 253;
constexpr short kBomUTF16BE = 252;
constexpr short kBomNone = -2;

// The mark at the start of a NUL-terminated byte text: `code` gets its code
// and the result is its length (kBomNone and 0 without a mark).
int GetEncodingFromBOM(const char* bytes, short& code);

// The file's text in UTF-16: a byte-order mark overrides `encoding` and is
// skipped. Empty for a missing or unreadable file.
CString AscReadFile(const char16_t* path, AscEncoding encoding);

// The text of a file's bytes (`count` of them, followed by a 0 byte) as
// AscReadFile decodes them.
CString AscDecodeFileBytes(const char* bytes, int count, AscEncoding encoding);

// Converts `count` bytes by `encoding` into a new NUL-terminated UTF-16
// buffer.
std::unique_ptr<char16_t[]> AscConvertFileToWide(AscEncoding encoding, const char* bytes, int count);

// UTF-8 decoding. With `unitCount` 0 only counts: the units the bytes give
// plus one. Otherwise writes the units and a terminator and returns their
// number plus one, or 0 when the room did not hold all of them and the
// terminator. A byte that begins no complete, valid sequence becomes the
// unit of the same value. Null bytes give 0.
int ConvertUTF8ToUT16(const char* bytes, int count, char16_t* units, int unitCount);

// The code page of every multibyte conversion of the compiler: the system's.
int AscMultiByteCodePage();

// UTF-16 text to bytes of the system's code page, and back.
void ConvertWideToMBCS(const CString& text, std::string& out);
void ConvertMBCSToWide(const std::string& bytes, CString& out);

// "0" to "9" only.
bool asc_iswdigit(char16_t c);
// ASCII letters up to 127; above, the C library's wide-character class in
// the current locale.
bool asc_iswalpha(char16_t c);

// After an optional sign, "0x" (lower-case x only).
bool IsHexNumberW(const char16_t* text);
// After an optional sign, "0" followed only by "0" to "7".
bool IsOctalNumberW(const char16_t* text);

// A byte buffer and its length.
struct AscStringBuffer {
    std::unique_ptr<char[]> buffer;
    int length = 0;
};
