// The operations of the logging test handler (see XKSHandlerLog.h): every
// value of a call described as text, reals by their bits.
#include "XKSHandlerLog.h"

#include "XKS/events/XKSEventCells_p.h"

#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

namespace wadr::testing {
namespace {

// Turns a handler call into one line of text, so that two calls can be compared by comparing
// strings. Each LogHandler operation starts the line with its own name, Log() appends the
// arguments from left to right through the Describe overloads, and the line is stored before the
// call goes on to the next handler. Overload resolution picks the form of a value, and each piece
// ends in a space, which the tests' expected strings include.
inline void Describe(std::string& out, const char* t)
{
    out += t == nullptr ? std::string("null") : "\"" + std::string(t) + "\"";
    out += ' ';
}
inline void Describe(std::string& out, bool v)
{
    // This plain overload wins over the integral template below, which also accepts bool and would
    // print 1 or 0.
    out += v ? "true " : "false ";
}
template <class T>
std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>> Describe(std::string& out, T v)
{
    out += std::to_string(int64_t(v)) + ' ';
}
inline void Describe(std::string& out, const CKSReal& r)
{
    const double v = r.toDouble();
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    // Printing the bit pattern keeps 0.0 and -0.0 apart and lets a NaN equal itself; 4.0 becomes
    // r4616189618054758400.
    out += "r" + std::to_string(bits) + ' ';
}
inline void Describe(std::string& out, const CKSColor& c)
{
    out += "#" + std::to_string(c.m_red) + "," + std::to_string(c.m_green) + "," + std::to_string(c.m_blue) + ' ';
}
inline void Describe(std::string& out, const CXKSCoord& c)
{
    out += std::to_string(c.m_value) + ' ';
}
inline void Describe(std::string& out, const CXKSCoord* c)
{
    // The star separates a coordinate passed by pointer from one passed by value: -77 gives "*-77
    // " here and "-77 " above.
    out += c == nullptr ? std::string("null ") : "*" + std::to_string(c->m_value) + ' ';
}
inline void Describe(std::string& out, const CXKFixedPointPoint& p)
{
    out += "(" + std::to_string(p.m_x) + "," + std::to_string(p.m_y) + ") ";
}
inline void Describe(std::string& out, const CKSMatrix3D* m)
{
    if (m == nullptr) {
        out += "null ";
        return;
    }
    for (double v : m->m_values) {
        Describe(out, CKSReal(v));
    }
}
inline void Describe(std::string& out, const CKSMatrix& m)
{
    for (const CKSReal* r : {&m.m_a, &m.m_b, &m.m_c, &m.m_d, &m.m_tx, &m.m_ty}) {
        Describe(out, *r);
    }
}
inline void Describe(std::string& out, const CKSGradient& g)
{
    Describe(out, g.m_spreadMethod);
    Describe(out, g.m_interpolationMethod);
    Describe(out, g.m_focalPointRatio);
}
inline void Describe(std::string& out, const CXKSHatchedStrokeAttrs& h)
{
    for (int32_t v : h.m_values) {
        Describe(out, v);
    }
}
inline void Describe(std::string& out, const CWDPrivAttrs* p)
{
    // Tells only whether a set was passed, not what is in it, so equal lines do not prove equal
    // attributes.
    out += p == nullptr ? "null " : "attrs ";
}
inline void Describe(std::string& out, const void* p)
{
    out += p == nullptr ? "null " : "pointer ";
}
template <class T>
std::enable_if_t<detail::HasFields<T>::value> Describe(std::string& out, const T& r)
{
    // Fields() yields member pointers; the comma fold visits them in tuple order. Overloads for
    // field types must stand above this template, since ordinary lookup does not see later ones.
    std::apply([&](auto... m) { (Describe(out, r.*m), ...); }, T::Fields());
}
inline void Describe(std::string& out, const CXKSDOMTextAbstract& t)
{
    for (const CKSReal* r : {&t.m_top, &t.m_left, &t.m_width, &t.m_height}) {
        Describe(out, *r);
    }
    Describe(out, t.m_autoExpand);
    Describe(out, t.m_fontRenderingMode);
    Describe(out, t.m_antiAliasSharpness);
    Describe(out, t.m_antiAliasThickness);
    Describe(out, t.m_element);
    Describe(out, t.m_stringId);
    Describe(out, t.m_flag);
}
inline void Describe(std::string& out, const CXKDocumentAttributes& d)
{
    for (const char* t : {d.m_xksVersion, d.m_applicationName, d.m_platform, d.m_creatorInfo}) {
        Describe(out, t);
    }
    for (int32_t v : {d.m_majorVersion, d.m_minorVersion, d.m_buildNumber, d.m_currentTimeline}) {
        Describe(out, v);
    }
    Describe(out, d.m_backgroundColor);
    for (const CKSReal* r : {&d.m_width, &d.m_height, &d.m_frameRate}) {
        Describe(out, *r);
    }
    detail::VisitDocumentTail(d, [&](const auto& v) { Describe(out, v); });
}
inline void Describe(std::string& out, const CXKDocumentAttributes2& d)
{
    // The cast selects the base overload; without it this function would call itself without end.
    Describe(out, static_cast<const CXKDocumentAttributes&>(d));
    for (bool b : {d.m_laterFlag1, d.m_laterFlag2, d.m_laterFlag3, d.m_laterFlag4}) {
        Describe(out, b);
    }
    Describe(out, d.m_laterValue);
}

template <class... A>
void Log(std::string& line, const A&... a)
{
    (Describe(line, a), ...);
}

}  // namespace

// The line is stored before forwarding, so a call that fails further on is still logged. The next
// handler's error is returned as it is, and null when there is no next handler.
#define XKS_LOG_OP(op, params, hasDefault)                                            \
    QELTErrorPtr LogHandler::op XKS_NAMED(params)                                      \
    {                                                                                  \
        std::string line = #op ": ";                                                   \
        Log(line XKS_COMMA_NAMES(params));                                             \
        lines.push_back(line);                                                         \
        return m_next != nullptr ? m_next->op(XKS_NAMES(params)) : nullptr;           \
    }
XKS_HANDLER_OPS(XKS_LOG_OP)
#undef XKS_LOG_OP

}  // namespace wadr::testing
