// Test helper: a folder reader that hands the morph shape element's events
// to a CXKSMorphShapeReader, as the document's reader does, and counts the
// events the tween reader refused.
#pragma once

#include <memory>

#include "Geometry/tests/ShapeXKSCollector.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/MorphShapeXKS.h"
#include "XKS/XKSHandler.h"

namespace xkstest {

// Hands the morph shape element's events to the tween reader.
class TweenCollector : public wadr::shapetest::NullHandler
{
public:
    TweenCollector() { keepCalls = false; }
    wadr::QELTErrorPtr startMorphShape(int reserved, wadr::CXKMorphShapeMappingType mapping) override
    {
        // The answer goes back as null even when the reader refuses the shape, so whoever sends
        // the events carries on and the refusal shows only in the count.
        return Result(reader.StartMorphShape(reserved, static_cast<int>(mapping)));
    }
    wadr::QELTErrorPtr startProperty(wadr::CXKSPropertyType kind) override
    {
        // Properties can also arrive while no morph shape is open. Those are answered with null
        // without reaching the reader, so they do not add to the refused count.
        return reader.Active() ? Result(reader.StartProperty(static_cast<int>(kind))) : nullptr;
    }
    wadr::QELTErrorPtr endProperty(wadr::CXKSPropertyType kind) override
    {
        return reader.Active() ? Result(reader.EndProperty(static_cast<int>(kind))) : nullptr;
    }
    // Unlike the property events, this one has no Active() test: a matrix goes to the reader
    // whatever its state, and a false answer counts as refused.
    wadr::QELTErrorPtr addMatrix(const wadr::CKSMatrix& m) override { return Result(reader.AddMatrix(m)); }
    wadr::QELTErrorPtr startMorphSegment(const wadr::CXKFixedPointPoint& a, const wadr::CXKFixedPointPoint& b, int c,
                                         int d, int e, int f) override
    {
        return Result(reader.StartMorphSegment(a, b, c, d, e, f));
    }
    wadr::QELTErrorPtr addMorphCurves(const wadr::CXKFixedPointPoint& a, const wadr::CXKFixedPointPoint& b,
                                      const wadr::CXKFixedPointPoint& c, const wadr::CXKFixedPointPoint& d,
                                      bool line) override
    {
        return Result(reader.AddMorphCurves(a, b, c, d, line));
    }
    wadr::QELTErrorPtr endMorphSegment() override { return Result(reader.EndMorphSegment()); }
    wadr::QELTErrorPtr addMorphHint(const wadr::CXKFixedPointPoint& a, const wadr::CXKFixedPointPoint& b,
                                    int tag) override
    {
        return Result(reader.AddMorphHint(a, b, tag));
    }
    wadr::QELTErrorPtr endMorphShape() override
    {
        // The collector takes ownership of the finished shape. A second morph shape deletes the
        // first one, and a null result leaves tween empty without adding to refused.
        tween.reset(reader.EndMorphShape());
        return nullptr;
    }
    wadr::QELTErrorPtr Result(bool ok)
    {
        refused += ok ? 0 : 1;
        return nullptr;
    }

    CXKSMorphShapeReader reader;
    std::unique_ptr<CPicMorphShape> tween;
    // Runs over the collector's whole life and is not reset between shapes, so use a new collector
    // for a separate count.
    int refused = 0;
};


} // namespace xkstest
