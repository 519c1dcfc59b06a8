/*
 * Checks the preview calls at three levels: the exact text of the requests, the reading of size
 * replies, and the calls as a player receives them. The first two are tables of cases run through
 * the plain functions. The third uses a fake player that records what it is sent and gives back a
 * prepared reply, so both directions of a call can be checked without a movie.
 */
#include "SkinPreviewCalls/SkinPreviewCalls.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tarvel::dialogs;

namespace {

// Records what it is sent and answers with a set reply, or none.
struct FakePlayer : SkinPreviewPlayer {
    void SetVariable(const std::string& name, const std::string& value) override
    {
        sent.push_back("var " + name + "=" + value);
    }
    void CallFunction(const std::string& name) override { sent.push_back("call " + name); }
    bool CallFunction2(const std::string& request, std::string& out) override
    {
        // The request is recorded before the reply is considered, so a call that gets no answer
        // still shows up in sent.
        sent.push_back(request);
        // With no reply set, out is left as the caller passed it.
        if (!reply)
            return false;
        out = *reply;
        return true;
    }
    // Variables, plain calls and requests share one list, so comparing it also checks their order.
    std::vector<std::string> sent;
    std::optional<std::string> reply;
};

} // namespace

TEST(SkinPreviewCalls, TheRequestsAndTheirEscaping)
{
    const struct {
        CString request;
        const char* expected;
    } cases[] = {
        {HideRequest(), R"(<invoke name="hideIt"/>)"},
        {GetColorMeRequest(), R"(<invoke name="getColorMe"/>)"},
        {GetDimensionsRequest(), R"(<invoke name="getDimensions"/>)"},
        {LoadRequest(CString(u"file:///skins/A.swf")),
         R"(<invoke name="loadIt"><arguments><string>file:///skins/A.swf</string></arguments></invoke>)"},
        {LoadRequest(CString()), R"(<invoke name="loadIt"><arguments><string></string></arguments></invoke>)"},
        {SetColorRequest(CString(u"#666666"), CString(u"0.85")),
         R"(<invoke name="setColor"><arguments><number>0x666666</number><number>0.85</number></arguments></invoke>)"},
        // The first character goes whatever it is.
        {SetColorRequest(CString(u"a1b2c3"), CString(u"1")),
         R"(<invoke name="setColor"><arguments><number>0x1b2c3</number><number>1</number></arguments></invoke>)"},
        // A URL or a colour cannot add elements of its own.
        {LoadRequest(CString(u"a</string><string>b&c\"'>")),
         R"(<invoke name="loadIt"><arguments><string>a&lt;/string&gt;&lt;string&gt;b&amp;c&quot;&apos;&gt;</string></arguments></invoke>)"},
        {SetColorRequest(CString(u"#</number>"), CString(u"<x/>")),
         R"(<invoke name="setColor"><arguments><number>0x&lt;/number&gt;</number><number>&lt;x/&gt;</number></arguments></invoke>)"},
    };
    // The comparison is of whole strings, so a change of quoting, spacing or entity spelling, such
    // as another form for the apostrophe, fails here even if the XML would mean the same.
    for (const auto& c : cases)
        EXPECT_EQ(c.request.ToUtf8(), c.expected);
}

TEST(SkinPreviewCalls, TheSizeReplyIsReadFromItsFirstTwoProperties)
{
    auto property = [](const char* id, const char* number) {
        return std::string("<property id=\"") + id + "\"><number>" + number + "</number></property>";
    };
    // The second row puts height first to show that order is free, and shows how number texts are
    // cut: "12.9" reads as 12 and "x7" as 0, which is still a successful read. The last row shows
    // the range: the long number is held to 2147483647, while -3 passes, as negative sizes are not
    // refused.
    const struct {
        std::string reply;
        bool read;
        int width, height;  // -1: left alone
    } cases[] = {
        {"<object>" + property("minWidth", "320") + property("minHeight", "240") + "</object>", true, 320, 240},
        {"<object>" + property("height", "12.9") + property("width", "x7") + "</object>", true, 0, 12},
        {"<object>" + property("minWidth", "0") + property("minHeight", "0") + "</object>", true, 0, 0},
        // The later of two alike wins; the third is not read.
        {"<object>" + property("width", "5") + property("width", "6") + property("height", "7") + "</object>", true,
         6, -1},
        {"<object>" + property("minWidth", "5") + "</object>", false, -1, -1},
        {"<object>" + property("depth", "5") + property("minHeight", "9") + "</object>", false, -1, -1},
        // A size read before the failing property keeps its value.
        {"<object>" + property("minWidth", "5") + property("depth", "9") + "</object>", false, 5, -1},
        {"<object>" + property("minWidth", "5") + "<property id=\"minHeight\"><number>1</number><number>2</number>"
                                                   "</property></object>",
         false, 5, -1},
        {"<array>" + property("minWidth", "5") + property("minHeight", "9") + "</array>", false, -1, -1},
        {"<object><property id=\"minWidth\"><number>5</number>", false, -1, -1},
        {"", false, -1, -1},
        {"<object>" + property("minWidth", "99999999999999") + property("minHeight", "-3") + "</object>", true,
         2147483647, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // No row's number reads as -1, so finding it afterwards means the size was never written.
        int width = -1, height = -1;
        EXPECT_EQ(ReadDimensionsReply(CString::FromUtf8(c.reply), &width, &height), c.read);
        // The sizes are compared for failing rows too, because a partial result is part of the
        // behaviour: minWidth 5 followed by an unknown id returns false with width already 5.
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(SkinPreviewCalls, TheCallsGoToThePlayerAndReadItsReplies)
{
    // Without a player nothing is sent and the queries answer false.
    SetVariable(nullptr, CString(u"skin"), CString(u"a"));
    CallFunction(nullptr, CString(u"loadIt"));
    CallVoidFunctionAS3(nullptr, HideRequest());
    EXPECT_FALSE(CallBooleanFunctionAS3(nullptr, GetColorMeRequest()));
    // These start at 1 and are reused by the size queries further down.
    int width = 1, height = 1;
    EXPECT_FALSE(CallGetDimensionsFunctionAS3(nullptr, &width, &height));

    // Only the exact text counts as yes: a trailing character, the bare word, another element and
    // a missing reply all give false.
    const struct {
        std::optional<std::string> reply;
        bool colourable;
    } colour[] = {{"<true/>", true}, {"<true/>x", false}, {"true", false}, {"<false/>", false}, {std::nullopt, false}};
    for (const auto& c : colour) {
        // A new player for each row keeps sent down to the one request compared below.
        FakePlayer player;
        player.reply = c.reply;
        EXPECT_EQ(CallBooleanFunctionAS3(&player, GetColorMeRequest()), c.colourable) << c.reply.value_or("none");
        EXPECT_EQ(player.sent, std::vector<std::string>{R"(<invoke name="getColorMe"/>)"});
    }

    FakePlayer player;
    // The accented letter is one UTF-16 unit here and must arrive as the two bytes c3 a9, which
    // shows that the value is converted to UTF-8.
    SetVariable(&player, CString(u"skin"), CString(u"file:///s/\u00e9.swf"));
    CallFunction(&player, CString(u"loadIt"));
    EXPECT_EQ(player.sent, (std::vector<std::string>{"var skin=file:///s/\xc3\xa9.swf", "call loadIt"}));
    // This player has no reply set yet, so the query fails at the call itself, before anything is
    // parsed.
    EXPECT_FALSE(CallGetDimensionsFunctionAS3(&player, &width, &height));
    player.reply = "<object><property id=\"minWidth\"><number>40</number></property>"
                   "<property id=\"minHeight\"><number>30</number></property></object>";
    // The same player now has a reply, and the sizes go from 1 to 40 and 30.
    EXPECT_TRUE(CallGetDimensionsFunctionAS3(&player, &width, &height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    // Only the last entry is compared, since the list already holds the variable, the plain call
    // and the unanswered size query.
    EXPECT_EQ(player.sent.back(), R"(<invoke name="getDimensions"/>)");
}
