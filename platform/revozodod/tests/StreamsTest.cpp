/*
 * Checks the UTF-16 text stream against exact output. Numbers follow the six significant digits of
 * a default standard stream, so 123456789 becomes 1.23457e+08.
 */
#include "revozodod/Streams.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

using namespace revozodod;

TEST(Streams, NumbersAreWrittenAsAStandardStreamWritesThem)
{
    struct Case {
        double value;
        const char16_t* text;
    };
    const Case cases[] = {
        {0.0, u"0"}, {1.5, u"1.5"}, {-2.25, u"-2.25"}, {1.0 / 3.0, u"0.333333"},
        {123456789.0, u"1.23457e+08"}, {0.0001, u"0.0001"}, {0.00001, u"1e-05"}, {100.0, u"100"},
    };
    for (const Case& c : cases) {
        oUTF16StringStream s;
        s << c.value;
        EXPECT_EQ(s.str(), c.text) << c.value;
    }
}

TEST(Streams, MixedOutput)
{
    oUTF16StringStream s;
    s << u"x=" << 42 << ' ' << "caf\xC3\xA9" << u' ' << std::numeric_limits<long long>::min() << ' ' << 7u
      << ' ' << true << ' ' << 0.5f;
    EXPECT_EQ(s.str(), u"x=42 caf\u00E9 -9223372036854775808 7 1 0.5");
    // Here clear empties the text, while on a standard stream it only resets the error state.
    s.clear();
    EXPECT_TRUE(s.str().empty());
    s.str(u"again");
    // Output goes on after the text set by str; a default std::ostringstream would overwrite it
    // from the start.
    s << u"!";
    EXPECT_EQ(s.str(), u"again!");
}
