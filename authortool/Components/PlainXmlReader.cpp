#include "Components/PlainXmlReader.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace components {

namespace {

// Well below the general parser's own bounds (nesting of 256, texts and
// values of 10 MB, names of 50,000 characters, documents of 2 GB): near
// them, it decides. (A value's references never make it longer than it is
// written.)
constexpr size_t kMostOpen = 200;
constexpr size_t kLongestValue = 5000000;
constexpr size_t kLongestText = 5000000;
constexpr size_t kLongestName = 1000;
constexpr size_t kLongestContent = size_t{1} << 30;

enum ByteClass : uint8_t {
    kOther = 0,     // 7-bit characters with no other role
    kNameStart = 1, // letters and "_"
    kNameMore = 2,  // digits, "-" and "."
    kBlank = 3,     // space, tab, line feed, carriage return
    kControl = 4,   // the control characters XML does not allow
    kHigh = 5,      // the bytes of longer UTF-8 sequences
};

constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 0x20; ++c)
        classes[c] = kControl;
    for (int c = 0x80; c < 0x100; ++c)
        classes[c] = kHigh;
    for (const char c : {' ', '\t', '\n', '\r'})
        classes[static_cast<uint8_t>(c)] = kBlank;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] = kNameStart;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] = kNameStart;
    classes['_'] = kNameStart;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = kNameMore;
    classes['-'] = kNameMore;
    classes['.'] = kNameMore;
    return classes;
}();

ByteClass ClassOf(char c)
{
    return static_cast<ByteClass>(kClasses[static_cast<uint8_t>(c)]);
}

// A character XML allows.
bool IsXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendUTF16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

// The end of the run of characters an attribute value takes as they stand
// (printable 7-bit characters other than "&", "<" and the quote) from `at`.
const char* PlainRunEnd(const char* at, const char* end, char quote)
{
#if defined(__SSE2__)
    while (end - at >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Signed: the bytes from 0x80 are below 0x20 too.
        const __m128i printable = _mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F));
        __m128i special = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(quote)));
        const auto kept = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
        if (kept != 0xFFFF)
            return at + std::countr_one(kept);
        at += 16;
    }
#endif
    while (at < end) {
        const char c = *at;
        if (ClassOf(c) >= kBlank || c == '&' || c == '<' || c == quote)
            break;
        ++at;
    }
    return at;
}

// For a value only checked: the end of a run of bytes taken as they stand
// and of "&amp;" references (the commonest, every "&" of a Collection's
// escaping), up to `end`, the value's closing quote. Sixty-four bytes are
// tested at once, and each "&amp;" among them is passed over in place.
const char* CheckedRunEnd(const char* at, const char* end, char quote)
{
    const auto amp = [end](const char* c) { return end - c >= 5 && std::memcmp(c, "&amp;", 5) == 0; };
#if defined(__SSE2__)
    while (end - at >= 64) {
        // A bit for every byte that ends a run: below 0x20 or from 0x80
        // (signed, both below 0x20), "&", "<" (no quote comes before `end`).
        uint64_t stops = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
            const __m128i printable = _mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F));
            const __m128i special =
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
            const auto kept = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
            stops |= static_cast<uint64_t>(kept ^ 0xFFFFu) << (16 * i);
        }
        size_t next = 64;
        while (stops != 0) {
            const auto p = static_cast<size_t>(std::countr_zero(stops));
            if (!amp(at + p))
                return at + p;
            // The reference's other bytes are no stops.
            next = p + 5;
            if (next >= 64)
                break;
            stops &= ~uint64_t{0} << next;
            next = 64;
        }
        at += next;
    }
#endif
    for (;;) {
        at = PlainRunEnd(at, end, quote);
        if (!amp(at))
            return at;
        at += 5;
    }
}

bool StartsWith(const char* at, const char* end, std::string_view prefix)
{
    return static_cast<size_t>(end - at) >= prefix.size() && std::string_view(at, prefix.size()) == prefix;
}

} // namespace

bool PlainXmlReader::Read(std::u16string_view rootName, std::string_view content, Handler& handler)
{
    if (content.size() > kLongestContent)
        return false;
    m_at = content.data();
    m_end = content.data() + content.size();
    m_handler = &handler;
    m_open.clear();
    m_attributes.clear();
    handler.StartElement(rootName, m_attributes);
    while (m_at < m_end) {
        if (*m_at != '<') {
            if (!SkipText())
                return false;
        } else if (m_end - m_at >= 2 && m_at[1] == '/') {
            if (!ReadEndTag())
                return false;
        } else if (m_end - m_at >= 2 && (m_at[1] == '!' || m_at[1] == '?')) {
            return false;
        } else if (!ReadStartTag()) {
            return false;
        }
    }
    return m_open.empty();
}

size_t PlainXmlReader::SkipBlanks()
{
    const char* from = m_at;
    while (m_at < m_end && ClassOf(*m_at) == kBlank)
        ++m_at;
    return static_cast<size_t>(m_at - from);
}

bool PlainXmlReader::ReadName(std::string_view& name)
{
    const char* from = m_at;
    if (m_at == m_end || ClassOf(*m_at) != kNameStart)
        return false;
    ++m_at;
    while (m_at < m_end && (ClassOf(*m_at) == kNameStart || ClassOf(*m_at) == kNameMore))
        ++m_at;
    name = std::string_view(from, static_cast<size_t>(m_at - from));
    return name.size() <= kLongestName;
}

bool PlainXmlReader::ReadCharacter(char32_t& character)
{
    const auto byte = [&](ptrdiff_t i) { return static_cast<uint8_t>(m_at[i]); };
    const auto more = [&](ptrdiff_t i) { return m_end - m_at > i && (byte(i) & 0xC0) == 0x80; };
    const uint8_t first = byte(0);
    char32_t c = 0;
    int length = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        c = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        c = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        c = first & 0x07;
    } else {
        return false;
    }
    for (int i = 1; i < length; ++i) {
        if (!more(i))
            return false;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    // No longer form than needed, no surrogate, nothing beyond U+10FFFF.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) || !IsXmlCharacter(c))
        return false;
    m_at += length;
    character = c;
    return true;
}

bool PlainXmlReader::ReadReference(char32_t& character)
{
    // At "&".
    const char* from = m_at + 1;
    if (StartsWith(from, m_end, "#x") || StartsWith(from, m_end, "#")) {
        const bool hex = StartsWith(from, m_end, "#x");
        const char* at = from + (hex ? 2 : 1);
        const char* digits = at;
        char32_t value = 0;
        while (at < m_end && at - digits < 8) {
            const char d = *at;
            int digit = -1;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            ++at;
        }
        if (at == digits || at == m_end || *at != ';' || !IsXmlCharacter(value))
            return false;
        m_at = at + 1;
        character = value;
        return true;
    }
    static constexpr struct
    {
        std::string_view name;
        char32_t character;
    } kPredefined[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    for (const auto& entity : kPredefined) {
        if (StartsWith(from, m_end, entity.name)) {
            m_at = from + entity.name.size();
            character = entity.character;
            return true;
        }
    }
    return false;
}

bool PlainXmlReader::SkipText()
{
    const char* from = m_at;
    while (m_at < m_end && *m_at != '<') {
        if (static_cast<size_t>(m_at - from) > kLongestText)
            return false;
        const char c = *m_at;
        const ByteClass kind = ClassOf(c);
        char32_t character = 0;
        if (c == '&') {
            if (!ReadReference(character))
                return false;
        } else if (c == ']') {
            if (StartsWith(m_at, m_end, "]]>"))
                return false;
            ++m_at;
        } else if (kind == kControl) {
            return false;
        } else if (kind == kHigh) {
            if (!ReadCharacter(character))
                return false;
        } else {
            ++m_at;
        }
    }
    return true;
}

bool PlainXmlReader::ReadAttributeValue(std::u16string* value)
{
    // At the opening quote. The value ends at the next quote of its kind (a
    // "<" before it is refused below), and takes no more characters than it
    // has bytes: room for them is made at once.
    const char quote = *m_at++;
    const char* from = m_at;
    const auto* close = static_cast<const char*>(std::memchr(m_at, quote, static_cast<size_t>(m_end - m_at)));
    if (!close || static_cast<size_t>(close - from) > kLongestValue)
        return false;
    // A long value is only checked (and handed over as written).
    if (static_cast<size_t>(close - from) >= kLongValue) {
        value->clear();
        value = nullptr;
    }
    char16_t* out = nullptr;
    if (value) {
        // Sixteen more for the widened runs, which are stored sixteen at a time.
        value->resize(static_cast<size_t>(close - from) + 16);
        out = value->data();
    }
    const auto put = [&out](char32_t c) {
        if (c < 0x10000) {
            *out++ = static_cast<char16_t>(c);
            return;
        }
        c -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    };
    for (;;) {
        // A run of characters taken as they stand.
        const char* run = m_at;
        m_at = value ? PlainRunEnd(m_at, close, quote) : CheckedRunEnd(m_at, close, quote);
        if (value) {
            const char* c = run;
#if defined(__SSE2__)
            for (; close - c >= 16 && c < m_at; c += 16, out += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
            }
            // The last sixteen stored go past the run: back to its end.
            if (c > m_at) {
                out -= c - m_at;
                c = m_at;
            }
#endif
            for (; c < m_at; ++c)
                *out++ = static_cast<char16_t>(static_cast<uint8_t>(*c));
        }
        const char c = *m_at;
        char32_t character = 0;
        if (m_at == close) {
            ++m_at;
            if (value)
                value->resize(static_cast<size_t>(out - value->data()));
            return true;
        }
        if (c == '<')
            return false;
        if (c == '&') {
            // The commonest reference (every "&" of a Collection's escaping
            // is written so) is taken at once.
            if (close - m_at >= 5 && std::memcmp(m_at, "&amp;", 5) == 0) {
                m_at += 5;
                if (value)
                    *out++ = u'&';
                continue;
            }
            if (!ReadReference(character) || m_at > close)
                return false;
            if (value)
                put(character);
            continue;
        }
        switch (ClassOf(c)) {
        case kBlank:
            // A line break or tab written bare is read as a blank; a carriage
            // return and line feed together as one.
            if (c != ' ' && m_refuseBareLineBreaks)
                return false;
            if (c == '\r' && close - m_at >= 2 && m_at[1] == '\n')
                ++m_at;
            ++m_at;
            if (value)
                *out++ = u' ';
            break;
        case kHigh:
            if (!ReadCharacter(character) || m_at > close)
                return false;
            if (value)
                put(character);
            break;
        default:
            return false;
        }
    }
}

std::u16string PlainXmlReader::Value(const Attribute& attribute)
{
    if (attribute.decoded)
        return std::u16string(attribute.value);
    std::u16string value;
    value.reserve(attribute.raw.size());
    ValueCharacters characters(attribute.raw);
    while (!characters.AtEnd())
        AppendUTF16(value, characters.Next());
    return value;
}

char32_t PlainXmlReader::ValueCharacters::NextReference()
{
    // At "&" of a reference the reader checked.
    // (Bytes the reader did not check never lead past the end: a reference
    // that does not end reads as the "&" itself.)
    const char* at = m_at + 1;
    if (at < m_end && *at == '#') {
        ++at;
        const bool hex = at < m_end && *at == 'x';
        if (hex)
            ++at;
        char32_t value = 0;
        for (; at < m_end && *at != ';'; ++at) {
            const char d = *at;
            const int digit = d <= '9' ? d - '0' : d >= 'a' ? d - 'a' + 10 : d - 'A' + 10;
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        }
        if (at < m_end) {
            m_at = at + 1;
            return value;
        }
        ++m_at;
        return U'&';
    }
    static constexpr struct
    {
        std::string_view name;
        char32_t character;
    } kPredefined[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    for (const auto& entity : kPredefined) {
        if (StartsWith(at, m_end, entity.name)) {
            m_at = at + entity.name.size();
            return entity.character;
        }
    }
    // Not reached for checked bytes: the "&" itself.
    ++m_at;
    return U'&';
}

char32_t PlainXmlReader::ValueCharacters::NextLong()
{
    // The first byte of a UTF-8 sequence the reader checked.
    const auto first = static_cast<uint8_t>(*m_at);
    const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    char32_t c = first & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
    for (int i = 1; i < length && m_at + i < m_end; ++i)
        c = (c << 6) | (static_cast<uint8_t>(m_at[i]) & 0x3F);
    m_at += length;
    return c;
}

bool PlainXmlReader::ReadStartTag()
{
    ++m_at;
    std::string_view element;
    if (!ReadName(element))
        return false;
    size_t count = 0;
    bool empty = false;
    // The names read so far are views of the text, checked for repeats.
    std::vector<std::string_view>& attributeNames = m_attributeNames;
    attributeNames.clear();
    for (;;) {
        const size_t blanks = SkipBlanks();
        if (m_at == m_end)
            return false;
        if (*m_at == '>') {
            ++m_at;
            break;
        }
        if (*m_at == '/') {
            if (m_end - m_at < 2 || m_at[1] != '>')
                return false;
            m_at += 2;
            empty = true;
            break;
        }
        std::string_view name;
        if (blanks == 0 || !ReadName(name) || name == "xmlns")
            return false;
        for (const std::string_view& earlier : attributeNames) {
            if (earlier == name)
                return false;
        }
        SkipBlanks();
        if (m_at == m_end || *m_at != '=')
            return false;
        ++m_at;
        SkipBlanks();
        if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
            return false;
        if (m_values.size() <= count) {
            m_values.emplace_back();
            m_raw.emplace_back();
        }
        // A long value is only checked, and handed over as written.
        const char* raw = m_at + 1;
        if (!ReadAttributeValue(&m_values[count]))
            return false;
        m_raw[count] = std::string_view(raw, static_cast<size_t>(m_at - 1 - raw));
        attributeNames.push_back(name);
        ++count;
    }
    if (!empty) {
        if (m_open.size() >= kMostOpen)
            return false;
        m_open.push_back(element);
    }
    // Reported with the names in UTF-16 (all 7-bit).
    const auto widen = [](std::string_view from, std::u16string& to) { to.assign(from.begin(), from.end()); };
    widen(element, m_name);
    if (m_names.size() < count)
        m_names.resize(count);
    m_attributes.clear();
    for (size_t i = 0; i < count; ++i) {
        widen(attributeNames[i], m_names[i]);
        const bool decoded = m_raw[i].size() < kLongValue;
        m_attributes.push_back(
            Attribute{m_names[i], m_values[i], decoded ? &m_values[i] : nullptr, m_raw[i], decoded});
    }
    m_handler->StartElement(m_name, m_attributes);
    return true;
}

bool PlainXmlReader::ReadEndTag()
{
    m_at += 2;
    std::string_view name;
    if (!ReadName(name))
        return false;
    SkipBlanks();
    if (m_at == m_end || *m_at != '>' || m_open.empty() || m_open.back() != name)
        return false;
    ++m_at;
    m_open.pop_back();
    return true;
}

} // namespace components
