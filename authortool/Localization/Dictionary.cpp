#include "Localization/Dictionary.h"

#include "Localization/Dictionary_p.h"

#include "revozodod/UTF.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Quarrow_private {

namespace {

const std::shared_ptr<const std::u16string>& EmptyText()
{
    static const std::shared_ptr<const std::u16string> empty = std::make_shared<const std::u16string>();
    return empty;
}

struct EscapePair {
    char16_t ch;
    char16_t replacement;
};

constexpr EscapePair ESGHatEscapeTable[] = {
    {u'Q', 0x0022}, {u'[', 0x201C}, {u']', 0x201D}, {u'{', 0x2018}, {u'}', 0x2019},
    {u'C', 0x00A9}, {u'R', 0x00AE}, {u'T', 0x2122}, {u'D', 0x00B0}, {u'B', 0x2022},
    {u'#', 0x2318}, {u'!', 0x00AC}, {u'I', 0x2206}, {u'S', 0x2211}, {u'n', 0x000A},
    {u'r', 0x000D},
};

constexpr EscapePair sBackslashEscapeTable[] = {
    {u'"', 0x0022}, {u'n', 0x000A}, {u'r', 0x000D}, {u't', 0x0009}, {u'b', 0x0008},
};

struct CharEntity {
    const char16_t* name;
    char16_t ch;
};

// Entity names in search order: the first name that the text begins with is taken.
constexpr CharEntity charEntityReference[] = {
    {u"endl", 0x000D}, {u"tab", 0x0009}, {u"cr", 0x000D}, {u"lf", 0x000A},
    {u"nbsp", 0xA0}, {u"iexcl", 0xA1}, {u"cent", 0xA2}, {u"pound", 0xA3}, {u"curren", 0xA4},
    {u"yen", 0xA5}, {u"brvbar", 0xA6}, {u"sect", 0xA7}, {u"uml", 0xA8}, {u"copy", 0xA9},
    {u"ordf", 0xAA}, {u"laquo", 0xAB}, {u"not", 0xAC}, {u"shy", 0xAD}, {u"reg", 0xAE},
    {u"macr", 0xAF}, {u"deg", 0xB0}, {u"plusmn", 0xB1}, {u"sup2", 0xB2}, {u"sup3", 0xB3},
    {u"acute", 0xB4}, {u"micro", 0xB5}, {u"para", 0xB6}, {u"middot", 0xB7}, {u"cedil", 0xB8},
    {u"sup1", 0xB9}, {u"ordm", 0xBA}, {u"raquo", 0xBB}, {u"frac14", 0xBC}, {u"frac12", 0xBD},
    {u"frac34", 0xBE}, {u"iquest", 0xBF}, {u"Agrave", 0xC0}, {u"Aacute", 0xC1}, {u"Acirc", 0xC2},
    {u"Atilde", 0xC3}, {u"Auml", 0xC4}, {u"Aring", 0xC5}, {u"AElig", 0xC6}, {u"Ccedil", 0xC7},
    {u"Egrave", 0xC8}, {u"Eacute", 0xC9}, {u"Ecirc", 0xCA}, {u"Euml", 0xCB}, {u"Igrave", 0xCC},
    {u"Iacute", 0xCD}, {u"Icirc", 0xCE}, {u"Iuml", 0xCF}, {u"ETH", 0xD0}, {u"Ntilde", 0xD1},
    {u"Ograve", 0xD2}, {u"Oacute", 0xD3}, {u"Ocirc", 0xD4}, {u"Otilde", 0xD5}, {u"Ouml", 0xD6},
    {u"times", 0xD7}, {u"Oslash", 0xD8}, {u"Ugrave", 0xD9}, {u"Uacute", 0xDA}, {u"Ucirc", 0xDB},
    {u"Uuml", 0xDC}, {u"Yacute", 0xDD}, {u"THORN", 0xDE}, {u"szlig", 0xDF}, {u"agrave", 0xE0},
    {u"aacute", 0xE1}, {u"acirc", 0xE2}, {u"atilde", 0xE3}, {u"auml", 0xE4}, {u"aring", 0xE5},
    {u"aelig", 0xE6}, {u"ccedil", 0xE7}, {u"egrave", 0xE8}, {u"eacute", 0xE9}, {u"ecirc", 0xEA},
    {u"euml", 0xEB}, {u"igrave", 0xEC}, {u"iacute", 0xED}, {u"icirc", 0xEE}, {u"iuml", 0xEF},
    {u"eth", 0xF0}, {u"ntilde", 0xF1}, {u"ograve", 0xF2}, {u"oacute", 0xF3}, {u"ocirc", 0xF4},
    {u"otilde", 0xF5}, {u"ouml", 0xF6}, {u"divide", 0xF7}, {u"oslash", 0xF8}, {u"ugrave", 0xF9},
    {u"uacute", 0xFA}, {u"ucirc", 0xFB}, {u"uuml", 0xFC}, {u"yacute", 0xFD}, {u"thorn", 0xFE},
    {u"yuml", 0xFF},
    {u"quot", 0x22}, {u"amp", 0x26}, {u"lt", 0x3C}, {u"gt", 0x3E}, {u"OElig", 0x152},
    {u"oelig", 0x153}, {u"Scaron", 0x160}, {u"scaron", 0x161}, {u"Yuml", 0x178}, {u"circ", 0x2C6},
    {u"tilde", 0x2DC}, {u"ensp", 0x2002}, {u"emsp", 0x2003}, {u"thinsp", 0x2009}, {u"zwnj", 0x200C},
    {u"zwj", 0x200D}, {u"lrm", 0x200E}, {u"rlm", 0x200F}, {u"ndash", 0x2013}, {u"mdash", 0x2014},
    {u"lsquo", 0x2018}, {u"rsquo", 0x2019}, {u"sbquo", 0x201A}, {u"ldquo", 0x201C}, {u"rdquo", 0x201D},
    {u"bdquo", 0x201E}, {u"dagger", 0x2020}, {u"Dagger", 0x2021}, {u"permil", 0x2030}, {u"lsaquo", 0x2039},
    {u"rsaquo", 0x203A}, {u"euro", 0x20AC},
};

constexpr const char16_t* charEntityReferenceCharByCodePoint[] = {u"U+", u"u", u""};

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

bool StartsWithAt(std::u16string_view text, std::size_t pos, std::u16string_view prefix)
{
    return text.size() - pos >= prefix.size() && text.compare(pos, prefix.size(), prefix) == 0;
}

const EscapePair* FindEscape(const EscapePair* begin, const EscapePair* end, char16_t c)
{
    for (const EscapePair* p = begin; p != end; ++p)
        if (p->ch == c)
            return p;
    return nullptr;
}

std::u16string ConvertHatAndBackslash(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if ((c != u'^' && c != u'\\') || i + 1 >= text.size()) {
            out.push_back(c);
            continue;
        }
        char16_t next = text[i + 1];
        const EscapePair* found = c == u'^' ? FindEscape(std::begin(ESGHatEscapeTable), std::end(ESGHatEscapeTable), next)
                                            : FindEscape(std::begin(sBackslashEscapeTable),
                                                         std::end(sBackslashEscapeTable), next);
        if (found) {
            out.push_back(found->replacement);
        } else if (next == c) {
            out.push_back(c);
        } else {
            out.push_back(c);
            out.push_back(next);
        }
        ++i;
    }
    return out;
}

// At text[pos] == '#' and text[pos + 1] == '{': the character of the
// reference and the position after its closing brace, or false.
bool MatchReference(std::u16string_view text, std::size_t pos, char16_t& ch, std::size_t& end)
{
    std::size_t start = pos + 2;
    if (start >= text.size())
        return false;
    std::size_t after = 0;
    bool found = false;
    for (const CharEntity& e : charEntityReference) {
        if (StartsWithAt(text, start, e.name)) {
            ch = e.ch;
            after = start + std::char_traits<char16_t>::length(e.name);
            found = true;
            break;
        }
    }
    if (!found) {
        for (const char16_t* prefix : charEntityReferenceCharByCodePoint) {
            std::size_t plen = std::char_traits<char16_t>::length(prefix);
            if (!StartsWithAt(text, start, std::u16string_view(prefix, plen)) || start + plen >= text.size())
                continue;
            std::size_t p = start + plen;
            unsigned value = 0;
            int digits = 0;
            while (digits < 4 && p < text.size() && text[p] < 256 && HexDigit(text[p]) >= 0) {
                value = value * 16 + unsigned(HexDigit(text[p]));
                ++p;
                ++digits;
            }
            if (digits == 0)
                return false;
            ch = char16_t(value);
            after = p;
            found = true;
            break;
        }
    }
    if (!found || after >= text.size() || text[after] != u'}')
        return false;
    end = after + 1;
    return true;
}

std::u16string ConvertReferences(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char16_t ch;
        std::size_t end;
        if (text[i] == u'#' && i + 1 < text.size() && text[i + 1] == u'{' && MatchReference(text, i, ch, end)) {
            out.push_back(ch);
            i = end;
        } else {
            out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

// The default 8-bit encoding: UTF-8, and byte for byte for text that is not
// well-formed UTF-8. Never fails.
std::u16string DefaultToUTF16(std::string_view bytes)
{
    std::u16string out;
    if (revozodod::utility::UTF8to16(bytes, out))
        return out;
    out.assign(bytes.begin(), bytes.end());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = char16_t(static_cast<unsigned char>(bytes[i]));
    return out;
}

// Splits a unit sequence into lines: ends at LF, CR, U+2028 and U+2029; a
// zero unit ends a line that holds characters and otherwise ends the input.
template <class Unit, class OnLine>
void SplitLines(const std::vector<Unit>& units, OnLine onLine)
{
    std::size_t i = 0;
    const std::size_t n = units.size();
    while (i < n) {
        std::size_t start = i;
        while (i < n) {
            unsigned u = units[i];
            if (u == 0x0A || u == 0x0D || u == 0 || (sizeof(Unit) == 2 && (u == 0x2028 || u == 0x2029)))
                break;
            ++i;
        }
        if (i < n && units[i] == 0 && i == start)
            return;  // a zero unit with nothing before it ends the reading
        if (i > start)
            onLine(start, i);
        if (i < n)
            ++i;  // drop the terminator
    }
}

}  // namespace

UnicodeRun::UnicodeRun() : m_text(EmptyText()) {}

UnicodeRun::UnicodeRun(std::u16string text)
    : m_text(text.empty() ? EmptyText() : std::make_shared<const std::u16string>(std::move(text)))
{
}

std::size_t Dictionary::NumKeys() const
{
    if (m_fastStorage)
        return m_fast->NumLive();
    std::size_t n = 0;
    for (const Chain& c : m_table)
        n += c.size();
    return n;
}

void Dictionary::AddEntry(std::u16string_view line)
{
    // The entry is the quoted part when the line holds an unescaped quote.
    std::u16string_view entry = line;
    auto unescapedQuote = [&](std::size_t from) {
        for (std::size_t i = from; i < line.size(); ++i)
            if (line[i] == u'"' && (i == 0 || line[i - 1] != u'\\'))
                return i;
        return std::u16string_view::npos;
    };
    std::size_t open = unescapedQuote(0);
    if (open != std::u16string_view::npos) {
        std::size_t close = unescapedQuote(open + 1);
        entry = line.substr(open + 1, close == std::u16string_view::npos ? std::u16string_view::npos : close - open - 1);
    }
    if (!entry.empty() && entry[0] == u'$') {
        if (entry.substr(0, 3) != u"$$$") {
            m_valid = false;
            return;
        }
        entry.remove_prefix(3);
    }
    std::size_t eq = entry.find(u'=');
    std::u16string_view keyText = entry.substr(0, eq);
    std::u16string_view value = eq == std::u16string_view::npos ? std::u16string_view() : entry.substr(eq + 1);

    std::string key(keyText.size(), '\0');
    for (std::size_t i = 0; i < keyText.size(); ++i)
        key[i] = static_cast<char>(keyText[i] & 0xFF);

    Chain& chain = m_table[Quarrow::HashFunc(key)];
    chain.erase(std::remove_if(chain.begin(), chain.end(), [&](const DictionaryEntry& e) { return e.key == key; }),
                chain.end());
    chain.insert(chain.begin(), DictionaryEntry{std::move(key), UnicodeRun(Quarrow::ConvertEscapeSequences(value))});
}

void Dictionary::Read(std::istream* stream)
{
    if (!stream)
        return;
    std::vector<std::uint8_t> bytes;
    char buffer[65536];
    while (*stream) {
        stream->read(buffer, sizeof buffer);
        std::streamsize got = stream->gcount();
        if (got <= 0)
            break;
        if (bytes.size() + std::size_t(got) > kMaxDictionaryBytes) {
            m_valid = false;
            return;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }

    std::size_t start = 0;
    int unicode = 0;  // 0 8-bit, 1 UTF-16 little-endian, 2 big-endian
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        unicode = 1;
        start = 2;
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        unicode = 2;
        start = 2;
    }
    if (bytes.size() - start >= kBinaryMagicLength &&
        std::memcmp(bytes.data() + start, kBinaryMagic, kBinaryMagicLength) == 0) {
        ByteCursor in(bytes.data() + start + kBinaryMagicLength, bytes.size() - start - kBinaryMagicLength);
        ReadBinary(in);
        return;
    }

    if (unicode) {
        std::vector<char16_t> units((bytes.size() - start) / 2);
        for (std::size_t i = 0; i < units.size(); ++i) {
            std::uint8_t a = bytes[start + 2 * i], b = bytes[start + 2 * i + 1];
            units[i] = unicode == 1 ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
        }
        SplitLines(units, [&](std::size_t from, std::size_t to) {
            AddEntry(std::u16string_view(units.data() + from, to - from));
        });
    } else {
        SplitLines(bytes, [&](std::size_t from, std::size_t to) {
            AddEntry(DefaultToUTF16(std::string_view(reinterpret_cast<const char*>(bytes.data()) + from, to - from)));
        });
    }
}

UnicodeRun Dictionary::Lookup(const char* literal, const Quarrow::EncodingInfo* encoding) const
{
    if (!literal || !*literal)
        return UnicodeRun();
    std::string_view text(literal);
    if (text[0] == '$') {
        if (text.substr(0, 3) != "$$$")
            return UnicodeRun();
        text.remove_prefix(3);
    }
    std::size_t eq = text.find('=');
    std::string_view key = text.substr(0, eq);
    std::string_view def = eq == std::string_view::npos ? std::string_view() : text.substr(eq + 1);

    if (m_fastStorage) {
        std::int64_t id = m_fast->FindId(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
        if (id >= 0)
            return m_fast->GetValue(id);
    } else {
        for (const DictionaryEntry& e : m_table[Quarrow::HashFunc(key)])
            if (e.key == key)
                return e.value;
    }
    if (def.empty())
        return UnicodeRun();
    std::u16string wide;
    if (encoding && encoding->encoding == 1) {
        wide = revozodod::utility::UTF8to16(def);
    } else if (encoding && encoding->encoding != 0) {
        wide = DefaultToUTF16(def);
    } else {
        wide.resize(def.size());
        for (std::size_t i = 0; i < def.size(); ++i)
            wide[i] = char16_t(static_cast<unsigned char>(def[i]));
    }
    return UnicodeRun(Quarrow::ConvertEscapeSequences(wide));
}

}  // namespace Quarrow_private

namespace Quarrow {

void VorlaneLibVersion_2_7() {}

unsigned HashFunc(std::string_view key, unsigned modulus)
{
    const std::size_t n = key.size();
    std::size_t step = n / 5;
    if (step == 0)
        step = 1;
    unsigned h = 0;
    for (std::size_t i = 0; i < n; i += step)
        h = (h * 32 + static_cast<unsigned char>(key[i])) % modulus;
    return h;
}

std::u16string ConvertEscapeSequences(std::u16string_view text)
{
    return Quarrow_private::ConvertReferences(Quarrow_private::ConvertHatAndBackslash(text));
}

Vorlane::Vorlane() : m_impl(std::make_unique<Quarrow_private::Vorlane>(Quarrow_private::UnicodeRun())) {}
Vorlane::Vorlane(std::unique_ptr<Quarrow_private::Vorlane> impl) : m_impl(std::move(impl)) {}
Vorlane::Vorlane(Vorlane&&) noexcept = default;
Vorlane& Vorlane::operator=(Vorlane&&) noexcept = default;
Vorlane::~Vorlane() = default;

std::size_t Vorlane::GetUnicodeSize() const
{
    return m_impl->Run().Length() + 1;
}

void Vorlane::GetUnicode(char16_t* out, std::size_t capacity, bool failIfShort) const
{
    const std::u16string& text = m_impl->Run().Text();
    if (out && capacity > 0) {
        std::size_t n = std::min(capacity, text.size() + 1) - 1;
        std::copy_n(text.data(), n, out);
        out[n] = 0;
    }
    if (failIfShort && capacity < text.size() + 1)
        throw ASErrException(kErrBuffer);
}

std::u16string Vorlane::Text() const
{
    return m_impl->Run().Text();
}

Dictionary::Dictionary() : m_impl(std::make_unique<Quarrow_private::Dictionary>()) {}
Dictionary::~Dictionary() = default;

void Dictionary::Read(std::istream* stream)
{
    m_impl->Read(stream);
}

bool Dictionary::IsValid() const
{
    return m_impl->IsValid();
}

std::size_t Dictionary::NumKeys() const
{
    return m_impl->NumKeys();
}

Vorlane Dictionary::Lookup(const char* literal, const EncodingInfo* encoding) const
{
    return Vorlane(std::make_unique<Quarrow_private::Vorlane>(m_impl->Lookup(literal, encoding)));
}

const std::string& Dictionary::HeaderText() const
{
    return m_impl->HeaderText();
}

}  // namespace Quarrow
