// Test helper: a writer handler that keeps every call's name and collects
// the shape element's style tables, edge records and cubic records the way
// the folder reader hands them to the restore functions.
#pragma once

#include "Geometry/ShapeStyle.h"
#include "Geometry/ShapeXKS.h"
#include "XKS/XKSHandler.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wadr {
namespace shapetest {

// The base class implements the operations listed in XKS_HANDLER_OPS as stubs that log their name
// and report no error. Collector overrides those that carry shape data, calls the base version
// first so the log stays complete, then turns the arguments into records. Style calls act on a
// current fill or line chosen by the last start call, while edge and cubic calls share a pen
// position and the last style indices. Order therefore matters: a style must be started before its
// colours, and an anchor set before its edges. Reset prepares the collector for the next element,
// and the table methods lend out pointers to the styles it owns.
class NullHandler : public IXKSHandler {
public:
    std::vector<std::string> calls;
    // When false, only the names stop being logged; Collector still fills its records and detail.
    bool keepCalls = true;
// Expands to one override for each entry in the operation list. The third macro parameter is
// accepted because the list passes it, but the body has no use for it.
#define SHAPETEST_OP(op, params, hasDefault)      \
    QELTErrorPtr op params override               \
    {                                             \
        if (keepCalls)                            \
            calls.push_back(#op);                 \
        return nullptr;                           \
    }
    XKS_HANDLER_OPS(SHAPETEST_OP)
#undef SHAPETEST_OP
};

// Owns the collected styles through the maps; m_fill and m_line merely point into them. Each
// override ends with a null error pointer, even when the call was ignored for want of an open
// style or cubic.
class Collector : public NullHandler {
public:
    // Keyed by the style index from the stream, so gaps and any order of arrival are kept.
    // Starting the same index again destroys the earlier object and any table pointer to it.
    std::map<unsigned, std::unique_ptr<SHAPE_FILL>> fills;
    std::map<unsigned, std::unique_ptr<SHAPE_LINE>> lines;
    std::vector<XKS_EDGE> edges;
    std::vector<XKS_CUBIC_CURVE> cubics;
    std::vector<std::string> detail;   // values of the calls a test looks at

    // Forgets everything collected, as for a new shape element.
    void Reset()
    {
        // The maps free their styles here, so m_fill and m_line have to be nulled as well or a
        // later colour call would write to freed memory. The logs in calls and detail are not
        // cleared and run on across elements.
        fills.clear();
        lines.clear();
        edges.clear();
        cubics.clear();
        m_fill = nullptr;
        m_line = nullptr;
        m_fill0 = m_fill1 = m_lineIndex = 0;
        m_pen = SPOINT{0, 0};
    }

    // Tables as the restore functions take them: index 0 empty, null ended.
    std::vector<SHAPE_FILL*> FillTable()
    {
        // With highest index 3 the size is 5: slot 0 stays null, slots 1 to 3 take the styles and
        // slot 4 is the end mark. An index that was never started also leaves a null in the
        // middle. The pointers are borrowed and die with Reset.
        std::vector<SHAPE_FILL*> t(fills.empty() ? 2 : fills.rbegin()->first + 2, nullptr);
        for (auto& [i, f] : fills)
            t[i] = f.get();
        return t;
    }
    std::vector<SHAPE_LINE*> LineTable()
    {
        // Sized like the fill table; with no lines at all it is two nulls, the empty slot 0 and
        // the end mark.
        std::vector<SHAPE_LINE*> t(lines.empty() ? 2 : lines.rbegin()->first + 2, nullptr);
        for (auto& [i, l] : lines)
            t[i] = l.get();
        return t;
    }

    QELTErrorPtr startProperty(CXKSPropertyType p) override
    {
        NullHandler::startProperty(p);
        detail.push_back("startProperty " + std::to_string(int{p}));
        // Inside an open stroke style, property 13 redirects the fill target to the line's own
        // fill, so the colour, gradient and matrix calls that follow describe the stroke. Without
        // it they would be dropped, since starting a stroke style leaves m_fill null.
        if (int{p} == 13 && m_line)
            m_fill = &m_line->fill;
        return nullptr;
    }
    // Style indices run from 1 to shapeXKSMaxStyles; a style with another
    // index is passed over.
    QELTErrorPtr startFillStyle(unsigned i) override
    {
        NullHandler::startFillStyle(i);
        // Both targets are cleared before the range check, so that the colours of a skipped style
        // are dropped instead of overwriting the style before it.
        m_line = nullptr;
        m_fill = nullptr;
        if (i == 0 || i > unsigned(shapeXKSMaxStyles))
            return nullptr;
        fills[i] = std::make_unique<SHAPE_FILL>();
        m_fill = fills[i].get();
        m_line = nullptr;
        return nullptr;
    }
    QELTErrorPtr startStrokeStyle(unsigned i) override
    {
        NullHandler::startStrokeStyle(i);
        // The previous fill is let go here too; otherwise colours arriving before property 13
        // would land in it.
        m_line = nullptr;
        m_fill = nullptr;
        if (i == 0 || i > unsigned(shapeXKSMaxStyles))
            return nullptr;
        lines[i] = std::make_unique<SHAPE_LINE>();
        m_line = lines[i].get();
        m_fill = nullptr;
        return nullptr;
    }
    QELTErrorPtr addSolidColor(const CKSColor& c, const CKSReal& a) override
    {
        NullHandler::addSolidColor(c, a);
        if (m_fill) {
            m_fill->style = 0;
            m_fill->color = Colour(c, a);
        }
        return nullptr;
    }
    QELTErrorPtr startLinearGradient(const CKSGradient& g) override
    {
        NullHandler::startLinearGradient(g);
        Gradient(g, SHAPE_FILL::fillLinearGradient);
        return nullptr;
    }
    QELTErrorPtr startRadialGradient(const CKSGradient& g) override
    {
        NullHandler::startRadialGradient(g);
        Gradient(g, SHAPE_FILL::fillRadialGradient);
        return nullptr;
    }
    QELTErrorPtr addGradientEntry(const CKSReal& ratio, const CKSColor& c, const CKSReal& a) override
    {
        NullHandler::addGradientEntry(ratio, c, a);
        // Entries past maxGradient are dropped to stay inside the two arrays. A ratio from 0 to 1
        // is scaled to a byte, so 0.5 gives 127.5, which lround takes up to 128.
        if (m_fill && m_fill->gradCount < SHAPE_FILL::maxGradient) {
            m_fill->posArray[m_fill->gradCount] = static_cast<uint8_t>(std::lround(ratio.toDouble() * 255));
            m_fill->colorArray[m_fill->gradCount] = Colour(c, a);
            ++m_fill->gradCount;
        }
        return nullptr;
    }
    QELTErrorPtr addMatrix(const CKSMatrix& m) override
    {
        NullHandler::addMatrix(m);
        if (m_fill) {
            // The four factors become 16.16 fixed point and the offsets twentieths: 1.5 is stored
            // as 98304 and an offset of 12.5 as 250. For a gradient this call has to come after
            // the gradient start, which resets the matrix to identity.
            m_fill->matrix = MATRIX{static_cast<SFIXED>(std::lround(m.m_a.toDouble() * 65536)),
                                    static_cast<SFIXED>(std::lround(m.m_b.toDouble() * 65536)),
                                    static_cast<SFIXED>(std::lround(m.m_c.toDouble() * 65536)),
                                    static_cast<SFIXED>(std::lround(m.m_d.toDouble() * 65536)),
                                    static_cast<SCOORD>(std::lround(m.m_tx.toDouble() * 20)),
                                    static_cast<SCOORD>(std::lround(m.m_ty.toDouble() * 20))};
        }
        return nullptr;
    }
    QELTErrorPtr startSolidStroke(const CXKSStrokeAttr& a, CXKSolidStrokeSolidStyle s) override
    {
        NullHandler::startSolidStroke(a, s);
        Stroke(a, SHAPE_LINE::lineSolid);
        return nullptr;
    }
    QELTErrorPtr startDashedStroke(const CXKSStrokeAttr& a, const CKSReal& d1, const CKSReal& d2) override
    {
        NullHandler::startDashedStroke(a, d1, d2);
        // Logged before the check for an open line, so a test sees the dash values even when the
        // style was passed over.
        detail.push_back("dash " + std::to_string(d1.toDouble()) + " " + std::to_string(d2.toDouble()));
        Stroke(a, SHAPE_LINE::lineDashed);
        if (m_line) {
            // Dash lengths use the same twentieths as the thickness: 4 becomes 80.
            m_line->param1 = static_cast<int16_t>(std::lround(d1.toDouble() * 20));
            m_line->param2 = static_cast<int16_t>(std::lround(d2.toDouble() * 20));
        }
        return nullptr;
    }
    QELTErrorPtr startEdge(unsigned f0, unsigned f1, unsigned l, CStr a, CStr b) override
    {
        NullHandler::startEdge(f0, f1, l, a, b);
        detail.push_back("startEdge " + std::to_string(f0) + " " + std::to_string(f1) + " " + std::to_string(l));
        // Only remembered here; every edge that follows uses these indices until the next
        // startEdge. The two strings are not kept.
        m_fill0 = static_cast<uint16_t>(f0);
        m_fill1 = static_cast<uint16_t>(f1);
        m_lineIndex = static_cast<uint16_t>(l);
        return nullptr;
    }
    QELTErrorPtr setEdgeAnchorPoint(const CXKSCoord& x, const CXKSCoord& y) override
    {
        NullHandler::setEdgeAnchorPoint(x, y);
        // Coordinates are taken over as they are in m_value, with no scaling, unlike the matrix
        // offsets.
        m_pen = SPOINT{x.m_value, y.m_value};
        return nullptr;
    }
    QELTErrorPtr addLineEdge(const CXKSCoord& x, const CXKSCoord& y, bool bit, bool s0, bool s1, bool sl) override
    {
        NullHandler::addLineEdge(x, y, bit, s0, s1, sl);
        // The null control point is what marks the edge as straight.
        Edge(nullptr, SPOINT{x.m_value, y.m_value}, bit, s0, s1, sl);
        return nullptr;
    }
    QELTErrorPtr addQuadEdge(const CXKSCoord& cx, const CXKSCoord& cy, const CXKSCoord& x, const CXKSCoord& y, bool bit,
                             bool s0, bool s1, bool sl) override
    {
        NullHandler::addQuadEdge(cx, cy, x, y, bit, s0, s1, sl);
        const SPOINT c{cx.m_value, cy.m_value};
        Edge(&c, SPOINT{x.m_value, y.m_value}, bit, s0, s1, sl);
        return nullptr;
    }
    QELTErrorPtr setCubicAnchorPoint(const CXKSCoord& x, const CXKSCoord& y) override
    {
        NullHandler::setCubicAnchorPoint(x, y);
        m_pen = SPOINT{x.m_value, y.m_value};
        return nullptr;
    }
    QELTErrorPtr beginCubicEdge(const CXKSCoord& x1, const CXKSCoord& y1, const CXKSCoord& x2, const CXKSCoord& y2,
                                const CXKSCoord& x3, const CXKSCoord& y3, const CXKSCoord* px,
                                const CXKSCoord* py) override
    {
        NullHandler::beginCubicEdge(x1, y1, x2, y2, x3, y3, px, py);
        XKS_CUBIC_CURVE c{};
        // The curve starts at the pen, which this call does not move on to the end point. A
        // following cubic starts from the same place unless another anchor call comes first.
        c.bcps[0] = m_pen;
        c.bcps[1] = SPOINT{x1.m_value, y1.m_value};
        c.bcps[2] = SPOINT{x2.m_value, y2.m_value};
        c.bcps[3] = SPOINT{x3.m_value, y3.m_value};
        // The handle counts only when both coordinates are given; flag 0x1 then tells a reader
        // that prevHandle is set.
        if (px && py) {
            c.handleFlags |= 0x1;
            c.prevHandle = SPOINT{px->m_value, py->m_value};
        }
        // Stored at the beginning, not the end, so that the later point and end calls can complete
        // the record through cubics.back().
        cubics.push_back(c);
        return nullptr;
    }
    QELTErrorPtr addQuadPoint(const CXKSCoord& x, const CXKSCoord& y, bool f0, bool f1) override
    {
        NullHandler::addQuadPoint(x, y, f0, f1);
        // The record holds at most 60 points; the copy stops there.
        if (!cubics.empty() && cubics.back().nPoints < XKS_CUBIC_CURVE::maxPathPoints) {
            XKS_CUBIC_CURVE& c = cubics.back();
            c.path[c.nPoints++] = XKS_CUBIC_CURVE::Point{x.m_value, y.m_value, uint8_t(f0), uint8_t(f1)};
        }
        return nullptr;
    }
    QELTErrorPtr endCubicEdge(const CXKSCoord* nx, const CXKSCoord* ny) override
    {
        NullHandler::endCubicEdge(nx, ny);
        if (!cubics.empty() && nx && ny) {
            // Flag 0x100 does for nextHandle what 0x1 does for prevHandle.
            cubics.back().handleFlags |= 0x100;
            cubics.back().nextHandle = SPOINT{nx->m_value, ny->m_value};
        }
        return nullptr;
    }

private:
    static SRGB Colour(const CKSColor& c, const CKSReal& a)
    {
        SRGB s;
        s.rgb.red = static_cast<uint8_t>(c.m_red);
        s.rgb.green = static_cast<uint8_t>(c.m_green);
        s.rgb.blue = static_cast<uint8_t>(c.m_blue);
        // Alpha arrives as a fraction and is scaled to 255, while the colour channels are only
        // narrowed to bytes.
        s.rgb.alpha = static_cast<uint8_t>(std::lround(a.toDouble() * 255));
        return s;
    }
    void Gradient(const CKSGradient& g, uint8_t style)
    {
        if (!m_fill)
            return;
        m_fill->style = style;
        // Values without a flag of their own add no bit. Spread 2 with interpolation 1, for
        // example, gives gradRepeat and gradLinearRGB together.
        m_fill->gradFlags = static_cast<uint8_t>((int{g.m_spreadMethod} == 1 ? SHAPE_FILL::gradReflect : 0)
                                                 | (int{g.m_spreadMethod} == 2 ? SHAPE_FILL::gradRepeat : 0)
                                                 | (int{g.m_interpolationMethod} == 1 ? SHAPE_FILL::gradLinearRGB : 0));
        // The focal ratio keeps its sign: -0.5 gives -127.5, which lround takes to -128.
        m_fill->focalPoint = static_cast<int16_t>(std::lround(g.m_focalPointRatio.toDouble() * 255));
        MatrixIdentity(&m_fill->matrix);
        detail.push_back("focal " + std::to_string(g.m_focalPointRatio.toDouble()));
    }
    void Stroke(const CXKSStrokeAttr& a, uint8_t style)
    {
        // Logged even when no line is open, whereas Gradient logs its focal value only for an open
        // fill.
        detail.push_back("stroke miter " + std::to_string(a.m_miterLimit.toDouble()));
        if (!m_line)
            return;
        // These tables translate the stream's numbering into that of SHAPE_LINE. Scale mode 0
        // becomes 3, cap 0 becomes 1 and joint 1 becomes 0; the mask and remainders fit the table
        // lengths.
        static const int scale[4] = {3, 0, 2, 1};
        static const int caps[3] = {1, 2, 0};
        static const int joins[3] = {1, 0, 2};
        m_line->style = style;
        // A weight of 1.5 is stored as 30 twentieths; the miter limit below is in 1/256 steps, so
        // 3 becomes 768.
        m_line->thickness = static_cast<int16_t>(std::lround(a.m_weight.toDouble() * 20));
        m_line->scaleType = static_cast<uint8_t>(scale[a.m_scaleMode & 3]);
        m_line->capType = static_cast<uint8_t>(caps[a.m_caps % 3]);
        m_line->joinType = static_cast<uint8_t>(joins[a.m_joints % 3]);
        m_line->strokeHinting = a.m_pixelHinting ? 1 : 0;
        m_line->miterLimit = static_cast<uint16_t>(std::lround(a.m_miterLimit.toDouble() * 256));
        m_line->lineFlags = a.m_lastFlag ? SHAPE_LINE::breakAtCorners : 0;
    }
    // Builds one record from the pen to end. For a straight edge the control point keeps the zero
    // from the initialiser.
    void Edge(const SPOINT* control, SPOINT end, bool bit, bool s0, bool s1, bool sl)
    {
        XKS_EDGE e{};
        e.anchor1 = m_pen;
        e.anchor2 = end;
        e.straight = control ? 0 : 1;
        if (control)
            e.control = *control;
        e.styleBit = bit ? 1 : 0;
        // The index is stored whether or not the style is selected; the added bit alone carries
        // the selection. Fill 3 with s0 set is stored as 3 | styleSelectBit, otherwise as plain 3.
        e.fill0 = static_cast<uint16_t>(m_fill0 | (s0 ? styleSelectBit : 0));
        e.fill1 = static_cast<uint16_t>(m_fill1 | (s1 ? styleSelectBit : 0));
        e.line = static_cast<uint16_t>(m_lineIndex | (sl ? styleSelectBit : 0));
        edges.push_back(e);
        // Moving the pen chains the edges: after an anchor at 0,0, lines to 100,0 and 100,50 give
        // a second edge that starts at 100,0.
        m_pen = end;
    }

    // Null means that no style is open and style data is ignored. Otherwise it points into an
    // entry of fills or at the fill inside the current line.
    SHAPE_FILL* m_fill = nullptr;
    SHAPE_LINE* m_line = nullptr;
    uint16_t m_fill0 = 0, m_fill1 = 0, m_lineIndex = 0;
    SPOINT m_pen{0, 0};
};

} // namespace shapetest
} // namespace wadr
