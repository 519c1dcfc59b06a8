// The reader on files written elsewhere: spellings that other tools rely on,
// and damaged or hostile files, which fail with an error that names the
// element and the line.
#include "tests/events/EventRecorder.h"

#include <gtest/gtest.h>

namespace wadrel::events::testing {
namespace {

// Finds a value by parameter name, so the tests don't depend on positions in the event table. The
// first match wins, which is why the parts of a colour are read by index instead.
const Value& ParamOf(const Call& call, const char* name)
{
    const EventDesc& d = *EventByNumber(call.number);
    for (int k = 0; k < d.paramCount; ++k) {
        if (std::strcmp(d.params[k].name, name) == 0) {
            return call.values[size_t(k)];
        }
    }
    // The failure is recorded without leaving the function, since a fatal assertion can't be used
    // where a value is returned. The static empty value keeps the returned reference valid.
    ADD_FAILURE() << "no parameter " << name << " in " << d.name;
    static const Value kNone;
    return kNone;
}

TEST(WadrelEventReader, ReadsTheTextElementsAsOtherToolsSpellThem)
{
    const std::string xml =
        "<DOMStaticText fontRenderingMode=\"standard\" width=\"5760\" height=\"635.75\" autoExpand=\"true\" "
        "isSelectable=\"false\" orientation=\"vertical right to left\"><textRuns><DOMTextRun><characters>Ab "
        "&amp; c</characters><textAttrs>"
        "<DOMTextAttrs aliasText=\"false\" autoKern=\"false\" useScreenSpacing=\"true\" size=\"25\" "
        "face=\"Arial-BoldMT\" fillColor=\"#009933\" alignment=\"justify\" characterPosition=\"subscript\"/>"
        "</textAttrs></DOMTextRun></textRuns></DOMStaticText>";
    Recorder r;
    ASSERT_EQ(Parse(xml, r), nullptr);
    std::vector<int> numbers;
    for (const Call& c : r.calls) {
        numbers.push_back(c.number);
    }
    // Events 5 and 6 open and close the property elements around the run, its characters and its
    // attributes. Event 200 is closed by 106 and 64 by 65, while 63 carries the text attributes in
    // one call and has no end event.
    EXPECT_EQ(numbers, (std::vector<int>{200, 5, 64, 5, 108, 6, 5, 63, 6, 65, 6, 106}));
    const Call& text = r.calls[0];
    // Word values arrive as numbers: "standard" and "vertical right to left" are both 2 in their
    // own lists.
    EXPECT_EQ(ParamOf(text, "fontRenderingMode").i, 2);
    EXPECT_EQ(ParamOf(text, "orientation").i, 2);
    EXPECT_EQ(ParamOf(text, "width").real, 5760.0);
    EXPECT_EQ(ParamOf(text, "height").real, 635.75);
    EXPECT_EQ(ParamOf(text, "height").text, "635.75");
    EXPECT_EQ(ParamOf(text, "autoExpand").i, 1);
    EXPECT_EQ(ParamOf(text, "isSelectable").i, 0);
    // The element doesn't give this attribute, so the 0 is its default.
    EXPECT_EQ(ParamOf(text, "textFlag").i, 0);
    EXPECT_EQ(r.calls[1].values[0].i, 40);  // textRuns
    EXPECT_EQ(r.calls[3].values[0].i, 4);   // characters
    EXPECT_EQ(r.calls[4].values[0].text, "Ab & c");
    EXPECT_EQ(r.calls[6].values[0].i, 39);  // textAttrs
    const Call& attrs = r.calls[7];
    EXPECT_EQ(ParamOf(attrs, "useScreenSpacing").i, 1);
    EXPECT_EQ(ParamOf(attrs, "face").text, "Arial-BoldMT");
    // "#009933" is split into three consecutive cells, 0x00, 0x99 and 0x33.
    EXPECT_EQ(attrs.values[6].i, 0x00);  // fillColor red, green, blue
    EXPECT_EQ(attrs.values[7].i, 0x99);
    EXPECT_EQ(attrs.values[8].i, 0x33);
    EXPECT_EQ(ParamOf(attrs, "alignment").i, 3);
    EXPECT_EQ(ParamOf(attrs, "characterPosition").i, 2);
    EXPECT_EQ(ParamOf(attrs, "size").real, 25.0);
}

// The reader keeps its stores from one element to the next: a value given
// to one element never shows in a later one that leaves it out.
TEST(WadrelEventReader, AValueLeftOutTakesItsDefaultAfterAnElementThatGaveIt)
{
    // Each element appears first with values and then bare, so anything left over from the first
    // would show in the second. The outer property element gives the file its single root.
    const std::string xml =
        "<property9><DOMStaticText width=\"5760\" height=\"635.75\"/><DOMStaticText/>"
        "<DOMFontItem name=\"Font 1\" id=\"7\"/><DOMFontItem/></property9>";
    Recorder r;
    ASSERT_EQ(Parse(xml, r), nullptr);
    // These point into the recorder's vector, which is possible only because no call is recorded
    // after the parse. Another push_back could move the elements.
    std::vector<const Call*> texts, fonts;
    for (const Call& c : r.calls) {
        if (c.number == 200)
            texts.push_back(&c);
        if (c.number == 197)
            fonts.push_back(&c);
    }
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(ParamOf(*texts[0], "height").text, "635.75");
    EXPECT_FALSE(ParamOf(*texts[1], "height").text.has_value());
    EXPECT_FALSE(ParamOf(*texts[1], "width").text.has_value());
    // Only the leftover is ruled out here. The default itself is not fixed by this check.
    EXPECT_NE(ParamOf(*texts[1], "width").real, 5760.0);
    EXPECT_EQ(ParamOf(*fonts[0], "name").text, "Font 1");
    EXPECT_TRUE(ParamOf(*fonts[1], "name").null);
    EXPECT_NE(ParamOf(*fonts[1], "id").i, 7);
}

TEST(WadrelEventReader, ReadsAFontItemLine)
{
    const std::string xml =
        "<DOMFontItem name=\"Font 1\" itemID=\"50539a3b-00000039\" font=\"Arial-BoldMT\" size=\"25\" id=\"1\" "
        "sourceLastImported=\"1347656251\" embedRanges=\"1|2|4|3\"/>";
    Recorder r;
    ASSERT_EQ(Parse(xml, r), nullptr);
    // A self-closing element still gives its end event, so one line makes two calls.
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].number, 197);
    EXPECT_EQ(r.calls[1].number, 40);
    const Call& c = r.calls[0];
    EXPECT_EQ(ParamOf(c, "name").text, "Font 1");
    EXPECT_EQ(ParamOf(c, "itemID").text, "50539a3b-00000039");
    EXPECT_EQ(ParamOf(c, "id").i, 1);
    EXPECT_EQ(ParamOf(c, "sourceLastImported").i, 1347656251);
    EXPECT_EQ(ParamOf(c, "embedRanges").text, "1|2|4|3");
    EXPECT_EQ(ParamOf(c, "fontValue").i, -1);  // the value the earlier form fixes
    EXPECT_TRUE(ParamOf(c, "itemText2").null);
}

TEST(WadrelEventReader, ColoursFollowTheShortForms)
{
    struct Case {
        const char* value;
        int r, g, b;
    };
    // The "#" is optional and a short value fills from the right: "ff" counts as 0000ff, which
    // gives blue 255, and "1" gives blue 1. In "#ff8000" the middle pair 80 is 128.
    const Case cases[] = {{"#ff8000", 255, 128, 0}, {"ff", 0, 0, 255}, {"#FFFFFF", 255, 255, 255}, {"1", 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Recorder r;
        ASSERT_EQ(Parse(std::string("<SolidColor color=\"") + c.value + "\" alpha=\"1\"/>", r), nullptr);
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0].number, 71);
        EXPECT_EQ(r.calls[0].values[0].i, c.r);
        EXPECT_EQ(r.calls[0].values[1].i, c.g);
        EXPECT_EQ(r.calls[0].values[2].i, c.b);
    }
}

TEST(WadrelEventReader, LaterFormsAreToldApartByTheirOwnAttributes)
{
    Recorder r;
    // An attribute's presence can pick the form even when its value is empty: timelineText=""
    // turns events 23 and 24 into 203 and 204. In the same way, the symbol instance with visible
    // moves from 53 and 54 to 211 and 212.
    ASSERT_EQ(Parse("<property9><DOMTimeline name=\"a\"/><DOMTimeline name=\"b\" timelineText=\"\"/>"
                    "<DOMSymbolInstance libraryItemName=\"s\"/><DOMSymbolInstance visible=\"true\"/></property9>",
                    r),
              nullptr);
    std::vector<int> numbers;
    for (const Call& c : r.calls) {
        numbers.push_back(c.number);
    }
    EXPECT_EQ(numbers, (std::vector<int>{5, 23, 24, 203, 204, 53, 54, 211, 212, 6}));
}

TEST(WadrelEventReader, UnknownElementsArePrototypeElements)
{
    Recorder r;
    ASSERT_EQ(Parse("<sceneDataBindingXML namespaceURI=\"urn:x\" other=\"1\">text</sceneDataBindingXML>", r),
              nullptr);
    // The element's name and namespace come again with the end event, but at other positions: the
    // namespace is value 3 at the start and value 2 at the end.
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].number, 194);
    EXPECT_EQ(r.calls[0].values[0].text, "sceneDataBindingXML");
    EXPECT_EQ(r.calls[0].values[3].text, "urn:x");
    EXPECT_EQ(r.calls[1].number, 108);
    EXPECT_EQ(r.calls[2].number, 195);
    EXPECT_EQ(r.calls[2].values[0].text, "sceneDataBindingXML");
    EXPECT_TRUE(r.calls[2].values[1].null);
    EXPECT_EQ(r.calls[2].values[2].text, "urn:x");
}

TEST(WadrelEventReader, AnEventErrorStopsTheParseAndIsReturned)
{
    // The error lives on this stack frame and is compared by address, so the reader must hand back
    // the very pointer it was given, not a copy.
    xqelt::QELTError stop(xqelt::kQELTErrorReader, 99, xqelt::kQELTSeverityError);
    Recorder r;
    r.failAt = 26;
    r.failure = &stop;
    // Event 26 closes the layer. The second root after it would itself be an error, so getting
    // &stop back also shows that parsing ended at the failing event.
    EXPECT_EQ(Parse("<DOMLayer name=\"a\"></DOMLayer><never/>", r), &stop);
    Recorder r2;
    r2.failAt = 25;
    r2.failure = &stop;
    EXPECT_EQ(Parse("<DOMLayer name=\"a\"><DOMFrame/></DOMLayer>", r2), &stop);
    // The recorder stores a call before answering with the failure, so the layer's start is
    // counted and the frame inside it must not be.
    EXPECT_EQ(r2.calls.size(), 1u);
}

// One damaged input and what its error record must say. The message has to contain `mentions`, and
// the kind is compared even when it is 0.
struct Damaged {
    const char* what;
    std::string xml;
    int64_t kind;
    int64_t number;  // 0: any
    int line;
    const char* mentions;
};

// Builds well-formed nesting, so depth is the only reason left for refusing it.
std::string Nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i) {
        s += "<DOMGroup>";
    }
    for (int i = 0; i < depth; ++i) {
        s += "</DOMGroup>";
    }
    return s;
}

TEST(WadrelEventReader, DamagedFilesFailWithTheElementAndLine)
{
    const Damaged cases[] = {
        {"a bad integer", "<property1>\n\n<DOMLayer name=\"x\" parentLayerIndex=\"12abc\"/></property1>", 1, 15, 3,
         "<DOMLayer>: attribute \"parentLayerIndex\""},
        {"an integer out of range", "<DOMFrame index=\"2147483648\"/>", 1, 15, 1, "index"},
        {"a bad real", "<Point x=\"1.2.3\" y=\"0\"/>", 1, 15, 1, "<Point>"},
        {"a bad colour", "<SolidColor color=\"#12345G\"/>", 1, 15, 1, "color"},
        {"a bad flag", "<DOMShape locked=\"yes\"/>", 1, 15, 1, "locked"},
        {"a short matrix", "<DOMThreeDObject matrix3D=\"1 2 3\"/>", 1, 15, 1, "matrix3D"},
        {"too deep", Nested(kMaxDepth + 5), 1, 20, 1, "<DOMGroup>"},
        {"an element inside markup", "<a><MarkupXML><b/></MarkupXML></a>", 1, 24, 1, "<b>"},
        {"a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]>\n<a>&e;</a>", 1, 22, 1, "document type"},
        {"an external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", 1, 22, 1,
         "document type"},
        {"an undeclared entity", "<a>\n&e;</a>", 0, 0, 2, "line 2"},
        {"an unclosed element", "<a>\n<DOMLayer>\n</a>", 0, 0, 3, "line 3"},
        {"not XML", "\x01\x02garbage", 0, 0, 1, "line 1"},
        {"broken UTF-8", "<a>\n\xC3(</a>", 0, 0, 2, "line 2"},
        {"an empty file", "", 0, 0, 1, "test.xml"},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        xqelt::QELTError* e = Parse(c.xml, r);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_type, c.kind);
        if (c.number != 0) {
            EXPECT_EQ(e->m_number, c.number);
        }
        EXPECT_EQ(e->m_severity, xqelt::kQELTSeverityError);
        // The line is not compared for the empty file, which has no content to point at.
        if (c.line > 0 && c.xml.size() > 0) {
            EXPECT_EQ(e->m_line, c.line) << e->m_message;
        }
        ASSERT_NE(e->m_message, nullptr);
        EXPECT_NE(std::string(e->m_message).find(c.mentions), std::string::npos) << e->m_message;
    }
}

TEST(WadrelEventReader, AnInvalidValueNamesTheAttributeInItsRecord)
{
    Recorder r;
    xqelt::QELTError* e = Parse("<DOMFrame duration=\"many\"/>", r);
    ASSERT_NE(e, nullptr);
    // The extra words are 64-bit integers that here carry pointers to texts, first the attribute's
    // name and then its value. Both must still be readable after the parse has returned.
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<intptr_t>(e->m_extra[1])), "duration");
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<intptr_t>(e->m_extra[2])), "many");
}

TEST(WadrelEventReader, OversizedValuesAreRefused)
{
    Recorder r;
    // One byte over the limit, the smallest size that must be refused.
    const std::string big(kMaxAttributeBytes + 1, 'a');
    xqelt::QELTError* e = Parse("<Task name=\"" + big + "\"/>", r);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_type, xqelt::kQELTErrorReader);
    EXPECT_EQ(e->m_number, 21);
    EXPECT_NE(std::string(e->m_message).find("<Task>"), std::string::npos);
    // The refusal comes before the element's event, so the table is never called with the
    // oversized text.
    EXPECT_TRUE(r.calls.empty());
}

TEST(WadrelEventReader, AShortReaderTableIsRefused)
{
    // Word 0 claims 221, one less than the 222 of the writer table, and the other words are null.
    // The length therefore has to be checked before any word is called.
    WadrelWord table[kTableLength] = {};
    table[0] = reinterpret_cast<WadrelWord>(uintptr_t(221));
    xqelt::QELTError* e = ParseXml("<a/>", 4, table, nullptr, "x.xml");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_number, 26);
}

}  // namespace
}  // namespace wadrel::events::testing
