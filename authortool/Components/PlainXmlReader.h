// PlainXmlReader: a quick reader of the plain XML the parameter lists write,
// for the lists of large components (the general parser spends most of a
// large list's reading on building a map of UTF-16 texts for each element).
//
// It reads the content of one element (the root, whose name the caller
// gives: the text itself holds only what lies inside it) and reports each
// element start with its attributes, in document order. It knows elements,
// attributes in either quote, end tags, character data and the predefined
// and character references, with names of 7-bit letters, digits, "_", "-"
// and ".". Anything else (comments, processing instructions, character data
// sections, declarations, other entities, names with a colon or other
// characters, "xmlns", sizes near the general parser's limits) and anything
// not well-formed makes it stop and answer false: the caller then reads the
// whole text again with the general parser, which gives its answer and its
// message. A text it reads to the end is one the general parser reads with
// the same element starts and attribute values. A long value (a large
// Collection's) is handed over as its checked bytes, for the handler to read
// in one pass into what it makes of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace components {

class PlainXmlReader
{
public:
    struct Attribute
    {
        std::u16string_view name;
        // As the general parser gives it: references replaced, a line break or
        // tab written bare read as a blank.
        std::u16string_view value;
        // The reader's own buffer of the value: a handler may move the text
        // out of it (`value` then no longer holds it).
        std::u16string* text = nullptr;
        // The bytes between the quotes as written.
        std::string_view raw;
        // Whether `value` holds the value. One of kLongValue bytes or more is
        // checked but not turned into UTF-16 (`value` empty, `text` null):
        // Value gives it, and a reader of its own may read `raw` through
        // ValueCharacters.
        bool decoded = true;
    };

    static constexpr size_t kLongValue = 4096;

    // The value of an attribute, decoded or not.
    static std::u16string Value(const Attribute& attribute);

    // The characters of an attribute value from its bytes as written (bytes
    // the reader checked), each as the general parser gives it: references
    // replaced, a line break or tab written bare as a blank (a carriage
    // return and line feed as one).
    class ValueCharacters
    {
    public:
        explicit ValueCharacters(std::string_view raw) : m_at(raw.data()), m_end(raw.data() + raw.size()) {}
        bool AtEnd() const { return m_at == m_end; }
        const char* At() const { return m_at; }
        const char* End() const { return m_end; }
        // Moves on to a byte of the value that begins a character.
        void Seek(const char* at) { m_at = at; }
        // The next character (not at the end).
        char32_t Next()
        {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c >= 0x80)
                return NextLong();
            if (c == '&')
                return NextReference();
            ++m_at;
            if (c == '\r') {
                if (m_at != m_end && *m_at == '\n')
                    ++m_at;
                return U' ';
            }
            return c == '\n' || c == '\t' ? U' ' : static_cast<char32_t>(c);
        }

    private:
        char32_t NextReference();
        char32_t NextLong();

        const char* m_at;
        const char* m_end;
    };

    class Handler
    {
    public:
        virtual ~Handler() = default;
        // Names and values are valid during the call.
        virtual void StartElement(std::u16string_view name, const std::vector<Attribute>& attributes) = 0;
    };

    // Reads `content` as the content of an element `rootName` (reported
    // first, without attributes). False when the text is not all plain XML;
    // the handler may have heard some of it by then. An exception of the
    // handler passes on.
    bool Read(std::u16string_view rootName, std::string_view content, Handler& handler);
    // With true, a line feed, carriage return or tab written bare inside an
    // attribute value makes Read answer false (for a caller that reads such
    // values otherwise).
    void RefuseBareLineBreaks(bool refuse) { m_refuseBareLineBreaks = refuse; }

private:
    bool ReadStartTag();
    bool ReadEndTag();
    bool ReadReference(char32_t& character);
    bool ReadName(std::string_view& name);
    // The value turned into UTF-16 into `value` (left empty for a long
    // value, which is only checked).
    bool ReadAttributeValue(std::u16string* value);
    bool SkipText();
    size_t SkipBlanks();
    // One character of 7 bits or more taken from the text (UTF-8, a
    // character XML allows); false for anything else.
    bool ReadCharacter(char32_t& character);

    bool m_refuseBareLineBreaks = false;
    const char* m_at = nullptr;
    const char* m_end = nullptr;
    Handler* m_handler = nullptr;
    std::vector<std::string_view> m_open;
    std::vector<std::string_view> m_attributeNames;
    std::u16string m_name;
    std::vector<std::u16string> m_names;
    std::vector<std::u16string> m_values;
    std::vector<std::string_view> m_raw;
    std::vector<Attribute> m_attributes;
};

} // namespace components
