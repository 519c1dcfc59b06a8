// Text flows: the attribute records and their argument blocks, the writer
// handler against a recording table, the reader entries called with
// blocks, the library's table, and flows written and read back through the
// library (streams of an open document, the markup of a document file),
// with xmllint reading what was written.
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/VeldsparReaderInterface.h"
#include "XKS/VeldsparWriterHandler.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSNullHandler.h"
#include "XKS/tests/XKSTestSupport.h"
#include "wadrel/WadrelPrivAttrs.h"
#include "wadrel/WadrelVeldspar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace wadr::veldspartest {
namespace {

namespace vs = wadrel::veldspar;
using wadrel::events::CArg;
using wadrel::events::RealRecord;

// ---------------------------------------------------------------------------
// Records

TEST(VeldsparRecords, NumbersThatMayBePercentagesReadFromText)
{
    struct Case {
        const char* text;
        double value;
        bool percent;
    };
    // The number is read from the front of the text and the percent mark counts only right after
    // it. "%" has no digits, so it gives 0 with the mark set, "50%px" gives 50 with the mark and
    // drops the rest, and "7.5pt" keeps 7.5 and loses its unit.
    const Case cases[] = {{"120%", 120, true}, {"12", 12, false}, {"%", 0, true},        {"abc", 0, false},
                          {"50%px", 50, true}, {" -2.5e1%", -25, true}, {"7.5pt", 7.5, false}};
    for (const Case& c : cases) {
        const CVeldsparDoublePercentUnion u(c.text);
        EXPECT_DOUBLE_EQ(u.value.toDouble(), c.value) << c.text;
        EXPECT_EQ(u.isPercent, c.percent) << c.text;
        EXPECT_EQ(u.value.getOrigString(), nullptr) << "the text is not kept";
    }
}

TEST(VeldsparRecords, InitialValuesOfTheFourRecords)
{
    const CVeldsparTextLeafAttrs leaf;
    EXPECT_STREQ(leaf.fontFamily, "Arial");
    EXPECT_EQ(leaf.fontSize.toDouble(), 12);
    EXPECT_EQ(leaf.leafCode3, 2);
    EXPECT_EQ(leaf.lineHeight.value.toDouble(), 120);
    EXPECT_TRUE(leaf.lineHeight.isPercent);
    EXPECT_EQ(leaf.textAlpha.toDouble(), 1);
    EXPECT_EQ(leaf.backgroundAlpha.toDouble(), 1);
    EXPECT_EQ(leaf.leafCode5, 2);
    EXPECT_EQ(leaf.leafCode7, 1);
    EXPECT_EQ(leaf.leafCode13, 1);
    EXPECT_STREQ(leaf.locale, "en");
    EXPECT_FALSE(leaf.baselineShift.isPercent);
    const CVeldsparParagraphAttrs paragraph;
    EXPECT_STREQ(paragraph.paragraphText, "");
    const CVeldsparTextFlowAttrs flow;
    EXPECT_EQ(flow.columnGap.toDouble(), 20);
    // The three codes are checked by their sum alone, so a failure here does not tell which of
    // them moved.
    EXPECT_EQ(flow.flowCode8 + flow.flowCode10 + flow.flowCode11, 3);
    const CTessalGroupAttributes group;
    EXPECT_STREQ(group.groupText, "undefined");
    EXPECT_TRUE(group.groupFlag1);
    EXPECT_EQ(group.groupValue2.toDouble() + group.groupValue3.toDouble() + group.groupValue6.toDouble(), 3);
}

TEST(VeldsparRecords, BaselineShiftColoursAndBooleansInTheLeafBlock)
{
    // Cells hold pointers to real records rather than the numbers themselves. The store owns those
    // records, so it has to live as long as the cells are read.
    veldsparblocks::RealStore store;
    CArg cells[veldsparblocks::kLeafCells];
    CVeldsparTextLeafAttrs leaf;
    leaf.baselineShift = CVeldsparDoublePercentUnion("50%");
    leaf.color = CKSColor(300, 2, 3);
    veldsparblocks::Flatten(leaf, cells, store);
    EXPECT_EQ(cells[0].p, nullptr) << "the reserved pointer";
    // The shift takes two neighbouring cells: 21 holds a code and 22 the number. A shift of "50%"
    // goes as the percent code in 21 and 50 in 22, so the mark needs no cell of its own.
    EXPECT_EQ(cells[21].i, vs::kBaselineShiftPercent);
    EXPECT_EQ(static_cast<const RealRecord*>(cells[22].p)->value, 50);
    EXPECT_EQ(cells[10].i, 300) << "a component goes zero-extended";
    // A keyword takes the place of the number and its percent mark.
    leaf.baselineShiftCode = 7;
    // Starts the store from its beginning again, so the second flattening reuses the slots of the
    // first. Pointers kept from the earlier cells must not be read as the old values after this.
    store.used = 0;
    veldsparblocks::Flatten(leaf, cells, store);
    // The record still holds "50%" from above, yet the 7 wins in cell 21.
    EXPECT_EQ(cells[21].i, 7);

    // Reading: the percent code becomes a mark, colours keep their low 8
    // bits, booleans are true only for 1, a real with a wrong magic word
    // keeps its value without text.
    cells[21].i = vs::kBaselineShiftPercent;
    // 300 is 0x12C, so its low 8 bits are 0x2C, which is the 44 expected in m_red below.
    // Flattening let the same 300 through whole, so the narrowing belongs to the reading side.
    cells[10].i = 300;
    cells[9].i = 2;
    // Only one magic word is spoiled. The value 9 must still arrive, while the text "9.0" must be
    // ignored, which is why getOrigString is expected to be null.
    RealRecord odd;
    odd.value = 9;
    odd.text = "9.0";
    odd.magic1 = 1;
    cells[2].p = &odd;
    // Null text cells must not overwrite the record. The family and the locale stay at "Arial" and
    // "en" because the record below starts out with them.
    cells[1].p = nullptr;
    cells[29].p = nullptr;
    CVeldsparTextLeafAttrs back;
    veldsparblocks::Fill(back, cells);
    EXPECT_EQ(back.baselineShiftCode, 0);
    EXPECT_TRUE(back.baselineShift.isPercent);
    EXPECT_EQ(back.color.m_red, 44);
    EXPECT_FALSE(back.leafFlag);
    EXPECT_EQ(back.fontSize.toDouble(), 9);
    EXPECT_EQ(back.fontSize.getOrigString(), nullptr);
    EXPECT_STREQ(back.fontFamily, "Arial");
    EXPECT_STREQ(back.locale, "en");
}

// ---------------------------------------------------------------------------
// The writer handler against a recording table

struct Call {
    int word = 0;
    const void* writer = nullptr;
    std::vector<CArg> cells;
};
// The sink's entry is a static function without a place for state, so the calls are gathered in
// this global. The fixture clears it before a test, and a test may clear it again to look at one
// step alone.
std::vector<Call> gCalls;

struct RecordSink {
    // Stands in for the library at the far end of the table. It answers null, which means no
    // error, so the handler under test carries on as if the call had worked.
    static xqelt::QELTError* handle(void* writer, int word, const CArg* cells)
    {
        Call c;
        c.word = word;
        c.writer = writer;
        const vs::Event* e = vs::EventOf(word);
        // The event's description tells how many cells the word has, as the array carries no
        // length. The copy is shallow: texts, reals and handles are kept as pointers, not
        // duplicated.
        c.cells.assign(cells, cells + e->count);
        gCalls.push_back(c);
        return nullptr;
    }
};

const WadrelWord* RecordingTable()
{
    // The lambda runs once, on first use, and the words are static, so the pointer stays valid for
    // the whole program and can be left in sAPI between calls.
    static const WadrelWord* table = [] {
        static WadrelWord words[vs::kTableLength];
        vs::FillPackingTable<RecordSink>(words);
        return words;
    }();
    return table;
}

class VeldsparRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the swap: it makes sure that sAPI holds the library's own table, so
        // that the pointer saved on the next line is worth restoring.
        ASSERT_EQ(ZVeldsparWriterHandler::initialize(), 0);
        m_saved = ZVeldsparWriterHandler::sAPI;
        // sAPI is shared by all writer handlers in the process. While the recording table is in
        // place no handler reaches the library, so TearDown must put the saved one back for the
        // tests that write real text.
        ZVeldsparWriterHandler::sAPI = RecordingTable();
        gCalls.clear();
    }
    void TearDown() override { ZVeldsparWriterHandler::sAPI = m_saved; }
    const WadrelWord* m_saved = nullptr;
    // Only the address matters. It serves as the writer object, and the tests compare it with the
    // first argument that each recorded call received.
    int m_writer = 0;
};

TEST_F(VeldsparRecording, CallsReachTheirWordsWithFlagsHandlesAndTextsAsTheyGo)
{
    // Made with new because the test ends by deleting it and checking the call the destructor
    // makes. A handler on the stack would make that call after the last check.
    auto* h = new ZVeldsparWriterHandler(nullptr, &m_writer);
    const CVeldsparTextLeafAttrs leaf;
    const CVeldsparParagraphAttrs paragraph;
    EXPECT_EQ(h->handleError(xqelt::kQELTErrorReader, xqelt::QELTError()), nullptr);
    EXPECT_EQ(h->preserveParser(nullptr), nullptr);
    EXPECT_TRUE(gCalls.empty()) << "no table call for these two";

    CWDPrivAttrs attrs;
    attrs.setValue("id", "first");
    h->start_p(paragraph, leaf, &attrs, true);
    h->end_p(true);
    h->start_span(leaf, nullptr, true);
    h->end_span(true);
    h->start_a(leaf, nullptr, nullptr, nullptr);
    // Gives two sizes, one with a percent mark and one without, so that both values of the mark
    // show up in the cells read below.
    h->add_img(leaf, CVeldsparNumberOrAuto(3), CVeldsparDoublePercentUnion("40%"), CVeldsparNumberOrAuto(0),
               CVeldsparDoublePercentUnion("12"), "pic.png", nullptr);
    h->startUnknownVeldsparTag("x", nullptr);
    // Seven calls follow the two that stay silent: two for the paragraph, two for the span, and
    // one each for the link, the image and the unknown tag. The checks below index by that order.
    ASSERT_EQ(gCalls.size(), 7u);
    // Blocks are laid out one after the other, so the handle of a paragraph comes right after the
    // paragraph block and the leaf block, and its flag one cell later.
    const int p = veldsparblocks::kParagraphCells + veldsparblocks::kLeafCells;
    EXPECT_EQ(gCalls[0].word, 7);
    EXPECT_EQ(gCalls[0].writer, &m_writer);
    EXPECT_EQ(gCalls[0].cells[size_t(p)].p, attrs.handle());
    EXPECT_EQ(gCalls[0].cells[size_t(p) + 1].i, 0) << "the paragraph flag always goes as 0";
    EXPECT_EQ(gCalls[1].cells[0].i, 0);
    // A span has only the leaf block in front, so its handle sits at l and its flag at l + 1. For
    // a link the same two cells hold the two texts, both passed as null here.
    const size_t l = veldsparblocks::kLeafCells;
    EXPECT_EQ(gCalls[2].cells[l].p, nullptr) << "no private attributes: a null handle";
    EXPECT_EQ(gCalls[2].cells[l + 1].i, 1);
    EXPECT_EQ(gCalls[3].cells[0].i, 1);
    EXPECT_EQ(gCalls[4].cells[l].p, nullptr);
    EXPECT_EQ(gCalls[4].cells[l + 1].p, nullptr);
    // After the leaf block a size takes three cells: the number or auto, the real, and the percent
    // mark. The first size fills l to l + 2 and the second l + 3 to l + 5, which leaves the source
    // at l + 6.
    const auto& img = gCalls[5].cells;
    EXPECT_EQ(img[l].i, 3);
    EXPECT_EQ(static_cast<const RealRecord*>(img[l + 1].p)->value, 40);
    EXPECT_EQ(img[l + 2].i, 1);
    EXPECT_EQ(img[l + 5].i, 0);
    EXPECT_STREQ(static_cast<const char*>(img[l + 6].p), "pic.png");
    EXPECT_EQ(gCalls[6].cells[1].p, nullptr);

    // Deleting makes one call: word 2 with a null second argument.
    gCalls.clear();
    delete h;
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].word, 2);
    EXPECT_EQ(gCalls[0].writer, &m_writer);
    EXPECT_EQ(gCalls[0].cells[0].p, nullptr);
    EXPECT_EQ(ZVeldsparWriterHandler::sAllocator, nullptr);
}

// The library's table, changed in its count word for a while.
struct LibraryCount {
    // Writes into the library's own table, not a copy, so whatever asks for the table meanwhile
    // sees the false count. Word 0 is typed as a pointer but carries a plain number, hence the
    // cast.
    explicit LibraryCount(uintptr_t count)
    {
        const WadrelWord* table = nullptr;
        EXPECT_EQ(Wadrel_GetAPI(wadrel::kAPIVeldsparWriter, &table), 0);
        m_word = const_cast<WadrelWord*>(table);
        m_saved = m_word[0];
        m_word[0] = reinterpret_cast<WadrelWord>(count);
    }
    // Restoring in the destructor keeps the change inside a block, even when a check in that block
    // fails, so later tests find the true count.
    ~LibraryCount() { m_word[0] = m_saved; }
    WadrelWord* m_word;
    WadrelWord m_saved;
};

TEST(VeldsparWriterLibrary, TheTableIsFetchedOnceAndOnlyWhenLongEnough)
{
    // The test empties sAPI to make initialize ask the library again. The old pointer is kept
    // because other tests may already have set it.
    const WadrelWord* had = ZVeldsparWriterHandler::sAPI;
    ZVeldsparWriterHandler::sAPI = nullptr;
    {
        // A count of 28 is one short of the 29 words of the reader's table. The refusal must leave
        // sAPI null, as a half-accepted table would make the next initialize believe that it is
        // done.
        LibraryCount shortTable(28);
        EXPECT_EQ(ZVeldsparWriterHandler::initialize(), wadrel::kStatusTableTooShort);
        EXPECT_EQ(ZVeldsparWriterHandler::sAPI, nullptr);
    }
    {
        // A longer table is accepted, so a library that adds words at the end still works. The
        // words are copied into sInterface, count included, which is why the 40 shows up there.
        LibraryCount longer(40);
        EXPECT_EQ(ZVeldsparWriterHandler::initialize(), 0);
        EXPECT_EQ(ZVeldsparWriterHandler::sAPI, ZVeldsparWriterHandler::sInterface);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ZVeldsparWriterHandler::sInterface[0]), 40u);
    }
    {
        LibraryCount shortTable(28);
        // sAPI is set by now, so initialize returns before it looks at the table and the short
        // count goes unseen.
        EXPECT_EQ(ZVeldsparWriterHandler::initialize(), 0) << "not asked again";
    }
    // LibraryCount mends the library's table only. The handler's copy still says 40 and has to be
    // set right by hand.
    ZVeldsparWriterHandler::sInterface[0] = reinterpret_cast<WadrelWord>(uintptr_t(vs::kTableLength));
    // Null here means that no earlier test had fetched the table. sAPI then stays on the copy made
    // above, which is complete, so nothing needs to be undone.
    if (had != nullptr) {
        ZVeldsparWriterHandler::sAPI = had;
    }
}

// ---------------------------------------------------------------------------
// The reader entries

// A handler that logs every call as a line of text.
class LogHandler : public IVeldsparHandler {
public:
    std::vector<std::string> lines;
    // Starts at an address that is neither null nor a real object, so a test that expects null
    // proves that the handler was called and stored it. It must never be followed.
    const CWDPrivAttrs* lastAttrs = reinterpret_cast<const CWDPrivAttrs*>(1);
    void* lastHandle = nullptr;
    CTessalGroupAttributes lastGroup;
    CVeldsparTextLeafAttrs lastLeaf;
    bool lastFlag = false;
    // Runs after the line has been logged and decides the answer: it may return an error or throw.
    // Left empty, the handler answers null.
    std::function<QELTErrorPtr()> throwing;

    // Prints six significant digits and ignores the original text, so a 3 that was written as
    // "3.0" logs as "3" on both sides of a comparison.
    static std::string R(const CKSReal& r)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%g", r.toDouble());
        return text;
    }
    static std::string P(const CVeldsparDoublePercentUnion& u) { return R(u.value) + (u.isPercent ? "%" : ""); }
    // Null and empty stay apart: null logs as the bare word and an empty text as two quotes.
    // Quotes inside the text are not escaped, so a line can only be cut at its first and last
    // quote.
    static std::string S(CStr s) { return s != nullptr ? std::string("\"") + s + "\"" : "null"; }
    static std::string C(const CKSColor& c)
    {
        return std::to_string(c.m_red) + "," + std::to_string(c.m_green) + "," + std::to_string(c.m_blue);
    }
    // Logs "-" both for a null pointer and for a wrapper whose handle is null. The two must look
    // alike, because a flow sent directly passes null pointers where the reader passes wrappers
    // around null handles. A real list logs like "id=flow1;".
    std::string A(const CWDPrivAttrs* a)
    {
        lastAttrs = a;
        lastHandle = a != nullptr ? a->handle() : nullptr;
        if (a == nullptr || a->handle() == nullptr)
            return "-";
        std::string out;
        // The pairs are read through the private attributes' own function table, using the raw
        // handle, as a library on the other side of the interface would do it.
        const WadrelWord* t = wadrel::privattrs::Table();
        int32_t count = 0;
        reinterpret_cast<wadrel::privattrs::CountFn>(const_cast<void*>(t[wadrel::privattrs::kCount]))(a->handle(),
                                                                                                    &count);
        for (int32_t k = 0; k < count; ++k) {
            const char* n = nullptr;
            const char* v = nullptr;
            reinterpret_cast<wadrel::privattrs::AtFn>(const_cast<void*>(t[wadrel::privattrs::kAt]))(a->handle(), k, &n,
                                                                                                  &v);
            out += std::string(n) + "=" + v + ";";
        }
        return out;
    }
    // Keeps a copy for tests that look at single members and logs a selection of them. A member
    // left out of this string is not compared by the round trips, so a new one has to be added
    // here to be covered.
    std::string L(const CVeldsparTextLeafAttrs& l)
    {
        lastLeaf = l;
        return "leaf(" + S(l.fontFamily) + " " + R(l.fontSize) + " " + P(l.lineHeight) + " " + C(l.color) + " " +
               R(l.textAlpha) + " " + std::to_string(l.leafCode3) + " " + std::to_string(l.leafFlag) + " " +
               std::to_string(l.baselineShiftCode) + ":" + P(l.baselineShift) + " " + S(l.locale) + " " +
               P(l.trackingLeft) + " " + C(l.backgroundColor) + " " + std::to_string(l.leafCode15) + ")";
    }
    static std::string Pa(const CVeldsparParagraphAttrs& p)
    {
        return "para(" + std::to_string(p.paragraphCode1) + " " + R(p.textIndent) + " " + R(p.paragraphSpaceAfter) +
               " " + std::to_string(p.paragraphCode7) + " " + S(p.paragraphText) + ")";
    }
    static std::string F(const CVeldsparTextFlowAttrs& f)
    {
        return "flow(" + std::to_string(f.flowCode1) + " " + R(f.paddingLeft) + " " + R(f.columnGap) + " " +
               std::to_string(f.flowCode11) + " " + R(f.firstBaselineOffset) + ")";
    }
    // Every handler method ends here, so setting throwing changes the answer of whichever event
    // comes next.
    QELTErrorPtr add(std::string line)
    {
        lines.push_back(std::move(line));
        return throwing ? throwing() : nullptr;
    }

    QELTErrorPtr handleError(xqelt::QELTError_type, const xqelt::QELTError&) override { return add("handleError"); }
    QELTErrorPtr preserveParser(const void*) override { return add("preserveParser"); }
    QELTErrorPtr startTextFlow(const CTessalGroupAttributes& g, const CVeldsparTextFlowAttrs& f,
                               const CVeldsparParagraphAttrs& p, const CVeldsparTextLeafAttrs& l,
                               const CWDPrivAttrs* a) override
    {
        lastGroup = g;
        return add("TextFlow group(" + R(g.groupValue1) + " " + R(g.groupValue2) + " " + S(g.groupText) + " " +
                   std::to_string(g.groupFlag1) + std::to_string(g.groupFlag2) + ") " + F(f) + " " + Pa(p) + " " +
                   L(l) + " " + A(a));
    }
    QELTErrorPtr endTextFlow() override { return add("/TextFlow"); }
    QELTErrorPtr start_div(const CVeldsparTextFlowAttrs& f, const CVeldsparParagraphAttrs& p,
                           const CVeldsparTextLeafAttrs& l, const CWDPrivAttrs* a) override
    {
        return add("div " + F(f) + " " + Pa(p) + " " + L(l) + " " + A(a));
    }
    QELTErrorPtr end_div() override { return add("/div"); }
    QELTErrorPtr start_p(const CVeldsparParagraphAttrs& p, const CVeldsparTextLeafAttrs& l, const CWDPrivAttrs* a,
                         bool flag) override
    {
        lastFlag = flag;
        return add("p " + Pa(p) + " " + L(l) + " " + A(a) + " " + std::to_string(flag));
    }
    QELTErrorPtr end_p(bool flag) override { return add("/p " + std::to_string(flag)); }
    QELTErrorPtr start_span(const CVeldsparTextLeafAttrs& l, const CWDPrivAttrs* a, bool flag) override
    {
        lastFlag = flag;
        return add("span " + L(l) + " " + A(a) + " " + std::to_string(flag));
    }
    QELTErrorPtr end_span(bool flag) override { return add("/span " + std::to_string(flag)); }
    QELTErrorPtr start_a(const CVeldsparTextLeafAttrs& l, CStr href, CStr target, const CWDPrivAttrs* a) override
    {
        return add("a " + L(l) + " " + S(href) + " " + S(target) + " " + A(a));
    }
    QELTErrorPtr end_a() override { return add("/a"); }
    QELTErrorPtr start_tcy(const CVeldsparTextLeafAttrs& l, const CWDPrivAttrs* a) override
    {
        return add("tcy " + L(l) + " " + A(a));
    }
    QELTErrorPtr end_tcy() override { return add("/tcy"); }
    QELTErrorPtr addTextLayoutFormat(const CVeldsparTextLeafAttrs& l, const CWDPrivAttrs* a) override
    {
        return add("format " + L(l) + " " + A(a));
    }
    QELTErrorPtr start_linkNormalFormat(const CWDPrivAttrs* a) override { return add("normal " + A(a)); }
    QELTErrorPtr end_linkNormalFormat() override { return add("/normal"); }
    QELTErrorPtr start_linkHoverFormat(const CWDPrivAttrs* a) override { return add("hover " + A(a)); }
    QELTErrorPtr end_linkHoverFormat() override { return add("/hover"); }
    QELTErrorPtr start_linkActiveFormat(const CWDPrivAttrs* a) override { return add("active " + A(a)); }
    QELTErrorPtr end_linkActiveFormat() override { return add("/active"); }
    QELTErrorPtr add_br(const CWDPrivAttrs* a) override { return add("br " + A(a)); }
    QELTErrorPtr add_tab(const CWDPrivAttrs* a) override { return add("tab " + A(a)); }
    QELTErrorPtr add_img(const CVeldsparTextLeafAttrs& l, CVeldsparNumberOrAuto wk,
                         const CVeldsparDoublePercentUnion& w, CVeldsparNumberOrAuto hk,
                         const CVeldsparDoublePercentUnion& h, CStr source, const CWDPrivAttrs* a) override
    {
        return add("img " + L(l) + " " + std::to_string(int(wk)) + ":" + P(w) + " " + std::to_string(int(hk)) + ":" +
                   P(h) + " " + S(source) + " " + A(a));
    }
    QELTErrorPtr appendText(CStr text) override { return add("text " + S(text)); }
    QELTErrorPtr appendCDATASection(CStr text) override { return add("cdata " + S(text)); }
    QELTErrorPtr startUnknownVeldsparTag(CStr tag, const CWDPrivAttrs* a) override
    {
        // Set here as well because a null pointer does not go through A. "none" then tells a
        // missing wrapper from an empty one, a difference the other events hide behind "-".
        lastAttrs = a;
        return add("<" + S(tag) + " " + (a == nullptr ? std::string("none") : A(a)));
    }
    QELTErrorPtr endUnknownVeldsparTag(CStr tag) override { return add("</" + S(tag)); }
};

// Calls reader entry `word` with the cells of its C arguments.
xqelt::QELTError* Enter(LogHandler& h, int word, const std::vector<CArg>& cells)
{
    const WadrelWord* table = GetZVeldspar_READER_Interface();
    // The invoker spreads the cells into the C arguments that the word's function expects, so one
    // helper can call entries of any signature. The handler goes in as the first argument.
    return vs::InvokerFor(word)(table[word], &h, cells.data());
}

// The cells of an event, its blocks at their initial values.
std::vector<CArg> Initial(int word, std::vector<RealRecord>& reals)
{
    const vs::Event* e = vs::EventOf(word);
    // The extra cell keeps the vector from being empty for an event without arguments, so its data
    // can still be passed on.
    std::vector<CArg> cells(size_t(e->count) + 1);
    // Sized in one go before addresses are taken, as growing later would move the records. Calling
    // this again with the same vector makes the cells of the earlier call useless.
    reals.assign(size_t(e->count), RealRecord{});
    for (int i = 0; i < e->count; ++i) {
        const vs::Param& p = e->params[i];
        if (p.kind == vs::Kind::Real) {
            reals[size_t(i)].value = p.initial;
            cells[size_t(i)].p = &reals[size_t(i)];
        } else if (p.kind != vs::Kind::Text && p.kind != vs::Kind::Handle && p.kind != vs::Kind::Reserved) {
            // Codes, flags and colours go into the cell as integers. Texts, handles and reserved
            // pointers are skipped above and keep the cell's starting value.
            cells[size_t(i)].i = int64_t(p.initial);
        }
    }
    return cells;
}

TEST(VeldsparReaderEntries, BlocksBecomeRecordsAndEveryAnswerGoesBack)
{
    ASSERT_EQ(reinterpret_cast<uintptr_t>(GetZVeldspar_READER_Interface()[0]), 29u);
    LogHandler h;
    std::vector<RealRecord> reals;
    // Flags are true only for 1.
    auto span = Initial(9, reals);
    // The flag follows the leaf block and the handle. A 2 is tried first because a plain test for
    // non-zero would take it for true.
    span[veldsparblocks::kLeafCells + 1].i = 2;
    EXPECT_EQ(Enter(h, 9, span), nullptr);
    EXPECT_FALSE(h.lastFlag);
    span[veldsparblocks::kLeafCells + 1].i = 1;
    Enter(h, 9, span);
    EXPECT_TRUE(h.lastFlag);
    // Null texts leave their initial values; the shift code becomes a mark.
    EXPECT_STREQ(h.lastLeaf.fontFamily, "Arial");
    EXPECT_STREQ(h.lastLeaf.locale, "en");
    span[21].i = vs::kBaselineShiftPercent;
    // A span's block starts at cell 0, so the indices are those of the leaf block itself. Cell 18
    // is the red of the background, and 300 comes back as 44, its low 8 bits.
    span[18].i = 300;
    Enter(h, 9, span);
    EXPECT_EQ(h.lastLeaf.baselineShiftCode, 0);
    EXPECT_TRUE(h.lastLeaf.baselineShift.isPercent);
    EXPECT_EQ(h.lastLeaf.backgroundColor.m_red, 44);

    // Unknown tags without a handle get no attributes; a break gets a
    // wrapper with a null handle.
    std::vector<CArg> tag(3);
    tag[0].p = "x";
    Enter(h, 27, tag);
    EXPECT_EQ(h.lastAttrs, nullptr);
    std::vector<CArg> br(2);
    Enter(h, 22, br);
    ASSERT_NE(h.lastAttrs, nullptr);
    EXPECT_EQ(h.lastHandle, nullptr);

    // The group block carries twelve members; the last four stay 0.
    auto flow = Initial(3, reals);
    // reals and cells share their index, so this changes what cell 0 points to without touching
    // the cell. The group block comes first in this event, so the 5 arrives in groupValue1.
    reals[0].value = 5;
    Enter(h, 3, flow);
    EXPECT_EQ(h.lastGroup.groupValue1.toDouble(), 5);
    EXPECT_EQ(h.lastGroup.groupValue7.toDouble() + h.lastGroup.groupValue10.toDouble(), 0);

    // A thrown error record is the answer; anything else is the unknown one.
    xqelt::QELTError mine(2, 9, 3);
    // Throws the address of the record, not the record itself. The entry catches it and must
    // return that same pointer, so no exception crosses the C interface.
    h.throwing = [&]() -> QELTErrorPtr { throw &mine; };
    EXPECT_EQ(Enter(h, 22, br), &mine);
    h.throwing = []() -> QELTErrorPtr { throw std::runtime_error("no"); };
    EXPECT_EQ(Enter(h, 22, br), &kVeldsparUnknownQELTError);
    EXPECT_EQ(kVeldsparUnknownQELTError.m_type, 4);
    EXPECT_EQ(kVeldsparUnknownQELTError.m_number, 2);
    EXPECT_EQ(kVeldsparUnknownQELTError.m_severity, 3);
    h.throwing = [&]() -> QELTErrorPtr { return &mine; };
    EXPECT_EQ(Enter(h, 25, br), &mine) << "a handler's answer goes back unchanged";
}

// ---------------------------------------------------------------------------
// Through the library

// Writes one flow with every event through a text-flow handler.
void WriteFlow(IVeldsparHandler& w)
{
    // The values are picked to differ from the initial ones or to need escaping, since a value
    // lost on the way would otherwise go unnoticed. Answers are ignored here, so the same sequence
    // can feed a writer or a log.
    CTessalGroupAttributes group;
    group.groupValue1 = CKSReal(2.5);
    group.groupText = "g<1>";
    group.groupFlag2 = true;
    CVeldsparTextFlowAttrs flow;
    flow.flowCode1 = 4;
    // Carries its own text, and the writer must use it: the attribute reads "3.0" where the number
    // alone would not show the decimal.
    flow.paddingLeft = CKSReal(3, "3.0");
    flow.flowCode11 = 0;
    CVeldsparParagraphAttrs paragraph;
    paragraph.paragraphCode1 = 1;
    paragraph.textIndent = CKSReal(-7.25);
    paragraph.paragraphText = "para & text";
    CVeldsparTextLeafAttrs leaf;
    leaf.fontFamily = "Fixture Sans";
    leaf.fontSize = CKSReal(18);
    leaf.color = CKSColor(255, 0, 16);
    leaf.lineHeight = CVeldsparDoublePercentUnion("24");
    CWDPrivAttrs attrs;
    attrs.setValue("id", "flow1");
    w.startTextFlow(group, flow, paragraph, leaf, &attrs);
    CVeldsparTextLeafAttrs plain;
    w.start_div(CVeldsparTextFlowAttrs(), CVeldsparParagraphAttrs(), plain, nullptr);
    // The flag is false on purpose. The writer sends 0 for a paragraph whatever it is given, so
    // true would log as 1 directly and as 0 after reading back.
    w.start_p(paragraph, plain, nullptr, false);
    CVeldsparTextLeafAttrs shifted;
    shifted.baselineShift = CVeldsparDoublePercentUnion("-33%");
    shifted.trackingLeft = CVeldsparDoublePercentUnion("5%");
    shifted.locale = "ja";
    shifted.leafFlag = true;
    w.start_span(shifted, nullptr, true);
    w.appendText("Hello, <world> & \"all\"");
    w.end_span(true);
    CVeldsparTextLeafAttrs keyword;
    keyword.baselineShiftCode = 3;
    keyword.backgroundColor = CKSColor(1, 2, 3);
    w.start_span(keyword, nullptr, false);
    // Holds the very characters that end a section. The writer has to split it in two, and the
    // reader must still report it as one call, or the count of lines would differ.
    w.appendCDATASection("raw ]]> data");
    w.end_span(false);
    w.add_br(nullptr);
    w.add_tab(nullptr);
    w.start_a(plain, "http://example.com/?a=1&b=2", "_blank", nullptr);
    w.appendText("link");
    w.end_a();
    w.start_tcy(plain, nullptr);
    w.appendText("12");
    w.end_tcy();
    w.add_img(plain, CVeldsparNumberOrAuto(1), CVeldsparDoublePercentUnion("50%"), CVeldsparNumberOrAuto(2),
              CVeldsparDoublePercentUnion("20"), "images/a.png", nullptr);
    CWDPrivAttrs custom;
    custom.setValue("kind", "note");
    w.startUnknownVeldsparTag("note", &custom);
    w.appendText("inside");
    w.endUnknownVeldsparTag("note");
    w.end_p(false);
    w.start_linkNormalFormat(nullptr);
    w.addTextLayoutFormat(keyword, nullptr);
    w.end_linkNormalFormat();
    w.start_linkHoverFormat(nullptr);
    w.end_linkHoverFormat();
    w.start_linkActiveFormat(nullptr);
    w.end_linkActiveFormat();
    w.end_div();
    w.endTextFlow();
}

// The calls the flow above makes, as the logging handler writes them.
std::vector<std::string> FlowCalls()
{
    // Sending the flow straight to a log gives the expected lines without a hand-written list, so
    // a change to WriteFlow needs no second edit here.
    LogHandler log;
    WriteFlow(log);
    return log.lines;
}

std::string WriteToText()
{
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a string.
    EXPECT_EQ(ZVeldsparWriterHandler::initialize(), 0);
    void* object = vs::NewWriter();
    auto* w = new ZVeldsparWriterHandler(nullptr, object);
    WriteFlow(*w);
    size_t size = 0;
    const char* text = vs::WriterText(object, &size);
    // Copied before the handler is deleted, as the deletion also makes a call on the writer object
    // that the text comes from. The check for completeness has to come before it for the same
    // reason.
    std::string out(text, size);
    EXPECT_TRUE(vs::WriterComplete(object));
    delete w;
    return out;
}

TEST(VeldsparThroughTheLibrary, WhatTheWriterWritesTheReaderCallsAgain)
{
    const std::string text = WriteToText();
    // Spot checks on the markup itself, as a writer and a reader with the same mistake would still
    // agree with each other. The colour 255, 0, 16 must read #FF0010, and "]]>" must be cut
    // between the second bracket and the ">".
    for (const char* part : {"<TextFlow groupValue1=\"2.5\" groupText=\"g&lt;1&gt;\"", " paddingLeft=\"3.0\"",
                             " color=\"#FF0010\"", " lineHeight=\"24\"", " id=\"flow1\"", " baselineShift=\"-33%\"",
                             " flag=\"true\"", " baselineShiftCode=\"3\"", "<![CDATA[raw ]]]]><![CDATA[> data]]>",
                             "<br/><tab/>", "href=\"http://example.com/?a=1&amp;b=2\"", "<note kind=\"note\">inside</note>",
                             "</TextFlow>"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    LogHandler read;
    ASSERT_EQ(vs::Parse(text.data(), text.size(), GetZVeldspar_READER_Interface(), &read), nullptr) << text;
    // Our texts carry the written numbers, so compare what the log shows.
    const std::vector<std::string> expected = FlowCalls();
    // Has to stop the test when the counts differ, because the loop below indexes both lists by
    // the same number.
    ASSERT_EQ(read.lines.size(), expected.size()) << text;
    for (size_t i = 0; i < expected.size(); ++i) {
        // The writer sends 0 for a paragraph's flag; spans keep theirs.
        EXPECT_EQ(read.lines[i], expected[i]) << i;
    }
    // An independent reader agrees that it is XML.
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
        const std::string path = xkstest::ScratchFolder("veldspar") + "/flow.xml";
        xkstest::WriteDiskFile(path, text);
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << text;
    }
}

// Character data with carriage returns and section ends is written once as
// it will be written again: a flow read and written, then read and written
// once more, gives the same bytes, and its text reads the same.
TEST(VeldsparThroughTheLibrary, CharacterDataWritesTheSameEachTime)
{
    ASSERT_EQ(ZVeldsparWriterHandler::initialize(), 0);
    const auto readAndWrite = [](const std::string& in, std::string& out, std::string& texts) {
        // The input is parsed twice, first into a log to collect its text and then straight into a
        // writer, as both are handlers of the same interface.
        LogHandler log;
        if (vs::Parse(in.data(), in.size(), GetZVeldspar_READER_Interface(), &log) != nullptr)
            return false;
        texts.clear();
        for (const std::string& line : log.lines)
            if (line.rfind("text \"", 0) == 0 || line.rfind("cdata \"", 0) == 0) {
                // Takes what lies between the first and the last quote. In a line of text with
                // "ab" the quote is at 5, so from is 6, and 9 - 6 - 1 leaves 2 characters. Joining
                // all pieces hides how the text was divided between calls.
                const size_t from = line.find('"') + 1;
                texts += line.substr(from, line.size() - from - 1);
            }
        void* object = vs::NewWriter();
        auto* writer = new ZVeldsparWriterHandler(nullptr, object);
        // Completeness is asked only if the parse succeeded. The result is kept in a variable so
        // that the writer is still deleted when it is false.
        const bool ok = vs::Parse(in.data(), in.size(), GetZVeldspar_READER_Interface(), writer) == nullptr &&
                        vs::WriterComplete(object);
        size_t length = 0;
        const char* text = vs::WriterText(object, &length);
        out.assign(text, length);
        delete writer;
        return ok;
    };
    // XML processors turn a literal carriage return into a line feed on reading, and "]]>" cannot
    // stand inside a section. These are the two contents a writer has to express in another way,
    // so they are tried at the start, in the middle and at the end.
    const struct {
        const char* what;
        std::string body;   // the flow's content
    } cases[] = {
        {"a carriage return alone", "<![CDATA[\r]]>"},
        {"a carriage return first", "<![CDATA[\rab]]>"},
        {"a carriage return last", "<![CDATA[ab\r]]>"},
        {"two carriage returns", "<![CDATA[a\r\rb]]>"},
        {"a section end, split", "<![CDATA[]]]]><![CDATA[>]]>"},
        {"a section end then a carriage return", "<![CDATA[x]]]]><![CDATA[>\ry]]>"},
        {"an empty section", "<![CDATA[]]>a"},
        {"plain", "<![CDATA[plain]]>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string markup = "<TextFlow>" + c.body + "</TextFlow>";
        std::string once, twice, thrice, texts, textsAgain, unused;
        ASSERT_TRUE(readAndWrite(markup, once, texts)) << markup;
        ASSERT_TRUE(readAndWrite(once, twice, textsAgain)) << once;
        // The first output is the starting point, not the markup given above, which may be spelled
        // differently. From then on the bytes must not change, and the texts must match those of
        // the original.
        EXPECT_EQ(twice, once);
        EXPECT_EQ(textsAgain, texts);
        ASSERT_TRUE(readAndWrite(twice, thrice, unused));
        EXPECT_EQ(thrice, twice);
    }
}

TEST(VeldsparThroughTheLibrary, DamagedAndHostileFlowsStopWithAnError)
{
    struct Case {
        std::string text;
        int64_t kind;
    };
    // 301 elements are opened and none is closed. Kind 1 is expected, not the 0 of a text that
    // breaks off, so the depth bound has to stop the read before its end is reached.
    std::string deep = "<TextFlow>";
    for (int i = 0; i < 300; ++i)
        deep += "<span>";
    // One byte above 1 MiB, that is 1048577 characters in a single text.
    const std::string big = "<TextFlow><p>" + std::string((1u << 20) + 1, 'a') + "</p></TextFlow>";
    // The rows with 0 are not well-formed: empty, cut off, or with two roots. Those with 1 are
    // stopped by the reader's own rules, such as a wrong root, a nested flow, a document type, a
    // value that does not parse, content inside a break, or a bound.
    const Case cases[] = {
        {"", 0},
        {"<TextFlow><p>", 0},
        {"<p/>", 1},
        {"<TextFlow/><TextFlow/>", 0},
        {"<TextFlow><TextFlow/></TextFlow>", 1},
        {"<!DOCTYPE TextFlow [<!ENTITY e \"x\">]><TextFlow>&e;</TextFlow>", 1},
        {"<TextFlow fontSize=\"big\"/>", 1},
        {"<TextFlow color=\"#12345\"/>", 1},
        {"<TextFlow groupFlag1=\"yes\"/>", 1},
        {"<TextFlow flowCode1=\"99999999999\"/>", 1},
        {"<TextFlow><br>text</br></TextFlow>", 1},
        {"<TextFlow><br><span/></br></TextFlow>", 1},
        {deep, 1},
        {big, 1},
    };
    for (const Case& c : cases) {
        LogHandler read;
        xqelt::QELTError* e = vs::Parse(c.text.data(), c.text.size(), GetZVeldspar_READER_Interface(), &read);
        // The message shows 80 characters at most, as one of the texts is over a megabyte long.
        ASSERT_NE(e, nullptr) << c.text.substr(0, 80);
        EXPECT_EQ(e->m_type, c.kind) << c.text.substr(0, 80) << ": " << (e->m_message ? e->m_message : "");
        EXPECT_EQ(e->m_severity, xqelt::kQELTSeverityError);
    }
    // The writer refuses what it cannot write as XML and closes nothing twice.
    ASSERT_EQ(ZVeldsparWriterHandler::initialize(), 0);
    void* object = vs::NewWriter();
    // Lives on the stack, so its destructor ends the writer object after the last check has asked
    // about it.
    ZVeldsparWriterHandler w(nullptr, object);
    EXPECT_NE(w.start_span(CVeldsparTextLeafAttrs(), nullptr, false), nullptr) << "outside a flow";
    w.startTextFlow(CTessalGroupAttributes(), CVeldsparTextFlowAttrs(), CVeldsparParagraphAttrs(),
                    CVeldsparTextLeafAttrs(), nullptr);
    // "span" has an event of its own and may not come in as an unknown tag. "1x" fails for another
    // reason: an XML name cannot start with a digit.
    EXPECT_NE(w.startUnknownVeldsparTag("span", nullptr), nullptr);
    EXPECT_NE(w.startUnknownVeldsparTag("1x", nullptr), nullptr);
    // XML 1.0 has no way to write this character, not even as a reference, so an error is the only
    // possible answer.
    EXPECT_NE(w.appendText("\x01"), nullptr);
    EXPECT_NE(w.end_div(), nullptr);
    EXPECT_FALSE(vs::WriterComplete(object));
    // The refused calls must have left the open flow as it was, otherwise this end would fail too
    // or the text would not be complete.
    EXPECT_EQ(w.endTextFlow(), nullptr);
    EXPECT_TRUE(vs::WriterComplete(object));
}

// The reader's bounds hold exactly: kMaxDepth elements open, and a text or
// an attribute value of kMaxTextBytes, are read; one more of either stops
// the read with the bound's own error.
TEST(VeldsparThroughTheLibrary, FlowsAtTheReadersBoundsAreReadAndOnePastIsRefused)
{
    // TextFlow and p already count as two open elements, so the spans start from 2. With open at 4
    // the text has two spans inside the paragraph.
    const auto nested = [](int open) {
        std::string text = "<TextFlow><p>";
        for (int i = 2; i < open; ++i)
            text += "<span>";
        text += "x";
        for (int i = 2; i < open; ++i)
            text += "</span>";
        return text + "</p></TextFlow>";
    };
    const auto longText = [](size_t bytes) {
        return "<TextFlow><p><span>" + std::string(bytes, 'a') + "</span></p></TextFlow>";
    };
    // The long value sits on an unknown tag, whose attributes may have any name, so the length is
    // the only thing the reader can object to.
    const auto longValue = [](size_t bytes) {
        return "<TextFlow><p><span><note value=\"" + std::string(bytes, 'a') + "\"/></span></p></TextFlow>";
    };
    struct Case {
        const char* what;
        std::string text;
        const char* refusal;  // null: read to its end
    };
    const Case cases[] = {
        {"open as deep as allowed", nested(vs::kMaxDepth), nullptr},
        {"open one deeper", nested(vs::kMaxDepth + 1), "elements are open"},
        {"a text as long as allowed", longText(vs::kMaxTextBytes), nullptr},
        {"a text one byte longer", longText(vs::kMaxTextBytes + 1), "is longer than"},
        {"a value as long as allowed", longValue(vs::kMaxTextBytes), nullptr},
        {"a value one byte longer", longValue(vs::kMaxTextBytes + 1), "is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogHandler read;
        xqelt::QELTError* e = vs::Parse(c.text.data(), c.text.size(), GetZVeldspar_READER_Interface(), &read);
        if (c.refusal == nullptr) {
            EXPECT_EQ(e, nullptr) << (e && e->m_message ? e->m_message : "");
            EXPECT_FALSE(read.lines.empty());
        } else {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->m_type, 1);
            // Looks for a part of the message, so that the read is known to have stopped at this
            // bound and not at another rule that also answers with type 1.
            EXPECT_NE(std::string(e->m_message ? e->m_message : "").find(c.refusal), std::string::npos)
                << (e->m_message ? e->m_message : "");
        }
    }
}

// A memory stream of the program.
class StringOutput : public xqelt::IQELTOutputStream {
public:
    // Takes all bytes at once and says so, which means that the tests never exercise a short
    // write.
    size_t writeBytes(const uint8_t* buffer, size_t length) override
    {
        text.append(reinterpret_cast<const char*>(buffer), length);
        return length;
    }
    std::string text;
};
class StringInput : public xqelt::IQELTInputStream {
public:
    explicit StringInput(std::string t) : text(std::move(t)) {}
    uint64_t curPos() override { return at; }
    size_t readBytes(uint8_t* buffer, size_t length) override
    {
        // Never reads past the end: at grows only by what was copied, so the subtraction cannot go
        // below zero. Once everything is read it returns 0.
        const size_t n = std::min(length, text.size() - at);
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return n;
    }
    std::string text;
    size_t at = 0;
};

CXKSFile* NewFolderDocument(const std::string& name)
{
    const std::string folder = xkstest::ScratchFolder("veldspar") + "/" + name;
    CXKSFile* file = nullptr;
    // The name keeps the folders of different tests apart. On failure the file may stay null,
    // which is why the caller has to check it before use.
    EXPECT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    return file;
}

TEST(VeldsparThroughTheLibrary, StreamsOfAnOpenDocumentCarryFlowsBothWays)
{
    CXKSFile* file = NewFolderDocument("Streams");
    ASSERT_NE(file, nullptr);
    StringOutput out;
    IVeldsparHandler* writer = nullptr;
    ASSERT_EQ(file->createVeldsparStreamWriter(&out, writer, false), nullptr);
    ASSERT_NE(writer, nullptr);
    WriteFlow(*writer);
    // Finishing takes the pointer by reference and sets it to null, so the same variable can be
    // used for the next writer below.
    ASSERT_EQ(file->deleteXMLWriter(writer), nullptr);
    EXPECT_EQ(writer, nullptr);
    // Both ways of writing must give the same bytes, so the stream adds nothing of its own around
    // the flow.
    EXPECT_EQ(out.text, WriteToText()) << "the flow reached the stream as it ended";

    StringInput in(out.text);
    LogHandler read;
    ASSERT_EQ(file->parseVeldsparStream(&read, &in), nullptr);
    EXPECT_EQ(read.lines, FlowCalls());

    // A writer left with an open element reports it when finished.
    StringOutput partial;
    ASSERT_EQ(file->createVeldsparStreamWriter(&partial, writer, false), nullptr);
    writer->startTextFlow(CTessalGroupAttributes(), CVeldsparTextFlowAttrs(), CVeldsparParagraphAttrs(),
                          CVeldsparTextLeafAttrs(), nullptr);
    xqelt::QELTError* e = file->deleteXMLWriter(writer);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_type, xqelt::kQELTErrorWriter);
    // The stream receives the flow only when it ends, so an unfinished one leaves it empty instead
    // of holding half a document.
    EXPECT_TRUE(partial.text.empty());
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

TEST(VeldsparThroughTheLibrary, FlowsWrittenBesideADocumentAreItsMarkupAndReadBackFromIt)
{
    // Opened here rather than through NewFolderDocument because the folder's path is needed again
    // at the end to find the file on disk.
    const std::string folder = xkstest::ScratchFolder("veldspar") + "/Beside";
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    IXKSHandler* xks = nullptr;
    IVeldsparHandler* veldspar = nullptr;
    // Gives two handlers that write into one document, so the order of calls on both decides where
    // the flow's markup lands.
    ASSERT_EQ(file->createXKSWriterWithVeldspar(xks, veldspar, false, "DOMDocument.xml", kCompressionDeflated),
              nullptr);
    ASSERT_NE(xks, nullptr);
    ASSERT_NE(veldspar, nullptr);
    CXKDocumentAttributes doc;
    CXKAccessAttribGroup access;
    ASSERT_EQ(xks->startDOMDocument(doc, access), nullptr);
    // The flow is written while this property is open and so becomes its content. The property may
    // be closed only after the flow has ended.
    ASSERT_EQ(xks->startProperty(CXKSPropertyType(46)), nullptr);
    WriteFlow(*veldspar);
    ASSERT_EQ(xks->endProperty(CXKSPropertyType(46)), nullptr);
    ASSERT_EQ(xks->endDOMDocument(), nullptr);
    // The flow's writer is finished first and the document's own writer last.
    ASSERT_EQ(file->deleteXMLWriter(veldspar), nullptr);
    ASSERT_EQ(file->deleteXMLWriter(xks), nullptr);

    LogHandler read;
    // Takes the calls for the rest of the document and does nothing with them, so the log holds
    // the flow's events alone and can be compared with the direct ones.
    CXKSNullHandler nothing;
    ASSERT_EQ(file->parseXKSWithVeldspar(&nothing, &read, nullptr), nullptr);
    EXPECT_EQ(read.lines, FlowCalls());
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    // Read from disk only after the document has been closed, so that the check sees the finished
    // file.
    const std::string path = folder + "/DOMDocument.xml";
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << xkstest::ReadDiskFile(path);
    }
}

}  // namespace
}  // namespace wadr::veldspartest
