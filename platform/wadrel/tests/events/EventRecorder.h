// Test helpers: a reader table that records every event it receives with
// deep copies of its values, and typed calls of a writer table by number.
#pragma once

#include "events/WadrelEventDescs_p.h"
#include "wadrel/QELTError.h"
#include "wadrel/WadrelEventIO.h"
#include "wadrel/WadrelEvents.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace wadrel::events::testing {

// One parameter value, copied out of the call.
struct Value {
    int64_t i = 0;
    std::optional<std::string> text;  // texts; for reals the record's text
    double real = 0;
    std::vector<double> matrix;  // empty for a null matrix
    bool null = false;           // null pointer of a matrix, coordinate or text

    bool operator==(const Value& o) const
    {
        if (i != o.i || text != o.text || null != o.null || matrix.size() != o.matrix.size()) {
            return false;
        }
        auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
        if (!same(real, o.real)) {
            return false;
        }
        for (size_t k = 0; k < matrix.size(); ++k) {
            if (!same(matrix[k], o.matrix[k])) {
                return false;
            }
        }
        return true;
    }
};

struct Call {
    int number = 0;
    std::vector<Value> values;
};

inline std::vector<Value> CopyValues(int number, const CArg* cells)
{
    const EventDesc& d = *EventByNumber(number);
    std::vector<Value> out(size_t(d.paramCount));
    for (int k = 0; k < d.paramCount; ++k) {
        Value& v = out[size_t(k)];
        const CArg& c = cells[k];
        switch (d.params[k].kind) {
        case ParamKind::Real: {
            const auto* r = static_cast<const RealRecord*>(c.p);
            v.real = r->value;
            if (r->hasText()) {
                v.text = r->text;
            }
            break;
        }
        case ParamKind::Text:
        case ParamKind::IgnoredText:
            if (c.p == nullptr) {
                v.null = true;
            } else {
                v.text = static_cast<const char*>(c.p);
            }
            break;
        case ParamKind::Length:
            v.i = c.i;
            break;
        case ParamKind::Matrix3D:
            if (c.p == nullptr) {
                v.null = true;
            } else {
                const auto* m = static_cast<const double*>(c.p);
                v.matrix.assign(m, m + 16);
            }
            break;
        case ParamKind::OptCoord:
            if (c.p == nullptr) {
                v.null = true;
            } else {
                v.i = *static_cast<const int32_t*>(c.p);
            }
            break;
        case ParamKind::Pointer:
        case ParamKind::PrivAttrs:
            v.null = c.p == nullptr;
            break;
        default:
            v.i = c.i;
            break;
        }
    }
    // Content: the text is exactly `length` bytes.
    if (d.kind == EventKind::Content && cells[0].p != nullptr) {
        out[0].text = std::string(static_cast<const char*>(cells[0].p), size_t(cells[1].i));
    }
    return out;
}

struct Recorder {
    std::vector<Call> calls;
    int failAt = 0;  // event number whose call answers `failure`
    xqelt::QELTError* failure = nullptr;

    static xqelt::QELTError* handle(void* self, int number, const CArg* cells)
    {
        auto* r = static_cast<Recorder*>(self);
        r->calls.push_back(Call{number, CopyValues(number, cells)});
        return number == r->failAt ? r->failure : nullptr;
    }
};

inline const WadrelWord* RecorderTable()
{
    static const WadrelWord* table = [] {
        static WadrelWord words[kTableLength];
        FillPackingTable<Recorder>(words);
        return words;
    }();
    return table;
}

// Calls word `number` of the writer table with the given cells.
inline xqelt::QELTError* WriteEvent(void* writer, int number, const CArg* cells)
{
    return InvokerFor(number)(XmlWriterTable()[number], writer, cells);
}

inline xqelt::QELTError* Parse(const std::string& xml, Recorder& recorder)
{
    return ParseXml(xml.data(), xml.size(), RecorderTable(), &recorder, "test.xml");
}

}  // namespace wadrel::events::testing
