/*
 * Converts path text between UTF-16, UTF-8 and 8-bit encodings and returns zero-terminated copies.
 * 8-bit text goes through iconv to UTF-16 first and is then encoded by the same routine that
 * serves UTF-16 sources. The core converters UTF16to8 and UTF8to16 work on counted buffers and can
 * also just measure, while the functions around them add allocation and the terminator. Each
 * 16-bit unit is handled alone, so a surrogate half becomes three bytes and is read back as the
 * same half.
 */
#include "mp4/MP4Text.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace MP4FILE {

namespace {

constexpr Utf16Unit kReplacement = 0xFFFD;

// The length of the sequence a UTF-8 lead byte starts.
size_t SequenceLength(unsigned char lead)
{
    // Covers ASCII and also a stray continuation byte (0x80 to 0xBF), which DecodeSequence then
    // passes through as a unit of the same value.
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return 6;
}

// The unit of one complete sequence.
Utf16Unit DecodeSequence(const unsigned char* s, size_t length)
{
    switch (length) {
    case 1:
        return s[0];
    case 2:
        // A wrong continuation byte turns the whole sequence into one U+FFFD; the caller still
        // steps over its full length. A good pair such as C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        if ((s[1] & 0xC0) != 0x80)
            return kReplacement;
        return static_cast<Utf16Unit>(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
    case 3:
        if ((s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80)
            return kReplacement;
        return static_cast<Utf16Unit>(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
    default:
        return kReplacement;
    }
}

// Three bytes are enough for a 16-bit unit. UTF16to8 uses this length both to measure and to
// choose how to encode, so the two passes agree.
size_t Utf8Length(Utf16Unit unit)
{
    return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
}

// The iconv name of the platform's 8-bit encoding, empty when the locale's
// encoding is not one (UTF-8, or plain ASCII in the "C" locale).
std::string PlatformEncodingName()
{
    // Reports the encoding of the locale the process has set, so the answer changes with
    // setlocale.
    const char* codeset = ::nl_langinfo(CODESET);
    if (!codeset || !*codeset)
        return {};
    const std::string name = codeset;
    if (name == "UTF-8" || name == "utf8" || name == "ANSI_X3.4-1968" || name == "ASCII")
        return {};
    return name;
}

// Converts with iconv to UTF-16 in the machine's order; a byte the encoding
// does not map becomes U+FFFD.
std::vector<Utf16Unit> ConvertToUtf16(const char* from, const char* text, size_t length)
{
    std::vector<Utf16Unit> units;
    // Naming the byte order keeps iconv from putting a byte order mark in front of the text.
    const char* to = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return units;
    // Sized for one unit per input byte, as in a single-byte encoding, plus one spare.
    units.resize(length + 1);
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    char* out = reinterpret_cast<char*>(units.data());
    size_t outLeft = units.size() * sizeof(Utf16Unit);
    while (inLeft > 0 && outLeft >= sizeof(Utf16Unit)) {
        // On failure iconv has already moved both pointers past what it converted, so the
        // replacement below lands right after the good units and `in` stands at the offending
        // byte.
        if (::iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            break;
        // An unmapped or partial byte: the replacement unit, then the next byte.
        const Utf16Unit replacement = kReplacement;
        std::memcpy(out, &replacement, sizeof replacement);
        out += sizeof replacement;
        outLeft -= sizeof replacement;
        ++in;
        --inLeft;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    ::iconv_close(cd);
    // Trims to the units really written. Three bytes of text reserve 4 units, or 8 bytes; with 2
    // bytes left over, (8 - 2) / 2 = 3 units remain.
    units.resize((units.size() * sizeof(Utf16Unit) - outLeft) / sizeof(Utf16Unit));
    return units;
}

} // namespace

size_t UTF16to8(const Utf16Unit* source, size_t count, char* target, size_t capacity)
{
    size_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        const Utf16Unit unit = source[i];
        const size_t length = Utf8Length(unit);
        if (target) {
            // `capacity` leaves out any terminator, so callers reserve that byte themselves.
            // Without a target this check is skipped and the loop only adds up lengths.
            if (written + length > capacity) {
                if (capacity > 0)
                    target[0] = 0;
                return 0;
            }
            unsigned char* out = reinterpret_cast<unsigned char*>(target + written);
            if (length == 1) {
                out[0] = static_cast<unsigned char>(unit);
            } else if (length == 2) {
                out[0] = static_cast<unsigned char>(0xC0 | (unit >> 6));
                out[1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
            } else {
                // The unit 0x20AC is split into 4, 6 and 6 bits and becomes E2 82 AC.
                out[0] = static_cast<unsigned char>(0xE0 | (unit >> 12));
                out[1] = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
                out[2] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
            }
        }
        written += length;
    }
    return written;
}

size_t UTF8to16(const char* source, size_t length, Utf16Unit* target, size_t capacity)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    size_t at = 0;
    size_t units = 0;
    while (at < length) {
        const size_t sequence = SequenceLength(s[at]);
        // Checked before decoding, so DecodeSequence does not read past the source. When
        // measuring, a cut-off last sequence makes the whole answer 0, even if earlier ones were
        // complete.
        if (at + sequence > length) {
            if (!target)
                return 0;
            if (units < capacity)
                target[units] = 0;
            return units;
        }
        if (target) {
            // A full target ends the conversion without a terminator, so the caller must add it.
            if (units == capacity)
                return units;
            target[units] = DecodeSequence(s + at, sequence);
        }
        ++units;
        at += sequence;
    }
    return units;
}

Utf8Text CopyUTF16to8(const Utf16Unit* text, bool swap)
{
    if (!text || !*text) {
        Utf8Text empty(new char[1]);
        empty[0] = 0;
        return empty;
    }
    // A zero unit is zero in either byte order, so the length can be taken before swapping.
    const size_t count = wstrlen(text);
    std::vector<Utf16Unit> units(text, text + count);
    if (swap) {
        for (Utf16Unit& unit : units)
            unit = static_cast<Utf16Unit>((unit >> 8) | (unit << 8));
    }
    // The first pass measures and the second fills a buffer of exactly that size, with one byte
    // more for the terminator.
    const size_t bytes = UTF16to8(units.data(), count, nullptr, 0);
    if (bytes == 0)
        return nullptr;
    Utf8Text result(new char[bytes + 1]);
    UTF16to8(units.data(), count, result.get(), bytes);
    result[bytes] = 0;
    return result;
}

Utf16Text CopyUTF8to16(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    // A sequence yields one unit and takes at least one byte, so `length` units always suffice.
    Utf16Text result(new Utf16Unit[length + 1]);
    size_t units = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    // Up to the first lead byte, one byte makes one unit, so `units` serves as the index into both
    // texts. UTF8to16 takes over from there.
    while (units < length && s[units] < 0xC0) {
        result[units] = s[units];
        ++units;
    }
    if (units < length)
        units += UTF8to16(text + units, length - units, result.get() + units, length - units);
    // Happens when the text is nothing but a cut-off sequence, such as the single byte C3.
    if (length > 0 && units == 0)
        return nullptr;
    // Moves to a smaller buffer only when more than 128 units would be wasted: 300 bytes of
    // three-byte sequences give 100 units, and 228 < 300. The terminator is not copied, so it is
    // set after this step.
    if (units + 128 < length) {
        Utf16Text fitted(new Utf16Unit[units + 1]);
        std::memcpy(fitted.get(), result.get(), units * sizeof(Utf16Unit));
        result = std::move(fitted);
    }
    result[units] = 0;
    return result;
}

Utf16Text PlatformUTF16FromMacMBCS(const char* text, size_t& count, int encoding, bool windowsLatin)
{
    count = 0;
    if (!text || !*text) {
        Utf16Text empty(new Utf16Unit[1]);
        empty[0] = 0;
        return empty;
    }
    std::string from;
    if (encoding == kEncodingPlatform)
        from = PlatformEncodingName();
    // Reached for any encoding other than the platform's, and also when the locale's encoding is
    // not an 8-bit one.
    if (from.empty())
        from = windowsLatin ? "CP1252" : "MACINTOSH";
    const size_t length = std::strlen(text);
    const std::vector<Utf16Unit> units = ConvertToUtf16(from.c_str(), text, length);
    Utf16Text result(new Utf16Unit[length + 1]);
    // The converter may return one unit more than `length`; the limit keeps the last slot free for
    // the terminator.
    count = std::min(units.size(), length);
    std::memcpy(result.get(), units.data(), count * sizeof(Utf16Unit));
    result[count] = 0;
    return result;
}

Utf8Text PlatformUTF8FromMacMBCS(const char* text, int encoding, bool windowsLatin)
{
    size_t count = 0;
    const Utf16Text units = PlatformUTF16FromMacMBCS(text, count, encoding, windowsLatin);
    // At most three bytes per unit, so UTF16to8 cannot run out of room: 5 units need up to 15
    // bytes and get 18, one of them held back for the terminator.
    const size_t capacity = 3 * count + 3;
    Utf8Text result(new char[capacity]());
    const size_t written = UTF16to8(units.get(), count, result.get(), capacity - 1);
    result[written] = 0;
    return result;
}

Utf8Text CreateUTF8FromMBCS(const void* text, int encoding, bool windowsLatin, size_t /*length*/)
{
    if (text) {
        switch (encoding) {
        case kEncodingUTF8:
            // The bytes are copied as they are, without checking that they form valid UTF-8.
            if (*static_cast<const char*>(text))
                return CreateStr(static_cast<const char*>(text));
            break;
        case kEncodingUTF16Swapped:
        case kEncodingUTF16:
            // Emptiness is tested on a whole unit, because one byte of a nonzero unit may well be
            // zero, as in 0x0041.
            if (*static_cast<const Utf16Unit*>(text))
                return CopyUTF16to8(static_cast<const Utf16Unit*>(text), encoding == kEncodingUTF16Swapped);
            break;
        case kEncodingPlatform:
            if (*static_cast<const char*>(text))
                return PlatformUTF8FromMacMBCS(static_cast<const char*>(text), encoding, windowsLatin);
            break;
        default:
            break;
        }
    }
    return CreateStr("");
}

size_t wstrlen(const Utf16Unit* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

void wstrcpy(Utf16Unit* target, const Utf16Unit* source)
{
    // Copies the terminator too, so the target needs wstrlen(source) + 1 units and must not
    // overlap the source.
    std::memcpy(target, source, (wstrlen(source) + 1) * sizeof(Utf16Unit));
}

Utf8Text StrAlloc(size_t size)
{
    // The buffer is zero-filled, and `size` has to include the terminator.
    return Utf8Text(new char[size]());
}

void StrFree(Utf8Text& text)
{
    text.reset();
}

Utf8Text CreateStr(const char* text)
{
    // None stays none here, unlike in CreateUTF8FromMBCS, which turns it into an empty text.
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    Utf8Text copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

} // namespace MP4FILE
