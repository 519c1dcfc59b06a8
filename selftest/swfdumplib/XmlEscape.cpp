/*
 * Makes arbitrary bytes fit for an XML dump, either as escaped text or as CDATA content, and
 * renders bytes as a hex list. XmlSafe copies legal characters, escapes what the place requires,
 * and asks Utf8Length about bytes from 0x80 up. Bytes that XML cannot carry become visible markers
 * through AppendMarker, so they are not silently lost.
 */
#include "selftest/swfdumplib/XmlEscape.h"

#include <cstdio>

namespace swfdumplib {

namespace {

// Byte 0x01 appears as <0x01> in CDATA. Elsewhere the angle brackets are written as entities, so a
// reader of the parsed XML sees the same text.
void AppendMarker(std::string& out, unsigned char byte, XmlPlace place)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    if (place == XmlPlace::CData) {
        out += '<';
        out += hex;
        out += '>';
    } else {
        out += "&lt;";
        out += hex;
        out += "&gt;";
    }
}

// Length of the well-formed UTF-8 sequence at s[i] whose code point XML
// allows, or 0.
size_t Utf8Length(std::string_view s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = b(0);
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // Leads 0xC0 and 0xC1 are left out because they could only start overlong forms. The narrower
    // second-byte bounds below exclude other overlong forms, surrogates and code points above
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Has to come before the continuation bytes are examined, since the lambda does no bounds
    // check. A sequence cut off by the end of the text counts as malformed.
    if (i + len > s.size()) return 0;
    if (b(1) < lo || b(1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (b(k) < 0x80 || b(k) > 0xBF) return 0;
    // U+FFFE and U+FFFF are not XML characters.
    if (len == 3 && lead == 0xEF && b(1) == 0xBF && b(2) >= 0xBE) return 0;
    return len;
}

} // namespace

std::string XmlSafe(std::string_view text, XmlPlace place)
{
    std::string out;
    out.reserve(text.size() + 8);
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            const bool allowed = c == 0x09 || c == 0x0A || c == 0x0D || c >= 0x20;
            if (!allowed || c == 0x7F) {
                if (c == 0x7F) {
                    out += static_cast<char>(c); // DEL is a legal XML character
                } else {
                    AppendMarker(out, c, place);
                }
            } else if (place == XmlPlace::CData) {
                // The sequence ]]> would close the section early, so it is split over two
                // sections: a]]>b becomes a]]]]><![CDATA[>b.
                if (c == '>' && out.size() >= 2 && out[out.size() - 1] == ']' && out[out.size() - 2] == ']')
                    out += "]]><![CDATA[>";
                else
                    out += static_cast<char>(c);
            } else {
                switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                default: out += static_cast<char>(c); break;
                }
            }
            ++i;
            continue;
        }
        const size_t len = Utf8Length(text, i);
        if (len == 0) {
            AppendMarker(out, c, place);
            // Skips one byte only, so decoding resumes at the very next one: 0xC3 followed by (
            // gives a marker and then the parenthesis.
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string UpperHexList(std::string_view text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3 + 4);
    out += '(';
    // Runs one step past the text to add a closing 00: AB gives (41 42 00), and an empty text
    // gives (00).
    for (size_t i = 0; i <= text.size(); ++i) {
        const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        if (i) out += ' ';
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    out += ")\n";
    return out;
}

} // namespace swfdumplib
