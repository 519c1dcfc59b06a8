// Hashes and unique ids.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "mivrel/String.h"

class CArchive;

namespace SketchUtilities {

// The MD5 digest (RFC 1321) of the bytes as 22 characters of the crypt
// alphabet "./0-9A-Za-z", 6 bits a character, least significant first, with
// the digest bytes grouped as MD5-crypt writes its result: (0,6,12), (1,7,13),
// (2,8,14), (3,9,15), (4,10,5) four characters each, then byte 11 as two.
CString MD5HashData(const unsigned char* data, unsigned long size);

}  // namespace SketchUtilities

// "$1$", a random two-character salt from the crypt alphabet, "$" and the
// 22-character MD5-crypt hash of the password; "" when it cannot be made.
std::string MD5Crypt(const char* password);

// A 16-byte unique identifier.
class KestoUUID {
public:
    // Fills the bytes with a new identifier (all zero when none can be made).
    KestoUUID();
    // Replaces the bytes with a new identifier; false, with all bytes zero,
    // when none can be made.
    bool GenerateUUID();
    bool operator==(const KestoUUID& other) const { return bytes == other.bytes; }
    bool operator!=(const KestoUUID& other) const { return !(*this == other); }
    // The 36-character text form, lower-case hexadecimal in groups 8-4-4-4-12.
    CString ToText() const;
    // Takes the bytes from that text form (hexadecimal digits of either
    // case); false, with the bytes unchanged, for any other text.
    bool FromText(const CString& text);
    // Storing: one byte 0, then the 16 bytes; loading skips one byte, then
    // reads the 16 bytes.
    void Serialize(CArchive& ar);

    std::array<std::uint8_t, 16> bytes{};
};
