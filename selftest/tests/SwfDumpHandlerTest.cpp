/*
 * Rewrites small XML dumps through NormalizeSwfDump and compares the exact text, to pin down which
 * differences between dumps vanish and which inputs are refused. The fixture's Normalized carries
 * that path: it writes the dump to a scratch file, runs the chosen handler type and folds copy,
 * failed check and parse error into one string, so tables of Case rows cover success and failure
 * alike. The tests go from the base handler to the built-in and hosted dumps, where held or
 * dropped elements change order, sizes and offsets. The last two tests use no files and compare
 * static writers with reference forms on seeded random input.
 */
#include "selftest/harness/SwfDumpHandler.h"

#include "selftest/tests/HarnessTestSupport.h"

#include "XMLParser/LibXML2ParseHandler.h"
#include "revozodod/XmlUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

using namespace KestoUnitTests;
using namespace harnesstest;
namespace fs = std::filesystem;
using ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage;

namespace {

// Holds the content of every "held" element in its own buffer, keyed by
// the element's "key", and writes the buffers sorted at the root's end.
class HoldingHandler : public SwfDumpHandlerBase {
public:
    using SwfDumpHandlerBase::SwfDumpHandlerBase;
    // The buffer must be on the output stack before the base call, because the base writes the
    // start tag to the current stream. Pushed later, the tag would land in the parent's output and
    // only the content would be held.
    void OnStartElement(const UTF16String& name, const AttrMap& attributes) override
    {
        if (name == u"held") {
            auto buffer = std::make_unique<revozodod::oUTF16StringStream>();
            // The raw pointer stays valid after the next line moves the unique_ptr into the map:
            // the stream object itself does not move, only its ownership.
            PushOutputStream(buffer.get());
            // The last argument makes the attribute required, so a held element without a key ends
            // in a failed check, not in an entry with an empty key.
            m_held.emplace(GetAttr(name, attributes, u"key", true), std::move(buffer));
        }
        SwfDumpHandlerBase::OnStartElement(name, attributes);
    }
    void OnEndElement(const UTF16String& name) override
    {
        // The held tags have to go out before the base writes the root's end tag, or they would
        // stand outside the root.
        if (name == u"root") {
            OutputMapOfTags(m_held);
            // OutputMapOfTags is expected to leave the map empty. If it did not, this text would
            // appear in the output and the exact comparison in the test would fail.
            if (!m_held.empty())
                OutputCharacters(u"map kept", true, true);
        }
        // The base call comes before the pop so that the end tag of a held element still goes into
        // its own buffer, next to its start tag.
        SwfDumpHandlerBase::OnEndElement(name);
        if (name == u"held")
            PopOutputStream();
    }

private:
    // Owns the buffers from the start tag of each held element until the root ends; the map's key
    // order is the output order.
    TagMap m_held;
};

// The failure's check text without the position the failure adds.
std::string Check(const std::string& failure)
{
    // A text without the marker comes back whole, since find then gives npos and substr takes
    // everything. "value; file: ..." becomes "value".
    return failure.substr(0, failure.find("; file: "));
}

// Gives each test its scratch directory, a libxml2 parser factory and a fresh TestContext, since
// gtest builds a new fixture object for every test.
class SwfDumpHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = Scratch("dumphandler");
        revozodod::xml::SetParserFactory(std::make_unique<revozodod::xml::LibXML2ParserFactory>());
    }

    // The normalised copy of the dump, or "failure: " and the check text.
    template <class Handler>
    std::string Normalized(const std::string& dump, const PlayerTargetAutoUpdatedMessage& message = {})
    {
        // The name d.xml is part of what the tests expect: handler failures quote it, as in "Saw
        // held with no attribute key in file d.xml".
        const fs::path in = root / "d.xml";
        const fs::path out = root / "d.fixed.xml";
        // Every call reuses the same two names, so a copy left by the previous case has to go
        // first. Otherwise the check below, that a failed run leaves no output, would find the old
        // file.
        fs::remove(out);
        Write(in, dump);
        bool parsed = false;
        // The lambda stores the result through a reference because FailureOf returns the failure
        // text instead. The two outcomes stay apart: a failed check gives a text, while malformed
        // XML gives "no failure" with parsed still false.
        const std::string failure = FailureOf(
            [&] { parsed = NormalizeSwfDump<Handler>(F(in), F(out), context, message); });
        if (failure != "no failure") {
            // Read(out) runs only when the expectation fails, that is when the file exists,
            // because gtest evaluates the streamed message only then.
            EXPECT_FALSE(fs::exists(out)) << "a failed normalisation wrote " << Read(out);
            return "failure: " + Check(failure);
        }
        if (!parsed)
            return "not parsed";
        const std::string written = Read(out);
        // The copy is well-formed XML itself.
        revozodod::xml::LibXML2ParserFactory factory;
        // The written text goes through a parser once more with a handler that does nothing, so a
        // copy that matches its expected string but is not well-formed XML still fails the test.
        EXPECT_EQ(factory.GetParser(std::make_unique<revozodod::xml::AbstractParseHandler>())->ParseBuffer(written),
                  revozodod::xml::kParseOK)
            << written;
        // The shell probe runs once for each handler type, as a static in a template function
        // exists per instantiation. Where xmllint is not installed, the second opinion is left out
        // and the libxml2 check above still counts.
        static const bool haveXmllint = std::system("xmllint --version >/dev/null 2>&1") == 0;
        if (haveXmllint)
            EXPECT_EQ(std::system(("xmllint --noout '" + out.string() + "' 2>/dev/null").c_str()), 0) << written;
        return written;
    }

    fs::path root;
    nubraunittesting::TestContext context;
};

// One row of a table: the label shown on a mismatch, the input and the string Normalized must
// return. The input is a whole document except in the hosted failure table, where it is one item
// that the test wraps in its parent elements.
struct Case {
    const char* what;
    const char* dump;
    const char* expected;
};

PlayerTargetAutoUpdatedMessage Change(int from, int to)
{
    // A default message, as Normalized uses when none is given, asks for no version change; the
    // version test covers that with its {} row.
    PlayerTargetAutoUpdatedMessage message;
    message.oldVersion = from;
    message.newVersion = to;
    return message;
}

} // namespace

TEST_F(SwfDumpHandlerTest, TheBaseWritesOneFixedForm)
{
    // An element with nothing but white space in it becomes an empty tag and the white space
    // follows it, so "<a>\n  </a>" gives "<a />\n  ". The exact spelling matters, including the
    // blank before "/>", because later tables build on this form.
    const Case cases[] = {
        {"start and end tag", "<a></a>", "<a />"},
        {"empty-element tag", "<a/>", "<a />"},
        {"attributes sorted by name", "<a b=\"2\" a=\"1\"/>", "<a a=\"1\" b=\"2\" />"},
        {"an empty value", "<a b=\"\"></a>", "<a b=\"\" />"},
        {"white space only moves after the empty tag", "<r><a>\n  </a><b/></r>", "<r><a />\n  <b /></r>"},
        {"no declaration, nothing after the root", "<?xml version=\"1.0\"?>\n<r>\n <a/>\n</r>\n\n",
         "<r>\n <a />\n</r>"},
        {"comments and text", "<r>x<!-- c --> y</r>", "<r>x<!-- c --> y</r>"},
        {"reserved characters escaped, CDATA kept", "<r a=\"&amp;&lt;&quot;\">x &lt; y<![CDATA[<z> & ]]></r>",
         "<r a=\"&amp;&lt;&quot;\">x &lt; y<![CDATA[<z> & ]]></r>"},
        {"entities resolved", "<!DOCTYPE r [<!ENTITY e \"E\">]><r>&e;</r>", "<r>E</r>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Normalized<SwfDumpHandlerBase>(c.dump), c.expected) << c.what;
}

TEST_F(SwfDumpHandlerTest, HeldBuffersStayOutUntilTheirOwnerWritesThem)
{
    // Key b is read first but a is written first, and both stand after c, since they wait for the
    // root's end. The line break between them was never held, so it keeps its place before c.
    EXPECT_EQ(Normalized<HoldingHandler>("<root><a/><held key=\"b\">B</held>\n<c/><held key=\"a\"><x/></held></root>"),
              "<root><a />\n<c /><held key=\"a\"><x /></held><held key=\"b\">B</held></root>");
    EXPECT_EQ(Normalized<HoldingHandler>("<root><held/></root>"),
              "failure: FALSE : Saw held with no attribute key in file d.xml");
}

TEST_F(SwfDumpHandlerTest, TheVersionChangesOnlyFromTheOldPlayerVersion)
{
    // Calls UpdateVersionAttr directly on a map, without a parser, so that the rule can be seen
    // apart from any handler's treatment of the root element.
    struct VersionCase {
        PlayerTargetAutoUpdatedMessage message;
        const char* version; // null: no version attribute
        const char* expected;
    };
    // The comparison is by number: "09" counts as 9 and becomes "10", while "8" and the non-number
    // "x" stay. An old version of -1 or a default message changes nothing, and a missing attribute
    // is not added.
    const VersionCase cases[] = {
        {Change(9, 10), "9", "10"}, {Change(9, 10), "8", "8"},  {Change(9, 10), "x", "x"},
        {Change(9, 10), "09", "10"}, {{}, "9", "9"},            {Change(-1, 10), "9", "9"},
        {Change(9, 10), nullptr, nullptr},
    };
    for (const VersionCase& c : cases) {
        const fs::path out = root / "v.xml";
        SwfDumpHandlerBase handler(F(out), "v.xml", context, c.message);
        // The size has the same text as the old version, which shows that only the attribute named
        // version is touched.
        SwfDumpHandlerBase::AttrMap attributes = {{u"size", u"9"}};
        if (c.version)
            attributes[u"version"] = revozodod::utility::UTF8to16(c.version);
        handler.UpdateVersionAttr(attributes);
        EXPECT_EQ(attributes[u"size"], u"9");
        // The absent case needs count, because operator[] on the map would itself insert an empty
        // version.
        if (c.expected)
            EXPECT_EQ(revozodod::utility::UTF16to8(attributes[u"version"]), c.expected) << c.version;
        else
            EXPECT_EQ(attributes.count(u"version"), 0u);
    }
}

TEST_F(SwfDumpHandlerTest, TheBuiltInDumpLosesWhatDiffersBetweenBuilds)
{
    // Dropping metadata takes its size plus 6 off the movie size and off later locations: with
    // size 500, 2000 becomes 1494 and 0x400 (1024) becomes 518, written 0x206. A bytecode tag
    // counts its size alone: 10 and 20 turn 1000 into 970 and 0x100 (256) into 226, written 0xE2.
    // Only the outer of two nested metadata elements counts, so size 4 gives 100 - 10 = 90.
    const Case cases[] = {
        {"banner gone, flag 0, locations upper case",
         "<!-- banner -->\n<swfFile size=\"100\" version=\"9\"><!-- in -->\n<tagFileAttributes hasMetadata=\"1\"/>\n"
         "<tagShowFrame><fileOffset location=\"0x00a4\"/></tagShowFrame>\n</swfFile>\n<!-- after -->",
         "<swfFile size=\"100\" version=\"9\"><!-- in -->\n<tagFileAttributes hasMetadata=\"0\" />\n"
         "<tagShowFrame><fileOffset location=\"0xA4\" /></tagShowFrame>\n</swfFile>"},
        {"the flag is added",
         "<swfFile size=\"10\"><tagFileAttributes useNetwork=\"0\"/></swfFile>",
         "<swfFile size=\"10\"><tagFileAttributes hasMetadata=\"0\" useNetwork=\"0\" /></swfFile>"},
        {"metadata dropped with the white space after it, offsets moved",
         "<swfFile size=\"2000\">\n <tagMetadata size=\"500\"><x a=\"1\"/>text<!-- m --></tagMetadata>\n"
         " <tagShowFrame><fileOffset location=\"0x0400\"/></tagShowFrame>\n</swfFile>",
         "<swfFile size=\"1494\">\n <tagShowFrame><fileOffset location=\"0x206\" /></tagShowFrame>\n</swfFile>"},
        {"bytecode tags sorted by name, sizes empty and subtracted",
         "<swfFile size=\"1000\">\n<tagDoABC2 name=\"b\" size=\"10\">B</tagDoABC2>\n"
         "<tagDoABC2 name=\"a\" size=\"20\">A</tagDoABC2>\n<tagShowFrame><fileOffset location=\"0x100\"/>"
         "</tagShowFrame>\n<swfStats/>\n</swfFile>",
         "<swfFile size=\"970\">\n\n<tagDoABC2 name=\"a\" size=\"\">A</tagDoABC2>"
         "<tagDoABC2 name=\"b\" size=\"\">B</tagDoABC2>\n<tagShowFrame><fileOffset location=\"0xE2\" />"
         "</tagShowFrame>\n<swfStats />\n</swfFile>"},
        {"an unnamed bytecode tag sorts first",
         "<swfFile size=\"100\"><tagDoABC2 name=\"a\" size=\"1\"/><tagDoABC2 size=\"1\"/><swfStats/></swfFile>",
         "<swfFile size=\"98\"><tagDoABC2 size=\"\" /><tagDoABC2 name=\"a\" size=\"\" /><swfStats /></swfFile>"},
        {"two tags of one name both stay, in input order",
         "<swfFile size=\"100\"><tagDoABC2 name=\"a\" size=\"1\">1</tagDoABC2>"
         "<tagDoABC2 name=\"a\" size=\"1\">2</tagDoABC2><swfStats/></swfFile>",
         "<swfFile size=\"98\"><tagDoABC2 name=\"a\" size=\"\">1</tagDoABC2>"
         "<tagDoABC2 name=\"a\" size=\"\">2</tagDoABC2><swfStats /></swfFile>"},
        {"tags still held at the movie's end are written",
         "<swfFile size=\"100\"><tagDoABC2 name=\"b\" size=\"1\"/><tagDoABC2 name=\"a\" size=\"1\"/>\n</swfFile>",
         "<swfFile size=\"98\"><tagDoABC2 name=\"a\" size=\"\" /><tagDoABC2 name=\"b\" size=\"\" />\n</swfFile>"},
        {"a nested metadata element does not end the metadata",
         "<swfFile size=\"100\"><tagMetadata size=\"4\"><tagMetadata size=\"1\"/>x</tagMetadata><a/></swfFile>",
         "<swfFile size=\"90\"><a /></swfFile>"},
    };
    // The movie size in the first tag depends on elements that come after it, so a row proves both
    // that the total is right and that it still reaches the front of the output.
    for (const Case& c : cases)
        EXPECT_EQ(Normalized<CppSwfDumpHandler>(c.dump), c.expected) << c.what;
    // The childless root comes out as a start and an end tag here, not as the short form the base
    // writes for other empty elements.
    EXPECT_EQ(Normalized<CppSwfDumpHandler>("<swfFile size=\"10\" version=\"9\"/>", Change(9, 10)),
              "<swfFile size=\"10\" version=\"10\"></swfFile>");
}

TEST_F(SwfDumpHandlerTest, TheBuiltInDumpFailsWhereItsNumbersDoNotHold)
{
    // Each row breaks one number or state the arithmetic relies on. Metadata of size 20 sets the
    // adjustment to 26, so location 0x10 (16) would fall below zero and is refused. Zero is
    // refused as a size just like text that is no number, and a location needs its 0x prefix: "16"
    // fails.
    const Case cases[] = {
        {"size 0", "<swfFile size=\"10\"><tagDoABC2 name=\"a\" size=\"0\"/></swfFile>", "failure: sizeValue"},
        {"size no number", "<swfFile size=\"10\"><tagMetadata size=\"big\"/></swfFile>", "failure: sizeValue"},
        {"no size", "<swfFile size=\"10\"><tagMetadata/></swfFile>", "failure: sizeIter != attrs.end()"},
        {"location below the adjustment",
         "<swfFile size=\"100\"><tagMetadata size=\"20\"/><fileOffset location=\"0x10\"/></swfFile>",
         "failure: value >= m_offsetAdjustment"},
        {"location no number", "<swfFile size=\"100\"><fileOffset location=\"16\"/></swfFile>", "failure: value"},
        {"movie size no number", "<swfFile size=\"x\"/>", "failure: value"},
        {"no location", "<swfFile size=\"100\"><fileOffset/></swfFile>", "failure: attrIter != attrs.end()"},
        {"element inside a bytecode tag",
         "<swfFile size=\"100\"><tagDoABC2 name=\"a\" size=\"1\"><x/></tagDoABC2></swfFile>",
         "failure: FALSE : Invalid state tagDoABC2 encountered parsing file d.xml"},
        {"text inside an offset", "<swfFile size=\"100\"><fileOffset location=\"0x10\">t</fileOffset></swfFile>",
         "failure: FALSE : Invalid state fileOffset encountered parsing file d.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Normalized<CppSwfDumpHandler>(c.dump), c.expected) << c.what;
    // A mismatched tag is the parser's own error, so it is reported as "not parsed" and not as a
    // failed check.
    EXPECT_EQ(Normalized<CppSwfDumpHandler>("<swfFile size=\"10\"><a></swfFile>"), "not parsed");
}

TEST_F(SwfDumpHandlerTest, TheHostedCompilersDumpLosesWhatDiffersBetweenBuilds)
{
    // Order is settled at several levels: bytecode tags by name, the statement list before the
    // definitions, definitions by name, and items by identifier. An item's key is its first
    // identifier: the variable with y then a sorts under y, after the function x. A metadata item
    // takes its own name attribute first and an identifier inside only without one, giving Alpha,
    // Event, v; the nested Bindable does not become the key of its variable.
    const Case cases[] = {
        {"outer comments gone, frame comments cut at length, flag false, metadata gone",
         "<!-- made -->\n<swf version=\"9\">\n<!-- framecount=3 length=400 -->\n<!-- length 1 framecount 2 -->\n"
         "<FileAttributes/>\n<Metadata>\n<x/>m<!-- in --></Metadata>\n<ShowFrame/>\n</swf>\n<!-- end -->",
         "<swf version=\"9\">\n<!-- framecount=3 -->\n<!-- length 1 framecount 2 -->\n"
         "<FileAttributes hasMetadata=\"false\" />\n<ShowFrame />\n</swf>"},
        {"bytecode tags sorted by name",
         "<swf><DoABC2 name=\"b\">B</DoABC2>\n<DoABC2 name=\"a\">A</DoABC2>\n<ShowFrame/></swf>",
         "<swf>\n<DoABC2 name=\"a\">A</DoABC2><DoABC2 name=\"b\">B</DoABC2>\n<ShowFrame /></swf>"},
        {"statement list first, then definitions by name",
         "<swf><DoABC2 name=\"x\"><BinaryProgramNode>\n<BinaryClassDefNode name=\"C\">c</BinaryClassDefNode>\n"
         "<StatementListNode>s</StatementListNode>\n<BinaryInterfaceDefinitionNode name=\"B\"/>\n"
         "</BinaryProgramNode></DoABC2></swf>",
         "<swf><DoABC2 name=\"x\"><BinaryProgramNode>\n\n\n<StatementListNode>s</StatementListNode>"
         "<BinaryInterfaceDefinitionNode name=\"B\" /><BinaryClassDefNode name=\"C\">c</BinaryClassDefNode>\n"
         "</BinaryProgramNode></DoABC2></swf>"},
        {"items sorted by their first identifier, each with its white space",
         "<swf><DoABC2><BinaryProgramNode><StatementListNode><items>\n"
         " <VariableDefinitionNode><IdentifierNode name=\"y\"/><IdentifierNode name=\"a\"/></VariableDefinitionNode>\n"
         " <BinaryFunctionDefinitionNode><QualifiedIdentifierNode name=\"x\"/><IdentifierNode name=\"q\"/>"
         "</BinaryFunctionDefinitionNode>\n"
         " <NamespaceDefinitionNode><IdentifierNode name=\"z\"/></NamespaceDefinitionNode>\n"
         "</items></StatementListNode></BinaryProgramNode></DoABC2></swf>",
         "<swf><DoABC2><BinaryProgramNode><StatementListNode><items>\n"
         " <BinaryFunctionDefinitionNode><QualifiedIdentifierNode name=\"x\" /><IdentifierNode name=\"q\" />"
         "</BinaryFunctionDefinitionNode>\n"
         " <VariableDefinitionNode><IdentifierNode name=\"y\" /><IdentifierNode name=\"a\" /></VariableDefinitionNode>\n"
         " <NamespaceDefinitionNode><IdentifierNode name=\"z\" /></NamespaceDefinitionNode>\n"
         "</items></StatementListNode></BinaryProgramNode></DoABC2></swf>"},
        {"metadata items keyed by name, a nested one stays in its item",
         "<swf><DoABC2><BinaryProgramNode><StatementListNode><items>"
         "<VariableDefinitionNode><MetaDataNode name=\"Bindable\"/><IdentifierNode name=\"v\"/></VariableDefinitionNode>"
         "<MetaDataNode name=\"Event\"><IdentifierNode name=\"zz\"/></MetaDataNode>"
         "<MetaDataNode><IdentifierNode name=\"Alpha\"/></MetaDataNode>"
         "</items></StatementListNode></BinaryProgramNode></DoABC2></swf>",
         "<swf><DoABC2><BinaryProgramNode><StatementListNode><items>"
         "<MetaDataNode><IdentifierNode name=\"Alpha\" /></MetaDataNode>"
         "<MetaDataNode name=\"Event\"><IdentifierNode name=\"zz\" /></MetaDataNode>"
         "<VariableDefinitionNode><MetaDataNode name=\"Bindable\" /><IdentifierNode name=\"v\" /></VariableDefinitionNode>"
         "</items></StatementListNode></BinaryProgramNode></DoABC2></swf>"},
        {"bytecode tags still held at the movie's end are written",
         "<swf><DoABC2 name=\"b\"/><DoABC2 name=\"a\"/></swf>", "<swf><DoABC2 name=\"a\" /><DoABC2 name=\"b\" /></swf>"},
    };
    // White space between held bytecode tags or definitions is not held with them and comes out
    // ahead of them, which explains the runs of line breaks in the expected texts. Items differ:
    // each carries the white space before it to its new place.
    for (const Case& c : cases)
        EXPECT_EQ(Normalized<JavaSwfDumpHandler>(c.dump), c.expected) << c.what;
    // Unlike the built-in dump's root, this one takes the short form when empty.
    EXPECT_EQ(Normalized<JavaSwfDumpHandler>("<swf version=\"9\"/>", Change(9, 10)), "<swf version=\"10\" />");
}

TEST_F(SwfDumpHandlerTest, TheHostedCompilersDumpFailsOnAnUnexpectedShape)
{
    // The rows need an item directly inside the items element, so these two strings supply the
    // five levels around it. The cases after the loop break a level further out and spell out
    // their whole document.
    const std::string list = "<swf><DoABC2><BinaryProgramNode><StatementListNode><items>";
    const std::string end = "</items></StatementListNode></BinaryProgramNode></DoABC2></swf>";
    // Sorting needs a key for every item, so one that closes without an identifier fails, as does
    // an identifier without a name. Element names outside the expected set are refused, not passed
    // through unsorted.
    const Case cases[] = {
        {"an item without identifier", "<VariableDefinitionNode><x/></VariableDefinitionNode>",
         "failure: !m_currentStatementStream"},
        {"an unexpected item", "<Foo/>", "failure: FALSE : Saw unexpected tag Foo within items tag in file d.xml"},
        {"an identifier without name", "<VariableDefinitionNode><IdentifierNode/></VariableDefinitionNode>",
         "failure: FALSE : Saw IdentifierNode with no attribute name in file d.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Normalized<JavaSwfDumpHandler>(list + c.dump + end), c.expected) << c.what;
    EXPECT_EQ(Normalized<JavaSwfDumpHandler>("<swf><DoABC2><BinaryProgramNode><Foo/></BinaryProgramNode></DoABC2></swf>"),
              "failure: FALSE : Saw unexpected tag Foo within BinaryProgramNode tag in file d.xml");
    EXPECT_EQ(Normalized<JavaSwfDumpHandler>(
                  "<swf><DoABC2><BinaryProgramNode><BinaryClassDefNode/></BinaryProgramNode></DoABC2></swf>"),
              "failure: FALSE : Saw BinaryClassDefNode with no attribute name in file d.xml");
    // There is one slot for the statement list of a program node, so a second list is a failure
    // and does not replace the first.
    EXPECT_EQ(Normalized<JavaSwfDumpHandler>("<swf><DoABC2><BinaryProgramNode><StatementListNode/>"
                                             "<StatementListNode/></BinaryProgramNode></DoABC2></swf>"),
              "failure: !m_statementListStream");
}

TEST_F(SwfDumpHandlerTest, AVerboseContextTracesTheFailure)
{
    // The trace collects what the context writes in verbose mode, so the test can see the failure
    // text with its position, which Normalized cuts off.
    revozodod::oUTF16StringStream trace;
    context.SetTraceOut(trace);
    context.SetVerbose(true);
    EXPECT_EQ(Normalized<CppSwfDumpHandler>("<swfFile size=\"0\"/>"), "failure: value");
    // rfind with position 0 can match only at the very start, so this checks that the trace begins
    // with the text and not merely contains it.
    EXPECT_EQ(revozodod::utility::UTF16to8(trace.str()).rfind("value; file: ", 0), 0u);
    EXPECT_EQ(trace.str().back(), u'\n');
}

// The writer the normaliser uses on its way against the reference forms:
// the library's escaping of each value apart and OutputStartElementImpl,
// over random names, values and texts, reserved and wide characters among
// them.
TEST(SwfDumpHandlerWriting, TheFastWritersAgreeWithTheReferenceOnRandomText)
{
    // The fixed seed makes a failure repeatable, as the standard fixes the numbers mt19937 yields.
    std::mt19937 random(20270103);
    // The two halves of a surrogate pair are separate entries, so texts contain whole pairs as
    // well as lone and reversed halves.
    const char16_t alphabet[] = {u'a', u'Z', u'0', u' ', u'&', u'<', u'>', u'"', u'\'', u';',
                                 u'\n', u'\t', u'\u00e9', u'\u4e2d', u'\xd83d', u'\xde00'};
    // Gives 0 to most characters, so the empty text is among the inputs.
    auto text = [&](std::size_t most) {
        UTF16String out(random() % (most + 1), u' ');
        for (char16_t& c : out)
            c = alphabet[random() % std::size(alphabet)];
        return out;
    };
    for (int round = 0; round < 2000; ++round) {
        const UTF16String plain = text(40);
        // The writer must append: starting from a filled string shows that it neither clears nor
        // re-escapes what is already there.
        UTF16String fast = u"kept";
        SwfDumpHandlerBase::AppendEscaped(fast, plain);
        ASSERT_EQ(fast, u"kept" + revozodod::xml::utils::EncodeReservedCharacters(plain))
            << revozodod::utility::UTF16to8(plain);

        const UTF16String name = u"e" + text(6);
        SwfDumpHandlerBase::AttrMap attributes;
        // About one name in six is empty, to cover that case in both writers. Repeated names
        // overwrite each other, so the map can end up with fewer than the drawn 0 to 4 entries.
        for (std::size_t n = random() % 5; n > 0; --n)
            attributes[random() % 6 == 0 ? UTF16String() : u"a" + text(5)] = text(12);
        for (const bool isEmpty : {false, true}) {
            revozodod::oUTF16StringStream reference;
            SwfDumpHandlerBase::OutputStartElementImpl(reference, name, attributes, isEmpty);
            UTF16String tag;
            SwfDumpHandlerBase::AppendStartTagOpen(tag, name, attributes);
            // AppendStartTagOpen stops before the closing characters, as its caller may not yet
            // know whether the element is empty; the test adds the ending to get a full tag.
            tag += isEmpty ? u" />" : u">";
            ASSERT_EQ(tag, reference.str()) << revozodod::utility::UTF16to8(reference.str());
        }
    }
}

// The reused attribute map holds what a new map of the same attributes
// holds, element after element (names repeat, counts grow and shrink);
// the output written in pieces is the text converted whole, whichever
// piece borders fall inside surrogate pairs.
TEST(SwfDumpHandlerWriting, TheReusedMapAndThePieceWriterAgreeWithTheReferenceOnRandomInput)
{
    std::mt19937 random(20270104);
    const char16_t alphabet[] = {u'a', u'b', u'c', u'&', u'\u00e9', u'\u4e2d', u'\xd83d', u'\xde00', u'\n'};
    auto text = [&](std::size_t most) {
        UTF16String out(random() % (most + 1), u' ');
        for (char16_t& c : out)
            c = alphabet[random() % std::size(alphabet)];
        return out;
    };
    // Both live outside the loop on purpose: each round starts from the entries and spare nodes
    // the previous one left, so a value or name that is not cleared shows up in the comparison.
    SwfDumpHandlerBase::AttrMap reused;
    std::vector<SwfDumpHandlerBase::AttrMap::node_type> spare;
    for (int round = 0; round < 2000; ++round) {
        revozodod::xml::AttributeList list;
        // Lists have 0 to 6 attributes, so a round may have to shrink the map from six entries to
        // none.
        for (std::size_t n = random() % 7; n > 0; --n) {
            revozodod::xml::Attribute attribute;
            // The suffix is empty about one time in three, so the bare name n often occurs twice
            // in a list. The reused map must then settle the duplicate the same way as ToAttrMap.
            attribute.qualifiedName = u"n" + text(2);
            attribute.localName = attribute.qualifiedName;
            attribute.value = text(10);
            list.push_back(attribute);
        }
        SwfDumpHandlerBase::FillAttrMap(reused, spare, list);
        ASSERT_EQ(reused, SwfDumpHandlerBase::ToAttrMap(list)) << "round " << round;

        const UTF16String whole = text(60);
        std::ostringstream pieces;
        // Piece lengths run from 1 to 9 code units. With length 1 a border falls inside every
        // surrogate pair, and the two halves must still be converted together to match the text
        // converted whole.
        ASSERT_TRUE(SwfDumpHandlerBase::WriteUTF8InPieces(pieces, whole, 1 + random() % 9));
        ASSERT_EQ(pieces.str(), revozodod::utility::UTF16to8(whole)) << "round " << round;
    }
}
