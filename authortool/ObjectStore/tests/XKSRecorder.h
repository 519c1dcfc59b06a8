// Test helper: a writer handler that records the element-level calls of the
// stage objects in readable form (the edge and style calls of the shape
// writer only by name) and answers one chosen call with an error record.
#pragma once

#include "Geometry/tests/ShapeXKSCollector.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace xkstest {

using Trace = std::vector<std::string>;

// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 20.0 gives "20" and
// 1234567 gives "1.23457e+06". Values that differ only beyond the sixth digit therefore look the
// same in a trace.
inline std::string XKSNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The four flags keep fixed places, with a dash for one that is off, while a null name or id is
// left out altogether. A locked element named box with id 7 gives {name="box" L--- id=7}, and one
// with nothing set gives {----}.
inline std::string XKSAttrs(const wadr::CXKElementAttrs& a)
{
    std::string s = "{";
    s += a.m_name ? std::string("name=\"") + a.m_name + "\" " : std::string();
    s += a.m_locked ? "L" : "-";
    s += a.m_selected ? "S" : "-";
    s += a.m_secondLock ? "T" : "-";
    s += a.m_cacheAsBitmap ? "C" : "-";
    s += a.m_uniqueId ? std::string(" id=") + a.m_uniqueId : std::string();
    return s + "}";
}

class XKSRecorder : public wadr::shapetest::NullHandler
{
public:
    // The first call whose record starts with failOn answers `error`.
    std::string failOn;
    // Log hands out the address of this member, so the recorder must outlive any use of the
    // answered record.
    xqelt::QELTError error{xqelt::kQELTErrorWriter, 7, xqelt::kQELTSeverityError, "boom"};

    // The element-level part of the record: groups, shapes, members,
    // matrices, transformation points and the edge list's property.
    Trace Elements() const
    {
        Trace out;
        const std::string kept[] = {"startProperty 9", "endProperty 9", "startProperty 21", "endProperty 21",
                                    "startProperty 23", "endProperty 23", "startProperty 43", "endProperty 43"};
        for (const std::string& c : calls) {
            // Properties are compared as whole strings, because a prefix test for "startProperty
            // 9" would also let "startProperty 90" through. The other kinds are matched by prefix,
            // since their arguments vary.
            const bool property = c.rfind("startProperty", 0) == 0 || c.rfind("endProperty", 0) == 0;
            if (property ? std::find(std::begin(kept), std::end(kept), c) != std::end(kept)
                         : c.rfind("startDOM", 0) == 0 || c.rfind("endDOM", 0) == 0 || c.rfind("addMatrix", 0) == 0 ||
                               c.rfind("addPoint", 0) == 0)
                out.push_back(c);
        }
        return out;
    }

    wadr::QELTErrorPtr startDOMGroup(const wadr::CXKElementAttrs& a) override
    {
        return Log("startDOMGroup " + XKSAttrs(a));
    }
    wadr::QELTErrorPtr endDOMGroup() override { return Log("endDOMGroup"); }
    wadr::QELTErrorPtr startDOMShape(const wadr::CXKElementAttrs& a, bool drawingObject, bool floating) override
    {
        return Log("startDOMShape " + XKSAttrs(a) + (drawingObject ? " drawing" : "") + (floating ? " floating" : ""));
    }
    wadr::QELTErrorPtr endDOMShape() override { return Log("endDOMShape"); }
    wadr::QELTErrorPtr startProperty(wadr::CXKSPropertyType p) override
    {
        // The number is the enumerator's value, and Elements() compares against exactly this text,
        // so a change of wording here must be made there too.
        return Log("startProperty " + std::to_string(int{p}));
    }
    wadr::QELTErrorPtr endProperty(wadr::CXKSPropertyType p) override
    {
        return Log("endProperty " + std::to_string(int{p}));
    }
    wadr::QELTErrorPtr addMatrix(const wadr::CKSMatrix& m) override
    {
        // The order is a, b, c, d, tx, ty: a matrix with a and d at 1 and the rest at 0 reads
        // "addMatrix 1 0 0 1 0 0".
        return Log("addMatrix " + XKSNumber(m.m_a.toDouble()) + " " + XKSNumber(m.m_b.toDouble()) + " " +
                   XKSNumber(m.m_c.toDouble()) + " " + XKSNumber(m.m_d.toDouble()) + " " +
                   XKSNumber(m.m_tx.toDouble()) + " " + XKSNumber(m.m_ty.toDouble()));
    }
    wadr::QELTErrorPtr addPoint(const wadr::CKSReal& x, const wadr::CKSReal& y) override
    {
        return Log("addPoint " + XKSNumber(x.toDouble()) + " " + XKSNumber(y.toDouble()));
    }
    wadr::QELTErrorPtr startEdge(unsigned f0, unsigned f1, unsigned l, wadr::CStr a, wadr::CStr b) override
    {
        return Log("startEdge");
    }

protected:
    wadr::QELTErrorPtr Log(std::string call)
    {
        // Decided before the push, which moves the string away. The empty test is needed because
        // an empty prefix matches any call and would fail the first one.
        const bool fail = !failOn.empty() && call.rfind(failOn, 0) == 0;
        calls.push_back(std::move(call));
        if (fail) {
            // Clearing the prefix makes the failure happen once; later calls with the same start
            // succeed. The failed call itself is already in the record, so a test can see where
            // the sequence was broken.
            failOn.clear();
            return &error;
        }
        return nullptr;
    }
};

} // namespace xkstest
