/*
 * Runs XML documents through the libxml2-based parser and compares the events it reports, each
 * turned into one text line by Recorder, with what is expected. Parse builds a factory, a parser
 * and a Recorder for one buffer; the Recorder appends to a log vector that the test owns and can
 * throw at a chosen line to play a failing client. Other tests cover external entities, bounded
 * entity expansion, parsing from a file and using one parser again. The last test generates
 * documents and holds the parse with reused conversions and the parse from a file against the
 * plain parse.
 */
#include "XMLParser/LibXML2ParseHandler.h"
#include "nubraunittesting/UnitTesting.h"

#include "revozodod/UTF.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using revozodod::xml::AttributeList;
using revozodod::xml::kParseFailed;
using revozodod::xml::kParseOK;

std::string U8(const std::u16string& s)
{
    return revozodod::utility::UTF16to8(s);
}

// Writes every event as one line.
class Recorder : public revozodod::xml::AbstractParseHandler {
public:
    // The log is borrowed and must outlive the parser that owns this Recorder. An empty throwAt
    // turns throwing off; testFailure picks a TestFailure instead of a std::runtime_error.
    explicit Recorder(std::vector<std::string>* log, std::string throwAt = {}, bool testFailure = false)
        : m_log(log), m_throwAt(throwAt), m_testFailure(testFailure)
    {
    }

    void StartDocument() override { Add("doc"); }
    void EndDocument() override { Add("/doc"); }
    void StartElementWithNamespace(const std::u16string& q, const std::u16string& uri, const std::u16string& local,
                                   const AttributeList& attrs) override
    {
        // An element without namespace or attributes gives "<a {} a", and an attribute adds "
        // [qualified|uri|local=value]". The throwAt strings and the searches in the tests depend
        // on this exact spelling.
        std::string line = "<" + U8(q) + " {" + U8(uri) + "} " + U8(local);
        for (const auto& a : attrs)
            line += " [" + U8(a.qualifiedName) + "|" + U8(a.uri) + "|" + U8(a.localName) + "=" + U8(a.value) + "]";
        Add(line);
    }
    void EndElementWithNamespace(const std::u16string& q, const std::u16string& uri, const std::u16string& local) override
    {
        Add("</" + U8(q) + " {" + U8(uri) + "} " + U8(local));
    }
    // The two plain element events are recorded only so that a test can show that they do not
    // come.
    void StartElement(const std::u16string&, const AttributeList&) override { Add("plain start"); }
    void EndElement(const std::u16string&) override { Add("plain end"); }
    void StartCDATA() override { Add("cdata"); }
    void EndCDATA() override { Add("/cdata"); }
    void Characters(const std::u16string& text) override { Add("text " + U8(text)); }
    void Comment(const std::u16string& text) override { Add("comment " + U8(text)); }
    void StartPrefixMapping(const std::u16string& p, const std::u16string& uri) override
    {
        Add("map " + U8(p) + "=" + U8(uri));
    }
    void EndPrefixMapping(const std::u16string& p) override { Add("unmap " + U8(p)); }

private:
    void Add(const std::string& line)
    {
        // The line is stored before the throw, so the log of a stopped parse still ends with the
        // event that stopped it.
        m_log->push_back(line);
        if (!m_throwAt.empty() && line == m_throwAt) {
            if (m_testFailure)
                throw nubraunittesting::TestFailure(u"check failed at " + revozodod::utility::UTF8to16(line));
            throw std::runtime_error("client fault");
        }
    }
    std::vector<std::string>* m_log;
    std::string m_throwAt;
    bool m_testFailure;
};

// The log is appended to, not cleared, so a second call with the same vector adds to the events of
// the first. The factory and the parser go when this returns, and only the log is left to look at.
int Parse(const std::string& xml, std::vector<std::string>& log, const std::string& throwAt = {})
{
    revozodod::xml::LibXML2ParserFactory factory;
    auto parser = factory.GetParser(std::make_unique<Recorder>(&log, throwAt));
    EXPECT_TRUE(parser->HasNamespaceSupport());
    return parser->ParseBuffer(xml);
}

using Lines = std::vector<std::string>;

TEST(LibXML2ParseHandler, PrefixMappingsSurroundTheirElement)
{
    Lines log;
    // Namespace declarations must arrive as mappings and not as attributes. They start in document
    // order before their element and end in reverse order after it: z, a, then a, z. The attribute
    // k has an empty URI although its element is in urn:d, because a default namespace does not
    // apply to attributes without a prefix.
    ASSERT_EQ(Parse("<a:b xmlns:z='urn:z' xmlns:a='urn:a' a:x='1' y='2'><c xmlns='urn:d' k='v'/></a:b>", log), kParseOK);
    EXPECT_EQ(log, (Lines{
                       "doc",
                       "map z=urn:z",
                       "map a=urn:a",
                       "<a:b {urn:a} b [a:x|urn:a|x=1] [y||y=2]",
                       "map =urn:d",
                       "<c {urn:d} c [k||k=v]",
                       "</c {urn:d} c",
                       "unmap ",
                       "</a:b {urn:a} b",
                       "unmap a",
                       "unmap z",
                       "/doc",
                   }));
}

TEST(LibXML2ParseHandler, TextCdataCommentsAndInternalEntities)
{
    Lines log;
    ASSERT_EQ(Parse("<!DOCTYPE r [<!ENTITY who 'world'>]><r><!--note-->hi &who;&amp;<![CDATA[<raw>]]></r>", log),
              kParseOK);
    std::string text;
    for (const auto& l : log)
        if (l.rfind("text ", 0) == 0 && text.size() < 100)
            text += l.substr(5) + "|";
    EXPECT_NE(std::find(log.begin(), log.end(), "comment note"), log.end());
    EXPECT_NE(text.find("world"), std::string::npos);
    // The section must give exactly three lines in a row: its start, one text and its end. The
    // start is asserted to be found first, since the next checks step forward from it.
    auto cdata = std::find(log.begin(), log.end(), "cdata");
    ASSERT_NE(cdata, log.end());
    EXPECT_EQ(*(cdata + 1), "text <raw>");
    EXPECT_EQ(*(cdata + 2), "/cdata");
    // No plain element events from a namespace-aware parser.
    EXPECT_EQ(std::find(log.begin(), log.end(), "plain start"), log.end());
    // The text may come in several pieces around the entity references, so the pieces are joined
    // before they are compared. The text of the CDATA section counts as well.
    std::string all;
    for (const auto& l : log)
        if (l.rfind("text ", 0) == 0)
            all += l.substr(5);
    EXPECT_EQ(all, "hi world&<raw>");
}

TEST(LibXML2ParseHandler, MalformedDocumentFailsAfterEarlierEvents)
{
    Lines log;
    EXPECT_EQ(Parse("<a><b>text</c></a>", log), kParseFailed);
    // Asserted rather than expected, because log[1] and log[2] are read next; log[0] is the "doc"
    // line.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], "<a {} a");
    EXPECT_EQ(log[2], "<b {} b");
    EXPECT_EQ(std::find(log.begin(), log.end(), "/doc"), log.end());
    EXPECT_EQ(Parse("", log), kParseFailed);
}

TEST(LibXML2ParseHandler, ClientExceptionFailsTheParse)
{
    Lines log;
    // The Recorder throws a std::runtime_error at the start of b. The parser must turn it into
    // kParseFailed and deliver nothing more, so c is not seen.
    EXPECT_EQ(Parse("<a><b/><c/></a>", log, "<b {} b"), kParseFailed);
    EXPECT_EQ(std::find(log.begin(), log.end(), "<c {} c"), log.end());
}

TEST(LibXML2ParseHandler, ATestFailureLeavesTheParseUnchangedOnceItStopped)
{
    // Unlike the runtime_error above, a TestFailure has to come out of the parse call itself with
    // its message intact, both from a buffer and from a file.
    for (bool fromFile : {false, true}) {
        Lines log;
        revozodod::xml::LibXML2ParserFactory factory;
        auto parser = factory.GetParser(std::make_unique<Recorder>(&log, "<b {} b", true));
        // Stays as it is when nothing is thrown, so that the message check below fails in that
        // case.
        std::string message = "no failure";
        const std::string xml = "<a><b/><c/></a>";
        const char* root = std::getenv("KESTO_TEST_ROOT");
        const std::string path = std::string(root && *root ? root : "/tmp") + "/xml-failure.xml";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the parser opens it.
        std::ofstream(path, std::ios::binary) << xml;
        try {
            if (fromFile)
                parser->ParseDocument(revozodod::utility::UTF8to16(path));
            else
                parser->ParseBuffer(xml);
        } catch (const nubraunittesting::TestFailure& failure) {
            message = U8(failure.Message());
        }
        EXPECT_EQ(message, "check failed at <b {} b");
        EXPECT_EQ(std::find(log.begin(), log.end(), "<c {} c"), log.end());
        EXPECT_EQ(std::find(log.begin(), log.end(), "/doc"), log.end());
        // The parser is free for the next parse, which goes well.
        log.clear();
        // The Recorder still throws at "<b {} b", but this document only gives "<z {} z", so it
        // runs through.
        EXPECT_EQ(parser->ParseBuffer("<z/>"), kParseOK);
    }
}

TEST(LibXML2ParseHandler, ExternalEntitiesAndSubsetsAreRefused)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    std::string secret = std::string(root && *root ? root : "/tmp") + "/xml-secret.txt";
    // The marker would show up in the log if a parser loaded the file. The documents below name it
    // as a general entity, by URL and by plain path, as a parameter entity and as an external
    // subset.
    std::ofstream(secret) << "SECRET-CONTENT";
    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY s SYSTEM 'file://" + secret + "'>]><r>&s;</r>",
        "<!DOCTYPE r [<!ENTITY s SYSTEM '" + secret + "'>]><r>&s;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM 'file://" + secret + "'> %p;]><r/>",
        "<!DOCTYPE r [<!ENTITY s SYSTEM 'http://127.0.0.1:9/x'>]><r>&s;</r>",
        "<!DOCTYPE r SYSTEM 'file://" + secret + "'><r/>",
    };
    for (const std::string& doc : documents) {
        SCOPED_TRACE(doc);
        Lines log;
        // The result is ignored here, since what matters for each form is that no event carries
        // the marker; the return value is checked for the first form only.
        Parse(doc, log);
        for (const auto& l : log)
            EXPECT_EQ(l.find("SECRET"), std::string::npos) << l;
    }
    Lines log;
    EXPECT_EQ(Parse(documents[0], log), kParseFailed);
    std::remove(secret.c_str());
}

TEST(LibXML2ParseHandler, EntityExpansionIsBounded)
{
    std::string doc = "<!DOCTYPE r [<!ENTITY a0 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'>";
    // Each level names the one before it ten times, so a1 stands for 10 copies of a0, a2 for 100
    // and a9 for 10^9, all from a document of a few hundred bytes.
    for (int i = 1; i < 10; ++i) {
        std::string prev = "&a" + std::to_string(i - 1) + ";";
        std::string body;
        for (int k = 0; k < 10; ++k)
            body += prev;
        doc += "<!ENTITY a" + std::to_string(i) + " '" + body + "'>";
    }
    doc += "]><r>&a9;</r>";
    Lines log;
    EXPECT_EQ(Parse(doc, log), kParseFailed);
    std::size_t delivered = 0;
    for (const auto& l : log)
        delivered += l.size();
    // A failed result alone would not show that the expansion stopped early. The lines delivered
    // before the failure must also stay below 8388608 bytes in total.
    EXPECT_LT(delivered, 8u << 20);
}

TEST(LibXML2ParseHandler, ParseDocumentAndFactory)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // The name holds a non-ASCII letter, so the UTF-16 path given to ParseDocument has to be
    // converted back to the right bytes to find the file.
    std::string path = std::string(root && *root ? root : "/tmp") + "/xml-doc-\u00e9.xml";
    std::ofstream(path) << "<?xml version='1.0' encoding='UTF-8'?><r>caf\xC3\xA9</r>";

    // Without a factory set there is no parser. The null log is harmless here because no event is
    // ever written to it.
    EXPECT_EQ(revozodod::xml::GetParser(std::make_unique<Recorder>(nullptr)), nullptr);
    ASSERT_NE(kestopro::InitParserFactory(), nullptr);
    Lines log;
    auto parser = revozodod::xml::GetParser(std::make_unique<Recorder>(&log));
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->ParseDocument(revozodod::utility::UTF8to16(path)), kParseOK);
    std::string text;
    for (const auto& l : log)
        if (l.rfind("text ", 0) == 0)
            text += l.substr(5);
    EXPECT_EQ(text, "caf\xC3\xA9");
    EXPECT_EQ(parser->ParseDocument(u"/nonexistent/file.xml"), kParseFailed);
    // The same parser parses again.
    log.clear();
    EXPECT_EQ(parser->ParseBuffer("<x/>"), kParseOK);
    // The four lines are "doc", the start and the end of x, and "/doc".
    EXPECT_EQ(log.size(), 4u);
    // Puts back the state without a factory that the first check of this test relies on.
    revozodod::xml::SetParserFactory(nullptr);
    std::remove(path.c_str());
}

// Adjacent text events joined: where the parser cuts text depends on how
// its input arrives.
Lines JoinedText(const Lines& log)
{
    Lines out;
    for (const auto& line : log) {
        // The prefix "text " is five characters long, hence substr(5): "text a", "text b" becomes
        // "text ab". A "cdata" or "comment" line in between keeps two texts apart.
        if (line.rfind("text ", 0) == 0 && !out.empty() && out.back().rfind("text ", 0) == 0)
            out.back() += line.substr(5);
        else
            out.push_back(line);
    }
    return out;
}

// A random document of prefixed and plain names, namespaces, entities,
// character references, CDATA and comments, sometimes long (beyond one
// block of a file read), sometimes cut short or with a name where none
// may be.
std::string RandomDocument(std::mt19937& random)
{
    const char* const names[] = {"a", "b:item", "c:x", "caf\xC3\xA9", "n-1", "b:\xE4\xB8\xAD"};
    const char* const texts[] = {"plain", " \n\t", "&amp;&lt;", "&#x4e2d;&#233;", "<![CDATA[<raw>&]]>",
                                 "<!-- note -->", "caf\xC3\xA9", "&e;"};
    std::string doc = "<?xml version='1.0'?>\n<!DOCTYPE r [<!ENTITY e 'ent&#233;'>]>\n"
                      "<r xmlns:b='urn:b' xmlns:c='urn:c'>";
    // This counts steps, not elements: a quarter of the documents take 12000 to 23999 steps, the
    // others 0 to 29.
    const std::size_t elements = random() % 4 == 0 ? 12000 + random() % 12000 : random() % 30;
    std::vector<std::string> open;
    for (std::size_t i = 0; i < elements; ++i) {
        // 0 opens an element, 1 closes the innermost one, 2 and 3 add text. With nothing open an
        // element is started whatever was drawn, so back() is not called on an empty vector.
        const int what = int(random() % 4);
        if (what == 0 || open.empty()) {
            const std::string name = names[random() % std::size(names)];
            doc += "<" + name;
            // The names run t0, c:t1, t2, so no element gets the same attribute twice, which would
            // make the document malformed.
            for (std::size_t n = random() % 4, k = 0; k < n; ++k)
                doc += std::string(" ") + (k % 2 ? "c:" : "") + "t" + std::to_string(k) + "='" +
                       (random() % 2 ? "v&amp;" : "\xC3\xA9&#x31;") + std::to_string(random() % 100) + "'";
            if (random() % 3 == 0) {
                doc += "/>";
            } else {
                doc += ">";
                open.push_back(name);
            }
        } else if (what == 1) {
            doc += "</" + open.back() + ">";
            open.pop_back();
        } else {
            doc += texts[random() % std::size(texts)];
        }
    }
    while (!open.empty()) {
        doc += "</" + open.back() + ">";
        open.pop_back();
    }
    doc += "</r>";
    // One document in eight is cut at a random length below its full one. One in eight of the rest
    // gets a tag whose name begins with a digit, which XML does not allow.
    if (random() % 8 == 0)
        doc.resize(random() % doc.size());
    else if (random() % 8 == 0)
        doc.insert(doc.size() / 2, "<1/>");
    return doc;
}

TEST(LibXML2ParseHandler, ReusedConversionsAndFileBlocksGiveTheEventsOfThePlainParse)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::string path = std::string(root && *root ? root : "/tmp") + "/xml-random-" +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".xml";
    // The seed is fixed, so each run generates the same documents and a failure can be repeated.
    std::mt19937 random(20270105);
    // First a few of their own: an input the parser cannot decode (a
    // four-byte encoding told by its first bytes, then bytes of none), zero
    // bytes after the root, a byte-order mark, a declared encoding.
    const std::string fixed[] = {
        std::string("<a:b xmln:x=\"1\"><c xmlss=\"urn:d\">t</c></a:b>\0\0", 46),
        std::string("<") + std::string(17, '\0') + "a><b>t" + std::string("\x01\0Xp\0\x05\x1f\x86", 8) +
            "NNNNNNN</c></a>",
        std::string("\xEF\xBB\xBF<r>bom</r>"),
        std::string("<?xml version='1.0' encoding='ISO-8859-1'?><r>caf\xE9</r>"),
        std::string(""),
    };
    // The first five rounds take the fixed inputs and the other 300 generated ones.
    for (int round = 0; round < 300 + int(std::size(fixed)); ++round) {
        const std::string doc =
            round < int(std::size(fixed)) ? fixed[std::size_t(round)] : RandomDocument(random);
        Lines plain, reused, file;
        revozodod::xml::LibXML2ParseHandler reference(std::make_unique<Recorder>(&plain));
        reference.SetReusesConversions(false);
        const int expected = reference.ParseBuffer(doc);
        revozodod::xml::LibXML2ParseHandler usual(std::make_unique<Recorder>(&reused));
        ASSERT_EQ(usual.ParseBuffer(doc), expected) << doc;
        // The events must match line by line even when the parse fails, since both parsers got the
        // same buffer.
        ASSERT_EQ(reused, plain) << doc;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << doc;
        revozodod::xml::LibXML2ParseHandler blocks(std::make_unique<Recorder>(&file));
        ASSERT_EQ(blocks.ParseDocument(revozodod::utility::UTF8to16(path)), expected) << doc;
        // The file parse has to end with the same result each time, but its events are compared
        // only for documents that parse, and with the text joined.
        if (expected == kParseOK)
            ASSERT_EQ(JoinedText(file), JoinedText(plain)) << doc;
    }
    std::remove(path.c_str());
}

}  // namespace
