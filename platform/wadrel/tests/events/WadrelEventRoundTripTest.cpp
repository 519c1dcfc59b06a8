// Every event of the table, written with representative values and read
// back, reaches the reader with the same values; writing is deterministic;
// the writer refuses what would break the XML.
#include "tests/events/EventRecorder.h"
#include "wadrel/WadrelJSX.h"
#include "wadrel/WadrelTables.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <functional>
#include <cmath>
#include <deque>
#include <limits>

namespace wadrel::events::testing {
namespace {

// Texts with XML's special characters and characters of every Unicode plane
// that XML can carry (planes 0, 1, 2, 3, 14, 15 and 16).
const char* const kTexts[] = {
    "plain",
    "a&b<c>d\"e'f",
    "tab\there\nline\r\nend  ",
    "\xC3\xA9\xE4\xB8\xAD\xEF\xBF\xBD",          // U+00E9 U+4E2D U+FFFD
    "\xF0\x9F\x98\x80\xF0\xA0\x80\x80",          // U+1F600 U+20000
    "\xF0\xB0\x80\x80\xF3\xA0\x80\x81",          // U+30000 U+E0001
    "\xF3\xB0\x80\x80\xF4\x8F\xBF\xBD]]>&amp;",  // U+F0000 U+10FFFD
    "",
};

// A null text means that the writer has to spell the value itself.
struct RealCase {
    double value;
    const char* text;
};
// The list holds the smallest and largest magnitudes, a negative zero, a NaN and an infinity.
// Value compares reals byte by byte, so a lost sign of zero is noticed and a NaN can equal itself.
// "1.50" is not the shortest spelling and must come back as written.
const RealCase kReals[] = {
    {0.1, nullptr},
    {-1.0 / 3.0, nullptr},
    {1.5, "1.50"},
    {5e-324, nullptr},
    {-0.0, nullptr},
    {1.7976931348623157e308, nullptr},
    {12.5, "12.5"},
    {std::numeric_limits<double>::quiet_NaN(), nullptr},
    {-std::numeric_limits<double>::infinity(), nullptr},
    {123456789.125, nullptr},
};

// Representative arguments of one event; `seed` varies them between calls.
class Args {
public:
    // Fills one cell per parameter by its kind. The same number and seed give the same cells,
    // which lets two texts made separately be compared.
    Args(int number, int seed)
    {
        const EventDesc& d = *EventByNumber(number);
        const EventXml& x = XmlOf(number);
        for (int k = 0; k < d.paramCount; ++k) {
            // Neighbouring parameters and successive seeds pick different entries. With seed 1 the
            // parameter at index 2 gets s = 9, which is entry 1 of the eight integers and entry 3
            // of the six unsigned ones.
            const int s = seed * 7 + k;
            CArg& c = m_cells[size_t(k)];
            switch (d.params[k].kind) {
            case ParamKind::Int: {
                static const int64_t kInts[] = {0, 1, -1, 42, INT32_MIN, INT32_MAX, 1536, -7};
                c.i = kInts[s % 8];
                break;
            }
            case ParamKind::UInt: {
                // 0xFFFFFFFF and 0x80000000 don't fit a signed 32-bit integer, so a reader that
                // parsed these as signed would fail.
                static const int64_t kUInts[] = {0, 1, 0xFFFFFFFFLL, 1347656251, 7, 0x80000000LL};
                c.i = kUInts[s % 6];
                break;
            }
            case ParamKind::Bool:
                c.i = s % 5 == 4 ? 2 : s % 2;  // 2 stays 2: the reader tests for 1
                break;
            case ParamKind::Bool8:
                c.i = s % 2;
                break;
            case ParamKind::Red:
            case ParamKind::Green:
            case ParamKind::Blue:
                // Keeps each part within one byte: s = 7 gives 270, which wraps to 14.
                c.i = (s * 37 + 11) % 256;
                break;
            case ParamKind::FontRendering:
            case ParamKind::LineType:
            case ParamKind::Orientation:
            case ParamKind::Alignment:
            case ParamKind::CharPosition:
                // Every sixth value is 17, well outside the usual 0 to 2, and must come back
                // unchanged as well.
                c.i = s % 6 == 5 ? 17 : s % 3;
                break;
            case ParamKind::Real: {
                const RealCase& rc = kReals[s % std::size(kReals)];
                RealRecord& r = m_reals.emplace_back();
                r.value = rc.value;
                r.text = rc.text;
                c.p = &r;
                break;
            }
            case ParamKind::Text:
                // Every third text is null, unless it marks a later form.
                c.p = (s % 3 == 2 && !x.alwaysWrite[size_t(k)]) ? nullptr : kTexts[s % std::size(kTexts)];
                break;
            case ParamKind::Matrix3D:
                // An odd s leaves the cell empty, so both a present and a null matrix are covered.
                if (s % 2 == 0) {
                    auto& m = m_matrices.emplace_back();
                    for (int e = 0; e < 16; ++e) {
                        // Multiples of 0.1 are mostly not exact in binary, so an element written
                        // with too few digits would read back different.
                        m[size_t(e)] = e * 0.1 - 0.75 + s;
                    }
                    c.p = m.data();
                }
                break;
            case ParamKind::OptCoord:
                if (s % 2 == 0) {
                    c.p = &m_coords.emplace_back(-123456 + s);
                }
                break;
            case ParamKind::Length:
                // Content events get a real count further down. They need it, because CopyValues
                // takes this cell as the size of the text.
                c.i = -1;
                break;
            case ParamKind::IgnoredText:
            case ParamKind::Pointer:
            case ParamKind::PrivAttrs:
                break;
            }
        }
        // The writer refuses a name that contains markup, so the general texts can't be used for
        // this cell.
        if (number == 194) {
            m_cells[0].p = "protoElement";  // an element name, not a text
        }
        if (d.kind == EventKind::Content) {
            // An explicit byte count that stops before the text's end.
            static const std::string kContent = std::string(kTexts[1]) + kTexts[4] + kTexts[6] + "tail";
            // The string is static because the cell keeps only a pointer into it.
            m_cells[0].p = kContent.c_str();
            // Leaves out the four bytes of "tail". If the writer ran on to the terminating NUL,
            // they would turn up in the text that is read back.
            m_cells[1].i = int64_t(kContent.size() - 4);
        }
    }

    const CArg* cells() const { return m_cells.data(); }

    // The values the reader should receive for these arguments.
    std::vector<Value> expected(int number) const
    {
        // Starts from what a recorder would copy out of these very cells, then applies the changes
        // that a trip through XML makes, such as a real gaining the text it was written with.
        std::vector<Value> v = CopyValues(number, m_cells.data());
        const EventDesc& d = *EventByNumber(number);
        const EventXml& x = XmlOf(number);
        for (int k = 0; k < d.paramCount; ++k) {
            Value& e = v[size_t(k)];
            switch (d.params[k].kind) {
            case ParamKind::Real: {
                // The reader hands over the text that was written.
                std::string written;
                const auto* r = static_cast<const RealRecord*>(m_cells[size_t(k)].p);
                if (r->text != nullptr) {
                    written = r->text;
                } else if (std::isnan(r->value)) {
                    written = "NaN";
                } else if (std::isinf(r->value)) {
                    written = r->value < 0 ? "-Infinity" : "Infinity";
                } else {
                    // Without a precision, to_chars gives the shortest text that reads back to the
                    // same double, at most 24 characters, so the buffer is ample.
                    char b[64];
                    written.assign(b, std::to_chars(b, b + 64, r->value).ptr);
                }
                e.text = written;
                break;
            }
            case ParamKind::Text:
                if (e.null && x.alwaysWrite[size_t(k)]) {
                    e.null = false;
                    e.text = "";
                }
                break;
            case ParamKind::IgnoredText:
                e.null = true;
                e.text.reset();
                break;
            default:
                break;
            }
        }
        if (d.kind == EventKind::Content) {
            // The reader reports the number of bytes it delivers, which is the size of the copied
            // text.
            v[1].i = int64_t(v[0].text->size());
        }
        return v;
    }

private:
    // The cells are indexed by parameter without a bounds check, so an event may have at most 128
    // parameters.
    std::array<CArg, 128> m_cells{};
    // The cells point at elements of these containers. A deque keeps its elements in place when it
    // grows at the end, while a vector would move them and leave earlier cells dangling. A copied
    // Args would still point into the one it was copied from.
    std::deque<RealRecord> m_reals;
    std::deque<std::array<double, 16>> m_matrices;
    std::deque<int32_t> m_coords;
};

// The later partner through which the reader answers an earlier form.
int ReadAs(int number)
{
    // The two forms of a pair can't be told apart in the written text, so the reader answers with
    // the later number. Other pairs, such as 23 and 203, keep their own numbers because an
    // attribute separates them.
    switch (number) {
    case 39: return 197;
    case 98: return 196;
    case 101: return 198;
    case 103: return 199;
    case 105: return 200;
    default: return number;
    }
}

// The kind of the outer container in these tests. The closing event must carry the same kind, or
// the writer refuses it.
constexpr int32_t kWrapKind = 77;

// Writes one event inside a container, followed by its end event if it has one, and returns the
// finished text. The order matters: an end is accepted only while its own element is the innermost
// open one, so the event's end must come before the container's.
std::string WriteOne(int number, int seed, const Args& args, const Args& endArgs, int endNumber)
{
    void* w = NewXmlWriter();
    CArg wrap;
    wrap.i = kWrapKind;
    EXPECT_EQ(WriteEvent(w, 5, &wrap), nullptr);
    xqelt::QELTError* e = WriteEvent(w, number, args.cells());
    EXPECT_EQ(e, nullptr) << (e != nullptr && e->m_message != nullptr ? e->m_message : "");
    if (endNumber != 0) {
        EXPECT_EQ(WriteEvent(w, endNumber, endArgs.cells()), nullptr);
    }
    EXPECT_EQ(WriteEvent(w, 6, &wrap), nullptr);
    EXPECT_EQ(FinishXmlWriter(w), nullptr);
    // The text is copied into a string before the writer is deleted, so the result doesn't depend
    // on the writer.
    std::string text(XmlWriterText(w));
    DeleteXmlWriter(w);
    return text;
}

TEST(WadrelEventRoundTrip, EveryEventReadsBackWithItsValues)
{
    // Starts at 5 because the control events 1 to 4 write nothing that could be read back.
    for (int number = 5; number < kTableLength; ++number) {
        const EventDesc& d = *EventByNumber(number);
        if (d.kind == EventKind::End || d.kind == EventKind::PropertyEnd) {
            continue;  // written after their start below
        }
        // Three seeds are enough to give each ordinary text parameter a null once, since s grows
        // by 7 per seed and every third s means null. They also give each matrix and coordinate
        // both an even and an odd s, so both present and null.
        for (int seed = 0; seed < 3; ++seed) {
            SCOPED_TRACE(std::string(d.name) + " seed " + std::to_string(seed));
            const Args args(number, seed);
            // A start names its own end event, a property container is always closed by 6, and the
            // remaining events stand alone, marked by 0.
            const int endNumber = d.kind == EventKind::Start      ? XmlOf(number).endNumber
                                  : d.kind == EventKind::Property ? 6
                                                                  : 0;
            // A container ends with its own kind.
            const Args endArgs(endNumber != 0 ? endNumber : number, number == 5 ? seed : seed + 1);
            const std::string xml = WriteOne(number, seed, args, endArgs, endNumber);
            Recorder r;
            xqelt::QELTError* e = Parse(xml, r);
            ASSERT_EQ(e, nullptr) << e->m_message << "\n" << xml;

            std::vector<Call> want;
            // The recorded calls must be exactly the container's start, the event, its end if it
            // has one, and the container's end.
            want.push_back(Call{5, {Value{kWrapKind}}});
            const int readAs = ReadAs(number);
            std::vector<Value> values = args.expected(number);
            if (readAs != number) {
                // The later form's further parameters take their values for
                // a missing attribute.
                const EventDesc& later = *EventByNumber(readAs);
                // For example, event 39 is read as 197, so the parameters that only 197 has are
                // expected with their values for a missing attribute, and texts among them are
                // null.
                for (int k = d.paramCount; k < later.paramCount; ++k) {
                    Value v;
                    v.i = later.params[k].absent;
                    v.null = later.params[k].kind == ParamKind::Text;
                    values.push_back(v);
                }
            }
            want.push_back(Call{readAs, values});
            if (endNumber != 0) {
                want.push_back(Call{endNumber, endArgs.expected(endNumber)});
            }
            want.push_back(Call{6, {Value{kWrapKind}}});

            // The counts must agree before the loop below indexes both lists. A lost call would
            // otherwise be read past the end.
            ASSERT_EQ(r.calls.size(), want.size()) << xml;
            for (size_t c = 0; c < want.size(); ++c) {
                EXPECT_EQ(r.calls[c].number, want[c].number) << xml;
                ASSERT_EQ(r.calls[c].values.size(), want[c].values.size());
                for (size_t k = 0; k < want[c].values.size(); ++k) {
                    const EventDesc& cd = *EventByNumber(want[c].number);
                    EXPECT_TRUE(r.calls[c].values[k] == want[c].values[k])
                        << cd.name << " parameter " << k << " (" << cd.params[k].name << ")\n"
                        << xml;
                }
            }
        }
    }
}

TEST(WadrelEventRoundTrip, ControlEventsWriteNothing)
{
    void* w = NewXmlWriter();
    // These are sent with no element open, so they must be accepted there and still leave the text
    // empty.
    for (int number = 1; number <= 4; ++number) {
        if (number == 2) {
            continue;  // releases the writer
        }
        const Args args(number, 0);
        EXPECT_EQ(WriteEvent(w, number, args.cells()), nullptr);
    }
    EXPECT_EQ(XmlWriterText(w), "");
    DeleteXmlWriter(w);
}

TEST(WadrelEventRoundTrip, WritingTwiceGivesTheSameBytes)
{
    auto write = [] {
        void* w = NewXmlWriter();
        for (int number = 5; number < kTableLength; ++number) {
            const EventDesc& d = *EventByNumber(number);
            if (d.kind == EventKind::End || d.kind == EventKind::PropertyEnd) {
                continue;
            }
            const Args args(number, number);
            CArg wrap;
            wrap.i = number;
            WriteEvent(w, 5, &wrap);
            WriteEvent(w, number, args.cells());
            if (d.kind == EventKind::Start) {
                const Args endArgs(XmlOf(number).endNumber, 1);
                WriteEvent(w, XmlOf(number).endNumber, endArgs.cells());
            }
            WriteEvent(w, 6, &wrap);
            break;
        }
        std::string text(XmlWriterText(w));
        DeleteXmlWriter(w);
        return text;
    };
    const std::string a = write();
    // Without this check, two empty texts would count as equal.
    EXPECT_FALSE(a.empty());
    // The second text comes from a new writer, so equality means that no state of the first writer
    // is needed to get the same bytes.
    EXPECT_EQ(a, write());
}

TEST(WadrelEventRoundTrip, DocumentTextEndsWithTheDocumentElement)
{
    // Both numbers start a DOMDocument element, each as its own form with its own end event.
    for (int start : {21, 201}) {
        SCOPED_TRACE(start);
        const Args args(start, 1);
        // No container goes around it here, because the document element has to be the root for
        // its prefix and ending to be checked.
        void* w = NewXmlWriter();
        ASSERT_EQ(WriteEvent(w, start, args.cells()), nullptr);
        ASSERT_EQ(WriteEvent(w, XmlOf(start).endNumber, nullptr), nullptr);
        const std::string text(XmlWriterText(w));
        // "</DOMDocument>" is 14 bytes long, so finding it at that distance from the end means
        // that nothing follows it, not even a line break.
        EXPECT_EQ(text.rfind("</DOMDocument>"), text.size() - 14) << text;
        EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOMDocument "), 0u);
        DeleteXmlWriter(w);
    }
}

// What the writer makes of an addPoint event carrying the real x.
std::string WrittenPoint(RealRecord x)
{
    // The second coordinate keeps its default, so only x differs between callers.
    RealRecord y;
    CArg cells[2];
    cells[0].p = &x;
    cells[1].p = &y;
    void* w = NewXmlWriter();
    // The point is the root element itself, with no container around it. If the writer refuses it,
    // the marker text returned below makes the caller's search fail with a readable message.
    const bool written = WriteEvent(w, 66, cells) == nullptr;  // addPoint
    std::string text = written ? std::string(XmlWriterText(w)) : std::string("(not written)");
    DeleteXmlWriter(w);
    return text;
}

TEST(WadrelEventRoundTrip, RealsKeepTheirTextOnlyWhenItReadsBackToTheValue)
{
    // The record's text is only a preferred spelling and the value decides. It is used when the
    // record carries the expected marker and the text is a decimal spelling that reads back to the
    // value.
    struct Case {
        double value;
        const char* text;
        uint32_t magic2;
        const char* written;
    };
    // "2e0" is kept because it is a decimal spelling of 2. For 0.1 + 0.2 the shortest exact
    // spelling needs 17 digits, so rounding to fewer would give another number.
    const Case cases[] = {
        {1.5, "1.50", RealRecord::kMagic2, "x=\"1.50\""},
        {1.5, "1.5000001", RealRecord::kMagic2, "x=\"1.5\""},    // the text no longer matches
        {1.5, "1.50", 0x12345678u, "x=\"1.5\""},                 // a foreign record: no text
        {0.1 + 0.2, nullptr, RealRecord::kMagic2, "x=\"0.30000000000000004\""},
        {2.0, "2e0", RealRecord::kMagic2, "x=\"2e0\""},
        {2.0, "0x2", RealRecord::kMagic2, "x=\"2\""},            // not a decimal spelling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        RealRecord x;
        x.value = c.value;
        x.text = c.text;
        x.magic2 = c.magic2;
        const std::string text = WrittenPoint(x);
        // The expected piece includes the closing quote, so "1.5" can't be satisfied by "1.50".
        EXPECT_NE(text.find(c.written), std::string::npos) << text;
    }
}

TEST(WadrelEventRoundTrip, RealsWithoutTextAreWrittenInTheirShortestForm)
{
    // Whole numbers, the edges of the five-digit range, negative zero and
    // numbers the shortest form writes with an exponent.
    const double values[] = {0.0,     -0.0,     1.0,     -1.0,   7.0,      10000.0,  -10000.0, 99999.0,
                             -99999.0, 99999.5, 100000.0, -100000.0, 200000.0, 123456.0, 1e15,    1e22,
                             0.5,     -45.5,    1e-7,    4503599627370496.0, 2147483648.0, -2147483649.0};
    // The expected spelling comes from to_chars itself. It prefers the shorter form and takes the
    // plain one on a tie: 10000 stays "10000", 100000 becomes "1e+05" and 123456 stays "123456". A
    // quicker path for whole numbers must agree with it on both sides of that edge.
    for (const double v : values) {
        // to_chars doesn't terminate its output, so one byte of the buffer is held back for the
        // NUL.
        char expected[64];
        *std::to_chars(expected, expected + sizeof(expected) - 1, v).ptr = '\0';
        SCOPED_TRACE(expected);
        RealRecord x;
        x.value = v;
        const std::string text = WrittenPoint(x);
        EXPECT_NE(text.find("x=\"" + std::string(expected) + "\""), std::string::npos) << text;
    }
}

TEST(WadrelEventRoundTrip, WriterRefusesWhatWouldBreakTheXml)
{
    // The cases below capture this cell by reference, so it has to outlive the loop that runs
    // them.
    CArg wrap;
    wrap.i = 10;
    // `run` does any setup and returns the answer of its last call, the one that must be refused.
    // `number` is the expected error number: 11 for an end that doesn't match, 12 for bytes XML
    // can't carry, 13 for a bad element name and 14 for something in the wrong place.
    struct Case {
        const char* what;
        std::function<xqelt::QELTError*(void*)> run;
        int64_t number;
    };
    const Case cases[] = {
        {"an end that closes nothing", [](void* w) { return WriteEvent(w, 26, nullptr); }, 11},
        {"an end of another element",
         [&](void* w) {
             // The open element is a container, so the layer's end event 26 finds something other
             // than a layer to close.
             WriteEvent(w, 5, &wrap);
             return WriteEvent(w, 26, nullptr);
         },
         11},
        {"a container end of another kind",
         [&](void* w) {
             WriteEvent(w, 5, &wrap);
             CArg other;
             // The event is the right one for a container, but kind 11 doesn't match the 10 that
             // was opened.
             other.i = 11;
             return WriteEvent(w, 6, &other);
         },
         11},
        {"content outside any element",
         [](void* w) {
             CArg c[2];
             c[0].p = "x";
             c[1].i = -1;
             return WriteEvent(w, 108, c);
         },
         14},
        {"a control character in a text",
         [](void* w) {
             CArg c[2];
             c[0].p = "a\x01";
             // The second text is valid, which leaves the control character in the first as the
             // only reason to refuse.
             c[1].p = "b";
             return WriteEvent(w, 125, c);  // addTask
         },
         12},
        {"broken UTF-8 in content",
         [&](void* w) {
             WriteEvent(w, 5, &wrap);
             CArg c[2];
             c[0].p = "\xC3(";
             c[1].i = -1;
             return WriteEvent(w, 108, c);
         },
         12},
        {"a NUL byte inside a counted text",
         [&](void* w) {
             WriteEvent(w, 5, &wrap);
             CArg c[2];
             c[0].p = "a\0b";
             // The count of 3 takes in the NUL and the "b" after it. A reader of the text that
             // stopped at the NUL would see only "a" and find nothing to refuse.
             c[1].i = 3;
             return WriteEvent(w, 108, c);
         },
         12},
        {"a prototype element named with markup",
         [](void* w) {
             CArg c[4];
             c[0].p = "a><b";
             return WriteEvent(w, 194, c);
         },
         13},
        {"a second document element",
         [&](void* w) {
             // The first root is opened and closed properly, so the third event would begin a
             // second one, which XML doesn't allow.
             WriteEvent(w, 5, &wrap);
             WriteEvent(w, 6, &wrap);
             return WriteEvent(w, 5, &wrap);
         },
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* w = NewXmlWriter();
        xqelt::QELTError* e = c.run(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_type, xqelt::kQELTErrorWriter);
        EXPECT_EQ(e->m_number, c.number);
        EXPECT_EQ(e->m_severity, xqelt::kQELTSeverityError);
        // What was written so far still reads.
        Recorder r;
        const std::string text(XmlWriterText(w));
        // Some refusals come before anything is written and leave nothing to parse. Otherwise the
        // text is read only if the writer can finish it.
        if (!text.empty() && FinishXmlWriter(w) == nullptr) {
            EXPECT_EQ(Parse(text, r), nullptr) << text;
        }
        DeleteXmlWriter(w);
    }
}

TEST(WadrelEventRoundTrip, WriterTableCountsItsWords)
{
    // The number is written out rather than taken from kTableLength, so a change in the table's
    // size is noticed here.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(XmlWriterTable()[0]), uintptr_t(222));
    for (int n = 1; n < kTableLength; ++n) {
        EXPECT_NE(XmlWriterTable()[n], nullptr) << n;
    }
}

TEST(WadrelEventRoundTrip, ParameterNamesAreUniqueWithinAnEvent)
{
    // ParamOf takes the first parameter with a given name, so a duplicate would hide the later one
    // from the tests.
    for (int n = 1; n < kTableLength; ++n) {
        const EventDesc& d = *EventByNumber(n);
        for (int a = 0; a < d.paramCount; ++a) {
            for (int b = a + 1; b < d.paramCount; ++b) {
                // Green and blue may repeat the name of the red before them, since the three parts
                // belong to one colour. Checking the later parameter of each pair is enough
                // because red comes first.
                const bool colourParts = d.params[b].kind == ParamKind::Green || d.params[b].kind == ParamKind::Blue;
                if (!colourParts) {
                    EXPECT_STRNE(d.params[a].name, d.params[b].name) << d.name;
                }
            }
        }
    }
}

}  // namespace
}  // namespace wadrel::events::testing

namespace wadrel::events::testing {
namespace {

TEST(WadrelEventEntries, TheLibraryHandsOutTheWriterTableAndTheParseWords)
{
    const WadrelWord* table = nullptr;
    ASSERT_EQ(Wadrel_GetAPI(kAPIXKSWriter, &table), 0);
    // The library must hand out the same table that the tests use directly, not a copy of it.
    EXPECT_EQ(table, XmlWriterTable());
    const WadrelWord* fileTable = nullptr;
    ASSERT_EQ(Wadrel_GetAPI(kAPIFile, &fileTable), 0);
    // Without a container the words answer an error instead of crashing.
    using ParseFn = xqelt::QELTError* (*)(void*, const WadrelWord*, const char*, void*);
    using CreateFn = xqelt::QELTError* (*)(void*, const char*, int32_t, int32_t, void**, void*);
    void* writer = nullptr;
    // The reader table passed here is complete, so the missing container is what the error has to
    // be about.
    xqelt::QELTError* e = WordAs<ParseFn>(fileTable[file::kParseXMLFile])(nullptr, RecorderTable(), "DOMDocument.xml",
                                                                        nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(std::string(e->m_message).find("XKS reader"), std::string::npos);
    e = WordAs<CreateFn>(fileTable[file::kCreateWriter])(nullptr, "DOMDocument.xml", 0, 1, &writer, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(writer, nullptr);
}

// The second vocabulary's table (interface 14): word J called with cells.
using JSXCall = xqelt::QELTError* (*)(void*, const CArg*);
// Fixes the word's number at compile time, because Invoke takes it as a template argument. Every
// instance has the same signature, so words with different parameters can be called alike.
template <int J>
xqelt::QELTError* CallJSX(void* w, const CArg* cells)
{
    return jsx::Invoke<J>(JSXWriterTable()[J], w, cells);
}
// Builds an array of these calls that can be indexed at run time. J counts from 0 and the slots
// from 1, so J = 4 fills slot 5 with CallJSX<5>.
template <int... J>
std::array<JSXCall, jsx::kTableLength> JSXCalls(std::integer_sequence<int, J...>)
{
    return {nullptr, &CallJSX<J + 1>...};
}
// Slot 0 is null because word 0 of the table holds its length. It must never be called.
const std::array<JSXCall, jsx::kTableLength> kJSXCalls =
    JSXCalls(std::make_integer_sequence<int, jsx::kTableLength - 1>{});

// Frames the entry exactly as WriteOne does, with the same container kind, so texts from the two
// tables can be compared byte for byte. Entries are word numbers of the second table, which can
// differ from event numbers.
std::string WriteOneJSX(int entry, const CArg* cells, int endEntry)
{
    void* w = NewXmlWriter();
    CArg wrap;
    wrap.i = kWrapKind;
    EXPECT_EQ(kJSXCalls[5](w, &wrap), nullptr);
    xqelt::QELTError* e = kJSXCalls[size_t(entry)](w, cells);
    EXPECT_EQ(e, nullptr) << (e != nullptr && e->m_message != nullptr ? e->m_message : "");
    if (endEntry != 0) {
        // Args needs an event number, so the word is translated first. A caller that compares the
        // text with WriteOne must build its end arguments with seed 1 too.
        const Args endArgs(jsx::EventOf(endEntry), 1);
        // Word 6 closes a container and gets the wrapping kind instead, because the closing kind
        // has to match the opening one.
        EXPECT_EQ(kJSXCalls[size_t(endEntry)](w, endEntry == 6 ? &wrap : endArgs.cells()), nullptr);
    }
    EXPECT_EQ(kJSXCalls[6](w, &wrap), nullptr);
    EXPECT_EQ(FinishXmlWriter(w), nullptr);
    std::string text(XmlWriterText(w));
    // Word 2 releases the writer.
    EXPECT_EQ(reinterpret_cast<xqelt::QELTError* (*)(void*, void*)>(const_cast<void*>(JSXWriterTable()[2]))(w, nullptr),
              nullptr);
    return text;
}

TEST(WadrelJSXTable, EveryWordOfTheSameFormWritesWhatItsEventWrites)
{
    const WadrelWord* table = nullptr;
    ASSERT_EQ(Wadrel_GetAPI(kAPIJSXWriter, &table), kStatusOK);
    ASSERT_EQ(table, JSXWriterTable());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table[0]), uintptr_t(jsx::kTableLength));
    // Words 5 and 6 are the container that WriteOneJSX puts around each entry, so the comparison
    // starts after them.
    for (int entry = 7; entry < jsx::kTableLength; ++entry) {
        const int number = jsx::EventOf(entry);
        // Words without an event have nothing to be compared with. The five named entries take
        // other values than their events and are checked in the next test.
        if (number == 0 || entry == jsx::kClosePath || entry == jsx::kTimeline || entry == jsx::kSymbolInstance ||
            entry == jsx::kStartPath || entry == jsx::kCompiledClipInstance) {
            continue;
        }
        const EventDesc& d = *EventByNumber(number);
        // Ends are written through their starts, and property containers already surround every
        // entry.
        if (d.kind == EventKind::End || d.kind == EventKind::PropertyEnd || d.kind == EventKind::Property) {
            continue;
        }
        SCOPED_TRACE(std::string(d.name) + " at word " + std::to_string(entry));
        const Args args(number, 2);
        const int endNumber = d.kind == EventKind::Start ? XmlOf(number).endNumber : 0;
        const Args endArgs(endNumber != 0 ? endNumber : number, 1);
        const int endEntry = endNumber != 0 ? jsx::EntryOf(endNumber) : 0;
        // Translating the end event to a word and back must give the same event. Otherwise the
        // start would be closed through the wrong word.
        ASSERT_EQ(endNumber == 0 || jsx::EventOf(endEntry) == endNumber, true);
        EXPECT_EQ(WriteOneJSX(entry, args.cells(), endEntry), WriteOne(number, 2, args, endArgs, endNumber));
    }
}

TEST(WadrelJSXTable, TheVocabularysOwnValuesBecomeAttributesOfOurOwn)
{
    // The cells point into `args`, which outlives them.
    auto withExtra = [](const Args& args, int number, std::initializer_list<CArg> extra) {
        // Takes the event's own cells, appends the values that only this vocabulary has, and
        // leaves one empty cell at the end. For event 211 with two extra values that makes its
        // parameter count plus three.
        std::vector<CArg> cells(args.cells(), args.cells() + EventByNumber(number)->paramCount);
        cells.insert(cells.end(), extra);
        cells.push_back(CArg{});
        return cells;
    };
    auto plainTag = [](int number) {
        const Args args(number, 1);
        const Args endArgs(XmlOf(number).endNumber, 1);
        const std::string xml = WriteOne(number, 1, args, endArgs, XmlOf(number).endNumber);
        // Keeps everything from the start of the text up to, but not including, the ">" of the
        // element's start tag. The search begins at the element's name so that the container's own
        // ">" is passed over, and extra attributes can then be expected right after this prefix.
        return xml.substr(0, xml.find('>', xml.find("<" + XmlOf(number).element)));
    };
    // The seed must be the one plainTag uses, or the shared attributes would differ.
    const Args timeline(203, 1), instance(211, 1), path(68, 1);
    CArg nine;
    nine.i = 9;
    // The temporary vector lives until the end of this statement, which is long enough because the
    // call has returned by then.
    std::string xml = WriteOneJSX(jsx::kTimeline, withExtra(timeline, 203, {nine}).data(), 24);
    // Finding the text at position 0 shows that the tag is unchanged up to the added attribute,
    // and the ">" shows that nothing follows it.
    EXPECT_EQ(xml.find(plainTag(203) + " frameCount=\"9\">"), 0u) << xml;

    CArg five, one;
    five.i = 5;
    one.i = 1;
    xml = WriteOneJSX(jsx::kSymbolInstance, withExtra(instance, 211, {five, one}).data(), 54);
    // The first extra value is written as a number and the second as a flag, so 1 becomes "true".
    EXPECT_EQ(xml.find(plainTag(211) + " instanceValue=\"5\" instanceFlag=\"true\">"), 0u) << xml;

    CArg text;
    text.p = "outline & more";
    xml = WriteOneJSX(jsx::kStartPath, withExtra(path, 68, {text}).data(), 69);
    // The added text is escaped like any other, so its "&" appears as "&amp;".
    EXPECT_EQ(xml.find(plainTag(68) + " secondPathText=\"outline &amp; more\">"), 0u) << xml;

    // The compiled clip without its last two values reads back with the
    // values of missing attributes.
    const Args clip(49, 1);
    xml = WriteOneJSX(jsx::kCompiledClipInstance, clip.cells(), 50);
    Recorder r;
    ASSERT_EQ(Parse(xml, r), nullptr) << xml;
    ASSERT_GE(r.calls.size(), 2u);
    const EventDesc& d = *EventByNumber(49);
    std::vector<Value> want = clip.expected(49);
    // The cells do hold values for the last two parameters, but this word doesn't write them, so
    // what comes back is their value for a missing attribute.
    for (int k = d.paramCount - 2; k < d.paramCount; ++k) {
        want[size_t(k)] = Value{d.params[k].absent};
    }
    // Call 0 is the container, so the clip is call 1.
    EXPECT_EQ(r.calls[1].values, want) << xml;

    RealRecord reals[7];
    CArg cells[8];
    for (int k = 0; k < 7; ++k) {
        // Multiples of a quarter are exact in binary and have short spellings, from 0 to 1.5, so
        // the expected tags can be written out in full.
        reals[k].value = 0.25 * k;
        cells[k].p = &reals[k];
    }
    xml = WriteOneJSX(jsx::kClosePath, cells, 0);
    // Only the first two of the seven reals are used here, as x and y. The transform below takes
    // all seven in order.
    EXPECT_NE(xml.find("<ClosePathData x=\"0\" y=\"0.25\"/>"), std::string::npos) << xml;
    xml = WriteOneJSX(jsx::kTransform, cells, 0);
    EXPECT_NE(xml.find("<Transform v1=\"0\" v2=\"0.25\" v3=\"0.5\" v4=\"0.75\" v5=\"1\" v6=\"1.25\" v7=\"1.5\"/>"),
              std::string::npos)
        << xml;

    // Outside any element a transform is refused and nothing is written.
    void* w = NewXmlWriter();
    xqelt::QELTError* e = kJSXCalls[jsx::kTransform](w, cells);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_type, xqelt::kQELTErrorWriter);
    // The refusal must come before any output, or the writer would hold a text with a stray
    // element in it.
    EXPECT_EQ(XmlWriterText(w), "");
    DeleteXmlWriter(w);
}

}  // namespace
}  // namespace wadrel::events::testing
