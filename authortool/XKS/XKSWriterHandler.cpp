/*
 * Turns the operations of the element vocabulary into calls through a table of library words. The
 * methods generated by the last macro forward their arguments to WriteOp, whose general form sends
 * them in the order given, while its specializations reorder, split or pack them. A CellWriter
 * gathers the converted values, and its call hands them to one numbered event together with the
 * handler's table and writer. An operation that sends an event returns the library's error
 * pointer, null when there is nothing to report. A handler that is not a converter depends on a
 * successful initialize(), because until then its table is null.
 */
#include "XKS/XKSWriterHandler.h"

#include "XKS/events/XKSEventCells_p.h"
#include "XKS/events/XKSFlatOps_p.h"
#include "XKS/events/XKSParamNames_p.h"

#include <cmath>

namespace wadr {

using detail::CellWriter;
using xqelt::QELTError;

// Stays null until initialize() has filled sInterface, so it also serves as the sign that the copy
// has been made.
const WadrelWord* ZXKSWriterHandler::sAPI = nullptr;
WadrelWord ZXKSWriterHandler::sInterface[222] = {};
xqelt::QELTAllocator* ZXKSWriterHandler::sAllocator = nullptr;

namespace {

// Has to stay equal to the length of sInterface, because the copy loop in initialize() runs up to
// this count.
constexpr int kWriterWords = 222;

// The event each operation writes when its values flatten in order.
template <auto Op>
struct EventOf;
// Makes one specialization for each operation of the flat list. EventOf has no general definition,
// so an operation that is neither in that list nor specialized in WriteOp stops the build instead
// of calling a wrong event.
#define XKS_EVENT_OF(op, number)                \
    template <>                                 \
    struct EventOf<&IXKSHandler::op> {          \
        static constexpr int value = number;    \
    };
XKS_FLAT_OPS(XKS_EVENT_OF)
#undef XKS_EVENT_OF

template <auto Op>
struct WriteOp {
    // Serves the operations without a specialization of their own. The order of the operation's
    // parameters is then the order of the event's values, so changing one means changing the
    // other.
    template <class... A>
    static QELTError* write(ZXKSWriterHandler& h, const A&... a)
    {
        return detail::WriteFlat<EventOf<Op>::value>(h.table(), h.writer(), a...);
    }
};

// Events of two steps: the values go to the first; the second, with the
// writer alone, only when the first succeeded.
template <int First, class... A>
QELTError* WriteTwoSteps(ZXKSWriterHandler& h, const A&... a)
{
    if (QELTError* e = detail::WriteFlat<First>(h.table(), h.writer(), a...)) {
        return e;
    }
    // The pairs are neighbouring events: 138 is followed by 139, 144 by 145, 158 by 159 and 191 by
    // 192.
    CellWriter none;
    return none.call<First + 1>(h.table(), h.writer());
}

// Puts the element fields without the name and the lock, which the callers place earlier among
// their own values. WriteInstance cannot use this, because its events take the cache flag much
// further forward.
void PutElementRest(CellWriter& c, const CXKElementAttrs& e)
{
    c.flag(e.m_selected);
    c.flag(e.m_secondLock);
    c.flag(e.m_cacheAsBitmap);
    c.text(e.m_uniqueId);
    c.integer(e.m_value);
}

// Fills the part that events 21 and 201 have in common and calls neither. The caller makes the
// call, so startDOMDocument2 can still append its own values after the access group.
void PutDocument(CellWriter& c, const CXKDocumentAttributes& d, const CXKAccessAttribGroup& access)
{
    // Fields 8 to 12, a text the library does not read, fields 1 to 7, then
    // fields 13 to 74 and the access group.
    c.put(d.m_backgroundColor);
    c.put(d.m_width);
    c.put(d.m_height);
    c.put(d.m_frameRate);
    c.integer(d.m_currentTimeline);
    // This value only holds a place. Leaving it out would move every later value of the event one
    // position forward.
    c.text("");
    c.text(d.m_xksVersion);
    c.text(d.m_applicationName);
    c.text(d.m_platform);
    c.text(d.m_creatorInfo);
    c.integer(d.m_majorVersion);
    c.integer(d.m_minorVersion);
    c.integer(d.m_buildNumber);
    // The visitor decides the order of the remaining fields, and the type of each field decides
    // how put converts it.
    detail::VisitDocumentTail(d, [&](const auto& v) { c.put(v); });
    c.put(access);
}

// One body for four events: 53 and 211 for symbol instances, 51 and 213 for component instances.
// Later adds three flags ahead of the access group, and Component adds an integer at the very end.
// N has to agree with both switches, since they alone decide how many values the event is given.
template <int N, bool Later, bool Component>
QELTError* WriteInstance(ZXKSWriterHandler& h, const char* item, const CXKAccessAttribGroup& access,
                         const CXKElementAttrs& e, CXKSymbolType type, CKSBlendMode blend, const CKSMatrix3D* m3d,
                         const CKSReal& r1, const CKSReal& r2, const CKSReal& r3, const CKSReal& r4,
                         const CKSReal& r5, const CKSReal& r6, CXKSymbolInstance_loop loop, unsigned first,
                         bool f1, bool f2, const char* t1, const char* t2, int componentValue, bool l1, bool l2,
                         bool l3)
{
    CellWriter c;
    c.text(item);
    // The lock goes before the name here. The compiled clip, oval, rectangle and text events take
    // the name first, so this order must not be copied between them.
    c.flag(e.m_locked);
    c.text(e.m_name);
    c.put(type);
    c.put(blend);
    // Sent here, away from the other element fields, and therefore missing from the group after
    // the access fields.
    c.flag(e.m_cacheAsBitmap);
    c.put(m3d);
    // The list holds pointers because a list of the reals themselves would copy each one.
    for (const CKSReal* r : {&r1, &r2, &r3, &r4, &r5, &r6}) {
        c.put(*r);
    }
    c.put(loop);
    c.put(first);
    c.flag(f1);
    c.flag(f2);
    c.text(t1);
    c.text(t2);
    // Events 53 and 51 go straight from the second text to the access group.
    if (Later) {
        c.flag(l1);
        c.flag(l2);
        c.flag(l3);
    }
    c.put(access);
    c.flag(e.m_selected);
    c.flag(e.m_secondLock);
    c.text(e.m_uniqueId);
    c.integer(e.m_value);
    if (Component) {
        c.integer(componentValue);
    }
    return c.call<N>(h.table(), h.writer());
}

// Serves events 35 and 220, which differ only in the closing text. For 35 the text parameter is
// ignored.
template <int N>
QELTError* WriteComponentItem(ZXKSWriterHandler& h, const CXKSDOMItem& item, const CXKItemPropsAtts& props,
                              CXKSymbolType type, const CKSReal& g1, const CKSReal& g2, const CKSReal& g3,
                              const CKSReal& g4, unsigned modified, bool ownCenter, unsigned lastId, bool plyx,
                              bool sprite, const CXKFixedPointPoint& center, const char* text)
{
    CellWriter c;
    c.put(item);
    c.put(type);
    for (const CKSReal* r : {&g1, &g2, &g3, &g4}) {
        c.put(*r);
    }
    c.put(modified);
    c.flag(ownCenter);
    c.put(lastId);
    c.flag(plyx);
    c.flag(sprite);
    c.put(center);
    c.put(props);  // after the point, although the operation takes them second
    if (N == 220) {
        c.text(text);
    }
    return c.call<N>(h.table(), h.writer());
}

// The first part of a classic text element: text fields 3, 4, 9, 10, 1, 2,
// 5, 6, 7, 8 and 16.
void PutTextHead(CellWriter& c, const CXKSDOMTextAbstract& t)
{
    // The three text events begin with these eleven values. Each then puts its own values and
    // closes with PutTextTail, so the order of the three stages is fixed.
    c.put(t.m_width);
    c.put(t.m_height);
    c.text(t.m_element.m_name);
    c.flag(t.m_element.m_locked);
    c.put(t.m_top);
    c.put(t.m_left);
    c.flag(t.m_autoExpand);
    c.integer(t.m_fontRenderingMode);
    c.put(t.m_antiAliasSharpness);
    c.put(t.m_antiAliasThickness);
    c.text(t.m_stringId);
}

// The access fields, text fields 11 to 15 and 17.
void PutTextTail(CellWriter& c, const CXKSDOMTextAbstract& t, const CXKAccessAttribGroup& access)
{
    // The name and the lock have already gone out in PutTextHead, which is why only the rest of
    // the element follows.
    c.put(access);
    PutElementRest(c, t.m_element);
    c.flag(t.m_flag);
}

// Oval and rectangle: a NaN first real reaches nothing.
QELTError* NaNFirstReal(ZXKSWriterHandler& h)
{
    // The result points to the handler's own error record. It is valid no longer than the handler,
    // and the next refused oval or rectangle overwrites it.
    xqelt::QELTError& e = h.error();
    e.reset();
    e.set(xqelt::kQELTErrorWriter, 9, xqelt::kQELTSeverityError);
    return &e;
}

// Joins three flags in one integer with the weights 1, 2 and 4. The first term is added as FlagOut
// returns it, so the bits stay apart as long as that is 0 or 1: true, false, true then gives 1 + 0
// + 4 = 5.
int32_t PackEdgeFlags(bool second, bool third, bool fourth)
{
    return detail::FlagOut(second) + (detail::FlagOut(third) ? 2 : 0) + (detail::FlagOut(fourth) ? 4 : 0);
}

// Sends nothing to the library and ignores both arguments. The null result counts as success, as
// it does in WriteTwoSteps.
template <>
struct WriteOp<&IXKSHandler::handleError> {
    static QELTError* write(ZXKSWriterHandler& h, xqelt::QELTError_type, xqelt::QELTError*)
    {
    return nullptr;
    }
};

// The pointer is neither used nor kept, so the handler takes on no duty to keep it alive or to
// free it.
template <>
struct WriteOp<&IXKSHandler::preserveParser> {
    static QELTError* write(ZXKSWriterHandler& h, void*)
    {
    return nullptr;
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMDocument> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKDocumentAttributes& d, const CXKAccessAttribGroup& a)
    {
    CellWriter c;
    PutDocument(c, d, a);
    return c.call<21>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMDocument2> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKDocumentAttributes2& d, const CXKAccessAttribGroup& a)
    {
    CellWriter c;
    PutDocument(c, d, a);
    // The later fields come after the access group, with the integer between the second and the
    // third flag.
    c.flag(d.m_laterFlag1);
    c.flag(d.m_laterFlag2);
    c.integer(d.m_laterValue);
    c.flag(d.m_laterFlag3);
    c.flag(d.m_laterFlag4);
    return c.call<201>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMSymbolInstance> {
    static QELTError* write(ZXKSWriterHandler& h, CStr item, const CXKAccessAttribGroup& a,
                                                       const CXKElementAttrs& e, CXKSymbolType t, CKSBlendMode b,
                                                       const CKSMatrix3D* m, const CKSReal& r1, const CKSReal& r2,
                                                       const CKSReal& r3, const CKSReal& r4, const CKSReal& r5,
                                                       const CKSReal& r6, CXKSymbolInstance_loop l, unsigned u,
                                                       bool f1, bool f2, CStr t1, CStr t2)
    {
    // The zero and the three false values only fill parameters that this event does not send.
    return WriteInstance<53, false, false>(h, item, a, e, t, b, m, r1, r2, r3, r4, r5, r6, l, u, f1, f2, t1, t2,
                                           0, false, false, false);
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMSymbolInstance2> {
    static QELTError* write(ZXKSWriterHandler& h, CStr item, const CXKAccessAttribGroup& a,
                                                        const CXKElementAttrs& e, CXKSymbolType t, CKSBlendMode b,
                                                        const CKSMatrix3D* m, const CKSReal& r1, const CKSReal& r2,
                                                        const CKSReal& r3, const CKSReal& r4, const CKSReal& r5,
                                                        const CKSReal& r6, CXKSymbolInstance_loop l, unsigned u,
                                                        bool f1, bool f2, CStr t1, CStr t2, bool l1, bool l2,
                                                        bool l3)
    {
    // The zero stands in for the component value, which is not sent because Component is false.
    return WriteInstance<211, true, false>(h, item, a, e, t, b, m, r1, r2, r3, r4, r5, r6, l, u, f1, f2, t1, t2,
                                           0, l1, l2, l3);
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMComponentInstance> {
    static QELTError* write(ZXKSWriterHandler& h, CStr item, const CXKAccessAttribGroup& a,
                                                          const CXKElementAttrs& e, CXKSymbolType t, CKSBlendMode b,
                                                          const CKSMatrix3D* m, const CKSReal& r1,
                                                          const CKSReal& r2, const CKSReal& r3, const CKSReal& r4,
                                                          const CKSReal& r5, const CKSReal& r6,
                                                          CXKSymbolInstance_loop l, unsigned u, bool f1, bool f2,
                                                          CStr t1, CStr t2, int v)
    {
    return WriteInstance<51, false, true>(h, item, a, e, t, b, m, r1, r2, r3, r4, r5, r6, l, u, f1, f2, t1, t2, v,
                                          false, false, false);
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMComponentInstance2> {
    static QELTError* write(ZXKSWriterHandler& h, CStr item, const CXKAccessAttribGroup& a,
                                                           const CXKElementAttrs& e, CXKSymbolType t,
                                                           CKSBlendMode b, const CKSMatrix3D* m, const CKSReal& r1,
                                                           const CKSReal& r2, const CKSReal& r3, const CKSReal& r4,
                                                           const CKSReal& r5, const CKSReal& r6,
                                                           CXKSymbolInstance_loop l, unsigned u, bool f1, bool f2,
                                                           CStr t1, CStr t2, int v, bool l1, bool l2, bool l3)
    {
    // The order of the parameters is not the order of the event: the three later flags go ahead of
    // the access group, while the component value v comes last of all.
    return WriteInstance<213, true, true>(h, item, a, e, t, b, m, r1, r2, r3, r4, r5, r6, l, u, f1, f2, t1, t2, v,
                                          l1, l2, l3);
    }
};

// Has a layout of its own instead of WriteInstance. The access group follows the name and lock
// directly, the cache flag travels with the rest of the element, and the blend mode comes near the
// end.
template <>
struct WriteOp<&IXKSHandler::startDOMCompiledClipInstance> {
    static QELTError* write(ZXKSWriterHandler& h, CStr item, const CXKAccessAttribGroup& a,
                                                             const CXKElementAttrs& e, int v, CKSBlendMode b,
                                                             bool f)
    {
    CellWriter c;
    c.text(item);
    c.text(e.m_name);
    c.flag(e.m_locked);
    c.put(a);
    PutElementRest(c, e);
    c.integer(v);
    c.put(b);
    c.flag(f);
    return c.call<49>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMOvalObject> {
    static QELTError* write(ZXKSWriterHandler& h, const CKSReal& w, const CKSReal& ht, const CKSReal& x,
                                                   const CKSReal& y, const CXKElementAttrs& e, bool close,
                                                   const CKSReal& a1, const CKSReal& a2, const CKSReal& a3)
    {
    // Tested before any value is gathered, so the library sees no call at all. Only the first real
    // decides: 0.0, the value of a default CKSReal, passes, while kNaN is refused with the
    // handler's own error.
    if (std::isnan(w.toDouble())) {
        return NaNFirstReal(h);
    }
    CellWriter c;
    for (const CKSReal* r : {&w, &ht, &x, &y}) {
        c.put(*r);
    }
    c.text(e.m_name);
    c.flag(e.m_locked);
    c.flag(close);
    for (const CKSReal* r : {&a1, &a2, &a3}) {
        c.put(*r);
    }
    // The remaining element fields close the event, after the three reals that belong to the oval
    // alone.
    PutElementRest(c, e);
    return c.call<59>(h.table(), h.writer());
    }
};

// Follows the layout of the oval, including the test of the first real, but event 61 takes four
// reals after the flag where event 59 takes three.
template <>
struct WriteOp<&IXKSHandler::startDOMRectangleObject> {
    static QELTError* write(ZXKSWriterHandler& h, const CKSReal& w, const CKSReal& ht, const CKSReal& x,
                                                        const CKSReal& y, const CXKElementAttrs& e, bool f,
                                                        const CKSReal& a1, const CKSReal& a2, const CKSReal& a3,
                                                        const CKSReal& a4)
    {
    if (std::isnan(w.toDouble())) {
        return NaNFirstReal(h);
    }
    CellWriter c;
    for (const CKSReal* r : {&w, &ht, &x, &y}) {
        c.put(*r);
    }
    c.text(e.m_name);
    c.flag(e.m_locked);
    c.flag(f);
    for (const CKSReal* r : {&a1, &a2, &a3, &a4}) {
        c.put(*r);
    }
    PutElementRest(c, e);
    return c.call<61>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMInputText> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKSDOMTextAbstract& t, const CXKAccessAttribGroup& a,
                                                  unsigned maxChars, bool f1, bool f2, CStr variable, bool f3,
                                                  CXKSDynamicOrInputTextAttrsLineType lineType)
    {
    CellWriter c;
    PutTextHead(c, t);
    // The character limit stands where the dynamic text event has its first flag; the five values
    // after it are the same in both.
    c.put(maxChars);
    c.flag(f1);
    c.flag(f2);
    c.text(variable);
    c.flag(f3);
    c.put(lineType);
    PutTextTail(c, t, a);
    return c.call<198>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMDynamicText> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKSDOMTextAbstract& t, const CXKAccessAttribGroup& a,
                                                    bool f0, bool f1, bool f2, CStr variable, bool f3,
                                                    CXKSDynamicOrInputTextAttrsLineType lineType)
    {
    // Event 199 has three flags before the variable, where the input text has the limit and two
    // flags.
    CellWriter c;
    PutTextHead(c, t);
    c.flag(f0);
    c.flag(f1);
    c.flag(f2);
    c.text(variable);
    c.flag(f3);
    c.put(lineType);
    PutTextTail(c, t, a);
    return c.call<199>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMStaticText> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKSDOMTextAbstract& t, const CXKAccessAttribGroup& a,
                                                   CXKSDOMStaticTextOrientation o, bool selectable)
    {
    CellWriter c;
    PutTextHead(c, t);
    // Of the three text events this one has the fewest values of its own, just the orientation and
    // one flag between head and tail.
    c.put(o);
    c.flag(selectable);
    PutTextTail(c, t, a);
    return c.call<200>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMComponentItem> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKSDOMItem& i, const CXKItemPropsAtts& p,
                                                      CXKSymbolType t, const CKSReal& g1, const CKSReal& g2,
                                                      const CKSReal& g3, const CKSReal& g4, unsigned m, bool o,
                                                      unsigned l, bool x, bool s, const CXKFixedPointPoint& c)
    {
    // The null text is never read, because WriteComponentItem puts a text only for event 220.
    return WriteComponentItem<35>(h, i, p, t, g1, g2, g3, g4, m, o, l, x, s, c, nullptr);
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMComponentItem2> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKSDOMItem& i, const CXKItemPropsAtts& p,
                                                       CXKSymbolType t, const CKSReal& g1, const CKSReal& g2,
                                                       const CKSReal& g3, const CKSReal& g4, unsigned m, bool o,
                                                       unsigned l, bool x, bool s, const CXKFixedPointPoint& c,
                                                       CStr text)
    {
    return WriteComponentItem<220>(h, i, p, t, g1, g2, g3, g4, m, o, l, x, s, c, text);
    }
};

template <>
struct WriteOp<&IXKSHandler::startDOMBitmapItem> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKSDOMMediaItem& item, bool f1, bool f2, int v, bool f3,
                                                   CXKCompressionType c1, CXKCompressionType c2, CStr source,
                                                   CStr href, int i1, int i2, int i3, int i4, bool last)
    {
    // The values keep the operation's order. The last one is the exception in form: it goes
    // through integer and not through flag like the others.
    CellWriter c;
    c.put(item);
    c.flag(f1);
    c.flag(f2);
    c.integer(v);
    c.flag(f3);
    c.put(c1);
    c.put(c2);
    c.text(source);
    c.text(href);
    for (int i : {i1, i2, i3, i4}) {
        c.integer(i);
    }
    c.integer(detail::FlagOut(last));  // an 8-bit flag
    return c.call<31>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::startLinearGradient> {
    static QELTError* write(ZXKSWriterHandler& h, const CKSGradient& g)
    {
    CellWriter c;
    // The focal point ratio of the record is not sent, so a value set there has no effect on a
    // linear gradient and raises no error.
    c.put(g.m_spreadMethod);
    c.put(g.m_interpolationMethod);
    return c.call<72>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::addBlurFilter> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKSFilterCommon& f)
    {
    CellWriter c;
    // Only these four fields of the common filter record reach the event; whatever else the caller
    // set in it is left behind.
    c.put(f.m_blurX);
    c.put(f.m_blurY);
    c.integer(f.m_quality);
    c.flag(f.m_enabled);
    return c.call<79>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::addLineEdge> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKSCoord& x, const CXKSCoord& y, bool f1, bool f2, bool f3,
                                            bool f4)
    {
    CellWriter c;
    c.put(x);
    c.put(y);
    c.flag(f1);
    // The first flag has a value of its own and the other three share this one. With only f3 set
    // the integer is 2.
    c.integer(PackEdgeFlags(f2, f3, f4));
    return c.call<18>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::addQuadEdge> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKSCoord& cx, const CXKSCoord& cy, const CXKSCoord& x,
                                            const CXKSCoord& y, bool f1, bool f2, bool f3, bool f4)
    {
    CellWriter c;
    // Both pairs go out in the operation's order, cx and cy before x and y. The flags are then
    // split as in addLineEdge.
    for (const CXKSCoord* v : {&cx, &cy, &x, &y}) {
        c.put(*v);
    }
    c.flag(f1);
    c.integer(PackEdgeFlags(f2, f3, f4));
    return c.call<19>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::startPrototypeElement> {
    static QELTError* write(ZXKSWriterHandler& h, CStr name, const CWDPrivAttrs* attrs, CStr t2, CStr t3)
    {
    CellWriter c;
    c.text(name);
    // The library is given the handle of the set, not the record around it. Without a record a
    // null handle is sent and the event is still written.
    c.pointer(attrs != nullptr ? attrs->handle() : nullptr);
    c.text(t2);
    c.text(t3);
    return c.call<194>(h.table(), h.writer());
    }
};

template <>
struct WriteOp<&IXKSHandler::addVideoDataHRefs> {
    static QELTError* write(ZXKSWriterHandler& h, CStr a1)
    {
    return WriteTwoSteps<138>(h, a1);
    }
};

template <>
struct WriteOp<&IXKSHandler::addClassDefinition> {
    static QELTError* write(ZXKSWriterHandler& h, CStr a1)
    {
    return WriteTwoSteps<144>(h, a1);
    }
};

template <>
struct WriteOp<&IXKSHandler::addExternal> {
    static QELTError* write(ZXKSWriterHandler& h, CStr a1)
    {
    return WriteTwoSteps<191>(h, a1);
    }
};

template <>
struct WriteOp<&IXKSHandler::addMorphCurves> {
    static QELTError* write(ZXKSWriterHandler& h, const CXKFixedPointPoint& a1, const CXKFixedPointPoint& a2,
                                               const CXKFixedPointPoint& a3, const CXKFixedPointPoint& a4, bool a5)
    {
    // All four points and the flag belong to event 158; event 159 gets none of them.
    return WriteTwoSteps<158>(h, a1, a2, a3, a4, a5);
    }
};

}  // namespace

// m_table stays null because table() answers with sAPI for such a handler. Constructing one before
// initialize() is possible, but no operation may be called until that has succeeded. The writer
// must not be used after the handler is gone, since the destructor releases it.
ZXKSWriterHandler::ZXKSWriterHandler(xqelt::QELTAllocator* allocator, void* writer, bool shared)
    : m_allocator(allocator), m_writer(writer), m_shared(shared), m_table(nullptr)
{
}

// Works without initialize(), because table() returns the caller's table. Only the pointer is
// kept, so the table and `first` must outlive the handler.
ZXKSWriterHandler::ZXKSWriterHandler(ConverterOf, const WadrelWord* table, void* first)
    : m_allocator(nullptr), m_writer(first), m_shared(true), m_table(table), m_converter(true)
{
}

ZXKSWriterHandler::~ZXKSWriterHandler()
{
    // A converter's first argument belongs to its caller, so it is not released, and sAllocator
    // keeps its value.
    if (m_converter) {
        return;
    }
    // The last use of the writer: word 2 releases it.
    if (sAPI != nullptr && m_writer != nullptr) {
        using ReleaseFn = QELTError* (*)(void*, void*);
        // The words are pointers to const, and a reinterpret_cast may not drop that, hence the
        // inner cast. The returned error is ignored, as a destructor has no way to pass it on.
        reinterpret_cast<ReleaseFn>(const_cast<void*>(sAPI[2]))(m_writer, nullptr);
    }
    sAllocator = m_allocator;
}

int32_t ZXKSWriterHandler::initialize()
{
    // Only a finished copy ends the work early. After a failure sAPI is still null, so a later
    // call asks the library again.
    if (sAPI != nullptr) {
        return 0;
    }
    const WadrelWord* table = nullptr;
    if (int32_t status = Wadrel_GetAPI(wadrel::kAPIXKSWriter, &table); status != 0) {
        return status;
    }
    // Word 0 is read as a number, the length of the table, and not as an address. A table of 221
    // words is refused; one of 222 or more is accepted, and the words beyond 222 are not copied.
    if (table == nullptr || reinterpret_cast<uintptr_t>(table[0]) < uintptr_t(kWriterWords)) {
        return wadrel::kStatusTableTooShort;
    }
    // Word 0 is copied as well, so the positions stay the library's own and sAPI[2] is word 2 of
    // its table.
    for (int i = 0; i < kWriterWords; ++i) {
        sInterface[i] = table[i];
    }
    // Set last, so that a non-null sAPI means a complete copy.
    sAPI = sInterface;
    return 0;
}

// Defines one method per operation, which does nothing but pass its arguments on. The parameters
// of a specialized write must therefore match those of the operation in number and order.
#define XKS_WRITER_OP(op, params, hasDefault)                                \
    QELTErrorPtr ZXKSWriterHandler::op XKS_NAMED(params)                     \
    {                                                                        \
        return WriteOp<&IXKSHandler::op>::write(*this XKS_COMMA_NAMES(params)); \
    }
// The specializations of WriteOp have to stand above this line. The expansion uses the template
// for every operation, and C++ does not allow a specialization to be declared after such a use.
XKS_HANDLER_OPS(XKS_WRITER_OP)
#undef XKS_WRITER_OP

}  // namespace wadr
