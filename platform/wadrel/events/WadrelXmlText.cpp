/*
 * Turns event values into XML text and back, and checks which texts XML can carry. The number
 * pairs are built to round-trip: what AppendReal prints, ParseReal reads back to the same value,
 * and TextMatchesReal uses that to decide whether a stored spelling still stands for a number.
 * Strings take two steps, which callers keep in order: IsXmlText first, then one of the escaping
 * appends, which do no checking themselves. There is no shared state; output goes to the
 * TextBuffer passed in.
 */
#include "events/WadrelXmlText_p.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace wadrel::events {

void AppendReal(TextBuffer& out, double value)
{
    if (std::isnan(value)) {
        // The sign of a NaN is kept, since TextMatchesReal tells the two apart.
        out += std::signbit(value) ? "-NaN" : "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room and its error code is not looked at.
    char buffer[64];
    // Whole numbers below 100000 in size (0 and 1 of the unit matrix, alphas,
    // pixel positions: most reals of a document) print as the integer. That
    // is the shortest form too: up to five digits are never longer than the
    // exponent form ("1e+04" ties with "10000", and ties go to the plain
    // one), so the text is the same, only without the general conversion.
    // -0 keeps its sign through the general conversion.
    if (value > -100000.0 && value < 100000.0) {
        // The range test has to come before this cast: converting a double outside int32_t is
        // undefined. For -0.5 the cast gives 0, which differs from the value, so the general
        // conversion prints it.
        const auto whole = int32_t(value);
        if (double(whole) == value && (whole != 0 || !std::signbit(value))) {
            auto result = std::to_chars(buffer, buffer + sizeof(buffer), whole);
            out.append(buffer, size_t(result.ptr - buffer));
            return;
        }
    }
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, size_t(result.ptr - buffer));
}

bool ParseReal(std::string_view text, double& value)
{
    if (text == "NaN") {
        value = std::nan("");
        return true;
    }
    if (text == "-NaN") {
        value = -std::nan("");
        return true;
    }
    if (text == "Infinity") {
        value = HUGE_VAL;
        return true;
    }
    if (text == "-Infinity") {
        value = -HUGE_VAL;
        return true;
    }
    // from_chars would also fail on an empty text; the upper limit bounds the work spent on one
    // number.
    if (text.empty() || text.size() > 400) {
        return false;
    }
    // Only plain decimal forms: no "inf", "nan" or hexadecimal spellings.
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            return false;
        }
    }
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no leading plus, so "+1" fails although '+' passed the loop above, where it
    // is needed for "1e+05". "1e999" fails as out of range. With trailing characters, as in
    // "1.5-", `value` has already become 1.5 when false is returned, so callers must not use it
    // then.
    auto result = std::from_chars(first, last, value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == last;
}

bool TextMatchesReal(const char* text, double value)
{
    double parsed = 0;
    if (text == nullptr || !ParseReal(text, parsed)) {
        return false;
    }
    if (std::isnan(value) || std::isnan(parsed)) {
        return std::isnan(value) && std::isnan(parsed) && std::signbit(value) == std::signbit(parsed);
    }
    // Comparing the bits instead of using == keeps 0 and -0 apart: a stored "0" does not match a
    // value of -0.
    uint64_t a = 0;
    uint64_t b = 0;
    std::memcpy(&a, &value, 8);
    std::memcpy(&b, &parsed, 8);
    return a == b;
}

bool ParseInteger(std::string_view text, int64_t lo, int64_t hi, int64_t& value)
{
    // Twenty characters hold the longest int64_t, "-9223372036854775808"; a number padded with
    // zeros beyond that is refused.
    if (text.empty() || text.size() > 20) {
        return false;
    }
    const char* first = text.data();
    const char* last = first + text.size();
    // Parsing into a local leaves `value` untouched unless the whole text is a number within the
    // limits.
    int64_t v = 0;
    auto result = std::from_chars(first, last, v, 10);
    if (result.ec != std::errc() || result.ptr != last || v < lo || v > hi) {
        return false;
    }
    value = v;
    return true;
}

bool IsXmlText(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                return false;
            }
            ++p;
            continue;
        }
        // `n` counts the continuation bytes and `cp` collects the code point, starting with the
        // payload bits of the lead byte.
        int n = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs n + 1 bytes. A three-byte lead with two bytes left gives 2 <= 2 and
        // is refused before the loop could read past the end.
        if (end - p <= n) {
            return false;
        }
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Smallest code point that needs n continuation bytes. It refuses overlong forms: C0 80
        // decodes to 0, which is below 0x80.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) {
            return false;
        }
        p += n + 1;
    }
    return true;
}

namespace {

// Appends `text` with each character that `escape` spells differently
// replaced by its spelling; the runs between them go in whole.
template <class Escape>
void AppendEscaped(TextBuffer& out, std::string_view text, Escape escape)
{
    // `from` is the start of the run not yet written. For "a<b" the hit at 1 writes "a" and "&lt;"
    // and sets it to 2; the append after the loop writes "b".
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (const char* spelling = escape(text[i])) {
            out.append(text.data() + from, i - from);
            out += spelling;
            from = i + 1;
        }
    }
    out.append(text.data() + from, text.size() - from);
}

}  // namespace

void AppendEscapedAttribute(TextBuffer& out, std::string_view text)
{
    AppendEscaped(out, text, [](char c) -> const char* {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\t': return "&#9;";
        case '\n': return "&#10;";
        case '\r': return "&#13;";
        default: return nullptr;
        }
    });
}

void AppendEscapedContent(TextBuffer& out, std::string_view text)
{
    // Quotes, tabs and line feeds survive in character data, but a parser turns a bare carriage
    // return into a line feed, so that one needs a reference. Escaping '>' keeps "]]>" from
    // appearing, which XML forbids here.
    AppendEscaped(out, text, [](char c) -> const char* {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '\r': return "&#13;";
        default: return nullptr;
        }
    });
}

}  // namespace wadrel::events
