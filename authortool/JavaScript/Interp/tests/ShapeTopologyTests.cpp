// The Shape object's kinds, parameters, edit mode and edge graph, and the
// Edge, HalfEdge, Vertex and Contour objects, on a document shown in a
// stage view.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Curve.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "JavaScript/Interp/JSObjShapeEdit.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicRect.h"
#include "Utility/URI.h"
#include "testing/PrivateTemporaryFolder.h"

namespace jstest {
namespace {

// The "error: " in front is the prefix Try puts on a caught message, so the constant can be
// compared with a whole Try result. Tests that catch inside the script only check that the message
// is longer than 20 characters.
constexpr char16_t kInvalidObject[] =
    u"error: Invalid JavaScript object. The original object may have been deleted or the document may have been closed.";

// A test runs several scripts against one document, so whatever a script leaves behind is the
// starting point of the next: split edges, radii, even an edit mode still open. The order of the
// calls within a test therefore matters.
class ShapeTopologyTest : public StageDocumentTest {
protected:
    CString Run(const std::u16string& script) { return RunScript(script, u"shape.jsks"); }
    // The value, or "error: " and the message; `el` the elements of the
    // first frame, `s` the first shape among them.
    CString Try(const std::u16string& script)
    {
        // The script under test becomes a function body, so it can use return, and String turns
        // its value into text, undefined included. The lookup of el and s sits outside the try, is
        // repeated on each call, and leaves s undefined when the frame holds no shape.
        return Run(u"var el = document.getTimeline().layers[0].frames[0].elements;"
                   u" var s = el.filter(function (e) { return e.elementType == 'shape'; })[0];"
                   u" try { String((function () { " +
                   script + u" })()); } catch (e) { 'error: ' + e.message; }");
    }
    // Whether the statements stop the run without a message.
    bool FailsSilently(const std::u16string& script)
    {
        // All three conditions are needed. A stopped run answers with text that starts with "While
        // executing"; "went on" would mean the statements ran to their end, and "error:" would
        // mean that the catch in Try had received an exception.
        const CString result = Try(script + u" return 'went on';");
        return result.Find(u"While executing") == 0 && result.Find(u"went on") < 0 && result.Find(u"error:") < 0;
    }
    // A rectangle of 0..100 by 0..50 pixels drawn loose on the frame.
    void DrawRectangle() { Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0); document.selectNone();"); }
    // Page, layer and frame are looked up again on each call, so no pointer is carried over from
    // one script to the next.
    CPicFrame* Frame() { return doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0); }
};

TEST_F(ShapeTopologyTest, KindsAndLocking)
{
    // The selection is cleared after each drawing call, so that no new object is still selected
    // when the next one is drawn.
    Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0);"
        u" document.selectNone(); document.addNewPrimitiveRectangle({left:200,top:0,right:300,bottom:50}, 0);"
        u" document.selectNone(); document.addNewPrimitiveOval({left:400,top:0,right:450,bottom:50});"
        u" document.selectNone();");
    // A group of the two primitives.
    auto* group = new CPicShape;
    // The group joins the frame before its members do, so the loop below also meets the group
    // itself in the list it walks.
    Frame()->AddChild(group);
    for (CPicObj* o = Frame()->GetFirstChild(); o;) {
        // The successor is read first, because Orphan takes the object out of the list and
        // AddChild puts it into another one.
        CPicObj* next = o->GetNext();
        // Without this test the group would be made a child of itself.
        if (o != group) {
            o->Orphan();
            group->AddChild(o);
        }
        o = next;
    }
    // Each row gives type, floating, group, oval, rectangle, drawing object and member count. Two
    // rows in all show that the primitives have left the frame's own list and are counted only as
    // the group's 2 members. Sorting makes the order of the elements irrelevant.
    EXPECT_EQ(Try(u"return el.map(function (e) { return [e.elementType, e.isFloating, e.isGroup,"
                  u" e.isOvalObject, e.isRectangleObject, e.isDrawingObject, e.members.length].join(' '); }).sort().join('; ');"),
              CString(u"shape false true false false false 2; shape true false false false false 0"));
    EXPECT_EQ(Try(u"var g = el.filter(function (e) { return e.isGroup; })[0];"
                  u" return g.members.map(function (m) { return [m.elementType, m.isGroup, m.isOvalObject,"
                  u" m.isRectangleObject].join(' '); }).sort().join('; ');"),
              CString(u"shape false false true; shape false true false"));
    // Locking leaves a floating shape alone, locks and deselects a group.
    EXPECT_EQ(Try(u"var f = el.filter(function (e) { return e.isFloating; })[0]; f.locked = true;"
                  u" var g = el.filter(function (e) { return e.isGroup; })[0]; g.selected = true;"
                  u" var before = g.selected; g.locked = true; return [f.locked, before, g.locked, g.selected].join();"),
              CString(u"false,true,true,false"));
}

TEST_F(ShapeTopologyTest, PrimitiveParametersKeepTheirStoredUnits)
{
    // One rectangle and one oval, so that the cases can find each by its kind and try the
    // parameters of one on the other.
    Run(u"document.addNewPrimitiveRectangle({left:0,top:0,right:100,bottom:50}, 0); document.selectNone();"
        u" document.addNewPrimitiveOval({left:200,top:0,right:300,bottom:100}); document.selectNone();");
    // The cases run in order on one document. A radius of 2.5 reads back as 2 and -3.7 as -3, both
    // cut toward zero. Setting lockFlag gives every corner the top left radius. The angle 0.1
    // comes back as the nearest single precision value, 0.10000000149011612. A parameter of the
    // other kind of primitive stays undefined even after a write, and a write to numCubicSegments
    // changes nothing.
    const struct {
        const char16_t* script;
        const char16_t* reads;
    } cases[] = {
        {u"r.lockFlag = false; r.topLeftRadius = 2.5; return r.topLeftRadius;", u"2"},
        {u"r.lockFlag = false; r.bottomRightRadius = -3.7; return r.bottomRightRadius;", u"-3"},
        {u"r.lockFlag = false; r.topLeftRadius = 4; r.topRightRadius = 'x'; r.lockFlag = true;"
         u" return [r.topLeftRadius, r.bottomLeftRadius, r.topRightRadius, r.bottomRightRadius, r.lockFlag].join();",
         u"4,4,4,4,true"},
        {u"o.startAngle = 0.1; return o.startAngle;", u"0.10000000149011612"},
        {u"r.startAngle = 0.1; return [typeof r.startAngle, typeof o.topLeftRadius, typeof o.lockFlag].join();",
         u"undefined,undefined,undefined"},
        {u"o.closePath = false; o.innerRadius = 25; return [o.closePath, o.innerRadius].join();", u"false,25"},
        {u"var n = r.numCubicSegments; r.numCubicSegments = 5; return [n > 5, r.numCubicSegments == n].join();",
         u"true,true"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Try(u"var r = el.filter(function (e) { return e.isRectangleObject; })[0];"
                      u" var o = el.filter(function (e) { return e.isOvalObject; })[0]; " +
                      std::u16string(c.script)),
                  CString(c.reads))
            << CString(c.script).ToUtf8();
    }
    // A parameter written in edit mode ends the edit before the rebuild.
    EXPECT_TRUE(FailsSilently(u"var r = el.filter(function (e) { return e.isRectangleObject; })[0]; r.beginEdit();"
                              u" r.topLeftRadius = 3; r.endEdit();"));
    // The radius reads 3, so the write took effect and it was the endEdit after it that stopped
    // the run, the edit being closed already. The third case left lockFlag on, so all the corners
    // are rounded, and their curves bring the edge count above 4.
    EXPECT_EQ(Try(u"var r = el.filter(function (e) { return e.isRectangleObject; })[0];"
                  u" return [r.topLeftRadius, r.edges.length > 4].join();"),
              CString(u"3,true"));
    // The stored twips, truncated toward zero.
    CPicRect* rect = nullptr;
    for (CPicObj* o = Frame()->GetFirstChild(); o; o = o->GetNext())
        if (o->IsPicRect())
            rect = static_cast<CPicRect*>(o);
    // A fatal check, since rect is dereferenced below.
    ASSERT_NE(rect, nullptr);
    // The lock has to come off first: while it was on, the corners shared one radius, and here two
    // of them must hold different values.
    Try(u"var r = el.filter(function (e) { return e.isRectangleObject; })[0]; r.lockFlag = false;"
        u" r.topLeftRadius = 2.5; r.bottomRightRadius = -3.7;");
    // There are 20 twips to a pixel: 2.5 * 20 = 50 and -3.7 * 20 = -74. The half pixel is thus
    // still stored, although a script reads the radius as 2; the fraction is lost in reading, not
    // in writing.
    EXPECT_EQ(rect->topLeftRadius, 50);
    EXPECT_EQ(rect->bottomRightRadius, -74);
}

TEST_F(ShapeTopologyTest, TheEdgeGraphReadsInPixels)
{
    DrawRectangle();
    // Two contours for one rectangle, because each side of the outline has its own: one runs round
    // the inside, the other round the outside.
    EXPECT_EQ(Try(u"return [s.edges.length, s.vertices.length, s.contours.length].join();"), CString(u"4,4,2"));
    // Identity: two reads, equal ids; the halves differ and know their side.
    EXPECT_EQ(Try(u"var a = s.edges[0], b = s.edges[0], h0 = a.getHalfEdge(0), h1 = a.getHalfEdge(1);"
                  u" return [a === b, a.id == b.id, h0.id != h1.id, h0.index, h1.index,"
                  u" a.getHalfEdge(2).index, a.getHalfEdge(-1).index, h0.getOppositeHalfEdge().id == h1.id,"
                  u" h0.getEdge().id == a.id].join();"),
              CString(u"false,true,true,0,1,0,0,true,true"));
    // A straight edge keeps its control point halfway between its anchors, so 0,0 to 100,0 has it
    // at 50,0. Each edge begins where the one before it ended. isLine is a number, as it joins as
    // 1 and not as true.
    EXPECT_EQ(Try(u"return s.edges.map(function (e) { var p = e.getControl(0), c = e.getControl(1), q = e.getControl(2);"
                  u" return [p.x, p.y, c.x, c.y, q.x, q.y, e.isLine].join(' '); }).join('; ');"),
              CString(u"0 0 50 0 100 0 1; 100 0 100 25 100 50 1; 100 50 50 50 0 50 1; 0 50 0 25 0 0 1"));
    // An index outside 0 to 2 throws here, while getHalfEdge above takes 2 and -1 and answers with
    // half edge 0.
    for (const char16_t* call : {u"s.edges[0].getControl(3)", u"s.edges[0].getControl(-1)"}) {
        EXPECT_EQ(Try(std::u16string(u"return ") + call + u";"), CString(u"error: getControl: Argument number 1 is invalid."));
    }
    // Walking a contour: next, previous and the vertex it ends at.
    EXPECT_EQ(Try(u"var h = s.edges[0].getHalfEdge(0); var n = h.getNext(), p = h.getPrev(), v = h.getVertex();"
                  u" return [n.getPrev().id == h.id, p.getNext().id == h.id, v.x, v.y].join();"),
              CString(u"true,true,100,0"));
    // Four corners for four edges: edges that meet share one vertex. The rows are sorted as text,
    // so the order of the vertices is left open.
    EXPECT_EQ(Try(u"return s.vertices.map(function (v) { return v.x + ' ' + v.y; }).sort().join('; ');"),
              CString(u"0 0; 0 50; 100 0; 100 50"));
}

TEST_F(ShapeTopologyTest, ContoursTellTheirTurnFillAndCubicOutline)
{
    // The square has a corner at 0,0 because the walk below rotates its points to begin there,
    // which frees the result from whichever half edge a contour hands out first. The limit of 10
    // points ends the walk if the ring never returns to its first id.
    Run(u"document.addNewRectangle({left:0,top:0,right:10,bottom:10}, 0); document.selectNone();");
    // The walk's start points and the orientation of each contour.
    EXPECT_EQ(Try(u"return s.contours.map(function (c) { var pts = [], h = c.getHalfEdge(), first = h.id;"
                  u" do { var v = h.getOppositeHalfEdge().getVertex(); pts.push(v.x + ',' + v.y); h = h.getNext(); }"
                  u" while (h.id != first && pts.length < 10);"
                  u" var i = pts.indexOf('0,0'); pts = pts.slice(i).concat(pts.slice(0, i));"
                  u" return pts.join(' ') + ' ' + c.orientation + ' ' + c.interior; }).sort().join('; ');"),
              CString(u"0,0 0,10 10,10 10,0 -1 true; 0,0 10,0 10,10 0,10 1 false"));
    // Four straight edges: four segments, the anchors doubled as controls.
    EXPECT_EQ(Try(u"return s.contours[0].getCubicPoints().map(function (p) { return p.x + ',' + p.y; }).join(' ');"),
              CString(u"0,0 0,0 10,0 10,0 10,0 10,10 10,10 10,10 0,10 0,10 0,10 0,0 0,0"));
    // One segment is four points: anchor, two controls, anchor. These are the first four of the
    // contour's 13, which are one start point and three more for each of the 4 edges.
    EXPECT_EQ(Try(u"return s.getCubicSegmentPoints(0).map(function (p) { return p.x + ',' + p.y; }).join(' ');"),
              CString(u"0,0 0,0 10,0 10,0"));
    EXPECT_EQ(Try(u"return s.getCubicSegmentPoints(-1);"),
              CString(u"error: getCubicSegmentPoints: Argument number 1 is invalid."));
    // A straight edge takes up one cubic segment, so here the segment index equals the index of
    // the edge.
    EXPECT_EQ(Try(u"return s.edges.map(function (e) { return e.cubicSegmentIndex; }).join();"), CString(u"0,1,2,3"));
    // Fills: a number is refused with the property's message, null silently.
    EXPECT_EQ(Try(u"var c = s.contours.filter(function (c) { return c.interior; })[0]; c.fill = 5;"),
              CString(u"error: Invalid value for property fill."));
    EXPECT_TRUE(FailsSilently(u"s.contours[1].fill = null;"));
    // A fill given to the interior contour is also what the shape reports as its custom fill.
    EXPECT_EQ(Try(u"var c = s.contours.filter(function (c) { return c.interior; })[0];"
                  u" c.fill = {style: 'solid', color: '#00FF00'}; return s.getCustomFill().color;"),
              CString(u"#00FF00"));
    EXPECT_EQ(Try(u"s.setCustomFill({style: 'noFill'}); return s.getCustomFill().style;"), CString(u"noFill"));
}

TEST_F(ShapeTopologyTest, StrokesOfOneEdgeAndOfTheWholeShape)
{
    // The last two arguments keep the fill and leave out the stroke, so the strokes seen later
    // come from the scripts alone.
    Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true); document.selectNone();");
    EXPECT_EQ(Try(u"return [s.getCustomStroke().style, s.edges[0].stroke.style].join();"), CString(u"noStroke,noStroke"));
    // A stroke set on the shape reaches its single edges; edge 2 stands for them here.
    EXPECT_EQ(Try(u"s.setCustomStroke({style: 'solid', thickness: 3, color: '#FF0000'});"
                  u" var k = s.getCustomStroke(); return [k.style, k.thickness, k.color, s.edges[2].stroke.color].join();"),
              CString(u"solid,3,#FF0000,#FF0000"));
    // The reverse direction stays local: only edge 1 turns blue, and its neighbours keep the
    // stroke of the shape.
    EXPECT_EQ(Try(u"s.edges[1].stroke = {style: 'solid', thickness: 1, color: '#0000FF'};"
                  u" return s.edges.map(function (e) { return e.stroke.color; }).join();"),
              CString(u"#FF0000,#0000FF,#FF0000,#FF0000"));
    EXPECT_EQ(Try(u"s.edges[1].stroke = {style: 'noStroke'}; return s.edges[1].stroke.style;"), CString(u"noStroke"));
    // The style properties work outside edit mode only.
    EXPECT_TRUE(FailsSilently(u"s.beginEdit(); var k = s.edges[0].stroke;"));
    // The run above stopped with the edit mode still open, and the mode outlasts the script, so a
    // run of its own closes it.
    Try(u"s.endEdit();");
}

TEST_F(ShapeTopologyTest, EditModeSplitsMovesAndDeletes)
{
    // The later indices depend on the split at 0.25 of the 100 pixel top side: it puts vertex 4 at
    // x = 25, leaves the first part as edge 0 and appends the rest as edge 4. Splits at 0.005 and
    // 0.995 are too near an end and leave the count at 4.
    DrawRectangle();
    // Ending an edit that was never begun stops the run, and so does splitting an edge outside
    // edit mode.
    EXPECT_TRUE(FailsSilently(u"s.endEdit();"));
    EXPECT_TRUE(FailsSilently(u"s.edges[0].splitEdge(0.5);"));
    // A split adds an edge and a vertex without a vertex of the geometry,
    // read at its exact point.
    EXPECT_EQ(Try(u"s.beginEdit(); var e = s.edges[0]; e.splitEdge(0.005); e.splitEdge(0.995);"
                  u" var r = [s.edges.length]; e.splitEdge(0.25); var v = s.vertices[4];"
                  u" r.push(s.edges.length, s.vertices.length, v.x, v.y, e.getControl(2).x); return r.join();"),
              CString(u"4,5,5,25,0,25"));
    // The way through a half edge and back stops the run even in edit mode, while the edge taken
    // straight from s.edges was split above.
    EXPECT_TRUE(FailsSilently(u"s.edges[0].getHalfEdge(0).getEdge().splitEdge(0.5);"));
    // The split point is a vertex of the ring: moving it moves both edges.
    EXPECT_EQ(Try(u"var v = s.vertices[4]; v.setLocation(10.3, -5); var e = s.edges;"
                  u" return [v.x, v.y, e[0].getControl(2).x, e[4].getControl(0).y, e[0].isLine, e[4].isLine,"
                  u" e[0].getControl(1).x].join();"),
              CString(u"10.3,-5,10.3,-5,1,1,5.15"));
    // setControl: 0 the first anchor, 1 the control point, 2 the second anchor.
    EXPECT_EQ(Try(u"var e = s.edges[1]; e.setControl(1, 120, 25); e.setControl(2, 110, 60); e.setControl(0, 105, -2);"
                  u" var p = e.getControl(0), c = e.getControl(1), q = e.getControl(2), n = s.edges[2].getControl(0);"
                  u" return [p.x, p.y, c.x, c.y, q.x, q.y, n.x, n.y].join();"),
              CString(u"105,-2,120,25,110,60,110,60"));
    EXPECT_EQ(Try(u"return s.edges[1].setControl(3, 0, 0);"), CString(u"error: setControl: Argument number 1 is invalid."));
    // A point that no coordinate holds is refused by its argument and moves
    // nothing.
    const struct {
        const char16_t* call;
        // Arguments are counted from 1, and the message names the coordinate that does not fit. In
        // setControl the index comes first, so x is 2 and y is 3; in setLocation x is 1 and y is
        // 2. NaN and Infinity are refused like a number that is too large.
        const char16_t* error;
    } outside[] = {
        {u"s.edges[1].setControl(1, 1e12, 0);", u"error: setControl: Argument number 2 is invalid."},
        {u"s.edges[1].setControl(2, 0, -1e12);", u"error: setControl: Argument number 3 is invalid."},
        {u"s.edges[1].setControl(0, NaN, 0);", u"error: setControl: Argument number 2 is invalid."},
        {u"s.vertices[4].setLocation(-1e12, 0);", u"error: setLocation: Argument number 1 is invalid."},
        {u"s.vertices[4].setLocation(0, Infinity);", u"error: setLocation: Argument number 2 is invalid."},
    };
    for (const auto& c : outside) {
        // These readings would betray a call that was only half applied. In the first case the bad
        // x comes with a valid y of 0, while the control point's y is 25 and must stay so.
        const char16_t* where = u"var e = s.edges[1], v = s.vertices[4]; return [e.getControl(0).x, e.getControl(1).y,"
                                u" e.getControl(2).y, v.x, v.y].join();";
        const CString before = Try(where);
        EXPECT_EQ(Try(c.call), CString(c.error));
        EXPECT_EQ(Try(where), before) << CString(c.call).ToUtf8();
    }
    // Deleting: the message past the end; the later edges move down, the
    // vertices stay.
    EXPECT_EQ(Try(u"s.deleteEdge(5);"), CString(u"error: deleteEdge: Argument number 1 is invalid."));
    // Five edges become four, and the id shows that the former edge 1 now answers at index 0. An
    // index kept from before a deletion therefore means another edge afterwards.
    EXPECT_EQ(Try(u"var second = s.edges[1].id; s.deleteEdge(0);"
                  u" return [s.edges.length, s.vertices.length, s.edges[0].id == second].join();"),
              CString(u"4,5,true"));
    // Objects from the edit mode are stale once it ends.
    EXPECT_EQ(Try(u"var e = s.edges[0], v = s.vertices[0], c = s.contours[0]; s.endEdit();"
                  u" return [e, v, c].map(function (o) { try { return o.getHalfEdge(0) ? 'live' : 'null'; }"
                  u" catch (x) { return x.message.length > 20 ? 'invalid' : x.message; } }).join();"),
              CString(u"invalid,invalid,invalid"));
    // The shape object itself survives the end of the edit, unlike the edge, vertex and contour
    // objects taken from it.
    EXPECT_EQ(Try(u"return [s.edges.length > 0, s.isFloating].join();"), CString(u"true,true"));
}

TEST_F(ShapeTopologyTest, StaleObjectsReportTheInvalidObject)
{
    DrawRectangle();
    // Before the edit mode, an edit mode begun twice, and after it.
    EXPECT_EQ(Try(u"var e = s.edges[0]; s.beginEdit(); var id = e.id; return id;"), CString(kInvalidObject));
    // The script before this one threw after its beginEdit, so the edit mode is still open. This e
    // belongs to that open edit, and beginning again makes it stale too.
    EXPECT_EQ(Try(u"var e = s.edges[0]; s.beginEdit(); return e.id;"), CString(kInvalidObject));
    // A single endEdit is enough after the repeated beginEdit, and the rectangle comes out with
    // its 4 edges.
    EXPECT_EQ(Try(u"var n = s.edges.length; s.endEdit(); return [n, s.edges.length].join();"), CString(u"4,4"));
    // An object made without a peer.
    EXPECT_EQ(Try(u"return new Edge().id;"), CString(kInvalidObject));
}

TEST_F(ShapeTopologyTest, TheObjectsOfAShapeThatIsGoneAreInvalid)
{
    Run(u"document.addNewPrimitiveRectangle({left:0,top:0,right:100,bottom:50}, 0); document.selectNone();");
    // Run and not Try, because keep, kept and inEdit must be global variables that a later script
    // can still reach. The three in kept date from before the edit mode, inEdit from within it.
    Run(u"var keep = document.getTimeline().layers[0].frames[0].elements[0]; var kept = [keep.vertices[0],"
        u" keep.edges[0], keep.contours[0]]; keep.beginEdit(); var inEdit = keep.edges[0];");
    CPicObj* rect = Frame()->GetFirstChild();
    ASSERT_NE(rect, nullptr);
    // The object is taken out of the frame's list before it is deleted, so the list keeps no
    // pointer to it. Its edit mode is still open at that moment.
    rect->Orphan();
    delete rect;
    // Four stale objects and the endEdit of the deleted shape make five results. That endEdit
    // throws something the script can catch, unlike an endEdit outside edit mode on a living
    // shape, which stops the run.
    EXPECT_EQ(Run(u"[kept.concat([inEdit]).map(function (o) { try { return String(o.getHalfEdge(0)); }"
                  u" catch (x) { return x.message.length > 20 ? 'invalid' : x.message; } }).join(),"
                  u" (function () { try { keep.endEdit(); return 'ended'; } catch (x) { return 'invalid'; } })()].join();"),
              CString(u"invalid,invalid,invalid,invalid,invalid"));
}

TEST_F(ShapeTopologyTest, EndingTheEditMergesTheEdgesBack)
{
    DrawRectangle();
    // The control point bends the right side; moving the top right corner
    // takes both of its edges along.
    Try(u"s.beginEdit(); s.edges[1].setControl(1, 150, 25); s.vertices.forEach(function (v) {"
        u" if (v.x == 100 && v.y == 0) v.setLocation(120, -10); }); s.endEdit();");
    // Only the right side is curved. Still four vertices, with 120,-10 in place of 100,0, show
    // that the two edges at the moved corner are joined again and not left with separate ends.
    EXPECT_EQ(Try(u"return [s.edges.length, s.edges.filter(function (e) { return !e.isLine; }).length,"
                  u" s.vertices.map(function (v) { return v.x + ' ' + v.y; }).sort().join('; ')].join();"),
              CString(u"4,1,0 0; 0 50; 100 50; 120 -10"));
}

// The drawing's edges, sorted: curve, stroke and the fills on both sides.
std::string TopologyEdges(SHAPE* shape)
{
    std::vector<std::string> rows;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE& c = e->curve;
        // The coordinates are the stored integers, not pixels, so a comparison of two listings is
        // exact. An edge with a half that has no vertex is marked loose, which makes a missing
        // link visible as well.
        rows.push_back(std::to_string(c.anchor1.x) + "," + std::to_string(c.anchor1.y) + " " +
                       std::to_string(c.control.x) + "," + std::to_string(c.control.y) + " " +
                       std::to_string(c.anchor2.x) + "," + std::to_string(c.anchor2.y) + " l" +
                       std::to_string(e->line) + " f" + std::to_string(e->half[0].fill) + "/" +
                       std::to_string(e->half[1].fill) + (e->half[0].vertex && e->half[1].vertex ? "" : " loose"));
    }
    // The order in which the iterator yields the edges is not part of the comparison.
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const std::string& row : rows)
        out += row + "\n";
    return out;
}

// In the second edit the top side runs from 0,0 to 50,80 to 100,0 and meets the bottom side, at y
// = 50, at x = 31.25 and 68.75. That cuts the bottom into 3 pieces and each half of the top into
// 2; with the left and right sides this makes 9 edges.
TEST_F(ShapeTopologyTest, TheEdgesAnEditLeavesAloneGoBackAsTheyWereAndTheOthersCutThem)
{
    DrawRectangle();
    const std::string before = TopologyEdges(&Frame()->shape);
    Try(u"s.beginEdit(); s.endEdit();");
    EXPECT_EQ(TopologyEdges(&Frame()->shape), before);
    // The top side split and its middle pulled below the bottom side: both
    // halves cross the bottom side, which is cut where they meet it.
    EXPECT_EQ(Try(u"s.beginEdit(); s.edges.forEach(function (e) {"
                  u" if (e.getControl(0).y == 0 && e.getControl(2).y == 0) e.splitEdge(0.5); });"
                  u" s.vertices.forEach(function (v) { if (v.x == 50 && v.y == 0) v.setLocation(50, 80); });"
                  u" s.endEdit(); return [s.edges.length, s.edges.filter(function (e) {"
                  u" return e.getControl(0).y == 50 && e.getControl(2).y == 50; }).length].join();"),
              CString(u"9,3"));
}

TEST_F(ShapeTopologyTest, AShapeLeftInEditModeIsWrittenWhole)
{
    kestotest::PrivateTemporaryFolder temporary;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "whole.ksa";
    CURI uri;
    uri.LocalPathToURI(CString(file.u16string()));
    DrawRectangle();
    // The save happens with the edit still open and one split not yet merged back. The 5 edges
    // expected below are the four sides with one of them in two parts.
    EXPECT_EQ(Try(u"s.beginEdit(); s.edges[0].splitEdge(0.5);"
                  u" return document.saveAsCopy(" + Quoted(uri.ToString().Str()) + u");"),
              CString(u"true"));
    EXPECT_TRUE(std::filesystem::exists(file));
    // Writing ended the edit: the edges are back, a second end fails.
    EXPECT_EQ(Frame()->shape.nEdges, 5);
    // A null record means that no edit is pending on the frame any more.
    EXPECT_EQ(Frame()->scriptEditRecord, nullptr);
    EXPECT_TRUE(FailsSilently(u"s.endEdit();"));
}

// The midpoint of a deleted edge rounds toward negative infinity.
TEST(ShapeEditStructure, ADeletedEdgeCollapsesIntoItsLowerMidpoint)
{
    // The sums are odd, so the rounding shows: 23 / 2 gives 11, -3 / 2 gives -2 and -7 / 2 gives
    // -4. Plain integer division in C++ would cut toward zero and give -1 and -3 for the negative
    // ones.
    const struct {
        SCOORD a, b, mid;
    } cases[] = {{10, 13, 11}, {-3, 0, -2}, {-5, -2, -4}};
    for (const auto& c : cases) {
        // Each case builds its own shape with a single edge and drives the helper directly,
        // without a script. The ASSERT checks matter because the code below indexes edges[0] and
        // follows its vertices.
        CPicShape element(false);
        SHAPE_EDGE* edge = nullptr;
        CURVE curve;
        const SPOINT p{0, 0};
        const SPOINT q{1280, 0};
        CurveSetLine(&p, &q, &curve);
        ASSERT_EQ(ShapeEdgeCreate(&curve, &edge), 0);
        ASSERT_EQ(ShapeMergeEdge(&element.shape, edge, 0, 3), 0);
        JSShapeHelper helper(&element);
        ASSERT_TRUE(helper.BuildAlternateStructure());
        ASSERT_EQ(helper.edges.size(), 1u);
        ASSERT_EQ(helper.vertices.size(), 2u);
        helper.RemoveEdgesFromShape();
        JSAltEdge* e = helper.edges[0];
        // The ends are placed by writing to the vertices. The vertex of a half edge is the one it
        // runs to, so the start of the edge hangs on half 1 and its end on half 0.
        e->halves[1].vertex->location = SPOINT{c.a, c.a};
        e->halves[0].vertex->location = SPOINT{c.b, c.b};
        // The vertices are kept in pointers of their own, since e must not be used once DeleteEdge
        // has taken the edge out of the list.
        JSAltVertex* start = e->halves[1].vertex;
        JSAltVertex* end = e->halves[0].vertex;
        ASSERT_TRUE(helper.DeleteEdge(0));
        // Both ends move to the same point. The check takes x from one and y from the other, which
        // is enough as each case uses one number for both coordinates.
        EXPECT_EQ(start->location.x, c.mid) << c.a << " " << c.b;
        EXPECT_EQ(end->location.y, c.mid);
        EXPECT_TRUE(helper.edges.empty());
        // Deleting an edge leaves its two vertices in the list, so vertex indices stay valid.
        EXPECT_EQ(helper.vertices.size(), 2u);
        // With the list empty, index 0 is past the end; the helper answers false and changes
        // nothing.
        EXPECT_FALSE(helper.DeleteEdge(0));
        helper.Commit();
        // The edge merged in at the start does not come back: Commit had no edge left to write.
        EXPECT_EQ(element.shape.nEdges, 0);
    }
}

}  // namespace
}  // namespace jstest
