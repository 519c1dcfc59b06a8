// The text of a parameter value inside parameter XML: the "defaultValue"
// attribute (a List's also opens "enumeration") and its reader.
//
// Written with encoding, a comma inside an element is "&amp;#2C", which the
// XML parser hands back as "&#2C"; the commas left are separators. A
// Collection is one comma-separated text: class, item class, identifier,
// attribute count, each attribute (name, type number, default, choices with
// "|" for their commas), item count and the item texts, the whole escaped
// once more for the attribute.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <type_traits>
#include <vector>

#include "Components/CommaText_p.h"
#include "Components/PlainXmlReader.h"
#include "Components/ValueInfo.h"
#include "revozodod/NumberText.h"
#include "revozodod/UTF.h"
#include "revozodod/XmlUtils.h"

const char16_t writeCommaToXML[] = u"&amp;#2C";
const char16_t readCommaFromXML[] = u"&#2C";

namespace {

struct EntityText
{
    const char16_t* entity;
    char16_t character;
};

// The escaping of a whole Collection text: the first eight are written
// (line breaks and tabs as references, which an attribute value keeps where
// the XML parser turns the bare characters into blanks), all are read.
constexpr EntityText kCollectionEntities[] = {
    {u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&#39;", u'\''}, {u"&lt;", u'<'},  {u"&gt;", u'>'},
    {u"&#10;", u'\n'}, {u"&#13;", u'\r'}, {u"&#9;", u'\t'}, {u"&apos;", u'\''}};
constexpr size_t kCollectionEntitiesWritten = 8;
// The escaping of cue point texts written without encoding.
constexpr EntityText kCuePointEntities[] = {{u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&#39;", u'\''}, {u"&#44;", u','}};

// What the escaping of an element does with the characters below U+00A0.
enum CharacterKind : uint8_t { kPlain, kReserved, kDropped, kCarriageReturn, kComma, kLineFeed, kTab };

constexpr std::array<uint8_t, 0xA0> kCharacterKinds = [] {
    std::array<uint8_t, 0xA0> kinds{};
    for (int c = 0; c < 0xA0; ++c) {
        if (c < 0x20 ? c != u'\t' && c != u'\n' && c != u'\r' : (c >= 0x7F && c != 0x85))
            kinds[c] = kDropped;
    }
    for (const char16_t c : {u'&', u'<', u'>', u'"', u'\''})
        kinds[c] = kReserved;
    kinds[u'\r'] = kCarriageReturn;
    kinds[u'\n'] = kLineFeed;
    kinds[u'\t'] = kTab;
    kinds[u','] = kComma;
    return kinds;
}();

CharacterKind KindOf(char16_t c)
{
    if (c < 0xA0)
        return static_cast<CharacterKind>(kCharacterKinds[c]);
    return c == 0xFFFE || c == 0xFFFF ? kDropped : kPlain;
}

// Control characters, and the two non-characters XML cannot carry, dropped
// by the escaping.
bool IsDroppedControl(char16_t c)
{
    return KindOf(c) == kDropped;
}

// The entity a character of the table is written as; null for the others.
const char16_t* EntityOf(char16_t c, const EntityText* table, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].character == c)
            return table[i].entity;
    return nullptr;
}

// Each character of the table as its entity (the first `count` entries);
// with `dropControls` the characters XML cannot carry go too (as the
// escaping of elements drops them).
CString EscapeWith(const CString& text, const EntityText* table, size_t count, bool dropControls)
{
    // Which characters of the first 128 are written otherwise; the ones
    // above are left unless dropped.
    bool special[128] = {};
    for (size_t i = 0; i < count; ++i)
        special[table[i].character] = true;
    auto changed = [&](char16_t c) {
        return (c < 128 && special[c]) || (dropControls && IsDroppedControl(c));
    };
    const std::u16string& in = text.Str();
    size_t from = 0;
    while (from < in.size() && !changed(in[from]))
        ++from;
    if (from == in.size())
        return text;
    std::u16string out;
    out.reserve(in.size() + in.size() / 8 + 8);
    size_t run = 0;
    for (size_t i = from; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (!changed(c))
            continue;
        out.append(in, run, i - run);
        run = i + 1;
        if (const char16_t* entity = c < 128 ? EntityOf(c, table, count) : nullptr)
            out += entity;
    }
    out.append(in, run, std::u16string::npos);
    return CString(std::move(out));
}

// Every entity of the table (and readCommaFromXML as a comma, when asked)
// back as its character, in one pass from the left, so that a character
// given back is never read as part of another entity.
// Every entity of the table (and readCommaFromXML as a comma, when asked)
// back as its character, in one pass from the left, so that a character
// given back is never read as part of another entity; appended to `out`.
void UnescapeInto(std::u16string_view in, const EntityText* table, size_t count, bool decodeComma,
                  std::u16string& out)
{
    const std::u16string_view comma(readCommaFromXML);
    size_t run = 0;
    for (size_t i = in.find(u'&'); i != std::u16string_view::npos; i = in.find(u'&', i + 1)) {
        const std::u16string_view rest = in.substr(i);
        char16_t character = 0;
        size_t length = 0;
        for (size_t e = 0; e < count && !length; ++e) {
            const std::u16string_view entity(table[e].entity);
            if (rest.starts_with(entity)) {
                character = table[e].character;
                length = entity.size();
            }
        }
        if (!length && decodeComma && rest.starts_with(comma)) {
            character = u',';
            length = comma.size();
        }
        if (!length)
            continue;
        out.append(in.substr(run, i - run));
        out += character;
        run = i + length;
        i = run - 1;
    }
    out.append(in.substr(run));
}

CString Unescape(const CString& text, const EntityText* table, size_t count, bool decodeComma)
{
    const std::u16string& in = text.Str();
    if (in.find(u'&') == std::u16string::npos)
        return text;
    std::u16string out;
    out.reserve(in.size());
    UnescapeInto(in, table, count, decodeComma, out);
    return CString(std::move(out));
}

CString DecodeComma(const CString& piece, bool decodeComma)
{
    if (!decodeComma || piece.Find(readCommaFromXML) < 0)
        return piece;
    CString out = piece;
    out.Replace(readCommaFromXML, u",");
    return out;
}

CString Joined(const std::vector<CString>& pieces)
{
    CString out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += u',';
        out += pieces[i];
    }
    return out;
}

// The escaping of an element (see encode_XML_helper); with `lineBreaks`
// line feeds, tabs and lone carriage returns are written as character
// references, which an attribute value keeps: bare, the XML parser hands
// each back as a blank. Without, they stay bare for an escaping that
// follows (a Collection's, which writes them so itself).
void EscapeElement(CString& text, bool commas, bool lineBreaks)
{
    // One pass: the runs of plain characters are copied whole, a reserved
    // character goes through the core library's encoder, a carriage return
    // before a line feed and the characters XML cannot carry are dropped,
    // and a comma (when asked) is written as writeCommaToXML.
    const std::u16string& in = text.Str();
    std::u16string out;
    size_t run = 0;
    bool changed = false;
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        const CharacterKind kind = KindOf(c);
        if (kind == kPlain || (kind == kComma && !commas) || (!lineBreaks && (kind == kLineFeed || kind == kTab)) ||
            (kind == kCarriageReturn && !lineBreaks && (i + 1 == in.size() || in[i + 1] != u'\n')))
            continue;
        if (!changed) {
            out.reserve(in.size() + 16);
            changed = true;
        }
        out.append(in, run, i - run);
        run = i + 1;
        if (kind == kReserved)
            out += revozodod::xml::utils::EncodeReservedCharacters(std::u16string(1, c));
        else if (kind == kComma)
            out += writeCommaToXML;
        else if (kind == kLineFeed)
            out += u"&#10;";
        else if (kind == kTab)
            out += u"&#9;";
        else if (kind == kCarriageReturn && (i + 1 == in.size() || in[i + 1] != u'\n'))
            out += u"&#13;";
    }
    if (!changed)
        return;
    out.append(in, run, std::u16string::npos);
    text = CString(std::move(out));
}

CString Encoded(const CString& text, bool encode, bool lineBreaks = true)
{
    if (!encode)
        return text;
    CString out = text;
    EscapeElement(out, true, lineBreaks);
    return out;
}

CString Decimal(int value)
{
    CString out;
    out.Format(u"%i", value);
    return out;
}

// The UTF-16 text a Collection writer makes.
class TextOut
{
public:
    explicit TextOut(size_t expected) { m_text.reserve(expected); }
    void Append(std::u16string_view text) { m_text.append(text); }
    std::u16string Take() { return std::move(m_text); }

private:
    std::u16string m_text;
};

// Eight characters at a time: how many of them, from the first, are
// printable 7-bit characters other than & < > " ' (and the comma, when
// `comma`), the ones both escapings of a Collection keep as they stand.
// Those are written to `to` as bytes (and up to eight bytes more may be
// written after them: `to` has room for eight).
constexpr size_t kBlock = 8;

bool PlainBlockCharacter(char16_t c, bool comma)
{
    return c >= 0x20 && c <= 0x7E && c != u'&' && c != u'<' && c != u'>' && c != u'"' && c != u'\'' &&
           !(comma && c == u',');
}

// The same for the characters from `skip` of the block at `from` (a text's
// last eight, `skip` of which are done): how many, written to `to`.
size_t PlainBlock(const char16_t* from, size_t skip, bool comma, char* to)
{
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    // 0x20 to 0x7E: v - 0x20 at most 0x5E (unsigned, saturating).
    const __m128i printable =
        _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(0x20)), _mm_set1_epi16(0x5E)),
                        _mm_setzero_si128());
    __m128i reserved = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('&')), _mm_cmpeq_epi16(v, _mm_set1_epi16('<')));
    reserved = _mm_or_si128(reserved, _mm_cmpeq_epi16(v, _mm_set1_epi16('>')));
    reserved = _mm_or_si128(reserved, _mm_cmpeq_epi16(v, _mm_set1_epi16('"')));
    reserved = _mm_or_si128(reserved, _mm_cmpeq_epi16(v, _mm_set1_epi16('\'')));
    if (comma)
        reserved = _mm_or_si128(reserved, _mm_cmpeq_epi16(v, _mm_set1_epi16(',')));
    // Two mask bits a character.
    const auto kept = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(reserved, printable))) >> (2 * skip);
    uint64_t bytes = 0;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&bytes), _mm_packus_epi16(v, v));
    // Little-endian: the first character in the lowest byte.
    bytes >>= 8 * skip;
    std::memcpy(to, &bytes, 8);
    return std::min<size_t>(static_cast<size_t>(std::countr_one(kept)) / 2, kBlock - skip);
#else
    size_t i = skip;
    for (; i < kBlock && PlainBlockCharacter(from[i], comma); ++i)
        to[i - skip] = static_cast<char>(from[i]);
    return i - skip;
#endif
}

#if defined(__SSE2__)
// Sixteen characters at a time, for the quick loop of the UTF-8 writer: a
// bit for each of them, from the first, that is one PlainBlock keeps; their
// low bytes in `bytes` (whatever is kept).
constexpr size_t kWide = 16;

unsigned PlainWide(const char16_t* from, bool comma, __m128i& bytes)
{
    // Packed with unsigned saturation, a character from U+0100 is 0xFF and
    // one from U+8000 is 0: a byte from 0x20 to 0x7E is such a character
    // and no other.
    bytes = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8)));
    // Signed: the bytes from 0x80 are below 0x20 too.
    const __m128i printable = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)),
                                               _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)));
    __m128i reserved = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
    reserved = _mm_or_si128(reserved, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')));
    reserved = _mm_or_si128(reserved, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
    reserved = _mm_or_si128(reserved, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')));
    if (comma)
        reserved = _mm_or_si128(reserved, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(reserved, printable)));
}
#else
constexpr size_t kWide = 16;
#endif

// A replacement as bytes, with room to be copied whole.
struct Narrow
{
    char bytes[16] = {};
    size_t length = 0;
};

Narrow MadeNarrow(const std::u16string& text)
{
    Narrow narrow;
    // Every replacement is short 7-bit text.
    if (text.size() > sizeof narrow.bytes)
        std::abort();
    for (const char16_t c : text) {
        if (c >= 0x80)
            std::abort();
        narrow.bytes[narrow.length++] = static_cast<char>(c);
    }
    return narrow;
}

// Whether a table keeps exactly the 7-bit characters PlainBlock takes (with
// `comma` for the table of encoded items): only then are blocks used.
bool BlocksAgree(const std::array<bool, 0xA0>& plain, bool comma)
{
    for (char16_t c = 0; c < 0x80; ++c) {
        if (plain[c] != PlainBlockCharacter(c, comma))
            return false;
    }
    return true;
}

// The UTF-8 bytes of that text appended to a string, as AppendUTF8 makes of
// the whole text: 7-bit characters copied one by one, each stretch of the
// others (held until a 7-bit character or the end) through the core
// library's conversion.
class Utf8Out
{
public:
    Utf8Out(std::string& out, size_t expected) : m_out(out), m_used(out.size()) { Room(expected); }
    ~Utf8Out() { Finish(); }

    void Append(std::u16string_view text)
    {
        const size_t size = text.size();
        size_t i = 0;
        while (i < size) {
            if (!m_held.empty() && text[i] < 0x80)
                Release();
            Room(size - i);
            char* to = m_out.data() + m_used;
            const char* const from = to;
            while (i < size && text[i] < 0x80)
                *to++ = static_cast<char>(text[i++]);
            m_used += static_cast<size_t>(to - from);
            while (i < size && text[i] >= 0x80)
                m_held += text[i++];
        }
    }

    // The text escaped by the table as CollectionWriter does it, character
    // by character straight into the bytes: a character the table keeps is
    // copied (a 7-bit one at once, the others held), one it replaces is
    // written as its (7-bit) replacement, one it drops leaves nothing (and
    // so does not end a held stretch). Where the processor allows, eight
    // characters at a time that the table keeps and that are 7-bit are
    // copied together.
    void Escaped(std::u16string_view text, const std::array<std::u16string, 0xA0>& table,
                 const std::array<bool, 0xA0>& plain, bool encoded, bool blocks,
                 const std::array<Narrow, 0xA0>& narrowTable)
    {
        const size_t size = text.size();
        // Sixteen bytes of room beyond the longest text: the quick loop
        // stores sixteen at a time.
        Room(size * kLongest + kWide);
        char* to = m_out.data() + m_used;
        size_t i = 0;
        // 7-bit text, which is nearly all of it, goes through the quick loop
        // (up to the first other character); the rest goes one by one.
        if (blocks && m_held.empty())
            i = Quick(text, encoded, narrowTable, to);
        while (i < size) {
            // One character by the table after each block (or all of a
            // text too short for one).
            size_t stop = size;
            if (blocks && m_held.empty() && size >= kBlock) {
                // The last block of a text is its last eight characters.
                const size_t at = std::min(i, size - kBlock);
                const size_t skip = i - at;
                const size_t kept = PlainBlock(text.data() + at, skip, encoded, to);
                to += kept;
                i += kept;
                if (kept == kBlock - skip)
                    continue;
                stop = i + 1;
            }
            for (; i < stop; ++i) {
                const char16_t c = text[i];
                if (c < 0x80) {
                    const std::u16string* replacement = nullptr;
                    if (!plain[c]) {
                        // Encoding drops a carriage return before a line feed.
                        if (encoded && c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                            continue;
                        replacement = &table[c];
                        if (replacement->empty())
                            continue;
                    }
                    if (!m_held.empty()) {
                        m_used = static_cast<size_t>(to - m_out.data());
                        Release();
                        Room((size - i) * kLongest);
                        to = m_out.data() + m_used;
                    }
                    if (!replacement) {
                        *to++ = static_cast<char>(c);
                        continue;
                    }
                    const Narrow& narrow = narrowTable[c];
                    std::memcpy(to, narrow.bytes, sizeof narrow.bytes);
                    to += narrow.length;
                } else if (c < 0xA0 ? plain[c] : (c != 0xFFFE && c != 0xFFFF)) {
                    m_held += c;
                } else if (c < 0xA0 && !table[c].empty()) {
                    // Not reached with the tables made here (the controls
                    // from U+0080 are dropped), kept for their sake.
                    m_used = static_cast<size_t>(to - m_out.data());
                    Append(table[c]);
                    to = m_out.data() + m_used;
                }
            }
        }
        m_used = static_cast<size_t>(to - m_out.data());
    }

    // A Collection's item texts, each after ", " (the attributes an item
    // holds no text for leave theirs empty), escaped as Escaped does them:
    // room is made once an item, and its 7-bit texts go through the quick
    // loop alone. Only for tables that PlainBlock agrees with.
    void Items(const components::ItemTextTable& items, int attributes, const std::array<std::u16string, 0xA0>& table,
               const std::array<bool, 0xA0>& plain, bool encoded, const std::array<Narrow, 0xA0>& narrowTable)
    {
        Release();
        const int count = items.Count();
        const size_t separators = 2 * static_cast<size_t>(std::max(attributes, 0));
        for (int i = 0; i < count; ++i) {
            const int texts = std::min(items.TextCount(i), attributes);
            size_t units = 0;
            for (int j = 0; j < texts; ++j)
                units += items.Text(i, j).size();
            Room(units * kLongest + separators + kWide);
            char* to = m_out.data() + m_used;
            for (int j = 0; j < attributes; ++j) {
                *to++ = ',';
                *to++ = ' ';
                if (j >= texts)
                    continue;
                const std::u16string_view text = items.Text(i, j);
                const size_t done = Quick(text, encoded, narrowTable, to);
                if (done == text.size())
                    continue;
                // From its first character from U+0080, one by one; what is
                // held is written before the next 7-bit character.
                m_used = static_cast<size_t>(to - m_out.data());
                Escaped(text.substr(done), table, plain, encoded, true, narrowTable);
                Release();
                Room(units * kLongest + separators + kWide);
                to = m_out.data() + m_used;
            }
            m_used = static_cast<size_t>(to - m_out.data());
        }
    }

    // The characters from the first of the text up to the first from
    // U+0080 (or to its end), escaped as Escaped does them, written at `to`
    // (which it moves on): sixteen at a time while they are plain, the
    // others by their replacement bytes. Answers where it stopped.
    static size_t Quick(std::u16string_view text, bool encoded, const std::array<Narrow, 0xA0>& narrowTable,
                        char*& to)
    {
        const char16_t* const data = text.data();
        const size_t size = text.size();
        size_t i = 0;
        char* at = to;
        // A text shorter than sixteen goes one by one.
        while (i < size) {
#if defined(__SSE2__)
            if (size < kWide) {
                if (!QuickOne(data, size, i, encoded, narrowTable, at))
                    break;
                continue;
            }
            const size_t kept = PlainFrom(data, size, i, encoded, at);
            at += kept;
            i += kept;
            if (i == size)
                break;
            if (kept == kWide)
                continue;
#endif
            if (!QuickOne(data, size, i, encoded, narrowTable, at))
                break;
        }
        to = at;
        return i;
    }

#if defined(__SSE2__)
    // How many characters from `i` PlainWide keeps, at most sixteen and no
    // more than the text holds, written to `at` (sixteen bytes), for a text
    // of sixteen or more: near its end, it is read from its last sixteen.
    static size_t PlainFrom(const char16_t* data, size_t size, size_t i, bool encoded, char* at)
    {
        __m128i bytes;
        if (size - i >= kWide) {
            const unsigned plain = PlainWide(data + i, encoded, bytes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
            return static_cast<size_t>(std::countr_one(plain));
        }
        // The last sixteen, of which `skip` (1 to 15) are done: their bytes
        // moved down by as many in two halves (a copy through memory at an
        // offset would wait for the store before it).
        const size_t skip = i - (size - kWide);
        const unsigned plain = PlainWide(data + size - kWide, encoded, bytes) >> skip;
        auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(bytes));
        auto high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes)));
        if (skip >= 8) {
            low = high >> (8 * (skip - 8));
            high = 0;
        } else {
            low = (low >> (8 * skip)) | (high << (64 - 8 * skip));
            high >>= 8 * skip;
        }
        std::memcpy(at, &low, sizeof low);
        std::memcpy(at + sizeof low, &high, sizeof high);
        return static_cast<size_t>(std::countr_one(plain));
    }
#endif

    // One character below U+0080 by its replacement (or dropped), moving
    // `i` and `at` on; false, with neither moved, for one from U+0080.
    static bool QuickOne(const char16_t* data, size_t size, size_t& i, bool encoded,
                         const std::array<Narrow, 0xA0>& narrowTable, char*& at)
    {
        const char16_t c = data[i];
        if (c >= 0x80)
            return false;
        ++i;
        // Encoding drops a carriage return before a line feed.
        if (encoded && c == u'\r' && i < size && data[i] == u'\n')
            return true;
        const Narrow& narrow = narrowTable[c];
        std::memcpy(at, narrow.bytes, sizeof narrow.bytes);
        at += narrow.length;
        return true;
    }

    // ", ".
    void Separator()
    {
        Release();
        Room(2);
        m_out[m_used] = ',';
        m_out[m_used + 1] = ' ';
        m_used += 2;
    }

    void Finish()
    {
        Release();
        m_out.resize(m_used);
    }

private:
    // No replacement is longer than this.
    static constexpr size_t kLongest = 16;

    // Room for `more` bytes after those in use (the string is cut to them at
    // the end); it grows by at least 16 KB, so that it is seldom resized,
    // and by little more than asked, so that little is filled twice.
    void Room(size_t more)
    {
        if (m_used + more > m_out.size())
            m_out.resize(m_used + std::max<size_t>(more, 16 * 1024));
    }

    void Release()
    {
        if (m_held.empty()) [[likely]]
            return;
        ReleaseHeld();
    }

    void ReleaseHeld()
    {
        revozodod::utility::UTF16to8(m_held, m_scratch);
        Room(m_scratch.size());
        std::copy(m_scratch.begin(), m_scratch.end(), m_out.begin() + static_cast<std::ptrdiff_t>(m_used));
        m_used += m_scratch.size();
        m_held.clear();
    }

    std::string& m_out;
    size_t m_used;
    std::u16string m_held;
    std::string m_scratch;
};

// The texts of a Collection, escaped in one pass straight into the whole
// text: each character below U+00A0 has its replacement worked out once
// from the two escapings themselves (an item's with encoding, then the
// Collection's), so the bytes are the same as escaping piece by piece.
template <class Out>
class CollectionWriter
{
public:
    explicit CollectionWriter(Out& out) : m_out(out) {}

    // A piece the Collection's escaping alone goes over.
    void Piece(std::u16string_view text) { Append(text, Tables().escaped, false); }
    // An item text, with encoding first when asked.
    void Item(std::u16string_view text, bool encode)
    {
        if (encode)
            Append(text, Tables().encoded, true);
        else
            Piece(text);
    }
    void Separator()
    {
        if constexpr (std::is_same_v<Out, Utf8Out>)
            m_out.Separator();
        else
            m_out.Append(u", ");
    }
    void Number(int value) { Piece(Decimal(value).Str()); }
    // The item texts, each after ", ", as Separator and Item write them.
    void Items(const components::ItemTextTable& items, int attributes, bool encode)
    {
        const Replacements& tables = Tables();
        if constexpr (std::is_same_v<Out, Utf8Out>) {
            if (encode ? tables.blocksEncoded : tables.blocksEscaped) {
                m_out.Items(items, attributes, encode ? tables.encoded : tables.escaped,
                            encode ? tables.plainEncoded : tables.plainEscaped, encode,
                            encode ? tables.encodedNarrow : tables.escapedNarrow);
                return;
            }
        }
        for (int i = 0; i < items.Count(); ++i) {
            const int texts = items.TextCount(i);
            for (int j = 0; j < attributes; ++j) {
                Separator();
                if (j < texts)
                    Item(items.Text(i, j), encode);
            }
        }
    }

private:
    struct Replacements
    {
        std::array<std::u16string, 0xA0> escaped;
        std::array<std::u16string, 0xA0> encoded;
        std::array<bool, 0xA0> plainEscaped{};
        std::array<bool, 0xA0> plainEncoded{};
        // The replacements of the 7-bit characters as bytes (all 7-bit).
        std::array<Narrow, 0xA0> escapedNarrow{};
        std::array<Narrow, 0xA0> encodedNarrow{};
        // Whether PlainBlock takes what the tables keep.
        bool blocksEscaped = false;
        bool blocksEncoded = false;
    };

    static const Replacements& Tables()
    {
        static const Replacements tables = [] {
            Replacements made;
            for (char16_t c = 0; c < 0xA0; ++c) {
                const CString one(std::u16string(1, c));
                made.escaped[c] = EscapeWith(one, kCollectionEntities, kCollectionEntitiesWritten, true).Str();
                made.encoded[c] =
                    EscapeWith(Encoded(one, true, false), kCollectionEntities, kCollectionEntitiesWritten, true).Str();
                made.plainEscaped[c] = made.escaped[c] == one.Str();
                made.plainEncoded[c] = made.encoded[c] == one.Str() && c != u'\r';
            }
            for (char16_t c = 0; c < 0x80; ++c) {
                made.escapedNarrow[c] = MadeNarrow(made.escaped[c]);
                made.encodedNarrow[c] = MadeNarrow(made.encoded[c]);
            }
            made.blocksEscaped = BlocksAgree(made.plainEscaped, false);
            made.blocksEncoded = BlocksAgree(made.plainEncoded, true);
            return made;
        }();
        return tables;
    }

    void Append(std::u16string_view text, const std::array<std::u16string, 0xA0>& table, bool encoded)
    {
        const Replacements& tables = Tables();
        const std::array<bool, 0xA0>& plain = encoded ? tables.plainEncoded : tables.plainEscaped;
        if constexpr (std::is_same_v<Out, Utf8Out>) {
            m_out.Escaped(text, table, plain, encoded, encoded ? tables.blocksEncoded : tables.blocksEscaped,
                          encoded ? tables.encodedNarrow : tables.escapedNarrow);
            return;
        }
        const size_t size = text.size();
        size_t run = 0;
        for (size_t i = 0; i < size; ++i) {
            const char16_t c = text[i];
            if (c < 0xA0 ? plain[c] : (c != 0xFFFE && c != 0xFFFF))
                continue;
            m_out.Append(text.substr(run, i - run));
            run = i + 1;
            if (c >= 0xA0)
                continue;
            // Encoding drops a carriage return before a line feed.
            if (encoded && c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                continue;
            m_out.Append(table[c]);
        }
        m_out.Append(text.substr(run));
    }

    Out& m_out;
};

// About the size of a Collection's text: its item texts with their
// separators.
size_t ExpectedCollectionText(const ValueInfo& value)
{
    return 64 + value.m_items.Characters() + value.m_items.TextTotal() * 8;
}

// A Collection's text: class, item class, identifier, the attributes and
// the items, each escaped, with their separators.
template <class Out>
void WriteCollectionText(const ValueInfo& value, bool encode, Out& out)
{
    CollectionWriter<Out> writer(out);
    writer.Piece(value.m_collectionClass.Str());
    writer.Separator();
    writer.Piece(value.m_collectionItem.Str());
    writer.Separator();
    writer.Piece(value.m_identifier.Str());
    writer.Separator();
    writer.Number(value.m_itemAttributes.m_count);
    for (const ValueInfo::SubValue& attribute : value.m_itemAttributes) {
        CString choices = attribute.enumeration;
        choices.Replace(u',', u'|');
        writer.Separator();
        writer.Piece(attribute.name.Str());
        writer.Separator();
        writer.Number(attribute.type);
        writer.Separator();
        writer.Piece(attribute.value.Str());
        writer.Separator();
        writer.Piece(choices.Str());
    }
    writer.Separator();
    const ValueInfo::ItemArray& items = value.m_items;
    writer.Number(items.Count());
    writer.Items(items, value.m_itemAttributes.m_count, encode);
}

// A count or type number of a Collection text: a decimal number (blanks
// allowed) cut to an integer; 0 for an empty piece or any other text.
int ReadCollectionNumber(const CString& piece)
{
    double value = 0;
    if (!revozodod::utility::StringToNumber(piece.Str(), value, revozodod::utility::kAllowBlanks) ||
        std::isnan(value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int>(value);
}

// A count of entries that each take `piecesEach` pieces, bounded by the
// pieces left: an entry that ends early is kept (its missing pieces read as
// empty), but a count the text cannot hold is cut to what it holds.
int BoundedCount(int count, size_t piecesLeft, int piecesEach)
{
    if (count <= 0)
        return 0;
    const size_t each = static_cast<size_t>(std::max(piecesEach, 1));
    const size_t most = (piecesLeft + each - 1) / each;
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(count), most));
}

// The blanks below U+0080 that CString::Trim takes off: the space and
// U+0009 to U+000D.
bool IsAsciiBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The entities of a Collection's escaping as views, for its reader.
const std::array<std::pair<std::u16string_view, char16_t>, std::size(kCollectionEntities)>& CollectionEntities()
{
    static const auto entities = [] {
        std::array<std::pair<std::u16string_view, char16_t>, std::size(kCollectionEntities)> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = {kCollectionEntities[i].entity, kCollectionEntities[i].character};
        return made;
    }();
    return entities;
}

// The comma-separated pieces of a Collection text taken from the left, as
// the Collection's unescaping of the whole text, then SplitAtCommas with
// trimming and DecodeComma would give them, without holding them all at
// once (no entity holds a comma, so the text is cut at the same commas
// before its unescaping as after). An exhausted reader gives empty pieces.
class PieceReader
{
public:
    PieceReader(std::u16string_view text, bool decodeComma)
        : m_text(text), m_more(!text.empty()), m_decodeComma(decodeComma)
    {
    }

    // Whether a piece is left (the last one read ended at a comma).
    bool More() const { return m_more; }
    // At most this many pieces are left (each takes at least its comma).
    size_t MostLeft() const { return m_more ? m_text.size() - std::min(m_from, m_text.size()) + 1 : 0; }

    CString Next()
    {
        std::u16string piece;
        Take(piece);
        CString out(std::move(piece));
        out.Trim();
        return out;
    }

    // The next piece as a text of the table's last item.
    void NextInto(components::ItemTextTable& table)
    {
        components::TextBlock& block = table.Block();
        const size_t start = block.size();
        Take(block);
        // Trimmed as CString::Trim does (a piece that ends in a character
        // from U+0080 goes through CString::Trim itself).
        const auto blank = IsAsciiBlank;
        size_t first = start;
        size_t end = block.size();
        while (first < end && blank(block[first]))
            ++first;
        while (end > first && blank(block[end - 1]))
            --end;
        if (first < end && (block[first] >= 0x80 || block[end - 1] >= 0x80)) {
            CString piece(std::u16string_view(block.data() + first, end - first));
            piece.Trim();
            // (No longer than what it was made of.)
            std::copy(piece.Str().begin(), piece.Str().end(), block.begin() + static_cast<std::ptrdiff_t>(first));
            end = first + static_cast<size_t>(piece.GetLength());
        }
        if (first > start)
            std::char_traits<char16_t>::move(block.data() + start, block.data() + first, end - first);
        block.resize(start + (end - first));
        table.EndText(start, block.size() - start);
    }

private:
    // The raw piece unescaped, its encoded commas decoded, appended to
    // `out`, in one pass. Unescaped, a "&" (written as it stands, or as
    // "&amp;") followed by "#2C" makes an encoded comma: no entity gives "#",
    // "2" or "C", so those come as they stand.
    template <class Out>
    void Take(Out& out)
    {
        if (!m_more)
            return;
        const std::u16string_view comma = std::u16string_view(readCommaFromXML).substr(1);
        const size_t size = m_text.size();
        // Blanks before the piece are blanks after its unescaping too: the
        // trimming that follows would take them off.
        while (m_from < size && IsAsciiBlank(m_text[m_from]))
            ++m_from;
        size_t run = m_from;
        for (size_t at = FindCommaOrAmpersand(m_text, m_from);; at = FindCommaOrAmpersand(m_text, run)) {
            const std::u16string_view taken = m_text.substr(run, at - run);
            out.insert(out.end(), taken.begin(), taken.end());
            if (at == size || m_text[at] == u',') {
                m_more = at != size;
                m_from = at + 1;
                return;
            }
            // An entity of the Collection's escaping, else the "&" itself
            // (no entity begins another, so the first that fits is the one).
            const std::u16string_view rest = m_text.substr(at);
            char16_t character = u'&';
            size_t length = 1;
            for (const auto& [entity, stands] : CollectionEntities()) {
                if (rest.size() >= entity.size() && rest[1] == entity[1] && rest.starts_with(entity)) {
                    character = stands;
                    length = entity.size();
                    break;
                }
            }
            run = at + length;
            if (character == u'&' && m_decodeComma && m_text.substr(run).starts_with(comma)) {
                character = u',';
                run += comma.size();
            }
            out.push_back(character);
        }
    }

    // The first "," or "&" from `from`; the text's size when there is none.
    static size_t FindCommaOrAmpersand(std::u16string_view text, size_t from)
    {
        const size_t size = text.size();
#if defined(__SSE2__)
        while (size - from >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
            const __m128i found =
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(',')), _mm_cmpeq_epi16(v, _mm_set1_epi16('&')));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found));
            if (mask != 0)
                return from + static_cast<size_t>(std::countr_zero(mask)) / 2;
            from += 8;
        }
#endif
        for (; from < size; ++from) {
            if (text[from] == u',' || text[from] == u'&')
                return from;
        }
        return size;
    }

    std::u16string_view m_text;
    size_t m_from = 0;
    bool m_more;
    bool m_decodeComma;
};

// The pieces of a Collection text as PieceReader gives them, read from the
// bytes of the attribute value that holds it, as written (bytes the quick
// XML reader checked): each character of the value, as the general parser
// would give it, goes through PieceReader's steps in the same pass, and no
// text of the whole value is made.
class RawPieceReader
{
public:
    RawPieceReader(std::string_view raw, bool decodeComma)
        : m_characters(raw), m_more(!raw.empty()), m_decodeComma(decodeComma)
    {
    }

    bool More() const { return m_more; }
    // Bytes left (each character takes at least one).
    size_t Left() const { return static_cast<size_t>(m_characters.End() - m_characters.At()); }
    size_t MostLeft() const { return m_more ? Left() + 1 : 0; }

    // What Take wrote, and whether it reached the end of the piece.
    struct Taken
    {
        size_t written;
        bool done;
    };

    // The next piece written at `to`, up to `limit` (more than 48 ahead of
    // `to`); a piece that needs more room ends early (not done), and the
    // next Take with `more` goes on with it from there.
    // (Inlined into its callers: it runs for every piece of a long list.)
    [[gnu::always_inline]] Taken Take(char16_t* to, const char16_t* limit, bool more = false)
    {
        if (!m_more)
            return {0, true};
        char16_t* w = to;
        const char* at = m_characters.At();
        const char* const end = m_characters.End();
        // Blanks before the piece are blanks after its unescaping too: the
        // trimming that follows would take them off.
        if (!more) {
            // (A space, tab, line feed or carriage return, tested at once.)
            constexpr uint64_t kBlanks = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\r';
            while (at < end && static_cast<unsigned char>(*at) <= ' ' &&
                   (kBlanks >> static_cast<unsigned char>(*at) & 1) != 0)
                ++at;
        }
        // A round writes at most 16 characters of a block, 15 of a last run
        // and 2 of one character.
        constexpr ptrdiff_t kRound = 48;
        for (;;) {
            // A run of bytes that stand for themselves through both readings:
            // 7-bit printable ones other than "&" and "," (the checked bytes
            // hold no "<" and no quote of the value's kind).
            if (limit - w < kRound) {
                m_characters.Seek(at);
                return {static_cast<size_t>(w - to), false};
            }
            // Whether the block loop stopped at a byte that ends the run.
            bool stopped = false;
#if defined(__SSE2__)
            while (end - at >= 16 && limit - w >= kRound) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                const __m128i special =
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
                const __m128i kept = _mm_andnot_si128(special, _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
                const auto mask = static_cast<unsigned>(_mm_movemask_epi8(kept));
                const auto plain = static_cast<size_t>(std::countr_one(mask));
                at += plain;
                w += plain;
                if (plain < 16) {
                    stopped = true;
                    break;
                }
            }
#endif
            if (!stopped) {
                const auto plain = [&at, end] { return at < end && *at > 0x1F && *at != '&' && *at != ','; };
                while (plain() && limit - w >= kRound)
                    *w++ = static_cast<char16_t>(*at++);
                // Out of room: the top of the loop ends the round.
                if (plain())
                    continue;
            }
            if (at == end) {
                m_characters.Seek(at);
                m_more = false;
                return {static_cast<size_t>(w - to), true};
            }
            if (*at == ',') {
                m_characters.Seek(at + 1);
                return {static_cast<size_t>(w - to), true};
            }
            char32_t c = 0;
            // An encoded comma as the properties XML holds it (its "&" and
            // the "&" of that escaped once more for the attribute), taken at
            // once: what Entity makes of it.
            if (m_decodeComma && end - at >= 12 && std::memcmp(at, "&amp;amp;#2C", 12) == 0) {
                *w++ = u',';
                at += 12;
                continue;
            }
            if (end - at >= 5 && at[0] == '&' && at[1] == 'a' && at[2] == 'm' && at[3] == 'p' && at[4] == ';') {
                // The "&" of an entity of the Collection's, as it is written.
                m_characters.Seek(at + 5);
                c = Entity();
            } else {
                m_characters.Seek(at);
                c = m_characters.Next();
                // A comma written as a reference separates too.
                if (c == U',')
                    return {static_cast<size_t>(w - to), true};
                if (c == U'&')
                    c = Entity();
            }
            if (c < 0x10000) {
                *w++ = static_cast<char16_t>(c);
            } else {
                c -= 0x10000;
                *w++ = static_cast<char16_t>(0xD800 + (c >> 10));
                *w++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
            }
            at = m_characters.At();
        }
    }

    CString Next()
    {
        std::u16string piece;
        bool more = false;
        for (;;) {
            const size_t at = piece.size();
            piece.resize(at + 256);
            const Taken taken = Take(piece.data() + at, piece.data() + piece.size(), more);
            piece.resize(at + taken.written);
            if (taken.done)
                break;
            more = true;
        }
        CString out(std::move(piece));
        out.Trim();
        return out;
    }

    // The next piece as a text of the table's last item, written straight
    // into the block at `w`, which moves past what it wrote; the block is
    // lengthened in steps, its end kept at `limit`. Answers the characters
    // the text keeps.
    size_t NextInto(components::ItemTextTable& table, size_t& w, size_t& limit)
    {
        // Steps of 8 K characters: what is never written is never filled.
        constexpr size_t kStep = 8192;
        const size_t start = w;
        for (bool more = false;; more = true) {
            char16_t* const block = table.Block().data();
            const Taken taken = Take(block + w, block + limit, more);
            w += taken.written;
            if (taken.done)
                break;
            limit = table.Grow(kStep) + kStep;
        }
        char16_t* const block = table.Block().data();
        size_t end = w;
        // Trimmed as CString::Trim does (a piece that ends in a character
        // from U+0080 goes through CString::Trim itself).
        size_t first = start;
        while (first < end && IsAsciiBlank(block[first]))
            ++first;
        while (end > first && IsAsciiBlank(block[end - 1]))
            --end;
        if (first < end && (block[first] >= 0x80 || block[end - 1] >= 0x80)) {
            CString piece(std::u16string_view(block + first, end - first));
            piece.Trim();
            std::copy(piece.Str().begin(), piece.Str().end(), block + first);
            end = first + static_cast<size_t>(piece.GetLength());
        }
        table.AddWrittenText(first, end - first);
        return end - first;
    }

private:
    // After a "&" of the value's text: what PieceReader makes of it and the
    // characters after it, which are read as far as they are used.
    char16_t Entity()
    {
        // As many as the longest entity and an encoded comma after it take.
        constexpr size_t kAhead = 7;
        char32_t ahead[kAhead];
        const char* after[kAhead];
        const char* const from = m_characters.At();
        size_t read = 0;
        // Bytes with no "&" among them are read as they stand: a byte that is
        // not a character of its own (a blank written bare, a byte of a longer
        // character) is none of the entities' characters either, nor what the
        // parser makes of it.
        const size_t bytes = std::min(kAhead, Left());
        if (std::find(from, from + bytes, '&') == from + bytes)
            return EntityAsWritten(from, bytes);
        for (; read < kAhead && !m_characters.AtEnd(); ++read) {
            ahead[read] = m_characters.Next();
            after[read] = m_characters.At();
        }
        const auto fits = [&](std::u16string_view text, size_t at) {
            if (at + text.size() > read)
                return false;
            for (size_t i = 0; i < text.size(); ++i) {
                if (ahead[at + i] != text[i])
                    return false;
            }
            return true;
        };
        // An entity of the Collection's escaping, else the "&" itself (no
        // entity begins another, so the first that fits is the one).
        char16_t character = u'&';
        size_t used = 0;
        for (const auto& [entity, stands] : CollectionEntities()) {
            if (read > 0 && ahead[0] == entity[1] && fits(entity.substr(1), 0)) {
                character = stands;
                used = entity.size() - 1;
                break;
            }
        }
        const std::u16string_view comma = std::u16string_view(readCommaFromXML).substr(1);
        if (character == u'&' && m_decodeComma && fits(comma, used)) {
            character = u',';
            used += comma.size();
        }
        m_characters.Seek(used ? after[used - 1] : from);
        return character;
    }

    // The same for `bytes` bytes after the "&" with no "&" among them, which
    // are compared as they stand.
    char16_t EntityAsWritten(const char* from, size_t bytes)
    {
        // The entities after their "&" as bytes (all 7-bit).
        struct Bytes
        {
            char text[8] = {};
            size_t length = 0;
            char16_t character = 0;
            operator std::string_view() const { return std::string_view(text, length); }
        };
        static constexpr auto kEntities = [] {
            std::array<Bytes, std::size(kCollectionEntities)> made{};
            for (size_t i = 0; i < made.size(); ++i) {
                const std::u16string_view entity(kCollectionEntities[i].entity);
                for (size_t j = 1; j < entity.size(); ++j)
                    made[i].text[made[i].length++] = static_cast<char>(entity[j]);
                made[i].character = kCollectionEntities[i].character;
            }
            return made;
        }();
        static const Bytes kCommaBytes = [] {
            Bytes made{};
            for (const char16_t c : std::u16string_view(readCommaFromXML).substr(1))
                made.text[made.length++] = static_cast<char>(c);
            return made;
        }();
        // (Compared byte by byte: the texts are a few bytes long.)
        const auto fits = [&](std::string_view text, size_t at) {
            if (at + text.size() > bytes)
                return false;
            for (size_t i = 0; i < text.size(); ++i) {
                if (from[at + i] != text[i])
                    return false;
            }
            return true;
        };
        char16_t character = u'&';
        size_t used = 0;
        for (const Bytes& entity : kEntities) {
            if (bytes > 0 && *from == entity.text[0] && fits(entity, 0)) {
                character = entity.character;
                used = entity.length;
                break;
            }
        }
        if (character == u'&' && m_decodeComma && fits(kCommaBytes, used)) {
            character = u',';
            used += kCommaBytes.length;
        }
        m_characters.Seek(from + used);
        return character;
    }

    components::PlainXmlReader::ValueCharacters m_characters;
    bool m_more;
    bool m_decodeComma;
};

// The head of a Collection text from a reader of its pieces: class, item
// class, identifier and the attributes; answers the attributes read.
template <class Reader>
int ReadCollectionHead(ValueInfo& value, Reader& queue)
{
    value.m_collectionClass = queue.Next();
    value.m_collectionItem = queue.Next();
    value.m_identifier = queue.Next();
    // The count is taken off the queue before the pieces left are counted.
    // A count the text cannot hold is cut to what it holds: an entry is
    // read while a piece is left (one that ends early is kept, its
    // missing pieces read as empty).
    const int statedAttributes = ReadCollectionNumber(queue.Next());
    int attributes = 0;
    for (; attributes < statedAttributes && queue.More(); ++attributes) {
        ValueInfo::SubValue attribute;
        attribute.name = queue.Next();
        attribute.type = static_cast<ValueInfo::ValueType>(ReadCollectionNumber(queue.Next()));
        attribute.value = queue.Next();
        attribute.enumeration = queue.Next();
        attribute.enumeration.Replace(u'|', u',');
        value.m_itemAttributes.Push(std::move(attribute));
    }
    return attributes;
}

} // namespace

std::vector<CString> SplitAtCommas(const CString& text, bool trim)
{
    std::vector<CString> pieces;
    if (text.IsEmpty())
        return pieces;
    int start = 0;
    for (;;) {
        int comma = text.Find(u',', start);
        const bool last = comma < 0;
        if (last)
            comma = text.GetLength();
        CString piece = text.Mid(start, comma - start);
        if (trim)
            piece.Trim();
        pieces.push_back(std::move(piece));
        if (last)
            return pieces;
        start = comma + 1;
    }
}

void encode_XML_helper(CString& text, bool commas)
{
    EscapeElement(text, commas, true);
}

CString popFirstQueueString(std::deque<CString>& queue)
{
    if (queue.empty())
        return CString();
    CString first = std::move(queue.front());
    queue.pop_front();
    return first;
}

CString ValueInfo::ToXMLString(bool encode) const
{
    std::vector<CString> pieces;
    switch (m_valueType) {
    case kValueTypeArray:
        for (const SubValue& element : m_values)
            pieces.push_back(Encoded(element.value, encode));
        return Joined(pieces);
    case kValueTypeObject:
        // Names are escaped as the values are: written bare, one reserved
        // character in a name would make the whole document unreadable.
        for (const SubValue& element : m_values)
            pieces.push_back(Encoded(element.name, encode) + u":" + Encoded(element.value, encode));
        return Joined(pieces);
    case kValueTypeList: {
        const CString separator(u"\" enumeration=\"");
        if (!ValidElement(m_listIndex))
            return separator;
        for (const SubValue& element : m_values)
            pieces.push_back(Encoded(element.value, encode));
        return Encoded(m_values[m_listIndex].value, encode) + separator + Joined(pieces);
    }
    case kValueTypeCollection: {
        TextOut out(ExpectedCollectionText(*this));
        WriteCollectionText(*this, encode, out);
        return CString(out.Take());
    }
    case kValueTypeVideoCuePoints:
        for (const SubValue& element : m_values) {
            for (const CString* piece : {&element.name, &element.value})
                pieces.push_back(encode ? Encoded(*piece, true) : EscapeWith(*piece, kCuePointEntities, 4, false));
        }
        return Joined(pieces);
    default: {
        if (m_values.m_count == 0)
            return CString();
        CString text = m_values[0].value;
        encode_XML_helper(text, false);
        return text;
    }
    }
}

void ValueInfo::AppendXMLString(std::string& utf8, bool encode) const
{
    if (m_valueType == kValueTypeCollection) {
        Utf8Out out(utf8, ExpectedCollectionText(*this));
        WriteCollectionText(*this, encode, out);
        return;
    }
    std::string scratch;
    AppendUTF8(utf8, ToXMLString(encode).Str(), scratch);
}

void AppendUTF8(std::string& out, std::u16string_view text, std::string& scratch)
{
    const size_t size = text.size();
    size_t at = out.size();
    // Room for the text were it all 7-bit; a stretch of others makes more.
    out.resize(at + size);
    size_t i = 0;
    while (i < size) {
        char* to = out.data() + at;
        while (i < size && text[i] < 0x80)
            *to++ = static_cast<char>(text[i++]);
        at = static_cast<size_t>(to - out.data());
        if (i == size)
            break;
        size_t end = i;
        while (end < size && text[end] >= 0x80)
            ++end;
        revozodod::utility::UTF16to8(text.substr(i, end - i), scratch);
        out.resize(std::max(out.size(), at + scratch.size() + (size - end)));
        std::copy(scratch.begin(), scratch.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += scratch.size();
        i = end;
    }
    out.resize(at);
}

bool ValueInfo::ExportXML(CString& xml, bool encode)
{
    xml += u"defaultValue=\"";
    xml += ToXMLString(encode);
    xml += u"\" type=\"";
    xml += GetTypeName(m_valueType);
    xml += u"\"";
    return true;
}

void ValueInfo::FromXMLCollection(std::string_view raw, int index, bool decodeComma)
{
    m_valueType = kValueTypeCollection;
    m_listIndex = index;
    if (raw.empty())
        return;
    RawPieceReader queue(raw, decodeComma);
    const int attributes = ReadCollectionHead(*this, queue);
    const int stated = ReadCollectionNumber(queue.Next());
    // An item is its attributes' texts: without attributes there are none
    // to read.
    const int most = attributes > 0 ? BoundedCount(stated, queue.MostLeft(), attributes) : 0;
    if (most == 0)
        return;
    // No more characters than bytes are left: room for them is reserved,
    // and the texts are written straight into the block.
    m_items.Reserve(static_cast<size_t>(most), static_cast<size_t>(most) * static_cast<size_t>(attributes),
                    queue.Left() + kWide);
    const size_t from = m_items.Block().size();
    size_t w = from;
    size_t limit = from;
    size_t kept = 0;
    for (int i = 0; i < most && queue.More(); ++i) {
        m_items.StartItem();
        for (int j = 0; j < attributes; ++j)
            kept += queue.NextInto(m_items, w, limit);
    }
    m_items.EndWriting(from, w, kept);
}

void ValueInfo::FromXMLString(const CString& textIn, ValueType type, int index, bool decodeComma)
{
    if (type == kValueTypeCollection) {
        m_valueType = type;
        m_listIndex = index;
        if (textIn.IsEmpty())
            return;
        // A text of this value is copied before anything of the value
        // changes (a direct field, or an item attribute's, which the
        // attributes' growth may move).
        const auto within = [&textIn](const void* begin, const void* end) {
            const std::less<const void*> before;
            return !before(&textIn, begin) && before(&textIn, end);
        };
        const bool own = within(this, this + 1) ||
                         (m_itemAttributes.m_data &&
                          within(m_itemAttributes.m_data, m_itemAttributes.m_data + m_itemAttributes.m_capacity));
        const std::u16string copy = own ? textIn.Str() : std::u16string();
        const std::u16string_view text = own ? std::u16string_view(copy) : textIn.View();
        PieceReader queue(text, decodeComma);
        const int attributes = ReadCollectionHead(*this, queue);
        const int stated = ReadCollectionNumber(queue.Next());
        // An item is its attributes' texts: without attributes there are
        // none to read.
        const int most = attributes > 0 ? BoundedCount(stated, queue.MostLeft(), attributes) : 0;
        m_items.Reserve(static_cast<size_t>(most), static_cast<size_t>(most) * static_cast<size_t>(attributes),
                        text.size());
        for (int i = 0; i < most && queue.More(); ++i) {
            m_items.StartItem();
            for (int j = 0; j < attributes; ++j)
                queue.NextInto(m_items);
        }
        return;
    }

    const CString text = textIn;

    Clear();
    m_valueType = type;
    m_listIndex = index;
    switch (type) {
    case kValueTypeArray:
    case kValueTypeList:
        for (const CString& piece : SplitAtCommas(text, true))
            AddValue(DecodeComma(piece, decodeComma), type);
        break;
    case kValueTypeObject:
        for (const CString& raw : SplitAtCommas(text, true)) {
            const CString piece = DecodeComma(raw, decodeComma);
            const int colon = piece.Find(u':');
            if (colon < 0) {
                AddValue(piece, piece, kValueTypeObject);
                continue;
            }
            CString name = piece.Left(colon);
            CString value = piece.Mid(colon + 1);
            name.Trim();
            value.Trim();
            AddValue(name, value, kValueTypeObject);
        }
        break;
    case kValueTypeVideoCuePoints: {
        const std::vector<CString> pieces = SplitAtCommas(text, false);
        for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
            AddValue(Unescape(pieces[i], kCuePointEntities, std::size(kCuePointEntities), decodeComma),
                     Unescape(pieces[i + 1], kCuePointEntities, std::size(kCuePointEntities), decodeComma),
                     kValueTypeVideoCuePoints);
        }
        break;
    }
    case kValueTypeVideoSkin:
        m_values.Push(SubValue(CString(), text, type));
        m_values.Push(SubValue(CString(), FindVideoSkinLivePreviewPath(text), type));
        break;
    default:
        SetValue(text);
        break;
    }
}
