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
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Components/CommaText_p.h"
#include "Components/ValueInfo.h"
#include "revozodod/NumberText.h"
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
CString Unescape(const CString& text, const EntityText* table, size_t count, bool decodeComma)
{
    const std::u16string& in = text.Str();
    if (in.find(u'&') == std::u16string::npos)
        return text;
    const std::u16string_view comma(readCommaFromXML);
    std::u16string out;
    out.reserve(in.size());
    size_t run = 0;
    for (size_t i = in.find(u'&'); i != std::u16string::npos; i = in.find(u'&', i + 1)) {
        const std::u16string_view rest = std::u16string_view(in).substr(i);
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
        out.append(in, run, i - run);
        out += character;
        run = i + length;
        i = run - 1;
    }
    out.append(in, run, std::u16string::npos);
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

// The texts of a Collection, escaped in one pass straight into the whole
// text: each character below U+00A0 has its replacement worked out once
// from the two escapings themselves (an item's with encoding, then the
// Collection's), so the bytes are the same as escaping piece by piece.
class CollectionWriter
{
public:
    explicit CollectionWriter(size_t expected) { m_out.reserve(expected); }

    // A piece the Collection's escaping alone goes over.
    void Piece(const std::u16string& text) { Append(text, Tables().escaped, false); }
    // An item text, with encoding first when asked.
    void Item(const std::u16string& text, bool encode)
    {
        if (encode)
            Append(text, Tables().encoded, true);
        else
            Piece(text);
    }
    void Separator() { m_out += u", "; }
    void Number(int value) { Piece(Decimal(value).Str()); }
    std::u16string Take() { return std::move(m_out); }

private:
    struct Replacements
    {
        std::array<std::u16string, 0xA0> escaped;
        std::array<std::u16string, 0xA0> encoded;
        std::array<bool, 0xA0> plainEscaped{};
        std::array<bool, 0xA0> plainEncoded{};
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
            return made;
        }();
        return tables;
    }

    void Append(const std::u16string& text, const std::array<std::u16string, 0xA0>& table, bool encoded)
    {
        const Replacements& tables = Tables();
        const std::array<bool, 0xA0>& plain = encoded ? tables.plainEncoded : tables.plainEscaped;
        const size_t size = text.size();
        size_t run = 0;
        for (size_t i = 0; i < size; ++i) {
            const char16_t c = text[i];
            if (c < 0xA0 ? plain[c] : (c != 0xFFFE && c != 0xFFFF))
                continue;
            m_out.append(text, run, i - run);
            run = i + 1;
            if (c >= 0xA0)
                continue;
            // Encoding drops a carriage return before a line feed.
            if (encoded && c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                continue;
            m_out += table[c];
        }
        m_out.append(text, run, std::u16string::npos);
    }

    std::u16string m_out;
};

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

// The comma-separated pieces of a Collection text taken from the left, as
// SplitAtCommas with trimming and DecodeComma would give them, without
// holding them all at once. An exhausted reader gives empty pieces.
class PieceReader
{
public:
    PieceReader(const std::u16string& text, bool decodeComma)
        : m_text(text), m_left(text.empty() ? 0 : static_cast<size_t>(std::count(text.begin(), text.end(), u',')) + 1),
          m_decodeComma(decodeComma)
    {
    }

    size_t Left() const { return m_left; }

    CString Next()
    {
        if (m_left == 0)
            return CString();
        --m_left;
        size_t end = m_left == 0 ? m_text.size() : m_text.find(u',', m_from);
        std::u16string piece;
        const std::u16string_view raw = std::u16string_view(m_text).substr(m_from, end - m_from);
        m_from = end + 1;
        const std::u16string_view comma(readCommaFromXML);
        if (m_decodeComma && raw.find(comma) != std::u16string_view::npos) {
            // Every encoded comma from the left, as Replace does; trimming
            // after or before gives the same, since neither form is a blank.
            piece.reserve(raw.size());
            size_t run = 0;
            for (size_t at = raw.find(comma); at != std::u16string_view::npos; at = raw.find(comma, run)) {
                piece.append(raw.substr(run, at - run));
                piece += u',';
                run = at + comma.size();
            }
            piece.append(raw.substr(run));
        } else {
            piece.assign(raw);
        }
        CString out(std::move(piece));
        out.Trim();
        return out;
    }

private:
    const std::u16string& m_text;
    size_t m_from = 0;
    size_t m_left;
    bool m_decodeComma;
};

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
        // About the size of its item texts with their separators.
        size_t expected = 64;
        for (const ItemTexts& item : m_items)
            for (const CString& piece : item)
                expected += static_cast<size_t>(piece.GetLength()) + 8;
        CollectionWriter writer(expected);
        writer.Piece(m_collectionClass.Str());
        writer.Separator();
        writer.Piece(m_collectionItem.Str());
        writer.Separator();
        writer.Piece(m_identifier.Str());
        writer.Separator();
        writer.Number(m_itemAttributes.m_count);
        for (const SubValue& attribute : m_itemAttributes) {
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
        writer.Number(m_items.m_count);
        for (const ItemTexts& item : m_items) {
            for (int j = 0; j < m_itemAttributes.m_count; ++j) {
                writer.Separator();
                if (j < item.m_count)
                    writer.Item(item[j].Str(), encode);
            }
        }
        return CString(writer.Take());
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

bool ValueInfo::ExportXML(CString& xml, bool encode)
{
    xml += u"defaultValue=\"";
    xml += ToXMLString(encode);
    xml += u"\" type=\"";
    xml += GetTypeName(m_valueType);
    xml += u"\"";
    return true;
}

void ValueInfo::FromXMLString(const CString& textIn, ValueType type, int index, bool decodeComma)
{
    if (type == kValueTypeCollection) {
        m_valueType = type;
        m_listIndex = index;
        if (textIn.IsEmpty())
            return;
        // Its own copy before anything of this value changes.
        const CString plain = Unescape(textIn, kCollectionEntities, std::size(kCollectionEntities), false);
        PieceReader queue(plain.Str(), decodeComma);
        m_collectionClass = queue.Next();
        m_collectionItem = queue.Next();
        m_identifier = queue.Next();
        // The count is taken off the queue before the pieces left are counted.
        const int statedAttributes = ReadCollectionNumber(queue.Next());
        const int attributes = BoundedCount(statedAttributes, queue.Left(), 4);
        for (int i = 0; i < attributes; ++i) {
            SubValue attribute;
            attribute.name = queue.Next();
            attribute.type = static_cast<ValueType>(ReadCollectionNumber(queue.Next()));
            attribute.value = queue.Next();
            attribute.enumeration = queue.Next();
            attribute.enumeration.Replace(u'|', u',');
            m_itemAttributes.Push(std::move(attribute));
        }
        const int stated = ReadCollectionNumber(queue.Next());
        // An item is its attributes' texts: without attributes there are
        // none to read.
        const int items = attributes > 0 ? BoundedCount(stated, queue.Left(), attributes) : 0;
        m_items.SetCapacity(m_items.m_count + items);
        for (int i = 0; i < items; ++i) {
            ItemTexts item;
            item.SetCapacity(attributes);
            for (int j = 0; j < attributes; ++j)
                item.Push(queue.Next());
            m_items.Push(std::move(item));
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
