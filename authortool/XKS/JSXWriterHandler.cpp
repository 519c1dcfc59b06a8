/*
 * Turns each handler operation into a call through the library table copied to sAPI. Most
 * operations go through JSXWrite to the element writer in m_convert; that writer runs over
 * JSXForwardTable, so its converted cells come back to forward, which picks the table entry and
 * adds m_writer. Values the element writer's call has no place for are parked by setExtra just
 * before the conversion and appended by forward. initialize must have succeeded before an
 * operation runs, because sAPI is null until then.
 */
#include "XKS/JSXWriterHandler.h"

#include "XKS/events/XKSEventCells_p.h"
#include "XKS/events/XKSParamNames_p.h"
#include "wadrel/WadrelJSX.h"

#include <array>
#include <cmath>
#include <tuple>

namespace wadr {

using wadrel::events::CArg;
using xqelt::QELTError;

// Null until initialize has filled sInterface, then points at that copy and not at the library's
// own table.
const WadrelWord* ZJSXWriterHandler::sAPI = nullptr;
WadrelWord ZJSXWriterHandler::sInterface[208] = {};
xqelt::QELTAllocator* ZJSXWriterHandler::sAllocator = nullptr;

namespace {

// Both the least length accepted from the library and the number of words copied, so it may not
// exceed the size of sInterface.
constexpr int kJSXWriterWords = wadrel::jsx::kTableLength;

// The element writer's conversions run against this table: each of its
// words hands the converted cells back to the handler given as first
// argument, which calls its own table.
struct JSXForwardSink {
    static QELTError* handle(void* first, int event, const CArg* cells)
    {
        return static_cast<ZJSXWriterHandler*>(first)->forward(event, cells);
    }
};

// Built on the first call and shared by all handlers; the first argument of a call tells which
// handler it belongs to.
const WadrelWord* JSXForwardTable()
{
    static const auto* table = [] {
        static WadrelWord words[wadrel::events::kTableLength];
        wadrel::events::FillPackingTable<JSXForwardSink>(words);
        return words;
    }();
    return table;
}

QELTError* JSXNaNFirstReal(ZJSXWriterHandler& h)
{
    // The error lives in the handler, so a later failure here overwrites what an earlier caller
    // was given. The reset drops whatever it held before.
    xqelt::QELTError& e = h.error();
    e.reset();
    e.set(xqelt::kQELTErrorWriter, 9, xqelt::kQELTSeverityError);
    return &e;
}

// Most operations are the element writer's of the same name; `same` calls it.
template <auto Op>
struct JSXWrite {
    // `same` is the lambda from JSX_WRITER_OP that calls the like-named method. The
    // specialisations below drop it and choose another route.
    template <class F, class... A>
    static QELTError* write(ZJSXWriterHandler& h, F&& same, const A&... a)
    {
        return same(h.converter(), a...);
    }
};

// Answers null, the no-error result, without calling the library.
template <>
struct JSXWrite<&IJSXHandler::handleError> {
    template <class F, class... A>
    static QELTError* write(ZJSXWriterHandler&, F&&, const A&...)
    {
        return nullptr;
    }
};

template <>
struct JSXWrite<&IJSXHandler::preserveParser> : JSXWrite<&IJSXHandler::handleError> {};

// The operations that take the later form of an element.
#define JSX_LATER_FORM(op)                                                          \
    template <>                                                                     \
    struct JSXWrite<&IJSXHandler::op> {                                                \
        template <class F, class... A>                                              \
        static QELTError* write(ZJSXWriterHandler& h, F&&, const A&... a)           \
        {                                                                           \
            return h.converter().op##2(a...);                                       \
        }                                                                           \
    };
// The macro pastes a 2 onto the name, so startDOMDocument goes out as startDOMDocument2 with the
// same arguments.
JSX_LATER_FORM(startDOMDocument)
JSX_LATER_FORM(startDOMComponentInstance)
JSX_LATER_FORM(startDOMVeldsparText)
JSX_LATER_FORM(startDOMSymbolItem)
JSX_LATER_FORM(startDOMComponentItem)
#undef JSX_LATER_FORM

template <>
struct JSXWrite<&IJSXHandler::startDOMTimeline> {
    template <class F>
    static QELTError* write(ZJSXWriterHandler& h, F&&, CStr name, unsigned frame, CStr guides, CStr text,
                            unsigned count)
    {
        CArg extra[1];
        extra[0].i = count;
        // Has to come before the converter call: forward runs inside that call and picks the extra
        // cell up there.
        h.setExtra(extra, 1);
        return h.converter().startDOMTimeline2(name, frame, guides, text);
    }
};

template <>
struct JSXWrite<&IJSXHandler::startDOMSymbolInstance> {
    template <class F, class... A>
    static QELTError* write(ZJSXWriterHandler& h, F&&, const A&... a)
    {
        // All arguments but the last two go to the converter. With 12 arguments, n is 10: indices
        // 0 to 9 are converted, 10 is the flag and 11 the value.
        return split(h, std::tuple<const A&...>(a...), std::make_index_sequence<sizeof...(A) - 2>{});
    }
    // The later form's values go to the converter; the flag and the value
    // after them follow in the reverse order.
    template <class T, std::size_t... I>
    static QELTError* split(ZJSXWriterHandler& h, const T& a, std::index_sequence<I...>)
    {
        constexpr std::size_t n = sizeof...(I);
        CArg extra[2];
        // Goes through uint32_t so that the 64-bit cell is zero-extended: -1 is sent as
        // 4294967295.
        extra[0].i = int64_t(uint32_t(std::get<n + 1>(a)));
        extra[1].i = detail::FlagOut(std::get<n>(a));
        h.setExtra(extra, 2);
        return h.converter().startDOMSymbolInstance2(std::get<I>(a)...);
    }
};

template <>
struct JSXWrite<&IJSXHandler::startDOMCompiledClipInstance> {
    template <class F>
    static QELTError* write(ZJSXWriterHandler& h, F&&, CStr item, const CXKAccessAttribGroup& access,
                            const CXKElementAttrs& e, int value)
    {
        // The blend mode and the flag are converted and then left out.
        return h.converter().startDOMCompiledClipInstance(item, access, e, value, CKSBlendMode(), false);
    }
};

template <>
struct JSXWrite<&IJSXHandler::startPath> {
    template <class F>
    static QELTError* write(ZJSXWriterHandler& h, F&&, CStr text, CKSWinding winding, CStr more)
    {
        CArg extra[1];
        // The cell holds the caller's pointer itself, which is enough because the library call is
        // made before this function returns.
        extra[0].p = more;
        h.setExtra(extra, 1);
        return h.converter().startPath(text, winding);
    }
};

template <>
struct JSXWrite<&IJSXHandler::addClosePathData> {
    template <class F>
    static QELTError* write(ZJSXWriterHandler& h, F&&, const CKSReal& x, const CKSReal& y)
    {
        // This operation skips the converter and forward: the cells are written here and the
        // library's entry is called directly.
        detail::CellWriter c;
        c.put(x);
        c.put(y);
        return wadrel::jsx::Invoke<wadrel::jsx::kClosePath>(ZJSXWriterHandler::sAPI[wadrel::jsx::kClosePath],
                                                             h.writer(), c.cells);
    }
};

template <>
struct JSXWrite<&IJSXHandler::addTransform> {
    template <class F>
    static QELTError* write(ZJSXWriterHandler& h, F&&, const CKSTransform& t)
    {
        detail::CellWriter c;
        // The cells follow the order of m_values, so that order is what the library receives.
        for (const CKSReal& r : t.m_values) {
            c.put(r);
        }
        return wadrel::jsx::Invoke<wadrel::jsx::kTransform>(ZJSXWriterHandler::sAPI[wadrel::jsx::kTransform],
                                                             h.writer(), c.cells);
    }
};

// A NaN first real reaches nothing.
#define JSX_FIRST_REAL_CHECKED(op)                                                  \
    template <>                                                                     \
    struct JSXWrite<&IJSXHandler::op> {                                                \
        template <class F, class... A>                                              \
        static QELTError* write(ZJSXWriterHandler& h, F&&, const CKSReal& first,    \
                                const A&... a)                                      \
        {                                                                           \
            if (std::isnan(first.toDouble())) {                                     \
                return JSXNaNFirstReal(h);                                             \
            }                                                                       \
            return h.converter().op(first, a...);                                   \
        }                                                                           \
    };
// Only the first real is tested; the arguments after it go to the converter as given.
JSX_FIRST_REAL_CHECKED(startDOMOvalObject)
JSX_FIRST_REAL_CHECKED(startDOMRectangleObject)
#undef JSX_FIRST_REAL_CHECKED

}  // namespace

// `this` comes back as the void* that JSXForwardSink casts, so it must be passed as exactly this
// type and the handler must stay at its address.
ZJSXWriterHandler::ZJSXWriterHandler(xqelt::QELTAllocator* allocator, void* writer)
    : m_allocator(allocator), m_writer(writer), m_convert(ZXKSWriterHandler::ConverterOf{}, JSXForwardTable(), this)
{
}

ZJSXWriterHandler::~ZJSXWriterHandler()
{
    // Word 2 destroys the library's writer; its answer is not looked at.
    sAllocator = m_allocator;
    if (sAPI != nullptr && m_writer != nullptr) {
        using ReleaseFn = QELTError* (*)(void*, void*);
        reinterpret_cast<ReleaseFn>(const_cast<void*>(sAPI[2]))(m_writer, nullptr);
    }
}

// Runs after the destructor, when the members are gone; only the static slot can still be reached.
void ZJSXWriterHandler::operator delete(void* storage)
{
    ::operator delete(storage);
    if (sAllocator != nullptr)
        sAllocator = nullptr;
}

int32_t ZJSXWriterHandler::initialize()
{
    // A failed attempt leaves sAPI null, so a later call tries again; after a success the library
    // is not asked twice.
    if (sAPI != nullptr) {
        return 0;
    }
    const WadrelWord* table = nullptr;
    if (int32_t status = Wadrel_GetAPI(wadrel::kAPIJSXWriter, &table); status != 0) {
        return status;
    }
    // Word 0 of the table is its length stored as a pointer-sized integer. With 208 words needed,
    // a length of 207 is refused.
    if (table == nullptr || reinterpret_cast<uintptr_t>(table[0]) < uintptr_t(kJSXWriterWords)) {
        return wadrel::kStatusTableTooShort;
    }
    for (int i = 0; i < kJSXWriterWords; ++i) {
        sInterface[i] = table[i];
    }
    // Set last, so a non-null sAPI means the copy is complete.
    sAPI = sInterface;
    return 0;
}

void ZJSXWriterHandler::setExtra(const CArg* cells, int count)
{
    // m_extra has two cells, so count may be at most 2. Cells still waiting are replaced.
    for (int i = 0; i < count; ++i) {
        m_extra[i] = cells[i];
    }
    m_extraCount = count;
}

QELTError* ZJSXWriterHandler::forward(int event, const CArg* cells)
{
    namespace jsx = wadrel::jsx;
    // Worked out at compile time: event number to table entry, with -1 for events 0 to 2, which
    // are not forwarded.
    static constexpr auto kEntries = [] {
        std::array<int, wadrel::events::kTableLength> entries{};
        for (int e = 0; e < wadrel::events::kTableLength; ++e) {
            entries[size_t(e)] = e <= 2 ? -1 : jsx::EntryOf(e);
        }
        return entries;
    }();
    const int entry = event > 0 && event < wadrel::events::kTableLength ? kEntries[size_t(event)] : -1;
    // Taken and cleared before any return, so extra cells cannot slip into a later event even when
    // this one is dropped.
    const int extras = m_extraCount;
    m_extraCount = 0;
    if (entry < 0) {
        return nullptr;  // nothing the converter releases or answers
    }
    if (entry == jsx::kCompiledClipInstance) {
        // Its last two cells are not passed.
        return jsx::Invoke<jsx::kCompiledClipInstance>(sAPI[entry], m_writer, cells);
    }
    if (extras == 0) {
        return wadrel::events::InvokerFor(event)(sAPI[entry], m_writer, cells);
    }
    // The converted cells, then the values only this vocabulary has.
    CArg all[64] = {};
    // The extras start right after the event's own cells: with a paramCount of 4 and one extra,
    // cells 0 to 3 are copied and the extra lands in all[4].
    const int n = wadrel::events::EventByNumber(event)->paramCount;
    for (int i = 0; i < n; ++i) {
        all[i] = cells[i];
    }
    for (int i = 0; i < extras; ++i) {
        all[n + i] = m_extra[i];
    }
    // The event's own invoker knows only the event's parameters, so entries that take more need
    // the invoker of this vocabulary.
    switch (entry) {
    case jsx::kTimeline:
        return jsx::Invoke<jsx::kTimeline>(sAPI[entry], m_writer, all);
    case jsx::kSymbolInstance:
        return jsx::Invoke<jsx::kSymbolInstance>(sAPI[entry], m_writer, all);
    case jsx::kStartPath:
        return jsx::Invoke<jsx::kStartPath>(sAPI[entry], m_writer, all);
    default:
        return wadrel::events::InvokerFor(event)(sAPI[entry], m_writer, all);
    }
}

// Picks the JSXWrite specialisation by member pointer. A new special case must be declared above
// this point, since a specialisation has to precede its first use.
#define JSX_WRITER_OP(op, params, hasDefault)                                                        \
    QELTErrorPtr ZJSXWriterHandler::op XKS_NAMED(params)                                              \
    {                                                                                                \
        return JSXWrite<&IJSXHandler::op>::write(                                                       \
            *this, [](auto& c, const auto&... v) { return c.op(v...); } XKS_COMMA_NAMES(params));    \
    }
JSX_HANDLER_OPS(JSX_WRITER_OP)
#undef JSX_WRITER_OP

}  // namespace wadr
