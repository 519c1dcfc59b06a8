// Shape, edge, half-edge, vertex and contour calls from bytes on a small
// drawing shown in a view: each three bytes choose one call and two values
// from a table of awkward ones. Objects are kept across edit modes and
// used again, and the document goes while a shape may still be in edit
// mode. Every call runs in its own try block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/fuzz/ScriptFuzzHost.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "testing/FuzzTarget.h"

namespace {

using scriptfuzz::FuzzView;
using scriptfuzz::Host;

// The same entries serve as indexes and as arguments, so a style object can land where an index is
// expected; pick() then turns it into NaN and so into 0. Each entry must parse as an expression,
// or no call of the script runs.
const char* const kTopologyValues[] = {
    "0", "1", "2", "3", "-1", "0.5", "0.005", "0.995", "1e9", "-1e9", "NaN", "Infinity", "1073741824", "10.3",
    "''", "'x'", "null", "undefined", "true", "false", "{}", "[]", "5",
    "{style:'solid', color:'#FF0000', thickness:3}", "{style:'noStroke'}", "{style:'noFill'}",
    "{style:'linearGradient', colorArray:['#FF0000','#0000FF'], posArray:[0,255]}", "{style:'solid', color:'#00FF00'}",
};
constexpr int kTopologyValueCount = sizeof kTopologyValues / sizeof kTopologyValues[0];

// A call that uses A twice gets one value for both: "Ed(A).setControl(A, B, A)" with A as 1 takes
// edge 1 and passes 1 as first and third argument. In the "keep.push" entry the arguments are
// evaluated first, so if one lookup throws, none of the four objects is kept.
const char* const kTopologyCalls[] = {
    "S(A).beginEdit()", "S(A).endEdit()", "S(A).deleteEdge(B)", "S(A).getCubicSegmentPoints(B)",
    "S(A).numCubicSegments", "S(A).setCustomFill(B)", "S(A).setCustomStroke(B)", "S(A).getCustomFill()",
    "S(A).getCustomStroke()", "S(A).topLeftRadius = B", "S(A).startAngle = B", "S(A).lockFlag = B",
    "S(A).closePath = B", "S(A).locked = B", "S(A).members.length", "Ed(A).splitEdge(B)", "Ed(A).setControl(A, B, A)",
    "Ed(A).getControl(B)", "Ed(A).getHalfEdge(B).getNext().getVertex().x", "Ed(A).getHalfEdge(B).getPrev().getEdge().id",
    "Ed(A).getHalfEdge(B).getOppositeHalfEdge().index", "Ed(A).stroke = B", "Ed(A).stroke", "Ed(A).cubicSegmentIndex",
    "Ed(A).isLine", "V(A).setLocation(A, B)", "V(A).getHalfEdge().getVertex().y", "V(A).x", "C(A).orientation",
    "C(A).fill = B", "C(A).fill", "C(A).getCubicPoints().length", "C(A).getHalfEdge().getNext().id",
    "keep.push(Ed(A), V(A), C(A), Ed(B).getHalfEdge(A))",
    "keep.forEach(function (o) { try { o.getHalfEdge(0); o.id; o.x; o.orientation; } catch (e) {} })",
    "document.addNewPrimitiveRectangle({left:200,top:0,right:250,bottom:40}, 5)",
    "document.addNewPrimitiveOval({left:300,top:0,right:350,bottom:40})",
    "document.addNewOval({left:0,top:100,right:50,bottom:150})", "document.selectAll()", "document.selectNone()",
};
constexpr int kTopologyCallCount = sizeof kTopologyCalls / sizeof kTopologyCalls[0];

using scriptfuzz::Substitute;

}  // namespace

KESTO_FUZZ_TARGET(fuzz_shape_topology_calls)(const uint8_t* data, size_t size)
{
    static Host host;
    auto doc = std::make_unique<CSketchDoc>(0);
    if (!doc->OnNewDocument())
        return 0;
    doc->FreeTransactions(0);
    FuzzView view;
    view.SetPage(doc->GetFirstPage());
    CSketchView* shown = &view;
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    fakeViews.emplace([shown] { return shown; }, [shown](CSketchDoc*) { return shown; });
    // pick() makes a list index of nearly any value: -1 becomes 1, NaN becomes 0, and 10.3 becomes
    // 10, which in a list of 4 is entry 2. Infinity leaves no valid remainder and an empty list
    // gives null, and both fall back to a new, unattached object. Ed, V and C use one number for
    // the shape and for its part, so with a single shape of 4 edges Ed(5) is shape 0, edge 1.
    std::string script =
        "var keep = [];"
        "function shapes() { return document.getTimeline().layers[0].frames[0].elements.filter("
        "  function (e) { return e.elementType == 'shape'; }); }"
        "function pick(list, i) { i = Math.abs(Math.floor(Number(i) || 0)); return list.length ? list[i % list.length] : null; }"
        "function S(i) { return pick(shapes(), i) || new Shape(); }"
        "function Ed(i) { return pick(S(i).edges, i) || new Edge(); }"
        "function V(i) { return pick(S(i).vertices, i) || new Vertex(); }"
        "function C(i) { return pick(S(i).contours, i) || new Contour(); }"
        "document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0);\n";
    // Stops after 64 calls and drops an incomplete last group of bytes.
    for (size_t i = 0; i + 2 < size && i < 3 * 64; i += 3) {
        // Bytes 5, 0, 27 give "S(0).setCustomFill({style:'solid', color:'#00FF00'})". The value
        // table has 28 entries, so byte 255 chooses entry 3.
        const std::string call = Substitute(kTopologyCalls[data[i] % kTopologyCallCount], kTopologyValues[data[i + 1] % kTopologyValueCount],
                                            kTopologyValues[data[i + 2] % kTopologyValueCount]);
        script += "try { " + call + "; } catch (e) {}\n";
    }
    CString result;
    JSInterp::ExecuteScript(JSInterp::GetInstance()->GetDocumentScope(doc.get()), CString::FromUtf8(script).Str(),
                            CString(u"fuzz.jsks"), 1, CString(), &result);
    // Comes before the document is destroyed, because the script's "keep" list may still hold
    // objects taken from its shapes.
    JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
    // The callbacks point at the local view, so they go first, then the view's page, then the
    // document that owns the page.
    fakeViews.reset();
    view.SetPage(nullptr);
    doc.reset();
    return 0;
}
