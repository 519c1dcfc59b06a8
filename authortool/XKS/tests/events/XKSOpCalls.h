// Test helpers: every operation of the vocabulary by name, called with
// representative values chosen by a seed (texts that need escaping, planes
// beyond the first, extreme reals, null pointers), and the end operation that
// closes each start operation.
#pragma once

#include "XKS/XKSHandler.h"
#include "XKS/events/XKSEventCells_p.h"

#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace wadr::testing {

// Supplies test calls for the whole operation vocabulary. AllOps() pairs each operation's name
// with a function that takes a handler and a seed; by default that function creates the parameters
// with Maker, which draws from these tables by a running number, and calls the operation on the
// handler. The same seed gives the same values, so a call can be repeated exactly. IsStart() and
// EndOf() let a test find the operation that closes the one it has just called.
inline const char* const kTexts[] = {
    "plain",
    "a&b<c>d\"e'f]]>",
    "tab\there\nline\r\nend  ",
    "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xF0\xA0\x80\x80\xF0\xB0\x80\x80",  // planes 0, 1, 2, 3
    "\xF3\xA0\x80\x81\xF3\xB0\x80\x80\xF4\x8F\xBF\xBD",                      // planes 14, 15, 16
    "",
};
inline const double kReals[] = {0.1, -1.0 / 3.0, 1.5, 5e-324, -0.0, 1.7976931348623157e308, 12.5, -7.0, 1e-7};

// Representative values, varied by `seed`; pointers point into `store`.
struct Store {
    // Deques, because emplace_back leaves earlier elements where they are; pointers already handed
    // out for the same call stay valid.
    std::deque<CKSMatrix3D> matrices;
    std::deque<CXKSCoord> coords;
};

struct Maker {
    int seed;
    Store& store;
    int n = 0;

    // Seeds start 13 apart (0, 13, 26), and the number grows with each draw, so neighbouring
    // parameters usually get different values. Adding or removing a draw shifts all later values
    // of that call.
    int next() { return seed * 13 + n++; }

    void make(const char*& v)
    {
        const int s = next();
        // Two different divisors mix null with the texts: number 4 gives null, 5 the last text, 13
        // the second (13 % 5 is 3, 13 % 6 is 1).
        v = s % 5 == 4 ? nullptr : kTexts[s % std::size(kTexts)];
    }
    void make(bool& v) { v = next() % 2 == 1; }
    template <class T>
    std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>> make(T& v)
    {
        static const int64_t kValues[] = {0, 1, -1, 42, INT32_MIN, INT32_MAX, 1536, 7};
        int64_t x = kValues[next() % std::size(kValues)];
        // For an unsigned type, -1 and INT32_MIN both become 4294967295 before the cast. An enum
        // does not count as unsigned here, so its negative values go straight to the cast.
        if (std::is_unsigned_v<T> && x < 0) {
            x = 0xFFFFFFFFLL;
        }
        v = T(x);
    }
    void make(CKSReal& v) { v = CKSReal(kReals[next() % std::size(kReals)]); }
    void make(CKSColor& v)
    {
        const int s = next();
        // Keeps the channels within 0 to 255 and usually different, so swapped channels show up:
        // number 13 gives 225, 159, 242.
        v = CKSColor(uint16_t(s * 37 % 256), uint16_t(s * 91 % 256), uint16_t(255 - s % 256));
    }
    void make(CXKSCoord& v) { v.m_value = -100000 + next() * 977; }
    void make(CXKFixedPointPoint& v)
    {
        // Opposite signs for x and y reveal swapped coordinates.
        v.m_x = next() * -31;
        v.m_y = next() * 29;
    }
    void make(CKSMatrix& m)
    {
        for (CKSReal* r : {&m.m_a, &m.m_b, &m.m_c, &m.m_d, &m.m_tx, &m.m_ty}) {
            make(*r);
        }
    }
    void make(CKSGradient& g)
    {
        make(g.m_spreadMethod);
        make(g.m_interpolationMethod);
        make(g.m_focalPointRatio);
    }
    void make(CXKSHatchedStrokeAttrs& h)
    {
        for (int32_t& v : h.m_values) {
            make(v);
        }
    }
    void make(const CKSMatrix3D*& m)
    {
        // An even number gives null, an odd one a stored matrix, whose elements then draw further
        // numbers.
        if (next() % 2 == 0) {
            m = nullptr;
            return;
        }
        CKSMatrix3D& x = store.matrices.emplace_back();
        for (double& v : x.m_values) {
            v = kReals[next() % std::size(kReals)];
        }
        m = &x;
    }
    void make(const CXKSCoord*& c)
    {
        if (next() % 2 == 0) {
            c = nullptr;
            return;
        }
        c = &store.coords.emplace_back(CXKSCoord{next() * -1234});
    }
    // Null without drawing a number. Attribute sets with content are tested separately, in
    // XKSReaderRecipeTest.cpp.
    void make(const CWDPrivAttrs*& p) { p = nullptr; }
    void make(void*& p) { p = nullptr; }
    void make(xqelt::QELTError*& p) { p = nullptr; }
    template <class T>
    std::enable_if_t<detail::HasFields<T>::value> make(T& r)
    {
        std::apply([&](auto... m) { (make(r.*m), ...); }, T::Fields());
    }
    void make(CXKSDOMTextAbstract& t)
    {
        for (CKSReal* r : {&t.m_top, &t.m_left, &t.m_width, &t.m_height}) {
            make(*r);
        }
        make(t.m_autoExpand);
        make(t.m_fontRenderingMode);
        make(t.m_antiAliasSharpness);
        make(t.m_antiAliasThickness);
        make(t.m_element);
        make(t.m_stringId);
        make(t.m_flag);
    }
    void make(CXKDocumentAttributes& d)
    {
        for (const char** t : {&d.m_xksVersion, &d.m_applicationName, &d.m_platform, &d.m_creatorInfo}) {
            make(*t);
        }
        for (int32_t* v : {&d.m_majorVersion, &d.m_minorVersion, &d.m_buildNumber, &d.m_currentTimeline}) {
            make(*v);
        }
        make(d.m_backgroundColor);
        for (CKSReal* r : {&d.m_width, &d.m_height, &d.m_frameRate}) {
            make(*r);
        }
        // The log's Describe() uses the same visitor, so a field it visits is both filled here and
        // compared there.
        detail::VisitDocumentTail(d, [&](auto& v) { make(v); });
    }
    void make(CXKDocumentAttributes2& d)
    {
        // The cast reaches the base overload; without it the function would call itself.
        make(static_cast<CXKDocumentAttributes&>(d));
        make(d.m_laterFlag1);
        make(d.m_laterFlag2);
        make(d.m_laterValue);
        make(d.m_laterFlag3);
        make(d.m_laterFlag4);
    }
};

template <class P>
using Held = std::remove_cv_t<std::remove_reference_t<P>>;

// The values are the parameters of a lambda rather than the members of a
// tuple: a tuple of every parameter list took a good part of the compile
// time of the tests that use these helpers. The fold makes them first to last.
template <auto Op, class... P>
void CallImpl(IXKSHandler& h, int seed, detail::TypeList<P...>)
{
    // Lives until the call returns. Pointers passed to the handler end with it, so a handler that
    // wants the data later has to copy it.
    Store store;
    [[maybe_unused]] Maker maker{seed, store};
    auto call = [&](Held<P>... values) {
        (maker.make(values), ...);
        (h.*Op)(values...);
    };
    // Passes empty values that the lambda fills in place. The error the operation returns is
    // dropped, so a test has to notice a failure by its effects.
    call(Held<P>{}...);
}

template <auto Op>
void CallWithValues(IXKSHandler& h, int seed)
{
    using Params = typename detail::OpTraits<decltype(Op)>::Params;
    // Params{} carries no data; it lets CallImpl deduce the parameter types from the operation's
    // signature.
    CallImpl<Op>(h, seed, Params{});
}

struct OpEntry {
    std::string name;
    std::function<void(IXKSHandler&, int)> call;
};

// Builds the table from the operation list, then replaces the call of a few entries whose
// arguments cannot be chosen freely. Names stay as they are, since tests look entries up by them.
inline std::vector<OpEntry> AllOps()
{
    std::vector<OpEntry> ops = {
#define XKS_OP_ENTRY(op, params, hasDefault) {#op, &CallWithValues<&IXKSHandler::op>},
        XKS_HANDLER_OPS(XKS_OP_ENTRY)
#undef XKS_OP_ENTRY
    };
    // Values that the format fixes or that must be names.
    for (OpEntry& e : ops) {
        if (e.name == "startPrototypeElement") {
            e.call = [](IXKSHandler& h, int seed) { h.startPrototypeElement("protoElement", nullptr, kTexts[seed % 5], "urn:k"); };
        } else if (e.name == "startLinearGradient") {
            e.call = [](IXKSHandler& h, int seed) {
                CKSGradient g;
                g.m_spreadMethod = CWDSpreadMethod(seed);
                g.m_interpolationMethod = CWDGradientInterpolationMethod(seed + 1);
                g.m_focalPointRatio = CKSReal(0.0);  // a linear gradient has no focal point
                h.startLinearGradient(g);
            };
        } else if (e.name == "addBlurFilter") {
            e.call = [](IXKSHandler& h, int seed) {
                CXKSFilterCommon f;
                // kReals has 9 entries and seed + 1 is read next, so the seed must lie between 0
                // and 7.
                f.m_blurX = CKSReal(kReals[seed]);
                f.m_blurY = CKSReal(kReals[seed + 1]);
                f.m_quality = seed + 1;
                f.m_knockout = false;  // a blur has neither knockout nor strength
                f.m_strength = CKSReal(1.0);
                f.m_enabled = seed % 2 == 0;
                h.addBlurFilter(f);
            };
        } else if (e.name == "appendText" || e.name == "appendCDATASection" || e.name == "appendXML") {
            const std::string name = e.name;
            e.call = [name](IXKSHandler& h, int seed) {
                const char* t = kTexts[seed % 5];
                // Text and length have to agree, which independent draws would not ensure. The
                // length counts bytes: the fourth text holds five characters in 17 bytes.
                const int n = int(std::strlen(t));
                if (name == "appendText") {
                    h.appendText(t, n);
                } else if (name == "appendCDATASection") {
                    h.appendCDATASection(t, n);
                } else {
                    h.appendXML(t, n);
                }
            };
        }
    }
    return ops;
}

inline bool IsStart(const std::string& name)
{
    // rfind with position 0 can match only at the beginning, which makes it a prefix test.
    return name.rfind("start", 0) == 0 || name.rfind("begin", 0) == 0;
}

inline std::string EndOf(const std::string& start)
{
    // "start" and "begin" both have five letters: startDOMLayer gives endDOMLayer, beginCubicEdge
    // gives endCubicEdge. A name shorter than five letters would make substr throw.
    return "end" + start.substr(5);
}

}  // namespace wadr::testing
