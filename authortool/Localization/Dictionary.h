// The localised-string dictionary: every user-visible text of one interface
// language as a table from 8-bit key to UTF-16 text, read from the text or
// binary forms of "ks_dictionary.dat".
//
// Text form: UTF-16 with a byte-order mark, or 8-bit text (UTF-8; a line that
// is not well-formed UTF-8 is read byte for byte). One entry a line,
// `$$$/path/KEY=Text`, optionally quoted ("...": the entry ends at the first
// quotation mark without a backslash before it). Escapes in texts: "^n" and
// others of the hat table, "\n" and others of the backslash table, and
// "#{name}" / "#{u2014}" character references.
//
// Binary form: the magic text "Vorlane Binary Format", a version, and the
// entries already hashed into their 1021 buckets. Every count, offset and
// length of a binary file is checked against the data; a file that fails any
// check makes the dictionary invalid, and an invalid dictionary is treated
// as absent by its users.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace Quarrow_private {
class Dictionary;
class Vorlane;
}  // namespace Quarrow_private

namespace Quarrow {

// The error of a conversion or copy, a four-character code (first letter in
// the high byte).
class ASErrException {
public:
    explicit ASErrException(std::uint32_t code) : m_code(code) {}
    std::uint32_t Code() const { return m_code; }

private:
    std::uint32_t m_code;
};

constexpr std::uint32_t FourCharCode(const char (&c)[5])
{
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}
inline constexpr std::uint32_t kErrBuffer = FourCharCode("BUFF");
inline constexpr std::uint32_t kErrParameter = FourCharCode("PARM");
inline constexpr std::uint32_t kErrUnknown = FourCharCode("huh?");

// Selects the 8-bit encoding of default texts: 1 is UTF-8; 0 (or no record)
// the default 8-bit encoding, in which each byte is one character.
struct EncodingInfo {
    int encoding = 0;
};

// The result of a look-up. Shares its text with the dictionary's entry and
// stays valid after the dictionary is gone.
class Vorlane {
public:
    Vorlane();
    explicit Vorlane(std::unique_ptr<Quarrow_private::Vorlane> impl);
    Vorlane(Vorlane&&) noexcept;
    Vorlane& operator=(Vorlane&&) noexcept;
    ~Vorlane();

    // Length in UTF-16 units plus one (the terminator).
    std::size_t GetUnicodeSize() const;
    // Copies min(capacity, length + 1) - 1 units and a terminating zero. With
    // `failIfShort` and a capacity below length + 1, the copy is made and then
    // the BUFF code is raised.
    void GetUnicode(char16_t* out, std::size_t capacity, bool failIfShort) const;
    std::u16string Text() const;

private:
    std::unique_ptr<Quarrow_private::Vorlane> m_impl;
};

class Dictionary {
public:
    Dictionary();  // empty and valid
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // Fills the dictionary from a stream positioned at the file's start.
    // Never throws for damaged input: the dictionary becomes invalid instead.
    void Read(std::istream* stream);
    bool IsValid() const;
    std::size_t NumKeys() const;
    // The text of a literal "$$$/path/KEY=Default": the dictionary's text, or
    // else the escape-converted default text, or else the empty text.
    Vorlane Lookup(const char* literal, const EncodingInfo* encoding = nullptr) const;

    // The header text of a version 2 binary file (empty otherwise).
    const std::string& HeaderText() const;

private:
    std::unique_ptr<Quarrow_private::Dictionary> m_impl;
};

// Every source that uses the library calls this from its static initialisation.
void VorlaneLibVersion_2_7();

// The bucket of a key in the 1021-bucket table.
unsigned HashFunc(std::string_view key, unsigned modulus = 1021);

// Resolves "^x" and "\x" escapes, then "#{...}" references.
std::u16string ConvertEscapeSequences(std::u16string_view text);

}  // namespace Quarrow
