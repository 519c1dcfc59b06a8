// The second writer vocabulary: its handler against a recording table (word
// numbers, argument order, the checks and two-step adds), the fetching of
// the library's table, and whole documents written through the library.
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/JSXWriterHandler.h"
#include "XKS/WadrelClient.h"
#include "XKS/tests/XKSTestSupport.h"
#include "wadrel/WadrelJSX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wadr::testing {
namespace {

namespace jsx = wadrel::jsx;
using wadrel::events::RealRecord;
using wadrel::events::TypeList;

// One call of a recording word: its number, its integer arguments and the
// values of its real records, in order.
struct Call {
    // Index of the word in the table. Word 0 holds the table's count and gets no recorder, so a
    // recorded call has at least 1 here.
    int entry = 0;
    // The first argument of the word, kept as an address to compare and not read through.
    const void* writer = nullptr;
    // Pointers other than real records become 1 or 0 for present or null, so a text's presence and
    // place are recorded but not its characters.
    std::vector<int64_t> values;
    // A null record is noted as NaN. NaN is unequal to itself, so a list holding one fails any
    // comparison of whole vectors.
    std::vector<double> reals;
};
// Shared by every recorder and by tests outside the fixture too, so a test clears it just before
// the calls it wants to count.
std::vector<Call> gCalls;
// Maps a word number to the error that word should answer with. A number without an entry answers
// null, which the handler takes as success.
std::map<int, xqelt::QELTError*> gAnswers;

// Files one argument under values or reals according to its static type. The test for real records
// has to come before the general pointer test, since a record pointer is a pointer as well and
// would otherwise be noted as a bare 1.
template <class C>
void Note(Call& call, C a)
{
    if constexpr (std::is_same_v<C, const RealRecord*>) {
        call.reals.push_back(a != nullptr ? a->value : NAN);
    } else if constexpr (std::is_pointer_v<C>) {
        call.values.push_back(a != nullptr ? 1 : 0);
    } else {
        // Integers, flags and enumerations all end here: true becomes 1 and a negative count keeps
        // its sign.
        call.values.push_back(int64_t(a));
    }
}

// Only declared. The default argument looks up the argument types of word J, and the
// specialisation below unpacks them, so Recorder<J> gets exactly the parameters listed for that
// word.
template <int J, class L = typename jsx::EntrySig<J>::type>
struct Recorder;
template <int J, class... C>
struct Recorder<J, TypeList<C...>> {
    // Static, so that its address is a plain function pointer that fits a table slot. The writer
    // comes first, then the arguments of the word.
    static xqelt::QELTError* call(void* writer, C... args)
    {
        Call c;
        c.entry = J;
        c.writer = writer;
        (Note(c, args), ...);
        // The call is stored before the answer is looked up, so a word told to refuse still shows
        // up in gCalls.
        gCalls.push_back(c);
        // Using find keeps the lookup from adding an empty entry for each word that is called.
        auto it = gAnswers.find(J);
        return it != gAnswers.end() ? it->second : nullptr;
    }
};

// Shifts the sequence by one to leave word 0 alone: N = 0 fills word 1, and the last N fills the
// last word.
template <int... N>
void FillRecorders(WadrelWord* table, std::integer_sequence<int, N...>)
{
    ((table[N + 1] = reinterpret_cast<WadrelWord>(&Recorder<N + 1>::call)), ...);
}

const WadrelWord* RecordingTable()
{
    // Static storage keeps the address constant, so sAPI can point here for as long as a test
    // needs.
    static WadrelWord words[jsx::kTableLength];
    // The initialiser of a local static runs once, so later calls return the table already filled.
    static const bool filled = [] {
        // The count travels in a pointer-sized slot, in the same form as in the library's table.
        words[0] = reinterpret_cast<WadrelWord>(uintptr_t(jsx::kTableLength));
        // One less than the length, because word 0 is already used. With a length of 208 the
        // sequence runs from 0 to 206 and fills words 1 to 207.
        FillRecorders(words, std::make_integer_sequence<int, jsx::kTableLength - 1>{});
        return true;
    }();
    (void)filled;
    return words;
}

// The handler calls the recording table; the process's copy comes back after.
class JSXRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the swap so that m_saved gets a filled table. If it fails, the test body is
        // skipped, but TearDown still runs and sets sAPI to the null m_saved.
        ASSERT_EQ(ZJSXWriterHandler::initialize(), 0);
        m_saved = ZJSXWriterHandler::sAPI;
        ZJSXWriterHandler::sAPI = RecordingTable();
        gCalls.clear();
        gAnswers.clear();
    }
    void TearDown() override
    {
        // sAPI is shared by the whole process, and the tests against the real library would
        // otherwise write into the recorders.
        ZJSXWriterHandler::sAPI = m_saved;
        // The answers may point at error objects local to the finished test, so none may remain
        // for the next one.
        gAnswers.clear();
    }
    const WadrelWord* m_saved = nullptr;
    // Only its address matters: it stands in for the library's writer, and the recorders do not
    // read it.
    int m_writer = 0;
};

TEST_F(JSXRecording, OperationsReachTheirWordsWithTheirValuesInOrder)
{
    // The operations below capture this handler by reference, so it is declared before the cases
    // and outlives them.
    ZJSXWriterHandler h(nullptr, &m_writer);
    CXKElementAttrs e;
    CXKAccessAttribGroup access;
    struct Case {
        const char* what;
        std::function<xqelt::QELTError*()> op;
        int entry;
    };
    // Each number is the word expected in the second vocabulary's table. The argument values are
    // mostly defaults, since this loop checks only which word is reached.
    const std::vector<Case> cases = {
        {"document, later form", [&] { return h.startDOMDocument(CXKDocumentAttributes2(), access); }, 21},
        {"document end", [&] { return h.endDOMDocument(); }, 22},
        {"timeline", [&] { return h.startDOMTimeline("Scene 1", 3, nullptr, "t", 7); }, 23},
        {"matrix stays", [&] { return h.addMatrix(CKSMatrix()); }, 70},
        {"solid colour moves up", [&] { return h.addSolidColor(CKSColor(1, 2, 3), CKSReal(1)); }, 72},
        {"colour item", [&] { return h.addColorItem(CKSColor(1, 2, 3), CKSReal(1)); }, 98},
        {"include", [&] { return h.addInclude("a.as", 1, true, "b", 2); }, 99},
        {"group", [&] { return h.startDOMGroup(e); }, 100},
        {"text flow element", [&] {
             return h.startDOMVeldsparText(e, 0, 0, 0, 0, CKSBlendMode(), nullptr, CKSReal(), CKSReal(), CKSReal(),
                                           CKSReal(), CKSReal(), CKSReal(), nullptr, nullptr, false, false);
         }, 165},
        {"font item stays", [&] {
             return h.startDOMFontItem(CXKSDOMItem(), "f", 0, false, false, false, CKSReal(), 0, false, false,
                                       nullptr, nullptr, 0);
         }, 197},
        {"gradient mesh", [&] { return h.startDOMGradientMesh(e, 0, 0, 0, 0); }, 201},
        {"three-D end", [&] { return h.endDOMThreeDObject(); }, 206},
        {"matte colour", [&] { return h.addMatteColor(CKSColor(), CKSReal()); }, 207},
        {"symbol item, later form", [&] {
             return h.startDOMSymbolItem(CXKSDOMItem(), CXKSymbolType(), CKSReal(), CKSReal(), CKSReal(), CKSReal(),
                                         0, false, 0, false, false, CXKFixedPointPoint(), "x");
         }, 29},
        {"component item, later form", [&] {
             return h.startDOMComponentItem(CXKSDOMItem(), CXKItemPropsAtts(), CXKSymbolType(), CKSReal(),
                                            CKSReal(), CKSReal(), CKSReal(), 0, false, 0, false, false,
                                            CXKFixedPointPoint(), "x");
         }, 35},
        {"component instance, later form", [&] {
             return h.startDOMComponentInstance("c", access, e, CXKSymbolType(), CKSBlendMode(), nullptr,
                                                CKSReal(), CKSReal(), CKSReal(), CKSReal(), CKSReal(), CKSReal(),
                                                CXKSymbolInstance_loop(), 0, false, false, nullptr, nullptr, 4,
                                                false, false, false);
         }, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a size of one proves that this operation made exactly one
        // call.
        gCalls.clear();
        EXPECT_EQ(c.op(), nullptr);
        // Fatal, because the next line reads the first element.
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(gCalls[0].entry, c.entry);
    }
    gCalls.clear();
    // Traced: "Scene 1" gives 1, the frame gives 3, the null text 0, "t" 1 and the count 7. Since
    // 3 and 7 differ and only one of the two texts is null, swapping either pair would change the
    // list.
    ASSERT_EQ(h.startDOMTimeline("Scene 1", 3, nullptr, "t", 7), nullptr);
    // Name, frame, two texts, then the count.
    EXPECT_EQ(gCalls.at(0).values, (std::vector<int64_t>{1, 3, 0, 1, 7}));
}

TEST_F(JSXRecording, TheSymbolInstanceEndsWithItsValueThenItsFlag)
{
    // The handler's method takes the flag before the value (true, 5), while the word takes the
    // value before the flag. The recorded list must therefore end in 5, 1; passing the arguments
    // straight through would end it in 1, 5.
    ZJSXWriterHandler h(nullptr, &m_writer);
    ASSERT_EQ(h.startDOMSymbolInstance("s", CXKAccessAttribGroup(), CXKElementAttrs(), CXKSymbolType(),
                                       CKSBlendMode(), nullptr, CKSReal(1), CKSReal(2), CKSReal(3), CKSReal(4),
                                       CKSReal(5), CKSReal(6), CXKSymbolInstance_loop(), 0, false, false, nullptr,
                                       nullptr, false, false, false, true, 5),
              nullptr);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].entry, 53);
    const std::vector<int64_t>& v = gCalls[0].values;
    // Keeps the subtraction of 2 below from wrapping round on a shorter list, as size() is
    // unsigned.
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[v.size() - 2], 5);
    EXPECT_EQ(v[v.size() - 1], 1);
    // Six different numbers, so that any two exchanged reals would show.
    EXPECT_EQ(gCalls[0].reals, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST_F(JSXRecording, ShorterAndLongerFormsPassTheirOwnValues)
{
    ZJSXWriterHandler h(nullptr, &m_writer);
    CXKElementAttrs e;
    // Differs from the -42 passed as the last argument, so the check of the last value can tell
    // the two apart.
    e.m_value = 11;
    ASSERT_EQ(h.startDOMCompiledClipInstance("clip", CXKAccessAttribGroup(), e, -42), nullptr);
    ASSERT_EQ(h.startPath("fill", CKSWinding(), "more"), nullptr);
    ASSERT_EQ(h.addClosePathData(CKSReal(1.5), CKSReal(-2.5)), nullptr);
    CKSTransform t;
    for (int i = 0; i < 7; ++i) {
        // The seven values run from 10 to 16, so a dropped or reordered one shows in the
        // comparison.
        t.m_values[i] = CKSReal(10.0 + i);
    }
    ASSERT_EQ(h.addTransform(t), nullptr);
    ASSERT_EQ(gCalls.size(), 4u);
    EXPECT_EQ(gCalls[0].entry, 49);
    // As many values as the word has arguments means that none of them was a real record and none
    // was left out.
    EXPECT_EQ(gCalls[0].values.size(), size_t(jsx::EntrySig<49>::type::size));
    EXPECT_EQ(gCalls[0].values.back(), -42);
    EXPECT_EQ(gCalls[1].entry, 68);
    // "fill" and "more" give 1 each, and the winding gives its number.
    EXPECT_EQ(gCalls[1].values.size(), 3u);
    EXPECT_EQ(gCalls[2].entry, 11);
    EXPECT_EQ(gCalls[2].reals, (std::vector<double>{1.5, -2.5}));
    EXPECT_EQ(gCalls[3].entry, 71);
    EXPECT_EQ(gCalls[3].reals, (std::vector<double>{10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(JSXRecording, ANaNFirstRealReachesNoWord)
{
    ZJSXWriterHandler h(nullptr, &m_writer);
    xqelt::QELTError* r = h.startDOMRectangleObject(CKSReal(NAN), CKSReal(), CKSReal(), CKSReal(), CXKElementAttrs(),
                                                    false, CKSReal(), CKSReal(), CKSReal(), CKSReal());
    // Compares addresses: the refusal comes from the handler's own error object, not from a word.
    ASSERT_EQ(r, &h.error());
    // These fields are read before the oval call, which answers with the same object.
    EXPECT_EQ(r->m_type, xqelt::kQELTErrorWriter);
    EXPECT_EQ(r->m_number, 9);
    EXPECT_EQ(r->m_severity, xqelt::kQELTSeverityError);
    xqelt::QELTError* o = h.startDOMOvalObject(CKSReal(NAN), CKSReal(), CKSReal(), CKSReal(), CXKElementAttrs(), false,
                                               CKSReal(), CKSReal(), CKSReal());
    EXPECT_EQ(o, &h.error());
    // Covers both refusals at once: neither the rectangle nor the oval reached the table.
    EXPECT_TRUE(gCalls.empty());
    // A number goes through.
    EXPECT_EQ(h.startDOMRectangleObject(CKSReal(1), CKSReal(), CKSReal(), CKSReal(), CXKElementAttrs(), false,
                                        CKSReal(), CKSReal(), CKSReal(), CKSReal()),
              nullptr);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].entry, 61);
}

TEST_F(JSXRecording, ASecondStepFollowsOnlyASuccessfulFirst)
{
    ZJSXWriterHandler h(nullptr, &m_writer);
    xqelt::QELTError refused;
    // Word 192 is the first step of addExternal, so the failure comes before word 193 can be
    // called.
    gAnswers[192] = &refused;
    // The word's own error pointer must come back unchanged, not a copy or the handler's error.
    EXPECT_EQ(h.addExternal("lib.swc"), &refused);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].entry, 192);
    // Without this, addExternal would be refused again in the loop below, where it has to complete
    // both steps.
    gAnswers.clear();
    gCalls.clear();
    struct Case {
        std::function<xqelt::QELTError*()> op;
        // Number of the first word only; the second is expected right after it, for example 139
        // and then 140.
        int first;
    };
    for (const Case& c : std::vector<Case>{{[&] { return h.addExternal("lib.swc"); }, 192},
                                           {[&] { return h.addVideoDataHRefs("v"); }, 139},
                                           {[&] { return h.addClassDefinition("C"); }, 145},
                                           {[&] {
                                                return h.addMorphCurves(CXKFixedPointPoint(), CXKFixedPointPoint(),
                                                                        CXKFixedPointPoint(), CXKFixedPointPoint(),
                                                                        true);
                                            },
                                            159}}) {
        gCalls.clear();
        EXPECT_EQ(c.op(), nullptr);
        ASSERT_EQ(gCalls.size(), 2u);
        EXPECT_EQ(gCalls[0].entry, c.first);
        EXPECT_EQ(gCalls[1].entry, c.first + 1);
        // The second step carries neither an integer nor a pointer argument besides the writer.
        EXPECT_TRUE(gCalls[1].values.empty());
    }
}

TEST(JSXWriterTable, EveryWordWritesOneElementOfTheDocumentWriter)
{
    // Each document writer event but word 98 has one word, and back.
    for (int event = 3; event < 222; ++event) {
        SCOPED_TRACE(event);
        // Translates an event number of the document writer into a word number of this table; -1
        // means there is no such word.
        const int entry = jsx::EntryOf(event);
        if (event == 98) {
            EXPECT_EQ(entry, -1);
            continue;
        }
        // Words 0 to 2 are not element words: 0 is the count, and 2 destroys a writer.
        ASSERT_GT(entry, 2);
        ASSERT_LT(entry, jsx::kTableLength);
        // Need not equal event, because two forms of an element can share one word. In that case
        // the name found on the way back must begin with the name of the event started from.
        const int back = jsx::EventOf(entry);
        const auto* a = wadrel::events::EventByNumber(event);
        const auto* b = wadrel::events::EventByNumber(back);
        ASSERT_NE(b, nullptr);
        // The earlier and later forms of one element.
        EXPECT_TRUE(back == event || std::string(b->name).starts_with(a->name)) << a->name << " " << b->name;
    }
}

// The library's table, changed in its count word for a while.
struct LibraryCount {
    // Overwrites word 0 in the library's own table, so whoever asks the library for it meanwhile
    // sees the changed count. The other words stay as they are. EXPECT is used because a fatal
    // assertion cannot return from a constructor.
    explicit LibraryCount(uintptr_t count)
    {
        const WadrelWord* table = nullptr;
        EXPECT_EQ(Wadrel_GetAPI(wadrel::kAPIJSXWriter, &table), 0);
        m_word = const_cast<WadrelWord*>(table);
        m_saved = m_word[0];
        m_word[0] = reinterpret_cast<WadrelWord>(count);
    }
    // Puts the count back at the end of the enclosing block, even when a fatal assertion leaves
    // the test early.
    ~LibraryCount() { m_word[0] = m_saved; }
    WadrelWord* m_word;
    WadrelWord m_saved;
};

CXKSFile* NewFolderDocument(const std::string& name)
{
    // Each test passes its own name and so gets its own folder.
    const std::string folder = xkstest::ScratchFolder("jsx") + "/" + name;
    CXKSFile* file = nullptr;
    EXPECT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    // Null when opening failed, so callers check it before use. The caller also closes the
    // document with CloseXKS.
    return file;
}

TEST(JSXWriterLibrary, TheTableIsFetchedOnceAndOnlyWhenLongEnough)
{
    CXKSFile* file = NewFolderDocument("Fetch");
    ASSERT_NE(file, nullptr);
    // Null when no earlier test in this process has fetched the table, for example when this test
    // runs alone; the comparison at the end allows for that.
    const WadrelWord* had = ZJSXWriterHandler::sAPI;
    // Forgetting the table forces the next initialize to ask the library again.
    ZJSXWriterHandler::sAPI = nullptr;
    {
        // One word too few: a table of 207 words ends at word 206, and addMatteColor needs word
        // 207.
        LibraryCount shortTable(207);
        EXPECT_EQ(ZJSXWriterHandler::initialize(), wadrel::kStatusTableTooShort);
        EXPECT_EQ(ZJSXWriterHandler::sAPI, nullptr);
        // Starts as null, so that the last check of this block shows the failed creation left it
        // alone.
        IJSXHandler* none = nullptr;
        xqelt::QELTError* e = file->createWriterXML(none, false, "a.xml", kCompressionDeflated);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_type, xqelt::kQELTErrorUnclassified);
        EXPECT_EQ(e->m_number, 3);
        EXPECT_EQ(e->m_severity, xqelt::kQELTSeverityError);
        EXPECT_EQ(none, nullptr);
    }
    {
        // A longer table is taken; its first 208 words are copied.
        LibraryCount longer(222);
        EXPECT_EQ(ZJSXWriterHandler::initialize(), 0);
        // The handler uses its own copy rather than the library's table, so restoring the
        // library's count afterwards does not affect it.
        EXPECT_EQ(ZJSXWriterHandler::sAPI, ZJSXWriterHandler::sInterface);
    }
    {
        // A second writer does not ask the library again: a short table now
        // changes nothing.
        LibraryCount shortTable(207);
        IJSXHandler* w = nullptr;
        // Succeeds although the library now reports 207 words, because sAPI was set in the block
        // before.
        ASSERT_EQ(file->createWriterXML(w, false, "b.xml", kCompressionDeflated), nullptr);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(file->deleteXMLWriter(w), nullptr);
        EXPECT_EQ(w, nullptr);
    }
    if (had != nullptr) {
        // Fetching again ends at the same address as before, so tests that follow find the table
        // where it was.
        EXPECT_EQ(ZJSXWriterHandler::sAPI, had);
    }
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

// A small document through either vocabulary's handler, the JSX one with the
// values only it has.
void WriteThroughJSX(IJSXHandler& h)
{
    // Checks below use EXPECT, so one failing call is reported and the rest of the document is
    // still written.
    CXKDocumentAttributes2 doc;
    doc.m_xksVersion = "2.3";
    doc.m_applicationName = "Kesto Pro";
    CXKAccessAttribGroup access;
    EXPECT_EQ(h.startDOMDocument(doc, access), nullptr);
    // Elements must be closed in the reverse order of opening: property 42 encloses the timeline
    // and property 20 the layer, and each is closed with the number that opened it.
    EXPECT_EQ(h.startProperty(CXKSPropertyType(42)), nullptr);
    // The last argument, 12, is looked for later as frameCount="12".
    EXPECT_EQ(h.startDOMTimeline("Scene 1", 0, nullptr, "", 12), nullptr);
    EXPECT_EQ(h.startProperty(CXKSPropertyType(20)), nullptr);
    EXPECT_EQ(h.startDOMLayer("Layer 1", CKSColor(79, 128, 255), -1, true, CXKLayerType(0), CXKAnimationType(0),
                              false, false, false, false, CKSReal(1.0), CKSReal(0.5), false, nullptr, false, false),
              nullptr);
    EXPECT_EQ(h.startDOMFrame(CXKFrameAttributes()), nullptr);
    // The name holds three characters that XML reserves, so the saved text must show them as
    // &amp;, &lt; and &gt;. The closing true, 5 must appear as instanceValue="5" followed by
    // instanceFlag="true".
    EXPECT_EQ(h.startDOMSymbolInstance("Button & <1>", access, CXKElementAttrs(), CXKSymbolType(), CKSBlendMode(),
                                       nullptr, CKSReal(1), CKSReal(0), CKSReal(0), CKSReal(1), CKSReal(0), CKSReal(0),
                                       CXKSymbolInstance_loop(), 0, false, false, nullptr, nullptr, false, false,
                                       false, true, 5),
              nullptr);
    CKSTransform t;
    for (int i = 0; i < 7; ++i) {
        // Gives 0, 0.5, 1 and so on up to 3; the reader of the text looks for v1="0" and v2="0.5".
        t.m_values[i] = CKSReal(0.5 * i);
    }
    EXPECT_EQ(h.addTransform(t), nullptr);
    EXPECT_EQ(h.endDOMSymbolInstance(), nullptr);
    EXPECT_EQ(h.startPath("fill", CKSWinding(), "outline"), nullptr);
    EXPECT_EQ(h.beginPathData(), nullptr);
    // Sits between beginPathData and endPathData; its two numbers are expected as x="3" y="4".
    EXPECT_EQ(h.addClosePathData(CKSReal(3), CKSReal(4)), nullptr);
    EXPECT_EQ(h.endPathData(), nullptr);
    EXPECT_EQ(h.endPath(), nullptr);
    EXPECT_EQ(h.startDOMCompiledClipInstance("clip", access, CXKElementAttrs(), 7), nullptr);
    EXPECT_EQ(h.endDOMCompiledClipInstance(), nullptr);
    EXPECT_EQ(h.endDOMFrame(), nullptr);
    EXPECT_EQ(h.endDOMLayer(), nullptr);
    EXPECT_EQ(h.endProperty(CXKSPropertyType(20)), nullptr);
    EXPECT_EQ(h.endDOMTimeline(), nullptr);
    EXPECT_EQ(h.endProperty(CXKSPropertyType(42)), nullptr);
    EXPECT_EQ(h.endDOMDocument(), nullptr);
}

TEST(JSXWriterLibrary, ADocumentWrittenThroughItIsWellFormedXML)
{
    const std::string folder = xkstest::ScratchFolder("jsx") + "/Whole";
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    IJSXHandler* writer = nullptr;
    ASSERT_EQ(file->createWriterXML(writer, false, "DOMDocument.xml", kCompressionDeflated), nullptr);
    ASSERT_NE(writer, nullptr);
    WriteThroughJSX(*writer);
    // Finishes the writer and sets the reference to null. It comes before CloseXKS, as the writer
    // belongs to the open document.
    ASSERT_EQ(file->deleteXMLWriter(writer), nullptr);
    EXPECT_EQ(writer, nullptr);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);

    const std::string path = folder + "/DOMDocument.xml";
    // Read only after the writer is finished and the document closed, so the text is what was
    // finally left on disk.
    const std::string text = xkstest::ReadDiskFile(path);
    // Most fragments carry a value that only one call above supplies. The leading space before an
    // attribute keeps it from matching the tail of a longer name.
    for (const char* part : {"<DOMTimeline ", " frameCount=\"12\"", " instanceValue=\"5\" instanceFlag=\"true\"",
                             "<Transform v1=\"0\" v2=\"0.5\"", " secondPathText=\"outline\"", " x=\"3\" y=\"4\"",
                             "Button &amp; &lt;1&gt;", "</DOMDocument>"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    // Looks first whether xmllint can be run. On a machine without it the parse is skipped and the
    // fragment checks stand alone.
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
        // xmllint returns a status other than 0 for text that is not well formed; --noout keeps it
        // from printing the document.
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << text;
    }
}

TEST(JSXWriterLibrary, AnUnfinishedWriterStaysAliveUntilItIsFinished)
{
    CXKSFile* file = NewFolderDocument("Unfinished");
    ASSERT_NE(file, nullptr);
    IJSXHandler* writer = nullptr;
    ASSERT_EQ(file->createWriterXML(writer, false, "DOMDocument.xml", kCompressionDeflated), nullptr);
    ASSERT_EQ(writer->startDOMDocument(CXKDocumentAttributes2(), CXKAccessAttribGroup()), nullptr);
    // Finishing comes first and refuses an open element; nothing is destroyed.
    xqelt::QELTError* e = file->deleteXMLWriter(writer);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_type, xqelt::kQELTErrorWriter);
    // After a refusal the caller still holds the writer and is expected to go on with it.
    ASSERT_NE(writer, nullptr);
    // Closing the open element through the same writer shows that the refused finish left it
    // usable; the second delete then succeeds.
    ASSERT_EQ(writer->endDOMDocument(), nullptr);
    ASSERT_EQ(file->deleteXMLWriter(writer), nullptr);
    EXPECT_EQ(writer, nullptr);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

TEST(JSXWriterLibrary, ReleasingFinishesTheWriterBeforeDestroyingIt)
{
    CXKSFile* file = NewFolderDocument("Release");
    ASSERT_NE(file, nullptr);
    IJSXHandler* writer = nullptr;
    ASSERT_EQ(file->createWriterXML(writer, false, "DOMDocument.xml", kCompressionDeflated), nullptr);
    // Taken now, since the handler that knows this pointer no longer exists once the writer is
    // deleted.
    void* library = static_cast<ZJSXWriterHandler*>(writer)->writer();
    ASSERT_EQ(writer->startDOMDocument(CXKDocumentAttributes2(), CXKAccessAttribGroup()), nullptr);
    // Destroying goes to the recording table from here on.
    const WadrelWord* real = ZJSXWriterHandler::sAPI;
    // The refusal below comes back although no word is recorded, so finishing does not go through
    // this table; destroying does.
    ZJSXWriterHandler::sAPI = RecordingTable();
    gCalls.clear();
    // A refused finish destroys nothing.
    EXPECT_NE(file->deleteXMLWriter(writer), nullptr);
    EXPECT_TRUE(gCalls.empty());
    // The end of the document has to reach the library itself. A recorder would only note the
    // call, and the element would stay open.
    ZJSXWriterHandler::sAPI = real;
    ASSERT_EQ(writer->endDOMDocument(), nullptr);
    // From here the finish succeeds for real, but the destroy call lands in a recorder, which
    // keeps the library's writer alive.
    ZJSXWriterHandler::sAPI = RecordingTable();
    ASSERT_EQ(file->deleteXMLWriter(writer), nullptr);
    ZJSXWriterHandler::sAPI = real;
    EXPECT_EQ(writer, nullptr);
    ASSERT_EQ(gCalls.size(), 1u);
    // Word 2 destroys a writer, and being the only call it was made exactly once.
    EXPECT_EQ(gCalls[0].entry, 2);
    // Must be the library's pointer, not the address of the handler that wrapped it.
    EXPECT_EQ(gCalls[0].writer, library);
    // The handler's own destructor set the allocator slot; deleting it
    // cleared the slot again once the storage was gone.
    EXPECT_EQ(ZJSXWriterHandler::sAllocator, nullptr);
    // The library's writer, finished, is destroyed for real here.
    reinterpret_cast<xqelt::QELTError* (*)(void*, void*)>(const_cast<void*>(real[2]))(library, nullptr);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace wadr::testing
