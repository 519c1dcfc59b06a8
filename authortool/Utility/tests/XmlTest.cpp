/*
 * Tests the event parser and the node reader built for the same documents. For events, a root
 * handler installs a sub-handler on the first element and passes later events on to it; the
 * sub-handlers write to one shared log, which the tests compare as text. Refused documents go
 * through both parsers, which must report failure without leaving partial nodes or file content
 * behind. Other tests fix line numbers, exceptions, attribute defaults and node lookup.
 */
#include "Utility/XmlParsing.h"
#include "Utility/XmlReader.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

// Records events as text: "<name a=v>", "</name>", "[chars]".
class LogHandler : public AbstractSubParseHandler {
public:
    // Borrowed from the root handler, and shared with any handler created for a child, so events
    // stay in one sequence. It must outlive them.
    std::u16string* log;
    // Counts the open elements this handler took itself; one that it handed off is not included.
    int depth = 0;
    bool handOff;
    explicit LogHandler(std::u16string* l, bool handOffChildren = false) : log(l), handOff(handOffChildren) {}
    // The returned handler receives what follows. For a handed-off child this one returns before
    // counting, because the matching end goes to the new handler.
    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        *log += u"<" + name;
        for (const auto& [k, v] : attrs)
            *log += u" " + k + u"=" + v;
        *log += u">";
        if (handOff && name == u"child")
            return new LogHandler(log);  // takes over the child's content and its end
        ++depth;
        return this;
    }
    bool EndElement(const std::u16string& name) override
    {
        *log += u"</" + name + u">";
        // Compared before it is lowered. For "<child><g/></child>" the end of g finds 1 and
        // answers false, then the end of child finds 0 and answers true, which tells the parser
        // that this handler is finished.
        return depth-- == 0;
    }
    void Characters(const std::u16string& text) override { *log += u"[" + text + u"]"; }
};

class RootHandler : public GenericXMLParseHandler {
public:
    std::u16string log;
    bool handOff = false;
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        // The sub-handler must be in place before the event is passed on, so the root element
        // itself reaches it. "{install}" in the log shows that this happens once.
        if (!GetCurrentHandler()) {
            SetCurrentHandler(new LogHandler(&log, handOff));
            log += u"{install}";
        }
        GenericXMLParseHandler::StartElement(name, attrs);
    }
};

bool Parse(const std::string& xml, RootHandler& h, std::u16string* err = nullptr)
{
    return xmlparser::ParseXMLBuffer(xml.data(), xml.size(), h, err);
}

// Names keep their prefix and the xmlns declaration arrives as an ordinary attribute. Text may
// come in several pieces: "t&amp;x" is split around the entity, so a handler has to join them.
// CDATA arrives as characters.
TEST(XmlParsing, EventsReachTheCurrentSubHandler)
{
    RootHandler h;
    ASSERT_TRUE(Parse("<root a=\"1\" xmlns:p=\"urn:x\"><p:item b=\"&lt;2&gt;\">t&amp;x</p:item><![CDATA[c]]></root>", h));
    EXPECT_EQ(h.log, u"{install}<root a=1 xmlns:p=urn:x><p:item b=<2>>[t][&][x]</p:item>[c]</root>");
}

TEST(XmlParsing, AHandedOffHandlerFinishesAndControlReturns)
{
    RootHandler h;
    h.handOff = true;
    ASSERT_TRUE(Parse("<root><child><g/></child><after/></root>", h));
    // The child handler sees <g/> and the child's own end, then is finished.
    EXPECT_EQ(h.log, u"{install}<root><child><g></g></child><after></after></root>");
}

TEST(XmlParsing, InternalEntitiesExpand)
{
    RootHandler h;
    ASSERT_TRUE(Parse("<!DOCTYPE r [<!ENTITY who \"world\">]><r>hello &who;</r>", h));
    // Searches for the word instead of comparing the whole log, since the pieces the text is split
    // into do not matter here.
    EXPECT_NE(h.log.find(u"world"), std::u16string::npos);
}

// Covers external entities, a parameter entity on a network address, runaway entity expansion, bad
// nesting and empty input. The second case never uses its entity: declaring it is enough to be
// refused.
TEST(XmlParsing, HostileDocumentsAreRefused)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    std::filesystem::path dir = std::filesystem::path(root ? root : "/tmp") / "xml";
    std::filesystem::create_directories(dir);
    std::string secretPath = (dir / "secret.txt").string();
    {
        // The inner block closes the stream, so the text is on disk before anything could read it.
        std::ofstream f(secretPath);
        f << "TOPSECRET";
    }
    std::string laughs = "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    const char* prev = "a";
    static const char* names[] = {"b", "c", "d", "e", "f", "g", "h", "i"};
    // Eight levels refer ten times each to the level before, so "&i;" would expand to 10^8 copies
    // of the first entity's text.
    for (const char* n : names) {
        laughs += std::string("<!ENTITY ") + n + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += std::string("&") + prev + ";";
        laughs += "\">";
        prev = n;
    }
    laughs += "]><l>&i;</l>";

    const std::string cases[] = {
        "<!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + secretPath + "\">]><r>&s;</r>",
        "<!DOCTYPE r [<!ENTITY s SYSTEM \"" + secretPath + "\">]><r>x</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"http://127.0.0.1:9/x.dtd\"> %p;]><r/>",
        laughs,
        "<r><unclosed></r>",
        "",
    };
    for (const auto& xml : cases) {
        SCOPED_TRACE(xml.substr(0, 80));
        RootHandler h;
        std::u16string err;
        EXPECT_FALSE(Parse(xml, h, &err));
        EXPECT_FALSE(err.empty());
        // Even a refused document must not have delivered the file's content before the error.
        EXPECT_EQ(h.log.find(u"TOPSECRET"), std::u16string::npos);
        // The bound is 4 * 2^20 code units: expansion has to stop long before it is complete.
        EXPECT_LT(h.log.size(), 4u << 20);

        CXmlReader reader;
        ASSERT_TRUE(reader.Initialize(false, nullptr));
        EXPECT_FALSE(reader.LoadXmlBuffer(xml.c_str()));
        // A failed load leaves no root node, so a caller can test for null.
        EXPECT_EQ(reader.GetRootNode(), nullptr);
    }
    // An external DTD subset is not fetched, and the document still reads.
    RootHandler h;
    EXPECT_TRUE(Parse("<!DOCTYPE r SYSTEM \"" + secretPath + "\"><r>ok</r>", h));
    EXPECT_EQ(h.log.find(u"TOPSECRET"), std::u16string::npos);
}

TEST(XmlParsing, ErrorsNameTheLine)
{
    RootHandler h;
    std::u16string err;
    EXPECT_FALSE(Parse("<r>\n<a>\n</b></r>", h, &err));
    EXPECT_NE(err.find(u"line 3"), std::u16string::npos) << U8(err);
}

// A handler learns the line of the element it handles; outside a parse
// there is none, and a parse inside a handler has its own lines.
TEST(XmlParsing, HandlersLearnTheLineOfTheirEvent)
{
    struct LineHandler : GenericXMLParseHandler {
        std::vector<int> lines;
        // Does not call the base class, so no sub-handler is needed.
        void StartElement(const std::u16string& name, const xmlparser::Attributes&) override
        {
            lines.push_back(xmlparser::CurrentParseLine());
            if (name == u"nest") {
                LineHandler inner;
                xmlparser::ParseXMLText(u"<a>\n\n<b/></a>", inner);
                lines.insert(lines.end(), inner.lines.begin(), inner.lines.end());
                // Read again after the inner parse to show that the outer position is restored.
                lines.push_back(xmlparser::CurrentParseLine());
            }
        }
    } handler;
    EXPECT_EQ(xmlparser::CurrentParseLine(), 0);
    ASSERT_TRUE(xmlparser::ParseXMLText(u"<r>\n<x/>\n\n<nest/></r>", handler));
    EXPECT_EQ(handler.lines, (std::vector<int>{1, 2, 4, 1, 3, 4}));
    EXPECT_EQ(xmlparser::CurrentParseLine(), 0);
}

TEST(XmlParsing, HandlerExceptionsPassOn)
{
    struct Throwing : GenericXMLParseHandler {
        void StartElement(const std::u16string&, const xmlparser::Attributes&) override
        {
            throw std::runtime_error("stop");
        }
    } h;
    std::string xml = "<r/>";
    // An exception from a handler has to reach the caller, not be turned into a false result.
    EXPECT_THROW(xmlparser::ParseXMLBuffer(xml.data(), xml.size(), h), std::runtime_error);
}

// The text is already decoded in memory, so the encoding named in its declaration must not be
// applied again. The character beyond U+FFFF checks that surrogate pairs survive.
TEST(XmlParsing, Utf16TextIgnoresItsDeclaredEncoding)
{
    RootHandler h;
    EXPECT_TRUE(xmlparser::ParseXMLText(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\u65e5\U0001F600</r>", h));
    EXPECT_NE(h.log.find(u"\u65e5\U0001F600"), std::u16string::npos);
}

// Names are case-sensitive, so "S" misses "s" and gives the default. A value that does not parse,
// such as "x1" for an int, also gives the default.
TEST(XmlAttributes, GettersTable)
{
    xmlparser::Attributes a{{u"s", u"text"}, {u"i", u"-42"}, {u"d", u"2.5"}, {u"t", u"true"}, {u"T", u"TRUE"},
                            {u"bad", u"x1"}};
    EXPECT_EQ(xmlparser::GetStringAttribute(a, u"s", u"def"), u"text");
    EXPECT_EQ(xmlparser::GetStringAttribute(a, u"S", u"def"), u"def");
    EXPECT_EQ(xmlparser::GetIntAttribute(a, u"i", 7), -42);
    EXPECT_EQ(xmlparser::GetIntAttribute(a, u"missing", 7), 7);
    EXPECT_EQ(xmlparser::GetIntAttribute(a, u"bad", 7), 7);
    EXPECT_DOUBLE_EQ(xmlparser::GetDoubleAttribute(a, u"d", 0), 2.5);
    // "TRUE" is not recognized: the result is whatever default was passed, which the two rows for
    // "T" show.
    const std::tuple<const char16_t*, bool, bool> bools[] = {
        {u"t", false, true}, {u"T", false, false}, {u"T", true, true}, {u"missing", true, true},
        {u"missing", false, false}, {u"s", false, false},
    };
    for (const auto& [name, def, expected] : bools) {
        SCOPED_TRACE(U8(name));
        EXPECT_EQ(xmlparser::GetBoolAttribute(a, name, def), expected);
    }
}

TEST(XmlReader, ElementsByNameAndNodes)
{
    CXmlReader r;
    ASSERT_TRUE(r.Initialize(false, nullptr));
    // A reader can be initialized once; a second call is refused, and the reader stays usable.
    EXPECT_FALSE(r.Initialize(true, nullptr));
    ASSERT_TRUE(r.LoadXmlBuffer(u"<presets><preset name=\"a\">one</preset><group><preset name=\"b\">two</preset></group></presets>"));
    // The reader counts through the whole document and finds 2, while the root node below counts
    // its direct children and finds 1.
    EXPECT_EQ(r.GetTotalElements(u"preset"), 2u);
    EXPECT_EQ(r.GetElementContent(u"preset", 1), u"two");
    EXPECT_EQ(r.GetElementAttrValue(u"preset", 0, u"name"), u"a");
    EXPECT_EQ(r.GetElementAttrValue(u"preset", 0, u"none"), u"");
    // An index past the end gives empty text, so it looks the same as an empty element.
    EXPECT_EQ(r.GetElementContent(u"preset", 2), u"");
    CXmlNode* root = r.GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), u"presets");
    EXPECT_EQ(root->GetTotalChildren(u"preset"), 1u);
    CXmlNode* group = root->GetChildNode(u"group", 0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChildNode(u"preset", 0)->GetElementAttrValue(u"name"), u"b");
    EXPECT_EQ(root->GetChildNode(u"group", 1), nullptr);
    // The content of a node joins the text of all its descendants in document order.
    EXPECT_EQ(root->GetContent(), u"onetwo");
    std::u16string formatted;
    ASSERT_TRUE(r.GetFormattedXml(formatted));
    EXPECT_NE(formatted.find(u"\n  <group>"), std::u16string::npos) << U8(formatted);

    // The same reader can load again, replacing the document. This overload takes bytes, and the
    // UTF-8 pair C3 A9 becomes one letter.
    ASSERT_TRUE(r.LoadXmlBuffer("<x a=\"\xC3\xA9\"/>"));
    EXPECT_EQ(r.GetRootNode()->GetElementAttrValue(u"a"), u"\u00e9");
}

TEST(XmlReader, ParserGivesTheDocument)
{
    CXMLParser parser(u"<fonts><font name=\"A\"/></fonts>");
    ASSERT_TRUE(parser.ParseBuffer());
    CXmlNode* root = parser.getDOMDocument()->GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChildNode(u"font", 0)->GetElementAttrValue(u"name"), u"A");
    CXMLParser broken(u"<fonts>");
    EXPECT_FALSE(broken.ParseBuffer());
    // The document object remains available after a failed parse; the missing root is what shows
    // the failure.
    EXPECT_EQ(broken.getDOMDocument()->GetRootNode(), nullptr);
}

}  // namespace
