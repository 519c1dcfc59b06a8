// Internal to the SWF dumper: makes text taken from a movie safe to place in
// the dump without breaking the XML around it.
#pragma once

#include <string>
#include <string_view>

namespace swfdumplib {

enum class XmlPlace {
    Attribute, // inside a double-quoted attribute value
    Text,      // element content
    CData      // inside a <![CDATA[ ... ]]> section
};

// Escapes the markup characters that the place needs (&, <, >, " outside
// character data; a "]]>" inside it is split across two sections). Bytes that
// XML cannot carry (control characters, bytes that are not UTF-8) are shown as
// the marker <0xNN>, escaped for the place.
std::string XmlSafe(std::string_view text, XmlPlace place);

// "(41 42 00)\n": every byte of the text and its terminating NUL as two
// upper-case hexadecimal digits, one blank between bytes.
std::string UpperHexList(std::string_view text);

} // namespace swfdumplib
