// Inside the library: the text forms of event values in the XML.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wadrel::events {

// Appends the shortest decimal form that reads back to exactly `value`;
// "NaN", "Infinity" and "-Infinity" for the special values.
void AppendReal(std::string& out, double value);
// Reads a whole text as a real; false when it is not one.
bool ParseReal(std::string_view text, double& value);
// True when `text` reads back as a real bit for bit equal to `value` (any NaN
// matches any NaN of the same sign).
bool TextMatchesReal(const char* text, double value);

// Reads a whole text as a decimal integer in [lo, hi].
bool ParseInteger(std::string_view text, int64_t lo, int64_t hi, int64_t& value);

// UTF-8 that XML 1.0 can carry: well formed, no surrogates, no C0 control
// characters but tab, line feed and carriage return, no U+FFFE or U+FFFF.
bool IsXmlText(std::string_view text);

// Escapes for an attribute value (quotes, markup, and the white space that
// attribute normalisation would change) and for character data.
void AppendEscapedAttribute(std::string& out, std::string_view text);
void AppendEscapedContent(std::string& out, std::string_view text);

}  // namespace wadrel::events
