// Text conversions of the MP4 reader's path strings: UTF-16 to UTF-8 and
// back one code unit per sequence (surrogate pairs are not combined, and
// sequences of four bytes or more read as U+FFFD), and the 8-bit encodings
// of older systems to UTF-16 through iconv.
//
// UTF-16 texts are arrays of 16-bit units in the machine's byte order. New
// texts come back as owning buffers; an empty pointer stands for "none".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace MP4FILE {

using Utf16Unit = unsigned short;
using Utf8Text = std::unique_ptr<char[]>;
using Utf16Text = std::unique_ptr<Utf16Unit[]>;

// The source encoding of an 8-bit conversion.
enum CHAR_ENCODING : int {
    kEncodingUTF8 = 0,
    kEncodingUTF16Swapped = 1,
    kEncodingUTF16 = 2,
    kEncodingPlatform = 3,
};

// UTF-8 from `count` UTF-16 units. Without a target: the bytes needed. With
// one: the bytes written (no terminator), or 0 with the target's first byte
// cleared when the next unit does not fit in `capacity`.
size_t UTF16to8(const Utf16Unit* source, size_t count, char* target, size_t capacity);

// UTF-16 from `length` bytes of UTF-8, one unit per sequence. Without a
// target: the number of sequences, or 0 when the last one runs past the end.
// With one: the units written, at most `capacity`; a sequence cut off by the
// end of the source ends the conversion and a terminator follows the units
// when there is room for it.
size_t UTF8to16(const char* source, size_t length, Utf16Unit* target, size_t capacity);

// A new zero-terminated UTF-8 text of a zero-terminated UTF-16 one (units
// byte-swapped first with `swap`); none or an empty text gives an empty one.
Utf8Text CopyUTF16to8(const Utf16Unit* text, bool swap);

// A new zero-terminated UTF-16 text of a zero-terminated UTF-8 one; none for
// a non-empty text that yields no unit.
Utf16Text CopyUTF8to16(const char* text);

// UTF-16 of 8-bit text: the platform's own 8-bit encoding for encoding 3
// when it is one, otherwise (and for every other value) Windows Latin-1 with
// `windowsLatin` and Mac Roman without. `count` receives the units made.
Utf16Text PlatformUTF16FromMacMBCS(const char* text, size_t& count, int encoding, bool windowsLatin);

// The same conversion's result as UTF-8.
Utf8Text PlatformUTF8FromMacMBCS(const char* text, int encoding, bool windowsLatin);

// UTF-8 of a text in the given CHAR_ENCODING (UTF-16 sources are
// zero-terminated unit arrays); none, an empty text or an unknown encoding
// gives an empty text. `length` is not used.
Utf8Text CreateUTF8FromMBCS(const void* text, int encoding, bool windowsLatin, size_t length);

size_t wstrlen(const Utf16Unit* text);
void wstrcpy(Utf16Unit* target, const Utf16Unit* source);

Utf8Text StrAlloc(size_t size);
void StrFree(Utf8Text& text);
Utf8Text CreateStr(const char* text);

} // namespace MP4FILE
