// The writer table of the second vocabulary (interface 14): each word writes
// the element of its document writer event into the same writer object as
// interface 6, and the values that only this vocabulary has become
// attributes of our own: "frameCount" on a timeline, "instanceValue" and
// "instanceFlag" on a symbol instance, "secondPathText" on a path, "x" and "y" on
// a closing path step, and the seven values of a "Transform" element.
#include "wadrel/WadrelEventIO.h"
#include "wadrel/WadrelJSX.h"

#include <utility>

namespace wadrel::jsx {

namespace {

using events::CArg;
using events::ParamDesc;
using events::ParamKind;

constexpr ParamDesc kTimelineOwn[] = {{ParamKind::UInt, "frameCount", 0}};
constexpr ParamDesc kSymbolInstanceOwn[] = {{ParamKind::UInt, "instanceValue", 0},
                                            {ParamKind::Bool, "instanceFlag", 0}};
constexpr ParamDesc kStartPathOwn[] = {{ParamKind::Text, "secondPathText", 0}};
constexpr ParamDesc kClosePathOwn[] = {{ParamKind::Real, "x", 0}, {ParamKind::Real, "y", 0}};
constexpr ParamDesc kTransformOwn[] = {{ParamKind::Real, "v1", 0}, {ParamKind::Real, "v2", 0},
                                       {ParamKind::Real, "v3", 0}, {ParamKind::Real, "v4", 0},
                                       {ParamKind::Real, "v5", 0}, {ParamKind::Real, "v6", 0},
                                       {ParamKind::Real, "v7", 0}};

int EventParams(int event)
{
    const events::EventDesc* d = events::EventByNumber(event);
    return d != nullptr ? d->paramCount : 0;
}

template <std::size_t N>
events::OwnAttributes Own(const ParamDesc (&params)[N], const CArg* args)
{
    return events::OwnAttributes{params, args, int(N)};
}

struct JSXWriterSink {
    static xqelt::QELTError* handle(void* writer, int entry, const CArg* args)
    {
        if (writer == nullptr) {
            return nullptr;
        }
        if (entry == 2) {
            events::DeleteXmlWriter(writer);
            return nullptr;
        }
        const int event = EventOf(entry);
        switch (entry) {
        case kTransform: {
            const auto own = Own(kTransformOwn, args);
            return events::WriteOwnXmlLeaf(writer, "Transform", own);
        }
        case kClosePath: {
            const auto own = Own(kClosePathOwn, args);
            return events::WriteXmlEvent(writer, event, args, &own);
        }
        case kTimeline: {
            const auto own = Own(kTimelineOwn, args + EventParams(event));
            return events::WriteXmlEvent(writer, event, args, &own);
        }
        case kSymbolInstance: {
            const auto own = Own(kSymbolInstanceOwn, args + EventParams(event));
            return events::WriteXmlEvent(writer, event, args, &own);
        }
        case kStartPath: {
            const auto own = Own(kStartPathOwn, args + EventParams(event));
            return events::WriteXmlEvent(writer, event, args, &own);
        }
        case kCompiledClipInstance: {
            // The element as the document writer has it, with its blend mode
            // and final flag absent.
            const events::EventDesc* d = events::EventByNumber(event);
            CArg cells[64] = {};
            const int given = d->paramCount - 2;
            for (int i = 0; i < given; ++i) {
                cells[i] = args[i];
            }
            cells[given].i = d->params[given].absent;
            cells[given + 1].i = d->params[given + 1].absent;
            return events::WriteXmlEvent(writer, event, cells, nullptr);
        }
        default:
            return events::WriteXmlEvent(writer, event, args, nullptr);
        }
    }
};

template <int J, class L = typename EntrySig<J>::type>
struct Entry;
template <int J, class... C>
struct Entry<J, TypeList<C...>> {
    static xqelt::QELTError* call(void* writer, C... args)
    {
        const CArg cells[sizeof...(C) + 1] = {events::ToArg<C>(args)..., CArg{}};
        return JSXWriterSink::handle(writer, J, cells);
    }
};

template <int... N>
void FillWords(WadrelWord (&table)[kTableLength], std::integer_sequence<int, N...>)
{
    ((table[N + 1] = reinterpret_cast<WadrelWord>(&Entry<N + 1>::call)), ...);
}

}  // namespace

}  // namespace wadrel::jsx

namespace wadrel::events {

const WadrelWord* JSXWriterTable()
{
    static const auto* table = [] {
        static WadrelWord words[jsx::kTableLength];
        words[0] = reinterpret_cast<WadrelWord>(static_cast<uintptr_t>(jsx::kTableLength));
        jsx::FillWords(words, std::make_integer_sequence<int, jsx::kTableLength - 1>{});
        return words;
    }();
    return table;
}

}  // namespace wadrel::events
