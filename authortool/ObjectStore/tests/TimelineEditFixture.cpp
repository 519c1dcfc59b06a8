/*
 * Builds stage objects and drawings for timeline tests and turns pages into text that can be
 * compared. DumpDocument puts the canonical text ahead of DumpPage, which walks rows and keyframes
 * and passes each keyframe through DumpObject to the recursive DumpTree. LinkedObject carries its
 * links through Serialize, where a static countdown shared by its instances can force a failure. A
 * TestClassScope registers that class and should outlive the archiving that uses it.
 */
#include "TimelineEditFixture.h"

#include "XKS/tests/binding/XKSDocumentDump.h"

#include <cstdio>

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicPage.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

IMPLEMENT_SERIAL(LinkedObject, CPicObj, 1)

LinkedObject::LinkedObject(const char* name) : CPicObj(true), m_name(name)
{
    // One Initiator fills both roles, so the two base pointers name the same object.
    m_initiator = new Initiator(this);
    m_acceptor = m_initiator;
}

LinkedObject::~LinkedObject()
{
    // Deleted once, because m_acceptor is the same object. Both pointers are cleared since the
    // base destructor still runs after this body.
    delete m_initiator;
    m_acceptor = nullptr;
    m_initiator = nullptr;
}

int LinkedObject::s_failAfterStores = 0;

void LinkedObject::Serialize(CArchive& ar)
{
    // Only storing counts down. With 2, the first store leaves 1 and goes on; the second reaches 0
    // and throws before writing anything. At 0 the countdown is off, so later stores succeed
    // again.
    if (ar.IsStoring() && s_failAfterStores > 0 && --s_failAfterStores == 0)
        AfxThrowMemoryException();
    CPicObj::Serialize(ar);
    Links()->SerializeXns(ar);
    // Both branches must keep the same order and widths: base record, links, 32-bit requirement,
    // then name.
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(Links()->requirement) << CString(m_name.c_str());
    } else {
        int32_t requirement = 0;
        CString name;
        ar >> requirement >> name;
        Links()->requirement = requirement;
        m_name = name.ToUtf8();
    }
}

TestClassScope::TestClassScope()
{
    ObjectStoreClassInit();
    AfxClassInit(RUNTIME_CLASS(LinkedObject));
}

TestClassScope::~TestClassScope()
{
    // Only LinkedObject is withdrawn; the classes set up by ObjectStoreClassInit stay.
    AfxClassRemove(RUNTIME_CLASS(LinkedObject));
}

void AddStrokes(CPicShape* shape, int strokes, int x, int y)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000;
    // Edges refer to their line style by index, so one lookup serves all the strokes.
    const uint16_t index = ShapeFindLine(&shape->shape, &line);
    for (int i = 0; i < strokes; ++i) {
        // Coordinates are scaled by 256. Strokes are horizontal, 50 long and 100 apart, so they
        // never meet each other: from (0, 0) the second runs from (0, 25600) to (12800, 25600).
        SPOINT a{x * 256, (y + 100 * i) * 256};
        SPOINT b{(x + 50) * 256, (y + 100 * i) * 256};
        CURVE c;
        CurveSetLine(&a, &b, &c);
        SHAPE_EDGE* e = nullptr;
        if (ShapeEdgeCreate(&c, &e) != 0)
            return;
        // Set before the merge so that the edge enters the shape with its style.
        e->line = index;
        ShapeMergeSplitEdge(&shape->shape, e);
    }
    SRECT changed;
    ShapeCalcUpdate(&shape->shape, &changed);
}

// The caller owns the returned shape.
CPicShape* NewDrawing(int strokes, int x, int y)
{
    auto* shape = new CPicShape(true);
    AddStrokes(shape, strokes, x, y);
    return shape;
}

namespace {

// Upper case without padding: 255 gives "FF". At most eight digits and the terminator are needed,
// so the buffer suffices.
std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
}

std::string Utf8(const CString& s)
{
    return s.ToUtf8();
}

// Counts from the last child, which is the top row: with children A, B, C, C is 0 and A is 2. A
// layer that is not on the page gives -1.
int RowIndex(CPicPage* page, const CPicLayer* layer)
{
    int index = 0;
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev(), ++index)
        if (row == layer)
            return index;
    return -1;
}

void DumpTree(const CPicObj* object, std::string& out)
{
    out += object->GetRuntimeClass()->m_lpszClassName;
    if (auto* linked = dynamic_cast<const LinkedObject*>(object))
        out += "'" + linked->m_name + "'";
    // Other state bits are masked out, so a change in them does not alter the text.
    const uint8_t bits = object->GetStateBits() &
                         (CPicObj::kSelected | CPicObj::kLocked | CPicObj::kSecondaryLock | CPicObj::kFloater);
    out += " s" + Hex(bits) + " o" + Hex(object->GetObjectBits());
    if (object->HasCenter())
        out += " c" + std::to_string(object->GetStoredCenter().x) + "," + std::to_string(object->GetStoredCenter().y);
    if (const CPicShape* shape = object->GetCPicShapePtr()) {
        const MATRIX& m = shape->matrix;
        out += " m" + std::to_string(m.a) + "," + std::to_string(m.b) + "," + std::to_string(m.c) + "," +
               std::to_string(m.d) + "," + std::to_string(m.tx) + "," + std::to_string(m.ty);
        out += " e" + std::to_string(shape->shape.nEdges);
        // An empty shape prints just "e0", without bounds. The cast is needed because ShapeBounds
        // takes a non-const shape.
        if (shape->shape.nEdges > 0) {
            SRECT bounds;
            ShapeBounds(const_cast<SHAPE*>(&shape->shape), 0, &bounds, nullptr);
            out += "[" + std::to_string(bounds.xmin) + "," + std::to_string(bounds.ymin) + "," +
                   std::to_string(bounds.xmax) + "," + std::to_string(bounds.ymax) + "]";
        }
    }
    if (const ConnectionAcceptor* acceptor = object->GetConnectionAcceptor()) {
        out += std::string(" id") + acceptor->GetUID();
        out += " in" + std::to_string(acceptor->IncomingConnections().size());
    }
    // Links are written in their stored order, so reordering them changes the text.
    if (const ConnectionInitiator* initiator = object->GetConnectionInitiator())
        for (const auto& link : initiator->Connections())
            out += " ->" + std::to_string(link.kind) + ":" + link.acceptor->GetUID();
    if (object->GetFirstChild()) {
        out += " {";
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext()) {
            DumpTree(child, out);
            if (child->GetNext())
                out += "; ";
        }
        out += "}";
    }
}

} // namespace

// Null gives an empty string.
std::string DumpObject(const CPicObj* object)
{
    std::string out;
    if (object)
        DumpTree(object, out);
    return out;
}

std::string DumpPage(CPicPage* page)
{
    std::string out;
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        // A child that is no layer is marked and still dumped, so a stray object shows up in a
        // comparison.
        if (!layer) {
            out += "? " + DumpObject(row) + "\n";
            continue;
        }
        out += "L \"" + Utf8(layer->GetName()) + "\"" + (layer->IsAutoNamed() ? "*" : "");
        out += " t" + std::to_string(layer->GetLayerType()) + " a" + std::to_string(layer->GetAnimationType());
        // The parent is written as its row from the top, which needs no pointer in the text; -1
        // means no parent.
        out += " p" + std::to_string(layer->GetParentLayer() ? RowIndex(page, layer->GetParentLayer()) : -1);
        out += " c" + Hex(layer->GetLayerColor());
        out += std::string(layer->IsLayerLocked() ? " locked" : "") + (layer->IsHidden() ? " hidden" : "") +
               (layer->IsFolder() && !layer->IsFolderOpen() ? " closed" : "") +
               (layer->OutlineViewMode() ? " outline" : "");
        out += "\n";
        // Starts are summed from the durations, not taken from FrameNum: durations 5 and 3 print
        // as K0+5 and K5+3.
        int first = 0;
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext()) {
            CPicFrame* frame = child->GetCPicFramePtr();
            if (!frame) {
                out += "  ? " + DumpObject(child) + "\n";
                continue;
            }
            out += "  K" + std::to_string(first) + "+" + std::to_string(frame->GetDuration()) + " m" +
                   Hex(static_cast<uint32_t>(frame->GetKeyMode()));
            if (frame->HasLabel())
                out += " \"" + Utf8(frame->GetLabel()) + "\"/" + std::to_string(frame->GetLabelType());
            if (frame->IsBookmark())
                out += " anchor";
            // Left out when all three are zero; one nonzero value prints them all.
            if (frame->GetAcceleration() || frame->GetRotateKind() || frame->GetRotateTimes())
                out += " ease" + std::to_string(frame->GetAcceleration()) + " rot" +
                       std::to_string(frame->GetRotateKind()) + "/" + std::to_string(frame->GetRotateTimes());
            out += " " + DumpObject(frame) + "\n";
            first += frame->GetDuration();
        }
    }
    out += "guides";
    for (const CGuideLine& g : page->GetGuides())
        out += std::string(g.IsVertical() ? " v" : " h") + std::to_string(g.Location());
    out += "\n";
    return out;
}

// Expects a layer whose children are all keyframes; unlike DumpPage, it does not check for others.
std::string SpansWithObjects(CPicObj* layerObject)
{
    std::string out;
    CPicLayer* layer = layerObject->GetCPicLayerPtr();
    layer->GetNumFrames();
    for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext()) {
        CPicFrame* frame = child->GetCPicFramePtr();
        if (!out.empty())
            out += ' ';
        // The last frame is inclusive, hence the minus one: start 5 with duration 5 gives [5..9].
        out += '[' + std::to_string(frame->FrameNum()) + ".." +
               std::to_string(frame->FrameNum() + frame->GetDuration() - 1) + ']' +
               std::to_string(frame->GetNumObjectsInFrame());
    }
    return out;
}

// Details that only the page dump holds are compared just for the page passed in.
std::string DumpDocument(CSketchDoc* doc, CPicPage* page)
{
    return XKSDocumentDump(doc) + "--\n" + DumpPage(page);
}
