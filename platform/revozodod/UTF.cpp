/*
 * Converts text between UTF-8 and UTF-16 and checks either form. UTF8to16 and IsValidUTF8 share
 * DecodeUTF8, which reads one sequence and moves the caller's index itself, while the UTF-16 loops
 * pair surrogates on their own. The Append helpers do no checking: their callers replace
 * ill-formed input with U+FFFD before passing a character on. The overloads that return a string
 * drop the well-formedness result.
 */
#include "revozodod/UTF.h"

namespace revozodod::utility {

namespace {

// Picks the shortest form for the value, then spreads its bits six at a time over the continuation
// bytes. U+00E9 takes two bytes: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
void AppendUTF8(UTF8String& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendUTF16(UTF16String& out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // The offset leaves 20 bits, ten for each surrogate. U+1F600 becomes 0xF600, whose upper
        // part 0x3D gives D83D and lower part 0x200 gives DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes one sequence at text[i]. Returns the character, or U+FFFD for an
// ill-formed subsequence; advances i past the sequence or past the maximal
// ill-formed subpart. Sets ok to false on an ill-formed subsequence.
char32_t DecodeUTF8(std::string_view text, std::size_t& i, bool& ok)
{
    // The unsigned cast matters where char is signed: bytes from 0x80 up would otherwise compare
    // as negative numbers.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int count;              // continuation bytes
    unsigned char lo = 0x80; // allowed range of the first continuation byte
    unsigned char hi = 0xBF;
    char32_t c;
    // C0 and C1 are left out because they could only start overlong forms of 7-bit characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 2;
        c = lead & 0x0F;
        // The narrowed ranges reject bad values before they are assembled: E0 9F BF, for one,
        // would spell U+07FF, which fits in two bytes.
        if (lead == 0xE0)
            lo = 0xA0; // no overlong forms
        else if (lead == 0xED)
            hi = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        ++i; // stray continuation byte, C0, C1 or F5..FF
        ok = false;
        return kReplacementCharacter;
    }
    std::size_t k = i + 1;
    for (int n = 0; n < count; ++n, ++k) {
        // The size test must come first, as it keeps byte(k) inside the text. A final E2 82 ends
        // here with i past both bytes and yields one U+FFFD; ED A0 80 fails at A0, so i moves by
        // one and the two leftover bytes each yield another.
        if (k >= text.size() || byte(k) < lo || byte(k) > hi) {
            i = k; // the maximal subpart: the lead and the good continuations
            ok = false;
            return kReplacementCharacter;
        }
        c = (c << 6) | (byte(k) & 0x3F);
        // Only the first continuation byte has a restricted range; later ones take the full
        // 80..BF.
        lo = 0x80;
        hi = 0xBF;
    }
    i = k;
    return c;
}

} // namespace

bool UTF16to8(std::u16string_view text, UTF8String& out)
{
    out.clear();
    // A lower bound, since each UTF-16 unit yields at least one byte; other than 7-bit text may
    // make the string grow.
    out.reserve(text.size());
    bool ok = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u < 0x80) {
            // A run of 7-bit text is copied in one step.
            std::size_t end = i + 1;
            while (end < text.size() && text[end] < 0x80)
                ++end;
            const std::size_t at = out.size();
            out.resize(at + (end - i));
            for (std::size_t k = i; k < end; ++k)
                out[at + (k - i)] = static_cast<char>(text[k]);
            // The loop's own ++i then lands on end.
            i = end - 1;
        } else if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // Undoes the split into surrogates: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            AppendUTF8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            // Only the unpaired unit is consumed, so whatever follows it is still converted
            // normally.
            AppendUTF8(out, kReplacementCharacter);
            ok = false;
        } else {
            AppendUTF8(out, u);
        }
    }
    return ok;
}

UTF8String UTF16to8(std::u16string_view text)
{
    UTF8String out;
    UTF16to8(text, out);
    return out;
}

bool UTF8to16(std::string_view text, UTF16String& out)
{
    out.clear();
    // Enough for the whole result: no sequence yields more units than it has bytes, and four bytes
    // give just two.
    out.reserve(text.size());
    bool ok = true;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            // A run of 7-bit text is copied in one step.
            std::size_t end = i + 1;
            while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80)
                ++end;
            const std::size_t at = out.size();
            out.resize(at + (end - i));
            for (std::size_t k = i; k < end; ++k)
                out[at + (k - i)] = static_cast<char16_t>(text[k]);
            i = end;
            continue;
        }
        // DecodeUTF8 moves i forward by at least one byte even on bad input, so the loop always
        // ends.
        AppendUTF16(out, DecodeUTF8(text, i, ok));
    }
    return ok;
}

UTF16String UTF8to16(std::string_view text)
{
    UTF16String out;
    UTF8to16(text, out);
    return out;
}

bool IsValidUTF8(std::string_view text)
{
    bool ok = true;
    // Decodes and discards, stopping at the first ill-formed sequence; empty text is valid.
    for (std::size_t i = 0; i < text.size() && ok;)
        DecodeUTF8(text, i, ok);
    return ok;
}

bool IsValidUTF16(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Stepping over the low half here keeps it from being taken for an unpaired surrogate on
        // the next pass.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i;
        else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
            return false;
    }
    return true;
}

UTF16String AsciiToUTF16(std::string_view text)
{
    UTF16String out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // Works byte by byte, so a two-byte UTF-8 character comes out as two U+FFFD; use UTF8to16
        // for such text.
        out.push_back(b < 0x80 ? char16_t(b) : kReplacementCharacter);
    }
    return out;
}

} // namespace revozodod::utility
