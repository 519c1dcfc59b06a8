/*
 * Checks the text form of a Message by writing it with writeToString and reading it with
 * readFromString. The reader returns the place where it stopped, so messages that follow each
 * other in one text are read by passing that pointer back in. Problems in the text do not stop it:
 * they are left in the message as an error or a digest status. Creating and checking digests are
 * switches of the whole process, so the fixture fixes both before each test and restores them
 * afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/messaging/Message.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Str;
using Message = Harrowby::Message;

namespace {

// m_switches is built before SetUp runs, so it records the values from before the test and
// restores those when the fixture is destroyed.
class MessagingMessage : public ::testing::Test {
protected:
    void SetUp() override
    {
        Message::setCreateDigest(false);
        Message::setAuthentication(true);
    }
    messaging_test::KeepMessageSwitches m_switches;
};

// Splits at line feeds and keeps empty pieces, so the blank line between headers and body counts
// as a line. An empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    // The bound includes the size itself so that a final line feed still yields a last empty
    // piece: for "a\n" the second round starts at 2, finds no line feed and adds "".
    while (at <= text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

} // namespace

TEST_F(MessagingMessage, TheExampleIsNineLinesAndTheBodyAndReadsBack)
{
    Message m;
    m.target.assign("app-1.0");
    m.sender.assign("me-2.0");
    m.body.assign("x");
    m.serialNumber = 7;
    SoString text;
    ASSERT_TRUE(m.writeToString(text));
    const std::vector<std::string> lines = Lines(Str(text));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "@HB>Version:2.05");
    EXPECT_EQ(lines[1], "Target:app-1.0");
    EXPECT_EQ(lines[2], "Sender:me-2.0");
    // The sender's ID and the timestamp differ from run to run, so only the start of those lines
    // is compared; rfind with position 0 matches at the beginning alone.
    EXPECT_EQ(lines[3].rfind("Sender-ID:", 0), 0u);
    EXPECT_EQ(lines[4], "Type:Tavrune");
    EXPECT_EQ(lines[5].rfind("Timestamp: ", 0), 0u);
    EXPECT_EQ(lines[6], "Serial-Number:7");
    EXPECT_EQ(lines[7], "Content-Length:1");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "x");

    Message back;
    const char* end = back.readFromString(text.c_str());
    // A text that was read completely leaves the pointer on its terminating zero.
    EXPECT_EQ(end, text.c_str() + text.length());
    EXPECT_EQ(Str(back.target), "app-1.0");
    EXPECT_EQ(Str(back.sender), "me-2.0");
    EXPECT_EQ(Str(back.type), "Tavrune");
    EXPECT_EQ(Str(back.body), "x");
    EXPECT_EQ(back.serialNumber, 7u);
    EXPECT_EQ(Str(back.version), "2.05");
    // Sender-ID has no field of its own and is kept among the user headers.
    EXPECT_FALSE(back.getUserHeaderValue("Sender-ID").isEmpty());
    EXPECT_TRUE(back.error.isEmpty());
}

TEST_F(MessagingMessage, AReservedHeaderNameIsEscapedFromVersion205On)
{
    struct Case {
        const char* version;
        const char* line;
        const char* type;
        const char* header;
    };
    // From 2.05 on, a user header called Type is written with @HDR> in front, so the message type
    // survives and the header reads back as "mine". In 2.0 it is written bare, and on reading it
    // replaces the type and leaves no user header.
    const Case cases[] = {{"2.05", "@HDR>Type:mine\n", "Tavrune", "mine"}, {"2.0", "Type:mine\n", "mine", ""}};
    for (const Case& c : cases) {
        Message m;
        m.target.assign("a");
        m.sender.assign("b");
        m.version.assign(c.version);
        m.setHeader("Type", "mine");
        SoString text;
        ASSERT_TRUE(m.writeToString(text));
        EXPECT_NE(Str(text).find(c.line), std::string::npos) << c.version;
        Message back;
        back.readFromString(text.c_str());
        EXPECT_EQ(Str(back.type), c.type) << c.version;
        EXPECT_EQ(Str(back.getUserHeaderValue("Type")), c.header) << c.version;
    }
    // "Version" names a version of the library's own prefix: escapes go.
    Message v;
    v.readFromString("Version:3\n@HDR>Sender:x\nTarget:t\n\n");
    // The plain Version line gives its number with the @HB> prefix added, and the escaped Sender
    // is stored as a user header, not as the sender.
    EXPECT_EQ(Str(v.version), "@HB>3");
    EXPECT_EQ(Str(v.getUserHeaderValue("Sender")), "x");
}

TEST_F(MessagingMessage, AReplyReferenceBecomesTheSerialNumberAndTheType)
{
    struct Case {
        const char* type;
        const char* resultType;
        unsigned long serial;
        unsigned long received;
    };
    // Each text has serial 3 and the reference 12. The 12 replaces the serial, the reference is
    // cleared, and the type becomes Received, with a type other than Tavrune appended as in
    // ReceivedCustom. Received is not prefixed twice, and debug keeps both numbers as they were
    // read.
    const Case cases[] = {{"Tavrune", "Received", 12, HarrowbyData::HB_INVALID_MESSAGE_NUMBER},
                          {"Custom", "ReceivedCustom", 12, HarrowbyData::HB_INVALID_MESSAGE_NUMBER},
                          {"Received", "Received", 12, HarrowbyData::HB_INVALID_MESSAGE_NUMBER},
                          {"debug", "debug", 3, 12}};
    for (const Case& c : cases) {
        const std::string text = std::string("Target:a\nSender:b\nType:") + c.type +
                                 "\nSerial-Number:3\nReceived: 12\nContent-Length:0\n\n";
        Message m;
        m.readFromString(text.c_str());
        EXPECT_EQ(Str(m.type), c.resultType) << c.type;
        EXPECT_EQ(m.serialNumber, c.serial) << c.type;
        EXPECT_EQ(m.receivedRef, c.received) << c.type;
    }
    Message minus;
    // A -1 in the text reads as the invalid number, the same value that stands for no reference.
    minus.readFromString("Result:-1\n\n");
    EXPECT_EQ(minus.resultRef, HarrowbyData::HB_INVALID_MESSAGE_NUMBER);
}

TEST_F(MessagingMessage, ConcatenatedMessagesAreReadOneAfterTheOther)
{
    // The first length covers "one" but not the "tail" that follows it. A header name runs up to
    // the next colon, even across line feeds, so the second read takes "tail", the blank lines and
    // "Target" as one name.
    const std::string text = "Target:a\nSender:b\nContent-Length:3\n\nonetail\n\n\nTarget:c\nSender:d\n"
                             "Content-Length:99\n\nshort";
    Message m;
    const char* p = m.readFromString(text.c_str());
    EXPECT_EQ(Str(m.body), "one");
    // No length ends the body: the rest reads as the next message's lines.
    p = m.readFromString(p);
    EXPECT_EQ(Str(m.getUserHeaderValue("tail\n\n\nTarget")), "c");
    p = m.readFromString(p);
    EXPECT_EQ(*p, 0);

    // Here the length matches the body. The line feeds after it are skipped, so the returned
    // pointer stands on the next "Target". The second length of 99 is more than what is left, and
    // the body is the five characters present.
    const std::string two = "Target:a\nSender:b\nContent-Length:1\n\nx\n\nTarget:c\nSender:d\nContent-Length:99\n\nshort";
    const char* q = m.readFromString(two.c_str());
    EXPECT_EQ(Str(m.target), "a");
    EXPECT_EQ(std::string(q, 6), "Target");
    q = m.readFromString(q);
    EXPECT_EQ(Str(m.target), "c");
    EXPECT_EQ(Str(m.body), "short");
    EXPECT_EQ(q, two.c_str() + two.size());

    Message noColon;
    // A line without a colon is not dropped: it joins the next line's name, so the target stays
    // empty.
    noColon.readFromString("abc\nTarget:x\n\n");
    EXPECT_TRUE(noColon.target.isEmpty());
    EXPECT_EQ(Str(noColon.getUserHeaderValue("abc\nTarget")), "x");
}

TEST_F(MessagingMessage, ACopyReversesTheHeaderList)
{
    Message m;
    m.setHeader("A", "1");
    m.setHeader("B", "2");
    // A new header goes to the front of the list, so B comes before A. The copy holds them as A,
    // then B, so nothing may rely on header order surviving a copy.
    EXPECT_EQ(Str(m.firstHeader()->name), "B");
    Message copy(m);
    EXPECT_EQ(Str(copy.firstHeader()->name), "A");
    EXPECT_EQ(Str(copy.firstHeader()->next->name), "B");
}

TEST_F(MessagingMessage, ADigestThatDoesNotMatchRejectsTheMessage)
{
    Message m;
    // The digest given does not belong to this text, and authentication is on, so the message is
    // read but marked as rejected.
    m.readFromString("@HB>MD5:0123456789abcdef\nTarget:a\nSender:b\nContent-Length:0\n\n");
    EXPECT_EQ(Str(m.digestStatus), "REJECTED");
    EXPECT_TRUE(m.isRejected());
    // Written with a digest of its own, a message reads back accepted.
    Message::setCreateDigest(true);
    Message out;
    out.target.assign("a");
    out.sender.assign("b");
    SoString text;
    out.writeToString(text);
    EXPECT_EQ(Str(text).rfind("@HB>MD5:", 0), 0u);
    // The same object was rejected above; reading a good text into it clears that state.
    m.readFromString(text.c_str());
    EXPECT_FALSE(m.isRejected());
    // With authentication off, a digest that does not fit is not held against the message, and the
    // status says there is none.
    Message::setAuthentication(false);
    m.readFromString("@HB>MD5:0123\nTarget:a\nSender:b\n\n");
    EXPECT_EQ(Str(m.digestStatus), "NODIGEST");
}

TEST_F(MessagingMessage, ATextOverItsBoundsIsMarkedAndKeptSmall)
{
    struct Case {
        std::string text;
        const char* error;
        long bodyLength;
    };
    // 300 headers, H0 to H299, come on top of the two address lines and exceed the number allowed.
    std::string manyHeaders = "Target:a\nSender:b\n";
    for (int i = 0; i < 300; ++i)
        manyHeaders += "H" + std::to_string(i) + ":v\n";
    // In the first case the value alone is as long as the limit, so the name in front takes the
    // line over it. A body of 1048576 bytes is accepted, while one of 2000000 is dropped whole and
    // not cut to the limit.
    const Case cases[] = {
        {"Target:a\nSender:b\nX:" + std::string(HarrowbyData::kMaxHeaderLine, 'v') + "\n\n", "header line too long", 0},
        {"Target:a\nSender:b\nContent-Length:2000000\n\n" + std::string(2000000, 'b'), "body too long", 0},
        {"Target:a\nSender:b\nContent-Length:1048576\n\n" + std::string(1048576, 'b'), "", 1048576},
        {manyHeaders + "\n", "too many headers", 0},
    };
    for (const Case& c : cases) {
        Message m;
        const char* end = m.readFromString(c.text.c_str());
        EXPECT_EQ(Str(m.error), c.error);
        EXPECT_EQ(m.body.length(), c.bodyLength);
        // A refused text is still consumed to its end, so the reader does not stop in the middle
        // of it.
        EXPECT_EQ(end, c.text.c_str() + c.text.size());
    }
}
