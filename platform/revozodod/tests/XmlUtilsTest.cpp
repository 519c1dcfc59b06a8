/*
 * Checks that XML escaping replaces the five reserved characters and leaves other text, tabs and
 * line breaks included, as it was.
 */
#include "revozodod/XmlUtils.h"

#include <gtest/gtest.h>

using revozodod::xml::utils::EncodeReservedCharacters;

// An ampersand that already begins an entity is escaped again, so encoding text twice changes it
// twice.
TEST(XmlUtils, EncodesEachReservedCharacterAndNothingElse)
{
    const struct {
        const char16_t* text;
        const char16_t* encoded;
    } cases[] = {
        {u"", u""},
        {u"plain text, 1 < 2", u"plain text, 1 &lt; 2"},
        {u"a&b", u"a&amp;b"},
        {u"&amp;", u"&amp;amp;"},
        {u"<x y=\"1\" z='2'/>", u"&lt;x y=&quot;1&quot; z=&apos;2&apos;/&gt;"},
        {u"tab\tline\ncr\r\u00e9\u65e5", u"tab\tline\ncr\r\u00e9\u65e5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(revozodod::utility::UTF16to8(c.text));
        EXPECT_EQ(EncodeReservedCharacters(c.text), c.encoded);
    }
}
