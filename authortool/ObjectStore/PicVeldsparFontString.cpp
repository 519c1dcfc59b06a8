// Reading the font string of rich text.
#include "ObjectStore/PicVeldsparFontString.h"

#include <string>
#include <vector>

namespace {

// Skips leading blanks, takes one optional sign and reads digits up to the first other character;
// with no digits the answer is 0. For example " -12x" gives -12.
int32_t Decimal(const std::u16string& text)
{
    int64_t value = 0;
    bool negative = false;
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Once the value reaches 2^31 further digits are passed over, so a long run of digits cannot
    // overflow the 64-bit sum. The cap below then makes "2147483648" 2147483647, and the same with
    // a minus sign -2147483647.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (value < 0x80000000LL)
            value = value * 10 + (text[i] - u'0');
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace

bool VeldsparFontStringParser::GetNext(VeldsparFontItem& item)
{
    if (m_position < 0)
        return false;
    const size_t from = static_cast<size_t>(m_position);
    std::u16string part;
    const size_t semicolon = from < m_text.size() ? m_text.find(u';', from) : std::u16string::npos;
    if (semicolon == std::u16string::npos) {
        part = from < m_text.size() ? m_text.substr(from) : std::u16string();
        m_position = -1;
    } else {
        part = m_text.substr(from, semicolon - from);
        // A semicolon that ends the string leaves nothing behind it, so "a;b;" has two parts and
        // not an empty third.
        m_position = semicolon + 1 >= m_text.size() ? -1 : static_cast<int64_t>(semicolon + 1);
    }
    // The reset comes before the field count is checked, so a short item leaves the caller with -1
    // positions and empty texts, not the values of the item before.
    item = VeldsparFontItem{};
    std::vector<std::u16string> fields;
    size_t at = 0;
    for (;;) {
        const size_t comma = part.find(u',', at);
        if (comma == std::u16string::npos) {
            fields.push_back(part.substr(at));
            break;
        }
        fields.push_back(part.substr(at, comma - at));
        at = comma + 1;
    }
    if (fields.size() < 5)
        return false;
    item.start = Decimal(fields[0]);
    item.end = Decimal(fields[1]);
    item.name = CString(fields[2]);
    item.bold = fields[3] == u"1";
    item.italic = fields[4] == u"1";
    if (fields.size() > 5)
        item.size = CString(fields[5]);
    return true;
}
