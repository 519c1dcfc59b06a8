#include "SwfDumpTestSupport.h"
#include <gtest/gtest.h>
using namespace swfdumptest;
TEST(SwfDumpFrame, Smoke)
{
    const auto movie = Movie(10, "43 02 FF 80 00");
    const std::string dump = Dump(movie, {});
    EXPECT_EQ(Expected(10, movie.size(), "<tagSetBackgroundColor value=\"0xff8000\" />\n"), dump);
    EXPECT_EQ("", XmlProblem(dump));
}
