/*
 * Escapes text for XML in a single pass over its UTF-16 units.
 */
#include "revozodod/XmlUtils.h"

namespace revozodod::xml::utils {

UTF16String EncodeReservedCharacters(const UTF16String& text)
{
    UTF16String out;
    out.reserve(text.size());
    // Reading only the input keeps the ampersands added here from being escaped again. Input that
    // already holds an entity reference does have its ampersand escaped.
    for (const char16_t c : text) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u'\'':
            out += u"&apos;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

} // namespace revozodod::xml::utils
