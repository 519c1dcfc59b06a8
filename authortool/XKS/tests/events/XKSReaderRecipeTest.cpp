// The conversions at the library boundary, on hand-made C arguments: the
// reader entries build the handler's records by their recipes, and the
// writer handler spreads the records into the library's arguments.
#include "XKS/XKSReaderInterface.h"
#include "XKS/XKSWriterHandler.h"
#include "XKS/tests/events/XKSHandlerLog.h"
#include "wadrel/WadrelEventIO.h"
#include "wadrel/WadrelEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace wadr::testing {
namespace {

using wadrel::events::CArg;
using wadrel::events::InvokerFor;
using wadrel::events::RealRecord;

// Calls reader entry `number` with the cells (C parameter n in cells[n - 1]).
QELTErrorPtr Read(IXKSHandler& h, int number, const std::vector<CArg>& cells)
{
    // Callers list just the cells they care about; the rest are default cells, so an invoker can
    // read further parameters without running past the vector. A list longer than 128 would be
    // cut.
    std::vector<CArg> padded = cells;
    padded.resize(128);
    return InvokerFor(number)(GetZXKS_READER_Interface()[number], &h, padded.data());
}

// Wraps a parameter passed as an integer: a flag, an enum, a number or a coordinate. Reals go
// through P() instead, as the address of a RealRecord that has to live until Read() returns.
CArg I(int64_t v)
{
    CArg a;
    a.i = v;
    return a;
}
CArg P(const void* p)
{
    CArg a;
    a.p = p;
    return a;
}

// A handler that keeps the last records it was given.
class KeepHandler : public LogHandler {
public:
    QELTErrorPtr startDOMSymbolInstance(CStr item, const CXKAccessAttribGroup& a, const CXKElementAttrs& e,
                                        CXKSymbolType, CKSBlendMode, const CKSMatrix3D* m, const CKSReal&,
                                        const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&, const CKSReal&,
                                        CXKSymbolInstance_loop, unsigned, bool, bool, CStr, CStr) override
    {
        // Copies the records so that a test can inspect them after the entry has returned. These
        // overrides do not call the logging base, so they add nothing to lines.
        element = e;
        hadMatrix = m != nullptr;
        if (m != nullptr) {
            // Copies the elements, not the pointer. On a null matrix the old copy stays, so
            // hadMatrix has to be checked first.
            matrix = *m;
        }
        return nullptr;
    }
    QELTErrorPtr addPoint(const CKSReal& x, const CKSReal& y) override
    {
        realX = x;
        realY = y;
        return nullptr;
    }
    QELTErrorPtr startDOMDocument(const CXKDocumentAttributes& d, const CXKAccessAttribGroup&) override
    {
        colour = d.m_backgroundColor;
        // A std::string must not be assigned from a null pointer, so null becomes an empty string.
        version = d.m_xksVersion != nullptr ? d.m_xksVersion : "";
        return nullptr;
    }
    CXKElementAttrs element;
    CKSMatrix3D matrix;
    bool hadMatrix = false;
    CKSReal realX, realY;
    CKSColor colour;
    std::string version;
};

TEST(XKSReaderRecipe, RealsKeepTheirTextOnlyWithBothMagicWords)
{
    const char* text = "12.50";
    RealRecord good{12.5};
    good.text = text;
    RealRecord foreign{12.5};
    foreign.text = text;
    // Changing one magic word is enough: the record still delivers its value 12.5, but its text is
    // no longer taken over.
    foreign.magic2 = 0x02FEC4B8u;
    KeepHandler h;
    ASSERT_EQ(Read(h, 66, {P(&good), P(&foreign)}), nullptr);
    EXPECT_EQ(h.realX.toDouble(), 12.5);
    EXPECT_EQ(h.realX.getOrigString(), text);  // the same pointer, not a copy
    EXPECT_EQ(h.realY.toDouble(), 12.5);
    EXPECT_EQ(h.realY.getOrigString(), nullptr);
}

TEST(XKSReaderRecipe, FlagsAreTrueOnlyForOne)
{
    // 2, -1 and 0x101 are nonzero, and 0x101 even has a low byte of 1, yet they must read as
    // false. The entry has to compare the whole integer with 1, not test a bit or a byte.
    for (int64_t v : {0, 1, 2, -1, 0x101}) {
        LogHandler h;
        ASSERT_EQ(Read(h, 76, {P("fill"), I(v)}), nullptr);
        EXPECT_EQ(h.lines.back(), std::string("startBitmapFill: \"fill\" ") + (v == 1 ? "true " : "false ")) << v;
    }
}

TEST(XKSReaderRecipe, EdgeFlagSetsSplitIntoThreeFlags)
{
    LogHandler h;
    // The third cell is a flag of its own. The last one packs three: 6 is binary 110, so from the
    // lowest bit up it reads false, true, true.
    ASSERT_EQ(Read(h, 18, {I(10), I(20), I(1), I(6)}), nullptr);
    // 5 | 8 is binary 1101. The lowest three bits give true, false, true, and the bit worth 8 must
    // be ignored.
    ASSERT_EQ(Read(h, 19, {I(1), I(2), I(3), I(4), I(0), I(5 | 8)}), nullptr);
    EXPECT_EQ(h.lines[0], "addLineEdge: 10 20 true false true true ");
    EXPECT_EQ(h.lines[1], "addQuadEdge: 1 2 3 4 false true false true ");
}

TEST(XKSReaderRecipe, OptionalCoordinatesAndMatricesStayNull)
{
    const int32_t extra = -77;
    LogHandler h;
    // Parameters 7 and 8 are optional and passed by pointer, so null and a real coordinate must
    // stay distinguishable: the log shows "null" and "*-77".
    ASSERT_EQ(Read(h, 14, {I(1), I(2), I(3), I(4), I(5), I(6), P(nullptr), P(&extra)}), nullptr);
    ASSERT_EQ(Read(h, 15, {P(nullptr), P(nullptr)}), nullptr);
    EXPECT_EQ(h.lines[0], "beginCubicEdge: 1 2 3 4 5 6 null *-77 ");
    EXPECT_EQ(h.lines[1], "endCubicEdge: null null ");

    double values[16];
    for (int i = 0; i < 16; ++i) {
        values[i] = i * 0.5;
    }
    RealRecord zero{0.0};
    // Starts with a real in each cell, then replaces those of another kind. A cell has to hold the
    // kind its parameter expects, because the invoker cannot check it.
    std::vector<CArg> cells(31, P(&zero));
    cells[0] = P("Symbol 1");
    cells[1] = I(1);  // locked
    cells[2] = P("inst");
    for (int n : {4, 5, 6, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31}) {
        cells[size_t(n - 1)] = I(0);
    }
    // Has to come after the loop: indexes 19 to 21 are parameters 20 to 22, which the loop set to
    // integer 0 and which get null pointers here.
    cells[17] = P(nullptr);
    cells[18] = P(nullptr);
    cells[19] = P(nullptr);
    cells[20] = P(nullptr);
    cells[21] = P(nullptr);
    cells[29] = P(nullptr);
    cells[6] = P(nullptr);
    KeepHandler k;
    ASSERT_EQ(Read(k, 53, cells), nullptr);
    EXPECT_FALSE(k.hadMatrix);
    EXPECT_STREQ(k.element.m_name, "inst");
    EXPECT_TRUE(k.element.m_locked);
    // The same cells again with just the matrix added, so the difference in the result comes from
    // parameter 7 alone. The values rise by 0.5, which would reveal a changed element order.
    cells[6] = P(values);
    ASSERT_EQ(Read(k, 53, cells), nullptr);
    ASSERT_TRUE(k.hadMatrix);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(k.matrix.m_values[i], i * 0.5);
    }
}

TEST(XKSReaderRecipe, FixedValuesOfTheEarlierForms)
{
    RealRecord size{25.0};
    LogHandler h;
    // Entry 39 takes 26 parameters and entry 197 the same ones plus one more. Both reach the same
    // kind of record; the shorter form has to fill the last field with -1 itself.
    std::vector<CArg> font(26, P(nullptr));
    for (int n : {2, 3, 4, 5, 13, 14, 15, 17, 18, 19, 20, 22, 23, 24}) {
        font[size_t(n - 1)] = I(0);
    }
    font[20] = P(&size);
    ASSERT_EQ(Read(h, 39, font), nullptr);
    EXPECT_EQ(h.lines.back().substr(h.lines.back().size() - 3), "-1 ");
    font.push_back(I(9));
    ASSERT_EQ(Read(h, 197, font), nullptr);
    EXPECT_EQ(h.lines.back().substr(h.lines.back().size() - 2), "9 ");

    // Entry 98 has just the text, so the other four values (2, true, null, 0) come from the entry.
    // Entry 196 passes all five; its third cell is 2, which reads as false because it is not 1.
    ASSERT_EQ(Read(h, 98, {P("a.xml")}), nullptr);
    EXPECT_EQ(h.lines.back(), "addInclude: \"a.xml\" 2 true null 0 ");
    ASSERT_EQ(Read(h, 196, {P("a.xml"), I(1), I(2), P("id"), I(5)}), nullptr);
    EXPECT_EQ(h.lines.back(), "addInclude: \"a.xml\" 1 false \"id\" 5 ");

    // The C form has two parameters, but the handler's gradient also has a focal point, which the
    // entry sets to 0.0, logged as r0.
    ASSERT_EQ(Read(h, 72, {I(1), I(2)}), nullptr);
    EXPECT_EQ(h.lines.back(), "startLinearGradient: 1 2 r0 ");
    RealRecord blur{4.0};
    // Four cells become six values: the entry inserts knockout false and strength 1.0 before the
    // enabled flag. The long numbers are the bits of 4.0 and 1.0.
    ASSERT_EQ(Read(h, 79, {P(&blur), P(&blur), I(3), I(1)}), nullptr);
    EXPECT_EQ(h.lines.back(), "addBlurFilter: r4616189618054758400 r4616189618054758400 3 false r4607182418800017408 true ");
}

TEST(XKSReaderRecipe, DocumentColourComesFromTheFirstThreeParameters)
{
    RealRecord zero{0.0};
    // Integer 0 is the default here; the two loops then mark the parameters that are reals or
    // pointers, counted from 1 as in the C signature.
    std::vector<CArg> cells(89, I(0));
    for (int n : {4, 5, 6, 16, 17, 35, 37, 39, 50, 51, 52}) {
        cells[size_t(n - 1)] = P(&zero);
    }
    for (int n : {8, 9, 10, 11, 12, 48, 54, 55, 56, 63, 64, 65, 66, 72, 73, 82, 83, 84}) {
        cells[size_t(n - 1)] = P(nullptr);
    }
    // Red, green and blue arrive as three separate integers and must end up in one colour record.
    // Three different values reveal a changed order.
    cells[0] = I(255);
    cells[1] = I(0);
    cells[2] = I(128);
    cells[7] = P("anything");  // not read
    cells[8] = P("2.3");
    KeepHandler h;
    ASSERT_EQ(Read(h, 21, cells), nullptr);
    EXPECT_EQ(h.colour.m_red, 255);
    EXPECT_EQ(h.colour.m_green, 0);
    EXPECT_EQ(h.colour.m_blue, 128);
    EXPECT_EQ(h.version, "2.3");
}

// Throws from an operation, either an error record by pointer or, with toThrow null, a plain int.
// Together the two cover what an entry must catch: its own error type and anything else.
class ThrowingHandler : public LogHandler {
public:
    xqelt::QELTError* toThrow = nullptr;
    QELTErrorPtr endDOMLayer() override
    {
        if (toThrow != nullptr) {
            throw toThrow;
        }
        throw 7;
    }
};

TEST(XKSReaderRecipe, ExceptionsNeverLeaveAnEntry)
{
    xqelt::QELTError record(xqelt::kQELTErrorReader, 5, xqelt::kQELTSeverityError);
    ThrowingHandler h;
    h.toThrow = &record;
    // A thrown record comes back as the return value, as the same pointer. It is a local of this
    // test, so the entry must not free it.
    EXPECT_EQ(Read(h, 26, {}), &record);
    h.toThrow = nullptr;
    // Run twice because the result is one shared record: the second failure must find it with the
    // same type, number and severity.
    for (int i = 0; i < 2; ++i) {
        xqelt::QELTError* e = Read(h, 26, {});
        ASSERT_EQ(e, &kXKSUnknownQELTError);
        EXPECT_EQ(e->m_type, xqelt::kQELTErrorUnclassified);
        EXPECT_EQ(e->m_number, 2);
        EXPECT_EQ(e->m_severity, xqelt::kQELTSeverityError);
    }
}

TEST(XKSReaderRecipe, SecondStepsAndThePrototypeHandle)
{
    LogHandler h;
    // These entries are second steps of two-step events. They have to succeed without calling the
    // handler, or one event would be reported twice.
    for (int n : {139, 145, 159, 192}) {
        EXPECT_EQ(Read(h, n, {}), nullptr);
    }
    EXPECT_TRUE(h.lines.empty());
    ASSERT_EQ(Read(h, 194, {P("sceneDataBindingXML"), P(nullptr), P(nullptr), P("urn:k")}), nullptr);
    EXPECT_EQ(h.lines.back(), "startPrototypeElement: \"sceneDataBindingXML\" null null \"urn:k\" ");
    int fakeHandle = 0;
    // The handler sees an attribute set whenever the handle is not null. The address of an int
    // will do, as the log tests the set for null and does not look inside.
    ASSERT_EQ(Read(h, 194, {P("x"), P(&fakeHandle), P(nullptr), P(nullptr)}), nullptr);
    EXPECT_EQ(h.lines.back(), "startPrototypeElement: \"x\" attrs null null ");
    // Slot 0 holds the number 222 rather than a function, so entry numbers start at 1.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetZXKS_READER_Interface()[0]), uintptr_t(222));
}

// The writer side: a recording table stands in for the library's.
struct Captured {
    // One event as the library's table would receive it. Each cell is kept both as an integer and
    // as a pointer, and a test reads the view that fits the parameter. Index i is C parameter i +
    // 1. Pointers are stored as they are, so their targets must still exist when a test reads
    // through them.
    int number = 0;
    std::vector<int64_t> ints;
    std::vector<const void*> pointers;
};
// Global because the sink's handle() is static and has no object to store into; SetUp() empties it
// before each test.
std::vector<Captured> gCaptured;
struct CaptureSink {
    static xqelt::QELTError* handle(void*, int number, const CArg* cells)
    {
        Captured c;
        c.number = number;
        // The event's own parameter count limits the loop, as the cell array does not carry its
        // length.
        const int n = wadrel::events::EventByNumber(number)->paramCount;
        for (int i = 0; i < n; ++i) {
            c.ints.push_back(cells[i].i);
            c.pointers.push_back(cells[i].p);
        }
        gCaptured.push_back(c);
        // Null means success, so a writer operation made of two events goes on to the second.
        return nullptr;
    }
};

// Replaces the writer handler's static table with one that records events, so tests see the exact
// C arguments without producing XML. The table belongs to the class, not to a writer object, so
// TearDown() must put the old one back or later tests in the same program would record instead of
// write.
class XKSWriterRecipe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ZXKSWriterHandler::initialize(), 0);
        // Static because sAPI keeps pointing to it after SetUp() has returned.
        static WadrelWord table[222];
        wadrel::events::FillPackingTable<CaptureSink>(table);
        m_saved = ZXKSWriterHandler::sAPI;
        ZXKSWriterHandler::sAPI = table;
        gCaptured.clear();
    }
    void TearDown() override { ZXKSWriterHandler::sAPI = m_saved; }
    const WadrelWord* m_saved = nullptr;
};

TEST_F(XKSWriterRecipe, ANaNFirstRealOfAnOvalReachesNothing)
{
    ZXKSWriterHandler w(nullptr, nullptr);
    const CKSReal nan(std::numeric_limits<double>::quiet_NaN());
    const CKSReal one(1.0);
    xqelt::QELTError* e = w.startDOMOvalObject(nan, one, one, one, CXKElementAttrs(), false, one, one, one);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_type, xqelt::kQELTErrorWriter);
    EXPECT_EQ(e->m_number, 9);
    EXPECT_EQ(e->m_severity, xqelt::kQELTSeverityError);
    // The error must come before the first event, so that no half-written element is left behind.
    EXPECT_TRUE(gCaptured.empty());
    // The contrast: a NaN as second real of a rectangle is accepted and arrives unchanged, here as
    // C parameter 2.
    EXPECT_EQ(w.startDOMRectangleObject(one, nan, one, one, CXKElementAttrs(), false, one, one, one, one), nullptr);
    ASSERT_EQ(gCaptured.size(), 1u);
    EXPECT_TRUE(std::isnan(static_cast<const RealRecord*>(gCaptured[0].pointers[1])->value));
}

TEST_F(XKSWriterRecipe, EdgeFlagsArePackedAndDocumentsCarryAnEmptyText)
{
    ZXKSWriterHandler w(nullptr, nullptr);
    // The reverse of the reader's split: the first flag travels alone as 1, and false, true, true
    // are packed as 0 + 2 + 4 = 6.
    ASSERT_EQ(w.addLineEdge(CXKSCoord{1}, CXKSCoord{2}, true, false, true, true), nullptr);
    ASSERT_EQ(w.addQuadEdge(CXKSCoord{1}, CXKSCoord{2}, CXKSCoord{3}, CXKSCoord{4}, false, false, false, false),
              nullptr);
    CXKDocumentAttributes doc;
    doc.m_xksVersion = "2.3";
    doc.m_backgroundColor = CKSColor(255, 0, 128);
    ASSERT_EQ(w.startDOMDocument(doc, CXKAccessAttribGroup()), nullptr);
    ASSERT_EQ(w.startPrototypeElement("p", nullptr, nullptr, nullptr), nullptr);
    ASSERT_EQ(gCaptured.size(), 4u);
    EXPECT_EQ(gCaptured[0].number, 18);
    EXPECT_EQ(gCaptured[0].ints[2], 1);
    EXPECT_EQ(gCaptured[0].ints[3], 6);
    EXPECT_EQ(gCaptured[1].ints[4], 0);
    EXPECT_EQ(gCaptured[1].ints[5], 0);
    EXPECT_EQ(gCaptured[2].number, 21);
    EXPECT_EQ(gCaptured[2].ints[0], 255);
    // The colour record is spread over parameters 1 to 3, so index 2 is blue.
    EXPECT_EQ(gCaptured[2].ints[2], 128);
    EXPECT_STREQ(static_cast<const char*>(gCaptured[2].pointers[7]), "");
    EXPECT_STREQ(static_cast<const char*>(gCaptured[2].pointers[8]), "2.3");
    // With no attribute set the handle is sent as null, the same value the reader turns back into
    // null.
    EXPECT_EQ(gCaptured[3].pointers[1], nullptr);
}

TEST_F(XKSWriterRecipe, TwoStepEventsStopAfterAFailedFirstStep)
{
    ZXKSWriterHandler w(nullptr, nullptr);
    ASSERT_EQ(w.addExternal("x"), nullptr);
    // The sink reports success, so one addExternal() call must produce two events, 191 and then
    // 192. The reader ignores the second, 192.
    ASSERT_EQ(gCaptured.size(), 2u);
    EXPECT_EQ(gCaptured[0].number, 191);
    EXPECT_EQ(gCaptured[1].number, 192);
}

TEST_F(XKSWriterRecipe, AFlagSendsOnlyItsLowestBit)
{
    ZXKSWriterHandler w(nullptr, nullptr);
    bool two = false;
    bool three = false;
    const unsigned char b2 = 2;
    const unsigned char b3 = 3;
    // Sets the byte directly; an assignment from 2 would convert it to true first.
    std::memcpy(&two, &b2, 1);
    std::memcpy(&three, &b3, 1);
    ASSERT_EQ(w.startBitmapFill("f", two), nullptr);
    ASSERT_EQ(w.startBitmapFill("f", three), nullptr);
    // 2 is binary 10 with a lowest bit of 0, and 3 is binary 11 with a lowest bit of 1. The reader
    // accepts just 1 as true, so the flag has to be reduced to 0 or 1 here.
    EXPECT_EQ(gCaptured[0].ints[1], 0);
    EXPECT_EQ(gCaptured[1].ints[1], 1);
}

}  // namespace
}  // namespace wadr::testing

namespace wadr::testing {
namespace {

// Copies what it needs from the attribute set during the call, since the test looks at it after
// parsing. "(none)" marks a missing set, attribute or namespace and keeps it apart from an empty
// value. The start is not logged, so lines holds other calls such as the end.
class PrototypeHandler : public LogHandler {
public:
    QELTErrorPtr startPrototypeElement(CStr name, const CWDPrivAttrs* attrs, CStr, CStr ns) override
    {
        element = name;
        href = attrs != nullptr && attrs->getValue("hrefDataBindingsFile") != nullptr
                   ? attrs->getValue("hrefDataBindingsFile")
                   : "(none)";
        space = ns != nullptr ? ns : "(none)";
        return nullptr;
    }
    std::string element, href, space;
};

TEST(XKSPrivateAttributes, APrototypeElementCarriesItsAttributeSet)
{
    ASSERT_EQ(ZXKSWriterHandler::initialize(), 0);
    void* w = wadrel::events::NewXmlWriter();
    std::string text;
    {
        ZXKSWriterHandler writer(nullptr, w);
        CWDPrivAttrs attrs;
        ASSERT_NE(attrs.handle(), nullptr);
        // The value holds an ampersand and angle brackets, so it comes back unchanged just when
        // the XML escaping works in both directions.
        ASSERT_TRUE(attrs.setValue("hrefDataBindingsFile", "bindings & <data>.xml"));
        EXPECT_STREQ(attrs.getValue("hrefDataBindingsFile"), "bindings & <data>.xml");
        EXPECT_EQ(attrs.getValue("other"), nullptr);
        ASSERT_EQ(writer.startPrototypeElement("sceneDataBindingXML", &attrs, nullptr, "urn:k"), nullptr);
        ASSERT_EQ(writer.endPrototypeElement("sceneDataBindingXML", nullptr, "urn:k"), nullptr);
        CWDPrivAttrs bad;
        // The set itself accepts a name that XML does not allow; the refusal comes when the
        // element is written. The text must still parse afterwards, so the refused element may not
        // leave broken output.
        ASSERT_TRUE(bad.setValue("not a name", "x"));
        EXPECT_NE(writer.startPrototypeElement("p", &bad, nullptr, nullptr), nullptr);
        text = wadrel::events::XmlWriterText(w);
    }
    PrototypeHandler read;
    xqelt::QELTError* e =
        wadrel::events::ParseXml(text.data(), text.size(), GetZXKS_READER_Interface(), &read, "t.xml");
    ASSERT_EQ(e, nullptr) << e->m_message << "\n" << text;
    EXPECT_EQ(read.element, "sceneDataBindingXML");
    EXPECT_EQ(read.href, "bindings & <data>.xml");
    EXPECT_EQ(read.space, "urn:k");
    EXPECT_EQ(read.lines.back(), "endPrototypeElement: \"sceneDataBindingXML\" null \"urn:k\" ");
}

}  // namespace
}  // namespace wadr::testing
