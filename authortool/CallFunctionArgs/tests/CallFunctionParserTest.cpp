// Movies' function-call requests read into a name and typed arguments.
#include "CallFunctionArgs/CallFunctionParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An argument as "kind:index:text", objects and arrays with their names and
// children in brackets.
std::string Describe(const QXAFunctionArgList& arguments)
{
    std::string out;
    for (const CQXAFunctionArg* argument : arguments) {
        if (!out.empty())
            out += " ";
        out += std::to_string(argument->m_kind) + ":" + std::to_string(argument->m_index) + ":" +
               argument->m_text.ToUtf8();
        if (argument->m_kind == 1)
            out += "=" + std::to_string(argument->m_number);
        if (argument->m_kind == 0 && argument->m_flag)
            out += "!";
        if (const auto* object = dynamic_cast<const CQXAObjectFunctionArg*>(argument)) {
            out += "[";
            for (const CString& name : object->m_names)
                out += name.ToUtf8() + ",";
            out += "|" + Describe(object->m_children) + "]";
        }
    }
    return out;
}

struct Read {
    CString name;
    QXAFunctionArgList arguments;
    explicit Read(const std::string& request) { ParseCallFunctionRequest(request.c_str(), name, arguments); }
    ~Read() { DeleteFunctionArguments(arguments); }
};

TEST(CallFunctionParserTest, RequestsBecomeANameAndTypedArguments)
{
    const struct {
        const char* what;
        std::string request;
        const char* name;
        std::string arguments;
    } cases[] = {
        {"string, number, true",
         R"(<invoke name="f" returntype="xml"><arguments><string>a&amp;b</string><number>2.5</number><true/></arguments></invoke>)",
         "f", "2:0:a&b 1:1:2.5=2.500000 0:2:true!"},
        {"an empty string and a number that is none",
         "<invoke name=\"g\"><arguments><string/><number>x1</number><false/></arguments></invoke>", "g",
         "2:0: 1:1:x1=0.000000 0:2:false"},
        {"an object of two properties",
         R"(<invoke name="set"><arguments><object><property id="x"><string>1</string></property><property id="y"><number>3</number></property></object></arguments></invoke>)",
         "set", "5:0:[x,y,|2:0:1 1:1:3=3.000000]"},
        {"an array inside an object",
         R"(<invoke name="a"><arguments><object><property id="list"><array><property id="0"><true/></property></array></property></object></arguments></invoke>)",
         "a", "5:0:[list,|4:0:[0,|0:0:true!]]"},
        {"null and undefined are kind 0",
         "<invoke name=\"n\"><arguments><null/><undefined/></arguments></invoke>", "n", "0:0: 0:1:"},
        {"two argument lists count from 0 again",
         "<invoke name=\"two\"><arguments><string>a</string></arguments><arguments><string>b</string></arguments></invoke>",
         "two", "2:0:a 2:0:b"},
        {"no invoke: an empty name", "<arguments><string>lonely</string></arguments>", "", "2:0:lonely"},
        {"values outside the arguments are not read", "<invoke name=\"o\"><string>no</string></invoke>", "o", ""},
        {"an element inside a string ends it there",
         "<invoke name=\"s\"><arguments><string>ab<b>c</b>dropped</string><true/></arguments></invoke>", "s",
         "2:0:abc 0:1:true!"},
        {"a request cut short keeps what was complete",
         "<invoke name=\"cut\"><arguments><string>done</string><number>4", "cut", "2:0:done"},
        {"no request text", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Read read(c.request);
        EXPECT_EQ(read.name.ToUtf8(), c.name);
        EXPECT_EQ(Describe(read.arguments), c.arguments);
    }
}

TEST(CallFunctionParserTest, NestingPastTheLimitStopsTheReadingAndWhatCameBeforeGoesOut)
{
    std::string request = "<invoke name=\"deep\"><arguments><string>first</string>";
    for (int i = 0; i < 400; ++i)
        request += "<object><property id=\"p\">";
    request += "<true/>";
    for (int i = 0; i < 400; ++i)
        request += "</property></object>";
    request += "<string>after</string></arguments></invoke>";
    Read read(request);
    EXPECT_EQ(read.name.ToUtf8(), "deep");
    ASSERT_GE(read.arguments.size(), 1u);
    EXPECT_EQ(read.arguments[0]->m_text.ToUtf8(), "first");
    // Nothing after the limit was read.
    EXPECT_EQ(Describe(read.arguments).find("after"), std::string::npos);
    int depth = 0;
    for (const CQXAFunctionArg* at = read.arguments.back(); at;) {
        const auto* object = dynamic_cast<const CQXAObjectFunctionArg*>(at);
        at = object && !object->m_children.empty() ? object->m_children.front() : nullptr;
        ++depth;
    }
    EXPECT_LE(depth, kMaxCallNesting);
}

} // namespace
